/*
 * Turns small generated pictures from JPEG to bitmap, from bitmap to JPEG and from both to
 * metafile, and checks the results with tools other than the converters. Python scripts draw the
 * inputs; after a conversion another script prints its findings as fields parted by blanks, which
 * the test splits and compares. Metafiles are also decoded again and compared pixel by pixel. Each
 * test works in its own temporary folder, so a list of that folder shows whether a failed or
 * finished call left something behind.
 */
#include "patients/AustauschBilder.h"

#include "platform/imaging/Emf.h"
#include "platform/imaging/Graphic.h"
#include "platform/imaging/PictureFile.h"
#include "tests/platform/imaging/ImagingTestSupport.h"
#include "tests/support/Python.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace ImagingTest;

namespace {

// argv[1] the file, argv[2] the mode ("RGB" or "L"), argv[3] the quality:
// a smooth picture 48 x 32, as a camera would deliver it.
const char* const MakeJpegScript = R"(
import sys
from PIL import Image
path, mode, quality = sys.argv[1], sys.argv[2], int(sys.argv[3])
im = Image.new('RGB', (48, 32))
im.putdata([(x * 5, y * 7, (x + y) * 3) for y in range(32) for x in range(48)])
im.convert(mode).save(path, 'JPEG', quality=quality)
)";

// Reads the bitmap argv[1] next to the JPEG argv[2]: the mode Pillow opens
// the bitmap in, its size, the bits per pixel of its header, whether its
// colour table is grey, and the largest channel difference to Pillow's own
// decoding of the JPEG.
const char* const CompareScript = R"(
import struct, sys
from PIL import Image
bmp, jpg = Image.open(sys.argv[1]), Image.open(sys.argv[2])
data = open(sys.argv[1], 'rb').read()
bits = struct.unpack_from('<H', data, 28)[0]
grey = 'none'
if bits == 8:
    table = data[54:54 + 4 * 256]
    grey = all(table[i] == table[i + 1] == table[i + 2] for i in range(0, len(table), 4))
a, b = bmp.convert('RGB').tobytes(), jpg.convert('RGB').tobytes()
diff = max(abs(x - y) for x, y in zip(a, b))
print(bmp.mode, bmp.size[0], bmp.size[1], bits, grey, diff)
)";

// argv[1] the original bitmap, argv[2:] JPEG files: per JPEG its format,
// size, file length and the mean channel error against the original.
const char* const JpegErrorScript = R"(
import os, sys
from PIL import Image
orig = Image.open(sys.argv[1]).convert('RGB').tobytes()
for path in sys.argv[2:]:
    im = Image.open(path)
    px = im.convert('RGB').tobytes()
    err = sum(abs(x - y) for x, y in zip(orig, px)) / len(orig)
    print(im.format, im.size[0], im.size[1], os.path.getsize(path), err)
)";

// argv[1] the bitmap to write: fine detail that low qualities blur.
const char* const MakeBitmapScript = R"(
import sys
from PIL import Image
im = Image.new('RGB', (64, 48))
im.putdata([((x * 37) % 256, (y * 53) % 256, (x * 11 + y * 7) % 256) for y in range(48) for x in range(64)])
im.save(sys.argv[1], 'BMP')
)";

// The EMF header as the format defines it, read without our code: record
// type and size, bounds, frame, then the type of every record in order.
const char* const EmfHeaderScript = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
bounds = struct.unpack_from('<4i', data, 8)
frame = struct.unpack_from('<4i', data, 24)
types, pos = [], 0
while pos < len(data):
    t, n = struct.unpack_from('<II', data, pos)
    types.append(t)
    pos += n
print(*bounds, *frame)
print(*types)
)";

// Dir is made anew for each test and removed with its contents when the fixture is destroyed.
class PictureConversion : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    QString Path(const QString& Name) const { return Dir.filePath(Name); }
    // Draws the 48 x 32 picture into the test's folder and returns its full path. Mode "L" gives a
    // JPEG with a single grey channel, "RGB" one in colour.
    QString MakeJpeg(const QString& Name, const char* Mode, int Quality = 95) const
    {
        RunPython(QString::fromLatin1(MakeJpegScript), {Path(Name), QString::fromLatin1(Mode), QString::number(Quality)});
        return Path(Name);
    }
    // Folders are listed too, and the names are sorted, so that the result can be compared with a
    // fixed list.
    QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }
    QTemporaryDir Dir;
};

}  // namespace

