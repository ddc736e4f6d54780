#pragma once
// Pixel operations on the storage images of TBitmap (see there for which
// QImage format holds which depth). Each returns a new image in the depth of
// its input unless it says otherwise.
#include <QImage>

// The QImage format that holds Bits (1, 4, 8, 15, 16, 24, 32) in memory.
QImage::Format StorageFormat(int Bits);
// True when Image is already held the way Bits is held.
bool HoldsDepth(const QImage& Image, int Bits);

// The fixed palette of a depth: 1 bit black and white, 4 bits the 16
// standard colours of the system palette, 8 bits the 6x6x6 colour cube and a
// ramp of 40 greys.
QList<QRgb> StandardPalette(int Bits);

// Index i is grey i.
QList<QRgb> GreyColorTable();

// Colour-depth conversion. Up to 15 bits and more the colours are kept (or
// rounded to 5 or 6 bits per channel). Down to 1, 4 or 8 bits a palette
// picture whose colour table fits keeps its colours; any other picture is
// mapped onto a fixed palette with Floyd-Steinberg error diffusion, so that
// photographs keep their tones and two conversions of one picture agree:
// 1 bit black and white, 4 bits the 16 standard colours of the system
// palette, 8 bits the 6x6x6 colour cube and a ramp of 40 greys.
QImage ConvertDepth(const QImage& Source, int Bits);

// Work (true colour, or 8-bit indices into Like's colour table) in the
// storage of Like; true colour onto a palette takes the nearest colour.
QImage IntoFormatOf(const QImage& Work, const QImage& Like);

QImage MirrorLeftRight(const QImage& Source);
// Each target pixel takes the source pixel at floor(x * W / NewW).
QImage ResizeNearest(const QImage& Source, int Width, int Height);
// Smooth (bilinear) resampling to exactly Width x Height.
QImage Resample(const QImage& Source, int Width, int Height);
// 3 x 3 median of each colour channel; the border repeats the edge pixels.
QImage Median3x3(const QImage& Source);
