#pragma once
// "Druck-Auswahl": what the plan screen's print button offers. One button per
// document, each ending the dialog with its modal result; the caller decides
// which buttons show and stacks the visible ones from the top.
#include "lib/jximports/controls/TForm.h"

#include <array>

class QLabel;
class QPushButton;

// The modal results of the document buttons.
enum TDruckWahl {
    dwKostenanfrage = 100,
    dwLaborauftrag = 200,
    dwLaborkalkulation = 300,
    dwPraxiskalkulation = 400,
    dwPatienteninformation = 500,
    dwAnkaufanfrage = 800,
    dwEinverstaendnis = 900,
    dwLoesungsvorschlaege = 1000,
    dwHKPFormulare = 1100,
};

// The document buttons in their stacking order: BitBtn1 to BitBtn5,
// BitBtn10, BitBtn11, BitBtn8, BitBtn9.
constexpr int DruckKnopfAnzahl = 9;
using TDruckKnoepfe = std::array<bool, DruckKnopfAnzahl>;

// Where the buttons go: the tops of the visible document buttons (-1 for a
// hidden one), cancel and help below them, and the dialog's height.
struct TDruckStapel {
    std::array<int, DruckKnopfAnzahl> Oben{};
    int Abbrechen = 0, Hilfe = 0, Hoehe = 0;
};
TDruckStapel DruckKnoepfeStapeln(const TDruckKnoepfe& Sichtbar, int HilfeHoehe);

class TdlgDruckAuswahl : public TForm {
public:
    explicit TdlgDruckAuswahl(QWidget* Owner = nullptr);
    ~TdlgDruckAuswahl() override;

    // Shows the buttons asked for and stacks them.
    void KnoepfeSetzen(const TDruckKnoepfe& Sichtbar);
    // The document buttons in stacking order.
    std::array<QPushButton*, DruckKnopfAnzahl> Knoepfe() const;

    QLabel* Label1;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5, *BitBtn10, *BitBtn11, *BitBtn8, *BitBtn9;
    QPushButton *BitBtn6, *BitBtn7;  // cancel and help
};

// The dialog while it exists.
extern TdlgDruckAuswahl* dlgDruckAuswahl;

