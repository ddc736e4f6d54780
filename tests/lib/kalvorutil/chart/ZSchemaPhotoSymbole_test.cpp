/*
 * Checks how symbols are stored for each tooth, composed into the tooth's own picture and drawn
 * onto the chart. Most tests start from the ChartSymbole fixture, which activates the chart and
 * draws plain teeth, then call AddSymbol or ClearSymbols and look at three results: the sorted
 * keys, the composed tooth picture and the chart's pixels. The keys carry kind, priority and
 * symbol number, so they show which entries survived. The last test uses the plain ChartFixture,
 * because its extra catalogue row has to exist before the chart is activated.
 */
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"

#include "lib/jximports/system/MsgResponder.h"
#include "tests/lib/kalvorutil/chart/ChartFixture.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QStyle>
#include <QTest>

namespace {

using namespace ChartFarben;

TEST(SymbolListe, KeysPadThePriorityWithBlanksAndSortByKindPriorityText)
{
    // The priority is padded to three places since keys sort as text: a blank comes before a
    // digit, so " 50" sorts before "100", whereas an unpadded "50" would sort after it. The symbol
    // number is not padded, so 12 comes before 120 only as its prefix, and a negative number gives
    // a double dash.
    EXPECT_EQ(TSymbolListe::Key(3, 0, 120), QStringLiteral("3-  0-120"));
    EXPECT_EQ(TSymbolListe::Key(3, 50, 120), QStringLiteral("3- 50-120"));
    EXPECT_EQ(TSymbolListe::Key(4, 100, -1), QStringLiteral("4-100--1"));
    EXPECT_EQ(TSymbolListe::Key(0, 0, 10120), QStringLiteral("0-  0-10120"));
    TSymbolListe L;
    for (const char* K : {"4- 60-300", "3-100-7", "3- 50-120", "3- 50-12", "0-  0--1"})
        L.Add(QString::fromLatin1(K), TBitmap());
    EXPECT_EQ(L.Keys(), QStringList({"0-  0--1", "3- 50-12", "3- 50-120", "3-100-7", "4- 60-300"}));
    // Index 4 is "4- 60-300", and the kind is the number in front of the first dash.
    EXPECT_EQ(L.ArtVon(4), 4);
    // An equal key keeps one entry and takes the new picture.
    L.Add(QStringLiteral("3- 50-120"), TBitmap(2, 3));
    EXPECT_EQ(L.Count(), 5);
    EXPECT_EQ(L[2].Bild.Width(), 2);
}

class ChartSymbole : public ChartFixture {
protected:
    void SetUp() override
    {
        ChartFixture::SetUp();
        Aktiv();
        // Activation alone is not enough for these tests, which expect the plain teeth on the
        // chart.
        Chart->InitAll();
    }
    // Am and Arbeit both count from the tooth's top left corner but read different pictures. Am
    // reads the chart, where the key colour has let the background through; Arbeit reads the
    // composed tooth picture, where the key colour is still present.
    QColor Am(int Zahn, int X, int Y) { return Pixel(Lage(Zahn).x() + X, Lage(Zahn).y() + Y); }
    QColor Arbeit(int Zahn, int X, int Y) { return QColor(Chart->GetZahnBitmap(Zahn)->Image().pixel(X, Y)); }
    QStringList Keys(int Zahn) { return Chart->GetSymbols(Zahn).Keys(); }
};

TEST_F(ChartSymbole, InitAllDrawsPlainTeethMirroredInTheSecondAndThirdQuadrant)
{
    for (int Zahn : {11, 16, 41}) {
        EXPECT_EQ(Am(Zahn, 2, 2), ZahnLinks) << Zahn;
        EXPECT_EQ(Am(Zahn, 12, 2), ZahnRechts) << Zahn;
        EXPECT_EQ(Am(Zahn, 0, ZahnHoehe - 1), Grund) << Zahn;  // the key colour lets the chart through
        // Plain teeth are drawn without an entry in the tooth's list, so an untouched tooth has no
        // keys.
        EXPECT_TRUE(Keys(Zahn).isEmpty());
    }
    for (int Zahn : {21, 24, 34}) {
        EXPECT_EQ(Am(Zahn, 2, 2), ZahnRechts) << Zahn;
        EXPECT_EQ(Am(Zahn, 12, 2), ZahnLinks) << Zahn;
    }
    EXPECT_EQ(Pixel(300, 100), Grund);
}

TEST_F(ChartSymbole, InitAllWithoutToothRingClearsToColour)
{
    // With both flags set the chart picture is replaced by a plain fill in Color, yet the teeth
    // are still drawn on it.
    Chart->NurPrimaer = true;
    Chart->PrOhneZK = true;
    Chart->Color = clWhite;
    Chart->InitAll();
    EXPECT_EQ(Pixel(300, 100), QColor(Qt::white));
    EXPECT_EQ(Am(11, 2, 2), ZahnLinks);
}

TEST_F(ChartSymbole, ClearedToothGivesWayToTheNextSymbol)
{
    Chart->ClearSymbols(16);
    // Clearing leaves a placeholder, kind 0, priority 0 and symbol -1, rather than an empty list.
    // The next AddSymbol drops it.
    EXPECT_EQ(Keys(16), QStringList{"0-  0--1"});
    Chart->AddSymbol(16, 120, 3, false, 0, 0, 0);
    EXPECT_EQ(Keys(16), QStringList{"3-  0-120"});
    EXPECT_EQ(Arbeit(16, 2, 2), Krone);
    EXPECT_EQ(Arbeit(16, 2, 20), Schluessel);
    EXPECT_EQ(Am(16, 2, 2), Krone);
}

TEST_F(ChartSymbole, PriorityZeroEntriesOfSymbolsBeginningWith1Or2Survive)
{
    Chart->AddSymbol(11, 10120, 3, false, 0, 0, 0);
    // Priority -1 means that none is given; the key shows 60, so the value was looked up.
    Chart->AddSymbol(11, 300, 4, false, 0, 0, -1);
    EXPECT_EQ(Keys(11), QStringList({"3-  0-10120", "4- 60-300"}));
    // Adding a symbol drops the entries of priority 0 already in the list unless their number
    // begins with 1 or 2. So 700 disappears when 120 is added, while 10120 stays through all the
    // calls.
    Chart->AddSymbol(11, 700, 3, false, 0, 0, 0);
    Chart->AddSymbol(11, 120, 3, false, 0, 0, 50);
    EXPECT_EQ(Keys(11), QStringList({"3-  0-10120", "3- 50-120", "4- 60-300"}));
}

TEST_F(ChartSymbole, SecondQuadrantUsesFirstQuadrantsPictureMirroredExceptJawSymbols)
{
    Chart->AddSymbol(24, 300, 4, false, 0, 0, 60);
    // The attachment of 14 reaches right; on 24 it reaches left of the picture.
    EXPECT_EQ(Arbeit(24, 2, 2), Geschiebe);
    EXPECT_EQ(Arbeit(24, 20, 2), Schluessel);
    // A jaw symbol is not mirrored: it starts at the left edge of the chart even for a tooth of
    // the second or third quadrant. The lower jaw uses the same place in the lower half.
    Chart->AddSymbol(24, 600, 2, false, 0, 0, 10);
    EXPECT_EQ(Pixel(2, 2), Kiefer);
    EXPECT_EQ(Pixel(25, 2), Grund);
    Chart->AddSymbol(34, 600, 2, false, 0, 0, 10);
    EXPECT_EQ(Pixel(2, BildHoehe / 2 + 2), Kiefer);
    EXPECT_EQ(Pixel(25, BildHoehe / 2 + 2), Grund);
}

TEST_F(ChartSymbole, DefectPictureIsStretchedOverTheTooth)
{
    Chart->AddSymbol(11, -1, 0, false, 1, 7, 0);
    EXPECT_EQ(Arbeit(11, 1, 1), Defekt);
    EXPECT_EQ(Arbeit(11, 1, 16), Defekt);
    // The tooth still shows here, so the stretched defect picture does not hide all of it.
    EXPECT_EQ(Arbeit(11, 10, 1), ZahnRechts);
}

// Rows of a picture that hold dark pixels.
std::vector<int> DunkleZeilen(const QImage& I)
{
    // Each row is entered once, from top to bottom, so front is the highest dark row and back the
    // lowest. A picture without dark pixels gives an empty vector, which callers must rule out
    // before using either.
    std::vector<int> Zeilen;
    for (int Y = 0; Y < I.height(); ++Y)
        for (int X = 0; X < I.width(); ++X)
            if (qGray(I.pixel(X, Y)) < 80) {
                Zeilen.push_back(Y);
                break;
            }
    return Zeilen;
}

TEST_F(ChartSymbole, DefectWithoutPictureWritesTheLetterAtTheSlotsOffset)
{
    // SetUp has already activated the chart at this point, so SetActive is called again after the
    // file is written and before the letters are drawn.
    WriteFileBytes(JoinPath(Pfad, QStringLiteral("DefPos.ini")),
                   "[DefektOffset]\r\ndX1=2\r\ndY1=0\r\ndX4=26\r\ndY4=24\r\n");
    Chart->SetActive(true);
    Chart->AddSymbol(11, 700, 0, false, 1, 8, 0);
    const std::vector<int> Oben = DunkleZeilen(Chart->GetZahnBitmap(11)->Image());
    ASSERT_FALSE(Oben.empty());
    // The offsets are far apart on purpose: with dY1=0 the letter has to end above row 24, and
    // with dY4=24 the other one cannot begin before it.
    EXPECT_LT(Oben.back(), 24);
    // Tooth 34 lies in slot 20 and takes the offset of slot 4.
    Chart->AddSymbol(34, 700, 0, false, 1, 8, 0);
    const std::vector<int> Unten = DunkleZeilen(Chart->GetZahnBitmap(34)->Image());
    ASSERT_FALSE(Unten.empty());
    EXPECT_GE(Unten.front(), 24);
}

TEST_F(ChartSymbole, SameKeyTwiceKeepsOneEntry)
{
    Chart->AddSymbol(11, 120, 3, false, 0, 0, 50);
    Chart->AddSymbol(11, 120, 3, false, 0, 0, 50);
    EXPECT_EQ(Keys(11), QStringList{"3- 50-120"});
}

TEST_F(ChartSymbole, OnlyPrimaryPartsDoesNotClearTheTooth)
{
    // The fourth argument marks a primary part. Once NurPrimaer is set, ClearSymbols leaves the
    // list alone and the attachment, which is not a primary part, is not taken in.
    Chart->AddSymbol(11, 120, 3, true, 0, 0, 50);
    Chart->NurPrimaer = true;
    Chart->ClearSymbols(11);
    Chart->AddSymbol(11, 300, 4, false, 0, 0, 60);
    EXPECT_EQ(Keys(11), QStringList{"3- 50-120"});
}

TEST_F(ChartSymbole, HighPriorityReplacesTheWholeList)
{
    Chart->AddSymbol(11, 120, 3, false, 0, 0, 50);
    Chart->AddSymbol(11, 300, 4, false, 0, 0, 60);
    // With no priority given, the pontic clears both earlier entries and is itself stored with
    // priority 0. The crown's area showing the key colour proves that the picture was started
    // afresh and not merged.
    Chart->AddSymbol(11, 150, 3, false, 0, 0, -1);
    EXPECT_EQ(Keys(11), QStringList{"3-  0-150"});
    EXPECT_EQ(Arbeit(11, 2, 20), Bruecke);
    EXPECT_EQ(Arbeit(11, 2, 2), Schluessel);
}

// The second entry of a tooth's list (the crown below, then the pontic) either
// replaces the composed picture or is merged into it. Kinds 0 and 6 to 9 take
// it whole for the prosthetics-free chart, for only primary parts and for a
// primary part; tooth symbols and attachments only for the prosthetics-free
// chart.
TEST_F(ChartSymbole, TheSecondEntryReplacesThePictureByKindAndChartMode)
{
    struct Fall {
        const char* Row;
        int Art;
        bool PrFrei, NurPrimaer, Primaerteil;
        bool Ersetzt;
    };
    std::vector<Fall> Faelle;
    for (int Art : {0, 6, 7, 8, 9}) {
        Faelle.push_back({"other kind, plain chart", Art, false, false, false, false});
        Faelle.push_back({"other kind, prosthetics-free", Art, true, false, false, true});
        Faelle.push_back({"other kind, primary part", Art, false, false, true, true});
        // The part has to be a primary one here, because with NurPrimaer set other symbols would
        // not enter the list.
        Faelle.push_back({"other kind, only primary parts", Art, false, true, true, true});
    }
    for (int Art : {3, 4}) {
        Faelle.push_back({"tooth or attachment, plain chart", Art, false, false, false, false});
        Faelle.push_back({"tooth or attachment, prosthetics-free", Art, true, false, false, true});
        Faelle.push_back({"tooth or attachment, primary part", Art, false, false, true, false});
    }
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(testing::Message() << F.Row << ", kind " << F.Art);
        // Both flags are reset before clearing, since ClearSymbols does nothing to the list while
        // NurPrimaer is set and the entries of the previous case would remain.
        Chart->PrFrei = Chart->NurPrimaer = false;
        Chart->ClearSymbols(11);
        Chart->PrFrei = F.PrFrei;
        Chart->NurPrimaer = F.NurPrimaer;
        Chart->AddSymbol(11, 120, F.Art, F.Primaerteil, 0, 0, 50);
        // The explicit priority 60 keeps the crown in the list; with -1 the pontic would replace
        // the whole list and there would be no second entry to test.
        Chart->AddSymbol(11, 150, F.Art, F.Primaerteil, 0, 0, 60);
        ASSERT_EQ(Keys(11), QStringList({TSymbolListe::Key(F.Art, 50, 120), TSymbolListe::Key(F.Art, 60, 150)}));
        // The pontic fills the lower half; its upper half is the key colour.
        EXPECT_EQ(Arbeit(11, 2, 20), Bruecke);
        EXPECT_EQ(Arbeit(11, 2, 2), F.Ersetzt ? Schluessel : Krone);
    }
}

