/*
 * Checks the conversions between bitmaps, picture files and blob fields. The pixel depth decides
 * how a .cmp is stored: 24-bit pictures as JPEG, those of 8 bits or fewer as PNG. A requested
 * depth of 0 means the picture's own. The extension says nothing about the content, so the tests
 * look at the stored bytes, decode them again or let Python read them. Missing sources, empty
 * pictures and writes that break off have their own cases.
 */
#include "lib/kalvorutil/chart/JXLeadTools.h"

#include "lib/kalvorutil/chart/ZipBlob.h"
#include "platform/imaging/BmpCodec.h"
#include "platform/imaging/Emf.h"
#include "platform/imaging/Graphic.h"
#include "platform/imaging/JpegCodec.h"
#include "platform/imaging/TPicture.h"
#include "tests/lib/kalvorutil/chart/BlobFixture.h"
#include "tests/platform/imaging/ImagingTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Python.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace ImagingTest;

namespace {

// A photograph-like picture: smooth gradients with fine detail.
QImage Photo(int W, int H)
{
    QImage Image(W, H, QImage::Format_RGB32);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            Image.setPixel(X, Y, qRgb(X * 255 / W, Y * 255 / H, ((X * Y) % 17) * 15));
    return Image;
}

TPicture PictureOf(const TBitmap& Bitmap)
{
    TPicture P;
    P.SetBitmap(Bitmap);
    return P;
}

}  // namespace

TEST(JXLeadTools, PixelFormatsAndBits)
{
    const struct {
        TPixelFormat Format;
        int Bits;
    } Rows[] = {{pf1bit, 1}, {pf4bit, 4}, {pf8bit, 8}, {pf15bit, 15}, {pf16bit, 16}, {pf24bit, 24}, {pf32bit, 32}};
    for (const auto& R : Rows) {
        EXPECT_EQ(PFmtToInt(R.Format), R.Bits);
        EXPECT_EQ(IntToPFmt(R.Bits), R.Format);
    }
    // These do not convert back: pfDevice counts as 24 bits, but 24 gives pf24bit, and pfDevice is
    // the answer for 0. A depth without a format of its own, such as 12, gives pfCustom.
    EXPECT_EQ(PFmtToInt(pfDevice), 24);
    EXPECT_EQ(PFmtToInt(pfCustom), 0);
    EXPECT_EQ(IntToPFmt(0), pfDevice);
    EXPECT_EQ(IntToPFmt(12), pfCustom);
}

// A larger factor means lower JPEG quality. Index 0 leads to factor 2 and quality 95, index 1 to
// factor 63 and quality 75.
TEST(JXLeadTools, QualityIndexAndFactor)
{
    EXPECT_EQ(QualityFactor(0), 2);
    EXPECT_EQ(QualityFactor(1), 63);
    const struct {
        // Factor 33 lies about half way between 2 and 63 and gives 85, half way between 95 and 75.
        // Far outside the range the quality stops at 100 and at 10.
        int Factor, Quality;
    } Rows[] = {{2, 95}, {63, 75}, {0, 96}, {33, 85}, {200, 30}, {255, 12}, {1000, 10}, {-100, 100}};
    for (const auto& R : Rows)
        EXPECT_EQ(JpegQualityOfFactor(R.Factor), R.Quality) << R.Factor;
}

