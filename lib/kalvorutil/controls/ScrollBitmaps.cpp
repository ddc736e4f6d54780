/*
 * Draws a scroll button's arrow from its name: the first four characters choose the size and the
 * rest the direction, and an unknown part gives a null image before anything is painted.
 */
#include "lib/kalvorutil/controls/ScrollBitmaps.h"

#include <QPainter>
#include <QPolygon>

// A black triangle pointing Direction on a white ground; white is the bottom
// left colour, so the buttons draw it transparent.
QImage ScrollBitmap(const QString& Name)
{
    const QString Size = Name.left(4), Direction = Name.mid(4);
    if (Size != QLatin1String("BIG_") && Size != QLatin1String("SML_"))
        return {};
    const int S = Size == QLatin1String("BIG_") ? 12 : 8;
    QPolygon Arrow;
    // With S = 12 the left arrow has its tip at (2, 6) and its base at x = 9 from y = 1 to 10, so
    // white remains all round.
    if (Direction == QLatin1String("LEFT"))
        Arrow << QPoint(S - 3, 1) << QPoint(2, S / 2) << QPoint(S - 3, S - 2);
    else if (Direction == QLatin1String("RIGHT"))
        Arrow << QPoint(2, 1) << QPoint(S - 3, S / 2) << QPoint(2, S - 2);
    else if (Direction == QLatin1String("UP"))
        Arrow << QPoint(1, S - 3) << QPoint(S / 2, 2) << QPoint(S - 2, S - 3);
    else if (Direction == QLatin1String("DOWN"))
        Arrow << QPoint(1, 2) << QPoint(S / 2, S - 3) << QPoint(S - 2, 2);
    else
        return {};
    QImage Image(S, S, QImage::Format_RGB32);
    Image.fill(Qt::white);
    QPainter P(&Image);
    P.setPen(Qt::black);
    P.setBrush(Qt::black);
    P.drawPolygon(Arrow);
    return Image;
}
