#pragma once
// Maps chosen keys of the whole application (or of the owner's form only) to
// actions: clicking a control, focusing a control or triggering a menu item,
// and reports keys with the form and control they are meant for.
//
// It watches the input the window system queues, as it reaches a top-level
// window, before any widget sees it; keys that code sends straight to a widget
// pass unseen. Each handler is an event filter on the application: the newest
// sees a key first, and a key it leaves unhandled goes on to the older ones
// and then to its widget. A key a mapping acted on still reaches its widget;
// only an event handler that sets the key to 0 swallows it.
//
// Keys are the 16-bit Windows key codes (KeyCodes.h), since stored mappings
// and the key-name editor use them.
#include "lib/jximports/controls/ControlTypes.h"

#include <QAction>
#include <QObject>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class TJXKeyHandler;

enum TJXKHCheckControls { ccKeyDown, ccKeyUp, ccNever };
enum TJXKHDestination { dsToParentForm, dsToHoleApplication };

using TJXKHKeyEvent =
    std::function<void(QWidget* DestForm, QWidget* DestCtrl, std::uint16_t& Key, TShiftState Shift)>;
using TJXKHKeyPressEvent =
    std::function<void(QWidget* DestForm, QWidget* DestCtrl, QChar& Key, TShiftState Shift)>;

// One mapping entry. Its target is forgotten when the target is destroyed.
template <typename TTarget>
class TJXKHItem {
public:
    explicit TJXKHItem(TJXKeyHandler& Handler) : Handler(Handler) {}
    virtual ~TJXKHItem() = default;

    TTarget* Control() const { return FControl; }
    void SetControl(TTarget* Value);
    TJXKHDestination Destination() const { return FDestination; }
    // dsToHoleApplication on a handler that listens to its own form only raises
    // Exception and keeps the old value.
    void SetDestination(TJXKHDestination Value);

    std::uint16_t Key = 0;
    TShiftState ShiftState;
    QString WhatsFor;   // a description for the developer, nothing else

    void Assign(const TJXKHItem& Source);
    void ForgetControl(QObject* Gone);

protected:
    virtual QString RefusalText() const = 0;

private:
    TJXKeyHandler& Handler;
    TTarget* FControl = nullptr;
    TJXKHDestination FDestination = dsToParentForm;
};

class TJXKHControl : public TJXKHItem<QWidget> {
public:
    using TJXKHItem::TJXKHItem;

protected:
    QString RefusalText() const override;
};

class TJXKHMenu : public TJXKHItem<QAction> {
public:
    using TJXKHItem::TJXKHItem;

protected:
    QString RefusalText() const override;
};

template <typename TItem>
class TJXKHCollection {
public:
    explicit TJXKHCollection(TJXKeyHandler& Owner) : Owner(Owner) {}
    TJXKeyHandler& GetOwner() const { return Owner; }
    int Count() const { return int(Items.size()); }
    TItem* Add()
    {
        Items.push_back(std::make_unique<TItem>(Owner));
        return Items.back().get();
    }
    TItem* GetItem(int Index) const { return Items.at(std::size_t(Index)).get(); }
    void SetItem(int Index, const TItem& Value) { GetItem(Index)->Assign(Value); }
    void Clear() { Items.clear(); }

private:
    TJXKeyHandler& Owner;
    std::vector<std::unique_ptr<TItem>> Items;
};

using TJXKHControls = TJXKHCollection<TJXKHControl>;
using TJXKHMenus = TJXKHCollection<TJXKHMenu>;

class TJXKeyHandler : public QObject {
public:
    // The owner is the form whose keys dsToParentForm means.
    explicit TJXKeyHandler(QObject* Owner);
    ~TJXKeyHandler() override;

    TJXKHControls& ControlsToClick() { return FControlsToClick; }
    TJXKHControls& ControlsToFocus() { return FControlsToFocus; }
    TJXKHMenus& MenusToClick() { return FMenusToClick; }

    TJXKHCheckControls DoCheckAt = ccKeyDown;
    TJXKHDestination Destination = dsToHoleApplication;
    TJXKHKeyEvent OnKeyDown;
    TJXKHKeyEvent OnKeyUp;
    TJXKHKeyPressEvent OnKeyPress;

    // Every entry whose target is Component loses it.
    void Notification(QObject* Component);
    // Called by an entry that takes a new target, so its end is noticed.
    void WatchDestruction(QObject* Target);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    // Each returns true when the key is handled and goes no further.
    virtual bool DoKeyDown(QWidget* Window, std::uint16_t Key, TShiftState Shift);
    virtual bool DoKeyPress(QWidget* Window, QChar Key, TShiftState Shift);
    virtual bool DoKeyUp(QWidget* Window, std::uint16_t Key, TShiftState Shift);

private:
    struct TDestination {
        QWidget* Form = nullptr;
        QWidget* Control = nullptr;
        bool SameForm = false;
    };
    TDestination DestinationOf(QWidget* Window) const;
    bool KeyEvent(const TJXKHKeyEvent& Event, const TDestination& Dest, std::uint16_t Key, TShiftState Shift);
    bool SearchMapping(const TDestination& Dest, std::uint16_t Key, TShiftState Shift);
    template <typename TItem>
    bool Matches(const TItem& Entry, const TDestination& Dest, std::uint16_t Key, TShiftState Shift) const;
    bool KeyOfQueue(QObject* Watched, QKeyEvent& Event);
    bool KeyBeforeShortcuts(QObject* Watched, QKeyEvent& Event);

    struct TSeenKey {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        bool Handled;
    };
    std::optional<TSeenKey> SeenBeforeShortcuts;

    TJXKHControls FControlsToClick;
    TJXKHControls FControlsToFocus;
    TJXKHMenus FMenusToClick;
};

// The click of a control: a button's click, else a left mouse click in its
// middle, which the control's own click handling answers.
void ClickControl(QWidget* Control);

template <typename TTarget>
void TJXKHItem<TTarget>::SetControl(TTarget* Value)
{
    FControl = Value;
    if (Value)
        Handler.WatchDestruction(Value);
}

template <typename TTarget>
void TJXKHItem<TTarget>::SetDestination(TJXKHDestination Value)
{
    if (Value == dsToHoleApplication && Handler.Destination != dsToHoleApplication)
        throw Exception(RefusalText());
    FDestination = Value;
}

template <typename TTarget>
void TJXKHItem<TTarget>::Assign(const TJXKHItem& Source)
{
    SetControl(Source.FControl);
    FDestination = Source.FDestination;
    Key = Source.Key;
    ShiftState = Source.ShiftState;
    WhatsFor = Source.WhatsFor;
}

template <typename TTarget>
void TJXKHItem<TTarget>::ForgetControl(QObject* Gone)
{
    if (FControl && static_cast<QObject*>(FControl) == Gone)
        FControl = nullptr;
}
