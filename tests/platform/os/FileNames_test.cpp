/*
 * Checks how file names given in any case and with either separator are matched to what is really
 * on disk. The look-up tests create files, ask for them under another spelling and compare the
 * path that comes back; one of them changes the folder between look-ups to see that no stale
 * listing answers. The remaining tests need no files and only take paths apart or join them.
 */
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

class FileNamesTest : public TempTreeTest {};

TEST_F(FileNamesTest, LookupIgnoresCaseInEveryComponent)
{
    QDir().mkpath(Tree.Path(QStringLiteral("Daten/KoTrLabKasse")));
    WriteFileBytes(Tree.Path(QStringLiteral("Daten/KoTrLabKasse/Beleg.DB")), "x");
    QString Found;
    // Both folders and the file name differ in case, and the separators are backslashes; the
    // result has the spelling on disk.
    ASSERT_TRUE(FindFileNoCase(Tree.Path(QStringLiteral("daten\\kotrlabkasse\\BELEG.db")), Found));
    EXPECT_EQ(Found, Tree.Path(QStringLiteral("Daten/KoTrLabKasse/Beleg.DB")));
    EXPECT_FALSE(FileExistsNoCase(Tree.Path(QStringLiteral("daten/fehlt/beleg.db"))));
    // A missing tail keeps its spelling, so a new file is created as named.
    EXPECT_EQ(ResolvePathNoCase(Tree.Path(QStringLiteral("DATEN/Neu.DB"))), Tree.Path(QStringLiteral("Daten/Neu.DB")));
}

TEST_F(FileNamesTest, ExactSpellingWinsAndCaseTwinsAreAnError)
{
    WriteFileBytes(Tree.Path(QStringLiteral("a.db")), "1");
    WriteFileBytes(Tree.Path(QStringLiteral("A.DB")), "2");
    QString Found;
    ASSERT_TRUE(FindFileNoCase(Tree.Path(QStringLiteral("a.db")), Found));
    EXPECT_EQ(Found, Tree.Path(QStringLiteral("a.db")));
    // This spelling equals neither file exactly, yet both fit it without regard to case. Picking
    // one could open the wrong file, so the look-up raises.
    EXPECT_THROW(FindFileNoCase(Tree.Path(QStringLiteral("A.Db")), Found), EInOutError);
}

// A folder's listing is kept between look-ups; what changes in the folder
// afterwards must still be seen: a file renamed to another case, a file that
// appears, and a case twin that makes the name ambiguous.
TEST_F(FileNamesTest, AKeptFolderListingFollowsRenamesNewFilesAndNewCaseTwins)
{
    const QString Daten = Tree.Path(QStringLiteral("Daten"));
    QDir().mkpath(Daten);
    WriteFileBytes(Daten + QStringLiteral("/BELEG.DB"), "x");
    // The folder last changed a minute ago, so its listing counts as settled.
    const timespec Vorher[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(Daten).constData(), Vorher, 0), 0);
    QString Found;
    ASSERT_TRUE(FindFileNoCase(Daten + QStringLiteral("/Beleg.db"), Found));
    EXPECT_EQ(Found, Daten + QStringLiteral("/BELEG.DB"));

    // A rename leaves the number of files as it was, so a listing cannot be judged by its size;
    // the second look-up must return the new spelling.
    ASSERT_TRUE(QFile::rename(Daten + QStringLiteral("/BELEG.DB"), Daten + QStringLiteral("/Beleg.Db")));
    ASSERT_TRUE(FindFileNoCase(Daten + QStringLiteral("/Beleg.db"), Found));
    EXPECT_EQ(Found, Daten + QStringLiteral("/Beleg.Db"));

    // The miss comes before the file exists on purpose: a remembered negative answer would hide
    // NEU.DB two lines on.
    EXPECT_FALSE(FileExistsNoCase(Daten + QStringLiteral("/neu.db")));
    WriteFileBytes(Daten + QStringLiteral("/NEU.DB"), "x");
    ASSERT_TRUE(FindFileNoCase(Daten + QStringLiteral("/neu.db"), Found));
    EXPECT_EQ(Found, Daten + QStringLiteral("/NEU.DB"));

    // The folder's time is set back again so that the next look-up meets a settled listing, which
    // the new twin must then make invalid.
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(Daten).constData(), Vorher, 0), 0);
    ASSERT_TRUE(FindFileNoCase(Daten + QStringLiteral("/neu.db"), Found));
    WriteFileBytes(Daten + QStringLiteral("/Neu.Db"), "y");
    EXPECT_THROW(FindFileNoCase(Daten + QStringLiteral("/neu.db"), Found), EInOutError);
}

TEST(FileNames, SafeBaseNameKeepsOnlyTheLastComponent)
{
    struct Case { const char* In; bool Ok; const char* Out; };
    const Case Cases[] = {
        {"C:\\x\\..\\GZSJUMBO.DB", true, "GZSJUMBO.DB"},
        {"../../etc/x", true, "x"},
        {"Beleg.db", true, "Beleg.db"},
        {"..", false, ""},
        {"a/..", false, ""},
        {"", false, ""},
        {"dir\\", false, ""},
        {"bad\x01name", false, ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.In);
        QString Result;
        EXPECT_EQ(SafeBaseName(QString::fromLatin1(c.In), Result), c.Ok);
        // A refused name leaves no promise about Result, so it is compared only on success.
        if (c.Ok) {
            EXPECT_EQ(Result, QString::fromLatin1(c.Out));
        }
    }
}

TEST(FileNames, JoinAcceptsBothSeparators)
{
    EXPECT_EQ(JoinPath(QStringLiteral("/data/"), QStringLiteral("Import\\Import")), QStringLiteral("/data/Import/Import"));
    // A drive prefix gets no special treatment; only its backslash is turned into a slash.
    EXPECT_EQ(JoinPath(QStringLiteral("C:\\Programme"), QStringLiteral("Daten")), QStringLiteral("C:/Programme/Daten"));
    EXPECT_EQ(JoinPath(QString(), QStringLiteral("x")), QStringLiteral("x"));
}
