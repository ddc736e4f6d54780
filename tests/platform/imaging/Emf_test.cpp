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
    qToLittleEndian<quint32>(0x7fffff00, BadLength.data() + 108 + 4);
    for (const QByteArray& Bytes : {NoBitmap, BadLength, Emf.left(60)})
        EXPECT_THROW(DecodeEmf(Bytes), EInvalidGraphic);
}
