// Rebuilding a table's indexes from the schema: the index set afterwards, the
// rows kept, and the old table left whole when the rebuild cannot finish.
#include "tests/repair/RepairFixture.h"

#include "core/CreateDB.h"
#include "repair/IndexRebuild.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QThread>

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the index rebuild three ways: by calling RebuildTableIndexes, through the dialog's index
// button, and in a child process that gets killed. The cases that start from a changed table set
// up its rows or indexes, run the rebuild and compare the table with the schema or with a snapshot
// taken just before. The direct calls are judged by the returned result, the dialog runs by
// StatusLines and MsgTexts. The child shares only the data folder with the test, so what it leaves
// is read back through the fixture's own database.
const QString Artikel = QStringLiteral("ARTIKEL.DB");

// Rebuilds the articles' indexes over and over until it is killed.
QUORBEL_CHILD_ENTRY(IndexRebuildLoop)
{
    // The child has its own session and opens the folder given as first argument, because no
    // object of the test reaches into this process.
    TSession Own;
    TDatabase Data(&Own);
    Data.SetDatabaseName(QStringLiteral("Daruze"));
    Data.SetDirectory(Args.value(0));
    Data.Open();
    TIndexRebuild Rebuild(Data);
    // The second argument picks the way of copying: "1" goes record by record, as ByRecords does
    // in the first test.
    Rebuild.RecordBased = Args.value(1) == QLatin1String("1");
    // Said after opening and before the first rebuild, so the parent's clock and its kill delays
    // do not include the process start.
    ChildSay(QStringLiteral("ready"));
    // There is no way out of this loop but the kill. Each round says one line, and a failed round
    // says its message instead of "done", which then shows up in the parent's comparison.
    for (;;) {
        const TIndexRebuildResult R = Rebuild.RebuildTableIndexes(Artikel);
        ChildSay(R.Rebuilt ? QStringLiteral("done") : R.Message);
    }
}

// Gives the tests two independent views of an index set: what the schema asks for, and what stands
// in the table's file without going through the engine.
class IndexRebuild : public RepairTest {
protected:
    // FillTableStructure fills name, fields and indexes together; the first two are needed only
    // for the call.
    TIndexDefs SchemaIndexes(const QString& TableName)
    {
        QString Name;
        TFieldDefs Fields;
        TIndexDefs Indexes;
        FillTableStructure(TableName, Name, Fields, Indexes);
        return Indexes;
    }
    // The index count SQLite itself lists for the table's rows, besides its own automatic ones.
    int FileIndexCount(const QString& TableName)
    {
        // The table's file is itself an SQLite database with its rows in "data". SQLite's
        // automatic indexes have no SQL text, so the last condition leaves them out. Output that
        // is no number becomes 0 in toInt, so a 0 means something only after the script has given
        // a real count, as the first test makes sure.
        return RunPython(QStringLiteral("import sqlite3, sys\n"
                                        "c = sqlite3.connect(sys.argv[1])\n"
                                        "print(c.execute(\"SELECT count(*) FROM sqlite_master WHERE type='index' "
                                        "AND tbl_name='data' AND sql IS NOT NULL\").fetchone()[0])\n"),
                         {Tree.DataDir() + QLatin1Char('/') + TableName})
            .trimmed()
            .toInt();
    }
};

