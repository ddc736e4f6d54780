#pragma once
// A data folder that holds no table yet (a new installation, a new station's
// local folder) is made ready for planning before the start opens anything in
// it: the chart files and the factory catalogue folder "NeueGzsDb" come from
// the factory data, the factory catalogue is taken over into the folder as
// its installed release, the statutory changes count as applied, and every
// other table is created empty. The first start then finds nothing to repair
// and no release to install, and the plan screen has its groups, findings and
// reference lists at once.
#include <QString>

// True when the folder does not exist or holds no table of the schema.
bool IstNeuerDatenordner(const QString& DatenPfad);

// True when the folder holds the note of a setup of its own that was cut off
// (and nobody worked in it since): the start finishes that setup.
bool NeueEinrichtungUnterbrochen(const QString& DatenPfad);

// Sets the folder up from the factory data folder Werksdaten. False with a
// German message in Fehler (naming the file that failed) when the folder
// could not be filled; what was copied stays, the start's check then
// completes the rest.
bool NeuenDatenordnerEinrichten(const QString& DatenPfad, const QString& Werksdaten, QString& Fehler);
