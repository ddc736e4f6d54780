// The address search over ADRESSEN.DB: start order, prefix search, the
// search button, keys, and where the caller's table stands afterwards.
#include "core/TdlgSuchen.h"

#include "lib/kalvorutil/data/TDBGrid.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "tests/programsupport/SchemaTables.h"
#include "tests/support/MsgScript.h"
#include "tests/support/TempTree.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Operates the search dialog with real key and mouse events over a small address table and reads
// back what its grid would show. CreateAddresses fills the table that plays the caller's,
// ShowDialog prepares the dialog for one kind of address and waits until it is active, and Shown
// lists the names in the current range. Warning beeps are counted from the message log as the sign
// of a search without a hit. Since that log grows through a test, the expected counts add up from
// step to step.
constexpr int Kunden = 1;
constexpr int Techniker = 2;
constexpr int Labore = 19;

// Counts over the whole log, so a later expectation includes the earlier beeps; the comparison
// adds 1 for a warning beep and 0 for anything else.
int WarningBeeps()
{
    int Count = 0;
    for (const MsgRequest& R : MsgLog())
        Count += R.Kind == MsgRequest::TKind::Beep && R.Beep == TBeepKind::Warning;
    return Count;
}

// Types Text into the control the way a keyboard does, one key at a time.
void Type(QWidget* Control, const QString& Text)
{
    for (const QChar C : Text)
        QTest::sendKeyEvent(QTest::Click, Control, Qt::Key_unknown, QString(C), Qt::NoModifier);
}

// Sets up the folder and the database but no table, because one test builds an address table with
// different indexes under the same file name.
class SearchDialogTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        Db.SetDatabaseName(QStringLiteral("Daruze"));
        Db.SetDirectory(Tree.DataDir());
        Db.Open();
    }

    void CreateAddresses()
    {
        CreateSchemaTable(Db, QStringLiteral("ADRESSEN.DB"));
        OpenAddresses();
        // Five customers and one technician. "Mündel" would match the prefixes "m", "mü" and
        // "mün", so it turns up in a result as soon as the limit to the kind is lost.
        const struct { int Typ; const char* Nummer; const char* Name; } Rows[] = {
            {Kunden, "10001", "Schmidt"}, {Kunden, "10002", "Müller"}, {Kunden, "10003", "MÜNCH"},
            {Kunden, "10004", "Meier"},   {Kunden, "10005", "Pešić"},  {Techniker, "20001", "Mündel"},
        };
        for (const auto& Row : Rows) {
            Adressen.Append();
            Adressen.FieldByName("Typ").SetAsInteger(Row.Typ);
            Adressen.FieldByName("Nummer").SetAsString(QString::fromUtf8(Row.Nummer));
            Adressen.FieldByName("Name").SetAsString(QString::fromUtf8(Row.Name));
            Adressen.Post();
        }
        Adressen.First();
    }

    void OpenAddresses()
    {
        Adressen.SetDatabaseName(QStringLiteral("Daruze"));
        Adressen.SetTableName(QStringLiteral("ADRESSEN.DB"));
        Adressen.Open();
    }

    // The names in the grid's range, in its order, read without moving.
    QStringList Shown()
    {
        QStringList Names;
        TTable& T = *Dialog.tblSuchen;
        // The limit of 100 rows lies far above the six created here, so no name is cut off.
        T.VisitRows(0, 100, [&](int) { Names << T.FieldByName("Name").AsString(); });
        return Names;
    }

    void ShowDialog(int Kind)
    {
        Dialog.Prepare(Adressen, Kind);
        Dialog.show();
        // Waits for the active window, not just a visible one, because the tests go on to check
        // and use the keyboard focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    }

    TSession Session;
    TDatabase Db{&Session};
    TTable Adressen{&Session};
    TdlgSuchen Dialog;
};

