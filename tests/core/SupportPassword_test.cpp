// The day password: its range, what counts as an entry, the failure count
// per run, the site's key and the support staff's tool.
#include "core/SupportPassword.h"

#include "core/TSettings.h"
#include "core/TdlgSupportPW.h"
#include "lib/jximports/system/MessageDlg.h"
#include "tests/programsupport/SettingsFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RenderCheck.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>

#include "tests/support/MsgScript.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each day from the first to the last, inclusive.
template <typename F>
void ForEachDay(TDateTime First, TDateTime Last, F Visit)
{
    // A whole day is 1 in a TDateTime, with the time of day as the fraction, so adding 1 steps to
    // the next date.
    for (TDateTime Day = First; Day <= Last; Day += 1)
        Visit(Day);
}

// The password depends on the key in the shared Settings. Resetting before and after each test
// keeps a key set in one, such as "Anders" below, from changing the passwords of the next.
class SupportPasswordTest : public testing::Test {
protected:
    void SetUp() override { ResetSettings(); }
    void TearDown() override { ResetSettings(); }
};

TEST_F(SupportPasswordTest, EveryDayFrom2020To2035GetsFiveDigitsAtMost)
{
    QSet<int> Seen;
    ForEachDay(EncodeDate(2020, 1, 1), EncodeDate(2035, 12, 31), [&](TDateTime Day) {
        const int Value = SupportPasswordForDate(Day);
        // 0 must never be a day's password, because 0 is also what a failed conversion to a number
        // commonly gives.
        EXPECT_GE(Value, 1);
        EXPECT_LE(Value, 99999);
        Seen.insert(Value);
    });
    // 5844 days: a password that changes with the day repeats only now and then.
    EXPECT_GT(Seen.size(), 5500);
}

TEST_F(SupportPasswordTest, OnlyTheDateCounts)
{
    const TDateTime Day = EncodeDate(2031, 3, 31);
    // The last second of the day still gives the same password: the fraction of the TDateTime must
    // not enter the calculation.
    EXPECT_EQ(SupportPasswordForDate(Day), SupportPasswordForDate(Day + EncodeTime(23, 59, 59, 0)));
    EXPECT_NE(SupportPasswordForDate(Day), SupportPasswordForDate(Day + 1));
}

// Read as a whole number with 0 for anything else, an empty field or letters
// would have matched a day whose password was 0.
TEST_F(SupportPasswordTest, NoEntryButOneToFiveDigitsEverMatchesInTenYears)
{
    // Blanks are accepted around the digits but not between them, and a sign is refused even if a
    // valid number follows it.
    const QStringList Refused = {"", "abc", "0", "-1", "123456", " 12 34", "+1"};
    ForEachDay(EncodeDate(2026, 1, 1), EncodeDate(2035, 12, 31), [&](TDateTime Day) {
        for (const QString& Entry : Refused)
            EXPECT_FALSE(IsSupportPassword(Entry, Day)) << Entry.toStdString();
    });
}

TEST_F(SupportPasswordTest, TheDayPasswordMatchesWithBlanksAroundAndLeadingZeros)
{
    const TDateTime Day = EncodeDate(2027, 7, 14);
    const int Value = SupportPasswordForDate(Day);
    // The third form pads to five digits, so a password of 42 would be entered as "00042".
    for (const QString& Entry : {QString::number(Value), QStringLiteral("  %1 ").arg(Value),
                                 QStringLiteral("%1").arg(Value, 5, 10, QLatin1Char('0'))}) {
        SCOPED_TRACE(Entry.toStdString());
        EXPECT_TRUE(IsSupportPassword(Entry, Day));
    }
}

TEST_F(SupportPasswordTest, AnotherKeyGivesOtherPasswords)
{
    const TDateTime Day = EncodeDate(2031, 3, 31);
    const int Default = SupportPasswordForDate(Day);
    // The key is read from Settings on each call, so the change takes effect at once for the same
    // day.
    Settings.SupportSchluessel = QStringLiteral("Anders");
    EXPECT_NE(SupportPasswordForDate(Day), Default);
}

