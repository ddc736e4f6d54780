// The ISDN component's activation, properties and operations against the
// toolbox double (and once against this machine's toolbox, which has no CAPI).
#include "tests/lib/kalvorutil/data/IsdnFixture.h"

#include <QtGlobal>

namespace {

// Runs IsdnTB against a toolbox double that records each call with its name, connection id,
// arguments, text, block and hook, and compares that record, the results and the message boxes
// with what is expected. Tests first script the double's answers, then start a component, directly
// or through ActiveComponent, and act on it. Starting makes toolbox calls of its own, so a test
// that compares the complete call list clears the record after the start, unless the start is what
// it checks. The record, the scripted results and the message log are shared state that lasts
// until cleared, which matters wherever one test loops over several rows.
TEST(IsdnTBOnLinux, ActivationWithoutCapiTellsTheUserOnceAndStaysInactive)
{
    // This test uses no fixture, so nothing installs the double for it; null selects the machine's
    // own toolbox.
    SetIsdnToolbox(nullptr);
    IsdnTB Component;
    Component.Loaded();
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Kein ISDN-CAPI installiert")});
    ASSERT_EQ(MsgLog().size(), 1);
    EXPECT_EQ(MsgLog()[0].Buttons.size(), 1);
    EXPECT_FALSE(Component.Active());
    // After a failed start Cid() can be nonzero, so only Active() tells whether there is a
    // connection.
    EXPECT_EQ(Component.Cid(), -3);
    // The operations still reach the toolbox and pass its failure on.
    EXPECT_LT(Component.Connect(QStringLiteral("0800")), 0);
    // With no room for any byte, both "nothing read" and an error code are acceptable; only a
    // positive count would be wrong.
    EXPECT_LE(Component.GetBlock(nullptr, 0), 0);
}

// A missing CAPI does not end the start early: after the message the four setting calls still go
// out. Only the hook is left out. The exact list also shows that TBInit is tried once and that no
// TBExit follows the failure.
TEST_F(IsdnFixture, MissingCapiSetsNoHookButStillSetsProtocolAndOwnNumber)
{
    Toolbox.SetInitResult(TB_NO_CAPI);
    IsdnTB Component;
    Component.Loaded();
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Kein ISDN-CAPI installiert")});
    EXPECT_FALSE(Component.Active());
    EXPECT_EQ(Toolbox.CallNames(),
              (QStringList{"TBInit", "TBSetProtocol", "TBSetListeningExt", "TBSetOwnExt", "TBSetAutoreceive"}));
}

// An id has to be positive to count as a connection, so 0 fails just as -5 does. These results are
// shown with their number, unlike the missing CAPI, which has a text of its own.
TEST_F(IsdnFixture, InitResultsOfZeroOrBelowAreShownAndLeaveTheComponentInactive)
{
    const std::pair<int, const char*> Rows[] = {{0, "TBInit() returns 0"}, {-5, "TBInit() returns -5"}};
    for (const auto& [Id, Text] : Rows) {
        SCOPED_TRACE(Text);
        // Both rows share one message log and one call record. Without these resets the second row
        // would still see the message for 0 and two TBSetProtocol calls.
        TestResponder().Reset();
        Toolbox.ClearCalls();
        Toolbox.SetInitResult(Id);
        IsdnTB Component;
        Component.Loaded();
        EXPECT_EQ(MsgTexts(), QStringList{QString::fromLatin1(Text)});
        EXPECT_FALSE(Component.Active());
        EXPECT_TRUE(Toolbox.CallsOf(QStringLiteral("TBSetEventHook")).isEmpty());
        EXPECT_EQ(Toolbox.CallsOf(QStringLiteral("TBSetProtocol")).size(), 1);
    }
}

// TBInit has to come first because it yields the id that the other five calls carry. Settings made
// while inactive are kept by the component and handed over here.
TEST_F(IsdnFixture, ActivationOpensTheConnectionWithTheStoredSettingsInTheDocumentedOrder)
{
    Toolbox.SetInitResult(4);
    IsdnTB Component;
    Component.Controller = 2;
    Component.SetMaxPacketSize(2048);
    Component.SetRcvBufrCnt(3);
    Component.SetProtocolProp(ISDNProtocol::X75);
    Component.SetEaz(QStringLiteral("4711"));
    // Keeps anything the setters may have called before the start out of the exact list below.
    Toolbox.ClearCalls();

    Component.Loaded();
    EXPECT_TRUE(Component.Active());
    EXPECT_EQ(Component.Cid(), 4);
    ExpectNothingAsked();
    const QList<TIsdnCall> Calls = Toolbox.Calls();
    ASSERT_EQ(Toolbox.CallNames(), (QStringList{"TBInit", "TBSetEventHook", "TBSetProtocol", "TBSetListeningExt",
                                                "TBSetOwnExt", "TBSetAutoreceive"}));
    // Controller, packet size and buffer count, in that order; three different values make a
    // swapped pair visible.
    EXPECT_EQ(Calls[0].Args, (QList<qint64>{2, 2048, 3}));
    EXPECT_EQ(Calls[1].Cid, 4);
    EXPECT_NE(Calls[1].Hook, nullptr);
    EXPECT_EQ(Calls[2].Args, QList<qint64>{2});  // X75 is the second protocol
    EXPECT_EQ(Calls[3].Text, "4711");
    // The one Eaz is used twice: as the extension listened on and as the component's own.
    EXPECT_EQ(Calls[4].Text, "4711");
    EXPECT_EQ(Calls[5].Args, QList<qint64>{1});
    // Skips TBInit, which runs before there is an id to pass.
    for (const TIsdnCall& Call : Calls.mid(1)) {
        SCOPED_TRACE(Call.Name.toStdString());
        EXPECT_EQ(Call.Cid, 4);
    }
}

// Both directions are idempotent. Loaded() counts as a further activation because AutoActivate
// starts out true, so without the check for an active component it would open a second connection.
TEST_F(IsdnFixture, ActivatingAnActiveOrDeactivatingAnInactiveComponentCallsNothing)
{
    IsdnTB Inactive;
    Inactive.Activate(false);
    EXPECT_TRUE(Toolbox.Calls().isEmpty());
    auto Component = ActiveComponent(3);
    Toolbox.ClearCalls();
    Component->Activate(true);
    Component->Loaded();
    EXPECT_TRUE(Toolbox.Calls().isEmpty());
    ExpectNothingAsked();
}

TEST_F(IsdnFixture, ActivationWritesTheNewIdToTheDebugOutput)
{
    // Static because a Qt message handler is a plain function pointer: the lambda may capture
    // nothing, yet can still reach a static local. It outlives the test body, hence the clearing
    // for repeated runs.
    static QStringList Lines;
    Lines.clear();
    // The handler is process-wide, so it is in place only around the activation and is put back
    // before the expectation. Any other Qt message within that window would also land in Lines and
    // fail the comparison.
    QtMessageHandler Previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& Text) { Lines << Text; });
    auto Component = ActiveComponent(12);
    qInstallMessageHandler(Previous);
    EXPECT_EQ(Lines, QStringList{QStringLiteral("New cid = 12\r\n")});
}

