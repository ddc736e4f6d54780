// The float edit: its texts, the value setter with its range, the key filter
// and paste, leaving, and the unfocused painting.
#include "lib/jximports/controls/JXFloatEdit.h"

#include "platform/os/Exception.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// The second line edit exists to take the focus, so that Enter and Leave cause real focus changes
// in Edit. Both edits are children of W and are destroyed with it.
struct Form {
    QWidget W;
    TJXFloatEdit* Edit;
    QLineEdit* Other;
    // Edit is created before Other, which makes it the first in the focus order. The window has to
    // be shown and active before Leave, because Qt hands the focus to a widget only inside the
    // active window. The tests therefore start with Edit unfocused and its formatted text on show.
    Form()
    {
        Pin(W);
        Edit = new TJXFloatEdit(&W);
        Edit->setGeometry(0, 0, 120, 22);
        Other = new QLineEdit(&W);
        Other->setGeometry(0, 30, 120, 22);
        W.resize(130, 60);
        W.show();
        QApplication::setActiveWindow(&W);
        // A button left held by an earlier test would stop the select-all on entering.
        QTest::mouseRelease(&W, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        Leave();   // showing the form focuses its first control
    }
    void Enter()
    {
        Edit->setFocus();
        // Handles the events still queued by the focus change, so the assertions that follow see
        // the finished state.
        QApplication::processEvents();
    }
    void Leave()
    {
        Other->setFocus();
        QApplication::processEvents();
    }
    // Types each character as a key of its own.
    void Type(const QString& Keys)
    {
        // toLatin1 turns a character outside Latin-1 into 0, so Keys must keep to Latin-1. These
        // keys pass through the edit's key filter, which setText goes round.
        for (QChar C : Keys)
            QTest::keyClick(Edit, C.toLatin1());
    }
};

// Counts the beeps in the whole message log, not those since the last call. A test that loops over
// cases and wants a count per case must reset the responder first.
int Beeps()
{
    int N = 0;
    for (const MsgRequest& R : MsgLog())
        N += R.Kind == MsgRequest::TKind::Beep ? 1 : 0;
    return N;
}

}  // namespace

TEST(TJXFloatEdit, ShowsTheBareNumberFocusedAndTheGroupedTextWithFixedTextsUnfocused)
{
    Form F;
    F.Edit->SetShowSeparator(true);
    // The fixed texts come out literally, brackets and percent sign included. They surround the
    // number while the edit is unfocused and vanish on entering, so that what is edited is a bare
    // number.
    F.Edit->SetFixTextBeforeValue(QStringLiteral("ca. "));
    F.Edit->SetFixTextAfterValue(QStringLiteral(" € (100%)"));
    F.Edit->SetValue(1234567.5);
    EXPECT_EQ(F.Edit->text(), QStringLiteral("ca. 1.234.567,50 € (100%)"));
    F.Enter();
    EXPECT_EQ(F.Edit->text(), QStringLiteral("1234567,50"));
    // Entering selects the whole number, so the first key typed replaces it. Other tests rely on
    // this and type straight after Enter.
    EXPECT_EQ(F.Edit->selectedText(), F.Edit->text());
}

TEST(TJXFloatEdit, ValueRoundsToThePrecisionAndFiresOnChangeComparingTheUnroundedValue)
{
    Form F;
    F.Edit->SetValue(1.0);
    int Changes = 0;
    F.Edit->OnChange = [&](QObject*) { ++Changes; };
    // 1.004 differs from the stored 1.0, so OnChange fires although the value is rounded back to
    // 1.0. The 1.0 set next equals the stored value and does not fire, which leaves the count at
    // 1.
    F.Edit->SetValue(1.004);
    EXPECT_DOUBLE_EQ(F.Edit->Value(), 1.0);
    EXPECT_EQ(Changes, 1);
    F.Edit->SetValue(1.0);
    EXPECT_EQ(Changes, 1);
    // GetInteger rounds halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Truncating
    // would give 3 for the second value, and rounding halves up would give 3 for the first.
    F.Edit->SetValue(2.5);
    EXPECT_EQ(F.Edit->GetInteger(), 2);
    F.Edit->SetValue(3.5);
    EXPECT_EQ(F.Edit->GetInteger(), 4);
}

