/*
 * Maintains the rows of a user table that the caller owns and passes in by reference. Einfuegen or
 * Bearbeiten starts a record, and Speichern or Verwerfen ends it; in between, ErsterBenutzer tells
 * whether the table had no user at the start. SchliessenErlaubt judges what is stored, not a
 * record still open, so unsaved rights neither help nor hinder closing.
 */
#include "core/TBenutzerPflege.h"

#include "core/TUserRights.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TTable.h"

namespace {
const QChar CR(13);
const QString Benutzer = QStringLiteral("Benutzer");
// The rights the page shows, each set for a new user.
const char* const SeitenRechte[] = {"ZLJumbos", "Kunden", "Parameter", "ELab", "BenutzerBearbeiten"};
}  // namespace

const QString BenutzerLoeschenFrage = QStringLiteral("Benutzer wirklich löschen?");
const QString BenutzerSelbstLoeschen = QStringLiteral("Sie können sich nicht selbst löschen!");
const QString BenutzerVorhanden = QStringLiteral("Der Benutzername ist bereits vorhanden !");
const QString BenutzerOhneRechte =
    QStringLiteral("Sie haben keinen Benutzer mit Zugangsrechten zu diesem Programm angelegt !") + CR
    + QStringLiteral("Bitte entsprechende Rechte zuweisen oder alle Benutzer löschen");

bool TBenutzerPflege::Bearbeitet() const
{
    return tblUser.Active() && (tblUser.State() == dsEdit || tblUser.State() == dsInsert);
}

bool TBenutzerPflege::Eingegeben()
{
    if (!Bearbeitet())
        return false;
    tblUser.UpdateRecord();   // what the edits hold, not only what they wrote
    // In edit state a change to the record counts; in a new row only a name does, because
    // Einfuegen has already set rights there. A name of blanks alone counts as nothing typed.
    return (tblUser.State() == dsEdit ? tblUser.Modified()
                                                        : !tblUser.FieldByName(Benutzer).AsString().trimmed().isEmpty());
}

bool TBenutzerPflege::HatBenutzer() const
{
    return tblUser.Active() && !tblUser.IsEmpty();
}

void TBenutzerPflege::Einfuegen()
{
    if (!tblUser.Active())
        tblUser.Open();
    // Read before Append puts a new row into the table, and stored in the member only at the end,
    // so that an exception on the way leaves the flag as it was.
    const bool Leer = tblUser.IsEmpty();
    tblUser.Append();
    for (const char* Recht : SeitenRechte)
        tblUser.FieldByName(QLatin1String(Recht)).SetAsBoolean(true);
    ErsterBenutzer = Leer;
}

void TBenutzerPflege::Bearbeiten()
{
    const bool Leer = !HatBenutzer();
    tblUser.Edit();
    ErsterBenutzer = Leer;
}

bool TBenutzerPflege::Loeschen()
{
    if (!HatBenutzer())
        return false;
    if (MessageDlg(BenutzerLoeschenFrage, mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    // With two users, deleting the row of CurrentUser is refused; as the only row it may go, which
    // leaves an empty table that SchliessenErlaubt accepts. An empty CurrentUser protects no row.
    if (!CurrentUser.isEmpty() && tblUser.FieldByName(Benutzer).AsString() == CurrentUser
        && tblUser.RecordCount() > 1) {
        MessageDlg(BenutzerSelbstLoeschen, mtInformation, mbOK);
        return false;
    }
    tblUser.Delete();
    return true;
}

bool TBenutzerPflege::Speichern()
{
    try {
        tblUser.Post();
    } catch (const EDatabaseError& E) {
        MessageBeep(TBeepKind::Warning);
        if (E.Kind() == TDbErrorKind::KeyViolation)
            MessageDlg(BenutzerVorhanden, mtWarning, mbOK);
        else
            MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
        // ErsterBenutzer is kept here, so the right stays fixed while the user corrects the record
        // and saves again.
        return false;
    }
    ErsterBenutzer = false;
    return true;
}

void TBenutzerPflege::Verwerfen()
{
    if (Bearbeitet())
        tblUser.Cancel();
    ErsterBenutzer = false;
}

namespace {
// Some user of the cursor holds both rights that keep the program maintainable.
bool RechteVorhanden(TTable& Benutzer)
{
    const TField& Benutzerpflege = Benutzer.FieldByName(QStringLiteral("BenutzerBearbeiten"));
    const TField& Parameter = Benutzer.FieldByName(QStringLiteral("Parameter"));
    // Both rights must sit in the same row: two users with one right each are not enough. The scan
    // stops at the first match and leaves the cursor there, so a caller must restore the position.
    for (Benutzer.First(); !Benutzer.Eof(); Benutzer.Next())
        if (Benutzerpflege.AsBoolean() && Parameter.AsBoolean())
            return true;
    return false;
}
}  // namespace

bool TBenutzerPflege::SchliessenErlaubt()
{
    bool Erlaubt = false;
    if (Bearbeitet()) {
        // A user being inserted or edited is not stored yet, and closing
        // cancels it: the check reads the stored users through a cursor of
        // its own, since a scan of the page's cursor would post the record,
        // or lose it when the dialog then stays open.
        TTable Gespeichert;
        Gespeichert.SetDatabaseName(tblUser.DatabaseName());
        Gespeichert.SetTableName(tblUser.TableName());
        Gespeichert.ReadOnly = true;
        Gespeichert.Open();
        Erlaubt = Gespeichert.IsEmpty() || RechteVorhanden(Gespeichert);
    } else {
        if (!HatBenutzer())
            return true;
        const TBookmark Zeile = tblUser.GetBookmark();
        tblUser.DisableControls();
        try {
            Erlaubt = RechteVorhanden(tblUser);
            // Back to the old row before the controls are enabled, so that bound controls do not
            // follow the scan.
            tblUser.GotoBookmark(Zeile);
        } catch (...) {
            tblUser.EnableControls();
            throw;
        }
        tblUser.EnableControls();
    }
    if (!Erlaubt) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(BenutzerOhneRechte, mtWarning, mbOK);
    }
    return Erlaubt;
}
