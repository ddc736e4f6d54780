// The group box's frame and caption, and the object groups' layout, current
// item and item states.
#include "lib/jximports/controls/JXCheckBox.h"
#include "lib/jximports/controls/JXColorBar.h"
#include "lib/jximports/controls/JXGroupBox.h"
#include "lib/jximports/controls/JXScrollBox.h"

#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// Renders group boxes into images under a pinned palette and font and probes single pixels or
// counts colours. For the object groups it reads back what the setters leave behind: button
// geometry, check states, item index and change events. Pin comes before Render, because the
// colour and size expectations hold only for the pinned look. FiveItems gives several tests the
// same list, an odd number, so two columns can't be filled evenly.
QStringList FiveItems()
{
    return {QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei"), QStringLiteral("Vier"),
            QStringLiteral("Fünf")};
}

}  // namespace

TEST(TJXGroupBox, DisablingPassesToEveryChildAndEmbossesTheCaption)
{
    QWidget Form;
    Pin(Form);
    auto* Box = new TJXGroupBox(&Form);
    Box->setGeometry(0, 0, 160, 80);
    Form.resize(160, 80);
    Box->SetCaption(QStringLiteral("Daten"));
    auto* A = new QCheckBox(Box);
    auto* B = new QWidget(Box);
    const int H = QFontMetrics(PinnedFont()).height();
    // The area covers the left part of the caption line. It is one row higher than the font, which
    // leaves room for an embossed copy drawn one pixel lower.
    const QRect Caption(10, 0, 40, H + 1);

    QImage Image = Render(Form);
    EXPECT_GT(Count(Image, Caption, WindowText), 10);
    // No highlight pixel here while enabled means the frame adds none to this area, so those
    // counted after disabling belong to the caption.
    EXPECT_EQ(Count(Image, Caption, Highlight3D), 0);

    Box->SetEnabled(false);
    EXPECT_FALSE(Box->Enabled());
    EXPECT_FALSE(A->isEnabled());
    EXPECT_FALSE(B->isEnabled());
    Image = Render(Form);
    EXPECT_EQ(Count(Image, Caption, WindowText), 0);
    const int Light = Count(Image, Caption, Highlight3D), Dark = Count(Image, Caption, Shadow3D);
    EXPECT_GT(Light, 10);
    EXPECT_GT(Dark, 10);
    // the highlight copy lies one pixel right and down of the shadow one
    int Shifted = 0;
    // Both loops stop before bottom() and right(), which in QRect are the last row and column
    // inside. The probe at X + 1, Y + 1 so stays within the caption area.
    for (int Y = Caption.top(); Y < Caption.bottom(); ++Y)
        for (int X = Caption.left(); X < Caption.right(); ++X)
            Shifted += At(Image, X, Y) == Shadow3D && At(Image, X + 1, Y + 1) == Highlight3D;
    // Half is enough: where strokes are thicker than a pixel the two copies overlap, and a pixel
    // shows just one of the two colours.
    EXPECT_GT(Shifted, Dark / 2);
}

TEST(TJXGroupBox, FramesLoweredRaisedAndFlat)
{
    // Outer and Inner are the colours expected in columns 0 and 1 of the left frame edge.
    struct Case { TJXGBBorderStyle Style; bool Ctl3D; QColor Outer, Inner; };
    // Resolved through the pinned palette, so the expected colour doesn't depend on the desktop's
    // theme.
    const QColor WindowFrame = ColorToQColor(clWindowFrame, PinnedPalette());
    // Lowered and raised swap the same two colours. Without Ctl3D the frame is a single line, so
    // the second column already shows the face colour.
    const Case Cases[] = {
        {TJXGBBorderStyle::bsLowered, true, Shadow3D, Highlight3D},
        {TJXGBBorderStyle::bsRaised, true, Highlight3D, Shadow3D},
        {TJXGBBorderStyle::bsLowered, false, WindowFrame, Face},
    };
    for (const Case& C : Cases) {
        QWidget Form;
        Pin(Form);
        auto* Box = new TJXGroupBox(&Form);
        Box->setGeometry(0, 0, 100, 60);
        Form.resize(100, 60);
        Box->SetBorderStyle(C.Style);
        Box->SetCtl3D(C.Ctl3D);
        const QImage Image = Render(Form);
        // Row 40 of 60 lies below the caption and above the bottom edge, so only the left frame
        // line is met.
        EXPECT_EQ(At(Image, 0, 40), C.Outer) << int(C.Style) << C.Ctl3D;
        EXPECT_EQ(At(Image, 1, 40), C.Inner) << int(C.Style) << C.Ctl3D;
    }
}

