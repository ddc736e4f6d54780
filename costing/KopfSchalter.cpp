/*
 * Carries a choice made in the plan header through to the booking, the voucher, the plan records
 * and the materials. A cost-bearer handler first stores the choice in the booking, posts it and
 * puts both cost-bearer cursors on it; KostentraegerUmstellen then reads the bearers from those
 * cursors, so that order must hold. The handlers share the session's tables and its Anzeige, which
 * they fill and then announce with Melden. SummenBerechnen comes after the data it counts has been
 * written.
 */
#include "costing/KopfSchalter.h"

#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "costing/PositionsFelder.h"
#include "costing/Regelversorgung.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "plan/PlanKopf.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/os/Format.h"

#include <QChar>
#include <QWidget>

#include <optional>

namespace {
using namespace PositionsFelder;

const QString MaterialIndex = QStringLiteral("BuchungsNr;PlanungNr;LaborNr;Kostentraeger;Liste;Nummer");
// The material rewrite walks in this order because it changes Kostentraeger: under MaterialIndex,
// which contains that field, a posted row would move within the walk.
const QString MaterialNummernIndex = QStringLiteral("BuchungsNr;PlanungNr;Liste;Nummer");

// The current voucher row, or null without a main form, an open table or a row. Callers take null
// as nothing to write to.
TTable* Beleg()
{
    return frmMain && frmMain->tblBelege.Active() && !frmMain->tblBelege.IsEmpty() ? &frmMain->tblBelege : nullptr;
}

QVariant Parameter(const char* Feld)
{
    if (!frmMain || !frmMain->tblParam.Active() || frmMain->tblParam.IsEmpty())
        return {};
    frmMain->tblParam.First();
    const TField* F = frmMain->tblParam.FindField(QLatin1String(Feld));
    return F ? F->Value() : QVariant();
}

// Callers can use it before each write without knowing whether an earlier step already opened the
// record.
void Bearbeiten(TDataSet& T)
{
    if (!InBearbeitung(T))
        T.Edit();
}

// Judges the row the cursor stands on, so the answer holds for the booking only after
// KostentraegerPositionieren. A null, closed or empty table counts as not private.
bool Privat(TTable* KoTr)
{
    return KoTr && KoTr->Active() && !KoTr->IsEmpty() && KoTr->FieldByName(S("Privat")).AsBoolean();
}

// The cost bearer of that Counter is private; the cursor stays on it.
bool KoTrPrivat(TTable& KoTr, int Counter)
{
    TabelleOeffnen(KoTr);
    // A Counter that is not found gives false, the same answer as a statutory cost bearer.
    return KoTr.FindKey({Counter}) && KoTr.FieldByName(S("Privat")).AsBoolean();
}

// Counter of the row the cursor stands on, with 0 for no cost bearer; KostentraegerUmstellen
// writes this number into the plan records.
int Zaehler(TTable* KoTr)
{
    return KoTr && KoTr->Active() && !KoTr->IsEmpty() ? I(*KoTr, "Counter") : 0;
}

// The default cost bearer of the kind in a search cursor ("Privat;Vorgabe"),
// or nothing.
std::optional<int> Vorgabe(TTable& Such, bool PrivatArt)
{
    // The key values below follow the field order of this index. Callers pass the separate search
    // cursor, so the lookup does not move the cursor that stands on the booking's cost bearer.
    TOrdnung Ordnung(Such, QStringLiteral("Privat;Vorgabe"));
    if (!Such.FindKey({PrivatArt, true}))
        return std::nullopt;
    return I(Such, "Counter");
}

// A flag remembered and set back on every way out.
struct TMerker {
    bool& Flag;
    bool Alt;
    // Alt takes the old value before the body overwrites the flag. The destructor puts back that
    // value and not simply false, so a nested use leaves the outer one intact.
    TMerker(bool& F, bool Neu) : Flag(F), Alt(F) { Flag = Neu; }
    ~TMerker() { Flag = Alt; }
};
}  // namespace

