/*
 * Drives the tooth chart against a synthetic data folder and compares what it reports with known
 * tooth numbers, symbol keys, error texts and pixel colours. A test takes its chart from the
 * fixture, already active from Aktiv() or still closed from Neu() where settings or files have to
 * change before activation. Symbols then go through AddSymbol and ClearSymbols, and the result is
 * read back twice, as the key list of a tooth and as colours in the chart picture. Mouse and drag
 * handlers are called directly with the chart's inner image as the sender. Tests that expect an
 * error catch it themselves, because the exact German text is part of what is checked.
 */
#include "tests/lib/kalvorutil/chart/SchemaFixture.h"

#include "lib/jximports/controls/JXImage.h"
#include "tests/support/RenderCheck.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The message bytes are read as UTF-8, so the umlauts in texts such as "ist ungültig" compare
// equal with the QStringLiteral expectations.
QString Text(const std::exception& E) { return QString::fromUtf8(E.what()); }

// One report of OnZahnClick. The handler gets its rectangle by reference, so a copy is kept here
// to be compared after the call. Zahn also holds 1 or -1 when the upper or lower jaw was clicked.
struct Klick {
    int Zahn;
    QRect Position;
};

}  // namespace

class TZahnSchemaTest : public SchemaFixture {};

// ---- activation ----------------------------------------------------------------

TEST_F(TZahnSchemaTest, ActivationReadsTheLayoutAndGivesEveryToothItsPlainPicture)
{
    TZahnSchema& C = Aktiv();
    // Checked with ASSERT because the lines below need an active chart: GetZahnRect, for one,
    // answers with an empty rectangle while the chart is closed.
    ASSERT_TRUE(C.GetActive());
    EXPECT_EQ(C.GetBitmap().Width(), BildBreite);
    EXPECT_EQ(C.GetZahnRect(16), QRect(Lage(16), QSize(ZahnBreite, ZahnHoehe)));
    // A key is a three-digit rank, a dash and the symbol number. "000--1" therefore reads as rank
    // 0 and symbol -1; the second dash is the minus sign.
    EXPECT_EQ(C.GetSymbols(16).Keys(), QStringList{QStringLiteral("000--1")});
    ASSERT_NE(C.GetZahnBitmap(16), nullptr);
    EXPECT_EQ(C.GetZahnBitmap(16)->Width(), ZahnBreite);
    // The activation shows the chart picture alone; tooth areas are drawn by symbols.
    EXPECT_EQ(Pixel(Lage(16) + QPoint(15, 20)), SchemaFarben::Grund);
    C.Close();
    EXPECT_FALSE(C.GetActive());
    EXPECT_TRUE(C.GetBitmap().Empty());
}

// In the form designer the chart shows the chart picture chosen there: the
// data folder's background picture is not read, so a folder without it
// still activates. The program needs that picture.
TEST_F(TZahnSchemaTest, InTheFormDesignerActivationShowsTheChosenChartPictureWithoutTheBackgroundFile)
{
    QImage Gewaehlt(BildBreite, BildHoehe, QImage::Format_RGB32);
    Gewaehlt.fill(QColor(0, 0, 255));
    SchreibeBild(QStringLiteral("GZSDefault.BMP"), Gewaehlt);
    // Deleted once for both rounds and not put back, so designer and program meet the same folder.
    // Were the file still there, the program round would activate and prove nothing.
    ASSERT_TRUE(QFile::remove(JoinPath(Pfad, QStringLiteral("StdDefault.bmp"))));
    for (const bool Entwurf : {true, false}) {
        SCOPED_TRACE(Entwurf ? "designer" : "program");
        TZahnSchema& C = Neu();
        // Has to come before LoadFromFile, which activates the chart itself and by then must know
        // whether it is in the designer.
        C.SetDesigning(Entwurf);
        if (Entwurf) {
            C.LoadFromFile(JoinPath(Pfad, QStringLiteral("GZSDefault.BMP")));
            ASSERT_TRUE(C.GetActive());
            EXPECT_EQ(Pixel(5, 5), QColor(0, 0, 255));
        } else {
            try {
                C.LoadFromFile(JoinPath(Pfad, QStringLiteral("GZSDefault.BMP")));
                ADD_FAILURE() << "activated without its background picture";
            } catch (const EZahnSchemaError& E) {
                EXPECT_TRUE(Text(E).startsWith(QStringLiteral("Hintergrundbild nicht gefunden"))) << E.what();
            }
            EXPECT_FALSE(C.GetActive());
        }
    }
}