// Connect starts an inactive component by itself, and the dialling call then carries the id that
// start obtained, here 2. The number is also kept for Number().
TEST_F(IsdnFixture, WithoutAutoActivateTheFirstConnectInitialisesAndThenDials)
{
    Toolbox.SetInitResult(2);
    Toolbox.SetResult(QStringLiteral("TBConnect"), 17);
    IsdnTB Component;
    Component.AutoActivate = false;
    Component.Loaded();
    EXPECT_TRUE(Toolbox.Calls().isEmpty());

    EXPECT_EQ(Component.Connect(QStringLiteral("0171 2345678")), 17);
    const QStringList Names = Toolbox.CallNames();
    ASSERT_FALSE(Names.isEmpty());
    EXPECT_EQ(Names.first(), "TBInit");
    EXPECT_EQ(Names.last(), "TBConnect");
    EXPECT_EQ(Toolbox.Calls().last().Cid, 2);
    EXPECT_EQ(Toolbox.Calls().last().Text, "0171 2345678");
    EXPECT_EQ(Component.Number(), "0171 2345678");

    // The record has not been cleared since the first dial, so a single TBInit over both shows
    // that the second reused the open connection.
    Component.Connect(QStringLiteral("0800"));
    EXPECT_EQ(Toolbox.CallsOf(QStringLiteral("TBInit")).size(), 1);
}

