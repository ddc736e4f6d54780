// Two stations on one data folder must never harm each other's rows: a busy
// begin leaves no transaction half open, a cursor that stands on a row
// another station deleted cannot reach the row that came after it, writers
// take turns, a copy lets writers in, and table files that are empty or
// belong to another table are refused.
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Python.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <limits>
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

// A second station: posts and deletes rows of a table (ZAHLEN unless named)
// as the parent says ("post 4", "delete 3"), and says how long each took in ms.
QUORBEL_CHILD_ENTRY(EngineStation)
{
    ChildDatabase C(Args.value(0));
    auto T = ChildTable(C.Session, Args.value(1, QStringLiteral("ZAHLEN")));
    ChildSay(QStringLiteral("ready"));
    for (QString Line = ChildHear(); !Line.isEmpty(); Line = ChildHear()) {
        QStringList Parts = Line.split(QLatin1Char(' '));
        QElapsedTimer Clock;
        Clock.start();
        try {
            if (Parts[0] == QLatin1String("post"))
                T->AppendRecord({Parts[1].toInt(), QStringLiteral("Station")});
            else if (Parts[0] == QLatin1String("delete") && T->FindKey({Parts[1].toInt()}))
                T->Delete();
            ChildSay(QStringLiteral("done %1").arg(Clock.elapsed()));
        } catch (const EDatabaseError& E) {
            ChildSay(QStringLiteral("error %1").arg(QString::fromUtf8(E.what())));
        }
    }
    return 0;
}

// Posts Count rows from First on, each in a transaction of its own, once the
// parent says "go"; reports the posts that succeeded and failed, the longest
// wait of one post in ms, and the clock times of its first, middle and last
// post.
QUORBEL_CHILD_ENTRY(EngineStreamPoster)
{
    ChildDatabase C(Args.value(0));
    auto T = ChildTable(C.Session, QStringLiteral("ZAHLEN"));
    int First = Args.value(1).toInt(), Count = Args.value(2).toInt();
    ChildSay(QStringLiteral("ready"));
    ChildHear();
    int Ok = 0, Failed = 0;
    qint64 Longest = 0;
    QList<qint64> Times;
    QElapsedTimer Clock;
    for (int N = First; N < First + Count; ++N) {
        Clock.start();
        try {
            T->AppendRecord({N});
            ++Ok;
        } catch (const EDatabaseError&) {
            T->Cancel();
            ++Failed;
        }
        Longest = std::max(Longest, Clock.elapsed());
        if (N == First || N == First + Count / 2 || N == First + Count - 1)
            Times << QDateTime::currentMSecsSinceEpoch();
    }
    ChildSay(QStringLiteral("%1 %2 %3 %4 %5 %6").arg(Ok).arg(Failed).arg(Longest).arg(Times[0]).arg(Times[1]).arg(Times[2]));
    return 0;
}

// Waits until the copy's file being built appears, then posts one row into
// GROSS at once and says how long the post took in ms.
QUORBEL_CHILD_ENTRY(EngineCopyWatcher)
{
    ChildDatabase C(Args.value(0));
    auto T = ChildTable(C.Session, QStringLiteral("GROSS"));
    ChildSay(QStringLiteral("ready"));
    while (!QFileInfo::exists(Args.value(1)))
        QThread::usleep(200);
    QElapsedTimer Clock;
    Clock.start();
    T->AppendRecord({Args.value(2).toInt(), QStringLiteral("neu")});
    ChildSay(QStringLiteral("done %1").arg(Clock.elapsed()));
    return 0;
}

// Posts a row into GROSS every 25 ms from First on until the stop file
// appears, then says how many posts succeeded and failed and the longest
// post in ms.
QUORBEL_CHILD_ENTRY(EngineTickPoster)
{
    ChildDatabase C(Args.value(0));
    auto T = ChildTable(C.Session, QStringLiteral("GROSS"));
    int Ok = 0, Failed = 0;
    qint64 Longest = 0;
    QElapsedTimer Clock;
    for (int N = Args.value(2).toInt(); !QFileInfo::exists(Args.value(1)); ++N) {
        Clock.start();
        try {
            T->AppendRecord({N, QStringLiteral("Station")});
            ++Ok;
        } catch (const EDatabaseError&) {
            T->Cancel();
            ++Failed;
        }
        Longest = std::max(Longest, Clock.elapsed());
        if (Ok == 4)
            ChildSay(QStringLiteral("posting"));
        QThread::msleep(25);
    }
    ChildSay(QStringLiteral("%1 %2 %3").arg(Ok).arg(Failed).arg(Longest));
    return 0;
}

// Posts every number into ZAHLEN and PAARE in one transaction, one after
// the other without pause, until the parent closes its input.
QUORBEL_CHILD_ENTRY(EnginePairPoster)
{
    ChildDatabase C(Args.value(0));
    auto A = ChildTable(C.Session, QStringLiteral("ZAHLEN"));
    auto B = ChildTable(C.Session, QStringLiteral("PAARE"));
    ChildSay(QStringLiteral("ready"));
    for (int N = 1;; ++N) {
        C.Db.StartTransaction();
        A->AppendRecord({N});
        B->AppendRecord({N});
        C.Db.Commit();
        if (N == 20)
            ChildSay(QStringLiteral("posting"));
        if (QFileInfo::exists(Args.value(1)))
            return 0;
    }
}

