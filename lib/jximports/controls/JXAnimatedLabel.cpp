/*
 * Moves or flashes a line of text by timer ticks. TimerTick advances FPosition and counts loops,
 * TextOrigin turns the position into a drawing point, and paintEvent draws there. CalcLayout stops
 * the animation and derives the cycle length and the aligned point from text, font, size and
 * style, so the setters that change these end in it. The hold rule is applied in LoopDone, except
 * that a moving label held at its alignment is stopped by HoldAtTextAlign during painting.
 */
#include "lib/jximports/controls/JXAnimatedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

uint16_t Clamp16(int V)
{
    // A plain cast would wrap, turning 70000 into 4464; here it becomes 65535, and a negative
    // value 0.
    return uint16_t(std::clamp(V, 0, 65535));
}

}  // namespace

TJXAnimatedLabel::TJXAnimatedLabel(QWidget* Parent) : QWidget(Parent)
{
    setFocusPolicy(Qt::NoFocus);
    FTimer.setInterval(100);
    connect(&FTimer, &TIntervalTimer::timeout, this, [this] { TimerTick(); });
    resize(105, 20);
    CalcLayout();
}

int TJXAnimatedLabel::TextWidth() const
{
    return QFontMetrics(font()).horizontalAdvance(FText);
}

int TJXAnimatedLabel::TextHeight() const
{
    return QFontMetrics(font()).height();
}

void TJXAnimatedLabel::StartLabel()
{
    if (FTimer.isActive() || FDirection == aldStatic)
        return;
    // Fired before the timer starts, so a handler still sees the label stopped.
    Fire(OnLabelStart, this);
    FTimer.start();
}

void TJXAnimatedLabel::StopLabel()
{
    if (!FTimer.isActive())
        return;
    FTimer.stop();
    Fire(OnLabelStop, this);
}

void TJXAnimatedLabel::ResetLabel()
{
    // Stopping first means a running label reports OnLabelStop before OnLabelReset.
    StopLabel();
    FPosition = FPositionStart;
    FLoopCounter = 1;
    FTextVisible = true;
    Fire(OnLabelReset, this);
    update();
}

void TJXAnimatedLabel::SetBounds(int Left, int Top, int Width, int Height)
{
    setGeometry(Left, Top, Width, Height);
    // A hidden widget gets its resize event only when shown, so the layout is done here at once.
    CalcLayout();
}

void TJXAnimatedLabel::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // A late resize event for a size already laid out must not lay out again, as that would stop a
    // label started in between.
    if (size() != FLaidOutSize)
        CalcLayout();
}

void TJXAnimatedLabel::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        CalcLayout();
    else if (Event->type() == QEvent::PaletteChange || Event->type() == QEvent::EnabledChange)
        update();
}

void TJXAnimatedLabel::CalcLayout()
{
    StopLabel();
    FLaidOutSize = size();
    const int TW = TextWidth(), TH = TextHeight();
    int Max = 0;
    // The cycle is the way from just outside one edge to just outside the other: a text 60 wide in
    // a label 105 wide gives 165, or 167 with a raised or lowered style. Static and flashing
    // labels keep 0.
    if (Horizontal())
        Max = TW + width();
    else if (Vertical())
        Max = TH + height();
    if (Max != 0 && Styled())
        Max += 2;
    // A text too long for a 16-bit cycle scrolls through the first 65535 pixels.
    FPositionMax = Clamp16(Max);
    if (FPositionMax < FPositionStart) {
        FPositionStart = FPositionMax;
        FPosition = FPositionMax;
    }
    const int Indent = Styled() ? 1 : 0;
    switch (FTextAlignHorz) {
    case alhLeft: FAligned.setX(Indent); break;
    // Centred, the same text stands at (105 - 60) / 2 = 22; a text wider than the label gets a
    // negative x and is cut on both sides.
    case alhCenter: FAligned.setX((width() - TW) / 2); break;
    case alhRight: FAligned.setX(width() - TW - Indent); break;
    }
    switch (FTextAlignVert) {
    case alvTop: FAligned.setY(Indent); break;
    case alvCenter: FAligned.setY((height() - TH) / 2); break;
    case alvBottom: FAligned.setY(height() - TH - Indent); break;
    }
    FLoopCounter = 1;
    update();
}

