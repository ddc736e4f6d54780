/*
 * Computes, paints and operates the buttons of the bar. Setters and glyph changes lead to Layout,
 * which works out the rectangles for glyph, caption and border and, with AutoSize, the height; the
 * paint methods then draw from these stored rectangles. A changed height goes through resizeEvent
 * to RealignParent, so that the bar or page moves its other items. The mouse events keep FHover
 * and FPressed, which choose the look, and a release inside the button ends in Click. A header
 * shares all this but has its own border, caption and click.
 */
#include "lib/jximports/controls/JXOutlookBtn.h"

#include "lib/jximports/controls/Canvas.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/JXOutlookBar.h"
#include "lib/jximports/controls/JXOutlookPage.h"
#include "platform/os/Exception.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

int RWidth(const QRect& R)
{
    return R.width();
}

int RHeight(const QRect& R)
{
    return R.height();
}

// --- TJXGlyph ----------------------------------------------------------------------

void TJXGlyph::SetGlyph(const QImage& Value)
{
    FGlyph = Value;
    if (Value.isNull()) {
        FCount = 0;
    } else if (Value.height() > 0 && Value.width() % Value.height() == 0) {
        // A strip of 48 x 16 has 3 cells. A picture whose width is no multiple of its height
        // leaves the count as it was, so on a new glyph 40 x 16 stays at 0 and is not drawn until
        // SetCount.
        const int Cells = Value.width() / Value.height();
        // FCount has 16 bits; 65536 cells would wrap to 0.
        if (Cells > 65535)
            throw ERangeError(QStringLiteral("Bereichsüberschreitung"));
        // Every cell of the strip is counted, so a cell is one square of it;
        // only a count written by hand is capped at the three a button uses.
        FCount = uint16_t(Cells);
    }
    Changed();
}

void TJXGlyph::SetCount(uint16_t Value)
{
    // Without a picture the count is held at 0. With one, a request for 5 gives 3.
    Value = FGlyph.isNull() ? 0 : qMin<uint16_t>(Value, 3);
    if (Value == FCount)
        return;
    FCount = Value;
    Changed();
}

void TJXGlyph::SetIndent(uint16_t Value)
{
    if (Value == FIndent)
        return;
    FIndent = Value;
    Changed();
}

void TJXGlyph::SetSpacing(uint16_t Value)
{
    if (Value == FSpacing)
        return;
    FSpacing = Value;
    Changed();
}

void TJXGlyph::Assign(const TJXGlyph* Source)
{
    // OnChange is not copied, so this glyph goes on reporting to its own button. Changed runs
    // once, after the four fields agree.
    FGlyph = Source ? Source->FGlyph : QImage();
    FCount = Source ? Source->FCount : 0;
    FIndent = Source ? Source->FIndent : 0;
    FSpacing = Source ? Source->FSpacing : 0;
    Changed();
}

void TJXGlyph::Assign(const QObject* Source)
{
    // The cast picks the overload that clears the glyph; a plain nullptr would fit both.
    if (!Source)
        return Assign(static_cast<const TJXGlyph*>(nullptr));
    throw EConvertError(QStringLiteral("%1 kann nicht zu TJXGlyph zugewiesen werden")
                            .arg(QString::fromLatin1(Source->metaObject()->className())));
}

void TJXGlyph::AssignTo(QObject* Dest) const
{
    throw EConvertError(QStringLiteral("TJXGlyph kann nicht zu %1 zugewiesen werden")
                            .arg(Dest ? QString::fromLatin1(Dest->metaObject()->className()) : QStringLiteral("nil")));
}

// --- TJXOutlookBtn ----------------------------------------------------------------

TJXOutlookBtn::TJXOutlookBtn(QWidget* Parent)
    : TJXOutlookBtn(Parent, false)
{
}

// Layout runs in this constructor, where virtual calls do not reach a derived class yet. FHeader
// lets the rectangle methods tell a header from an entry even then.
TJXOutlookBtn::TJXOutlookBtn(QWidget* Parent, bool Header)
    : QWidget(Parent), FHeader(Header), FColor(Header ? clBtnFace : clBtnShadow),
      FGlyphLarge(Header ? 4 : 2, 4), FGlyphSmall(Header ? 4 : 2, 4)
{
    setMouseTracking(true);
    resize(width(), Header ? 22 : 28);
    // Connected after the first resize, these make a change to either glyph recompute the
    // rectangles.
    FGlyphLarge.OnChange = [this] { Layout(); };
    FGlyphSmall.OnChange = [this] { Layout(); };
    Layout();
}

