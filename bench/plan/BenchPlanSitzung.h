#pragma once
// A plan session for benchmarks, set up as the plan screen has it: a program
// tree in a temporary folder with a copy of the demonstration data folder,
// the host window (hidden) with its tables open, the catalogue module, and a
// session over a chart of the caller's with the cost windows registered.
// Plan records are written straight into the plan table through the data
// engine.
#include "plan/PlanSitzung.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace bench {
struct Goal;
}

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
    // Only the program tree with its data folder, for a bench that starts
    // the host window itself.
    struct NurOrdner {};
    explicit TBenchPlanUmgebung(NurOrdner);
    ~TBenchPlanUmgebung();
    TBenchPlanUmgebung(const TBenchPlanUmgebung&) = delete;
    TBenchPlanUmgebung& operator=(const TBenchPlanUmgebung&) = delete;

    QString Fehler;
    TPlanSitzung& Sitzung() { return *Session; }

    // Appends a booking shown on the given level and puts the session's
    // booking cursor on it; returns its number (0 after a failure).
    int BuchungAnlegen(int Ebene);
    // Appends plan records of the booking (statutory cost bearer, quantity
    // 1), numbered per level and tooth in the order given, and refreshes the
    // session's plan table.
    void PlanSaetzeSchreiben(int Buchung, const QList<TBenchPlanSatz>& Saetze);
    // A booking on level 2 with laboratory and practice on, a prepared-tooth
    // mark, a veneered crown and a clasp on each of the first Zaehne teeth of
    // the chart, and a statutory crown on level 1 on each of the first
    // Kronen teeth; returns its number.
    int KostenBuchungAnlegen(int Zaehne, int Kronen = 0);

    // The copy of the demonstration data folder the session works on.
    QString DataDir() const;
    // Points every root and the settings at this tree (the last tree set up
    // holds them until another is pointed at).
    void RootsSetzen();

private:
    bool Vorbereiten();
    bool DemoOrdnerKopieren();

    QTemporaryDir Dir;
    std::unique_ptr<TfrmMain> Host;
    std::unique_ptr<TPlanSitzung> Session;
};

// The plan session over a chart of its own, as the costing benchmarks use
// it; Fehler is empty when it stands.
struct TBenchPlanMitSchema {
    TBenchPlanMitSchema();
    ~TBenchPlanMitSchema();
    std::unique_ptr<TZahnschemaPhoto> Chart;
    std::unique_ptr<TBenchPlanUmgebung> Plan;
    QString Fehler;
    // Releases the session and the chart (while the application stands).
    void Freigeben();
};

// The main of a benchmark on a plan session: an offscreen application; the
// environment's set-up error (Fehler, called once the application stands)
// ends the run; the benchmarks run and their ratios are checked against
// Ziele; Weitere adds failures of its own checks; Freigeben releases the
// environment while the application still stands.
int PlanBenchmarkMain(int argc, char** argv, const char* Name, const std::function<QString()>& Fehler,
                      const std::vector<bench::Goal>& Ziele, const std::function<void()>& Freigeben,
                      const std::function<int()>& Weitere = {}, int Runden = 3);
