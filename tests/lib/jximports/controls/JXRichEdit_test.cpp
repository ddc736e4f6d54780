// The rich edit's helpers between indexes, points and the layout's lines,
// its undo helpers and its scroll events.
#include "lib/jximports/controls/JXRichEdit.h"

#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// The fixture shows a small, wrapping editor with a known text, and its tests move the cursor, ask
// for points or scroll, then compare the helpers with what Qt's own document, cursor and scroll
// bars report. The text is chosen for its indexes: the first paragraph takes 0 to 10 with its
// break at 11, the second starts at 12 and the last at 73. The RichEditSettings tests build their
// own editors instead and act through simulated keys, or read the palette. Line counts depend on
// the font, so they are asked for and not fixed.
class RichEdit : public testing::Test {
protected:
    void SetUp() override
    {
        RenderCheck::Pin(Edit);
        // Narrow enough to wrap the sixty characters of the second paragraph, and low enough that
        // the text does not fit without scrolling.
        Edit.resize(200, 50);
        Edit.setLineWrapMode(QTextEdit::WidgetWidth);
        // Three paragraphs; the second wraps into several lines.
        Edit.setPlainText(QStringLiteral("Erste Zeile\n") + QStringLiteral("xxxxxxxxx ").repeated(6) +
                          QStringLiteral("\nLetzte"));
        Edit.show();
        // The editor is shown and its events are run before a test starts, so that line counts,
        // points and scroll ranges come from a finished layout.
        QApplication::processEvents();
    }
    TJXRichEdit Edit;
};

}  // namespace

TEST_F(RichEdit, LinesAreTheLayoutsLinesWithWrappedOnesCounted)
{
    Edit.SetCurLine(0);
    EXPECT_EQ(Edit.GetCurLine(), 0);
    EXPECT_EQ(Edit.textCursor().position(), 0);
    // The number of lines depends on the font, so it is taken from the layout. The assertion makes
    // sure the paragraph wraps at all, without which the rest would prove nothing.
    const int Wrapped = Edit.document()->findBlockByNumber(1).layout()->lineCount();
    ASSERT_GT(Wrapped, 1);
    const int Last = 1 + Wrapped;   // the line of "Letzte"
    Edit.SetCurLine(Last);
    EXPECT_EQ(Edit.GetCurLine(), Last);
    EXPECT_EQ(Edit.textCursor().position(), Edit.document()->findBlockByNumber(2).position());
    Edit.SetCurChar(3);
    EXPECT_EQ(Edit.GetCurChar(), 3);
    EXPECT_EQ(Edit.textCursor().position(), Edit.document()->findBlockByNumber(2).position() + 3);
    Edit.SetCurChar(99);   // at most the line's end
    // "Letzte" has six letters, so 99 ends up behind the last one.
    EXPECT_EQ(Edit.GetCurChar(), 6);
    // The second line of the wrapped paragraph starts inside it.
    Edit.SetCurLine(2);
    const int Start = Edit.textCursor().position();
    EXPECT_GT(Start, Edit.document()->findBlockByNumber(1).position());
    EXPECT_EQ(Edit.GetCurChar(), 0);
    // The cursor moves above may have scrolled the view, so it is put back to the top first.
    Edit.verticalScrollBar()->setValue(0);
    EXPECT_EQ(Edit.GetFirstVisibleLine(), 0);
    // How many lines fit depends on the font, so only bounds are checked.
    EXPECT_GE(Edit.GetLastVisibleLine(), 1);
    EXPECT_LE(Edit.GetLastVisibleLine(), Last);
}

TEST_F(RichEdit, IndexesAndPointsMeetAndTheTextRectIsAsHighAsTheFont)
{
    // The start, the middle of a word, the end of the first paragraph, the start of the second and
    // a place inside the wrapped one. 11 and 12 are neighbours in the text but lie on different
    // lines.
    for (int Index : {0, 3, 11, 12, 30}) {
        SCOPED_TRACE(Index);
        const QPoint P = Edit.PointAtIndex(Index);
        // The small offset moves the point off the exact edge and into the line, while it stays
        // nearest to the same index.
        EXPECT_EQ(Edit.IndexAtPoint(P + QPoint(1, 2)), Index);
    }
    const QRect R = Edit.GetTextRect(0, 5);
    EXPECT_EQ(R.topLeft(), Edit.PosAtIndex(0));
    // QRect::right() is the last column inside the rectangle, one less than left plus width, hence
    // the + 1.
    EXPECT_EQ(R.right() + 1, Edit.PosAtIndex(5).x());
    EXPECT_EQ(R.height(), QFontMetrics(Edit.font()).height());
}

TEST_F(RichEdit, UndoCanBeAskedDoneAndReset)
{
    Edit.ResetUndo();
    EXPECT_FALSE(Edit.CanUndo());
    // textCursor() returns a copy, but inserting through it changes the document itself. The text
    // lands at the start, where the cursor still stands.
    Edit.textCursor().insertText(QStringLiteral("neu "));
    EXPECT_TRUE(Edit.CanUndo());
    Edit.Undo();
    EXPECT_TRUE(Edit.toPlainText().startsWith(QStringLiteral("Erste")));
    // A new edit is needed here: after the undo there would be nothing left to take back, and the
    // last check would hold even without the reset.
    Edit.textCursor().insertText(QStringLiteral("neu "));
    Edit.ResetUndo();
    EXPECT_FALSE(Edit.CanUndo());
}

