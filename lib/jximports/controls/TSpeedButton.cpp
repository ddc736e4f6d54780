/*
 * Turns mouse input and a few properties into the look and the clicks of a button. The mouse
 * handlers and event() keep two flags, pressed and mouse inside; DrawState derives one state from
 * them, the enabled flag and FDown, and paintEvent draws face, frame, glyph and caption from that
 * state. A left release inside the button ends in Click, which toggles through SetDown and then
 * calls OnClick. The group rule works on the siblings that GroupMates collects afresh at each
 * call, so no group list has to be kept up to date.
 */
#include "lib/jximports/controls/TSpeedButton.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TSpeedButton::TSpeedButton(QWidget* Parent) : QWidget(Parent)
{
    resize(23, 22);
    setAttribute(Qt::WA_Hover);
}

void TSpeedButton::SetGroupIndex(int Value)
{
    if (FGroupIndex == Value)
        return;
    // Without a group a button cannot stay down, so index 0 drops FDown here directly, past the
    // refusal in SetDown. A button that is down when it enters another group wins there: the mates
    // are released.
    FGroupIndex = Value;
    if (FGroupIndex == 0)
        FDown = false;
    else if (FDown)
        ReleaseOthersInGroup();
    update();
}

void TSpeedButton::SetAllowAllUp(bool Value)
{
    // The mates' fields are written directly. Calling their setter instead would make each mate
    // call its own mates in turn, without end.
    FAllowAllUp = Value;
    for (TSpeedButton* Mate : GroupMates())
        Mate->FAllowAllUp = Value;
}

void TSpeedButton::SetDown(bool Value)
{
    if (FGroupIndex == 0)
        Value = false;
    if (Value == FDown)
        return;
    // Only a request to go up gets this far with FDown set. Refusing it keeps one button of the
    // group down; ReleaseOthersInGroup writes FDown itself, so this refusal does not hinder it.
    if (FDown && !FAllowAllUp)
        return;
    FDown = Value;
    if (FDown)
        ReleaseOthersInGroup();
    update();
}

void TSpeedButton::SetFlat(bool Value)
{
    if (FFlat == Value)
        return;
    FFlat = Value;
    update();
}

void TSpeedButton::SetGlyph(const QImage& Value)
{
    FGlyph = Value;
    update();
}

void TSpeedButton::SetNumGlyphs(int Value)
{
    // The lower bound matters most: GlyphSize divides by this count.
    Value = std::clamp(Value, 1, 4);
    if (FNumGlyphs == Value)
        return;
    FNumGlyphs = Value;
    update();
}

void TSpeedButton::SetLayout(TButtonLayout Value)
{
    FLayout = Value;
    update();
}

void TSpeedButton::SetMargin(int Value)
{
    FMargin = std::max(Value, -1);
    update();
}

void TSpeedButton::SetSpacing(int Value)
{
    FSpacing = Value;
    update();
}

void TSpeedButton::SetCaption(const QString& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    update();
}

void TSpeedButton::Click()
{
    // The toggle comes before OnClick, so the handler reads the new Down value. OnClick also runs
    // when SetDown refuses, as for the group's only down button without AllowAllUp.
    if (FGroupIndex != 0)
        SetDown(!FDown);
    if (OnClick)
        OnClick(this);
}

QList<TSpeedButton*> TSpeedButton::GroupMates() const
{
    QList<TSpeedButton*> Mates;
    if (FGroupIndex == 0 || !parentWidget())
        return Mates;
    for (QObject* Sibling : parentWidget()->children()) {
        auto* Button = qobject_cast<TSpeedButton*>(Sibling);
        if (Button && Button != this && Button->FGroupIndex == FGroupIndex)
            Mates.append(Button);
    }
    return Mates;
}

void TSpeedButton::ReleaseOthersInGroup()
{
    for (TSpeedButton* Mate : GroupMates()) {
        if (Mate->FDown) {
            Mate->FDown = false;
            Mate->update();
        }
    }
}

QSize TSpeedButton::GlyphSize() const
{
    if (FGlyph.isNull())
        return {0, 0};
    // Whole-number division: a strip 70 pixels wide with 4 images gives 17 pixels each, and the
    // last 2 columns are not drawn.
    return {FGlyph.width() / FNumGlyphs, FGlyph.height()};
}

