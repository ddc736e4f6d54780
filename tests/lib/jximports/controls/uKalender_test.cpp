/*
 * Checks the calendar functions that do no date arithmetic by count: lengths, weekdays, names,
 * period boundaries, neighbouring periods, building dates from parts, and formatting. Tests with
 * many dates hand a table of named cases to ExpectDates, which compares both sides as ISO text.
 * Two tests touch state shared by the whole program, the clock and a format string, and each sets
 * it again before it ends, so the order of the tests does not matter.
 */
#include "lib/jximports/controls/uKalender.h"

#include "platform/os/Exception.h"

#include <gtest/gtest.h>

namespace {

TDateTime D(int Day, int Month, int Year) { return EncodeDate(Year, Month, Day); }
// A time alone is a fraction of a day, so it can be added to a date from D.
TDateTime T(int Hour, int Min, int Sec = 0) { return EncodeTime(Hour, Min, Sec, 0); }

// The calls under test are evaluated while the table is being built, before the first comparison.
// An exception from one row would therefore end the test without naming the row.
struct DateCase { const char* Name; TDateTime Actual, Expected; };

void ExpectDates(std::initializer_list<DateCase> Cases)
{
    for (const DateCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        // Text makes a failure readable and hides rounding in the last digits, which adding a time
        // fraction to a date can bring.
        EXPECT_EQ(DateTimeToIso(c.Actual, TIsoKind::DateTime), DateTimeToIso(c.Expected, TIsoKind::DateTime));
    }
}

}  // namespace

TEST(uKalender, CountsMonthAndYearLengthsByTheGregorianRule)
{
    // 2000 is divisible by 400 and so a leap year, 1900 and 2100 are divisible by 100 only and are
    // not.
    EXPECT_EQ(kDaysOfMonthEx(2, 2000), 29);
    EXPECT_EQ(kDaysOfMonthEx(2, 1900), 28);
    EXPECT_EQ(kDaysOfMonthEx(2, 2024), 29);
    EXPECT_EQ(kDaysOfMonthEx(4, 2024), 30);
    EXPECT_EQ(kDaysOfYearEx(2024), 366);
    EXPECT_EQ(kDaysOfYearEx(2100), 365);
    EXPECT_EQ(kDaysOfMonth(D(10, 2, 2023)), 28);
    EXPECT_TRUE(kIsLeapYear(D(1, 7, 2000)));
}

TEST(uKalender, NumbersWeekDaysFromMondayAndSplitsDateParts)
{
    EXPECT_EQ(kDayOfWeek(0), 6);                       // 30.12.1899 was a Saturday
    // The evening time must not push the day on to Thursday: the fraction is cut off, not rounded.
    EXPECT_EQ(kDayOfWeek(D(3, 3, 1999) + 0.75), 3);   // a Wednesday evening
    EXPECT_EQ(kDayOfWeek(D(24, 12, 2023)), 7);
    EXPECT_TRUE(kIsWorkDay(D(1, 3, 2024)));           // Friday
    EXPECT_TRUE(kIsWeekendDay(D(2, 3, 2024)));
    TDateTime V = D(3, 3, 1999) + T(14, 5, 9);
    // The parts are packed into one number, so a single comparison covers all three: 3 * 10000 + 3
    // * 100 + 99 = 30399. The time in the next line works the same way, with 14, 5 and 9 giving
    // 140509.
    EXPECT_EQ(kDay(V) * 10000 + kMonth(V) * 100 + kYear(V) % 100, 30399);
    EXPECT_EQ(kHour(V) * 10000 + kMin(V) * 100 + kSec(V), 140509);
    EXPECT_EQ(kMonthOfYear(V), 3);
}