TEST_F(IndexRebuild, TableGetsTheSchemasIndexSetBackWithEveryRowInBothWays)
{
    const TIndexDefs Schema = SchemaIndexes(Artikel);
    // With a single index the test could not show that a whole set comes back.
    ASSERT_GT(Schema.Count(), 1);
    const int SchemaFileIndexes = FileIndexCount(Artikel);
    // Ties both views together before anything is dropped: the untouched table has one SQLite
    // index for each schema index, so the later counts can be compared with this one.
    ASSERT_EQ(SchemaFileIndexes, Schema.Count());
    for (bool ByRecords : {false, true}) {
        FillArticles(Tree.DataDir(), 40);
        const QStringList Before = Rows(Artikel);
        Db.DropIndexes(Artikel);
        // Shows that the indexes are really gone; otherwise a rebuild that does nothing would
        // pass.
        ASSERT_EQ(FileIndexCount(Artikel), 0);
        TIndexRebuild Rebuild(Db);
        Rebuild.RecordBased = ByRecords;
        QStringList Status;
        Rebuild.ShowStatus = [&](const QString& Text) { Status << Text; };
        const TIndexRebuildResult R = Rebuild.RebuildTableIndexes(Artikel);
        EXPECT_TRUE(R.Rebuilt) << R.Message.toStdString();
        // Checked through the engine's definition here and through SQLite's own list in the next
        // check, so neither a stale definition nor a missing index can pass.
        EXPECT_EQ(Db.TableDefinition(Artikel).Indexes, Schema);
        EXPECT_EQ(FileIndexCount(Artikel), SchemaFileIndexes);
        EXPECT_EQ(Rows(Artikel), Before);
        EXPECT_FALSE(Db.TableExists(TIndexRebuild::NewTableName(Artikel)));
        if (!ByRecords) {
            EXPECT_EQ(Status.value(0), QStringLiteral("1. Index für [ARTIKEL.DB] wird neu erstellt."));
        }
        // FillArticles gives out the same keys on every call, so the second pass would collide
        // with the first pass's 40 rows if they stayed.
        Db.EmptyTable(Artikel);
    }
}

TEST_F(IndexRebuild, LeftoverCopyOfAnInterruptedRebuildIsReplaced)
{
    FillArticles(Tree.DataDir(), 5);
    // Puts an empty table without indexes where the rebuild wants to make its copy, as a killed
    // run might leave it.
    Db.CreateTable(TIndexRebuild::NewTableName(Artikel), Db.TableDefinition(Artikel).Fields, TIndexDefs());
    TIndexRebuild Rebuild(Db);
    Rebuild.RecordBased = true;
    const TIndexRebuildResult R = Rebuild.RebuildTableIndexes(Artikel);
    EXPECT_TRUE(R.Rebuilt) << R.Message.toStdString();
    // Counts the rows copied in this run: the five articles, with nothing taken from the leftover.
    EXPECT_EQ(R.RowsCopied, 5);
    EXPECT_EQ(Rows(Artikel).size(), 5);
}

TEST_F(IndexRebuild, FailureBeforeThePutInPlaceKeepsOldTableAndIndexesWhereTheyUsedToBeDeletedFirst)
{
    FillArticles(Tree.DataDir(), 10);
    // Takes one index away so that the old set differs from the schema's. Only then does the
    // comparison with OldIndexes tell an untouched table from a rebuilt one.
    Db.DeleteIndex(Artikel, SchemaIndexes(Artikel)[1].Name);
    const TIndexDefs OldIndexes = Db.TableDefinition(Artikel).Indexes;
    const QStringList Before = Rows(Artikel);
    TIndexRebuild Rebuild(Db);
    Rebuild.RecordBased = false;
    // The exception has to end inside RebuildTableIndexes and come back as a result; nothing here
    // catches it, so one that got out would fail the test.
    Rebuild.BeforeSwap = [] { throw std::runtime_error("Abbruch"); };
    const TIndexRebuildResult R = Rebuild.RebuildTableIndexes(Artikel);
    EXPECT_FALSE(R.Rebuilt);
    EXPECT_EQ(R.Message, QStringLiteral("Die Tabelle [ARTIKEL.DB] konnte nicht kopiert werden!"));
    EXPECT_EQ(Db.TableDefinition(Artikel).Indexes, OldIndexes);
    EXPECT_EQ(Rows(Artikel), Before);
    EXPECT_FALSE(Db.TableExists(TIndexRebuild::NewTableName(Artikel)));
}

