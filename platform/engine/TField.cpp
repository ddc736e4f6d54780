/*
 * Converts cell values between the record buffer's form and the types that callers, controls and
 * files work with. Typed setters run their argument through Convert, which checks and normalizes
 * it, and then give the result to the data set through SetData. Typed getters first try the stored
 * cell and fall back to Data() when the data set offers none or its kind does not suit the field
 * type. Blob access sits on the same pair, and a writing blob stream stores its content only at
 * its close. The text functions add display formats and event handlers on top.
 */
#include "platform/engine/TField.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TDataSet.h"
#include "platform/os/Format.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool IsIntegerType(TFieldType T)
{
    return T == ftSmallint || T == ftInteger || T == ftAutoInc;
}

bool IsDateType(TFieldType T)
{
    return T == ftDate || T == ftTime || T == ftDateTime;
}

bool IsBlobType(TFieldType T)
{
    return T == ftBlob || T == ftGraphic || T == ftParadoxOle;
}

// Being noreturn, it lets ParseBoolean end in this call without a return value behind it.
[[noreturn]] void NotA(const QString& Text, const char* What)
{
    throw EConvertError(QStringLiteral("'%1' ist kein gültiger %2.").arg(Text, QString::fromUtf8(What)));
}

double ParseFloat(const QString& Text)
{
    QString T = Text.trimmed();
    // Comma and point both count as the decimal sign, so "1,5" and "1.5" give 1.5. Grouping is not
    // understood: "1.234,5" becomes "1.234.5" and raises, which is why SetText strips the dots
    // beforehand.
    T.replace(QLatin1Char(','), QLatin1Char('.'));
    bool Ok = false;
    double V = T.toDouble(&Ok);
    if (!Ok)
        NotA(Text, "Gleitkommawert");
    return V;
}

// Accepts English and German words as well as 1 and 0, in either case and with blanks around them.
// Other text raises instead of counting as false.
bool ParseBoolean(const QString& Text)
{
    QString T = Text.trimmed().toUpper();
    if (T == QLatin1String("TRUE") || T == QLatin1String("T") || T == QLatin1String("WAHR") || T == QLatin1String("JA") ||
        T == QLatin1String("1"))
        return true;
    if (T == QLatin1String("FALSE") || T == QLatin1String("F") || T == QLatin1String("FALSCH") ||
        T == QLatin1String("NEIN") || T == QLatin1String("0"))
        return false;
    NotA(Text, "Boolescher Wert");
}

// "dd.mm.yyyy", "dd.mm.yyyy hh:nn[:ss]", "hh:nn[:ss]" or ISO text.
TDateTime ParseDateTime(const QString& Text)
{
    QString T = Text.trimmed();
    TDateTime Result = 0;
    if (IsoToDateTime(T, Result))
        return Result;
    QStringList Parts = T.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (Parts.isEmpty() || Parts.size() > 2)
        NotA(Text, "Datumswert");
    // The dot tells a date from a time when there is one part: "14.7.2024" leaves the time empty,
    // "8:05" leaves the date empty and the result holds just a time of day.
    QString DatePart = Parts[0].contains(QLatin1Char('.')) ? Parts[0] : QString();
    QString TimePart = Parts.size() == 2 ? Parts[1] : (DatePart.isEmpty() ? Parts[0] : QString());
    if (!DatePart.isEmpty()) {
        QStringList D = DatePart.split(QLatin1Char('.'));
        bool O1 = false, O2 = false, O3 = false;
        // The O flags are filled while the arguments are evaluated, so they may be read only after
        // the call. They are needed because toInt gives 0 for text that is no number.
        if (D.size() != 3 || !TryEncodeDate(D[2].toInt(&O3), D[1].toInt(&O2), D[0].toInt(&O1), Result) || !O1 || !O2 || !O3)
            NotA(Text, "Datumswert");
    }
    if (!TimePart.isEmpty()) {
        QStringList H = TimePart.split(QLatin1Char(':'));
        // Ok carries through the chain: once a part fails, the later ones are not parsed and stay
        // 0. Seconds may be missing, so "8:05" reads as 8:05:00, while "24:00" raises.
        bool Ok = H.size() >= 2 && H.size() <= 3;
        int Hour = Ok ? H[0].toInt(&Ok) : 0;
        int Min = Ok ? H[1].toInt(&Ok) : 0;
        int Sec = Ok && H.size() == 3 ? H[2].toInt(&Ok) : 0;
        if (!Ok || Hour > 23 || Min > 59 || Sec > 59 || Hour < 0 || Min < 0 || Sec < 0)
            NotA(Text, "Zeitwert");
        Result += EncodeTime(Hour, Min, Sec, 0);
    }
    return Result;
}

