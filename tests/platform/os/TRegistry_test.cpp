/*
 * Checks a registry kept in JSON files, with one file for the machine root and another for the
 * user root. The tests open a key, write or read values in it, and look at the file itself where
 * the effect on disk matters. Several objects may have the same key open, and a value written
 * through one is read through another. For simultaneous writing, two child processes report ready
 * and wait for a word from the parent, which afterwards reads what both have stored.
 */
#include "platform/os/TRegistry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempTree.h"

#include <QFile>

#include <sys/stat.h>

#include <functional>

namespace {

// The leading backslash makes this path start at the root, whatever key an object has open.
const QString Plenock = QStringLiteral("\\SOFTWARE\\KALVOR\\Plenock\\1.0");

}  // namespace

// Writes Count values named Prefix0.. into HKLM once the parent says "go".
QUORBEL_CHILD_ENTRY(RegistryWriter)
{
    const QString Prefix = Args.value(0);
    const int Count = Args.value(1).toInt();
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // Saying ready before waiting keeps start-up time out of the race: the parent can hold back
    // both children until each has got this far.
    ChildSay(QStringLiteral("ready"));
    // The exit code tells the parent which step failed: 2 for a missing or different word, 3 for a
    // key that did not open.
    if (ChildHear() != QLatin1String("go"))
        return 2;
    if (!Reg.OpenKey(Plenock, true))
        return 3;
    for (int i = 0; i < Count; ++i)
        Reg.WriteInteger(Prefix + QString::number(i), i);
    return 0;
}

class RegistryTest : public TempTreeTest {};

namespace {

// Gives 0 when stat fails, so a file that disappears during a write also counts as changed.
ino_t Inode(const QString& File)
{
    struct stat S {};
    return ::stat(QFile::encodeName(File).constData(), &S) == 0 ? S.st_ino : 0;
}

// Whether Write rewrote the file. A rewrite replaces the file by a new one;
// the old one is held open meanwhile, so the new file cannot get its inode.
bool Rewrites(const QString& File, const std::function<void()>& Write)
{
    QFile Held(File);
    EXPECT_TRUE(Held.open(QIODevice::ReadOnly));
    const ino_t Before = Inode(File);
    Write();
    // A write in place would keep the inode and go unnoticed here, so this test holds only while a
    // rewrite swaps in a new file.
    return Inode(File) != Before;
}

}  // namespace

TEST_F(RegistryTest, ValueWrittenAgainAsStoredLeavesTheFileAlone)
{
    const QString File = Tree.WindowsDir() + QStringLiteral("/Registry-HKLM.json");
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(Reg.OpenKey(Plenock, true));
    // These two writes create the file and its values, which must be there before Rewrites opens
    // it and notes its inode.
    Reg.WriteInteger(QStringLiteral("Datenaustausch"), 2);
    Reg.WriteString(QStringLiteral("Pfad"), QStringLiteral("C:\\Daten"));
    EXPECT_FALSE(Rewrites(File, [&] {
        Reg.WriteInteger(QStringLiteral("DATENAUSTAUSCH"), 2);
        Reg.WriteString(QStringLiteral("Pfad"), QStringLiteral("C:\\Daten"));
    }));

    // Another value, or the same text as another type, is written.
    const struct {
        const char* Name;
        std::function<void()> Write;
        // Reads the change back, since a new inode alone would not show that the right content was
        // written.
        std::function<bool()> Stored;
    } Changes[] = {
        {"other number", [&] { Reg.WriteInteger(QStringLiteral("Datenaustausch"), 3); },
         [&] { return Reg.ReadInteger(QStringLiteral("Datenaustausch")) == 3; }},
        {"number as text", [&] { Reg.WriteString(QStringLiteral("Datenaustausch"), QStringLiteral("3")); },
         [&] { return Reg.ReadString(QStringLiteral("Datenaustausch")) == QLatin1String("3"); }},
        {"new value in another key",
         [&] {
             // A separate object leaves Reg on its own key. Name and text equal those already
             // stored one level up, so only the key is new.
             TRegistry Sub;
             Sub.SetRootKey(HKEY_LOCAL_MACHINE);
             // A failed ASSERT leaves just this lambda; the test goes on to the checks in the
             // loop.
             ASSERT_TRUE(Sub.OpenKey(Plenock + QStringLiteral("\\Neu"), true));
             Sub.WriteString(QStringLiteral("Pfad"), QStringLiteral("C:\\Daten"));
         },
         [&] {
             TRegistry Sub;
             Sub.SetRootKey(HKEY_LOCAL_MACHINE);
             return Sub.OpenKeyReadOnly(Plenock + QStringLiteral("\\Neu")) &&
                    Sub.ReadString(QStringLiteral("Pfad")) == QLatin1String("C:\\Daten");
         }},
    };
    // The order of the cases matters: the first turns 2 into 3, and the second then stores the
    // text "3" over the number 3, so that only the type differs.
    for (const auto& C : Changes) {
        SCOPED_TRACE(C.Name);
        EXPECT_TRUE(Rewrites(File, C.Write));
        EXPECT_TRUE(C.Stored());
    }
}

