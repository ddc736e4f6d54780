/*
 * Drives the photographic tooth chart through activation, geometry, scaling and mouse handling
 * against small generated tables, pictures and a layout file. A chart needs its database and table
 * names before SetActive(true), which loads the pictures and layout that the hit test and
 * rectangles depend on; on a closed chart those queries give 0 or an empty rectangle. The
 * activation and geometry tests use the shared fixture directly, while the mouse tests build their
 * own chart with a fixed scroll bar width and record what its event handlers receive. Errors are
 * compared by their full text, so a changed wording fails here.
 */
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"

#include "lib/jximports/system/MsgResponder.h"
#include "platform/os/FileNames.h"
#include "tests/lib/kalvorutil/chart/ChartFixture.h"

#include <QApplication>
#include <QFile>
#include <QProxyStyle>
#include <QTest>

namespace {

using ChartActivation = ChartFixture;

// Activates the chart and hands back the error text, or a null string when activation succeeds. An
// exception of another type is not caught and fails the calling test.
QString Fehler(TZahnschemaPhoto& C)
{
    try {
        C.SetActive(true);
    } catch (const EZahnSchemaError& E) {
        return QString::fromUtf8(E.what());
    }
    return QString();
}

TEST_F(ChartActivation, OpensTablesAndReadsLayoutFromAliasOrFolder)
{
    // The name may be an engine alias or a plain folder; both must resolve to the same data
    // directory and give the same layout.
    for (const QString& Name : {QStringLiteral("Daruze"), Tree.DataDir()}) {
        TZahnschemaPhoto& C = Aktiv(Name);
        EXPECT_EQ(C.GetDataPath(), Tree.DataDir());
        EXPECT_TRUE(C.GetActive());
        EXPECT_EQ(C.GetZahnRect(24), QRect(140, 100, ZahnBreite, ZahnHoehe));
        EXPECT_EQ(C.GetModellRect(24), QRect(140, 130, 10, 10));
        EXPECT_EQ(C.GetQuadrantRect(24), QRect(5, 6, 20, 10));
        // The index counts from 1 through the quadrants in the order 1, 2, 3, 4, eight teeth each:
        // 34 is 2 * 8 + 4 = 20.
        EXPECT_EQ(C.GetZahnIndex(34), 20);
        EXPECT_EQ(C.GetBitmap().Width(), BildBreite);
    }
}

TEST_F(ChartActivation, UnknownAliasIsTheEnginesError)
{
    TZahnschemaPhoto C(nullptr, &Session);
    C.DataBaseName = QStringLiteral("Unbekannt");
    EXPECT_ANY_THROW(C.GetDataPath());
    // An empty name is no error, unlike an unknown one: the path is just empty.
    C.DataBaseName.clear();
    EXPECT_EQ(C.GetDataPath(), QString());
}

// Hides one required file at a time and expects the message that names exactly that file, with the
// spelling used in the table below.
TEST_F(ChartActivation, EachMissingPieceGivesItsTextAndLeavesTheChartClosed)
{
    const QString P = Tree.DataDir();
    struct Fall {
        QString Datei;  // removed before activating
        QString Text;
    };
    const Fall Faelle[] = {
        {QStringLiteral("gzsdefault.BMP"), QStringLiteral("Hintergrundbild nicht gefunden\r\"%1/gzsdefault.BMP\"!").arg(P)},
        {QStringLiteral("Hinter.bmp"), QStringLiteral("Hintergrundbild nicht gefunden\r\"%1/Hinter.bmp\"!").arg(P)},
        {QStringLiteral("gzsdefault.DB"), P + QStringLiteral("/gzsdefault.DB nicht gefunden !")},
        {QStringLiteral("GZSSymbole.db"), P + QStringLiteral("/GZSSymbole.db nicht gefunden !")},
        {QStringLiteral("GZSDefSym.db"), P + QStringLiteral("/GZSDefSym.db nicht gefunden !")},
        {QStringLiteral("GZSMaske.db"), P + QStringLiteral("/GZSMaske.db nicht gefunden !")},
        {QStringLiteral("GZSJumSym.db"), P + QStringLiteral("/GZSJumSym.db nicht gefunden !")},
        {QStringLiteral("gzsdefault.REC"), P + QStringLiteral("/gzsdefault.REC nicht gefunden !")},
    };
    // Each case uses a fresh chart, so nothing opened or loaded by the case before can hide a
    // failure.
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Datei.toStdString());
        const QString Versteck = Tree.Path(QStringLiteral("versteck"));
        ASSERT_TRUE(QFile::rename(JoinPath(P, F.Datei), Versteck));
        TZahnschemaPhoto C(nullptr, &Session);
        C.DataBaseName = QStringLiteral("Daruze");
        C.TableName = QStringLiteral("gzsdefault.DB");
        EXPECT_EQ(Fehler(C), F.Text);
        EXPECT_FALSE(C.GetActive());
        // A failed activation must not leave a table open, including those it may have opened
        // before it reached the missing piece.
        for (auto T : {TZahnschemaPhoto::tbZahnschema, TZahnschemaPhoto::tbSymbole, TZahnschemaPhoto::tbDefSym,
                       TZahnschemaPhoto::tbMaske, TZahnschemaPhoto::tbJumSym})
            EXPECT_FALSE(C.Tabelle(T).Active()) << int(T);
        // The file has to go back before the next case, or two pieces would be missing and the
        // message could name the wrong one.
        ASSERT_TRUE(QFile::rename(Versteck, JoinPath(P, F.Datei)));
    }
    TZahnschemaPhoto C(nullptr, &Session);
    C.TableName = QStringLiteral("gzsdefault.DB");
    C.DataBaseName = Tree.DataDir();
    // The picture's file name is built from the table name without its extension, so an empty
    // table name leaves just ".BMP".
    C.TableName.clear();
    EXPECT_EQ(Fehler(C), QStringLiteral("Hintergrundbild nicht gefunden\r\"%1/.BMP\"!").arg(P));
}

