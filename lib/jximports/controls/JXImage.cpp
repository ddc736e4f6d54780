/*
 * Draws a picture stretched, centred or zoomed in a widget, and puts such a widget into a box that
 * scrolls it. In TJXImage the setters lead to PictureChanged, and DestRect gives the one rectangle
 * that painting and both coordinate conversions share. TJXScrollImage moves its inner image within
 * the viewport, while two TControlScrollBar objects hold the positions and copy them to Qt's bars.
 * FArranging marks moves made by the box itself, so that the event filter and the bars' signals do
 * not answer them.
 */
#include "lib/jximports/controls/JXImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>


// ---- TJXImage -------------------------------------------------------------------

TJXImage::TJXImage(QWidget* Parent) : QWidget(Parent)
{
    // Loading, assigning or drawing reports through these hooks, so size, opacity and repaint are
    // settled in one place.
    FPicture.OnChange = [this] { PictureChanged(); };
    FPicture.OnProgress = [this](TProgressStage Stage, int Percent, bool RedrawNow, const QRect& R,
                                 const QString& Msg) { Progress(Stage, Percent, RedrawNow, R, Msg); };
    setGeometry(0, 0, 105, 105);
}

void TJXImage::SetPicture(const TPicture& Value)
{
    // The zoom is reset first, so that a change notice during Assign already sizes the widget at
    // 100.
    FZoomFactor = 100;
    FPicture.Assign(Value);
}

// Coupling runs after the field is stored and before PictureChanged, so the change notice sees
// settled flags. An unchanged value returns early and skips the coupling as well.
#define JX_IMAGE_WRITER(Name, Coupling)        \
    void TJXImage::Set##Name(bool Value)       \
    {                                          \
        if (F##Name == Value)                  \
            return;                            \
        F##Name = Value;                       \
        Coupling;                              \
        PictureChanged();                      \
    }
// AutoSize and Stretch exclude each other: switching AutoSize on clears Stretch and Center, and a
// change of Stretch in either direction clears AutoSize.
JX_IMAGE_WRITER(AspectRatio, )
JX_IMAGE_WRITER(AutoSize, if (Value) FStretch = FCenter = false)
JX_IMAGE_WRITER(Stretch, FAutoSize = false)
JX_IMAGE_WRITER(Center, )
JX_IMAGE_WRITER(Transparent, )
JX_IMAGE_WRITER(ParentColor, )
#undef JX_IMAGE_WRITER

void TJXImage::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    // With FParentColor still set, paintEvent would skip the fill and the new colour would not
    // show.
    FParentColor = false;
    PictureChanged();
}

void TJXImage::SetZoomFactor(int Value)
{
    if (FZoomFactor == Value)
        return;
    FZoomFactor = Value;
    PictureChanged();
}

// The palette step of the original has no counterpart: Qt draws true colour.
void TJXImage::PictureChanged()
{
    // An auto-sized widget takes the zoomed picture size, rounded down: 201 x 100 at 50 gives 100
    // x 50. An empty picture leaves the size alone.
    const int W = FPicture.Width(), H = FPicture.Height();
    if (FAutoSize && W > 0 && H > 0)
        setGeometry(x(), y(), W * FZoomFactor / 100, H * FZoomFactor / 100);
    bool Opaque = false;
    if (FPicture.HasGraphic()) {
        const bool GraphicTransparent = FTransparent && FPicture.Kind() == TGraphicKind::Bitmap;
        Opaque = !GraphicTransparent && !FAspectRatio && FZoomFactor == 100 &&
                 ((W >= width() && H >= height()) || FStretch);
    }
    // With this attribute Qt does not clear the background before paintEvent. A zoomed or
    // proportionally fitted picture can leave margins where old pixels would stay, so those cases,
    // and masked bitmaps, keep it off.
    setAttribute(Qt::WA_OpaquePaintEvent, Opaque);
    // A change notice that arrives during painting must not request another paint, or the widget
    // could repaint endlessly.
    if (!FDrawing)
        update();
    if (OnChange)
        OnChange(this);
}

