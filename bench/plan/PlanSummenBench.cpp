// The costing run (the session's SummenBerechnen: laboratory and practice
// positions, voucher lines, totals, practice sums, subsidy and share) on a
// level of 96 plan records, three on each tooth, against the same run on 12
// records of four teeth. The run's cost should grow with the records, not
// with their square: the goal is at most ten times the small run. Beside
// it, the run on a plan of 30 records (ten teeth) against the reads it cannot
// do without, made raw through SQLite: the plan's rows, the laboratory and
// practice lines of the jumbos they name and the services those lines name.
// The run also writes positions and sums, so the goal is twice the reads.
// Runs on a session over a copy of the demonstration data folder.
#include "bench/plan/BenchPlanSitzung.h"
#include "bench/support/BenchRatio.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/sqlite/Collation.h"
#include "platform/os/FileNames.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

struct Umgebung : TBenchPlanMitSchema {
    int Klein = 0, Mittel = 0, Gross = 0;

    Umgebung()
    {
        if (!Fehler.isEmpty())
            return;
        try {
            Klein = Plan->KostenBuchungAnlegen(4);
            Mittel = Plan->KostenBuchungAnlegen(10);
            Gross = Plan->KostenBuchungAnlegen(32);
            // The run must do its work, not stop at a switch.
            Lauf(Gross);
            TPlanSitzung& S = Plan->Sitzung();
            if (!S.tblTPos.Active() || S.tblTPos.IsEmpty() || !S.tblTZaPos.Active() || S.tblTZaPos.IsEmpty())
                Fehler = QStringLiteral("the costing run left no laboratory or no practice positions (chart %1, tPos %2, tZaPos %3)")
                             .arg(S.Schema && S.Schema->Active())
                             .arg(S.tblTPos.Active() ? S.tblTPos.RecordCount() : -1)
                             .arg(S.tblTZaPos.Active() ? S.tblTZaPos.RecordCount() : -1);
        } catch (const std::exception& E) {
            Fehler = QString::fromUtf8(E.what());
        }
    }

    void Lauf(int Nummer)
    {
        TPlanSitzung& S = Plan->Sitzung();
        S.tblBuchung.FindKey({Nummer});
        S.tblPlanung.Refresh();
        S.SummenBerechnen();
    }
};

// The raw reads of a costing run, each table file opened once and its
// statements prepared once, as the session holds its tables open.
class RoheLesung {
public:
    ~RoheLesung()
    {
        for (sqlite3_stmt* S : {Plan, Labor, Praxis, Artikel, ZaArtikel})
            sqlite3_finalize(S);
        if (Db)
            sqlite3_close(Db);
    }

