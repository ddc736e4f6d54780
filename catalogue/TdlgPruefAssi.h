#pragma once
// "Jumbo-Prüf-Assistent": the support window over the jumbos of the current
// booking. The page "&Jumbo" edits the work lines of each work jumbo, the
// pages "&Labor" and "&Praxis" show the plan recalculated with them. While
// the window exists the process-wide dlgPruefAssi names it, so the plan's
// costing reads the work lines; it is cleared when the window goes, also
// when its creation or a recalculation raised.
#include "catalogue/PruefAssi.h"
#include "lib/jximports/controls/TForm.h"
#include "platform/engine/TDataSource.h"

#include <array>

class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class TDBGrid;
class TDBWertCombo;
class TKatalogCheck;
class T_DBEditButton;
class TDialogFabrik;
class TPlanSitzung;

class TdlgPruefAssi : public TForm {
public:
    // Opens the work copies of the session's booking.
    explicit TdlgPruefAssi(TPlanSitzung& Sitzung, QWidget* Owner = nullptr);
    ~TdlgPruefAssi() override;

    TPruefAssi& Logik() { return *Daten; }

    // The window's part of saving: the page "&Jumbo" first, then the logic's
    // question and write-back. True when the window may close.
    bool SaveChanges();

    void btnNeuBerechnenClick();
    void btnUebernehmenClick();
    void btnAbbrechenClick();
    void btnLaborClick();
    void btnPraxisClick();
    void PageControl1Change();

private:
    // Sets dlgPruefAssi for exactly the life of the window; declared first,
    // so it is cleared even when a later member's construction raises.
    struct TAssiZeiger {
        explicit TAssiZeiger(QWidget* Fenster);
        ~TAssiZeiger();
    } Zeiger;
    std::unique_ptr<TPruefAssi> Daten;

public:
    QTabWidget* PageControl1 = nullptr;
    QWidget *tshJumbo = nullptr, *tshLabor = nullptr, *tshPraxis = nullptr;
    TDBGrid *grdJumbos = nullptr, *grdZeilen = nullptr, *grdLabor = nullptr, *grdPraxis = nullptr;
    QLabel* lblNavigator = nullptr;
    QPushButton *btnLabor = nullptr, *btnPraxis = nullptr;
    T_DBEditButton* edNummer = nullptr;
    std::array<TKatalogCheck*, 32> chbZahn{};
    QPushButton *btnAlle = nullptr, *btnFZ = nullptr, *btnSZ = nullptr;
    TDBWertCombo *cbNotFlag = nullptr, *cbFunAest = nullptr;
    // "Berech.", "Max. je" and "Privat" of the line, as the catalogue editor edits them.
    TDBWertCombo *cbBerech = nullptr, *cbMaxMengeAuf = nullptr, *cbPrivat = nullptr;
    std::array<TDBWertCombo*, 4> luNotGruppe{}, cbFlag{};
    std::array<QLabel*, 3> lblOder{};
    QLabel *lblAndNot = nullptr, *lblAnd = nullptr;
    TDBWertCombo *luAndNotGruppe = nullptr, *cbAndNotFlag = nullptr, *luAndGruppe = nullptr, *cbAndFlag = nullptr;
    // Side panel: the plan sums, in the order of SummenFelder().
    std::array<QLabel*, 9> lblSumme{};
    QPushButton *btnNeuBerechnen = nullptr, *btnUebernehmen = nullptr, *btnAbbrechen = nullptr;
    TDataSource dsBTZeilen, dsZaPos;

    // The fields of the plan sums the side panel shows, with their captions.
    static const std::array<std::pair<const char*, const char*>, 9>& SummenFelder();

protected:
    void FormShow() override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    // Esc and the close box ask as "Abbrechen" does.
    void FormCloseQuery(bool& CanClose) override;

private:
    // Set once "Abbrechen" or "Übernehmen" has decided what becomes of the changes.
    bool Entschieden = false;
    void JumboSeiteBauen(QWidget* Blatt);
    void EditorBauen(QWidget* Blatt);
    void ErgebnisSeitenBauen();
    void EreignisseVerbinden();
    void SpaltenSetzen();
    void ModusAnzeigen();
    void BedingungenFreigeben();
    void NavigatorAnzeigen();
    void ErgebnisseAnzeigen();
};

// Registers the window under its class name with the plan screen's factory.
void PruefAssiRegistrieren(TDialogFabrik& Fabrik, TPlanSitzung& Sitzung, QWidget* Owner);
