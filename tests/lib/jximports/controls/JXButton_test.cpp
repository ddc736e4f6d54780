/*
 * Sends made-up mouse events to two kinds of button, draws the buttons into images and compares
 * pixels, sizes and state with values worked out by hand. The helpers in the unnamed namespace
 * make plain pictures, deliver enter, leave, press and release events straight to a widget, and
 * find the area a colour covers. A typical pixel test sets up a button, renders it and reads
 * single points, taking Unpainted to mean that the button drew nothing there. Tests share no
 * widgets, but within a test the hover and check states last from step to step, so the order of
 * events matters.
 */
#include "lib/jximports/controls/JXButton.h"
#include "lib/jximports/controls/JXHintButton.h"

#include "tests/support/RenderCheck.h"

#include <QEnterEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// Expected wherever a button leaves a pixel alone, which tells a skipped frame apart from one
// painted in the face colour.
const QColor Unpainted(255, 0, 255);
const QColor Black(0, 0, 0);
const QColor Grey80(0x80, 0x80, 0x80);
const QColor GreyE0(0xE0, 0xE0, 0xE0);

TPicture Solid(int W, int H, const QColor& C)
{
    QImage I(W, H, QImage::Format_RGB32);
    I.fill(C);
    TPicture P;
    P.SetBitmap(I);
    return P;
}

// sendEvent delivers before it returns, so the button already counts as hovered on the next line.
// That lasts until Leave is called; the real cursor does not move.
void Enter(QWidget& W)
{
    QEnterEvent E(QPointF(3, 3), QPointF(3, 3), W.mapToGlobal(QPointF(3, 3)));
    QApplication::sendEvent(&W, &E);
}

void Leave(QWidget& W)
{
    QEvent E(QEvent::Leave);
    QApplication::sendEvent(&W, &E);
}

// The two button arguments differ in meaning: the first is the button that caused the event, the
// second the buttons held afterwards. A press therefore names the left button in both.
void Press(QWidget& W, QPoint At = {5, 5})
{
    QMouseEvent E(QEvent::MouseButtonPress, At, W.mapToGlobal(At), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&W, &E);
}

// After the release no button is held any more, hence NoButton as the second button argument.
void Release(QWidget& W, QPoint At = {5, 5})
{
    QMouseEvent E(QEvent::MouseButtonRelease, At, W.mapToGlobal(At), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&W, &E);
}

// Both halves use the default point (5, 5), so the release lands inside the same widget as the
// press.
void Click(QWidget& W)
{
    Press(W);
    Release(W);
}

// The smallest rectangle holding every pixel of Color inside Area.
QRect BoundsOf(const QImage& Image, const QColor& Color, QRect Area = QRect())
{
    // The default argument is a null rectangle and stands for the whole image.
    if (Area.isNull())
        Area = Image.rect();
    // Uniting with a null rectangle gives the other one, so the first match becomes R itself. If
    // no pixel matches, R stays null, and callers test for that with isNull.
    QRect R;
    // bottom() and right() name the last row and column inside the rectangle, so the loops must
    // include them.
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            if (QColor(Image.pixel(X, Y)).rgb() == Color.rgb())
                R |= QRect(X, Y, 1, 1);
    return R;
}

}  // namespace

// ---- TJXButton: glyph choice ---------------------------------------------------------

TEST(TJXButton, OnlyNormalSetShowsInEveryStateAndDisabledFallsBackToIt)
{
    TJXButtonGlyphs G;
    G.SetPicture(TJXButtonGlyphs::Normal, Solid(4, 4, Qt::red));
    // The four bits run through all 16 state combinations; 5, for example, is enabled and pressed
    // without hover or check.
    for (int Bits = 0; Bits < 16; ++Bits) {
        const bool Enabled = Bits & 1, Hover = Bits & 2, Pressed = Bits & 4, Checked = Bits & 8;
        SCOPED_TRACE(testing::Message() << "enabled " << Enabled << " hover " << Hover << " pressed " << Pressed
                                        << " checked " << Checked);
        EXPECT_EQ(ChooseButtonGlyph(G, Enabled, Hover, Pressed, Checked), TJXButtonGlyphs::Normal);
    }
}

