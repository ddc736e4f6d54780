/*
 * Rebuilds a voucher's lines from the plan session's positions. Each position that is taken over
 * becomes one appended line, which goes either through the title fill and the title dialog or
 * through the article fill, and is then posted. The fills read the voucher's price groups and
 * surcharge and work on the current record of the line table, so quantity and price group must be
 * on the line before they run. The title fill packs its sub-positions into a blob on the line, and
 * the unit price is later worked out from that blob. All steps share the host window's tables.
 */
#include "costing/BelegZeilen.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/BelegSaetze.h"
#include "costing/FeldWerte.h"
#include "costing/LaborPositionen.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/InternedName.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <cmath>

bool TitelFixMenge = false;

using namespace FeldWerte;

namespace {

QString S(const char* Text)
{
    return InternedName(Text);
}

QByteArray Blob(const TDataSet& D, const char* Feld)
{
    const QVariant Wert = D.FieldByName(S(Feld)).Value();
    return Wert.isValid() ? Wert.toByteArray() : QByteArray();
}

void BlobSetzen(TDataSet& D, const char* Feld, const QByteArray& Wert)
{
    D.FieldByName(S(Feld)).SetValue(Wert);
}

// A price group outside 0 to 9 has no price field; it takes the nearest one.
QString PreisFeld(int PrGruppe)
{
    return S("Preis") + QString::number(std::clamp(PrGruppe, 0, 9));
}

// The hourglass while the rebuild runs.
struct Sanduhr {
    Sanduhr()
    {
        // Override cursors form a stack in Qt, so a restore must match a set. Without a
        // QApplication none is set, and Aktiv tells the destructor to leave the stack alone.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            Aktiv = false;
    }
    ~Sanduhr()
    {
        if (Aktiv)
            QApplication::restoreOverrideCursor();
    }
    bool Aktiv = true;
};

// Opens a table for the time of a step and leaves it as it found it.
struct Geoeffnet {
    // The open state is noted before Open, so the destructor closes only a table that this object
    // opened itself.
    explicit Geoeffnet(TDataSet& T) : Tabelle(T), War(T.Active())
    {
        if (!War)
            Tabelle.Open();
    }
    ~Geoeffnet()
    {
        if (!War)
            Tabelle.Close();
    }
    TDataSet& Tabelle;
    bool War;
};

// A title fill runs once at a time: an event of the line table that calls
// it again while it runs finds it busy.
bool TitelFuelltGerade = false;

}  // namespace

// ---------------------------------------------------------------------------
// Rebuild

bool TBelegZeilen::BuildVoucherLines()
{
    // Without a plan session the method leaves before the lines are emptied, so the existing ones
    // stay as they are.
    TPlanSitzung* Sitzung = PlanSitzung;
    if (!Sitzung)
        return true;
    Sanduhr Uhr;
    TTempTable& Zeilen = H.tblBTZeilen;
    Zeilen.DisableControls();
    // Turns the controls back on through a destructor, so they also come back when a position
    // throws halfway through the rebuild.
    struct Fortsetzen {
        TDataSet& D;
        ~Fortsetzen() { D.EnableControls(); }
    } Ende{Zeilen};
    TempTabelleLeeren(Zeilen);

    // Voucher type 1 is a credit note, and its quantities are negated on the lines. Without an
    // open, filled voucher table the quantities keep their sign.
    const bool Gutschrift = H.tblBelege.Active() && !H.tblBelege.IsEmpty() && Int(H.tblBelege, "BelegTyp") == 1;
    TTempTable& Pos = Sitzung->tblTPos;
    if (!Pos.Active()) {
        TPosFelderAnlegen(Pos);
        Pos.Open();
    }
    for (Pos.First(); !Pos.Eof(); Pos.Next())
        PositionUebernehmen(Pos, Gutschrift);

    TTable& Artikel = H.tblArtikel;
    Artikel.Close();
    Artikel.SetTableName(S("ARTIKEL.DB"));
    Artikel.Open();
    return true;
}

// Splits the cost bearer code into a group and a patient-only mark: 203 gives Sonder 3 with
// NurPatient 1, while 3 gives Sonder 3 and leaves NurPatient unwritten. It must run before the
// article fill, which picks its price by the PrGruppe set here.
void TBelegZeilen::Gruppen(TDataSet& Pos)
{
    TDataSet& Z = H.tblBTZeilen;
    const int KoTr = Int(Pos, "KoTr");
    if (KoTr >= 200) {
        Setzen(Z, "Sonder", KoTr - 200);
        Setzen(Z, "NurPatient", 1);
    } else {
        Setzen(Z, "Sonder", KoTr);
    }
    Setzen(Z, "PrGruppe", Int(Pos, "PreisGruppe"));
}

