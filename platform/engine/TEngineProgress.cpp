/*
 * Calls the progress callback and turns a cancel request it sets into an abort.
 */
#include "platform/engine/TEngineProgress.h"

#include "platform/os/Exception.h"

void ReportProgress(const TEngineProgress& Progress, int Percent, const QString& Text)
{
    if (!Progress)
        return;
    bool Cancel = false;
    Progress(Percent, Text, Cancel);
    if (Cancel)
        Abort();
}
