/*
 * Runs one print or mail job from the job fields: it feeds a report engine, lets it preview,
 * export or print, and mails the result if asked. A caller resets the fields with InitializeJob,
 * fills them and calls AddPrintJob or AddMailJob; both go through RunJob, which admits one job at
 * a time and turns exceptions into a message. DruckeReport holds the order of the steps and
 * creates a new engine for each job. Engine and mail sender are reached through interfaces, with
 * adapters for the real ones defined here.
 */
#include "lib/kalvorutil/data/QVPrintServer.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/Preview.h"
#include "lib/kalvorutil/data/PrinterList.h"
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "platform/engine/TSession.h"
#include "platform/os/Exception.h"
#include "platform/reports/PdfFilePrinter.h"
#include "platform/os/FileNames.h"
#include "platform/os/Format.h"
#include "platform/os/Roots.h"
#include "platform/reports/TCrpe.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace {

// Keeps the windows alive between the steps of a job. Any handler may run in here, including one
// that asks for another job, which is why RunJob keeps its flag.
void ProcessMessages()
{
    QCoreApplication::processEvents();
}

// As the selection formula this word means that the report prints the data stored in it:
// SetReportAndData then sets no data folder, discards nothing and replaces no selection.
const QString SavedData = QStringLiteral("SAVEDDATA");

// Code goes to the engine as its file type; Extension includes the dot.
struct TExportKind {
    int Code;
    const char* Extension;
};

// The engine code and extension of an export kind; 8 (PDF) is ours. Kind 2
// writes the Office Open XML workbook: the older binary spreadsheet format is
// obsolete and no library on this platform writes it.
TExportKind ExportKind(int Format)
{
    switch (Format) {
    case 1: return {CrystalReportRPT, ".RPT"};
    case 2: return {Excel5, ".XLSX"};
    case 3: return {HTMLExplorer, ".HTM"};
    case 4: return {HTML3, ".HTM"};
    case 5: return {RTF, ".RTF"};
    case 6: return {WordForWindows, ".DOC"};
    case 7: return {HTMLExplorer, ".HTM"};
    case 8: return {PDF, ".PDF"};
    default:
        throw Exception(QStringLiteral("Das Exportformat %1 wird nicht unterstützt.").arg(Format));
    }
}

// True for the export kinds 3, 4 and 7, whose output gets a folder of its own.
bool IsHtml(int Code)
{
    return Code == HTML3 || Code == HTMLExplorer;
}

// Accepts both kinds of slash and gives -1 when there is none. Callers build on that: position + 1
// is then 0, so the whole path counts as the file name and the folder part is empty.
int LastSeparator(const QString& Path)
{
    return std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
}

// A dot counts only after the last separator. "a.b/Beleg" has its dot at 1 and its separator at 3,
// so the extension is appended and the folder name stays whole.
QString ChangeFileExt(const QString& Path, const QString& Extension)
{
    const int Dot = Path.lastIndexOf(QLatin1Char('.'));
    return (Dot > LastSeparator(Path) ? Path.left(Dot) : Path) + Extension;
}

QString WithoutExtension(const QString& Path)
{
    return ChangeFileExt(Path, QString());
}

// The export file under its kind's extension. An extension the caller gave
// that is the kind's in another case stays: on this file system "Rechnung.pdf"
// and "Rechnung.PDF" are two files, and the mail steps attach the name they
// asked for.
QString ExportTarget(const QString& ExportFile, const TExportKind& Kind)
{
    const QString Path = NativePath(ExportFile);
    const QString Extension = QString::fromLatin1(Kind.Extension);
    const int Dot = Path.lastIndexOf(QLatin1Char('.'));
    // For kind 8 "Rechnung.pdf" stays as it is, while "Rechnung.txt" and "Rechnung" both become
    // "Rechnung.PDF".
    if (Dot > LastSeparator(Path) && Path.mid(Dot).compare(Extension, Qt::CaseInsensitive) == 0)
        return Path;
    return ChangeFileExt(Path, Extension);
}

