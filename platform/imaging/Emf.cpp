/*
 * Writes a bitmap as a three-record metafile and rebuilds one from the bitmap records of a
 * metafile. Both directions lean on the BMP codec, since a record holds a BMP without its 14-byte
 * file header: EncodeEmf cuts that header off, ReadPiece puts one back. DecodeEmf walks the
 * records by their stated sizes, collects the pieces, then hands a single fitting one through or
 * paints them all in file order. Input that fails a check leaves through Refuse.
 */
#include "platform/imaging/Emf.h"

#include "platform/imaging/BmpCodec.h"
#include "platform/imaging/Graphic.h"

#include <QPainter>
#include <QtEndian>

#include <vector>

namespace {

constexpr quint32 EMR_HEADER = 1, EMR_EOF = 14, EMR_BITBLT = 76, EMR_SETDIBITSTODEVICE = 80,
                  EMR_STRETCHDIBITS = 81;
constexpr quint32 EmfSignature = 0x464D4520;  // " EMF"
constexpr quint32 SRCCOPY = 0x00CC0020;
constexpr int HeaderSize = 108, StretchFixedSize = 80, EofSize = 20;
// The reference device: 1920 x 1440 pixels on 508 x 381 mm, exactly 96 dpi.
constexpr int DevicePixelsX = 1920, DevicePixelsY = 1440, DeviceMmX = 508, DeviceMmY = 381;

// Keeps the low 32 bits, so int, quint32 and qint64 values share one helper and negatives come out
// as two's complement.
void Put32(QByteArray& Out, qint64 V)
{
    char B[4];
    qToLittleEndian(quint32(V), B);
    Out.append(B, 4);
}

void PutRect(QByteArray& Out, int L, int T, int R, int B)
{
    for (int V : {L, T, R, B})
        Put32(Out, V);
}

// Signed, as coordinates need; callers cast sizes and offsets to quint32. At + 4 must lie within
// In, which is not checked here.
qint32 Get32(const QByteArray& In, qsizetype At)
{
    return qFromLittleEndian<qint32>(In.constData() + At);
}

[[noreturn]] void Refuse(const QString& Why)
{
    throw EInvalidGraphic(QStringLiteral("Ungültige Metadatei: %1").arg(Why));
}

struct Piece {
    QRect Dest;
    TDecodedBmp Dib;
};

// The field offsets of the bitmap records: destination x, y, width, height
// (width and height of the source where the record has none of its own) and
// the offset of offBmiSrc, followed by cbBmiSrc, offBitsSrc and cbBitsSrc.
struct Layout {
    int X, Y, CX, CY, Bmi;
};

// False leaves L unset, so DecodeEmf calls ReadPiece only after true.
bool LayoutOf(quint32 Type, Layout& L)
{
    switch (Type) {
    case EMR_STRETCHDIBITS: L = {24, 28, 72, 76, 48}; return true;
    case EMR_BITBLT: L = {24, 28, 32, 36, 84}; return true;
    case EMR_SETDIBITSTODEVICE: L = {24, 28, 40, 44, 48}; return true;
    default: return false;
    }
}

bool ReadPiece(const QByteArray& Rec, const Layout& L, Piece& Out)
{
    if (Rec.size() < L.Bmi + 16)
        Refuse(QStringLiteral("Bitmap-Satz zu kurz"));
    // Widened to 64 bits so that the sums below cannot wrap: offset 0xFFFFFFF0 plus 0x20 would be
    // 0x10 in 32 bits and pass the test.
    const qint64 OffBmi = quint32(Get32(Rec, L.Bmi)), CbBmi = quint32(Get32(Rec, L.Bmi + 4));
    const qint64 OffBits = quint32(Get32(Rec, L.Bmi + 8)), CbBits = quint32(Get32(Rec, L.Bmi + 12));
    if (CbBmi == 0)
        return false;  // a pattern fill without a bitmap
    if (OffBmi + CbBmi > Rec.size() || OffBits + CbBits > Rec.size())
        Refuse(QStringLiteral("Bitmap außerhalb des Satzes"));
    QByteArray File("BM");
    // "BM", file size, a reserved zero and the pixel offset make up the 14 bytes; a 40-byte header
    // without a colour table puts the pixels at 54.
    Put32(File, 14 + CbBmi + CbBits);
    Put32(File, 0);
    Put32(File, 14 + CbBmi);
    File.append(Rec.mid(OffBmi, CbBmi)).append(Rec.mid(OffBits, CbBits));
    Out.Dib = DecodeBmp(File);
    Out.Dest = QRect(Get32(Rec, L.X), Get32(Rec, L.Y), Get32(Rec, L.CX), Get32(Rec, L.CY));
    return true;
}

}  // namespace