TEST(uKalender, GivesGermanNamesAndEmptyTextForOtherKinds)
{
    EXPECT_EQ(kDayNameOfDay(3, knS), QStringLiteral("Mi"));
    EXPECT_EQ(kDayNameOfDay(3, knSD), QStringLiteral("Mi."));
    EXPECT_EQ(kDayNameOfDay(4, knMiddle), QStringLiteral("Don"));
    EXPECT_EQ(kDayNameOfDay(4, knMD), QStringLiteral("Don."));
    EXPECT_EQ(kDayNameOfDay(7, knLong), QStringLiteral("Sonntag"));
    EXPECT_EQ(kDayNameOfDate(D(3, 3, 1999), knL), QStringLiteral("Mittwoch"));
    EXPECT_EQ(kMonthNameOfMonth(3, knShort), QStringLiteral("Mrz"));
    // The dotted kind gives März in full and without a dot, unlike the plain short Mrz. June is
    // also written out in that kind.
    EXPECT_EQ(kMonthNameOfMonth(3, knShortDot), QStringLiteral("März"));
    EXPECT_EQ(kMonthNameOfMonth(6, knSD), QStringLiteral("Juni"));
    EXPECT_EQ(kMonthNameOfDate(D(1, 12, 2024), knLong), QStringLiteral("Dezember"));
    // Months have no middle form, although days do. The answer is an empty text and not an error,
    // just as for a kind outside the enumeration in the next line.
    EXPECT_EQ(kMonthNameOfMonth(3, knMiddle), QString());
    EXPECT_EQ(kDayNameOfDay(1, static_cast<TkDayNameKind>(42)), QString());
}

TEST(uKalender, FindsPeriodBoundaries)
{
    // The time of day is there to show which functions keep it. The first of the week still has
    // 9:30, while the boundaries of month and year come back at midnight.
    const TDateTime Wed = D(14, 8, 2024) + T(9, 30);
    // The rows for working days choose months that begin or end on a weekend. August 2024 ends on
    // a Saturday, so one day back is enough, and March 2024 on a Sunday, so it takes two. In 2022
    // both ends of the year fall on a Saturday: the first working day is 3 January, the last 30
    // December.
    ExpectDates({
        {"first of week keeps the time", kFirstDateOfWeek(Wed), D(12, 8, 2024) + T(9, 30)},
        {"first of week on a Monday", kFirstDateOfWeek(D(12, 8, 2024)), D(12, 8, 2024)},
        {"last of week", kLastDateOfWeek(D(14, 8, 2024)), D(18, 8, 2024)},
        {"last of week on a Sunday", kLastDateOfWeek(D(18, 8, 2024)), D(18, 8, 2024)},
        {"first work date of week", kFirstWorkDateOfWeek(D(17, 8, 2024)), D(12, 8, 2024)},
        {"last work date of week", kLastWorkDateOfWeek(D(14, 8, 2024)), D(16, 8, 2024)},
        {"first of month", kFirstDateOfMonth(Wed), D(1, 8, 2024)},
        {"last of month", kLastDateOfMonth(Wed), D(31, 8, 2024)},
        {"last of December", kLastDateOfMonthEx(12, 2024), D(31, 12, 2024)},
        {"last of leap February", kLastDateOfMonthEx(2, 2024), D(29, 2, 2024)},
        {"first work date, 1st a Sunday", kFirstWorkDateOfMonthEx(9, 2024), D(2, 9, 2024)},
        {"first work date, 1st a Saturday", kFirstWorkDateOfMonthEx(6, 2024), D(3, 6, 2024)},
        {"first work date, 1st a Thursday", kFirstWorkDateOfMonth(Wed), D(1, 8, 2024)},
        {"last work date, last a Saturday", kLastWorkDateOfMonthEx(8, 2024), D(30, 8, 2024)},
        {"last work date, last a Sunday", kLastWorkDateOfMonthEx(3, 2024), D(29, 3, 2024)},
        {"last work date of the date's month", kLastWorkDateOfMonth(D(5, 7, 2024)), D(31, 7, 2024)},
        {"first of year", kFirstDateOfYear(Wed), D(1, 1, 2024)},
        {"last of year", kLastDateOfYearEx(2024), D(31, 12, 2024)},
        {"first work date of year", kFirstWorkDateOfYearEx(2022), D(3, 1, 2022)},
        {"last work date of year", kLastWorkDateOfYear(D(5, 5, 2022)), D(30, 12, 2022)},
    });
}

