#pragma once
// A host window on a temporary tree whose steps towards other subsystems'
// windows are recorded instead of shown, and whose end is recorded instead of
// ending the test.
#include "core/TfrmMain.h"
#include "tests/programsupport/SettingsFixture.h"

#include <QStringList>

#include <functional>
#include <memory>

class RecordingHost : public TfrmMain {
public:
    explicit RecordingHost(const QStringList& Params);

    QStringList Calls;
    int PlanResult = 2;
    int Assi2Result = 2;
    int Assi1Result = 2;
    int DatenAssiResult = 2;
    bool FailCatalogModule = false;
    bool FailRepair = false;
    bool FailSaveBooking = false;
    bool ImportSucceeds = false;
    bool FailHandoverBooking = false;
    std::function<void()> WhilePlanScreenShows;
    // When set, the table repair the start offers is the real window, driven
    // by this while it is shown and then closed with "Abbrechen"; otherwise
    // it is only recorded.
    std::function<void(class TdlgPdxRepair&)> WhileRepairShows;
    // Snapshot of the maintenance request when the assistant was shown.
    bool ImportAtAssistant = false;
    int ExitCode = -1;  // -1 while not ended

    void OpenTables(QString& FailedTable) override;
    bool CheckAndReopenDatabase() override;
    int RunUpdateAssistants() override;
    void RunDataMaintenance() override;
    void SaveBooking(bool Save) override;
    void ImportExchangeFile(const QString& FileName, const QString& Folder) override;
    void OpenHandoverBooking() override;
    bool FailSaveAppointments = false;
    void SaveAppointments() override;

protected:
    int ShowPlanScreen() override;
    int ShowUpdateAssi2(bool& Gesetz0502, bool& Gesetz0412) override;
    int ShowUpdateAssi1() override;
    int ShowDatenAssi() override;
    void ShowJumboUpdate() override;
    bool RunTableRepair(bool Unattended) override;
    void CreateCatalogDataModule() override;
};

class HostTest : public SettingsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Every table of the schema in the data folder, the statutory changes
    // applied, so a start asks nothing.
    void PrepareDataFolder();
    RecordingHost& CreateHost(const QStringList& Params = {});
    void InstallChartFiles();
    QString DataDir() const { return Tree.DataDir(); }
    void WriteVersion(const QString& Folder, const QStringList& Lines);

    std::unique_ptr<RecordingHost> Host;
};
