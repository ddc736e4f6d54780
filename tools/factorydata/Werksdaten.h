#pragma once
// The whole factory data: the chart files, the factory catalogue "NeueGzsDb"
// and the demonstration data folder "Daten", written into Ziel; the catalogue
// content is read from Quelle's "catalogue" folder. Two runs give identical files.
#include <QString>

void SchreibeWerksdaten(const QString& Quelle, const QString& Ziel);
