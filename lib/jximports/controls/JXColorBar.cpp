/*
 * Paints a colour gradient as a row of bands or as nested rectangles, clipped to a chosen shape.
 * The setters store values within their limits and ask for a repaint; paintEvent then builds the
 * whole picture in Gradient, clips it with ClipPath and shifts it by the indent. SetBounds and
 * resizeEvent keep both sides even through EvenSize, which a centred gradient needs for its halves
 * to meet. Mouse and menu events are passed on to the handlers through shared helper functions.
 */
#include "lib/jximports/controls/JXColorBar.h"

#include "lib/jximports/controls/PopupMenu.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>

// Computes A * B / C in 64 bits and rounds halves away from zero: 1 * 105 / 10 = 10.5 gives 11,
// and -10.5 gives -11. A zero divisor gives -1, which callers cannot tell from a real -1.
int MulDiv(int A, int B, int C)
{
    if (C == 0)
        return -1;
    const long long P = static_cast<long long>(A) * B;
    const bool Negative = (P < 0) != (C < 0);
    const long long N = std::llabs(P), D = std::llabs(static_cast<long long>(C));
    const long long Q = (2 * N + D) / (2 * D);
    return int(Negative ? -Q : Q);
}

TJXColorBar::TJXColorBar(QWidget* Parent) : QWidget(Parent)
{
    SetBounds(x(), y(), 105, 105);
}

QSize TJXColorBar::EvenSize(QSize Wanted, QSize Current)
{
    auto Even = [](int New, int Now) {
        if (New % 2 == 0)
            return New;
        // Growing by one pixel goes up, otherwise the old size would come back and the control
        // could never grow in single steps. From 104, a wish for 105 gives 106, 107 gives 106 and
        // 103 gives 102.
        return New == Now + 1 ? New + 1 : New - 1;
    };
    return {Even(Wanted.width(), Current.width()), Even(Wanted.height(), Current.height())};
}

void TJXColorBar::SetBounds(int Left, int Top, int Width, int Height)
{
    const QSize S = EvenSize({Width, Height}, FEvenSize.isValid() ? FEvenSize : size());
    // Stored at once, because a hidden widget gets its resize event only later.
    FEvenSize = S;
    setGeometry(Left, Top, S.width(), S.height());
}

// Layouts and the parent's alignment resize without asking; their odd sizes
// are put right through the same rule, against the last even size (Qt's old
// size of a resize event misses the changes made while the control was hidden).
void TJXColorBar::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    const QSize Now = Event->size();
    if (Now.width() % 2 == 0 && Now.height() % 2 == 0) {
        FEvenSize = Now;
        return;
    }
    FEvenSize = EvenSize(Now, FEvenSize.isValid() ? FEvenSize : Now);
    // This brings a second resize event with even sides, which returns early above and so ends the
    // recursion.
    resize(FEvenSize);
}

void TJXColorBar::SetBar(bool Center, TJXCBFillDir Direction, TColor Begin, TColor End,
                         TJXCBNumCol Count, TJXCBNumInd Indent)
{
    FCenter = Center;
    FDirection = Direction;
    FColorBegin = Begin;
    FColorEnd = End;
    FColorCount = std::clamp<TJXCBNumCol>(Count, 1, 256);
    // The indent stays below the number of colours: 16 colours with an indent of 20 give 15.
    FIndent = Indent >= FColorCount ? TJXCBNumInd(FColorCount - 1) : Indent;
    update();
}

void TJXColorBar::SetCenter(bool Value)
{
    // Centring applies to border fills only; for the corner directions the call is ignored, and
    // SetDirection clears the flag when it switches to one.
    if (FCenter == Value || !IsBorderFill(FDirection))
        return;
    FCenter = Value;
    update();
}

void TJXColorBar::SetDirection(TJXCBFillDir Value)
{
    if (FDirection == Value)
        return;
    FDirection = Value;
    if (!IsBorderFill(Value))
        FCenter = false;
    update();
}

