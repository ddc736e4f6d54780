/*
 * Puts a data-bound list box and its drop-down combo on a small engine table and checks how the
 * record cursor, the visible window, the typed search, the painting and the scroll bars move
 * together. The fixture builds the table and hangs it on a TDataSource; a test binds a control
 * through SetDataSource and SetDataField, sends it Qt events or calls its scroll handlers, and
 * reads the outcome back from the table and the control's data link. Record numbers count from 1,
 * while window tops and rows within the window count from 0. The clock is set by hand, so pauses
 * between typed letters are exact.
 */
#include "lib/jximports/controls/JXDBComps.h"

#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/RenderCheck.h"

#include "platform/engine/TDataSource.h"
#include "platform/os/Format.h"
#include "platform/os/TDateTime.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>

#include <QTest>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// Sends one key press per character straight to the widget, without releases and without needing
// the focus. sendEvent returns after the widget has handled the event, so the caller can check the
// result at once.
void Type(QWidget& W, const QString& Text)
{
    for (QChar C : Text) {
        // The key code is the letter's distance from 'A': 'b' becomes 'B', 1 past 'A', hence
        // Key_B. This holds for A to Z alone, so keep other characters out of Text. The event's
        // text keeps the case as typed, which the search text tests rely on.
        QKeyEvent E(QEvent::KeyPress, Qt::Key_A + (C.toUpper().unicode() - 'A'), Qt::NoModifier, QString(C));
        QApplication::sendEvent(&W, &E);
    }
}

void Key(QWidget& W, int Key)
{
    // The event carries no text, so a control that collects typed letters gets nothing to add from
    // it.
    QKeyEvent E(QEvent::KeyPress, Key, Qt::NoModifier);
    QApplication::sendEvent(&W, &E);
}

void Mouse(QWidget& W, QEvent::Type Type, QPoint At)
{
    // The second button argument is the state after the event: nothing is held once the button is
    // released, while presses and moves have the left button down. That makes a MouseMove sent
    // through here a drag.
    QMouseEvent E(Type, At, W.mapToGlobal(At), Qt::LeftButton,
                  Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&W, &E);
}

// A string field, a right-aligned number field and a memo field.
class LookupList : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // Freezes the time at a fixed instant, so the search pause depends on Advance and not on
        // how fast the test runs.
        SetClockForTests(EncodeDate(2026, 3, 2) + EncodeTime(9, 0, 0, 0));
    }
    void TearDown() override
    {
        SetClockForTests(0);
        // Source holds a plain pointer to the table, so it lets go before the table is destroyed.
        // The engine fixture goes last because the table was opened through it.
        Source.SetDataSet(nullptr);
        Table.reset();
        EngineFixture::TearDown();
    }
    // Fills LISTE with one record per name and leaves the cursor on the first. An empty list gives
    // an open table without records.
    void MakeTable(const QStringList& Names)
    {
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftInteger);
        F.Add(QStringLiteral("Name"), ftString, 30);
        F.Add(QStringLiteral("Betrag"), ftFloat);
        F.Add(QStringLiteral("Notiz"), ftMemo, 10);
        TIndexDefs I;
        // The primary key on Nr keeps the records in the order of the names passed in, because Nr
        // is counted up from 1. Record number and Nr are therefore equal, and "first match" in the
        // search tests means first in that list.
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("LISTE.DB"), F, I);
        Table = OpenTable(QStringLiteral("LISTE"));
        Db->StartTransaction();
        for (int N = 0; N < Names.size(); ++N)
            Table->AppendRecord({N + 1, Names[N], (N + 1) * 1.5, QStringLiteral("Zeile 1\r\nZeile 2")});
        // The rows are appended inside one transaction and become permanent together here.
        Db->Commit();
        // The format belongs to this table object's field, so it has to be set again after each
        // OpenTable. With it record 5, whose amount is 5 * 1.5, reads "7,50".
        Table->FieldByName(QStringLiteral("Betrag")).DisplayFormat = QStringLiteral("0.00");
        Table->First();
        // Attached last, so a control bound later finds the table filled, formatted and standing
        // on record 1.
        Source.SetDataSet(Table.get());
    }
    void MakeRows(int Count)
    {
        QStringList Names;
        // The number is padded to three digits, giving "Zeile 001" to "Zeile 500", so the texts
        // have equal length and name their own record.
        for (int N = 1; N <= Count; ++N)
            Names << QStringLiteral("Zeile %1").arg(N, 3, 10, QLatin1Char('0'));
        MakeTable(Names);
    }
    // A TDateTime counts days, so seconds are divided by 86400. Adding to Now() instead of the
    // start time lets several calls add up.
    void Advance(double Seconds) { SetClockForTests(Now() + Seconds / 86400.0); }

    std::unique_ptr<TTable> Table;
    TDataSource Source;
};

}  // namespace

