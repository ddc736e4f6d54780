#pragma once
// The report's values as a spreadsheet workbook (Office Open XML): one sheet,
// a row per printed details section and group footer, a column per place of
// an object across the report, numbers and dates as numbers with the object's
// format, bold and italic as printed.
#include "platform/reports/ReportPages.h"

#include <QString>

// Raises EReportError when the file cannot be written; an older file of that
// name then stays whole.
void WriteReportXlsx(const TReportSheet& Sheet, const QString& FileName);
