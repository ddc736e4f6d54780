/*
 * Paints a fixed frame of coloured lines with an ornament in each corner, and reports the area
 * left for aligned children. The paint handler fills the background, draws the lines and then
 * calls the corner routine four times. The bevel and border settings enter only the child area,
 * not the painting.
 */
#include "lib/kalvorutil/controls/Blotter2.h"

#include <QPainter>

TBlotter::TBlotter(QWidget* Parent) : QWidget(Parent)
{
    // This promises Qt that every pixel gets painted, so paintEvent must go on filling the whole
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(185, 41);
}

void TBlotter::SetColor(TColor Value)
{
    FColor = Value;
    update();
}

QRect TBlotter::AlignRect() const
{
    int Inset = BorderWidth;
    if (BevelOuter != bvNone)
        Inset += BevelWidth;
    if (BevelInner != bvNone)
        Inset += BevelWidth;
    return rect().adjusted(Inset, Inset, -Inset, -Inset);
}

// The ornament of the upper left corner; the others are its mirror images.
void TBlotter::PaintCorner(QPainter& P, bool MirrorX, bool MirrorY)
{
    // Mirroring reflects about the last pixel: with W = 185, X = 2 becomes 182.
    const int W = width(), H = height();
    auto Mx = [&](int X) { return MirrorX ? W - 1 - X : X; };
    auto My = [&](int Y) { return MirrorY ? H - 1 - Y : Y; };
    auto Bar = [&](int X0, int Y0, int X1, int Y1) {  // the pixels [X0, X1) x [Y0, Y1)
        P.fillRect(QRect(QPoint(Mx(X0), My(Y0)), QPoint(Mx(X1 - 1), My(Y1 - 1))).normalized(),
                   ColorToQColor(clOlive));
    };
    auto Stroke = [&](int X0, int Y0, int X1, int Y1, TColor Color) {
        P.setPen(ColorToQColor(Color));
        P.drawLine(Mx(X0), My(Y0), Mx(X1), My(Y1));
    };
    Bar(2, 2, 5, 12);
    Bar(2, 2, 12, 5);
    Stroke(5, 12, 5, 14, clBlack);  // the L's ends, cut in black
    Stroke(12, 5, 14, 5, clBlack);
    Stroke(6, 6, 14, 14, clYellow);
    Stroke(7, 6, 14, 13, clBlack);
}

void TBlotter::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    const int W = width(), H = height();
    P.fillRect(rect(), ColorToQColor(FColor, palette()));
    P.setPen(ColorToQColor(clBlack));
    P.drawRect(0, 0, W - 1, H - 1);
    // A negative At counts from the far edge: with W = 185, -4 gives 181 and -1 gives 184.
    const struct { int At; TColor Color; } Lines[] = {
        {0, clBlack}, {1, clSilver}, {4, clBlack}, {-4, clSilver}, {-1, clBlack}};
    for (const auto& L : Lines) {
        P.setPen(ColorToQColor(L.Color));
        const int X = L.At < 0 ? W + L.At : L.At;
        P.drawLine(X, 0, X, H - 1);
    }
    for (const auto& L : Lines) {
        P.setPen(ColorToQColor(L.Color));
        const int Y = L.At < 0 ? H + L.At : L.At;
        P.drawLine(0, Y, W - 1, Y);
    }
    // The corners come last because the lines at 1 and 4 run through the area they cover.
    for (bool MirrorX : {false, true})
        for (bool MirrorY : {false, true})
            PaintCorner(P, MirrorX, MirrorY);
}
