/*
 * Tests writing and reading BMP files through EncodeBmp and DecodeBmp. Written files are checked
 * at fixed byte offsets, by reading them back, and by Pillow as an outside reader; in the other
 * direction DecodeBmp gets files from Pillow and files put together by hand. The hand-made ones
 * cover forms such as top-down rows, unusual colour masks and a gap before the pixels. The two
 * Pillow tests need a Python with that library. Damaged or compressed input must raise
 * EInvalidGraphic with a fitting text.
 */
#include "platform/imaging/BmpCodec.h"

#include "platform/imaging/Graphic.h"
#include "platform/imaging/PixelOps.h"
#include "tests/platform/imaging/ImagingTestSupport.h"
#include "tests/support/Python.h"
#include "tests/support/TempTree.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace ImagingTest;

namespace {

// At counts bytes from the start of the file, so the info header begins at 14. There is no range
// check: the array must hold four bytes from At on.
quint32 U32(const QByteArray& B, int At) { return qFromLittleEndian<quint32>(B.constData() + At); }
quint16 U16(const QByteArray& B, int At) { return qFromLittleEndian<quint16>(B.constData() + At); }

// Writes the low byte first whatever the byte order of the machine. A negative value cast to
// quint32 keeps its two's complement bits, which is how a top-down height gets into the file.
void Put32(QByteArray& Out, quint32 V)
{
    char B[4];
    qToLittleEndian(V, B);
    Out.append(B, 4);
}

// A BMP file assembled field by field: BITMAPINFOHEADER, then Extra (masks or
// colour table), then the pixel rows as given.
QByteArray HandMadeBmp(int Width, int Height, int Bits, quint32 Compression, const QByteArray& Extra,
                       const QByteArray& Rows)
{
    QByteArray B("BM");
    // 54 is the 14-byte file header plus the 40-byte info header. Extra moves the pixels back:
    // three masks of 4 bytes give 66.
    const quint32 Offset = 54 + quint32(Extra.size());
    Put32(B, Offset + quint32(Rows.size()));
    Put32(B, 0);
    Put32(B, Offset);
    Put32(B, 40);
    Put32(B, quint32(Width));
    Put32(B, quint32(Height));
    // Two 16-bit fields, low byte first: one colour plane, then the bits per pixel.
    B.append(char(1)).append(char(0)).append(char(Bits)).append(char(0));
    Put32(B, Compression);
    // Image size, the two resolutions and the two colour counts stay 0, which the format allows
    // for uncompressed rows.
    for (int I = 0; I < 5; ++I)
        Put32(B, 0);
    return B + Extra + Rows;
}

}  // namespace

TEST(BmpCodec, WritesBottomUpRowsPaddedToFourBytes)
{
    // A new QImage is not initialised and only column 0 is set, so the comparisons below look at
    // just the first pixel of each row.
    QImage Image(3, 2, QImage::Format_RGB888);
    Image.setPixel(0, 0, qRgb(1, 2, 3));
    Image.setPixel(0, 1, qRgb(10, 20, 30));
    const QByteArray B = EncodeBmp(Image, 24);
    EXPECT_TRUE(B.startsWith("BM"));
    EXPECT_EQ(U32(B, 2), 78u);  // 54 + 2 rows of 9 bytes padded to 12
    EXPECT_EQ(B.size(), 78);
    EXPECT_EQ(U32(B, 10), 54u);
    EXPECT_EQ(U32(B, 14), 40u);
    EXPECT_EQ(qint32(U32(B, 22)), 2);  // positive: bottom-up
    EXPECT_EQ(U16(B, 26), 1);
    // The first stored row is the bottom one, blue first.
    EXPECT_EQ(B.mid(54, 3), QByteArray("\x1e\x14\x0a", 3));
    // The second stored row starts at 54 + 12 = 66 and is the top one: qRgb(1, 2, 3) lies there as
    // 3, 2, 1.
    EXPECT_EQ(B.mid(66, 3), QByteArray("\x03\x02\x01", 3));
}

TEST(BmpCodec, HeaderFieldsFollowTheDepth)
{
    struct Row {
        int Bits;
        TPixelFormat Format;
        int BitCount, Compression, TableEntries, PixelOffset;
    };
    // 8 bits keep the picture's own 16 colours rather than 256 entries; the
    // 16-bit form carries its three masks after the header.
    const Row Rows[] = {{1, pf1bit, 1, 0, 2, 62},      {4, pf4bit, 4, 0, 16, 118},  {15, pf15bit, 16, 0, 0, 54},
                        {16, pf16bit, 16, 3, 0, 66},   {24, pf24bit, 24, 0, 0, 54}, {32, pf32bit, 32, 0, 0, 54}};
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Bits);
        const TBitmap Bmp = PatternBitmap(5, 3, R.Format);
        const QByteArray B = EncodeBmp(Bmp.Image(), R.Bits);
        EXPECT_EQ(U16(B, 28), R.BitCount);
        EXPECT_EQ(int(U32(B, 30)), R.Compression);
        EXPECT_EQ(int(U32(B, 46)), R.TableEntries);
        // The offset follows from what stands between header and pixels: 2 colours of 4 bytes give
        // 54 + 8 = 62, 16 colours give 54 + 64 = 118, three masks give 66.
        EXPECT_EQ(int(U32(B, 10)), R.PixelOffset);
        // Rounds the row's bits up to whole 32-bit units. Five pixels of 24 bits are 120 bits,
        // (120 + 31) / 32 = 4 units, so 16 bytes; at 1 bit the row still takes 4.
        const int Stride = ((5 * R.BitCount + 31) / 32) * 4;
        EXPECT_EQ(B.size(), R.PixelOffset + 3 * Stride);
    }
}

