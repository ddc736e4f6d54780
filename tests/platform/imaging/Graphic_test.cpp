/*
 * Tests that pictures are recognised by their bytes and come through loading and saving with their
 * pixels and depth. SniffGraphic names the format, LoadGraphicFile and TPicture decode files
 * whatever their extension says, and EncodeCmp picks JPEG or PNG by the kind of bitmap. Sample
 * files are made with the codecs of the same library and written to a temporary folder.
 */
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
        TGraphicFormat Kind;
    } Rows[] = {{"bmp", Bmp.SaveToBytes(), TGraphicFormat::Bmp},
                {"jpeg", EncodeJpeg(Bmp.Image(), 80), TGraphicFormat::Jpeg},
                {"png", EncodePng(Bmp.Image()), TGraphicFormat::Png},
                {"emf", EncodeEmf(Bmp), TGraphicFormat::Emf},
                // the old kit's own format, and plain text
                {"lead", QByteArray("LEAD\x00\x00\x01\x02", 8), TGraphicFormat::Unknown},
                {"text", QByteArray("Hallo"), TGraphicFormat::Unknown},
                {"empty", QByteArray(), TGraphicFormat::Unknown}};
    for (const auto& R : Rows)
        EXPECT_EQ(SniffGraphic(R.Bytes), R.Kind) << R.Name;
}

TEST(Graphic, FileOfUnknownContentRaisesAnErrorNamingTheFile)
{
    TempTree Tree;
    const QString Path = Tree.Path(QStringLiteral("Photo1_12.cmp"));
    // The explicit length is needed because the text contains a zero byte, at which a plain C
    // string would end.
    WriteFileBytes(Path, QByteArray("LEAD\x00\x01 not a picture", 20));
    try {
        LoadGraphicFile(Path);
        FAIL() << "no error";
    } catch (const EInvalidGraphic& E) {
        EXPECT_TRUE(E.Message().contains(Path)) << E.what();
    }
    // A file that cannot be opened is reported by another exception type than one with unknown
    // content.
    EXPECT_THROW(LoadGraphicFile(Tree.Path(QStringLiteral("missing.cmp"))), EFOpenError);
}

TEST(Graphic, LoadingDecidesByContentNotByExtension)
{
    TempTree Tree;
    const TBitmap Drawing = PatternBitmap(12, 9, pf4bit);
    const QString Path = Tree.Path(QStringLiteral("scan.bmp"));
    WriteFileBytes(Path, EncodePng(Drawing.Image(), 4));
    // Starts as Unknown, so the Png expected below can only have been set by the call.
    TGraphicFormat Format = TGraphicFormat::Unknown;
    EXPECT_TRUE(SamePixels(LoadGraphicFile(Path, &Format).Image(), Drawing.Image()));
    EXPECT_EQ(Format, TGraphicFormat::Png);

    TPicture Picture;
    Picture.LoadFromFile(Path);
    EXPECT_EQ(Picture.Kind(), TGraphicKind::Bitmap);
    EXPECT_EQ(Picture.PixelFormat(), pf4bit);
    // Puts EMF data under the same .bmp name. The picture that already holds a bitmap must change
    // its kind on loading, and Image() must still give the pixels.
    WriteFileBytes(Path, EncodeEmf(Drawing));
    Picture.LoadFromFile(Path);
    EXPECT_EQ(Picture.Kind(), TGraphicKind::Metafile);
    EXPECT_TRUE(SamePixels(Picture.Image(), Drawing.Image()));
}

TEST(Graphic, PictureSavedAsBmpKeepsItsPixelFormat)
{
    TempTree Tree;
    TPicture Picture;
    Picture.SetBitmap(PatternBitmap(10, 6, pf4bit));
    const QString Path = Tree.Path(QStringLiteral("out.bmp"));
    Picture.SaveToFile(Path);
    // Reads the depth from the saved file itself; a writer that went through a 24-bit image would
    // show 24 here.
    EXPECT_EQ(DecodeBmp(ReadFileBytes(Path)).Bits, 4);
}

TEST(Graphic, CmpContentIsJpegForPhotosAndGreyAndPngForPalettes)
{
    const QImage Photo = Pattern(16, 16);
    QImage GreyImage(16, 16, QImage::Format_Indexed8);
    // Both colours have equal red, green and blue. That sets this picture apart from the palette
    // one of the same 8 bits, which has to become PNG.
    GreyImage.setColorTable({qRgb(0, 0, 0), qRgb(128, 128, 128)});
    GreyImage.fill(1);
    const struct {
        const char* Name;
        TBitmap Bitmap;
        TGraphicFormat Kind;
        // The depth after decoding can differ from the one put in: JPEG has no fourth channel
        // here, so 32 bits come back as 24, while grey stays at 8.
        TPixelFormat ReadBack;
    } Rows[] = {{"24 bits", TBitmap(Photo, pf24bit), TGraphicFormat::Jpeg, pf24bit},
                {"32 bits", TBitmap(Photo, pf32bit), TGraphicFormat::Jpeg, pf24bit},
                {"grey 8 bits", TBitmap(GreyImage, pf8bit), TGraphicFormat::Jpeg, pf8bit},
                {"palette 8 bits", TBitmap(Photo, pf8bit), TGraphicFormat::Png, pf8bit},
                {"palette 4 bits", TBitmap(Photo, pf4bit), TGraphicFormat::Png, pf4bit},
                {"1 bit", TBitmap(Photo, pf1bit), TGraphicFormat::Png, pf1bit}};
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Name);
        const QByteArray Cmp = EncodeCmp(R.Bitmap, 90);
        EXPECT_EQ(SniffGraphic(Cmp), R.Kind);
        const TBitmap Back = DecodeGraphic(Cmp, QStringLiteral("test"));
        EXPECT_EQ(Back.PixelFormat(), R.ReadBack);
        // JPEG loses detail, so exact pixels can be asked only of the PNG rows.
        if (R.Kind == TGraphicFormat::Png) {
            EXPECT_TRUE(SamePixels(Back.Image(), R.Bitmap.Image()));
        }
    }
}
