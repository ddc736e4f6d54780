/*
 * Draws a control's background, ringed border and optional caption, fits the control to its
 * caption when auto-sizing is on, and turns Qt mouse events into the handlers the program sets.
 * The property writers store a value and ask for a repaint; Paint then works from the outside in,
 * narrowing the shared PaintRect from the full area to the room left for the caption. Canvas
 * points to the painter just for the length of a paint event, and the drawing methods test it or
 * rely on it being set. Measuring and drawing the caption share one routine, so the auto-size
 * result follows the same text rules as the picture. The windowed variant at the end also keeps a
 * client area inside the border and lays out its children again when border or size changes.
 */
#include "lib/jximports/controls/JXCControl.h"

#include "lib/jximports/controls/Canvas.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

// ---- border styles ----------------------------------------------------------

QList<TJXBorderRing> TJXFramedControl::BorderRings(TJXBorderStyle Style, TColor BorderColor,
                                                   int BorderWidth)
{
    const TColor Shadow = clBtnShadow, Highlight = clBtnHighlight, Light = cl3DLight,
                 Face = clBtnFace;
    // Rings are listed from the outside in, and PaintBorder moves the rectangle inwards after each
    // one, so their order here is their order on screen. Only bsSingle uses BorderColor, and only
    // bsSingle, bsLowered and bsRaised use BorderWidth.
    switch (Style) {
    case bsNone: return {};
    case bsSingle: return {{BorderColor, BorderColor, BorderWidth}};
    case bsCtl3D: return {{Shadow, Highlight, 1}, {clBlack, Face, 1}};
    case bsCtl3DUp: return {{Highlight, Shadow, 1}, {Face, clBlack, 1}};
    case bsButton: return {{Highlight, clBlack, 1}, {Light, Shadow, 1}};
    case bsWindow: return {{Light, clBlack, 1}, {Highlight, Shadow, 1}};
    case bsScroll: return {{Shadow, Highlight, 1}, {clBlack, Light, 1}};
    case bsLowered: return {{Shadow, Highlight, BorderWidth}};
    case bsRaised: return {{Highlight, Shadow, BorderWidth}};
    case bsInset: return {{Shadow, Highlight, 1}, {Highlight, Shadow, 1}};
    case bsUpset: return {{Highlight, Shadow, 1}, {Shadow, Highlight, 1}};
    }
    return {};
}

// Colours don't affect the width, so clBlack is just a filler. A negative ring width counts as 0,
// matching PaintBorder, whose loop then draws nothing. bsCtl3D gives 1 + 1 = 2 whatever
// BorderWidth is; bsRaised with a BorderWidth of 3 gives 3.
int TJXFramedControl::FrameWidth(TJXBorderStyle Style, int BorderWidth)
{
    int Width = 0;
    for (const TJXBorderRing& Ring : BorderRings(Style, clBlack, BorderWidth))
        Width += std::max(Ring.Width, 0);
    return Width;
}

// ---- construction and plain properties ------------------------------------

TJXFramedControl::TJXFramedControl(QWidget* Parent, TJXBorderStyle InitialStyle)
    : QWidget(Parent), FBorderStyle(InitialStyle)
{
}

TJXFramedControl::~TJXFramedControl() = default;

void TJXFramedControl::EndLoading()
{
    // The flag must fall before Loaded runs, because AdjustBounds does nothing while it is set.
    FLoading = false;
    Loaded();
}

void TJXFramedControl::SetCaption(const QString& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    TextChanged();
}

void TJXFramedControl::TextChanged()
{
    if (FShowCaption)
        update();
}

void TJXFramedControl::SetColor(TColor Value)
{
    // There is no early return for an equal value: setting even the same colour still has to stop
    // the control from following its parent.
    FColor = Value;
    FParentColor = false;
    update();
}

void TJXFramedControl::SetParentColor(bool Value)
{
    if (FParentColor == Value)
        return;
    // FColor is kept while the parent's colour is followed, so switching this off brings the
    // control's own colour back.
    FParentColor = Value;
    update();
}

void TJXFramedControl::SetFontColor(TColor Value)
{
    FFontColor = Value;
    update();
}

// Climbs through framed parents until one uses its own colour or has no parent; a parent of
// another kind ends the climb with its palette's background. Without a parent, FColor is used even
// if FParentColor is on.
QColor TJXFramedControl::BackgroundColor() const
{
    const QWidget* Parent = parentWidget();
    if (!FParentColor || !Parent)
        return ColorToQColor(FColor, palette());
    if (auto* Framed = qobject_cast<const TJXFramedControl*>(Parent))
        return Framed->BackgroundColor();
    return Parent->palette().color(Parent->backgroundRole());
}

