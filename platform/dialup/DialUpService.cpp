/*
 * Supplies a dial-up service whose operations fail with DialUpNoLibrary, and turns result codes
 * and connection states into German texts. The text functions work with any TDialUpService: they
 * look in their own fixed tables first and ask the service only for codes not found there. A state
 * above 600 that has no text of its own is handed on as an error code, so both functions share one
 * path for errors.
 */
#include "platform/dialup/DialUpService.h"

#include "platform/os/SystemError.h"

namespace {

// Connections here go over the network the system already has; there is no
// phone book to dial from.
class TAbsentDialUpService final : public TDialUpService {
public:
    int Bind(bool) override { return DialUpNoLibrary; }
    int EnumEntries(const QString&, QStringList& Entries) override
    {
        // Emptied even though the call fails, so a caller that overlooks the result finds no
        // entries instead of those from an earlier call.
        Entries.clear();
        return DialUpNoLibrary;
    }
    int EnumConnections(QList<TDialUpConnection>& Active) override
    {
        Active.clear();
        return DialUpNoLibrary;
    }
    // Params stays as the caller filled it; the result must be tested before it is read.
    int GetEntryDialParams(const QString&, const QString&, TDialUpParams&) override { return DialUpNoLibrary; }
    int Dial(const QString&, const TDialUpParams&, std::uintptr_t& Handle) override
    {
        // Zero is also the default of TDialUpConnection::Handle, so no old handle stays behind
        // after a failed dial.
        Handle = 0;
        return DialUpNoLibrary;
    }
    int HangUp(std::uintptr_t) override { return DialUpNoLibrary; }
    // State and error are not written, so the caller's variables keep what they held before.
    int GetConnectStatus(std::uintptr_t, int&, int&) override { return DialUpNoLibrary; }
    int SetEntryDialParams(const QString&, const TDialUpParams&) override { return DialUpNoLibrary; }
    int EnumDevices(QList<TDialUpDevice>& Devices) override
    {
        Devices.clear();
        return DialUpNoLibrary;
    }
    int DeleteEntry(const QString&, const QString&) override { return DialUpNoLibrary; }
    int ValidateEntryName(const QString&, const QString&) override { return DialUpNoLibrary; }
    int RenameEntry(const QString&, const QString&, const QString&) override { return DialUpNoLibrary; }
    int CreateEntry(const QString&) override { return DialUpNoLibrary; }
    int EditEntry(const QString&, const QString&) override { return DialUpNoLibrary; }
    int GetProjection(std::uintptr_t, QString&, QString&) override { return DialUpNoLibrary; }
    // The empty text sends DialUpErrorString on to SystemErrorText.
    QString ErrorText(int) override { return QString(); }
};

}  // namespace

// Makes a new object at each call, owned by the caller; nothing is shared between two services, so
// OnNotification has to be set on each.
std::unique_ptr<TDialUpService> CreateDialUpService()
{
    return std::make_unique<TAbsentDialUpService>();
}

QString DialUpErrorString(TDialUpService& Service, int Code)
{
    switch (Code) {
    case DialUpNoLibrary: return QStringLiteral("Die Bibliothek RASAPI32.DLL konnte nicht geladen werden.");
    case DialUpNoSecondLibrary: return QStringLiteral("Die Bibliothek RNAPH.DLL konnte nicht geladen werden.");
    case DialUpTimedOut:
        return QStringLiteral("Die DFÜ-Verbindung hat nicht rechtzeitig geantwortet.");
    case 635: return QStringLiteral("Authentifizierung abgebrochen.");
    default: break;
    }
    // The service's own wording comes before the system's, because the same number may mean
    // something else to the system.
    QString Text = Service.ErrorText(Code);
    if (Text.isEmpty())
        SystemErrorText(Code, Text);
    return Text;
}

QString DialUpStatusString(TDialUpService& Service, int State)
{
    switch (State) {
    case 0: return QStringLiteral("Schnittstelle wird geöffnet");
    case 1: return QStringLiteral("Schnittstelle erfolgreich geöffnet");
    case 2: return QStringLiteral("Verbindung wird hergestellt");
    case 3:
    case 4: return QStringLiteral("Verbindung erfolgreich hergestellt");
    case 5:
    case 7: return QStringLiteral("Benutzerangaben werden geprüft");
    case 6:
    case 8: return QStringLiteral("Authentifizierung wurde angefordert");
    case 9: return QStringLiteral("Kennwort wurde geändert");
    case 10: return QStringLiteral("Projektierung wird erstellt");
    case 11: return QStringLiteral("Übertragungsrate wird ermittelt");
    case 12:
    case 14: return QStringLiteral("Benutzer erfolgreich angemeldet");
    // Several states share one text, so a text cannot be turned back into its state.
    case 13:
    case 19:
    case 4097: return QStringLiteral("Benutzer wird angemeldet");
    case 15: return QStringLiteral("Rückruf wird eingeleitet");
    case 16: return QStringLiteral("Warte aud Initialisierung");
    case 17: return QStringLiteral("Warte auf Rückruf");
    case 18: return QStringLiteral("Projektierung erfolgreich erstellt");
    case 20: return QStringLiteral("Rückruf erfolgreich eingeleitet");
    case 21: return QStringLiteral("Anmeldung an Netzwerk erfolgt");
    case 4096: return QStringLiteral("Datenübertragung wurde gestartet");
    case 4098: return QStringLiteral("Rückruf wurde angefordert");
    case 4099: return QStringLiteral("Kennwort abgelaufen");
    case DialUpConnected: return QStringLiteral("Verbindung aufgebaut (Online)");
    case DialUpDisconnected: return QStringLiteral("Verbindung abgebaut (Offline)");
    default: break;
    }
    // Must come after the switch: 4096 to 4099, 8192 and 8193 are above 600 too, but are states.
    // 635 arrives here and becomes "Authentifizierung abgebrochen."; 22 falls through to "Status
    // unbekannt (22)".
    if (State > 600)
        return DialUpErrorString(Service, State);
    return QStringLiteral("Status unbekannt (") + QString::number(State) + QLatin1Char(')');
}

