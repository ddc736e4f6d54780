/*
 * Converts bitmaps between colour depths, copies and stretches them, and moves them to and from
 * JPEG files. 24-bit RGB888 is the hub: lower depths and 32 bits are widened to it, and reductions
 * to 16, 15, 8, 4 or 1 bit start from it. Palette reductions choose a palette, build a
 * nearest-colour table over 15-bit colours, then walk the pixels row by row, optionally dithering
 * and passing the rounding error on to later pixels. Results are built in a separate image and
 * handed to the target in one last step. Conversions given a source of the wrong depth return
 * quietly and leave the target alone.
 */
#include "lib/kalvorutil/chart/KesparBMP_Convert.h"

#include "platform/imaging/JpegCodec.h"
#include "platform/imaging/PixelOps.h"
#include "platform/os/Exception.h"
#include "platform/os/FileWrite.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace KesparBMP;

// Guards the routines that address pixels as three bytes each; Pixel24 would read wrong bytes or
// run past the row at another depth.
bool Ist24(const TBitmap& B) { return !B.Empty() && B.PixelFormat() == pf24bit; }

// RGB888 holds red, green, blue in this byte order.
inline const uchar* Pixel24(const QImage& I, int X, int Y) { return I.constScanLine(Y) + 3 * X; }
// The non-const scanLine detaches a shared QImage, so writing here doesn't alter the bitmap the
// image was taken from.
inline uchar* Pixel24(QImage& I, int X, int Y) { return I.scanLine(Y) + 3 * X; }

QImage Neu24(int W, int H)
{
    // A new QImage holds undefined pixels, hence the fill with black.
    QImage I(W, H, QImage::Format_RGB888);
    I.fill(0);
    return I;
}

// The format is passed separately because the image alone doesn't tell it: a 16-colour result is
// held as Indexed8, one byte per pixel, yet is marked pf4bit.
void Setze(TBitmap& Dst, const QImage& Pixels, TPixelFormat Format)
{
    Dst.SetImage(Pixels, Format);
}

// The screen is true colour: a device-dependent or custom bitmap takes 24 bits.
void AufBildschirmtiefe(TBitmap& B)
{
    if (B.PixelFormat() == pfDevice || B.PixelFormat() == pfCustom)
        B.SetPixelFormat(pf24bit);
}

// One pixel from Src to Dst: the stored bits when both hold the same format,
// else the colour.
void KopierePixel(const QImage& Src, int SX, int SY, QImage& Dst, int DX, int DY)
{
    // This test does the clipping for CopyRect and StretchBmp, which pass coordinates outside
    // either image without checking them first.
    if (!Src.valid(SX, SY) || !Dst.valid(DX, DY))
        return;
    if (Src.format() == Dst.format()) {
        // Mono packs eight pixels in a byte, so a byte copy can't address one. For both palette
        // formats the index is carried over as it is, and Dst keeps its own colour table.
        if (Src.format() == QImage::Format_Mono || Src.format() == QImage::Format_Indexed8) {
            Dst.setPixel(DX, DY, uint(Src.pixelIndex(SX, SY)));
            return;
        }
        const int Bytes = Src.depth() / 8;
        std::memcpy(Dst.scanLine(DY) + DX * Bytes, Src.constScanLine(SY) + SX * Bytes, Bytes);
        return;
    }
    Dst.setPixel(DX, DY, Src.pixel(SX, SY));
}

// Thresholds for ordered dithering: a channel lights when its share of full scale is strictly
// greater than entry / divisor. Because the test is strict, a value of 0 stays dark under each of
// the four matrices, even at the entry 0 of Matrix4.
constexpr TDitherMatrix Bayer = {{{{1, 33, 9, 41, 3, 35, 11, 43},
                                   {49, 17, 57, 25, 51, 19, 59, 27},
                                   {13, 45, 5, 37, 15, 47, 7, 39},
                                   {61, 29, 53, 21, 63, 31, 55, 23},
                                   {4, 36, 12, 44, 2, 34, 10, 42},
                                   {52, 20, 60, 28, 50, 18, 58, 26},
                                   {16, 48, 8, 40, 14, 46, 6, 38},
                                   {64, 32, 56, 24, 62, 30, 54, 22}}},
                                 64};
// Here and in Matrix3 the upper four rows hold 1 to 32 once and the lower four repeat them with
// left and right halves swapped, which is why the divisor is 32.
constexpr TDitherMatrix Matrix2 = {{{{22, 6, 18, 2, 21, 5, 17, 1},
                                     {14, 30, 10, 26, 13, 29, 9, 25},
                                     {20, 4, 24, 8, 19, 3, 23, 7},
                                     {12, 28, 16, 32, 11, 27, 15, 31},
                                     {21, 5, 17, 1, 22, 6, 18, 2},
                                     {13, 29, 9, 25, 14, 30, 10, 26},
                                     {19, 3, 23, 7, 20, 4, 24, 8},
                                     {11, 27, 15, 31, 12, 28, 16, 32}}},
                                   32};
