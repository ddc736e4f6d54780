/*
 * Exercises the thirteen-button database navigator on a small table: which buttons are enabled,
 * how they are laid out and painted, and what clicks, double clicks, keys and a held button do.
 * The navigator listens to a TDataSource and acts on its table, so the tests press buttons and
 * read the table's record number, state and position, or the enabled buttons as a string of
 * digits. The fixture owns the navigator through a unique_ptr, so a test that gives it a parent
 * widget has to take it out again before that widget is destroyed.
 */
#include "lib/jximports/controls/JXDBNavigator.h"
#include "lib/jximports/controls/JXLabel.h"
#include "lib/jximports/controls/JXPanels.h"

#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/RenderCheck.h"

#include "platform/engine/TDataSource.h"

#include <QDialog>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace RenderCheck;
using B = TJXNBButtons;

namespace {

// Delivers the event directly to the widget. The default point lies inside a button of the default
// 24 by 24 pixels, so a release there counts as a click.
void SendMouse(QWidget& W, QEvent::Type Type, QPoint At = {5, 5})
{
    QMouseEvent E(Type, At, W.mapToGlobal(At), Qt::LeftButton,
                  Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&W, &E);
}

void SendKey(QWidget& W, QEvent::Type Type, int Key)
{
    // Space is given its text as on a real keyboard; the other keys are sent without any.
    QKeyEvent E(Type, Key, Qt::NoModifier, Key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(&W, &E);
}

// The buttons' enabled states in index order, "1" for enabled.
QString States(const TJXDBNavigator& Nav)
{
    QString S;
    for (int I = 0; I < JXNBButtonCount; ++I)
        S += Nav.Button(static_cast<B>(I))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return S;
}

class Navigator : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        MakeTable(5);
    }
    void TearDown() override
    {
        // Users go before what they use: the navigator first, then the link from Source to the
        // table, then the table itself. MakeTable keeps the same order when it replaces them.
        Nav.reset();
        Source.SetDataSet(nullptr);
        Table.reset();
        EngineFixture::TearDown();
    }
    // Replaces the table and the navigator, so a test can call it again for another number of
    // rows. The navigator is new afterwards, and settings or callbacks made on the old one are
    // gone.
    void MakeTable(int Rows)
    {
        Nav.reset();
        Source.SetDataSet(nullptr);
        Table.reset();
        // The row count is part of the file name, so a second table in the same test does not meet
        // the one from SetUp: NAV5.DB and then NAV30.DB.
        const QString Name = QStringLiteral("NAV%1.DB").arg(Rows);
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftInteger);
        F.Add(QStringLiteral("Name"), ftString, 20);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        Db->CreateTable(Name, F, I);
        Table = OpenTable(Name);
        // The keys go up in tens, which leaves gaps: a test can post 15 and find it between 10 and
        // 20.
        for (int N = 1; N <= Rows; ++N)
            Table->AppendRecord({N * 10, QStringLiteral("Satz %1").arg(N)});
        Table->First();
        Source.SetDataSet(Table.get());
        Nav = std::make_unique<TJXDBNavigator>();
        Nav->SetDataSource(&Source);
    }

    std::unique_ptr<TTable> Table;
    TDataSource Source;
    std::unique_ptr<TJXDBNavigator> Nav;
};

}  // namespace

// The default width is thirteen buttons of 24 pixels, 312 in all. A button's tag is its index, the
// same number that casts to and from the button enumeration.
TEST_F(Navigator, CreatesThirteenButtonsWithTheirGermanHintsAndTags)
{
    EXPECT_EQ(Nav->size(), QSize(312, 24));
    EXPECT_EQ(Nav->ButtonWidth(), 24);
    for (int I = 0; I < JXNBButtonCount; ++I) {
        EXPECT_EQ(Nav->Button(static_cast<B>(I))->Tag(), I);
        EXPECT_EQ(Nav->Button(static_cast<B>(I))->Hint(), QString::fromUtf8(JXNBHints[static_cast<size_t>(I)]));
    }
    EXPECT_EQ(Nav->Button(B::nbFirst)->Hint(), QStringLiteral("Erster Datensatz"));
    EXPECT_EQ(Nav->Button(B::nbRefresh)->Hint(), QStringLiteral("Daten auffrischen"));
    EXPECT_FALSE(Nav->Button(B::nbFirst)->Glyph().isNull());
}

