// The date edit with today fixed at Saturday, 10 March 2001: typing with the
// automatic separators, stepping the part under the caret, the letters,
// completion on leaving, the range texts and the unfocused forms.
#include "lib/jximports/controls/JXFloatEdit.h"

#include "platform/os/Exception.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// A window with the date edit and a second edit that only gives the focus somewhere else to go. A
// Form starts with the date edit unfocused, so a test can set limits, value and display options
// first and then go through Enter, Type and Leave as a user would.
struct Form {
    QWidget W;
    TJXDateEdit* Edit;
    QLineEdit* Other;
    int Changes = 0;
    Form()
    {
        // Completion and the letter keys depend on today. A test that needs another day sets the
        // clock again after building its Form, because this line would overwrite an earlier
        // setting.
        SetClockForTests(EncodeDate(2001, 3, 10));
        Pin(W);
        Edit = new TJXDateEdit(&W);
        Edit->setGeometry(0, 0, 140, 21);
        // The handler keeps the address of this Form and adds to Changes, so the Form has to stay
        // where it was built. Its QWidget member already rules out copying.
        Edit->OnChange = [this](QObject*) { ++Changes; };
        Other = new QLineEdit(&W);
        Other->setGeometry(0, 30, 140, 21);
        W.resize(150, 60);
        W.show();
        // Qt reports a widget as focused only while its window is the active one, and Enter and
        // Leave depend on that.
        QApplication::setActiveWindow(&W);
        // A button left held by an earlier test would stop the select-all on entering.
        QTest::mouseRelease(&W, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        Leave();
    }
    ~Form() { SetClockForTests(0); }
    void Enter()
    {
        Edit->setFocus();
        // Handles the events still pending after the focus change, so callers can check text and
        // selection right away.
        QApplication::processEvents();
    }
    void Leave()
    {
        Other->setFocus();
        QApplication::processEvents();
    }
    // Sends one key click per character, so the edit's key handling runs for each of them. A
    // character outside Latin-1 would become 0, so Keys has to stay within that set.
    void Type(const QString& Keys)
    {
        for (QChar C : Keys)
            QTest::keyClick(Edit, C.toLatin1());
    }
    // Focused on the given text with the caret at Caret.
    void Start(const QString& Text, int Caret)
    {
        // The focus comes first, so that whatever entering does to text and selection is replaced
        // by the lines below. The caret comes last because setting a text moves it to the end.
        Enter();
        Edit->setText(Text);
        Edit->setCursorPosition(Caret);
    }
};

// Counts over the whole message log and ignores entries of other kinds. Tests therefore compare
// running totals: two refused values give 2, and a silent step after them must still give 2.
int Beeps()
{
    int N = 0;
    for (const MsgRequest& R : MsgLog())
        N += R.Kind == MsgRequest::TKind::Beep ? 1 : 0;
    return N;
}

}  // namespace

TEST(TJXDateEdit, TypedDigitsGetTheirSeparatorsByThemselves)
{
    struct Case {
        QString Keys;
        QString Text;
    };
    // The first case grows as 05. then 05.12. and then takes the four digits of the year. A single
    // digit followed by a full stop gets its leading zero, so 5. becomes 05. at once. The full
    // stop typed in 05.3. meets the one already added and leaves no second one. The year stays at
    // 51 here because completion waits for leaving.
    const Case Cases[] = {
        {"05122001", "05.12.2001"},
        {"5.", "05."},
        {"05.3.", "05.03."},
        {"1.1.51", "01.01.51"},
        {"051220011", "05.12.2001"},   // an eleventh digit is refused
        {"0512,", "05.12."},           // a separator where one stands already is refused
    };
    for (const Case& C : Cases) {
        Form F;
        F.Enter();
        F.Type(C.Keys);
        EXPECT_EQ(F.Edit->text(), C.Text) << C.Keys.toStdString();
    }
}

