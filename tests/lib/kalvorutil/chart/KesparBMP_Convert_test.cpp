#include "lib/kalvorutil/chart/KesparBMP_Convert.h"

#include "platform/os/Exception.h"
#include "tests/support/Python.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace KesparBMP;

TBitmap Bild24(int W, int H, const std::function<QRgb(int X, int Y)>& Farbe)
{
    QImage I(W, H, QImage::Format_RGB888);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            I.setPixel(X, Y, Farbe(X, Y));
    return TBitmap(I, pf24bit);
}

TBitmap Flach24(int W, int H, QRgb Farbe)
{
    return Bild24(W, H, [Farbe](int, int) { return Farbe; });
}

QRgb Px(const TBitmap& B, int X, int Y) { return B.Image().pixel(X, Y) | 0xff000000; }

int WeissePixel(const TBitmap& B)
{
    int N = 0;
    for (int Y = 0; Y < B.Height(); ++Y)
        for (int X = 0; X < B.Width(); ++X)
            N += B.Image().pixelIndex(X, Y);
    return N;
}

}  // namespace

// ---- pixel formats ---------------------------------------------------------

TEST(KesparBMPFormate, SixteenBitRoundTripClearsTheLowerThreeBitsOfEveryChannel)
{
    const QRgb Farben[] = {qRgb(255, 255, 255), qRgb(7, 8, 9), qRgb(200, 100, 50), qRgb(13, 250, 130)};
    const TBitmap Src = Bild24(4, 1, [&](int X, int) { return Farben[X]; });
    TBitmap B16, B15, Zurueck16, Zurueck15;
    Conv24TO16(Src, B16);
    Conv24TO15(Src, B15);
    ASSERT_EQ(B16.PixelFormat(), pf16bit);
    ASSERT_EQ(B15.PixelFormat(), pf15bit);
    // White: red in bits 11-15, green in 6-10 with bit 5 clear, blue in 0-4;
    // the 15-bit layout packs 5-5-5.
    EXPECT_EQ(reinterpret_cast<const quint16*>(B16.Image().constScanLine(0))[0], 0xFFDF);
    EXPECT_EQ(reinterpret_cast<const quint16*>(B15.Image().constScanLine(0))[0], 0x7FFF);
    Conv16TO24(B16, Zurueck16);
    Conv16TO24(B15, Zurueck15);
    for (int X = 0; X < 4; ++X) {
        SCOPED_TRACE(X);
        const QRgb Erwartet = qRgb(qRed(Farben[X]) & 0xF8, qGreen(Farben[X]) & 0xF8, qBlue(Farben[X]) & 0xF8);
        EXPECT_EQ(Px(Zurueck16, X, 0), Erwartet);
        EXPECT_EQ(Px(Zurueck15, X, 0), Erwartet);
    }
}

TEST(KesparBMPFormate, RoutinesForAGivenSourceFormatLeaveTheDestinationAloneForAnother)
{
    const TBitmap Src8(Flach24(2, 2, qRgb(1, 2, 3)).Image(), pf8bit);
    TBitmap Dst = Flach24(1, 1, qRgb(9, 9, 9));
    Conv24TO16(Src8, Dst);
    Conv1TO24(Src8, Dst);
    Conv32TO24(Src8, Dst);
    copyBMPtoxy(Src8, Dst, 0, 0);
    EXPECT_EQ(Dst.Width(), 1);
    EXPECT_EQ(Px(Dst, 0, 0), qRgb(9, 9, 9));
}

