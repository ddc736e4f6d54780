// The tab strip: index rules, tab widths and the visible range, clicks on
// overlapping tabs, scroll buttons, keys, accelerators, hints and painting.
#include "lib/jximports/controls/JXTabSet.h"

#include "lib/jximports/system/MsgResponder.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// These captions hold neither "=" nor "&", so the tabs have no hint and no accelerator.
QStringList Names(int Count)
{
    QStringList L;
    for (int I = 0; I < Count; ++I)
        L << QStringLiteral("Tab %1").arg(I);
    return L;
}

// The event goes straight to the widget and is handled before the call returns, without moving the
// real cursor. A move carries no pressed button and so counts as hovering; a release reports the
// left button as its cause but no button as still held.
void Mouse(QWidget& W, QEvent::Type Type, QPoint At)
{
    QMouseEvent E(Type, At, W.mapToGlobal(At), Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&W, &E);
}

void Click(QWidget& W, QPoint At)
{
    Mouse(W, QEvent::MouseButtonPress, At);
    Mouse(W, QEvent::MouseButtonRelease, At);
}

// Sends just the key press, to exactly the widget given. Accelerator tests pass the form as W and
// also need Text, the character the key would type.
void Key(QWidget& W, int K, Qt::KeyboardModifiers Mods = {}, const QString& Text = {})
{
    QKeyEvent E(QEvent::KeyPress, K, Mods, Text);
    QApplication::sendEvent(&W, &E);
}

// Tabs of a fixed width 40 with slants of 8: each tab is 56 wide and the next
// one starts 49 further right.
void FixedTabs(TJXCustomTabSet& T, int Count, int Width)
{
    // Normal and selected font are set to the same pinned font, so selecting a tab does not change
    // any measured text. Neighbouring tabs overlap by 56 - 49 = 7 pixels.
    RenderCheck::Pin(T);
    T.SetFontTab(T.font());
    T.SetFontSel(T.font());
    T.resize(Width, 19);
    T.SetTabWidth(40);
    T.SetTabs(Names(Count));
}

}  // namespace

TEST(TJXTabSet, StartsWithThePublishedDefaults)
{
    // An empty strip has index 0 but a last visible tab of -1, so Index() alone does not tell
    // whether there is a tab.
    TJXTabSet T;
    EXPECT_EQ(T.size(), QSize(300, 19));
    EXPECT_EQ(T.Index(), 0);
    EXPECT_FALSE(T.AutoSize());
    EXPECT_EQ(T.ItemsColor(), clBtnFace);
    EXPECT_EQ(T.ItemsSelColor(), clWindow);
    EXPECT_EQ(T.ItemsSelFocusColor(), clWindow);
    EXPECT_EQ(T.ItemHeight(), 17);
    EXPECT_EQ(T.ItemWidth(), 0);
    EXPECT_EQ(T.ItemDiag(), 8);
    EXPECT_TRUE(T.Indeterminate());
    EXPECT_TRUE(T.HotTrack());
    EXPECT_EQ(T.Margin(), 0);
    EXPECT_EQ(T.MarginLeft(), 0);
    EXPECT_EQ(T.MarginRight(), 0);
    EXPECT_EQ(T.TextAlignment(), taCenter);
    EXPECT_EQ(T.TextMargin(), 4);
    EXPECT_FALSE(T.TextWordWrap());
    EXPECT_FALSE(T.ShowButtons());
    EXPECT_FALSE(T.ShowMargins());
    EXPECT_FALSE(T.StandAlone());
    EXPECT_FALSE(T.TabStop());
    EXPECT_EQ(T.Color(), clWindow);
    EXPECT_EQ(T.LastVisibleTab(), -1);
    EXPECT_EQ(T.OverTopHeight(), 0);
    EXPECT_EQ(T.RepeatTimer()->interval(), 250);
    EXPECT_FALSE(T.RepeatTimer()->isActive());
    // The pattern is an 8 × 8 chessboard: light where x and y are both even or both odd, the face
    // colour elsewhere.
    const QColor Face = ColorToQColor(clBtnFace), Light = ColorToQColor(clBtnHighlight);
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8; ++X)
            EXPECT_EQ(T.Pattern().pixelColor(X, Y), X % 2 == Y % 2 ? Light : Face) << X << "," << Y;
}

