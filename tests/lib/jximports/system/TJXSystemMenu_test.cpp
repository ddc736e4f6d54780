// The window menu rebuilt from a popup's items, its shortcut search, and the
// menu on a shown form opened with Alt+Space.
#include "lib/jximports/system/TJXSystemMenu.h"

#include "tests/support/RenderCheck.h"

#include <QActionGroup>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Checks how a window menu is put together from standard entries and a popup's own items, how a
// key press finds its item, and how the menu behaves on a real form. The build tests call
// BuildSystemMenu directly and compare its entry list, flattened to strings by Shown, with the
// expected order. The shortcut test calls CheckShortCut on a menu with a sub-menu. The
// SystemMenuOnForm tests fill a menu, call Loaded, show the form and open the window menu with
// Alt+Space.
const QString Restore = QStringLiteral("Wiederherstellen");
const QString Move = QStringLiteral("Verschieben");
const QString Size = QStringLiteral("Größe ändern");
const QString Minimize = QStringLiteral("Minimieren");
const QString Maximize = QStringLiteral("Maximieren");
// The tab separates the caption from its key, and comparisons and look-ups need the whole text
// including it.
const QString Close = QStringLiteral("Schließen\tAlt+F4");
const QString Bar = QStringLiteral("-");

// The entries as the menu shows them: texts, "-" for a separator, a popup as
// its caption followed by its entries in brackets.
QStringList Shown(const QList<TJXSMEntry>& Entries)
{
    // Recurses into popups, so nested entries appear in their brackets: a popup "Ansicht" with two
    // children gives "Ansicht[Klein|Groß]" plus whatever tabs and keys the children carry.
    QStringList Lines;
    for (const TJXSMEntry& Entry : Entries) {
        if (Entry.Kind == TJXSMEntry::ekSeparator)
            Lines << Bar;
        else if (Entry.Kind == TJXSMEntry::ekPopup)
            Lines << Entry.Text + QLatin1Char('[') + Shown(Entry.Children).join(QLatin1Char('|')) + QLatin1Char(']');
        else
            Lines << Entry.Text;
    }
    return Lines;
}

// Adds an item and stores the tag that decides its place in the window menu. The action belongs to
// Menu, so the caller must not delete it.
QAction* Item(QMenu& Menu, const QString& Caption, int Tag = 0)
{
    QAction* Action = Menu.addAction(Caption);
    SetMenuItemTag(Action, Tag);
    return Action;
}

}  // namespace

TEST(TJXSystemMenuBuild, StandardEntriesFollowVisibleItemsWithTheSeparatorRule)
{
    // No own items are passed, so the rows show the separator rule alone: it stands before Close
    // only if at least one other entry is shown above it.
    const struct {
        const char* Name;
        TJXSMVisItems Visible;
        QStringList Expected;
    } Rows[] = {
        {"all six", TJXSMVisItems::All(), {Restore, Move, Size, Minimize, Maximize, Bar, Close}},
        {"Close alone has no separator", {miClose}, {Close}},
        {"hiding Close removes the separator", {miRestore, miMove, miSize, miMinimize, miMaximize},
         {Restore, Move, Size, Minimize, Maximize}},
        {"one entry besides Close keeps it", {miMinimize, miClose}, {Minimize, Bar, Close}},
        {"none", {}, {}},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(Shown(BuildSystemMenu({}, Row.Visible, alToForm)), Row.Expected);
    }
}

TEST(TJXSystemMenuBuild, ItemsArePlacedByTheirTagWithTheFallbacks)
{
    // Two items carry tag 0, the first and the last, to show that items with the same tag keep
    // their popup order.
    QMenu Popup;
    Item(Popup, QStringLiteral("A0"), 0);
    Item(Popup, QStringLiteral("B1"), 1);
    Item(Popup, QStringLiteral("C2"), 2);
    Item(Popup, QStringLiteral("D3"), 3);
    Item(Popup, QStringLiteral("E7"), 7);
    Item(Popup, QStringLiteral("F0"), 0);
    // An own item without a shortcut still ends in the tab that would precede the key. E7 has no
    // constant here because its tag gives it no place in the menu.
    const QString A = QStringLiteral("A0\t"), B = QStringLiteral("B1\t"), C = QStringLiteral("C2\t"),
                  D = QStringLiteral("D3\t"), F = QStringLiteral("F0\t");
    // With Close hidden there is nothing to stand before or after, so tags 0, 1 and 2 are appended
    // in popup order: A, B, C, F. With only Close shown there is no separator, so A, B and F all
    // land before Close and C after it.
    const struct {
        const char* Name;
        TJXSMVisItems Visible;
        QStringList Expected;
    } Rows[] = {
        {"all standard entries: 0 above the separator, 1 before Close, 2 after it, 3 on top, 7 nowhere",
         TJXSMVisItems::All(), {D, Restore, Move, Size, Minimize, Maximize, A, F, Bar, B, Close, C}},
        {"Close hidden: 0 and 1 go to the end", {miMove, miSize},
         {D, Move, Size, A, B, C, F}},
        {"only Close: 0 goes before Close", {miClose}, {D, A, B, F, Close, C}},
        {"3 goes before the first shown of Restore to Maximize", {miMaximize, miClose},
         {D, Maximize, A, F, Bar, B, Close, C}},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(Shown(BuildSystemMenu(Popup.actions(), Row.Visible, alToBoth)), Row.Expected);
    }
}

