// The scripted responder: answers in order, failures for questions nobody
// expected, the record of every box and beep, and no window at all.
#include "lib/jximports/system/MessageDlg.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"
#include "tests/support/TempTree.h"

#include <QApplication>
#include <QEvent>

#include <gtest/gtest-spi.h>

namespace {

TEST(MsgResponder, ScriptedAnswersComeBackInOrder)
{
    // Answers wait in a queue and a question takes the one at its head. A second argument is a
    // piece of text that the question must contain; an answer starting with = is what gets entered
    // in an input box.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("gespeichert"));
    ExpectQuestion(QStringLiteral("Yes"));
    ExpectQuestion(QStringLiteral("=Hans Meier"));
    ExpectQuestion(QStringLiteral("Retry"));
    EXPECT_EQ(MessageDlg(QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"),
                         mtConfirmation, mbYesNoCancel), mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("Wirklich löschen ?"), mtWarning, mbYes | mbNo), mrYes);
    EXPECT_EQ(InputBox(QStringLiteral("Neuer Name"), QStringLiteral("Name:"), QStringLiteral("x")),
              QStringLiteral("Hans Meier"));
    EXPECT_EQ(MessageBox(QStringLiteral("Drucker nicht bereit"), QStringLiteral("Druck"),
                         mbAbortRetryIgnore, mtError), mrRetry);
    EXPECT_EQ(MsgTexts().size(), 4);
}

TEST(MsgResponder, EachButtonNameGivesItsModalResult)
{
    // Names are matched without regard to case, and a number such as -201 names a button by its
    // value.
    const struct { const char* Answer; int Result; } Cases[] = {
        {"Yes", mrYes}, {"No", mrNo}, {"OK", mrOk}, {"Cancel", mrCancel}, {"Abort", mrAbort},
        {"Retry", mrRetry}, {"Ignore", mrIgnore}, {"All", mrAll}, {"-201", mrYes}, {"cancel", mrCancel},
    };
    // All these buttons are offered at once, since an answer for a missing button is a failure, as
    // a later test shows.
    const TMsgDlgButtons All = mbYes | mbNo | mbOK | mbCancel | mbAbort | mbRetry | mbIgnore | mbAll;
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Answer);
        ExpectQuestion(QString::fromLatin1(c.Answer));
        EXPECT_EQ(MessageDlg(QStringLiteral("Frage"), mtCustom, All), c.Result);
    }
}

TEST(MsgResponder, AQuestionWithoutAnswerFailsTheTestOnceAndGetsItsCancelValue)
{
    // EXPECT_NONFATAL_FAILURE catches the failure meant for the test and demands exactly one that
    // contains the given text. That text ends before the ö, so the match does not hang on how the
    // letter is encoded.
    int Result = mrNone;
    EXPECT_NONFATAL_FAILURE(Result = MessageDlg(QStringLiteral("Datensatz löschen ?"), mtConfirmation,
                                                mbYesNoCancel),
                            "Datensatz l");
    EXPECT_EQ(Result, mrCancel);
    // Yes/No has no Cancel: No answers for it.
    EXPECT_NONFATAL_FAILURE(Result = MessageDlg(QStringLiteral("Weiter ?"), mtConfirmation, mbYes | mbNo),
                            "Keine Antwort");
    EXPECT_EQ(Result, mrNo);
}

TEST(MsgResponder, AnAnswerForAnotherTextOrButtonFailsOnce)
{
    int Result = mrNone;
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("ganz anderer Text"));
    EXPECT_NONFATAL_FAILURE(Result = MessageDlg(QStringLiteral("Programm beenden ?"), mtConfirmation,
                                                mbYesNoCancel),
                            "passt nicht");
    EXPECT_EQ(Result, mrCancel);
    // The failure below must name Retry, so the misfit answer before it must already have left the
    // queue.
    ExpectQuestion(QStringLiteral("Retry"));
    EXPECT_NONFATAL_FAILURE(Result = MessageDlg(QStringLiteral("Speichern ?"), mtConfirmation,
                                                mbYes | mbNo),
                            "Retry");
    EXPECT_EQ(Result, mrNo);
    ExpectQuestion(QStringLiteral("=Text"));
    EXPECT_NONFATAL_FAILURE(Result = MessageDlg(QStringLiteral("Keine Eingabe"), mtWarning, mbOKCancel),
                            "=Text");
    EXPECT_EQ(Result, mrCancel);
}

TEST(MsgResponder, AnInputBoxKeepsItsValueOnCancel)
{
    // "Kürzel" is looked for in the prompt, and Cancel leaves the caller's string alone, just as
    // Escape does in the real box.
    ExpectQuestion(QStringLiteral("Cancel"), QStringLiteral("Kürzel"));
    QString Value = QStringLiteral("ABC");
    EXPECT_FALSE(InputQuery(QStringLiteral("Neu"), QStringLiteral("Kürzel:"), Value));
    EXPECT_EQ(Value, QStringLiteral("ABC"));
    ExpectQuestion(QStringLiteral("=XYZ"));
    EXPECT_TRUE(InputQuery(QStringLiteral("Neu"), QStringLiteral("Kürzel:"), Value));
    EXPECT_EQ(Value, QStringLiteral("XYZ"));
}