TEST_F(RegistryTest, KeysAndValuesIgnoreCaseAndLiveInTheRootsFiles)
{
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // Opening read-only does not create a missing key, so this fails until the next call makes it.
    EXPECT_FALSE(Reg.OpenKeyReadOnly(Plenock));
    ASSERT_TRUE(Reg.OpenKey(Plenock, true));
    Reg.WriteInteger(QStringLiteral("Datenaustausch"), 2);
    Reg.WriteString(QStringLiteral("Pfad"), QStringLiteral("C:\\Programme\\KALVOR"));
    EXPECT_TRUE(QFile::exists(Tree.WindowsDir() + QStringLiteral("/Registry-HKLM.json")));
    EXPECT_FALSE(QFile::exists(Tree.ConfigDir() + QStringLiteral("/Registry-HKCU.json")));

    TRegistry Other;
    Other.SetRootKey(HKEY_LOCAL_MACHINE);
    // With no key open yet, a path without a leading backslash is found from the root as well.
    ASSERT_TRUE(Other.OpenKeyReadOnly(QStringLiteral("software\\kalvor\\PLENOCK\\1.0")));
    // The path comes back in the spelling used when the key was created, not the one asked for,
    // and without the leading backslash.
    EXPECT_EQ(Other.CurrentPath(), QStringLiteral("SOFTWARE\\KALVOR\\Plenock\\1.0"));
    EXPECT_EQ(Other.ReadInteger(QStringLiteral("DATENAUSTAUSCH")), 2);
    EXPECT_EQ(Other.ReadString(QStringLiteral("pfad")), QStringLiteral("C:\\Programme\\KALVOR"));
    EXPECT_TRUE(Other.ValueExists(QStringLiteral("pFAD")));
    // A missing value reads as an empty string but throws when read as a number. Reading a value
    // as the wrong type throws in both directions.
    EXPECT_EQ(Other.ReadString(QStringLiteral("Fehlt")), QString());
    EXPECT_THROW(Other.ReadInteger(QStringLiteral("Fehlt")), ERegistryException);
    EXPECT_THROW(Other.ReadInteger(QStringLiteral("Pfad")), ERegistryException);
    EXPECT_THROW(Other.ReadString(QStringLiteral("Datenaustausch")), ERegistryException);
    // Other opened its key read-only, so even an existing value cannot be written through it.
    EXPECT_THROW(Other.WriteString(QStringLiteral("Pfad"), QStringLiteral("x")), ERegistryException);

    // A rewrite in other case keeps the value's name as first written.
    Reg.WriteInteger(QStringLiteral("DATENAUSTAUSCH"), 3);
    // Other has had its key open since before this write and must still see the 3, without opening
    // it again.
    EXPECT_EQ(Other.GetValueNames(), (QStringList{QStringLiteral("Datenaustausch"), QStringLiteral("Pfad")}));
    EXPECT_EQ(Other.ReadInteger(QStringLiteral("Datenaustausch")), 3);

    TRegistry User;   // HKEY_CURRENT_USER: a file of its own
    // The same path exists under the machine root by now, so finding nothing here shows that the
    // roots are separate.
    EXPECT_FALSE(User.KeyExists(Plenock));
    ASSERT_TRUE(User.OpenKey(QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run"), true));
    User.WriteString(QStringLiteral("Quorbel"), QStringLiteral("/opt/quorbel /AUTOSTART"));
    EXPECT_TRUE(QFile::exists(Tree.ConfigDir() + QStringLiteral("/Registry-HKCU.json")));
    EXPECT_TRUE(User.DeleteValue(QStringLiteral("quorbel")));
    EXPECT_FALSE(User.DeleteValue(QStringLiteral("quorbel")));
    EXPECT_FALSE(User.ValueExists(QStringLiteral("Quorbel")));
}

TEST_F(RegistryTest, KeyPathsAreRelativeToTheOpenKeyUnlessTheyStartAtTheRoot)
{
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\SOFTWARE\\KALVOR"), true));
    // Relative to the open key, this becomes \SOFTWARE\KALVOR\Quensil, and the object moves there.
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("Quensil"), true));
    Reg.WriteString(QStringLiteral("DestDir"), QStringLiteral("/srv/archiv"));
    // Without the leading backslash this would be looked for below Quensil.
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\software\\kalvor"), false));
    // One call creates both levels, Plenock and 1.0 below it.
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("Plenock\\1.0"), true));
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\SOFTWARE\\KALVOR"), false));
    // Only direct children are listed, so 1.0 is absent. Plenock comes first although Quensil was
    // created earlier.
    EXPECT_EQ(Reg.GetKeyNames(), (QStringList{QStringLiteral("Plenock"), QStringLiteral("Quensil")}));
    EXPECT_TRUE(Reg.KeyExists(QStringLiteral("plenock\\1.0")));
    EXPECT_TRUE(Reg.KeyExists(QStringLiteral("\\SOFTWARE")));
    // A failed open leaves the current key as it was; the relative names below still resolve under
    // KALVOR.
    EXPECT_FALSE(Reg.OpenKey(QStringLiteral("Fehlt"), false));

    // Deleting a key takes every key below it.
    EXPECT_TRUE(Reg.DeleteKey(QStringLiteral("Plenock")));
    EXPECT_FALSE(Reg.KeyExists(QStringLiteral("Plenock\\1.0")));
    EXPECT_FALSE(Reg.DeleteKey(QStringLiteral("Plenock")));
    EXPECT_EQ(Reg.GetKeyNames(), QStringList{QStringLiteral("Quensil")});
    ASSERT_TRUE(Reg.OpenKeyReadOnly(QStringLiteral("Quensil")));
    EXPECT_EQ(Reg.ReadString(QStringLiteral("DestDir")), QStringLiteral("/srv/archiv"));
}

