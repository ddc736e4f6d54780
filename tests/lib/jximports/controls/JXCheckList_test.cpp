// The check list: the click cycles of the box, the press that follows the
// pointer, the second click that deselects, the box geometry at its pixels.
#include "lib/jximports/controls/JXCheckList.h"

#include "tests/support/RenderCheck.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// A shown list with three items whose handlers log what they are told. The handlers are set after
// the items, so filling the list is not logged. They capture this, so a Form must stay where it
// was built and not be copied. The window is shown and its events are run before a test asks for
// item rectangles, and mouse events go to the viewport, in whose coordinates those rectangles are.
struct Form {
    QWidget W;
    TJXCheckList* L;
    QList<int> Clicks;
    QList<TCheckBoxState> Checks;
    Form()
    {
        Pin(W);
        W.resize(220, 200);
        L = new TJXCheckList(&W);
        L->setGeometry(0, 0, 200, 150);
        L->SetItems({QStringLiteral("Krone"), QStringLiteral("Brücke"), QStringLiteral("Teleskop")});
        L->OnClick = [this](QObject*, int Index) { Clicks << Index; };
        L->OnCheck = [this](QObject*, int, TCheckBoxState S, bool) { Checks << S; };
        W.show();
        QApplication::processEvents();
    }
    QPoint BoxCentre(int Index) const { return L->CheckboxRect(Index).center(); }
    void ClickBox(int Index)
    {
        QTest::mouseClick(L->viewport(), Qt::LeftButton, Qt::NoModifier, BoxCentre(Index));
    }
};

}  // namespace

TEST(TJXCheckList, ClicksOnABoxCycleThroughTheStatesAllowed)
{
    const struct { const char* Name; bool AllowGrayed; QList<TCheckBoxState> Cycle; } Rows[] = {
        {"two states", false, {cbChecked, cbUnchecked, cbChecked}},
        {"three states", true, {cbGrayed, cbChecked, cbUnchecked}},
    };
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Name);
        Form F;
        F.L->SetAllowGrayed(R.AllowGrayed);
        QList<TCheckBoxState> Seen;
        // The state read after each click and the states passed to OnCheck must both match the
        // cycle. Item 0 is checked afterwards to show that the click touched item 1 alone.
        for (int I = 0; I < 3; ++I) {
            F.ClickBox(1);
            Seen << F.L->State(1);
        }
        EXPECT_EQ(Seen, R.Cycle);
        EXPECT_EQ(F.Checks, R.Cycle);
        EXPECT_EQ(F.L->State(0), cbUnchecked);
    }
}

