/*
 * Builds a small chart environment on disk and in the test database and hands out TZahnSchema
 * objects that work on it. SetUp writes the background picture and the layout file, creates the
 * two tables and fills them; Neu or Aktiv then make the chart that a test uses. Tooth order and
 * position come from Reihenfolge and Lage alone, so the layout file, the pixel patches and the
 * coordinates expected by tests stay in step. Pixel reads the chart's own bitmap and therefore
 * needs a chart made by Neu or Aktiv first.
 */
#pragma once
// A small schematic chart made by the test: StdDefault.bmp (540 x 240, the
// middle line at y 120), the upper arch 18 ... 11 21 ... 28 in a row at y 20
// and the lower arch 48 ... 41 31 ... 38 at y 150, each tooth area 30 x 40 at
// x 10 + 32 i, model areas 50 pixels below (upper) or 50 above (lower); tooth
// 35 is left out of the layout but has pixels in the pixel table. The symbol
// catalogue "GZSSymbole.db" holds pictures for every tooth of the layout.
#include "lib/kalvorutil/chart/GzsLayout.h"
#include "lib/kalvorutil/chart/Zschema.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "platform/engine/TField.h"
#include "platform/os/FileNames.h"
#include "tests/platform/engine/EngineFixture.h"

#include <QPainter>
#include <QtEndian>

namespace SchemaFarben {
inline const QColor Grund{235, 235, 235};  // the chart picture
inline const QColor Leer{255, 255, 255};   // key colour of the symbol pictures
inline const QColor Zahn{230, 220, 180};
inline const QColor Umriss{70, 70, 70};
inline const QColor Krone{230, 180, 20};
inline const QColor Fuellung{30, 90, 220};
inline const QColor Bruecke{200, 60, 60};
inline const QColor Modell{0, 140, 0};
}  // namespace SchemaFarben

class SchemaFixture : public EngineFixture {
protected:
    static constexpr int BildBreite = 540, BildHoehe = 240;
    static constexpr int ZahnBreite = 30, ZahnHoehe = 40;
    static constexpr int ObenY = 20, UntenY = 150;

    // Tooth numbers in layout order, 0 for the slot left empty (35).
    static std::vector<int> Reihenfolge()
    {
        // Index 0 to 15 is the upper row and 16 to 31 the lower one, which is what Lage relies on.
        // Number 35 is in the vector at index 28; LayoutBytes and FuelleKatalog skip it by its
        // number, so the places of 36 to 38 do not shift.
        std::vector<int> Z;
        for (int I = 8; I >= 1; --I)
            Z.push_back(10 + I);
        for (int I = 1; I <= 8; ++I)
            Z.push_back(20 + I);
        for (int I = 8; I >= 1; --I)
            Z.push_back(40 + I);
        for (int I = 1; I <= 8; ++I)
            Z.push_back(30 + I);
        return Z;
    }
    // Derives the top left corner from the index in Reihenfolge. Tooth 11 has index 7 and lands at
    // 10 + 32 * 7 = 234, y 20; tooth 41 has index 23, so 23 % 16 = 7 gives the same x at y 150. A
    // number not in the list gets index 32 and thus the place of tooth 48, without any error.
    static QPoint Lage(int Zahn)
    {
        const std::vector<int> Z = Reihenfolge();
        const int I = int(std::find(Z.begin(), Z.end(), Zahn) - Z.begin());
        return QPoint(10 + 32 * (I % 16), I < 16 ? ObenY : UntenY);
    }
    // The row is told by the y of the tooth: 20 becomes 70 for the upper arch, 150 becomes 100 for
    // the lower one.
    static QPoint ModellLage(int Zahn)
    {
        const QPoint P = Lage(Zahn);
        return QPoint(P.x(), P.y() < 120 ? P.y() + 50 : P.y() - 50);
    }
    // A point inside the pixel-table patch of a tooth.
    static QPoint Treffer(int Zahn) { return Lage(Zahn) + QPoint(9, 9); }

    void SetUp() override
    {
        // The base class goes first because Tree and Db are used below.
        EngineFixture::SetUp();
        Pfad = Tree.DataDir();
        QImage Grund(BildBreite, BildHoehe, QImage::Format_RGB32);
        Grund.fill(SchemaFarben::Grund);
        {
            // The inner block destroys the painter before Grund is saved, so painting on the image
            // has ended by then.
            QPainter P(&Grund);
            P.setPen(QColor(150, 150, 150));
            P.drawLine(0, 120, BildBreite - 1, 120);
        }
        SchreibeBild(QStringLiteral("StdDefault.bmp"), Grund);
        SchreibeLayout();
        // Both tables must exist before FuellePixel and FuelleKatalog open them by name.
        LegeTabellenAn();
        // One transaction for the rows keeps the set-up quick.
        Db->StartTransaction();
        FuellePixel({11, 16, 21, 41, 35});
        FuelleKatalog();
        Db->Commit();
    }

