#pragma once
// The HKP with the additional forms of one run, and the purchase request and
// declaration of consent: which report each form is, what it selects, and
// the run that prints the ticked forms on one printer choice.
#include <QString>
#include <QStringList>

#include <array>

class TPlanSitzung;

// Index 0 the HKP, 1 to 6 the additional forms "ZFormular01.rpt" to
// "ZFormular06.rpt".
constexpr int FormularAnzahl = 7;
using TFormularHaken = std::array<bool, FormularAnzahl>;

class TFormularDruck {
public:
    explicit TFormularDruck(TPlanSitzung& S) : Sitzung(S) {}

    // Prints the ticked forms in index order. False when the printer dialog
    // of the first additional form was cancelled (the forms after it stay
    // unprinted).
    bool Drucken(const TFormularHaken& Haken);
    // The practice print rows of forms 2 and 3: the booking's rows deleted,
    // the positions of its current level written with Sort 20 only for cost
    // bearer 2.
    void PraxisZeilenFuellen();
    void AnkaufanfrageDrucken();
    void EinverstaendnisDrucken();

    static QString Caption(int Index);
    static QString Bericht(int Index);
    static QString Selektion(int Index, int Buchung, int Ebene);

private:
    TPlanSitzung& Sitzung;
};

// The document kinds of these prints.
constexpr int DokAnkaufanfrage = 31, DokEinverstaendnis = 32, DokZusatzformular = 33;
