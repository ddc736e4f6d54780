/*
 * Paints one of six outlines with the stored pen and brush; the setters store a value and request
 * a repaint.
 */
#include "lib/kalvorutil/chart/TShape.h"

#include <QPainter>

#include <algorithm>

TShape::TShape(QWidget* Parent) : QWidget(Parent)
{
    resize(65, 65);
}

void TShape::SetShape(TShapeType Value)
{
    FShape = Value;
    update();
}

void TShape::SetPen(const QPen& Value)
{
    FPen = Value;
    update();
}

void TShape::SetBrush(const QBrush& Value)
{
    FBrush = Value;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    P.setPen(FPen);
    P.setBrush(FBrush);
    // The pen lies inside the control.
    const int Halb = FPen.width() / 2;
    // A 3 pixel pen on a 65 pixel control gives Halb = 1 and a rectangle from 1 to 63, whose
    // stroke covers 0 to 64.
    QRect R = rect().adjusted(Halb, Halb, -Halb - 1, -Halb - 1);
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
        const int Seite = std::min(R.width(), R.height());
        // Centres the square forms along the longer side.
        R = QRect(R.left() + (R.width() - Seite) / 2, R.top() + (R.height() - Seite) / 2, Seite, Seite);
    }
    switch (FShape) {
    case stRoundRect:
    case stRoundSquare: P.drawRoundedRect(R, std::min(R.width(), R.height()) / 4, std::min(R.width(), R.height()) / 4); break;
    case stEllipse:
    case stCircle: P.drawEllipse(R); break;
    default: P.drawRect(R);
    }
}
