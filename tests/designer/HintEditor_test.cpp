// The two hint dialogs, driven through their handlers offscreen.
#include "tools/designer/editors/Editors.h"
#include "tools/designer/editors/HintEditor.h"

#include "lib/jximports/system/MsgBox.h"

#include "tests/designer/DialogDriver.h"
#include "tests/support/RenderCheck.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace DesignTime;

namespace {
// Hints separate their lines with CR, while QPlainTextEdit works with "\n"; the dialog has to
// convert in both directions.
const QChar CR(13);

}  // namespace

TEST(HintEditor, LayoutAndTexts)
{
    TfrmHintEditor Dialog;
    EXPECT_EQ(Dialog.windowTitle(), "Hint Editor");
    // Wider only where the title bar needs it for the title.
    EXPECT_EQ(Dialog.height(), 179);
    EXPECT_EQ(Dialog.width(), std::max(267, TitleWidth(Dialog)));
    EXPECT_EQ(Dialog.font().family(), "Arial");
    EXPECT_EQ(Dialog.font().pixelSize(), 12);
    EXPECT_EQ(Dialog.memTip->geometry(), QRect(8, 24, 253, 53));
    EXPECT_EQ(Dialog.txtHint->geometry(), QRect(8, 100, 253, 23));
    EXPECT_EQ(Dialog.txtHint->maxLength(), 100);
    EXPECT_EQ(Dialog.btnCopy->text(), "Kopieren");
    EXPECT_EQ(Dialog.btnCopy->geometry(), QRect(9, 136, 73, 29));
    EXPECT_EQ(Dialog.btnOK->geometry(), QRect(95, 136, 73, 29));
    EXPECT_EQ(Dialog.btnCancel->geometry(), QRect(173, 136, 88, 29));
    Dialog.memTip->setPlainText(QString(300, 'x'));
    // QPlainTextEdit has no maximum length of its own, unlike the QLineEdit below it, so the
    // dialog itself must cut the 300 characters down to 255.
    EXPECT_EQ(Dialog.memTip->toPlainText().size(), 255);
    Dialog.SetHint(QStringLiteral("Speichert den Beleg|Den Beleg speichern"));
    RenderCheck::SaveForReview(Dialog.grab().toImage(), "designer_hint_editor");
}

TEST(HintEditor, SplitsTheHintAndGivesItBack)
{
    TfrmHintEditor Dialog;
    Dialog.SetHint("Tipp|Status");
    EXPECT_EQ(Dialog.memTip->toPlainText(), "Tipp");
    EXPECT_EQ(Dialog.txtHint->text(), "Status");
    EXPECT_EQ(Dialog.Hint(), "Tipp|Status");
    // A two-line tip and "Kopieren".
    TfrmHintEditor Copy;
    Copy.SetHint(QStringLiteral("eins") + CR + QStringLiteral("zwei"));
    EXPECT_EQ(Copy.memTip->toPlainText(), "eins\nzwei");
    // Without a "|" the whole hint is the tip, and the status line stays empty.
    EXPECT_EQ(Copy.txtHint->text(), "");
    Copy.btnCopyClick();
    EXPECT_EQ(Copy.result(), QDialog::Accepted);
    // The copy button fills the status line from the tip and accepts in one step. A line edit
    // holds one line, so the break between "eins" and "zwei" becomes a space there but stays a CR
    // in the tip.
    EXPECT_EQ(Copy.Hint(), QStringLiteral("eins") + CR + QStringLiteral("zwei|eins zwei"));
}

TEST(HintEditor, AssignsToEverySelectedControlAndCancelKeepsIt)
{
    QWidget A, B;
    A.setToolTip("alt");
    B.setToolTip("auch alt");
    // The answer is set up before the editor is run, because RunHintEditor returns only once its
    // dialog has been closed.
    WhenShown<TfrmHintEditor>([](TfrmHintEditor& D) {
        D.txtHint->setText("Zeile");
        D.btnOK->click();
    });
    EXPECT_TRUE(RunHintEditor(nullptr, {&A, &B}, WriteDirect));
    for (QWidget* W : {&A, &B}) {
        // The dialog starts with the hint of the first control and writes its result to both, so
        // B's "auch alt" is replaced by A's "alt" although the tip was not edited.
        EXPECT_EQ(W->toolTip(), "alt");
        EXPECT_EQ(W->statusTip(), "Zeile");
    }
    WhenShown<TfrmHintEditor>([](TfrmHintEditor& D) {
        D.memTip->setPlainText("neu");
        D.btnCancel->click();
    });
    EXPECT_FALSE(RunHintEditor(nullptr, {&A}, WriteDirect));
    EXPECT_EQ(A.toolTip(), "alt");
}

