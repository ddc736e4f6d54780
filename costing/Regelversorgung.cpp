/*
 * Builds the fixed-subsidy rows of a voucher in tblPRV from the findings codes of its teeth.
 * Erstellen drives a run: it drops or resets the rows of the run before, counts the missing teeth
 * per jaw, books whole-jaw plannings and then calls the passes for dentures, bridges and crowns.
 * Quantities are built up by adding, so ZeilenVorbereiten has to finish before
 * FestzuschussZeileSetzen is first called. The figures and the rule status per slot are shared
 * through RVLauf in the plan session, which is renewed at the start of a run.
 */
#include "costing/Regelversorgung.h"

#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TField.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
QString S(const char* Text)
{
    return QString::fromLatin1(Text);
}

double F(const TDataSet& T, const char* Feld)
{
    return T.FieldByName(S(Feld)).AsFloat();
}

void SetF(TDataSet& T, const char* Feld, double Wert)
{
    T.FieldByName(S(Feld)).SetAsFloat(Wert);
}

bool Weisheitszahn(int Zahn)
{
    return Zahn == 18 || Zahn == 28 || Zahn == 38 || Zahn == 48;
}

// Splits the number into quadrant and position: 18 gives 1 and 8 and passes, while 19, 20 and the
// sentinel 99 fail. The findings tests rely on this to reject numbers that are no tooth.
bool EchterZahn(int Zahn)
{
    const int Q = Zahn / 10, N = Zahn % 10;
    return Q >= 1 && Q <= 4 && N >= 1 && N <= 8;
}

// 0 upper, 1 lower: a tooth number below 29 counts for the upper jaw.
int Kiefer(int Zahn)
{
    return Zahn < 29 ? 0 : 1;
}

// The jaw field of a row update: MengeOK for 11-28, MengeUK for 31-48.
const char* KieferFeld(int Zahn)
{
    if ((Zahn >= 11 && Zahn <= 18) || (Zahn >= 21 && Zahn <= 28))
        return "MengeOK";
    if ((Zahn >= 31 && Zahn <= 38) || (Zahn >= 41 && Zahn <= 48))
        return "MengeUK";
    // The caller then takes the jaw quantity as 0 and leaves both jaw fields as they are.
    return nullptr;
}

// Adding "11", then "12", then "11" again leaves "11,12", so repeated bookings for a tooth do not
// lengthen the list.
void ZahnlisteErgaenzen(TDataSet& T, const QString& Text)
{
    TField& Z = T.FieldByName(S("Zaehne"));
    const QString Liste = Z.AsString();
    if (Liste.isEmpty())
        Z.SetAsString(Text);
    else if (!Liste.contains(Text))
        Z.SetAsString(Liste + QLatin1Char(',') + Text);
}

// A row the engine answered: optional with a remembered answer in a jaw field.
bool Beantwortet(const TDataSet& T)
{
    return T.FieldByName(S("Wahlpos")).AsBoolean() && (F(T, "MengeOK") != 0 || F(T, "MengeUK") != 0);
}

double Vorzeichen(double Wert)
{
    return Wert > 0 ? 1 : (Wert < 0 ? -1 : 0);
}

// The range of a cursor goes when the scope ends.
struct TBereichAus {
    TTable& T;
    ~TBereichAus()
    {
        // An exception that leaves a destructor ends the program, so a failing CancelRange is
        // swallowed here.
        try {
            if (T.Active())
                T.CancelRange();
        } catch (...) {
        }
    }
};
}  // namespace

// Also 0 when the main form is absent or the voucher table is closed; Erstellen then treats the
// plan as one without a subsidy.
double KassenAnteil()
{
    if (!frmMain || !frmMain->tblBelege.Active() || frmMain->tblBelege.IsEmpty())
        return 0;
    return frmMain->tblBelege.FieldByName(S("PatAnteil")).AsFloat();
}

// ---------------------------------------------------------------------------
// Slots, codes and findings tests

int TRegelversorgung::Zahn(int Slot) const
{
    // Slots 0 and 33 are read from the table as border entries, so a look at the neighbours of
    // slots 1 to 32 stays in range.
    return Slot < 0 || Slot > 33 ? 99 : Sitzung.ZahnFolge[Slot];
}

int TRegelversorgung::Status(int Slot) const
{
    return Slot < 0 || Slot > 33 ? 99 : Sitzung.RVLauf.Status[Slot];
}