TEST(TJXFloatEdit, OutOfRangeValuesBeepAndRaiseTheLimitTexts)
{
    Form F;
    F.Edit->SetShowSeparator(true);
    F.Edit->SetValueMax(5000);
    F.Edit->SetValueMin(-2.5);
    F.Edit->SetValue(3);
    try {
        // One hundredth above the limit is enough to be refused. The message quotes the limit in
        // the edit's own number format, so 5000 appears as 5.000,00.
        F.Edit->SetValue(5000.01);
        FAIL() << "no error";
    } catch (const ERangeError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Die Eingabe darf 5.000,00 nicht überschreiten"));
    }
    try {
        F.Edit->SetValue(-3);
        FAIL() << "no error";
    } catch (const ERangeError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Die Eingabe darf -2,50 nicht unterschreiten"));
    }
    EXPECT_EQ(Beeps(), 2);
    ExpectBeep(TBeepKind::Warning);
    // The stored value is still the 3 set before: a refused value raises the error without
    // replacing it.
    EXPECT_DOUBLE_EQ(F.Edit->Value(), 3);
}

TEST(TJXFloatEdit, LimitsNeverCross)
{
    TJXFloatEdit E;
    E.SetValueMax(10);
    // The limit being set is the one that gives way. A minimum of 20 is brought down to the
    // maximum 10; later, with the minimum at 5, a maximum of 1 is brought up to 5.
    E.SetValueMin(20);
    EXPECT_DOUBLE_EQ(E.ValueMin(), 10);
    E.SetValueMin(5);
    E.SetValueMax(1);
    EXPECT_DOUBLE_EQ(E.ValueMax(), 5);
}

TEST(TJXFloatEdit, KeyFilterLetsOnlyAWellFormedNumberBeTyped)
{
    struct Case {
        uint16_t Precision;
        QString Keys;
        QString Text;
    };
    const Case Cases[] = {
        {2, "1.2", "1,2"},      // the full stop becomes the decimal comma
        {2, "1,234", "1,23"},   // a third decimal is refused
        {2, "1,2,3", "1,23"},   // a second separator is refused
        {0, "1.2", "12"},       // no decimals: both separators refused
        {0, "1,2", "12"},
        {2, "12-3", "123"},     // a minus not at the start
        {2, "-1-2", "-12"},     // a second minus
        {2, "123.", "123,"},
    };
    for (const Case& C : Cases) {
        Form F;
        F.Edit->SetValuePrecision(C.Precision);
        // The edit is entered before it is cleared, because entering writes the stored number into
        // the text and would undo an earlier clear.
        F.Enter();
        F.Edit->clear();
        F.Type(C.Keys);
        EXPECT_EQ(F.Edit->text(), C.Text) << C.Keys.toStdString();
    }
    // Refused digits, separators and minus signs are dropped silently. Nothing resets the log
    // inside the loop, so this one check covers all the cases.
    EXPECT_EQ(Beeps(), 0);
}

TEST(TJXFloatEdit, SeparatorRefusedWhenMoreDecimalsThanThePrecisionWouldFollow)
{
    Form F;
    F.Enter();
    F.Edit->setText(QStringLiteral("12345"));
    // At position 2 a comma would leave the three digits 345 behind it, one more than the two
    // decimals in force. At position 3 only 45 follows, so the comma is accepted there.
    F.Edit->setCursorPosition(2);
    F.Type(QStringLiteral(","));
    EXPECT_EQ(F.Edit->text(), QStringLiteral("12345"));
    F.Edit->setCursorPosition(3);
    F.Type(QStringLiteral(","));
    EXPECT_EQ(F.Edit->text(), QStringLiteral("123,45"));
    // Digits before the separator are always taken.
    F.Edit->setCursorPosition(0);
    F.Type(QStringLiteral("9"));
    EXPECT_EQ(F.Edit->text(), QStringLiteral("9123,45"));
}

TEST(TJXFloatEdit, MinusReplacesAnExistingMinusInsideTheSelection)
{
    Form F;
    F.Enter();
    F.Edit->setText(QStringLiteral("-12"));
    // The selection covers just the old minus. The filter has to judge the text as it will be
    // after the selection is replaced; counting the minus about to disappear would refuse the new
    // one.
    F.Edit->setSelection(0, 1);
    F.Type(QStringLiteral("-"));
    EXPECT_EQ(F.Edit->text(), QStringLiteral("-12"));
    F.Edit->selectAll();
    F.Type(QStringLiteral("-5"));
    EXPECT_EQ(F.Edit->text(), QStringLiteral("-5"));
}

