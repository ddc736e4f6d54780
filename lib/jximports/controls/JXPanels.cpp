/*
 * Draws a panel of nested frames, corner brackets and a centred caption, and works out how far its
 * children stay from the sides. Setters of borders, bracket colours and bracket visibility go
 * through Changed, which realigns and repaints; the others just repaint. PaintFrames and
 * PaintBrackets use the same indents and widths as OuterInset and FrameExtent, so a change to one
 * side needs the matching change on the other. A resize marks the old border strips or the whole
 * panel for repaint, realigns the children and then calls OnResize.
 */
#include "lib/jximports/controls/JXPanels.h"

#include "lib/jximports/controls/Canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

using Style = TJXEPBorderStyle;

TJXEdgedPanel::TJXEdgedPanel(QWidget* Parent) : QWidget(Parent)
{
    // Qt no longer clears the background first, so paintEvent has to cover the whole area; its
    // opening fillRect does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Only what a size change uncovers is repainted by Qt; the rest follows
    // FullRepaint.
    setAttribute(Qt::WA_StaticContents);
    setGeometry(0, 0, 185, 65);
    // OnMouseMove reports every move over the panel, with or without a button.
    setMouseTracking(true);
}

void TJXEdgedPanel::Changed()
{
    Realign(this);
    update();
}

void TJXEdgedPanel::SetAnyStyle(int Index, TJXEPBorderStyle Value)
{
    switch (Index) {
    case 11: FBorderA = Value; break;
    case 12: FBorderI = Value; break;
    case 13: FBorderO = Value; break;
    default: return;
    }
    Changed();
}

void TJXEdgedPanel::SetAnyColor(int Index, TColor Value)
{
    switch (Index) {
    case 21: FBorderAColor = Value; break;
    case 22: FBorderIColor = Value; break;
    case 23: FBorderOColor = Value; break;
    case 24: FEdgeColorFore = Value; break;
    case 25: FEdgeColorBack = Value; break;
    default: return;
    }
    Changed();
}

void TJXEdgedPanel::SetAnyIndentWidth(int Index, int Value)
{
    // Even indexes are the widths, where 0 is raised to 1; the odd ones are indents and may be 0.
    // Negative values pass through unchanged.
    if (Index % 2 == 0 && Value == 0)
        Value = 1;
    switch (Index) {
    case 31: FBorderAIndent = Value; break;
    case 32: FBorderAWidth = Value; break;
    case 33: FBorderIIndent = Value; break;
    case 34: FBorderIWidth = Value; break;
    case 35: FBorderOIndent = Value; break;
    case 36: FBorderOWidth = Value; break;
    default: return;
    }
    Changed();
}

int TJXEdgedPanel::MinEdgeLength() const
{
    // Twice the bracket's thickness, the same sum as D in PaintBrackets; the default frames give 2
    // * (2 + 1 + 1) = 8.
    return 2 * (FBorderOIndent + FBorderIWidth + FBorderOWidth);
}

void TJXEdgedPanel::SetEdgeLength(int Value)
{
    if (FEdgeLength == Value)
        return;
    // The minimum is applied after the comparison, so asking for 5 with the default frames stores
    // 8.
    FEdgeLength = std::max(Value, MinEdgeLength());
    update();
}

void TJXEdgedPanel::SetEdgeLengthFromForm(int Value)
{
    // Qt sets this attribute when the widget is polished, at the latest before its first show;
    // until then the length is stored without the minimum.
    if (testAttribute(Qt::WA_WState_Polished)) {
        SetEdgeLength(Value);
        return;
    }
    FEdgeLength = Value;
    update();
}

void TJXEdgedPanel::SetEdgeVisible(bool Value)
{
    if (FEdgeVisible == Value)
        return;
    FEdgeVisible = Value;
    Changed();
}

void TJXEdgedPanel::SetCaption(const QString& Value)
{
    FCaption = Value;
    update();
}

void TJXEdgedPanel::SetColor(TColor Value)
{
    FColor = Value;
    update();
}

int TJXEdgedPanel::OuterInset() const
{
    // Has to equal what PaintFrames takes for the A frame: lowered and raised draw two one-pixel
    // rings and ignore FBorderAWidth, hence the fixed 2.
    switch (FBorderA) {
    case Style::bsNone: return 0;
    case Style::bsSingle:
    case Style::bsColor: return FBorderAWidth + FBorderAIndent;
    case Style::bsLowered:
    case Style::bsRaised: return 2 + FBorderAIndent;
    }
    return 0;
}