void TRegelversorgung::StatusSetzen(int Slot, int Wert)
{
    // The borders are left out on purpose: slots 0 and 33 keep the 99 that Erstellen gave them.
    if (Slot >= 1 && Slot <= 32)
        Sitzung.RVLauf.Status[Slot] = Wert;
}

int TRegelversorgung::Slot(int Zahn) const
{
    for (int i = 1; i <= 32; ++i)
        if (Sitzung.ZahnFolge[i] == Zahn)
            return i;
    return 0;
}

bool TRegelversorgung::Traegt(int Ebene, int Zahn, const QString& Kuerzel)
{
    return EchterZahn(Zahn) && Sitzung.KuerzelAufZahn(Ebene, Zahn, Kuerzel, false);
}

// The upper jaw reaches one position further back than the lower: 25 is true, 35 is false.
bool TRegelversorgung::Sichtbar(int Zahn)
{
    return (Zahn >= 11 && Zahn <= 15) || (Zahn >= 21 && Zahn <= 25) || (Zahn >= 31 && Zahn <= 34) ||
           (Zahn >= 41 && Zahn <= 44);
}

int TRegelversorgung::Befund() const
{
    return BefundEbene();
}

int TRegelversorgung::Referenz() const
{
    return Sitzung.tblBuchung.FieldByName(S("BelegReferenz")).AsInteger();
}

bool TRegelversorgung::ZahnFehlt(int Zahn)
{
    if (!EchterZahn(Zahn))
        return false;
    const int L = Befund();
    auto Hat = [&](const char* K) { return Traegt(L, Zahn, S(K)); };
    // Two stages: "f" or "x" count unless a root or telescope style code ("rw", "r", "tw", "t")
    // stands beside them; failing that, one code of the second list is enough. So "f" with "t" is
    // not missing, but "f" with "t" and "ew" is.
    bool Kandidat = (Hat("f") || Hat("x")) && !Hat("rw") && !Hat("r") && !Hat("tw") && !Hat("t");
    if (!Kandidat)
        Kandidat = Hat("ix") || Hat("i") || Hat(")(") || Hat("ew") || Hat("bw") ||
                   Sitzung.KuerzelAufZahn(L, Zahn, S("a"), true);
    // "NORV" is read from level 0, not from the findings level, and overrules whatever the codes
    // above gave.
    return Kandidat && !Traegt(0, Zahn, S("NORV"));
}

bool TRegelversorgung::LueckeGeschlossen(int Zahn)
{
    return Traegt(0, Zahn, S(")("));
}

int TRegelversorgung::FehlendeZaehneZaehlen(int Von, int Bis)
{
    int Anzahl = 0;
    for (int t = Von; t <= Bis; ++t) {
        if (!ZahnFehlt(t))
            continue;
        // A wisdom tooth counts when its neighbour is missing too: 18 needs 17. Other teeth count
        // unless their gap is closed. The range may run across quadrants, as ZahnFehlt rejects
        // numbers such as 19 and 20.
        if ((!LueckeGeschlossen(t) && !Weisheitszahn(t)) || (Weisheitszahn(t) && ZahnFehlt(t - 1)))
            ++Anzahl;
    }
    return Anzahl;
}

// Keep the range inside one quadrant: 11 to 28 would pass 19, which is no tooth, and give false.
// An empty range gives true.
bool TRegelversorgung::AlleZaehneFehlen(int Von, int Bis)
{
    for (int t = Von; t <= Bis; ++t)
        if (!ZahnFehlt(t))
            return false;
    return true;
}

int TRegelversorgung::FreiendLaenge(int Weisheitszahn_, int Bis)
{
    if (!Weisheitszahn(Weisheitszahn_) || Bis > Weisheitszahn_)
        return 0;
    int Laenge = 0;
    // Walks from the wisdom tooth towards the front and stops at the first tooth present: with 18,
    // 17 and 16 missing, 15 present and Bis 14 the result is 3; with 18 present it is 0.
    for (int t = Weisheitszahn_; t >= Bis && ZahnFehlt(t); --t)
        ++Laenge;
    return Laenge;
}

// ---------------------------------------------------------------------------
// Subsidy rows