TEST(TJXCheckList, PressingABoxAndReleasingOutsideChangesNothing)
{
    Form F;
    QTest::mousePress(F.L->viewport(), Qt::LeftButton, Qt::NoModifier, F.BoxCentre(0));
    // Built by hand to say that the left button is held during the move. The button that changed
    // is NoButton, as it is for a move.
    QMouseEvent Move(QEvent::MouseMove, QPointF(150, 60), F.L->viewport()->mapToGlobal(QPointF(150, 60)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(F.L->viewport(), &Move);
    // The click counts on release and only over the box, so this one neither changes the state nor
    // calls OnCheck.
    QTest::mouseRelease(F.L->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 60));
    EXPECT_EQ(F.L->State(0), cbUnchecked);
    EXPECT_TRUE(F.Checks.isEmpty());
}

TEST(TJXCheckList, TheBoxLooksPushedOnlyWhileThePointerIsOverIt)
{
    Form F;
    const QRect Box = F.L->CheckboxRect(0);
    // The rectangle is in viewport coordinates, but the rendered image covers the whole list with
    // its border, so the viewport's offset is added.
    const QPoint Inner = Box.center() + F.L->viewport()->pos();  // a pixel of the interior
    // In a box 13 pixels wide the centre is (6, 6), so this reads (8, 2), the top row of the
    // interior. The mark does not reach it, and it shows the background even once the item is
    // checked.
    auto Interior = [&] { return At(Render(*F.L), Inner.x() + 2, Inner.y() - 4); };
    EXPECT_EQ(Interior(), Base);
    QTest::mousePress(F.L->viewport(), Qt::LeftButton, Qt::NoModifier, Box.center());
    EXPECT_EQ(Interior(), Face);
    QMouseEvent Away(QEvent::MouseMove, QPointF(150, 60), F.L->viewport()->mapToGlobal(QPointF(150, 60)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(F.L->viewport(), &Away);
    EXPECT_EQ(Interior(), Base);
    QMouseEvent Back(QEvent::MouseMove, QPointF(Box.center()), F.L->viewport()->mapToGlobal(QPointF(Box.center())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // Coming back with the button still down pushes the box again, and the release over it then
    // checks the item: leaving does not end the press.
    QApplication::sendEvent(F.L->viewport(), &Back);
    EXPECT_EQ(Interior(), Face);
    QTest::mouseRelease(F.L->viewport(), Qt::LeftButton, Qt::NoModifier, Box.center());
    EXPECT_EQ(F.L->State(0), cbChecked);
    EXPECT_EQ(Interior(), Base);
    SaveForReview(Render(*F.L), QStringLiteral("check_list_checked"));
}

TEST(TJXCheckList, GrayedIsRefusedWhileNotAllowedAndDisallowingClearsIt)
{
    Form F;
    F.L->SetState(2, cbGrayed);
    // The list ignores a grayed state that is not allowed and raises no error, unlike the single
    // check box.
    EXPECT_EQ(F.L->State(2), cbUnchecked);
    F.L->SetAllowGrayed(true);
    F.L->SetState(2, cbGrayed);
    F.L->SetChecked(1, true);
    EXPECT_EQ(F.L->State(2), cbGrayed);
    EXPECT_FALSE(F.L->Checked(2));
    EXPECT_TRUE(F.L->Checked(1));
    // Only grayed items are reset: item 2 becomes unchecked, while item 1 stays checked.
    F.L->SetAllowGrayed(false);
    EXPECT_EQ(F.L->State(2), cbUnchecked);
    EXPECT_EQ(F.L->State(1), cbChecked);
    // The state is kept in the item itself under Qt::UserRole, with 1 for checked. Other code that
    // uses this role on the items would overwrite it.
    EXPECT_EQ(F.L->item(1)->data(Qt::UserRole).toInt(), 1);
}

TEST(TJXCheckList, ClickingTheSelectedItemAgainDeselectsItWithExtendedSelect)
{
    Form F;
    // 40 pixels right of the item's centre, so the click selects the item and does not hit its
    // box.
    const QPoint Text = F.L->ItemRect(1).center() + QPoint(40, 0);
    QTest::mouseClick(F.L->viewport(), Qt::LeftButton, Qt::NoModifier, Text);
    QTest::mouseClick(F.L->viewport(), Qt::LeftButton, Qt::NoModifier, Text);
    // The second click reports -1 for no selection. Without extended select, below, the same two
    // clicks report item 1 twice.
    EXPECT_EQ(F.Clicks, (QList<int>{1, -1}));
    EXPECT_EQ(F.L->ItemIndex(), -1);
    F.Clicks.clear();
    F.L->SetExtendedSelect(false);
    QTest::mouseClick(F.L->viewport(), Qt::LeftButton, Qt::NoModifier, Text);
    QTest::mouseClick(F.L->viewport(), Qt::LeftButton, Qt::NoModifier, Text);
    EXPECT_EQ(F.Clicks, (QList<int>{1, 1}));
}

TEST(TJXCheckList, TheBoxSitsBesideTheTextAtTheWidthTheItemHeightGives)
{
    EXPECT_EQ(TJXCheckList::CheckWidthFor(20), 17);
    EXPECT_EQ(TJXCheckList::CheckWidthFor(13), 15);
    for (TAlignment A : {taRightJustify, taLeftJustify}) {
        SCOPED_TRACE(int(A));
        Form F;
        F.L->SetItemHeight(20);
        F.L->SetAlignment(A);
        F.L->SetChecked(0, true);
        QApplication::processEvents();
        const QRect Item = F.L->ItemRect(0);
        const QRect Box = F.L->CheckboxRect(0);
        EXPECT_EQ(Item.height(), 20);
        // A box 13 high in a row of 20 starts 7 div 2 = 3 pixels below the top of the row.
        EXPECT_EQ(Box.top(), Item.top() + (20 - 13) / 2);
        // With the text on the right, the box starts 3 pixels in from the left edge. On the other
        // side it starts 16 before the right edge, and its 13 pixels again leave 3 free.
        // QRect::right() is the last pixel inside, hence the + 1.
        if (A == taRightJustify)
            EXPECT_EQ(Box.left(), Item.left() + 17 - 14);
        else
            EXPECT_EQ(Box.left(), Item.right() + 1 - 17 + 1);
        // The box's outer ring at its pixels: button shadow on top and left.
        const QImage I = Render(*F.L);
        const QPoint O = F.L->viewport()->pos();
        EXPECT_EQ(At(I, O.x() + Box.left(), O.y() + Box.top() + 5), Shadow3D);
        EXPECT_EQ(At(I, O.x() + Box.left() + 5, O.y() + Box.top()), Shadow3D);
        EXPECT_EQ(At(I, O.x() + Box.right(), O.y() + Box.top() + 5), Highlight3D);
        // The 3 free pixels beside the box keep the list's background, so the ring must not spill
        // over to the left.
        EXPECT_EQ(At(I, O.x() + Box.left() - 1, O.y() + Box.top() + 5), Base);
    }
}

TEST(TJXCheckList, ColumnsShareTheWidthLessTheBorder)
{
    Form F;
    F.L->SetColumns(2);
    // Works out at 98 here, then 99 without 3D and 100 without a border: the thinner the border,
    // the more width is left to share.
    EXPECT_EQ(F.L->ColumnWidth(), (200 + 2 - 6) / 2);
    F.L->SetCtl3D(false);
    EXPECT_EQ(F.L->ColumnWidth(), (200 + 2 - 4) / 2);
    F.L->SetBorderSingle(false);
    EXPECT_EQ(F.L->ColumnWidth(), (200 + 2 - 2) / 2);
}

TEST(CheckListReview, AllThreeStatesAndOnePushedBox)
{
    Form F;
    F.L->SetAllowGrayed(true);
    F.L->SetState(1, cbChecked);
    F.L->SetState(2, cbGrayed);
    // Item 0 is held down while the picture is taken, so it shows a pushed box beside a checked
    // and a grayed one.
    QTest::mousePress(F.L->viewport(), Qt::LeftButton, Qt::NoModifier, F.BoxCentre(0));
    EXPECT_TRUE(QFile::exists(SaveForReview(Render(*F.L), QStringLiteral("check_list_states"))));
    QTest::mouseRelease(F.L->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 140));
}

TEST(TJXCheckList, AKeyThatMovesTheSelectionReportsTheNewItem)
{
    Form F;
    F.L->setFocus();
    QApplication::processEvents();
    F.L->setCurrentRow(0);
    // Setting the row may itself be reported, so the log is emptied to hold the effect of the keys
    // alone.
    F.Clicks.clear();
    QTest::keyClick(F.L, Qt::Key_Down);
    QTest::keyClick(F.L, Qt::Key_Down);
    QTest::keyClick(F.L, Qt::Key_Down);  // already at the last item: no report
    EXPECT_EQ(F.Clicks, (QList<int>{1, 2}));
}