void TJXImage::Progress(TProgressStage Stage, int PercentDone, bool RedrawNow, const QRect& R,
                        const QString& Msg)
{
    // The redraw depends on FIncDisplay, but OnProgress is told of every step.
    if (FIncDisplay && RedrawNow)
        update();
    if (OnProgress)
        OnProgress(this, Stage, PercentDone, RedrawNow, R, Msg);
}

QRect TJXImage::DestRect() const
{
    const int PW = FPicture.Width(), PH = FPicture.Height();
    const int W = width(), H = height();
    int L = 0, T = 0, R = 0, B = 0;
    if (FStretch && FAspectRatio) {
        // The side that is tighter decides. A 200 x 100 picture in a 100 x 100 widget has ratio 2
        // against 1, so it becomes 100 x 50; centred, it then runs from 25 to 75 vertically.
        const double PictureRatio = Ratio(PW, PH);
        if (Ratio(W, H) < PictureRatio) {
            R = W;
            B = Nearest(W / PictureRatio);
        } else {
            R = Nearest(H * PictureRatio);
            B = H;
        }
        if (FCenter) {
            if (B < H) {
                const int Dy = (H - (B - T)) / 2;
                T += Dy;
                B += Dy;
            }
            if (R < W) {
                const int Dx = (W - (R - L)) / 2;
                L += Dx;
                R += Dx;
            }
        }
    } else if (FStretch) {
        R = W;
        B = H;
    } else if (FCenter) {
        // The offset is negative for a larger picture: width 300 in a widget of 100 starts at
        // -100, which shows the middle.
        L = (W - PW) / 2;
        T = (H - PH) / 2;
        R = L + PW;
        B = T + PH;
    } else {
        R = PW;
        B = PH;
    }
    const int Z = FZoomFactor;
    if (Z != 100) {
        if (FCenter) {
            // Half of the growth goes to each side: a width of 100 at zoom 150 gains 100 * 50 /
            // 200 = 25 left and right. Below 100 the amounts are negative and the rectangle
            // shrinks about its middle.
            const int Dx = (R - L) * (Z - 100) / 200, Dy = (B - T) * (Z - 100) / 200;
            L -= Dx;
            R += Dx;
            T -= Dy;
            B += Dy;
        } else {
            // Left and top are 0 in every branch without FCenter, so scaling the far edges scales
            // the size. For an auto-sized image this matches the size set in PictureChanged.
            R = R * Z / 100;
            B = B * Z / 100;
        }
    }
    return QRect(L, T, R - L, B - T);
}

