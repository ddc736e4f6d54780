// Checking, repairing and recreating whole tables: the kind rule, damaged
// and intact files, the typed-name question and the support password.
#include "tests/repair/RepairFixture.h"

#include "core/CreateDB.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBF.h"
#include "repair/TableRestructure.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"

#include <QFile>
#include <QFileInfo>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// Adds access to the table files themselves: FilePath names them, DamageRows breaks one, and
// Columns reads one through Python's sqlite3, so that its result does not rest on the engine under
// test.
class RepairTables : public RepairTest {
protected:
    QString FilePath(const QString& TableName) const { return Tree.DataDir() + QLatin1Char('/') + TableName; }

    // Overwrites the middle of one page of the table's rows: the file stays
    // an SQLite file, but a page of its row tree no longer reads.
    void DamageRows(const QString& TableName)
    {
        const QString Path = FilePath(TableName);
        const QByteArray Before = ReadFileBytes(Path);
        // Python prints two lines, the page size and the number of the page where the tree of the
        // table 'data' starts. Asking the file itself avoids assuming where the rows begin.
        const QByteArray PageOfRows = RunPython(QStringLiteral(
            "import sqlite3, sys\n"
            "c = sqlite3.connect(sys.argv[1])\n"
            "print(c.execute('PRAGMA page_size').fetchone()[0])\n"
            "print(c.execute(\"SELECT rootpage FROM sqlite_master WHERE name='data'\").fetchone()[0])\n"),
            {Path});
        const QList<QByteArray> Lines = PageOfRows.trimmed().split('\n');
        ASSERT_EQ(Lines.size(), 2);
        const int PageSize = Lines[0].trimmed().toInt();
        const int Root = Lines[1].trimmed().toInt();
        ASSERT_GT(PageSize, 0);
        QByteArray Damaged = Before;
        // Page numbers start at 1, so page 5 of 4096 bytes begins at 4 * 4096 = 16384. Skipping 8
        // bytes gives 16392, and the loop writes 4080 bytes up to 20471, leaving the first and the
        // last 8 bytes of the page as they were.
        const qsizetype Offset = qsizetype(Root - 1) * PageSize + 8;
        // Checked before anything is written, so a range reaching past the end leaves the file
        // untouched.
        ASSERT_LT(Offset + PageSize - 16, Damaged.size());
        for (qsizetype i = Offset; i < Offset + PageSize - 16; ++i)
            Damaged[i] = char(0xA5);
        WriteFileBytes(Path, Damaged);
    }

    // Returns the row count as the first entry, then the column names in table order. QCI is
    // registered because SQLite refuses a statement that needs a collation the connection does not
    // know; the plain comparison here is enough for counting.
    QStringList Columns(const QString& TableName)
    {
        const QByteArray Out = RunPython(QStringLiteral(
            "import sqlite3, sys\n"
            "c = sqlite3.connect(sys.argv[1])\n"
            "c.create_collation('QCI', lambda a, b: (a > b) - (a < b))\n"
            "print(c.execute('SELECT count(*) FROM data').fetchone()[0])\n"
            "for r in c.execute('PRAGMA table_info(data)'): print(r[1])\n"),
            {FilePath(TableName)});
        return QString::fromUtf8(Out).trimmed().split(u'\n');
    }
};

// An explicit type wins over the name: "x" with ttParadox is an engine table, and "x.db" with
// ttDBase is a dBase file. With ttDefault the ending decides, in upper or lower case, and an
// unknown or absent ending is Invalid.
TEST_F(RepairTables, TheKindOfATableFollowsItsTypeOrElseItsName)
{
    struct Case {
        const char* Name;
        TTableType Type;
        TTableKind Kind;
    } Cases[] = {
        {"X.DB", ttDefault, TTableKind::Engine},     {"x.db", ttDefault, TTableKind::Engine},
        {"x.Db", ttDefault, TTableKind::Engine},     {"x.dbf", ttDefault, TTableKind::DBase},
        {"X.DBF", ttDefault, TTableKind::DBase},     {"x", ttDefault, TTableKind::Invalid},
        {"x.txt", ttDefault, TTableKind::Invalid},   {"x", ttParadox, TTableKind::Engine},
        {"x.db", ttDBase, TTableKind::DBase},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(TableKindOf(C.Type, QString::fromLatin1(C.Name)), C.Kind);
    }
    // An invalid kind comes back as a status text with Failed unset, so a caller has to read
    // Status to notice it.
    const TRestructureResult Invalid = RestructureTable(Db, QStringLiteral("x"), ttDefault, false);
    EXPECT_FALSE(Invalid.Failed);
    EXPECT_EQ(Invalid.Status, QStringLiteral("ungültiger Tabellentyp"));
}