// ---- writers ------------------------------------------------------------------

void TJXFramedControl::SetAutoSize(bool Value)
{
    if (FAutoSize == Value)
        return;
    FAutoSize = Value;
    Refresh();
}

void TJXFramedControl::SetBorderColor(TColor Value)
{
    if (FBorderColor == Value)
        return;
    FBorderColor = Value;
    // The other styles have fixed colours, so the new value is just stored until bsSingle is
    // chosen. The frame keeps its width, so Refresh is enough and BorderChanged isn't needed.
    if (FBorderStyle == bsSingle)
        Refresh();
}

void TJXFramedControl::SetBorderEdges(TJXEdgeBorders Value)
{
    if (FBorderEdges == Value)
        return;
    FBorderEdges = Value;
    if (FBorderStyle != bsNone)
        BorderChanged();
}

void TJXFramedControl::SetBorderIndent(int Value)
{
    if (FBorderIndent == Value)
        return;
    FBorderIndent = Value;
    BorderChanged();
}

void TJXFramedControl::SetBorderOutdent(int Value)
{
    if (FBorderOutdent == Value)
        return;
    FBorderOutdent = Value;
    BorderChanged();
}

void TJXFramedControl::SetBorderStyle(TJXBorderStyle Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    BorderChanged();
}

void TJXFramedControl::SetBorderWidth(int Value)
{
    // Zero is stored as 1, so passing 0 when the width is already 1 changes nothing.
    if (Value == 0)
        Value = 1;
    if (FBorderWidth == Value)
        return;
    FBorderWidth = Value;
    if (FBorderStyle == bsSingle || FBorderStyle == bsLowered || FBorderStyle == bsRaised)
        BorderChanged();
}

void TJXFramedControl::SetShowCaption(bool Value)
{
    if (FShowCaption == Value)
        return;
    FShowCaption = Value;
    Refresh();
}

// Generates a setter for properties that affect the caption alone. The frame stays as wide as it
// was, so these call Refresh, not BorderChanged.
#define JX_PLAIN_WRITER(Name, Type)                      \
    void TJXFramedControl::Set##Name(Type Value)         \
    {                                                    \
        if (F##Name == Value)                            \
            return;                                      \
        F##Name = Value;                                 \
        Refresh();                                       \
    }
JX_PLAIN_WRITER(CaptionAlignHorz, TJXCAHorz)
JX_PLAIN_WRITER(CaptionAlignVert, TJXCAVert)
JX_PLAIN_WRITER(CaptionIndentHorz, int)
JX_PLAIN_WRITER(CaptionIndentVert, int)
JX_PLAIN_WRITER(CaptionStyle, TJXCStyle)
JX_PLAIN_WRITER(CaptionType, TJXCType)
JX_PLAIN_WRITER(ShowAccelChar, bool)
JX_PLAIN_WRITER(WordWrap, bool)
#undef JX_PLAIN_WRITER

// ---- painting -------------------------------------------------------------------

void TJXFramedControl::ShrinkOnEdges(QRect& R, int By) const
{
    // Sides without a border stay where they are. With just ebLeft and ebBottom set and By = 2, a
    // 100 x 20 rectangle becomes 98 x 18, with its top and right edges unmoved.
    R.adjust(FBorderEdges & ebLeft ? By : 0, FBorderEdges & ebTop ? By : 0,
             FBorderEdges & ebRight ? -By : 0, FBorderEdges & ebBottom ? -By : 0);
}

// Has to give the same area that Paint leaves for the caption, since AdjustBounds compares the
// caption with it. Outdent and frame count on bordered edges, the indent on all four sides: 100 x
// 40 with bsCtl3D on all edges, outdent 1 and indent 2 loses 3 + 2 per side and leaves 90 x 30.
QRect TJXFramedControl::ComputePaintRect() const
{
    QRect R = rect();
    ShrinkOnEdges(R, FBorderOutdent + FrameWidth(FBorderStyle, FBorderWidth));
    return R.adjusted(FBorderIndent, FBorderIndent, -FBorderIndent, -FBorderIndent);
}

void TJXFramedControl::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    Canvas = &P;
    Paint();
    Canvas = nullptr;
}

void TJXFramedControl::PaintBackground()
{
    Canvas->fillRect(PaintRect, BackgroundColor());
}