// Holds a write transaction on ZAHLEN until the parent closes its input.
QUORBEL_CHILD_ENTRY(EngineZahlenHolder)
{
    ChildDatabase C(Args.value(0));
    auto T = ChildTable(C.Session, QStringLiteral("ZAHLEN"));
    C.Db.StartTransaction();
    T->AppendRecord({999});
    ChildSay(QStringLiteral("holding"));
    ChildHear();
    C.Db.Rollback();
    return 0;
}

class Stations : public EngineFixture {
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

    void StartStation(ChildProcess& Child, const QString& Table = QStringLiteral("ZAHLEN"))
    {
        ASSERT_TRUE(Child.Start(QStringLiteral("EngineStation"), {Tree.DataDir(), Table}));
        ASSERT_TRUE(Child.WaitForLine(QStringLiteral("ready"), 20000)) << Child.StandardError().toStdString();
    }

    static QString Tell(ChildProcess& Child, const QString& Line)
    {
        Child.WriteLine(Line);
        return Child.ReadLine(20000);
    }

    template <typename Action>
    static TDbErrorKind KindOf(Action&& A)
    {
        try {
            A();
        } catch (const EDatabaseError& E) {
            return E.Kind();
        }
        return TDbErrorKind::General;
    }

    QString FilePath(const QString& Name) const { return QDir(Tree.DataDir()).filePath(Name); }

    // GROSS: Rows rows of 10,000 characters each, over 30 MB.
    static constexpr int Rows = 3000;
    void CreateLargeTable(TDatabase& Into)
    {
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftInteger);
        F.Add(QStringLiteral("Text"), ftMemo, 240);
        Into.CreateTable(QStringLiteral("GROSS"), F, NumberKey());
        TTable G(&Session);
        G.SetDatabaseName(Into.DatabaseName());
        G.SetTableName(QStringLiteral("GROSS"));
        G.Open();
        Into.StartTransaction();
        for (int N = 1; N <= Rows; ++N)
            G.AppendRecord({N, QString(10000, QLatin1Char('a' + N % 26))});
        Into.Commit();
    }

    QStringList SuperJournals() const
    {
        return QDir(Tree.DataDir()).entryList({QStringLiteral("*-mj*")}, QDir::Files);
    }
};

// The old fault: the busy begin left its connection behind, the retried post
// attached the file to it outside any transaction and committed on its own,
// and the rollback then failed with "no transaction is active".
TEST_F(Stations, ABusyBeginLeavesNoTransactionStateSoARetriedPostStaysInsideTheTransaction)
{
    auto T = OpenTable(QStringLiteral("ZAHLEN"));
    ChildProcess Holder;
    ASSERT_TRUE(Holder.Start(QStringLiteral("EngineZahlenHolder"), {Tree.DataDir()}));
    ASSERT_TRUE(Holder.WaitForLine(QStringLiteral("holding"), 20000)) << Holder.StandardError().toStdString();
    Db->StartTransaction();
    T->Append();
    T->FieldByName(QStringLiteral("Nr")).SetAsInteger(1);
    EXPECT_EQ(KindOf([&] { T->Post(); }), TDbErrorKind::Busy);
    T->Cancel();
    EXPECT_TRUE(Db->InTransaction());  // the caller's transaction stands until it ends it
    Holder.CloseInput();
    ASSERT_TRUE(Holder.WaitForExit(10000));
    T->AppendRecord({2});
    EXPECT_NO_THROW(Db->Rollback());
    EXPECT_FALSE(Db->InTransaction());
    EXPECT_TRUE(Numbers(QStringLiteral("ZAHLEN")).empty());
}

// The old fault: TDatabase's destructor raised out of Close, which ends the
// process. Closing goes on past the failing table and still rolls back.
TEST_F(Stations, ADatabaseWhoseTableFailsToCloseStillRollsBackAndItsDestructorRaisesNothing)
{
    auto T = OpenTable(QStringLiteral("ZAHLEN"));
    Db->StartTransaction();
    T->AppendRecord({1});
    bool Refuse = true;
    T->BeforeClose = [&Refuse](TDataSet&) {
        if (Refuse)
            DatabaseError(QStringLiteral("Schließen verweigert"));
    };
    EXPECT_NO_THROW(Db.reset());
    Refuse = false;
    Db = std::make_unique<TDatabase>(&Session);
    Db->SetDatabaseName(QStringLiteral("Daruze2"));
    Db->SetDirectory(Tree.DataDir());
    TTable Check(&Session);
    Check.SetDatabaseName(QStringLiteral("Daruze2"));
    Check.SetTableName(QStringLiteral("ZAHLEN"));
    Check.Open();
    EXPECT_TRUE(Check.IsEmpty());
    Check.Close();
    EXPECT_NO_THROW(T.reset());  // closes now, without the database it outlived
}