// Takes one position over as a new line; positions with cost bearer 100 are left out. List 99
// marks a title, any other list is looked up in the article catalogue together with the number.
void TBelegZeilen::PositionUebernehmen(TDataSet& Pos, bool Gutschrift)
{
    if (Int(Pos, "KoTr") == 100)
        return;
    TTempTable& Z = H.tblBTZeilen;
    const QString Nummer = Text(Pos, "Nummer");
    const int Liste = Int(Pos, "Liste");
    Z.Append();
    Setzen(Z, "LNummer", Nummer);
    Setzen(Z, "Liste", Liste);
    auto Menge = [&] {
        const double M = Zahl(Pos, "Menge");
        Setzen(Z, "Menge", Gutschrift ? RoundMoney(-M) : M);
    };
    if (Liste == 99) {
        Setzen(Z, "Tech", S("TITEL"));
        // A title gets its quantity with the original sign first, because the fill may divide by
        // it. With a fixed sub-position worth 10, a quantity of 2 gives a unit price of 5, whereas
        // -2 would give -5. The sign for a credit note is therefore turned only after the fill.
        Setzen(Z, "Menge", Zahl(Pos, "Menge"));
        Gruppen(Pos);
        FillTitleLine(Nummer);
        Bearbeiten(Z);
        Setzen(Z, "Manuell", false);
        if (Gutschrift)
            Menge();
        TitelDialog();
    } else if (H.tblArtikel.FindKey({Liste, Nummer})) {
        // The successful FindKey leaves the catalogue on the article, and the fill reads that
        // record, so nothing may move the cursor in between.
        Gruppen(Pos);
        FillArticleLine();
        Setzen(Z, "Manuell", false);
        Menge();
    } else {
        // An unknown article still yields a line with its number, list and this text, so the
        // position stays visible. Quantity and price are not set.
        Setzen(Z, "Bezeichnung", S("Leistung nicht gefunden"));
    }
    // The title dialog works on this same line and may have ended the edit already, so the post
    // depends on the state.
    if (Bearbeitet(Z))
        Z.Post();
    if (H.dsBTZeilen.DataSet() != &Z)
        H.dsBTZeilen.SetDataSet(&Z);
}

// With optional sub-positions switched on, the dialog first offers them; only
// when it did not open does it check the technicians.
void TBelegZeilen::TitelDialog()
{
    TPlanSitzung* Sitzung = PlanSitzung;
    if (!Sitzung)
        return;
    TDataSet& Zeilen = H.tblBTZeilen;
    auto Ausfuehren = [&](bool TechnikerPruefen, bool WahlAnbieten) {
        return Sitzung->Dialoge.Zeigen(S("TdlgTitelBeleg"), [&](TPlanDialog& D) {
            if (auto* Titel = dynamic_cast<TTitelBelegDialog*>(&D))
                Titel->Vorbereiten(Zeilen, TechnikerPruefen, WahlAnbieten);
        });
    };
    // The first run offers the optional sub-positions. The answer mrCancel leads to the second
    // run, which checks the technicians; with the setting off, only that second run takes place.
    if (!Settings.PlanWahlpos || Ausfuehren(false, true) == mrCancel)
        Ausfuehren(true, false);
}

// ---------------------------------------------------------------------------
// Fills

bool TBelegZeilen::Aufschlag(int Kenner, double& Zuschlag) const
{
    // Zuschlag receives the voucher's percentage even when the answer is false, so callers must go
    // by the return value. Only articles with Kenner 0 are raised, and only by a percentage that
    // is not zero.
    const TDataSet& B = H.tblBelege;
    Zuschlag = B.Active() && !B.IsEmpty() ? Zahl(B, "Zuschlag") : 0.0;
    return Kenner == 0 && B.Active() && !B.IsEmpty() && Int(B, "ZuschlagAuf") == 1 && IsNonZeroAmount(Zuschlag);
}

double TBelegZeilen::ArtikelPreis(int PrGruppe) const
{
    return H.tblArtikel.FieldByName(PreisFeld(PrGruppe)).AsFloat();
}

