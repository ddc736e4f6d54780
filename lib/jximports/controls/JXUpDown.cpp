/*
 * Steps a 16-bit position by mouse, auto-repeat or arrow keys and keeps an associated sibling
 * control in step with it. Presses, timer ticks and the Up and Down keys, its own or the buddy's
 * caught by an event filter, end in Step, which first reads the number in the edit, then asks
 * OnChanging, and only then stores, writes and reports the new position. Setting the position or
 * the range from code bypasses that question. Layout changes go through Relayout, which places the
 * pair beside the buddy when AutoSize is on.
 */
#include "lib/jximports/controls/JXUpDown.h"

#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "platform/os/Format.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>

namespace {
constexpr int FirstDelayMs = 400;
constexpr int RepeatMs = 100;
}  // namespace

// NoFocus keeps a click on the arrows from taking the focus out of the buddy. The start size is
// one and a half times as high as wide, rounded up: an extent of 17 gives 17 × 26.
TJXUpDown::TJXUpDown(QWidget* Parent) : QWidget(Parent)
{
    setFocusPolicy(Qt::NoFocus);
    const int Extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    resize(Extent, (Extent * 3 + 1) / 2);
    FRepeat = new QTimer(this);
    FRepeat->setSingleShot(false);
    connect(FRepeat, &QTimer::timeout, this, [this] { AtControlEdge([this] { Repeat(); }); });
}

TJXUpDown::~TJXUpDown()
{
    if (FAssociate)
        FAssociate->removeEventFilter(this);
    // Cut while the members still exist, so a buddy dying later cannot call into a half-destroyed
    // control.
    disconnect(FBuddyGone);
}

// --- properties ----------------------------------------------------------------

void TJXUpDown::SetAlignment(TJXUDAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    Relayout();
}

void TJXUpDown::SetArrowKeys(bool Value)
{
    if (Value == FArrowKeys)
        return;
    FArrowKeys = Value;
    Relayout();
}

void TJXUpDown::SetAutoSize(bool Value)
{
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    Relayout();
}

void TJXUpDown::SetBorderStyle(TUDBorderStyle Value)
{
    if (Value == FBorderStyle)
        return;
    FBorderStyle = Value;
    Relayout();
}

void TJXUpDown::SetThousands(bool Value)
{
    if (Value == FThousands)
        return;
    FThousands = Value;
    Relayout();
    // The text must follow at once, because ReadBuddy strips separators only while FThousands is
    // set; a grouped number left standing would no longer parse.
    WriteBuddy();
}

void TJXUpDown::SetWrap(bool Value)
{
    if (Value == FWrap)
        return;
    FWrap = Value;
    Relayout();
}

void TJXUpDown::SetOrientation(TJXUDOrientation Value)
{
    if (Value == FOrientation)
        return;
    FOrientation = Value;
    // The arrow pair turns with its orientation; a size that already fits it
    // (a form being loaded sets the size first) is kept.
    const bool Fits = Value == orHorizontal ? width() >= height() : width() <= height();
    // Swapping the sides turns a vertical 17 × 26 into 26 × 17.
    if (!Fits)
        resize(height(), width());
    Relayout();
}

// Needs no repaint or clamp: Step and RepeatStep read the value afresh, so it counts from the next
// step on, even while a button is held. Zero makes each step end without an event.
void TJXUpDown::SetIncrement(std::int16_t Value)
{
    FIncrement = Value;
}

void TJXUpDown::SetMax(std::int16_t Value)
{
    if (Value == FMax)
        return;
    FMax = Value;
    Synchronise();
}

void TJXUpDown::SetMin(std::int16_t Value)
{
    if (Value == FMin)
        return;
    FMin = Value;
    Synchronise();
}

// A new range takes the position inside it, silently, as the system's control
// did when it was given its range and position again.
void TJXUpDown::Synchronise()
{
    // Min may exceed Max, for instance between two setter calls, and std::clamp is undefined for
    // reversed bounds, so the ends are sorted first.
    const int Low = std::min(FMin, FMax), High = std::max(FMin, FMax);
    FPosition = std::int16_t(std::clamp<int>(FPosition, Low, High));
    WriteBuddy();
    update();
}

// Raises OnChanged only; OnChanging and OnClick belong to the user's steps. The buddy is written
// before the event, so a handler already finds the new text.
void TJXUpDown::SetPosition(std::int16_t Value)
{
    if (Value == FPosition)
        return;
    const std::int16_t Old = FPosition;
    // The arrow pair keeps its position inside the range, as the system's
    // control did when the position was written to it.
    const int Low = std::min(FMin, FMax), High = std::max(FMin, FMax);
    FPosition = std::int16_t(std::clamp<int>(Value, Low, High));
    WriteBuddy();
    update();
    DoOnChanged(Old, FPosition);
}

