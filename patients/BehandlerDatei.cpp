#include "patients/BehandlerDatei.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/EDatabaseError.h"

namespace {

QString Nummer(const TTable& Behandler)
{
    return Behandler.FieldByName(QStringLiteral("NummerBehandler")).AsString();
}

// The table's key also holds the main customer, which stays empty here; an
// empty key part does not make rows collide, so the number is looked up.
bool NummerVorhanden(TTable& Behandler, const QString& Wert)
{
    TTable Suchen;
    Suchen.SetDatabaseName(Behandler.DatabaseName());
    Suchen.SetTableName(Behandler.TableName());
    Suchen.Open();
    const bool Neu = Behandler.State() == dsInsert;
    const TBookmark Eigener = Behandler.GetBookmark();
    for (Suchen.First(); !Suchen.Eof(); Suchen.Next())
        if (Suchen.FieldByName(QStringLiteral("NummerBehandler")).AsString().compare(Wert, Qt::CaseInsensitive) == 0 &&
            Suchen.FieldByName(QStringLiteral("NummerHauptkunde")).AsString().isEmpty() &&
            (Neu || !Eigener.Valid || Suchen.GetBookmark().Id != Eigener.Id))
            return true;
    return false;
}

}  // namespace

bool BehandlerGeaendert(const TTable& Behandler)
{
    return (Behandler.State() == dsEdit || Behandler.State() == dsInsert) && Behandler.Modified();
}

namespace {

void NummerAbweisen(TTable& Behandler, const QString& Wert)
{
    MessageBeep(TBeepKind::Warning);
    ShowMessage(QStringLiteral("Behandler Nummer >") + Wert + QStringLiteral("< ist bereits vorhanden !"));
}

}  // namespace

void BehandlerVorPost(TTable& Behandler)
{
    const QString Wert = Nummer(Behandler);
    // A row without a number is never stored, also not by leaving it in the
    // grid: it waits for its number or goes with the dialog.
    if (Wert.trimmed().isEmpty())
        Abort();
    if (!NummerVorhanden(Behandler, Wert))
        return;
    NummerAbweisen(Behandler, Wert);
    Abort();
}

void BehandlerPostFehler(TTable& Behandler, EDatabaseError& E, TDataAction& Action)
{
    if (E.Kind() != TDbErrorKind::KeyViolation)
        return;
    NummerAbweisen(Behandler, Nummer(Behandler));
    Action = daAbort;
}

bool BehandlerPosten(TTable& Behandler)
{
    // A grid leaving the row waits silently for the number; a save the user
    // asked for says why nothing was stored.
    if (Nummer(Behandler).trimmed().isEmpty()) {
        MessageBeep(TBeepKind::Warning);
        ShowMessage(QStringLiteral("Bitte tragen Sie eine Behandler Nummer ein !\rOhne Nummer kann der Behandler "
                                   "nicht gespeichert werden."));
        return false;
    }
    try {
        Behandler.Post();
    } catch (const EAbort&) {
        return false;
    }
    return true;
}

int BehandlerOk(TTable& Behandler)
{
    if (BehandlerGeaendert(Behandler) && !BehandlerPosten(Behandler))
        return 0;
    return 1;
}

int BehandlerAbbruch(TTable& Behandler)
{
    if (!BehandlerGeaendert(Behandler))
        return 2;
    MessageBeep(TBeepKind::Warning);
    switch (MessageDlg(QStringLiteral("Bearbeitung der Behandler-Datei abbrechen.\rSollen die Änderungen noch "
                                      "gespeichert werden?"),
                       mtConfirmation, mbYes | mbNo | mbAbort)) {
    case mrYes:
        return BehandlerPosten(Behandler) ? 2 : 0;
    case mrNo:
        Behandler.Cancel();
        return 2;
    default:
        return 0;
    }
}
