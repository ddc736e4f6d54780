#include "platform/os/TDateTime.h"
#include "platform/os/Exception.h"

#include <QRegularExpression>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <optional>

namespace {

constexpr double MSecsPerDay = 86400000.0;

// Every local date and time made from a stored value goes through the C
// library's time-zone rules. Without TZ in the environment the library
// checks /etc/localtime anew on every conversion (a system call each), which
// made a date read through a field's Value() ten times slower than the rest
// of its row. Naming the same file in TZ keeps the zone the system has and
// lets the library keep the rules it read. Set while the library loads,
// before any thread of ours runs.
struct LocalZoneRulesKept {
    LocalZoneRulesKept()
    {
        if (!std::getenv("TZ"))
            setenv("TZ", ":/etc/localtime", 0);
    }
} KeepLocalZoneRules;

std::optional<TDateTime> FixedClock;

// Milliseconds of the day, rounded, and the day itself; a fraction that rounds
// up to a whole day carries into the next day.
void Split(TDateTime Value, qint64& Day, qint64& MSecOfDay)
{
    double Whole = std::trunc(Value);
    double Fraction = std::fabs(Value - Whole);
    Day = static_cast<qint64>(Whole);
    MSecOfDay = static_cast<qint64>(std::llround(Fraction * MSecsPerDay));
    if (MSecOfDay >= 86400000) {
        MSecOfDay -= 86400000;
        Day += Value < 0 ? -1 : 1;
    }
}

}  // namespace

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Result)
{
    QDate D(Year, Month, Day);
    if (!D.isValid() || Year < 1 || Year > 9999)
        return false;
    Result = static_cast<double>(D.toJulianDay() - DateDelta);
    return true;
}

TDateTime EncodeDate(int Year, int Month, int Day)
{
    TDateTime Result = 0;
    if (!TryEncodeDate(Year, Month, Day, Result))
        throw EConvertError(QStringLiteral("Ungültiges Datum: %1.%2.%3").arg(Day).arg(Month).arg(Year));
    return Result;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec)
{
    if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
        throw EConvertError(QStringLiteral("Ungültige Uhrzeit: %1:%2:%3").arg(Hour).arg(Min).arg(Sec));
    return (((Hour * 60.0 + Min) * 60.0 + Sec) * 1000.0 + MSec) / MSecsPerDay;
}

void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day)
{
    qint64 D, Ms;
    Split(Value, D, Ms);
    QDate Q = QDate::fromJulianDay(D + DateDelta);
    Year = Q.year();
    Month = Q.month();
    Day = Q.day();
}

void DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec)
{
    qint64 D, Ms;
    Split(Value, D, Ms);
    Hour = static_cast<int>(Ms / 3600000);
    Min = static_cast<int>(Ms / 60000 % 60);
    Sec = static_cast<int>(Ms / 1000 % 60);
    MSec = static_cast<int>(Ms % 1000);
}

TDateTime DateOf(TDateTime Value)
{
    qint64 D, Ms;
    Split(Value, D, Ms);
    return static_cast<double>(D);
}

TDateTime TimeOf(TDateTime Value)
{
    qint64 D, Ms;
    Split(Value, D, Ms);
    return Ms / MSecsPerDay;
}

int DayOfWeek(TDateTime Value)
{
    qint64 D, Ms;
    Split(Value, D, Ms);   // not ToQDate: 0 is a real day here (Saturday, 30.12.1899)
    return QDate::fromJulianDay(D + DateDelta).dayOfWeek() % 7 + 1;
}

void SetClockForTests(TDateTime Value)
{
    if (Value == 0)
        FixedClock.reset();
    else
        FixedClock = Value;
}

TDateTime Now()
{
    if (FixedClock)
        return *FixedClock;
    return FromQDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    return DateOf(Now());
}

QDate ToQDate(TDateTime Value)
{
    if (Value == 0)
        return {};
    qint64 D, Ms;
    Split(Value, D, Ms);
    return QDate::fromJulianDay(D + DateDelta);
}

QTime ToQTime(TDateTime Value)
{
    qint64 D, Ms;
    Split(Value, D, Ms);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(Ms));
}