// Each round takes a chart from Neu(), breaks one thing, tries to activate, compares the whole
// message and then puts the files back. Changed properties need no undoing: the table name spoilt
// in one case is valid again in the layout cases, which get as far as the layout file.
TEST_F(TZahnSchemaTest, EveryActivationErrorNamesItsCauseAndLeavesNoTableOpen)
{
    const QString Rec = JoinPath(Pfad, QStringLiteral("GZSDefault.REC"));
    const QString Bmp = JoinPath(Pfad, QStringLiteral("StdDefault.bmp"));
    const QString Beiseite = JoinPath(Pfad, QStringLiteral("beiseite.bin"));
    // Each case breaks one thing and the next puts it back; the symbol table
    // goes last.
    struct Fall {
        const char* Name;
        std::function<void(TZahnSchema&)> Vorbereiten;
        std::function<void()> Zurueck;
        // The full text including the path. The line breaks in these messages are single carriage
        // returns, so an editor or a rewrite that turns them into line feeds makes the comparison
        // fail.
        QString Erwartet;
    } const Faelle[] = {
        {"no chart picture", [&](TZahnSchema&) { QFile::rename(Bmp, Beiseite); },
         [&] { QFile::rename(Beiseite, Bmp); },
         QStringLiteral("Hintergrundbild nicht gefunden\r\"") + Bmp + QStringLiteral("\"!")},
        {"no table name", [](TZahnSchema& C) { C.TableName.clear(); }, [] {},
         QStringLiteral("Parameter DataBaseName und/oder TableName nicht gesetzt !")},
        {"no chart table", [](TZahnSchema& C) { C.TableName = QStringLiteral("Fehlt.DB"); }, [] {},
         JoinPath(Pfad, QStringLiteral("Fehlt.DB")) + QStringLiteral(" nicht gefunden !")},
        {"no layout file", [&](TZahnSchema&) { QFile::remove(Rec); }, [&] { SchreibeLayout(); },
         Rec + QStringLiteral(" nicht gefunden !")},
        {"short layout file", [&](TZahnSchema&) { WriteFileBytes(Rec, LayoutBytes().left(1000)); },
         [&] { SchreibeLayout(); }, QStringLiteral("Die Datei : ") + Rec + QStringLiteral("\rist beschädigt !")},
        {"no symbol table", [&](TZahnSchema&) { Db->DeleteTable(QStringLiteral("GZSSymbole.db")); }, [] {},
         JoinPath(Pfad, QStringLiteral("GZSSymbole.db")) + QStringLiteral(" nicht gefunden !")},
    };
    // The order matters at the end: the deleted symbol table is not restored, so a case added
    // behind it would also run without that table.
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TZahnSchema& C = Neu();
        F.Vorbereiten(C);
        // Caught by hand instead of with EXPECT_THROW because the text is compared too.
        // ADD_FAILURE is reached only when nothing was thrown; an exception of another type leaves
        // the test and fails it.
        try {
            C.SetActive(true);
            ADD_FAILURE() << "no error";
        } catch (const EZahnSchemaError& E) {
            EXPECT_EQ(Text(E), F.Erwartet);
        }
        EXPECT_FALSE(C.GetActive());
        // Asked after every case, wherever the activation stopped: a table that was opened before
        // the error must be closed again.
        EXPECT_FALSE(C.ChartTable().Active());
        EXPECT_FALSE(C.SymbolTable().Active());
        F.Zurueck();
    }
}

TEST_F(TZahnSchemaTest, RefusedLayoutFileLeavesTheSlotsOfTheLastActivation)
{
    TZahnSchema& C = Aktiv();
    // Gives tooth 16 a second entry. A list built anew would hold "000--1" alone, so the entry
    // "050-120" at the end shows that the old list was kept.
    C.AddSymbol(16, 120);
    C.Close();
    QByteArray Kaputt = LayoutBytes();
    Kaputt.append(char(0));  // one byte too many: no longer 96 records
    WriteFileBytes(JoinPath(Pfad, QStringLiteral("GZSDefault.REC")), Kaputt);
    EXPECT_THROW(C.Open(), EZahnSchemaError);
    // The rectangle is asked of the layout and not of the chart, since the chart is closed here
    // and its own GetZahnRect would return an empty rectangle.
    EXPECT_EQ(C.GetLayout().GetZahnRect(16), QRect(Lage(16), QSize(ZahnBreite, ZahnHoehe)));
    EXPECT_EQ(C.GetSymbols(16).Keys(), (QStringList{QStringLiteral("000--1"), QStringLiteral("050-120")}));
}

TEST_F(TZahnSchemaTest, ActivationWhileLoadingWaitsForLoaded)
{
    TZahnSchema& C = Neu();
    C.Loading = true;
    // While Loading is set the request is only remembered. Loaded() carries it out, without a
    // second SetActive from the caller.
    C.SetActive(true);
    EXPECT_FALSE(C.GetActive());
    C.Loaded();
    EXPECT_TRUE(C.GetActive());
}

// ---- hit test and clicks -----------------------------------------------------

TEST_F(TZahnSchemaTest, HitTestGoesThroughThePixelTableThenTheHalves)
{
    TZahnSchema& C = Aktiv();
    // Erwartet is a tooth number, or 1 for the upper half, -1 for the lower half and 0 for
    // neither. The middle line is at y 120, so 119 gives 1, 121 gives -1 and 120 itself 0. Lying
    // inside a tooth's rectangle is not enough: the point in tooth 13 has no pixel rows and falls
    // through to its half. BildBreite is the first column outside the picture.
    struct Fall {
        const char* Name;
        QPoint P;
        int Erwartet;
    } const Faelle[] = {
        {"tooth pixel", Treffer(21), 21},
        {"lower tooth pixel", Treffer(41), 41},
        {"tooth area without pixel rows", Lage(13) + QPoint(12, 12), 1},
        {"above the middle line", {5, 119}, 1},
        {"below the middle line", {5, 121}, -1},
        {"on the middle line", {5, 120}, 0},
        {"right of the picture, above", {BildBreite, 10}, 0},
        {"right of the picture, below", {BildBreite + 50, 200}, 0},
    };
    for (const Fall& F : Faelle)
        EXPECT_EQ(C.GetZahnNo(F.P.x(), F.P.y()), F.Erwartet) << F.Name;
    // The point that gave 21 above now gives 0: a closed chart has no hits, whatever the
    // coordinates.
    C.Close();
    EXPECT_EQ(C.GetZahnNo(Treffer(21).x(), Treffer(21).y()), 0) << "inactive";
}