TEST(SupportPasswordGate, CountsWrongEntriesUpToFive)
{
    const TDateTime Day = EncodeDate(2031, 3, 31);
    const QString Right = QString::number(SupportPasswordForDate(Day));
    // A gate of its own starts at zero wrong entries, whatever other tests have entered before.
    TSupportPasswordGate Gate;
    for (const char* Wrong : {"", "abc", "0", "-1"})
        EXPECT_FALSE(Gate.Accepts(QString::fromUtf8(Wrong), Day));
    EXPECT_TRUE(Gate.Accepts(Right, Day));
    EXPECT_TRUE(Gate.Accepts(Right, Day));   // a right entry does not count
    EXPECT_FALSE(Gate.Accepts(QStringLiteral("123456"), Day));
    // The four wrong entries above and "123456" make five, so even the right password is now
    // refused. This also shows that a right entry does not set the count back: had it done so,
    // only one wrong entry would be on record here.
    EXPECT_FALSE(Gate.Accepts(Right, Day));
}

// A run of the program: wrong entries through the dialog, then the right one;
// says whether it opened.
QUORBEL_CHILD_ENTRY(SupportPasswordRun)
{
    const TDateTime Day = EncodeDate(2031, 3, 31);
    const auto Enter = [Day](const QString& Text) {
        // Each entry gets a new dialog and none is handed a gate, so the count has to outlive the
        // dialog for the lock to come about.
        TdlgSupportPW Dialog;
        Dialog.Datum = Day;
        Dialog.show();
        Dialog.edtPassword->setText(Text);
        Dialog.btnSave->click();
        return Dialog.result();
    };
    const int Right = SupportPasswordForDate(Day);
    // The first argument is the number of wrong entries. Right % 99999 + 1 is always another
    // number within the valid range: 42 gives 43, and 99999 gives 1.
    for (int i = Args.value(0).toInt(); i > 0; --i)
        Enter(QString::number(Right % 99999 + 1));
    // The one line of output is what the parent test reads to learn how the run ended.
    ChildSay(Enter(QString::number(Right)) == mrOk ? QStringLiteral("offen") : QStringLiteral("gesperrt"));
    return 0;
}

// Starts a process of its own, because the failure count lasts as long as the program runs and
// would otherwise carry over from one call to the next. The checks are EXPECT since ASSERT cannot
// be used in a function that returns a value.
QString RunSupportPasswordRun(int WrongEntries)
{
    ChildProcess Run;
    EXPECT_TRUE(Run.Start(QStringLiteral("SupportPasswordRun"), {QString::number(WrongEntries)}));
    const QString Said = Run.ReadLine(20000);
    EXPECT_TRUE(Run.WaitForExit(20000));
    return Said;
}

TEST(SupportPasswordRuns, FiveWrongEntriesLockTheRunAndANewStartUnlocks)
{
    EXPECT_EQ(RunSupportPasswordRun(4), "offen");
    EXPECT_EQ(RunSupportPasswordRun(5), "gesperrt");
    EXPECT_EQ(RunSupportPasswordRun(0), "offen");
}

