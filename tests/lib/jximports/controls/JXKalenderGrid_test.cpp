// The calendar grid: cell layout, groups, clicks and ranges, keys, holidays
// and what it paints.
#include "lib/jximports/controls/JXKalender.h"

#include "lib/jximports/system/MsgResponder.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes day, month, year and swaps them into EncodeDate's year-first order, so dates in the tests
// read the German way.
TDateTime D(int Day, int Month, int Year) { return EncodeDate(Year, Month, Day); }

// Opens the protected operations the tests drive directly.
class Kal : public TJXKalender {
public:
    using TJXKalender::TJXKalender;
    using TJXKalender::SetDatumExt;
};

// Logs OnClick calls in two parallel lists: entry i of Senders and entry i of Dates belong to the
// same click, so both must be appended or cleared together.
struct Clicks {
    QList<TDateTime> Dates;
    QList<QObject*> Senders;
    void Attach(TJXKalender& K)
    {
        // The handler captures this, so the Clicks object must stay at its address for as long as
        // the calendar can still click.
        K.OnClick = [this](QObject* S, TDateTime Datum) { Senders << S; Dates << Datum; };
    }
};

// Gives each test a fixed clock and a scripted message responder. Both are global settings, so
// whatever SetUp installs has to be taken back in TearDown or it would leak into the next test.
class Calendar : public testing::Test {
protected:
    ScriptedResponder Responder;
    void SetUp() override
    {
        SetMsgResponder(&Responder);
        // The half day puts a time of day on the clock. Tests compare the calendar's date with
        // whole days, so they also show that the time part is dropped.
        SetClockForTests(D(12, 3, 2025) + 0.5);  // Wednesday, 12 March 2025, noon
    }
    void TearDown() override
    {
        SetClockForTests(0);
        // The responder is a member and dies with the fixture, so the pointer handed out in SetUp
        // is withdrawn first.
        SetMsgResponder(nullptr);
        // A scripted entry that no message consumed fails the test here, even if the test body
        // passed.
        EXPECT_TRUE(Responder.Remaining().isEmpty());
    }

    // Builds a calendar owned by the caller and pins it through RenderCheck before any test
    // touches it.
    static std::unique_ptr<Kal> Make(QWidget* Parent = nullptr)
    {
        auto K = std::make_unique<Kal>(Parent);
        RenderCheck::Pin(*K);
        return K;
    }
    static QPoint Centre(const TJXKalender& K, int Col, int Row) { return K.CellRect(Col, Row).center(); }
    // Sends one synthetic event straight to the widget. sendEvent delivers synchronously, so the
    // calendar has finished reacting when this returns and the test can check the result at once.
    static void Mouse(QWidget& W, QEvent::Type Type, QPoint At, Qt::MouseButtons Held)
    {
        // Qt names no causing button for a move, hence NoButton there. Held is the state after the
        // event: the left button for a press or drag, nothing for a release.
        QMouseEvent E(Type, At, W.mapToGlobal(At), Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Held,
                      Qt::NoModifier);
        QApplication::sendEvent(&W, &E);
    }
    static void Press(QWidget& W, QPoint At) { Mouse(W, QEvent::MouseButtonPress, At, Qt::LeftButton); }
    static void Drag(QWidget& W, QPoint At) { Mouse(W, QEvent::MouseMove, At, Qt::LeftButton); }
    static void Release(QWidget& W, QPoint At) { Mouse(W, QEvent::MouseButtonRelease, At, Qt::NoButton); }
    // The cell holding a date among the day cells; (-1, -1) when none does.
    static QPoint CellOf(const TJXKalender& K, TDateTime Date)
    {
        // Row 0 holds the weekday headings and the fixed columns hold the week numbers, so both
        // are skipped. The match is on Datum, not Text, which means a neighbouring month's day is
        // found even when its cell is painted empty.
        for (int Row = 1; Row < K.RowCount(); ++Row)
            for (int Col = K.FixedCols(); Col < K.ColCount(); ++Col)
                if (K.Cell(Col, Row).Datum == Date)
                    return {Col, Row};
        // Callers use the result as an index without checking it, so they must first make the
        // calendar show the month they look for.
        return {-1, -1};
    }
};

}  // namespace

TEST_F(Calendar, StartsOnTodayWithThePublishedDefaults)
{
    auto K = Make();
    EXPECT_EQ(K->_Datum(), D(12, 3, 2025));
    EXPECT_TRUE(K->_DatumAktuell());
    EXPECT_EQ(K->_Datum_Jahr(), 2025);
    EXPECT_EQ(K->_Datum_Monat(), 3);
    EXPECT_EQ(K->_Datum_Tag(), 12);
    EXPECT_EQ(K->ColCount(), 7);
    EXPECT_EQ(K->RowCount(), 7);
    EXPECT_EQ(K->FixedCols(), 0);
    EXPECT_EQ(K->FixedRows(), 1);
    EXPECT_EQ(K->GridLineWidth(), 1);
    EXPECT_EQ(K->Options(), goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goDrawFocusSelected);
    EXPECT_TRUE(K->BorderGrid());
    EXPECT_FALSE(K->UpdateBeforeClick);
    EXPECT_TRUE(K->UpdateAfterClick);
    EXPECT_TRUE(K->ShowSelection());
    EXPECT_TRUE(K->ShowSelFocused());
    EXPECT_FALSE(K->RangeSelect());
    EXPECT_FALSE(K->KeyClick());
    EXPECT_EQ(K->GroupPrev(), nullptr);
    EXPECT_EQ(K->GroupNext(), nullptr);
    // Pairs of colour index and default. The tests below rely on 0 as the selection background, 10
    // as the school holiday background and 11 as the background of other months' days.
    const std::pair<int, TColor> Colours[] = {
        {0, clHighlight}, {1, clHighlightText}, {10, clGray}, {11, clWhite}, {12, clGray}, {21, clWhite},
        {22, clBlack}, {23, clBlack}, {24, clBlack}, {31, clSilver}, {32, clBlack}, {33, clBlack}, {34, clBlack},
        {41, clSilver}, {42, clBlack}, {43, clSilver}, {44, clBlack}};
    for (auto [Index, Colour] : Colours)
        EXPECT_EQ(K->Farbe(Index), Colour) << Index;
    // The indices come in pairs, the odd one for the first day of a holiday and the even one for
    // its last. Zero means that no date is set.
    for (int Index : {1, 2, 11, 12, 21, 22, 31, 32, 41, 42, 51, 52})
        EXPECT_EQ(K->Ferien(Index), 0) << Index;
    EXPECT_EQ(K->_ZeigeBundesLand(), TBundesLand::Alle);
    EXPECT_TRUE(K->_ZeigeFeierTage());
    EXPECT_TRUE(K->_ZeigeFreieTage());
    EXPECT_FALSE(K->_ZeigeKalenderVoll());
    EXPECT_FALSE(K->_ZeigeKalenderWoche());
    EXPECT_FALSE(K->_ZeigeLangeNamen());
    EXPECT_EQ(K->_ZeigeTage(), AlleTage());
    EXPECT_EQ(K->_ZeigeTagZuerst(), Montag);
    // The current cell holds today: March 2025 starts on a Saturday.
    EXPECT_EQ(QPoint(K->Col(), K->Row()), QPoint(2, 3));
    // With 1 March in column 5, row 1 opens on 24 February and row 3 on 10 March, so column 2 of
    // row 3 is the 12th.
    EXPECT_EQ(K->Cell(2, 3).Text, QStringLiteral("12"));
}

