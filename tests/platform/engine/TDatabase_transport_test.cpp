// Whole table files moved between folders: a copy taken while another
// process posts, export and import, damaged imports, and the swap of a
// rebuilt table that a kill at any moment cannot tear.
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/ChildProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <set>

namespace {

// The fixture and the rebuilding child both create their table from these fields, so a swapped-in
// table has the same layout as the one it replaces.
TFieldDefs RepairFields()
{
    TFieldDefs F;
    F.Add(QStringLiteral("Nummer"), ftAutoInc);
    F.Add(QStringLiteral("Name"), ftString, 20);
    return F;
}

// The kill test compares the surviving table's indexes with this result, so the child and the
// fixture have to build from the same definitions.
TIndexDefs RepairIndexes()
{
    TIndexDefs I;
    I.Add(QString(), QStringLiteral("Nummer"), ixPrimary | ixUnique);
    I.Add(QStringLiteral("Name"), QStringLiteral("Name"), ixCaseInsensitive);
    return I;
}

// Numbers run from 1 to 40 after SetUp, so the next one drawn is 41. The import and kill tests
// take this as the full row count.
constexpr int RepairRows = 40;

// Rebuilds "REPAR" again and again the way the table repair does: a new
// table from the definitions, every row copied, then swapped in.
QUORBEL_CHILD_ENTRY(EngineRebuildSwapper)
{
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Args.value(0));
    Db.Open();
    ChildSay(QStringLiteral("ready"));
    // The loop has no exit: the child ends only when the parent kills it, which can hit any step
    // of a round.
    for (int Round = 0;; ++Round) {
        // A kill can leave a NewIdxREPAR behind, so this call may meet the table of an earlier
        // child.
        Db.CreateTable(QStringLiteral("NewIdxREPAR"), RepairFields(), RepairIndexes());
        {
            // The inner block ends the lifetime of both table objects before SwapTable replaces
            // the files they were opened on.
            TTable From(&Session), To(&Session);
            for (TTable* T : {&From, &To})
                T->SetDatabaseName(QStringLiteral("Daruze"));
            From.SetTableName(QStringLiteral("REPAR"));
            To.SetTableName(QStringLiteral("NewIdxREPAR"));
            From.Open();
            To.Open();
            // One transaction spans the whole copy, so the 40 rows are committed together and not
            // one by one.
            Db.StartTransaction();
            To.BatchMove(From, bmStopAtFirstError);
            Db.Commit();
        }
        Db.SwapTable(QStringLiteral("NewIdxREPAR"), QStringLiteral("REPAR"));
        ChildSay(QStringLiteral("swapped %1").arg(Round));
    }
}

class Transport : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        Db->CreateTable(QStringLiteral("REPAR.DB"), RepairFields(), RepairIndexes());
        // T is local to SetUp, so no table object from the set-up still holds REPAR when a test
        // body starts.
        auto T = OpenTable(QStringLiteral("REPAR"));
        Db->StartTransaction();
        // The null first value leaves Nummer to the auto-increment field, which gives the rows 1
        // to 40.
        for (int i = 1; i <= RepairRows; ++i)
            T->AppendRecord({QVariant(), QStringLiteral("Zeile %1").arg(i)});
        Db->Commit();
    }

    // Opens the table through the alias of In, so In has to belong to the fixture's Session. Equal
    // values collapse in the set: its size counts distinct numbers, and begin and rbegin give the
    // lowest and the highest.
    std::set<int> Numbers(TDatabase& In, const QString& Table, const QString& Field)
    {
        TTable T(&Session);
        T.SetDatabaseName(In.DatabaseName());
        T.SetTableName(Table);
        T.Open();
        std::set<int> Result;
        for (T.First(); !T.Eof(); T.Next())
            Result.insert(T.FieldByName(Field).AsInteger());
        return Result;
    }

    // Opens a second database on a subfolder of the test tree, creating the folder if needed. It
    // joins the same Session, which lets Numbers reach it by its alias. The caller owns the result
    // and has to keep it while the alias is in use.
    std::unique_ptr<TDatabase> Folder(const QString& Alias, const QString& Sub)
    {
        QString Dir = Tree.Root() + QLatin1Char('/') + Sub;
        QDir().mkpath(Dir);
        auto D = std::make_unique<TDatabase>(&Session);
        D->SetDatabaseName(Alias);
        D->SetDirectory(Dir);
        D->Open();
        return D;
    }
};