constexpr TDitherMatrix Matrix3 = {{{{19, 25, 23, 17, 14, 8, 10, 16},
                                     {21, 31, 29, 27, 12, 2, 4, 6},
                                     {28, 30, 32, 22, 5, 3, 1, 11},
                                     {18, 24, 26, 20, 15, 9, 7, 13},
                                     {14, 8, 10, 16, 19, 25, 23, 17},
                                     {12, 2, 4, 6, 21, 31, 29, 27},
                                     {5, 3, 1, 11, 28, 30, 32, 22},
                                     {15, 9, 7, 13, 18, 24, 26, 20}}},
                                   32};
// Entries run from 0 to 63 over a divisor of 64, so the highest threshold is 63/64 and full
// intensity passes at each position.
constexpr TDitherMatrix Matrix4 = {{{{25, 21, 13, 39, 47, 57, 53, 45},
                                     {48, 32, 29, 43, 55, 63, 61, 56},
                                     {40, 30, 35, 51, 59, 62, 60, 52},
                                     {36, 14, 22, 26, 46, 54, 58, 44},
                                     {16, 6, 10, 18, 38, 42, 50, 24},
                                     {8, 0, 2, 7, 15, 31, 34, 20},
                                     {4, 1, 3, 11, 23, 33, 28, 12},
                                     {17, 9, 5, 19, 27, 49, 41, 37}}},
                                   64};

// The working copy that takes the diffused errors: three ints per pixel.
class TWerkkopie {
public:
    // Src must be RGB888. The size_t cast comes first so that the product is not computed in int,
    // where a large picture could overflow.
    explicit TWerkkopie(const QImage& Src) : W(Src.width()), H(Src.height()), Werte(size_t(W) * H * 3)
    {
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X) {
                const uchar* P = Pixel24(Src, X, Y);
                for (int K = 0; K < 3; ++K)
                    Werte[(size_t(Y) * W + X) * 3 + K] = P[K];
            }
    }
    // No range check: callers keep X within 0 to W - 1 and Y within 0 to H - 1. The pointer covers
    // the three channels in the order red, green, blue.
    int* At(int X, int Y) { return &Werte[(size_t(Y) * W + X) * 3]; }

    // Spreads Fehler (per channel) over the later neighbours.
    void Verteile(TErrorDiff Art, int X, int Y, const int Fehler[3])
    {
        // Offset to the neighbour and the numerator of its share. DY is never negative, and with
        // DY 0 DX is positive, so pixels already converted and the current one are never changed.
        struct Anteil {
            int DX, DY, Zaehler;
        };
        // The numerators add up to 32 here and to 16 for Floyd, matching Nenner, so away from the
        // borders the whole error is passed on before rounding.
        static constexpr Anteil Burkes[] = {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4},
                                            {0, 1, 8}, {1, 1, 4}, {2, 1, 2}};
        static constexpr Anteil Floyd[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
        // Any kind other than ed_Burkes is spread as Floyd, so callers must filter out ed_None
        // themselves.
        const bool B = Art == ed_Burkes;
        const Anteil* Anfang = B ? std::begin(Burkes) : std::begin(Floyd);
        const Anteil* Ende = B ? std::end(Burkes) : std::end(Floyd);
        const double Nenner = B ? 32.0 : 16.0;
        for (const Anteil* A = Anfang; A != Ende; ++A) {
            const int NX = X + A->DX, NY = Y + A->DY;
            // A share that falls outside the picture is dropped, not given to the other
            // neighbours. NY needs no lower test because DY is 0 or 1.
            if (NX < 0 || NX >= W || NY >= H)
                continue;
            int* P = At(NX, NY);
            // The clamp keeps values in 0 to 255, which the callers need: value >> 3 must stay
            // within 0 to 31 to index the lookup table. Example: value 100, error -20, share 7/16
            // gives 91.25, stored as 91.
            for (int K = 0; K < 3; ++K)
                P[K] = std::clamp(RoundHalfEven(P[K] + Fehler[K] * A->Zaehler / Nenner), 0, 255);
        }
    }

private:
    int W, H;
    std::vector<int> Werte;
};

// Median cut over the 32 x 32 x 32 cells of the 15-bit histogram.
class TMedianCut {
public:
    // Both arguments are held by reference and must outlive the object; Teile appends its colours
    // to the caller's list.
    TMedianCut(const std::vector<quint32>& Zaehler, QList<QRgb>& Palette) : Z(Zaehler), Pal(Palette) {}

    struct Box {
        int Lo[3], Hi[3];  // r, g, b cell ranges, inclusive
    };

