#pragma once
// The report job: what a caller sets before a run (report, data files,
// selection, formulas, margins, print date, destination) and what the
// preview asks of it afterwards (paging, zoom, printing the shown report).
// Engine errors are raised as EReportError with a German text.
#include "platform/reports/ReportModel.h"
#include "platform/reports/ReportPages.h"
#include "platform/reports/ReportRun.h"

#include <QPointer>
#include <QWidget>
#include <QString>
#include <map>
#include <memory>
#include <optional>

class TReportWindow;
class TSession;

enum TCrDestination { toWindow, toPrinter, toFile };

// The engine's export codes; PDF is ours. Word-processor documents are
// written as rich text, spreadsheets as Office Open XML workbooks.
enum TCrPrintFileType {
    CrystalReportRPT = 7,
    RTF = 14,
    WordForWindows = 16,
    Excel5 = 19,
    HTML3 = 20,
    HTMLExplorer = 21,
    PDF = 31,
};

class TCrpe {
public:
    explicit TCrpe(TSession* Session = nullptr);
    ~TCrpe();
    TCrpe(const TCrpe&) = delete;
    TCrpe& operator=(const TCrpe&) = delete;

    // Back to a fresh job.
    void Clear();

    QString ReportName;
    QString DataFilesLocation;

    // The tables of the report and its sub-reports, in file order; a path
    // set here replaces where the table is read from.
    int RetrieveDataFiles();
    QString GetDataFile(int Index);
    void SetDataFile(int Index, const QString& Path);

    // "ALL;Arial Unicode MS;0;X;X;X;X;" + character set; line 0 is the one used.
    void SetSectionFont(int Line, const QString& Text);
    void DiscardSavedData() { SavedDiscarded = true; }
    void ReplaceSelectionFormula(const QString& Text) { Selection = Text; }
    // "Name=text", split at the first "=".
    void SetFormula(int Number, const QString& NameAndText);

    bool ProgressDialog = false;  // shows a non-modal progress window while the report is made
    struct {
        bool Enabled = false;  // the engine never shows a printer dialog of its own
    } UserPrinterSetup;

    // Twips; 0 keeps the report's margin.
    int MarginTop = 0, MarginBottom = 0, MarginLeft = 0, MarginRight = 0;
    void SetPrintDate(int Year, int Month, int Day);
    std::optional<bool> Landscape;  // unset keeps the report's orientation

    QString PrintFileName;
    TCrPrintFileType PrintFileType = PDF;
    int CopiesToPrinter = 1;
    int PrinterCopies = 1;
    QString PrinterName;             // empty: the default printer
    QString PrinterOutputFile;       // set: the printer writes this PDF file
    int StartPage = 1, StopPage = 0; // 0: the last page
    TCrDestination Destination = toWindow;

    // Runs the report to the destination. True on success.
    bool Execute();

    // For the preview.
    void SetWindowParent(QWidget* Parent) { WindowParent = Parent; }
    TReportWindow* ReportWindowHandle() const;
    void ShowFirstPage();
    void ShowPreviousPage();
    void ShowNextPage();
    void ShowLastPage();
    int PageCount() const { return Pages.PageCount(); }
    int GetReportDisplayPage() const;
    void SelectPrinter(const QString& Name = QString());
    void SetPrinterOptions() {}  // copies and pages are read when printing
    void PrintWindow();          // the shown report to the printer
    void ExportPrintWindow();    // the shown report to the export file
    void ZoomPreviewWindow(int Percent);
    void ZoomFitOneSide();
    void ZoomFitBothSides();

    const TReportPages& RenderedPages() const { return Pages; }

private:
    TSession* Session;
    std::optional<TReportDefinition> Definition;
    std::map<int, QString> DataFiles;
    std::map<int, QString> Formulas;
    std::optional<QString> Selection;
    QString SectionFont;
    bool SavedDiscarded = false;
    TDateTime PrintDate = 0;
    TReportPages Pages;
    TSavedData Saved;
    TReportSheet Sheet;
    QPointer<QWidget> WindowParent;
    QPointer<TReportWindow> Window;

    const TReportDefinition& Report();
    TReportRunOptions RunOptions();
    void TakePrinterPageSetup(TReportRunOptions& O) const;
    void ShowInWindow();
    void PrintPages();
    void ExportPages();
};
