// The library's combo box: incremental search with completion, refusal of
// unknown texts, the cancel rule and deferred index changes of the open list,
// the list's placement, its focus, and the data-aware variant.
#include "lib/jximports/controls/JXCombos.h"

#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// The order matters to the tests: Birne stands before Banane, so "b" finds index 1 and "ba" moves
// on to index 2. It is also unsorted, which lets SetSorted show an effect.
const QStringList Fruit{QStringLiteral("Apfel"), QStringLiteral("Birne"), QStringLiteral("Banane")};

// A window with the combo under test and a second edit to leave it for. It starts with the combo
// focused, no item chosen, completion on and the list not opening by itself; the counters record
// the combo's events.
struct Form {
    QWidget W;
    TJXComboBox* C;
    QLineEdit* Other;
    int IndexChanges = 0, Exits = 0;
    Form()
    {
        Pin(W);
        C = new TJXComboBox(&W);
        C->setGeometry(10, 10, 120, 21);
        C->SetItems(Fruit);
        C->SetAutoSearch(true);
        C->SetAutoDropDown(false);
        // The handlers are attached after SetItems, so filling the list cannot count as a change.
        C->OnIndexChange = [this](QObject*) { ++IndexChanges; };
        C->OnExit = [this](QObject*) { ++Exits; };
        Other = new QLineEdit(&W);
        Other->setGeometry(10, 40, 120, 21);
        W.resize(200, 100);
        W.show();
        QApplication::setActiveWindow(&W);
        Focus(C);
    }
    // Closes an open list while the combo still exists; W deletes it right after this body, when
    // the members are destroyed.
    ~Form() { C->CloseUp(); }
    // Moves the focus as the Tab key would and runs the event loop once, so that a combo that
    // refuses to be left has its focus back before the caller checks.
    static void Focus(QWidget* Target)
    {
        Target->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    void Type(const QString& Keys) { QTest::keyClicks(C, Keys); }
    void Key(Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) { QTest::keyClick(C, K, M); }
    // The place where typing goes on. With a completed tail selected that is the start of the
    // selection, as cursorPosition may stand at its other end: "Banane" with "anane" selected
    // gives 1.
    int Caret() const { return C->hasSelectedText() ? C->selectionStart() : C->cursorPosition(); }
};

}  // namespace

TEST(TJXComboBox, TypingCompletesTheFirstItemAndSelectsTheCompletedTail)
{
    Form F;
    F.Type(QStringLiteral("b"));
    EXPECT_EQ(F.C->text(), QStringLiteral("Birne"));
    EXPECT_EQ(F.C->selectedText(), QStringLiteral("irne"));
    EXPECT_EQ(F.C->ItemIndex(), 1);
    // The key replaces the selected "irne", which leaves "Ba". Birne no longer matches, so the
    // search moves on to Banane. Each of the two keys changes the index once, hence the count of
    // 2.
    F.Type(QStringLiteral("a"));
    EXPECT_EQ(F.C->text(), QStringLiteral("Banane"));
    EXPECT_EQ(F.C->selectedText(), QStringLiteral("nane"));
    EXPECT_EQ(F.C->ItemIndex(), 2);
    EXPECT_EQ(F.IndexChanges, 2);
}

TEST(TJXComboBox, TheSearchWrapsFromTheChosenItemToTheStart)
{
    Form F;
    // Starts at Birne. Apfel lies before it, so the search has to pass the end of the list and
    // begin again at 0. Selecting all lets the key replace the text.
    F.C->SetItemIndex(1);
    F.C->selectAll();
    F.Type(QStringLiteral("a"));
    EXPECT_EQ(F.C->text(), QStringLiteral("Apfel"));
    EXPECT_EQ(F.C->selectedText(), QStringLiteral("pfel"));
    EXPECT_EQ(F.C->ItemIndex(), 0);
}

