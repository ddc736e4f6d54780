/*
 * Runs one report job: callers set the report, data, formulas, page and destination; Execute turns
 * these into run options, runs the report and sends the result to a window, a printer or a file.
 * The result stays in Pages, Saved and Sheet, so later printing, exporting and paging use the last
 * run without a new one. The report file is read on first need and kept in Definition until Clear,
 * so ReportName must be set before any call that asks for data files. Execute returns true or
 * throws.
 */
#include "platform/reports/TCrpe.h"

#include "platform/os/FileNames.h"
#include "platform/os/Exception.h"
#include "platform/reports/EReportError.h"
#include "platform/reports/PdfFilePrinter.h"
#include "platform/reports/PrinterPageSetup.h"
#include "platform/reports/ReportFormat.h"
#include "platform/reports/ReportRender.h"
#include "platform/reports/ReportRtf.h"
#include "platform/reports/ReportXlsx.h"
#include "platform/reports/TReportWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QProgressDialog>
#include <QPrinterInfo>

namespace {

// 1440 twips are an inch, so 567 give about 10 mm. Zero or less gives 0, which in the run options
// keeps the report's own margin.
double TwipsToMm(int Twips)
{
    return Twips > 0 ? Twips / 1440.0 * 25.4 : 0;
}

} // namespace

TCrpe::TCrpe(TSession* S) : Session(S) {}

TCrpe::~TCrpe()
{
    delete Window.data();
}

// Makes the object ready for another report; Session, WindowParent and ProgressDialog stay as they
// are.
void TCrpe::Clear()
{
    // The window was given a pointer to Pages, so it goes before Pages is replaced.
    delete Window.data();
    ReportName.clear();
    DataFilesLocation.clear();
    Definition.reset();
    DataFiles.clear();
    Formulas.clear();
    Selection.reset();
    SectionFont.clear();
    SavedDiscarded = false;
    PrintDate = 0;
    MarginTop = MarginBottom = MarginLeft = MarginRight = 0;
    Landscape.reset();
    PrintFileName.clear();
    PrintFileType = PDF;
    CopiesToPrinter = PrinterCopies = 1;
    PrinterName.clear();
    PrinterOutputFile.clear();
    StartPage = 1;
    StopPage = 0;
    Destination = toWindow;
    Pages = TReportPages();
    Saved = TSavedData();
    Sheet = TReportSheet();
}

const TReportDefinition& TCrpe::Report()
{
    if (!Definition)
        Definition = ReadReportFile(ReportName);
    return *Definition;
}

int TCrpe::RetrieveDataFiles()
{
    return static_cast<int>(ReportDataFiles(Report()).size());
}

// Index counts from 0 in the order of ReportDataFiles. A path from SetDataFile comes first, then
// DataFilesLocation for tables of the "Daruze" database, then the bare table name.
QString TCrpe::GetDataFile(int Index)
{
    const auto Files = ReportDataFiles(Report());
    if (Index < 0 || Index >= static_cast<int>(Files.size()))
        throw EReportError(QStringLiteral("Der Bericht hat keine Datendatei Nummer %1").arg(Index));
    if (DataFiles.count(Index))
        return DataFiles[Index];
    const TReportDataFile& F = Files[Index];
    if (F.Database.compare(QLatin1String("Daruze"), Qt::CaseInsensitive) == 0 && !DataFilesLocation.isEmpty())
        return JoinPath(DataFilesLocation, F.Table);
    return F.Table;
}

// The range check reads the report if need be, and RunOptions relies on it: there the stored
// indexes are used without another check.
void TCrpe::SetDataFile(int Index, const QString& Path)
{
    if (Index < 0 || Index >= RetrieveDataFiles())
        throw EReportError(QStringLiteral("Der Bericht hat keine Datendatei Nummer %1").arg(Index));
    DataFiles[Index] = Path;
}

void TCrpe::SetSectionFont(int Line, const QString& Text)
{
    if (Line == 0)
        SectionFont = Text;
}

// The text is kept as given and split only in RunOptions, so a missing "=" is raised at Execute,
// not here.
void TCrpe::SetFormula(int Number, const QString& NameAndText)
{
    Formulas[Number] = NameAndText;
}

void TCrpe::SetPrintDate(int Year, int Month, int Day)
{
    if (Year > 0 && Month > 0 && Day > 0)
        PrintDate = EncodeDate(Year, Month, Day);
}

