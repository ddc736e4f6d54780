/*
 * Turns a report request into either a print job or a request to the mail composer. PrintReport
 * first settles which report file applies, then checks for a printer, and branches on SendeModus
 * to SendStep or RunPrintJob. Both branches read the current voucher through the registered
 * provider. Print jobs also depend on process-wide state that stays set between calls: the PDF
 * output file and the table replacements. CreatePrintObjects must have run before the first print
 * job, since RunPrintJob uses PrintServer without testing it. The functions that pick titles,
 * margins, server and composer settings work from their arguments alone.
 */
#include "core/PrintReport.h"
#include "core/ReportTableReplacements.h"

#include "core/ExecutableName.h"
#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TUserRights.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "platform/os/FileNames.h"
#include "platform/os/Format.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QFileInfo>

TQVPrintServer* PrintServer = nullptr;
TQVPrinterDialog* PrinterDialog = nullptr;
std::function<bool(TQVPrinterDialog&)> DruckerDialogAusfuehren;

// Gives false while no dialog object exists. The orientation is set first, so a script in
// DruckerDialogAusfuehren sees it as well.
bool DruckerDialogZeigen(bool Querformat)
{
    if (!PrinterDialog)
        return false;
    PrinterDialog->Landscape = Querformat;
    return DruckerDialogAusfuehren ? DruckerDialogAusfuehren(*PrinterDialog) : PrinterDialog->Execute();
}
TSendeModus SendeModus;
QString MailExportFile;
static QString PdfPrinterOutput;   // set by SetPdfPrinterOutput
static QMap<QString, QString> TableReplacements;  // set by SetReportTableReplacements
QString KostenAnfrageText;
bool MailStapeln = false;

