#pragma once
// The notation of plan and finding codes in the hand-over files. Statutory
// codes are written in upper case, private codes in lower case. Four whole
// codes have partners of their own; any other code is converted letter by
// letter ("-" and "+" are partners too). Neither conversion can fail.
//
// Codes come from Windows-1252 files and tables, decoded into Unicode; every
// rule here compares and maps by the code-page byte value, so a code goes
// from file to table and back byte for byte.
#include <QString>

#include <functional>

QString KuerzelKleinschreiben(const QString& Kuerzel);
QString KuerzelGrossschreiben(const QString& Kuerzel);

// The DS-WIN special bytes: a code of exactly two bytes whose first byte is
// one of 0xA0 to 0xA3 or 0xA8 to 0xAA becomes its letter, followed by "1" to
// "4" for a second byte 0xA4 to 0xA7. Any other code stays.
QString DsWinSonderzeichenWandeln(const QString& Kuerzel);

// A leading or trailing sign taken off: "-" first, "+" when the code holds
// no "-"; codes shorter than two characters stay.
QString VorzeichenEntfernen(const QString& Kuerzel);

// Reads one value of the hand-over file: section and key, "" when missing.
using TUebergabeWert = std::function<QString(const QString& Abschnitt, const QString& Schluessel)>;

// The position suffix DS-WIN leaves off its clasp and support codes ("H",
// "L", "N", "O"), worked out from the neighbouring teeth and rows of the same
// section. Only in a DS-WIN hand-over; otherwise the code stays.
QString DsWinKuerzelErgaenzen(bool ModusDsWin, const TUebergabeWert& Wert, const QString& Abschnitt,
                              const QString& Kuerzel, int Quadrant, int Zahn, int Reihe);
// The reverse for the codes written back: a two-letter "H", "L", "N" or "O"
// code ending in "D" or "M" loses its suffix, except the finding "HM". Only
// in a DS-WIN hand-over.
QString DsWinKuerzelKuerzen(bool ModusDsWin, const QString& Kuerzel, bool Befund);

// The code as messages show it: the code, then " [", "#" and the byte value
// of each character, and "]" ("K" shows as "K [#75]").
QString KuerzelAnzeige(const QString& Kuerzel);