TEST_F(RepairTables, ADBaseFileIsPackedAndLosesItsDeletedRecords)
{
    TDBF Dbf;
    Dbf.SetTableName(FilePath(QStringLiteral("x.dbf")));
    Dbf.FieldDefs.Add(QStringLiteral("NAME"), ftString, 10);
    Dbf.CreateTable();
    Dbf.Open();
    for (const char* Name : {"eins", "zwei", "drei"})
        Dbf.AppendRecord({QString::fromLatin1(Name)});
    // First and Next stop on the second record, "zwei".
    Dbf.First();
    Dbf.Next();
    Dbf.Delete();
    Dbf.Close();
    // Measured after the delete, which in a dBase file only marks the record; the bytes go when
    // the table is packed.
    const qint64 Before = QFileInfo(FilePath(QStringLiteral("x.dbf"))).size();

    const TRestructureResult Packed = RestructureTable(Db, QStringLiteral("x.dbf"), ttDefault, false);
    EXPECT_FALSE(Packed.Failed);
    EXPECT_EQ(Packed.Status, QStringLiteral("Tabelle [x.dbf] rekonstruiert"));
    EXPECT_EQ(QFileInfo(FilePath(QStringLiteral("x.dbf"))).size(), Before - 11);  // one record of 1 + 10 bytes
    QStringList Names;
    Dbf.Open();
    for (Dbf.First(); !Dbf.Eof(); Dbf.Next())
        Names << Dbf.Fields(0).AsString().trimmed();
    Dbf.Close();
    EXPECT_EQ(Names, QStringList({"eins", "drei"}));

    const TRestructureResult Missing = RestructureTable(Db, QStringLiteral("fehlt.dbf"), ttDefault, true);
    EXPECT_FALSE(Missing.Failed);  // a pack only reports
    EXPECT_FALSE(Missing.Status.isEmpty());
}

TEST_F(RepairTables, RepairingAnIntactTableKeepsEveryRowAndLevelSeven)
{
    FillArticles(Tree.DataDir(), 120);
    const QStringList Before = Rows(QStringLiteral("ARTIKEL.DB"));
    ASSERT_EQ(Before.size(), 120);
    OpenDialog();
    Pick({QStringLiteral("ARTIKEL.DB")});
    Dlg->btnTableRepair->Click();
    ExpectNothingAsked();
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(Rows(QStringLiteral("ARTIKEL.DB")), Before);
    EXPECT_EQ(Db.TableDefinition(QStringLiteral("ARTIKEL.DB")).TableLevel, 7);
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Tabelle [ARTIKEL.DB] rekonstruiert")));
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Alle (1) angewählten Tabellen wurden repariert"));
    EXPECT_FALSE(Dlg->TableFailed);
    EXPECT_EQ(Dlg->pBar->value(), 100);
}

TEST_F(RepairTables, ADamagedTableFailsItsCheckAndIsLeftAsItWas)
{
    FillArticles(Tree.DataDir(), 200);
    DamageRows(QStringLiteral("ARTIKEL.DB"));
    // Taken after the damage, so the comparison below shows that neither mode changes the file.
    const QByteArray Damaged = ReadFileBytes(FilePath(QStringLiteral("ARTIKEL.DB")));
    OpenDialog();
    // Both modes must fail alike. RestructureTable is called directly because the button goes on
    // to rebuild a damaged table, as the next test shows.
    for (bool CheckOnly : {true, false}) {
        SCOPED_TRACE(CheckOnly ? "check" : "rebuild");
        // Clears the messages and, below, the flag of the first pass, so that the second has to
        // fail on its own.
        TestResponder().Reset();
        Dlg->TableFailed = false;
        ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Fehler in Tabellenreparatur"));
        Dlg->tblRep.SetTableName(QStringLiteral("ARTIKEL.DB"));
        Dlg->RestructureTable(Dlg->tblRep, CheckOnly);
        ExpectBeep(TBeepKind::Warning);
        EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Fehler in Tabellenreparatur")});
        EXPECT_TRUE(Dlg->TableFailed);
        ASSERT_FALSE(StatusLines.isEmpty()) << MsgTexts().join(u'/').toStdString();
        EXPECT_FALSE(StatusLines.last().startsWith(QStringLiteral("Tabelle [")));
        EXPECT_EQ(ReadFileBytes(FilePath(QStringLiteral("ARTIKEL.DB"))), Damaged);
    }
}

