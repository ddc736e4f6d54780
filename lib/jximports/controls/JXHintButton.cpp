/*
 * Paints a push button by hand and tracks its mouse state, with a latching Down state shared among
 * sibling buttons. Press and release set FPressed, and a completed left click goes through Click,
 * which toggles Down and then fires OnClick. SetDown notifies the siblings directly, without a
 * group object. Changes to caption, glyph or font pass through FitCaption, which hands the needed
 * width to FDefaultSize.
 */
#include "lib/jximports/controls/JXHintButton.h"

#include "lib/jximports/controls/ControlEdge.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

TJXHintButton::TJXHintButton(QWidget* Parent) : QWidget(Parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int TJXHintButton::CaptionWidth() const
{
    if (FCaption.isEmpty())
        return 0;
    // The frame's edges, the glyph's cell with its indent, 8 pixels each side
    // of the text, as painted.
    const int Glyph = FGlyphCount > 0 ? 2 + 4 + FGlyph.Width() / FGlyphCount : 0;
    // With a 16 pixel cell and a text 40 pixels wide this gives 2 + 22 + 8 + 40 + 8 + 2 + 2 = 84.
    // The terms must follow paintEvent, where the text then starts at x 32.
    return 2 + Glyph + 8 + fontMetrics().horizontalAdvance(FCaption) + 8 + 2 + 2;
}

void TJXHintButton::FitCaption()
{
    FDefaultSize.FitWidth(CaptionWidth());
}

void TJXHintButton::SetDown(bool Value)
{
    if (FDown == Value)
        return;
    FDown = Value;
    // The group consists of the parent's direct children only; a button without a parent latches
    // on its own.
    if (parentWidget())
        for (TJXHintButton* Other : parentWidget()->findChildren<TJXHintButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (Other != this)
                Other->ButtonPressed(this);
    update();
}

// Only a button going down releases the others: the notice carries no state,
// and a button that is down gives way to whichever sent it.
void TJXHintButton::ButtonPressed(TJXHintButton* Sender)
{
    if (Sender == this || !FDown)
        return;
    // The field is cleared directly: going through SetDown would send another round of notices to
    // the siblings.
    FDown = false;
    update();
}

void TJXHintButton::SetGlyph(const TBitmap& Value)
{
    FGlyph = Value;
    // Testing for an empty size first keeps the modulo below from dividing by zero. A strip of 48
    // x 16 then counts 3 cells.
    if (FGlyph.Empty() || FGlyph.Width() < 1 || FGlyph.Height() < 1)
        FGlyphCount = 0;
    else if (FGlyph.Width() % FGlyph.Height() == 0)
        FGlyphCount = static_cast<uint16_t>(FGlyph.Width() / FGlyph.Height());
    // The count has to be settled by now, since CaptionWidth derives the cell width from it.
    FitCaption();
    update();
}

void TJXHintButton::SetGlyphCount(uint16_t Value)
{
    if (FGlyph.Empty())
        Value = 0;
    if (Value > 3)
        Value = 3;
    if (FGlyphCount == Value)
        return;
    FGlyphCount = Value;
    FitCaption();
    update();
}

void TJXHintButton::SetCaption(const QString& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    FitCaption();
    update();
}

void TJXHintButton::SetColor(TColor Value)
{
    // The same colour is still a change while ParentColor is on, because setting it must switch to
    // the button's own colour.
    if (FColor == Value && !FParentColor)
        return;
    FColor = Value;
    FParentColor = false;
    update();
}

void TJXHintButton::SetParentColor(bool Value)
{
    if (FParentColor == Value)
        return;
    FParentColor = Value;
    update();
}

void TJXHintButton::SetFontColor(TColor Value)
{
    if (FFontColor == Value)
        return;
    FFontColor = Value;
    update();
}

void TJXHintButton::Hovered(bool Inside)
{
    FHover = Inside;
    if (FPressed)
        update();
}

bool TJXHintButton::event(QEvent* Event)
{
    if (Event->type() == QEvent::Enter)
        Hovered(true);
    else if (Event->type() == QEvent::Leave)
        Hovered(false);
    return QWidget::event(Event);
}

void TJXHintButton::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        FitCaption();
    if (Event->type() == QEvent::EnabledChange || Event->type() == QEvent::FontChange)
        update();
}

void TJXHintButton::mousePressEvent(QMouseEvent*)
{
    // A second mouse button pressed during a press changes nothing.
    if (FPressed)
        return;
    FPressed = true;
    FHover = true;
    update();
}

void TJXHintButton::mouseReleaseEvent(QMouseEvent* Event)
{
    const bool WasPressed = FPressed;
    if (FPressed) {
        // Releasing whichever button ends the press, but only the left one, let go inside the
        // button, clicks. FPressed is cleared before Click, so handlers find the button released.
        FPressed = false;
        update();
    }
    if (WasPressed && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
        AtControlEdge([this] { Click(); });
}

void TJXHintButton::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // Qt sends this instead of the second press; without it the following release would find
    // FPressed false and the second of two quick clicks would be lost.
    mousePressEvent(Event);
}

void TJXHintButton::Click()
{
    // Toggled before the event, so OnClick sees the new state. Clicking a button that is down
    // raises it again, which can leave the whole group up.
    SetDown(!FDown);
    if (OnClick)
        OnClick(this);
}

void TJXHintButton::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    QRect R = rect();
    const QWidget* Parent = parentWidget();
    P.fillRect(R, FParentColor && Parent ? Parent->palette().color(Parent->backgroundRole())
                                         : ColorToQColor(FColor, palette()));
    P.setFont(font());

    QStyleOptionButton Frame;
    Frame.initFrom(this);
    Frame.rect = R;
    Frame.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    Frame.state |= QStyle::State_Raised;
    // A press under the mouse takes precedence over Down; a disabled button shows neither.
    if (isEnabled() && FPressed && FHover)
        Frame.state = (Frame.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
    else if (isEnabled() && FDown)
        Frame.state |= QStyle::State_On;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &Frame, &P, this);
    // The system frame's edge is two pixels wide.
    R.adjust(2, 2, -2, -2);
    const bool Shift = isEnabled() && FPressed && FHover;

    if (FGlyphCount > 0) {
        const int Cell = FGlyph.Width() / FGlyphCount;
        // Cell 0 serves whenever the strip has no cell for the state. With three cells of 16
        // pixels, disabled reads from x 16 and hovering from x 32.
        int Source = 0;
        if (!isEnabled() && FGlyphCount > 1)
            Source = 1;
        else if (isEnabled() && FHover && FGlyphCount > 2)
            Source = 2;
        QRect Dest(R.left() + 4, R.top(), Cell, FGlyph.Height());
        if (Dest.height() < R.height())
            Dest.translate(0, (R.height() - Dest.height()) / 2);
        if (Shift)
            Dest.translate(1, 1);
        TBitmap Strip = FGlyph;
        Strip.Transparent = true;
        P.drawImage(Dest.topLeft(), Strip.ImageForDrawing(), QRect(Source * Cell, 0, Cell, FGlyph.Height()));
        R.setLeft(R.left() + Dest.right() + 1);
    }

    if (!FCaption.isEmpty()) {
        R.adjust(8, 0, -8, 0);
        const int Flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        // The wrapped text is measured first so that it can be centred vertically; text taller
        // than the room starts at the top instead.
        const QRect Needed = P.fontMetrics().boundingRect(R, Flags, FCaption);
        if (Needed.height() < R.height())
            R.translate(0, (R.height() - Needed.height()) / 2);
        if (Shift)
            R.translate(1, 1);
        P.setPen(isEnabled() ? ColorToQColor(FFontColor, palette()) : ColorToQColor(clGrayText, palette()));
        P.drawText(R, Flags, FCaption);
    }
}
