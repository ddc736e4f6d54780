#pragma once
// The costing run of the plan screen and the sums it leaves in tSu.DB: the
// laboratory amounts from the voucher totals, the practice amounts from the
// practice positions, the insurer's fixed subsidy, the patient's share and
// the monthly instalment when the patient finances it. Works on the plan
// session's cursors; the screen's handlers call it through the session.
#include <QString>
#include <QStringList>

#include <optional>

class TDataSet;
class TPlanSitzung;

// The laboratory amounts of the voucher totals the run copies.
struct TBelegBrutto {
    double KasseBrutto = 0, PrivatBrutto = 0, MaterialBrutto = 0, GesamtBrutto = 0;
    // Services with their surcharge, and the material, before VAT.
    double GesamtNetto = 0;
};

class TPlanSummen {
public:
    explicit TPlanSummen(TPlanSitzung& S) : Sitzung(S) {}

    void SummenBerechnen();
    void PraxisSummenBerechnen();
    void FestzuschussBerechnen();
    // The monthly instalment of the amount over the voucher's term.
    double RateBerechnen(double Betrag);
    // The effective annual interest stored for a term; none when the term
    // is not in the list.
    std::optional<double> KreditZins(int Laufzeit);
    // The term list's items, "Keine"#9"0" first.
    QStringList Laufzeiten();
    void LaufzeitenFuellen();

    void TtblSummenCalcFields(TDataSet& DataSet);
    void tblPRVCalcFields(TDataSet& DataSet);

    // The handlers of the term, credit and share controls.
    void luLaufzeitCloseUp(int Laufzeit);
    void btnKreditClick();
    void cbKasseCloseUp(bool Geaendert);
    void cbKasseAfterUpdateField();

    // The lists of the share and point-value combos (the values of KassAnt
    // and Praxis), a value chosen from one of them into the voucher field it
    // is bound to, and a share typed into the share combo.
    void AuswahlListenFuellen();
    void AuswahlUebernehmen(const QString& Feld, const QString& Text);
    void KassenanteilEingeben(const QString& Text);

    // The practice-positions window as both runs open it: filtered to the
    // level, captioned with the level's text; shown modally only when asked.
    // Returns the window's result, 0 when it was not shown.
    int PraxisFensterOeffnen(bool Zeigen, bool DruckenVerbergen);

private:
    TPlanSitzung& Sitzung;
};

// A subsidy row's amount as the allowance window shows it: the allowance at
// the insurer's share, rounded to the cent, times the quantity, rounded
// again. The window's total is the stored subsidy (FestzuschussAnteil of the
// rows' allowance sum), which rounds once for all rows, so the rows may add
// up to a cent or so more or less than the total.
double FestzuschussZeile(double Menge, double Zuschuss, double Kassenanteil);
// The fixed-allowance rows of the booking's voucher (tblPRV, level 0):
// the sum of RoundMoney(Menge × Festzuschuss); the cursor is left as found.
double FestzuschussZeilenSumme(TPlanSitzung& Z);
// The text of the instalment panel for an instalment.
QString RatenText(double Rate);
