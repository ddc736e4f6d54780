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

#include <QString>
#include <QStringList>

class TfrmMain;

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

private:
    struct Summen;
    void SummeAnlegen();
    void AbteilungenKopieren();
    void ZeileSummieren(Summen& Sm);
    void TitelSummieren(Summen& Sm, int Sonder, double LineMenge, const QByteArray& Titel);
    void Abteilung(Summen& Sm, int Nummer, double Zeit, int Sonder);
    void Mehrwertsteuer(const Summen& Sm);
    void PlanSummenUebernehmen();
    double BelegWert(const char* Feld) const;
    double ParamWert(const QString& Feld) const;
    void Setzen(const char* Feld, double Wert);
    void Setzen(const QString& Feld, double Wert);
    double Wert(const QString& Feld) const;
    void tSumCalcFields(TDataSet& D);

    TfrmMain& H;
};
