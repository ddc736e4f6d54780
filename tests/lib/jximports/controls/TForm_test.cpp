// The form base: modal results, the one close road through the close query,
// and key preview.
#include "lib/jximports/controls/TForm.h"

#include "lib/jximports/system/MessageDlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Records every callback in Calls in the order it arrives, so a test can compare the whole
// sequence at once. Refuse and CloseAction steer the two places where a close can be stopped, the
// query and the close action.
class Probe : public TForm {
public:
    Probe()
    {
        Edit = new QLineEdit(this);
    }
    QLineEdit* Edit;
    QStringList Calls;
    bool Refuse = false;
    TCloseAction CloseAction = caHide;
    int SwallowKey = 0;

protected:
    void FormShow() override { Calls << QStringLiteral("Show"); }
    void FormCloseQuery(bool& CanClose) override
    {
        // The modal result is written down as it stands during the query, which shows that it is
        // set before the form is asked.
        Calls << QStringLiteral("CloseQuery(%1)").arg(ModalResult());
        CanClose = !Refuse;
    }
    void FormClose(TCloseAction& Action) override
    {
        Calls << QStringLiteral("Close");
        Action = CloseAction;
    }
    void FormKeyDown(int& Key, Qt::KeyboardModifiers) override
    {
        Calls << QStringLiteral("Key(%1)").arg(Key);
        // Setting Key to 0 marks the key as used up, so the control does not get it. With
        // SwallowKey left at 0 no real key matches and every key passes.
        if (Key == SwallowKey)
            Key = 0;
    }
};

// Runs Steps one after the other from the event loop of the modal run.
void Later(Probe& Form, std::function<void()> Step)
{
    // ShowModal blocks, so whatever ends it has to be queued beforehand. The form is the timer's
    // context, so the step is dropped if the form is destroyed first.
    QTimer::singleShot(0, &Form, std::move(Step));
}

}  // namespace

TEST(TFormTest, ShowModalAnswersTheModalResultAfterTheCloseQuery)
{
    struct Case {
        const char* Name;
        std::function<void(Probe&)> End;
        int Expected;
    };
    // Four ways to end a modal run that must all take the same road: Show, the query with the
    // final result, Close. Closing by the window's button counts as mrCancel.
    const Case Cases[] = {
        {"result set", [](Probe& F) { F.SetModalResult(mrYes); }, mrYes},
        {"accept", [](Probe& F) { F.accept(); }, mrOk},
        {"reject (Esc)", [](Probe& F) { F.reject(); }, mrCancel},
        {"close button", [](Probe& F) { F.close(); }, mrCancel},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Probe Form;
        Later(Form, [&] { C.End(Form); });
        EXPECT_EQ(Form.ShowModal(), C.Expected);
        EXPECT_EQ(Form.Calls, QStringList({"Show", QStringLiteral("CloseQuery(%1)").arg(C.Expected), "Close"}));
        EXPECT_FALSE(Form.isVisible());
    }
}

TEST(TFormTest, ARefusedCloseKeepsTheFormOpenWithoutAResult)
{
    for (bool ByQuery : {true, false}) {
        SCOPED_TRACE(ByQuery ? "close query refuses" : "close action none");
        Probe Form;
        Form.Refuse = ByQuery;
        Form.CloseAction = ByQuery ? caHide : caNone;
        // Both attempts run in one step inside the modal run. After the refused one the form must
        // still be visible and its result back at mrNone, as a kept mrCancel would end the run
        // with the wrong answer. Then the obstacle is removed and mrOk gets through.
        Later(Form, [&] {
            Form.SetModalResult(mrCancel);
            EXPECT_TRUE(Form.isVisible());
            EXPECT_EQ(Form.ModalResult(), mrNone);
            Form.Refuse = false;
            Form.CloseAction = caHide;
            Form.SetModalResult(mrOk);
        });
        EXPECT_EQ(Form.ShowModal(), mrOk);
    }
}