TEST_F(ChartSymbole, AttachmentsAreRedrawnOverTheNeighbour)
{
    // 11 at x 0, 12 at x 20: the attachment covers x 16 to 23 of the chart.
    Chart->AddSymbol(11, 300, 4, false, 0, 0, 60);
    EXPECT_EQ(Pixel(21, 102), Geschiebe);
    // Drawing tooth 12 covers the part of the attachment that reaches into its area, so the
    // attachment of 11 has to be drawn again on top. The pixel at x 25 lies beyond it and shows
    // the new crown.
    Chart->AddSymbol(12, 120, 3, false, 0, 0, 50);
    EXPECT_EQ(Pixel(21, 102), Geschiebe);
    EXPECT_EQ(Pixel(25, 102), Krone);
    // Replacing the attachment's tooth redraws the neighbour without it.
    Chart->AddSymbol(11, 150, 3, false, 0, 0, -1);
    EXPECT_EQ(Pixel(21, 102), Krone);
}

TEST_F(ChartSymbole, AttachmentsOffAreKeptButNotDrawn)
{
    Chart->GeschiebeAus = true;
    Chart->AddSymbol(11, 120, 3, false, 0, 0, 50);
    Chart->AddSymbol(11, 300, 4, false, 0, 0, 60);
    EXPECT_EQ(Keys(11), QStringList({"3- 50-120", "4- 60-300"}));
    // Pixel x 21 belongs to tooth 12 and x 17 to the gap beside the crown of 11; both would show
    // the attachment if it were drawn.
    EXPECT_EQ(Pixel(21, 102), ZahnLinks);
    EXPECT_EQ(Pixel(17, 102), Grund);
}