// The old fault: row ids were reused, so the stale cursor's Delete removed
// the other station's new row, which had taken the deleted row's id.
TEST_F(Stations, AStaleCursorsDeleteAndEditRaiseRecordChangedAndLeaveTheOtherStationsNewRowWhole)
{
    auto T = OpenTable(QStringLiteral("ZAHLEN"));
    for (int N : {1, 2, 3})
        T->AppendRecord({N, QStringLiteral("hier")});
    T->Last();
    ChildProcess Station;
    StartStation(Station);
    ASSERT_TRUE(Tell(Station, QStringLiteral("delete 3")).startsWith(QLatin1String("done")));
    ASSERT_TRUE(Tell(Station, QStringLiteral("post 4")).startsWith(QLatin1String("done")));
    EXPECT_EQ(KindOf([&] { T->Delete(); }), TDbErrorKind::RecordChanged);
    EXPECT_EQ(Numbers(QStringLiteral("ZAHLEN")), (std::set<int>{1, 2, 4}));
    T->Last();
    ASSERT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 4);
    ASSERT_TRUE(Tell(Station, QStringLiteral("delete 4")).startsWith(QLatin1String("done")));
    ASSERT_TRUE(Tell(Station, QStringLiteral("post 5")).startsWith(QLatin1String("done")));
    EXPECT_EQ(KindOf([&] { T->Edit(); }), TDbErrorKind::RecordChanged);
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_EQ(Numbers(QStringLiteral("ZAHLEN")), (std::set<int>{1, 2, 5}));
    Station.CloseInput();
    EXPECT_TRUE(Station.WaitForExit(10000));
}

TEST_F(Stations, APostWhoseRowGotAnotherKeySinceTheEditRaisesRecordChangedAndChangesNothing)
{
    auto T = OpenTable(QStringLiteral("ZAHLEN"));
    T->AppendRecord({1, QStringLiteral("eins")});
    T->AppendRecord({2, QStringLiteral("zwei")});
    ASSERT_TRUE(T->FindKey({2}));
    T->Edit();
    auto Other = OpenTable(QStringLiteral("ZAHLEN"));
    ASSERT_TRUE(Other->FindKey({2}));
    Other->Edit();
    Other->FieldByName(QStringLiteral("Nr")).SetAsInteger(20);
    Other->Post();
    T->FieldByName(QStringLiteral("Text")).SetAsString(QStringLiteral("überschrieben"));
    EXPECT_EQ(KindOf([&] { T->Post(); }), TDbErrorKind::RecordChanged);
    T->Cancel();
    ASSERT_TRUE(Other->FindKey({20}));
    EXPECT_EQ(Other->FieldByName(QStringLiteral("Text")).AsString(), QStringLiteral("zwei"));
}

// A bookmark names a row by its id: with ids reused, the bookmark of a
// deleted row led to the row appended after it.
TEST_F(Stations, TheBookmarkOfADeletedRowStaysInvalidWhateverIsAppendedAfterIt)
{
    struct Case {
        const char* Name;
        bool DeleteInTransaction, AppendInTransaction;
    };
    const Case Cases[] = {{"each on its own", false, false},
                          {"both in one transaction", true, true},
                          {"append in a later transaction", false, true}};
    auto T = OpenTable(QStringLiteral("ZAHLEN"));
    int Next = 1;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        T->AppendRecord({Next++});
        T->AppendRecord({Next++});
        T->Last();
        TBookmark Gone = T->GetBookmark();
        if (C.DeleteInTransaction)
            Db->StartTransaction();
        T->Delete();
        if (C.DeleteInTransaction && !C.AppendInTransaction)
            Db->Commit();
        if (C.AppendInTransaction && !Db->InTransaction())
            Db->StartTransaction();
        T->AppendRecord({Next++});
        T->AppendRecord({Next++});
        if (Db->InTransaction())
            Db->Commit();
        EXPECT_FALSE(T->BookmarkValid(Gone));
    }
}

// A file as the engine wrote it before row ids were kept: no recorded name,
// no highest row id, no trigger, and no room for page checksums.
TEST_F(Stations, ATableFileOfTheOldLayoutIsConvertedAtItsFirstWriteAndThenNeverReusesRowIds)
{
    {
        auto T = OpenTable(QStringLiteral("ZAHLEN"));
        for (int N : {1, 2, 3})
            T->AppendRecord({N});
    }
    const QString File = FilePath(QStringLiteral("ZAHLEN.DB"));
    RewriteAsPlainFile(File, QStringLiteral("c.execute(\"DELETE FROM meta WHERE section IN ('name','rowid','layout')\")\n"
                                            "c.execute('DROP TRIGGER keeprowid')\n"));
    ASSERT_EQ(ReadFileBytes(File).at(20), 0);
    auto Stale = OpenTable(QStringLiteral("ZAHLEN"));
    Stale->Last();
    auto Writer = OpenTable(QStringLiteral("ZAHLEN"));
    ASSERT_TRUE(Writer->FindKey({3}));
    Writer->Delete();
    Writer->AppendRecord({4});
    EXPECT_EQ(KindOf([&] { Stale->Delete(); }), TDbErrorKind::RecordChanged);
    EXPECT_EQ(Numbers(QStringLiteral("ZAHLEN")), (std::set<int>{1, 2, 4}));
    Stale.reset();
    Writer.reset();
    QByteArray Facts = RunPython(QStringLiteral("import sqlite3, sys\n"
                                                "c = sqlite3.connect(sys.argv[1])\n"
                                                "m = dict(c.execute(\"SELECT section, coalesce(text, number) FROM meta"
                                                " WHERE section IN ('name','layout')\"))\n"
                                                "t = c.execute(\"SELECT count(*) FROM sqlite_master WHERE type='trigger'\").fetchone()[0]\n"
                                                "r = c.execute('SELECT rowid FROM data WHERE Nr = 4').fetchone()[0]\n"
                                                "k = c.execute('PRAGMA integrity_check').fetchone()[0]\n"
                                                "print(m['name'], m['layout'], t, r, k)\n"),
                                 {File});
    EXPECT_EQ(Facts.trimmed(), QByteArray("ZAHLEN.DB 3 1 4 ok"));
    // Converted to page checksums: 8 bytes kept at the end of every page.
    EXPECT_EQ(ReadFileBytes(File).at(20), 8);
}

