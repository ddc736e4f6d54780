#pragma once
// The totals of the current voucher: its lines (tbz.DB of the host window)
// summed per cost bearer into one sum record, with discount, VAT, the
// practice and subsidy amounts of the plan, the patient's share and the job
// evaluation against the laboratory's department cost rates.
//
// The calculator owns its sum record (tSum.DB) and its department working
// copy (tKalk.DB) for its lifetime. Creation computes everything: a caller
// that wants totals only creates it, reads the record and releases it. It
// creates no widget and asks nothing; the dialog TdlgBelegSummen runs the
// same class and shows it.
#include "lib/kalvorutil/data/TempTbl.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>

class TfrmMain;
struct TBelegBrutto;
struct TTitelPositionSatz;

class TBelegSummen {
public:
    // The subsidy rows shown on the patient page.
    static constexpr int ZuschussZeilen = 8;

    explicit TBelegSummen(TfrmMain& Host, bool MitBewertung = true);
    ~TBelegSummen();
    TBelegSummen(const TBelegSummen&) = delete;
    TBelegSummen& operator=(const TBelegSummen&) = delete;

    TTempTable tSum;
    TTempTable tKalk;

    // One field of the sum record.
    double Wert(const char* Feld) const;

    // The laboratory's gross totals of the voucher lines, the same four
    // amounts a calculator's creation gives, without the sum record, the
    // department copy and what a calculator takes from the plan screen
    // (practice sums and subsidy, which rewrite the plan sums): all the
    // costing run needs.
    static TBelegBrutto LaborBrutto(TfrmMain& Host);
    // The same totals over the lines Auswahl takes, for a document that
    // prints only part of the voucher: the VAT of each cost bearer and of
    // the material rounded as the whole voucher's is.
    static TBelegBrutto LaborBrutto(TfrmMain& Host, const std::function<bool(const TDataSet& Zeile)>& Auswahl);

    void CalcTotals();
    void ShowSubsidies();
    void CalcPatientShare();
    void CalcJobEvaluation();
    void RecalcTotals();

    // The voucher's share as it stood at creation.
    double GemerktePatAnteil = 0;
    // The job evaluation is computed while its page exists.
    bool MitBewertung = true;

    // Subsidy rows: the labels of the first eight non-zero rows, and how many
    // rows counted in all.
    QStringList ZuschussNummern;
    int ZuschussAnzahl = 0;
    // Over every counted row, also those beyond the eighth.
    double FestzuschussSumme = 0;

    // The job evaluation's result row and grade (1 to 6).
    QString ErgebnisText;
    bool ErgebnisGewinn = false;
    int Note = 6;

    // ---- The job evaluation page's operations (BelegSummen_bewertung.cpp).
    // The three lines of the chart for axes up to Maximum and the track
    // bar at Position: break-even diagonal, cost line, target marker.
    struct TKurven {
        QList<QPointF> Series1, Series2, Series3;
    };
    TKurven Kurven(double Maximum, double Position) const;
    // The target amount set by the track bar: evaluated and posted.
    void ZielSetzen(double NettoBetrag);
    // The target a grade's threshold (Kalk_1 ... Kalk_6) asks for; false,
    // and nothing set, when the threshold leaves no share (100 %).
    bool ZielAusNote(int Note);
    // The target rounded to a whole number, the scale of track bar and chart.
    int Skalenziel() const;
    // "Berechnen": re-prices the services of split groups 0 to 6 so that the
    // voucher reaches the target net amount without material.
    void Berechnen();
    // "Zurücksetzen": every line and title record back to its list price.
    void Zuruecksetzen();

private:
    struct Summen;
    void SummeAnlegen();
    void AbteilungenKopieren();
    // One pass over the host's voucher lines; Rechner, when given, adds the
    // time of each line to its department.
    static Summen ZeilenSummieren(TfrmMain& Host, TBelegSummen* Rechner,
                                  const std::function<bool(const TDataSet&)>& Auswahl = {});
    static void ZeileSummieren(const TDataSet& Zeile, Summen& Sm, TBelegSummen* Rechner);
    static void TitelSummieren(Summen& Sm, int Sonder, double LineMenge, const QByteArray& Titel,
                               TBelegSummen* Rechner);
    void Abteilung(Summen& Sm, int Nummer, double Zeit, int Sonder);
    void Mehrwertsteuer(const Summen& Sm);
    void PlanSummenUebernehmen();
    double BelegWert(const char* Feld) const;
    double ParamWert(const QString& Feld) const;
    void Setzen(const char* Feld, double Wert);
    void Setzen(const QString& Feld, double Wert);
    double Wert(const QString& Feld) const;
    void tSumCalcFields(TDataSet& D);
    // A title line's blob after Aendern ran on each whole record, and its
    // line price under the title price rule; the line must be in edit.
    void TitelNeuBepreisen(const std::function<void(TTitelPositionSatz&)>& Aendern);

    TfrmMain& H;
};