QString FileNamePart(const QString& Path)
{
    return Path.mid(LastSeparator(Path) + 1);
}

// 1..249 mm to twips, rounded; 0 or less keeps the report's margin.
int MarginTwips(int Millimetres)
{
    if (Millimetres <= 0)
        return 0;
    // An inch has 1440 twips and 25.4 mm, so 10 mm give 566.9 and thus 567. A value of 300 is
    // first cut to 249.
    return static_cast<int>(std::lround(std::clamp(Millimetres, 1, 249) * 1440 / 25.4));
}

// Fits the report component to the engine interface. Most calls only store settings in Job, which
// take effect when Execute or RunPreview starts the run; a null session is replaced by the default
// one.
class TCrpeEngine : public TQVReportEngine {
public:
    explicit TCrpeEngine(TSession* Session) : Job(Session ? Session : &TSession::Default()) {}
    void Clear() override { Job.Clear(); }
    void SetPrinter(const QString& Name, bool Landscape) override
    {
        Job.PrinterName = Name;
        Job.Landscape = Landscape;
    }
    void SetPrinterOutputFile(const QString& File) override { Job.PrinterOutputFile = File; }
    void SetReportName(const QString& Name) override { Job.ReportName = Name; }
    void SetDataFilesLocation(const QString& Folder) override { Job.DataFilesLocation = Folder; }
    QStringList RetrieveDataFiles() override
    {
        QStringList Files;
        for (int i = 0, n = Job.RetrieveDataFiles(); i < n; ++i)
            Files.append(Job.GetDataFile(i));
        return Files;
    }
    void SetDataFile(int Index, const QString& Path) override { Job.SetDataFile(Index, Path); }
    void SetSectionFont(int Line, const QString& Text) override { Job.SetSectionFont(Line, Text); }
    void DiscardSavedData() override { Job.DiscardSavedData(); }
    void ReplaceSelectionFormula(const QString& Text) override { Job.ReplaceSelectionFormula(Text); }
    void SetFormula(int Number, const QString& NameAndText) override { Job.SetFormula(Number, NameAndText); }
    void ShowProgress() override
    {
        Job.ProgressDialog = true;
        Job.UserPrinterSetup.Enabled = false;
    }
    void SetMargins(int Top, int Bottom, int Left, int Right) override
    {
        Job.MarginTop = Top;
        Job.MarginBottom = Bottom;
        Job.MarginLeft = Left;
        Job.MarginRight = Right;
    }
    void SetPrintDate(int Year, int Month, int Day) override { Job.SetPrintDate(Year, Month, Day); }
    void SetExport(const QString& FileName, int Code) override
    {
        Job.PrintFileName = FileName;
        Job.PrintFileType = static_cast<TCrPrintFileType>(Code);
    }
    void SetCopies(int Copies) override
    {
        // Both counts are set because the print set-up of the preview starts from PrinterCopies.
        Job.CopiesToPrinter = Copies;
        Job.PrinterCopies = Copies;
    }
    bool Execute(TQVDestination Destination) override
    {
        Job.Destination = Destination == TQVDestination::File ? toFile : toPrinter;
        return Job.Execute();
    }
    bool RunPreview(bool MailJob) override
    {
        // The dialog works on this same Job, so everything set before applies to the preview and
        // to a print or export started from it. The active window becomes its parent.
        TfrmVorschau Preview(QApplication::activeWindow());
        return Preview.Execute(Job, MailJob);
    }

private:
    TCrpe Job;
};

