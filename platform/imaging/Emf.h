#pragma once
// The Windows metafiles the program exchanges, written and read by our own
// small EMF code: a picture is one bitmap record.
#include "platform/imaging/TBitmap.h"

#include <QByteArray>

// EMR_HEADER (bounds in pixels, frame in 0.01 mm for a 96-dpi reference
// device), one EMR_STRETCHDIBITS of the picture at 0,0 at its own depth, and
// EMR_EOF.
QByteArray EncodeEmf(const TBitmap& Bitmap);
// The picture of a metafile made of bitmap records (EMR_STRETCHDIBITS,
// EMR_BITBLT, EMR_SETDIBITSTODEVICE). One record covering the bounds gives
// its bitmap at its own depth; several are put together at their places on
// a white picture of the bounds' size. Other records are ignored; a file
// without a bitmap record raises EInvalidGraphic.
TBitmap DecodeEmf(const QByteArray& Bytes);