TEST_F(IndexRebuild, RowsTheNewKeyRefusesAreCountedAndTheTableStaysInsteadOfLosingThem)
{
    // A table whose file lost its primary key holds two rows with the same key.
    Db.CreateTable(Artikel, Db.TableDefinition(Artikel).Fields, TIndexDefs());
    FillArticles(Tree.DataDir(), 3);
    // The numbering starts again with each call: three rows with different keys, then one
    // repeating the first. That makes four rows, which the table takes because it was created
    // without any index.
    FillArticles(Tree.DataDir(), 1);
    TIndexRebuild Rebuild(Db);
    Rebuild.RecordBased = true;
    const TIndexRebuildResult R = Rebuild.RebuildTableIndexes(Artikel);
    EXPECT_FALSE(R.Rebuilt);
    // The copy has the primary key again: it accepts three of the four rows and refuses the
    // repeated one. One refusal is enough to give up the whole rebuild.
    EXPECT_EQ(R.RowsRejected, 1);
    EXPECT_TRUE(R.Message.contains(QStringLiteral("1 Datensätze verletzen"))) << R.Message.toStdString();
    EXPECT_EQ(Rows(Artikel).size(), 4);
    EXPECT_FALSE(Db.TableExists(TIndexRebuild::NewTableName(Artikel)));
}

TEST_F(IndexRebuild, TableTheSchemaDoesNotKnowIsLeftAloneWithTheMessage)
{
    TIndexRebuild Rebuild(Db);
    const TIndexRebuildResult R = Rebuild.RebuildTableIndexes(QStringLiteral("UNBEKANNT.DB"));
    EXPECT_TRUE(R.NoDefinition);
    // The two sentences are separated by a lone carriage return, which belongs to the expected
    // text.
    EXPECT_EQ(R.Message, QStringLiteral("Keine Definitionen für Tabelle [UNBEKANNT.DB] vorhanden.\r"
                                        "Tabelle wurde nicht erstellt !"));
}

TEST_F(IndexRebuild, IndexButtonRebuildsPickedTablesAndRemovesOrphansWhenTicked)
{
    FillArticles(Tree.DataDir(), 3);
    Db.DropIndexes(Artikel);
    {
        // The block ends the table object's life before the dialog works on the same table.
        TTable Lines(&Session);
        Lines.SetDatabaseName(QStringLiteral("Daruze"));
        Lines.SetTableName(QStringLiteral("BZEILEN.DB"));
        Lines.Open();
        Lines.Append();
        // No voucher has the number 8 here, which makes this line an orphan.
        Lines.FieldByName(QStringLiteral("RefNummer")).SetAsInteger(8);
        Lines.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("ohne Beleg"));
        Lines.Post();
        Lines.Close();
    }
    OpenDialog();
    Dlg->chbCheckConsist->setChecked(true);
    Pick({Artikel, QStringLiteral("BZEILEN.DB")});
    // The whole run happens inside Click, so its results can be read right after it.
    Dlg->btnIndexCreate->Click();
    ExpectNothingAsked();
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(Db.TableDefinition(Artikel).Indexes, SchemaIndexes(Artikel));
    EXPECT_EQ(Rows(Artikel).size(), 3);
    EXPECT_TRUE(Rows(QStringLiteral("BZEILEN.DB")).isEmpty());
    // The orphan is not lost: it leaves BZEILEN.DB and turns up in a table with the prefix
    // Geloescht_.
    EXPECT_EQ(Rows(QStringLiteral("Geloescht_BZEILEN.DB")).size(), 1);
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Indizes für [ARTIKEL.DB] werden neu erstellt.")));
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Datenintegrität für [BZEILEN.DB] wird geprüft.")));
    EXPECT_TRUE(StatusLines.contains(
        QStringLiteral("Datenintegrität für [BZEILEN.DB] geprüft: 1 verwaiste Datensätze gelöscht.")));
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Indizes für (2) angewählte Tabellen wurden neu erstellt"));
    EXPECT_TRUE(Dlg->DstList->count() == 0);
}