TEST(TJXDateEdit, ShortTextsAreCompletedFromTodayOnLeaving)
{
    struct Case {
        QString Keys;
        QString Text;   // unfocused, ShowFixDay off
    };
    // A lone day is compared with the 10th: 3 lies before it and goes to April, while 10 and 15
    // stay in March. A two-digit year reaches at most 50 years ahead: from 2001, 51 is 2051, but
    // 52 would be 51 years ahead and so becomes 1952. Four digits are taken as they stand.
    const Case Cases[] = {
        {"3", "03.04.2001"},      // a day before today moves to the next month
        {"15", "15.03.2001"},
        {"10", "10.03.2001"},     // today's day stays in this month
        {"1.1.51", "01.01.2051"},
        {"1.1.52", "01.01.1952"},
        {"1.1.1999", "01.01.1999"},
    };
    for (const Case& C : Cases) {
        Form F;
        // With the weekday on, the unfocused text would start with it and the plain dates in the
        // table would not match.
        F.Edit->SetShowFixDay(false);
        F.Enter();
        F.Type(C.Keys);
        F.Leave();
        EXPECT_EQ(F.Edit->text(), C.Text) << C.Keys.toStdString();
    }
}

TEST(TJXDateEdit, ACompletionInDecemberRollsIntoJanuaryOfTheNextYear)
{
    Form F;
    // Replaces the March date set by the Form. Day 5 lies before the 20th, so it moves to the
    // month after December, and the year has to move along with it.
    SetClockForTests(EncodeDate(2001, 12, 20));
    F.Edit->SetShowFixDay(false);
    F.Enter();
    F.Type(QStringLiteral("5"));
    F.Leave();
    EXPECT_EQ(F.Edit->text(), QStringLiteral("05.01.2002"));
}

// Late in a century a small two-digit year lies in the next one: in 2080
// "30" is 2130, while "31", 49 years back, stays in this century.
TEST(TJXDateEdit, ATwoDigitYearFarBelowTodaysIsInTheNextCentury)
{
    struct Case {
        const char* Keys;
        const char* Text;
    } Cases[] = {{"1.1.20", "01.01.2120"}, {"1.1.30", "01.01.2130"}, {"1.1.31", "01.01.2031"}, {"1.1.95", "01.01.2095"}};
    // The same limit of 50 years ahead applies from 2080: 20 would be 60 years back as 2020 and
    // becomes 2120, while 95 is only 15 years ahead and stays in 2095.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Keys);
        Form F;
        SetClockForTests(EncodeDate(2080, 6, 1));
        F.Edit->SetShowFixDay(false);
        F.Enter();
        F.Type(QString::fromLatin1(C.Keys));
        F.Leave();
        EXPECT_EQ(F.Edit->text(), QString::fromLatin1(C.Text));
    }
}

TEST(TJXDateEdit, PlusAndMinusStepThePartUnderTheCaretWithTheFallbacks)
{
    struct Case {
        QString Text;
        int Caret;
        char Key;
        QString Result;
    };
    // Carets 0 and 1 address the day, 3 and 4 the month, 7 and 8 the year. A step that gives no
    // valid date searches on within reach: 31 January plus one month tries 31, 30 and 29 February
    // before it settles on the 28th. The other parts stay as they are, so December plus one month
    // is January of the same year.
    const Case Cases[] = {
        {"31.01.2001", 1, '+', "01.01.2001"},   // day 32 is invalid: day 1 is tried first
        {"01.01.2001", 0, '-', "31.01.2001"},   // day 0: 31 downwards
        {"31.01.2001", 4, '+', "28.02.2001"},   // month: the days from 31 down
        {"15.12.2001", 3, '+', "15.01.2001"},   // month 13: months 1 upwards
        {"15.01.2001", 3, '-', "15.12.2001"},
        {"29.02.2000", 8, '+', "28.02.2001"},   // no 29 February in 2001
        {"10.03.2001", 7, '-', "10.03.2000"},
    };
    for (const Case& C : Cases) {
        Form F;
        F.Start(C.Text, C.Caret);
        F.Type(QString(QLatin1Char(C.Key)));
        EXPECT_EQ(F.Edit->text(), C.Result) << C.Text.toStdString() << " " << C.Caret << C.Key;
        // The caret stays in the same part, so pressing the key again steps that part again.
        EXPECT_EQ(F.Edit->cursorPosition(), C.Caret);
    }
    // Falling back to another day or month counts as a successful step, so none of the cases may
    // beep.
    EXPECT_EQ(Beeps(), 0);
}

