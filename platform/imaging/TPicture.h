#pragma once
// The picture container of the controls: one graphic (a bitmap, an icon or a
// metafile's rendering), loaded by content and saved by extension, with
// change and progress notices for the control that shows it.
#include "platform/os/Exception.h"

#include <QImage>
#include <QRect>

#include <functional>

// A picture file that cannot be read or written as a picture.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

enum class TGraphicKind { None, Bitmap, Icon, Metafile };
enum TProgressStage { psStarting, psRunning, psEnding };

class TPicture {
public:
    using TProgressEvent = std::function<void(TProgressStage Stage, int PercentDone,
                                              bool RedrawNow, const QRect& R, const QString& Msg)>;

    TPicture() = default;
    // Copies the graphic only; the notices stay with their owner.
    TPicture(const TPicture& Other) : FKind(Other.FKind), FImage(Other.FImage) {}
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

    void SetBitmap(const QImage& Image);
    void SetIcon(const QImage& Image);
    void SetMetafile(const QImage& Rendering);
    void Clear();

    // By content: BMP, PNG, JPEG, GIF and ICO (an icon). Photo files named
    // ".cmp" hold JPEG or PNG and are told apart by their first bytes the
    // same way. Raises EFOpenError for a missing file, EInvalidGraphic for
    // one that is not a picture.
    void LoadFromFile(const QString& FileName);
    // By extension: ".bmp", ".jpg"/".jpeg" and ".png"; any other extension
    // raises EInvalidGraphic naming the file.
    void SaveToFile(const QString& FileName) const;

    void Changed();

    std::function<void()> OnChange;
    TProgressEvent OnProgress;

private:
    void Progress(TProgressStage Stage, int Percent);

    TGraphicKind FKind = TGraphicKind::None;
    QImage FImage;
};
