// The login and support password dialogs on the offscreen platform: presets,
// keys and what each closes with.
#include "core/TdlgSupportPW.h"
#include "core/TdlgUsername.h"

#include "lib/jximports/system/MessageDlg.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A fixed date in place of today, so the password derived from it is the same in every run.
const TDateTime Day = EncodeDate(2031, 3, 31);

// The dialog is a member and so is built before SetUp runs. The current user is set after that,
// which means the dialog has to pick up the name when it is shown, not when it is created.
class LoginDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        CurrentUser = QStringLiteral("ANNA");
        // A leftover password, so that the empty field seen by the first test proves that showing
        // the dialog clears it.
        Dialog.Edit2->setText(QStringLiteral("alt"));
        Dialog.show();
        QApplication::setActiveWindow(&Dialog);
        // The focus checks and key events below need an active window. If it does not become
        // active, the assert ends the set-up and the test body is not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    }
    void TearDown() override { CurrentUser.clear(); }

    QWidget* Focused() const { return Dialog.focusWidget(); }

    TdlgUsername Dialog;
};

TEST_F(LoginDialogTest, ShowsTheCaptionTheCurrentUserSelectedAndNoPassword)
{
    EXPECT_EQ(Dialog.windowTitle(), "Quorbel Benutzer anmelden");
    EXPECT_EQ(Dialog.Edit1->text(), "ANNA");
    EXPECT_EQ(Dialog.Edit1->selectedText(), "ANNA");
    EXPECT_EQ(Dialog.Edit2->text(), "");
    EXPECT_EQ(Focused(), Dialog.Edit1);
    EXPECT_EQ(Dialog.Edit2->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Dialog.Edit2->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, Dialog.Edit2), '*');
}

TEST_F(LoginDialogTest, TypedNamesComeOutUpperCase)
{
    Dialog.Edit1->clear();
    // Sent as key events because the conversion is checked on typed input.
    QTest::keyClicks(Dialog.Edit1, QStringLiteral("admin"));
    EXPECT_EQ(Dialog.Edit1->text(), "ADMIN");
}

TEST_F(LoginDialogTest, EnterAndCtrlDownMoveOnCtrlUpMovesBack)
{
    QTest::keyClick(Dialog.Edit1, Qt::Key_Return);
    EXPECT_EQ(Focused(), Dialog.Edit2);
    QTest::keyClick(Dialog.Edit2, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Focused(), Dialog.Edit1);
    QTest::keyClick(Dialog.Edit1, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Focused(), Dialog.Edit2);
    // The keypad's Enter is a different key code from Key_Return, so both are tried, one in each
    // field.
    QTest::keyClick(Dialog.Edit2, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Focused(), Dialog.OKBtn);
    EXPECT_TRUE(Dialog.isVisible());   // Enter on the default button does not confirm
}

TEST_F(LoginDialogTest, F4ConfirmsAndEscapeCancels)
{
    QTest::keyClick(Dialog.Edit1, Qt::Key_F4);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), mrOk);

    // The same dialog is used again, so the second close has to replace the mrOk of the first.
    Dialog.show();
    QTest::keyClick(Dialog.Edit2, Qt::Key_Escape);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), mrCancel);

    Dialog.show();
    // F4 confirms only without a modifier; with Shift the dialog must stay open.
    QTest::keyClick(Dialog.Edit1, Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_TRUE(Dialog.isVisible());
}

// The prompt the rights check uses: the entries come back only with OK.
TEST(LoginPrompt, GivesTheEntriesOnlyWhenConfirmed)
{
    for (const bool Confirm : {true, false}) {
        TdlgUsername Dialog;
        // Queued before Login is called, because Login does not return until the dialog closes;
        // the keys are sent from the event loop that runs meanwhile. Both timers have the dialog
        // as their context and end with it.
        QTimer::singleShot(0, &Dialog, [&] {
            QTest::keyClicks(Dialog.Edit1, QStringLiteral("bert"));
            Dialog.Edit2->setText(QStringLiteral("Bert1"));
            QTest::keyClick(Dialog.Edit1, Confirm ? Qt::Key_F4 : Qt::Key_Escape);
        });
        QTimer::singleShot(10000, &Dialog, [&] { Dialog.done(mrNone); });   // never hang on a fault
        // Marker values: after Escape both must be unchanged. After F4 the name arrives in upper
        // case, while the password keeps its case.
        QString Name = QStringLiteral("-"), Password = QStringLiteral("-");
        EXPECT_EQ(Dialog.Login(Name, Password), Confirm);
        EXPECT_EQ(Name, Confirm ? "BERT" : "-");
        EXPECT_EQ(Password, Confirm ? "Bert1" : "-");
    }
}