QString DateTimeText(TFieldType Type, TDateTime V)
{
    if (Type == ftDate)
        return DateToStr(V);
    if (Type == ftTime)
        return TimeToStr(V);
    return DateTimeToStr(V);
}

}  // namespace

// A new field stands at the place of its column until SetIndex moves it. Autoincrement fields
// start read-only.
TField::TField(TDataSet& DataSet, const TFieldDef& Def, int FieldNo)
    : Owner(&DataSet), FieldNameText(Def.Name), Type(Def.DataType), FieldSize(Def.Size), No(FieldNo), Position(FieldNo),
      IsReadOnly(Def.DataType == ftAutoInc)
{
    Alignment = DefaultAlignment(Def.DataType);
}

TField::~TField() = default;

// Numbers stand right-aligned in controls and grids, as the class library had them.
TAlignment TField::DefaultAlignment(TFieldType Type)
{
    return IsIntegerType(Type) || Type == ftFloat || Type == ftCurrency ? taRightJustify : taLeftJustify;
}

QVariant TField::Data() const
{
    return Owner->FieldData(*this);
}

void TField::SetData(const QVariant& Value)
{
    Owner->SetFieldData(*this, Value);
}

// Yields the buffer form of this field's type, with null as an invalid QVariant. Blank text
// becomes null for numbers, Booleans and dates, so clearing an input box clears the field instead
// of raising.
QVariant TField::Convert(const QVariant& V, bool CutText) const
{
    if (!V.isValid() || V.isNull())
        return QVariant();
    const int Id = V.typeId();
    const bool IsText = Id == QMetaType::QString || Id == QMetaType::QByteArray;
    if (Type == ftString || Type == ftMemo) {
        QString S;
        if (Id == QMetaType::Double)
            S = FloatToStr(V.toDouble());
        else if (Id == QMetaType::Bool)
            S = V.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else if (Id == QMetaType::QDateTime)
            S = DateTimeText(ftDateTime, FromQDateTime(V.toDateTime()));
        else if (Id == QMetaType::QByteArray)
            S = QString::fromUtf8(V.toByteArray());
        else
            S = V.toString();
        // Only string fields are cut: "ABCDEF" in a field of size 4 becomes "ABCD". Memos have no
        // limit here, and a search key being entered (dsSetKey) keeps its full length, as does a
        // call with CutText off.
        if (Type == ftString && CutText && Owner->State() != dsSetKey && S.size() > FieldSize)
            S.truncate(FieldSize);
        // An empty string is stored as null, so the two cannot be told apart after a write.
        return S.isEmpty() ? QVariant() : QVariant(S);
    }
    if (IsIntegerType(Type)) {
        qint64 N = 0;
        if (IsText) {
            QString T = V.toString().trimmed();
            if (T.isEmpty())
                return QVariant();
            bool Ok = false;
            N = T.toLongLong(&Ok);
            if (!Ok)
                NotA(T, "Integerwert");
        } else if (Id == QMetaType::Double) {
            double D = V.toDouble();
            // Written as a negated comparison so that NaN also takes this branch. The limit lies
            // just below the qint64 maximum of about 9.223e18, beyond which llround has no defined
            // result; the substitute value then fails the range check below.
            if (!(std::fabs(D) < 9.2e18))
                N = std::numeric_limits<qint64>::max();
            else
                N = std::llround(D);
        } else {
            N = V.toLongLong();
        }
        // The buffer holds qint64 for each integer type, so the column's real range has to be
        // enforced here. 40000 raises for a ftSmallint field but passes for ftInteger. ValueOf and
        // AsInteger rely on this when they narrow to int.
        qint64 Low = Type == ftSmallint ? -32768 : std::numeric_limits<int32_t>::min();
        qint64 High = Type == ftSmallint ? 32767 : std::numeric_limits<int32_t>::max();
        if (N < Low || N > High)
            DatabaseError(QStringLiteral("Der Wert %1 liegt außerhalb des gültigen Bereichs von Feld '%2' (%3 bis %4).")
                              .arg(IsText ? V.toString() : QString::number(N), FieldNameText)
                              .arg(Low)
                              .arg(High),
                          TDbErrorKind::OutOfRange);
        return QVariant(N);
    }
    if (Type == ftFloat || Type == ftCurrency) {
        if (IsText) {
            if (V.toString().trimmed().isEmpty())
                return QVariant();
            return QVariant(ParseFloat(V.toString()));
        }
        if (Id == QMetaType::QDateTime)
            return QVariant(FromQDateTime(V.toDateTime()));
        return QVariant(V.toDouble());
    }
    if (Type == ftBoolean) {
        if (IsText) {
            if (V.toString().trimmed().isEmpty())
                return QVariant();
            return QVariant(ParseBoolean(V.toString()));
        }
        return QVariant(Id == QMetaType::Bool ? V.toBool() : V.toDouble() != 0);
    }
    if (IsDateType(Type)) {
        TDateTime D = 0;
        if (IsText) {
            if (V.toString().trimmed().isEmpty())
                return QVariant();
            D = ParseDateTime(V.toString());
        } else if (Id == QMetaType::QDateTime) {
            D = FromQDateTime(V.toDateTime());
        } else if (Id == QMetaType::QDate) {
            D = FromQDate(V.toDate());
        } else {
            D = V.toDouble();
        }
        // A date field drops the time of day and a time field drops the day, so equal dates
        // compare equal whatever time the source carried.
        if (Type == ftDate)
            D = DateOf(D);
        else if (Type == ftTime)
            D = TimeOf(D);
        return QVariant(D);
    }
    // What remains are the blob types. Text goes in as UTF-8, and empty content becomes null as it
    // does for strings.
    QByteArray B = Id == QMetaType::QString ? V.toString().toUtf8() : V.toByteArray();
    return B.isEmpty() ? QVariant() : QVariant(B);
}

