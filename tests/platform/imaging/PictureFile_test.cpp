/*
 * Checks that ReplacePictureFile exchanges a file's content as a whole: it creates missing
 * folders, keeps the old content when writing fails and reuses an existing name that differs only
 * in case. The tests write into the fixture's tree and read the files back.
 */
#include "platform/imaging/PictureFile.h"

#include "platform/os/Exception.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempTree.h"

#include <QDir>

#include <gtest/gtest.h>

class PictureFile : public TempTreeTest {
protected:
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
    // A small picture fails when it is flushed, a large one while written.
    for (qsizetype Size : {100, 200000}) {
        SCOPED_TRACE(Size);
        try {
            // Half of Size lets neither content fit: 50 bytes for 100, 100000 for 200000. Full
            // goes out of scope with the try block, before the file is read back.
            FileSizeLimit Full(rlim_t(Size / 2));
            ReplacePictureFile(Path, QByteArray(Size, 'x'));
            ADD_FAILURE() << "no error";
        } catch (const EFCreateError& E) {
            EXPECT_TRUE(E.Message().contains(QStringLiteral("photo.cmp"))) << E.what();
        }
        EXPECT_EQ(ReadFileBytes(Path), QByteArray("the stored photo"));
        EXPECT_EQ(FilesInRoot(), QStringList{QStringLiteral("photo.cmp")});
    }
}

TEST_F(PictureFile, AnExistingFileIsFoundWithoutRegardToCase)
{
    WriteFileBytes(Tree.Path(QStringLiteral("PHOTO.CMP")), "old");
    ReplacePictureFile(Tree.Path(QStringLiteral("photo.cmp")), "new");
    // Exactly one name, in the old spelling: a second file called photo.cmp would show up in this
    // list.
    EXPECT_EQ(FilesInRoot(), QStringList{QStringLiteral("PHOTO.CMP")});
    EXPECT_EQ(ReadFileBytes(Tree.Path(QStringLiteral("PHOTO.CMP"))), QByteArray("new"));
}
