/*
 * Exercises the median filter, resampling, nearest neighbour resizing, mirroring and depth
 * conversion on small pictures. The median is held against a slow reference written here, while
 * the other operations are checked against sizes, formats, palettes and source positions worked
 * out in the tests. SamePixels and ColoursOf read colours through pixel(), so pictures of
 * different depth can be compared.
 */
#include "platform/imaging/PixelOps.h"

#include "tests/platform/imaging/ImagingTestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace ImagingTest;

namespace {

// The median of each channel over the 3 x 3 neighbourhood, the edge pixels
// repeated beyond the border, computed the slow way.
QImage BruteForceMedian(const QImage& In)
{
    QImage Out(In.size(), QImage::Format_RGB32);
    for (int Y = 0; Y < In.height(); ++Y)
        for (int X = 0; X < In.width(); ++X) {
            std::vector<int> R, G, B;
            for (int DY = -1; DY <= 1; ++DY)
                for (int DX = -1; DX <= 1; ++DX) {
                    // Clamping repeats the edge: for the corner (0, 0), offsets -1 and 0 both land
                    // on 0, so that pixel counts four times among the nine.
                    QRgb C = In.pixel(std::clamp(X + DX, 0, In.width() - 1), std::clamp(Y + DY, 0, In.height() - 1));
                    R.push_back(qRed(C));
                    G.push_back(qGreen(C));
                    B.push_back(qBlue(C));
                }
            for (auto* V : {&R, &G, &B})
                std::sort(V->begin(), V->end());
            // Index 4 is the middle of nine sorted values. The channels are sorted separately, so
            // the result can be a colour that none of the nine pixels has.
            Out.setPixel(X, Y, qRgb(R[4], G[4], B[4]));
        }
    return Out;
}

std::set<QRgb> ColoursOf(const QImage& Image)
{
    std::set<QRgb> Colours;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            Colours.insert(Image.pixel(X, Y));
    return Colours;
}

}  // namespace

TEST(PixelOps, MedianEqualsBruteForceOnARandomPicture)
{
    // The fixed seed gives the same picture on every run, so a failure can be repeated.
    QRandomGenerator Random(4711);
    QImage Noise(23, 17, QImage::Format_RGB32);
    for (int Y = 0; Y < Noise.height(); ++Y)
        for (int X = 0; X < Noise.width(); ++X)
            Noise.setPixel(X, Y, Random.generate() | 0xff000000);
    EXPECT_TRUE(SamePixels(Median3x3(Noise), BruteForceMedian(Noise)));
    // The same pixels again at three bytes each: a row of 23 takes 69 bytes, which QImage pads to
    // 72, so the filter has to step by the row length and not by the pixel bytes.
    const QImage As24 = Noise.convertToFormat(QImage::Format_RGB888);
    const QImage Filtered = Median3x3(As24);
    EXPECT_EQ(Filtered.format(), QImage::Format_RGB888);
    EXPECT_TRUE(SamePixels(Filtered, BruteForceMedian(Noise)));
}

TEST(PixelOps, MedianRemovesASinglePixelOfNoise)
{
    QImage Flat(5, 5, QImage::Format_RGB32);
    Flat.fill(qRgb(90, 90, 90));
    Flat.setPixel(2, 2, qRgb(255, 0, 255));
    // Each neighbourhood holds the odd pixel at most once, so at least eight of nine values are 90
    // and so is the middle one.
    EXPECT_EQ(ColoursOf(Median3x3(Flat)), std::set<QRgb>{qRgb(90, 90, 90)});
}

TEST(PixelOps, ResampleGivesExactlyTheRequestedSize)
{
    const QImage Source = Pattern(101, 37);
    for (QSize Size : {QSize(1, 1), QSize(33, 12), QSize(250, 99), QSize(101, 1)}) {
        EXPECT_EQ(Resample(Source, Size.width(), Size.height()).size(), Size);
        EXPECT_EQ(ResizeNearest(Source, Size.width(), Size.height()).size(), Size);
    }
    // A width of zero gives a null picture, not an error.
    EXPECT_TRUE(Resample(Source, 0, 5).isNull());
}

