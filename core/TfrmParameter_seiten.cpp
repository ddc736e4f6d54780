// The pages "Drucker", "E-Mail" and "Benutzer" of the settings dialog. The
// frame calls each of them at every step (TSeitenSchritt): creation, show,
// its save step, page change and close. They stay empty pages until their
// controls are built here.
#include "core/TfrmParameter.h"

void TfrmParameter::DruckerSeite(TSeitenSchritt)
{
}

void TfrmParameter::EMailSeite(TSeitenSchritt)
{
}

void TfrmParameter::BenutzerSeite(TSeitenSchritt)
{
}
