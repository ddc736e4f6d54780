#pragma once
// Test pictures and pixel comparison shared by the imaging tests.
#include "platform/imaging/TBitmap.h"

#include <QImage>
#include <QString>

namespace ImagingTest {

// A picture in which every pixel differs from its neighbours and from the
// pixel mirrored left to right: red runs with x, green with y, blue with both.
inline QImage Pattern(int Width, int Height)
{
    QImage Image(Width, Height, QImage::Format_RGB32);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Image.setPixel(X, Y, qRgb((X * 37) % 256, (Y * 53) % 256, (X * 11 + Y * 7) % 256));
    return Image;
}

// Pattern held at Format's depth (palette pictures get the pattern mapped on
// their palette, which is what the comparisons then see).
inline TBitmap PatternBitmap(int Width, int Height, TPixelFormat Format)
{
    return TBitmap(Pattern(Width, Height), Format);
}

// Row-major R, G, B bytes in hex, the form Pillow's tobytes().hex() prints.
inline QString RgbHex(const QImage& Image)
{
    QByteArray Bytes;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X) {
            QRgb C = Image.pixel(X, Y);
            Bytes.append(char(qRed(C))).append(char(qGreen(C))).append(char(qBlue(C)));
        }
    return QString::fromLatin1(Bytes.toHex());
}

inline bool SamePixels(const QImage& A, const QImage& B)
{
    return A.size() == B.size() && RgbHex(A) == RgbHex(B);
}

// Python: prints width, height and the RGB pixels of the picture in argv[1].
inline const char* PillowPixels =
    "import sys\n"
    "from PIL import Image\n"
    "im = Image.open(sys.argv[1])\n"
    "print(im.format, im.mode, im.size[0], im.size[1])\n"
    "print(im.convert('RGB').tobytes().hex())\n";

}  // namespace ImagingTest
