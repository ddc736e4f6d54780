/*
 * Computes the money side of a plan in one guarded run and passes it to the screen.
 * SummenBerechnen has positions and voucher lines rebuilt, then fills the first row of TtblSummen
 * step by step: laboratory totals, practice totals, subsidy with the patient's share, and last the
 * instalment. Later steps read what earlier ones stored there, so their order is fixed. Handlers
 * that take a choice write it to the voucher before they start the run, because the run reads
 * share and term from the voucher, not from the controls.
 */
#include "costing/PlanSummen.h"

#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "costing/KostenFensterRegeln.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "plan/PlanKopf.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/InternedName.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TReadScope.h"
#include "platform/engine/TSession.h"
#include "platform/os/Exception.h"
#include "platform/os/Format.h"

#include <QChar>

#include <cmath>
#include <optional>

namespace {
QString S(const char* Text)
{
    return InternedName(Text);
}

// The amounts the run sets to zero before it starts. The subtotals LaborKassePrivat,
// PraxisKassePrivat and Gesamt are left out because TtblSummenCalcFields derives them from these.
const char* const GespeicherteFelder[] = {"LaborKasse",  "LaborPrivat",  "LaborMat",     "LaborGesamt",
                                          "PraxisKasse", "PraxisPrivat", "PraxisMat",    "PraxisGesamt",
                                          "Festzuschuss", "PatAnteil"};

// Null without a main window, with a closed voucher table or with an empty one, so callers must
// test the result before using it.
TTable* Beleg()
{
    return frmMain && frmMain->tblBelege.Active() && !frmMain->tblBelege.IsEmpty() ? &frmMain->tblBelege : nullptr;
}

// A missing voucher reads as 0, which FestzuschussBerechnen treats like a voucher without an
// insurer's share.
double BelegWert(const char* Feld)
{
    TTable* B = Beleg();
    return B ? B->FieldByName(S(Feld)).AsFloat() : 0;
}

// May be called before any write: a record already in edit is left alone, and one whose edit was
// ended by a Post or a called routine is opened again.
void Bearbeiten(TDataSet& T)
{
    if (!InBearbeitung(T))
        T.Edit();
}

double Wert(TDataSet& T, const char* Feld)
{
    return T.FieldByName(S(Feld)).AsFloat();
}

void Setzen(TDataSet& T, const char* Feld, double Betrag)
{
    T.FieldByName(S(Feld)).SetAsFloat(Betrag);
}

// A closed booking table or a field it does not have counts as switched off, so the run ends early
// instead of raising an error.
bool BuchungsSchalter(const TPlanSitzung& Z, const char* Feld)
{
    const TField* F = Z.tblBuchung.Active() ? Z.tblBuchung.FindField(S(Feld)) : nullptr;
    return F && F->AsBoolean();
}
}  // namespace

// A share of 50 leaves the allowance unchanged, since 50 * 2 * 0.01 is 1. With quantity 3,
// allowance 33.33 and share 60 the inner product 39.996 becomes 40.00 and the row 120.00; rounding
// only at the end would give 119.99.
double FestzuschussZeile(double Menge, double Zuschuss, double Kassenanteil)
{
    return RoundMoney(Menge * RoundMoney(Kassenanteil * Zuschuss * 2 * 0.01));
}

QString RatenText(double Rate)
{
    return S("mtl. ") + FormatFloat(S("#,##0.00"), Rate);
}

// ---------------------------------------------------------------------------
// The run