TEST(TJXComboBox, AnUnknownTextWithoutNewItemsBeepsSelectsAllAndCannotBeLeft)
{
    Form F;
    F.C->SetAllowNewItems(false);
    // No fruit begins with x, and new items are not allowed: the text stays but is selected whole,
    // so the next key overwrites it.
    F.Type(QStringLiteral("x"));
    ExpectBeep(TBeepKind::Plain);
    EXPECT_EQ(F.C->text(), QStringLiteral("x"));
    EXPECT_EQ(F.C->selectedText(), QStringLiteral("x"));
    EXPECT_EQ(F.C->ItemIndex(), -1);
    // Taken as a base, so that the last check can demand exactly one more beep for the attempt to
    // leave.
    const int Beeps = int(MsgLog().size());
    Form::Focus(F.Other);
    EXPECT_TRUE(F.C->hasFocus());
    EXPECT_EQ(F.C->selectedText(), QStringLiteral("x"));
    // A refused leaving is no exit: the handler must not run while the combo keeps the focus.
    EXPECT_EQ(F.Exits, 0);
    EXPECT_EQ(int(MsgLog().size()), Beeps + 1);
}

TEST(TJXComboBox, LeavingTakesAnItemInAnyCaseANewTextOrAnEmptyOne)
{
    Form F;
    // The item is found regardless of case, and the text then takes the item's own spelling.
    F.C->setText(QStringLiteral("bANANE"));
    Form::Focus(F.Other);
    EXPECT_EQ(F.C->ItemIndex(), 2);
    EXPECT_EQ(F.C->text(), QStringLiteral("Banane"));
    EXPECT_EQ(F.Exits, 1);

    Form::Focus(F.C);
    // Sorting moves Banane before Birne. New items are allowed by default here, so leaving with
    // Kirsche adds it to the list, at its sorted place 3, and chooses it.
    F.C->SetSorted(true);
    F.C->setText(QStringLiteral("Kirsche"));
    Form::Focus(F.Other);
    EXPECT_EQ(F.C->Items(), (QStringList{QStringLiteral("Apfel"), QStringLiteral("Banane"),
                                         QStringLiteral("Birne"), QStringLiteral("Kirsche")}));
    EXPECT_EQ(F.C->ItemIndex(), 3);

    Form::Focus(F.C);
    // An empty text is neither looked up nor added: the index becomes -1 and the combo can be
    // left, which makes the third exit.
    F.C->setText(QString());
    Form::Focus(F.Other);
    EXPECT_EQ(F.C->ItemIndex(), -1);
    EXPECT_EQ(F.Exits, 3);

    // The new-item handler decides.
    Form::Focus(F.C);
    QStringList Asked;
    // Setting Accept to false turns the text down. It is then treated like an unknown text where
    // new items are not allowed: the focus stays and the list keeps its four items.
    F.C->OnNewItem = [&](QObject*, const QString& S, bool& Accept) {
        Asked << S;
        Accept = false;
    };
    F.C->setText(QStringLiteral("Quitte"));
    Form::Focus(F.Other);
    EXPECT_EQ(Asked, QStringList{QStringLiteral("Quitte")});
    EXPECT_TRUE(F.C->hasFocus());
    EXPECT_EQ(F.C->Items().size(), 4);
}

TEST(TJXComboBox, CancellingTheOpenListRestoresTheItem)
{
    Form F;
    F.C->SetAllowCancel(true);
    F.C->SetItemIndex(0);
    // Alt+Down opens the list without moving the choice; the plain Down after it goes from 0 to 1,
    // in the combo and in its list together.
    F.Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(F.C->DroppedDown());
    F.Key(Qt::Key_Down);
    EXPECT_EQ(F.C->ItemIndex(), 1);
    EXPECT_EQ(F.C->List()->ItemIndex(), 1);
    F.Key(Qt::Key_Escape);
    EXPECT_FALSE(F.C->DroppedDown());
    EXPECT_FALSE(F.C->List()->isVisible());
    // Esc goes back to the item that was chosen when the list opened, in index and text.
    EXPECT_EQ(F.C->ItemIndex(), 0);
    EXPECT_EQ(F.C->text(), QStringLiteral("Apfel"));
}