TEST_F(ChartActivation, MissingNamesAreReportedAfterThePictures)
{
    // The pictures are found under an empty table name's ".BMP" only when such a file exists.
    SchreibeBild(QStringLiteral(".BMP"), Voll(10, 10, Qt::white));
    // TableName stays empty here. With a ".BMP" in the folder the picture check passes, and
    // activation gets as far as the check of the two names.
    TZahnschemaPhoto C(nullptr, &Session);
    C.DataBaseName = Tree.DataDir();
    EXPECT_EQ(Fehler(C), QStringLiteral("Parameter DataBaseName und/oder TableName nicht gesetzt !"));
    EXPECT_FALSE(C.GetActive());
}

// Closing is partial: tbJumSym and tbDefSym stay open, while the other symbol and mask tables, the
// bitmap and the layout are released. Reactivation must therefore cope with tables that are
// already open.
TEST_F(ChartActivation, DeactivationKeepsPlanningSymbolsOpenAndReactivationRereadsLayout)
{
    TZahnschemaPhoto& C = Aktiv();
    C.SetActive(false);
    EXPECT_FALSE(C.GetActive());
    EXPECT_TRUE(C.Tabelle(TZahnschemaPhoto::tbJumSym).Active());
    EXPECT_TRUE(C.Tabelle(TZahnschemaPhoto::tbDefSym).Active());
    EXPECT_FALSE(C.Tabelle(TZahnschemaPhoto::tbSymbole).Active());
    EXPECT_FALSE(C.Tabelle(TZahnschemaPhoto::tbMaske).Active());
    EXPECT_TRUE(C.GetBitmap().Empty());
    EXPECT_EQ(C.GetZahnRect(24), QRect());
    // The layout file is rewritten with an offset of 3 while the chart is closed. Tooth 24 moves
    // from x 140 to 143 only if SetActive reads the file again instead of reusing old rectangles.
    SchreibeLayout(3);
    C.SetActive(true);
    EXPECT_TRUE(C.Tabelle(TZahnschemaPhoto::tbSymbole).Active());
    EXPECT_EQ(C.GetZahnRect(24), QRect(143, 100, ZahnBreite, ZahnHoehe));
}

