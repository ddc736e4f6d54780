/*
 * Turns each key press in a read-only line edit into a display text and a 16-bit code. Key events
 * pass from event() to the key handlers, which translate the Qt key with WindowsKeyCode and hand
 * it to KeyDown or KeyUp. These build the text from Prefix and KeyName and overwrite it together
 * with FHotKeyValue, so the two change as a pair. FShowHotKey decides whether the modifiers enter
 * the code and whether the number is shown. Changes of border, Ctl3D or font end in AdjustHeight.
 */
#include "lib/jximports/controls/JXHotKey.h"

#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/KeyCodes.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// The same code that KeyName shows as "Druck"; it is the one key whose release KeyUp shows.
constexpr std::uint16_t PrintKey = 44;
}  // namespace

TJXShowHotKey::TJXShowHotKey(QWidget* Parent) : QLineEdit(Parent)
{
    // The text comes from setText in KeyDown and KeyUp; typed characters must not edit it.
    setReadOnly(true);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Without an input method, keys arrive as plain key events and are not held back for composing
    // characters.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    resize(150, 21);
}

QString TJXShowHotKey::KeyName(std::uint16_t Code)
{
    // Digits and capital letters have codes equal to their characters, so 65 gives "A".
    if ((Code >= 48 && Code <= 57) || (Code >= 65 && Code <= 90))
        return QString(QChar(Code));
    // 98 gives '0' + 2, shown as "Num 2".
    if (Code >= 96 && Code <= 105)
        return QStringLiteral("Num ") + QChar('0' + (Code - 96));
    // 112 gives "F1" and 123 gives "F12".
    if (Code >= 112 && Code <= 123)
        return QStringLiteral("F") + QString::number(Code - 111);
    switch (Code) {
    case 3: return QStringLiteral("Rollen/Pause");
    case 8: return QStringLiteral("BkSp");
    case 9: return QStringLiteral("Tab");
    case 12: return QStringLiteral("Center");
    case 13: return QStringLiteral("Enter");
    case 19: return QStringLiteral("Pause");
    case 20: return QStringLiteral("CapsLock");
    case 27: return QStringLiteral("Esc");
    case 32: return QStringLiteral("Space");
    case 33: return QStringLiteral("Bild rauf");
    case 34: return QStringLiteral("Bild runter");
    case 35: return QStringLiteral("Ende");
    case 36: return QStringLiteral("Pos1");
    case 37: return QStringLiteral("Links");
    case 38: return QStringLiteral("Oben");
    case 39: return QStringLiteral("Rechts");
    case 40: return QStringLiteral("Unten");
    case 44: return QStringLiteral("Druck");
    case 45: return QStringLiteral("Einfg");
    case 46: return QStringLiteral("Entf");
    case 106: return QStringLiteral("Num *");
    case 107: return QStringLiteral("Num +");
    case 109: return QStringLiteral("Num -");
    case 110: return QStringLiteral("Num ,");
    case 111: return QStringLiteral("Num /");
    case 144: return QStringLiteral("NumLock");
    case 145: return QStringLiteral("Rollen");
    // The names from here to 222 follow a German keyboard; on another layout the same code can
    // belong to a key with a different label.
    case 186: return QStringLiteral("Ü");
    case 187: return QStringLiteral("+");
    case 188: return QStringLiteral(",");
    case 189: return QStringLiteral("-");
    case 190: return QStringLiteral(".");
    case 191: return QStringLiteral("#");
    case 192: return QStringLiteral("Ö");
    case 219: return QStringLiteral("ß");
    case 220: return QStringLiteral("^");
    case 221: return QStringLiteral("`");
    case 222: return QStringLiteral("Ä");
    // The empty name tells KeyDown that there is no key to store; code 16, for instance, ends
    // here.
    default: return {};
    }
}

QString TJXShowHotKey::Prefix(Qt::KeyboardModifiers Shift)
{
    // The order is fixed as Shift, Strg, Alt, and each part ends in " + " so that a key name can
    // be appended directly. With no key name after it, the text ends in the open " + ".
    QString S;
    if (Shift & Qt::ShiftModifier)
        S += QStringLiteral("Shift + ");
    if (Shift & Qt::ControlModifier)
        S += QStringLiteral("Strg + ");
    if (Shift & Qt::AltModifier)
        S += QStringLiteral("Alt + ");
    return S;
}

int TJXShowHotKey::ShiftValue(Qt::KeyboardModifiers Shift)
{
    // The three values are separate bits above the 8-bit key codes. All three give 57344, and with
    // the highest key code, 255, the sum is 57599, which still fits the 16-bit FHotKeyValue.
    return (Shift & Qt::ShiftModifier ? 8192 : 0) + (Shift & Qt::ControlModifier ? 16384 : 0) +
           (Shift & Qt::AltModifier ? 32768 : 0);
}

