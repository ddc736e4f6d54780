#pragma once
// A read-only line that shows the key combination pressed in it in German key
// names ("Strg + Alt + Entf") and keeps its shortcut code for the program.
// The code is the class library's shortcut encoding (virtual-key code plus
// 8192 Shift, 16384 Ctrl, 32768 Alt), which stored settings may hold.
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/ControlTypes.h"

#include <QLineEdit>

#include <cstdint>

enum class THKBorderStyle { bsNone, bsSingle };

class TJXShowHotKey : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool ShowHotKey READ ShowHotKey WRITE SetShowHotKey)
    Q_PROPERTY(JXChoices::THKBorderStyle BorderStyle READ BorderStyleChoice WRITE SetBorderStyleChoice)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
public:
    explicit TJXShowHotKey(QWidget* Parent = nullptr);

    std::uint16_t HotKeyValue() const { return FHotKeyValue; }
    bool ShowHotKey() const { return FShowHotKey; }
    // The text changes with the next key.
    void SetShowHotKey(bool Value) { FShowHotKey = Value; }
    THKBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(THKBorderStyle Value);
    JXChoices::THKBorderStyle BorderStyleChoice() const { return JXChoices::THKBorderStyle(BorderStyle()); }
    void SetBorderStyleChoice(JXChoices::THKBorderStyle Value) { SetBorderStyle(THKBorderStyle(Value)); }
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool Value) { setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus); }

    // The German name of a virtual-key code; empty for a key that is not taken.
    static QString KeyName(std::uint16_t Code);

    TNotifyEvent OnClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    // Key is a virtual-key code; it is 0 afterwards (consumed).
    virtual void KeyDown(std::uint16_t& Key, Qt::KeyboardModifiers Shift);
    virtual void KeyUp(std::uint16_t& Key, Qt::KeyboardModifiers Shift);

    bool event(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    void AdjustHeight();
    static QString Prefix(Qt::KeyboardModifiers Shift);
    static int ShiftValue(Qt::KeyboardModifiers Shift);

    std::uint16_t FHotKeyValue = 0;
    bool FShowHotKey = true;
    THKBorderStyle FBorderStyle = THKBorderStyle::bsSingle;
    bool FCtl3D = true;
};