QPoint TJXAnimatedLabel::TextOrigin() const
{
    // The extra pixel hides the offset copies of a styled text at both ends of the cycle.
    const int Out = Styled() ? 1 : 0;
    switch (FDirection) {
    // With the plain text 60 wide in 105, position 0 gives x 105 and position 165 gives x -60.
    case aldRightToLeft: return {width() - FPosition + Out, FAligned.y()};
    case aldLeftToRight: return {FPosition - TextWidth() - Out, FAligned.y()};
    case aldBottomToTop: return {FAligned.x(), height() - FPosition + Out};
    case aldTopToBottom: return {FAligned.x(), FPosition - TextHeight() - Out};
    case aldStatic:
    case aldFlashing: break;
    }
    return FAligned;
}

// ---- writers --------------------------------------------------------------------

void TJXAnimatedLabel::SetLabelDir(TJXALabelDir Value)
{
    if (Value == FDirection)
        return;
    auto IsHorizontal = [](TJXALabelDir D) { return D == aldRightToLeft || D == aldLeftToRight; };
    auto IsVertical = [](TJXALabelDir D) { return D == aldTopToBottom || D == aldBottomToTop; };
    if ((IsHorizontal(Value) && IsHorizontal(FDirection)) ||
        (IsVertical(Value) && IsVertical(FDirection))) {
        // Mirrors the start so that the text starts from the same place in the opposite direction:
        // of 165, start 40 becomes 125, and both draw at x 65. The min keeps the subtraction from
        // going below 0.
        FPositionStart = uint16_t(FPositionMax - std::min(FPositionStart, FPositionMax));
        FPosition = FPositionStart;
    } else if (IsHorizontal(Value)) {
        // For right to left this is the position of the aligned text: 105 - 22 = 83, drawn again
        // at x 22.
        FPositionStart = FPosition = Clamp16(width() - FAligned.x());
    } else if (IsVertical(Value)) {
        FPositionStart = FPosition = Clamp16(height() - FAligned.y());
    }
    // Must be set before CalcLayout, which picks the axis of the cycle by it.
    FDirection = Value;
    if (Value == aldFlashing)
        FHoldOn = alsLoop;
    CalcLayout();
}

// A flashing text has no place to rest but its own.
void TJXAnimatedLabel::SetLabelHold(TJXALabelHold Value)
{
    if (Value == FHoldOn)
        return;
    if (FDirection == aldFlashing && (Value == alsTextAlign || Value == alsMaximum))
        return;
    FHoldOn = Value;
}

void TJXAnimatedLabel::SetPosStart(uint16_t Value)
{
    if (Value == FPositionStart)
        return;
    // Capped by the present layout, so direction, text and size have to be set first; a static or
    // flashing label has a maximum of 0 and takes only 0. The current position moves along with
    // the start.
    FPositionStart = std::min(Value, FPositionMax);
    FPosition = FPositionStart;
    update();
}

void TJXAnimatedLabel::SetText(const QString& Value)
{
    const QString Text = FDesignTime && Value.isEmpty() ? objectName() : Value;
    if (Text == FText)
        return;
    FText = Text;
    CalcLayout();
}

void TJXAnimatedLabel::SetDesigning(bool Value)
{
    if (!FDesignTime)
        return;
    if (Value)
        StartLabel();
    else
        StopLabel();
}

