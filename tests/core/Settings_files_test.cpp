// Names of the ini files, the station's identity, the password scrambling and
// the registry class of the document-archive hand-over.
#include "tests/programsupport/SettingsFixture.h"

#include "core/TWinRegistry.h"
#include "platform/os/Cp1252.h"

#include <gtest/gtest.h>

namespace {

using IniFilesTest = SettingsTest;

// Kinds 0 and 3 give the same path in both modes, while kinds 1 and 2 gain the user's name as a
// suffix, so PC1Drucker.Ini becomes PC1Drucker_anna.Ini. The kinds 4 and -1 give the bare ".Ini"
// without a directory, so a caller can't take a non-empty result as proof of a usable path.
TEST_F(IniFilesTest, FileNamesOfEachKindWithAndWithoutTerminalServerMode)
{
    LoadSettings();
    const QString P = Tree.ProgramDir();
    const struct {
        bool TerminalServer;
        int Kind;
        QString Expected;
    } Cases[] = {
        {false, 0, P + "/Daruze.ini"},
        {false, 1, P + "/PC1Drucker.Ini"},
        {false, 2, P + "/PC1QVUser.Ini"},
        {false, 3, P + "/Daten/Param.Ini"},
        {false, 4, ".Ini"},
        {false, -1, ".Ini"},
        {true, 0, P + "/Daruze.ini"},
        {true, 1, P + "/PC1Drucker_anna.Ini"},
        {true, 2, P + "/PC1QVUser_anna.Ini"},
        {true, 3, P + "/Daten/Param.Ini"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::to_string(c.Kind) + (c.TerminalServer ? " TS" : ""));
        // The mode changes after loading, so IniFileName has to work from the current setting on
        // each call and not from a name fixed at load time.
        Settings.TerminalServerMode = c.TerminalServer;
        EXPECT_EQ(IniFileName(c.Kind), c.Expected);
    }
}

// An empty computer name drops just the prefix: PC1Drucker.Ini becomes Drucker.Ini, still in the
// program directory.
TEST_F(IniFilesTest, WithoutAComputerNameTheStationInisAreNamedByTheirKindAlone)
{
    LoadSettings();
    Settings.ComputerName.clear();
    EXPECT_EQ(IniFileName(1), Tree.ProgramDir() + "/Drucker.Ini");
    EXPECT_EQ(IniFileName(2), Tree.ProgramDir() + "/QVUser.Ini");
}

TEST_F(IniFilesTest, StationIdIsTheUserOnATerminalServerElseTheComputer)
{
    LoadSettings();
    EXPECT_EQ(GetStationId(), "PC1");
    Settings.TerminalServerMode = true;
    EXPECT_EQ(GetStationId(), "anna");
    EXPECT_EQ(GetWindowsUserName(), "anna");
}

TEST_F(IniFilesTest, TerminalServerStationsKeepTheirSettingsApart)
{
    // The mode is set before loading here, so the load and the later save work under the same
    // user's file name.
    Settings.TerminalServerMode = true;
    LoadSettings();
    Settings.SMTP = "mail.anna.de";
    SaveSettings();
    EXPECT_EQ(IniValue(Tree.ProgramDir() + "/PC1QVUser_anna.Ini", "EMail", "SMTP"), "mail.anna.de");
    // The save must go to the file with the user suffix alone; finding the plain one as well would
    // mean stations share settings.
    EXPECT_FALSE(QFile::exists(UserIni()));
}

TEST(ScrambleText, UnscramblingGivesTheTextBack)
{
    // The samples cover characters beyond ASCII that the code page still holds, blanks at both
    // ends that a trim would lose, and a single character, which reversing leaves in place so that
    // the shift alone must change it.
    for (const QString& Text : {QString("abc"), QString("Päßwört €5"), QString(" blank "), QString("x")}) {
        SCOPED_TRACE(Text.toStdString());
        const QString Scrambled = ScrambleText(Text, false);
        EXPECT_NE(Scrambled, Text);
        EXPECT_EQ(ScrambleText(Scrambled, true), Text);
    }
}

TEST(ScrambleText, OneCharacterIsShiftedByTheConstantAndSeveralAreReversed)
{
    EXPECT_EQ(ScrambleText("a", false), Cp1252ToUnicode(QByteArray(1, char('a' + ScrambleConstant))));
    QByteArray Ab;
    // The expected bytes are in the order a, b for the input "ba", each shifted by the constant.
    // The shift acts on code page bytes, so the result is converted to Unicode only afterwards.
    Ab.append(char('a' + ScrambleConstant)).append(char('b' + ScrambleConstant));
    EXPECT_EQ(ScrambleText("ba", false), Cp1252ToUnicode(Ab));
}

TEST(ScrambleText, EmptyTextOrACharacterOutsideTheCodePageGivesEmpty)
{
    EXPECT_EQ(ScrambleText("", false), "");
    EXPECT_EQ(ScrambleText("", true), "");
    // The result is empty as a whole, so a caller can't tell an unencodable text from an empty one
    // by the result alone.
    EXPECT_EQ(ScrambleText(QString::fromUtf8("密码"), false), "");
}

class WinRegistryTest : public SettingsTest {
protected:
    const QString Key = QStringLiteral("SOFTWARE\\KALVOR\\Quensil");
};

TEST_F(WinRegistryTest, OpensAndCreatesTheKey)
{
    TWinRegistry Reg(HKEY_LOCAL_MACHINE, Key);
    EXPECT_EQ(Reg.CurrentPath(), Key);
    // A second registry object looks the key up from the root, which shows that the key exists
    // beyond the object that created it.
    TRegistry Other;
    Other.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(Other.KeyExists(Key));
}

TEST_F(WinRegistryTest, ReadGivesTheDefaultForAMissingSubKeyOrValue)
{
    TWinRegistry Reg(HKEY_LOCAL_MACHINE, Key);
    EXPECT_EQ(Reg.ReadKeyString("Drucker", "DestDir", "vorgabe"), "vorgabe");
    // This write creates the subkey with a different value in it, so the read before it meets a
    // missing subkey and the read after it a missing value.
    Reg.WriteKeyString("Drucker", "DestFileName", "x.pdf");
    EXPECT_EQ(Reg.ReadKeyString("Drucker", "DestDir", "vorgabe"), "vorgabe");
    EXPECT_EQ(Reg.CurrentPath(), Key);
}

TEST_F(WinRegistryTest, WriteCreatesTheSubKeyAndLeavesTheOpenKeyAsItWas)
{
    TWinRegistry Reg(HKEY_LOCAL_MACHINE, Key);
    Reg.WriteKeyString("Archiv\\Drucker", "DestDir", "/srv/archiv");
    EXPECT_EQ(Reg.CurrentPath(), Key);
    EXPECT_TRUE(Reg.KeyExists("Archiv\\Drucker"));
    // Subkey and value are asked for in lower case although written in mixed case, so the lookup
    // must ignore case in both names.
    EXPECT_EQ(Reg.ReadKeyString("archiv\\drucker", "destdir", ""), "/srv/archiv");
    EXPECT_EQ(Reg.CurrentPath(), Key);

    // A value of the wrong kind raises, and the open key still comes back.
    Reg.OpenKey("Archiv", false);
    Reg.WriteInteger("Zahl", 5);
    // The leading backslash makes the path start at the root key; without it the path would be
    // looked for below the open Archiv key.
    Reg.OpenKey("\\" + Key, false);
    EXPECT_THROW(Reg.ReadKeyString("Archiv", "Zahl", ""), ERegistryException);
    EXPECT_EQ(Reg.CurrentPath(), Key);
}

}  // namespace
