/*
 * Does calendar arithmetic with German names on TDateTime values, in which the whole part counts
 * days and the fraction is the time of day. Most steps reduce a date to its whole day, calculate
 * in 64-bit integers and put the time back through Shift; functions built on EncodeDate return the
 * bare day instead. Week days run from 1 for Monday to 7 for Sunday, weeks follow ISO numbering,
 * and working days are Monday to Friday without regard to holidays. The formatting functions read
 * the name tables and format strings below at each call. TDateList, at the end, is a growing array
 * of dates with its own count.
 */
#include "lib/jximports/controls/uKalender.h"

#include "platform/os/Exception.h"
#include "platform/os/Format.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

// The name tables are indexed from 1, so the empty entry 0 only fills the gap; the lookup
// functions reject numbers outside the range first. The tables and the formats after them are not
// const: a value assigned at run time changes later output.
QString kShortDayNames[8] = {{}, "Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
QString kShortDayNamesDot[8] = {{}, "Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa.", "So."};
QString kMiddleDayNames[8] = {{}, "Mon", "Die", "Mit", "Don", "Fre", "Sam", "Son"};
QString kMiddleDayNamesDot[8] = {{}, "Mon.", "Die.", "Mit.", "Don.", "Fre.", "Sam.", "Son."};
QString kLongDayNames[8] = {{}, "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
QString kShortMonthNames[13] = {{}, "Jan", "Feb", "Mrz", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
QString kShortMonthNamesDot[13] = {{}, "Jan.", "Feb.", "März", "Apr.", "Mai", "Juni", "Juli", "Aug.", "Sep.", "Okt.", "Nov.", "Dez."};
QString kLongMonthNames[13] = {{}, "Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November", "Dezember"};
QString kShortDateFormat = QStringLiteral("dd.mm.yyyy");
// Monday, 1 January 2024 comes out as "Mo., 01. Jan. 2024": kFormatDT puts in the two names, and
// the dots are part of this format.
QString kLongDateFormat = QStringLiteral("ddd., dd. mmm. yyyy");
QString kShortTimeFormat = QStringLiteral("hh:nn");
QString kLongTimeFormat = QStringLiteral("hh:nn \"Uhr\"");

namespace {

// February stands with 28 days; kDaysOfMonthEx adds the leap day.
constexpr int DaysPerMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Offset from 1 January to the Monday of ISO week 1, by the week day of 1 January.
constexpr int FirstWeekOffset[8] = {0, 0, -1, -2, -3, 3, 2, 1};
// Offset from 31 December to the Sunday ending the year's last ISO week.
constexpr int LastWeekOffset[8] = {0, -1, -2, -3, 3, 2, 1, 0};

qint64 WholeDays(TDateTime Date)
{
    return static_cast<qint64>(DateOf(Date));
}

// A whole day carrying the time of day of Source; before the epoch the
// fraction counts away from zero, as the platform keeps it.
TDateTime WithTimeOf(qint64 Day, TDateTime Source)
{
    // Example: day 1 at 06:00 is 1.25. Three days earlier is day -2 at 06:00, kept as -2.25; plain
    // subtraction would give -1.75, which reads as day -1 at 18:00.
    double Time = TimeOf(Source);
    return Day < 0 ? Day - Time : Day + Time;
}

TDateTime Shift(TDateTime Date, qint64 Days)
{
    return WithTimeOf(WholeDays(Date) + Days, Date);
}

// Day counts were 32-bit integers with overflow checking; a count beyond
// them raises instead of giving a date nobody can encode.
qint64 CheckedDays(qint64 Days)
{
    if (Days < INT_MIN || Days > INT_MAX)
        throw EIntOverflow(QStringLiteral("Integer-Überlauf"));
    return Days;
}

int FloorMod(qint64 A, int B)
{
    // The C++ remainder takes the sign of A, so -1 % 7 is -1; adding B brings it to 6. Dates
    // before the epoch need this. B must be positive.
    return static_cast<int>(((A % B) + B) % B);
}

qint64 FloorDiv(qint64 A, int B)
{
    // Rounds down where C++ division rounds toward zero: for -1 and 7 it gives (-1 - 6) / 7 = -1,
    // not 0.
    return (A - FloorMod(A, B)) / B;
}

// Working days from a fixed Monday up to and including Day. The epoch
// (30.12.1899) is a Saturday, so day 2 is a Monday.
qint64 WorkDaysUpTo(qint64 Day)
{
    // Full weeks count 5, the begun week at most 5. Day 2, a Monday, gives 1; day 8, a Sunday,
    // gives 5; day 9 gives 6. Earlier days give zero or less, which does no harm because callers
    // only use differences.
    qint64 FromMonday = Day - 2;
    return FloorDiv(FromMonday, 7) * 5 + std::min(FloorMod(FromMonday, 7) + 1, 5);
}

int ToInt(const QString& Text, int Default)
{
    // The whole trimmed text must be a number: "12a" or an empty text gives the default.
    bool Ok = false;
    int Value = Text.trimmed().toInt(&Ok);
    return Ok ? Value : Default;
}

int VariantPart(const QVariantList& Parts, int Index, int Default)
{
    if (Index >= Parts.size())
        return Default;
    const QVariant& V = Parts[Index];
    // Only these types are read. A part of another type, such as a double or a 64-bit integer,
    // counts as absent and takes the default, just like an index past the end.
    switch (V.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
        return V.toInt();
    case QMetaType::QString:
        return ToInt(V.toString(), Default);
    default:
        return Default;
    }
}

void ExpandName(QString& Format, const QString& Pattern, const QString& Name)
{
    // The quotes make FormatDateTime copy the name as literal text; otherwise letters such as the
    // d and m in a name would be read as placeholders. The search goes on behind the inserted
    // name, so it is not expanded again.
    const QString Quoted = QLatin1Char('"') + Name + QLatin1Char('"');
    int Pos = Format.indexOf(Pattern, 0, Qt::CaseInsensitive);
    while (Pos >= 0) {
        Format.replace(Pos, Pattern.size(), Quoted);
        Pos = Format.indexOf(Pattern, Pos + Quoted.size(), Qt::CaseInsensitive);
    }
}

TDateTime AddWorkDays(int Count, TDateTime Date)
{
    const int Day = kDayOfWeek(Date);
    // Widened before abs, because the smallest int has no positive counterpart in 32 bits.
    const qint64 N = std::abs(static_cast<qint64>(Count));
    if (Count > 0) {
        // Counted from the Monday of the week; a weekend start counts as its Friday.
        const qint64 Done = std::min(Day, 5) - 1 + N;
        // Friday plus 1: Done is 4 + 1 = 5, so the shift is -4 + 7 + 0 = 3 days, to Monday.
        // Saturday plus 1 also has Done 5 and shifts -5 + 7 = 2 days, to the same Monday.
        return Shift(Date, CheckedDays(-(Day - 1) + Done / 5 * 7 + Done % 5));
    }
    // Counted back from the Friday of the week; a weekend start counts as the next Monday.
    const int From = Day > 5 ? 1 : Day;
    const qint64 Friday = Day > 5 ? 12 - Day : 5 - Day;
    const qint64 Done = 5 - From + N;
    // Monday minus 1: Friday is 4 days ahead and Done is 4 + 1 = 5, so the shift is 4 - 7 - 0 = -3
    // days, to the Friday before. From Sunday it is 5 - 7 = -2, the same Friday.
    return Shift(Date, CheckedDays(Friday - Done / 5 * 7 - Done % 5));
}

TDateTime AddMonths(int Count, TDateTime Date)
{
    int Y, M, D;
    DecodeDate(Date, Y, M, D);
    // Months are counted through from year 0, so a change of year needs no case of its own. 31
    // January 2024 plus 1 gives 24289, which is year 2024 and month 2; the day is then cut to 29.
    // Going back one month leads to 29 January, not to the 31st.
    qint64 Total = static_cast<qint64>(Y) * 12 + (M - 1) + Count;
    qint64 NewYear = FloorDiv(Total, 12);
    if (NewYear < 1 || NewYear > 9999)
        throw EConvertError(QStringLiteral("Ungültiges Datum: Jahr %1").arg(NewYear));
    int NewMonth = FloorMod(Total, 12) + 1;
    int NewDay = std::min(D, kDaysOfMonthEx(NewMonth, static_cast<int>(NewYear)));
    return WithTimeOf(WholeDays(EncodeDate(static_cast<int>(NewYear), NewMonth, NewDay)), Date);
}

// Working days d with Start <= d <= End, or Start < d < End.
qint64 WorkDaysBetween(qint64 Start, qint64 End, bool Inclusive)
{
    // Inclusive takes off the working days before Start, so Start itself still counts. The
    // exclusive count stops the day before End and takes off everything up to Start; neighbouring
    // days have nothing between them.
    if (Inclusive)
        return WorkDaysUpTo(End) - WorkDaysUpTo(Start - 1);
    return End - Start < 2 ? 0 : WorkDaysUpTo(End - 1) - WorkDaysUpTo(Start);
}

}  // namespace

int kDay(TDateTime Date)
{
    int Y, M, D;
    DecodeDate(Date, Y, M, D);
    return D;
}

int kMonth(TDateTime Date)
{
    int Y, M, D;
    DecodeDate(Date, Y, M, D);
    return M;
}

int kYear(TDateTime Date)
{
    int Y, M, D;
    DecodeDate(Date, Y, M, D);
    return Y;
}

int kHour(TDateTime Date)
{
    int H, N, S, Z;
    DecodeTime(Date, H, N, S, Z);
    return H;
}

int kMin(TDateTime Date)
{
    int H, N, S, Z;
    DecodeTime(Date, H, N, S, Z);
    return N;
}

int kSec(TDateTime Date)
{
    int H, N, S, Z;
    DecodeTime(Date, H, N, S, Z);
    return S;
}

// Day 0 gives 5 + 1 = 6, Saturday. The floored remainder keeps the result within 1 to 7 before the
// epoch too: day -1 gives 4 + 1 = 5, Friday.
int kDayOfWeek(TDateTime Date)
{
    // Day 0 (30.12.1899) was a Saturday.
    return FloorMod(WholeDays(Date) + 5, 7) + 1;
}

int kMonthOfYear(TDateTime Date) { return kMonth(Date); }
bool kIsWorkDay(TDateTime Date) { return kDayOfWeek(Date) < 6; }
bool kIsWeekendDay(TDateTime Date) { return kDayOfWeek(Date) > 5; }

bool kIsLeapYearEx(int Year)
{
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

bool kIsLeapYear(TDateTime Date) { return kIsLeapYearEx(kYear(Date)); }

int kDaysOfMonthEx(int Month, int Year)
{
    // The month is checked first because it indexes the table; the name lookups return an empty
    // text for a bad number, this one raises.
    if (Month < 1 || Month > 12)
        throw EConvertError(QStringLiteral("Ungültiger Monat: %1").arg(Month));
    return Month == 2 && kIsLeapYearEx(Year) ? 29 : DaysPerMonth[Month];
}

int kDaysOfMonth(TDateTime Date) { return kDaysOfMonthEx(kMonth(Date), kYear(Date)); }
int kDaysOfYearEx(int Year) { return kIsLeapYearEx(Year) ? 366 : 365; }
int kDaysOfYear(TDateTime Date) { return kDaysOfYearEx(kYear(Date)); }

QString kDayNameOfDay(int Day, TkDayNameKind Kind)
{
    if (Day < 1 || Day > 7)
        return {};
    switch (Kind) {
    case knShort: case knS: return kShortDayNames[Day];
    case knShortDot: case knSD: return kShortDayNamesDot[Day];
    case knLong: case knL: return kLongDayNames[Day];
    case knMiddle: case knM: return kMiddleDayNames[Day];
    case knMiddleDot: case knMD: return kMiddleDayNamesDot[Day];
    }
    return {};
}

QString kDayNameOfDate(TDateTime Date, TkDayNameKind Kind)
{
    return kDayNameOfDay(kDayOfWeek(Date), Kind);
}

QString kMonthNameOfMonth(int Month, TkMonthNameKind Kind)
{
    if (Month < 1 || Month > 12)
        return {};
    switch (Kind) {
    case knShort: case knS: return kShortMonthNames[Month];
    case knShortDot: case knSD: return kShortMonthNamesDot[Month];
    case knLong: case knL: return kLongMonthNames[Month];
    // Months have no middle-length names, so a kind other than short, short with dot or long gives
    // an empty text.
    default: return {};
    }
}

QString kMonthNameOfDate(TDateTime Date, TkMonthNameKind Kind)
{
    return kMonthNameOfMonth(kMonth(Date), Kind);
}

// The first and last day of the week keep the time of day of Date, as they go through Shift. The
// month and year functions below encode a new date and so return it without a time.
TDateTime kFirstDateOfWeek(TDateTime Date) { return Shift(Date, 1 - kDayOfWeek(Date)); }
TDateTime kLastDateOfWeek(TDateTime Date) { return Shift(Date, 7 - kDayOfWeek(Date)); }
TDateTime kFirstWorkDateOfWeek(TDateTime Date) { return kFirstDateOfWeek(Date); }
TDateTime kLastWorkDateOfWeek(TDateTime Date) { return kLastDateOfWeek(Date) - 2; }
TDateTime kFirstDateOfMonthEx(int Month, int Year) { return EncodeDate(Year, Month, 1); }
TDateTime kFirstDateOfMonth(TDateTime Date) { return kFirstDateOfMonthEx(kMonth(Date), kYear(Date)); }

TDateTime kLastDateOfMonthEx(int Month, int Year)
{
    // December goes by way of 1 January of the next year, since there is no month 13 to encode.
    return Month == 12 ? EncodeDate(Year + 1, 1, 1) - 1 : EncodeDate(Year, Month + 1, 1) - 1;
}

TDateTime kLastDateOfMonth(TDateTime Date) { return kLastDateOfMonthEx(kMonth(Date), kYear(Date)); }

TDateTime kFirstWorkDateOfMonthEx(int Month, int Year)
{
    TDateTime First = kFirstDateOfMonthEx(Month, Year);
    // A Saturday moves 8 - 6 = 2 days on and a Sunday 1, both to Monday. Holidays are not known
    // here: a 1 January on a weekday is returned as a working day.
    return kIsWorkDay(First) ? First : First + 8 - kDayOfWeek(First);
}

TDateTime kLastWorkDateOfMonthEx(int Month, int Year)
{
    TDateTime Last = kLastDateOfMonthEx(Month, Year);
    return kIsWorkDay(Last) ? Last : Last - (kDayOfWeek(Last) - 5);
}

TDateTime kFirstWorkDateOfMonth(TDateTime Date) { return kFirstWorkDateOfMonthEx(kMonth(Date), kYear(Date)); }
TDateTime kLastWorkDateOfMonth(TDateTime Date) { return kLastWorkDateOfMonthEx(kMonth(Date), kYear(Date)); }
TDateTime kFirstDateOfYearEx(int Year) { return EncodeDate(Year, 1, 1); }
TDateTime kLastDateOfYearEx(int Year) { return EncodeDate(Year, 12, 31); }
TDateTime kFirstDateOfYear(TDateTime Date) { return kFirstDateOfYearEx(kYear(Date)); }
TDateTime kLastDateOfYear(TDateTime Date) { return kLastDateOfYearEx(kYear(Date)); }
TDateTime kFirstWorkDateOfYearEx(int Year) { return kFirstWorkDateOfMonthEx(1, Year); }
TDateTime kLastWorkDateOfYearEx(int Year) { return kLastWorkDateOfMonthEx(12, Year); }
TDateTime kFirstWorkDateOfYear(TDateTime Date) { return kFirstWorkDateOfYearEx(kYear(Date)); }
TDateTime kLastWorkDateOfYear(TDateTime Date) { return kLastWorkDateOfYearEx(kYear(Date)); }

TDateTime kNextDay(int Day, TDateTime Date)
{
    // Lands strictly after Date: asking for the week day Date already has gives 6 + 1 = 7 days,
    // while Wednesday asked on a Tuesday gives 0 + 1 = 1. kPrevDay mirrors this backwards.
    return Shift(Date, FloorMod(Day - kDayOfWeek(Date) + 6, 7) + 1);
}

TDateTime kPrevDay(int Day, TDateTime Date)
{
    return Shift(Date, -(FloorMod(kDayOfWeek(Date) - Day + 6, 7) + 1));
}

TDateTime kNextWorkDay(TDateTime Date)
{
    return kIsWeekendDay(Date) ? kNextDay(1, Date) : Shift(Date, 1);
}

TDateTime kPrevWorkDay(TDateTime Date)
{
    return kIsWeekendDay(Date) ? kPrevDay(5, Date) : Shift(Date, -1);
}

TDateTime kNextWeek(bool Start, TDateTime Date)
{
    // Because kNextDay goes past a Monday, a Monday also leads to the following week. Start
    // chooses between that week's Monday and its Sunday.
    TDateTime Monday = kNextDay(1, Date);
    return Start ? Monday : Shift(Monday, 6);
}

TDateTime kPrevWeek(bool Start, TDateTime Date)
{
    TDateTime Sunday = kPrevDay(7, Date);
    return Start ? Shift(Sunday, -6) : Sunday;
}

TDateTime kNextMonth(bool Start, TDateTime Date)
{
    TDateTime Next = kLastDateOfMonth(Date) + 1;
    return Start ? Next : kLastDateOfMonth(Next);
}

TDateTime kPrevMonth(bool Start, TDateTime Date)
{
    TDateTime Before = kFirstDateOfMonth(Date) - 1;
    return Start ? kFirstDateOfMonth(Before) : Before;
}

TDateTime kNextYear(bool Start, TDateTime Date)
{
    return Start ? kFirstDateOfYearEx(kYear(Date) + 1) : kLastDateOfYearEx(kYear(Date) + 1);
}

TDateTime kPrevYear(bool Start, TDateTime Date)
{
    return Start ? kFirstDateOfYearEx(kYear(Date) - 1) : kLastDateOfYearEx(kYear(Date) - 1);
}

TDateTime kNextHour(bool Start, TDateTime DateTime)
{
    int Hour = kHour(DateTime) + 1;
    return Start ? EncodeTime(Hour, 0, 0, 0) : EncodeTime(Hour, 59, 59, 0);
}

TDateTime kPrevHour(bool Start, TDateTime DateTime)
{
    int Hour = kHour(DateTime) - 1;
    return Start ? EncodeTime(Hour, 0, 0, 0) : EncodeTime(Hour, 59, 59, 0);
}

TDateTime kBuildDate(int Day, int Month, int Year) { return EncodeDate(Year, Month, Day); }
TDateTime kBuildTime(int Hour, int Min, int Sec) { return EncodeTime(Hour, Min, Sec, 0); }

TDateTime kBuildDateTime(int Day, int Month, int Year, int Hour, int Min, int Sec)
{
    return kBuildDate(Day, Month, Year) + kBuildTime(Hour, Min, Sec);
}

TDateTime kBuildDateOfStr(const QString& Day, const QString& Month, const QString& Year)
{
    // Parts that are not numbers fall back to 1 January 2000, and in the time function to
    // 08:00:00. A number out of range is not replaced but handed to the encoder as it is.
    return kBuildDate(ToInt(Day, 1), ToInt(Month, 1), ToInt(Year, 2000));
}

TDateTime kBuildTimeOfStr(const QString& Hour, const QString& Min, const QString& Sec)
{
    return kBuildTime(ToInt(Hour, 8), ToInt(Min, 0), ToInt(Sec, 0));
}

TDateTime kBuildDateTimeOfStr(const QString& Day, const QString& Month, const QString& Year,
                              const QString& Hour, const QString& Min, const QString& Sec)
{
    return kBuildDateOfStr(Day, Month, Year) + kBuildTimeOfStr(Hour, Min, Sec);
}

TDateTime kBuildDateVar(const QVariantList& Parts)
{
    // Read once, so that missing parts are filled from one and the same day even around midnight.
    TDateTime Today = Date();
    return kBuildDate(VariantPart(Parts, 0, kDay(Today)), VariantPart(Parts, 1, kMonth(Today)),
                      VariantPart(Parts, 2, kYear(Today)));
}

TDateTime kBuildTimeVar(const QVariantList& Parts)
{
    return kBuildTime(VariantPart(Parts, 0, 8), VariantPart(Parts, 1, 0), VariantPart(Parts, 2, 0));
}

TDateTime kBuildDateTimeVar(const QVariantList& Parts)
{
    // A short list is refused here, although the two functions below would fill it with defaults.
    // Entries after the sixth are ignored.
    if (Parts.size() < 6)
        throw ERangeError(QStringLiteral("Fehler bei Bereichsprüfung"));
    return kBuildDateVar(Parts.mid(0, 3)) + kBuildTimeVar(Parts.mid(3, 3));
}

QString kFormatDT(const QString& Format, TDateTime Date)
{
    QString Expanded = Format;
    // The longer pattern has to go first: "mmm" would otherwise match inside "mmmm" and leave a
    // stray m behind the name. The same holds for the day names.
    ExpandName(Expanded, QStringLiteral("mmmm"), kMonthNameOfDate(Date, knLong));
    ExpandName(Expanded, QStringLiteral("mmm"), kMonthNameOfDate(Date, knShort));
    ExpandName(Expanded, QStringLiteral("dddd"), kDayNameOfDate(Date, knLong));
    ExpandName(Expanded, QStringLiteral("ddd"), kDayNameOfDate(Date, knShort));
    return FormatDateTime(Expanded, Date);
}

QString kFormatDate(TkFormatKind Kind, TDateTime Date)
{
    switch (Kind) {
    case kfShort: case kfS: return kFormatDT(kShortDateFormat, DateOf(Date));
    case kfLong: case kfL: return kFormatDT(kLongDateFormat, DateOf(Date));
    // The standard kind uses the platform's format setting and bypasses this unit's own name
    // tables.
    case kfStandard: case kfStd: return FormatDateTime(FormatSettings().ShortDateFormat, Date);
    }
    return {};
}

QString kFormatTime(TkFormatKind Kind, TDateTime Date)
{
    switch (Kind) {
    case kfShort: case kfS: return kFormatDT(kShortTimeFormat, TimeOf(Date));
    case kfLong: case kfL: return kFormatDT(kLongTimeFormat, TimeOf(Date));
    case kfStandard: case kfStd: return FormatDateTime(FormatSettings().ShortTimeFormat, Date);
    }
    return {};
}

QString kFormatDateTime(TkFormatKind Kind, TDateTime Date)
{
    switch (Kind) {
    case kfLong: case kfL: return kFormatDate(Kind, Date) + QStringLiteral(", ") + kFormatTime(Kind, Date);
    case kfShort: case kfS: case kfStandard: case kfStd:
        return kFormatDate(Kind, Date) + QLatin1Char(' ') + kFormatTime(Kind, Date);
    }
    return {};
}

TDateTime kAddDate(int Count, TkAddType Type, TDateTime Date)
{
    // Nothing to add returns Date untouched, so zero working days from a Saturday stay on that
    // Saturday.
    if (Count == 0)
        return Date;
    switch (Type) {
    case kaDays: case kaD: return Shift(Date, Count);
    case kaDaysWork: case kaDW: return AddWorkDays(Count, Date);
    case kaWeeks: case kaW: return Shift(Date, CheckedDays(static_cast<qint64>(Count) * 7));
    case kaMonths: case kaM: return AddMonths(Count, Date);
    }
    return Date;
}

TDateTime kAddDateEx(int Count, TkAddType Type, int Day, bool Forward, TDateTime Date)
{
    TDateTime Result = kAddDate(Count, Type, Date);
    // Day 1 to 7 moves the result to that week day, 0 only moves it off a weekend, and other
    // values leave it alone. A result already on the wanted day must be skipped, as kNextDay and
    // kPrevDay would go a full week further.
    if (Day >= 1 && Day <= 7 && kDayOfWeek(Result) != Day)
        return Forward ? kNextDay(Day, Result) : kPrevDay(Day, Result);
    if (Day == 0 && kIsWeekendDay(Result))
        return Forward ? kNextDay(1, Result) : kPrevDay(5, Result);
    return Result;
}

int kSubDateEx(TkSubType Type, bool Inclusive, TDateTime DateA, TDateTime DateB)
{
    qint64 A = WholeDays(DateA), B = WholeDays(DateB);
    // The same day gives 0 even for an inclusive count, although one day inclusive would otherwise
    // be 1.
    if (A == B)
        return 0;
    const bool Swapped = B > A;
    const qint64 Start = std::min(A, B), End = std::max(A, B);
    // From Monday, 1 January to Monday, 8 January 2024, N is 8 inclusive and 6 exclusive. That
    // makes 6 or 4 working days, 1 or 0 full weeks, and 2 or 1 weeks when a begun one counts. The
    // result is negative when DateB is the later date.
    const qint64 N = Inclusive ? End - Start + 1 : End - Start - 1;
    qint64 Result = 0;
    switch (Type) {
    case ksDays: case ksD: Result = N; break;
    case ksDaysWork: case ksDW: Result = WorkDaysBetween(Start, End, Inclusive); break;
    case ksWeeks: case ksW: Result = N / 7; break;
    case ksWeeksWeek: case ksWW: Result = N / 7 + (N % 7 != 0 ? 1 : 0); break;
    }
    return static_cast<int>(Swapped ? -Result : Result);
}

int kSubDate(TkSubType Type, TDateTime DateA, TDateTime DateB)
{
    return kSubDateEx(Type, true, DateA, DateB);
}

TDateTime kFirstDateOfKWEx(int Year)
{
    TDateTime First = kFirstDateOfYearEx(Year);
    // Week 1 may begin in the old year: 1 January 2025 is a Wednesday, offset -2, so it starts on
    // 30 December 2024. In 2021 the 1st is a Friday, offset 3, so it starts on 4 January.
    return First + FirstWeekOffset[kDayOfWeek(First)];
}

TDateTime kFirstDateOfKW(TDateTime Date) { return kFirstDateOfKWEx(kYear(Date)); }

TDateTime kLastDateOfKWEx(int Year)
{
    TDateTime Last = kLastDateOfYearEx(Year);
    return Last + LastWeekOffset[kDayOfWeek(Last)];
}

TDateTime kLastDateOfKW(TDateTime Date) { return kLastDateOfKWEx(kYear(Date)); }

int kKWsOfYear(int Year)
{
    int Day = kDayOfWeek(kFirstDateOfYearEx(Year));
    // A year has 53 weeks when it begins or ends on a Thursday. The leap year 2020 began on a
    // Wednesday and ended on a Thursday, so it has 53.
    return Day == 4 || (Day == 3 && kIsLeapYearEx(Year)) ? 53 : 52;
}

int kKWsOfDate(TDateTime Date) { return kKWsOfYear(kYear(Date)); }

int kKWFirstYear(int Year)
{
    // Gives the number of the week that holds 1 January. From Friday on, that week still belongs
    // to the old year: 2021 began on a Friday, giving 53; 2022 on a Saturday after a common year,
    // giving 52.
    switch (kDayOfWeek(kFirstDateOfYearEx(Year))) {
    case 5: return 53;
    case 6: return kIsLeapYearEx(Year - 1) ? 53 : 52;
    case 7: return 52;
    default: return 1;
    }
}

int kKWFirstDate(TDateTime Date) { return kKWFirstYear(kYear(Date)); }

int kKWOfDate(TDateTime Date)
{
    int Year = kYear(Date);
    qint64 K = WholeDays(Date) - WholeDays(kFirstDateOfKWEx(Year));
    // Days before week 1 belong to the last week of the year before: 1 January 2021 lies 3 days
    // before it and gives 53. This must come before the division, where -3 / 7 is 0 and would read
    // as week 1.
    if (K < 0)
        return kKWsOfYear(Year - 1);
    int Week = static_cast<int>(K / 7 + 1);
    // The last days of December can belong to week 1 of the next year: 30 December 2024 is 364
    // days in, which makes week 53 in a year of 52, so 1 is returned.
    return Week > kKWsOfYear(Year) ? 1 : Week;
}

TDateTime kDateOfKWEx(int Year, int KW, bool Start)
{
    // KW is not held to the weeks of the year: 0 or 54 simply leads into the neighbouring year,
    // and CheckedDays stops only counts beyond 32 bits.
    TDateTime Monday = kFirstDateOfKWEx(Year) + CheckedDays((static_cast<qint64>(KW) - 1) * 7);
    return Start ? Monday : Monday + 6;
}

TDateTime kDateOfKW(int KW, bool Start, TDateTime Date) { return kDateOfKWEx(kYear(Date), KW, Start); }

TDateList::~TDateList()
{
    Clear();
}

void TDateList::CheckIndex(int Index, int Limit) const
{
    if (Index < 0 || Index >= Limit)
        throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(Index));
}

void TDateList::Grow()
{
    // Checked before the array is touched, so a full list stays as it was. Grow adds the slot
    // only; raising FCount is left to the caller.
    if (FCount >= MaxCount)
        throw EListError(QStringLiteral("Listenkapazität überschreitet das Maximum (%1)").arg(FCount + 1));
    FList.resize(static_cast<size_t>(FCount) + 1);
    FList.shrink_to_fit();
}

void TDateList::Shrink()
{
    FList.resize(static_cast<size_t>(FCount));
    FList.shrink_to_fit();
}

TDateTime TDateList::Get(int Index) const
{
    CheckIndex(Index, FCount);
    return FList[static_cast<size_t>(Index)];
}

void TDateList::Put(int Index, TDateTime Date)
{
    CheckIndex(Index, FCount);
    FList[static_cast<size_t>(Index)] = Date;
}

int TDateList::Add(TDateTime Date)
{
    return Insert(FCount, Date);
}

int TDateList::Insert(int Index, TDateTime Date)
{
    // The limit is one higher than for reading, because an index equal to FCount appends; Add
    // relies on this.
    CheckIndex(Index, FCount + 1);
    Grow();
    ++FCount;
    // Runs from the end down, so a date is copied on before its slot is overwritten.
    for (int I = FCount - 1; I > Index; --I)
        FList[static_cast<size_t>(I)] = FList[static_cast<size_t>(I) - 1];
    FList[static_cast<size_t>(Index)] = Date;
    return Index;
}

void TDateList::Delete(int Index)
{
    CheckIndex(Index, FCount);
    FList.erase(FList.begin() + Index);
    // The count has to go down before Shrink, which cuts the array to FCount; in the other order
    // it would add an empty slot again.
    --FCount;
    Shrink();
}

void TDateList::Clear()
{
    FCount = 0;
    Shrink();
}

void TDateList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    // The target is checked before the date is taken out; a bad index found only by Insert would
    // lose the date. NewIndex is the place in the finished list: moving 0 to 2 in A B C gives B C
    // A.
    CheckIndex(NewIndex, FCount);
    TDateTime Date = Get(CurIndex);
    Delete(CurIndex);
    Insert(NewIndex, Date);
}

void TDateList::Exchange(int Index1, int Index2)
{
    // Both dates are read first, so a bad index raises before anything has changed.
    TDateTime First = Get(Index1);
    TDateTime Second = Get(Index2);
    Put(Index1, Second);
    Put(Index2, First);
}

int TDateList::IndexOf(TDateTime Date) const
{
    // Compares the full value, time of day included, and returns the first match.
    for (int I = 0; I < FCount; ++I)
        if (FList[static_cast<size_t>(I)] == Date)
            return I;
    return -1;
}

void TDateList::Sort(bool Ascending)
{
    if (FCount > 0)
        QuickSort(0, FCount - 1, Ascending);
}

void TDateList::QuickSort(int Lo, int Hi, bool Ascending)
{
    while (Lo < Hi) {
        // Held as a copy, since the swaps below may move the pivot's element to another place.
        const TDateTime Pivot = FList[static_cast<size_t>((Lo + Hi) / 2)];
        auto Before = [&](TDateTime A, TDateTime B) { return Ascending ? A < B : A > B; };
        int I = Lo, J = Hi;
        while (I <= J) {
            // The comparison is strict, so both scans stop at a date equal to the pivot. That
            // keeps them inside the range, also when all dates are the same.
            while (Before(FList[static_cast<size_t>(I)], Pivot))
                ++I;
            while (Before(Pivot, FList[static_cast<size_t>(J)]))
                --J;
            if (I <= J) {
                std::swap(FList[static_cast<size_t>(I)], FList[static_cast<size_t>(J)]);
                ++I;
                --J;
            }
        }
        if (Lo < J)
            QuickSort(Lo, J, Ascending);
        // The left part is sorted by recursion, the right part by the next turn of this loop.
        Lo = I;
    }
}