void TJXAnimatedLabel::SetDesignTime(bool Value)
{
    if (FDesignTime == Value)
        return;
    FDesignTime = Value;
    FDesignName = objectName();
    if (!Value) {
        // Removes the rename connection made below; the check above for an unchanged value keeps a
        // second one from being added.
        disconnect(this, &QObject::objectNameChanged, this, nullptr);
        return;
    }
    connect(this, &QObject::objectNameChanged, this, [this](const QString& Name) {
        // Compares with the name before the rename, since objectName() already returns the new
        // one.
        if (FText == FDesignName)
            SetText(Name);
        FDesignName = Name;
    });
}

void TJXAnimatedLabel::SetTextAlignHorz(TJXALabelTextAlignHorz Value)
{
    if (Value == FTextAlignHorz)
        return;
    FTextAlignHorz = Value;
    CalcLayout();
}

void TJXAnimatedLabel::SetTextAlignVert(TJXALabelTextAlignVert Value)
{
    if (Value == FTextAlignVert)
        return;
    FTextAlignVert = Value;
    CalcLayout();
}

void TJXAnimatedLabel::SetTextStyle(TJXALabelTextStyle Value)
{
    if (Value == FTextStyle)
        return;
    FTextStyle = Value;
    CalcLayout();
}

void TJXAnimatedLabel::SetTextVisible(bool Value)
{
    if (Value == FTextVisible)
        return;
    FTextVisible = Value;
    update();
}

void TJXAnimatedLabel::SetTimeLoops(uint16_t Value)
{
    if (Value == FTimeLoops)
        return;
    FTimeLoops = std::max<uint16_t>(Value, 1);
}

void TJXAnimatedLabel::SetTimeSteps(uint16_t Value)
{
    if (Value == FTimeSteps)
        return;
    FTimeSteps = std::min(std::max<uint16_t>(Value, 1), FPositionMax);
}

void TJXAnimatedLabel::SetDelay(uint32_t Value)
{
    // The cap keeps the value positive as an int. A delay of 0 leaves a started label on but
    // motionless.
    if (int(Value) != FTimer.interval())
        FTimer.setInterval(int(std::min<uint32_t>(Value, 0x7FFFFFFF)));
}

void TJXAnimatedLabel::SetColor(TColor Value)
{
    // Done before the comparison, so even setting the same colour ends the use of the parent's.
    FParentColor = false;
    if (Value == FColor)
        return;
    FColor = Value;
    update();
}

void TJXAnimatedLabel::SetParentColor(bool Value)
{
    if (Value == FParentColor)
        return;
    FParentColor = Value;
    update();
}

// ---- animation ------------------------------------------------------------------

void TJXAnimatedLabel::LoopDone(bool Flashing)
{
    // With FTimeLoops at 3, the first two calls raise the counter to 2 and 3, and the third sets
    // it back to 1 and applies the hold rule. OnLabelLoop fires in all three.
    if (FLoopCounter < FTimeLoops) {
        ++FLoopCounter;
        Fire(OnLabelLoop, this);
        return;
    }
    FLoopCounter = 1;
    Fire(OnLabelLoop, this);
    switch (FHoldOn) {
    case alsNever:
        // The label runs on, and the new round of loops is announced as a start.
        Fire(OnLabelStart, this);
        break;
    case alsTextAlign:
        // A moving label rests where the next paints find it aligned.
        if (Flashing)
            StopLabel();
        break;
    case alsLoop:
    case alsMaximum:
        StopLabel();
        break;
    }
}

