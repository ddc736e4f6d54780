/*
 * Carries a mail from the composer to its transport and its log row. SendStep fills the composer
 * and gives it a callback, and SendComposed sets Request and Composer for the length of one
 * attempt. SendDocumentMail then makes the attachment, checks it, transmits unless the mail is
 * stacked, and logs the result. The transports report through FMailLeft and FServed, which decide
 * whether a row is written and for whom. Errors thrown in these steps end in FailSend, which
 * tidies up and shows the reason.
 */
#include "core/MailDispatch.h"

#include "core/MailComposer.h"
#include "core/ParameterSeitenRegeln.h"
#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TfrmMailVersenden.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "patients/AustauschPdf.h"
#include "patients/MailStapel.h"
#include "lib/jximports/system/TJXDfuAccess.h"
#include "platform/dialup/DialUpService.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "platform/engine/TTransactionScope.h"
#include "lib/jximports/system/TJXMailApi.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "platform/os/SystemError.h"
#include "platform/os/TDateTime.h"
#include "platform/os/TIniFile.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

namespace {

const QString CR = QStringLiteral("\r");

// Accepts both kinds of separator, since report paths may use either. Without one the result is
// -1, so FolderPart gives an empty string and PdfName keeps the whole text. For
// "C:\Rep\Anfrage1.rpt" it is 6, and FolderPart returns "C:\Rep\" with its separator, ready for a
// name to be appended.
int LastSeparator(const QString& Path)
{
    return std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
}

QString FolderPart(const QString& Path)
{
    return Path.left(LastSeparator(Path) + 1);
}

// The report's file name with the extension ".pdf".
QString PdfName(const QString& ReportFile)
{
    const QString Name = ReportFile.mid(LastSeparator(ReportFile) + 1);
    const int Dot = Name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension is replaced: "a.b.rpt" becomes "a.b.pdf". A dot in first place does
    // not count as the start of an extension, so ".rpt" becomes ".rpt.pdf".
    return (Dot > 0 ? Name.left(Dot) : Name) + QStringLiteral(".pdf");
}

// Drops blank entries and keeps the others unchanged, surrounding spaces included. Both transports
// need it, because a mail without an attachment carries one empty entry in its list.
QStringList NonEmpty(const QStringList& List)
{
    QStringList Result;
    for (const QString& Line : List)
        if (!Line.trimmed().isEmpty())
            Result << Line;
    return Result;
}

// SendeModus is off while the attachment is printed, and on again afterwards
// whatever happens in between.
class TSendModeOff {
public:
    TSendModeOff() { SendeModus = false; }
    ~TSendModeOff() { SendeModus = true; }
    TSendModeOff(const TSendModeOff&) = delete;
    TSendModeOff& operator=(const TSendModeOff&) = delete;
};

// The prints of the attachment go into the PDF printer's file, and the
// printer is left as it was whatever happens.
class TPdfPrinterOutput {
public:
    explicit TPdfPrinterOutput(const QString& File) { SetPdfPrinterOutput(File); }
    ~TPdfPrinterOutput() { SetPdfPrinterOutput(QString()); }
    TPdfPrinterOutput(const TPdfPrinterOutput&) = delete;
    TPdfPrinterOutput& operator=(const TPdfPrinterOutput&) = delete;
};

void RemoveIfExists(const QString& File)
{
    if (QFileInfo::exists(NativePath(File)))
        QFile::remove(NativePath(File));
}

// Ghostscript's negative code ends the send; the caller shows the text.
void ConvertAttachment(const QString& PsFile, const QString& PdfFile)
{
    const int Code = ConvertPsToPdf(PsFile, PdfFile);
    // Zero and positive codes count as a finished conversion.
    if (Code < 0) {
        // Ghostscript's own report says what it could not read; the user gets the code.
        qWarning("Ghostscript %d bei %s:\n%s", Code, qPrintable(PsFile), qPrintable(GhostscriptOutput()));
        throw Exception(QStringLiteral("Der Bericht konnte nicht in die PDF-Datei ") + PdfFile +
                        QStringLiteral(" umgewandelt werden (Ghostscript-Fehler %1).").arg(Code));
    }
}

}  // namespace

