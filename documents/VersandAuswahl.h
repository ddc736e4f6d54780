#pragma once
// "Versand-Auswahl": what the plan screen's send button offers. One button
// per choice, each ending the dialog with its modal result; the caller
// decides which buttons show. The mail stack's button sits apart from the
// others, 4 pixels further down, and so do cancel and help below it.
#include "lib/jximports/controls/TForm.h"

#include <array>

class QLabel;
class QPushButton;

// The modal results of the choice buttons.
enum TVersandWahl {
    vwKostenanfrage = 100,
    vwLaborauftrag = 200,
    vwLaborkalkulation = 300,
    vwPraxiskalkulation = 400,
    vwPatienteninformation = 500,
    vwPatInfoArchivModul = 600,
    vwZahnkreuzArchivModul = 700,
    vwMailStapel = 800,
    vwAnkaufanfrage = 1000,
    vwEinverstaendnis = 1100,
    vwLoesungsvorschlaege = 1200,
    vwHKPFormulare = 1300,
};

// The stacked buttons in their order: BitBtn1 to BitBtn5, BitBtn12,
// BitBtn13, BitBtn10, BitBtn11, BitBtn6, BitBtn7 (the mail stack apart).
constexpr int VersandKnopfAnzahl = 11;

// What the dialog offers: the stacked buttons, the mail stack, and whether
// the archive module can be reached (its two buttons are disabled, saying
// why, when it cannot).
struct TVersandKnoepfe {
    std::array<bool, VersandKnopfAnzahl> Sichtbar{};
    bool Stapel = false;
    bool ModulVerfuegbar = true;
};

// Where the buttons go: the tops of the stacked buttons (-1 for a hidden
// one), the mail stack's (-1 when hidden), cancel and help, and the
// dialog's height.
struct TVersandStapel {
    std::array<int, VersandKnopfAnzahl> Oben{};
    int Stapel = -1, Abbrechen = 0, Hilfe = 0, Hoehe = 0;
};
TVersandStapel VersandKnoepfeStapeln(const TVersandKnoepfe& Knoepfe, int HilfeHoehe);

class TdlgVersandAuswahl : public TForm {
public:
    explicit TdlgVersandAuswahl(QWidget* Owner = nullptr);
    ~TdlgVersandAuswahl() override;

    // Shows the buttons asked for, stacks them and enables the module's two.
    void KnoepfeSetzen(const TVersandKnoepfe& Knoepfe);
    // The stacked buttons in their order.
    std::array<QPushButton*, VersandKnopfAnzahl> Knoepfe() const;

    QLabel* Label1;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5, *BitBtn12, *BitBtn13, *BitBtn10, *BitBtn11,
        *BitBtn6, *BitBtn7;
    QPushButton* btnStapel;
    QPushButton *BitBtn8, *BitBtn9;  // cancel and help
};

// The dialog while it exists.
extern TdlgVersandAuswahl* dlgVersandAuswahl;