int TJXEdgedPanel::FrameExtent() const
{
    int Extent = OuterInset();
    // Widths and indents of both inner frames count as soon as one of them or the brackets are on.
    // The defaults give 0 + (1 + 1 + 0 + 2) + 1 = 5.
    if (FBorderI != Style::bsNone || FBorderO != Style::bsNone || FEdgeVisible)
        Extent += FBorderIWidth + FBorderOWidth + FBorderIIndent + FBorderOIndent;
    if (FEdgeVisible)
        Extent += 1;
    return Extent;
}

QRect TJXEdgedPanel::AlignRect() const
{
    const int E = FrameExtent();
    return rect().adjusted(E, E, -E, -E);
}

QRegion TJXEdgedPanel::ResizeInvalidRegion(QSize OldSize) const
{
    if (FullRepaint || !FCaption.isEmpty())
        return QRegion(rect()).united(QRect(QPoint(0, 0), OldSize));
    const int E = FrameExtent();
    QRegion Region;
    if (E <= 0)
        return Region;
    if (OldSize.width() != width()) {
        // The strip starts one pixel before the old right frame: from width 185 with E = 5, X is
        // 179 and the strip is 6 wide.
        const int X = OldSize.width() - E - 1;
        Region += QRect(X, 0, OldSize.width() - X, OldSize.height());
    }
    if (OldSize.height() != height()) {
        const int Y = OldSize.height() - E - 1;
        Region += QRect(0, Y, OldSize.width(), OldSize.height() - Y);
    }
    return Region;
}

void TJXEdgedPanel::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    if (Event->oldSize().isValid())
        update(ResizeInvalidRegion(Event->oldSize()));
    Realign(this);
    if (OnResize)
        OnResize(this);
}

// ---- painting ---------------------------------------------------------------

void TJXEdgedPanel::PaintFrame(QPainter& P, QRect& R, TJXEPBorderStyle S, TColor Own, int Width)
{
    const QPalette& Pal = palette();
    const QColor Text = ColorToQColor(clBtnText, Pal), Shadow = ColorToQColor(clBtnShadow, Pal),
                 Highlight = ColorToQColor(clBtnHighlight, Pal);
    switch (S) {
    case Style::bsLowered: Frame3D(P, R, Shadow, Highlight, Width); break;
    case Style::bsRaised: Frame3D(P, R, Highlight, Shadow, Width); break;
    case Style::bsSingle: Frame3D(P, R, Text, Text, Width); break;
    case Style::bsColor: Frame3D(P, R, ColorToQColor(Own, Pal), ColorToQColor(Own, Pal), Width); break;
    // R shrinks although nothing is drawn, so a frame further in keeps its place when the outer
    // one is switched off.
    case Style::bsNone: R.adjust(Width, Width, -Width, -Width); break;
    }
}

void TJXEdgedPanel::PaintFrames(QPainter& P, QRect& R)
{
    const QPalette& Pal = palette();
    const QColor Text = ColorToQColor(clBtnText, Pal), Shadow = ColorToQColor(clBtnShadow, Pal),
                 Highlight = ColorToQColor(clBtnHighlight, Pal), Light = ColorToQColor(cl3DLight, Pal);
    switch (FBorderA) {
    case Style::bsLowered:
        Frame3D(P, R, Shadow, Highlight, 1);
        Frame3D(P, R, Text, Light, 1);
        break;
    case Style::bsRaised:
        Frame3D(P, R, Highlight, Text, 1);
        Frame3D(P, R, Light, Shadow, 1);
        break;
    case Style::bsSingle: Frame3D(P, R, Text, Text, FBorderAWidth); break;
    case Style::bsColor:
        Frame3D(P, R, ColorToQColor(FBorderAColor, Pal), ColorToQColor(FBorderAColor, Pal), FBorderAWidth);
        break;
    case Style::bsNone: break;
    }
    // With no A frame its indent is dropped too, as OuterInset returns 0 then.
    if (FBorderA != Style::bsNone)
        R.adjust(FBorderAIndent, FBorderAIndent, -FBorderAIndent, -FBorderAIndent);
    PaintFrame(P, R, FBorderO, FBorderOColor, FBorderOWidth);
    R.adjust(FBorderOIndent, FBorderOIndent, -FBorderOIndent, -FBorderOIndent);
    PaintFrame(P, R, FBorderI, FBorderIColor, FBorderIWidth);
    R.adjust(FBorderIIndent, FBorderIIndent, -FBorderIIndent, -FBorderIIndent);
}