TEST_F(Navigator, HintLinesReplaceTheDefaultsAndFourteenLinesAreRejected)
{
    // Three lines for thirteen buttons: the empty second line and the buttons past the third keep
    // their default hints.
    Nav->SetHints({QStringLiteral("Anfang"), QString(), QStringLiteral("Zurück")});
    EXPECT_EQ(Nav->Button(B::nbFirst)->Hint(), QStringLiteral("Anfang"));
    EXPECT_EQ(Nav->Button(B::nbReward)->Hint(), QStringLiteral("Sprung rückwärts")) << "an empty line keeps the default";
    EXPECT_EQ(Nav->Button(B::nbPrior)->Hint(), QStringLiteral("Zurück"));
    EXPECT_EQ(Nav->Button(B::nbNext)->Hint(), QStringLiteral("Nächster Datensatz"));
    QStringList Fourteen;
    for (int I = 0; I < 14; ++I)
        Fourteen << QStringLiteral("Zeile %1").arg(I);
    // Fourteen lines are one more than there are buttons. The list is refused as a whole, before
    // any of it is stored.
    EXPECT_THROW(Nav->SetHints(Fourteen), ERangeError);
    EXPECT_EQ(Nav->Hints().size(), 3) << "the rejected list leaves the hints as they were";
}

// An empty set stands for the full one, so the navigator cannot be left without buttons this way.
TEST_F(Navigator, AnEmptyButtonSetShowsAllThirteen)
{
    Nav->SetVisibleBtns(TJXNBBtnSet());
    EXPECT_EQ(Nav->ButtonsVisible(), JXNBAllButtons());
    for (int I = 0; I < JXNBButtonCount; ++I)
        EXPECT_TRUE(Nav->Button(static_cast<B>(I))->isVisibleTo(Nav.get())) << I;
}

TEST_F(Navigator, LayoutDividesTheRequestedSizeAmongTheVisibleButtons)
{
    TJXNBBtnSet Seven;
    for (B Btn : {B::nbFirst, B::nbPrior, B::nbNext, B::nbLast, B::nbInsert, B::nbPost, B::nbCancel})
        Seven.set(static_cast<size_t>(Btn));
    // Seven visible buttons, the divisor behind the sizes in the cases below.
    Nav->SetVisibleBtns(Seven);
    struct Case {
        const char* Name;
        TJXNBAlign Align;
        QSize Requested, Expected;
        int Button;
    };
    // The length is divided by seven and rounded down: 200 / 7 is 28, so the row becomes 196 wide.
    // 100 / 7 is 14, which is raised to 20 and gives 140. 197 / 7 would be 28 again and the row
    // could never be widened pixel by pixel, so growing by one pixel adds one to each button: 29 *
    // 7 is 203.
    const Case Cases[] = {
        {"width 200 gives 28-pixel buttons", alHorizontal, {200, 24}, {196, 24}, 28},
        {"one pixel wider than now adds a pixel per button", alHorizontal, {197, 24}, {203, 24}, 29},
        {"buttons are at least 20 wide", alHorizontal, {100, 24}, {140, 24}, 20},
        {"the height is at least 20", alHorizontal, {200, 10}, {196, 20}, 28},
        {"vertical: the same with the height", alVertikal, {24, 200}, {24, 196}, 28},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Nav->SetAlignment(C.Align);
        if (C.Align == alHorizontal && C.Requested.width() == 197)
            Nav->SetBounds(0, 0, 196, 24);
        Nav->SetBounds(0, 0, C.Requested.width(), C.Requested.height());
        EXPECT_EQ(Nav->size(), C.Expected);
        const int Step = C.Align == alHorizontal ? Nav->ButtonWidth() : Nav->ButtonHeight();
        EXPECT_EQ(Step, C.Button);
        // Next is the third visible button, because the hidden Reward is passed over; it starts
        // two button sizes in.
        EXPECT_EQ(Nav->Button(B::nbNext)->geometry(),
                  C.Align == alHorizontal ? QRect(2 * C.Button, 0, C.Button, Nav->height())
                                          : QRect(0, 2 * C.Button, Nav->width(), C.Button));
        EXPECT_EQ(Nav->Button(B::nbReward)->geometry(), QRect(0, 0, 0, 0)) << "hidden buttons take no room";
    }
    Nav->SetAlignment(alHorizontal);
    Nav->SetButtonWidth(30);
    // The writer turns a button width into a row length, 7 * 30.
    EXPECT_EQ(Nav->width(), 210);
}