void TPlanSummen::SummenBerechnen()
{
    TPlanSitzung& Z = Sitzung;
    // A run started while one lets messages run is already answered by it.
    if (Z.SummenLaufen)
        return;
    // Set before messages are processed for the first time, since a handler running there may ask
    // for the sums again. Abschluss clears it on every way out.
    Z.SummenLaufen = true;
    const bool BildschirmVorher = Z.Anzeige.BildschirmAktiv;
    bool Gesperrt = false;
    // Puts the screen state back on an early return and on an exception too. Gesperrt is a
    // reference because it turns true only later: a run that ends before the lock must not touch
    // BildschirmAktiv. Melden comes last so that it reports the restored state.
    struct Abschluss {
        TPlanSitzung& Z;
        const bool& Gesperrt;
        bool Vorher;
        ~Abschluss()
        {
            Z.Anzeige.Sanduhr = false;
            if (Gesperrt)
                Z.Anzeige.BildschirmAktiv = Vorher;
            Z.Anzeige.btnSumme.RoteSchrift = false;
            Z.SummenLaufen = false;
            Z.Anzeige.Melden();
        }
    } Ende{Z, Gesperrt, BildschirmVorher};

    if (Z.tblBuchung.Active() && !Z.tblBuchung.IsEmpty())
        Bearbeiten(Z.tblBuchung);
    Z.Anzeige.Sanduhr = true;
    Z.NachrichtenVerarbeiten();

    const bool Labor = BuchungsSchalter(Z, "Labor");
    const bool Praxis = BuchungsSchalter(Z, "Praxis");
    // With both sides switched off or no open schema the sums stay as the previous run left them.
    if (!(Labor || Praxis) || !Z.Schema || !Z.Schema->Active())
        return;

    Gesperrt = true;
    Z.Anzeige.BildschirmAktiv = false;
    // Cleared up front, because the caption is set again only when a term and a non-zero
    // instalment exist.
    Z.Anzeige.stRate.Caption.clear();
    Z.Anzeige.Melden();

    // The run reads catalogue and plan again and again: it prices them as
    // they stood at one commit, and spares each read its own lock and its
    // look at the file's version. Its positions and sums go into private
    // tables, and a write to a shared one lets that file go first.
    std::optional<TReadScope> EinStand;
    // Declared after Ende and therefore released before Abschluss reports to the screen.
    if (TDatabase* Db = Z.tblPlanung.DatabaseObject())
        EinStand.emplace(Db->Session());

    // While this is set, TPraxisPositionen::Berechnen clears its rows through ZeilenLeeren instead
    // of closing and reopening the table. It is taken back on an exception too, or the next run
    // would inherit it.
    Z.PositionenBehalten = true;
    try {
        Z.LaborPositionenBerechnen();
    } catch (...) {
        Z.PositionenBehalten = false;
        throw;
    }
    Z.PositionenBehalten = false;

    const int Ebene = Z.AktuelleEbene();
    if (Ebene >= 1 && Ebene <= 99) {
        if (Labor && Z.ZaPosFensterZeigen)
            Z.BelegZeilenBauen();
        if (Z.ZaPosFensterZeigen) {
            // The request holds for one showing. It is taken back before the window opens, so that
            // PraxisSummenBerechnen, which passes the same flag on, does not show the window again
            // in this run.
            Z.ZaPosFensterZeigen = false;
            PraxisFensterOeffnen(true, false);
        }
    }

    Z.BelegZeilenBauen();
    Z.NachrichtenVerarbeiten();

    TTempTable& Su = Z.TtblSummen;
    TabelleOeffnen(Su);
    Su.First();
    Su.Edit();
    // A side that is switched off then adds nothing, rather than the amount of an earlier run.
    for (const char* Feld : GespeicherteFelder)
        Setzen(Su, Feld, 0);
    if (Labor) {
        const TBelegBrutto B = Z.BelegSummenBerechnen();
        Bearbeiten(Su);
        Setzen(Su, "LaborKasse", B.KasseBrutto);
        Setzen(Su, "LaborPrivat", B.PrivatBrutto);
        Setzen(Su, "LaborMat", B.MaterialBrutto);
        Setzen(Su, "LaborGesamt", B.GesamtBrutto);
        Z.NachrichtenVerarbeiten();
    }
    Bearbeiten(Su);
    // The header's fee is the starting value. PraxisSummenBerechnen replaces it on levels 1 to 99
    // when the practice side is on; otherwise it enters the patient's share as it stands.
    Setzen(Su, "PraxisGesamt", Wert(Z.tblBuchung, "ZaHonorar"));
    Su.Post();
    Su.First();

    // No practice sums are computed on the findings and treatment levels:
    // there the fee typed into the header stays the practice total.
    if (Praxis && Ebene >= 1 && Ebene <= 99) {
        PraxisSummenBerechnen();
        const double Gesamt = Wert(Su, "PraxisGesamt");
        // A practice total of zero is not written back, so the fee in the booking survives a level
        // without practice positions.
        if (IsNonZeroAmount(Gesamt)) {
            Bearbeiten(Z.tblBuchung);
            Setzen(Z.tblBuchung, "ZaHonorar", Gesamt);
        }
    }

    // Needs LaborGesamt and PraxisGesamt in the row, and must come before the instalment, which is
    // computed from the PatAnteil it stores.
    FestzuschussBerechnen();

    if (TTable* B = Beleg(); B && B->FieldByName(S("Laufzeit")).AsInteger() > 0) {
        Z.RatenLaufzeit = B->FieldByName(S("Laufzeit")).AsInteger();
        Bearbeiten(*B);
        // The patient information prints the interest beside the rate, so it
        // is the one the rate was computed with.
        Setzen(*B, "EffJahreszins", KreditZins(Z.RatenLaufzeit).value_or(0));
        Z.RatenBetrag = RateBerechnen(Wert(Su, "PatAnteil"));
        if (IsNonZeroAmount(Z.RatenBetrag))
            Z.Anzeige.stRate.Caption = RatenText(Z.RatenBetrag);
    }
}

