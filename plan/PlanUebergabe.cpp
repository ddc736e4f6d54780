// The plan session's entries into the hand-over import.
#include "plan/PlanSitzung.h"

#include "documents/PlanungImport.h"

TImportErgebnis TPlanSitzung::PlanungImportieren()
{
    return TPlanungImport(*this).PlanungImportieren();
}

void TPlanSitzung::KuerzelUebersetzen(const QString& Schluessel, const QString& Kuerzel, TKuerzelArt Art)
{
    TPlanungImport(*this).KuerzelUebersetzen(Schluessel, Kuerzel, Art);
}

bool TPlanSitzung::ImportWahlVorhanden(const QString& Kuerzel, int Zahn)
{
    return TPlanungImport(*this).ImportWahlVorhanden(Kuerzel, Zahn);
}
