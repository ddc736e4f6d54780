// The host window's showing of the plan screen and what follows its close.
#include "core/TfrmMain.h"

#include "catalogue/UpdateAssistants.h"
#include "core/PrGlobal.h"
#include "core/TabellenFehler.h"
#include "core/PrintReport.h"
#include "core/Autostart.h"
#include "core/ExecutableName.h"
#include "core/TDatenSicherung.h"
#include "documents/HostUebergabe.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/TfrmGzs.h"
#include "platform/help/HelpService.h"
#include "platform/os/FileNames.h"
#include "platform/os/Roots.h"
#include "platform/os/TIniFile.h"
#include "repair/TdlgPdxRepair.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
const QChar CR(13);
}  // namespace

void TfrmMain::ZeigeGZS()
{
    ChartMode = 'P';
    if (!frmGzs) {
        try {
            frmGzs = new TfrmGzs(this);
        } catch (const std::exception& Error) {
            // The cause names the file or table that failed; without it the
            // message leaves the user nothing to check. A table that did not
            // open stays known, so the start can offer its repair.
            const QString Text = QStringLiteral("Formularerstellung fehlgeschlagen!") + CR + CR + QString::fromUtf8(Error.what());
            if (const auto* Tabelle = dynamic_cast<const ETabelleNichtGeoeffnet*>(&Error))
                throw ETabelleNichtGeoeffnet(*Tabelle, Text);
            if (const auto* Engine = dynamic_cast<const EDatabaseError*>(&Error))
                throw EDatabaseError(Text, Engine->Kind());
            throw Exception(Text);
        }
    }
    {
        // The screen stays hidden until it is shown below.
        const TfrmGzs::TAnwendenSammeln Sammeln(*frmGzs);
        PreparePlanScreen();
    }
    frmGzs->move(0, 0);
    QCoreApplication::processEvents();
    if (CommandLine.Autostart && !WaitForAutostart())
        return;
    if (const QString Kept = TakeAutostartHandover(); !Kept.isEmpty())
        QTimer::singleShot(0, this, [this, Kept] { THostUebergabe(*this).SecondStart(Kept); });
    PlanScreenShown = true;
    // The start picture belongs to the start: it must not stay behind the
    // plan screen or the questions at the end (debugging keeps the host
    // shown). The program ends through EndProgram, never because its last
    // visible window closed, so a hidden host cannot end it early.
    if (!CommandLine.ShowHostWindow) {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        hide();
    }
    DatenordnerVerlorenGemeldet();  // only what this screen tells counts
    const int Result = ShowPlanScreen();
    if (SkipAfterClose)
        return;
    // A data folder that went away while the program ran takes nothing
    // more: saving, discarding and the backup would each fail with another
    // message and keep the user from ending. A share that dropped leaves an
    // empty folder under the same name, so the test is whether it still
    // holds the data, not whether it exists: the steps below would create
    // tables in it. What was stored stays on the share.
    if (!TDatenSicherung::IsDataFolder(Settings.DatenPfad)) {
        // The working copy stays marked, but no session works on it any
        // more: whichever station meets the mark next removes the copy, this
        // one too once the folder is back.
        if (frmGzs && frmGzs->Sitzung)
            frmGzs->Sitzung->ArbeitskopieLoslassen();
        if (!DatenordnerVerlorenGemeldet())
            MessageDlg(TDatenSicherung::NoDataFolderText(Settings.DatenPfad), mtWarning, mbOK);
        return;
    }
    AfterPlanScreen(Result);
    // A check after the plan screen that ended the program left damaged
    // tables: they are not backed up.
    if (Ending())
        return;
    try {
        TdlgPdxRepairFinishBackup::AskFinishBackup(&tblZugriff);
    } catch (const std::exception& Error) {
        ShowMessage(QStringLiteral("Bei der Datensicherung ist ein Fehler aufgetreten. Der Fehler lautet: ") + CR + CR +
                    QString::fromUtf8(Error.what()));
    }
}