TEST(TJXButton, GlyphChoiceTakesTheStatesPictureAndItsDocumentedFallbacks)
{
    using G_ = TJXButtonGlyphs;
    // Set lists the slots that receive a picture. Expected is the slot to be chosen, or -1 if
    // there is nothing to draw.
    struct Case {
        const char* Name;
        std::vector<int> Set;
        bool Enabled, Hover, Pressed, Checked;
        int Expected;
    };
    // The fallbacks do not all lead straight to Normal: pressed tries the mouse-in picture first,
    // and hover over a checked button stays with Checked. Disabled outranks checked, so
    // NormalDisabled wins there although a Checked picture is set.
    const Case Cases[] = {
        {"disabled takes its own picture", {G_::Normal, G_::NormalDisabled}, false, false, false, false,
         G_::NormalDisabled},
        {"pressed without a mouse-down picture takes the mouse-in one", {G_::Normal, G_::NormalMouseIn}, true, true,
         true, false, G_::NormalMouseIn},
        {"pressed takes the mouse-down picture", {G_::Normal, G_::NormalMouseIn, G_::NormalMouseDown}, true, true,
         true, false, G_::NormalMouseDown},
        {"checked under the mouse without its picture falls back to checked", {G_::Normal, G_::Checked}, true, true,
         false, true, G_::Checked},
        {"checked and disabled without its picture takes the disabled normal one",
         {G_::Normal, G_::NormalDisabled, G_::Checked}, false, false, false, true, G_::NormalDisabled},
        {"hover without a mouse-in picture falls back to normal", {G_::Normal, G_::Checked}, true, true, false,
         false, G_::Normal},
        {"nothing set draws nothing", {}, true, false, false, false, -1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A fresh set for each case, so that pictures from an earlier case cannot hide a wrong
        // fallback.
        TJXButtonGlyphs G;
        for (int I : C.Set)
            G.SetPicture(I, Solid(4, 4, Qt::red));
        EXPECT_EQ(ChooseButtonGlyph(G, C.Enabled, C.Hover, C.Pressed, C.Checked), C.Expected);
    }
}

TEST(TJXButton, EveryPictureWriteAndAssignFireOnChange)
{
    TJXButtonGlyphs A, B;
    int Changes = 0;
    // The comparison adds 1 when the sender is B and 0 otherwise, so a call with the wrong sender
    // would show up as a missing change.
    B.OnChange = [&](TJXButtonGlyphs& Sender) { Changes += &Sender == &B; };
    A.SetPicture(TJXButtonGlyphs::Checked, Solid(3, 3, Qt::blue));
    B.SetPicture(TJXButtonGlyphs::Normal, Solid(2, 2, Qt::red));
    EXPECT_EQ(Changes, 1);
    B.Assign(A);
    // Assign reports once per slot rather than once per call: one change from SetPicture above,
    // plus Count more.
    EXPECT_EQ(Changes, 1 + TJXButtonGlyphs::Count);
    EXPECT_TRUE(B.Empty(TJXButtonGlyphs::Normal)) << "Assign copies the empty slots too";
    EXPECT_EQ(B.Picture(TJXButtonGlyphs::Checked).Width(), 3);
}

// ---- TJXButton: properties and input --------------------------------------------------

TEST(TJXButton, CreatesAt75By25AndCouplesLayoutWithStretching)
{
    TJXButton B;
    EXPECT_EQ(B.size(), QSize(75, 25));
    EXPECT_EQ(B.GlyphLayout(), gaLeft);
    // The two properties pull on each other: stretching moves the layout to the centre, and
    // choosing a side layout such as gaTop turns stretching off again.
    B.SetGlyphStretched(true);
    EXPECT_EQ(B.GlyphLayout(), gaCenter);
    B.SetGlyphLayout(gaTop);
    EXPECT_FALSE(B.GlyphStretched());
    B.SetGlyphStretched(true);
    B.SetGlyphLayout(gaCenter);
    EXPECT_TRUE(B.GlyphStretched()) << "centre keeps the stretching";
}

// tsCheckButton makes each click flip tsChecked. Without it tsChecked is just a starting state:
// the first click clears it and the second does not bring it back.
TEST(TJXButton, CheckButtonTogglesWhileAPlainCheckedButtonLosesItsCheckAtTheFirstClick)
{
    TJXButton Toggle;
    Toggle.SetButtonStyle(tsCheckButton);
    int Clicks = 0;
    Toggle.OnClick = [&](QObject*) { ++Clicks; };
    Click(Toggle);
    EXPECT_TRUE(Toggle.ButtonStyle() & tsChecked);
    Click(Toggle);
    EXPECT_FALSE(Toggle.ButtonStyle() & tsChecked);
    // OnClick fires for the click that clears the check as well as for the one that sets it.
    EXPECT_EQ(Clicks, 2);

    TJXButton Plain;
    Plain.SetButtonStyle(tsChecked);
    Click(Plain);
    EXPECT_FALSE(Plain.ButtonStyle() & tsChecked);
    Click(Plain);
    EXPECT_FALSE(Plain.ButtonStyle() & tsChecked);
}

// Qt reports the second press of a quick pair as MouseButtonDblClick in place of MouseButtonPress.
// A button that ignored this event would see one click and stay checked.
TEST(TJXButton, ADoubleClickIsASecondPressNotADoubleClick)
{
    TJXButton B;
    B.SetButtonStyle(tsCheckButton);
    Click(B);
    QMouseEvent Dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), B.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&B, &Dbl);
    Release(B);
    EXPECT_FALSE(B.ButtonStyle() & tsChecked) << "two clicks toggle twice";
}