void TSpeedButton::CalcLayout(QRect& GlyphR, QRect& CaptionR) const
{
    const bool Vertical = FLayout == blGlyphTop || FLayout == blGlyphBottom;
    const QSize G = GlyphSize();
    QString Shown = FCaption;
    Shown.remove(QLatin1Char('&'));
    const QSize T = Shown.isEmpty() ? QSize(0, 0) : fontMetrics().size(Qt::TextSingleLine, Shown);
    const int Client = Vertical ? height() : width();
    const int Gs = Vertical ? G.height() : G.width();
    const int Ts = Vertical ? T.height() : T.width();

    // Margin and spacing run along the layout's main axis, the width or, for top and bottom
    // layouts, the height. The spacing counts only between two parts, so it is dropped when glyph
    // or caption is missing.
    int Margin = FMargin, Spacing = FSpacing;
    if (Gs == 0 || Ts == 0)
        Spacing = 0;
    if (Margin == -1) {
        if (Spacing == -1) {
            int Parts = (Gs == 0 || Ts == 0) ? 2 : 3;
            // Both values open: the free room is split evenly. Width 80, glyph 16 and text 30
            // leave 34, so 11 pixels go before, between and after the parts, and the odd pixel
            // stays at the far edge.
            Margin = Spacing = (Client - Gs - Ts) / Parts;
        } else {
            // Fixed spacing, the block is centred with the odd pixel in front. A glyph of 16 alone
            // in a width of 23 gets (23 - 16 + 1) / 2 = 4 pixels before it and 3 after it.
            Margin = (Client - (Gs + Spacing + Ts) + 1) / 2;
        }
    } else if (Spacing == -1) {
        // Fixed margin, open spacing: the text is centred in the room the glyph leaves. Width 80,
        // margin 5, glyph 16 and text 30 give (80 - 21 - 30) / 2 = 14.
        Spacing = (Client - (Margin + Gs) - Ts) / 2;
    }

    const bool GlyphFirst = FLayout == blGlyphLeft || FLayout == blGlyphTop;
    int GlyphAt = GlyphFirst ? Margin : Client - Margin - Gs;
    int TextAt = GlyphFirst ? GlyphAt + Gs + Spacing : GlyphAt - Spacing - Ts;
    if (Gs == 0)
        TextAt = GlyphFirst ? Margin : Client - Margin - Ts;
    if (Vertical) {
        GlyphR = QRect((width() - G.width() + 1) / 2, GlyphAt, G.width(), G.height());
        CaptionR = QRect((width() - T.width() + 1) / 2, TextAt, T.width(), T.height());
    } else {
        GlyphR = QRect(GlyphAt, (height() - G.height() + 1) / 2, G.width(), G.height());
        CaptionR = QRect(TextAt, (height() - T.height() + 1) / 2, T.width(), T.height());
    }
}

QRect TSpeedButton::GlyphRect() const
{
    QRect G, C;
    CalcLayout(G, C);
    return G;
}

QRect TSpeedButton::CaptionRect() const
{
    QRect G, C;
    CalcLayout(G, C);
    return C;
}

TSpeedButton::State TSpeedButton::DrawState() const
{
    // The order of the tests is the priority. A pressed button whose mouse was dragged off falls
    // through to Exclusive or Up, which shows the user that letting go there does nothing.
    if (!isEnabled())
        return State::Disabled;
    if (FPressed && FMouseInside)
        return State::Down;
    if (FDown)
        return State::Exclusive;
    return State::Up;
}

// One image of the strip, with the strip's bottom-left colour made
// transparent as the class library's glyphs expect.
QImage TSpeedButton::GlyphImage(State S) const
{
    const QSize G = GlyphSize();
    int Index = 0;
    switch (S) {
    case State::Disabled: Index = 1; break;
    case State::Down: Index = 2; break;
    case State::Exclusive: Index = 3; break;
    case State::Up: break;
    }
    // A strip of three has no held-down image and lends its clicked one. With one or two images
    // index 2 is out of range as well, and the first image is used below.
    if (S == State::Exclusive && Index >= FNumGlyphs)
        Index = 2;
    const bool Missing = Index >= FNumGlyphs;
    QImage Image = FGlyph.copy(Missing ? 0 : Index * G.width(), 0, G.width(), G.height())
                       .convertToFormat(QImage::Format_ARGB32);
    // Read from the whole strip, so its images share one transparent colour. Without a disabled
    // image, the remaining pixels of the first one are painted in the shadow colour and leave a
    // silhouette.
    const QRgb Transparent = FGlyph.pixel(0, FGlyph.height() - 1);
    for (int Y = 0; Y < Image.height(); ++Y) {
        auto* Line = reinterpret_cast<QRgb*>(Image.scanLine(Y));
        for (int X = 0; X < Image.width(); ++X) {
            if (Line[X] == Transparent)
                Line[X] = 0;
            else if (Missing && S == State::Disabled)
                Line[X] = ColorToQColor(clBtnShadow, palette()).rgb();
        }
    }
    return Image;
}

