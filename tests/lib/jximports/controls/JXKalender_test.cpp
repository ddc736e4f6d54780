/*
 * Checks the German holiday calendar in three ways: against the Python packages dateutil and
 * holidays, against tables of worked dates, and for its handling of failures. Ask takes the longer
 * path, in which a year's table is computed and then queried with separate switches for public and
 * other days. IstFeierTag is called directly where the test wants the answer from one call. Both
 * give two results that must be read apart, since a day can have a name without being free. The
 * two oracle tests parse one printed line per year, or per Land and year, and check the line count
 * before they index into it.
 */
#include "lib/jximports/controls/JXKalender.h"

#include "lib/jximports/controls/uKalender.h"
#include "tests/support/Python.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using L = TBundesLand;

// Takes day, month, year in the order the dates are spoken in German, and turns them round for
// EncodeDate.
TDateTime D(int Day, int Month, int Year) { return EncodeDate(Year, Month, Day); }

struct Info { bool IsFree; QString Name; };

Info Ask(TBundesLand Land, TDateTime Date, bool ShowPublic = true, bool ShowOther = true)
{
    // Jahr has to be set before BerechneFeierTage runs, because the year reaches the calculation
    // through the table alone. Each call builds its own table, so no answer here can depend on an
    // earlier one.
    TFeierTage Table;
    Table.Jahr = kYear(Date);
    BerechneFeierTage(Table);
    Info Result{};
    FeierTagInfo(Land, ShowPublic, ShowOther, Result.IsFree, Result.Name, Table, Date);
    return Result;
}

// Python's holiday codes in the order of TBundesLand after Alle.
const char* const Codes[] = {"BW", "BY", "BE", "BB", "HB", "HH", "HE", "MV", "NI", "NW", "RP", "SL", "SN", "ST", "SH", "TH"};

}  // namespace

TEST(JXKalender, EasterAgreesWithDateutilInBothCalendars)
{
    // The switch after 1582 matches the calendar reform: up to and including that year the Julian
    // Easter is expected, from 1583 on the Gregorian one.
    const QByteArray Out = RunPython(QStringLiteral(
        "from dateutil.easter import easter, EASTER_JULIAN, EASTER_WESTERN\n"
        "for y in range(326, 4100):\n"
        "    d = easter(y, EASTER_JULIAN if y <= 1582 else EASTER_WESTERN)\n"
        "    print(y, d.month, d.day)\n"));
    // Without trimmed() the final newline would yield an empty last element and the count below
    // would be one too high. Python's range excludes its end, so the years run from 326 to 4099,
    // which is 3774 lines.
    const QList<QByteArray> Lines = Out.trimmed().split('\n');
    ASSERT_EQ(Lines.size(), 4099 - 326 + 1);
    int Mismatches = 0;
    for (const QByteArray& Line : Lines) {
        const QList<QByteArray> F = Line.split(' ');
        const TDateTime Easter = OsterSonntag(F[0].toInt());
        // The counter only moves when month or day differs, because && stops early on a match.
        // After ten reports further mismatches stay silent, but the test has failed by then.
        if ((kMonth(Easter) != F[1].toInt() || kDay(Easter) != F[2].toInt()) && ++Mismatches <= 10)
            ADD_FAILURE() << Line.toStdString() << " but got " << kDay(Easter) << "." << kMonth(Easter);
    }
}

TEST(JXKalender, KeepsTheWorkedEasterAndPenanceDayDates)
{
    const TDateTime Easter[] = {D(4, 4, 2010), D(24, 4, 2011), D(31, 3, 2013), D(5, 4, 2015), D(27, 3, 2016), D(21, 4, 2019)};
    for (TDateTime E : Easter)
        EXPECT_EQ(OsterSonntag(kYear(E)), E) << kYear(E);
    // The day is a Wednesday from 16 to 22 November. 2005 and 2000 give the two ends of that span,
    // 2024 a date between them.
    for (TDateTime B : {D(22, 11, 2000), D(16, 11, 2005), D(20, 11, 2024)})
        EXPECT_EQ(Ask(L::Sachsen, B).Name, QStringLiteral("Buss- und Bettag")) << kYear(B);
}

