/*
 * Sums the voucher lines of the host window into one record, split by cost bearer, and derives
 * surcharge, VAT, plan amounts and the job evaluation from it. The constructor builds both working
 * tables, copies the departments and runs CalcTotals. One pass over the lines collects plain sums
 * in a Summen value, and the later steps write to tSum and read each other's results back from it,
 * so their order matters. Along the way the pass adds working time to the departments in tKalk.
 * LaborBrutto uses the same pass and rounding helpers without a calculator, which keeps its gross
 * amounts in step with the record.
 */
#include "costing/BelegSummen.h"

#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "costing/BelegSaetze.h"
#include "costing/PlanSummen.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/InternedName.h"

#include <algorithm>

namespace {

QString S(const char* Text)
{
    return InternedName(Text);
}

// A record being inserted counts as edited too. Callers use this to avoid a second Edit on an open
// record and to post pending entries before moving the cursor.
bool Bearbeitet(const TDataSet& D)
{
    return D.State() == dsEdit || D.State() == dsInsert;
}

// With no open voucher or an empty table each field reads as 0. The VAT rate and the surcharge are
// then 0, so gross equals net.
double BelegFeld(const TfrmMain& Host, const char* Feld)
{
    const TDataSet& B = Host.tblBelege;
    return B.Active() && !B.IsEmpty() ? B.FieldByName(S(Feld)).AsFloat() : 0.0;
}

double Mwst(double Betrag, double Satz)
{
    return RoundMoney(Betrag * 0.01 * Satz);
}

// Only the tax is rounded here and the net is taken as it comes, unlike MaterialBrutto, which
// rounds the finished sum.
double Brutto(double Netto, double Satz)
{
    return Netto + Mwst(Netto, Satz);
}

// The material's VAT is rounded together with the material, not on its own.
double MaterialBrutto(double Material, double Satz)
{
    return RoundMoney(Material + Material * 0.01 * Satz);
}

// Amounts to be added to the services: a negative surcharge gives negative amounts and so acts as
// a discount.
struct TRabatte {
    double Kasse = 0, Privat = 0;
};

// The voucher's surcharge on the services of each cost bearer, when it puts
// the surcharge there; nothing otherwise.
TRabatte Rabatte(const TfrmMain& Host, double KasseLeistung, double PrivatLeistung)
{
    const double Zuschlag = BelegFeld(Host, "Zuschlag");
    // The surcharge goes on the services only while ZuschlagAuf is 0. Example: services of 200
    // with a surcharge of -5 give 200 * 0.01 * -5 = -10. Material is never part of the base.
    if (BelegFeld(Host, "ZuschlagAuf") != 0 || !IsNonZeroAmount(Zuschlag))
        return {};
    return {RoundMoney(KasseLeistung * 0.01 * Zuschlag), RoundMoney(PrivatLeistung * 0.01 * Zuschlag)};
}

// Every field of the sum record; the amounts display "0,.00", the percentages "0,.00 %".
const char* const Betraege[] = {
    "KassenplanLeistung", "KassenplanRabatt", "KassenplanMaterial", "KassenplanNetto", "KassenplanMwst",
    "KassenplanBrutto", "KasseLeistung", "KasseRabatt", "KasseMaterial", "KasseNetto", "KasseMwst", "KasseBrutto",
    "PrivatLeistung", "PrivatRabatt", "PrivatMaterial", "PrivatNetto", "PrivatMwst", "PrivatBrutto",
    "GesamtLeistung", "GesamtRabatt", "GesamtMaterial", "GesamtNetto", "GesamtMwst", "GesamtBrutto",
    "KasseNettoLab", "KasseMwstLab", "KasseBruttoLab", "PrivatNettoLab", "PrivatMwstLab", "PrivatBruttoLab",
    "GesamtNettoLab", "GesamtMwstLab", "GesamtBruttoLab", "MaterialBrutto", "BezKasse", "PraxisKasse",
    "PraxisPrivat", "PraxisMaterial", "PraxisGesamt", "Festzuschuss", "Festzuschuss01", "Festzuschuss02",
    "Festzuschuss03", "Festzuschuss04", "Festzuschuss05", "Festzuschuss06", "Festzuschuss07", "Festzuschuss08",
    "VersGesamt", "NettoBetrag", "GesamtZeit", "MaterialKosten", "MaterialSelbstKosten", "SelbstKosten",
    "Kulanz", "Reklamation", "FixKosten", "VariableKosten", "GesKosten", "Gewinn"};
const char* const Prozente[] = {"FestzuschussBonus", "PrMatkosten", "PrFixkosten", "PrVariableKosten",
                                "PrKulanz", "PrReklamation", "PrGesKosten", "PrGewinn"};

}  // namespace