// Wrong entries are counted in Gate, which all dialogs of one test share, so the count outlives
// the single dialog. Each test has its own Gate and starts from zero.
class SupportDialogTest : public testing::Test {
protected:
    void Show(TdlgSupportPW& Dialog)
    {
        Dialog.Datum = Day;
        Dialog.Gate = &Gate;
        Dialog.edtPassword->setText(QStringLiteral("alt"));
        Dialog.show();
        QApplication::setActiveWindow(&Dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    }
    // Shows a new dialog, enters Text and presses OK: the dialog's result.
    int Enter(const QString& Text)
    {
        TdlgSupportPW Dialog;
        Show(Dialog);
        // Set only after Show, because showing the dialog empties the entry.
        Dialog.edtPassword->setText(Text);
        Dialog.btnSave->click();
        EXPECT_FALSE(Dialog.isVisible());
        return Dialog.result();
    }
    static QString Right() { return QString::number(SupportPasswordForDate(Day)); }
    // Differs from the right password whatever the date gives: 12345 becomes 12346, and 99999
    // wraps round to 1.
    static QString Wrong() { return QString::number(SupportPasswordForDate(Day) % 99999 + 1); }

    TSupportPasswordGate Gate;
};

TEST_F(SupportDialogTest, WarnsOnCreationAndShowsAnEmptyFocusedEntry)
{
    TdlgSupportPW Dialog;
    // Checked before the dialog is shown, so the beep belongs to its creation. The message counts
    // in the other tests include it.
    ASSERT_EQ(MsgLog().size(), 1);
    EXPECT_EQ(MsgLog()[0].Kind, MsgRequest::TKind::Beep);
    EXPECT_EQ(MsgLog()[0].Beep, TBeepKind::Warning);
    EXPECT_EQ(Dialog.windowTitle(), "Quorbel Support-Passwort");
    Show(Dialog);
    EXPECT_EQ(Dialog.edtPassword->text(), "");
    EXPECT_EQ(Dialog.focusWidget(), Dialog.edtPassword);
    EXPECT_TRUE(Dialog.btnSave->isDefault());
}

TEST_F(SupportDialogTest, F4ActsAsOk)
{
    TdlgSupportPW Dialog;
    Show(Dialog);
    QTest::keyClicks(Dialog.edtPassword, Right());
    QTest::keyClick(Dialog.edtPassword, Qt::Key_F4);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), mrOk);
}

TEST_F(SupportDialogTest, TheDayPasswordOpensQuietly)
{
    // The blanks around the number are ignored.
    EXPECT_EQ(Enter(QStringLiteral(" ") + Right() + QStringLiteral(" ")), mrOk);
    EXPECT_EQ(MsgLog().size(), 1);   // the creation beep
    ExpectNothingAsked();
}

TEST_F(SupportDialogTest, AWrongPasswordWarnsAndCloses)
{
    EXPECT_EQ(Enter(Wrong()), mrCancel);
    // The creation beep, the warning beep and the message box, in that order.
    ASSERT_EQ(MsgLog().size(), 3);
    EXPECT_EQ(MsgLog()[1].Kind, MsgRequest::TKind::Beep);
    EXPECT_EQ(MsgLog()[1].Beep, TBeepKind::Warning);
    EXPECT_EQ(MsgTexts(), QStringList{"Leider kein gültiges Support-Passwort"});
}

TEST_F(SupportDialogTest, CancelClosesSilently)
{
    TdlgSupportPW Dialog;
    Show(Dialog);
    // The right password is in the field, so only the button decides that the result is mrCancel.
    Dialog.edtPassword->setText(Right());
    Dialog.btnDont->click();
    EXPECT_EQ(Dialog.result(), mrCancel);
    EXPECT_EQ(MsgLog().size(), 1);
    Dialog.show();
    QTest::keyClick(Dialog.edtPassword, Qt::Key_Escape);
    EXPECT_EQ(Dialog.result(), mrCancel);
    ExpectNothingAsked();
}

TEST_F(SupportDialogTest, FourWrongEntriesStillLetTheRightOneIn)
{
    // Four is the highest number of wrong entries after which the right one still opens.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Enter(Wrong()), mrCancel);
    EXPECT_EQ(Enter(Right()), mrOk);
}

TEST_F(SupportDialogTest, AfterFiveWrongEntriesNothingOpensForTheRestOfTheRun)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Enter(Wrong()), mrCancel);
    EXPECT_EQ(Enter(Right()), mrCancel);
    // Five boxes for the wrong entries and one for the refused right one. The fifth still has the
    // ordinary text; the request to restart comes only with the sixth.
    EXPECT_EQ(MsgTexts().size(), 6);
    EXPECT_EQ(MsgTexts().at(4), "Leider kein gültiges Support-Passwort");
    EXPECT_TRUE(MsgTexts().last().contains("starten Sie es neu"));
}

TEST_F(SupportDialogTest, TheDayPasswordNeverReachesMessagesOrDebugOutput)
{
    // Static because a message handler is a plain function pointer, so the lambda cannot capture a
    // local list. It is cleared since its contents would outlast a repeated run of the test.
    static QStringList Output;
    Output.clear();
    const QtMessageHandler Previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& Text) { Output << Text; });
    Enter(Wrong());
    Enter(Right());
    // The former handler is put back before the checks, so that their own output does not land in
    // the list.
    qInstallMessageHandler(Previous);
    for (const MsgRequest& R : MsgLog()) {
        EXPECT_FALSE(R.Text.contains(Right()));
        EXPECT_FALSE(R.Caption.contains(Right()));
        EXPECT_FALSE(R.Input.contains(Right()));
    }
    for (const QString& Line : Output)
        EXPECT_FALSE(Line.contains(Right())) << Line.toStdString();
}

}  // namespace
