/*
 * Keeps one page layout per printer name in a map that lives as long as the process; setting a
 * name again replaces its layout, and names match exactly.
 */
#include "platform/reports/PrinterPageSetup.h"

#include <map>

namespace {
std::map<QString, QPageLayout>& Chosen()
{
    static std::map<QString, QPageLayout> Layouts;
    return Layouts;
}
}  // namespace

void SetPrinterPageSetup(const QString& PrinterName, const QPageLayout& Layout)
{
    Chosen()[PrinterName] = Layout;
}

std::optional<QPageLayout> PrinterPageSetup(const QString& PrinterName)
{
    const auto Found = Chosen().find(PrinterName);
    if (Found == Chosen().end())
        return std::nullopt;
    return Found->second;
}

void ClearPrinterPageSetups()
{
    Chosen().clear();
}