TEST_F(Calendar, AMonthStartingOnTheFirstShownWeekdayBeginsInRowOneColumnOne)
{
    auto K = Make();
    K->Set_Datum(D(10, 9, 2025));  // 1 September 2025 is a Monday
    EXPECT_EQ(K->Cell(0, 1).Datum, D(1, 9, 2025));
    // Columns count from zero and row 0 is the heading, so (0, 1) is the top left day cell. No row
    // is spent on the previous month when the 1st already falls on the first shown weekday.
    EXPECT_EQ(K->FirstDayCell(), QPoint(0, 1));
    EXPECT_EQ(K->Cell(0, 0).Text, QStringLiteral("Mo"));

    // Changing the first weekday shifts the headings and the days together, which is why both are
    // checked again for a month that starts on a Sunday.
    K->Set_ZeigeTagZuerst(Sonntag);
    K->Set_Datum(D(10, 6, 2025));  // 1 June 2025 is a Sunday
    EXPECT_EQ(K->Cell(0, 1).Datum, D(1, 6, 2025));
    EXPECT_EQ(K->Cell(0, 0).Text, QStringLiteral("So"));
    EXPECT_EQ(K->FirstDayCell(), QPoint(0, 1));
}

TEST_F(Calendar, ANonLeapFebruaryFromMondayLeavesRowsFiveAndSixToMarch)
{
    auto K = Make();
    // 1 February 2021 is a Monday, and 28 days fill exactly rows 1 to 4, so the last day sits in
    // column 6 of row 4.
    K->Set_Datum(D(14, 2, 2021));
    EXPECT_EQ(K->FirstDayCell(), QPoint(0, 1));
    EXPECT_EQ(K->LastDayCell(), QPoint(6, 4));
    for (int Row = 5; Row <= 6; ++Row)
        for (int Col = 0; Col < 7; ++Col) {
            // The cells keep their real March dates and colours although their text is blank, so
            // code that reads Datum cannot tell from it whether a day is visible.
            const TTagesDatum& C = K->Cell(Col, Row);
            EXPECT_EQ(kMonth(C.Datum), 3) << Col << "," << Row;
            EXPECT_EQ(C.Text, QStringLiteral(" "));  // alone and not full: other months stay empty
            EXPECT_EQ(C.Hintergrund, clWhite);
            EXPECT_EQ(C.Schrift, clGray);
        }
    // Showing the full calendar fills in the texts without moving a date: row 5 becomes 1 to 7
    // March and row 6 becomes 8 to 14 March.
    K->Set_ZeigeKalenderVoll(true);
    EXPECT_EQ(K->Cell(0, 5).Text, QStringLiteral("1"));
    EXPECT_EQ(K->Cell(6, 6).Text, QStringLiteral("14"));
}

TEST_F(Calendar, DayCellsCarryTheHintWithShortOrLongNames)
{
    auto K = Make();
    K->Set_Datum(D(5, 1, 2004));
    // The position is looked up once and reused, since switching between short and long names
    // changes the texts but not the layout.
    const QPoint Cell = CellOf(*K, D(5, 1, 2004));
    EXPECT_EQ(K->Cell(Cell.x(), Cell.y()).Hint, QStringLiteral("Mo., 5. Jan. 2004"));
    K->Set_ZeigeLangeNamen(true);
    EXPECT_EQ(K->Cell(Cell.x(), Cell.y()).Hint, QStringLiteral("Montag, 5. Januar 2004"));
}

