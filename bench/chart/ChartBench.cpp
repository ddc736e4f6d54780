// A full redraw of the photographic chart (InitAll and two symbols per
// tooth inside BeginUpdate/EndUpdate, with its one paint) against reading,
// decoding and drawing the same pictures once with plain QPainter calls, on
// a copy of the demonstration data folder. Fails when the ratio exceeds its
// gate (three times its goal) or a redraw paints other than once. The ratio compares CPU time: the
// chart's side waits for the window system's next update, which costs time
// but no work.
#include "bench/support/BenchRatio.h"
#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// The pictures of the redraw: a crown and a clasp on every tooth.
constexpr int Krone = 102, Klammer = 401;

const char* const Dateien[] = {"gzsdefault.BMP", "Hinter.bmp",    "gzsdefault.REC", "DefPos.ini",   "GZSDEFAULT.DB",
                               "GZSSYMBOLE.DB",  "GZSDEFSYM.DB",  "GZSMASKE.DB",    "GZSJUMSYM.DB"};

struct Umgebung {
    QTemporaryDir Dir;
    TSession Session;
    TDatabase Db{&Session};
    std::unique_ptr<TZahnschemaPhoto> Chart;
    bool Bereit = false;

    Umgebung()
    {
        const QString Quelle = QStringLiteral(QUORBEL_FACTORY_DATA "/Daten");
        for (const char* Name : Dateien) {
            QString Gefunden;
            if (!FindFileNoCase(JoinPath(Quelle, QString::fromLatin1(Name)), Gefunden))
                return;
            QFile::copy(Gefunden, JoinPath(Dir.path(), QFileInfo(Gefunden).fileName()));
        }
        Db.SetDatabaseName(QStringLiteral("Daruze"));
        Db.SetDirectory(Dir.path());
        Db.Open();
        Chart = std::make_unique<TZahnschemaPhoto>(nullptr, &Session);
        Chart->DataBaseName = QStringLiteral("Daruze");
        Chart->TableName = QStringLiteral("gzsdefault.DB");
        Chart->resize(372, 500);
        Chart->show();
        Chart->SetActive(true);
        Bereit = true;
    }
};

Umgebung& Env()
{
    static Umgebung E;
    return E;
}

int Paints = 0, Redraws = 0;

void WarteAufPaint(int Vorher)
{
    for (int I = 0; I < 1000 && Env().Chart->PictureControl().PaintCount() == Vorher; ++I)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void Chart_Redraw(benchmark::State& State)
{
    TZahnschemaPhoto& C = *Env().Chart;
    for (auto _ : State) {
        const int Vorher = C.PictureControl().PaintCount();
        C.BeginUpdate();
        C.InitAll();
        for (int Z : czaehne)
            if (Z) {
                C.AddSymbol(Z, Krone, 3, true, 0, 0, 0);
                C.AddSymbol(Z, Klammer, 3, false, 0, 0, 50);
            }
        C.EndUpdate();
        WarteAufPaint(Vorher);
        QCoreApplication::processEvents();
        Paints += C.PictureControl().PaintCount() - Vorher;
        ++Redraws;
    }
}

// The same pictures read, decoded and drawn once each.
void Plain_Redraw(benchmark::State& State)
{
    Umgebung& E = Env();
    TTable Symbole(&E.Session);
    Symbole.SetDatabaseName(QStringLiteral("Daruze"));
    Symbole.SetTableName(QStringLiteral("GZSSymbole.db"));
    Symbole.Open();
    const TGzsLayout& Layout = E.Chart->GetLayout();
    QImage Ziel(E.Chart->PictureControl().size(), QImage::Format_RGB32);
    for (auto _ : State) {
        TBitmap Grund;
        Grund.LoadFromFile(JoinPath(E.Dir.path(), QStringLiteral("gzsdefault.BMP")));
        QImage Bild = Grund.Image().convertToFormat(QImage::Format_RGB32);
        QPainter P(&Bild);
        for (int S = 1; S <= TGzsLayout::SlotAnzahl; ++S) {
            const int Zahn = Layout.Zahn(S).ZahnNr;
            for (int Symbol : {-1, Krone, Klammer}) {
                if (!Symbole.FindKey({Symbol, BildZahnVon(Zahn)}))
                    continue;
                TBitmap B;
                UnzipBlobToBitmap(B, static_cast<TBlobField&>(Symbole.FieldByName(QStringLiteral("Symbol"))), true);
                if (IstGespiegelt(Zahn))
                    ReverseBitmap(B);
                B.Transparent = true;
                P.drawImage(Layout.Zahn(S).Rect().topLeft(), B.ImageForDrawing());
            }
        }
        P.end();
        QPainter Anzeige(&Ziel);
        Anzeige.drawImage(Ziel.rect(), Bild);
        benchmark::DoNotOptimize(Ziel.bits());
    }
}

BENCHMARK(Chart_Redraw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Plain_Redraw)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    const int Runden = bench::Initialize(&argc, argv, 3);
    if (!Env().Bereit) {
        std::printf("chart_bench: no demonstration data folder in %s  FAILED\n", QUORBEL_FACTORY_DATA);
        return 1;
    }
    const std::vector<bench::Goal> Ziele{{"chart redraw against plain drawing", "Chart_Redraw", "Plain_Redraw", 3.0}};
    bench::RatioReporter Reporter;
    bench::RunPairs(Reporter, Ziele, Runden);
    int Failed = bench::CheckRatios(Reporter, Ziele);
    if (Paints != Redraws) {
        std::printf("chart redraws %d painted %d times  FAILED\n", Redraws, Paints);
        ++Failed;
    }
    Env().Chart.reset();
    benchmark::Shutdown();
    return Failed ? 1 : 0;
}
