// Numbers drawn as "highest + 1" from a field that is no unique key: with the
// table file's write lock taken before the read, stations drawing at the same
// time never draw the same number.
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TTransactionScope.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/ChildProcess.h"

#include <set>

namespace {

// Drawings per child process; two children make 120 rows in all.
constexpr int Cycles = 60;

// Only Zeile is unique. The index on Wert accepts duplicates, so the engine would store a number
// drawn twice and the test can find it.
void CreateNumberTable(TDatabase& Db)
{
    TFieldDefs F;
    F.Add(QStringLiteral("Zeile"), ftAutoInc);
    F.Add(QStringLiteral("Wert"), ftInteger);
    F.Add(QStringLiteral("Station"), ftString, 10);
    TIndexDefs I;
    I.Add(QString(), QStringLiteral("Zeile"), ixPrimary | ixUnique);
    I.Add(QStringLiteral("Wert"), QStringLiteral("Wert"), 0);
    Db.CreateTable(QStringLiteral("NUMMERN"), F, I);
}

// One drawing: lock, read the highest value, append it + 1, commit.
int Draw(TDatabase& Db, TTable& T, const QString& Station)
{
    // Leaving the function by an exception skips Commit, and the scope then rolls the drawing
    // back.
    TTransactionScope Scope(Db);
    // The lock has to come before the read. Otherwise two stations could both read 7 and both
    // append 8.
    Db.LockTableForWrite(QStringLiteral("NUMMERN"));
    // T stays open across drawings, so it has to be refreshed under the lock to take in rows that
    // the other process has committed.
    T.Refresh();
    // The last row is the highest value only because callers open T ordered by Wert; in another
    // order this could read a lower number.
    T.Last();
    const int Next = T.IsEmpty() ? 1 : T.FieldByName(QStringLiteral("Wert")).AsInteger() + 1;
    T.AppendRecord({QVariant(), Next, Station});
    Scope.Commit();
    return Next;
}

QUORBEL_CHILD_ENTRY(EngineNumberDrawer)
{
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Args.value(0));
    TTable T(&Session);
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("NUMMERN"));
    T.SetIndexFieldNames(QStringLiteral("Wert"));
    T.Open();
    ChildSay(QStringLiteral("ready"));
    // Waits for the parent's "go", so that neither child starts drawing while the other is still
    // starting up.
    ChildHear();
    for (int N = 0; N < Cycles; ++N)
        Draw(Db, T, Args.value(1));
    ChildSay(QStringLiteral("done"));
    return 0;
}

class WriteLock : public EngineFixture {};

TEST_F(WriteLock, TwoProcessesDrawingHighestPlusOneUnderTheLockNeverDrawTheSameNumber)
{
    CreateNumberTable(*Db);
    ChildProcess A, B;
    ASSERT_TRUE(A.Start(QStringLiteral("EngineNumberDrawer"), {Tree.DataDir(), QStringLiteral("A")}));
    ASSERT_TRUE(B.Start(QStringLiteral("EngineNumberDrawer"), {Tree.DataDir(), QStringLiteral("B")}));
    ASSERT_TRUE(A.WaitForLine(QStringLiteral("ready"), 20000)) << A.StandardError().toStdString();
    ASSERT_TRUE(B.WaitForLine(QStringLiteral("ready"), 20000)) << B.StandardError().toStdString();
    A.WriteLine(QStringLiteral("go"));
    B.WriteLine(QStringLiteral("go"));
    ASSERT_TRUE(A.WaitForLine(QStringLiteral("done"), 60000)) << A.StandardError().toStdString();
    ASSERT_TRUE(B.WaitForLine(QStringLiteral("done"), 60000)) << B.StandardError().toStdString();

    auto T = OpenTable(QStringLiteral("NUMMERN"), QStringLiteral("Wert"));
    std::set<int> Values;
    int Rows = 0;
    for (T->First(); !T->Eof(); T->Next(), ++Rows)
        Values.insert(T->FieldByName(QStringLiteral("Wert")).AsInteger());
    // 120 rows, 120 distinct values and a highest value of 120 together mean that, counting from
    // 1, each number was drawn exactly once and none was skipped.
    EXPECT_EQ(Rows, 2 * Cycles);
    EXPECT_EQ(static_cast<int>(Values.size()), 2 * Cycles);
    EXPECT_EQ(*Values.rbegin(), 2 * Cycles);
}

TEST_F(WriteLock, LockingOutsideATransactionRaisesAndALockedReadSeesTheTransactionsOwnRows)
{
    CreateNumberTable(*Db);
    // The lock is tied to a transaction, so asking for it without one is an error and not a silent
    // no-op.
    EXPECT_THROW(Db->LockTableForWrite(QStringLiteral("NUMMERN")), EDatabaseError);
    auto T = OpenTable(QStringLiteral("NUMMERN"), QStringLiteral("Wert"));
    EXPECT_EQ(Draw(*Db, *T, QStringLiteral("X")), 1);
    {
        // Inside a caller's transaction the drawing joins it; a rollback
        // takes its number back.
        TTransactionScope Outer(*Db);
        EXPECT_EQ(Draw(*Db, *T, QStringLiteral("X")), 2);
        // The number 3 shows that the second drawing read the 2 just appended, though the outer
        // transaction has not committed it.
        EXPECT_EQ(Draw(*Db, *T, QStringLiteral("X")), 3);
    }
    // Outer ended without Commit, so 2 and 3 are gone, the highest value is 1 again and 2 is drawn
    // a second time.
    EXPECT_EQ(Draw(*Db, *T, QStringLiteral("X")), 2);
}

}  // namespace