TEST_F(Calendar, ThreeChainedCalendarsShowConsecutiveMonths)
{
    auto A = Make(), B = Make(), C = Make();
    A->Set_Datum(D(15, 1, 2025));
    // Linking sets both directions: SetGroupNext on one calendar also sets GroupPrev on the other.
    // The partner moves to the following month and gives up its selection, leaving one active
    // calendar in the chain.
    A->SetGroupNext(B.get());
    B->SetGroupNext(C.get());
    EXPECT_EQ(B->GroupPrev(), A.get());
    EXPECT_EQ(C->GroupPrev(), B.get());
    EXPECT_TRUE(A->ShowSelection());
    EXPECT_FALSE(B->ShowSelection());
    EXPECT_EQ(B->_Datum_Monat(), 2);
    EXPECT_EQ(C->_Datum_Monat(), 3);

    // Setting the date on the first calendar puts that month into the first place, and the others
    // follow with the next months.
    A->Set_Datum(D(10, 5, 2025));
    EXPECT_EQ(A->_Datum_Monat(), 5);
    EXPECT_EQ(A->_Datum_Tag(), 10);
    EXPECT_EQ(B->_Datum_Monat(), 6);
    EXPECT_EQ(C->_Datum_Monat(), 7);
    EXPECT_EQ(B->_Datum(), D(10, 5, 2025)) << "a member reads the active calendar's date";

    // The same date given to the middle member through SetDatumExt lands in that member instead. B
    // shows May, so A steps back to April and C to June.
    B->SetDatumExt(D(10, 5, 2025));
    EXPECT_EQ(A->_Datum_Monat(), 4);
    EXPECT_EQ(B->_Datum_Monat(), 5);
    EXPECT_EQ(C->_Datum_Monat(), 6);

    // Only the outer ends show days of the neighbouring months.
    EXPECT_EQ(A->Cell(0, 1).Text, QStringLiteral("31"));     // April 2025 starts on a Tuesday
    // Rows of April 2025 start on 31 March, so row 5 starts on 28 April and column 3 is 1 May. It
    // stays blank because B already shows that day; a filled cell would show it twice.
    EXPECT_EQ(A->Cell(3, 5).Text, QStringLiteral(" "));      // 1 May
    EXPECT_EQ(B->Cell(0, 1).Text, QStringLiteral(" "));      // 28 April
    EXPECT_EQ(B->Cell(6, 5).Text, QStringLiteral(" "));      // 1 June
    EXPECT_EQ(C->Cell(0, 1).Text, QStringLiteral(" "));      // 26 May
    // Row 6 of June starts on 30 June, so column 1 is 1 July. The last calendar shows it without
    // the full calendar setting, which a lone calendar would need for this.
    EXPECT_EQ(C->Cell(1, 6).Text, QStringLiteral("1"));      // 1 July
}

TEST_F(Calendar, GroupSettingsReachEveryMember)
{
    auto A = Make(), B = Make(), C = Make();
    A->SetGroupNext(B.get());
    B->SetGroupNext(C.get());
    // The settings are made on the middle member and checked on both neighbours, so they have to
    // travel backwards as well as forwards along the chain.
    B->Set_ZeigeBundesLand(TBundesLand::Bayern);
    B->SetFarbe(10, clYellow);
    B->Set_ZeigeKalenderWoche(true);
    for (TJXKalender* K : {A.get(), C.get()}) {
        EXPECT_EQ(K->_ZeigeBundesLand(), TBundesLand::Bayern);
        EXPECT_EQ(K->Farbe(10), clYellow);
        EXPECT_TRUE(K->_ZeigeKalenderWoche());
        // Seven weekdays plus the week number column.
        EXPECT_EQ(K->ColCount(), 8);
    }
}

TEST_F(Calendar, LinksToItselfOrInARingAreRefusedAndLeftAsTheyWere)
{
    auto A = Make(), B = Make(), C = Make();
    A->SetGroupNext(B.get());
    B->SetGroupNext(C.get());
    // Written as try and catch because the message text is checked too. ADD_FAILURE records the
    // case where nothing was thrown and lets the test go on.
    try {
        A->SetGroupNext(A.get());
        ADD_FAILURE() << "linked to itself";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Das kann ich nicht selbst sein!"));
    }
    try {
        // C is the end of the chain and A its start, so this link would close it and a walk along
        // the group would never end.
        C->SetGroupNext(A.get());
        ADD_FAILURE() << "linked in a ring";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Das gäbe eine Ringverknüpfung!"));
    }
    // The same ring, attempted through the backward link.
    EXPECT_THROW(A->SetGroupPrev(C.get()), Exception);
    // A refused link must change nothing: the chain is still A, B, C with open ends, including the
    // links that the failed calls were about to replace.
    EXPECT_EQ(A->GroupNext(), B.get());
    EXPECT_EQ(A->GroupPrev(), nullptr);
    EXPECT_EQ(C->GroupNext(), nullptr);
    EXPECT_EQ(C->GroupPrev(), B.get());
}

TEST_F(Calendar, LinkingRecountsTheColumnsAndADestroyedPartnerIsForgotten)
{
    auto A = Make(), B = Make();
    // Five shown weekdays give five columns.
    A->Set_ZeigeTage(TTage().set(Montag).set(Dienstag).set(Mittwoch).set(Donnerstag).set(Freitag));
    EXPECT_EQ(A->ColCount(), 5);
    A->SetGroupNext(B.get());
    // Joining a group brings A back to all seven weekdays, and the column count has to follow or
    // the grid would still be laid out for five.
    EXPECT_EQ(A->_ZeigeTage(), AlleTage());
    EXPECT_EQ(A->ColCount(), 7);
    // Destroys the partner while A still links to it. A has to drop the link by itself, since a
    // kept pointer would dangle at the next group operation.
    B.reset();
    EXPECT_EQ(A->GroupNext(), nullptr);
    EXPECT_TRUE(A->ShowSelection());
}

TEST_F(Calendar, AWeekColumnGoesWhenMondayIsNoLongerShown)
{
    auto K = Make();
    K->Set_ZeigeKalenderWoche(true);
    EXPECT_EQ(K->ColCount(), 8);
    EXPECT_EQ(K->FixedCols(), 1);
    EXPECT_EQ(K->Cell(0, 0).Text, QStringLiteral("KW"));
    EXPECT_EQ(K->Cell(0, 1).Text, QStringLiteral("9"));  // 24 February 2025 lies in week 9
    // Taking Monday away switches the week column setting off rather than just hiding it: six
    // weekdays remain, no fixed column, and the first heading is Tuesday.
    K->Set_ZeigeTage(AlleTage().reset(Montag));
    EXPECT_FALSE(K->_ZeigeKalenderWoche());
    EXPECT_EQ(K->ColCount(), 6);
    EXPECT_EQ(K->FixedCols(), 0);
    EXPECT_EQ(K->Cell(0, 0).Text, QStringLiteral("Di"));
    // The week column can come back only while Monday is the first day.
    K->Set_ZeigeTage(AlleTage());
    K->Set_ZeigeTagZuerst(Sonntag);
    // All weekdays are shown again, but Sunday comes first, so the request is ignored without an
    // exception. Callers have to read the property back to learn whether it took effect.
    K->Set_ZeigeKalenderWoche(true);
    EXPECT_FALSE(K->_ZeigeKalenderWoche());
}