TEST(TJXCustomObjectGroup, FiveItemsInTwoColumnsUnderBothArrangements)
{
    const int Text = QFontMetrics(PinnedFont()).height();
    // client 200 x 150; top below the caption line, 2 in on every side with Ctl3D
    const int Left = 2 + 8, Top = Text + 2 + 8;
    // The inner width is 200 less the 2-pixel frame on both sides, 196. Taking off one gap of 8
    // between the columns and a margin of 8 on each side leaves 172, so each cell is 86 wide.
    const int W = (196 - 8 - 2 * 8) / 2, H = 20;
    // Columns start 94 pixels apart, at x 10 and 104, and rows 28 apart. The right column ends 10
    // pixels before the client's edge, as the left one begins.
    auto Cell = [&](int Row, int Col) { return QRect(Left + Col * (W + 8), Top + Row * (H + 8), W, H); };
    struct Case {
        TJXGBArrangement Arrange;
        QList<QRect> Rects;
    };
    // Five items in two columns need three rows. Top to bottom fills the first column with three
    // and leaves two for the second; left to right puts the fifth item alone in the third row.
    const Case Cases[] = {
        {caTopToBottom, {Cell(0, 0), Cell(1, 0), Cell(2, 0), Cell(0, 1), Cell(1, 1)}},
        {caLeftToRight, {Cell(0, 0), Cell(0, 1), Cell(1, 0), Cell(1, 1), Cell(2, 0)}},
    };
    for (const Case& C : Cases) {
        TJXRadioGroup Group;
        // Top is computed from the pinned font's height, so the group must use the same font.
        Group.setFont(PinnedFont());
        Group.resize(200, 150);
        // A fixed height keeps the cells at 20 whatever the number of rows.
        Group.SetWordValue(TJXCustomObjectGroup::wvObjFixedHeight, 20);
        Group.SetWordValue(TJXCustomObjectGroup::wvColumns, 2);
        Group.SetColArrange(C.Arrange);
        Group.SetItems(FiveItems());
        QList<QRect> Got;
        for (int I = 0; I < Group.ObjectCount(); ++I)
            Got << Group.Object(I)->geometry();
        EXPECT_EQ(Got, C.Rects) << C.Arrange;
    }
}

TEST(TJXCustomObjectGroup, ColumnsZeroIsStoredAsOne)
{
    TJXCheckGroup Group;
    // Three columns come first, so that the 1 read at the end is the result of setting zero and
    // not just an untouched default.
    Group.SetWordValue(TJXCustomObjectGroup::wvColumns, 3);
    Group.SetWordValue(TJXCustomObjectGroup::wvColumns, 0);
    EXPECT_EQ(Group.Columns(), 1);
}

TEST(TJXCustomObjectGroup, ItemIndexBeyondTheLastSelectsTheLastAndReportsIt)
{
    TJXRadioGroup Group;
    Group.SetItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    QList<int> Reported;
    // The handler gets the group itself as sender, and the index after it was limited to the items
    // there are.
    Group.OnChange = [&](QObject* Sender, uint16_t Index) {
        EXPECT_EQ(Sender, &Group);
        Reported << Index;
    };
    // Index 7 with three items is limited to 2; the single event carries 2 and not the 7 asked
    // for.
    Group.SetItemIndex(7);
    EXPECT_EQ(Group.ItemIndex(), 2);
    EXPECT_EQ(Reported, QList<int>{2});
    EXPECT_TRUE(Group.GetObject(2)->isChecked());
    EXPECT_EQ(Group.GetObject(3), nullptr);

    // With no items left the index reads 0, although no object stands behind it. Callers must look
    // at ObjectCount before they use it.
    Group.SetItems({});
    EXPECT_EQ(Group.ObjectCount(), 0);
    EXPECT_EQ(Group.ItemIndex(), 0);
}

