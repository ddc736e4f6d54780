// Keys mapped to clicks, focus and menu items, and the key events, with keys
// typed into shown windows through Qt Test.
#include "lib/jximports/system/TJXKeyHandler.h"

#include "lib/jximports/controls/KeyCodes.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Drives TJXKeyHandler with keys typed into real, shown windows and checks what becomes of each
// key. A test builds a TForm, gives its form to a handler, adds entries or event callbacks, types,
// and then compares click counters, focus and the edit's text. Mapping entries and the OnKeyDown
// and OnKeyPress events are separate ways to react to a key, and the tests fix how they rank
// against each other, against Qt shortcuts and between several handlers. The handler's Destination
// and DoCheckAt decide whose keys count and at which moment.
constexpr std::uint16_t VK_F5 = 0x74;
constexpr std::uint16_t VK_A = 0x41;

// A shown form with an edit that has the focus and two counting buttons.
struct TForm {
    QWidget Form;
    // Form owns these three as its Qt children, so nothing here deletes them. A test that deletes
    // one itself must also clear the pointer.
    QLineEdit* Edit;
    QPushButton* Button1;
    QPushButton* Button2;
    int Clicks1 = 0, Clicks2 = 0;

    TForm()
    {
        Edit = new QLineEdit(&Form);
        Button1 = new QPushButton(QStringLiteral("Eins"), &Form);
        Button2 = new QPushButton(QStringLiteral("Zwei"), &Form);
        Button1->move(0, 30);
        Button2->move(0, 60);
        // The connections keep this pointer, so a TForm must stay at its address; its QWidget
        // member already rules out copying.
        QObject::connect(Button1, &QPushButton::clicked, [this] { ++Clicks1; });
        QObject::connect(Button2, &QPushButton::clicked, [this] { ++Clicks2; });
        Form.resize(200, 100);
        Form.show();
        Edit->setFocus();
    }
    // The native window exists only once the form has been shown, which the constructor does;
    // before that the handle would be null.
    QWindow* Window() { return Form.windowHandle(); }
    void Type(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        // The key goes to the window, not straight to the edit, so Qt itself finds the focus
        // widget on the way.
        QTest::keyClick(Window(), Key, Modifiers);
    }
};

// The default destination suits only a handler that listens to the whole application; one limited
// to its parent form throws in SetDestination, so such cases pass dsToParentForm.
TJXKHControl* AddControl(TJXKHControls& List, QWidget* Control, std::uint16_t Key, TShiftState Shift = {},
                         TJXKHDestination Destination = dsToHoleApplication)
{
    TJXKHControl* Entry = List.Add();
    Entry->SetControl(Control);
    Entry->Key = Key;
    Entry->ShiftState = Shift;
    Entry->SetDestination(Destination);
    return Entry;
}

// One row of the mapping table. The expected clicks and focus are always read from Owner, even
// when Arrange returns Other as the form to type into.
struct TMappingCase {
    const char* Name;
    // Sets up the handler on Owner; returns the form the key is typed into.
    std::function<TForm*(TJXKeyHandler&, TForm& Owner, TForm& Other)> Arrange;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int Clicks1, Clicks2;
    bool Button2Focused;
};

}  // namespace

