// A read scope reads the shared tables at one commit each: no other station
// commits into them while it lasts, yet this process still writes them, and
// the hold ends with the scope, on an exception and whenever the program
// waits in its event loop. A cursor standing mid-walk outside a scope holds
// no lock at all.
#include "platform/engine/TReadScope.h"
#include "tests/platform/engine/EngineFixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

class ReadScope : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        for (const char* Name : {"PREISE.DB", "KATALOG.DB"}) {
            TFieldDefs F;
            F.Add(QStringLiteral("Nr"), ftInteger);
            F.Add(QStringLiteral("Preis"), ftFloat);
            TIndexDefs I;
            I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
            Db->CreateTable(QLatin1String(Name), F, I);
            auto T = OpenTable(QLatin1String(Name));
            for (int N = 1; N <= 300; ++N)
                T->AppendRecord({N, N * 10.0});
        }
    }

    // Whether another station could commit into the file now: Python's
    // SQLite asks for the file's exclusive lock without waiting and gives
    // it back at once, writing nothing.
    std::string OtherStation(const QString& File)
    {
        return QString::fromUtf8(RunPython(QStringLiteral("import sqlite3, sys\n"
                                                          "c = sqlite3.connect(sys.argv[1], timeout=0, isolation_level=None)\n"
                                                          "try:\n"
                                                          "    c.execute('BEGIN EXCLUSIVE')\n"
                                                          "    c.execute('ROLLBACK')\n"
                                                          "    print('commits')\n"
                                                          "except sqlite3.OperationalError:\n"
                                                          "    print('waits')\n"),
                                           {Tree.DataDir() + QLatin1Char('/') + File}))
            .trimmed()
            .toStdString();
    }

    // The price as another station reads it: what is committed.
    std::string Committed(const QString& File, int Nr)
    {
        return QString::fromUtf8(RunPython(QStringLiteral("import sqlite3, sys\n"
                                                          "c = sqlite3.connect(sys.argv[1], timeout=0)\n"
                                                          "print(c.execute('SELECT Preis FROM data WHERE Nr = ?', (int(sys.argv[2]),)).fetchone()[0])\n"),
                                           {Tree.DataDir() + QLatin1Char('/') + File, QString::number(Nr)}))
            .trimmed()
            .toStdString();
    }

    static double Preis(TTable& T, int Nr)
    {
        EXPECT_TRUE(T.FindKey({Nr}));
        return T.FieldByName(QStringLiteral("Preis")).AsFloat();
    }
};

TEST_F(ReadScope, HoldsEverySharedFileItReadsUntilItEndsThenLetsOtherStationsCommit)
{
    auto Preise = OpenTable(QStringLiteral("PREISE"));
    auto Katalog = OpenTable(QStringLiteral("KATALOG"));
    {
        TReadScope Scope(Session);
        EXPECT_EQ(Preis(*Preise, 7), 70.0);
        EXPECT_EQ(Preis(*Katalog, 3), 30.0);
        EXPECT_EQ(OtherStation(QStringLiteral("PREISE.DB")), "waits");
        EXPECT_EQ(OtherStation(QStringLiteral("KATALOG.DB")), "waits");
        // Reads and moves go on under the hold.
        int Rows = 0;
        for (Preise->First(); !Preise->Eof(); Preise->Next())
            ++Rows;
        EXPECT_EQ(Rows, 300);
    }
    EXPECT_EQ(OtherStation(QStringLiteral("PREISE.DB")), "commits");
    EXPECT_EQ(OtherStation(QStringLiteral("KATALOG.DB")), "commits");

    // Another station's change after the scope shows at the next read.
    ChildDatabase Other(Tree.DataDir());
    auto Fremd = ChildTable(Other.Session, QStringLiteral("PREISE"));
    ASSERT_TRUE(Fremd->FindKey({7}));
    Fremd->Edit();
    Fremd->FieldByName(QStringLiteral("Preis")).SetAsFloat(75.0);
    Fremd->Post();
    Preise->Refresh();
    EXPECT_EQ(Preis(*Preise, 7), 75.0);
}

// The process's own writes inside the scope, by a post and in a transaction,
// let their file go first: a hold left on it kept the transaction's commit
// waiting on this very process until it failed as busy.
TEST_F(ReadScope, WritesOfTheProcessInsideTheScopeCommitAtOnceAndShowAtTheNextRead)
{
    auto Preise = OpenTable(QStringLiteral("PREISE"));
    auto Katalog = OpenTable(QStringLiteral("KATALOG"));
    TReadScope Scope(Session);
    EXPECT_EQ(Preis(*Preise, 5), 50.0);
    EXPECT_EQ(Preis(*Katalog, 5), 50.0);

    Preise->Edit();
    Preise->FieldByName(QStringLiteral("Preis")).SetAsFloat(55.0);
    EXPECT_NO_THROW(Preise->Post());

    QElapsedTimer Clock;
    Clock.start();
    Db->StartTransaction();
    ASSERT_TRUE(Katalog->FindKey({6}));
    Katalog->Edit();
    Katalog->FieldByName(QStringLiteral("Preis")).SetAsFloat(66.0);
    Katalog->Post();
    EXPECT_NO_THROW(Db->Commit());
    EXPECT_LT(Clock.elapsed(), 2000);

    EXPECT_EQ(Preis(*Preise, 5), 55.0);
    EXPECT_EQ(Preis(*Katalog, 6), 66.0);
    // Both writes are committed, not left inside the hold.
    EXPECT_EQ(Committed(QStringLiteral("PREISE.DB"), 5), "55.0");
    EXPECT_EQ(Committed(QStringLiteral("KATALOG.DB"), 6), "66.0");
}

TEST_F(ReadScope, AScopeLeftByAnExceptionLetsGoOfItsFiles)
{
    auto Preise = OpenTable(QStringLiteral("PREISE"));
    try {
        TReadScope Scope(Session);
        Preis(*Preise, 9);
        throw std::runtime_error("Abbruch");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(OtherStation(QStringLiteral("PREISE.DB")), "commits");
}

// A window or a message shown in the middle of a run waits in the event
// loop: no other station may have to wait for the person in front of it.
TEST_F(ReadScope, AWaitInTheEventLoopLetsGoOfTheFilesAndTheNextReadHoldsThemAgain)
{
    auto Preise = OpenTable(QStringLiteral("PREISE"));
    TReadScope Scope(Session);
    Preis(*Preise, 2);
    std::string DuringWait;
    QEventLoop Loop;
    QTimer::singleShot(30, &Loop, [&] {
        DuringWait = OtherStation(QStringLiteral("PREISE.DB"));
        Loop.quit();
    });
    Loop.exec();
    EXPECT_EQ(DuringWait, "commits");
    Preis(*Preise, 3);
    EXPECT_EQ(OtherStation(QStringLiteral("PREISE.DB")), "waits");
}

// Outside a scope a cursor keeps no lock between its moves: another station
// commits while it stands in the middle of a walk.
TEST_F(ReadScope, ACursorStandingMidWalkOutsideAScopeHoldsNoLock)
{
    auto Preise = OpenTable(QStringLiteral("PREISE"));
    Preise->First();
    for (int N = 0; N < 150; ++N)
        Preise->Next();
    EXPECT_EQ(Preise->FieldByName(QStringLiteral("Nr")).AsInteger(), 151);
    EXPECT_EQ(OtherStation(QStringLiteral("PREISE.DB")), "commits");
    Preise->Next();
    EXPECT_EQ(Preise->FieldByName(QStringLiteral("Nr")).AsInteger(), 152);
}

}  // namespace
