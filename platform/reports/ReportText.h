#pragma once
// Fonts and text measurement shared by layout and drawing: the report files'
// Windows font names mapped onto the installed families, sizes in points,
// distances in millimetres.
#include "platform/reports/ReportModel.h"

#include <QFont>
#include <QStringList>

#include <vector>

QString MapFontFamily(const QString& Family);
QFont ReportQFont(const TReportFont& Font);

struct TTextMetrics {
    double LineHeight = 0, Ascent = 0;  // mm
};
TTextMetrics MeasureFont(const TReportFont& Font);
// Lines at CR, LF or CR LF; with Wrap also at blanks so no line is wider
// than Width (a single longer word stays whole). Wrapped, when given, gets
// one flag per line: true where the line was broken at a blank.
QStringList BreakText(const QString& Text, const TReportFont& Font, double Width, bool Wrap,
                      std::vector<bool>* Wrapped = nullptr);