TReportRunOptions TCrpe::RunOptions()
{
    TReportRunOptions O;
    O.Session = Session;
    O.DataFilesLocation = DataFilesLocation;
    const auto Files = ReportDataFiles(Report());
    for (const auto& [Index, Path] : DataFiles)
        O.DataFiles[Files[Index].Key] = Path;
    // Saved data are printed unless the caller discarded them or chose rows.
    O.UseSavedData = !SavedDiscarded && (!Selection || Selection->trimmed() == QLatin1String("SAVEDDATA"));
    // "SAVEDDATA" is a marker for the saved rows, not a formula, so it is not passed on while they
    // are used.
    if (Selection && !O.UseSavedData)
        O.Selection = *Selection;
    for (const auto& [Number, Text] : Formulas) {
        const int Eq = Text.indexOf(QLatin1Char('='));
        if (Eq < 0)
            throw EReportError(QStringLiteral("Formel %1 ohne \"=\": \"%2\"").arg(Number).arg(Text));
        // Split at the first "=", so "Name=a=b" gives the formula Name the text "a=b"; blanks
        // around the name stay part of it.
        O.Formulas[Text.left(Eq)] = Text.mid(Eq + 1);
    }
    O.PrintDate = PrintDate;
    O.SectionFont = SectionFont;
    O.MarginTop = TwipsToMm(MarginTop);
    O.MarginBottom = TwipsToMm(MarginBottom);
    O.MarginLeft = TwipsToMm(MarginLeft);
    O.MarginRight = TwipsToMm(MarginRight);
    if (Landscape)
        O.Orientation = *Landscape ? TOrientation::Landscape : TOrientation::Portrait;
    // Comes after the job's own orientation is set, since the printer's set-up only fills that in
    // when it is still missing.
    if (Destination != toFile)
        TakePrinterPageSetup(O);
    return O;
}

// What goes to the printer, and its preview, is laid out on the paper the
// user chose for that printer in its properties, whatever paper that is. The
// set-up's orientation only serves a job that asks for none: a landscape
// document stays landscape after an upright set-up, and margins stay the
// job's or the report's (forms printed onto pre-printed paper rely on them).
// An export keeps the report's own page.
void TCrpe::TakePrinterPageSetup(TReportRunOptions& O) const
{
    const std::optional<QPageLayout> Seite =
        PrinterPageSetup(PrinterName.isEmpty() ? QPrinterInfo::defaultPrinterName() : PrinterName);
    if (!Seite)
        return;
    if (!O.Orientation)
        O.Orientation =
            Seite->orientation() == QPageLayout::Landscape ? TOrientation::Landscape : TOrientation::Portrait;
    const QSizeF Papier = Seite->pageSize().size(QPageSize::Millimeter);
    // PaperSize is always upright, so 297 x 210 is turned to 210 x 297 and the orientation alone
    // decides how the page lies. An unusable size leaves the report's paper.
    if (Papier.isValid() && !Papier.isEmpty())
        O.PaperSize = Papier.width() <= Papier.height() ? Papier : Papier.transposed();
}

bool TCrpe::Execute()
{
    // Non-modal: the caller's windows stay usable while the report is made.
    std::unique_ptr<QProgressDialog> Progress;
    // A widget needs a QApplication; without one the report runs with no dialog.
    if (ProgressDialog && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No button text and a range of 0 to 0 make a busy bar that cannot be cancelled.
        Progress = std::make_unique<QProgressDialog>(QStringLiteral("Der Bericht wird erstellt …"), QString(), 0, 0);
        Progress->setWindowTitle(QFileInfo(ReportName).fileName());
        Progress->setWindowModality(Qt::NonModal);
        Progress->setMinimumDuration(0);
        Progress->show();
        // Lets the dialog appear before RunReport takes over the thread.
        QCoreApplication::processEvents();
    }
    // The last run's results are replaced only after RunReport has returned; if it throws, they
    // stay, and Progress takes the dialog down.
    TReportRunResult R = RunReport(Report(), RunOptions());
    Progress.reset();
    Pages = std::move(R.Pages);
    Saved = std::move(R.Saved);
    Sheet = std::move(R.Sheet);
    switch (Destination) {
    case toWindow: ShowInWindow(); break;
    case toPrinter: PrintPages(); break;
    case toFile: ExportPages(); break;
    }
    return true;
}

// One window serves repeated runs. Without a WindowParent it is created but not shown here; the
// caller reaches it through ReportWindowHandle.
void TCrpe::ShowInWindow()
{
    if (!Window) {
        Window = new TReportWindow(WindowParent);
        if (WindowParent)
            Window->show();
    }
    Window->SetPages(&Pages);
}

