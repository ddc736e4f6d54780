/*
 * Builds a form's window menu from the standard entries and the component's own actions, and opens
 * it on Alt+Space. BuildSystemMenu first makes a plain list of entries without touching a window;
 * Rebuild then turns that list into real menu actions each time the menu opens, so they show the
 * current state. Clicks go back to the form through RunStandard or to the original action. Loaded
 * must have run before the key is noticed, as it installs the event filter. CheckShortCut is a
 * second way in, which searches the original actions directly and does not need the built menu.
 */
#include "lib/jximports/system/TJXSystemMenu.h"

#include "lib/jximports/controls/KeyCodes.h"

#include <QActionGroup>
#include <QKeyEvent>
#include <QWindow>

namespace {

// Raised once per component in Loaded and lowered in the destructor only if Loaded took effect, so
// the count stays balanced.
int LoadedInstances = 0;

const char* const TagProperty = "Tag";
const char* const BreakProperty = "Break";

bool IsSeparatorItem(const QAction* Item)
{
    return Item->isSeparator() || Item->text() == QLatin1String("-");
}

// A submenu without actions counts as none, so its action is treated as an ordinary item that can
// be clicked.
bool HasSubItems(const QAction* Item)
{
    return Item->menu() && !Item->menu()->actions().isEmpty();
}

TJXSMEntry EntryOf(QAction* Item)
{
    TJXSMEntry Entry;
    // Set for an action's own separator too; a separator with no Item is thereby known to be the
    // built-in one above Close.
    Entry.Item = Item;
    if (HasSubItems(Item) && !IsSeparatorItem(Item)) {
        Entry.Kind = TJXSMEntry::ekPopup;
        Entry.Text = Item->text();
        for (QAction* Sub : Item->menu()->actions())
            if (Sub->isVisible())
                Entry.Children.append(EntryOf(Sub));
        return Entry;
    }
    Entry.Kind = IsSeparatorItem(Item) ? TJXSMEntry::ekSeparator : TJXSMEntry::ekItem;
    // The tab makes QMenu show the rest in the shortcut column. It is only text, so the copy in
    // the window menu does not claim the key a second time.
    Entry.Text = Item->text() + QLatin1Char('\t') + ShortCutToText(Item->shortcut());
    Entry.Checked = Item->isCheckable() && Item->isChecked();
    Entry.Radio = Item->actionGroup() && Item->actionGroup()->isExclusive();
    Entry.Disabled = !Item->isEnabled();
    Entry.Break = MenuItemBreak(Item);
    return Entry;
}

TJXSMEntry StandardEntry(TJXSMItems Item)
{
    TJXSMEntry Entry;
    Entry.Kind = TJXSMEntry::ekStandard;
    Entry.Standard = Item;
    Entry.Text = StandardEntryText(Item);
    if (Item == miClose)
        Entry.Text += QStringLiteral("\tAlt+F4");
    return Entry;
}

qsizetype IndexOfStandard(const QList<TJXSMEntry>& Menu, TJXSMItems Item)
{
    for (qsizetype I = 0; I < Menu.size(); ++I)
        if (Menu[I].Kind == TJXSMEntry::ekStandard && Menu[I].Standard == Item)
            return I;
    return -1;
}

// The separator above Close is the only one without an item behind it.
qsizetype IndexOfCloseSeparator(const QList<TJXSMEntry>& Menu)
{
    for (qsizetype I = 0; I < Menu.size(); ++I)
        if (Menu[I].Kind == TJXSMEntry::ekSeparator && !Menu[I].Item)
            return I;
    return -1;
}

// Where an item of the given Tag goes; -1 keeps it out.
qsizetype PlaceOf(const QList<TJXSMEntry>& Menu, int Tag, bool CloseShown, bool OthersShown)
{
    const qsizetype End = Menu.size();
    switch (Tag) {
    case 0:
        // With all standard entries shown, the separator is at 5 and Close at 6. A Tag 0 item goes
        // in at 5 and pushes the separator to 6, so the next one lands below it and the order is
        // kept. The separator exists only when Close and another entry are shown; otherwise Close
        // itself is the mark.
        if (!CloseShown)
            return End;
        return OthersShown ? IndexOfCloseSeparator(Menu) : IndexOfStandard(Menu, miClose);
    case 1:
        return CloseShown ? IndexOfStandard(Menu, miClose) : End;
    case 2:
        return End;
    case 3:
        // The first standard entry that is shown marks the place, so the item stands above the
        // whole standard block.
        for (TJXSMItems Item : {miRestore, miMove, miSize, miMinimize, miMaximize}) {
            const qsizetype At = IndexOfStandard(Menu, Item);
            if (At >= 0)
                return At;
        }
        return 0;
    default:
        return -1;
    }
}

}  // namespace

void SetMenuItemTag(QAction* Item, int Tag)
{
    Item->setProperty(TagProperty, Tag);
}

int MenuItemTag(const QAction* Item)
{
    // An action without the property reads as 0 and so takes the place of Tag 0.
    return Item->property(TagProperty).toInt();
}