TEST(TJXTabSet, IndexIsClampedAndOnChangeSeesTheOldOne)
{
    TJXTabSet T;
    T.SetIndex(3);
    EXPECT_EQ(T.Index(), 0) << "an empty list stays at 0";
    T.SetTabs(Names(3));
    QList<std::pair<int, int>> Seen;  // index held by the control, index announced
    // The handler runs before the new index is stored, so it can still read the old one from the
    // control. For SetIndex(5) with three tabs it sees 0 held and 2 announced: the value is
    // clamped first. The later SetIndex(2) is no change and stays silent.
    T.OnChange = [&](QObject*, std::int16_t New) { Seen << std::pair{int(T.Index()), int(New)}; };
    T.SetIndex(5);
    EXPECT_EQ(T.Index(), 2);
    T.SetIndex(2);
    EXPECT_EQ(Seen, (QList<std::pair<int, int>>{{0, 2}}));
}

TEST(TJXTabSet, CaptionsAreMeasuredWithoutTheirAcceleratorMarks)
{
    TJXTabSet T;
    RenderCheck::Pin(T);
    T.SetFontTab(T.font());
    T.SetFontSel(T.font());
    T.SetTabs({QStringLiteral("&Datei=Dateien öffnen"), QStringLiteral("A&&B")});
    const QFontMetrics M(T.font());
    // The full width is the text's advance plus 1, a text margin of 4 on both sides and a slant of
    // 8 on both sides. The "&" and everything from the "=" on do not count, while a doubled "&&"
    // is measured as one "&".
    EXPECT_EQ(T.TabFullWidth(0), M.horizontalAdvance(QStringLiteral("Datei")) + 1 + 2 * 4 + 2 * 8);
    EXPECT_EQ(T.TabFullWidth(1), M.horizontalAdvance(QStringLiteral("A&B")) + 1 + 2 * 4 + 2 * 8);
    // Left-justified text needs one margin instead of two, which makes the tab 4 pixels narrower.
    T.SetTextAlignment(taLeftJustify);
    EXPECT_EQ(T.TabFullWidth(0), M.horizontalAdvance(QStringLiteral("Datei")) + 1 + 4 + 2 * 8);
    // The mark is dropped for measuring alone; TabCaption still returns it, and the accelerator
    // depends on it.
    EXPECT_EQ(T.TabCaption(0), QStringLiteral("&Datei"));
    EXPECT_EQ(T.TabHint(0), QStringLiteral("Dateien öffnen"));
}

TEST(TJXTabSet, SettersKeepTheirSpecialRules)
{
    TJXTabSet T;
    // Odd slants are rounded up to the next even number. As 8 is also the default, 9 becoming 10
    // is the case that proves the rounding.
    T.SetTabDiag(7);
    EXPECT_EQ(T.ItemDiag(), 8);
    T.SetTabDiag(9);
    EXPECT_EQ(T.ItemDiag(), 10);
    T.SetTextWordWrap(true);
    EXPECT_FALSE(T.TextWordWrap()) << "no word wrap without a fixed width";
    // Order matters: the fixed width has to be there before word wrap is switched on, and going
    // back to width 0 switches the wrap off again.
    T.SetTabWidth(60);
    T.SetTextWordWrap(true);
    EXPECT_TRUE(T.TextWordWrap());
    T.SetTabWidth(0);
    EXPECT_FALSE(T.TextWordWrap());
    RenderCheck::Pin(T);
    T.SetFontTab(RenderCheck::PinnedFont(20));
    // With AutoSize the tab height follows the font: its height plus 4, in place of the default
    // 17.
    T.SetAutoSize(true);
    EXPECT_EQ(T.ItemHeight(), QFontMetrics(RenderCheck::PinnedFont(20)).height() + 4);
}

