// Temporary tables: unique names, creation from the declared fields on the
// first open, emptying on close, deletion at the end, and the process's own
// folder that keeps two programs' tables apart.
#include "lib/kalvorutil/data/TempTbl.h"

#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/os/TPrivateFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// Tables name their database by this text and not by a pointer. The child process further down
// registers its own database under the same name in its own session.
const QString TempDb = QStringLiteral("DuzozeZevu");

// Fixture with an open database on this process's temporary folder. The tables are locals of the
// tests, so they end before TearDown drops the database.
class TempTables : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        Db = std::make_unique<TDatabase>(&Session);
        Db->SetDatabaseName(TempDb);
        Db->SetDirectory(GetTempDirectory());
        Db->Open();
        // The counter is global and outlives a test. Setting it to 1 makes the numbers in the
        // table names predictable, whatever ran before.
        fOpenLevel = 1;
    }
    // The database holds a pointer to Session and therefore goes first.
    void TearDown() override { Db.reset(); }

    // A sum list as a form declares it: three stored fields and a calculated one.
    std::unique_ptr<TTempTable> SumTable(const QString& DesignedName = QStringLiteral("tSum.DB"))
    {
        auto T = std::make_unique<TTempTable>(&Session);
        T->SetDatabaseName(TempDb);
        T->SetTableName(DesignedName);
        // Must be set before Open. The test of SetAndAddIndex switches it off while the table is
        // closed to get the shared case.
        T->Exclusive = true;
        T->AddDataField(QStringLiteral("Nummer"), ftSmallint);
        T->AddDataField(QStringLiteral("Bezeichnung"), ftString, 40);
        T->AddDataField(QStringLiteral("Betrag"), ftFloat);
        T->AddCalcField(QStringLiteral("Anzeige"), ftString, 60);
        return T;
    }

    // Betrag stays unset. If Post throws, as with a duplicate key, the new row is still pending
    // and the caller has to cancel it.
    static void AddRow(TTable& T, int Nummer, const QString& Bezeichnung)
    {
        T.Append();
        T.FieldByName(QStringLiteral("Nummer")).SetAsInteger(Nummer);
        T.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(Bezeichnung);
        T.Post();
    }

    bool FileExists(const QString& Name) const { return QFileInfo::exists(GetTempDirectory() + QLatin1Char('/') + Name); }

    // Declared before Db so that it is destroyed after it.
    TSession Session;
    std::unique_ptr<TDatabase> Db;
};

}  // namespace

TEST(GetUniqueFileName, TakesTheNameUpToItsFirstDotAndIgnoresTheDirectory)
{
    struct Case { const char* Designed; int Number; const char* Expected; };
    // The name is cut at its first dot, so the designed extension is lost and the one passed in
    // takes its place: "tSum.DB" with 7 becomes XTMP, tSum, _7 and .db, and "a.b.db" keeps just
    // "a". An empty name still gives a usable file name, XTMP_4.db.
    const Case Cases[] = {
        {"tSum.DB", 7, "XTMPtSum_7.db"},
        {"tAD1", 3, "XTMPtAD1_3.db"},
        {"", 4, "XTMP_4.db"},
        {"a.b.db", 5, "XTMPa_5.db"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Designed);
        EXPECT_EQ(GetUniqueFileName(QStringLiteral("/irgendwo/anders"), QString::fromUtf8(c.Designed),
                                    QStringLiteral("db"), c.Number),
                  QString::fromUtf8(c.Expected));
    }
}

TEST_F(TempTables, TheFirstOpenCreatesTheTableUnderTheCurrentNumberAndCountsOn)
{
    // A start other than 1 shows that the number comes from the counter. Three first opens use 7,
    // 8 and 9 and leave it at 10. The count is shared by tables of different names, which is why
    // tAD1 gets 9.
    fOpenLevel = 7;
    auto Sum = SumTable();
    auto SecondInstance = SumTable();  // the same form shown twice
    auto Plain = SumTable(QStringLiteral("tAD1"));
    Sum->Open();
    EXPECT_EQ(Sum->TableName(), QStringLiteral("XTMPtSum_7.db"));
    EXPECT_TRUE(FileExists(QStringLiteral("XTMPtSum_7.db")));
    EXPECT_EQ(fOpenLevel, 8);
    SecondInstance->Open();
    EXPECT_EQ(SecondInstance->TableName(), QStringLiteral("XTMPtSum_8.db"));
    Plain->Open();
    EXPECT_EQ(Plain->TableName(), QStringLiteral("XTMPtAD1_9.db"));
    EXPECT_EQ(fOpenLevel, 10);
    // The two instances have the same designed name, and a row in one must not appear in the
    // other.
    AddRow(*Sum, 1, QStringLiteral("nur in der ersten"));
    EXPECT_TRUE(SecondInstance->IsEmpty());
}