QImage& TJXImage::GetCanvas()
{
    if (!FPicture.HasGraphic()) {
        // Drawing on an empty picture starts from a white bitmap of the widget's size. The minimum
        // of 1 matters because a QImage with a zero side is null and cannot be painted on.
        QImage Blank(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
        Blank.fill(Qt::white);
        FPicture.SetBitmap(Blank);
    }
    if (FPicture.Kind() != TGraphicKind::Bitmap)
        throw EInvalidOperation(
            QStringLiteral("Auf ein Bild kann nur gezeichnet werden, wenn es eine Bitmap enthält."));
    return FPicture.Bitmap();
}

void TJXImage::LoadFromFile(const QString& FileName)
{
    FPicture.LoadFromFile(FileName);
}

void TJXImage::SaveToFile(const QString& FileName) const
{
    FPicture.SaveToFile(FileName);
}

QPoint TJXImage::MouseToBitmap(QPoint P) const
{
    const QRect R = DestRect();
    const int PW = FPicture.Width(), PH = FPicture.Height();
    // With a rectangle that starts at 10 and is 200 wide, and a picture 100 wide, mouse x 60 gives
    // 100 * 50 / 200 = 25. The clamp includes the upper bound, so the result can be PW itself, one
    // past the last column.
    const int X = Nearest(PW * Ratio(P.x() - R.left(), R.width()));
    const int Y = Nearest(PH * Ratio(P.y() - R.top(), R.height()));
    return {std::clamp(X, 0, PW), std::clamp(Y, 0, PH)};
}

QPoint TJXImage::BitmapToMouse(QPoint P) const
{
    const QRect R = DestRect();
    // The reverse of MouseToBitmap, but without a clamp: a point outside the picture gives a point
    // outside the rectangle.
    return {Nearest(Ratio(P.x(), FPicture.Width()) * R.width() + R.left()),
            Nearest(Ratio(P.y(), FPicture.Height()) * R.height() + R.top())};
}

// A transparent bitmap leaves out the colour of its bottom-left pixel.
QImage TJXImage::DrawnImage() const
{
    const QImage& Image = FPicture.Image();
    if (!FTransparent || FPicture.Kind() != TGraphicKind::Bitmap)
        return Image;
    // The mask is made on a converted copy with an alpha channel; the stored picture stays as it
    // is.
    QImage Masked = Image.convertToFormat(QImage::Format_ARGB32);
    // The picture must not be empty, as row -1 does not exist; paintEvent checks the size before
    // it calls this.
    const QRgb Key = Image.pixel(0, Image.height() - 1);
    for (int Y = 0; Y < Masked.height(); ++Y) {
        auto* Line = reinterpret_cast<QRgb*>(Masked.scanLine(Y));
        // Alpha is set to full on both sides of the comparison, so colour alone decides; a match
        // becomes fully transparent.
        for (int X = 0; X < Masked.width(); ++X)
            if ((Line[X] | 0xFF000000u) == (Key | 0xFF000000u))
                Line[X] = 0;
    }
    return Masked;
}

void TJXImage::SetDesigning(bool Value)
{
    FDesigning = Value;
    update();
}

void TJXImage::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    if (!FParentColor)
        P.fillRect(rect(), ColorToQColor(FColor, palette()));
    if (FDesigning) {
        P.setPen(QPen(Qt::black, 0, Qt::DashLine));
        P.setBrush(Qt::NoBrush);
        // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so it is
        // reduced to keep the right and bottom lines visible.
        P.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    FDrawing = true;
    if (FPicture.Width() > 0 && FPicture.Height() > 0)
        P.drawImage(DestRect(), DrawnImage());
    FDrawing = false;
}

void TJXImage::mousePressEvent(QMouseEvent* Event)
{
    FireMousePress(*this, *Event, FPressed, OnMouseDown);
}

void TJXImage::mouseReleaseEvent(QMouseEvent* Event)
{
    FireMouseRelease(*this, *Event, FPressed, OnMouseUp, OnClick);
}

void TJXImage::mouseMoveEvent(QMouseEvent* Event)
{
    FireMouseMove(*this, *Event, OnMouseMove);
}

void TJXImage::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (OnDblClick)
        OnDblClick(this);
    // Qt sends this event in place of the second press, so it is passed on to let OnMouseDown and
    // the pressed state follow.
    mousePressEvent(Event);
}

// ---- scroll bars of the box ------------------------------------------------------

int TControlScrollBar::ClientExtent() const
{
    const QWidget* View = Box->viewport();
    return Kind == Qt::Horizontal ? View->width() : View->height();
}

// The content's far edge, counted from the unscrolled origin.
int TControlScrollBar::Range() const
{
    // Scrolling moves the image left by as much as FPosition grows, so their sum does not change:
    // position 50, x -50 and width 300 give 300. A centring offset counts too: x 20 and width 100
    // give 120.
    const TJXImage& Image = *Box->FImage;
    if (Image.isHidden())
        return 0;
    return FPosition + (Kind == Qt::Horizontal ? Image.x() + Image.width() : Image.y() + Image.height());
}