TEST_F(TZahnSchemaTest, ToothAndJawClicksFireAsTheStepsSay)
{
    TZahnSchema& C = Aktiv();
    std::vector<Klick> Klicks;
    // Counts the calls of OnMouseDown. In the table below it is reached only by left clicks that
    // hit neither tooth nor jaw, so a click is reported through one of the two handlers and not
    // through both.
    int EigeneMausklicks = 0;
    C.OnZahnClick = [&](QObject*, int Zahn, QRect& Position, TShiftState) { Klicks.push_back({Zahn, Position}); };
    C.OnMouseDown = [&](QObject*, TMouseButton, TShiftState, int, int) { ++EigeneMausklicks; };
    // Needed for the two jaw rows. With jaws not allowed they would report nothing, as the end of
    // this test shows. The teeth are reported without any SetZahnAllowed call in this test.
    C.SetKieferAllowed(true);

    struct Fall {
        const char* Name;
        TMouseButton Taste;
        QPoint P;
        std::vector<int> Zaehne;
        // Current tooth and current jaw after the click, then the expected OnMouseDown calls. The
        // rows share one chart, so each starts from what the row before left behind. The
        // right-button row starts at 0 and 0, which shows that its jaw 1 was set by the click
        // itself although no tooth became current.
        int Zahn, Kiefer, Eigene;
    } const Faelle[] = {
        // A tooth sets the jaw too but reports no jaw click.
        {"upper tooth", mbLeft, Treffer(11), {11}, 11, 1, 0},
        {"lower tooth", mbLeft, Treffer(41), {41}, 41, -1, 0},
        {"upper jaw", mbLeft, {5, 5}, {1}, 0, 1, 0},
        {"lower jaw", mbLeft, {5, 230}, {-1}, 0, -1, 0},
        {"middle line", mbLeft, {5, 120}, {}, 0, 0, 1},
        {"right of the picture", mbLeft, {BildBreite + 3, 5}, {}, 0, 0, 1},
        {"right button on a tooth", mbRight, Treffer(11), {}, 0, 1, 0},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Klicks.clear();
        EigeneMausklicks = 0;
        C.MouseDown(&C.Image(), F.Taste, {}, F.P.x(), F.P.y());
        std::vector<int> Zaehne;
        for (const Klick& K : Klicks)
            Zaehne.push_back(K.Zahn);
        EXPECT_EQ(Zaehne, F.Zaehne);
        EXPECT_EQ(C.CurZahn(), F.Zahn);
        EXPECT_EQ(C.CurKiefer(), F.Kiefer);
        EXPECT_EQ(EigeneMausklicks, F.Eigene);
    }

    Klicks.clear();
    C.MouseDown(&C.Image(), mbLeft, {}, Treffer(11).x(), Treffer(11).y());
    // Stops the test before Klicks[0] is read from an empty vector.
    ASSERT_EQ(Klicks.size(), 1u);
    EXPECT_EQ(Klicks[0].Position, QRect(Lage(11), QSize(ZahnBreite, ZahnHoehe)));
    Klicks.clear();
    C.MouseDown(&C.Image(), mbLeft, {}, 5, 230);
    ASSERT_EQ(Klicks.size(), 1u);
    // A jaw click reports its whole half: full width, rows 120 to 239. The rectangle includes the
    // middle line, although a click on row 120 itself hits no jaw.
    EXPECT_EQ(Klicks[0].Position, QRect(0, 120, BildBreite, 120));

    // Jaws not allowed: the jaw is still current, nothing is reported.
    C.SetKieferAllowed(false);
    Klicks.clear();
    C.MouseDown(&C.Image(), mbLeft, {}, 5, 5);
    EXPECT_TRUE(Klicks.empty());
    EXPECT_EQ(C.CurKiefer(), 1);
}

TEST_F(TZahnSchemaTest, CursorTellsWhetherAToothOrJawMayBeClicked)
{
    TZahnSchema& C = Aktiv();
    C.SetZahnAllowed(21, true);
    // Moves the mouse to a point and reads the cursor that MouseMove left on the image. A
    // permission changed between two calls is thus seen at the next move.
    const auto Form = [&](QPoint P) {
        C.MouseMove(&C.Image(), {}, P.x(), P.y());
        return C.Image().cursor().shape();
    };
    EXPECT_EQ(Form(Treffer(11)), Qt::ForbiddenCursor);
    EXPECT_EQ(Form(Treffer(21)), Qt::ArrowCursor);
    EXPECT_EQ(Form({5, 5}), Qt::ForbiddenCursor);
    C.SetKieferAllowed(true);
    EXPECT_EQ(Form({5, 5}), Qt::ArrowCursor);
    EXPECT_EQ(Form({5, 120}), Qt::ForbiddenCursor);
    // Goes before the tooth's permission: 11 is still not allowed, yet its cursor changes from
    // forbidden to the question mark.
    C.Abdingung = true;
    EXPECT_EQ(Form(Treffer(11)), Qt::WhatsThisCursor);
}

