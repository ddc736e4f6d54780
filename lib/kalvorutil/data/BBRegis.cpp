#include "lib/kalvorutil/data/BBRegis.h"

TBBRegIniFile::TBBRegIniFile(const QString& Key, HKEY Root) : FileName(Key)
{
    SetRootKey(Root);
    try {
        OpenKey(Key, true);
    } catch (const Exception&) {
        // A registry file that cannot be written only means the defaults are read.
    }
}

QString TBBRegIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
    TRegistry Reg;
    Reg.SetRootKey(RootKey());
    QString Key = FileName;
    if (!Key.startsWith(QLatin1Char('\\')))
        Key.prepend(QLatin1Char('\\'));
    if (!Reg.OpenKeyReadOnly(Key + QLatin1Char('\\') + Section) || !Reg.ValueExists(Ident))
        return Default;
    try {
        return Reg.ReadString(Ident);
    } catch (const Exception&) {
        return Default;   // an integer where a text belongs
    }
}