// Dates lie in the buffer as plain doubles, so the field type must be given to tell them from
// floating-point numbers.
QVariant TField::ValueOf(TFieldType Type, const QVariant& D)
{
    if (D.isNull())
        return QVariant();
    if (IsIntegerType(Type))
        return QVariant(static_cast<int>(D.toLongLong()));
    if (IsDateType(Type))
        return QVariant(ToQDateTime(D.toDouble()));
    return D;
}

QVariant TField::Value() const
{
    // Row copies and screens read whole rows through Value(): the stored
    // cell becomes the variant directly, without the buffer-form variant
    // that ValueOf would convert once more.
    TStoredValue V;
    // A kind that does not match the field type leaves the switch by break and takes the slower
    // way through Data() at the end.
    if (Owner->StoredData(*this, V)) {
        switch (V.Kind) {
        case TStoredValue::svNull:
            return QVariant();
        case TStoredValue::svInteger:
            if (IsIntegerType(Type))
                return QVariant(static_cast<int>(V.Int));
            if (Type == ftBoolean)
                return QVariant(V.Int != 0);
            if (Type == ftFloat || Type == ftCurrency)
                return QVariant(static_cast<double>(V.Int));
            break;
        case TStoredValue::svReal:
            if (Type == ftFloat || Type == ftCurrency)
                return QVariant(V.Real);
            break;
        case TStoredValue::svText:
            if (Type == ftString || Type == ftMemo)
                return QVariant(QString::fromUtf8(V.Bytes));
            if (IsDateType(Type)) {
                TDateTime D = 0;
                // Stored date text that cannot be read comes back as null, not as an error.
                // AsDateTime gives 0 for it.
                return Storage::StoredToDateTime(V.Bytes, D) ? QVariant(ToQDateTime(D)) : QVariant();
            }
            break;
        }
    }
    return ValueOf(Type, Data());
}

