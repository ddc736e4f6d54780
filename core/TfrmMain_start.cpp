// The host window's start-up sequence and the checks it runs.
#include "core/TfrmMain.h"

#include "catalogue/UpdateAssistants.h"
#include "core/CreateDB.h"
#include "core/NeuerDatenordner.h"
#include "core/PrGlobal.h"
#include "core/ExecutableName.h"
#include "core/PrintReport.h"
#include "core/StartupChecks.h"
#include "core/TGzsDB.h"
#include "core/TabellenFehler.h"
#include "core/TExclusiveAccess.h"
#include "core/_InitBDE_.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/TJXOneInst.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "plan/TdlgJumboSuch.h"
#include "plan/TfrmGzs.h"
#include "plan/Werksdaten.h"
#include "platform/os/FileNames.h"
#include "platform/os/Roots.h"
#include "platform/os/TDateTime.h"
#include "platform/os/TIniFile.h"
#include "repair/TdlgPdxRepair.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QRegularExpression>

namespace {
const QChar CR(13);
const QString Assistent = QStringLiteral("ASSISTENT");

void ProcessMessages()
{
    QCoreApplication::processEvents();
}

QString VersionIni(const QString& Folder)
{
    return JoinPath(Folder, QStringLiteral("_Version.ini"));
}

// The start's account of a table that failed (the process has one host
// window): the engine's reason when OpenTables failed, the table the repair
// window offers first, and the table a failed check stopped at.
QString FailedReason;
QString RepairTable;
QString CheckFailedTable;
}  // namespace

void TfrmMain::EndWith(int ExitCode)
{
    if (EndingCode && (ExitCode == 0 || *EndingCode != 0))
        return;
    EndingCode = ExitCode;
    if (EndProgram)
        EndProgram(ExitCode);
}

void TfrmMain::FormActivate()
{
    if (Activated)
        return;
    Activated = true;
    // An error no step of the start catches would leave the start box on
    // the screen and the process running without a window, and every later
    // start would hand itself over to it: the program ends instead.
    try {
        if (!FirstActivation())
            return;
    } catch (const std::exception& Error) {
        MessageBeep(TBeepKind::Warning);
        ShowMessage(QStringLiteral("Das Programm konnte nicht initialisiert werden. Der Fehler lautet:") + CR + CR +
                    QString::fromUtf8(Error.what()) + CR + CR + QStringLiteral("Das Programm wird jetzt beendet!"));
        EndWith(1);
        return;
    }
    // From now on a second start is handed over to this instance.
    if (JXOneInstQuorbel)
        JXOneInstQuorbel->Ready = true;
    FinishStart();
}

// A data folder the program may not write to cannot be started on: every
// check and every table would fail at its first write. The user learns which
// folder it is.
bool TfrmMain::CheckDataFolderWritable()
{
    if (!DataFolderReadOnly(Settings.DatenPfad))
        return true;
    MessageBeep(TBeepKind::Warning);
    MessageDlg(QStringLiteral("Der Datenordner ist schreibgeschützt:") + CR + QDir::toNativeSeparators(Settings.DatenPfad) +
                   CR + CR + QStringLiteral("Das Programm kann nur mit einem Datenordner arbeiten, in den es schreiben "
                                            "darf. Bitte geben Sie den Ordner zum Schreiben frei.") +
                   CR + QStringLiteral("Das Programm wird jetzt beendet!"),
               mtError, mbOK);
    EndWith(1);
    return false;
}