void TBelegZeilen::FillTitleLine(const QString& Titel)
{
    if (TitelFuelltGerade)
        return;
    TitelFuelltGerade = true;
    // Frees the busy flag on each way out, including the early return for an unknown title and an
    // exception.
    struct Frei {
        ~Frei() { TitelFuelltGerade = false; }
    } Ende;

    TTempTable& Z = H.tblBTZeilen;
    TTable& Titelkatalog = H.tblTitel;
    TTable& TitelZeilen = H.tblTiZeil;
    Geoeffnet Kopf(Titelkatalog);
    Geoeffnet Zeilen(TitelZeilen);
    if (!Titelkatalog.FindKey({Titel})) {
        MessageBeep(TBeepKind::Warning);
        ShowMessage(S("Titel [") + Titel + S("] nicht vorhanden!"));
        return;
    }
    Bearbeiten(Z);
    Setzen(Z, "LNummer", Text(Titelkatalog, "Nummer"));
    Setzen(Z, "Bezeichnung", Text(Titelkatalog, "Bezeichnung"));
    Setzen(Z, "Zusatz", Titelkatalog.FieldByName(S("Zusatz")).Value());
    Setzen(Z, "Tech", S("TITEL"));
    Setzen(Z, "Abteilung", 0);
    Setzen(Z, "Typ", 0);

    int Sonder = Int(Z, "Sonder");
    if (Sonder < 0)
        Sonder = 0;
    // The title's own Privat value counts only when the line brings no group of its own, and only
    // below 9. A line with Sonder 3 keeps 3, whatever the catalogue says.
    const TField& Privat = Titelkatalog.FieldByName(S("Privat"));
    if (Sonder == 0 && !Privat.IsNull() && Privat.AsInteger() < 9)
        Sonder = Privat.AsInteger();
    Setzen(Z, "Sonder", Sonder);
    const TDataSet& B = H.tblBelege;
    const bool Beleg = B.Active() && !B.IsEmpty();
    // Groups 2 to 6 use the voucher's private price group, the others its normal one, and without
    // a voucher it is 0. This replaces the PrGruppe that Gruppen took from the position.
    const int PrGruppe = !Beleg ? 0 : Int(B, Sonder >= 2 && Sonder <= 6 ? "PreisPrivat" : "Preis");
    Setzen(Z, "PrGruppe", PrGruppe);

    double P = 0, Zeit = 0;
    TitelZeilen.First();
    if (!TitelZeilen.Eof()) {
        std::vector<TTitelPositionSatz> Saetze;
        for (; !TitelZeilen.Eof(); TitelZeilen.Next()) {
            TTitelPositionSatz Satz;
            Satz.FunAest = Int(TitelZeilen, "FunAest");
            Satz.Liste = Int(TitelZeilen, "Liste");
            Satz.Nummer = Text(TitelZeilen, "Nummer");
            Satz.Menge = Zahl(TitelZeilen, "Menge");
            Satz.Techniker = Text(TitelZeilen, "Techniker");
            Satz.FixMenge = TitelZeilen.FieldByName(S("FixMenge")).AsBoolean();
            if (Satz.FixMenge)
                TitelFixMenge = true;
            // A sub-position whose article is missing stays visible with
            // empty text and zero amounts, so the title dialog can complete it.
            double Listenpreis = 0, ArtikelZeit = 0, Zuschlag = 0;
            bool MitAufschlag = false;
            if (H.tblArtikel.FindKey({Satz.Liste, Satz.Nummer})) {
                Satz.Typ = Int(H.tblArtikel, "Kenner");
                Listenpreis = ArtikelPreis(PrGruppe);
                ArtikelZeit = Zahl(H.tblArtikel, "Zeitwert");
                MitAufschlag = Aufschlag(Satz.Typ, Zuschlag);
                Satz.Preis = RoundMoney(Listenpreis);
                if (MitAufschlag)
                    Satz.Preis = RoundMoney(Satz.Preis + Satz.Preis * Zuschlag / 100);
                Satz.Zeitwert = RoundMoney(ArtikelZeit);
                Satz.Bezeichnung = Text(H.tblArtikel, "Bezeichnung");
                Satz.Abteilung = Int(H.tblArtikel, "Abteilung");
                Satz.ErloesKonto = Int(H.tblArtikel, "Erloeskonto");
            }
            // Sub-positions skipped here or by the type check below reach neither the totals nor
            // the blob, so the title dialog does not get them from this fill.
            if (Satz.FunAest != 0)
                continue;
            const int Art = Satz.Typ;
            if (Art != 0 && Art != 1 && Art != 3 && Art != 5 && Art >= 0)
                continue;
            // The time total adds the catalogue value before rounding and rounds after each step,
            // while the record keeps the rounded value.
            Zeit = RoundMoney(Zeit + ArtikelZeit * Satz.Menge);
            Satz.PreisGezaehlt = true;
            // A surcharge of 10 on a list price of 50 with quantity 2 adds 110. Type 5, and type 1
            // in department 3, add their time but no price, which PreisGezaehlt records.
            if (Art == 0 && MitAufschlag)
                P = RoundMoney(P + Satz.Menge * Listenpreis * (1 + Zuschlag / 100));
            else if (Art == 5 || (Art == 1 && Satz.Abteilung == 3))
                Satz.PreisGezaehlt = false;
            else
                P = RoundMoney(P + Listenpreis * Satz.Menge);
            Saetze.push_back(Satz);
        }
        BlobSetzen(Z, "Titel", SaetzeSchreiben(Saetze));
    }

    // With a fixed quantity the unit price depends on the line's quantity, so the plain sums do
    // not fit. TitleLinePrice reads the blob from the line, which is why the blob is written
    // first. The time call then works on the records as the price call left them.
    if (TitelFixMenge && IsNonZeroAmount(Zahl(Z, "Menge"))) {
        const double Preis = TitleLinePrice(true);
        const double Zeitwert = TitleLinePrice(false);
        Setzen(Z, "Preis", Preis);
        Setzen(Z, "Zeitwert", Zeitwert);
    } else {
        Setzen(Z, "Preis", P);
        Setzen(Z, "Zeitwert", Zeit);
    }
    // Stores the line and goes straight back into edit, so that the caller can go on setting
    // fields.
    if (Bearbeitet(Z)) {
        Z.Post();
        Z.Edit();
    }
}