TEST(JXLeadTools, ReverseTwiceGivesThePixelsBackAtTheSameDepth)
{
    for (TPixelFormat F : {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(int(F));
        // Seven pixels do not fill whole bytes at 1 or 4 bits, so a reversal that also turned the
        // unused bits at the row's end would shift the picture.
        TBitmap Bmp = PatternBitmap(7, 3, F);
        const QImage Before = Bmp.Image();
        EXPECT_EQ(ReverseBitmap(Bmp), 0);
        EXPECT_EQ(Bmp.PixelFormat(), F);
        // In a row of seven, column 0 must now hold what column 6 held.
        EXPECT_EQ(Bmp.Image().pixel(0, 2), Before.pixel(6, 2));
        ReverseBitmap(Bmp);
        EXPECT_TRUE(SamePixels(Bmp.Image(), Before));
    }
}

TEST(JXLeadTools, ConvertBitMapShrinksByTheFactorAt24Bits)
{
    TBitmap Bmp = PatternBitmap(100, 50, pf8bit);
    ConvertBitMap(Bmp, 3);
    // Whole-number division: 100 / 3 gives 33 and 50 / 3 gives 16. The result has 24 bits although
    // the source had 8.
    EXPECT_EQ(Bmp.Width(), 33);
    EXPECT_EQ(Bmp.Height(), 16);
    EXPECT_EQ(Bmp.PixelFormat(), pf24bit);
    TBitmap Kept = PatternBitmap(10, 10, pf8bit);
    // A factor of 0 leaves both the size and the depth alone, so no division by it takes place.
    ConvertBitMap(Kept, 0);
    EXPECT_EQ(Kept.Width(), 10);
    EXPECT_EQ(Kept.PixelFormat(), pf8bit);
}

TEST(JXLeadTools, KitBitmapCarriesTheRequestedDepth)
{
    TLeadBitmap Lead;
    BmpToLead(PatternBitmap(5, 5, pf24bit), Lead, 8);
    EXPECT_EQ(Lead.BitsPerPixel, 8);
    EXPECT_EQ(Lead.Pixels.format(), QImage::Format_Indexed8);
    TBitmap Back;
    LeadToBmp(Lead, Back, 8);
    EXPECT_EQ(Back.PixelFormat(), pf8bit);
    // Compared with the 8-bit form and not with the source, since going from 24 to 8 bits may
    // already change colours.
    EXPECT_TRUE(SamePixels(Back.Image(), Lead.Pixels));
    // The same Lead is filled again, now with depth 0, and takes over the source's 4 bits.
    BmpToLead(PatternBitmap(5, 5, pf4bit), Lead, 0);
    EXPECT_EQ(Lead.BitsPerPixel, 4);
}

class LeadFiles : public BlobFixture {
protected:
    QString P(const QString& Name) const { return Tree.Path(Name); }
};

TEST_F(LeadFiles, PhotoIsStoredAsJpegAndQualityIndexOneIsSmaller)
{
    const TPicture Picture = PictureOf(TBitmap(Photo(120, 90), pf24bit));
    // Depth 0 takes the picture's own 24 bits, hence JPEG. The two files differ in the quality
    // index alone, which makes the sizes comparable.
    SaveImageInLead(Picture, P(QStringLiteral("Photo1_11.cmp")), 0, 0);
    SaveImageInLead(Picture, P(QStringLiteral("Photo1_12.cmp")), 0, 1);
    // An independent decoder confirms that the .cmp files are ordinary JPEGs of full size and
    // colour.
    const QStringList Out = QString::fromLatin1(RunPython(QStringLiteral(
        "import sys\nfrom PIL import Image\n"
        "for p in sys.argv[1:]:\n"
        "    im = Image.open(p)\n"
        "    print(im.format, im.mode, im.size[0], im.size[1])\n"),
        {P(QStringLiteral("Photo1_11.cmp")), P(QStringLiteral("Photo1_12.cmp"))})).trimmed().split('\n');
    EXPECT_EQ(Out, (QStringList{QStringLiteral("JPEG RGB 120 90"), QStringLiteral("JPEG RGB 120 90")}));
    EXPECT_LT(ReadFileBytes(P(QStringLiteral("Photo1_12.cmp"))).size(),
              ReadFileBytes(P(QStringLiteral("Photo1_11.cmp"))).size());
}

TEST_F(LeadFiles, PalettePicturesAreStoredAsPngAtTheirDepth)
{
    // The last two rows reduce a 24-bit picture, which shows that the requested depth chooses PNG,
    // not the depth of the source.
    const struct {
        TPixelFormat Source;
        int Bits;
    } Rows[] = {{pf8bit, 8}, {pf8bit, 0}, {pf24bit, 4}, {pf24bit, 1}};
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Bits);
        const TBitmap Bmp = PatternBitmap(20, 10, R.Source);
        const QString Path = P(QStringLiteral("zeichnung.cmp"));
        SaveImageInLead(PictureOf(Bmp), Path, R.Bits, 0);
        EXPECT_EQ(SniffGraphic(ReadFileBytes(Path)), TGraphicFormat::Png);
        TPicture Back;
        LoadLeadInImage(Path, Back);
        EXPECT_EQ(Back.PixelFormat(), IntToPFmt(R.Bits ? R.Bits : 8));
        // Pixels are compared where the depth stays at 8. The reduction to 4 or 1 bits loses
        // colours, so there the format is all that can be checked.
        if (R.Bits == 8 || R.Bits == 0) {
            EXPECT_TRUE(SamePixels(Back.Image(), Bmp.Image()));
        }
    }
}

