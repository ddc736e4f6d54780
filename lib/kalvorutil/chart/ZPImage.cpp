/*
 * Shows one bitmap at natural size, stretched or smoothed, and passes mouse and drag events on to
 * callbacks in the control's own coordinates. The picture and mode setters go through
 * PictureChange, which requests a repaint unless an update is open. Paint checks the same counter,
 * so a repaint asked for by the system draws nothing either until EndUpdate closes the last level.
 */
#include "lib/kalvorutil/chart/ZPImage.h"

#include "lib/jximports/controls/JXDrag.h"

#include "platform/imaging/PixelOps.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>

TZPImage::TZPImage(QWidget* Parent) : QWidget(Parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setAcceptDrops(true);
    setGeometry(0, 0, 350, 717);
}

void TZPImage::SetPicture(const TBitmap& Value)
{
    Bild = Value;
    PictureChange();
}

void TZPImage::PictureChange()
{
    if (UpdateCount <= 0)
        update();
}

void TZPImage::EndUpdate()
{
    // After two BeginUpdate calls the first EndUpdate only lowers the count to 1, and the second
    // repaints. Resetting to 0 keeps an unmatched call from leaving -1, which would cancel out the
    // next BeginUpdate.
    if (--UpdateCount < 1) {
        UpdateCount = 0;
        update();
    }
}

void TZPImage::SetAutoSize(bool Value)
{
    if (Value != FAutoSize) {
        FAutoSize = Value;
        PictureChange();
    }
}

void TZPImage::SetStretch(bool Value)
{
    if (Value != FStretch) {
        FStretch = Value;
        PictureChange();
    }
}

void TZPImage::SetRender(bool Value)
{
    if (Value != FRender) {
        FRender = Value;
        PictureChange();
    }
}

void TZPImage::Paint(QPainter& Painter)
{
    if (UpdateCount > 0 || Painting)
        return;
    Painting = true;
    // The destructor clears the flag on every way out, including the early return and an
    // exception; a flag left set would block all later painting.
    struct Ende {
        bool& Flag;
        ~Ende() { Flag = false; }
    } Raeumt{Painting};
    ++Gemalt;
    // The size is adjusted here and not in SetAutoSize, so the control takes on its picture's size
    // at the next paint.
    if (FAutoSize && !Bild.Empty() && size() != QSize(Bild.Width(), Bild.Height()))
        resize(Bild.Width(), Bild.Height());
    if (Bild.Empty()) {
        PaintEmpty(Painter);
        return;
    }
    // The render mode counts only together with stretching.
    if (!FStretch)
        Painter.drawImage(0, 0, Bild.Image());
    else if (FRender)
        PaintRendered(Painter);
    else
        Painter.drawImage(rect(), Bild.Image());
}

// The control paints every pixel itself (opaque), so without a picture it
// paints its background, or whatever was on screen before would stay; in
// the form designer a dashed frame shows where it lies.
void TZPImage::PaintEmpty(QPainter& Painter)
{
    Painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!FDesignFrame)
        return;
    Painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DashLine));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TZPImage::SetDesignFrame(bool Value)
{
    FDesignFrame = Value;
    update();
}

void TZPImage::PaintRendered(QPainter& Painter)
{
    const QImage Klein = Bild.Image().convertToFormat(QImage::Format_RGB32);
    // The median runs after scaling, on the pixels as they will be shown.
    Painter.drawImage(0, 0, Median3x3(Resample(Klein, width(), height())));
}

void TZPImage::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    Paint(Painter);
}

void TZPImage::mousePressEvent(QMouseEvent* Event)
{
    Gedrueckt = Event->button() == Qt::LeftButton;
    if (OnMouseDown)
        OnMouseDown(*Event);
}

void TZPImage::mouseMoveEvent(QMouseEvent* Event)
{
    if (OnMouseMove)
        OnMouseMove(*Event);
}

void TZPImage::mouseReleaseEvent(QMouseEvent* Event)
{
    if (OnMouseUp)
        OnMouseUp(*Event);
    // A click is a left press and release on the control.
    const bool Klick = Gedrueckt && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
    // Cleared before OnClick runs, so a handler that processes events does not find the old press
    // still pending.
    Gedrueckt = false;
    if (Klick && OnClick)
        OnClick();
}

void TZPImage::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // Qt sends a double click in place of the second press, so the press is reported from here.
    // Gedrueckt stays false, and the release that follows raises no second OnClick.
    if (OnMouseDown)
        OnMouseDown(*Event);
    if (OnDblClick)
        OnDblClick();
}

void TZPImage::dragEnterEvent(QDragEnterEvent* Event)
{
    dragMoveEvent(Event);
}

// The source is named by the drag's data (a control's drag support), so drags
// of other programs are refused.
void TZPImage::dragMoveEvent(QDragMoveEvent* Event)
{
    TDragSupport* Source = TDragSupport::SourceOf(Event->mimeData());
    const QPoint At = Event->position().toPoint();
    // Without an OnDragOver handler every drag is refused. The drag support is told of a refusal
    // as well.
    const bool Accept = Source && OnDragOver && OnDragOver(Source->Control(), At);
    if (Source)
        TDragSupport::TargetAnswered(this, At, Accept);
    Event->setAccepted(Accept);
}

void TZPImage::dropEvent(QDropEvent* Event)
{
    TDragSupport* Source = TDragSupport::SourceOf(Event->mimeData());
    if (!Source) {
        Event->ignore();
        return;
    }
    const QPoint At = Event->position().toPoint();
    if (OnDragDrop)
        OnDragDrop(Source->Control(), At);
    // Reported after the handler, so the drop has been dealt with by the time the drag support
    // hears of it.
    TDragSupport::TargetDropped(this, At);
    Event->acceptProposedAction();
}