// The lock used to answer the right password with the text of a wrong one,
// so the user kept typing the number the support had just read out.
TEST(SupportPasswordDialog, AfterFiveWrongEntriesTheRightOneIsRefusedNamingTheRestart)
{
    const TDateTime Day = EncodeDate(2031, 3, 31);
    const int Right = SupportPasswordForDate(Day);
    // All six dialogs share this gate, so the count carries from one to the next and stays apart
    // from the one that dialogs without a gate use.
    TSupportPasswordGate Gate;
    const auto Enter = [&](int Number) {
        TdlgSupportPW Dialog;
        Dialog.Gate = &Gate;
        Dialog.Datum = Day;
        Dialog.show();
        QTest::keyClicks(Dialog.edtPassword, QString::number(Number));
        // F4 submits the entry, as the click on btnSave does in the other tests.
        QTest::keyClick(Dialog.edtPassword, Qt::Key_F4);
        const QStringList Shown = MsgTexts();
        // last() must not be called on an empty list, so an entry that brought up no message gives
        // an empty text instead.
        return std::make_pair(Dialog.result(), Shown.isEmpty() ? QString() : Shown.last());
    };
    for (int i = 0; i < 5; ++i) {
        const auto [Result, Text] = Enter(Right % 99999 + 1);
        EXPECT_EQ(Result, mrCancel);
        EXPECT_EQ(Text, QStringLiteral("Leider kein gültiges Support-Passwort"));
    }
    const auto [Result, Text] = Enter(Right);
    EXPECT_EQ(Result, mrCancel);
    EXPECT_TRUE(Text.contains(QStringLiteral("zu vielen falschen Eingaben"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("starten Sie es neu"))) << Text.toStdString();
}

// The bands of rows in Area that hold pixels of Color, each as its rows and
// its leftmost and rightmost column.
QList<QRect> TextLines(const QImage& Image, const QRect& Area, const QColor& Color)
{
    QList<QRect> Lines;
    bool InLine = false;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y) {
        // Start values that the first matching pixel replaces; Right still at -1 after the loop
        // means that the row holds none. Only exact matches of Color count, so the blended edge
        // pixels of smoothed text are passed over.
        int Left = INT_MAX, Right = -1;
        for (int X = Area.left(); X <= Area.right(); ++X)
            if (QColor(Image.pixel(X, Y)).rgb() == Color.rgb()) {
                Left = std::min(Left, X);
                Right = std::max(Right, X);
            }
        if (Right < 0) {
            InLine = false;
            continue;
        }
        const QRect Row(Left, Y, Right - Left + 1, 1);
        // A row directly below one with text widens the current band to cover both; after a blank
        // row a new band begins.
        if (InLine)
            Lines.last() |= Row;
        else
            Lines << Row;
        InLine = true;
    }
    return Lines;
}

// The header once relied on a run of blanks to push the second sentence onto
// its own line, which left "Er" at the end of the first line.
TEST(SupportPasswordDialog, TheHeaderBreaksAfterTheFirstSentenceAndNotInsideTheSecond)
{
    TdlgSupportPW Dialog;
    RenderCheck::Pin(Dialog);
    Dialog.show();
    QLabel* Header = Dialog.findChild<QLabel*>(QStringLiteral("lblHeader"));
    ASSERT_NE(Header, nullptr);
    const QImage Picture = RenderCheck::Render(*Header);
    RenderCheck::SaveForReview(RenderCheck::Render(Dialog), QStringLiteral("support_password_dialog"));

    // Frame and margin are left out, so that only the space open to the text is searched.
    const QRect TextArea = Header->contentsRect().adjusted(Header->margin(), Header->margin(), -Header->margin(),
                                                           -Header->margin());
    const QList<QRect> Lines = TextLines(Picture, TextArea, RenderCheck::WindowText);
    const QFontMetrics Metrics(Header->font());
    const QString First = QStringLiteral("Dieser Programmteil ist geschützt!");
    const QString Second = QStringLiteral("Er lässt sich nur über ein Passwort freigeben, welches Sie telefonisch "
                                          "vom Kalvor Software-Support erhalten.");
    // The second sentence wrapped on its own at the label's width.
    const int SecondLines =
        Metrics.boundingRect(QRect(0, 0, TextArea.width(), 1000), Qt::TextWordWrap, Second).height()
        / Metrics.lineSpacing();
    // If the second sentence fitted on one line, a wrong break inside it could not be told from a
    // right one.
    ASSERT_GE(SecondLines, 2);
    ASSERT_EQ(Lines.size(), 1 + SecondLines);
    // The first line must be just as wide as the first sentence; a trailing "Er" would make it
    // wider than the two pixels of play allow.
    EXPECT_LE(std::abs(Lines[0].width() - Metrics.tightBoundingRect(First).width()), 2);
    // Blanks left in front of the second sentence would shift its first line to the right.
    EXPECT_LE(std::abs(Lines[1].left() - Lines[0].left()), 2);
    for (const QRect& Line : Lines)
        EXPECT_LE(Line.right(), TextArea.right());
}

