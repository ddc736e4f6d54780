// The rich edit's helpers between indexes, points and the layout's lines,
// its undo helpers and its scroll events.
#include "lib/jximports/controls/JXRichEdit.h"

#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

class RichEdit : public testing::Test {
protected:
    void SetUp() override
    {
        RenderCheck::Pin(Edit);
        Edit.resize(200, 50);
        Edit.setLineWrapMode(QTextEdit::WidgetWidth);
        // Three paragraphs; the second wraps into several lines.
        Edit.setPlainText(QStringLiteral("Erste Zeile\n") + QStringLiteral("xxxxxxxxx ").repeated(6) +
                          QStringLiteral("\nLetzte"));
        Edit.show();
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
    EXPECT_EQ(Edit.GetCurChar(), 6);
    // The second line of the wrapped paragraph starts inside it.
    Edit.SetCurLine(2);
    const int Start = Edit.textCursor().position();
    EXPECT_GT(Start, Edit.document()->findBlockByNumber(1).position());
    EXPECT_EQ(Edit.GetCurChar(), 0);
    Edit.verticalScrollBar()->setValue(0);
    EXPECT_EQ(Edit.GetFirstVisibleLine(), 0);
    EXPECT_GE(Edit.GetLastVisibleLine(), 1);
    EXPECT_LE(Edit.GetLastVisibleLine(), Last);
}

TEST_F(RichEdit, IndexesAndPointsMeetAndTheTextRectIsAsHighAsTheFont)
{
    for (int Index : {0, 3, 11, 12, 30}) {
        SCOPED_TRACE(Index);
        const QPoint P = Edit.PointAtIndex(Index);
        EXPECT_EQ(Edit.IndexAtPoint(P + QPoint(1, 2)), Index);
    }
    const QRect R = Edit.GetTextRect(0, 5);
    EXPECT_EQ(R.topLeft(), Edit.PosAtIndex(0));
    EXPECT_EQ(R.right() + 1, Edit.PosAtIndex(5).x());
    EXPECT_EQ(R.height(), QFontMetrics(Edit.font()).height());
}

TEST_F(RichEdit, UndoCanBeAskedDoneAndReset)
{
    Edit.ResetUndo();
    EXPECT_FALSE(Edit.CanUndo());
    Edit.textCursor().insertText(QStringLiteral("neu "));
    EXPECT_TRUE(Edit.CanUndo());
    Edit.Undo();
    EXPECT_TRUE(Edit.toPlainText().startsWith(QStringLiteral("Erste")));
    Edit.textCursor().insertText(QStringLiteral("neu "));
    Edit.ResetUndo();
    EXPECT_FALSE(Edit.CanUndo());
}

TEST_F(RichEdit, ScrollingFiresItsEventOncePerScrollAndStillScrolls)
{
    int V = 0, H = 0;
    Edit.OnVScroll = [&V](QObject*) { ++V; };
    Edit.OnHScroll = [&H](QObject*) { ++H; };
    ASSERT_GT(Edit.verticalScrollBar()->maximum(), 0);
    Edit.ScrollBy(0, 2);
    EXPECT_EQ(V, 1);
    EXPECT_GT(Edit.verticalScrollBar()->value(), 0);
    EXPECT_GT(Edit.GetFirstVisibleLine(), 0);
    Edit.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(V, 2);
    EXPECT_EQ(H, 0);
}
