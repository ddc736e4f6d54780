/*
 * Compares the calendar week functions with Python's ISO calendar, day by day and week by week,
 * and then pins some single dates. One run of the script prints everything needed, so Python
 * starts only once. The first output line is walked with a date that moves along with the cells,
 * the other lines each stand for one year. Python has to be available for the first test, the
 * second needs nothing but the unit.
 */
#include "lib/jximports/controls/uKalender.h"

#include "tests/support/Python.h"

#include <gtest/gtest.h>

namespace {

TDateTime D(int Day, int Month, int Year) { return EncodeDate(Year, Month, Day); }

// Python's ISO calendar for 1900..2100. Dates go over as days since
// 30.12.1899. First line: "week weekday" of every day; then one line per
// year: year, number of weeks, then the Monday of every week and the Sunday
// of the last week.
const char* const IsoScript = R"(
import datetime
epoch = datetime.date(1899, 12, 30)
day = datetime.date(1900, 1, 1)
cells = []
while day.year <= 2100:
    iso = day.isocalendar()
    cells.append("%d %d" % (iso[1], iso[2]))
    day += datetime.timedelta(days=1)
print(",".join(cells))
for year in range(1900, 2101):
    weeks = datetime.date(year, 12, 28).isocalendar()[1]
    mondays = [(datetime.date.fromisocalendar(year, w, 1) - epoch).days for w in range(1, weeks + 1)]
    last = (datetime.date.fromisocalendar(year, weeks, 7) - epoch).days
    print(year, weeks, " ".join(map(str, mondays)), last)
)";

}  // namespace

TEST(uKalenderKW, CalendarWeeksAgreeWithPythonsIsoCalendar)
{
    // Trimming takes off the last line break, which would otherwise add an empty line to the count
    // checked next.
    const QList<QByteArray> Lines = RunPython(QString::fromUtf8(IsoScript)).trimmed().split('\n');
    ASSERT_EQ(Lines.size(), 1 + 201);
    const QList<QByteArray> Days = Lines[0].split(',');
    TDateTime Day = D(1, 1, 1900);
    int Mismatches = 0;
    for (const QByteArray& Cell : Days) {
        const QList<QByteArray> WeekAndDay = Cell.split(' ');
        // The added 0.3 shows that the time of day does not change the week.
        const bool Same = kKWOfDate(Day + 0.3) == WeekAndDay[0].toInt() && kDayOfWeek(Day) == WeekAndDay[1].toInt();
        // Mismatches rises only for a wrong day, and after ten of them no more are printed, so one
        // wrong rule does not bury the log under thousands of lines.
        if (!Same && ++Mismatches <= 10)
            ADD_FAILURE() << DateTimeToIso(Day, TIsoKind::Date).toStdString() << ": week " << kKWOfDate(Day)
                          << ", day " << kDayOfWeek(Day) << ", expected " << Cell.toStdString();
        if (kMonth(Day) == 1 && kDay(Day) == 1) {
            // The cell belongs to 1 January, so it holds the week in which the year begins. That
            // can still be the last week of the year before.
            EXPECT_EQ(kKWFirstYear(kYear(Day)), WeekAndDay[0].toInt()) << kYear(Day);
        }
        Day += 1;
    }
    // Ending exactly here proves that the script delivered a cell for each day of the range.
    EXPECT_EQ(Day, D(1, 1, 2101));
    for (int I = 1; I < Lines.size(); ++I) {
        const QList<QByteArray> F = Lines[I].split(' ');
        const int Year = F[0].toInt(), Weeks = F[1].toInt();
        SCOPED_TRACE(Year);
        // Year, number of weeks and the last Sunday are the three fields beside the Mondays.
        ASSERT_EQ(F.size(), 3 + Weeks);
        EXPECT_EQ(kKWsOfYear(Year), Weeks);
        EXPECT_EQ(kFirstDateOfKWEx(Year), F[2].toDouble());
        EXPECT_EQ(kLastDateOfKWEx(Year), F.last().toDouble());
        for (int W = 1; W <= Weeks; ++W) {
            // Week 1 is in F[2], hence the index 1 + W. The flag chooses the Monday or, six days
            // later, the Sunday.
            EXPECT_EQ(kDateOfKWEx(Year, W, true), F[1 + W].toDouble()) << "week " << W;
            EXPECT_EQ(kDateOfKWEx(Year, W, false), F[1 + W].toDouble() + 6) << "week " << W;
        }
    }
}

TEST(uKalenderKW, KeepsTheWorkedExamples)
{
    // A Friday, which still belongs to week 53 of 2009. The next line is the opposite case, a
    // Wednesday that already counts as week 1 of 2009.
    EXPECT_EQ(kKWOfDate(D(1, 1, 2010)), 53);
    EXPECT_EQ(kKWOfDate(D(31, 12, 2008)), 1);
    EXPECT_EQ(kKWsOfYear(2004), 53);
    EXPECT_EQ(kKWsOfYear(2020), 53);
    EXPECT_EQ(kKWsOfDate(D(5, 5, 2021)), 52);
    EXPECT_EQ(kLastDateOfKWEx(2024), D(29, 12, 2024));
    EXPECT_EQ(kLastDateOfKWEx(2020), D(3, 1, 2021));
    EXPECT_EQ(kLastDateOfKW(D(5, 5, 2020)), D(3, 1, 2021));
    // 1 January 2021 is a Friday in the last week of 2020, so the first week starts on the 4th.
    EXPECT_EQ(kFirstDateOfKW(D(5, 5, 2021)), D(4, 1, 2021));
    EXPECT_EQ(kKWFirstDate(D(5, 5, 2005)), 53);  // 1.1.2005 a Saturday after a leap year
    EXPECT_EQ(kDateOfKW(10, false, D(5, 5, 2024)), D(10, 3, 2024));
}
