#pragma once
// The picture control of the photographic chart: shows one bitmap at its
// natural size, stretched to the control, or stretched smoothly ("rendered":
// resampled and median-filtered); repainting can be suspended while a caller
// draws many symbols into the bitmap, and painting never runs re-entrantly.
#include "platform/imaging/TBitmap.h"

#include <QWidget>

#include <functional>

class QPainter;

class TZPImage : public QWidget {
public:
    explicit TZPImage(QWidget* Parent = nullptr);

    // The shown bitmap. Whoever draws into it calls PictureChange afterwards.
    TBitmap& Bitmap() { return Bild; }
    const TBitmap& Bitmap() const { return Bild; }
    virtual void SetPicture(const TBitmap& Value);
    // Repaints unless repainting is suspended.
    virtual void PictureChange();

    void BeginUpdate() { ++UpdateCount; }
    // The last of nested EndUpdate calls repaints; an unmatched one too.
    void EndUpdate();
    int UpdateZaehler() const { return UpdateCount; }

    bool AutoSize() const { return FAutoSize; }
    bool Stretch() const { return FStretch; }
    bool Render() const { return FRender; }
    virtual void SetAutoSize(bool Value);
    virtual void SetStretch(bool Value);
    virtual void SetRender(bool Value);

    // Draws the bitmap as the modes say; returns at once while suspended or
    // while a paint is already running.
    virtual void Paint(QPainter& Painter);
    // Paints that got past the guards.
    int PaintCount() const { return Gemalt; }
    // Frames an empty control (the form designer's view of it).
    void SetDesignFrame(bool Value);

    // Mouse, click and drag events of the control, with its own coordinates.
    std::function<void(QMouseEvent&)> OnMouseDown, OnMouseMove, OnMouseUp;
    std::function<void()> OnClick, OnDblClick;
    std::function<bool(QObject* Source, QPoint Pos)> OnDragOver;
    std::function<void(QObject* Source, QPoint Pos)> OnDragDrop;

protected:
    // The bitmap resampled smoothly to the control's size, then 3 x 3
    // median-filtered.
    virtual void PaintRendered(QPainter& Painter);
    void PaintEmpty(QPainter& Painter);

    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    TBitmap Bild;
    bool FAutoSize = false;
    bool FStretch = false;
    bool FRender = false;
    bool Painting = false;
    int UpdateCount = 0;
    int Gemalt = 0;
    bool Gedrueckt = false;
    bool FDesignFrame = false;
};
