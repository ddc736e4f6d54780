/*
 * Draws a bar of equal segments whose lit part follows where the position lies between minimum and
 * maximum. The setters keep 0 <= FMin <= FPosition <= FMax and repaint only when a value really
 * changes. Bar and percentage share one scaling helper, so both round alike. Painting runs in two
 * passes: segments first, then the caption once over the lit part and once over the rest, with
 * FCaptionBehind telling PaintCaption which background it is drawing on.
 */
#include "lib/jximports/controls/JXProgressBar.h"

#include "lib/jximports/controls/CaptionFit.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <cmath>

namespace {
// A ratio scaled and rounded; an undefined ratio (an empty range) gives 0.
int ScaledShare(double Part, double Whole, double Scale)
{
    // At position 33 of 0 to 100, a scale of 25 segments gives 8.25, so 8. With Min equal to Max
    // this is 0/0, which the finite test below catches.
    const double V = Part / Whole * Scale;
    if (!std::isfinite(V) || std::fabs(V) > 2e9)
        return 0;
    return Nearest(V);
}
}  // namespace

TJXProgressBar::TJXProgressBar(QWidget* Parent) : TJXCustomGraphicControl(Parent)
{
    SetCaption(QStringLiteral("0%"));
    SetColor(clBtnFace);
    SetBorderIndent(1);
    SetFontColor(clWhite);
    resize(250, 17);
}

void TJXProgressBar::SetMin(int32_t Value)
{
    // A minimum above FMax is refused, not clamped, since SetPosition hands both limits to
    // std::clamp, which needs them in order.
    if (Value < 0 || Value > FMax || Value == FMin)
        return;
    FMin = Value;
    // SetPosition paints and fires OnChange itself, so either branch paints the new range.
    if (Value > FPosition)
        SetPosition(Value);
    else
        PaintNow();
}

void TJXProgressBar::SetMax(int32_t Value)
{
    if (Value < 0 || Value < FMin || Value == FMax)
        return;
    FMax = Value;
    if (Value < FPosition)
        SetPosition(Value);
    else
        PaintNow();
}

void TJXProgressBar::SetMinFromForm(int32_t Value)
{
    // -1 can mean "nothing waiting" because FMax is never negative, so a value above it is at
    // least 1.
    FMinAfterMax = Value > FMax ? Value : -1;
    // Only for the Max of the same form being read: a Min above Max typed by
    // itself stays ignored.
    if (FMinAfterMax >= 0)
        QTimer::singleShot(0, this, [this] { FMinAfterMax = -1; });
    SetMin(Value);
}

void TJXProgressBar::SetMaxFromForm(int32_t Value)
{
    // The maximum must go first, as SetMin checks against it: Min 200 then Max 500 ends as 200 to
    // 500. If the new maximum is still below the waiting minimum, SetMin ignores that minimum.
    SetMax(Value);
    if (FMinAfterMax >= 0) {
        const int32_t Waiting = FMinAfterMax;
        FMinAfterMax = -1;
        SetMin(Waiting);
    }
}

void TJXProgressBar::SetPosition(int32_t Value)
{
    if (Value < 0)
        return;
    Value = std::clamp(Value, FMin, FMax);
    // Compared after clamping, so setting 150 twice on a range ending at 100 fires OnChange at
    // most once.
    if (Value == FPosition)
        return;
    FPosition = Value;
    PaintNow();
    if (OnChange)
        OnChange(this);
}

void TJXProgressBar::SetSegColor(TColor Value)
{
    if (FSegmentColor == Value)
        return;
    FSegmentColor = Value;
    PaintNow();
}

void TJXProgressBar::SetSegIndent(uint16_t Value)
{
    if (FSegmentIndent == Value)
        return;
    FSegmentIndent = Value;
    PaintNow();
}

void TJXProgressBar::SetSegSize(uint16_t Value)
{
    // At least 1 keeps the pitch above zero, by which PaintSegments divides.
    if (Value == 0)
        Value = 1;
    if (FSegmentSize == Value)
        return;
    FSegmentSize = Value;
    PaintNow();
}

void TJXProgressBar::SetShowPercent(bool Value)
{
    if (FShowPercent == Value)
        return;
    FShowPercent = Value;
    PaintNow();
}

uint16_t TJXProgressBar::GetPercent() const
{
    return uint16_t(ScaledShare(double(FPosition) - FMin, double(FMax) - FMin, 100.0));
}