// The trays and the window position are shared by successive forms. Resetting them before each
// test keeps tray texts of one test out of the next, which matters where a test relies on an empty
// tray.
class JXHintEditor : public ::testing::Test {
protected:
    void SetUp() override { TJXHintEditorForm::ResetSharedState(); }
};

TEST_F(JXHintEditor, LayoutAndTexts)
{
    TJXHintEditorForm Form;
    EXPECT_EQ(Form.windowTitle(), "Hint bearbeiten");
    EXPECT_EQ(Form.size(), QSize(632, 325));
    EXPECT_EQ(Form.btnUebernehmen->text(), "Übernehmen");
    EXPECT_EQ(Form.btnAnwenden->text(), "&Anwenden");
    EXPECT_EQ(Form.btnWiederrufen->text(), "&Wiederrufen");
    EXPECT_EQ(Form.btnAbbrechen->text(), "Abbrechen");
    EXPECT_EQ(Form.btnAnwenden->geometry(), QRect(172, 294, 140, 25));
    EXPECT_EQ(Form.btnAbbrechen->toolTip(), "Änderungen verwerfen und Formular schliessen (ESCAPE)");
    // A tray's number is the digit of its shortcuts, so the index passed to Tray() and the key
    // pressed must stay in step.
    EXPECT_EQ(Form.Tray(3)->toolTip(), "Ablage 3 (Kopieren: Strg-Shift-3 / Einfügen: Strg-3)");
    EXPECT_EQ(Form.Tray(0)->width(), 260);
    EXPECT_EQ(Form.edtHint->width(), 584);
    Form.SetHint("Kurz|Statuszeile");
    Form.Tray(1)->setText("Ablagetext");
    RenderCheck::SaveForReview(Form.grab().toImage(), "designer_jx_hint_editor");
}

TEST_F(JXHintEditor, SplitJoinApplyAndRevert)
{
    TJXHintEditorForm Form;
    Form.SetHint("a|b|c");
    EXPECT_EQ(Form.edtHint->text(), "a");
    // The hint is split at the first "|" only; later ones belong to the status text.
    EXPECT_EQ(Form.edtStatus->text(), "b|c");
    Form.edtStatus->clear();
    // An empty status text leaves out the "|" as well, so the result is "a" and not "a|".
    EXPECT_EQ(Form.JoinedText(), "a");
    Form.btnWiederrufenClick();
    EXPECT_EQ(Form.edtStatus->text(), "b|c");
    QStringList Applied;
    Form.OnApply = [&Applied](const QString& T) { Applied << T; };
    Form.edtHint->setText("neu");
    Form.btnAnwendenClick();
    // The revert above brought back the status "b|c", so applying joins it with the new tip.
    EXPECT_EQ(Applied, QStringList{"neu|b|c"});
    EXPECT_EQ(Form.CurrentText(), "neu|b|c");
    // Applied, then cancelled: the applied text stays.
    QWidget Target;
    Target.setToolTip("vorher");
    WhenShown<TJXHintEditorForm>([](TJXHintEditorForm& F) {
        F.edtHint->setText("angewandt");
        F.btnAnwenden->click();
        F.edtHint->setText("verworfen");
        F.btnAbbrechen->click();
    });
    // The result is true although the dialog ended with "Abbrechen", because a text was applied
    // before. Cancelling drops only what was typed after that, here "verworfen".
    EXPECT_TRUE(RunJXHintEditor(nullptr, &Target, WriteDirect));
    EXPECT_EQ(Target.toolTip(), "angewandt");
}

