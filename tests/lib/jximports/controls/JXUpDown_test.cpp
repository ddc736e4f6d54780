// The up-down control: stepping, wrapping, its events and its buddy.
#include "lib/jximports/controls/JXUpDown.h"

#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives an up-down control with synthetic mouse events, key strokes in its buddy and setters,
// then compares its position, the order of its events, its geometry and the buddy's text. Log
// writes one line per event as it fires, so a test can check order as well as values. Its handlers
// capture this, so a Log must keep its address and stay alive while the control can still fire.
// Set-up positions are set before Attach, because a change made by code is logged too.
struct Log {
    QStringList Lines;
    void Attach(TJXUpDown& U)
    {
        U.OnChanging = [this](QObject*, std::int16_t From, std::int16_t To, bool&) {
            Lines << QStringLiteral("changing %1 %2").arg(From).arg(To);
        };
        U.OnClick = [this](QObject*, TJXUDButtonType B) {
            Lines << (B == btNext ? QStringLiteral("click next") : QStringLiteral("click prev"));
        };
        U.OnChanged = [this](QObject*, std::int16_t From, std::int16_t To) {
            Lines << QStringLiteral("changed %1 %2").arg(From).arg(To);
        };
    }
};

// Sends the event straight to the widget and returns once it is handled, so the control need not
// be visible. At is in the widget's own coordinates. On release no button is held any more, as Qt
// reports it.
void Mouse(QWidget& W, QEvent::Type Type, QPoint At)
{
    QMouseEvent E(Type, At, W.mapToGlobal(At), Qt::LeftButton,
                  Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&W, &E);
}

// A full click steps once: the press makes the step and starts the repeat timer, the release stops
// it. No event loop runs here between the two, so the timer adds no second step.
void ClickButton(TJXUpDown& U, TJXUDButtonType B)
{
    const QPoint At = U.ButtonRect(B).center();
    Mouse(U, QEvent::MouseButtonPress, At);
    Mouse(U, QEvent::MouseButtonRelease, At);
}

}  // namespace

TEST(TJXUpDown, StartsWithThePublishedValuesAndTheScrollBarSize)
{
    TJXUpDown U;
    EXPECT_EQ(U.Alignment(), TJXUDAlignment::alRight);
    EXPECT_TRUE(U.ArrowKeys());
    EXPECT_EQ(U.Associate(), nullptr);
    EXPECT_FALSE(U.AutoSize());
    EXPECT_EQ(U.BorderStyle(), TUDBorderStyle::bsNone);
    EXPECT_EQ(U.Increment(), 1);
    EXPECT_EQ(U.Max(), 100);
    EXPECT_EQ(U.Min(), 0);
    EXPECT_EQ(U.Orientation(), orVertical);
    EXPECT_EQ(U.Position(), 0);
    EXPECT_TRUE(U.Thousands());
    EXPECT_FALSE(U.Wrap());
    EXPECT_FALSE(U.TabStop());
    const int Extent = U.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &U);
    // The long side is one and a half times the scroll bar extent, rounded up: 17 gives (51 + 1) /
    // 2 = 26, and 16 gives 49 / 2 = 24.
    EXPECT_EQ(U.size(), QSize(Extent, (Extent * 3 + 1) / 2));
    U.SetOrientation(orHorizontal);
    EXPECT_EQ(U.size(), QSize((Extent * 3 + 1) / 2, Extent));
}

TEST(TJXUpDown, WrapAtMaxStepsToMinAsAPreviousClick)
{
    TJXUpDown U;
    U.SetMax(23);
    U.SetWrap(true);
    U.SetPosition(23);
    Log L;
    L.Attach(U);
    ClickButton(U, btNext);
    EXPECT_EQ(U.Position(), 0);
    // The changing event carries the raw target 24, before wrapping. The click is named by the way
    // the value really moves, so 23 to 0 counts as previous although the next button was pressed.
    EXPECT_EQ(L.Lines, (QStringList{"changing 23 24", "click prev", "changed 23 0"}));
    L.Lines.clear();
    ClickButton(U, btPrev);
    EXPECT_EQ(U.Position(), 23);
    EXPECT_EQ(L.Lines, (QStringList{"changing 0 -1", "click next", "changed 0 23"}));
}

