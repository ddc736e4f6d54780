// "Starten" of the form choice with the HKP ticked, up to the moment the
// printer dialog would show (the dialog is answered with Cancel at once):
// the sums, the standard care, both tooth crosses and the header of the
// plan screen all run before the user sees the dialog. The plan: the
// findings on level 0, a standard care of six crowns on level 1 and a
// therapy of ten teeth, thirty records, on level 2, which the booking is on.
// The time is printed against its goal of half a second; like the ratios,
// it fails only beyond three times that.
//
// Beside it, the pair behind that wait: the 29 records such a run writes
// (standard-care records, the crosses of two levels, the booking's level)
// posted in one transaction, as the run now does, against the same records
// each posted in a durable transaction of its own, as it did before. Each
// iteration writes the records and removes them again the same way.
#include "bench/plan/BenchPlanSitzung.h"
#include "bench/support/BenchRatio.h"
#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "documents/FormularDruck.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "platform/engine/TTransactionScope.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

constexpr double Ziel = 0.5;  // seconds from "Starten" to the printer dialog
// One commit waits for the disk once instead of 58 times (29 writes, 29
// removals); what is left is the work on the rows.
constexpr double GoalEineTransaktion = 0.3;
constexpr int Standardversorgung = 26;  // with two crosses and the booking: 29 records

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

// Timed against its goal alone, not in a pair: it keeps its own repetitions.
BENCHMARK(Hkp_StartenBisDruckerdialog)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->UseRealTime();

// The records of the run, on a booking of their own: the session's tables
// are left alone.
class HkpSaetze {
public:
    HkpSaetze()
    {
        for (TTable* T : {&Planung, &Kreuz, &Buchung})
            T->SetDatabaseName(QStringLiteral("Daruze"));
        Planung.SetTableName(QStringLiteral("GZSPlanung.db"));
        Planung.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;ZahnIndex"));
        Kreuz.SetTableName(QStringLiteral("GZSKreuz.DB"));
        Kreuz.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr"));
        Buchung.SetTableName(QStringLiteral("BUCHUNG.DB"));
        Buchung.SetIndexFieldNames(QStringLiteral("Buchungs-Nr"));
        for (TTable* T : {&Planung, &Kreuz, &Buchung})
            T->Open();
        Buchung.Last();
        Nummer = Buchung.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger() + 1;
        Buchung.Append();
        Buchung.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(Nummer);
        Buchung.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(2);
        Buchung.Post();
    }

    // Writes the records and removes them again; Einzeln: each post and
    // delete commits on its own.
    void Durchgang(bool Einzeln)
    {
        {
            std::unique_ptr<TTransactionScope> Transaktion;
            if (!Einzeln)
                Transaktion = std::make_unique<TTransactionScope>(*Planung.DatabaseObject());
            Schreiben();
            if (Transaktion)
                Transaktion->Commit();
        }
        std::unique_ptr<TTransactionScope> Transaktion;
        if (!Einzeln)
            Transaktion = std::make_unique<TTransactionScope>(*Planung.DatabaseObject());
        Entfernen();
        if (Transaktion)
            Transaktion->Commit();
    }

private:
    void Schreiben()
    {
        for (int I = 0; I < Standardversorgung; ++I) {
            Planung.Append();
            Setzen(Planung, "Buchung", Nummer);
            Setzen(Planung, "PlanungNr", 1);
            Setzen(Planung, "Zahn", 11 + (I / 8) * 10 + I % 8);
            Setzen(Planung, "ZahnIndex", 1);
            Setzen(Planung, "Planung", 10);
            Setzen(Planung, "Jumbo", 101);
            Setzen(Planung, "Gruppe", 1);
            Planung.Post();
        }
        for (int Ebene : {1, 2}) {
            Kreuz.Append();
            Setzen(Kreuz, "Buchung", Nummer);
            Setzen(Kreuz, "PlanungNr", Ebene);
            Setzen(Kreuz, "14p", QStringLiteral("K"));
            Kreuz.Post();
        }
        Ebene(1);
    }

    void Entfernen()
    {
        for (TTable* T : {&Planung, &Kreuz}) {
            T->SetRange({Nummer}, {Nummer});
            while (!T->IsEmpty()) {
                T->First();
                T->Delete();
            }
            T->CancelRange();
        }
        Ebene(2);
    }

    void Ebene(int Wert)
    {
        Buchung.FindKey({Nummer});
        Buchung.Edit();
        Setzen(Buchung, "PlanungNr", Wert);
        Buchung.Post();
    }

    static void Setzen(TTable& T, const char* Feld, const QVariant& Wert)
    {
        T.FieldByName(QLatin1String(Feld)).SetValue(Wert);
    }

    TTable Planung, Kreuz, Buchung;
    int Nummer = 0;
};

std::unique_ptr<HkpSaetze> SaetzeObjekt;

HkpSaetze& Saetze()
{
    if (!SaetzeObjekt)
        SaetzeObjekt = std::make_unique<HkpSaetze>();
    return *SaetzeObjekt;
}

void Hkp_29SaetzeEineTransaktion(benchmark::State& State)
{
    Saetze();
    for (auto _ : State)
        Saetze().Durchgang(false);
}

void Hkp_29SaetzeEinzeln(benchmark::State& State)
{
    Saetze();
    for (auto _ : State)
        Saetze().Durchgang(true);
}

BENCHMARK(Hkp_29SaetzeEineTransaktion)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(Hkp_29SaetzeEinzeln)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return PlanBenchmarkMain(
        argc, argv, "hkp_start_bench", [] { return Env().Fehler; },
        {{"HKP: 29 records in one transaction vs. each alone", "Hkp_29SaetzeEineTransaktion", "Hkp_29SaetzeEinzeln",
          GoalEineTransaktion}},
        [] {
            DruckerDialogAusfuehren = nullptr;
            FreePrintObjects();
            SaetzeObjekt.reset();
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