    QString Vorbereiten(const QString& Ordner)
    {
        QString Fehler;
        if (sqlite3_open_v2(":memory:", &Db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return QStringLiteral("no raw connection");
        EngineSql::RegisterCollations(Db);
        const struct {
            const char* Schema;
            const char* Datei;
        } Dateien[] = {{"planung", "GZSPLANUNG.DB"}, {"labor", "GZSJUMZEIL.DB"}, {"praxis", "ZAGZSJUMZEIL.DB"},
                       {"artikel", "ARTIKEL.DB"},    {"zaartikel", "ZAARTIKEL.DB"}};
        for (const auto& D : Dateien) {
            QString Pfad;
            if (!FindFileNoCase(JoinPath(Ordner, QLatin1String(D.Datei)), Pfad))
                return QStringLiteral("no table file ") + QLatin1String(D.Datei);
            const QByteArray Sql = "ATTACH '" + Pfad.toUtf8() + "' AS " + D.Schema;
            if (sqlite3_exec(Db, Sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                return QStringLiteral("not attached: ") + Pfad;
        }
        Plan = Vorbereiten("SELECT Jumbo FROM planung.data WHERE Buchung = ? AND PlanungNr = 2 "
                           "ORDER BY Zahn, ZahnIndex");
        Labor = Vorbereiten("SELECT Liste, Nummer FROM labor.data WHERE Jumbo = ?");
        Praxis = Vorbereiten("SELECT Liste, Nummer FROM praxis.data WHERE Jumbo = ?");
        Artikel = Vorbereiten("SELECT * FROM artikel.data WHERE Liste = ? AND Nummer COLLATE QCS = ?");
        ZaArtikel = Vorbereiten("SELECT * FROM zaartikel.data WHERE Liste = ? AND Nummer COLLATE QCS = ?");
        if (!Plan || !Labor || !Praxis || !Artikel || !ZaArtikel)
            return QString::fromUtf8(sqlite3_errmsg(Db));
        return QString();
    }

    // Returns the lines read, so a run that reads nothing shows.
    int Lesen(int Buchung)
    {
        int Zeilen = 0;
        sqlite3_bind_int(Plan, 1, Buchung);
        while (sqlite3_step(Plan) == SQLITE_ROW) {
            const int Jumbo = sqlite3_column_int(Plan, 0);
            Zeilen += Linien(Labor, Artikel, Jumbo) + Linien(Praxis, ZaArtikel, Jumbo);
        }
        sqlite3_reset(Plan);
        return Zeilen;
    }

private:
    sqlite3_stmt* Vorbereiten(const char* Sql)
    {
        sqlite3_stmt* S = nullptr;
        sqlite3_prepare_v2(Db, Sql, -1, &S, nullptr);
        return S;
    }

    static int Linien(sqlite3_stmt* Zeilen, sqlite3_stmt* Leistung, int Jumbo)
    {
        int N = 0;
        sqlite3_bind_int(Zeilen, 1, Jumbo);
        while (sqlite3_step(Zeilen) == SQLITE_ROW) {
            ++N;
            sqlite3_bind_int(Leistung, 1, sqlite3_column_int(Zeilen, 0));
            sqlite3_bind_text(Leistung, 2, reinterpret_cast<const char*>(sqlite3_column_text(Zeilen, 1)), -1,
                              SQLITE_TRANSIENT);
            while (sqlite3_step(Leistung) == SQLITE_ROW)
                for (int C = 0; C < sqlite3_column_count(Leistung); ++C)
                    benchmark::DoNotOptimize(sqlite3_column_text(Leistung, C));
            sqlite3_reset(Leistung);
        }
        sqlite3_reset(Zeilen);
        return N;
    }

    sqlite3* Db = nullptr;
    sqlite3_stmt *Plan = nullptr, *Labor = nullptr, *Praxis = nullptr, *Artikel = nullptr, *ZaArtikel = nullptr;
};

RoheLesung& Roh()
{
    static RoheLesung R;
    return R;
}

Umgebung& Env()
{
    static Umgebung E;
    return E;
}

void Sums_96Records(benchmark::State& State)
{
    for (auto _ : State)
        Env().Lauf(Env().Gross);
}

// QUORBEL_BENCH_COSTING_RUNS=N runs the costing N times per iteration of
// the gated case: a costing made N times as slow on purpose, to show the
// gate catches it. Only this benchmark reads it.
int KostenLaeufe()
{
    static const int Laeufe = [] {
        const char* Wert = std::getenv("QUORBEL_BENCH_COSTING_RUNS");
        const int N = Wert ? std::atoi(Wert) : 1;
        return N > 1 ? N : 1;
    }();
    return Laeufe;
}

void Sums_30Records(benchmark::State& State)
{
    for (auto _ : State)
        for (int Lauf = 0; Lauf < KostenLaeufe(); ++Lauf)
            Env().Lauf(Env().Mittel);
}

void Sums_30RecordsRawReads(benchmark::State& State)
{
    for (auto _ : State)
        benchmark::DoNotOptimize(Roh().Lesen(Env().Mittel));
}

void Sums_12Records(benchmark::State& State)
{
    for (auto _ : State)
        Env().Lauf(Env().Klein);
}

BENCHMARK(Sums_96Records)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sums_12Records)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sums_30Records)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sums_30RecordsRawReads)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    return PlanBenchmarkMain(
        argc, argv, "plan_sums_bench",
        [] {
            if (!Env().Fehler.isEmpty())
                return Env().Fehler;
            if (const QString F = Roh().Vorbereiten(Env().Plan->DataDir()); !F.isEmpty())
                return F;
            // The raw side must find the lines the run prices.
            return Roh().Lesen(Env().Mittel) > 0 ? QString() : QStringLiteral("the raw reads found no jumbo lines");
        },
        {{"costing run, 96 records against 12", "Sums_96Records", "Sums_12Records", 10.0},
         // Beyond these reads the run asks the plan tooth by tooth, opens
         // and closes the tables its parts ask for, builds the voucher lines
         // and writes its positions and sums. The positions are counted in
         // memory and each row is written once, as one insert; a finishing
         // pass writes only rows it changes. The lines' hide marks and the
         // positions' texts are computed only for the rows that read them.
         // Counted in instructions, a run takes about 11.8 million against
         // 10.7 million for the raw reads (13.4 million while every move
         // computed the calculated fields, 29 million while every count was
         // posted); fetching rows and opening tables are the largest parts
         // left. The code has
         // reached the goal, so the pair is held to it closely (see
         // bench/support/BenchRatio.h).
         {"costing run of 30 records against its raw reads", "Sums_30Records", "Sums_30RecordsRawReads", 2.0, true,
          true}},
        // Fifteen rounds: the gated pair takes the median of its rounds,
        // and a round of it lasts some tens of milliseconds.
        [] { Env().Freigeben(); }, {}, 15);
}