TEST(TJXUpDown, WithoutWrapItStopsAtTheEndsSilently)
{
    TJXUpDown U;
    U.SetMax(5);
    U.SetPosition(5);
    Log L;
    L.Attach(U);
    ClickButton(U, btNext);
    EXPECT_EQ(U.Position(), 5);
    EXPECT_TRUE(L.Lines.isEmpty());
    ClickButton(U, btPrev);
    EXPECT_EQ(L.Lines, (QStringList{"changing 5 4", "click prev", "changed 5 4"}));
}

TEST(TJXUpDown, PositionFiresOnceOnAChangeAndNeverWithoutOneAlsoWhileHidden)
{
    TJXUpDown U;
    ASSERT_FALSE(U.isVisible());
    Log L;
    L.Attach(U);
    U.SetPosition(0);
    EXPECT_TRUE(L.Lines.isEmpty());
    U.SetPosition(42);
    EXPECT_EQ(L.Lines, (QStringList{"changed 0 42"}));
}

TEST(TJXUpDown, ARefusedChangeLeavesThePosition)
{
    TJXUpDown U;
    U.SetPosition(7);
    Log L;
    L.Attach(U);
    // This replaces the handler set by Attach, so an empty list below means that neither click nor
    // changed follows a refusal.
    U.OnChanging = [](QObject*, std::int16_t, std::int16_t, bool& Allow) { Allow = false; };
    ClickButton(U, btNext);
    EXPECT_EQ(U.Position(), 7);
    EXPECT_TRUE(L.Lines.isEmpty());
}

TEST(TJXUpDown, AnEditBuddyShowsThePositionWithOrWithoutThousands)
{
    QWidget Form;
    auto* Edit = new QLineEdit(&Form);
    auto* U = new TJXUpDown(&Form);
    U->SetMax(3000);
    U->SetPosition(1998);
    U->SetAssociate(Edit);
    EXPECT_EQ(Edit->text(), QStringLiteral("1.998"));
    U->SetThousands(false);
    EXPECT_EQ(Edit->text(), QStringLiteral("1998"));
    ClickButton(*U, btNext);
    EXPECT_EQ(Edit->text(), QStringLiteral("1999"));
    U->SetPosition(5);
    EXPECT_EQ(Edit->text(), QStringLiteral("5"));
}

TEST(TJXUpDown, AutoSizePlacesItFlushBesideTheBuddy)
{
    QWidget Form;
    auto* Edit = new QLineEdit(&Form);
    Edit->setGeometry(40, 10, 80, 21);
    auto* U = new TJXUpDown(&Form);
    const int W = U->width();
    U->SetAssociate(Edit);
    U->SetAutoSize(true);
    // 40 + 80 = 120 is the first column right of the edit; the up-down moves and the buddy keeps
    // its place.
    EXPECT_EQ(U->pos(), QPoint(120, 10));
    EXPECT_EQ(Edit->geometry(), QRect(40, 10, 80, 21));
    U->SetAlignment(TJXUDAlignment::alLeft);
    EXPECT_EQ(U->pos(), QPoint(40 - W, 10));
    U->SetOrientation(orHorizontal);
    // Turning the control changes its width, so its left-hand place must be worked out anew to
    // keep it touching the edit at 40.
    EXPECT_EQ(U->width(), U->height() * 3 / 2);
    EXPECT_EQ(U->x(), 40 - U->width());
}

TEST(TJXUpDown, RefusesUpDownsForeignControlsAndTakenBuddies)
{
    QWidget Form, Other;
    auto* Edit = new QLineEdit(&Form);
    Edit->setObjectName(QStringLiteral("edtJahr"));
    auto* Stray = new QLineEdit(&Other);
    Stray->setObjectName(QStringLiteral("edtFremd"));
    auto* U1 = new TJXUpDown(&Form);
    U1->setObjectName(QStringLiteral("updJahr"));
    auto* U2 = new TJXUpDown(&Form);
    U2->setObjectName(QStringLiteral("updMonat"));
    U1->SetAssociate(Edit);
    // The three refusals in turn: a buddy that another up-down holds, an up-down as buddy, and a
    // control with a different parent. Each leaves U2 without a buddy.
    const struct { TJXUpDown* Control; QWidget* Buddy; const char* Text; } Cases[] = {
        {U2, Edit, "edtJahr ist bereits mit updJahr verknüpft"},
        {U2, U1, "updJahr kann nicht mit updMonat verknüpft werden"},
        {U2, Stray, "edtFremd kann nicht mit updMonat verknüpft werden"},
    };
    for (const auto& C : Cases) {
        try {
            C.Control->SetAssociate(C.Buddy);
            ADD_FAILURE() << C.Text;
        } catch (const EInvalidOperation& E) {
            EXPECT_EQ(E.Message(), QString::fromUtf8(C.Text));
        }
        EXPECT_EQ(C.Control->Associate(), nullptr);
    }
    EXPECT_EQ(U1->Associate(), Edit);
    // The up-down must drop its pointer when the buddy is destroyed, or Associate would return a
    // dangling one.
    delete Edit;
    EXPECT_EQ(U1->Associate(), nullptr);
}

