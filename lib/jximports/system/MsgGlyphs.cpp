// The built-in button glyphs: small pictures of our own, 18 x 17 pixels in
// colours of the standard 16-colour palette.
#include "lib/jximports/system/MsgBox.h"

#include <QPainter>

namespace {

const QColor Green(0x00, 0x80, 0x00), Red(0xFF, 0x00, 0x00), Navy(0x00, 0x00, 0x80),
    Maroon(0x80, 0x00, 0x00), Teal(0x00, 0x80, 0x80), Gray(0x80, 0x80, 0x80);

// Dx shifts the mark sideways so that two can overlap in one glyph: -1 and 3 put its points at x 1
// to 13 and 5 to 17, the last column of the image.
void Check(QPainter& P, int Dx)
{
    P.setPen(QPen(Green, 2));
    P.drawPolyline(QPolygon({QPoint(2 + Dx, 8), QPoint(6 + Dx, 13), QPoint(14 + Dx, 3)}));
}

void Cross(QPainter& P, int Dx)
{
    P.setPen(QPen(Red, 2));
    P.drawLine(3 + Dx, 3, 13 + Dx, 13);
    P.drawLine(13 + Dx, 3, 3 + Dx, 13);
}

void Arrow(QPainter& P, bool Left)
{
    // The head is 7 pixels long in both directions, and the shaft runs from its back to the tail.
    // Pointing left, the tail lies to the right of the back, so the rectangle below takes the
    // smaller x as its start and the absolute difference as its width.
    const int Tip = Left ? 2 : 15, Back = Left ? 9 : 8, Tail = Left ? 15 : 2;
    P.setPen(Qt::NoPen);
    P.setBrush(Navy);
    P.drawPolygon(QPolygon({QPoint(Tip, 8), QPoint(Back, 2), QPoint(Back, 14)}));
    P.drawRect(std::min(Back, Tail), 6, std::abs(Tail - Back), 5);
}

// Pen and brush stay set on the painter, so each case sets what it needs, and a shape drawn before
// any brush is set shows only its outline.
void Draw(QPainter& P, int Number)
{
    switch (Number) {
    case 0: Check(P, 1); break;                                    // Ja, Ok
    case 1: Check(P, -1); Check(P, 3); break;                      // Ja für Alle
    case 2: P.setPen(QPen(Navy, 1)); P.setBrush(Teal);             // Alle
            // Each square covers part of the one before it. The last starts at 8, 8 and ends at
            // 17, 16, the image's bottom right pixel.
            for (int i = 0; i < 3; ++i) P.drawRect(2 + 3 * i, 2 + 3 * i, 9, 8);
            break;
    case 3: Cross(P, 1); break;                                    // Nein
    case 4: Cross(P, -1); Cross(P, 3); break;                      // Nein für Alle
    case 5: P.setPen(QPen(Red, 2)); P.drawEllipse(3, 2, 12, 12);  // Keine
            P.drawLine(5, 13, 13, 4); break;
    case 6: Arrow(P, true); break;                                 // Zurück
    case 7: Arrow(P, false); break;                                // Weiter
    // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock: this one
    // starts at the top and runs three quarters round.
    case 8: P.setPen(QPen(Green, 2)); P.drawArc(3, 2, 12, 12, 90 * 16, 270 * 16);  // Wiederholen
            P.setBrush(Green); P.drawPolygon(QPolygon({QPoint(9, 0), QPoint(13, 3), QPoint(9, 5)}));
            break;
    case 9: P.setPen(QPen(Navy, 2)); P.drawArc(2, 4, 10, 10, 0, 180 * 16);  // Ignorieren
            P.drawLine(12, 9, 15, 14); break;
    case 10: P.setPen(QPen(Maroon, 1)); P.setBrush(Gray); P.drawRect(4, 1, 9, 14);  // Ende, Schliessen
             P.setBrush(Qt::yellow); P.drawEllipse(10, 8, 2, 2); break;
    case 11: P.setPen(Qt::NoPen); P.setBrush(Red);                 // Abbrechen, Abbruch
             P.drawPolygon(QPolygon({QPoint(6, 1), QPoint(12, 1), QPoint(16, 5), QPoint(16, 11),
                                     QPoint(12, 15), QPoint(6, 15), QPoint(2, 11), QPoint(2, 5)}));
             P.setPen(QPen(Qt::white, 2)); P.drawLine(5, 8, 13, 8); break;
    case 12: P.setPen(QPen(Gray, 1)); P.setBrush(Qt::NoBrush); P.drawEllipse(5, 4, 8, 8); break;
    case 13: P.setPen(QPen(Navy, 2)); P.drawArc(5, 1, 8, 7, -90 * 16, 270 * 16);  // Hilfe
             P.drawLine(9, 8, 9, 11); P.drawPoint(9, 14); break;
    }
}

}  // namespace

QImage MsgGlyph(int Number)
{
    if (Number < 0 || Number > 13)
        return {};
    QImage Image(18, 17, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be cleared before drawing.
    Image.fill(Qt::transparent);
    QPainter P(&Image);
    Draw(P, Number);
    return Image;
}
