/*
 * Turns the parameters of the message functions into a MsgRequest and has RunMsgRequest carry it
 * out. The centred forms call their XY forms with msgCentred for both coordinates. BoxRequest
 * fills what the boxes have in common; input, timed and diagnostic boxes then add their own fields
 * before the request runs. The lower part turns a QVariant into the German text that MsgShow
 * displays.
 */
#include "lib/jximports/system/uMsgIO.h"

#include "lib/jximports/system/MsgBox.h"

#include <QDateTime>
#include <QLocale>

namespace {

// Leaves Kind at its default; callers that need an input field or a time limit set it afterwards.
MsgRequest BoxRequest(const QString& Caption, const QString& Text, const TMsgPicture& Icon,
                      const QList<TMsgButton>& Buttons, const QList<TMsgPicture>& Glyphs,
                      int DefaultButton, int CancelButton, int X, int Y)
{
    MsgRequest R;
    R.Caption = Caption;
    R.Text = Text;
    R.Icon = Icon;
    // Buttons after the eighth are dropped silently, while a shorter list is taken whole. Glyphs
    // are passed on uncut.
    R.Buttons = Buttons.mid(0, 8);
    R.Glyphs = Glyphs;
    R.DefaultButton = DefaultButton;
    R.CancelButton = CancelButton;
    R.X = X;
    R.Y = Y;
    return R;
}

QString Described(const char* Kind, const QString& Value)
{
    // Kind is read as Latin-1, so a label with characters beyond that set would not come out
    // right.
    return QLatin1String(Kind) + QStringLiteral("\r\n") + Value;
}

QString NumberText(double Value)
{
    QLocale German(QLocale::German, QLocale::Germany);
    // Written with a decimal comma and without thousands separators, so 1234567.5 gives 1234567,5.
    // Fifteen significant digits round off the binary remainder: 0.1 + 0.2 shows as 0,3.
    German.setNumberOptions(QLocale::OmitGroupSeparator);
    return German.toString(Value, 'g', 15);
}

QString DateTimeText(const QDateTime& Value)
{
    // A time of exactly midnight is taken as a plain date and left out; one second later the text
    // ends in 00:00:01.
    return Value.time() == QTime(0, 0) ? Value.toString(QStringLiteral("dd.MM.yyyy"))
                                       : Value.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

}  // namespace

int MsgOut(const QString& Caption, const QString& Text, const TMsgPicture& Icon,
           const QList<TMsgButton>& Buttons, const QList<TMsgPicture>& Glyphs,
           int DefaultButton, int CancelButton)
{
    return MsgOutXY(Caption, Text, Icon, Buttons, Glyphs, DefaultButton, CancelButton,
                    msgCentred, msgCentred);
}

int MsgOutXY(const QString& Caption, const QString& Text, const TMsgPicture& Icon,
             const QList<TMsgButton>& Buttons, const QList<TMsgPicture>& Glyphs,
             int DefaultButton, int CancelButton, int X, int Y)
{
    MsgRequest R = BoxRequest(Caption, Text, Icon, Buttons, Glyphs, DefaultButton, CancelButton, X, Y);
    return RunMsgRequest(R);
}

int MsgInp(const QString& Caption, const QString& Text, const TMsgPicture& Icon,
           const QList<TMsgButton>& Buttons, const QList<TMsgPicture>& Glyphs,
           int DefaultButton, int CancelButton, TMsgCharCase CharCase, QChar PasswordChar,
           int MaxLength, QString& Value)
{
    return MsgInpXY(Caption, Text, Icon, Buttons, Glyphs, DefaultButton, CancelButton, CharCase,
                    PasswordChar, MaxLength, Value, msgCentred, msgCentred);
}

int MsgInpXY(const QString& Caption, const QString& Text, const TMsgPicture& Icon,
             const QList<TMsgButton>& Buttons, const QList<TMsgPicture>& Glyphs,
             int DefaultButton, int CancelButton, TMsgCharCase CharCase, QChar PasswordChar,
             int MaxLength, QString& Value, int X, int Y)
{
    MsgRequest R = BoxRequest(Caption, Text, Icon, Buttons, Glyphs, DefaultButton, CancelButton, X, Y);
    // Kind marks the request as one with an input field; the fields below apply to that field.
    R.Kind = MsgRequest::TKind::Input;
    R.CharCase = CharCase;
    R.PasswordChar = PasswordChar;
    R.MaxLength = MaxLength;
    R.Input = Value;
    const int Result = RunMsgRequest(R);
    // The request carries the text both ways: Value goes in as the initial input, and R.Input
    // holds the result after the call. It is copied back without looking at Result, so a caller
    // that wants to discard a cancelled input must keep its old value itself.
    Value = R.Input;
    return Result;
}

int MsgTime(const QString& Caption, const QString& Text, const TMsgPicture& Icon,
            int CancelButton, int IntervalMs)
{
    // Tested before a request is built, so in these cases RunMsgRequest is not called at all.
    if (Text.isEmpty() || IntervalMs == 0)
        return msgKeinButton;
    // One caption-less button (a non-standard value returns 0).
    MsgRequest R = BoxRequest(Caption, Text, Icon, {0}, {msgNoPicture}, msgKeinButton,
                              CancelButton, msgCentred, msgCentred);
    R.Kind = MsgRequest::TKind::Timed;
    R.IntervalMs = IntervalMs;
    return RunMsgRequest(R);
}

void MsgShow(const QVariant& Value)
{
    // msgOk is the only button and also the default and cancel value, so the outcome carries no
    // information and is dropped.
    MsgRequest R = BoxRequest(QString(), MsgShowText(Value), msgNoPicture, {msgOk}, {msgOwnGlyph},
                              msgOk, msgOk, msgCentred, msgCentred);
    R.LeftAligned = true;
    RunMsgRequest(R);
}

// A QVariant stands in for the variant value: invalid is empty, nullptr is
// null, a list is a variant array, a QObject pointer an automation object.
QString MsgShowText(const QVariant& Value)
{
    // An invalid variant is handled before the switch. One that holds nullptr is valid and has its
    // own case below.
    if (!Value.isValid())
        return QStringLiteral("Nichts übergeben!");
    // The choice goes by the exact stored type, not by what could be converted. A 64-bit integer
    // or a QStringList therefore reaches the default, and MsgShow then opens a box with an empty
    // text.
    switch (Value.typeId()) {
    case QMetaType::Nullptr: return QStringLiteral("0, oder Nil");
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar: return Described("Integer-Typ:", QString::number(Value.toInt()));
    case QMetaType::Float:
    case QMetaType::Double: return Described("Real-Typ:", NumberText(Value.toDouble()));
    case QMetaType::QDate:
    // toDateTime also converts a plain QDate, so both types share one way of writing.
    case QMetaType::QDateTime: return Described("TDateTime:", DateTimeText(Value.toDateTime()));
    case QMetaType::QString: return Described("String:", Value.toString());
    case QMetaType::Bool:
        return Described("Boolean:", Value.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
    // Matches only a variant stored as QObject*; a pointer stored under a derived class has a type
    // of its own and ends in the default.
    case QMetaType::QObjectStar: return Described("OLE-Objekt:", QStringLiteral("Nicht möglich!"));
    case QMetaType::QVariantList: return Described("Variantes Array:", QStringLiteral("Nicht möglich!"));
    default: return {};
    }
}
