// The per-class printers stored by name as well as by position.
#include "core/PrGlobal.h"
#include "core/SettingsKeys.h"

#include "platform/os/TIniFile.h"

namespace {

QString Ident(const char* Kind, int Class)
{
    return QString::fromLatin1(Kind) + QStringLiteral("Name") + QString::number(Class);
}

// Position changes only when the stored name is found in Printers. On an empty or unknown name the
// number already there stays. Index 0 gives position 1.
bool ResolveName(const TIniFile& User, const QString& Key, const QStringList& Printers, int& Position)
{
    const QString Name = User.ReadString(Vorgaben, Key, QString());
    const int At = Name.isEmpty() ? -1 : Printers.indexOf(Name);
    if (At < 0)
        return false;
    Position = At + 1;
    return true;
}

}  // namespace

// Positions count from 1: with three printers, 3 gives Printers[2], while 0 and 4 give an empty
// name.
QString PrinterAt(const QStringList& Printers, int Position)
{
    return Position >= 1 && Position <= Printers.size() ? Printers[Position - 1] : QString();
}

// Call it after ReadClassSettings, which would otherwise overwrite the positions found by name
// with the stored numbers.
TNamedPrinters ReadPrinterNames(const TIniFile& User, TSettings& S)
{
    const QStringList Printers = PrinterNames();
    TNamedPrinters Named;
    for (int n = 0; n < DocumentClassCount; ++n) {
        Named.Drucker[n] = ResolveName(User, Ident("Drucker", n), Printers, S.Drucker[n]);
        Named.KopieDrucker[n] = ResolveName(User, Ident("KopieDrucker", n), Printers, S.KopieDrucker[n]);
    }
    return Named;
}

// The key must match what Ident builds, such as DruckerName2, or the name is not found again.
void WritePrinterName(TIniFile& User, const QString& Kind, int Class, const QString& Name)
{
    User.WriteString(Vorgaben, Kind + QStringLiteral("Name") + QString::number(Class), Name);
}