QByteArray EncodeEmf(const TBitmap& Bitmap)
{
    const int W = Bitmap.Width(), H = Bitmap.Height();
    const QByteArray Bmp = EncodeBmp(Bitmap.Image(), BitsOfPixelFormat(Bitmap.PixelFormat()));
    // Offset 10 of the BMP holds where the pixels begin. For 10 x 10 pixels at 24 bits CbBmi is 54
    // - 14 = 40, rows of 30 bytes padded to 32 give CbBits 320, and StretchSize is 80 + 40 + 320 =
    // 440.
    const qint64 CbBmi = qFromLittleEndian<quint32>(Bmp.constData() + 10) - 14;
    const qint64 CbBits = Bmp.size() - 14 - CbBmi;
    const qint64 StretchSize = StretchFixedSize + CbBmi + CbBits;

    QByteArray Out;
    Put32(Out, EMR_HEADER);
    Put32(Out, HeaderSize);
    // The bounds include their last pixel, hence W - 1 and H - 1; DecodeEmf reads them the same
    // way. The frame below turns 96 pixels into 2540, that is 25.4 mm.
    PutRect(Out, 0, 0, W - 1, H - 1);
    PutRect(Out, 0, 0, W * 2540 / 96, H * 2540 / 96);
    Put32(Out, EmfSignature);
    Put32(Out, 0x10000);
    Put32(Out, HeaderSize + StretchSize + EofSize);
    Put32(Out, 3);
    Put32(Out, 1);  // nHandles (the reserved handle 0) and sReserved
    Put32(Out, 0);  // nDescription
    Put32(Out, 0);  // offDescription
    Put32(Out, 0);  // nPalEntries
    for (int V : {DevicePixelsX, DevicePixelsY, DeviceMmX, DeviceMmY, 0, 0, 0, DeviceMmX * 1000, DeviceMmY * 1000})
        Put32(Out, V);

    Put32(Out, EMR_STRETCHDIBITS);
    Put32(Out, StretchSize);
    PutRect(Out, 0, 0, W - 1, H - 1);
    for (qint64 V : {0, 0, 0, 0, W, H})
        Put32(Out, V);
    // Offsets count from the start of the record. The cast gives the braced list a single element
    // type, which the loop needs.
    for (qint64 V : {qint64(StretchFixedSize), CbBmi, StretchFixedSize + CbBmi, CbBits})
        Put32(Out, V);
    Put32(Out, 0);  // DIB_RGB_COLORS
    Put32(Out, SRCCOPY);
    Put32(Out, W);
    Put32(Out, H);
    Out.append(Bmp.mid(14));

    Put32(Out, EMR_EOF);
    Put32(Out, EofSize);
    Put32(Out, 0);
    Put32(Out, 16);
    Put32(Out, EofSize);
    return Out;
}

TBitmap DecodeEmf(const QByteArray& Bytes)
{
    if (Bytes.size() < 88 || Get32(Bytes, 0) != qint32(EMR_HEADER) || quint32(Get32(Bytes, 40)) != EmfSignature)
        Refuse(QStringLiteral("kein EMF-Kopf"));
    const QRect Bounds(QPoint(Get32(Bytes, 8), Get32(Bytes, 12)), QPoint(Get32(Bytes, 16), Get32(Bytes, 20)));
    std::vector<Piece> Pieces;
    for (qsizetype Pos = 0; Pos + 8 <= Bytes.size();) {
        const quint32 Type = quint32(Get32(Bytes, Pos));
        const qint64 Size = quint32(Get32(Bytes, Pos + 4));
        // A size of 0 would keep the loop on the same record for ever, and one below 8 cannot even
        // hold type and size.
        if (Size < 8 || Size % 4 || Pos + Size > Bytes.size())
            Refuse(QStringLiteral("Satzlänge %1 an Position %2").arg(Size).arg(Pos));
        if (Type == EMR_EOF)
            break;
        Layout L;
        Piece P;
        if (LayoutOf(Type, L) && ReadPiece(Bytes.mid(Pos, Size), L, P))
            Pieces.push_back(std::move(P));
        Pos += Size;
    }
    if (Pieces.empty())
        Refuse(QStringLiteral("keine Bitmap enthalten"));
    const Piece& First = Pieces.front();
    // Passing the bitmap through keeps its depth; the painted page below is 24-bit whatever the
    // pieces were.
    if (Pieces.size() == 1 && First.Dest == Bounds && First.Dib.Image.size() == Bounds.size())
        return TBitmap(First.Dib.Image, PixelFormatOfBits(First.Dib.Bits));
    // Checked in 64 bits before the page is allocated: 2^28 pixels at 4 bytes each are already 1
    // GiB.
    if (Bounds.isEmpty() || qint64(Bounds.width()) * Bounds.height() > (qint64(1) << 28))
        Refuse(QStringLiteral("ungültige Grenzen"));
    QImage Page(Bounds.size(), QImage::Format_RGB32);
    Page.fill(Qt::white);
    QPainter Painter(&Page);
    // Moves the bounds' corner to 0,0 and scales each piece into its rectangle; later records
    // cover earlier ones.
    for (const Piece& P : Pieces)
        Painter.drawImage(P.Dest.translated(-Bounds.topLeft()), P.Dib.Image);
    Painter.end();
    return TBitmap(Page, pf24bit);
}
