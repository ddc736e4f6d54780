#pragma once
// What the data-aware edits share: the class library's edit mask in Qt's
// form, and which characters a field's type can take.
#include "platform/engine/TField.h"

#include <QString>

class QKeyEvent;
class QLineEdit;

// The class library's edit mask ("!99/99/0000;1;_") as Qt's input mask.
QString InputMaskOf(const QString& EditMask);

// Whether a typed character can belong to a value of the field's type.
bool FieldAcceptsChar(const TField& Field, QChar Ch);

// How a key press bears on a data-aware edit's field: it changes the text (the
// record must go into edit first), it is a character the field cannot take
// (the edit beeps and drops it), or it does neither.
enum class TDBEditKey { Other, Changes, Refused };
TDBEditKey ClassifyDBEditKey(const QKeyEvent& Event, const TField* Field);

// Writes the edit's text into the field; a text that does not fill the edit
// mask raises EConvertError and leaves the field as it was.
void PostEditText(const QLineEdit& Edit, TField& Field);