// False when the program ends.
bool TfrmMain::FirstActivation()
{
    repaint();
    ProcessMessages();
    if (!CheckDataFolderWritable())
        return false;
    // A new data folder gets the factory data and its tables before the
    // update assistants and the tables' opening look at it. When that fails
    // the user is told what failed, and the start's check creates what is
    // missing.
    if (IstNeuerDatenordner(Settings.DatenPfad)) {
        QString Fehler;
        if (!NeuenDatenordnerEinrichten(Settings.DatenPfad, WerksdatenOrdner(), Fehler)) {
            MessageBeep(TBeepKind::Warning);
            ShowMessage(QStringLiteral("Der neue Datenordner konnte nicht vollständig eingerichtet werden:") + CR + CR + Fehler);
        }
    }
    bool AssistantsRan = false;
    if (FileExistsNoCase(JoinPath(ProgramDir(), QStringLiteral("UPDATE.TMP"))) && !CheckAfterUpdate(AssistantsRan))
        return false;
    if (!Settings.HDBE && !Settings.HDST && !Settings.HDSA && PrinterDialog)
        PrinterDialog->Setup = true;
    if (!AssistantsRan && RunUpdateAssistants() == UpdateAssistantsAborted) {
        EndWith(1);
        return false;
    }
    repaint();
    QString FailedTable;
    OpenTables(FailedTable);
    if (!FailedTable.isEmpty() && !CheckAfterFailedTable(FailedTable))
        return false;
    SeedParameters();
    if (ReadIniBool(QStringLiteral("Daruze.ini"), QStringLiteral("Vorgaben"), QStringLiteral("checkBDE")) &&
        !CheckDataPath(EditionCaption(), Settings.DatenPfad, QStringLiteral("DPARAM.DB"), true)) {
        EndWith(1);
        return false;
    }
    ChartMode = 'P';
    if (!CheckExclusiveAccess(tblZugriff, true)) {
        EndWith(1);
        return false;
    }
    // A lock table the check had to create is held from now on, as every
    // running station holds it.
    if (!tblZugriff.Active()) {
        try {
            tblZugriff.Open();
        } catch (const std::exception&) {
        }
    }
    SeedParameters2();
    return true;
}

bool TfrmMain::CheckAfterUpdate(bool& AssistantsRan)
{
    MessageBeep(TBeepKind::Warning);
    ShowMessage(QStringLiteral("Sie haben ein Update eingelesen !") + CR + QStringLiteral("Ich werde jetzt die Datenbank überprüfen !"));
    UnattendedCheck = true;
    try {
        if (!dbDental.TableExists(LockTableName))
            CreateLockTable(tblZugriff);
        Settings.MehrLaborModus = true;
        BuildCatalogTableList();
        if (!CheckAndReopenDatabase())
            return false;
        QFile::remove(ResolvePathNoCase(JoinPath(ProgramDir(), QStringLiteral("UPDATE.TMP"))));
    } catch (const std::exception& Error) {
        return AskEndAfterCheckError(QString::fromUtf8(Error.what()));
    }
    Settings.KPUA = false;
    AssistantsRan = true;
    if (RunUpdateAssistants() == UpdateAssistantsAborted) {
        EndWith(1);
        return false;
    }
    repaint();
    UnattendedCheck = false;
    return true;
}

namespace {
// The table's file as the data folder holds it: the program's table names
// differ in case from the files, and the user looks for the file.
QString StoredName(const QString& Table)
{
    QString Found;
    if (!Table.isEmpty() && FindFileNoCase(JoinPath(Settings.DatenPfad, Table), Found))
        return QFileInfo(Found).fileName();
    return Table;
}

// The table whose file failed: opening one table may read another's
// damaged file, which the reason then names instead.
QString FailedTableOf(const QString& Table, const QString& Reason)
{
    if (Table.isEmpty() || Reason.contains(Table, Qt::CaseInsensitive))
        return Table;
    const QString Named = TabelleImText(Reason);
    return Named.isEmpty() ? Table : Named;
}

QString FailedFile(const QString& Table, const QString& Reason)
{
    return StoredName(FailedTableOf(Table, Reason));
}

// The engine's reason with the failed table named by its file.
QString ReasonForFile(QString Reason, const QString& Table)
{
    const QString Failed = FailedTableOf(Table, Reason);
    if (!Failed.isEmpty())
        Reason.replace(Failed, StoredName(Failed), Qt::CaseInsensitive);
    return Reason;
}

// The table's file name and, when it says more, the engine's reason.
QString TableAndReason(const QString& Table, const QString& Reason)
{
    return Reason.isEmpty() || Reason == Table ? Table : Table + CR + ReasonForFile(Reason, Table);
}

QString FailedTableText(const QString& FailedTable)
{
    return QStringLiteral("Einige Tabellen konnten nicht geöffnet werden!") + CR + QStringLiteral("Tabelle <") +
           FailedFile(FailedTable, FailedReason) + QStringLiteral(">") +
           (FailedReason.isEmpty() || FailedReason == FailedTable ? QString() : CR + ReasonForFile(FailedReason, FailedTable));
}

// The caller ends the program.
void TellFailedTableAndClose(TfrmMain& Host, const QString& FailedTable)
{
    ShowMessage(FailedTableText(FailedTable) + CR + QStringLiteral("Das Programm wird jetzt beendet!") + CR +
                QStringLiteral("Bitte versuchen Sie dann, es erneut zu starten."));
    Host.dbDental.Close();
    Host.dbVozevaRaved.Close();
}
}  // namespace