// An exception from the toolbox stops inside Connect and no message is shown. The caller sees only
// the 0, so a check for negative results alone would miss this failure.
TEST_F(IsdnFixture, ConnectGivesZeroWhenTheToolboxCallRaises)
{
    auto Component = ActiveComponent(3);
    Toolbox.SetThrows(QStringLiteral("TBConnect"));
    EXPECT_EQ(Component->Connect(QStringLiteral("0800")), 0);
    ExpectNothingAsked();
}

TEST_F(IsdnFixture, StartValuesAreTheDocumentedOnes)
{
    IsdnTB Component;
    EXPECT_TRUE(Component.AutoActivate);
    EXPECT_FALSE(Component.Active());
    EXPECT_EQ(Component.Cid(), 0);
    EXPECT_EQ(Component.Protocol(), ISDNProtocol::Transparent);
    EXPECT_EQ(Component.Eaz(), QString());
    EXPECT_EQ(Component.Controller, 0);
    EXPECT_EQ(Component.FaxCSID(), QString());
    EXPECT_EQ(Component.FaxDB(), 0);
    EXPECT_EQ(Component.FaxFormat(), ISDNFaxFormat::StructuredFaxFormat);
    EXPECT_EQ(Component.FaxHeadline(), QString());
    EXPECT_EQ(Component.FaxPages(), 0);
    EXPECT_EQ(Component.FaxRate(), ISDNFaxRate::FAX_Maximal);
    EXPECT_FALSE(Component.FaxFine());
    EXPECT_EQ(Component.V110Rate(), ISDNV110Rate::V110_9600);
    // Zero lies below the 128 that SetMaxPacketSize enforces, so it marks a size that was never
    // set.
    EXPECT_EQ(Component.MaxPacketSize(), 0);
    EXPECT_EQ(Component.RcvBufrCnt(), 0);
    EXPECT_EQ(Component.TimerMethod(), ISDNTimerMethod::UserServe);
    EXPECT_TRUE(Toolbox.Calls().isEmpty());
}

// The handler goes in through the constructor because assigning OnCreate afterwards would be too
// late. AutoActivate already reads true inside it, so the handler can rely on the start values
// being in place.
TEST_F(IsdnFixture, OnCreateRunsAtTheEndOfConstruction)
{
    IsdnTB* Seen = nullptr;
    bool AutoActivateSeen = false;
    IsdnTB Component(nullptr, [&](IsdnTB& Sender) {
        Seen = &Sender;
        AutoActivateSeen = Sender.AutoActivate;
    });
    EXPECT_EQ(Seen, &Component);
    EXPECT_TRUE(AutoActivateSeen);
}

// One setter call and the parameter call it must cause. Text and Number are both compared for each
// row: a text parameter expects the number 0, a numeric one an empty text.
struct ParamCase {
    const char* Name;
    std::function<void(IsdnTB&)> Set;
    int Code;
    QByteArray Text;
    qint64 Number;
};

