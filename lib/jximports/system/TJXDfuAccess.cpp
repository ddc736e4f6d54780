/*
 * Drives a dial-up service: reads and edits phone-book entries, dials, follows the line and hangs
 * up. An operation binds the service first and leaves its result in FLastError. Connect keeps the
 * handle in OwnConnection; from then on the service's notices run through Notification, which
 * fires the events and moves FLineStatus, while WaitForLine spins a nested event loop until that
 * status leaves lsChanging. OwnConnection therefore has to be set before a wait and cleared after
 * it. A timer covers a line that drops without notice by feeding a disconnected state into the
 * same path.
 */
#include "lib/jximports/system/TJXDfuAccess.h"

#include "platform/os/Cp1252.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

// Offset is the position of the length byte, so the text starts at Offset + 1. Capacity counts the
// characters without that byte.
struct TLayout {
    int Offset, Capacity;
};

// Indexed by TField, so the order must match the enum in the header. Each field takes Capacity + 1
// bytes and the next follows without a gap: 512 + 1 + 255 = 768, and the last ends at 1572 + 1 +
// 128 = 1701, the record's Size.
constexpr TLayout ParamsLayout[] = {{0, 255},    {256, 255},  {512, 255},  {768, 16},   {785, 255},
                                    {1041, 255}, {1297, 16},  {1314, 128}, {1443, 128}, {1572, 128}};
// Starts at 4 because bytes 0 to 3 hold the handle. The last field ends at 806 + 1 + 16 = 823,
// again the record's Size.
constexpr TLayout InfoLayout[] = {{4, 255}, {260, 16}, {277, 16}, {294, 255}, {550, 255}, {806, 16}};

template <size_t N>
QString ReadShortString(const std::array<std::uint8_t, N>& Bytes, TLayout L)
{
    // The length byte may come from a record filled elsewhere, so it is held to the capacity: a
    // length of 200 in a field of 16 reads 16 characters and does not run into the next field.
    const int Length = std::min<int>(Bytes[size_t(L.Offset)], L.Capacity);
    return Cp1252ToUnicode(QByteArray(reinterpret_cast<const char*>(Bytes.data()) + L.Offset + 1, Length));
}

template <size_t N>
void WriteShortString(std::array<std::uint8_t, N>& Bytes, TLayout L, const QString& Value)
{
    // Cut after the conversion, because the capacity counts bytes of the code page. With
    // capacities of at most 255 the size fits the length byte.
    const QByteArray Text = UnicodeToCp1252(Value).left(L.Capacity);
    // Clears the length byte and the whole text area first, so that no tail of a longer earlier
    // value, such as a password, stays behind a shorter one.
    std::fill_n(Bytes.begin() + L.Offset, L.Capacity + 1, std::uint8_t(0));
    Bytes[size_t(L.Offset)] = std::uint8_t(Text.size());
    std::copy(Text.begin(), Text.end(), Bytes.begin() + L.Offset + 1);
}

}  // namespace

// The accessors index the table without a range check; Field must be one of the enum's values.
int TJXDAConnParams::Offset(TField Field) { return ParamsLayout[Field].Offset; }
int TJXDAConnParams::Capacity(TField Field) { return ParamsLayout[Field].Capacity; }
QString TJXDAConnParams::Get(TField Field) const { return ReadShortString(Bytes, ParamsLayout[Field]); }
void TJXDAConnParams::Set(TField Field, const QString& Value) { WriteShortString(Bytes, ParamsLayout[Field], Value); }

int TJXDAConnInfo::Offset(TField Field) { return InfoLayout[Field].Offset; }
int TJXDAConnInfo::Capacity(TField Field) { return InfoLayout[Field].Capacity; }
QString TJXDAConnInfo::Get(TField Field) const { return ReadShortString(Bytes, InfoLayout[Field]); }
void TJXDAConnInfo::Set(TField Field, const QString& Value) { WriteShortString(Bytes, InfoLayout[Field], Value); }

