/*
 * Checks folders that live as long as the object that made them, and the clearing away of one left
 * by a killed process. The tests compare the path an object reports with what the file system
 * shows, both inside the object's scope and after it. Where other processes are needed, the child
 * entry makes a folder, sends its path and then blocks, so the parent decides whether that child
 * is killed or ends normally.
 */
#include "platform/os/TPrivateFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QFileInfo>

// Holds a private folder until its input ends.
QUORBEL_CHILD_ENTRY(HoldPrivateFolder)
{
    TPrivateFolder Folder(QStringLiteral("quorbel"));
    ChildSay(Folder.Path());
    // A child killed during this wait never reaches the destructor of Folder, so its folder stays
    // on disk.
    ChildHear();
    return 0;
}

class PrivateFolderTest : public TempTreeTest {};

TEST_F(PrivateFolderTest, IsTheProcesssOwnAndGoesWithIt)
{
    QString Path;
    {
        TPrivateFolder Folder(QStringLiteral("vashel"));
        Path = Folder.Path();
        QFileInfo Info(Path);
        EXPECT_TRUE(Info.isDir());
        EXPECT_EQ(Info.dir().path(), Tree.TempDir());
        EXPECT_TRUE(Info.fileName().contains(QStringLiteral("vashel")));
        // Qt keeps the group's permission bits in 0x0070 and those of others in 0x0007, so this is
        // a hex mask and not an octal Unix mode.
        const int GroupAndOthers = 0x0077;
        EXPECT_EQ(Info.permissions() & GroupAndOthers, 0);
        EXPECT_TRUE(Info.permissions() & QFileDevice::WriteOwner);
        // A second folder of the same process, or a clean-up, leaves it alone.
        TPrivateFolder Second(QStringLiteral("vashel"));
        EXPECT_NE(Second.Path(), Path);
        EXPECT_EQ(TPrivateFolder::RemoveStale(Tree.TempDir()), 0);
        EXPECT_TRUE(QFileInfo::exists(Path));
    }
    EXPECT_FALSE(QFileInfo::exists(Path));
}

// The engine leaves the flush to disk out for exactly these files, so a
// table of the data folder or of another process's folder must never pass.
TEST_F(PrivateFolderTest, HoldsOnlyTheFilesDirectlyInAFolderThisProcessHolds)
{
    QString Path;
    {
        TPrivateFolder Folder(QStringLiteral("quorbel"));
        Path = Folder.Path();
        // The name that begins alike has the folder's path as a plain text prefix, so comparing
        // prefixes without the separator would wrongly pass it.
        const struct {
            const char* Name;
            QString File;
            bool Held;
        } Faelle[] = {
            {"table in the folder", Path + QStringLiteral("/XTMPtPos_1.db"), true},
            {"file in a subfolder", Path + QStringLiteral("/sub/XTMPtPos_1.db"), false},
            {"the folder itself", Path, false},
            {"a folder whose name begins alike", Path + QStringLiteral("x/XTMPtPos_1.db"), false},
            {"the data folder", Tree.DataDir() + QStringLiteral("/BELEG.DB"), false},
            {"a bare name", QStringLiteral("BELEG.DB"), false},
        };
        for (const auto& F : Faelle) {
            SCOPED_TRACE(F.Name);
            EXPECT_EQ(TPrivateFolder::Holds(F.File), F.Held);
        }
    }
    EXPECT_FALSE(TPrivateFolder::Holds(Path + QStringLiteral("/XTMPtPos_1.db")));
}

TEST_F(PrivateFolderTest, AStartRemovesTheFolderOfAKilledProcessAndKeepsALiveOne)
{
    ChildProcess Killed, Live;
    ASSERT_TRUE(Killed.Start(QStringLiteral("HoldPrivateFolder")));
    ASSERT_TRUE(Live.Start(QStringLiteral("HoldPrivateFolder")));
    // The child speaks only after its constructor has returned, so a line received means the
    // folder exists.
    const QString KilledPath = Killed.ReadLine(20000);
    const QString LivePath = Live.ReadLine(20000);
    ASSERT_TRUE(QFileInfo(KilledPath).isDir());
    ASSERT_TRUE(QFileInfo(LivePath).isDir());
    WriteFileBytes(KilledPath + QStringLiteral("/DuzozeZevu.db"), "x");
    Killed.Kill();
    ASSERT_TRUE(QFileInfo::exists(KilledPath));   // a killed process cleans nothing up

    // Constructing this object is what clears the killed child's folder; the file inside shows
    // that a folder need not be empty to go.
    TPrivateFolder Mine(QStringLiteral("quorbel"));
    EXPECT_FALSE(QFileInfo::exists(KilledPath));
    EXPECT_TRUE(QFileInfo(LivePath).isDir());

    // End of input lets the child return normally, so its own destructor removes the folder.
    Live.CloseInput();
    ASSERT_TRUE(Live.WaitForExit(20000));
    EXPECT_EQ(Live.ExitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(LivePath));
    EXPECT_TRUE(QFileInfo(Mine.Path()).isDir());
}
