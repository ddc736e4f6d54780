/*
 * Recognises picture data by its leading bytes and sends it to the matching decoder, and picks the
 * encoding for stored pictures. Files and blob fields both end in DecodeGraphic, which puts the
 * name of the source in front of a decoder's message. LoadGraphicFile adds the file lookup,
 * DecodeBlobPicture the optional inflating. On the way out EncodeCmp chooses between EncodePng and
 * EncodeJpeg, and the text chunk that EncodePng adds is what lets DecodePng give a 4-bit picture
 * its depth back.
 */
#include "platform/imaging/Graphic.h"

#include "platform/imaging/BmpCodec.h"
#include "platform/imaging/Emf.h"
#include "platform/imaging/JpegCodec.h"
#include "platform/imaging/PixelOps.h"
#include "platform/imaging/Zlib.h"
#include "platform/os/FileError.h"
#include "platform/os/FileNames.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The explicit length makes all 8 signature bytes count.
const QByteArray PngMagic("\x89PNG\r\n\x1a\n", 8);

// The depth a PNG file declares in its IHDR chunk; Qt keeps only whether it
// has a palette.
TPixelFormat PngPixelFormat(const QByteArray& Bytes, const QImage& Image)
{
    // Must come before the IHDR is consulted, because a 4-bit picture written by EncodePng
    // declares 8 bits there. The colour count guards against a chunk that does not fit the
    // palette.
    if (Image.text(QStringLiteral("Bits")) == QLatin1String("4") && Image.colorCount() <= 16)
        return pf4bit;
    // Byte 24 is the bit depth and byte 25 the colour type: 0 grey, 2 RGB, 3 palette, the others
    // with alpha. A 2-bit palette file is held as pf4bit, the next depth that fits.
    const int Depth = Bytes.size() > 25 ? uchar(Bytes[24]) : 8;
    switch (Bytes.size() > 25 ? uchar(Bytes[25]) : 2) {
    case 0:
    case 3: return Depth == 1 ? pf1bit : Depth <= 4 ? pf4bit : pf8bit;
    case 2: return pf24bit;
    default: return pf32bit;
    }
}

TBitmap DecodePng(const QByteArray& Bytes)
{
    QImage Image;
    if (!Image.loadFromData(Bytes, "PNG"))
        throw EInvalidGraphic(QStringLiteral("Ungültiges PNG-Bild"));
    const TPixelFormat Format = PngPixelFormat(Bytes, Image);
    if (Image.format() == QImage::Format_Grayscale8 || Image.format() == QImage::Format_Grayscale16) {
        // A grey PNG becomes an 8-bit picture with a grey colour table.
        const QImage Grey = Image.convertToFormat(QImage::Format_Grayscale8);
        Image = QImage(Grey.size(), QImage::Format_Indexed8);
        Image.setColorTable(GreyColorTable());
        // With the grey table an index equals its grey value, so rows are copied unchanged. Only
        // the width is copied, not the padding.
        for (int Y = 0; Y < Grey.height(); ++Y)
            std::copy_n(Grey.constScanLine(Y), Grey.width(), Image.scanLine(Y));
    }
    return TBitmap(Image, Format);
}

}  // namespace

TGraphicFormat SniffGraphic(const QByteArray& Head)
{
    if (Head.startsWith("BM"))
        return TGraphicFormat::Bmp;
    if (Head.startsWith("\xff\xd8\xff"))
        return TGraphicFormat::Jpeg;
    if (Head.startsWith(PngMagic))
        return TGraphicFormat::Png;
    // The first record type is 1 in little-endian order and " EMF" stands at offset 40, hence at
    // least 44 bytes. Without the length 4 the literal would end at its first zero byte.
    if (Head.size() >= 44 && Head.startsWith(QByteArray("\x01\0\0\0", 4)) && Head.mid(40, 4) == " EMF")
        return TGraphicFormat::Emf;
    return TGraphicFormat::Unknown;
}