// The first two entries are recognised by position, the others by the text they contain, in upper
// case as written. ".SVQ" is tested first, so an entry naming both extensions gives -1.
int AttachmentMode(int Index, const QString& Entry)
{
    if (Index == 0)
        return MailModeMessage;
    if (Index == 1)
        return MailModePdf;
    if (Entry.contains(QLatin1String(".SVQ")))
        return -1;
    if (Entry.contains(QLatin1String(".SVP")))
        return MailModeOrderFile;
    return -1;
}

// The name serves two purposes: it goes into the row's Pfad field, and StackAccepts uses it to ask
// whether the stack takes this kind. Without an attachment it is "TEXT" whatever DocKind says.
// Kind 2 is divided by the report path, compared in upper case, so "MatNachw.rpt" gives "MATNACHW"
// and other reports give "KE".
QString MailLogFolder(int DocKind, const QString& ReportFile, bool HasAttachment)
{
    if (!HasAttachment)
        return QStringLiteral("TEXT");
    switch (DocKind) {
    case 0:
    case 1: return QStringLiteral("BELEG");
    case 2:
        return ReportFile.toUpper().contains(QLatin1String("MATNACHW")) ? QStringLiteral("MATNACHW")
                                                                         : QStringLiteral("KE");
    case 3: return QStringLiteral("PPASS");
    case 4: return QStringLiteral("PATINFO");
    case 5: return QStringLiteral("AUFTRAG");
    case 31:
    case 32: return QStringLiteral("ANFRAGE_ERKLAERUNG");
    default: return QString();
    }
}

// A field ending in ";" used to yield an empty last recipient, which the
// server refuses after the others were served.
QStringList SplitRecipients(const QString& Field)
{
    QStringList Result;
    for (const QString& Part : Field.split(QLatin1Char(';')))
        if (!Part.trimmed().isEmpty())
            Result << Part.trimmed();
    return Result;
}

QString OrderFileName(const QString& AufNummer)
{
    // "202400001234" gives "Auftrag2024-00001234.SVP". Characters after the twelfth are ignored.
    return QStringLiteral("Auftrag") + AufNummer.left(4) + QLatin1Char('-') + AufNummer.mid(4, 8) +
           QStringLiteral(".SVP");
}

// ---------------------------------------------------------------------------

TMailDispatch::TMailDispatch(TKalvorMail& Mail, TJXMailApi& MailApi, TJXDfuAccess& Dfu)
    : EMail(Mail), EMailApi(MailApi), DfuAccess(Dfu)
{
}

TMailDispatch::~TMailDispatch() = default;

bool TMailDispatch::SendStep(const TMailSendRequest& R)
{
    std::unique_ptr<TMailComposer> C = CreateMailComposer();
    if (!C)
        return false;
    C->rgrAnhangTypItems = R.Choice.AttachmentEntries;
    C->rgrAnhangTypIndex = R.Choice.AttachmentEntry;
    // The choice overrides only what it marks as set; the other fields keep what the new composer
    // brought with it.
    if (R.Choice.SetSubject)
        C->edBetreff = R.Choice.Subject;
    if (R.Choice.HelpContext > 0)
        C->HelpContext = R.Choice.HelpContext;
    if (R.Choice.Label7Visible) {
        C->Label7 = R.Choice.Label7;
        C->Label7Visible = true;
    }
    // "\r\n" has to come first in the pattern. Otherwise a Windows line end would match twice and
    // put an empty line between two lines of text.
    if (R.Choice.SetMessage)
        C->memNachricht = R.Choice.Message.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (R.Choice.ClearRecipient)
        C->edAn.clear();
    // Records that the callback ran, whether or not it succeeded. Without it, a composer that sent
    // the mail itself and then closed would have it sent a second time below.
    bool Versucht = false;
    TMailComposer& Komposer = *C;
    // The callback holds references to R and to locals of this method, so it may run only while
    // ZeigeMail is active. The composer that stores it is destroyed when this method returns.
    C->Absenden = [this, &R, &Komposer, &Versucht] {
        Versucht = true;
        return SendComposed(R, Komposer);
    };
    if (!C->ZeigeMail(R.Sender))
        return false;
    if (!Versucht)
        SendComposed(R, *C);
    return true;
}