TEST_F(LeadFiles, MissingAndUnreadableFiles)
{
    // Starts with a filled picture, to show that loading a missing file empties it and does not
    // leave the old picture standing.
    TPicture Picture = PictureOf(PatternBitmap(4, 4, pf24bit));
    LoadLeadInImage(P(QStringLiteral("fehlt.cmp")), Picture);
    EXPECT_TRUE(Picture.GetBitmap().Empty());

    const QString Old = P(QStringLiteral("alt.cmp"));
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end: 6 bytes of header and 15 of text make 21.
    WriteFileBytes(Old, QByteArray("LEAD\0\x01old kit content", 21));
    try {
        LoadLeadInImage(Old, Picture);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& E) {
        EXPECT_TRUE(E.Message().contains(QDir::toNativeSeparators(Old))) << E.what();
    }

    // Routines that test for the source first do nothing without one.
    const QString Nothing = P(QStringLiteral("fehlt.bmp"));
    CopyIntoBMP(Nothing, P(QStringLiteral("a.bmp")), 24);
    ConvertToWMF(Nothing, P(QStringLiteral("a.emf")));
    CopyIntoLead(Nothing, P(QStringLiteral("a.cmp")), 24, 0);
    CopyIntoLeadWithCompr(Nothing, P(QStringLiteral("b.cmp")), 24, 2);
    // None of the four calls may create its target, not even as an empty file.
    EXPECT_EQ(QDir(Tree.Root()).entryList({QStringLiteral("a.*"), QStringLiteral("b.*")}, QDir::Files), QStringList());
    // ConvertToJPG opens its source without testing for it, so here the missing file does reach
    // the caller as an error.
    EXPECT_THROW(ConvertToJPG(Nothing, P(QStringLiteral("a.jpg")), 0), EFOpenError);
}

TEST_F(LeadFiles, AFailedSaveKeepsTheOldPhotoAndLeavesNoTemporaryFile)
{
    const QString Path = P(QStringLiteral("Photo7_11.cmp"));
    const TPicture Picture = PictureOf(TBitmap(Photo(200, 150), pf24bit));
    SaveImageInLead(Picture, Path, 24, 0);
    const QByteArray Old = ReadFileBytes(Path);
    const TPicture Other = PictureOf(TBitmap(Photo(400, 300), pf24bit));
    try {
        // Half the old file's size is too little for a picture with four times the pixels, so the
        // write starts and then breaks off. The limit ends with the block.
        FileSizeLimit Full(rlim_t(Old.size() / 2));
        SaveImageInLead(Other, Path, 24, 0);
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError& E) {
        EXPECT_TRUE(E.Message().contains(QStringLiteral("Photo7_11.cmp"))) << E.what();
    }
    EXPECT_EQ(ReadFileBytes(Path), Old);
    EXPECT_EQ(QDir(Tree.Root()).entryList(QDir::Files), QStringList{QStringLiteral("Photo7_11.cmp")});
    // An empty picture is refused before the target is touched, so the old photo survives this as
    // well.
    EXPECT_THROW(SaveImageInLead(TPicture(), Path, 24, 0), EInvalidGraphic);
    EXPECT_EQ(ReadFileBytes(Path), Old);
}

