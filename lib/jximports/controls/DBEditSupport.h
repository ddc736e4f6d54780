#pragma once
// What the data-aware edits share: the class library's edit mask in Qt's
// form, and which characters a field's type can take.
#include "platform/engine/TField.h"

#include <QString>

// The class library's edit mask ("!99/99/0000;1;_") as Qt's input mask.
QString InputMaskOf(const QString& EditMask);

// Whether a typed character can belong to a value of the field's type.
bool FieldAcceptsChar(const TField& Field, QChar Ch);