TEST(TJXFloatEdit, OtherKeysGoToOnKeyPressAndBeepUnlessTheHandlerTakesThem)
{
    Form F;
    F.Enter();
    F.Edit->clear();
    QList<QChar> Seen;
    // The handler receives the key by reference and takes it by setting it to 0. Accepted digits
    // are passed to it as well, so 1 is seen too. Of the three keys only the a is neither a number
    // character nor taken, which accounts for the single beep.
    F.Edit->OnKeyPress = [&](QObject*, QChar& Key) {
        Seen << Key;
        if (Key == QLatin1Char('x'))
            Key = QChar(0);
    };
    F.Type(QStringLiteral("1ax"));
    EXPECT_EQ(F.Edit->text(), QStringLiteral("1"));
    EXPECT_EQ(Seen, (QList<QChar>{'1', 'a', 'x'}));
    EXPECT_EQ(Beeps(), 1);
    ExpectBeep(TBeepKind::Warning);
    // Keys the filter refuses never reach the handler.
    Seen.clear();
    // The caret stands behind the 1, so this minus is not at the start and the filter drops it.
    F.Type(QStringLiteral("-"));
    EXPECT_TRUE(Seen.isEmpty());
}

TEST(TJXFloatEdit, EnterIsLeftToTheDialogAndEscRestoresTheValueWithAllowUndo)
{
    Form F;
    F.Edit->SetValue(7.25);
    F.Edit->SetAllowUndo(true);
    F.Enter();
    F.Type(QStringLiteral("3"));
    EXPECT_TRUE(F.Edit->Typed());
    // The event is built by hand because its accepted flag is needed afterwards. Qt offers an
    // ignored key to the parent widgets in turn, so a flag that is still false means neither the
    // edit nor the form took Return, and a dialog could use it.
    QKeyEvent Return(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(F.Edit, &Return);
    EXPECT_FALSE(Return.isAccepted());
    EXPECT_EQ(F.Edit->text(), QStringLiteral("3"));
    // With AllowUndo on, Esc writes the stored 7.25 back as text, puts the caret behind its four
    // characters and clears the typed mark.
    QTest::keyClick(F.Edit, Qt::Key_Escape);
    EXPECT_EQ(F.Edit->text(), QStringLiteral("7,25"));
    EXPECT_EQ(F.Edit->cursorPosition(), 4);
    EXPECT_FALSE(F.Edit->Typed());
}

TEST(TJXFloatEdit, PasteWithARefusedCharacterLeavesTheTextAndCaret)
{
    Form F;
    F.Enter();
    F.Edit->setText(QStringLiteral("5"));
    F.Edit->setCursorPosition(1);
    // A paste is taken whole or not at all: the 12 in front of the refused a is not inserted
    // either.
    QApplication::clipboard()->setText(QStringLiteral("12a3"));
    F.Edit->Paste();
    EXPECT_EQ(F.Edit->text(), QStringLiteral("5"));
    EXPECT_EQ(F.Edit->cursorPosition(), 1);
    // The full stop becomes a decimal comma in a paste just as it does when typed. Inserted behind
    // the 5, 1.5 gives 51,5.
    QApplication::clipboard()->setText(QStringLiteral("1.5"));
    F.Edit->Paste();
    EXPECT_EQ(F.Edit->text(), QStringLiteral("51,5"));
    QApplication::clipboard()->clear();
    // Pasting from an empty clipboard gives the warning beep.
    F.Edit->Paste();
    ExpectBeep(TBeepKind::Warning);
}

TEST(TJXFloatEdit, LeavingStoresTheTypedValueUnroundedWithoutOnChange)
{
    Form F;
    int Changes = 0;
    // The handler is installed before the edit is entered, so a call at any stage of entering,
    // typing or leaving would be counted. In the tests here OnChange answers to SetValue, not to
    // the user leaving the edit.
    F.Edit->OnChange = [&](QObject*) { ++Changes; };
    F.Enter();
    F.Edit->clear();
    F.Type(QStringLiteral("-12,34"));
    F.Leave();
    EXPECT_DOUBLE_EQ(F.Edit->Value(), -12.34);
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(F.Edit->text(), QStringLiteral("-12,34"));
}

TEST(TJXFloatEdit, LeavingOutOfRangeShowsTheTextAndKeepsTheFocus)
{
    Form F;
    F.Edit->SetValueMax(10);
    F.Enter();
    F.Edit->clear();
    F.Type(QStringLiteral("11"));
    // The answer is set up before the focus moves, because the message appears while the edit is
    // being left.
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("nicht überschreiten"));
    F.Leave();
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Die Eingabe darf 10,00 nicht überschreiten")});
    // The focus returns from Other to the edit with the typed 11 selected, ready to be
    // overwritten, and the stored value stays 0. SetValue reports the same limit by raising
    // ERangeError instead.
    EXPECT_TRUE(F.Edit->hasFocus());
    EXPECT_EQ(F.Edit->selectedText(), QStringLiteral("11"));
    EXPECT_DOUBLE_EQ(F.Edit->Value(), 0);
}

