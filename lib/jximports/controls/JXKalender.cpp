/*
 * Works out German holidays and other named days for a year, and answers for a date and a Land
 * what the day is called and whether it is free. BerechneFeierTage fills a table, taking many of
 * the movable dates from two anchors, Easter Sunday and the Sunday before 25 December.
 * FeierTagInfo searches such a table and asks the rule rows about state holidays. IstFeierTag runs
 * both, keeping the table of the last year. IstSchulFerienTag stands apart and uses just the
 * ranges handed to it.
 */
#include "lib/jximports/controls/JXKalender.h"

#include "lib/jximports/controls/uKalender.h"

#include <algorithm>
#include <climits>

namespace {

using L = TBundesLand;

// Indexed by TFeierTag, so the strings must stand in the order of the enum; a new entry goes into
// both at the same place.
const char* const Names[FeierTagAnzahl] = {
    "Neujahr", "Heilige Drei Könige", "Karfreitag", "Ostersonntag", "Ostermontag", "Tag der Arbeit",
    "Christi Himmelfahrt", "Pfingstsonntag", "Pfingstmontag", "Fronleichnam", "Mariä Himmelfahrt",
    "Tag der Deutschen Einheit", "Reformationstag", "Allerheiligen", "Buss- und Bettag",
    "Erster Weihnachtstag", "Zweiter Weihnachtstag", "Internationaler Frauentag", "Weltkindertag",
    "Tag der Befreiung", "Siebenschläfer", "Allerseelen", "Sankt Martin", "Nikolaus", "Heiligabend",
    "Sylvester", "Rosenmontag", "Aschermittwoch", "Beginn der Sommerzeit", "Beginn der Winterzeit",
    "Muttertag", "Erntedankfest", "Totensonntag", "Erster Advent", "Zweiter Advent",
    "Dritter Advent", "Vierter Advent", "Frühlingsanfang", "Sommeranfang", "Herbstanfang",
    "Winteranfang", "Valentinstag"};

// Where and when a holiday that is not free everywhere is free. A public
// holiday without a row is free in every Land and for Alle. A new state
// holiday is one more row here. Alle stands for "no particular Land" and is
// listed per holiday as it always was.
struct Gueltigkeit {
    TFeierTag Tag;
    // Compared for equality in IstFrei: Alle is a value like the others, not a wildcard that
    // covers each Land.
    TBundesLand Land;
    // A row without years is open at both ends, and one with a single year, as for ftFrauentag in
    // Berlin, has a start but no end.
    int VonJahr = INT_MIN;
    int BisJahr = INT_MAX;
};

// One matching row is enough, so the order of the rows does not matter. The first row given to a
// holiday that had none turns it from free everywhere into free only where listed.
const Gueltigkeit Regeln[] = {
    {ftHeiligeDreiKoenige, L::Alle}, {ftHeiligeDreiKoenige, L::Baden_Wuerttemberg},
    {ftHeiligeDreiKoenige, L::Bayern}, {ftHeiligeDreiKoenige, L::Sachsen_Anhalt},

    {ftFronleichnam, L::Alle}, {ftFronleichnam, L::Baden_Wuerttemberg}, {ftFronleichnam, L::Bayern},
    {ftFronleichnam, L::Hessen}, {ftFronleichnam, L::Nordrhein_Westfalen},
    {ftFronleichnam, L::Rheinland_Pfalz}, {ftFronleichnam, L::Saarland},

    {ftMariaeHimmelfahrt, L::Bayern}, {ftMariaeHimmelfahrt, L::Saarland},

    {ftReformationstag, L::Alle}, {ftReformationstag, L::Brandenburg},
    {ftReformationstag, L::Mecklenburg_Vorpommern}, {ftReformationstag, L::Sachsen},
    {ftReformationstag, L::Sachsen_Anhalt}, {ftReformationstag, L::Thueringen},
    {ftReformationstag, L::Bremen, 2017}, {ftReformationstag, L::Hamburg, 2017},
    {ftReformationstag, L::Niedersachsen, 2017}, {ftReformationstag, L::Schleswig_Holstein, 2017},
    // The 500th anniversary of the Reformation was free in every Land.
    {ftReformationstag, L::Baden_Wuerttemberg, 2017, 2017}, {ftReformationstag, L::Bayern, 2017, 2017},
    {ftReformationstag, L::Berlin, 2017, 2017}, {ftReformationstag, L::Hessen, 2017, 2017},
    {ftReformationstag, L::Nordrhein_Westfalen, 2017, 2017},
    {ftReformationstag, L::Rheinland_Pfalz, 2017, 2017}, {ftReformationstag, L::Saarland, 2017, 2017},

    {ftAllerheiligen, L::Alle}, {ftAllerheiligen, L::Baden_Wuerttemberg}, {ftAllerheiligen, L::Bayern},
    {ftAllerheiligen, L::Nordrhein_Westfalen}, {ftAllerheiligen, L::Rheinland_Pfalz},
    {ftAllerheiligen, L::Saarland},

    {ftBussUndBettag, L::Alle}, {ftBussUndBettag, L::Sachsen},

    {ftFrauentag, L::Berlin, 2019}, {ftFrauentag, L::Mecklenburg_Vorpommern, 2023},
    {ftWeltkindertag, L::Thueringen, 2019},
    {ftTagDerBefreiung, L::Berlin, 2020, 2020}, {ftTagDerBefreiung, L::Berlin, 2025, 2025},
};

// Looks at the tag alone, so a holiday whose rows have all run out does not fall back to being
// free everywhere.
bool HatRegeln(TFeierTag Tag)
{
    return std::any_of(std::begin(Regeln), std::end(Regeln), [&](const Gueltigkeit& R) { return R.Tag == Tag; });
}

bool Gilt(const Gueltigkeit& R, TFeierTag Tag, int Jahr)
{
    return R.Tag == Tag && R.VonJahr <= Jahr && Jahr <= R.BisJahr;
}

// A holiday some Land keeps in that year; a state holiday outside its years
// is an ordinary day.
bool GibtEs(TFeierTag Tag, int Jahr)
{
    // The Land is not asked here. In 2018 no row covers ftFrauentag, so 8 March is an ordinary
    // day; in 2019 the Berlin row makes it exist for every Land, and IstFrei decides where it is
    // free.
    return !HatRegeln(Tag) ||
           std::any_of(std::begin(Regeln), std::end(Regeln), [&](const Gueltigkeit& R) { return Gilt(R, Tag, Jahr); });
}

bool IstFrei(TFeierTag Tag, TBundesLand Land, int Jahr)
{
    return !HatRegeln(Tag) || std::any_of(std::begin(Regeln), std::end(Regeln), [&](const Gueltigkeit& R) {
               return R.Land == Land && Gilt(R, Tag, Jahr);
           });
}

TDateTime NterSonntag(int N, int Month, int Year)
{
    // Starts on the day before the 1st so that a 1st which is itself a Sunday counts. In May 2022
    // that is the case, and N = 2 gives 8 May.
    TDateTime ErsterSonntag = kNextDay(7, kFirstDateOfMonthEx(Month, Year) - 1);
    return ErsterSonntag + (N - 1) * 7;
}

TDateTime LetzterSonntag(int Month, int Year)
{
    // Starts on the day after the month's end so that a last day which is a Sunday is found, as on
    // 31 March 2024.
    return kPrevDay(7, kLastDateOfMonthEx(Month, Year) + 1);
}

// Spring, summer, autumn and winter begin on fixed days of the year, one day
// later in leap years, so that they keep their calendar dates.
TDateTime Jahreszeit(int Year, int TageNachNeujahr)
{
    // 79 days after 1 January is 21 March in a common year. The four offsets in use lie beyond
    // February, so the extra day brings leap years to the same date.
    return EncodeDate(Year, 1, 1) + TageNachNeujahr + (kIsLeapYearEx(Year) ? 1 : 0);
}

bool InBereich(TDateTime Von, TDateTime Bis, TDateTime Date)
{
    // A range with either end at 0 matches nothing, so a half-entered one has no effect.
    return Von != 0 && Bis != 0 && Von <= Date && Date <= Bis;
}

}  // namespace