TEST(TJXSystemMenuBuild, EntriesCarryShortcutMarksStateAndSubMenus)
{
    // The items are all tagged 2 and follow Close in the order they are added, which fixes the
    // indices used below: Close is 0, Speichern 1, Immer oben 2, Gesperrt 3, the separator 4 and
    // Ansicht 5.
    QMenu Popup;
    QAction* Save = Item(Popup, QStringLiteral("Speichern"), 2);
    Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* Checked = Item(Popup, QStringLiteral("Immer oben"), 2);
    Checked->setCheckable(true);
    Checked->setChecked(true);
    QAction* Off = Item(Popup, QStringLiteral("Gesperrt"), 2);
    Off->setEnabled(false);
    SetMenuItemBreak(Off, mbBarBreak);
    Item(Popup, QStringLiteral("-"), 2);
    // An invisible item must leave no entry; if it did, Ansicht would move from index 5 to 6.
    QAction* Hidden = Item(Popup, QStringLiteral("Unsichtbar"), 2);
    Hidden->setVisible(false);
    QMenu* Sub = Popup.addMenu(QStringLiteral("Ansicht"));
    // A sub-menu is placed by the tag on its menuAction, since that is the action listed among the
    // popup's items.
    SetMenuItemTag(Sub->menuAction(), 2);
    // The exclusive group is what turns the two checkable actions into radio items. It is declared
    // after Popup, its parent, and so is destroyed first; the other way round Popup would delete
    // an object on the stack.
    QActionGroup Group(&Popup);
    QAction* Small = Sub->addAction(QStringLiteral("Klein"));
    QAction* Large = Sub->addAction(QStringLiteral("Groß"));
    Small->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    for (QAction* Radio : {Small, Large}) {
        Radio->setCheckable(true);
        Group.addAction(Radio);
    }
    Large->setChecked(true);

    const QList<TJXSMEntry> Menu = BuildSystemMenu(Popup.actions(), {miClose}, alToForm);
    // The key names are expected in German, Strg and Umschalt, whatever order or spelling Qt's own
    // portable text has.
    EXPECT_EQ(Shown(Menu), (QStringList{Close, QStringLiteral("Speichern\tStrg+S"), QStringLiteral("Immer oben\t"),
                                        QStringLiteral("Gesperrt\t"), Bar,
                                        QStringLiteral("Ansicht[Klein\tUmschalt+F5|Groß\t]")}));
    // The entry leads back to the action it was made from, so choosing it can trigger that action.
    EXPECT_EQ(Menu[1].Item, Save);
    EXPECT_TRUE(Menu[2].Checked);
    EXPECT_FALSE(Menu[1].Checked);
    EXPECT_TRUE(Menu[3].Disabled);
    EXPECT_EQ(Menu[3].Break, mbBarBreak);
    const TJXSMEntry& Popped = Menu[5];
    EXPECT_TRUE(Popped.Children[0].Radio);
    EXPECT_FALSE(Popped.Children[0].Checked);
    EXPECT_TRUE(Popped.Children[1].Checked);
}

TEST(TJXSystemMenuShortCut, ModifiersAloneGiveFalseAndAShortcutTriggersItsItem)
{
    QWidget Form;
    TJXSystemMenu Menu(&Form);
    QMenu* Sub = Menu.addMenu(QStringLiteral("Datei"));
    Sub->menuAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));   // an item with sub-items: not itself
    QAction* Save = Sub->addAction(QStringLiteral("Speichern"));
    Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Has the same shortcut as Save but comes later, at the top level after the Datei sub-menu. A
    // search that looked through the top level first would find this one.
    QAction* Twin = Menu.addAction(QStringLiteral("Auch Speichern"));
    Twin->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    int Saved = 0, Twins = 0;
    QObject::connect(Save, &QAction::triggered, [&] { ++Saved; });
    QObject::connect(Twin, &QAction::triggered, [&] { ++Twins; });

    // Saved is the running total after the row and not the row's own share, so the rows depend on
    // their order; only the last one may raise it.
    const struct {
        const char* Name;
        std::uint16_t Key;
        TShiftState Shift;
        bool Result;
        int Saved;
    } Rows[] = {
        {"Ctrl alone", 0x11, ssCtrl, false, 0},
        {"Shift alone", 0x10, ssShift, false, 0},
        {"Alt alone", 0x12, ssAlt, false, 0},
        {"S without Ctrl", 0x53, {}, false, 0},
        {"the sub-menu's own shortcut", 0x44, ssCtrl, false, 0},
        {"Ctrl+S: the first item depth first", 0x53, ssCtrl, true, 1},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // The call both reports a hit and triggers the item, so the result and the counter are
        // checked together.
        EXPECT_EQ(Menu.CheckShortCut(Row.Key, Row.Shift), Row.Result);
        EXPECT_EQ(Saved, Row.Saved);
    }
    EXPECT_EQ(Twins, 0);
}