QStringList TKopfSchalter::BonusEintraege()
{
    const QChar Tab(9);
    // cbBonusCloseUp reads the number behind the tab and stores it as PatAnteil: the 20% entry
    // stores 60. The 0 of the first entry is what switches both cost bearers to private.
    return {S("Privat") + Tab + S("0"), S("0% Bonus") + Tab + S("50"), S("20% Bonus") + Tab + S("60"),
            S("30% Bonus") + Tab + S("65"), QStringLiteral("Härtefall") + Tab + S("100")};
}

QStringList TKopfSchalter::PreisEintraege()
{
    QStringList L;
    for (int i = 1; i <= 10; ++i)
        L << QStringLiteral("%1.").arg(i);
    return L;
}

// ---------------------------------------------------------------------------
// Helpers

void TKopfSchalter::KostentraegerPositionieren()
{
    TPlanSitzung& Z = Sitzung;
    if (!GzsDB || !Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
        return;
    // Has to run again after every change of KoTr or KoTrPraxis, because Privat and Zaehler only
    // look at the row these cursors stand on.
    for (auto [T, Feld] : {std::pair{&GzsDB->tblKoTr, "KoTr"}, std::pair{&GzsDB->tblKoTrPraxis, "KoTrPraxis"}}) {
        TabelleOeffnen(*T);
        T->FindKey({I(Z.tblBuchung, Feld)});
    }
}

// Posts the booking and puts it back into edit.
void TKopfSchalter::BuchungSpeichern()
{
    TPlanSitzung& Z = Sitzung;
    if (!Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
        return;
    // Posting writes the change to the table; the Edit after it leaves the booking open for the
    // next input in the header.
    if (InBearbeitung(Z.tblBuchung))
        Z.tblBuchung.Post();
    Z.tblBuchung.Edit();
}

// The box handlers do nothing while the screen writes itself, while it is
// not showing or while its plan records are closed.
bool TKopfSchalter::Leise() const
{
    const TPlanSitzung& Z = Sitzung;
    return Z.InternesSchreiben || !Z.Anzeige.FormSichtbar || !Z.tblPlanung.Active() || !Z.tblBuchung.Active() ||
           Z.tblBuchung.IsEmpty();
}

// The rows of the upper and lower plan grids of the level.
int TKopfSchalter::PlanZeilen() const
{
    const TPlanSitzung& Z = Sitzung;
    int n = 0;
    // A closed grid counts as no rows. Callers only ask whether the sum is above 0, that is,
    // whether there is a plan to convert.
    for (const TTable* T : {&Z.tblPlanungOK, &Z.tblPlanungUK})
        if (T->Active())
            n += T->RecordCount();
    return n;
}

// ---------------------------------------------------------------------------
// The common tail

bool TKopfSchalter::KostentraegerUmstellen(TKoTrSchalter Schalter, bool Frage, bool Veraltet)
{
    TPlanSitzung& Z = Sitzung;
    // Only a change by the user with plan rows present is questioned; an empty plan goes through
    // silently. On No the booking keeps the new cost bearer, which the callers have already
    // posted, and only the existing records stay with the old one.
    if (Frage && PlanZeilen() > 0) {
        MessageBeep(TBeepKind::Warning);
        if (MessageDlg(QStringLiteral("Möchten Sie die gesamte Planung umstellen ?\rBei \"Nein\" werden nur die "
                                      "folgenden Planungsschritte\rmit dem neuen Kostenträger fortgesetzt."),
                       mtConfirmation, mbYes | mbNo) != mrYes)
            return false;
    }
    // Kept for the error path, which must not leave the sums marked stale for a change that did
    // not happen.
    const bool VeraltetVorher = Z.SummenVeraltet;
    if (Frage || Veraltet)
        Z.SummenVeraltet = true;

    const int Buchung = Z.GezeigteBuchung();
    const int Ebene = Z.AktuelleEbene();
    TTable* Labor = GzsDB ? &GzsDB->tblKoTr : nullptr;
    TTable* Praxis = GzsDB ? &GzsDB->tblKoTrPraxis : nullptr;
    // Both numbers come from the positioned cursors and both go into each record of the level,
    // whichever switch was used.
    const int KoTr = Zaehler(Labor);
    const int KoTrPraxis = Zaehler(Praxis);
    // The materials follow the practice's kind only for the practice switch; the laboratory and
    // bonus switches go by the laboratory's. A private bearer gives 2, or 3 with ModusDsWin, and a
    // statutory one 0.
    const bool MaterialPrivat = Schalter == TKoTrSchalter::Praxis ? Privat(Praxis) : Privat(Labor);
    const int MaterialKoTr = MaterialPrivat ? (Z.ModusDsWin ? 3 : 2) : 0;

    TTable& M = Z.tblGzsMaterial;
    try {
        // A table object of its own keeps the range and the walk away from the cursors the screen
        // shows. KoTr and KoTrPraxis are not in its index, so posting them does not move a record
        // within the walk.
        TTable P;
        P.SetDatabaseName(QStringLiteral("Daruze"));
        P.SetTableName(QStringLiteral("GZSPlanung.db"));
        P.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo"));
        P.Open();
        // Opened before the first write so that records and materials change together or not at
        // all; only the Commit after both walks keeps them.
        TTransactionScope Transaktion(*P.DatabaseObject());
        P.SetRange({Buchung, Ebene}, {Buchung, Ebene});
        for (P.First(); !P.Eof(); P.Next()) {
            P.Edit();
            P.FieldByName(S("KoTr")).SetAsInteger(KoTr);
            P.FieldByName(S("KoTrPraxis")).SetAsInteger(KoTrPraxis);
            P.Post();
        }

        const bool War = M.Active();
        // Puts the material table back on success and on failure alike. It is declared after the
        // transaction, so it runs before the transaction object goes.
        struct Zurueck {
            TTable& M;
            bool War;
            ~Zurueck()
            {
                // An exception leaving a destructor would end the program, so errors are swallowed
                // here. An open edit is dropped first, then the range, and only then is the index
                // changed.
                try {
                    if (InBearbeitung(M))
                        M.Cancel();
                    if (M.Active())
                        M.CancelRange();
                    M.SetIndexFieldNames(MaterialIndex);
                    if (!War)
                        M.Close();
                } catch (...) {
                }
            }
        } Ende{M, War};
        TabelleOeffnen(M);
        M.SetIndexFieldNames(MaterialNummernIndex);
        // The practice switch rewrites the materials of the current level only; the other switches
        // take those of the whole booking, across its levels.
        if (Schalter == TKoTrSchalter::Praxis)
            M.SetRange({Buchung, Ebene}, {Buchung, Ebene});
        else
            M.SetRange({Buchung}, {Buchung});
        for (M.First(); !M.Eof(); M.Next()) {
            // Rows that already carry the right kind are passed over, which saves a write for
            // each.
            if (I(M, "Kostentraeger") == MaterialKoTr)
                continue;
            M.Edit();
            M.FieldByName(S("Kostentraeger")).SetAsInteger(MaterialKoTr);
            M.Post();
        }
        Transaktion.Commit();
    } catch (const std::exception& E) {
        // Nothing of the tail is kept: the records and materials are as they
        // were, and the sums are as stale as before.
        Z.SummenVeraltet = VeraltetVorher;
        // Each refresh has its own try, so a failure in one table stops neither the other refresh
        // nor the message below.
        for (TDataSet* T : std::initializer_list<TDataSet*>{&Z.tblPlanung, &M})
            try {
                if (T->Active())
                    T->Refresh();
            } catch (...) {
            }
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
        return false;
    }
    // The records were written through another table object, so the session's cursors need a
    // refresh to show them.
    for (TDataSet* T : std::initializer_list<TDataSet*>{&Z.tblPlanung, &Z.tblPlanungOK, &Z.tblPlanungUK, &M})
        if (T->Active())
            T->Refresh();

    // Only the practice switch resets the voucher's point value to the one in the parameters. An
    // equal value is left alone, so the voucher is not put into edit for nothing.
    if (Schalter == TKoTrSchalter::Praxis)
        if (TTable* B = Beleg()) {
            const double Punktwert = Parameter("PraxisPunktwert").toDouble();
            if (B->FieldByName(S("Punktwert")).AsFloat() != Punktwert) {
                Bearbeiten(*B);
                B->FieldByName(S("Punktwert")).SetAsFloat(Punktwert);
            }
        }
    // Without Frage the costing run is left to the outer handler: luKasseCloseUp and
    // cbBonusCloseUp both call it themselves at their end.
    if (Frage)
        Z.SummenBerechnen();
    Z.Anzeige.KopfWeiter = true;
    Z.Anzeige.Melden();
    return true;
}

// ---------------------------------------------------------------------------
// Cost bearers and insurer

void TKopfSchalter::luKoTrCloseUp(bool VomBenutzer)
{
    TPlanSitzung& Z = Sitzung;
    if (!GzsDB || !Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
        return;
    // Lifts the filter luKoTrDropDown set, so that the positioning below can reach cost bearers
    // that are not a default.
    GzsDB->tblKoTr.SetFiltered(false);
    BuchungSpeichern();
    KostentraegerPositionieren();
    TTable* Labor = &GzsDB->tblKoTr;
    TTable* Praxis = &GzsDB->tblKoTrPraxis;
    const bool LaborPrivat = Privat(Labor);
    // Both cost bearers are kept of one kind, and here the laboratory's choice leads. The practice
    // takes the default of that kind; without a default it stays as it is. The second positioning
    // is needed because the tail reads the practice's Counter from its cursor.
    if (LaborPrivat != Privat(Praxis)) {
        Z.Anzeige.btnSumme.RoteSchrift = true;
        if (const std::optional<int> Neu = Vorgabe(GzsDB->tblKoTrPraxisSuch, LaborPrivat)) {
            Bearbeiten(Z.tblBuchung);
            Z.tblBuchung.FieldByName(S("KoTrPraxis")).SetAsInteger(*Neu);
            BuchungSpeichern();
            KostentraegerPositionieren();
        }
    }
    Z.ErlaubteZaehneSetzen();
    // luPreisCloseUp writes the price group into the field named here.
    Z.Anzeige.luPreisFeld = LaborPrivat ? S("PreisPrivat") : S("Preis");
    // A share of 0 belongs to the private bonus entry. When the laboratory is statutory, such a
    // voucher takes the default share from the parameters; a share already set stays.
    if (TTable* B = Beleg(); B && !LaborPrivat && !IsNonZeroAmount(B->FieldByName(S("PatAnteil")).AsFloat())) {
        Bearbeiten(*B);
        B->FieldByName(S("PatAnteil")).SetAsFloat(Parameter("PatientenAnteil").toDouble());
    }
    Z.Anzeige.Melden();
    KostentraegerUmstellen(TKoTrSchalter::Labor, VomBenutzer, false);
}

void TKopfSchalter::luKoTrPraxisCloseUp(bool VomBenutzer)
{
    TPlanSitzung& Z = Sitzung;
    if (!GzsDB || !Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
        return;
    GzsDB->tblKoTrPraxis.SetFiltered(false);
    BuchungSpeichern();
    KostentraegerPositionieren();
    TTable* Labor = &GzsDB->tblKoTr;
    TTable* Praxis = &GzsDB->tblKoTrPraxis;
    const bool PraxisPrivat = Privat(Praxis);
    // The same pairing as in luKoTrCloseUp with the roles swapped: the practice's choice leads and
    // the laboratory takes the default of its kind.
    if (PraxisPrivat != Privat(Labor)) {
        Z.Anzeige.btnSumme.RoteSchrift = true;
        if (const std::optional<int> Neu = Vorgabe(GzsDB->tblKoTrSuch, PraxisPrivat)) {
            Bearbeiten(Z.tblBuchung);
            Z.tblBuchung.FieldByName(S("KoTr")).SetAsInteger(*Neu);
            BuchungSpeichern();
            KostentraegerPositionieren();
        }
    }
    Z.ErlaubteZaehneSetzen();
    // A statutory choice must not keep the private share of 0, so the default share comes in here
    // too.
    if (TTable* B = Beleg(); B && !PraxisPrivat && !IsNonZeroAmount(B->FieldByName(S("PatAnteil")).AsFloat())) {
        Bearbeiten(*B);
        B->FieldByName(S("PatAnteil")).SetAsFloat(Parameter("PatientenAnteil").toDouble());
    }
    Z.Anzeige.Melden();
    KostentraegerUmstellen(TKoTrSchalter::Praxis, VomBenutzer, false);
}

void TKopfSchalter::luKoTrDropDown()
{
    if (!GzsDB)
        return;
    // While the list is open it offers only default cost bearers; luKoTrCloseUp takes the filter
    // off again.
    GzsDB->tblKoTr.SetFilter(S("Vorgabe = 'TRUE'"));
    GzsDB->tblKoTr.SetFiltered(true);
}

void TKopfSchalter::luKoTrPraxisDropDown()
{
    if (!GzsDB)
        return;
    // Stays on until luKoTrPraxisCloseUp takes it off.
    GzsDB->tblKoTrPraxis.SetFilter(S("Vorgabe = 'TRUE'"));
    GzsDB->tblKoTrPraxis.SetFiltered(true);
}

void TKopfSchalter::luKasseCloseUp(const QString& Nummer)
{
    TPlanSitzung& Z = Sitzung;
    TTable* B = Beleg();
    // Closing the list on the same insurer ends here, without a question or a costing run.
    if (!B || B->FieldByName(S("Kasse")).AsString() == Nummer)
        return;
    TTable& K = Z.tblKassen;
    TabelleOeffnen(K);
    // A number not found under this key leaves the voucher untouched.
    if (!K.FindKey({6, Nummer}))
        return;
    Bearbeiten(*B);
    B->FieldByName(S("Kasse")).SetAsString(K.FieldByName(S("Nummer")).AsString());
    const TField& PunktwertPraxis = K.FieldByName(S("PunktwertPraxis"));
    // An insurer without a practice point value of its own leaves the voucher's value standing.
    if (!PunktwertPraxis.IsNull())
        B->FieldByName(S("Punktwert")).SetAsFloat(PunktwertPraxis.AsFloat());
    const bool Praxislabor = K.FieldByName(S("Praxislabor")).AsBoolean();
    KostentraegerPositionieren();
    // The insurer's Praxislabor flag is compared with the kind of both cost bearers; one that
    // differs is enough for the question. Positioning just before makes sure the booking's own
    // bearers are compared.
    if (GzsDB && Z.tblBuchung.Active() && !Z.tblBuchung.IsEmpty() &&
        (Praxislabor != Privat(&GzsDB->tblKoTr) || Praxislabor != Privat(&GzsDB->tblKoTrPraxis))) {
        MessageBeep(TBeepKind::Warning);
        if (MessageDlg(QStringLiteral("Möchten Sie die Kostenträger umstellen ?"), mtConfirmation, mbYes | mbNo) ==
            mrYes) {
            // Only the laboratory's bearer is set here; luKoTrCloseUp then brings the practice's
            // into line. Its false spares a second question and a second costing run, since the
            // sums are computed at the end.
            if (const std::optional<int> Neu = Vorgabe(GzsDB->tblKoTrSuch, Praxislabor)) {
                Bearbeiten(Z.tblBuchung);
                Z.tblBuchung.FieldByName(S("KoTr")).SetAsInteger(*Neu);
            }
            BuchungSpeichern();
            luKoTrCloseUp(false);
        }
    }
    Z.SummenBerechnen();
}

void TKopfSchalter::luKasseDropDown()
{
    TTable& K = Sitzung.tblKassen;
    // Brings the list up to date before it opens; a closed table is left closed.
    if (K.Active())
        K.Refresh();
}

// ---------------------------------------------------------------------------
// Bonus class

void TKopfSchalter::cbBonusCloseUp(const QString& Eintrag)
{
    TPlanSitzung& Z = Sitzung;
    TTable* B = Beleg();
    if (!B)
        return;
    // Takes what follows the last tab, so "20% Bonus", tab, "60" gives 60. An entry without a tab
    // is read whole, and one that yields no number changes nothing.
    const QString Wert = Eintrag.section(QChar(9), -1).trimmed();
    bool Zahl = false;
    const double Anteil = Wert.toDouble(&Zahl);
    if (!Zahl)
        return;
    Bearbeiten(*B);
    B->FieldByName(S("PatAnteil")).SetAsFloat(Anteil);
    // A share of 0 asks for private cost bearers, any other for statutory ones. This comes before
    // the costing run, which has to see the new bearers.
    KostentraegerPrivatSetzen(!IsNonZeroAmount(Anteil));
    Z.SummenBerechnen();
    Z.Anzeige.KopfWeiter = true;
    Z.Anzeige.Melden();
}

void TKopfSchalter::KostentraegerPrivatSetzen(bool PrivatArt)
{
    TPlanSitzung& Z = Sitzung;
    if (!GzsDB || !Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
        return;
    KostentraegerPositionieren();
    bool Geaendert = false;
    // Changes one cost bearer only if its kind is wrong and a different default of the wanted kind
    // exists. KoTrPrivat moves the cursor, which is why both are positioned again after saving.
    auto Umstellen = [&](TTable& Cursor, TTable& Such, const char* Feld) {
        const int Alt = I(Z.tblBuchung, Feld);
        if (KoTrPrivat(Cursor, Alt) == PrivatArt)
            return;
        const std::optional<int> Neu = Vorgabe(Such, PrivatArt);
        if (!Neu || *Neu == Alt)
            return;
        Bearbeiten(Z.tblBuchung);
        Z.tblBuchung.FieldByName(QLatin1String(Feld)).SetAsInteger(*Neu);
        Geaendert = true;
    };
    Umstellen(GzsDB->tblKoTrPraxis, GzsDB->tblKoTrPraxisSuch, "KoTrPraxis");
    Umstellen(GzsDB->tblKoTr, GzsDB->tblKoTrSuch, "KoTr");
    Z.Anzeige.luPreisFeld = PrivatArt ? S("PreisPrivat") : S("Preis");
    // With both bearers already right, the plan records need no rewrite; only the price field may
    // have changed.
    if (!Geaendert) {
        Z.Anzeige.Melden();
        return;
    }
    BuchungSpeichern();
    KostentraegerPositionieren();
    // Asks nothing and runs no costing, but marks the sums stale; cbBonusCloseUp runs the costing
    // afterwards.
    KostentraegerUmstellen(TKoTrSchalter::Bonus, false, true);
}

// ---------------------------------------------------------------------------
// Optional kinds and billing boxes

void TKopfSchalter::FunAestClick(int Art, const char* Feld, bool Zustand)
{
    TPlanSitzung& Z = Sitzung;
    (Art == 1 ? Z.Anzeige.btnFunktionPhoto : Z.Anzeige.btnAestPhoto).Checked = Zustand;
    // The button state above is taken even when the handler stays quiet, so the display keeps up
    // while nothing is written.
    if (Leise())
        return;
    // A box that only repeats the stored flag causes no post and leaves the plan alone.
    if (Z.tblBuchung.FieldByName(QLatin1String(Feld)).AsBoolean() == Zustand) {
        Z.Anzeige.Melden();
        return;
    }
    Bearbeiten(Z.tblBuchung);
    Z.tblBuchung.FieldByName(QLatin1String(Feld)).SetAsBoolean(Zustand);
    BuchungSpeichern();
    Z.Anzeige.Melden();
    // The booking is posted before this, so the flag is already stored when the plan takes it
    // over. Without plan rows there is nothing to take over.
    if (PlanZeilen() > 0)
        Z.FunAestUebernehmen(Art);
}

void TKopfSchalter::chbFunktionClick(bool Zustand)
{
    FunAestClick(1, "Funktion", Zustand);
}

void TKopfSchalter::chbAestClick(bool Zustand)
{
    FunAestClick(2, "Aest", Zustand);
}

void TKopfSchalter::chbWahlPosClick(bool Zustand)
{
    TPlanSitzung& Z = Sitzung;
    Z.Anzeige.btnWahlPosPhoto.Checked = Zustand;
    if (Z.WahlPosLaeuft || Leise())
        return;
    // A call that arrives while this one still runs returns at the check above. The guard resets
    // the flag on each of the returns below.
    TMerker Laeuft(Z.WahlPosLaeuft, true);
    if (Z.tblBuchung.FieldByName(S("Wahlpos")).AsBoolean() == Zustand) {
        Z.Anzeige.Melden();
        return;
    }
    Bearbeiten(Z.tblBuchung);
    Z.tblBuchung.FieldByName(S("Wahlpos")).SetAsBoolean(Zustand);
    BuchungSpeichern();
    Z.Anzeige.Melden();
    if (PlanZeilen() <= 0)
        return;
    if (Zustand) {
        Z.cmPlanungAufZahnAnzeigenClick();
        return;
    }
    MessageBeep(TBeepKind::Warning);
    // On No the flag in the booking stays off, and the optional positions already planned remain.
    if (MessageDlg(QStringLiteral("Alle Wahlpositionen für die bestehende Planung löschen ?"), mtConfirmation,
                   mbYes | mbNo) != mrYes)
        return;
    Z.PlanWahlSetzen(false, false, true, true, false);
    Z.SummenBerechnen();
}

void TKopfSchalter::chbLaborClick(bool Labor, bool Praxis)
{
    TPlanSitzung& Z = Sitzung;
    Z.Anzeige.btnLabor.Checked = Labor;
    Z.Anzeige.btnPraxis.Checked = Praxis;
    // The booking takes the boxes only from a click, not while the screen writes itself.
    if (!Z.InternesSchreiben && Z.Anzeige.FormSichtbar && Z.tblBuchung.Active() && !Z.tblBuchung.IsEmpty() &&
        (Z.tblBuchung.FieldByName(S("Labor")).AsBoolean() != Labor ||
         Z.tblBuchung.FieldByName(S("Praxis")).AsBoolean() != Praxis)) {
        Bearbeiten(Z.tblBuchung);
        Z.tblBuchung.FieldByName(S("Labor")).SetAsBoolean(Labor);
        Z.tblBuchung.FieldByName(S("Praxis")).SetAsBoolean(Praxis);
        BuchungSpeichern();
    }
    // Runs even if nothing was stored, because the header has to follow the boxes also while the
    // screen writes itself.
    Z.KopfbereichAnpassen();
    Z.Anzeige.Melden();
}

// The photo tab's speed buttons set the boxes; a box that changes runs its
// handler.
void TKopfSchalter::btnAnythingPhotoClick()
{
    TPlanSitzung& Z = Sitzung;
    if (!Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
        return;
    Bearbeiten(Z.tblBuchung);
    const TPlanAnzeige& A = Z.Anzeige;
    auto Flag = [&Z](const char* Feld) { return Z.tblBuchung.FieldByName(QLatin1String(Feld)).AsBoolean(); };
    // Copied before the first handler runs: A refers to the live display state, which the handlers
    // write to. Flag, in contrast, reads the booking afresh at each comparison.
    const bool Funktion = A.btnFunktionPhoto.Checked, Aest = A.btnAestPhoto.Checked,
               Wahl = A.btnWahlPosPhoto.Checked, Labor = A.btnLabor.Checked, Praxis = A.btnPraxis.Checked;
    if (Flag("Funktion") != Funktion)
        chbFunktionClick(Funktion);
    if (Flag("Aest") != Aest)
        chbAestClick(Aest);
    if (Flag("Wahlpos") != Wahl)
        chbWahlPosClick(Wahl);
    // The two billing boxes share one handler, so one differing box passes both states.
    if (Flag("Labor") != Labor || Flag("Praxis") != Praxis)
        chbLaborClick(Labor, Praxis);
}

// ---------------------------------------------------------------------------
// Price group, point value, practice fee, fixed allowance

void TKopfSchalter::luPreisCloseUp(int Preisgruppe)
{
    TPlanSitzung& Z = Sitzung;
    if (TTable* B = Beleg()) {
        Bearbeiten(*B);
        // The field is PreisPrivat or Preis, as the last cost-bearer change set it, so each kind
        // keeps its own price group.
        B->FieldByName(Z.Anzeige.luPreisFeld).SetAsInteger(Preisgruppe);
    }
    Z.SummenBerechnen();
}

bool TKopfSchalter::cbPraxisNotInList(const QString& Text)
{
    TPlanSitzung& Z = Sitzung;
    TTable* B = Beleg();
    if (!B)
        return false;
    double Wert = 0;
    // Parsed before the voucher is touched, so text that is no number leaves the old value.
    if (!TryParseExchangeFloat(Text, Wert))
        return false;
    Bearbeiten(*B);
    B->FieldByName(S("Punktwert")).SetAsFloat(Wert);
    // The answer decides only whether the value joins the stored list; the voucher has taken it
    // already and the costing runs in either case.
    if (MessageDlg(QStringLiteral("Möchten Sie den neuen Punktwert\rauch in der Datenbank speichern ?"), mtConfirmation,
                   mbYes | mbNo | mbAbort) == mrYes) {
        TTable& P = Z.tblPraxis;
        TabelleOeffnen(P);
        P.Append();
        P.FieldByName(S("Punktwert")).SetAsFloat(Wert);
        try {
            P.Post();
        } catch (...) {
            // Drops the unfinished row so the table does not stay in insert state, then passes the
            // error on; list and sums are not renewed in that case.
            P.Cancel();
            throw;
        }
        // The list grows with its entries up to ten visible rows.
        if (Z.Anzeige.cbPraxis.DropDownCount < 10)
            ++Z.Anzeige.cbPraxis.DropDownCount;
        Z.AuswahlListenFuellen();
    }
    Z.SummenBerechnen();
    return true;
}

void TKopfSchalter::edPraxisAfterUpdateField()
{
    TPlanSitzung& Z = Sitzung;
    if (!Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
        return;
    Bearbeiten(Z.tblBuchung);
    double Gesamt = 0;
    // Without a row of sums the fee is stored as 0.
    if (Z.TtblSummen.Active() && !Z.TtblSummen.IsEmpty())
        Gesamt = Z.TtblSummen.FieldByName(S("PraxisGesamt")).AsFloat();
    Z.tblBuchung.FieldByName(S("ZaHonorar")).SetAsFloat(RoundMoney(Gesamt));
    Z.SummenBerechnen();
}

void TKopfSchalter::btnFestkostenClick()
{
    TPlanSitzung& Z = Sitzung;
    Z.RegelversorgungErstellen(false);
    const QString Ebene = EbenenAnzeige(Z.Anzeige.cbPlanungNr.Items, Z.AktuelleEbene());
    // The callback borrows Ebene by reference, so it may run only while this method does. It
    // appends the level to the caption, giving "Title (level)", and sets it on the widget and on
    // the dialog interface, whichever of them exist.
    Z.Dialoge.Zeigen(S("TfrmFKPos"), [&Ebene](TPlanDialog& D) {
        QWidget* W = D.Widget();
        auto* F = dynamic_cast<TFKPosDialog*>(&D);
        const QString Titel = (W ? W->windowTitle() : F ? F->Caption() : QString()) + S(" (") + Ebene +
                              QLatin1Char(')');
        if (W)
            W->setWindowTitle(Titel);
        if (F)
            F->SetCaption(Titel);
    });
    Z.SummenBerechnen();
}