void TField::SetValue(const QVariant& Value)
{
    SetData(Convert(Value));
}

bool TField::IsNull() const
{
    return Data().isNull();
}

void TField::Clear()
{
    SetData(QVariant());
}

QString TField::AsString() const
{
    TStoredValue V;
    if ((Type == ftString || Type == ftMemo) && Owner->StoredData(*this, V)) {
        if (V.Kind == TStoredValue::svNull)
            return QString();
        if (V.Kind == TStoredValue::svText)
            return QString::fromUtf8(V.Bytes);
    }
    QVariant D = Data();
    if (D.isNull())
        return QString();
    if (Type == ftFloat || Type == ftCurrency)
        return FloatToStr(D.toDouble());
    if (Type == ftBoolean)
        return D.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (IsDateType(Type))
        return DateTimeText(Type, D.toDouble());
    // Latin-1 maps each byte to one character, so the text is as long as the blob and no byte is
    // lost to decoding.
    if (IsBlobType(Type))
        return QString::fromLatin1(D.toByteArray());
    return D.toString();
}

void TField::SetAsString(const QString& Value)
{
    SetData(Convert(QVariant(Value)));
}

int TField::AsInteger() const
{
    TStoredValue V;
    if (IsIntegerType(Type) && Owner->StoredData(*this, V)) {
        if (V.Kind == TStoredValue::svNull)
            return 0;
        if (V.Kind == TStoredValue::svInteger)
            return static_cast<int>(V.Int);
    }
    QVariant D = Data();
    if (D.isNull())
        return 0;
    // Text fields are parsed strictly: "12,5" or a blank text that is not null raises, whereas
    // null gives 0.
    if (Type == ftString || Type == ftMemo) {
        bool Ok = false;
        int N = D.toString().trimmed().toInt(&Ok);
        if (!Ok)
            NotA(D.toString(), "Integerwert");
        return N;
    }
    // Float and date fields hold doubles; they are rounded here, where a plain cast would cut the
    // fraction off.
    if (D.typeId() == QMetaType::Double)
        return static_cast<int>(std::lround(D.toDouble()));
    return static_cast<int>(D.toLongLong());
}

void TField::SetAsInteger(int Value)
{
    SetData(Convert(QVariant(static_cast<qint64>(Value))));
}

double TField::AsFloat() const
{
    TStoredValue V;
    if ((Type == ftFloat || Type == ftCurrency) && Owner->StoredData(*this, V)) {
        if (V.Kind == TStoredValue::svNull)
            return 0;
        if (V.Kind == TStoredValue::svReal)
            return V.Real;
        if (V.Kind == TStoredValue::svInteger)
            return static_cast<double>(V.Int);
    }
    QVariant D = Data();
    if (D.isNull())
        return 0;
    if (Type == ftString || Type == ftMemo)
        return ParseFloat(D.toString());
    return D.toDouble();
}

void TField::SetAsFloat(double Value)
{
    SetData(Convert(QVariant(Value)));
}

bool TField::AsBoolean() const
{
    TStoredValue V;
    if (Type == ftBoolean && Owner->StoredData(*this, V)) {
        if (V.Kind == TStoredValue::svNull)
            return false;
        if (V.Kind == TStoredValue::svInteger)
            return V.Int != 0;
    }
    QVariant D = Data();
    if (D.isNull())
        return false;
    if (Type == ftString || Type == ftMemo)
        return ParseBoolean(D.toString());
    if (D.typeId() == QMetaType::Bool)
        return D.toBool();
    return D.toDouble() != 0;
}

void TField::SetAsBoolean(bool Value)
{
    SetData(Convert(QVariant(Value)));
}

TDateTime TField::AsDateTime() const
{
    TStoredValue V;
    if (IsDateType(Type) && Owner->StoredData(*this, V)) {
        TDateTime Result = 0;
        if (V.Kind == TStoredValue::svNull)
            return 0;
        if (V.Kind == TStoredValue::svText)
            return Storage::StoredToDateTime(V.Bytes, Result) ? Result : 0;
    }
    QVariant D = Data();
    if (D.isNull())
        return 0;
    if (Type == ftString || Type == ftMemo)
        return ParseDateTime(D.toString());
    return D.toDouble();
}