TEST_F(RegistryTest, ADamagedFileIsNeverOverwritten)
{
    const QString File = Tree.WindowsDir() + QStringLiteral("/Registry-HKLM.json");
    WriteFileBytes(File, "{ kaputt");
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // A mere query treats the unreadable file as having no keys, while opening with creation must
    // throw, because going on would replace the content.
    EXPECT_FALSE(Reg.KeyExists(Plenock));
    EXPECT_THROW(Reg.OpenKey(Plenock, true), ERegistryException);
    EXPECT_EQ(ReadFileBytes(File), QByteArray("{ kaputt"));
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int Count = 40;
    ChildProcess A, B;
    ASSERT_TRUE(A.Start(QStringLiteral("RegistryWriter"), {QStringLiteral("A"), QString::number(Count)}));
    ASSERT_TRUE(B.Start(QStringLiteral("RegistryWriter"), {QStringLiteral("B"), QString::number(Count)}));
    // Both children must be ready before either gets its word, or the first could finish before
    // the second starts.
    ASSERT_TRUE(A.WaitForLine(QStringLiteral("ready"), 20000));
    ASSERT_TRUE(B.WaitForLine(QStringLiteral("ready"), 20000));
    A.WriteLine(QStringLiteral("go"));
    B.WriteLine(QStringLiteral("go"));
    ASSERT_TRUE(A.WaitForExit(60000));
    ASSERT_TRUE(B.WaitForExit(60000));
    EXPECT_EQ(A.ExitCode(), 0) << A.StandardError().toStdString();
    EXPECT_EQ(B.ExitCode(), 0) << B.StandardError().toStdString();

    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(Reg.OpenKeyReadOnly(Plenock));
    // The prefixes keep the names apart, so 2 * 40 = 80 values must remain. A process that wrote
    // back a stale copy of the file would drop some of the other's.
    EXPECT_EQ(Reg.GetValueNames().size(), 2 * Count);
    for (int i = 0; i < Count; ++i) {
        EXPECT_EQ(Reg.ReadInteger(QStringLiteral("A%1").arg(i)), i);
        EXPECT_EQ(Reg.ReadInteger(QStringLiteral("B%1").arg(i)), i);
    }
}
