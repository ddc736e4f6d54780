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

bool TBenutzerPflege::HatBenutzer() const
{
    return tblUser.Active() && !tblUser.IsEmpty();
}

void TBenutzerPflege::Einfuegen()
{
    if (!tblUser.Active())
        tblUser.Open();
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

bool TBenutzerPflege::SchliessenErlaubt()
{
    if (!HatBenutzer())
        return true;
    bool Erlaubt = false;
    const TBookmark Zeile = tblUser.GetBookmark();
    tblUser.DisableControls();
    try {
        const TField& Benutzerpflege = tblUser.FieldByName(QStringLiteral("BenutzerBearbeiten"));
        const TField& Parameter = tblUser.FieldByName(QStringLiteral("Parameter"));
        for (tblUser.First(); !tblUser.Eof() && !Erlaubt; tblUser.Next())
            Erlaubt = Benutzerpflege.AsBoolean() && Parameter.AsBoolean();
        tblUser.GotoBookmark(Zeile);
    } catch (...) {
        tblUser.EnableControls();
        throw;
    }
    tblUser.EnableControls();
    if (!Erlaubt) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(BenutzerOhneRechte, mtWarning, mbOK);
    }
    return Erlaubt;
}