TEST_F(TempTables, TheTableHoldsTheDeclaredDataFieldsInOrderButNoCalculatedOne)
{
    auto Sum = SumTable();
    Sum->Open();
    // FieldDefs is refreshed after the open, because the comparison is about the table that was
    // created and not about the declaration.
    Sum->FieldDefsUpdate();
    TFieldDefs Expected;
    Expected.Add(QStringLiteral("Nummer"), ftSmallint);
    Expected.Add(QStringLiteral("Bezeichnung"), ftString, 40);
    Expected.Add(QStringLiteral("Betrag"), ftFloat);
    EXPECT_TRUE(Sum->FieldDefs == Expected);
    // Three stored fields and one calculated: the cursor shows 4, while the table definition above
    // has 3.
    EXPECT_EQ(Sum->FieldCount(), 4);  // the calculated field still shows
}

TEST_F(TempTables, ClosingEmptiesTheTableAndTheNextOpenUsesTheSameFile)
{
    auto Sum = SumTable();
    Sum->Open();
    AddRow(*Sum, 1, QStringLiteral("eins"));
    AddRow(*Sum, 2, QStringLiteral("zwei"));
    const QString Name = Sum->TableName();
    // Kept to show that reopening takes no new number. If it did, the table would get a second
    // file under another name.
    const int Level = fOpenLevel;
    Sum->Close();
    // Closing removes the rows but leaves the file, which the next open uses again.
    EXPECT_TRUE(FileExists(Name));
    Sum->Open();
    EXPECT_EQ(Sum->TableName(), Name);
    EXPECT_TRUE(Sum->IsEmpty());
    EXPECT_EQ(fOpenLevel, Level);
    AddRow(*Sum, 3, QStringLiteral("drei"));
    // Here the rows are removed while the table stays open, without the detour through Close.
    Sum->EmptyTable();
    EXPECT_TRUE(Sum->IsEmpty());
}

TEST_F(TempTables, ClosingWhileARecordIsLockedOrBeingInsertedStillEmptiesTheTable)
{
    auto Sum = SumTable();
    Sum->Open();
    AddRow(*Sum, 1, QStringLiteral("eins"));
    AddRow(*Sum, 2, QStringLiteral("zwei"));
    // The first round edits one of the two rows added above, the second appends after the row
    // "wieder" that the first round left. In both, Close comes while the change is neither posted
    // nor cancelled, and the pending state must not keep the rows alive.
    for (bool Inserting : {false, true}) {
        SCOPED_TRACE(Inserting ? "insert" : "edit");
        Sum->First();
        if (Inserting)
            Sum->Append();
        else
            Sum->Edit();  // holds the record lock
        Sum->FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("offen"));
        Sum->Close();
        Sum->Open();
        EXPECT_TRUE(Sum->IsEmpty());
        AddRow(*Sum, 1, QStringLiteral("wieder"));
    }
}

TEST_F(TempTables, ThePrimaryIndexComesFromPrimaryIndexFieldNamesElseFromIndexFieldNames)
{
    struct Case { const char* Name; const char* Primary; const char* IndexFields; const char* Expected; };
    // Expected is null where no primary index may exist. PrimaryIndexFieldNames is preferred when
    // both properties are filled.
    const Case Cases[] = {
        {"primary fields", "Nummer;Bezeichnung", "", "Nummer;Bezeichnung"},
        {"primary fields win", "Nummer;Bezeichnung", "Nummer", "Nummer;Bezeichnung"},
        {"index fields", "", "Nummer", "Nummer"},
        {"neither", "", "", nullptr},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        // A new table for each case gets the next number and thus its own file, so neither rows
        // nor indexes carry over.
        auto Sum = SumTable();
        Sum->PrimaryIndexFieldNames = QString::fromUtf8(c.Primary);
        Sum->SetIndexFieldNames(QString::fromUtf8(c.IndexFields));
        Sum->Open();
        Sum->IndexDefsUpdate();
        // The primary index is the one without a name, so it is looked up by an empty string. -1
        // means there is none.
        int Primary = Sum->IndexDefs.IndexOf(QString());
        if (!c.Expected) {
            EXPECT_EQ(Primary, -1);
            AddRow(*Sum, 1, QStringLiteral("gleich"));
            AddRow(*Sum, 1, QStringLiteral("gleich"));  // no key to violate
            EXPECT_EQ(Sum->RecordCount(), 2);
            continue;
        }
        ASSERT_GE(Primary, 0);
        EXPECT_EQ(Sum->IndexDefs[Primary].Fields, QString::fromUtf8(c.Expected));
        // The mask ignores other option bits but demands both of these. Comparing the masked value
        // with "not 0" would accept one of the two.
        EXPECT_EQ(Sum->IndexDefs[Primary].Options & (ixPrimary | ixUnique), unsigned(ixPrimary | ixUnique));
        AddRow(*Sum, 1, QStringLiteral("gleich"));
        // A try block instead of EXPECT_THROW, because the kind of the error is checked as well:
        // another database error must not pass for a key violation.
        try {
            AddRow(*Sum, 1, QStringLiteral("gleich"));
            ADD_FAILURE() << "a duplicate key was posted";
        } catch (const EDatabaseError& E) {
            EXPECT_EQ(E.Kind(), TDbErrorKind::KeyViolation);
        }
        // Drops the row the failed Post left pending before the table is destroyed.
        Sum->Cancel();
    }
}

