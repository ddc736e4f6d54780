/*
 * Plays the automation server for tests: ExecuteProc records its argument array and restarts the
 * poll countdown, Processing counts down to false, and Result hands out the answer scripted for
 * the procedure started last.
 */
#include "tests/support/ArchivModulFake.h"

ArchivModulFake::ArchivModulFake()
{
    Automation.Answer = [this](const QString& Methode, const QVariantList& Argumente) -> QVariant {
        if (Methode == QLatin1String("ExecuteProc")) {
            QStringList Feld;
            for (const QVariant& V : Argumente.value(0).toList())
                Feld << V.toString();
            Aufrufe << Feld;
            Laufend = Feld.value(0);
            Rest = Arbeitsschritte;
            Abfragen = 0;
            return QVariant();
        }
        if (Methode == QLatin1String("Processing")) {
            ++Abfragen;
            // With Arbeitsschritte 2, Processing answers true, true, then false; a negative value
            // answers true without end.
            if (Rest < 0)
                return true;
            if (Rest > 0) {
                --Rest;
                return true;
            }
            return false;
        }
        if (Methode == QLatin1String("Result"))
            return QVariant(Antworten.value(Laufend));
        return QVariant();
    };
    SetOleAutomation(&Automation);
}

ArchivModulFake::~ArchivModulFake()
{
    if (&OleAutomation() == &Automation)
        SetOleAutomation(nullptr);
}
