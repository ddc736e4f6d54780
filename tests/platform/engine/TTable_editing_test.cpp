// Editing through the cursor: where the cursor stands afterwards, key
// violations, autoincrement numbers, transactions and the files as outside
// tools see them.
#include "platform/engine/TTransactionScope.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/Python.h"

#include <QDirIterator>

namespace {

// Runs edits through table cursors and checks where each leaves the cursor, the row count, the
// state and the error kind. SetUp creates an empty ARBART table for each test, and Add fills it by
// Append, two assignments and Post. Several tests create further tables through Db, because key
// violations, shared transactions and file names need other layouts. Transactions belong to the
// database object, so they cover the writes of its cursors together, and an error inside one
// leaves it open until the caller rolls back. The last test reads the finished file with Python's
// SQLite.
class Editing : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Nummer"), ftAutoInc);
        F.Add(QStringLiteral("Bezeichnung"), ftString, 40);
        F.Add(QStringLiteral("Gruppe"), ftSmallint);
        TIndexDefs I;
        // The number leads the primary key, so two rows with the same text still have different
        // keys.
        I.Add(QString(), QStringLiteral("Nummer;Bezeichnung"), ixPrimary | ixUnique);
        // This index is not unique. Within one group it orders the rows by text, which the range
        // test relies on for the neighbours of a row.
        I.Add(QStringLiteral("Gruppe"), QStringLiteral("Gruppe;Bezeichnung"), ixCaseInsensitive);
        Db->CreateTable(QStringLiteral("ARBART.DB"), F, I);
    }

    // Nummer is left alone because Post fills it. The assignments need the insert state that
    // Append sets, and afterwards the cursor stands on the posted row.
    void Add(TTable& T, const QString& Text, int Gruppe)
    {
        T.Append();
        T.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(Text);
        T.FieldByName(QStringLiteral("Gruppe")).SetAsInteger(Gruppe);
        T.Post();
    }
};

TEST_F(Editing, AutoincrementNumbersAreNeverReused)
{
    // The table was created as ARBART.DB: opening it ignores case and does without the extension.
    auto T = OpenTable(QStringLiteral("ArbArt"));
    Add(*T, QStringLiteral("Krone"), 1);
    Add(*T, QStringLiteral("Brücke"), 1);
    Add(*T, QStringLiteral("Inlay"), 2);
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nummer")).AsInteger(), 3);  // stands on the posted row
    // Row 3 holds the highest number, so taking the largest one present plus one would hand out 3
    // again. The next row must get 4.
    T->Delete();
    Add(*T, QStringLiteral("Veneer"), 2);
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nummer")).AsInteger(), 4);
    // The last number used has to outlive the open table: after reopening, the next row gets 5.
    T->Close();
    T->Open();
    Add(*T, QStringLiteral("Teleskop"), 3);
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nummer")).AsInteger(), 5);
    T->Edit();
    // An autoincrement field refuses assignment even in edit state. The refusal does not end the
    // edit, so Cancel does.
    EXPECT_THROW(T->FieldByName(QStringLiteral("Nummer")).SetAsInteger(1), EDatabaseError);
    T->Cancel();
}

TEST_F(Editing, PostDeleteAndCancelLeaveTheCursorWhereTheScreensExpectIt)
{
    // With this index chosen, SetRange and FindKey take their values in the order group, then
    // text.
    auto T = OpenTable(QStringLiteral("ARBART"), QStringLiteral("Gruppe"));
    for (const char* Name : {"a", "b", "c", "d"})
        Add(*T, QString::fromLatin1(Name), 1);
    Add(*T, QStringLiteral("x"), 2);
    // Only the first index field is given, so the range takes in each row of group 1 whatever its
    // text: a, b, c and d, but not x.
    T->SetRange({1}, {1});
    ASSERT_TRUE(T->FindKey({1, QStringLiteral("b")}));
    // An edit that moves the row out of the range lands on the nearest row
    // inside it: (2, "b") lies after every row of group 1.
    T->Edit();
    T->FieldByName(QStringLiteral("Gruppe")).SetAsInteger(2);
    T->Post();
    // In index order the moved row now follows d, the last row left in the range, so the cursor
    // lands there. The count of 3 stands for a, c and d.
    EXPECT_EQ(T->FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("d"));
    EXPECT_EQ(T->RecordCount(), 3);
    // Delete moves to the next row, or the prior one at the end.
    T->First();
    T->Delete();
    EXPECT_EQ(T->FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("c"));
    // Next goes from c to d, the end of the range. Deleting d leaves no following row, so the
    // cursor falls back to c.
    T->Next();
    T->Delete();
    EXPECT_EQ(T->FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("c"));
    // Cancel of an insert returns to the row current before.
    T->Insert();
    T->FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("neu"));
    T->Cancel();
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_EQ(T->FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("c"));
    // Only c remains in the range: b went to group 2, a and d were deleted, and the cancelled
    // insert stored nothing.
    EXPECT_EQ(T->RecordCount(), 1);
}