// The running sums of one pass over the lines.
struct TBelegSummen::Summen {
    double KasseLeistung = 0, PrivatLeistung = 0, KasseMaterial = 0, PrivatMaterial = 0;
    // MaterialKosten holds material of departments up to 2 whatever its split group, so it can
    // exceed KasseMaterial plus PrivatMaterial, which leave out groups 7 and 8.
    // MaterialSelbstKosten also takes plain material lines of higher departments.
    double GesamtZeit = 0, MaterialKosten = 0, MaterialSelbstKosten = 0;
    // Filled only by Abteilung, so these three stay 0 in a pass without a calculator.
    double SelbstKosten = 0, Kulanz = 0, Reklamation = 0;

    // Split groups 0 and 1 bill the insurer, 2 to 6 privately, 7 and 8 nobody.
    void NachTraeger(int Sonder, double Wert, double& Kasse, double& Privat)
    {
        // Goodwill and complaint lines fall through both branches: their value reaches no cost
        // bearer, while their time is still costed in Abteilung.
        if (Sonder <= 1)
            Kasse += Wert;
        else if (Sonder <= 6)
            Privat += Wert;
    }
};

TBelegSummen::TBelegSummen(TfrmMain& Host, bool Bewertung) : MitBewertung(Bewertung), H(Host)
{
    // The order is fixed: the record and the department copy must exist before CalcTotals, because
    // Abteilung ignores the time of a department it does not find in tKalk.
    SummeAnlegen();
    AbteilungenKopieren();
    // The voucher's share is remembered as it stands; the totals never write
    // it, so a private voucher totalled from another window stays private.
    GemerktePatAnteil = BelegWert("PatAnteil");
    CalcTotals();
}

TBelegSummen::~TBelegSummen()
{
    tSum.Close();
}

// Creates both working tables. tSum gets its single record here, which later steps only edit,
// while tKalk starts empty.
void TBelegSummen::SummeAnlegen()
{
    tSum.SetDatabaseName(S("DuzozeZevu"));
    tSum.SetTableName(S("tSum.DB"));
    tSum.Exclusive = true;
    for (const char* Feld : Betraege) {
        TField& F = tSum.AddDataField(S(Feld), ftFloat);
        F.DisplayFormat = S("0,.00");
        F.EditFormat = S("0.00");
    }
    for (const char* Feld : Prozente)
        tSum.AddDataField(S(Feld), ftFloat).DisplayFormat = S("0,.00 %");
    tSum.AddCalcField(S("FestzuschussGesamt"), ftFloat).DisplayFormat = S("0,.00");
    // The calculated field takes its value from the member FestzuschussSumme through this handler,
    // so it is not among the fields that Setzen writes.
    tSum.OnCalcFields = [this](TDataSet& D) { tSumCalcFields(D); };
    tSum.Open();
    tSum.Append();
    tSum.Post();

    tKalk.SetDatabaseName(S("DuzozeZevu"));
    tKalk.SetTableName(S("tKalk.DB"));
    tKalk.Exclusive = true;
    tKalk.AddDataField(S("Nummer"), ftSmallint);
    tKalk.AddDataField(S("Bezeichnung"), ftString, 20);
    for (const char* Feld : {"Minuten", "Ruestzeit", "Risiko", "Gewinn", "SelbstMinute"})
        tKalk.AddDataField(S(Feld), ftFloat);
    // FindKey looks departments up by this key, both when copying them and when adding time.
    tKalk.PrimaryIndexFieldNames = S("Nummer");
    tKalk.Open();
}