namespace {

std::function<TReportVoucher()>& VoucherProvider()
{
    static std::function<TReportVoucher()> Provider;
    return Provider;
}

std::function<bool(const TMailSendRequest&)>& ComposerHook()
{
    static std::function<bool(const TMailSendRequest&)> Hook;
    return Hook;
}

// Both separators count, whichever comes last. Without one the result is -1, and the + 1 in
// FolderPart and FilePart then yields an empty folder and the whole name. "C:\Rep/Flyer.rpt"
// splits into "C:\Rep/" and "Flyer.rpt".
int LastSeparator(const QString& Path)
{
    return std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
}

QString FolderPart(const QString& Path)
{
    return Path.left(LastSeparator(Path) + 1);
}

QString FilePart(const QString& Path)
{
    return Path.mid(LastSeparator(Path) + 1);
}

// cleanPath drops a trailing separator, so FolderPart's result, which ends in one, can equal a
// folder stored without it. The comparison is case-sensitive.
bool SameFolder(const QString& A, const QString& B)
{
    return QDir::cleanPath(NativePath(A)) == QDir::cleanPath(NativePath(B));
}

// Guards the margin arrays, which are indexed directly by document kind.
bool InClassRange(int Kind)
{
    return Kind >= 0 && Kind < DocumentClassCount;
}

// "202400001234" becomes "2024-00001234"; characters after the twelfth are dropped.
QString OrderNumber(const QString& AufNummer)
{
    return AufNummer.left(4) + QLatin1Char('-') + AufNummer.mid(4, 8);
}

QString DateAndPatient(const TReportVoucher& V)
{
    QString Text = QStringLiteral(" vom ") + FormatDateTime(QStringLiteral("dd.mm.yyyy"), V.BelegDatum);
    if (!V.Patient.isEmpty())
        Text += QStringLiteral(". Patient: ") + V.Patient;
    return Text;
}

// Without a sender name the address stands alone, so no empty name with brackets appears.
QString MailSender()
{
    return Settings.Absender.isEmpty() ? Settings.EMailAdresse
                                       : Settings.Absender + QStringLiteral(" (") + Settings.EMailAdresse +
                                             QLatin1Char(')');
}

// Prints nothing itself: it packs the arguments and the composer settings into one request and
// passes on the hook's answer. Without a registered hook the result is false.
bool SendStep(int PrinterIndex, const QString& ReportFile, const QString& SelectionFormula, bool Preview,
              const QStringList* Formulas, int Copies, int DocKind, const QString& ExportFile, bool Landscape)
{
    TMailSendRequest R;
    R.Choice = SendStepChoice(DocKind, ReportFile, CurrentReportVoucher(), Settings.BelegVersandArt, KostenAnfrageText);
    R.Sender = MailSender();
    R.ReportFile = ReportFile;
    R.SelectionFormula = SelectionFormula;
    // The request holds its own copy, so the composer does not depend on the caller's list; a null
    // pointer becomes an empty list.
    R.Formulas = Formulas ? *Formulas : QStringList();
    R.PrinterIndex = PrinterIndex;
    R.Preview = Preview;
    R.Copies = Copies;
    R.DocKind = DocKind;
    R.ExportFile = ExportFile;
    R.Landscape = Landscape;
    return ComposerHook() && ComposerHook()(R);
}

// The patient-information language: its copy of the text table, and for a
// character set of its own a substituted font and the "_" variant of the report.
void ApplyPatientLanguage(TQVPrintServer& Job)
{
    // Taken before ReportFile gets its "_" below, so all tests look at the name as it came in.
    // RunPrintJob must already have split off the folder, otherwise the "_" would land in front of
    // the path.
    const QString Upper = Job.ReportFile.toUpper();
    const QString Prefix = Settings.PatientLanguagePrefix;
    if (Prefix.isEmpty() || !Upper.contains(QLatin1String("PATINFO")) || Upper.contains(QLatin1String("VERGLEICH")))
        return;
    // This assigns DataFiles rather than appending, so it has to run before the table replacements
    // are added. With prefix "EN" the entry reads "GZSTEXTE.DB=ENGZSTEXTE.DB". Reports with
    // "PATINFOBILDER" in their name keep the normal text table.
    if (!Upper.contains(QLatin1String("PATINFOBILDER")))
        Job.DataFiles = QStringLiteral("GZSTEXTE.DB=") + Prefix + QStringLiteral("GZSTEXTE.DB");
    if (Settings.PatientLanguageCharset > 0 && !Upper.contains(QLatin1String("DECKBLATT"))) {
        Job.SectionFont = QStringLiteral("ALL;Arial Unicode MS;0;X;X;X;X;") + QString::number(Settings.PatientLanguageCharset);
        Job.ReportFile = QLatin1Char('_') + Job.ReportFile;
    }
}

// A PDF job is skipped because UseOleServerFor keeps it in process anyway. For others, one switch
// being on is enough to start the server; which kind of document uses it is decided afterwards.
void StartOutsideServerIfWanted(bool PdfChosen)
{
    if (PdfChosen || !(Settings.HDBE || Settings.HDST || Settings.HDSA))
        return;
    try {
        PrintServer->StarteOleServer();
    } catch (const std::exception&) {
        // Without the outside server the job runs in process.
    }
}

// Fills the shared server object field by field and hands it over with AddPrintJob. The order
// matters: test for a running job, reset, then set the fields, with the patient language before
// the table replacements.
bool RunPrintJob(int PrinterIndex, const QString& ReportFile, const QString& SelectionFormula, bool Preview,
                 const QStringList* Formulas, int Copies, int DocKind, const QString& ExportFile, bool Landscape)
{
    TQVPrintServer& Job = *PrintServer;
    if (Job.Running())
        return Job.AddPrintJob();   // refused with its message; the running job's fields stay as they are
    // Must come before the assignments. Printer index, selection formula, formulas and export
    // format are set only under a condition, and otherwise keep what this call leaves in them.
    Job.InitializeJob();
    const int Pdf = FindPdfPrinter();
    // Pdf counts from 0 and PrinterIndex from 1, so a PDF printer at position 2 matches
    // PrinterIndex 3. The default printer, 0, becomes -1 here; without the Pdf >= 0 test it would
    // match the -1 that means no PDF printer. A set output file counts as PDF in any case.
    const bool PdfChosen = (Pdf >= 0 && Pdf == PrinterIndex - 1) || !PdfPrinterOutput.isEmpty();
    StartOutsideServerIfWanted(PdfChosen);
    Job.UseOleServer = UseOleServerFor(DocKind, PdfChosen, !ExportFile.isEmpty(), SendeModus, Settings);
    Job.Title = ExecutableBaseName() + QStringLiteral(" Report");
    Job.UserName = CurrentUser;
    Job.Preview = Preview;
    // From 99 up the index is not passed on, and the job keeps the printer InitializeJob left.
    if (PrinterIndex < 99)
        Job.PrinterIndex = PrinterIndex - 1;
    Job.PrinterOutputFile = PdfPrinterOutput;
    Job.Landscape = Landscape;
    // A bare file name is looked for in the program folder. A path is split, so a customised copy
    // from "FormAnp" runs with that folder as its report path.
    const QString Folder = FolderPart(ReportFile);
    Job.ReportPath = Folder.size() < 2 ? Settings.ProgramPath : Folder;
    Job.ReportFile = Folder.size() < 2 ? ReportFile : FilePart(ReportFile);
    Job.DataPath = Settings.DatenPfad;
    ApplyPatientLanguage(Job);
    // Appends one "table=replacement" line per entry, after any line from the patient language.
    // The separator goes in front only when something is there already, so no blank line arises.
    for (auto It = TableReplacements.cbegin(); It != TableReplacements.cend(); ++It)
        Job.DataFiles += (Job.DataFiles.isEmpty() ? QString() : QStringLiteral("\r\n")) + It.key() + QLatin1Char('=') + It.value();
    if (!SelectionFormula.isEmpty())
        Job.SelectionFormula = SelectionFormula;
    // Joined as lines, keeping the pairs of name and text in order; the caller must supply both
    // lines of each pair.
    if (Formulas)
        Job.Formulas = Formulas->join(QStringLiteral("\r\n"));
    // Uses the report name as passed in, not Job.ReportFile, which may carry the language's "_" by
    // now.
    const TReportMargins M = ReportMargins(ReportFile, DocKind, CurrentReportVoucher().HKPFormular, Settings);
    Job.MarginTop = M.Top;
    Job.MarginBottom = M.Bottom;
    Job.MarginLeft = M.Left;
    Job.Copies = Copies;
    Job.ExportFile = ExportFile;
    // Kind 35 is tested first, so it keeps format 1 even when its export file ends in ".pdf".
    if (DocKind == 35)
        Job.ExportFormat = 1;
    else if (ExportFile.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        Job.ExportFormat = 8;   // the engine writes PDF itself; no PDF printer is needed
    Job.MailTo.clear();
    // The result is kept before pending events are handled, because handlers run there may use the
    // same server object again.
    const bool Result = Job.AddPrintJob();
    QCoreApplication::processEvents();
    return Result;
}

}  // namespace

void CreatePrintObjects()
{
    PrinterDialog = new TQVPrinterDialog;
    PrintServer = new TQVPrintServer;
    // The function reads Settings each time it is called, so folders changed after start-up count
    // too.
    PrintServer->ProtectedFolders = [] { return QStringList{Settings.ProgramPath, Settings.DatenPfad}; };
}

// Setting the pointers to null lets DruckerDialogZeigen answer false afterwards and makes a second
// call harmless.
void FreePrintObjects()
{
    delete PrintServer;
    PrintServer = nullptr;
    delete PrinterDialog;
    PrinterDialog = nullptr;
}

void SetReportVoucherProvider(std::function<TReportVoucher()> Provider)
{
    VoucherProvider() = std::move(Provider);
}

TReportVoucher CurrentReportVoucher()
{
    // The provider is asked on every call, so the answer follows the host's current voucher.
    // Without one, the default voucher leaves UseNeueReports at 0 and so switches the "NEU_"
    // variants off.
    return VoucherProvider() ? VoucherProvider()() : TReportVoucher();
}

void SetMailComposerHook(std::function<bool(const TMailSendRequest&)> Hook)
{
    ComposerHook() = std::move(Hook);
}

// ReportFile is taken by value, so resolving it does not change the caller's name.
bool PrintReport(int PrinterIndex, QString ReportFile, const QString& SelectionFormula, bool Preview,
                 const QStringList* Formulas, int Copies, int DocKind, const QString& ExportFile, bool Landscape)
{
    // The customised copy comes first: its full path then makes ResolveNewReportVariant look for a
    // "NEU_" file beside it in "FormAnp".
    ResolveCustomReport(ReportFile);
    ReportFile = ResolveNewReportVariant(ReportFile);
    // Send mode gets past this check, so documents can be mailed from a station with no printer.
    if (!SendeModus && PrinterNames().isEmpty()) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(QStringLiteral("Es steht kein Drucker zur Verfügung"), mtWarning, mbOK);
        return false;
    }
    // Stands ahead of the send branch so that the remaining documents of a cancelled run do not
    // open the composer again.
    if (SendeModus.LaufAbgebrochen())
        return false;
    if (SendeModus)
        return SendStep(PrinterIndex, ReportFile, SelectionFormula, Preview, Formulas, Copies, DocKind, ExportFile,
                        Landscape);
    return RunPrintJob(PrinterIndex, ReportFile, SelectionFormula, Preview, Formulas, Copies, DocKind, ExportFile,
                       Landscape);
}

