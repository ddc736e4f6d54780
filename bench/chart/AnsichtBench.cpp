// The planning view's front picture of a plan with three items on each of the
// 32 teeth (ZeigePlanung: a ranged read per tooth, the planning symbols, the
// side-view keys in priority order) against decoding and drawing the same
// side-view pictures once each with plain QPainter calls. The catalogue's
// planning symbols come from the demonstration data folder; the side-view
// pictures and the plan are made here.
#include "bench/support/BenchRatio.h"
#include "lib/jximports/controls/JXImage.h"
#include "lib/kalvorutil/chart/GZSAnsicht.h"
#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Planning symbol, its side-view key and priority: crown, clasp, findings.
struct Posten {
    // Counter is the key of the catalogue row, Link the value that joins it to the side-view
    // pictures, and Prio the rank stored with those pictures.
    int Counter, Link, Prio;
};
// By ascending priority the links run 401 (3), 101 (7), 320 (9). Plain_ZeigePlanung spells out
// this order by index, so a change here must be carried over there.
constexpr Posten Plan[] = {{10, 101, 7}, {60, 401, 3}, {36, 320, 9}};
constexpr int Breite = 300, Hoehe = 200;

// Draws one tooth's picture for the left half of the view, 150 by 200 pixels. Tooth 11 starts at x
// = 150 - 18 = 132 and tooth 18 at x = 6, with the upper row at y = 40 and the lower at y = 102.
// Link -1 fills the whole 58-pixel height, while other links fill only a 28-pixel band within it,
// so the plain tooth stays visible around them. Adding 400 keeps the hue positive for link -1.
QImage Seitenbild(int Link, int Zahn)
{
    QImage I(Breite / 2, Hoehe, QImage::Format_RGB32);
    I.fill(QColor(255, 0, 255));
    QPainter P(&I);
    const QRect R(Breite / 2 - (Zahn % 10) * 18, Zahn < 30 ? 40 : 102, 16, 58);
    P.fillRect(Link == -1 ? R : R.adjusted(0, 20, 0, -10), QColor::fromHsv((Link * 37 + 400) % 360, 180, 220));
    return I;
}

// Holds the temporary data folder, the two databases on it and the view under test. Members are
// destroyed in reverse order, so the view goes before the databases and the session it uses, and
// the folder goes last.
struct Umgebung {
    QTemporaryDir Dir;
    TSession Session;
    TDatabase Db{&Session}, Katalog{&Session};
    std::unique_ptr<TGZSAnsicht> Ansicht;
    bool Bereit = false;

    Umgebung()
    {
        QString Gefunden;
        // When the file is missing, the constructor returns with Bereit false and Ansicht null;
        // main tests this before any benchmark runs.
        if (!FindFileNoCase(QStringLiteral(QUORBEL_FACTORY_DATA "/Daten/GZSJUMSYM.DB"), Gefunden))
            return;
        // Working on a copy lets GibSeitenschluessel edit the catalogue without changing the
        // demonstration data.
        QFile::copy(Gefunden, JoinPath(Dir.path(), QFileInfo(Gefunden).fileName()));
        // Both aliases point to the same folder: one serves the plan and the side views, the other
        // the catalogue.
        for (TDatabase* D : {&Db, &Katalog}) {
            D->SetDatabaseName(D == &Db ? QStringLiteral("Daruze") : QStringLiteral("VozevaRaved"));
            D->SetDirectory(Dir.path());
            D->Open();
        }
        // The tables and the background pictures are written before the view is activated on them.
        GibSeitenschluessel();
        LegeSeitensymboleAn();
        LegePlanAn();
        QImage Grund(Breite, Hoehe, QImage::Format_RGB32);
        Grund.fill(QColor(220, 140, 140));
        for (const char* Name : {"gzsFront.bmp", "gzsFrontFace.bmp", "gzsSeite.bmp", "gzsSeiteFace.bmp"})
            TBitmap(Grund, pf24bit).SaveToFile(JoinPath(Dir.path(), QString::fromLatin1(Name)));
        Ansicht = std::make_unique<TGZSAnsicht>(nullptr, &Session);
        Ansicht->DataBaseName = QStringLiteral("Daruze");
        Ansicht->TableName = QStringLiteral("GZSSEISYM.DB");
        Ansicht->SetActive(true);
        Bereit = true;
    }

