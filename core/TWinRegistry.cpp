/*
 * Reads and writes string values in sub-keys while one key stays the current one: both methods set
 * up a TKeyRestorer before they change keys, and its destructor leads back on every way out.
 */
#include "core/TWinRegistry.h"

namespace {

// Puts the key that was open back, also when a read or write raises.
class TKeyRestorer {
public:
    explicit TKeyRestorer(TRegistry& Reg) : Reg(Reg), Path(Reg.CurrentPath()) {}
    ~TKeyRestorer()
    {
        try {
            // The leading backslash makes the saved path count from the root instead of from the
            // sub-key now open.
            if (Reg.OpenKey(QLatin1Char('\\') + Path, false))
                return;
        } catch (const Exception&) {
        }
        Reg.CloseKey();
    }

private:
    TRegistry& Reg;
    QString Path;
};

}  // namespace

TWinRegistry::TWinRegistry(HKEY Root, const QString& KeyPath) : Key(KeyPath)
{
    SetRootKey(Root);
    OpenKey(KeyPath, true);
}

QString TWinRegistry::ReadKeyString(const QString& SubKey, const QString& ValueName, const QString& Default)
{
    TKeyRestorer Restore(*this);
    if (OpenKeyReadOnly(SubKey) && ValueExists(ValueName))
        return ReadString(ValueName);
    return Default;
}

void TWinRegistry::WriteKeyString(const QString& SubKey, const QString& ValueName, const QString& Value)
{
    TKeyRestorer Restore(*this);
    if (OpenKey(SubKey, true))
        WriteString(ValueName, Value);
}