TEST(TJXDateEdit, UpAndDownStepLikePlusAndMinusAndStepsSkipDaysOutOfRange)
{
    Form F;
    // The limits leave 1 to 20 March, so the search for a day has to respect them as well as the
    // calendar: the 21st exists but must be passed over.
    F.Edit->SetValueMax(EncodeDate(2001, 3, 20));
    F.Edit->SetValueMin(EncodeDate(2001, 3, 1));
    F.Start(QStringLiteral("19.03.2001"), 0);
    QTest::keyClick(F.Edit, Qt::Key_Up);
    EXPECT_EQ(F.Edit->text(), QStringLiteral("20.03.2001"));
    QTest::keyClick(F.Edit, Qt::Key_Up);   // 21 is outside: the search from 1 finds 1
    EXPECT_EQ(F.Edit->text(), QStringLiteral("01.03.2001"));
    QTest::keyClick(F.Edit, Qt::Key_Down);   // 0 is invalid: from 31 down, 20 is the first inside
    EXPECT_EQ(F.Edit->text(), QStringLiteral("20.03.2001"));
    EXPECT_EQ(Beeps(), 0);
    ExpectNothingAsked();
}

TEST(TJXDateEdit, LettersOnAWholeSelectionJumpToTodayAndTheNextWeekday)
{
    struct Case {
        QString Start;   // empty: an empty edit
        char Key;
        QString Result;
    };
    // On an empty edit h, M and G give the fixed today, the day after and the day before. The
    // other letters start from the date in the edit: W adds seven days, and N, F, A and O look for
    // the next Monday, Friday, Saturday and Sunday. N on a Monday does not stay there, so it gives
    // the same 12 March as W.
    const Case Cases[] = {
        {"", 'h', "10.03.2001"},
        {"", 'M', "11.03.2001"},
        {"", 'G', "09.03.2001"},
        {"05.03.2001", 'W', "12.03.2001"},
        {"05.03.2001", 'N', "12.03.2001"},   // 5 March is a Monday: the next one
        {"05.03.2001", 'F', "09.03.2001"},
        {"05.03.2001", 'A', "10.03.2001"},
        {"05.03.2001", 'O', "11.03.2001"},
    };
    for (const Case& C : Cases) {
        Form F;
        F.Enter();
        F.Edit->setText(C.Start);
        // Setting the text leaves nothing selected, and these letters are tested on a fully
        // selected date.
        F.Edit->selectAll();
        F.Type(QString(QLatin1Char(C.Key)));
        EXPECT_EQ(F.Edit->text(), C.Result) << C.Key;
        // The new date is selected as a whole again, so a further letter can follow without
        // selecting by hand.
        EXPECT_EQ(F.Edit->selectedText(), C.Result) << C.Key;
        EXPECT_EQ(Beeps(), 0);
    }
    // On an empty edit the weekday letters have no date to start from.
    Form F;
    F.Enter();
    F.Type(QStringLiteral("N"));
    EXPECT_EQ(F.Edit->text(), QString());
    ExpectBeep(TBeepKind::Warning);
}

TEST(TJXDateEdit, WholeSelectionPlusStepsTheDateAndARefusedStepOnlyBeeps)
{
    Form F;
    F.Edit->SetValueMax(EncodeDate(2001, 3, 31));
    F.Edit->SetValueMin(EncodeDate(2001, 3, 1));
    F.Edit->SetValue(EncodeDate(2001, 3, 30));
    // No selection is made by hand here: entering selects the whole text, and that makes plus act
    // on the date instead of on one part.
    F.Enter();
    F.Type(QStringLiteral("+"));
    EXPECT_EQ(F.Edit->text(), QStringLiteral("31.03.2001"));
    EXPECT_EQ(F.Edit->selectedText(), F.Edit->text());
    // The next day would be 1 April, past the maximum. Unlike a step of the day part, which wraps
    // to another day within the limits, a step of the whole date stays put and beeps.
    F.Type(QStringLiteral("+"));
    EXPECT_EQ(F.Edit->text(), QStringLiteral("31.03.2001"));
    EXPECT_EQ(Beeps(), 1);
    ExpectNothingAsked();
}