// Mended: a tooth missing from the layout used to raise a range-check error
// from IsZahnAllowed, and a mouse move over its pixels ended the program.
TEST_F(TZahnSchemaTest, ToothMissingFromTheLayoutIsNeitherAllowedNorDrawnAndShowsNoDrop)
{
    TZahnSchema& C = Aktiv();
    C.Abdingung = true;
    // Accepted without an error but without effect, as the next line shows: a tooth that has no
    // place in the layout cannot be made clickable.
    C.SetZahnAllowed(35, true);
    EXPECT_FALSE(C.IsZahnAllowed(35));
    // The pixel table still knows tooth 35 while the layout does not. This is how the mouse can
    // arrive at a tooth without a rectangle, and why the handlers have to cope with it.
    EXPECT_EQ(C.GetZahnNo(Treffer(35).x(), Treffer(35).y()), 35);
    EXPECT_NO_THROW(C.MouseMove(&C.Image(), {}, Treffer(35).x(), Treffer(35).y()));
    EXPECT_EQ(C.Image().cursor().shape(), Qt::ForbiddenCursor);

    int Klicks = 0;
    C.OnZahnClick = [&](QObject*, int Zahn, QRect&, TShiftState) { Klicks += Zahn == 35; };
    EXPECT_NO_THROW(C.MouseDown(&C.Image(), mbLeft, {}, Treffer(35).x(), Treffer(35).y()));
    EXPECT_EQ(Klicks, 0);
    EXPECT_EQ(C.CurZahn(), 0);

    // Taken before the three calls below, so one comparison at the end covers drawing, adding and
    // clearing together.
    const TBitmap Vorher = C.GetBitmap();
    TBitmap Rot(QImage(ZahnBreite, ZahnHoehe, QImage::Format_RGB32), pf24bit);
    EXPECT_NO_THROW(C.DrawZahn(35, &Rot, dmOverride));
    EXPECT_NO_THROW(C.AddSymbol(35, 120));
    EXPECT_NO_THROW(C.ClearSymbols(35));
    EXPECT_EQ(C.GetBitmap().Image(), Vorher.Image());
    EXPECT_EQ(C.GetZahnBitmap(35), nullptr);
    EXPECT_TRUE(C.GetSymbols(35).Keys().isEmpty());
    // Drawing and symbol calls pass over the missing tooth, but GetZahnRect has no rectangle to
    // return and raises the error. The number is a regular one here; the text is the same as for
    // an impossible number such as 19.
    try {
        C.GetZahnRect(35);
        ADD_FAILURE() << "no error";
    } catch (const EZahnSchemaError& E) {
        EXPECT_EQ(Text(E), QStringLiteral("ZahnNr 35 ist ungültig"));
    }
}

TEST_F(TZahnSchemaTest, NumbersOutsideTheirRangeAreRefusedWithTheirTexts)
{
    TZahnSchema& C = Neu();
    // Asked before activation on purpose: a closed chart answers even an impossible number with an
    // empty rectangle. The same call raises an error in the first case of the table, once the
    // chart is active.
    EXPECT_EQ(C.GetZahnRect(19), QRect()) << "inactive";
    C.SetActive(true);
    // The calls are stored and run one by one in the loop. The wording differs between methods and
    // is compared exactly: SetCurZahn and SetCurKiefer both say "Zahn-Nr. :", the others "ZahnNr",
    // and DrawZahn and DrawRect each have a text of their own for a null bitmap.
    const std::pair<std::function<void()>, QString> Faelle[] = {
        {[&] { C.GetZahnRect(19); }, QStringLiteral("ZahnNr 19 ist ungültig")},
        {[&] { C.AddSymbol(5, 120); }, QStringLiteral("ZahnNr 5 ist ungültig")},
        {[&] { C.ClearSymbols(0); }, QStringLiteral("ZahnNr 0 ist ungültig")},
        {[&] { C.SetCurZahn(29); }, QStringLiteral("Zahn-Nr. : 29 ist ungültig.")},
        {[&] { C.SetCurKiefer(2); }, QStringLiteral("Zahn-Nr. : 2 ist ungültig.")},
        {[&] { C.DrawZahn(11, nullptr, dmOverride); }, QStringLiteral("Bitmap ist nicht Assigned")},
        {[&] { C.DrawRect(QRect(0, 0, 5, 5), nullptr, dmOverride); }, QStringLiteral("Bitmap ist nicht zugewiesen")},
    };
    for (const auto& [Aufruf, Erwartet] : Faelle) {
        SCOPED_TRACE(Erwartet.toStdString());
        try {
            Aufruf();
            ADD_FAILURE() << "no error";
        } catch (const EZahnSchemaError& E) {
            EXPECT_EQ(Text(E), Erwartet);
        }
    }
    // 0 stands for no current tooth and is therefore accepted here, while ClearSymbols refuses the
    // same 0.
    EXPECT_NO_THROW(C.SetCurZahn(0));
    EXPECT_NO_THROW(C.SetCurKiefer(-1));
}

// ---- symbols -------------------------------------------------------------------