TEST_F(SearchDialogTest, StartsInNameOrderOverTheRowsOfTheKind)
{
    CreateAddresses();
    ShowDialog(Kunden);
    EXPECT_EQ(Dialog.windowTitle(), "Wählen Sie einen Datensatz");
    EXPECT_EQ(Dialog.cbIndex->itemText(0), "Nummer");
    EXPECT_EQ(Dialog.cbIndex->currentText(), "Name");
    EXPECT_EQ(Dialog.tblSuchen->IndexFieldNames(), "Typ;Name");
    // Upper and lower case sort together: "Müller" comes before "MÜNCH" because l comes before n.
    // "Mündel" is missing as a technician.
    EXPECT_EQ(Shown(), (QStringList{"Meier", "Müller", "MÜNCH", "Pešić", "Schmidt"}));
    EXPECT_TRUE(Dialog.NearestBut->isChecked());
    EXPECT_EQ(Dialog.NearestBut->toolTip(), "Suche starten");
    EXPECT_EQ(Dialog.grdSuchen->Model().headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), "Tel");
    EXPECT_EQ(Dialog.grdSuchen->Model().headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), "Fax");
    // The search field has the focus from the start, so the user can type without a click.
    EXPECT_EQ(Dialog.focusWidget(), Dialog.SearchED);
    EXPECT_EQ(WarningBeeps(), 0);
}

TEST_F(SearchDialogTest, TypedLettersNarrowToNamesBeginningWithThemInAnyCase)
{
    CreateAddresses();
    ShowDialog(Kunden);
    const struct { const char* Typed; QStringList Names; } Cases[] = {
        {"mü", {"Müller", "MÜNCH"}},
        {"MÜN", {"MÜNCH"}},
        {"m", {"Meier", "Müller", "MÜNCH"}},
        // "š" sorts after "{"; a bound of text + "{" would lose this name.
        {"peš", {"Pešić"}},
        {"pe", {"Pešić"}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Typed);
        // Without clearing, the second case would search for "müMÜN" instead of "MÜN".
        Dialog.SearchED->clear();
        Type(Dialog.SearchED, QString::fromUtf8(C.Typed));
        EXPECT_EQ(Shown(), C.Names);
    }
    EXPECT_EQ(WarningBeeps(), 0);

    // The last case left "pe" in the field, so this key makes it "pex", which no name begins with.
    Type(Dialog.SearchED, QStringLiteral("x"));
    EXPECT_EQ(Shown(), QStringList());
    EXPECT_EQ(WarningBeeps(), 1);
}

TEST_F(SearchDialogTest, RaisingTheSearchButtonShowsAllRowsOfTheKind)
{
    CreateAddresses();
    ShowDialog(Kunden);
    // "x", "xy" and "xyz" each find nothing, so each key adds a beep.
    Type(Dialog.SearchED, QStringLiteral("xyz"));
    ASSERT_EQ(WarningBeeps(), 3);   // one search per key
    QTest::mouseClick(Dialog.NearestBut, Qt::LeftButton);
    EXPECT_FALSE(Dialog.NearestBut->isChecked());
    EXPECT_EQ(Shown().size(), 5);
    // With the button up a typed letter neither narrows the range nor beeps: still five rows and
    // three beeps.
    Type(Dialog.SearchED, QStringLiteral("q"));
    EXPECT_EQ(Shown().size(), 5);
    EXPECT_EQ(WarningBeeps(), 3);
}

TEST_F(SearchDialogTest, AKindWithoutRowsBeepsAndOkCancelsAfterABeep)
{
    CreateAddresses();
    // No row of this kind exists, so the dialog opens on an empty range and beeps once for it.
    ShowDialog(Labore);
    EXPECT_EQ(Shown(), QStringList());
    EXPECT_EQ(Dialog.grdSuchen->model()->rowCount(), 0);
    EXPECT_EQ(WarningBeeps(), 1);
    // Return would normally confirm the row; without a row it beeps a second time and closes with
    // the cancel result.
    QTest::keyClick(Dialog.grdSuchen, Qt::Key_Return);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), TdlgSuchen::mrCancel);
    EXPECT_EQ(WarningBeeps(), 2);
}

