// The date edits' texts, typing and leaving, the calendar's cells, moves and
// mouse, and the bound date edit's write-back.
#include "lib/kalvorutil/data/Calpop.h"
#include "lib/kalvorutil/data/Dateedit.h"
#include "lib/kalvorutil/data/Dbdateed.h"

#include "lib/jximports/controls/TSpeedButton.h"
#include "platform/os/Format.h"
#include "tests/lib/kalvorutil/data/DataControlsFixture.h"
#include "tests/support/EditRoutes.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// Pins today to 5 March 2026, because digits typed into an empty edit are laid over today's date.
// The clock is set back to 0 after each test so that the pinned day does not reach other tests.
class DateEditTest : public testing::Test {
protected:
    void SetUp() override { SetClockForTests(EncodeDate(2026, 3, 5)); }
    void TearDown() override { SetClockForTests(0); }
};

TEST_F(DateEditTest, SetDateShowsTheGermanDateAndZeroEmpties)
{
    TDateEdit Edit;
    int Changes = 0;
    Edit.OnChange = [&](QObject*) { ++Changes; };
    Edit.SetDate(EncodeDate(2026, 12, 24));
    EXPECT_EQ(Edit.text(), QStringLiteral("24.12.2026"));
    EXPECT_TRUE(Edit.isModified());
    // Zero stands for no date and shows as an empty text, not as day zero of the calendar. It
    // still counts as a change, hence two calls of OnChange in all.
    Edit.SetDate(0);
    EXPECT_EQ(Edit.text(), QString());
    EXPECT_EQ(Changes, 2);
}

TEST_F(DateEditTest, AMonthFirstShortFormatWritesTheMonthFirst)
{
    TFormatSettings Us;
    Us.ShortDateFormat = QStringLiteral("M/d/yyyy");
    Us.DateSeparator = QLatin1Char('/');
    SetFormatSettings(Us);
    EXPECT_EQ(DateEditText(EncodeDate(2026, 12, 24)), QStringLiteral("12/24/2026"));
    TDateTime Read = 0;
    EXPECT_TRUE(TryReadShortDate(QStringLiteral("12/24/2026"), Read));
    // The format settings are global, so they go back to the defaults before the last check. The
    // checks above are EXPECT and not ASSERT, which lets a failing test still get here.
    SetFormatSettings(TFormatSettings());
    EXPECT_EQ(Read, EncodeDate(2026, 12, 24));
}

