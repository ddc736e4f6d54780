// The backup of a data folder shaped like a practice's (204 tables, 100 of
// them empty, 400,000 rows in the others, about 75 MB, and 50 pictures)
// against copying the same files with std::filesystem::copy_file and a flush
// of each. The backup copies every table through the engine's consistent
// copy into a staging folder and renames it into place; the plain side only
// copies. The cost of a backup grows with the number of tables more than
// with their size, hence the many small ones. The program prints the ratio
// with its goal (bench/support/BenchRatio.h).
#include "bench/support/BenchRatio.h"
#include "core/TDatenSicherung.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int EmptyTables = 100;
constexpr int Tables = 204;
constexpr int Rows = 400000;
constexpr int RowsPerTable = Rows / (Tables - EmptyTables);
constexpr int OtherFiles = 50;
constexpr int OtherFileSize = 100 * 1024;

struct Fixture {
    QTemporaryDir Dir;
    QString Data() const { return Dir.filePath(QStringLiteral("Daten")); }

    Fixture()
    {
        QDir().mkpath(Data());
        TSession Session;
        TDatabase Db(&Session);
        Db.SetDatabaseName(QStringLiteral("Bench"));
        Db.SetDirectory(Data());
        Db.Open();
        TFieldDefs Fields;
        Fields.Add(QStringLiteral("Nr"), ftInteger);
        Fields.Add(QStringLiteral("Text"), ftString, 160);
        TIndexDefs Keys;
        Keys.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        const QString Text(150, QLatin1Char('x'));
        for (int t = 0; t < Tables; ++t) {
            // The parameter table marks a data folder; the backup refuses a
            // folder without it.
            const QString Name =
                t == 0 ? QStringLiteral("DPARAM.DB") : QStringLiteral("TAB%1.DB").arg(t, 3, 10, QLatin1Char('0'));
            Db.CreateTable(Name, Fields, Keys);
            if (t < EmptyTables)
                continue;
            TTable Table(&Session);
            Table.SetDatabaseName(QStringLiteral("Bench"));
            Table.SetTableName(Name);
            Table.Open();
            Db.StartTransaction();
            for (int r = 0; r < RowsPerTable; ++r) {
                Table.Append();
                Table.FieldByName(QStringLiteral("Nr")).SetAsInteger(r);
                Table.FieldByName(QStringLiteral("Text")).SetAsString(Text + QString::number(r));
                Table.Post();
            }
            Db.Commit();
            Table.Close();
        }
        QByteArray Bytes(OtherFileSize, '\0');
        for (int i = 0; i < Bytes.size(); ++i)
            Bytes[i] = static_cast<char>(i * 31 + 7);
        for (int f = 0; f < OtherFiles; ++f) {
            QFile File(Data() + QStringLiteral("/Datei%1.bin").arg(f));
            File.open(QIODevice::WriteOnly);
            File.write(Bytes);
        }
    }
};

Fixture& Shared()
{
    static Fixture F;
    return F;
}

void Backup_DataFolder(benchmark::State& State)
{
    Fixture& F = Shared();
    const QString Target = F.Dir.filePath(QStringLiteral("Sicherung"));
    for (auto _ : State) {
        TDatenSicherung Sicherung(F.Data());
        if (!Sicherung.Backup(Target + QLatin1Char('/'))) {
            State.SkipWithError(Sicherung.Fehler.toStdString().c_str());
            break;
        }
    }
}

// The plain side copies every file and flushes it to the disk, as a backup
// must; it takes no lock and checks nothing.
void Plain_CopyFiles(benchmark::State& State)
{
    Fixture& F = Shared();
    const std::filesystem::path From = F.Data().toStdString();
    const std::filesystem::path To = F.Dir.filePath(QStringLiteral("Kopie")).toStdString();
    for (auto _ : State) {
        std::filesystem::remove_all(To);
        std::filesystem::create_directories(To);
        for (const auto& Entry : std::filesystem::directory_iterator(From))
            if (Entry.is_regular_file()) {
                const std::filesystem::path Copy = To / Entry.path().filename();
                std::filesystem::copy_file(Entry.path(), Copy);
                // A backup that is to survive a power cut is on the disk.
                const int Fd = ::open(Copy.c_str(), O_RDONLY);
                if (Fd < 0 || ::fsync(Fd) != 0)
                    State.SkipWithError("flush failed");
                if (Fd >= 0)
                    ::close(Fd);
            }
    }
}

BENCHMARK(Backup_DataFolder)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(Plain_CopyFiles)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    // Goal: at least half of the plain copy's throughput.
    return bench::RunRatioBenchmarks(argc, argv, 2, [] { Shared(); }, {
        {"backup of a data folder of 204 tables against a plain copy", "Backup_DataFolder", "Plain_CopyFiles", 2.0},
    });
}