// Runs the tool to its end and returns its output without the line break. The exit code is handed
// over only if the caller passes a place for it.
QString RunTool(const QStringList& Args, int* ExitCode = nullptr)
{
    QProcess Tool;
    Tool.start(QStringLiteral(QUORBEL_SUPPORTPW), Args);
    EXPECT_TRUE(Tool.waitForFinished(20000));
    if (ExitCode)
        *ExitCode = Tool.exitCode();
    return QString::fromLocal8Bit(Tool.readAllStandardOutput()).trimmed();
}

class SupportToolTest : public SettingsTest {};

TEST_F(SupportToolTest, PrintsThePasswordTheDialogAcceptsThatDay)
{
    const QString Printed = RunTool({QStringLiteral("2031-03-31")});
    // A second run must print the same, so the output may depend on the date given but not on the
    // moment of the call.
    EXPECT_EQ(RunTool({QStringLiteral("2031-03-31")}), Printed);
    TSupportPasswordGate Gate;
    TdlgSupportPW Dialog;
    // With its own gate the dialog does not depend on wrong entries made earlier in this process.
    Dialog.Gate = &Gate;
    Dialog.Datum = EncodeDate(2031, 3, 31);
    Dialog.show();
    Dialog.edtPassword->setText(Printed);
    Dialog.btnSave->click();
    EXPECT_EQ(Dialog.result(), mrOk);
}

TEST_F(SupportToolTest, ASiteKeyInTheIniIsUsedByProgramAndTool)
{
    // Program and tool get the key by separate ways: LoadSettings reads the site's file into
    // Settings, while the tool is given the path of that file as its second argument.
    WriteIni(SiteIni(), {"[Vorgaben]", "SupportSchluessel=Praxis Sonnenweg"});
    LoadSettings();
    EXPECT_EQ(Settings.SupportSchluessel, "Praxis Sonnenweg");
    const TDateTime Day = EncodeDate(2031, 3, 31);
    EXPECT_EQ(RunTool({QStringLiteral("2031-03-31"), SiteIni()}), QString::number(SupportPasswordForDate(Day)));
    // Without the file the tool works with another key and must print another number, which proves
    // that the match above came from the key.
    EXPECT_NE(RunTool({QStringLiteral("2031-03-31")}), QString::number(SupportPasswordForDate(Day)));
}

TEST_F(SupportToolTest, TheKeyIsNeverWrittenBack)
{
    LoadSettings();
    SaveSettings();
    EXPECT_FALSE(IniHas(SiteIni(), "Vorgaben", "SupportSchluessel"));
}

TEST_F(SupportToolTest, RefusesWhatIsNoDateOrNoFile)
{
    // In turn: no argument, a date in the German form, a day that does not exist, and a valid date
    // with a settings file that is missing.
    for (const QStringList& Args : {QStringList{}, QStringList{"31.03.2031"}, QStringList{"2031-02-30"},
                                    QStringList{"2031-03-31", Tree.Path("fehlt.ini")}}) {
        // Starts at 0, so the 2 expected below can only come from the tool. Nothing may be printed
        // either, or the output could be taken for a password.
        int Code = 0;
        EXPECT_EQ(RunTool(Args, &Code), "");
        EXPECT_EQ(Code, 2);
    }
}

}  // namespace