void ResolveCustomReport(QString& ReportFile)
{
    // Upper case makes the comparison with the list below independent of how the caller spells the
    // name.
    const QString Name = FilePart(ReportFile).toUpper();
    static const QStringList VoucherForms = {"BELEG.RPT",    "BELEGNADEL.RPT",  "SAMMEL.RPT",
                                             "SAMMELNADEL.RPT", "SAMMELKU.RPT", "SAMMELKUNADEL.RPT"};
    if (VoucherForms.contains(Name))
        return;
    const QString Folder = FolderPart(ReportFile);
    // A path outside the program folder is a deliberate choice of file and stays as it is; a bare
    // name counts as belonging to the program folder.
    if (!Folder.isEmpty() && !SameFolder(Folder, Settings.ProgramPath))
        return;
    QString Found;
    // On a hit ReportFile becomes the full path of the copy; otherwise it is left untouched.
    if (FindFileNoCase(JoinPath(Settings.DatenPfad, QStringLiteral("FormAnp"), Name), Found))
        ReportFile = Found;
}

QString ResolveNewReportVariant(const QString& ReportFile)
{
    const QString Name = FilePart(ReportFile).toUpper();
    // Applies only to a file named FLYER.RPT or one with PATINFO in its name, and only when the
    // voucher's UseNeueReports is above 0.
    if (CurrentReportVoucher().UseNeueReports <= 0 ||
        !(Name == QLatin1String("FLYER.RPT") || Name.contains(QLatin1String("PATINFO"))))
        return ReportFile;
    const QString Folder = FolderPart(ReportFile);
    QString Found;
    // The report's own folder is searched before the program folder, so a variant lying next to a
    // customised copy wins.
    if (!Folder.isEmpty() && FindFileNoCase(JoinPath(Folder, QStringLiteral("NEU_") + Name), Found))
        return Found;
    const QString Variant = QStringLiteral("NEU_") + FilePart(ReportFile);
    // Returns the bare name, which RunPrintJob then takes from the program folder.
    if (FileExistsNoCase(JoinPath(Settings.ProgramPath, Variant)))
        return Variant;
    return ReportFile;
}