// Works on a copy because Minuten is a running counter of this calculator; the department table
// itself is opened read-only.
void TBelegSummen::AbteilungenKopieren()
{
    TTable Abt;
    Abt.SetDatabaseName(S("Daruze"));
    Abt.SetTableName(S("ABTBEZ.DB"));
    Abt.ReadOnly = true;
    Abt.Open();
    for (Abt.First(); !Abt.Eof(); Abt.Next()) {
        if (tKalk.FindKey({Abt.FieldByName(S("Nummer")).AsInteger()}))
            continue;  // a department number once only
        tKalk.Append();
        for (const char* Feld : {"Nummer", "Bezeichnung", "SelbstMinute", "Ruestzeit", "Risiko", "Gewinn"})
            tKalk.FieldByName(S(Feld)).SetValue(Abt.FieldByName(S(Feld)).Value());
        // Abteilung adds to this value, so it has to start as a number at 0.
        tKalk.FieldByName(S("Minuten")).SetAsFloat(0);
        tKalk.Post();
    }
}

double TBelegSummen::Wert(const char* Feld) const
{
    return Wert(S(Feld));
}

double TBelegSummen::Wert(const QString& Feld) const
{
    return tSum.FieldByName(Feld).AsFloat();
}

void TBelegSummen::Setzen(const char* Feld, double Wert)
{
    Setzen(S(Feld), Wert);
}

void TBelegSummen::Setzen(const QString& Feld, double Wert)
{
    tSum.FieldByName(Feld).SetAsFloat(Wert);
}

double TBelegSummen::BelegWert(const char* Feld) const
{
    return BelegFeld(H, Feld);
}

// Without an open parameter record each parameter reads as 0, including the grade thresholds and
// the variable share.
double TBelegSummen::ParamWert(const QString& Feld) const
{
    const TDataSet& P = H.tblParam;
    return P.Active() && !P.IsEmpty() ? P.FieldByName(Feld).AsFloat() : 0.0;
}

void TBelegSummen::tSumCalcFields(TDataSet& D)
{
    D.FieldByName(S("FestzuschussGesamt")).SetAsFloat(FestzuschussSumme);
}

// ---------------------------------------------------------------------------

TBelegSummen::Summen TBelegSummen::ZeilenSummieren(TfrmMain& Host, TBelegSummen* Rechner,
                                                   const std::function<bool(const TDataSet&)>& Auswahl)
{
    // Static, so that LaborBrutto can run it without a calculator. With Rechner null no department
    // time is booked, and an empty Auswahl takes each line.
    TTempTable& Zeilen = Host.tblBTZeilen;
    const TOhneFolgen Still(Zeilen);
    // An open edit is posted before the cursor moves, so that the values just entered are part of
    // the sums.
    if (Bearbeitet(Zeilen))
        Zeilen.Post();
    Summen Sm;
    // With the line table closed the result is all zeros, not an error.
    if (Zeilen.Active())
        for (Zeilen.First(); !Zeilen.Eof(); Zeilen.Next())
            if (!Auswahl || Auswahl(Zeilen))
                ZeileSummieren(Zeilen, Sm, Rechner);
    return Sm;
}

TBelegBrutto TBelegSummen::LaborBrutto(TfrmMain& Host)
{
    return LaborBrutto(Host, {});
}

