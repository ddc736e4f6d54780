// The extended repair's view of a table file: properties, and the check whose
// findings land in a problem table outside the data folder.
#include "tests/repair/RepairFixture.h"

#include "core/CreateDB.h"
#include "repair/BDEUtil.h"
#include "tests/support/PageMap.h"
#include "tests/support/Python.h"

#include <QDir>
#include <QFile>

#include <set>

#include <gtest/gtest.h>

namespace {

const QString Artikel = QStringLiteral("ARTIKEL.DB");

// Adds a second database on the temporary folder to the repair fixture, so that a check can read
// the tables in Db and write its findings to Scratch.
class BDEUtil : public RepairTest {
protected:
    void SetUp() override
    {
        RepairTest::SetUp();
        // Made first, as the scratch database is opened on this folder.
        ASSERT_TRUE(QDir().mkpath(Tree.TempDir()));
        Scratch.SetDatabaseName(QStringLiteral("Scratch"));
        Scratch.SetDirectory(Tree.TempDir());
        Scratch.Open();
    }
    void TearDown() override
    {
        Scratch.Close();
        RepairTest::TearDown();
    }
    // Gives each finding as "table|message". It opens the problem table anew on every call and so
    // shows what the latest check left; after a sound check the table is there but has no rows.
    QStringList ProblemRows()
    {
        QStringList Result;
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Scratch"));
        T.SetTableName(TBDEUtil::ProblemTable);
        T.Open();
        for (T.First(); !T.Eof(); T.Next())
            Result << T.FieldByName(QStringLiteral("Table Name")).AsString() + QLatin1Char('|') +
                          T.FieldByName(QStringLiteral("Error Message")).AsString();
        T.Close();
        return Result;
    }
    // Overwrites the middle of the row tree's root page: still an SQLite
    // file, but its rows no longer read.
    void DamageRows(const QString& TableName)
    {
        const QString Path = Tree.DataDir() + QLatin1Char('/') + TableName;
        // SQLite itself names the page size and the root page of the "data" table. The script
        // prints one number per line, and trimming the final line break leaves exactly two parts
        // after the split.
        const QList<QByteArray> Lines = RunPython(QStringLiteral(
            "import sqlite3, sys\n"
            "c = sqlite3.connect(sys.argv[1])\n"
            "print(c.execute('PRAGMA page_size').fetchone()[0])\n"
            "print(c.execute(\"SELECT rootpage FROM sqlite_master WHERE name='data'\").fetchone()[0])\n"),
            {Path}).trimmed().split('\n');
        ASSERT_EQ(Lines.size(), 2);
        const int PageSize = Lines[0].trimmed().toInt();
        const int Root = Lines[1].trimmed().toInt();
        QByteArray Bytes = ReadFileBytes(Path);
        // SQLite counts pages from 1. With a page size of 4096 and root page 5 the offset is 4 *
        // 4096 + 8 = 16392, and 4080 bytes are overwritten. The first and last 8 bytes of the page
        // stay as they were.
        const qsizetype Offset = qsizetype(Root - 1) * PageSize + 8;
        ASSERT_LT(Offset + PageSize - 16, Bytes.size());
        for (qsizetype i = Offset; i < Offset + PageSize - 16; ++i)
            Bytes[i] = char(0xA5);
        WriteFileBytes(Path, Bytes);
    }
    TDatabase Scratch{&Session};
};

TEST_F(BDEUtil, IntactTableShowsItsPropertiesAndChecksSound)
{
    FillArticles(Tree.DataDir(), 20);
    QString Name;
    TFieldDefs Fields;
    TIndexDefs Indexes;
    ASSERT_TRUE(FillTableStructure(Artikel, Name, Fields, Indexes));
    int Size = 0;
    // The expected record size is the sum of the schema's field sizes, so it follows a change of
    // the definition.
    for (const TFieldDef& F : Fields)
        Size += F.Size;
    TTableProps Props;
    ASSERT_TRUE(TBDEUtil::GetTableProps(Db, Artikel, Props));
    EXPECT_EQ(Props.Fields, Fields.Count());
    EXPECT_EQ(Props.Indexes, Indexes.Count());
    EXPECT_EQ(Props.RecordSize, Size);
    EXPECT_EQ(Props.TableLevel, 7);
    EXPECT_FALSE(Props.Password);
    EXPECT_TRUE(TBDEUtil::CanRebuild(Props));

    const TVerifyResult R = TBDEUtil::VerifyTable(Db, Artikel, Scratch);
    EXPECT_EQ(R.Status, vsSound);
    EXPECT_EQ(TBDEUtil::StatusText(R.Status), QStringLiteral("Überprüfung erfolgreich. Tabelle hat keine Fehler."));
    EXPECT_TRUE(ProblemRows().isEmpty());
}

TEST_F(BDEUtil, DamagedTableNeedsRebuildAndItsProblemsGoToTheScratchFolderOnly)
{
    FillArticles(Tree.DataDir(), 400);
    DamageRows(Artikel);
    const TVerifyResult R = TBDEUtil::VerifyTable(Db, Artikel, Scratch);
    EXPECT_EQ(R.Status, vsDamaged) << R.Problems.join("#").toStdString();
    EXPECT_EQ(TBDEUtil::StatusText(R.Status), QStringLiteral("Überprüfung beendet. Tabelle muß rekonstruiert werden !"));
    ASSERT_FALSE(R.Problems.isEmpty());
    const QStringList Rows = ProblemRows();
    // The result and the problem table have to agree: one row for each problem returned, with the
    // name of the checked table before the bar.
    EXPECT_EQ(Rows.size(), R.Problems.size());
    EXPECT_TRUE(Rows.value(0).startsWith(QStringLiteral("ARTIKEL.DB|"))) << Rows.value(0).toStdString();
    EXPECT_FALSE(QFile::exists(Tree.DataDir() + QStringLiteral("/FEHLER.DB")));
}

TEST_F(BDEUtil, FileThatIsNoTableHasNoPropertiesAndAMissingTableCannotBeRepaired)
{
    QFile F(Tree.DataDir() + QStringLiteral("/KAPUTT.DB"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    // 5000 bytes of "x" lack the SQLite file header, so the file exists but cannot be opened as a
    // table.
    F.write(QByteArray(5000, 'x'));
    F.close();
    TTableProps Props;
    EXPECT_FALSE(TBDEUtil::GetTableProps(Db, QStringLiteral("KAPUTT.DB"), Props));
    // A file that is no table and a file that does not exist get the same status. Both checks use
    // the same scratch folder, yet one row is expected after each: findings of an earlier check
    // must not pile up, or the second pass would count two.
    for (const QString& Name : {QStringLiteral("KAPUTT.DB"), QStringLiteral("FEHLT.DB")}) {
        const TVerifyResult R = TBDEUtil::VerifyTable(Db, Name, Scratch);
        EXPECT_EQ(R.Status, vsNoTable) << Name.toStdString();
        EXPECT_EQ(ProblemRows().size(), 1) << Name.toStdString();
    }
    const TVerifyResult R = TBDEUtil::VerifyTable(Db, QStringLiteral("FEHLT.DB"), Scratch);
    EXPECT_EQ(R.Status, vsNoTable) << R.Problems.join("#").toStdString();
    EXPECT_EQ(TBDEUtil::StatusText(R.Status), QStringLiteral("Überprüfung beendet. Tabelle kann nicht repariert werden !"));
}

TEST_F(BDEUtil, ATableWhoseOwnDefinitionIsLostIsRebuiltWithTheSchemas)
{
    FillArticles(Tree.DataDir(), 50);
    // The rows are read before the damage, to be compared with those after the rebuild.
    const QStringList Before = Rows(Artikel);
    const QString Path = Tree.DataDir() + QLatin1Char('/') + Artikel;
    QByteArray File = ReadFileBytes(Path);
    const int Size = PageMap::PageSize(File);
    // Clears page 1, which holds SQLite's file header and schema table, and the root page of
    // "meta"; the other pages keep their bytes. The list is built before the loop runs, so RootOf
    // still reads the undamaged file. Page 3 at size 4096 would be bytes 8192 to 12287.
    for (uint32_t Page : {1u, PageMap::RootOf(File, "meta")})
        for (qsizetype i = qsizetype(Page - 1) * Size; i < qsizetype(Page) * Size; ++i)
            File[i] = 0;
    WriteFileBytes(Path, File);
    // A set, because a phase may be reported many times: what counts is which phases occur, and a
    // skipped or additional one fails the comparison.
    std::set<int> Phases;
    const TSalvageResult R = TBDEUtil::RebuildTable(Db, Artikel, [&Phases](int Phase, int) { Phases.insert(Phase); });
    EXPECT_EQ(R.RowsKept, 50);
    EXPECT_EQ(Phases, (std::set<int>{0, 1, 2, 8}));
    EXPECT_EQ(Rows(Artikel), Before);
    QString Name;
    TFieldDefs Fields;
    TIndexDefs Indexes;
    ASSERT_TRUE(FillTableStructure(Artikel, Name, Fields, Indexes));
    // With the table's own definition wiped, fields and indexes must equal the schema's.
    EXPECT_EQ(Db.TableDefinition(Artikel).Fields, Fields);
    EXPECT_EQ(Db.TableDefinition(Artikel).Indexes, Indexes);
}

TEST_F(BDEUtil, RebuildNeedsLevelSevenWithoutPassword)
{
    struct Case {
        int Level;
        bool Password;
        // Each refused case breaks a single condition, either the password at level 7 or a lower
        // level without one, so a failure points at the rule concerned.
        bool Rebuild;
    } Cases[] = {{7, false, true}, {7, true, false}, {5, false, false}, {4, false, false}};
    for (const Case& C : Cases) {
        TTableProps P;
        P.TableLevel = C.Level;
        P.Password = C.Password;
        EXPECT_EQ(TBDEUtil::CanRebuild(P), C.Rebuild) << C.Level << C.Password;
    }
}

}  // namespace