void TJXColorBar::SetShape(TJXCBFillShape Value)
{
    if (FShape == Value)
        return;
    FShape = Value;
    update();
}

void TJXColorBar::SetRadius(uint16_t Value)
{
    if (FRadius == Value)
        return;
    FRadius = Value;
    // Only the two rounded shapes use the radius in ClipPath.
    if (FShape == fsRoundSquare || FShape == fsRoundRectangle)
        update();
}

void TJXColorBar::SetBeginColor(TColor Value)
{
    if (FColorBegin == Value)
        return;
    FColorBegin = Value;
    update();
}

void TJXColorBar::SetEndColor(TColor Value)
{
    if (FColorEnd == Value)
        return;
    FColorEnd = Value;
    update();
}

void TJXColorBar::SetColors(TJXCBNumCol Value)
{
    Value = std::clamp<TJXCBNumCol>(Value, 1, 256);
    if (FColorCount == Value)
        return;
    FColorCount = Value;
    // Limits the indent to the new count: going from 64 colours to 8 turns an indent of 20 into 7.
    SetIndent(FIndent);
    update();
}

void TJXColorBar::SetIndent(int Value)
{
    const int Previous = FIndent;
    Value = std::clamp(Value, 0, 255);
    FIndent = TJXCBNumInd(Value >= FColorCount ? FColorCount - 1 : Value);
    if (Value != Previous)
        update();
}

QPainterPath TJXColorBar::ClipPath() const
{
    QPainterPath Path;
    const int W = width(), H = height();
    // The largest centred square: a control of 200 × 100 gives one of 100 × 100 starting at x =
    // 50.
    const QRect Square = H <= W ? QRect((W - H) / 2, 0, H, H) : QRect(0, (H - W) / 2, W, W);
    // FRadius is the diameter of the corner arc, hence the half.
    const qreal R = FRadius / 2.0;
    switch (FShape) {
    // The path stays empty here, and clipping to it would hide everything, so paintEvent sets no
    // clip for this shape.
    case fsRectangle: break;
    case fsSquare: Path.addRect(Square); break;
    case fsRoundSquare: Path.addRoundedRect(Square, R, R); break;
    case fsCircle: Path.addEllipse(QRectF(Square)); break;
    case fsRoundRectangle: Path.addRoundedRect(rect(), R, R); break;
    case fsEllipse: Path.addEllipse(QRectF(rect())); break;
    }
    return Path;
}