// Before, only SetBounds applied the rule: a layout, a plain resize or a form
// stored at another width left the thirteen buttons at 24 pixels.
TEST_F(Navigator, ASizeGivenFromOutsideIsLaidOutByTheSameRule)
{
    QWidget Form;
    Nav->setParent(&Form);
    Form.resize(500, 300);
    Form.show();
    struct Case {
        const char* Name;
        TJXNBAlign Align;
        QSize Given, Expected;
        int Button;
    } Cases[] = {{"wider row", alHorizontal, {400, 30}, {390, 30}, 30},
                 {"narrower row", alHorizontal, {130, 24}, {260, 24}, 20},
                 {"taller column", alVertikal, {28, 290}, {28, 286}, 22}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Nav->SetAlignment(C.Align);
        // A plain QWidget resize, so the navigator has to correct its size while handling it.
        Nav->resize(C.Given);
        EXPECT_EQ(Nav->size(), C.Expected);
        const QRect Last = Nav->Button(B::nbRefresh)->geometry();
        EXPECT_EQ(C.Align == alHorizontal ? Last.width() : Last.height(), C.Button);
        // right() and bottom() of a QRect name the last pixel inside, one less than the width or
        // height.
        EXPECT_EQ(C.Align == alHorizontal ? Last.right() : Last.bottom(),
                  (C.Align == alHorizontal ? Nav->width() : Nav->height()) - 1)
            << "the last button ends at the navigator's edge";
    }
    // A QWidget deletes its children. Without this line Form would destroy the navigator that the
    // fixture's unique_ptr also owns.
    Nav->setParent(nullptr);
}

// The writers of the button size set the row's or the column's length from
// the visible buttons: a vertical navigator's ButtonHeight is per button.
TEST_F(Navigator, ButtonSizeWritersSizeEachButtonOfARowOrColumn)
{
    TJXNBBtnSet Five;
    for (B Btn : {B::nbFirst, B::nbPrior, B::nbNext, B::nbLast, B::nbPost})
        Five.set(static_cast<size_t>(Btn));
    Nav->SetVisibleBtns(Five);
    struct Case {
        const char* Name;
        TJXNBAlign Align;
        bool Width;
        int Value;
        QSize Expected;
    } Cases[] = {{"vertical ButtonHeight", alVertikal, false, 30, {24, 150}},
                 {"vertical ButtonWidth", alVertikal, true, 40, {40, 150}},
                 {"vertical ButtonHeight below 20", alVertikal, false, 12, {40, 100}},
                 {"horizontal ButtonWidth", alHorizontal, true, 26, {130, 100}},
                 {"horizontal ButtonHeight", alHorizontal, false, 22, {130, 22}}};
    Nav->SetAlignment(alVertikal);
    Nav->SetBounds(0, 0, 24, 24 * 5);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Nav->SetAlignment(C.Align);
        if (C.Width)
            Nav->SetButtonWidth(C.Value);
        else
            Nav->SetButtonHeight(C.Value);
        EXPECT_EQ(Nav->size(), C.Expected);
    }
}

