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

bool BehandlerOffen(const TTable& Behandler)
{
    return (Behandler.State() == dsEdit || Behandler.State() == dsInsert) && !Nummer(Behandler).isEmpty();
}

bool BehandlerPosten(TTable& Behandler)
{
    const QString Wert = Nummer(Behandler);
    bool Doppelt = NummerVorhanden(Behandler, Wert);
    if (!Doppelt) {
        try {
            Behandler.Post();
            return true;
        } catch (const EDatabaseError& E) {
            if (E.Kind() != TDbErrorKind::KeyViolation)
                throw;
            Doppelt = true;
        }
    }
    MessageBeep(TBeepKind::Warning);
    ShowMessage(QStringLiteral("Behandler Nummer >") + Wert + QStringLiteral("< ist bereits vorhanden !"));
    Behandler.Cancel();
    return false;
}

int BehandlerOk(TTable& Behandler)
{
    if (BehandlerOffen(Behandler))
        BehandlerPosten(Behandler);
    return 1;
}

int BehandlerAbbruch(TTable& Behandler)
{
    if (!BehandlerOffen(Behandler))
        return 2;
    MessageBeep(TBeepKind::Warning);
    switch (MessageDlg(QStringLiteral("Bearbeitung der Behandler-Datei abbrechen.\rSollen die Änderungen noch "
                                      "gespeichert werden?"),
                       mtConfirmation, mbYes | mbNo | mbAbort)) {
    case mrYes:
        BehandlerPosten(Behandler);
        return 2;
    case mrNo:
        Behandler.Cancel();
        return 2;
    default:
        return 0;
    }
}