QString FeierTagName(TFeierTag Tag)
{
    return QString::fromUtf8(Names[Tag]);
}

TDateTime OsterSonntag(int Year)
{
    // The year's place in the 19-year lunar cycle, 1 to 19; 11 for 2024, the example followed
    // below.
    const int G = Year % 19 + 1;
    int D, E;
    if (Year <= 1582) {
        D = 5 * Year / 4;
        E = (11 * G - 4) % 30 + 1;
    } else {
        const int C = Year / 100 + 1;
        // X allows for the leap days the Gregorian calendar leaves out and Z for the drift of the
        // moon. 2024 gives C = 21, X = 3, Z = 1, D = 2517 and E = 19.
        const int X = 3 * C / 4 - 12;
        const int Z = (C - 16 - (C - 18) / 25) / 3;
        D = 5 * Year / 4 - X - 10;
        E = (11 * G + 19 + Z - X) % 30 + 1;
        // Puts the full moon one day earlier in these cases. Without it E = 24 would lead to N =
        // 50 below and an Easter as late as 26 April; 25 April is the limit.
        if ((E == 25 && G > 11) || E == 24)
            ++E;
    }
    // The full moon as a day counted from 1 March, at least 21. For 2024 it is 44 - 19 = 25.
    int N = 44 - E;
    if (N < 21)
        N += 30;
    // Moves on to the following Sunday, a whole week if the full moon falls on a Sunday. For 2024
    // (25 + 2517) % 7 is 1, so N becomes 31 and Easter is 31 March.
    N = N + 7 - (N + D) % 7;
    return N > 31 ? EncodeDate(Year, 4, N - 31) : EncodeDate(Year, 3, N);
}

