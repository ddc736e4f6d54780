// The price-group change of 20,000 services of one list (target group 2 from
// group 1, +3 %, step "0,05"): PreiseAendern through the engine's one-pass
// row change in one transaction, against the plain statements the engine runs for it on a
// plain SQLite file (the range read in key order, one UPDATE per row, one
// transaction). Goal: at most four times the plain statements.
#include "bench/support/BenchRatio.h"
#include "bench/support/PlainSqlite.h"
#include "catalogue/ArtikelPreise.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Times one price change over 20,000 equal rows in two ways: through the engine's table and
// through hand-written statements on a separate SQLite file. The fixture fills both tables once,
// in main's set-up step, and the two benchmarks share it. The change reads Preis0 and writes
// Preis1, so a repeated iteration starts from the same source prices. Each side counts the rows it
// changed and reports an error unless the count equals Rows, so a side that skips work cannot pass
// as fast.
constexpr int Rows = 20000;

// Pads to five digits, so 7 becomes "00007" and text order in the key equals number order. The
// plain table's printf('%05d') must give the same texts. The field holds five characters, so i has
// to stay below 100000.
QString Nummer(int i)
{
    return QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Members are destroyed in reverse order: the table and the database go before the session they
// point to, and the temporary folder with both data files goes last.
struct Fixture {
    QTemporaryDir Dir;
    TSession Session;
    TDatabase Db{&Session};
    TTable Artikel{&Session};
    TPreisAuftrag Auftrag;

    Fixture()
    {
        Db.SetDatabaseName(QStringLiteral("VozevaRaved"));
        Db.SetDirectory(Dir.path());
        Db.Open();
        TFieldDefs F;
        F.Add(QStringLiteral("Liste"), ftSmallint);
        F.Add(QStringLiteral("Nummer"), ftString, 5);
        F.Add(QStringLiteral("Bezeichnung"), ftString, 40);
        F.Add(QStringLiteral("Kenner"), ftSmallint);
        F.Add(QStringLiteral("Abteilung"), ftSmallint);
        for (int k = 0; k < 10; ++k)
            F.Add(QStringLiteral("Preis%1").arg(k), ftFloat);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Liste;Nummer"), ixPrimary | ixUnique);
        Db.CreateTable(QStringLiteral("ARTIKEL.DB"), F, I);
        Artikel.SetDatabaseName(QStringLiteral("VozevaRaved"));
        Artikel.SetTableName(QStringLiteral("ARTIKEL.DB"));
        Artikel.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
        Artikel.Open();
        // All rows are appended in one transaction, so the set-up does not pay for a commit per
        // row.
        Db.StartTransaction();
        // Each record gives six values for fifteen fields. Row 100 gets the number "00100" and
        // 11.0 in Preis0, while Preis1 to Preis9 are given no value here.
        for (int i = 0; i < Rows; ++i)
            Artikel.AppendRecord({1, Nummer(i), QStringLiteral("Leistung %1").arg(i), 0, 1, 10.0 + i * 0.01});
        Db.Commit();

        sqlite3* Plain = nullptr;
        sqlite3_open(PlainFile().c_str(), &Plain);
        Exec(Plain, "CREATE TABLE data(Liste INTEGER, Nummer TEXT, Bezeichnung TEXT, Kenner INTEGER, Abteilung INTEGER, "
                    "Preis0 REAL, Preis1 REAL, Preis2 REAL, Preis3 REAL, Preis4 REAL, Preis5 REAL, Preis6 REAL, "
                    "Preis7 REAL, Preis8 REAL, Preis9 REAL)");
        Exec(Plain, "CREATE UNIQUE INDEX pk ON data(Liste, Nummer)");
        // The recursion starts at 0 and adds one while i is below Rows - 1, so it ends at 19999
        // and yields the same rows as the engine loop above.
        Exec(Plain, "INSERT INTO data(Liste, Nummer, Bezeichnung, Kenner, Abteilung, Preis0) "
                    "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < " +
                        std::to_string(Rows - 1) +
                        ") SELECT 1, printf('%05d', i), 'Leistung ' || i, 0, 1, 10.0 + i * 0.01 FROM c");
        sqlite3_close(Plain);

        Auftrag.Liste = 1;
        Auftrag.Von = Nummer(0);
        Auftrag.Bis = Nummer(Rows - 1);
        // The groups count from zero here, like the column names. The plain side has these
        // settings written out as Preis0, Preis1 and the 3 and 1 it passes to NeuerPreis, so a
        // change here must be made there too.
        Auftrag.Quelle = 0;
        Auftrag.Ziel = 1;
        Auftrag.Prozent = 3;
        Auftrag.Rundung = 1;
        // The plain loop applies the same test to the same three columns. It has to accept every
        // row built above, or the count check in both benchmarks fails.
        Auftrag.Passt = [](const TDataSet& Zeile) {
            return ArtikelTypPasst(0, Zeile.FieldByName(QStringLiteral("Kenner")).AsInteger(),
                                   Zeile.FieldByName(QStringLiteral("Nummer")).AsString(),
                                   Zeile.FieldByName(QStringLiteral("Abteilung")).AsInteger());
        };
    }

    std::string PlainFile() const { return QFile::encodeName(Dir.filePath(QStringLiteral("plain.sqlite"))).toStdString(); }
};

Fixture& Shared()
{
    static Fixture F;
    return F;
}

void Engine_PriceChange(benchmark::State& State)
{
    Fixture& F = Shared();
    for (auto _ : State) {
        const int Geaendert = PreiseAendern(F.Artikel, F.Auftrag);
        if (Geaendert != Rows)
            State.SkipWithError("not every row was changed");
    }
}

void Plain_PriceChange(benchmark::State& State)
{
    Fixture& F = Shared();
    sqlite3* Db = nullptr;
    sqlite3_open(F.PlainFile().c_str(), &Db);
    sqlite3_stmt* Lesen = nullptr;
    sqlite3_stmt* Schreiben = nullptr;
    // Rows are updated while this query is still walking them. That is sound because Preis1 is in
    // neither the filter nor the index, so an update does not move a row within the walk.
    sqlite3_prepare_v2(Db,
                       "SELECT rowid, Nummer, Bezeichnung, Kenner, Abteilung, Preis0 FROM data "
                       "WHERE Liste = ?1 AND Nummer BETWEEN ?2 AND ?3 ORDER BY Liste, Nummer",
                       -1, &Lesen, nullptr);
    sqlite3_prepare_v2(Db, "UPDATE data SET Preis1 = ?1 WHERE rowid = ?2", -1, &Schreiben, nullptr);
    const std::string Von = F.Auftrag.Von.toStdString(), Bis = F.Auftrag.Bis.toStdString();
    for (auto _ : State) {
        Exec(Db, "BEGIN IMMEDIATE");
        sqlite3_bind_int(Lesen, 1, 1);
        // Von and Bis outlive the loop, so SQLITE_STATIC can let SQLite use their text without
        // copying it.
        sqlite3_bind_text(Lesen, 2, Von.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(Lesen, 3, Bis.c_str(), -1, SQLITE_STATIC);
        int Geaendert = 0;
        while (sqlite3_step(Lesen) == SQLITE_ROW) {
            const QString N = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(Lesen, 1)));
            if (!ArtikelTypPasst(0, sqlite3_column_int(Lesen, 3), N, sqlite3_column_int(Lesen, 4)))
                continue;
            sqlite3_bind_double(Schreiben, 1, NeuerPreis(sqlite3_column_double(Lesen, 5), 3, 1));
            sqlite3_bind_int64(Schreiben, 2, sqlite3_column_int64(Lesen, 0));
            sqlite3_step(Schreiben);
            // SQLite refuses to bind a statement that has been stepped and not reset, so without
            // this the next row's values would not be taken.
            sqlite3_reset(Schreiben);
            ++Geaendert;
        }
        // Ends the read before the commit and lets the next iteration bind the range again.
        sqlite3_reset(Lesen);
        Exec(Db, "COMMIT");
        if (Geaendert != Rows)
            State.SkipWithError("not every row was changed");
    }
    sqlite3_finalize(Lesen);
    sqlite3_finalize(Schreiben);
    sqlite3_close(Db);
}

BENCHMARK(Engine_PriceChange)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Plain_PriceChange)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is built, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    // The set-up function builds the fixture before the measuring. The names in the goal must
    // match the registered benchmark functions.
    return bench::RunRatioBenchmarks(argc, argv, 3, [] { Shared(); }, {
        {"price change of 20,000 services of one list", "Engine_PriceChange", "Plain_PriceChange", 4.0},
    });
}