TEST_F(SearchDialogTest, WithoutANameIndexItStartsInNumberOrder)
{
    // Built by hand because the usual schema brings an index on the name, and this test needs a
    // table without one.
    TTable Plain(&Session);
    Plain.SetDatabaseName(QStringLiteral("Daruze"));
    Plain.SetTableName(QStringLiteral("ADRESSEN.DB"));
    Plain.FieldDefs.Add(QStringLiteral("Typ"), ftSmallint);
    Plain.FieldDefs.Add(QStringLiteral("Nummer"), ftString, 10);
    Plain.FieldDefs.Add(QStringLiteral("Name"), ftString, 40);
    Plain.FieldDefs.Add(QStringLiteral("Matchcode"), ftString, 20);
    // The primary index has no name of its own, so the list shows it under its field, "Nummer".
    Plain.IndexDefs.Add(QString(), QStringLiteral("Typ;Nummer"), ixPrimary | ixUnique);
    // The list takes its text from the index name without the full stop, hence "MatchCode" and not
    // the field's spelling "Matchcode".
    Plain.IndexDefs.Add(QStringLiteral("MatchCode."), QStringLiteral("Typ;Matchcode"), ixCaseInsensitive);
    Plain.CreateTable();
    OpenAddresses();
    // Number 2 is entered first and its name sorts first, so "Zander" before "Albers" can come
    // only from the order by number.
    Adressen.AppendRecord({Kunden, "2", "Albers", "ALB"});
    Adressen.AppendRecord({Kunden, "1", "Zander", "ZAN"});

    ShowDialog(Kunden);
    EXPECT_EQ(Dialog.cbIndex->count(), 2);
    EXPECT_EQ(Dialog.cbIndex->currentText(), "Nummer");
    EXPECT_EQ(Dialog.cbIndex->itemText(1), "MatchCode");
    EXPECT_EQ(Dialog.tblSuchen->IndexFieldNames(), "Typ;Nummer");
    EXPECT_EQ(Shown(), (QStringList{"Zander", "Albers"}));
}

// The sort orders read as words, not as the table's index names with their
// closing full stop; typed into the list they still choose their index.
TEST_F(SearchDialogTest, TheSortOrdersReadAsWordsAndChooseTheirIndex)
{
    CreateAddresses();
    ShowDialog(Kunden);
    QStringList Items;
    for (int I = 0; I < Dialog.cbIndex->count(); ++I)
        Items << Dialog.cbIndex->itemText(I);
    for (const QString& Item : Items)
        EXPECT_FALSE(Item.endsWith(QLatin1Char('.'))) << Items.join(" | ").toStdString();
    EXPECT_TRUE(Items.contains("Ort")) << Items.join(" | ").toStdString();

    Dialog.cbIndex->setFocus();
    // The letters go to the list itself, which selects by what is typed; the index has to follow
    // the choice without a further key.
    QTest::keyClicks(Dialog.cbIndex, QStringLiteral("Ort"));
    EXPECT_EQ(Dialog.cbIndex->currentText(), "Ort");
    EXPECT_EQ(Dialog.tblSuchen->IndexFieldNames(), "Typ;Ort");
}

TEST_F(SearchDialogTest, ChangingTheOrderClearsTheSearchText)
{
    CreateAddresses();
    ShowDialog(Kunden);
    Type(Dialog.SearchED, QStringLiteral("m"));
    Dialog.cbIndex->setFocus();
    QTest::keyClick(Dialog.cbIndex, Qt::Key_Home);   // to "Nummer"
    EXPECT_EQ(Dialog.tblSuchen->IndexFieldNames(), "Typ;Nummer");
    EXPECT_EQ(Dialog.SearchED->text(), "");
    // The order of the numbers 10001 to 10005, in which the names look unsorted.
    EXPECT_EQ(Shown(), (QStringList{"Schmidt", "Müller", "MÜNCH", "Meier", "Pešić"}));
    // The prefix now applies to the number: all five customers begin with "1000", so all of them
    // stay.
    Type(Dialog.SearchED, QStringLiteral("1000"));
    EXPECT_EQ(Shown().size(), 5);
}

