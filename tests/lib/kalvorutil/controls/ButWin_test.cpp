// Layout, scrolling, clicks, dragging and floating of the tool-button bar.
#include "lib/kalvorutil/controls/ButWin.h"
#include "lib/kalvorutil/controls/ScrollBitmaps.h"

#include "lib/jximports/controls/JXLabel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Delivers the event straight to the widget with sendEvent, so its handlers have finished when
// this returns. After a release no button counts as held; for a press or a move the given button
// does.
void SendMouse(QWidget& W, QEvent::Type Type, QPoint Local, Qt::MouseButton Button = Qt::LeftButton)
{
    const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Button);
    QMouseEvent E(Type, Local, W.mapToGlobal(Local), Button, Held, Qt::NoModifier);
    QApplication::sendEvent(&W, &E);
}

void ClickAt(QWidget& W)
{
    // The point (3, 3) lies inside even the narrowest button clicked in these tests. Press and
    // release go to the same spot, as a click needs both.
    SendMouse(W, QEvent::MouseButtonPress, {3, 3});
    SendMouse(W, QEvent::MouseButtonRelease, {3, 3});
}

class ButWinTest : public testing::Test {
protected:
    QWidget Form;
    // Created with new but owned by its Qt parent, which deletes it. A test that deletes the
    // parent itself has to reset this pointer.
    TButWin* Bar = nullptr;

    // A vertical bar of big buttons in three columns, grouped as the plan
    // screen's item bars are.
    void VerticalBigBar(int FormHeight, int Count)
    {
        // The width leaves ample room for three columns, so the height alone decides whether the
        // bar has to scroll.
        Form.resize(400, FormHeight);
        Bar = new TButWin(&Form);
        Bar->SetSpalten(3);
        Bar->SetBigBtn(true);
        Bar->SetAlign(alLeft);
        Bar->SetFlat(true);
        AddButtons(Count);
        Form.show();
        Bar->InitButtons();
    }
    // The default of -1 matches no index and gives a bar without a separator. Style 1 makes the
    // definition at SeparatorAt the separator.
    void AddButtons(int Count, int SeparatorAt = -1)
    {
        for (int I = 0; I < Count; ++I) {
            TToolBtn& Def = Bar->Buttons.Add();
            Def.GroupIndex = 1;
            Def.Caption = QStringLiteral("B%1").arg(I);
            Def.Style = I == SeparatorAt ? 1 : 0;
        }
    }
    // The tests call this after InitButtons, which lays out the buttons from the definitions.
    TSpeedButton* Button(int I) { return Bar->Buttons.GetBtn(I).SpeedButton(); }
};

}  // namespace

TEST_F(ButWinTest, VerticalBigBarInThreeColumns)
{
    VerticalBigBar(300, 7);
    // Three columns of 60. The seven buttons fill three rows of 68, 204 pixels in all, which fits
    // into 300, so no scroll buttons are needed.
    EXPECT_EQ(Bar->width(), 180);
    for (int I = 0; I < 7; ++I) {
        SCOPED_TRACE(I);
        // Filled row by row: button 5 is in column 2 and row 1, at (120, 68).
        EXPECT_EQ(Button(I)->geometry(), QRect(I % 3 * 60, I / 3 * 68, 60, 68));
        EXPECT_EQ(Button(I)->Caption(), QStringLiteral("B%1").arg(I));
    }
    EXPECT_TRUE(Bar->BackButton()->isHidden());
    EXPECT_EQ(Bar->BackButton()->geometry(), QRect(-100, -100, 10, 10));
    EXPECT_TRUE(Button(0)->Down());
}

