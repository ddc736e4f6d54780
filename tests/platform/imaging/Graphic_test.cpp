#include "platform/imaging/Graphic.h"

#include "platform/imaging/BmpCodec.h"
#include "platform/imaging/Emf.h"
#include "platform/imaging/JpegCodec.h"
#include "platform/imaging/TPicture.h"
#include "tests/platform/imaging/ImagingTestSupport.h"
#include "tests/support/TempTree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ImagingTest;

TEST(Graphic, KindComesFromTheFirstBytes)
{
    const TBitmap Bmp = PatternBitmap(4, 3, pf24bit);
    const struct {
        const char* Name;
        QByteArray Bytes;
        TGraphicKind Kind;
    } Rows[] = {{"bmp", Bmp.SaveToBytes(), TGraphicKind::Bmp},
                {"jpeg", EncodeJpeg(Bmp.Image(), 80), TGraphicKind::Jpeg},
                {"png", EncodePng(Bmp.Image()), TGraphicKind::Png},
                {"emf", EncodeEmf(Bmp), TGraphicKind::Emf},
                // the old kit's own format, and plain text
                {"lead", QByteArray("LEAD\x00\x00\x01\x02", 8), TGraphicKind::Unknown},
                {"text", QByteArray("Hallo"), TGraphicKind::Unknown},
                {"empty", QByteArray(), TGraphicKind::Unknown}};
    for (const auto& R : Rows)
        EXPECT_EQ(SniffGraphic(R.Bytes), R.Kind) << R.Name;
}

TEST(Graphic, FileOfUnknownContentRaisesAnErrorNamingTheFile)
{
    TempTree Tree;
    const QString Path = Tree.Path(QStringLiteral("Photo1_12.cmp"));
    WriteFileBytes(Path, QByteArray("LEAD\x00\x01 not a picture", 20));
    try {
        LoadGraphicFile(Path);
        FAIL() << "no error";
    } catch (const EInvalidGraphic& E) {
        EXPECT_TRUE(E.Message().contains(Path)) << E.what();
    }
    EXPECT_THROW(LoadGraphicFile(Tree.Path(QStringLiteral("missing.cmp"))), EFOpenError);
}

TEST(Graphic, LoadingDecidesByContentNotByExtension)
{
    TempTree Tree;
    const TBitmap Photo = PatternBitmap(12, 9, pf24bit);
    const QString Path = Tree.Path(QStringLiteral("scan.bmp"));
    WriteFileBytes(Path, EncodePng(Photo.Image()));
    TPicture Picture;
    Picture.LoadFromFile(Path);
    EXPECT_EQ(Picture.Kind(), TGraphicKind::Png);
    EXPECT_TRUE(SamePixels(Picture.Bitmap().Image(), Photo.Image()));
}

TEST(Graphic, CmpContentIsJpegForPhotosAndGreyAndPngForPalettes)
{
    const QImage Photo = Pattern(16, 16);
    QImage GreyImage(16, 16, QImage::Format_Indexed8);
    GreyImage.setColorTable({qRgb(0, 0, 0), qRgb(128, 128, 128)});
    GreyImage.fill(1);
    const struct {
        const char* Name;
        TBitmap Bitmap;
        TGraphicKind Kind;
        TPixelFormat ReadBack;
    } Rows[] = {{"24 bits", TBitmap(Photo, pf24bit), TGraphicKind::Jpeg, pf24bit},
                {"32 bits", TBitmap(Photo, pf32bit), TGraphicKind::Jpeg, pf24bit},
                {"grey 8 bits", TBitmap(GreyImage, pf8bit), TGraphicKind::Jpeg, pf8bit},
                {"palette 8 bits", TBitmap(Photo, pf8bit), TGraphicKind::Png, pf8bit},
                {"palette 4 bits", TBitmap(Photo, pf4bit), TGraphicKind::Png, pf4bit},
                {"1 bit", TBitmap(Photo, pf1bit), TGraphicKind::Png, pf1bit}};
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Name);
        const QByteArray Cmp = EncodeCmp(R.Bitmap, 90);
        EXPECT_EQ(SniffGraphic(Cmp), R.Kind);
        const TBitmap Back = DecodeGraphic(Cmp, QStringLiteral("test"));
        EXPECT_EQ(Back.PixelFormat(), R.ReadBack);
        if (R.Kind == TGraphicKind::Png) {
            EXPECT_TRUE(SamePixels(Back.Image(), R.Bitmap.Image()));
        }
    }
}
