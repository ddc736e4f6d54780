#pragma once
// The key events the library's controls fire, as the class library names them.
#include "lib/jximports/controls/ControlTypes.h"

#include <QChar>

#include <functional>

class QObject;

// A key-down or key-up (Qt's key code): the handler sets Key to 0 to drop it.
using TKeyEvent = std::function<void(QObject* Sender, int& Key, TShiftState Shift)>;
// The character typed; the handler sets it to 0 to drop it.
using TKeyPressEvent = std::function<void(QObject* Sender, QChar& Key)>;
