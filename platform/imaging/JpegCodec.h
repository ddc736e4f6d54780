#pragma once
// JPEG through libjpeg: the photos, picture conversions and document images.
#include <QByteArray>
#include <QImage>

struct TJpegLoadOptions {
    bool Grayscale = false;
    // DCT scaling: 1, 2, 4 or 8 reduce width and height to 1/1 ... 1/8.
    int ScaleDenominator = 1;
};

// A grey JPEG (or any JPEG loaded with Grayscale) gives an 8-bit picture with
// a grey colour table, a colour JPEG an RGB888 picture. Damaged data raises
// EInvalidGraphic.
QImage DecodeJpeg(const QByteArray& Bytes, const TJpegLoadOptions& Options = {});
// Palette pictures whose colour table is grey are written as grey JPEGs,
// everything else as colour. Quality is clamped to 1...100.
QByteArray EncodeJpeg(const QImage& Image, int Quality);
// True for an 8-bit palette picture whose colours are all grey.
bool IsGreyPalette(const QImage& Image);
