// Several processes on one table folder: an idle cursor blocks nobody, rows
// posted elsewhere show at the next move, and a process killed at any moment
// loses nothing it reported as posted.
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/ChildProcess.h"

#include <QDeadlineTimer>
#include <QDir>

#include <algorithm>
#include <QRandomGenerator>

#include <set>

namespace {

TFieldDefs NumberFields()
{
    TFieldDefs F;
    F.Add(QStringLiteral("Nr"), ftInteger);
    F.Add(QStringLiteral("Text"), ftString, 20);
    return F;
}

TIndexDefs NumberKey()
{
    TIndexDefs I;
    I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
    return I;
}

struct ChildTables {
    TSession Session;
    TDatabase Db{&Session};
    TTable A{&Session};
    TTable B{&Session};
    explicit ChildTables(const QString& Dir)
    {
        Db.SetDatabaseName(QStringLiteral("Daruze"));
        Db.SetDirectory(Dir);
        for (TTable* T : {&A, &B})
            T->SetDatabaseName(QStringLiteral("Daruze"));
        A.SetTableName(QStringLiteral("ZAHLEN"));
        B.SetTableName(QStringLiteral("PAARE"));
        A.Open();
        B.Open();
    }
};

// Posts the numbers the parent names, one per line, and confirms each.
QUORBEL_CHILD_ENTRY(EngineRowPoster)
{
    ChildTables T(Args.value(0));
    ChildSay(QStringLiteral("ready"));
    for (QString Line = ChildHear(); !Line.isEmpty(); Line = ChildHear()) {
        QStringList Parts = Line.split(QLatin1Char(' '));
        if (Parts[0] == QLatin1String("post")) {
            T.A.AppendRecord({Parts[1].toInt(), QStringLiteral("Kind")});
        } else if (Parts[0] == QLatin1String("edit")) {
            if (T.A.FindKey({Parts[1].toInt()})) {
                T.A.Edit();
                T.A.FieldByName(QStringLiteral("Text")).SetAsString(Parts[2]);
                T.A.Post();
            }
        }
        ChildSay(QStringLiteral("done"));
    }
    return 0;
}

// Holds a write transaction open on ZAHLEN until the parent closes its input.
QUORBEL_CHILD_ENTRY(EngineWriteHolder)
{
    ChildTables T(Args.value(0));
    T.Db.StartTransaction();
    T.A.AppendRecord({999});
    ChildSay(QStringLiteral("holding"));
    ChildHear();
    T.Db.Rollback();
    return 0;
}

// Every second number goes into both tables in one transaction, so many kills
// land in a commit over several files.
constexpr int PairEvery = 2;

// Posts numbered rows until killed; every PairEvery-th number goes into both
// tables in one transaction. Each number is reported once its post or commit
// returned.
QUORBEL_CHILD_ENTRY(EngineKillPoster)
{
    ChildTables T(Args.value(0));
    ChildSay(QStringLiteral("ready"));
    for (int N = Args.value(1).toInt();; ++N) {
        if (N % PairEvery == 0) {
            T.Db.StartTransaction();
            T.A.AppendRecord({N});
            T.B.AppendRecord({N});
            T.Db.Commit();
        } else {
            T.A.AppendRecord({N});
        }
        ChildSay(QString::number(N));
    }
}

class Processes : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        Db->CreateTable(QStringLiteral("ZAHLEN"), NumberFields(), NumberKey());
        Db->CreateTable(QStringLiteral("PAARE"), NumberFields(), NumberKey());
    }

    std::set<int> Numbers(const QString& Table)
    {
        std::set<int> Result;
        auto T = OpenTable(Table);
        for (T->First(); !T->Eof(); T->Next())
            Result.insert(T->FieldByName(QStringLiteral("Nr")).AsInteger());
        return Result;
    }
};

TEST_F(Processes, RowsOfAnotherProcessShowAtTheNextMoveAndAfterRefresh)
{
    auto T = OpenTable(QStringLiteral("ZAHLEN"));
    T->AppendRecord({10, QStringLiteral("zehn")});
    T->AppendRecord({30, QStringLiteral("dreißig")});
    T->First();  // the cursor has read both rows ahead
    ChildProcess Child;
    ASSERT_TRUE(Child.Start(QStringLiteral("EngineRowPoster"), {Tree.DataDir()}));
    ASSERT_TRUE(Child.WaitForLine(QStringLiteral("ready"), 20000)) << Child.StandardError().toStdString();
    // The parent's open cursor does not block the child's post.
    Child.WriteLine(QStringLiteral("post 20"));
    ASSERT_TRUE(Child.WaitForLine(QStringLiteral("done"), 10000)) << Child.StandardError().toStdString();
    T->Next();
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 20);
    Child.WriteLine(QStringLiteral("edit 20 geändert"));
    ASSERT_TRUE(Child.WaitForLine(QStringLiteral("done"), 10000));
    T->Refresh();
    EXPECT_EQ(T->FieldByName(QStringLiteral("Text")).AsString(), QStringLiteral("geändert"));
    Child.WriteLine(QStringLiteral("post 40"));
    ASSERT_TRUE(Child.WaitForLine(QStringLiteral("done"), 10000));
    EXPECT_EQ(T->RecordCount(), 4);
    // An edit starts from what the other process last posted.
    Child.WriteLine(QStringLiteral("edit 20 zuletzt"));
    ASSERT_TRUE(Child.WaitForLine(QStringLiteral("done"), 10000));
    T->Edit();
    EXPECT_EQ(T->FieldByName(QStringLiteral("Text")).AsString(), QStringLiteral("zuletzt"));
    T->Cancel();
    Child.CloseInput();
    EXPECT_TRUE(Child.WaitForExit(10000));
}

