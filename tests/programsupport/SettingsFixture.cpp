/*
 * Fixes the computer name, user name and printer list the settings depend on, and clears the
 * settings variables before and after a test. Tests write ini files, load through Restart and read
 * back with IniValue or IniHas.
 */
#include "tests/programsupport/SettingsFixture.h"

#include "platform/os/Cp1252.h"
#include "platform/os/Names.h"
#include "platform/os/TIniFile.h"

#include <QDir>

void SettingsTest::SetUp()
{
    TempTreeTest::SetUp();
    // The current directory belongs to the whole process, so it is kept here for TearDown to
    // restore.
    SavedCurrentDir = QDir::currentPath();
    ResetSettings();
    SetComputerNameForTests(QStringLiteral("PC1"));
    SetUserNameForTests(QStringLiteral("anna"));
    SetPrinterListProvider([] { return QStringList(); });
}

void SettingsTest::TearDown()
{
    SetPrinterListProvider({});
    SetMailClientSetup({});
    SetAskTextHandler({});
    SetComputerNameForTests(QString());
    SetUserNameForTests(QString());
    ResetSettings();
    QDir::setCurrent(SavedCurrentDir);
}

void SettingsTest::WriteIni(const QString& Path, const QStringList& Lines)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    WriteFileBytes(Path, UnicodeToCp1252(Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

QString SettingsTest::IniValue(const QString& Path, const QString& Section, const QString& Ident)
{
    // The marker tells a missing entry from one that is present but empty.
    return TIniFile(Path).ReadString(Section, Ident, QStringLiteral("<fehlt>"));
}

bool SettingsTest::IniHas(const QString& Path, const QString& Section, const QString& Ident)
{
    return TIniFile(Path).ValueExists(Section, Ident);
}

void SettingsTest::Restart()
{
    ResetSettings();
    LoadSettings();
}
