// Dial-up on Linux: there is no service, and it says so the way a missing
// library is reported.
#include "platform/dialup/DialUpService.h"

#include <gtest/gtest.h>

// Holds the Linux service to one answer, DialUpNoLibrary, for binding, listing and dialling, with
// the output arguments emptied even so. The second test takes the same service only to turn
// numbers into German texts, and compares error codes and connection states with fixed tables.
TEST(DialUpOnLinux, NothingBindsAndThePhoneBookIsEmpty)
{
    auto Service = CreateDialUpService();
    EXPECT_EQ(Service->Bind(false), DialUpNoLibrary);
    // The list starts filled, as do Active and Handle below, so that an empty result can only come
    // from the call. A caller that ignores the code then finds no stale entry or handle.
    QStringList Entries{QStringLiteral("alt")};
    EXPECT_EQ(Service->EnumEntries(QString(), Entries), DialUpNoLibrary);
    EXPECT_TRUE(Entries.isEmpty());
    QList<TDialUpConnection> Active{{QStringLiteral("alt"), 1, QString(), QString()}};
    EXPECT_EQ(Service->EnumConnections(Active), DialUpNoLibrary);
    EXPECT_TRUE(Active.isEmpty());
    std::uintptr_t Handle = 5;
    EXPECT_EQ(Service->Dial(QString(), {}, Handle), DialUpNoLibrary);
    EXPECT_EQ(Handle, 0u);
    EXPECT_EQ(DialUpErrorString(*Service, DialUpNoLibrary),
              QStringLiteral("Die Bibliothek RASAPI32.DLL konnte nicht geladen werden."));
}

TEST(DialUpTexts, ErrorAndStatusTexts)
{
    auto Service = CreateDialUpService();
    const std::pair<int, const char*> Errors[] = {
        {-1, "Die Bibliothek RASAPI32.DLL konnte nicht geladen werden."},
        {-2, "Die Bibliothek RNAPH.DLL konnte nicht geladen werden."},
        {635, "Authentifizierung abgebrochen."},
    };
    for (const auto& [Code, Text] : Errors) {
        SCOPED_TRACE(Code);
        EXPECT_EQ(DialUpErrorString(*Service, Code), QString::fromUtf8(Text));
    }
    // The last two rows have no text of their own and show the number instead. 600 is the highest
    // value still read as a state; 601 already goes to the error texts.
    const std::pair<int, const char*> States[] = {
        {0, "Schnittstelle wird geöffnet"},       {4, "Verbindung erfolgreich hergestellt"},
        {7, "Benutzerangaben werden geprüft"},    {8, "Authentifizierung wurde angefordert"},
        {14, "Benutzer erfolgreich angemeldet"},  {16, "Warte aud Initialisierung"},
        {4097, "Benutzer wird angemeldet"},       {4099, "Kennwort abgelaufen"},
        {8192, "Verbindung aufgebaut (Online)"},  {8193, "Verbindung abgebaut (Offline)"},
        {22, "Status unbekannt (22)"},            {600, "Status unbekannt (600)"},
    };
    for (const auto& [State, Text] : States) {
        SCOPED_TRACE(State);
        EXPECT_EQ(DialUpStatusString(*Service, State), QString::fromUtf8(Text));
    }
    // Above 600 a state is an error code and reads as one.
    EXPECT_EQ(DialUpStatusString(*Service, 601), DialUpErrorString(*Service, 601));
    EXPECT_EQ(DialUpStatusString(*Service, 635), QStringLiteral("Authentifizierung abgebrochen."));
}
