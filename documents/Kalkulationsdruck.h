#pragma once
// The two calculations of a plan level: the practice calculation (the fee
// positions, "GZSPraxis.rpt") and the laboratory calculation (the voucher
// lines, "GZSlabor.rpt", one document per cost-bearer group when the voucher
// is split). Both copy their rows into a print table of the booking and run
// the report for the booking through PrintReport.
#include <QString>
#include <QStringList>

class TPlanSitzung;
class TTable;

// The laboratory calculation follows the patient information; the patient
// information prints set it, the laboratory calculation clears it.
extern bool LaborkalkulationMitPatInfo;

// The heading of one laboratory document.
enum class TLaborUeberschrift { Keine, Mehrkosten, Privat, Kasse, Alternativ };

// The voucher lines one laboratory document prints, by their split group:
// all, the statutory ones (0 and 1), the first private one (2), the further
// private ones (3 to 6).
enum class TLaborGruppe { Alle, Kasse, Privat1, PrivatWeitere };

class TKalkulationsDruck {
public:
    explicit TKalkulationsDruck(TPlanSitzung& S) : Sitzung(S) {}

    void PraxisKalkulationDrucken(int Kopien);
    void LaborKalkulationDrucken(int Kopien);
    // One laboratory document of the rows the last fill wrote.
    void LaborKalkulationArchivieren(const QString& Selektion, TLaborUeberschrift Ueberschrift, int Kopien = 1,
                                     TLaborGruppe Gruppe = TLaborGruppe::Alle);

    // The practice print rows of the booking's current level (all rows of
    // the booking deleted first). Returns the statutory fee list "nr*qty,…"
    // of the rows written.
    QString PraxisZeilenFuellen(bool NurPlanEbenen = false);
    // The laboratory print rows of the booking; returns the sum of the
    // VAT-free articles.
    double LaborZeilenFuellen(bool Zusammengefasst);

    // The tooth-cross records of level 1 and of the current level, the
    // booking ending on its level.
    void ZahnkreuzeBauen();

    // The formula texts of the reports ("Bereich"). The laboratory's ends
    // with the net, VAT and gross of the group's lines as the voucher totals
    // them, so the document shows the amounts the screen shows.
    QString PraxisFormel() const;
    QString LaborFormel(TLaborUeberschrift Ueberschrift, double OhneMwst,
                        TLaborGruppe Gruppe = TLaborGruppe::Alle) const;
    static QString PraxisTitel(int Ebene);

private:
    bool PraxisKopfFuss() const;
    bool LaborKopfFuss() const;
    QString BelegSummenFormel(TLaborGruppe Gruppe) const;
    bool ListePrivat(int Liste);

    TPlanSitzung& Sitzung;
};

// The stem of a laboratory document's archive pages by its heading.
QString LaborSeitenStamm(TLaborUeberschrift Ueberschrift);

// The record selection of a booking's documents.
QString BuchungsSelektion(int Buchung);
