/*
 * Exercises the operations that create or rewrite a whole table file: creating, packing, sorting,
 * swapping and unsorting. Most tests write a file of known records, run one operation through the
 * data set and then read the raw bytes back, so the result is judged without relying on the
 * reading code of the class under test. Failure cases also check that the original file is
 * unchanged or that no file appeared.
 */
#include "lib/kalvorutil/data/TDBF.h"

#include "platform/os/TDateTime.h"
#include "tests/lib/kalvorutil/data/DbfFiles.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MsgScript.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class DbfMaintenance : public TempTreeTest {
protected:
    QString Name = Tree.Path(QStringLiteral("ARTIKEL.DBF"));
    TDBF Dbf;

    void SetUp() override
    {
        TempTreeTest::SetUp();
        Dbf.SetTableName(Name);
    }
    // Records of a key field K (N 6) and a text T (C 4).
    void WriteKeys(const QList<QByteArray>& Records, const QByteArray& Deleted = {})
    {
        WriteFileBytes(Name, DbfBytes({{"K", 'N', 6}, {"T", 'C', 4}}, Records, Deleted));
    }
    // Every record in file order, deleted ones included.
    QList<QByteArray> FileRecords()
    {
        QByteArray Bytes = ReadFileBytes(Name);
        // The header stores its numbers low byte first: record count from byte 4, header length at
        // 8 and record length at 10. The casts keep bytes above 127 from turning negative where
        // char is signed. Three count bytes are enough for 16,777,215 records.
        int Length = (static_cast<unsigned char>(Bytes[11]) << 8) | static_cast<unsigned char>(Bytes[10]);
        int Count = static_cast<unsigned char>(Bytes[4]) | (static_cast<unsigned char>(Bytes[5]) << 8) |
                    (static_cast<unsigned char>(Bytes[6]) << 16);
        int Start = ((static_cast<unsigned char>(Bytes[9]) << 8) | static_cast<unsigned char>(Bytes[8]));
        QList<QByteArray> Records;
        for (int i = 0; i < Count; ++i)
            Records << Bytes.mid(Start + i * Length, Length);
        return Records;
    }
    // Working copies that a pack could leave beside the table; the list must be empty whether the
    // pack succeeded or failed.
    QStringList Leftovers() { return QDir(Tree.Root()).entryList({QStringLiteral("*,old"), QStringLiteral("*,new")}); }
};

// One record without its deletion mark: Key(2, "b") gives five blanks, "2", "b" and three blanks,
// 10 bytes in all. Expected values therefore put " " or "*" in front.
QByteArray Key(int K, const char* T = "")
{
    return QByteArray::number(K).rightJustified(6) + QByteArray(T).leftJustified(4);
}