// Tries the values just outside both limits, 0 and 61, and expects the nearest permitted count
// instead of an error.
TEST_F(LookupList, RowCountIsKeptBetweenOneAndSixty)
{
    TJXDBListBoxEx List;
    EXPECT_EQ(List.size(), QSize(150, 108));
    EXPECT_EQ(List.RowCount(), 8);
    List.SetRowCount(0);
    EXPECT_EQ(List.RowCount(), 1);
    List.SetRowCount(61);
    EXPECT_EQ(List.RowCount(), 60);
    // The limited count has to reach the data link too, since its buffer decides how many records
    // the list can show.
    EXPECT_EQ(List.DataLink().BufferCount(), 60);
}

// Steps through the three borders with the row count fixed at 5: the frame takes 4 pixels of
// height in 3D, 2 when flat and none without a border. The rows keep their height throughout, so
// the control itself has to shrink.
TEST_F(LookupList, HeightTakesRowCountRowsAndTheBorder)
{
    MakeRows(20);
    QWidget Form;
    Pin(Form);
    auto* List = new TJXDBListBoxEx(&Form);
    List->SetDataSource(&Source);
    List->SetDataField(QStringLiteral("Name"));
    Form.show();
    List->SetRowCount(5);
    const int H = List->RowHeight();  // a line with room for the marks of "Ö"
    EXPECT_GE(H, List->fontMetrics().height());
    EXPECT_EQ(List->height(), 5 * H + 4);
    List->SetCtl3D(false);
    EXPECT_EQ(List->height(), 5 * H + 2);
    List->SetBorderStyle(TJXDBBorderStyle::bsNone);
    EXPECT_EQ(List->height(), 5 * H);
}

TEST_F(LookupList, AnEmptyDataSetPaintsBackgroundRowsAndAlwaysShowsADisabledBar)
{
    MakeTable({});
    QWidget Form;
    Pin(Form);
    auto* List = new TJXDBListBoxEx(&Form);
    List->SetDataSource(&Source);
    List->SetDataField(QStringLiteral("Name"));
    List->SetScrollBarVertikal(sbAlways);
    Form.show();
    Render(Form);  // the first paint sets the bars up
    Form.resize(List->size());
    const QImage I = Render(Form);
    const QRect Client = List->ClientRect();
    // The count of background pixels must equal the whole client area, so a stray highlight or a
    // single text pixel fails the test.
    EXPECT_EQ(Count(I, Client, Base), Client.width() * Client.height()) << "nothing but the background";
    ASSERT_TRUE(List->VerticalBar()->isVisibleTo(List));
    EXPECT_FALSE(List->VerticalBar()->isEnabled());
    // With nothing to scroll the bar still gets a maximum of 1 and stands at it, while being
    // disabled.
    EXPECT_EQ(List->VerticalBar()->maximum(), 1);
    EXPECT_EQ(List->VerticalBar()->value(), 1);
}

// Reads the list's texts without painting and checks that doing so does not disturb the shared
// table cursor.
TEST_F(LookupList, RowTextsAreTheFieldsDisplayTextsOfTheWindow)
{
    MakeRows(30);
    TJXDBListBoxEx List;
    List.SetDataSource(&Source);
    List.SetDataField(QStringLiteral("Betrag"));
    // The window scrolls just far enough to show the new record. Going from 1 to 12 with eight
    // rows leaves records 5 to 12 visible: top 4, current row 7, and 4 + 7 + 1 is 12 again.
    Table->SetRecNo(12);
    EXPECT_EQ(List.DataLink().WindowTop(), 4);
    EXPECT_EQ(List.DataLink().ActiveRecord(), 7);
    QStringList Expected;
    for (int N = 5; N <= 12; ++N)
        Expected << FormatFloat(QStringLiteral("0.00"), N * 1.5);
    EXPECT_EQ(List.RowTexts(), Expected);
    // A literal beside the computed list: it pins the decimal comma and the two places, which a
    // comparison with FormatFloat alone would not.
    EXPECT_EQ(List.RowTexts().first(), QStringLiteral("7,50"));
    EXPECT_EQ(Table->RecNo(), 12) << "reading the window leaves the cursor";
}

