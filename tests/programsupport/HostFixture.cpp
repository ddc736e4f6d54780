/*
 * Runs the main window in a test without a user at the screen. RecordingHost notes most steps in
 * Calls, in the order they happen, and then either hands on to the real TfrmMain, returns a result
 * the test has set, or throws when a Fail flag asks for it. HostTest supplies the surroundings:
 * chart files, reset global flags, and on request a complete data folder. A test prepares the
 * folder first, then creates the host, sets its flags and starts the step it is after.
 */
#include "tests/programsupport/HostFixture.h"

#include "core/CreateDB.h"
#include "core/TExclusiveAccess.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/TfrmGzs.h"
#include "plan/Werksdaten.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/Exception.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "repair/TdlgPdxRepair.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

RecordingHost::RecordingHost(const QStringList& Params) : TfrmMain(Params)
{
    // The program's end becomes an entry and a stored code, so the test process lives on and can
    // check both.
    EndProgram = [this](int Code) {
        Calls << QStringLiteral("End(%1)").arg(Code);
        ExitCode = Code;
    };
}

void RecordingHost::OpenTables(QString& FailedTable)
{
    Calls << QStringLiteral("OpenTables");
    TfrmMain::OpenTables(FailedTable);
    // The entry is made before the call and completed after it, since the table's name is known
    // only then: "OpenTables failed X".
    if (!FailedTable.isEmpty())
        Calls.last() += QStringLiteral(" failed ") + FailedTable;
}

bool RecordingHost::CheckAndReopenDatabase()
{
    Calls << QStringLiteral("CheckAndReopenDatabase");
    return TfrmMain::CheckAndReopenDatabase();
}

int RecordingHost::RunUpdateAssistants()
{
    Calls << QStringLiteral("RunUpdateAssistants");
    return TfrmMain::RunUpdateAssistants();
}

void RecordingHost::RunDataMaintenance()
{
    Calls << QStringLiteral("RunDataMaintenance");
    TfrmMain::RunDataMaintenance();
}

void RecordingHost::SaveBooking(bool Save)
{
    Calls << QStringLiteral("SaveBooking(%1)").arg(Save);
    // The attempt is already noted when this throws, so a failed save still shows in Calls.
    if (FailSaveBooking)
        throw Exception(QStringLiteral("Schlüsselverletzung."));
    TfrmMain::SaveBooking(Save);
}

void RecordingHost::ImportExchangeFile(const QString& FileName, const QString& Folder)
{
    Calls << QStringLiteral("ImportExchangeFile");
    // A successful import is only pretended: the base is skipped and no data arrives. Otherwise
    // the real import runs with the file given.
    if (!ImportSucceeds)
        TfrmMain::ImportExchangeFile(FileName, Folder);
}

// Leaves no entry in Calls and never opens the booking; it can only fail on request.
void RecordingHost::OpenHandoverBooking()
{
    if (FailHandoverBooking)
        throw Exception(QStringLiteral("Buchung nicht gefunden."));
}

void RecordingHost::SaveAppointments()
{
    Calls << QStringLiteral("SaveAppointments");
    if (FailSaveAppointments)
        throw Exception(QStringLiteral("Termin gesperrt."));
}

int RecordingHost::ShowPlanScreen()
{
    Calls << QStringLiteral("ShowPlanScreen");
    // Runs in place of the screen. PlanResult is read afterwards, so the callback may still change
    // it.
    if (WhilePlanScreenShows)
        WhilePlanScreenShows();
    return PlanResult;
}

// Both flags stay as the caller passed them; only the result is under the test's control.
int RecordingHost::ShowUpdateAssi2(bool&, bool&)
{
    Calls << QStringLiteral("UpdateAssi2");
    return Assi2Result;
}

int RecordingHost::ShowUpdateAssi1()
{
    Calls << QStringLiteral("UpdateAssi1");
    return Assi1Result;
}

int RecordingHost::ShowDatenAssi()
{
    Calls << QStringLiteral("DatenAssi");
    // Taken at this moment because the request may have changed by the time the test looks.
    ImportAtAssistant = MaintenanceImport;
    return DatenAssiResult;
}

