/*
 * Takes pictures through the JPEG encoder and decoder and compares what comes back, with a
 * tolerance per channel because JPEG is lossy. Grey is followed in both directions: a file written
 * by Pillow and a picture with a grey palette are both expected back as 8-bit indexed pictures.
 * Decoder options, the effect of quality on file size and the exception for damaged data are
 * checked as well.
 */
#include "platform/imaging/JpegCodec.h"

#include "platform/imaging/Graphic.h"
#include "tests/platform/imaging/ImagingTestSupport.h"
#include "tests/support/Python.h"
#include "tests/support/TempTree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ImagingTest;

namespace {

// A smooth photo-like picture: JPEG keeps it within a few steps per channel.
QImage Gradient(int W, int H)
{
    QImage Image(W, H, QImage::Format_RGB888);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            Image.setPixel(X, Y, qRgb(X * 255 / W, Y * 255 / H, 128));
    return Image;
}

// Returns the worst single channel, not an average. The loops follow A's size and read B at the
// same positions, so both pictures must be equally large.
int MaxChannelDifference(const QImage& A, const QImage& B)
{
    int Max = 0;
    for (int Y = 0; Y < A.height(); ++Y)
        for (int X = 0; X < A.width(); ++X) {
            QRgb P = A.pixel(X, Y), Q = B.pixel(X, Y);
            Max = std::max({Max, std::abs(qRed(P) - qRed(Q)), std::abs(qGreen(P) - qGreen(Q)),
                            std::abs(qBlue(P) - qBlue(Q))});
        }
    return Max;
}

}  // namespace

TEST(JpegCodec, ColourJpegLoadsAs24BitsCloseToTheOriginal)
{
    const QImage Source = Gradient(64, 48);
    const QImage Back = DecodeJpeg(EncodeJpeg(Source, 95));
    EXPECT_EQ(Back.format(), QImage::Format_RGB888);
    // ASSERT stops the test here on a size mismatch, because the comparison below reads both
    // pictures at the same positions.
    ASSERT_EQ(Back.size(), Source.size());
    EXPECT_LE(MaxChannelDifference(Back, Source), 8);
}

TEST(JpegCodec, GreyJpegFromPillowLoadsAsEightBitsWithAGreyPalette)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("grey.jpg"));
    RunPython(QStringLiteral("import sys\nfrom PIL import Image\n"
                             "Image.linear_gradient('L').resize((32, 16)).save(sys.argv[1], quality=95)\n"),
              {Path});
    const TBitmap Grey = DecodeGraphic(ReadFileBytes(Path), Path);
    EXPECT_EQ(Grey.PixelFormat(), pf8bit);
    EXPECT_EQ(Grey.Image().size(), QSize(32, 16));
    EXPECT_TRUE(IsGreyPalette(Grey.Image()));
}

TEST(JpegCodec, GrayscaleOptionAndDctScaling)
{
    const QByteArray Jpeg = EncodeJpeg(Gradient(64, 48), 90);
    const QImage Grey = DecodeJpeg(Jpeg, {.Grayscale = true});
    EXPECT_EQ(Grey.format(), QImage::Format_Indexed8);
    EXPECT_TRUE(IsGreyPalette(Grey));
    // 64 and 48 divide evenly by all four denominators, down to 8 x 6, so rounding plays no part.
    for (int Denominator : {1, 2, 4, 8})
        EXPECT_EQ(DecodeJpeg(Jpeg, {.ScaleDenominator = Denominator}).size(), QSize(64 / Denominator, 48 / Denominator));
}

TEST(JpegCodec, GreyPalettePicturesAreWrittenAsGreyJpegs)
{
    QImage Grey(16, 8, QImage::Format_Indexed8);
    Grey.setColorTable({qRgb(0, 0, 0), qRgb(100, 100, 100), qRgb(255, 255, 255)});
    // X / 6 gives index 0 for columns 0 to 5, 1 for 6 to 11 and 2 for 12 to 15, which stays inside
    // the three-entry colour table.
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 16; ++X)
            Grey.setPixel(X, Y, uint(X / 6));
    const QImage Back = DecodeJpeg(EncodeJpeg(Grey, 100));
    EXPECT_EQ(Back.format(), QImage::Format_Indexed8);
    EXPECT_LE(MaxChannelDifference(Back, Grey), 4);
}

TEST(JpegCodec, LowerQualityGivesASmallerFile)
{
    const QImage Photo = Pattern(80, 60);
    EXPECT_LT(EncodeJpeg(Photo, 20).size(), EncodeJpeg(Photo, 95).size());
}

TEST(JpegCodec, DamagedDataRaises)
{
    const QByteArray Jpeg = EncodeJpeg(Gradient(32, 32), 90);
    EXPECT_THROW(DecodeJpeg(Jpeg.left(20)), EInvalidGraphic);
    EXPECT_THROW(DecodeJpeg(QByteArray("\xff\xd8\xff\xe0garbage", 11)), EInvalidGraphic);
}