TEST_F(PictureConversion, JpegToBitmapKeepsTheDepthAndThePixelsOfTheJpeg)
{
    // Expected holds the first five of the six fields the script prints; the sixth, the
    // difference, is a limit and not a fixed value.
    struct Case {
        const char* Mode;
        const char* Expected;  // Pillow's mode, size, bits, grey table
    };
    // A colour JPEG must become a bitmap of 24 bits without a colour table, a grey one a bitmap of
    // 8 bits whose table is grey throughout.
    for (const Case& C : {Case{"RGB", "RGB 48 32 24 none"}, Case{"L", "L 48 32 8 True"}}) {
        SCOPED_TRACE(C.Mode);
        const QString Jpeg = MakeJpeg(QStringLiteral("foto_%1.jpg").arg(QLatin1String(C.Mode)), C.Mode);
        const QString Bmp = Path(QStringLiteral("foto_%1.bmp").arg(QLatin1String(C.Mode)));
        EXPECT_TRUE(JpegToBitmap(Jpeg, Bmp));
        // A line looks like "RGB 48 32 24 none 2". The line break stays on the last field, which
        // is therefore trimmed before it is read as a number.
        const QStringList Out = QString::fromLatin1(RunPython(QString::fromLatin1(CompareScript), {Bmp, Jpeg})).split(QLatin1Char(' '));
        // Fatal, because the fields are reached by index below.
        ASSERT_EQ(Out.size(), 6);
        EXPECT_EQ(QStringList(Out.mid(0, 5)).join(QLatin1Char(' ')), QLatin1String(C.Expected));
        // Both decoders follow the JPEG standard's IDCT; they may round apart.
        EXPECT_LE(Out[5].trimmed().toInt(), 3);
    }
}

TEST_F(PictureConversion, BitmapToJpegHonoursTheQuality)
{
    const QString Bmp = Path(QStringLiteral("bild.bmp"));
    RunPython(QString::fromLatin1(MakeBitmapScript), {Bmp});
    const QString Fine = Path(QStringLiteral("fein.jpg")), Coarse = Path(QStringLiteral("grob.jpg"));
    // The two qualities lie far apart, so that size and error differ clearly.
    EXPECT_TRUE(BitmapToJpeg(Bmp, Fine, 100));
    EXPECT_TRUE(BitmapToJpeg(Bmp, Coarse, 10));
    const QStringList Lines =
        QString::fromLatin1(RunPython(QString::fromLatin1(JpegErrorScript), {Bmp, Fine, Coarse})).trimmed().split(QLatin1Char('\n'));
    // One line per JPEG in the order of the arguments: the fine one first, then the coarse one.
    ASSERT_EQ(Lines.size(), 2);
    const QStringList F = Lines[0].split(QLatin1Char(' ')), C = Lines[1].split(QLatin1Char(' '));
    // Five fields: format, width, height, file length, mean error.
    ASSERT_EQ(F.size(), 5);
    ASSERT_EQ(C.size(), 5);
    EXPECT_EQ(QStringList(F.mid(0, 3)).join(QLatin1Char(' ')), QStringLiteral("JPEG 64 48"));
    EXPECT_EQ(QStringList(C.mid(0, 3)).join(QLatin1Char(' ')), QStringLiteral("JPEG 64 48"));
    // The files are compared with each other and not with fixed figures: the higher quality must
    // take more bytes and lie closer to the original.
    EXPECT_GT(F[3].toInt(), C[3].toInt());
    EXPECT_LT(F[4].toDouble(), C[4].toDouble());
}