QString VoucherTitle()
{
    return VoucherTitle(CurrentReportVoucher());
}

// Type 0 with number "20240500123" and split 2 gives "Rechnung Nr. 2024-05-00123.2"; a split of 0
// adds nothing.
QString VoucherTitle(const TReportVoucher& V)
{
    static const char* const Kinds[] = {"Rechnung",          "Gutschrift",       "Kulanz",
                                        "Reklamation",       "Kostenvoranschlag", "Alternativ-Beleg",
                                        "Lieferschein",      "Umbuchung"};
    // Type 8 is titled by its order number and ignores RG_Nummer and the split.
    if (V.BelegTyp == 8)
        return QStringLiteral("Auftrag Nr. ") + OrderNumber(V.AufNummer);
    // The range test protects the eight-entry table; other types read "Beleg".
    QString Title = V.BelegTyp >= 0 && V.BelegTyp < 8 ? QString::fromUtf8(Kinds[V.BelegTyp]) : QStringLiteral("Beleg");
    Title += QStringLiteral(" Nr. ") + V.RG_Nummer.left(4) + QLatin1Char('-') + V.RG_Nummer.mid(4, 2) +
             QLatin1Char('-') + V.RG_Nummer.mid(6, 5);
    if (V.BelegSplit > 0)
        Title += QLatin1Char('.') + QString::number(V.BelegSplit);
    return Title;
}