// Fits the mail component to the sender interface. The connection stays open across several Send
// calls until Disconnect.
class TKalvorMailSender : public TQVMailSender {
public:
    void SetSenderName(const QString& Name) override { Mail.AbsenderName = Name; }
    void SetLogin(bool Login, const QString& User, const QString& Password) override
    {
        Mail.SMTPAuthentifizierung = Login ? TAuthentTypes::Login : TAuthentTypes::Keine;
        Mail.SMTPUser = User;
        Mail.SMTPPass = Password;
        Mail.SMTP_from_POP3 = false;
    }
    bool Connect(const QString& Sender, const QString& Host) override { return Mail.connectSMTP(Sender, Host); }
    bool Send(const QString& Sender, const QString& Recipient, const QString& Subject, const QStringList& Text,
              const QStringList& Attachments) override
    {
        if (Mail.SendMail(Sender, Recipient, Subject, &Text, &Attachments))
            return true;
        // An export that cannot be read is named, not reported as a refusal.
        if (!Mail.AttachmentFailure.isEmpty()) {
            // SendMail disconnects when Send returns false or all mails are out, but not when Send
            // throws, so the connection is closed here first.
            Mail.disconnect();
            throw Exception(Mail.AttachmentFailure);
        }
        return false;
    }
    void Disconnect() override { Mail.disconnect(); }

private:
    TKalvorMail Mail;
};

}  // namespace

std::unique_ptr<TQVReportEngine> CreateReportEngine(TSession* Session)
{
    return std::make_unique<TCrpeEngine>(Session);
}

// The engine comes from a factory that is called once per job, while the mail sender is created
// once and kept. Both can be replaced by other implementations of their interfaces.
TQVPrintServer::TQVPrintServer()
    : CreateEngine([] { return CreateReportEngine(); }),
      MailSender(std::make_unique<TKalvorMailSender>())
{
    InitializeJob();
}

TQVPrintServer::~TQVPrintServer() = default;

// Assigning a fresh TQVPrintJob resets all fields of the base at once and leaves the server's own
// factory and mail sender alone. MailJob is carried over the reset. Window and time are taken now,
// so the time in a failure message is that of this call and not of the run.
void TQVPrintServer::InitializeJob()
{
    const bool Mail = MailJob;
    static_cast<TQVPrintJob&>(*this) = TQVPrintJob();
    MailJob = Mail;
    CallerWindow = QApplication::activeWindow();
    JobTime = Now();
}

// Nothing is started here: the call returns if this process is the server itself and throws
// otherwise.
void TQVPrintServer::StarteOleServer()
{
    if (IsOleServer)
        return;
    throw Exception(QStringLiteral("Der Druckserver \"OLEKalvorPS.OLEKalvorPS\" ist nicht verfügbar."));
}

bool TQVPrintServer::AddPrintJob()
{
    // The kind is changed only while no job runs, because a running job still reads MailJob after
    // its preview to decide whether to send.
    if (!JobRunning)
        MailJob = false;
    return RunJob(QStringLiteral("Der Druckauftrag"));
}

bool TQVPrintServer::AddMailJob()
{
    if (!JobRunning)
        MailJob = true;
    return RunJob(QStringLiteral("Der Mailauftrag"));
}

// With no outside print server on this platform, a job meant for it runs here.
// The server lets the event loop run during a job, so a second job could start
// from a window of the first: it is refused, the engine is never entered twice.
bool TQVPrintServer::RunJob(const QString& Kind)
{
    if (JobRunning) {
        ShowFailure(Kind, QStringLiteral("Es läuft bereits ein Druckauftrag."));
        return false;
    }
    JobRunning = true;
    try {
        // The result is not used: a preview closed without printing counts as a job that ran, and
        // only an exception makes RunJob return false.
        DruckeReport();
        ProcessMessages();
    } catch (const EAbort&) {
        // The user cancelled (the PDF file's name): nothing to report.
        JobRunning = false;
        return false;
    } catch (const std::exception& E) {
        // Cleared before the message appears, so a job started while it is open is not refused.
        JobRunning = false;
        ShowFailure(Kind, QString::fromUtf8(E.what()));
        return false;
    }
    JobRunning = false;
    return true;
}

