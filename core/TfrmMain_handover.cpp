// The host window's hand-over entries: each forwards to the hand-over of
// the documents (documents/HostUebergabe).
#include "core/TfrmMain.h"

#include "documents/HostUebergabe.h"

// Builds a temporary THostUebergabe around this window for each import, so its instance members
// carry nothing over to the next call; the four entries taking a path differ only in the
// THandoverArt they pass.
QString TfrmMain::ImportFromDsWin(const QString& Pfad)
{
    return THostUebergabe(*this).Importieren(THandoverArt::DsWin, Pfad);
}
QString TfrmMain::ImportFromDios(const QString& Pfad)
{
    return THostUebergabe(*this).Importieren(THandoverArt::Dios, Pfad);
}
QString TfrmMain::ImportPlanFile(const QString& Pfad)
{
    return THostUebergabe(*this).Importieren(THandoverArt::PlanFile, Pfad);
}
QString TfrmMain::ImportAndWait(const QString& Pfad)
{
    return THostUebergabe(*this).Importieren(THandoverArt::Message, Pfad);
}
void TfrmMain::WMImportPlan() { THostUebergabe(*this).ImportCommand(); }
// Called on the class, not on an object, so it receives no reference to this window.
void TfrmMain::WMMinimizeApp() { THostUebergabe::Minimieren(); }
