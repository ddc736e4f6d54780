/*
 * Stands in for the report engine and the mail sender, so that print-server code can run without a
 * printer, a report or a mail server. The engine writes what it is told into a record owned by the
 * test, where a later call replaces the value of an earlier one; the mail sender keeps a list of
 * its calls in their order. Tests steer both through public fields that choose the results
 * returned, and a fixed printer list completes the set.
 */
#pragma once
// Test doubles of the print server's report engine and mail client: each
// records what the server asked of it, in order.
#include "lib/kalvorutil/data/PrinterList.h"
#include "lib/kalvorutil/data/QVPrintServer.h"

#include <functional>
#include <map>

// Kept apart from the engine so that it can still be read once the engine is gone, Destroyed
// included. The optional members tell a call with an empty text from no call at all.
struct RecordedEngine {
    QString PrinterName;
    bool Landscape = false;
    QString ReportName;
    std::optional<QString> DataFilesLocation;
    std::map<int, QString> DataFiles;
    QString SectionFont;
    bool Discarded = false;
    std::optional<QString> Selection;
    std::map<int, QString> Formulas;
    bool Progress = false;
    int Margins[4] = {};   // top, bottom, left, right
    QString PrintDate;
    QString ExportFile;
    int ExportCode = 0;
    int Copies = 0;
    QString Output;        // "printer", "file", "preview" or empty
    int Destroyed = 0;
};

class RecordingEngine : public TQVReportEngine {
public:
    // R is held by reference and must outlive the engine, whose destructor still counts into it.
    RecordingEngine(RecordedEngine& R, QStringList Files = {}) : R(R), Files(std::move(Files)) {}
    ~RecordingEngine() override { ++R.Destroyed; }
    // Leaves the record alone: what was set before a Clear stays visible to the test.
    void Clear() override {}
    void SetPrinter(const QString& Name, bool Landscape) override
    {
        R.PrinterName = Name;
        R.Landscape = Landscape;
    }
    void SetReportName(const QString& Name) override { R.ReportName = Name; }
    void SetDataFilesLocation(const QString& Folder) override { R.DataFilesLocation = Folder; }
    QStringList RetrieveDataFiles() override { return Files; }
    void SetDataFile(int Index, const QString& Path) override { R.DataFiles[Index] = Path; }
    void SetSectionFont(int, const QString& Text) override { R.SectionFont = Text; }
    void DiscardSavedData() override { R.Discarded = true; }
    void ReplaceSelectionFormula(const QString& Text) override { R.Selection = Text; }
    void SetFormula(int Number, const QString& Text) override { R.Formulas[Number] = Text; }
    void ShowProgress() override { R.Progress = true; }
    void SetMargins(int Top, int Bottom, int Left, int Right) override
    {
        R.Margins[0] = Top;
        R.Margins[1] = Bottom;
        R.Margins[2] = Left;
        R.Margins[3] = Right;
    }
    // Without leading zeros: year 2000, month 3, day 5 is recorded as "2000-3-5".
    void SetPrintDate(int Y, int M, int D) override { R.PrintDate = QStringLiteral("%1-%2-%3").arg(Y).arg(M).arg(D); }
    void SetExport(const QString& FileName, int Code) override
    {
        R.ExportFile = FileName;
        R.ExportCode = Code;
    }
    void SetCopies(int Copies) override { R.Copies = Copies; }
    bool Execute(TQVDestination D) override
    {
        // Any destination other than File counts as "printer". Output is set before OnExecute
        // runs, so the callback already sees the whole record.
        R.Output = D == TQVDestination::File ? QStringLiteral("file") : QStringLiteral("printer");
        if (OnExecute)
            OnExecute();
        return true;
    }
    bool RunPreview(bool) override
    {
        R.Output = QStringLiteral("preview");
        if (OnExecute)
            OnExecute();
        return PreviewResult;
    }
    // Called by Execute and RunPreview alike, at the moment the output would be made; may be left
    // unset.
    std::function<void()> OnExecute;
    // The answer of RunPreview only; Execute returns true whatever is set here.
    bool PreviewResult = true;

private:
    RecordedEngine& R;
    QStringList Files;
};

class RecordingMailSender : public TQVMailSender {
public:
    QStringList Calls;
    bool AcceptConnect = true;
    QString RefusedRecipient;
    void SetSenderName(const QString& Name) override { Calls << QStringLiteral("name ") + Name; }
    void SetLogin(bool Login, const QString& User, const QString&) override
    {
        // The password parameter has no name and is not recorded; without a login the user is
        // dropped too.
        Calls << (Login ? QStringLiteral("login ") + User : QStringLiteral("keine"));
    }
    bool Connect(const QString& Sender, const QString& Host) override
    {
        // Recorded before the answer is given, so a refused connection also appears in Calls.
        Calls << QStringLiteral("connect %1 %2").arg(Sender, Host);
        return AcceptConnect;
    }
    bool Send(const QString& Sender, const QString& Recipient, const QString& Subject, const QStringList& Text,
              const QStringList& Attachments) override
    {
        // Text lines A and B with the file x.pdf end in "[A|B] [x.pdf]". The arg call with several
        // strings replaces all places in one pass, so a "%1" within a subject is left as it is.
        Calls << QStringLiteral("send %1 %2 %3 [%4] [%5]")
                     .arg(Sender, Recipient, Subject, Text.join(QLatin1Char('|')), Attachments.join(QLatin1Char('|')));
        return Recipient != RefusedRecipient;
    }
    void Disconnect() override { Calls << QStringLiteral("disconnect"); }
};

// Three printers, the second the system's default.
inline TPrinterList ThreePrinters()
{
    // The default is given by name and is not the first entry, so a fall-back to the default can
    // be told from one to the top of the list.
    return {{{QStringLiteral("Laser"), QStringLiteral("Empfang"), QStringLiteral("HP LaserJet 4")},
             {QStringLiteral("Tinte"), QStringLiteral("Labor"), QStringLiteral("Canon Pixma")},
             {QStringLiteral("Etiketten"), QStringLiteral("Lager"), QStringLiteral("Zebra GK420")}},
            QStringLiteral("Tinte")};
}