TEST(TJXButton, ExplorerStyleFramesOnlyUnderTheMouseAndReportsEnterAndLeave)
{
    TJXButton B;
    Pin(B);
    B.SetBorderStyle(TJXButtonBorderStyle::bsRaised);
    B.SetButtonStyle(tsExplorer);
    std::vector<std::pair<bool, bool>> Events;  // enter?, IsDown
    B.OnMouseEnter = [&](QObject*, bool Down) { Events.push_back({true, Down}); };
    B.OnMouseLeave = [&](QObject*, bool Down) { Events.push_back({false, Down}); };
    // No enter event has arrived yet, so the explorer style leaves even the corner pixel
    // untouched.
    EXPECT_EQ(At(Render(B), 0, 0), Unpainted);
    Enter(B);
    const QImage Hovered = Render(B);
    EXPECT_EQ(At(Hovered, 0, 0), Highlight3D);
    // (74, 24) is the last pixel of the default 75 by 25 button.
    EXPECT_EQ(At(Hovered, 74, 24), Shadow3D);
    Leave(B);
    EXPECT_EQ(At(Render(B), 0, 0), Unpainted);
    // This must stop the test on failure, since the next lines index the vector and would read
    // past its end.
    ASSERT_EQ(Events.size(), 2u);
    EXPECT_EQ(Events[0], std::make_pair(true, false));
    EXPECT_EQ(Events[1], std::make_pair(false, false));
}

// In the form designer no mouse passes over a button: the explorer style
// keeps its frame there, or a dropped one could not be seen.
TEST(TJXButton, ExplorerStyleKeepsItsFrameInTheFormDesigner)
{
    TJXButton B;
    Pin(B);
    B.SetBorderStyle(TJXButtonBorderStyle::bsRaised);
    B.SetButtonStyle(tsExplorer);
    // No enter event is sent here, so the frame seen below comes from design mode alone; switching
    // it off makes the frame vanish again.
    B.SetDesigning(true);
    const QImage Shown = Render(B);
    EXPECT_EQ(At(Shown, 0, 0), Highlight3D);
    EXPECT_EQ(At(Shown, 74, 24), Shadow3D);
    B.SetDesigning(false);
    EXPECT_EQ(At(Render(B), 0, 0), Unpainted);
}