// A run whose first table failed and whose last one succeeded used to end
// with "Alle (n) angewählten Tabellen wurden repariert".
// A damaged page cannot be restructured: "Tabelle reparieren" rebuilds the
// table from what still reads, keeping the damaged file, as the extended
// repair's "Rekonstruieren" does.
TEST_F(RepairTables, ADamagedTableIsRebuiltFromWhatStillReadsWithItsFileKept)
{
    FillArticles(Tree.DataDir(), 200);
    DamageRows(QStringLiteral("ARTIKEL.DB"));
    OpenDialog();
    // The intact BUCHUNG.DB follows the damaged table, so the run has to go on after the rebuild
    // and count both: "Alle (2)".
    Pick({QStringLiteral("ARTIKEL.DB"), QStringLiteral("BUCHUNG.DB")});
    Dlg->btnTableRepair->Click();
    ASSERT_EQ(MsgTexts().size(), 1) << MsgTexts().join(u'/').toStdString();
    EXPECT_TRUE(MsgTexts()[0].startsWith(QStringLiteral("Die Tabelle ARTIKEL.DB wurde rekonstruiert.\r")))
        << MsgTexts()[0].toStdString();
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Tabelle [ARTIKEL.DB] wurde rekonstruiert.")))
        << StatusLines.join(u'/').toStdString();
    ASSERT_FALSE(StatusLines.isEmpty());
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Alle (2) angewählten Tabellen wurden repariert"));
    // A rebuilt table counts as repaired, so neither the run's counter nor the flag keeps the
    // first failure.
    EXPECT_EQ(Dlg->RunFailures, 0);
    EXPECT_FALSE(Dlg->TableFailed);
    EXPECT_EQ(Dlg->Database().CheckTable(QStringLiteral("ARTIKEL.DB")), QStringLiteral("ok"));
    EXPECT_FALSE(QDir(Tree.DataDir() + QStringLiteral("/_Rekonstruktion")).isEmpty());
}

// A table left unrepaired fails the run, also when a later table succeeds.
TEST_F(RepairTables, ARunWithATableLeftUnrepairedIsNotReportedAsRepairedEvenWhenALaterTableSucceeds)
{
    OpenDialog();
    Dlg->RebuildVoucherSearchTable = nullptr;  // the voucher search table stays as it was
    Pick({QStringLiteral("BELEG2.DB"), QStringLiteral("BUCHUNG.DB")});
    Dlg->btnTableRepair->Click();
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Tabelle [BUCHUNG.DB] rekonstruiert")))
        << StatusLines.join(u'/').toStdString() << MsgTexts().join(u'/').toStdString();
    ASSERT_FALSE(StatusLines.isEmpty());
    // The closing line follows the whole run, not the last table: BUCHUNG.DB succeeds after
    // BELEG2.DB, yet the run ends with "Einige".
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Einige der angewählten Tabellen wurden nicht repariert"));
    EXPECT_EQ(Dlg->RunFailures, 1);
    EXPECT_TRUE(Entries(Dlg->DstList).isEmpty());
}

TEST_F(RepairTables, TheVoucherSearchTableIsRebuiltFromTheVouchersNotRestructured)
{
    OpenDialog();
    QStringList Rebuilt;
    // The window hands itself to the callback, with tblRep already naming the table and Busy
    // already true.
    Dlg->RebuildVoucherSearchTable = [&Rebuilt](TdlgPdxRepair& Window) {
        Rebuilt << Window.tblRep.TableName();
        EXPECT_TRUE(Window.Busy);
    };
    Pick({QStringLiteral("BELEG2.DB")});
    Dlg->btnTableRepair->Click();
    EXPECT_EQ(Rebuilt, QStringList{QStringLiteral("BELEG2.DB")});
    for (const QString& Line : StatusLines)
        EXPECT_FALSE(Line.contains(QStringLiteral("BELEG2.DB mit"))) << Line.toStdString();
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Alle (1) angewählten Tabellen wurden repariert"));

    // Without the rebuild the table is not claimed repaired.
    Dlg->RebuildVoucherSearchTable = nullptr;
    // The first run put the table back into the list Pick takes from, so it can be chosen again.
    Pick({QStringLiteral("BELEG2.DB")});
    Dlg->btnTableRepair->Click();
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Einige der angewählten Tabellen wurden nicht repariert"));
}