void TJXOutlookBtn::SetCaption(const QString& Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    Layout();
}

void TJXOutlookBtn::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    update();
}

void TJXOutlookBtn::SetAutoSize(bool Value)
{
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    // Switching AutoSize off keeps the height reached so far.
    if (Value)
        Layout();
}

void TJXOutlookBtn::SetButtonLarge(bool Value)
{
    if (Value == FButtonLarge)
        return;
    FButtonLarge = Value;
    Layout();
}

void TJXOutlookBtn::SetVisible(bool Value)
{
    // Hiding twice must stop here, or the second call would store height 0 as the one to restore.
    if (Value == FVisible)
        return;
    // The flag is set before the resize because resizeEvent runs Layout, which for a hidden button
    // stores the wanted height instead of growing it again.
    FVisible = Value;
    if (!Value) {
        FHiddenHeight = height();
        resize(width(), 0);
    } else {
        resize(width(), FHiddenHeight);
    }
    // Qt postpones resize events for a widget that is not shown, so the parent is told directly as
    // well.
    RealignParent();
}

QRect TJXOutlookBtn::GetGlyphRect()
{
    const TJXGlyph& G = UsedGlyph();
    // A count of 0 must leave here, since the cell width below divides by it.
    if (G.Count() == 0)
        return QRect();
    QRect R(0, 0, G.Glyph().width() / G.Count(), G.Glyph().height());
    if (FHeader) {
        // In a header 22 high, a 16 x 16 cell with indent 4 starts at x = 6 and y = 2 + (18 - 16)
        // / 2 = 3.
        R.moveTo(G.Indent() + 2, 2);
        if (R.height() < height() - 4)
            R.moveTop(2 + (height() - 4 - R.height()) / 2);
    } else if (FButtonLarge) {
        // A large glyph takes its indent from the top and is centred across: a cell 32 wide in a
        // button 100 wide starts at x = 34.
        R.moveTo(2, G.Indent() + 2);
        if (R.width() < width() - 2)
            R.moveLeft((width() - R.width()) / 2);
    } else {
        R.moveTo(G.Indent() + 2, 2);
        if (R.height() < height() - 2)
            R.moveTop((height() - R.height()) / 2);
    }
    // QRect::right is the last pixel inside, so width() - 3 leaves two pixels free. With AutoSize
    // the bottom is not cut, because Layout needs the full height to grow the button.
    R.setRight(qMin(R.right(), width() - 3));
    if (!FAutoSize)
        R.setBottom(qMin(R.bottom(), height() - 3));
    return R;
}

QRect TJXOutlookBtn::GetCaptionRect()
{
    if (FCaption.isEmpty())
        return QRect();
    QRect C = rect().adjusted(2, 2, -2, -2);
    const TJXGlyph& G = UsedGlyph();
    // Reads FGlyphRect, so Layout must have set it first.
    const bool WithGlyph = !FGlyphRect.isEmpty();
    if (WithGlyph) {
        if (FButtonLarge && !FHeader)
            C.setTop(FGlyphRect.bottom() + 1 + G.Spacing());
        else
            C.setLeft(FGlyphRect.right() + 1 + G.Spacing());
    }
    // Measures the text wrapped to the width left over, with 10000 as ample height. The minimum of
    // 1 keeps the width positive in a very narrow button.
    const int TextHeight =
        fontMetrics().boundingRect(QRect(0, 0, qMax(1, C.width()), 10000), Qt::TextWordWrap, FCaption).height();
    // The text is drawn from the top of its rectangle, so moving the rectangle centres it. Below a
    // large glyph it stays directly under the picture.
    if (!(FButtonLarge && WithGlyph && !FHeader) && TextHeight < C.height())
        C.translate(0, (C.height() - TextHeight) / 2);
    if (FAutoSize)
        C.setHeight(TextHeight);
    return C;
}

