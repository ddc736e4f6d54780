#pragma once
// The toggle states of the keyboard's lock keys as the X server's keyboard
// indicators show them.
#include <optional>

struct TKeyboardLocks {
    bool CapsLock = false;
    bool NumLock = false;
    bool ScrollLock = false;
};

// None where they cannot be read: no X display to open (another windowing
// system, no display at all) or no X library on the machine.
std::optional<TKeyboardLocks> KeyboardLocks();
