#include "platform/imaging/TPicture.h"

#include "platform/imaging/Emf.h"
#include "platform/imaging/JpegCodec.h"
#include "platform/imaging/PictureFile.h"

namespace {

constexpr int DefaultJpegQuality = 90;

}  // namespace

void TPicture::Assign(const TBitmap& Source)
{
    Bmp = Source;
    GraphicKind = TGraphicKind::Bmp;
}

void TPicture::Clear()
{
    Bmp.Clear();
    GraphicKind = TGraphicKind::Bmp;
}

void TPicture::LoadFromFile(const QString& FileName)
{
    TGraphicKind Loaded = TGraphicKind::Unknown;
    Bmp = LoadGraphicFile(FileName, &Loaded);
    GraphicKind = Loaded;
}

void TPicture::SaveToFile(const QString& FileName) const
{
    switch (GraphicKind) {
    case TGraphicKind::Jpeg: ReplacePictureFile(FileName, EncodeJpeg(Bmp.Image(), DefaultJpegQuality)); break;
    case TGraphicKind::Png: ReplacePictureFile(FileName, EncodePng(Bmp.Image())); break;
    case TGraphicKind::Emf: ReplacePictureFile(FileName, EncodeEmf(Bmp)); break;
    default: Bmp.SaveToFile(FileName);
    }
}
