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
#include "platform/engine/TField.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

constexpr double Ziel = 0.5;  // seconds from "Starten" to the printer dialog

struct Umgebung : TBenchPlanMitSchema {
    int Buchung = 0;
    bool DialogErreicht = false;
    double Schnellstes = 1e9;

    Umgebung()
    {
        if (!Fehler.isEmpty())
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
            Buchung = Plan->KostenBuchungAnlegen(10, 6);
            Starten();
            if (!DialogErreicht)
                Fehler = QStringLiteral("the HKP run did not reach the printer dialog");
        } catch (const std::exception& E) {
            Fehler = QString::fromUtf8(E.what());
        }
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
            Env().Freigeben();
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
