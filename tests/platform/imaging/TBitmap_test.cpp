/*
 * Tests TBitmap, which keeps a pixel format together with a QImage. Drawing goes through a TCanvas
 * that each test confines to its own block, so the picture is read only after the canvas is gone.
 * Other tests cover the mapping between formats and bit counts, transparency, resizing, format
 * changes and saving and loading, where an empty bitmap corresponds to no bytes.
 */
#include "platform/imaging/TBitmap.h"

#include "platform/imaging/Graphic.h"
#include "tests/platform/imaging/ImagingTestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace ImagingTest;

TEST(TBitmap, PixelFormatAndBitsMapBothWays)
{
    const struct {
        TPixelFormat Format;
        int Bits;
    } Rows[] = {{pf1bit, 1}, {pf4bit, 4}, {pf8bit, 8}, {pf15bit, 15}, {pf16bit, 16}, {pf24bit, 24}, {pf32bit, 32}};
    for (const auto& R : Rows) {
        EXPECT_EQ(BitsOfPixelFormat(R.Format), R.Bits);
        EXPECT_EQ(PixelFormatOfBits(R.Bits), R.Format);
    }
    // From here the mapping is not symmetrical: pfDevice counts as 24 bits, yet 24 maps back to
    // pf24bit and it is 0 that gives pfDevice. Bit counts without a format of their own, such as 2
    // and 48, become pfCustom.
    EXPECT_EQ(BitsOfPixelFormat(pfDevice), 24);
    EXPECT_EQ(BitsOfPixelFormat(pfCustom), 0);
    EXPECT_EQ(PixelFormatOfBits(0), pfDevice);
    EXPECT_EQ(PixelFormatOfBits(2), pfCustom);
    EXPECT_EQ(PixelFormatOfBits(48), pfCustom);
}

TEST(TBitmap, CanvasOnAPalettePictureKeepsDepthAndColourTable)
{
    TBitmap Bmp(10, 10, pf8bit);
    const QList<QRgb> Table = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0)};
    QImage Start(10, 10, QImage::Format_Indexed8);
    Start.setColorTable(Table);
    // On an indexed picture fill takes a palette index, so 1 makes it white.
    Start.fill(1);
    Bmp.SetImage(Start, pf8bit);
    {
        TCanvas Canvas = Bmp.Canvas();
        // This red is not in the colour table. It has to end up as the closest entry, (255, 0, 0),
        // without the table growing or changing.
        Canvas->fillRect(QRect(2, 2, 3, 3), QColor(250, 5, 5));
    }
    EXPECT_EQ(Bmp.PixelFormat(), pf8bit);
    EXPECT_EQ(Bmp.Image().format(), QImage::Format_Indexed8);
    EXPECT_EQ(Bmp.Image().colorTable(), Table);
    EXPECT_EQ(Bmp.Image().pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(Bmp.Image().pixel(0, 0), qRgb(255, 255, 255));
}

TEST(TBitmap, CanvasDrawsOnTrueColourPictures)
{
    for (TPixelFormat F : {pf15bit, pf16bit, pf24bit, pf32bit, pfDevice}) {
        TBitmap Bmp(6, 6, F);
        {
            TCanvas Canvas = Bmp.Canvas();
            Canvas->fillRect(QRect(0, 0, 6, 6), Qt::white);
            // The rectangle covers columns and rows 1 to 2. Pure blue and white use only the
            // lowest and highest channel values, so they survive 15 and 16 bits exactly.
            Canvas->fillRect(QRect(1, 1, 2, 2), Qt::blue);
        }
        EXPECT_EQ(Bmp.PixelFormat(), F);
        EXPECT_EQ(Bmp.Image().pixel(1, 2), qRgb(0, 0, 255)) << int(F);
        EXPECT_EQ(Bmp.Image().pixel(5, 5), qRgb(255, 255, 255)) << int(F);
    }
}

