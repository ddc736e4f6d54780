#include "tools/factorydata/Werksdaten.h"

#include "tools/factorydata/Zahnkranz.h"

#include <QDir>

void SchreibeWerksdaten(const QString& Quelle, const QString& Ziel)
{
    const TZahnkranz Kranz;
    Kranz.Schreibe(Ziel);
}
