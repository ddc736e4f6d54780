#pragma once
// Calendar date functions of the control library: German names and formats,
// working days (Monday to Friday, holidays are not looked at here), ISO 8601
// calendar weeks ("KW") and a growable list of dates. Week days run from
// Monday = 1 to Sunday = 7 throughout, unlike the platform's Sunday = 1.
#include "platform/os/TDateTime.h"

#include <QString>
#include <QVariantList>

#include <vector>

// Each kind has a short synonym that behaves the same.
enum TkDayNameKind { knShort, knS, knShortDot, knSD, knLong, knL, knMiddle, knM, knMiddleDot, knMD };
// Months use the first six kinds; the middle kinds give no month name.
using TkMonthNameKind = TkDayNameKind;
enum TkFormatKind { kfShort, kfS, kfLong, kfL, kfStandard, kfStd };
enum TkAddType { kaDays, kaD, kaDaysWork, kaDW, kaWeeks, kaW, kaMonths, kaM };
enum TkSubType { ksDays, ksD, ksDaysWork, ksDW, ksWeeks, ksW, ksWeeksWeek, ksWW };

// Writable on purpose: callers may replace names and formats for the whole
// program. Day tables are indexed 1..7, month tables 1..12 (slot 0 unused).
extern QString kShortDayNames[8];
extern QString kShortDayNamesDot[8];
extern QString kMiddleDayNames[8];
extern QString kMiddleDayNamesDot[8];
extern QString kLongDayNames[8];
extern QString kShortMonthNames[13];
extern QString kShortMonthNamesDot[13];
extern QString kLongMonthNames[13];
extern QString kShortDateFormat;
extern QString kLongDateFormat;
extern QString kShortTimeFormat;
extern QString kLongTimeFormat;

// Date parts and tests.
int kDay(TDateTime Date);
int kMonth(TDateTime Date);
int kYear(TDateTime Date);
int kHour(TDateTime Date);
int kMin(TDateTime Date);
int kSec(TDateTime Date);
int kDayOfWeek(TDateTime Date);
int kMonthOfYear(TDateTime Date);
bool kIsWorkDay(TDateTime Date);
bool kIsWeekendDay(TDateTime Date);
bool kIsLeapYearEx(int Year);
bool kIsLeapYear(TDateTime Date);
int kDaysOfMonthEx(int Month, int Year);
int kDaysOfMonth(TDateTime Date);
int kDaysOfYearEx(int Year);
int kDaysOfYear(TDateTime Date);

// Names; an unknown kind gives an empty text.
QString kDayNameOfDay(int Day, TkDayNameKind Kind);
QString kDayNameOfDate(TDateTime Date, TkDayNameKind Kind);
QString kMonthNameOfMonth(int Month, TkMonthNameKind Kind);
QString kMonthNameOfDate(TDateTime Date, TkMonthNameKind Kind);

// Period boundaries; weeks run Monday to Sunday. The week functions keep the
// time part of their argument.
TDateTime kFirstDateOfWeek(TDateTime Date);
TDateTime kLastDateOfWeek(TDateTime Date);
TDateTime kFirstWorkDateOfWeek(TDateTime Date);
TDateTime kLastWorkDateOfWeek(TDateTime Date);
TDateTime kFirstDateOfMonthEx(int Month, int Year);
TDateTime kFirstDateOfMonth(TDateTime Date);
TDateTime kLastDateOfMonthEx(int Month, int Year);
TDateTime kLastDateOfMonth(TDateTime Date);
TDateTime kFirstWorkDateOfMonthEx(int Month, int Year);
TDateTime kLastWorkDateOfMonthEx(int Month, int Year);
TDateTime kFirstWorkDateOfMonth(TDateTime Date);
TDateTime kLastWorkDateOfMonth(TDateTime Date);
TDateTime kFirstDateOfYearEx(int Year);
TDateTime kLastDateOfYearEx(int Year);
TDateTime kFirstDateOfYear(TDateTime Date);
TDateTime kLastDateOfYear(TDateTime Date);
TDateTime kFirstWorkDateOfYearEx(int Year);
TDateTime kLastWorkDateOfYearEx(int Year);
TDateTime kFirstWorkDateOfYear(TDateTime Date);
TDateTime kLastWorkDateOfYear(TDateTime Date);