// The answer after "=" stands for the text typed into the question. It has to match in upper and
// lower case: "artikel.db" leaves all 5 rows, "ARTIKEL.DB" leaves 0. The successful case comes
// last because it empties the table whose rows the other two count.
TEST_F(RepairTables, AnExistingTableIsRecreatedOnlyWhenItsNameIsTypedExactly)
{
    FillArticles(Tree.DataDir(), 5);
    OpenDialog();
    struct Case {
        const char* Name;
        const char* Answer;
        bool Created;
    } Cases[] = {
        {"lower case", "=artikel.db", false},
        {"cancelled", "Cancel", false},
        {"exact", "=ARTIKEL.DB", true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TestResponder().Reset();
        StatusLines.clear();
        // QStatusBar does not signal a text it already shows, and the first two cases both end in
        // the same "Nicht neu erstellt" line; without the clearing the second pass could miss it.
        Dlg->sb->clearMessage();
        Pick({QStringLiteral("ARTIKEL.DB")});
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Möchten Sie wirklich alle angewählten Tabellen neu"));
        ExpectQuestion(QString::fromLatin1(C.Answer), QStringLiteral("Die Tabelle >ARTIKEL.DB< ist bereits vorhanden."));
        Dlg->btnTableCreate->Click();
        EXPECT_EQ(Rows(QStringLiteral("ARTIKEL.DB")).size(), C.Created ? 0 : 5);
        // Whether created or refused, the table leaves the selection and is back in the source
        // list, so the next pass can pick it.
        EXPECT_TRUE(Entries(Dlg->DstList).isEmpty());
        EXPECT_EQ(Dlg->SrcList->findItems(QStringLiteral("ARTIKEL.DB"), Qt::MatchExactly).size(), 1);
        ASSERT_FALSE(StatusLines.isEmpty()) << MsgTexts().join(u'/').toStdString();
        EXPECT_EQ(StatusLines.last(), C.Created ? QStringLiteral("Alle angewählten Tabellen wurden neu erstellt")
                                                : QStringLiteral("Nicht neu erstellt: ARTIKEL.DB"));
        EXPECT_EQ(StatusLines.contains(QStringLiteral("Tabelle [ARTIKEL.DB] wird neu erstellt.")), C.Created);
    }
    // The new file has the schema's columns, in order, and no rows.
    QStringList Expected{QStringLiteral("0")};
    // Columns puts the row count first, hence the "0" ahead of the schema's field names.
    for (const FieldDefinition& Field : FindTableDefinition(QStringLiteral("ARTIKEL.DB"))->Fields)
        Expected << QString::fromUtf8(Field.Name);
    EXPECT_EQ(Columns(QStringLiteral("ARTIKEL.DB")), Expected);
    EXPECT_EQ(SupportAsked, 1);  // once per window
    EXPECT_FALSE(Dlg->TableFailed);
}

TEST_F(RepairTables, AMissingTableIsCreatedWithoutTheNameQuestion)
{
    // With the file gone there is nothing to lose, so just the general question appears, as the
    // count of 1 below confirms.
    Db.DeleteTable(QStringLiteral("BUCHUNG.DB"));
    OpenDialog();
    Pick({QStringLiteral("BUCHUNG.DB")});
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("ohne Daten neu erstellt"));
    Dlg->btnTableCreate->Click();
    EXPECT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(Db.TableExists(QStringLiteral("BUCHUNG.DB")));
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Tabelle [BUCHUNG.DB] geprüft")));
}

