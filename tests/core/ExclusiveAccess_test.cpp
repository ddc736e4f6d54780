// The lock-table protocol between stations: every running station holds
// 007Ex.db shared; the start check reopens it shared, a maintenance check
// exclusively, and the maintenance guard keeps it exclusive for its run.
// Another station is a second process.
#include "core/TExclusiveAccess.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "tests/core/TestMount.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"
#include "tests/support/TempTree.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Two processes meet on one lock table in a temporary data folder: the test process works through
// the fixture's table object, and a child process runs the LockStation loop on objects of its own.
// The tests send the child one command at a time and read one answer for each, so the child's hold
// is settled before the next assertion. What the checks tell the user is read back from a message
// log. The table has to exist before a child is told to run, and the log has to be reset between
// two refusals within one test.
const QString RefusedAtStartText = QStringLiteral(
    "Auf die Daten konnte nicht zugegriffen werden!\r"
    "Die Daten werden von einem anderen Benutzer geprüft oder gesichert.\r"
    "Das Programm wird jetzt beendet!");
// ExpectRefusal compares the whole text, including the bare carriage returns between the lines, so
// a change of wording or of a line break has to be made here too.
const QString OtherUsersText = QStringLiteral(
    "Es befinden sich noch andere Benutzer im Programm.\r"
    "Bitte beenden Sie Orvanta auf allen anderen Arbeitsplätzen\r"
    "und wählen Sie den gewünschten Programmpunkt erneut an.");

// Another station on the data folder it is given. Commands: "run" (hold the
// lock table shared, as a running station does), "guard" (take the
// maintenance guard), "release", "close". Answers "ok" or "refused".
QUORBEL_CHILD_ENTRY(LockStation)
{
    // These objects live outside the loop, so a hold taken by one command is still there when the
    // next one arrives.
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Args.value(0));
    TTable tblZugriff(&Session);
    tblZugriff.SetDatabaseName(QStringLiteral("Daruze"));
    tblZugriff.SetTableName(LockTableName);
    // Declared after the table, so it is destroyed first, while the table it was acquired on still
    // exists.
    TExclusiveAccess Guard;
    // Said only once the objects are set up; StartOtherStation waits for this line before it sends
    // a command.
    ChildSay(QStringLiteral("ready"));
    for (QString Line = ChildHear(); !Line.isEmpty(); Line = ChildHear()) {
        bool Ok = true;
        try {
            if (Line == QLatin1String("run")) {
                // Set before each open, so that the table is opened shared whatever the flag held
                // before.
                tblZugriff.Exclusive = false;
                tblZugriff.Open();
            } else if (Line == QLatin1String("guard")) {
                Guard = AcquireExclusiveAccess(tblZugriff);
                // A refused guard comes back empty instead of throwing, so its truth value gives
                // the answer.
                Ok = static_cast<bool>(Guard);
            } else if (Line == QLatin1String("release")) {
                Guard.Release();
            } else if (Line == QLatin1String("close")) {
                tblZugriff.Close();
            }
        } catch (const std::exception&) {
            // An open that another station's lock prevents ends here. The child stays alive after
            // a refusal and can be asked again, as when "run" is first refused and later granted.
            Ok = false;
        }
        ChildSay(Ok ? QStringLiteral("ok") : QStringLiteral("refused"));
    }
    return 0;
}

// SetUp opens the database but only names the lock table, so each test picks its starting state:
// missing, created and closed, or created and held shared. The child gets the same directory, so
// both processes reach the same file.
class ExclusiveAccess : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        Db.SetDatabaseName(QStringLiteral("Daruze"));
        Db.SetDirectory(Tree.DataDir());
        Db.Open();
        tblZugriff.SetDatabaseName(QStringLiteral("Daruze"));
        tblZugriff.SetTableName(LockTableName);
    }

    // The station runs: the lock table exists and is held shared, as the
    // host window holds it after opening its tables.
    void RunStation()
    {
        // Creating the table holds nothing: tests that call only CreateLockTable expect the child
        // to get its guard afterwards. The shared hold comes from Open.
        CreateLockTable(tblZugriff);
        tblZugriff.Open();
    }

    // The first command must be answered with "ok", so on return the child already holds what the
    // command takes. "close" serves for a station that is running but holds nothing.
    void StartOtherStation(const QString& Command)
    {
        ASSERT_TRUE(Other.Start(QStringLiteral("LockStation"), {Tree.DataDir()}));
        ASSERT_TRUE(Other.WaitForLine(QStringLiteral("ready"), 20000)) << Other.StandardError().toStdString();
        ASSERT_EQ(Ask(Command), QStringLiteral("ok"));
    }

    QString Ask(const QString& Command)
    {
        Other.WriteLine(Command);
        return Other.ReadLine(10000);
    }

    // The refusal: a warning beep, then the box with its OK button.
    static void ExpectRefusal(const QString& Caption, const QString& Text)
    {
        const QList<MsgRequest>& Log = MsgLog();
        // Asserted first, because the entries below are read by index.
        ASSERT_EQ(Log.size(), 2);
        EXPECT_EQ(Log[0].Kind, MsgRequest::TKind::Beep);
        EXPECT_EQ(Log[0].Beep, TBeepKind::Warning);
        EXPECT_EQ(Log[1].Caption, Caption);
        EXPECT_EQ(Log[1].ButtonValues(), QList<int>{msgOk});
        EXPECT_EQ(Log[1].Text, Text);
    }

    // A maintenance check tries the table exclusively in between, so both parts have to be
    // restored: the table open again and its flag back to shared.
    void ExpectOpenShared()
    {
        EXPECT_TRUE(tblZugriff.Active());
        EXPECT_FALSE(tblZugriff.Exclusive);
    }

    // The database and the table take the session's address, so the session is declared first and
    // destroyed after them.
    TSession Session;
    TDatabase Db{&Session};
    TTable tblZugriff{&Session};
    ChildProcess Other;
};