TEST(KesparBMPFormate, OneBitToTrueColourIgnoresThePalette)
{
    QImage Mono(2, 1, QImage::Format_Mono);
    Mono.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});  // a coloured palette
    Mono.setPixel(0, 0, 0);
    Mono.setPixel(1, 0, 1);
    TBitmap Dst;
    Conv1TO24(TBitmap(Mono, pf1bit), Dst);
    EXPECT_EQ(Px(Dst, 0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(Px(Dst, 1, 0), qRgb(255, 255, 255));
}

TEST(KesparBMPFormate, ConvTo24LeavesATrueColourBitmapUntouchedAndWidensTheOthers)
{
    TBitmap Wahr = Bild24(3, 2, [](int X, int Y) { return qRgb(X * 80, Y * 90, 7); });
    const QImage Vorher = Wahr.Image();
    ConvTO24(Wahr);
    EXPECT_EQ(Wahr.PixelFormat(), pf24bit);
    EXPECT_EQ(Wahr.Image(), Vorher);
    EXPECT_EQ(Wahr.Image().constBits(), Vorher.constBits());  // not even copied

    QImage Indiziert(2, 1, QImage::Format_Indexed8);
    Indiziert.setColorTable(QList<QRgb>(256, qRgb(0, 0, 0)));
    Indiziert.setColor(5, qRgb(10, 20, 30));
    Indiziert.setColor(6, qRgb(200, 210, 220));
    Indiziert.setPixel(0, 0, 5);
    Indiziert.setPixel(1, 0, 6);
    // The screen is true colour, so the device format counts as 24 bits.
    struct Fall {
        const char* Name;
        TBitmap B;
    } Faelle[] = {{"8 bit", TBitmap(Indiziert, pf8bit)},
                  {"device", TBitmap(Indiziert.convertToFormat(QImage::Format_RGB32), pfDevice)},
                  {"32 bit", TBitmap(Indiziert.convertToFormat(QImage::Format_RGB32), pf32bit)}};
    for (Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        ConvTO24(F.B);
        EXPECT_EQ(F.B.PixelFormat(), pf24bit);
        EXPECT_EQ(Px(F.B, 0, 0), qRgb(10, 20, 30));
        EXPECT_EQ(Px(F.B, 1, 0), qRgb(200, 210, 220));
    }
}

// ---- copies and scaling ------------------------------------------------------

TEST(KesparBMPKopie, SmoothStretchInterpolatesInFixedPointAndCopiesAtTheSameSize)
{
    const TBitmap Zwei = Bild24(2, 1, [](int X, int) { return X ? qRgb(255, 255, 255) : qRgb(0, 0, 0); });
    TBitmap Vier;
    SmoothStretch(Zwei, Vier, 4, 1);
    ASSERT_EQ(Vier.Width(), 4);
    // Steps of 8192/32768 between 0 and 255, cut toward zero.
    const int Erwartet[] = {0, 63, 127, 191};
    for (int X = 0; X < 4; ++X)
        EXPECT_EQ(qRed(Px(Vier, X, 0)), Erwartet[X]) << X;

    const TBitmap Muster = Bild24(5, 3, [](int X, int Y) { return qRgb(X * 50, Y * 70, (X * Y * 37) % 256); });
    TBitmap Kopie;
    SmoothStretch(Muster, Kopie, 5, 3);
    EXPECT_EQ(Kopie.Image(), Muster.Image());
}

TEST(KesparBMPKopie, CopyRectAnswersItsResultCodesAndCopiesTheNearestSourcePixel)
{
    const QRgb A = qRgb(255, 0, 0), B = qRgb(0, 0, 255), Alt = qRgb(9, 9, 9);
    const TBitmap Src = Bild24(2, 1, [&](int X, int) { return X ? B : A; });
    TBitmap Dst = Flach24(4, 1, Alt);
    TBitmap Dst8(Dst.Image(), pf8bit);
    EXPECT_EQ(CopyRect(Src, 0, 0, 2, 1, Dst8, 0, 0, 4, 1), 1);
    EXPECT_EQ(CopyRect(Src, 0, 0, 2, 1, Dst, 0, 0, 0, 1), 3);
    EXPECT_EQ(CopyRect(Src, 0, 0, 2, 1, Dst, 0, 0, 4, 1), 0);
    // fx = 0.5: columns Round(0), Round(0.5) = 0, Round(1), Round(1.5) = 2; column 2
    // lies outside the source, so that pixel is skipped and keeps its colour.
    EXPECT_EQ(Px(Dst, 0, 0), A);
    EXPECT_EQ(Px(Dst, 1, 0), A);
    EXPECT_EQ(Px(Dst, 2, 0), B);
    EXPECT_EQ(Px(Dst, 3, 0), Alt);
}

TEST(KesparBMPKopie, StretchBmpRefusesDifferingFormatsAndStretchesIntoTheBlock)
{
    const QRgb A = qRgb(255, 0, 0), B = qRgb(0, 0, 255), Alt = qRgb(9, 9, 9);
    const TBitmap Src = Bild24(2, 1, [&](int X, int) { return X ? B : A; });
    TBitmap Dst = Flach24(6, 2, Alt);
    TBitmap Dst32(Dst.Image(), pf32bit);
    EXPECT_FALSE(StretchBmp(&Src, Dst32, 0, 0, 4, 1));
    EXPECT_FALSE(StretchBmp(nullptr, Dst, 0, 0, 4, 1));
    ASSERT_TRUE(StretchBmp(&Src, Dst, 1, 1, 4, 1));
    // xstep = Round(2 * 1024 / 4) = 512: columns 0, 0, 1, 1.
    const QRgb Zeile[] = {Alt, A, A, B, B, Alt};
    for (int X = 0; X < 6; ++X) {
        EXPECT_EQ(Px(Dst, X, 1), Zeile[X]) << X;
        EXPECT_EQ(Px(Dst, X, 0), Alt) << X;
    }
    // Beyond the destination nothing is written and nothing fails.
    EXPECT_TRUE(StretchBmp(&Src, Dst, 4, 1, 4, 3));
    EXPECT_EQ(Dst.Width(), 6);
}

TEST(KesparBMPKopie, CopyToXYPutsTheSourceAtTheOffsetAndSkipsWhatFallsOutside)
{
    const TBitmap Src = Flach24(3, 3, qRgb(1, 2, 3));
    TBitmap Dst = Flach24(4, 4, qRgb(0, 0, 0));
    copyBMPtoxy(Src, Dst, 2, 2);
    EXPECT_EQ(Px(Dst, 1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(Px(Dst, 2, 2), qRgb(1, 2, 3));
    EXPECT_EQ(Px(Dst, 3, 3), qRgb(1, 2, 3));
    EXPECT_EQ(Dst.Width(), 4);
}

// ---- palettes ------------------------------------------------------------------

TEST(KesparBMPPalette, FixedPalettesFollowTheirDefinitions)
{
    const QList<QRgb> Cube = FixedPalette256(1);
    EXPECT_EQ(Cube[0], qRgb(0, 0, 0));
    EXPECT_EQ(Cube[255], qRgb(189, 189, 189));                  // 7 x 27, 7 x 27, 3 x 63
    EXPECT_EQ(Cube[0b101'011'10], qRgb(135, 81, 126));            // r 5, g 3, b 2
    const QList<QRgb> Web = FixedPalette256(2);
    EXPECT_EQ(Web[36 * 5 + 6 * 2 + 1], qRgb(255, 102, 51));
    EXPECT_EQ(Web[215], qRgb(255, 255, 255));
    for (int I = 216; I < 256; ++I)
        EXPECT_EQ(Web[I], qRgb(0, 0, 0)) << I;
    const QList<QRgb> System = FixedPalette256(3);
    EXPECT_EQ(System[1], qRgb(128, 0, 0));
    EXPECT_EQ(System[7], qRgb(192, 192, 192));
    EXPECT_EQ(System[100], qRgb(0, 0, 0));
    EXPECT_EQ(System[254], qRgb(0, 255, 255));
    EXPECT_EQ(System[255], qRgb(0, 0, 0));

    const QList<QRgb> Grau = FixedPalette16(2);
    // Round(i x 255 / 15) = 17 i exactly.
    for (int I = 0; I < 16; ++I)
        EXPECT_EQ(Grau[I], qRgb(17 * I, 17 * I, 17 * I)) << I;
    EXPECT_EQ(FixedPalette16(1)[14], qRgb(128, 255, 0));
    EXPECT_EQ(FixedPalette16(3)[2], qRgb(0, 191, 0));
    EXPECT_EQ(FixedPalette16(3)[7], qRgb(192, 192, 192));
    for (int K = 1; K <= 3; ++K) {
        EXPECT_EQ(FixedPalette16(K).size(), 16) << K;
        EXPECT_EQ(FixedPalette256(K).size(), 256) << K;
    }
}

TEST(KesparBMPPalette, WebPaletteReproducesAPictureOfWebColoursExactly)
{
    const TBitmap Src = Bild24(6, 6, [](int X, int Y) { return qRgb(51 * X, 51 * Y, 51 * ((X + Y) % 6)); });
    TBitmap Acht, Zurueck;
    QList<QRgb> Palette;
    Conv24TO8(Src, Acht, dth_None, 2, ed_None, Palette);
    ASSERT_EQ(Acht.PixelFormat(), pf8bit);
    EXPECT_EQ(Palette, FixedPalette256(2));
    Conv8TO24(Acht, Zurueck);
    EXPECT_EQ(Zurueck.Image(), Src.Image());
}

TEST(KesparBMPPalette, PopularityAndMedianCutOfFourColoursGiveExactlyThoseColours)
{
    // Counts 6, 4, 4 and 2; the colours are multiples of 8, so the 15-bit
    // cells hold them exactly.
    const QRgb Rot = qRgb(248, 0, 0), Gruen = qRgb(0, 248, 0), Blau = qRgb(0, 0, 248), Grau = qRgb(128, 128, 128);
    const QRgb Feld[16] = {Rot,  Rot,   Rot,   Rot,   Rot,   Rot,   Gruen, Gruen,
                           Gruen, Gruen, Blau, Blau, Blau, Blau, Grau, Grau};
    const TBitmap Src = Bild24(4, 4, [&](int X, int Y) { return Feld[Y * 4 + X]; });
    const std::set<QRgb> Vier = {Rot, Gruen, Blau, Grau};

    // Most pixels first; of equal counts the lower 15-bit index (blue 31
    // before green 992); a taken colour counts 1 afterwards, so the lowest
    // index among them, blue, fills the rest.
    const QList<QRgb> Pop = PopularityPalette(Src, 256);
    EXPECT_EQ(Pop.mid(0, 4), (QList<QRgb>{Rot, Blau, Gruen, Grau}));
    EXPECT_EQ(std::set<QRgb>(Pop.begin(), Pop.end()), Vier);

    for (int Farben : {256, 16}) {
        SCOPED_TRACE(Farben);
        const QList<QRgb> Median = MedianCutPalette(Src, Farben);
        EXPECT_EQ(std::set<QRgb>(Median.begin(), Median.begin() + 4), Vier);
        for (int I = 4; I < Farben; ++I)
            EXPECT_EQ(Median[I], qRgb(0, 0, 0)) << I;
    }

    for (int Art : {4, 5}) {
        SCOPED_TRACE(Art);
        TBitmap Acht, Vierbit, Zurueck;
        QList<QRgb> Palette;
        Conv24TO8(Src, Acht, dth_None, Art, ed_FloyedSteinberg, Palette);
        Conv8TO24(Acht, Zurueck);
        EXPECT_EQ(Zurueck.Image(), Src.Image());
        Conv24TO4(Src, Vierbit, dth_None, Art, ed_None, Palette);
        ASSERT_EQ(Vierbit.PixelFormat(), pf4bit);
        Conv4TO24(Vierbit, Zurueck);
        EXPECT_EQ(Zurueck.Image(), Src.Image());
    }
}

// The boxes keep their cell bounds: the first cut goes across red, the
// longest side of the whole cube by the tie rule, even though every pixel has
// red 0, so half of the colours go to an empty box. A green ramp of 32 cells
// then gets four colours of sixteen, each the mean of eight neighbouring
// cells (0 to 7 give cell 3, 8 to 15 cell 11, ...). Boxes shrunk to their
// pixels first would give all 32 cells a colour of their own.
TEST(KesparBMPPalette, MedianCutCutsTheCellRangeNotThePixelsBoundingBox)
{
    const TBitmap Rampe = Bild24(32, 1, [](int X, int) { return qRgb(0, X * 8, 0); });
    QList<QRgb> Erwartet = {qRgb(0, 24, 0), qRgb(0, 88, 0), qRgb(0, 152, 0), qRgb(0, 216, 0)};
    while (Erwartet.size() < 16)
        Erwartet << qRgb(0, 0, 0);
    EXPECT_EQ(MedianCutPalette(Rampe, 16), Erwartet);

    TBitmap Vier;
    QList<QRgb> Palette;
    Conv24TO4(Rampe, Vier, dth_None, 5, ed_None, Palette);
    EXPECT_EQ(Palette, Erwartet) << "the conversion uses and hands back that palette";
}

TEST(KesparBMPPalette, CallersPaletteIsUsedAndHandedBack)
{
    QList<QRgb> Palette = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0)};
    TBitmap Vier;
    Conv24TO4(Flach24(2, 2, qRgb(250, 10, 5)), Vier, dth_None, 0, ed_None, Palette);
    ASSERT_EQ(Palette.size(), 16);
    EXPECT_EQ(Palette[2], qRgb(255, 0, 0));
    EXPECT_EQ(Vier.Image().pixelIndex(1, 1), 2);
}

// ---- dither and diffusion --------------------------------------------------------

TEST(KesparBMPDither, OrderedDitherOnFlatGreyLightsTheShareItsMatrixDefines)
{
    // White where grey / 255 exceeds M / divisor. Grey 64 is 0.251, grey 128
    // 0.502 of full scale: dth_1 holds 1 to 64, dth_2 and dth_3 1 to 32 twice
    // each (divisor 32), dth_4 0 to 63.
    struct Fall {
        TDither Dither;
        int Grau, Weiss;
    } const Faelle[] = {
        {dth_1, 64, 16},  {dth_2, 64, 16},  {dth_3, 64, 16},  {dth_4, 64, 17},  // dth_4 counts 0 to 16
        {dth_1, 128, 32}, {dth_2, 128, 32}, {dth_3, 128, 32}, {dth_4, 128, 33},
        {dth_1, 255, 63}, {dth_4, 0, 0},    // 64 / 64 is not exceeded; 0 > 0 is false
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(testing::Message() << "dither " << F.Dither << " grey " << F.Grau);
        TBitmap Eins;
        Conv24TO1(Flach24(8, 8, qRgb(F.Grau, F.Grau, F.Grau)), Eins, F.Dither, ed_None);
        ASSERT_EQ(Eins.PixelFormat(), pf1bit);
        EXPECT_EQ(WeissePixel(Eins), F.Weiss);
    }
}

TEST(KesparBMPDither, DotPatternOfMiddleGreyLightsFiveCellsInItsOrder)
{
    // Grey 128: Round(128 / 255 x 10) = 5, cells 4, 0, 7, 2, 8.
    TBitmap Eins;
    Conv24TO1(Flach24(3, 3, qRgb(128, 128, 128)), Eins, dth_Dot, ed_None);
    const std::set<int> Hell = {0, 2, 4, 7, 8};
    for (int Y = 0; Y < 3; ++Y)
        for (int X = 0; X < 3; ++X)
            EXPECT_EQ(Eins.Image().pixelIndex(X, Y) == 1, Hell.count(X + 3 * Y) == 1) << X << "," << Y;
}

TEST(KesparBMPDither, ErrorDiffusionOnAThreePixelRowSpreadsTheErrorAsWritten)
{
    // Grey 100 three times onto black and white (entry 0 black, 1 white, the
    // rest black). The choice goes by the 15-bit cell: 100 -> 96 -> black.
    // Floyd-Steinberg: error 100, x+1 gets 100 x 7/16 = 43.75 -> 144 (cell 144,
    // nearer white); error 144 - 255 = -111, x+2 gets 100 - 48.5625 -> 51, black.
    // Burkes: error 100, x+1 gets 8/32 -> 125, x+2 gets 4/32 -> 112.5 -> 112
    // (half to even); 125 lies in cell 120, black; error 125, x+2 gets 31.25 ->
    // 143.25 -> 143, cell 136, white.
    struct Fall {
        TErrorDiff Art;
        int Erwartet[3];
    } const Faelle[] = {{ed_FloyedSteinberg, {0, 1, 0}}, {ed_Burkes, {0, 0, 1}}, {ed_None, {0, 0, 0}}};
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Art);
        QList<QRgb> Palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        TBitmap Acht;
        Conv24TO8(Flach24(3, 1, qRgb(100, 100, 100)), Acht, dth_None, 0, F.Art, Palette);
        for (int X = 0; X < 3; ++X)
            EXPECT_EQ(Acht.Image().pixelIndex(X, 0), F.Erwartet[X]) << X;
    }
}