void TJXFramedControl::Paint()
{
    PaintRect = rect();
    // The fill comes before the outdent is taken off, so the strip outside the border gets the
    // background too.
    PaintBackground();
    ShrinkOnEdges(PaintRect, FBorderOutdent);
    RepaintBorder();
    PaintRect.adjust(FBorderIndent, FBorderIndent, -FBorderIndent, -FBorderIndent);
    if (FShowCaption && !GetCaption().isEmpty())
        RepaintCaption();
    // A changed size leads to another paint; AdjustBounds returns early once the caption fits
    // exactly, which ends the cycle.
    AdjustBounds();
}

void TJXFramedControl::RepaintBorder()
{
    QRect R = rect();
    ShrinkOnEdges(R, FBorderOutdent);
    QRect B = PaintRect;
    for (const TJXBorderRing& Ring : BorderRings(FBorderStyle, FBorderColor, FBorderWidth))
        PaintBorder(B, Ring.TopLeft, Ring.BottomRight, Ring.Width);
    // Only a PaintRect still at its outdented size is moved inside the rings. One already narrowed
    // by an earlier paint is left alone, so a repeated call can't shrink it twice.
    if (PaintRect == R)
        PaintRect = B;
    if (!Canvas)
        update();
}

// Lines follow the pen: a line whose neighbouring edge carries no border runs
// on to the control's outer edge, so a single bottom border spans the width.
void TJXFramedControl::PaintBorder(QRect& Rect, TColor TopColor, TColor BottomColor, int Count)
{
    int L = Rect.left(), T = Rect.top(), R = Rect.right(), B = Rect.bottom();
    const int FL = 0, FT = 0, FR = width() - 1, FB = height() - 1;
    const bool HasL = FBorderEdges & ebLeft, HasT = FBorderEdges & ebTop,
               HasR = FBorderEdges & ebRight, HasB = FBorderEdges & ebBottom;
    const QColor Top = ColorToQColor(TopColor, palette());
    const QColor Bottom = ColorToQColor(BottomColor, palette());
    // Each pass draws a ring one pixel thick. The right line comes after the top line and starts
    // at their shared corner, so that pixel ends up in the bottom colour. Without a Canvas nothing
    // is drawn, but the rectangle still moves inwards for the caller.
    for (int I = 0; I < Count; ++I) {
        if (Canvas) {
            if (HasL)
                PenLine(*Canvas, {L, HasB ? B : FB}, {L, HasT ? T - 1 : FT - 1}, Top);
            if (HasT)
                PenLine(*Canvas, {HasL ? L : FL, T}, {HasR ? R + 1 : FR + 1, T}, Top);
            if (HasR)
                PenLine(*Canvas, {R, HasT ? T : FT}, {R, HasB ? B + 1 : FB + 1}, Bottom);
            if (HasB)
                PenLine(*Canvas, {HasR ? R : FR, B}, {HasL ? L - 1 : FL - 1, B}, Bottom);
        }
        // The flags add 0 or 1, so a side without a border never moves.
        L += HasL;
        T += HasT;
        R -= HasR;
        B -= HasB;
    }
    Rect = QRect(QPoint(L, T), QPoint(R, B));
}

void TJXFramedControl::RepaintCaption()
{
    QRect R = PaintRect;
    switch (FCaptionAlignHorz) {
    case haLeft: R.setLeft(R.left() + FCaptionIndentHorz); break;
    case haCenter: R.adjust(FCaptionIndentHorz, 0, -FCaptionIndentHorz, 0); break;
    case haRight: R.setRight(R.right() - FCaptionIndentHorz); break;
    }
    switch (FCaptionAlignVert) {
    case vaTop: R.setTop(R.top() + FCaptionIndentVert); break;
    case vaCenter: R.adjust(0, FCaptionIndentVert, 0, -FCaptionIndentVert); break;
    case vaBottom: R.setBottom(R.bottom() - FCaptionIndentVert); break;
    }
    // Measures on a copy, because PaintCaption overwrites the rectangle it is given. Text 30 high
    // in a room 20 high overflows by 10: the rectangle moves up 10 for vaTop and 5 for vaCenter.
    // Text that fits isn't moved.
    if (FWordWrap && FCaptionAlignVert != vaBottom) {
        QRect C = R;
        PaintCaption(C, true);
        const int Overflow = C.bottom() - R.bottom();
        if (Overflow > 0)
            R.translate(0, FCaptionAlignVert == vaTop ? -Overflow : -(Overflow / 2));
    }
    PaintCaption(R, false);
}