// With AllowCancel a text typed over the item survives Enter and leaving;
// only Esc cancels it.
TEST(TJXComboBox, ATypedTextIsKeptOnEnterAndLeavingAndOnlyEscCancelsIt)
{
    enum class TEnd { Enter, Leave, Esc };
    const struct {
        TEnd End;
        const char* Expected;
    } Cases[] = {{TEnd::Enter, "Kirsche"}, {TEnd::Leave, "Kirsche"}, {TEnd::Esc, "Apfel"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(int(C.End));
        Form F;
        // Without the search the typed word is not completed. Kirsche is no item, so this is
        // purely about the text in the edit and not about a chosen row.
        F.C->SetAutoSearch(false);
        F.C->SetAutoDropDown(true);
        F.C->SetAllowCancel(true);
        F.C->SetItemIndex(0);
        F.C->selectAll();
        F.Type(QStringLiteral("Kirsche"));
        // Typing has to have opened the list, since the cases differ in how the open list is
        // closed. Otherwise the test would prove nothing about it.
        ASSERT_TRUE(F.C->DroppedDown());
        ASSERT_EQ(F.C->text(), QStringLiteral("Kirsche"));
        if (C.End == TEnd::Enter)
            F.Key(Qt::Key_Return);
        else if (C.End == TEnd::Esc)
            F.Key(Qt::Key_Escape);
        else
            Form::Focus(F.Other);
        EXPECT_FALSE(F.C->DroppedDown());
        EXPECT_EQ(F.C->text(), QString::fromLatin1(C.Expected));
    }
}

// With AllowCancel an item found by typing or chosen with the arrow keys in
// the open list went back to the old item when the user left with Tab,
// without a word. Leaving keeps the choice; Esc still takes it back.
TEST(TJXComboBox, WithAllowCancelLeavingKeepsTheItemChosenWhileTheListWasOpen)
{
    // The two ways to an item: Suche types the start of its name, Pfeil uses the arrow keys in the
    // open list. Each is ended once with Tab, which keeps the item, and once with Esc, which
    // returns to Apfel.
    enum class TWahl { Suche, Pfeil };
    const struct {
        const char* Fall;
        TWahl Wahl;
        Qt::Key Ende;
        const char* Danach;
    } Faelle[] = {
        {"typed Bir, Tab", TWahl::Suche, Qt::Key_Tab, "Birne"},
        {"Down twice in the open list, Tab", TWahl::Pfeil, Qt::Key_Tab, "Banane"},
        {"typed Bir, Esc", TWahl::Suche, Qt::Key_Escape, "Apfel"},
        {"Down twice in the open list, Esc", TWahl::Pfeil, Qt::Key_Escape, "Apfel"},
    };
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Fall);
        Form F;
        // Lets typing open the list by itself; the arrow-key cases open it with Alt+Down. Both
        // reach the end key with the list open, which the ASSERT below makes sure of.
        F.C->SetAutoDropDown(true);
        F.C->SetAllowCancel(true);
        F.C->SetItemIndex(0);
        F.C->selectAll();
        if (Fall.Wahl == TWahl::Suche) {
            F.Type(QStringLiteral("Bir"));
            ASSERT_EQ(F.C->text(), QStringLiteral("Birne"));
        } else {
            F.Key(Qt::Key_Down, Qt::AltModifier);
            // Two steps from Apfel at 0 lead over Birne to Banane at 2.
            F.Key(Qt::Key_Down);
            F.Key(Qt::Key_Down);
            ASSERT_EQ(F.C->text(), QStringLiteral("Banane"));
        }
        ASSERT_TRUE(F.C->DroppedDown());
        F.Key(Fall.Ende);
        QApplication::processEvents();
        if (Fall.Ende == Qt::Key_Tab) {
            EXPECT_TRUE(F.Other->hasFocus());
        }
        EXPECT_FALSE(F.C->DroppedDown());
        EXPECT_EQ(F.C->text(), QString::fromLatin1(Fall.Danach));
        // Index and text must agree. A combo that restored just one of the two would pass the text
        // check alone.
        EXPECT_EQ(F.C->ItemIndex(), F.C->Items().indexOf(QString::fromLatin1(Fall.Danach)));
    }
}

