#include "lib/jximports/controls/ControlEdge.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Exception.h"

void ReportControlError(const std::exception& E)
{
    if (dynamic_cast<const EAbort*>(&E))
        return;
    const auto* Own = dynamic_cast<const Exception*>(&E);
    MessageDlg(Own ? Own->Message() : QString::fromUtf8(E.what()), mtError, mbOK);
}
