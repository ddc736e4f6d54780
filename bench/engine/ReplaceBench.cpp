// Installing the twelve tables of a standard catalogue package through the
// all-or-nothing replacement against the plain way of doing the same: each
// file checked, copied, flushed and renamed into place. Both sides end with
// the same files in the target folder; ours also keeps the journal that
// makes the set all or nothing.
#include "bench/support/BenchRatio.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/engine/TableReplacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

constexpr int Tables = 12;
constexpr int RowsPerTable = 3000;

struct Fixture {
    QTemporaryDir Dir;
    TSession Session;
    TDatabase Source{&Session};
    TDatabase Target{&Session};
    QStringList Files;

    Fixture()
    {
        QDir().mkpath(Dir.path() + QStringLiteral("/quelle"));
        QDir().mkpath(Dir.path() + QStringLiteral("/ziel"));
        QDir().mkpath(Dir.path() + QStringLiteral("/paket"));
        Source.SetDatabaseName(QStringLiteral("Quelle"));
        Source.SetDirectory(Dir.path() + QStringLiteral("/quelle"));
        Source.Open();
        Target.SetDatabaseName(QStringLiteral("Ziel"));
        Target.SetDirectory(Dir.path() + QStringLiteral("/ziel"));
        Target.Open();
        TFieldDefs Fields;
        Fields.Add(QStringLiteral("Counter"), ftInteger, 0, true);
        Fields.Add(QStringLiteral("Bezeichnung"), ftString, 40);
        Fields.Add(QStringLiteral("Preis"), ftFloat);
        TIndexDefs Indexes;
        Indexes.Add(QString(), QStringLiteral("Counter"), ixPrimary);
        for (int t = 0; t < Tables; ++t) {
            QString Name = QStringLiteral("TAB%1.DB").arg(t);
            Source.CreateTable(Name, Fields, Indexes);
            Target.CreateTable(Name, Fields, Indexes);
            TTable T(&Session);
            T.SetDatabaseName(QStringLiteral("Quelle"));
            T.SetTableName(Name);
            T.Open();
            Source.StartTransaction();
            for (int r = 0; r < RowsPerTable; ++r)
                T.AppendRecord({r, QStringLiteral("Zeile %1 der Tabelle %2").arg(r).arg(t), r * 0.5});
            Source.Commit();
            T.Close();
            QString File = Dir.path() + QStringLiteral("/paket/") + Name;
            Source.ExportTable(Name, File);
            Files << File;
        }
    }
};

Fixture& Shared()
{
    static Fixture F;
    return F;
}

void Ours_ReplaceTables(benchmark::State& State)
{
    Fixture& F = Shared();
    std::vector<TTableReplacement> Set;
    for (int t = 0; t < Tables; ++t)
        Set.push_back({&F.Target, QStringLiteral("TAB%1.DB").arg(t), F.Files[t]});
    for (auto _ : State)
        ReplaceTables(Set);
}

// The plainest way to do the same work: each file checked by SQLite's own
// integrity check, copied to a temporary name, flushed to the disk and
// renamed over the old one.
void Plain_SafeFileCopy(benchmark::State& State)
{
    Fixture& F = Shared();
    for (auto _ : State) {
        for (int t = 0; t < Tables; ++t) {
            sqlite3* Db = nullptr;
            bool Sound = false;
            if (sqlite3_open_v2(QFile::encodeName(F.Files[t]).constData(), &Db, SQLITE_OPEN_READONLY, nullptr) ==
                SQLITE_OK) {
                sqlite3_stmt* S = nullptr;
                if (sqlite3_prepare_v2(Db, "PRAGMA integrity_check", -1, &S, nullptr) == SQLITE_OK &&
                    sqlite3_step(S) == SQLITE_ROW)
                    Sound = std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(S, 0)), "ok") == 0;
                sqlite3_finalize(S);
            }
            sqlite3_close(Db);
            if (!Sound) {
                State.SkipWithError("check failed");
                return;
            }
            const QString To = F.Target.Directory() + QStringLiteral("/TAB%1.DB").arg(t);
            const QString Temp = To + QStringLiteral(".tmp");
            QFile::remove(Temp);
            if (!QFile::copy(F.Files[t], Temp)) {
                State.SkipWithError("copy failed");
                return;
            }
            QFile Copy(Temp);
            if (!Copy.open(QIODevice::ReadWrite) || ::fsync(Copy.handle()) != 0) {
                State.SkipWithError("flush failed");
                return;
            }
            Copy.close();
            if (std::rename(QFile::encodeName(Temp).constData(), QFile::encodeName(To).constData()) != 0) {
                State.SkipWithError("rename failed");
                return;
            }
        }
    }
}

BENCHMARK(Ours_ReplaceTables)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_SafeFileCopy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    // Goal: the staging and the journal of the set cost at most three times
    // the plain check and safe copy.
    return bench::RunRatioBenchmarks(argc, argv, 3, [] { Shared(); }, {
        {"install of a 12-table package against a safe file copy", "Ours_ReplaceTables", "Plain_SafeFileCopy", 3.0},
    });
}