TEST_F(ChartSymbole, ModelAndQuadrantSymbolsGoToTheirAreas)
{
    Chart->AddSymbol(24, 400, 1, false, 0, 0, 10);
    EXPECT_EQ(Pixel(141, 131), Modell);
    EXPECT_EQ(Am(24, 2, 2), ZahnRechts);  // the tooth is not drawn for a model symbol
    struct Fall {
        int Zahn;
        QPoint Ecke;  // top left of the quadrant picture
    };
    const int H2 = BildHoehe / 2;
    // The corners are not symmetrical: on the right the picture starts 5 pixels into the last 20,
    // and all but the first quadrant sit 6 pixels lower. The second pixel tested, 10 right and 8
    // down, shows that the picture extends that far.
    for (const Fall& F : {Fall{11, {0, 0}}, Fall{24, {BildBreite - 20 + 5, 6}}, Fall{34, {BildBreite - 20 + 5, H2 + 6}},
                          Fall{41, {0, H2 + 6}}}) {
        Chart->AddSymbol(F.Zahn, 500, 5, false, 0, 0, 10);
        EXPECT_EQ(Pixel(F.Ecke.x(), F.Ecke.y()), Quadrant) << F.Zahn;
        EXPECT_EQ(Pixel(F.Ecke.x() + 10, F.Ecke.y() + 8), Quadrant) << F.Zahn;
    }
    EXPECT_EQ(Pixel(BildBreite - 20 + 4, 6), Grund);
}

