#pragma once
// The patient information of the plan screen: the cost and treatment
// explanation of the current plan level. The run recalculates the plan
// silently, asks for the print parameters in the sums dialog, builds the
// report's "Bereich" formula and then prints the report, mails it, or hands
// the report or the HKP tooth cross to the laboratory-communication module.
// The calculations can follow it.
#include <QString>
#include <QStringList>

class QWidget;
class TDataSet;
class TdlgBelegSummen;
class TDialogFabrik;
class TPlanSitzung;

// The values of the "Bereich" formula, the share values already applied.
struct TPatInfoWerte {
    double K_Honorar = 0, P_Honorar = 0, PraxisMaterial = 0;
    double K_Labor = 0, P_Labor = 0, LaborMaterial = 0;
    double Material = 0, Leistung = 0, Labor = 0;
    double Festzuschuss = 0, KasseProzent = 0, Patient = 0, Praxis = 0;
    double Laufzeit = 0, KreditRate = 0;
    int EuroFlag = 0;
    double EuroFaktor = 0, EffektivZins = 0;
    QString EuroSymbol;
    bool Langform = false, Mail = false, KoFuFlag = false;
    QString Sprache;
};

// The plan sums (tSu.DB) the formula is made of.
struct TPatInfoSummen {
    double LaborKasse = 0, LaborPrivat = 0, LaborMat = 0, LaborGesamt = 0;
    double PraxisKasse = 0, PraxisPrivat = 0, PraxisMat = 0, PraxisGesamt = 0;
    double Festzuschuss = 0, PatAnteil = 0;
};

// The plan sums read from the sums table.
TPatInfoSummen PatInfoSummenLesen(const TDataSet& T);
// The practice values and the insured total the sums dialog starts with.
void BelegSummenVorbelegen(TdlgBelegSummen& D, const TPatInfoSummen& Su, double VersGesamt);

// Fills the amounts of the formula from the sums: the share values are the
// sums' values with "Mit Patientenanteil", else 0; a negative insured total
// (VersGesamt) then also zeroes the patient's share, the term and the rate.
void PatInfoBetraegeSetzen(TPatInfoWerte& W, const TPatInfoSummen& Su, bool MitPatAnteil, double VersGesamt,
                           double Laufzeit, double KreditRate);

// The formula text: declarations, "WhilePrintingRecords;" and the
// assignments, each amount with two decimals and "." as separator.
QString PatInfoFormel(const TPatInfoWerte& W);

// An amount as the formulas write it: two decimals, "." whatever the locale.
QString FormelBetrag(double Wert);

// The report by the picture count (0 two, 1 three, 2 three landscape) and
// the format (0 portrait, 1 landscape).
QString PatInfoBericht(int Bilder, int Format);
// A "Quer" report prints in landscape.
bool PatInfoQuer(const QString& Bericht);

// The instalment term of a voucher term: a term of 100 or more carries the
// marker 100.
int PatInfoLaufzeit(int BelegLaufzeit);

class TPatientenInfo {
public:
    explicit TPatientenInfo(TPlanSitzung& S) : Sitzung(S) {}

    // SenderSenden: started by the send choice's button; SendeModus then
    // says mail (set) or the hand-over to the module (clear).
    void Ausfuehren(bool SenderSenden);

    // The formula list handed to the last report (for the tests).
    QStringList Formeln;
    QString Bericht;

private:
    void Vorbereiten();
    void BilderSpeichern();
    void Drucken(const QString& Selektion, bool Quer);
    void Senden(const QString& Selektion, bool Quer);
    bool ZahnkreuzSenden(double LaborGesamt, double PraxisGesamt, double Festzuschuss, double PatAnteil);
    bool ModulAufrufen(const QStringList& Argumente);

    TPlanSitzung& Sitzung;
};

// The run on a session; the print and send choices reach it through the
// session's PatientenInfoLauf.
void PatientenInfoDrucken(TPlanSitzung& Sitzung, bool SenderSenden);

// Registers the sums dialog the patient information shows.
void PatientenInfoDialogeRegistrieren(TDialogFabrik& Dialoge, QWidget* Owner);
