#include "patients/LaborAdressen.h"

#include "core/StartupChecks.h"
#include "core/TdlgFileCopyProgress.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "patients/LaborDatei.h"
#include "platform/engine/EDatabaseError.h"

namespace {

TField& F(const TDataSet& D, const char* Name)
{
    return D.FieldByName(QString::fromLatin1(Name));
}

void CancelPending(TTable& T)
{
    if (T.State() == dsEdit || T.State() == dsInsert)
        T.Cancel();
}

}  // namespace

void LaborNeueZeile(TDataSet& Adressen)
{
    F(Adressen, "Typ").SetAsInteger(LaborAdressTyp);
    F(Adressen, "Land").SetAsInteger(1);
    F(Adressen, "MwstSatz").SetAsInteger(1);
}

bool LaborNummerFehlt(const TTable& Adressen, TTable& Suchen)
{
    if (Adressen.State() != dsInsert || !F(Adressen, "Nummer").AsString().trimmed().isEmpty())
        return false;
    // Without a home laboratory the new row with the empty number is it.
    if (!Suchen.Active()) {
        Suchen.SetIndexFieldNames(QStringLiteral("Typ;Nummer"));
        Suchen.Open();
    }
    const bool Stammlabor = Suchen.FindKey({LaborAdressTyp, QString()});
    Suchen.Close();
    return Stammlabor;
}

void LaborNummerFehltMelden()
{
    MessageBeep(TBeepKind::Warning);
    ShowMessage(QStringLiteral("Das neue Labor hat noch keine Nummer.\rBitte tragen Sie die Nummer ein, damit es "
                               "gespeichert werden kann."));
}

TLaborNummerErgebnis LaborNummerVerlassen(TTable& Adressen, TTable& Suchen, const QString& Nummer,
                                          const std::function<void()>& KatalogKopieren, bool VorBefehl)
{
    // A new row stays a new row until the user chooses a stored laboratory:
    // neither an empty number, typed past to fill in the address first, nor
    // a refused number gives it up for the laboratory shown before.
    const bool Neu = Adressen.State() == dsInsert;
    const bool NeuGetippt = Neu && Adressen.Modified();
    const auto NeuBehalten = [&] {
        if (NeuGetippt) {
            F(Adressen, "Nummer").SetAsString(QString());
        } else {
            Adressen.Cancel();
            Adressen.Insert();
        }
    };
    // Passing through the field of the laboratory shown is no jump: the
    // focus goes where the user sent it, and nothing typed is dropped.
    if (!Neu && !Adressen.IsEmpty() && Nummer == F(Adressen, "Nummer").AsString().trimmed().toUpper())
        return TLaborNummerErgebnis::Unveraendert;
    if (!Neu)
        CancelPending(Adressen);
    if (Nummer.isEmpty())
        return TLaborNummerErgebnis::Leer;
    // The number names the laboratory's folder: a number that could leave the
    // data folder would later copy into or delete outside it.
    if (!LaborNummerGueltig(Nummer)) {
        MessageBeep(TBeepKind::Warning);
        ShowMessage(QStringLiteral("Die Labornummer >") + Nummer +
                    QStringLiteral("< ist ungültig.\rErlaubt sind bis zu 10 Zeichen aus A-Z, 0-9, _ und -."));
        return TLaborNummerErgebnis::Ungueltig;
    }
    if (!Suchen.Active()) {
        Suchen.SetIndexFieldNames(QStringLiteral("Typ;Nummer"));
        Suchen.Open();
    }
    const bool Gefunden = Suchen.FindKey({LaborAdressTyp, Nummer});
    Suchen.Close();
    if (Gefunden && Neu && VorBefehl) {
        MessageBeep(TBeepKind::Warning);
        ShowMessage(QStringLiteral("Die Labornummer >") + Nummer +
                    QStringLiteral("< ist bereits vergeben.\rBitte geben Sie dem neuen Labor eine andere Nummer."));
        return TLaborNummerErgebnis::Vergeben;
    }
    if (Gefunden) {
        if (NeuGetippt) {
            // The new laboratory typed so far has no number of its own: "Ja"
            // can only tell so.
            MessageBeep(TBeepKind::Warning);
            switch (MessageDlg(QStringLiteral("Bearbeitung der Laboradressen-Datei abbrechen.\rSollen die Daten noch "
                                              "gespeichert werden ?"),
                               mtConfirmation, mbYes | mbNo | mbAbort)) {
            case mrNo:
                break;
            case mrYes:
                LaborNummerFehltMelden();
                [[fallthrough]];
            default:
                F(Adressen, "Nummer").SetAsString(QString());
                return TLaborNummerErgebnis::Geblieben;
            }
        }
        CancelPending(Adressen);
        Adressen.FindKey({LaborAdressTyp, Nummer});
        return TLaborNummerErgebnis::Gefunden;
    }
    if (!Neu)
        Adressen.Insert();
    F(Adressen, "Nummer").SetAsString(Nummer);
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(QStringLiteral("Neuen Datensatz in Laboradressen-Datei anlegen?"), mtConfirmation, mbYes | mbNo) !=
        mrYes) {
        if (Neu)
            NeuBehalten();
        else
            Adressen.Cancel();
        return TLaborNummerErgebnis::Abgelehnt;
    }
    Adressen.Post();
    Adressen.Edit();
    MessageBeep(TBeepKind::Warning);
    ShowMessage(QStringLiteral("Die Daten aus dem Stammlabor werden\rin das neu angelegte Labor kopiert."));
    if (KatalogKopieren)
        KatalogKopieren();
    return TLaborNummerErgebnis::Angelegt;
}