TEST(TJXComboBox, IndexChangesWhileOpenAreReportedAtClosingUnlessAskedForEach)
{
    for (bool EachKey : {false, true}) {
        SCOPED_TRACE(EachKey);
        Form F;
        F.C->SetDropDownChangeEvent(EachKey);
        F.C->DropDown();
        // Counting begins with the list open, so anything reported before does not matter.
        F.IndexChanges = 0;
        // From no choice the two keys go to 0 and then to 1. Without the property both steps are
        // held back and closing reports them as one change; with it each is reported at once, and
        // closing adds no third.
        F.Key(Qt::Key_Down);
        F.Key(Qt::Key_Down);
        EXPECT_EQ(F.IndexChanges, EachKey ? 2 : 0);
        F.Key(Qt::Key_Return);
        EXPECT_FALSE(F.C->DroppedDown());
        EXPECT_EQ(F.IndexChanges, EachKey ? 2 : 1);
        EXPECT_EQ(F.C->ItemIndex(), 1);
        EXPECT_EQ(F.C->selectedText(), QStringLiteral("Birne"));
    }
}

TEST(TJXComboBox, TheListOpensUnderTheComboOrAboveItAtTheBottomOfTheScreen)
{
    Form F;
    const QRect Avail = F.W.screen()->availableGeometry();
    F.C->DropDown();
    const int H = F.C->List()->ItemHeight();
    // The list starts right at the combo's lower left corner and has its width. Its height is
    // three rows plus 2 pixels for the frame.
    EXPECT_EQ(F.C->List()->geometry(),
              QRect(F.C->mapToGlobal(QPoint(0, F.C->height())), QSize(120, 3 * H + 2)));
    F.C->CloseUp();

    // Leaves too little room below: the combo ends 31 pixels under the window's top (10 + 21),
    // which without a title bar is about 10 pixels above the bottom of the usable screen.
    F.W.move(Avail.left() + 5, Avail.bottom() - 40);
    QApplication::processEvents();
    const int ComboTop = F.C->mapToGlobal(QPoint(0, 0)).y();
    // A precondition, not a result: if one row and the frame still fitted below, the test would
    // not force the list upwards. The 1 is added because QRect's bottom is the last line inside
    // it.
    ASSERT_LT(Avail.bottom() + 1 - (ComboTop + F.C->height()), H + 2) << "no room below";
    F.C->DropDown();
    const QRect L = F.C->List()->geometry();
    // The list ends on the line just above the combo, and it keeps its full height there instead
    // of being cut.
    EXPECT_EQ(L.bottom() + 1, ComboTop);
    EXPECT_EQ(L.height(), 3 * H + 2);
    SaveForReview(F.C->List()->grab().toImage(), QStringLiteral("combo_list_above"));
}