TEST(TJXKeyHandler, MappingSearchFollowsItsOrderAndRules)
{
    const TMappingCase Cases[] = {
        {"first entry of two with the same key wins",
         [](TJXKeyHandler& H, TForm& O, TForm&) {
             // Both buttons count their clicks, so the expected 1 and 0 show that the search ends
             // at the first match.
             AddControl(H.ControlsToClick(), O.Button1, VK_F5);
             AddControl(H.ControlsToClick(), O.Button2, VK_F5);
             return &O;
         },
         Qt::Key_F5, Qt::NoModifier, 1, 0, false},
        {"a click entry wins over a focus entry",
         [](TJXKeyHandler& H, TForm& O, TForm&) {
             // The focus entry is added first on purpose: the click entry then cannot win merely
             // by being older.
             AddControl(H.ControlsToFocus(), O.Button2, VK_F5);
             AddControl(H.ControlsToClick(), O.Button1, VK_F5);
             return &O;
         },
         Qt::Key_F5, Qt::NoModifier, 1, 0, false},
        {"a focus entry acts when no click entry matches",
         [](TJXKeyHandler& H, TForm& O, TForm&) {
             AddControl(H.ControlsToFocus(), O.Button2, VK_F5);
             return &O;
         },
         Qt::Key_F5, Qt::NoModifier, 0, 0, true},
        {"Ctrl with the key does not match an empty shift state",
         [](TJXKeyHandler& H, TForm& O, TForm&) {
             // An empty shift state means no modifier held, not any modifier, so Ctrl+F5 finds no
             // entry.
             AddControl(H.ControlsToClick(), O.Button1, VK_F5);
             return &O;
         },
         Qt::Key_F5, Qt::ControlModifier, 0, 0, false},
        {"Ctrl with the key matches an entry for Ctrl",
         [](TJXKeyHandler& H, TForm& O, TForm&) {
             AddControl(H.ControlsToClick(), O.Button1, VK_F5, ssCtrl);
             return &O;
         },
         Qt::Key_F5, Qt::ControlModifier, 1, 0, false},
        {"an entry for the parent form ignores another form's keys",
         [](TJXKeyHandler& H, TForm& O, TForm& Other) {
             // The handler and the entry are both limited to the parent form. The next row repeats
             // this setup with the key typed into Owner, which shows that the form alone makes the
             // difference.
             H.Destination = dsToParentForm;
             AddControl(H.ControlsToClick(), O.Button1, VK_F5, {}, dsToParentForm);
             return &Other;
         },
         Qt::Key_F5, Qt::NoModifier, 0, 0, false},
        {"an entry for the parent form acts on its own form's keys",
         [](TJXKeyHandler& H, TForm& O, TForm&) {
             H.Destination = dsToParentForm;
             AddControl(H.ControlsToClick(), O.Button1, VK_F5, {}, dsToParentForm);
             return &O;
         },
         Qt::Key_F5, Qt::NoModifier, 1, 0, false},
        {"a whole-application entry acts on another form's keys",
         [](TJXKeyHandler& H, TForm& O, TForm& Other) {
             // The handler's Destination is left at its default here, and that default already
             // lets it act on keys from another form.
             AddControl(H.ControlsToClick(), O.Button1, VK_F5);
             return &Other;
         },
         Qt::Key_F5, Qt::NoModifier, 1, 0, false},
        {"a destroyed button's entry is passed over and the next entry acts",
         [](TJXKeyHandler& H, TForm& O, TForm&) {
             TJXKHControl* Gone = AddControl(H.ControlsToClick(), O.Button1, VK_F5);
             AddControl(H.ControlsToFocus(), O.Button2, VK_F5);
             // The button goes after its entry was made. The entry stays in the list with a null
             // control, and the search must step over it to reach the focus entry.
             delete O.Button1;
             O.Button1 = nullptr;
             EXPECT_EQ(Gone->Control(), nullptr);
             return &O;
         },
         Qt::Key_F5, Qt::NoModifier, 0, 0, true},
        {"an action that raises is swallowed and the next entry acts",
         [](TJXKeyHandler& H, TForm& O, TForm&) {
             // Slots run in the order they were connected, so the counter from TForm's constructor
             // goes up before this one throws. That is why Clicks1 is 1 although the action
             // failed, and Clicks2 is 1 because the search went on.
             QObject::connect(O.Button1, &QPushButton::clicked, [] { throw Exception(QStringLiteral("kaputt")); });
             AddControl(H.ControlsToClick(), O.Button1, VK_F5);
             AddControl(H.ControlsToClick(), O.Button2, VK_F5);
             return &O;
         },
         Qt::Key_F5, Qt::NoModifier, 1, 1, false},
    };
    for (const TMappingCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TForm Owner, Other;
        // Declared after the forms, the handler is destroyed before the form it was given.
        TJXKeyHandler Handler(&Owner.Form);
        TForm* Target = Case.Arrange(Handler, Owner, Other);
        Target->Type(Case.Key, Case.Modifiers);
        EXPECT_EQ(Owner.Clicks1, Case.Clicks1);
        EXPECT_EQ(Owner.Clicks2, Case.Clicks2);
        // The form's own focusWidget is asked because it holds even when the form is not the
        // active window, which hasFocus would require.
        EXPECT_EQ(Owner.Form.focusWidget() == Owner.Button2, Case.Button2Focused);
    }
}