TEST_F(Editing, DuplicatePrimaryKeyRaisesAKeyViolationAndKeepsTheInsert)
{
    TFieldDefs F;
    F.Add(QStringLiteral("Kunde"), ftString, 10);
    F.Add(QStringLiteral("Text"), ftString, 10);
    TIndexDefs I;
    I.Add(QString(), QStringLiteral("Kunde"), ixPrimary | ixUnique);
    Db->CreateTable(QStringLiteral("KUNDEN"), F, I);
    auto T = OpenTable(QStringLiteral("kunden"));
    T->AppendRecord({QStringLiteral("Meier"), QStringLiteral("eins")});
    T->AppendRecord({QStringLiteral("meier"), QStringLiteral("zwei")});  // the primary key tells case apart
    T->Append();
    T->FieldByName(QStringLiteral("Kunde")).SetAsString(QStringLiteral("Meier"));
    try {
        T->Post();
        // Without this line a Post that raised nothing would skip the catch block and its checks
        // unnoticed.
        ADD_FAILURE() << "no key violation";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::KeyViolation);
        EXPECT_TRUE(E.Message().contains(QStringLiteral("KUNDEN"), Qt::CaseInsensitive));
    }
    // A failed Post keeps the insert and its values, so the user can correct the key and post
    // again without a new Append. The three rows at the end are Meier, meier and Müller.
    EXPECT_EQ(T->State(), dsInsert);
    T->FieldByName(QStringLiteral("Kunde")).SetAsString(QStringLiteral("Müller"));
    T->Post();
    EXPECT_EQ(T->RecordCount(), 3);
}

TEST_F(Editing, TransactionOverTwoTablesCommitsOrRollsBackTogether)
{
    TFieldDefs F;
    F.Add(QStringLiteral("Nr"), ftInteger);
    TIndexDefs I;
    I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
    Db->CreateTable(QStringLiteral("EINS"), F, I);
    Db->CreateTable(QStringLiteral("ZWEI"), F, I);
    auto A = OpenTable(QStringLiteral("EINS"));
    auto B = OpenTable(QStringLiteral("ZWEI"));
    // The transaction is started on the database, so the appends through both cursors fall under
    // it.
    Db->StartTransaction();
    A->AppendRecord({1});
    B->AppendRecord({1});
    EXPECT_EQ(A->RecordCount(), 1);  // reads inside see the transaction's writes
    Db->Rollback();
    // The cursors were standing on rows that the rollback removed. Refresh makes them read the
    // tables again before the counts are checked.
    A->Refresh();
    B->Refresh();
    EXPECT_EQ(A->RecordCount(), 0);
    EXPECT_EQ(B->RecordCount(), 0);
    EXPECT_TRUE(A->IsEmpty());

    Db->StartTransaction();
    A->AppendRecord({2});
    B->AppendRecord({2});
    Db->Commit();
    EXPECT_EQ(A->RecordCount(), 1);
    EXPECT_EQ(B->RecordCount(), 1);

    // A failing step inside: the caller rolls back and nothing of it stays.
    Db->StartTransaction();
    A->AppendRecord({3});
    // Key 2 is already in the second table from the commit above, so this append violates the
    // primary key. The first table took key 3 without trouble, yet it must lose it too.
    EXPECT_THROW(B->AppendRecord({2}), EDatabaseError);
    Db->Rollback();
    EXPECT_EQ(A->RecordCount(), 1);
    EXPECT_FALSE(Db->InTransaction());
}

TEST_F(Editing, ATransactionScopeJoinsAnOpenTransactionAndUndoesOnlyItsOwn)
{
    auto T = OpenTable(QStringLiteral("ARBART"));
    {
        // No transaction is open here, so the scope starts one and owns it. Leaving the block
        // without Commit rolls it back, and the row is gone.
        TTransactionScope Scope(*Db);
        EXPECT_TRUE(Scope.Began());
        Add(*T, QStringLiteral("verworfen"), 1);
    }  // left without Commit
    EXPECT_FALSE(Db->InTransaction());
    EXPECT_EQ(T->RecordCount(), 0);
    Db->StartTransaction();
    {
        // This scope finds the caller's transaction open and joins it. Its Commit therefore
        // settles nothing: the row disappears with the caller's Rollback.
        TTransactionScope Inner(*Db);
        EXPECT_FALSE(Inner.Began());
        Add(*T, QStringLiteral("innen"), 1);
        Inner.Commit();
    }
    EXPECT_TRUE(Db->InTransaction());  // the caller's transaction decides
    Db->Rollback();
    EXPECT_EQ(T->RecordCount(), 0);
    {
        // With the earlier transaction ended, the scope owns its transaction again, and Commit
        // makes the row outlast the block.
        TTransactionScope Scope(*Db);
        Add(*T, QStringLiteral("bleibt"), 1);
        Scope.Commit();
    }
    EXPECT_EQ(T->RecordCount(), 1);
}