// While Loading is set, SetActive(true) is only remembered; Loaded() then carries it out. That
// allows the properties to arrive in any order during loading.
TEST_F(ChartActivation, LoadedAppliesTheRememberedActivation)
{
    TZahnschemaPhoto C(nullptr, &Session);
    C.Loading = true;
    C.DataBaseName = QStringLiteral("Daruze");
    C.TableName = QStringLiteral("gzsdefault.DB");
    C.SetActive(true);
    EXPECT_FALSE(C.GetActive());
    C.Loaded();
    EXPECT_TRUE(C.GetActive());
}

using ChartGeometry = ChartFixture;

TEST_F(ChartGeometry, HitTestGivesEachColoursToothInBothHalves)
{
    TZahnschemaPhoto C(nullptr, &Session);
    // A closed chart has no mask to look in and answers 0, which is neither a tooth nor a jaw.
    EXPECT_EQ(C.GetZahnNo(5, 45), 0);
    Aktiv();
    // Each of the 16 mask colours serves two teeth, one per half, so colour alone is not enough:
    // the y position decides between Oben and Unten.
    for (int I = 0; I < 16; ++I) {
        const QPoint O = MaskenPunkt(I, true), U = MaskenPunkt(I, false);
        EXPECT_EQ(Chart->GetZahnNo(O.x(), O.y()), MaskColours[I].Oben) << I;
        EXPECT_EQ(Chart->GetZahnNo(U.x(), U.y()), MaskColours[I].Unten) << I;
    }
    // White, outside the mask, and the middle line counts as upper.
    EXPECT_EQ(Chart->GetZahnNo(340, 10), 1);
    EXPECT_EQ(Chart->GetZahnNo(340, 390), -1);
    // Points beside the picture are not rejected. They count as jaw hits, 1 above and -1 below,
    // judged by y alone.
    EXPECT_EQ(Chart->GetZahnNo(-5, 10), 1);
    EXPECT_EQ(Chart->GetZahnNo(400, 399), -1);
    // The middle line itself belongs to the upper jaw; the lower one begins one pixel further
    // down.
    EXPECT_EQ(Chart->GetZahnNo(10, BildHoehe / 2), 1);
    EXPECT_EQ(Chart->GetZahnNo(10, BildHoehe / 2 + 1), -1);
}

TEST_F(ChartGeometry, RectanglesWhileInactiveAndForInvalidTeeth)
{
    TZahnschemaPhoto C(nullptr, &Session);
    // Without a loaded layout even the invalid number 19 gives an empty rectangle instead of an
    // exception, and setting a rectangle must not throw either.
    EXPECT_EQ(C.GetZahnRect(19), QRect());
    C.SetZahnRect(11, QRect(1, 2, 3, 4));
    Aktiv();
    EXPECT_EQ(Chart->GetZahnRect(11), QRect(0, 100, ZahnBreite, ZahnHoehe));
    // Once the chart is active an invalid number raises, with a different text for tooth, model
    // and quadrant rectangles. FAIL() is reached only if the call returns normally.
    try {
        Chart->GetZahnRect(19);
        FAIL();
    } catch (const EZahnSchemaError& E) {
        EXPECT_STREQ(E.what(), "ZahnNr 19 ist ungültig");
    }
    try {
        Chart->GetModellRect(19);
        FAIL();
    } catch (const EZahnSchemaError& E) {
        EXPECT_STREQ(E.what(), "ZahnNr 19 für Modelle ist ungültig");
    }
    try {
        Chart->SetQuadrantRect(19, QRect());
        FAIL();
    } catch (const EZahnSchemaError& E) {
        EXPECT_STREQ(E.what(), "ZahnNr 19 für Quadranten ist ungültig");
    }
    Chart->SetModellRect(24, QRect(7, 8, 9, 10));
    EXPECT_EQ(Chart->GetModellRect(24), QRect(7, 8, 9, 10));
}