TEST_F(Stations, AnEmptyFileAndAnotherTablesFileRaiseTheDamagedFileKindNamingTheFile)
{
    {
        auto T = OpenTable(QStringLiteral("ZAHLEN"));
        T->AppendRecord({1});
    }
    QFile Empty(FilePath(QStringLiteral("LEER.DB")));
    ASSERT_TRUE(Empty.open(QIODevice::WriteOnly));
    Empty.close();
    ASSERT_TRUE(QFile::copy(FilePath(QStringLiteral("ZAHLEN.DB")), FilePath(QStringLiteral("FREMD.DB"))));
    for (const QString& Name : {QStringLiteral("LEER"), QStringLiteral("FREMD")}) {
        SCOPED_TRACE(Name.toStdString());
        try {
            OpenTable(Name);
            ADD_FAILURE() << "opened";
        } catch (const EDatabaseError& E) {
            EXPECT_EQ(E.Kind(), TDbErrorKind::DamagedFile);
            EXPECT_TRUE(QString::fromUtf8(E.what()).contains(Name + QStringLiteral(".DB"))) << E.what();
        }
    }
    // The engine's own renames and copies keep the recorded name true.
    Db->RenameTable(QStringLiteral("ZAHLEN"), QStringLiteral("NUMMERN"));
    Db->CopyTable(QStringLiteral("NUMMERN"), Tree.DataDir(), QStringLiteral("KOPIE"));
    for (const QString& Name : {QStringLiteral("NUMMERN"), QStringLiteral("KOPIE")})
        EXPECT_EQ(Numbers(Name), (std::set<int>{1})) << Name.toStdString();
}

// A session keeps what it read about a table file for its next open; that
// must not outlive a change of the file by another station or a copy over it.
TEST_F(Stations, AReopenedTableSeesAnotherStationsNewIndexAndRefusesAnotherTablesFileCopiedOverIt)
{
    Db->CreateTable(QStringLiteral("ANDERE"), NumberFields(), NumberKey());
    for (const QString& Name : {QStringLiteral("ZAHLEN"), QStringLiteral("ANDERE")})
        OpenTable(Name)->AppendRecord({1, QStringLiteral("eins")});
    // Only a file whose last change lies seconds back is remembered.
    QThread::msleep(2100);
    for (const QString& Name : {QStringLiteral("ZAHLEN"), QStringLiteral("ANDERE")})
        OpenTable(Name)->Close();
    {
        ChildDatabase Other(Tree.DataDir());
        Other.Db.AddIndex(QStringLiteral("ZAHLEN"), TIndexDef{QStringLiteral("NachText"), QStringLiteral("Text"), 0});
    }
    {
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("ZAHLEN"));
        T.SetIndexName(QStringLiteral("NachText"));
        EXPECT_NO_THROW(T.Open());
    }
    QThread::msleep(2100);
    OpenTable(QStringLiteral("ZAHLEN"))->Close();
    // Overwritten in place, so the inode stays the same.
    QFile From(FilePath(QStringLiteral("ANDERE.DB")));
    ASSERT_TRUE(From.open(QIODevice::ReadOnly));
    QByteArray Bytes = From.readAll();
    QFile To(FilePath(QStringLiteral("ZAHLEN.DB")));
    ASSERT_TRUE(To.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(To.write(Bytes), Bytes.size());
    To.close();
    EXPECT_EQ(KindOf([&] { OpenTable(QStringLiteral("ZAHLEN")); }), TDbErrorKind::DamagedFile);
}

