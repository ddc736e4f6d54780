/*
 * Reads and writes Windows bitmaps held in byte arrays. Decoding first turns the headers into one
 * Header value, throwing on what it does not support, and then picks a pixel reader by depth that
 * works from the offsets and masks in that value. Encoding converts the picture to the requested
 * depth and writes headers, masks, colour table and rows in file order. A depth of 15 is stored as
 * 16 bits per pixel and told apart from 16 by the green mask.
 */
#include "platform/imaging/BmpCodec.h"

#include "platform/imaging/Graphic.h"
#include "platform/imaging/PixelOps.h"

#include <QtEndian>

#include <bit>

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr quint32 BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

// Bytes of one row, padded to a multiple of four: 5 pixels of 24 bits need 15 bytes and take 16.
int Stride(int Width, int Bits)
{
    return ((Width * Bits + 31) / 32) * 4;
}

void Put16(QByteArray& Out, quint16 V)
{
    char B[2];
    qToLittleEndian(V, B);
    Out.append(B, 2);
}

void Put32(QByteArray& Out, quint32 V)
{
    char B[4];
    qToLittleEndian(V, B);
    Out.append(B, 4);
}

// Neither this nor Get32 checks bounds; the caller must have compared At with the size.
quint16 Get16(const QByteArray& In, qsizetype At)
{
    return qFromLittleEndian<quint16>(In.constData() + At);
}

quint32 Get32(const QByteArray& In, qsizetype At)
{
    return qFromLittleEndian<quint32>(In.constData() + At);
}

[[noreturn]] void Refuse(const QString& Why)
{
    throw EInvalidGraphic(QStringLiteral("Ungültige Bitmap: %1").arg(Why));
}

// One bottom-up row of Image in the file's layout, without padding.
void AppendRow(QByteArray& Out, const QImage& Image, int Y, int Bits)
{
    const uchar* Line = Image.constScanLine(Y);
    const int W = Image.width();
    switch (Bits) {
    case 1: {
        QByteArray Row(reinterpret_cast<const char*>(Line), (W + 7) / 8);
        // Clears the unused low bits of the last byte: a width of 10 leaves two pixels there, so
        // the mask is 0xc0.
        if (W % 8)
            Row.back() = char(uchar(Row.back()) & uchar(0xff << (8 - W % 8)));
        Out.append(Row);
        break;
    }
    case 4:
        // The left pixel goes into the high half: indexes 3 and 10 make 0x3a. An odd width fills
        // the last low half with 0.
        for (int X = 0; X < W; X += 2)
            Out.append(char((Line[X] & 0x0f) << 4 | (X + 1 < W ? Line[X + 1] & 0x0f : 0)));
        break;
    case 8:
        Out.append(reinterpret_cast<const char*>(Line), W);
        break;
    case 15:
    case 16:
        for (int X = 0; X < W; ++X)
            Put16(Out, reinterpret_cast<const quint16*>(Line)[X]);
        break;
    case 24:
        for (int X = 0; X < W; ++X) {
            const uchar* P = Line + 3 * X;
            // The image holds red first, the file blue first.
            Out.append(char(P[2])).append(char(P[1])).append(char(P[0]));
        }
        break;
    default:
        for (int X = 0; X < W; ++X) {
            QRgb C = reinterpret_cast<const QRgb*>(Line)[X];
            // The fourth byte is written as 0, so the alpha of a 32-bit picture is not saved.
            Out.append(char(qBlue(C))).append(char(qGreen(C))).append(char(qRed(C))).append('\0');
        }
    }
}

struct Masks {
    quint32 R, G, B, A;
};

// One colour channel of a true-colour pixel, scaled to 0..255. Where its mask
// lies is worked out once per picture: the chart's pictures have a quarter of
// a million pixels each and are read at every start of the plan screen.
class Channel {
public:
    // Mask 0x07e0 gives Shift 5 and Max 63, so a field value of 32 becomes 32 * 255 / 63 = 129. A
    // zero mask has no lowest set bit to shift by and is left out; its channel reads as 0.
    explicit Channel(quint32 Mask) : Mask(Mask)
    {
        if (Mask) {
            Shift = quint32(std::countr_zero(Mask));
            Max = Mask >> Shift;
        }
    }
    int operator()(quint32 Value) const
    {
        if (!Mask)
            return 0;
        const quint32 V = (Value & Mask) >> Shift;
        return Max == 255 ? int(V) : int(V * 255 / Max);
    }

private:
    quint32 Mask, Shift = 0, Max = 0;
};

