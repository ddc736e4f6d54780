/*
 * Works out the amounts, colours and delete choices of the costing windows from plain values. Only
 * ZaPosSummieren touches a table, and it moves that table's cursor to the end. Subsidies are
 * negative here, so PatientenAnteil adds them.
 */
#include "costing/KostenFensterRegeln.h"

#include "core/PrGlobal.h"
#include "platform/engine/TDataSet.h"

#include <cmath>

namespace {

double Wert(const TDataSet& T, const char* Feld)
{
    return T.FieldByName(QLatin1String(Feld)).AsFloat();
}

}  // namespace

const QString ZaPosAnzeigeIndex = QStringLiteral("PlanungNr;Sort;Kenner;Liste;Nummer;KoTr;Manuell;Abdingung;Counter");
const QString ZaPosPrimaerIndex = QStringLiteral("PlanungNr;Liste;Nummer;KoTr;Manuell;Abdingung;Counter");

TZaPosSummen ZaPosSummieren(TDataSet& ZaPos)
{
    TZaPosSummen S;
    if (!ZaPos.Active())
        return S;
    for (ZaPos.First(); !ZaPos.Eof(); ZaPos.Next()) {
        S.Kasse += Wert(ZaPos, "WertKasse");
        S.Privat += Wert(ZaPos, "WertPrivat");
        S.Abzug += Wert(ZaPos, "WertAbzug");
    }
    return S;
}

double FestzuschussAnteil(double ZeilenSumme, double PatAnteil)
{
    // A row sum of 100 at a share of 60 gives 60 x (100 x -2 x 0.01) = -120.
    return RoundMoney(PatAnteil * (ZeilenSumme * -2.0 * 0.01));
}

double PatientenAnteil(double Labor, double Praxis, double Festzuschuss)
{
    const double Anteil = RoundMoney(Labor + Praxis + Festzuschuss);
    // 300 + 200 - 120 leaves 380; a subsidy above the costs leaves 0.
    return Anteil < 0 ? 0 : Anteil;
}

bool ZaPosZelleRot(const QString& Feld, const TZaPosZeile& Zeile, double PunktwertPrivat)
{
    const QString F = Feld.toUpper();
    // The tolerance keeps rounding noise from colouring the cell; an empty factor is compared as
    // 0.
    if (F == QLatin1String("FAKTOR") && Zeile.KoTr > 1 &&
        std::fabs(Zeile.Faktor.value_or(0) - PunktwertPrivat) > 1e-9)
        return true;
    if ((F == QLatin1String("NUMMER") || F == QLatin1String("BEZEICHNUNG")) && Zeile.Manuell)
        return true;
    return (F == QLatin1String("MENGE") || F == QLatin1String("FAKTOR")) && Zeile.Changed;
}

int ZaArtikelKoTr(int Liste, std::optional<bool> ListePrivat)
{
    if (ListePrivat)
        return *ListePrivat ? 2 : 0;
    return Liste == 0 ? 2 : 0;
}

TEntfernen StrgEntf(bool Manuell, double Menge)
{
    return !Manuell && IsNonZeroAmount(Menge) ? TEntfernen::Nullen : TEntfernen::Loeschen;
}

TBonusBetraege BonusBetraege(double F)
{
    // An allowance of 100 gives 120, 130 and 200.
    return {RoundMoney(F * 0.02 * 60), RoundMoney(F * 0.02 * 65), RoundMoney(F * 2)};
}

std::optional<TColor> RVZeileHintergrund(bool Verwendet, bool Markiert)
{
    if (!Verwendet)
        return std::nullopt;
    return Markiert ? clRed : clAqua;
}
