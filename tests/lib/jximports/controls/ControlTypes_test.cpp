/*
 * Checks how aligned child widgets share their parent's area, and how Qt mouse events turn into
 * shift states and buttons. The layout tests build children through one helper and read their
 * geometry straight away, without running an event loop, so aligning has to take effect within the
 * call itself. Each new child can therefore move those created before it.
 */
#include "lib/jximports/controls/ControlTypes.h"

#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The geometry must be set before SetAlign, which lays the child out from it: the height of a top
// strip, the width of a left one, and the top that decides the stacking order. The parent owns and
// deletes the widget.
QWidget* Child(QWidget* Parent, QRect Geometry, TAlign Align)
{
    auto* W = new QWidget(Parent);
    W->setGeometry(Geometry);
    SetAlign(W, Align);
    return W;
}

}  // namespace

TEST(AlignControls, StripsAreTakenTopBottomLeftRightThenClient)
{
    QWidget Parent;
    Parent.resize(200, 100);
    // Created in the reverse of the expected order, so the result cannot come from creation order.
    // Top and bottom take 10 and 15 of the 100 in height, leaving 75; left and right take 20 and
    // 30 of the 200 in width, leaving 150 for the client.
    QWidget* Client = Child(&Parent, {0, 0, 5, 5}, alClient);
    QWidget* Right = Child(&Parent, {0, 0, 30, 5}, alRight);
    QWidget* Left = Child(&Parent, {0, 0, 20, 5}, alLeft);
    QWidget* Bottom = Child(&Parent, {0, 0, 5, 15}, alBottom);
    QWidget* Top = Child(&Parent, {0, 0, 5, 10}, alTop);
    QWidget* Free = Child(&Parent, {7, 8, 9, 10}, alNone);

    EXPECT_EQ(Top->geometry(), QRect(0, 0, 200, 10));
    EXPECT_EQ(Bottom->geometry(), QRect(0, 85, 200, 15));
    EXPECT_EQ(Left->geometry(), QRect(0, 10, 20, 75));
    EXPECT_EQ(Right->geometry(), QRect(170, 10, 30, 75));
    EXPECT_EQ(Client->geometry(), QRect(20, 10, 150, 75));
    EXPECT_EQ(Free->geometry(), QRect(7, 8, 9, 10));
}

TEST(AlignControls, ParentKeepsChildrenAlignedWhenResizedOrAChildHides)
{
    QWidget Parent;
    Parent.resize(100, 100);
    QWidget* Top = Child(&Parent, {0, 0, 5, 10}, alTop);
    QWidget* Client = Child(&Parent, {0, 0, 5, 5}, alClient);
    // Qt holds back resize events while a widget is hidden, so the parent must be shown before the
    // resize below can reach the children.
    Parent.show();

    Parent.resize(120, 60);
    EXPECT_EQ(Client->geometry(), QRect(0, 10, 120, 50));

    Top->hide();
    EXPECT_EQ(Client->geometry(), QRect(0, 0, 120, 60));
}

TEST(AlignControls, TopChildrenStackInTheOrderOfTheirTops)
{
    QWidget Parent;
    Parent.resize(50, 50);
    // First is moved to top 0 as soon as it is aligned, so its 30 no longer counts when Second
    // arrives with 20 and goes below it.
    QWidget* First = Child(&Parent, {0, 30, 5, 7}, alTop);
    QWidget* Second = Child(&Parent, {0, 20, 5, 4}, alTop);
    EXPECT_EQ(First->geometry(), QRect(0, 0, 50, 7));
    EXPECT_EQ(Second->geometry(), QRect(0, 7, 50, 4));

    Second->move(0, -1);  // moved above the first one
    // Second's top of -1 now lies above First's 0; the explicit call makes the new order take
    // effect.
    Realign(&Parent);
    EXPECT_EQ(Second->geometry(), QRect(0, 0, 50, 4));
    EXPECT_EQ(First->geometry(), QRect(0, 4, 50, 7));
}

TEST(ShiftState, MouseEventsGiveButtonAndModifiers)
{
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::RightButton,
                      Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier);
    TShiftState S = ShiftStateOf(Press);
    EXPECT_TRUE(S.testFlag(ssShift));
    EXPECT_TRUE(S.testFlag(ssCtrl));
    EXPECT_TRUE(S.testFlag(ssRight));
    EXPECT_FALSE(S.testFlag(ssAlt));
    EXPECT_FALSE(S.testFlag(ssLeft));
    EXPECT_EQ(MouseButtonOf(Press.button()), mbRight);
    EXPECT_EQ(MouseButtonOf(Qt::MiddleButton), mbMiddle);
}
