// The search and replace dialog: options and title rules, its set-up per
// format, modal and modeless runs, the follow-up questions, where it steps
// aside, and the text search.
#include "lib/jximports/controls/JXSearchReplaceDlg.h"

#include "lib/jximports/controls/JXGroupBox.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/uMsgIO.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The fixture holds one dialog component, whose options, format and texts are set before a form is
// built from them. Tests either build TfrmJXSRDEditor directly to look at its controls, or call
// Execute() and press buttons on the form it opens. A modeless form is reached through Dlg.Form()
// and stays until a search ends it, while a modal one is handed to a runner the test installs.
// Results come back through OnExecute and, after a confirmed run, through the texts and histories
// in Dlg. The TextSearch cases at the end need no dialog.
class SearchDialog : public testing::Test {
protected:
    // The runner is set for the whole program, and the tests' runners capture local variables by
    // reference. Left in place, it would be called by a later test after those variables are gone.
    // TearDown also runs when an assertion ends a test early.
    void TearDown() override { SetSRDModalRunner(nullptr); }
    TJXSearchReplaceDlg Dlg;
};

}  // namespace

TEST_F(SearchDialog, WritingOptionsDropsReplaceAllAndTheTitleFollowsTheFormat)
{
    EXPECT_EQ(Dlg.Options(), (TJXSRDOptions{ckMakeSure, opShowReplaceAll}));
    // opReplaceAll describes how a run was ended and is not a setting, so writing it has no
    // effect.
    Dlg.SetOptions({ckMatchCase, opReplaceAll});
    EXPECT_EQ(Dlg.Options(), TJXSRDOptions{ckMatchCase});

    EXPECT_EQ(Dlg.Title, QStringLiteral("Text suchen"));
    Dlg.SetFormat(dlgReplace);
    EXPECT_EQ(Dlg.Title, QStringLiteral("Text ersetzen"));
    Dlg.SetFormat(dlgSearch);
    EXPECT_EQ(Dlg.Title, QStringLiteral("Text suchen"));
    // A title of the program's own no longer matches the standard text, and changing the format
    // then leaves it alone.
    Dlg.Title = QStringLiteral("Befund suchen");
    Dlg.SetFormat(dlgReplace);
    EXPECT_EQ(Dlg.Title, QStringLiteral("Befund suchen"));
}

