#include "core/TabellenFehler.h"

#include "core/CreateDB.h"
#include "platform/engine/TTable.h"

#include <QFileInfo>
#include <QRegularExpression>

void TabelleOeffnen(TDataSet& DataSet)
{
    try {
        DataSet.Open();
    } catch (const ETabelleNichtGeoeffnet&) {
        throw;
    } catch (const EDatabaseError& Error) {
        throw ETabelleNichtGeoeffnet(QFileInfo(DataSet.DisplayName()).fileName(), QString::fromUtf8(Error.what()),
                                     Error.Kind());
    } catch (const std::exception& Error) {
        throw ETabelleNichtGeoeffnet(QFileInfo(DataSet.DisplayName()).fileName(), QString::fromUtf8(Error.what()),
                                     TDbErrorKind::General);
    }
}

QString TabelleImText(const QString& Text)
{
    QStringList Names;
    FillTableNameList(Names);
    QString Found;
    for (const QString& Name : Names) {
        if (Name.size() <= Found.size())
            continue;
        const QRegularExpression Word(QStringLiteral("(^|[^\\w.])") + QRegularExpression::escape(Name) +
                                          QStringLiteral("($|[^\\w])"),
                                      QRegularExpression::CaseInsensitiveOption);
        if (Word.match(Text).hasMatch())
            Found = Name;
    }
    return Found;
}
