#pragma once
// The page set-up a user chose for a printer in its properties ("&Eigenschaften"
// of the printer choice): paper, orientation and margins. Like a printer
// driver's settings it holds for the rest of the run, and what is printed or
// previewed for that printer is laid out on it.
#include <QPageLayout>
#include <QString>

#include <optional>

void SetPrinterPageSetup(const QString& PrinterName, const QPageLayout& Layout);
// The set-up chosen for the printer; none when the user chose none.
std::optional<QPageLayout> PrinterPageSetup(const QString& PrinterName);
// Forgets every choice (test seam: each test starts with the printers' own set-up).
void ClearPrinterPageSetups();
