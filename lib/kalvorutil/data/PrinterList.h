#pragma once
// The installed printers as the printer dialog and the print settings see
// them: CUPS through Qt in the program, ending with the PDF-file printer
// (platform/reports/PdfFilePrinter.h); a fixed list in tests.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct TPrinterEntry {
    QString Name;
    QString Location;
    QString MakeAndModel;
};

struct TPrinterList {
    QList<TPrinterEntry> Printers;
    QString DefaultPrinter;   // empty when the system names none

    QStringList Names() const;
    // Position of the printer of that name (exact case), -1 when absent.
    int IndexOf(const QString& Name) const;
};

TPrinterList InstalledPrinters();
// The list with the PDF-file printer appended, and made the default when the
// list names none: what the system's list is on a machine with these printers.
TPrinterList WithPdfFilePrinter(TPrinterList List);
// Tests set a fixed list; an empty function returns to the system's printers.
void SetPrinterListSource(std::function<TPrinterList()> Source);
