#pragma once
// German names of the key handler's key codes, as its Key property offers
// them in the form designer.
#include "lib/jximports/controls/ControlTypes.h"   // EPropertyError

#include <QString>
#include <QStringList>

namespace DesignTime {

// The name of a key code; empty for a code without name.
QString KHKeyName(int Code);
// The 90 codes the value list offers, in its order, and their names.
const QList<int>& KHKeyCodes();
QStringList KHKeyValues();
// The code a typed or chosen name stands for: 0 for "" or "(keine Taste)";
// raises EPropertyError("Unbekannte Taste!") for a text that is no key.
int KHKeyFromText(const QString& Text);

}  // namespace DesignTime