TEST_F(DbfMaintenance, CreateTableWritesEachTypeWithItsLetterWidthAndCodePage)
{
    // The header carries the date of the last change, so the clock is fixed to make its bytes
    // predictable. The year is stored as an offset from 1900: 2026 gives 126, or 0x7e.
    SetClockForTests(EncodeDate(2026, 3, 14));
    Dbf.FieldDefs.Add("NAME", ftString, 20);
    Dbf.FieldDefs.Add("PREIS", ftFloat, 8, false, 2);
    Dbf.FieldDefs.Add("AKTIV", ftBoolean);
    Dbf.FieldDefs.Add("DATUM", ftDate);
    Dbf.FieldDefs.Add("BEZ", ftString, 300);
    Dbf.FieldDefs.Add("ANZAHL", ftInteger);
    Dbf.CreateTable();
    QByteArray B = ReadFileBytes(Name);
    // A 32-byte header, six field descriptors of 32 bytes and one terminator make 225. The record
    // length checked below is 1 for the deletion mark + 20 + 8 + 1 + 8 + 300 + 11 = 349.
    ASSERT_EQ(B.size(), 32 + 6 * 32 + 1);
    EXPECT_EQ(B.left(4), QByteArray("\x03\x7e\x03\x0e", 4));  // dBase III, 2026-03-14
    EXPECT_EQ(B.mid(4, 8), QByteArray("\0\0\0\0\xe1\0\x5d\x01", 8));  // 0 records, header 225, record 349
    EXPECT_EQ(B[29], '\x03');                                        // Windows-1252
    EXPECT_EQ(B[B.size() - 1], '\r');
    // A text longer than one length byte can hold puts the high byte into the decimals: BEZ with
    // 300 characters is stored as 44 and 1, since 1 * 256 + 44 = 300. Opening the table must join
    // the two again, as the Size check at the end shows.
    struct Expected {
        const char* Name;
        char Letter;
        int Length, Decimals;
    } Descriptors[] = {{"NAME", 'C', 20, 0}, {"PREIS", 'N', 8, 2}, {"AKTIV", 'L', 1, 0},
                       {"DATUM", 'D', 8, 0}, {"BEZ", 'C', 44, 1},  {"ANZAHL", 'N', 11, 0}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        QByteArray D = B.mid(32 + 32 * i, 32);
        EXPECT_EQ(D.left(11), QByteArray(Descriptors[i].Name).leftJustified(11, '\0'));
        EXPECT_EQ(D[11], Descriptors[i].Letter);
        EXPECT_EQ(static_cast<unsigned char>(D[16]), Descriptors[i].Length);
        EXPECT_EQ(static_cast<unsigned char>(D[17]), Descriptors[i].Decimals);
    }
    Dbf.Open();
    EXPECT_EQ(Dbf.FieldByName("BEZ").Size(), 300);
    EXPECT_EQ(Dbf.FieldByName("PREIS").DisplayFormat, "0.00");
}