TBelegBrutto TBelegSummen::LaborBrutto(TfrmMain& Host, const std::function<bool(const TDataSet&)>& Auswahl)
{
    const Summen Sm = ZeilenSummieren(Host, nullptr, Auswahl);
    const TRabatte R = Rabatte(Host, Sm.KasseLeistung, Sm.PrivatLeistung);
    // Summed in the order of Mehrwertsteuer, so each amount is the very one
    // the sum record would hold.
    const double Satz = BelegFeld(Host, "MwSt_Satz");
    TBelegBrutto B;
    B.KasseBrutto = Brutto(Sm.KasseLeistung + R.Kasse, Satz);
    B.PrivatBrutto = Brutto(Sm.PrivatLeistung + R.Privat, Satz);
    B.MaterialBrutto = MaterialBrutto(Sm.KasseMaterial + Sm.PrivatMaterial, Satz);
    B.GesamtBrutto = B.KasseBrutto + B.PrivatBrutto + B.MaterialBrutto;
    // This net includes material and so corresponds to NettoBetrag in the sum record, not to its
    // GesamtNetto field, which covers services and surcharge only.
    B.GesamtNetto = Sm.KasseLeistung + R.Kasse + Sm.PrivatLeistung + R.Privat + Sm.KasseMaterial + Sm.PrivatMaterial;
    return B;
}

// Recomputes the whole record within one edit that is posted at the end. It does not clear the
// department minutes, so on a calculator that has already summed, go through RecalcTotals;
// otherwise the same time is added twice.
void TBelegSummen::CalcTotals()
{
    const TOhneFolgen Still(tKalk);
    if (!Bearbeitet(tSum))
        tSum.Edit();
    // Gross amounts are missing from the list because Mehrwertsteuer rewrites them in any case.
    // Nothing below fills service, material or surcharge of Kassenplan, so that block comes out as
    // 0.
    for (const char* Gruppe : {"Kassenplan", "Kasse", "Privat", "Gesamt"})
        for (const char* Feld : {"Leistung", "Rabatt", "Material", "Netto", "Mwst"})
            Setzen(S(Gruppe) + S(Feld), 0);

    const Summen Sm = ZeilenSummieren(H, this);

    Setzen("KasseLeistung", Sm.KasseLeistung);
    Setzen("PrivatLeistung", Sm.PrivatLeistung);
    Setzen("KasseMaterial", Sm.KasseMaterial);
    Setzen("PrivatMaterial", Sm.PrivatMaterial);
    Setzen("MaterialKosten", Sm.MaterialKosten);
    Setzen("MaterialSelbstKosten", Sm.MaterialSelbstKosten);
    Setzen("SelbstKosten", Sm.SelbstKosten);
    Setzen("Kulanz", Sm.Kulanz);
    Setzen("Reklamation", Sm.Reklamation);

    // Must come before Mehrwertsteuer, which reads the sums and surcharges back from the record.
    const TRabatte R = Rabatte(H, Sm.KasseLeistung, Sm.PrivatLeistung);
    Setzen("KasseRabatt", R.Kasse);
    Setzen("PrivatRabatt", R.Privat);
    Setzen("GesamtRabatt", RoundMoney(R.Kasse + R.Privat));
    Mehrwertsteuer(Sm);

    // Fetches the three practice amounts that PraxisGesamt adds on the next line, and the
    // Festzuschuss that CalcPatientShare needs.
    PlanSummenUebernehmen();
    Setzen("PraxisGesamt", Wert("PraxisKasse") + Wert("PraxisPrivat") + Wert("PraxisMaterial"));
    ShowSubsidies();
    CalcPatientShare();
    CalcJobEvaluation();
    tSum.Post();
}

