#pragma once
// Our own BMP codec: the depths the Parts keep (4 and 15 bits among them)
// survive a write and a read, which Qt's BMP handler does not promise.
#include <QByteArray>
#include <QImage>

// A complete file image: "BM", BITMAPINFOHEADER, the colour table for 1, 4
// and 8 bits, rows bottom-up, each padded to 4 bytes. 15 bits are written as
// 16-bit BI_RGB (5-5-5), 16 bits as BI_BITFIELDS with 5-6-5 masks. Image is
// converted to Bits first where it is not already held that way.
QByteArray EncodeBmp(const QImage& Image, int Bits);

struct TDecodedBmp {
    QImage Image;
    int Bits = 0;
};

// Reads what EncodeBmp writes, top-down files and BI_BITFIELDS at 16 and
// 32 bits too; RLE compression and damaged files raise EInvalidGraphic.
TDecodedBmp DecodeBmp(const QByteArray& Bytes);
