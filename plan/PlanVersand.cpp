// The plan session's entries into the send choice.
#include "plan/PlanSitzung.h"

#include "documents/VersandAblauf.h"

void TPlanSitzung::btnSendenClick()
{
    TVersandAblauf(*this).btnSendenClick();
}

void TPlanSitzung::PatInfoSenden(bool MailModus)
{
    TVersandAblauf(*this).PatInfoSenden(MailModus);
}