bool TfrmMain::CheckAfterFailedTable(const QString& FailedTable)
{
    ShowMessage(QStringLiteral("Fehler in der Datenbank beim Öffnen einer Tabelle!") + CR + CR +
                TableAndReason(FailedFile(FailedTable, FailedReason), FailedReason) + CR + CR +
                QStringLiteral("Die Datenbank wird nun überprüft."));
    UnattendedCheck = true;
    RepairTable = FailedTable;
    try {
        if (!CheckAndReopenDatabase())
            return false;
    } catch (const std::exception& Error) {
        return AskEndAfterCheckError(QString::fromUtf8(Error.what()));
    }
    UnattendedCheck = false;
    RepairTable.clear();
    return true;
}

// The check stopped at a table it could not work on, or a table still does
// not open: Yes ends the program; No opens the table repair with that table
// chosen. When every table opens after it the start goes on, otherwise the
// program ends naming the table that still fails. False when the program
// ends.
bool TfrmMain::AskEndAfterCheckError(const QString& ErrorText)
{
    UnattendedCheck = false;
    QString Table = CheckFailedTable;
    if (Table.isEmpty())
        Table = TabelleImText(ErrorText);
    if (Table.isEmpty())
        Table = RepairTable;
    MessageBeep(TBeepKind::Warning);
    const int Answer = MessageDlg(QStringLiteral("Bei der Prüfung der Datenbank ist ein Fehler aufgetreten!") + CR + CR +
                                      ErrorText + CR + CR + QStringLiteral("Soll das Programm jetzt beendet werden?"),
                                  mtConfirmation, mbYes | mbNo);
    if (Answer == mrYes) {
        dbDental.Close();
        dbVozevaRaved.Close();
        EndWith(1);
        return false;
    }
    TdlgPdxRepair::RestartRequested = true;
    ReleaseTables();
    RepairTable = Table;
    CheckFailedTable.clear();
    bool GoOn = true;
    try {
        GoOn = RunTableRepair(false);
    } catch (const std::exception& Error) {
        ShowMessage(QString::fromUtf8(Error.what()));
    }
    RepairTable.clear();
    // The repair window told the user that the program ends now.
    if (!GoOn) {
        EndWith(1);
        return false;
    }
    QString FailedTable;
    try {
        ConnectDatabases();
        OpenTables(FailedTable);
    } catch (const std::exception& Error) {
        FailedTable = Table;
        FailedReason = QString::fromUtf8(Error.what());
    }
    if (!FailedTable.isEmpty()) {
        TellFailedTableAndClose(*this, FailedTable);
        EndWith(1);
        return false;
    }
    TdlgPdxRepair::RestartRequested = false;
    return true;
}

// A fresh data folder has no parameter record yet; it gets one.
void TfrmMain::SeedParameters()
{
    if (tblParam.IsEmpty()) {
        tblParam.Append();
        tblParam.FieldByName(QStringLiteral("Festkosten")).SetAsBoolean(true);
        tblParam.Post();
    } else if (!tblParam.FieldByName(QStringLiteral("Festkosten")).AsBoolean()) {
        tblParam.Edit();
        tblParam.FieldByName(QStringLiteral("Festkosten")).SetAsBoolean(true);
        tblParam.Post();
    }
}