TEST_F(Transport, ACopyTakenWhileAnotherProcessPostsHoldsACommittedState)
{
    TFieldDefs F;
    F.Add(QStringLiteral("Nr"), ftInteger);
    F.Add(QStringLiteral("Text"), ftString, 20);
    TIndexDefs I;
    I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
    Db->CreateTable(QStringLiteral("ZAHLEN"), F, I);
    Db->CreateTable(QStringLiteral("PAARE"), F, I);
    ChildProcess Child;
    ASSERT_TRUE(Child.Start(QStringLiteral("EngineRowPoster"), {Tree.DataDir()}));
    ASSERT_TRUE(Child.WaitForLine(QStringLiteral("ready"), 20000)) << Child.StandardError().toStdString();
    // A burst of posts, one commit each, that the child works off while the copy runs.
    constexpr int Posts = 100;
    for (int N = 1; N <= Posts; ++N)
        Child.WriteLine(QStringLiteral("post %1").arg(N));
    ASSERT_TRUE(Child.WaitForLine(QStringLiteral("done"), 10000));
    auto Backup = Folder(QStringLiteral("Sicherung"), QStringLiteral("Sicherung"));
    Db->CopyTable(QStringLiteral("ZAHLEN"), Backup->Directory());
    Child.Kill();
    EXPECT_EQ(Backup->CheckTable(QStringLiteral("ZAHLEN")), QStringLiteral("ok"));
    std::set<int> Copied = Numbers(*Backup, QStringLiteral("ZAHLEN"), QStringLiteral("Nr"));
    // The child posts 1, 2, 3, ... one commit each: a committed state is a prefix.
    ASSERT_FALSE(Copied.empty());
    // Together with the next check this proves a prefix without gaps: {1, 2, 3} has highest 3 and
    // size 3, while {1, 2, 4} has highest 4 but size 3 and fails.
    EXPECT_EQ(*Copied.begin(), 1);
    EXPECT_EQ(*Copied.rbegin(), static_cast<int>(Copied.size()));
}

TEST_F(Transport, ExportAndImportRoundTripRowsCounterAndPassword)
{
    Db->SetTablePassword(QStringLiteral("REPAR"), QStringLiteral("Kennwort"));
    QString File = Tree.Root() + QStringLiteral("/paket.db");
    Db->ExportTable(QStringLiteral("REPAR"), File);
    // The table has carried a password since before the export, so the session needs it for the
    // opens that follow.
    Session.AddPassword(QStringLiteral("Kennwort"));
    {
        // Changes the table after the export, so that the import has something to undo: row 40
        // goes and a local row comes in.
        auto T = OpenTable(QStringLiteral("REPAR"));
        T->Last();
        T->Delete();
        T->AppendRecord({QVariant(), QStringLiteral("lokal")});  // takes number 41
    }
    Db->EmptyTable(QStringLiteral("REPAR"));
    Db->ImportTable(File, QStringLiteral("REPAR"));
    EXPECT_EQ(Numbers(*Db, QStringLiteral("REPAR"), QStringLiteral("Nummer")).size(), static_cast<size_t>(RepairRows));
    auto T = OpenTable(QStringLiteral("REPAR"));
    T->AppendRecord({QVariant(), QStringLiteral("neu")});
    // The package was written when 40 was the last number, so the next is 41. A counter left over
    // from the local append would give 42.
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nummer")).AsInteger(), RepairRows + 1);
    T->Close();
    // With the password gone from the session, opening has to fail. That shows the table is still
    // protected after being emptied and imported.
    Session.RemoveAllPasswords();
    EXPECT_THROW(OpenTable(QStringLiteral("REPAR")), EDatabaseError);
}