bool TMailDispatch::SendComposed(const TMailSendRequest& R, TMailComposer& C)
{
    // value() returns an empty string for an index outside the list, which AttachmentMode turns
    // into -1 unless the index is 0 or 1.
    const int Mode = AttachmentMode(C.rgrAnhangTypIndex, C.rgrAnhangTypItems.value(C.rgrAnhangTypIndex));
    if (Mode < 0)
        return true;
    // Clears both pointers on each way out, exceptions included. They point to objects owned by
    // the caller, and SendDocumentMail and LogMailEntry take null to mean that no send is running.
    struct TLauf {
        TMailDispatch& D;
        ~TLauf()
        {
            D.Request = nullptr;
            D.Composer = nullptr;
        }
    } Lauf{*this};
    Request = &R;
    Composer = &C;
    return SendDocumentMail(Mode);
}

bool TMailDispatch::SendDocumentMail(int Mode)
{
    if (!Request || !Composer)
        return false;
    // Asked before anything is printed or renamed, so a refusal leaves no files behind.
    // StackAccepts may also clear MailStapeln, which is why the switch is read again further down.
    if (MailStapeln && !StackAccepts(Mode))
        return false;
    // The composer stays open after a failure and the user may try again, so the results of the
    // previous attempt must not reach this one's log row or error text.
    FMailLeft = false;
    FServed.clear();
    FRecipients.clear();
    FMessage.clear();
    FAttachments.clear();
    FOrderSource.clear();
    // Declared outside the try block so that FailSend knows which file was made. It stays empty
    // when making the attachment itself failed.
    QString Attachment;
    try {
        QStringList Attachments;
        if (Mode == MailModePdf)
            Attachment = MakePdfAttachment(Attachments);
        else if (Mode == MailModeOrderFile)
            Attachment = MakeOrderAttachment();
        FRecipients = SplitRecipients(Composer->edAn);
        FMessage = Composer->memNachricht;
        // The main attachment goes last, after any extra file MakePdfAttachment has already put in
        // the list. In message mode this adds an empty entry.
        Attachments << Attachment;
        FAttachments = Attachments;
        // Checked here for stacked mails too, and before a connection is opened for the others.
        CheckAttachments(Attachments);
        const bool Stacked = MailStapeln;
        if (!Stacked)
            Transmit(Attachments);
        const QString Folder = MailLogFolder(Request->DocKind, Request->ReportFile, !Attachment.isEmpty());
        // FMailLeft can be false without an exception: SendMapi shows its own failure and returns.
        // Such a mail gets no row and the result is false.
        if ((Stacked || FMailLeft) && !Folder.isEmpty())
            LogMailEntry(Folder);
        // The switch may be cleared only after the row is written, because LogMailEntry derives
        // Versand and Stapel from it.
        if (Stacked)
            MailStapeln = false;
        else if (FMailLeft && Settings.DFUE > 0 && Settings.VerbTrennen)
            CloseDialUp();
        return Stacked || FMailLeft;
    } catch (const std::exception& E) {
        FailSend(Attachment, QString::fromUtf8(E.what()));
        return false;
    }
}