TEST(KesparBMPDither, BlackAndWhiteWithoutDitherKeepsAHalfBlackHalfWhitePicture)
{
    const TBitmap Src = Bild24(8, 4, [](int X, int) { return X < 4 ? qRgb(0, 0, 0) : qRgb(255, 255, 255); });
    TBitmap Eins;
    Conv24TO1(Src, Eins, dth_None, ed_None);
    ASSERT_EQ(Eins.PixelFormat(), pf1bit);
    for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 8; ++X)
            EXPECT_EQ(Eins.Image().pixelIndex(X, Y), X < 4 ? 0 : 1) << X << "," << Y;
    // The bits are packed from the most significant one: 0000 1111.
    EXPECT_EQ(Eins.Image().constScanLine(0)[0], 0x0F);
}

TEST(KesparBMPDither, DotDitherAndBadQualityRaiseRangeErrors)
{
    const TBitmap Src = Flach24(2, 2, qRgb(1, 2, 3));
    TBitmap Dst;
    QList<QRgb> Palette;
    EXPECT_THROW(Conv24TO8(Src, Dst, dth_Dot, 1, ed_None, Palette), ERangeError);
    EXPECT_THROW(Conv24TO4(Src, Dst, dth_Dot, 1, ed_None, Palette), ERangeError);
    QTemporaryDir Dir;
    for (int Q : {0, 101}) {
        EXPECT_THROW(BmptoJpg(Src, Dir.filePath(QStringLiteral("x.jpg")), Q), ERangeError) << Q;
        EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("x.jpg"))));
    }
}

