/*
 * Checks dates held as a floating-point count of days: the whole part is the day, the fraction the
 * time of day. The tests convert single values to calendar parts, ISO text and QDateTime and back.
 * Special care goes to values below zero, where whole part and fraction do not share a direction.
 */
#include "platform/os/TDateTime.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TDateTime, CountsDaysFromTheEpoch)
{
    struct Case { int Y, M, D; double Value; };
    const Case Cases[] = {{1899, 12, 30, 0}, {1900, 1, 1, 2}, {2000, 1, 1, 36526}, {9999, 12, 31, 2958465}, {1899, 12, 29, -1}};
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(EncodeDate(c.Y, c.M, c.D), c.Value);
        int Y, M, D;
        DecodeDate(c.Value, Y, M, D);
        EXPECT_EQ(Y * 10000 + M * 100 + D, c.Y * 10000 + c.M * 100 + c.D);
    }
}

TEST(TDateTime, IsoTextRoundTrips)
{
    TDateTime V = EncodeDate(2026, 12, 12) + EncodeTime(17, 5, 9, 250);
    EXPECT_EQ(DateTimeToIso(V, TIsoKind::DateTime), QStringLiteral("2026-12-12 17:05:09.250"));
    EXPECT_EQ(DateTimeToIso(V, TIsoKind::Date), QStringLiteral("2026-12-12"));
    EXPECT_EQ(DateTimeToIso(V, TIsoKind::Time), QStringLiteral("17:05:09.250"));
    TDateTime Back = 0;
    ASSERT_TRUE(IsoToDateTime(QStringLiteral("2026-12-12 17:05:09.250"), Back));
    EXPECT_NEAR(Back, V, 1e-9);
    ASSERT_TRUE(IsoToDateTime(QStringLiteral("06:00:00"), Back));
    // Text with a time alone lands on day zero: six hours are 6/24, or 0.25.
    EXPECT_DOUBLE_EQ(Back, 0.25);
    EXPECT_FALSE(IsoToDateTime(QStringLiteral("2026-13-01"), Back));
    EXPECT_FALSE(IsoToDateTime(QStringLiteral("gestern"), Back));
}

TEST(TDateTime, TimeBeforeTheEpochIsAPositiveTimeOfDay)
{
    int H, N, S, Z;
    // -1.25 is day -1, 29.12.1899, plus a quarter day forward, so 06:00 and not 18:00 of the day
    // before.
    DecodeTime(-1.25, H, N, S, Z);
    EXPECT_EQ(H, 6);
    EXPECT_EQ(DateOf(-1.25), -1);
    EXPECT_EQ(ToQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

TEST(TDateTime, DayOfWeekCountsFromSunday)
{
    EXPECT_EQ(DayOfWeek(0), 7);                            // 30.12.1899 was a Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 13)), 1);     // Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 14) + 0.75), 2);
}

// Local dates made from stored values are kept for reuse; values that share
// a place in that store must still each give their own date and time.
TEST(TDateTime, LocalDateTimesStayRightWhenManyValuesAreMadeAgain)
{
    std::vector<TDateTime> Values;
    // The days stop at 28, so each date is valid in any month. The pattern repeats after 840
    // steps, so values come back even within the first round.
    for (int i = 0; i < 5000; ++i)
        Values.push_back(EncodeDate(1990 + i % 40, 1 + i % 12, 1 + i % 28) + (i % 7) / 24.0);
    for (int Round = 0; Round < 2; ++Round)
        for (TDateTime V : Values) {
            int Y, M, D, H, N, S, Z;
            DecodeDate(V, Y, M, D);
            DecodeTime(V, H, N, S, Z);
            ASSERT_EQ(ToQDateTime(V), QDateTime(QDate(Y, M, D), QTime(H, N, S, Z))) << V;
        }
}
