/*
 * Extends Qt's text edit with a length limit for typed and pasted text, an alignment for the whole
 * document, a selection that can be hidden, and conversions between character indexes, viewport
 * points and displayed lines. Keys and inserted data both ask Room how much still fits before
 * QTextEdit gets them. The line functions rest on two walks over the document's blocks: LineOf
 * turns an index into a line number, LineRange a line number into an index range. Both complete
 * the lazy layout first, because a block has its displayed lines only once it is laid out.
 */
#include "lib/jximports/controls/JXRichEdit.h"

#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextOption>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <limits>

TJXRichEdit::TJXRichEdit(QWidget* Parent)
    : QTextEdit(Parent)
{
    // Needed although FHideSelection already starts as true: only the setter puts the matching
    // colours into the palette.
    SetHideSelection(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (OnVScroll)
            AtControlEdge([this] { OnVScroll(this); });
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (OnHScroll)
            AtControlEdge([this] { OnHScroll(this); });
    });
}

void TJXRichEdit::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    const Qt::Alignment Align = Value == taRightJustify ? Qt::AlignRight
                                : Value == taCenter     ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
    // The default option covers blocks without an alignment of their own; the merge below replaces
    // the one that existing blocks carry.
    QTextOption Option = document()->defaultTextOption();
    Option.setAlignment(Align);
    document()->setDefaultTextOption(Option);
    QTextCursor All(document());
    All.select(QTextCursor::Document);
    // The format holds nothing but the alignment, so merging it leaves margins, indents and the
    // like untouched.
    QTextBlockFormat Format;
    Format.setAlignment(Align);
    All.mergeBlockFormat(Format);
}

void TJXRichEdit::SetHideSelection(bool Value)
{
    FHideSelection = Value;
    QPalette P = palette();
    const QPalette Active = QApplication::palette(this);
    // Hiding works by colour alone: in the inactive group the selection takes on the normal
    // background and text colours. It still exists and shows again with the active colours.
    P.setColor(QPalette::Inactive, QPalette::Highlight,
               Value ? P.color(QPalette::Active, QPalette::Base) : Active.color(QPalette::Active, QPalette::Highlight));
    P.setColor(QPalette::Inactive, QPalette::HighlightedText,
               Value ? P.color(QPalette::Active, QPalette::Text)
                     : Active.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(P);
}

int TJXRichEdit::Room() const
{
    if (FMaxLength <= 0)
        return std::numeric_limits<int>::max();
    // Selected characters count as free, since new text replaces them. With a limit of 10, a text
    // of 10 and 3 selected, 10 - (10 - 3) = 3 still fit. The result can be negative, because text
    // set from code isn't held to the limit.
    return FMaxLength - int(toPlainText().size() - textCursor().selectedText().size());
}

void TJXRichEdit::keyPressEvent(QKeyEvent* Event)
{
    const bool Return = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    if (Return && !FWantReturns && !(Event->modifiers() & Qt::ControlModifier)) {
        Event->ignore();
        return;
    }
    // Only keys that add a character fall under the limit; arrows, Backspace and Delete carry no
    // printable text and keep working in a full edit.
    const bool Adds = Return || (!Event->text().isEmpty() && Event->text().at(0).isPrint());
    if (Adds && !isReadOnly() && Room() <= 0) {
        MessageBeep(TBeepKind::Warning);
        Event->accept();
        return;
    }
    if (Return && (Event->modifiers() & Qt::ControlModifier)) {
        textCursor().insertBlock();
        Event->accept();
        return;
    }
    QTextEdit::keyPressEvent(Event);
}

void TJXRichEdit::insertFromMimeData(const QMimeData* Source)
{
    const int Left = Room();
    if (!Source || !Source->hasText() || Source->text().size() <= Left) {
        QTextEdit::insertFromMimeData(Source);
        return;
    }
    if (Left <= 0) {
        MessageBeep(TBeepKind::Warning);
        return;
    }
    // Text that is too long is cut to what fits and goes in as plain text, without its formatting.
    // With 4 left, "abcdef" becomes "abcd".
    textCursor().insertText(Source->text().left(Left));
}

bool TJXRichEdit::CanUndo() const
{
    return document()->isUndoAvailable();
}

void TJXRichEdit::ResetUndo()
{
    document()->clearUndoRedoStacks();
}

void TJXRichEdit::EnsureLayout() const
{
    // The document lays itself out lazily; asking for the last block's place
    // lays out everything before it.
    document()->documentLayout()->blockBoundingRect(document()->lastBlock());
}

QPoint TJXRichEdit::PosAtIndex(int Index) const
{
    EnsureLayout();
    QTextCursor C(document());
    // The count includes the closing paragraph mark, so "abc" counts 4 and allows positions 0 to
    // 3. An index outside is clamped.
    C.setPosition(qBound(0, Index, document()->characterCount() - 1));
    return cursorRect(C).topLeft();
}

int TJXRichEdit::IndexAtPos(int X, int Y) const
{
    EnsureLayout();
    return cursorForPosition(QPoint(X, Y)).position();
}

QRect TJXRichEdit::GetTextRect(int Index, int Length) const
{
    const QPoint From = PosAtIndex(Index);
    const QPoint To = PosAtIndex(Index + Length);
    const int Height = QFontMetrics(font()).height();
    // Only the x of the end point is used, so the range is expected to lie within one displayed
    // line. QRect includes its corner points, hence the - 1 on both edges.
    return QRect(From, QPoint(To.x() - 1, From.y() + Height - 1));
}

void TJXRichEdit::ScrollBy(int Chars, int Lines)
{
    const QFontMetrics FM(font());
    if (Chars)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + Chars * FM.averageCharWidth());
    if (Lines)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + Lines * FM.lineSpacing());
}

