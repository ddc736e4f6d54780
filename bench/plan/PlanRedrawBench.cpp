// The plan screen's chart redraw (the session's ZahnschemaNeuZeichnen) for a
// level with three records on each of the 32 teeth, against the same
// AddSymbol calls made straight on the chart inside BeginUpdate/EndUpdate.
// The calls of the plain side are those the session made in a first redraw,
// so both sides draw exactly the same symbols. Runs on a session over a copy
// of the demonstration data folder. Fails when the ratio is beyond its gate
// (three times its goal), when a redraw paints other than once, or when the
// session did not draw every record. The ratio compares CPU time: both sides
// wait for the window system's next update, which costs time but no work.
#include "bench/plan/BenchPlanSitzung.h"
#include "bench/support/BenchRatio.h"
#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/ZahnTypes.h"
#include "plan/PlanSchema.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Per tooth: a prepared-tooth mark (drawn in the pass of plain symbols), a
// veneered crown and a clasp (both in the pass of the other kinds).
const TBenchPlanSatz ProZahn[] = {{2, 0, 1, 11, 1}, {2, 0, 11, 111, 0}, {2, 0, 60, 601, 9}};
constexpr int Ebene = 2, Zaehne = 32, SaetzeProZahn = 3;

// One AddSymbol call as the session made it; Bild is set for a masked symbol.
struct TAufruf {
    int Zahn, Symbol, DrawAs;
    bool Primaerteil;
    int Defekt, DefektSymbol, Prio;
    std::optional<TBitmap> Bild;
};

// Passes every call on to the chart and keeps the AddSymbol calls.
class TAufzeichnendesSchema : public TZahnschemaPhotoSchema {
public:
    TAufzeichnendesSchema(TZahnschemaPhoto& Chart, std::vector<TAufruf>& Ziel)
        : TZahnschemaPhotoSchema(Chart), Aufrufe(Ziel)
    {
    }
    void AddSymbol(int Zahn, int Symbol, int DrawAs, bool Primaerteil, int Defekt, int DefektSymbol,
                   int Prio) override
    {
        Aufrufe.push_back({Zahn, Symbol, DrawAs, Primaerteil, Defekt, DefektSymbol, Prio, std::nullopt});
        TZahnschemaPhotoSchema::AddSymbol(Zahn, Symbol, DrawAs, Primaerteil, Defekt, DefektSymbol, Prio);
    }
    void AddSymbol(int Zahn, int Symbol, const TBitmap& Bild, int DrawAs, bool Primaerteil, int Defekt,
                   int DefektSymbol, int Prio) override
    {
        Aufrufe.push_back({Zahn, Symbol, DrawAs, Primaerteil, Defekt, DefektSymbol, Prio, Bild});
        TZahnschemaPhotoSchema::AddSymbol(Zahn, Symbol, Bild, DrawAs, Primaerteil, Defekt, DefektSymbol, Prio);
    }

private:
    std::vector<TAufruf>& Aufrufe;
};

struct Umgebung {
    std::unique_ptr<TZahnschemaPhoto> Chart;
    std::unique_ptr<TBenchPlanUmgebung> Plan;
    std::vector<TAufruf> Aufrufe;
    QString Fehler;

    Umgebung()
    {
        Chart = std::make_unique<TZahnschemaPhoto>();
        Chart->resize(372, 500);
        Chart->show();
        Plan = std::make_unique<TBenchPlanUmgebung>(*Chart);
        if (!(Fehler = Plan->Fehler).isEmpty())
            return;
        try {
            Vorbereiten();
        } catch (const std::exception& E) {
            Fehler = QString::fromUtf8(E.what());
        }
    }

    // A level with three records on every tooth, drawn once.
    void Vorbereiten()
    {
        const int Buchung = Plan->BuchungAnlegen(Ebene);
        if (!(Fehler = Plan->Fehler).isEmpty())
            return;
        QList<TBenchPlanSatz> Saetze;
        for (int Zahn : czaehne)
            if (Zahn)
                for (TBenchPlanSatz S : ProZahn) {
                    S.Zahn = Zahn;
                    Saetze << S;
                }
        Plan->PlanSaetzeSchreiben(Buchung, Saetze);

        // A first redraw, recorded: the plain side makes the same calls.
        TPlanSitzung& S = Plan->Sitzung();
        S.Schema = std::make_unique<TAufzeichnendesSchema>(*Chart, Aufrufe);
        S.ZahnschemaNeuZeichnen();
        S.Schema = std::make_unique<TZahnschemaPhotoSchema>(*Chart);
        if (Aufrufe.size() != size_t(Zaehne * SaetzeProZahn))
            Fehler = QStringLiteral("the session drew %1 symbols, not %2")
                         .arg(int(Aufrufe.size()))
                         .arg(Zaehne * SaetzeProZahn);
        // The first redraw's paint is done before the measured ones.
        const int Vorher = Chart->PictureControl().PaintCount();
        for (int I = 0; I < 1000 && Chart->PictureControl().PaintCount() == Vorher; ++I)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
    }
};

Umgebung& Env()
{
    static Umgebung E;
    return E;
}

int Redraws = 0, NotOnePaint = 0;

// Lets the chart's update after EndUpdate come; a redraw must paint once.
void Gemalt(int Vorher)
{
    TZPImage& Bild = Env().Chart->PictureControl();
    for (int I = 0; I < 1000 && Bild.PaintCount() == Vorher; ++I)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    ++Redraws;
    if (Bild.PaintCount() - Vorher != 1) {
        std::printf("a redraw painted %d times\n", Bild.PaintCount() - Vorher);
        ++NotOnePaint;
    }
}

void Session_Redraw(benchmark::State& State)
{
    TPlanSitzung& S = Env().Plan->Sitzung();
    TZPImage& Bild = Env().Chart->PictureControl();
    for (auto _ : State) {
        const int Vorher = Bild.PaintCount();
        S.ZahnschemaNeuZeichnen();
        Gemalt(Vorher);
    }
}

// The same symbols put straight on the chart.
void Plain_Redraw(benchmark::State& State)
{
    TZahnschemaPhoto& C = *Env().Chart;
    const std::vector<TAufruf>& Aufrufe = Env().Aufrufe;
    for (auto _ : State) {
        const int Vorher = C.PictureControl().PaintCount();
        C.BeginUpdate();
        C.InitAll();
        for (const TAufruf& A : Aufrufe) {
            if (A.Bild)
                C.AddSymbol(A.Zahn, A.Symbol, *A.Bild, A.DrawAs, A.Primaerteil, A.Defekt, A.DefektSymbol, A.Prio);
            else
                C.AddSymbol(A.Zahn, A.Symbol, A.DrawAs, A.Primaerteil, A.Defekt, A.DefektSymbol, A.Prio);
        }
        C.EndUpdate();
        Gemalt(Vorher);
    }
}

BENCHMARK(Session_Redraw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Plain_Redraw)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    return PlanBenchmarkMain(
        argc, argv, "plan_redraw_bench", [] { return Env().Fehler; },
        {{"plan redraw (3 records x 32 teeth) against AddSymbol", "Session_Redraw", "Plain_Redraw", 2.0}},
        [] {
            Env().Plan.reset();
            Env().Chart.reset();
        },
        [] {
            std::printf("plan redraws %d, of them not painted exactly once %d%s\n", Redraws, NotOnePaint,
                        NotOnePaint || !Redraws ? "  FAILED" : "");
            return NotOnePaint || !Redraws ? 1 : 0;
        });
}