// Sorts one line by Typ: 0 is a service or a title, 1 is material, and other types add nothing.
// Price and time are each rounded per line, for example 3 * 12.50 = 37.50, before they enter the
// sums.
void TBelegSummen::ZeileSummieren(const TDataSet& Z, Summen& Sm, TBelegSummen* Rechner)
{
    const int Typ = Z.FieldByName(S("Typ")).AsInteger();
    const int Sonder = Z.FieldByName(S("Sonder")).AsInteger();
    const double Menge = Z.FieldByName(S("Menge")).AsFloat();
    const double v = RoundMoney(Menge * Z.FieldByName(S("Preis")).AsFloat());
    const double t = RoundMoney(Menge * Z.FieldByName(S("Zeitwert")).AsFloat());
    const int Abt = Z.FieldByName(S("Abteilung")).AsInteger();
    // A title is summed from the records in its blob; the line's own price and time are not used.
    if (Typ == 0 && Z.FieldByName(S("Tech")).AsString() == S("TITEL")) {
        const QVariant Blob = Z.FieldByName(S("Titel")).Value();
        TitelSummieren(Sm, Sonder, Menge, Blob.isValid() ? Blob.toByteArray() : QByteArray(), Rechner);
    } else if (Typ == 0) {
        Sm.NachTraeger(Sonder, v, Sm.KasseLeistung, Sm.PrivatLeistung);
        Sm.GesamtZeit += t;
        if (Rechner)
            Rechner->Abteilung(Sm, Abt, t, Sonder);
    } else if (Typ == 1) {
        // Material of department 3 is not charged but still costs the laboratory: a line worth 20
        // raises only MaterialSelbstKosten.
        if (Abt <= 2) {
            Sm.MaterialKosten += v;
            Sm.NachTraeger(Sonder, v, Sm.KasseMaterial, Sm.PrivatMaterial);
        }
        Sm.MaterialSelbstKosten += v;
    }
}

// A fixed sub-position counts once, with the sign of the line; the others
// scale with the line's quantity.
void TBelegSummen::TitelSummieren(Summen& Sm, int Sonder, double L, const QByteArray& Titel, TBelegSummen* Rechner)
{
    // Example: with a line quantity of -2, a sub-position of price 10 and quantity 3 gives -30
    // when fixed and -60 when not. A quantity of 0 takes the positive sign, so fixed positions
    // still count then.
    const double s = L < 0 ? -1 : 1;
    for (const TTitelPositionSatz& R : TitelSaetzeLesen(Titel)) {
        double v, t;
        if (R.FixMenge) {
            v = RoundMoney(R.Preis * R.Menge * s);
            t = RoundMoney(R.Zeitwert * R.Menge * s);
        } else {
            v = RoundMoney(L * (R.Preis * R.Menge));
            t = RoundMoney(L * (R.Zeitwert * R.Menge));
        }
        Sm.GesamtZeit += t;
        if (R.Typ == 0) {
            Sm.NachTraeger(Sonder, v, Sm.KasseLeistung, Sm.PrivatLeistung);
        } else if (R.Typ == 1 && R.Abteilung < 3) {
            Sm.MaterialKosten += v;
            Sm.MaterialSelbstKosten += v;
            Sm.NachTraeger(Sonder, v, Sm.KasseMaterial, Sm.PrivatMaterial);
        }
        if (Rechner)
            Rechner->Abteilung(Sm, R.Abteilung, t, Sonder);
    }
}

// Set-up and risk surcharges are rounded once each; the cost stays unrounded.
void TBelegSummen::Abteilung(Summen& Sm, int Nummer, double t, int Sonder)
{
    // Time of an unknown department leaves neither minutes nor costs here, though the caller has
    // already added it to GesamtZeit.
    if (!tKalk.FindKey({Nummer}))
        return;
    // Risk is charged on the time including set-up. Example: 60 minutes with 10 % set-up and 5 %
    // risk become 66 and then 69.3, which at 1.20 per minute costs 83.16.
    const double t1 = t + RoundMoney(t * 0.01 * tKalk.FieldByName(S("Ruestzeit")).AsFloat());
    const double t2 = t1 + RoundMoney(t1 * 0.01 * tKalk.FieldByName(S("Risiko")).AsFloat());
    tKalk.Edit();
    tKalk.FieldByName(S("Minuten")).SetAsFloat(tKalk.FieldByName(S("Minuten")).AsFloat() + t2);
    tKalk.Post();
    const double Kosten = tKalk.FieldByName(S("SelbstMinute")).AsFloat() * t2;
    if (Sonder <= 6)
        Sm.SelbstKosten += Kosten;
    else if (Sonder == 7)
        Sm.Kulanz += Kosten;
    else if (Sonder == 8)
        Sm.Reklamation += Kosten;
}