TEST(TJXKeyHandler, AMappedKeyStillReachesItsWidget)
{
    TForm F;
    TJXKeyHandler Handler(&F.Form);
    // A mapping does not consume its key: the one press both clicks the button and types the
    // letter.
    AddControl(Handler.ControlsToClick(), F.Button1, VK_A);
    F.Type(Qt::Key_A);
    EXPECT_EQ(F.Clicks1, 1);
    EXPECT_EQ(F.Edit->text(), QStringLiteral("a"));
}

// Qt hands a key bound as a shortcut in the window to its action before the
// window gets it; the handler must see every key first all the same.
TEST(TJXKeyHandler, AKeyBoundAsAShortcutInTheWindowIsSeenFirst)
{
    constexpr std::uint16_t VK_F6 = 0x75;
    // Zuordnung adds a mapping for F6 and Schlucken lets the event set F6 to zero. The rest is
    // expected: button clicks, runs of the shortcut, and the keys OnKeyDown was given.
    struct TFall {
        const char* Name;
        bool Zuordnung, Schlucken;
        int Klicks, Ausgeloest;
        QList<std::uint16_t> Gesehen;
    };
    // In the last row Gesehen is empty: a key that a mapping has handled is not offered to
    // OnKeyDown, yet it still goes on to the shortcut.
    const TFall Faelle[] = {
        {"the event sees it, then the shortcut runs", false, false, 0, 1, {VK_F6}},
        {"the event swallows it: no shortcut", false, true, 0, 0, {VK_F6}},
        {"a mapping clicks, the shortcut runs all the same", true, false, 1, 1, {}},
    };
    for (const TFall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        TForm F;
        QAction Kuerzel(QStringLiteral("Aktualisieren"), &F.Form);
        Kuerzel.setShortcut(QKeySequence(Qt::Key_F6));
        F.Form.addAction(&Kuerzel);
        int Ausgeloest = 0;
        QObject::connect(&Kuerzel, &QAction::triggered, [&] { ++Ausgeloest; });
        F.Form.activateWindow();   // a window's shortcuts work while it is active
        ASSERT_TRUE(QTest::qWaitForWindowActive(&F.Form));
        TJXKeyHandler Handler(&F.Form);
        if (C.Zuordnung)
            AddControl(Handler.ControlsToClick(), F.Button1, VK_F6);
        QList<std::uint16_t> Gesehen;
        Handler.OnKeyDown = [&](QWidget*, QWidget* Control, std::uint16_t& Key, TShiftState) {
            EXPECT_EQ(Control, F.Edit);
            Gesehen << Key;
            // Only F6 is swallowed, so the letter typed at the end gets through in all rows.
            if (C.Schlucken && Key == VK_F6)
                Key = 0;
        };
        F.Type(Qt::Key_F6);
        EXPECT_EQ(F.Clicks1, C.Klicks);
        EXPECT_EQ(Ausgeloest, C.Ausgeloest);
        EXPECT_EQ(Gesehen, C.Gesehen);
        F.Type(Qt::Key_A);   // an ordinary key is seen once, and typed
        // Qt can announce one press twice, first as a shortcut override and then as the key press
        // itself. Comparing the whole list would expose a key reported for both.
        EXPECT_EQ(Gesehen, C.Gesehen + QList<std::uint16_t>{VK_A});
        EXPECT_EQ(F.Edit->text(), QStringLiteral("a"));
    }
}