void SetMenuItemBreak(QAction* Item, TMenuBreak Break)
{
    Item->setProperty(BreakProperty, int(Break));
}

TMenuBreak MenuItemBreak(const QAction* Item)
{
    return TMenuBreak(Item->property(BreakProperty).toInt());
}

QString ShortCutToText(const QKeySequence& ShortCut)
{
    if (ShortCut.isEmpty())
        return {};
    // Only the first stroke of a shortcut is shown. Ctrl+Shift+S becomes "Umschalt+Strg+S": the
    // modifiers are written here in German, the key name comes from Qt's portable form.
    const QKeyCombination Key = ShortCut[0];
    QString Text;
    if (Key.keyboardModifiers().testFlag(Qt::ShiftModifier))
        Text += QStringLiteral("Umschalt+");
    if (Key.keyboardModifiers().testFlag(Qt::ControlModifier))
        Text += QStringLiteral("Strg+");
    if (Key.keyboardModifiers().testFlag(Qt::AltModifier))
        Text += QStringLiteral("Alt+");
    return Text + QKeySequence(Key.key()).toString(QKeySequence::PortableText);
}

QString StandardEntryText(TJXSMItems Item)
{
    switch (Item) {
    case miRestore: return QStringLiteral("Wiederherstellen");
    case miMove: return QStringLiteral("Verschieben");
    case miSize: return QStringLiteral("Größe ändern");
    case miMinimize: return QStringLiteral("Minimieren");
    case miMaximize: return QStringLiteral("Maximieren");
    case miClose: return QStringLiteral("Schließen");
    }
    return {};
}

QList<TJXSMEntry> BuildSystemMenu(const QList<QAction*>& Items, TJXSMVisItems VisibleItems,
                                  TJXSMAlignment Alignment)
{
    Q_UNUSED(Alignment);   // one window menu serves form and application alike
    QList<TJXSMEntry> Menu;
    bool OthersShown = false;
    // The standard entries must be in the list before the loop over Items, because PlaceOf finds
    // its positions by searching for them.
    for (TJXSMItems Item : {miRestore, miMove, miSize, miMinimize, miMaximize})
        if (VisibleItems.Contains(Item)) {
            Menu.append(StandardEntry(Item));
            OthersShown = true;
        }
    const bool CloseShown = VisibleItems.Contains(miClose);
    if (CloseShown && OthersShown) {
        TJXSMEntry Separator;
        Separator.Kind = TJXSMEntry::ekSeparator;
        Menu.append(Separator);
    }
    if (CloseShown)
        Menu.append(StandardEntry(miClose));
    for (QAction* Item : Items) {
        if (!Item->isVisible())
            continue;
        const qsizetype At = PlaceOf(Menu, MenuItemTag(Item), CloseShown, OthersShown);
        if (At >= 0)
            Menu.insert(At, EntryOf(Item));
    }
    return Menu;
}

// This menu only holds the program's actions as templates; FWindowMenu is the one that pops up,
// and it belongs to Owner.
TJXSystemMenu::TJXSystemMenu(QWidget* Owner) : QMenu(Owner), Form(Owner), FWindowMenu(new QMenu(Owner))
{
}

TJXSystemMenu::~TJXSystemMenu()
{
    if (!IsLoaded)
        return;
    --LoadedInstances;
    if (Form) {
        Form->removeEventFilter(this);
        if (QWindow* Window = Form->windowHandle())
            Window->removeEventFilter(this);
    }
}

int TJXSystemMenu::InstanceCount()
{
    return LoadedInstances;
}

void TJXSystemMenu::Loaded()
{
    if (IsLoaded || !Form)
        return;
    IsLoaded = true;
    ++LoadedInstances;
    Form->installEventFilter(this);
    HookWindow();
}

// Typed keys reach the form's window before the widget with the focus, which
// might take Alt+Space for itself; the window exists once the form is shown.
void TJXSystemMenu::HookWindow()
{
    // Runs again at each Show of the form. Qt keeps a filter object only once per watched object,
    // so repeating this does not handle a key twice.
    if (QWindow* Window = Form->windowHandle())
        Window->installEventFilter(this);
}

bool TJXSystemMenu::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Form && Event->type() == QEvent::Show)
        HookWindow();
    if (Event->type() != QEvent::KeyPress)
        return false;
    const auto* Key = static_cast<QKeyEvent*>(Event);
    // The keypad flag is ignored, but otherwise Alt must be the only modifier: Ctrl+Alt+Space
    // passes through.
    const Qt::KeyboardModifiers Modifiers = Key->modifiers() & ~Qt::KeypadModifier;
    if (Key->key() != Qt::Key_Space || Modifiers != Qt::AltModifier)
        return false;
    PopupWindowMenu();
    // Consumes the key, so the widget with the focus does not see it.
    return true;
}

void TJXSystemMenu::PopupWindowMenu()
{
    if (!Form)
        return;
    Rebuild();
    // popup returns at once while the menu is still open, so its actions must stay alive
    // afterwards; they are cleared at the next Rebuild.
    FWindowMenu->popup(Form->geometry().topLeft());
}