TEST(TJXFloatEdit, UnfocusedPaintsRightAlignedInTheNegativeFontColourOrGreyWhenDisabled)
{
    Form F;
    F.Edit->SetValue(-8);
    F.Edit->SetFontNegative(PinnedFont(), QColor(0, 0, 255));
    F.Leave();
    // Finds the leftmost and rightmost columns holding a pixel of exactly this colour. With no
    // such pixel the result is the image width and -1, so a negative second number means the
    // colour is absent. Blended edge pixels do not match and are not counted.
    auto Columns = [&](const QColor& Ink) {
        QImage I = Render(*F.Edit);
        int Left = I.width(), Right = -1;
        for (int Y = 0; Y < I.height(); ++Y)
            for (int X = 0; X < I.width(); ++X)
                if (I.pixelColor(X, Y) == Ink) {
                    Left = std::min(Left, X);
                    Right = std::max(Right, X);
                }
        return std::pair{Left, Right};
    };
    const auto [Left, Right] = Columns(QColor(0, 0, 255));
    ASSERT_GE(Right, 0) << "no text in the negative colour";
    // The edit is 120 pixels wide, so the text has to begin right of column 60 and reach at least
    // column 110.
    EXPECT_GT(Left, F.Edit->width() / 2);   // right-aligned
    EXPECT_GE(Right, F.Edit->width() - 10);
    // Being disabled outranks being negative: the text turns grey and no pixel of the negative
    // colour remains.
    F.Edit->setEnabled(false);
    EXPECT_GE(Columns(QColor(0x80, 0x80, 0x80)).second, 0);
    EXPECT_LT(Columns(QColor(0, 0, 255)).second, 0);
    SaveForReview(Render(F.W), QStringLiteral("JXFloatEdit_negative_disabled"));
}

namespace {

struct SpinForm {
    QWidget W;
    TJXSpinEdit* Edit;
    SpinForm()
    {
        Pin(W);
        Edit = new TJXSpinEdit(&W);
        Edit->setGeometry(0, 0, 100, 21);
        Edit->SetSteps(1);
        Edit->SetStepsLarge(5);
        W.resize(110, 30);
        W.show();   // a hidden widget gets no resize events
    }
};

}  // namespace

// A limit of 0 counts as not set when it comes to wrapping. With 0 to 10, a step up from 10 is
// refused and beeps; with 1 to 10 it goes to 1. With both limits at 0 there is no range at all,
// and -3 steps down to -4.
TEST(TJXSpinEdit, StepsWrapOnlyWhenBothLimitsAreSet)
{
    struct Case {
        double Min, Max, Start;
        bool Up;
        double Expected;
        bool Beeps;
    };
    const Case Cases[] = {
        {0, 10, 10, true, 10, true},     // no wrap with a zero limit: refused
        {1, 10, 10, true, 1, false},     // wraps to the minimum
        {1, 10, 1, false, 10, false},    // and back to the maximum
        {0, 0, -3, false, -4, false},    // no range at all
    };
    for (const Case& C : Cases) {
        // Beeps counts the whole log, so the log has to be emptied before each case.
        TestResponder().Reset();
        SpinForm F;
        // The maximum goes in first because the minimum is clamped to the maximum in force; set in
        // this order, it is measured against the limit of its own case.
        F.Edit->SetValueMax(C.Max);
        F.Edit->SetValueMin(C.Min);
        F.Edit->SetValue(C.Start);
        C.Up ? F.Edit->StepUp(false) : F.Edit->StepDown(false);
        EXPECT_DOUBLE_EQ(F.Edit->Value(), C.Expected) << C.Min << " " << C.Max << " " << C.Start;
        EXPECT_EQ(Beeps(), C.Beeps ? 1 : 0);
        // A successful step marks the edit as typed, just as a key would; a refused one leaves the
        // mark unset.
        EXPECT_EQ(F.Edit->Typed(), !C.Beeps);
    }
}