int TPlanSummen::PraxisFensterOeffnen(bool Zeigen, bool DruckenVerbergen)
{
    TPlanSitzung& Z = Sitzung;
    TTempTable& ZaPos = Z.tblTZaPos;
    // Built only to be shown: a hidden window writes nothing and moves no
    // cursor, but its widgets cost a good part of every costing run. The
    // level's filter is set and taken off either way, so the positions end
    // where they always did.
    std::unique_ptr<TPlanDialog> Fenster = Zeigen ? Z.Dialoge.Erzeugen(S("TfrmZaPos")) : nullptr;
    // Takes the filter off after the window has closed or an exception has passed. Being declared
    // after Fenster, it runs while the window still exists. Errors are swallowed because an
    // exception leaving a destructor ends the program.
    struct Filter {
        TTempTable& T;
        ~Filter()
        {
            try {
                T.SetFiltered(false);
                T.SetFilter(QString());
                if (T.Active())
                    T.Refresh();
            } catch (...) {
            }
        }
    } Zurueck{ZaPos};
    // Null when no window was built or it is of another class; the print button and caption are
    // then left alone.
    auto* Praxis = dynamic_cast<TZaPosDialog*>(Fenster.get());
    if (Praxis && DruckenVerbergen)
        Praxis->DruckenVerbergen();
    ZaPos.SetFilter(S("PlanungNr=") + QString::number(Z.AktuelleEbene()));
    ZaPos.SetFiltered(true);
    if (Praxis)
        Praxis->SetCaption(Praxis->Caption() + S(" (") +
                           EbenenAnzeige(Z.Anzeige.cbPlanungNr.Items, Z.AktuelleEbene()) + QLatin1Char(')'));
    if (!Zeigen)
        return 0;
    Z.Dialoge.Aufrufe << S("TfrmZaPos");
    return Fenster->ShowModal();
}

// ---------------------------------------------------------------------------
// Practice sums, subsidy and patient share

void TPlanSummen::PraxisSummenBerechnen()
{
    TPlanSitzung& Z = Sitzung;
    TTempTable& Su = Z.TtblSummen;
    TabelleOeffnen(Su);
    Bearbeiten(Su);
    // Subsidy and patient's share go to zero as well, so FestzuschussBerechnen has to follow.
    // Outside levels 1 to 99 the practice total stays 0, which is why SummenBerechnen does not
    // call this there.
    for (const char* Feld : {"PraxisKasse", "PraxisPrivat", "PraxisMat", "PraxisGesamt", "Festzuschuss", "PatAnteil"})
        Setzen(Su, Feld, 0);
    const int Ebene = Z.AktuelleEbene();
    if (Ebene >= 1 && Ebene <= 99 && BuchungsSchalter(Z, "Praxis")) {
        PraxisFensterOeffnen(Z.ZaPosFensterZeigen, true);
        double Kasse = 0, Privat = 0, Material = 0;
        TTempTable& ZaPos = Z.tblTZaPos;
        if (ZaPos.Active()) {
            ZaPos.DisableControls();
            struct Frei {
                TTempTable& T;
                ~Frei() { T.EnableControls(); }
            } Wieder{ZaPos};
            for (ZaPos.First(); !ZaPos.Eof(); ZaPos.Next()) {
                // The window's filter is off again by now, so rows of other levels are in the walk
                // and must be skipped here.
                if (ZaPos.FieldByName(S("PlanungNr")).AsInteger() != Ebene)
                    continue;
                // Material goes into its own sum whichever side bears it; the insurer and private
                // sums hold services only.
                if (ZaPos.FieldByName(S("Kenner")).AsInteger() == 1) {
                    Material += Wert(ZaPos, "WertKasse") + Wert(ZaPos, "WertPrivat");
                } else {
                    Kasse += Wert(ZaPos, "WertKasse");
                    Privat += Wert(ZaPos, "WertPrivat");
                }
            }
        }
        Bearbeiten(Su);
        Setzen(Su, "PraxisKasse", Kasse);
        Setzen(Su, "PraxisPrivat", Privat);
        Setzen(Su, "PraxisMat", Material);
        Setzen(Su, "PraxisGesamt", RoundMoney(Kasse + Privat + Material));
    }
    Su.Post();
}