TEST(TJXButton, CaptionWrapsAtBlanksAndALongWordStandsAlone)
{
    const QFont F = PinnedFont();
    const QFontMetrics FM(F);
    // Wide enough for two short words but not for a third, whatever the font's real widths are.
    const int W = FM.horizontalAdvance(QStringLiteral("ab cd")) + 1;
    // Each returned line ends in a blank, even the last one, where the input has none.
    EXPECT_EQ(WrapButtonCaption(FM, QStringLiteral("ab cd ef"), W),
              QStringList({QStringLiteral("ab cd "), QStringLiteral("ef ")}));
    // The long word is wider than W yet is not split: the line before it is closed, and the word
    // after it starts a new one.
    EXPECT_EQ(WrapButtonCaption(FM, QStringLiteral("ab Donaudampfschiff cd"), W),
              QStringList({QStringLiteral("ab "), QStringLiteral("Donaudampfschiff "), QStringLiteral("cd ")}));
    EXPECT_EQ(WrapButtonCaption(FM, QStringLiteral("ab  cd ef"), W),
              QStringList({QStringLiteral("ab "), QStringLiteral("cd ef ")}))
        << "the empty word after two blanks takes the rest whole";
}

// ---- TJXButton: pixels ------------------------------------------------------------------

TEST(TJXButton, BorderStylesDrawTheirFrameColours)
{
    enum Look { Normal, Sunk, FlatLook };
    // The Outer colours are read at (0, 0) and (74, 24), the Inner ones one pixel further in at
    // (1, 1) and (73, 23). The other two corners are left out because light and dark edges meet
    // there.
    struct Case {
        const char* Name;
        TJXButtonBorderStyle Style;
        Look State;
        QColor OuterTL, OuterBR, InnerTL, InnerBR;
    };
    using S = TJXButtonBorderStyle;
    // Inner is the second ring; Unpainted shows where a style shrinks the
    // rectangle without drawing, Face where the background begins.
    const Case Cases[] = {
        {"standard", S::bsStandard, Normal, Highlight3D, Black, GreyE0, Shadow3D},
        {"standard sunken", S::bsStandard, Sunk, Grey80, Grey80, Unpainted, Unpainted},
        {"standard has no flat look", S::bsStandard, FlatLook, Highlight3D, Black, GreyE0, Shadow3D},
        {"raised", S::bsRaised, Normal, Highlight3D, Shadow3D, Face, Face},
        {"raised sunken", S::bsRaised, Sunk, Shadow3D, Highlight3D, Face, Face},
        {"raised flat", S::bsRaised, FlatLook, Unpainted, Unpainted, Face, Face},
        {"inset", S::bsInset, Normal, Shadow3D, Highlight3D, Highlight3D, Shadow3D},
        {"inset sunken", S::bsInset, Sunk, Black, Highlight3D, Grey80, Unpainted},
        {"inset flat", S::bsInset, FlatLook, Unpainted, Unpainted, Unpainted, Unpainted},
        {"single", S::bsSingle, Normal, Black, Black, Face, Face},
        {"single sunken", S::bsSingle, Sunk, Black, Black, Face, Face},
        {"palette", S::bsPalette, Normal, Highlight3D, Black, GreyE0, Shadow3D},
        {"palette sunken", S::bsPalette, Sunk, Black, Highlight3D, Shadow3D, GreyE0},
        {"palette flat", S::bsPalette, FlatLook, Unpainted, Unpainted, Unpainted, Unpainted},
        {"none", S::bsNone, Normal, Face, Face, Face, Face},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A new button per case, so no style bits carry over from the case before.
        TJXButton B;
        Pin(B);
        B.SetBorderStyle(C.Style);
        // The checked state gives the sunken look without any mouse event.
        if (C.State == Sunk)
            B.SetButtonStyle(tsChecked);
        // Without an enter event the explorer style stays in its flat look, if the border style
        // has one; bsStandard keeps its normal frame.
        if (C.State == FlatLook)
            B.SetButtonStyle(tsExplorer);
        const QImage I = Render(B);
        EXPECT_EQ(At(I, 0, 0), C.OuterTL);
        EXPECT_EQ(At(I, 74, 24), C.OuterBR);
        EXPECT_EQ(At(I, 1, 1), C.InnerTL);
        EXPECT_EQ(At(I, 73, 23), C.InnerBR);
    }
}

