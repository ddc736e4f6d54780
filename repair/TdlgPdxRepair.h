#pragma once
// The maintenance window over the tables of the data folder: the user picks
// tables from the schema's list and checks, repairs or recreates them. Every
// operation first asks the lock table whether other stations run, then holds
// the lock table exclusively until its end, so no station can start in
// between; the controls that could start a second operation are disabled
// meanwhile. Catalogue tables are also worked on in every laboratory's own
// folder in multi-laboratory mode.
#include "platform/help/HelpContext.h"
#include "core/TExclusiveAccess.h"
#include "lib/kalvorutil/data/BelegTable.h"
#include "platform/engine/TEngineProgress.h"
#include "platform/engine/TTable.h"

#include "lib/jximports/controls/TForm.h"
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QStatusBar;
class TDatabase;
class TJXPanel;
class TSpeedButton;

class TdlgPdxRepair : public TForm {
public:
    // Database is "Daruze" of the data folder, disconnected or not; a database
    // without a name gets one of its own, so the window's tables find it.
    explicit TdlgPdxRepair(TDatabase& Database, QWidget* Owner = nullptr);
    ~TdlgPdxRepair() override;

    // The host's lock table 007Ex.db, on a database other than Database (the
    // laboratory pass disconnects that one); without it the window opens its
    // own on the data folder, which locks the same file.
    TTable* LockTable = nullptr;
    // The user chose to go on after a failed check at start; the next start repairs.
    static bool RestartRequested;
    // Ends the program after the restart messages of FormClose.
    std::function<void()> EndApplication;
    // Asks for the day's support password; true when it was given.
    std::function<bool()> AskSupportPassword;
    // The restore chooser: filter, title and the folder picked (empty: none).
    struct TFileChooser {
        QString Filter = QStringLiteral("Steuerungsdatei|_Version.ini");
        QString Title = QStringLiteral("Wählen Sie den Pfad der Datensicherung");
        QString InitialDir;
        std::function<QString(const TFileChooser&)> Execute;
    } dlgAsk;
    // Rebuilds the voucher search table BELEG2.DB from the vouchers instead of
    // repairing its file; until it is set the table is reported as not repaired.
    std::function<void(TdlgPdxRepair&)> RebuildVoucherSearchTable;

    // Without the user: the message to the network users, all tables picked,
    // the automatic backup after an update, the check run. False when other
    // stations still run the program; a failed check run raises.
    bool RunUnattendedTableCheck();
    int ShowModal();
    // Rebuilds table T of the data folder from what of its damaged file
    // still reads, the damaged file kept aside, and tells the user the
    // outcome. True when the table then reads sound.
    bool MendDamagedTable(const QString& T);

    // Controls.
    QLabel* SrcLabel;
    QListWidget* SrcList;
    QLabel* DstLabel;
    QListWidget* DstList;
    TSpeedButton* IncludeBtn;
    TSpeedButton* IncAllBtn;
    TSpeedButton* ExcludeBtn;
    TSpeedButton* ExAllBtn;
    QWidget* Panel1;
    TSpeedButton* btnTableVerify;
    TSpeedButton* btnTableRepair;
    TSpeedButton* btnTableCreate;
    TSpeedButton* btnIndexCreate;
    TSpeedButton* btnCancel;
    TSpeedButton* btnHelp;
    QCheckBox* chbCheckConsist;
    TJXPanel* Panel2;
    QLabel* Label1;
    TSpeedButton* btnExtRepair;
    TSpeedButton* btnDelTempTables;
    TSpeedButton* btnBackup;
    TSpeedButton* btnManuRestore;
    TSpeedButton* btnAutoRestore;
    TSpeedButton* btnFinishRestore;
    QCheckBox* chbFinishRestore;
    QLabel* lblPath;
    QProgressBar* pBar1;
    QProgressBar* pBar;
    QStatusBar* sb;

    // Work tables.
    TTable tblRep;
    TTable tblOri;
    TTable tblTParam;
    TBelegTable tblBelege;
    TTable tblBuchung;
    TTable tblGZSBefund;
    TTable tblArtUms;
    TTable tblDKDZUS;
    TTable tblPhotos;
    TTable tblGTRBuch;
    TTable tblLabor;
    TTable tblGzsSymbole;
    TTable tblJumsym;
    TTable tblJumbo;
    TTable tblChargen;

    // Handlers.
    void FormCreate();
    void FormClose();
    void IncludeBtnClick();
    void ExcludeBtnClick();
    void IncAllBtnClick();
    void ExcAllBtnClick();
    void SrcListDblClick();
    void btnTableRepairClick();
    void btnTableCreateClick();
    void btnIndexCreateClick();
    void btnCancelClick();
    void btnHelpClick();