void TRegelversorgung::FestzuschussZeileSetzen(const QString& Klasse, const QString& Text, int Zahn, double Q,
                                               double Max)
{
    TTable& T = Sitzung.tblPRV;
    TabelleOeffnen(T);
    const int R = Referenz();
    // One row per voucher and class. A new row starts with zero quantities and is posted even if Q
    // then changes nothing.
    if (T.FindKey({R, 0, Klasse})) {
        T.Edit();
    } else {
        T.Append();
        T.FieldByName(S("Referenz")).SetAsInteger(R);
        T.FieldByName(S("PlanungNr")).SetAsInteger(0);
        T.FieldByName(S("Manuell")).SetAsBoolean(false);
        T.FieldByName(S("RVNummer")).SetAsString(Klasse);
        T.FieldByName(S("Zaehne")).SetAsString(Text);
        for (const char* Feld : {"Menge", "MengeOK", "MengeUK", "MengeAuto"})
            SetF(T, Feld, 0);
        T.FieldByName(S("Wahlpos")).SetAsBoolean(false);
    }
    try {
        const char* JF = KieferFeld(Zahn);
        const double J = JF ? F(T, JF) : 0;
        // The cap is tested on the jaw quantity before the addition: with Q 1 and Max 14, a jaw at
        // 13 goes to 14 and the next call adds nothing. Rows entered by hand are not raised here.
        if (!T.FieldByName(S("Manuell")).AsBoolean() && Q > 0.01 && J < Max) {
            SetF(T, "Menge", F(T, "Menge") + Q);
            ZahnlisteErgaenzen(T, Text);
            if (JF)
                SetF(T, JF, J + Q);
        }
        if (Q < -0.01) {
            // Declined: quantity and tooth list are emptied, and the jaw field takes Q itself, so
            // Q -1 on tooth 31 leaves MengeUK at -1 as the remembered answer. Max plays no part.
            if (Q >= -10) {
                SetF(T, "Menge", 0);
                T.FieldByName(S("Zaehne")).SetAsString(QString());
                if (JF)
                    SetF(T, JF, Q);
            } else if (J < Max) {
                // Takes the offset of 10 off again: Q -12 books a quantity of 2. MengeAuto records
                // this optional part separately from Menge.
                const double q = -Q - 10;
                SetF(T, "Menge", F(T, "Menge") + q);
                SetF(T, "MengeAuto", F(T, "MengeAuto") + q);
                ZahnlisteErgaenzen(T, Text);
                if (JF)
                    SetF(T, JF, J + q);
            }
            T.FieldByName(S("Wahlpos")).SetAsBoolean(true);
        }
        T.Post();
    } catch (...) {
        // Leaves the edit state before the error goes on, so the half-filled row is not kept.
        T.Cancel();
        throw;
    }
}

// Keeps or resets the voucher's rows before a run. An answered optional row
// keeps its answer as the sign of its jaw fields (+1 accepted, -1 declined),
// so a later run adds its optional quantity to that answer only, never to the
// quantity of the run before.
void TRegelversorgung::ZeilenVorbereiten(TTable& T, int R)
{
    T.SetRange({R, 0}, {R, 0});
    // Lifts the range on leaving, so that later key lookups work on the whole table again.
    TBereichAus Aus{T};
    const bool Befundneu = Sitzung.BefundGeaendert;
    const bool Uebernahme = Sitzung.RVLauf.Uebernahme;
    T.First();
    while (!T.Eof()) {
        const bool Manuell = T.FieldByName(S("Manuell")).AsBoolean();
        const bool Wahlpos = T.FieldByName(S("Wahlpos")).AsBoolean();
        // Changed findings remove the voucher's rows, even those entered by hand. Otherwise manual
        // rows stay, and optional rows stay unless this is a take-over.
        if (Befundneu || (!Manuell && !(Wahlpos && !Uebernahme))) {
            T.Delete();
            // Delete already puts the cursor on the following row; a Next here would skip one.
            continue;
        }
        if (Beantwortet(T)) {
            const QString Klasse = T.FieldByName(S("RVNummer")).AsString();
            T.Edit();
            // These two classes fall back to their optional part and keep their tooth list: Menge
            // 3 with MengeAuto 2 becomes 2. Other classes start again from nothing.
            if (Klasse == S("1.1") || Klasse == S("1.3")) {
                SetF(T, "Menge", F(T, "MengeAuto"));
            } else {
                SetF(T, "Menge", 0);
                T.FieldByName(S("Zaehne")).SetAsString(QString());
                SetF(T, "MengeAuto", 0);
            }
            // A jaw at 3 becomes 1, and 0 stays 0. The row therefore still passes Beantwortet in
            // the next run.
            SetF(T, "MengeOK", Vorzeichen(F(T, "MengeOK")));
            SetF(T, "MengeUK", Vorzeichen(F(T, "MengeUK")));
            T.Post();
        }
        T.Next();
    }
}

