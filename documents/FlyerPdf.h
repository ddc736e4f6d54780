#pragma once
// The pages of a PDF document as pictures, drawn by the Ghostscript library,
// for the flyer window's picture view.
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// At most MaxSeiten pages at Dpi; empty when the file cannot be drawn.
QList<QImage> PdfSeitenBilder(const QString& PdfDatei, int Dpi, int MaxSeiten);
// The same pages as picture files in the folder Ordner, in page order, so
// that a long document is held one page at a time.
QStringList PdfSeitenDateien(const QString& PdfDatei, int Dpi, int MaxSeiten, const QString& Ordner);
