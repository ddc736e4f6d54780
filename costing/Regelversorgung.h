#pragma once
// The standard-care engine: from the findings codes of a booking it derives
// the fixed-subsidy classes of the voucher (GZSRVPOS.DB) and, in a take-over,
// translates each rule's planning codes into plan records on level 1.
//
// The engine is stateless; the state of one run lives in the plan session
// (TRVLauf), so the rules of other files and the session's one-line entries
// share it. Teeth are walked in the order of the session's slot table; a slot
// outside 0 to 33 reads as the sentinel 99: no tooth, no record, never missing.
#include "plan/PlanDialoge.h"

#include <QString>

#include <array>

class TPlanSitzung;
class TTable;

// The fixed-allowance window as the take-over offer opens it: the caller
// gives its caption.
class TFKPosDialog : public TPlanDialog {
public:
    virtual void SetCaption(const QString& Text) = 0;
    // The caption the window has, for a caller that adds to it.
    virtual QString Caption() const { return {}; }
};

// The state of one engine run.
struct TRVLauf {
    bool Uebernahme = false;       // take-over; may be switched off during the run
    bool TeleskopMeldung = true;   // the telescope message is still to come
    std::array<int, 34> Status{};  // rule status per slot; 0 and 33 hold 99
    // Per jaw (0 upper, 1 lower).
    std::array<int, 2> Fehlend{};            // missing teeth, without closures
    std::array<int, 2> Vorhanden{16, 16};    // 16 minus every missing tooth
    std::array<int, 2> LaengsteLuecke{};     // longest run of missing slots without closures
    std::array<int, 2> BrueckenZaehler{};    // pontics given by the bridge rules
    int LetztesBrueckenEnde = 0;             // slot of the last bridge's last pontic
    // Interim care and removable dentures.
    int FrontLuecke = 0;                     // the upper front gap of missing incisors (G)
    std::array<bool, 2> GeteiltesMuster{};   // two gaps of two, one tooth between them
    std::array<bool, 2> ModellgussBedarf{};  // removable indication
    std::array<bool, 2> KieferErledigt{};    // a denture rule has taken the jaw
    std::array<bool, 2> Klasse31Gegeben{};   // class 3.1 under the residual-dentition rule
    std::array<bool, 2> Metallbasis{};       // metal base chosen for the plate
    std::array<bool, 4> Quadrant31{};        // a tooth of quadrant 1..4 replaced under class 3.1
};

class TRegelversorgung {
public:
    explicit TRegelversorgung(TPlanSitzung& S) : Sitzung(S) {}

    // The run: rows of the voucher, and with Uebernahme the level-1 records.
    void Erstellen(bool Uebernahme);
    // The take-over offer on level 1.
    void Uebernehmen();
    // Renewal findings along bridges on level 0.
    void BrueckenBefundAngleichen();
    // The "_" records at both ends of every bridge span of the level.
    void SpannenEndenSetzen(int Ebene);

    // The one writer of the subsidy rows during a run. Q < -0.01 marks an
    // optional row: -10 <= Q declined, Q < -10 an optional quantity -Q - 10.
    void FestzuschussZeileSetzen(const QString& Klasse, const QString& Text, int Zahn, double Q, double Max);

    // Findings tests of the run.
    bool ZahnFehlt(int Zahn);
    bool LueckeGeschlossen(int Zahn);
    int FehlendeZaehneZaehlen(int Von, int Bis);
    bool AlleZaehneFehlen(int Von, int Bis);
    int FreiendLaenge(int Weisheitszahn, int Bis);

    // False (after the message) when a jaw's findings hold more than nine codes.
    bool BefundUmfangPruefen();
    // Asks once per booking whether interim care is to be planned.
    void InterimAbfragen();

    // Places the plan record of a standard-care code on a tooth (take-over only).
    void RVKuerzelUebersetzen(int Zahn, const QString& Kuerzel);
    // An earlier choice for the code in the tooth's jaw, which the
    // translation cursor is then left on.
    bool UebersetzungImKieferVorhanden(const QString& Kuerzel, int Zahn);

    // The tooth of a slot; 99 outside the table.
    int Zahn(int Slot) const;
    // The rule status of a slot; 99 outside the table.
    int Status(int Slot) const;
    void StatusSetzen(int Slot, int Wert);
    // The slot of a tooth, 0 for none.
    int Slot(int Zahn) const;
    // The tooth carries the export code on the level (case-insensitive).
    bool Traegt(int Ebene, int Zahn, const QString& Kuerzel);
    static bool Sichtbar(int Zahn);

    // Interim care and removable dentures: the figures before the pass and
    // the pass itself, run before the bridges.
    void ProthetikRegelnAnwenden();
    void ModellgussBedarfErmitteln();
    // 0 cast model, 1 telescopes, 2 root caps, for the jaw of the tooth;
    // asked once per jaw and remembered in the rows "4.6" and "4.8".
    int VersorgungsartErmitteln(int Zahn);
    void KlammernSetzen(int Zahn);
    bool HalteelementVorhanden(int Zahn);
    void KlammerGegenseiteSetzen();
    // Asked once per jaw and remembered in the row "4.5".
    bool MetallbasisAbfragen(int Zahn);

private:
    void ZeilenVorbereiten(TTable& Prv, int Referenz);
    void KieferZahlen();
    void KieferPlanungen();
    void Bruecken();
    void Kronen();
    void Resttest(int Zahn, int D, int M, bool AnD);
    void Mitglied(int Slot, int Zahn, bool Bruckenglied, int Status);
    int Referenz() const;
    int Befund() const;
    // Steps of the interim and removable rules (costing/RegelnProthetik.cpp).
    void FrontLueckeErmitteln();
    void GeteiltesMusterErmitteln();
    bool Interims() const;
    void InterimRegel(int Slot);
    void HerausnehmbarerAbschnitt(int Slot);
    void Restgebiss(int Kiefer, int Zahn);
    void ZahnloserKiefer(int Kiefer, int Zahn);
    bool EckzahnProthese(int Kiefer, int Zahn);
    bool Modellguss(int Kiefer, int Zahn);

    TPlanSitzung& Sitzung;
};

// The voucher's insurer percentage; 0 without a voucher.
double KassenAnteil();