TEST(TJXComboBox, TheOpenListNeverTakesTheFocus)
{
    Form F;
    F.C->SetAutoDropDown(true);
    F.Form::Focus(F.Other);
    Form::Focus(F.C);
    F.Type(QStringLiteral("b"));
    ASSERT_TRUE(F.C->DroppedDown());
    // An activation caused by showing the list would arrive as an event, so the queue is emptied
    // before the focus is checked.
    QApplication::processEvents();
    EXPECT_TRUE(F.C->List()->isVisible());
    // Two guards of Qt's: the window flag keeps the list from being given the focus, the attribute
    // keeps the showing itself from activating it.
    EXPECT_TRUE(F.C->List()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(F.C->List()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(QApplication::focusWidget(), F.C);
    // A click in the list chooses the item, and the focus stays.
    QTest::mouseClick(F.C->List(), Qt::LeftButton, Qt::NoModifier,
                      F.C->List()->ItemRect(2).center());
    EXPECT_FALSE(F.C->DroppedDown());
    EXPECT_EQ(F.C->ItemIndex(), 2);
    EXPECT_EQ(QApplication::focusWidget(), F.C);
}

TEST(TJXComboBox, SearchKeysLeaveTextCaretSelectionAndIndex)
{
    // One case: Before brings a fresh form into the starting state, Keys does the step under test,
    // and the remaining fields are what the combo must show afterwards.
    struct Row {
        const char* Name;
        std::function<void(Form&)> Before;
        std::function<void(Form&)> Keys;
        QString Text;
        // Compared with Form::Caret, so for a completed text it is the start of the selected tail.
        int Caret;
        QString Selected;
        int Index;
    };
    // After "ba" the edit holds "Banane" with "nane" selected. Backspace widens the selection to
    // "anane" and keeps index 2 instead of searching for "B", which would find Birne. Delete
    // removes the tail and leaves "Ba", with the item's capital, still at index 2. In the middle,
    // deleting the n at position 2 gives "Baane", which no item matches, so the index is -1. The
    // pasted "bIRNE" chooses Birne but keeps its own spelling.
    const Row Rows[] = {
        {"backspace over the completion gives it one more character",
         [](Form& F) { F.Type(QStringLiteral("ba")); }, [](Form& F) { F.Key(Qt::Key_Backspace); },
         QStringLiteral("Banane"), 1, QStringLiteral("anane"), 2},
        {"backspace at the end keeps the item with the shorter text",
         [](Form& F) { F.C->SetItemIndex(0); F.C->setCursorPosition(5); },
         [](Form& F) { F.Key(Qt::Key_Backspace); }, QStringLiteral("Apfe"), 4, QString(), 0},
        {"delete in the middle that matches nothing",
         [](Form& F) { F.C->SetItemIndex(2); F.C->setCursorPosition(2); },
         [](Form& F) { F.Key(Qt::Key_Delete); }, QStringLiteral("Baane"), 2, QString(), -1},
        {"delete of the completion keeps the typed text",
         [](Form& F) { F.Type(QStringLiteral("ba")); }, [](Form& F) { F.Key(Qt::Key_Delete); },
         QStringLiteral("Ba"), 2, QString(), 2},
        {"delete at the end does nothing",
         [](Form& F) { F.C->SetItemIndex(1); F.C->setCursorPosition(5); },
         [](Form& F) { F.Key(Qt::Key_Delete); }, QStringLiteral("Birne"), 5, QString(), 1},
        {"paste of an item in another case chooses it",
         [](Form& F) { QApplication::clipboard()->setText(QStringLiteral("bIRNE")); F.C->clear(); },
         [](Form& F) { F.Key(Qt::Key_V, Qt::ControlModifier); }, QStringLiteral("bIRNE"), 5, QString(), 1},
        {"a new text with new items allowed moves the caret on",
         [](Form& F) { F.Type(QStringLiteral("bi")); }, [](Form& F) { F.Type(QStringLiteral("x")); },
         QStringLiteral("Bix"), 3, QString(), -1},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        // A new form for each row, so no text, index or selection carries over from the row
        // before.
        Form F;
        R.Before(F);
        R.Keys(F);
        EXPECT_EQ(F.C->text(), R.Text);
        EXPECT_EQ(F.Caret(), R.Caret);
        EXPECT_EQ(F.C->selectedText(), R.Selected);
        EXPECT_EQ(F.C->ItemIndex(), R.Index);
    }
}

TEST(TJXComboBox, TheIndexIsLimitedToTheItemsAndAnEmptyListLeavesNoText)
{
    Form F;
    // Too large an index ends at the last item, 2; one below zero means no choice, which also
    // clears the text.
    F.C->SetItemIndex(7);
    EXPECT_EQ(F.C->ItemIndex(), 2);
    F.C->SetItemIndex(-5);
    EXPECT_EQ(F.C->ItemIndex(), -1);
    EXPECT_EQ(F.C->text(), QString());
    F.C->SetItemIndex(1);
    // Emptying the list takes away the chosen Birne along with its text. The data-aware combo
    // differs here: it goes on showing its field's text.
    F.C->SetItems({});
    EXPECT_EQ(F.C->ItemIndex(), -1);
    EXPECT_EQ(F.C->text(), QString());
}

TEST(TJXDropDownList, HitTestScrollsAndPaintsTheSelectedItemInHighlight)
{
    Form F;
    QStringList Many;
    // Twenty items, "Zahn 11" to "Zahn 30", more than the eight rows the list shows at once. The
    // scroll bar's end is therefore 20 - 8 = 12 and its page 8.
    for (int I = 0; I < 20; ++I)
        Many << QStringLiteral("Zahn %1").arg(I + 11);
    F.C->SetItems(Many);
    F.C->DropDown();
    TJXDropDownList* L = F.C->List();
    const int H = L->ItemHeight();
    EXPECT_EQ(L->height(), 8 * H + 2);
    EXPECT_TRUE(L->ScrollBar()->isVisible());
    EXPECT_EQ(L->ScrollBar()->maximum(), 12);
    EXPECT_EQ(L->ScrollBar()->pageStep(), 8);
    // H + 1 lies in the second row. Above the first row the flag decides: true answers -1 for a
    // miss, false gives the nearest item, 0.
    EXPECT_EQ(L->ItemAtPos(5, H + 1, true), 1);
    EXPECT_EQ(L->ItemAtPos(5, -3, true), -1);
    EXPECT_EQ(L->ItemAtPos(5, -3, false), 0);
    // A page is the list's height in items; from no choice the first lands on 7.
    F.Key(Qt::Key_PageDown);
    EXPECT_EQ(L->ItemIndex(), 7);
    EXPECT_EQ(L->TopIndex(), 0);
    // One page on from 7 is 15. To show it as the last of eight rows the list scrolls until row 8
    // is on top, and the combo's own index follows.
    F.Key(Qt::Key_PageDown);
    EXPECT_EQ(L->ItemIndex(), 15);
    EXPECT_EQ(L->TopIndex(), 8);
    EXPECT_EQ(F.C->ItemIndex(), 15);
    const QImage I = L->grab().toImage();
    const QRect Item = L->ItemRect(15);
    // Both probes are at the right end of a row: the first in the chosen item 15, the second one
    // row higher in item 14, which has to keep the plain background.
    EXPECT_EQ(At(I, Item.right() - 1, Item.center().y()), L->palette().color(QPalette::Highlight));
    EXPECT_EQ(At(I, Item.right() - 1, Item.center().y() - H), Base);
    SaveForReview(I, QStringLiteral("combo_list_open"));
}

// ---- data-aware combo -----------------------------------------------------------

namespace {

// A one-record table in the test engine with a combo bound to its string field. Control, source
// and table form a chain: the combo listens to Source, and Source passes on Table.
class DBCombo : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftInteger);
        F.Add(QStringLiteral("Obst"), ftString, 20);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("OBST.DB"), F, I);
        Table = OpenTable(QStringLiteral("OBST"));
        // Written in lower case on purpose of the checks below: the field's "birne" differs from
        // the item "Birne", so they can tell whether the combo shows the field's text or the
        // item's.
        Table->AppendRecord({1, QStringLiteral("birne")});
        Table->First();
        Source.SetDataSet(Table.get());
        Pin(W);
        Combo = new TJXDBComboBox(&W);
        Combo->setGeometry(0, 0, 160, 21);
        Combo->SetItems(Fruit);
        Combo->SetAutoDropDown(false);
        Combo->SetDataSource(&Source);
        Combo->SetDataField(QStringLiteral("Obst"));
        Other = new QLineEdit(&W);
        Other->setGeometry(0, 30, 160, 21);
        W.resize(170, 60);
        W.show();
        QApplication::setActiveWindow(&W);
    }
    void TearDown() override
    {
        // Taken down from the control to the engine: the combo goes while its source exists, the
        // source lets go of the table, and the table closes before the engine does. Deleting the
        // combo also removes it from W, which would otherwise delete it later.
        delete Combo;
        Source.SetDataSet(nullptr);
        Table.reset();
        EngineFixture::TearDown();
    }

    std::unique_ptr<TTable> Table;
    TDataSource Source;
    QWidget W;
    TJXDBComboBox* Combo = nullptr;
    QLineEdit* Other = nullptr;
};

}  // namespace