// Height is kept positive, with the sign of the file's value moved to TopDown. TableSize counts
// entries, not bytes, and stays 0 above 8 bits.
struct Header {
    int Width = 0, Height = 0, Bits = 0;
    bool TopDown = false;
    quint32 Compression = BI_RGB;
    qsizetype PixelOffset = 0, TableOffset = 0;
    int TableSize = 0;
    Masks M{};
};

Header ReadHeader(const QByteArray& In)
{
    // This minimum of 54 bytes covers the fixed-offset reads below; the masks lie behind it and
    // get a check of their own.
    if (In.size() < FileHeaderSize + InfoHeaderSize || !In.startsWith("BM"))
        Refuse(QStringLiteral("kein BMP-Dateikopf"));
    const quint32 InfoSize = Get32(In, 14);
    if (InfoSize < InfoHeaderSize || FileHeaderSize + qsizetype(InfoSize) > In.size())
        Refuse(QStringLiteral("nicht unterstützter Bitmap-Kopf"));
    Header H;
    H.Width = qint32(Get32(In, 18));
    qint32 Height = qint32(Get32(In, 22));
    H.TopDown = Height < 0;
    H.Height = Height < 0 ? -Height : Height;
    H.Bits = Get16(In, 28);
    H.Compression = Get32(In, 30);
    if (H.Compression == BI_RLE4 || H.Compression == BI_RLE8)
        Refuse(QStringLiteral("RLE-komprimierte Bitmaps werden nicht unterstützt"));
    if (H.Compression != BI_RGB && !(H.Compression == BI_BITFIELDS && (H.Bits == 16 || H.Bits == 32)))
        Refuse(QStringLiteral("Kompression %1 wird nicht unterstützt").arg(H.Compression));
    if (H.Bits != 1 && H.Bits != 4 && H.Bits != 8 && H.Bits != 16 && H.Bits != 24 && H.Bits != 32)
        Refuse(QStringLiteral("%1 Bit je Pixel werden nicht unterstützt").arg(H.Bits));
    // Multiplied in 64 bits so that the product cannot overflow; 16384 x 16384 is the largest
    // square let through.
    if (H.Width <= 0 || H.Height <= 0 || qint64(H.Width) * H.Height > (qint64(1) << 28))
        Refuse(QStringLiteral("Größe %1 x %2").arg(H.Width).arg(Height));
    H.PixelOffset = Get32(In, 10);
    H.TableOffset = FileHeaderSize + InfoSize;
    if (H.Compression == BI_BITFIELDS) {
        qsizetype MaskAt = FileHeaderSize + InfoHeaderSize;
        // After a 40-byte header the masks are a separate block that pushes the colour table back
        // by 12 bytes. Longer headers hold them inside, at the same offset 54, and from 56 bytes
        // on an alpha mask too.
        if (InfoSize == InfoHeaderSize)
            H.TableOffset += 12;
        if (MaskAt + 12 > In.size())
            Refuse(QStringLiteral("Farbmasken fehlen"));
        H.M = {Get32(In, MaskAt), Get32(In, MaskAt + 4), Get32(In, MaskAt + 8),
               InfoSize >= 56 ? Get32(In, MaskAt + 12) : 0};
    } else if (H.Bits == 16) {
        // Without masks in the file, 16 bits mean five bits per colour with the top bit unused.
        H.M = {0x7c00, 0x03e0, 0x001f, 0};
    } else {
        H.M = {0xff0000, 0x00ff00, 0x0000ff, 0};
    }
    if (H.Bits <= 8) {
        quint32 Used = Get32(In, 46);
        // A count of 0 or one too large for the depth means the full table: at 4 bits, 0 and 20
        // both give 16, while 10 stays 10.
        H.TableSize = int(Used == 0 || Used > (1u << H.Bits) ? (1u << H.Bits) : Used);
        if (H.TableOffset + 4 * H.TableSize > In.size())
            Refuse(QStringLiteral("Farbtabelle unvollständig"));
    }
    // The pixel readers index the rows without further checks, so this test has to come before
    // them.
    if (H.PixelOffset + qsizetype(Stride(H.Width, H.Bits)) * H.Height > In.size())
        Refuse(QStringLiteral("Bilddaten unvollständig"));
    return H;
}