TEST(JXKalender, FreeDaysAgreeWithPythonHolidaysForEveryLand)
{
    // Sundays are left out: Easter and Whit Sunday are free everywhere here.
    const QByteArray Out = RunPython(QStringLiteral(
        "import datetime, holidays, sys\n"
        "epoch = datetime.date(1899, 12, 30)\n"
        "for code in sys.argv[1:]:\n"
        "    for year in range(1995, 2023):\n"
        "        h = holidays.Germany(prov=code, years=year)\n"
        "        days = sorted((d - epoch).days for d in h if d.weekday() < 6 and d.year == year)\n"
        "        print(code, year, ' '.join(map(str, days)))\n"),
        [] { QStringList A; for (const char* C : Codes) A << QString::fromLatin1(C); return A; }());
    const QList<QByteArray> Lines = Out.trimmed().split('\n');
    // Sixteen codes times the 28 years from 1995 to 2022.
    ASSERT_EQ(Lines.size(), 16 * 28);
    for (const QByteArray& Line : Lines) {
        const QList<QByteArray> F = Line.split(' ');
        const int LandIndex = static_cast<int>(std::find_if(std::begin(Codes), std::end(Codes),
            [&](const char* C) { return F[0] == C; }) - std::begin(Codes));
        // Alle comes first in the enumeration, so the index into Codes is shifted by one: "BW" at
        // index 0 becomes value 1. Reordering Codes or TBundesLand alone would compare the wrong
        // Länder.
        const auto Land = static_cast<TBundesLand>(LandIndex + 1);
        const int Year = F[1].toInt();
        std::set<int> Expected;
        for (int I = 2; I < F.size(); ++I)
            Expected.insert(F[I].toInt());
        // Sets make the comparison independent of order, and a failure prints both lists of day
        // numbers for the Land and year.
        std::set<int> Actual;
        for (TDateTime Day = D(1, 1, Year); Day <= D(31, 12, Year); Day += 1) {
            QString Name;
            if (kDayOfWeek(Day) != 7 && IstFeierTag(Land, Name, Day))
                Actual.insert(static_cast<int>(Day));
        }
        EXPECT_EQ(Actual, Expected) << Line.toStdString();
    }
}

TEST(JXKalender, StateHolidaysNewerThanTheOracleFollowTheirYears)
{
    struct Case { const char* Row; TBundesLand Land; TDateTime Date; bool Free; const char* Name; };
    // Free and Name are checked separately: in 2022 women's day already has its name in
    // Mecklenburg-Vorpommern but is not free until 2023. Several rows stand on both sides of such
    // a change, so an off-by-one in a year limit shows up.
    const Case Cases[] = {
        {"MV women's day 2023", L::Mecklenburg_Vorpommern, D(8, 3, 2023), true, "Internationaler Frauentag"},
        {"MV women's day 2022", L::Mecklenburg_Vorpommern, D(8, 3, 2022), false, "Internationaler Frauentag"},
        {"Berlin women's day 2024", L::Berlin, D(8, 3, 2024), true, "Internationaler Frauentag"},
        {"women's day elsewhere", L::Bayern, D(8, 3, 2024), false, "Internationaler Frauentag"},
        {"women's day before any Land kept it", L::Berlin, D(8, 3, 2018), false, ""},
        {"not for Alle", L::Alle, D(8, 3, 2024), false, "Internationaler Frauentag"},
        {"Berlin 8 May 2025", L::Berlin, D(8, 5, 2025), true, "Tag der Befreiung"},
        {"Berlin 8 May 2020", L::Berlin, D(8, 5, 2020), true, "Tag der Befreiung"},
        {"Berlin 8 May 2024", L::Berlin, D(8, 5, 2024), false, ""},
        {"Thuringia children's day", L::Thueringen, D(20, 9, 2024), true, "Weltkindertag"},
        {"Reformation 2017 in Bavaria", L::Bayern, D(31, 10, 2017), true, "Reformationstag"},
        {"Reformation 2018 in Bavaria", L::Bayern, D(31, 10, 2018), false, "Reformationstag"},
        {"Reformation 2016 in Hamburg", L::Hamburg, D(31, 10, 2016), false, "Reformationstag"},
        {"Reformation 2024 in Hamburg", L::Hamburg, D(31, 10, 2024), true, "Reformationstag"},
        {"All Saints not in Thuringia", L::Thueringen, D(1, 11, 2024), false, "Allerheiligen"},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Row);
        // Starts with a stale text so that the rows expecting an empty name prove that IstFeierTag
        // clears it.
        QString Name = QStringLiteral("alt");
        EXPECT_EQ(IstFeierTag(c.Land, Name, c.Date), c.Free);
        EXPECT_EQ(Name, QString::fromUtf8(c.Name));
    }
}

