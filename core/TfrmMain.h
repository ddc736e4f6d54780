#pragma once
// The host window: owner of the databases, the parameter tables and the
// current voucher's tables. Its first activation runs the start-up sequence
// and shows the plan screen; when the plan screen has closed the program ends.
#include "core/CommandLine.h"
#include "lib/kalvorutil/data/BelegTable.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBF;
class TJXAppExec;
class TJXOneInst;
class TKalvorMail;
class TJXMailApi;
class TJXDfuAccess;
class TMailDispatch;
struct TMailServices;
class TBelegVorgang;
class TAutomationObject;
class THelpKeyFilter;

// Process-wide state of the run.
extern bool RgTestMode;
extern bool TestRunActive;
extern bool TestRunStop;
extern char ChartMode;   // always 'P'
extern bool MatabfrageZeigen;
extern int KostaufZeigen;
extern int KassePreis;
extern int PrivatPreis;
// The laboratory of the booking shown: its number, and " (" + name + ")" for captions.
extern QString ActiveLabNumber;
extern QString ActiveLabSuffix;
extern bool SvpImportPending;
extern bool DsWinVorhanden;
// Print runs save and restore it; the start clears it.
extern int PrintRunMarker;

// The result of RunUpdateAssistants that ends the program.
inline constexpr int UpdateAssistantsAborted = 7396;

// The data-maintenance request, acted on when the plan screen has closed.
struct TMaintenanceRequest {
    bool MaintenancePending = false;
    bool MaintenanceImport = false;
    QString MaintenanceLab;
    QString MaintenanceLabMail;
    QString MaintenanceFile;
};

class TfrmMain : public QWidget {
public:
    explicit TfrmMain(const QStringList& Params, QWidget* Owner = nullptr);
    ~TfrmMain() override;

    const TCommandLine CommandLine;

    TDatabase dbDental;
    TDatabase dbVozevaRaved;
    TDatabase dbTemp;

    TTable tblBelegSuch;
    TBelegTable tblBelege;
    TTable tblBelegeTemp;
    TTable tblParam;
    TTable tblParam2;
    TTable tblArtikel;
    TTable tblArtSplit;
    TTable tblTitel;
    TTable tblTiZeil;
    TTable tblAdressen;
    TTable tblTermine;
    TTempTable tblTTermine;
    TTempTable tblBTZeilen;
    TTable tblTerBesch;
    TTable tblZfarben;
    TTable tblUser;
    TTable tblArbArt;
    TTable tblZugriff;

    TDataSource dsBelege, dsBTZeilen, dsParam, dsParam2, dsTitel, dsLeistung, dtsTermine, dsTTermine, dsTerBesch,
        dsZfarben, dtsUser;

    // Filled in by the components' own issues.
    TDBF* tblDsWinPrax = nullptr;
    TJXAppExec* AppExec = nullptr;
    TKalvorMail* EMail = nullptr;
    TJXOneInst* JXOneInstQuorbel = nullptr;

    QLabel* Image1;
    QLineEdit* edNummer;
    QPushButton* btnGZS;

    // State.
    bool Activated = false;
    bool UnattendedCheck = false;
    bool AutostartWaiting = false;
    bool AutostartCancelled = false;
    bool SkipAfterClose = false;
    bool FactoryRestoreRequested = false;
    bool CatalogUpdateRequested = false;
    TMaintenanceRequest MaintenanceRequest;
    bool& MaintenancePending = MaintenanceRequest.MaintenancePending;
    bool& MaintenanceImport = MaintenanceRequest.MaintenanceImport;
    QString& MaintenanceLab = MaintenanceRequest.MaintenanceLab;
    QString& MaintenanceLabMail = MaintenanceRequest.MaintenanceLabMail;
    QString& MaintenanceFile = MaintenanceRequest.MaintenanceFile;
    // Set while a practice system's import request is served; the plan
    // screen's first activation then leaves the hand-over file alone.
    bool MessageImportActive = false;
    // The booking the voucher pointed to when it was opened, and whether the
    // voucher existed before (-1: a booking that must survive a discard).
    int AlteBuchung = 0;
    bool BelegVorhanden = false;

    // Ends the program with the exit code; tests replace it. The host calls
    // it through EndWith only.
    std::function<void(int ExitCode)> EndProgram;
    // True once the program is ending: nothing more is shown or written.
    bool Ending() const { return EndingCode.has_value(); }

    void FormShow();
    // Hides or shows the host window's task-bar button (a waiting automatic start).
    void ShowTaskbarButton(bool Show);
    // Runs once, queued after the window is first shown.
    void FormActivate();
    void ZeigeGZS();
    virtual void OpenTables(QString& FailedTable);
    virtual bool CheckAndReopenDatabase();
    virtual int RunUpdateAssistants();
    virtual void RunDataMaintenance();
    // The cancel command of a waiting automatic start (12345, 54321).
    void CancelAutostart(int WParam, int LParam);
    // The single-instance guard's second start.
    void JXOneInstQuorbelSecondStart();

    // Service operations (core/TfrmMain_service.cpp).
    void RestoreFactoryCatalog();
    // True when LabCommObject holds a working object of the laboratory
    // communication module.
    bool StartLabCommunication();
    std::shared_ptr<TAutomationObject> LabCommObject;
    void EMailNewMail();
    // The application's help requests: Data 9999 opens the contents and
    // index and answers CallHelp false; any other request leaves the topic to
    // the help system (CallHelp true). The result tells whether help was shown.
    bool ApplicationHelp(int Command, int Data, bool& CallHelp);