TEST_F(ButWinTest, OverflowingVerticalBarScrollsByRows)
{
    // The same 204 pixels of buttons no longer fit into 150. A scroll button 20 high takes each
    // end, the lower one at 150 - 20 = 130, and the first row starts below the upper one.
    VerticalBigBar(150, 7);
    EXPECT_FALSE(Bar->BackButton()->isHidden());
    EXPECT_EQ(Bar->BackButton()->geometry(), QRect(0, 0, 180, 20));
    EXPECT_EQ(Bar->ForwardButton()->geometry(), QRect(0, 130, 180, 20));
    EXPECT_EQ(Bar->BackButton()->Glyph(), ScrollBitmap(QStringLiteral("BIG_UP")));
    EXPECT_EQ(Bar->ForwardButton()->Glyph(), ScrollBitmap(QStringLiteral("BIG_DOWN")));
    EXPECT_EQ(Button(0)->y(), 20);
    EXPECT_EQ(Button(6)->y(), 20 + 2 * 68);
    EXPECT_FALSE(Bar->BackButton()->isEnabled());
    EXPECT_TRUE(Bar->ForwardButton()->isEnabled());

    // One click moves the content by a whole row of 68: button 0 goes from 20 to -48 and button 6
    // from 156 to 88. There is now something to scroll back to, so the back button becomes
    // enabled.
    ClickAt(*Bar->ForwardButton());
    EXPECT_EQ(Button(0)->y(), 20 - 68);
    EXPECT_EQ(Button(6)->y(), 20 + 68);
    EXPECT_TRUE(Bar->BackButton()->isEnabled());
}

TEST_F(ButWinTest, OverflowingHorizontalSmallBar)
{
    // Six small buttons of 25 need 150 pixels and the form offers 100. The scroll buttons are 16
    // wide, which puts the second one at 84 and the first tool button at 16.
    Form.resize(100, 100);
    Bar = new TButWin(&Form);
    AddButtons(6);
    Form.show();
    Bar->InitButtons();
    EXPECT_EQ(Bar->height(), 31);
    EXPECT_EQ(Bar->BackButton()->geometry(), QRect(0, 0, 16, 25));
    EXPECT_EQ(Bar->ForwardButton()->geometry(), QRect(84, 0, 16, 25));
    EXPECT_EQ(Bar->BackButton()->Glyph(), ScrollBitmap(QStringLiteral("SML_LEFT")));
    for (int I = 0; I < 6; ++I)
        EXPECT_EQ(Button(I)->geometry(), QRect(16 + 25 * I, 0, 25, 25)) << I;
    EXPECT_TRUE(Button(0)->Caption().isEmpty()) << "small buttons show no caption";
}

TEST_F(ButWinTest, SeparatorLeavesAGapAndHidesItsButton)
{
    Form.resize(300, 100);
    Bar = new TButWin(&Form);
    AddButtons(3, 1);
    Form.show();
    Bar->InitButtons();
    EXPECT_EQ(Button(0)->x(), 0);
    EXPECT_TRUE(Button(1)->isHidden());
    // The separator takes 6 pixels in place of a button's 25, so the third button starts at 31 and
    // not at 50.
    EXPECT_EQ(Button(2)->x(), 25 + 6);
}

TEST_F(ButWinTest, ClickReportsTheDefinitionsIndex)
{
    VerticalBigBar(300, 7);
    QObject* Sender = nullptr;
    // Starts at a value no button has, so a handler that was not called cannot pass for a result.
    int Index = -1;
    Bar->OnClick = [&](QObject* S, int I) {
        Sender = S;
        Index = I;
    };
    ClickAt(*Button(2));
    EXPECT_EQ(Sender, Bar);
    EXPECT_EQ(Index, 2);
}

// Mended: the setters once made a big vertical bar 66 per column and the
// layout 60; every path gives 60 now.
TEST_F(ButWinTest, BigVerticalColumnsAreSixtyWideFromEverySetter)
{
    Form.resize(400, 400);
    Bar = new TButWin(&Form);
    Bar->SetSpalten(3);
    Bar->SetOrientation(toVert);
    Bar->SetBigBtn(true);
    EXPECT_EQ(Bar->width(), 180) << "SetBigBtn";
    // Going to horizontal and back makes SetOrientation work out the width anew, instead of
    // leaving the one SetBigBtn had set.
    Bar->SetOrientation(toHoriz);
    Bar->SetOrientation(toVert);
    EXPECT_EQ(Bar->width(), 180) << "SetOrientation";
    Bar->InitButtons();
    EXPECT_EQ(Bar->width(), 180) << "InitButtons";
}

