#pragma once
// The day password that guards service operations able to damage data. The
// support staff read it off the supportpw tool and give it out by telephone;
// the program checks what the user types against it.
#include "platform/os/TDateTime.h"

#include <QString>

class TIniFile;

// The password of a day: a whole number 1 .. 99999 that depends on day, month
// and year of Date alone (its time is ignored) and on the site's support key.
int SupportPasswordForDate(TDateTime Date);

// Whether Entry is the day password of Date. Only one to five digits count,
// blanks around them ignored; anything else never matches.
bool IsSupportPassword(const QString& Entry, TDateTime Date);

// Counts wrong entries in memory for one run of the program. From the fifth
// wrong entry on it refuses every entry without comparing, so the 99,999
// candidates cannot be tried one after another; only a new start resets it.
class TSupportPasswordGate {
public:
    bool Accepts(const QString& Entry, TDateTime Date);
    // The wrong entries used up the run's tries: no entry is compared any more.
    bool Locked() const;

private:
    int WrongEntries = 0;
};

// The gate of this run.
TSupportPasswordGate& SupportPasswordGate();

// The support key of a site ini ([Vorgaben] SupportSchluessel); the default
// key of the settings when the file has none or an empty one.
QString SupportKeyOf(const TIniFile& Site);