// The cursor reads the file's change counter when its window refills, not
// per row: a long walk still meets a row another process posted ahead of it.
TEST_F(Processes, AWalkMeetsARowPostedElsewhereOnceItsWindowRefills)
{
    auto T = OpenTable(QStringLiteral("ZAHLEN"));
    Db->StartTransaction();
    for (int Nr = 0; Nr < 2000; Nr += 2)
        T->AppendRecord({Nr, QStringLiteral("gerade")});
    Db->Commit();
    T->First();
    for (int i = 0; i < 300; ++i)  // past the first windows
        T->Next();
    ASSERT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 600);
    ChildProcess Child;
    ASSERT_TRUE(Child.Start(QStringLiteral("EngineRowPoster"), {Tree.DataDir()}));
    ASSERT_TRUE(Child.WaitForLine(QStringLiteral("ready"), 20000)) << Child.StandardError().toStdString();
    Child.WriteLine(QStringLiteral("post 1501"));
    ASSERT_TRUE(Child.WaitForLine(QStringLiteral("done"), 10000)) << Child.StandardError().toStdString();
    std::vector<int> Seen;
    for (T->Next(); !T->Eof(); T->Next())
        Seen.push_back(T->FieldByName(QStringLiteral("Nr")).AsInteger());
    EXPECT_EQ(Seen.size(), 700u);  // 602 to 1998, and 1501
    EXPECT_TRUE(std::is_sorted(Seen.begin(), Seen.end()));
    EXPECT_NE(std::find(Seen.begin(), Seen.end(), 1501), Seen.end());
    Child.CloseInput();
    EXPECT_TRUE(Child.WaitForExit(10000));
}

TEST_F(Processes, AWriterThatHoldsTheFileGivesABusyErrorAfterABoundedWait)
{
    auto T = OpenTable(QStringLiteral("ZAHLEN"));
    ChildProcess Child;
    ASSERT_TRUE(Child.Start(QStringLiteral("EngineWriteHolder"), {Tree.DataDir()}));
    ASSERT_TRUE(Child.WaitForLine(QStringLiteral("holding"), 20000)) << Child.StandardError().toStdString();
    T->Refresh();  // reading is not blocked
    EXPECT_TRUE(T->IsEmpty());
    T->Append();
    T->FieldByName(QStringLiteral("Nr")).SetAsInteger(1);
    try {
        T->Post();
        ADD_FAILURE() << "posted while another process held the file";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::Busy);
    }
    EXPECT_EQ(T->State(), dsInsert);
    Child.CloseInput();
    ASSERT_TRUE(Child.WaitForExit(10000));
    T->Post();
    EXPECT_EQ(T->RecordCount(), 1);
}

TEST_F(Processes, AKillAtAnyMomentOfCommitsOverTwoFilesLosesNothingAndLeavesNoHalfTransactionNorSuperJournal)
{
    std::set<int> Reported;
    int Next = 1;
    constexpr int Kills = 50;
    for (int Round = 0; Round <= Kills; ++Round) {
        ChildProcess Child;
        ASSERT_TRUE(Child.Start(QStringLiteral("EngineKillPoster"), {Tree.DataDir(), QString::number(Next)}));
        ASSERT_TRUE(Child.WaitForLine(QStringLiteral("ready"), 20000)) << Child.StandardError().toStdString();
        // A new process can post at once after the kill before.
        bool TimedOut = false;
        QString First = Child.ReadLine(5000, &TimedOut);
        ASSERT_FALSE(First.isEmpty()) << "round " << Round << ": " << Child.StandardError().toStdString();
        Reported.insert(First.toInt());
        if (Round == Kills)
            break;
        QDeadlineTimer Deadline(5 + QRandomGenerator::global()->bounded(196));
        while (!Deadline.hasExpired()) {
            QString Line = Child.ReadLine(static_cast<int>(std::max<qint64>(1, Deadline.remainingTime())), &TimedOut);
            if (!Line.isEmpty())
                Reported.insert(Line.toInt());
        }
        Child.Kill();
        std::set<int> A = Numbers(QStringLiteral("ZAHLEN"));
        std::set<int> B = Numbers(QStringLiteral("PAARE"));
        for (int N : Reported)
            ASSERT_TRUE(A.count(N)) << "reported number " << N << " lost in round " << Round;
        for (int N : A)
            if (N % PairEvery == 0) {
                ASSERT_TRUE(B.count(N)) << "half of pair " << N << " in round " << Round;
            }
        for (int N : B)
            ASSERT_TRUE(A.count(N)) << "half of pair " << N << " in round " << Round;
        ASSERT_EQ(Db->CheckTable(QStringLiteral("ZAHLEN")), QStringLiteral("ok"));
        ASSERT_EQ(Db->CheckTable(QStringLiteral("PAARE")), QStringLiteral("ok"));
        Next = A.empty() ? Next : *A.rbegin() + 1;
    }
    EXPECT_GT(Reported.size(), size_t(Kills));
    // Every table was read after the last kill, so SQLite rolled back each
    // hot journal; a super-journal that no journal named stays until the
    // next open of the folder removes it.
    Numbers(QStringLiteral("ZAHLEN"));
    Numbers(QStringLiteral("PAARE"));
    Db->Close();
    Db->Open();
    const QStringList Left = QDir(Tree.DataDir()).entryList({QStringLiteral("*-mj*")}, QDir::Files);
    EXPECT_TRUE(Left.isEmpty()) << Left.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