// Stays in force for every following job until it is called with an empty name, and also keeps
// those jobs off the outside server.
void SetPdfPrinterOutput(const QString& File)
{
    PdfPrinterOutput = File;
}

QString PdfPrinterInputFile()
{
    // cleanPath removes a trailing separator first, so FolderPart cuts off the program folder's
    // own name: "/srv/prog/" leads to "/srv/DereriDoz/PdfInp.ps".
    return FolderPart(QDir::cleanPath(NativePath(Settings.ProgramPath))) + QStringLiteral("DereriDoz/PdfInp.ps");
}

void SetMailExportFile(const QString& Name)
{
    // Send mode must be switched on before this call; with it off, the name is cleared.
    MailExportFile = SendeModus ? JoinPath(Settings.PostAusPfad, Name) : QString();
}

// Named to the second; a second document within the same second gets "_2",
// "_3", ... so it never overwrites the first one's files.
QString MailAttachmentFolder()
{
    const QString Base = JoinPath(Settings.PostAusPfad, FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), Now()));
    QString Folder = Base;
    // Base stays fixed during the search, so the count refers to one second even if the clock
    // moves on.
    for (int n = 2; QFileInfo::exists(Folder); ++n)
        Folder = Base + QLatin1Char('_') + QString::number(n);
    // mkpath creates missing parent folders too, so PostAusPfad need not exist yet.
    QDir().mkpath(Folder);
    return Folder + QLatin1Char('/');
}

bool UseOleServerFor(int DocKind, bool PdfPrinterChosen, bool HasExportFile, bool SendMode, const TSettings& S)
{
    // An export stays in process, except in send mode, where the switches below decide.
    if (PdfPrinterChosen || (HasExportFile && !SendMode))
        return false;
    // Kind 8 has its own switch and must be tested before the range 6 to 9 that contains it.
    if (DocKind == 8)
        return S.HDSA;
    if (DocKind >= 6 && DocKind <= 9)
        return S.HDST;
    return S.HDBE;
}

// The first matching rule wins: report names come before document kinds, so a "GZSHKP" report gets
// its fixed margins whatever its kind.
TReportMargins ReportMargins(const QString& ReportFile, int DocKind, int HKPFormular, const TSettings& S)
{
    const QString Upper = FilePart(ReportFile).toUpper();
    if (Upper.contains(QLatin1String("GZSHKP")))
        return {3, 0, HKPFormular > 0 ? 4 : 0};
    if (Upper.contains(QLatin1String("PATINFO")) && Upper.contains(QLatin1String("QUER")) && InClassRange(DocKind)) {
        // Top and bottom share 5 mm, with the top served first: settings of 3 and 4 give 3 and 2,
        // settings of 8 and 4 give 5 and 0.
        const int Top = std::min(S.ObererRand[DocKind], 5);
        return {Top, std::min(S.UntererRand[DocKind], 5 - Top), 0};
    }
    if (DocKind == 31 || DocKind == 32 || DocKind == 35)
        return {};
    // The Kopie arrays start at kind 13, so kind 15 reads entry 2; kind 25 reads entry 12, the
    // highest used.
    if (DocKind >= 13 && DocKind <= 25)
        return {S.KopieObererRand[DocKind - 13], S.KopieUntererRand[DocKind - 13], S.KopieLinkerRand[DocKind - 13]};
    if (InClassRange(DocKind))
        return {S.ObererRand[DocKind], S.UntererRand[DocKind], S.LinkerRand[DocKind]};
    return {};
}

