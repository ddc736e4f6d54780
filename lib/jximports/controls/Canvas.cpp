/*
 * Draws lines and frames pixel by pixel and shortens paths to a width; Frame3D relies on PenLine
 * leaving out the end point, which settles the corner colours.
 */
#include "lib/jximports/controls/Canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>

namespace {
int Sign(int V) { return (V > 0) - (V < 0); }
}  // namespace

void PenLine(QPainter& P, QPoint From, QPoint To, const QColor& Color)
{
    // Stepping back by zero would still draw one pixel.
    if (From == To)
        return;
    const QPoint Step(Sign(To.x() - From.x()), Sign(To.y() - From.y()));
    P.save();
    P.setRenderHint(QPainter::Antialiasing, false);
    P.setPen(QPen(Color, 0));
    P.drawLine(From, To - Step);
    P.restore();
}

void Frame3D(QPainter& P, QRect& Rect, const QColor& TopLeft, const QColor& BottomRight,
             int Width)
{
    for (int I = 0; I < Width && Rect.width() > 0 && Rect.height() > 0; ++I) {
        const int L = Rect.left(), T = Rect.top(), R = Rect.right(), B = Rect.bottom();
        PenLine(P, {L, B}, {L, T}, TopLeft);
        PenLine(P, {L, T}, {R, T}, TopLeft);
        PenLine(P, {R, T}, {R, B}, BottomRight);
        // Drawn last and aimed one pixel past the edge, so the bottom-left corner ends in
        // BottomRight.
        PenLine(P, {R, B}, {L - 1, B}, BottomRight);
        Rect.adjust(1, 1, -1, -1);
    }
}

QString ElidePath(const QFontMetrics& FM, const QString& S, int Width)
{
    if (FM.horizontalAdvance(S) <= Width)
        return S;
    const qsizetype Slash = std::max(S.lastIndexOf(QLatin1Char('\\')), S.lastIndexOf(QLatin1Char('/')));
    if (Slash < 0)
        return FM.elidedText(S, Qt::ElideMiddle, Width);
    const QString Last = S.mid(Slash);
    const int Room = Width - FM.horizontalAdvance(Last);
    // Last includes its separator. With no room for more than an ellipsis, the folders are dropped
    // and the last component itself loses its end.
    if (Room <= FM.horizontalAdvance(QChar(0x2026)))
        return FM.elidedText(Last, Qt::ElideRight, Width);
    return FM.elidedText(S.left(Slash), Qt::ElideMiddle, Room) + Last;
}