TEST(MsgResponder, AMessageWithOnlyOKNeedsNoAnswerAndLeavesTheQueueAlone)
{
    // Stays queued across two messages with an OK button alone and is then taken by the Yes/No
    // question. Were a message to use it up, that question would go unanswered.
    ExpectQuestion(QStringLiteral("No"));
    ShowMessage(QStringLiteral("Eintrag bereits vorhanden !"));
    EXPECT_EQ(MessageDlg(QStringLiteral("Fertig"), mtInformation, mbOK), mrOk);
    EXPECT_EQ(MessageDlg(QStringLiteral("Noch einmal ?"), mtConfirmation, mbYes | mbNo), mrNo);
    // An OK answer naming the message's text is taken by it.
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("vorhanden"));
    ShowMessage(QStringLiteral("Eintrag bereits vorhanden !"));
    EXPECT_TRUE(TestResponder().Remaining().isEmpty());
    EXPECT_EQ(MsgTexts().size(), 4);
}

TEST(MsgResponder, ExpectedTextMayNameLineBreaksAsWrittenInTheTranscript)
{
    // The expected text holds a backslash and the letter r, the message a real CR. Accepting both
    // lets a line be copied from the transcript, where breaks are written out in this way.
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("gefunden,\\rals die"));
    EXPECT_EQ(MessageDlg(QStringLiteral("neuere Version gefunden,\rals die, die"), mtInformation,
                         mbOKCancel), mrOk);
}

TEST(MsgResponder, BeepsAreRecordedAndNeverFail)
{
    MessageBeep(TBeepKind::Warning);
    MessageBeep(TBeepKind::Question);
    ExpectBeep(TBeepKind::Warning);
    ExpectBeep(TBeepKind::Question);
    // No Error beep was sounded, so this lookup fails. Beeps do not count as questions, which
    // ExpectNothingAsked confirms.
    EXPECT_NONFATAL_FAILURE(ExpectBeep(TBeepKind::Error), "Signalton");
    ExpectNothingAsked();
    EXPECT_EQ(MsgLog().size(), 2);
}

TEST(MsgResponder, TheRecordHoldsWhatWasAsked)
{
    ExpectQuestion(QStringLiteral("Yes"));
    // The help context 7 adds msgHilfe to the two buttons asked for. With no Cancel among them, No
    // becomes the cancel value.
    MessageDlgPos(QStringLiteral("Weiter ?"), mtWarning, mbYes | mbNo, 7, 10, 20);
    ShowMessage(QStringLiteral("Hallo"));
    ASSERT_EQ(MsgLog().size(), 2);
    const MsgRequest& Q = MsgLog()[0];
    EXPECT_EQ(Q.Kind, MsgRequest::TKind::Message);
    EXPECT_EQ(Q.Caption, QStringLiteral("Warnung"));
    EXPECT_EQ(std::get<int>(Q.Icon), msgIconWarnung);
    EXPECT_EQ(Q.ButtonValues(), (QList<int>{msgJa, msgNein, msgHilfe}));
    EXPECT_EQ(Q.DefaultButton, msgJa);
    EXPECT_EQ(Q.CancelButton, msgNein);
    EXPECT_EQ(Q.HelpContext, 7);
    EXPECT_EQ(Q.X, 10);
    EXPECT_EQ(Q.Y, 20);
    const MsgRequest& M = MsgLog()[1];
    EXPECT_EQ(M.Caption, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(std::get<int>(M.Icon), msgNoPicture);
    EXPECT_EQ(M.ButtonValues(), QList<int>{msgOk});
}

TEST(MsgResponder, TypesGiveTheirCaptionsAndIcons)
{
    const struct { TMsgDlgType Type; const char* Caption; int Icon; } Cases[] = {
        {mtWarning, "Warnung", msgIconWarnung}, {mtError, "Fehler", msgIconStop},
        {mtInformation, "Information", msgIconInfo}, {mtConfirmation, "Bestätigen", msgIconFrage},
    };
    // A lone OK needs no queued answer, so the four calls run through and are recorded in the
    // order of Cases, which the index below relies on.
    for (const auto& c : Cases)
        MessageDlg(QStringLiteral("Text"), c.Type, mbOK);
    ASSERT_EQ(MsgLog().size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(MsgLog()[i].Caption, QString::fromUtf8(Cases[i].Caption));
        EXPECT_EQ(std::get<int>(MsgLog()[i].Icon), Cases[i].Icon);
    }
}

class ShowCounter : public QObject {
public:
    int Shown = 0;
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // Installed on the application, the filter sees events before their receivers do.
        // isWidgetType leaves out QWindow, which gets Show events of its own.
        if (Event->type() == QEvent::Show && Watched->isWidgetType())
            ++Shown;
        return false;
    }
};

