#pragma once
// The dial-up service: phone-book entries, their dial parameters, dialling,
// hanging up and the state notifications of a connection being made. Linux
// has no such service: binding fails with -1, the code callers report as the
// missing library.
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

// Binding results.
inline constexpr int DialUpNoLibrary = -1;
inline constexpr int DialUpNoSecondLibrary = -2;
// No own connection.
inline constexpr int DialUpNotConnected = 601;

// A wait for the next notification ran out.
inline constexpr int DialUpTimedOut = -3;

// Connection states of the notifications.
inline constexpr int DialUpConnected = 8192;
inline constexpr int DialUpDisconnected = 8193;

// An entry's dial parameters and, read with them, its properties.
struct TDialUpParams {
    QString EntryName, PhoneNumber, CallbackNumber, UserName, Password, Domain;
    bool PasswordStored = true;
    bool UsesCountryAndAreaCodes = false;
    int CountryCode = 0;
    QString AreaCode, LocalNumber;
    QString DeviceName;   // the service's text: name, a zero character, extra
    QString DeviceType;
};

struct TDialUpConnection {
    QString EntryName;
    std::uintptr_t Handle = 0;
    QString DeviceName;   // the service's text: name, a zero character, extra
    QString DeviceType;
};

struct TDialUpDevice {
    QString DeviceName;   // as above
    QString DeviceType;
};

class TDialUpService {
public:
    virtual ~TDialUpService() = default;
    // 0 when the service can be used, else DialUpNoLibrary or DialUpNoSecondLibrary.
    virtual int Bind(bool NeedsSecondLibrary) = 0;
    virtual int EnumEntries(const QString& PhoneBook, QStringList& Entries) = 0;
    virtual int EnumConnections(QList<TDialUpConnection>& Active) = 0;
    virtual int GetEntryDialParams(const QString& PhoneBook, const QString& Entry, TDialUpParams& Params) = 0;
    // 0 when dialling began; the states follow as notifications.
    virtual int Dial(const QString& PhoneBook, const TDialUpParams& Params, std::uintptr_t& Handle) = 0;
    virtual int HangUp(std::uintptr_t Handle) = 0;
    virtual int GetConnectStatus(std::uintptr_t Handle, int& State, int& Error) = 0;
    virtual int SetEntryDialParams(const QString& PhoneBook, const TDialUpParams& Params) = 0;
    // These three and the device list need the service's second library.
    virtual int EnumDevices(QList<TDialUpDevice>& Devices) = 0;
    virtual int DeleteEntry(const QString& PhoneBook, const QString& Entry) = 0;
    virtual int ValidateEntryName(const QString& PhoneBook, const QString& Name) = 0;
    virtual int RenameEntry(const QString& PhoneBook, const QString& OldName, const QString& NewName) = 0;
    // The system's own dialogs for a new entry and for one entry.
    virtual int CreateEntry(const QString& PhoneBook) = 0;
    virtual int EditEntry(const QString& PhoneBook, const QString& Entry) = 0;
    // The IP addresses of a connection's PPP projection.
    virtual int GetProjection(std::uintptr_t Handle, QString& IpAddress, QString& ServerIpAddress) = 0;
    // The service's own text for a code; empty when it has none.
    virtual QString ErrorText(int Code) = 0;

    // State and error of a connection being made or dropped, delivered in the
    // user-interface thread.
    std::function<void(int State, int Error)> OnNotification;

protected:
    void Notify(int State, int Error)
    {
        if (OnNotification)
            OnNotification(State, Error);
    }
};

// German texts of a result code and of a connection state.
QString DialUpErrorString(TDialUpService& Service, int Code);
QString DialUpStatusString(TDialUpService& Service, int State);

// The platform's dial-up service: on Linux one that is never there.
std::unique_ptr<TDialUpService> CreateDialUpService();