    // Returns an open table owned by the caller. The index is chosen before opening, and an empty
    // Index leaves the table's default order.
    std::unique_ptr<TTable> Tabelle(const QString& Alias, const QString& Name, const QString& Index = QString())
    {
        auto T = std::make_unique<TTable>(&Session);
        T->SetDatabaseName(Alias);
        T->SetTableName(Name);
        if (!Index.isEmpty())
            T->SetIndexFieldNames(Index);
        T->Open();
        return T;
    }

    // Writes the join between plan and pictures: catalogue row 10 gets link 101, row 60 gets 401
    // and row 36 gets 320. A counter that the catalogue lacks is passed over.
    void GibSeitenschluessel()
    {
        auto T = Tabelle(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJumSym.db"), QStringLiteral("Counter"));
        for (const Posten& P : Plan)
            if (T->FindKey({P.Counter})) {
                T->Edit();
                T->FieldByName(QStringLiteral("LinkSymbol")).SetAsInteger(P.Link);
                T->Post();
            }
    }

    void LegeSeitensymboleAn()
    {
        TFieldDefs F;
        F.Add(QStringLiteral("Counter"), ftAutoInc, 0);
        F.Add(QStringLiteral("JumSym"), ftInteger, 0);
        F.Add(QStringLiteral("Zahn"), ftInteger, 0);
        F.Add(QStringLiteral("Ansicht"), ftString, 1);
        F.Add(QStringLiteral("Symbol"), ftBlob, 0);
        F.Add(QStringLiteral("Prio"), ftInteger, 0);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Counter"), ixPrimary | ixUnique);
        // Plain_ZeigePlanung searches by these three fields, so its key values must come in this
        // order.
        I.Add(QStringLiteral("SymZahnAnsicht."), QStringLiteral("JumSym;Zahn;Ansicht"), ixCaseInsensitive);
        Db.CreateTable(QStringLiteral("GZSSEISYM.DB"), F, I);
        auto T = Tabelle(QStringLiteral("Daruze"), QStringLiteral("GZSSEISYM.DB"));
        Db.StartTransaction();
        // Only quadrants 1 and 4 are stored, 2 x 8 teeth with 4 pictures each, 64 rows in all. The
        // plain side gets the remaining teeth by mirroring these.
        for (int Q : {1, 4})
            for (int N = 1; N <= 8; ++N)
                for (Posten P : {Posten{-1, -1, 0}, Plan[0], Plan[1], Plan[2]}) {
                    T->Append();
                    T->FieldByName(QStringLiteral("JumSym")).SetAsInteger(P.Link);
                    T->FieldByName(QStringLiteral("Zahn")).SetAsInteger(Q * 10 + N);
                    T->FieldByName(QStringLiteral("Ansicht")).SetAsString(QStringLiteral("F"));
                    T->FieldByName(QStringLiteral("Prio")).SetAsInteger(P.Prio);
                    // The final true has to match the one given to UnzipBlobToBitmap when the
                    // picture is read back.
                    ZipBitmapToBlob(TBitmap(Seitenbild(P.Link, Q * 10 + N), pf24bit),
                                    static_cast<TBlobField&>(T->FieldByName(QStringLiteral("Symbol"))), true);
                    T->Post();
                }
        Db.Commit();
    }

    void LegePlanAn()
    {
        TFieldDefs F;
        for (const char* N : {"Buchung", "PlanungNr", "Zahn", "Planung", "Jumbo"})
            F.Add(QString::fromLatin1(N), ftInteger, 0);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo"), ixPrimary | ixUnique);
        Db.CreateTable(QStringLiteral("GZSPlanung.db"), F, I);
        auto T = Tabelle(QStringLiteral("Daruze"), QStringLiteral("GZSPlanung.db"));
        Db.StartTransaction();
        for (int Zahn : czaehne)
            for (const Posten& P : Plan)
                if (Zahn) {
                    T->Append();
                    // Booking 1 and plan 1 are the numbers that Ansicht_ZeigePlanung asks for;
                    // Planung carries the catalogue counter, not the link.
                    for (auto [Feld, Wert] : {std::pair{"Buchung", 1}, {"PlanungNr", 1}, {"Zahn", Zahn},
                                              {"Planung", P.Counter}, {"Jumbo", 0}})
                        T->FieldByName(QString::fromLatin1(Feld)).SetAsInteger(Wert);
                    T->Post();
                }
        Db.Commit();
    }
};

// The environment is built on first use, so the first call must come after the application object
// is created.
Umgebung& Env()
{
    static Umgebung E;
    return E;
}

void Ansicht_ZeigePlanung(benchmark::State& State)
{
    TGZSAnsicht& A = *Env().Ansicht;
    for (auto _ : State) {
        A.ZeigePlanung(1, 1);
        benchmark::DoNotOptimize(A.Image().Picture().Image().constBits());
    }
}

// The plain tooth and the three pictures of every tooth, in priority order,
// found by key, decoded, mirrored where needed and drawn.
void Plain_ZeigePlanung(benchmark::State& State)
{
    Umgebung& E = Env();
    // Opened ahead of the measured loop, so the plain side's time covers searching and decoding
    // but not opening the table.
    TTable Seiten(&E.Session);
    Seiten.SetDatabaseName(QStringLiteral("Daruze"));
    Seiten.SetTableName(QStringLiteral("GZSSEISYM.DB"));
    Seiten.SetIndexFieldNames(QStringLiteral("JumSym;Zahn;Ansicht"));
    Seiten.Open();
    QImage Bild(Breite, Hoehe, QImage::Format_RGB32);
    for (auto _ : State) {
        TBitmap Grund;
        Grund.LoadFromFile(JoinPath(E.Dir.path(), QStringLiteral("gzsFront.bmp")));
        QPainter P(&Bild);
        P.drawImage(0, 0, Grund.Image());
        for (int Zahn : ZahnReihenfolge(gaFront))
            for (int Link : {-1, Plan[1].Link, Plan[0].Link, Plan[2].Link}) {
                // BildZahnVon turns the tooth into the one whose picture is stored, since a search
                // for a tooth of the other half would find nothing.
                if (!Seiten.FindKey({Link, BildZahnVon(Zahn), QStringLiteral("F")}))
                    continue;
                TBitmap B;
                UnzipBlobToBitmap(B, static_cast<TBlobField&>(Seiten.FieldByName(QStringLiteral("Symbol"))), true);
                if (IstGespiegelt(Zahn))
                    ReverseBitmap(B);
                B.Transparent = true;
                // A mirrored picture belongs in the right half, at x = 300 - 150 = 150. The
                // picture of tooth 11 covers x 132 to 147; mirrored it covers 2 to 17 and lands at
                // 152 to 167, the same distance from the middle.
                P.drawImage(IstGespiegelt(Zahn) ? Breite - B.Width() : 0, 0, B.ImageForDrawing());
            }
        // Painting has to be finished before the image's pixels are read.
        P.end();
        benchmark::DoNotOptimize(Bild.constBits());
    }
}

BENCHMARK(Ansicht_ZeigePlanung)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Plain_ZeigePlanung)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    const int Runden = bench::Initialize(&argc, argv, 3);
    // This first call to Env() builds the data, so the set-up is not part of any measured time.
    if (!Env().Bereit) {
        std::printf("ansicht_bench: no demonstration data folder in %s  FAILED\n", QUORBEL_FACTORY_DATA);
        return 1;
    }
    const std::vector<bench::Goal> Ziele{
        {"planning view plan against plain drawing", "Ansicht_ZeigePlanung", "Plain_ZeigePlanung", 3.0}};
    bench::RatioReporter Reporter;
    bench::RunPairs(Reporter, Ziele, Runden);
    const int Failed = bench::CheckRatios(Reporter, Ziele);
    // The environment is static and outlives App, so the view is released here while the
    // application object still exists.
    Env().Ansicht.reset();
    benchmark::Shutdown();
    return Failed ? 1 : 0;
}