TEST_F(ButWinTest, ClientAlignmentIsRefusedWhileDocked)
{
    VerticalBigBar(300, 3);
    const QRect Before = Bar->geometry();
    // This alignment is what the bar takes on inside its roll-up window. Asked for while docked,
    // it must change neither alignment nor geometry.
    Bar->SetAlign(alClient);
    EXPECT_EQ(Bar->Align(), alLeft);
    EXPECT_EQ(Bar->geometry(), Before);
}

TEST_F(ButWinTest, OnlyAutoMoveBarsAreDragged)
{
    Form.resize(400, 300);
    auto* Panel = new TJXPanel(&Form);
    Panel->setGeometry(0, 0, 400, 300);
    Bar = new TButWin(Panel);
    Form.show();
    int Ended = 0;
    QObject* EndSender = nullptr;
    Bar->OnEndMoving = [&](QObject* S, QWidget*, int, int, int OffX, int OffY) {
        // The offsets are those of the press at (200, 10), not of the release at (220, 40), so the
        // receiver knows where the bar was gripped.
        ++Ended;
        EndSender = S;
        EXPECT_EQ(QPoint(OffX, OffY), QPoint(200, 10));
    };
    SendMouse(*Bar, QEvent::MouseButtonPress, {200, 10});
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    SendMouse(*Bar, QEvent::MouseButtonRelease, {200, 10});
    EXPECT_EQ(Ended, 0);

    Bar->AutoMove = true;
    SendMouse(*Bar, QEvent::MouseButtonPress, {200, 10});
    // The grab keeps the moves coming to the bar when the pointer leaves it. It must end with the
    // release, or other widgets would get no mouse input.
    EXPECT_EQ(QWidget::mouseGrabber(), Bar);
    SendMouse(*Bar, QEvent::MouseMove, {220, 40});
    SendMouse(*Bar, QEvent::MouseButtonRelease, {220, 40});
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(Ended, 1);
    EXPECT_EQ(EndSender, Bar);
    EXPECT_EQ(Bar->parentWidget(), Panel) << "the bar does not move itself";
}

TEST_F(ButWinTest, FloatsInARollUpAndDocksBackWhenItCloses)
{
    VerticalBigBar(300, 7);
    Bar->FormCaption = QStringLiteral("Gruppen");
    // Kept for the end of the test: closing the window has to give back the parent, alignment and
    // exact place the bar had while docked.
    const QRect Bounds = Bar->geometry();
    Bar->SetRollUp(true);
    // A QPointer turns null when its object is deleted, which is how the last line can tell that
    // the window is gone.
    QPointer<TRollUp> Window = Bar->RollUpWindow();
    ASSERT_TRUE(Window);
    EXPECT_TRUE(Bar->FormActive());
    EXPECT_EQ(Window->width(), 132);
    EXPECT_EQ(Window->height(), Bar->CheckMaximum() + 22);
    EXPECT_EQ(Window->CaptionPanel->Caption(), QStringLiteral("Gruppen"));
    EXPECT_TRUE(Window->isAncestorOf(Bar));
    EXPECT_EQ(Bar->Align(), alClient);
    EXPECT_EQ(Window->CloseButton->geometry(),
              QRect(Window->CaptionPanel->width() - 15, 0, 15, 13));

    bool Answer = false;
    // The handler reads Answer by reference, so one handler first refuses the closing and later
    // allows it.
    Bar->OnToolClose = [&](QObject*, bool& CanClose) { CanClose = Answer; };
    Window->CloseButton->click();
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Bar->FormActive());

    Answer = true;
    Window->CloseButton->click();
    EXPECT_FALSE(Bar->FormActive());
    EXPECT_EQ(Bar->parentWidget(), &Form);
    EXPECT_EQ(Bar->Align(), alLeft);
    EXPECT_EQ(Bar->geometry(), Bounds);
    EXPECT_EQ(Bar->Orientation(), toVert);
    // The window is freed by a deferred delete, which waits for the event loop. No loop runs in
    // the test, so the pending deletions are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Window.isNull()) << "the window is freed after its close handling";
}