std::uint32_t TJXDAConnInfo::Handle() const
{
    // Low byte first, put together byte by byte, so the result does not depend on the machine's
    // byte order: 45 23 01 00 reads as 0x00012345. Each byte is widened before its shift, which
    // keeps the shift by 24 out of a signed int.
    return std::uint32_t(Bytes[0]) | std::uint32_t(Bytes[1]) << 8 | std::uint32_t(Bytes[2]) << 16 |
           std::uint32_t(Bytes[3]) << 24;
}

void TJXDAConnInfo::SetHandle(std::uint32_t Value)
{
    // The inverse of Handle(): byte i receives bits 8*i to 8*i+7.
    for (int i = 0; i < 4; ++i)
        Bytes[size_t(i)] = std::uint8_t(Value >> (8 * i));
}

// ---------------------------------------------------------------------------

TJXDfuAccess::TJXDfuAccess(TDialUpService* S)
    : Owned(S ? nullptr : CreateDialUpService()), Service(S ? *S : *Owned), Watch(std::make_unique<QTimer>())
{
    // Sets the interval but does not start the timer; that happens when the connected state
    // arrives.
    Watch->setInterval(FDeadInterval);
    QObject::connect(Watch.get(), &QTimer::timeout, [this] { WatchTick(); });
    // The callback captures this, so it must be taken back before the object goes; the destructor
    // does so.
    Service.OnNotification = [this](int State, int Error) { Notification(State, Error); };
}

TJXDfuAccess::~TJXDfuAccess()
{
    // Hangs up without waiting, so that no nested event loop runs on an object being destroyed.
    if (OwnConnection)
        Disconnect(true, false);
    Watch->stop();
    Service.OnNotification = nullptr;
}

void TJXDfuAccess::SetDeadInterval(int Value)
{
    // 20 becomes 100 and 9000 becomes 5000, so the narrowing to 16 bits loses nothing. A running
    // watch keeps its old interval until Notification next handles a connected or disconnected
    // state.
    FDeadInterval = std::uint16_t(std::clamp(Value, 100, 5000));
}

void TJXDfuAccess::SetRedailAttempts(int Value)
{
    // The lower bound of 1 guarantees that the loop in Connect dials at least once.
    FRedails = std::uint16_t(std::clamp(Value, 1, 10));
}

bool TJXDfuAccess::Watching() const
{
    return Watch->isActive();
}

int TJXDfuAccess::Bind(bool NeedsSecondLibrary)
{
    // Overwrites the error of the previous operation, also with 0 on success. Callers return
    // FLastError at once when this is not 0.
    FLastError = Service.Bind(NeedsSecondLibrary);
    return FLastError;
}

void TJXDfuAccess::SplitDeviceName(const QString& Text, QString& Name, QString& Extra)
{
    // For example "Modem", a zero, "COM1" and two blanks give the name "Modem" and the extra
    // "COM1".
    QString T = Text.left(129);
    while (!T.isEmpty() && (T.back() == QLatin1Char(' ') || T.back() == QChar(0)))
        T.chop(1);
    // The search starts at index 1, so a zero in first place does not count as a separator and the
    // text stays whole as the name.
    const int Zero = T.indexOf(QChar(0), 1);
    if (Zero > 0) {
        Name = T.left(Zero).trimmed();
        Extra = T.mid(Zero + 1, 99).trimmed();
    } else {
        Name = T;
        Extra.clear();
    }
}

int TJXDfuAccess::GetDeviceList(QStringList& List)
{
    List.clear();
    if (Bind(true) != 0)
        return FLastError;
    QList<TDialUpDevice> Devices;
    FLastError = Service.EnumDevices(Devices);
    // Runs even when the enumeration reported an error: whatever was delivered is listed, and the
    // return value tells of the error.
    for (const TDialUpDevice& D : Devices) {
        QString Name, Extra;
        SplitDeviceName(D.DeviceName, Name, Extra);
        // Devices without a name are left out, so a position in List need not match the service's
        // own order.
        if (Name.isEmpty())
            continue;
        // Gives "Modem:COM1 (modem)", or "Modem (modem)" without the colon when there is no extra.
        List << Name + (Extra.isEmpty() ? QString() : QLatin1Char(':') + Extra) + QStringLiteral(" (") + D.DeviceType +
                    QLatin1Char(')');
    }
    return FLastError;
}

