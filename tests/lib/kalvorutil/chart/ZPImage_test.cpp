/*
 * Checks how TZPImage counts, suspends and scales its painting. The ZPImageUpdates tests show a
 * real window and compare PaintCount before and after, while the others call Paint directly on an
 * image through Gemalt and compare pixels. The checkerboard from Muster makes shifted or wrongly
 * scaled pixels visible.
 */
#include "lib/kalvorutil/chart/ZPImage.h"

#include "platform/imaging/PixelOps.h"
#include "tests/support/TempTree.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTest>

namespace {

// Pixels whose x + y is even are blue, the others red, so (0, 0) is blue and so is the last pixel
// of a 10 x 10 picture, 9 + 9 = 18.
QImage Muster(int W, int H)
{
    QImage I(W, H, QImage::Format_RGB32);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            I.setPixel(X, Y, (X + Y) % 2 ? qRgb(250, 20, 20) : qRgb(20, 20, 250));
    return I;
}

QImage Gemalt(TZPImage& Bild, QSize Groesse)
{
    QImage Out(Groesse, QImage::Format_RGB32);
    Out.fill(Qt::white);
    QPainter P(&Out);
    Bild.Paint(P);
    return Out;
}

class ZPImageUpdates : public testing::Test {
protected:
    void SetUp() override
    {
        Bild.SetPicture(TBitmap(Muster(40, 30), pf24bit));
        Bild.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Bild));
        ASSERT_TRUE(WaitUntil([&] { return Bild.PaintCount() > 0; }));
        // Paints caused by showing the window have to run first, or they would be counted in the
        // tests.
        Ruhig();
    }
    // Lets every pending paint run and returns the paints so far.
    int Ruhig()
    {
        // Several rounds, because handling one event can post another.
        for (int I = 0; I < 3; ++I)
            QCoreApplication::processEvents();
        return Bild.PaintCount();
    }
    TZPImage Bild;
};

TEST_F(ZPImageUpdates, NestedUpdatesRepaintOnceAtTheLastEnd)
{
    const int Vorher = Ruhig();
    Bild.BeginUpdate();
    Bild.BeginUpdate();
    Bild.PictureChange();
    // Only the inner level closes here: the counter falls from 2 to 1 and the picture change stays
    // pending.
    Bild.EndUpdate();
    EXPECT_EQ(Ruhig(), Vorher);
    EXPECT_EQ(Bild.UpdateZaehler(), 1);
    Bild.EndUpdate();
    ASSERT_TRUE(WaitUntil([&] { return Bild.PaintCount() > Vorher; }));
    EXPECT_EQ(Ruhig(), Vorher + 1);
    // An unmatched EndUpdate stays at 0 and repaints.
    Bild.EndUpdate();
    EXPECT_EQ(Bild.UpdateZaehler(), 0);
    ASSERT_TRUE(WaitUntil([&] { return Bild.PaintCount() > Vorher + 1; }));
}

TEST_F(ZPImageUpdates, StretchChangeWhileSuspendedDoesNotRepaint)
{
    const int Vorher = Ruhig();
    Bild.BeginUpdate();
    Bild.SetStretch(true);
    // Even a direct repaint, which Qt carries out at once, must not be counted while updates are
    // suspended.
    Bild.repaint();
    EXPECT_EQ(Ruhig(), Vorher);
    Bild.EndUpdate();
    ASSERT_TRUE(WaitUntil([&] { return Bild.PaintCount() > Vorher; }));
}

TEST(ZPImage, StartsAt350By717AndAutoSizeTakesThePicturesSize)
{
    TZPImage Bild;
    EXPECT_EQ(Bild.geometry(), QRect(0, 0, 350, 717));
    Bild.SetPicture(TBitmap(Muster(40, 30), pf24bit));
    Bild.SetAutoSize(true);
    // The size is read after a paint; the picture is smaller than the image painted on, so the 50
    // x 50 cannot be mistaken for the result.
    Gemalt(Bild, QSize(50, 50));
    EXPECT_EQ(Bild.size(), QSize(40, 30));
}

TEST(ZPImage, RenderWithoutStretchDrawsAtNaturalSize)
{
    TZPImage Bild;
    const QImage M = Muster(4, 4);
    Bild.SetPicture(TBitmap(M, pf24bit));
    Bild.resize(20, 20);
    Bild.SetRender(true);
    const QImage Out = Gemalt(Bild, QSize(20, 20));
    EXPECT_EQ(Out.copy(0, 0, 4, 4), M);
    EXPECT_EQ(QColor(Out.pixel(10, 10)), QColor(Qt::white));
}

TEST(ZPImage, StretchScalesAndRenderSmoothsToExactlyTheControlsSize)
{
    TZPImage Bild;
    const QImage M = Muster(10, 10);
    Bild.SetPicture(TBitmap(M, pf24bit));
    Bild.resize(30, 20);
    Bild.SetStretch(true);
    QImage Out = Gemalt(Bild, QSize(30, 20));
    EXPECT_EQ(QColor(Out.pixel(0, 0)), QColor(20, 20, 250));
    // At 30 x 20 the last pixel maps back to (9, 9) of the source, which is blue.
    EXPECT_EQ(QColor(Out.pixel(29, 19)), QColor(20, 20, 250));
    Bild.SetRender(true);
    Out = Gemalt(Bild, QSize(30, 20));
    // The order matters: the picture is scaled first and the median filter runs on the scaled
    // result.
    EXPECT_EQ(Out, Median3x3(Resample(M, 30, 20)));
}

class Wiedereintritt : public TZPImage {
public:
    int Innen = 0;

protected:
    // Calls Paint from inside a running Paint and adds up how many paints the inner call counted;
    // with the guard in force that is 0.
    void PaintRendered(QPainter& Painter) override
    {
        const int Vorher = PaintCount();
        Paint(Painter);
        Innen += PaintCount() - Vorher;
    }
};

TEST(ZPImage, PaintRequestDuringPaintIsIgnored)
{
    Wiedereintritt Bild;
    Bild.SetPicture(TBitmap(Muster(4, 4), pf24bit));
    Bild.SetStretch(true);
    Bild.SetRender(true);
    Gemalt(Bild, QSize(10, 10));
    EXPECT_EQ(Bild.PaintCount(), 1);
    EXPECT_EQ(Bild.Innen, 0);
    // The guard is cleared again afterwards.
    Gemalt(Bild, QSize(10, 10));
    EXPECT_EQ(Bild.PaintCount(), 2);
}

}  // namespace
