#pragma once
// Conversions between bitmaps and the imaging kit's bitmap, and picture file
// conversions. The kit is our imaging layer; its "compressed picture format"
// files (".cmp") hold JPEG for photographs and PNG for palette pictures.
// Every routine raises when its source cannot be read or its target cannot
// be written; a target file is replaced only by a complete new one.
#include "platform/imaging/TBitmap.h"

#include <QImage>
#include <QString>

class TPicture;
class TBlobField;

// The kit's bitmap: the pixels (held as TBitmap holds that depth) and the
// bits per pixel.
struct TLeadBitmap {
    QImage Pixels;
    int BitsPerPixel = 0;
};

// Bits of a pixel format: the device format counts as 24 (displays here are
// true colour), the custom one as 0; 0 gives the device format back and any
// depth without a format of its own the custom one.
int PFmtToInt(TPixelFormat Format);
TPixelFormat IntToPFmt(int Bits);

// Quality index 0 selects the kit's quality factor 2, any other value 63.
int QualityFactor(int QualityIndex);
// The JPEG quality of a kit quality factor (higher factor, more loss).
int JpegQualityOfFactor(int Factor);

// Bits 0 keeps the bitmap's own depth.
void BmpToLead(const TBitmap& Bitmap, TLeadBitmap& LeadBitmap, int Bits);
// Bitmap gets the pixel format IntToPFmt(Bits) and the kit bitmap's pixels.
void LeadToBmp(const TLeadBitmap& LeadBitmap, TBitmap& Bitmap, int Bits);

// Mirrors left to right in place at the bitmap's own depth; returns 0.
int ReverseBitmap(TBitmap& Bitmap);
// Factor > 0: shrinks to (width div Factor, height div Factor) by nearest
// neighbour at 24 bits; Factor <= 0 does nothing.
void ConvertBitMap(TBitmap& Bitmap, int Factor);

// Nothing happens when Source does not exist (see each routine).
void CopyIntoBMP(const QString& Source, const QString& Dest, int Bits);
void ConvertToWMF(const QString& Source, const QString& Dest);
// Source must exist; Dest becomes a 24-bit JPEG at the indexed quality.
void ConvertToJPG(const QString& Source, const QString& Dest, int QualityIndex);
void CopyIntoLead(const QString& Source, const QString& Dest, int Bits, int QualityIndex);
void CopyIntoLeadWithCompr(const QString& Source, const QString& Dest, int Bits, int QFactor);

// A missing file empties the picture's bitmap.
void LoadLeadInImage(const QString& FileName, TPicture& Picture);
// Bits 0 saves at the picture's own depth.
void SaveImageInLead(const TPicture& Picture, const QString& FileName, int Bits, int QualityIndex);
// A missing file clears the field; otherwise the field gets the picture as a
// BMP file image. The caller has the record in edit or insert state.
void LoadLeadInDB(const QString& FileName, TBlobField& Field);
// The field's picture (either blob form) saved as a ".cmp" file; an empty
// field raises.
void SaveDBInLead(TBlobField& Field, const QString& FileName, int Bits, int QualityIndex);
// The ".cmp" content of the bitmap at its own depth straight into the field.
void SaveBmpAsCmpInDb(const TBitmap& Bitmap, TBlobField& Field, int QualityIndex);
// The field's ".cmp" content into the bitmap at the stored depth; an empty
// field gives an empty bitmap.
void LoadCmpInDbAsBmp(TBitmap& Bitmap, TBlobField& Field);
