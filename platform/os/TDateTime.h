#pragma once
// The program's one date-time value, as the class library kept it: days since
// 30.12.1899 with the time of day as fraction. 0 means "empty" wherever a date
// is optional. For values before the epoch the day counts towards zero and the
// fraction is taken as a positive time of day (-1.25 is 29.12.1899 06:00).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

using TDateTime = double;

constexpr int DateDelta = 2415019;  // Julian day of 30.12.1899

TDateTime EncodeDate(int Year, int Month, int Day);   // raises EConvertError when invalid
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Result);
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec);
TDateTime DateOf(TDateTime Value);
TDateTime TimeOf(TDateTime Value);
int DayOfWeek(TDateTime Value);                        // 1 = Sunday .. 7 = Saturday

TDateTime Now();
TDateTime Date();
// Tests fix the clock; an empty value returns to the system clock.
void SetClockForTests(TDateTime Value);

QDate ToQDate(TDateTime Value);                        // invalid for 0
QTime ToQTime(TDateTime Value);
QDateTime ToQDateTime(TDateTime Value);                // local time
TDateTime FromQDate(const QDate& Value);               // 0 for an invalid date
TDateTime FromQDateTime(const QDateTime& Value);

enum class TIsoKind { Date, Time, DateTime };
// ISO text as the table files keep it: "YYYY-MM-DD", "HH:MM:SS.zzz",
// "YYYY-MM-DD HH:MM:SS.zzz".
QString DateTimeToIso(TDateTime Value, TIsoKind Kind);
// Reads any of the three forms (also without milliseconds or seconds);
// false for text that is none of them.
bool IsoToDateTime(const QString& Text, TDateTime& Result);