TEST_F(LookupList, CurrentRowIsHighlightedAndNumbersStandRight)
{
    MakeRows(10);
    QWidget Form;
    Pin(Form);
    auto* List = new TJXDBListBoxEx(&Form);
    List->SetDataSource(&Source);
    List->SetDataField(QStringLiteral("Betrag"));
    Form.resize(List->size());
    Form.show();
    Table->SetRecNo(3);
    const QImage I = Render(Form);
    const QRect Client = List->ClientRect();
    const int H = List->RowHeight();
    const QColor Highlight = List->palette().color(QPalette::Highlight);
    // Record 3 is the third visible row, so its top lies two row heights down. The two rightmost
    // pixels are left out of the count.
    const QRect Row3(Client.left(), Client.top() + 2 * H, Client.width() - 2, H);
    // The text covers part of the bar, so more than half the row in the highlight colour is
    // enough.
    EXPECT_GT(Count(I, Row3, Highlight), Row3.width() * H / 2);
    EXPECT_EQ(Count(I, QRect(Client.left(), Client.top(), Client.width(), H), Highlight), 0);
    // The text of row 1 ends five pixels before the client's right edge.
    const QRect Row1(Client.left(), Client.top(), Client.width(), H);
    // Finds the rightmost pixel in exactly the text colour. Smoothed glyph edges have mixed
    // colours and do not count, so the lower bound below leaves some room while the upper bound is
    // strict.
    int Rightmost = -1;
    for (int Y = Row1.top(); Y <= Row1.bottom(); ++Y)
        for (int X = Row1.left(); X <= Row1.right(); ++X)
            if (QColor(I.pixel(X, Y)) == WindowText)
                Rightmost = std::max(Rightmost, X);
    EXPECT_GT(Rightmost, Client.right() - 12);
    EXPECT_LE(Rightmost, Client.right() - 5);
}

// Follows one search text through its whole life: it grows with quick letters, restarts after a
// pause, refuses a letter without a match and is emptied by Home. The names are compared without
// regard to case, but the search text keeps the letters as typed.
TEST_F(LookupList, ThreeQuickLettersFindTheFirstRecordStartingWithThemInAnyCase)
{
    MakeTable({QStringLiteral("Anton"), QStringLiteral("bernd"), QStringLiteral("Berta"), QStringLiteral("Bertram"),
               QStringLiteral("Caesar")});
    TJXDBListBoxEx List;
    List.SetDataSource(&Source);
    List.SetDataField(QStringLiteral("Name"));
    Type(List, QStringLiteral("BER"));
    // Both "bernd" and "Berta" start with "ber"; the record that comes first in the table wins.
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("bernd"));
    // One second is within the pause, so "tr" is added to "BER" and narrows the match from record
    // 2 to record 4.
    Advance(1);
    Type(List, QStringLiteral("tr"));
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Bertram"));
    EXPECT_EQ(List.SearchText(), QStringLiteral("BERtr"));
    Advance(3.5);
    Type(List, QStringLiteral("c"));
    EXPECT_EQ(List.SearchText(), QStringLiteral("c")) << "a pause of more than three seconds starts anew";
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Caesar"));
    Type(List, QStringLiteral("x"));
    EXPECT_EQ(List.SearchText(), QStringLiteral("c")) << "a letter that finds nothing is dropped";
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Caesar"));
    // The rejected "x" has left "c" in place, so "a" makes "ca", which still fits Caesar.
    Type(List, QStringLiteral("a"));
    EXPECT_EQ(List.SearchText(), QStringLiteral("ca"));
    Key(List, Qt::Key_Home);
    EXPECT_TRUE(List.SearchText().isEmpty());
    EXPECT_EQ(Table->RecNo(), 1);
}

