/*
 * Holds one graphic as three values that change together: its kind, its pixels and the pixel
 * format to save them at. The setters, Assign, Clear and a successful load replace all three and
 * then call Changed, so a listener sees a consistent picture. Loading chooses between Qt's reader
 * and LoadGraphicFile by file content, whereas saving chooses the encoder by extension and hands
 * finished bytes to ReplacePictureFile.
 */
#include "platform/imaging/TPicture.h"

#include "platform/imaging/BmpCodec.h"
#include "platform/imaging/Emf.h"
#include "platform/imaging/JpegCodec.h"
#include "platform/imaging/PictureFile.h"
#include "platform/os/FileNames.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

// The class library's JPEG default.
constexpr int DefaultJpegQuality = 90;

// Format_RGB32 falls to the default and counts as pfDevice, while ARGB32 counts as pf32bit. An
// Indexed8 image is taken as 8 bits even if it has 16 colours or fewer.
TPixelFormat PixelFormatOfImage(const QImage& Image)
{
    switch (Image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return pf1bit;
    case QImage::Format_Indexed8: return pf8bit;
    case QImage::Format_RGB555: return pf15bit;
    case QImage::Format_RGB16: return pf16bit;
    case QImage::Format_RGB888: return pf24bit;
    case QImage::Format_ARGB32: return pf32bit;
    default: return pfDevice;
    }
}

}  // namespace

void TPicture::Assign(const TPicture& Source)
{
    FKind = Source.FKind;
    FImage = Source.FImage;
    FFormat = Source.FFormat;
    Changed();
}

TBitmap TPicture::GetBitmap() const
{
    // The constructor runs the pixels through ConvertDepth, so drawing done through Bitmap() is
    // brought to FFormat here.
    return TBitmap(FImage, FFormat);
}

void TPicture::SetBitmap(const QImage& Image)
{
    // A null image leaves the picture without a graphic, so HasGraphic turns false; SetIcon and
    // SetMetafile make no such check.
    FKind = Image.isNull() ? TGraphicKind::None : TGraphicKind::Bitmap;
    FImage = Image;
    FFormat = PixelFormatOfImage(Image);
    Changed();
}

void TPicture::SetBitmap(const TBitmap& Bitmap)
{
    FKind = Bitmap.Empty() ? TGraphicKind::None : TGraphicKind::Bitmap;
    FImage = Bitmap.Image();
    FFormat = Bitmap.PixelFormat();
    Changed();
}

void TPicture::SetIcon(const QImage& Image)
{
    FKind = TGraphicKind::Icon;
    FImage = Image;
    FFormat = pf32bit;
    Changed();
}

void TPicture::SetMetafile(const QImage& Rendering)
{
    FKind = TGraphicKind::Metafile;
    FImage = Rendering;
    FFormat = PixelFormatOfImage(Rendering);
    Changed();
}

void TPicture::Clear()
{
    FKind = TGraphicKind::None;
    FImage = QImage();
    FFormat = pfDevice;
    Changed();
}

void TPicture::Changed()
{
    // Calling an empty std::function would throw, and a picture without a listener is normal.
    if (OnChange)
        OnChange();
}

void TPicture::Progress(TProgressStage Stage, int Percent)
{
    // The rectangle is taken from the current FImage: at psStarting that is still the old picture,
    // at psEnding the new one.
    if (OnProgress)
        OnProgress(Stage, Percent, true, QRect(0, 0, FImage.width(), FImage.height()), QString());
}

// A file is decoded in one piece, so a load reports only its start and end.
void TPicture::LoadFromFile(const QString& FileName)
{
    QString Found;
    if (!FindFileNoCase(FileName, Found) || !QFileInfo(Found).isFile())
        throw EFOpenError(QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(FileName));
    // If reading or decoding throws after this notice, the old graphic stays in place and neither
    // psEnding nor OnChange follows.
    Progress(psStarting, 0);
    QImageReader Reader(Found);
    Reader.setDecideFormatFromContent(true);
    const QByteArray QtFormat = Reader.format();
    // Only these formats are read by Qt; everything else, including content Qt does not recognise,
    // goes to LoadGraphicFile, which has to accept or reject it.
    if (QtFormat == "gif" || QtFormat == "ico" || QtFormat == "cur") {
        QImage Image = Reader.read();
        if (Image.isNull())
            throw EInvalidGraphic(QStringLiteral("Die Datei %1 enthält kein lesbares Bild.").arg(FileName));
        FKind = QtFormat == "gif" ? TGraphicKind::Bitmap : TGraphicKind::Icon;
        FImage = std::move(Image);
        FFormat = PixelFormatOfImage(FImage);
    } else {
        // Filled in by LoadGraphicFile; it is needed because the returned TBitmap no longer tells
        // an EMF rendering from an ordinary bitmap.
        TGraphicFormat Format = TGraphicFormat::Unknown;
        const TBitmap Loaded = LoadGraphicFile(Found, &Format);
        FKind = Format == TGraphicFormat::Emf ? TGraphicKind::Metafile : TGraphicKind::Bitmap;
        FImage = Loaded.Image();
        FFormat = Loaded.PixelFormat();
    }
    Progress(psEnding, 100);
    Changed();
}

void TPicture::SaveToFile(const QString& FileName) const
{
    // Only the last suffix counts, in any case: "Foto.alt.JPG" gives "jpg".
    const QString Ext = QFileInfo(FileName).suffix().toLower();
    // BMP, PNG and EMF are written from this converted bitmap, while JPEG takes FImage directly
    // and so skips the reduction to a palette depth.
    const TBitmap Bmp = GetBitmap();
    QByteArray Bytes;
    if (Ext == QLatin1String("bmp"))
        Bytes = Bmp.SaveToBytes();
    else if (Ext == QLatin1String("jpg") || Ext == QLatin1String("jpeg"))
        Bytes = EncodeJpeg(FImage, DefaultJpegQuality);
    else if (Ext == QLatin1String("png"))
        Bytes = EncodePng(Bmp.Image(), BitsOfPixelFormat(FFormat));
    else if (Ext == QLatin1String("emf"))
        Bytes = EncodeEmf(Bmp);
    else
        throw EInvalidGraphic(QStringLiteral("Unbekannte Dateierweiterung für Bilder: %1").arg(FileName));
    // Reached only once encoding has finished; an unknown extension has thrown by now and leaves
    // an existing file alone.
    ReplacePictureFile(FileName, Bytes);
}