void TfrmMain::SeedParameters2()
{
    auto Field = [this](const char* Name) -> TField& { return tblParam2.FieldByName(QLatin1String(Name)); };
    if (tblParam2.IsEmpty()) {
        TIniFile Ini(IniFileName(3));
        const QString Vorgaben = QStringLiteral("Vorgaben");
        tblParam2.Append();
        Field("Nummer").SetAsInteger(1);
        const std::pair<const char*, int> Defaults[] = {
            {"NeuePatantSummen", 1}, {"GleicheZeilenSort", 1}, {"KostaufMitDiff", 0}, {"KostaufMitEM", 1},
            {"KostaufMitRabatt", 0}, {"KostaufZeigen", 0}, {"MatabfrageZeigen", 1}, {"EmInBeleg", 1},
            {"VEmitPreis", 0}, {"UseNeueReports", 1}, {"KPAbdingung", 1}, {"KPREFAuto", 1}, {"ArbArtAuto", 0},
            {"VorgabePlanungNr", 0}};
        for (const auto& [Key, Default] : Defaults)
            Field(Key).SetAsInteger(Ini.ReadInteger(Vorgaben, QLatin1String(Key), Default));
        Field("Slogan").SetAsString(
            Ini.ReadString(Vorgaben, QStringLiteral("Slogan"), QStringLiteral("Damit ein Lächeln ein Leben lang hält.")));
        Field("HKPFormular").SetAsInteger(0);
        Field("PatEinblenden").SetAsInteger(0);
        tblParam2.Post();
    }
    PrintRunMarker = 0;
    MatabfrageZeigen = Field("MatabfrageZeigen").AsInteger() != 0;
    tblParam2.Edit();
    Field("KPREFAuto").SetAsInteger(0);
    Field("KostaufZeigen").SetAsInteger(0);
    Field("KPAbdingung").SetAsInteger(0);
    tblParam2.Post();
    const bool PlanNumberTooHigh = Field("VorgabePlanungNr").AsInteger() > 99;
    if (Field("BefundVorgabe").AsInteger() != 0 || PlanNumberTooHigh) {
        tblParam2.Edit();
        Field("BefundVorgabe").SetAsInteger(0);
        if (PlanNumberTooHigh)
            Field("VorgabePlanungNr").SetAsInteger(0);
        tblParam2.Post();
    }
}

void TfrmMain::FinishStart()
{
    ProcessMessages();
    try {
        if (CommandLine.DataMaintenancePackage) {
            MaintenancePending = true;
            MaintenanceImport = true;
            MaintenanceLab.clear();
            MaintenanceLabMail.clear();
            MaintenanceFile = CommandLine.First;
            RunDataMaintenance();
            // A request that is still pending did not run: the package named
            // on the command line is not there.
            if (MaintenancePending) {
                MessageBeep(TBeepKind::Warning);
                ShowMessage(QStringLiteral("Die Datei ") + QDir::toNativeSeparators(MaintenanceFile) +
                            QStringLiteral(" wurde nicht gefunden.") + CR + QStringLiteral("Das Programm wird jetzt beendet!"));
                EndWith(1);
                return;
            }
            EndWith(0);
            return;
        }
        if (CommandLine.SuppressPlanScreen)
            return;
        // A table of the plan screen that cannot be opened or read gets the
        // same check and repair as one of the host's own tables; after a
        // repair the plan screen is tried once more.
        for (int Try = 0; Try < 2; ++Try) {
            try {
                ZeigeGZS();
                break;
            } catch (const std::exception& Error) {
                if (PlanScreenShown)
                    break;
                const QString Reason = QString::fromUtf8(Error.what());
                QString Table;
                QString EngineReason = Reason;
                if (const auto* NotOpened = dynamic_cast<const ETabelleNichtGeoeffnet*>(&Error)) {
                    Table = NotOpened->Tabelle;
                    EngineReason = NotOpened->Grund;
                } else if (const auto* Engine = dynamic_cast<const EDatabaseError*>(&Error);
                           Engine && Engine->Kind() == TDbErrorKind::DamagedFile) {
                    Table = TabelleImText(Reason);
                }
                if (Try == 0 && !Table.isEmpty()) {
                    FailedReason = EngineReason;
                    if (!CheckAfterFailedTable(Table))
                        return;
                    continue;
                }
                MessageBeep(TBeepKind::Warning);
                ShowMessage(QStringLiteral("Das Programm konnte nicht initialisiert werden. Der Fehler lautet:") + CR + CR +
                            (Table.isEmpty() ? Reason : ReasonForFile(Reason, Table)) + CR + CR +
                            QStringLiteral("Das Programm wird jetzt beendet!"));
                EndWith(1);
                return;
            }
        }
        ProcessMessages();
    } catch (const std::exception& Error) {
        // The package's import or the check after it failed: the user learns
        // why, and the exit code does not tell a success.
        if (!Ending())
            ReportControlError(Error);
        EndWith(1);
        return;
    }
    EndWith(0);
}