// A table object that had just been given the layout of the table before
// must not lend it to a table the schema does not know.
TEST_F(RepairTables, ATableTheSchemaDoesNotKnowIsLeftAsItWasAlsoAfterAKnownOne)
{
    // Deleted so that it is created without a name question and its layout is the one loaded just
    // before FREMD.DB comes up.
    Db.DeleteTable(QStringLiteral("BUCHUNG.DB"));
    TFieldDefs Fields;
    Fields.Add(QStringLiteral("Eigen"), ftString, 10);
    Repair.Open();
    Repair.CreateTable(QStringLiteral("FREMD.DB"), Fields, TIndexDefs());
    const QByteArray Before = ReadFileBytes(FilePath(QStringLiteral("FREMD.DB")));
    OpenDialog();
    Pick({QStringLiteral("BUCHUNG.DB")});
    // Goes straight into the selection after BUCHUNG.DB; Pick would need the name in the source
    // list.
    Dlg->DstList->addItem(QStringLiteral("FREMD.DB"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("ohne Daten neu erstellt"));
    ExpectQuestion(QStringLiteral("=FREMD.DB"), QStringLiteral("Die Tabelle >FREMD.DB< ist bereits vorhanden."));
    Dlg->btnTableCreate->Click();
    ExpectBeep(TBeepKind::Warning);
    ASSERT_EQ(MsgTexts().size(), 3);
    EXPECT_EQ(MsgTexts()[2], QStringLiteral("Keine Definitionen für Tabelle [FREMD.DB] vorhanden.\r"
                                            "Tabelle wurde nicht erstellt !"));
    // Typing the name correctly is not enough to replace the file: without a definition it stays
    // byte for byte.
    EXPECT_EQ(ReadFileBytes(FilePath(QStringLiteral("FREMD.DB"))), Before);
    EXPECT_TRUE(Entries(Dlg->DstList).isEmpty());
    EXPECT_TRUE(Db.TableExists(QStringLiteral("BUCHUNG.DB")));
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Nicht neu erstellt: FREMD.DB"));
}

TEST_F(RepairTables, WithoutTheSupportPasswordOrConfirmationNothingIsRecreated)
{
    FillArticles(Tree.DataDir(), 2);
    SupportAnswer = false;
    OpenDialog();
    Pick({QStringLiteral("ARTIKEL.DB")});
    // The password comes before the questions, so a refusal ends the click with nothing asked.
    Dlg->btnTableCreate->Click();
    ExpectNothingAsked();
    EXPECT_FALSE(Dlg->SupportUnlocked);
    SupportAnswer = true;
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("ohne Daten neu erstellt"));
    Dlg->btnTableCreate->Click();
    EXPECT_TRUE(Dlg->SupportUnlocked);
    // A refused password is not remembered, so the second click asks again; once granted, it is
    // not asked for again in this window.
    EXPECT_EQ(SupportAsked, 2);
    EXPECT_TRUE(Dlg->Panel2->isHidden());
    // Answering No keeps the selection, unlike a finished run, which empties it.
    EXPECT_EQ(Entries(Dlg->DstList), QStringList{QStringLiteral("ARTIKEL.DB")});
    EXPECT_EQ(Rows(QStringLiteral("ARTIKEL.DB")).size(), 2);
}

}  // namespace

namespace {

// The engine rebuilds a protected catalogue table without being given its
// password; the rebuilt file still asks for it.
TEST_F(RepairTables, ARepairedPasswordProtectedTableKeepsItsPasswordAndRows)
{
    FillArticles(Tree.DataDir(), 3);
    Db.SetTablePassword(QStringLiteral("ARTIKEL.DB"), QStringLiteral("geheim"));
    OpenDialog();
    Dlg->tblRep.SetTableName(QStringLiteral("ARTIKEL.DB"));
    // Repairs without any password added to the session, which the throw below confirms: Rows uses
    // the fixture's Session and cannot open the table yet.
    Dlg->RestructureTable(Dlg->tblRep, false);
    ExpectNothingAsked();
    EXPECT_FALSE(Dlg->TableFailed);
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Tabelle [ARTIKEL.DB] rekonstruiert"));
    EXPECT_ANY_THROW(Rows(QStringLiteral("ARTIKEL.DB")));
    // Passwords belong to the session, so from here on Rows can open the table and count the 3
    // rows kept.
    Session.AddPassword(QStringLiteral("geheim"));
    EXPECT_EQ(Rows(QStringLiteral("ARTIKEL.DB")).size(), 3);
}

}  // namespace
