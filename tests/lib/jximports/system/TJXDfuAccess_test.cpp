// The dial-up component on a service double that plays entries, states and
// drops, and on Linux's own service, which is not there.
#include "lib/jximports/system/TJXDfuAccess.h"
#include "tests/support/TempTree.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Stands in for the system's dial-up service. Queries answer from the public fields, which a test
// fills beforehand; dialling, hanging up and the operations on entries are also noted in Calls, in
// order. Notices go out through timers, so they arrive from the event loop after Dial or HangUp
// has returned. The timers keep a pointer to this object, which must still exist when they fire.
class PlayedDialUp : public TDialUpService {
public:
    QStringList Calls;
    QStringList Entries;
    QList<TDialUpConnection> Active;
    // Pairs of state and error code.
    QList<QPair<int, int>> States;   // notified after a successful dial
    // False plays a line that is hung up without any word from the service.
    bool NotifyHangUp = true;
    // What the last Dial was given, to check what the component passes on.
    TDialUpParams Dialled;
    bool PasswordStored = true, Codes = false;
    QString AreaCode = QStringLiteral("30");

    int EnumEntries(const QString&, QStringList& Out) override
    {
        Out = Entries;
        return 0;
    }
    int EnumConnections(QList<TDialUpConnection>& Out) override
    {
        Out = Active;
        return 0;
    }
    int GetEntryDialParams(const QString&, const QString& Entry, TDialUpParams& P) override
    {
        P.EntryName = Entry;
        P.PhoneNumber = QStringLiteral("030 1234567");
        P.UserName = QStringLiteral("praxis");
        P.Password = QStringLiteral("geheim");
        // 23 characters, more than the 16 the record can hold, so the cut shows.
        P.Domain = QStringLiteral("EINE-SEHR-LANGE-DOMAENE");
        P.LocalNumber = QStringLiteral("1234567");
        P.PasswordStored = PasswordStored;
        P.UsesCountryAndAreaCodes = Codes;
        P.CountryCode = 49;
        P.AreaCode = AreaCode;
        // The zero character separates the device's name from its extra part, which the component
        // has to take apart.
        P.DeviceName = QStringLiteral("ISDN-Karte") + QChar(0) + QStringLiteral("Kanal 2");
        P.DeviceType = QStringLiteral("isdn");
        // The fields are filled for an unknown entry as well; only the return value tells the
        // failure.
        return Entries.contains(Entry) ? 0 : 623;
    }
    int Dial(const QString&, const TDialUpParams& P, std::uintptr_t& Handle) override
    {
        Calls << QStringLiteral("Dial(%1)").arg(P.EntryName);
        Dialled = P;
        // A fixed handle, so that a later HangUp(4711) in Calls can be traced back to this dial.
        Handle = 4711;
        // All timers get the same delay, and the tests expect the notices in the order of the
        // list.
        for (const auto& [State, Error] : States)
            QTimer::singleShot(1, [this, State, Error] { Notify(State, Error); });
        return 0;
    }
    int HangUp(std::uintptr_t Handle) override
    {
        Calls << QStringLiteral("HangUp(%1)").arg(Handle);
        if (NotifyHangUp)
            QTimer::singleShot(1, [this] { Notify(DialUpDisconnected, 0); });
        return 0;
    }
    int GetConnectStatus(std::uintptr_t, int& State, int& Error) override
    {
        // A bit above the low 16 is set on purpose, so a caller that does not mask the state reads
        // something other than 8192.
        State = 0x10000 | 8192;
        Error = 0;
        return 0;
    }
    int BindAnswer = 0;
    int SecondLibraryAnswer = 0;
    int ValidAnswer = 0;
    QList<TDialUpDevice> Devices;
    int Bind(bool NeedsSecond) override
    {
        // A failure of the first library comes before all else; the second one counts only for
        // operations that ask for it.
        return BindAnswer ? BindAnswer : NeedsSecond ? SecondLibraryAnswer : 0;
    }
    int SetEntryDialParams(const QString&, const TDialUpParams& P) override
    {
        Calls << QStringLiteral("SetEntryDialParams(%1,%2,%3)").arg(P.EntryName, P.PhoneNumber, P.Domain);
        return 0;
    }
    int EnumDevices(QList<TDialUpDevice>& Out) override
    {
        Out = Devices;
        return 0;
    }
    int DeleteEntry(const QString&, const QString& Entry) override
    {
        Calls << QStringLiteral("DeleteEntry(%1)").arg(Entry);
        return 0;
    }
    int ValidateEntryName(const QString&, const QString& Name) override
    {
        Calls << QStringLiteral("ValidateEntryName(%1)").arg(Name);
        // Any value but 0 plays a name the service refuses.
        return ValidAnswer;
    }
    int RenameEntry(const QString&, const QString& Old, const QString& New) override
    {
        Calls << QStringLiteral("RenameEntry(%1,%2)").arg(Old, New);
        return 0;
    }
    int CreateEntry(const QString&) override
    {
        Calls << QStringLiteral("CreateEntry");
        return 0;
    }
    int EditEntry(const QString&, const QString& Entry) override
    {
        Calls << QStringLiteral("EditEntry(%1)").arg(Entry);
        return 0;
    }
    int GetProjection(std::uintptr_t, QString& Ip, QString& ServerIp) override
    {
        Ip = QStringLiteral("10.0.0.2");
        ServerIp = QStringLiteral("10.0.0.1");
        return 0;
    }
    QString ErrorText(int) override { return QString(); }
};