void TJXShowHotKey::KeyDown(std::uint16_t& Key, Qt::KeyboardModifiers Shift)
{
    QString Text = Prefix(Shift);
    const QString Name = KeyName(Key);
    int Value = 0;
    // Ctrl with code 65 gives "Strg + A {16449}", from 65 + 16384. With FShowHotKey off the text
    // is "Strg + A" and the value is plain 65.
    if (!Name.isEmpty()) {
        Value = Key;
        Text += Name;
        if (FShowHotKey) {
            Value += ShiftValue(Shift);
            Text += QStringLiteral(" {") + QString::number(Value) + QLatin1Char('}');
        }
    }
    // This runs for a key without a name too: the text is then the modifiers alone, and the stored
    // value goes back to 0.
    setText(Text);
    FHotKeyValue = std::uint16_t(Value);
    Key = 0;
}

// Print gives no key-down on every system, so its release is shown.
void TJXShowHotKey::KeyUp(std::uint16_t& Key, Qt::KeyboardModifiers Shift)
{
    // Other releases leave text and value as the last press set them. Alt with this key gives "Alt
    // + Druck (Up) {32812}", from 44 + 32768.
    if (Key == PrintKey) {
        QString Text = Prefix(Shift) + QStringLiteral("Druck (Up)");
        int Value = PrintKey;
        if (FShowHotKey) {
            Value += ShiftValue(Shift);
            Text += QStringLiteral(" {") + QString::number(Value) + QLatin1Char('}');
        }
        setText(Text);
        FHotKeyValue = std::uint16_t(Value);
    }
    Key = 0;
}

// Every key is the control's own: Tab and Enter are shown, never used to move
// the focus or to press a default button.
bool TJXShowHotKey::event(QEvent* Event)
{
    // Accepting the override makes Qt deliver the key as a normal KeyPress instead of running a
    // shortcut that uses the same combination.
    if (Event->type() == QEvent::ShortcutOverride) {
        Event->accept();
        return true;
    }
    // The handler is called directly because QWidget::event would use Tab and Backtab to move the
    // focus.
    if (Event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(Event));
        return true;
    }
    return QLineEdit::event(Event);
}

void TJXShowHotKey::keyPressEvent(QKeyEvent* Event)
{
    AtControlEdge([&] {
        std::uint16_t Key = WindowsKeyCode(Event->key(), Event->modifiers());
        KeyDown(Key, Event->modifiers());
    });
    // An ignored key event would travel on to the parent widget.
    Event->accept();
}

void TJXShowHotKey::keyReleaseEvent(QKeyEvent* Event)
{
    AtControlEdge([&] {
        std::uint16_t Key = WindowsKeyCode(Event->key(), Event->modifiers());
        KeyUp(Key, Event->modifiers());
    });
    Event->accept();
}

void TJXShowHotKey::inputMethodEvent(QInputMethodEvent* Event)
{
    // The base class is not called, so composed text is never inserted.
    Event->ignore();
}

void TJXShowHotKey::changeEvent(QEvent* Event)
{
    QLineEdit::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        AdjustHeight();
}

void TJXShowHotKey::focusInEvent(QFocusEvent* Event)
{
    QLineEdit::focusInEvent(Event);
    AtControlEdge([&] { if (OnEnter) OnEnter(this); });
}

void TJXShowHotKey::focusOutEvent(QFocusEvent* Event)
{
    QLineEdit::focusOutEvent(Event);
    AtControlEdge([&] { if (OnExit) OnExit(this); });
}

void TJXShowHotKey::mouseReleaseEvent(QMouseEvent* Event)
{
    QLineEdit::mouseReleaseEvent(Event);
    // Releasing outside the control gives no OnClick, so a press can be called off by dragging
    // away.
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
        AtControlEdge([&] { if (OnClick) OnClick(this); });
}

void TJXShowHotKey::SetBorderStyle(THKBorderStyle Value)
{
    if (Value == FBorderStyle)
        return;
    FBorderStyle = Value;
    setFrame(Value == THKBorderStyle::bsSingle);
    AdjustHeight();
}

void TJXShowHotKey::SetCtl3D(bool Value)
{
    if (Value == FCtl3D)
        return;
    FCtl3D = Value;
    // Without a border FCtl3D does not enter the height, so there is nothing to adjust.
    if (FBorderStyle == THKBorderStyle::bsSingle)
        AdjustHeight();
}

void TJXShowHotKey::AdjustHeight()
{
    // A font height of 16 gives 22 without a border, 24 with a flat one and 26 with Ctl3D; the
    // width is kept.
    int H = QFontMetrics(font()).height() + 6;
    if (FBorderStyle == THKBorderStyle::bsSingle)
        H += FCtl3D ? 4 : 2;
    resize(width(), H);
}
