#pragma once
// The 16-bit key codes stored settings and key mappings carry (the Windows
// virtual-key numbers), converted to and from Qt's keys. Keys of the numeric
// keypad are told apart by Qt::KeypadModifier; the punctuation codes are those
// of the German keyboard layout, so Qt's shifted characters ("*", "?", ">")
// give the code of the key that carries them.
#include <QKeyCombination>
#include <Qt>

#include <cstdint>

// The code of a Qt key; 0 when the key has none. Only the keypad modifier is read.
std::uint16_t WindowsKeyCode(int QtKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
// The Qt key (with Qt::KeypadModifier for the keypad) of a code; Qt::Key_unknown
// for a code without one.
QKeyCombination QtKeyOfWindowsCode(std::uint16_t Code);