// One bracket, drawn as the top-left one mirrored by Sx and Sy: an L of arm
// length L and thickness D with its arm ends cut at 45 degrees. Edges whose
// outside faces up or left are lit, the others black.
void TJXEdgedPanel::PaintBracket(QPainter& P, QPoint Corner, int Sx, int Sy, int D, int L)
{
    // Maps top-left coordinates to a corner by sign: with Corner (184, 0) and Sx -1, the arm end
    // (24, 0) lands on (160, 0).
    auto At = [&](int Dx, int Dy) { return QPoint(Corner.x() + Sx * Dx, Corner.y() + Sy * Dy); };
    struct Segment { QPoint From, To, Normal; };
    const Segment Outline[] = {
        {{0, 0}, {L, 0}, {0, -1}},     {{L, 0}, {L - D, D}, {1, 1}}, {{L - D, D}, {D, D}, {0, 1}},
        {{D, D}, {D, L - D}, {1, 0}},  {{D, L - D}, {0, L}, {1, 1}}, {{0, L}, {0, 0}, {-1, 0}},
    };
    const QColor Fore = ColorToQColor(FEdgeColorFore, palette());
    const QColor Black = ColorToQColor(clBlack, palette());
    for (const Segment& S : Outline) {
        const int Nx = Sx * S.Normal.x(), Ny = Sy * S.Normal.y();
        // Mirroring turns the diagonal's normal (1, 1), black at the top left, into (-1, -1) at
        // the bottom right, where it is lit.
        const bool Lit = Ny < 0 || (Ny == 0 && Nx < 0);
        PenLine(P, At(S.From.x(), S.From.y()), At(S.To.x(), S.To.y()), Lit ? Fore : Black);
    }
    const QColor Back = ColorToQColor(FEdgeColorBack, palette());
    for (int I = 0; I <= D - 2; ++I) {
        // Each line ends on the 45-degree cut at its depth: D = 4 and L = 24 give ends at 23, 22
        // and 21.
        const int Length = L - I - 2;
        PenLine(P, At(1, I + 1), At(1 + Length, I + 1), Back);
        PenLine(P, At(I + 1, 1), At(I + 1, 1 + Length), Back);
    }
}

void TJXEdgedPanel::PaintBrackets(QPainter& P)
{
    const int Inset = OuterInset();
    const int X0 = Inset, Y0 = Inset, X1 = width() - 1 - Inset, Y1 = height() - 1 - Inset;
    const int D = FBorderOIndent + FBorderIWidth + FBorderOWidth;
    // The stored length can be too small after loading from a form or after a width has grown, so
    // it is raised here, and EdgeLength then reports the new value.
    if (FEdgeLength < 2 * D)
        FEdgeLength = 2 * D;
    const int L = FEdgeLength;
    PaintBracket(P, {X0, Y0}, 1, 1, D, L);
    PaintBracket(P, {X1, Y0}, -1, 1, D, L);
    PaintBracket(P, {X1, Y1}, -1, -1, D, L);
    PaintBracket(P, {X0, Y1}, 1, -1, D, L);
}

void TJXEdgedPanel::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    QRect R = rect();
    P.fillRect(R, ColorToQColor(FColor, palette()));
    PaintFrames(P, R);
    if (FEdgeVisible)
        PaintBrackets(P);
    P.setFont(font());
    P.setPen(ColorToQColor(clWindowText, palette()));
    P.drawText(R, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, FCaption);
}

void TJXEdgedPanel::mousePressEvent(QMouseEvent* Event)
{
    FireMousePress(*this, *Event, FPressed, OnMouseDown);
}

void TJXEdgedPanel::mouseReleaseEvent(QMouseEvent* Event)
{
    FireMouseRelease(*this, *Event, FPressed, OnMouseUp, OnClick);
}

void TJXEdgedPanel::mouseMoveEvent(QMouseEvent* Event)
{
    FireMouseMove(*this, *Event, OnMouseMove);
}

// The second press of a double click is reported as a press as well, but
// its release is no further click.
void TJXEdgedPanel::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (OnDblClick)
        OnDblClick(this);
    mousePressEvent(Event);
    // Cleared after the press handling, which is given this flag; any earlier and the press could
    // set it again.
    FPressed = false;
}
