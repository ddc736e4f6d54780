// The date and time format chooser: its dialog, the settings string, the
// pattern its choices build and the component around it.
#include "lib/jximports/controls/JXDateTimeFormat.h"

#include "lib/jximports/controls/JXLabel.h"
#include "lib/jximports/system/MessageDlg.h"
#include "tests/support/RenderCheck.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The settings string has a date half and a time half. Each starts with + or - for on or off, then
// S, L or U for short, long or user format, then the order. The date goes on with weekday prefix,
// day, month and year, followed by three texts each closed by a bar: the one after the weekday and
// the two separators. The time goes on with hour, minute, second and a + or - for the added text,
// followed by six texts: the two half-day words, the text before and after, and the two
// separators.
const QString Default = QStringLiteral("+S1L224, den |.|.|+S3122+AM|PM|, um | Uhr|:|:|");

// Fixes the clock for tests that format the current moment. The afternoon hour tells 12-hour from
// 24-hour output: 14:05:09 becomes 02:05:09 with the second half-day word. The dialog's preview
// does not use this clock but shows 3 March 2000, 03:03:03.
class Chooser : public testing::Test {
protected:
    void SetUp() override { SetClockForTests(EncodeDate(2025, 3, 12) + EncodeTime(14, 5, 9, 0)); }
    // GoogleTest runs this even after a failed assertion in the body, so the fixed moment does not
    // reach the next test.
    void TearDown() override { SetClockForTests(0); }
};

}  // namespace

TEST_F(Chooser, TheDialogStartsWithItsControlsAndTheDefaultSettings)
{
    TfrmJXDTFEditor D;
    // The sizes are lower bounds, because the dialog may need more room for its texts in another
    // font.
    EXPECT_GE(D.width(), 599);
    EXPECT_GE(D.height(), 237);
    EXPECT_EQ(D.windowTitle(), QStringLiteral("Datum / Uhrzeit wählen"));
    EXPECT_EQ(D.GetFormat(), Default);
    // This is the caption of a dialog that was not yet given a format. SetFormat with the very
    // same string replaces it by 03.03.2000, 03:03, as the PlatformFormats case expects.
    EXPECT_EQ(D.pnlPreview->Caption(), QStringLiteral("Freitag, den 03.03.2000, um 3:03:03 Uhr"));
    // The groups for the user format hold their choices even while the short platform format is
    // selected, which is why several buttons are checked under an option that is not in use. The
    // settings string carries these choices along.
    const struct { QAbstractButton* Button; const char* Caption; bool Checked; } Buttons[] = {
        {D.cbxDate, "Datum", true}, {D.rbtDateShort, "Win kurz", true}, {D.rbtDateLong, "Win lang", false},
        {D.rbtDateUser, "Benutzer", false}, {D.rbtDateTMJ, "TMJ", true}, {D.rbtDateMTJ, "MTJ", false},
        {D.rbtDateJTM, "JTM", false}, {D.rbtDateJMT, "JMT", false}, {D.cbxDateDayP, "Tag vorab", true},
        {D.rbtDateDayPShort, "Fr.", false}, {D.rbtDateDayPLong, "Freitag", true}, {D.cbxDateDay, "Tag", true},
        {D.rbtDateDay1, "3", false}, {D.rbtDateDay2, "03", true}, {D.rbtDateDayShort, "Fr.", false},
        {D.rbtDateDayLong, "Freitag", false}, {D.cbxDateMonth, "Monat", true}, {D.rbtDateMonth1, "3", false},
        {D.rbtDateMonth2, "03", true}, {D.rbtDateMonthShort, "Mär", false}, {D.rbtDateMonthLong, "März", false},
        {D.cbxDateYear, "Jahr", true}, {D.rbtDateYearShort, "00", false}, {D.rbtDateYearLong, "2000", true},
        {D.cbxTime, "Uhrzeit", true}, {D.rbtTimeShort, "Win kurz", true}, {D.rbtTimeLong, "Win lang", false},
        {D.rbtTimeUser, "Benutzer", false}, {D.rbtTimeFormat12A, "12h AM", false},
        {D.rbtTimeFormatA12, "AM 12h", false}, {D.rbtTimeFormat24, "24h", true}, {D.cbxTimeHour, "Stunde", true},
        {D.rbtTimeHour1, "3", true}, {D.rbtTimeHour2, "03", false}, {D.cbxTimeMinute, "Minute", true},
        {D.rbtTimeMinute1, "3", false}, {D.rbtTimeMinute2, "03", true}, {D.cbxTimeSecond, "Sekunde", true},
        {D.rbtTimeSecond1, "3", false}, {D.rbtTimeSecond2, "03", true}, {D.cbxTimeText, "Textzusatz", true},
        {D.btnOK, "OK", false}, {D.btnCancel, "Abbrechen", false}, {D.btnHelp, "Hilfe", false}};
    for (const auto& B : Buttons) {
        EXPECT_EQ(B.Button->text(), QString::fromUtf8(B.Caption));
        EXPECT_EQ(B.Button->isChecked(), B.Checked) << B.Caption;
    }
    const struct { QLineEdit* Edit; const char* Text; } Edits[] = {
        {D.edtDatePDay, ", den "}, {D.edtDateCut1, "."}, {D.edtDateCut2, "."}, {D.edtTimeHourP1, "AM"},
        {D.edtTimeHourP2, "PM"}, {D.edtTimeCut1, ":"}, {D.edtTimeCut2, ":"}, {D.edtTimeText1, ", um "},
        {D.edtTimeText2, " Uhr"}};
    for (const auto& E : Edits) {
        EXPECT_EQ(E.Edit->text(), QString::fromUtf8(E.Text));
        // The longest of the default texts, the comma with den and its two blanks, fills these six
        // characters exactly.
        EXPECT_EQ(E.Edit->maxLength(), 6);
    }
    EXPECT_TRUE(D.btnOK->isDefault());
}

