/*
 * Tests writing a bitmap as an EMF file and getting it back from the file's bitmap records. An
 * outside converter confirms that others can read what EncodeEmf writes, and DecodeEmf must return
 * the same pixels. Further files are made by cutting up an encoded one: its first 108 bytes are
 * the header, its last 20 the end record, and hand-built records can be put between them.
 */
#include "platform/imaging/Emf.h"

#include "platform/imaging/Graphic.h"
#include "tests/platform/imaging/ImagingTestSupport.h"
#include "tests/support/TempTree.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace ImagingTest;

TEST(Emf, OutsideConverterAcceptsOurFileAndOurReaderGivesThePixelsBack)
{
    QTemporaryDir Dir;
    for (TPixelFormat F : {pf24bit, pf8bit, pf1bit}) {
        SCOPED_TRACE(int(F));
        const TBitmap Bmp = PatternBitmap(40, 25, F);
        const QByteArray Emf = EncodeEmf(Bmp);
        const QString Path = Dir.filePath(QStringLiteral("page%1.emf").arg(int(F)));
        const QString Svg = Dir.filePath(QStringLiteral("page%1.svg").arg(int(F)));
        WriteFileBytes(Path, Emf);
        QProcess Conv;
        Conv.start(QStringLiteral("emf2svg-conv"), {QStringLiteral("-i"), Path, QStringLiteral("-o"), Svg});
        // The test needs emf2svg-conv on the path; if it cannot be started, the wait returns false
        // and the test stops here.
        ASSERT_TRUE(Conv.waitForFinished(60000));
        EXPECT_EQ(Conv.exitCode(), 0) << Conv.readAllStandardError().toStdString();
        EXPECT_TRUE(ReadFileBytes(Svg).contains("<svg")) << "no SVG written";

        EXPECT_EQ(qFromLittleEndian<quint32>(Emf.constData() + 48), quint32(Emf.size()));  // nBytes
        const TBitmap Back = DecodeEmf(Emf);
        EXPECT_EQ(Back.PixelFormat(), F);
        EXPECT_TRUE(SamePixels(Back.Image(), Bmp.Image()));
    }
}

TEST(Emf, DamagedOrBitmapLessFilesRaise)
{
    const QByteArray Emf = EncodeEmf(PatternBitmap(8, 8, pf24bit));
    // Header followed directly by the end record: no bitmap.
    const QByteArray NoBitmap = Emf.left(108) + Emf.right(20);
    QByteArray BadLength = Emf;
    // Behind the 108-byte header the next record starts with its type, then its length. The length
    // now points far past the end of the data and must be refused.
    qToLittleEndian<quint32>(0x7fffff00, BadLength.data() + 108 + 4);
    for (const QByteArray& Bytes : {NoBitmap, BadLength, Emf.left(60)})
        EXPECT_THROW(DecodeEmf(Bytes), EInvalidGraphic);
}

namespace {

// Takes qint64 so that coordinates and byte counts fit the same lists; only the low 32 bits are
// stored.
void Put32(QByteArray& Out, qint64 V)
{
    char B[4];
    qToLittleEndian(quint32(V), B);
    Out.append(B, 4);
}

// A bitmap record of the given type built field by field: the fixed part
// with the destination at X, Y, then the BITMAPINFO and the rows.
QByteArray BitmapRecord(quint32 Type, int X, int Y, const TBitmap& Bmp)
{
    const QByteArray File = Bmp.SaveToBytes();
    // Offset 10 of a BMP file says where its pixels start. Less the 14-byte file header, that is
    // the size of the BITMAPINFO: 54 - 14 = 40 for 24 bits.
    const qint64 CbBmi = qFromLittleEndian<quint32>(File.constData() + 10) - 14;
    const QByteArray Bmi = File.mid(14, CbBmi), Bits = File.mid(14 + CbBmi);
    const int W = Bmp.Width(), H = Bmp.Height();
    // Length of the fields before the BITMAPINFO. The offsets written below count from the start
    // of the record, so this must match the number of values put: 8 + 16 + 28 + 24 + 24 = 100, or
    // 8 + 16 + 24 + 28 = 76.
    const int Fixed = Type == 76 ? 100 : 76;
    QByteArray R;
    Put32(R, Type);
    Put32(R, Fixed + Bmi.size() + Bits.size());
    // The bounds include their last column and row, hence the - 1: ten pixels from X = 10 end at
    // 19.
    for (int V : {X, Y, X + W - 1, Y + H - 1})
        Put32(R, V);
    if (Type == 76) {  // EMR_BITBLT
        for (qint64 V : {X, Y, W, H, 0x00CC0020, 0, 0})
            Put32(R, V);
        for (int I = 0; I < 6; ++I)  // XformSrc
            Put32(R, 0);
        for (qint64 V : {qint64(0), qint64(0), qint64(Fixed), CbBmi, Fixed + CbBmi, qint64(Bits.size())})
            Put32(R, V);
    } else {  // EMR_SETDIBITSTODEVICE
        for (qint64 V : {X, Y, 0, 0, W, H})
            Put32(R, V);
        for (qint64 V : {qint64(Fixed), CbBmi, Fixed + CbBmi, qint64(Bits.size()), qint64(0), qint64(0), qint64(H)})
            Put32(R, V);
    }
    return R + Bmi + Bits;
}

}  // namespace

TEST(Emf, SeveralBitmapRecordsAreComposedAtTheirPlaces)
{
    const TBitmap Page = PatternBitmap(20, 10, pf24bit);
    // The two halves travel in different record types. A decoder that kept only one of them or
    // ignored the destination X = 10 would not give the full page back.
    const TBitmap Left(Page.Image().copy(0, 0, 10, 10), pf24bit), Right(Page.Image().copy(10, 0, 10, 10), pf24bit);
    const QByteArray Own = EncodeEmf(Page);
    const QByteArray Emf = Own.left(108) + BitmapRecord(76, 0, 0, Left) + BitmapRecord(80, 10, 0, Right) + Own.right(20);
    const TBitmap Back = DecodeEmf(Emf);
    EXPECT_TRUE(SamePixels(Back.Image(), Page.Image()));
}
