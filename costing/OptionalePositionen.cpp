/*
 * Matches the plan records of a level against the optional lines of the jumbo catalogues and adds
 * or removes the matching selection rows. PlanWahlSetzen reads the records once, then runs the
 * same pass for the laboratory and the practice inside one transaction, borrowing the session's
 * temporary line cursor for both catalogues. The other two methods decide which kinds to remove or
 * add and ask the session for it. Guard objects hand the shared cursors back on every way out.
 */
#include "costing/OptionalePositionen.h"

#include "core/TGzsDB.h"
#include "costing/PositionsFelder.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TTransactionScope.h"

#include <QList>

#include <memory>

namespace {
using namespace PositionsFelder;

// The ranges below fix the first four fields of this order and the key search fills all six of the
// next one, so the values passed must follow the field order.
const QString ZeilenIndex = QStringLiteral("Jumbo;KoTr;Teleskop;FunAest;Kostentraeger;Liste;Nummer");
const QString WahlIndex = QStringLiteral("Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer");

// No open booking, an empty one or a missing field all read as switched off.
bool Schalter(const TPlanSitzung& Z, const char* Feld)
{
    if (!Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
        return false;
    const TField* F = Z.tblBuchung.FindField(QLatin1String(Feld));
    return F && F->AsBoolean();
}

// A plan record as the passes read it.
struct TSatz {
    int Zahn = 0, Jumbo = 0, KoTr = 0, KoTrPraxis = 0, TeleskopPrivat = 0;
};

// Reads through a cursor of its own and returns copies, so the session's plan cursor does not move
// and both passes work on the same records.
QList<TSatz> SaetzeLesen(int Buchung, int Ebene)
{
    TTable P;
    P.SetDatabaseName(QStringLiteral("Daruze"));
    P.SetTableName(QStringLiteral("GZSPlanung.db"));
    P.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo"));
    P.ReadOnly = true;
    P.Open();
    P.SetRange({Buchung, Ebene}, {Buchung, Ebene});
    QList<TSatz> Saetze;
    // The values fill TSatz by position; their order must match its fields.
    for (P.First(); !P.Eof(); P.Next())
        Saetze.append({I(P, "Zahn"), I(P, "Jumbo"), I(P, "KoTr"), I(P, "KoTrPraxis"), I(P, "TeleskopPrivat")});
    return Saetze;
}

// The cost bearer of a record is private; the cursor is left on it (the
// caller positions it back).
bool KostentraegerPrivat(TTable* KoTr, int Counter)
{
    if (!KoTr)
        return false;
    TabelleOeffnen(*KoTr);
    // A cost bearer that is not found counts as not private.
    return KoTr->FindKey({Counter}) && KoTr->FieldByName(S("Privat")).AsBoolean();
}

void Positionieren(TTable* KoTr, const TPlanSitzung& Z, const char* Feld)
{
    if (!KoTr || !KoTr->Active() || !Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
        return;
    KoTr->FindKey({Z.tblBuchung.FieldByName(QLatin1String(Feld)).AsInteger()});
}

// Errors end here because this is also called from a destructor, where an escaping exception would
// end the program.
void Auffrischen(TDataSet& T)
{
    try {
        if (T.Active())
            T.Refresh();
    } catch (...) {
    }
}
}  // namespace

bool TOptionalePositionen::PlanWahlSetzen(bool Funktion, bool Aesthetik, bool Wahl, bool Entfernen, bool NurPraxis)
{
    TPlanSitzung& Z = Sitzung;
    QList<int> Arten;
    if (Aesthetik)
        Arten << waAesthetik;
    if (Funktion)
        Arten << waFunktion;
    if (Wahl)
        Arten << waWahl;
    if (Arten.isEmpty())
        return true;
    if (!Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
        return true;

    // Both are fixed before messages are processed below, so a change of booking or level
    // meanwhile cannot split the run between two plans.
    const int Buchung = Z.GezeigteBuchung();
    const int Ebene = Z.AktuelleEbene();

    // Whatever happens below, the shared cursors go back as they were.
    struct Abschluss {
        TPlanSitzung& Z;
        ~Abschluss()
        {
            // Ende is declared before the guards, the tables and the transaction and is therefore
            // destroyed last: the refreshes run when the transaction has ended. The cursors have a
            // try block of their own, so a failure there does not stop the refreshes.
            try {
                if (GzsDB) {
                    Positionieren(&GzsDB->tblKoTr, Z, "KoTr");
                    Positionieren(&GzsDB->tblKoTrPraxis, Z, "KoTrPraxis");
                }
            } catch (...) {
            }
            for (TDataSet* T : std::initializer_list<TDataSet*>{&Z.tblPlanWahl, &Z.tblZaPlanWahl, &Z.tblPlanWahlSuch,
                                                                 &Z.tblTmpPlanWahl})
                Auffrischen(*T);
            Z.Anzeige.Sanduhr = false;
            Z.Anzeige.Melden();
        }
    } Ende{Z};
    Z.Anzeige.Sanduhr = true;
    Z.NachrichtenVerarbeiten();

    // Both guards must exist before the passes point the line cursor at other tables and move the
    // jumbo cursor.
    TZeilenZustand Zeilen(Z.tblTmpJumZeil);
    TOffen Jumbos(Z.tblTmpJumbo);
    const QList<TSatz> Saetze = SaetzeLesen(Buchung, Ebene);

    TTable Labor, Praxis;
    // The laboratory table is opened even with NurPraxis, because the transaction is taken from
    // its database object. Both tables lie in the same database, so one transaction covers them.
    for (auto [T, Name] : {std::pair{&Labor, "GZSPlanWahl.db"}, std::pair{&Praxis, "ZaGZSPlanWahl.db"}}) {
        T->SetDatabaseName(QStringLiteral("Daruze"));
        T->SetTableName(QLatin1String(Name));
        T->SetIndexFieldNames(WahlIndex);
        T->Open();
    }
    TTransactionScope Transaktion(*Labor.DatabaseObject());

    // One pass over the records for one side: its catalogue lines, its cost
    // bearer field and cursor, its table of optional rows.
    auto Durchgang = [&](const QString& Datenbank, const QString& Tabelle, bool PraxisSeite, TTable* KoTrCursor,
                         TTable& W) {
        TTable& L = Z.tblTmpJumZeil;
        // The cursor is closed before its database and table change. The master link is cut so
        // that only the ranges set below choose the lines.
        L.Close();
        L.SetMasterSource(nullptr);
        L.SetMasterFields(QString());
        L.SetDatabaseName(Datenbank);
        L.SetTableName(Tabelle);
        L.SetIndexFieldNames(ZeilenIndex);
        L.Open();
        TTable& J = Z.tblTmpJumbo;
        for (const TSatz& R : Saetze) {
            const int KoTr = PraxisSeite ? R.KoTrPraxis : R.KoTr;
            const bool Privat = KostentraegerPrivat(KoTrCursor, KoTr);
            if (!J.FindKey({R.Jumbo}))
                continue;
            // A jumbo with TeleskopFlag 1 and a record with TeleskopPrivat 2 give 1 under a cost
            // bearer that is not private. A private one, or a TeleskopPrivat of 3, gives 0 and so
            // selects other catalogue lines.
            const int Teleskop =
                I(J, "TeleskopFlag") >= 1 && (R.TeleskopPrivat == 2 || R.TeleskopPrivat == 10) && !Privat ? 1 : 0;
            const int Jumbo = I(J, "Counter");
            for (int Art : Arten) {
                // Equal lower and upper bounds leave just the lines of this jumbo, cost bearer,
                // telescope value and kind.
                L.SetRange({Jumbo, KoTr, Teleskop, Art}, {Jumbo, KoTr, Teleskop, Art});
                for (L.First(); !L.Eof(); L.Next()) {
                    const int Liste = I(L, "Liste");
                    const QString Nummer = L.FieldByName(S("Nummer")).AsString();
                    // The search makes a repeated run harmless: adding passes over a row that is
                    // there, removing over one that is not. A hit also leaves W on the row that
                    // Delete then takes.
                    const bool Da = W.FindKey({Buchung, Ebene, Jumbo, R.Zahn, Liste, Nummer});
                    if (Entfernen && Da) {
                        W.Delete();
                    } else if (!Entfernen && !Da) {
                        W.Append();
                        W.FieldByName(S("Buchung")).SetAsInteger(Buchung);
                        W.FieldByName(S("PlanungNr")).SetAsInteger(Ebene);
                        W.FieldByName(S("Jumbo")).SetAsInteger(Jumbo);
                        W.FieldByName(S("Zahn")).SetAsInteger(R.Zahn);
                        W.FieldByName(S("Liste")).SetAsInteger(Liste);
                        W.FieldByName(S("Nummer")).SetAsString(Nummer);
                        try {
                            W.Post();
                        } catch (...) {
                            // Drops the half-written row so the table leaves insert state before
                            // the error travels on and the commit is skipped.
                            W.Cancel();
                            throw;
                        }
                    }
                }
                L.CancelRange();
            }
        }
        // Runs after each side's pass, still before the commit.
        if (Z.PlanWahlSchritt)
            Z.PlanWahlSchritt(W.TableName());
    };

    if (!NurPraxis)
        Durchgang(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJumZeil.DB"), false,
                  GzsDB ? &GzsDB->tblKoTr : nullptr, Labor);
    Durchgang(QStringLiteral("Daruze"), QStringLiteral("ZaGZSJumZeil.DB"), true,
              GzsDB ? &GzsDB->tblKoTrPraxis : nullptr, Praxis);
    Transaktion.Commit();
    return true;
}

void TOptionalePositionen::PlanWahlNeuSetzen()
{
    TPlanSitzung& Z = Sitzung;
    // All three kinds go first, so rows of a kind switched off since then vanish too. With only
    // Funktion on, kinds 1, 2 and 3 are removed and kind 2 comes back.
    Z.PlanWahlSetzen(true, true, true, true, false);
    const bool Funktion = Schalter(Z, "Funktion"), Aest = Schalter(Z, "Aest"), Wahl = Schalter(Z, "Wahlpos");
    if (Funktion || Aest || Wahl)
        Z.PlanWahlSetzen(Funktion, Aest, Wahl, false, false);
}

void TOptionalePositionen::FunAestUebernehmen(int Art)
{
    TPlanSitzung& Z = Sitzung;
    Z.NachrichtenVerarbeiten();
    MessageBeep(TBeepKind::Warning);
    const bool Funktion = Schalter(Z, "Funktion");
    const bool Aest = Schalter(Z, "Aest");
    // The asked kind was switched on (not off).
    const bool Eingeschaltet = Art == 1 ? Funktion : Aest;
    // Switching a kind off asks about deleting, with Yes and No; switching it on also offers All.
    // Any answer but Yes or All returns with nothing written.
    int Antwort;
    if (Art == 1 && !Funktion)
        Antwort = MessageDlg(QStringLiteral("Funktionspositionen für die bestehende Planung löschen ?"),
                             mtConfirmation, mbYes | mbNo);
    else if (Art == 2 && !Aest)
        Antwort = MessageDlg(QStringLiteral("Ästhetikpositionen für die bestehende Planung löschen ?"), mtConfirmation,
                             mbYes | mbNo);
    else
        Antwort = MessageDlg(QStringLiteral("Änderung für die bestehende Planung übernehmen ?"), mtConfirmation,
                             mbYes | mbNo | mbAll);
    if (Antwort != mrYes && Antwort != mrAll)
        return;

    // The level's records take the switches the boxes show (the boxes are
    // bound to the booking's flags).
    {
        TTable P;
        P.SetDatabaseName(QStringLiteral("Daruze"));
        P.SetTableName(QStringLiteral("GZSPlanung.db"));
        P.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo"));
        P.Open();
        // The edits touch neither field of the range nor of the order, so no record moves while
        // the loop walks it.
        P.SetRange({Z.GezeigteBuchung(), Z.AktuelleEbene()}, {Z.GezeigteBuchung(), Z.AktuelleEbene()});
        TTransactionScope Transaktion(*P.DatabaseObject());
        for (P.First(); !P.Eof(); P.Next()) {
            P.Edit();
            P.FieldByName(S("Funktion")).SetAsBoolean(Funktion);
            P.FieldByName(S("Aest")).SetAsBoolean(Aest);
            P.Post();
        }
        Transaktion.Commit();
    }
    // The records were written through another cursor; the session's own has to read them again.
    Auffrischen(Z.tblPlanung);
    if (Art == 1 && !Funktion)
        Z.PlanWahlSetzen(true, false, false, true, false);
    else if (Art == 2 && !Aest)
        Z.PlanWahlSetzen(false, true, false, true, false);
    // Switching off ends here: the rows are gone, and the sums are renewed only if the booking has
    // Labor or Praxis on.
    if (!Eingeschaltet) {
        if (Schalter(Z, "Labor") || Schalter(Z, "Praxis"))
            Z.SummenBerechnen();
        return;
    }
    // Yes hands over to the session's handler and adds no rows here. All goes on below, adding the
    // kind's rows for the whole level and renewing the sums.
    if (Antwort == mrYes) {
        Z.cmPlanungAufZahnAnzeigenClick();
        return;
    }
    Z.PlanWahlSetzen(Art == 1, Art == 2, false, false, false);
    Z.SummenBerechnen();
}