bool TControlScrollBar::IsVisible() const
{
    return Range() > ClientExtent();
}

// Scrolling moves the content by the distance the position moved.
void TControlScrollBar::SetPosition(int Value)
{
    Value = std::clamp(Value, 0, MaxPosition());
    // Going from 30 to 50 gives -20, which moves the image left or up by 20.
    const int Delta = FPosition - Value;
    FPosition = Value;
    if (Delta != 0) {
        // The flag keeps the event filter from updating the ranges halfway through. The former
        // value is put back, not false, because callers such as CenterImage have already raised
        // it.
        const bool Was = std::exchange(Box->FArranging, true);
        TJXImage& Image = *Box->FImage;
        Image.move(Image.pos() + (Kind == Qt::Horizontal ? QPoint(Delta, 0) : QPoint(0, Delta)));
        Box->FArranging = Was;
    }
    // The bar is synchronised even without a move, since the range may have changed or the value
    // been clamped.
    SyncBar();
}

void TControlScrollBar::SyncBar()
{
    QScrollBar* Bar = Kind == Qt::Horizontal ? Box->horizontalScrollBar() : Box->verticalScrollBar();
    // setRange and setValue can emit valueChanged, which would otherwise call SetPosition again
    // with a value in between.
    const bool Was = std::exchange(Box->FArranging, true);
    // The range comes before the value because Qt clamps a value to the range in force.
    Bar->setRange(0, MaxPosition());
    Bar->setPageStep(ClientExtent());
    Bar->setValue(FPosition);
    Box->FArranging = Was;
}

// ---- TJXScrollImage ----------------------------------------------------------------

TJXScrollImage::TJXScrollImage(QWidget* Parent)
    : QAbstractScrollArea(Parent), FImage(new TJXImage(viewport()))
{
    // The inner image takes the size of the zoomed picture, so the box has to set just its zoom
    // and scroll the result.
    FImage->SetAutoSize(true);
    FImage->installEventFilter(this);
    viewport()->setAcceptDrops(true);
    ForwardImageEvents();
    ForwardImageDrags();
    // With FArranging clear, the change comes from the user and has to move the image.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int V) {
        if (!FArranging)
            HorzScrollBar.SetPosition(V);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int V) {
        if (!FArranging)
            VertScrollBar.SetPosition(V);
    });
    resize(244, 184);
}

void TJXScrollImage::ForwardImageEvents()
{
    // Image coordinates become viewport coordinates: with the image at x -50, a press at 60 is
    // reported at 10. The handlers are looked up when an event arrives, so they may be assigned
    // later, and they get the box as sender.
    auto Shifted = [this](int X, int Y) { return QPoint(X + FImage->x(), Y + FImage->y()); };
    FImage->OnClick = [this](QObject*) { if (OnClick) OnClick(this); };
    FImage->OnDblClick = [this](QObject*) { if (OnDblClick) OnDblClick(this); };
    FImage->OnMouseDown = [this, Shifted](QObject*, TMouseButton B, TShiftState S, int X, int Y) {
        if (OnMouseDown) {
            const QPoint P = Shifted(X, Y);
            OnMouseDown(this, B, S, P.x(), P.y());
        }
    };
    FImage->OnMouseUp = [this, Shifted](QObject*, TMouseButton B, TShiftState S, int X, int Y) {
        if (OnMouseUp) {
            const QPoint P = Shifted(X, Y);
            OnMouseUp(this, B, S, P.x(), P.y());
        }
    };
    FImage->OnMouseMove = [this, Shifted](QObject*, TShiftState S, int X, int Y) {
        if (OnMouseMove) {
            const QPoint P = Shifted(X, Y);
            OnMouseMove(this, S, P.x(), P.y());
        }
    };
    FImage->OnChange = [this](QObject*) { if (OnChange) OnChange(this); };
    FImage->OnProgress = [this](QObject*, TProgressStage Stage, int Percent, bool Redraw,
                                const QRect& R, const QString& Msg) {
        if (OnProgress)
            OnProgress(this, Stage, Percent, Redraw, R, Msg);
    };
}