TEST_F(ExclusiveAccess, AMissingLockTableIsCreatedWithItsOneFieldAndLeftClosed)
{
    for (bool AtStart : {true, false}) {
        SCOPED_TRACE(AtStart ? "at start" : "maintenance");
        // The first pass creates the table, so it has to go again before the second one.
        if (Db.TableExists(LockTableName))
            Db.DeleteTable(LockTableName);
        // Definitions read in the previous pass are dropped, so that the count of 1 below speaks
        // for the newly created file.
        tblZugriff.FieldDefs.Clear();
        EXPECT_TRUE(CheckExclusiveAccess(tblZugriff, AtStart));
        EXPECT_FALSE(tblZugriff.Active());
        ASSERT_TRUE(Db.TableExists(QStringLiteral("007EX.DB")));
        tblZugriff.FieldDefsUpdate();
        ASSERT_EQ(tblZugriff.FieldDefs.Count(), 1);
        EXPECT_EQ(tblZugriff.FieldDefs[0].Name, QStringLiteral("Counter"));
        EXPECT_EQ(tblZugriff.FieldDefs[0].DataType, ftAutoInc);
    }
    ExpectNothingAsked();
}

// A lock table that cannot be created (a read-only data folder, here a
// read-only mount) used to be told as another user's check or backup; the
// user now reads the engine's reason.
TEST_F(ExclusiveAccess, ALockTableThatCannotBeCreatedIsNotBlamedOnOtherUsers)
{
    const QString Folder = Tree.Path(QStringLiteral("NurLesen"));
    QString Why;
    const auto ReadOnly = TestMount::Tmpfs(Folder, 1 << 20, true, Why);
    if (!ReadOnly)
        GTEST_SKIP() << Why.toStdString();
    // The database is closed while its directory changes, and reopened on the read-only folder.
    Db.Close();
    Db.SetDirectory(Folder);
    Db.Open();
    for (bool AtStart : {true, false}) {
        SCOPED_TRACE(AtStart ? "at start" : "maintenance");
        TestResponder().Reset();
        EXPECT_FALSE(CheckExclusiveAccess(tblZugriff, AtStart));
        ASSERT_EQ(MsgTexts().size(), 1);
        const QString Text = MsgTexts()[0];
        EXPECT_TRUE(Text.startsWith(QStringLiteral("Auf die Daten konnte nicht zugegriffen werden!\r"
                                                   "Die Sperrtabelle 007Ex.db kann nicht geöffnet oder angelegt werden:\r")))
            << Text.toStdString();
        EXPECT_FALSE(Text.contains(QStringLiteral("anderen Benutzer"))) << Text.toStdString();
        // Only the start check ends the program. Comparing with AtStart demands the closing
        // sentence at start and forbids it in maintenance.
        EXPECT_EQ(Text.endsWith(QStringLiteral("Das Programm wird jetzt beendet!")), AtStart) << Text.toStdString();
    }
    // ReadOnly is local and goes before the fixture's members, so the database lets go of the
    // folder first.
    Db.Close();
}

TEST_F(ExclusiveAccess, AtStartAStationSucceedsWhileAnotherRuns)
{
    RunStation();
    StartOtherStation(QStringLiteral("run"));
    EXPECT_TRUE(CheckExclusiveAccess(tblZugriff, true));
    ExpectNothingAsked();
    ExpectOpenShared();
}

