/*
 * Builds the surroundings in which the mail dispatch tests run and implements the doubles the
 * dispatch talks to. SetUp fills the global settings and installs hooks, so that a report printed
 * in send mode creates a scripted composer and passes its request to Dispatch->SendStep. Tests set
 * the scripted answers before a send and read the recorded calls afterwards. TearDown removes the
 * hooks before it frees the objects they reach.
 */
#include "tests/core/MailDispatchFixture.h"

#include "core/ExecutableName.h"
#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "tests/programsupport/SchemaTables.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/support/Python.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

// The script is held by reference because each send gets a new composer: what one composer saw has
// to outlive it. The table is opened here, so EMail.DB must exist before the first composer is
// made.
ScriptedComposer::ScriptedComposer(ComposerScript& Script, TSession& Session) : S(Script), Table(&Session)
{
    Table.SetDatabaseName(QStringLiteral("Daruze"));
    Table.SetTableName(QStringLiteral("EMail.DB"));
    Table.Open();
}

// Records the prepared state first and only then plays the user's input, so the Seen values show
// the send step's own choices. An extra entry is appended before Entry is applied, which lets
// Entry point at it.
bool ScriptedComposer::ZeigeMail(const QString& Sender)
{
    edVon = Sender;
    ++S.Shown;
    S.SeenSender = Sender;
    S.SeenSubject = edBetreff;
    S.SeenEntries = rgrAnhangTypItems;
    S.SeenEntry = rgrAnhangTypIndex;
    S.SeenHelp = HelpContext;
    S.SeenLabel7 = Label7Visible ? Label7 : QString();
    edAn = S.An;
    if (!S.ExtraEntry.isEmpty())
        rgrAnhangTypItems << S.ExtraEntry;
    if (S.Entry >= 0)
        rgrAnhangTypIndex = S.Entry;
    if (!S.Message.isEmpty())
        memNachricht = S.Message;
    MailStapeln = S.Stack;
    return S.Send;
}

int RecordingMapi::Logon(const QString& Profile, const QString& Password, std::uintptr_t& Session)
{
    Calls << QStringLiteral("Logon(%1,%2)").arg(Profile, Password);
    const int Answer = LogonAnswers.isEmpty() ? 0 : LogonAnswers.takeFirst();
    // Only a successful logon yields the handle 77. With LogonAnswers {3} the first call returns 3
    // and handle 0, the second returns 0 and handle 77.
    Session = Answer == 0 ? 77 : 0;
    return Answer;
}

int RecordingMapi::Logoff(std::uintptr_t Session)
{
    Calls << QStringLiteral("Logoff(%1)").arg(Session);
    return 0;
}

int RecordingMapi::SendMail(std::uintptr_t Session, const TMapiMessage& Message, std::uint32_t Flags)
{
    Calls << QStringLiteral("SendMail(%1)").arg(Session);
    Sent = Message;
    SentFlags = Flags;
    SentSession = Session;
    return SendAnswer;
}

int ScriptedDialUp::Bind(bool)
{
    Calls << QStringLiteral("Bind");
    return 0;
}

int ScriptedDialUp::EnumEntries(const QString&, QStringList& Out)
{
    Calls << QStringLiteral("EnumEntries");
    Out = Entries;
    return 0;
}

int ScriptedDialUp::EnumConnections(QList<TDialUpConnection>& Out)
{
    Calls << QStringLiteral("EnumConnections");
    Out = Active;
    return 0;
}

int ScriptedDialUp::GetEntryDialParams(const QString&, const QString& Entry, TDialUpParams& Params)
{
    Calls << QStringLiteral("GetEntryDialParams(%1)").arg(Entry);
    if (!Entries.contains(Entry))
        return 623;   // the service's "entry not found"
    Params = TDialUpParams{};
    Params.EntryName = Entry;
    Params.PhoneNumber = QStringLiteral("0301234567");
    Params.LocalNumber = QStringLiteral("0301234567");
    Params.UserName = QStringLiteral("praxis");
    Params.Password = QStringLiteral("geheim");
    return 0;
}

int ScriptedDialUp::Dial(const QString&, const TDialUpParams& Params, std::uintptr_t& Handle)
{
    Calls << QStringLiteral("Dial(%1)").arg(Params.EntryName);
    Dialled = Params;
    const int Answer = DialAnswers.isEmpty() ? 0 : DialAnswers.takeFirst();
    Handle = Answer == 0 ? 4711 : 0;
    // States follow only an accepted dial, and they arrive through the event loop after Dial has
    // returned, so the caller already holds the handle when the first one comes.
    if (Answer == 0)
        for (const auto& [State, Error] : States)
            QTimer::singleShot(1, [this, State, Error] { Notify(State, Error); });
    return Answer;
}

int ScriptedDialUp::HangUp(std::uintptr_t Handle)
{
    Calls << QStringLiteral("HangUp(%1)").arg(Handle);
    if (NotifyHangUp)
        QTimer::singleShot(1, [this] { Notify(DialUpDisconnected, 0); });
    return 0;
}

QString ScriptedDialUp::ErrorText(int Code)
{
    return Code == 623 ? QStringLiteral("Der Eintrag wurde nicht gefunden.") : QString();
}