void TPlanSummen::FestzuschussBerechnen()
{
    TPlanSitzung& Z = Sitzung;
    TTempTable& Su = Z.TtblSummen;
    TabelleOeffnen(Su);
    Bearbeiten(Su);
    Setzen(Su, "PatAnteil", 0);
    Setzen(Su, "Festzuschuss", 0);

    // Without the insurer's share no row counts: rows kept by hand wait for
    // a share to come back.
    const double Summe = IsNonZeroAmount(BelegWert("PatAnteil")) ? FestzuschussZeilenSumme(Z) : 0;
    // The allowance window shows this very amount as its total.
    const double Festzuschuss = FestzuschussAnteil(Summe, BelegWert("PatAnteil"));
    Bearbeiten(Su);
    Setzen(Su, "Festzuschuss", Festzuschuss);
    // The subsidy enters with its own sign. Totals of 800 and 400 with a subsidy of -500 leave
    // 700; with -1300 the result of -100 is raised to 0.
    double Anteil = RoundMoney(Wert(Su, "LaborGesamt") + Wert(Su, "PraxisGesamt") + Festzuschuss);
    if (Anteil < 0)
        Anteil = 0;
    Setzen(Su, "PatAnteil", Anteil);
    Su.Post();
}

// Searches with the term as stored, including an offset of 100. An empty result differs from 0:
// RateBerechnen gives no instalment for the first and divides evenly for the second.
std::optional<double> TPlanSummen::KreditZins(int Laufzeit)
{
    if (!GzsDB)
        return std::nullopt;
    TTable& Kredit = GzsDB->tblKredit;
    TabelleOeffnen(Kredit);
    const TBookmark Stelle = Kredit.GetBookmark();
    std::optional<double> Zins;
    if (Kredit.FindKey({Laufzeit}))
        Zins = Kredit.FieldByName(S("Effektiv")).AsFloat();
    if (Stelle.Valid)
        Kredit.GotoBookmark(Stelle);
    return Zins;
}

double TPlanSummen::RateBerechnen(double Betrag)
{
    if (!IsNonZeroAmount(Betrag))
        return 0;
    TTable* B = Beleg();
    const int L = B ? B->FieldByName(S("Laufzeit")).AsInteger() : 0;
    // Terms from 100 on carry the months plus 100: 112 means 12 months, while the interest is
    // still looked up under 112. A result of 0 months makes the whole amount due.
    const int n = L >= 100 ? L - 100 : L;
    if (n == 0)
        return Betrag;
    const std::optional<double> Zins = KreditZins(L);
    if (!Zins)
        return 0;
    const double r = *Zins;
    // Annuity formula with q as the monthly growth: 1000 over 12 months at 12 percent gives q =
    // 1.01 and an instalment of 88.85. Zero interest needs the plain division below, since qn - 1
    // would be 0.
    if (r != 0) {
        const double q = 1 + r * (1.0 / 1200);
        const double qn = std::pow(q, n);
        return RoundMoney(Betrag * qn * (q - 1) / (qn - 1));
    }
    return RoundMoney(Betrag / n);
}