TEST(TJXButton, PressedUnderTheMouseShiftsGlyphAndTextByOnePixel)
{
    TJXButton B;
    Pin(B);
    B.resize(120, 40);
    B.SetBorderStyle(TJXButtonBorderStyle::bsRaised);
    B.SetGlyphLayout(gaTop);
    B.Glyphs().SetPicture(TJXButtonGlyphs::Normal, Solid(4, 4, Qt::red));
    B.SetText(QStringLiteral("Ok"));
    const QImage Up = Render(B);
    // Inside the one-pixel frame (1, 1, 119, 39): x centred, y at the top.
    EXPECT_EQ(BoundsOf(Up, Qt::red), QRect(1 + (118 - 4) / 2, 1, 4, 4));
    const QRect TextUp = BoundsOf(Up, WindowText);
    // Checks that caption pixels were found at all before their shift is measured.
    ASSERT_FALSE(TextUp.isNull());
    Press(B);
    const QImage Down = Render(B);
    // The glyph moves from x = 1 + 57 = 58, y = 1 to x = 59, y = 2 and keeps its size. The picture
    // is taken before the release, while the button is still held.
    EXPECT_EQ(BoundsOf(Down, Qt::red), QRect(1 + (118 - 4) / 2 + 1, 2, 4, 4));
    EXPECT_EQ(BoundsOf(Down, WindowText), TextUp.translated(1, 1));
    Release(B);
}

TEST(TJXButton, CheckedCheckButtonShowsTheDitherPattern)
{
    TJXButton B;
    Pin(B);
    B.SetBorderStyle(TJXButtonBorderStyle::bsRaised);
    B.SetButtonStyle(tsCheckButton | tsChecked);
    // Hides the caption so that its pixels cannot cover the sampled points.
    B.SetShowText(false);
    const QImage I = Render(B);
    // The pattern starts at the inside's corner (1, 1) with a grey pixel.
    EXPECT_EQ(At(I, 1, 1), GreyE0);
    // Grey and white alternate like a chessboard: points with an even coordinate sum are grey,
    // such as (2, 2) and (73, 23), and those with an odd sum are white, such as (2, 1) and (3, 2).
    EXPECT_EQ(At(I, 2, 1), QColor(Qt::white));
    EXPECT_EQ(At(I, 2, 2), GreyE0);
    EXPECT_EQ(At(I, 3, 2), QColor(Qt::white));
    EXPECT_EQ(At(I, 73, 23), GreyE0);
    B.SetButtonStyle(tsCheckButton);
    EXPECT_EQ(At(Render(B), 2, 1), Face) << "unchecked: plain background";
}

TEST(TJXButton, PatternFollowsEverySizeChange)
{
    TJXButton B;
    B.SetBounds(0, 0, 31, 7);
    // After SetBounds the pattern is read without drawing first; after the plain resize below it
    // is read once the button has been rendered.
    EXPECT_EQ(B.Pattern().size(), QSize(31, 7));
    B.resize(40, 12);
    Render(B);
    EXPECT_EQ(B.Pattern().size(), QSize(40, 12));
    // The last pixel of the new size has the even sum 39 + 11 = 50 and is grey, its left neighbour
    // is white. The enlarged area is thus really filled, not just allocated.
    EXPECT_EQ(QColor(B.Pattern().pixel(39, 11)), GreyE0);
    EXPECT_EQ(QColor(B.Pattern().pixel(38, 11)), QColor(Qt::white));
}

