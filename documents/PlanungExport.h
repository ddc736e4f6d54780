#pragma once
// The answer to a practice system's hand-over (by default Planung.exp): the
// voucher and patient, the cost bearers, findings, standard care and the
// current plan level per tooth as practice-system codes, the practice
// positions, the fixed allowances, the laboratory lines and the totals.
//
// The file is written whole or not at all: the practice system may read it
// at any moment, so the content goes to a temporary file beside it that
// replaces it when complete. A failure leaves no answer file behind.
#include <QString>

#include <functional>
#include <memory>

class TIniFile;
class TPlanSitzung;
class TTable;

class TPlanungExport {
public:
    explicit TPlanungExport(TPlanSitzung& S);
    ~TPlanungExport();
    TPlanungExport(const TPlanungExport&) = delete;
    TPlanungExport& operator=(const TPlanungExport&) = delete;

    // Writes the file named by the session's UebergabeExportDatei; a failure
    // raises after the plan search view's order is back.
    void PlanungExportieren();

    // One laboratory entry N of a section. Eigenlabor: the article's
    // own-laboratory flag. Material lines go to the laboratory import first
    // while the practice system is present or handed the plan over.
    void EigenlaborAbfragen(TIniFile& Datei, int N, int ZaNummer, const QString& Abschnitt, const QString& Nummer,
                            const QString& Text, QString Eigenlabor, double Menge, double Preis, int Typ,
                            int Abteilung, int Sonder, int PrGruppe);

    // Called after each section is written; tests raise here.
    std::function<void(const QString& Abschnitt)> AbschnittGeschrieben;
    // Hands a material line to the practice system's laboratory import
    // (number, text, own-laboratory code, price, material, group, price
    // group); by default PlanLaborleistungUebergeben on the session.
    std::function<void(const QString&, const QString&, const QString&, double, bool, int, int)>
        LaborleistungUebergeben;

private:
    void Schreiben(TIniFile& Datei);
    void KopfSchreiben(TIniFile& Datei);
    void ZaehneSchreiben(TIniFile& Datei);
    void PraxisSchreiben(TIniFile& Datei);
    void FestzuschuesseSchreiben(TIniFile& Datei);
    void LaborSchreiben(TIniFile& Datei);
    void KostenSchreiben(TIniFile& Datei);
    void Fertig(const QString& Abschnitt);
    bool DsWin() const;

    TPlanSitzung& Z;
    double ZAK = 0, ZAP = 0;
    double KL = 0, KM = 0, PL = 0, PM = 0;
};