// On an active component each of these setters makes exactly one TBSetProtocolParam call. Values
// out of range are adjusted without an error: the headline is cut from 40 to 32 characters, the
// CSID from 25 to 20, and a level of 40 dB becomes 15.
TEST_F(IsdnFixture, PropertySettersPassTheirParameterCodeAndValue)
{
    const QString Forty = QStringLiteral("Zahnarztpraxis Dr. Muster, Lindenstr. 12");  // 40 characters
    // Guards the test data: a headline of 32 characters or fewer would pass without showing any
    // cut.
    ASSERT_EQ(Forty.size(), 40);
    const ParamCase Rows[] = {
        {"fax rate 9600", [](IsdnTB& C) { C.SetFaxRate(ISDNFaxRate::FAX_9600); }, 5, "", 9600},
        {"fax rate maximal", [](IsdnTB& C) { C.SetFaxRate(ISDNFaxRate::FAX_Maximal); }, 5, "", 0},
        {"fax rate 14400", [](IsdnTB& C) { C.SetFaxRate(ISDNFaxRate::FAX_14400); }, 5, "", 14400},
        {"V.110 38400", [](IsdnTB& C) { C.SetV110Rate(ISDNV110Rate::V110_38400); }, 10, "", 38400},
        {"V.110 19200", [](IsdnTB& C) { C.SetV110Rate(ISDNV110Rate::V110_19200); }, 10, "", 19200},
        {"headline of 40 characters", [&](IsdnTB& C) { C.SetFaxHeadline(Forty); }, 2,
         "Zahnarztpraxis Dr. Muster, Linde", 0},
        {"CSID of 25 characters", [](IsdnTB& C) { C.SetFaxCSID(QStringLiteral("+49 30 1234567 8901234567")); }, 1,
         "+49 30 1234567 89012", 0},
        {"fax format TIFF", [](IsdnTB& C) { C.SetFaxFormat(ISDNFaxFormat::TIFF); }, 3, "", 4},
        {"fine resolution", [](IsdnTB& C) { C.SetFaxFine(true); }, 4, "", 1},
        {"normal resolution", [](IsdnTB& C) { C.SetFaxFine(false); }, 4, "", 0},
        {"fax level -7 dB", [](IsdnTB& C) { C.SetFaxDB(-7); }, 6, "", -7},
        {"fax level beyond 15 dB", [](IsdnTB& C) { C.SetFaxDB(40); }, 6, "", 15},
    };
    auto Component = ActiveComponent(6);
    for (const ParamCase& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        Toolbox.ClearCalls();
        Row.Set(*Component);
        const QList<TIsdnCall> Calls = Toolbox.Calls();
        // An assertion, not an expectation, since the next lines index the first call.
        ASSERT_EQ(Calls.size(), 1);
        EXPECT_EQ(Calls[0].Name, "TBSetProtocolParam");
        EXPECT_EQ(Calls[0].Cid, 6);
        EXPECT_EQ(Calls[0].Args, (QList<qint64>{Row.Code, Row.Number}));
        EXPECT_EQ(Calls[0].Text, Row.Text);
    }
    // The getters return the shortened values too, so what the component stores matches what it
    // sent.
    EXPECT_EQ(Component->FaxHeadline(), Forty.left(32));
    EXPECT_EQ(Component->FaxCSID().size(), 20);
}

// The rows take numbers from the start, the middle and the far end of the count (1, 2, 9, 13), so
// a protocol inserted or dropped between them shows up as a shift.
TEST_F(IsdnFixture, ProtocolsReachTheToolboxCountedFromOne)
{
    auto Component = ActiveComponent(1);
    const std::pair<ISDNProtocol, int> Rows[] = {
        {ISDNProtocol::Transparent, 1}, {ISDNProtocol::X75, 2}, {ISDNProtocol::V110, 9}, {ISDNProtocol::FAXG3POLL, 13}};
    for (const auto& [Protocol, Expected] : Rows) {
        SCOPED_TRACE(Expected);
        Toolbox.ClearCalls();
        Component->SetProtocolProp(Protocol);
        EXPECT_EQ(Component->Protocol(), Protocol);
        ASSERT_EQ(Toolbox.CallNames(), QStringList{"TBSetProtocol"});
        EXPECT_EQ(Toolbox.Calls()[0].Args, QList<qint64>{Expected});
    }
}