TEST(PixelOps, NearestNeighbourTakesTheSourcePixelAtTheScaledPosition)
{
    const QImage Source = Pattern(100, 50);
    const QImage Small = ResizeNearest(Source, 33, 16);
    // The first, a middle and the last position on each axis. The integer division rounds down:
    // column 32 reads source column 3200 / 33 = 96, row 15 reads 750 / 16 = 46.
    for (int Y : {0, 7, 15})
        for (int X : {0, 10, 32})
            EXPECT_EQ(Small.pixel(X, Y), Source.pixel(X * 100 / 33, Y * 50 / 16)) << X << "," << Y;
    const QImage Indexed = ConvertDepth(Source, 8);
    const QImage SmallIndexed = ResizeNearest(Indexed, 10, 5);
    EXPECT_EQ(SmallIndexed.format(), QImage::Format_Indexed8);
    EXPECT_EQ(SmallIndexed.colorTable(), Indexed.colorTable());
    EXPECT_EQ(SmallIndexed.pixel(3, 2), Indexed.pixel(30, 20));
}

TEST(PixelOps, MirrorKeepsDepthAndPaletteAndUndoesItself)
{
    for (int Bits : {1, 4, 8, 15, 16, 24, 32}) {
        SCOPED_TRACE(Bits);
        // Nine pixels do not fill whole bytes at 1 or 4 bits, so mirroring cannot simply reverse
        // the bytes of a row there.
        const QImage Source = ConvertDepth(Pattern(9, 4), Bits);
        const QImage Mirrored = MirrorLeftRight(Source);
        EXPECT_TRUE(HoldsDepth(Mirrored, Bits));
        EXPECT_EQ(Mirrored.pixel(0, 1), Source.pixel(8, 1));
        EXPECT_TRUE(SamePixels(MirrorLeftRight(Mirrored), Source));
    }
}

TEST(PixelOps, ConversionDownKeepsAPaletteThatFits)
{
    QImage Four(4, 1, QImage::Format_Indexed8);
    Four.setColorTable({qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200), qRgb(1, 2, 3)});
    for (int X = 0; X < 4; ++X)
        Four.setPixel(X, 0, uint(X));
    const QImage As4 = ConvertDepth(Four, 4);
    EXPECT_TRUE(SamePixels(As4, Four));
    const QImage As1 = ConvertDepth(Four, 1);  // four colours do not fit: black and white
    EXPECT_EQ(As1.format(), QImage::Format_Mono);
    for (QRgb C : ColoursOf(As1))
        EXPECT_TRUE(C == qRgb(0, 0, 0) || C == qRgb(255, 255, 255));
}

TEST(PixelOps, FixedPaletteColoursConvertExactlyAndOthersAreDithered)
{
    QImage Exact(6, 1, QImage::Format_RGB32);
    // Every channel here is a multiple of 51, the steps of a cube with six levels per channel, so
    // the 8-bit palette can hold each colour exactly.
    const QRgb Cube[] = {qRgb(0, 0, 0), qRgb(51, 102, 153), qRgb(255, 255, 255), qRgb(204, 0, 51), qRgb(0, 255, 0),
                         qRgb(153, 153, 153)};
    for (int X = 0; X < 6; ++X)
        Exact.setPixel(X, 0, Cube[X]);
    EXPECT_TRUE(SamePixels(ConvertDepth(Exact, 8), Exact));

    // A mid grey turns into black and white pixels about half and half.
    QImage Grey(40, 40, QImage::Format_RGB32);
    Grey.fill(qRgb(128, 128, 128));
    const QImage Mono = ConvertDepth(Grey, 1);
    int White = 0;
    for (int Y = 0; Y < 40; ++Y)
        for (int X = 0; X < 40; ++X)
            White += Mono.pixel(X, Y) == qRgb(255, 255, 255);
    // 1600 pixels make 800 the even split; 40 leaves room for the dithering pattern and for 128
    // being slightly above the middle.
    EXPECT_NEAR(White, 800, 40);
}

TEST(PixelOps, ConversionUpKeepsColours)
{
    // The later comparisons use this palette picture and not the pattern, because the step down to
    // 8 bits has already changed colours.
    const QImage Palette = ConvertDepth(Pattern(8, 8), 8);
    for (int Bits : {24, 32})
        EXPECT_TRUE(SamePixels(ConvertDepth(Palette, Bits), Palette)) << Bits;
    // Only the format is checked at 15 and 16 bits, since five or six bits per channel cannot hold
    // every palette colour exactly.
    EXPECT_EQ(ConvertDepth(Palette, 15).format(), QImage::Format_RGB555);
    EXPECT_EQ(ConvertDepth(Palette, 16).format(), QImage::Format_RGB16);
}
