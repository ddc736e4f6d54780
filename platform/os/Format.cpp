/*
 * Turns numbers and date-times into text by format patterns and reads exchange text back into
 * values. A double first becomes at most 15 decimal digits in a TDecimal, is rounded there and
 * then laid out by the chosen TNumberSection; TDateTimeFormatter walks a date pattern and calls
 * itself for the patterns kept in the settings. One TFormatSettings, held in CurrentSettings,
 * serves the calls without a settings argument, so SetFormatSettings has to come before the output
 * that shall follow it. Format checks its directive against the argument's type and sends
 * fixed-point numbers back through FormatFloat.
 */
#include "platform/os/Format.h"

#include "platform/os/Exception.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>

namespace {

TFormatSettings& CurrentSettings()
{
    // Built at the first call, so code that runs during the start of the program finds it
    // constructed too.
    static TFormatSettings Settings;
    return Settings;
}

// A value as the class library saw it before formatting: at most 15
// significant decimal digits, value = 0.Digits * 10^Exponent. No digits means 0.
struct TDecimal {
    // Set for -0.0 as well, so whoever writes a sign has to check IsZero first.
    bool Negative = false;
    QByteArray Digits;
    // 1234.5 is held as "12345" with 4, 0.05 as "5" with -1.
    int Exponent = 0;

    bool IsZero() const { return Digits.isEmpty(); }
    // Digit Index of the integer part counted from its first digit; fraction
    // digits continue at Exponent.
    char At(int Index) const
    {
        // Places outside the stored digits read as '0': this supplies the zero after the point in
        // 0.05 (index -1) and the trailing zeros of 1E20.
        return Index >= 0 && Index < Digits.size() ? Digits[Index] : '0';
    }
};

// Keeps the form the others rely on: no trailing zeros, and zero as empty digits with exponent 0.
// Dropping a trailing zero leaves the value alone, since Exponent counts from the front.
void StripTrailingZeros(TDecimal& D)
{
    while (!D.Digits.isEmpty() && D.Digits.endsWith('0'))
        D.Digits.chop(1);
    if (D.Digits.isEmpty())
        D.Exponent = 0;
}

// Lets snprintf round to 15 significant digits: 1234.5 prints as 1.23450000000000e+03, which gives
// the digits 12345 after stripping and the exponent 3 + 1 = 4.
TDecimal ToDecimal(double Value)
{
    TDecimal D;
    D.Negative = std::signbit(Value);
    if (Value == 0)
        return D;
    char Buf[40];
    std::snprintf(Buf, sizeof Buf, "%.14e", std::fabs(Value));   // d.dddddddddddddde±x
    QByteArray Text(Buf);
    int E = Text.indexOf('e');
    // Skips the character at index 1, the decimal point, whatever the C locale prints there.
    D.Digits = Text.left(1) + Text.mid(2, E - 2);
    D.Exponent = Text.mid(E + 1).toInt() + 1;
    StripTrailingZeros(D);
    return D;
}

// Rounds half away from zero to Decimals places after the decimal point; the
// sign is kept apart, so rounding the magnitude up is away from zero.
void RoundTo(TDecimal& D, int Decimals)
{
    // The number of leading digits that stay: 2.345 to 2 places has exponent 1, so 3 of its digits
    // 2345 are kept and the 5 rounds it to 2.35.
    int Keep = D.Exponent + Decimals;
    if (D.IsZero() || Keep >= D.Digits.size())
        return;
    // The value is below a tenth of the last place kept, so it rounds to zero: 0.05 to 0 places
    // gives Keep = -1.
    if (Keep < 0) {
        D.Digits.clear();
        D.Exponent = 0;
        return;
    }
    bool Up = D.Digits[Keep] >= '5';
    D.Digits.truncate(Keep);
    if (Up) {
        int i = Keep - 1;
        while (i >= 0 && D.Digits[i] == '9')
            D.Digits[i--] = '0';
        // The carry ran past the first digit, or no digit was kept: 9.99 to 1 place turns 99 into
        // 100 with exponent 2, and 0.5 to 0 places becomes 1 with exponent 1.
        if (i < 0) {
            D.Digits.prepend('1');
            ++D.Exponent;
        } else {
            ++D.Digits[i];
        }
    }
    StripTrailingZeros(D);
}

QString GroupThousands(const QString& Digits, QChar Separator)
{
    QString Result;
    for (int i = 0; i < Digits.size(); ++i) {
        // Counts from the right: in 1234567 a separator goes in before index 1, with 6 digits
        // left, and before index 4, with 3 left.
        if (i > 0 && (Digits.size() - i) % 3 == 0)
            Result += Separator;
        Result += Digits[i];
    }
    return Result;
}

// Splits at each ";" outside quotes. The quotes stay in the sections, because TNumberSection needs
// them to tell literal text from digit places; an empty format still gives one empty section.
QStringList SplitSections(const QString& Format)
{
    QStringList Sections{QString()};
    QChar Quote;
    for (QChar C : Format) {
        if (!Quote.isNull()) {
            if (C == Quote)
                Quote = QChar();
        } else if (C == QLatin1Char('"') || C == QLatin1Char('\'')) {
            Quote = C;
        } else if (C == QLatin1Char(';')) {
            Sections << QString();
            continue;
        }
        Sections.last() += C;
    }
    return Sections;
}

// One section of a number format. Literal text before the first digit place
// is the prefix, every other literal text follows the number.
struct TNumberSection {
    QString Prefix, Suffix;
    int IntZeros = 0;
    int FracZeros = 0;
    // FracPlaces is the most digits shown and the place to round to, FracZeros the fewest: "0.0#"
    // has 2 and 1.
    int FracPlaces = 0;
    bool Thousands = false;
    bool Point = false;
    bool HasNumber = false;