    // Splits the box recursively, handing half the colour budget to each part, so no more than
    // Farben colours are appended. A budget of 16 reaches 1 after four cuts; an odd budget loses
    // its remainder at each halving.
    void Teile(Box B, int Farben)
    {
        const quint64 N = Anzahl(B);
        if (N == 0 || Farben <= 0)
            return;
        // A single cell can't be cut further. It yields its one colour and the rest of its budget
        // goes unused, so the palette can come out shorter than asked; MedianCutPalette pads it.
        const bool EineZelle = B.Lo[0] == B.Hi[0] && B.Lo[1] == B.Hi[1] && B.Lo[2] == B.Hi[2];
        if (EineZelle) {
            Pal.append(ColourOf15(Index(B.Lo[0], B.Lo[1], B.Lo[2])));
            return;
        }
        if (Farben == 1 || N == 1) {
            Pal.append(Mittel(B, N));
            return;
        }
        const int Ext[3] = {B.Hi[0] - B.Lo[0], B.Hi[1] - B.Lo[1], B.Hi[2] - B.Lo[2]};
        // Ties go to red before green before blue: blue must be strictly longer than both others,
        // green strictly longer than red. The full cube with extents 31, 31, 31 is therefore cut
        // along red.
        const int Achse = (Ext[2] > Ext[0] && Ext[2] > Ext[1]) ? 2 : Ext[1] > Ext[0] ? 1 : 0;
        // The slice where the running count first reaches half of the box.
        quint64 Laufend = 0;
        int Schnitt = B.Lo[Achse];
        // Example: slices with 30, 30 and 40 pixels make N = 100. The running count is 30, then
        // 60, and 2 * 60 >= 100 stops the search, so the second slice is the last of the lower
        // half.
        for (int S = B.Lo[Achse]; S <= B.Hi[Achse]; ++S) {
            Box Scheibe = B;
            Scheibe.Lo[Achse] = Scheibe.Hi[Achse] = S;
            Laufend += Anzahl(Scheibe);
            Schnitt = S;
            if (2 * Laufend >= N)
                break;
        }
        // The box keeps its bounds: its longest side is that of the cell range,
        // not of the pixels in it, and a cut at the top slice leaves an empty
        // upper half, which adds no colour. The halving of the colours ends it.
        Box Unten = B, Oben = B;
        Unten.Hi[Achse] = Schnitt;
        Oben.Lo[Achse] = Schnitt + 1;
        Teile(Unten, Farben / 2);
        Teile(Oben, Farben / 2);
    }

private:
    // Takes cell numbers 0 to 31, unlike Index15, which takes channel values 0 to 255 and shifts
    // them itself.
    static int Index(int R, int G, int B) { return R * 1024 + G * 32 + B; }

    quint64 Anzahl(const Box& B) const
    {
        quint64 N = 0;
        for (int R = B.Lo[0]; R <= B.Hi[0]; ++R)
            for (int G = B.Lo[1]; G <= B.Hi[1]; ++G)
                for (int Bl = B.Lo[2]; Bl <= B.Hi[2]; ++Bl)
                    N += Z[Index(R, G, Bl)];
        return N;
    }

    // N must be the pixel count of this same box and not zero; Teile has already returned for
    // empty boxes. The mean is taken in whole cells and then scaled by 8. Example: red cell 3 once
    // and cell 6 twice give 15 / 3 = 5, so red 40.
    QRgb Mittel(const Box& B, quint64 N) const
    {
        quint64 Summe[3] = {0, 0, 0};
        for (int R = B.Lo[0]; R <= B.Hi[0]; ++R)
            for (int G = B.Lo[1]; G <= B.Hi[1]; ++G)
                for (int Bl = B.Lo[2]; Bl <= B.Hi[2]; ++Bl) {
                    const quint32 C = Z[Index(R, G, Bl)];
                    Summe[0] += quint64(R) * C;
                    Summe[1] += quint64(G) * C;
                    Summe[2] += quint64(Bl) * C;
                }
        return qRgb(int(Summe[0] / N) * 8, int(Summe[1] / N) * 8, int(Summe[2] / N) * 8);
    }

    const std::vector<quint32>& Z;
    QList<QRgb>& Pal;
};

std::vector<quint32> Histogramm15(const QImage& I)
{
    std::vector<quint32> Z(32768, 0);
    for (int Y = 0; Y < I.height(); ++Y)
        for (int X = 0; X < I.width(); ++X) {
            const uchar* P = Pixel24(I, X, Y);
            quint32& C = Z[Index15(P[0], P[1], P[2])];
            // The count stops at this bound instead of wrapping round to zero, which would make
            // the commonest colour look rare.
            if (C < 0x7FFFFFFE)
                ++C;
        }
    return Z;
}

QList<QRgb> AufGroesse(QList<QRgb> Palette, int Farben)
{
    // Cuts a longer palette and pads a shorter one with black, so the result has exactly Farben
    // entries and indexes below Farben are valid.
    Palette.resize(Farben, qRgb(0, 0, 0));
    // Sets the alpha byte so that entries from a caller's palette are opaque too.
    for (QRgb& F : Palette)
        F |= 0xff000000;
    return Palette;
}

// For every 15-bit index the nearest palette entry; the first wins ties.
std::vector<uchar> Nachschlagetabelle(const QList<QRgb>& Palette)
{
    // Entries are bytes, so the palette may hold at most 256 colours. Working the search out once
    // per 15-bit colour spares a palette search for each pixel.
    std::vector<uchar> T(32768);
    const int N = int(Palette.size());
    std::vector<int> PR(N), PG(N), PB(N);
    for (int P = 0; P < N; ++P) {
        PR[P] = qRed(Palette[P]);
        PG[P] = qGreen(Palette[P]);
        PB[P] = qBlue(Palette[P]);
    }
    for (int I = 0; I < 32768; ++I) {
        // Each index stands for the low edge of its cell, so full white is compared as 248, 248,
        // 248. Against an entry of 255, 255, 255 that is a squared distance of 3 * 49 = 147.
        const int R = ((I >> 10) & 31) << 3, G = ((I >> 5) & 31) << 3, B = (I & 31) << 3;
        int Best = 0;
        // -1 marks that no entry has been compared yet; squared distances are never negative.
        int BestD = -1;
        for (int P = 0; P < N; ++P) {
            const int DR = R - PR[P], DG = G - PG[P], DB = B - PB[P];
            const int D = DR * DR + DG * DG + DB * DB;
            if (BestD < 0 || D < BestD) {
                Best = P;
                BestD = D;
                if (D == 0)
                    break;
            }
        }
        T[I] = uchar(Best);
    }
    return T;
}

