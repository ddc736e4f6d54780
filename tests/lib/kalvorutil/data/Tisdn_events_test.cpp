// The toolbox's events: which event each code fires, which component an id
// reaches (also ids the old 31-slot table could not hold), and events raised
// in the toolbox's own thread.
#include "tests/lib/kalvorutil/data/IsdnFixture.h"

#include "platform/os/Exception.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <thread>

namespace {

// Every event of the component appends its name to Fired.
void Listen(IsdnTB& Component, QStringList& Fired)
{
    const std::pair<const char*, IsdnTB::TNotifyEvent IsdnTB::*> Events[] = {
        {"OnOnline", &IsdnTB::OnOnline},         {"OnOffline", &IsdnTB::OnOffline},
        {"OnDataReceived", &IsdnTB::OnDataReceived}, {"OnDataSent", &IsdnTB::OnDataSent},
        {"OnConReq", &IsdnTB::OnConReq},         {"OnCreate", &IsdnTB::OnCreate},
        {"OnSndQFull", &IsdnTB::OnSndQFull},     {"OnRcvQFull", &IsdnTB::OnRcvQFull},
        {"OnConnecting", &IsdnTB::OnConnecting}, {"OnDiscon", &IsdnTB::OnDiscon},
        {"OnFatal", &IsdnTB::OnFatal},           {"OnDtmf", &IsdnTB::OnDtmf},
        {"OnHeld", &IsdnTB::OnHeld},             {"OnHoldfail", &IsdnTB::OnHoldfail},
        {"OnRetrieved", &IsdnTB::OnRetrieved},   {"OnTransfered", &IsdnTB::OnTransfered},
        {"OnTransfail", &IsdnTB::OnTransfail},   {"OnProtset", &IsdnTB::OnProtset},
        {"OnSetProtFail", &IsdnTB::OnSetProtFail},
    };
    for (const auto& [Name, Member] : Events)
        Component.*Member = [&Fired, &Component, Name](IsdnTB& Sender) {
            EXPECT_EQ(&Sender, &Component);
            Fired << QString::fromLatin1(Name);
        };
}

void PumpUntil(const std::function<bool()>& Done)
{
    QDeadlineTimer Deadline(20000);
    while (!Done() && !Deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

QStringList EventHookMessages(std::initializer_list<int> Ids)
{
    QStringList Texts;
    for (int Id : Ids)
        Texts << QStringLiteral("EventHook : cid=%1").arg(Id);
    return Texts;
}

TEST_F(IsdnFixture, EachEventCodeFiresItsOneEventAndOtherCodesNone)
{
    const std::pair<int, const char*> Rows[] = {
        {1224, "OnDataSent"}, {1225, "OnSndQFull"}, {1226, "OnRcvQFull"}, {1227, "OnDataReceived"},
        {1228, "OnConReq"}, {1229, "OnConnecting"}, {1230, "OnOffline"}, {1231, "OnOnline"},
        {1232, "OnDiscon"}, {1233, "OnOffline"}, {1234, "OnFatal"}, {1244, "OnDtmf"},
        {1254, "OnHeld"}, {1255, "OnHoldfail"}, {1256, "OnRetrieved"}, {1257, "OnTransfered"},
        {1258, "OnTransfail"}, {1259, "OnProtset"}, {1260, "OnSetProtFail"},
        // Codes between and beside the table's are ignored.
        {1223, nullptr}, {1235, nullptr}, {1243, nullptr}, {1253, nullptr}, {1261, nullptr}, {0, nullptr},
    };
    auto Component = ActiveComponent(3);
    QStringList Fired;
    Listen(*Component, Fired);
    for (const auto& [Code, Event] : Rows) {
        SCOPED_TRACE(Code);
        Fired.clear();
        EXPECT_EQ(Toolbox.RaiseEvent(3, Code), 0);
        EXPECT_EQ(Fired, Event ? QStringList{QString::fromLatin1(Event)} : QStringList{});
    }
    ExpectNothingAsked();
}

TEST_F(IsdnFixture, AnEventWithoutAHandlerIsIgnored)
{
    auto Component = ActiveComponent(3);
    Component->OnOnline = [](IsdnTB&) {};
    EXPECT_EQ(Toolbox.RaiseEvent(3, 1227), 0);
    ExpectNothingAsked();
}

TEST_F(IsdnFixture, AnEventForAnIdWithoutAComponentShowsTheEventHookMessage)
{
    auto Component = ActiveComponent(3);
    QStringList Fired;
    Listen(*Component, Fired);
    EXPECT_EQ(Toolbox.RaiseEvent(7, 1231), 0);
    EXPECT_EQ(MsgTexts(), EventHookMessages({7}));
    ASSERT_EQ(MsgLog().size(), 1);
    EXPECT_EQ(MsgLog()[0].Buttons.size(), 1);
    EXPECT_TRUE(Fired.isEmpty());
}

// The table of 31 slots let an id above 30 write past its end; any id the
// toolbox hands out now finds its own component and no other.
TEST_F(IsdnFixture, IdsAboveThirtyReachOnlyTheirOwnComponentAndLeaveCleanly)
{
    auto Small = ActiveComponent(5);
    auto C31 = ActiveComponent(31);
    auto C1000 = ActiveComponent(1000);
    ASSERT_TRUE(C31->Active() && C1000->Active());
    QStringList FiredSmall, Fired31, Fired1000;
    Listen(*Small, FiredSmall);
    Listen(*C31, Fired31);
    Listen(*C1000, Fired1000);

    Toolbox.RaiseEvent(31, 1231);
    Toolbox.RaiseEvent(1000, 1227);
    Toolbox.RaiseEvent(5, 1234);
    EXPECT_EQ(Fired31, QStringList{"OnOnline"});
    EXPECT_EQ(Fired1000, QStringList{"OnDataReceived"});
    EXPECT_EQ(FiredSmall, QStringList{"OnFatal"});

    Toolbox.ClearCalls();
    C31->Activate(false);
    EXPECT_FALSE(C31->Active());
    ASSERT_EQ(Toolbox.CallNames(), (QStringList{"TBSetEventHook", "TBExit"}));
    EXPECT_EQ(Toolbox.Calls()[0].Cid, 31);
    EXPECT_EQ(Toolbox.Calls()[0].Hook, nullptr);
    EXPECT_EQ(Toolbox.Calls()[1].Cid, 31);

    Toolbox.RaiseEvent(31, 1231);
    Toolbox.RaiseEvent(1000, 1230);
    EXPECT_EQ(Fired31, QStringList{"OnOnline"});
    EXPECT_EQ(Fired1000, (QStringList{"OnDataReceived", "OnOffline"}));
    C1000.reset();
    Toolbox.RaiseEvent(1000, 1231);
    EXPECT_EQ(MsgTexts(), EventHookMessages({31, 1000}));
    EXPECT_EQ(FiredSmall, QStringList{"OnFatal"});
}

TEST_F(IsdnFixture, DestroyingAnActiveComponentUnhooksExitsAndFreesItsId)
{
    auto Component = ActiveComponent(8);
    Toolbox.ClearCalls();
    Component.reset();
    ASSERT_EQ(Toolbox.CallNames(), (QStringList{"TBSetEventHook", "TBExit"}));
    EXPECT_EQ(Toolbox.HookOf(8), nullptr);
    EXPECT_EQ(Toolbox.Calls()[1].Cid, 8);
    Toolbox.RaiseEvent(8, 1231);
    EXPECT_EQ(MsgTexts(), EventHookMessages({8}));
}

// A failed start used to enter the component under id 0 and leave it there
// when the component went; an event for id 0 then reached freed memory.
TEST_F(IsdnFixture, AComponentWhoseStartFailedLeavesNoEntryBehindWhenDestroyed)
{
    auto Working = ActiveComponent(2);  // hands the toolbox the hook
    Toolbox.SetInitResult(0);
    auto Failed = std::make_unique<IsdnTB>();
    Failed->Loaded();
    Failed.reset();
    Toolbox.RaiseEvent(0, 1231);
    EXPECT_EQ(MsgTexts(), (QStringList{"TBInit() returns 0", "EventHook : cid=0"}));
}

TEST_F(IsdnFixture, AHandlerThatRaisesIsShownAndDoesNotUnwindThroughTheToolbox)
{
    auto Component = ActiveComponent(3);
    Component->OnOnline = [](IsdnTB&) { throw Exception(QStringLiteral("Verbindung unterbrochen")); };
    EXPECT_EQ(Toolbox.RaiseEvent(3, 1231), 0);
    EXPECT_EQ(MsgTexts(), QStringList{"Verbindung unterbrochen"});
}

// The toolbox calls its hook from a thread of its own while the SMS screen's
// handlers touch widgets: the hook hands each event to the user-interface
// thread and returns at once.
TEST_F(IsdnFixture, EventsFromTheToolboxThreadRunInTheUserInterfaceThreadInTheOrderRaised)
{
    auto Component = ActiveComponent(3);
    const QThread* UiThread = QThread::currentThread();
    std::vector<int> Seen;
    bool AllInUiThread = true;
    auto Note = [&](int Code) {
        return [&, Code](IsdnTB&) {
            Seen.push_back(Code);
            AllInUiThread = AllInUiThread && QThread::currentThread() == UiThread;
        };
    };
    Component->OnDataSent = Note(1224);
    Component->OnDataReceived = Note(1227);
    Component->OnOnline = Note(1231);

    std::vector<int> Raised;
    bool AllReturnedZero = true;
    std::thread ToolboxThread([&] {
        for (int I = 0; I < 1000; ++I) {
            const int Code = (I * 7) % 3 == 0 ? 1224 : 1227;
            Raised.push_back(Code);
            AllReturnedZero = AllReturnedZero && Toolbox.RaiseEvent(3, Code) == 0;
        }
    });
    ToolboxThread.join();
    EXPECT_TRUE(AllReturnedZero);
    EXPECT_TRUE(Seen.empty());  // none ran in the toolbox's thread

    // Raised here while the burst still waits: it must not overtake it.
    Toolbox.RaiseEvent(3, 1231);
    Raised.push_back(1231);
    EXPECT_TRUE(Seen.empty());

    PumpUntil([&] { return Seen.size() >= Raised.size(); });
    EXPECT_EQ(Seen, Raised);
    EXPECT_TRUE(AllInUiThread);

    // With nothing waiting, an event of the user-interface thread runs at once.
    Toolbox.RaiseEvent(3, 1224);
    EXPECT_EQ(Seen.back(), 1224);
    ExpectNothingAsked();
}

TEST_F(IsdnFixture, EventsStillWaitingWhenTheirComponentGoesShowTheEventHookMessage)
{
    auto Component = ActiveComponent(4);
    QStringList Fired;
    Listen(*Component, Fired);
    std::thread ToolboxThread([&] {
        Toolbox.RaiseEvent(4, 1227);
        Toolbox.RaiseEvent(4, 1230);
    });
    ToolboxThread.join();
    Component.reset();
    PumpUntil([&] { return MsgTexts().size() >= 2; });
    EXPECT_EQ(MsgTexts(), EventHookMessages({4, 4}));
    EXPECT_TRUE(Fired.isEmpty());
}

}  // namespace