// The inner image is a part of the box: a drag over it, from it or dropped on
// it is the box's, at the point shifted into the box's client coordinates.
void TJXScrollImage::ForwardImageDrags()
{
    TDragSupport& Inner = FImage->Drag;
    auto Shifted = [this](int X, int Y) { return QPoint(X + FImage->x(), Y + FImage->y()); };
    Inner.OnStartDrag = [this](QObject*, TDragObject*& Object) {
        if (Drag.OnStartDrag)
            Drag.OnStartDrag(this, Object);
    };
    Inner.OnDragOver = [this, Shifted](QObject*, QObject* Source, int X, int Y, TDragState State,
                                       bool& Accept) {
        // With no handler on the box the drag is refused.
        if (!Drag.OnDragOver) {
            Accept = false;
            return;
        }
        const QPoint P = Shifted(X, Y);
        Drag.OnDragOver(this, Source, P.x(), P.y(), State, Accept);
    };
    Inner.OnDragDrop = [this, Shifted](QObject*, QObject* Source, int X, int Y) {
        if (Drag.OnDragDrop) {
            const QPoint P = Shifted(X, Y);
            Drag.OnDragDrop(this, Source, P.x(), P.y());
        }
    };
    Inner.OnEndDrag = [this, Shifted](QObject*, QObject* Target, int X, int Y) {
        if (Drag.OnEndDrag) {
            const QPoint P = Shifted(X, Y);
            Drag.OnEndDrag(this, Target, P.x(), P.y());
        }
    };
}

void TJXScrollImage::SetDragMode(TDragMode Value)
{
    // A drag can start on the image or on the bare viewport, so both drag supports need the same
    // setting.
    Drag.DragMode = Value;
    FImage->Drag.DragMode = Value;
}

void TJXScrollImage::SetDragCursor(Qt::CursorShape Value)
{
    Drag.DragCursor = Value;
    FImage->Drag.DragCursor = Value;
}

// The viewport is the box's client area: its mouse and drag events are the
// box's own (its coordinates are the box's client coordinates).
bool TJXScrollImage::viewportEvent(QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        // The drag support is called by hand with the box as the watched object. If it returns
        // true, the event is used up and the base class does not see it.
        if (static_cast<QObject&>(Drag).eventFilter(this, Event))
            return true;
        break;
    default: break;
    }
    return QAbstractScrollArea::viewportEvent(Event);
}

void TJXScrollImage::EndLoading()
{
    // The flag must fall before Loaded: StretchImage ends in SetZoomFactor, which merely stores
    // the value while loading.
    FLoading = false;
    Loaded();
}

void TJXScrollImage::ResetScroll()
{
    // The positions go first, because SetPosition shifts the image by the distance scrolled. Moved
    // to 0 beforehand, an image scrolled by 50 would end at 50. The move afterwards removes a
    // centring offset.
    HorzScrollBar.SetPosition(0);
    VertScrollBar.SetPosition(0);
    const bool Was = std::exchange(FArranging, true);
    FImage->move(0, 0);
    FArranging = Was;
}

void TJXScrollImage::ShowNewPicture()
{
    ResetScroll();
    if (FStretch)
        StretchImage();
    else
        ZoomImage(FZoomFactor);
}

void TJXScrollImage::SetPicture(const TPicture& Value)
{
    FImage->SetPicture(Value);
    ShowNewPicture();
}

void TJXScrollImage::LoadFromFile(const QString& FileName)
{
    FImage->LoadFromFile(FileName);
    // Loading through the image does not reset its zoom, whereas its SetPicture does.
    FImage->SetZoomFactor(100);
    ShowNewPicture();
}

void TJXScrollImage::Loaded()
{
    ShowNewPicture();
}

