/*
 * Decodes and encodes JPEG in memory, one scanline at a time, between libjpeg and a QImage. Fatal
 * library errors jump back into the calling function, which frees the libjpeg state and only then
 * raises EInvalidGraphic, so no C++ exception passes through C frames. Grey pictures travel as one
 * channel: decoding gives indices into a grey table, and encoding recognises such a table with
 * IsGreyPalette.
 */
#include "platform/imaging/JpegCodec.h"

#include "platform/imaging/Graphic.h"
#include "platform/imaging/PixelOps.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the call that set the jump buffer. The functions that set
// it construct every object with a destructor before the jump point.
struct ErrorManager {
    // Must stay the first member: ErrorExit casts the jpeg_error_mgr pointer back to ErrorManager.
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr Info)
{
    auto* Err = reinterpret_cast<ErrorManager*>(Info->err);
    // The text is formatted into the caller's frame, which still exists after the jump.
    Info->err->format_message(Info, Err->Message);
    std::longjmp(Err->Jump, 1);
}

// Drops warnings and trace messages; only what libjpeg reports through error_exit becomes an
// exception.
void Silence(j_common_ptr, int) {}

void InitErrors(ErrorManager& Err)
{
    // Fills in every callback, so the two replacements have to follow it.
    jpeg_std_error(&Err.Base);
    Err.Base.error_exit = ErrorExit;
    Err.Base.emit_message = Silence;
    Err.Message[0] = 0;
}

[[noreturn]] void Raise(const char* Message)
{
    throw EInvalidGraphic(QStringLiteral("Ungültiges JPEG-Bild: %1").arg(QString::fromLocal8Bit(Message)));
}

}  // namespace

// Format_Mono gives false even for black and white; an index image with an empty table gives true.
bool IsGreyPalette(const QImage& Image)
{
    if (Image.format() != QImage::Format_Indexed8)
        return false;
    for (QRgb C : Image.colorTable())
        if (qRed(C) != qGreen(C) || qGreen(C) != qBlue(C))
            return false;
    return true;
}

QImage DecodeJpeg(const QByteArray& Bytes, const TJpegLoadOptions& Options)
{
    QImage Result;
    jpeg_decompress_struct Info{};
    ErrorManager Err;
    InitErrors(Err);
    // Set before jpeg_create_decompress, which can already report an error.
    Info.err = &Err.Base;
    if (setjmp(Err.Jump)) {
        jpeg_destroy_decompress(&Info);
        Raise(Err.Message);
    }
    jpeg_create_decompress(&Info);
    jpeg_mem_src(&Info, reinterpret_cast<const unsigned char*>(Bytes.constData()), (unsigned long)Bytes.size());
    jpeg_read_header(&Info, TRUE);
    const bool Grey = Options.Grayscale || Info.jpeg_color_space == JCS_GRAYSCALE;
    if (!Grey && (Info.jpeg_color_space == JCS_CMYK || Info.jpeg_color_space == JCS_YCCK)) {
        // Raise throws past the setjmp branch, so the state is freed here first.
        jpeg_destroy_decompress(&Info);
        Raise("CMYK-Bilder werden nicht unterstützt");
    }
    // Colour space and scale take effect only between reading the header and starting. Scaled
    // sizes round up: a width of 1001 at 1/8 becomes 126.
    Info.out_color_space = Grey ? JCS_GRAYSCALE : JCS_RGB;
    Info.scale_num = 1;
    Info.scale_denom = unsigned(Options.ScaleDenominator);
    jpeg_start_decompress(&Info);
    Result = QImage(int(Info.output_width), int(Info.output_height),
                    Grey ? QImage::Format_Indexed8 : QImage::Format_RGB888);
    if (Grey)
        Result.setColorTable(GreyColorTable());
    while (Info.output_scanline < Info.output_height) {
        // Decoded straight into the image: RGB888 has libjpeg's byte order, and a grey byte is its
        // own index.
        JSAMPROW Row = Result.scanLine(int(Info.output_scanline));
        jpeg_read_scanlines(&Info, &Row, 1);
    }
    jpeg_finish_decompress(&Info);
    jpeg_destroy_decompress(&Info);
    return Result;
}

QByteArray EncodeJpeg(const QImage& Source, int Quality)
{
    const bool Grey = IsGreyPalette(Source);
    // The grey conversion goes through the colour table, so a table running from white to black
    // still gives the right values.
    const QImage Image = Source.convertToFormat(Grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    // Null and 0 make jpeg_mem_dest allocate with malloc, hence std::free instead of delete.
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;
    jpeg_compress_struct Info{};
    ErrorManager Err;
    InitErrors(Err);
    Info.err = &Err.Base;
    if (setjmp(Err.Jump)) {
        jpeg_destroy_compress(&Info);
        std::free(Buffer);
        Raise(Err.Message);
    }
    jpeg_create_compress(&Info);
    jpeg_mem_dest(&Info, &Buffer, &Size);
    Info.image_width = JDIMENSION(Image.width());
    Info.image_height = JDIMENSION(Image.height());
    // Channels and colour space come before jpeg_set_defaults, which derives its settings from
    // them.
    Info.input_components = Grey ? 1 : 3;
    Info.in_color_space = Grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, std::clamp(Quality, 1, 100), TRUE);
    jpeg_start_compress(&Info, TRUE);
    while (Info.next_scanline < Info.image_height) {
        JSAMPROW Row = const_cast<uchar*>(Image.constScanLine(int(Info.next_scanline)));
        jpeg_write_scanlines(&Info, &Row, 1);
    }
    jpeg_finish_compress(&Info);
    jpeg_destroy_compress(&Info);
    // Buffer and Size are final only after jpeg_finish_compress.
    QByteArray Out(reinterpret_cast<const char*>(Buffer), qsizetype(Size));
    std::free(Buffer);
    return Out;
}
