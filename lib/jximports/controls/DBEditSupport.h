#pragma once
// What the data-aware edits share: the class library's edit mask in Qt's
// form, and which characters a field's type can take.
#include "platform/engine/TField.h"

#include <QString>

class QKeyEvent;
class QLineEdit;
class QWidget;
class TFieldDataLink;

// The class library's edit mask ("!99/99/0000;1;_") as Qt's input mask.
QString InputMaskOf(const QString& EditMask);

// Whether a typed character can belong to a value of the field's type.
bool FieldAcceptsChar(const TField& Field, QChar Ch);
// Whether every character of a pasted or dropped text can: such a text is
// taken or refused as a whole, as the typed keys would be one by one.
bool FieldAcceptsText(const TField& Field, const QString& Text);
// A pasted text without the line break that copying a cell or a line leaves at its end.
QString PastedLine(const QString& Text);

// The name the user knows the edit by: the label standing for it (a form
// row's caption), else the field's display label.
QString FieldCaptionOf(const QWidget& Edit, const TField& Field);
// Writes Text into the field; a text the field cannot take (an impossible
// date, letters in a number) raises EConvertError naming the field by the
// edit's caption, and the field keeps its value.
void SetFieldTextNamed(const QWidget& Edit, TField& Field, const QString& Text);

// How a key press bears on a data-aware edit's field: it changes the text (the
// record must go into edit first), it is a character the field cannot take
// (the edit beeps and drops it), or it does neither.
enum class TDBEditKey { Other, Changes, Refused };
TDBEditKey ClassifyDBEditKey(const QKeyEvent& Event, const TField* Field);

// Writes the edit's text into the field; a text that does not fill the edit
// mask raises EConvertError and leaves the field as it was.
void PostEditText(const QLineEdit& Edit, TField& Field);

// MaxLength of a data-aware edit: a string field gives an edit without a limit
// of its own (the class library's 0, Qt's 32767) the field's size. Before the
// edit binds another field, a limit equal to the size of the string field it
// is bound to came from that field and is dropped again, so the next field
// sets its own; a limit the form set stays.
void TakeFieldMaxLength(QLineEdit& Edit, const TField& Field);
void DropFieldMaxLength(QLineEdit& Edit, const TFieldDataLink& Link);

// The step a command runs first for a data-aware edit of this library (see
// CommandGate): the link writes the text shown into the record, as leaving
// the edit does; a refused text keeps the focus with the text selected and
// raises on.
void HandIn(TFieldDataLink& Link, QLineEdit& Edit);