// Alle is not simply "free in at least one Land": Assumption is free in Bavaria, yet for Alle it
// only gets its name, while Epiphany and Reformation Day count as free.
TEST(JXKalender, AlleKeepsItsMeaningPerHoliday)
{
    EXPECT_TRUE(Ask(L::Alle, D(6, 1, 2024)).IsFree);
    EXPECT_TRUE(Ask(L::Alle, D(30, 5, 2024)).IsFree);   // Fronleichnam
    EXPECT_TRUE(Ask(L::Alle, D(31, 10, 2024)).IsFree);
    EXPECT_TRUE(Ask(L::Alle, D(1, 11, 2024)).IsFree);
    EXPECT_TRUE(Ask(L::Alle, D(20, 11, 2024)).IsFree);  // Buss- und Bettag
    const Info Assumption = Ask(L::Alle, D(15, 8, 2024));
    EXPECT_FALSE(Assumption.IsFree);
    EXPECT_EQ(Assumption.Name, QStringLiteral("Mariä Himmelfahrt"));
    EXPECT_TRUE(Ask(L::Bayern, D(15, 8, 2024)).IsFree);
    const Info Epiphany = Ask(L::Berlin, D(6, 1, 2024));
    EXPECT_FALSE(Epiphany.IsFree);
    EXPECT_EQ(Epiphany.Name, QStringLiteral("Heilige Drei Könige"));
}

TEST(JXKalender, NamesOtherDaysAfterThePublicHolidays)
{
    struct Case { TDateTime Date; bool ShowPublic; const char* Name; };
    // Where two names fall on one date the rows fix which one wins. With ShowPublic off the public
    // name drops out and the other one appears: 3 October 2021 was the first Sunday of the month
    // and becomes "Erntedankfest", whereas 3 October 2024 was a Thursday and is left without a
    // name.
    const Case Cases[] = {
        {D(12, 2, 2024), true, "Rosenmontag"},
        {D(14, 2, 2024), true, "Aschermittwoch"},         // before "Valentinstag"
        {D(14, 2, 2023), true, "Valentinstag"},
        {D(31, 3, 2024), true, "Ostersonntag"},           // also the last Sunday of March
        {D(31, 3, 2024), false, "Beginn der Sommerzeit"},
        {D(27, 10, 2024), true, "Beginn der Winterzeit"},
        {D(3, 10, 2021), true, "Tag der Deutschen Einheit"},
        {D(3, 10, 2021), false, "Erntedankfest"},
        {D(3, 10, 2024), false, ""},
        {D(24, 11, 2024), true, "Totensonntag"},
        {D(1, 12, 2024), true, "Erster Advent"},
        {D(8, 12, 2024), true, "Zweiter Advent"},
        {D(15, 12, 2024), true, "Dritter Advent"},
        {D(22, 12, 2024), true, "Vierter Advent"},
        {D(3, 12, 2023), true, "Erster Advent"},
        {D(24, 12, 2023), true, "Heiligabend"},           // a Sunday: the Fourth Advent gives way
        {D(31, 12, 2024), true, "Sylvester"},
        {D(27, 6, 2024), true, "Siebenschläfer"},
        {D(2, 11, 2024), true, "Allerseelen"},
        {D(11, 11, 2024), true, "Sankt Martin"},
        {D(6, 12, 2024), true, "Nikolaus"},
        {D(12, 5, 2024), true, "Muttertag"},
        {D(5, 5, 2024), false, ""},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(DateTimeToIso(c.Date, TIsoKind::Date).toStdString());
        // Half a day is added to ask at noon, so a time of day in the value must not keep the date
        // from matching.
        const Info I = Ask(L::Bayern, c.Date + 0.5, c.ShowPublic, true);
        EXPECT_EQ(I.Name, QString::fromUtf8(c.Name));
    }
    // With the other days switched off, New Year keeps its name as a public holiday and Christmas
    // Eve loses its own.
    EXPECT_EQ(Ask(L::Bayern, D(1, 1, 2024), true, false).Name, QStringLiteral("Neujahr"));
    EXPECT_EQ(Ask(L::Bayern, D(24, 12, 2024), true, false).Name, QString());
}

