// The grid's own keys and clicks as a user meets them: rows inserted,
// appended, started by typing, deleted after the question and dropped with
// Esc; a row left is posted through the data set; the marked rows of a
// multi-select grid.
#include "lib/kalvorutil/data/TDBGrid.h"

#include "tests/lib/kalvorutil/data/DataControlsFixture.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// Shows a grid over the fixture's table of 30 accounts, where row 0 is number 1, "Konto 1". Keys
// go to whichever widget has the focus, so the window has to be active before a test starts.
// Members are public because lambdas in the tests reach them through a GridRows reference, which
// protected access would not allow from a derived test class.
class GridRows : public DataControlsFixture {
public:
    using DataControlsFixture::Source;
    using DataControlsFixture::Table;
    void SetUp() override
    {
        DataControlsFixture::SetUp();
        // Counts attempted posts, so that a test can tell one post from two or from none. A test
        // that sets its own handler loses this count.
        Table->BeforePost = [this](TDataSet&) { ++BeforePosts; };
        // The order fixes the column numbers used throughout: Nr is column 0 and Name column 1.
        View.SetSelected({QStringLiteral("Nr\t4\tNr"), QStringLiteral("Name\t12\tName")});
        View.SetDataSource(&Source);
        View.resize(300, 400);
        View.show();
        QApplication::setActiveWindow(&View);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&View));
        View.setFocus();
    }
    void TearDown() override
    {
        // View is a member and is destroyed only after TearDown, so it lets go of the source
        // before the base class clears up.
        View.SetDataSource(nullptr);
        DataControlsFixture::TearDown();
    }

    // Keys as the user types them: into the cell's editor once one is open.
    static void Type(const QString& Text)
    {
        // The focus widget is looked up again for each character: the first one may open an editor
        // that takes the focus, and the rest must go there.
        for (const QChar C : Text)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(C), Qt::NoModifier);
    }
    static void Key(Qt::Key K, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), K, Mods);
    }
    void ClickRow(int Row, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        const QModelIndex Cell = View.Model().index(Row, 1);
        // A row outside the visible part has its rectangle outside the viewport, and the click
        // would miss it.
        View.scrollTo(Cell);
        QTest::mouseClick(View.viewport(), Qt::LeftButton, Mods, View.visualRect(Cell).center());
    }
    void GoTo(int Row, int Column = 1) { View.setCurrentIndex(View.Model().index(Row, Column)); }
    QString Shown(int Row, int Column = 1) const
    {
        return View.Model().data(View.Model().index(Row, Column), Qt::DisplayRole).toString();
    }
    // Counts through a second data set of its own, so a row still pending in Table is not included
    // and only posted rows are found.
    int Stored(const QString& Name)
    {
        auto T = OpenTable(QStringLiteral("KONTEN"));
        int Count = 0;
        // The comparison yields 0 or 1, so the sum is the number of matching rows.
        for (T->First(); !T->Eof(); T->Next())
            Count += T->FieldByName(QStringLiteral("Name")).AsString() == Name;
        return Count;
    }

    TDBGrid View;
    int BeforePosts = 0;
};

TEST_F(GridRows, InsertStartsARowBeforeTheCurrentOneAndLeavingItPostsThroughTheDataSet)
{
    // Row 4 shows "Konto 5". The insert pushes it down to row 5 and raises the row count from 30
    // to 31.
    GoTo(4, 0);
    Key(Qt::Key_Insert);
    ASSERT_EQ(Table->State(), dsInsert);
    EXPECT_FALSE(Table->Appending());
    EXPECT_EQ(View.Model().rowCount(), 31);
    EXPECT_EQ(View.currentIndex().row(), 4) << "the new row stands where the current one stood";
    EXPECT_EQ(Shown(5), QStringLiteral("Konto 5"));
    // The new row keeps column 0, so the number is typed first and Tab moves on to the name.
    Type(QStringLiteral("31"));
    Key(Qt::Key_Tab);
    Type(QStringLiteral("Neu"));
    Key(Qt::Key_Up);   // the row goes, and with it the post
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(BeforePosts, 1);
    EXPECT_EQ(Stored(QStringLiteral("Neu")), 1);
    // Up from row 4 leads to row 3, "Konto 4". Data set and grid are checked separately because
    // posting re-sorts the rows and either could end up elsewhere.
    EXPECT_EQ(FieldOf("Name").AsString(), QStringLiteral("Konto 4")) << "on the row the user went to";
    EXPECT_EQ(Shown(View.currentIndex().row()), QStringLiteral("Konto 4"));
    EXPECT_EQ(Shown(30), QStringLiteral("Neu")) << "number 31 sorts last";
}

