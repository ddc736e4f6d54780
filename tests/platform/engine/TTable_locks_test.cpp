// Open modes and record locks between processes: exclusive against shared,
// a row in edit elsewhere, cursors of one process sharing their locks, and
// no lock outliving a killed process.
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/ChildProcess.h"

#include <QFile>

namespace {

// Plays two processes against one table: the test body uses its own session, while a child process
// runs a command loop and answers each command with one line. Ask waits for that answer, so a lock
// the child takes is in place before the test tries its own access. The child keeps its cursors,
// and with them its locks, from one command to the next until it is told to give them up or is
// killed. Refusals are compared by the kind of the EDatabaseError, not by its message.
TFieldDefs LockFields()
{
    TFieldDefs F;
    F.Add(QStringLiteral("Nr"), ftInteger);
    F.Add(QStringLiteral("Text"), ftString, 20);
    return F;
}

// Answers the parent's commands on the table "SPERRE" of the folder it is
// given, reached through the alias it is given: "shared", "exclusive",
// "edit <nr>", "edit2 <nr>" (a second cursor), "cancel", "close".
QUORBEL_CHILD_ENTRY(EngineLockHolder)
{
    // Declared before the database and the cursors that are given its address, so it is destroyed
    // after them.
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(Args.value(1));
    Db.SetDirectory(Args.value(0));
    TTable A(&Session), B(&Session);
    for (TTable* T : {&A, &B}) {
        T->SetDatabaseName(Args.value(1));
        T->SetTableName(QStringLiteral("SPERRE"));
    }
    ChildSay(QStringLiteral("ready"));
    // An empty line ends the loop. A command is split at blanks: "edit 2" gives Cmd[0] "edit" and
    // Cmd[1] "2".
    for (QString Line = ChildHear(); !Line.isEmpty(); Line = ChildHear()) {
        QStringList Cmd = Line.split(QLatin1Char(' '));
        // The catch sits inside the loop, so a refused command becomes an answer and the child
        // goes on with its cursors as they are.
        try {
            if (Cmd[0] == QLatin1String("shared") || Cmd[0] == QLatin1String("exclusive")) {
                A.Exclusive = Cmd[0] == QLatin1String("exclusive");
                A.Open();
            } else if (Cmd[0].startsWith(QLatin1String("edit"))) {
                // The prefix test above lets both edit commands in; only the exact "edit2" picks
                // B.
                TTable& T = Cmd[0] == QLatin1String("edit2") ? B : A;
                // The cursor may already be open here, as when "edit 1" follows "exclusive" on A.
                T.Open();
                T.FindKey({Cmd[1].toInt()});
                T.Edit();
            } else if (Cmd[0] == QLatin1String("cancel")) {
                // One command ends the edits of both cursors, as after "edit 2" and "edit2 3".
                A.Cancel();
                B.Cancel();
            } else if (Cmd[0] == QLatin1String("close")) {
                A.Close();
                B.Close();
            }
            ChildSay(QStringLiteral("ok"));
        } catch (const EDatabaseError& E) {
            // Only a locked row has its own word; every other kind, TableInUse included, is
            // answered with "refused".
            ChildSay(E.Kind() == TDbErrorKind::RecordLocked ? QStringLiteral("locked") : QStringLiteral("refused"));
        }
    }
    return 0;
}

class Locks : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("SPERRE.DB"), LockFields(), I);
        // This cursor lives only until SetUp returns; left open, it would make the exclusive opens
        // of the tests fail.
        auto T = OpenTable(QStringLiteral("SPERRE"));
        for (int n : {1, 2, 3})
            T->AppendRecord({n, QStringLiteral("Zeile")});
    }

    // Passes the folder first and the alias second, as the child reads Args, and waits for "ready"
    // so that no command is sent before its cursors are set up. It has to return void because of
    // the ASSERT macros.
    void StartChild(const QString& Alias = QStringLiteral("Daruze"))
    {
        ASSERT_TRUE(Child.Start(QStringLiteral("EngineLockHolder"), {Tree.DataDir(), Alias}));
        ASSERT_TRUE(Child.WaitForLine(QStringLiteral("ready"), 20000)) << Child.StandardError().toStdString();
    }

    // Relies on exactly one answer per command; an extra or missing line would shift all later
    // answers.
    QString Ask(const QString& Command)
    {
        Child.WriteLine(Command);
        return Child.ReadLine(10000);
    }

    // Hands the cursor back closed, so that a test can run Open inside KindOf.
    std::unique_ptr<TTable> Cursor(bool Exclusive, const QString& Alias = QStringLiteral("Daruze"))
    {
        auto T = std::make_unique<TTable>(&Session);
        T->SetDatabaseName(Alias);
        T->SetTableName(QStringLiteral("SPERRE"));
        T->Exclusive = Exclusive;
        return T;
    }

    // Work that throws nothing yields General too, so expecting TableInUse or RecordLocked also
    // fails when the call succeeds. Exceptions of other types pass through.
    static TDbErrorKind KindOf(const std::function<void()>& Work)
    {
        try {
            Work();
        } catch (const EDatabaseError& E) {
            return E.Kind();
        }
        return TDbErrorKind::General;
    }

    ChildProcess Child;
};

