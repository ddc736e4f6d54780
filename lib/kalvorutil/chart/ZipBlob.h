#pragma once
// Pictures in blob fields, compressed or not, and whole streams compressed
// and expanded. The compressed form (all symbol pictures of the catalogue) is
// one zlib stream at the fastest level of the bitmap's BMP file image; the
// plain form is the BMP file image itself.
#include "platform/imaging/TBitmap.h"

#include <QByteArray>

class QIODevice;
class TBlobField;

// Compresses all of Plain, from position 0, into Zipped from position 0 on
// (zlib level 1, deflate, window bits 15, memory level 8, default strategy).
// Zipped is not truncated and afterwards stands behind the last byte written.
void ZipStream(QIODevice& Plain, QIODevice& Zipped);
// Expands Zipped, from position 0, into Plain from position 0 on, in chunks
// of 4096 bytes. Damaged or truncated data raises EDecompressionError.
void UnzipStream(QIODevice& Plain, QIODevice& Zipped);

// The blob bytes of a picture in the form Compress asks for; an empty
// bitmap gives no bytes in the plain form.
QByteArray BitmapBlobBytes(const TBitmap& Bitmap, bool Compress);

// Stores the bitmap in the field, which the caller has in edit or insert
// state and posts. A failure raises and leaves the field as it was.
void ZipBitmapToBlob(const TBitmap& Bitmap, TBlobField& Field, bool Compress);
// Loads the bitmap from the field. Both forms are read whatever Compressed
// says, since nothing in the blob marks the form and a caller passing the
// wrong flag would otherwise get a stale picture; an empty field gives an
// empty bitmap. Unreadable content raises and leaves the bitmap as it was.
void UnzipBlobToBitmap(TBitmap& Bitmap, TBlobField& Field, bool Compressed);