// The connection of a table closed a moment ago is kept for the next open.
// Whatever another station or a copy did to the file in between must show
// at that open, as it does on a new connection.
TEST_F(Stations, ATableOpenedAgainRightAfterItsCloseSeesWhatChangedTheFileInBetween)
{
    Db->CreateTable(QStringLiteral("ANDERE"), NumberFields(), NumberKey());
    OpenTable(QStringLiteral("ANDERE"))->AppendRecord({7, QStringLiteral("sieben")});
    struct Case {
        const char* Change;
        std::function<void()> Do;
        std::function<void()> Check;
    };
    const Case Cases[] = {
        {"another station posts a row",
         [&] {
             ChildDatabase Other(Tree.DataDir());
             ChildTable(Other.Session, QStringLiteral("ZAHLEN"))->AppendRecord({2, QStringLiteral("zwei")});
         },
         [&] { EXPECT_EQ(Numbers(QStringLiteral("ZAHLEN")), (std::set<int>{1, 2})); }},
        {"another station adds an index",
         [&] {
             ChildDatabase Other(Tree.DataDir());
             Other.Db.AddIndex(QStringLiteral("ZAHLEN"), TIndexDef{QStringLiteral("NachText"), QStringLiteral("Text"), 0});
         },
         [&] {
             TTable T(&Session);
             T.SetDatabaseName(QStringLiteral("Daruze"));
             T.SetTableName(QStringLiteral("ZAHLEN"));
             T.SetIndexName(QStringLiteral("NachText"));
             EXPECT_NO_THROW(T.Open());
         }},
        {"another table's file is renamed over it",
         [&] {
             const QString Copy = FilePath(QStringLiteral("ANDERE.kopie"));
             ASSERT_TRUE(QFile::copy(FilePath(QStringLiteral("ANDERE.DB")), Copy));
             ASSERT_EQ(::rename(QFile::encodeName(Copy).constData(),
                                QFile::encodeName(FilePath(QStringLiteral("ZAHLEN.DB"))).constData()),
                       0);
         },
         [&] { EXPECT_EQ(KindOf([&] { OpenTable(QStringLiteral("ZAHLEN")); }), TDbErrorKind::DamagedFile); }},
        {"another station creates the table anew",
         [&] {
             ChildDatabase Other(Tree.DataDir());
             Other.Db.DeleteTable(QStringLiteral("ZAHLEN"));
             Other.Db.CreateTable(QStringLiteral("ZAHLEN"), NumberFields(), NumberKey());
         },
         [&] { EXPECT_EQ(Numbers(QStringLiteral("ZAHLEN")), std::set<int>{}); }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Change);
        Db->DeleteTable(QStringLiteral("ZAHLEN"));
        Db->CreateTable(QStringLiteral("ZAHLEN"), NumberFields(), NumberKey());
        OpenTable(QStringLiteral("ZAHLEN"))->AppendRecord({1, QStringLiteral("eins")});
        // A file changed within the last moment is not kept at all.
        QThread::msleep(50);
        ASSERT_EQ(Numbers(QStringLiteral("ZAHLEN")), (std::set<int>{1}));
        C.Do();
        C.Check();
    }
}

// A cursor learns which commit its rows belong to from the statement that
// read them. Whatever read put it on its row, another station's commit made
// right after that read shows at the cursor's refresh and in its edit, and
// at its next move unless a move since has confirmed the window it walks.
TEST_F(Stations, AnotherStationsCommitRightAfterAnyReadShowsAtTheRefreshTheEditAndTheNextMove)
{
    auto T = OpenTable(QStringLiteral("ZAHLEN"));
    for (int N : {1, 3, 5, 7})
        T->AppendRecord({N, QStringLiteral("alt")});
    auto M = OpenTable(QStringLiteral("PAARE"));
    for (int N : {1, 3})
        M->AppendRecord({N, QStringLiteral("Kopf")});
    TDataSource MasterSource;
    MasterSource.SetDataSet(M.get());
    TTable D(&Session);
    D.SetDatabaseName(QStringLiteral("Daruze"));
    D.SetTableName(QStringLiteral("ZAHLEN"));
    D.Open();
    D.SetMasterSource(&MasterSource);
    D.SetMasterFields(QStringLiteral("Nr"));
    ChildDatabase Other(Tree.DataDir());
    auto B = ChildTable(Other.Session, QStringLiteral("ZAHLEN"));
    auto Change = [&](const QString& Text) {
        ASSERT_TRUE(B->FindKey({3}));
        B->Edit();
        B->FieldByName(QStringLiteral("Text")).SetAsString(Text);
        B->Post();
    };
    struct Case {
        const char* Read;
        TTable* Cursor;
        bool MovesNext;  // the next move looks at the file: nothing confirmed the window since the read
        std::function<void()> Do;
    };
    const Case Cases[] = {
        {"FindKey", T.get(), true, [&] { T->FindKey({3}); }},
        {"FindNearest", T.get(), true, [&] { T->FindNearest({2}); }},
        {"Locate", T.get(), true, [&] { T->Locate(QStringLiteral("Nr"), 3, {}); }},
        {"SetRange", T.get(), true, [&] { T->SetRange({3}, {7}); }},
        {"GotoBookmark", T.get(), true,
         [&] {
             T->FindKey({3});
             const TBookmark Here = T->GetBookmark();
             T->First();
             T->GotoBookmark(Here);
         }},
        {"First and Next", T.get(), false, [&] { T->First(); T->Next(); }},
        {"Last and Prior", T.get(), false, [&] { T->Last(); T->Prior(); T->Prior(); }},
        // A walked detail reads ahead of its master's next row. A walk over
        // the masters trusts one look at the file for a few milliseconds.
        {"a detail's rows read ahead for its master", &D, false,
         [&] {
             M->First();
             D.First();
             D.Next();
             M->Next();
             QThread::msleep(20);
         }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Read);
        TTable& X = *C.Cursor;
        T->CancelRange();
        if (C.MovesNext) {
            C.Do();
            ASSERT_EQ(X.FieldByName(QStringLiteral("Nr")).AsInteger(), 3);
            Change(QStringLiteral("neu"));
            B->AppendRecord({4, QStringLiteral("vier")});
            X.Next();
            EXPECT_EQ(X.FieldByName(QStringLiteral("Nr")).AsInteger(), 4);
            X.Prior();
            EXPECT_EQ(X.FieldByName(QStringLiteral("Text")).AsString(), QStringLiteral("neu"));
            ASSERT_TRUE(B->FindKey({4}));
            B->Delete();
            Change(QStringLiteral("alt"));
        }

        C.Do();
        ASSERT_EQ(X.FieldByName(QStringLiteral("Nr")).AsInteger(), 3);
        ASSERT_EQ(X.FieldByName(QStringLiteral("Text")).AsString(), QStringLiteral("alt"));
        Change(QStringLiteral("neuer"));
        X.Refresh();
        EXPECT_EQ(X.FieldByName(QStringLiteral("Text")).AsString(), QStringLiteral("neuer"));
        Change(QStringLiteral("alt"));

        C.Do();
        Change(QStringLiteral("zuletzt"));
        X.Edit();
        EXPECT_EQ(X.FieldByName(QStringLiteral("Text")).AsString(), QStringLiteral("zuletzt"));
        X.Cancel();
        Change(QStringLiteral("alt"));
    }
    D.SetMasterSource(nullptr);
}