QStringList TPlanSummen::Laufzeiten()
{
    QStringList Items{S("Keine\t0")};
    if (!GzsDB || !GzsDB->tblKredit.Active())
        return Items;
    TTable& Kredit = GzsDB->tblKredit;
    const TBookmark Stelle = Kredit.GetBookmark();
    for (Kredit.First(); !Kredit.Eof(); Kredit.Next()) {
        const int L = Kredit.FieldByName(S("Laufzeit")).AsInteger();
        if (L <= 0)
            continue;
        int m = L;
        QString Zusatz = L == 1 ? S(" Monat") : S(" Monate");
        if (L >= 100) {
            m = L - 100;
            Zusatz = S(" Mon.sub.");
        }
        // Text and stored term are separated by a tab: 12 becomes "12 Monate" with 12, and 112
        // becomes "12 Mon.sub." with 112.
        Items << QString::number(m) + Zusatz + QLatin1Char('\t') + Kredit.FieldByName(S("Laufzeit")).AsString();
    }
    if (Stelle.Valid)
        Kredit.GotoBookmark(Stelle);
    return Items;
}

void TPlanSummen::LaufzeitenFuellen()
{
    Sitzung.Anzeige.luLaufzeit.Items = Laufzeiten();
    Sitzung.Anzeige.Melden();
}

void TPlanSummen::TtblSummenCalcFields(TDataSet& D)
{
    auto Setze = [&D](const char* Feld, double Betrag) {
        if (TField* F = D.FindField(S(Feld)))
            F->SetAsFloat(Betrag);
    };
    Setze("LaborKassePrivat", Wert(D, "LaborKasse") + Wert(D, "LaborPrivat"));
    Setze("PraxisKassePrivat", Wert(D, "PraxisKasse") + Wert(D, "PraxisPrivat"));
    Setze("Gesamt", Wert(D, "LaborGesamt") + Wert(D, "PraxisGesamt"));
}

// Fetches the allowance from tblRV by its number; FestzuschussZeilenSumme multiplies this field by
// Menge. An unknown number leaves the field unset. The cursor of tblRV is moved and not put back.
void TPlanSummen::tblPRVCalcFields(TDataSet& D)
{
    TField* Feld = D.FindField(S("Festzuschuss"));
    if (!Feld)
        return;
    TTable& Rv = Sitzung.tblRV;
    TabelleOeffnen(Rv);
    if (Rv.FindKey({D.FieldByName(S("RVNummer")).Value()}))
        Feld->SetValue(Rv.FieldByName(S("Festzuschuss")).Value());
}

// ---------------------------------------------------------------------------
// Handlers

void TPlanSummen::luLaufzeitCloseUp(int Laufzeit)
{
    TPlanSitzung& Z = Sitzung;
    // Stored first, because the run takes the term from the voucher.
    if (TTable* B = Beleg()) {
        Bearbeiten(*B);
        B->FieldByName(S("Laufzeit")).SetAsInteger(Laufzeit);
    }
    Z.SummenBerechnen();
    Z.Anzeige.luLaufzeitWeiter = true;
    Z.Anzeige.Melden();
}

void TPlanSummen::btnKreditClick()
{
    TPlanSitzung& Z = Sitzung;
    Z.Dialoge.Zeigen(S("TdlgKredit"));
    LaufzeitenFuellen();
    Z.SummenBerechnen();
}

void TPlanSummen::cbKasseCloseUp(bool Geaendert)
{
    TPlanSitzung& Z = Sitzung;
    if (Geaendert)
        Z.SummenBerechnen();
    Z.Anzeige.cbKasseWeiter = true;
    Z.Anzeige.Melden();
}

void TPlanSummen::AuswahlListenFuellen()
{
    TPlanSitzung& Z = Sitzung;
    auto Werte = [](TTable& T, const char* Feld) {
        QStringList L;
        if (!T.Active())
            return L;
        const TBookmark Stelle = T.GetBookmark();
        for (T.First(); !T.Eof(); T.Next())
            L << T.FieldByName(S(Feld)).AsString();
        if (Stelle.Valid)
            T.GotoBookmark(Stelle);
        return L;
    };
    Z.Anzeige.cbKasse.Items = Werte(Z.tblKassAnt, "Kassenzuschuss");
    Z.Anzeige.cbPraxis.Items = Werte(Z.tblPraxis, "Punktwert");
}