TEST_F(Editing, MoreThanElevenFilesInOneTransactionRaise)
{
    TFieldDefs F;
    F.Add(QStringLiteral("Nr"), ftInteger);
    TIndexDefs I;
    std::vector<std::unique_ptr<TTable>> Tables;
    // All twelve tables are opened before the transaction starts. Opening them is not what meets
    // the limit: the error comes at the first write to the twelfth one.
    for (int i = 0; i < 12; ++i) {
        Db->CreateTable(QStringLiteral("T%1").arg(i), F, I);
        Tables.push_back(OpenTable(QStringLiteral("T%1").arg(i)));
    }
    Db->StartTransaction();
    for (int i = 0; i < 11; ++i)
        Tables[static_cast<size_t>(i)]->AppendRecord({i});
    try {
        Tables[11]->AppendRecord({11});
        ADD_FAILURE() << "a twelfth file was attached";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::TooManyTables);
    }
    // The refused write leaves the transaction open. Rolling back removes the rows of the other
    // eleven tables, so all twelve count 0.
    Db->Rollback();
    for (auto& T : Tables)
        EXPECT_EQ(T->RecordCount(), 0);
}

TEST_F(Editing, TableOperationsAndNames)
{
    auto T = OpenTable(QStringLiteral("ARBART"));
    // A table cannot be deleted while a cursor has it open, which is why Close comes before the
    // remaining file operations.
    EXPECT_THROW(Db->DeleteTable(QStringLiteral("arbart.db")), EDatabaseError);
    T->Close();
    EXPECT_TRUE(Db->TableExists(QStringLiteral("arbart")));
    // Two neighbouring files that are not tables are planted here. Neither listing may show them,
    // whether the mask is *.DB or takes in everything.
    WriteFileBytes(Tree.DataDir() + QStringLiteral("/ARBART.DB-journal"), QByteArray());
    WriteFileBytes(Tree.DataDir() + QStringLiteral("/ALT.DB.new"), QByteArray());
    EXPECT_EQ(Db->GetTableNames(QStringLiteral("*.DB")), QStringList{QStringLiteral("ARBART.DB")});
    EXPECT_EQ(Db->GetTableNames(QStringLiteral("*"), false), QStringList{QStringLiteral("ARBART")});
    // SQLite pairs a journal with its database by file name, so the planted one goes before the
    // table is renamed.
    QFile::remove(Tree.DataDir() + QStringLiteral("/ARBART.DB-journal"));
    // A name without an extension stands for a .DB file. After the rename only the full name
    // ZKVL.ZKZ finds the table.
    Db->RenameTable(QStringLiteral("ArbArt"), QStringLiteral("ZKVL.ZKZ"));
    EXPECT_TRUE(Db->TableExists(QStringLiteral("zkvl.zkz")));
    EXPECT_FALSE(Db->TableExists(QStringLiteral("ZKVL")));
    Db->DeleteTable(QStringLiteral("ZKVL.ZKZ"));
    EXPECT_FALSE(Db->TableExists(QStringLiteral("ZKVL.ZKZ")));
    // A table name that leads out of the data folder is refused.
    EXPECT_THROW(Db->CreateTable(QStringLiteral("../boese"), TFieldDefs(), TIndexDefs()), EDatabaseError);
    EXPECT_EQ(Session.GetAliasParams(QStringLiteral("DARUZE")), QStringList{QStringLiteral("PATH=") + Tree.DataDir()});
    EXPECT_THROW(Session.GetAliasParams(QStringLiteral("Unbekannt")), EDatabaseError);
    // A second alias on the same folder reaches the same table file.
    TDatabase Lab(&Session);
    Lab.SetDatabaseName(QStringLiteral("VozevaRaved"));
    Lab.SetDirectory(Tree.DataDir());
    TFieldDefs F;
    F.Add(QStringLiteral("Nr"), ftInteger);
    Lab.CreateTable(QStringLiteral("Gemeinsam"), F, TIndexDefs());
    auto Own = OpenTable(QStringLiteral("GEMEINSAM"));
    auto Other = std::make_unique<TTable>(&Session);
    Other->SetDatabaseName(QStringLiteral("VozevaRaved"));
    Other->SetTableName(QStringLiteral("gemeinsam.db"));
    Other->Open();
    Other->AppendRecord({7});
    // The row came in through the other alias. Own was opened on the empty table and has to read
    // again before it stands on row 7.
    Own->Refresh();
    EXPECT_EQ(Own->FieldByName(QStringLiteral("Nr")).AsInteger(), 7);
    EXPECT_THROW(Lab.SetDirectory(Tree.Root()), EDatabaseError);  // only while disconnected
    // Closing a database also closes the tables opened through it.
    Lab.Close();
    EXPECT_FALSE(Other->Active());
}

