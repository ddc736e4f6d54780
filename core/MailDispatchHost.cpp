// The host window's side of the mail dispatch: its mail components, the
// composer hook, and the operations other screens reach through the host.
#include "core/MailDispatch.h"
#include "core/MailComposer.h"
#include "core/ParameterSeitenRegeln.h"
#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "lib/jximports/system/TJXDfuAccess.h"
#include "lib/jximports/system/TJXMailApi.h"
#include "patients/TfrmMail.h"
#include "lib/jximports/system/MessageDlg.h"

#include <QTimer>

TMailServices::TMailServices() = default;

// The hooks capture the host window; they go with its services, also when
// the host's creation fails half-way.
TMailServices::~TMailServices()
{
    // The hooks are emptied in the destructor's body, which runs before the members are destroyed,
    // so no hook can lead to a component that is already gone.
    SetMailComposerHook({});
    SetMailComposerFactory({});
    SetMailClientSetup({});
}

// Builds the parts in order of dependence: the mail client first, then the owner of the other
// components, and the dispatch last, because its constructor takes all three components by
// reference.
void TfrmMain::CreateMailServices()
{
    EMail = new TKalvorMail(this);
    EMail->SMTPBez = QStringLiteral("SMTP");
    EMail->POPBez = QStringLiteral("POP3");
    EMail->SMTPPort = 25;
    EMail->POPPort = 110;
    EMail->SetAutoMail(false);
    EMail->Interval = 0;
    EMail->RenameAttachments = false;
    EMail->SMTPAuthentifizierung = TAuthentTypes::Keine;
    EMail->SetWriteLog(false);
    // The owner exists before the first hook is registered, so if a later step throws, destroying
    // it still withdraws the hooks set so far.
    MailServices = std::make_unique<TMailServices>();
    SetMailClientSetup([this](const QString& SaveDir, const QString& AbsenderName, bool WriteLog) {
        EMail->SetSaveDir(SaveDir);
        EMail->AbsenderName = AbsenderName;
        EMail->SetWriteLog(WriteLog);
    });
    MailServices->EMailApi = std::make_unique<TJXMailApi>();
    MailServices->EMailApi->LogonName = QStringLiteral("Microsoft Outlook Internet Settings");
    MailServices->EMailApi->SetLogonType(0);
    MailServices->EMailApi->SetDialogLines(1);
    MailServices->EMailApi->DialogShown = false;
    MailServices->DfuAccess = std::make_unique<TJXDfuAccess>();
    MailServices->DfuAccess->SetAutoLogin(true);
    MailServices->DfuAccess->SetDeadInterval(1000);
    MailServices->DfuAccess->SetRedailAttempts(3);
    MailServices->Dispatch =
        std::make_unique<TMailDispatch>(*EMail, *MailServices->EMailApi, *MailServices->DfuAccess);
    // The hook looks the dispatch up when it is called, so it may run only while the services
    // exist.
    SetMailComposerHook([this](const TMailSendRequest& Request) { return MailDispatch().SendStep(Request); });
    // The composer gets a plain pointer; MailServices keeps the ownership.
    SetMailComposerFactory([this] { return NeuerMailKomposer(MailServices->EMailApi.get()); });
}

// A stored "Mails autom. abholen" holds from the start, not only once the
// settings are saved again. The check's first login waits for the server, so
// it runs once the start has finished.
void TfrmMain::StartStoredAutoMail()
{
    // Set before the switch is tested, so the report is in place as well when the automatic check
    // is turned on later.
    EMail->OnError = [](TKalvorMail& Mail) {
        const QString Grund = Mail.RefusalText();
        ShowMessage(QStringLiteral("Der automatische Mailabruf ist fehlgeschlagen.") +
                    (Grund.isEmpty() ? QString() : QChar(13) + QStringLiteral("Grund: ") + Grund) + QChar(13) +
                    QStringLiteral("Weitere Fehlversuche werden erst wieder gemeldet, wenn ein Abruf gelungen ist."));
    };
    if (!Settings.AutoMail)
        return;
    // A zero timer fires once control is back in the event loop; with the host as context, it is
    // dropped if the host is destroyed first.
    QTimer::singleShot(0, this, [this] {
        try {
            // ConfigureMailClient goes along as a callback because it has to run between the
            // account data and the switching on of the check.
            EMailClientEinstellen(Settings, *EMail, [this](TKalvorMail& Client) { ConfigureMailClient(Client); });
        } catch (const std::exception& E) {
            ShowMessage(QString::fromUtf8(E.what()));
        }
    });
}

// The services go first, since their dispatch was built on a reference to EMail. A second call
// does nothing: both pointers are null by then.
void TfrmMain::FreeMailServices()
{
    MailServices.reset();
    delete EMail;
    EMail = nullptr;
}

// Needs CreateMailServices to have run, as do the forwarding methods below that use it. The two
// component getters after it give null instead when there are no services.
TMailDispatch& TfrmMain::MailDispatch() { return *MailServices->Dispatch; }
TJXMailApi* TfrmMain::EMailApi() { return MailServices ? MailServices->EMailApi.get() : nullptr; }
TJXDfuAccess* TfrmMain::DfuAccess() { return MailServices ? MailServices->DfuAccess.get() : nullptr; }
void TfrmMain::SendDocumentMail(int Mode) { MailDispatch().SendDocumentMail(Mode); }
bool TfrmMain::OpenMailConnection() { return MailDispatch().OpenMailConnection(); }
void TfrmMain::SendMailNow(const QString& Subject, const QStringList& Message, const QStringList& Attachments,
                           const QStringList& Recipients)
{
    MailDispatch().SendMailNow(Subject, Message, Attachments, Recipients);
}
bool TfrmMain::CloseDialUp() { return MailDispatch().CloseDialUp(); }
void TfrmMain::ConfigureMailClient(TKalvorMail& Client) { MailDispatch().ConfigureMailClient(Client); }
void TfrmMain::LogMailEntry(const QString& FolderName) { MailDispatch().LogMailEntry(FolderName); }