TEST(TJXSpinEdit, KeysStepBySmallAndLargeSteps)
{
    SpinForm F;
    F.Edit->SetValue(10);
    QTest::keyClick(F.Edit, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(F.Edit->Value(), 11);
    // Ctrl turns an arrow key's small step of 1 into the large step of 5, and the page keys take
    // the large step on their own. The values run 10, 11, 16, 11, 10.
    QTest::keyClick(F.Edit, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(F.Edit->Value(), 16);
    QTest::keyClick(F.Edit, Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(F.Edit->Value(), 11);
    QTest::keyClick(F.Edit, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(F.Edit->Value(), 10);
    F.Edit->setReadOnly(true);
    QTest::keyClick(F.Edit, Qt::Key_PageUp);
    EXPECT_DOUBLE_EQ(F.Edit->Value(), 10);
}

// A number typed over the stored one and not yet left is where a step
// starts, by key and by button alike; a text that is no number yet steps
// from the stored value.
TEST(TJXSpinEdit, AStepStartsFromTheNumberTyped)
{
    // The stored value is 10 throughout. In the third case 9 steps to 10, which equals the stored
    // value, so the text must be rewritten even though the value does not change. A lone minus is
    // no number, so the step goes from 10 to 11.
    struct Case {
        const char* Typed;
        bool ByButton;
        double Expected;
    } Cases[] = {{"25", false, 26}, {"7", true, 8}, {"9", false, 10}, {"-", false, 11}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Typed);
        SpinForm F;
        F.Edit->SetValue(10);
        QApplication::setActiveWindow(&F.W);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&F.W));
        F.Edit->setFocus();
        F.Edit->selectAll();
        QTest::keyClicks(F.Edit, C.Typed);
        if (C.ByButton)
            QTest::mouseClick(F.Edit->UpButton(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        else
            QTest::keyClick(F.Edit, Qt::Key_Up);
        EXPECT_DOUBLE_EQ(F.Edit->Value(), C.Expected);
        EXPECT_DOUBLE_EQ(F.Edit->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), C.Expected)
            << F.Edit->text().toStdString();
    }
}

TEST(TJXSpinEdit, HeldButtonRepeatsAfter400MsThenEvery100MsAndARefusedStepStopsIt)
{
    SpinForm F;
    F.Edit->SetValueMax(3);   // the minimum 0 leaves no wrap
    TJXSEButton* Up = F.Edit->UpButton();
    // Pressing does not step by itself: the value is still 0 after the press and the first tick. A
    // short click does step once, as AStepStartsFromTheNumberTyped shows, so that step comes with
    // the release.
    QTest::mousePress(Up, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_TRUE(Up->Pressed());
    EXPECT_TRUE(Up->Timer()->isActive());
    EXPECT_EQ(Up->Timer()->interval(), 400);
    // The ticks are called directly, so the test neither waits for the timer nor depends on its
    // accuracy.
    Up->TimerTick();   // the first tick only speeds up
    EXPECT_DOUBLE_EQ(F.Edit->Value(), 0);
    EXPECT_EQ(Up->Timer()->interval(), 100);
    for (double Expected : {1.0, 2.0, 3.0}) {
        Up->TimerTick();
        EXPECT_DOUBLE_EQ(F.Edit->Value(), Expected);
        EXPECT_TRUE(Up->Timer()->isActive());
    }
    Up->TimerTick();   // 4 is out of range and there is no wrap
    EXPECT_DOUBLE_EQ(F.Edit->Value(), 3);
    EXPECT_FALSE(Up->Timer()->isActive());
    EXPECT_EQ(Beeps(), 1);
    QTest::mouseRelease(Up, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_FALSE(Up->Pressed());
}

TEST(TJXSpinEdit, ButtonsShareTheRightStripAndPaintTheirArrowsCentred)
{
    SpinForm F;
    const QRect Up = F.Edit->UpButton()->geometry();
    const QRect Down = F.Edit->DownButton()->geometry();
    // The strip ends two pixels inside the edit's right edge, which leaves room for the border: in
    // an edit 100 wide its last column is 97.
    EXPECT_EQ(Up.right(), F.Edit->width() - 3);
    EXPECT_EQ(Up.left(), Down.left());
    EXPECT_EQ(Up.width(), F.Edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Odd height: the up button takes the larger half, the down button as
    // high moves up by one and ends at the client area's last row.
    EXPECT_EQ(Up, QRect(QPoint(Up.left(), 2), QPoint(Up.right(), 10)));
    EXPECT_EQ(Down, QRect(QPoint(Up.left(), 10), QPoint(Up.right(), 18)));
    QImage I = Render(*F.Edit->UpButton());
    // Not pressed, single 3-D border: the light grey and black ring outside.
    EXPECT_EQ(I.pixelColor(0, 0), QColor(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(I.pixelColor(I.width() - 1, 1), QColor(0, 0, 0));
    EXPECT_EQ(I.pixelColor(1, 1), Highlight3D);
    SaveForReview(Render(F.W), QStringLiteral("JXSpinEdit_unfocused"));
}

// ---- data-aware float edit --------------------------------------------------------

namespace {

// Binds the edit to a real table with two records. Betrag is a number field; Notiz is a string
// field whose contents are readable as a number in the first record and not in the second.
class DBFloatEdit : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftInteger);
        F.Add(QStringLiteral("Betrag"), ftFloat);
        F.Add(QStringLiteral("Notiz"), ftString, 10);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("BETRAG.DB"), F, I);
        Table = OpenTable(QStringLiteral("BETRAG"));
        Table->AppendRecord({1, 1234.5, QStringLiteral("12,25")});
        Table->AppendRecord({2, -3.0, QStringLiteral("abc")});
        // Appending leaves the table on the last record, while the tests expect to start on the
        // one with 1234.5.
        Table->First();
        Source.SetDataSet(Table.get());
        Pin(W);
        Edit = new TJXDBFloatEdit(&W);
        Edit->setGeometry(0, 0, 120, 22);
        Edit->SetShowSeparator(true);
        Edit->SetDataSource(&Source);
        Edit->SetDataField(QStringLiteral("Betrag"));
        Other = new QLineEdit(&W);
        Other->setGeometry(0, 30, 120, 22);
        W.resize(130, 60);
        W.show();
        QApplication::setActiveWindow(&W);
        QTest::mouseRelease(&W, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        Other->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The edit goes first, while the source and table it is bound to still exist; deleting it
        // also removes it from W, so W does not delete it again. The source then lets go of the
        // table before the table is freed, and the engine the table was opened in is shut down
        // last.
        delete Edit;
        Source.SetDataSet(nullptr);
        Table.reset();
        EngineFixture::TearDown();
    }
    void Focus(QWidget* Target)
    {
        Target->setFocus();
        QApplication::processEvents();
    }

    std::unique_ptr<TTable> Table;
    TDataSource Source;
    QWidget W;
    TJXDBFloatEdit* Edit = nullptr;
    QLineEdit* Other = nullptr;
};

}  // namespace

TEST_F(DBFloatEdit, ShowsTheFieldsValueAndReadsAnUnreadableTextAsZero)
{
    EXPECT_EQ(Edit->text(), QStringLiteral("1.234,50"));
    EXPECT_TRUE(Edit->isReadOnly());   // until the data set edits
    Table->Next();
    EXPECT_DOUBLE_EQ(Edit->Value(), -3);
    // The table is still on the second record, so the edit now reads abc there. Going back to the
    // first record makes it read 12,25, with the comma as decimal separator.
    Edit->SetDataField(QStringLiteral("Notiz"));
    EXPECT_DOUBLE_EQ(Edit->Value(), 0);   // "abc"
    Table->First();
    EXPECT_DOUBLE_EQ(Edit->Value(), 12.25);
}

TEST_F(DBFloatEdit, AStringFieldLimitsTheTypingToItsSizeUntilAnotherFieldIsBound)
{
    // 32767 is the default maximum length of a QLineEdit. Binding the number field again has to
    // bring it back, or the string field's limit of 10 would stay in force.
    EXPECT_EQ(Edit->maxLength(), 32767);
    Edit->SetDataField(QStringLiteral("Notiz"));
    EXPECT_EQ(Edit->maxLength(), 10);
    Edit->SetDataField(QStringLiteral("Betrag"));
    EXPECT_EQ(Edit->maxLength(), 32767);
}

TEST_F(DBFloatEdit, TypingStartsEditingAndLeavingWritesTheFieldThroughTheLink)
{
    Focus(Edit);
    EXPECT_EQ(Edit->text(), QStringLiteral("1234,50"));
    Edit->selectAll();
    // The edit is read-only while the table is browsing, so the first key has to switch the table
    // to editing before it can be inserted; otherwise the 7 would be lost.
    QTest::keyClicks(Edit, QStringLiteral("7.5"));
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Edit->text(), QStringLiteral("7,5"));
    Focus(Other);
    // This is read before Post, so it shows that leaving the edit alone brings the value into the
    // current record.
    EXPECT_DOUBLE_EQ(Table->FieldByName(QStringLiteral("Betrag")).AsFloat(), 7.5);
    EXPECT_EQ(Edit->text(), QStringLiteral("7,50"));
    Table->Post();
    // A second, independently opened table reads the record, which shows that Post stored it and
    // not merely that the first table remembers it.
    auto Reader = OpenTable(QStringLiteral("BETRAG"));
    Reader->First();
    EXPECT_DOUBLE_EQ(Reader->FieldByName(QStringLiteral("Betrag")).AsFloat(), 7.5);
}

// An emptied edit wrote the value it held before back into its field: the
// user saw an empty field and the old amount was stored. It now stores an
// empty field and shows it empty.
TEST_F(DBFloatEdit, AnEmptiedEditStoresAnEmptyField)
{
    Focus(Edit);
    Edit->selectAll();
    QTest::keyClick(Edit, Qt::Key_Backspace);
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Edit->text(), QString());
    Focus(Other);
    // The field must be null, not 0: an empty amount and an amount of zero are different contents.
    EXPECT_TRUE(Table->FieldByName(QStringLiteral("Betrag")).IsNull());
    EXPECT_EQ(Edit->text(), QString());
    Table->Post();
    auto Reader = OpenTable(QStringLiteral("BETRAG"));
    Reader->First();
    EXPECT_TRUE(Reader->FieldByName(QStringLiteral("Betrag")).IsNull());
    Focus(Edit);
    EXPECT_EQ(Edit->text(), QString()) << "entering shows the empty field empty";
    // A number typed into the empty edit must end the empty state again, and the table has to
    // return to editing after the Post above.
    QTest::keyClicks(Edit, QStringLiteral("4"));
    Focus(Other);
    EXPECT_DOUBLE_EQ(Table->FieldByName(QStringLiteral("Betrag")).AsFloat(), 4);
}

// Delete and Shift+Insert change the text, so they ask for edit mode like a
// typed digit; a data set that refuses it keeps the text.
TEST_F(DBFloatEdit, DeleteAndShiftInsertAskForEditModeFirst)
{
    QApplication::clipboard()->setText(QStringLiteral("5"));
    struct Case {
        const char* Row;
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
    } Cases[] = {{"Delete", Qt::Key_Delete, Qt::NoModifier}, {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier}};
    for (bool AutoEdit : {false, true}) {
        Source.AutoEdit = AutoEdit;
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(C.Row) + (AutoEdit ? " allowed" : " refused"));
            Focus(Edit);
            // Setting the caret also drops the selection made on entering. Delete then removes the
            // leading 1 and Shift+Insert puts the 5 in front of it, so each key changes the text
            // whenever it is let through.
            Edit->setCursorPosition(0);
            QTest::keyClick(Edit, C.Key, C.Mods);
            EXPECT_EQ(Table->State(), AutoEdit ? dsEdit : dsBrowse);
            EXPECT_EQ(Edit->text() != QStringLiteral("1234,50"), AutoEdit);
            // The edit is cancelled before the focus moves on, so leaving finds no change to write
            // and the next case starts again from browsing and 1234,50.
            Table->Cancel();
            Focus(Other);
        }
    }
}