TEST_F(TZahnSchemaTest, OverlaysAddUpByKeyAndAReplacementTakesTheWholeList)
{
    TZahnSchema& C = Aktiv();
    const QPoint Z = Lage(16);
    // Added before 120 although it belongs after it. The list is ordered by key, so 060-130 still
    // ends up behind 050-120 whatever the order of the calls.
    C.AddSymbol(16, 130);
    C.AddSymbol(16, 120);
    EXPECT_EQ(C.GetSymbols(16).Keys(),
              (QStringList{QStringLiteral("000--1"), QStringLiteral("050-120"), QStringLiteral("060-130")}));
    // The plain tooth with crown and filling merged in, drawn into the area.
    EXPECT_EQ(Pixel(Z + QPoint(15, 5)), SchemaFarben::Krone);
    // Same column as the crown pixel, but lower down, where the filling shows. Together with the
    // plain tooth at y 32 the three points show that every layer is visible in one merged picture.
    EXPECT_EQ(Pixel(Z + QPoint(15, 20)), SchemaFarben::Fuellung);
    EXPECT_EQ(Pixel(Z + QPoint(15, 32)), SchemaFarben::Zahn);
    // The area was first erased to Color (white); the key colour lets it through.
    EXPECT_EQ(Pixel(Z + QPoint(1, 1)), QColor(Qt::white));
    // Column 31 lies beyond the erased area, so the chart's ground colour is still there, while
    // column 1 of the same row has turned white.
    EXPECT_EQ(Pixel(Z + QPoint(31, 1)), SchemaFarben::Grund);

    // The same symbol again keeps one entry.
    C.AddSymbol(16, 120);
    EXPECT_EQ(C.GetSymbols(16).Count(), 3);
    // A symbol without a row for the tooth changes nothing.
    const QImage Vorher = C.GetBitmap().Image();
    C.AddSymbol(16, 999);
    EXPECT_EQ(C.GetSymbols(16).Count(), 3);
    EXPECT_EQ(C.GetBitmap().Image(), Vorher);

    // A replacement: its key has rank 000 like the plain tooth, and it empties the list of three
    // entries before it is put in alone.
    C.AddSymbol(16, 150);
    EXPECT_EQ(C.GetSymbols(16).Keys(), QStringList{QStringLiteral("000-150")});
    EXPECT_EQ(Pixel(Z + QPoint(15, 20)), SchemaFarben::Bruecke);
    // The old picture was erased to Color where it was not black.
    EXPECT_EQ(Pixel(Z + QPoint(15, 5)), QColor(Qt::white));
}

// A replacement on a central incisor goes through the redraw of both
// incisors at the midline; the tooth itself shows its new picture and its
// partner across keeps its own.
TEST_F(TZahnSchemaTest, AReplacementOnACentralIncisorDrawsTheToothAndKeepsItsPartner)
{
    TZahnSchema& C = Aktiv();
    // Every central incisor takes a turn as the replaced tooth and one as the partner, in both
    // jaws, since the redraw at the midline has to work from either side.
    const std::pair<int, int> Paare[] = {{11, 21}, {21, 11}, {31, 41}, {41, 31}};
    for (const auto& [Zahn, Partner] : Paare) {
        SCOPED_TRACE(Zahn);
        // The partner gets a crown first, so there is something to lose if the shared redraw
        // painted it plain or left it erased.
        C.AddSymbol(Partner, 120);
        C.AddSymbol(Zahn, 150);
        EXPECT_EQ(Pixel(Lage(Zahn) + QPoint(15, 20)), SchemaFarben::Bruecke);
        EXPECT_EQ(Pixel(Lage(Partner) + QPoint(15, 5)), SchemaFarben::Krone);
        // The replaced tooth no longer has its plain entry, so clearing leaves it marked absent
        // (000--2), while the partner becomes plain again. In the second and fourth pair the roles
        // are swapped, and the crown is then added to the tooth that was left absent.
        C.ClearSymbols(Zahn);
        C.ClearSymbols(Partner);
    }
}

TEST_F(TZahnSchemaTest, ClearSymbolsPutsBackThePlainToothOrMarksItAbsent)
{
    TZahnSchema& C = Aktiv();
    C.AddSymbol(14, 120);
    C.ClearSymbols(14);  // the plain-tooth entry is there: plain tooth again
    EXPECT_EQ(C.GetSymbols(14).Keys(), QStringList{QStringLiteral("000--1")});
    // Takes "000--1" out of the list. ClearSymbols looks for that entry, so the same call on the
    // same tooth now ends in "000--2".
    C.AddSymbol(14, 150);
    C.ClearSymbols(14);  // no plain-tooth entry: the absent tooth
    EXPECT_EQ(C.GetSymbols(14).Keys(), QStringList{QStringLiteral("000--2")});
}

TEST_F(TZahnSchemaTest, ModelEntryDrawsTheOutlineAndAReplacementErasesIt)
{
    TZahnSchema& C = Aktiv();
    // The outline has a place of its own in the picture, apart from the tooth area given by Lage.
    // It therefore has to be erased separately when the tooth is replaced.
    const QPoint M16 = ModellLage(16), M17 = ModellLage(17);
    C.AddSymbol(16, -3);
    C.AddSymbol(17, -3);
    EXPECT_EQ(C.GetSymbols(16).Keys(), (QStringList{QStringLiteral("000--1"), QStringLiteral("001--3")}));
    EXPECT_EQ(Pixel(M16 + QPoint(1, 1)), SchemaFarben::Modell);
    EXPECT_EQ(Pixel(M17 + QPoint(1, 1)), SchemaFarben::Modell);

    C.AddSymbol(16, 150);
    EXPECT_EQ(C.GetSymbols(16).Keys(), QStringList{QStringLiteral("000-150")});
    // The replacement took "001--3" out of the list, and its outline went with it: the spot is
    // back to Color. Tooth 17 beside it must keep both its entry and its outline.
    EXPECT_EQ(Pixel(M16 + QPoint(1, 1)), QColor(Qt::white));
    EXPECT_EQ(Pixel(M17 + QPoint(1, 1)), SchemaFarben::Modell);
    EXPECT_EQ(C.GetSymbols(17).Keys(), (QStringList{QStringLiteral("000--1"), QStringLiteral("001--3")}));
}