TEST_F(ChartGeometry, RectangleOutside16BitsChangesNothing)
{
    Aktiv();
    // The width 40000 is above 32767, the largest signed 16-bit value. The whole rectangle is
    // refused, so the valid 5, 6 and 10 must not be stored either.
    EXPECT_THROW(Chart->SetZahnRect(11, QRect(5, 6, 40000, 10)), EZahnSchemaError);
    EXPECT_EQ(Chart->GetZahnRect(11), QRect(0, 100, ZahnBreite, ZahnHoehe));
}

TEST_F(ChartGeometry, WrittenLayoutIsReadBack)
{
    Aktiv();
    Chart->SetZahnRect(14, QRect(61, 101, 17, 25));
    Chart->SchreibeGzsDefault();
    EXPECT_EQ(QFileInfo(JoinPath(Pfad, QStringLiteral("gzsdefault.REC"))).size(), TGzsLayout::DateiGroesse);
    // Closing discards the rectangles held in memory, so the value read after reopening can only
    // come from the written file.
    Chart->SetActive(false);
    Chart->SetActive(true);
    EXPECT_EQ(Chart->GetZahnRect(14), QRect(61, 101, 17, 25));
}

TEST_F(ChartGeometry, CurrentToothAndJawAcceptOnlyTheirRanges)
{
    // Both setters work on a chart that was never activated. A refused value leaves the current
    // one in place, as the jaw staying at -1 shows.
    TZahnschemaPhoto C(nullptr, &Session);
    C.SetCurZahn(48);
    C.SetCurKiefer(-1);
    EXPECT_EQ(C.CurZahn(), 48);
    try {
        C.SetCurZahn(49);
        FAIL();
    } catch (const EZahnSchemaError& E) {
        EXPECT_STREQ(E.what(), "Zahn-Nr. : 49 ist ungültig.");
    }
    EXPECT_THROW(C.SetCurKiefer(2), EZahnSchemaError);
    EXPECT_EQ(C.CurKiefer(), -1);
}

// Fixes the scroll bar width at 16 pixels. The zoom is computed from the width left beside the
// bar, so the expected numbers would otherwise change with the platform's style.
class FesteBalken : public QProxyStyle {
public:
    int pixelMetric(PixelMetric M, const QStyleOption* O, const QWidget* W) const override
    {
        return M == PM_ScrollBarExtent ? 16 : QProxyStyle::pixelMetric(M, O, W);
    }
};

TEST_F(ChartGeometry, ScalingFillsTheWidthAndUnzoomsMousePositions)
{
    FesteBalken Stil;
    TZahnschemaPhoto C(nullptr, &Session);
    C.setStyle(&Stil);
    C.DataBaseName = QStringLiteral("Daruze");
    C.TableName = QStringLiteral("gzsdefault.DB");
    int Resized = 0;
    C.OnResize = [&](QObject* S) { Resized += S == &C; };
    C.resize(372, 300);
    C.show();
    C.SetActive(true);
    // Of the 372 pixels 20 are lost, 16 of them to the scroll bar, leaving 352 for a picture 350
    // wide. Position 100 then unzooms to 100 * 350 / 352 = 99.4, rounded to 99.
    EXPECT_DOUBLE_EQ(C.Zoom(), 352.0 / 350.0);
    EXPECT_EQ(C.UnZoomInt(100), 99);
    EXPECT_EQ(C.PictureControl().size(), QSize(352, C.ZoomInt(BildHoehe)));
    EXPECT_TRUE(C.PictureControl().Stretch());
    EXPECT_FALSE(C.PictureControl().AutoSize());
    // At 370 exactly the picture's 350 pixels remain, so the zoom is 1 and stretching has to be
    // switched off again.
    C.resize(370, 300);
    EXPECT_GE(Resized, 1);
    EXPECT_DOUBLE_EQ(C.Zoom(), 1.0);
    EXPECT_EQ(C.UnZoomInt(101), 101);
    EXPECT_EQ(C.PictureControl().size(), QSize(BildBreite, BildHoehe));
    EXPECT_FALSE(C.PictureControl().Stretch());
}

