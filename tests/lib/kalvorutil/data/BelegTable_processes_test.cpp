// The voucher table against other stations: a mirror row another station
// edits stops the post or delete with both tables untouched, a voucher
// another station edits cannot be edited here, and a station killed at any
// moment never leaves a voucher without its mirror row or the reverse.
#include "tests/lib/kalvorutil/data/BelegFixture.h"
#include "tests/support/ChildProcess.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>

using namespace BelegTest;

namespace {

// Puts one voucher table in this process against a second process on the same data folder. The
// holder child speaks first with "ready", then answers each command with "done", so the parent
// knows a row is held or released before it goes on. The kill child takes no commands and only
// reports the numbers it has finished. Checks read both tables through the fixture's own session,
// apart from the station under test.
const QString Beleg = QStringLiteral("beleg.db");
// The fixture creates BELEG.DB and BELEG2.DB, so these spellings count on table names being found
// whatever their case.
const QString Beleg2 = QStringLiteral("Beleg2.db");

// One workstation with a session and database of its own. Members are destroyed in reverse order:
// Belege goes before the Such it refers to, and both go before the database and session they were
// opened on.
struct Station {
    TSession Session;
    TDatabase Db{&Session};
    std::unique_ptr<TTable> Such;
    std::unique_ptr<TBelegTable> Belege;
    explicit Station(const QString& Dir)
    {
        Db.SetDatabaseName(Daruze);
        Db.SetDirectory(Dir);
        Such = OpenOn<TTable>(Session, Beleg2);
        Belege = OpenOn<TBelegTable>(Session, Beleg);
        Belege->Set_SearchTable(Such.get());
        // Keeps Such open between steps, so the row holder can search and edit it at any time.
        Belege->_StayOpen = true;
    }
};

// Holds rows in edit as the parent says: "mirror R S" or "voucher R S";
// "release" cancels both.
QUORBEL_CHILD_ENTRY(BelegRowHolder)
{
    Station S(Args.value(0));
    ChildSay(QStringLiteral("ready"));
    // An empty line ends the loop and with it the process; the tests bring this about by closing
    // the child's input.
    for (QString Line = ChildHear(); !Line.isEmpty(); Line = ChildHear()) {
        const QStringList Parts = Line.split(QLatin1Char(' '));
        if (Parts[0] == QLatin1String("release")) {
            S.Such->Cancel();
            S.Belege->Cancel();
        } else {
            TTable& T = Parts[0] == QLatin1String("mirror") ? *S.Such : static_cast<TTable&>(*S.Belege);
            // "mirror 17 0" looks up the key {17, 0} in Such. A row that is not found is not held,
            // yet "done" still follows, so the tests post the voucher before they send the
            // command.
            if (T.FindKey({Parts[1].toInt(), Parts[2].toInt()}))
                T.Edit();
        }
        ChildSay(QStringLiteral("done"));
    }
    return 0;
}

// Posts new vouchers until killed; every third step also renames the voucher
// before, every fifth deletes the one two before.
QUORBEL_CHILD_ENTRY(BelegKillPoster)
{
    Station S(Args.value(0));
    ChildSay(QStringLiteral("ready"));
    // There is no way out of this loop but the kill. The start number comes from the parent, so
    // that rounds do not reuse keys.
    for (int N = Args.value(1).toInt();; ++N) {
        S.Belege->Append();
        FillVoucher(*S.Belege, N, N % 2, QStringLiteral("Beleg %1").arg(N));
        S.Belege->Post();
        // N = 3 renames voucher 2/0, and N = 5 deletes 3/1. FindKey fails when a run starts on
        // such a number, because the voucher before was never posted.
        if (N % 3 == 0 && S.Belege->FindKey({N - 1, (N - 1) % 2})) {
            S.Belege->Edit();
            S.Belege->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("umbenannt %1").arg(N));
            S.Belege->Post();
        }
        if (N % 5 == 0 && S.Belege->FindKey({N - 2, (N - 2) % 2}))
            S.Belege->Delete();
        // Said only after all steps for N are through, so the tables may be ahead of what the
        // parent has read.
        ChildSay(QString::number(N));
    }
}

class BelegStations : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        CreateTables(*Db);
        Here = std::make_unique<Station>(Tree.DataDir());
        // From here on the mirror is opened for each post or delete and closed again, so this
        // station keeps no cursor on it in between.
        Here->Belege->_StayOpen = false;
        Here->Such->Close();
    }
    void TearDown() override
    {
        Here.reset();
        Fixture::TearDown();
    }

    void StartHolder()
    {
        ASSERT_TRUE(Holder.Start(QStringLiteral("BelegRowHolder"), {Tree.DataDir()}));
        ASSERT_TRUE(Holder.WaitForLine(QStringLiteral("ready"), 20000)) << Holder.StandardError().toStdString();
    }
    void Tell(const QString& Line)
    {
        // Returns once the child has answered, so the lock is already taken or given back when the
        // next statement runs. A failed ASSERT ends only this helper, not the calling test.
        Holder.WriteLine(Line);
        ASSERT_TRUE(Holder.WaitForLine(QStringLiteral("done"), 10000)) << Holder.StandardError().toStdString();
    }

    std::unique_ptr<Station> Here;
    ChildProcess Holder;
};

}  // namespace

