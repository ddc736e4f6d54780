// The plan session's entry points into the laboratory positions, export
// codes and legend pictures of the costing.
#include "plan/PlanSitzung.h"

#include "costing/ExportKuerzel.h"
#include "costing/LaborPositionen.h"

// Hands each call on to a TLaborPositionen or TExportKuerzel object that is built on this session
// and destroyed at the end of the statement. Members of such an object therefore carry nothing
// over to the next call.
void TPlanSitzung::LaborPositionenBerechnen()
{
    TLaborPositionen(*this).Berechnen();
}

bool TPlanSitzung::GruppeVorhanden(int Buchung, int Zahn, int Art, int Gruppe)
{
    return TLaborPositionen(*this).GruppeVorhanden(Buchung, Zahn, Art, Gruppe);
}

// There is no return value, so a result can only reach the caller through state that outlives the
// temporary object.
void TPlanSitzung::SpannenZaehlen(int Zahn, int Gruppe)
{
    TLaborPositionen(*this).SpannenZaehlen(Zahn, Gruppe);
}

bool TPlanSitzung::Gruppe2AmZahn(int Zahn, int Ebene)
{
    return TLaborPositionen(*this).Gruppe2AmZahn(Zahn, Ebene);
}

bool TPlanSitzung::Gruppe2AufZahn(int Zahn, int Ebene)
{
    return TLaborPositionen(*this).Gruppe2AufZahn(Zahn, Ebene);
}

bool TPlanSitzung::SpanneAufZahn(int Zahn, int Ebene)
{
    return TLaborPositionen(*this).SpanneAufZahn(Zahn, Ebene);
}

bool TPlanSitzung::AndersartigeVersorgung()
{
    return TLaborPositionen(*this).AndersartigeVersorgung();
}

void TPlanSitzung::ExportKuerzelSetzen()
{
    TExportKuerzel(*this).Setzen();
}

void TPlanSitzung::SpannenKuerzelSetzen(int Zahn)
{
    TExportKuerzel(*this).SpannenKuerzelSetzen(Zahn);
}