void TJXAnimatedLabel::TimerTick()
{
    if (FDirection == aldFlashing) {
        FTextVisible = !FTextVisible;
        Fire(OnLabelStep, this);
        update();
        // A flash counts as a loop on the tick that shows the text again, so a label stopped here
        // is left visible.
        if (FTextVisible)
            LoopDone(true);
        return;
    }
    // An int, because the sum may pass 65535 before it is wrapped.
    int Pos = FPosition + FTimeSteps;
    Fire(OnLabelStep, this);
    bool Wrapped = false;
    if (FPositionMax == 0) {
        Pos = 0;
    } else if (Pos > FPositionMax) {
        if (FHoldOn == alsMaximum && FLoopCounter == FTimeLoops) {
            FLoopCounter = 1;
            Fire(OnLabelLoop, this);
            Pos = FPositionMax;
            FPositionStart = FPositionMax;
            // Written before StopLabel, so that an OnLabelStop handler finds the label at its end
            // position.
            FPosition = uint16_t(Pos);
            StopLabel();
        } else {
            // Keeps the overshoot: in a cycle of 165, a step of 3 from 164 leads to 2.
            Pos -= FPositionMax;
            Wrapped = true;
        }
    }
    FPosition = uint16_t(Pos);
    update();
    // A step that reaches or passes the start position completes a loop. With
    // the start at 0 no step can reach it from below (a wrap leaves at least
    // 1), so there the wrap itself counts as the step that reaches the start.
    const bool Reached = FPositionStart <= Pos && Pos - FTimeSteps < FPositionStart;
    // With start 40 and steps of 3, the step from 38 to 41 counts, while the next one to 44 does
    // not.
    if (Reached || (FPositionStart == 0 && Wrapped))
        LoopDone(false);
}

bool TJXAnimatedLabel::HoldAtTextAlign(QPoint& Origin)
{
    if (!FTimer.isActive() || FHoldOn != alsTextAlign || FLoopCounter != FTimeLoops)
        return false;
    // The window is one step wide, so a passing text is caught even when no step lands exactly on
    // the aligned point: for 22 and steps of 3 it takes 20, 21 and 22.
    auto Arrived = [this](int Aligned, int V) { return Aligned >= V && V > Aligned - FTimeSteps; };
    if (Horizontal() && Arrived(FAligned.x(), Origin.x()))
        Origin.setX(FAligned.x());
    else if (Vertical() && Arrived(FAligned.y(), Origin.y()))
        Origin.setY(FAligned.y());
    else
        return false;
    FLoopCounter = 1;
    // This runs inside paintEvent, so handlers of OnLabelLoop and OnLabelStop are called before
    // the text is drawn.
    Fire(OnLabelLoop, this);
    StopLabel();
    return true;
}

void TJXAnimatedLabel::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    P.setFont(font());
    if (!FParentColor)
        P.fillRect(rect(), ColorToQColor(FColor, palette()));
    // Tested after the fill, so the hidden phase of a flash still paints the background.
    if (!FTextVisible)
        return;
    QPoint Origin = TextOrigin();
    // May move Origin onto the aligned point, so it has to come before DrawText.
    HoldAtTextAlign(Origin);
    DrawText(P, Origin);
}

void TJXAnimatedLabel::DrawText(QPainter& P, QPoint At) const
{
    const QFontMetrics FM(font());
    P.setClipRect(rect());
    auto Out = [&](QPoint Where, const QColor& C) {
        P.setPen(C);
        // drawText expects the baseline, while the layout works with the top of the text; the
        // ascent makes up the difference.
        P.drawText(Where + QPoint(0, FM.ascent()), FText);
    };
    const QColor Light = ColorToQColor(clHighlightText, palette());
    const QColor Shadow = ColorToQColor(clBtnShadow, palette());
    if (FTextStyle == altRaised) {
        Out(At - QPoint(1, 1), Light);
        Out(At + QPoint(1, 1), Shadow);
    } else if (FTextStyle == altLowered) {
        Out(At - QPoint(1, 1), Shadow);
        Out(At + QPoint(1, 1), Light);
    }
    // Drawn last, over the two copies, which then show only as one-pixel edges.
    Out(At, palette().color(QPalette::WindowText));
}

void TJXAnimatedLabel::mousePressEvent(QMouseEvent* Event)
{
    FireMousePress(*this, *Event, FPressed, {});
}

void TJXAnimatedLabel::mouseReleaseEvent(QMouseEvent* Event)
{
    // OnClick is handed over only on release, so a press alone does not raise it; FPressed is
    // shared by both handlers.
    FireMouseRelease(*this, *Event, FPressed, {}, OnClick);
}