TEST(BmpCodec, EveryDepthReadsBackWithItsPixelsAndDepth)
{
    for (TPixelFormat F : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(int(F));
        // With 13 pixels the 1-bit and 4-bit rows end inside a byte, so a wrong count of the last
        // bits shows.
        const TBitmap Bmp = PatternBitmap(13, 7, F);
        const int Bits = BitsOfPixelFormat(F);
        const TDecodedBmp Back = DecodeBmp(EncodeBmp(Bmp.Image(), Bits));
        // Depths 15 and 16 both store a bit count of 16. The reader has to tell them apart by the
        // compression field and the masks.
        EXPECT_EQ(Back.Bits, Bits);
        EXPECT_TRUE(SamePixels(Back.Image, Bmp.Image()));
    }
}

TEST(BmpCodec, PillowReadsOurFilesWithEqualPixels)
{
    QTemporaryDir Dir;
    const struct {
        TPixelFormat Format;
        const char* Mode;
    } Rows[] = {{pf1bit, "1"}, {pf4bit, "P"}, {pf8bit, "P"}, {pf24bit, "RGB"}, {pf32bit, "RGB"}};
    for (const auto& R : Rows) {
        SCOPED_TRACE(int(R.Format));
        const TBitmap Bmp = PatternBitmap(11, 5, R.Format);
        const QString Path = Dir.filePath(QStringLiteral("p%1.bmp").arg(int(R.Format)));
        WriteFileBytes(Path, EncodeBmp(Bmp.Image(), BitsOfPixelFormat(R.Format)));
        // The script prints two lines, first the format, mode and size, then the RGB bytes in hex.
        const QStringList Out = QString::fromLatin1(RunPython(PillowPixels, {Path})).split('\n');
        ASSERT_GE(Out.size(), 2);
        EXPECT_EQ(Out[0], QStringLiteral("BMP %1 11 5").arg(QLatin1String(R.Mode)));
        EXPECT_EQ(Out[1], RgbHex(Bmp.Image()));
    }
}

TEST(BmpCodec, ReadsWhatPillowWrites)
{
    QTemporaryDir Dir;
    // The hex line comes from the converted picture, not from base: turning it into 1-bit or
    // palette form changes colours, and the file holds the changed ones.
    const char* Script =
        "import sys\n"
        "from PIL import Image\n"
        "base = Image.new('RGB', (9, 6))\n"
        "base.putdata([((x * 37) % 256, (y * 53) % 256, (x * 11 + y * 7) % 256) for y in range(6) for x in range(9)])\n"
        "for name, im in (('one', base.convert('1')), ('pal', base.convert('P')), ('rgb', base)):\n"
        "    im.save(sys.argv[1] + '/' + name + '.bmp')\n"
        "    print(name, im.convert('RGB').tobytes().hex())\n";
    // Trimming drops the last line break, which would otherwise give a fourth, empty entry.
    const QStringList Lines = QString::fromLatin1(RunPython(QString::fromLatin1(Script), {Dir.path()})).trimmed().split('\n');
    ASSERT_EQ(Lines.size(), 3);
    const std::map<QString, int> Depth = {{"one", 1}, {"pal", 8}, {"rgb", 24}};
    for (const QString& Line : Lines) {
        const QString Name = Line.section(' ', 0, 0);
        SCOPED_TRACE(Name.toStdString());
        const TDecodedBmp Back = DecodeBmp(ReadFileBytes(Dir.filePath(Name + QStringLiteral(".bmp"))));
        EXPECT_EQ(Back.Bits, Depth.at(Name));
        EXPECT_EQ(RgbHex(Back.Image), Line.section(' ', 1));
    }
}