// Gives for example: Der Druckauftrag "Rechnung" von 14:05:09 konnte nicht ausgeführt werden,
// followed by the error after an empty line.
void TQVPrintServer::ShowFailure(const QString& Kind, const QString& Error) const
{
    const QString Text = Kind + QLatin1Char(' ') + QLatin1Char('"') + Title + QLatin1Char('"') +
                         QStringLiteral(" von ") + FormatDateTime(QStringLiteral("hh:nn:ss"), JobTime) +
                         QLatin1Char('\r') + QStringLiteral("konnte nicht ausgeführt werden. Der Fehler lautet:") +
                         QStringLiteral("\r\r") + Error;
    MessageDlg(Text, mtError, mbOK);
}

// Carries out the steps in a fixed order: the engine must be cleared before it gets settings, and
// printer, data, formulas, margins and export target must be set before output starts. On failure
// the same cleanup runs and the exception goes on to RunJob.
bool TQVPrintServer::DruckeReport()
{
    // A folder left from an earlier HTML job would otherwise be taken for the attachments of this
    // one.
    ExportFolder.clear();
    try {
        Engine = CreateEngine();
        Engine->Clear();
        ProcessMessages();
        SelectPrinter();
        SetReportAndData();
        SetFormulas();
        Engine->ShowProgress();
        SetMarginsAndDate();
        ProcessMessages();
        PrepareExport();
        ProcessMessages();
        const bool Result = ProduceOutput();
        // The engine is released before the mail is sent and before the data folder is removed, as
        // it worked on the files there.
        Engine.reset();
        ProcessMessages();
        // A mail preview that was closed without sending gives false, and no mail goes out.
        if (MailJob && Result)
            SendMail();
        if (DeleteDataPath)
            KillDirectory(DataPath);
        return Result;
    } catch (...) {
        Engine.reset();
        if (DeleteDataPath)
            KillDirectory(DataPath);
        throw;
    }
}

void TQVPrintServer::SelectPrinter()
{
    const TPrinterList List = InstalledPrinters();
    // An index outside the list, such as -1, gives an empty name, which is passed on as it is
    // unless the default is the PDF-file printer.
    QString Name =
        PrinterIndex >= 0 && PrinterIndex < List.Printers.size() ? List.Printers[PrinterIndex].Name : QString();
    // A machine without printers has no system default; its list's default
    // is then the PDF-file printer, which the engine must be told by name.
    if (Name.isEmpty() && IsPdfFilePrinter(List.DefaultPrinter))
        Name = List.DefaultPrinter;
    Engine->SetPrinter(Name, Landscape);
    Engine->SetPrinterOutputFile(PrinterOutputFile);
}

// Sets the report first, then its tables, then the selection. The tables can only be exchanged
// after the report name is known, since the engine lists them from the report.
void TQVPrintServer::SetReportAndData()
{
    Engine->SetReportName(JoinPath(ReportPath, ReportFile));
    const bool Saved = SelectionFormula == SavedData;
    if (!Saved)
        Engine->SetDataFilesLocation(DataPath);
    if (!DataFiles.isEmpty()) {
        // Each line has the form table=replacement. With "KUNDEN.DB=K1.DB" the table
        // "/daten/Kunden.db" becomes "/daten/K1.DB". Names are compared in upper case, the first
        // "=" splits the line, a line without a name before it is skipped, and of two lines for
        // one table the later counts.
        QHash<QString, QString> Replacements;
        for (const QString& Line : DataFiles.split(QRegularExpression(QStringLiteral("\r?\n")))) {
            const int Eq = Line.indexOf(QLatin1Char('='));
            if (Eq > 0)
                Replacements.insert(Line.left(Eq).toUpper(), Line.mid(Eq + 1));
        }
        const QStringList Files = Engine->RetrieveDataFiles();
        for (int i = 0; i < Files.size(); ++i) {
            const auto Found = Replacements.constFind(FileNamePart(Files[i]).toUpper());
            // A bare name lies beside the table it replaces; a full path
            // names a table elsewhere (a print's own copy in the private folder).
            if (Found != Replacements.constEnd())
                Engine->SetDataFile(i, QDir::isAbsolutePath(*Found) ? *Found
                                                                    : Files[i].left(LastSeparator(Files[i]) + 1) + *Found);
        }
    }
    if (!SectionFont.isEmpty())
        Engine->SetSectionFont(0, SectionFont);
    if (!Saved) {
        Engine->DiscardSavedData();
        Engine->ReplaceSelectionFormula(SelectionFormula);
    }
}