// Typing used to insert before today's date ("105.03.2026"), which then was no date.
TEST_F(DateEditTest, DigitsTypedIntoAnEmptyEditStartADateOverToday)
{
    struct Case {
        const char* Row;
        const char* Keys;
        const char* Text;
        TDateTime Date;
    };
    // Each text is today's 05.03.2026 with the typed digits laid over it from the left, skipping
    // the dots. "1" replaces only the 0 and leaves 15.03.2026; "2412" fills day and month and
    // keeps the year.
    const Case Cases[] = {
        {"one digit", "1", "15.03.2026", EncodeDate(2026, 3, 15)},
        {"day and month", "2412", "24.12.2026", EncodeDate(2026, 12, 24)},
        {"a whole date", "01042027", "01.04.2027", EncodeDate(2027, 4, 1)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        TDateEdit Edit;
        QTest::keyClicks(&Edit, QString::fromLatin1(C.Keys));
        EXPECT_EQ(Edit.text(), QString::fromLatin1(C.Text));
        // Typing changes only the text; leaving the edit reads it into Date, and a text that is no
        // date would log a message here.
        Edit.DoExit();
        EXPECT_EQ(Edit.Date(), C.Date);
        EXPECT_TRUE(MsgLog().isEmpty()) << "no \"ungültiges Datum\"";
    }
    // A text that is no whole date still takes digits as typed.
    TDateEdit Edit;
    Edit.setText(QStringLiteral("1.4."));
    Edit.setCursorPosition(4);
    QTest::keyClicks(&Edit, QStringLiteral("26"));
    EXPECT_EQ(Edit.text(), QStringLiteral("1.4.26"));
}

// Before, the calendar's date edit took any character: "01012026xy" stood in it.
TEST_F(DateEditTest, TypedKeysTakeOnlyDigitsAndTheSeparatorAndStopAtTenCharacters)
{
    TDateEdit Edit;
    // The first eight digits fill the date, x and y are refused with a warning beep, and the last
    // 1 finds no place left after the tenth character.
    QTest::keyClicks(&Edit, QStringLiteral("01012026xy1"));
    EXPECT_EQ(Edit.text(), QStringLiteral("01.01.2026"));
    ExpectBeep(TBeepKind::Warning);
    // A lone "1" is no whole date, so nothing is overwritten and the separators have to be typed
    // by hand.
    Edit.setText(QStringLiteral("1"));
    Edit.setCursorPosition(1);
    QTest::keyClicks(&Edit, QStringLiteral(".4.26"));
    EXPECT_EQ(Edit.text(), QStringLiteral("1.4.26")) << "a short date is typed with its separators";
}

// Before, Ctrl+V, the menu and a drop put any text into the edit.
TEST_F(DateEditTest, PastedAndDroppedTextGoesThroughTheSameFilter)
{
    struct Case {
        const char* Before;
        const char* Text;
        const char* After;
    };
    const Case Cases[] = {
        {"", "01012026xy", ""},                    // refused as a whole
        {"", "24.12.2026", "24.12.2026"},          // a written date replaces the empty text
        {"", "1.4.2026", "1.4.2026"},
        {"", "24122026", "24.12.2026"},            // digits alone are typed one by one
        {"24.12.2026", "0101", "24.12.2026"},      // a full date takes no more digits at its end
        {"24.12.2026", "3.1a", "24.12.2026"},
    };
    // Every case runs once per way of inserting text, each time in a new form, so that no text or
    // caret position carries over from the round before.
    for (const EditRoutes::TRoute Route : EditRoutes::AllRoutes) {
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(EditRoutes::RouteName(Route)) + " \"" + C.Text + "\" into \"" + C.Before + "\"");
            TestResponder().Reset();
            QWidget Form;
            auto* Edit = new TDateEdit(&Form);
            Edit->resize(120, 21);
            Form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
            // Keyboard input and the clipboard shortcut go to the focused widget of the active
            // window, so both are set before the text is inserted.
            QApplication::setActiveWindow(&Form);
            Edit->setFocus();
            Edit->setText(QString::fromLatin1(C.Before));
            // The caret goes to the end. After a full date there is no digit left to overwrite
            // there, which is why "0101" changes nothing.
            Edit->setCursorPosition(int(Edit->text().size()));
            EXPECT_EQ(EditRoutes::Insert(*Edit, Route, QString::fromLatin1(C.Text)), QString::fromLatin1(C.After));
        }
    }
    // The clipboard is shared by the whole process, so it is emptied to keep inserted text out of
    // later tests.
    QApplication::clipboard()->clear();
}