// Browsing, the position decides which moves are possible; editing leaves Post and Cancel;
// inserting adds Insert and Append to those two, since a further new row may be started from a new
// one.
TEST_F(Navigator, ButtonStatesFollowStateAndPosition)
{
    // Order: First Reward Prior Next Forward Last Insert Append Delete Edit Post Cancel Refresh.
    struct Case {
        const char* Name;
        int RecNo;
        TDataSetState State;
        const char* Expected;
    };
    const Case Cases[] = {
        {"browse, first", 1, dsBrowse, "0001111111001"}, {"browse, middle", 3, dsBrowse, "1111111111001"},
        {"browse, last", 5, dsBrowse, "1110001111001"},  {"edit, first", 1, dsEdit, "0000000000110"},
        {"edit, middle", 3, dsEdit, "0000000000110"},    {"edit, last", 5, dsEdit, "0000000000110"},
        {"insert, first", 1, dsInsert, "0000001100110"}, {"insert, middle", 3, dsInsert, "0000001100110"},
        {"insert, last", 5, dsInsert, "0000001100110"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Ends the edit or insert of the case before, so SetRecNo starts from a browsing table.
        Table->Cancel();
        Table->SetRecNo(C.RecNo);
        if (C.State == dsEdit)
            Table->Edit();
        if (C.State == dsInsert)
            Table->Insert();
        EXPECT_EQ(States(*Nav), QString::fromLatin1(C.Expected));
    }
    Table->Cancel();
    // Qt disables child widgets along with their parent. When the navigator is enabled again the
    // buttons must match the last record, not all come back enabled.
    Nav->setEnabled(false);
    Nav->setEnabled(true);
    EXPECT_EQ(States(*Nav), QStringLiteral("1110001111001")) << "re-enabling restores the states";
    Source.SetDataSet(nullptr);
    // Without a data set even Refresh has nothing to act on.
    EXPECT_EQ(States(*Nav), QStringLiteral("0000000000000"));
}

TEST_F(Navigator, WithOneRecordDeleteIsDisabled)
{
    // Delete is off on the only record although browsing would otherwise allow it, while Edit
    // stays on.
    MakeTable(1);
    EXPECT_FALSE(Nav->Button(B::nbDelete)->isEnabled());
    EXPECT_TRUE(Nav->Button(B::nbEdit)->isEnabled());
}

TEST_F(Navigator, AVetoingBeforeActionPreventsTheMoveAndOnClickReportsIt)
{
    bool Allow = false;
    std::vector<std::pair<B, bool>> Clicks;
    // DoAction is a reference, so what the callback writes into it decides whether the move takes
    // place. OnClick is called either way and gets the outcome as its last argument.
    Nav->BeforeAction = [&](QObject* Sender, B Button, bool& DoAction) {
        EXPECT_EQ(Sender, Nav.get());
        EXPECT_EQ(Button, B::nbNext);
        DoAction = Allow;
    };
    Nav->OnClick = [&](QObject*, B Button, bool Done) { Clicks.push_back({Button, Done}); };
    Nav->ClickButton(B::nbNext);
    EXPECT_EQ(Table->RecNo(), 1);
    Allow = true;
    Nav->ClickButton(B::nbNext);
    EXPECT_EQ(Table->RecNo(), 2);
    ASSERT_EQ(Clicks.size(), 2u);
    EXPECT_EQ(Clicks[0], std::make_pair(B::nbNext, false));
    EXPECT_EQ(Clicks[1], std::make_pair(B::nbNext, true));
    // Allow is still true here, so the false reported below comes from the disabled source and not
    // from a veto.
    Source.SetEnabled(false);
    Nav->BtnClick(B::nbNext);
    EXPECT_EQ(Clicks.back(), std::make_pair(B::nbNext, false)) << "a disabled source does nothing";
}

TEST_F(Navigator, JumpsMoveByStepsAndDoubleClicksJumpToTheEnds)
{
    MakeTable(30);
    // The jump is ten records unless Steps is set: 1 to 11 forward, then 11 to 7 back with Steps
    // at 4.
    Nav->ClickButton(B::nbForward);
    EXPECT_EQ(Table->RecNo(), 11);
    Nav->Steps = 4;
    Nav->ClickButton(B::nbReward);
    EXPECT_EQ(Table->RecNo(), 7);
    Nav->DoubleClickButton(B::nbNext);
    EXPECT_EQ(Table->RecNo(), 30);
    Nav->DoubleClickButton(B::nbPrior);
    EXPECT_EQ(Table->RecNo(), 1);
    int Clicks = 0;
    Nav->OnClick = [&](QObject*, B, bool) { ++Clicks; };
    Table->SetRecNo(5);
    // A double click on a button without an action of its own moves nothing and does not raise
    // OnClick either.
    Nav->DoubleClickButton(B::nbFirst);
    EXPECT_EQ(Table->RecNo(), 5) << "only Prior, Next, Insert and Append have double-click actions";
    EXPECT_EQ(Clicks, 0);
}

// The double click's own actions, from wherever the cursor stands: insert
// puts the new row at the top, append starts a row at the end, and Prior and
// Next jump to the ends.
TEST_F(Navigator, DoubleClicksInsertAtTheTopAppendAtTheEndAndJumpToTheEnds)
{
    const struct {
        const char* Row;
        B Button;
        int StartRecNo;
        TDataSetState State;
        bool Appending;
        // The expected zero-based position of the current row; -2 marks the append cases, where
        // the position is not checked.
        int Position;
    } Cases[] = {
        {"insert from the last row", B::nbInsert, 5, dsInsert, false, 0},
        {"insert from the middle", B::nbInsert, 3, dsInsert, false, 0},
        {"append from the first row", B::nbAppend, 1, dsInsert, true, -2},
        {"append from the middle", B::nbAppend, 3, dsInsert, true, -2},
        {"prior from the middle", B::nbPrior, 3, dsBrowse, false, 0},
        {"next from the middle", B::nbNext, 3, dsBrowse, false, 4},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Row);
        // Throws away the row the previous case started, so each case begins with the five stored
        // records.
        Table->Cancel();
        Table->SetRecNo(C.StartRecNo);
        TJXBDNButton* Button = Nav->Button(C.Button);
        QTest::mouseDClick(Button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_EQ(Table->State(), C.State);
        EXPECT_EQ(Table->Appending(), C.Appending);
        if (C.Position != -2) {
            EXPECT_EQ(Table->VisiblePosition(), C.Position);
        }
        // The release of the second press clicks once more; let it go
        // outside so the row stays as the double click left it.
        QTest::mouseRelease(Button, Qt::LeftButton, Qt::NoModifier, QPoint(-5, -5));
        // The new row is not posted yet, so it does not count as a record.
        EXPECT_EQ(Table->RecordCount(), 5);
    }
}

TEST_F(Navigator, FlatButtonsShowTheFormsColourAndRaisedOnesTheButtonFace)
{
    QWidget Form;
    Pin(Form);
    QPalette Yellow = Form.palette();
    Yellow.setColor(QPalette::Window, QColor(255, 255, 0));
    Form.setPalette(Yellow);
    Form.setAutoFillBackground(true);
    Form.resize(340, 60);
    Nav->setParent(&Form);
    Nav->move(10, 10);
    Form.show();
    // Relative to the navigator. It stands at 10, 10 on the form, hence the 10 added to both
    // coordinates when the pixel is read from the form's picture.
    const QPoint Corner = Nav->Button(B::nbFirst)->geometry().topLeft() + QPoint(10, 2);
    Nav->SetFlat(true);
    EXPECT_EQ(At(Render(Form, Window), 10 + Corner.x(), 10 + Corner.y()), QColor(255, 255, 0));
    Nav->SetFlat(false);
    EXPECT_EQ(At(Render(Form, Window), 10 + Corner.x(), 10 + Corner.y()),
              ColorToQColor(clBtnFace, Nav->palette()));
    Nav->setParent(nullptr);
}

// The library's framed and edged panels paint their Color, not the palette's
// grey; flat buttons on them showed the grey before.
TEST_F(Navigator, FlatButtonsOnTheLibrarysPanelsShowThePanelsColour)
{
    auto* Framed = new TJXPanel;
    auto* Edged = new TJXEdgedPanel;
    Framed->SetColor(clAqua);
    Edged->SetColor(clLime);
    for (QWidget* Ground : {static_cast<QWidget*>(Framed), static_cast<QWidget*>(Edged)}) {
        // Takes over the panel for this round and deletes it at the end of it. The navigator
        // therefore has to leave the panel inside the loop, not after it.
        std::unique_ptr<QWidget> Owner(Ground);
        Pin(*Ground);
        Ground->resize(340, 60);
        Nav->setParent(Ground);
        Nav->move(10, 10);
        Nav->SetFlat(true);
        Ground->show();
        const QPoint Corner = Nav->Button(B::nbFirst)->geometry().topLeft() + QPoint(10, 2);
        const QColor Expected = Ground == Framed ? QColor(0, 255, 255) : QColor(0, 255, 0);
        EXPECT_EQ(At(Render(*Ground, Window), 10 + Corner.x(), 10 + Corner.y()), Expected);
        Nav->setParent(nullptr);
    }
}

// Traces one new row through repeated presses of Insert. Left untouched it merely moves up; once a
// field is set, the next press stores it and starts another.
TEST_F(Navigator, InsertAboveStandsBeforeTheCurrentRowAndASecondPressMovesItUp)
{
    Table->SetRecNo(3);
    Nav->ClickButton(B::nbInsert);
    EXPECT_EQ(Table->State(), dsInsert);
    // Positions count from 0, so 2 is where the third row stood and the old row is pushed down.
    EXPECT_EQ(Table->VisiblePosition(), 2) << "the new row stands where row 3 was";
    EXPECT_EQ(States(*Nav), QStringLiteral("0000001100110"));
    Nav->ClickButton(B::nbInsert);
    EXPECT_EQ(Table->State(), dsInsert);
    EXPECT_EQ(Table->VisiblePosition(), 1) << "an untouched new row moves one up";
    // Moving the untouched row must not store an empty record on the way.
    EXPECT_EQ(Table->RecordCount(), 5);
    // A value in the key field turns the row into one worth keeping. The index then sorts 15
    // between 10 and 20, as the walk at the end shows.
    Table->FieldByName(QStringLiteral("Nr")).SetAsInteger(15);
    Nav->ClickButton(B::nbInsert);
    EXPECT_EQ(Table->RecordCount(), 6) << "a changed new row is posted first";
    EXPECT_EQ(Table->State(), dsInsert);
    // Drops the second new row alone; the record with 15 was posted by the press before and stays.
    Nav->ClickButton(B::nbCancel);
    EXPECT_EQ(Walk(*Table, QStringLiteral("Nr")),
              QStringList({"10", "15", "20", "30", "40", "50"}));
}

TEST_F(Navigator, InsertBelowStandsAfterTheCurrentRowOrAppendsAtTheEnd)
{
    Table->SetRecNo(3);
    Nav->ClickButton(B::nbAppend);
    EXPECT_EQ(Table->State(), dsInsert);
    // The row opens where record 4 stood, in front of it, which is why cancelling leaves the
    // cursor on record 4 and not back on 3.
    EXPECT_EQ(Table->VisiblePosition(), 3) << "between rows 3 and 4";
    EXPECT_EQ(States(*Nav), QStringLiteral("0000001100110"));
    Nav->ClickButton(B::nbCancel);
    EXPECT_EQ(Table->RecNo(), 4) << "cancelled, the cursor stays on the row below";
    Table->Last();
    Nav->ClickButton(B::nbAppend);
    EXPECT_EQ(Table->State(), dsInsert);
    // 60 is above the highest key, so the posted record is the last one and the button states are
    // those of the end of the table.
    Table->FieldByName(QStringLiteral("Nr")).SetAsInteger(60);
    Nav->ClickButton(B::nbPost);
    EXPECT_EQ(Table->RecordCount(), 6);
    EXPECT_EQ(Table->RecNo(), 6);
    EXPECT_EQ(States(*Nav), QStringLiteral("1110001111001"));
}

// Calls the timer's tick by hand, so no real time passes. The record goes from 1 to 2 and 3 with
// the two ticks and to 4 with the release.
TEST_F(Navigator, HoldingNextStepsAfterTheStartPauseThenEveryDelayAndPausesOutside)
{
    MakeTable(10);
    TJXBDNButton& Next = *Nav->Button(B::nbNext);
    ASSERT_TRUE(Next.AutoRepeat());
    EXPECT_FALSE(Nav->Button(B::nbFirst)->AutoRepeat());
    SendMouse(Next, QEvent::MouseButtonPress);
    ASSERT_NE(Next.RepeatTimer(), nullptr);
    EXPECT_TRUE(Next.RepeatTimer()->isActive());
    // The first interval is the longer start pause, which gives time to let go after a single
    // click; from the first tick on the shorter delay applies.
    EXPECT_EQ(Next.RepeatTimer()->interval(), 400);
    EXPECT_EQ(Table->RecNo(), 1) << "a press alone does not step";
    Next.RepeatTick();
    EXPECT_EQ(Table->RecNo(), 2);
    EXPECT_EQ(Next.RepeatTimer()->interval(), 100);
    Next.RepeatTick();
    EXPECT_EQ(Table->RecNo(), 3);
    QEvent Leave(QEvent::Leave);
    QApplication::sendEvent(&Next, &Leave);
    EXPECT_FALSE(Next.RepeatTimer()->isActive()) << "outside the button the repeat pauses";
    QEnterEvent Enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(&Next, &Enter);
    EXPECT_TRUE(Next.RepeatTimer()->isActive());
    // Coming back continues with the short delay; the start pause belongs to the press and is not
    // repeated.
    EXPECT_EQ(Next.RepeatTimer()->interval(), 100);
    SendMouse(Next, QEvent::MouseButtonRelease);
    EXPECT_FALSE(Next.RepeatTimer()->isActive());
    EXPECT_EQ(Table->RecNo(), 4) << "the release inside is a click";
    EXPECT_EQ(Nav->ActiveBtn(), int(B::nbNext)) << "the pressed button takes the mark";
}

// Values outside the range are moved to the nearest limit: 5 becomes 10 and 5000 becomes 1000.
TEST_F(Navigator, TimerIntervalsStayBetweenTenAndAThousand)
{
    Nav->SetTimerStart(5);
    Nav->SetTimerDelay(5000);
    EXPECT_EQ(Nav->TimerStart(), 10);
    EXPECT_EQ(Nav->TimerDelay(), 1000);
}

// Moves the mark with the arrow keys and clicks with Space, which acts on its release, so Escape
// in between can still call it off.
TEST_F(Navigator, KeysMoveTheMarkAlongTheRowAndSpaceClicksTheMarkedButton)
{
    QWidget Form;
    Nav->setParent(&Form);
    Nav->SetTabStop(true);
    Form.show();
    QApplication::setActiveWindow(&Form);
    Nav->setFocus();
    ASSERT_TRUE(Nav->hasFocus());
    // The mark starts on button 0, so Left goes round to 12, and two steps right lead over 0 to 1.
    SendKey(*Nav, QEvent::KeyPress, Qt::Key_Left);
    EXPECT_EQ(Nav->ActiveBtn(), 12) << "wraps round";
    SendKey(*Nav, QEvent::KeyPress, Qt::Key_Right);
    SendKey(*Nav, QEvent::KeyPress, Qt::Key_Right);
    EXPECT_EQ(Nav->ActiveBtn(), 1);
    SendKey(*Nav, QEvent::KeyPress, Qt::Key_Down);
    EXPECT_EQ(Nav->ActiveBtn(), 1) << "Down does nothing in a row";
    TJXNBBtnSet NoReward = JXNBAllButtons();
    // The cleared bit is Prior's, index 2. From button 1 the next step right therefore lands on 3,
    // Next.
    NoReward.reset(static_cast<size_t>(B::nbPrior));
    Nav->SetVisibleBtns(NoReward);
    SendKey(*Nav, QEvent::KeyPress, Qt::Key_Right);
    EXPECT_EQ(Nav->ActiveBtn(), int(B::nbNext)) << "hidden buttons are skipped";
    SendKey(*Nav, QEvent::KeyPress, Qt::Key_Space);
    SendKey(*Nav, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(Table->RecNo(), 2);
    SendKey(*Nav, QEvent::KeyPress, Qt::Key_Space);
    // Escape comes while Space is down; the release that follows finds no pressed button, and the
    // record stays at 2.
    SendKey(*Nav, QEvent::KeyPress, Qt::Key_Escape);
    SendKey(*Nav, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(Table->RecNo(), 2) << "Escape releases without a click";
    Nav->setParent(nullptr);
}

TEST_F(Navigator, PicturesAreFoundByNameForBothOrientations)
{
    for (int I = 0; I < JXNBButtonCount; ++I)
        for (TJXNBAlign A : {alHorizontal, alVertikal}) {
            const QImage G = JXNBGlyph(JXNBGlyphName(A, static_cast<B>(I)));
            // Every button has a picture of this size under the name for either orientation; a
            // missing one would come back as a null image and fail here.
            EXPECT_EQ(G.size(), QSize(32, 16)) << I;
        }
    EXPECT_EQ(JXNBGlyphName(alVertikal, B::nbFirst), QStringLiteral("TJXNB_MV_FIRST"));
    EXPECT_TRUE(JXNBGlyph(QStringLiteral("TJXNB_CH_FIRST")).isNull()) << "the unused C set is not carried";
    // Equal pictures would mean that the orientation in the name is ignored.
    EXPECT_NE(JXNBGlyph(QStringLiteral("TJXNB_MH_FIRST")), JXNBGlyph(QStringLiteral("TJXNB_MV_FIRST")));
}

TEST_F(Navigator, ReviewPicturesHorizontalAndVerticalWithFocus)
{
    QWidget Form;
    Pin(Form);
    Form.resize(340, 360);
    Nav->setParent(&Form);
    Nav->SetTabStop(true);
    Nav->move(10, 10);
    // This second navigator belongs to Form and is deleted with it, unlike Nav. Both listen to the
    // same source and so show the same record's states.
    auto* Vertical = new TJXDBNavigator(&Form);
    Vertical->SetDataSource(&Source);
    Vertical->SetAlignment(alVertikal);
    // 13 * 24 is 312 pixels for a column of thirteen, which the check at the end reads back as 24
    // per button.
    Vertical->SetBounds(10, 44, 30, 13 * 24);
    Vertical->SetTabStop(true);
    Table->SetRecNo(3);
    Form.show();
    QApplication::setActiveWindow(&Form);
    Nav->setFocus();
    Nav->SetActiveBtn(int(B::nbNext));
    SaveForReview(Render(Form, Window), QStringLiteral("TJXDBNavigator_horizontal"));
    // The focus moves to the column, so each picture shows the focus mark on a different
    // navigator.
    Vertical->setFocus();
    Vertical->SetActiveBtn(int(B::nbPrior));
    SaveForReview(Render(Form, Window), QStringLiteral("TJXDBNavigator_vertical"));
    EXPECT_EQ(Vertical->ButtonHeight(), 24);
    Nav->setParent(nullptr);
}

// Esc lets go of a button held with Space; without one held it is the
// dialog's: the navigator with the focus leaves it to the dialog's cancel.
TEST_F(Navigator, EscWithoutAButtonHeldReachesTheDialog)
{
    QDialog Dialog;
    Nav->setParent(&Dialog);
    Nav->setFocusPolicy(Qt::StrongFocus);
    Dialog.show();
    Dialog.activateWindow();
    // Keyboard focus needs an active window, and activation may arrive later through the event
    // loop, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    Nav->setFocus();
    // The navigator has to leave the key unaccepted, so that Qt passes it on to the parent dialog,
    // whose own handling of Escape rejects and hides it.
    QTest::keyClick(Nav.get(), Qt::Key_Escape);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
    Nav->setParent(nullptr);
}