// Fills the current line from the article the catalogue stands on. The caller must have found the
// article and set the line's price group.
void TBelegZeilen::FillArticleLine()
{
    TDataSet& Z = H.tblBTZeilen;
    TTable& A = H.tblArtikel;
    Bearbeiten(Z);
    Setzen(Z, "LNummer", Text(A, "Nummer"));
    for (const char* Feld : {"Menge", "Bezeichnung", "Preis"})
        Z.FieldByName(S(Feld)).SetReadOnly(false);
    Setzen(Z, "Liste", Int(A, "Liste"));
    Setzen(Z, "Zusatz", A.FieldByName(S("Zusatz")).Value());
    Setzen(Z, "Bezeichnung", Text(A, "Bezeichnung"));
    const int Kenner = Int(A, "Kenner");
    Setzen(Z, "Typ", Kenner);
    Setzen(Z, "Versand", Kenner == 0 && A.FieldByName(S("Versand")).AsBoolean());
    // Only types 0 and 1 carry a revenue account; for the others the field is cleared, so no
    // earlier value stays on the line.
    if (Kenner == 0 || Kenner == 1)
        Setzen(Z, "ErloesKonto", A.FieldByName(S("Erloeskonto")).Value());
    else
        Z.FieldByName(S("ErloesKonto")).Clear();
    double Preis = ArtikelPreis(Int(Z, "PrGruppe"));
    double Zuschlag = 0;
    if (Aufschlag(Kenner, Zuschlag))
        Preis = RoundMoney(Preis + Preis * Zuschlag / 100);
    Setzen(Z, "Preis", Preis);
    Setzen(Z, "Zeitwert", A.FieldByName(S("Zeitwert")).Value());
    Setzen(Z, "Abteilung", A.FieldByName(S("Abteilung")).Value());
    if (A.FieldByName(S("TechSplit")).AsBoolean())
        Setzen(Z, "Tech", S("SPLIT"));

    TTable& Split = H.tblArtSplit;
    // Without split rows the method returns and leaves the TeSplit blob untouched; Geoeffnet
    // restores the table's open state either way.
    Geoeffnet Offen(Split);
    Split.First();
    if (Split.Eof())
        return;
    std::vector<TTechnikerSplitSatz> Saetze;
    for (; !Split.Eof(); Split.Next()) {
        TTechnikerSplitSatz Satz;
        Satz.LNummer = Text(Split, "LNummer");
        Satz.Bezeichnung = Text(Split, "Bezeichnung").left(30);
        Satz.SplitSatz = Zahl(Split, "SplitSatz");
        // Keeps the department within 0 to 9, so 12 is stored as 9 and -1 as 0.
        Satz.Abteilung = std::clamp(Int(Split, "Abteilung"), 0, 9);
        Satz.Techniker = Text(Split, "Techniker");
        Satz.LListe = Int(Split, "LListe");
        Saetze.push_back(Satz);
    }
    BlobSetzen(Z, "TeSplit", SaetzeSchreiben(Saetze));
}