TEST_F(SearchDialog, TheFormIsLaidOutForItsFormatAndOptions)
{
    Dlg.SetOptions({chBackward, noDisableRange, opShowReplaceAll});
    Dlg.SearchTexts = {QStringLiteral("Krone"), QStringLiteral("Brücke")};
    Dlg.SearchText = QStringLiteral("Krone");
    // Built directly and not through Execute(), so the controls can be read without running the
    // dialog.
    TfrmJXSRDEditor Search(&Dlg);
    EXPECT_EQ(Search.size(), QSize(380, 226));
    EXPECT_EQ(Search.windowTitle(), QStringLiteral("Text suchen"));
    EXPECT_TRUE(Search.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Search.btnOK->text(), QStringLiteral("&Suchen"));
    // isHidden() tells whether a control was hidden itself. isVisible() would be false for all of
    // them, because the form has not been shown.
    EXPECT_TRUE(Search.pnlReplaceText->isHidden());
    // The options ask for this button, but the search format has no use for it and keeps it
    // hidden.
    EXPECT_TRUE(Search.btnReplaceAll->isHidden());
    EXPECT_TRUE(Search.btnHelp->isHidden());
    EXPECT_EQ(Search.grpOptions->Items().size(), 2);
    EXPECT_EQ(Search.grpOptions->height(), 60);
    // Buttons are set from the right edge: 8 pixels of margin and 85 of width put the first at
    // 287. The next stands 93 further left, its width plus a gap of 8, at 194. Hidden buttons take
    // no place in the row.
    EXPECT_EQ(Search.btnCancel->x(), 380 - 8 - 85);
    EXPECT_EQ(Search.btnOK->x(), 380 - 8 - 85 - 93);
    EXPECT_EQ(Search.btnOK->width(), 85);
    EXPECT_EQ(Search.cbxSearchText->count(), 2);
    EXPECT_EQ(Search.cbxSearchText->currentText(), QStringLiteral("Krone"));
    // Index 1 stands for backward, taken from chBackward.
    EXPECT_EQ(Search.grpDirection->ItemIndex(), 1);
    // The range group is switched off when noDisableRange is among the options.
    EXPECT_FALSE(Search.grpRange->isEnabled());
    // Replace-all is reported only while its button shows, which it does not here.
    EXPECT_EQ(Search.CurrentOptions(), (TJXSRDOptions{chBackward, noDisableRange}));
    RenderCheck::Pin(Search);
    RenderCheck::SaveForReview(RenderCheck::Render(Search), QStringLiteral("search_dialog"));

    // Format and options are changed before the second form is built, as a form is set up from
    // them.
    Dlg.SetFormat(dlgReplace);
    Dlg.SetOptions({ckMakeSure, opShowReplaceAll, opShowHelp});
    TfrmJXSRDEditor Replace(&Dlg);
    EXPECT_EQ(Replace.size(), QSize(380, 247));
    EXPECT_EQ(Replace.windowTitle(), QStringLiteral("Text ersetzen"));
    EXPECT_EQ(Replace.btnOK->text(), QStringLiteral("&Ersetzen"));
    EXPECT_FALSE(Replace.pnlReplaceText->isHidden());
    // The third box reflects ckMakeSure. The search form above has just two boxes, so this index
    // exists only for replacing.
    EXPECT_TRUE(Replace.grpOptions->GetState(2));
    const int Lefts[] = {Replace.btnHelp->x(), Replace.btnCancel->x(), Replace.btnReplaceAll->x(), Replace.btnOK->x()};
    // All four buttons show now. From the right they stand 93 apart, 287, 194, 101 and 8, which
    // leaves the same margin of 8 on the left.
    EXPECT_EQ(Lefts[0], 287);
    EXPECT_EQ(Lefts[1], 194);
    EXPECT_EQ(Lefts[2], 101);
    EXPECT_EQ(Lefts[3], 8);
    RenderCheck::Pin(Replace);
    RenderCheck::SaveForReview(RenderCheck::Render(Replace), QStringLiteral("replace_dialog"));
}

