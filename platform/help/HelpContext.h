#pragma once
// Help-context numbers on widgets. The number lives on the widget as a dynamic
// property, so the F1 key finds it for any control, whatever its class: a
// control's own number wins, and 0 means "ask the parent".
#include <QtGlobal>

class QWidget;

void SetHelpContext(QWidget* Widget, int HelpContext);
// The widget's own number; 0 when it has none.
int HelpContextOf(const QWidget* Widget);
// The first non-zero number from the widget up through its parents; 0 when none.
int FindHelpContext(const QWidget* Widget);

// A form's HelpContext member: reads like an int and publishes every change
// on its form, so a caller that sets the number before showing the form is
// heard by F1 as well.
class THelpContext {
public:
    THelpContext(QWidget* Owner, int Value = 0);
    THelpContext(const THelpContext&) = delete;
    THelpContext& operator=(const THelpContext& Other) { return *this = Other.Value; }
    THelpContext& operator=(int NewValue);
    operator int() const { return Value; }

private:
    QWidget* Owner;
    int Value;
};
