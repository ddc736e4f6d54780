#pragma once
// The class library's picture: a bitmap, or a loaded graphic (JPEG, PNG, our
// EMF) held as the bitmap it decodes to, remembering its kind so that saving
// writes the same kind again.
#include "platform/imaging/Graphic.h"
#include "platform/imaging/TBitmap.h"

class TPicture {
public:
    TBitmap& Bitmap() { return Bmp; }
    const TBitmap& Bitmap() const { return Bmp; }
    TGraphicKind Kind() const { return GraphicKind; }
    int Width() const { return Bmp.Width(); }
    int Height() const { return Bmp.Height(); }
    bool Empty() const { return Bmp.Empty(); }

    void Assign(const TPicture& Source) { *this = Source; }
    void Assign(const TBitmap& Source);
    void Clear();

    // The kind is taken from the content, never from the extension.
    void LoadFromFile(const QString& FileName);
    // BMP for a bitmap, JPEG at quality 90 (the library's default), PNG or EMF.
    void SaveToFile(const QString& FileName) const;

private:
    TBitmap Bmp;
    TGraphicKind GraphicKind = TGraphicKind::Bmp;
};
