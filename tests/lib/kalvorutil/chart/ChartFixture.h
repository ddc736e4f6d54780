#pragma once
// A small chart data folder made by the test: a 350 x 400 chart picture of
// one colour, a hit mask with each of the 16 mask colours once in each half,
// a layout of a few teeth, and the catalogue tables with solid-colour symbol
// pictures, all under the alias "Daruze".
#include "lib/kalvorutil/chart/GzsLayout.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "platform/engine/TField.h"
#include "platform/os/FileNames.h"
#include "tests/platform/engine/EngineFixture.h"

#include <QFile>
#include <QtEndian>

namespace ChartFarben {
inline const QColor Grund{90, 90, 90};         // the chart picture
inline const QColor Schluessel{255, 0, 255};   // transparent (bottom-left pixel)
inline const QColor ZahnLinks{250, 250, 220};  // plain tooth, left half
inline const QColor ZahnRechts{200, 200, 160}; // plain tooth, right half
inline const QColor Krone{255, 215, 0};
inline const QColor Bruecke{40, 200, 200};
inline const QColor Geschiebe{0, 128, 0};
inline const QColor Modell{0, 0, 200};
inline const QColor Quadrant{200, 0, 0};
inline const QColor Kiefer{100, 0, 150};
inline const QColor Defekt{0, 0, 0};
}  // namespace ChartFarben

// Mask colours in the order of the hit test, with the upper and lower tooth.
struct MaskColour {
    QColor Farbe;
    int Oben, Unten;
};
inline const MaskColour MaskColours[16] = {
    {{0, 0, 255}, 11, 38},     {{255, 0, 255}, 12, 37},   {{255, 255, 128}, 13, 36},
    {{0, 255, 128}, 14, 35},   {{128, 255, 255}, 15, 34}, {{128, 128, 255}, 16, 33},
    {{255, 0, 128}, 17, 32},   {{255, 128, 64}, 18, 31},  {{0, 255, 255}, 21, 48},
    {{0, 255, 0}, 22, 47},     {{255, 255, 0}, 23, 46},   {{255, 0, 0}, 24, 45},
    {{192, 192, 192}, 25, 44}, {{128, 128, 128}, 26, 43}, {{128, 0, 0}, 27, 42},
    {{128, 128, 0}, 28, 41},
};

class ChartFixture : public EngineFixture {
protected:
    static constexpr int BildBreite = 350, BildHoehe = 400;
    static constexpr int ZahnBreite = 16, ZahnHoehe = 24;
    // Patch I of the mask lies at (I * 20, 40) above and (I * 20, 300) below, 10 x 10.
    static QPoint MaskenPunkt(int I, bool Oben) { return QPoint(I * 20 + 5, Oben ? 45 : 305); }

    struct ZahnLage {
        int Slot, Zahn, Left, Top;
    };
    // 17 has a mask colour but no layout record.
    static constexpr ZahnLage Zaehne[] = {
        {1, 11, 0, 100},  {2, 12, 20, 100},  {3, 13, 40, 100},  {4, 14, 60, 100},  {6, 16, 80, 100},
        {9, 21, 100, 100}, {12, 24, 140, 100}, {20, 34, 60, 250}, {25, 41, 100, 250},
    };

    void SetUp() override
    {
        EngineFixture::SetUp();
        Pfad = Tree.DataDir();
        SchreibeBild(QStringLiteral("gzsdefault.BMP"), Voll(BildBreite, BildHoehe, ChartFarben::Grund));
        SchreibeBild(QStringLiteral("Hinter.bmp"), Maske());
        SchreibeLayout();
        LegeTabellenAn();
        FuelleKatalog();
    }

    void TearDown() override
    {
        Chart.reset();
        EngineFixture::TearDown();
    }

    // A chart on the folder, activated.
    TZahnschemaPhoto& Aktiv(const QString& DataBaseName = QStringLiteral("Daruze"))
    {
        Chart = std::make_unique<TZahnschemaPhoto>(nullptr, &Session);
        Chart->DataBaseName = DataBaseName;
        Chart->TableName = QStringLiteral("gzsdefault.DB");
        Chart->SetActive(true);
        return *Chart;
    }

