#pragma once
// Where the installed factory data lie (chart files, layout files, the
// factory catalogue "NeueGzsDb"): the folder "data" beside the executable,
// whatever folder serves as the program folder. Tests point it elsewhere.
#include <QString>

QString WerksdatenOrdner();
// Tests point it at the build's factory data, and an empty folder returns to
// the executable's: a test seam.
void SetWerksdatenOrdner(const QString& Ordner);