// Shows a form whose menu holds three own items, tagged 0, 3 and 2: one with a shortcut, one
// checked and one disabled. Each test gets a fresh form and opens the menu itself.
class SystemMenuOnForm : public testing::Test {
protected:
    QWidget Form;
    // Needs Form to be constructed already, so it must stay declared below it.
    TJXSystemMenu* Menu = new TJXSystemMenu(&Form);
    QAction* Info = nullptr;
    int InfoChosen = 0;

    void SetUp() override
    {
        RenderCheck::Pin(Form);
        Form.setGeometry(40, 40, 300, 200);
        Info = Item(*Menu, QStringLiteral("Info über Quorbel"), 0);
        Info->setShortcut(QKeySequence(Qt::Key_F1));
        QObject::connect(Info, &QAction::triggered, [this] { ++InfoChosen; });
        QAction* Top = Item(*Menu, QStringLiteral("Immer im Vordergrund"), 3);
        Top->setCheckable(true);
        Top->setChecked(true);
        Item(*Menu, QStringLiteral("Protokoll"), 2)->setEnabled(false);
        // Called once the items are in place and before the form is shown; the tests then open the
        // menu only from the shown form.
        Menu->Loaded();
        Form.show();
    }
    // Sends the key to the native window and not to a widget. The window handle exists only once
    // the form has been shown.
    void AltSpace() { QTest::keyClick(Form.windowHandle(), Qt::Key_Space, Qt::AltModifier); }
    // Looks an entry up by its full text, including the tab and key, and returns nullptr if there
    // is none. Inside the fixture this name hides the free function Shown.
    QAction* Shown(const QString& Text)
    {
        for (QAction* Action : Menu->WindowMenu()->actions())
            if (Action->text() == Text)
                return Action;
        return nullptr;
    }
};

TEST_F(SystemMenuOnForm, AltSpaceOpensTheMenuAndChoosingAnOwnItemTriggersIt)
{
    EXPECT_EQ(TJXSystemMenu::InstanceCount(), 1);
    AltSpace();
    QMenu* Window = Menu->WindowMenu();
    ASSERT_TRUE(Window->isVisible());
    QAction* Entry = Shown(QStringLiteral("Info über Quorbel\tF1"));
    ASSERT_NE(Entry, nullptr);
    ASSERT_NE(Shown(Restore), nullptr);
    EXPECT_FALSE(Shown(Restore)->isEnabled());   // the form is neither minimised nor maximised
    EXPECT_TRUE(Shown(Maximize)->isEnabled());

    // The picture is taken before the click, because choosing an entry closes the menu.
    const QString Path = RenderCheck::SaveForReview(Window->grab().toImage(), QStringLiteral("jximports_window_menu"));
    std::cout << "review picture: " << Path.toStdString() << "\n";

    // actionGeometry is in the menu's own coordinates, which is what mouseClick expects for its
    // position.
    QTest::mouseClick(Window, Qt::LeftButton, {}, Window->actionGeometry(Entry).center());
    EXPECT_EQ(InfoChosen, 1);
}

TEST_F(SystemMenuOnForm, OpeningTwiceDoesNotDuplicateTheEntries)
{
    AltSpace();
    const qsizetype First = Menu->WindowMenu()->actions().size();
    // Hidden first so that the second Alt+Space is a new opening; entries added again instead of
    // rebuilt would raise the count above the first one.
    Menu->WindowMenu()->hide();
    AltSpace();
    EXPECT_EQ(Menu->WindowMenu()->actions().size(), First);
    EXPECT_EQ(First, 10);   // 6 standard entries, the separator and 3 own items
}

TEST_F(SystemMenuOnForm, TheCloseEntryClosesTheForm)
{
    AltSpace();
    QAction* CloseEntry = Shown(Close);
    ASSERT_NE(CloseEntry, nullptr);
    CloseEntry->trigger();
    EXPECT_FALSE(Form.isVisible());
}