void TField::SetAsDateTime(TDateTime Value)
{
    // Convert would turn a double into number text for a string field. Writing the date as text
    // first keeps it readable, and AsDateTime can parse it back.
    if (IsDateType(Type) || Type == ftFloat || Type == ftCurrency)
        SetData(Convert(QVariant(Value)));
    else
        SetData(Convert(QVariant(DateTimeText(ftDateTime, Value))));
}

// Memos hold a QString in the buffer and other blobs hold bytes, so the actual variant type
// decides. Null gives an empty array.
QByteArray TBlobField::Bytes() const
{
    QVariant D = Data();
    if (D.typeId() == QMetaType::QString)
        return D.toString().toUtf8();
    return D.toByteArray();
}

void TBlobField::SetBytes(const QByteArray& Bytes)
{
    // Memo bytes are taken as UTF-8, the counterpart of what Bytes() returns.
    SetData(Convert(DataType() == ftMemo ? QVariant(QString::fromUtf8(Bytes)) : QVariant(Bytes)));
}

qint64 TBlobField::BlobSize() const
{
    // Counts bytes, not characters: a memo holding "ä" has size 2. The whole value is fetched for
    // it.
    return Bytes().size();
}

void TBlobField::LoadFromStream(QIODevice& Stream)
{
    // Reads from the stream's current position, so a caller that has just filled the stream must
    // rewind it first.
    SetBytes(Stream.readAll());
}

void TBlobField::SaveToStream(QIODevice& Stream) const
{
    Stream.write(Bytes());
}

void TBlobField::LoadFromFile(const QString& FileName)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(FileName));
    LoadFromStream(F);
}

void TBlobField::SaveToFile(const QString& FileName) const
{
    QFile F(FileName);
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(FileName));
    SaveToStream(F);
    // Pushes out what QFile still buffers, since a failure in the file's destructor could not be
    // reported.
    if (!F.flush())
        throw EInOutError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(FileName));
}

namespace {

// A buffer that hands its bytes to the field when it is closed.
class TBlobStream : public QBuffer {
public:
    TBlobStream(TBlobField& Field, TBlobStreamMode Mode) : Field(Field), Writes(Mode != bmRead)
    {
        // The data must be set before open, because QBuffer refuses it afterwards. bmWrite starts
        // empty, so closing it unwritten clears the field. bmReadWrite starts at position 0 over
        // the old content: writing 2 bytes over 5 keeps the last 3.
        if (Mode != bmWrite)
            setData(Field.Bytes());
        open(Mode == bmRead ? QIODevice::ReadOnly : QIODevice::ReadWrite);
    }
    // The base destructor can no longer reach this class's close(), so the bytes are handed over
    // here. Exceptions must not leave a destructor, hence a caller who wants to see a failed write
    // has to call close() itself.
    ~TBlobStream() override
    {
        try {
            TBlobStream::close();
        } catch (...) {
        }
    }
    void close() override
    {
        if (Writes && isOpen()) {
            // Cleared before the handover, so a second close, or the destructor after SetBytes has
            // raised, does not write again.
            Writes = false;
            Field.SetBytes(data());
        }
        QBuffer::close();
    }

private:
    // Held by reference: the field has to outlive the stream.
    TBlobField& Field;
    bool Writes;
};

}  // namespace

std::unique_ptr<QIODevice> TBlobField::CreateBlobStream(TBlobStreamMode Mode)
{
    // The state is tested when the stream is created; reading is allowed in any state.
    if (Mode != bmRead && DataSet().State() != dsEdit && DataSet().State() != dsInsert)
        DatabaseError(QStringLiteral("Das Feld kann nur geändert werden, während sein Datensatz bearbeitet wird (Feld '%1').").arg(FieldName()),
                      TDbErrorKind::NotEditing);
    return std::make_unique<TBlobStream>(*this, Mode);
}

