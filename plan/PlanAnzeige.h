#pragma once
// What the plan screen shows, held by the plan session so that its logic runs
// and is tested without a window: one member per control whose state the
// logic sets or reads, named after the control, and the screen-wide state.
// The form applies it after each change notice. Data-aware controls have no
// member here: they follow their fields through the data sources.
#include "plan/PlanZahnkreuz.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

// The tabs of the plan screen in their order on the page control.
enum class TPlanSeite {
    tshZahnschema,
    tshZahnschemaPhoto,
    tshZahnkreuz,
    tshBilder,
    tshVideos,
    tshParameter,
    tshGKV,
    tshPatientenDaten,
    tshRecall,
    tshFlyer,
    tshVdds,
    tshWahlleistungen,
    tshRVK,
};
inline constexpr int PlanSeitenAnzahl = 13;

// A tab that only opens a window and returns to the former tab.
bool IstStarterSeite(TPlanSeite Seite);

struct TControlZustand {
    bool Visible = true;
    bool Enabled = true;
    bool Checked = false;
    QString Caption;
    QString Hint;
    bool RoteSchrift = false;   // caption in red
    int Tag = 0;
    bool Modified = false;
    int ItemIndex = -1;
    bool FokusAnfordern = false;  // the form moves the focus there once and clears it
    int DropDownCount = 8;
    // Header controls the level arrangement moves: the parent panel's name
    // (empty: where the form put it) and the top on it.
    QString Parent;
    int Top = 0;
    bool ReadOnly = false;      // read-only with the button-face colour
    QStringList Items;          // list items of a combo
};

struct TPlanAnzeige {
    // Toolbar.
    TControlZustand btnOk, btnCancel, btnHilfe, btnOnline, btnPlanungSuchen, btnNeuePlanung, btnImport, btnRGTEST,
        btnDrucken, btnSenden, btnEmpfangen, btnBrimmet, btnOberkiefer, btnUnterKiefer, btn3D;
    // Tab "Planung" and the header.
    TControlZustand btnSumme, btnAbrechnung, btnPraxis, btnPreisspiegel, btnLaborBearbeiten, btnFestkosten,
        btnBearbeiten, btnUndo, btnHKPParam, chbRendered, chbKPREF, cbKasse, cbPraxis, cbBonus, lblKasse, luLabor,
        luBehandler, lblBehandler, edKunde, edBenutzer, edPatientenName, cbPlanungNr, sbxJumbo, tbJumbo, Panel1, PanelBusi,
        Panel8, Panel20;
    // The header the plan level arranges: the findings panel, the amounts
    // with their labels, financing and billing, the patient name's label.
    TControlZustand Panel4, gbBetraege, gbKredit, gbAbrechnung, edLeistung, lblLeistung, edMaterial, lblMaterial,
        edLabor, lblLabor, edPraxis, lblPraxis, edKasse, edPatient, lblPatient, Label2, lblKunde;
    // Financing: the term list, the instalment panel and the credit button;
    // the focus moves on from the term and the share choice, as a Tab would.
    TControlZustand luLaufzeit, stRate, btnKredit;
    bool luLaufzeitWeiter = false, cbKasseWeiter = false;
    bool Panel4Vorn = false;
    bool cbPlanungNrOffen = false;  // the level list is dropped down
    // While a print or send run holds another level, the level the user
    // stood on: the level box names it, as the panels behind it show it.
    int cbPlanungNrGehalten = -1;
    bool cbPlanungNrAufklappen = false;  // the form drops the level list down once and clears it
    bool cbPlanungNrWeiter = false; // the focus moves on from the level choice, as a Tab key would
    bool luLaborDropDownKnopf = false;  // the laboratory choice has its drop-down button    // the findings panel is brought to the front
    // The header switches: the photo tab's speed buttons of the optional
    // kinds and of the laboratory (the practice one is btnPraxis); the check
    // boxes follow the booking's flags. The price list is bound to the
    // voucher field luPreisFeld. A header switch moves the focus on, as a
    // Tab key would, when KopfWeiter is set.
    TControlZustand btnFunktionPhoto, btnAestPhoto, btnWahlPosPhoto, btnLabor;
    QString luPreisFeld = QStringLiteral("Preis");
    bool KopfWeiter = false;
    bool FormSichtbar = true;  // the screen is showing
    // Level switch: the EasyClick panel and VezIrudu.
    TControlZustand pnlEasyClick, btnVezIrudu;
    bool VezIruduModus = false;
    bool SymbolGewaehlt = false;
    int GewaehlteGruppePhoto = -1;
    // Where the jumbo list opens on the tab "Planung": the photo symbol bar's
    // top right corner on the screen, its button height, and the plan
    // screen's bottom on the screen (the form keeps them current).
    QPoint SymbolLeisteRechtsOben;
    int SymbolKnopfHoehe = 0;
    int PlanUnten = 0;
    // Where the step question of a step-by-step take-over opens: Panel1's
    // top left corner on the screen.
    QPoint Panel1Bildschirm;
    // Chart and video panel sizes of the form's size class.
    int SchemaBreite = 368, SchemaHoehe = 363, VideoBreite = 532, VideoHoehe = 436;
    // Tab "Zahnkreuz": the cells the first activation and the tab change focus.
    TControlZustand edZK18B, edZK181, edZK481;
    // The cross's jaw, cell bindings, captions and chart picture (plan/PlanZahnkreuz.h).
    TZahnkreuzAnzeige Zahnkreuz;
    // Menu entries.
    TControlZustand N9, cmNotizen, cm3DAnsichtAnzeigen, cmBefundaufPlanunganzeigen, cmGeschiebeausblenden,
        cmZKPlanung, cmZKBefund, cmGruppeBearbeiten, cmToolsBearbeiten;

    // Whether each tab is shown, by TPlanSeite.
    bool SeiteSichtbar[PlanSeitenAnzahl] = {false, true, true, true, true, true, false,
                                            true, true, true, true, true, true};

    QString StatusPanel1;
    QString StatusPanel3;
    TPlanSeite AktiveSeite = TPlanSeite::tshZahnschemaPhoto;
    bool Sanduhr = false;            // hourglass cursor
    bool BildschirmAktiv = true;     // the form is enabled
    int ModalResult = 0;             // a result the form takes as its own
    // Placement the form applies (show and close): screen-independent values
    // the session computed.
    bool Maximiert = false;
    bool Minimieren = false;         // the application is to be minimised once

    // Called by the session after it changed something; the form applies it.
    std::function<void()> Geaendert;
    void Melden() const
    {
        if (Geaendert)
            Geaendert();
    }
};