// A record with nothing but the entry name set, enough for Connect to find or dial the entry.
TJXDAConnParams ParamsOf(const QString& Entry)
{
    TJXDAConnParams P;
    P.Set(TJXDAConnParams::EntryName, Entry);
    return P;
}

// Pins the byte layout of both records. A text field is one length byte followed by its capacity,
// so each offset is the one before plus capacity plus 1: Domain at 768 with 16 puts DeviceName at
// 785, and PhoneNumber at 1572 with 128 ends the record at 1701. The info record starts with a
// handle of 4 bytes, hence EntryName at 4. Moving a field or changing a capacity shifts all that
// follow.
TEST(TJXDfuAccessRecords, FieldsSitAtTheirOffsetsAsLengthPrefixedText)
{
    EXPECT_EQ(sizeof(TJXDAConnParams::Bytes), 1701u);
    EXPECT_EQ(sizeof(TJXDAConnInfo::Bytes), 823u);
    const std::tuple<TJXDAConnParams::TField, int, int> Params[] = {
        {TJXDAConnParams::EntryName, 0, 255},        {TJXDAConnParams::UserName, 256, 255},
        {TJXDAConnParams::Password, 512, 255},       {TJXDAConnParams::Domain, 768, 16},
        {TJXDAConnParams::DeviceName, 785, 255},     {TJXDAConnParams::DeviceExtra, 1041, 255},
        {TJXDAConnParams::DeviceType, 1297, 16},     {TJXDAConnParams::CallbackNumber, 1314, 128},
        {TJXDAConnParams::CanonicalNumber, 1443, 128}, {TJXDAConnParams::PhoneNumber, 1572, 128}};
    for (const auto& [Field, Offset, Capacity] : Params) {
        SCOPED_TRACE(Offset);
        EXPECT_EQ(TJXDAConnParams::Offset(Field), Offset);
        EXPECT_EQ(TJXDAConnParams::Capacity(Field), Capacity);
    }
    TJXDAConnParams P;
    P.Set(TJXDAConnParams::PhoneNumber, QStringLiteral("0301234"));
    // Seven digits: the length sits at 1572 and the text runs from 1573 to 1579.
    EXPECT_EQ(P.Bytes[1572], 7);
    EXPECT_EQ(P.Bytes[1573], '0');
    EXPECT_EQ(P.Bytes[1579], '4');
    EXPECT_EQ(P.Get(TJXDAConnParams::PhoneNumber), QStringLiteral("0301234"));
    P.Set(TJXDAConnParams::Domain, QStringLiteral("Zahnärzte-Berlin-Mitte"));   // 22 characters, room for 16
    EXPECT_EQ(P.Bytes[768], 16);
    // The text starts at 769 and "ä" is its fifth character; it takes a single byte, so the length
    // counts bytes and characters alike.
    EXPECT_EQ(P.Bytes[769 + 4], 0xE4);   // "ä" in code page 1252
    EXPECT_EQ(P.Get(TJXDAConnParams::Domain), QStringLiteral("Zahnärzte-Berlin"));

    TJXDAConnInfo I;
    I.SetHandle(0x01020304);
    // The handle is stored with its lowest byte first.
    EXPECT_EQ(I.Bytes[0], 4);
    EXPECT_EQ(I.Bytes[3], 1);
    EXPECT_EQ(I.Handle(), 0x01020304u);
    const std::pair<TJXDAConnInfo::TField, int> Info[] = {
        {TJXDAConnInfo::EntryName, 4},   {TJXDAConnInfo::IpAddress, 260},   {TJXDAConnInfo::ServerIpAddress, 277},
        {TJXDAConnInfo::DeviceName, 294}, {TJXDAConnInfo::DeviceExtra, 550}, {TJXDAConnInfo::DeviceType, 806}};
    for (const auto& [Field, Offset] : Info)
        EXPECT_EQ(TJXDAConnInfo::Offset(Field), Offset);
    // The longest dotted address, 15 characters, fits the field, whose room up to the next offset
    // is 16.
    I.Set(TJXDAConnInfo::IpAddress, QStringLiteral("192.168.100.200"));
    EXPECT_EQ(I.Bytes[260], 15);
    EXPECT_EQ(I.Get(TJXDAConnInfo::IpAddress), QStringLiteral("192.168.100.200"));
}