TEST_F(JXHintEditor, KeyboardOfTheTrays)
{
    TJXHintEditorForm Form;
    Form.SetHint("Hallo Welt");
    Form.show();
    // Without an active window the edits would not get the keyboard focus that the key handling
    // and the focusWidget() check below depend on.
    QApplication::setActiveWindow(&Form);
    Form.edtHint->setFocus();
    Form.edtHint->setSelection(0, 5);
    // Ctrl+Shift+4 copies the selection into tray 4.
    QTest::keyClick(Form.edtHint, Qt::Key_4, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Form.Tray(4)->text(), "Hallo");
    // With a German layout Shift+4 arrives as "$".
    Form.edtHint->setSelection(6, 4);
    QTest::keyClick(Form.edtHint, Qt::Key_Dollar, Qt::ControlModifier | Qt::ShiftModifier);
    // The second copy replaces the tray's "Hallo"; it is not appended.
    EXPECT_EQ(Form.Tray(4)->text(), "Welt");
    // Ctrl+4 inserts it at the caret.
    Form.edtHint->setCursorPosition(0);
    // Setting the caret to 0 also cleared the selection of "Welt"; with it still in place the
    // tray's text would have replaced it.
    QTest::keyClick(Form.edtHint, Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(Form.edtHint->text(), "WeltHallo Welt");
    // An empty tray inserts nothing.
    QTest::keyClick(Form.edtHint, Qt::Key_7, Qt::ControlModifier);
    EXPECT_EQ(Form.edtHint->text(), "WeltHallo Welt");
    // Ctrl+A selects all, Ctrl+N drops the selection.
    QTest::keyClick(Form.edtHint, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Form.edtHint->selectedText(), "WeltHallo Welt");
    QTest::keyClick(Form.edtHint, Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(Form.edtHint->hasSelectedText());
    // Ctrl+O reverts, Ctrl+S applies.
    QTest::keyClick(Form.edtHint, Qt::Key_O, Qt::ControlModifier);
    // Reverting goes back to the text given to SetHint and so takes out the "Welt" inserted from
    // tray 4.
    EXPECT_EQ(Form.edtHint->text(), "Hallo Welt");
    Form.edtStatus->setText("Status");
    QTest::keyClick(Form.edtHint, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Form.CurrentText(), "Hallo Welt|Status");
    // Code 30 is discarded.
    const QString Before = Form.edtHint->text();
    // The key code is 0, so the character in the event's text is all the handler can recognise it
    // by.
    QKeyEvent RecordSeparator(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(30)));
    QApplication::sendEvent(Form.edtHint, &RecordSeparator);
    EXPECT_EQ(Form.edtHint->text(), Before);
    // Down moves to the next control.
    Form.edtHint->setFocus();
    QTest::keyClick(Form.edtHint, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), Form.edtStatus);
}

// A tray keeps its selection when the user clicks back into the hint, and
// Ctrl+digit inserts only that part.
TEST_F(JXHintEditor, CtrlDigitInsertsTheTraysSelectedPart)
{
    TJXHintEditorForm Form;
    Form.SetHint("Hallo");
    Form.show();
    QApplication::setActiveWindow(&Form);
    QLineEdit* Tray = Form.Tray(3);
    Tray->setText("Zahnersatz Krone");
    QTest::mouseClick(Tray, Qt::LeftButton);
    QTest::keyClick(Tray, Qt::Key_End);
    // From the end of the text, five steps to the left with Shift select the five letters of
    // "Krone".
    for (int I = 0; I < 5; ++I)
        QTest::keyClick(Tray, Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(Tray->selectedText(), "Krone");
    QTest::mouseClick(Form.edtHint, Qt::LeftButton, Qt::NoModifier, QPoint(2, 5));
    ASSERT_EQ(QApplication::focusWidget(), Form.edtHint);
    // A plain QLineEdit drops its selection when a click moves the focus elsewhere, so the tray
    // has to preserve it.
    EXPECT_EQ(Tray->selectedText(), "Krone");
    Form.edtHint->setCursorPosition(5);
    QTest::keyClick(Form.edtHint, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(Form.edtHint->text(), "HalloKrone");
}

TEST_F(JXHintEditor, DropsBetweenTraysAndEdits)
{
    TJXHintEditorForm Form;
    Form.SetHint("abcdef");
    Form.Tray(2)->setText("XY");
    // Dropped at the width of "abc": the caret goes after "abc".
    const int X = QFontMetrics(Form.font()).horizontalAdvance("abc");
    // A selection would be replaced by the drop, and the position X would not be tested.
    Form.edtHint->deselect();
    Form.DropOnEdit(Form.edtHint, Form.Tray(2), X);
    EXPECT_EQ(Form.edtHint->text(), "abcXYdef");
    // A selection in the target is replaced.
    Form.edtHint->setSelection(0, 3);
    Form.DropOnEdit(Form.edtHint, Form.Tray(2), 0);
    EXPECT_EQ(Form.edtHint->text(), "XYXYdef");
    // A tray takes the edit's selection, or its whole text.
    Form.edtHint->setSelection(4, 3);
    Form.DropOnTray(Form.Tray(5), Form.edtHint);
    // Characters 4 to 6 of "XYXYdef" are "def".
    EXPECT_EQ(Form.Tray(5)->text(), "def");
    Form.edtHint->deselect();
    Form.DropOnTray(Form.Tray(5), Form.edtHint);
    // The drop overwrites the "def" the tray already held.
    EXPECT_EQ(Form.Tray(5)->text(), "XYXYdef");
}

TEST_F(JXHintEditor, TraysAndPositionSurviveReopening)
{
    // Kept outside the block, because the first form must be destroyed before the second is built:
    // the state has to outlive the form, not merely be shared by two open ones.
    QPoint Where;
    {
        TJXHintEditorForm First;
        First.Tray(9)->setText("bleibt");
        First.move(40, 50);
        Where = First.pos();
        // Cancelling discards the hint but not the trays or the position.
        First.reject();
    }
    TJXHintEditorForm Second;
    EXPECT_EQ(Second.Tray(9)->text(), "bleibt");
    EXPECT_EQ(Second.pos(), Where);
}