    explicit TNumberSection(const QString& Format)
    {
        for (int i = 0; i < Format.size(); ++i) {
            QChar C = Format[i];
            if (C == QLatin1Char('"') || C == QLatin1Char('\'')) {
                int End = Format.indexOf(C, i + 1);
                // A quote that is never closed runs to the end of the format.
                if (End < 0)
                    End = Format.size();
                Literal(Format.mid(i + 1, End - i - 1));
                i = End;
            } else if (C == QLatin1Char('0') || C == QLatin1Char('#')) {
                HasNumber = true;
                if (Point) {
                    ++FracPlaces;
                    // Ends up as the position of the last "0" after the point, so a "#" before it
                    // is forced too: "0.#0" shows both places.
                    FracZeros = C == QLatin1Char('0') ? FracPlaces : FracZeros;
                } else if (C == QLatin1Char('0')) {
                    ++IntZeros;
                }
            } else if (C == QLatin1Char('.') && !Point) {
                Point = HasNumber = true;
            } else if (C == QLatin1Char(',')) {
                // A comma anywhere outside quotes switches grouping on; its position does not
                // matter.
                Thousands = true;
            } else {
                Literal(QString(C));
            }
        }
    }

    void Literal(const QString& Text) { (HasNumber ? Suffix : Prefix) += Text; }

