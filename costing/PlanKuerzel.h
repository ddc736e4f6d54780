#pragma once
// Small look-ups on the plan records of the booking the plan session shows:
// which export code a tooth carries, the export-code row of a planning
// symbol, and how many teeth a jaw still has. They read the session's own
// search cursors and leave their order and range as they found them.
#include <QString>

class TPlanSitzung;

class TPlanKuerzel {
public:
    explicit TPlanKuerzel(TPlanSitzung& S) : Sitzung(S) {}

    // The tooth carries a record with the export code on the level; with
    // Nur also as the tooth's only record there.
    bool KuerzelAufZahn(int Ebene, int Zahn, const QString& Kuerzel, bool Nur);
    // Puts the export-code table on the row of the symbol's code; true when
    // both the symbol and its row were found.
    bool ExportKuerzelSuchen(int Symbol);
    // Teeth the jaw (1 upper, -1 lower) still has by the findings, or by
    // the current level when the findings hold nothing. With OhneGruppen only
    // absent teeth count against it, not replaced ones.
    int ZaehneImKiefer(int Kiefer, bool OhneGruppen);

private:
    TPlanSitzung& Sitzung;
};