TEST_F(Locks, ExclusiveAndSharedOpensRefuseEachOtherBothWays)
{
    StartChild();
    ASSERT_EQ(Ask(QStringLiteral("shared")), QStringLiteral("ok"));
    auto T = Cursor(true);
    EXPECT_EQ(KindOf([&] { T->Open(); }), TDbErrorKind::TableInUse);
    // The refused open leaves the cursor closed, and the same object is opened again once the
    // child has let go.
    EXPECT_FALSE(T->Active());
    // Emptying the table and adding an index are refused as well, although the child has it open
    // only as shared.
    EXPECT_EQ(KindOf([&] { Db->EmptyTable(QStringLiteral("SPERRE")); }), TDbErrorKind::TableInUse);
    EXPECT_EQ(KindOf([&] { Db->AddIndex(QStringLiteral("SPERRE"), TIndexDef{QStringLiteral("Text"), QStringLiteral("Text"), 0}); }),
              TDbErrorKind::TableInUse);
    ASSERT_EQ(Ask(QStringLiteral("close")), QStringLiteral("ok"));
    T->Open();
    EXPECT_EQ(Ask(QStringLiteral("shared")), QStringLiteral("refused"));
    EXPECT_EQ(Ask(QStringLiteral("exclusive")), QStringLiteral("refused"));
    // Another cursor of this process counts as well.
    auto Shared = Cursor(false);
    EXPECT_EQ(KindOf([&] { Shared->Open(); }), TDbErrorKind::TableInUse);
    T->Close();
    EXPECT_EQ(Ask(QStringLiteral("shared")), QStringLiteral("ok"));
    Shared->Open();
    // Now the child and this process both hold shared opens, and an exclusive one must fail.
    auto Second = Cursor(true);
    EXPECT_EQ(KindOf([&] { Second->Open(); }), TDbErrorKind::TableInUse);
}

TEST_F(Locks, ARowInEditElsewhereRefusesTheEditWhileTheOwnProcessSharesIt)
{
    StartChild();
    ASSERT_EQ(Ask(QStringLiteral("edit 2")), QStringLiteral("ok"));
    EXPECT_EQ(Ask(QStringLiteral("edit2 2")), QStringLiteral("ok"));  // the child's second cursor
    auto T = Cursor(false);
    T->Open();
    ASSERT_TRUE(T->FindKey({2}));
    EXPECT_EQ(KindOf([&] { T->Edit(); }), TDbErrorKind::RecordLocked);
    // A refused edit must not leave the cursor in an edit state.
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_EQ(KindOf([&] { T->Delete(); }), TDbErrorKind::RecordLocked);
    ASSERT_TRUE(T->FindKey({3}));
    T->Edit();  // another row is free
    auto Own = Cursor(false);
    Own->Open();
    Own->FindKey({3});
    Own->Edit();  // this process's second cursor shares the lock
    // T is still editing row 3 after this; both edits have to end before the child asks for that
    // row.
    Own->Cancel();
    T->Cancel();
    EXPECT_EQ(Ask(QStringLiteral("edit2 3")), QStringLiteral("ok"));  // no lock was left behind
    // Frees rows 2 and 3, held by the child's first and second cursor.
    ASSERT_EQ(Ask(QStringLiteral("cancel")), QStringLiteral("ok"));
    T->FindKey({2});
    T->Edit();
    T->FieldByName(QStringLiteral("Text")).SetAsString(QStringLiteral("frei"));
    T->Post();
    EXPECT_EQ(Ask(QStringLiteral("edit 2")), QStringLiteral("ok"));  // the post gave the row back
}

