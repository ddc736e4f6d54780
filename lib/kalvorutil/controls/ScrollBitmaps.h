#pragma once
// The arrows of the bars' scroll buttons, by the names the bars ask for:
// "BIG_LEFT", "BIG_RIGHT", "SML_LEFT", "SML_RIGHT", "BIG_UP", "BIG_DOWN",
// "SML_UP" and "SML_DOWN". A name not among them gives a null image.
#include <QImage>

QImage ScrollBitmap(const QString& Name);