TEST(TJXDfuAccessProperties, StartValuesAndClamps)
{
    // Declared before the component, so it is destroyed after it; the component only gets a
    // pointer to it.
    PlayedDialUp Service;
    TJXDfuAccess Dfu(&Service);
    EXPECT_TRUE(Dfu.AutoLogin());
    EXPECT_EQ(Dfu.DeadInterval(), 1000);
    EXPECT_EQ(Dfu.RedailAttempts(), 3);
    EXPECT_EQ(Dfu.DfuPath(), QString());
    EXPECT_EQ(Dfu.WaitTimeoutMs, 60000);
    EXPECT_EQ(Dfu.LineStatus(), TJXDALineStatus::lsOffline);
    // The interval is held between 100 and 5000: values outside go to the nearer end, and both
    // ends themselves are accepted.
    const std::pair<int, int> Dead[] = {{0, 100}, {99, 100}, {100, 100}, {2500, 2500}, {5000, 5000}, {5001, 5000}};
    for (const auto& [Set, Got] : Dead) {
        Dfu.SetDeadInterval(Set);
        EXPECT_EQ(Dfu.DeadInterval(), Got) << Set;
    }
    // The same rule with the range 1 to 10.
    const std::pair<int, int> Redials[] = {{0, 1}, {1, 1}, {5, 5}, {10, 10}, {11, 10}};
    for (const auto& [Set, Got] : Redials) {
        Dfu.SetRedailAttempts(Set);
        EXPECT_EQ(Dfu.RedailAttempts(), Got) << Set;
    }
}