void Reduziere(const TBitmap& Src, TBitmap& Dst, TDither Dither, int PalKind, TErrorDiff ErrorDiff,
               QList<QRgb>& Palette, int Farben)
{
    // The dot patterns only make sense for black and white. DitherMatrix would quietly answer
    // dth_Dot with the Bayer matrix, so the request is refused here, before the source is even
    // looked at.
    if (Dither == dth_Dot)
        throw ERangeError(QStringLiteral("Fehler bei Bereichsprüfung"));
    if (!Ist24(Src))
        return;
    QList<QRgb> Pal;
    switch (PalKind) {
    // Kind 0 uses the caller's own palette. It may be shorter than Farben, since AufGroesse fills
    // the gap with black.
    case 0: Pal = Palette.mid(0, Farben); break;
    case 1:
    case 2:
    case 3: Pal = Farben == 256 ? FixedPalette256(PalKind) : FixedPalette16(PalKind); break;
    case 4: Pal = PopularityPalette(Src, Farben); break;
    case 5: Pal = MedianCutPalette(Src, Farben); break;
    default: throw ERangeError(QStringLiteral("Fehler bei Bereichsprüfung"));
    }
    Pal = AufGroesse(Pal, Farben);
    // Palette is an in and out argument: whichever kind was asked for, the caller gets back the
    // palette the indexes refer to, at its full length.
    Palette = Pal;
    const std::vector<uchar> Tabelle = Nachschlagetabelle(Pal);

    const QImage& S = Src.Image();
    const int W = S.width(), H = S.height();
    QImage Ziel(W, H, QImage::Format_Indexed8);
    Ziel.setColorTable(Pal);
    Ziel.fill(0);
    TWerkkopie Werk(S);
    const TDitherMatrix* M = Dither == dth_None ? nullptr : &DitherMatrix(Dither);
    for (int Y = 0; Y < H; ++Y) {
        uchar* Zeile = Ziel.scanLine(Y);
        for (int X = 0; X < W; ++X) {
            int* P = Werk.At(X, Y);
            int C5[3];
            for (int K = 0; K < 3; ++K) {
                C5[K] = P[K] >> 3;
                // With a dither matrix each channel becomes 0 or 31, so only the eight corner
                // colours of the cube are looked up. Example for Bayer: value 100 gives 12 / 31 =
                // 0.39, which lights over entry 1 (0.016) but not over entry 33 (0.52).
                if (M)
                    C5[K] = C5[K] / 31.0 > double(M->M[Y % 8][X % 8]) / M->Divisor ? 31 : 0;
            }
            const uchar Idx = Tabelle[C5[0] * 1024 + C5[1] * 32 + C5[2]];
            Zeile[X] = Idx;
            if (ErrorDiff != ed_None) {
                const QRgb F = Pal[Idx];
                // The error is measured from the undithered working value P, not from C5, so it
                // also contains what the dithering changed.
                const int Fehler[3] = {P[0] - qRed(F), P[1] - qGreen(F), P[2] - qBlue(F)};
                Werk.Verteile(ErrorDiff, X, Y, Fehler);
            }
        }
    }
    Setze(Dst, Ziel, Farben == 256 ? pf8bit : pf4bit);
}

double Grau(const int* P) { return 0.3 * P[0] + 0.59 * P[1] + 0.11 * P[2]; }

}  // namespace

namespace KesparBMP {

// dth_None and dth_Dot also land on the Bayer matrix, so callers must handle those two before
// asking.
const TDitherMatrix& DitherMatrix(TDither Dither)
{
    switch (Dither) {
    case dth_2: return Matrix2;
    case dth_3: return Matrix3;
    case dth_4: return Matrix4;
    default: return Bayer;
    }
}

// Ten patterns for a 3 x 3 cell, indexed by column + 3 * row. Level n lights the first n places of
// the order, so each level keeps the dots of the one below: level 0 is all black, level 3 lights
// places 4, 0 and 7, level 9 is all white.
const std::array<std::array<bool, 9>, 10>& DotPatterns()
{
    static const auto Muster = [] {
        constexpr int Reihenfolge[9] = {4, 0, 7, 2, 8, 3, 6, 5, 1};
        std::array<std::array<bool, 9>, 10> M{};
        for (int Stufe = 0; Stufe <= 9; ++Stufe)
            for (int K = 0; K < Stufe; ++K)
                M[Stufe][Reihenfolge[K]] = true;
        return M;
    }();
    return Muster;
}

// An unknown kind returns an empty list, whereas FixedPalette256 returns 256 black entries.
QList<QRgb> FixedPalette16(int Kind)
{
    QList<QRgb> P;
    if (Kind == 1) {
        P = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(0, 0, 128),
             qRgb(128, 128, 0),   qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
             qRgb(255, 0, 0),     qRgb(0, 255, 0),   qRgb(0, 0, 255),   qRgb(255, 255, 0),
             qRgb(255, 0, 255),   qRgb(0, 255, 255), qRgb(128, 255, 0), qRgb(255, 255, 255)};
    } else if (Kind == 2) {
        for (int I = 0; I < 16; ++I) {
            // 255 / 15 is exactly 17, so the greys are 0, 17, 34 and so on up to 255.
            const int G = RoundHalfEven(I * 255 / 15.0);
            P.append(qRgb(G, G, G));
        }
    } else if (Kind == 3) {
        P = {qRgb(0, 0, 0),       qRgb(192, 0, 0),     qRgb(0, 191, 0),   qRgb(191, 191, 0),
             qRgb(0, 0, 191),     qRgb(191, 0, 191),   qRgb(0, 191, 191), qRgb(192, 192, 192),
             qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),   qRgb(255, 255, 0),
             qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255), qRgb(255, 255, 255)};
    }
    return P;
}