TEST(TJXDateEdit, EditingKeysGiveTextAndCaretByTheRules)
{
    struct Case {
        const char* Name;
        QString Text;
        int Caret;
        int Key;   // Qt key
        QString Result;
        int ResultCaret;
    };
    // The separators are placed anew around the remaining digits, and the text need not be a valid
    // date meanwhile. Backspace at caret 3 of 05.12.2001 skips the separator and takes the 5,
    // leaving 0122001, shown as 01.22.001. Delete at caret 2 likewise takes the 1 behind the
    // separator. Typing 7 at caret 1 of 05.12. gives the digits 07512, shown as 07.51.2.
    const Case Cases[] = {
        {"backspace over a separator at the end", "05.12.", 6, Qt::Key_Backspace, "05.1", 4},
        {"backspace behind a separator inside", "05.12.2001", 3, Qt::Key_Backspace, "01.22.001", 1},
        {"backspace inside", "05.12.2001", 4, Qt::Key_Backspace, "05.22.001", 3},
        {"backspace at the start", "05.12.2001", 0, Qt::Key_Backspace, "05.12.2001", 0},
        {"delete before a separator", "05.12.2001", 2, Qt::Key_Delete, "05.22.001", 3},
        {"delete inside", "05.12.2001", 0, Qt::Key_Delete, "51.22.001", 0},
        {"a digit inside the text", "05.12.", 1, Qt::Key_7, "07.51.2", 1 + 1},
        {"a digit before a separator", "05.1", 2, Qt::Key_3, "05.31.", 4},
        {"a full stop after one digit", "5", 1, Qt::Key_Period, "05.", 3},
        {"a full stop elsewhere", "05.1", 3, Qt::Key_Period, "05.1", 3},
    };
    for (const Case& C : Cases) {
        Form F;
        F.Start(C.Text, C.Caret);
        QTest::keyClick(F.Edit, Qt::Key(C.Key));
        EXPECT_EQ(F.Edit->text(), C.Result) << C.Name << " " << F.Edit->text().toStdString();
        EXPECT_EQ(F.Edit->cursorPosition(), C.ResultCaret) << C.Name;
    }
}

TEST(TJXDateEdit, RefusedKeysBeepAndEscRestoresTheValueWithAllowUndo)
{
    Form F;
    F.Edit->SetValue(EncodeDate(2001, 1, 5));
    F.Edit->SetAllowUndo(true);
    // Start changes only the text. The value set before remains 5 January, and that is what Esc
    // brings back, with the caret behind its tenth character.
    F.Start(QStringLiteral("05.0"), 4);
    F.Type(QStringLiteral("x"));
    EXPECT_EQ(F.Edit->text(), QStringLiteral("05.0"));
    ExpectBeep(TBeepKind::Warning);
    QTest::keyClick(F.Edit, Qt::Key_Escape);
    EXPECT_EQ(F.Edit->text(), QStringLiteral("05.01.2001"));
    EXPECT_EQ(F.Edit->cursorPosition(), 10);
}

TEST(TJXDateEdit, LeavingAnEmptyEditSetsNoDateWithoutOnChange)
{
    Form F;
    F.Edit->SetValue(EncodeDate(2001, 1, 5));
    // Drops whatever SetValue counted, so the check below covers only clearing and leaving.
    F.Changes = 0;
    F.Enter();
    F.Edit->clear();
    F.Leave();
    EXPECT_EQ(F.Edit->Value(), 0);
    EXPECT_EQ(F.Changes, 0);
    EXPECT_EQ(F.Edit->text(), QString());
}

TEST(TJXDateEdit, OutOfRangeValuesBeepAndRaiseWithTheLimitAsDate)
{
    Form F;
    F.Edit->SetValueMax(EncodeDate(2001, 12, 31));
    F.Edit->SetValueMin(EncodeDate(2001, 1, 1));
    try {
        // Both tries miss a limit by exactly one day, which shows that the limits themselves are
        // the last dates allowed.
        F.Edit->SetValue(EncodeDate(2000, 12, 31));
        // FAIL returns from the test and throws nothing by default, so the catch below cannot
        // swallow it.
        FAIL() << "no error";
    } catch (const ERangeError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Die Eingabe darf 01.01.2001 nicht unterschreiten"));
    }
    try {
        F.Edit->SetValue(EncodeDate(2002, 1, 1));
        FAIL() << "no error";
    } catch (const ERangeError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Die Eingabe darf 31.12.2001 nicht überschreiten"));
    }
    EXPECT_EQ(Beeps(), 2);
    ExpectBeep(TBeepKind::Warning);
    // Entering the empty edit below the minimum stays silent; leaving with a
    // date outside shows the text and keeps the focus.
    F.Enter();
    EXPECT_EQ(Beeps(), 2);
    F.Type(QStringLiteral("01012002"));
    // Has to be set up before Leave, because losing the focus is what brings up the message.
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("überschreiten"));
    F.Leave();
    EXPECT_TRUE(F.Edit->hasFocus());
    // The refused date stays selected as a whole, so typing replaces it.
    EXPECT_EQ(F.Edit->selectedText(), QStringLiteral("01.01.2002"));
}

