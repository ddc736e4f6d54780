#pragma once
// A rich-text edit with helpers between character indexes, client points and
// lines, and scroll events. Lines are the layout's lines as the edit shows
// them, wrapped lines counted one by one.
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXDrag.h"
#include "platform/os/TAlignment.h"

#include <QPoint>
#include <QRect>
#include <QTextEdit>

#include <algorithm>

// Lines, ReadOnly, WordWrap, ScrollBars and WantTabs are Qt's own
// properties of the text edit (plainText, readOnly, lineWrapMode, the scroll
// bar policies, tabChangesFocus).
class TJXRichEdit : public QTextEdit {
    Q_OBJECT
    Q_PROPERTY(TextAlignment::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool WantReturns READ WantReturns WRITE SetWantReturns)
public:
    explicit TJXRichEdit(QWidget* Parent = nullptr);

    // The alignment of every paragraph, also of those typed later.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // The selection shows only while the edit has the focus.
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    // The most characters the user can type or paste (0: no limit).
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value) { FMaxLength = std::max(Value, 0); }
    // Off: Return goes to the form (its default button); Ctrl+Return still
    // starts a new line.
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }

    bool CanUndo() const;
    void Undo() { undo(); }
    void ResetUndo();

    // Client (viewport) position of the character at Index.
    QPoint PosAtIndex(int Index) const;
    QPoint PointAtIndex(int Index) const { return PosAtIndex(Index); }
    // Index of the character nearest to a client point.
    int IndexAtPos(int X, int Y) const;
    int IndexAtPoint(QPoint Point) const { return IndexAtPos(Point.x(), Point.y()); }
    // Left and top at character Index, right at the x of Index + Length, as
    // high as "Ög" in the edit's font.
    QRect GetTextRect(int Index, int Length) const;
    // Scrolls by characters horizontally and by lines vertically.
    void ScrollBy(int Chars, int Lines);
    int GetFirstVisibleLine() const;
    int GetLastVisibleLine() const;
    int GetCurLine() const;
    // Caret to the start of Line; the selection is emptied.
    void SetCurLine(int Line);
    int GetCurChar() const;
    // Caret to that column of the current line; the selection is emptied.
    void SetCurChar(int Col);

    // The text area inside the edit's frame, as a ruler above it narrows it.
    void SetTextAreaMargins(int Left, int Top, int Right, int Bottom)
    {
        setViewportMargins(Left, Top, Right, Bottom);
    }
    QMargins TextAreaMargins() const { return viewportMargins(); }

    // Fired once for every change of the scroll position; the edit scrolls as usual.
    TNotifyEvent OnVScroll;
    TNotifyEvent OnHScroll;

    // DragMode, DragCursor and the drag events.
    TDragSupport Drag{this};

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void insertFromMimeData(const QMimeData* Source) override;

private:
    int Room() const;
    TAlignment FAlignment = taLeftJustify;
    bool FHideSelection = true;
    int FMaxLength = 0;
    bool FWantReturns = true;
    // The line of the character at Position and the index where that line starts.
    int LineOf(int Position, int* LineStart = nullptr) const;
    // Start index and length of Line; false when the text has fewer lines.
    bool LineRange(int Line, int& Start, int& Length) const;
    void EnsureLayout() const;
};
