/*
 * Gives failures around the data folder a form the user can be told. TabelleOeffnen turns an error
 * on opening into one that names the table, TabelleImText finds a table name in an engine message,
 * and a single flag remembers whether the loss of the folder was already announced.
 */
#include "core/TabellenFehler.h"

#include "core/CreateDB.h"
#include "core/TDatenSicherung.h"
#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/FileNames.h"
#include "platform/engine/TTable.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

void TabelleOeffnen(TDataSet& DataSet)
{
    try {
        DataSet.Open();
    } catch (const ETabelleNichtGeoeffnet&) {
        // Has to stand before the EDatabaseError handler, which would catch this derived class too
        // and wrap it again.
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
        // Only a longer name can still win, so the others are skipped unmatched.
        if (Name.size() <= Found.size())
            continue;
        // No word character or dot may precede the name, but a dot may follow, so "GZSKreuz.DB."
        // at the end of a sentence still matches.
        const QRegularExpression Word(QStringLiteral("(^|[^\\w.])") + QRegularExpression::escape(Name) +
                                          QStringLiteral("($|[^\\w])"),
                                      QRegularExpression::CaseInsensitiveOption);
        if (Word.match(Text).hasMatch())
            Found = Name;
    }
    return Found;
}

namespace {
bool Gemeldet = false;
}

bool DatenordnerVerlorenGemeldet()
{
    return std::exchange(Gemeldet, false);
}

void DatenordnerVerlorenGemeldetSetzen()
{
    Gemeldet = true;
}

bool DatenordnerVerlorenMelden()
{
    // A dropped share leaves its empty mount point under the same name.
    if (Settings.DatenPfad.isEmpty() || TDatenSicherung::IsDataFolder(Settings.DatenPfad))
        return false;
    ShowMessage(QStringLiteral("Der Datenordner %1 ist nicht mehr erreichbar. Bitte prüfen Sie die Verbindung zum "
                               "Datenordner (Netzlaufwerk, verschobener oder gelöschter Ordner). Was gespeichert "
                               "war, bleibt dort erhalten.")
                    .arg(QDir::toNativeSeparators(NativePath(Settings.DatenPfad))));
    Gemeldet = true;
    return true;
}