TEST(MsgResponder, NoWindowIsEverCreatedWhileItIsInstalled)
{
    ShowCounter Counter;
    qApp->installEventFilter(&Counter);
    ExpectQuestion(QStringLiteral("Yes"));
    ExpectQuestion(QStringLiteral("=x"));
    MessageDlg(QStringLiteral("Frage"), mtConfirmation, mbYesNoCancel);
    InputBox(QStringLiteral("Titel"), QStringLiteral("Eingabe"), QString());
    ShowMessage(QStringLiteral("Meldung"));
    EXPECT_EQ(MsgTime(QStringLiteral("Titel"), QStringLiteral("Bitte warten"), msgNoPicture,
                      msgKeinButton, 60000), msgEnde);
    MsgShow(QVariant(3));
    MessageBeep(TBeepKind::Error);
    EXPECT_NONFATAL_FAILURE(MessageDlg(QStringLiteral("Unerwartet"), mtWarning, mbOKCancel), "Unerwartet");
    qApp->removeEventFilter(&Counter);
    EXPECT_EQ(Counter.Shown, 0);
    // The beep and the unanswered question count too: two answered questions, ShowMessage,
    // MsgTime, MsgShow, one beep and one unexpected question make seven.
    EXPECT_EQ(MsgLog().size(), 7);
}

// Runs in the child process. A ChildSay is one line for the parent, so the order here must match
// both the answer file and the parent's ReadLine calls.
QUORBEL_CHILD_ENTRY(AnswersFromFile)
{
    ChildSay(QString::number(MessageDlg(QStringLiteral("Änderungen speichern ?"), mtConfirmation,
                                        mbYesNoCancel)));
    ChildSay(InputBox(QStringLiteral("Name"), QStringLiteral("Name:"), QString()));
    QString Password;
    MsgInp(QStringLiteral("Kennwort"), QStringLiteral("Kennwort:"), msgNoPicture, {msgOk, msgAbbrechen},
           {}, msgOk, msgAbbrechen, TMsgCharCase::Normal, QLatin1Char('*'), 0, Password);
    ChildSay(Password);
    ShowMessage(QStringLiteral("Fertig\rZeile 2\r\nZeile 3"));
    MessageBeep(TBeepKind::Warning);
    ChildSay(QString::number(MessageDlg(QStringLiteral("Noch eine ?"), mtConfirmation, mbYesNoCancel)));
    return 0;
}

TEST(MsgResponder, AProcessAnswersFromItsFileAndWritesTheTranscript)
{
    TempTree Tree;
    const QString Answers = Tree.Path(QStringLiteral("answers.txt"));
    const QString Transcript = Tree.Path(QStringLiteral("transcript.txt"));
    // One answer per line, with a tab before the text the question must contain.
    WriteFileBytes(Answers, QStringLiteral("Yes\tspeichern\n=Hans\n=geheim\n").toUtf8());
    // The child inherits the environment at its start, so the variables are set before it and
    // removed right after. Removing them ahead of the ASSERT keeps them from lingering for later
    // tests even if the start failed.
    qputenv("QUORBEL_TEST_ANSWERS", Answers.toLocal8Bit());
    qputenv("QUORBEL_TEST_TRANSCRIPT", Transcript.toLocal8Bit());
    ChildProcess Child;
    const bool Started = Child.Start(QStringLiteral("AnswersFromFile"));
    qunsetenv("QUORBEL_TEST_ANSWERS");
    qunsetenv("QUORBEL_TEST_TRANSCRIPT");
    ASSERT_TRUE(Started);
    EXPECT_EQ(Child.ReadLine(10000), QString::number(mrYes));
    EXPECT_EQ(Child.ReadLine(10000), QStringLiteral("Hans"));
    EXPECT_EQ(Child.ReadLine(10000), QStringLiteral("geheim"));
    EXPECT_EQ(Child.ReadLine(10000), QString::number(mrCancel));
    // The transcript is read after the child has ended, when it can add nothing more to it.
    ASSERT_TRUE(Child.WaitForExit(10000));
    // The password appears as three stars although "geheim" has six letters, so its length does
    // not show either. Line breaks are written out, and the unanswered question is listed too.
    EXPECT_EQ(QString::fromUtf8(ReadFileBytes(Transcript)),
              QStringLiteral("MSG: Änderungen speichern ? => Yes\n"
                             "MSG: Name: => =Hans\n"
                             "MSG: Kennwort: => =***\n"
                             "MSG: Fertig\\rZeile 2\\r\\nZeile 3 => OK\n"
                             "BEEP: warning\n"
                             "UNEXPECTED: Noch eine ?\n"));
}

}  // namespace