QString TJXFramedControl::PreparedCaption() const
{
    QString S = GetCaption();
    if (!FWordWrap)
        return S;
    // A bar marks a line break in wrapped captions, but one at either end is dropped. "|A|B|"
    // becomes "A|B|", then "A", CR, "B|", and finally "A", CR, "B". Each pass removes one bar, so
    // the loop ends.
    for (qsizetype At = S.indexOf(QLatin1Char('|')); At >= 0; At = S.indexOf(QLatin1Char('|'))) {
        if (At == 0 || At == S.size() - 1)
            S.remove(At, 1);
        else
            S[At] = QLatin1Char('\r');
    }
    return S;
}

// The system's text drawing ignored vertical alignment on wrapped text, which
// starts at the top; RepaintCaption compensates for text taller than its room.
int TJXFramedControl::TextFlags(bool Measure) const
{
    int Flags = Qt::TextExpandTabs;
    Flags |= FWordWrap ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine);
    Flags |= FCaptionAlignHorz == haLeft     ? Qt::AlignLeft
             : FCaptionAlignHorz == haCenter ? Qt::AlignHCenter
                                             : Qt::AlignRight;
    if (FShowAccelChar)
        Flags |= Qt::TextShowMnemonic;
    if (FWordWrap || Measure)
        Flags |= Qt::AlignTop;
    else
        Flags |= FCaptionAlignVert == vaTop      ? Qt::AlignTop
                 : FCaptionAlignVert == vaCenter ? Qt::AlignVCenter
                                                 : Qt::AlignBottom;
    return Flags;
}

// End ellipsis cuts the text's end; path ellipsis keeps the last path
// component and cuts in the middle of what precedes it.
QString TJXFramedControl::Shortened(const QString& S, int Width) const
{
    const QFontMetrics FM = fontMetrics();
    // Wrapped text is never shortened, since it can go on to another line.
    if (FCaptionType == ctNormal || FWordWrap || FM.horizontalAdvance(S) <= Width)
        return S;
    if (FCaptionType == ctEllipsisEnd)
        return FM.elidedText(S, Qt::ElideRight, Width);
    return ElidePath(FM, S, Width);
}

void TJXFramedControl::DrawCaptionText(const QRect& Rect, int Flags, const QString& S, TColor Color)
{
    Canvas->setPen(ColorToQColor(Color, palette()));
    Canvas->drawText(Rect, Flags, S);
}

// With Measure on, Rect keeps its top left corner and receives the text's size; no Canvas is
// needed. Otherwise the text is drawn and Rect stays unchanged.
void TJXFramedControl::PaintCaption(QRect& Rect, bool Measure)
{
    QString S = PreparedCaption();
    // Qt breaks lines on LF where the system's text drawing broke on CR.
    S.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const int Flags = TextFlags(Measure);
    if (Measure) {
        // An empty caption or a lone "&" gets a blank so that there is something to measure.
        if (S.isEmpty() || (FShowAccelChar && S == QStringLiteral("&")))
            S += QLatin1Char(' ');
        const QFontMetrics FM = fontMetrics();
        // The height of 1 << 20 is practically unlimited, so only the width decides where lines
        // break; it is kept at 1 or more for controls with no room left.
        const QSize Size = FWordWrap
                               ? FM.boundingRect(QRect(0, 0, std::max(Rect.width(), 1), 1 << 20), Flags, S).size()
                               : FM.size(Flags, S);
        Rect = QRect(Rect.topLeft(), Size);
        return;
    }
    if (!Canvas)
        return;
    S = Shortened(S, Rect.width());
    Canvas->setFont(font());
    Canvas->setBrush(Qt::NoBrush);
    // Disabled text ignores both FCaptionStyle and FFontColor. The highlight copy must come first,
    // so that the shadow copy lies over it.
    if (!isEnabled()) {
        DrawCaptionText(Rect.translated(1, 1), Flags, S, clBtnHighlight);
        DrawCaptionText(Rect, Flags, S, clBtnShadow);
        return;
    }
    // Two copies, one pixel up-left and one down-right, form the relief; the real text has to be
    // drawn last to cover their overlap.
    if (FCaptionStyle != csNormal) {
        const bool Raised = FCaptionStyle == csRaised;
        DrawCaptionText(Rect.translated(-1, -1), Flags, S, Raised ? clHighlightText : clBtnShadow);
        DrawCaptionText(Rect.translated(1, 1), Flags, S, Raised ? clBtnShadow : clHighlightText);
    }
    DrawCaptionText(Rect, Flags, S, FFontColor);
}