TEST_F(TempTables, AFailedCreationRaisesOnOpenCountsNothingAndIsTriedAgainUnderTheSameName)
{
    fOpenLevel = 3;
    auto Sum = SumTable();
    Sum->PrimaryIndexFieldNames = QStringLiteral("Fehlt");  // no such field: the creation fails
    EXPECT_THROW(Sum->Open(), EDatabaseError);
    EXPECT_FALSE(Sum->Active());
    EXPECT_EQ(fOpenLevel, 3);
    // The name is already assigned although the creation failed. The number 3 is not used up, so
    // the counter stays and the second try gets the same file name.
    EXPECT_EQ(Sum->TableName(), QStringLiteral("XTMPtSum_3.db"));
    EXPECT_FALSE(FileExists(QStringLiteral("XTMPtSum_3.db")));
    Sum->PrimaryIndexFieldNames = QStringLiteral("Nummer");
    // Cleared so that no index definition on "Fehlt" from the first try can enter the second.
    Sum->IndexDefs.Clear();
    Sum->Open();
    EXPECT_EQ(Sum->TableName(), QStringLiteral("XTMPtSum_3.db"));
    EXPECT_EQ(fOpenLevel, 4);
}

TEST_F(TempTables, TheEndOfTheComponentDeletesTheTableAndAFailureOnlyTheExplicitCallReports)
{
    auto Sum = SumTable();
    Sum->Open();
    const QString Name = Sum->TableName();
    // Destroyed while still open: the destructor has to close the table and delete the file
    // without help.
    Sum.reset();
    EXPECT_FALSE(FileExists(Name));

    Sum = SumTable();
    Sum->Open();
    AddRow(*Sum, 1, QStringLiteral("bleibt"));
    TTable Other(&Session);  // another cursor keeps the file in use
    Other.SetDatabaseName(TempDb);
    Other.SetTableName(Sum->TableName());
    // While Sum is open exclusively, a second cursor is refused. After Sum closes, Other can open
    // the file, since closing does not delete it.
    EXPECT_THROW(Other.Open(), EDatabaseError);  // opened exclusively
    Sum->Close();
    Other.Open();
    // With Other still using the file the deletion fails. The explicit call throws, while the
    // destructor in the next line has to swallow the same failure.
    EXPECT_THROW(Sum->DeleteTempTable(), EDatabaseError);
    EXPECT_NO_THROW(Sum.reset());
    // Other can still read the table after Sum is gone. The row "bleibt" was removed when Sum
    // closed, hence 0.
    EXPECT_EQ(Other.RecordCount(), 0);
}

