/*
 * Keeps a picture's QImage and its pixel format in step: new pixels and new formats go through
 * SetImage, which converts to the storage depth, while SetSize builds storage for the current
 * format. Loading decodes into a temporary bitmap and then assigns it whole; saving encodes the
 * stored pixels as BMP. Drawing goes through a TCanvas, which holds a reference to the bitmap and
 * writes back on destruction when it painted on a copy, so the canvas has to go before the result
 * is read.
 */
#include "platform/imaging/TBitmap.h"

#include "platform/imaging/BmpCodec.h"
#include "platform/imaging/Graphic.h"
#include "platform/imaging/PictureFile.h"
#include "platform/imaging/PixelOps.h"
#include "platform/os/FileError.h"

#include <QIODevice>

namespace {

// The depth the pixels are held in: the device and custom formats in 32 bits.
int StorageBits(TPixelFormat Format)
{
    // pfDevice reports 24 bits for files but is held in 32, and pfCustom reports 0, so both are
    // singled out here.
    const int Bits = BitsOfPixelFormat(Format);
    return Format == pfDevice || Bits == 0 ? 32 : Bits;
}

bool IsPaletteFormat(const QImage& Image)
{
    return Image.format() == QImage::Format_Mono || Image.format() == QImage::Format_Indexed8;
}

}  // namespace

int BitsOfPixelFormat(TPixelFormat Format)
{
    switch (Format) {
    case pfDevice: return 24;
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit: return 15;
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit: return 32;
    case pfCustom: return 0;
    }
    return 0;
}

TPixelFormat PixelFormatOfBits(int Bits)
{
    switch (Bits) {
    case 0: return pfDevice;
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 15: return pf15bit;
    case 16: return pf16bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return pfCustom;
    }
}

TBitmap::TBitmap(int Width, int Height, TPixelFormat Format) : Format(Format)
{
    SetSize(Width, Height);
}

TBitmap::TBitmap(const QImage& Image, TPixelFormat Format)
{
    SetImage(Image, Format);
}

void TBitmap::SetImage(const QImage& Image, TPixelFormat NewFormat)
{
    Format = NewFormat;
    // SetPixelFormat passes Pixels itself as Image; this works because the converted image is
    // complete before it replaces Pixels.
    Pixels = ConvertDepth(Image, StorageBits(NewFormat));
}

void TBitmap::SetSize(int NewWidth, int NewHeight)
{
    if (NewWidth <= 0 || NewHeight <= 0) {
        Pixels = QImage();
        return;
    }
    QImage Resized(NewWidth, NewHeight, StorageFormat(StorageBits(Format)));
    // Copied pixels are palette indices, so an existing picture has to keep its own colour table
    // or its colours would change. After Clear or a zero size the table is gone and the standard
    // one is used.
    if (IsPaletteFormat(Resized))
        Resized.setColorTable(Pixels.isNull() ? StandardPalette(BitsOfPixelFormat(Format)) : Pixels.colorTable());
    // QImage leaves new memory uninitialised, so the area outside the copied rectangle needs this.
    Resized.fill(0);
    if (!Pixels.isNull()) {
        const int W = std::min(NewWidth, Pixels.width());
        // One-bit rows round up to whole bytes: 10 pixels take (10 + 7) / 8 = 2. A 4-bit picture
        // is held at 8 bits per pixel, hence depth() and not the format's bits.
        const int BytesPerLine = Format == pf1bit ? (W + 7) / 8 : W * Pixels.depth() / 8;
        for (int Y = 0; Y < std::min(NewHeight, Pixels.height()); ++Y)
            std::copy_n(Pixels.constScanLine(Y), BytesPerLine, Resized.scanLine(Y));
    }
    Pixels = Resized;
}

void TBitmap::SetPixelFormat(TPixelFormat Value)
{
    if (Value != Format)
        SetImage(Pixels, Value);
}

void TBitmap::Clear()
{
    Pixels = QImage();
}

TCanvas TBitmap::Canvas()
{
    // TCanvas cannot be copied; the return value is built directly in the caller's storage, so the
    // painter's pointer to Work stays valid.
    return TCanvas(*this);
}

QRgb TBitmap::TransparentColor() const
{
    return Empty() ? qRgb(0, 0, 0) : Pixels.pixel(0, Height() - 1) | 0xff000000;
}

QImage TBitmap::ImageForDrawing() const
{
    QImage Drawn = Pixels.convertToFormat(QImage::Format_ARGB32);
    if (!Transparent || Empty())
        return Drawn;
    // Alpha is masked out on both sides, so only the colour decides, and matching pixels anywhere
    // in the picture vanish, not just those connected to the corner.
    const QRgb Key = TransparentColor() & 0xffffff;
    for (int Y = 0; Y < Drawn.height(); ++Y) {
        QRgb* Line = reinterpret_cast<QRgb*>(Drawn.scanLine(Y));
        for (int X = 0; X < Drawn.width(); ++X)
            if ((Line[X] & 0xffffff) == Key)
                Line[X] = 0;
    }
    return Drawn;
}

QByteArray TBitmap::SaveToBytes() const
{
    // pfCustom has no depth of its own (0) and is written at 24 bits.
    return Empty() ? QByteArray() : EncodeBmp(Pixels, BitsOfPixelFormat(Format) ? BitsOfPixelFormat(Format) : 24);
}

void TBitmap::LoadFromBytes(const QByteArray& Bytes)
{
    // If decoding throws, this bitmap is still unchanged. Transparent is carried over below
    // because the assignment would otherwise reset it.
    TBitmap Loaded;
    if (!Bytes.isEmpty())
        Loaded = DecodeGraphic(Bytes, QStringLiteral("Der Datenstrom"));
    Loaded.Transparent = Transparent;
    *this = Loaded;
}

void TBitmap::LoadFromStream(QIODevice& Stream)
{
    LoadFromBytes(Stream.readAll());
}

void TBitmap::SaveToStream(QIODevice& Stream) const
{
    const QByteArray Bytes = SaveToBytes();
    if (Stream.write(Bytes) != Bytes.size())
        throw EInOutError(QStringLiteral("Die Bitmap kann nicht geschrieben werden: %1").arg(FileErrorReason(Stream)));
}

void TBitmap::LoadFromFile(const QString& FileName)
{
    TBitmap Loaded = LoadGraphicFile(FileName);
    Loaded.Transparent = Transparent;
    *this = Loaded;
}

void TBitmap::SaveToFile(const QString& FileName) const
{
    ReplacePictureFile(FileName, SaveToBytes());
}

TCanvas::TCanvas(TBitmap& Bitmap)
    : Owner(Bitmap), PaintsOnCopy(IsPaletteFormat(Bitmap.Pixels))
{
    if (PaintsOnCopy)
        Work = Bitmap.Pixels.convertToFormat(QImage::Format_RGB32);
    // The painter points into Work or the owner's pixels, so the bitmap must outlive the canvas
    // and must not be resized or reassigned meanwhile.
    Painter.begin(PaintsOnCopy ? &Work : &Owner.Pixels);
}

TCanvas::~TCanvas()
{
    // Painting has to end before Work is read back and before the painted image can go away.
    Painter.end();
    if (PaintsOnCopy)
        Owner.Pixels = IntoFormatOf(Work, Owner.Pixels);
}
