#pragma once
// A popup menu whose items appear in the owner form's window menu, beside the
// standard entries, each of which can be hidden.
//
// The window manager owns the real window menu and takes nothing from the
// program, so the window menu here is our own: Alt+Space on the form opens
// it at the form's corner, rebuilt from this popup's items each time. There is
// no separate taskbar window, so alToTApp and alToBoth show the same menu.
//
// The items are the popup's QActions: a sub-menu is an action's menu(), a
// radio item sits in an exclusive QActionGroup, and the placement (Tag) and the
// column break are set with SetMenuItemTag and SetMenuItemBreak.
#include "lib/jximports/controls/ControlTypes.h"

#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <initializer_list>

enum TJXSMAlignment { alToForm, alToTApp, alToBoth };
enum TJXSMItems { miRestore, miMove, miSize, miMinimize, miMaximize, miClose };

class TJXSMVisItems {
public:
    TJXSMVisItems() = default;
    TJXSMVisItems(std::initializer_list<TJXSMItems> Items)
    {
        for (TJXSMItems Item : Items)
            Bits |= 1u << Item;
    }
    static TJXSMVisItems All() { return {miRestore, miMove, miSize, miMinimize, miMaximize, miClose}; }
    bool Contains(TJXSMItems Item) const { return Bits & (1u << Item); }
    bool operator==(const TJXSMVisItems&) const = default;

private:
    unsigned Bits = 0;
};

enum TMenuBreak { mbNone, mbBreak, mbBarBreak };

// Where an item goes in the window menu: 0 above the separator over Close,
// 1 right before Close, 2 at the end, 3 before the first of Restore to
// Maximize; any other value keeps it out.
void SetMenuItemTag(QAction* Item, int Tag);
int MenuItemTag(const QAction* Item);
// An item that starts a new column (behind a bar).
void SetMenuItemBreak(QAction* Item, TMenuBreak Break);
TMenuBreak MenuItemBreak(const QAction* Item);

// A shortcut as the menus write it: "Strg+S", "Umschalt+F5", "Alt+F4".
QString ShortCutToText(const QKeySequence& ShortCut);

// One entry of the rebuilt window menu.
struct TJXSMEntry {
    enum TKind { ekStandard, ekSeparator, ekItem, ekPopup };
    TKind Kind = ekItem;
    TJXSMItems Standard = miClose;   // the command of a standard entry
    QAction* Item = nullptr;         // the popup's item behind an own entry
    QString Text;                    // caption, tab, shortcut text
    bool Checked = false;
    bool Radio = false;
    bool Disabled = false;
    TMenuBreak Break = mbNone;
    QList<TJXSMEntry> Children;      // of a popup entry
};

// The window menu for the popup's top-level items: the visible standard
// entries with the separator above Close (dropped when Close or all of Restore
// to Maximize are hidden), and the visible items placed by their Tag. Entries
// of a sub-menu keep their order; the Tag places top-level items only.
QList<TJXSMEntry> BuildSystemMenu(const QList<QAction*>& Items, TJXSMVisItems VisibleItems,
                                  TJXSMAlignment Alignment);
// "Wiederherstellen", "Verschieben", ... "Schließen".
QString StandardEntryText(TJXSMItems Item);

class TJXSystemMenu : public QMenu {
public:
    // Owner is the form whose window menu gets the items.
    explicit TJXSystemMenu(QWidget* Owner);
    ~TJXSystemMenu() override;

    TJXSMAlignment Alignment = alToForm;
    TJXSMVisItems VisibleItems = TJXSMVisItems::All();

    // Hooks Alt+Space on the form; the form calls it once its items are set.
    void Loaded();
    // Triggers the first item (depth first; a sub-menu is searched through its
    // items only) whose shortcut is Key with Shift. Shift, Ctrl or Alt alone
    // give false.
    bool CheckShortCut(std::uint16_t Key, TShiftState Shift);

    // Rebuilds the window menu and opens it at the form's corner.
    void PopupWindowMenu();
    QMenu* WindowMenu() const { return FWindowMenu; }
    static int InstanceCount();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Rebuild();
    void AddEntries(QMenu* Target, const QList<TJXSMEntry>& Entries);
    void RunStandard(TJXSMItems Item);
    bool StandardEnabled(TJXSMItems Item) const;
    void HookWindow();

    QPointer<QWidget> Form;
    QMenu* FWindowMenu;
    bool IsLoaded = false;
};
