/*
 * Moves bitmaps into and out of blob fields and packs or unpacks whole streams. Writing goes from
 * the bitmap to its file image, then optionally through compression, and into the field; reading
 * decodes either form.
 */
#include "lib/kalvorutil/chart/ZipBlob.h"

#include "platform/engine/TField.h"
#include "platform/imaging/Graphic.h"
#include "platform/imaging/Zlib.h"

#include <QIODevice>

namespace {

constexpr int FastestLevel = 1;

void Rewind(QIODevice& Device)
{
    // A device that cannot seek raises here, before any data is moved.
    if (!Device.seek(0))
        throw EInOutError(QStringLiteral("Der Datenstrom kann nicht auf den Anfang gesetzt werden."));
}

QString FieldSource(const TBlobField& Field)
{
    return QStringLiteral("Das Feld %1").arg(Field.FieldName());
}

}  // namespace

void ZipStream(QIODevice& Plain, QIODevice& Zipped)
{
    Rewind(Plain);
    Rewind(Zipped);
    DeflateDevice(Plain, Zipped, FastestLevel);
}

void UnzipStream(QIODevice& Plain, QIODevice& Zipped)
{
    Rewind(Plain);
    Rewind(Zipped);
    InflateDevice(Zipped, Plain);
}

QByteArray BitmapBlobBytes(const TBitmap& Bitmap, bool Compress)
{
    const QByteArray FileImage = Bitmap.SaveToBytes();
    return Compress ? Deflate(FileImage, FastestLevel) : FileImage;
}

void ZipBitmapToBlob(const TBitmap& Bitmap, TBlobField& Field, bool Compress)
{
    const QByteArray Bytes = BitmapBlobBytes(Bitmap, Compress);
    // No bytes are stored as a cleared field.
    if (Bytes.isEmpty())
        Field.Clear();
    else
        Field.SetBytes(Bytes);
}

void UnzipBlobToBitmap(TBitmap& Bitmap, TBlobField& Field, bool /*Compressed*/)
{
    // Decoding into a local keeps the target untouched if it raises; the target's own Transparent
    // setting outlives the new content.
    TBitmap Loaded = DecodeBlobPicture(Field.Bytes(), FieldSource(Field));
    Loaded.Transparent = Bitmap.Transparent;
    Bitmap = Loaded;
}