int TJXRichEdit::LineOf(int Position, int* LineStart) const
{
    EnsureLayout();
    int Line = 0;
    for (QTextBlock B = document()->begin(); B.isValid(); B = B.next()) {
        const QTextLayout* L = B.layout();
        const int Count = qMax(1, L ? L->lineCount() : 1);
        // A block's length includes its paragraph mark, so the position at the end of a paragraph
        // still belongs to it. The last block also takes positions past the end.
        if (Position < B.position() + B.length() || !B.next().isValid()) {
            const int InBlock = Position - B.position();
            int Sub = 0;
            // The last line starting at or before the position wins. If a first paragraph fills 3
            // lines and the position is in the second line of the next, the result is 3 + 1 = 4,
            // counted from 0.
            if (L)
                for (int i = 0; i < L->lineCount(); ++i)
                    if (L->lineAt(i).textStart() <= InBlock)
                        Sub = i;
            if (LineStart)
                *LineStart = B.position() + (L && L->lineCount() ? L->lineAt(Sub).textStart() : 0);
            return Line + Sub;
        }
        Line += Count;
    }
    return Line;
}

bool TJXRichEdit::LineRange(int Line, int& Start, int& Length) const
{
    EnsureLayout();
    int First = 0;
    for (QTextBlock B = document()->begin(); B.isValid(); B = B.next()) {
        const QTextLayout* L = B.layout();
        const int Count = L ? L->lineCount() : 0;
        // A block without layout lines counts as one empty line, as in LineOf; both walks must
        // count alike or GetCurLine and SetCurLine would disagree.
        if (Count == 0) {
            if (Line == First) {
                Start = B.position();
                Length = 0;
                return true;
            }
            ++First;
            continue;
        }
        if (Line < First + Count) {
            const QTextLine T = L->lineAt(Line - First);
            Start = B.position() + T.textStart();
            Length = T.textLength();
            return true;
        }
        First += Count;
    }
    return false;
}

int TJXRichEdit::GetFirstVisibleLine() const
{
    return LineOf(IndexAtPos(0, 0));
}

int TJXRichEdit::GetLastVisibleLine() const
{
    return LineOf(IndexAtPos(3, viewport()->height() - 3));
}

int TJXRichEdit::GetCurLine() const
{
    return LineOf(textCursor().position());
}

void TJXRichEdit::SetCurLine(int Line)
{
    int Start = 0, Length = 0;
    if (!LineRange(Line, Start, Length))
        return;
    QTextCursor C = textCursor();
    C.setPosition(Start);
    setTextCursor(C);
}

int TJXRichEdit::GetCurChar() const
{
    int Start = 0;
    const int Pos = textCursor().position();
    LineOf(Pos, &Start);
    // The column counts from the start of the displayed line, so it begins again at 0 where a
    // paragraph wraps.
    return Pos - Start;
}

void TJXRichEdit::SetCurChar(int Col)
{
    int Start = 0, Length = 0;
    if (!LineRange(GetCurLine(), Start, Length))
        return;
    QTextCursor C = textCursor();
    // In a line starting at 20 with 8 characters, column 50 ends up at 28.
    C.setPosition(Start + qBound(0, Col, Length));
    setTextCursor(C);
}