// ---- JPEG ------------------------------------------------------------------------

TEST(KesparBMPJpeg, SavedJpegReadsInPillowAsRgbOfTheSameSizeAndLoadsBackAt24Bits)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Datei = Dir.filePath(QStringLiteral("seite.jpg"));
    // An 8-bit source still gives a colour JPEG.
    const TBitmap Src(Bild24(37, 21, [](int X, int Y) { return qRgb(X * 6, Y * 12, 90); }).Image(), pf8bit);
    BmptoJpg(Src, Datei, 80);
    const QByteArray Aus = RunPython(QStringLiteral("import sys\nfrom PIL import Image\n"
                                                    "im = Image.open(sys.argv[1])\n"
                                                    "print(im.format, im.size[0], im.size[1], im.mode)"),
                                     {Datei});
    EXPECT_EQ(Aus.trimmed(), QByteArray("JPEG 37 21 RGB"));

    TBitmap Zurueck;
    JpgtoBMP(Datei, Zurueck);
    EXPECT_EQ(Zurueck.PixelFormat(), pf24bit);
    EXPECT_EQ(Zurueck.Width(), 37);
    EXPECT_EQ(Zurueck.Height(), 21);
    EXPECT_THROW(JpgtoBMP(Dir.filePath(QStringLiteral("fehlt.jpg")), Zurueck), EFOpenError);
}