TEST(TJXTabSet, ALongCaptionInAFixedWidthLosesItsEndButKeepsTwoCharacters)
{
    TJXTabSet T;
    RenderCheck::Pin(T);
    T.SetFontTab(T.font());
    T.SetFontSel(T.font());
    T.SetTabs({QStringLiteral("Buchhaltungsübersicht")});
    T.SetTabWidth(40);
    const QFontMetrics M(T.font());
    const QString Fitted = T.CaptionToFit(0);
    EXPECT_TRUE(QStringLiteral("Buchhaltungsübersicht").startsWith(Fitted));
    // The room for the text is the fixed width less 1, so 39 pixels. The result must be the
    // longest beginning that fits: it stays within 39, and one more character would pass it. No
    // ellipsis is added.
    EXPECT_LE(M.horizontalAdvance(Fitted), 40 - 1);
    EXPECT_GT(M.horizontalAdvance(QStringLiteral("Buchhaltungsübersicht").left(Fitted.size() + 1)), 40 - 1);
    // Not even one letter need fit into 3 pixels, but two characters are kept as the lower limit.
    T.SetTabWidth(3);
    EXPECT_EQ(T.CaptionToFit(0), QStringLiteral("Bu"));
}

TEST(TJXTabSet, PageKeysMoveByTheVisibleTabsWithoutWrapping)
{
    TJXTabSet T;
    // Four tabs fit: tab 3 ends at 147 + 56 = 203, while tab 4 would end at 252, beyond 230. A
    // page key therefore moves by 4, from 1 to 5.
    FixedTabs(T, 10, 230);
    ASSERT_EQ(T.FirstVisibleTab(), 0);
    ASSERT_EQ(T.LastVisibleTab(), 3);
    T.SetIndex(1);
    Key(T, Qt::Key_PageDown);
    EXPECT_EQ(T.Index(), 5);
    EXPECT_EQ(T.LastVisibleTab(), 5) << "the range follows the index";
    const struct { int Key; int Expected; } Steps[] = {
        {Qt::Key_End, 9}, {Qt::Key_Right, 9}, {Qt::Key_Down, 9}, {Qt::Key_PageUp, 5}, {Qt::Key_Home, 0},
        {Qt::Key_Left, 0}, {Qt::Key_Up, 0}, {Qt::Key_Right, 1}};
    // The steps build on each other, each starting from the index the last one left. From 9, Right
    // and Down have nowhere to go; PageUp gives 9 - 4 = 5, and Home, Left and Up end at 0 in the
    // same way.
    for (const auto& S : Steps) {
        Key(T, S.Key);
        EXPECT_EQ(T.Index(), S.Expected) << S.Key;
    }
}

// Where two tabs overlap, the left one covers its right neighbour, except that the selected tab
// covers both. A hit test must follow this drawing order, or a click would select a tab other than
// the one seen there. A point that lies in no tab leaves the index alone.
TEST(TJXTabSet, AClickSelectsTheTabLyingOnTopAtThatPoint)
{
    // Tab I starts at 49 × I; its top runs from there 56 wide at y 2 (the tab
    // height 17 is odd), its bottom from 49 × I + 8 to 49 × I + 48 at y 18.
    const struct { const char* Name; QPoint At; int Before; int Expected; } Rows[] = {
        {"middle of tab 3", {147 + 28, 10}, 0, 3},
        {"top left corner of tab 2", {98 + 2, 3}, 0, 1},        // under tab 1's right half
        {"same point, tab 2 selected", {98 + 2, 3}, 2, 2},       // the selected tab lies on top
        {"same point, tab 1 selected", {98 + 2, 3}, 1, 1},
        {"top right corner of tab 0", {54, 3}, 3, 0},
        {"lower left of tab 1", {49 + 9, 16}, 0, 1},
        {"lower right of tab 0", {47, 16}, 3, 0},
        {"gap between the bottoms", {48, 18}, 4, 4},
        {"right of the last tab", {290, 10}, 4, 4},
    };
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Name);
        // A new strip for each row, so that no selection or scroll position carries over. All five
        // tabs fit, the last ending at 4 × 49 + 56 = 252, and selecting one beforehand does not
        // scroll the strip.
        TJXTabSet T;
        FixedTabs(T, 5, 300);
        T.SetIndex(std::int16_t(R.Before));
        Click(T, R.At);
        EXPECT_EQ(T.Index(), R.Expected);
    }
}