TEST_F(SearchDialog, AModelessSearchWhoseHandlerClearsContinueClosesAfterOneSearch)
{
    QStringList Calls;
    bool Stop = false;
    Dlg.OnExecute = [&](TJXSearchReplaceDlg*, const QString& S, const QString& R, TJXSRDOptions O, bool& Continue) {
        // Each call is written down as search text, replace text and the incoming Continue,
        // "weiter" for true and "ende" for false, with "alle" added for a replace-all. A plain
        // search for "ab" gives "ab||weiter". Continue is recorded before the handler may clear
        // it.
        Calls << S + QLatin1Char('|') + R + QLatin1Char('|') + (Continue ? "weiter" : "ende") +
                     (O.Contains(opReplaceAll) ? "|alle" : "");
        if (Stop)
            Continue = false;
    };
    int Closed = 0;
    Dlg.OnClose = [&Closed](QObject*) { ++Closed; };
    ASSERT_TRUE(Dlg.Execute());
    // The options do not contain opModalDialog, so Execute() returns at once with the form open,
    // and the test works on it from outside.
    TfrmJXSRDEditor* Form = Dlg.Form();
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->isVisible());
    Form->cbxSearchText->setEditText(QStringLiteral("ab"));
    Form->btnOK->click();
    EXPECT_EQ(Calls, QStringList{QStringLiteral("ab||weiter")});
    EXPECT_EQ(Dlg.Form(), Form);   // Continue stayed: the dialog stays open

    // Execute while it is open only brings it to the front.
    EXPECT_FALSE(Dlg.Execute());
    EXPECT_EQ(Dlg.Form(), Form);

    Stop = true;
    // The same form serves for a second search. This time the handler clears Continue, and the
    // form closes after that one call.
    Form->cbxSearchText->setEditText(QStringLiteral("cd"));
    Form->btnOK->click();
    EXPECT_EQ(Calls.size(), 2);
    EXPECT_EQ(Dlg.Form(), nullptr);
    EXPECT_EQ(Closed, 1);
    EXPECT_EQ(Dlg.SearchText, QStringLiteral("cd"));
    // The latest search text stands first in the history.
    EXPECT_EQ(Dlg.SearchTexts, (QStringList{QStringLiteral("cd"), QStringLiteral("ab")}));
    // Deferred deletions are not carried out by ordinary event processing outside an event loop.
    // Sending them here destroys a form released that way before the test ends.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SearchDialog, AModelessReplaceAllReportsItWithoutContinueAndCloses)
{
    Dlg.SetFormat(dlgReplace);
    QStringList Calls;
    Dlg.OnExecute = [&](TJXSearchReplaceDlg*, const QString& S, const QString& R, TJXSRDOptions O, bool& Continue) {
        Calls << S + QLatin1Char('|') + R + QLatin1Char('|') + (Continue ? "weiter" : "ende") +
                     (O.Contains(opReplaceAll) ? "|alle" : "");
    };
    ASSERT_TRUE(Dlg.Execute());
    Dlg.Form()->cbxSearchText->setEditText(QStringLiteral("Krone"));
    Dlg.Form()->cbxReplaceText->setEditText(QStringLiteral("Brücke"));
    Dlg.Form()->btnReplaceAll->click();
    // Replace-all handles everything in one call, so Continue already arrives as false and the
    // form closes although the handler does not touch it.
    EXPECT_EQ(Calls, QStringList{QStringLiteral("Krone|Brücke|ende|alle")});
    EXPECT_EQ(Dlg.Form(), nullptr);
    EXPECT_EQ(Dlg.ReplaceTexts, QStringList{QStringLiteral("Brücke")});
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SearchDialog, AModalRunAppliesOnceAfterItsButtonAndNotAfterCancel)
{
    Dlg.SetOptions({opModalDialog, opShowReplaceAll});
    Dlg.SetFormat(dlgReplace);
    QStringList Calls;
    Dlg.OnExecute = [&](TJXSearchReplaceDlg*, const QString& S, const QString& R, TJXSRDOptions O, bool& Continue) {
        Calls << S + QLatin1Char('|') + R + QLatin1Char('|') + (Continue ? "weiter" : "ende") +
                     (O.Contains(opReplaceAll) ? "|alle" : "");
    };
    bool UseCancel = false;
    // The runner takes the place of the modal loop, which would otherwise block the test. It fills
    // in the form, presses a button and returns the result the form then holds. UseCancel is
    // captured by reference, so the same runner serves both runs.
    SetSRDModalRunner([&](TfrmJXSRDEditor& F) {
        F.cbxSearchText->setEditText(QStringLiteral("alt"));
        F.cbxReplaceText->setEditText(QStringLiteral("neu"));
        QPushButton* B = UseCancel ? F.btnCancel : F.btnReplaceAll;
        B->click();
        return F.ModalResult();
    });
    EXPECT_TRUE(Dlg.Execute());
    EXPECT_EQ(Calls, QStringList{QStringLiteral("alt|neu|ende|alle")});
    // After a modal run no form is left behind, whatever button ended it.
    EXPECT_EQ(Dlg.Form(), nullptr);
    EXPECT_EQ(Dlg.ReplaceText, QStringLiteral("neu"));
    UseCancel = true;
    EXPECT_FALSE(Dlg.Execute());
    // Still the one call from the first run: Cancel did not reach the handler, although texts had
    // been entered.
    EXPECT_EQ(Calls.size(), 1);
}