TEST_F(Locks, AKilledProcessLeavesNoLock)
{
    StartChild();
    ASSERT_EQ(Ask(QStringLiteral("exclusive")), QStringLiteral("ok"));
    ASSERT_EQ(Ask(QStringLiteral("edit 1")), QStringLiteral("ok"));
    auto T = Cursor(true);
    // Proves that the lock stands before the kill, so the open that follows succeeds because the
    // process is gone.
    EXPECT_EQ(KindOf([&] { T->Open(); }), TDbErrorKind::TableInUse);
    Child.Kill();
    T->Open();
    ASSERT_TRUE(T->FindKey({1}));
    T->Edit();
    T->Cancel();
}

TEST_F(Locks, TwoAliasesOnOneFolderContendForTheSameLocks)
{
    TDatabase Labor(&Session);
    Labor.SetDatabaseName(QStringLiteral("Eigenlabor"));
    Labor.SetDirectory(Tree.DataDir());
    Labor.Open();
    auto T = Cursor(true, QStringLiteral("Eigenlabor"));
    T->Open();
    auto Other = Cursor(false);
    EXPECT_EQ(KindOf([&] { Other->Open(); }), TDbErrorKind::TableInUse);
    // The exclusive open has to end first, or the child's "edit 1" would be refused.
    T->Close();
    // The child uses yet another alias for the folder, so the row lock cannot depend on the alias
    // name.
    StartChild(QStringLiteral("Labor"));
    ASSERT_EQ(Ask(QStringLiteral("edit 1")), QStringLiteral("ok"));
    Other->Open();
    Other->FindKey({1});
    EXPECT_EQ(KindOf([&] { Other->Edit(); }), TDbErrorKind::RecordLocked);
}

// A folder or a table file reached through a link is the one the link points
// to: its cursors share the file's open mode and its use.
TEST_F(Locks, ATableReachedThroughALinkIsTheSameTable)
{
    const QString Verweis = Tree.DataDir() + QStringLiteral("-verweis");
    ASSERT_TRUE(QFile::link(Tree.DataDir(), Verweis));
    ASSERT_TRUE(QFile::link(Tree.DataDir() + QStringLiteral("/SPERRE.DB"), Tree.DataDir() + QStringLiteral("/VERWEIS.DB")));
    TDatabase Ueber(&Session);
    Ueber.SetDatabaseName(QStringLiteral("Verweis"));
    Ueber.SetDirectory(Verweis);
    Ueber.Open();
    const struct {
        const char* Name;
        QString Alias, Table;
    } Wege[] = {{"a linked folder", QStringLiteral("Verweis"), QStringLiteral("SPERRE")},
                {"a linked file", QStringLiteral("Daruze"), QStringLiteral("VERWEIS")}};
    for (const auto& Weg : Wege) {
        SCOPED_TRACE(Weg.Name);
        // Gelinkt is destroyed at the end of each round, so the second exclusive open works only
        // if the first was fully released.
        for (int Runde = 0; Runde < 2; ++Runde) {
            TTable Gelinkt(&Session);
            Gelinkt.SetDatabaseName(Weg.Alias);
            Gelinkt.SetTableName(Weg.Table);
            Gelinkt.Exclusive = true;
            Gelinkt.Open();
            // In the second round this also shows that the refused DeleteTable left the rows in
            // place.
            EXPECT_EQ(Walk(Gelinkt, QStringLiteral("Nr")), (QStringList{"1", "2", "3"}));
            auto Direkt = Cursor(false);
            EXPECT_EQ(KindOf([&] { Direkt->Open(); }), TDbErrorKind::TableInUse);
            EXPECT_EQ(KindOf([&] { Db->DeleteTable(QStringLiteral("SPERRE")); }), TDbErrorKind::TableInUse);
        }
    }
}

}  // namespace