void TJXScrollImage::SetStretch(bool Value)
{
    FStretch = Value;
    // StretchImage serves both directions: with FStretch off it sets FScale back to 1.
    if (!FLoading)
        StretchImage();
}

void TJXScrollImage::SetCenter(bool Value)
{
    FCenter = Value;
    if (!FLoading)
        CenterImage();
}

void TJXScrollImage::SetZoomFactor(int Value)
{
    if (FLoading)
        FZoomFactor = Value;
    else
        ZoomImage(Value);
}

// The other bar's room counts as client room when that bar is showing, so a
// stretched picture does not depend on whether a bar happens to be there.
void TJXScrollImage::StretchImage()
{
    if (!HasGraphic())
        return;
    if (FStretch && FImage->width() != 0 && FImage->height() != 0) {
        const int Extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        int W = viewport()->width(), H = viewport()->height();
        // If the viewport and a bar together fit into the box, the bar is taking that room: a box
        // of 244 with a viewport of 223 and a bar of 17 counts as 240.
        if (W + Extent <= width())
            W += Extent;
        if (H + Extent <= height())
            H += Extent;
        const TPicture& P = FImage->Picture();
        // FScale is picture size over room, the larger of the two sides, and ZoomImage divides by
        // it. A picture of 800 x 400 in a room of 400 x 300 gives 2, so zoom 100 draws it at 50,
        // as 400 x 200.
        FScale = Ratio(W, H) < Ratio(P.Width(), P.Height()) ? Ratio(P.Width(), W) : Ratio(P.Height(), H);
    } else {
        FScale = 1;
    }
    ResetScroll();
    // FZoomFactor stays the user's value, relative to the fitted size.
    SetZoomFactor(FZoomFactor);
}

void TJXScrollImage::ZoomImage(int Zoom)
{
    if (Zoom < 1)
        return;
    // The old zoom and positions have to be read before ResetScroll clears them.
    const int OldZoom = FZoomFactor;
    const int OldH = HorzScrollBar.Position(), OldV = VertScrollBar.Position();
    FZoomFactor = Zoom;
    // Without a picture the zoom is still stored and takes effect with the next one.
    if (!HasGraphic())
        return;
    ResetScroll();
    // The fraction is cut off: zoom 100 with a scale of 1.5 gives 66.
    FImage->SetZoomFactor(int(Ratio(Zoom, FScale)));
    if (FCenter)
        CenterImage();
    const double Factor = Ratio(Zoom, OldZoom);
    const int CW = viewport()->width(), CH = viewport()->height();
    // The point in the middle of the view stays there: position 100 in a client width of 200,
    // zoomed from 100 to 200, gives 2 * (100 + 100) - 100 = 300. A bar that stood at 0 is left
    // where ResetScroll or CenterImage put it.
    if (OldH > 0 && FImage->width() > CW)
        HorzScrollBar.SetPosition(Nearest(Factor * (OldH + CW * 0.5) - CW * 0.5));
    if (OldV > 0 && FImage->height() > CH)
        VertScrollBar.SetPosition(Nearest(Factor * (OldV + CH * 0.5) - CH * 0.5));
    UpdateRanges();
}

void TJXScrollImage::CenterImage()
{
    if (!HasGraphic() || !FCenter) {
        ResetScroll();
        return;
    }
    const int CW = viewport()->width(), CH = viewport()->height();
    const bool Was = std::exchange(FArranging, true);
    // A smaller image is moved, a larger one scrolled: in a client width of 300, width 100 is
    // placed at x 100 and width 500 gets position 100. The position is cleared before the move,
    // since SetPosition would shift the image again.
    if (FImage->width() < CW) {
        HorzScrollBar.SetPosition(0);
        FImage->move((CW - FImage->width()) / 2, FImage->y());
    } else {
        HorzScrollBar.SetPosition((FImage->width() - CW) / 2);
    }
    if (FImage->height() < CH) {
        VertScrollBar.SetPosition(0);
        FImage->move(FImage->x(), (CH - FImage->height()) / 2);
    } else {
        VertScrollBar.SetPosition((FImage->height() - CH) / 2);
    }
    FArranging = Was;
    UpdateRanges();
}