// Without "Datenintegrität prüfen" the run only rebuilds indexes: a voucher
// line without its voucher stays, whether the box was never ticked or the
// user ticked it and took the tick away again.
TEST_F(IndexRebuild, OrphansStayWhenDatenintegritaetPruefenIsNotTicked)
{
    struct Fall {
        const char* Name;
        // An even number of clicks ends unticked: 0 never touches the box, 2 ticks it and takes
        // the tick away.
        int Clicks;
    } const Faelle[] = {{"as opened", 0}, {"ticked and unticked", 2}};
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        {
            TTable Lines(&Session);
            Lines.SetDatabaseName(QStringLiteral("Daruze"));
            Lines.SetTableName(QStringLiteral("BZEILEN.DB"));
            Lines.Open();
            // The orphan of the first pass is meant to survive, so without emptying the table the
            // second pass would find two rows instead of one.
            Lines.EmptyTable();
            Lines.Append();
            Lines.FieldByName(QStringLiteral("RefNummer")).SetAsInteger(8);
            Lines.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("ohne Beleg"));
            Lines.Post();
            Lines.Close();
        }
        // StatusLines belongs to the fixture and would still hold the lines of the previous pass.
        StatusLines.clear();
        OpenDialog();
        Dlg->show();
        for (int i = 0; i < F.Clicks; ++i)
            QTest::mouseClick(Dlg->chbCheckConsist, Qt::LeftButton);
        ASSERT_FALSE(Dlg->chbCheckConsist->isChecked());
        Pick({QStringLiteral("BZEILEN.DB")});
        Dlg->btnIndexCreate->Click();
        EXPECT_EQ(Rows(QStringLiteral("BZEILEN.DB")).size(), 1);
        for (const QString& Line : StatusLines)
            EXPECT_FALSE(Line.startsWith(QStringLiteral("Datenintegrität"))) << Line.toStdString();
        EXPECT_EQ(StatusLines.last(), QStringLiteral("Indizes für (1) angewählte Tabellen wurden neu erstellt"));
        // Each pass gets a fresh dialog, so that "as opened" and the clicked case do not share a
        // check box.
        Dlg.reset();
    }
}

// A failed rebuild once went only to the status line, which the next table
// overwrote, and the run ended saying every table's indexes were rebuilt.
TEST_F(IndexRebuild, AFailedRebuildIsShownInAMessageBoxAndTheRunEndsWithHowManyFailed)
{
    // A table whose file lost its primary key holds two rows with the same key.
    Db.CreateTable(Artikel, Db.TableDefinition(Artikel).Fields, TIndexDefs());
    FillArticles(Tree.DataDir(), 3);
    FillArticles(Tree.DataDir(), 1);
    OpenDialog();
    // The failing table is picked first, so the status line for BUCHUNG.DB proves that the run
    // goes on after a failure.
    Pick({Artikel, QStringLiteral("BUCHUNG.DB")});
    // The answer has to be set up before the click, because the box comes up while Click is still
    // running.
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Der Index der Tabelle [ARTIKEL.DB] konnte nicht erstellt werden!"));
    Dlg->btnIndexCreate->Click();
    ASSERT_EQ(MsgTexts().size(), 1) << MsgTexts().join(u'/').toStdString();
    EXPECT_TRUE(MsgTexts()[0].startsWith(QStringLiteral("Der Index der Tabelle [ARTIKEL.DB] konnte nicht erstellt werden!")))
        << MsgTexts()[0].toStdString();
    EXPECT_EQ(Rows(Artikel).size(), 4);
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Indizes für [BUCHUNG.DB] werden neu erstellt.")));
    ASSERT_FALSE(StatusLines.isEmpty());
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Indizes für (1) von (2) angewählten Tabellen konnten nicht neu erstellt werden"));
    EXPECT_TRUE(Dlg->DstList->count() == 0);
}