QImage TJXColorBar::Gradient() const
{
    QImage Bitmap(size(), QImage::Format_RGB32);
    Bitmap.fill(Qt::black);
    const int BW = Bitmap.width(), BH = Bitmap.height();
    // Bottom-to-top and right-to-left are drawn like their opposites with the two colours
    // exchanged.
    const bool Swap = FDirection == fdBorderBottomToTop || FDirection == fdBorderRightToLeft;
    const QColor A = ColorToQColor(Swap ? FColorEnd : FColorBegin, palette());
    const QColor B = ColorToQColor(Swap ? FColorBegin : FColorEnd, palette());
    const bool Vertical = FDirection == fdBorderTopToBottom || FDirection == fdBorderBottomToTop;
    const bool Border = IsBorderFill(FDirection);
    const bool Mirror = FCenter && Border;
    // A mirrored fill draws its bands in one half and copies them into the other. A height of 104
    // gives two halves of 52 that meet; an odd height would leave a black row between them.
    const int H = Vertical && Mirror ? BH / 2 : BH;
    const int W = !Vertical && Border && Mirror ? BW / 2 : BW;
    const int N = FColorCount;
    QPainter P(&Bitmap);
    for (int I = 0; I < N; ++I) {
        int L = 0, T = 0, R = 0, Bo = 0;
        switch (FDirection) {
        case fdBorderTopToBottom:
        case fdBorderBottomToTop:
            // Each band ends where the next begins, as both edges come from the same formula: a
            // height of 104 in 10 bands has edges at 0, 10, 21, 31 and so on.
            L = 0, T = MulDiv(I, H, N), R = BW, Bo = MulDiv(I + 1, H, N);
            break;
        case fdBorderLeftToRight:
        case fdBorderRightToLeft:
            L = MulDiv(I, W, N), T = 0, R = MulDiv(I + 1, W, N), Bo = BH;
            break;
        // In the corner fills every rectangle paints over part of the one before, so the order
        // from large to small matters. With 4 colours and a width of 100 the widths are 100, 75,
        // 50 and 25.
        case fdCornerTopLeft: L = 0, T = 0, R = MulDiv(N - I, W, N), Bo = MulDiv(N - I, H, N); break;
        case fdCornerTopRight: L = MulDiv(I, W, N), T = 0, R = W, Bo = MulDiv(N - I, H, N); break;
        case fdCornerBottomLeft: L = 0, T = MulDiv(I, H, N), R = MulDiv(N - I, W, N), Bo = H; break;
        case fdCornerBottomRight: L = MulDiv(I, W, N), T = MulDiv(I, H, N), R = W, Bo = H; break;
        }
        auto Channel = [&](int From, int To) {
            // A single colour would make the divisor below 0. Otherwise the first and last steps
            // hit the end colours exactly: 0 to 255 in 5 steps gives 0, 64, 128, 191, 255. Corner
            // fills count backwards, which puts the begin colour in the corner.
            if (N == 1)
                return From;
            return From + MulDiv(Border ? I : N - 1 - I, To - From, N - 1);
        };
        const QColor C(Channel(A.red(), B.red()), Channel(A.green(), B.green()),
                       Channel(A.blue(), B.blue()));
        P.fillRect(QRect(L, T, R - L, Bo - T), C);
        if (Mirror) {
            if (Vertical)
                P.fillRect(QRect(L, BH - Bo, R - L, Bo - T), C);
            else
                P.fillRect(QRect(BW - R, T, R - L, Bo - T), C);
        }
    }
    return Bitmap;
}

void TJXColorBar::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    if (FShape != fsRectangle)
        P.setClipPath(ClipPath());
    const QImage Bitmap = Gradient();
    const bool Vertical = FDirection == fdBorderTopToBottom || FDirection == fdBorderBottomToTop;
    if (FIndent == 0 || !IsBorderFill(FDirection)) {
        P.drawImage(0, 0, Bitmap);
    } else if (Vertical) {
        // The division comes first, so the shift counts whole pixels per band: 104 / 10 * 3 = 30.
        // The second copy, drawn at 74, fills the space the first one leaves.
        const int Shift = height() / FColorCount * FIndent;
        P.drawImage(0, -Shift, Bitmap);
        P.drawImage(0, height() - Shift, Bitmap);
    } else {
        const int Shift = width() / FColorCount * FIndent;
        P.drawImage(-Shift, 0, Bitmap);
        P.drawImage(width() - Shift, 0, Bitmap);
    }
    // The painter must be closed first, since a widget takes only one active painter and the
    // handler may open its own.
    P.end();
    if (AfterPainted)
        AfterPainted(this);
}

void TJXColorBar::mousePressEvent(QMouseEvent* Event)
{
    FireMousePress(*this, *Event, FPressed, OnMouseDown);
}

void TJXColorBar::mouseReleaseEvent(QMouseEvent* Event)
{
    FireMouseRelease(*this, *Event, FPressed, OnMouseUp, OnClick);
}

void TJXColorBar::mouseMoveEvent(QMouseEvent* Event)
{
    FireMouseMove(*this, *Event, OnMouseMove);
}

void TJXColorBar::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (OnDblClick)
        OnDblClick(this);
    // Qt sends this event in place of the second press, so it is passed on as a press to give the
    // following release its partner.
    mousePressEvent(Event);
}

void TJXColorBar::contextMenuEvent(QContextMenuEvent* Event)
{
    if (!ShowPopupMenu(PopupMenu, *Event))
        QWidget::contextMenuEvent(Event);
}
