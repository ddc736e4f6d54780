/*
 * Tests storing bitmaps in a blob field, either as a plain BMP or as a zlib stream around one, and
 * reading them back. The stream functions are checked first on raw bytes, then the bitmap
 * functions built for the field. Reading goes by the content and not by the caller's flag, and a
 * failed read leaves the target bitmap as it was. Storing needs the table in edit state, which the
 * later tests rely on the fixture to provide.
 */
#include "lib/kalvorutil/chart/ZipBlob.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/imaging/Graphic.h"
#include "platform/imaging/JpegCodec.h"
#include "platform/imaging/Zlib.h"
#include "tests/lib/kalvorutil/chart/BlobFixture.h"
#include "tests/platform/imaging/ImagingTestSupport.h"
#include "tests/support/Python.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace ImagingTest;

TEST(ZipStream, WritesFromTheStartWithoutTruncatingAndExpandsBack)
{
    // Covers empty input, a single byte, both sides of 4096 and a length of several such blocks.
    for (int Size : {0, 1, 4095, 4096, 4097, 20000}) {
        SCOPED_TRACE(Size);
        QByteArray PlainBytes(Size, '\0');
        for (int I = 0; I < Size; ++I)
            PlainBytes[I] = char(I * 31 / 7);
        QByteArray ZippedBytes(100000, 'z');  // longer than the result: must not be truncated
        QBuffer Plain(&PlainBytes), Zipped(&ZippedBytes);
        Plain.open(QIODevice::ReadWrite);
        Zipped.open(QIODevice::ReadWrite);
        Plain.seek(Size);  // both are rewound first
        ZipStream(Plain, Zipped);
        // The position after writing is the only sign of the compressed length, because the buffer
        // keeps its 100000 bytes. The byte at that position must still be the old filler.
        const qint64 Written = Zipped.pos();
        EXPECT_EQ(ZippedBytes.size(), 100000);
        EXPECT_EQ(ZippedBytes.at(int(Written)), 'z');

        QByteArray BackBytes;
        QBuffer Back(&BackBytes);
        Back.open(QIODevice::ReadWrite);
        // The compressed buffer stands at its end and still carries the filler behind the stream.
        // Expanding must rewind it and stop where the zlib data ends.
        UnzipStream(Back, Zipped);
        EXPECT_EQ(BackBytes, PlainBytes);
    }
}

class ZipBlobTest : public BlobFixture {};

TEST_F(ZipBlobTest, OnePixelCompressedBeginsWithTheZlibHeaderAndExpandsToBmp)
{
    ZipBitmapToBlob(TBitmap(1, 1, pf24bit), Symbol(), true);
    const QByteArray Blob = Stored();
    // The length 2 is given explicitly to compare exactly the two header bytes. Read as one
    // number, 0x7801 is 30721 = 31 * 991, the multiple of 31 that zlib requires.
    EXPECT_EQ(Blob.left(2), QByteArray("\x78\x01", 2));
    EXPECT_TRUE(Inflate(Blob).startsWith("BM"));
}

TEST_F(ZipBlobTest, PythonExpandsTheStoredBlobToTheSamePicture)
{
    // A width of 17 at one byte per pixel forces BMP rows to be padded to 20 bytes, so wrong
    // padding would shift the pixels Python reads.
    const TBitmap Bmp = PatternBitmap(17, 9, pf8bit);
    ZipBitmapToBlob(Bmp, Symbol(), true);
    const QString Path = Tree.Path(QStringLiteral("blob.bin"));
    WriteFileBytes(Path, Stored());
    const QStringList Out = QString::fromLatin1(RunPython(QStringLiteral(
        "import io, sys, zlib\n"
        "from PIL import Image\n"
        "im = Image.open(io.BytesIO(zlib.decompress(open(sys.argv[1], 'rb').read())))\n"
        "print(im.format, im.size[0], im.size[1])\n"
        "print(im.convert('RGB').tobytes().hex())\n"), {Path})).split('\n');
    ASSERT_GE(Out.size(), 2);
    EXPECT_EQ(Out[0], QStringLiteral("BMP 17 9"));
    EXPECT_EQ(Out[1], RgbHex(Bmp.Image()));
}