TEST_F(ChartSymbole, DrawingPrimitivesCheckTheirArguments)
{
    const TBitmap B(Teilbild(4, 4, QRect(0, 0, 4, 3), Krone), pf24bit);
    // Turns the outcome into a string that can be compared: the message of an EZahnSchemaError, or
    // an empty string if nothing was thrown. Other exceptions pass through and fail the test.
    auto Text = [](auto&& F) {
        try {
            F();
        } catch (const EZahnSchemaError& E) {
            return QString::fromUtf8(E.what());
        }
        return QString();
    };
    EXPECT_EQ(Text([&] { Chart->DrawZahn(11, nullptr, dmOverride); }), "Bitmap ist nicht Assigned");
    EXPECT_EQ(Text([&] { Chart->DrawZahn(19, &B, dmOverride); }), "ZahnNr 19 ist ungültig");
    EXPECT_EQ(Text([&] { Chart->DrawRect(QRect(), nullptr, dmOverride); }), "Bitmap ist nicht zugewiesen");
    EXPECT_EQ(Text([&] { Chart->DrawKieferBitmap(11, nullptr, dmOverride); }), "Bitmap ist nicht zugewiesen");
    EXPECT_EQ(Text([&] { Chart->DrawKieferBitmap(5, &B, dmOverride); }), "ZahnNr 5 ist ungültig");
    EXPECT_EQ(Text([&] { Chart->AddSymbol(5, 120, 3, false, 0, 0, 0); }), "ZahnNr 5 ist ungültig");
    EXPECT_EQ(Text([&] { Chart->ClearSymbols(0); }), "ZahnNr 0 ist ungültig");
    // Neither dmNone nor dmClear paints the picture, so the plain tooth is still there until
    // dmMerge.
    Chart->DrawZahn(11, &B, dmNone);
    Chart->DrawZahn(11, &B, dmClear);
    EXPECT_EQ(Am(11, 1, 1), ZahnLinks);
    Chart->DrawZahn(11, &B, dmMerge);
    EXPECT_EQ(Am(11, 1, 1), Krone);
    Chart->SetActive(false);
    // An inactive chart returns before it checks its arguments, so the null picture that threw
    // above is ignored here.
    EXPECT_NO_THROW(Chart->DrawZahn(11, nullptr, dmOverride));
}

