/*
 * Works out the space left inside a framed control and leaves the background unpainted while it
 * follows its parent.
 */
#include "lib/jximports/controls/JXCGrahpic.h"

#include <QPainter>

TJXCustomGraphicControl::TJXCustomGraphicControl(QWidget* Parent)
    : TJXFramedControl(Parent, bsLowered)
{
}

QRect TJXCustomGraphicControl::GetInnerRect() const
{
    const int Frame = FrameWidth(BorderStyle(), BorderWidth());
    const TJXEdgeBorders E = BorderEdges();
    // Frame 2, indent 3 and outdent 1 move a framed edge in by 6, an unframed one by 4.
    const int Space = BorderIndent() + BorderOutdent();
    return rect()
        .adjusted(E & ebLeft ? Frame : 0, E & ebTop ? Frame : 0, E & ebRight ? -Frame : 0,
                  E & ebBottom ? -Frame : 0)
        .adjusted(Space, Space, -Space, -Space);
}

void TJXCustomGraphicControl::PaintBackground()
{
    if (!ParentColor())
        TJXFramedControl::PaintBackground();
}