TEST_F(ZipBlobTest, EitherFormReadsWhateverTheFlagSays)
{
    const TBitmap Bmp = PatternBitmap(6, 5, pf4bit);
    for (bool Compress : {true, false})
        for (bool Flag : {true, false}) {
            SCOPED_TRACE(testing::Message() << "stored " << Compress << " read " << Flag);
            ZipBitmapToBlob(Bmp, Symbol(), Compress);
            // Only the plain form starts with the BMP signature, which proves that Compress really
            // chose the stored form before the flag is tried.
            EXPECT_EQ(Symbol().Bytes().startsWith("BM"), !Compress);
            TBitmap Back;
            UnzipBlobToBitmap(Back, Symbol(), Flag);
            // The 4-bit format must survive as well, not just the visible colours.
            EXPECT_EQ(Back.PixelFormat(), pf4bit);
            EXPECT_TRUE(SamePixels(Back.Image(), Bmp.Image()));
        }
}

TEST_F(ZipBlobTest, PlainReadingAlsoTakesPngAndJpeg)
{
    const TBitmap Photo = PatternBitmap(8, 8, pf24bit);
    Symbol().SetBytes(EncodePng(Photo.Image()));
    TBitmap Back;
    UnzipBlobToBitmap(Back, Symbol(), false);
    EXPECT_TRUE(SamePixels(Back.Image(), Photo.Image()));
    // JPEG is lossy, so unlike for PNG only format and size are compared, not the pixels.
    Symbol().SetBytes(EncodeJpeg(Photo.Image(), 90));
    UnzipBlobToBitmap(Back, Symbol(), false);
    EXPECT_EQ(Back.PixelFormat(), pf24bit);
    EXPECT_EQ(Back.Width(), 8);
}

TEST_F(ZipBlobTest, EmptyFieldGivesAnEmptyBitmapAndBadContentRaisesKeepingTheBitmap)
{
    TBitmap Bmp = PatternBitmap(3, 3, pf24bit);
    // An empty field is no error: the 3 by 3 picture held before is replaced by an empty bitmap.
    UnzipBlobToBitmap(Bmp, Symbol(), true);
    EXPECT_TRUE(Bmp.Empty());

    const TBitmap Kept = PatternBitmap(4, 4, pf24bit);
    ZipBitmapToBlob(PatternBitmap(40, 40, pf24bit), Symbol(), true);
    const QByteArray Full = Symbol().Bytes();
    // The rows fail at different points: the stream breaks off, it expands to something that is no
    // picture, or the bytes are neither zlib nor a known picture.
    const struct {
        const char* Name;
        QByteArray Bytes;
    } Rows[] = {{"truncated zlib", Full.left(Full.size() / 2)},
                {"zlib of no picture", Deflate("kein Bild", 1)},
                {"plain garbage", QByteArray("GIF89a")}};
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Name);
        Symbol().SetBytes(R.Bytes);
        // Each row starts from a fresh copy, so a target damaged by one case cannot affect the
        // next.
        TBitmap Target = Kept;
        EXPECT_THROW(UnzipBlobToBitmap(Target, Symbol(), true), Exception);
        EXPECT_TRUE(SamePixels(Target.Image(), Kept.Image()));
    }
}

TEST_F(ZipBlobTest, StoringOutsideEditStateRaisesInBothModes)
{
    // Post ends the edit state. The content is taken afterwards, so it is what both refused
    // attempts must leave unchanged.
    Table->Post();
    const QByteArray Before = Symbol().Bytes();
    for (bool Compress : {false, true})
        EXPECT_THROW(ZipBitmapToBlob(PatternBitmap(2, 2, pf24bit), Symbol(), Compress), EDatabaseError);
    EXPECT_EQ(Symbol().Bytes(), Before);
}