    void TearDown() override
    {
        // The chart was given a pointer to Session, so it goes before the base class tears the
        // engine down.
        Chart.reset();
        EngineFixture::TearDown();
    }

    // Makes a fresh chart that is configured but not yet active, so that a test can change
    // properties or files first. A second call destroys the previous chart, and references to it
    // become invalid.
    TZahnSchema& Neu()
    {
        Chart = std::make_unique<TZahnSchema>(nullptr, &Session);
        Chart->DataBaseName = QStringLiteral("Daruze");
        Chart->TableName = QStringLiteral("GZSDefault.DB");
        Chart->Color = clWhite;
        return *Chart;
    }
    // Goes through Neu, so it starts a new chart each time and does not reactivate the present
    // one.
    TZahnSchema& Aktiv()
    {
        Neu().SetActive(true);
        return *Chart;
    }

    void SchreibeBild(const QString& Name, const QImage& Bild)
    {
        TBitmap(Bild, pf24bit).SaveToFile(JoinPath(Pfad, Name));
    }

    // Produces 3 blocks of 32 records with six 16-bit numbers each, 1152 bytes in all: first the
    // tooth areas, then the model areas, then a block that holds only its kind. Tooth 11, for
    // example, is record 8 of the first block with the values 1, 11, 234, 20, 40, 30.
    static QByteArray LayoutBytes()
    {
        TLayoutSatz Saetze[2][33] = {};
        const std::vector<int> Z = Reihenfolge();
        // Slots count from 1, hence the 33 columns and Z[S - 1]. Slot 29, tooth 35, is skipped and
        // keeps its zeros.
        for (int S = 1; S <= 32; ++S) {
            const int Zahn = Z[S - 1];
            if (Zahn == 35)
                continue;
            const QPoint P = Lage(Zahn), M = ModellLage(Zahn);
            Saetze[0][S] = {1, std::int16_t(Zahn), std::int16_t(P.x()), std::int16_t(P.y()), ZahnHoehe, ZahnBreite};
            Saetze[1][S] = {2, std::int16_t(Zahn), std::int16_t(M.x()), std::int16_t(M.y()), 20, ZahnBreite};
        }
        QByteArray Bytes;
        for (int K = 0; K < 3; ++K)
            for (int S = 1; S <= 32; ++S) {
                // Kind is set here for every record, so the empty slot and the whole third block
                // still carry their block number while the other fields are 0.
                TLayoutSatz R = K < 2 ? Saetze[K][S] : TLayoutSatz{};
                R.Kind = std::int16_t(K + 1);
                // Writing field by field in a fixed byte order keeps the file independent of
                // struct padding and of the host's byte order.
                for (std::int16_t V : {R.Kind, R.ZahnNr, R.Left, R.Top, R.Height, R.Width}) {
                    char B[2];
                    qToLittleEndian(V, B);
                    Bytes.append(B, 2);
                }
            }
        return Bytes;
    }
    void SchreibeLayout() { WriteFileBytes(JoinPath(Pfad, QStringLiteral("GZSDefault.REC")), LayoutBytes()); }

    void LegeTabellenAn()
    {
        // The primary index is unique, so its fields decide which rows may exist: one tooth for
        // each pixel, and one picture for each pair of symbol and tooth.
        const auto Lege = [this](const QString& Name, std::initializer_list<std::pair<const char*, TFieldType>> Felder,
                                 const char* Primaer) {
            TFieldDefs F;
            for (const auto& [N, T] : Felder)
                F.Add(QString::fromUtf8(N), T, 0);
            TIndexDefs I;
            I.Add(QString(), QString::fromUtf8(Primaer), ixPrimary | ixUnique);
            Db->CreateTable(Name, F, I);
        };
        Lege(QStringLiteral("GZSDefault.DB"), {{"XPos", ftInteger}, {"YPos", ftInteger}, {"Zahn", ftInteger}},
             "XPos;YPos");
        Lege(QStringLiteral("GZSSymbole.db"),
             {{"JumSym", ftInteger}, {"Zahn", ftInteger}, {"Symbol", ftGraphic}, {"Kostenträger", ftSmallint},
              {"Prio", ftSmallint}},
             "JumSym;Zahn");
    }

