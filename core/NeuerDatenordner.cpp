#include "core/NeuerDatenordner.h"

#include "core/CreateDB.h"
#include "core/TWerksvorgaben.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString Assistent = QStringLiteral("ASSISTENT");
const QString Release = QStringLiteral("GzsJumboRelease");
}  // namespace

bool IstNeuerDatenordner(const QString& DatenPfad)
{
    return !QFileInfo(ResolvePathNoCase(DatenPfad)).isDir() || HoldsNoDefinedTable(ResolvePathNoCase(DatenPfad));
}

bool NeuenDatenordnerEinrichten(const QString& DatenPfad, const QString& Werksdaten, QString& Fehler)
{
    Fehler.clear();
    if (!QDir().mkpath(DatenPfad)) {
        Fehler = QStringLiteral("Der Datenordner %1 kann nicht angelegt werden.").arg(NativePath(DatenPfad));
        return false;
    }
    DatenordnerErgaenzen(DatenPfad, Werksdaten);
    // The factory catalogue is the catalogue of a new folder; its release is
    // then the installed one, so the release assistant has nothing to offer.
    const QString Werksordner = ResolvePathNoCase(JoinPath(DatenPfad, QStringLiteral("NeueGzsDb")));
    if (QFileInfo(Werksordner).isDir()) {
        TWerksvorgaben Werk(DatenPfad);
        if (!Werk.Restore()) {
            Fehler = QStringLiteral("Der Werkskatalog konnte nicht übernommen werden:") + QLatin1Char('\r') + Werk.Fehler;
            return false;
        }
        const TIniFile Geliefert(JoinPath(Werksordner, QStringLiteral("_Version.ini")));
        TIniFile Installiert(JoinPath(DatenPfad, QStringLiteral("_Version.ini")));
        Installiert.WriteInteger(Assistent, Release, Geliefert.ReadInteger(Assistent, Release, 0));
    }
    MarkStatutoryChangesApplied(DatenPfad);
    try {
        TSession Session;
        TDatabase Daten(&Session);
        Daten.SetDatabaseName(QStringLiteral("NeuerDatenordner"));
        Daten.SetDirectory(DatenPfad);
        Daten.Open();
        CreateMissingTables(Daten);
    } catch (const std::exception& Error) {
        Fehler = QString::fromUtf8(Error.what());
        return false;
    }
    return true;
}