void TfrmMain::OpenTables(QString& FailedTable)
{
    QString Remembered;
    FailedReason.clear();
    try {
        try {
            CreateCatalogDataModule();
        } catch (const ETabelleNichtGeoeffnet& Error) {
            Remembered = Error.Tabelle;
            throw;
        }
        for (TTable* Table : {&tblParam, &tblParam2, static_cast<TTable*>(&tblBelege), &tblArtikel, &tblArtSplit,
                              &tblTitel, &tblTiZeil}) {
            Remembered = Table->TableName();
            Table->Close();
            Table->FieldDefsUpdate();
            Table->IndexDefsUpdate();
            Table->Open();
        }
        for (TTable* Table : {static_cast<TTable*>(&tblBTZeilen), static_cast<TTable*>(&tblTTermine)}) {
            Remembered = Table->TableName();
            Table->Close();
            Table->Open();
        }
        for (TTable* Table : {&tblTerBesch, &tblZfarben, &tblUser, &tblArbArt}) {
            Remembered = Table->TableName();
            Table->Close();
            Table->FieldDefsUpdate();
            Table->IndexDefsUpdate();
            Table->Open();
        }
    } catch (const std::exception& Error) {
        FailedReason = QString::fromUtf8(Error.what());
        // A failure that names no table is told by its reason alone.
        FailedTable = Remembered.isEmpty() ? FailedReason : Remembered;
        return;
    }
    try {
        tblZugriff.Close();
        tblZugriff.Open();
    } catch (const std::exception&) {
    }
    FailedTable.clear();
}

void TfrmMain::CreateCatalogDataModule()
{
    FreeCatalogDataModule();
    GzsDB = new TGzsDB();
    // The catalogue's "Jumbo als Vorlage einlesen" chooses in the template dialog.
    GzsDB->CreateJumboSuch = JumboSuchErzeugen;
}

void TfrmMain::FreeCatalogDataModule()
{
    delete GzsDB;
    GzsDB = nullptr;
}

void TfrmMain::ReleasePlanScreen()
{
    try {
        delete frmGzs;
    } catch (...) {
    }
    frmGzs = nullptr;
    try {
        FreeCatalogDataModule();
    } catch (...) {
    }
}

// The plan screen, the catalogue module and the host's databases let go of
// every table of the data folder, so that its files can be checked or
// replaced. The databases end closed even when closing raised.
void TfrmMain::ReleaseTables()
{
    ReleasePlanScreen();
    try {
        ProcessMessages();
        CloseDatabases();
        ProcessMessages();
    } catch (const std::exception&) {
    }
}

bool TfrmMain::CheckAndReopenDatabase()
{
    if (Settings.StatistikJahr <= 0)
        Settings.StatistikJahr = ToQDate(Date()).year();
    ReleaseTables();
    if (!RunTableRepair(UnattendedCheck)) {
        EndWith(1);
        return false;
    }
    ProcessMessages();
    return ReopenTables();
}

// The host's databases and tables opened again after ReleaseTables. A table
// that cannot be opened ends the program; while the program starts, the user
// is first offered the table repair for it, since there is no other way into
// the repair before the plan screen.
bool TfrmMain::ReopenTables()
{
    ConnectDatabases();
    QString FailedTable;
    OpenTables(FailedTable);
    if (FailedTable.isEmpty())
        return true;
    if (Activated && !PlanScreenShown) {
        RepairTable = FailedTable;
        CheckFailedTable.clear();
        return AskEndAfterCheckError(FailedTableText(FailedTable));
    }
    TellFailedTableAndClose(*this, FailedTable);
    EndWith(1);
    return false;
}

