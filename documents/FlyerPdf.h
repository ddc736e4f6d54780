#pragma once
// The pages of a PDF document as pictures, drawn by the Ghostscript library,
// for the flyer window's picture view.
#include <QImage>
#include <QList>
#include <QString>

// At most MaxSeiten pages at Dpi; empty when the file cannot be drawn.
QList<QImage> PdfSeitenBilder(const QString& PdfDatei, int Dpi, int MaxSeiten);