void TSpeedButton::PaintFrame(QPainter& P, bool Sunken) const
{
    const QPalette& Pal = palette();
    auto Ring = [&P](QRect R, const QColor& TopLeft, const QColor& BottomRight) {
        P.setPen(TopLeft);
        P.drawLine(R.left(), R.bottom(), R.left(), R.top());
        P.drawLine(R.left(), R.top(), R.right(), R.top());
        // The second pair of lines is drawn over the top right and bottom left corners, so these
        // take the bottom-right colour.
        P.setPen(BottomRight);
        P.drawLine(R.right(), R.top(), R.right(), R.bottom());
        P.drawLine(R.right(), R.bottom(), R.left(), R.bottom());
    };
    QRect R = rect();
    const QColor Highlight = ColorToQColor(clBtnHighlight, Pal);
    const QColor Shadow = ColorToQColor(clBtnShadow, Pal);
    if (FFlat) {
        if (Sunken)
            Ring(R, Shadow, Highlight);
        else if (FMouseInside && isEnabled())
            Ring(R, Highlight, Shadow);
        return;
    }
    const QColor Dark = ColorToQColor(cl3DDkShadow, Pal);
    if (Sunken) {
        Ring(R, Dark, Highlight);
        Ring(R.adjusted(1, 1, -1, -1), Shadow, ColorToQColor(clBtnFace, Pal));
    } else {
        Ring(R, Highlight, Dark);
        Ring(R.adjusted(1, 1, -1, -1), ColorToQColor(cl3DLight, Pal), Shadow);
    }
}

QColor TSpeedButton::FaceColor() const
{
    return ColorToQColor(clBtnFace, palette());
}

void TSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    const State S = DrawState();
    const bool Sunken = S == State::Down || S == State::Exclusive;
    P.fillRect(rect(), FaceColor());
    // The dither marks a button that rests in its down position; it is left out while the mouse
    // still holds the button.
    if (S == State::Exclusive && !FPressed)
        P.fillRect(rect(), QBrush(ColorToQColor(clBtnHighlight, palette()), Qt::Dense4Pattern));
    PaintFrame(P, Sunken);

    QRect GlyphR, CaptionR;
    CalcLayout(GlyphR, CaptionR);
    const QPoint Shift = Sunken ? QPoint(1, 1) : QPoint(0, 0);
    if (!FGlyph.isNull())
        P.drawImage(GlyphR.topLeft() + Shift, GlyphImage(S));
    if (FCaption.isEmpty())
        return;
    const int Flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    if (S == State::Disabled) {
        // The light copy, one pixel down and right, has to come first: the shadow copy drawn over
        // it gives the engraved look.
        P.setPen(ColorToQColor(clBtnHighlight, palette()));
        P.drawText(CaptionR.translated(1, 1), Flags, FCaption);
        P.setPen(ColorToQColor(clBtnShadow, palette()));
        P.drawText(CaptionR, Flags, FCaption);
        return;
    }
    P.setPen(ColorToQColor(clBtnText, palette()));
    P.drawText(CaptionR.translated(Shift), Flags, FCaption);
}

void TSpeedButton::mousePressEvent(QMouseEvent* Event)
{
    if (OnMouseDown)
        OnMouseDown(this, MouseButtonOf(Event->button()), ShiftStateOf(*Event),
                    Event->position().toPoint().x(), Event->position().toPoint().y());
    // The enabled flag is read after OnMouseDown, so a handler that disables the button also stops
    // the press.
    if (Event->button() == Qt::LeftButton && isEnabled()) {
        FPressed = true;
        FMouseInside = true;
        update();
    }
}

void TSpeedButton::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPoint At = Event->position().toPoint();
    if (OnMouseUp)
        OnMouseUp(this, MouseButtonOf(Event->button()), ShiftStateOf(*Event), At.x(), At.y());
    if (Event->button() != Qt::LeftButton || !FPressed)
        return;
    // Cleared before Click, so the button no longer counts as pressed while an OnClick handler
    // runs, even if that handler opens a dialog.
    FPressed = false;
    update();
    if (rect().contains(At))
        Click();
}

void TSpeedButton::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint At = Event->position().toPoint();
    if (OnMouseMove)
        OnMouseMove(this, ShiftStateOf(*Event), At.x(), At.y());
    // While a mouse button is held Qt keeps sending moves from outside the widget, so the position
    // decides here whether the button still looks pressed.
    const bool Inside = rect().contains(At);
    if (Inside != FMouseInside) {
        FMouseInside = Inside;
        update();
    }
}

void TSpeedButton::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (OnDblClick)
        OnDblClick(this);
    // Qt sends the double click in place of the second press. Without passing it on, the second
    // release of a quick pair would find FPressed false and not click.
    mousePressEvent(Event);
}

bool TSpeedButton::event(QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::Enter:
        FMouseInside = true;
        update();
        break;
    case QEvent::Leave:
        FMouseInside = false;
        update();
        break;
    case QEvent::ToolTip:
        // Returning true here ends the tooltip event before QWidget can show the hint.
        if (!FShowHint)
            return true;
        break;
    default:
        break;
    }
    return QWidget::event(Event);
}