TEST_F(Chooser, TheDefaultSettingsStringRoundTripsUnchanged)
{
    TfrmJXDTFEditor D;
    D.SetFormat(Default);
    EXPECT_EQ(D.GetFormat(), Default);
    TJXDateTimeFormat C;
    // A new component starts with the same string as a new dialog, and shows both panels but no
    // help button.
    EXPECT_EQ(C.Format(), Default);
    EXPECT_EQ(C.Title, QStringLiteral("Datum / Uhrzeit wählen"));
    EXPECT_EQ(C.HelpContext, 0);
    EXPECT_EQ(C.Options(), TJXDTFOptions(opShowDate | opShowTime));
}

// One row of the table: a settings string, the pattern and preview it must produce, and the
// controls worth checking for it. Literal texts stand in double quotes inside the pattern. The
// strings are UTF-8 and are decoded in the test.
struct PatternCase {
    const char* Name;
    const char* Settings;
    const char* Pattern;
    const char* Preview;
    // Lists only the controls that matter for the case. A name has to be a key of the map in the
    // test, since its lookup with at throws on an unknown one.
    std::vector<std::pair<const char*, bool>> Enabled;  // control name, enabled
};

// Chooser already derives from testing::Test, so only the parameter interface is added, and the
// fixed clock applies here too.
class ChooserPatterns : public Chooser, public testing::WithParamInterface<PatternCase> {};