QDateTime ToQDateTime(TDateTime Value)
{
    // A local date and time costs the zone rules' lookup each time it is
    // made; the dates of a table repeat (vouchers of one day, bookings of
    // one week), so the last ones made are kept, per thread: room for the
    // days of some ten years, which a scan over a year's vouchers meets.
    struct Made {
        TDateTime Value = 0;
        QDateTime Result;
    };
    thread_local std::array<Made, 4096> Recent;
    uint64_t Bits = 0;
    std::memcpy(&Bits, &Value, sizeof Bits);
    Made& Slot = Recent[((Bits >> 32) ^ Bits ^ (Bits >> 45)) & (Recent.size() - 1)];
    if (Slot.Value == Value && Slot.Result.isValid())
        return Slot.Result;
    qint64 D, Ms;
    Split(Value, D, Ms);
    Slot.Result = QDateTime(QDate::fromJulianDay(D + DateDelta), QTime::fromMSecsSinceStartOfDay(static_cast<int>(Ms)));
    Slot.Value = Value;
    return Slot.Result;
}

TDateTime FromQDate(const QDate& Value)
{
    if (!Value.isValid())
        return 0;
    return static_cast<double>(Value.toJulianDay() - DateDelta);
}

TDateTime FromQDateTime(const QDateTime& Value)
{
    if (!Value.isValid())
        return 0;
    double Day = FromQDate(Value.date());
    double Fraction = Value.time().msecsSinceStartOfDay() / MSecsPerDay;
    return Day < 0 ? Day - Fraction : Day + Fraction;
}

QString DateTimeToIso(TDateTime Value, TIsoKind Kind)
{
    int Y, M, D, H, N, S, Z;
    DecodeDate(Value, Y, M, D);
    DecodeTime(Value, H, N, S, Z);
    if (Y >= 0 && Y <= 9999) {
        // Every post of a date field writes this text: digits set by hand
        // cost a tenth of the formatted arguments.
        const struct {
            int Number, Digits;
            char After;
        } Parts[] = {{Y, 4, '-'}, {M, 2, '-'}, {D, 2, ' '}, {H, 2, ':'}, {N, 2, ':'}, {S, 2, '.'}, {Z, 3, 0}};
        char Text[23];
        int At = 0;
        for (const auto& P : Parts) {
            for (int i = P.Digits - 1, Number = P.Number; i >= 0; --i, Number /= 10)
                Text[At + i] = static_cast<char>('0' + Number % 10);
            At += P.Digits;
            if (P.After)
                Text[At++] = P.After;
        }
        switch (Kind) {
        case TIsoKind::Date: return QString::fromLatin1(Text, 10);
        case TIsoKind::Time: return QString::fromLatin1(Text + 11, 12);
        case TIsoKind::DateTime: break;
        }
        return QString::fromLatin1(Text, 23);
    }
    QString DatePart = QStringLiteral("%1-%2-%3").arg(Y, 4, 10, QChar('0')).arg(M, 2, 10, QChar('0')).arg(D, 2, 10, QChar('0'));
    QString TimePart = QStringLiteral("%1:%2:%3.%4").arg(H, 2, 10, QChar('0')).arg(N, 2, 10, QChar('0'))
                           .arg(S, 2, 10, QChar('0')).arg(Z, 3, 10, QChar('0'));
    switch (Kind) {
    case TIsoKind::Date: return DatePart;
    case TIsoKind::Time: return TimePart;
    case TIsoKind::DateTime: break;
    }
    return DatePart + QLatin1Char(' ') + TimePart;
}

bool IsoToDateTime(const QString& Text, TDateTime& Result)
{
    static const QRegularExpression Re(QStringLiteral(
        R"(^\s*(?:(\d{4})-(\d{2})-(\d{2}))?(?:[ T]?(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)?\s*$)"));
    QRegularExpressionMatch Mt = Re.match(Text);
    if (!Mt.hasMatch() || (Mt.captured(1).isEmpty() && Mt.captured(4).isEmpty()))
        return false;
    double Day = 0;
    if (!Mt.captured(1).isEmpty() &&
        !TryEncodeDate(Mt.captured(1).toInt(), Mt.captured(2).toInt(), Mt.captured(3).toInt(), Day))
        return false;
    double Fraction = 0;
    if (!Mt.captured(4).isEmpty()) {
        int H = Mt.captured(4).toInt(), N = Mt.captured(5).toInt(), S = Mt.captured(6).toInt();
        QString Ms = Mt.captured(7);
        int Z = Ms.isEmpty() ? 0 : Ms.leftJustified(3, QLatin1Char('0')).toInt();
        if (H > 23 || N > 59 || S > 59)
            return false;
        Fraction = EncodeTime(H, N, S, Z);
    }
    Result = Day < 0 ? Day - Fraction : Day + Fraction;
    return true;
}
