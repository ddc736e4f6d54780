/*
 * Converts pictures between bitmaps, blob fields and files in several formats, with a chosen
 * colour depth and compression. A conversion to a file decodes the source, adjusts the depth and
 * encodes the result in memory before ReplacePictureFile is called, so a failure in those steps
 * leaves the target as it was. Quality choices run through QualityFactor and JpegQualityOfFactor.
 * Callers should note how a missing source is treated, because some functions skip it and others
 * empty their target.
 */
#include "lib/kalvorutil/chart/JXLeadTools.h"

#include "lib/kalvorutil/chart/ZipBlob.h"
#include "platform/engine/TField.h"
#include "platform/imaging/BmpCodec.h"
#include "platform/imaging/Emf.h"
#include "platform/imaging/Graphic.h"
#include "platform/imaging/JpegCodec.h"
#include "platform/imaging/PictureFile.h"
#include "platform/imaging/PixelOps.h"
#include "platform/imaging/TPicture.h"
#include "platform/os/FileNames.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Bits 0 means the source's own depth (a custom format counts as 24).
int EffectiveBits(int Bits, int Own)
{
    if (Bits == 0)
        Bits = Own == 0 ? 24 : Own;
    // Tested after 0 has been resolved, so that a depth without a pixel format is refused before
    // pixels are converted.
    if (IntToPFmt(Bits) == pfCustom)
        throw EInvalidGraphic(QStringLiteral("Eine Farbtiefe von %1 Bit wird nicht unterstützt.").arg(Bits));
    return Bits;
}

TBitmap AtBits(const TBitmap& Bitmap, int Bits)
{
    return TBitmap(Bitmap.Image(), IntToPFmt(EffectiveBits(Bits, PFmtToInt(Bitmap.PixelFormat()))));
}

void SaveCmpFile(const TBitmap& Bitmap, const QString& FileName, int Bits, int Factor)
{
    if (Bitmap.Empty())
        throw EInvalidGraphic(
            QStringLiteral("Kein Bild zum Speichern in \"%1\" vorhanden.").arg(NativePath(FileName)));
    // The arguments are evaluated first: a refused depth or a failed encoding raises before the
    // file is touched.
    ReplacePictureFile(FileName, EncodeCmp(AtBits(Bitmap, Bits), JpegQualityOfFactor(Factor)));
}

QString FieldSource(const TBlobField& Field)
{
    return QStringLiteral("Das Feld %1").arg(Field.FieldName());
}

}  // namespace

int PFmtToInt(TPixelFormat Format)
{
    return BitsOfPixelFormat(Format);
}

TPixelFormat IntToPFmt(int Bits)
{
    return PixelFormatOfBits(Bits);
}

// Index 0 leads to JPEG quality 95 and any other index to 75.
int QualityFactor(int QualityIndex)
{
    return QualityIndex == 0 ? 2 : 63;
}

int JpegQualityOfFactor(int Factor)
{
    // The kit's factor 2 (its finest) is JPEG quality 95, its factor 63 (the
    // stronger compression the program uses) quality 75; linear between and
    // beyond, kept within 10 to 100.
    const double Quality = 95.0 - (Factor - 2) * 20.0 / 61.0;
    // Factor 33 gives 84.8, rounded to 85. Factor 300 would give -2.7 and is raised to 10; factor
    // -20 would give 102.2 and is lowered to 100.
    return std::clamp(int(std::lround(Quality)), 10, 100);
}

void BmpToLead(const TBitmap& Bitmap, TLeadBitmap& LeadBitmap, int Bits)
{
    const int Target = EffectiveBits(Bits, PFmtToInt(Bitmap.PixelFormat()));
    LeadBitmap.Pixels = ConvertDepth(Bitmap.Image(), Target);
    // The depth reached is stored with the pixels, so that ReverseBitmap can hand it back to
    // LeadToBmp.
    LeadBitmap.BitsPerPixel = Target;
}

void LeadToBmp(const TLeadBitmap& LeadBitmap, TBitmap& Bitmap, int Bits)
{
    Bitmap.SetImage(LeadBitmap.Pixels, IntToPFmt(Bits));
}

int ReverseBitmap(TBitmap& Bitmap)
{
    TLeadBitmap Lead;
    // Depth 0 keeps the bitmap's own depth through the round trip, except that a custom format
    // comes back with 24 bits.
    BmpToLead(Bitmap, Lead, 0);
    Lead.Pixels = MirrorLeftRight(Lead.Pixels);
    LeadToBmp(Lead, Bitmap, Lead.BitsPerPixel);
    // The result is a constant 0; a failure shows as an exception and leaves Bitmap unassigned.
    return 0;
}

