// The field rebuild of a 200,000-row table: the data upgrade copies the rows
// by the engine into "Neue" + name of the new layout and puts it in place,
// against the plain statements doing the same on a plain SQLite file (a new
// file, INSERT INTO … SELECT, a rename). Both sides move the table between
// two layouts (a field moved, one grown, one added) in turn, so every
// iteration does the same work. The program prints the ratio with its goal
// (bench/support/BenchRatio.h).
#include "bench/support/BenchRatio.h"
#include "bench/support/PlainSqlite.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "repair/DataUpgrade.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 200000;

TFieldDefs LayoutA()
{
    TFieldDefs F;
    F.Add(QStringLiteral("Nr"), ftInteger);
    F.Add(QStringLiteral("Kunde"), ftString, 10);
    F.Add(QStringLiteral("Name"), ftString, 40);
    F.Add(QStringLiteral("Betrag"), ftFloat);
    F.Add(QStringLiteral("Datum"), ftDate);
    return F;
}

TFieldDefs LayoutB()
{
    TFieldDefs F;
    F.Add(QStringLiteral("Nr"), ftInteger);
    F.Add(QStringLiteral("Name"), ftString, 60);
    F.Add(QStringLiteral("Kunde"), ftString, 10);
    F.Add(QStringLiteral("Betrag"), ftFloat);
    F.Add(QStringLiteral("Datum"), ftDate);
    F.Add(QStringLiteral("Neu"), ftInteger);
    return F;
}

TIndexDefs Keys()
{
    TIndexDefs I;
    I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
    return I;
}

struct Fixture {
    QTemporaryDir Dir;
    TSession Session;
    TDatabase Db{&Session};
    bool EngineAtA = true;
    bool PlainAtA = true;

    Fixture()
    {
        Db.SetDatabaseName(QStringLiteral("Daruze"));
        Db.SetDirectory(Dir.path());
        Db.Open();
        Db.CreateTable(QStringLiteral("PROBE.DB"), LayoutA(), Keys());
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("PROBE.DB"));
        T.Open();
        Db.StartTransaction();
        for (int i = 1; i <= Rows; ++i)
            T.AppendRecord({i, QStringLiteral("K%1").arg(i % 2000), QStringLiteral("Kunde Nummer %1").arg(i), i * 0.25,
                            QDate(2003, 1, 1).addDays(i % 3000)});
        Db.Commit();
        T.Close();
        // The plain side starts from the same rows in a plain file.
        sqlite3* Plain = nullptr;
        sqlite3_open(PlainFile().c_str(), &Plain);
        Exec(Plain, "CREATE TABLE data(Nr INTEGER, Kunde TEXT, Name TEXT, Betrag REAL, Datum TEXT)");
        Exec(Plain, "CREATE UNIQUE INDEX pk ON data(Nr)");
        Exec(Plain, "INSERT INTO data WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
                        std::to_string(Rows) +
                        ") SELECT i, 'K' || (i % 2000), 'Kunde Nummer ' || i, i * 0.25, "
                        "date('2003-01-01', '+' || (i % 3000) || ' days') FROM c");
        sqlite3_close(Plain);
    }

    std::string PlainFile() const { return QFile::encodeName(Dir.filePath(QStringLiteral("plain.sqlite"))).toStdString(); }
};

Fixture& Shared()
{
    static Fixture F;
    return F;
}

void Upgrade_FieldRebuild(benchmark::State& State)
{
    Fixture& F = Shared();
    TDataUpgrade Upgrade(F.Db);
    for (auto _ : State) {
        const TFieldDefs Target = F.EngineAtA ? LayoutB() : LayoutA();
        Upgrade.UpgradeTableData(QStringLiteral("PROBE.DB"), Target, Keys());
        F.EngineAtA = !F.EngineAtA;
    }
}

void Plain_FieldRebuild(benchmark::State& State)
{
    Fixture& F = Shared();
    const std::string Old = F.PlainFile();
    const std::string New = Old + ".neu";
    for (auto _ : State) {
        std::remove(New.c_str());
        sqlite3* Db = nullptr;
        sqlite3_open(New.c_str(), &Db);
        Exec(Db, "ATTACH '" + Old + "' AS old");
        if (F.PlainAtA) {
            Exec(Db, "CREATE TABLE data(Nr INTEGER, Name TEXT, Kunde TEXT, Betrag REAL, Datum TEXT, Neu INTEGER)");
            Exec(Db, "CREATE UNIQUE INDEX pk ON data(Nr)");
            Exec(Db, "INSERT INTO data(Nr, Name, Kunde, Betrag, Datum) SELECT Nr, Name, Kunde, Betrag, Datum FROM old.data");
        } else {
            Exec(Db, "CREATE TABLE data(Nr INTEGER, Kunde TEXT, Name TEXT, Betrag REAL, Datum TEXT)");
            Exec(Db, "CREATE UNIQUE INDEX pk ON data(Nr)");
            Exec(Db, "INSERT INTO data SELECT Nr, Kunde, Name, Betrag, Datum FROM old.data");
        }
        Exec(Db, "DETACH old");
        sqlite3_close(Db);
        std::rename(New.c_str(), Old.c_str());
        F.PlainAtA = !F.PlainAtA;
    }
}

BENCHMARK(Upgrade_FieldRebuild)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Plain_FieldRebuild)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    // Goal: at least a third of the plain statements' speed.
    return bench::RunRatioBenchmarks(argc, argv, 2, [] { Shared(); }, {
        {"field rebuild of 200,000 rows into a new layout", "Upgrade_FieldRebuild", "Plain_FieldRebuild", 3.0},
    });
}