    // True when the logged-in user holds the right; logs in first.
    bool CheckUserRight(const QString& RightName, bool ShowMessage);

    // Costing and billing: the voucher lifecycle lives in TBelegVorgang.
    TBelegVorgang& Belege();
    int NaechsteTerminNummer = 1;
    int& HandoverVoucherRef = AlteBuchung;
    bool& EditingExistingVoucher = BelegVorhanden;
    virtual void SaveBooking(bool Save);
    virtual bool NewVoucher(bool Save);
    // Opens the voucher the plan search left tblBelegeTemp on, or, with a
    // typical work's booking number, that typical work.
    virtual bool OpenVoucher(bool Save, int TypischeArbeit = 0);
    virtual bool DeleteVoucher();
    virtual void SaveAppointments();
    void SaveAppointments(QString& LatestOut);
    void NextVoucherReference();
    void NextOrderNumber();
    void LoadAppointments();
    void tblBelegeAfterEdit(TDataSet& DataSet);
    void tblBelegeNewRecord(TDataSet& DataSet);
    void tblTTermineAfterPost(TDataSet& DataSet);
    void tblTTermineBeforeCancel(TDataSet& DataSet);
    void tblTTermineBeforeDelete(TDataSet& DataSet);
    void tblTTermineAfterScroll(TDataSet& DataSet);
    void tblTTermineNewRecord(TDataSet& DataSet);
    void tblTTermineKdnAusValidate(TField& Sender);
    void tblBTZeilenCalcFields(TDataSet& DataSet);
    // Voucher lines (costing/BelegZeilen).
    bool BuildVoucherLines();
    void FillTitleLine(const QString& Titel);
    void FillArticleLine();
    double TitleLinePrice(bool WantPrice);

    // Documents and practice exchange.
    void LocateDsWin();
    virtual void OpenHandoverBooking();
    // The hand-over routines (documents/HostUebergabe): "Fehler" when the
    // file is missing, else the plan screen's result.
    QString ImportFromDsWin(const QString& Pfad);
    QString ImportFromDios(const QString& Pfad);
    QString ImportPlanFile(const QString& Pfad);
    QString ImportAndWait(const QString& Pfad);
    // The practice system's local commands: import the agreed file, minimise.
    void WMImportPlan();
    void WMMinimizeApp();
    virtual void ImportExchangeFile(const QString& FileName, const QString& Folder);

    // Mail dispatch (core/MailDispatchHost.cpp).
    TMailDispatch& MailDispatch();
    // The local mail client's component; none before the services exist.
    TJXMailApi* EMailApi();
    // The dial-up component; none before the services exist.
    TJXDfuAccess* DfuAccess();
    void SendDocumentMail(int Mode);
    bool OpenMailConnection();
    void SendMailNow(const QString& Subject, const QStringList& Message, const QStringList& Attachments,
                     const QStringList& Recipients);
    bool CloseDialUp();
    void ConfigureMailClient(TKalvorMail& Client);
    void LogMailEntry(const QString& FolderName);

protected:
    void showEvent(QShowEvent* Event) override;
    void ActivateWhenShown(int Tries);
    // The steps of the start and the plan screen's end that call other
    // subsystems' windows; tests record them.
    virtual int ShowPlanScreen();
    virtual int ShowUpdateAssi2(bool& Gesetz0502, bool& Gesetz0412);
    virtual int ShowUpdateAssi1();
    virtual int ShowDatenAssi();
    virtual void ShowJumboUpdate();
    // False when the program must end: the unattended check could not get
    // the data to itself, or the window told the user that it ends.
    virtual bool RunTableRepair(bool Unattended);
    virtual void CreateCatalogDataModule();
    virtual void FreeCatalogDataModule();

private:
    // Ends the program. A later end never turns a failed start into a
    // success: scripts, the start menu and the single-instance hand-over read
    // the exit code, and the start's last step ends with 0 whatever came before.
    void EndWith(int ExitCode);
    std::optional<int> EndingCode;

    void FormCreate();
    void SetUpComponents();
    void SetUpTables();
    void SetUpTemporaryTables();
    void ConnectDatabases();
    void FinishInterruptedRestore();
    void CloseDatabases();
    bool FirstActivation();
    bool CheckDataFolderWritable();
    bool CheckAfterUpdate(bool& AssistantsRan);
    bool CheckAfterFailedTable(const QString& FailedTable);
    bool AskEndAfterCheckError(const QString& ErrorText);
    void SeedParameters();
    void SeedParameters2();
    void FinishStart();
    void ReleasePlanScreen();
    void ReleaseTables();
    bool ReopenTables();
    void RunJumboUpdate();
    void PreparePlanScreen();
    void ReadHandoverFiles();
    void ReadCallerFromCommandLine();
    void SetOkButtonByCaller();
    bool WaitForAutostart();
    void AfterPlanScreen(int Result);
    void CreateMailServices();
    void StartStoredAutoMail();
    void FreeMailServices();
    void InstallHelp();
    void RemoveHelp();

    QEventLoop* AutostartLoop = nullptr;
    std::shared_ptr<TBelegVorgang> Vorgang;
    bool PlanScreenShown = false;
    std::unique_ptr<TMailServices> MailServices;
    THelpKeyFilter* HelpKeys = nullptr;
};

// The help commands of the application help handler.
inline constexpr int HELP_CONTEXT = 1;
inline constexpr int HELP_FINDER = 11;
// Shows the help of a context through the host window's handler when there
// is one, else straight through the help service: 9999 is the contents.
void ApplicationHelpRequest(int HelpContext);

extern TfrmMain* frmMain;
