#pragma once
// Laid-out pages as a rich-text document that word processors open and edit:
// the texts keep font, size, bold, italic, underline, colour and alignment;
// objects side by side become the cells of a table row, a lone object a
// paragraph indented to its place; gaps become exact spacing, so the page
// keeps its look. Pictures are PNG pictures; lines and boxes are left out.
#include "platform/reports/ReportPages.h"

#include <QByteArray>
#include <QString>

QByteArray ReportRtf(const TReportPages& Pages);
// Raises EReportError when the file cannot be written; an older file of that
// name then stays whole.
void WriteReportRtf(const TReportPages& Pages, const QString& FileName);