// Pairs of lines, name then text; an unpaired last line is ignored.
void TQVPrintServer::SetFormulas()
{
    if (Formulas.isEmpty())
        return;
    const QStringList Lines = Formulas.split(QStringLiteral("\r\n"));
    // The lines A, x, B, y set formula 0 to "A=x" and formula 1 to "B=y".
    for (int i = 0; i + 1 < Lines.size(); i += 2)
        Engine->SetFormula(i / 2, Lines[i] + QLatin1Char('=') + Lines[i + 1]);
}

void TQVPrintServer::SetMarginsAndDate()
{
    try {
        Engine->SetMargins(MarginTwips(MarginTop), MarginTwips(MarginBottom), MarginTwips(MarginLeft),
                           MarginTwips(MarginRight));
        // A date of 0 or less means that none was given, and the report keeps its own.
        if (PrintDate > 0) {
            int Year, Month, Day;
            DecodeDate(PrintDate, Year, Month, Day);
            Engine->SetPrintDate(Year, Month, Day);
        }
    } catch (const std::exception&) {
        // The report's own margins and date stand.
    }
}

// HTML goes into a folder of its own, named like the export file.
void TQVPrintServer::PrepareExport()
{
    // Without an export file nothing is set, and ProduceOutput chooses preview or printer. With
    // one, an unsupported kind throws here, before any output is made.
    if (ExportFile.isEmpty())
        return;
    const TExportKind Kind = ExportKind(ExportFormat);
    QString Target = ExportTarget(ExportFile, Kind);
    if (IsHtml(Kind.Code)) {
        // "/aus/Brief.HTM" gives the folder "/aus/Brief" and the file "/aus/Brief/Brief.HTM". A
        // folder that already exists is no error. MailAttachments and SendMail later use
        // ExportFolder to recognise an HTML export.
        ExportFolder = WithoutExtension(Target);
        if (!QDir().mkpath(ExportFolder))
            throw EFCreateError(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(ExportFolder));
        Target = QDir(ExportFolder).filePath(FileNamePart(Target));
    }
    Engine->SetExport(Target, Kind.Code);
}

// The preview comes before the export file and the file before the printer. A mail job with
// neither preview nor file produces nothing and returns true, so that its text is still sent
// without attachments.
bool TQVPrintServer::ProduceOutput()
{
    if (Preview) {
        Engine->SetCopies(Copies);
        const bool Result = Engine->RunPreview(MailJob);
        // Returns the focus to the window that was active when the job was set up.
        if (CallerWindow)
            CallerWindow->activateWindow();
        return Result;
    }
    if (!ExportFile.isEmpty())
        return Engine->Execute(TQVDestination::File);
    if (!MailJob) {
        Engine->SetCopies(Copies);
        return Engine->Execute(TQVDestination::Printer);
    }
    return true;
}

