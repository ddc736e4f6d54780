#pragma once
// Where a text's pixels lie in a rendered picture, and the picture of the
// same text drawn alone by QPainter to compare with. The pinned fonts draw
// without antialiasing, so a text drawn whole has exactly as many pixels of
// its colour as the same text drawn alone (on the colour's complement).
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace TextInk {

inline QImage Alone(const QString& Text, const QFont& Font, const QColor& Color)
{
    const QFontMetrics M(Font);
    QImage Image(M.horizontalAdvance(Text) + 2 * M.height(), 2 * M.height(), QImage::Format_ARGB32);
    Image.fill(QColor(255 - Color.red(), 255 - Color.green(), 255 - Color.blue()));
    QPainter P(&Image);
    P.setFont(Font);
    P.setPen(Color);
    P.drawText(M.height(), M.ascent() + M.height() / 2, Text);
    return Image;
}

// The first and last column of Area holding a pixel of Color, or -1.
inline int FirstColumn(const QImage& Image, const QRect& Area, const QColor& Color)
{
    const QRect R = Area.intersected(Image.rect());
    for (int X = R.left(); X <= R.right(); ++X)
        for (int Y = R.top(); Y <= R.bottom(); ++Y)
            if (QColor(Image.pixel(X, Y)).rgb() == Color.rgb())
                return X;
    return -1;
}

inline int LastColumn(const QImage& Image, const QRect& Area, const QColor& Color)
{
    const QRect R = Area.intersected(Image.rect());
    for (int X = R.right(); X >= R.left(); --X)
        for (int Y = R.top(); Y <= R.bottom(); ++Y)
            if (QColor(Image.pixel(X, Y)).rgb() == Color.rgb())
                return X;
    return -1;
}

}  // namespace TextInk