int TJXDfuAccess::SetConnectionParams(const TJXDAConnParams& Params)
{
    if (Bind() != 0)
        return FLastError;
    // Copies the dialling fields only; the device fields and the canonical number of the record
    // are not passed on. The cut that can shorten a value is the domain's, whose field holds 16
    // characters while 15 go to the service.
    TDialUpParams P;
    P.EntryName = Params.Get(TJXDAConnParams::EntryName).left(256);
    P.UserName = Params.Get(TJXDAConnParams::UserName).left(256);
    P.Password = Params.Get(TJXDAConnParams::Password).left(256);
    P.PhoneNumber = Params.Get(TJXDAConnParams::PhoneNumber).left(128);
    P.CallbackNumber = Params.Get(TJXDAConnParams::CallbackNumber).left(128);
    P.Domain = Params.Get(TJXDAConnParams::Domain).left(15);
    FLastError = Service.SetEntryDialParams(FDfuPath, P);
    return FLastError;
}

int TJXDfuAccess::CreateConnection()
{
    if (Bind() != 0)
        return FLastError;
    FLastError = Service.CreateEntry(FDfuPath);
    return FLastError;
}

int TJXDfuAccess::ChangeConnection(const QString& Entry)
{
    if (Bind() != 0)
        return FLastError;
    FLastError = Service.EditEntry(FDfuPath, Entry);
    return FLastError;
}

int TJXDfuAccess::DeleteConnection(const QString& Entry)
{
    if (Bind(true) != 0)
        return FLastError;
    FLastError = Service.DeleteEntry(FDfuPath, Entry);
    return FLastError;
}

int TJXDfuAccess::RenameConnection(const QString& OldName, const QString& NewName)
{
    if (Bind(true) != 0)
        return FLastError;
    // An invalid new name ends here with the service's code as the result, and the entry keeps its
    // old name.
    FLastError = Service.ValidateEntryName(FDfuPath, NewName);
    if (FLastError == 0)
        FLastError = Service.RenameEntry(FDfuPath, OldName, NewName);
    return FLastError;
}

int TJXDfuAccess::GetActiveConnection(TJXDAConnInfo& Info)
{
    if (Bind() != 0)
        return FLastError;
    QList<TDialUpConnection> Active;
    FLastError = Service.EnumConnections(Active);
    // With no active connection the result is 0 and Info stays as the caller passed it.
    if (FLastError != 0 || Active.isEmpty())
        return FLastError;
    // Only the first connection reported is described; GetActiveConnections lists them all.
    const TDialUpConnection& C = Active.first();
    QString Name, Extra;
    SplitDeviceName(C.DeviceName, Name, Extra);
    // The record has four bytes for the handle, so the low 32 bits are stored. The projection
    // query below uses the full handle.
    Info.SetHandle(std::uint32_t(C.Handle));
    // Keeps the text before the first zero character.
    Info.Set(TJXDAConnInfo::EntryName, C.EntryName.section(QChar(0), 0, 0));
    Info.Set(TJXDAConnInfo::DeviceName, Name);
    Info.Set(TJXDAConnInfo::DeviceExtra, Extra);
    Info.Set(TJXDAConnInfo::DeviceType, C.DeviceType);
    QString Ip, ServerIp;
    // When the addresses can't be had, the fields set above stay filled, the two address fields
    // keep their earlier content and the error is returned.
    FLastError = Service.GetProjection(C.Handle, Ip, ServerIp);
    if (FLastError == 0) {
        Info.Set(TJXDAConnInfo::IpAddress, Ip);
        Info.Set(TJXDAConnInfo::ServerIpAddress, ServerIp);
    }
    return FLastError;
}

int TJXDfuAccess::GetConnectionList(QStringList& List)
{
    List.clear();
    if (Bind() != 0)
        return FLastError;
    QStringList Entries;
    FLastError = Service.EnumEntries(FDfuPath, Entries);
    for (const QString& E : Entries)
        if (!E.isEmpty())
            List << E;
    return FLastError;
}

