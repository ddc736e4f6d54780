#pragma once
// The installed printers as the printer dialog and the print settings see
// them: CUPS through Qt in the program, a fixed list in tests.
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
// Tests set a fixed list; an empty function returns to the system's printers.
void SetPrinterListSource(std::function<TPrinterList()> Source);
