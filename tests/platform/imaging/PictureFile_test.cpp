#include "platform/imaging/PictureFile.h"

#include "platform/os/Exception.h"
#include "tests/support/TempTree.h"

#include <QDir>

#include <gtest/gtest.h>

class PictureFile : public TempTreeTest {
protected:
    void TearDown() override { FailPictureWritesAfterForTest(-1); }
    QStringList FilesInRoot() const { return QDir(Tree.Root()).entryList(QDir::Files); }
};

TEST_F(PictureFile, ReplacesTheFileWholeAndCreatesMissingFolders)
{
    const QString Path = Tree.Path(QStringLiteral("Photos/Photo1_11.cmp"));
    ReplacePictureFile(Path, "old");
    ReplacePictureFile(Path, "new content");
    EXPECT_EQ(ReadFileBytes(Path), QByteArray("new content"));
}

TEST_F(PictureFile, AWriteThatFailsPartWayKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    const QString Path = Tree.Path(QStringLiteral("photo.cmp"));
    WriteFileBytes(Path, "the stored photo");
    FailPictureWritesAfterForTest(5);
    try {
        ReplacePictureFile(Path, QByteArray(200000, 'x'));
        FAIL() << "no error";
    } catch (const EFCreateError& E) {
        EXPECT_TRUE(E.Message().contains(QStringLiteral("photo.cmp"))) << E.what();
    }
    EXPECT_EQ(ReadFileBytes(Path), QByteArray("the stored photo"));
    EXPECT_EQ(FilesInRoot(), QStringList{QStringLiteral("photo.cmp")});
}

TEST_F(PictureFile, AnExistingFileIsFoundWithoutRegardToCase)
{
    WriteFileBytes(Tree.Path(QStringLiteral("PHOTO.CMP")), "old");
    ReplacePictureFile(Tree.Path(QStringLiteral("photo.cmp")), "new");
    EXPECT_EQ(FilesInRoot(), QStringList{QStringLiteral("PHOTO.CMP")});
    EXPECT_EQ(ReadFileBytes(Tree.Path(QStringLiteral("PHOTO.CMP"))), QByteArray("new"));
}
