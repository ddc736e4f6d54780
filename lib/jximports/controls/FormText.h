#pragma once
// What a control keeps in a form file beyond plain values: pictures and
// lists of records, written as text so that the form designer stores them in
// the form and a loaded form gets them back.
#include <QImage>
#include <QJsonObject>
#include <QString>

// A picture as the base64 text of its PNG form; an empty picture is "".
QString ImageToFormText(const QImage& Image);
// A text that is no picture gives an empty one.
QImage ImageFromFormText(const QString& Text);

// One record per line: a JSON object on one line.
QString RecordToFormText(const QJsonObject& Record);
// A line that is no JSON object gives an empty record.
QJsonObject RecordFromFormText(const QString& Line);
