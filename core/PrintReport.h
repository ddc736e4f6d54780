#pragma once
// The one way every report is printed, previewed, exported or mailed, and the
// process-wide print server and printer dialog behind it.
#include "platform/os/TDateTime.h"

#include <QString>
#include <QStringList>

#include <functional>

class TQVPrintServer;
class TQVPrinterDialog;
struct TSettings;

extern TQVPrintServer* PrintServer;
extern TQVPrinterDialog* PrinterDialog;
// Runs the printer dialog (its preset index and copies set by the caller)
// for a job printed upright or, with Querformat, in landscape; tests put a
// script in DruckerDialogAusfuehren.
extern std::function<bool(TQVPrinterDialog&)> DruckerDialogAusfuehren;
bool DruckerDialogZeigen(bool Querformat = false);

// Created before the host window, freed after it (the print server first).
void CreatePrintObjects();
void FreePrintObjects();

// Send mode: the next document is mailed instead of printed. Switching it,
// on or off, starts or ends a send run. A composer left without sending
// ends the run at once: nothing more of it is printed or mailed, also where
// a routine would go on printing once send mode is off (a second page, the
// next form), until send mode is switched again.
class TSendeModus {
public:
    operator bool() const { return An; }
    TSendeModus& operator=(bool Wert)
    {
        An = Wert;
        Abgebrochen = false;
        return *this;
    }
    void Abbrechen() { Abgebrochen = true; }
    bool LaufAbgebrochen() const { return An && Abgebrochen; }

private:
    bool An = false;
    bool Abgebrochen = false;
};
extern TSendeModus SendeModus;
extern QString MailExportFile;      // set by SetMailExportFile
extern QString KostenAnfrageText;   // message text of a cost request
extern bool MailStapeln;            // the composer puts the mail on the stack

// What the reports and the send step take from the host window's current
// voucher and its second parameter record.
struct TReportVoucher {
    int BelegTyp = 0;
    QString RG_Nummer;
    int BelegSplit = 0;
    QString AufNummer;
    TDateTime BelegDatum = 0;
    QString Patient;
    int UseNeueReports = 0;
    int HKPFormular = 0;
};
// The host window registers where the current voucher is read.
void SetReportVoucherProvider(std::function<TReportVoucher()> Provider);
TReportVoucher CurrentReportVoucher();

// PrinterIndex counts from 1 (0: the default printer); Formulas are pairs of
// lines, a name then its text. An export file ending in ".pdf" is written as
// PDF, any other as a report file with data. False when nothing went out: no printer, the
// composer closed without sending, or the job failed (its message was shown).
bool PrintReport(int PrinterIndex, QString ReportFile, const QString& SelectionFormula, bool Preview,
                 const QStringList* Formulas, int Copies, int DocKind, const QString& ExportFile, bool Landscape);

// A customised copy in the data folder's "FormAnp" replaces a report of the
// program folder; the voucher forms are never replaced.
void ResolveCustomReport(QString& ReportFile);
// The "NEU_" variant of the flyer and the patient information, when switched on.
QString ResolveNewReportVariant(const QString& ReportFile);

QString VoucherTitle();
QString VoucherTitle(const TReportVoucher& Voucher);
void SetMailExportFile(const QString& Name);
// While set, the prints go to the PDF printer, which writes its output into
// this file and not onto paper; empty: the prints go where they are sent.
void SetPdfPrinterOutput(const QString& File);
// "DereriDoz/PdfInp.ps" in the parent folder of the program folder: where the
// mail routine has the PDF printer write a report before converting it.
QString PdfPrinterInputFile();
// A new folder under PostAusPfad for one mailed document, with a trailing separator.
QString MailAttachmentFolder();

// Whether a job goes to the outside print server.
bool UseOleServerFor(int DocKind, bool PdfPrinterChosen, bool HasExportFile, bool SendMode, const TSettings& S);

// The margins of a job in millimetres (0: the report's own).
struct TReportMargins {
    int Top = 0, Bottom = 0, Left = 0;
    bool operator==(const TReportMargins&) const = default;
};
TReportMargins ReportMargins(const QString& ReportFile, int DocKind, int HKPFormular, const TSettings& S);

// The mail composer's settings for a document kind.
struct TSendStepChoice {
    bool SetSubject = true;
    QString Subject;
    int HelpContext = 0;   // 0 keeps the composer's
    QStringList AttachmentEntries;
    int AttachmentEntry = 1;
    QString Label7;
    bool Label7Visible = false;
    bool SetMessage = false;
    QString Message;
    bool ClearRecipient = false;
    bool operator==(const TSendStepChoice&) const = default;
};
TSendStepChoice SendStepChoice(int DocKind, const QString& ReportFile, const TReportVoucher& Voucher,
                               int BelegVersandArt, const QString& KostenAnfrage);

// What the mail composer gets for one document; its hook returns true when
// the document was sent or stacked.
struct TMailSendRequest {
    TSendStepChoice Choice;
    QString Sender;
    QString ReportFile;
    QString SelectionFormula;
    QStringList Formulas;
    int PrinterIndex = 0;
    bool Preview = false;
    int Copies = 1;
    int DocKind = 0;
    QString ExportFile;
    bool Landscape = false;
};
// Until a composer registers, a send behaves as a composer closed without sending.
void SetMailComposerHook(std::function<bool(const TMailSendRequest&)> Hook);
