/*
 * Supplies the list of printers, either from a replaceable source or from Qt. The system's list is
 * read anew on each request and passes through WithPdfFilePrinter; a list from a set source is
 * returned as it is.
 */
#include "lib/kalvorutil/data/PrinterList.h"

#include "platform/reports/PdfFilePrinter.h"

#include <QPrinterInfo>

namespace {

// The static inside the function exists from the first call on, so a source can be set during the
// start of other static objects.
std::function<TPrinterList()>& Source()
{
    static std::function<TPrinterList()> S;
    return S;
}

TPrinterList SystemPrinters()
{
    TPrinterList List;
    for (const QString& Name : QPrinterInfo::availablePrinterNames()) {
        const QPrinterInfo Info = QPrinterInfo::printerInfo(Name);
        List.Printers.append({Name, Info.location(), Info.makeAndModel()});
    }
    List.DefaultPrinter = QPrinterInfo::defaultPrinterName();
    return WithPdfFilePrinter(std::move(List));
}

}  // namespace

TPrinterList WithPdfFilePrinter(TPrinterList List)
{
    // Appending keeps the positions of the system's printers, which callers may hold as an index.
    List.Printers.append({PdfFilePrinterName(), QString(), QStringLiteral("PDF-Ausgabe in eine Datei")});
    if (List.DefaultPrinter.isEmpty())
        List.DefaultPrinter = PdfFilePrinterName();
    return List;
}

QStringList TPrinterList::Names() const
{
    QStringList Result;
    for (const TPrinterEntry& P : Printers)
        Result.append(P.Name);
    return Result;
}

int TPrinterList::IndexOf(const QString& Name) const
{
    for (int i = 0; i < Printers.size(); ++i)
        if (Printers[i].Name == Name)
            return i;
    return -1;
}

TPrinterList InstalledPrinters()
{
    return Source() ? Source()() : SystemPrinters();
}

void SetPrinterListSource(std::function<TPrinterList()> S)
{
    Source() = std::move(S);
}