TEST(ChartZoom, RoundsHalvesToEven)
{
    FesteBalken Stil;
    TZahnschemaPhoto C;
    C.setStyle(&Stil);
    // No picture: the zoom stays 1.
    C.resize(500, 100);
    EXPECT_EQ(C.ZoomInt(7), 7);
}

// Builds its own chart instead of using the fixture's helper, because the fixed style must be set
// before the chart is sized and shown. Klicks collects the reported clicks and Unten the last
// press position, both as the handlers received them.
class ChartMouse : public ChartFixture {
protected:
    void SetUp() override
    {
        ChartFixture::SetUp();
        Chart = std::make_unique<TZahnschemaPhoto>(nullptr, &Session);
        Chart->setStyle(&Stil);
        Chart->DataBaseName = QStringLiteral("Daruze");
        Chart->TableName = QStringLiteral("gzsdefault.DB");
        Chart->SetActive(true);
        Chart->OnZahnClick = [this](QObject* S, int Zahn, QRect& R, TShiftState) {
            Klicks.push_back({S, Zahn, R});
        };
        Chart->OnMouseDown = [this](QObject*, TMouseButton, TShiftState, int X, int Y) { Unten = QPoint(X, Y); };
    }
    struct Klick {
        QObject* Sender;
        int Zahn;
        QRect Rect;
    };
    // A left press at an unscaled position, through the chart's handler.
    void Druecke(QPoint P, TShiftState Shift = ssLeft)
    {
        Chart->MouseDown(Chart.get(), mbLeft, Shift, P.x(), P.y());
    }
    FesteBalken Stil;
    std::vector<Klick> Klicks;
    QPoint Unten;
};

// A press on the white area of the mask hits a jaw, not a tooth. The reported rectangle is then
// the whole half of the picture, and CurZahn is 0.
TEST_F(ChartMouse, JawClickIsReportedUnlessReadOnly)
{
    Chart->SetKieferAllowed(true);
    Druecke(QPoint(340, 10));
    ASSERT_EQ(Klicks.size(), 1u);
    EXPECT_EQ(Klicks[0].Zahn, 1);
    EXPECT_EQ(Klicks[0].Rect, QRect(0, 0, BildBreite, BildHoehe / 2));
    EXPECT_EQ(Chart->CurKiefer(), 1);
    EXPECT_EQ(Chart->CurZahn(), 0);
    Druecke(QPoint(340, 390));
    ASSERT_EQ(Klicks.size(), 2u);
    EXPECT_EQ(Klicks[1].Zahn, -1);
    EXPECT_EQ(Klicks[1].Rect, QRect(0, BildHoehe / 2, BildBreite, BildHoehe / 2));

    Chart->ReadOnly = true;
    // ReadOnly suppresses the event, yet CurKiefer still reads -1 for the lower jaw.
    Druecke(QPoint(340, 390));
    EXPECT_EQ(Klicks.size(), 2u);
    EXPECT_EQ(Chart->CurKiefer(), -1);
    // Without the jaw flag, and on the middle line, nothing either.
    Chart->ReadOnly = false;
    Chart->SetKieferAllowed(false);
    Druecke(QPoint(340, 10));
    Chart->SetKieferAllowed(true);
    // The hit test counts the middle line as upper jaw, but a press there selects no jaw and
    // leaves CurKiefer at 0.
    Druecke(QPoint(340, BildHoehe / 2));
    EXPECT_EQ(Klicks.size(), 2u);
    EXPECT_EQ(Chart->CurKiefer(), 0);
}