TSendStepChoice SendStepChoice(int DocKind, const QString& ReportFile, const TReportVoucher& V, int BelegVersandArt,
                               const QString& KostenAnfrage)
{
    TSendStepChoice C;
    // AttachmentEntry defaults to 1, which preselects the PDF entry of this list.
    C.AttachmentEntries = {QStringLiteral("Nur Nachricht (ohne Anhang)"), QStringLiteral("Acrobat-Reader-Format (.PDF)")};
    const QString Upper = ReportFile.toUpper();
    // Matches the exact spelling, while the tests on Upper ignore case.
    const bool Kostenanfrage = FilePart(ReportFile) == QLatin1String("KostenAnfrage.rpt");
    switch (DocKind) {
    case 0: {
        const bool Praxis = Upper.contains(QLatin1String("GZSPRAXIS"));
        C.Subject = (Praxis ? QStringLiteral("Kostenvoranschlag (Heil- und Kostenplan)") : QStringLiteral("Laborkalkulation")) +
                    DateAndPatient(V);
        C.HelpContext = Praxis ? 45 : 44;
        break;
    }
    case 4:
        // The two special names also contain "PATINFO", so they are tested first and the general
        // title is what remains.
        C.Subject = Upper.contains(QLatin1String("PATINFODECKBLATT"))  ? QStringLiteral("Deckblatt Patienteninformation")
                    : Upper.contains(QLatin1String("PATINFOBILDER")) ? QStringLiteral("Anlage zur Patienteninformation")
                                                                      : QStringLiteral("Patienteninformation");
        C.Subject += QStringLiteral(" zu ") + VoucherTitle(V);
        if (!V.Patient.isEmpty())
            C.Subject += QStringLiteral(". Patient: ") + V.Patient;
        C.HelpContext = 46;
        break;
    case 5:
        C.Subject = (Kostenanfrage ? QStringLiteral("Kostenanfrage Nr. ") : QStringLiteral("Auftrag Nr. ")) +
                    OrderNumber(V.AufNummer) + DateAndPatient(V);
        C.HelpContext = Kostenanfrage ? 42 : 43;
        C.AttachmentEntries << QStringLiteral("Kalvor-Export-Format (.SVP)");
        // With the third entry added just above, the setting can preselect 0 message only, 1 PDF
        // or 2 SVP.
        C.AttachmentEntry = BelegVersandArt;
        C.Label7 = QStringLiteral("Für die Online-Abrechnung mit Ihrem Labor, das ORVANTA der Firma KALVOR einsetzt, "
                                  "wählen Sie bitte SVP-Dateien. SVP-Dateien können elektronisch weiterverarbeitet werden.");
        C.Label7Visible = true;
        C.SetMessage = Kostenanfrage;
        C.Message = Kostenanfrage ? KostenAnfrage : QString();
        break;
    case 6: C.Subject = QStringLiteral("Grafik"); break;
    case 7: C.Subject = QStringLiteral("Liste/Statistik"); break;
    case 8: C.Subject = QStringLiteral("Monats-/Sammelrechnung"); break;
    case 9: C.Subject = QStringLiteral("Überweisung"); break;
    case 10: C.Subject = QStringLiteral("Arbeitszettel Nr. ") + OrderNumber(V.AufNummer) + DateAndPatient(V); break;
    case 30:
        C.SetSubject = false;
        C.AttachmentEntries = {QStringLiteral("nur Nachricht (ohne Anhang)")};
        // The list now has a single entry, so the default of 1 would point past its end.
        C.AttachmentEntry = 0;
        C.ClearRecipient = true;
        break;
    case 31: C.Subject = QStringLiteral("Ankaufanfrage") + DateAndPatient(V); break;
    case 32: C.Subject = QStringLiteral("Einverständniserklärung") + DateAndPatient(V); break;
    default: C.Subject = QStringLiteral("Report"); break;
    }
    return C;
}

void SetReportTableReplacements(const QMap<QString, QString>& Replacements)
{
    // Replaces the whole map instead of merging; an empty map ends the replacements for later
    // jobs.
    TableReplacements = Replacements;
}

// The reference shows the live map, so a caller wanting to restore it later must take a copy
// before setting a new one.
const QMap<QString, QString>& ReportTableReplacements()
{
    return TableReplacements;
}