// Stepping; Start chooses the first day of the target period, else its last.
TDateTime kNextDay(int Day, TDateTime Date);
TDateTime kPrevDay(int Day, TDateTime Date);
TDateTime kNextWorkDay(TDateTime Date);
TDateTime kPrevWorkDay(TDateTime Date);
TDateTime kNextWeek(bool Start, TDateTime Date);
TDateTime kPrevWeek(bool Start, TDateTime Date);
TDateTime kNextMonth(bool Start, TDateTime Date);
TDateTime kPrevMonth(bool Start, TDateTime Date);
TDateTime kNextYear(bool Start, TDateTime Date);
TDateTime kPrevYear(bool Start, TDateTime Date);
// A time of day only; leaving the day raises EConvertError.
TDateTime kNextHour(bool Start, TDateTime DateTime);
TDateTime kPrevHour(bool Start, TDateTime DateTime);

// Building; invalid parts raise EConvertError, texts that are no number take
// the default (day 1, month 1, year 2000, hour 8, minute and second 0).
TDateTime kBuildDate(int Day, int Month, int Year);
TDateTime kBuildTime(int Hour, int Min, int Sec);
TDateTime kBuildDateTime(int Day, int Month, int Year, int Hour, int Min, int Sec);
TDateTime kBuildDateOfStr(const QString& Day, const QString& Month, const QString& Year);
TDateTime kBuildTimeOfStr(const QString& Hour, const QString& Min, const QString& Sec);
TDateTime kBuildDateTimeOfStr(const QString& Day, const QString& Month, const QString& Year,
                              const QString& Hour, const QString& Min, const QString& Sec);
// Day, month, year default to today, hour, minute, second to 08:00:00. An
// integer element replaces its default, a text its number; other types keep
// it. kBuildDateTimeVar needs six elements (fewer raise ERangeError).
TDateTime kBuildDateVar(const QVariantList& Parts);
TDateTime kBuildTimeVar(const QVariantList& Parts);
TDateTime kBuildDateTimeVar(const QVariantList& Parts);

// Formatting: "dddd", "ddd", "mmmm" and "mmm" (any case) become German names,
// the rest goes to the platform's date formatter.
QString kFormatDT(const QString& Format, TDateTime Date);
QString kFormatDate(TkFormatKind Kind, TDateTime Date);
QString kFormatTime(TkFormatKind Kind, TDateTime Date);
QString kFormatDateTime(TkFormatKind Kind, TDateTime Date);

// Arithmetic. Working days move Count days of Monday to Friday; months keep
// the day of the month, clamped to the target month's last day.
TDateTime kAddDate(int Count, TkAddType Type, TDateTime Date);
// Day 1..7 then moves to that week day (Forward: on or after, else on or
// before); Day 0 moves a weekend result to Monday (Forward) or Friday.
TDateTime kAddDateEx(int Count, TkAddType Type, int Day, bool Forward, TDateTime Date);
// The distance from DateB to DateA, negative when DateB is later. Inclusive
// counts both ends, otherwise neither.
int kSubDateEx(TkSubType Type, bool Inclusive, TDateTime DateA, TDateTime DateB);
int kSubDate(TkSubType Type, TDateTime DateA, TDateTime DateB);

// ISO 8601 calendar weeks.
TDateTime kFirstDateOfKWEx(int Year);
TDateTime kFirstDateOfKW(TDateTime Date);
TDateTime kLastDateOfKWEx(int Year);
TDateTime kLastDateOfKW(TDateTime Date);
int kKWsOfYear(int Year);
int kKWsOfDate(TDateTime Date);
int kKWFirstYear(int Year);
int kKWFirstDate(TDateTime Date);
int kKWOfDate(TDateTime Date);
TDateTime kDateOfKWEx(int Year, int KW, bool Start);
TDateTime kDateOfKW(int KW, bool Start, TDateTime Date);

// An ordered list of dates. The storage always holds exactly Count slots.
// Index errors and a full list raise EListError.
class TDateList {
public:
    static constexpr int MaxCount = 67108862;  // 2^26 - 2

    TDateList() = default;
    virtual ~TDateList();
    TDateList(const TDateList&) = delete;
    TDateList& operator=(const TDateList&) = delete;

    int Count() const { return FCount; }
    virtual TDateTime Get(int Index) const;
    virtual void Put(int Index, TDateTime Date);
    TDateTime operator[](int Index) const { return Get(Index); }

    int Add(TDateTime Date);
    int Insert(int Index, TDateTime Date);
    void Delete(int Index);
    void Clear();
    TDateTime First() const { return Get(0); }
    TDateTime Last() const { return Get(FCount - 1); }
    void Move(int CurIndex, int NewIndex);
    void Exchange(int Index1, int Index2);
    int IndexOf(TDateTime Date) const;  // exact match, time part included
    void Sort(bool Ascending);          // not stable

protected:
    virtual void Grow();
    virtual void Shrink();
    void CheckIndex(int Index, int Limit) const;

    std::vector<TDateTime> FList;
    int FCount = 0;

private:
    void QuickSort(int Lo, int Hi, bool Ascending);
};