TEST(TJXTabSet, ScrollButtonsStepTheFirstVisibleTabAndRestAtTheEnds)
{
    TJXTabSet T;
    // The two buttons take 33 pixels, which leaves 230 for the tabs and so four visible ones.
    // Without the subtraction a fifth tab would fit into 263.
    FixedTabs(T, 10, 230 + 33);
    T.SetShowButtons(true);
    ASSERT_EQ(T.LastVisibleTab(), 3);
    EXPECT_FALSE(T.CanScroll(-1));
    Click(T, T.ButtonRect(-1).center());
    EXPECT_EQ(T.FirstVisibleTab(), 0);
    // The press itself scrolls by one and starts the repeat; the release is not needed for the
    // step.
    Mouse(T, QEvent::MouseButtonPress, T.ButtonRect(1).center());
    EXPECT_EQ(T.FirstVisibleTab(), 1);
    EXPECT_EQ(T.LastVisibleTab(), 4);
    EXPECT_TRUE(T.RepeatTimer()->isActive());
    // The ticks are called directly, so the test need not wait for the timer. Five of them bring
    // the last visible tab from 4 to 9; the rest must do nothing, and the timer must have been
    // stopped by then.
    for (int I = 0; I < 10; ++I)
        T.RepeatTick();
    EXPECT_EQ(T.LastVisibleTab(), 9);
    EXPECT_FALSE(T.CanScroll(1));
    EXPECT_FALSE(T.RepeatTimer()->isActive()) << "the repeat stops at the end";
    Mouse(T, QEvent::MouseButtonRelease, T.ButtonRect(1).center());
    EXPECT_EQ(T.Index(), 0) << "buttons only scroll";
}

TEST(TJXTabSet, TheAcceleratorOfACaptionSelectsItsTab)
{
    QWidget Form;
    auto* T = new TJXTabSet(&Form);
    T->SetTabs({QStringLiteral("&Datei"), QStringLiteral("&Bearbeiten"), QStringLiteral("A&&nsicht")});
    T->SetTabStop(true);
    int Clicks = 0;
    T->OnClick = [&](QObject*) { ++Clicks; };
    Form.show();
    // The key goes to the form, not to the strip, which must still react to it. Selecting by
    // accelerator also fires OnClick, as the count shows.
    Key(Form, Qt::Key_B, Qt::AltModifier, QStringLiteral("b"));
    EXPECT_EQ(T->Index(), 1);
    EXPECT_EQ(Clicks, 1);
    Key(Form, Qt::Key_N, Qt::AltModifier, QStringLiteral("n"));
    EXPECT_EQ(T->Index(), 1) << "a doubled & is no accelerator";
    // Called directly, the method returns true when a caption's accelerator matches; the
    // lower-case "d" finds "&Datei".
    EXPECT_TRUE(T->DialogChar(QLatin1Char('d')));
    EXPECT_EQ(T->Index(), 0);
}

TEST(TJXTabSet, HintsDependOnWhereTheMouseIs)
{
    TJXTabSet T;
    FixedTabs(T, 0, 300);
    // Higher than the 19 pixels the strip needs, so that there is an area below the tabs to point
    // at.
    T.resize(300, 30);
    // "Zwei=" has an empty hint, and over that tab the control's own hint is used.
    T.SetTabs({QStringLiteral("Eins=Erster"), QStringLiteral("Zwei="), QStringLiteral("Drei=Dritter")});
    T.SetHint(QStringLiteral("Leiste"));
    const struct { const char* Name; QPoint At; bool ParentColor; const char* Hint; } Rows[] = {
        {"over tab 0", {28, 10}, false, "Erster"},
        {"over a tab without hint", {49 + 28, 10}, false, "Leiste"},
        {"on the top lines", {28, 1}, false, ""},
        {"right of the tabs", {280, 10}, false, "Leiste"},
        {"below the tabs", {28, 25}, false, "Leiste"},
        {"below the tabs, parent colour", {28, 25}, true, ""},
        {"right of the tabs, parent colour", {280, 10}, true, "Leiste"},
    };
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Name);
        // The parent's colour matters just below the tabs, where the hint then disappears; to the
        // right of them the control's hint remains.
        T.SetParentColor(R.ParentColor);
        EXPECT_EQ(T.HintAt(R.At), QString::fromUtf8(R.Hint));
    }
    QRect Area;
    // The optional second argument receives the area for which the hint holds: tab 2 from 98 to
    // 154 over the strip's height. The QRect is built from two corner points, both of which belong
    // to it.
    T.HintAt({49 * 2 + 28, 10}, &Area);
    EXPECT_EQ(Area, QRect(QPoint(98, 0), QPoint(98 + 56, 19)));
    // The empty hint on the top lines depends on some caption having a "=". With plain captions
    // the same point at y 1 gives the control's hint.
    T.SetTabs(Names(3));
    EXPECT_EQ(T.HintAt({28, 1}), QStringLiteral("Leiste")) << "without = the control's hint covers it all";
}