    static QImage Voll(int W, int H, const QColor& Farbe)
    {
        QImage I(W, H, QImage::Format_RGB32);
        I.fill(Farbe);
        return I;
    }
    // Key colour with Teil filled; the bottom-left pixel stays the key.
    static QImage Teilbild(int W, int H, const QRect& Teil, const QColor& Farbe)
    {
        QImage I = Voll(W, H, ChartFarben::Schluessel);
        for (int Y = Teil.top(); Y <= Teil.bottom(); ++Y)
            for (int X = Teil.left(); X <= Teil.right(); ++X)
                I.setPixelColor(X, Y, Farbe);
        return I;
    }
    static QImage ZahnBild()
    {
        QImage I = Teilbild(ZahnBreite, ZahnHoehe, QRect(0, 0, 8, ZahnHoehe), ChartFarben::ZahnLinks);
        for (int Y = 0; Y < ZahnHoehe; ++Y)
            for (int X = 8; X < ZahnBreite; ++X)
                I.setPixelColor(X, Y, ChartFarben::ZahnRechts);
        // The whole bottom row is the key, so a mirrored picture keeps it.
        for (int X = 0; X < ZahnBreite; ++X)
            I.setPixelColor(X, ZahnHoehe - 1, ChartFarben::Schluessel);
        return I;
    }

    void SchreibeBild(const QString& Name, const QImage& Bild)
    {
        TBitmap(Bild, pf24bit).SaveToFile(JoinPath(Pfad, Name));
    }

    static QImage Maske()
    {
        QImage I = Voll(BildBreite, BildHoehe, Qt::white);
        for (int N = 0; N < 16; ++N)
            for (int Y = 0; Y < 10; ++Y)
                for (int X = 0; X < 10; ++X) {
                    I.setPixelColor(N * 20 + X, 40 + Y, MaskColours[N].Farbe);
                    I.setPixelColor(N * 20 + X, 300 + Y, MaskColours[N].Farbe);
                }
        return I;
    }

    // Tooth records as listed; model areas 10 x 10 at (Left, Top + 30);
    // quadrant areas (5, 6, 20, 10) for every listed tooth.
    void SchreibeLayout(int Verschiebung = 0)
    {
        TLayoutSatz Saetze[3][33] = {};
        for (const ZahnLage& Z : Zaehne) {
            Saetze[0][Z.Slot] = {1, std::int16_t(Z.Zahn), std::int16_t(Z.Left + Verschiebung), std::int16_t(Z.Top),
                                 ZahnHoehe, ZahnBreite};
            Saetze[1][Z.Slot] = {2, std::int16_t(Z.Zahn), std::int16_t(Z.Left), std::int16_t(Z.Top + 30), 10, 10};
            Saetze[2][Z.Slot] = {3, std::int16_t(Z.Zahn), 5, 6, 10, 20};
        }
        QByteArray Bytes;
        for (int K = 0; K < 3; ++K)
            for (int S = 1; S <= 32; ++S) {
                TLayoutSatz R = Saetze[K][S];
                R.Kind = std::int16_t(K + 1);
                for (std::int16_t V : {R.Kind, R.ZahnNr, R.Left, R.Top, R.Height, R.Width}) {
                    char B[2];
                    qToLittleEndian(V, B);
                    Bytes.append(B, 2);
                }
            }
        WriteFileBytes(JoinPath(Pfad, QStringLiteral("gzsdefault.REC")), Bytes);
    }

    void LegeTabellenAn()
    {
        const auto Lege = [this](const QString& Name, std::initializer_list<std::pair<const char*, TFieldType>> Felder,
                                 const char* Primaer) {
            TFieldDefs F;
            for (const auto& [N, T] : Felder)
                F.Add(QString::fromUtf8(N), T, T == ftString ? 40 : 0);
            TIndexDefs I;
            I.Add(QString(), QString::fromUtf8(Primaer), ixPrimary | ixUnique);
            Db->CreateTable(Name, F, I);
        };
        Lege(QStringLiteral("gzsdefault.DB"), {{"XPos", ftInteger}, {"YPos", ftInteger}, {"Zahn", ftInteger}},
             "XPos;YPos");
        Lege(QStringLiteral("GZSSymbole.db"),
             {{"JumSym", ftInteger}, {"Zahn", ftInteger}, {"Symbol", ftGraphic}, {"Kostenträger", ftSmallint},
              {"Prio", ftSmallint}},
             "JumSym;Zahn");
        Lege(QStringLiteral("GZSDefSym.db"), {{"JumSym", ftInteger}, {"Zahn", ftInteger}, {"Symbol", ftBlob}},
             "JumSym;Zahn");
        Lege(QStringLiteral("GZSMaske.db"),
             {{"JumSymb", ftInteger}, {"ZahnNr", ftInteger}, {"MaskenNr", ftInteger}, {"Bitmap", ftGraphic}},
             "JumSymb;ZahnNr");
        Lege(QStringLiteral("GZSJumSym.db"),
             {{"Counter", ftInteger}, {"DrawAs", ftInteger}, {"Primaerteil", ftBoolean}, {"Prio", ftInteger},
              {"DefektSymbol", ftInteger}},
             "Counter");
    }