    // A 10 x 10 patch of pixel-table rows inside each tooth's area.
    void FuellePixel(std::initializer_list<int> Zaehne)
    {
        auto T = OpenTable(QStringLiteral("GZSDefault.DB"));
        for (int Zahn : Zaehne) {
            // The patch covers offsets 5 to 14 in both directions, so Treffer with its offset of 9
            // falls inside. For tooth 11 that is x 239 to 248 and y 25 to 34.
            const QPoint P = Lage(Zahn) + QPoint(5, 5);
            for (int Y = 0; Y < 10; ++Y)
                for (int X = 0; X < 10; ++X) {
                    T->Append();
                    T->FieldByName(QStringLiteral("XPos")).SetAsInteger(P.x() + X);
                    T->FieldByName(QStringLiteral("YPos")).SetAsInteger(P.y() + Y);
                    T->FieldByName(QStringLiteral("Zahn")).SetAsInteger(Zahn);
                    T->Post();
                }
        }
    }

    static QImage Leerbild(int W, int H)
    {
        QImage I(W, H, QImage::Format_RGB32);
        I.fill(SchemaFarben::Leer);
        return I;
    }
    static QImage ZahnBild()
    {
        QImage I = Leerbild(ZahnBreite, ZahnHoehe);
        QPainter P(&I);
        P.setPen(SchemaFarben::Umriss);
        P.setBrush(SchemaFarben::Zahn);
        P.drawRoundedRect(QRect(3, 2, 23, 35), 8, 8);
        return I;
    }
    static QImage FehltBild()
    {
        QImage I = Leerbild(ZahnBreite, ZahnHoehe);
        QPainter P(&I);
        P.setPen(QPen(SchemaFarben::Umriss, 2));
        P.drawLine(5, 5, 24, 34);
        P.drawLine(24, 5, 5, 34);
        return I;
    }
    static QImage Teil(const QRect& R, const QColor& Farbe, int W = ZahnBreite, int H = ZahnHoehe)
    {
        QImage I = Leerbild(W, H);
        QPainter P(&I);
        P.fillRect(R, Farbe);
        return I;
    }
    static QImage ModellBild()
    {
        QImage I = Leerbild(ZahnBreite, 20);
        QPainter P(&I);
        P.setPen(SchemaFarben::Modell);
        P.drawRect(1, 1, 27, 17);
        return I;
    }

    // Appends and posts one row, so the table must be open. The cast of Symbol to a blob field
    // relies on LegeTabellenAn having created it as ftGraphic.
    void SymbolZeile(TTable* T, int JumSym, int Zahn, const QImage& Bild, int Prio, bool Komprimiert = true)
    {
        T->Append();
        T->FieldByName(QStringLiteral("JumSym")).SetAsInteger(JumSym);
        T->FieldByName(QStringLiteral("Zahn")).SetAsInteger(Zahn);
        T->FieldByName(QStringLiteral("Prio")).SetAsInteger(Prio);
        ZipBitmapToBlob(TBitmap(Bild, pf24bit), static_cast<TBlobField&>(T->FieldByName(QStringLiteral("Symbol"))),
                        Komprimiert);
        T->Post();
    }

    // -1 plain tooth and -2 absent tooth replace (Prio 100); 120 crown and
    // 130 filling overlay (50, 60); 150 pontic replaces; -3 model outline
    // (Prio 1). The filling of tooth 12 is stored uncompressed.
    void FuelleKatalog()
    {
        auto Tabelle = OpenTable(QStringLiteral("GZSSymbole.db"));
        TTable* T = Tabelle.get();
        // The pictures are the same for every tooth: encode them once.
        const QImage Bilder[] = {ZahnBild(), FehltBild(), Teil(QRect(3, 2, 24, 12), SchemaFarben::Krone),
                                 Teil(QRect(11, 18, 8, 8), SchemaFarben::Fuellung),
                                 Teil(QRect(3, 14, 24, 12), SchemaFarben::Bruecke), ModellBild()};
        // Six rows for each of 31 teeth give 186 rows.
        for (int Zahn : Reihenfolge()) {
            if (Zahn == 35)
                continue;
            SymbolZeile(T, -1, Zahn, Bilder[0], 100);
            SymbolZeile(T, -2, Zahn, Bilder[1], 100);
            SymbolZeile(T, 120, Zahn, Bilder[2], 50);
            SymbolZeile(T, 130, Zahn, Bilder[3], 60, Zahn != 12);
            SymbolZeile(T, 150, Zahn, Bilder[4], 150);
            SymbolZeile(T, -3, Zahn, Bilder[5], 1);
        }
    }

    // Takes chart coordinates, not coordinates within a tooth; add Lage for those.
    QColor Pixel(int X, int Y) const { return QColor(Chart->GetBitmap().Image().pixel(X, Y)); }
    QColor Pixel(QPoint P) const { return Pixel(P.x(), P.y()); }

    QString Pfad;
    std::unique_ptr<TZahnSchema> Chart;
};