// Derives net, tax and gross from amounts already in the record; only the working time comes from
// Sm.
void TBelegSummen::Mehrwertsteuer(const Summen& Sm)
{
    const double r = BelegWert("MwSt_Satz");
    auto VAT = [r](double x) { return Mwst(x, r); };
    auto Block = [&](const QString& Netto, const QString& Steuer, const QString& Gesamt, double Wert) {
        Setzen(Netto, Wert);
        Setzen(Steuer, VAT(Wert));
        Setzen(Gesamt, Brutto(Wert, r));
    };
    Block("KassenplanNetto", "KassenplanMwst", "KassenplanBrutto",
          Wert("KassenplanLeistung") + Wert("KassenplanMaterial") + Wert("KassenplanRabatt"));
    for (const QString& Gruppe : {S("Privat"), S("Kasse")}) {
        const double Leistung = Wert(Gruppe + S("Leistung")), Material = Wert(Gruppe + S("Material")),
                     Rabatt = Wert(Gruppe + S("Rabatt"));
        // The fields ending in Lab include the material and the ones without it do not, because
        // material is taxed separately in MaterialBrutto.
        Block(Gruppe + S("NettoLab"), Gruppe + S("MwstLab"), Gruppe + S("BruttoLab"), Leistung + Material + Rabatt);
        Block(Gruppe + S("Netto"), Gruppe + S("Mwst"), Gruppe + S("Brutto"), Leistung + Rabatt);
    }
    const double GesamtLeistung = Wert("KasseLeistung") + Wert("PrivatLeistung");
    const double GesamtMaterial = Wert("KasseMaterial") + Wert("PrivatMaterial");
    Setzen("GesamtLeistung", GesamtLeistung);
    Setzen("GesamtMaterial", GesamtMaterial);
    Block("GesamtNettoLab", "GesamtMwstLab", "GesamtBruttoLab", GesamtLeistung + GesamtMaterial + Wert("GesamtRabatt"));
    const double GesamtNetto = GesamtLeistung + Wert("GesamtRabatt");
    Setzen("GesamtNetto", GesamtNetto);
    // Tax on the combined net, so it can differ by a cent from the sum of both cost bearers.
    // Example: 10.03 each at 19 % gives 1.91 + 1.91 = 3.82, but 20.06 together gives 3.81.
    // GesamtBrutto therefore does not use this field.
    Setzen("GesamtMwst", VAT(GesamtNetto));
    Setzen("NettoBetrag", GesamtNetto + GesamtMaterial);
    // The sum is in minutes and the field in hours: 90 becomes 1.5.
    Setzen("GesamtZeit", RoundMoney(Sm.GesamtZeit / 60));
    Setzen("MaterialBrutto", MaterialBrutto(GesamtMaterial, r));
    // The laboratory's gross total takes the VAT per cost bearer and of the
    // material, each rounded once.
    Setzen("GesamtBrutto", Wert("KasseBrutto") + Wert("PrivatBrutto") + Wert("MaterialBrutto"));
}

// Without a plan session, open positions or plan sums it returns early, and the four fields keep
// what the record already held.
void TBelegSummen::PlanSummenUebernehmen()
{
    TPlanSitzung* Sitzung = PlanSitzung;
    if (!Sitzung || !Sitzung->tblTZaPos.Active())
        return;
    // Both calculations must run before the copy below, which reads their results from TtblSummen.
    Sitzung->PraxisSummenBerechnen();
    Sitzung->FestzuschussBerechnen();
    TDataSet& Plan = Sitzung->TtblSummen;
    if (!Plan.Active() || Plan.IsEmpty())
        return;
    const std::pair<const char*, const char*> Felder[] = {{"PraxisKasse", "PraxisKasse"},
                                                          {"PraxisPrivat", "PraxisPrivat"},
                                                          {"PraxisMaterial", "PraxisMat"},
                                                          {"Festzuschuss", "Festzuschuss"}};
    for (const auto& [Ziel, Quelle] : Felder)
        Setzen(Ziel, Plan.FieldByName(S(Quelle)).AsFloat());
}

