#pragma once
// Picture files and byte images by content: BMP, JPEG, PNG and our EMF are
// told apart by their first bytes, never by a file's extension.
#include "platform/imaging/TBitmap.h"
#include "platform/os/Exception.h"

#include <QByteArray>
#include <QString>

// A picture that cannot be read (unknown content, damaged or unsupported).
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

enum class TGraphicFormat { Unknown, Bmp, Jpeg, Png, Emf };

TGraphicFormat SniffGraphic(const QByteArray& Head);

// Decodes any of the four kinds. Source names the file or field in the
// message of the EInvalidGraphic raised for anything else.
TBitmap DecodeGraphic(const QByteArray& Bytes, const QString& Source);
// The picture of a blob field in either of its forms, told apart by the first
// bytes: a zlib stream of a picture file image (the compressed form), or the
// picture file image itself. No bytes give an empty bitmap; anything else
// raises (EDecompressionError, or EInvalidGraphic naming Source).
TBitmap DecodeBlobPicture(const QByteArray& Bytes, const QString& Source);

// Reads and decodes a file; a missing or unreadable file raises EFOpenError.
// Kind (when given) receives what the content was.
TBitmap LoadGraphicFile(const QString& FileName, TGraphicFormat* Kind = nullptr);

// A 4-bit picture is written with 8-bit indices (Qt's writer knows no other)
// and a text chunk "Bits" = "4" that reading honours.
QByteArray EncodePng(const QImage& Image, int Bits = 0);

// The files the Parts name ".cmp" keep their names; their content is JPEG for
// photographs (more than 8 bits, and 8-bit grey pictures) and PNG for palette
// pictures of 1, 4 or 8 bits. JpegQuality is 1 to 100.
QByteArray EncodeCmp(const TBitmap& Bitmap, int JpegQuality);