void LaborVorDemLoeschen(const QString& Nummer, const QString& AktivesLabor)
{
    MessageBeep(TBeepKind::Warning);
    if (Nummer.isEmpty())
        DatabaseError(QStringLiteral("Das Stammlabor kann nicht gelöscht werden !"));
    if (Nummer == AktivesLabor)
        DatabaseError(QStringLiteral("Das aktive Labor kann nicht gelöscht werden !\rBitte ändern Sie das aktive Labor."));
    if (MessageDlg(QStringLiteral("Alle zu diesem Fremdlabor gehörenden Daten löschen ?"), mtConfirmation,
                   mbYes | mbNo) != mrYes)
        DatabaseError(QStringLiteral("OK. Ich habe nichts gelöscht !"));
}

void LaborNachDemLoeschen(const QString& DatenPfad, const QString& Nummer)
{
    // A stored number from before the number rule touches no folder.
    if (!Nummer.isEmpty())
        LaborOrdnerLoeschen(DatenPfad, Nummer);
}

void LaborKatalogAnlegen(TDatabase& Daten, const QString& Nummer)
{
    if (!CatalogTables || CatalogTables->isEmpty())
        return;
    TdlgFileCopyProgress Fortschritt;
    Fortschritt.Start(int(CatalogTables->size()), QString());
    const bool Vollstaendig = LaborKatalogKopieren(Daten, Nummer, *CatalogTables, [&](int, const QString& Datei) {
        Fortschritt.Progress(-1, Datei);
    });
    Fortschritt.Finish();
    if (!Vollstaendig)
        ShowMessage(QStringLiteral("Es konnten nicht alle Daten kopiert werden !"));
}

bool LaborDatenpflegeAnfordern(TTable& Adressen, TMaintenanceRequest& Anfrage)
{
    if (MessageDlg(QStringLiteral("Möchten Sie die Bearbeitung der Laboradressen jetzt beenden\rund für das aktuelle "
                                  "Labor eine Datenpflege durchführen?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    // The maintenance runs for the laboratory as the user sees it: what was
    // typed (a new laboratory's name, address, e-mail) is stored first, and
    // its files are checked against the e-mail just typed. A store that
    // fails raises and leaves the request alone.
    if (Adressen.State() == dsEdit || Adressen.State() == dsInsert) {
        Adressen.UpdateRecord();
        if (Adressen.Modified())
            Adressen.Post();
        else
            Adressen.Cancel();
    }
    Anfrage.MaintenancePending = true;
    Anfrage.MaintenanceImport = false;
    Anfrage.MaintenanceLab = F(Adressen, "Nummer").AsString();
    Anfrage.MaintenanceLabMail = F(Adressen, "Mail").AsString();
    Anfrage.MaintenanceFile.clear();
    return true;
}
