#pragma once
// The picture container of the controls and the image helpers: one graphic
// (a bitmap, an icon or a metafile's rendering), loaded by content and saved
// by extension, with change and progress notices for the control that shows
// it. A bitmap keeps its pixel format, so that a picture loaded from an
// 8-bit file is saved at 8 bits again.
#include "platform/imaging/Graphic.h"
#include "platform/imaging/TBitmap.h"

#include <QImage>
#include <QRect>

#include <functional>

enum class TGraphicKind { None, Bitmap, Icon, Metafile };
enum TProgressStage { psStarting, psRunning, psEnding };

class TPicture {
public:
    using TProgressEvent = std::function<void(TProgressStage Stage, int PercentDone,
                                              bool RedrawNow, const QRect& R, const QString& Msg)>;

    TPicture() = default;
    // Copies the graphic only; the notices stay with their owner.
    TPicture(const TPicture& Other) : FKind(Other.FKind), FImage(Other.FImage), FFormat(Other.FFormat) {}
    TPicture& operator=(const TPicture&) = delete;
    void Assign(const TPicture& Source);

    TGraphicKind Kind() const { return FKind; }
    bool HasGraphic() const { return FKind != TGraphicKind::None; }
    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    // The graphic's pixels, whatever its kind.
    const QImage& Image() const { return FImage; }
    // The bitmap to draw on; only a bitmap may be changed this way. Call
    // Changed() after drawing.
    QImage& Bitmap() { return FImage; }

    // The graphic as a bitmap at its pixel format; an image set without one
    // counts as its own depth (32-bit RGB as the device format).
    TBitmap GetBitmap() const;
    TPixelFormat PixelFormat() const { return FFormat; }

    void SetBitmap(const QImage& Image);
    void SetBitmap(const TBitmap& Bitmap);
    void SetIcon(const QImage& Image);
    void SetMetafile(const QImage& Rendering);
    void Clear();

    // By content: BMP, PNG, JPEG and our EMF (a metafile) through the
    // program's own decoders, GIF and ICO (an icon) through Qt. Photo files
    // named ".cmp" hold JPEG or PNG and are told apart the same way. Raises
    // EFOpenError for a missing file, EInvalidGraphic for one that is not a
    // picture.
    void LoadFromFile(const QString& FileName);
    // By extension: ".bmp" (at the pixel format), ".jpg"/".jpeg", ".png" and
    // ".emf"; any other extension raises EInvalidGraphic naming the file. The
    // file is replaced only by a complete write.
    void SaveToFile(const QString& FileName) const;

    void Changed();

    std::function<void()> OnChange;
    TProgressEvent OnProgress;

private:
    void Progress(TProgressStage Stage, int Percent);

    TGraphicKind FKind = TGraphicKind::None;
    QImage FImage;
    TPixelFormat FFormat = pfDevice;
};
