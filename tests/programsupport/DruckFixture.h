#pragma once
// The print objects of a program test: three printers, the second the
// system's default, and a report engine that records each run into R and
// then calls Nachher.
#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <initializer_list>
#include <memory>

inline void AufzeichnendeDruckobjekte(RecordedEngine& R, std::function<void()> Nachher = {})
{
    SetPrinterListSource(ThreePrinters);
    SetPrinterListProvider([] { return ThreePrinters().Names(); });
    CreatePrintObjects();
    PrintServer->CreateEngine = [&R, Nachher] {
        auto E = std::make_unique<RecordingEngine>(R);
        if (Nachher)
            E->OnExecute = Nachher;
        return E;
    };
}

// Report files standing in Ordner, one byte each: enough for the runs that
// only look for them.
inline bool BerichtsAttrappen(const QString& Ordner, std::initializer_list<const char*> Namen)
{
    QDir().mkpath(Ordner);
    for (const char* Name : Namen) {
        QFile F(Ordner + QLatin1Char('/') + QLatin1String(Name));
        if (!F.open(QIODevice::WriteOnly) || F.write("x") != 1)
            return false;
    }
    return true;
}