QList<QRgb> FixedPalette256(int Kind)
{
    QList<QRgb> P(256, qRgb(0, 0, 0));
    if (Kind == 1) {
        // The index splits into three bits of red, three of green and two of blue. Example: 100
        // gives red 3, green 1, blue 0, so the colour 81, 27, 0.
        for (int I = 0; I < 256; ++I)
            P[I] = qRgb(((I >> 5) & 7) * 27, ((I >> 2) & 7) * 27, (I & 3) * 63);
    } else if (Kind == 2) {
        // A 6 x 6 x 6 colour cube fills entries 0 to 215; the remaining 40 stay black. Example: R
        // 5, G 0, B 2 is entry 182 with the colour 255, 0, 102.
        for (int R = 0; R < 6; ++R)
            for (int G = 0; G < 6; ++G)
                for (int B = 0; B < 6; ++B)
                    P[36 * R + 6 * G + B] = qRgb(51 * R, 51 * G, 51 * B);
    } else if (Kind == 3) {
        // There is no display palette to ask: the twenty static colours of the
        // classic system palette at their places, the rest black, and entry
        // 255 black as for the display's palette.
        const QRgb Statisch[20] = {
            qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),   qRgb(0, 0, 128),
            qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192), qRgb(192, 220, 192), qRgb(166, 202, 240),
            qRgb(255, 251, 240), qRgb(160, 160, 164), qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),
            qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),   qRgb(255, 255, 255)};
        for (int I = 0; I < 10; ++I) {
            P[I] = Statisch[I];
            P[246 + I] = Statisch[10 + I];
        }
        // Must follow the loop, which has just put white at this place.
        P[255] = qRgb(0, 0, 0);
    }
    return P;
}

// Expects channels in 0 to 255. Example: 255, 128, 7 becomes 31 * 1024 + 16 * 32 + 0 = 32256.
int Index15(int R, int G, int B)
{
    return (R >> 3) * 1024 + (G >> 3) * 32 + (B >> 3);
}

// Gives the low edge of the cell, so the lower three bits lost in Index15 come back as 0: 200
// returns as 200, but 255 as 248.
QRgb ColourOf15(int Index)
{
    return qRgb(((Index >> 10) & 31) << 3, ((Index >> 5) & 31) << 3, (Index & 31) << 3);
}

// Ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Replacing it with std::round
// would shift sampled rows and columns by one at such ties.
int RoundHalfEven(double Value)
{
    return int(std::nearbyint(Value));  // the default rounding mode is to nearest, ties to even
}

// A source that is not 24-bit still gives a palette of the requested length, all black.
QList<QRgb> PopularityPalette(const TBitmap& Src, int Colours)
{
    QList<QRgb> P;
    if (!Ist24(Src))
        return AufGroesse(P, Colours);
    std::vector<quint32> Z = Histogramm15(Src.Image());
    for (int N = 0; N < Colours; ++N) {
        const auto Max = std::max_element(Z.begin(), Z.end());  // the first of equal counts
        P.append(ColourOf15(int(Max - Z.begin())));
        *Max = 1;
    }
    return AufGroesse(P, Colours);
}

QList<QRgb> MedianCutPalette(const TBitmap& Src, int Colours)
{
    QList<QRgb> P;
    if (Ist24(Src)) {
        const std::vector<quint32> Z = Histogramm15(Src.Image());
        // The search starts from the whole colour cube. Empty margins cost budget, as described at
        // the cut in Teile.
        TMedianCut(Z, P).Teile({{0, 0, 0}, {31, 31, 31}}, Colours);
    }
    return AufGroesse(P.mid(0, Colours), Colours);
}

}  // namespace KesparBMP

void JpgtoBMP(const QString& FileName, TBitmap& Dst)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Datei %1 kann nicht geöffnet werden.").arg(FileName));
    const QImage Bild = DecodeJpeg(F.readAll());
    // The conversion guarantees the three-byte layout that pf24bit stands for in this code.
    Setze(Dst, Bild.convertToFormat(QImage::Format_RGB888), pf24bit);
}

void BmptoJpg(const TBitmap& Src, const QString& FileName, int Quality)
{
    // Checked before anything is encoded or written, so a bad quality leaves an existing file as
    // it was.
    if (Quality < 1 || Quality > 100)
        throw ERangeError(QStringLiteral("Fehler bei Bereichsprüfung"));
    WriteFileAtomically(FileName, EncodeJpeg(Src.Image().convertToFormat(QImage::Format_RGB888), Quality));
}

