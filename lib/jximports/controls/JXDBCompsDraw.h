#pragma once
// Drawing the lookup list and combo share; for their own sources only.
#include "lib/jximports/controls/Canvas.h"
#include "lib/jximports/controls/Colors.h"

#include <QPainter>
#include <QStyle>
#include <QWidget>

namespace JXDBCompsDraw {

inline const QColor DisabledText(0x80, 0x80, 0x80);

inline void FocusRect(QPainter& P, const QRect& R, const QColor& Ink)
{
    P.save();
    P.setPen(QPen(Ink, 1, Qt::DotLine));
    P.setBrush(Qt::NoBrush);
    P.drawRect(R.adjusted(0, 0, -1, -1));
    P.restore();
}

// The border of a single-bordered box: the 3-D client edge (two rings) or a
// plain black line.
inline void PaintSingleBorder(QPainter& P, QRect R, bool Ctl3D, const QPalette& Pal)
{
    if (Ctl3D) {
        Frame3D(P, R, ColorToQColor(clBtnShadow, Pal), ColorToQColor(clBtnHighlight, Pal), 1);
        Frame3D(P, R, ColorToQColor(cl3DDkShadow, Pal), ColorToQColor(cl3DLight, Pal), 1);
    } else {
        Frame3D(P, R, QColor(0, 0, 0), QColor(0, 0, 0), 1);
    }
}

inline int ScrollBarExtent(const QWidget& W)
{
    return W.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &W);
}

}  // namespace JXDBCompsDraw
