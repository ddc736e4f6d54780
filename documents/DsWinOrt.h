#pragma once
// Where the practice system DS-WIN is installed. The site's ini names its
// folder, "(Leer)" for none; an empty entry is searched once and written
// back, so later starts do not search again.
//
// A Windows installation is reached through Wine's drive folders: the drive
// entries "c:" to "z:" of "dosdevices" below $WINEPREFIX (default ~/.wine)
// are searched, in that order, for "TDAMP/DS/DSWIN.EXE" in any case.
#include <QString>

class TIniFile;

inline const QString DsWinKeinPfad = QStringLiteral("(Leer)");

// Reads Daruze.ini [Vorgaben] DSWIN_PATH from Ini, searches when it is
// empty and writes the result back. Returns whether DS-WIN is present;
// Pfad is the folder, or "(Leer)".
bool DsWinOrten(TIniFile& Ini, QString& Pfad);

// The installation folder below Wine's drives, or empty.
QString DsWinInWineSuchen();