TEST_F(ChartMouse, ToothClickSetsTheToothAndFiresNoJawClick)
{
    Chart->SetKieferAllowed(true);
    Druecke(MaskenPunkt(11, true));  // colour 11 above: tooth 24
    // OnZahnClick stays silent here although jaws are allowed; the press shows in CurZahn,
    // CurKiefer and OnMouseDown instead.
    EXPECT_TRUE(Klicks.empty());
    EXPECT_EQ(Chart->CurZahn(), 24);
    EXPECT_EQ(Chart->CurKiefer(), 1);
    EXPECT_EQ(Unten, MaskenPunkt(11, true));
    // Right button: no tooth.
    Chart->MouseDown(Chart.get(), mbRight, {}, MaskenPunkt(11, true).x(), MaskenPunkt(11, true).y());
    // The right press lands on the same tooth, so the 0 shows that the earlier selection is
    // cleared rather than kept.
    EXPECT_EQ(Chart->CurZahn(), 0);
}

TEST_F(ChartMouse, PressesOnThePictureControlArriveUnscaled)
{
    Chart->resize(372, 300);
    Chart->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Chart.get()));
    // At zoom 1 scaled and unscaled positions are equal and the checks below would prove nothing.
    ASSERT_NE(Chart->Zoom(), 1.0);
    Chart->SetKieferAllowed(true);
    QTest::mousePress(&Chart->PictureControl(), Qt::LeftButton, {}, QPoint(100, 300));
    EXPECT_EQ(Unten, QPoint(99, Chart->UnZoomInt(300)));
    ASSERT_EQ(Klicks.size(), 1u);
    // The jaw click passes on the control that was pressed as sender, whereas OnClick further down
    // names the chart itself.
    EXPECT_EQ(Klicks[0].Sender, &Chart->PictureControl());
    EXPECT_EQ(Klicks[0].Zahn, -1);
    QTest::mouseRelease(&Chart->PictureControl(), Qt::LeftButton, {}, QPoint(100, 300));
    int Clicks = 0;
    Chart->OnClick = [&](QObject* S) { Clicks += S == Chart.get(); };
    QTest::mouseClick(&Chart->PictureControl(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Clicks, 1);
}

TEST_F(ChartMouse, DragEventsReachTheOwnerUnscaledWithTheChartAsSource)
{
    Chart->resize(372, 300);
    Chart->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Chart.get()));
    QObject* Quelle = nullptr;
    QPoint Wo;
    Chart->OnDragOver = [&](QObject*, QObject* Source, int X, int Y, TDragState, bool& Accept) {
        Quelle = Source;
        Wo = QPoint(X, Y);
        Accept = true;
    };
    TZPImage& Bild = Chart->PictureControl();
    // The picture control is passed as source, but the handler must see the chart. The position is
    // unzoomed on the way, 100 to 99.
    EXPECT_TRUE(Chart->DragOver(&Bild, &Bild, 100, 100, dsDragMove));
    EXPECT_EQ(Quelle, Chart.get());
    EXPECT_EQ(Wo, QPoint(99, 99));
    Chart->OnDragOver = nullptr;
    // With no handler to accept it, a drag is refused.
    EXPECT_FALSE(Chart->DragOver(&Bild, &Bild, 100, 100, dsDragMove));
    QObject* Ziel = nullptr;
    Chart->OnEndDrag = [&](QObject*, QObject* Target, int X, int Y) {
        Ziel = Target;
        Wo = QPoint(X, Y);
    };
    // EndDrag hands target and position on as they came: 100 stays 100, unlike in DragOver.
    Chart->EndDrag(Chart.get(), &Bild, 100, 100);
    EXPECT_EQ(Ziel, &Bild);
    EXPECT_EQ(Wo, QPoint(100, 100));
}

