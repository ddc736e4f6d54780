#pragma once
// German public holidays by Land, further named days (observances, seasons,
// clock changes) and the school-holiday ranges shown per Land.
#include "platform/os/TDateTime.h"

#include <QString>

#include <array>

enum class TBundesLand {
    Alle, Baden_Wuerttemberg, Bayern, Berlin, Brandenburg, Bremen, Hamburg, Hessen,
    Mecklenburg_Vorpommern, Niedersachsen, Nordrhein_Westfalen, Rheinland_Pfalz, Saarland,
    Sachsen, Sachsen_Anhalt, Schleswig_Holstein, Thueringen
};

// The entries of one year's table in the order they are compared: the public
// holidays first, so a date that is also another named day carries the
// holiday's name.
enum TFeierTag {
    ftNeujahr, ftHeiligeDreiKoenige, ftKarfreitag, ftOstersonntag, ftOstermontag, ftTagDerArbeit,
    ftChristiHimmelfahrt, ftPfingstsonntag, ftPfingstmontag, ftFronleichnam, ftMariaeHimmelfahrt,
    ftTagDerDeutschenEinheit, ftReformationstag, ftAllerheiligen, ftBussUndBettag,
    ftErsterWeihnachtstag, ftZweiterWeihnachtstag, ftFrauentag, ftWeltkindertag, ftTagDerBefreiung,
    ftSiebenschlaefer, ftAllerseelen, ftSanktMartin, ftNikolaus, ftHeiligabend, ftSylvester,
    ftRosenmontag, ftAschermittwoch, ftBeginnSommerzeit, ftBeginnWinterzeit, ftMuttertag,
    ftErntedankfest, ftTotensonntag, ftErsterAdvent, ftZweiterAdvent, ftDritterAdvent,
    ftVierterAdvent, ftFruehlingsanfang, ftSommeranfang, ftHerbstanfang, ftWinteranfang,
    ftValentinstag,
    FeierTagAnzahl
};
constexpr int ErsterAndererTag = ftSiebenschlaefer;

// One year's dates, one whole day per entry; a plain value, copied freely.
struct TFeierTage {
    int Jahr = 0;
    std::array<TDateTime, FeierTagAnzahl> Tag{};
};

QString FeierTagName(TFeierTag Tag);

// Easter Sunday; up to 1582 the Julian computus (day and month as the Julian
// calendar counts them), from 1583 the Gregorian one.
TDateTime OsterSonntag(int Year);
// Fills every date of Table for Table.Jahr.
void BerechneFeierTage(TFeierTage& Table);
// Names the day and tells whether it is free in Land. A public holiday that is
// not free in Land keeps its name with IsFree false.
void FeierTagInfo(TBundesLand Land, bool ShowPublic, bool ShowOther, bool& IsFree, QString& Name,
                  const TFeierTage& Table, TDateTime Date);
// Whether Date is a free public holiday in Land, with the day's name. Keeps
// one year's table, recomputed only when the year changes; any failure
// inside answers false.
bool IstFeierTag(TBundesLand Land, QString& Name, TDateTime Date);

// The school-holiday ranges of a calendar; a date of 0 leaves a range unset.
struct TSchulFerien {
    TDateTime _FerienWinterA = 0, _FerienWinterE = 0;
    TDateTime _FerienOsternA = 0, _FerienOsternE = 0;
    TDateTime _FerienPfingstenA = 0, _FerienPfingstenE = 0;
    TDateTime _FerienSommerA = 0, _FerienSommerE = 0;
    TDateTime _FerienHerbstA = 0, _FerienHerbstE = 0;
    TDateTime _FerienWeihnachtA = 0, _FerienWeihnachtE = 0;
};

// Whether the calendar colours Date as a school holiday in Land: the first
// range holding Date decides, in the order Pfingsten, Winter, Ostern, Sommer,
// Herbst, Weihnacht.
bool IstSchulFerienTag(TBundesLand Land, const TSchulFerien& Ferien, TDateTime Date);