void ConvertBitMap(TBitmap& Bitmap, int Factor)
{
    // Keeps zero out of the divisions below and leaves the bitmap unchanged for negative factors.
    if (Factor <= 0)
        return;
    TLeadBitmap Lead;
    BmpToLead(Bitmap, Lead, 24);
    // Factor is a divisor: 640 x 480 with factor 4 becomes 160 x 120, and fractions are cut off.
    // The result has 24 bits whatever the depth was before, even with factor 1.
    Lead.Pixels = ResizeNearest(Lead.Pixels, Bitmap.Width() / Factor, Bitmap.Height() / Factor);
    LeadToBmp(Lead, Bitmap, 24);
}

void CopyIntoBMP(const QString& Source, const QString& Dest, int Bits)
{
    // A missing source is no error here, and an existing Dest stays as it is.
    if (!FileExistsNoCase(Source))
        return;
    const TBitmap Loaded = LoadGraphicFile(Source);
    ReplacePictureFile(Dest, AtBits(Loaded, Bits).SaveToBytes());
}

void ConvertToWMF(const QString& Source, const QString& Dest)
{
    if (!FileExistsNoCase(Source))
        return;
    ReplacePictureFile(Dest, EncodeEmf(LoadGraphicFile(Source)));
}

void ConvertToJPG(const QString& Source, const QString& Dest, int QualityIndex)
{
    // There is no check for a missing source, so that case is left to the loader.
    const TBitmap Loaded = LoadGraphicFile(Source);
    ReplacePictureFile(Dest, EncodeJpeg(ConvertDepth(Loaded.Image(), 24),
                                        JpegQualityOfFactor(QualityFactor(QualityIndex))));
}

void CopyIntoLead(const QString& Source, const QString& Dest, int Bits, int QualityIndex)
{
    if (!FileExistsNoCase(Source))
        return;
    TBitmap Loaded;
    // The extension of the name decides the route, in upper or lower case; the contents are not
    // examined here.
    if (QFileInfo(Source).suffix().toUpper() == QLatin1String("BMP")) {
        TPicture Picture;
        Picture.LoadFromFile(Source);
        Loaded = Picture.GetBitmap();
    } else {
        Loaded = LoadGraphicFile(Source);
    }
    SaveCmpFile(Loaded, Dest, Bits, QualityFactor(QualityIndex));
}

void CopyIntoLeadWithCompr(const QString& Source, const QString& Dest, int Bits, int QFactor)
{
    if (!FileExistsNoCase(Source))
        return;
    SaveCmpFile(LoadGraphicFile(Source), Dest, Bits, QFactor);
}

void LoadLeadInImage(const QString& FileName, TPicture& Picture)
{
    // A missing file empties the picture, so an earlier one does not stay visible.
    Picture.SetBitmap(FileExistsNoCase(FileName) ? LoadGraphicFile(FileName) : TBitmap());
}

void SaveImageInLead(const TPicture& Picture, const QString& FileName, int Bits, int QualityIndex)
{
    SaveCmpFile(Picture.GetBitmap(), FileName, Bits, QualityFactor(QualityIndex));
}

void LoadLeadInDB(const QString& FileName, TBlobField& Field)
{
    if (!FileExistsNoCase(FileName)) {
        Field.Clear();
        return;
    }
    // The field receives the decoded picture saved anew as a bitmap, not the bytes of the file.
    Field.SetBytes(LoadGraphicFile(FileName).SaveToBytes());
}

void SaveDBInLead(TBlobField& Field, const QString& FileName, int Bits, int QualityIndex)
{
    SaveCmpFile(DecodeBlobPicture(Field.Bytes(), FieldSource(Field)), FileName, Bits, QualityFactor(QualityIndex));
}

void SaveBmpAsCmpInDb(const TBitmap& Bitmap, TBlobField& Field, int QualityIndex)
{
    if (Bitmap.Empty())
        throw EInvalidGraphic(QStringLiteral("Kein Bild zum Speichern in %1 vorhanden.").arg(FieldSource(Field)));
    // The bitmap is encoded at the depth it has; unlike the file variants, this function takes no
    // depth.
    Field.SetBytes(EncodeCmp(Bitmap, JpegQualityOfFactor(QualityFactor(QualityIndex))));
}

void LoadCmpInDbAsBmp(TBitmap& Bitmap, TBlobField& Field)
{
    const QByteArray Bytes = Field.Bytes();
    // An empty field yields an empty bitmap. Decoding goes into a local, so Bitmap keeps its old
    // picture if the data cannot be decoded.
    TBitmap Loaded = Bytes.isEmpty() ? TBitmap() : DecodeGraphic(Bytes, FieldSource(Field));
    // The assignment below replaces the whole object, so the caller's Transparent setting is
    // carried over first.
    Loaded.Transparent = Bitmap.Transparent;
    Bitmap = Loaded;
}