TEST(TFormTest, AResultSetOnAHiddenFormIsOnlyKept)
{
    Probe Form;
    // The form was never shown, so there is nothing to close: neither the query nor the close
    // callback runs.
    Form.SetModalResult(mrAbort);
    EXPECT_EQ(Form.ModalResult(), mrAbort);
    EXPECT_TRUE(Form.Calls.isEmpty());
}

TEST(TFormTest, KeyPreviewShowsTheFormEveryKeyOfItsControlsFirst)
{
    Probe Form;
    Form.show();
    // The same event object is sent twice, first without key preview and then with it. That is why
    // the edit holds two a's at the end, while the form has recorded only the second one.
    QKeyEvent A(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(Form.Edit, &A);
    EXPECT_TRUE(Form.Calls.filter(QStringLiteral("Key")).isEmpty());
    Form.SetKeyPreview(true);
    Form.SwallowKey = Qt::Key_B;
    QKeyEvent B(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QApplication::sendEvent(Form.Edit, &B);
    QApplication::sendEvent(Form.Edit, &A);
    // B comes first in the list although it was swallowed, since the form sees a key before
    // deciding about it.
    EXPECT_EQ(Form.Calls.filter(QStringLiteral("Key")),
              QStringList({QStringLiteral("Key(%1)").arg(Qt::Key_B), QStringLiteral("Key(%1)").arg(Qt::Key_A)}));
    EXPECT_EQ(Form.Edit->text(), QStringLiteral("aa"));  // the swallowed b never reached the edit
    Form.SetKeyPreview(false);
}

// A form with key preview that also watches one of its own edits (to check
// the value on leaving) saw every event of that edit twice: once as the
// application's filter, once as the edit's. A refused value was reported
// twice on Tab. Each leaving, entering and key now reaches it once.
TEST(TFormTest, AFormWithKeyPreviewWatchingItsOwnEditSeesEachEventOnce)
{
    class Watcher : public Probe {
    public:
        Watcher()
        {
            Next = new QLineEdit(this);
            // The form is now a filter on the edit itself and, through key preview, on the
            // application too, so both routes lead to the same eventFilter.
            Edit->installEventFilter(this);
            SetKeyPreview(true);
        }
        QLineEdit* Next;
        QStringList Seen;

    protected:
        bool eventFilter(QObject* Watched, QEvent* Event) override
        {
            // Seen counts the calls of the filter, while Calls counts how often FormKeyDown ran.
            // Checking both shows that neither the filter nor the preview runs twice.
            if (Watched == Edit && Event->type() == QEvent::FocusIn)
                Seen << QStringLiteral("In");
            else if (Watched == Edit && Event->type() == QEvent::FocusOut)
                Seen << QStringLiteral("Out");
            else if (Watched == Edit && Event->type() == QEvent::KeyPress)
                Seen << QStringLiteral("Key");
            // The event has to go on to the base, which does the key preview. Without this call no
            // key would reach FormKeyDown.
            return TForm::eventFilter(Watched, Event);
        }
    };
    Watcher Form;
    Form.show();
    Form.activateWindow();
    // Focus events arrive only in an active window, so setFocus has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    Form.Edit->setFocus();
    QTest::keyClick(Form.Edit, Qt::Key_X);
    QTest::keyClick(Form.Edit, Qt::Key_Tab);
    ASSERT_TRUE(Form.Next->hasFocus());
    // One entry each for the focus, X and Tab, then one for leaving, as Tab moves the focus to
    // Next.
    EXPECT_EQ(Form.Seen, QStringList({QStringLiteral("In"), QStringLiteral("Key"), QStringLiteral("Key"),
                                      QStringLiteral("Out")}));
    EXPECT_EQ(Form.Calls.filter(QStringLiteral("Key")),
              QStringList({QStringLiteral("Key(%1)").arg(Qt::Key_X), QStringLiteral("Key(%1)").arg(Qt::Key_Tab)}));
    EXPECT_EQ(Form.Edit->text(), QStringLiteral("x"));
}
