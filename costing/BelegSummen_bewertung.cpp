// The job evaluation page's operations on the voucher totals: the chart's
// lines, the target amount from the track bar or a grade, and re-pricing the
// voucher to the target or back to the list prices.
#include "costing/BelegSummen.h"

#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "costing/BelegSaetze.h"
#include "costing/FeldWerte.h"
#include "platform/engine/InternedName.h"

#include <algorithm>
#include <cmath>

using namespace FeldWerte;

namespace {

QString S(const char* Text)
{
    return InternedName(Text);
}

// A price group outside 0 to 9 takes the nearest price field.
QString PreisFeld(int PrGruppe)
{
    return S("Preis") + QString::number(std::clamp(PrGruppe, 0, 9));
}

bool IstTitel(const TDataSet& Z)
{
    return Z.FieldByName(S("Tech")).AsString() == S("TITEL");
}

// Deposits, texts and material of department 3 are never charged on the
// voucher, so they add nothing to a title's line price.
bool TraegtPreis(const TTitelPositionSatz& R)
{
    return R.Typ != 3 && R.Typ != 5 && !(R.Typ == 1 && R.Abteilung == 3);
}

// Runs Schritt on every voucher line with the lines' controls off and posts
// each line it put into edit.
template <class F>
void JedeZeile(TTempTable& Zeilen, F&& Schritt)
{
    if (!Zeilen.Active())
        return;
    if (Bearbeitet(Zeilen))
        Zeilen.Post();
    Zeilen.DisableControls();
    struct Fortsetzen {
        TDataSet& D;
        ~Fortsetzen() { D.EnableControls(); }
    } Ende{Zeilen};
    for (Zeilen.First(); !Zeilen.Eof(); Zeilen.Next()) {
        Schritt();
        if (Bearbeitet(Zeilen))
            Zeilen.Post();
    }
}

}  // namespace

TBelegSummen::TKurven TBelegSummen::Kurven(double M, double Position) const
{
    const double V = ParamWert(S("VariablerAnteil"));
    const double F = RoundMoney(Wert("SelbstKosten") * 0.01 * (100 - V));
    const double GesamtMaterial = Wert("GesamtMaterial");
    const double W = RoundMoney((M - GesamtMaterial - Wert("Kulanz") - Wert("Reklamation")) * 0.01 * V);
    const double Sockel = Wert("MaterialSelbstKosten") + F;
    TKurven K;
    K.Series1 = {QPointF(0, 0), QPointF(M, M)};
    K.Series2 = {QPointF(0, Sockel), QPointF(GesamtMaterial, Sockel), QPointF(M, Sockel + W)};
    K.Series3 = {QPointF(Position, 0), QPointF(Position, M)};
    return K;
}

void TBelegSummen::ZielSetzen(double NettoBetrag)
{
    if (!Bearbeitet(tSum))
        tSum.Edit();
    Setzen("NettoBetrag", NettoBetrag);
    CalcJobEvaluation();
    tSum.Post();
}

bool TBelegSummen::ZielAusNote(int Stufe)
{
    const double a = 100 - ParamWert(QStringLiteral("Kalk_%1").arg(Stufe));
    if (!IsNonZeroAmount(a))
        return false;
    if (!Bearbeitet(tSum))
        tSum.Edit();
    Setzen("NettoBetrag", RoundMoney((Wert("MaterialSelbstKosten") + Wert("FixKosten")) * 100 / a));
    return true;
}

int TBelegSummen::Skalenziel() const
{
    return int(std::lround(Wert("NettoBetrag")));
}

void TBelegSummen::TitelNeuBepreisen(const std::function<void(TTitelPositionSatz&)>& Aendern)
{
    TTempTable& Z = H.tblBTZeilen;
    TField& Feld = Z.FieldByName(S("Titel"));
    const QVariant Alt = Feld.Value();
    QByteArray Blob = Alt.isValid() ? Alt.toByteArray() : QByteArray();
    constexpr int Groesse = TTitelPositionSatz::Groesse;
    // Each whole record goes back to its own place; a damaged tail stays as it was.
    double Preis = 0;
    bool Fix = false;
    for (int Offset = 0; Offset + Groesse <= Blob.size(); Offset += Groesse) {
        TTitelPositionSatz R = TTitelPositionSatz::Dekodieren(Blob, Offset);
        Aendern(R);
        Blob.replace(Offset, Groesse, R.Kodieren());
        if (TraegtPreis(R))
            Preis = RoundMoney(Preis + RoundMoney(R.Preis * R.Menge));
        Fix = Fix || R.FixMenge;
    }
    Feld.SetValue(Blob);
    if (Fix && IsNonZeroAmount(Zahl(Z, "Menge")))
        Preis = H.TitleLinePrice(true);
    Z.FieldByName(S("Preis")).SetAsFloat(Preis);
}

void TBelegSummen::Berechnen()
{
    const double Alt = Wert("NettoBetrag") - Wert("MaterialKosten");
    RecalcTotals();
    const double Neu = Wert("NettoBetrag") - Wert("MaterialKosten");
    if (IsNonZeroAmount(Neu - Alt)) {
        const double f = Neu == 0 ? 1.0 : Alt / Neu;
        TTempTable& Z = H.tblBTZeilen;
        JedeZeile(Z, [&] {
            if (Int(Z, "Typ") != 0 || Int(Z, "Sonder") > 6)
                return;
            Z.Edit();
            if (IstTitel(Z)) {
                TitelNeuBepreisen([f](TTitelPositionSatz& R) {
                    if (R.Typ == 0)
                        R.Preis = RoundMoney(R.Preis * f);
                });
            } else {
                Z.FieldByName(S("Preis")).SetAsFloat(RoundMoney(Zahl(Z, "Preis") * f));
            }
        });
    }
    RecalcTotals();
}

void TBelegSummen::Zuruecksetzen()
{
    TTempTable& Z = H.tblBTZeilen;
    TTable& A = H.tblArtikel;
    if (!A.Active())
        A.Open();
    JedeZeile(Z, [&] {
        const QString Feld = PreisFeld(Int(Z, "PrGruppe"));
        if (IstTitel(Z)) {
            Z.Edit();
            TitelNeuBepreisen([&](TTitelPositionSatz& R) {
                if (A.FindKey({R.Liste, R.Nummer}))
                    R.Preis = A.FieldByName(Feld).AsFloat();
            });
        } else if (A.FindKey({Int(Z, "Liste"), Z.FieldByName(S("LNummer")).AsString()})) {
            Z.Edit();
            Z.FieldByName(S("Preis")).SetAsFloat(A.FieldByName(Feld).AsFloat());
        }
    });
    RecalcTotals();
}
