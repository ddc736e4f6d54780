#pragma once
// Line drawing as the class library's canvas did it: a pen line leaves out its
// end point, and a 3-D frame is a stack of one-pixel rings.
#include <QColor>
#include <QPoint>
#include <QRect>

class QFontMetrics;
class QPainter;
class QString;

// The path shortened to Width with an ellipsis in its middle, keeping its last component.
QString ElidePath(const QFontMetrics& FM, const QString& S, int Width);

// A horizontal, vertical or 45-degree line from From towards To, To itself
// not drawn (the pen's line-to).
void PenLine(QPainter& P, QPoint From, QPoint To, const QColor& Color);
// Width rings, top and left edges in TopLeft, right and bottom in BottomRight;
// Rect is left as the area inside them.
void Frame3D(QPainter& P, QRect& Rect, const QColor& TopLeft, const QColor& BottomRight,
             int Width);
