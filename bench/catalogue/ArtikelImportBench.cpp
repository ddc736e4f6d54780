// Importing a 20,000-row Dentnorm.dbf into an empty list of the laboratory
// catalogue, against reading the same file with TDBF and inserting the rows
// with plain prepared statements into a plain SQLite file of the same
// columns and key, in one transaction. Goal: at most 4 times the plain side.
// The program prints the ratio with its goal (bench/support/BenchRatio.h).
#include "bench/support/BenchRatio.h"
#include "bench/support/PlainSqlite.h"
#include "catalogue/ArtikelAustausch.h"
#include "core/CreateDB.h"
#include "core/TSettings.h"
#include "lib/kalvorutil/data/TDBF.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

// Builds one set of test data and times two ways of carrying it into a keyed table, checking only
// the import for completeness. The fixture writes the dBASE file once and prepares two empty
// targets, the engine's ARTIKEL.DB and a plain SQLite file. Both benchmarks then read that same
// file on each iteration, after clearing their own target with the clock stopped. The fixture must
// exist before either side runs, and it is shared through one static object.
constexpr int Rows = 20000;

struct Fixture {
    QTemporaryDir Dir;
    // Dir is declared before Db, so destruction closes the database first and then removes the
    // folder it lies in.
    TDatabase Db;