TEST(TJXRadioGroup, AClickChecksOnlyThatButtonAndReportsItsIndex)
{
    QWidget Form;
    Pin(Form);
    auto* Group = new TJXRadioGroup(&Form);
    Group->resize(200, 150);
    Group->SetItems(FiveItems());
    Form.show();
    QList<int> Reported;
    Group->OnChange = [&](QObject*, uint16_t Index) { Reported << Index; };
    QRadioButton* Button = Group->GetObject(3);
    // The point lies near the left edge, on the round indicator. A radio button answers only to
    // clicks on its indicator and text, not on the empty rest of its width.
    QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(6, Button->height() / 2));
    EXPECT_EQ(Group->ItemIndex(), 3);
    // The click switches button 0 off and button 3 on, yet just one event may arrive.
    EXPECT_EQ(Reported, QList<int>{3});
    for (int I = 0; I < 5; ++I)
        EXPECT_EQ(Group->GetObject(I)->isChecked(), I == 3) << I;
}

// A form stores no ItemIndex 0, so only the items are set: the group opens
// with the first button checked, as ItemIndex reads, without a change event.
TEST(TJXRadioGroup, ItemsSetWithoutAnIndexShowTheFirstButtonChecked)
{
    QWidget Form;
    Pin(Form);
    auto* Group = new TJXRadioGroup(&Form);
    Group->resize(200, 150);
    QList<int> Reported;
    // Connected before the items are set, so an event fired while the buttons are made would be
    // seen.
    Group->OnChange = [&](QObject*, uint16_t Index) { Reported << Index; };
    Group->SetItems(FiveItems());
    Form.show();
    ASSERT_EQ(Group->ItemIndex(), 0);
    for (int I = 0; I < 5; ++I)
        EXPECT_EQ(Group->GetObject(I)->isChecked(), I == 0) << I;
    EXPECT_TRUE(Reported.isEmpty());
    // More items later keep the one checked.
    Group->SetItemIndex(2);
    Group->SetItems(FiveItems() << QStringLiteral("Sechs"));
    for (int I = 0; I < 6; ++I)
        EXPECT_EQ(Group->GetObject(I)->isChecked(), I == 2) << I;
}

TEST(TJXCheckGroup, ATabAndTrueInAnyCaseChecksTheItem)
{
    TJXCheckGroup Group;
    Group.SetItems({QStringLiteral("Röntgen\ttrue"), QStringLiteral("Befund\tTrUe"), QStringLiteral("Abdruck\t1"),
                    QStringLiteral("Modell\tyes"), QStringLiteral("Foto\tTR\tUE"), QStringLiteral("Bemerkung")});
    // "1" counts as checked like "true", while "yes" doesn't. "TR\tUE" counts too: a further tab
    // within the state part does not spoil the word.
    const bool Expected[] = {true, true, true, false, true, false};
    for (int I = 0; I < 6; ++I)
        EXPECT_EQ(Group.GetState(I), Expected[I]) << I;
    // The caption ends at the first tab; the state part never shows in it.
    EXPECT_EQ(Group.GetObject(0)->text(), QStringLiteral("Röntgen"));
    EXPECT_EQ(Group.GetObject(5)->text(), QStringLiteral("Bemerkung"));
    // An index past the last item reads as unchecked instead of failing.
    EXPECT_FALSE(Group.GetState(9));

    // an item without a tab keeps the state the box has
    Group.SetState(5, true);
    // Setting a state also makes that item the current one.
    EXPECT_EQ(Group.ItemIndex(), 5);
    QStringList Items = Group.Items();
    // The text changes along with the reset of the list, so the state is kept by position and not
    // by caption.
    Items[5] = QStringLiteral("Bemerkung!");
    Group.SetItems(Items);
    EXPECT_TRUE(Group.GetState(5));
}