TEST(TJXDfuAccessConnect, NotificationsFireTheirEventsAndConnectedStartsTheWatch)
{
    PlayedDialUp Service;
    Service.Entries = {QStringLiteral("T-Online")};
    // State and expected event, in the order they are played. State 7 has no event of its own, 12
    // and 14 share one, and 8192 comes last because it ends the waiting in Connect.
    const QList<QPair<int, const char*>> Table = {
        {0, "BeforeOpenPort"}, {1, "AfterOpenPort"},  {2, "BeforeConnect"},   {3, "AfterConnect"},
        {5, "OnAuthenticate"}, {10, "BeforeProject"}, {12, "AfterAuthenticate"}, {14, "AfterAuthenticate"},
        {15, "BeforeCallback"}, {17, "OnCallback"},    {18, "AfterProject"},    {19, "BeforeAuthenticate"},
        {20, "AfterCallback"}, {7, ""},               {8192, "OnConnect"}};
    for (const auto& [State, Name] : Table)
        Service.States << qMakePair(State, 0);
    TJXDfuAccess Dfu(&Service);
    QStringList Fired;
    // Builds a handler that only notes its name. The name is kept as a pointer, which works
    // because string literals last as long as the program.
    auto Note = [&Fired](const char* Name) { return [&Fired, Name](TJXDfuAccess&) { Fired << QString::fromLatin1(Name); }; };
    auto NoteState = [&Fired](const char* Name) {
        return [&Fired, Name](TJXDfuAccess&, int, int) { Fired << QString::fromLatin1(Name); };
    };
    Dfu.BeforeOpenPort = Note("BeforeOpenPort");
    Dfu.AfterOpenPort = Note("AfterOpenPort");
    Dfu.BeforeConnect = Note("BeforeConnect");
    Dfu.AfterConnect = Note("AfterConnect");
    Dfu.BeforeProject = Note("BeforeProject");
    Dfu.AfterProject = Note("AfterProject");
    Dfu.BeforeCallback = Note("BeforeCallback");
    Dfu.AfterCallback = Note("AfterCallback");
    Dfu.BeforeAuthenticate = Note("BeforeAuthenticate");
    Dfu.AfterAuthenticate = Note("AfterAuthenticate");
    Dfu.OnAuthenticate = NoteState("OnAuthenticate");
    Dfu.OnCallback = NoteState("OnCallback");
    Dfu.OnConnect = NoteState("OnConnect");
    Dfu.OnDisconnect = NoteState("OnDisconnect");
    int StateChanges = 0;
    Dfu.OnStateChanged = [&](TJXDfuAccess&, int, int) { ++StateChanges; };

    TJXDAConnParams P = ParamsOf(QStringLiteral("T-Online"));
    ASSERT_EQ(Dfu.GetConnectionParams(QStringLiteral("T-Online"), P), 0);
    // The double gives no country and area codes here, so both number fields hold the same text.
    EXPECT_EQ(P.Get(TJXDAConnParams::CanonicalNumber), P.Get(TJXDAConnParams::PhoneNumber));
    EXPECT_EQ(P.Get(TJXDAConnParams::Domain), QStringLiteral("EINE-SEHR-LANGE-"));
    // The line the dial makes is in the service's list, so the watch leaves it alone.
    Dfu.SetDeadInterval(100);
    // The handle equals the one Dial hands out.
    Service.Active = {{QStringLiteral("T-Online"), 4711, QString(), QString()}};
    // The second argument is false, so the listed T-Online connection is not adopted and Dial
    // really runs. The third makes Connect wait until the connected state has come in.
    ASSERT_EQ(Dfu.Connect(P, false, true), 0);
    QStringList Expected;
    for (const auto& [State, Name] : Table)
        if (*Name)
            Expected << QString::fromLatin1(Name);
    EXPECT_EQ(Fired, Expected);
    // The general event comes for each notice, also for state 7: 15 changes against 14 named
    // events.
    EXPECT_EQ(StateChanges, Table.size());
    EXPECT_EQ(Dfu.LineStatus(), TJXDALineStatus::lsOnline);
    EXPECT_EQ(Dfu.GetLastStatus(), DialUpConnected);
    EXPECT_TRUE(Dfu.Watching());
    EXPECT_EQ(Service.Dialled.Domain, QStringLiteral("EINE-SEHR-LANGE"));   // 15 characters go to the service

    int State = 0, Error = 0;
    Dfu.GetConnectionStatus(State, Error);
    EXPECT_EQ(State, 8192);   // the low 16 bits

    // The watch notices the line is gone and reports it as an ordinary drop.
    Service.Active.clear();
    // Forget the events of the connect, so that only the drop is left to compare.
    Fired.clear();
    // The watch looks every 100 ms, as set above; 5000 ms is only the limit for a slow machine.
    ASSERT_TRUE(WaitUntil([&] { return Dfu.LineStatus() == TJXDALineStatus::lsOffline; }, 5000));
    EXPECT_EQ(Fired, QStringList{"OnDisconnect"});
    EXPECT_FALSE(Dfu.Watching());
}