TEST_F(ChartSymbole, AndCombinationLeavesLaterDrawingOrdinary)
{
    QImage Ziel(2, 2, QImage::Format_RGB32);
    Ziel.setPixel(0, 0, qRgb(0xF0, 0xF0, 0xF0));
    Ziel.setPixel(1, 0, qRgb(0x0F, 0x0F, 0xFF));
    Ziel.setPixel(0, 1, qRgb(0xFF, 0xFF, 0xFF));
    Ziel.setPixel(1, 1, qRgb(0xFF, 0xFF, 0xFF));
    QImage Quelle(2, 2, QImage::Format_RGB32);
    Quelle.fill(qRgb(0x3C, 0x3C, 0x3C));
    Quelle.setPixel(1, 0, qRgb(0xFF, 0xFF, 0x00));
    TBitmap Dest(Ziel, pf24bit);
    // Mode 2 combines the colour channels bit by bit: 0xF0 and 0x3C give 0x30, and a channel of
    // 0x00 in the source clears the target's. The bottom left colour is not left out here, as (0,
    // 0) has the same colour and is still combined.
    Chart->DrawBitmap(Dest, TBitmap(Quelle, pf24bit), 2);
    EXPECT_EQ(QColor(Dest.Image().pixel(0, 0)), QColor(0x30, 0x30, 0x30));
    EXPECT_EQ(QColor(Dest.Image().pixel(1, 0)), QColor(0x0F, 0x0F, 0x00));
    // The next combination is a plain transparent draw again.
    QImage Rot(2, 2, QImage::Format_RGB32);
    Rot.fill(qRgb(200, 0, 0));
    // The bottom left pixel sets the transparent colour, so this one is not drawn and the target
    // keeps 0x3C, left there by the first call from 0xFF and 0x3C.
    Rot.setPixel(0, 1, qRgb(1, 2, 3));
    Chart->DrawBitmap(Dest, TBitmap(Rot, pf24bit), 3);
    EXPECT_EQ(QColor(Dest.Image().pixel(0, 0)), QColor(200, 0, 0));
    EXPECT_EQ(QColor(Dest.Image().pixel(0, 1)), QColor(0x3C, 0x3C, 0x3C));
    Chart->DrawBitmap(Dest, TBitmap(Voll(2, 2, Qt::white), pf24bit), 0);
    EXPECT_EQ(QColor(Dest.Image().pixel(0, 0)), QColor(200, 0, 0));
}