// Values outside the range are moved to the nearest limit, not rejected: 64 becomes 128, 4096
// becomes 2048 and 9 buffers become 3. A caller that needs the effective value has to read it
// back. The toolbox receives both as arguments of TBInit.
TEST_F(IsdnFixture, PlainPropertiesAreStoredWithinTheirRangesAndCallNothing)
{
    IsdnTB Component;
    Component.SetMaxPacketSize(64);
    EXPECT_EQ(Component.MaxPacketSize(), 128);
    Component.SetMaxPacketSize(4096);
    EXPECT_EQ(Component.MaxPacketSize(), 2048);
    Component.SetRcvBufrCnt(2);
    EXPECT_EQ(Component.RcvBufrCnt(), 2);
    Component.SetRcvBufrCnt(9);
    EXPECT_EQ(Component.RcvBufrCnt(), 3);
    EXPECT_TRUE(Toolbox.Calls().isEmpty());
}

// The -8 comes from the component itself, as the empty call record shows. SetTimerMethod stores
// the new method all the same, so its result does not say whether the property changed.
TEST_F(IsdnFixture, TimerMethodServeAndToneDiallingAnswerNotBoundAndCallNothing)
{
    auto Component = ActiveComponent(2);
    Toolbox.ClearCalls();
    EXPECT_EQ(Component->SetTimerMethod(ISDNTimerMethod::Critical), -8);
    EXPECT_EQ(Component->TimerMethod(), ISDNTimerMethod::Critical);
    EXPECT_EQ(Component->Serve(), -8);
    EXPECT_EQ(Component->SendDTMF(QStringLiteral("123#")), -8);
    EXPECT_TRUE(Toolbox.Calls().isEmpty());
}

TEST_F(IsdnFixture, BlocksGoOutAndComeInWithTheirBytes)
{
    auto Component = ActiveComponent(5);
    // The control bytes are separate literals because a hex escape takes in every hex digit after
    // it: written together, "\x02" and "01" would become one character.
    const QByteArray Frame = QByteArray("\x02") + "01/00045/O/51/0171234/1234/////0///3//" + "\x03";
    Toolbox.SetResult(QStringLiteral("TBPutBlock"), 0);
    EXPECT_EQ(Component->PutBlock(Frame.constData(), int(Frame.size())), 0);
    EXPECT_EQ(Toolbox.CallsOf(QStringLiteral("TBPutBlock"))[0].Block, Frame);
    EXPECT_EQ(Toolbox.CallsOf(QStringLiteral("TBPutBlock"))[0].Cid, 5);

    // Split for the same reason, as A and C are hex digits. Start byte, three letters and end byte
    // make the 5 bytes expected below.
    Toolbox.QueueBlock(QByteArray("\x02" "ACK" "\x03"));
    char Buffer[64] = {};
    EXPECT_EQ(Component->GetBlock(Buffer, sizeof Buffer), 5);
    EXPECT_EQ(QByteArray(Buffer, 5), QByteArray("\x02" "ACK" "\x03"));
    EXPECT_EQ(Component->GetBlock(Buffer, sizeof Buffer), 0);  // nothing waiting
}

// The count comes back as a signed 16-bit number, so the request is capped at 32767 even for a
// buffer of 70000. Uncapped, the 40000 bytes waiting would be reported as 40000 - 65536 = -25536,
// which looks like an error code.
TEST_F(IsdnFixture, GetBlockAsksForNoMoreThanItsSixteenBitCountCanReport)
{
    auto Component = ActiveComponent(5);
    std::vector<char> Big(70000);
    Toolbox.QueueBlock(QByteArray(40000, 'a'));
    const std::int16_t Count = Component->GetBlock(Big.data(), int(Big.size()));
    EXPECT_EQ(Count, 32767);
    EXPECT_EQ(Toolbox.CallsOf(QStringLiteral("TBGetBlock"))[0].Args, QList<qint64>{32767});
}