TEST(TJXDfuAccessConnect, AnOpenConnectionOfTheEntryIsAdoptedWithoutDialling)
{
    PlayedDialUp Service;
    // Written in lower case, while the parameters ask for T-Online: entry names are compared
    // without regard to case.
    Service.Active = {{QStringLiteral("t-online"), 99, QString(), QString()}};
    TJXDfuAccess Dfu(&Service);
    TJXDAConnParams P = ParamsOf(QStringLiteral("T-Online"));
    EXPECT_EQ(Dfu.Connect(P, true, true), 0);
    EXPECT_TRUE(Service.Calls.isEmpty());
    // The adopted handle 99 counts as the component's own, so Disconnect hangs up exactly that
    // one.
    EXPECT_EQ(Dfu.Disconnect(true, true), 0);
    EXPECT_EQ(Service.Calls, QStringList{"HangUp(99)"});
    EXPECT_EQ(Dfu.LineStatus(), TJXDALineStatus::lsOffline);
    EXPECT_EQ(Dfu.Disconnect(true, true), DialUpNotConnected);   // nothing of ours left
    EXPECT_EQ(Dfu.GetLastError(), 601);

    // Without adoption it dials; without waiting the line counts as online at once.
    Dfu.SetAutoLogin(false);
    // The connection t-online is still listed, yet with false as the second argument a new one is
    // dialled.
    EXPECT_EQ(Dfu.Connect(P, false, false), 0);
    EXPECT_EQ(Service.Calls.last(), QStringLiteral("Dial(T-Online)"));
    EXPECT_EQ(Service.Dialled.UserName, QString());
    EXPECT_EQ(Dfu.LineStatus(), TJXDALineStatus::lsOnline);
    EXPECT_EQ(Dfu.Disconnect(true, false), 0);
    EXPECT_EQ(Dfu.LineStatus(), TJXDALineStatus::lsOffline);
}

// A connect or hang-up without a further notice used to stay "changing" for ever.
TEST(TJXDfuAccessConnect, AWaitWithoutAFurtherNoticeEndsAsAnErrorWithTheLineOffline)
{
    PlayedDialUp Service;
    // State 2 is only a step on the way, so after it Connect waits for a notice that never comes.
    Service.States = {{2, 0}};
    Service.NotifyHangUp = false;
    TJXDfuAccess Dfu(&Service);
    // Short, so that each wait without an answer costs the test only 50 ms.
    Dfu.WaitTimeoutMs = 50;
    TJXDAConnParams P = ParamsOf(QStringLiteral("Büro"));
    EXPECT_EQ(Dfu.Connect(P, false, true), DialUpTimedOut);
    EXPECT_EQ(Dfu.LineStatus(), TJXDALineStatus::lsOffline);
    // Connect itself hangs up the line it gave up on; otherwise the dialled handle would stay open
    // behind an offline status.
    EXPECT_EQ(Service.Calls, (QStringList{"Dial(Büro)", "HangUp(4711)"}));
    EXPECT_EQ(Dfu.GetErrorString(DialUpTimedOut), QStringLiteral("Die DFÜ-Verbindung hat nicht rechtzeitig geantwortet."));

    // A hang-up that hears nothing more ends the same way.
    Service.States = {{DialUpConnected, 0}};
    // The connect now succeeds, while NotifyHangUp is still false, so only the hang-up runs out of
    // time.
    ASSERT_EQ(Dfu.Connect(P, false, true), 0);
    EXPECT_EQ(Dfu.Disconnect(true, true), DialUpTimedOut);
    EXPECT_EQ(Dfu.LineStatus(), TJXDALineStatus::lsOffline);

    // A dial that fails in an early state ends the wait with that error.
    Service.States = {{2, 678}};
    // The result is the 678 from the notice and not DialUpTimedOut, although state 2 is not a
    // final one.
    EXPECT_EQ(Dfu.Connect(P, false, true), 678);
    EXPECT_EQ(Dfu.LineStatus(), TJXDALineStatus::lsOffline);
}