int BitsOfMasks(const Header& H)
{
    if (H.Bits != 16)
        return H.Bits;
    // Green mask 0x07e0 has six bits and gives 16; 0x03e0 has five and gives 15.
    return std::popcount(H.M.G) == 6 ? 16 : 15;
}

// Widens each index to a byte of its own. A 4-bit picture stays in that form, and only
// TDecodedBmp::Bits tells its depth; a 1-bit one is converted back at the end.
QImage ReadPalettePixels(const QByteArray& In, const Header& H)
{
    QImage Image(H.Width, H.Height, QImage::Format_Indexed8);
    QList<QRgb> Table;
    for (int I = 0; I < H.TableSize; ++I) {
        const uchar* E = reinterpret_cast<const uchar*>(In.constData() + H.TableOffset + 4 * I);
        Table.append(qRgb(E[2], E[1], E[0]));
    }
    int MaxIndex = 0;
    for (int Y = 0; Y < H.Height; ++Y) {
        // Bottom-up files start with the lowest row, so at height 3 image row 0 comes from file
        // row 2.
        const uchar* Row = reinterpret_cast<const uchar*>(In.constData() + H.PixelOffset) +
                           qsizetype(Stride(H.Width, H.Bits)) * (H.TopDown ? Y : H.Height - 1 - Y);
        uchar* Dst = Image.scanLine(Y);
        for (int X = 0; X < H.Width; ++X) {
            int Bit = X * H.Bits;
            // Leftmost pixels sit in the highest bits. At 4 bits, X = 3 gives Bit 12: byte 1,
            // shift 0, the low half; X = 2 gives shift 4, the high half.
            int V = H.Bits == 8 ? Row[X] : (Row[Bit / 8] >> (8 - H.Bits - Bit % 8)) & ((1 << H.Bits) - 1);
            Dst[X] = uchar(V);
            MaxIndex = std::max(MaxIndex, V);
        }
    }
    // An index beyond a short colour table shows black, as the system drew it.
    while (Table.size() <= MaxIndex)
        Table.append(qRgb(0, 0, 0));
    Image.setColorTable(Table);
    return H.Bits == 1 ? ConvertDepth(Image, 1) : Image;
}

QImage ReadTrueColorPixels(const QByteArray& In, const Header& H)
{
    // Without an alpha mask the fourth byte is ignored and each pixel is opaque; otherwise a file
    // with zeros there would come out transparent.
    const bool Alpha = H.Bits == 32 && H.M.A != 0;
    QImage Image(H.Width, H.Height, Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int Bytes = H.Bits / 8;
    const Channel R(H.M.R), G(H.M.G), B(H.M.B), A(H.M.A);
    for (int Y = 0; Y < H.Height; ++Y) {
        const uchar* Row = reinterpret_cast<const uchar*>(In.constData() + H.PixelOffset) +
                           qsizetype(Stride(H.Width, H.Bits)) * (H.TopDown ? Y : H.Height - 1 - Y);
        QRgb* Dst = reinterpret_cast<QRgb*>(Image.scanLine(Y));
        for (int X = 0; X < H.Width; ++X) {
            const uchar* P = Row + X * Bytes;
            quint32 V = Bytes == 2 ? qFromLittleEndian<quint16>(P)
                        : Bytes == 3 ? quint32(P[0]) | quint32(P[1]) << 8 | quint32(P[2]) << 16
                                     : qFromLittleEndian<quint32>(P);
            Dst[X] = qRgba(R(V), G(V), B(V), Alpha ? A(V) : 255);
        }
    }
    return Image;
}

// Uncompressed 24 bits, as the chart's pictures are stored: the rows go
// straight into the 24-bit image the general path ends with, without a
// 32-bit picture in between and a conversion of it. The general path cost the
// start of the plan screen a tenth of its time.
QImage ReadRgb24Pixels(const QByteArray& In, const Header& H)
{
    // The loop writes three bytes per pixel, red first, so StorageFormat(24) must stay a format
    // with that layout.
    QImage Image(H.Width, H.Height, StorageFormat(24));
    const qsizetype RowBytes = Stride(H.Width, 24);
    const uchar* Pixels = reinterpret_cast<const uchar*>(In.constData() + H.PixelOffset);
    for (int Y = 0; Y < H.Height; ++Y) {
        const uchar* Src = Pixels + RowBytes * (H.TopDown ? Y : H.Height - 1 - Y);
        uchar* Dst = Image.scanLine(Y);
        for (int X = 0; X < H.Width; ++X, Src += 3, Dst += 3) {
            Dst[0] = Src[2];
            Dst[1] = Src[1];
            Dst[2] = Src[0];
        }
    }
    return Image;
}

}  // namespace