TEST_P(ChooserPatterns, SettingsEnableTheirControlsAndBuildThePattern)
{
    const PatternCase& C = GetParam();
    TfrmJXDTFEditor D;
    D.SetFormat(QString::fromUtf8(C.Settings));
    EXPECT_EQ(D.Pattern(), QString::fromUtf8(C.Pattern));
    EXPECT_EQ(D.pnlPreview->Caption(), QString::fromUtf8(C.Preview));
    // The string must come back unchanged even where a half is switched off or its controls are
    // disabled, so disabled choices are kept and not reset.
    EXPECT_EQ(D.GetFormat(), QString::fromUtf8(C.Settings));
    const std::map<QString, QWidget*> Controls = {
        {"rbtDateShort", D.rbtDateShort}, {"rbtDateTMJ", D.rbtDateTMJ}, {"cbxDateDay", D.cbxDateDay},
        {"rbtDateDayPLong", D.rbtDateDayPLong}, {"edtDatePDay", D.edtDatePDay}, {"rbtDateDay2", D.rbtDateDay2},
        {"rbtDateDayLong", D.rbtDateDayLong}, {"rbtDateMonth2", D.rbtDateMonth2}, {"rbtDateYearLong", D.rbtDateYearLong},
        {"edtDateCut1", D.edtDateCut1}, {"rbtTimeShort", D.rbtTimeShort}, {"rbtTimeFormat24", D.rbtTimeFormat24},
        {"edtTimeHourP1", D.edtTimeHourP1}, {"rbtTimeHour1", D.rbtTimeHour1}, {"rbtTimeSecond2", D.rbtTimeSecond2},
        {"edtTimeCut1", D.edtTimeCut1}, {"edtTimeText1", D.edtTimeText1}, {"cbxDate", D.cbxDate},
        {"cbxTime", D.cbxTime}};
    for (const auto& [Name, On] : C.Enabled)
        EXPECT_EQ(Controls.at(QString::fromLatin1(Name))->isEnabled(), On) << Name;
}

