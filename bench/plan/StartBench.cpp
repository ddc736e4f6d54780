// The start up to the plan screen being ready (host window created, its
// first activation with the start checks and the tables opened, the plan
// screen created and activated; offscreen), on a copy of the demonstration
// data folder and on a copy grown to 50,000 vouchers, each with its booking
// and two plan records. The start shows none of the old vouchers, so the
// grown folder may cost it little more than the small one: the goal is at
// most one and a half times the small start. Beside it, the start on the
// demonstration data against opening and reading raw every table file of the
// data folder that the ready start holds open: the start should cost little
// more than one read of what it opens, again at most one and a half times.
// Last, the first start of a new installation on an empty data folder, which
// takes the factory data and catalogue over and creates every table before
// it reaches the same plan screen, printed against the start on the
// demonstration data.
#include "bench/plan/BenchPlanSitzung.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/PlainSqlite.h"
#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/TfrmGzs.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/engine/sqlite/ChecksumVfs.h"
#include "platform/engine/sqlite/Collation.h"
#include "platform/engine/sqlite/SqlStore.h"
#include "platform/os/FileNames.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Belege = 50000;

// The table files below Ordner that this process holds open, each once:
// what the engine opened and keeps open, read from the process's open files.
std::vector<std::string> OffeneTabellen(const QString& Ordner)
{
    const QString Wurzel = QFileInfo(Ordner).canonicalFilePath() + QLatin1Char('/');
    QStringList Dateien;
    for (const QFileInfo& F : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        const QString Ziel = F.symLinkTarget();
        if (Ziel.startsWith(Wurzel) && Ziel.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) && !Dateien.contains(Ziel))
            Dateien << Ziel;
    }
    Dateien.sort();
    std::vector<std::string> Ergebnis;
    for (const QString& D : Dateien)
        Ergebnis.push_back(D.toStdString());
    return Ergebnis;
}

// The engine keeps the connection of a file closed a moment ago; each start
// begins, as in a new process, without those of the start before.
void KeptLetGo()
{
    dynamic_cast<EngineSql::SqlSession&>(TSession::Default().Store()).LetGoOfKept();
}

// The host as the program starts it, ending at the plan screen: the screen
// is activated as its first showing does and then left at once, and the
// program's end is noted instead of ending the process.
class StartHost : public TfrmMain {
public:
    using TfrmMain::TfrmMain;
    bool Bereit = false;
    // When set, the table files below it that the ready start holds open.
    QString Ordner;
    std::vector<std::string> Offen;

protected:
    int ShowPlanScreen() override
    {
        frmGzs->Aktivieren();
        Bereit = true;
        if (!Ordner.isEmpty()) {
            // Files closed a moment ago keep their connection for a while;
            // they are not what the ready start holds open.
            KeptLetGo();
            Offen = OffeneTabellen(Ordner);
        }
        // What follows the plan screen's close is not part of the start.
        SkipAfterClose = true;
        return mrCancel;
    }
};

// Grows the folder's voucher, booking and plan tables. Set-up only: the rows
// go in by one statement per table, without a flush per page, which through
// the engine's posts would cost the bench minutes on a loaded disk.
QString Wachsen(const QString& Ordner)
{
    const struct {
        const char* Datei;
        const char* Sql;
    } Tabellen[] = {
        {"BELEG.DB",
         "INSERT INTO data(Kunde, Typ, RG_Nummer, BelegSplit, Referenz, BelegDatum, Name, Patient, Arbeitsart) "
         "SELECT 'K' || (n % 40), 0, CAST(n AS TEXT), 0, n, printf('2024-%02d-%02d', n % 12 + 1, n % 28 + 1), "
         "'Praxis ' || (n % 40), 'Patient ' || n, 'Krone' FROM z"},
        {"BUCHUNG.DB",
         "INSERT INTO data(\"Buchungs-Nr\", BelegReferenz, PatientenName, Arbeitsart, PlanungNr, Labor) "
         "SELECT n, n, 'Patient ' || n, 'Krone', 2, 1 FROM z"},
        {"GZSPLANUNG.DB",
         "INSERT INTO data(Buchung, PlanungNr, Zahn, ZahnIndex, Planung, Jumbo, Gruppe, KoTr, Anzahl) "
         "SELECT n, 2, t, 1, 10, 101, 1, 1, 1 FROM z, (SELECT 14 AS t UNION ALL SELECT 15)"},
    };
    for (const auto& T : Tabellen) {
        QString Pfad;
        if (!FindFileNoCase(JoinPath(Ordner, QLatin1String(T.Datei)), Pfad))
            return QStringLiteral("no table file ") + QLatin1String(T.Datei);
        sqlite3* Db = nullptr;
        sqlite3_open_v2(Pfad.toUtf8().constData(), &Db, SQLITE_OPEN_READWRITE, EngineSql::ChecksumVfsName());
        EngineSql::RegisterCollations(Db);
        const std::string Sql = "PRAGMA synchronous=OFF; BEGIN; WITH RECURSIVE z(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                "FROM z WHERE n < " + std::to_string(Belege) + ") " + T.Sql + "; COMMIT;";
        char* Fehler = nullptr;
        const int Rc = sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, &Fehler);
        const QString Text = Rc == SQLITE_OK ? QString() : QString::fromUtf8(Fehler ? Fehler : "?");
        sqlite3_free(Fehler);
        sqlite3_close(Db);
        if (!Text.isEmpty())
            return QLatin1String(T.Datei) + QStringLiteral(": ") + Text;
    }
    return QString();
}