TEST(TJXDfuAccessEntries, DevicesEntriesAndTheActiveConnection)
{
    PlayedDialUp Service;
    // The device text is split at the zero character, both parts are trimmed and joined by a
    // colon, and the type follows in brackets. A device without a name, like the vpn one, is left
    // out of the list.
    Service.Devices = {{QStringLiteral("ISDN-Karte") + QChar(0) + QStringLiteral(" Kanal 1 ") + QChar(0), QStringLiteral("isdn")},
                       {QStringLiteral("Modem 56k   "), QStringLiteral("modem")},
                       {QString(), QStringLiteral("vpn")}};
    TJXDfuAccess Dfu(&Service);
    QStringList Devices;
    ASSERT_EQ(Dfu.GetDeviceList(Devices), 0);
    EXPECT_EQ(Devices, (QStringList{"ISDN-Karte:Kanal 1 (isdn)", "Modem 56k (modem)"}));

    TJXDAConnParams P = ParamsOf(QStringLiteral("Büro"));
    P.Set(TJXDAConnParams::PhoneNumber, QStringLiteral("0301234"));
    // Fills the 16 characters of the record exactly; the service still gets only 15, so the last
    // letter is missing in the expected call.
    P.Set(TJXDAConnParams::Domain, QStringLiteral("SECHZEHN-ZEICHEN"));
    EXPECT_EQ(Dfu.SetConnectionParams(P), 0);
    EXPECT_EQ(Dfu.CreateConnection(), 0);
    EXPECT_EQ(Dfu.ChangeConnection(QStringLiteral("Büro")), 0);
    EXPECT_EQ(Dfu.DeleteConnection(QStringLiteral("Alt")), 0);
    EXPECT_EQ(Dfu.RenameConnection(QStringLiteral("Büro"), QStringLiteral("Praxis")), 0);
    Service.ValidAnswer = 123;   // an invalid name: nothing is renamed
    EXPECT_EQ(Dfu.RenameConnection(QStringLiteral("Büro"), QStringLiteral("P\\raxis")), 123);
    // Renaming asks the service about the new name first. After the refused name no RenameEntry
    // follows, which is why the list ends with the validation.
    EXPECT_EQ(Service.Calls, (QStringList{"SetEntryDialParams(Büro,0301234,SECHZEHN-ZEICHE)", "CreateEntry",
                                          "EditEntry(Büro)", "DeleteEntry(Alt)", "ValidateEntryName(Praxis)",
                                          "RenameEntry(Büro,Praxis)", "ValidateEntryName(P\\raxis)"}));

    // Text behind the zero character is dropped from the entry name, but for the device it becomes
    // DeviceExtra. The two addresses are not part of this list; they come from GetProjection.
    Service.Active = {{QStringLiteral("T-Online") + QChar(0) + QStringLiteral("rest"), 0x0A0B0C0D,
                       QStringLiteral("Modem") + QChar(0) + QStringLiteral("COM1"), QStringLiteral("modem")}};
    TJXDAConnInfo Info;
    ASSERT_EQ(Dfu.GetActiveConnection(Info), 0);
    EXPECT_EQ(Info.Handle(), 0x0A0B0C0Du);
    EXPECT_EQ(Info.Get(TJXDAConnInfo::EntryName), QStringLiteral("T-Online"));
    EXPECT_EQ(Info.Get(TJXDAConnInfo::DeviceName), QStringLiteral("Modem"));
    EXPECT_EQ(Info.Get(TJXDAConnInfo::DeviceExtra), QStringLiteral("COM1"));
    EXPECT_EQ(Info.Get(TJXDAConnInfo::DeviceType), QStringLiteral("modem"));
    EXPECT_EQ(Info.Get(TJXDAConnInfo::IpAddress), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(Info.Get(TJXDAConnInfo::ServerIpAddress), QStringLiteral("10.0.0.1"));

    // Without the second library only its operations fail, with -2.
    Service.SecondLibraryAnswer = DialUpNoSecondLibrary;
    EXPECT_EQ(Dfu.GetDeviceList(Devices), -2);
    // The list held two devices from the call above; a failed call must not leave old entries
    // behind.
    EXPECT_TRUE(Devices.isEmpty());
    EXPECT_EQ(Dfu.DeleteConnection(QStringLiteral("Alt")), -2);
    EXPECT_EQ(Dfu.RenameConnection(QStringLiteral("a"), QStringLiteral("b")), -2);
    EXPECT_EQ(Dfu.GetErrorString(Dfu.GetLastError()), QStringLiteral("Die Bibliothek RNAPH.DLL konnte nicht geladen werden."));
    QStringList Entries;
    // Listing the entries needs only the first library and goes on working.
    EXPECT_EQ(Dfu.GetConnectionList(Entries), 0);
}

// With codes, PhoneNumber is area code, blank and local number, and CanonicalNumber is "+",
// country code and the area code in brackets before the local number. An empty area code leaves
// the blank at the front of PhoneNumber. "-30" starts with a character below '0', so it is missing
// from the canonical form but still stands in PhoneNumber. Without codes both come from the local
// number, not from the double's "030 1234567".
TEST(TJXDfuAccessEntries, NumbersWithAndWithoutCountryAndAreaCodes)
{
    PlayedDialUp Service;
    Service.Entries = {QStringLiteral("Büro")};
    TJXDfuAccess Dfu(&Service);
    const struct {
        bool Codes;
        const char* Area;
        const char* Phone;
        const char* Canonical;
    } Cases[] = {
        {false, "30", "1234567", "1234567"},   // no codes: the same number twice
        {true, "30", "30 1234567", "+49 (30)1234567"},
        {true, "", " 1234567", "+49 1234567"},
        {true, "-30", "-30 1234567", "+49 1234567"},   // an area code below the digit 0 is left out
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Canonical);
        Service.Codes = C.Codes;
        Service.AreaCode = QString::fromLatin1(C.Area);
        // The old name must be replaced by the entry asked for.
        TJXDAConnParams P = ParamsOf(QStringLiteral("vorher"));
        ASSERT_EQ(Dfu.GetConnectionParams(QStringLiteral("Büro"), P), 0);
        EXPECT_EQ(P.Get(TJXDAConnParams::EntryName), QStringLiteral("Büro"));
        EXPECT_EQ(P.Get(TJXDAConnParams::PhoneNumber), QString::fromLatin1(C.Phone));
        EXPECT_EQ(P.Get(TJXDAConnParams::CanonicalNumber), QString::fromLatin1(C.Canonical));
    }
    TJXDAConnParams P;
    Dfu.GetConnectionParams(QStringLiteral("Büro"), P);
    EXPECT_EQ(P.Get(TJXDAConnParams::DeviceName), QStringLiteral("ISDN-Karte"));
    EXPECT_EQ(P.Get(TJXDAConnParams::DeviceExtra), QStringLiteral("Kanal 2"));
    EXPECT_EQ(P.Get(TJXDAConnParams::DeviceType), QStringLiteral("isdn"));
    EXPECT_EQ(P.Get(TJXDAConnParams::Password), QStringLiteral("geheim"));
    // The double still delivers the password, and P still holds it from the call before. Both must
    // give way to an empty field when the service says that none is stored.
    Service.PasswordStored = false;
    Dfu.GetConnectionParams(QStringLiteral("Büro"), P);
    EXPECT_EQ(P.Get(TJXDAConnParams::Password), QString());
    // The service's own error code is passed through unchanged.
    EXPECT_EQ(Dfu.GetConnectionParams(QStringLiteral("Fehlt"), P), 623);
}