// Kind 7 attaches the one document that SendMail has written; other HTML kinds attach every file
// of the folder in order of name. For the remaining kinds ExportTarget is applied again, so the
// name equals the one PrepareExport gave to the engine.
QStringList TQVPrintServer::MailAttachments() const
{
    if (!ExportFolder.isEmpty()) {
        const QDir Folder(ExportFolder);
        if (ExportFormat == 7)
            return {Folder.filePath(MailDocumentName(ReportFile))};
        QStringList Files;
        for (const QString& Name : Folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
            Files.append(Folder.filePath(Name));
        return Files;
    }
    if (!ExportFile.isEmpty())
        return {ExportTarget(ExportFile, ExportKind(ExportFormat))};
    return {};
}

// Empty recipients (a trailing ";") are dropped: the server would refuse
// them after the others had been sent.
void TQVPrintServer::SendMail()
{
    // Written before the attachments are collected, under the name that MailAttachments computes
    // in the same way; the two must stay equal.
    if (ExportFormat == 7 && !ExportFolder.isEmpty())
        WriteMailDocument(ExportFolder, MailDocumentName(ReportFile));
    // Stands after the document is written, so that a caller who skips sending still finds it.
    if (SkipSend)
        return;
    QString Sender = MailFrom;
    // The form is "Name (address)" with the closing bracket as the last character. In "Labor (a)"
    // the bracket is at 6 of 9 characters, so the name is "Labor" and the address the 9 - 6 - 2 =
    // 1 character after it. Without brackets the whole text is the address.
    const int Open = MailFrom.indexOf(QLatin1Char('('));
    if (Open >= 0 && MailFrom.contains(QLatin1Char(')'))) {
        MailSender->SetSenderName(MailFrom.left(Open).trimmed());
        Sender = MailFrom.mid(Open + 1, MailFrom.size() - Open - 2);
    }
    QStringList Recipients;
    for (const QString& Part : MailTo.split(QLatin1Char(';')))
        if (!Part.trimmed().isEmpty())
            Recipients.append(Part.trimmed());
    // The pair "\r\n" is tried first, so it counts as one line break and not as two.
    const QStringList Text = MailText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    const QStringList Attachments = MailAttachments();
    MailSender->SetLogin(SmtpAuth, SmtpUser, SmtpPassword);
    if (!MailSender->Connect(Sender, SmtpServer))
        throw Exception(QStringLiteral("Verbindung zu \"%1\" fehlgeschlagen").arg(SmtpServer));
    // Each recipient gets a mail of their own over the one connection. The first refusal ends the
    // loop, and mails sent before it stay sent.
    for (const QString& Recipient : Recipients)
        if (!MailSender->Send(Sender, Recipient, MailSubject, Text, Attachments)) {
            MailSender->Disconnect();
            throw Exception(QStringLiteral("Mailannahme von \"%1\" verweigert").arg(SmtpServer));
        }
    MailSender->Disconnect();
}

// Computes where the attachment of the current job lies without producing it, by the same rules as
// PrepareExport. The old content of Path is not read. For "/aus/Brief" kind 3 gives
// "/aus/Brief/Brief.HTM", and kind 7 gives the mail document in that folder.
void TQVPrintServer::ErzeugeAttachementpfade(QString& Path) const
{
    const TExportKind Kind = ExportKind(ExportFormat);
    Path = ExportTarget(ExportFile, Kind);
    if (!IsHtml(Kind.Code))
        return;
    const QDir Folder(WithoutExtension(Path));
    Path = Folder.filePath(ExportFormat == 7 ? MailDocumentName(ReportFile) : FileNamePart(Path));
}

// Looks for each part anywhere in the upper-case report name and takes the first hit, so an entry
// whose part contains another must stand before it. "patinfo2.rpt" gives "Ihre
// Patienteninformation.zip"; a name without a hit gets the general one.
QString MailDocumentName(const QString& ReportFile)
{
    static const std::pair<const char*, const char*> Names[] = {
        {"PATINFO", "Ihre Patienteninformation.zip"},
        {"MATNACHW", "Ihr Material-Nachweis.zip"},
        {"KONFORM", "Ihre Konformitätserklärung.zip"},
        {"PPASS", "Ihr Patienten-Pass.zip"},
        {"ANFRAGEMAIL1", "Seite1.zip"},
        {"ANFRAGEMAIL2", "Seite2.zip"},
        {"EINV", "Einverständniserklärung.zip"},
    };
    const QString Upper = ReportFile.toUpper();
    for (const auto& [Part, Name] : Names)
        if (Upper.contains(QLatin1String(Part)))
            return QString::fromUtf8(Name);
    return QStringLiteral("Ihr Beleg.zip");
}
