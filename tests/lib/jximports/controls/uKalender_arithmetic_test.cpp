/*
 * Checks the adding and subtracting of days, weeks, working days and months. Most cases are single
 * dates worked out by hand. Working days are also compared with Span, a table of running counts
 * built from Qt's calendar, so the unit is not measured against itself. Dates are mostly turned
 * into ISO text before comparing, which makes a failure readable. The remaining tests cover month
 * ends, numbers too large for the arithmetic, and moving to a given weekday.
 */
#include "lib/jximports/controls/uKalender.h"

#include "platform/os/Exception.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The order is day, month, year, as dates are written in German, while EncodeDate wants the year
// first.
TDateTime D(int Day, int Month, int Year) { return EncodeDate(Year, Month, Day); }

QString Iso(TDateTime V) { return DateTimeToIso(V, TIsoKind::DateTime); }

// Three years around a leap year, day by day: whether each day is a working
// day (by the Qt calendar, not by this unit) and the running count.
struct Span {
    TDateTime First = D(1, 1, 2023);
    std::vector<int> WorkUpTo;  // working days in [First, First + i]
    Span()
    {
        int Count = 0;
        for (QDate Q(2023, 1, 1); Q <= QDate(2025, 12, 31); Q = Q.addDays(1)) {
            Count += Q.dayOfWeek() <= 5 ? 1 : 0;
            WorkUpTo.push_back(Count);
        }
    }
    int Size() const { return static_cast<int>(WorkUpTo.size()); }
    // A day is a working day exactly when the running count rises on it. Index 0 has no
    // predecessor and is compared with 0.
    bool IsWork(int I) const { return WorkUpTo[I] - (I > 0 ? WorkUpTo[I - 1] : 0) == 1; }
    // Working days d with A <= d <= B.
    int Between(int A, int B) const { return A > B ? 0 : WorkUpTo[B] - (A > 0 ? WorkUpTo[A - 1] : 0); }
};

}  // namespace

TEST(uKalenderArithmetic, AddsAndCountsDaysAndWeeks)
{
    const TDateTime Day = D(14, 8, 2024) + 0.5;
    // Adding nothing keeps the date and its time of day.
    EXPECT_EQ(Iso(kAddDate(0, kaDaysWork, Day)), Iso(Day));
    EXPECT_EQ(Iso(kAddDate(20, kaD, Day)), Iso(D(3, 9, 2024) + 0.5));
    EXPECT_EQ(Iso(kAddDate(-3, kaW, Day)), Iso(D(24, 7, 2024) + 0.5));
    // The same day gives 0, although otherwise both ends are counted: three days apart makes 4
    // here, and 2 when the ends are left out.
    EXPECT_EQ(kSubDate(ksDays, Day, Day), 0);
    EXPECT_EQ(kSubDate(ksDays, Day + 3, Day), 4);
    EXPECT_EQ(kSubDateEx(ksDays, false, Day + 3, Day), 2);
    EXPECT_EQ(kSubDate(ksD, Day, Day + 3), -4);
    // Only full weeks count: 13 days apart is 14 counted days and so 2 weeks, 12 days apart is 13
    // and so only 1.
    EXPECT_EQ(kSubDate(ksWeeks, Day + 13, Day), 2);
    EXPECT_EQ(kSubDate(ksW, Day + 12, Day), 1);
    // Here a begun week counts as a whole one, so 8 counted days already make 2. It is not the
    // number of calendar weeks touched: the 14 days in the next line reach into three of them and
    // still give 2.
    EXPECT_EQ(kSubDate(ksWeeksWeek, Day + 7, Day), 2);
    EXPECT_EQ(kSubDate(ksWW, Day, Day + 13), -2);
}

TEST(uKalenderArithmetic, WorkingDaysKeepTheEdgeCasesAndCountWholeWeeksRight)
{
    const TDateTime Monday = D(12, 8, 2024), Thursday = D(15, 8, 2024), Friday = D(16, 8, 2024);
    // Tuesday to Friday are four steps and the next Monday is the fifth.
    EXPECT_EQ(Iso(kAddDate(5, kaDaysWork, Monday)), Iso(D(19, 8, 2024)));
    EXPECT_EQ(Iso(kAddDate(1, kaDW, Friday)), Iso(D(19, 8, 2024)));
    EXPECT_EQ(Iso(kAddDate(3, kaDW, Thursday)), Iso(D(20, 8, 2024)));  // a Tuesday, not the Monday
    EXPECT_EQ(Iso(kAddDate(-1, kaDW, Monday)), Iso(D(9, 8, 2024)));
    // Tuesday to the Monday three weeks later: 15 working days, both ends counted.
    EXPECT_EQ(kSubDate(ksDaysWork, D(2, 9, 2024), D(13, 8, 2024)), 15);
    EXPECT_EQ(kSubDate(ksDW, D(13, 8, 2024), D(2, 9, 2024)), -15);
}

