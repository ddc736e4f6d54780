#pragma once
// The laid-out report: pages of positioned items in millimetres, ready to be
// drawn on any device (page images, PDF, printer, the preview).
#include "platform/reports/ReportModel.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QVariant>
#include <vector>

struct TPageItem {
    enum TKind { Text, Line, Box, Picture };
    TKind Kind = Text;
    QRectF Rect;              // a line runs from the top left to the bottom right corner
    QStringList Lines;        // text, already broken into lines
    std::vector<bool> Wrapped; // per line: broken at a blank, so the paragraph goes on
    TReportFont Font;         // the family is the one drawn (section font applied)
    TTextAlign Align = TTextAlign::Left;
    double LineHeight = 0, Ascent = 0;
    double Border = 0;
    QColor BorderColor = Qt::black;
    QColor Fill;
    double LineWidth = 0;
    QImage Image;
    TFit Fit = TFit::Aspect;
};

struct TReportPages {
    QSizeF Size;  // mm
    std::vector<std::vector<TPageItem>> Pages;
    int PageCount() const { return static_cast<int>(Pages.size()); }
};

// The report's values for a spreadsheet: one row per printed details section
// and group footer, one cell per text object at its place. Numbers and dates
// stay numbers (a date counts days from 30.12.1899, as spreadsheets do).
struct TSheetCell {
    double X = 0, Width = 0;  // mm within the section
    QVariant Value;           // double, QString or bool
    QString Format;           // the object's number or date format
    bool Date = false;
    TReportFont Font;
};

struct TSheetRow {
    TSectionKind Kind = TSectionKind::Details;
    std::vector<TSheetCell> Cells;
};

struct TReportSheet {
    std::vector<TSheetRow> Rows;
};