TEST_F(SearchDialogTest, ChoosingARowWhileTheCallerInsertsDiscardsTheInsert)
{
    CreateAddresses();
    // The caller is left in the middle of an insert that is never posted, the state the dialog has
    // to deal with on confirming.
    Adressen.Append();
    Adressen.FieldByName("Typ").SetAsInteger(Kunden);
    Adressen.FieldByName("Name").SetAsString(QStringLiteral("Neu"));
    ShowDialog(Kunden);
    Type(Dialog.SearchED, QStringLiteral("sch"));
    QTest::keyClick(Dialog.SearchED, Qt::Key_Return);
    EXPECT_EQ(Dialog.result(), TdlgSuchen::mrOk);
    EXPECT_EQ(Adressen.State(), dsBrowse);
    EXPECT_EQ(Adressen.FieldByName("Name").AsString(), "Schmidt");
    EXPECT_EQ(Adressen.FieldByName("Nummer").AsString(), "10001");
    // Six rows as created; a seventh would mean that the unfinished "Neu" had been saved.
    EXPECT_EQ(Adressen.RecordCount(), 6);
}

TEST_F(SearchDialogTest, KeysMoveRowsAndFocusConfirmAndCancel)
{
    CreateAddresses();
    ShowDialog(Kunden);
    Type(Dialog.SearchED, QStringLiteral("m"));
    // From "Meier" two steps down reach "MÜNCH" and one up returns to "Müller", while the focus
    // stays in the search field.
    QTest::keyClick(Dialog.SearchED, Qt::Key_Down);
    QTest::keyClick(Dialog.SearchED, Qt::Key_Down);
    QTest::keyClick(Dialog.SearchED, Qt::Key_Up);
    EXPECT_EQ(Dialog.tblSuchen->FieldByName("Name").AsString(), "Müller");
    EXPECT_EQ(Dialog.focusWidget(), Dialog.SearchED);

    // Shift+Return must not confirm, unlike Return alone.
    QTest::keyClick(Dialog.SearchED, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(Dialog.isVisible());
    QTest::keyClick(Dialog.SearchED, Qt::Key_Down, Qt::ControlModifier);
    QWidget* Next = Dialog.focusWidget();
    EXPECT_NE(Next, Dialog.SearchED);
    QTest::keyClick(Next, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Dialog.focusWidget(), Dialog.SearchED);
    Dialog.cbIndex->setFocus();
    // In the sort list Return only moves the focus on; the dialog stays open.
    QTest::keyClick(Dialog.cbIndex, Qt::Key_Return);
    EXPECT_TRUE(Dialog.isVisible());
    EXPECT_NE(Dialog.focusWidget(), Dialog.cbIndex);

    QTest::keyClick(Dialog.SearchED, Qt::Key_Escape);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), TdlgSuchen::mrCancel);
}

TEST_F(SearchDialogTest, SucheAdresseReturnsOkWithTheCallerOnTheChosenRow)
{
    CreateAddresses();
    // SucheAdresse returns only when the dialog closes, so the typing and the double click are
    // queued beforehand and run while it is open.
    QTimer::singleShot(0, &Dialog, [this] {
        Type(Dialog.SearchED, QStringLiteral("mün"));
        // After "mün" the first row is "MÜNCH", the only customer left, so the double click on row
        // 0 chooses it.
        QTest::mouseDClick(Dialog.grdSuchen->viewport(), Qt::LeftButton, {},
                           Dialog.grdSuchen->visualRect(Dialog.grdSuchen->model()->index(0, 1)).center());
    });
    QTimer::singleShot(10000, &Dialog, [this] { Dialog.reject(); });   // never hang on a fault
    EXPECT_EQ(Dialog.SucheAdresse(Adressen, Kunden), TdlgSuchen::mrOk);
    EXPECT_EQ(Adressen.FieldByName("Name").AsString(), "MÜNCH");
}

}  // namespace