TEST_F(TZahnSchemaTest, JawModelsAreDrawnOnceAndClearedAgain)
{
    TZahnSchema& C = Aktiv();
    // Red pixels in rows 0 to 119. The lower count starts at row 121, so the middle line belongs
    // to neither half.
    const auto RotOben = [&] { return RenderCheck::Count(C.GetBitmap().Image(), QRect(0, 0, BildBreite, 120), Qt::red); };
    const auto RotUnten = [&] {
        return RenderCheck::Count(C.GetBitmap().Image(), QRect(0, 121, BildBreite, 119), Qt::red);
    };
    C.AddSymbol(1, 120);  // only the jaw model counts for a jaw
    EXPECT_FALSE(C.ModellGezeichnet(mtOK));
    C.AddSymbol(1, -4);
    EXPECT_TRUE(C.ModellGezeichnet(mtOK));
    EXPECT_FALSE(C.ModellGezeichnet(mtUK));
    EXPECT_GT(RotOben(), 200);
    // The jaw model is requested with -4 but entered under "001--3", the same key as the outline
    // of a single tooth. Upper and lower jaw have separate lists, under 1 and -1.
    EXPECT_EQ(C.GetSymbols(1).Keys(), QStringList{QStringLiteral("001--3")});
    EXPECT_TRUE(C.GetSymbols(-1).Keys().isEmpty());

    // Drawn once: a second request paints nothing over a cleared picture.
    TBitmap Leer = C.GetBitmap();
    QImage Weiss(Leer.Width(), Leer.Height(), QImage::Format_RGB32);
    Weiss.fill(Qt::white);
    Leer.SetImage(Weiss, Leer.PixelFormat());
    // Swaps the picture but leaves the note that the upper model is drawn. The next request for it
    // is therefore skipped and the picture stays white.
    C.SetBitmap(Leer);
    C.AddSymbol(1, -4);
    EXPECT_EQ(RotOben(), 0);

    // Starts the lower half from white again, so the red counted after the next call was painted
    // by that call.
    C.SetBitmap(Leer);
    C.AddSymbol(-1, -4);
    EXPECT_GT(RotUnten(), 200);
    C.ClearSymbols(-1);
    EXPECT_FALSE(C.ModellGezeichnet(mtUK));
    EXPECT_EQ(RotUnten(), 0);
}

TEST_F(TZahnSchemaTest, InitAllResetsListsAndPictureWithoutDrawingTheTeeth)
{
    TZahnSchema& C = Aktiv();
    // One overlay, one replacement and one jaw model, so that InitAll has each of these to undo.
    C.AddSymbol(16, 120);
    C.AddSymbol(21, 150);
    C.AddSymbol(1, -4);
    C.InitAll();
    EXPECT_EQ(C.GetSymbols(16).Keys(), QStringList{QStringLiteral("000--1")});
    // Here InitAll differs from ClearSymbols: after a replacement ClearSymbols would leave
    // "000--2", while InitAll gives the tooth its plain entry again.
    EXPECT_EQ(C.GetSymbols(21).Keys(), QStringList{QStringLiteral("000--1")});
    EXPECT_FALSE(C.ModellGezeichnet(mtOK));
    // The picture is filled with Color and StdDefault.bmp drawn over it with
    // its bottom-left colour see-through: here only the middle line remains.
    EXPECT_EQ(Pixel(Lage(16) + QPoint(15, 5)), QColor(Qt::white));
    EXPECT_EQ(Pixel(5, 120), QColor(150, 150, 150));
    EXPECT_EQ(RenderCheck::Count(C.GetBitmap().Image(), QRect(0, 0, BildBreite, BildHoehe), Qt::red), 0);
}

// ---- drawing primitives ----------------------------------------------------------

TEST_F(TZahnSchemaTest, DrawBitmapModesClearMergeAndAnd)
{
    TZahnSchema& C = Aktiv();
    const QRgb Weiss = qRgb(255, 255, 255), Schwarz = qRgb(0, 0, 0), Rot = qRgb(200, 10, 10), Grau = qRgb(15, 15, 15);
    // Source columns: black, white, red, grey.
    QImage Q(4, 1, QImage::Format_RGB32);
    const QRgb Spalten[] = {Schwarz, Weiss, Rot, Grau};
    for (int X = 0; X < 4; ++X)
        Q.setPixel(X, 0, Spalten[X]);
    const TBitmap Source(Q, pf24bit);
    // Builds a new destination for each mode, because DrawBitmap writes into it. The first pixel
    // differs from the other three, so a colour taken from (0, 0) can be recognised in the clear
    // mode.
    const auto Ziel = [] {
        QImage D(4, 1, QImage::Format_RGB32);
        const QRgb Werte[] = {qRgb(1, 2, 3), qRgb(90, 90, 90), qRgb(90, 90, 90), qRgb(90, 90, 90)};
        for (int X = 0; X < 4; ++X)
            D.setPixel(X, 0, Werte[X]);
        return TBitmap(D, pf24bit);
    };
    struct Fall {
        const char* Name;
        TDrawMode Mode;
        QRgb Erwartet[4];
    } const Faelle[] = {
        // Not black: takes Dest's pixel at (0, 0).
        {"clear", dmClear, {qRgb(1, 2, 3), qRgb(1, 2, 3), qRgb(1, 2, 3), qRgb(1, 2, 3)}},
        // Neither black nor white: copied.
        {"merge", dmMerge, {qRgb(1, 2, 3), qRgb(90, 90, 90), Rot, Grau}},
        // Source AND destination: 90 & 200 = 72, 90 & 10 = 10, 90 & 15 = 10.
        {"override", dmOverride, {Schwarz, qRgb(90, 90, 90), qRgb(72, 10, 10), qRgb(10, 10, 10)}},
        {"none", dmNone, {qRgb(1, 2, 3), qRgb(90, 90, 90), qRgb(90, 90, 90), qRgb(90, 90, 90)}},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TBitmap D = Ziel();
        C.DrawBitmap(D, Source, F.Mode);
        // The OR sets the alpha byte to the value qRgb gives the expected colours, so only red,
        // green and blue decide the comparison.
        for (int X = 0; X < 4; ++X)
            EXPECT_EQ(D.Image().pixel(X, 0) | 0xff000000, F.Erwartet[X]) << X;
    }
}