// The mail stack sends only the kinds it lists; a mail of any other kind put
// on it would wait nowhere while the user believed it queued. The user may
// send it now instead, so the composed mail is not lost.
bool TMailDispatch::StackAccepts(int Mode)
{
    // Has to agree with the later test for a non-empty attachment name, so that the kind asked
    // about here is the one logged afterwards.
    const bool HasAttachment = Mode == MailModePdf || Mode == MailModeOrderFile;
    if (StapelArtBekannt(MailLogFolder(Request->DocKind, Request->ReportFile, HasAttachment)))
        return true;
    // From here on the send counts as a direct one. If the user declines, the switch stays off and
    // the next attempt is direct unless it is set again.
    MailStapeln = false;
    MessageBeep(TBeepKind::Warning);
    const QString Frage = QStringLiteral("Mails dieser Dokumentart können nicht auf den Mail-Stapel gelegt werden.") + CR +
                          QStringLiteral("Soll die Mail jetzt direkt versandt werden?");
    if (MessageDlg(Frage, mtConfirmation, mbYes | mbNo) == mrYes)
        return true;
    ShowMessage(QStringLiteral("Die Mail wurde weder versandt noch auf den Mail-Stapel gelegt."));
    return false;
}

// Nothing is logged for a mail that did not leave. A send that a later
// recipient's refusal ended has reached the ones before: they are named, and
// their row is written with its attachment kept.
void TMailDispatch::FailSend(const QString& Attachment, const QString& ErrorText)
{
    RestoreCursor();
    // Remembered before the switch is cleared at the end. A stacked mail opened no status window
    // and has served nobody, so the steps below do not apply to it.
    const bool Stacked = MailStapeln;
    QString Text = QStringLiteral("Die Mail konnte nicht versandt werden. Der Fehler lautet: ") + CR + CR + ErrorText;
    if (!Stacked) {
        // The window must go: OpenMailConnection takes an existing one as a sign that the
        // connection is ready and would skip dialling on the next try.
        ReleaseStatusWindow();
        const QString Folder = MailLogFolder(Request->DocKind, Request->ReportFile, !Attachment.isEmpty());
        if (!FServed.isEmpty()) {
            Text += CR + CR + QStringLiteral("Die Mail wurde bereits zugestellt an: ") +
                    FServed.join(QStringLiteral("; "));
            // The row names only those who were reached. If B refuses a mail to A, B and C,
            // FServed holds A, and C was never tried.
            FRecipients = FServed;
            // A second failure, this time while logging, is added to the text. It must not escape,
            // since this already runs inside the caller's exception handler.
            try {
                if (!Folder.isEmpty())
                    LogMailEntry(Folder);
            } catch (const std::exception& E) {
                Text += CR + QString::fromUtf8(E.what());
            }
        } else if (!Attachment.isEmpty() && QFileInfo::exists(NativePath(Attachment))) {
            // The order container goes back under the name its export wrote,
            // so that Senden again finds it; a made PDF is made anew.
            if (FOrderSource.isEmpty() || !QFile::rename(NativePath(Attachment), FOrderSource))
                QFile::remove(NativePath(Attachment));
        }
    }
    MailStapeln = false;
    ShowMessage(Text);
}

QString TMailDispatch::MakePdfAttachment(QStringList& Attachments)
{
    const QString Folder = MailAttachmentFolder();
    const QString PsFile = PdfPrinterInputFile();
    // An old print file must not remain, or it could be converted as if it were this report.
    RemoveIfExists(PsFile);
    QDir().mkpath(QFileInfo(NativePath(PsFile)).path());
    QString Report = Request->ReportFile;
    // Report is captured by reference, so the second call for kind 31 prints the report chosen in
    // between.
    auto Print = [&] {
        // PrintReport's send mode calls the composer hook, so it has to be off while the report is
        // printed for the attachment. On leaving, the printer output is reset first and send mode
        // comes back on after it.
        TSendModeOff Off;
        TPdfPrinterOutput Output(PsFile);
        PrintReport(FindPdfPrinter() + 1, Report, Request->SelectionFormula, false, &Request->Formulas,
                    Request->Copies, Request->DocKind, QString(), Request->Landscape);
    };
    // A failed conversion leaves none of this send's files behind.
    QStringList Made;
    try {
        // Kind 31 consists of two reports. The given one becomes Anfrage1.pdf, then Anfrage2.rpt
        // from the same folder is printed and becomes Anfrage2.pdf.
        if (Request->DocKind == 31) {
            Print();
            // Noted before the conversion starts, so that the handler below also removes a
            // half-written file.
            Made << Folder + QStringLiteral("Anfrage1.pdf");
            ConvertAttachment(PsFile, Made.last());
            Report = FolderPart(Report) + QStringLiteral("Anfrage2.rpt");
            RemoveIfExists(PsFile);
        }
        Print();
        const QString Attachment = Folder + PdfName(Report);
        Made << Attachment;
        ConvertAttachment(PsFile, Attachment);
        // Hands over all files but the last, which is returned and appended by SendDocumentMail.
        // Kind 31 thus sends Anfrage1.pdf before Anfrage2.pdf; for other kinds nothing is added
        // here.
        Attachments << Made.mid(0, Made.size() - 1);
        return Attachment;
    } catch (...) {
        // The clean-up has to happen here, because the caller has no attachment name yet when this
        // method throws.
        for (const QString& File : Made)
            RemoveIfExists(File);
        // rmdir removes only an empty folder, so one that still holds other files stays.
        QDir().rmdir(NativePath(Folder));
        throw;
    }
}