// The pixels are copied deeply and the pixel format goes with them. The result is true in every
// case.
bool copybmp(const TBitmap& Src, TBitmap& Dst)
{
    Setze(Dst, Src.Image().copy(), Src.PixelFormat());
    return true;
}

// X and Y give the place of the source's top left corner in Dst and may be negative; pixels that
// fall outside Dst are skipped.
void copyBMPtoxy(const TBitmap& Src, TBitmap& Dst, int X, int Y)
{
    if (!Ist24(Src) || !Ist24(Dst))
        return;
    QImage Ziel = Dst.Image();
    const QImage& S = Src.Image();
    for (int SY = 0; SY < S.height(); ++SY)
        for (int SX = 0; SX < S.width(); ++SX)
            if (Ziel.valid(X + SX, Y + SY))
                std::memcpy(Pixel24(Ziel, X + SX, Y + SY), Pixel24(S, SX, SY), 3);
    Setze(Dst, Ziel, pf24bit);
}

int CopyRect(const TBitmap& Src, int SrcX, int SrcY, int SrcW, int SrcH, TBitmap& Dst, int DstX, int DstY, int DstW,
             int DstH)
{
    // Results: 1 for differing pixel formats, 3 for an empty target rectangle, 0 when done. The
    // formats are compared before Dst is possibly moved off the device format below.
    if (Src.PixelFormat() != Dst.PixelFormat())
        return 1;
    // Keeps the two scale factors from dividing by zero.
    if (DstW == 0 || DstH == 0)
        return 3;
    AufBildschirmtiefe(Dst);
    const double FX = double(SrcW) / DstW, FY = double(SrcH) / DstH;
    QImage Ziel = Dst.Image();
    const QImage& S = Src.Image();
    for (int Y = DstY; Y < DstY + DstH; ++Y) {
        const int QY = RoundHalfEven(FY * (Y + SrcY - DstY));
        for (int X = DstX; X < DstX + DstW; ++X)
            KopierePixel(S, RoundHalfEven(FX * (X + SrcX - DstX)), QY, Ziel, X, Y);
    }
    Setze(Dst, Ziel, Dst.PixelFormat());
    return 0;
}

void SmoothStretch(const TBitmap& Src, TBitmap& Dst, int Width, int Height)
{
    if (!Ist24(Src) || Width <= 0 || Height <= 0)
        return;
    if (Src.Width() == Width && Src.Height() == Height) {
        copybmp(Src, Dst);
        return;
    }
    const QImage& S = Src.Image();
    QImage Ziel = Neu24(Width, Height);
    // Step in 15-bit fixed point. Using width - 1 and rounding down keeps the last position below
    // the last source column, so C0 + 1 stays inside the row. Example: 3 columns to 4 gives 65536
    // / 4 = 16384, and I = 3 lands at 49152, halfway between columns 1 and 2.
    const qint64 SX = (qint64(S.width() - 1) << 15) / Width;
    const qint64 SY = (qint64(S.height() - 1) << 15) / Height;
    for (int J = 0; J < Height; ++J) {
        const qint64 FY = J * SY;
        const int R0 = int(FY >> 15);
        // A source of one row has no next row, so the same one is used twice; its step is 0
        // anyway.
        const int R1 = S.height() == 1 ? R0 : R0 + 1;
        const qint64 V = FY & 0x7FFF;
        const uchar* Zeile0 = S.constScanLine(R0);
        const uchar* Zeile1 = S.constScanLine(R1);
        uchar* Aus = Ziel.scanLine(J);
        for (int I = 0; I < Width; ++I) {
            const qint64 FX = I * SX;
            const int C0 = int(FX >> 15);
            const int C1 = S.width() == 1 ? C0 : C0 + 1;
            const qint64 U = FX & 0x7FFF;
            // The second weight of each pair is found by subtraction, so the four add up to
            // exactly 0x8000 despite the rounding, and the shifted sum can't exceed 255. With U
            // and V both 16384 each weight is 8192, a quarter.
            const qint64 A = (U * (0x8000 - V)) >> 15;
            const qint64 W00 = (0x8000 - V) - A, W10 = A;
            const qint64 D = (U * V) >> 15;
            const qint64 W01 = V - D, W11 = D;
            for (int K = 0; K < 3; ++K)
                Aus[3 * I + K] = uchar((Zeile0[3 * C0 + K] * W00 + Zeile0[3 * C1 + K] * W10 + Zeile1[3 * C0 + K] * W01 +
                                        Zeile1[3 * C1 + K] * W11) >>
                                       15);
        }
    }
    Setze(Dst, Ziel, pf24bit);
}