// A station's reads take the file's size from its last lock while the
// header says the file is at the same commit; a commit of another station
// that grows the file by many pages, or deletes those rows again, shows
// whole at the next read.
TEST_F(Stations, AnotherStationsCommitThatGrowsTheFileOrDeletesItsRowsAgainShowsWholeAtTheNextRead)
{
    auto T = OpenTable(QStringLiteral("ZAHLEN"));
    T->AppendRecord({1, QStringLiteral("eins")});
    ASSERT_EQ(T->RecordCount(), 1);
    ChildDatabase Other(Tree.DataDir());
    auto B = ChildTable(Other.Session, QStringLiteral("ZAHLEN"));
    const qint64 Before = QFileInfo(FilePath(QStringLiteral("ZAHLEN.DB"))).size();
    Other.Db.StartTransaction();
    for (int N = 2; N <= 2000; ++N)
        B->AppendRecord({N, QString(20, QLatin1Char('a' + N % 26))});
    Other.Db.Commit();
    ASSERT_GT(QFileInfo(FilePath(QStringLiteral("ZAHLEN.DB"))).size(), Before + 10 * 4096);
    T->Last();
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 2000);
    EXPECT_EQ(T->RecordCount(), 2000);
    Other.Db.StartTransaction();
    for (int N = 2; N <= 2000; ++N)
        if (B->FindKey({N}))
            B->Delete();
    Other.Db.Commit();
    T->Last();
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 1);
    EXPECT_EQ(T->RecordCount(), 1);
}