TEST(TJXKeyHandler, AMenuEntryTriggersItsAction)
{
    TForm F;
    TJXKeyHandler Handler(&F.Form);
    // The action has no shortcut and is not added to the form, so only the menu entry can trigger
    // it.
    QAction Action(QStringLiteral("Speichern"));
    int Triggered = 0;
    QObject::connect(&Action, &QAction::triggered, [&] { ++Triggered; });
    TJXKHMenu* Entry = Handler.MenusToClick().Add();
    Entry->SetControl(&Action);
    Entry->Key = VK_F5;
    F.Type(Qt::Key_F5);
    EXPECT_EQ(Triggered, 1);
}

TEST(TJXKeyHandler, OnKeyDownSettingTheKeyToZeroSwallowsIt)
{
    TForm F;
    TJXKeyHandler Handler(&F.Form);
    QWidget* SeenForm = nullptr;
    QWidget* SeenControl = nullptr;
    Handler.OnKeyDown = [&](QWidget* Form, QWidget* Control, std::uint16_t& Key, TShiftState Shift) {
        SeenForm = Form;
        SeenControl = Control;
        // The key code is the same with and without Shift, so the modifier has to be compared as
        // well to tell A from a.
        if (Key == VK_A && Shift == TShiftState(ssShift))
            Key = 0;
    };
    F.Type(Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(SeenForm, &F.Form);
    EXPECT_EQ(SeenControl, F.Edit);
    // Zeroing the key in OnKeyDown also stops the character that would have followed it.
    EXPECT_EQ(F.Edit->text(), QString());
    F.Type(Qt::Key_B);
    EXPECT_EQ(F.Edit->text(), QStringLiteral("b"));
}

// A handler for its own form offers only that form's keys to its events;
// one for the whole application offers every form's.
TEST(TJXKeyHandler, KeyEventsSeeOnlyTheOwnFormsKeysUnlessTheWholeApplicationIsWatched)
{
    struct Case {
        const char* Row;
        TJXKHDestination Destination;
        bool TypedInOwner;
        bool Seen;
    } Cases[] = {{"own form, typed there", dsToParentForm, true, true},
                 {"own form, typed in another", dsToParentForm, false, false},
                 {"whole application, typed in another", dsToHoleApplication, false, true}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        TForm Owner, Other;
        TJXKeyHandler Handler(&Owner.Form);
        // There are no entries in this test; the handler's own Destination alone decides whether
        // its events are called.
        Handler.Destination = C.Destination;
        int Downs = 0, Presses = 0;
        Handler.OnKeyDown = [&](QWidget*, QWidget*, std::uint16_t&, TShiftState) { ++Downs; };
        Handler.OnKeyPress = [&](QWidget*, QWidget*, QChar&, TShiftState) { ++Presses; };
        (C.TypedInOwner ? Owner : Other).Type(Qt::Key_X);
        // X is a character key, so one click must give exactly one OnKeyDown and one OnKeyPress,
        // or neither of them.
        EXPECT_EQ(Downs, C.Seen ? 1 : 0);
        EXPECT_EQ(Presses, C.Seen ? 1 : 0);
    }
}

TEST(TJXKeyHandler, OnKeyPressGetsTheCharacterAndZeroSwallowsIt)
{
    TForm F;
    TJXKeyHandler Handler(&F.Form);
    QString Seen;
    Handler.OnKeyPress = [&](QWidget*, QWidget*, QChar& Key, TShiftState) {
        Seen += Key;
        // The x is recorded before it is set to the null character, so Seen holds "qx" while the
        // edit gets only "q".
        if (Key == QLatin1Char('x'))
            Key = QChar();
    };
    QTest::keyClick(F.Window(), 'q');
    QTest::keyClick(F.Window(), 'x');
    EXPECT_EQ(Seen, QStringLiteral("qx"));
    EXPECT_EQ(F.Edit->text(), QStringLiteral("q"));
}

TEST(TJXKeyHandler, CheckingAtKeyUpMapsOnTheReleaseOnly)
{
    TForm F;
    TJXKeyHandler Handler(&F.Form);
    Handler.DoCheckAt = ccKeyUp;
    AddControl(Handler.ControlsToClick(), F.Button1, VK_F5);
    // Press and release are sent separately here, because a keyClick could not show which of the
    // two caused the click.
    QTest::keyPress(F.Window(), Qt::Key_F5);
    EXPECT_EQ(F.Clicks1, 0);
    QTest::keyRelease(F.Window(), Qt::Key_F5);
    EXPECT_EQ(F.Clicks1, 1);

    // The entry is still in the list, so the count staying at 1 through a full press and release
    // is due to ccNever alone.
    Handler.DoCheckAt = ccNever;
    F.Type(Qt::Key_F5);
    EXPECT_EQ(F.Clicks1, 1);
}

TEST(TJXKeyHandler, AHandlerOfItsOwnFormRefusesWholeApplicationEntries)
{
    // The form is never shown: the refusal comes from SetDestination itself and needs no key.
    QWidget Form;
    TJXKeyHandler Handler(&Form);
    Handler.Destination = dsToParentForm;
    TJXKHControl* Control = Handler.ControlsToClick().Add();
    TJXKHMenu* Menu = Handler.MenusToClick().Add();
    // Control and menu entries make the same refusal with different texts, so each row carries its
    // own message.
    const struct {
        const char* Name;
        std::function<void()> Set;
        std::function<TJXKHDestination()> Get;
        QString Text;
    } Rows[] = {
        {"control", [&] { Control->SetDestination(dsToHoleApplication); }, [&] { return Control->Destination(); },
         QStringLiteral("KeyHandler reagiert nicht auf die gesamte Applikation")},
        {"menu", [&] { Menu->SetDestination(dsToHoleApplication); }, [&] { return Menu->Destination(); },
         QStringLiteral("KeyHandler hört nicht auf Applikation")},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        try {
            Row.Set();
            // ADD_FAILURE lets the loop go on, where FAIL would leave the test and skip the
            // destination check and the other row.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), Row.Text);
        }
        // After a refused call the entry must still read dsToParentForm, so the exception leaves
        // no wider setting behind.
        EXPECT_EQ(Row.Get(), dsToParentForm);
    }
    // The handler's Destination is checked at the time of the call, so the same entry accepts the
    // value once the handler has been widened.
    Handler.Destination = dsToHoleApplication;
    Control->SetDestination(dsToHoleApplication);
    EXPECT_EQ(Control->Destination(), dsToHoleApplication);
}

TEST(TJXKeyHandler, TheNewestHandlerSeesAKeyFirstAndTheOlderOneAgainWhenItGoes)
{
    TForm F;
    QString Order;
    TJXKeyHandler Older(&F.Form);
    Older.OnKeyDown = [&](QWidget*, QWidget*, std::uint16_t& Key, TShiftState) {
        if (Key == VK_F5)
            Order += QLatin1Char('1');
    };
    // Held by pointer so that it can be destroyed in the middle of the test while the older
    // handler lives on.
    auto Newer = std::make_unique<TJXKeyHandler>(&F.Form);
    Newer->OnKeyDown = [&](QWidget*, QWidget*, std::uint16_t& Key, TShiftState) {
        if (Key == VK_F5) {
            Order += QLatin1Char('2');
            // While the newer handler zeroes the key, the older one is not called at all: the
            // first F5 adds only "2".
            Key = 0;
        }
    };
    F.Type(Qt::Key_F5);
    EXPECT_EQ(Order, QStringLiteral("2"));
    // This callback leaves the key alone, so the second F5 passes through both handlers, newest
    // first, and Order grows from "2" to "221".
    Newer->OnKeyDown = [&](QWidget*, QWidget*, std::uint16_t&, TShiftState) { Order += QLatin1Char('2'); };
    F.Type(Qt::Key_F5);
    EXPECT_EQ(Order, QStringLiteral("221"));
    // With the newer handler gone, its callback must not run again, and the third F5 adds only the
    // older one's "1".
    Newer.reset();
    F.Type(Qt::Key_F5);
    EXPECT_EQ(Order, QStringLiteral("2211"));
}