// Esc leaves the typing to the form, which asks about it when it closes.
TEST_F(DBFloatEdit, EscLeavesTheTypingToTheForm)
{
    Focus(Edit);
    Edit->selectAll();
    QTest::keyClicks(Edit, QStringLiteral("99"));
    // AllowUndo is not switched on here, unlike in the test where Esc restores the stored value.
    // The 99 stays in the edit and is written to the field on leaving.
    QTest::keyClick(Edit, Qt::Key_Escape);
    EXPECT_EQ(Edit->text(), QStringLiteral("99"));
    Focus(Other);
    EXPECT_DOUBLE_EQ(Table->FieldByName(QStringLiteral("Betrag")).AsFloat(), 99);
}

// The context menu takes the focus only while it is open: the typed text
// stays as typed and is not written to the field. (What follows the menu's
// closing is left out: the offscreen platform deactivates the form then.)
TEST_F(DBFloatEdit, OpeningTheContextMenuIsNotLeavingTheEdit)
{
    Focus(Edit);
    Edit->selectAll();
    QTest::keyClicks(Edit, QStringLiteral("7"));
    bool MenuSeen = false;
    QString TextWhileOpen;
    double FieldWhileOpen = 0;
    // The menu runs an event loop of its own inside sendEvent, so the checks are queued beforehand
    // and run while it is open. They also close the menu; without that, sendEvent would not
    // return.
    QTimer::singleShot(0, [&] {
        QWidget* Menu = QApplication::activePopupWidget();
        MenuSeen = Menu != nullptr;
        TextWhileOpen = Edit->text();
        FieldWhileOpen = Table->FieldByName(QStringLiteral("Betrag")).AsFloat();
        if (Menu)
            Menu->close();
    });
    QContextMenuEvent RightClick(QContextMenuEvent::Mouse, QPoint(5, 5), Edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(Edit, &RightClick);
    // Fails if the queued checks did not run while a menu was open, since the two values compared
    // below would then say nothing.
    ASSERT_TRUE(MenuSeen);
    EXPECT_EQ(TextWhileOpen, QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(FieldWhileOpen, 1234.5);
}

TEST(TJXSpinEdit, ReviewPicturesFocusedUnfocusedNegativeAndDisabled)
{
    QWidget W;
    Pin(W);
    W.resize(110, 4 * 24);
    const char* Names[] = {"focused", "unfocused", "negative", "disabled"};
    QList<TJXSpinEdit*> Edits;
    for (int I = 0; I < 4; ++I) {
        auto* E = new TJXSpinEdit(&W);
        E->setGeometry(0, I * 24, 100, 21);
        // The separator and the fixed text are set after the value, so both setters have to format
        // the text already on show anew.
        E->SetValue(I == 2 ? -1234.5 : 1234.5);
        E->SetShowSeparator(true);
        E->SetFixTextAfterValue(QStringLiteral(" €"));
        Edits << E;
    }
    Edits[3]->setEnabled(false);
    W.show();
    QApplication::setActiveWindow(&W);
    // One focused edit among the four is enough to show both forms at once: the first has the bare
    // number, the second the grouped one with its fixed text.
    Edits[0]->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Edits[0]->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(Edits[1]->text(), QStringLiteral("1.234,50 €"));
    for (int I = 0; I < 4; ++I)
        SaveForReview(Render(*Edits[I]), QStringLiteral("JXSpinEdit_") + QLatin1String(Names[I]));
}

// CorrectTop sets the number one pixel lower, focused and unfocused, in an
// edit of even and of odd height (the text is centred in what is left).
TEST(TJXFloatEdit, CorrectTopPutsTheNumberOnePixelLower)
{
    for (const auto& [Focused, Height] : {std::pair{false, 21}, {false, 22}, {true, 21}, {true, 22}}) {
        SCOPED_TRACE(testing::Message() << (Focused ? "focused, " : "unfocused, ") << Height);
        Form F;
        F.Edit->resize(120, Height);
        F.Edit->SetValue(1234.5);
        if (Focused)
            F.Enter();
        // The position without the correction is measured first and serves as the reference, so
        // the test depends on no particular font height. A negative result would mean that no text
        // was found.
        const int Plain = TextTop(Render(*F.Edit));
        ASSERT_GE(Plain, 0);
        F.Edit->SetCorrectTop(true);
        EXPECT_EQ(TextTop(Render(*F.Edit)), Plain + 1);
        // Switching the correction off must bring the number back to its old row, so the shift
        // cannot add up over repeated changes.
        F.Edit->SetCorrectTop(false);
        EXPECT_EQ(TextTop(Render(*F.Edit)), Plain);
    }
}
