// Ini files from outside: the practice systems' hand-over files and the
// settings files (read and written by TIniFile). Every section and key is
// read as the program reads them; then a value is written into a new section
// and into the first one. The writes must read back, leave every other
// section's values as they were, and keep the file's bytes before the new
// section.
#include "platform/os/TIniFile.h"
#include "tests/fuzz/FuzzTarget.h"

#include <map>

namespace {

const char* const Name = "ini_file";

std::vector<QByteArray> Seeds()
{
    std::vector<QByteArray> Out;
    {
        // A hand-over file of a practice system.
        TIniFile Ini(Fuzz::WriteInput(QStringLiteral("Planung.imp"), QByteArray()));
        TIniBatch Batch(Ini);
        Ini.WriteString(QStringLiteral("PATIENT"), QStringLiteral("Nummer"), QStringLiteral("1042"));
        Ini.WriteString(QStringLiteral("PATIENT"), QStringLiteral("BehandlerNr"), QStringLiteral("3"));
        Ini.WriteString(QStringLiteral("KARTE"), QStringLiteral("KASSE"), QStringLiteral("AOK Nordwest Kiel"));
        Ini.WriteString(QStringLiteral("KARTE"), QStringLiteral("KKNR"), QStringLiteral("108310400"));
        Ini.WriteString(QStringLiteral("KARTE"), QStringLiteral("VERSNUM"), QStringLiteral("A123456789"));
        Ini.WriteString(QStringLiteral("KARTE"), QStringLiteral("NAME"), QStringLiteral("Müller-Lüdenscheidt"));
        Ini.WriteString(QStringLiteral("KOTR"), QStringLiteral("PW"), QStringLiteral("0,8462"));
        Ini.WriteString(QStringLiteral("KOTR"), QStringLiteral("KA"), QStringLiteral("65"));
        Ini.WriteBool(QStringLiteral("HKP"), QStringLiteral("UNFALL"), false);
        Ini.WriteString(QStringLiteral("HKP"), QStringLiteral("ALTER"), QStringLiteral("12.03.2019"));
        Ini.WriteString(QStringLiteral("HKPBEFUND"), QStringLiteral("18"), QStringLiteral("f"));
        Ini.WriteString(QStringLiteral("HKPBEFUND"), QStringLiteral("17"), QStringLiteral("ww"));
        Ini.WriteString(QStringLiteral("PLANUNG"), QStringLiteral("116"), QStringLiteral("K"));
        Ini.WriteString(QStringLiteral("PLANUNG"), QStringLiteral("126"), QStringLiteral("\"B E\""));
        Batch.Commit();
        Out.push_back(Fuzz::ReadBytes(Ini.FileName()));
    }
    {
        // A settings file of the program.
        TIniFile Ini(Fuzz::WriteInput(QStringLiteral("Daruze.ini"), QByteArray()));
        Ini.WriteString(QStringLiteral("Pfade"), QStringLiteral("DatenPfad"), QStringLiteral("C:\\Quorbel\\Daten"));
        Ini.WriteInteger(QStringLiteral("Pfade"), QStringLiteral("Modus"), -2);
        Ini.WriteBool(QStringLiteral("Start"), QStringLiteral("Tipps"), true);
        Ini.WriteString(QStringLiteral("Start"), QStringLiteral("Faktor"), QStringLiteral("1.5"));
        Ini.WriteString(QStringLiteral("Karte"), QStringLiteral("Treiber0"), QStringLiteral("libctapi.so"));
        Out.push_back(Fuzz::ReadBytes(Ini.FileName()));
    }
    // Edited by hand elsewhere: comments, blank lines, LF-only lines, a last
    // line without its end.
    Out.push_back("; Kommentar\r\n[Allgemein]\r\nName = Praxis \xc4rztehaus \r\n\r\n[Leer]\n[Zahlen]\nA=1\nB=x\r\nC");
    return Out;
}

std::map<QString, QStringList> Everything(const TIniFile& Ini)
{
    std::map<QString, QStringList> All;
    for (const QString& Section : Ini.ReadSections()) {
        QStringList& Values = All[Section.toUpper()];
        if (!Values.isEmpty())
            continue;  // the first of equal names is the one read
        Values = Ini.ReadSectionValues(Section);
        for (const QString& Key : Ini.ReadSection(Section)) {
            Ini.ReadString(Section, Key, QString());
            Ini.ReadInteger(Section, Key, 0);
            Ini.ReadFloat(Section, Key, 0);
            Ini.ReadBool(Section, Key, false);
            Ini.ValueExists(Section, Key);
        }
    }
    return All;
}

void Run(const QByteArray& Input)
{
    const QString File = Fuzz::WriteInput(QStringLiteral("fuzz.ini"), Input);
    const QString New = QStringLiteral("FuzzNeu");
    const QString Key = QStringLiteral("FuzzSchluessel");
    const QString Value = QStringLiteral("Wert äö 1");
    std::map<QString, QStringList> Before;
    QString First;
    {
        TIniFile Ini(File);
        Before = Everything(Ini);
        if (Before.count(New.toUpper()))
            return;  // the input already has the section the checks add
        const QStringList Sections = Ini.ReadSections();
        First = Sections.isEmpty() ? QString() : Sections.first();
        Ini.WriteString(New, Key, Value);
    }
    {
        TIniFile Ini(File);
        if (Ini.ReadString(New, Key, QString()) != Value)
            Fuzz::Fail(Name, QStringLiteral("a value written into a new section does not read back"));
        const QByteArray After = Fuzz::ReadBytes(File);
        QByteArray Kept = Input;
        if (!After.startsWith(Kept))
            Fuzz::Fail(Name, QStringLiteral("a new section changed the bytes before it"));
        std::map<QString, QStringList> Now = Everything(Ini);
        Now.erase(New.toUpper());
        if (Now != Before)
            Fuzz::Fail(Name, QStringLiteral("a new section changed the values of others"));
        if (First.isEmpty() || First.trimmed() != First || Ini.ValueExists(First, Key))
            return;
        Ini.WriteString(First, Key, Value);
    }
    {
        TIniFile Ini(File);
        if (Ini.ReadString(First, Key, QString()) != Value)
            Fuzz::Fail(Name, QStringLiteral("a value written into the first section does not read back: ") + First);
        std::map<QString, QStringList> Now = Everything(Ini);
        Now.erase(New.toUpper());
        QStringList& Changed = Now[First.toUpper()];
        Changed.removeAll(Key + QLatin1Char('=') + Value);
        if (Now != Before)
            Fuzz::Fail(Name, QStringLiteral("a value written into the first section changed others"));
        Ini.DeleteKey(First, Key);
        Ini.EraseSection(New);
    }
}

}  // namespace

QUORBEL_FUZZ_TARGET(ini_file, Seeds, Run)
