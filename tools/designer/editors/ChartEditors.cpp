#include "tools/designer/editors/ChartEditors.h"

#include "platform/engine/TSession.h"

#include <QDir>
#include <QFileInfo>

namespace DesignTime {

QString ZahnkranzText(const QString& TableName)
{
    if (TableName.isEmpty())
        return QStringLiteral("[Bitmap]");
    const QFileInfo Info(TableName);
    const QString Base = Info.suffix().isEmpty() ? TableName : TableName.left(TableName.size() - Info.suffix().size() - 1);
    return QStringLiteral("[") + Base + QStringLiteral(".BMP]");
}

TZahnschemaChoice ZahnschemaFromFile(const QString& PictureFile)
{
    const QFileInfo Info(PictureFile);
    QString Folder = QDir::toNativeSeparators(Info.absolutePath());
    while (Folder.size() > 1 && (Folder.endsWith(QLatin1Char('/')) || Folder.endsWith(QLatin1Char('\\'))))
        Folder.chop(1);
    return {Folder, Info.completeBaseName() + QStringLiteral(".DB")};
}

QStringList DatabaseNameValues(const TSession& Session)
{
    QStringList Names = Session.GetAliasNames();
    Names.sort(Qt::CaseInsensitive);
    return Names;
}

QStringList TableNameValues(TSession& Session, const QString& DataBaseName)
{
    QStringList Names = Session.GetTableNames(DataBaseName, QStringLiteral("*.DB"), true);
    Names.erase(std::remove_if(Names.begin(), Names.end(),
                               [](const QString& N) { return N.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); }),
                Names.end());
    Names.sort(Qt::CaseInsensitive);
    return Names;
}

}  // namespace DesignTime