QRect TJXOutlookBtn::GetBorderRect()
{
    if (FHeader || FGlyphRect.isEmpty())
        return rect();
    return FGlyphRect.adjusted(-2, -2, 2, 2);
}

void TJXOutlookBtn::Layout()
{
    // The resize below comes back here through resizeEvent; the flag stops that recursion.
    if (FInLayout)
        return;
    FInLayout = true;
    // The order matters: the caption and border methods both read the new FGlyphRect.
    FGlyphRect = GetGlyphRect();
    FCaptionRect = GetCaptionRect();
    FBorderRect = GetBorderRect();
    if (FAutoSize) {
        const TJXGlyph& G = UsedGlyph();
        int Wanted = height();
        // The lower of glyph and caption decides the height. Here the glyph does: a small cell 16
        // high with indent 2 asks for 16 + 2 + 4 = 22.
        if (FCaptionRect.isEmpty() || FCaptionRect.bottom() < FGlyphRect.bottom()) {
            if (!FGlyphRect.isEmpty() && FGlyphRect.bottom() + 1 != height() - 2)
                Wanted = FGlyphRect.height() + (FButtonLarge ? 4 : G.Indent() + 4);
        } else if (FCaptionRect.bottom() + 1 != height() - 2) {
            // Two pixels stay free below the text: a last row at 21 gives 24.
            Wanted = FCaptionRect.bottom() + 1 + 2;
        }
        if (!FVisible)
            FHiddenHeight = Wanted;
        else if (Wanted != height())
            resize(width(), Wanted);
    }
    FInLayout = false;
    update();
}

void TJXOutlookBtn::PaintBorder(QPainter& P)
{
    QRect R = FBorderRect;
    if (FHover && isEnabled()) {
        const QColor Dark = Q(cl3DDkShadow), Face = Q(clBtnFace);
        if (FPressed)
            Frame3D(P, R, Dark, Face, 1);
        else
            Frame3D(P, R, Face, Dark, 1);
    } else {
        // At rest the frame has the button's own colour and does not stand out.
        Frame3D(P, R, Q(FColor), Q(FColor), 1);
    }
}

void TJXOutlookBtn::PaintGlyph(QPainter& P)
{
    const TJXGlyph& G = UsedGlyph();
    if (G.Count() == 0 || FGlyphRect.isEmpty())
        return;
    int Cell = 0;
    // The mouse-over picture needs a strip of three cells, the disabled one at least two;
    // otherwise the first cell is used.
    if (isEnabled() && FHover && G.Count() > 2)
        Cell = 2;
    else if (!isEnabled() && G.Count() > 1)
        Cell = 1;
    const int W = G.Glyph().width() / G.Count();
    // With ARGB32, setPixel takes a colour with alpha, so writing 0 makes a pixel fully
    // transparent. An indexed format would take a palette index.
    QImage Image = G.Glyph().copy(Cell * W, 0, W, G.Glyph().height()).convertToFormat(QImage::Format_ARGB32);
    // The strip's bottom-left pixel names its transparent colour.
    const QRgb Transparent = G.Glyph().pixel(0, G.Glyph().height() - 1);
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if (Image.pixel(X, Y) == Transparent)
                Image.setPixel(X, Y, 0);
    QPoint At = FGlyphRect.topLeft();
    if (FHeader && FPressed && FHover)
        At += QPoint(1, 1);
    // Draws the part of the cell that fits the rectangle, without scaling it.
    P.drawImage(At, Image, QRect(0, 0, FGlyphRect.width(), FGlyphRect.height()));
}

void TJXOutlookBtn::PaintCaption(QPainter& P)
{
    if (FCaptionRect.isEmpty())
        return;
    const int Align = (FGlyphRect.isEmpty() || FButtonLarge) ? Qt::AlignHCenter : Qt::AlignLeft;
    P.setPen(isEnabled() ? palette().color(QPalette::WindowText) : Q(clBtnFace));
    P.drawText(FCaptionRect, Align | Qt::AlignTop | Qt::TextWordWrap, FCaption);
}