TEST_F(BelegStations, AMirrorRowEditedElsewhereStopsPostAndDeleteWithBothTablesUntouched)
{
    TBelegTable& Belege = *Here->Belege;
    Belege.Append();
    FillVoucher(Belege, 17, 0, QStringLiteral("vorher"));
    Belege.Post();
    StartHolder();
    Tell(QStringLiteral("mirror 17 0"));
    // Taken while the child holds the row: reading through another cursor is not stopped by the
    // edit.
    const QStringList VouchersBefore = Rows(Session, Beleg);
    const QStringList MirrorBefore = Rows(Session, Beleg2);
    bool AfterPostFired = false;
    Belege.AfterPost = [&](TDataSet&) { AfterPostFired = true; };

    // Succeeds because the child holds only the mirror row; the conflict first shows in Post.
    Belege.Edit();
    Belege.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("nachher"));
    try {
        Belege.Post();
        ADD_FAILURE() << "posted over a locked mirror row";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::RecordLocked);
    }
    // The failed post leaves the edit open, so the caller can try again or cancel.
    EXPECT_EQ(Belege.State(), dsEdit);
    EXPECT_FALSE(AfterPostFired);
    EXPECT_EQ(Rows(Session, Beleg), VouchersBefore);
    EXPECT_EQ(Rows(Session, Beleg2), MirrorBefore);
    Belege.Cancel();

    try {
        Belege.Delete();
        ADD_FAILURE() << "deleted over a locked mirror row";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::RecordLocked);
    }
    EXPECT_EQ(Rows(Session, Beleg), VouchersBefore);
    EXPECT_EQ(Rows(Session, Beleg2), MirrorBefore);

    // The same edit now goes through and the same handler fires, which shows that the held row
    // alone was in the way.
    Tell(QStringLiteral("release"));
    Belege.Edit();
    Belege.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("nachher"));
    Belege.Post();
    EXPECT_TRUE(AfterPostFired);
    EXPECT_EQ(Rows(Session, Beleg2), VouchersAsMirror(Session, Beleg));
    Holder.CloseInput();
    EXPECT_TRUE(Holder.WaitForExit(10000));
}

TEST_F(BelegStations, AVoucherEditedAtAnotherStationCannotBeEditedHere)
{
    TBelegTable& Belege = *Here->Belege;
    Belege.Append();
    FillVoucher(Belege, 17, 0, QStringLiteral("gesperrt"));
    Belege.Post();
    StartHolder();
    Tell(QStringLiteral("voucher 17 0"));
    // A held voucher is refused at Edit, before anything can be typed, unlike a held mirror row,
    // which is met only at Post.
    try {
        Belege.Edit();
        ADD_FAILURE() << "edited a voucher another station holds";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::RecordLocked);
    }
    EXPECT_EQ(Belege.State(), dsBrowse);
    Tell(QStringLiteral("release"));
    Belege.Edit();
    Belege.Cancel();
    Holder.CloseInput();
    EXPECT_TRUE(Holder.WaitForExit(10000));
}

TEST_F(BelegStations, AStationKilledAtAnyMomentLeavesEveryVoucherWithItsMirrorRow)
{
    Here.reset();  // only the killed station writes
    int Next = 1;
    for (int Round = 0; Round < 25; ++Round) {
        ChildProcess Child;
        ASSERT_TRUE(Child.Start(QStringLiteral("BelegKillPoster"), {Tree.DataDir(), QString::number(Next)}));
        ASSERT_TRUE(Child.WaitForLine(QStringLiteral("ready"), 20000)) << Child.StandardError().toStdString();
        bool TimedOut = false;
        // Waits for one finished voucher, so each round has written something before the kill
        // timer starts.
        QString First = Child.ReadLine(10000, &TimedOut);
        ASSERT_FALSE(First.isEmpty()) << "round " << Round << ": " << Child.StandardError().toStdString();
        // bounded(146) gives 0 to 145, so the kill comes 5 to 150 ms later, at a different point
        // of a post or delete each round.
        QDeadlineTimer Deadline(5 + QRandomGenerator::global()->bounded(146));
        while (!Deadline.hasExpired()) {
            QString Line = Child.ReadLine(static_cast<int>(std::max<qint64>(1, Deadline.remainingTime())), &TimedOut);
            if (!Line.isEmpty())
                Next = std::max(Next, Line.toInt() + 1);
        }
        Child.Kill();
        // With 40 as the last number read, Next is 41 and the following round starts at 1041.
        Next += 1000;  // past anything the child may have posted unreported
        const QStringList Vouchers = VouchersAsMirror(Session, Beleg);
        ASSERT_EQ(Rows(Session, Beleg2), Vouchers) << "round " << Round;
    }
    // Two empty tables would also match, so this makes sure vouchers were really there to compare.
    EXPECT_FALSE(Rows(Session, Beleg).isEmpty());
}