TEST_F(ButWinTest, DraggingTheCaptionReportsTheControlUnderTheDrop)
{
    VerticalBigBar(300, 3);
    QWidget Target;
    Target.setGeometry(600, 500, 100, 100);
    Target.show();
    Bar->SetRollUp(true);
    TRollUp* Window = Bar->RollUpWindow();
    // Moves the window off the target, which covers 600 to 699 by 500 to 599. The drop at (650,
    // 550) is then over the target and is reported in its own coordinates, (50, 50).
    Window->move(0, 0);
    QWidget* Dropped = nullptr;
    QPoint At;
    Bar->OnToolClose = nullptr;
    Window->OnEndMoving = [&](QObject*, QWidget* T, int X, int Y, int, int) {
        Dropped = T;
        At = {X, Y};
    };
    TJXPanel& Caption = *Window->CaptionPanel;
    SendMouse(Caption, QEvent::MouseButtonPress, {5, 5});
    const QPoint Drop = Caption.mapFromGlobal(QPoint(650, 550));
    SendMouse(Caption, QEvent::MouseMove, Drop);
    SendMouse(Caption, QEvent::MouseButtonRelease, Drop);
    EXPECT_EQ(Dropped, &Target);
    EXPECT_EQ(At, QPoint(50, 50));
    // Ends the floating while the local variables that the window's handler refers to still exist.
    Bar->SetRollUp(false);
}

// The form designer sets the bar's alignment, 3D look and hints as
// properties: set to the left, the bar stands vertical at the form's left
// edge, as high as the form, and stays there when the form is resized.
TEST_F(ButWinTest, AlignmentCtl3DAndHintsAreSetAsAFormSetsThem)
{
    Form.resize(400, 300);
    Bar = new TButWin(&Form);
    AddButtons(3);
    // QObject::setProperty returns true only for a declared property that takes the value; for an
    // unknown name it stores a dynamic property and returns false. The asserts thus prove that a
    // form can really set these three.
    ASSERT_TRUE(Bar->setProperty("Align", QVariant::fromValue(JXChoices::TJXAlign::alLeft)));
    ASSERT_TRUE(Bar->setProperty("Ctl3D", false));
    ASSERT_TRUE(Bar->setProperty("ShowHint", false));
    Form.show();
    Bar->InitButtons();
    EXPECT_EQ(Bar->Orientation(), toVert);
    EXPECT_EQ(Bar->pos(), QPoint(0, 0));
    EXPECT_EQ(Bar->height(), 300);
    EXPECT_LT(Bar->width(), 40);
    // Resized after the layout and without another InitButtons, so the bar has to follow the form
    // by itself.
    Form.resize(400, 360);
    EXPECT_EQ(Bar->pos(), QPoint(0, 0));
    EXPECT_EQ(Bar->height(), 360);
    EXPECT_FALSE(Bar->Ctl3D);
    EXPECT_FALSE(Button(0)->ShowHint());
}

// The roll-up window belongs to the bar's form: it goes with the form, bar
// and all, instead of staying on screen without it.
TEST_F(ButWinTest, TheRollUpWindowBelongsToTheBarsFormAndGoesWithIt)
{
    // On the heap instead of the fixture's Form, because this test has to delete the form while it
    // is still running.
    auto* Owner = new QWidget;
    Owner->resize(400, 300);
    Bar = new TButWin(Owner);
    Bar->SetAlign(alLeft);
    AddButtons(3);
    Owner->show();
    Bar->SetRollUp(true);
    QPointer<TRollUp> Window = Bar->RollUpWindow();
    ASSERT_TRUE(Window);
    EXPECT_EQ(Window->parentWidget(), Owner);
    // A child of the form and still a window of its own: it floats freely on the screen, and Qt
    // deletes it together with its parent.
    EXPECT_TRUE(Window->isWindow());
    delete Owner;
    // The bar was inside the window and is gone with it, so the fixture's pointer is reset.
    Bar = nullptr;
    EXPECT_TRUE(Window.isNull());
}
