#pragma once
// Bitmap format conversions: pixel formats into one another, true colour down
// to 256, 16 or 2 colours with a chosen palette, ordered dither and error
// diffusion, block copies and scaling, and JPEG files.
//
// Routines that need a given source format do nothing for any other one;
// pixels that would fall outside a destination are skipped. Pixels are held
// as TBitmap holds them, so a 4-bit result keeps one index per pixel in
// memory (two per byte only in a file), and a 1-bit one packs from the most
// significant bit.
#include "platform/imaging/TBitmap.h"

#include <QList>
#include <QString>

#include <array>

enum TPalType { pt_TrueColor, pt_Web, pt_System, pt_Popularity, pt_Median };
enum TErrorDiff { ed_None, ed_Burkes, ed_FloyedSteinberg };
enum TDither { dth_None, dth_1, dth_2, dth_3, dth_4, dth_Dot };

namespace KesparBMP {

// An ordered-dither matrix, indexed [y mod 8][x mod 8], and its divisor.
struct TDitherMatrix {
    std::array<std::array<int, 8>, 8> M;
    int Divisor;
};
// dth_1 to dth_4.
const TDitherMatrix& DitherMatrix(TDither Dither);
// The cells (x mod 3) + 3 (y mod 3) that brightness level 0 to 9 lights.
const std::array<std::array<bool, 9>, 10>& DotPatterns();

// The fixed palettes of Conv24TO4 (kinds 1 to 3, 16 entries) and Conv24TO8
// (kinds 1 to 3, 256 entries).
QList<QRgb> FixedPalette16(int Kind);
QList<QRgb> FixedPalette256(int Kind);

// (R >> 3) * 1024 + (G >> 3) * 32 + (B >> 3), and back.
int Index15(int R, int G, int B);
QRgb ColourOf15(int Index);

// Nearest integer, a half to the even neighbour.
int RoundHalfEven(double Value);

// Palettes from a 24-bit picture's 15-bit histogram; unused entries black.
QList<QRgb> PopularityPalette(const TBitmap& Src, int Colours);
QList<QRgb> MedianCutPalette(const TBitmap& Src, int Colours);

}  // namespace KesparBMP

// Dst becomes the decoded picture at 24 bits. A missing or unreadable file
// raises (EFOpenError, EInvalidGraphic).
void JpgtoBMP(const QString& FileName, TBitmap& Dst);
// A 24-bit colour JPEG; a quality outside 1 to 100 raises ERangeError. The
// file is replaced only by a complete one.
void BmptoJpg(const TBitmap& Src, const QString& FileName, int Quality);

// Dst gets Src's size, pixel format, palette and pixels; always true.
bool copybmp(const TBitmap& Src, TBitmap& Dst);
// Both 24-bit: every pixel (x, y) of Src to (X + x, Y + y) of Dst.
void copyBMPtoxy(const TBitmap& Src, TBitmap& Dst, int X, int Y);
// Nearest-neighbour scaled block copy: 1 when the pixel formats differ, 3 for
// an empty destination block, else 0.
int CopyRect(const TBitmap& Src, int SrcX, int SrcY, int SrcW, int SrcH, TBitmap& Dst, int DstX, int DstY, int DstW,
             int DstH);
// 24-bit Src to a 24-bit Dst of Width x Height, bilinear in 15-bit fixed point.
void SmoothStretch(const TBitmap& Src, TBitmap& Dst, int Width, int Height);
// The whole Src nearest-neighbour into the W x H block at (X, Y) of Dst;
// false for no Src or differing pixel formats.
bool StretchBmp(const TBitmap* Src, TBitmap& Dst, int X, int Y, int W, int H);

void Conv24TO16(const TBitmap& Src, TBitmap& Dst);
void Conv24TO15(const TBitmap& Src, TBitmap& Dst);
void Conv16TO24(const TBitmap& Src, TBitmap& Dst);
void Conv1TO24(const TBitmap& Src, TBitmap& Dst);
void Conv4TO24(const TBitmap& Src, TBitmap& Dst);
void Conv8TO24(const TBitmap& Src, TBitmap& Dst);
void Conv32TO24(const TBitmap& Src, TBitmap& Dst);
void Conv24TO32(const TBitmap& Src, TBitmap& Dst);
// In place to 24 bits; the device and custom formats count as the screen's
// 24 bits.
void ConvTO24(TBitmap& Bmp);

// Palette kind 0 takes the caller's entries, 1 to 5 the kinds pt_TrueColor to
// pt_Median; the palette used is handed back in Palette. dth_Dot raises
// ERangeError.
void Conv24TO8(const TBitmap& Src, TBitmap& Dst, TDither Dither, int PalKind, TErrorDiff ErrorDiff,
               QList<QRgb>& Palette);
void Conv24TO4(const TBitmap& Src, TBitmap& Dst, TDither Dither, int PalKind, TErrorDiff ErrorDiff,
               QList<QRgb>& Palette);
void Conv24TO1(const TBitmap& Src, TBitmap& Dst, TDither Dither, TErrorDiff ErrorDiff);