TEST_F(ExclusiveAccess, AMaintenanceCheckFailsWhileAnotherStationRunsAndLeavesTheTableAsFound)
{
    RunStation();
    StartOtherStation(QStringLiteral("run"));
    EXPECT_FALSE(CheckExclusiveAccess(tblZugriff, false));
    ExpectRefusal(QStringLiteral("Warnung"), OtherUsersText);
    ExpectOpenShared();

    // A table found closed with its exclusive flag set is left so.
    TestResponder().Reset();
    tblZugriff.Close();
    tblZugriff.Exclusive = true;
    EXPECT_FALSE(CheckExclusiveAccess(tblZugriff, false));
    EXPECT_FALSE(tblZugriff.Active());
    EXPECT_TRUE(tblZugriff.Exclusive);

    // Once the other station has ended its run, the check passes.
    TestResponder().Reset();
    ASSERT_EQ(Ask(QStringLiteral("close")), QStringLiteral("ok"));
    EXPECT_TRUE(CheckExclusiveAccess(tblZugriff, false));
    ExpectNothingAsked();
}

TEST_F(ExclusiveAccess, WhileAnotherStationHoldsTheGuardNoStationStarts)
{
    CreateLockTable(tblZugriff);
    StartOtherStation(QStringLiteral("guard"));
    EXPECT_FALSE(CheckExclusiveAccess(tblZugriff, true));
    ExpectRefusal(QStringLiteral("Fehler"), RefusedAtStartText);
    EXPECT_FALSE(tblZugriff.Active());

    TestResponder().Reset();
    ASSERT_EQ(Ask(QStringLiteral("release")), QStringLiteral("ok"));
    EXPECT_TRUE(CheckExclusiveAccess(tblZugriff, true));
    // The stricter of the two: it needs the table for itself, so it would fail if the child still
    // held it shared after its release.
    EXPECT_TRUE(CheckExclusiveAccess(tblZugriff, false));
    ExpectNothingAsked();
}

TEST_F(ExclusiveAccess, AKilledGuardHolderLeavesNoLockBehind)
{
    CreateLockTable(tblZugriff);
    StartOtherStation(QStringLiteral("guard"));
    EXPECT_FALSE(CheckExclusiveAccess(tblZugriff, false));
    // The child gets no chance to run Release, so its lock has to end with its process.
    Other.Kill();
    TestResponder().Reset();
    EXPECT_TRUE(CheckExclusiveAccess(tblZugriff, true));
    EXPECT_TRUE(CheckExclusiveAccess(tblZugriff, false));
    ExpectNothingAsked();
}

TEST_F(ExclusiveAccess, TheGuardKeepsOtherStationsOutUntilReleased)
{
    RunStation();
    // The child must hold nothing here, or the guard below would be refused.
    StartOtherStation(QStringLiteral("close"));
    {
        TExclusiveAccess Guard = AcquireExclusiveAccess(tblZugriff);
        ASSERT_TRUE(Guard);
        EXPECT_TRUE(tblZugriff.Active());
        EXPECT_TRUE(tblZugriff.Exclusive);
        EXPECT_EQ(Ask(QStringLiteral("run")), QStringLiteral("refused"));
        EXPECT_EQ(Ask(QStringLiteral("guard")), QStringLiteral("refused"));
        // The lock passes over without a gap: the source is empty afterwards, and the child is
        // still refused.
        TExclusiveAccess Moved = std::move(Guard);
        EXPECT_FALSE(Guard);
        EXPECT_EQ(Ask(QStringLiteral("run")), QStringLiteral("refused"));
    }  // the moved guard releases here
    ExpectOpenShared();
    EXPECT_EQ(Ask(QStringLiteral("run")), QStringLiteral("ok"));
    ExpectNothingAsked();
}

TEST_F(ExclusiveAccess, NoGuardWhileAnotherStationRuns)
{
    RunStation();
    StartOtherStation(QStringLiteral("run"));
    TExclusiveAccess Guard = AcquireExclusiveAccess(tblZugriff);
    EXPECT_FALSE(Guard);
    ExpectRefusal(QStringLiteral("Warnung"), OtherUsersText);
    ExpectOpenShared();
}

TEST_F(ExclusiveAccess, AGuardOnAMissingLockTableCreatesAndHoldsIt)
{
    // RunStation was not called, so the table is missing and closed. Release therefore leaves it
    // closed, where a table found open would be opened shared again.
    TExclusiveAccess Guard = AcquireExclusiveAccess(tblZugriff);
    ASSERT_TRUE(Guard);
    EXPECT_TRUE(Db.TableExists(LockTableName));
    StartOtherStation(QStringLiteral("close"));
    EXPECT_EQ(Ask(QStringLiteral("run")), QStringLiteral("refused"));
    Guard.Release();
    EXPECT_FALSE(tblZugriff.Active());
    EXPECT_FALSE(tblZugriff.Exclusive);
    EXPECT_EQ(Ask(QStringLiteral("run")), QStringLiteral("ok"));
}

}  // namespace