// The buddy shows the number the user sees: one written there by the
// program or typed by the user is where the next step starts. A step used
// to start from the position of the last step and wrote that plus one over
// the number shown.
TEST(TJXUpDown, AStepStartsFromTheNumberTheBuddyShows)
{
    // Getippt chooses between key strokes and setText, the sign of Richtung the button. In the
    // 5000 row the number shown is first brought down to the maximum, so the step runs from 3000
    // to 2999; the x row has no number to read and goes from the position 10 to 11.
    const struct {
        const char* Fall;
        bool Getippt;
        const char* Text;
        bool Tausender;
        int Richtung;
        const char* Danach;
        const char* Gemeldet;
    } Faelle[] = {
        {"written by the program", false, "3", true, +1, "4", "changed 3 4"},
        {"typed", true, "7", true, -1, "6", "changed 7 6"},
        {"typed with thousands", true, "1.200", true, +1, "1.201", "changed 1200 1201"},
        {"typed above the range", true, "5000", false, -1, "2999", "changed 3000 2999"},
        {"no number: from the position", true, "x", true, +1, "11", "changed 10 11"},
    };
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Fall);
        QWidget Form;
        auto* Edit = new QLineEdit(&Form);
        auto* U = new TJXUpDown(&Form);
        U->SetMax(3000);
        U->SetThousands(F.Tausender);
        U->SetPosition(10);
        U->SetAssociate(Edit);
        Log L;
        L.Attach(*U);
        if (F.Getippt) {
            // Linking has put 10 into the edit; selected, it is replaced by the typing instead of
            // being joined to it, which would turn 7 into 107.
            Edit->selectAll();
            QTest::keyClicks(Edit, QString::fromUtf8(F.Text));
        } else {
            Edit->setText(QString::fromUtf8(F.Text));
        }
        ClickButton(*U, F.Richtung > 0 ? btNext : btPrev);
        EXPECT_EQ(Edit->text(), QString::fromUtf8(F.Danach));
        EXPECT_TRUE(L.Lines.contains(QString::fromUtf8(F.Gemeldet))) << L.Lines.join(QLatin1Char('|')).toStdString();
    }
}

TEST(TJXUpDown, ArrowKeysOfTheBuddyStepOnlyWhenSwitchedOn)
{
    QWidget Form;
    auto* Edit = new QLineEdit(&Form);
    auto* U = new TJXUpDown(&Form);
    U->SetAssociate(Edit);
    // The key goes to the edit, not to the up-down, so this covers the control's watch on its
    // buddy's keys.
    QTest::keyClick(Edit, Qt::Key_Up);
    EXPECT_EQ(U->Position(), 1);
    QTest::keyClick(Edit, Qt::Key_Down);
    EXPECT_EQ(U->Position(), 0);
    U->SetArrowKeys(false);
    QTest::keyClick(Edit, Qt::Key_Up);
    EXPECT_EQ(U->Position(), 0);
}