// Lists the subsidy rows of the plan's booking. It can run alone or inside CalcTotals: it posts
// only an edit it opened itself, so the edit of CalcTotals stays open for the steps that follow.
void TBelegSummen::ShowSubsidies()
{
    TPlanSitzung* Sitzung = PlanSitzung;
    if (!Sitzung)
        return;
    TTable& Buchung = Sitzung->tblBuchung;
    if (!Buchung.Active() || Buchung.IsEmpty())
        return;
    const int Referenz = Buchung.FieldByName(S("BelegReferenz")).AsInteger();
    bool Editiert = Bearbeitet(tSum);
    if (!Editiert)
        tSum.Edit();
    // Clears all eight fields first, since a plan with fewer rows than before would otherwise
    // leave old amounts behind. The padding yields the field names Festzuschuss01 to
    // Festzuschuss08.
    for (int i = 1; i <= ZuschussZeilen; ++i)
        Setzen(QStringLiteral("Festzuschuss%1").arg(i, 2, 10, QLatin1Char('0')), 0);
    ZuschussNummern.clear();
    ZuschussAnzahl = 0;
    FestzuschussSumme = 0;

    // Own cursors: the plan screen's subsidy cursor keeps its range and order.
    TTable Zeilen, Klassen;
    Zeilen.SetDatabaseName(S("Daruze"));
    Zeilen.SetTableName(S("GZSRVPOS.DB"));
    Zeilen.SetIndexFieldNames(S("Referenz;PlanungNr;RVNummer"));
    Zeilen.ReadOnly = true;
    Zeilen.Open();
    Klassen.SetDatabaseName(S("Daruze"));
    Klassen.SetTableName(S("GZSRV.DB"));
    Klassen.ReadOnly = true;
    Klassen.Open();
    // Limits the cursor to rows of this booking with PlanungNr 0; RVNummer is left open and only
    // sorts them.
    Zeilen.SetRange({Referenz, 0}, {Referenz, 0});
    double Summe = 0;
    for (Zeilen.First(); !Zeilen.Eof(); Zeilen.Next()) {
        const double Menge = Zeilen.FieldByName(S("Menge")).AsFloat();
        if (!IsNonZeroAmount(Menge))
            continue;
        const QString Nummer = Zeilen.FieldByName(S("RVNummer")).AsString();
        // A number without an entry in the subsidy table gives an amount of 0, but the row is
        // still counted and takes a label.
        const double Festzuschuss =
            Klassen.FindKey({Nummer}) ? Klassen.FieldByName(S("Festzuschuss")).AsFloat() : 0.0;
        // Subsidies are held as negative amounts: quantity 2 at 150 gives -300.
        const double Betrag = RoundMoney(Festzuschuss * -Menge);
        ++ZuschussAnzahl;
        Summe += Betrag;
        if (ZuschussAnzahl <= ZuschussZeilen) {
            ZuschussNummern << Nummer;
            Setzen(QStringLiteral("Festzuschuss%1").arg(ZuschussAnzahl, 2, 10, QLatin1Char('0')), Betrag);
        }
    }
    // The total covers every counted row, also those beyond the eighth label.
    FestzuschussSumme = RoundMoney(Summe);
    // Turns the share into a bonus over the base of 50: a PatAnteil of 50 gives 0, and 60 gives
    // (1.2 - 1) * 100 = 20.
    if (ZuschussAnzahl > 0)
        Setzen("FestzuschussBonus", RoundMoney((BelegWert("PatAnteil") * 0.02 - 1) * 100));
    if (!Editiert)
        tSum.Post();
}

// Needs GesamtBrutto, PraxisGesamt and Festzuschuss in the record. It leaves the record in edit,
// so the caller has to post.
void TBelegSummen::CalcPatientShare()
{
    if (!Bearbeitet(tSum))
        tSum.Edit();
    Setzen("VersGesamt", Wert("GesamtBrutto") + Wert("PraxisGesamt") + Wert("Festzuschuss"));
}