// The toolbox is offered 256 bytes whatever maximum the caller names; the cut to that maximum
// happens afterwards. The 300 digits fill the buffer without a terminating zero, and the result
// still ends at 255 characters. A negative maximum gives an empty text.
TEST_F(IsdnFixture, ToolboxTextsAreCutToTheCallersMaximumAndAFullBufferIsReadSafely)
{
    auto Component = ActiveComponent(3);
    Toolbox.ClearCalls();
    Toolbox.SetBufferText(QStringLiteral("TBGetConnectedNr"), "030123456");
    Toolbox.SetBufferText(QStringLiteral("TBGetCalledExt"), "4711");
    Toolbox.SetBufferText(QStringLiteral("TBGetDTMF"), QByteArray(300, '5'));  // no zero within the buffer
    // E4 is the single byte for ä in code page 1252, so reading the text as UTF-8 would fail the
    // comparison.
    Toolbox.SetBufferText(QStringLiteral("TBGetManufacturer"), "Karten GmbH \xE4");
    EXPECT_EQ(Component->GetConnectedNr(4), "0301");
    EXPECT_EQ(Component->GetConnectedNr(40), "030123456");
    EXPECT_EQ(Component->GetCalledExt(255), "4711");
    EXPECT_EQ(Component->GetDTMF(1000), QString(255, QLatin1Char('5')));
    EXPECT_EQ(Component->GetManufacturer(255), QStringLiteral("Karten GmbH ä"));
    EXPECT_EQ(Component->GetConnectedNr(-1), QString());
    for (const TIsdnCall& Call : Toolbox.Calls()) {
        SCOPED_TRACE(Call.Name.toStdString());
        EXPECT_EQ(Call.Args.last(), 256);
        // The manufacturer belongs to the card, not to a connection, so its call is recorded with
        // -1.
        EXPECT_EQ(Call.Cid, Call.Name == "TBGetManufacturer" ? -1 : 3);
    }
}

// The maximum of 6 shortens only the returned text, "+49 30 1234567" to "+49 30"; the toolbox is
// still offered 256 bytes. The number arrives through the reference, and the return value is the
// toolbox's own.
TEST_F(IsdnFixture, ProtocolParametersAreReadIntoTextAndNumber)
{
    auto Component = ActiveComponent(3);
    Toolbox.SetBufferText(QStringLiteral("TBGetProtocolParam"), "+49 30 1234567");
    Toolbox.SetParamNumber(14400);
    Toolbox.SetResult(QStringLiteral("TBGetProtocolParam"), 1);
    QString Text;
    std::int32_t Number = 0;
    EXPECT_EQ(Component->GetProtocolParam(ISDNProtocolParam::IPP_FAXCSID, Text, 6, Number), 1);
    EXPECT_EQ(Text, "+49 30");
    EXPECT_EQ(Number, 14400);
    EXPECT_EQ(Toolbox.CallsOf(QStringLiteral("TBGetProtocolParam"))[0].Args, (QList<qint64>{1, 256}));
}