int TJXDfuAccess::GetConnectionParams(const QString& Entry, TJXDAConnParams& Params)
{
    // Emptied before anything can fail, so that an error leaves a blank record and not the data of
    // an earlier entry.
    Params = TJXDAConnParams{};
    if (Bind() != 0)
        return FLastError;
    TDialUpParams P;
    FLastError = Service.GetEntryDialParams(FDfuPath, Entry, P);
    if (FLastError != 0)
        return FLastError;
    Params.Set(TJXDAConnParams::EntryName, P.EntryName);
    Params.Set(TJXDAConnParams::UserName, P.UserName);
    // Without a stored password the field is explicitly emptied, whatever the service put in
    // P.Password.
    Params.Set(TJXDAConnParams::Password, P.PasswordStored ? P.Password : QString());
    Params.Set(TJXDAConnParams::Domain, P.Domain);
    Params.Set(TJXDAConnParams::CallbackNumber, P.CallbackNumber);
    // With country 49, area code "30" and local number "1234" the phone number becomes "30 1234"
    // and the canonical one "+49 (30)1234". Without the codes both fields take the local number as
    // it is.
    if (P.UsesCountryAndAreaCodes) {
        Params.Set(TJXDAConnParams::PhoneNumber, P.AreaCode + QLatin1Char(' ') + P.LocalNumber);
        QString Canonical = QLatin1Char('+') + QString::number(P.CountryCode) + QLatin1Char(' ');
        // The brackets are left out for an empty area code or one starting with a character below
        // '0', such as a blank.
        if (!P.AreaCode.isEmpty() && P.AreaCode.front() >= QLatin1Char('0'))
            Canonical += QLatin1Char('(') + P.AreaCode + QLatin1Char(')');
        Params.Set(TJXDAConnParams::CanonicalNumber, Canonical + P.LocalNumber);
    } else {
        Params.Set(TJXDAConnParams::PhoneNumber, P.LocalNumber);
        Params.Set(TJXDAConnParams::CanonicalNumber, P.LocalNumber);
    }
    QString Name, Extra;
    SplitDeviceName(P.DeviceName, Name, Extra);
    Params.Set(TJXDAConnParams::DeviceName, Name);
    Params.Set(TJXDAConnParams::DeviceExtra, Extra);
    Params.Set(TJXDAConnParams::DeviceType, P.DeviceType);
    return FLastError;
}

int TJXDfuAccess::GetActiveConnections(QStringList& List, QList<std::uintptr_t>* Handles)
{
    List.clear();
    if (Handles)
        Handles->clear();
    if (Bind() != 0)
        return FLastError;
    QList<TDialUpConnection> Active;
    FLastError = Service.EnumConnections(Active);
    // No connection is skipped, so List and Handles stay parallel; Connect relies on this when it
    // takes Handles[i] for Names[i].
    for (const TDialUpConnection& C : Active) {
        List << C.EntryName.section(QChar(0), 0, 0);
        if (Handles)
            *Handles << C.Handle;
    }
    return FLastError;
}

int TJXDfuAccess::GetConnectionStatus(int& State, int& Error)
{
    if (Bind() != 0)
        return FLastError;
    if (!OwnConnection) {
        FLastError = DialUpNotConnected;
        return FLastError;
    }
    // The result of the query is returned separately from FLastError, which takes the connection's
    // own error further down.
    const int Result = Service.GetConnectStatus(OwnConnection, State, Error);
    // Keeps the low 16 bits, so 0x12000 is reported as 0x2000. State and Error overwrite the
    // remembered values only when above 0, so a zero does not erase the last one known.
    State &= 0xFFFF;
    if (State > 0)
        FLastStatus = State;
    if (Error > 0)
        FLastError = Error;
    return Result;
}