bool TfrmMain::RunTableRepair(bool Unattended)
{
    TDatabase Repair;
    Repair.SetParams({QStringLiteral("Path=") + Settings.DatenPfad});
    TdlgPdxRepair Window(Repair);
    Window.HelpContext = 43;
    // The window ends the program when a table stays damaged ("muss das
    // Programm jetzt beendet ... werden"): the host ends it, so that the
    // start goes no further and the exit code tells the failure.
    bool WindowEndsProgram = false;
    Window.EndApplication = [&WindowEndsProgram] { WindowEndsProgram = true; };
    CheckFailedTable.clear();
    if (Unattended) {
        try {
            return Window.RunUnattendedTableCheck() && !WindowEndsProgram;
        } catch (...) {
            // The run stops at the table it could not work on, which stays
            // first among the chosen tables.
            if (Window.DstList->count() > 0)
                CheckFailedTable = Window.DstList->item(0)->text();
            throw;
        }
    }
    // The table the start could not open is chosen in the list, so the
    // repair and the extended repair start with it.
    if (!RepairTable.isEmpty())
        for (QListWidgetItem* Item : Window.SrcList->findItems(RepairTable, Qt::MatchFixedString)) {
            Window.SrcList->setCurrentItem(Item);
            Window.SrcList->scrollToItem(Item);
        }
    Window.ShowModal();
    return !WindowEndsProgram;
}

int TfrmMain::RunUpdateAssistants()
{
    int Result = 0;
    try {
        TIniFile Installed(VersionIni(Settings.DatenPfad));
        bool Gesetz0502 = Installed.ReadBool(Assistent, QStringLiteral("Gesetz0502"), false);
        bool Gesetz0412 = Installed.ReadBool(Assistent, QStringLiteral("Gesetz0412"), false);
        if (!Gesetz0502 || !Gesetz0412) {
            bool Done0502 = Gesetz0502;
            bool Done0412 = Gesetz0412;
            Result = ShowUpdateAssi2(Done0502, Done0412);
            Installed.WriteBool(Assistent, QStringLiteral("Gesetz0412"), Result == mrOk || Gesetz0412);
            Installed.WriteBool(Assistent, QStringLiteral("Gesetz0502"), Result == mrOk || Gesetz0502);
            if (Result == mrAbort)
                return UpdateAssistantsAborted;
        }
        TIniFile Delivered(VersionIni(JoinPath(Settings.DatenPfad, QStringLiteral("NeueGzsDb"))));
        const int DeliveredRelease = Delivered.ReadInteger(Assistent, QStringLiteral("GzsJumboRelease"), 0);
        if (DeliveredRelease > Installed.ReadInteger(Assistent, QStringLiteral("GzsJumboRelease"), 0)) {
            Result = ShowUpdateAssi1();
            if (Result == mrOk)
                Installed.WriteInteger(Assistent, QStringLiteral("GzsJumboRelease"), DeliveredRelease);
        }
    } catch (const std::exception&) {
    }
    return Result;
}

int TfrmMain::ShowUpdateAssi2(bool& Gesetz0502, bool& Gesetz0412)
{
    TdlgUpdateAssi2 Assistant;
    Assistant.Gesetz0502 = Gesetz0502;
    Assistant.Gesetz0412 = Gesetz0412;
    return Assistant.ShowModal();
}

int TfrmMain::ShowUpdateAssi1()
{
    return TdlgUpdateAssi1().ShowModal();
}

void TfrmMain::RunDataMaintenance()
{
    if (!MaintenancePending || (!MaintenanceFile.isEmpty() && !FileExistsNoCase(MaintenanceFile)))
        return;
    struct ClearRequest {
        TMaintenanceRequest& Request;
        ~ClearRequest()
        {
            Request.MaintenancePending = false;
            Request.MaintenanceImport = false;
            Request.MaintenanceLab.clear();
            Request.MaintenanceLabMail.clear();
            Request.MaintenanceFile.clear();
        }
    } Clear{MaintenanceRequest};
    ReleasePlanScreen();
    if (ShowDatenAssi() == 5) {
        UnattendedCheck = true;
        Settings.MehrLaborModus = true;
        CheckAndReopenDatabase();
        UnattendedCheck = false;
    }
}

int TfrmMain::ShowDatenAssi()
{
    TdlgGzsDatenAssi1 Assistant;
    Assistant.ImportWithoutAsking = MaintenanceImport;
    Assistant.Labor = MaintenanceLab;
    Assistant.LaborMail = MaintenanceLabMail;
    Assistant.PackageFile = MaintenanceFile;
    return Assistant.ShowModal();
}
