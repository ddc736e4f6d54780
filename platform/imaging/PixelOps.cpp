/*
 * Converts pictures between colour depths and mirrors, scales and filters them. Pixel loops run on
 * one byte per index or on 32-bit QRgb values, and IntoFormatOf then brings a result back to the
 * format and colour table of its source. ConvertDepth keeps a palette that is small enough and
 * otherwise dithers to a fixed one: PaletteFor lays out the colours, NearestIndex relies on that
 * layout, and Diffuse spreads the remaining error. Null pictures come back null from conversion,
 * scaling and the median.
 */
#include "platform/imaging/PixelOps.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

bool IsPalette(const QImage& Image)
{
    return Image.format() == QImage::Format_Mono || Image.format() == QImage::Format_MonoLSB ||
           Image.format() == QImage::Format_Indexed8;
}

// Either result has 32 bits per pixel, so callers may read its rows as QRgb; transparency is kept
// where the source has it.
QImage ToTrueColor(const QImage& Image)
{
    return Image.convertToFormat(Image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// Format_Mono from an 8-bit index image of at most two colours, bits packed
// from the most significant one as BMP files hold them.
QImage PackMono(const QImage& Indexed)
{
    QImage Mono(Indexed.size(), QImage::Format_Mono);
    Mono.setColorTable(Indexed.colorTable());
    // The loop only sets bits, and a new QImage has undefined content.
    Mono.fill(0);
    for (int Y = 0; Y < Indexed.height(); ++Y) {
        const uchar* Src = Indexed.constScanLine(Y);
        uchar* Dst = Mono.scanLine(Y);
        // The low bit of the index is the pixel. X = 10 falls into byte 1 with mask 0x80 >> 2 =
        // 0x20.
        for (int X = 0; X < Indexed.width(); ++X)
            if (Src[X] & 1)
                Dst[X >> 3] |= uchar(0x80 >> (X & 7));
    }
    return Mono;
}

QImage ToIndexed8(const QImage& Palette)
{
    return Palette.format() == QImage::Format_Indexed8 ? Palette
                                                        : Palette.convertToFormat(QImage::Format_Indexed8);
}

}  // namespace

// An 8-bit Work keeps its indices, so it must already use Like's colour table; a true-colour Work
// is matched to that table. Either bit order of a mono Like comes back as Format_Mono.
QImage IntoFormatOf(const QImage& Work, const QImage& Like)
{
    if (!IsPalette(Like))
        return Work.convertToFormat(Like.format());
    QImage Indexed = Work.format() == QImage::Format_Indexed8
                         ? Work
                         : Work.convertToFormat(QImage::Format_Indexed8, Like.colorTable());
    return Like.format() == QImage::Format_Indexed8 ? Indexed : PackMono(Indexed);
}

namespace {

// The fixed palettes of ConvertDepth.
struct FixedPalette {
    QList<QRgb> Colors;
    bool CubeWithGreys = false;
};

constexpr int GreySteps = 40;

// Spreads 40 greys evenly between black and white without repeating those two, which the cube
// holds already: I = 0 gives 275 / 41 = 6, I = 39 gives 10220 / 41 = 249. The 20 rounds to
// nearest.
int GreyRampValue(int I)
{
    return ((I + 1) * 255 + 20) / (GreySteps + 1);
}

FixedPalette PaletteFor(int Bits)
{
    FixedPalette P;
    if (Bits == 1) {
        P.Colors = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    } else if (Bits == 4) {
        P.Colors = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    } else {
        // 216 cube colours and 40 greys fill the 256 entries. The loop order fixes the index R *
        // 36 + G * 6 + B on which NearestIndex depends.
        P.CubeWithGreys = true;
        for (int R = 0; R < 6; ++R)
            for (int G = 0; G < 6; ++G)
                for (int B = 0; B < 6; ++B)
                    P.Colors.append(qRgb(R * 51, G * 51, B * 51));
        for (int I = 0; I < GreySteps; ++I) {
            int V = GreyRampValue(I);
            P.Colors.append(qRgb(V, V, V));
        }
    }
    return P;
}

// The squared distance is enough for comparing; its maximum of 3 * 255 * 255 = 195075 fits an int.
int Distance(QRgb C, int R, int G, int B)
{
    int DR = qRed(C) - R, DG = qGreen(C) - G, DB = qBlue(C) - B;
    return DR * DR + DG * DG + DB * DB;
}

// On a tie the earlier candidate stays, so a cube colour wins over an equally close grey. The
// channels must be 0 to 255, which Diffuse ensures by clamping.
int NearestIndex(const FixedPalette& P, int R, int G, int B)
{
    int Best = 0;
    if (!P.CubeWithGreys) {
        for (int I = 1; I < P.Colors.size(); ++I)
            if (Distance(P.Colors[I], R, G, B) < Distance(P.Colors[Best], R, G, B))
                Best = I;
        return Best;
    }
    // The cube's nearest entry is found per channel; the grey ramp is
    // searched around the mean value, and the closer of the two wins.
    auto Level = [](int V) { return (V + 25) / 51; };
    Best = Level(R) * 36 + Level(G) * 6 + Level(B);
    // For grey 100 this is 100 * 41 / 255 - 1 = 15, and ramp entry 15 is exactly 100, beating the
    // cube's 102. The division truncates, so the neighbours are tried too: 99 gives 14 (value 93),
    // though entry 15 is closer.
    int Mid = std::clamp((R + G + B) / 3 * (GreySteps + 1) / 255 - 1, 0, GreySteps - 1);
    for (int I = std::max(0, Mid - 1); I <= std::min(GreySteps - 1, Mid + 1); ++I)
        if (Distance(P.Colors[216 + I], R, G, B) < Distance(P.Colors[Best], R, G, B))
            Best = 216 + I;
    return Best;
}

// Floyd-Steinberg error diffusion, left to right in each row. On the black and white palette a
// grey of 100 becomes black with error 100; its right neighbour receives 700 / 16 = 43, reaches
// 143 and becomes white.
QImage Diffuse(const QImage& Source, const FixedPalette& P)
{
    QImage Rgb = Source.convertToFormat(QImage::Format_RGB32);
    QImage Out(Rgb.size(), QImage::Format_Indexed8);
    Out.setColorTable(P.Colors);
    const int W = Rgb.width();
    // Errors of this row and the next, three channels, one spare pixel each side.
    std::vector<int> Cur(3 * (W + 2)), Next(3 * (W + 2));
    for (int Y = 0; Y < Rgb.height(); ++Y) {
        // After the swap Next still holds the errors of the row just finished.
        std::fill(Next.begin(), Next.end(), 0);
        const QRgb* Src = reinterpret_cast<const QRgb*>(Rgb.constScanLine(Y));
        uchar* Dst = Out.scanLine(Y);
        for (int X = 0; X < W; ++X) {
            // Pixel X has its errors at X + 1, so the first and last pixels spill into the spare
            // cells without a test for the edge.
            int* E = &Cur[3 * (X + 1)];
            // Errors are stored in sixteenths. Clamping keeps the colour in range and stops the
            // error from building up where the palette cannot reach it.
            int C[3] = {std::clamp(qRed(Src[X]) + E[0] / 16, 0, 255),
                        std::clamp(qGreen(Src[X]) + E[1] / 16, 0, 255),
                        std::clamp(qBlue(Src[X]) + E[2] / 16, 0, 255)};
            int Index = NearestIndex(P, C[0], C[1], C[2]);
            Dst[X] = uchar(Index);
            QRgb Chosen = P.Colors[Index];
            int Err[3] = {C[0] - qRed(Chosen), C[1] - qGreen(Chosen), C[2] - qBlue(Chosen)};
            for (int K = 0; K < 3; ++K) {
                // The weights 7, 3, 5 and 1 add up to 16: right, below left, below, below right.
                Cur[3 * (X + 2) + K] += Err[K] * 7;
                Next[3 * X + K] += Err[K] * 3;
                Next[3 * (X + 1) + K] += Err[K] * 5;
                Next[3 * (X + 2) + K] += Err[K];
            }
        }
        std::swap(Cur, Next);
    }
    return Out;
}

}  // namespace

// Any depth other than 1 and 4 gives the 256-colour palette.
QList<QRgb> StandardPalette(int Bits)
{
    return PaletteFor(Bits).Colors;
}

// Index and grey value are equal, which lets the JPEG and PNG decoders store grey bytes as
// indices.
QList<QRgb> GreyColorTable()
{
    QList<QRgb> Table;
    for (int I = 0; I < 256; ++I)
        Table.append(qRgb(I, I, I));
    return Table;
}

QImage::Format StorageFormat(int Bits)
{
    switch (Bits) {
    case 1: return QImage::Format_Mono;
    // 4 bits are held one index per byte like 8 bits, so the format alone does not tell the two
    // apart.
    case 4:
    case 8: return QImage::Format_Indexed8;
    case 15: return QImage::Format_RGB555;
    case 16: return QImage::Format_RGB16;
    case 24: return QImage::Format_RGB888;
    default: return QImage::Format_RGB32;
    }
}

bool HoldsDepth(const QImage& Image, int Bits)
{
    if (Image.isNull())
        return true;
    if (Bits == 32)
        return Image.format() == QImage::Format_RGB32 || Image.format() == QImage::Format_ARGB32;
    // An index image of 200 colours holds 8 bits but not 4; one of 16 colours or fewer holds both.
    return Image.format() == StorageFormat(Bits) && (Bits != 4 || Image.colorCount() <= 16);
}

QImage ConvertDepth(const QImage& Source, int Bits)
{
    if (HoldsDepth(Source, Bits))
        return Source;
    if (Bits == 32)
        return ToTrueColor(Source);
    if (Bits > 8)
        return Source.convertToFormat(StorageFormat(Bits));
    // A palette that fits keeps its own colours, as when a mono picture goes to 8 bits. Anything
    // else is dithered to the fixed palette, including 8-bit pictures with too many colours.
    QImage Indexed = IsPalette(Source) && Source.colorCount() <= (1 << Bits)
                         ? ToIndexed8(Source)
                         : Diffuse(Source, PaletteFor(Bits));
    return Bits == 1 ? PackMono(Indexed) : Indexed;
}

QImage MirrorLeftRight(const QImage& Source)
{
    return Source.mirrored(true, false);
}

// Copies source pixels without blending, so a palette picture keeps its exact indices.
QImage ResizeNearest(const QImage& Source, int Width, int Height)
{
    if (Source.isNull() || Width <= 0 || Height <= 0)
        return {};
    const bool Palette = IsPalette(Source);
    QImage Work = Palette ? ToIndexed8(Source) : ToTrueColor(Source);
    QImage Out(Width, Height, Work.format());
    if (Palette)
        Out.setColorTable(Work.colorTable());
    for (int Y = 0; Y < Height; ++Y) {
        int SY = int(qint64(Y) * Work.height() / Height);
        for (int X = 0; X < Width; ++X) {
            // Rounds down and stays below the source width; from 4 to 6 pixels the columns read
            // are 0, 0, 1, 2, 2, 3. The 64-bit product keeps large sizes from overflowing.
            int SX = int(qint64(X) * Work.width() / Width);
            if (Palette)
                Out.scanLine(Y)[X] = Work.constScanLine(SY)[SX];
            else
                reinterpret_cast<QRgb*>(Out.scanLine(Y))[X] =
                    reinterpret_cast<const QRgb*>(Work.constScanLine(SY))[SX];
        }
    }
    return IntoFormatOf(Out, Source);
}

QImage Resample(const QImage& Source, int Width, int Height)
{
    if (Source.isNull() || Width <= 0 || Height <= 0)
        return {};
    // Smooth scaling mixes neighbours, which has no meaning for indices, so it runs in true
    // colour. For a palette picture the mixed colours are then matched to its own table.
    QImage Scaled = ToTrueColor(Source).scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return IntoFormatOf(Scaled, Source);
}

// Replaces each pixel by the median of its 3 x 3 surroundings, so a lone 255 among eight 10s
// becomes 10. Results go to a separate image, as the neighbours must still be read unfiltered.
QImage Median3x3(const QImage& Source)
{
    if (Source.isNull())
        return {};
    QImage Work = ToTrueColor(Source);
    QImage Out(Work.size(), Work.format());
    const int W = Work.width(), H = Work.height();
    auto At = [&](int X, int Y) {
        // Coordinates past the edge repeat the border pixel, so a corner also has nine values.
        return reinterpret_cast<const QRgb*>(Work.constScanLine(std::clamp(Y, 0, H - 1)))[std::clamp(X, 0, W - 1)];
    };
    std::array<int, 9> V{};
    for (int Y = 0; Y < H; ++Y) {
        QRgb* Dst = reinterpret_cast<QRgb*>(Out.scanLine(Y));
        for (int X = 0; X < W; ++X) {
            QRgb Result = 0;
            // Each channel is sorted on its own, so the result may be a colour none of the nine
            // had. Shift 24 carries the alpha byte, which would otherwise be 0.
            for (int Shift : {0, 8, 16, 24}) {
                int N = 0;
                for (int DY = -1; DY <= 1; ++DY)
                    for (int DX = -1; DX <= 1; ++DX)
                        V[N++] = int((At(X + DX, Y + DY) >> Shift) & 0xff);
                // Only the fifth smallest of nine is needed, so a partial sort is enough.
                std::nth_element(V.begin(), V.begin() + 4, V.end());
                Result |= QRgb(V[4]) << Shift;
            }
            Dst[X] = Result;
        }
    }
    return IntoFormatOf(Out, Source);
}
