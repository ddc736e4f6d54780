#pragma once
// The date properties of the date edit typed as text in the designer: a
// positive date reads "dd.mm.yyyy", 0 (no date) an empty text.
#include "platform/os/TDateTime.h"

#include <QString>

namespace DesignTime {

QString DatePropertyText(TDateTime Value);
// An empty text is 0; anything else must be a date (EConvertError otherwise).
TDateTime DatePropertyValue(const QString& Text);

}  // namespace DesignTime