// The copy is made from the schema: a column the table has and the schema
// lacks went with its data and without a word. The rebuild now refuses and
// names it; the table stays as it was.
TEST_F(IndexRebuild, AColumnTheSchemaLacksKeepsItsDataAndTheRebuildNamesIt)
{
    TFieldDefs Fields = Db.TableDefinition(Artikel).Fields;
    Fields.Add(QStringLiteral("Notiz"), ftString, 20);
    // The table gets the full schema index set, so the extra column is the only thing that sets it
    // apart from the schema.
    Db.CreateTable(Artikel, Fields, SchemaIndexes(Artikel));
    FillArticles(Tree.DataDir(), 2);
    {
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(Artikel);
        T.Open();
        T.First();
        T.Edit();
        T.FieldByName(QStringLiteral("Notiz")).SetAsString(QStringLiteral("bitte behalten"));
        T.Post();
    }
    const QStringList Before = Rows(Artikel);
    OpenDialog();
    Pick({Artikel, QStringLiteral("BUCHUNG.DB")});
    const QString Text = QStringLiteral("Der Index der Tabelle [ARTIKEL.DB] wurde nicht neu erstellt: Die Felder Notiz "
                                        "fehlen in der Tabellendefinition, ihre Daten gingen bei der Kopie verloren. "
                                        "Die Tabelle bleibt unverändert.");
    Dlg->btnIndexCreate->Click();
    EXPECT_EQ(MsgTexts(), QStringList{Text});
    EXPECT_EQ(Rows(Artikel), Before);
    // Makes sure that the snapshot really contains the extra column's text; without it, equal rows
    // would say nothing about Notiz.
    EXPECT_TRUE(Before.join(u'/').contains(QStringLiteral("bitte behalten")));
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Indizes für (1) von (2) angewählten Tabellen konnten nicht neu erstellt werden"));
}

TEST_F(IndexRebuild, ProcessKilledAtAnyMomentLeavesOneCompleteTableWithCompleteIndexSet)
{
    FillArticles(Tree.DataDir(), 300);
    const QStringList Before = Rows(Artikel);
    const TIndexDefs Schema = SchemaIndexes(Artikel);
    // One rebuild's time, to spread the kills over whole rebuilds.
    qint64 RoundMs = 0;
    {
        ChildProcess Child;
        ASSERT_TRUE(Child.Start(QStringLiteral("IndexRebuildLoop"), {Tree.DataDir(), QStringLiteral("0")}));
        ASSERT_EQ(Child.ReadLine(30000), QStringLiteral("ready")) << Child.StandardError().toStdString();
        QElapsedTimer Clock;
        Clock.start();
        ASSERT_EQ(Child.ReadLine(60000), QStringLiteral("done"));
        // A round shorter than a millisecond would measure 0 and turn every delay below into 0, so
        // at least 1 is used.
        RoundMs = std::max<qint64>(Clock.elapsed(), 1);
        Child.Kill();
    }
    // Even kills hit the copy as a whole, odd ones the copy by records. The delay is (Kill * 37) %
    // 200 percent of a round: kill 1 waits 37 percent, kill 5 waits 185, and kill 6 wraps from 222
    // to 22. With a round of 400 ms, kill 1 comes after 148 ms. The 25 percentages are all
    // different.
    for (int Kill = 0; Kill < 25; ++Kill) {
        ChildProcess Child;
        ASSERT_TRUE(Child.Start(QStringLiteral("IndexRebuildLoop"), {Tree.DataDir(), QString::number(Kill % 2)}));
        ASSERT_EQ(Child.ReadLine(30000), QStringLiteral("ready")) << Child.StandardError().toStdString();
        // Moments spread over two rebuilds, fixed so a failure repeats.
        QThread::msleep(static_cast<unsigned long>(RoundMs * ((Kill * 37) % 200) / 100));
        Child.Kill();
        // The next child starts on whatever this kill left behind, so the rounds also test
        // recovery from one another. The first broken state ends the test, before a later rebuild
        // can hide it.
        ASSERT_EQ(Db.TableDefinition(Artikel).Indexes, Schema) << "kill " << Kill;
        ASSERT_EQ(Rows(Artikel), Before) << "kill " << Kill;
    }
}

}  // namespace