TEST(TJXCustomObjectGroup, HintsGoToTheObjectsWithTheSameIndex)
{
    TJXCheckGroup Group;
    Group.SetItems(FiveItems());
    // Two hints for five items: objects beyond the end of the hint list get an empty tooltip.
    Group.SetHints({QStringLiteral("erster"), QStringLiteral("zweiter")});
    EXPECT_EQ(Group.GetObject(1)->toolTip(), QStringLiteral("zweiter"));
    EXPECT_EQ(Group.GetObject(2)->toolTip(), QString());
}

TEST(TJXGroupBox, ReviewPicture)
{
    QWidget Form;
    Pin(Form);
    Form.resize(430, 250);
    auto* Lowered = new TJXGroupBox(&Form);
    Lowered->setGeometry(10, 10, 130, 60);
    Lowered->SetCaption(QStringLiteral("Abgesenkt"));
    auto* Raised = new TJXGroupBox(&Form);
    Raised->setGeometry(150, 10, 130, 60);
    Raised->SetCaption(QStringLiteral("Erhaben"));
    Raised->SetBorderStyle(TJXGBBorderStyle::bsRaised);
    auto* Off = new TJXGroupBox(&Form);
    Off->setGeometry(290, 10, 130, 60);
    Off->SetCaption(QStringLiteral("Gesperrt"));
    Off->SetEnabled(false);
    auto* Radio = new TJXRadioGroup(&Form);
    Radio->setGeometry(10, 80, 200, 160);
    Radio->SetCaption(QStringLiteral("Auswahl"));
    Radio->SetWordValue(TJXCustomObjectGroup::wvColumns, 2);
    Radio->SetItems(FiveItems());
    Radio->SetItemIndex(1);
    auto* Check = new TJXCheckGroup(&Form);
    Check->setGeometry(220, 80, 200, 160);
    Check->SetCaption(QStringLiteral("Optionen"));
    Check->SetColArrange(caTopToBottom);
    Check->SetWordValue(TJXCustomObjectGroup::wvColumns, 2);
    Check->SetItems({QStringLiteral("A\t1"), QStringLiteral("B"), QStringLiteral("C\ttrue")});
    // No expectation follows: the test lays the frame styles, a disabled box and both groups side
    // by side for a person to look at, and prints what SaveForReview returns.
    std::printf("%s\n", qPrintable(SaveForReview(Render(Form), QStringLiteral("JXGroupBox"))));
}

// The controls of this family share the mapping of PopupMenu: a menu shown
// on the context-menu event, nothing without one.
TEST(PopupMenu, TheContextMenuEventShowsTheControlsMenu)
{
    QWidget Form;
    auto* Group = new TJXGroupBox(&Form);
    auto* Check = new TJXCheckBox(&Form);
    auto* Bar = new TJXColorBar(&Form);
    auto* Scroll = new TJXScrollBox(&Form);
    Form.show();
    // Menu points at the control's own PopupMenu member, so one loop can set it on four unrelated
    // classes.
    struct Case { QWidget* Control; QPointer<QMenu>* Menu; };
    const Case Cases[] = {{Group, &Group->PopupMenu}, {Check, &Check->PopupMenu}, {Bar, &Bar->PopupMenu},
                          {Scroll, &Scroll->PopupMenu}};
    for (const Case& C : Cases) {
        QContextMenuEvent Without(QContextMenuEvent::Mouse, {2, 2}, C.Control->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(C.Control, &Without);  // no menu: nothing happens
        // The menu lives for one pass only. PopupMenu is a QPointer and turns null when the menu
        // is destroyed, so no control keeps a dead pointer.
        QMenu Menu;
        Menu.addAction(QStringLiteral("Eintrag"));
        *C.Menu = &Menu;
        QContextMenuEvent Event(QContextMenuEvent::Mouse, {2, 2}, C.Control->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(C.Control, &Event);
        // Visible right after sendEvent means the control shows the menu and returns, without
        // waiting for a choice.
        EXPECT_TRUE(Menu.isVisible()) << C.Control->metaObject()->className();
        Menu.close();
    }
}