// ---------------------------------------------------------------------------
// The run

void TRegelversorgung::Erstellen(bool Uebernahme)
{
    TPlanSitzung& Z = Sitzung;
    if (!Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
        return;
    Z.RVLauf = TRVLauf{};
    Z.RVLauf.Uebernahme = Uebernahme;
    // The take-over lives for this run only; the figures stay for a look afterwards.
    struct TLaufEnde {
        TRVLauf& L;
        ~TLaufEnde() { L.Uebernahme = false; }
    } Ende{Z.RVLauf};
    TTable& T = Z.tblPRV;
    TOffen Offen(T);
    const int R = Referenz();

    if (!IsNonZeroAmount(KassenAnteil())) {
        // A plan without an insurer's share has no subsidy at all: every row
        // goes, also those entered by hand, or the totals would list them.
        T.SetRange({R, 0}, {R, 0});
        TBereichAus Aus{T};
        T.First();
        while (!T.Eof())
            T.Delete();
        return;
    }

    ZeilenVorbereiten(T, R);
    // Cleared after the rows are prepared, because ZeilenVorbereiten reads it. If that step
    // throws, the mark stays and the next run still drops the outdated rows.
    Z.BefundGeaendert = false;

    if (Z.RVLauf.Uebernahme) {
        // Too many codes end the take-over but not the run: the subsidy rows are still derived
        // below.
        if (!BefundUmfangPruefen())
            Z.RVLauf.Uebernahme = false;
        InterimAbfragen();
    }

    Z.RVLauf.Status.fill(0);
    Z.RVLauf.Status[0] = Z.RVLauf.Status[33] = 99;
    Z.RVLauf.TeleskopMeldung = true;

    BrueckenBefundAngleichen();
    // Adds to counters that start fresh with RVLauf, so a second call in the same run would count
    // the missing teeth twice. It also sets the status 100 before the rule passes start.
    KieferZahlen();
    KieferPlanungen();
    Z.ProthetikRegelnAnwenden();
    Bruecken();
    Kronen();
}

void TRegelversorgung::KieferZahlen()
{
    TRVLauf& L = Sitzung.RVLauf;
    std::array<int, 2> Lauf{};
    for (int i = 1; i <= 32; ++i) {
        const int t = Zahn(i);
        const int k = Kiefer(t);
        if (i == 17)
            Lauf = {};
        // A tooth exempt from standard care gets status 100, ends the current gap and stays in the
        // count of teeth present.
        if (Traegt(0, t, S("NORV"))) {
            StatusSetzen(i, 100);
            Lauf[k] = 0;
            continue;
        }
        if (!ZahnFehlt(t)) {
            Lauf[k] = 0;
            continue;
        }
        const bool Schluss = LueckeGeschlossen(t);
        if ((!Schluss && !Weisheitszahn(t)) || (Weisheitszahn(t) && ZahnFehlt(t - 1)))
            ++L.Fehlend[k];
        // Lowered for closed gaps and lone wisdom teeth as well, so the two counts need not add up
        // to 16. With 18 alone missing in the upper jaw, Fehlend is 0, Vorhanden 15 and
        // LaengsteLuecke 1.
        --L.Vorhanden[k];
        // A closed gap interrupts the run: one open gap on either side of it makes a longest run
        // of 1, not 2.
        if (Schluss) {
            Lauf[k] = 0;
        } else {
            ++Lauf[k];
            L.LaengsteLuecke[k] = std::max(L.LaengsteLuecke[k], Lauf[k]);
        }
    }
}

// Plannings for a whole jaw whose jumbo names a subsidy class.
void TRegelversorgung::KieferPlanungen()
{
    TPlanSitzung& Z = Sitzung;
    TTable& P = Z.tblPlanSuch;
    TTable& J = Z.tblSuchJumbo;
    TabelleOeffnen(J);
    struct TKieferSatz {
        int Zahn, Jumbo;
    };
    // The plannings are collected first and booked after the search range has ended, so the walk
    // over them is not mixed with writes to other tables.
    QList<TKieferSatz> Saetze;
    {
        TSuchBereich Bereich(P, P.IndexFieldNames(), {Z.GezeigteBuchung(), Z.AktuelleEbene()});
        for (P.First(); !P.Eof(); P.Next()) {
            const int t = P.FieldByName(S("Zahn")).AsInteger();
            if (t == 1 || t == -1)
                Saetze << TKieferSatz{t, P.FieldByName(S("Jumbo")).AsInteger()};
        }
    }
    for (const TKieferSatz& K : Saetze) {
        if (!J.FindKey({K.Jumbo}))
            continue;
        const QString Klasse = J.FieldByName(S("RVNR")).AsString();
        if (Klasse.isEmpty())
            continue;
        // The pseudo tooth 1 stands for the upper jaw and -1 for the lower. Teeth 11 and 31 merely
        // select MengeOK or MengeUK. Two upper plannings of one class give quantity 2, with "OK"
        // listed once.
        if (K.Zahn == 1)
            FestzuschussZeileSetzen(Klasse, S("OK"), 11, 1, 14);
        else
            FestzuschussZeileSetzen(Klasse, S("UK"), 31, 1, 14);
    }
}

bool TRegelversorgung::BefundUmfangPruefen()
{
    TPlanSitzung& Z = Sitzung;
    const int L = Befund();
    const int Buchung = Z.GezeigteBuchung();
    const int Ebene = Z.AktuelleEbene();
    // Counts the distinct non-empty export codes of one jaw on the findings level. It borrows the
    // planning tables for that, so both the normal and the failing path put the range back to the
    // current level and enable the controls again.
    auto Zaehlen = [&](TTable& T, int Von, int Bis) {
        TabelleOeffnen(T);
        T.DisableControls();
        QSet<QString> Codes;
        try {
            T.SetRange({Buchung, L, Von}, {Buchung, L, Bis});
            for (T.First(); !T.Eof(); T.Next()) {
                const QString Code = T.FieldByName(S("Export")).AsString();
                if (!Code.isEmpty())
                    Codes.insert(Code);
            }
        } catch (...) {
            T.SetRange({Buchung, Ebene, Von}, {Buchung, Ebene, Bis});
            T.EnableControls();
            throw;
        }
        T.SetRange({Buchung, Ebene, Von}, {Buchung, Ebene, Bis});
        T.EnableControls();
        return Codes.size();
    };
    const auto Oben = Zaehlen(Z.tblPlanungOK, 11, 28);
    const auto Unten = Zaehlen(Z.tblPlanungUK, 31, 48);
    // Ten distinct codes are too many, nine still pass. The upper jaw is named first, so one
    // message appears even if both jaws exceed the limit.
    const QString Kiefer = Oben > 9 ? S("Oberkiefer") : (Unten > 9 ? S("Unterkiefer") : QString());
    if (Kiefer.isEmpty())
        return true;
    MessageBeep(TBeepKind::Warning);
    MessageDlg(QStringLiteral("Zu der von Ihnen eingegebenen Befundsituation im ") + Kiefer +
                   QStringLiteral("\rkann keine automatische Regelversorgung erstellt werden.\rBitte planen Sie manuell."),
               mtWarning, mbOK);
    return false;
}

void TRegelversorgung::InterimAbfragen()
{
    TTable& B = Sitzung.tblBuchung;
    TField& Interims = B.FieldByName(S("Interims"));
    // Null means not yet asked. An answer of 0 or 1 keeps the question from coming back.
    if (!Interims.IsNull())
        return;
    if (!InBearbeitung(B))
        B.Edit();
    // Set before the search, so a booking without any "X" tooth also counts as settled. The row is
    // left in edit; nothing here posts it.
    Interims.SetAsInteger(0);
    for (int i = 1; i <= 32; ++i) {
        if (!Traegt(0, Zahn(i), S("X")))
            continue;
        if (MessageDlg(QStringLiteral("Soll in der Regelversorgung eine Interimsversorgung geplant werden ?"),
                       mtConfirmation, mbYes | mbNo) == mrYes)
            Interims.SetAsInteger(1);
        // The first "X" tooth settles it for the whole booking, whatever the answer.
        break;
    }
}