QString TMailDispatch::MakeOrderAttachment()
{
    TIniFile Kalvor(KalvorIniFileName());
    const QString Section = QStringLiteral("QUORBEL");
    QString Folder =
        Kalvor.ReadString(Section, QStringLiteral("Auftrag"), JoinPath(Settings.ProgramPath, QStringLiteral("Planung")));
    if (Folder.endsWith(QLatin1Char('\\')) || Folder.endsWith(QLatin1Char('/')))
        Folder.chop(1);
    // The folder is stored without its trailing separator, in the INI file and in Settings, so
    // later readers see the same form. If the entry was missing, the default is written down here.
    Kalvor.WriteString(Section, QStringLiteral("Auftrag"), Folder);
    Settings.AuftragPfad = Folder;
    QDir().mkpath(NativePath(Folder));
    const QString Source = JoinPath(Folder, QStringLiteral("Auftrag.SVP"));
    QString Found;
    if (!FindFileNoCase(Source, Found))
        throw Exception(QStringLiteral("Die Auftragsdatei ") + Source + QStringLiteral(" ist nicht vorhanden."));
    const QString Target = JoinPath(Folder, OrderFileName(CurrentReportVoucher().AufNummer));
    QString Old;
    // QFile::rename does not overwrite, so a container left from an earlier send of the same order
    // has to be removed first.
    if (FindFileNoCase(Target, Old) && !QFile::remove(Old))
        throw Exception(QStringLiteral("Die Datei ") + Old + QStringLiteral(" kann nicht ersetzt werden."));
    if (!QFile::rename(Found, NativePath(Target)))
        throw Exception(QStringLiteral("Die Datei ") + Found + QStringLiteral(" kann nicht umbenannt werden."));
    // Set only after the rename has worked. FailSend takes a non-empty value as the name to which
    // the container must return.
    FOrderSource = Found;
    return Target;
}

// A mail never leaves, nor waits on the stack, without a file it was given:
// a missing or unreadable attachment ends the send with its reason.
void TMailDispatch::CheckAttachments(const QStringList& Attachments) const
{
    for (const QString& File : Attachments) {
        const QString Reason = TKalvorMail::AttachmentError(NativePath(File));
        if (!Reason.isEmpty())
            throw Exception(Reason);
    }
}

void TMailDispatch::Transmit(const QStringList& Attachments)
{
    // The failure becomes an exception so that it takes the same path as a refused mail. FailSend
    // then restores the cursor and closes the window, as the lines below do after success.
    if (!OpenMailConnection())
        throw Exception(FConnectionFailure);
    SendMailNow(Composer->edBetreff, FMessage, Attachments, FRecipients);
    RestoreCursor();
    ReleaseStatusWindow();
}

