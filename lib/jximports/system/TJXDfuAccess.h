#pragma once
// Dial-up networking: the phone-book entries, an entry's dial parameters,
// dialling with retries, the states of a connection being made, a watch that
// notices a dropped line, hanging up, and the German texts of results and
// states. Where the platform has no dial-up service every operation returns
// -1, the code of the missing library.
//
// A connect or hang-up that waits for the line used to wait for ever when no
// further notice came; the wait now ends after WaitTimeoutMs as an
// error (DialUpTimedOut) with the line offline.
#include "platform/dialup/DialUpService.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

enum class TJXDALineStatus { lsOffline, lsChanging, lsOnline };

// Byte records of the original interface, kept with their offsets: each text
// field is a length byte followed by its characters (code page 1252).
struct TJXDAConnParams {
    static constexpr int Size = 1701;
    enum TField { EntryName, UserName, Password, Domain, DeviceName, DeviceExtra, DeviceType, CallbackNumber,
                  CanonicalNumber, PhoneNumber };
    static int Offset(TField Field);
    static int Capacity(TField Field);
    QString Get(TField Field) const;
    void Set(TField Field, const QString& Value);   // cut to the field's capacity
    std::array<std::uint8_t, Size> Bytes{};
};

struct TJXDAConnInfo {
    static constexpr int Size = 823;
    enum TField { EntryName, IpAddress, ServerIpAddress, DeviceName, DeviceExtra, DeviceType };
    static int Offset(TField Field);
    static int Capacity(TField Field);
    QString Get(TField Field) const;
    void Set(TField Field, const QString& Value);
    std::uint32_t Handle() const;
    void SetHandle(std::uint32_t Value);
    std::array<std::uint8_t, Size> Bytes{};
};

class TJXDfuAccess {
public:
    using TStateEvent = std::function<void(TJXDfuAccess& Sender, int Status, int Error)>;
    using TNotifyEvent = std::function<void(TJXDfuAccess& Sender)>;

    // Without a service the platform's own is used.
    explicit TJXDfuAccess(TDialUpService* Service = nullptr);
    ~TJXDfuAccess();
    TJXDfuAccess(const TJXDfuAccess&) = delete;
    TJXDfuAccess& operator=(const TJXDfuAccess&) = delete;

    bool AutoLogin() const { return FAutoLogin; }
    void SetAutoLogin(bool Value) { FAutoLogin = Value; }
    std::uint16_t DeadInterval() const { return FDeadInterval; }
    void SetDeadInterval(int Value);        // 100 to 5000 ms
    QString DfuPath() const { return FDfuPath; }
    void SetDfuPath(const QString& Value) { FDfuPath = Value; }
    std::uint16_t RedailAttempts() const { return FRedails; }
    void SetRedailAttempts(int Value);      // 0 counts as 1, at most 10
    // How long a waiting connect or hang-up waits for the next notice (60 s).
    int WaitTimeoutMs = 60000;
    // Pause after hanging up an own connection before dialling again.
    int RedialPauseMs = 1000;

    TStateEvent OnStateChanged, OnConnect, OnCallback, OnAuthenticate, OnDisconnect;
    TNotifyEvent BeforeOpenPort, AfterOpenPort, BeforeConnect, AfterConnect, BeforeCallback, AfterCallback,
        BeforeProject, AfterProject, BeforeAuthenticate, AfterAuthenticate;

    int GetLastError() const { return FLastError; }
    int GetLastStatus() const { return FLastStatus; }
    TJXDALineStatus LineStatus() const { return FLineStatus; }
    bool Watching() const;

    int GetConnectionList(QStringList& List);
    // "name:extra (type)" per device; needs the second library.
    int GetDeviceList(QStringList& List);
    int GetConnectionParams(const QString& Entry, TJXDAConnParams& Params);
    int SetConnectionParams(const TJXDAConnParams& Params);
    int CreateConnection();
    int ChangeConnection(const QString& Entry);
    int DeleteConnection(const QString& Entry);
    // Renames only when the new name is valid.
    int RenameConnection(const QString& OldName, const QString& NewName);
    int GetActiveConnections(QStringList& List, QList<std::uintptr_t>* Handles = nullptr);
    int GetActiveConnection(TJXDAConnInfo& Info);
    int GetConnectionStatus(int& State, int& Error);
    int Connect(TJXDAConnParams& Params, bool Adopt, bool Wait);
    int Disconnect(bool HangUp, bool Wait);
    QString GetErrorString(int Code);
    QString GetStatusString(int State);

    void StateChanged(int State, int Error);

    // The service's device text as name and extra: up to 129 characters
    // without trailing blanks and zeros; a zero after the first character
    // separates the name from up to 99 characters of extra.
    static void SplitDeviceName(const QString& Text, QString& Name, QString& Extra);

private:
    int Bind(bool NeedsSecondLibrary = false);
    void Notification(int State, int Error);
    void WatchTick();
    int WaitForLine();
    static void Fire(const TNotifyEvent& Event, TJXDfuAccess& Self);
    void FireState(const TStateEvent& Event, int State, int Error);

    std::unique_ptr<TDialUpService> Owned;
    TDialUpService& Service;
    std::unique_ptr<QTimer> Watch;
    std::uintptr_t OwnConnection = 0;
    int FLastStatus = 0;
    int FLastError = 0;
    TJXDALineStatus FLineStatus = TJXDALineStatus::lsOffline;
    bool FAutoLogin = true;
    std::uint16_t FDeadInterval = 1000;
    QString FDfuPath;
    std::uint16_t FRedails = 3;
};
