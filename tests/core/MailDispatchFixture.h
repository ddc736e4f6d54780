#pragma once
// The mail dispatch on a temporary data folder: the real report engine makes
// the PDFs, EMail.DB is the schema's table, the composer is scripted, and the
// mail program and the dial-up service are test doubles that record every
// call. SmtpSink is python3-aiosmtpd on 127.0.0.1 at a free port, able to
// refuse chosen recipients.
#include "core/MailComposer.h"
#include "core/MailDispatch.h"
#include "lib/jximports/system/TJXDfuAccess.h"
#include "lib/jximports/system/TJXMailApi.h"
#include "lib/jximports/system/MsgResponder.h"
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "platform/dialup/DialUpService.h"
#include "platform/mapi/SimpleMapi.h"
#include "tests/platform/reports/ReportFixture.h"
#include "tests/support/SmtpSink.h"

#include <QJsonObject>
#include <QProcess>

#include <memory>

// What the scripted composer does when shown, and what it saw.
struct ComposerScript {
    bool Send = true;
    QString An = QStringLiteral("a@x.test");
    int Entry = -1;   // -1 keeps the send step's choice
    QString ExtraEntry;   // an entry the composer adds to the choice
    bool Stack = false;
    QStringList Message;
    int Shown = 0;
    QString SeenSender, SeenSubject, SeenLabel7;
    QStringList SeenEntries;
    int SeenEntry = -1, SeenHelp = 0;
};

class ScriptedComposer : public TMailComposer {
public:
    ScriptedComposer(ComposerScript& Script, TSession& Session);
    bool ZeigeMail(const QString& Sender) override;
    TTable& tblEMail() override { return Table; }

private:
    ComposerScript& S;
    TTable Table;
};

class RecordingMapi : public TSimpleMapi {
public:
    QStringList Calls;
    QList<int> LogonAnswers;   // in order; 0 once they run out
    int SendAnswer = 0;
    TMapiMessage Sent;
    std::uint32_t SentFlags = 0;
    std::uintptr_t SentSession = 0;

    int Logon(const QString& Profile, const QString& Password, std::uintptr_t& Session) override;
    int Logoff(std::uintptr_t Session) override;
    int SendMail(std::uintptr_t Session, const TMapiMessage& Message, std::uint32_t Flags) override;
    int FindNext(std::uintptr_t, const QString&, QString&) override { return MapiNoMessages; }
    int ReadMail(std::uintptr_t, const QString&, TMapiMessage&) override { return MapiNoMessages; }
    int DeleteMail(std::uintptr_t, const QString&) override { return MapiNoMessages; }
    bool Address(std::uintptr_t, const QString&, int, const QList<TMapiRecipient>&, QList<TMapiRecipient>&) override
    {
        return false;
    }
};

// Plays a phone book, active connections and the states a dial goes through.
class ScriptedDialUp : public TDialUpService {
public:
    QStringList Calls;
    QStringList Entries;
    QList<TDialUpConnection> Active;
    QList<int> DialAnswers;          // in order; 0 once they run out
    QList<QPair<int, int>> States;   // notified after a successful dial
    bool NotifyHangUp = true;        // a hang-up is followed by 8193
    TDialUpParams Dialled;

    int Bind(bool) override;
    int EnumEntries(const QString&, QStringList& Out) override;
    int EnumConnections(QList<TDialUpConnection>& Out) override;
    int GetEntryDialParams(const QString&, const QString& Entry, TDialUpParams& Params) override;
    int Dial(const QString&, const TDialUpParams& Params, std::uintptr_t& Handle) override;
    int HangUp(std::uintptr_t Handle) override;
    int GetConnectStatus(std::uintptr_t, int&, int&) override { return 0; }
    int SetEntryDialParams(const QString&, const TDialUpParams&) override { return 0; }
    int EnumDevices(QList<TDialUpDevice>&) override { return 0; }
    int DeleteEntry(const QString&, const QString&) override { return 0; }
    int ValidateEntryName(const QString&, const QString&) override { return 0; }
    int RenameEntry(const QString&, const QString&, const QString&) override { return 0; }
    int CreateEntry(const QString&) override { return 0; }
    int EditEntry(const QString&, const QString&) override { return 0; }
    int GetProjection(std::uintptr_t, QString&, QString&) override { return 0; }
    QString ErrorText(int Code) override;
};

class MailDispatchTest : public ReportFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The sample list report installed under these names in the program folder.
    void InstallReport(const QStringList& Names = {QStringLiteral("liste.rpt")});
    // PrintReport in send mode with the sample's selection.
    bool Send(const QString& Report, int Kind);
    QStringList Messages() const;
    // EMail.DB's rows as Python's sqlite3 reads them, in key order.
    QList<QJsonObject> LogRows();
    // The platform's own dial-up service instead of the double.
    void UseRealDialUp();

    ComposerScript Script;
    ScriptedResponder Answers;
    TReportVoucher Voucher;
    TKalvorMail Mail;
    RecordingMapi Mapi;
    std::unique_ptr<TJXMailApi> EMailApi;
    ScriptedDialUp DialUp;
    std::unique_ptr<TJXDfuAccess> DfuAccess;
    std::unique_ptr<TMailDispatch> Dispatch;
};