    // Expects D already rounded to FracPlaces, as further digits are cut off here without
    // rounding.
    QString Number(const TDecimal& D, const TFormatSettings& S) const
    {
        if (!HasNumber)
            return {};
        QString Int;
        for (int i = 0; i < D.Exponent; ++i)
            Int += QLatin1Char(D.At(i));
        // Padding comes before grouping, so the added zeros are grouped as well. With "#" alone a
        // value below 1 leaves the integer part empty.
        while (Int.size() < IntZeros)
            Int.prepend(QLatin1Char('0'));
        if (Thousands)
            Int = GroupThousands(Int, S.ThousandSeparator);
        QString Frac;
        for (int j = 0; j < FracPlaces; ++j)
            Frac += QLatin1Char(D.At(D.Exponent + j));
        // Drops the zeros that stand in "#" places: 1.5 under "0.0#" first gives 50, then 5. When
        // nothing is left, the separator goes too.
        while (Frac.size() > FracZeros && Frac.endsWith(QLatin1Char('0')))
            Frac.chop(1);
        return Frac.isEmpty() ? Int : Int + S.DecimalSeparator + Frac;
    }
};

QString NonFinite(double Value)
{
    // Has to come first: every comparison with NaN is false, so it would otherwise be written as
    // INF.
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString Padded(int Value, int Width)
{
    return QStringLiteral("%1").arg(Value, Width, 10, QLatin1Char('0'));
}

int RunLength(const QString& Format, int i)
{
    // Upper and lower case count as the same letter, so "Dd" is one run of 2.
    int n = 1;
    while (i + n < Format.size() && Format[i + n].toLower() == Format[i].toLower())
        ++n;
    return n;
}

bool StartsWithAt(const QString& Format, int i, const char* Text)
{
    return Format.mid(i).startsWith(QLatin1String(Text), Qt::CaseInsensitive);
}

// The class library's date-time formatter, token by token.
class TDateTimeFormatter {
public:
    TDateTimeFormatter(TDateTime Value, const TFormatSettings& Settings) : S(Settings), V(Value)
    {
        DecodeDate(Value, Year, Month, Day);
        DecodeTime(Value, Hour, Min, Sec, MSec);
    }

    QString Format(const QString& F)
    {
        QString Out;
        const QString Lower = F.toLower();
        // Looked up before the walk, since the hour usually stands in front of the marker that
        // makes it a 12-hour one.
        const bool Clock12 = Lower.contains(QLatin1String("am/pm")) || Lower.contains(QLatin1String("a/p")) ||
                             Lower.contains(QLatin1String("ampm"));
        QChar LastToken;
        for (int i = 0; i < F.size();) {
            QChar C = F[i];
            QChar Token = C.toLower();
            if (C == QLatin1Char('"') || C == QLatin1Char('\'')) {
                int End = F.indexOf(C, i + 1);
                if (End < 0)
                    End = F.size();
                Out += F.mid(i + 1, End - i - 1);
                i = End + 1;
                continue;
            }
            // An "m" whose last letter token was "h" means minutes. Separators and quoted text
            // don't reset that, so "hh:mm" works, while the second group in "hh:mm mm" is the
            // month again.
            if (Token == QLatin1Char('m') && LastToken == QLatin1Char('h'))
                Token = QLatin1Char('n');
            if (Token.isLetter())
                LastToken = Token;
            int n = RunLength(F, i);
            // Letters are consumed as a whole run, other characters one at a time. An "a" moves
            // nothing here because AmPm advances i itself.
            i += Token.isLetter() ? Token == QLatin1Char('a') ? 0 : n : 1;
            switch (Token.unicode()) {
            case 'c': Out += Format(S.ShortDateFormat);
                      // At midnight the time is left out. The nested call picks its 12- or 24-hour
                      // clock from LongTimeFormat alone.
                      if (TimeOf(V) != 0) Out += QLatin1Char(' ') + Format(S.LongTimeFormat);
                      break;
            case 'd': Out += DayText(n); break;
            case 'm': Out += MonthText(n); break;
            case 'y': Out += n <= 2 ? Padded(Year % 100, 2) : Padded(Year, 4); break;
            // On the 12-hour clock 0 and 12 are both written as 12, and 13 as 1.
            case 'h': Out += Padded(Clock12 ? (Hour % 12 == 0 ? 12 : Hour % 12) : Hour, n >= 2 ? 2 : 1); break;
            case 'n': Out += Padded(Min, n >= 2 ? 2 : 1); break;
            case 's': Out += Padded(Sec, n >= 2 ? 2 : 1); break;
            case 'z': Out += Padded(MSec, n >= 3 ? 3 : 1); break;
            case 't': Out += Format(n >= 2 ? S.LongTimeFormat : S.ShortTimeFormat); break;
            case 'a': Out += AmPm(F, i); break;
            case '/': Out += S.DateSeparator; break;
            case ':': Out += S.TimeSeparator; break;
            default:
                // An unknown letter run is copied as written; i already stands behind it, hence i
                // - n.
                Out += Token.isLetter() ? F.mid(i - n, n) : QString(C);
            }
        }
        return Out;
    }

private:
    QString DayText(int n)
    {
        // Turned into an index from 0 for the name lists; value() gives an empty text where a list
        // is too short.
        int Weekday = DayOfWeek(V) - 1;
        switch (n) {
        case 1: return QString::number(Day);
        case 2: return Padded(Day, 2);
        case 3: return S.ShortDayNames.value(Weekday);
        case 4: return S.LongDayNames.value(Weekday);
        case 5: return Format(S.ShortDateFormat);
        default: return Format(S.LongDateFormat);
        }
    }

    QString MonthText(int n)
    {
        switch (n) {
        case 1: return QString::number(Month);
        case 2: return Padded(Month, 2);
        case 3: return S.ShortMonthNames.value(Month - 1);
        default: return S.LongMonthNames.value(Month - 1);
        }
    }

    // "am/pm" and "a/p" keep the case the format writes them in; "ampm" takes
    // the settings' texts. Any other "a" is literal. Advances i.
    QString AmPm(const QString& F, int& i)
    {
        bool Pm = Hour >= 12;
        if (StartsWithAt(F, i, "am/pm")) {
            // Cut from the format itself, so "AM/PM" gives "PM" and "am/pm" gives "pm".
            QString Text = Pm ? F.mid(i + 3, 2) : F.mid(i, 2);
            i += 5;
            return Text;
        }
        if (StartsWithAt(F, i, "a/p")) {
            QString Text = Pm ? F.mid(i + 2, 1) : F.mid(i, 1);
            i += 3;
            return Text;
        }
        if (StartsWithAt(F, i, "ampm")) {
            i += 4;
            return Pm ? S.TimePMString : S.TimeAMString;
        }
        return F.mid(i++, 1);
    }

    // Held by reference: the settings have to outlive the formatter.
    const TFormatSettings& S;
    TDateTime V;
    int Year, Month, Day, Hour, Min, Sec, MSec;
};

// Places the year in the 100 years that begin at the pivot. In 2024 with a window of 50 the pivot
// is 1974: 80 becomes 1980, while 30 first gives 1930, lies below the pivot and becomes 2030.
int ExpandTwoDigitYear(int Year, const TFormatSettings& S)
{
    int Y, M, D;
    DecodeDate(Now(), Y, M, D);
    int Pivot = Y - S.TwoDigitYearCenturyWindow;
    int Result = Year + Pivot / 100 * 100;
    return Result < Pivot ? Result + 100 : Result;
}

}  // namespace

const TFormatSettings& FormatSettings()
{
    // A reference to the shared object, so a later SetFormatSettings shows through it.
    return CurrentSettings();
}

void SetFormatSettings(const TFormatSettings& Settings)
{
    CurrentSettings() = Settings;
}

QString FormatFloat(const QString& Format, double Value)
{
    return FormatFloat(Format, Value, FormatSettings());
}

QString FormatFloat(const QString& Format, double Value, const TFormatSettings& Settings)
{
    if (!std::isfinite(Value))
        return NonFinite(Value);
    if (Format.isEmpty())
        return FloatToStr(Value, Settings);
    const QStringList Sections = SplitSections(Format);
    TDecimal D = ToDecimal(Value);
    // A negative section of its own brings its own sign, such as brackets, so no minus is put in
    // front: -1.5 under "0.00;(0.00)" becomes "(1,50)" with a decimal comma.
    bool OwnNegative = D.Negative && Sections.size() > 1 && !Sections[1].isEmpty();
    TNumberSection Section(OwnNegative ? Sections[1] : Sections[0]);
    // The section is chosen before rounding, because its places decide how far to round.
    RoundTo(D, Section.FracPlaces);
    bool Minus = D.Negative && !OwnNegative && !D.IsZero();   // never "-0,00"
    // Tested after rounding, so 0.001 under two places also takes the zero section.
    if (D.IsZero() && Sections.size() > 2 && !Sections[2].isEmpty())
        Section = TNumberSection(Sections[2]);
    QString Text = Section.Prefix + Section.Number(D, Settings) + Section.Suffix;
    return Minus ? QLatin1Char('-') + Text : Text;
}

QString FormatDateTime(const QString& Format, TDateTime Value)
{
    return FormatDateTime(Format, Value, FormatSettings());
}

QString FormatDateTime(const QString& Format, TDateTime Value, const TFormatSettings& Settings)
{
    return TDateTimeFormatter(Value, Settings).Format(Format.isEmpty() ? QStringLiteral("c") : Format);
}

QString FloatToStr(double Value)
{
    return FloatToStr(Value, FormatSettings());
}

QString FloatToStr(double Value, const TFormatSettings& Settings)
{
    if (!std::isfinite(Value))
        return NonFinite(Value);
    TDecimal D = ToDecimal(Value);
    if (D.IsZero())
        return QStringLiteral("0");
    QString Sign = D.Negative ? QStringLiteral("-") : QString();
    const QString Digits = QString::fromLatin1(D.Digits);
    // Plain notation covers 0.00001 (exponent -4) up to 15 integer digits; 1E15 has exponent 16
    // and is written with E, as is 0.000001.
    if (D.Exponent > 15 || D.Exponent < -4) {
        QString Mantissa = Digits.left(1);
        if (Digits.size() > 1)
            Mantissa += Settings.DecimalSeparator + Digits.mid(1);
        return Sign + Mantissa + QLatin1Char('E') + QString::number(D.Exponent - 1);
    }
    QString Int, Frac;
    for (int i = 0; i < D.Exponent; ++i)
        Int += QLatin1Char(D.At(i));
    // Starts below 0 for small values, where At supplies the zeros: 0.05 runs from -1 and gives
    // "05".
    for (int j = D.Exponent; j < Digits.size(); ++j)
        Frac += QLatin1Char(D.At(j));
    if (Int.isEmpty())
        Int = QStringLiteral("0");
    return Sign + (Frac.isEmpty() ? Int : Int + Settings.DecimalSeparator + Frac);
}

QString DateToStr(TDateTime Value)
{
    return FormatDateTime(FormatSettings().ShortDateFormat, Value);
}

QString TimeToStr(TDateTime Value)
{
    return FormatDateTime(FormatSettings().LongTimeFormat, Value);
}

QString DateTimeToStr(TDateTime Value)
{
    return FormatDateTime(QStringLiteral("c"), Value);
}

// Accepts either "," or "." as the decimal sign; the one that stands last is taken for it, so
// "1.234,56" and "1,234.56" both give 1234.56. A lone separator counts as decimal: "1.234" is
// 1.234. Result is left alone on failure.
bool TryParseExchangeFloat(const QString& Text, double& Result)
{
    static const QRegularExpression Shape(QStringLiteral(R"(^[+-]?[0-9.,]*[0-9][0-9.,]*$)"));
    QString T = Text.trimmed();
    if (!Shape.match(T).hasMatch())
        return false;
    int LastComma = T.lastIndexOf(QLatin1Char(','));
    int LastDot = T.lastIndexOf(QLatin1Char('.'));
    QChar Decimal = LastComma > LastDot ? QLatin1Char(',') : QLatin1Char('.');
    QChar Group = Decimal == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    int DecimalAt = qMax(LastComma, LastDot);
    if (DecimalAt >= 0 && T.count(Decimal) > 1) {
        if (T.contains(Group))
            return false;                      // "1.234.5,6" and the like
        Group = Decimal;                       // "1.234.567": grouping only
        DecimalAt = -1;
    }
    if (DecimalAt >= 0 && T.indexOf(Group, DecimalAt) >= 0)
        return false;
    QString Plain;
    for (int i = 0; i < T.size(); ++i) {
        if (T[i] == Group)
            continue;
        Plain += i == DecimalAt ? QLatin1Char('.') : T[i];
    }
    bool Ok = false;
    double V = Plain.toDouble(&Ok);
    if (Ok)
        Result = V;
    return Ok;
}

bool TryParseExchangeDate(const QString& Text, TDateTime& Result)
{
    // The \2 demands the same separator twice, so "1.2/2024" is refused.
    static const QRegularExpression DayFirst(QStringLiteral(R"(^(\d{1,2})([./])(\d{1,2})\2(\d{4}|\d{2})$)"));
    static const QRegularExpression Iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})$)"));
    QString T = Text.trimmed();
    int Y, M, D;
    if (auto Mt = DayFirst.match(T); Mt.hasMatch()) {
        D = Mt.captured(1).toInt();
        M = Mt.captured(3).toInt();
        Y = Mt.captured(4).toInt();
        if (Mt.captured(4).size() == 2)
            Y = ExpandTwoDigitYear(Y, FormatSettings());
    } else if (auto Mi = Iso.match(T); Mi.hasMatch()) {
        Y = Mi.captured(1).toInt();
        M = Mi.captured(2).toInt();
        D = Mi.captured(3).toInt();
    } else {
        return false;
    }
    // The patterns check the shape alone; whether day and month exist is decided here.
    return TryEncodeDate(Y, M, D, Result);
}