QString TField::Name() const
{
    if (!ComponentName.isEmpty())
        return ComponentName;
    QString Result = Owner->Name;
    // Characters that cannot stand in an identifier are left out: data set "tblA" and field
    // "Kunden-Nr." give "tblAKundenNr". Two field names that differ only in such characters
    // therefore get the same name.
    for (QChar C : FieldNameText)
        if (C.isLetterOrNumber() || C == QLatin1Char('_'))
            Result += C;
    return Result;
}

void TField::Bind(TFieldType DataType, int Size, int FieldNo)
{
    if (Type == ftUnknown)  // a declared field's first binding; later ones keep what the owner set
        Alignment = DefaultAlignment(DataType);
    Type = DataType;
    FieldSize = Size;
    No = FieldNo;
    // Only ever switches read-only on, so a setting made on a declared field survives binding to
    // another type.
    if (DataType == ftAutoInc)
        IsReadOnly = true;
}

int TField::DisplayWidth() const
{
    if (Width > 0)
        return Width;
    switch (Type) {
    case ftString:
        // The column is at least as wide as its heading: size 3 with the label "Kürzel" gives 6.
        return std::max(FieldSize, static_cast<int>(DisplayLabel().size()));
    case ftBoolean:
        return 5;
    case ftDate:
    case ftTime:
        return 10;
    case ftDateTime:
        return 18;
    default:
        return 10;
    }
}

QString TField::FormattedText(bool Display) const
{
    if (IsNull())
        return QString();
    // Without an edit format the display format stands in, but the test further down lets that
    // pass for date and time types only. A number is then edited as plain text, free of grouping
    // dots or units.
    const QString& Format = Display || EditFormat.isEmpty() ? DisplayFormat : EditFormat;
    if (Type == ftBoolean && !DisplayValues.isEmpty()) {
        QStringList Values = DisplayValues.split(QLatin1Char(';'));
        // With "Wahr;Falsch", true shows the first part and false the second; value() gives an
        // empty text for a missing part.
        return AsBoolean() ? Values.value(0) : Values.value(1);
    }
    if (Format.isEmpty() || (!Display && EditFormat.isEmpty() && Type != ftDate && Type != ftDateTime && Type != ftTime))
        return AsString();
    if (Type == ftDate || Type == ftTime || Type == ftDateTime)
        return FormatDateTime(Format, AsDateTime());
    if (Type == ftFloat || Type == ftCurrency || IsIntegerType(Type))
        return FormatFloat(Format, AsFloat());
    return AsString();
}

QString TField::DisplayText() const
{
    QString Result = FormattedText(true);
    // The handler receives the finished text, empty for null, and may replace it. Its last
    // argument tells display from editing.
    if (OnGetText)
        OnGetText(const_cast<TField&>(*this), Result, true);
    return Result;
}

QString TField::Text() const
{
    QString Result = FormattedText(false);
    if (OnGetText)
        OnGetText(const_cast<TField&>(*this), Result, false);
    return Result;
}

void TField::SetText(const QString& Value)
{
    // A handler takes over completely: neither the clearing nor the conversion below runs unless
    // it does so itself.
    if (OnSetText) {
        OnSetText(*this, Value);
        return;
    }
    if (Value.isEmpty()) {
        Clear();
        return;
    }
    if (Type == ftBoolean && !DisplayValues.isEmpty()) {
        QStringList Values = DisplayValues.split(QLatin1Char(';'));
        // Matches what FormattedText shows, in either case: with "Ja;Nein", "nein" stores false.
        // Other input goes on to ParseBoolean, so "1" or "true" still work.
        if (Value.compare(Values.value(0), Qt::CaseInsensitive) == 0 || Value.compare(Values.value(1), Qt::CaseInsensitive) == 0) {
            SetAsBoolean(Value.compare(Values.value(0), Qt::CaseInsensitive) == 0);
            return;
        }
    }
    // Grouping dots of a display format ("1.234,50") are no decimal point.
    if ((Type == ftFloat || Type == ftCurrency) && Value.contains(QLatin1Char(',')))
        SetAsString(QString(Value).remove(QLatin1Char('.')));
    else
        SetAsString(Value);
}