TEST_F(DBCombo, TheFieldsTextPicksTheItemAndAChosenItemIsPosted)
{
    // The item is found regardless of case, yet the edit shows the text just as the field holds
    // it.
    EXPECT_EQ(Combo->ItemIndex(), 1);
    EXPECT_EQ(Combo->text(), QStringLiteral("birne"));
    Combo->setFocus();
    QApplication::processEvents();
    QTest::keyClick(Combo, Qt::Key_Down);
    // Choosing an item with a key puts the record into edit by itself; nobody called Edit.
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Combo->ItemIndex(), 2);
    EXPECT_EQ(Combo->text(), QStringLiteral("Banane"));
    Table->Post();
    // A second table reads the record afresh, so the check sees what Post stored and not what the
    // first table still holds.
    auto Reader = OpenTable(QStringLiteral("OBST"));
    Reader->First();
    EXPECT_EQ(Reader->FieldByName(QStringLiteral("Obst")).AsString(), QStringLiteral("Banane"));
}

TEST_F(DBCombo, ADataChangeWhileTheListIsOpenIsIgnored)
{
    Combo->setFocus();
    QApplication::processEvents();
    Combo->DropDown();
    Table->Edit();
    // Changes the field behind the open list. The combo stays on Birne at 1 and follows once the
    // list is closed and the record posted. Index 0 at the end also shows that closing did not put
    // the old item back over Apfel.
    Table->FieldByName(QStringLiteral("Obst")).SetAsString(QStringLiteral("Apfel"));
    EXPECT_EQ(Combo->ItemIndex(), 1);
    Combo->CloseUp();
    Table->Post();
    EXPECT_EQ(Combo->ItemIndex(), 0);
}