// In UserDateAndTimeWithText, L gives dddd, the digits 2, 2 and 4 give dd, mm and yyyy, and hour 1
// gives a single h; nn stands for minutes because mm is the month. The added texts belong to a
// user time: with a platform format a plain comma and blank join the halves. DayAndMonthOnly keeps
// the second separator although the year is off. An empty pattern is shown as three question
// marks. Both main boxes stay enabled when unchecked, so either half can be switched on again.
INSTANTIATE_TEST_SUITE_P(Table, ChooserPatterns, testing::Values(
    PatternCase{"PlatformFormats", "+S1L224, den |.|.|+S3122+AM|PM|, um | Uhr|:|:|",
                "dd.mm.yyyy\", \"hh:nn", "03.03.2000, 03:03",
                {{"rbtDateShort", true}, {"rbtDateTMJ", false}, {"cbxDateDay", false}, {"edtDateCut1", false},
                 {"rbtTimeShort", true}, {"rbtTimeFormat24", false}, {"edtTimeHourP1", false}}},
    PatternCase{"UserDateAndTimeWithText", "+U1L224, den |.|.|+U3122+AM|PM|, um | Uhr|:|:|",
                "dddd\", den \"dd\".\"mm\".\"yyyy\", um \"h\":\"nn\":\"ss\" Uhr\"",
                "Freitag, den 03.03.2000, um 3:03:03 Uhr",
                {{"rbtDateTMJ", true}, {"edtDatePDay", true}, {"rbtDateDay2", true}, {"rbtDateDayLong", false},
                 {"rbtTimeFormat24", true}, {"edtTimeHourP1", false}, {"rbtTimeHour1", true}, {"edtTimeText1", true}}},
    PatternCase{"TimeOnlyAmFirstWithoutText", "-S1L224, den |.|.|+U2222-AM|PM|, um | Uhr|:|:|",
                "ampm hh\":\"nn\":\"ss", "AM 03:03:03",
                {{"cbxDate", true}, {"rbtDateShort", false}, {"rbtDateTMJ", false}, {"edtTimeHourP1", true},
                 {"edtTimeText1", false}}},
    PatternCase{"YearMonthDayWithoutPrefix", "+U4-432|-|/|-S3122+AM|PM|a|b|:|:|",
                "\"\"yy\"-\"mmm\"/\"dddd", "00-Mrz/Freitag",
                {{"edtDatePDay", false}, {"rbtDateDayLong", true}, {"rbtDateMonth2", true}, {"rbtTimeShort", false}}},
    PatternCase{"UserDateWithPlatformLongTime", "+U1L224, den |.|.|+L3122+AM|PM|, um | Uhr|:|:|",
                "dddd\", den \"dd\".\"mm\".\"yyyy\", \"hh:nn:ss", "Freitag, den 03.03.2000, 03:03:03",
                {{"rbtTimeShort", true}, {"rbtTimeHour1", false}, {"edtTimeText1", false}}},
    PatternCase{"DayAndMonthOnly", "+U1-22-.|.|.|-S3122+AM|PM|, um | Uhr|:|:|",
                "\"\"dd\".\"mm\".\"", "03.03.", {{"rbtDateYearLong", false}, {"cbxDateDay", true}}},
    PatternCase{"NothingChosen", "-S1L224, den |.|.|-S3122+AM|PM|, um | Uhr|:|:|", "", "???",
                {{"cbxDate", true}, {"cbxTime", true}, {"rbtDateShort", false}, {"rbtTimeShort", false}}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(Chooser, AnEmptyShortOrBarlessStringSetsWhatItHolds)
{
    TfrmJXDTFEditor D;
    // Without any character both halves go off, unlike the short string below, whose missing time
    // half keeps its state.
    D.SetFormat(QString());
    EXPECT_FALSE(D.cbxDate->isChecked());
    EXPECT_FALSE(D.cbxTime->isChecked());
    EXPECT_EQ(D.pnlPreview->Caption(), QStringLiteral("???"));

    TfrmJXDTFEditor S;
    // Only the date switch and its source are given. Missing choices keep what the new dialog had,
    // so the order stays TMJ and the time stays on with its short format, but missing texts are
    // set to empty.
    S.SetFormat(QStringLiteral("+U"));
    EXPECT_TRUE(S.rbtDateUser->isChecked());
    EXPECT_TRUE(S.rbtDateTMJ->isChecked()) << "a missing choice leaves its group";
    EXPECT_EQ(S.edtDatePDay->text(), QString());
    EXPECT_TRUE(S.cbxTime->isChecked());
    EXPECT_TRUE(S.rbtTimeShort->isChecked());
    EXPECT_EQ(S.edtTimeText1->text(), QString());

    TfrmJXDTFEditor B;
    // Read place by place: 3 selects JTM, x leaves the weekday long, 4 makes the day a weekday
    // name, x leaves the month at two digits, and 2 shortens the year. The rest becomes the first
    // text although no bar closes it, and the texts after it are empty.
    B.SetFormat(QStringLiteral("+U3x4x2, am "));
    EXPECT_TRUE(B.rbtDateJTM->isChecked());
    EXPECT_TRUE(B.rbtDateDayPLong->isChecked()) << "an unknown letter leaves its group";
    EXPECT_TRUE(B.rbtDateDayLong->isChecked());
    EXPECT_TRUE(B.rbtDateMonth2->isChecked());
    EXPECT_TRUE(B.rbtDateYearShort->isChecked());
    EXPECT_EQ(B.edtDatePDay->text(), QStringLiteral(", am "));
    EXPECT_EQ(B.edtDateCut1->text(), QString());
}

TEST_F(Chooser, TwelveHourWordsStayInTheDialogAndLeaveTheProgramsSettingsAlone)
{
    // The dialog once wrote its AM and PM words into the program's settings
    // while building a preview; now they live in its own copy.
    TfrmJXDTFEditor D;
    // The time order 1 puts the half-day word behind the time, and the three digits 2 ask for two
    // places each. The preview hour 3 is in the morning, so it takes the first word.
    D.SetFormat(QStringLiteral("-S1L224, den |.|.|+U1222-vorm.|nachm.|, um | Uhr|:|:|"));
    EXPECT_EQ(D.Pattern(), QStringLiteral("hh\":\"nn\":\"ss ampm"));
    EXPECT_EQ(D.pnlPreview->Caption(), QStringLiteral("03:03:03 vorm."));
    EXPECT_EQ(FormatSettings().TimeAMString, QStringLiteral("AM"));
    EXPECT_EQ(FormatSettings().TimePMString, QStringLiteral("PM"));
    EXPECT_EQ(D.PatternSettings().TimePMString, QStringLiteral("nachm."));

    TJXDateTimeFormat C;
    C.SetFormat(D.GetFormat());
    // The component formats the fixed 14:05:09, so here the second word is used. The check below
    // repeats the look at the program's settings, because formatting must not touch them either.
    EXPECT_EQ(C.ExecuteFix(), QStringLiteral("02:05:09 nachm."));
    EXPECT_EQ(FormatSettings().TimePMString, QStringLiteral("PM"));
}

TEST_F(Chooser, OptionsNeverHideBothPanels)
{
    // One component goes through all three calls, because the result depends on the options
    // before. When the new set names neither panel, both shown turns into time alone, time alone
    // into date, and date alone into time. Other options such as help are kept as given.
    TJXDateTimeFormat C;
    C.SetOptions({});
    EXPECT_EQ(C.Options(), TJXDTFOptions(opShowTime));
    C.SetOptions({});
    EXPECT_EQ(C.Options(), TJXDTFOptions(opShowDate));
    C.SetOptions(opShowHelp);
    EXPECT_EQ(C.Options(), TJXDTFOptions(opShowHelp | opShowTime));
}

TEST_F(Chooser, PanelsAndButtonsFollowTheOptions)
{
    TfrmJXDTFEditor D;
    D.SetOptions(TJXDTFOptions(opShowDate | opShowTime));
    EXPECT_GE(D.width(), 607 - 8);
    EXPECT_GE(D.height(), 264 - 27);
    // With both panels the time stands to the right of the date at the same height, and the
    // buttons go below the time.
    EXPECT_GT(D.pnlTime->x(), D.pnlDate->geometry().right());
    EXPECT_EQ(D.pnlTime->y(), D.pnlDate->y());
    EXPECT_EQ(D.pnlButtons->x(), D.pnlTime->x());
    EXPECT_GT(D.pnlButtons->y(), D.pnlTime->geometry().bottom());
    // The dialog is never shown in this test, so isVisible would be false for every child.
    // isHidden tells whether the button itself was hidden.
    EXPECT_TRUE(D.btnHelp->isHidden());
    EXPECT_LT(D.btnOK->geometry().right(), D.btnCancel->x());

    D.SetOptions(TJXDTFOptions(opShowTime | opShowHelp));
    EXPECT_GE(D.width(), 310 - 8);
    // The same dialog was wide enough for two panels a moment ago, so this also shows that it
    // shrinks again.
    EXPECT_LT(D.width(), 599);
    EXPECT_TRUE(D.pnlDate->isHidden());
    // The remaining panel takes the place of the hidden one, and the buttons move below the
    // preview.
    EXPECT_EQ(D.pnlTime->pos(), D.pnlDate->pos());
    EXPECT_EQ(D.pnlButtons->x(), D.pnlTime->x());
    EXPECT_GT(D.pnlButtons->y(), D.pnlPreview->geometry().bottom());
    EXPECT_FALSE(D.btnHelp->isHidden());
    EXPECT_LT(D.btnOK->geometry().right(), D.btnCancel->x());
    EXPECT_LT(D.btnCancel->geometry().right(), D.btnHelp->x());
}

// The fixed 599 x 237 layout ran the radio texts into each other and cut
// "Trennzeichen" in the platform's font.
TEST_F(Chooser, EveryTextShowsWholeInBothLayouts)
{
    // The sets cover both panels with help, the date alone without help, and the time alone with
    // help.
    for (TJXDTFOptions Options : {TJXDTFOptions(opShowDate | opShowTime | opShowHelp), TJXDTFOptions(opShowDate),
                                  TJXDTFOptions(opShowTime | opShowHelp)}) {
        TfrmJXDTFEditor D;
        // Text widths depend on the font, so it is named here and set before the options are
        // applied and the dialog is shown.
        D.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        D.SetOptions(Options);
        D.show();
        for (QWidget* Panel : {static_cast<QWidget*>(D.pnlDate), static_cast<QWidget*>(D.pnlTime),
                               static_cast<QWidget*>(D.pnlButtons)}) {
            if (Panel->isHidden())
                continue;
            // A panel's geometry is in the dialog's coordinates, whereas the controls further down
            // are measured against the panel's own rectangle.
            EXPECT_TRUE(D.rect().contains(Panel->geometry())) << Panel->objectName().toStdString();
            // Hidden controls are left out, since they may keep a position that overlaps visible
            // ones without anyone seeing it.
            QList<QWidget*> Texts;
            for (QWidget* W : Panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!W->isHidden())
                    Texts << W;
            for (QWidget* W : Texts) {
                // Only names the control in a failure message. Whatever is neither a button nor a
                // label is reported as an edit.
                const QString Name = qobject_cast<QAbstractButton*>(W)   ? qobject_cast<QAbstractButton*>(W)->text()
                                     : qobject_cast<QLabel*>(W)          ? qobject_cast<QLabel*>(W)->text()
                                                                         : QStringLiteral("edit");
                SCOPED_TRACE(Name.toStdString());
                EXPECT_GE(W->width(), W->sizeHint().width());
                EXPECT_TRUE(Panel->rect().contains(W->geometry()));
                // Siblings share one coordinate system, so their rectangles can be compared
                // directly.
                for (QWidget* Other : Texts)
                    if (Other != W) {
                        EXPECT_FALSE(W->geometry().intersects(Other->geometry()));
                    }
            }
        }
        const QFontMetrics M(D.pnlPreview->font());
        EXPECT_GE(D.pnlPreview->width(), M.horizontalAdvance(D.pnlPreview->Caption()));
    }
}

TEST_F(Chooser, ExecuteFormatsNowOnOkAndGivesNothingOnCancel)
{
    TJXDateTimeFormat C;
    C.HelpContext = 4711;
    C.Title = QStringLiteral("Zeitstempel");
    int Runs = 0;
    // Runner takes the place of the modal run: it gets the dialog, changes its controls as a user
    // would and returns the button's result. This one cancels after making changes, so neither an
    // output nor a new format may come of them.
    C.Runner = [&](TfrmJXDTFEditor& D) {
        ++Runs;
        EXPECT_EQ(D.windowTitle(), QStringLiteral("Zeitstempel"));
        EXPECT_EQ(D.HelpContext, 4711);
        D.rbtDateUser->setChecked(true);
        D.cbxTime->setChecked(false);
        return mrCancel;
    };
    EXPECT_EQ(C.Execute(), QString());
    EXPECT_EQ(C.Format(), Default);

    C.Runner = [](TfrmJXDTFEditor& D) {
        D.rbtDateUser->setChecked(true);
        D.cbxTime->setChecked(false);
        return mrOk;
    };
    // The weekday, its text and the date follow the user pattern for the fixed day. With the time
    // switched off, its added texts vanish as well.
    EXPECT_EQ(C.Execute(), QStringLiteral("Mittwoch, den 12.03.2025"));
    // Only the date source and the time switch differ from the default string; the choices not
    // touched are stored as they were.
    EXPECT_EQ(C.Format(), QStringLiteral("+U1L224, den |.|.|-S3122+AM|PM|, um | Uhr|:|:|"));
    EXPECT_EQ(C.ExecuteFix(), QStringLiteral("Mittwoch, den 12.03.2025"));
    // Only the first runner counts, and it was replaced before the second Execute. The 1 also
    // proves that the checks inside it were run.
    EXPECT_EQ(Runs, 1);
}

// Choices cancelled are gone: ExecuteFix formats as before the dialog.
TEST_F(Chooser, ExecuteFixAfterCancelFormatsWithTheStoredChoices)
{
    TJXDateTimeFormat C;
    const QString Before = C.ExecuteFix();
    // Two empty results would compare equal at the end and prove nothing, so the test stops here
    // if there is no text.
    ASSERT_FALSE(Before.isEmpty());
    C.Runner = [](TfrmJXDTFEditor& D) {
        // Real clicks, unlike setChecked, go through the buttons' mouse handling and also emit
        // clicked, so slots tied to that signal run too.
        QTest::mouseClick(D.rbtDateUser, Qt::LeftButton);
        QTest::mouseClick(D.cbxTime, Qt::LeftButton);
        // Shows that the click arrived. Otherwise a missed click would let the test pass without
        // any change to cancel.
        EXPECT_FALSE(D.cbxTime->isChecked());
        return mrCancel;
    };
    EXPECT_EQ(C.Execute(), QString());
    EXPECT_EQ(C.Format(), Default);
    EXPECT_EQ(C.ExecuteFix(), Before);
}

TEST_F(Chooser, HelpAsksTheHelpHandlerForTheContext)
{
    int Asked = 0;
    // The handler refers to the local Asked, so it has to be removed again before this test
    // returns.
    SetMsgHelpHandler([&](int Context) { Asked = Context; });
    TfrmJXDTFEditor D;
    D.HelpContext = 815;
    D.btnHelp->click();
    // Removed before the check, so a later help request cannot reach a variable that no longer
    // exists.
    SetMsgHelpHandler(nullptr);
    EXPECT_EQ(Asked, 815);
}

TEST_F(Chooser, ReviewPicturesWithBothPanelsAndWithOne)
{
    TfrmJXDTFEditor D;
    RenderCheck::Pin(D);
    D.SetFormat(QStringLiteral("+U1L224, den |.|.|+U3122+AM|PM|, um | Uhr|:|:|"));
    D.SetOptions(TJXDTFOptions(opShowDate | opShowTime | opShowHelp));
    D.show();
    std::printf("%s\n", qPrintable(RenderCheck::SaveForReview(RenderCheck::Render(D), QStringLiteral("datetimeformat_both"))));
    // The second picture comes from the same dialog, so it shows the layout after a panel was
    // taken away.
    D.SetOptions(TJXDTFOptions(opShowDate));
    std::printf("%s\n", qPrintable(RenderCheck::SaveForReview(RenderCheck::Render(D), QStringLiteral("datetimeformat_date"))));
    // Hiding the time panel affects only the layout. The time stays switched on in the format and
    // therefore stays in the preview.
    EXPECT_EQ(D.pnlPreview->Caption(), QStringLiteral("Freitag, den 03.03.2000, um 3:03:03 Uhr"));
}

TEST_F(Chooser, SetupPassesTheDialogsShowAndCloseOnAsTheComponents)
{
    TJXDateTimeFormat C;
    QStringList Seen;
    // The sender is compared with the component, so a notification that arrives in the dialog's
    // own name would be recorded as a question mark and fail the comparison.
    C.OnShow = [&](QObject* Sender) { Seen << (Sender == &C ? QStringLiteral("show") : QStringLiteral("?")); };
    C.OnClose = [&](QObject* Sender) { Seen << (Sender == &C ? QStringLiteral("close") : QStringLiteral("?")); };
    // As the runner replaces the modal run, it has to show and close the dialog itself to set off
    // both notifications.
    C.Runner = [](TfrmJXDTFEditor& D) {
        D.show();
        D.CloseForm();
        return mrCancel;
    };
    // The cancel result from the runner makes Setup return false.
    EXPECT_FALSE(C.Setup());
    EXPECT_EQ(Seen, (QStringList{"show", "close"}));
    // The dialog outlives Setup and can be shown again. Seen must stay at two entries, so the
    // component's handlers hear the dialog only while Setup runs.
    C.Dialog()->show();  // after Setup the notifications are no longer the component's
    C.Dialog()->CloseForm();
    EXPECT_EQ(Seen.size(), 2);
}