// Before, a digit typed over a selection replaced it, dots and all ("01012027").
TEST_F(DateEditTest, DigitsTypedOverASelectionKeepTheDots)
{
    struct Case {
        const char* Row;
        int Start, Length;
        const char* Keys;
        const char* Text;
    };
    // Start and length count characters of "24.12.2026": 3 and 2 select "12", 3 and 7 select
    // "12.2026". The first digit lands at the start of the selection and the following ones go on
    // from there, so "011999" gives 24.01.1999.
    const Case Cases[] = {
        {"the whole date", 0, 10, "01012027", "01.01.2027"},
        {"the month", 3, 2, "03", "24.03.2026"},
        {"month and year", 3, 7, "011999", "24.01.1999"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        TDateEdit Edit;
        Edit.SetDate(EncodeDate(2026, 12, 24));
        Edit.setSelection(C.Start, C.Length);
        QTest::keyClicks(&Edit, QString::fromLatin1(C.Keys));
        EXPECT_EQ(Edit.text(), QString::fromLatin1(C.Text));
    }
}

TEST_F(DateEditTest, SetDateFiresOnChangeAlsoForTheDateAlreadyShown)
{
    TDateEdit Edit;
    int Changes = 0;
    Edit.OnChange = [&](QObject*) { ++Changes; };
    Edit.SetDate(EncodeDate(2026, 12, 24));
    EXPECT_EQ(Changes, 1);
    // The text stays the same here, and a plain QLineEdit reports no change for an equal text.
    // Callers of SetDate can still count on one OnChange per call.
    Edit.SetDate(EncodeDate(2026, 12, 24));
    EXPECT_EQ(Changes, 2);
    Edit.setCursorPosition(0);
    // The 1 overwrites the 2 of "24". Although a digit goes and another comes, handlers must see a
    // single change and not the text in between.
    QTest::keyClicks(&Edit, QStringLiteral("1"));
    EXPECT_EQ(Edit.text(), QStringLiteral("14.12.2026"));
    EXPECT_EQ(Changes, 3) << "typing fires it once per change";
}

TEST_F(DateEditTest, LeavingWithAnInvalidDateWarnsAndKeepsTheFocus)
{
    QWidget Form;
    auto* Edit = new TDateEdit(&Form);
    // A second edit gives the focus somewhere else to go; without it the focus check below would
    // prove little.
    new QLineEdit(&Form);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Edit->SetDate(EncodeDate(2026, 1, 2));
    // setText changes the text alone. Date stays at 2 January until DoExit manages to read the
    // text, and 31 February cannot be read.
    Edit->setText(QStringLiteral("31.02.2026"));
    Edit->DoExit();
    ASSERT_EQ(MsgLog().size(), 1);
    EXPECT_EQ(MsgLog().at(0).Text, QStringLiteral("ungültiges Datum : 31.02.2026"));
    EXPECT_EQ(MsgLog().at(0).Caption, QString());
    EXPECT_EQ(QApplication::focusWidget(), Edit);
    EXPECT_EQ(Edit->Date(), EncodeDate(2026, 1, 2)) << "Date keeps its value";

    Edit->setText(QStringLiteral("1.4.2026"));
    Edit->DoExit();
    EXPECT_EQ(Edit->Date(), EncodeDate(2026, 4, 1));
    // A successful exit also rewrites the text in the full form, so "1.4.2026" becomes
    // "01.04.2026".
    EXPECT_EQ(Edit->text(), QStringLiteral("01.04.2026"));
}

TEST_F(DateEditTest, TheButtonOpensAndClosesTheCalendarAndAnInvalidTextOpensNone)
{
    TDateEdit Edit;
    Edit.show();
    Edit.setText(QStringLiteral("24.12.2026"));
    // The edit has not been left yet, so the calendar has to take its date from the text and not
    // from Date.
    Edit.ButtonClick();
    ASSERT_NE(Edit.Popup(), nullptr);
    EXPECT_TRUE(Edit.Popup()->isVisible());
    EXPECT_EQ(Edit.Popup()->ShownDate(), EncodeDate(2026, 12, 24));
    Edit.ButtonClick();
    EXPECT_FALSE(Edit.Popup()->isVisible());

    TDateEdit Broken;
    Broken.setText(QStringLiteral("99.99.2026"));
    // The text is read before the calendar is created: the exception reaches the caller and
    // Popup() stays null.
    EXPECT_THROW(Broken.ButtonClick(), EConvertError);
    EXPECT_EQ(Broken.Popup(), nullptr);
}

// The calendar is a popup: a press anywhere else closes it, and a press on
// the date button while it is open closes it rather than opening it anew.
// Before, it stayed open until Enter, Esc or a day.
TEST_F(DateEditTest, APressOutsideTheCalendarClosesItAndTheDateButtonTogglesIt)
{
    QWidget Form;
    auto* Edit = new TDateEdit(&Form);
    auto* Other = new QLineEdit(&Form);
    Edit->setGeometry(10, 10, 120, 21);
    Other->setGeometry(10, 200, 120, 21);
    Form.resize(300, 260);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Edit->setText(QStringLiteral("24.12.2026"));
    QWidget* Button = Edit->Button();
    const QPoint OnButton = Button->mapTo(&Form, Button->rect().center());
    const QPoint OnOther = Other->mapTo(&Form, Other->rect().center());
    // The click goes to the form's window and not straight to a widget, so it passes through Qt's
    // popup handling as a real press does. Sent to the button directly, it would bypass the
    // closing of the popup.
    const auto Press = [&Form](QPoint At) { QTest::mouseClick(Form.windowHandle(), Qt::LeftButton, {}, At); };

    Press(OnButton);
    ASSERT_NE(Edit->Popup(), nullptr);
    ASSERT_TRUE(Edit->Popup()->isVisible());
    Press(OnOther);
    EXPECT_FALSE(Edit->Popup()->isVisible()) << "a press on another control closes it";
    EXPECT_EQ(Edit->Date(), EncodeDate(2026, 12, 24));

    Press(OnButton);
    ASSERT_TRUE(Edit->Popup()->isVisible());
    // The same press could close the popup and then reach the button, which would open it again.
    // Pending events are processed before the check so that a late reopening would show.
    Press(OnButton);
    QApplication::processEvents();
    EXPECT_FALSE(Edit->Popup()->isVisible()) << "the date button closes the open calendar";
    Press(OnButton);
    EXPECT_TRUE(Edit->Popup()->isVisible()) << "and opens it again on the next press";
}

// Builds the calendar directly on an edit, without the button. The calendar writes the picked date
// back into Edit, so Edit has to outlive it; as a fixture member it does, since each test's popup
// is a local.
class CalPop : public DateEditTest {
protected:
    std::unique_ptr<TfrmCalPop> PopupOn(int Year, int Month, int Day)
    {
        Edit.SetDate(EncodeDate(Year, Month, Day));
        return std::make_unique<TfrmCalPop>(Edit);
    }
    void Key(TfrmCalPop& P, Qt::Key K) { QTest::keyClick(&P, K); }
    QPoint CentreOf(TfrmCalPop& P, int Cell) { return P.CellRect(Cell).center(); }

    TDateEdit Edit;
};

// Cells count from 1 and weeks start on Sunday, so Tuesday the 1st falls in cell 3 and day D in
// cell D + 2, up to the 31st in cell 33. The cells around the month hold two spaces. The height is
// eight lines: header, day names and six weeks; the width is seven columns of three characters
// plus margins.
TEST_F(CalPop, DecemberTwentyTwentySixStartsOnTuesdayInCellThree)
{
    auto P = PopupOn(2026, 12, 1);
    EXPECT_EQ(P->SelectedCell(), 3);
    EXPECT_EQ(P->CellText(3), QStringLiteral("1"));
    EXPECT_EQ(P->CellText(33), QStringLiteral("31"));
    EXPECT_EQ(P->CellText(2), QStringLiteral("  "));
    EXPECT_EQ(P->CellText(34), QStringLiteral("  "));
    EXPECT_EQ(P->height(), 8 * P->CH() + 2);
    EXPECT_EQ(P->width(), 21 * P->CW() + 8);
}

TEST_F(CalPop, PageUpMovesBackByTheLengthOfThePreviousMonth)
{
    // 31 March less the 28 days of February 2025 is 3 March; less 29 days in 2024 it is 2 March.
    // The date can therefore stay in the same month.
    struct Case {
        const char* Name;
        int Year;
        TDateTime Expected;
    } Cases[] = {{"2025", 2025, EncodeDate(2025, 3, 3)}, {"leap 2024", 2024, EncodeDate(2024, 3, 2)}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto P = PopupOn(C.Year, 3, 31);
        Key(*P, Qt::Key_PageUp);
        EXPECT_EQ(P->ShownDate(), C.Expected);
    }
}

TEST_F(CalPop, DayWeekAndMonthKeysMoveTheDate)
{
    auto P = PopupOn(2026, 1, 31);
    // 31 January plus 31 days passes all 28 days of February and ends on 3 March. Left then gives
    // 2 March, and Up goes back seven days to 23 February.
    Key(*P, Qt::Key_PageDown);
    EXPECT_EQ(P->ShownDate(), EncodeDate(2026, 3, 3)) << "forward by the length of January";
    Key(*P, Qt::Key_Left);
    Key(*P, Qt::Key_Up);
    EXPECT_EQ(P->ShownDate(), EncodeDate(2026, 2, 23));
    Key(*P, Qt::Key_Down);
    Key(*P, Qt::Key_Right);
    EXPECT_EQ(P->ShownDate(), EncodeDate(2026, 3, 3));
}

// A year step keeps day and month; the leap-day corrections of the old rule
// moved dates in March to a neighbouring day when the step crossed 29 February.
TEST_F(CalPop, HomeAndEndMoveOneYearKeepingDayAndMonth)
{
    struct Case {
        const char* Name;
        TDateTime From;
        Qt::Key K;
        // Home goes forward and End goes back. Only 29 February has no counterpart in the target
        // year and falls back to the 28th.
        TDateTime Expected;
    } Cases[] = {
        {"forward over a leap day", EncodeDate(2023, 3, 10), Qt::Key_Home, EncodeDate(2024, 3, 10)},
        {"forward from a leap year", EncodeDate(2024, 3, 10), Qt::Key_Home, EncodeDate(2025, 3, 10)},
        {"back into a leap year", EncodeDate(2025, 3, 10), Qt::Key_End, EncodeDate(2024, 3, 10)},
        {"back from a leap year", EncodeDate(2024, 1, 15), Qt::Key_End, EncodeDate(2023, 1, 15)},
        {"leap day forward", EncodeDate(2024, 2, 29), Qt::Key_Home, EncodeDate(2025, 2, 28)},
        {"leap day back", EncodeDate(2024, 2, 29), Qt::Key_End, EncodeDate(2023, 2, 28)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        int Y, M, D;
        DecodeDate(C.From, Y, M, D);
        auto P = PopupOn(Y, M, D);
        Key(*P, C.K);
        EXPECT_EQ(P->ShownDate(), C.Expected);
    }
}

TEST_F(CalPop, EnterPicksTheDateAndEscapeClosesWithoutIt)
{
    auto P = PopupOn(2026, 12, 1);
    Key(*P, Qt::Key_Right);
    // Escape closes the calendar and leaves the edit on 1 December, but the calendar keeps its own
    // date, the 2nd. The next Right therefore reaches the 3rd, which Return writes to the edit.
    Key(*P, Qt::Key_Escape);
    EXPECT_EQ(Edit.Date(), EncodeDate(2026, 12, 1));
    Key(*P, Qt::Key_Right);
    Key(*P, Qt::Key_Return);
    EXPECT_EQ(Edit.Date(), EncodeDate(2026, 12, 3));
    EXPECT_FALSE(P->isVisible());
}

TEST_F(CalPop, APressOnABlankCellNeitherSelectsNorCloses)
{
    auto P = PopupOn(2026, 12, 10);
    P->show();
    // Cell 1 lies before the 1st of December 2026. The press must not start tracking, because a
    // release while tracking would pick a date and close the calendar.
    QTest::mousePress(P.get(), Qt::LeftButton, {}, CentreOf(*P, 1));
    EXPECT_FALSE(P->Tracking());
    EXPECT_EQ(P->ShownDate(), EncodeDate(2026, 12, 10));
    QTest::mouseRelease(P.get(), Qt::LeftButton, {}, CentreOf(*P, 1));
    EXPECT_TRUE(P->isVisible());
    EXPECT_EQ(P->CellAt(1, 1), -1) << "outside the grid";
}

TEST_F(CalPop, AReleaseAfterDraggingOverDayFifteenPicksIt)
{
    auto P = PopupOn(2026, 12, 10);
    P->show();
    QTest::mousePress(P.get(), Qt::LeftButton, {}, CentreOf(*P, 12));  // day 10
    EXPECT_TRUE(P->Tracking());
    // The move is built by hand to report the left button as held, while the button that changed
    // is none, as in a real drag. Day 15 is in cell 17, and passing over it already selects it;
    // only the release writes it to the edit.
    QMouseEvent Move(QEvent::MouseMove, QPointF(CentreOf(*P, 17)), QPointF(P->mapToGlobal(CentreOf(*P, 17))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(P.get(), &Move);
    EXPECT_EQ(P->ShownDate(), EncodeDate(2026, 12, 15));
    QTest::mouseRelease(P.get(), Qt::LeftButton, {}, CentreOf(*P, 17));
    EXPECT_EQ(Edit.Date(), EncodeDate(2026, 12, 15));
    EXPECT_FALSE(P->isVisible());
}

TEST_F(CalPop, TheArrowButtonsStepAMonth)
{
    auto P = PopupOn(2026, 12, 10);
    // The press alone makes the step. Back from 10 December takes November's 30 days, and forward
    // again adds the same 30, so the day stays the 10th both ways.
    QTest::mousePress(P.get(), Qt::LeftButton, {}, P->PriorButtonRect().center());
    EXPECT_EQ(P->ShownDate(), EncodeDate(2026, 11, 10));
    QTest::mousePress(P.get(), Qt::LeftButton, {}, P->NextButtonRect().center());
    EXPECT_EQ(P->ShownDate(), EncodeDate(2026, 12, 10));
}

// The month buttons were 18 pixels whatever the font and covered "So" and
// "Sa"; the header touched them and the font was 6 points.
TEST_F(CalPop, ButtonsHeaderAndDayNamesKeepApartInAReadableFont)
{
    QWidget Form;
    RenderCheck::Pin(Form);
    Form.resize(200, 40);
    auto* Owner = new TDateEdit(&Form);
    Owner->SetDate(EncodeDate(2026, 9, 24));
    TfrmCalPop P(*Owner);
    EXPECT_GE(QFontInfo(P.font()).pixelSize(), 12);
    // The line of day names lies below the header line, 4 pixels in from the left and seven
    // columns of three characters wide.
    const QRect DayNames(4, P.CH() + 2, 21 * P.CW(), P.CH());
    for (const QRect& Button : {P.PriorButtonRect(), P.NextButtonRect()}) {
        EXPECT_FALSE(Button.intersects(DayNames));
        EXPECT_FALSE(Button.intersects(P.HeaderRect()));
        EXPECT_EQ(Button.width(), Button.height());
    }
    // The header is measured in bold, which usually runs wider than the regular font.
    QFont Bold = P.font();
    Bold.setBold(true);
    EXPECT_LE(QFontMetrics(Bold).horizontalAdvance(P.HeaderText()), P.HeaderRect().width());
    EXPECT_LE(P.NextButtonRect().right(), P.width() - 4);
    // A day name fits its column.
    EXPECT_LE(QFontMetrics(P.font()).horizontalAdvance(QStringLiteral("Mi")), 3 * P.CW());
    // The picture is kept for a person to look at and its path is printed; nothing about it is
    // checked here.
    const QImage Shot = P.grab().toImage();
    std::printf("%s\n", qPrintable(RenderCheck::SaveForReview(Shot, QStringLiteral("CalPop_September"))));
}

class DBDateEdit : public DataControlsFixture {};

TEST_F(DBDateEdit, ShowsTheFieldAndAnEmptiedTextWritesNull)
{
    Table->Edit();
    FieldOf("Datum").SetAsDateTime(EncodeDate(2026, 12, 24));
    Table->Post();
    TDBDateEdit Edit;
    Edit.SetDataSource(&Source);
    Edit.SetDataField(QStringLiteral("Datum"));
    EXPECT_EQ(Edit.text(), QStringLiteral("24.12.2026"));
    EXPECT_EQ(Edit.Date(), 0) << "showing the field leaves Date alone";

    // No call to Table->Edit() comes before this: the control itself has to put the data set into
    // edit mode, or the Post below would have nothing to store.
    Edit.setText(QStringLiteral("01.02.2027"));
    Edit.DoExit();
    Table->Post();
    EXPECT_EQ(FieldOf("Datum").AsDateTime(), EncodeDate(2027, 2, 1));

    // An empty text is a valid entry for a bound edit and clears the field, where any other text
    // that is no date raises.
    Edit.setText(QString());
    Edit.DoExit();
    Table->Post();
    EXPECT_TRUE(FieldOf("Datum").IsNull());
}

TEST_F(DBDateEdit, AnInvalidDateRaisesOnLeavingAndKeepsTheFocus)
{
    QWidget Form;
    auto* Edit = new TDBDateEdit(&Form);
    Edit->SetDataSource(&Source);
    Edit->SetDataField(QStringLiteral("Datum"));
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Edit->setText(QStringLiteral("31.02.2026"));
    // The unbound edit reports a bad date with a message; the bound one throws, so code that calls
    // DoExit has to expect an exception.
    EXPECT_ANY_THROW(Edit->DoExit());
    EXPECT_EQ(QApplication::focusWidget(), Edit);
    // Ends the edit the control began, so that the table is not closed with a pending change.
    Table->Cancel();
}

}  // namespace

// A date the user empties and leaves is gone: Date() reads no date (it kept
// the old one, which a form then stored again).
TEST_F(DateEditTest, AnEmptiedEditLeftByTabHoldsNoDate)
{
    QWidget Form;
    auto* Edit = new TDateEdit(&Form);
    auto* Other = new QLineEdit(&Form);
    Other->move(0, 40);
    Form.show();
    // The focus really has to move here, since the test leaves by the Tab key and not by calling
    // DoExit. Qt gives widgets the keyboard focus only in an active window.
    QApplication::setActiveWindow(&Form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    Edit->SetDate(EncodeDate(2026, 12, 24));
    Edit->setFocus();
    Edit->selectAll();
    // Deleting a selection of the whole date removes the dots as well, unlike typing digits over
    // it, so the edit is truly empty when Tab leaves it.
    QTest::keyClick(Edit, Qt::Key_Backspace);
    QTest::keyClick(Edit, Qt::Key_Tab);
    EXPECT_TRUE(Other->hasFocus());
    EXPECT_EQ(Edit->Date(), TDateTime(0));
}