bool TJXUpDown::event(QEvent* Event)
{
    // Qt polishes a widget before it is first shown, late enough for a buddy created after this
    // control to be found by its name.
    if (Event->type() == QEvent::Polish)
        FAssociateRef.Resolve(*this, [this](QWidget* W) { SetAssociate(W); });
    return QWidget::event(Event);
}

// All refusals throw before the old buddy is released, so a failed call leaves the existing
// association intact. Null only detaches: position and place stay as they are.
void TJXUpDown::SetAssociate(QWidget* Value)
{
    if (Value == FAssociate)
        return;
    if (Value) {
        const bool IsUpDown = qobject_cast<TJXUpDown*>(Value) || qobject_cast<QAbstractSpinBox*>(Value);
        // Both controls must share a parent because PlaceBesideBuddy uses the buddy's geometry,
        // which is in parent coordinates, for its own.
        if (IsUpDown || Value->parentWidget() != parentWidget())
            throw EInvalidOperation(QStringLiteral("%1 kann nicht mit %2 verknüpft werden")
                                        .arg(Value->objectName(), objectName()));
        if (parentWidget())
            for (TJXUpDown* Other : parentWidget()->findChildren<TJXUpDown*>(Qt::FindDirectChildrenOnly))
                if (Other != this && Other->FAssociate == Value)
                    throw EInvalidOperation(QStringLiteral("%1 ist bereits mit %2 verknüpft")
                                                .arg(Value->objectName(), Other->objectName()));
    }
    if (FAssociate) {
        FAssociate->removeEventFilter(this);
        disconnect(FBuddyGone);
    }
    FAssociate = Value;
    if (!Value)
        return;
    Value->installEventFilter(this);
    FBuddyGone = connect(Value, &QObject::destroyed, this, [this] { BuddyDestroyed(); });
    PlaceBesideBuddy();
    // The position wins over whatever text the edit held when it was associated.
    WriteBuddy();
}

// With the buddy gone Relayout has nothing to place against, so this amounts to a repaint where
// the pair stands.
void TJXUpDown::BuddyDestroyed()
{
    FAssociate = nullptr;
    Relayout();
}

void TJXUpDown::Relayout()
{
    PlaceBesideBuddy();
    update();
}

// Keeps its own height and takes only the buddy's top and side. With a buddy at x 50, 80 wide, and
// a vertical pair 17 wide, alRight gives x 130 and alLeft gives 33. A horizontal pair 20 high
// becomes 30 wide.
void TJXUpDown::PlaceBesideBuddy()
{
    if (!FAutoSize || !FAssociate)
        return;
    const QRect Buddy = FAssociate->geometry();
    const int W = FOrientation == orHorizontal ? height() * 3 / 2 : width();
    const int Left = FAlignment == TJXUDAlignment::alRight ? Buddy.left() + Buddy.width() : Buddy.left() - W;
    setGeometry(Left, Buddy.top(), W, height());
}

void TJXUpDown::WriteBuddy()
{
    // Only a line edit shows the number; another kind of buddy is just a neighbour to sit beside
    // and a source of arrow keys.
    auto* Edit = qobject_cast<QLineEdit*>(FAssociate.data());
    if (!Edit)
        return;
    Edit->setText(FThousands ? FormatFloat(QStringLiteral("#,##0"), FPosition) : QString::number(FPosition));
}

void TJXUpDown::ReadBuddy()
{
    const auto* Edit = qobject_cast<const QLineEdit*>(FAssociate.data());
    if (!Edit)
        return;
    QString Text = Edit->text().trimmed();
    if (FThousands)
        Text.remove(FormatSettings().ThousandSeparator);
    bool Zahl = false;
    const int Wert = Text.toInt(&Zahl);
    // A text that is no number leaves the position as it stands; the step
    // writes a number over it.
    if (!Zahl)
        return;
    const int Low = std::min(FMin, FMax), High = std::max(FMin, FMax);
    // Clamped as an int before narrowing: with Max 100, a typed 70000 becomes 100 instead of
    // wrapping to 4464. No event is raised for this adoption.
    FPosition = std::int16_t(std::clamp(Wert, Low, High));
}

// --- events ---------------------------------------------------------------------

void TJXUpDown::DoOnClick(TJXUDButtonType Button)
{
    if (OnClick)
        OnClick(this, Button);
}

