#pragma once
// The data side of the symbol's hide box and of the page "Mat.-Vorgaben":
// material groups with their article and default quantities, and their
// assignment to planning groups and symbols. Works on the cursors of a
// catalogue session; create it before the session opens.
#include "catalogue/KatalogSitzung.h"

#include <QString>

#include <array>
#include <functional>

// The hide-list code of the planning symbols.
constexpr int DateiJumSym = 2;

// Kinds of material group and their texts.
const QStringList& MatGruppenTexte();   // 0 "Edelmetall" .. 3 "Abform"
const QStringList& MatKoTrTexte();      // 0 "Alle", 1 "Privat", 2 "Kasse"
const QStringList& MengeJeTexte();      // "Mengen je Zahn :" ..

// The filter index of the article search for a kind of material group.
int MaterialFilter(int MatGruppe);

// What the quantity panel shows for a quantity mode.
struct TMengenPanel {
    QString Positionstext;              // the label of position 1
    bool KieferLabels = true;           // "OK" and "UK"
    std::array<bool, 8> Positionen{};   // the position labels 1 to 8
    std::array<bool, 8> OK{}, UK{};     // edOK1..edOK8, edUK1..edUK8
};
TMengenPanel MengenPanel(int MengeJe);

class TMaterialVorgaben {
public:
    explicit TMaterialVorgaben(TKatalogSitzung& Sitzung);
    TMaterialVorgaben(const TMaterialVorgaben&) = delete;
    TMaterialVorgaben& operator=(const TMaterialVorgaben&) = delete;

    TKatalogSitzung& S;
    // The symbol list of the assignment grid, filtered by the row's group while it is open.
    TTable tblJumSymListe;
    // The symbols by Counter, for the names.
    TTable tblJumSymNamen;

    // "Jumbo ausblenden" clicked: the symbol's row for the booking's customer
    // is written when the box is ticked and removed when it is cleared.
    void chbAusblendenClick(bool Angehakt);

    // ---- Material groups.
    void tblMatGruNewRecord(TDataSet& DataSet);
    void tblMatGruCalcFields(TDataSet& DataSet);
    void cbMaterialCustomDlg();
    void cbMaterialAfterUpdateField();
    void cbMengeJeCloseUp();
    // The article search with its filter index (modal result 1 when a row was
    // chosen, the table then standing on it). Preset with the catalogue's dialog.
    std::function<int(TTable& Artikel, int Liste, int Filter)> MaterialSuche;

    // ---- Assignments.
    void tblMatVorCalcFields(TDataSet& DataSet);
    void luJumSymDropDown();
    void luJumSymCloseUp();

    // The views of the page, opened and closed with the session's.
    void Oeffnen();
    void Schliessen();

private:
    void FelderAnlegen();
};