TEST_F(SearchDialog, AModalDialogClosedWithCancelKeepsTheTextsAndHistories)
{
    Dlg.SetFormat(dlgReplace);
    Dlg.SetOptions({opModalDialog, opShowReplaceAll});
    Dlg.SearchText = QStringLiteral("Krone");
    Dlg.ReplaceText = QStringLiteral("Brücke");
    Dlg.SearchTexts = {QStringLiteral("Krone")};
    SetSRDModalRunner([&](TfrmJXSRDEditor& F) {
        F.show();
        // Selecting first makes the typed text replace the old one, so the field really differs
        // from what Dlg holds when Cancel is pressed.
        F.cbxSearchText->lineEdit()->selectAll();
        QTest::keyClicks(F.cbxSearchText->lineEdit(), QStringLiteral("Inlay"));
        F.cbxReplaceText->lineEdit()->selectAll();
        QTest::keyClicks(F.cbxReplaceText->lineEdit(), QStringLiteral("Teilkrone"));
        QTest::mouseClick(F.btnCancel, Qt::LeftButton);
        return F.ModalResult();
    });
    EXPECT_FALSE(Dlg.Execute());
    EXPECT_EQ(Dlg.SearchText, QStringLiteral("Krone"));
    EXPECT_EQ(Dlg.ReplaceText, QStringLiteral("Brücke"));
    EXPECT_EQ(Dlg.SearchTexts, QStringList{QStringLiteral("Krone")});
    // The history was empty before, and a cancelled run adds nothing to it.
    EXPECT_TRUE(Dlg.ReplaceTexts.isEmpty());
}

TEST_F(SearchDialog, TheFollowUpQuestionsAskWithTheirTextsAndAnswerWithTheirCodes)
{
    Dlg.SearchText = QStringLiteral("Krone");
    Dlg.ReplaceText = QStringLiteral("Brücke");
    // This message needs no scripted answer and returns mrOk. Its beep is checked after the call,
    // while the answers to the questions below are given before theirs.
    EXPECT_EQ(Dlg.ShowDlgNotFound(0, true), mrOk);
    ExpectBeep(TBeepKind::Information);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Soll die Suche am Anfang wiederholt werden?"));
    EXPECT_EQ(Dlg.ShowDlgAskBegin(0, false), mrYes);
    ExpectQuestion(QStringLiteral("No"));
    // The first argument arrives as the help context, and this call shows the help button, which
    // the one before it did not.
    EXPECT_EQ(Dlg.ShowDlgAskBegin(12, true), mrNo);
    ExpectQuestion(QStringLiteral("All"));
    EXPECT_EQ(Dlg.ShowDlgMakeSure(0, true, QRect(300, 500, 100, 20), true), mrAll);
    ExpectQuestion(QStringLiteral("Cancel"));
    EXPECT_EQ(Dlg.ShowDlgMakeSure(0, false, QRect(), false), mrCancel);
    ExpectBeep(TBeepKind::Question);

    // The log also holds the beeps. Without them the five messages stand in the order of the calls
    // above.
    const QList<MsgRequest> Asked = [] {
        QList<MsgRequest> L;
        for (const MsgRequest& R : MsgLog())
            if (R.Kind != MsgRequest::TKind::Beep)
                L << R;
        return L;
    }();
    ASSERT_EQ(Asked.size(), 5);
    EXPECT_EQ(Asked[0].Text, QStringLiteral("Suchtext \"Krone\" nicht gefunden!"));
    EXPECT_EQ(Asked[1].Text,
              QStringLiteral("Suchtext \"Krone\" nicht gefunden!\rSoll die Suche am Anfang wiederholt werden?"));
    EXPECT_FALSE(Asked[1].Buttons.contains(TMsgButton(msgHilfe)));
    EXPECT_TRUE(Asked[2].Buttons.contains(TMsgButton(msgHilfe)));
    EXPECT_EQ(Asked[2].HelpContext, 12);
    EXPECT_EQ(Asked[3].Text, QStringLiteral("Soll dieses Vorkommen von \"Krone\"\rdurch \"Brücke\" ersetzt werden?"));
    EXPECT_TRUE(Asked[3].Buttons.contains(TMsgButton(msgAlle)));
    EXPECT_FALSE(Asked[4].Buttons.contains(TMsgButton(msgAlle)));
    // The confirmation steps aside above the found text.
    EXPECT_EQ(Asked[3].Y, 500 - 130 - 20);
    EXPECT_EQ(Asked[3].X, 300 + (100 - 360) / 2);
    // An empty rectangle names no place to avoid, so the box is centred.
    EXPECT_EQ(Asked[4].Y, msgCentred);
}