TEST_F(Calendar, PageKeysMoveByTheLengthOfTheCurrentMonth)
{
    auto K = Make();
    // January has 31 days, so the step from 31 January ends on 3 March. The date is not cut back
    // to the end of February, which the move skips altogether.
    K->Set_Datum(D(31, 1, 2025));
    QTest::keyClick(K.get(), Qt::Key_PageDown);
    EXPECT_EQ(K->_Datum(), D(3, 3, 2025));
    K->Set_Datum(D(1, 3, 2025));
    QTest::keyClick(K.get(), Qt::Key_PageUp);
    // Going back also counts 31 days, the length of March, and so lands on 29 January.
    EXPECT_EQ(K->_Datum(), D(1, 3, 2025) - 31);
    // With Ctrl the step is a year: 29 January 2025 becomes 29 January 2026.
    QTest::keyClick(K.get(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(K->_Datum(), D(29, 1, 2026));
}

TEST_F(Calendar, ArrowKeysMoveWithoutClickUnlessKeyClickAndEnterClicks)
{
    auto K = Make();
    Clicks C;
    C.Attach(*K);
    K->Set_Datum(D(12, 3, 2025));
    // Each step starts from the date the previous one left, so the order of the entries matters.
    // Left and Right move by a day, Up and Down by a week, Home and End go to the ends of the
    // month.
    const struct { Qt::Key Key; TDateTime Expected; } Steps[] = {
        {Qt::Key_Right, D(13, 3, 2025)}, {Qt::Key_Down, D(20, 3, 2025)}, {Qt::Key_Left, D(19, 3, 2025)},
        {Qt::Key_Up, D(12, 3, 2025)}, {Qt::Key_End, D(31, 3, 2025)}, {Qt::Key_Home, D(1, 3, 2025)}};
    for (const auto& S : Steps) {
        QTest::keyClick(K.get(), S.Key);
        EXPECT_EQ(K->_Datum(), S.Expected) << S.Key;
    }
    // Six moves, no click: by default the arrow keys change the date silently, and Enter reports
    // the date reached.
    EXPECT_TRUE(C.Dates.isEmpty());
    QTest::keyClick(K.get(), Qt::Key_Return);
    ASSERT_EQ(C.Dates.size(), 1);
    EXPECT_EQ(C.Dates[0], D(1, 3, 2025));

    // From here each key move reports its date itself, so Enter adds nothing; otherwise the same
    // day would be reported twice.
    K->SetKeyClick(true);
    QTest::keyClick(K.get(), Qt::Key_Right);
    EXPECT_EQ(C.Dates.size(), 2);
    QTest::keyClick(K.get(), Qt::Key_Return);  // with KeyClick the move already clicked
    EXPECT_EQ(C.Dates.size(), 2);
    // Insert jumps back to today, which is the fixture's fixed 12 March.
    QTest::keyClick(K.get(), Qt::Key_Insert);
    EXPECT_EQ(K->_Datum(), D(12, 3, 2025));
}

TEST_F(Calendar, WithoutTabStopTheKeyboardIsIgnored)
{
    auto K = Make();
    K->SetTabStop(false);
    // Starting at -1 tells a handler that was never called from one that was called with key 0.
    int SeenKey = -1;
    K->OnKeyDown = [&](QObject*, int& Key, Qt::KeyboardModifiers) { SeenKey = Key; };
    QTest::keyClick(K.get(), Qt::Key_PageDown);
    QTest::keyClick(K.get(), Qt::Key_Right);
    EXPECT_EQ(K->_Datum(), D(12, 3, 2025));
    // The handler still runs, but the calendar has already cleared the key to 0 by the time it
    // arrives there.
    EXPECT_EQ(SeenKey, 0);
}

// The form designer sets Qt's focus policy: a calendar set to take no focus
// there neither takes the focus on a click nor moves its date by keys.
TEST_F(Calendar, ACalendarSetToTakeNoFocusIgnoresClicksForFocusAndItsKeys)
{
    auto K = Make();
    K->setFocusPolicy(Qt::NoFocus);
    // TabStop reflects Qt's focus policy, so changing the policy directly has the same effect as
    // SetTabStop(false).
    EXPECT_FALSE(K->TabStop());
    K->show();
    QTest::mouseClick(K.get(), Qt::LeftButton, {}, QPoint(K->width() / 2, K->height() / 2));
    EXPECT_FALSE(K->hasFocus());
    // Read after the click, because a click may still choose a day; what must leave the date alone
    // are the two keys that follow.
    const TDateTime Before = K->_Datum();
    QTest::keyClick(K.get(), Qt::Key_Right);
    QTest::keyClick(K.get(), Qt::Key_PageDown);
    EXPECT_EQ(K->_Datum(), Before);
}

TEST_F(Calendar, ADatePartThatCannotBeIsAConversionError)
{
    auto K = Make();
    K->Set_Datum(D(31, 1, 2025));
    // Part 2 is the month, and 31 February does not exist. The call throws and leaves the old date
    // in place.
    EXPECT_THROW(K->SetDatumsTeil(2, 2), EConvertError);
    EXPECT_EQ(K->_Datum(), D(31, 1, 2025));
    // Parts are applied one at a time, so each date in between must exist too: 31 January 2024
    // first, then 31 December 2024.
    K->SetDatumsTeil(1, 2024);
    K->SetDatumsTeil(2, 12);
    EXPECT_EQ(K->_Datum(), D(31, 12, 2024));
}

TEST_F(Calendar, HolidaysAreBoldAndOtherNamedDaysItalicByLand)
{
    auto K = Make();
    K->Set_ZeigeBundesLand(TBundesLand::Bayern);
    K->Set_Datum(D(10, 1, 2025));
    QPoint P = CellOf(*K, D(6, 1, 2025));
    EXPECT_EQ(K->Cell(P.x(), P.y()).FontStyle, fsBold);
    // A public holiday adds its name after a comma, while a day that is merely named gets it in
    // brackets, as for 14 February below.
    EXPECT_EQ(K->Cell(P.x(), P.y()).Hint, QStringLiteral("Mo., 6. Jan. 2025, Heilige Drei Könige"));
    K->Set_Datum(D(10, 2, 2025));
    P = CellOf(*K, D(14, 2, 2025));
    EXPECT_EQ(K->Cell(P.x(), P.y()).FontStyle, fsItalic);
    EXPECT_EQ(K->Cell(P.x(), P.y()).Hint, QStringLiteral("Fr., 14. Feb. 2025 (Valentinstag)"));

    // Lower Saxony keeps 6 January a working day: named, so italic, or plain
    // when other named days are not shown.
    K->Set_ZeigeBundesLand(TBundesLand::Niedersachsen);
    K->Set_Datum(D(10, 1, 2025));
    P = CellOf(*K, D(6, 1, 2025));
    EXPECT_EQ(K->Cell(P.x(), P.y()).FontStyle, fsItalic);
    EXPECT_EQ(K->Cell(P.x(), P.y()).Hint, QStringLiteral("Mo., 6. Jan. 2025 (Heilige Drei Könige)"));
    // The date has not changed, so P still points at 6 January. Only the style and the hint of
    // that cell lose the name.
    K->Set_ZeigeFreieTage(false);
    EXPECT_EQ(K->Cell(P.x(), P.y()).FontStyle, 0);
    EXPECT_EQ(K->Cell(P.x(), P.y()).Hint, QStringLiteral("Mo., 6. Jan. 2025"));
    P = CellOf(*K, D(1, 1, 2025));
    // New Year's Day is a public holiday in this Land as well, so it stays bold although other
    // named days are switched off.
    EXPECT_EQ(K->Cell(P.x(), P.y()).FontStyle, fsBold);
}

TEST_F(Calendar, ASchoolHolidayRangeColoursExactlyItsDays)
{
    auto K = Make();
    // Indices 11 and 12 are the first and last day of one holiday, and both ends count as part of
    // it.
    K->SetFerien(11, D(14, 4, 2025));
    K->SetFerien(12, D(25, 4, 2025));
    K->Set_Datum(D(1, 4, 2025));
    int Coloured = 0;
    for (int Row = 1; Row < 7; ++Row)
        for (int Col = 0; Col < 7; ++Col) {
            const TTagesDatum& C = K->Cell(Col, Row);
            const bool InRange = C.Datum >= D(14, 4, 2025) && C.Datum <= D(25, 4, 2025);
            // Cells of March and May are left out, as their background follows the rule for other
            // months.
            if (kMonth(C.Datum) != 4)
                continue;
            EXPECT_EQ(C.Hintergrund, InRange ? clGray : clWhite) << kDay(C.Datum);
            // A bool adds 0 or 1. From the 14th to the 25th, both included, that makes 12, and the
            // total proves that the loop really met every day of the range.
            Coloured += InRange;
        }
    EXPECT_EQ(Coloured, 12);
}

// Whitsun holidays show in every Land but four; winter holidays only in the
// eastern Länder and for Alle.
TEST_F(Calendar, WhitsunAndWinterHolidaysAreColouredOnlyInTheirLaender)
{
    using L = TBundesLand;
    // One row for each Land and one for Alle, with the expected colouring of each holiday. The
    // name is there for the failure trace.
    const struct {
        const char* Land;
        TBundesLand Value;
        bool Whitsun, Winter;
    } Laender[] = {
        {"Alle", L::Alle, true, true},
        {"Baden-Württemberg", L::Baden_Wuerttemberg, true, false},
        {"Bayern", L::Bayern, true, false},
        {"Berlin", L::Berlin, true, false},
        {"Brandenburg", L::Brandenburg, true, true},
        {"Bremen", L::Bremen, true, false},
        {"Hamburg", L::Hamburg, true, false},
        {"Hessen", L::Hessen, false, false},
        {"Mecklenburg-Vorpommern", L::Mecklenburg_Vorpommern, true, true},
        {"Niedersachsen", L::Niedersachsen, true, false},
        {"Nordrhein-Westfalen", L::Nordrhein_Westfalen, true, false},
        {"Rheinland-Pfalz", L::Rheinland_Pfalz, false, false},
        {"Saarland", L::Saarland, false, false},
        {"Sachsen", L::Sachsen, true, true},
        {"Sachsen-Anhalt", L::Sachsen_Anhalt, true, true},
        {"Schleswig-Holstein", L::Schleswig_Holstein, false, false},
        {"Thüringen", L::Thueringen, true, true},
    };
    auto K = Make();
    // Indices 1 and 2 hold the winter holidays, 21 and 22 the Whitsun ones. They are set once,
    // since only the Land changes from row to row.
    K->SetFerien(1, D(12, 2, 2024));
    K->SetFerien(2, D(16, 2, 2024));
    K->SetFerien(21, D(21, 5, 2024));
    K->SetFerien(22, D(31, 5, 2024));
    // The month has to be shown before CellOf can find the day. Setting the date also selects that
    // day, but Hintergrund keeps the cell's own colour, so the selection does not disturb the
    // comparison.
    const auto Coloured = [&K](TDateTime Day) {
        K->Set_Datum(Day);
        const QPoint At = CellOf(*K, Day);
        return K->Cell(At.x(), At.y()).Hintergrund == clGray;
    };
    for (const auto& C : Laender) {
        SCOPED_TRACE(C.Land);
        K->Set_ZeigeBundesLand(C.Value);
        EXPECT_EQ(Coloured(D(22, 5, 2024)), C.Whitsun);
        EXPECT_EQ(Coloured(D(14, 2, 2024)), C.Winter);
    }
}

// UpdateBeforeClick takes the clicked day before OnClick and hands OnClick
// the date shown until then; UpdateAfterClick takes it after OnClick.
TEST_F(Calendar, UpdateBeforeAndAfterClickDecideWhenTheDateIsTakenAndWhatOnClickGets)
{
    // Reported is what OnClick receives, DuringClick what the calendar itself says inside the
    // handler, and Afterwards what it says once the click is over.
    struct Case {
        const char* Row;
        bool Before, After;
        TDateTime Reported, DuringClick, Afterwards;
    } Cases[] = {
        {"before", true, false, D(12, 3, 2025), D(20, 3, 2025), D(20, 3, 2025)},
        {"after", false, true, D(20, 3, 2025), D(12, 3, 2025), D(20, 3, 2025)},
        {"neither", false, false, D(20, 3, 2025), D(12, 3, 2025), D(12, 3, 2025)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        auto K = Make();
        // Seven cells of 60 by 18 pixels, each with a one-pixel grid line, plus 4 pixels for the
        // border. A size that already fits whole cells is not changed by snapping.
        K->resize(7 * 61 + 4, 7 * 19 + 4);
        K->show();
        K->UpdateBeforeClick = C.Before;
        K->UpdateAfterClick = C.After;
        QList<TDateTime> Reported, During;
        K->OnClick = [&](QObject*, TDateTime Datum) {
            Reported << Datum;
            During << K->_Datum();
        };
        const QPoint Cell = CellOf(*K, D(20, 3, 2025));
        // Press and release on the same cell make one click, so exactly one report is expected.
        Press(*K, Centre(*K, Cell.x(), Cell.y()));
        Release(*K, Centre(*K, Cell.x(), Cell.y()));
        ASSERT_EQ(Reported.size(), 1);
        EXPECT_EQ(Reported[0], C.Reported);
        EXPECT_EQ(During[0], C.DuringClick);
        EXPECT_EQ(K->_Datum(), C.Afterwards);
    }
}

TEST_F(Calendar, AClickedDayIsTheNewDateAndFiresOnClick)
{
    // The laboratory order's calendar.
    auto K = Make();
    // Without a tab stop the keyboard is ignored, but clicks must still choose a day.
    K->SetTabStop(false);
    K->Set_ZeigeBundesLand(TBundesLand::Alle);
    K->Set_ZeigeKalenderVoll(true);
    K->Set_ZeigeLangeNamen(true);
    K->resize(7 * 61 + 4, 7 * 19 + 4);
    K->show();
    // Date() follows the clock set by the fixture, so this holds on whatever day the tests run.
    EXPECT_EQ(K->_Datum(), Date());
    EXPECT_EQ(K->Cell(K->Col(), K->Row()).Datum, Date());
    EXPECT_EQ(K->Cell(0, 0).Text, QStringLiteral("Montag"));
    Clicks C;
    C.Attach(*K);
    const QPoint Cell = CellOf(*K, D(20, 3, 2025));
    // The hint window belongs to the held button: it opens on the press with the long date and
    // closes on the release.
    Press(*K, Centre(*K, Cell.x(), Cell.y()));
    EXPECT_TRUE(K->HintWindow()->isVisible());
    EXPECT_EQ(K->HintWindow()->text(), QStringLiteral("Donnerstag, 20. März 2025"));
    Release(*K, Centre(*K, Cell.x(), Cell.y()));
    EXPECT_FALSE(K->HintWindow()->isVisible());
    ASSERT_EQ(C.Dates.size(), 1);
    EXPECT_EQ(C.Dates[0], D(20, 3, 2025));
    EXPECT_EQ(C.Senders[0], K.get());
    EXPECT_EQ(K->_Datum(), D(20, 3, 2025));

    // A day of the next month, shown in full, moves the calendar there.
    const QPoint April = CellOf(*K, D(2, 4, 2025));
    // The position was taken while March was still shown. The click moves the grid to April, after
    // which the same day sits in another cell.
    Press(*K, Centre(*K, April.x(), April.y()));
    Release(*K, Centre(*K, April.x(), April.y()));
    EXPECT_EQ(C.Dates.last(), D(2, 4, 2025));
    EXPECT_EQ(K->_Datum_Monat(), 4);
}

TEST_F(Calendar, ARangeReportsItsDatesRowByRowAndContinuesInTheNextCalendar)
{
    QWidget Form;
    RenderCheck::Pin(Form);
    // Created with new because the form is their parent: Qt deletes them together with Form, and a
    // second owner would only get in the way.
    auto* A = new Kal(&Form);
    auto* B = new Kal(&Form);
    auto* C = new Kal(&Form);
    // Each calendar is 7 * 31 + 4 = 221 pixels wide, so placing them 230 apart leaves a gap and no
    // two overlap in the picture.
    A->setGeometry(0, 0, 7 * 31 + 4, 7 * 19 + 4);
    B->setGeometry(230, 0, 7 * 31 + 4, 7 * 19 + 4);
    C->setGeometry(460, 0, 7 * 31 + 4, 7 * 19 + 4);
    Form.resize(690, 140);
    Form.show();
    A->Set_Datum(D(15, 1, 2025));
    A->SetGroupNext(B);
    B->SetGroupNext(C);
    A->SetRangeSelect(true);
    // A selection colour that nothing else in the picture uses, so a single pixel shows whether a
    // cell is selected.
    A->SetFarbe(0, clRed);
    EXPECT_TRUE(B->RangeSelect());
    QList<TDateTime> Got;
    TDateTime First = 0, Last = 0;
    A->OnRange = [&](QObject*, TDateTime F, TDateTime L, TDateList& Dates) {
        First = F;
        Last = L;
        for (int I = 0; I < Dates.Count(); ++I)
            Got << Dates[I];
    };
    // January 2025: row 5 runs from 27 January, row 6 from 3 February.
    Press(*A, Centre(*A, 1, 5));
    // The drag spans a rectangle of cells, columns 1 to 2 of rows 5 to 6, and not a run of days.
    Drag(*A, Centre(*A, 2, 6));
    Release(*A, Centre(*A, 2, 6));
    EXPECT_EQ(First, D(28, 1, 2025));
    EXPECT_EQ(Last, D(5, 2, 2025));
    // Each row adds its own two days, so 30 January to 3 February are missing although they lie
    // between First and Last.
    EXPECT_EQ(Got, (QList<TDateTime>{D(28, 1, 2025), D(29, 1, 2025), D(4, 2, 2025), D(5, 2, 2025)}));
    // The same dates in B's own cells: 28 and 29 January are in row 1 of February, 4 and 5
    // February in row 2. March starts its grid on 24 February and shares none of them.
    EXPECT_EQ(B->GroupRange(), GridRect(1, 1, 2, 2));
    EXPECT_TRUE(C->GroupRange().IsNone());

    // February 2025 begins on a Saturday: its row 2 holds 4 and 5 February.
    const QImage Picture = RenderCheck::Render(Form);
    RenderCheck::SaveForReview(Picture, QStringLiteral("kalender_group_range"));
    const QColor Red(255, 0, 0), White(255, 255, 255);
    // CellRect counts from the calendar's own corner, so the calendar's place on the form is
    // added. Two pixels inwards keeps the probe off the cell's edge.
    auto Inside = [&](const TJXKalender& K, int Col, int Row) {
        return K.geometry().topLeft() + K.CellRect(Col, Row).topLeft() + QPoint(2, 2);
    };
    auto Px = [&](QPoint P) { return RenderCheck::At(Picture, P.x(), P.y()); };
    EXPECT_EQ(Px(Inside(*A, 1, 5)), Red);
    EXPECT_EQ(Px(Inside(*A, 2, 5)), Red);
    EXPECT_EQ(Px(Inside(*A, 1, 6)), White) << "an empty cell of a group is never selected";
    EXPECT_EQ(Px(Inside(*B, 1, 2)), Red);
    EXPECT_EQ(Px(Inside(*B, 2, 2)), Red);
    // This is 28 January, inside B's range but blank in February's grid, so it is not painted as
    // selected.
    EXPECT_EQ(Px(Inside(*B, 1, 1)), White);
    EXPECT_EQ(Px(Inside(*B, 3, 2)), White);
}

TEST_F(Calendar, SelectingAWeekReportsItAsARange)
{
    auto K = Make();
    QList<TDateTime> Got;
    K->OnRange = [&](QObject*, TDateTime, TDateTime, TDateList& Dates) {
        for (int I = 0; I < Dates.Count(); ++I)
            Got << Dates[I];
    };
    K->Set_Datum(D(12, 3, 2025));
    // Reports through OnRange without any mouse action. 12 March is a Wednesday in row 3, so the
    // work week is columns 0 to 4 of that row.
    K->SelectWorkWeek();
    EXPECT_EQ(Got, (QList<TDateTime>{D(10, 3, 2025), D(11, 3, 2025), D(12, 3, 2025), D(13, 3, 2025), D(14, 3, 2025)}));
    EXPECT_EQ(K->LastSelection(), GridRect(0, 3, 4, 3));
    // Going back to a single day shrinks the stored selection to the current cell.
    K->SelectDay();
    EXPECT_EQ(K->LastSelection(), GridRect(K->Col(), K->Row(), K->Col(), K->Row()));
}

TEST_F(Calendar, PaintsSelectionRaisedHeadingsAndOtherMonthsInTheirColours)
{
    auto K = Make();
    K->Set_ZeigeKalenderVoll(true);
    K->SetFarbe(11, clYellow);
    K->SetFarbe(0, clRed);
    K->Set_Datum(D(12, 3, 2025));
    const QImage Picture = RenderCheck::Render(*K);
    // Reads a pixel at an offset from the cell's top left corner: 0, 0 is the corner itself, and
    // 2, 2 lies in the background, inside any raised edge.
    auto Px = [&](int Col, int Row, int Dx, int Dy) {
        const QRect R = K->CellRect(Col, Row);
        return RenderCheck::At(Picture, R.left() + Dx, R.top() + Dy);
    };
    EXPECT_EQ(Px(2, 3, 2, 2), QColor(255, 0, 0));                   // 12 March, selected
    EXPECT_EQ(Px(0, 1, 2, 2), QColor(255, 255, 0));                 // 24 February
    EXPECT_EQ(Px(3, 3, 2, 2), QColor(255, 255, 255));               // 13 March
    EXPECT_EQ(Px(1, 0, 0, 0), RenderCheck::Highlight3D);            // heading: raised
    // The last pixel of the cell is at width - 1 and height - 1. A raised heading is light at the
    // top left and dark at the bottom right.
    EXPECT_EQ(Px(1, 0, K->DefaultColWidth() - 1, K->DefaultRowHeight() - 1), RenderCheck::Shadow3D);
    EXPECT_EQ(Px(1, 0, 2, 2), QColor(192, 192, 192));

    K->SetBorderGrid(false);  // flat heading with a black line below
    const QImage Flat = RenderCheck::Render(*K);
    const QRect R = K->CellRect(1, 0);
    // QRect's bottom() is the last row inside the rectangle, so the black line is drawn within the
    // heading cell and not below it.
    EXPECT_EQ(RenderCheck::At(Flat, R.left() + 3, R.bottom()), QColor(0, 0, 0));
    // The corner now has the plain heading colour, which shows that the raised edge is gone.
    EXPECT_EQ(RenderCheck::At(Flat, R.left(), R.top()), QColor(192, 192, 192));
}

TEST_F(Calendar, ReviewPictureOfMarchInBavariaWithWeeksAndHolidays)
{
    auto K = Make();
    K->Set_ZeigeBundesLand(TBundesLand::Bayern);
    K->Set_ZeigeKalenderWoche(true);
    K->SetFerien(11, D(3, 3, 2025));
    K->SetFerien(12, D(7, 3, 2025));
    K->SetFarbe(10, clAqua);
    // Eight columns here, because the week numbers take one besides the seven weekdays.
    K->resize(8 * 37 + 4, 7 * 21 + 4);
    K->show();
    K->Set_Datum(D(12, 3, 2025));
    // 4 March lies within 3 to 7 March, so it carries the holiday colour set above.
    EXPECT_EQ(K->Cell(CellOf(*K, D(4, 3, 2025)).x(), CellOf(*K, D(4, 3, 2025)).y()).Hintergrund, clAqua);
    RenderCheck::SaveForReview(RenderCheck::Render(*K), QStringLiteral("kalender_maerz_bayern"));
}

TEST_F(Calendar, EnteringAMemberMovesTheSelectionAndAnnouncesItsDate)
{
    QWidget Form;
    auto* A = new Kal(&Form);
    auto* B = new Kal(&Form);
    B->move(0, 150);
    A->Set_Datum(D(15, 1, 2025));
    A->SetGroupNext(B);
    Clicks C;
    C.Attach(*A);
    Form.show();
    // Qt gives a widget the keyboard focus only in the active window, so hasFocus() below depends
    // on this.
    QApplication::setActiveWindow(&Form);
    C.Dates.clear();  // the window's activation may have focused the first one
    C.Senders.clear();
    // The handler is attached to A alone, yet focusing B must reach it, with B as the sender.
    B->setFocus();
    ASSERT_TRUE(B->hasFocus());
    EXPECT_TRUE(B->ShowSelection());
    EXPECT_FALSE(A->ShowSelection());
    ASSERT_EQ(C.Dates.size(), 1);
    EXPECT_EQ(C.Senders[0], B) << "the first calendar reports for the member";
    // B shows February while the date is still 15 January, which is not among its days, so
    // entering it chooses the first of its month.
    EXPECT_EQ(C.Dates[0], D(1, 2, 2025));
    EXPECT_EQ(A->_Datum(), D(1, 2, 2025)) << "every member now reads the entered calendar's date";
    A->setFocus();
    EXPECT_TRUE(A->ShowSelection());
    EXPECT_FALSE(B->ShowSelection());
}

// A form keeps the calendar's size and reads its columns and borders after
// it, before the form shows: the calendar that shows then has the size it
// was saved with, whatever its columns and borders.
TEST_F(Calendar, AFormReadBackGivesTheCalendarTheSizeItWasSavedWith)
{
    // The settings that change how much room the grid needs: week column, border and grid lines.
    struct Case {
        const char* Name;
        bool Woche;
        TKalBorderStyle Rahmen;
        bool Gitter;
    };
    const Case Cases[] = {
        {"week column", true, TKalBorderStyle::bsSingle, true},
        {"no border", false, TKalBorderStyle::bsNone, true},
        {"week column, no grid", true, TKalBorderStyle::bsSingle, false},
        {"no border, no grid, week column", true, TKalBorderStyle::bsNone, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // As set up on a shown form.
        auto Saved = Make();
        // Shown first, so that each later change snaps the size at once. With the default settings
        // 171 pixels of height leave 22 per row, and the calendar becomes 7 * 23 + 4 = 165 high.
        Saved->show();
        Saved->resize(263, 171);
        Saved->Set_ZeigeKalenderWoche(C.Woche);
        Saved->SetBorderStyle(C.Rahmen);
        Saved->SetBorderGrid(C.Gitter);
        const QSize Size = Saved->size();
        // As a form loader builds it: the size first, then the settings in
        // the order the form lists them.
        auto Read = Make();
        // While hidden the calendar keeps this size as given. Snapping here would use the default
        // columns and border, and the saved size would be lost before the real settings arrive.
        Read->resize(Size);
        Read->SetBorderStyle(C.Rahmen);
        Read->SetBorderGrid(C.Gitter);
        Read->Set_ZeigeKalenderWoche(C.Woche);
        Read->show();
        EXPECT_EQ(Read->size(), Size);
        // The same outer size is not enough; the cells inside must have been worked out alike as
        // well.
        EXPECT_EQ(Read->DefaultColWidth(), Saved->DefaultColWidth());
        EXPECT_EQ(Read->DefaultRowHeight(), Saved->DefaultRowHeight());
    }
    // A size given while hidden that is no whole number of cells snaps as
    // the calendar shows.
    auto Hidden = Make();
    Hidden->resize(250, 150);
    Hidden->show();
    EXPECT_EQ(Hidden->size(), QSize(7 * (34 + 1) + 4, 7 * (19 + 1) + 4));
}

TEST_F(Calendar, ASizeChangeSnapsToWholeCellsAndBorderGridTradesLinesForPixels)
{
    auto K = Make();
    K->show();
    K->resize(250, 150);
    // A 3-D single border takes 4 pixels; seven columns and rows with one-pixel lines.
    EXPECT_EQ(K->DefaultColWidth(), (250 - 4 - 7) / 7);
    EXPECT_EQ(K->DefaultRowHeight(), (150 - 4 - 7) / 7);
    EXPECT_EQ(K->size(), QSize(7 * (34 + 1) + 4, 7 * (19 + 1) + 4));
    // Without lines each cell gains the pixel its line took, 34 + 1 = 35 and 19 + 1 = 20, so the
    // outer size stays the same.
    K->SetBorderGrid(false);
    EXPECT_EQ(K->GridLineWidth(), 0);
    EXPECT_EQ(K->DefaultColWidth(), 35);
    EXPECT_EQ(K->DefaultRowHeight(), 20);
    EXPECT_EQ(K->size(), QSize(249, 144));
    // Dropping the border removes its 4 pixels from the control and leaves the cells as they are,
    // giving 245 by 140.
    K->SetBorderStyle(TKalBorderStyle::bsNone);
    EXPECT_EQ(K->size(), QSize(7 * 35, 7 * 20));
}