TEST(TJXDateEdit, UnfocusedFormsWithWeekdayMonthNameAndFixedTexts)
{
    struct Case {
        bool Day, Month;
        QString Text;
    };
    // 5 January 2001 is a Friday. The two options work independently: one puts the weekday in
    // front, the other replaces the month number by its short name.
    const Case Cases[] = {
        {true, false, "Fr., 05.01.2001"},
        {true, true, "Fr., 05. Jan. 2001"},
        {false, true, "05. Jan. 2001"},
        {false, false, "05.01.2001"},
    };
    for (const Case& C : Cases) {
        Form F;
        F.Edit->SetShowFixMonth(C.Month);
        F.Edit->SetShowFixDay(C.Day);
        F.Edit->SetValue(EncodeDate(2001, 1, 5));
        EXPECT_EQ(F.Edit->text(), C.Text);
    }
    Form F;
    // The quotes, the ddd and the percent sign could be read as formatting instructions. They have
    // to come out exactly as given.
    F.Edit->SetFixTextBeforeValue(QStringLiteral("am \"ddd\" "));
    F.Edit->SetFixTextAfterValue(QStringLiteral(" 100%"));
    F.Edit->SetValue(EncodeDate(2001, 1, 5));
    EXPECT_EQ(F.Edit->text(), QStringLiteral("am \"ddd\" Fr., 05.01.2001 100%"));
    // GetText keeps the fixed texts but leaves out the weekday, while the focused edit below shows
    // the bare date alone.
    EXPECT_EQ(F.Edit->GetText(), QStringLiteral("am \"ddd\" 05.01.2001 100%"));
    F.Enter();
    EXPECT_EQ(F.Edit->text(), QStringLiteral("05.01.2001"));
}

TEST(TJXDateEdit, PasteTakesADateAndOnlyBeepsOnAnythingElse)
{
    Form F;
    F.Enter();
    QApplication::clipboard()->setText(QStringLiteral("24.12.2001"));
    F.Edit->Paste();
    EXPECT_EQ(F.Edit->Value(), EncodeDate(2001, 12, 24));
    QApplication::clipboard()->setText(QStringLiteral("Heiligabend"));
    // A text that is no date must leave the value pasted before untouched and add a single beep.
    F.Edit->Paste();
    EXPECT_EQ(F.Edit->Value(), EncodeDate(2001, 12, 24));
    EXPECT_EQ(Beeps(), 1);
    ExpectNothingAsked();
}

TEST(TJXDateEdit, ReviewPicturesOfTheEditsFocusedUnfocusedAndDisabled)
{
    Form F;
    F.Edit->SetValue(EncodeDate(2001, 1, 5));
    SaveForReview(Render(*F.Edit), QStringLiteral("JXDateEdit_unfocused"));
    F.Enter();
    SaveForReview(Render(*F.Edit), QStringLiteral("JXDateEdit_focused"));
    F.Leave();
    F.Edit->setEnabled(false);
    QImage I = Render(*F.Edit);
    SaveForReview(I, QStringLiteral("JXDateEdit_disabled"));
    // Finds the rightmost pixel of exactly this grey. In a picture 140 pixels wide it must lie
    // beyond column 105. If no grey is found, the -1 fails the same check.
    int Right = -1;
    for (int Y = 0; Y < I.height(); ++Y)
        for (int X = 0; X < I.width(); ++X)
            if (I.pixelColor(X, Y) == QColor(0x80, 0x80, 0x80))
                Right = std::max(Right, X);
    EXPECT_GT(Right, I.width() * 3 / 4);   // grey and right-aligned
}

// CorrectTop sets the text one pixel lower, focused and unfocused.
TEST(TJXDateEdit, CorrectTopPutsTheTextOnePixelLower)
{
    for (const bool Focused : {false, true}) {
        SCOPED_TRACE(Focused ? "focused" : "unfocused");
        Form F;
        F.Edit->SetValue(EncodeDate(2001, 3, 10));
        if (Focused)
            F.Enter();
        const int Plain = TextTop(Render(*F.Edit));
        // The comparisons below are relative to this row, so they hold for whatever font is used
        // but need a usable starting row.
        ASSERT_GE(Plain, 0);
        F.Edit->SetCorrectTop(true);
        EXPECT_EQ(TextTop(Render(*F.Edit)), Plain + 1);
        // Switching back must give the first row again, so the shift may not add up over repeated
        // changes.
        F.Edit->SetCorrectTop(false);
        EXPECT_EQ(TextTop(Render(*F.Edit)), Plain);
    }
}
