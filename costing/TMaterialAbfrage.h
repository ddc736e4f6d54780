#pragma once
// The material question the laboratory positions ask once per batch of plan
// changes. The dialog registers itself with the plan session's dialog factory
// under "TdlgMaterial" as this interface; until it does, the factory's
// stand-in only records that it was called.
#include "plan/PlanDialoge.h"

#include <QString>

// Unit counts of one cost-bearer kind, in the dialog's group order.
struct TMaterialStueck {
    double Gold = 0, Front = 0, Seite = 0, Teile = 0;
};

class TMaterialAbfrage : public TPlanDialog {
public:
    // Starting side: 0, or 2 / 3 (the practice-system hand-over) for a plan
    // with private units only. The dialog writes GZSMaterial.db itself.
    virtual int Execute(int Buchung, int Ebene, const TMaterialStueck& Kasse, int Seite, const TMaterialStueck& Privat,
                        const QString& LaborNr, bool Zeigen) = 0;
};