bool StretchBmp(const TBitmap* Src, TBitmap& Dst, int X, int Y, int W, int H)
{
    if (!Src || Src->Empty() || Src->PixelFormat() != Dst.PixelFormat())
        return false;
    // Sizes below 1 are raised to 1, which also protects the divisions below.
    W = std::max(W, 1);
    H = std::max(H, 1);
    AufBildschirmtiefe(Dst);
    // Horizontal step in 10-bit fixed point. Rounding it up can push a column past the source's
    // edge; KopierePixel then skips that pixel.
    const int XStep = RoundHalfEven(Src->Width() * 1024.0 / W);
    const double YStep = double(Src->Height()) / H;
    QImage Ziel = Dst.Image();
    const QImage& S = Src->Image();
    int Quelle = 0;
    for (int DY = 0; DY < H; ++DY) {
        const int R = RoundHalfEven(YStep * DY);
        // Rounding can point past the last row; the previous row is then repeated. Example: 2 rows
        // stretched to 4 ask for rows 0, 0, 1 and 2, and the last falls back to 1.
        if (R <= S.height() - 1)
            Quelle = R;
        for (int DX = 0; DX < W; ++DX)
            KopierePixel(S, int((qint64(DX) * XStep) >> 10), Quelle, Ziel, X + DX, Y + DY);
    }
    Setze(Dst, Ziel, Dst.PixelFormat());
    return true;
}

namespace {

void Conv24To16Bit(const TBitmap& Src, TBitmap& Dst, bool Sechzehn)
{
    if (!Ist24(Src))
        return;
    const QImage& S = Src.Image();
    QImage Ziel(S.width(), S.height(), Sechzehn ? QImage::Format_RGB16 : QImage::Format_RGB555);
    for (int Y = 0; Y < S.height(); ++Y) {
        // QImage aligns its rows to four bytes, so reading and writing them as 16-bit values is
        // allowed.
        auto* Aus = reinterpret_cast<quint16*>(Ziel.scanLine(Y));
        for (int X = 0; X < S.width(); ++X) {
            const uchar* P = Pixel24(S, X, Y);
            // 16 bits: green's five bits sit in bits 6 to 10, bit 5 stays 0.
            Aus[X] = Sechzehn ? quint16((P[0] >> 3) << 11 | (P[1] >> 3) << 6 | (P[2] >> 3))
                              : quint16((P[0] >> 3) << 10 | (P[1] >> 3) << 5 | (P[2] >> 3));
        }
    }
    Setze(Dst, Ziel, Sechzehn ? pf16bit : pf15bit);
}

// Builds a 24-bit picture by asking F for the colour at each place. It doesn't check the source,
// so callers must make sure that F suits its depth; any alpha in the returned colour is dropped.
template <typename Farbe>
void Nach24(const TBitmap& Src, TBitmap& Dst, Farbe F)
{
    const QImage& S = Src.Image();
    QImage Ziel = Neu24(S.width(), S.height());
    for (int Y = 0; Y < S.height(); ++Y)
        for (int X = 0; X < S.width(); ++X) {
            const QRgb C = F(S, X, Y);
            uchar* P = Pixel24(Ziel, X, Y);
            P[0] = uchar(qRed(C));
            P[1] = uchar(qGreen(C));
            P[2] = uchar(qBlue(C));
        }
    Setze(Dst, Ziel, pf24bit);
}

QRgb AusPalette(const QImage& S, int X, int Y)
{
    const int I = S.pixelIndex(X, Y);
    // An index beyond the colour table counts as black.
    return I < S.colorCount() ? S.color(I) : qRgb(0, 0, 0);
}

}  // namespace

void Conv24TO16(const TBitmap& Src, TBitmap& Dst) { Conv24To16Bit(Src, Dst, true); }
void Conv24TO15(const TBitmap& Src, TBitmap& Dst) { Conv24To16Bit(Src, Dst, false); }

void Conv16TO24(const TBitmap& Src, TBitmap& Dst)
{
    if (Src.Empty() || (Src.PixelFormat() != pf15bit && Src.PixelFormat() != pf16bit))
        return;
    const bool Sechzehn = Src.PixelFormat() == pf16bit;
    Nach24(Src, Dst, [Sechzehn](const QImage& S, int X, int Y) {
        const quint16 V = reinterpret_cast<const quint16*>(S.constScanLine(Y))[X];
        // Green is read from the same five bits that Conv24To16Bit writes, and bit 5 is ignored.
        // White packs to 65503 at 16 bits and comes back as 248, 248, 248, because the lower three
        // bits are gone.
        const int R = Sechzehn ? (V >> 11) & 31 : (V >> 10) & 31;
        const int G = Sechzehn ? (V >> 6) & 31 : (V >> 5) & 31;
        return qRgb(R * 8, G * 8, (V & 31) * 8);
    });
}

