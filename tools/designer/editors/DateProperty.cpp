/*
 * Converts between a date property's value and the text typed for it, with 0 and blank text
 * standing for each other.
 */
#include "tools/designer/editors/DateProperty.h"

#include "lib/jximports/controls/JXFloatEdit.h"

namespace DesignTime {

QString DatePropertyText(TDateTime Value)
{
    if (Value == 0)
        return QString();
    return ToQDate(Value).toString(QStringLiteral("dd.MM.yyyy"));
}

TDateTime DatePropertyValue(const QString& Text)
{
    if (Text.trimmed().isEmpty())
        return 0;
    return TJXDateEdit::TextToDate(Text);
}

}  // namespace DesignTime