TEST(TBitmap, TransparentColourIsTheBottomLeftPixel)
{
    QImage Image(3, 2, QImage::Format_RGB32);
    Image.fill(qRgb(0, 128, 0));
    // The one pixel that differs lies in the top row, so the bottom left pixel (0, 1) still has
    // the fill colour.
    Image.setPixel(1, 0, qRgb(200, 0, 0));
    TBitmap Bmp(Image, pf24bit);
    EXPECT_EQ(Bmp.TransparentColor(), qRgb(0, 128, 0));
    EXPECT_EQ(qAlpha(Bmp.ImageForDrawing().pixel(0, 0)), 255);  // not transparent yet
    Bmp.Transparent = true;
    const QImage Drawn = Bmp.ImageForDrawing();
    EXPECT_EQ(qAlpha(Drawn.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(Drawn.pixel(2, 1)), 0);
    // The comparison includes alpha: qRgb sets it to 255, so this pixel must have stayed opaque.
    EXPECT_EQ(Drawn.pixel(1, 0), qRgb(200, 0, 0));
}

TEST(TBitmap, SizeChangesKeepTheTopLeftPixels)
{
    for (TPixelFormat F : {pf1bit, pf8bit, pf24bit}) {
        TBitmap Bmp = PatternBitmap(9, 9, F);
        // QImage shares its data until one side changes, so Before keeps the old pixels when Bmp
        // is resized.
        const QImage Before = Bmp.Image();
        Bmp.SetSize(5, 12);
        EXPECT_EQ(Bmp.Width(), 5);
        EXPECT_EQ(Bmp.Height(), 12);
        EXPECT_EQ(Bmp.PixelFormat(), F);
        // The last pixel common to both sizes: column 4 of the new width 5, row 8 of the old
        // height 9.
        EXPECT_EQ(Bmp.Image().pixel(4, 8), Before.pixel(4, 8)) << int(F);
        Bmp.SetWidth(0);
        EXPECT_TRUE(Bmp.Empty());
    }
}

TEST(TBitmap, StreamHoldsTheBmpFileImageAndEmptyMeansNothing)
{
    const TBitmap Bmp = PatternBitmap(7, 3, pf4bit);
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::ReadWrite);
    Bmp.SaveToStream(Buffer);
    EXPECT_TRUE(Bytes.startsWith("BM"));
    // Saving leaves the buffer's position at the end, so it must go back before loading.
    Buffer.seek(0);
    TBitmap Back;
    Back.LoadFromStream(Buffer);
    EXPECT_EQ(Back.PixelFormat(), pf4bit);
    EXPECT_TRUE(SamePixels(Back.Image(), Bmp.Image()));

    EXPECT_TRUE(TBitmap().SaveToBytes().isEmpty());
    // No bytes at all is valid input and empties the bitmap, whereas bytes in no known format
    // raise.
    Back.LoadFromBytes({});
    EXPECT_TRUE(Back.Empty());
    EXPECT_THROW(Back.LoadFromBytes("not a picture"), EInvalidGraphic);
}

TEST(TBitmap, PixelFormatChangeConvertsThePixels)
{
    TBitmap Bmp = PatternBitmap(8, 8, pf24bit);
    Bmp.SetPixelFormat(pf1bit);
    EXPECT_EQ(Bmp.Image().format(), QImage::Format_Mono);
    // Going back to 24 bits cannot bring colours back. Only black and white remain, which shows
    // that the pixels themselves were converted.
    Bmp.SetPixelFormat(pf24bit);
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8; ++X) {
            QRgb C = Bmp.Image().pixel(X, Y);
            EXPECT_TRUE(C == qRgb(0, 0, 0) || C == qRgb(255, 255, 255));
        }
}

TEST(TBitmap, ANewPalettePictureDrawsInItsStandardColours)
{
    const struct {
        TPixelFormat Format;
        QRgb Colour;
    } Rows[] = {{pf1bit, qRgb(255, 255, 255)}, {pf4bit, qRgb(0, 128, 128)}, {pf8bit, qRgb(255, 0, 0)},
                {pf8bit, qRgb(51, 204, 102)}};
    for (const auto& R : Rows) {
        TBitmap Bmp(4, 4, R.Format);
        EXPECT_EQ(Bmp.Image().pixel(0, 0), qRgb(0, 0, 0));
        {
            TCanvas Canvas = Bmp.Canvas();
            Canvas->fillRect(QRect(1, 1, 2, 2), QColor::fromRgb(R.Colour));
        }
        // An exact match needs the colour to be in the palette the new bitmap started with, as no
        // table was set here.
        EXPECT_EQ(Bmp.Image().pixel(2, 2), R.Colour) << int(R.Format);
        EXPECT_EQ(Bmp.PixelFormat(), R.Format);
    }
}
