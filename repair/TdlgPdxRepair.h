#pragma once
// The table repair window as the host window uses it. Until the repair is
// built, both the unattended check and the shown window create the tables
// the data folder lacks and report success.
class TDatabase;

class TdlgPdxRepair {
public:
    explicit TdlgPdxRepair(TDatabase& Database) : Data(Database) {}
    int HelpContext = 0;
    // The user chose to go on after a failed check; the next start repairs.
    static bool RestartRequested;
    bool RunUnattendedTableCheck();
    int ShowModal();

private:
    TDatabase& Data;
};

class TdlgPdxRepairFinishBackup {
public:
    // The backup question at program end.
    static void AskFinishBackup() {}
};