TEST_F(LeadFiles, FileConversions)
{
    const TBitmap Source = PatternBitmap(30, 20, pf8bit);
    // The source format must be recognised with an upper-case extension too. The source has 8
    // bits, yet the requested 24 make the target a JPEG.
    for (const char* Name : {"scan.bmp", "SCAN.BMP", "scan.jpg"}) {
        SCOPED_TRACE(Name);
        const QString In = P(QString::fromLatin1(Name));
        WriteFileBytes(In, QString::fromLatin1(Name).endsWith(QLatin1String("jpg")) ? EncodeJpeg(Source.Image(), 90)
                                                                                   : Source.SaveToBytes());
        const QString Out = P(QStringLiteral("scan.cmp"));
        CopyIntoLead(In, Out, 24, 0);
        EXPECT_EQ(SniffGraphic(ReadFileBytes(Out)), TGraphicFormat::Jpeg);
        // Removes the source after each round, so that scan.bmp cannot be found in place of
        // SCAN.BMP.
        QFile::remove(In);
    }
    const QString Bmp = P(QStringLiteral("quelle.bmp"));
    WriteFileBytes(Bmp, Source.SaveToBytes());
    CopyIntoBMP(Bmp, P(QStringLiteral("ziel.bmp")), 24);
    const TDecodedBmp Converted = DecodeBmp(ReadFileBytes(P(QStringLiteral("ziel.bmp"))));
    // Raising 8 bits to 24 loses nothing, so the pixels can be compared exactly.
    EXPECT_EQ(Converted.Bits, 24);
    EXPECT_TRUE(SamePixels(Converted.Image, Source.Image()));
    ConvertToWMF(Bmp, P(QStringLiteral("ziel.emf")));
    EXPECT_TRUE(SamePixels(DecodeEmf(ReadFileBytes(P(QStringLiteral("ziel.emf")))).Image(), Source.Image()));
    ConvertToJPG(Bmp, P(QStringLiteral("ziel.jpg")), 1);
    EXPECT_EQ(DecodeJpeg(ReadFileBytes(P(QStringLiteral("ziel.jpg")))).format(), QImage::Format_RGB888);
    CopyIntoLeadWithCompr(Bmp, P(QStringLiteral("ziel.cmp")), 0, 63);
    EXPECT_EQ(SniffGraphic(ReadFileBytes(P(QStringLiteral("ziel.cmp")))), TGraphicFormat::Png);  // own 8 bits
}

TEST_F(LeadFiles, FieldRoutines)
{
    const TBitmap Bmp = PatternBitmap(16, 12, pf8bit);
    const QString Cmp = P(QStringLiteral("symbol.cmp"));
    WriteFileBytes(Cmp, EncodeCmp(Bmp, 90));
    // The field receives a BMP, recognised by its first two bytes, whatever form the file had.
    LoadLeadInDB(Cmp, Symbol());
    EXPECT_TRUE(Symbol().Bytes().startsWith("BM"));
    SaveDBInLead(Symbol(), P(QStringLiteral("wieder.cmp")), 24, 0);
    EXPECT_EQ(SniffGraphic(ReadFileBytes(P(QStringLiteral("wieder.cmp")))), TGraphicFormat::Jpeg);
    ZipBitmapToBlob(Bmp, Symbol(), true);  // the compressed form is read as well
    SaveDBInLead(Symbol(), P(QStringLiteral("wieder.cmp")), 0, 0);
    EXPECT_EQ(SniffGraphic(ReadFileBytes(P(QStringLiteral("wieder.cmp")))), TGraphicFormat::Png);

    // The field still holds the compressed bitmap at this point, so a missing file clears it and
    // does not just leave it alone.
    LoadLeadInDB(P(QStringLiteral("fehlt.cmp")), Symbol());
    EXPECT_TRUE(Symbol().IsNull());
    EXPECT_THROW(SaveDBInLead(Symbol(), P(QStringLiteral("leer.cmp")), 24, 0), EInvalidGraphic);
    // The null field is noticed before the target is created, so no empty file remains.
    EXPECT_FALSE(QFile::exists(P(QStringLiteral("leer.cmp"))));

    // Here the field holds the encoded picture itself, not a BMP. With 8 bits that is PNG, which
    // loses nothing, so the pixels come back exactly.
    SaveBmpAsCmpInDb(Bmp, Symbol(), 1);
    EXPECT_EQ(SniffGraphic(Stored()), TGraphicFormat::Png);
    TBitmap Back;
    LoadCmpInDbAsBmp(Back, Symbol());
    EXPECT_EQ(Back.PixelFormat(), pf8bit);
    EXPECT_TRUE(SamePixels(Back.Image(), Bmp.Image()));
}
