#pragma once
// The class library's bitmap on a QImage. The pixel format decides how the
// pixels are held and written: 1 bit as Format_Mono, 4 and 8 bits as
// Format_Indexed8 (a 4-bit picture with at most 16 colours), 15 and 16 bits as
// RGB555 and RGB565, 24 bits as RGB888, 32 bits, the device format and the
// custom format as RGB32 (ARGB32 when the picture brought an alpha channel).
#include <QImage>
#include <QPainter>

class QIODevice;

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

// Bits per pixel of a format as held in memory and written to a file; the
// device format counts as 24 bits (displays here are true colour), the custom
// one as 0. The other way round, every depth without a format of its own gives
// pfCustom and 0 gives pfDevice.
int BitsOfPixelFormat(TPixelFormat Format);
TPixelFormat PixelFormatOfBits(int Bits);

class TCanvas;

class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int Width, int Height, TPixelFormat Format = pfDevice);
    // Takes Image's pixels, converted into Format's depth.
    TBitmap(const QImage& Image, TPixelFormat Format);

    int Width() const { return Pixels.width(); }
    int Height() const { return Pixels.height(); }
    bool Empty() const { return Pixels.isNull(); }
    // Keeps the top-left pixels; new ones are 0 (black, or palette entry 0).
    // A new palette picture gets its depth's StandardPalette.
    void SetSize(int Width, int Height);
    void SetWidth(int Width) { SetSize(Width, Height()); }
    void SetHeight(int Height) { SetSize(Width(), Height); }

    TPixelFormat PixelFormat() const { return Format; }
    // Converts the pixels (see ConvertDepth).
    void SetPixelFormat(TPixelFormat Value);

    void Assign(const TBitmap& Source) { *this = Source; }
    void Clear();

    const QImage& Image() const { return Pixels; }
    // Replaces the pixels, converted into Format's depth.
    void SetImage(const QImage& Image, TPixelFormat Format);

    // Drawing on the bitmap. A palette picture is painted in true colour and
    // mapped back onto its own colour table when the canvas goes.
    TCanvas Canvas();

    // The library's automatic transparency: the colour of the bottom-left
    // pixel does not draw.
    bool Transparent = false;
    QRgb TransparentColor() const;
    // The picture ready for QPainter::drawImage: with Transparent set, every
    // pixel of the transparent colour has alpha 0.
    QImage ImageForDrawing() const;

    // The BMP file image; reading also recognises PNG, JPEG and our EMF by
    // their first bytes. An empty bitmap writes nothing, and nothing reads as
    // an empty bitmap.
    QByteArray SaveToBytes() const;
    void LoadFromBytes(const QByteArray& Bytes);
    // Reads from the current position to the end.
    void LoadFromStream(QIODevice& Stream);
    void SaveToStream(QIODevice& Stream) const;
    void LoadFromFile(const QString& FileName);
    void SaveToFile(const QString& FileName) const;

private:
    friend class TCanvas;
    QImage Pixels;
    TPixelFormat Format = pfDevice;
};

class TCanvas {
public:
    explicit TCanvas(TBitmap& Bitmap);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    QPainter* operator->() { return &Painter; }
    QPainter& operator*() { return Painter; }

private:
    TBitmap& Owner;
    QImage Work;
    bool PaintsOnCopy;
    QPainter Painter;
};