void TJXSystemMenu::Rebuild()
{
    FWindowMenu->clear();
    // clear() removes the actions but not the groups and submenus created as children of the menu;
    // without these loops they would pile up with every opening. Direct children suffice, since
    // deeper ones go with their submenu.
    for (QActionGroup* Group : FWindowMenu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly))
        delete Group;
    for (QMenu* Sub : FWindowMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        delete Sub;
    AddEntries(FWindowMenu, BuildSystemMenu(actions(), VisibleItems, Alignment));
}

void TJXSystemMenu::AddEntries(QMenu* Target, const QList<TJXSMEntry>& Entries)
{
    // One group for each menu level, made at the first radio item, so radio items in a submenu do
    // not switch off those above it.
    QActionGroup* Radios = nullptr;
    for (const TJXSMEntry& Entry : Entries) {
        switch (Entry.Kind) {
        case TJXSMEntry::ekSeparator:
            Target->addSeparator();
            break;
        case TJXSMEntry::ekPopup: {
            QMenu* Sub = Target->addMenu(Entry.Text);
            AddEntries(Sub, Entry.Children);
            break;
        }
        case TJXSMEntry::ekStandard: {
            QAction* Action = Target->addAction(Entry.Text);
            // Copied for the lambda, because the entry list is gone by the time the user clicks.
            const TJXSMItems Command = Entry.Standard;
            Action->setEnabled(StandardEnabled(Command));
            connect(Action, &QAction::triggered, this, [this, Command] { RunStandard(Command); });
            break;
        }
        case TJXSMEntry::ekItem: {
            QAction* Action = Target->addAction(Entry.Text);
            Action->setCheckable(Entry.Checked || Entry.Radio);
            Action->setChecked(Entry.Checked);
            Action->setEnabled(!Entry.Disabled);
            if (Entry.Radio) {
                if (!Radios)
                    Radios = new QActionGroup(Target);
                Radios->addAction(Action);
            }
            // The original action may be deleted while its copy is still on show; the guarded
            // pointer then makes the click do nothing.
            QPointer<QAction> Item = Entry.Item;
            connect(Action, &QAction::triggered, this, [Item] {
                if (Item)
                    Item->trigger();
            });
            break;
        }
        }
    }
}

// Greyed as the window system greys them: only what the window's state allows.
bool TJXSystemMenu::StandardEnabled(TJXSMItems Item) const
{
    // Form must exist here. A maximised window, for example, can be restored, minimised and
    // closed, but not moved, sized or maximised.
    const bool Minimized = Form->isMinimized();
    const bool Maximized = Form->isMaximized();
    switch (Item) {
    case miRestore: return Minimized || Maximized;
    case miMove:
    case miSize: return !Minimized && !Maximized;
    case miMinimize: return !Minimized;
    case miMaximize: return !Maximized;
    case miClose: return true;
    }
    return true;
}

void TJXSystemMenu::RunStandard(TJXSMItems Item)
{
    if (!Form)
        return;
    QWindow* Window = Form->windowHandle();
    switch (Item) {
    case miRestore: Form->showNormal(); break;
    case miMove:
        // Moving and sizing are handed to the window system, which needs a native window; without
        // one the command does nothing.
        if (Window)
            Window->startSystemMove();
        break;
    case miSize:
        if (Window)
            Window->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        break;
    case miMinimize: Form->showMinimized(); break;
    case miMaximize: Form->showMaximized(); break;
    case miClose: Form->close(); break;
    }
}

namespace {

// Searches depth first and stops at the first match. An action with sub-items is only searched
// through, its own shortcut is not compared. Tag plays no part, so an action kept out of the
// window menu by its Tag still answers.
bool TriggerShortCut(const QList<QAction*>& Items, const QKeySequence& ShortCut)
{
    for (QAction* Item : Items) {
        if (HasSubItems(Item)) {
            if (TriggerShortCut(Item->menu()->actions(), ShortCut))
                return true;
            continue;
        }
        if (!Item->shortcut().isEmpty() && Item->shortcut() == ShortCut) {
            Item->trigger();
            return true;
        }
    }
    return false;
}

}  // namespace

bool TJXSystemMenu::CheckShortCut(std::uint16_t Key, TShiftState Shift)
{
    // The Windows codes of Shift, Ctrl and Alt themselves; a modifier pressed alone is no
    // shortcut.
    if (Key >= 16 && Key <= 18)
        return false;
    const QKeyCombination QtKey = QtKeyOfWindowsCode(Key);
    if (QtKey.key() == Qt::Key_unknown)
        return false;
    Qt::KeyboardModifiers Modifiers;
    if (Shift.testFlag(ssShift))
        Modifiers |= Qt::ShiftModifier;
    if (Shift.testFlag(ssCtrl))
        Modifiers |= Qt::ControlModifier;
    if (Shift.testFlag(ssAlt))
        Modifiers |= Qt::AltModifier;
    // Key 83 with ssCtrl is compared as Ctrl+S. The sequence holds a single stroke, so a shortcut
    // of several strokes does not match.
    return TriggerShortCut(actions(), QKeySequence(QKeyCombination(Modifiers, QtKey.key())));
}
