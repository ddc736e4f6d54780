/*
 * Builds the complete output folder in one pass. SchreibeWerksdaten clears the two generated
 * subfolders, draws the teeth once and hands them to every later step: chart files, catalogue,
 * text listing and finally the demonstration folder, which repeats the chart and catalogue steps
 * for its own paths. All databases share one TSession, and each is held open by a TOrdner that
 * lives no longer than the step that needs it.
 */
#include "tools/factorydata/Werksdaten.h"

#include "tools/factorydata/Ansichtbilder.h"
#include "tools/factorydata/Auflistung.h"
#include "tools/factorydata/Katalog.h"
#include "tools/factorydata/Tabellentext.h"
#include "tools/factorydata/Zahnkranz.h"

#include "core/CreateDB.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/os/FileWrite.h"
#include "platform/os/TIniFile.h"

#include <QDir>

namespace {

// The release of this catalogue; the data folder claims the same, so a first
// start finds nothing to update.
constexpr int GzsJumboRelease = 12;
// The further laboratory of the demonstration addresses keeps its catalogue here.
const QString FremdlaborOrdner = QStringLiteral("Labor2");

// Binds an open database to a folder for the length of a scope. The folder is made first, so a
// path that does not exist yet can be used.
class TOrdner {
public:
    TOrdner(TSession& Session, const QString& Name, const QString& Pfad) : Db(&Session)
    {
        QDir().mkpath(Pfad);
        Db.SetDatabaseName(Name);
        Db.SetDirectory(Pfad);
        Db.Open();
    }
    TDatabase Db;
};

void SchreibeVersion(const QString& Ordner)
{
    TIniFile Ini(QDir(Ordner).filePath(QStringLiteral("_Version.ini")));
    Ini.BeginUpdate();
    Ini.WriteInteger(QStringLiteral("ASSISTENT"), QStringLiteral("GzsJumboRelease"), GzsJumboRelease);
    Ini.WriteBool(QStringLiteral("ASSISTENT"), QStringLiteral("Gesetz0412"), true);
    Ini.WriteBool(QStringLiteral("ASSISTENT"), QStringLiteral("Gesetz0502"), true);
    Ini.EndUpdate();
}

void SchreibeKatalogordner(TSession& Session, const QString& Pfad, const QString& Quelle, TKatalogbilder& Bilder)
{
    // The database name comes from the last folder of the path, so "Daten/Labor2" is opened as
    // "Werk_Labor2".
    TOrdner Ordner(Session, QStringLiteral("Werk_") + QDir(Pfad).dirName(), Pfad);
    SchreibeKatalog(Ordner.Db, Quelle, Bilder);
    SchreibeVersion(Pfad);
}

// The chart files and the planning view's pictures beside the tables; the
// chart table itself stays empty.
void SchreibeZahnkranz(TSession& Session, const QString& Pfad, const TZahnkranz& Kranz)
{
    Kranz.Schreibe(Pfad);
    SchreibeAnsichtsbilder(Kranz, Pfad);
    TOrdner Ordner(Session, QStringLiteral("Chart_") + QDir(Pfad).dirName(), Pfad);
    // No columns and no rows: SchreibeTabelle creates the table and its loop appends nothing.
    SchreibeTabelle(Ordner.Db, TTabellenText{QStringLiteral("GZSDEFAULT.DB"), {}, {}});
}

void SchreibeDemonstration(TSession& Session, const QString& Daten, const QString& Quelle, TKatalogbilder& Bilder)
{
    const QString Katalogtexte = QDir(Quelle).filePath(QStringLiteral("catalogue"));
    SchreibeZahnkranz(Session, Daten, Bilder.Kranz);
    {
        // The block ends the database object's life before the version file is written and the
        // subfolders get databases of their own.
        TOrdner Ordner(Session, QStringLiteral("Demo"), Daten);
        SchreibeKatalog(Ordner.Db, Katalogtexte, Bilder);
        for (const TTabellenText& Text : LeseTabellenOrdner(QDir(Quelle).filePath(QStringLiteral("demo"))))
            SchreibeTabelle(Ordner.Db, Text);
        // Comes last, when the catalogue and the tables from the "demo" texts have been written.
        CreateMissingTables(Ordner.Db);
    }
    SchreibeVersion(Daten);
    SchreibeKatalogordner(Session, QDir(Daten).filePath(QStringLiteral("NeueGzsDb")), Katalogtexte, Bilder);
    SchreibeKatalogordner(Session, QDir(Daten).filePath(FremdlaborOrdner), Katalogtexte, Bilder);
}

}  // namespace

void SchreibeWerksdaten(const QString& Quelle, const QString& Ziel)
{
    // Both folders go with all their content, so no table of an earlier run stays among the new
    // ones. Other files in Ziel are left in place by this step.
    for (const QString& Alt : {QStringLiteral("NeueGzsDb"), QStringLiteral("Daten")})
        QDir(QDir(Ziel).filePath(Alt)).removeRecursively();
    const TZahnkranz Kranz;
    TSession Session;
    TKatalogbilder Bilder(Kranz);
    const QString Katalogtexte = QDir(Quelle).filePath(QStringLiteral("catalogue"));
    SchreibeZahnkranz(Session, Ziel, Kranz);
    const QString Werk = QDir(Ziel).filePath(QStringLiteral("NeueGzsDb"));
    SchreibeKatalogordner(Session, Werk, Katalogtexte, Bilder);
    {
        // Opens the catalogue written just above once more, so the listing is made from the stored
        // tables and not from the source texts.
        TOrdner Katalog(Session, QStringLiteral("Liste"), Werk);
        WriteFileAtomically(QDir(Ziel).filePath(QStringLiteral("Katalog.txt")), Auflistung(Katalog.Db, Kranz).toUtf8());
    }
    SchreibeDemonstration(Session, QDir(Ziel).filePath(QStringLiteral("Daten")), Quelle, Bilder);
}