TBitmap DecodeGraphic(const QByteArray& Bytes, const QString& Source)
{
    try {
        switch (SniffGraphic(Bytes)) {
        case TGraphicFormat::Bmp: {
            TDecodedBmp Bmp = DecodeBmp(Bytes);
            return TBitmap(Bmp.Image, PixelFormatOfBits(Bmp.Bits));
        }
        case TGraphicFormat::Jpeg: {
            QImage Image = DecodeJpeg(Bytes);
            return TBitmap(Image, Image.format() == QImage::Format_Indexed8 ? pf8bit : pf24bit);
        }
        case TGraphicFormat::Png: return DecodePng(Bytes);
        case TGraphicFormat::Emf: return DecodeEmf(Bytes);
        // Leaves the try block, so the message below, which already names Source, is not prefixed
        // a second time.
        case TGraphicFormat::Unknown: break;
        }
    } catch (const EInvalidGraphic& E) {
        throw EInvalidGraphic(QStringLiteral("%1: %2").arg(Source, E.Message()));
    }
    throw EInvalidGraphic(
        QStringLiteral("%1 enthält kein Bild in einem lesbaren Format (BMP, JPEG, PNG oder EMF).").arg(Source));
}

TBitmap DecodeBlobPicture(const QByteArray& Bytes, const QString& Source)
{
    const QByteArray FileImage = IsZlibStream(Bytes) ? Inflate(Bytes) : Bytes;
    // Tested after inflating, so a stream that unpacks to nothing also gives an empty bitmap.
    return FileImage.isEmpty() ? TBitmap() : DecodeGraphic(FileImage, Source);
}

TBitmap LoadGraphicFile(const QString& FileName, TGraphicFormat* Kind)
{
    QString Found;
    // When nothing matches, the name as given is opened, and the failure is reported by the open
    // below.
    if (!FindFileNoCase(FileName, Found))
        Found = FileName;
    QFile File(Found);
    if (!File.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: %2")
                              .arg(QDir::toNativeSeparators(FileName), FileErrorReason(File)));
    const QByteArray Bytes = File.readAll();
    const TGraphicFormat Format = SniffGraphic(Bytes);
    // Set before decoding, so the caller learns the kind even when the decoder raises.
    if (Kind)
        *Kind = Format;
    // Pictures an older installation stored in the imaging kit's own
    // compressed format carry the name ".cmp" as ours do; no codec for that
    // format exists here, so the message names it rather than a bare failure.
    if (Format == TGraphicFormat::Unknown && QFileInfo(Found).suffix().compare(QLatin1String("cmp"), Qt::CaseInsensitive) == 0)
        throw EInvalidGraphic(QStringLiteral("Die Datei \"%1\" ist ein Bild im LEAD-CMP-Format einer älteren "
                                             "Installation. Dieses Format kann nicht gelesen werden.")
                                  .arg(QDir::toNativeSeparators(FileName)));
    return DecodeGraphic(Bytes, QStringLiteral("Die Datei \"%1\"").arg(QDir::toNativeSeparators(FileName)));
}

QByteArray EncodePng(const QImage& Source, int Bits)
{
    // setText works on this copy and leaves the caller's image without the chunk.
    QImage Image = Source;
    if (Bits == 4)
        Image.setText(QStringLiteral("Bits"), QStringLiteral("4"));
    QByteArray Png;
    QBuffer Buffer(&Png);
    Buffer.open(QIODevice::WriteOnly);
    if (!Image.save(&Buffer, "PNG"))
        throw EInvalidGraphic(QStringLiteral("Das Bild kann nicht als PNG gespeichert werden."));
    return Png;
}

QByteArray EncodeCmp(const TBitmap& Bitmap, int JpegQuality)
{
    const int Bits = BitsOfPixelFormat(Bitmap.PixelFormat());
    // JPEG would blur palette colours, so these go to PNG without loss. An 8-bit grey picture goes
    // to JPEG, while a 4-bit grey one stays PNG.
    if (Bits >= 1 && Bits <= 8 && !(Bits == 8 && IsGreyPalette(Bitmap.Image())))
        return EncodePng(Bitmap.Image(), Bits);
    return EncodeJpeg(Bitmap.Image(), JpegQuality);
}