// Allow comes in as true from Step; a handler or an override sets it to false to veto the step.
void TJXUpDown::DoOnChanging(std::int16_t FromPos, std::int16_t ToPos, bool& Allow)
{
    if (OnChanging)
        OnChanging(this, FromPos, ToPos, Allow);
}

void TJXUpDown::DoOnChanged(std::int16_t FromPos, std::int16_t ToPos)
{
    if (OnChanged)
        OnChanged(this, FromPos, ToPos);
}

// --- stepping -------------------------------------------------------------------

void TJXUpDown::Step(int Direction, int Amount)
{
    // Must come first, so that typing 40 and pressing the up arrow gives 41 and not a step from
    // the old position.
    ReadBuddy();
    const int Low = std::min(FMin, FMax), High = std::max(FMin, FMax);
    const int From = FPosition;
    // Computed in int, so it cannot overflow 16 bits. From 98 with an amount of 5 and a range of 0
    // to 100, Raw is 103 and To becomes 100, or 0 with Wrap: wrapping lands on the opposite end
    // and drops the remainder.
    const int Raw = From + Direction * Amount;
    int To = Raw;
    if (To > High)
        To = FWrap ? Low : High;
    else if (To < Low)
        To = FWrap ? High : Low;
    // At a limit without Wrap the step ends here, before any event.
    if (To == From)
        return;
    bool Allow = true;
    // The handler is given the unlimited target, 103 in that example, cut only to what 16 bits
    // hold, whereas OnChanged later reports the position reached.
    DoOnChanging(std::int16_t(From), std::int16_t(std::clamp(Raw, -32768, 32767)), Allow);
    if (!Allow)
        return;
    // The button is derived from how the position moves, so a wrap from 100 up to 0 reports
    // btPrev. FPosition still holds the old value during this event.
    DoOnClick(To > From ? btNext : btPrev);
    FPosition = std::int16_t(To);
    WriteBuddy();
    update();
    DoOnChanged(std::int16_t(From), FPosition);
}

// Tick n, counted from 0, comes 400 + 100 · n ms after the press, so the limits 16 and 46 fall at
// 2000 and 5000 ms. An Increment of 2 then gives steps of 2, 10 and 40.
int TJXUpDown::RepeatStep() const
{
    // Held for two seconds the step grows fivefold, after five seconds twentyfold.
    const int Factor = FRepeats < 16 ? 1 : FRepeats < 46 ? 5 : 20;
    return FIncrement * Factor;
}

void TJXUpDown::Repeat()
{
    if (FHeldDirection == 0) {
        FRepeat->stop();
        return;
    }
    // The first tick came after the long delay; from here on the timer runs at the short interval.
    FRepeat->setInterval(RepeatMs);
    Step(FHeldDirection, RepeatStep());
    // Counted after the step, so the first repeat still uses factor 1.
    ++FRepeats;
}

// Next is the upper half when vertical and the right half when horizontal. The second rectangle
// takes the odd pixel, so 25 splits into 12 and 13 without a gap. A single border takes one pixel
// off each side first.
QRect TJXUpDown::ButtonRect(TJXUDButtonType Button) const
{
    const QRect R = FBorderStyle == TUDBorderStyle::bsSingle ? rect().adjusted(1, 1, -1, -1) : rect();
    if (FOrientation == orVertical) {
        const int Half = R.height() / 2;
        return Button == btNext ? QRect(R.left(), R.top(), R.width(), Half)
                                : QRect(R.left(), R.top() + Half, R.width(), R.height() - Half);
    }
    const int Half = R.width() / 2;
    return Button == btPrev ? QRect(R.left(), R.top(), Half, R.height())
                            : QRect(R.left() + Half, R.top(), R.width() - Half, R.height());
}

void TJXUpDown::PressAt(QPoint At)
{
    FHeldDirection = ButtonRect(btNext).contains(At) ? 1 : ButtonRect(btPrev).contains(At) ? -1 : 0;
    if (FHeldDirection == 0)
        return;
    FRepeats = 0;
    update();
    // The first step is immediate and not counted as a repeat. Starting the timer afterwards with
    // its delay also resets the short interval the last hold left behind.
    Step(FHeldDirection, FIncrement);
    FRepeat->start(FirstDelayMs);
}

void TJXUpDown::mousePressEvent(QMouseEvent* Event)
{
    AtControlEdge([&] {
        // OnMouseDown runs before the step and for other buttons too; only the left one steps.
        FireMousePress(*this, *Event, FMousePressed, OnMouseDown);
        if (Event->button() == Qt::LeftButton)
            PressAt(Event->position().toPoint());
    });
}