TEST(TJXButton, DisabledCaptionIsEmbossed)
{
    TJXButton B;
    Pin(B);
    // A frame would use the same shadow and highlight colours as the embossed text and spoil the
    // bounds measured below.
    B.SetBorderStyle(TJXButtonBorderStyle::bsNone);
    B.SetText(QStringLiteral("Hallo"));
    B.setEnabled(false);
    const QImage I = Render(B);
    const QRect Dark = BoundsOf(I, Shadow3D);
    const QRect Light = BoundsOf(I, Highlight3D);
    ASSERT_FALSE(Dark.isNull());
    ASSERT_FALSE(Light.isNull());
    // The light copy sits one pixel right of and below the dark one. Its last row and column lie
    // outside the dark text's bounds and cannot be covered by it, which makes this corner
    // dependable.
    EXPECT_EQ(Light.bottomRight(), Dark.bottomRight() + QPoint(1, 1));
    EXPECT_EQ(Count(I, I.rect(), WindowText), 0);
}

TEST(TJXButton, ReviewPictureOfEveryBorderStyleAndState)
{
    QWidget Sheet;
    Pin(Sheet);
    // Six columns of 80 and four rows of 30 hold the 75 by 25 buttons with gaps of 5; the extra 5
    // is the margin at the far edges.
    Sheet.resize(6 * 80 + 5, 4 * 30 + 5);
    const char* States[] = {"normal", "sunken", "flat", "disabled"};
    for (int S = 0; S < 6; ++S)
        for (int St = 0; St < 4; ++St) {
            // The sheet is the parent and deletes the buttons when it goes out of scope.
            auto* B = new TJXButton(&Sheet);
            B->move(5 + S * 80, 5 + St * 30);
            // Relies on the border styles being numbered 0 to 5. Another style would need a higher
            // loop limit and a wider sheet.
            B->SetBorderStyle(static_cast<TJXButtonBorderStyle>(S));
            B->SetText(QString::fromLatin1(States[St]));
            B->Glyphs().SetPicture(TJXButtonGlyphs::Normal, Solid(8, 8, QColor(0, 0, 160)));
            B->SetGlyphIndent(3);
            // Both bits together also bring the dither pattern into the background of the sunken
            // row.
            if (St == 1)
                B->SetButtonStyle(tsChecked | tsCheckButton);
            if (St == 2)
                B->SetButtonStyle(tsExplorer);
            B->setEnabled(St != 3);
        }
    SaveForReview(Render(Sheet, Window), QStringLiteral("TJXButton_styles"));
}

// ---- TJXHintButton -------------------------------------------------------------------

TEST(TJXHintButton, GlyphCountFollowsTheStripAndIsCappedOnlyWhenWritten)
{
    TJXHintButton B;
    EXPECT_EQ(B.size(), QSize(100, 25));
    B.SetGlyphCount(2);
    EXPECT_EQ(B.GlyphCount(), 0) << "no glyph, no cells";
    // Assigning a strip sets the count to width over height when that divides evenly: 64 / 16 = 4.
    // The next strip gives 40 / 16 = 2.5, so the old count stays.
    B.SetGlyph(TBitmap(64, 16, pf24bit));
    EXPECT_EQ(B.GlyphCount(), 4) << "the strip rule is not capped";
    B.SetGlyph(TBitmap(40, 16, pf24bit));
    EXPECT_EQ(B.GlyphCount(), 4) << "an inexact strip leaves the count";
    // The limit of 3 applies to a count written directly, while the strip above was allowed to set
    // 4.
    B.SetGlyphCount(5);
    EXPECT_EQ(B.GlyphCount(), 3);
    B.SetGlyph(TBitmap());
    EXPECT_EQ(B.GlyphCount(), 0);
}