TEST_F(PictureConversion, BitmapToMetafileWritesOneBitmapRecordBesideTheBitmap)
{
    // Both depths must survive the way into the metafile and back. The number of the format goes
    // into the file name, which keeps the two passes apart.
    for (TPixelFormat Format : {pf24bit, pf8bit}) {
        SCOPED_TRACE(int(Format));
        const QString Bmp = Path(QStringLiteral("a%1.bmp").arg(int(Format)));
        const TBitmap Original = PatternBitmap(40, 25, Format);
        Original.SaveToFile(Bmp);
        // No target is passed: the metafile takes the bitmap's name with the ending emf, in the
        // same folder.
        BitmapToMetafile(Bmp);
        const QString Emf = Path(QStringLiteral("a%1.emf").arg(int(Format)));
        ASSERT_TRUE(QFile::exists(Emf));
        // The script prints two lines: first the two rectangles, then the record types.
        const QStringList Lines =
            QString::fromLatin1(RunPython(QString::fromLatin1(EmfHeaderScript), {Emf})).trimmed().split(QLatin1Char('\n'));
        ASSERT_EQ(Lines.size(), 2);
        // Fields 0 to 3 are the bounds in pixels, 4 to 7 the frame; 6 and 7 are its right and
        // lower edge.
        const QStringList Rect = Lines[0].split(QLatin1Char(' '));
        ASSERT_EQ(Rect.size(), 8);
        // The bounds include their last pixel, so 40 x 25 ends at 39 and 24.
        EXPECT_EQ(QStringList(Rect.mid(0, 4)).join(QLatin1Char(' ')), QStringLiteral("0 0 39 24"));
        // The frame in 0.01 mm at 96 dpi: 40 pixels are 1058 and 25 are 661,
        // one pixel (26) either way for an inclusive corner.
        EXPECT_NEAR(Rect[6].toInt(), 1058, 27);
        // An inch is 2540 units, so 25 * 2540 / 96 = 661.5, and one pixel is 26.5, which the
        // tolerance of 27 covers.
        EXPECT_NEAR(Rect[7].toInt(), 661, 27);
        EXPECT_EQ(Lines[1], QStringLiteral("1 81 14"));  // header, stretch-DIB-bits, end
        const TBitmap Back = DecodeEmf(ReadFileBytes(Emf));
        // The format is checked beside the pixels, since a change of depth need not change a
        // colour.
        EXPECT_EQ(Back.PixelFormat(), Format);
        EXPECT_TRUE(SamePixels(Back.Image(), Original.Image()));
    }
}

TEST_F(PictureConversion, JpegToMetafileWritesTheEmfUnderTheTargetNameAndLeavesNoBitmap)
{
    for (const char* Mode : {"RGB", "L"}) {
        SCOPED_TRACE(Mode);
        // A fresh folder in each pass, apart from the one with the JPEG, so that whatever lies in
        // it came from the call.
        QTemporaryDir Out;
        const QString Jpeg = MakeJpeg(QStringLiteral("seite_%1.jpg").arg(QLatin1String(Mode)), Mode);
        // The ending of the target is replaced: y.pdf is asked for and y.emf is written.
        EXPECT_TRUE(JpegToMetafile(Jpeg, Out.filePath(QStringLiteral("y.pdf"))));
        // Neither a y.pdf nor the bitmap made on the way may remain.
        EXPECT_EQ(QDir(Out.path()).entryList(QDir::Files), QStringList{QStringLiteral("y.emf")});

        // The same JPEG taken through JpegToBitmap gives the reference. With the same decoder on
        // both sides the pixels must match exactly, without the allowance of 3 that the comparison
        // with Pillow needs.
        const QString Reference = Path(QStringLiteral("seite_%1.bmp").arg(QLatin1String(Mode)));
        JpegToBitmap(Jpeg, Reference);
        const TBitmap Bitmap = LoadGraphicFile(Reference);
        const TBitmap Back = DecodeEmf(ReadFileBytes(Out.filePath(QStringLiteral("y.emf"))));
        EXPECT_EQ(Back.PixelFormat(), Bitmap.PixelFormat());
        EXPECT_TRUE(SamePixels(Back.Image(), Bitmap.Image()));

        // The document archive's converter reads what we write: one embedded
        // picture of the bitmap's size.
        const QString Svg = Out.filePath(QStringLiteral("y.svg"));
        QProcess Conv;
        Conv.start(QStringLiteral("emf2svg-conv"), {QStringLiteral("-i"), Out.filePath(QStringLiteral("y.emf")), QStringLiteral("-o"), Svg});
        // Waits up to a minute; a converter that does not start or does not end stops the test
        // here, before its exit code is read.
        ASSERT_TRUE(Conv.waitForFinished(60000));
        EXPECT_EQ(Conv.exitCode(), 0) << Conv.readAllStandardError().toStdString();
        const QString Text = QString::fromUtf8(ReadFileBytes(Svg));
        // Matches an opening image tag with its attributes. Being static, it is built once for
        // both passes.
        static const QRegularExpression Image(QStringLiteral("<image[^>]*>"));
        QStringList Images;
        for (auto It = Image.globalMatch(Text); It.hasNext();)
            Images << It.next().captured();
        // Fatal, because the first match is read below. On failure the start of the SVG is shown.
        ASSERT_EQ(Images.size(), 1) << Text.left(400).toStdString();
        // Accepts "48" as well as "48.0" or "48.000", but not "48.5".
        EXPECT_TRUE(Images[0].contains(QRegularExpression(QStringLiteral("width=\"48(\\.0+)?\"")))) << Images[0].left(200).toStdString();
        EXPECT_TRUE(Images[0].contains(QRegularExpression(QStringLiteral("height=\"32(\\.0+)?\"")))) << Images[0].left(200).toStdString();
    }
}