// Adds the difference between the needed and the present inner size to the outer size, so frame
// and indents keep their widths. If the inner area is 80 x 20 and the caption needs 90 x 16, an 84
// x 24 control becomes 94 x 20.
void TJXFramedControl::AdjustBounds()
{
    if (FLoading || !CanAutoSize())
        return;
    const QRect Inner = ComputePaintRect();
    QRect C = Inner;
    PaintCaption(C, true);
    // A centred caption is indented on both sides in RepaintCaption, so its indent counts twice
    // here.
    const int W = C.width() + FCaptionIndentHorz * (FCaptionAlignHorz == haCenter ? 2 : 1);
    const int H = C.height() + FCaptionIndentVert * (FCaptionAlignVert == vaCenter ? 2 : 1);
    const int CW = Inner.width(), CH = Inner.height();
    if (W == CW && H == CH)
        return;
    // A right-aligned caption keeps the control's right edge in place and a bottom-aligned one its
    // bottom edge: growing 10 wider moves the left edge 10 to the left.
    const int L = FCaptionAlignHorz == haRight ? x() - W + CW : x();
    const int T = FCaptionAlignVert == vaBottom ? y() - H + CH : y();
    // An aligned control changes only the dimension its alignment leaves free: height at top or
    // bottom, width at left or right, none for alClient.
    switch (Align()) {
    case alNone: setGeometry(L, T, width() + W - CW, height() + H - CH); break;
    case alTop:
    case alBottom: setGeometry(x(), T, width(), height() + H - CH); break;
    case alLeft: setGeometry(x(), y(), width() + W - CW, height()); break;
    case alRight: setGeometry(L, y(), width() + W - CW, height()); break;
    case alClient: break;
    }
}

// ---- mouse and change events -------------------------------------------------

void TJXFramedControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TJXFramedControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TJXFramedControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TJXFramedControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TJXFramedControl::mousePressEvent(QMouseEvent* Event)
{
    const QPoint At = Event->position().toPoint();
    // Pressing another button clears the flag, so a left press followed by a right press no longer
    // ends in a click.
    FPressed = Event->button() == Qt::LeftButton;
    MouseDown(MouseButtonOf(Event->button()), ShiftStateOf(*Event), At.x(), At.y());
}

void TJXFramedControl::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPoint At = Event->position().toPoint();
    MouseUp(MouseButtonOf(Event->button()), ShiftStateOf(*Event), At.x(), At.y());
    // A click needs the left button pressed and released inside the control. MouseUp has already
    // run by then, and the flag is cleared before Click so that its handler finds no press
    // pending.
    if (Event->button() == Qt::LeftButton && FPressed && rect().contains(At)) {
        FPressed = false;
        Click();
    }
}

void TJXFramedControl::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint At = Event->position().toPoint();
    if (OnMouseMove)
        OnMouseMove(this, ShiftStateOf(*Event), At.x(), At.y());
}

void TJXFramedControl::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // Qt sends the second press of a double click as this event instead of a press. Passing it on
    // reports MouseDown and sets FPressed, so the second release produces a Click as well.
    DblClick();
    mousePressEvent(Event);
}

void TJXFramedControl::changeEvent(QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::ParentChange:
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(Event);
}

// ---- windowed base -------------------------------------------------------------

TJXCustomControl::TJXCustomControl(QWidget* Parent) : TJXFramedControl(Parent, bsWindow)
{
    // Paint fills the whole area itself, so Qt needn't erase it first. With the opaque attribute,
    // a descendant that paints differently must still cover every pixel.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Unlike in ComputePaintRect, the indent counts only on bordered edges. With bsWindow, only ebTop
// and an indent of 3, the top moves by 2 + 3 = 5 and the other sides stay.
QRect TJXCustomControl::ClientRect() const
{
    QRect R = rect();
    const int By = FrameWidth(BorderStyle(), BorderWidth()) + BorderIndent() + BorderOutdent();
    const TJXEdgeBorders E = BorderEdges();
    return R.adjusted(E & ebLeft ? By : 0, E & ebTop ? By : 0, E & ebRight ? -By : 0,
                      E & ebBottom ? -By : 0);
}

void TJXCustomControl::BorderChanged()
{
    Refresh();
    // The border's width and edges determine ClientRect, so the children must be laid out again as
    // well as the frame repainted.
    Realign(this);
}

void TJXCustomControl::resizeEvent(QResizeEvent* Event)
{
    TJXFramedControl::resizeEvent(Event);
    // Children are realigned before OnResize, so the handler sees the new layout; it isn't called
    // while loading.
    Realign(this);
    if (OnResize && !Loading())
        OnResize(this);
}