// Each row scripts -21 under its own function name and then requires exactly that one call, so a
// method forwarding to a neighbouring function fails on both the result and the name.
TEST_F(IsdnFixture, ForwardersPassTheConnectionIdFirstAndTheToolboxResultBack)
{
    auto Component = ActiveComponent(9);
    std::int32_t Info = 0;
    char Buffer[16];
    const struct {
        const char* Name;
        std::function<int()> Call;
        // Only the numbers after the connection id: buffers, texts and output references do not
        // appear, so GetBlockExt shows just its length 16.
        QList<qint64> Args;
    } Rows[] = {
        {"TBWaitCall", [&] { return Component->WaitCall(); }, {}},
        {"TBAbortConnection", [&] { return Component->AbortConnection(); }, {}},
        {"TBDisconnect", [&] { return Component->Disconnect(); }, {}},
        {"TBDisconnectRequest", [&] { return Component->DisconnectRequest(); }, {}},
        {"TBAccept", [&] { return Component->Accept(); }, {}},
        {"TBReject", [&] { return Component->Reject(ISDNRejectCause::IRC_BUSY); }, {1}},
        {"TBGetConfailError", [&] { return Component->GetConfailError(); }, {}},
        {"TBGetStatus", [&] { return Component->GetStatus(); }, {}},
        {"TBGetRcvQStatus", [&] { return Component->GetRcvQStatus(); }, {}},
        {"TBGetRcvQCritical", [&] { return Component->GetRcvQCritical(); }, {}},
        {"TBGetSendQStatus", [&] { return Component->GetSendQStatus(); }, {}},
        {"TBGetConnectedTime", [&] { return Component->GetConnectedTime(); }, {}},
        {"TBGetCAPIInfo", [&] { return Component->GetCAPIInfo(); }, {}},
        {"TBGetReceivingRate", [&] { return Component->GetReceivingRate(); }, {}},
        {"TBGetTransmissionRate", [&] { return Component->GetTransmissionRate(); }, {}},
        {"TBGetChargingInfo", [&] { return Component->GetChargingInfo(); }, {}},
        {"TBGetBlockExt", [&] { return Component->GetBlockExt(Buffer, 16, Info); }, {16}},
        {"TBPeekBlock", [&] { return Component->PeekBlock(Buffer, 16); }, {16}},
        {"TBPutBlockExt", [&] { return Component->PutBlockExt("ab", 2, 7); }, {2, 7}},
        {"TBSetQueue", [&] { return Component->SetQueue(8, 16); }, {8, 16}},
        {"TBSetAutoreceive", [&] { return Component->SetAutoreceive(false); }, {0}},
        {"TBGetCapiProfileParam", [&] { return Component->GetCapiProfileParam(3); }, {3}},
        {"TBHoldRequest", [&] { return Component->HoldRequest(); }, {}},
        {"TBRetrieveRequest", [&] { return Component->RetrieveRequest(); }, {}},
        {"TBCallTransferRequest", [&] { return Component->CallTransferRequest(4); }, {4}},
        {"TBSetProtocolParam",
         [&] { return Component->SetProtocolParam(ISDNProtocolParam::IPP_DTMFLISTEN, {}, 1); }, {14, 1}},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        Toolbox.ClearCalls();
        Toolbox.SetResult(QString::fromLatin1(Row.Name), -21);
        EXPECT_EQ(Row.Call(), -21);
        ASSERT_EQ(Toolbox.CallNames(), QStringList{QString::fromLatin1(Row.Name)});
        EXPECT_EQ(Toolbox.Calls()[0].Cid, 9);
        EXPECT_EQ(Toolbox.Calls()[0].Args, Row.Args);
    }
}

// The component is never started here, and no TBInit appears in the list: card queries work
// without a connection and do not open one.
TEST_F(IsdnFixture, CallsAboutTheCardNameNoConnection)
{
    IsdnTB Component;
    Toolbox.SetResult(QStringLiteral("TBGetCAPIVersion"), 0x0200);
    EXPECT_EQ(Component.GetCAPIVersion(), 0x0200);
    Component.SetCardProfile(2);
    ASSERT_EQ(Toolbox.CallNames(), (QStringList{"TBGetCAPIVersion", "TBSetCardProfile"}));
    EXPECT_EQ(Toolbox.Calls()[0].Cid, -1);
    EXPECT_EQ(Toolbox.Calls()[1].Args, QList<qint64>{2});
}

// The 7 characters of "Müller " and 300 digits make 307, cut to 255 for the toolbox and for
// Number() alike. In code page 1252 the ü is one byte, so characters and bytes agree; UTF-8 would
// need one byte more.
TEST_F(IsdnFixture, NumbersReachTheToolboxInCodePage1252AndAtMost255Characters)
{
    auto Component = ActiveComponent(3);
    Component->ConnectRequest(QStringLiteral("Müller ") + QString(300, QLatin1Char('9')));
    const TIsdnCall Call = Toolbox.CallsOf(QStringLiteral("TBConnectRequest"))[0];
    EXPECT_EQ(Call.Text.size(), 255);
    EXPECT_TRUE(Call.Text.startsWith("M\xFCller 9"));
    EXPECT_EQ(Component->Number().size(), 255);
    Component->SetEaz(QStringLiteral("4712"));
    EXPECT_EQ(Component->Eaz(), "4712");
}

}  // namespace
