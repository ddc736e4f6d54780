#pragma once
// The users page of the settings dialog on the host's user table DUsr.DB:
// insert, edit, delete, save and discard of one user, and the check that
// lets the dialog close only while some user may still maintain users and
// settings (or no user is defined at all).
//
// Saving used to report every failure of the post as a duplicate name, so a
// row held by another station or a full disk read as "name taken"; only a
// key violation says so now, every other error shows the engine's text.
#include <QString>

class TTable;

extern const QString BenutzerLoeschenFrage;
extern const QString BenutzerSelbstLoeschen;
extern const QString BenutzerVorhanden;
extern const QString BenutzerOhneRechte;

class TBenutzerPflege {
public:
    explicit TBenutzerPflege(TTable& User) : tblUser(User) {}

    // The user record is being edited or inserted.
    bool Bearbeitet() const;
    // At least one user is defined: edit and delete may be used.
    bool HatBenutzer() const;
    // "Benutzer bearbeiten" stays read-only for the record being edited:
    // the first user always keeps the right to maintain users.
    bool RechtFest() const { return ErsterBenutzer; }

    // The record being edited carries a name: something was typed that a
    // close must not drop unasked (a new row gets its rights unasked).
    bool Eingegeben();
    // A new user with all five rights of the page set.
    void Einfuegen();
    void Bearbeiten();
    // Asks; the logged-in user is kept while other users exist. True when a row went.
    bool Loeschen();
    // Posts; a failure beeps, tells why and leaves the record in edit state.
    bool Speichern();
    void Verwerfen();
    // The close check: true when the table is empty or some user holds both
    // "BenutzerBearbeiten" and "Parameter"; else beeps and tells. The
    // current row stays where it was.
    bool SchliessenErlaubt();

private:
    TTable& tblUser;
    bool ErsterBenutzer = false;
};
