// The plan session's entries into the interim and removable-denture rules.
#include "plan/PlanSitzung.h"

#include "costing/Regelversorgung.h"

// The engine object ends with the statement, so rules run one after the other share results only
// through the session, not through members of TRegelversorgung.
void TPlanSitzung::ProthetikRegelnAnwenden()
{
    TRegelversorgung(*this).ProthetikRegelnAnwenden();
}

void TPlanSitzung::ModellgussBedarfErmitteln()
{
    TRegelversorgung(*this).ModellgussBedarfErmitteln();
}

int TPlanSitzung::VersorgungsartErmitteln(int Zahn)
{
    return TRegelversorgung(*this).VersorgungsartErmitteln(Zahn);
}

void TPlanSitzung::KlammernSetzen(int Zahn)
{
    TRegelversorgung(*this).KlammernSetzen(Zahn);
}

bool TPlanSitzung::HalteelementVorhanden(int Zahn)
{
    return TRegelversorgung(*this).HalteelementVorhanden(Zahn);
}

void TPlanSitzung::KlammerGegenseiteSetzen()
{
    TRegelversorgung(*this).KlammerGegenseiteSetzen();
}

// Neither Zahn nor the engine's answer is altered on the way through.
bool TPlanSitzung::MetallbasisAbfragen(int Zahn)
{
    return TRegelversorgung(*this).MetallbasisAbfragen(Zahn);
}
