#pragma once
// The sums and checks of the costing windows (practice positions, fixed
// allowances), as plain functions: the windows read their controls, call
// these and show the result.
#include "lib/jximports/controls/Colors.h"

#include <QString>
#include <QVariant>

#include <optional>

class TDataSet;

// The display order of the practice positions and their primary order.
extern const QString ZaPosAnzeigeIndex;
extern const QString ZaPosPrimaerIndex;

// The practice page's totals over the rows the filter lets through.
struct TZaPosSummen {
    double Kasse = 0, Privat = 0, Abzug = 0;
    double Gesamt() const { return Kasse + Privat + Abzug; }
};
TZaPosSummen ZaPosSummieren(TDataSet& ZaPos);

// The subsidy the window shows under its pages: the rows' allowance sum
// (each row RoundMoney(Festzuschuss x Menge)) at the insurer's share, as a
// negative amount.
double FestzuschussAnteil(double ZeilenSumme, double PatAnteil);
// Laboratory plus practice plus the (negative) subsidy; never below 0.
double PatientenAnteil(double Labor, double Praxis, double Festzuschuss);

// The three red rules of a practice-position cell.
struct TZaPosZeile {
    int KoTr = 0;
    std::optional<double> Faktor;  // empty for material
    bool Manuell = false, Changed = false;
};
bool ZaPosZelleRot(const QString& Feld, const TZaPosZeile& Zeile, double PunktwertPrivat);

// The cost-bearer kind of a service taken from the search: by the price
// list's Privat when the list is known (2 private, 0 statutory), else 2
// for list 0 and 0 for any other.
int ZaArtikelKoTr(int Liste, std::optional<bool> ListePrivat);

// What Ctrl+Del does to a row: a generated row with a quantity is set to 0,
// a manual row or one already at 0 is deleted.
enum class TEntfernen { Nullen, Loeschen };
TEntfernen StrgEntf(bool Manuell, double Menge);

// The allowance of a class at the bonus levels of 20 % and 30 % and for
// hardship (shares 60, 65 and 100 of the doubled allowance).
struct TBonusBetraege {
    double FZ60 = 0, FZ65 = 0, FZ100 = 0;
};
TBonusBetraege BonusBetraege(double Festzuschuss);

// The background of a catalogue row in the fixed-allowance window: aqua
// when the voucher uses the class, red while that row is highlighted.
std::optional<TColor> RVZeileHintergrund(bool Verwendet, bool Markiert);