TEST_F(RichEdit, ScrollingFiresItsEventOncePerScrollAndStillScrolls)
{
    int V = 0, H = 0;
    Edit.OnVScroll = [&V](QObject*) { ++V; };
    Edit.OnHScroll = [&H](QObject*) { ++H; };
    // Without room to scroll no event would come, and the counts below would fail for the wrong
    // reason.
    ASSERT_GT(Edit.verticalScrollBar()->maximum(), 0);
    Edit.ScrollBy(0, 2);
    // One event for the whole call, although it scrolls by 2.
    EXPECT_EQ(V, 1);
    EXPECT_GT(Edit.verticalScrollBar()->value(), 0);
    EXPECT_GT(Edit.GetFirstVisibleLine(), 0);
    // Steps the bar as a click on its arrow would. The view has to be away from the top by now, or
    // the step up would change nothing.
    Edit.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(V, 2);
    EXPECT_EQ(H, 0);
}

// The published editing settings as the user meets them at the keyboard.
TEST(RichEditSettings, MaxLengthStopsTypingAndCutsAPaste)
{
    TJXRichEdit Edit;
    Edit.SetMaxLength(6);
    Edit.show();
    Edit.setFocus();
    // Nine keys against a limit of six: the digits are refused with the warning beep.
    QTest::keyClicks(&Edit, QStringLiteral("Befund123"));
    EXPECT_EQ(Edit.toPlainText(), QStringLiteral("Befund"));
    ExpectBeep(TBeepKind::Warning);
    QApplication::clipboard()->setText(QStringLiteral("Planung"));
    // Selecting everything frees all six places, so the seven letters lose just the last one.
    // Without the selection there would be no room for the paste.
    Edit.selectAll();
    QTest::keyClick(&Edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Edit.toPlainText(), QStringLiteral("Planun"));
    // Text set by the program is not cut.
    Edit.setPlainText(QStringLiteral("Ein längerer Text"));
    EXPECT_EQ(Edit.toPlainText(), QStringLiteral("Ein längerer Text"));
}

TEST(RichEditSettings, WithoutWantReturnsReturnGoesToTheFormAndCtrlReturnStartsALine)
{
    QDialog Form;
    auto* Edit = new TJXRichEdit(&Form);
    auto* Ok = new QPushButton(QStringLiteral("OK"), &Form);
    Ok->setDefault(true);
    bool Pressed = false;
    // The handler only sets a flag and leaves the dialog open, so the keys below still reach the
    // editor.
    QObject::connect(Ok, &QPushButton::clicked, [&Pressed] { Pressed = true; });
    Edit->SetWantReturns(false);
    Form.show();
    Edit->setFocus();
    QTest::keyClicks(Edit, QStringLiteral("Eins"));
    QTest::keyClick(Edit, Qt::Key_Return);
    // Both checks are needed: the key must reach the default button, and it must not start a line
    // as well.
    EXPECT_EQ(Edit->document()->blockCount(), 1);
    EXPECT_TRUE(Pressed);
    QTest::keyClick(Edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Edit->document()->blockCount(), 2);
    Edit->SetWantReturns(true);
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_EQ(Edit->document()->blockCount(), 3);
}

TEST(RichEditSettings, AlignmentHoldsForEveryParagraphAlsoThoseTypedLater)
{
    struct Case {
        TAlignment Value;
        Qt::Alignment Expected;
    };
    for (const Case& C : {Case{taRightJustify, Qt::AlignRight}, Case{taCenter, Qt::AlignHCenter},
                          Case{taLeftJustify, Qt::AlignLeft}}) {
        SCOPED_TRACE(int(C.Value));
        TJXRichEdit Edit;
        Edit.setPlainText(QStringLiteral("Eins\nZwei"));
        Edit.SetAlignment(C.Value);
        Edit.show();
        Edit.setFocus();
        // The new paragraph has to be split off from an aligned one by real keys, since that is
        // how a typed paragraph gets its format.
        Edit.moveCursor(QTextCursor::End);
        QTest::keyClick(&Edit, Qt::Key_Return);
        QTest::keyClicks(&Edit, QStringLiteral("Drei"));
        ASSERT_EQ(Edit.document()->blockCount(), 3);
        // The mask leaves just the horizontal part of the alignment, as the value may carry
        // vertical flags too.
        for (QTextBlock B = Edit.document()->begin(); B.isValid(); B = B.next())
            EXPECT_EQ(B.blockFormat().alignment() & Qt::AlignHorizontal_Mask, C.Expected) << B.text().toStdString();
    }
}

TEST(RichEditSettings, HideSelectionShowsTheSelectionOnlyWithTheFocus)
{
    TJXRichEdit Edit;
    const QPalette P = Edit.palette();
    EXPECT_TRUE(Edit.HideSelection());
    // A highlight in the colour of the background cannot be seen, and that is how the selection is
    // hidden. The active group keeps its own colour.
    EXPECT_EQ(P.color(QPalette::Inactive, QPalette::Highlight), P.color(QPalette::Active, QPalette::Base));
    EXPECT_NE(P.color(QPalette::Active, QPalette::Highlight), P.color(QPalette::Active, QPalette::Base));
    Edit.SetHideSelection(false);
    // The palette is read anew, because P is a copy from before the change.
    EXPECT_EQ(Edit.palette().color(QPalette::Inactive, QPalette::Highlight),
              Edit.palette().color(QPalette::Active, QPalette::Highlight));
}