TEST(TJXTabSet, PaintsTheSelectedPatternNormalTabsHotCaptionAndLineEnds)
{
    TJXTabSet T;
    FixedTabs(T, 5, 300);
    T.show();
    // The hot tab is set by this move, so it must come before the rendering; no button is held and
    // tab 0 stays selected.
    Mouse(T, QEvent::MouseMove, {147 + 28, 10});  // over tab 3
    const QImage P = RenderCheck::Render(T);
    const QColor Window = ColorToQColor(clWindow, T.palette()), Light = ColorToQColor(clBtnHighlight, T.palette());
    const QColor Face = ColorToQColor(clBtnFace, T.palette()), Highlight = ColorToQColor(clHighlight, T.palette());
    EXPECT_EQ(RenderCheck::At(P, 10, 10), Light);    // (x + y) even: a pattern pixel
    EXPECT_EQ(RenderCheck::At(P, 11, 10), Window);
    EXPECT_EQ(RenderCheck::At(P, 98 + 10, 10), Face);  // tab 2
    // The rectangle is the inside of tab 3 between its slants, 39 × 15 pixels. Some pixel in the
    // highlight colour is enough, as the exact letter shapes depend on the font; the same area of
    // tab 2 must have none.
    EXPECT_GT(RenderCheck::Count(P, QRect(147 + 9, 2, 39, 15), Highlight), 0) << "hot caption";
    EXPECT_EQ(RenderCheck::Count(P, QRect(98 + 9, 2, 39, 15), Highlight), 0);
    // Right of the last tab, which ends at 252, the strip's two top lines are grey and black at x
    // 280. Their ends differ: white at the far left, black at the far right.
    EXPECT_EQ(RenderCheck::At(P, 0, 0), QColor(255, 255, 255));
    EXPECT_EQ(RenderCheck::At(P, 299, 0), QColor(0, 0, 0));
    EXPECT_EQ(RenderCheck::At(P, 280, 0), QColor(128, 128, 128));
    EXPECT_EQ(RenderCheck::At(P, 280, 1), QColor(0, 0, 0));

    T.SetIndeterminate(false);
    const QImage Plain = RenderCheck::Render(T);
    EXPECT_EQ(RenderCheck::At(Plain, 10, 10), Window);
}

TEST(TJXTabSet, ReviewPicturesOfAScrolledStripWithButtons)
{
    QWidget Form;
    RenderCheck::Pin(Form);
    Form.resize(320, 50);
    auto* T = new TJXTabSet(&Form);
    T->setGeometry(5, 5, 300, 19);
    T->SetFontTab(Form.font());
    T->SetFontSel(Form.font());
    T->SetTabs({"Kunden", "Aufträge", "Rechnungen", "Lager", "Personal", "Termine", "Berichte", "Einstellungen",
                "Hilfe", "Info"});
    T->SetShowButtons(true);
    T->SetTabStop(true);
    T->SetIndex(3);
    // Read after SetIndex, since selecting a tab can scroll the strip by itself.
    const int Before = T->FirstVisibleTab();
    Click(*T, T->ButtonRect(1).center());
    Form.show();
    RenderCheck::SaveForReview(RenderCheck::Render(Form), QStringLiteral("tabset_scrolled"));
    // The second picture needs the active window, or the strip would not get the focus. The final
    // check also shows that taking the focus does not scroll back to the selected tab.
    QApplication::setActiveWindow(&Form);
    T->setFocus();
    RenderCheck::SaveForReview(RenderCheck::Render(Form), QStringLiteral("tabset_scrolled_focused"));
    EXPECT_EQ(T->FirstVisibleTab(), Before + 1);
}

