#include "lib/jximports/controls/KeyCodes.h"

#include <iterator>

namespace {

struct TKeyCode {
    std::uint16_t Code;
    int Key;
    bool Keypad;
};

// The first row of a code is the key that code gives back; later rows are the
// other characters the same key produces.
constexpr TKeyCode Table[] = {
    {0x08, Qt::Key_Backspace, false},
    {0x09, Qt::Key_Tab, false},
    {0x09, Qt::Key_Backtab, false},   // Qt's name for Shift+Tab
    {0x0D, Qt::Key_Return, false},
    {0x0D, Qt::Key_Enter, true},
    {0x0D, Qt::Key_Enter, false},
    {0x10, Qt::Key_Shift, false},
    {0x11, Qt::Key_Control, false},
    {0x12, Qt::Key_Alt, false},
    {0x13, Qt::Key_Pause, false},
    {0x14, Qt::Key_CapsLock, false},
    {0x1B, Qt::Key_Escape, false},
    {0x20, Qt::Key_Space, false},
    {0x21, Qt::Key_PageUp, false},
    {0x22, Qt::Key_PageDown, false},
    {0x23, Qt::Key_End, false},
    {0x24, Qt::Key_Home, false},
    {0x25, Qt::Key_Left, false},
    {0x26, Qt::Key_Up, false},
    {0x27, Qt::Key_Right, false},
    {0x28, Qt::Key_Down, false},
    {0x2C, Qt::Key_Print, false},
    {0x2D, Qt::Key_Insert, false},
    {0x2E, Qt::Key_Delete, false},
    // The digit row with Shift on the German layout.
    {0x31, Qt::Key_Exclam, false},
    {0x32, Qt::Key_QuoteDbl, false},
    {0x33, Qt::Key_section, false},
    {0x34, Qt::Key_Dollar, false},
    {0x35, Qt::Key_Percent, false},
    {0x36, Qt::Key_Ampersand, false},
    {0x37, Qt::Key_Slash, false},
    {0x38, Qt::Key_ParenLeft, false},
    {0x39, Qt::Key_ParenRight, false},
    {0x30, Qt::Key_Equal, false},
    {0x6A, Qt::Key_Asterisk, true},
    {0x6B, Qt::Key_Plus, true},
    {0x6D, Qt::Key_Minus, true},
    {0x6E, Qt::Key_Comma, true},   // the German keypad's decimal key gives a comma
    {0x6E, Qt::Key_Period, true},
    {0x6F, Qt::Key_Slash, true},
    {0x90, Qt::Key_NumLock, false},
    {0x91, Qt::Key_ScrollLock, false},
    {187, Qt::Key_Plus, false},
    {187, Qt::Key_Asterisk, false},
    {187, Qt::Key_AsciiTilde, false},
    {188, Qt::Key_Comma, false},
    {188, Qt::Key_Semicolon, false},
    {189, Qt::Key_Minus, false},
    {189, Qt::Key_Underscore, false},
    {190, Qt::Key_Period, false},
    {190, Qt::Key_Colon, false},
    {191, Qt::Key_NumberSign, false},
    {191, Qt::Key_Apostrophe, false},
    {219, Qt::Key_ssharp, false},
    {219, Qt::Key_Question, false},
    {219, Qt::Key_Backslash, false},
    // The German letters and dead keys: Ü, Ö, Ä on their own keys, "^" and
    // "´" as dead keys or plain characters.
    {186, Qt::Key_Udiaeresis, false},
    {192, Qt::Key_Odiaeresis, false},
    {222, Qt::Key_Adiaeresis, false},
    {220, Qt::Key_AsciiCircum, false},
    {220, Qt::Key_Dead_Circumflex, false},
    {220, Qt::Key_degree, false},
    {221, Qt::Key_Dead_Acute, false},
    {221, Qt::Key_acute, false},
    {221, Qt::Key_Dead_Grave, false},
    {221, Qt::Key_QuoteLeft, false},
    // Ctrl+Break and the keypad's 5 without Num Lock.
    {0x03, Qt::Key_Cancel, false},
    {0x0C, Qt::Key_Clear, false},
    {0x0C, Qt::Key_Clear, true},
    {226, Qt::Key_Less, false},
    {226, Qt::Key_Greater, false},
    {226, Qt::Key_Bar, false},
};

bool IsLetter(int Key) { return Key >= Qt::Key_A && Key <= Qt::Key_Z; }
bool IsDigit(int Key) { return Key >= Qt::Key_0 && Key <= Qt::Key_9; }
bool IsFunctionKey(int Key) { return Key >= Qt::Key_F1 && Key <= Qt::Key_F12; }

}  // namespace

std::uint16_t WindowsKeyCode(int QtKey, Qt::KeyboardModifiers Modifiers)
{
    const bool Keypad = Modifiers.testFlag(Qt::KeypadModifier);
    // Letters and digits carry the same numbers in both worlds.
    if (IsLetter(QtKey))
        return std::uint16_t(QtKey);
    if (IsDigit(QtKey))
        return std::uint16_t(Keypad ? 0x60 + (QtKey - Qt::Key_0) : QtKey);
    if (IsFunctionKey(QtKey))
        return std::uint16_t(0x70 + (QtKey - Qt::Key_F1));
    for (const TKeyCode& Row : Table)
        if (Row.Key == QtKey && Row.Keypad == Keypad)
            return Row.Code;
    // Keys without a keypad row of their own (Home, arrows) arrive with the
    // keypad flag when typed there.
    if (Keypad)
        for (const TKeyCode& Row : Table)
            if (Row.Key == QtKey)
                return Row.Code;
    return 0;
}

QKeyCombination QtKeyOfWindowsCode(std::uint16_t Code)
{
    if (Code >= 0x41 && Code <= 0x5A)
        return QKeyCombination(Qt::Key(Code));
    if (Code >= 0x30 && Code <= 0x39)
        return QKeyCombination(Qt::Key(Code));
    if (Code >= 0x60 && Code <= 0x69)
        return QKeyCombination(Qt::KeypadModifier, Qt::Key(Qt::Key_0 + (Code - 0x60)));
    if (Code >= 0x70 && Code <= 0x7B)
        return QKeyCombination(Qt::Key(Qt::Key_F1 + (Code - 0x70)));
    for (const TKeyCode& Row : Table)
        if (Row.Code == Code)
            return QKeyCombination(Row.Keypad ? Qt::KeypadModifier : Qt::NoModifier, Qt::Key(Row.Key));
    return QKeyCombination(Qt::Key_unknown);
}
