#pragma once
// A picture control that keeps the aspect ratio when stretching, zooms in
// percent and converts between control and picture coordinates; and a scroll
// box that holds one and scrolls, fits, centres and zooms it.
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXDrag.h"
#include "platform/imaging/TPicture.h"

#include <QPixmap>

#include <QAbstractScrollArea>
#include <QWidget>

using TProgressEvent = std::function<void(QObject* Sender, TProgressStage Stage, int PercentDone,
                                          bool RedrawNow, const QRect& R, const QString& Msg)>;

class TJXImage : public QWidget {
    Q_OBJECT
    // First, as a new picture returns the zoom to 100.
    Q_PROPERTY(QPixmap Picture READ PicturePixmap WRITE SetPicturePixmap)
    Q_PROPERTY(bool AspectRatio READ AspectRatio WRITE SetAspectRatio)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool IncDisplay READ IncDisplay WRITE SetIncDisplay)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(int ZoomFactor READ ZoomFactor WRITE SetZoomFactor)
public:
    explicit TJXImage(QWidget* Parent = nullptr);
    // DragMode, DragCursor and the drag events.
    TDragSupport Drag{this};

    const TPicture& Picture() const { return FPicture; }
    TPicture& Picture() { return FPicture; }
    // Takes a copy; the zoom returns to 100.
    void SetPicture(const TPicture& Value);
    // The picture as a form file keeps it: a bitmap.
    QPixmap PicturePixmap() const { return QPixmap::fromImage(FPicture.Image()); }
    void SetPicturePixmap(const QPixmap& Value)
    {
        TPicture Picture;
        if (!Value.isNull())
            Picture.SetBitmap(Value.toImage());
        SetPicture(Picture);
    }
    bool AspectRatio() const { return FAspectRatio; }
    void SetAspectRatio(bool Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool IncDisplay() const { return FIncDisplay; }
    void SetIncDisplay(bool Value) { FIncDisplay = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    int ZoomFactor() const { return FZoomFactor; }
    void SetZoomFactor(int Value);
    TAlign Align() const { return GetAlign(this); }
    void SetAlign(TAlign Value) { ::SetAlign(this, Value); }

    // In the form designer the image is framed with a dashed line, so that an
    // empty one can be seen and picked; the program never switches this on.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);

    // The rectangle the picture is drawn into.
    QRect DestRect() const;
    // The bitmap to draw on (a new one of the control's size when the picture
    // is empty); call Picture().Changed() after drawing. Raises
    // EInvalidOperation for an icon or a metafile.
    QImage& GetCanvas();
    void LoadFromFile(const QString& FileName);
    void SaveToFile(const QString& FileName) const;
    QPoint MouseToBitmap(QPoint P) const;
    QPoint BitmapToMouse(QPoint P) const;

    TNotifyEvent OnChange;
    TProgressEvent OnProgress;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    void PictureChanged();
    void Progress(TProgressStage Stage, int PercentDone, bool RedrawNow, const QRect& R,
                  const QString& Msg);
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    QImage DrawnImage() const;

    bool FDrawing = false;
    TPicture FPicture;
    bool FAspectRatio = false;
    bool FAutoSize = false;
    bool FStretch = false;
    bool FCenter = false;
    bool FTransparent = false;
    bool FIncDisplay = false;
    TColor FColor = clBlack;
    bool FParentColor = true;
    int FZoomFactor = 100;
    bool FPressed = false;
    bool FDesigning = false;
};

class TJXScrollImage;

// The scroll box's bar of one direction: Range is the extent of the content,
// Position how far it is scrolled (0 .. Range minus the client extent).
class TControlScrollBar {
public:
    int Position() const { return FPosition; }
    void SetPosition(int Value);
    int Range() const;
    bool IsVisible() const;

private:
    friend class TJXScrollImage;
    TControlScrollBar(TJXScrollImage* Box, Qt::Orientation Kind) : Box(Box), Kind(Kind) {}
    int ClientExtent() const;
    int MaxPosition() const { return std::max(0, Range() - ClientExtent()); }
    void SyncBar();
    TJXScrollImage* Box;
    Qt::Orientation Kind;
    int FPosition = 0;
};

class TJXScrollImage : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(QPixmap Picture READ PicturePixmap WRITE SetPicturePixmap)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool IncDisplay READ IncDisplay WRITE SetIncDisplay)
    Q_PROPERTY(int ZoomFactor READ ZoomFactor WRITE SetZoomFactor)
public:
    explicit TJXScrollImage(QWidget* Parent = nullptr);

    TControlScrollBar HorzScrollBar{this, Qt::Horizontal};
    TControlScrollBar VertScrollBar{this, Qt::Vertical};

    TJXImage& Image() { return *FImage; }
    // The box's drag events; drags over the inner image arrive here too, with
    // the box as sender and the point in the box's client coordinates.
    TDragSupport Drag{this};
    TDragMode DragMode() const { return Drag.DragMode; }
    void SetDragMode(TDragMode Value);
    Qt::CursorShape DragCursor() const { return Drag.DragCursor; }
    void SetDragCursor(Qt::CursorShape Value);
    const TPicture& GetPicture() const { return FImage->Picture(); }
    void SetPicture(const TPicture& Value);
    QPixmap PicturePixmap() const { return FImage->PicturePixmap(); }
    void SetPicturePixmap(const QPixmap& Value)
    {
        TPicture Picture;
        if (!Value.isNull())
            Picture.SetBitmap(Value.toImage());
        SetPicture(Picture);
    }
    void LoadFromFile(const QString& FileName);
    void SaveToFile(const QString& FileName) const { FImage->SaveToFile(FileName); }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    int ZoomFactor() const { return FZoomFactor; }
    // While loading only stored; otherwise ZoomImage.
    void SetZoomFactor(int Value);
    bool Transparent() const { return FImage->Transparent(); }
    void SetTransparent(bool Value) { FImage->SetTransparent(Value); }
    bool IncDisplay() const { return FImage->IncDisplay(); }
    void SetIncDisplay(bool Value) { FImage->SetIncDisplay(Value); }
    // Picture pixels per screen pixel at zoom 100 when stretched.
    double Scale() const { return FScale; }

    bool Loading() const { return FLoading; }
    void BeginLoading() { FLoading = true; }
    void EndLoading();

    void StretchImage();
    void CenterImage();
    void ZoomImage(int Zoom);
    void CenterPoint(int X, int Y);
    void ZoomPoint(int X, int Y, int Zoom);
    QPoint MouseToBitmap(QPoint P) const;
    QPoint BitmapToMouse(QPoint P) const;

    TNotifyEvent OnChange;
    TProgressEvent OnProgress;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    void Loaded();
    void Resize();
    void resizeEvent(QResizeEvent* Event) override;
    void scrollContentsBy(int Dx, int Dy) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    bool viewportEvent(QEvent* Event) override;

private:
    friend class TControlScrollBar;
    void ForwardImageEvents();
    void ForwardImageDrags();
    void ShowNewPicture();
    void ResetScroll();
    void UpdateRanges();
    bool HasGraphic() const { return FImage->Picture().HasGraphic(); }

    TJXImage* FImage;
    double FScale = 1.0;
    bool FCenter = false;
    bool FStretch = false;
    int FZoomFactor = 100;
    bool FLoading = false;
    bool FArranging = false;  // moving the image or the bars, not the user
};