void Conv1TO24(const TBitmap& Src, TBitmap& Dst)
{
    if (Src.Empty() || Src.PixelFormat() != pf1bit)
        return;
    Nach24(Src, Dst, [](const QImage& S, int X, int Y) {
        // Index 1 is white and 0 is black, as in the table Conv24TO1 sets; the source's own colour
        // table isn't consulted.
        return S.pixelIndex(X, Y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    });
}

void Conv4TO24(const TBitmap& Src, TBitmap& Dst)
{
    if (!Src.Empty() && Src.PixelFormat() == pf4bit)
        Nach24(Src, Dst, AusPalette);
}

void Conv8TO24(const TBitmap& Src, TBitmap& Dst)
{
    if (!Src.Empty() && Src.PixelFormat() == pf8bit)
        Nach24(Src, Dst, AusPalette);
}

void Conv32TO24(const TBitmap& Src, TBitmap& Dst)
{
    if (!Src.Empty() && Src.PixelFormat() == pf32bit)
        Nach24(Src, Dst, [](const QImage& S, int X, int Y) { return S.pixel(X, Y); });
}

void Conv24TO32(const TBitmap& Src, TBitmap& Dst)
{
    if (Ist24(Src))
        Setze(Dst, Src.Image().convertToFormat(QImage::Format_RGB32), pf32bit);
}

void ConvTO24(TBitmap& Bmp)
{
    if (Bmp.Empty() || Bmp.PixelFormat() == pf24bit)
        return;
    // Has to come before the switch, which knows no device or custom format.
    AufBildschirmtiefe(Bmp);
    TBitmap Temp;
    switch (Bmp.PixelFormat()) {
    case pf1bit: Conv1TO24(Bmp, Temp); break;
    case pf4bit: Conv4TO24(Bmp, Temp); break;
    case pf8bit: Conv8TO24(Bmp, Temp); break;
    case pf15bit:
    case pf16bit: Conv16TO24(Bmp, Temp); break;
    case pf32bit: Conv32TO24(Bmp, Temp); break;
    // A device or custom bitmap arrives here with 24 bits already set, so nothing remains to
    // convert.
    default: return;
    }
    copybmp(Temp, Bmp);
}

void Conv24TO8(const TBitmap& Src, TBitmap& Dst, TDither Dither, int PalKind, TErrorDiff ErrorDiff,
               QList<QRgb>& Palette)
{
    Reduziere(Src, Dst, Dither, PalKind, ErrorDiff, Palette, 256);
}

void Conv24TO4(const TBitmap& Src, TBitmap& Dst, TDither Dither, int PalKind, TErrorDiff ErrorDiff,
               QList<QRgb>& Palette)
{
    Reduziere(Src, Dst, Dither, PalKind, ErrorDiff, Palette, 16);
}

void Conv24TO1(const TBitmap& Src, TBitmap& Dst, TDither Dither, TErrorDiff ErrorDiff)
{
    if (!Ist24(Src))
        return;
    const QImage& S = Src.Image();
    const int W = S.width(), H = S.height();
    TWerkkopie Werk(S);

    int Schwelle = 0;
    // The threshold comes from the untouched grey values, before any error is spread, and is
    // needed only without dithering.
    if (Dither == dth_None) {
        // Two cursors close in from both ends, the lighter sum moving first.
        std::array<quint64, 256> Hist{};
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                ++Hist[std::clamp(RoundHalfEven(Grau(Werk.At(X, Y))), 0, 255)];
        int Lo = 0, Hi = 255;
        quint64 SLo = Hist[0], SHi = Hist[255];
        // Ends when the cursors have crossed; on equal sums both move, so each pass advances.
        // Example: half the pixels at grey 50 and half at 200. Lo waits at 50 until Hi reaches
        // 200, then they meet at 125 and cross, leaving the threshold 126 between the two greys.
        while (Lo <= Hi) {
            const bool Unten = SLo <= SHi, Oben = SHi <= SLo;
            // Lo can reach 256 and Hi can reach -1 on the last pass; the tests keep such values
            // from indexing Hist.
            if (Unten && ++Lo <= 255)
                SLo += Hist[Lo];
            if (Oben && --Hi >= 0)
                SHi += Hist[Hi];
        }
        Schwelle = Lo;
    }

    QImage Ziel(W, H, QImage::Format_Mono);
    Ziel.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    Ziel.fill(0);
    const auto& Muster = DotPatterns();
    // The level is measured at the first column of each 3-wide cell and held for the next two.
    // Column 0 always measures, so no row starts with the level of the row above.
    int DotStufe = 0;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            int* P = Werk.At(X, Y);
            const double G = Grau(P);
            bool Weiss = false;
            switch (Dither) {
            case dth_None: Weiss = G > Schwelle; break;
            case dth_Dot: {
                if (X % 3 == 0) {
                    double Summe = 0;
                    int Zellen = 0;
                    for (int DY = -1; DY <= 1; ++DY)
                        for (int DX = -1; DX <= 1; ++DX)
                            if (X + DX >= 0 && X + DX < W && Y + DY >= 0 && Y + DY < H) {
                                // At the borders the mean is taken only over the neighbours that
                                // exist, so edges don't come out darker. With error spreading on,
                                // the sums include errors already passed on.
                                Summe += Grau(Werk.At(X + DX, Y + DY));
                                ++Zellen;
                            }
                    // Example: a mean of 128 gives 5.02 and so level 5; full white gives 10, which
                    // is cut to 9, the highest pattern.
                    DotStufe = std::min(RoundHalfEven(Summe / Zellen / 255.0 * 10), 9);
                }
                Weiss = Muster[DotStufe][(X % 3) + 3 * (Y % 3)];
                break;
            }
            default: {
                const TDitherMatrix& M = DitherMatrix(Dither);
                Weiss = G / 255.0 > double(M.M[Y % 8][X % 8]) / M.Divisor;
            }
            }
            if (Weiss)
                Ziel.setPixel(X, Y, 1);
            // Each channel is compared with the black or white actually written, so the error
            // keeps the colour parts separate and Grau weighs them again at the next pixel.
            if (ErrorDiff != ed_None) {
                const int Aus = Weiss ? 255 : 0;
                const int Fehler[3] = {P[0] - Aus, P[1] - Aus, P[2] - Aus};
                Werk.Verteile(ErrorDiff, X, Y, Fehler);
            }
        }
    Setze(Dst, Ziel, pf1bit);
}