int TJXDfuAccess::Connect(TJXDAConnParams& Params, bool Adopt, bool Wait)
{
    if (Bind() != 0)
        return FLastError;
    const QString Entry = Params.Get(TJXDAConnParams::EntryName);
    // Adopting takes over a connection that is already up under the same name, ignoring case, and
    // returns without dialling.
    if (Adopt) {
        QStringList Names;
        QList<std::uintptr_t> Handles;
        GetActiveConnections(Names, &Handles);
        for (int i = 0; i < Names.size(); ++i)
            if (Names[i].compare(Entry, Qt::CaseInsensitive) == 0) {
                OwnConnection = Handles[i];
                FLastError = 0;
                return 0;
            }
    }
    // One object holds one connection, so the old one is hung up before the new handle replaces
    // it.
    if (OwnConnection) {
        Disconnect(true, true);
        QCoreApplication::processEvents();
        if (RedialPauseMs > 0) {
            // The pause runs an event loop instead of sleeping, so that notices and the user
            // interface are still served while the line settles.
            QEventLoop Pause;
            QTimer::singleShot(RedialPauseMs, &Pause, &QEventLoop::quit);
            Pause.exec();
        }
        QCoreApplication::processEvents();
    }
    TDialUpParams P;
    P.EntryName = Entry.left(256);
    P.PhoneNumber = Params.Get(TJXDAConnParams::PhoneNumber).left(128);
    P.CallbackNumber = Params.Get(TJXDAConnParams::CallbackNumber).left(128);
    // Without automatic login the user name and password passed to the dial stay empty.
    if (FAutoLogin) {
        P.UserName = Params.Get(TJXDAConnParams::UserName).left(256);
        P.Password = Params.Get(TJXDAConnParams::Password).left(256);
    }
    P.Domain = Params.Get(TJXDAConnParams::Domain).left(15);
    // Repeats only when Dial itself returns an error. Once a dial is accepted the method returns
    // from inside the loop, so a failure reported later by a notice is not redialled.
    for (int Attempt = 0; Attempt < FRedails; ++Attempt) {
        std::uintptr_t Handle = 0;
        FLastError = Service.Dial(FDfuPath, P, Handle);
        if (FLastError == 0) {
            // Must be set before waiting, since Notification drops notices while there is no own
            // connection; the wait would then run to its limit.
            OwnConnection = Handle;
            if (!Wait) {
                // Without a wait this status means just that the dial was accepted; a later
                // disconnected notice sets it to lsOffline.
                FLineStatus = TJXDALineStatus::lsOnline;
                return 0;
            }
            // WaitForLine waits only while the status is lsChanging, so it is set first.
            FLineStatus = TJXDALineStatus::lsChanging;
            if (WaitForLine() == DialUpTimedOut) {
                // A dial left hanging half-way would hold the line.
                Service.HangUp(OwnConnection);
                OwnConnection = 0;
            }
            return FLastError;
        }
        // A failed dial can still hand out a handle, which has to be released before the next
        // attempt.
        if (Handle)
            Service.HangUp(Handle);
        QCoreApplication::processEvents();
    }
    return FLastError;
}

int TJXDfuAccess::Disconnect(bool HangUp, bool Wait)
{
    if (Bind() != 0)
        return FLastError;
    if (!OwnConnection) {
        FLastError = DialUpNotConnected;
        return FLastError;
    }
    // With HangUp false the connection is merely forgotten here and the line stays up.
    if (HangUp) {
        FLastError = Service.HangUp(OwnConnection);
        if (FLastError == 0) {
            if (Wait) {
                FLineStatus = TJXDALineStatus::lsChanging;
                WaitForLine();
            } else {
                // OwnConnection is cleared below without a wait, so a later disconnected notice
                // would be ignored; the status is therefore set here.
                FLineStatus = TJXDALineStatus::lsOffline;
            }
        }
    }
    // Cleared only after the wait, because the notice that ends the wait is accepted only while
    // the handle is set.
    OwnConnection = 0;
    return FLastError;
}