TEST_F(SearchDialog, StayAwayPlacesTheDialogAboveOrBelowTheFoundText)
{
    const QSize S(380, 247);
    struct Case { const char* Name; QRect Rect; QPoint Expected; };
    // The dialog goes above the text if it fits: 500 - 247 - 20 = 233. For a text at 100 that
    // would be -167, so it goes below, at 100 + 30 + 20 = 150. A height of 0 counts as 20, which
    // gives 140. Sideways it is centred on the text, 300 - 140 = 160, but not further left than
    // 10: the last case would give -175.
    const Case Cases[] = {
        {"room above", QRect(300, 500, 100, 20), {300 + (100 - 380) / 2, 500 - 247 - 20}},
        {"no room above", QRect(300, 100, 100, 30), {160, 150}},
        {"without height", QRect(300, 100, 100, 0), {160, 140}},
        {"too far left", QRect(5, 500, 20, 20), {10, 233}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TJXSearchReplaceDlg::StayAwayPos(c.Rect, S), c.Expected);
    }
    ASSERT_TRUE(Dlg.Execute());
    const QPoint Before = Dlg.Form()->pos();
    // An empty rectangle leaves the dialog where it is.
    Dlg.StayAway(QRect());
    EXPECT_EQ(Dlg.Form()->pos(), Before);
    Dlg.StayAway(QRect(400, 600, 100, 20));
    // Measured with frameGeometry(), so the title bar and borders count and do not cover the text.
    EXPECT_EQ(Dlg.Form()->frameGeometry().top(), 600 - Dlg.Form()->frameGeometry().height() - 20);
    Dlg.Form()->btnCancel->click();
    EXPECT_EQ(Dlg.Form(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(TextSearch, FindsTheFirstMatchByCaseWordsAndDirection)
{
    struct Case {
        const char* Name;
        const char* Text;
        const char* Search;
        TJXSRDOptions Options;
        // Count is the number of characters searched from Start, with -1 for no limit. Start is an
        // index, and -1 means the end when searching backward. Expected is the index of the match,
        // or -1 for none.
        int Count, Start, Expected;
    };
    // A match must lie wholly inside the counted part. In "ab xx ab" from 1, four characters cover
    // "b xx" and find nothing, while seven reach exactly to the end of the "ab" at 6. A count that
    // runs past the text finds nothing either; it is not shortened to fit. Backward from 5 the
    // match at 6 is out of reach, so the one at 3 is found.
    const Case Cases[] = {
        {"plain", "Krone und Brücke", "und", {}, -1, 0, 6},
        {"case-insensitive", "Krone und Brücke", "BRÜCKE", {}, -1, 0, 10},
        {"umlauts fold without match case", "GRÜN grün", "grün", {}, -1, 0, 0},
        {"umlauts kept apart with match case", "GRÜN grün", "grün", {ckMatchCase}, -1, 0, 5},
        {"match case", "Abc abc", "abc", {ckMatchCase}, -1, 0, 4},
        {"whole words", "xab ab", "ab", {ckWholeWords}, -1, 0, 4},
        {"umlaut is a word character", "Äab ab", "ab", {ckWholeWords}, -1, 0, 4},
        {"punctuation delimits", "(ab)", "ab", {ckWholeWords}, -1, 0, 1},
        {"no whole word", "xab abx", "ab", {ckWholeWords}, -1, 0, -1},
        {"from start", "ab ab ab", "ab", {}, -1, 1, 3},
        {"backward from the end", "ab ab ab", "ab", {chBackward}, -1, -1, 6},
        {"backward from a start", "ab ab ab", "ab", {chBackward}, -1, 5, 3},
        {"count limits", "ab xx ab", "ab", {}, 4, 1, -1},
        {"count just reaching", "ab xx ab", "ab", {}, 7, 1, 6},
        {"count beyond the text", "ab", "ab", {}, 3, 0, -1},
        {"search longer than count", "abc", "abc", {}, 2, 0, -1},
        {"empty search", "abc", "", {}, -1, 0, -1},
        {"empty text", "", "a", {}, -1, 0, -1},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        // The texts are converted from UTF-8 first, so indexes count characters and not bytes: the
        // "grün" after "GRÜN " is at 5, although six bytes precede it.
        EXPECT_EQ(TJXSearchReplaceDlg::TextSearch(QString::fromUtf8(c.Text), QString::fromUtf8(c.Search), c.Options,
                                                  c.Count, c.Start),
                  c.Expected);
    }
}