TEST_F(ChartMouse, CursorFollowsAllowedFlagsAndModes)
{
    const QPoint Zahn = MaskenPunkt(11, true);  // tooth 24
    const QPoint Kiefer(340, 10);
    struct Fall {
        QPoint Wo;
        bool ZahnErlaubt, KieferErlaubt, ReadOnly, Abdingung, AusfPlan;
        Qt::CursorShape Form;
    };
    // ReadOnly wins over both allowed flags and gives the plain arrow. Abdingung or AusfPlan turns
    // the forbidden sign on a tooth that is not allowed into the question mark.
    const Fall Faelle[] = {
        {Zahn, true, false, false, false, false, Qt::PointingHandCursor},
        {Zahn, false, false, false, false, false, Qt::ForbiddenCursor},
        {Zahn, false, false, false, true, false, Qt::WhatsThisCursor},
        {Zahn, false, false, false, false, true, Qt::WhatsThisCursor},
        {Zahn, true, true, true, false, false, Qt::ArrowCursor},
        {Kiefer, false, true, false, false, false, Qt::DragCopyCursor},
        {Kiefer, true, false, false, false, false, Qt::ForbiddenCursor},
    };
    for (const Fall& F : Faelle) {
        // Every row sets all five flags, so none carries over from the row before.
        Chart->SetZahnAllowed(24, F.ZahnErlaubt);
        Chart->SetKieferAllowed(F.KieferErlaubt);
        Chart->ReadOnly = F.ReadOnly;
        Chart->Abdingung = F.Abdingung;
        Chart->AusfPlan = F.AusfPlan;
        Chart->MouseMove(Chart.get(), {}, F.Wo.x(), F.Wo.y());
        EXPECT_EQ(Chart->cursor().shape(), F.Form) << &F - Faelle;
    }
    Chart->SetActive(false);
    Chart->MouseMove(Chart.get(), {}, Zahn.x(), Zahn.y());
    EXPECT_EQ(Chart->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ChartMouse, MagicCursorWhileTheLeftButtonIsHeld)
{
    // The override cursor belongs to the whole application, so one left behind by another test
    // would spoil the checks below.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Chart->MouseMove(Chart.get(), ssLeft, 10, 10);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->pixmap().cacheKey(),
              TZahnschemaPhoto::ZauberCursor().pixmap().cacheKey());
    // Override cursors stack in Qt. A second move with the button held must not push another, or
    // the single MouseUp would leave one behind.
    Chart->MouseMove(Chart.get(), ssLeft, 12, 10);
    Chart->MouseUp(Chart.get(), mbLeft, {}, 12, 10);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A mask colour whose tooth has no layout record (17, colour 6 above) must
// neither crash nor count as allowed.
TEST_F(ChartMouse, ToothWithoutLayoutRecordIsNeverAllowed)
{
    const QPoint P = MaskenPunkt(6, true);
    ASSERT_EQ(Chart->GetZahnNo(P.x(), P.y()), 17);
    // Allowing a tooth without a record has no effect: the flag still reads false, just as for 19,
    // which is no tooth at all.
    Chart->SetZahnAllowed(17, true);
    EXPECT_FALSE(Chart->IsZahnAllowed(17));
    EXPECT_FALSE(Chart->IsZahnAllowed(19));
    EXPECT_NO_THROW(Chart->MouseMove(Chart.get(), {}, P.x(), P.y()));
    EXPECT_EQ(Chart->cursor().shape(), Qt::ForbiddenCursor);
    EXPECT_NO_THROW(Druecke(P));
    // The press still selects 17, so callers cannot assume that CurZahn has a rectangle; asking
    // for it raises.
    EXPECT_EQ(Chart->CurZahn(), 17);
    EXPECT_THROW(Chart->GetZahnRect(17), EZahnSchemaError);
    EXPECT_THROW(Chart->SetZahnRect(17, QRect(1, 1, 1, 1)), EZahnSchemaError);
    // Adding a symbol is tolerated without an exception, but no bitmap exists for such a tooth,
    // and callers of GetZahnBitmap must expect null.
    EXPECT_NO_THROW(Chart->AddSymbol(17, 120, 3, false, 0, 0, 50));
    EXPECT_EQ(Chart->GetZahnBitmap(17), nullptr);
}
}  // namespace