TReportWindow* TCrpe::ReportWindowHandle() const
{
    return Window.data();
}

void TCrpe::ShowFirstPage()
{
    if (Window)
        Window->ShowPage(1);
}

void TCrpe::ShowPreviousPage()
{
    if (Window)
        Window->ShowPage(Window->CurrentPage() - 1);
}

void TCrpe::ShowNextPage()
{
    if (Window)
        Window->ShowPage(Window->CurrentPage() + 1);
}

void TCrpe::ShowLastPage()
{
    if (Window)
        Window->ShowPage(PageCount());
}

// Without a window the first page counts as displayed, or 0 when there are no pages.
int TCrpe::GetReportDisplayPage() const
{
    return Window ? Window->CurrentPage() : (PageCount() > 0 ? 1 : 0);
}

void TCrpe::SelectPrinter(const QString& Name)
{
    PrinterName = Name.isEmpty() ? QPrinterInfo::defaultPrinterName() : Name;
    // With no printer installed the system names no default; the PDF-file
    // printer is then the one there is.
    if (PrinterName.isEmpty())
        PrinterName = PdfFilePrinterName();
}

// Prints the pages of the last Execute; a printer chosen since then does not lay them out again.
void TCrpe::PrintWindow()
{
    PrintPages();
}

void TCrpe::ExportPrintWindow()
{
    ExportPages();
}

void TCrpe::ZoomPreviewWindow(int Percent)
{
    if (Window)
        Window->SetZoom(TZoomKind::Percent, Percent);
}

void TCrpe::ZoomFitOneSide()
{
    if (Window)
        Window->SetZoom(TZoomKind::FitOneSide);
}

void TCrpe::ZoomFitBothSides()
{
    if (Window)
        Window->SetZoom(TZoomKind::FitBothSides);
}

void TCrpe::PrintPages()
{
    QPrinter Printer(QPrinter::HighResolution);
    QString PdfFile = PrinterOutputFile;
    // A preset PrinterOutputFile wins and nothing is asked. Otherwise the PDF-file printer asks
    // for a name, proposing "Beleg.pdf" for "Beleg.rpt"; an empty answer cancels with EAbort
    // instead of an EReportError.
    if (PdfFile.isEmpty() && IsPdfFilePrinter(PrinterName)) {
        PdfFile = AskPdfFileName(QFileInfo(ReportName).completeBaseName() + QStringLiteral(".pdf"));
        if (PdfFile.isEmpty())
            throw EAbort(QStringLiteral("Der Druck wurde abgebrochen."));
    }
    if (!PdfFile.isEmpty()) {
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(PdfFile);
    } else {
        if (!PrinterName.isEmpty())
            Printer.setPrinterName(PrinterName);
        if (!Printer.isValid())
            throw EReportError(QStringLiteral("Der Drucker \"%1\" ist nicht verfügbar").arg(PrinterName));
    }
    Printer.setCopyCount(std::max(1, PrinterCopies));
    PrintReportPages(Pages, Printer, StartPage, StopPage);
}

// StartPage and StopPage reach only the PDF writer; HTML and RTF get all pages, and the workbook
// is made from Sheet.
void TCrpe::ExportPages()
{
    if (PrintFileName.isEmpty())
        throw EReportError(QStringLiteral("Für den Export ist keine Datei angegeben"));
    switch (PrintFileType) {
    case PDF: WriteReportPdf(Pages, PrintFileName, StartPage, StopPage); break;
    case HTML3:
    case HTMLExplorer: WriteReportHtml(Pages, PrintFileName); break;
    case RTF:
    case WordForWindows: WriteReportRtf(Pages, PrintFileName); break;  // word processors open it by its content
    case Excel5: WriteReportXlsx(Sheet, PrintFileName); break;
    case CrystalReportRPT: {
        // A copy, since Definition must keep the saved data read from the file: a later Execute
        // may print from them.
        TReportDefinition WithData = Report();
        WithData.Saved = {Saved};
        try {
            WriteReportFile(PrintFileName, WithData);
        } catch (const EReportError&) {
            // An EReportError passes unchanged; another Exception becomes one with the same
            // message.
            throw;
        } catch (const Exception& E) {
            throw EReportError(E.Message());
        }
        break;
    }
    default:
        throw EReportError(QStringLiteral("Das Exportformat %1 wird nicht unterstützt").arg(static_cast<int>(PrintFileType)));
    }
}
