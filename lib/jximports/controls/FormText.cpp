/*
 * Turns images and JSON records into text and back, with unreadable or empty text giving a null
 * image or an empty object instead of an error.
 */
#include "lib/jximports/controls/FormText.h"

#include <QBuffer>
#include <QJsonDocument>

QString ImageToFormText(const QImage& Image)
{
    if (Image.isNull())
        return {};
    QByteArray Png;
    QBuffer Buffer(&Png);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, "PNG");
    return QString::fromLatin1(Png.toBase64());
}

QImage ImageFromFormText(const QString& Text)
{
    QImage Image;
    if (!Text.isEmpty())
        Image.loadFromData(QByteArray::fromBase64(Text.toLatin1()), "PNG");
    return Image;
}

QString RecordToFormText(const QJsonObject& Record)
{
    // The compact form has no line breaks, and JSON escapes those inside strings, so a record
    // stays on one line.
    return QString::fromUtf8(QJsonDocument(Record).toJson(QJsonDocument::Compact));
}

QJsonObject RecordFromFormText(const QString& Line)
{
    return QJsonDocument::fromJson(Line.toUtf8()).object();
}
