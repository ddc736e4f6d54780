// The costing run (the session's SummenBerechnen: laboratory and practice
// positions, voucher lines, totals, practice sums, subsidy and share) on a
// level of 96 plan records, three on each tooth, against the same run on 12
// records of four teeth. The run's cost should grow with the records, not
// with their square: the goal is at most ten times the small run. Runs on a
// session over a copy of the demonstration data folder.
#include "bench/plan/BenchPlanSitzung.h"
#include "bench/support/BenchRatio.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/ZahnTypes.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// Per tooth: a prepared-tooth mark, a veneered crown and a clasp.
const TBenchPlanSatz ProZahn[] = {{2, 0, 1, 11, 1}, {2, 0, 11, 111, 0}, {2, 0, 60, 601, 9}};

struct Umgebung {
    std::unique_ptr<TZahnschemaPhoto> Chart;
    std::unique_ptr<TBenchPlanUmgebung> Plan;
    int Klein = 0, Gross = 0;
    QString Fehler;

    Umgebung()
    {
        Chart = std::make_unique<TZahnschemaPhoto>();
        Chart->resize(372, 500);
        Plan = std::make_unique<TBenchPlanUmgebung>(*Chart);
        if (!(Fehler = Plan->Fehler).isEmpty())
            return;
        try {
            Klein = Buchung(4);
            Gross = Buchung(32);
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

    // A booking with laboratory and practice on, three records on each of
    // the first Zaehne teeth of the chart.
    int Buchung(int Zaehne)
    {
        const int Nummer = Plan->BuchungAnlegen(2);
        TPlanSitzung& S = Plan->Sitzung();
        S.InternesSchreiben = true;
        S.tblBuchung.Edit();
        S.tblBuchung.FieldByName(QStringLiteral("Labor")).SetAsBoolean(true);
        S.tblBuchung.FieldByName(QStringLiteral("Praxis")).SetAsBoolean(true);
        S.tblBuchung.Post();
        S.InternesSchreiben = false;
        QList<TBenchPlanSatz> Saetze;
        int Gesetzt = 0;
        for (int Zahn : czaehne)
            if (Zahn && Gesetzt < Zaehne) {
                ++Gesetzt;
                for (TBenchPlanSatz R : ProZahn) {
                    R.Zahn = Zahn;
                    Saetze << R;
                }
            }
        Plan->PlanSaetzeSchreiben(Nummer, Saetze);
        return Nummer;
    }

    void Lauf(int Nummer)
    {
        TPlanSitzung& S = Plan->Sitzung();
        S.tblBuchung.FindKey({Nummer});
        S.tblPlanung.Refresh();
        S.SummenBerechnen();
    }
};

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

void Sums_12Records(benchmark::State& State)
{
    for (auto _ : State)
        Env().Lauf(Env().Klein);
}

BENCHMARK(Sums_96Records)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(Sums_12Records)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

}  // namespace

int main(int argc, char** argv)
{
    return PlanBenchmarkMain(
        argc, argv, "plan_sums_bench", [] { return Env().Fehler; },
        {{"costing run, 96 records against 12", "Sums_96Records", "Sums_12Records", 10.0}}, [] {
            Env().Plan.reset();
            Env().Chart.reset();
        });
}