// Before, new items re-applied the index as a change: OnIndexChange fired,
// and the data-aware combo put its record into edit and marked it modified.
TEST_F(DBCombo, NewItemsThatKeepTheIndexReportNoChangeAndLeaveTheRecordAlone)
{
    int Changes = 0;
    Combo->OnIndexChange = [&Changes](QObject*) { ++Changes; };
    // Birne is at 1 again, spelt differently. The edit must take neither the new item's spelling
    // nor report a change, as the record has not moved.
    Combo->SetItems({QStringLiteral("Apfel"), QStringLiteral("BIRNE"), QStringLiteral("Kirsche")});
    EXPECT_EQ(Combo->ItemIndex(), 1);
    EXPECT_EQ(Combo->text(), QStringLiteral("birne")) << "the field's text, as a data change shows it";
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Table->State(), dsBrowse);
}

// A list too short for the index clamped it to the last item, put the record
// into edit and marked it changed: the next save wrote that item over the
// field. The field's text stays shown, without an index, and the record is
// left alone; a choice the user made and that is not yet in the record
// survives new items as well.
TEST_F(DBCombo, AShorterListLeavesTheRecordAndTheTextShown)
{
    int Changes = 0;
    Combo->OnIndexChange = [&Changes](QObject*) { ++Changes; };
    // The one remaining item is not the field's value, so the index is -1 while the text stays.
    Combo->SetItems({QStringLiteral("Apfel")});
    EXPECT_EQ(Combo->ItemIndex(), -1);
    EXPECT_EQ(Combo->text(), QStringLiteral("birne"));
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Table->State(), dsBrowse);
    // Saves the record through another field. The combo shows no item at this point, and the post
    // must not carry that emptiness, or Apfel, into Obst.
    Table->Edit();
    Table->FieldByName(QStringLiteral("Nr")).SetAsInteger(1);
    Table->Post();
    auto Reader = OpenTable(QStringLiteral("OBST"));
    Reader->First();
    EXPECT_EQ(Reader->FieldByName(QStringLiteral("Obst")).AsString(), QStringLiteral("birne"));

    Combo->SetItems(Fruit);
    Combo->setFocus();
    QApplication::processEvents();
    QTest::keyClick(Combo, Qt::Key_Down);
    ASSERT_EQ(Combo->text(), QStringLiteral("Banane"));
    // The user's unsaved Banane was at 2 and is now at 0: the choice is found again by its text
    // and not by its old position.
    Combo->SetItems({QStringLiteral("Banane"), QStringLiteral("Kirsche")});
    EXPECT_EQ(Combo->ItemIndex(), 0);
    EXPECT_EQ(Combo->text(), QStringLiteral("Banane"));
    // Leaving the combo brings the chosen item into the field. Cancel then drops the edit, so the
    // stored record keeps its value.
    Other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Obst")).AsString(), QStringLiteral("Banane"));
    Table->Cancel();
}