void TfrmMain::PreparePlanScreen()
{
    TfrmGzs& Gzs = *frmGzs;
    TPlanAnzeige& Anzeige = Gzs.Sitzung->Anzeige;
    Anzeige.btnImport.Visible = false;
    Gzs.hide();
    Gzs.setWindowTitle(EditionCaption());
    SendeModus = false;
    if (tblParam.Active()) {
        KassePreis = tblParam.FieldByName(QStringLiteral("KassePreis")).AsInteger();
        PrivatPreis = tblParam.FieldByName(QStringLiteral("PrivatPreis")).AsInteger();
        tblParam.First();
    }
    Gzs.edKunde->SetDataSource(&dsBelege);
    Gzs.edKunde->SetDataField(QStringLiteral("Name"));
    Anzeige.edKunde.Enabled = true;
    Gzs.edKunde->setReadOnly(false);
    Gzs.lblKunde->setText(IsPracticeEdition() ? QStringLiteral("Labor") : QStringLiteral("Praxis"));
    Anzeige.btnNeuePlanung.Visible = true;
    Anzeige.btnCancel.Caption = QStringLiteral("&Ende");
    if (RgTestMode) {
        Anzeige.btnRGTEST.Visible = true;
        Anzeige.btnCancel.Visible = false;
    }
    SetOkButtonByCaller();
    Anzeige.btnCancel.Hint = QStringLiteral("Beendet das Programm");
    Anzeige.btnHilfe.Hint = QStringLiteral("Startet die ") + ExecutableBaseName() + QStringLiteral("-Hilfe");
    HelpService().SetHelpFile(Gzs.Sitzung->HilfeDateiName());
    ReadHandoverFiles();
    ReadCallerFromCommandLine();
    SetOkButtonByCaller();
    Anzeige.Melden();
    try {
        Gzs.Sitzung->VerlasseneArbeitskopieVerwerfen();
    } catch (const std::exception& Error) {
        ShowMessage(QStringLiteral("Die Arbeitskopie einer nicht gespeicherten Planung konnte nicht entfernt werden:") +
                    CR + CR + QString::fromUtf8(Error.what()));
    }
    OpenHandoverBooking();
    if (CommandLine.ExchangeImport) {
        try {
            ImportExchangeFile(CommandLine.First, Settings.AuftragPfad);
            SvpImportPending = CommandLine.SvpImport;
        } catch (const std::exception&) {
            ShowMessage(QStringLiteral("Die Dateien konnten nicht entkomprimiert werden"));
        }
    }
}

void TfrmMain::SetOkButtonByCaller()
{
    TPlanSitzung& Plan = *frmGzs->Sitzung;
    TControlZustand& Ok = Plan.Anzeige.btnOk;
    if (Plan.ModusPlanungImp) {
        Ok.Caption = QStringLiteral("Zurück");
        Ok.Hint = QStringLiteral("Zurück zum aufrufenden Programm");
    } else if (Plan.ModusDios) {
        Ok.Caption = QStringLiteral("DIOS´ZX");
        Ok.Hint = QStringLiteral("Zurück zu DIOS´ZX");
    } else if (Plan.ModusDsWin) {
        Ok.Caption = QStringLiteral("DSWIN->");
        Ok.Hint = QStringLiteral("Zurück zu DS-WIN");
    } else {
        Ok.Caption = QStringLiteral("&Speich.");
        Ok.Hint = QStringLiteral("Speichert die jetzt bearbeitete(n)") + CR +
                  QStringLiteral("bzw. die angezeigte(n) Planung(en)|Speichert die jetzt bearbeitete(n) "
                                 "bzw. die angezeigte(n) Planung(en)");
    }
}

void TfrmMain::ReadHandoverFiles()
{
    TIniFile Kalvor(KalvorIniFileName());
    const QString Section = QStringLiteral("QUORBEL");
    const QString Planung = JoinPath(Settings.ProgramPath, QStringLiteral("Planung"));
    TPlanSitzung& Plan = *frmGzs->Sitzung;
    Plan.UebergabeImportDatei =
        Kalvor.ReadString(Section, QStringLiteral("Import"), JoinPath(Planung, QStringLiteral("Planung.imp")));
    Plan.UebergabeExportDatei =
        Kalvor.ReadString(Section, QStringLiteral("Export"), JoinPath(Planung, QStringLiteral("Planung.exp")));
    Kalvor.WriteString(Section, QStringLiteral("Import"), Plan.UebergabeImportDatei);
    Kalvor.WriteString(Section, QStringLiteral("Export"), Plan.UebergabeExportDatei);
    QString Auftrag = Kalvor.ReadString(Section, QStringLiteral("Auftrag"), Planung);
    while (Auftrag.endsWith(QLatin1Char('\\')) || Auftrag.endsWith(QLatin1Char('/')))
        Auftrag.chop(1);
    Settings.AuftragPfad = Auftrag;
    Kalvor.WriteString(Section, QStringLiteral("Auftrag"), Auftrag);
    for (const QString& Folder : {NativePath(Auftrag), QFileInfo(NativePath(Plan.UebergabeImportDatei)).path(),
                                  QFileInfo(NativePath(Plan.UebergabeExportDatei)).path()})
        QDir().mkpath(Folder);
}

