#pragma once
// The rules of the material dialog: which laboratory materials one plan level
// of a booking uses, with quantities, on the statutory side ("Kasse", 0) and
// the private side ("Privat", 2, or 3 in the DS-WIN hand-over). Rows are
// filled from the laboratory catalogue's presets by the level's planning
// items, and added, changed, neutralised and deleted by the user, who is
// guided through the four material groups by the number of planning units
// that need material of each group.
//
// The class works on its own two cursors (the rows of GZSMaterial.db and the
// article list) and on the plan session's cursors, and holds the state of the
// dialog's controls, so that a silent run and the tests need no window; the
// form shows that state and hands the user's input in.
#include "lib/jximports/controls/Colors.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

class TPlanSitzung;

// The material groups in the order of the group choice: "Edelmetall",
// "Frontzähne", "Seitenzähne", "Fertigteile".
inline constexpr int MaterialGruppenAnzahl = 4;
// One count per group: the planning units of the level that need material of it.
using TMaterialMengen = std::array<double, MaterialGruppenAnzahl>;

// What the dialog's controls show.
struct TMaterialAnzeige {
    int Gruppe = 0;                          // cbMatgruppe
    QString Menge = QStringLiteral("1");     // edMenge
    bool Privat = false;                     // btnPrivat down; else btnKasse
    TColor EinlesenFarbe = clWindowText;     // the caption colour of btnEinlesen
    // Where the focus goes; the form moves it once and sets it back to Keiner.
    enum class TFokus { Keiner, Einlesen, OK } Fokus = TFokus::Keiner;
};

class TMaterialAuswahl {
public:
    // Opens the two cursors; "&Neu einlesen" takes the caption colour of the
    // plan screen's sums button, and the focus when that is red.
    explicit TMaterialAuswahl(TPlanSitzung& Sitzung);
    ~TMaterialAuswahl();
    TMaterialAuswahl(const TMaterialAuswahl&) = delete;
    TMaterialAuswahl& operator=(const TMaterialAuswahl&) = delete;

    static QString GruppenName(int Gruppe);
    static QString ArtikelFilter(int Gruppe);
    // What the caption "Material-Auswahl" gets for a plan level.
    static QString TitelZusatz(int Ebene);

    // The start of a run: stores the arguments, limits the rows to booking,
    // level and laboratory, fills an empty level from the presets and selects
    // the first group with statutory units.
    void Vorbereiten(int Buchung, int Ebene, const TMaterialMengen& Kasse, int Seite, const TMaterialMengen& Privat,
                     const QString& LaborNr);
    // The run without a window: Vorbereiten, then "&Neu einlesen". Always 1.
    int StillAusfuehren(int Buchung, int Ebene, const TMaterialMengen& Kasse, int Seite,
                        const TMaterialMengen& Privat, const QString& LaborNr);
    // When the dialog shows: the side's button is pressed, the group applied.
    void Zeigen();

    void GruppeWaehlen(int Gruppe);   // cbMatgruppe
    void GruppeAnwenden();
    void btnKasseClick();
    void btnPrivatClick();
    // "H&inzufügen" and a double click on the article list: the selected
    // article with the quantity of edMenge on the current side, then the
    // guided step. A quantity that is not a number raises EConvertError and
    // adds nothing.
    void AddBtnClick();
    void DelBtnClick();
    void ClrBtnClick();
    void btnEinlesenClick();
    // Ctrl+Del: true when the current row was a preset row with a quantity
    // and is neutralised now (the key is used up); false when the key goes on.
    bool StrgEntf();
    // The user changed Menge of the current row in the grid.
    void MengeBearbeitet();
    void ReadMaterialPresets();

    TTable tblMatPos;
    TDataSource dsMatPos;
    TTable tblArtikel;
    TDataSource dsArtikel;
    TMaterialAnzeige Anzeige;

    // The run's arguments and the guided step's state.
    int Buchung = 0;
    int Ebene = 0;
    QString LaborNr;
    int Seite = 0;
    TMaterialMengen Kasse{1.0, 1.0, 1.0, 1.0};
    TMaterialMengen Privat{};
    bool KasseFertig = false;
    bool PrivatFertig = false;

private:
    void TabellenAnlegen();
    void tblMatPosNewRecord(TDataSet& DataSet);
    void tblMatPosCalcFields(TDataSet& DataSet);
    QVariant LaborSchluessel() const;
    const TMaterialMengen& SeitenMengen() const;
    static int NaechsteGruppe(int Gruppe, const TMaterialMengen& Mengen);
    void GefuehrterSchritt();
    bool IstVorgabeMitMenge() const;
    void Neutralisieren();
    void ZeilenLoeschen(const std::vector<TBookmark>& Zeilen);
    void Speichern();
    void VorgabenFuerSatz(TTable& Vorgaben, TTable& Gruppen);
    bool VorgabenSuchen(TTable& Vorgaben, const QVariant& Kunde, int Gruppe, const QVariant& JumSym);
    void VorgabeBuchen(TTable& Gruppe, int Zahn, bool KostentraegerPrivat);

    TPlanSitzung& Sitzung;
};