void MailDispatchTest::SetUp()
{
    ReportFixture::SetUp();
    ResetSettings();
    Settings.ProgramPath = Tree.ProgramDir();
    Settings.DatenPfad = Tree.DataDir();
    Settings.PostAusPfad = Tree.Path(QStringLiteral("postaus"));
    Settings.ComputerName = QStringLiteral("PLATZ1");
    Settings.EMailAdresse = QStringLiteral("praxis@x.test");
    Settings.SMTP = QStringLiteral("127.0.0.1");
    // 0 means no dial-up. Tests that need a line set a position in Entries counted from 1.
    Settings.DFUE = 0;
    QDir().mkpath(Tree.ProgramDir());
    QDir().mkpath(Tree.WindowsDir());
    SetExecutableName(QStringLiteral("/opt/quorbel/quorbel"));
    SetPrinterListSource(ThreePrinters);
    Voucher.BelegTyp = 0;
    Voucher.RG_Nummer = QStringLiteral("20250300017");
    Voucher.AufNummer = QStringLiteral("202512345678");
    Voucher.BelegDatum = EncodeDate(2025, 3, 14);
    Voucher.Patient = QStringLiteral("Erika Muster");
    SetReportVoucherProvider([this] { return Voucher; });
    SetMsgResponder(&Answers);
    CreatePrintObjects();
    PrintServer->CreateEngine = [this] { return CreateReportEngine(&Session); };
    // Has to exist before the composer factory runs, since the composer's constructor opens it.
    CreateSchemaTable(*Db, QStringLiteral("EMail.DB"));
    CreateBookings();
    SetMailComposerFactory([this] { return std::make_unique<ScriptedComposer>(Script, Session); });
    // The service name would win over the sink's port.
    Mail.SMTPBez.clear();
    EMailApi = std::make_unique<TJXMailApi>(&Mapi);
    DfuAccess = std::make_unique<TJXDfuAccess>(&DialUp);
    DfuAccess->RedialPauseMs = 0;
    DfuAccess->WaitTimeoutMs = 2000;
    Dispatch = std::make_unique<TMailDispatch>(Mail, *EMailApi, *DfuAccess);
    Dispatch->SuccessWaitMs = 0;
    SetMailComposerHook([this](const TMailSendRequest& R) { return Dispatch->SendStep(R); });
    SendeModus = true;
}

// The hooks capture this and use Dispatch and Session, so they go first; the objects then go in
// the reverse order of their creation.
void MailDispatchTest::TearDown()
{
    SendeModus = false;
    MailStapeln = false;
    SetMailComposerHook({});
    SetMailComposerFactory({});
    Dispatch.reset();
    DfuAccess.reset();
    EMailApi.reset();
    FreePrintObjects();
    SetMsgResponder(nullptr);
    SetReportVoucherProvider({});
    SetPrinterListSource({});
    SetExecutableName(QString());
    ResetSettings();
    ReportFixture::TearDown();
}

// QFile::copy does not overwrite, so a name can be installed only once per test. A failed
// assertion leaves this helper, not the calling test.
void MailDispatchTest::InstallReport(const QStringList& Names)
{
    for (const QString& Name : Names)
        ASSERT_TRUE(QFile::copy(SamplePath(QStringLiteral("liste.rpt")), Tree.ProgramDir() + QLatin1Char('/') + Name));
}

// Returns true once the composer was confirmed, even if the mail then fails; a test learns of a
// failure from Messages(). False means that there was no composer or that it was closed without
// sending.
bool MailDispatchTest::Send(const QString& Report, int Kind)
{
    return PrintReport(1, Report, QStringLiteral("{buchung.Buchungs-Nr}=2"), false, nullptr, 1, Kind, QString(), false);
}

QStringList MailDispatchTest::Messages() const
{
    QStringList Texts;
    for (const MsgRequest& M : Answers.Log())
        if (M.Kind == MsgRequest::TKind::Message)
            Texts << M.Text;
    return Texts;
}

QList<QJsonObject> MailDispatchTest::LogRows()
{
    // A separate process opens the file read-only, so it sees what was really committed and not
    // the state of the engine's session. The sort order lets tests address rows by index.
    const QByteArray Out = RunPython(QStringLiteral(R"PY(
import json, sqlite3, sys
con = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)
con.row_factory = sqlite3.Row
rows = [dict(r) for r in con.execute('SELECT * FROM data ORDER BY Benutzer, SitzungNr, MailNr')]
print(json.dumps(rows, default=str))
)PY"),
                                     {Tree.DataDir() + QStringLiteral("/EMail.DB")});
    QList<QJsonObject> Rows;
    for (const QJsonValue& V : QJsonDocument::fromJson(Out).array())
        Rows << V.toObject();
    return Rows;
}

void MailDispatchTest::UseRealDialUp()
{
    // The old dispatch was built on the DfuAccess that the next assignment destroys, so it goes
    // first and is built again afterwards.
    Dispatch.reset();
    DfuAccess = std::make_unique<TJXDfuAccess>();
    Dispatch = std::make_unique<TMailDispatch>(Mail, *EMailApi, *DfuAccess);
    Dispatch->SuccessWaitMs = 0;
}