// Evaluates whatever NettoBetrag the record holds. ZielSetzen relies on this to try a target
// amount without summing the lines again. The record stays in edit for the caller to post.
void TBelegSummen::CalcJobEvaluation()
{
    if (!MitBewertung)
        return;
    if (!Bearbeitet(tSum))
        tSum.Edit();
    const double V = ParamWert(S("VariablerAnteil"));
    const double Netto = Wert("NettoBetrag");
    const double Kulanz = Wert("Kulanz"), Reklamation = Wert("Reklamation");
    // VariablerAnteil splits the costs. Example: with 30 %, own costs of 200 give 140 fixed, and a
    // net of 1000 with 100 material gives 270 variable. Adding 100 own material cost makes 510 in
    // total and leaves a profit of 490, or 49 %.
    const double FixKosten = RoundMoney(Wert("SelbstKosten") * 0.01 * (100 - V));
    // Held at 0 when material, goodwill and complaints exceed the net, so that variable costs
    // cannot turn negative and raise the profit.
    const double VariableKosten =
        std::max(0.0, RoundMoney((Netto - Wert("GesamtMaterial") - Kulanz - Reklamation) * 0.01 * V));
    const double GesKosten = Wert("MaterialSelbstKosten") + FixKosten + VariableKosten + Kulanz + Reklamation;
    const double Gewinn = Netto - GesKosten;
    Setzen("FixKosten", FixKosten);
    Setzen("VariableKosten", VariableKosten);
    Setzen("GesKosten", GesKosten);
    Setzen("Gewinn", Gewinn);

    const double p = Netto * 0.01;
    const std::pair<const char*, const char*> Anteile[] = {
        {"PrMatkosten", "MaterialSelbstKosten"}, {"PrFixkosten", "FixKosten"},   {"PrVariableKosten", "VariableKosten"},
        {"PrKulanz", "Kulanz"},                 {"PrReklamation", "Reklamation"}, {"PrGesKosten", "GesKosten"},
        {"PrGewinn", "Gewinn"}};
    // The shares are read back from the record, so the amounts above must be set first. A net of 0
    // would mean dividing by zero and gets fixed values instead: 100 % cost and -100 % profit.
    if (IsNonZeroAmount(p)) {
        for (const auto& [Prozent, Betrag] : Anteile)
            Setzen(Prozent, Wert(Betrag) / p);
        // Breaking even exactly still counts as profit.
        ErgebnisGewinn = Gewinn >= 0;
    } else {
        for (const auto& [Prozent, Betrag] : Anteile)
            Setzen(Prozent, 0);
        Setzen("PrGesKosten", 100);
        Setzen("PrGewinn", -100);
        ErgebnisGewinn = false;
    }
    ErgebnisText = ErgebnisGewinn ? S("verbleibender Gewinn") : S("Verlust");

    // The profit share is rounded before the comparison, so 19.996 meets a threshold of 20.
    const double g = RoundMoney(Wert("PrGewinn"));
    Note = 6;
    // The first threshold at or below the profit share decides, so Kalk_1 to Kalk_5 must descend.
    // Example: with 30, 20 and 10 as the first three, a share of 25 gets grade 2. If none is met,
    // grade 6 stands.
    for (int i = 1; i <= 5; ++i) {
        if (ParamWert(QStringLiteral("Kalk_%1").arg(i)) <= g) {
            Note = i;
            break;
        }
    }
}

// Clears the department minutes before summing again, because Abteilung only ever adds to them.
// The new totals also overwrite a target set in NettoBetrag, which is why Berechnen reads the
// target before calling this.
void TBelegSummen::RecalcTotals()
{
    for (tKalk.First(); !tKalk.Eof(); tKalk.Next()) {
        tKalk.Edit();
        tKalk.FieldByName(S("Minuten")).SetAsFloat(0);
        tKalk.Post();
    }
    CalcTotals();
}