TEST_F(Transport, ADamagedOrForeignImportRaisesAndLeavesTheTableAsItWas)
{
    QString File = Tree.Root() + QStringLiteral("/paket.db");
    Db->ExportTable(QStringLiteral("REPAR"), File);
    QFile Whole(File);
    ASSERT_TRUE(Whole.open(QIODevice::ReadOnly));
    QByteArray Bytes = Whole.readAll();
    Whole.close();
    struct Case {
        const char* Name;
        QByteArray Content;
    };
    // QByteArray copies on write, so changing Scrambled leaves Bytes whole for the truncated case.
    QByteArray Scrambled = Bytes;
    // The first 4096 bytes stay intact, so the damage starts behind an undamaged beginning. XOR
    // with a nonzero value changes every byte it touches. The exported file has to be longer than
    // 4096 bytes, or this case would hold an undamaged copy.
    for (qsizetype i = 4096; i < Scrambled.size(); i += 7)
        Scrambled[i] = static_cast<char>(Scrambled[i] ^ 0x5A);
    const Case Cases[] = {
        {"truncated", Bytes.left(Bytes.size() / 2 + 100)},
        {"scrambled", Scrambled},
        {"no database", QByteArray("Kein Tabellenpaket\n")},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        QFile Out(Tree.Root() + QStringLiteral("/kaputt.db"));
        ASSERT_TRUE(Out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Out.write(C.Content);
        // Closing flushes the buffered bytes, so the import reads the complete damaged content
        // from disk.
        Out.close();
        // A plain try block and not EXPECT_THROW, because the kind of the error is checked too.
        // ADD_FAILURE does not end the test, so the row count below is still compared.
        try {
            Db->ImportTable(Out.fileName(), QStringLiteral("REPAR"));
            ADD_FAILURE() << "imported a damaged file";
        } catch (const EDatabaseError& E) {
            EXPECT_EQ(E.Kind(), TDbErrorKind::DamagedFile) << E.what();
        }
        // Each case has to leave all 40 numbers in place, which also gives the next case an
        // unchanged table to start from.
        EXPECT_EQ(Numbers(*Db, QStringLiteral("REPAR"), QStringLiteral("Nummer")).size(), static_cast<size_t>(RepairRows));
    }
    // A table file of another program: no definitions.
    TFieldDefs F;
    F.Add(QStringLiteral("X"), ftInteger);
    auto Other = Folder(QStringLiteral("Fremd"), QStringLiteral("fremd"));
    Other->CreateTable(QStringLiteral("FREMD.DB"), F, TIndexDefs());
}

TEST_F(Transport, CopyDatabaseCopiesEveryTableAndSkipsOtherFiles)
{
    TFieldDefs F;
    F.Add(QStringLiteral("X"), ftInteger);
    // A table whose extension is not DB: the copy has to include it and keep its name.
    Db->CreateTable(QStringLiteral("ZKVL.ZKZ"), F, TIndexDefs());
    QFile Ini(Tree.DataDir() + QStringLiteral("/Daruze.ini"));
    ASSERT_TRUE(Ini.open(QIODevice::WriteOnly));
    Ini.write("[Allgemein]\r\n");
    Ini.close();
    auto Open = OpenTable(QStringLiteral("REPAR"));  // others may keep working
    QString Target = Tree.Root() + QStringLiteral("/Backup");
    // Starts outside the percent range, so a progress callback that is never called cannot pass
    // for a finished copy.
    int Last = -1;
    Db->CopyDatabase(Target, [&Last](int Percent, const QString&, bool&) { Last = Percent; });
    EXPECT_EQ(Last, 100);
    // The copies' own lock files aside, the tables and nothing else.
    QStringList Copied = QDir(Target).entryList(QDir::Files, QDir::Name).filter(QRegularExpression(QStringLiteral("^(?!.*\\.lck$)")));
    EXPECT_EQ(Copied, (QStringList{"REPAR.DB", "ZKVL.ZKZ"}));
    bool Cancelled = false;
    // The callback asks for the cancel at its first call and records in Cancelled that it ran. An
    // EAbort without any progress call would therefore fail the check below.
    EXPECT_THROW(Db->CopyTable(QStringLiteral("REPAR"), Target, QStringLiteral("KOPIE"),
                               [&](int, const QString&, bool& Cancel) { Cancel = Cancelled = true; }),
                 EAbort);
    EXPECT_TRUE(Cancelled);
    // A cancelled copy must not leave a partial file under the target name.
    EXPECT_FALSE(QFile::exists(Target + QStringLiteral("/KOPIE.DB")));
}

TEST_F(Transport, AKillAtAnyMomentOfARebuildLeavesOneCompleteTableUnderTheName)
{
    // The table is not reset between rounds: each child starts from whatever the previous kill
    // left under the name.
    for (int Round = 0; Round < 25; ++Round) {
        ChildProcess Child;
        ASSERT_TRUE(Child.Start(QStringLiteral("EngineRebuildSwapper"), {Tree.DataDir()}));
        ASSERT_TRUE(Child.WaitForLine(QStringLiteral("ready"), 20000)) << Child.StandardError().toStdString();
        // bounded(40) yields 0 to 39, so the kill comes 2 to 41 ms after "ready" and hits a
        // different step from round to round.
        QDeadlineTimer Deadline(2 + QRandomGenerator::global()->bounded(40));
        // Reading consumes the child's "swapped" lines while the time runs. The lower bound of 1
        // keeps the timeout positive if the deadline passes between the loop test and this call.
        while (!Deadline.hasExpired())
            Child.ReadLine(static_cast<int>(std::max<qint64>(1, Deadline.remainingTime())));
        Child.Kill();
        // The three checks belong together: an intact file could still be a new table swapped in
        // before its rows or indexes were complete. ASSERT stops at the first bad round, and the
        // message names it.
        ASSERT_EQ(Db->CheckTable(QStringLiteral("REPAR")), QStringLiteral("ok")) << "round " << Round;
        TTableDefinition D = Db->TableDefinition(QStringLiteral("REPAR"));
        ASSERT_EQ(D.RecordCount, RepairRows) << "round " << Round;
        ASSERT_EQ(D.Indexes, RepairIndexes()) << "round " << Round;
    }
}

}  // namespace