TEST(JXKalender, SeasonsKeepTheirCalendarDatesAlsoInCenturyYears)
{
    // 2028 for a leap year: 22 December 2024 is the Fourth Advent, named first.
    for (int Year : {1900, 1999, 2000, 2023, 2028, 2100}) {
        SCOPED_TRACE(Year);
        EXPECT_EQ(Ask(L::Alle, D(21, 3, Year)).Name, QStringLiteral("Frühlingsanfang"));
        EXPECT_EQ(Ask(L::Alle, D(21, 6, Year)).Name, QStringLiteral("Sommeranfang"));
        EXPECT_EQ(Ask(L::Alle, D(23, 9, Year)).Name, QStringLiteral("Herbstanfang"));
        EXPECT_EQ(Ask(L::Alle, D(22, 12, Year)).Name, QStringLiteral("Winteranfang"));
    }
}

TEST(JXKalender, IstFeierTagAnswersAcrossYearsAndSwallowsFailures)
{
    QString Name = QStringLiteral("alt");
    EXPECT_FALSE(IstFeierTag(L::Bayern, Name, D(7, 8, 2024)));
    EXPECT_EQ(Name, QString());
    // A named day that is free nowhere: the result is false although Name is filled.
    EXPECT_FALSE(IstFeierTag(L::Bayern, Name, D(12, 5, 2024)));
    EXPECT_EQ(Name, QStringLiteral("Muttertag"));
    EXPECT_TRUE(IstFeierTag(L::Hessen, Name, D(1, 4, 2024)));
    EXPECT_EQ(Name, QStringLiteral("Ostermontag"));
    EXPECT_TRUE(IstFeierTag(L::Hessen, Name, D(17, 4, 2017)));  // another year: a fresh table
    // Goes back to 2024 after asking about 2017. Easter Monday fell on 17 April in 2017, so an
    // answer from that year's table would be wrong for 1 April.
    EXPECT_TRUE(IstFeierTag(L::Hessen, Name, D(1, 4, 2024)));
    EXPECT_FALSE(IstFeierTag(L::Alle, Name, D(31, 12, 9999) + 1));  // beyond the last encodable year
}

TEST(JXKalender, ColoursSchoolHolidaysByTheFirstRangeThatHoldsTheDate)
{
    TSchulFerien F;
    // Both ends of a range belong to it: 12 and 16 February are coloured below, 17 February is
    // not.
    F._FerienWinterA = D(12, 2, 2024);
    F._FerienWinterE = D(16, 2, 2024);
    F._FerienPfingstenA = D(21, 5, 2024);
    F._FerienPfingstenE = D(31, 5, 2024);
    F._FerienSommerA = D(27, 5, 2024);  // overlaps Whitsun on purpose
    F._FerienSommerE = D(9, 9, 2024);
    // The range crosses New Year, so it works only if whole dates are compared and not day and
    // month.
    F._FerienWeihnachtA = D(23, 12, 2024);
    F._FerienWeihnachtE = D(4, 1, 2025);
    struct Case { const char* Row; TBundesLand Land; TDateTime Date; bool Coloured; };
    // The first range that holds the date decides, even when its answer is no. On 28 May Hesse is
    // inside Whitsun, which does not colour it, and the summer range that also holds that day is
    // no longer asked.
    const Case Cases[] = {
        {"Whitsun in Bavaria", L::Bayern, D(22, 5, 2024), true},
        {"Whitsun in Hesse", L::Hessen, D(22, 5, 2024), false},
        {"Whitsun and summer in Hesse: Whitsun decides", L::Hessen, D(28, 5, 2024), false},
        {"summer alone in Hesse", L::Hessen, D(3, 6, 2024), true},
        {"Whitsun for Alle", L::Alle, D(22, 5, 2024), true},
        {"winter in Saxony", L::Sachsen, D(12, 2, 2024), true},
        {"winter for Alle", L::Alle, D(16, 2, 2024), true},
        {"winter in Bavaria", L::Bayern, D(14, 2, 2024), false},
        {"Christmas into the next year", L::Saarland, D(2, 1, 2025), true},
        {"outside every range", L::Bayern, D(17, 2, 2024), false},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Row);
        EXPECT_EQ(IstSchulFerienTag(c.Land, F, c.Date), c.Coloured);
    }
    F._FerienPfingstenE = 0;  // a range with one end unset takes no part
    // With Whitsun out of play the same day in Hesse now reaches the summer range and turns
    // coloured.
    EXPECT_TRUE(IstSchulFerienTag(L::Hessen, F, D(28, 5, 2024)));
    F._FerienSommerA = 0;
    EXPECT_FALSE(IstSchulFerienTag(L::Bayern, F, D(3, 6, 2024)));
}
