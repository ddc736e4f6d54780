#pragma once
// The optional positions of a plan level: the rows of GZSPlanWahl.db
// (laboratory) and ZaGZSPlanWahl.db (practice) that let a catalogue line of
// an optional kind count in the expansions, filled and emptied for all plan
// records of the level at once, and a changed function or aesthetics switch
// of the booking applied to the level's records.
class TPlanSitzung;

// Selection kinds of a jumbo line that are optional.
enum TWahlArt { waAesthetik = 1, waFunktion = 2, waWahl = 3 };

class TOptionalePositionen {
public:
    explicit TOptionalePositionen(TPlanSitzung& S) : Sitzung(S) {}

    // Adds (Entfernen false) or removes the rows of every selected kind for
    // every plan record of the current level: Funktion selects kind 2,
    // Aesthetik kind 1, Wahl kind 3; NurPraxis leaves the laboratory table
    // alone. Both tables change in one transaction. The jumbo-line cursor,
    // the jumbo cursor's open state and the cost-bearer cursors are as before
    // afterwards, also after an error. Always true.
    bool PlanWahlSetzen(bool Funktion, bool Aesthetik, bool Wahl, bool Entfernen, bool NurPraxis);
    // The rows of the level anew: all three kinds removed, then those the
    // booking switches on added.
    void PlanWahlNeuSetzen();
    // Applies the booking's changed function (Art 1) or aesthetics (Art 2)
    // switch to the plan records of the level, as the user answers.
    void FunAestUebernehmen(int Art);

private:
    TPlanSitzung& Sitzung;
};