void BerechneFeierTage(TFeierTage& Table)
{
    const int J = Table.Jahr;
    auto& T = Table.Tag;
    const TDateTime Ostern = OsterSonntag(J);
    // Can be 24 December itself, as in 2023; the first Advent is then 3 December and Totensonntag
    // 26 November.
    const TDateTime VierterAdvent = kPrevDay(7, EncodeDate(J, 12, 25));
    T[ftNeujahr] = EncodeDate(J, 1, 1);
    T[ftHeiligeDreiKoenige] = EncodeDate(J, 1, 6);
    T[ftKarfreitag] = Ostern - 2;
    T[ftOstersonntag] = Ostern;
    T[ftOstermontag] = Ostern + 1;
    T[ftTagDerArbeit] = EncodeDate(J, 5, 1);
    T[ftChristiHimmelfahrt] = Ostern + 39;
    T[ftPfingstsonntag] = Ostern + 49;
    T[ftPfingstmontag] = Ostern + 50;
    T[ftFronleichnam] = Ostern + 60;
    T[ftMariaeHimmelfahrt] = EncodeDate(J, 8, 15);
    T[ftTagDerDeutschenEinheit] = EncodeDate(J, 10, 3);
    T[ftReformationstag] = EncodeDate(J, 10, 31);
    T[ftAllerheiligen] = EncodeDate(J, 11, 1);
    // The Wednesday 32 days before the last Saturday before 24 December.
    T[ftBussUndBettag] = kPrevDay(6, EncodeDate(J, 12, 24)) - 31;
    T[ftErsterWeihnachtstag] = EncodeDate(J, 12, 25);
    T[ftZweiterWeihnachtstag] = EncodeDate(J, 12, 26);
    T[ftFrauentag] = EncodeDate(J, 3, 8);
    T[ftWeltkindertag] = EncodeDate(J, 9, 20);
    T[ftTagDerBefreiung] = EncodeDate(J, 5, 8);
    T[ftSiebenschlaefer] = EncodeDate(J, 6, 27);
    T[ftAllerseelen] = EncodeDate(J, 11, 2);
    T[ftSanktMartin] = EncodeDate(J, 11, 11);
    T[ftNikolaus] = EncodeDate(J, 12, 6);
    T[ftHeiligabend] = EncodeDate(J, 12, 24);
    T[ftSylvester] = EncodeDate(J, 12, 31);
    T[ftRosenmontag] = Ostern - 48;
    T[ftAschermittwoch] = Ostern - 46;
    T[ftBeginnSommerzeit] = LetzterSonntag(3, J);
    T[ftBeginnWinterzeit] = LetzterSonntag(10, J);
    T[ftMuttertag] = NterSonntag(2, 5, J);
    T[ftErntedankfest] = NterSonntag(1, 10, J);
    T[ftTotensonntag] = VierterAdvent - 28;
    T[ftErsterAdvent] = VierterAdvent - 21;
    T[ftZweiterAdvent] = VierterAdvent - 14;
    T[ftDritterAdvent] = VierterAdvent - 7;
    T[ftVierterAdvent] = VierterAdvent;
    T[ftFruehlingsanfang] = Jahreszeit(J, 79);
    T[ftSommeranfang] = Jahreszeit(J, 171);
    T[ftHerbstanfang] = Jahreszeit(J, 265);
    T[ftWinteranfang] = Jahreszeit(J, 355);
    T[ftValentinstag] = EncodeDate(J, 2, 14);
}

