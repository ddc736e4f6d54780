#pragma once
// Report jobs: a caller resets the job fields with InitializeJob, fills them,
// and calls AddPrintJob (print, preview or export) or AddMailJob (export and
// send). The job runs in process through the report engine; there is no
// outside print server on this platform.
#include "platform/os/TDateTime.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

// The job fields, in the order the outside print server's calls know them.
struct TQVPrintJob {
    QPointer<QWidget> CallerWindow;
    bool MailJob = false;   // not reset
    QString Title;
    QString UserName;
    TDateTime JobTime = 0;
    QString ReportPath;
    QString ReportFile;
    QString ExportFile;
    int ExportFormat = 1;   // 1 RPT, 2 XLSX, 3/4 HTML, 5 RTF, 6 RTF as .DOC, 7 HTML packed for mail, 8 PDF
    QString DataPath;
    QString DataFiles;      // lines "TABLE.DB=REPLACEMENT.DB" (or a full path)
    QString SectionFont;
    QString SelectionFormula;   // "SAVEDDATA": print the data kept in the report file
    QString Formulas;           // pairs of lines: a formula name, then its text
    int PrinterIndex = -1;      // -1: the default printer
    TDateTime PrintDate = 0;
    bool Landscape = false;
    int Copies = 1;
    bool Preview = false;
    int MarginTop = 0, MarginBottom = 0, MarginLeft = 0, MarginRight = 0;   // mm; 0 keeps the report's
    QString MailFrom;           // an address, or a name with the address in parentheses
    QString MailTo;             // recipients separated by ";"
    QString SmtpServer;
    QString MailSubject;
    QString MailText;
    bool DeleteDataPath = false;
    bool UseOleServer = false;
    bool SkipSend = false;
    bool SmtpAuth = false;
    QString SmtpUser;
    QString SmtpPassword;
    QString PrinterOutputFile;   // set: the print goes into this file, as on the PDF-file printer
};

enum class TQVDestination { Printer, File };

// What the print server asks of the report engine; the program's engine
// object stands behind it, a recording double in tests.
class TQVReportEngine {
public:
    virtual ~TQVReportEngine() = default;
    virtual void Clear() = 0;
    virtual void SetPrinter(const QString& Name, bool Landscape) = 0;   // empty name: default printer
    // The file the print goes into instead of a printer; empty: the printer.
    virtual void SetPrinterOutputFile(const QString&) {}
    virtual void SetReportName(const QString& Name) = 0;
    virtual void SetDataFilesLocation(const QString& Folder) = 0;
    virtual QStringList RetrieveDataFiles() = 0;
    virtual void SetDataFile(int Index, const QString& Path) = 0;
    virtual void SetSectionFont(int Line, const QString& Text) = 0;
    virtual void DiscardSavedData() = 0;
    virtual void ReplaceSelectionFormula(const QString& Text) = 0;
    virtual void SetFormula(int Number, const QString& NameAndText) = 0;
    virtual void ShowProgress() = 0;
    virtual void SetMargins(int Top, int Bottom, int Left, int Right) = 0;   // twips, 0 keeps
    virtual void SetPrintDate(int Year, int Month, int Day) = 0;
    virtual void SetExport(const QString& FileName, int PrintFileType) = 0;
    virtual void SetCopies(int Copies) = 0;
    virtual bool Execute(TQVDestination Destination) = 0;
    // The preview window; true when the user printed or sent from it.
    virtual bool RunPreview(bool MailJob) = 0;
};

// What a mail job needs of a mail client.
class TQVMailSender {
public:
    virtual ~TQVMailSender() = default;
    virtual void SetSenderName(const QString& Name) = 0;
    virtual void SetLogin(bool Login, const QString& User, const QString& Password) = 0;
    virtual bool Connect(const QString& Sender, const QString& Host) = 0;
    virtual bool Send(const QString& Sender, const QString& Recipient, const QString& Subject,
                      const QStringList& Text, const QStringList& Attachments) = 0;
    virtual void Disconnect() = 0;
};

class TSession;
// The report engine over the given session (the default session when none).
std::unique_ptr<TQVReportEngine> CreateReportEngine(TSession* Session = nullptr);

class TQVPrintServer : public TQVPrintJob {
public:
    TQVPrintServer();
    ~TQVPrintServer();
    TQVPrintServer(const TQVPrintServer&) = delete;
    TQVPrintServer& operator=(const TQVPrintServer&) = delete;

    bool IsOleServer = false;

    void InitializeJob();
    // Raises: the outside print server has no counterpart here.
    void StarteOleServer();
    // False when the job failed; the failure message has been shown then. A
    // preview closed without printing is no failure.
    bool AddPrintJob();
    bool AddMailJob();
    // Runs the job in process; raises on failure.
    bool DruckeReport();
    // Removes a job's data folder without following links; refuses the
    // root, the home folder and the protected folders and what holds them.
    void KillDirectory(const QString& Folder);
    void ErzeugeAttachementpfade(QString& Path) const;
    bool Running() const { return JobRunning; }

    // Creates the engine for one job; the program's engine by default.
    std::function<std::unique_ptr<TQVReportEngine>()> CreateEngine;
    std::unique_ptr<TQVMailSender> MailSender;
    // Folders KillDirectory never removes (the program and data folders).
    std::function<QStringList()> ProtectedFolders;

private:
    std::unique_ptr<TQVReportEngine> Engine;
    bool JobRunning = false;
    QString ExportFolder;

    bool RunJob(const QString& Kind);
    void ShowFailure(const QString& Kind, const QString& Error) const;
    void SelectPrinter();
    void SetReportAndData();
    void SetFormulas();
    void SetMarginsAndDate();
    void PrepareExport();
    bool ProduceOutput();
    void SendMail();
    QStringList MailAttachments() const;
};

// The mail document of kind 7: a zip of the export folder's files.
QString MailDocumentName(const QString& ReportFile);
// Packs every file of the folder whose name does not begin with "." into a zip
// of that name in the folder. Raises "Dateien konnten nicht zusammengefügt werden".
void WriteMailDocument(const QString& Folder, const QString& Name);
