#pragma once
// A stepped colour gradient: bands blending from one colour into another
// along an edge or out of a corner, optionally mirrored about the centre,
// rotated by whole bands and clipped to a shape. Outside the shape the parent
// shows through.
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXDrag.h"

#include <QImage>
#include <QPainterPath>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <cstdint>

using TJXCBNumCol = uint16_t;  // 1 .. 256
using TJXCBNumInd = uint8_t;   // 0 .. 255

// a × b ÷ c without overflow, to the nearest integer with halves away from
// zero; -1 for c = 0, as the system's function answered.
int MulDiv(int A, int B, int C);

class TJXColorBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(QColor ColorBegin READ ColorBeginAsColor WRITE SetBeginColorAsColor)
    JX_COLOR_PROPERTY(ColorBegin, SetBeginColor)
    Q_PROPERTY(QColor ColorEnd READ ColorEndAsColor WRITE SetEndColorAsColor)
    JX_COLOR_PROPERTY(ColorEnd, SetEndColor)
    Q_PROPERTY(int Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(JXChoices::TJXCBFillDir Direction READ Direction WRITE SetDirection)
    Q_PROPERTY(JXChoices::TJXCBFillShape Shape READ Shape WRITE SetShape)
    // Before Indent, which is kept below the number of bands.
    Q_PROPERTY(int ColorCount READ ColorCount WRITE SetColors)
    Q_PROPERTY(int Indent READ Indent WRITE SetIndent)
public:
    explicit TJXColorBar(QWidget* Parent = nullptr);

    // Width and height stay even: an odd value one above the current one
    // grows by one more, any other odd value shrinks by one.
    void SetBounds(int Left, int Top, int Width, int Height);
    // Stores the six values without their writers' rules; only Indent is
    // clamped. One repaint.
    void SetBar(bool Center, TJXCBFillDir Direction, TColor Begin, TColor End,
                TJXCBNumCol Count, TJXCBNumInd Indent);

    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    TJXCBFillDir Direction() const { return FDirection; }
    void SetDirection(TJXCBFillDir Value);
    TJXCBFillShape Shape() const { return FShape; }
    void SetShape(TJXCBFillShape Value);
    uint16_t Radius() const { return FRadius; }
    void SetRadius(uint16_t Value);
    TColor ColorBegin() const { return FColorBegin; }
    void SetBeginColor(TColor Value);
    TColor ColorEnd() const { return FColorEnd; }
    void SetEndColor(TColor Value);
    TJXCBNumCol ColorCount() const { return FColorCount; }
    void SetColors(TJXCBNumCol Value);
    TJXCBNumInd Indent() const { return FIndent; }
    void SetIndent(int Value);

    TAlign Align() const { return GetAlign(this); }
    void SetAlign(TAlign Value) { ::SetAlign(this, Value); }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& Value) { setToolTip(Value); }

    static bool IsBorderFill(TJXCBFillDir D) { return D <= fdBorderRightToLeft; }
    // The clip shape in the control's coordinates; empty for fsRectangle.
    QPainterPath ClipPath() const;
    // The gradient before clipping and rotation, as large as the control.
    QImage Gradient() const;

    // DragMode, DragCursor and the drag events.
    // Shown on the context-menu event.
    QPointer<QMenu> PopupMenu;
    TDragSupport Drag{this};
    TNotifyEvent AfterPainted;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    static QSize EvenSize(QSize Wanted, QSize Current);

    bool FCenter = false;
    TJXCBFillDir FDirection = fdBorderLeftToRight;
    TJXCBFillShape FShape = fsRectangle;
    uint16_t FRadius = 30;
    TColor FColorBegin = clBlack;
    TColor FColorEnd = clBlue;
    TJXCBNumCol FColorCount = 16;
    TJXCBNumInd FIndent = 0;
    bool FPressed = false;
    QSize FEvenSize;  // the size the even rule last gave
};