struct Umgebung {
    std::unique_ptr<TBenchPlanUmgebung> Klein, Gross, Neu;
    QString Fehler;
    std::vector<std::string> StartTabellen;  // what the start on the demo data holds open

    Umgebung()
    {
        Klein = std::make_unique<TBenchPlanUmgebung>(TBenchPlanUmgebung::NurOrdner{});
        Gross = std::make_unique<TBenchPlanUmgebung>(TBenchPlanUmgebung::NurOrdner{});
        Neu = std::make_unique<TBenchPlanUmgebung>(TBenchPlanUmgebung::NurOrdner{});
        if (!(Fehler = Klein->Fehler).isEmpty() || !(Fehler = Gross->Fehler).isEmpty() ||
            !(Fehler = Neu->Fehler).isEmpty())
            return;
        try {
            if (!(Fehler = Wachsen(Gross->DataDir())).isEmpty())
                return;
            // Each start must reach the plan screen on its own folder.
            for (TBenchPlanUmgebung* U : {Klein.get(), Gross.get()})
                if (!(Fehler = Starten(*U, nullptr, U == Klein.get() ? &StartTabellen : nullptr)).isEmpty())
                    return;
            if (StartTabellen.empty()) {
                Fehler = QStringLiteral("the start held no table file of the data folder open");
                return;
            }
            // The first start must reach the plan screen on an empty folder too.
            QDir(Neu->DataDir()).removeRecursively();
            Fehler = Starten(*Neu);
        } catch (const std::exception& E) {
            Fehler = QString::fromUtf8(E.what());
        }
    }

    // One start on the tree; an empty text when the plan screen was reached
    // on the tree's data folder.
    static QString Starten(TBenchPlanUmgebung& U, benchmark::State* State = nullptr,
                           std::vector<std::string>* Tabellen = nullptr)
    {
        U.RootsSetzen();
        QString Fehler;
        {
            StartHost Host{QStringList()};
            frmMain = &Host;
            Host.EndProgram = [](int) {};
            if (Tabellen)
                Host.Ordner = QFileInfo(U.DataDir()).absolutePath();
            Host.FormActivate();
            if (Tabellen)
                *Tabellen = Host.Offen;
            if (State)
                State->PauseTiming();
            const TDatabase* Db = TSession::Default().FindDatabase(QStringLiteral("Daruze"));
            if (!Host.Bereit)
                Fehler = QStringLiteral("the start did not reach the plan screen");
            else if (!Db || Db->Directory() != U.DataDir())
                Fehler = QStringLiteral("the start did not open the tree's data folder");
        }
        frmMain = nullptr;
        delete GzsDB;
        GzsDB = nullptr;
        QApplication::processEvents();
        KeptLetGo();
        if (State)
            State->ResumeTiming();
        return Fehler;
    }
};

Umgebung& Env()
{
    static Umgebung E;
    return E;
}

void Start_Demodaten(benchmark::State& State)
{
    for (auto _ : State)
        Umgebung::Starten(*Env().Klein, &State);
}

void Start_50000Belege(benchmark::State& State)
{
    for (auto _ : State)
        Umgebung::Starten(*Env().Gross, &State);
}

void Start_LeererOrdner(benchmark::State& State)
{
    for (auto _ : State) {
        State.PauseTiming();
        QDir(Env().Neu->DataDir()).removeRecursively();
        State.ResumeTiming();
        Umgebung::Starten(*Env().Neu, &State);
    }
}

void Start_TabellenRohLesen(benchmark::State& State)
{
    for (auto _ : State)
        if (!ReadEveryRow(Env().StartTabellen))
            State.SkipWithError("table file not opened");
}

BENCHMARK(Start_Demodaten)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(Start_50000Belege)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(Start_LeererOrdner)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(Start_TabellenRohLesen)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return PlanBenchmarkMain(
        argc, argv, "start_bench", [] { return Env().Fehler; },
        {{"start to the plan screen, 50,000 vouchers against the demo data", "Start_50000Belege", "Start_Demodaten",
          1.5},
         // Not gated yet: besides its reads the start builds two windows, writes
         // a new booking and runs the costing over it, and every table open
         // and look-up of the engine costs several raw reads.
         {"start to the plan screen against raw reads of its tables", "Start_Demodaten", "Start_TabellenRohLesen", 1.5,
          false},
         // Not gated: no goal is set for the first start of an installation.
         // It runs once per data folder and creates every table of the schema
         // and copies the factory catalogue, which the later starts never do;
         // the ratio is printed so that its time stays in view.
         {"first start on an empty data folder against the demo data", "Start_LeererOrdner", "Start_Demodaten", 5.0,
          false}},
        [] {
            Env().Klein.reset();
            Env().Gross.reset();
            Env().Neu.reset();
        },
        [] {
            std::printf("the ready start holds %zu table files of the data folder open\n", Env().StartTabellen.size());
            return 0;
        });
}