// The engine keeps its tables in a rollback journal and looks for no WAL
// file beside them. A table file that another program put into WAL mode and
// left with committed rows in its WAL still shows them, to a cursor open
// before and to one opened after.
TEST_F(Stations, RowsAnotherProgramLeftInTheWalOfATableFileShowToACursorOpenBeforeAndToANewOne)
{
    OpenTable(QStringLiteral("ZAHLEN"))->AppendRecord({1, QStringLiteral("eins")});
    RewriteAsPlainFile(FilePath(QStringLiteral("ZAHLEN.DB")));
    auto T = OpenTable(QStringLiteral("ZAHLEN"));
    ASSERT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 1);
    // Ends without closing, so the WAL stays with its rows.
    RunPython(QStringLiteral("import os, sqlite3, sys\n"
                             "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                             "assert c.execute('PRAGMA journal_mode=WAL').fetchone()[0] == 'wal'\n"
                             "c.execute('PRAGMA wal_autocheckpoint=0')\n"
                             "c.execute(\"INSERT INTO data(Nr, Text) VALUES(2, 'zwei')\")\n"
                             "os._exit(0)\n"),
              {FilePath(QStringLiteral("ZAHLEN.DB"))});
    ASSERT_TRUE(QFileInfo(FilePath(QStringLiteral("ZAHLEN.DB-wal"))).size() > 0);
    EXPECT_EQ(Walk(*T, QStringLiteral("Nr")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    T.reset();
    Db->Close();
    Db->Open();
    EXPECT_EQ(Numbers(QStringLiteral("ZAHLEN")), (std::set<int>{1, 2}));
}

// Two children post Rows rows each into ZAHLEN of Dir at the same moment;
// every post must succeed, none may wait longer than LongestMs, and each
// station's first post must be in before the other one is halfway.
void PostAtOnce(const QString& Dir, int Rows, int LongestMs)
{
    TSession Session;
    TDatabase Folder(&Session);
    Folder.SetDatabaseName(QStringLiteral("Strom"));
    Folder.SetDirectory(Dir);
    Folder.CreateTable(QStringLiteral("ZAHLEN"), NumberFields(), NumberKey());
    ChildProcess A, B;
    ASSERT_TRUE(A.Start(QStringLiteral("EngineStreamPoster"), {Dir, QStringLiteral("1"), QString::number(Rows)}));
    ASSERT_TRUE(B.Start(QStringLiteral("EngineStreamPoster"), {Dir, QString::number(Rows + 1), QString::number(Rows)}));
    for (ChildProcess* C : {&A, &B})
        ASSERT_TRUE(C->WaitForLine(QStringLiteral("ready"), 20000)) << C->StandardError().toStdString();
    A.WriteLine(QStringLiteral("go"));
    B.WriteLine(QStringLiteral("go"));
    QList<QStringList> Results;
    for (ChildProcess* C : {&A, &B}) {
        Results << C->ReadLine(600000).split(QLatin1Char(' '));
        ASSERT_EQ(Results.last().size(), 6) << C->StandardError().toStdString();
        EXPECT_EQ(Results.last()[0].toInt(), Rows);
        EXPECT_EQ(Results.last()[1].toInt(), 0);
        EXPECT_LT(Results.last()[2].toInt(), LongestMs) << "longest wait of one post in ms";
    }
    // Turns come after each commit of the other station, not after its stream.
    for (int X : {0, 1})
        EXPECT_LT(Results[X][3].toLongLong(), Results[1 - X][4].toLongLong())
            << "station " << X << " posted first at " << Results[X][3].toStdString() << ", the other was halfway at "
            << Results[1 - X][4].toStdString();
    EXPECT_EQ(Folder.TableDefinition(QStringLiteral("ZAHLEN")).RecordCount, 2 * Rows);
}

// The old fault: SQLite's busy wait sleeps longer and longer between tries,
// so the second writer kept missing the moments between the first one's
// commits and waited for its whole stream, or failed after the time-out.
// Twenty thousand commits synchronised to disk take minutes, so the streams
// run in a folder in memory where the machine has one.
TEST_F(Stations, TwoStationsPostingTenThousandRowsEachAtOnceAllSucceedTakingTurns)
{
    QTemporaryDir Memory(QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/quorbel-XXXXXX")
                                                                              : Tree.Path(QStringLiteral("stream-XXXXXX")));
    ASSERT_TRUE(Memory.isValid());
    PostAtOnce(Memory.path(), 10000, 1000);
}

// The old fault: the copy held a read lock for its whole length, so a post
// of another station waited as long as the copy.
TEST_F(Stations, ACopyOfAThirtyMegabyteTableLetsAnotherStationPostWithinFiftyMilliseconds)
{
    CreateLargeTable(*Db);
    ASSERT_GE(QFileInfo(FilePath(QStringLiteral("GROSS.DB"))).size(), 30'000'000);
    // A post's own commit waits for the disk, which other work on the machine
    // can hold up now and then: the quickest of three copies counts.
    qint64 Quickest = std::numeric_limits<qint64>::max();
    std::string Timings;
    for (int Attempt = 1; Attempt <= 3; ++Attempt) {
        SCOPED_TRACE(Attempt);
        const QString Target = Tree.Path(QStringLiteral("Sicherung%1").arg(Attempt));
        QDir().mkpath(Target);
        ChildProcess Station;  // posts as soon as the copy has begun
        ASSERT_TRUE(Station.Start(QStringLiteral("EngineCopyWatcher"), {Tree.DataDir(), QDir(Target).filePath(QStringLiteral("GROSS.DB.new")),
                                                                        QString::number(Rows + Attempt)}));
        ASSERT_TRUE(Station.WaitForLine(QStringLiteral("ready"), 20000)) << Station.StandardError().toStdString();
        QElapsedTimer Copy;
        Copy.start();
        Db->CopyDatabase(Target);
        qint64 CopyMs = Copy.elapsed();
        QString Reply = Station.ReadLine(20000);
        ASSERT_TRUE(Reply.startsWith(QLatin1String("done "))) << Reply.toStdString();
        qint64 PostMs = Reply.mid(5).toLongLong();
        Quickest = std::min(Quickest, PostMs);
        Timings += " post " + std::to_string(PostMs) + " ms during a copy of " + std::to_string(CopyMs) + " ms;";
        // The copy holds one state: the posted row is in it or not, never half.
        TDatabase Copied(&Session);
        Copied.SetDatabaseName(QStringLiteral("Sicherung%1").arg(Attempt));
        Copied.SetDirectory(Target);
        EXPECT_EQ(Copied.CheckTable(QStringLiteral("ZAHLEN")), QStringLiteral("ok"));
        EXPECT_EQ(Copied.CheckTable(QStringLiteral("GROSS")), QStringLiteral("ok"));
        int64_t CopiedRows = Copied.TableDefinition(QStringLiteral("GROSS")).RecordCount;
        EXPECT_TRUE(CopiedRows == Rows + Attempt - 1 || CopiedRows == Rows + Attempt) << CopiedRows;
        EXPECT_TRUE(Station.WaitForExit(10000));
    }
    EXPECT_LE(Quickest, 50) << Timings;
}

// The old fault: a copy that a steady stream of posts had restarted four
// times did the rest under one read lock, with the flush of the copy to the
// disk inside it, so every post in that time waited for the whole copy. The
// table lives in a folder in memory where the machine has one, the copy goes
// to the disk: the posts time the copy's locks, not the disk's flushes.
TEST_F(Stations, ACopyOfAThirtyMegabyteTableUnderAStationPostingEvery25MsKeepsEveryPostUnder100MsAndEnds)
{
    QTemporaryDir Memory(QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/quorbel-XXXXXX")
                                                                              : Tree.Path(QStringLiteral("copy-XXXXXX")));
    ASSERT_TRUE(Memory.isValid());
    const QString Data = QDir(Memory.path()).filePath(QStringLiteral("Daten"));
    const QString Target = Tree.Path(QStringLiteral("Kopie"));
    QDir().mkpath(Data);
    QDir().mkpath(Target);
    TDatabase Source(&Session);
    Source.SetDatabaseName(QStringLiteral("Quelle"));
    Source.SetDirectory(Data);
    CreateLargeTable(Source);
    ASSERT_GE(QFileInfo(QDir(Data).filePath(QStringLiteral("GROSS.DB"))).size(), 30'000'000);
    const QString Stop = QDir(Memory.path()).filePath(QStringLiteral("halt"));
    ChildProcess Station;
    ASSERT_TRUE(Station.Start(QStringLiteral("EngineTickPoster"), {Data, Stop, QString::number(Rows + 1)}));
    ASSERT_TRUE(Station.WaitForLine(QStringLiteral("posting"), 20000)) << Station.StandardError().toStdString();
    std::string Timings;
    for (int Copy = 1; Copy <= 3; ++Copy) {
        QElapsedTimer Clock;
        Clock.start();
        Source.CopyTable(QStringLiteral("GROSS"), Target, QStringLiteral("GROSS%1").arg(Copy));
        Timings += " copy " + std::to_string(Clock.elapsed()) + " ms;";
    }
    QFile(Stop).open(QIODevice::WriteOnly);
    QStringList Report = Station.ReadLine(20000).split(QLatin1Char(' '));
    ASSERT_EQ(Report.size(), 3) << Station.StandardError().toStdString();
    EXPECT_TRUE(Station.WaitForExit(10000));
    EXPECT_EQ(Report[1], QStringLiteral("0")) << "failed posts";
    EXPECT_LE(Report[2].toInt(), 100) << Report[0].toStdString() << " posts;" << Timings;
    TDatabase Copied(&Session);
    Copied.SetDatabaseName(QStringLiteral("Kopie"));
    Copied.SetDirectory(Target);
    const int64_t Posted = Rows + Report[0].toInt();
    for (int Copy = 1; Copy <= 3; ++Copy) {
        SCOPED_TRACE(Copy);
        const QString Name = QStringLiteral("GROSS%1").arg(Copy);
        EXPECT_EQ(Copied.CheckTable(Name), QStringLiteral("ok"));
        int64_t CopiedRows = Copied.TableDefinition(Name).RecordCount;
        EXPECT_GT(CopiedRows, Rows);
        EXPECT_LE(CopiedRows, Posted);
    }
}

// The old fault besides the lock: tables were copied one after the other, so
// a transaction over two tables committed in between stood half in the copy.
TEST_F(Stations, ACopyOfTheDatabaseWhileAStationKeepsCommittingOverTwoTablesHoldsEveryTransactionWhole)
{
    const QString Stop = Tree.Path(QStringLiteral("halt"));
    ChildProcess Station;
    ASSERT_TRUE(Station.Start(QStringLiteral("EnginePairPoster"), {Tree.DataDir(), Stop}));
    ASSERT_TRUE(Station.WaitForLine(QStringLiteral("posting"), 20000)) << Station.StandardError().toStdString();
    const QString Target = Tree.Path(QStringLiteral("Sicherung"));
    Db->CopyDatabase(Target);
    QFile(Stop).open(QIODevice::WriteOnly);
    ASSERT_TRUE(Station.WaitForExit(20000)) << Station.StandardError().toStdString();
    TDatabase Copied(&Session);
    Copied.SetDatabaseName(QStringLiteral("Sicherung"));
    Copied.SetDirectory(Target);
    auto Copy = [&](const QString& Name) {
        std::set<int> Result;
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Sicherung"));
        T.SetTableName(Name);
        T.Open();
        for (T.First(); !T.Eof(); T.Next())
            Result.insert(T.FieldByName(QStringLiteral("Nr")).AsInteger());
        return Result;
    };
    std::set<int> Zahlen = Copy(QStringLiteral("ZAHLEN")), Paare = Copy(QStringLiteral("PAARE"));
    EXPECT_GE(Zahlen.size(), 20u);
    EXPECT_EQ(Zahlen, Paare) << Zahlen.size() << " against " << Paare.size() << " rows";
}

// A super-journal names the journals of one commit over several files; left
// behind by a kill before any journal named it, nothing else removes it.
TEST_F(Stations, TheNextOpenRemovesSuperJournalsThatNoHotJournalNamesAndKeepsThoseOfACommitUnderWay)
{
    auto WriteSuper = [&](const QString& Name, const QStringList& Tables) {
        QFile F(FilePath(Name));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        for (const QString& T : Tables)
            F.write(QFile::encodeName(FilePath(T) + QStringLiteral("-journal")) + QByteArray(1, '\0'));
    };
    ChildProcess Holder;  // holds ZAHLEN for writing, as a commit under way does
    ASSERT_TRUE(Holder.Start(QStringLiteral("EngineZahlenHolder"), {Tree.DataDir()}));
    ASSERT_TRUE(Holder.WaitForLine(QStringLiteral("holding"), 20000)) << Holder.StandardError().toStdString();
    WriteSuper(QStringLiteral("PAARE.DB-mj1A2B3C9F0"), {QStringLiteral("PAARE.DB")});
    WriteSuper(QStringLiteral("ZAHLEN.DB-mj4D5E6F9A1"), {QStringLiteral("ZAHLEN.DB"), QStringLiteral("PAARE.DB")});
    auto Reopen = [&] {
        Db->Close();
        Db->Open();
    };
    Reopen();
    EXPECT_EQ(SuperJournals().join(QLatin1Char(' ')).toStdString(), "ZAHLEN.DB-mj4D5E6F9A1");
    Holder.CloseInput();
    ASSERT_TRUE(Holder.WaitForExit(10000));
    Reopen();
    EXPECT_TRUE(SuperJournals().isEmpty()) << SuperJournals().join(QLatin1Char(' ')).toStdString();
}

}  // namespace
