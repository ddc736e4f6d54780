#pragma once
// The working copies of plans open at the stations, noted in the shared data
// (GZSKOPIE.DB: the copy's booking, the stored booking it copies, the
// station as StationName names it): every station's plan search hides every
// working copy, and a station's start removes only its own leftovers. The
// station's own ini note stays what that start acts on; this table is what
// the other stations see.
#include <QSet>
#include <QString>

namespace Arbeitskopien {

// Notes the copy as this station's working copy, replacing what the station
// noted before (a station shows one plan). A failure is reported.
void Merken(int Kopie, int Buchung);

// This station's working copies are gone (saved, dropped, removed at the
// start). Never raises: a discard must not depend on it, and the next start
// tries again.
void Vergessen();

// The copies of every station; empty when the table cannot be read.
QSet<int> Alle();

}  // namespace Arbeitskopien