bool TMailDispatch::OpenMailConnection()
{
    FConnectionFailure.clear();
    if (frmMailVersenden)
        return true;
    SetWaitCursor();
    // The pointer is not kept here; Status and ReleaseStatusWindow reach the window through
    // frmMailVersenden.
    new TfrmMailVersenden;
    if (Settings.LocalClient)
        return true;
    Status(QStringLiteral("Verbindung zum Mailserver ''") + Settings.SMTP + QStringLiteral("'' wird aufgebaut..."));
    if (Settings.DFUE <= 0)
        return true;
    QStringList Entries;
    DfuAccess.GetConnectionList(Entries);
    TJXDAConnParams Params;
    // Settings.DFUE counts from 1, so 1 selects the first entry of the list. Zero or less means no
    // dial-up and has already returned above. A number beyond the list gives an empty entry name.
    if (DfuAccess.GetConnectionParams(Entries.value(Settings.DFUE - 1), Params) == 0) {
        Status(DfuAccess.GetStatusString(DfuAccess.GetLastStatus()));
        if (DfuAccess.Connect(Params, true, true) == 0) {
            Status(DfuAccess.GetStatusString(DfuAccess.GetLastStatus()));
            return true;
        }
    }
    // This system dials nothing: mail goes over the machine's own network
    // connection. A dial-up entry kept from older settings would otherwise
    // fail every send with a text about a missing Windows library.
    if (DfuAccess.GetLastError() == DialUpNoLibrary)
        FConnectionFailure = QStringLiteral("Fehler: Dieses System baut keine DFÜ-Verbindungen auf; Mails gehen über "
                                            "die Netzwerkverbindung des Rechners.") + CR +
                             QStringLiteral("Bitte wählen Sie in den Parametern auf der Registerkarte \"E-Mail\" als "
                                            "DFÜ-Verbindung \"") + KeineDfuVerbindung + QStringLiteral("\".");
    else
        FConnectionFailure = QStringLiteral("Fehler: ") + DfuAccess.GetErrorString(DfuAccess.GetLastError());
    // Shown in the window and also kept in the member, from which Transmit builds its exception.
    Status(FConnectionFailure);
    return false;
}