TEST_F(DbfMaintenance, CreateTableRefusesWhatADBaseFileCannotHoldAndWritesNothing)
{
    // A descriptor has 11 bytes for the name including its closing zero, so ten characters are the
    // limit and "BEZEICHNUNG" is one too long.
    struct Case {
        const char* Row;
        QString Name;
        TFieldType Type;
        int Size;
    } Cases[] = {
        {"name of eleven", QStringLiteral("BEZEICHNUNG"), ftString, 10},
        {"empty name", QString(), ftString, 10},
        {"text of size 0", QStringLiteral("BEZ"), ftString, 0},
        {"number of 30 digits", QStringLiteral("PREIS"), ftFloat, 30},
        {"blob", QStringLiteral("BILD"), ftBlob, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        // The definitions would otherwise pile up, and a later case could fail because of an
        // earlier field.
        Dbf.FieldDefs.Clear();
        Dbf.FieldDefs.Add(C.Name, C.Type, C.Size);
        EXPECT_THROW(Dbf.CreateTable(), EDBFError);
        EXPECT_FALSE(QFileInfo::exists(Name));
    }
}

TEST_F(DbfMaintenance, CreateTableOverAnExistingFileAsksFirst)
{
    WriteKeys({Key(1)});
    QByteArray Before = ReadFileBytes(Name);
    Dbf.FieldDefs.Add("NEU", ftString, 5);
    // The answer has to be scripted before the call that asks. "No" makes CreateTable return
    // without an error and with the old file intact; "Yes" replaces it by an empty table.
    ExpectQuestion("No", QStringLiteral("File %1 already exists. OK to override?").arg(Name));
    Dbf.CreateTable();
    EXPECT_EQ(ReadFileBytes(Name), Before);
    ExpectQuestion("Yes", QStringLiteral("already exists"));
    Dbf.CreateTable();
    Dbf.Open();
    EXPECT_EQ(Dbf.Fields(0).FieldName(), "NEU");
    EXPECT_EQ(Dbf.RecordCount(), 0);
}

TEST_F(DbfMaintenance, PackKeepsTheValidRecordsInOrder)
{
    // One mark per record: the second and fourth are deleted, so 1, 3 and 5 remain.
    WriteKeys({Key(1), Key(2), Key(3), Key(4), Key(5)}, " * * ");
    Dbf.PackTable();
    EXPECT_EQ(FileRecords(), (QList<QByteArray>{" " + Key(1), " " + Key(3), " " + Key(5)}));
    EXPECT_TRUE(Leftovers().isEmpty());
}

TEST_F(DbfMaintenance, PackWithoutDeletedRecordsLeavesAnIdenticalFile)
{
    // The end mark 0x1A after the last record has to survive as well, since the files are compared
    // byte for byte.
    QByteArray Bytes = DbfBytes({{"K", 'N', 6}, {"T", 'C', 4}}, {Key(1), Key(2)}) + '\x1A';
    WriteFileBytes(Name, Bytes);
    Dbf.PackTable();
    EXPECT_EQ(ReadFileBytes(Name), Bytes);
}

TEST_F(DbfMaintenance, PackThatFailsToWriteLeavesTheTableAndNoCopiesBehind)
{
    QList<QByteArray> Records;
    for (int i = 0; i < 40; ++i)
        Records << Key(i);
    // Only the first record is marked deleted, so the packed data is nearly as long as the
    // original and cannot fit into half its size. The write thus fails partway.
    WriteKeys(Records, "*");
    QByteArray Before = ReadFileBytes(Name);
    {
        // The limit has a scope of its own that ends before the file is read back and compared.
        FileSizeLimit Limit(Before.size() / 2);
        EXPECT_THROW(Dbf.PackTable(), EDBFError);
    }
    EXPECT_EQ(ReadFileBytes(Name), Before);
    EXPECT_TRUE(Leftovers().isEmpty());
}

TEST_F(DbfMaintenance, PackNamesTheMissingOrUnnamedTableAndWaitsForNoOpenFile)
{
    TDBF Unnamed;
    try {
        Unnamed.PackTable();
        FAIL() << "no error";
    } catch (const EDBFError& E) {
        EXPECT_STREQ(E.what(), "Table name not specified.");
    }
    try {
        Dbf.PackTable();
        FAIL() << "no error";
    } catch (const EDBFError& E) {
        EXPECT_EQ(QString::fromUtf8(E.what()), QStringLiteral("Table %1 does not exist.").arg(Name));
    }
    // The only record is deleted, so a pack that went through would leave none. Finding one
    // afterwards proves that the table held open by Other was not touched.
    WriteKeys({Key(1)}, "*");
    TDBF Other;
    Other.SetTableName(Name);
    Other.Open();
    EXPECT_THROW(Dbf.PackTable(), EDBFError);
    EXPECT_EQ(FileRecords().size(), 1);
}

TEST_F(DbfMaintenance, SortOrdersSmallTablesAsTheRulesSay)
{
    struct Case {
        const char* Row;
        QList<int> Keys, Sorted;
    } Cases[] = {
        {"three", {3, 1, 2}, {1, 2, 3}},
        {"two greater first", {2, 1}, {1, 2}},
        {"two in order", {1, 2}, {1, 2}},
        {"duplicates", {5, 2, 5, 1, 2, 5, 3}, {1, 2, 2, 3, 5, 5, 5}},
        {"one", {7}, {7}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        QList<QByteArray> Records;
        for (int K : C.Keys)
            Records << Key(K);
        // The file is replaced under the same name for each case, so the table from the previous
        // case must be closed first.
        Dbf.Close();
        WriteKeys(Records);
        Dbf.Open();
        Dbf.SortTable({"K"});
        QList<int> Got;
        // Byte 0 is the deletion mark; the key fills the six bytes after it.
        for (const QByteArray& R : FileRecords())
            Got << R.mid(1, 6).trimmed().toInt();
        EXPECT_EQ(Got, C.Sorted);
        EXPECT_EQ(Dbf.RecNo(), 1);
    }
}

TEST_F(DbfMaintenance, SortOnTwoFieldsOrdersBySecondWithinEqualFirstAndMovesDeletedRecordsToo)
{
    // The third record, 2 with "a", is the deleted one. Its mark must travel with it to third
    // place in the sorted file. The lower-case "t" in the sort call also shows that field names
    // match regardless of case.
    WriteKeys({Key(2, "b"), Key(1, "b"), Key(2, "a"), Key(1, "a")}, "  * ");
    Dbf.Open();
    Dbf.SortTable({"K", "t"});
    EXPECT_EQ(FileRecords(), (QList<QByteArray>{" " + Key(1, "a"), " " + Key(1, "b"), "*" + Key(2, "a"), " " + Key(2, "b")}));
}

TEST_F(DbfMaintenance, SortOfSeventyThousandRecordsNeedsMoreThanSixteenBitNumbers)
{
    QList<QByteArray> Records;
    unsigned Seed = 12345;
    for (int i = 0; i < 70000; ++i) {
        // A fixed seed gives the same keys on every run, and unsigned arithmetic wraps by
        // definition. Keys range from 0 to 99999, so they fit the six digits of K. Equal keys may
        // occur, which is why the check below accepts a key equal to the previous one.
        Seed = Seed * 1103515245u + 12345u;
        Records << Key(static_cast<int>((Seed >> 8) % 100000));
    }
    WriteKeys(Records);
    Dbf.Open();
    Dbf.SortTable({"K"});
    int Count = 0;
    double Previous = -1;
    for (Dbf.First(); !Dbf.Eof(); Dbf.Next(), ++Count) {
        double K = Dbf.FieldByName("K").AsFloat();
        ASSERT_GE(K, Previous) << "record " << Count + 1;
        Previous = K;
    }
    // Order alone would not reveal lost records. 70000 lies above 65535, the largest 16-bit
    // number.
    EXPECT_EQ(Count, 70000);
}

TEST_F(DbfMaintenance, SortNeedsReadWriteAndKnownFields)
{
    WriteKeys({Key(2), Key(1)});
    // With two records out of order there is real work to refuse, so the error cannot be skipped
    // as nothing to do.
    Dbf.ReadOnly = true;
    Dbf.Open();
    try {
        Dbf.SortTable({"K"});
        FAIL() << "no error";
    } catch (const EDBFError& E) {
        EXPECT_STREQ(E.what(), "Dataset must be opened for read/write to perform sort.");
    }
    Dbf.Close();
    Dbf.ReadOnly = false;
    Dbf.Open();
    EXPECT_THROW(Dbf.SortTable({"FEHLT"}), EDatabaseError);
}

TEST_F(DbfMaintenance, SwapWithRecordNumberZeroChangesNothing)
{
    WriteKeys({Key(1), Key(2)});
    QByteArray Before = ReadFileBytes(Name);
    Dbf.Open();
    // Record numbers start at 1, and a 0 on either side makes the swap do nothing.
    Dbf._SwapRecords(0, 2);
    Dbf._SwapRecords(1, 0);
    EXPECT_EQ(ReadFileBytes(Name), Before);
    Dbf._SwapRecords(1, 2);
    EXPECT_EQ(FileRecords(), (QList<QByteArray>{" " + Key(2), " " + Key(1)}));
    // After the swap record 1 holds key 2 and record 2 holds key 1, so the first compares as
    // greater and the result is 1.
    EXPECT_EQ(Dbf._CompareRecords({"K"}, 1, 2), 1);
}

TEST_F(DbfMaintenance, UnsortKeepsEveryRecord)
{
    QList<QByteArray> Records;
    for (int i = 0; i < 200; ++i)
        Records << Key(i);
    WriteKeys(Records);
    Dbf.Open();
    Dbf.UnsortTable();
    QList<QByteArray> After;
    for (const QByteArray& R : FileRecords())
        After << R.mid(1);
    EXPECT_NE(After, Records);  // 200 records back in their order by chance: 1 in 200!
    // T is blank here, so a trimmed record is just its key. Sorting by number restores the order
    // in which the records were written, and equality then proves that none was lost, doubled or
    // altered.
    std::sort(After.begin(), After.end(), [](const QByteArray& A, const QByteArray& B) { return A.trimmed().toInt() < B.trimmed().toInt(); });
    EXPECT_EQ(After, Records);
}

}  // namespace
