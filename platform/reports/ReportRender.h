#pragma once
// Drawing laid-out pages: on a painter, as page images, into a PDF (text stays
// text, fonts embedded), onto a printer, or as HTML pages of images.
#include "platform/reports/ReportPages.h"

#include <QImage>
#include <QString>

class QPainter;
class QPrinter;

// Draws page Index (0-based) with the page's top left corner at the painter's
// origin, at DotsPerMm device units per millimetre.
void DrawReportPage(QPainter& Painter, const TReportPages& Pages, int Index, double DotsPerMm);
// A white page image at Dpi dots per inch.
QImage ReportPageImage(const TReportPages& Pages, int Index, int Dpi);
// Writes Bytes beside FileName and renames it over FileName once complete, so
// a failed write (a full disk) leaves an older file of that name whole and
// raises EReportError, never leaving a truncated document that looks written.
void WriteExportFile(const QString& FileName, const QByteArray& Bytes);
// Pages First..Last (1-based, inclusive, clamped); raises EReportError when
// the file cannot be written.
void WriteReportPdf(const TReportPages& Pages, const QString& FileName, int First = 1, int Last = 0);
void PrintReportPages(const TReportPages& Pages, QPrinter& Printer, int First, int Last);
// One PNG per page beside FileName and FileName as the index page.
void WriteReportHtml(const TReportPages& Pages, const QString& FileName);
