// "Starten" of the form choice with the HKP ticked, up to the moment the
// printer dialog would show (the dialog is answered with Cancel at once):
// the sums, the standard care, both tooth crosses and the header of the
// plan screen all run before the user sees the dialog. The plan: the
// findings on level 0, a standard care of six crowns on level 1 and a
// therapy of ten teeth, thirty records, on level 2, which the booking is on.
// The time is printed against its goal of half a second; like the ratios,
// it fails only beyond three times that.
#include "bench/plan/BenchPlanSitzung.h"
#include "bench/support/BenchRatio.h"
#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "documents/FormularDruck.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/ZahnTypes.h"
#include "platform/engine/TField.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

constexpr double Ziel = 0.5;  // seconds from "Starten" to the printer dialog

// Per tooth of the therapy: a prepared-tooth mark, a veneered crown and a clasp.
const TBenchPlanSatz ProZahn[] = {{2, 0, 1, 11, 1}, {2, 0, 11, 111, 0}, {2, 0, 60, 601, 9}};

struct Umgebung {
    std::unique_ptr<TZahnschemaPhoto> Chart;
    std::unique_ptr<TBenchPlanUmgebung> Plan;
    int Buchung = 0;
    bool DialogErreicht = false;
    double Schnellstes = 1e9;
    QString Fehler;

    Umgebung()
    {
        Chart = std::make_unique<TZahnschemaPhoto>();
        Chart->resize(372, 500);
        Plan = std::make_unique<TBenchPlanUmgebung>(*Chart);
        if (!(Fehler = Plan->Fehler).isEmpty())
            return;
        try {
            CreatePrintObjects();
            Settings.Drucker[4] = 1;
            Settings.DruckAnzahl[4] = 1;
            SendeModus = false;
            DruckerDialogAusfuehren = [this](TQVPrinterDialog&) {
                DialogErreicht = true;
                return false;
            };
            Anlegen();
            Starten();
            if (!DialogErreicht)
                Fehler = QStringLiteral("the HKP run did not reach the printer dialog");
        } catch (const std::exception& E) {
            Fehler = QString::fromUtf8(E.what());
        }
    }

    void Anlegen()
    {
        Buchung = Plan->BuchungAnlegen(2);
        TPlanSitzung& S = Plan->Sitzung();
        S.InternesSchreiben = true;
        S.tblBuchung.Edit();
        S.tblBuchung.FieldByName(QStringLiteral("Labor")).SetAsBoolean(true);
        S.tblBuchung.FieldByName(QStringLiteral("Praxis")).SetAsBoolean(true);
        S.tblBuchung.Post();
        S.InternesSchreiben = false;
        QList<TBenchPlanSatz> Saetze;
        int Gesetzt = 0;
        for (int Zahn : czaehne) {
            if (!Zahn)
                continue;
            if (Gesetzt < 6)
                Saetze << TBenchPlanSatz{1, Zahn, 10, 101, 1};
            if (Gesetzt < 10)
                for (TBenchPlanSatz R : ProZahn) {
                    R.Zahn = Zahn;
                    Saetze << R;
                }
            ++Gesetzt;
        }
        Plan->PlanSaetzeSchreiben(Buchung, Saetze);
    }

    void Starten()
    {
        TPlanSitzung& S = Plan->Sitzung();
        S.tblBuchung.FindKey({Buchung});
        TFormularHaken Haken{};
        Haken[0] = true;
        DialogErreicht = false;
        QElapsedTimer Uhr;
        Uhr.start();
        TFormularDruck(S).Drucken(Haken);
        if (DialogErreicht)
            Schnellstes = std::min(Schnellstes, Uhr.nsecsElapsed() / 1e9);
    }
};

Umgebung& Env()
{
    static Umgebung E;
    return E;
}

void Hkp_StartenBisDruckerdialog(benchmark::State& State)
{
    for (auto _ : State)
        Env().Starten();
}

BENCHMARK(Hkp_StartenBisDruckerdialog)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return PlanBenchmarkMain(
        argc, argv, "hkp_start_bench", [] { return Env().Fehler; }, {},
        [] {
            DruckerDialogAusfuehren = nullptr;
            FreePrintObjects();
            Env().Plan.reset();
            Env().Chart.reset();
        },
        [] {
            const double S = Env().Schnellstes;
            if (S >= 1e9)
                return 0;
            const bool Fehlschlag = S > bench::FailFactor * Ziel;
            std::printf("time \"Starten\" of the HKP to the printer dialog %.3f s (goal %.1f s)%s\n", S, Ziel,
                        Fehlschlag ? "  FAILED" : S > Ziel ? "  above goal" : "");
            return Fehlschlag ? 1 : 0;
        });
}