// Python's sqlite3 module reads the file as any outside tool would; the two
// collations are given to it in Python, folded the same way.
TEST_F(Editing, OutsideToolsReadTheTableFile)
{
    // Names made of digits, with a hyphen, an umlaut or a leading dot must reach the file
    // unchanged, since outside tools address the columns by them.
    TFieldDefs F;
    F.Add(QStringLiteral("111"), ftInteger);
    F.Add(QStringLiteral("Buchungs-Nr"), ftInteger);
    F.Add(QStringLiteral("Kostenträger"), ftString, 20);
    F.Add(QStringLiteral("RückgabeDatum"), ftDate);
    F.Add(QStringLiteral("11b"), ftBoolean);
    TIndexDefs I;
    I.Add(QString(), QStringLiteral("111;Buchungs-Nr"), ixPrimary | ixUnique);
    I.Add(QStringLiteral(".Planung"), QStringLiteral("Kostenträger"), ixCaseInsensitive);
    I.Add(QStringLiteral("Beleg-Datum"), QStringLiteral("RückgabeDatum;Kostenträger"), ixDescending | ixCaseInsensitive);
    Db->CreateTable(QStringLiteral("GZSPLANUNG.DB"), F, I);
    {
        auto T = OpenTable(QStringLiteral("GZSPLANUNG"));
        T->AppendRecord({1, 2, QStringLiteral("AOK Süd"), QDateTime(QDate(2024, 2, 29), QTime(0, 0)), true});
        T->AppendRecord({1, 3, QString(), QVariant(), false});
        // Field lookup ignores case for umlauts as well, while FieldName gives back the declared
        // spelling. Index counts from 0, so the fourth field has 3.
        EXPECT_EQ(T->FieldByName(QStringLiteral("KOSTENTRÄGER")).FieldName(), QStringLiteral("Kostenträger"));
        EXPECT_EQ(T->FieldByName(QStringLiteral("rückgabedatum")).Index(), 3);
    }
    // SQLite cannot check an index whose collation is unknown, so both are registered before the
    // integrity check. Folding turns Süd into sud. QCI finds Meier and meier equal, while QCS then
    // compares the unfolded text and puts Meier first.
    QString Script = QStringLiteral(R"PY(
import sqlite3, sys, unicodedata
def fold(s):
    out = []
    for ch in s:
        if ch == '\u00df': out.append('ss'); continue
        if ch in '\u00c6\u00e6': out.append('ae'); continue
        if ord(ch) < 0xff:
            ch = unicodedata.normalize('NFD', ch.lower())[0]
        out.append(ch)
    return ''.join(out)
def ci(a, b):
    a, b = fold(a), fold(b)
    return (a > b) - (a < b)
def cs(a, b):
    return ci(a, b) or ((a > b) - (a < b))
con = sqlite3.connect(sys.argv[1])
con.create_collation('QCI', ci)
con.create_collation('QCS', cs)
print([r[1] for r in con.execute('PRAGMA table_info(data)')])
print(sorted(r[1] for r in con.execute('PRAGMA index_list(data)')))
for row in con.execute('SELECT * FROM data ORDER BY rowid'):
    print(row)
print(con.execute('PRAGMA integrity_check').fetchone()[0])
)PY");
    QStringList Lines = QString::fromUtf8(RunPython(Script, {Tree.DataDir() + QStringLiteral("/GZSPLANUNG.DB")}))
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line each for columns and indexes, two for the rows and one for the integrity check.
    // ASSERT stops here on a different count, because the checks below index into the list.
    ASSERT_EQ(Lines.size(), 5);
    EXPECT_EQ(Lines[0], QStringLiteral("['111', 'Buchungs-Nr', 'Kostenträger', 'RückgabeDatum', '11b']"));
    EXPECT_EQ(Lines[1], QStringLiteral("['', '.Planung', 'Beleg-Datum']"));
    // Dates lie in the file as ISO text and booleans as 1 or 0. In the second row the missing text
    // and date are both NULL, which Python prints as None.
    EXPECT_EQ(Lines[2], QStringLiteral("(1, 2, 'AOK Süd', '2024-02-29', 1)"));
    EXPECT_EQ(Lines[3], QStringLiteral("(1, 3, None, None, 0)"));
    EXPECT_EQ(Lines[4], QStringLiteral("ok"));
}

}  // namespace