TEST_F(GridRows, DownOnTheLastRowAppendsOneAndAnUntouchedNewRowStaysAloneOrGoesWithUp)
{
    // Row 29 is the last of the 30, the only place where Down appends instead of moving.
    GoTo(29);
    Key(Qt::Key_Down);
    ASSERT_EQ(Table->State(), dsInsert);
    EXPECT_TRUE(Table->Appending());
    EXPECT_EQ(View.currentIndex().row(), 30);
    EXPECT_EQ(View.currentIndex().column(), 1) << "the column is kept";
    EXPECT_EQ(Shown(29), QStringLiteral("Konto 30"));
    Key(Qt::Key_Down);
    EXPECT_EQ(View.Model().rowCount(), 31) << "one untouched new row at a time";
    // Nothing was typed, so leaving the row discards it without a post; the count of posts below
    // stays at one for the typed row alone.
    Key(Qt::Key_Up);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(View.Model().rowCount(), 30);
    EXPECT_EQ(View.currentIndex().row(), 29);

    Key(Qt::Key_Down);
    // The new row starts in the Name column, so Left goes to the number first.
    Key(Qt::Key_Left);
    Type(QStringLiteral("50"));
    Key(Qt::Key_Tab);
    Type(QStringLiteral("Angehängt"));
    Key(Qt::Key_Down);   // posts the typed row and appends the next
    EXPECT_EQ(Stored(QStringLiteral("Angehängt")), 1);
    EXPECT_EQ(BeforePosts, 1);
    EXPECT_EQ(Table->State(), dsInsert);
    // The 30 original rows, the one just posted and the new pending one.
    EXPECT_EQ(View.Model().rowCount(), 32);
    ClickRow(3);   // leaving the untouched row drops it
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(View.Model().rowCount(), 31);
    EXPECT_EQ(FieldOf("Nr").AsInteger(), 4);
}

TEST_F(GridRows, TypingIntoAnEmptyGridStartsARow)
{
    Table->EmptyTable();
    ASSERT_EQ(View.Model().rowCount(), 0);
    Type(QStringLiteral("7"));
    ASSERT_EQ(Table->State(), dsInsert);
    ASSERT_EQ(View.Model().rowCount(), 1);
    // The first character both started the row and opened its cell, so the 3 has to join the 7.
    // The search for key 73 below fails if either is lost.
    Type(QStringLiteral("3"));
    Key(Qt::Key_Tab);
    Type(QStringLiteral("Erstes"));
    Key(Qt::Key_Return);
    Key(Qt::Key_Down);   // on the last row: post, and a new row after it
    EXPECT_EQ(Stored(QStringLiteral("Erstes")), 1);
    // Down also appended an empty row after the posted one. It is dropped here before the key
    // search moves the data set.
    Table->Cancel();
    ASSERT_TRUE(Table->FindKey({73}));
    EXPECT_EQ(FieldOf("Name").AsString(), QStringLiteral("Erstes"));
}

TEST_F(GridRows, CtrlDelDeletesTheCurrentRowAfterTheQuestion)
{
    GoTo(2);
    // Each answer is scripted before the key press. Cancel must leave the row stored, and only OK
    // removes it.
    ExpectQuestion(QStringLiteral("Cancel"), QStringLiteral("Datensatz löschen?"));
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Stored(QStringLiteral("Konto 3")), 1);
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Datensatz löschen?"));
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Stored(QStringLiteral("Konto 3")), 0);
    EXPECT_EQ(View.Model().rowCount(), 29);
    // The row after the deleted one moves up and becomes current, in the grid and in the data set
    // alike.
    EXPECT_EQ(Shown(View.currentIndex().row()), QStringLiteral("Konto 4"));
    EXPECT_EQ(FieldOf("Name").AsString(), QStringLiteral("Konto 4"));
}

