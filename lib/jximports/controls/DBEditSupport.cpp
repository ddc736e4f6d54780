/*
 * Translates edit masks to Qt's syntax and controls what passes from a line edit into a data
 * field. A key goes through ClassifyDBEditKey, which asks FieldAcceptsChar about the single
 * character; the finished text goes through PostEditText to SetFieldTextNamed, where the field
 * itself has the last word. TakeFieldMaxLength and DropFieldMaxLength work as a pair around a
 * change of field, with the edit's maxLength as their sole record.
 */
#include "lib/jximports/controls/DBEditSupport.h"

#include "platform/os/Exception.h"
#include "platform/os/Format.h"
#include "platform/engine/TDataSource.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

QString InputMaskOf(const QString& EditMask)
{
    if (EditMask.isEmpty())
        return {};
    // Part 0 is the mask and part 2 gives the blank character; part 1 is ignored.
    // "!99/99/0000;1;_" becomes "00/00/9999;_".
    const QStringList Parts = EditMask.split(QLatin1Char(';'));
    const QString& Mask = Parts.at(0);
    QString Result;
    for (int I = 0; I < Mask.size(); ++I) {
        const QChar C = Mask.at(I);
        switch (C.unicode()) {
        // The two syntaxes use these digits the other way round: here 0 is a required digit and 9
        // an optional one, while in Qt 9 is required and 0 optional.
        case '0': Result += QLatin1Char('9'); break;
        case '9': Result += QLatin1Char('0'); break;
        case 'L': Result += QLatin1Char('A'); break;
        case 'l': Result += QLatin1Char('a'); break;
        case 'A': Result += QLatin1Char('N'); break;
        case 'a': Result += QLatin1Char('n'); break;
        case 'C': Result += QLatin1Char('X'); break;
        case 'c': Result += QLatin1Char('x'); break;
        case '#': Result += QLatin1Char('#'); break;
        case '!': break;  // blank trimming has no counterpart
        case '>': Result += QLatin1Char('>'); break;
        case '<':
            // "<>" ends case conversion, which Qt writes as "!". Both characters are consumed, or
            // the ">" would switch to upper case.
            if (I + 1 < Mask.size() && Mask.at(I + 1) == QLatin1Char('>')) {
                Result += QLatin1Char('!');
                ++I;
            } else {
                Result += QLatin1Char('<');
            }
            break;
        case '\\':
            if (I + 1 < Mask.size())
                Result += QLatin1Char('\\') + Mask.at(++I);
            break;
        default:
            // A literal that has a meaning in a Qt mask is escaped, so D comes out as \D.
            if (QStringLiteral("AaNnXx90DdHhBb#><!{}[]\\").contains(C))
                Result += QLatin1Char('\\');
            Result += C;
        }
    }
    if (Parts.size() > 2 && !Parts.at(2).isEmpty())
        Result += QLatin1Char(';') + Parts.at(2).at(0);
    return Result;
}

// Looks at the character alone, not at its position: "1-2" passes for an integer field and is left
// to the field's SetText.
bool FieldAcceptsChar(const TField& Field, QChar Ch)
{
    switch (Field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
        return Ch.isDigit() || Ch == QLatin1Char('+') || Ch == QLatin1Char('-');
    case ftFloat:
    case ftCurrency:
        return Ch.isDigit() || QStringLiteral("+-Ee").contains(Ch) || Ch == FormatSettings().DecimalSeparator;
    default:
        return true;
    }
}

bool FieldAcceptsText(const TField& Field, const QString& Text)
{
    return std::all_of(Text.begin(), Text.end(), [&Field](QChar Ch) { return FieldAcceptsChar(Field, Ch); });
}

QString PastedLine(const QString& Text)
{
    QString Line = Text;
    while (Line.endsWith(QLatin1Char('\n')) || Line.endsWith(QLatin1Char('\r')))
        Line.chop(1);
    return Line;
}

QString FieldCaptionOf(const QWidget& Edit, const TField& Field)
{
    // The first buddy label with any text left after trimming wins; "&Name: " gives "Name".
    for (const QLabel* Label : Edit.window()->findChildren<QLabel*>()) {
        if (Label->buddy() != &Edit)
            continue;
        QString Caption = Label->text().remove(QLatin1Char('&'));   // the mnemonic's marker
        while (Caption.endsWith(QLatin1Char(':')) || Caption.endsWith(QLatin1Char(' ')))
            Caption.chop(1);
        if (!Caption.isEmpty())
            return Caption;
    }
    return Field.DisplayLabel();
}

void SetFieldTextNamed(const QWidget& Edit, TField& Field, const QString& Text)
{
    try {
        Field.SetText(Text);
    } catch (const EConvertError& E) {
        // Both texts go into one arg() call, so a "%2" inside the caption is not taken for the
        // place of the message.
        throw EConvertError(QStringLiteral("Ungültiger Wert für das Feld \"%1\":\r%2")
                                .arg(FieldCaptionOf(Edit, Field), E.Message()));
    }
}

TDBEditKey ClassifyDBEditKey(const QKeyEvent& Event, const TField* Field)
{
    const int K = Event.key();
    const bool Editing = K == Qt::Key_Delete || K == Qt::Key_Backspace ||
                         (K == Qt::Key_Insert && (Event.modifiers() & Qt::ShiftModifier)) ||
                         Event.matches(QKeySequence::Paste) || Event.matches(QKeySequence::Cut);
    const bool Printable = Event.text().size() == 1 && Event.text()[0].isPrint() &&
                           !(Event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Without a field nothing is refused. For an integer field x is refused, 5 changes the text
    // and an arrow key is Other.
    if (Printable && Field && !FieldAcceptsChar(*Field, Event.text()[0]))
        return TDBEditKey::Refused;
    return Editing || Printable ? TDBEditKey::Changes : TDBEditKey::Other;
}

void PostEditText(const QLineEdit& Edit, TField& Field)
{
    if (!Edit.inputMask().isEmpty() && !Edit.hasAcceptableInput())
        throw EConvertError(QStringLiteral("Ungültiger Eingabewert. Mit Esc wird die Änderung verworfen."));
    SetFieldTextNamed(Edit, Field, Edit.text());
}

namespace {

constexpr int NoMaxLength = 32767;  // QLineEdit's default: no limit

}  // namespace

void TakeFieldMaxLength(QLineEdit& Edit, const TField& Field)
{
    if (Field.DataType() == ftString && Field.Size() > 0 && Edit.maxLength() == NoMaxLength)
        Edit.setMaxLength(Field.Size());
}

// Has to run while Link still gives the old field. With a field size of 20, a limit of 20 goes
// back to 32767 and a limit of 10 stays.
void DropFieldMaxLength(QLineEdit& Edit, const TFieldDataLink& Link)
{
    const TField* Field = Link.Field();
    if (Field && Field->DataType() == ftString && Edit.maxLength() != NoMaxLength && Edit.maxLength() == Field->Size())
        Edit.setMaxLength(NoMaxLength);
}

void HandIn(TFieldDataLink& Link, QLineEdit& Edit)
{
    try {
        Link.UpdateRecord();
    } catch (...) {
        Edit.setFocus();
        Edit.selectAll();
        // Passes on the original exception with its type, so the caller still learns that the text
        // was not taken.
        throw;
    }
}
