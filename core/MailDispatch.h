#pragma once
// Mail dispatch: after the composer was confirmed, makes the attachment (a PDF
// of the report or the order container), sends the mail to every recipient
// through the SMTP client or the workstation's mail program, over a dial-up
// connection when the settings ask for it, and logs it in EMail.DB.
//
// A mail that did not leave writes no log row. A recipient the server refused
// ends the send; the recipients served before it are named in the message and
// in the row that is still written for them.
#include "core/PrintReport.h"

#include <QString>
#include <QStringList>

#include <memory>

class TKalvorMail;
class TMailComposer;
class TJXMailApi;
class TJXDfuAccess;

// Attachment modes of SendDocumentMail.
inline constexpr int MailModeMessage = 0;
inline constexpr int MailModePdf = 1;
inline constexpr int MailModeOrderFile = 3;

// The attachment mode of the composer's chosen entry; -1 sends nothing.
int AttachmentMode(int Index, const QString& Entry);
// The log folder of a mail of this kind; empty when no row is written.
QString MailLogFolder(int DocKind, const QString& ReportFile, bool HasAttachment);
// The recipient field split at ";", each part trimmed, empty parts dropped.
QStringList SplitRecipients(const QString& Field);
// "Auftrag" + characters 1-4 of the order number + "-" + characters 5-12 + ".SVP".
QString OrderFileName(const QString& AufNummer);


class TMailDispatch {
public:
    TMailDispatch(TKalvorMail& EMail, TJXMailApi& EMailApi, TJXDfuAccess& DfuAccess);
    ~TMailDispatch();
    TMailDispatch(const TMailDispatch&) = delete;
    TMailDispatch& operator=(const TMailDispatch&) = delete;

    // The composer hook of PrintReport's send mode: true when the user chose
    // to send and the mail left or was stacked. A failed send keeps the
    // composer open, so the user may mend and send again or leave.
    bool SendStep(const TMailSendRequest& Request);

    // Within one SendStep: the composer's mail with this attachment mode;
    // true when it left or was stacked, false after the failure was shown.
    bool SendDocumentMail(int Mode);
    // Status window and dial-up; true when sending may go on.
    bool OpenMailConnection();
    // One mail; an SMTP failure raises, a failure of the mail program is shown.
    // An attachment that is missing or cannot be read raises before anything
    // is sent, either way.
    void SendMailNow(const QString& Subject, const QStringList& Message, const QStringList& Attachments,
                     const QStringList& Recipients);
    // Offers to hang up; true when the connection was closed.
    bool CloseDialUp();
    void ConfigureMailClient(TKalvorMail& Client);
    // One row of the current send on the composer's mail log.
    void LogMailEntry(const QString& FolderName);

    // The workstation's mail program component the dispatch works with.
    TJXMailApi& MailApi() { return EMailApi; }

    // Whether the last SendMailNow left the program, and to whom; the program
    // reads its own flag, so the first is a test seam.
    bool MailLeft() const { return FMailLeft; }
    const QStringList& Served() const { return FServed; }

    // The success text stays this long (a local event loop); tests shorten it.
    int SuccessWaitMs = 3000;

private:
    // Why the last OpenMailConnection failed, as its status line said it.
    QString FConnectionFailure;
    // Where the order container lay before it was renamed for this send.
    QString FOrderSource;
    // The composer's mail as its chosen attachment kind says.
    bool SendComposed(const TMailSendRequest& R, TMailComposer& C);
    // The steps of SendDocumentMail.
    bool StackAccepts(int Mode);
    QString MakePdfAttachment(QStringList& Attachments);
    QString MakeOrderAttachment();
    void CheckAttachments(const QStringList& Attachments) const;
    void Transmit(const QStringList& Attachments);
    void FailSend(const QString& Attachment, const QString& ErrorText);
    void ReleaseStatusWindow();
    void SetWaitCursor();
    void RestoreCursor();
    void Status(const QString& Text);
    void Wait(int Ms);

    // SMTP and the mail program.
    void SendSmtp(const QString& Subject, const QStringList& Message, const QStringList& Attachments,
                  const QStringList& Recipients);
    void SendMapi(const QString& Subject, const QStringList& Message, const QStringList& Attachments,
                  const QStringList& Recipients);

    TKalvorMail& EMail;
    TJXMailApi& EMailApi;
    TJXDfuAccess& DfuAccess;

    const TMailSendRequest* Request = nullptr;
    TMailComposer* Composer = nullptr;
    QStringList FRecipients, FMessage, FAttachments;
    bool FMailLeft = false;
    QStringList FServed;
    bool CursorSet = false;
};

// The host window's mail components and the dispatch working with them.
struct TMailServices {
    std::unique_ptr<TJXMailApi> EMailApi;
    std::unique_ptr<TJXDfuAccess> DfuAccess;
    std::unique_ptr<TMailDispatch> Dispatch;
    TMailServices();
    ~TMailServices();
};