void RecordingHost::ShowJumboUpdate()
{
    Calls << QStringLiteral("JumboUpdate");
}

bool RecordingHost::RunTableRepair(bool Unattended)
{
    Calls << (Unattended ? QStringLiteral("RepairUnattended") : QStringLiteral("Repair"));
    if (FailRepair)
        throw Exception(QStringLiteral("Tabelle beschädigt."));
    // The repair window is a real modal window; its own tests drive it.
    if (Unattended)
        return TfrmMain::RunTableRepair(Unattended);
    // With no callback the repair counts as done and no window opens.
    if (!WhileRepairShows)
        return true;
    // Queued before the window opens: the call below blocks until it closes, and the timer fires
    // inside its event loop.
    QTimer::singleShot(0, [this] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (auto* Repair = dynamic_cast<TdlgPdxRepair*>(Window); Repair && Repair->isVisible()) {
                WhileRepairShows(*Repair);
                // Without this click the modal window would stay open and the test would hang.
                QTest::mouseClick(Repair->btnCancel, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "the table repair was not shown";
    });
    return TfrmMain::RunTableRepair(Unattended);
}

void RecordingHost::CreateCatalogDataModule()
{
    if (FailCatalogModule)
        throw Exception(QStringLiteral("Zusatzmodul fehlt."));
    TfrmMain::CreateCatalogDataModule();
}

// The program folder's data/ as an installation has it: the plan screen
// copies the chart files from there into a data folder that lacks them.
void HostTest::InstallChartFiles()
{
    // The copies go into the temporary tree, so a test cannot alter the factory files.
    const QString Target = Tree.ProgramDir() + QStringLiteral("/data");
    QDir().mkpath(Target);
    SetWerksdatenOrdner(Target);
    for (const char* Name : {"gzsdefault.BMP", "Hinter.bmp", "gzsdefault.REC", "DefPos.ini"})
        QFile::copy(QStringLiteral(QUORBEL_FACTORY_DATA "/") + QLatin1String(Name),
                    Target + QLatin1Char('/') + QLatin1String(Name));
}

void HostTest::SetUp()
{
    SettingsTest::SetUp();
    InstallChartFiles();
    // These flags are program-wide and would otherwise carry over from an earlier test.
    RgTestMode = false;
    SvpImportPending = false;
    TdlgPdxRepair::RestartRequested = false;
    // The backup question at program end is a modal window: the host's
    // tests answer "Nein"; its own tests drive it.
    TdlgPdxRepairFinishBackup::Execute = [](TdlgPdxRepairFinishBackup& Dialog) {
        // Clicking the real button lets the dialog set its own result, though it is never shown.
        Dialog.btnNoo->click();
        return Dialog.ModalResult();
    };
}

void HostTest::TearDown()
{
    // The host goes while the folder tree still stands; the base class clears up last.
    Host.reset();
    frmMain = nullptr;
    // The laboratory shown names the catalogue editors' captions program-wide;
    // a test that showed one must not hand it to the next.
    ActiveLabSuffix.clear();
    SetWerksdatenOrdner({});
    TSession::Default().RemoveAllPasswords();
    SettingsTest::TearDown();
}

void HostTest::PrepareDataFolder()
{
    // A session of its own keeps the default one free for the host. It is declared first and so
    // destroyed last, after the database and table that point to it.
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Prepare"));
    Db.SetDirectory(DataDir());
    Db.Open();
    CreateMissingTables(Db);
    TTable Lock(&Session);
    Lock.SetDatabaseName(QStringLiteral("Prepare"));
    Lock.SetTableName(LockTableName);
    CreateLockTable(Lock);
    WriteVersion(DataDir(), {QStringLiteral("[ASSISTENT]"), QStringLiteral("Gesetz0502=1"), QStringLiteral("Gesetz0412=1")});
}

void HostTest::WriteVersion(const QString& Folder, const QStringList& Lines)
{
    WriteIni(Folder + QStringLiteral("/_Version.ini"), Lines);
}

// The reference holds until TearDown or the next CreateHost, which replaces the host.
RecordingHost& HostTest::CreateHost(const QStringList& Params)
{
    Host = std::make_unique<RecordingHost>(Params);
    frmMain = Host.get();
    return *Host;
}
