#include "platform/imaging/TPicture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

void TPicture::Assign(const TPicture& Source)
{
    FKind = Source.FKind;
    FImage = Source.FImage;
    Changed();
}

void TPicture::SetBitmap(const QImage& Image)
{
    FKind = Image.isNull() ? TGraphicKind::None : TGraphicKind::Bitmap;
    FImage = Image;
    Changed();
}

void TPicture::SetIcon(const QImage& Image)
{
    FKind = TGraphicKind::Icon;
    FImage = Image;
    Changed();
}

void TPicture::SetMetafile(const QImage& Rendering)
{
    FKind = TGraphicKind::Metafile;
    FImage = Rendering;
    Changed();
}

void TPicture::Clear()
{
    FKind = TGraphicKind::None;
    FImage = QImage();
    Changed();
}

void TPicture::Changed()
{
    if (OnChange)
        OnChange();
}

void TPicture::Progress(TProgressStage Stage, int Percent)
{
    if (OnProgress)
        OnProgress(Stage, Percent, true, QRect(0, 0, FImage.width(), FImage.height()), QString());
}

// Qt decodes a file in one piece, so a load reports only its start and end.
void TPicture::LoadFromFile(const QString& FileName)
{
    if (!QFileInfo(FileName).isFile())
        throw EFOpenError(QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(FileName));
    QImageReader Reader(FileName);
    Reader.setDecideFormatFromContent(true);
    const QByteArray Format = Reader.format();
    Progress(psStarting, 0);
    QImage Image = Reader.read();
    if (Image.isNull())
        throw EInvalidGraphic(
            QStringLiteral("Die Datei %1 enthält kein lesbares Bild.").arg(FileName));
    FKind = Format == "ico" || Format == "cur" ? TGraphicKind::Icon : TGraphicKind::Bitmap;
    FImage = std::move(Image);
    Progress(psEnding, 100);
    Changed();
}

void TPicture::SaveToFile(const QString& FileName) const
{
    const QString Ext = QFileInfo(FileName).suffix().toLower();
    QByteArray Format;
    if (Ext == QLatin1String("bmp"))
        Format = "bmp";
    else if (Ext == QLatin1String("jpg") || Ext == QLatin1String("jpeg"))
        Format = "jpeg";
    else if (Ext == QLatin1String("png"))
        Format = "png";
    else
        throw EInvalidGraphic(
            QStringLiteral("Unbekannte Dateierweiterung für Bilder: %1").arg(FileName));
    QImageWriter Writer(FileName, Format);
    if (!Writer.write(FImage))
        throw EFCreateError(
            QStringLiteral("Die Datei %1 kann nicht erstellt werden.").arg(FileName));
}