    void SymbolZeile(const QString& Tabelle, int JumSym, int Zahn, const QImage& Bild)
    {
        auto T = OpenTable(Tabelle);
        T->Append();
        T->FieldByName(QStringLiteral("JumSym")).SetAsInteger(JumSym);
        T->FieldByName(QStringLiteral("Zahn")).SetAsInteger(Zahn);
        ZipBitmapToBlob(TBitmap(Bild, pf24bit), static_cast<TBlobField&>(T->FieldByName(QStringLiteral("Symbol"))),
                        true);
        T->Post();
    }

    void Planungssymbol(int Counter, int DrawAs, int Prio)
    {
        auto T = OpenTable(QStringLiteral("GZSJumSym.db"));
        T->Append();
        T->FieldByName(QStringLiteral("Counter")).SetAsInteger(Counter);
        T->FieldByName(QStringLiteral("DrawAs")).SetAsInteger(DrawAs);
        T->FieldByName(QStringLiteral("Prio")).SetAsInteger(Prio);
        T->Post();
    }

    // Picture teeth of the layout: 11 12 13 14 16 (also for 21 and 24), 44 and 41.
    static constexpr int BildZaehne[] = {11, 12, 13, 14, 16, 41, 44};

    void FuelleKatalog()
    {
        const QString Sym = QStringLiteral("GZSSymbole.db");
        for (int Z : BildZaehne) {
            SymbolZeile(Sym, -1, Z, ZahnBild());
            // Crown: the upper half of the tooth.
            SymbolZeile(Sym, 120, Z, Teilbild(ZahnBreite, ZahnHoehe, QRect(0, 0, ZahnBreite, 12), ChartFarben::Krone));
            // Pontic: the lower half, replaces the whole list (priority 150).
            SymbolZeile(Sym, 150, Z, Teilbild(ZahnBreite, ZahnHoehe, QRect(0, 12, ZahnBreite, 11), ChartFarben::Bruecke));
            // Attachment: reaches 8 pixels to the right of the tooth.
            SymbolZeile(Sym, 300, Z, Teilbild(ZahnBreite + 8, ZahnHoehe, QRect(ZahnBreite, 0, 8, 10), ChartFarben::Geschiebe));
            SymbolZeile(Sym, 400, Z, Teilbild(10, 10, QRect(0, 0, 10, 9), ChartFarben::Modell));
            SymbolZeile(Sym, 500, Z, Teilbild(20, 10, QRect(0, 0, 20, 9), ChartFarben::Quadrant));
        }
        // The jaw picture exists for tooth 11 only.
        SymbolZeile(Sym, 600, 11, Teilbild(30, 10, QRect(0, 0, 20, 9), ChartFarben::Kiefer));
        // A large plain tooth for the defect letter.
        for (int Z : {11, 44})
            SymbolZeile(Sym, 700, Z, Voll(48, 48, Qt::white));
        // Defect picture 7: the left column of the tooth.
        SymbolZeile(QStringLiteral("GZSDefSym.db"), 7, 11, Teilbild(4, 4, QRect(0, 0, 1, 3), ChartFarben::Defekt));
        Planungssymbol(-1, 0, 0);
        Planungssymbol(120, 3, 50);
        Planungssymbol(150, 3, 150);
        Planungssymbol(300, 4, 60);
        Planungssymbol(400, 1, 10);
        Planungssymbol(500, 5, 10);
        Planungssymbol(600, 2, 10);
        Planungssymbol(700, 0, 0);
    }

    // The chart picture's colour at a position.
    QColor Pixel(int X, int Y) { return QColor(Chart->GetBitmap().Image().pixel(X, Y)); }
    static QPoint Lage(int Zahn)
    {
        for (const ZahnLage& Z : Zaehne)
            if (Z.Zahn == Zahn)
                return QPoint(Z.Left, Z.Top);
        return QPoint(-1, -1);
    }

    QString Pfad;
    std::unique_ptr<TZahnschemaPhoto> Chart;
};