namespace {

[[noreturn]] void FormatError(const QString& Fmt)
{
    throw EConvertError(QStringLiteral("Format '%1' ungültig oder nicht kompatibel mit Argument").arg(Fmt));
}

// One number with Decimals places through FormatFloat, thousands grouped on request.
QString FixedNumber(double Value, int Decimals, bool Grouped)
{
    // Goes through FormatFloat so that rounding and separators match the other output; 1234.5 with
    // 2 grouped places uses "#,##0.00".
    QString Pattern = Grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (Decimals > 0)
        Pattern += QLatin1Char('.') + QString(Decimals, QLatin1Char('0'));
    return FormatFloat(Pattern, Value);
}

QString FormatDirective(const QString& Fmt, QChar Type, int Precision, const TFormatArg& Arg)
{
    switch (Type.toLower().unicode()) {
    case 'd':
    case 'u':
    case 'x': {
        const qint64* I = std::get_if<qint64>(&Arg);
        if (!I)
            FormatError(Fmt);
        if (Type.toLower() == QLatin1Char('u') && *I < 0)
            FormatError(Fmt);
        const bool Hex = Type.toLower() == QLatin1Char('x');
        // The sign is kept apart, so the precision counts digits alone: -7 with precision 3 gives
        // "-007", and -255 in hex "-FF".
        QString Digits = QString::number(*I < 0 ? -*I : *I, Hex ? 16 : 10).toUpper();
        if (Precision > Digits.size())
            Digits = QString(Precision - Digits.size(), QLatin1Char('0')) + Digits;
        return *I < 0 ? QLatin1Char('-') + Digits : Digits;
    }
    case 'f':
    case 'n':
    case 'e':
    case 'g': {
        const double* D = std::get_if<double>(&Arg);
        if (!D)
            FormatError(Fmt);
        const QChar T = Type.toLower();
        if (T == QLatin1Char('f') || T == QLatin1Char('n'))
            return FixedNumber(*D, Precision < 0 ? 2 : qMin(Precision, 18), T == QLatin1Char('n'));
        // Precision means significant digits here, one of which stands before the point, hence the
        // minus 1.
        QString Text = T == QLatin1Char('e') ? QString::number(*D, 'E', Precision < 0 ? 14 : qMax(Precision - 1, 0))
                                              : QString::number(*D, 'g', Precision < 0 ? 15 : qMax(Precision, 1));
        // QString::number writes a point whatever the locale.
        return Text.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    }
    case 's': {
        const QString* S = std::get_if<QString>(&Arg);
        if (!S)
            FormatError(Fmt);
        return Precision >= 0 ? S->left(Precision) : *S;
    }
    default:
        FormatError(Fmt);
    }
}

}  // namespace