TEST(TJXTabSet, MouseEnterAndLeaveAreAnnounced)
{
    TJXTabSet T;
    QStringList Seen;
    T.OnMouseEnter = [&](QObject*) { Seen << QStringLiteral("enter"); };
    T.OnMouseLeave = [&](QObject*) { Seen << QStringLiteral("leave"); };
    QEnterEvent Enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&T, &Enter);
    QEvent Leave(QEvent::Leave);
    QApplication::sendEvent(&T, &Leave);
    // A disabled strip stays silent: the second enter event adds nothing to the list.
    T.setEnabled(false);
    QApplication::sendEvent(&T, &Enter);
    EXPECT_EQ(Seen, (QStringList{"enter", "leave"}));
}

TEST(TJXTabSet, AnOwnerDrawnTabKeepsItsCaptionWhenItSaysSo)
{
    TJXTabSet T;
    FixedTabs(T, 3, 300);
    T.show();
    QList<QRect> Rects;
    // DrawDefault is how the handler answers: with false, as for tab 1, the strip leaves out its
    // own caption. The handler is called for the selected tab as well, once per tab from left to
    // right.
    T.OnDrawTab = [&](QObject*, std::int16_t Tab, std::int16_t Selected, QPainter&, QRect R, bool& DrawDefault) {
        EXPECT_EQ(Selected, 0);
        Rects << R;
        DrawDefault = Tab != 1;
    };
    const QImage P = RenderCheck::Render(T);
    ASSERT_EQ(Rects.size(), 3);
    // The handler gets the area between the slants, one pixel in from each: x 58 to 96 and y 2 to
    // 16 for tab 1.
    EXPECT_EQ(Rects[1], QRect(QPoint(49 + 9, 2), QPoint(49 + 56 - 9, 16)));
    const QColor Ink = ColorToQColor(clWindowText, T.palette());
    EXPECT_EQ(RenderCheck::Count(P, Rects[1], Ink), 0);
    EXPECT_GT(RenderCheck::Count(P, Rects[2], Ink), 0);
}

TEST(TJXTabSet, ShowMarginsDrawsAScrolledOutNeighbourOverTheFirstTab)
{
    TJXTabSet T;
    FixedTabs(T, 10, 230 + 33);
    T.SetShowButtons(true);
    T.SetIndex(5);
    T.show();
    // Scrolls one step left, away from the selected tab. The first visible tab must still be above
    // 0, because the neighbour to be drawn is a tab scrolled out to the left.
    Click(T, T.ButtonRect(-1).center());
    ASSERT_GT(T.FirstVisibleTab(), 0);
    const QColor Black(0, 0, 0);
    EXPECT_EQ(RenderCheck::At(RenderCheck::Render(T), 0, 2), Black);
    T.SetShowMargins(true);
    // The right part of the scrolled-out neighbour now covers the first tab's upper left corner,
    // just as overlapping tabs do inside the strip.
    EXPECT_NE(RenderCheck::At(RenderCheck::Render(T), 0, 2), Black);
    EXPECT_EQ(RenderCheck::At(RenderCheck::Render(T), 8, 18), Black) << "the lower half stays";
}

TEST(TJXTabSet, AStripTooLowForItsTabsIsRaised)
{
    TJXTabSet T;
    // Shown first, so that the resize is handled at once. The 17 pixels of a tab and the 2 above
    // it make 19 the lowest height, and at that height nothing is left over the strip.
    T.show();
    T.resize(300, 10);
    EXPECT_EQ(T.height(), 17 + 2);
    EXPECT_EQ(T.OverTopHeight(), 0);
}