bool TMailDispatch::CloseDialUp()
{
    // With the local mail program OpenMailConnection dials nothing, so there is nothing to hang
    // up.
    if (Settings.LocalClient)
        return false;
    if (MessageDlg(QStringLiteral("DFÜ-Verbindung trennen?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    return DfuAccess.Disconnect(true, true) == 0;
}

void TMailDispatch::SendMailNow(const QString& Subject, const QStringList& Message, const QStringList& Attachments,
                                const QStringList& Recipients)
{
    // Reset here as well, because this method is public and may be called without
    // SendDocumentMail, which also resets them.
    FMailLeft = false;
    FServed.clear();
    CheckAttachments(Attachments);
    // Joining and splitting again evens out the list: the entries "A;B" and " C " become A, B and
    // C, and blank ones vanish.
    const QStringList To = SplitRecipients(Recipients.join(QLatin1Char(';')));
    if (Settings.LocalClient)
        SendMapi(Subject, Message, Attachments, To);
    else
        SendSmtp(Subject, Message, Attachments, To);
}

// Opens one connection and sends the mail once per recipient. Each success is added to FServed at
// once, so when a later recipient is refused the exception leaves behind an exact list of those
// already reached.
void TMailDispatch::SendSmtp(const QString& Subject, const QStringList& Message, const QStringList& Attachments,
                             const QStringList& Recipients)
{
    ConfigureMailClient(EMail);
    Status(QStringLiteral("Mail wird gesendet..."));
    const QString Quoted = QLatin1Char('"') + Settings.SMTP + QLatin1Char('"');
    if (!EMail.connectSMTP(Settings.EMailAdresse, Settings.SMTP)) {
        const QString Grund = EMail.RefusalText();
        throw Exception(QStringLiteral("Verbindung zu ") + Quoted + QStringLiteral(" fehlgeschlagen") +
                        (Grund.isEmpty() ? QString() : QStringLiteral(": ") + Grund));
    }
    // Lets the window draw its status text before the sending calls below occupy this thread.
    QApplication::processEvents();
    const QStringList Files = NonEmpty(Attachments);
    for (const QString& Recipient : Recipients) {
        if (!EMail.SendMail(Settings.EMailAdresse, Recipient, Subject, &Message, &Files)) {
            // Closing the connection replaces the server's answer with its own.
            const QString Grund = EMail.RefusalText();
            EMail.disconnect();
            // A problem with the attachment is reported as such, not as a refusal by the server.
            if (!EMail.AttachmentFailure.isEmpty())
                throw Exception(EMail.AttachmentFailure);
            throw Exception(QStringLiteral("Mailannahme von ") + Quoted + QStringLiteral(" verweigert") +
                            (Grund.isEmpty() ? QString() : QStringLiteral(": ") + Grund));
        }
        FServed << Recipient;
    }
    EMail.disconnect();
    // Reached only when no recipient was refused. After a partial send it stays false, and
    // FailSend writes the row from FServed instead.
    FMailLeft = true;
    MessageBeep(TBeepKind::Warning);
    Status(QStringLiteral("Mail wurde erfolgreich gesendet."));
    // Holds the success text on screen, since Transmit closes the window right after this returns.
    Wait(SuccessWaitMs);
}

// The message text goes with every mail; it used to be dropped with the
// attachments from a mail that had none.
void TMailDispatch::SendMapi(const QString& Subject, const QStringList& Message, const QStringList& Attachments,
                             const QStringList& Recipients)
{
    TJXMailApi& Api = EMailApi;
    Api.LogonName = Settings.LocalKontoName;
    Api.LogonPass = Settings.LocalKontoPW;
    TJXMALogonTypes Logon = 0;
    // The individual logon flags count only when LocalLogon is on; otherwise the type stays 0.
    // With SMTP and Stay set but not POP3, it is ltLogSmtp | ltLogStay.
    if (Settings.LocalLogon) {
        Logon |= Settings.LocalLogonSmtp ? ltLogSmtp : 0u;
        Logon |= Settings.LocalLogonPop3 ? ltLogPop3 : 0u;
        Logon |= Settings.LocalLogonStay ? ltLogStay : 0u;
    }
    Api.SetLogonType(Logon);
    Api.DialogShown = Settings.LocalDialog;
    Api.HeadFrom = Settings.EMailAdresse;
    // Unlike SMTP, one mail carries all recipients. The copy fields are cleared because the
    // component outlives a single send and could still hold old values.
    TJXMailApi::List2SSV(Recipients, Api.HeadMail);
    Api.HeadToCC.clear();
    Api.HeadToBC.clear();
    Api.MailAttachs = NonEmpty(Attachments);
    Api.MailMessage = Message;
    Api.MailSubject = Subject;
    if (!Api.SendMail()) {
        MessageDlg(QStringLiteral("Der E-Mail-Client konnte nicht erreicht werden.") + CR +
                       QStringLiteral("Der Fehler lautet: ") + Api.ErrorText(),
                   mtWarning, mbOK);
        // Returns without throwing, as the user has already seen the reason. FMailLeft stays
        // false, so no row is written and FailSend does not show a second message.
        return;
    }
    FMailLeft = true;
    FServed = Recipients;
}

// Runs before each SMTP send, so changed settings take effect without a restart. Authentication
// values other than 1 to 3 mean none.
void TMailDispatch::ConfigureMailClient(TKalvorMail& Client)
{
    switch (Settings.Authentifizierung) {
    case 1: Client.SMTPAuthentifizierung = TAuthentTypes::Login; break;
    case 2: Client.SMTPAuthentifizierung = TAuthentTypes::Plain; break;
    case 3: Client.SMTPAuthentifizierung = TAuthentTypes::PopVorSMTP; break;
    default: Client.SMTPAuthentifizierung = TAuthentTypes::Keine; break;
    }
    Client.SMTPUser = Settings.SMTPKontoName;
    Client.SMTPPass = Settings.SMTPUserPW;
    Client.SMTP_from_POP3 = Settings.SMTPFromPOP3;
    if (Settings.SMTPFromPOP3) {
        Client.POPUser = Settings.KontoName;
        Client.POPPass = Settings.UserPW;
    }
    Client.AllowPlainAuth = Settings.KlartextAnmeldung;
    Client.CAFile = Settings.CAFile;
}

// SitzungNr is part of the key with MailNr 1, so two stations that read the
// same highest number collide on the insert; the loser reads again inside
// its transaction (the failed insert holds the file) and takes the next one.
void TMailDispatch::LogMailEntry(const QString& FolderName)
{
    if (!Composer)
        return;
    TTable& T = Composer->tblEMail();
    const QString Station = GetStationId();
    // The station must lead the index for the range below to work, and SitzungNr must follow it so
    // that the last row holds the highest number.
    T.SetIndexFieldNames(QStringLiteral("Benutzer;SitzungNr;MailNr"));
    TTransactionScope Scope(*T.DatabaseObject());
    for (int Attempt = 0;; ++Attempt) {
        T.SetRange({Station}, {Station});
        T.Last();
        // Numbers run separately for each station: a last row with 41 gives 42, and a station
        // without rows starts at 1.
        const int Sitzung = T.IsEmpty() ? 1 : T.FieldByName(QStringLiteral("SitzungNr")).AsInteger() + 1;
        T.CancelRange();
        T.Append();
        T.FieldByName(QStringLiteral("Benutzer")).SetAsString(Station);
        T.FieldByName(QStringLiteral("SitzungNr")).SetAsInteger(Sitzung);
        T.FieldByName(QStringLiteral("MailNr")).SetAsInteger(1);
        T.FieldByName(QStringLiteral("Datum")).SetAsDateTime(Now());
        T.FieldByName(QStringLiteral("Von")).SetAsString(Composer->edVon);
        T.FieldByName(QStringLiteral("Betreff")).SetAsString(Composer->edBetreff);
        T.FieldByName(QStringLiteral("Nachricht")).SetAsString(FMessage.join(QStringLiteral("\r\n")));
        T.FieldByName(QStringLiteral("Attachements")).SetAsString(FAttachments.join(QStringLiteral("\r\n")));
        T.FieldByName(QStringLiteral("Pfad")).SetAsString(FolderName);
        // A stacked mail has not gone yet: it waits in "Postausgang" until
        // the stack sends it.
        T.FieldByName(QStringLiteral("Versand")).SetAsBoolean(!MailStapeln);
        // Always the opposite of Versand, so a row is either sent or waiting. That is why
        // MailStapeln must still have its value for this send when the row is written.
        T.FieldByName(QStringLiteral("Stapel")).SetAsBoolean(MailStapeln);
        T.FieldByName(QStringLiteral("An")).SetAsString(FRecipients.join(QStringLiteral("\r\n")));
        try {
            T.Post();
            break;
        } catch (const EDatabaseError& E) {
            // Drops the rejected row so that the next pass can read the range and append afresh.
            T.Cancel();
            // Only a key collision is worth another try. Attempt runs from 0 to 5, so the sixth
            // collision is passed on to the caller, as is any other error at once. Commit is then
            // not reached.
            if (E.Kind() != TDbErrorKind::KeyViolation || Attempt >= 5)
                throw;
        }
    }
    Scope.Commit();
}

void TMailDispatch::ReleaseStatusWindow()
{
    // Deleting a null pointer does nothing, so this may be called when no window was opened.
    delete frmMailVersenden;
}

void TMailDispatch::SetWaitCursor()
{
    // Qt stacks override cursors. The flag allows one push at a time, so that the single restore
    // in RestoreCursor brings the normal cursor back.
    if (CursorSet)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CursorSet = true;
}

void TMailDispatch::RestoreCursor()
{
    if (!CursorSet)
        return;
    QApplication::restoreOverrideCursor();
    CursorSet = false;
}

void TMailDispatch::Status(const QString& Text)
{
    if (frmMailVersenden)
        frmMailVersenden->ShowStatus(Text);
}

void TMailDispatch::Wait(int Ms)
{
    if (Ms <= 0)
        return;
    // A local event loop, unlike a sleep, keeps windows painting and reacting while the time runs.
    // Zero or less skips the wait.
    QEventLoop Loop;
    QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
    Loop.exec();
}