QString Format(const QString& Fmt, const TFormatArg& Arg)
{
    QString Out;
    bool Used = false;
    for (qsizetype i = 0; i < Fmt.size(); ++i) {
        if (Fmt[i] != QLatin1Char('%')) {
            Out += Fmt[i];
            continue;
        }
        if (++i >= Fmt.size())
            FormatError(Fmt);
        if (Fmt[i] == QLatin1Char('%')) {
            Out += QLatin1Char('%');
            continue;
        }
        const bool LeftAligned = Fmt[i] == QLatin1Char('-');
        if (LeftAligned)
            ++i;
        // -1 stands for no precision given, which each directive replaces by its default; "%.f"
        // counts as 0.
        int Width = 0, Precision = -1;
        while (i < Fmt.size() && Fmt[i].isDigit())
            Width = Width * 10 + Fmt[i++].digitValue();
        if (i < Fmt.size() && Fmt[i] == QLatin1Char('.')) {
            Precision = 0;
            ++i;
            while (i < Fmt.size() && Fmt[i].isDigit())
                Precision = Precision * 10 + Fmt[i++].digitValue();
        }
        // There is a single argument, so a second directive raises the error, as does a format
        // that ends inside one.
        if (i >= Fmt.size() || Used)
            FormatError(Fmt);
        Used = true;
        const QString Piece = FormatDirective(Fmt, Fmt[i], Precision, Arg);
        // Width is a minimum: a longer piece is not cut.
        Out += LeftAligned ? Piece.leftJustified(Width, QLatin1Char(' ')) : Piece.rightJustified(Width, QLatin1Char(' '));
    }
    return Out;
}