void TJXScrollImage::CenterPoint(int X, int Y)
{
    const int CW = viewport()->width(), CH = viewport()->height();
    const bool Was = std::exchange(FArranging, true);
    if (CW > FImage->width()) {
        HorzScrollBar.SetPosition(0);
        FImage->move((CW - FImage->width()) / 2, FImage->y());
    } else {
        // X counts from the viewport's edge: position 50, X 250 and a client width of 300 give
        // 150, so the point moves from 250 to the middle. Near an edge SetPosition clamps, and the
        // point stays off the middle.
        HorzScrollBar.SetPosition(HorzScrollBar.Position() + X - CW / 2);
    }
    if (CH > FImage->height()) {
        VertScrollBar.SetPosition(0);
        FImage->move(FImage->x(), (CH - FImage->height()) / 2);
    } else {
        VertScrollBar.SetPosition(VertScrollBar.Position() + Y - CH / 2);
    }
    FArranging = Was;
    UpdateRanges();
}

void TJXScrollImage::ZoomPoint(int X, int Y, int Zoom)
{
    // Centring comes first because ZoomImage holds the middle of a scrolled view in place.
    CenterPoint(X, Y);
    ZoomImage(Zoom);
}

QPoint TJXScrollImage::MouseToBitmap(QPoint P) const
{
    // The box's point is first made relative to the image, whose position already contains
    // scrolling and centring.
    return FImage->MouseToBitmap(P - FImage->pos());
}

QPoint TJXScrollImage::BitmapToMouse(QPoint P) const
{
    return FImage->BitmapToMouse(P) + FImage->pos();
}

void TJXScrollImage::UpdateRanges()
{
    for (TControlScrollBar* Bar : {&HorzScrollBar, &VertScrollBar}) {
        // After the image shrinks, a position can lie beyond the end; SetPosition then pulls the
        // image back. Otherwise Qt's bar alone needs the new range.
        if (Bar->FPosition > Bar->MaxPosition())
            Bar->SetPosition(Bar->MaxPosition());
        else
            Bar->SyncBar();
    }
}

bool TJXScrollImage::eventFilter(QObject* Watched, QEvent* Event)
{
    // This catches size changes the image makes on its own, such as auto-sizing after a change to
    // its picture. The event still goes on to the image.
    if (Watched == FImage && (Event->type() == QEvent::Resize || Event->type() == QEvent::Move) &&
        !FArranging)
        UpdateRanges();
    return QAbstractScrollArea::eventFilter(Watched, Event);
}

void TJXScrollImage::Resize()
{
    // An empty auto-sized image does not size itself, so it is laid over the whole viewport.
    if (!HasGraphic()) {
        FImage->setGeometry(0, 0, 0, 0);
        FImage->setGeometry(viewport()->rect());
    }
    // The room enters FScale, so a stretched picture is fitted anew; otherwise the same zoom is
    // applied again for the new viewport size.
    if (FStretch)
        StretchImage();
    else
        ZoomImage(FZoomFactor);
}

void TJXScrollImage::resizeEvent(QResizeEvent* Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    // Scroll bars that appear or vanish change the viewport and send another resize event, which
    // would start the arranging again from inside itself.
    if (FArranging || FLoading)
        return;
    const bool Was = std::exchange(FArranging, true);
    Resize();
    FArranging = Was;
    // The ranges are brought up to date at the end, since the filter ignored the image's changes
    // during Resize.
    UpdateRanges();
}

// The image moves itself when a position changes; Qt's own scrolling of the
// viewport's pixels is not wanted.
void TJXScrollImage::scrollContentsBy(int, int) {}