TEST(BmpCodec, ReadsTopDownRowsAndBitFields)
{
    // 2 x 2, top row red and green, bottom row blue and white.
    const QByteArray Top("\x00\x00\xff\x00\xff\x00\x00\x00", 8), Bottom("\xff\x00\x00\xff\xff\xff\x00\x00", 8);
    // The negative height marks the rows as top-down, so Top comes first. Two pixels take 6 bytes
    // and two more pad the row to 8.
    const QByteArray TopDown = HandMadeBmp(2, -2, 24, 0, {}, Top + Bottom);
    QByteArray Masks;
    for (quint32 M : {0x000000ffu, 0x0000ff00u, 0x00ff0000u})  // red in the lowest byte
        Put32(Masks, M);
    // Bottom row first. With these masks the bytes 00 00 ff 00 mean blue; a reader that ignored
    // the masks and took the usual order would see red.
    const QByteArray Rows32("\x00\x00\xff\x00\xff\xff\xff\x00\xff\x00\x00\x00\x00\xff\x00\x00", 16);
    const QByteArray Fields = HandMadeBmp(2, 2, 32, 3, Masks, Rows32);
    QByteArray Masks565;
    for (quint32 M : {0xf800u, 0x07e0u, 0x001fu})
        Put32(Masks565, M);
    // Low byte first: 1f 00 is 0x001f, blue, and 00 f8 is 0xf800, red. Two pixels fill 4 bytes, so
    // there is no padding.
    const QByteArray Rows565("\x1f\x00\xff\xff\x00\xf8\xe0\x07", 8);
    const QByteArray Fields565 = HandMadeBmp(2, 2, 16, 3, Masks565, Rows565);
    for (const QByteArray& File : {TopDown, Fields, Fields565}) {
        const TDecodedBmp Back = DecodeBmp(File);
        ASSERT_EQ(Back.Image.size(), QSize(2, 2));
        EXPECT_EQ(Back.Image.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(Back.Image.pixel(1, 0), qRgb(0, 255, 0));
        EXPECT_EQ(Back.Image.pixel(0, 1), qRgb(0, 0, 255));
        EXPECT_EQ(Back.Image.pixel(1, 1), qRgb(255, 255, 255));
    }
    EXPECT_EQ(DecodeBmp(Fields565).Bits, 16);
}

// Uncompressed 24-bit files are read straight into their image: every width
// (and so every row padding), both row orders and pixels that start after a
// gap behind the headers give each pixel its own bytes, in the 24-bit format.
TEST(BmpCodec, TwentyFourBitFilesReadEachPixelFromItsOwnBytes)
{
    // Widths 1, 2 and 3 need 1, 2 and 3 bytes of padding, width 4 none.
    for (int Width : {1, 2, 3, 4, 5, 7})
        for (int Height : {1, 3})
            for (bool TopDown : {false, true})
                for (int Gap : {0, 6}) {
                    SCOPED_TRACE(std::to_string(Width) + "x" + std::to_string(Height) + (TopDown ? " top-down" : "") +
                                 " gap " + std::to_string(Gap));
                    // Every byte of a pixel differs; the padding is not zero, so
                    // a reader that takes it for a pixel shows.
                    QByteArray Rows;
                    for (int Y = 0; Y < Height; ++Y) {
                        for (int X = 0; X < Width; ++X)
                            Rows.append(char(10 + X)).append(char(100 + Y)).append(char(200 + X + Y));
                        // The total length can stand for the row's own, because the rows before it
                        // already end on a multiple of 4.
                        while (Rows.size() % 4)
                            Rows.append('\xee');
                    }
                    // The gap is passed as Extra, so the header's pixel offset becomes 60. A
                    // reader that assumed 54 would take the 0x55 bytes for pixels.
                    const QByteArray File =
                        HandMadeBmp(Width, TopDown ? -Height : Height, 24, 0, QByteArray(Gap, '\x55'), Rows);
                    const TDecodedBmp Back = DecodeBmp(File);
                    EXPECT_EQ(Back.Bits, 24);
                    EXPECT_EQ(Back.Image.format(), StorageFormat(24));
                    ASSERT_EQ(Back.Image.size(), QSize(Width, Height));
                    // The file's first row is the picture's bottom one unless it is top-down.
                    for (int Y = 0; Y < Height; ++Y)
                        for (int X = 0; X < Width; ++X) {
                            // With height 3 and bottom-up rows, picture row 0 is file row 2. The
                            // expected colours are computed from the file row, as they were when
                            // written.
                            const int FileRow = TopDown ? Y : Height - 1 - Y;
                            EXPECT_EQ(Back.Image.pixel(X, Y), qRgb(200 + X + FileRow, 100 + FileRow, 10 + X))
                                << X << "," << Y;
                        }
                }
}

TEST(BmpCodec, RefusesRleAndDamagedFilesWithAClearError)
{
    const QByteArray Valid = EncodeBmp(PatternBitmap(4, 4, pf8bit).Image(), 8);
    QByteArray Rle = Valid;
    // Byte 30 is the low byte of the compression field, and 1 stands for RLE8. The pixels stay
    // uncompressed, so the refusal has to come from the header.
    Rle[30] = 1;
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Text;
    } Rows[] = {{"rle8", Rle, "RLE"},
                {"truncated", Valid.left(Valid.size() - 1), "unvollständig"},
                {"no header", QByteArray("BM\0\0", 4), "BMP"}};
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Name);
        // Caught by hand because the text of the error matters too; an exception of another type
        // leaves the loop and fails the test.
        try {
            DecodeBmp(R.Bytes);
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGraphic& E) {
            EXPECT_TRUE(E.Message().contains(QString::fromUtf8(R.Text))) << E.what();
        }
    }
}
