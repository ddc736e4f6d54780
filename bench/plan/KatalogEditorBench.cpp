// Opening the catalogue editor on the demonstration catalogue (creation with
// every table it opens, first show, close) against reading every row of the
// same table files raw through SQLite. The editor shows a window of each
// table, so it should cost about what one read of them costs: the goal is
// twice the raw read. Besides the ratio, the run fails when one opening (up
// to the editor shown and painted) takes a second or more, the time a user
// accepts for it.
#include "bench/plan/BenchPlanSitzung.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/PlainSqlite.h"
#include "catalogue/KatalogSitzung.h"
#include "catalogue/TfrmSymbole.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double EinOeffnenHoechstens = 1.0;  // seconds
constexpr int KroneSymbol = 10;                 // the demonstration catalogue's full crown

struct Umgebung : TBenchPlanMitSchema {
    std::vector<std::string> Dateien;  // the table files the editor opens, each once
    double Schnellstes = 1e9;

    Umgebung()
    {
        if (!Fehler.isEmpty())
            return;
        try {
            TfrmSymbole Editor;
            QSet<QString> Gesehen;
            for (const TTable* T : Editor.S->Tabellen()) {
                const TDatabase* Db = TSession::Default().FindDatabase(T->DatabaseName());
                QString Datei;
                if (!Db || !FindFileNoCase(JoinPath(Db->Directory(), T->TableName()), Datei)) {
                    Fehler = QStringLiteral("table file not found: ") + T->TableName();
                    return;
                }
                if (!Gesehen.contains(Datei)) {
                    Gesehen.insert(Datei);
                    Dateien.push_back(Datei.toStdString());
                }
            }
        } catch (const std::exception& E) {
            Fehler = QString::fromUtf8(E.what());
        }
    }

    // As the plan screen's "Bearbeiten" opens it: created, placed on the
    // crown of the demonstration catalogue, shown and painted; then closed.
    void Oeffnen()
    {
        QElapsedTimer Uhr;
        Uhr.start();
        double Offen = 0;
        TSymbolEditorFenster::Skript = [&](TfrmSymbole& Editor) {
            QApplication::processEvents();
            Offen = Uhr.nsecsElapsed() / 1e9;
            Editor.close();
            return mrCancel;
        };
        {
            TSymbolEditorFenster Fenster(std::make_unique<TfrmSymbole>());
            TSymbolEditorVorgaben V;
            V.BildFeld = QStringLiteral("PhotoBild");
            V.Symbol = KroneSymbol;
            Fenster.Vorbereiten(V);
            Fenster.ShowModal();
        }
        TSymbolEditorFenster::Skript = nullptr;
        Schnellstes = std::min(Schnellstes, Offen);
    }

    // Every row and column of every file, as a plain reader would fetch them.
    void RohLesen(benchmark::State& State) const
    {
        if (!ReadEveryRow(Dateien))
            State.SkipWithError("table file not opened");
    }
};

Umgebung& Env()
{
    static Umgebung E;
    return E;
}

void Editor_Oeffnen(benchmark::State& State)
{
    for (auto _ : State)
        Env().Oeffnen();
}

void Editor_TabellenRohLesen(benchmark::State& State)
{
    for (auto _ : State)
        Env().RohLesen(State);
}

BENCHMARK(Editor_Oeffnen)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(Editor_TabellenRohLesen)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return PlanBenchmarkMain(
        argc, argv, "catalogue_editor_bench", [] { return Env().Fehler; },
        // The page "Jumbos" with its building, first painting and freeing
        // (about 60% of an opening's instructions, a third of them the
        // painting alone) and the engine's opens and closes of the 37 cursors
        // keep the opening at about 2.6 raw reads.
        {{"catalogue editor opening against raw table reads", "Editor_Oeffnen", "Editor_TabellenRohLesen", 2.0}},
        [] { Env().Freigeben(); },
        [] {
            const double S = Env().Schnellstes;
            if (S >= 1e9)
                return 0;
            const bool Zulang = S >= EinOeffnenHoechstens;
            std::printf("catalogue editor opens in %.3f s (at most %.1f s)%s\n", S, EinOeffnenHoechstens,
                        Zulang ? "  FAILED" : "");
            return Zulang ? 1 : 0;
        },
        5);
}
