#pragma once
// A plan session for benchmarks, set up as the plan screen has it: a program
// tree in a temporary folder with a copy of the demonstration data folder,
// the host window (hidden) with its tables open, the catalogue module, and a
// session over a chart of the caller's. Plan records are written straight
// into the plan table through the data engine.
#include "plan/PlanSitzung.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class TfrmMain;
class TZahnschemaPhoto;

// One plan record: level, tooth, symbol, jumbo and group.
struct TBenchPlanSatz {
    int Ebene, Zahn, Planung, Jumbo, Gruppe;
};

class TBenchPlanUmgebung {
public:
    // Everything is set up here; Fehler tells what failed (empty when ready).
    explicit TBenchPlanUmgebung(TZahnschemaPhoto& Chart);
    ~TBenchPlanUmgebung();
    TBenchPlanUmgebung(const TBenchPlanUmgebung&) = delete;
    TBenchPlanUmgebung& operator=(const TBenchPlanUmgebung&) = delete;

    QString Fehler;
    TPlanSitzung& Sitzung() { return *Session; }

    // Appends a booking shown on the given level and puts the session's
    // booking cursor on it; returns its number (0 after a failure).
    int BuchungAnlegen(int Ebene);
    // Appends plan records of the booking, numbered per level and tooth in
    // the order given, and refreshes the session's plan table.
    void PlanSaetzeSchreiben(int Buchung, const QList<TBenchPlanSatz>& Saetze);

private:
    QString DataDir() const;
    bool Vorbereiten();
    bool DemoOrdnerKopieren();

    QTemporaryDir Dir;
    std::unique_ptr<TfrmMain> Host;
    std::unique_ptr<TPlanSitzung> Session;
};