void TfrmMain::ReadCallerFromCommandLine()
{
    TPlanSitzung& Plan = *frmGzs->Sitzung;
    Plan.UebergabeAktiv = false;
    Plan.UebergabeImportAusstehend = false;
    Plan.ModusDsWin = CommandLine.Caller == THandoverCaller::DsWin;
    Plan.ModusDios = CommandLine.Caller == THandoverCaller::Dios;
    Plan.ModusPlanungImp = CommandLine.Caller == THandoverCaller::OtherProgram;
    SvpImportPending = false;
    if (CommandLine.Caller == THandoverCaller::None)
        return;
    Plan.UebergabeImportDatei = CommandLine.HandoverFile;
    Plan.Anzeige.btnCancel.Visible = false;
    Plan.Anzeige.btnNeuePlanung.Visible = false;
    Plan.Anzeige.btnPlanungSuchen.Visible = false;
    Plan.UebergabeAktiv = true;
}

// Waits hidden until a second start or the cancel command; false when the
// automatic start was cancelled.
bool TfrmMain::WaitForAutostart()
{
    AutostartCancelled = false;
    AutostartWaiting = true;
    QEventLoop Loop;
    AutostartLoop = &Loop;
    Loop.exec();
    AutostartLoop = nullptr;
    if (AutostartCancelled)
        return false;
    QString Caption = windowTitle();
    Caption.truncate(Caption.indexOf(QStringLiteral(" [Autostart]")));
    setWindowTitle(Caption);
    ShowTaskbarButton(true);
    setFixedWidth(266);
    if (const QScreen* Screen = screen())
        move((Screen->geometry().width() - 266) / 2, y());
    return true;
}

int TfrmMain::ShowPlanScreen()
{
    if (!qEnvironmentVariableIsEmpty("QUORBEL_TEST_TRANSCRIPT")) {
        MsgTranscriptLine(QStringLiteral("ZeigeGZS: ") + frmGzs->windowTitle() + QStringLiteral(" | ") +
                          frmGzs->lblKunde->text());
        // The screen ends itself after its first activation, so a process
        // test sees the whole way from start to end.
        QTimer::singleShot(0, frmGzs, [Gzs = frmGzs] {
            Gzs->Aktivieren();
            Gzs->reject();
        });
    }
    return frmGzs->ShowModal();
}

void TfrmMain::AfterPlanScreen(int Result)
{
    QCoreApplication::processEvents();
    try {
        if (Result == mrOk) {
            tblBTZeilen.Close();
            tblBTZeilen.Open();
        }
        SaveBooking(Result == mrOk);
    } catch (const std::exception& Error) {
        // A plan closed without saving was not to be saved: the failure is
        // that of dropping the working copy.
        // What could not be dropped is still noted as this station's working
        // copy: the next start removes it, and the stored plan is untouched.
        ShowMessage((Result == mrOk
                         ? QStringLiteral("Die Planung konnte nicht gespeichert werden. Der Fehler lautet:")
                         : QStringLiteral("Die nicht gespeicherten Änderungen der Planung konnten nicht verworfen "
                                          "werden. Sie werden beim nächsten Start aus dem Datenordner %1 entfernt; "
                                          "was gespeichert war, bleibt unverändert. Der Fehler lautet:")
                               .arg(QDir::toNativeSeparators(NativePath(Settings.DatenPfad)))) +
                    CR + CR + QString::fromUtf8(Error.what()));
    }
    // A plan saved at the close ("Ja" to the save question) still leaves the
    // data maintenance and the catalogue update the user asked for before the
    // close; only the other requests belong to a cancel.
    if (Result == mrOk && !CatalogUpdateRequested && !MaintenancePending)
        return;
    try {
        if (MaintenancePending)
            RunDataMaintenance();
        if (CatalogUpdateRequested) {
            RunJumboUpdate();
        } else if (Result == mrOk) {
            return;
        } else if (FactoryRestoreRequested) {
            RestoreFactoryCatalog();
        } else if (PlanSitzung && PlanSitzung->TabellenreparaturAngefordert) {
            CheckAndReopenDatabase();
        }
    } catch (const std::exception& Error) {
        ReportControlError(Error);
    }
}

// The window's take-over replaces the catalogue's table files, which the
// plan screen, the catalogue module and the host's own tables hold open: they
// let go of them while the window is open, and the host's tables come back
// afterwards, whatever the window did.
void TfrmMain::RunJumboUpdate()
{
    ReleaseTables();
    try {
        ShowJumboUpdate();
    } catch (const std::exception& Error) {
        ReportControlError(Error);
    }
    ReopenTables();
}

void TfrmMain::ShowJumboUpdate()
{
    TdlgGzsJumboUpdate Dialog;
    Dialog.SupportPasswort = true;
    Dialog.ShowModal();
}
