/*
 * Paints a percentage as a row or column of separate blocks. Segments() turns the stored
 * percentage and the widget's size into rectangles, and both the repaint request and paintEvent
 * use it, so the region invalidated and the blocks drawn agree. The setters store a value and
 * request a repaint; painting reads only the stored fields.
 */
#include "lib/kalvorutil/controls/W95Meter.h"

#include "lib/jximports/controls/ControlTypes.h"

#include <QMouseEvent>
#include <QPainter>

TW95Meter::TW95Meter(QWidget* Parent) : QWidget(Parent)
{
    // Only the region a rising value adds is repainted; the rest stays.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 18);
}

int TW95Meter::IntPercent(int Total, int Part)
{
    // The division runs in double, as an integer division would drop the fraction: 2 of 3 gives
    // 67, not 0.
    return Total == 0 ? 0 : Nearest(double(Part) / Total * 100);
}

int TW95Meter::RealPercent(double Total, double Part)
{
    return Total == 0 ? 0 : Nearest(Part / Total * 100);
}

void TW95Meter::SetPercent(int Value)
{
    if (Value == FPercent)
        return;
    // Falling is judged before clamping. Blocks that vanish need the background painted over them,
    // so a fall repaints the whole meter.
    const bool Falling = Value < FPercent;
    FPercent = std::clamp(Value, 0, 100);
    if (FPercent == 0 || Falling)
        update();
    else
        UpdateProgress();
}

void TW95Meter::UpdateProgress()
{
    // The region covers every block of the new percentage, including those already drawn.
    QRegion Added;
    for (const QRect& R : Segments())
        Added += R;
    update(Added);
}

void TW95Meter::SetSegmentWidth(int Value)
{
    // A width or gap of zero or less is ignored, here and in SetSegmentGap, so the step Segments()
    // divides by cannot be zero.
    if (Value <= 0)
        return;
    FSegmentWidth = Value;
    update();
}

void TW95Meter::SetSegmentGap(int Value)
{
    if (Value <= 0)
        return;
    FSegmentGap = Value;
    update();
}

void TW95Meter::SetSegmentColor(TColor Value)
{
    FSegmentColor = Value;
    update();
}

void TW95Meter::SetBackGroundColor(TColor Value)
{
    FBackGroundColor = Value;
    update();
}

void TW95Meter::SetEdgeStyle(StyleType Value)
{
    FEdgeStyle = Value;
    update();
}

QList<QRect> TW95Meter::Segments() const
{
    QList<QRect> List;
    if (FPercent <= 0)
        return List;
    const int Step = FSegmentWidth + FSegmentGap;
    const int W = width(), H = height();
    if (W > H) {
        // At 100 by 18 with a step of 10, 50 percent gives 5 blocks, at x = 4, 14, 24, 34 and 44.
        // At 100 percent N is 10, but the tenth would end at 102, past the limit of 96, so nine
        // are drawn.
        const int N = Nearest(double(W / Step) * FPercent * 0.01);
        for (int K = 0; K < N; ++K) {
            const int X = 4 + K * Step;
            if (X + FSegmentWidth > W - 4)
                break;
            List << QRect(X, 4, FSegmentWidth, H - 8);
        }
    } else {
        const int N = Nearest(double(H / Step) * FPercent * 0.01);
        for (int K = 0; K < N; ++K) {
            // Counts upwards from the bottom: with H = 100 and blocks of 8 the first top is 88.
            const int Top = H - 4 - FSegmentWidth - K * Step;
            if (Top < 4)
                break;
            List << QRect(4, Top, W - 8, FSegmentWidth);
        }
    }
    return List;
}

void TW95Meter::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    const QColor Back = ColorToQColor(FBackGroundColor, palette());
    if (FEdgeStyle == st95None) {
        P.fillRect(rect(), Back);
    } else {
        const QColor Grey = ColorToQColor(clGray), White = ColorToQColor(clWhite);
        const QColor TopLeft = FEdgeStyle == st95Lowered ? Grey : White;
        const QColor BottomRight = FEdgeStyle == st95Lowered ? White : Grey;
        const int W = width(), H = height();
        P.fillRect(0, 0, W, 2, TopLeft);
        P.fillRect(0, 0, 2, H, TopLeft);
        P.fillRect(0, H - 2, W, 2, BottomRight);
        P.fillRect(W - 2, 0, 2, H, BottomRight);
        // The edges are two pixels wide, and this fill covers their inner pixel, leaving a line of
        // one.
        P.fillRect(QRect(QPoint(1, 1), QPoint(W - 2, H - 2)), Back);
    }
    const QColor Segment = ColorToQColor(FSegmentColor, palette());
    for (const QRect& R : Segments())
        P.fillRect(R, Segment);
}

void TW95Meter::mouseReleaseEvent(QMouseEvent* Event)
{
    // Only a left button let go over the meter counts as a click; dragging off before the release
    // cancels it.
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) && OnClick)
        OnClick(this);
}