// Double clicks are not the control's: the second press steps again.
void TJXUpDown::mouseDoubleClickEvent(QMouseEvent* Event)
{
    mousePressEvent(Event);
}

void TJXUpDown::mouseMoveEvent(QMouseEvent* Event)
{
    AtControlEdge([&] { FireMouseMove(*this, *Event, OnMouseMove); });
}

void TJXUpDown::mouseReleaseEvent(QMouseEvent* Event)
{
    AtControlEdge([&] {
        if (Event->button() == Qt::LeftButton) {
            // The hold ends before OnMouseUp is raised, so a handler finds the timer stopped and
            // the button up.
            FHeldDirection = 0;
            FRepeat->stop();
            update();
        }
        FireMouseRelease(*this, *Event, FMousePressed, OnMouseUp, nullptr);
    });
}

// Reached only when the control has the focus, which needs TabStop. Up and Down serve both
// orientations, and a held key keeps the plain Increment.
void TJXUpDown::keyPressEvent(QKeyEvent* Event)
{
    if (FArrowKeys && (Event->key() == Qt::Key_Up || Event->key() == Qt::Key_Down)) {
        AtControlEdge([&] { Step(Event->key() == Qt::Key_Up ? 1 : -1, FIncrement); });
        Event->accept();
        return;
    }
    QWidget::keyPressEvent(Event);
}

bool TJXUpDown::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FAssociate && Event->type() == QEvent::KeyPress && FArrowKeys) {
        auto* Key = static_cast<QKeyEvent*>(Event);
        if (Key->key() == Qt::Key_Up || Key->key() == Qt::Key_Down) {
            AtControlEdge([&] { Step(Key->key() == Qt::Key_Up ? 1 : -1, FIncrement); });
            // True swallows the key, so the buddy does not act on it as well. With ArrowKeys off
            // it passes through untouched.
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TJXUpDown::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    AtControlEdge([&] { if (OnEnter) OnEnter(this); });
}

void TJXUpDown::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    AtControlEdge([&] { if (OnExit) OnExit(this); });
}

// --- painting -------------------------------------------------------------------

void TJXUpDown::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    const QPalette& Pal = palette();
    P.fillRect(rect(), ColorToQColor(clBtnFace, Pal));
    if (FBorderStyle == TUDBorderStyle::bsSingle) {
        P.setPen(ColorToQColor(clWindowFrame, Pal));
        // A one-pixel pen draws past the rectangle's right and bottom, hence the inset by one.
        P.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    for (TJXUDButtonType B : {btNext, btPrev}) {
        const QRect R = ButtonRect(B);
        // The held button swaps highlight and shadow, which makes it look sunken.
        const bool Down = FHeldDirection == (B == btNext ? 1 : -1);
        P.setPen(ColorToQColor(Down ? clBtnShadow : clBtnHighlight, Pal));
        P.drawLine(R.topLeft(), R.topRight());
        P.drawLine(R.topLeft(), R.bottomLeft());
        P.setPen(ColorToQColor(Down ? clBtnHighlight : clBtnShadow, Pal));
        P.drawLine(R.bottomLeft(), R.bottomRight());
        P.drawLine(R.topRight(), R.bottomRight());
        // The arrow: a small triangle pointing away from the pair's middle.
        const QPointF C = QRectF(R).center();
        // A quarter of the shorter side, but at least 2 so the arrow stays visible on tiny
        // buttons: 17 × 13 gives 3.25.
        const double S = std::max(2.0, std::min(R.width(), R.height()) / 4.0);
        QPolygonF Arrow;
        if (FOrientation == orVertical) {
            // D is the direction of the tip along y, which grows downwards: with -1 the tip lies S
            // / 2 above the centre and the base S / 2 below it.
            const double D = B == btNext ? -1 : 1;
            Arrow << QPointF(C.x() - S, C.y() - D * S / 2) << QPointF(C.x() + S, C.y() - D * S / 2)
                  << QPointF(C.x(), C.y() + D * S / 2);
        } else {
            const double D = B == btNext ? 1 : -1;
            Arrow << QPointF(C.x() - D * S / 2, C.y() - S) << QPointF(C.x() - D * S / 2, C.y() + S)
                  << QPointF(C.x() + D * S / 2, C.y());
        }
        const QColor Ink = ColorToQColor(isEnabled() ? clBtnText : clGrayText, Pal);
        P.setPen(Ink);
        P.setBrush(Ink);
        P.drawPolygon(Arrow);
        P.setBrush(Qt::NoBrush);
    }
}