// Mended: the AND of dmOverride used to stay set on the destination's canvas,
// so every later drawing onto that picture was ANDed as well.
TEST_F(TZahnSchemaTest, OverrideAndDoesNotLingerOnTheDestination)
{
    TZahnSchema& C = Aktiv();
    TBitmap D(QImage(4, 4, QImage::Format_RGB32), pf24bit);
    {
        // The block ends the canvas before the bitmap is used again; the later blocks in this test
        // do the same.
        TCanvas K = D.Canvas();
        K->fillRect(0, 0, 4, 4, QColor(240, 240, 240));
    }
    TBitmap S(QImage(4, 4, QImage::Format_RGB32), pf24bit);
    {
        TCanvas K = S.Canvas();
        K->fillRect(0, 0, 4, 4, QColor(15, 15, 15));
    }
    C.DrawBitmap(D, S, dmOverride);
    EXPECT_EQ(QColor(D.Image().pixel(1, 1)), QColor(0, 0, 0));  // 240 & 15
    {
        TCanvas K = D.Canvas();
        K->fillRect(0, 0, 4, 4, QColor(200, 100, 50));
    }
    // An AND still in force would have left this pixel black, because the override had just made
    // it 0 and 200 & 0 is 0.
    EXPECT_EQ(QColor(D.Image().pixel(1, 1)), QColor(200, 100, 50));
    C.DrawBitmap(D, S, dmMerge);
    // Merge copies the grey as it is. ANDed with the colour beneath, it would come out as (8, 4,
    // 2): 200 & 15, 100 & 15 and 50 & 15.
    EXPECT_EQ(QColor(D.Image().pixel(1, 1)), QColor(15, 15, 15));
}

TEST_F(TZahnSchemaTest, ClearErasesTheRectangleWithRightAndBottomEdgeWhereThePictureIsNotBlack)
{
    TZahnSchema& C = Aktiv();
    // Three by three pixels for a rectangle of width and height 2, because right and bottom edge
    // are included. The two pixels that are not black, (2, 2) and (1, 0), land at (102, 12) and
    // (101, 10); those are the ones erased.
    QImage Q(3, 3, QImage::Format_RGB32);
    Q.fill(qRgb(0, 0, 0));
    Q.setPixel(2, 2, qRgb(9, 9, 9));
    Q.setPixel(1, 0, qRgb(9, 9, 9));
    TBitmap B(Q, pf24bit);
    C.Color = clRed;
    // (Left 100, Top 10, Width 2, Height 2): pixels 100 to 102 and 10 to 12.
    C.DrawRect(QRect(100, 10, 2, 2), &B, dmClear);
    EXPECT_EQ(Pixel(102, 12), QColor(Qt::red));
    EXPECT_EQ(Pixel(101, 10), QColor(Qt::red));
    EXPECT_EQ(Pixel(100, 10), SchemaFarben::Grund);
    // The first pixel beyond the included edges. It keeps the ground colour, as does (100, 10),
    // which lies inside but under a black pixel.
    EXPECT_EQ(Pixel(103, 13), SchemaFarben::Grund);
}

TEST_F(TZahnSchemaTest, LowerHalfPopsOutAndPushesBackAtTheMiddle)
{
    TZahnSchema& C = Aktiv();
    // The caller owns the returned half and hands it back with the move into PushUK; the local
    // pointer is empty after that and must not be used.
    std::unique_ptr<TBitmap> UK = C.PopUK();
    ASSERT_TRUE(UK);
    EXPECT_EQ(UK->Width(), BildBreite);
    EXPECT_EQ(UK->Height(), BildHoehe / 2);
    EXPECT_EQ(QColor(UK->Image().pixel(0, 0)), QColor(150, 150, 150));  // the middle line
    // Rows 0 to 9 of the half are rows 120 to 129 of the chart, so blue must show at y 125 and
    // must not reach y 115.
    UK->Canvas()->fillRect(0, 0, 10, 10, Qt::blue);
    C.PushUK(std::move(UK));
    EXPECT_EQ(Pixel(5, 125), QColor(Qt::blue));
    EXPECT_EQ(Pixel(5, 115), SchemaFarben::Grund);
}

// ---- chart picture files ---------------------------------------------------------