TEST_F(LookupList, SearchOnlyRunsOverStringFields)
{
    MakeRows(5);
    TJXDBListBoxEx List;
    List.SetDataSource(&Source);
    List.SetDataField(QStringLiteral("Betrag"));
    // Betrag is a float field, so the letter must not even be kept as search text.
    Type(List, QStringLiteral("z"));
    EXPECT_TRUE(List.SearchText().isEmpty());
}

// A line scroll moves the window by one record. The current record stays as long as it remains
// visible and is carried along when it would drop out at the edge.
TEST_F(LookupList, LineScrollsMoveTheWindowAndKeepTheCurrentRecord)
{
    MakeRows(500);
    TJXDBListBoxEx List;
    List.SetDataSource(&Source);
    List.SetDataField(QStringLiteral("Name"));
    std::vector<int> Reported;
    List.OnRecordChanged = [&](QObject*, int RecNo) { Reported.push_back(RecNo); };
    List.VScroll(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(Table->RecNo(), 1) << "a line up at the first record does nothing";
    EXPECT_TRUE(Reported.empty());

    Table->SetRecNo(12);  // window 5..12, the current record on its last row
    // Moving within the window changes the row and not the window: the record goes from 12 to 9
    // and the row from 7 to 4, while the top stays at 4.
    Table->MoveBy(-3);    // record 9 on the window's fifth row
    ASSERT_EQ(List.DataLink().WindowTop(), 4);
    ASSERT_EQ(List.DataLink().ActiveRecord(), 4);
    Reported.clear();
    // The window goes from records 5..12 to 4..11. Scrolling there touches record 4, the new first
    // row, before the cursor returns to 9, and listeners may hear of 9 but not of 4.
    List.VScroll(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(Table->RecNo(), 9);
    EXPECT_EQ(List.DataLink().WindowTop(), 3);
    ASSERT_FALSE(Reported.empty());
    EXPECT_EQ(Reported.back(), 9);
    EXPECT_EQ(std::count(Reported.begin(), Reported.end(), 4), 0) << "the step past the window is not reported";
    List.VScroll(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Table->RecNo(), 9);
    EXPECT_EQ(List.DataLink().WindowTop(), 4);

    Table->SetRecNo(12);  // on the window's last row
    ASSERT_EQ(List.DataLink().ActiveRecord(), 7);
    // Record 12 would lie below the new window 4..11, so the cursor takes its last row, record 11,
    // and the row index stays 7.
    List.VScroll(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(Table->RecNo(), 11) << "from the last row the current record moves with the window";
    EXPECT_EQ(List.DataLink().WindowTop(), 3);
    EXPECT_EQ(List.DataLink().ActiveRecord(), 7);

    Table->Last();
    List.VScroll(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Table->RecNo(), 500) << "a line down at the end does nothing";
}

// Dragging the thumb scrolls the window by one line towards the thumb per
// move, and the arrow keys step the current record.
TEST_F(LookupList, TheThumbScrollsALineTowardsItAndTheArrowKeysStepTheRecord)
{
    MakeRows(50);
    TJXDBListBoxEx List;
    List.SetDataSource(&Source);
    List.SetDataField(QStringLiteral("Name"));
    Table->SetRecNo(12);
    Table->MoveBy(-3);  // record 9 on the fifth row of the window 5..12
    ASSERT_EQ(List.DataLink().WindowTop(), 4);
    struct Case {
        const char* Row;
        int ThumbFromWindowStart;
        int WindowTop;
    } Cases[] = {{"thumb below the window's start", 6, 5}, {"thumb at it", 0, 5}, {"thumb above it", -3, 4}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        // Worked out anew for each case, because the case before may have moved the window. The
        // record number less the row gives the window's first record, and one less gives its
        // zero-based top.
        const int WindowStart = Table->RecNo() - List.DataLink().ActiveRecord() - 1;
        List.VScroll(QAbstractSlider::SliderMove, WindowStart + C.ThumbFromWindowStart);
        EXPECT_EQ(List.DataLink().WindowTop(), C.WindowTop);
        EXPECT_EQ(Table->RecNo(), 9) << "the current record stays";
    }
    QTest::keyClick(&List, Qt::Key_Up);
    EXPECT_EQ(Table->RecNo(), 8);
    QTest::keyClick(&List, Qt::Key_Down);
    QTest::keyClick(&List, Qt::Key_Down);
    EXPECT_EQ(Table->RecNo(), 10);
}

// Counts the rows the engine reads while the list pages and scrolls through 500 records, so that a
// change that reads the whole table for each step is noticed.
TEST_F(LookupList, PagesMoveByRowCountAndReadABoundedNumberOfRows)
{
    MakeRows(500);
    QWidget Form;
    Pin(Form);
    auto* List = new TJXDBListBoxEx(&Form);
    List->SetDataSource(&Source);
    List->SetDataField(QStringLiteral("Name"));
    List->SetScrollBarVertikal(sbNecessary);
    List->SetRowCount(10);
    Form.resize(200, 300);
    Form.show();
    Render(Form);
    // Taken after the first paint, so the cost of filling the list initially does not count.
    const int64_t Before = Table->RowsRead();
    constexpr int Steps = 6;
    for (int I = 0; I < Steps; ++I) {
        Key(*List, Qt::Key_PageDown);
        Render(Form);
    }
    // The cursor moves by the row count of 10 per page: six pages lead from record 1 to 61, and
    // the page step of the scroll bar below leads to 71.
    EXPECT_EQ(Table->RecNo(), 1 + Steps * 10);
    List->VScroll(QAbstractSlider::SliderPageStepAdd);
    Render(Form);
    EXPECT_EQ(Table->RecNo(), 71);
    for (int I = 0; I < 3; ++I) {
        List->VScroll(QAbstractSlider::SliderSingleStepAdd);
        Render(Form);
    }
    // Ten operations, each moving at most one page and painting one list
    // window: the engine reads rows in windows of 128, and reading the list's
    // rows beside the cursor loads one window there and one back at the
    // cursor. Reading the whole table each time would pass 5000.
    constexpr int EngineWindow = 128;
    EXPECT_LT(Table->RowsRead() - Before, 10 * 3 * EngineWindow);
    // The bar's range is the number of window positions: 500 records less the 10 visible rows. Its
    // value is the zero-based top of the window.
    EXPECT_EQ(List->VerticalBar()->maximum(), 490);
    EXPECT_EQ(List->VerticalBar()->value(), Table->RecNo() - List->DataLink().ActiveRecord() - 1);
}

TEST_F(LookupList, ClickingARowSelectsItsRecordAndReportsIt)
{
    MakeRows(20);
    QWidget Form;
    Pin(Form);
    auto* List = new TJXDBListBoxEx(&Form);
    List->SetDataSource(&Source);
    List->SetDataField(QStringLiteral("Name"));
    Form.resize(List->size());
    Form.show();
    QApplication::setActiveWindow(&Form);
    std::vector<int> Clicks;
    List->OnClick = [&](QObject*, int RecNo) { Clicks.push_back(RecNo); };
    const int H = List->RowHeight();
    // Three row heights and two pixels down lies just inside the fourth row.
    const QPoint Row4 = List->ClientRect().topLeft() + QPoint(10, 3 * H + 2);
    Mouse(*List, QEvent::MouseButtonPress, Row4);
    Mouse(*List, QEvent::MouseButtonRelease, Row4);
    EXPECT_EQ(Table->RecNo(), 4);
    // A press and its release together give one report, not two.
    EXPECT_EQ(Clicks, std::vector<int>({4}));
    Key(*List, Qt::Key_Return);
    EXPECT_EQ(Clicks.back(), 4);
}

// With the button held, the current record follows the row under the mouse. Outside the rows there
// is none to follow, so each move steps one record instead.
TEST_F(LookupList, DraggingOverTheRowsFollowsTheMouseAndStepsPastTheEdges)
{
    MakeRows(40);
    QWidget Form;
    Pin(Form);
    auto* List = new TJXDBListBoxEx(&Form);
    List->SetDataSource(&Source);
    List->SetDataField(QStringLiteral("Name"));
    Form.resize(List->size());
    Form.show();
    QApplication::setActiveWindow(&Form);
    const int H = List->RowHeight();
    // A point inside the first row; adding n row heights gives the same spot in row n + 1, so H is
    // record 2 and 5 * H is record 6.
    const QPoint Origin = List->ClientRect().topLeft() + QPoint(10, 2);
    Mouse(*List, QEvent::MouseButtonPress, Origin + QPoint(0, H));
    EXPECT_EQ(Table->RecNo(), 2);
    Mouse(*List, QEvent::MouseMove, Origin + QPoint(0, 5 * H));
    EXPECT_EQ(Table->RecNo(), 6);
    const QPoint Below(Origin.x(), List->ClientRect().bottom() + 3);
    Mouse(*List, QEvent::MouseMove, Below);
    Mouse(*List, QEvent::MouseMove, Below);
    EXPECT_EQ(Table->RecNo(), 8) << "below the rows each move steps one record on";
    // Switched off in the middle of a drag, tracking stops at once: neither the move to the first
    // row nor the release there changes the record.
    List->TrackingVertikal = false;
    Mouse(*List, QEvent::MouseMove, Origin);
    EXPECT_EQ(Table->RecNo(), 8);
    Mouse(*List, QEvent::MouseButtonRelease, Origin);
    EXPECT_EQ(Table->RecNo(), 8);
}

// Compares pictures before and after one sideways step to prove that the text moves by exactly ten
// pixels, and then checks the limits of the offset.
TEST_F(LookupList, AnOverlongTextScrollsSidewaysInStepsOfTenPixels)
{
    const QString Long = QStringLiteral("Wilhelmine Wolkenstein-Wieland");  // the field's 30 characters
    MakeTable({QStringLiteral("Kurz"), Long});
    QWidget Form;
    Pin(Form);
    auto* List = new TJXDBListBoxEx(&Form);
    List->SetDataSource(&Source);
    List->SetDataField(QStringLiteral("Name"));
    List->SetScrollBarHorizontal(sbNecessary);
    Form.resize(300, 200);
    Form.show();
    Render(Form);
    QCoreApplication::processEvents();  // the height follows the bar that appeared
    const QImage Before = Render(Form);
    ASSERT_TRUE(List->Overflow());
    const QRect Client = List->ClientRect();
    const int TextWidth = List->fontMetrics().horizontalAdvance(Long);
    // The maximum counts steps, not pixels. With a text 200 wide and a client 146 wide, 58 pixels
    // are hidden; 58 / 10 + 1 gives 6 steps, so the remainder gets a step of its own.
    EXPECT_EQ(List->HorizontalMaximum(), (TextWidth + 4 - Client.width()) / 10 + 1);
    EXPECT_TRUE(List->HorizontalBar()->isVisibleTo(List));
    // The bar is added to the height instead of covering a row, so the default eight rows stay
    // visible.
    EXPECT_EQ(List->height(), 8 * List->RowHeight() + 4 + List->HorizontalBar()->height());
    Key(*List, Qt::Key_Right);
    EXPECT_EQ(List->HorizontalOffset(), 1);
    const QImage After = Render(Form);
    // The second row's picture, ten pixels further left.
    const int Top = Client.top() + List->RowHeight();
    int Compared = 0, Differing = 0;
    for (int Y = Top; Y < Top + List->RowHeight(); ++Y)
        for (int X = Client.left() + 12; X < Client.right() - 2; ++X, ++Compared)
            Differing += After.pixel(X - 10, Y) != Before.pixel(X, Y);
    EXPECT_GT(Compared, 0);
    EXPECT_EQ(Differing, 0);
    // Two blank rows would match as well, so this makes sure that the compared row contains text.
    EXPECT_GT(Count(Before, QRect(Client.left(), Top, Client.width(), List->RowHeight()), WindowText), 0);
    // More presses than there are steps, so the offset has to stop at the maximum.
    for (int I = 0; I < 100; ++I)
        Key(*List, Qt::Key_Right);
    EXPECT_EQ(List->HorizontalOffset(), List->HorizontalMaximum());
    List->HScroll(QAbstractSlider::SliderPageStepSub);
    // A page is five steps, and the offset does not go below 0 when the maximum is smaller than
    // that.
    EXPECT_EQ(List->HorizontalOffset(), std::max(0, List->HorizontalMaximum() - 5));
    Key(*List, Qt::Key_Home);
    EXPECT_EQ(List->HorizontalOffset(), 0);
}

// ---- the combo -------------------------------------------------------------------------

TEST_F(LookupList, ComboKeepsItsRowCountWhenAShortListDropsDown)
{
    // Three records are fewer than the default eight rows. The open list shrinks to three, but the
    // combo's own setting must survive, or a later, longer table would drop down too short.
    MakeRows(3);
    QWidget Form;
    Pin(Form);
    auto* Combo = new TJXDBComboBoxEx(&Form);
    Combo->SetDataSource(&Source);
    Combo->SetDataField(QStringLiteral("Name"));
    Form.resize(200, 100);
    Form.show();
    EXPECT_EQ(Combo->width(), 150);
    EXPECT_EQ(Combo->height(), Combo->fontMetrics().height() + 4);
    int Drops = 0, Closes = 0;
    Combo->OnDropDown = [&](QObject*) { ++Drops; };
    Combo->OnCloseUp = [&](QObject*) { ++Closes; };
    Combo->DropDown();
    EXPECT_TRUE(Combo->PopupList().isVisible());
    EXPECT_EQ(Combo->PopupList().RowCount(), 3);
    EXPECT_EQ(Combo->RowCount(), 8);
    EXPECT_EQ(Combo->PopupList().height(), 3 * Combo->PopupList().RowHeight() + 4);
    // The list's top left corner meets the combo's lower left corner, in screen coordinates
    // because the list is a window of its own.
    EXPECT_EQ(Combo->PopupList().pos(), Combo->mapToGlobal(QPoint(0, Combo->height())));
    Combo->CloseUp();
    EXPECT_FALSE(Combo->PopupList().isVisible());
    EXPECT_EQ(Combo->PopupList().RowCount(), 8);
    EXPECT_EQ(Drops, 1);
    EXPECT_EQ(Closes, 1);
    Combo->CloseUp();
    EXPECT_EQ(Closes, 1) << "closing a closed list does nothing";
}

TEST_F(LookupList, ComboNearTheScreensBottomOpensAbove)
{
    MakeRows(20);
    QWidget Form;
    Pin(Form);
    auto* Combo = new TJXDBComboBoxEx(&Form);
    Combo->SetDataSource(&Source);
    Combo->SetDataField(QStringLiteral("Name"));
    Form.resize(200, 40);
    const int ScreenHeight = QGuiApplication::primaryScreen()->geometry().height();
    // The form stands 50 pixels above the screen's lower edge, too little for the list below the
    // combo. It has to open upwards, with its lower edge on the combo's top.
    Form.move(50, ScreenHeight - 50);
    Form.show();
    Combo->DropDown();
    const TPopupJXDBListBox& Popup = Combo->PopupList();
    EXPECT_EQ(Popup.pos(), Combo->mapToGlobal(QPoint(0, 0)) - QPoint(0, Popup.height()));
    Combo->CloseUp();
}

// In the closed combo the sideways keys shift the text and leave the record alone, while Down and
// Return both open the list.
TEST_F(LookupList, ComboKeysDropTheListDownAndShiftTheText)
{
    MakeTable({QStringLiteral("Ein Name, der für das Kästchen viel zu lang ist")});
    QWidget Form;
    Pin(Form);
    auto* Combo = new TJXDBComboBoxEx(&Form);
    Combo->SetDataSource(&Source);
    Combo->SetDataField(QStringLiteral("Name"));
    Form.resize(200, 40);
    Form.show();
    Render(Form);
    EXPECT_GT(Combo->HorizontalMaximum(), 0);
    Key(*Combo, Qt::Key_End);
    EXPECT_EQ(Combo->HorizontalOffset(), Combo->HorizontalMaximum());
    Key(*Combo, Qt::Key_Left);
    EXPECT_EQ(Combo->HorizontalOffset(), Combo->HorizontalMaximum() - 1);
    Key(*Combo, Qt::Key_Home);
    EXPECT_EQ(Combo->HorizontalOffset(), 0);
    Key(*Combo, Qt::Key_Down);
    EXPECT_TRUE(Combo->DroppedDown());
    Combo->CloseUp();
    Key(*Combo, Qt::Key_Return);
    EXPECT_TRUE(Combo->DroppedDown());
    Combo->CloseUp();
}

TEST_F(LookupList, ComboOverAClosedDataSetHasAnInactiveButtonThatDoesNotDropDown)
{
    MakeRows(5);
    // Closed before the combo is bound, so the button has to take its state from the data set on
    // binding and change it later when the table opens.
    Table->Close();
    QWidget Form;
    Pin(Form);
    auto* Combo = new TJXDBComboBoxEx(&Form);
    Combo->SetDataSource(&Source);
    Combo->SetDataField(QStringLiteral("Name"));
    Form.resize(200, 40);
    Form.show();
    QApplication::setActiveWindow(&Form);
    EXPECT_FALSE(Combo->ButtonActive());
    // Five pixels in from the right edge at half height, which is on the drop-down button.
    const QPoint OnButton(Combo->width() - 5, Combo->height() / 2);
    Mouse(*Combo, QEvent::MouseButtonPress, OnButton);
    Mouse(*Combo, QEvent::MouseButtonRelease, OnButton);
    EXPECT_FALSE(Combo->DroppedDown());
    Table->Open();
    EXPECT_TRUE(Combo->ButtonActive());
    Mouse(*Combo, QEvent::MouseButtonPress, OnButton);
    Mouse(*Combo, QEvent::MouseButtonRelease, OnButton);
    EXPECT_TRUE(Combo->DroppedDown());
    Mouse(*Combo, QEvent::MouseButtonPress, OnButton);
    Mouse(*Combo, QEvent::MouseButtonRelease, OnButton);
    EXPECT_FALSE(Combo->DroppedDown()) << "a second press closes it";
}

TEST_F(LookupList, ComboShowsTheSelectedRecordsTextAndAPickClosesTheList)
{
    MakeRows(20);
    QWidget Form;
    Pin(Form);
    auto* Combo = new TJXDBComboBoxEx(&Form);
    Combo->SetDataSource(&Source);
    Combo->SetDataField(QStringLiteral("Name"));
    Form.resize(200, 40);
    Form.show();
    Table->SetRecNo(6);
    EXPECT_EQ(Combo->SelectedText(), QStringLiteral("Zeile 006"));
    // The selected item is the row in the window. Record 6 is on row 5 while the window still
    // starts at the first record.
    EXPECT_EQ(Combo->SelectedItem(), 5);
    Combo->DropDown();
    TPopupJXDBListBox& Popup = Combo->PopupList();
    const QPoint Row2 = Popup.ClientRect().topLeft() + QPoint(5, Popup.RowHeight() + 2);
    Mouse(Popup, QEvent::MouseButtonPress, Row2);
    Mouse(Popup, QEvent::MouseButtonRelease, Row2);
    EXPECT_FALSE(Combo->DroppedDown());
    EXPECT_EQ(Combo->SelectedText(), QString("Zeile %1").arg(Table->RecNo(), 3, 10, QLatin1Char('0')));
    // Row and window top together give the picked record whatever the window shows when the list
    // opens, so the check does not depend on how opening places it.
    EXPECT_EQ(Table->RecNo(), 1 + Combo->SelectedItem() + Popup.DataLink().WindowTop());
    // SetRecord takes a record number counted from 1, unlike SelectedItem.
    Combo->SetRecord(15);
    EXPECT_EQ(Combo->SelectedText(), QStringLiteral("Zeile 015"));
}

// Checks no values; it saves pictures of the list and the open combo to be looked at.
TEST_F(LookupList, ReviewPicturesOfTheListAndTheOpenCombo)
{
    MakeRows(40);
    QWidget Form;
    Pin(Form);
    Form.resize(340, 200);
    auto* List = new TJXDBListBoxEx(&Form);
    List->move(10, 10);
    List->SetDataSource(&Source);
    List->SetDataField(QStringLiteral("Name"));
    List->SetScrollBarVertikal(sbAlways);
    auto* Combo = new TJXDBComboBoxEx(&Form);
    Combo->move(180, 10);
    Combo->SetDataSource(&Source);
    Combo->SetDataField(QStringLiteral("Betrag"));
    Combo->SetRowCount(6);
    Form.show();
    Table->SetRecNo(10);
    SaveForReview(Render(Form, Window), QStringLiteral("TJXDBListBoxEx_list"));
    Combo->DropDown();
    // The pop-up is a window of its own: drawn where it stands beside the form.
    QImage Sheet = Render(Form, Window);
    QPainter P(&Sheet);
    // The list's position is in screen coordinates and has to be converted to the form's before it
    // can be drawn into the form's picture.
    const QPoint At = Form.mapFromGlobal(Combo->PopupList().pos());
    P.drawImage(At, Render(Combo->PopupList(), Window));
    // The painter must let go of the picture before it is saved.
    P.end();
    SaveForReview(Sheet, QStringLiteral("TJXDBComboBoxEx_open"));
    Combo->CloseUp();
}