void TPlanSummen::AuswahlUebernehmen(const QString& Feld, const QString& Text)
{
    TTable* B = Beleg();
    if (!B)
        return;
    TField& F = B->FieldByName(Feld);
    const QVariant Vorher = F.Value();
    Bearbeiten(*B);
    F.SetAsString(Text);
    // Stored values are compared, not texts, so a text that converts to the same number starts no
    // new run.
    cbKasseCloseUp(F.Value() != Vorher);
}

// A share typed in. An empty one is refused before it reaches the voucher:
// stored empty, every later run would compute no subsidy. The voucher keeps
// its share, and the box shows it again.
void TPlanSummen::KassenanteilEingeben(const QString& Text)
{
    TTable* B = Beleg();
    if (!B)
        return;
    if (Text.trimmed().isEmpty()) {
        // Must come before the exception, which skips everything after it, so the box returns to
        // the stored share.
        Sitzung.Anzeige.Melden();
        throw Exception(S("Der Kassenanteil sollte nicht nichts sein!"));
    }
    Bearbeiten(*B);
    B->FieldByName(S("PatAnteil")).SetAsString(Text.trimmed());
    cbKasseAfterUpdateField();
    // Refilled afterwards, since the step before may have appended a share to tblKassAnt.
    AuswahlListenFuellen();
    Sitzung.Anzeige.Melden();
}

void TPlanSummen::cbKasseAfterUpdateField()
{
    TPlanSitzung& Z = Sitzung;
    TTable* B = Beleg();
    if (!B || B->FieldByName(S("PatAnteil")).IsNull())
        throw Exception(S("Der Kassenanteil sollte nicht nichts sein!"));
    const double Anteil = B->FieldByName(S("PatAnteil")).AsFloat();
    TTable& KassAnt = Z.tblKassAnt;
    TabelleOeffnen(KassAnt);
    bool Bekannt = false;
    {
        const TBookmark Stelle = KassAnt.GetBookmark();
        // Shares are floating-point numbers, so equality is tested within 1e-9.
        for (KassAnt.First(); !KassAnt.Eof() && !Bekannt; KassAnt.Next())
            Bekannt = std::abs(KassAnt.FieldByName(S("Kassenzuschuss")).AsFloat() - Anteil) < 1e-9;
        if (Stelle.Valid)
            KassAnt.GotoBookmark(Stelle);
    }
    if (!Bekannt) {
        MessageBeep(TBeepKind::Warning);
        if (MessageDlg(QStringLiteral("Möchten Sie den neuen Kassenanteil auch\r     in der Datenbank speichern ?"), mtConfirmation,
                       mbYes | mbNo | mbAbort) == mrYes) {
            KassAnt.Append();
            KassAnt.FieldByName(S("Kassenzuschuss")).SetAsFloat(Anteil);
            KassAnt.Post();
            if (Z.Anzeige.cbKasse.DropDownCount < 10)
                ++Z.Anzeige.cbKasse.DropDownCount;
        }
    }
    // Runs whatever the answer was: a share the user does not want in the list still applies to
    // this voucher.
    Z.SummenBerechnen();
}

double FestzuschussZeilenSumme(TPlanSitzung& Z)
{
    TTable& Prv = Z.tblPRV;
    const bool WarOffen = Prv.Active();
    TabelleOeffnen(Prv);
    // Removes the range in any case, but closes the table only when it was closed on entry.
    struct TSchliessen {
        TTable& T;
        bool Offen;
        ~TSchliessen()
        {
            try {
                T.CancelRange();
                if (!Offen)
                    T.Close();
            } catch (...) {
            }
        }
    } Ende{Prv, WarOffen};
    const QVariant Referenz =
        Z.tblBuchung.Active() ? Z.tblBuchung.FieldByName(QStringLiteral("BelegReferenz")).Value() : QVariant();
    Prv.SetRange({Referenz, 0}, {Referenz, 0});
    double Summe = 0;
    // Each row is rounded before it is added: 2 * 50.25 and 1 * 19.99 give 120.49. The insurer's
    // share is not in here; FestzuschussBerechnen applies it to the sum.
    for (Prv.First(); !Prv.Eof(); Prv.Next())
        Summe += RoundMoney(Prv.FieldByName(QStringLiteral("Menge")).AsFloat() *
                            Prv.FieldByName(QStringLiteral("Festzuschuss")).AsFloat());
    return Summe;
}