TEST(uKalender, StepsToNeighbouringDaysWeeksMonthsAndYears)
{
    // A Wednesday in the middle of the month and of the week, so that start and end of each
    // neighbouring period differ clearly from it.
    const TDateTime Wed = D(14, 8, 2024);
    // The day searched for does not count itself: the next Monday from a Monday is a week later,
    // and the previous Wednesday from a Wednesday a week earlier. Periods answer with their first
    // or last day according to the flag, and December rolls over into January of the next year.
    // The hour rows go in with a date and come out as a time alone, with the end of an hour at 59
    // minutes and 59 seconds.
    ExpectDates({
        {"next Monday from a Monday", kNextDay(1, D(12, 8, 2024)), D(19, 8, 2024)},
        {"next Friday", kNextDay(5, Wed), D(16, 8, 2024)},
        {"previous Friday from a Saturday", kPrevDay(5, D(17, 8, 2024)), D(16, 8, 2024)},
        {"previous Wednesday from a Wednesday", kPrevDay(3, Wed), D(7, 8, 2024)},
        {"next work day from Saturday", kNextWorkDay(D(17, 8, 2024)), D(19, 8, 2024)},
        {"next work day from Sunday", kNextWorkDay(D(18, 8, 2024)), D(19, 8, 2024)},
        {"next work day from Wednesday", kNextWorkDay(Wed), D(15, 8, 2024)},
        {"next work day from Friday is the day after", kNextWorkDay(D(16, 8, 2024)), D(17, 8, 2024)},
        {"previous work day from Sunday", kPrevWorkDay(D(18, 8, 2024)), D(16, 8, 2024)},
        {"previous work day from Monday is the day before", kPrevWorkDay(D(12, 8, 2024)), D(11, 8, 2024)},
        {"next week start", kNextWeek(true, Wed), D(19, 8, 2024)},
        {"next week end", kNextWeek(false, Wed), D(25, 8, 2024)},
        {"previous week start", kPrevWeek(true, Wed), D(5, 8, 2024)},
        {"previous week end", kPrevWeek(false, Wed), D(11, 8, 2024)},
        {"next month start", kNextMonth(true, Wed), D(1, 9, 2024)},
        {"next month end", kNextMonth(false, Wed), D(30, 9, 2024)},
        {"next month over the year's end", kNextMonth(false, D(3, 12, 2024)), D(31, 1, 2025)},
        {"previous month start", kPrevMonth(true, Wed), D(1, 7, 2024)},
        {"previous month end", kPrevMonth(false, D(10, 3, 2024)), D(29, 2, 2024)},
        {"next year start", kNextYear(true, Wed), D(1, 1, 2025)},
        {"next year end", kNextYear(false, Wed), D(31, 12, 2025)},
        {"previous year start", kPrevYear(true, Wed), D(1, 1, 2023)},
        {"previous year end", kPrevYear(false, Wed), D(31, 12, 2023)},
        {"next hour start", kNextHour(true, Wed + T(14, 30)), T(15, 0)},
        {"next hour end", kNextHour(false, Wed + T(14, 30)), T(15, 59, 59)},
        {"previous hour start", kPrevHour(true, T(14, 30)), T(13, 0)},
        {"previous hour end", kPrevHour(false, T(14, 30)), T(13, 59, 59)},
    });
    // There is no step over midnight. After 23:10 comes hour 24 and before 0:10 hour -1, and
    // neither is a time of day that can be encoded.
    EXPECT_THROW(kNextHour(true, Wed + T(23, 10)), EConvertError);
    EXPECT_THROW(kPrevHour(false, Wed + T(0, 10)), EConvertError);
}