TEST(TJXUpDown, HoldingAButtonRepeatsWithAGrowingStep)
{
    TJXUpDown U;
    U.SetMax(10000);
    U.SetIncrement(2);
    const QPoint At = U.ButtonRect(btNext).center();
    Mouse(U, QEvent::MouseButtonPress, At);
    EXPECT_EQ(U.Position(), 2);  // the press itself steps by Increment
    ASSERT_TRUE(U.RepeatTimer()->isActive());
    // Repeat is called by hand in place of waiting for the timer. The first 16 repeats keep the
    // step of 2, giving 2 + 32 = 34; the 17th steps by 10 and reaches 44.
    for (int I = 0; I < 16; ++I)
        U.Repeat();
    EXPECT_EQ(U.Position(), 2 + 16 * 2);
    U.Repeat();
    EXPECT_EQ(U.Position(), 2 + 16 * 2 + 10);
    Mouse(U, QEvent::MouseButtonRelease, At);
    EXPECT_FALSE(U.RepeatTimer()->isActive());
}

TEST(TJXUpDown, TheLaboratoryOrdersFourUpDownsStepAndWrap)
{
    // Hour, minute, month and year of the laboratory order, each wrapping.
    const struct { const char* Name; int Min, Max, Start; } Rows[] = {
        {"Stunde", 0, 23, 12}, {"Minute", 0, 59, 0}, {"Monat", 1, 12, 6}, {"Jahr", 1998, 2008, 2000}};
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Name);
        QWidget Form;
        auto* Edit = new QLineEdit(&Form);
        auto* U = new TJXUpDown(&Form);
        // In the year row the minimum becomes 1998 while the maximum is still 100; the start value
        // waits until both ends are set.
        U->SetMin(std::int16_t(R.Min));
        U->SetMax(std::int16_t(R.Max));
        U->SetPosition(std::int16_t(R.Start));
        U->SetWrap(true);
        U->SetArrowKeys(false);
        U->SetThousands(false);
        U->SetAssociate(Edit);
        QList<std::pair<int, int>> Changes;
        // Set after the start value and the link, so the list begins with the first button click.
        U->OnChanged = [&](QObject*, std::int16_t From, std::int16_t To) { Changes << std::pair{int(From), int(To)}; };
        ClickButton(*U, btNext);
        EXPECT_EQ(U->Position(), R.Start + 1);
        U->SetPosition(std::int16_t(R.Max));
        ClickButton(*U, btNext);
        EXPECT_EQ(U->Position(), R.Min);
        ClickButton(*U, btPrev);
        EXPECT_EQ(U->Position(), R.Max);
        EXPECT_EQ(Edit->text(), QString::number(R.Max));
        // With wrapping on, an accepted Up key at the maximum would go to the minimum, so an
        // unchanged position shows that the key was ignored.
        QTest::keyClick(Edit, Qt::Key_Up);
        EXPECT_EQ(U->Position(), R.Max);
        // For the month row: 6 to 7 by the click, 7 to 12 by code, 12 to 1 and back to 12 by
        // wrapping. The ignored key adds no entry.
        EXPECT_EQ(Changes, (QList<std::pair<int, int>>{
                               {R.Start, R.Start + 1}, {R.Start + 1, R.Max}, {R.Max, R.Min}, {R.Min, R.Max}}));
    }
}

TEST(TJXUpDown, ReviewPictureOfBothOrientationsBesideTheirBuddies)
{
    QWidget Form;
    RenderCheck::Pin(Form);
    Form.resize(220, 60);
    auto* E1 = new QLineEdit(&Form);
    E1->setGeometry(8, 8, 60, 21);
    auto* U1 = new TJXUpDown(&Form);
    U1->SetAutoSize(true);
    U1->SetAssociate(E1);
    U1->SetPosition(12);
    auto* E2 = new QLineEdit(&Form);
    E2->setGeometry(120, 8, 60, 21);
    auto* U2 = new TJXUpDown(&Form);
    U2->SetOrientation(orHorizontal);
    U2->SetBorderStyle(TUDBorderStyle::bsSingle);
    U2->SetAutoSize(true);
    U2->SetAssociate(E2);
    U2->SetMax(3000);
    U2->SetPosition(2000);
    Form.show();
    const QImage Picture = RenderCheck::Render(Form);
    RenderCheck::SaveForReview(Picture, QStringLiteral("updown_both_orientations"));
    // QRect::right is the last column inside, 8 + 60 - 1 = 67, so the up-down has to start at 68.
    EXPECT_EQ(U1->geometry().left(), E1->geometry().right() + 1);
    EXPECT_EQ(RenderCheck::At(Picture, U1->x(), U1->y()), RenderCheck::Highlight3D);
}