int TJXDfuAccess::WaitForLine()
{
    QEventLoop Loop;
    QTimer Poll;
    // Notification changes the status from within this loop, and the poll looks at it every 5 ms.
    // Other events of the program run here too, so handlers can call into this object during a
    // wait.
    QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
        if (FLineStatus != TJXDALineStatus::lsChanging)
            Loop.quit();
    });
    QTimer Limit;
    Limit.setSingleShot(true);
    QObject::connect(&Limit, &QTimer::timeout, &Loop, &QEventLoop::quit);
    Poll.start(5);
    // A negative limit counts as 0, which ends the wait as soon as the loop runs.
    Limit.start(std::max(WaitTimeoutMs, 0));
    if (FLineStatus == TJXDALineStatus::lsChanging)
        Loop.exec();
    // Still lsChanging means the limit struck first. Otherwise FLastError holds what the last
    // notice brought, and that is the result.
    if (FLineStatus == TJXDALineStatus::lsChanging) {
        FLineStatus = TJXDALineStatus::lsOffline;
        FLastError = DialUpTimedOut;
    }
    return FLastError;
}

QString TJXDfuAccess::GetErrorString(int Code)
{
    return DialUpErrorString(Service, Code);
}

QString TJXDfuAccess::GetStatusString(int State)
{
    return DialUpStatusString(Service, State);
}

void TJXDfuAccess::StateChanged(int State, int Error)
{
    // Stored before the event fires, so a handler asking GetLastStatus or GetLastError gets the
    // new values.
    FLastStatus = State;
    FLastError = Error;
    FireState(OnStateChanged, State, Error);
}

void TJXDfuAccess::Fire(const TNotifyEvent& Event, TJXDfuAccess& Self)
{
    // Calling an empty std::function would throw, so events without a handler are skipped.
    if (Event)
        Event(Self);
}

void TJXDfuAccess::FireState(const TStateEvent& Event, int State, int Error)
{
    if (Event)
        Event(*this, State, Error);
}

void TJXDfuAccess::Notification(int State, int Error)
{
    // Notices that arrive before a handle is stored or after it is cleared have no effect on
    // status or events.
    if (!OwnConnection)
        return;
    StateChanged(State, Error);
    switch (State) {
    case 0: Fire(BeforeOpenPort, *this); break;
    case 1: Fire(AfterOpenPort, *this); break;
    case 2: Fire(BeforeConnect, *this); break;
    case 3: Fire(AfterConnect, *this); break;
    case 5: FireState(OnAuthenticate, State, Error); break;
    case 10: Fire(BeforeProject, *this); break;
    // Both states fire the same event, so a dial passing through both calls the handler twice.
    case 12:
    case 14: Fire(AfterAuthenticate, *this); break;
    case 15: Fire(BeforeCallback, *this); break;
    case 17: FireState(OnCallback, State, Error); break;
    case 18: Fire(AfterProject, *this); break;
    case 19: Fire(BeforeAuthenticate, *this); break;
    case 20: Fire(AfterCallback, *this); break;
    case DialUpConnected:
        // The handler runs before the status becomes lsOnline, so LineStatus() still shows the
        // earlier value inside it.
        FireState(OnConnect, State, Error);
        FLineStatus = TJXDALineStatus::lsOnline;
        Watch->setInterval(FDeadInterval);
        Watch->start();
        return;
    case DialUpDisconnected:
        Watch->setInterval(FDeadInterval);
        // Stopped before the handler runs, so that an event loop opened there gets no further
        // ticks.
        Watch->stop();
        FireState(OnDisconnect, State, Error);
        FLineStatus = TJXDALineStatus::lsOffline;
        // The watch reports a dropped line with error 0, so this hang-up applies to disconnects
        // that carry an error.
        if (Error != 0)
            Service.HangUp(OwnConnection);
        return;
    default: break;
    }
    // A dial that fails reports its error in one of the states before
    // "connected" and nothing follows; a wait for the line ends there.
    if (Error != 0 && FLineStatus == TJXDALineStatus::lsChanging)
        FLineStatus = TJXDALineStatus::lsOffline;
}

void TJXDfuAccess::WatchTick()
{
    if (!OwnConnection)
        return;
    QStringList Names;
    QList<std::uintptr_t> Handles;
    GetActiveConnections(Names, &Handles);
    // Posted so that the handlers run after this tick has returned. With the timer as context, the
    // call is dropped if the object is destroyed first.
    if (!Handles.contains(OwnConnection))
        QTimer::singleShot(0, Watch.get(), [this] { Notification(DialUpDisconnected, 0); });
}