TEST(uKalenderArithmetic, WorkingDaysAgreeWithADayByDayCount)
{
    const Span S;
    int Mismatches = 0;
    // All pairs of the 1096 days are tried in both directions. The limit stops the outer loop
    // only, so the current A is still finished.
    for (int A = 0; A < S.Size() && Mismatches < 10; ++A) {
        const TDateTime DateA = S.First + A;
        for (int B = 0; B < S.Size(); ++B) {
            const TDateTime DateB = S.First + B;
            const int Lo = std::min(A, B), Hi = std::max(A, B), Sign = A > B ? 1 : -1;
            const int Inclusive = A == B ? 0 : Sign * S.Between(Lo, Hi);
            // For neighbouring days the range becomes empty and Between answers 0.
            const int Exclusive = A == B ? 0 : Sign * S.Between(Lo + 1, Hi - 1);
            if (kSubDateEx(ksDaysWork, true, DateA, DateB) != Inclusive ||
                kSubDateEx(ksDaysWork, false, DateA, DateB) != Exclusive) {
                ADD_FAILURE() << "kSubDateEx from " << Iso(DateB).toStdString() << " to " << Iso(DateA).toStdString();
                ++Mismatches;
            }
            // A move by working days ends on a working day, so a weekend cannot be a target. The
            // start may be one.
            if (B == A || !S.IsWork(B))
                continue;
            // Moving forward counts the days after A up to B, backward those from B up to before A.
            const int Count = B > A ? S.Between(A + 1, B) : -S.Between(B, A - 1);
            // From a Friday to the Monday after it the count is 1, as only the Monday counts. Back
            // again it is -1, for the Friday.
            if (kAddDate(Count, kaDaysWork, DateA) != DateB) {
                ADD_FAILURE() << "kAddDate(" << Count << ") from " << Iso(DateA).toStdString();
                ++Mismatches;
            }
        }
    }
}

TEST(uKalenderArithmetic, MonthsKeepOrClampTheDayOfTheMonth)
{
    struct Case { TDateTime From; int Count; TDateTime Expected; };
    // A day that the target month lacks becomes that month's last day: 31 January gives 29
    // February in 2024 and 28 in 2023. Going back 17 months from May 2024 crosses two year ends to
    // December 2022. The last row shows that the time of day survives.
    const Case Cases[] = {
        {D(31, 1, 2024), 1, D(29, 2, 2024)},  {D(31, 1, 2023), 1, D(28, 2, 2023)},
        {D(29, 2, 2024), 12, D(28, 2, 2025)}, {D(29, 2, 2024), 48, D(29, 2, 2028)},
        {D(31, 3, 2024), -1, D(29, 2, 2024)}, {D(15, 5, 2024), -17, D(15, 12, 2022)},
        {D(30, 11, 2024), 3, D(28, 2, 2025)}, {D(31, 8, 2024), 1, D(30, 9, 2024)},
        {D(31, 12, 1899), 2, D(28, 2, 1900)}, {D(15, 1, 2024), 1, D(15, 2, 2024)},
        {D(31, 1, 2024) + 0.5, 1, D(29, 2, 2024) + 0.5},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(Iso(c.From).toStdString() + " + " + std::to_string(c.Count));
        EXPECT_EQ(Iso(kAddDate(c.Count, kaMonths, c.From)), Iso(c.Expected));
    }
    EXPECT_THROW(kAddDate(2147483647, kaM, D(1, 1, 2024)), EConvertError);
}

TEST(uKalenderArithmetic, DayCountsBeyondThirtyTwoBitsRaiseTheOverflowError)
{
    // 400000000 * 7 = 2800000000 is above 2147483647. The last line's -2100000000 still fits and
    // must not raise.
    EXPECT_THROW(kAddDate(400000000, kaWeeks, D(1, 1, 2024)), EIntOverflow);
    // The smallest int is written as a difference because 2147483648 is not an int literal.
    EXPECT_THROW(kAddDate(-2147483647 - 1, kaDaysWork, D(1, 1, 2024)), EIntOverflow);
    EXPECT_THROW(kDateOfKWEx(2024, 400000000, true), EIntOverflow);
    EXPECT_EQ(kAddDate(-300000000, kaW, 0), -2100000000.0);
}

TEST(uKalenderArithmetic, AddDateExMovesToTheAskedWeekDay)
{
    const TDateTime Wednesday = D(14, 8, 2024), Friday = D(16, 8, 2024);
    // The count is added first, giving Thursday the 15th. From there the flag decides whether to
    // look forward to Monday the 19th or back to Monday the 12th.
    EXPECT_EQ(Iso(kAddDateEx(1, kaDays, 1, true, Wednesday)), Iso(D(19, 8, 2024)));
    EXPECT_EQ(Iso(kAddDateEx(1, kaDays, 1, false, Wednesday)), Iso(D(12, 8, 2024)));
    // The 21st is already a Wednesday, so it stays.
    EXPECT_EQ(Iso(kAddDateEx(7, kaDays, 3, true, Wednesday)), Iso(D(21, 8, 2024)));
    // Weekday 0 asks for any working day. Friday plus one is a Saturday, which moves on to Monday
    // or back to Friday, while the Thursday in the last line stays.
    EXPECT_EQ(Iso(kAddDateEx(1, kaDays, 0, true, Friday)), Iso(D(19, 8, 2024)));
    EXPECT_EQ(Iso(kAddDateEx(1, kaDays, 0, false, Friday)), Iso(Friday));
    EXPECT_EQ(Iso(kAddDateEx(1, kaDays, 0, true, Wednesday)), Iso(D(15, 8, 2024)));
}