// ---------------------------------------------------------------------------
// Unit price of a title line

double TBelegZeilen::TitleLinePrice(bool WantPrice)
{
    TTempTable& Z = H.tblBTZeilen;
    // A freshly appended line that is not posted yet also counts, even if the table is otherwise
    // empty. A zero quantity below ends with 0, which keeps the division defined.
    if (!Z.Active() || (Z.IsEmpty() && !Bearbeitet(Z)))
        return 0;
    const double L = Zahl(Z, "Menge");
    if (!IsNonZeroAmount(L))
        return 0;
    const QByteArray Daten = Blob(Z, "Titel");
    std::vector<TTitelPositionSatz> Saetze = TitelSaetzeLesen(Daten);

    double T = 0;
    int Groesster = -1;
    double GroessterWert = 0;
    for (size_t i = 0; i < Saetze.size(); ++i) {
        const TTitelPositionSatz& R = Saetze[i];
        double v = 0;
        if (R.Typ == 0 || R.Typ == 1 || R.Typ == 3 || R.Typ == 5) {
            // A fixed quantity counts once for the line, any other is multiplied by the line's
            // quantity. With L 3, quantity 2 and value 5 that makes 10 when fixed and 30 when not.
            if (!WantPrice)
                v = R.FixMenge ? RoundMoney(R.Zeitwert * R.Menge) : RoundMoney(L * R.Zeitwert * R.Menge);
            else if (R.Typ == 3 || R.Typ == 5 || (R.Typ == 1 && R.Abteilung == 3))
                v = 0;
            else
                v = R.FixMenge ? RoundMoney(R.Menge * R.Preis) : RoundMoney(L * R.Menge * R.Preis);
        }
        T = RoundMoney(T + v);
        // Looks for the fixed sub-position with the largest amount, since a cent weighs least
        // there. On a tie the first one stays; if none is fixed, the first record is used.
        if (R.FixMenge && (Groesster < 0 || std::fabs(v) > GroessterWert)) {
            Groesster = int(i);
            GroessterWert = std::fabs(v);
        }
    }
    const double U = RoundMoney(T / L);
    if (Saetze.empty())
        return U;
    if (Groesster < 0)
        Groesster = 0;
    // For example, with rounding to cents, quantity 3 and a sum of 10.00 give a unit price of
    // 3.33. Three times that is 9.99, so D is -0.01.
    const double D = RoundMoney(RoundMoney(L * U) - T);
    // A damaged blob with an incomplete last record is left as it is: a
    // record appended behind the fragment would shift every later one.
    if (!IsNonZeroAmount(D) || !GanzeSaetze(Daten, TTitelPositionSatz::Groesse))
        return U;

    TTitelPositionSatz& R = Saetze[size_t(Groesster)];
    double& Wert = WantPrice ? R.Preis : R.Zeitwert;
    // At quantity 1 the difference goes straight into the value: a fixed 10.00 becomes 9.99.
    if (std::fabs(R.Menge - 1) < 1e-9) {
        Wert = RoundMoney(Wert + D);
    } else {
        // At other quantities a change to the value would count several times, so one unit is
        // split off to carry the difference. Fixed 2 times 5.00 becomes 1 times 5.00 and 1 times
        // 4.99.
        TTitelPositionSatz Kopie = R;
        double& KopieWert = WantPrice ? Kopie.Preis : Kopie.Zeitwert;
        KopieWert = RoundMoney(KopieWert + D);
        Kopie.Menge = 1;
        R.Menge = R.Menge - 1;
        Saetze.push_back(Kopie);
    }
    // Posts only when the edit was begun here; a caller in the middle of a fill keeps its open
    // edit.
    const bool WarBearbeitet = Bearbeitet(Z);
    Bearbeiten(Z);
    BlobSetzen(Z, "Titel", SaetzeSchreiben(Saetze));
    if (!WarBearbeitet)
        Z.Post();
    return U;
}
