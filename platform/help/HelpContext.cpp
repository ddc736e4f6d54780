/*
 * Keeps a help number on a widget as a dynamic property and finds it along the parent chain;
 * THelpContext holds a copy and updates both on assignment.
 */
#include "platform/help/HelpContext.h"

#include <QVariant>
#include <QWidget>

namespace {
const char* const PropertyName = "helpContext";
}  // namespace

void SetHelpContext(QWidget* Widget, int HelpContext)
{
    if (Widget)
        Widget->setProperty(PropertyName, HelpContext);
}

int HelpContextOf(const QWidget* Widget)
{
    // An unset property is an invalid QVariant, whose toInt() gives 0.
    return Widget ? Widget->property(PropertyName).toInt() : 0;
}

int FindHelpContext(const QWidget* Widget)
{
    for (; Widget; Widget = Widget->parentWidget())
        if (const int Context = HelpContextOf(Widget))
            return Context;
    return 0;
}

THelpContext::THelpContext(QWidget* Owner, int Value) : Owner(Owner), Value(Value)
{
    SetHelpContext(Owner, Value);
}

THelpContext& THelpContext::operator=(int NewValue)
{
    Value = NewValue;
    SetHelpContext(Owner, NewValue);
    return *this;
}