TEST_F(TempTables, SetAndAddIndexAddsAndOrdersUnlessTheTableIsOpenAndShared)
{
    auto Sum = SumTable();
    Sum->Open();
    AddRow(*Sum, 2, QStringLiteral("Anton"));
    AddRow(*Sum, 1, QStringLiteral("Berta"));
    Sum->Close();
    Sum->Exclusive = false;
    Sum->Open();
    // On a shared open table the call does nothing and raises nothing: no order is set and no
    // index is added.
    Sum->SetAndAddIndex(QStringLiteral("NachNummer"), QStringLiteral("Nummer"), 0);
    EXPECT_EQ(Sum->IndexFieldNames(), QString());
    Sum->IndexDefsUpdate();
    EXPECT_EQ(Sum->IndexDefs.IndexOf(QStringLiteral("NachNummer")), -1);
    Sum->Close();

    Sum->Exclusive = true;
    Sum->Open();
    // The rows are added again because the closes in between emptied the table.
    AddRow(*Sum, 2, QStringLiteral("Anton"));
    AddRow(*Sum, 1, QStringLiteral("Berta"));
    Sum->SetAndAddIndex(QStringLiteral("NachNummer"), QStringLiteral("Nummer"), 0);
    EXPECT_EQ(Sum->IndexFieldNames(), QStringLiteral("Nummer"));
    Sum->First();
    // Nummer 1 belongs to Berta, who was added second. She comes first only if the new index
    // orders the rows.
    EXPECT_EQ(Sum->FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("Berta"));
}

TEST_F(TempTables, TheTemporaryFolderIsThisProcesssOwnUnderTheTemporaryRoot)
{
    const QString Dir = GetTempDirectory();
    EXPECT_EQ(Dir, GetTempDirectory());
    // The parent of the folder must be the temporary root of the test tree, so the folder lies
    // directly below it.
    EXPECT_EQ(QFileInfo(Dir).absolutePath(), QFileInfo(Tree.TempDir()).absoluteFilePath());
    // An empty set after masking means that neither the group nor others may read or write in the
    // folder.
    EXPECT_EQ(QFileInfo(Dir).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

namespace {

// Creates "tSum.DB" at the first number in this process's folder, posts one
// row naming the child, reports the folder and holds on until told to end.
QUORBEL_CHILD_ENTRY(TempTableHolder)
{
    // The fixture does not exist in the child process, so session, database and table are built
    // here. As locals they end in reverse order, the table first and the session last.
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(TempDb);
    Db.SetDirectory(GetTempDirectory());
    TTempTable Sum(&Session);
    Sum.SetDatabaseName(TempDb);
    Sum.SetTableName(QStringLiteral("tSum.DB"));
    Sum.AddDataField(QStringLiteral("Wer"), ftString, 20);
    Sum.Open();
    Sum.AppendRecord({QStringLiteral("Kind")});
    // One line with the table name and the folder, separated by a blank. The parent splits at
    // blanks and expects two parts, so neither may contain one.
    ChildSay(Sum.TableName() + QLatin1Char(' ') + GetTempDirectory());
    // Waiting here keeps the table open and the folder in use while the parent looks at them.
    ChildHear();
    return 0;
}

}  // namespace

TEST_F(TempTables, TwoProcessesKeepTheirTablesApartAndADeadOnesFolderGoesAtTheNextStart)
{
    ChildProcess Child;
    ASSERT_TRUE(Child.Start(QStringLiteral("TempTableHolder")));
    QStringList Said = Child.ReadLine(20000).split(QLatin1Char(' '));
    ASSERT_EQ(Said.size(), 2) << Child.StandardError().toStdString();
    auto Sum = std::make_unique<TTempTable>(&Session);
    Sum->SetDatabaseName(TempDb);
    Sum->SetTableName(QStringLiteral("tSum.DB"));
    Sum->AddDataField(QStringLiteral("Wer"), ftString, 20);
    // Both processes count from 1 and choose the same file name, so the folder alone keeps the
    // tables apart.
    Sum->Open();
    Sum->AppendRecord({QStringLiteral("Eltern")});
    EXPECT_EQ(Said[0], QStringLiteral("XTMPtSum_1.db"));
    EXPECT_EQ(Sum->TableName(), Said[0]);
    EXPECT_NE(Said[1], GetTempDirectory());
    EXPECT_TRUE(QFileInfo::exists(Said[1] + QStringLiteral("/XTMPtSum_1.db")));

    // A killed process runs no destructors, so its table and folder stay behind as after a crash.
    Child.Kill();
    // Constructing the object stands for the next program start, which clears away folders of dead
    // processes. This process is alive, so its own folder and row must survive.
    TPrivateFolder NextStart(QStringLiteral("quorbel"));
    EXPECT_FALSE(QFileInfo::exists(Said[1]));
    EXPECT_TRUE(QFileInfo::exists(GetTempDirectory() + QStringLiteral("/XTMPtSum_1.db")));
    Sum->First();
    EXPECT_EQ(Sum->RecordCount(), 1);
    EXPECT_EQ(Sum->FieldByName(QStringLiteral("Wer")).AsString(), QStringLiteral("Eltern"));
}