void TJXOutlookBtn::paintEvent(QPaintEvent*)
{
    if (height() == 0)
        return;
    QPainter P(this);
    P.fillRect(rect(), Q(FColor));
    P.setFont(font());
    PaintBorder(P);
    PaintGlyph(P);
    PaintCaption(P);
}

void TJXOutlookBtn::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    Layout();
    // A new height (AutoSize after a caption or glyph change) moves the items below.
    if (Event->oldSize().isValid() && Event->oldSize().height() != height())
        RealignParent();
}

void TJXOutlookBtn::RealignParent()
{
    // In the bar, the open page has to gain or lose the height this button changed by, so moving
    // the items is not enough there.
    if (auto* Bar = qobject_cast<TJXOutlookBar*>(parentWidget()))
        Bar->ResizeItems();
    else if (auto* Page = qobject_cast<TJXOutlookPage*>(parentWidget()))
        Page->AlignControls();
}

void TJXOutlookBtn::enterEvent(QEnterEvent* Event)
{
    QWidget::enterEvent(Event);
    FHover = true;
    if (OnMouseEnter)
        AtControlEdge([this] { OnMouseEnter(this); });
    update();
}

void TJXOutlookBtn::leaveEvent(QEvent* Event)
{
    QWidget::leaveEvent(Event);
    FHover = false;
    if (OnMouseLeave)
        AtControlEdge([this] { OnMouseLeave(this); });
    update();
}

void TJXOutlookBtn::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton || FPressed)
        return;
    FPressed = true;
    // The pressed look needs FHover too, so it is set here in case no enter event came before.
    FHover = true;
    update();
}

void TJXOutlookBtn::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    // FPressed is cleared before Click, so a handler finds the button released. Letting go outside
    // the button cancels the click.
    const bool WasPressed = FPressed;
    FPressed = false;
    update();
    if (WasPressed && rect().contains(Event->position().toPoint()))
        AtControlEdge([this] { Click(); });
}

void TJXOutlookBtn::Click()
{
    if (OnClick)
        OnClick(this);
}

void TJXOutlookBtn::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    // A new font changes the wrapped text height, so the caption must be measured again.
    if (Event->type() == QEvent::FontChange)
        Layout();
}

// --- TJXOutlookPageBtn -------------------------------------------------------------

TJXOutlookPageBtn::TJXOutlookPageBtn(QWidget* Parent)
    : TJXOutlookBtn(Parent, true)
{
}

void TJXOutlookPageBtn::PaintBorder(QPainter& P)
{
    QRect R = rect();
    const QColor Light = Q(clBtnHighlight), Shadow = Q(clBtnShadow), Dark = Q(cl3DDkShadow), Light3D = Q(cl3DLight);
    // Two frames show a header sunken or raised under the mouse; at rest it has one, so it still
    // stands out from the page.
    if (FHover && isEnabled() && FPressed) {
        Frame3D(P, R, Dark, Light, 1);
        Frame3D(P, R, Shadow, Light3D, 1);
    } else if (FHover && isEnabled()) {
        Frame3D(P, R, Light, Dark, 1);
        Frame3D(P, R, Light3D, Shadow, 1);
    } else {
        Frame3D(P, R, Light, Shadow, 1);
    }
}

void TJXOutlookPageBtn::PaintCaption(QPainter& P)
{
    if (CaptionRect().isEmpty())
        return;
    QRect R = CaptionRect();
    // The text moves by one pixel together with the glyph, which PaintGlyph shifts under the same
    // condition.
    if (FPressed && FHover)
        R.translate(1, 1);
    const int Flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    if (isEnabled()) {
        P.setPen(Q(clBtnText));
        P.drawText(R, Flags, Caption());
    } else {
        // Disabled text looks engraved: the light copy goes down first, one pixel to the lower
        // right, and the shadow copy covers it.
        P.setPen(Q(clBtnHighlight));
        P.drawText(R.translated(1, 1), Flags, Caption());
        P.setPen(Q(clBtnShadow));
        P.drawText(R, Flags, Caption());
    }
}

void TJXOutlookPageBtn::Click()
{
    // OnClick runs first, before this click opens the header's page.
    TJXOutlookBtn::Click();
    if (auto* Bar = qobject_cast<TJXOutlookBar*>(parentWidget()))
        Bar->ActivatePage(this);
}