void TJXProgressBar::SetPercent(uint16_t Value)
{
    // Inverse of GetPercent: 50 on a range of 200 to 400 gives position 300. Percentages over 100
    // are left to the clamp in SetPosition.
    const double V = Value * 0.01 * (double(FMax) - FMin) + FMin;
    SetPosition(std::isfinite(V) && std::fabs(V) <= 2e9 ? Nearest(V) : 0);
}

void TJXProgressBar::Paint()
{
    TJXCustomGraphicControl::Paint();
    PaintSegments();
}

// Rectangles here are the class library's: right and bottom lie outside.
void TJXProgressBar::PaintSegments()
{
    QPainter* Canvas = PaintCanvas();
    if (!Canvas)
        return;
    const QColor Segment = ColorToQColor(FSegmentColor, palette());
    const QColor Back = ColorToQColor(Color(), palette());
    const int PL = PaintRect.left(), PT = PaintRect.top();
    const int PR = PaintRect.right() + 1, PB = PaintRect.bottom() + 1;
    const int Pitch = FSegmentSize + FSegmentIndent;
    auto Fill = [&](int L, int T, int R, int B, const QColor& C) {
        if (R > L && B > T)
            Canvas->fillRect(QRect(L, T, R - L, B - T), C);
    };
    const bool Horizontal = width() >= height();
    // With the initial width of 250 and a pitch of 8 + 2 this is 25 segments. It counts the whole
    // control, not PaintRect, so the loop cuts or skips segments that reach past the edge.
    const int Total = (Horizontal ? width() : height()) / Pitch;
    const int N = ScaledShare(double(FPosition) - FMin, double(FMax) - FMin, Total);
    for (int K = 0; K < N; ++K) {
        if (Horizontal) {
            const int X = PL + K * Pitch, R = X + FSegmentSize;
            if (R <= PR)
                Fill(X, PT, R, PB, Segment);
            else if (X < PR)
                Fill(X, PT, PR, PB, Segment);
        } else {
            // Vertical bars count up from the bottom edge.
            const int B = PB - K * Pitch, T = B - FSegmentSize;
            if (T >= PT)
                Fill(PL, T, PR, B, Segment);
            else if (B > PT)
                Fill(PL, PT, PR, B, Segment);
        }
    }
    if (Horizontal)
        Fill(PL + N * Pitch, PT, PR, PB, Back);
    else
        Fill(PL, PT, PR, PB - N * Pitch, Back);
    if (FShowPercent) {
        SetCaption(QString::number(GetPercent()) + QLatin1Char('%'));
        // White text vanished on the empty light part: each part of the text
        // takes a colour that stands out from what lies behind it.
        const QRect Area(QPoint(PL, PT), QPoint(PR - 1, PB - 1));
        // The lit area includes the gaps between segments. With N at 0 it is empty and the whole
        // text counts as lying on the background.
        const QRect Lit = Horizontal ? QRect(QPoint(PL, PT), QPoint(std::min(PL + N * Pitch, PR) - 1, PB - 1))
                                     : QRect(QPoint(PL, std::max(PB - N * Pitch, PT)), QPoint(PR - 1, PB - 1));
        const std::pair<QRegion, QColor> Parts[] = {{QRegion(Lit), Segment}, {QRegion(Area) - Lit, Back}};
        for (const auto& [Part, Behind] : Parts) {
            Canvas->save();
            Canvas->setClipRegion(Part, Qt::IntersectClip);
            FCaptionBehind = Behind;
            RepaintCaption();
            Canvas->restore();
        }
        // An invalid colour sends later PaintCaption calls back to the inherited drawing.
        FCaptionBehind = QColor();
    }
}

void TJXProgressBar::PaintCaption(QRect& Rect, bool Measure)
{
    QPainter* Canvas = PaintCanvas();
    if (Measure || !FCaptionBehind.isValid() || !isEnabled() || CaptionStyle() != csNormal || !Canvas) {
        TJXCustomGraphicControl::PaintCaption(Rect, Measure);
        return;
    }
    const int Horz = CaptionAlignHorz() == haLeft    ? Qt::AlignLeft
                     : CaptionAlignHorz() == haRight ? Qt::AlignRight
                                                     : Qt::AlignHCenter;
    const int Vert = CaptionAlignVert() == vaTop      ? Qt::AlignTop
                     : CaptionAlignVert() == vaBottom ? Qt::AlignBottom
                                                      : Qt::AlignVCenter;
    Canvas->setFont(font());
    Canvas->setPen(ContrastingText(ColorToQColor(FontColor(), palette()), FCaptionBehind));
    Canvas->drawText(Rect, Horz | Vert | Qt::TextSingleLine, Caption());
}
