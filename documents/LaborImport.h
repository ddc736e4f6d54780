#pragma once
// Services and materials handed to the practice system's laboratory import
// program "DSLABIMP.EXE": the fixed-width record of 89 characters that
// travels as the program's one argument, the rules that turn a service
// number into the practice system's list code and number, and the start.
//
// Three writers use the record: the service editor, the material editor and
// the plan export. Each has its own number rules; the record is the same.
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class TJXAppExec;
class TPlanSitzung;

inline constexpr int LabImportRecordLaenge = 89;

// A service number in the practice system's form: its list ("L1" to "L5")
// and its number there.
struct TLaborNummer {
    QString Liste;
    QString Nummer;
};

// The number rules; nullopt: the number is not handed over.
std::optional<TLaborNummer> LeistungLaborNummer(const QString& Nummer);                // service editor
std::optional<TLaborNummer> MaterialLaborNummer(const QString& Nummer, int Gruppe);    // material editor
std::optional<TLaborNummer> PlanLaborNummer(const QString& Nummer, bool Material, int Gruppe);  // plan export

// Four slots of ten characters, one per price group: a price "%10.2f" in the
// exchange locale, or ten blanks.
QString LaborPreisBlock(const std::array<std::optional<double>, 4>& Preise);
// The editors' own-laboratory code: anything but "J", "N" and "A" is "N".
QString EditorEigenlaborCode(const QString& Code);

// The record: list, number ("%-6.6s"), text ("%-40.40s"), price
// block ("%-40.40s") and code ("%1.1s"; an empty code is one blank).
QString LabImportRecord(const TLaborNummer& Nummer, const QString& Text, const QString& PreisBlock,
                        const QString& Code);

// The records a service or material of the editors hands over: a service
// once, a material four times (lists "L1" to "L4").
QStringList LeistungRecords(const QString& Nummer, const QString& Text, const std::array<std::optional<double>, 4>& Preise,
                            const QString& Eigenlabor);
QStringList MaterialRecords(const QString& Nummer, int Gruppe, const QString& Text,
                            const std::array<std::optional<double>, 4>& Preise, const QString& Eigenlabor);
// The records of a plan line: a service once, a material five times (lists
// "L1" to "L5"); the one price goes into the slot of PreisGruppe (0 to 3,
// any other index leaves all slots blank). The code is passed unchanged.
QStringList PlanRecords(const QString& Nummer, const QString& Text, const QString& Eigenlabor, double Preis,
                        bool Material, int Gruppe, int PreisGruppe);

// Starting the laboratory import program. The program is always the
// "DSLABIMP.EXE" of the practice system's folder, found without regard to
// case; nothing else is ever started.
class TLaborImportStarter {
public:
    // Starter: a program that runs the Windows program (for example "wine");
    // empty starts "DSLABIMP.EXE" itself.
    TLaborImportStarter(TJXAppExec& Exec, const QString& DsWinPfad, const QString& Starter);

    // The program's path, or empty when the folder holds none.
    QString Programm() const;
    // One start per record, each record one argument, no shell, no wait.
    // A missing program or a failed start is skipped without a message; the
    // result is the number of programs started.
    int Starten(const QStringList& Records);

private:
    TJXAppExec& Exec;
    QString DsWinPfad;
    QString Starter;
};

// Daruze.ini [Vorgaben] key of the program that runs the practice system's
// Windows programs ("wine"); empty: they are started themselves.
QString DsWinStarter();

// A line of the plan export: handed over only while the practice system is
// present, the plan came by its hand-over and its import program exists.
// The host window's program starter starts it.
void PlanLaborleistungUebergeben(TPlanSitzung& Z, const QString& Nummer, const QString& Text,
                                 const QString& Eigenlabor, double Preis, bool Material, int Gruppe, int PreisGruppe);