TEST(TJXDfuAccessLinux, NoServiceNoEntriesAndTheLibraryText)
{
    // Without an argument the component takes the platform's own service. On Linux that one
    // answers every operation with -1, the missing library.
    TJXDfuAccess Dfu;
    QStringList List{QStringLiteral("alt")};
    EXPECT_EQ(Dfu.GetConnectionList(List), DialUpNoLibrary);
    // The old entry is removed although the call failed.
    EXPECT_TRUE(List.isEmpty());
    EXPECT_EQ(Dfu.GetLastError(), -1);
    EXPECT_EQ(Dfu.GetErrorString(Dfu.GetLastError()),
              QStringLiteral("Die Bibliothek RASAPI32.DLL konnte nicht geladen werden."));
    TJXDAConnParams P = ParamsOf(QStringLiteral("T-Online"));
    EXPECT_EQ(Dfu.GetConnectionParams(QStringLiteral("T-Online"), P), -1);
    EXPECT_EQ(P.Get(TJXDAConnParams::EntryName), QString());   // zero-filled
    EXPECT_EQ(Dfu.Connect(P, true, true), -1);
    EXPECT_EQ(Dfu.Disconnect(true, true), -1);
    // 600 has no text and gets the general one with its number, while 601 is looked up among the
    // error texts.
    EXPECT_EQ(Dfu.GetStatusString(600), QStringLiteral("Status unbekannt (600)"));
    EXPECT_EQ(Dfu.GetStatusString(601), Dfu.GetErrorString(601));
}

}  // namespace
