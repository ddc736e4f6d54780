#include "costing/BelegSplit.h"

TBelegSplitAuswahl BelegSplitAuswahl{};
bool BelegNurEinKostentraeger = true;

bool BelegSplittingErmitteln()
{
    return BelegSplitAuswahl[20];
}