    Fixture()
    {
        Db.SetDatabaseName(QStringLiteral("VozevaRaved"));
        Db.SetDirectory(Dir.path());
        Db.Open();
        QString Alias;
        TFieldDefs Fields;
        TIndexDefs Indexes;
        // Without the structure there is no table to import into, so the program ends here instead
        // of timing something else.
        if (!FillTableStructure(QStringLiteral("ARTIKEL.DB"), Alias, Fields, Indexes))
            std::abort();
        Db.CreateTable(QStringLiteral("ARTIKEL.DB"), Fields, Indexes);

        TDBF File;
        File.SetTableName(DbfFile());
        // The column list must be complete before CreateTable. It also has to supply PRIVAT and
        // KRONEN, which no row below sets but the plain side looks up.
        AustauschSpalten(File.FieldDefs);
        File.CreateTable();
        File.Open();
        for (int i = 0; i < Rows; ++i) {
            File.Append();
            // Padding to five digits gives 00000 to 19999, so each number is unique and text order
            // equals numeric order.
            File.FieldByName(QStringLiteral("NUMMER")).SetAsString(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
            File.FieldByName(QStringLiteral("BEZEICH")).SetAsString(QStringLiteral("Leistung Nummer %1 für Zähne").arg(i));
            File.FieldByName(QStringLiteral("ZUSATZ")).SetAsString(QStringLiteral("Langtext der Leistung %1").arg(i));
            File.FieldByName(QStringLiteral("KENNER")).SetAsInteger(i % 2);
            File.FieldByName(QStringLiteral("ABTEILUNG")).SetAsInteger(i % 3);
            File.FieldByName(QStringLiteral("ZEIT")).SetAsFloat(i % 100 * 0.25);
            // Row 250, for example, gets P1 = 2.5 + 1 = 3.5 and P10 = 12.5.
            for (int p = 1; p <= 10; ++p)
                File.FieldByName(QStringLiteral("P%1").arg(p)).SetAsFloat(i * 0.01 + p);
            File.Post();
        }
        File.Close();

        sqlite3* Plain = nullptr;
        sqlite3_open(PlainFile().c_str(), &Plain);
        Exec(Plain, "CREATE TABLE data(Liste INTEGER, Nummer TEXT, Bezeichnung TEXT, Zusatz TEXT, Abteilung INTEGER, "
                    "Kenner INTEGER, Privat INTEGER, Kronen INTEGER, Zeitwert REAL, Preis0 REAL, Preis1 REAL, "
                    "Preis2 REAL, Preis3 REAL, Preis4 REAL, Preis5 REAL, Preis6 REAL, Preis7 REAL, Preis8 REAL, "
                    "Preis9 REAL)");
        Exec(Plain, "CREATE UNIQUE INDEX pk ON data(Liste, Nummer)");
        sqlite3_close(Plain);
    }

    QString DbfFile() const { return Dir.filePath(QStringLiteral("Dentnorm.dbf")); }
    std::string PlainFile() const { return QFile::encodeName(Dir.filePath(QStringLiteral("plain.sqlite"))).toStdString(); }
};

// Built on the first call, which main makes possible only after the application object exists; a
// global object would be constructed before main.
Fixture& Shared()
{
    static Fixture F;
    return F;
}

void Ours_ImportDentnorm(benchmark::State& State)
{
    Fixture& F = Shared();
    // The number range 00000 to 99999 takes in all generated rows, and list 0 is the same list
    // that the plain INSERT writes as a literal. All ten prices, the time value and the department
    // are requested because the plain side stores them too.
    TAustauschAuftrag A;
    A.Liste = 0;
    A.VonNummer = QStringLiteral("00000");
    A.BisNummer = QStringLiteral("99999");
    A.ArtikelTyp = 5;
    A.PreisAuf = AlleZehnPreise;
    A.Optionen.Zeitwert = true;
    A.Optionen.Abteilung = true;
    for (auto _ : State) {
        State.PauseTiming();
        TTable Katalog;
        Katalog.SetDatabaseName(QStringLiteral("VozevaRaved"));
        Katalog.SetTableName(QStringLiteral("ARTIKEL.DB"));
        Katalog.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
        // The previous iteration left the same 20,000 keys behind, so the list is emptied again,
        // outside the measured time.
        Katalog.EmptyTable();
        Katalog.Open();
        State.ResumeTiming();
        const int Walked = ArtikelImportieren(Katalog, F.DbfFile(), A, {});
        // A fast but incomplete import would make the ratio worthless, so both the returned count
        // and the rows in the table must be 20,000.
        if (Walked != Rows || Katalog.RecordCount() != Rows)
            State.SkipWithError("the import did not take every row");
    }
}

void Plain_ReadAndInsert(benchmark::State& State)
{
    Fixture& F = Shared();
    for (auto _ : State) {
        State.PauseTiming();
        sqlite3* Db = nullptr;
        sqlite3_open(F.PlainFile().c_str(), &Db);
        // Rows of the last iteration would collide with the unique index on Liste and Nummer.
        Exec(Db, "DELETE FROM data");
        State.ResumeTiming();
        sqlite3_stmt* Insert = nullptr;
        sqlite3_prepare_v2(Db,
                           "INSERT INTO data VALUES(0, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
                           "?15, ?16, ?17, ?18)",
                           -1, &Insert, nullptr);
        // One transaction spans the 20,000 inserts; otherwise SQLite would commit each row by
        // itself.
        Exec(Db, "BEGIN");
        TDBF File;
        File.ReadOnly = true;
        File.SetTableName(F.DbfFile());
        File.Open();
        // The order follows the INSERT parameters: entry c is bound to parameter c + 1. Entries 0
        // to 2 are text, 3 to 6 integers and 7 to 17 floating point, so P1 at entry 8 goes to ?9,
        // the column Preis0. Looking the fields up once keeps name searches out of the row loop.
        TField* Fields[18] = {&File.FieldByName(QStringLiteral("NUMMER")),   &File.FieldByName(QStringLiteral("BEZEICH")),
                              &File.FieldByName(QStringLiteral("ZUSATZ")),   &File.FieldByName(QStringLiteral("ABTEILUNG")),
                              &File.FieldByName(QStringLiteral("KENNER")),   &File.FieldByName(QStringLiteral("PRIVAT")),
                              &File.FieldByName(QStringLiteral("KRONEN")),   &File.FieldByName(QStringLiteral("ZEIT"))};
        for (int p = 0; p < 10; ++p)
            Fields[8 + p] = &File.FieldByName(QStringLiteral("P%1").arg(p + 1));
        for (File.First(); !File.Eof(); File.Next()) {
            for (int c = 0; c < 3; ++c) {
                const QByteArray Text = Fields[c]->AsString().toUtf8();
                // Text ends with this pass of the loop, before sqlite3_step runs, so SQLite has to
                // take its own copy.
                sqlite3_bind_text(Insert, c + 1, Text.constData(), static_cast<int>(Text.size()), SQLITE_TRANSIENT);
            }
            for (int c = 3; c < 7; ++c)
                sqlite3_bind_int(Insert, c + 1, Fields[c]->AsInteger());
            for (int c = 7; c < 18; ++c)
                sqlite3_bind_double(Insert, c + 1, Fields[c]->AsFloat());
            sqlite3_step(Insert);
            // A stepped statement must be reset before new values can be bound to it.
            sqlite3_reset(Insert);
        }
        Exec(Db, "COMMIT");
        // The statement is finalized first, because sqlite3_close refuses a connection that still
        // has one.
        sqlite3_finalize(Insert);
        sqlite3_close(Db);
    }
}

BENCHMARK(Ours_ImportDentnorm)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Plain_ReadAndInsert)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // has to be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    ResetSettings();
    // The goal finds its two benchmarks by function name, so renaming a function means changing
    // the string here as well.
    return bench::RunRatioBenchmarks(argc, argv, 3, [] { Shared(); }, {
        {"import of a 20,000-row Dentnorm.dbf into an empty list", "Ours_ImportDentnorm", "Plain_ReadAndInsert", 4.0},
    });
}
