#pragma once
// The data grid with two changes to its cells: a memo field shows the first
// line of its text, and each title is drawn with its own alignment (the
// column's data keep theirs), with a raised inner edge while row lines are
// on. OnDrawColumnCell runs after the default drawing of every cell, and with
// DefaultDrawingTitles off it alone draws the titles.
#include "lib/kalvorutil/data/TDBGrid.h"

#include <QFlags>

#include <functional>

class QPainter;

enum TGridDrawStateItem { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

using TDrawColumnCellEvent = std::function<void(QObject* Sender, QPainter& Canvas, const QRect& Rect, int DataCol,
                                                const TGridColumn& Column, TGridDrawState State)>;

// A memo's text as one grid line: up to its first carriage return, then up to
// its first line feed.
QString MemoFirstLine(const QString& Text);

class TJXDBShowGrid : public TDBGrid {
    Q_OBJECT
    Q_PROPERTY(bool DefaultDrawingTitles MEMBER DefaultDrawingTitles)
public:
    explicit TJXDBShowGrid(QWidget* Parent = nullptr);
    ~TJXDBShowGrid() override;

    bool DefaultDrawingTitles = true;
    TDrawColumnCellEvent OnDrawColumnCell;

protected:
    void PaintTitle(QPainter& P, const QRect& Rect, int Section) const override;

private:
    class TMemoCells;
    friend class TMemoCells;
};