QByteArray EncodeBmp(const QImage& Source, int Bits)
{
    // AppendRow reads raw scan lines, so the picture must be in the layout of the requested depth
    // before any row is written.
    const QImage Image = ConvertDepth(Source, Bits);
    const int Stored = Bits == 15 ? 16 : Bits;
    // At least one entry is written, because a count of 0 in the header would be read as a full
    // table.
    const int TableSize = Bits <= 8 ? (Bits == 1 ? 2 : std::max(1, int(Image.colorCount()))) : 0;
    const int MaskBytes = Bits == 16 ? 12 : 0;
    // An 8-bit picture with 256 colours starts its pixels at 14 + 40 + 1024 = 1078.
    const quint32 PixelOffset = FileHeaderSize + InfoHeaderSize + MaskBytes + 4 * TableSize;
    const int RowBytes = Stride(Image.width(), Stored);
    const quint32 ImageSize = quint32(RowBytes) * quint32(Image.height());

    QByteArray Out;
    Out.reserve(PixelOffset + ImageSize);
    Out.append("BM");
    Put32(Out, PixelOffset + ImageSize);
    Put32(Out, 0);
    Put32(Out, PixelOffset);
    Put32(Out, InfoHeaderSize);
    Put32(Out, quint32(Image.width()));
    // A positive height announces bottom-up rows and must match the row loop below.
    Put32(Out, quint32(Image.height()));
    Put16(Out, 1);
    Put16(Out, quint16(Stored));
    // Only 16 bits need masks, as their six-bit green differs from the layout assumed without
    // them; 15 bits rely on that default and read back as 15.
    Put32(Out, Bits == 16 ? BI_BITFIELDS : BI_RGB);
    Put32(Out, ImageSize);
    Put32(Out, 0);
    Put32(Out, 0);
    Put32(Out, quint32(TableSize));
    Put32(Out, 0);
    if (Bits == 16) {
        Put32(Out, 0xf800);
        Put32(Out, 0x07e0);
        Put32(Out, 0x001f);
    }
    for (int I = 0; I < TableSize; ++I) {
        // A 1-bit picture always gets two entries; one its colour table lacks becomes black.
        QRgb C = I < Image.colorCount() ? Image.color(I) : qRgb(0, 0, 0);
        Out.append(char(qBlue(C))).append(char(qGreen(C))).append(char(qRed(C))).append('\0');
    }
    for (int Y = Image.height() - 1; Y >= 0; --Y) {
        qsizetype Start = Out.size();
        AppendRow(Out, Image, Y, Bits);
        // Pads by what AppendRow really added: 15 bytes in a 16-byte row get one zero.
        Out.append(QByteArray(RowBytes - (Out.size() - Start), '\0'));
    }
    return Out;
}

TDecodedBmp DecodeBmp(const QByteArray& Bytes)
{
    const Header H = ReadHeader(Bytes);
    TDecodedBmp Result;
    Result.Bits = BitsOfMasks(H);
    if (H.Bits <= 8) {
        Result.Image = ReadPalettePixels(Bytes, H);
    } else if (H.Bits == 24 && H.Compression == BI_RGB) {
        Result.Image = ReadRgb24Pixels(Bytes, H);
    } else {
        QImage TrueColor = ReadTrueColorPixels(Bytes, H);
        // ReadHeader leaves only 16 and 32 bits for this branch. 32 bits are kept as read, alpha
        // included; the others are brought to the 15- or 16-bit form that Bits names.
        Result.Image = Result.Bits == 32 ? TrueColor : ConvertDepth(TrueColor, Result.Bits);
    }
    return Result;
}