TEST_F(ChartSymbole, OverlapCheckRedrawsTheMidlinePartner)
{
    const TBitmap Fleck(Teilbild(4, 4, QRect(0, 0, 4, 3), Krone), pf24bit);
    // Painted straight onto the chart without an entry for tooth 21, so any redraw of that tooth
    // removes the patch. Only 11 has 21 as its partner across the midline; the call for 12 leaves
    // the patch in place.
    Chart->DrawZahn(21, &Fleck, dmOverride);
    Chart->CheckOverlapDouble(12);
    EXPECT_EQ(Am(21, 1, 1), Krone);
    Chart->CheckOverlapDouble(11);
    EXPECT_EQ(Am(21, 1, 1), ZahnRechts);
}

TEST_F(ChartSymbole, JawMarksListTheirFiveTexts)
{
    // The numbers 1 and -1 are accepted in place of a tooth number and have separate lists. One
    // call enters five texts, whose keys have no kind, just a number padded to three places and a
    // symbol number.
    Chart->AddSymbol(1, -4, 0, false, 0, 0, 0);
    EXPECT_EQ(Keys(1), QStringList({"  1--3", "  3-76", "  4-77", "  5-89", "  6-90"}));
    EXPECT_TRUE(Keys(-1).isEmpty());
    Chart->ClearSymbols(1);
    EXPECT_TRUE(Keys(1).isEmpty());
    Chart->AddSymbol(-1, -4, 0, false, 0, 0, 0);
    Chart->InitAll();
    EXPECT_TRUE(Keys(-1).isEmpty());
}

TEST_F(ChartSymbole, RedrawIsOnePaintAtTheEnd)
{
    Chart->resize(BildBreite + 4 + Chart->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Chart.get()), 300);
    Chart->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Chart.get()));
    ASSERT_TRUE(WaitUntil([&] { return Chart->PictureControl().PaintCount() > 0; }));
    const int Vorher = Chart->PictureControl().PaintCount();
    Chart->BeginUpdate();
    Chart->InitAll();
    for (const ZahnLage& Z : Zaehne)
        Chart->AddSymbol(Z.Zahn, 120, 3, false, 0, 0, 50);
    // Any paint requested so far would run here, so an unchanged count shows that the whole redraw
    // was held back.
    QCoreApplication::processEvents();
    EXPECT_EQ(Chart->PictureControl().PaintCount(), Vorher);
    Chart->EndUpdate();
    ASSERT_TRUE(WaitUntil([&] { return Chart->PictureControl().PaintCount() > Vorher; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Chart->PictureControl().PaintCount(), Vorher + 1);
    const QString Datei = RenderCheck::SaveForReview(RenderCheck::Render(*Chart), QStringLiteral("chart_synthetic"));
    EXPECT_FALSE(Datei.isEmpty());
}
}  // namespace

namespace {

using ChartOhneBild = ChartFixture;

// The alias gives this test a suite name of its own without the SetUp of ChartSymbole, which would
// activate the chart too early.
TEST_F(ChartOhneBild, EntryWithoutPictureIsReportedWhenItGoes)
{
    auto T = OpenTable(QStringLiteral("GZSSymbole.db"));
    T->Append();
    T->FieldByName(QStringLiteral("JumSym")).SetAsInteger(800);
    T->FieldByName(QStringLiteral("Zahn")).SetAsInteger(11);
    T->Post();
    Aktiv();
    Chart->InitAll();
    // The entry is accepted without a picture. It is reported only when the next AddSymbol drops
    // it, which happens because its priority is 0 and its number does not begin with 1 or 2.
    Chart->AddSymbol(11, 800, 3, false, 0, 0, 0);
    EXPECT_EQ(Chart->GetSymbols(11).Keys(), QStringList{"3-  0-800"});
    Chart->AddSymbol(11, 120, 3, false, 0, 0, 50);
    EXPECT_EQ(MsgTexts(), QStringList{"Zahn [1:0] ohne Grafik"});
    EXPECT_EQ(Chart->GetSymbols(11).Keys(), QStringList{"3- 50-120"});
}

}  // namespace