TEST_F(GridRows, EscRevertsTheCellFirstAndThenDropsThePendingRow)
{
    GoTo(29);
    Key(Qt::Key_Down);
    Type(QStringLiteral("Weg"));
    Key(Qt::Key_Escape);
    EXPECT_EQ(Table->State(), dsInsert) << "the first Esc reverts the cell";
    Key(Qt::Key_Escape);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(View.Model().rowCount(), 30);

    GoTo(5);
    Type(QStringLiteral("Geändert"));
    // Return closes the editor and hands the text to the record, which is now in edit state but
    // not posted. With no editor open, a single Esc is enough to restore the whole row.
    Key(Qt::Key_Return);
    EXPECT_EQ(Table->State(), dsEdit);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Shown(5), QStringLiteral("Konto 6"));
    EXPECT_EQ(Stored(QStringLiteral("Geändert")), 0);
    EXPECT_EQ(BeforePosts, 0);
}

// In a dialog, Esc drops what the grid has pending and goes no further; with
// nothing pending it is the dialog's Esc and closes it.
TEST_F(GridRows, EscWithNothingPendingGoesOnToTheDialog)
{
    // The fixture's grid is detached so that only the grid in the dialog acts on the table.
    View.SetDataSource(nullptr);
    QDialog Dialog;
    // The dialog is the parent and deletes the grid with itself.
    auto* InDialog = new TDBGrid(&Dialog);
    InDialog->SetSelected({QStringLiteral("Nr\t4\tNr"), QStringLiteral("Name\t12\tName")});
    InDialog->SetDataSource(&Source);
    InDialog->resize(300, 300);
    Dialog.show();
    QApplication::setActiveWindow(&Dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    InDialog->setFocus();
    InDialog->setCurrentIndex(InDialog->model()->index(29, 1));
    Key(Qt::Key_Down);
    Type(QStringLiteral("Neu"));
    // Return closes the cell editor, so the next Esc concerns the pending row and not the cell.
    Key(Qt::Key_Return);
    ASSERT_EQ(Table->State(), dsInsert);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_TRUE(Dialog.isVisible()) << "the Esc that dropped the row does not close the dialog";
    EXPECT_EQ(Stored(QStringLiteral("Neu")), 0);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
    // The grid is detached while the dialog that owns it still exists.
    InDialog->SetDataSource(nullptr);
}

// A post the data set refuses keeps the user on the row with its text.
TEST_F(GridRows, ARowChangeRunsTheDataSetsPostChecksAndARefusalKeepsTheRow)
{
    // Rejects a row without a name by raising an error, which stops the post and is shown to the
    // user as a message.
    Table->BeforePost = [](TDataSet& D) {
        if (D.FieldByName(QStringLiteral("Name")).AsString().isEmpty())
            DatabaseError(QStringLiteral("Der Name fehlt."));
    };
    GoTo(29, 0);
    Key(Qt::Key_Down);
    Type(QStringLiteral("60"));
    Key(Qt::Key_Return);
    // The click tries to leave the row, which triggers the post. The refusal has to bring the grid
    // back to row 30 instead of letting it settle on row 10.
    ClickRow(10);
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Der Name fehlt.")});
    EXPECT_EQ(Table->State(), dsInsert);
    EXPECT_EQ(View.currentIndex().row(), 30) << "the grid stays on the row the data set stands on";
    EXPECT_EQ(Shown(30, 0), QStringLiteral("60"));

    // An error event that drops the row and goes on silently.
    Table->OnPostError = [](TDataSet& D, EDatabaseError&, TDataAction& Action) {
        // Cancelling inside the event removes the pending row, and daAbort ends the post without a
        // message. That is why the number of messages stays at one below.
        D.Cancel();
        Action = daAbort;
    };
    // Without the name check the post gets as far as the key check, where number 5 already belongs
    // to "Konto 5".
    Table->BeforePost = nullptr;
    GoTo(30, 0);
    Type(QStringLiteral("5"));   // a number the table holds: the key is violated
    Key(Qt::Key_Return);
    ClickRow(10);
    EXPECT_EQ(MsgTexts().size(), 1);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(View.Model().rowCount(), 30);
    // The row was dropped while the grid was moving, so what counts is that grid and data set
    // agree on the current record.
    EXPECT_EQ(Shown(View.currentIndex().row()), FieldOf("Name").AsString());
}

TEST_F(GridRows, NoKeyAddsOrDeletesRowsWhereTheGridOrItsDataMayNotChange)
{
    // Each entry pairs a lock with its undoing, so every round tests one obstacle alone. The table
    // is closed while its ReadOnly flag is changed and then opened again.
    const struct { const char* Name; std::function<void(GridRows&)> Lock, Unlock; } Locks[] = {
        {"read-only grid", [](GridRows& F) { F.View.SetReadOnly(true); }, [](GridRows& F) { F.View.SetReadOnly(false); }},
        {"data source without auto-edit", [](GridRows& F) { F.Source.AutoEdit = false; },
         [](GridRows& F) { F.Source.AutoEdit = true; }},
        {"read-only table",
         [](GridRows& F) {
             F.Table->Close();
             F.Table->ReadOnly = true;
             F.Table->Open();
         },
         [](GridRows& F) {
             F.Table->Close();
             F.Table->ReadOnly = false;
             F.Table->Open();
         }},
        {"grid without insert and delete",
         [](GridRows& F) {
             F.View.AllowInsert = false;
             F.View.AllowDelete = false;
         },
         [](GridRows& F) {
             F.View.AllowInsert = true;
             F.View.AllowDelete = true;
         }},
    };
    for (const auto& L : Locks) {
        SCOPED_TRACE(L.Name);
        L.Lock(*this);
        // On the last row all three keys would have an effect if allowed: Down appends, Insert
        // inserts and Ctrl+Del deletes.
        GoTo(29);
        Key(Qt::Key_Down);
        Key(Qt::Key_Insert);
        Key(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(View.Model().rowCount(), 30);
        L.Unlock(*this);
    }
    // Deleting is refused before the question, so the user is not asked about something that
    // cannot happen.
    ExpectNothingAsked();
}

TEST_F(GridRows, InAMultiSelectGridAClickSelectsOneCtrlTogglesAndShiftExtends)
{
    View.SetMultiSelect(true);
    // The selection model does not promise its rows in order, so they are sorted before
    // comparison.
    const auto Marked = [this] {
        QList<int> Rows;
        for (const QModelIndex& I : View.selectionModel()->selectedRows())
            Rows << I.row();
        std::sort(Rows.begin(), Rows.end());
        return Rows;
    };
    ClickRow(2);
    ClickRow(5);
    EXPECT_EQ(Marked(), QList<int>{5}) << "a plain click selects the row alone";
    ClickRow(7, Qt::ControlModifier);
    EXPECT_EQ(Marked(), (QList<int>{5, 7}));
    ClickRow(5, Qt::ControlModifier);
    EXPECT_EQ(Marked(), QList<int>{7});
    ClickRow(3);
    EXPECT_EQ(Marked(), QList<int>{3});
    // The range starts at row 3, the last plain click, and includes both ends.
    ClickRow(6, Qt::ShiftModifier);
    EXPECT_EQ(Marked(), (QList<int>{3, 4, 5, 6}));
    EXPECT_EQ(FieldOf("Nr").AsInteger(), 7) << "the data set stands on the row clicked last";
    // One bookmark for each marked row, 3 to 6.
    const std::vector<TBookmark> Marks = View.SelectedBookmarks();
    ASSERT_EQ(Marks.size(), 4u);
}

}  // namespace