void FeierTagInfo(TBundesLand Land, bool ShowPublic, bool ShowOther, bool& IsFree, QString& Name,
                  const TFeierTage& Table, TDateTime Date)
{
    // The table holds whole days, so the time of day must go before dates are compared for
    // equality.
    const TDateTime Tag = DateOf(Date);
    IsFree = false;
    Name.clear();
    if (ShowPublic) {
        // The first match in enum order wins: 1 May 2008 was also Ascension Day and is named "Tag
        // der Arbeit".
        for (int I = 0; I < ErsterAndererTag; ++I) {
            auto F = static_cast<TFeierTag>(I);
            // A state holiday outside its years is passed over, which leaves the date to the
            // second loop: 8 May 2022 becomes "Muttertag".
            if (Table.Tag[F] == Tag && GibtEs(F, Table.Jahr)) {
                Name = FeierTagName(F);
                IsFree = IstFrei(F, Land, Table.Jahr);
                break;
            }
        }
    }
    if (!ShowOther || !Name.isEmpty())
        return;
    for (int I = ErsterAndererTag; I < FeierTagAnzahl; ++I) {
        auto F = static_cast<TFeierTag>(I);
        // On 24 December the Fourth Advent gives way to "Heiligabend".
        if (F == ftVierterAdvent && Tag == Table.Tag[ftHeiligabend])
            continue;
        if (Table.Tag[F] == Tag) {
            Name = FeierTagName(F);
            return;
        }
    }
}

bool IstFeierTag(TBundesLand Land, QString& Name, TDateTime Date)
{
    // One table for the year asked last; the calendar's callers run in the
    // user-interface thread only.
    static TFeierTage Cache;
    Name.clear();
    try {
        const int Jahr = kYear(Date);
        // The dates do not depend on the Land, so the year alone decides whether the table still
        // fits.
        if (Cache.Jahr != Jahr) {
            // Filled apart and copied when complete, so an exception on the way leaves the kept
            // table and its year matching.
            TFeierTage Neu;
            Neu.Jahr = Jahr;
            BerechneFeierTage(Neu);
            Cache = Neu;
        }
        bool IsFree = false;
        FeierTagInfo(Land, true, true, IsFree, Name, Cache, Date);
        return IsFree;
    } catch (...) {
        return false;
    }
}

bool IstSchulFerienTag(TBundesLand Land, const TSchulFerien& F, TDateTime Date)
{
    struct Bereich { TDateTime Von, Bis; bool Gezeigt; };
    const bool OhnePfingsten = Land == L::Hessen || Land == L::Rheinland_Pfalz || Land == L::Saarland ||
                               Land == L::Schleswig_Holstein;
    const bool MitWinter = Land == L::Alle || Land == L::Brandenburg || Land == L::Mecklenburg_Vorpommern ||
                           Land == L::Sachsen || Land == L::Sachsen_Anhalt || Land == L::Thueringen;
    // A range that is not shown still claims its days: in Hessen a date inside the Pfingsten range
    // answers false even if a later range holds it too.
    const Bereich Bereiche[] = {
        {F._FerienPfingstenA, F._FerienPfingstenE, !OhnePfingsten},
        {F._FerienWinterA, F._FerienWinterE, MitWinter},
        {F._FerienOsternA, F._FerienOsternE, true},
        {F._FerienSommerA, F._FerienSommerE, true},
        {F._FerienHerbstA, F._FerienHerbstE, true},
        {F._FerienWeihnachtA, F._FerienWeihnachtE, true},
    };
    for (const Bereich& B : Bereiche)
        if (InBereich(B.Von, B.Bis, Date))
            return B.Gezeigt;
    return false;
}