TEST_F(PictureConversion, JpegToMetafileRemovesItsBitmapWhenTheMetafileCannotBeWritten)
{
    const QString Jpeg = MakeJpeg(QStringLiteral("seite.jpg"), "RGB");
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("y.emf")));  // a folder where the file should go
    // The failure comes late, when the JPEG is already decoded and the metafile is to be created,
    // so the bitmap made on the way has to be cleared while the exception passes through.
    EXPECT_THROW(JpegToMetafile(Jpeg, Path(QStringLiteral("y.pdf"))), EFCreateError);
    // y.emf in this list is the folder made above; no bitmap is left beside it.
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("seite.jpg"), QStringLiteral("y.emf")}));
}

TEST_F(PictureConversion, ErrorsNameTheFileAndWriteNothing)
{
    WriteFileBytes(Path(QStringLiteral("text.jpg")), "kein Bild");
    WriteFileBytes(Path(QStringLiteral("text.bmp")), "kein Bild");
    // The content decides and not the ending: a readable bitmap must still be refused where a JPEG
    // is expected.
    TBitmap(Pattern(4, 4), pf24bit).SaveToFile(Path(QStringLiteral("bitmap.jpg")));  // a bitmap named as a JPEG
    // Input is the file name that the message has to contain, so that the user learns which file
    // was meant.
    struct Case {
        const char* Name;
        std::function<void()> Call;
        QString Input;
        bool Missing;  // EFOpenError, else EInvalidGraphic
    };
    // Has no ending; the calls add their own. The calls hold it by reference, so it must outlive
    // the list of cases.
    const QString Out = Path(QStringLiteral("out"));
    const std::vector<Case> Cases = {
        {"JpegToBitmap missing", [&] { JpegToBitmap(Path("fehlt.jpg"), Out + ".bmp"); }, "fehlt.jpg", true},
        {"JpegToBitmap text", [&] { JpegToBitmap(Path("text.jpg"), Out + ".bmp"); }, "text.jpg", false},
        {"JpegToBitmap bitmap", [&] { JpegToBitmap(Path("bitmap.jpg"), Out + ".bmp"); }, "bitmap.jpg", false},
        {"JpegToMetafile missing", [&] { JpegToMetafile(Path("fehlt.jpg"), Out + ".pdf"); }, "fehlt.jpg", true},
        {"JpegToMetafile text", [&] { JpegToMetafile(Path("text.jpg"), Out + ".pdf"); }, "text.jpg", false},
        {"BitmapToJpeg missing", [&] { BitmapToJpeg(Path("fehlt.bmp"), Out + ".jpg", 90); }, "fehlt.bmp", true},
        {"BitmapToJpeg text", [&] { BitmapToJpeg(Path("text.bmp"), Out + ".jpg", 90); }, "text.bmp", false},
        {"BitmapToMetafile missing", [&] { BitmapToMetafile(Path("fehlt.bmp")); }, "fehlt.bmp", true},
        {"BitmapToMetafile text", [&] { BitmapToMetafile(Path("text.bmp")); }, "text.bmp", false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        try {
            C.Call();
            // Not fatal, so the remaining cases still run. It throws nothing that the handlers
            // below would take for the expected error.
            ADD_FAILURE() << "no exception";
        } catch (const EFOpenError& E) {
            // Each handler also checks that its type was the one due: a missing file must not be
            // reported as a bad picture, nor the other way round.
            EXPECT_TRUE(C.Missing) << E.what();
            EXPECT_TRUE(E.Message().contains(C.Input)) << E.what();
        } catch (const EInvalidGraphic& E) {
            EXPECT_FALSE(C.Missing) << E.what();
            EXPECT_TRUE(E.Message().contains(C.Input)) << E.what();
        }
    }
    // Looked at once after the last case: the three inputs are there and no file named out,
    // whatever its ending.
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("bitmap.jpg"), QStringLiteral("text.bmp"), QStringLiteral("text.jpg")}));
}
