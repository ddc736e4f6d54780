#pragma once
// The statutory cost plan (HKP) on its form "GZSHKP2005.RPT": the guard that
// the standard care exists, the therapy and findings codes of every tooth in
// the tooth-cross record, and the print with its practice rows, fee list,
// amounts and justification.
#include <QString>
#include <QStringList>

class TPlanSitzung;

class THKPDruck {
public:
    explicit THKPDruck(TPlanSitzung& S) : Sitzung(S) {}

    // True when level 1 of the booking holds plan records; otherwise the
    // message, and the booking stays on level 1.
    bool RegelversorgungPruefen();
    // The "p" and "pb" fields of the booking's tooth-cross record of its level.
    void ZahnkreuzPlanungEintragen();
    void Drucken();

    // The justification: the booking's, then each subsidy row's, cut to 254.
    QString Begruendung() const;
    // The formula text of the form.
    static QString Formel(double PraxisKasse, double PraxisPrivat, double Laborkosten, double Gesamt,
                          const QString& BemaPos, const QString& Begruendung);
    // The therapy codes the form shows.
    static bool HKPKuerzel(const QString& Kuerzel);

private:
    // Writes what the form prints from; returns the justification.
    QString PlanFuerDruckSchreiben();

    TPlanSitzung& Sitzung;
};