TEST(uKalender, BuildsDatesWithDefaultsForMissingParts)
{
    // The variant builders fill missing parts from today's date, so the clock is fixed for the
    // table to have known answers.
    SetClockForTests(D(20, 6, 2026) + T(10, 0));
    // The text builder has fixed defaults instead: 1 January 2000, eight o'clock. A part that is
    // no number gets its own default and the others still count, so a readable "15" for the
    // minutes turns into 8:15. A leading blank is accepted. For variants, whole numbers and
    // numeric texts are taken, but 3.5 and "Mai" leave today's day and month in place. In the last
    // row the unreadable minute becomes 0 while the hour 17 and the second 5 stay.
    ExpectDates({
        {"parts", kBuildDateTime(29, 2, 2024, 13, 45, 10), D(29, 2, 2024) + T(13, 45, 10)},
        {"texts", kBuildDateTimeOfStr(" 7", "11", "2023", "9", "5", "1"), D(7, 11, 2023) + T(9, 5, 1)},
        {"texts that are no number", kBuildDateTimeOfStr("x", "", "zwei", "", "15", "?"), D(1, 1, 2000) + T(8, 15)},
        {"variants default to today", kBuildDateVar({}), D(20, 6, 2026)},
        {"integer, byte and text elements", kBuildDateVar({QVariant::fromValue<short>(5),
                                                           QVariant::fromValue<uchar>(7), QStringLiteral("2025")}),
         D(5, 7, 2025)},
        {"other types keep the default", kBuildDateVar({3.5, QStringLiteral("Mai")}), D(20, 6, 2026)},
        {"time variants default to eight", kBuildTimeVar({QVariant(), 30}), T(8, 30)},
        {"date and time variants", kBuildDateTimeVar({1, 2, 2024, 17, QStringLiteral("x"), 5}),
         D(1, 2, 2024) + T(17, 0, 5)},
    });
    // The cases below give all their parts, so they do not need a fixed today.
    SetClockForTests(0);
    // Defaults stand in only for parts that are missing or unreadable. A complete date that does
    // not exist, such as 29 February 2023, is an error, and so is hour 24.
    EXPECT_THROW(kBuildDate(29, 2, 2023), EConvertError);
    EXPECT_THROW(kBuildTime(24, 0, 0), EConvertError);
    // Five elements are too few for a date with a time. The row above with six works even though
    // one of them is unreadable.
    EXPECT_THROW(kBuildDateTimeVar({1, 2, 2024, 17, 0}), ERangeError);
}

TEST(uKalender, FormatsWithGermanNames)
{
    const TDateTime V = D(3, 3, 1999) + T(14, 5);
    // The dots after Mi and Mrz come from the format string, since the short names themselves have
    // none, as the line with "ddd ddd mmm" shows.
    EXPECT_EQ(kFormatDT(kLongDateFormat, V), QStringLiteral("Mi., 03. Mrz. 1999"));
    EXPECT_EQ(kFormatDT(QStringLiteral("dddd, d. mmmm yyyy"), V), QStringLiteral("Mittwoch, 3. März 1999"));
    // Capital letters mean the same as small ones, and the count of letters chooses between
    // number, short name and full name.
    EXPECT_EQ(kFormatDT(QStringLiteral("DDDD, D. MMMM YYYY"), V), QStringLiteral("Mittwoch, 3. März 1999"));
    EXPECT_EQ(kFormatDT(QStringLiteral("ddd ddd mmm"), V), QStringLiteral("Mi Mi Mrz"));
    EXPECT_EQ(kFormatDate(kfS, V), QStringLiteral("03.03.1999"));
    EXPECT_EQ(kFormatDate(kfL, V), QStringLiteral("Mi., 03. Mrz. 1999"));
    // The standard kind gives the same text as the short one, here and for date with time below.
    EXPECT_EQ(kFormatDate(kfStd, V), QStringLiteral("03.03.1999"));
    EXPECT_EQ(kFormatTime(kfShort, V), QStringLiteral("14:05"));
    EXPECT_EQ(kFormatTime(kfLong, V), QStringLiteral("14:05 Uhr"));
    // The long form joins date and time with a comma, the short one with a blank only.
    EXPECT_EQ(kFormatDateTime(kfLong, V), QStringLiteral("Mi., 03. Mrz. 1999, 14:05 Uhr"));
    EXPECT_EQ(kFormatDateTime(kfShort, V), QStringLiteral("03.03.1999 14:05"));
    EXPECT_EQ(kFormatDateTime(kfStandard, V), QStringLiteral("03.03.1999 14:05"));
    // An unknown kind gives an empty text and no error.
    EXPECT_EQ(kFormatDateTime(static_cast<TkFormatKind>(9), V), QString());
}

TEST(uKalender, FormatStringsAreWritableForTheWholeProgram)
{
    // The format string is a global variable that the formatting functions read at each call. The
    // old value is put back at the end, since other tests in the same process expect the German
    // form.
    const QString Saved = kShortDateFormat;
    kShortDateFormat = QStringLiteral("yyyy-mm-dd");
    EXPECT_EQ(kFormatDate(kfShort, D(3, 3, 1999)), QStringLiteral("1999-03-03"));
    kShortDateFormat = Saved;
}
