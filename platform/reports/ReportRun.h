#pragma once
// One run of a report: gathers the rows through the data engine (or from the
// data saved in the file), evaluates selection and formulas, and lays the
// sections out into pages.
#include "platform/os/TDateTime.h"
#include "platform/reports/ReportPages.h"

#include <QSizeF>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TSession;

// One table a report reads, in file order (the report's sources, then those
// of its sub-reports).
struct TReportDataFile {
    QString Key;       // "alias" for the report, "n/alias" for its n-th sub-report
    QString Alias;
    QString Database;
    QString Table;
};
std::vector<TReportDataFile> ReportDataFiles(const TReportDefinition& Report);

// Every formula text of a report with the name messages give it; Template
// marks a static text with embedded {…} expressions.
struct TReportText {
    QString Text;
    QString Name;
    bool Template = false;
};
std::vector<TReportText> ReportTexts(const TReportDefinition& Report);
// Parses every formula, selection and text; raises EReportError on the first
// that fails.
void CheckReportFormulas(const TReportDefinition& Report);

struct TReportRunOptions {
    TSession* Session = nullptr;      // nullptr: the default session
    // Per data file key: a path ("folder/BELEG.DB") or a bare table name,
    // which the source's database resolves. Missing keys use the report's.
    std::map<QString, QString> DataFiles;
    QString DataFilesLocation;        // folder of the "Daruze" sources
    std::optional<QString> Selection; // replaces the report's
    std::map<QString, QString> Formulas;  // name -> text, replacing the report's
    bool UseSavedData = false;
    TDateTime PrintDate = 0;          // 0: today
    QString SectionFont;              // "ALL;Family;Size;X;X;X;X;Charset"
    // mm; 0 keeps the report's margin.
    double MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
    std::optional<TOrientation> Orientation;
    // Upright width and height in mm; unset keeps the report's paper.
    std::optional<QSizeF> PaperSize;
};

struct TReportRunResult {
    TReportPages Pages;
    TSavedData Saved;  // what the sources delivered, for an export with data
    TReportSheet Sheet;
};

// Each data file with the fields the report reads from it. Raises
// EReportError for a formula that does not parse or names an alias the report
// lacks.
struct TReportSourceUse {
    TReportDataFile File;
    QStringList Fields;
};
std::vector<TReportSourceUse> ReportSourceUses(const TReportDefinition& Report);

// Gathers the report's records (sources joined, selection applied, sorted)
// without laying them out; returns how many there are.
int GatherReportRecords(const TReportDefinition& Report, const TReportRunOptions& Options);

TReportRunResult RunReport(const TReportDefinition& Report, const TReportRunOptions& Options);