// A read-only combo showed the next item on Up and Down, though the record
// kept its value; with the record in edit (another control typed) the item
// even reached the field.
TEST_F(DBCombo, AReadOnlyComboKeepsItsItemOnUpAndDown)
{
    Combo->SetReadOnly(true);
    // Run first with the record at rest and then in edit, as the second state is the one in which
    // a changed item could get into the field without the combo starting an edit.
    for (bool ImEdit : {false, true}) {
        SCOPED_TRACE(ImEdit);
        if (ImEdit)
            Table->Edit();
        Combo->setFocus();
        QApplication::processEvents();
        // Checked after each key, since a Down followed by an Up could cancel each other out and
        // hide a movement.
        for (Qt::Key Taste : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Down}) {
            QTest::keyClick(Combo, Taste);
            EXPECT_EQ(Combo->text(), QStringLiteral("birne"));
        }
        // Leaving is the moment when a combo hands its text to the field, so the field is checked
        // after that.
        Other->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(Table->FieldByName(QStringLiteral("Obst")).AsString(), QStringLiteral("birne"));
        EXPECT_EQ(Table->State(), ImEdit ? dsEdit : dsBrowse);
    }
    Table->Cancel();
}

// A string field limits the typing to its size; binding another field must
// not keep the first field's limit, while a limit the form set stays.
TEST_F(DBCombo, TheMaxLengthFollowsTheBoundStringFieldUnlessTheFormSetOne)
{
    // The 20 is the size the fixture gave the field Obst. Nr is an integer field without such a
    // limit, so the edit goes back to 32767, Qt's default for a line edit.
    EXPECT_EQ(Combo->maxLength(), 20);
    Combo->SetDataField(QStringLiteral("Nr"));
    EXPECT_EQ(Combo->maxLength(), 32767) << "the string field's limit is given back";
    // Set by hand while Nr is bound. Binding Obst again must then leave the 5 alone and not raise
    // it to the field's 20.
    Combo->setMaxLength(5);
    Combo->SetDataField(QStringLiteral("Obst"));
    EXPECT_EQ(Combo->maxLength(), 5) << "the form's own limit stays";
}

TEST(ComboReview, AComboOpenBelowAndAbove)
{
    for (bool Above : {false, true}) {
        Form F;
        F.C->SetItemIndex(1);
        F.W.resize(200, 160);
        const QRect Avail = F.W.screen()->availableGeometry();
        // Near the bottom edge the list has to open upwards; 100 pixels below the top there is
        // room for it underneath.
        if (Above)
            F.W.move(Avail.left() + 5, Avail.bottom() - 40);
        else
            F.W.move(Avail.left() + 5, Avail.top() + 100);
        QApplication::processEvents();
        F.C->DropDown();
        // The form and the list window in one picture, around both.
        const QRect Form(F.W.mapToGlobal(QPoint(0, 0)), F.W.size());
        const QRect List = F.C->List()->geometry();
        // The smallest rectangle around both windows. The picture gets its size, and magenta fills
        // whatever neither window covers.
        const QRect All = Form | List;
        QImage I(All.size(), QImage::Format_ARGB32);
        I.fill(Qt::magenta);
        QPainter P(&I);
        // Both windows are placed in screen coordinates; subtracting the corner of All turns these
        // into places in the picture. The list is a window of its own, so rendering the form does
        // not include it.
        P.drawImage(Form.topLeft() - All.topLeft(), Render(F.W));
        P.drawImage(List.topLeft() - All.topLeft(), F.C->List()->grab().toImage());
        // The painter has to be finished with the image before it is saved.
        P.end();
        EXPECT_TRUE(QFile::exists(SaveForReview(I, Above ? QStringLiteral("combo_open_above")
                                                         : QStringLiteral("combo_open_below"))));
    }
}
