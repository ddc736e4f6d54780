#pragma once
// The host window's side of a practice system's hand-over: a second start
// with a hand-over file, the local import and minimise commands, the wait
// while the user finishes the plan, and the voucher the hand-over opens.
//
// A hand-over runs from the opening of its booking until the plan screen
// clears UebergabeLaeuft (its OK wrote the answer file); the routine does
// not return before, the event loop keeps running inside it. A DS-WIN
// hand-over that arrives meanwhile waits for the running one and then runs
// with its own file.
#include <QString>

#include <functional>

class TfrmMain;
class TJXOneInst;
class TPlanSitzung;

enum class THandoverArt { DsWin, Dios, PlanFile, Message };

// The window steps of a hand-over; the host's seam carries them out.
enum class TAppFensterSchritt { Minimieren, Wiederherstellen, Vordergrund, PlanNormal, PlanMaximiert };

class THostUebergabe {
public:
    explicit THostUebergabe(TfrmMain& Host);

    // Steps 2 and 3 of a second start: the parameter of the latest start.
    void SecondStart(const QString& Parameter);
    // A hand-over routine: "Fehler" when the file is missing or the import
    // failed, else the plan screen's result (empty).
    QString Importieren(THandoverArt Art, const QString& Pfad);
    // The practice system's import command: the agreed import file.
    QString ImportCommand();
    // Opens the voucher and booking the hand-over file names.
    void BuchungOeffnen();

    // The hand-over import file agreed with the practice system: Kalvor.ini
    // [QUORBEL] Import.
    static QString HandoverFileName();

    // The application's window steps; tests record them.
    static std::function<void(TAppFensterSchritt Schritt)> FensterSchritt;
    // Whether the plan screen is the active form, and its close with a result.
    static std::function<bool()> PlanAktiv;
    static std::function<void(int Result)> PlanSchliessen;
    // The practice system's minimise command.
    static void Minimieren();

private:
    TPlanSitzung& Plan() const;
    void Warten();
    void Fenster(TAppFensterSchritt Schritt);
    void NeuerBeleg(const QString& Patient, const QString& Arbeitsart);
    bool ArbeitskopieKlaeren();

    TfrmMain& H;
    // The plan shown was kept or dropped already, as the user answered.
    bool Abgeschlossen = false;
};

// The plan screen's import button: the hand-over file again into the
// booking; a refused file leaves the hand-over marks as they were.
void PlanImportKnopf(TPlanSitzung& Z);

// Joins the single-instance guard to the host window: a second start reaches
// JXOneInstQuorbelSecondStart, the local commands (cancel of the automatic
// start, the practice systems' import and minimise) their handlers. The guard
// itself drops peers of another user.
void WireGuard(TJXOneInst& Guard, TfrmMain& Host);