    // The check run over the picked tables ("Tabelle prüfen"): in the data
    // folder, the laboratory folders and "NeueGzsDB"; Paradox tables of an
    // old installation are taken over first.
    void btnTableVerifyClick();
    // The pictures of PHOTOS.DB into files, once per data folder.
    void TransferPhotos();
    // The backup before an update when "_BackupAuto" lacks one of this data
    // version; true when one was made.
    bool AutoBackupBeforeUpdate();
    // "_Version.ini" [VERSION] as "MMmmRRBB".
    static QString VersionStamp(const QString& VersionIniFile);

    // Scratch clean-up, manual backup and the three restores.
    void btnDelTempTablesClick();
    void btnBackupClick();
    void btnRestoreClick(TSpeedButton* Sender);

    // List helpers.
    static int GetFirstSelection(QListWidget* List);
    static void MoveSelected(QListWidget* List, QListWidget* Target);
    void SetItem(QListWidget* List, int Index);

    // The work protocol: false when another station started the program
    // since the check (the user has been told).
    bool BeginWork();
    void EndWork();

    // Checks or rebuilds the table that Table names in the current folder.
    void RestructureTable(TTable& Table, bool CheckOnly);
    void RestructureProgress(int Percent, const QString& Text, bool& Cancel);
    // Gives table T of the current folder the schema's indexes, then removes
    // its orphans when CheckConsist; failures are told in the status line.
    void RebuildTableIndexes(const QString& T, bool CheckConsist);

    // Runs Step for table T in every existing laboratory folder when T is a
    // catalogue table in multi-laboratory mode; "Daruze" points back at the
    // data folder afterwards, also when a step raised.
    void LabPassFor(const QString& T, const std::function<void(const QString& Folder)>& Step);
    bool LabPassApplies(const QString& T) const;

    // Extended repair: opens TdlgPdxRep on the data folder under the work
    // protocol, its combo box filled with the tables not picked. Shows it
    // modally unless ShowExtendedRepair takes its place (tests).
    void btnExtRepairClick();
    std::function<void(class TdlgPdxRep&)> ShowExtendedRepair;

    // The data upgrade of one table: Definition (tblRep after
    // SetTableStructure) names the table of the current folder and holds its
    // target layout. The voucher count of BELEG.DB's last check is kept
    // between calls for BELEG2.DB.
    void UpgradeTableData(TTable& Definition);
    // BELEG2.DB of the current folder anew from the vouchers.
    void RebuildVoucherSearchTableNow();
    int RememberedVoucherCount = 0;

    // State.
    bool LabPass = false;
    bool SupportUnlocked = false;
    bool TableFailed = false;
    QString CurrentDataPath;
    bool Busy = false;
    bool SavedLockExclusive = false;
    bool SavedLockActive = false;
    QString FinBackPath;
    bool RestartRequired = false;
    std::optional<QStringList> LabFolders;
    // Tables of the current run that failed; a later success does not clear it.
    int RunFailures = 0;
    // The tables whose open, check or restructure failed, by folder: a table
    // mended since (repaired, reconstructed, or checked sound) no longer
    // counts, so TableFailed stays set only while one of them is left.
    QSet<QString> FailedTables;
    // The tables of the current index run whose indexes were not rebuilt.
    QSet<QString> IndexFailures;
    void MarkFailed(const QString& T);
    void MarkMended(const QString& T);
    // Checks every failed table of the current folder again and forgets
    // those found sound, after the extended repair.
    void ForgetMendedTables();

    TDatabase& Database() { return Data; }

protected:
    using TForm::FormClose;
    // Esc and every other way out wait while a run works: the run pumps
    // events, and a dialog ended under it handed the host tables caught
    // mid-restructure.
    void FormCloseQuery(bool& CanClose) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void CreateControls();
    void CreateWorkTables();
    void BuildLabFolders();
    TTable& Lock();
    void ProcessMessages();
    void ShowStatus(const QString& Text);
    void PointAt(const QString& Folder);
    void RepairTable(const QString& T);
    void RepairInLabFolder(const QString& T, const QString& Folder);
    QString RepairingText(const QString& Prefix, const QString& T);
    bool ShowRepairing(const QString& Prefix, const QString& T);
    void ReportTableFailure(const QString& Status, const QString& T);
    QString FailedKey(const QString& T) const;
    // The engine's page checks of table T in the current folder: empty when
    // sound, else the damage found, one line each.
    QStringList DamageOf(const QString& T);
    bool AskCreate(const QString& T);
    // False when the schema does not know the table.
    bool CreateOneTable(const QString& T);
    void OpenFailed();
    // Asks whether damaged table T of the data folder is to be rebuilt now,
    // and does so; true when it was mended.
    bool OfferMend(const QString& T);
    // The tables of the data folder that a run found damaged or could not open.
    QStringList FailedInDataFolder() const;
    void TakeOverParadoxTables();
    // Runs a handler and shows what it raised, as every control's handler does.
    void Guarded(const std::function<void()>& Handler);

    TDatabase& Data;
    std::unique_ptr<TTable> OwnLockTable;
    TExclusiveAccess Guard;
    bool Closing = false;
};

extern TdlgPdxRepair* dlgPdxRepair;

#include "repair/TdlgPdxRepairFinishBackup.h"
