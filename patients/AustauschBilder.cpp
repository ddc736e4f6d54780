/*
 * Each conversion reads a whole picture from one file and writes it to another, with failures
 * passed on as exceptions. JPEG to metafile has no direct path: it chains the two other steps
 * through a bitmap on disk, and the names of both files derive from the target name.
 */
#include "patients/AustauschBilder.h"

#include "platform/imaging/Emf.h"
#include "platform/imaging/Graphic.h"
#include "platform/imaging/JpegCodec.h"
#include "platform/imaging/PictureFile.h"
#include "platform/imaging/TBitmap.h"
#include "platform/os/FileNames.h"

#include <QDir>
#include <QFile>

namespace {

// Stored names may separate folders with "\" as well as "/".
QString ChangeFileExt(const QString& FileName, const QString& Extension)
{
    const qsizetype NameStart =
        std::max(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QLatin1Char('\\'))) + 1;
    const qsizetype Dot = FileName.lastIndexOf(QLatin1Char('.'));
    // A dot before the name belongs to a folder: in "a.b/scan" the dot is at 1 and the name starts
    // at 4, so the extension is appended instead of cutting the path.
    return (Dot >= NameStart ? FileName.left(Dot) : FileName) + Extension;
}

TBitmap LoadJpeg(const QString& JpegFile)
{
    TGraphicFormat Kind = TGraphicFormat::Unknown;
    TBitmap Picture = LoadGraphicFile(JpegFile, &Kind);
    if (Kind != TGraphicFormat::Jpeg)
        throw EInvalidGraphic(
            QStringLiteral("Die Datei \"%1\" ist kein JPEG-Bild.").arg(QDir::toNativeSeparators(JpegFile)));
    return Picture;
}

// A missing file is ignored, and so is a failed removal, so cleanup cannot turn a finished
// conversion into an error.
void RemoveFileNoCase(const QString& FileName)
{
    QString Found;
    if (FindFileNoCase(FileName, Found))
        QFile::remove(Found);
}

}  // namespace

bool BitmapToJpeg(const QString& BitmapFile, const QString& JpegFile, int Quality)
{
    TBitmap Picture;
    Picture.LoadFromFile(BitmapFile);
    ReplacePictureFile(JpegFile, EncodeJpeg(Picture.Image(), Quality));
    return true;
}

bool JpegToBitmap(const QString& JpegFile, const QString& BitmapFile)
{
    // The decoder already holds a grey JPEG at 8 bits and a colour one at 24,
    // and the bitmap is written at the depth it holds.
    LoadJpeg(JpegFile).SaveToFile(BitmapFile);
    return true;
}

void BitmapToMetafile(const QString& BitmapFile)
{
    TBitmap Picture;
    Picture.LoadFromFile(BitmapFile);
    ReplacePictureFile(ChangeFileExt(BitmapFile, QStringLiteral(".emf")), EncodeEmf(Picture));
}

bool JpegToMetafile(const QString& JpegFile, const QString& TargetName)
{
    // BitmapToMetafile names its output after this file, so y.pdf gives y.BMP and then y.emf.
    const QString BitmapFile = ChangeFileExt(TargetName, QStringLiteral(".BMP"));
    JpegToBitmap(JpegFile, BitmapFile);
    try {
        BitmapToMetafile(BitmapFile);
    } catch (...) {
        RemoveFileNoCase(BitmapFile);
        throw;
    }
    RemoveFileNoCase(BitmapFile);
    return true;
}