TEST_F(TZahnSchemaTest, LoadFromFileTakesOnlyAnUpperCaseBmpAndOpensItsFolder)
{
    const QString Datei = JoinPath(Pfad, QStringLiteral("GZSDefault.BMP"));
    // Has a different base name, not just a different extension, so that the two copies stay
    // separate on a file system that ignores case.
    const QString Klein = JoinPath(Pfad, QStringLiteral("Zweit.bmp"));
    QFile::copy(JoinPath(Pfad, QStringLiteral("StdDefault.bmp")), Datei);
    QFile::copy(JoinPath(Pfad, QStringLiteral("StdDefault.bmp")), Klein);
    TZahnSchema& C = Neu();
    // Emptied so that the values found after loading can only come from the file name: the folder
    // becomes DataBaseName, and GZSDefault.BMP gives the table GZSDefault.DB.
    C.DataBaseName.clear();
    C.TableName.clear();
    const std::pair<QString, QString> Fehler[] = {
        {JoinPath(Pfad, QStringLiteral("Fehlt.BMP")),
         QStringLiteral("Datei ") + JoinPath(Pfad, QStringLiteral("Fehlt.BMP")) + QStringLiteral(" nicht gefunden.")},
        {Klein, QStringLiteral("Datei ") + Klein + QStringLiteral(" ungültig.")},
    };
    // Both refusals happen on the chart that later loads the good file, so a refused name must not
    // leave it unusable.
    for (const auto& [Name, Erwartet] : Fehler) {
        try {
            C.LoadFromFile(Name);
            ADD_FAILURE() << "no error for " << Name.toStdString();
        } catch (const EZahnSchemaError& E) {
            EXPECT_EQ(Text(E), Erwartet);
        }
    }
    C.LoadFromFile(Datei);
    EXPECT_TRUE(C.GetActive());
    EXPECT_EQ(C.DataBaseName, Pfad);
    EXPECT_EQ(C.TableName, QStringLiteral("GZSDefault.DB"));
    try {
        C.LoadFromFile(Datei);
        ADD_FAILURE() << "no error while active";
    } catch (const EZahnSchemaError& E) {
        EXPECT_EQ(Text(E), QStringLiteral("Funktion bei geöffneter Datenmenge nicht ausführbar."));
    }
}

// ---- review picture ----------------------------------------------------------------

TEST_F(TZahnSchemaTest, SyntheticChartWithSymbolsAndBothJawModelsIsSavedForReview)
{
    TZahnSchema& C = Aktiv();
    // Every tooth except 35, which the layout lacks. The plain tooth is added explicitly because
    // activation fills the lists without drawing the teeth.
    for (int Zahn : {18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28, 48, 47, 46, 45, 44, 43, 42, 41,
                     31, 32, 33, 34, 36, 37, 38})
        C.AddSymbol(Zahn, -1);
    for (int Zahn : {16, 26, 36, 46})
        C.AddSymbol(Zahn, 120);
    for (int Zahn : {14, 12, 24, 44})
        C.AddSymbol(Zahn, 130);  // 12 reads its filling uncompressed
    C.AddSymbol(16, 130);
    C.AddSymbol(25, 150);
    C.AddSymbol(37, -2);
    for (int Zahn : {13, 23, 33, 43})
        C.AddSymbol(Zahn, -3);
    C.AddSymbol(1, -4);
    C.AddSymbol(-1, -4);
    const QImage Bild = C.GetBitmap().Image();
    EXPECT_EQ(QColor(Bild.pixel(Lage(12) + QPoint(15, 20))), SchemaFarben::Fuellung);
    EXPECT_EQ(QColor(Bild.pixel(Lage(25) + QPoint(15, 20))), SchemaFarben::Bruecke);
    // Twice the 200 that the jaw test asks of one model, since both jaws are drawn here.
    EXPECT_GT(RenderCheck::Count(Bild, Bild.rect(), Qt::red), 400);
    std::printf("review: %s\n", qPrintable(RenderCheck::SaveForReview(Bild, QStringLiteral("schematic_chart"))));
}

TEST_F(TZahnSchemaTest, DragOverThePictureNamesTheChartAsSourceAndRefusesUnlessTheHandlerAccepts)
{
    TZahnSchema& C = Neu();
    // Set on the chart before activation; the inner image, on which a drag really starts, has to
    // have taken it over afterwards.
    C.DragMode = dmAutomatic;
    C.SetActive(true);
    EXPECT_EQ(C.Image().Drag.DragMode, dmAutomatic);
    // With no handler assigned the drop is refused. Acceptance comes only from a handler that sets
    // Accept.
    EXPECT_FALSE(C.DragOver(&C.Image(), &C.Image(), 5, 5, dsDragMove));
    QObject* Quelle = nullptr;
    C.OnDragOver = [&](QObject*, QObject* Source, int, int, TDragState, bool& Accept) {
        Quelle = Source;
        Accept = true;
    };
    EXPECT_TRUE(C.DragOver(&C.Image(), &C.Image(), 5, 5, dsDragMove));
    // The inner image was passed as the source, but the handler sees the chart, so that users of
    // the control need not know its parts. An unrelated source, as below, is passed on unchanged.
    EXPECT_EQ(Quelle, &C);
    QObject Fremd;
    C.DragOver(&C.Image(), &Fremd, 5, 5, dsDragMove);
    EXPECT_EQ(Quelle, &Fremd);
}