TEST(TJXHintButton, OfAFourCellStripOnlyTheFirstThreeCellsAreEverDrawn)
{
    const QColor Cells[4] = {QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200), QColor(200, 200, 0)};
    QImage Strip(64, 16, QImage::Format_RGB32);
    for (int C = 0; C < 4; ++C)
        for (int Y = 0; Y < 16; ++Y)
            for (int X = 0; X < 16; ++X)
                Strip.setPixel(C * 16 + X, Y, Cells[C].rgb());
    // Without this pixel the transparent colour would be that of the first cell, and the cell
    // would disappear from the picture.
    Strip.setPixel(0, 15, qRgb(1, 2, 3));  // the transparent colour, seen nowhere else
    QWidget Parent;
    Pin(Parent);
    auto* B = new TJXHintButton(&Parent);
    Parent.resize(B->size());
    B->SetGlyph(TBitmap(Strip, pf24bit));
    ASSERT_EQ(B->GlyphCount(), 4);
    struct Case {
        const char* Name;
        bool Enabled, Hover;
        int Cell;
    };
    for (const Case& C : {Case{"normal", true, false, 0}, Case{"disabled", false, false, 1},
                          Case{"under the mouse", true, true, 2}}) {
        SCOPED_TRACE(C.Name);
        B->setEnabled(C.Enabled);
        if (C.Hover)
            Enter(*B);
        const QImage I = Render(Parent);
        // Looks for all four colours each time, so a wrong cell drawn beside the right one fails
        // too. No case expects index 3, so the fourth cell must stay hidden throughout.
        for (int Cell = 0; Cell < 4; ++Cell)
            EXPECT_EQ(Count(I, I.rect(), Cells[Cell]) > 0, Cell == C.Cell) << "cell " << Cell + 1;
        // The same button serves all cases, so hover has to be cleared before the next one.
        Leave(*B);
    }
}

TEST(TJXHintButton, OneButtonGoingDownReleasesTheOthersOnItsParent)
{
    QWidget Parent, Elsewhere;
    TJXHintButton* B[3];
    // The loop variable is a reference to the pointer, so the assignment fills the array and not a
    // copy.
    for (auto*& Button : B)
        Button = new TJXHintButton(&Parent);
    auto* Stranger = new TJXHintButton(&Elsewhere);
    // Goes down first, so it has to outlast every change made to the other group below.
    Stranger->Check();
    B[0]->Check();
    EXPECT_TRUE(B[0]->Down());
    // SetDown, Check and a mouse click all release the siblings; each way is tried once.
    B[2]->SetDown(true);
    EXPECT_FALSE(B[0]->Down());
    EXPECT_TRUE(B[2]->Down());
    Click(*B[1]);
    EXPECT_TRUE(B[1]->Down());
    EXPECT_FALSE(B[2]->Down());
    EXPECT_TRUE(Stranger->Down()) << "another parent's buttons are not touched";
    // Clicking the button that is down raises it again, so a group may end up with no button down.
    Click(*B[1]);
    EXPECT_FALSE(B[1]->Down()) << "a click toggles";
}

TEST(TJXHintButton, ReviewPictureOfThreeButtonsWithOneDown)
{
    QWidget Parent;
    Pin(Parent);
    // The 100 pixel wide buttons start at 5, 110 and 215; the last ends at 315, which leaves a
    // margin of 5.
    Parent.resize(320, 35);
    const char* Texts[] = {"Erste", "Zweite", "Dritte Taste"};
    QImage Strip(48, 16, QImage::Format_RGB32);
    // The diagonals run from (3, 3) to (12, 12) in each cell, so the strip's bottom left pixel
    // keeps this fill and supplies the transparent colour.
    Strip.fill(QColor(255, 0, 255));
    for (int C = 0; C < 3; ++C)
        for (int I = 3; I < 13; ++I)
            Strip.setPixel(C * 16 + I, I, QColor(C == 1 ? 128 : 0, 0, C == 2 ? 255 : 0).rgb());
    for (int I = 0; I < 3; ++I) {
        auto* B = new TJXHintButton(&Parent);
        B->move(5 + I * 105, 5);
        B->SetCaption(QString::fromLatin1(Texts[I]));
        B->SetGlyph(TBitmap(Strip, pf24bit));
    }
    // Children are listed in the order they were created, so index 1 is the button captioned
    // "Zweite".
    Parent.findChildren<TJXHintButton*>()[1]->Check();
    SaveForReview(Render(Parent, Window), QStringLiteral("TJXHintButton_group"));
}
