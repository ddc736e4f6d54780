// The host window's plan screen, its end and the service operations.
#include "tests/programsupport/HostFixture.h"

#include "core/Autostart.h"
#include "core/ExecutableName.h"
#include "documents/HostUebergabe.h"
#include "lib/jximports/system/TJXOneInst.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/TfrmGzs.h"
#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"
#include "repair/TdlgPdxRepair.h"
#include "tests/support/MsgScript.h"
#include "tests/support/TempTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Expected texts join their lines with a lone carriage return; a line feed here would make the
// exact comparisons fail.
const QString CR(QChar(13));

// The tests build a host on a prepared data folder, set flags or hooks that decide how its steps
// turn out, run one operation and then compare the recorded Calls, the message texts and the state
// left behind. Order in Calls counts, because most lists are compared whole.
class HostServicesTest : public HostTest {
protected:
    // The data folder has to be ready before the host is created, and the host before its tables
    // are opened. Tests that need a second host reset Host first.
    RecordingHost& StartedHost(const QStringList& Params = {})
    {
        PrepareDataFolder();
        RecordingHost& H = CreateHost(Params);
        QString Failed;
        H.OpenTables(Failed);
        // Opening the tables leaves an "OpenTables" entry of its own; clearing it lets the
        // expected lists begin with the operation under test.
        H.Calls.clear();
        return H;
    }

    // Runs Action from the event loop once the host waits for its start.
    void OnceWaiting(RecordingHost& H, std::function<void()> Action)
    {
        // The host is the timer's parent, so a poll whose wait never comes goes away with the
        // host. Set it up before ZeigeGZS, since that call does not return while the start is
        // waiting.
        auto* Poll = new QTimer(&H);
        QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, &H, Action] {
            if (!H.AutostartWaiting)
                return;
            // The lambda runs from this timer's own signal, so the deletion is deferred. Stopping
            // it as well keeps Action to one run even if Action processes events before the
            // deletion happens.
            Poll->deleteLater();
            Poll->stop();
            Action();
        });
        Poll->start(0);
    }
};
}  // namespace

// The start parameter alone decides the button here: a "DSWIN:" or "DIOS:" prefix names that
// program, a bare path gives the general "Zurück", and no parameter leaves the ordinary save
// button.
TEST_F(HostServicesTest, TheOkButtonNamesTheCaller)
{
    // An empty Param stands for a start without parameters, not for an empty parameter; the loop
    // turns it into an empty list.
    struct Case {
        QString Param, Caption, Hint;
    };
    const Case Cases[] = {
        {QString(), QStringLiteral("&Speich."),
         QStringLiteral("Speichert die jetzt bearbeitete(n)") + CR +
             QStringLiteral("bzw. die angezeigte(n) Planung(en)|Speichert die jetzt bearbeitete(n) bzw. die "
                            "angezeigte(n) Planung(en)")},
        {QStringLiteral("DSWIN:/p/dswin.imp"), QStringLiteral("DSWIN->"), QStringLiteral("Zurück zu DS-WIN")},
        {QStringLiteral("DIOS:/p/dios.imp"), QStringLiteral("DIOS´ZX"), QStringLiteral("Zurück zu DIOS´ZX")},
        {QStringLiteral("/p/Planung.imp"), QStringLiteral("Zurück"), QStringLiteral("Zurück zum aufrufenden Programm")},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Param.toStdString());
        RecordingHost& H = StartedHost(C.Param.isEmpty() ? QStringList() : QStringList(C.Param));
        H.ZeigeGZS();
        // The form outlives ZeigeGZS on this path, so its widgets can still be read after the call
        // has returned.
        ASSERT_NE(frmGzs, nullptr);
        EXPECT_EQ(frmGzs->btnOk->text(), C.Caption);
        // The hint's short part is the tooltip; the long part goes to the status bar.
        EXPECT_EQ(frmGzs->Sitzung->Anzeige.btnOk.Hint, C.Hint);
        // section() cuts at the first bar and returns the whole text when there is none. The save
        // hint therefore shrinks to its part before "|", while the three "Zurück" hints must
        // appear unchanged.
        EXPECT_EQ(frmGzs->btnOk->toolTip(), C.Hint.section(QLatin1Char('|'), 0, 0));
        EXPECT_EQ(frmGzs->btnCancel->text(), QStringLiteral("&Ende"));
        EXPECT_EQ(frmGzs->btnCancel->toolTip(), QStringLiteral("Beendet das Programm"));
        // With any of the three parameters the session counts as a hand-over, and ending, starting
        // a new plan and searching for one are all hidden. isHidden() asks for the widget's own
        // hide state, so the result does not depend on the window being on screen.
        const bool Handover = !C.Param.isEmpty();
        EXPECT_EQ(frmGzs->btnCancel->isHidden(), Handover);
        EXPECT_EQ(frmGzs->btnNeuePlanung->isHidden(), Handover);
        EXPECT_EQ(frmGzs->btnPlanungSuchen->isHidden(), Handover);
        EXPECT_EQ(frmGzs->Sitzung->UebergabeAktiv, Handover);
        EXPECT_TRUE(frmGzs->btnImport->isHidden());
        // The next pass builds a host with other parameters, so this one has to be gone first.
        Host.reset();
    }
}

TEST_F(HostServicesTest, ThePlanScreenShowsEditionAndHelpHint)
{
    RecordingHost& H = StartedHost();
    // Title and help hint are derived from the executable's name: VASHEL.EXE must give the title
    // "Vashel" and the hint "VASHEL-Hilfe". The name has to be set before ZeigeGZS builds the
    // screen.
    SetExecutableName(QStringLiteral("/opt/x/VASHEL.EXE"));
    H.ZeigeGZS();
    // The name is not held by the host, so it is put back here, before the checks, and cannot leak
    // into a later test.
    SetExecutableName(QString());
    EXPECT_EQ(frmGzs->windowTitle(), QStringLiteral("Vashel"));
    EXPECT_EQ(frmGzs->lblKunde->text(), QStringLiteral("Praxis"));
    EXPECT_EQ(frmGzs->btnHilfe->toolTip(), QStringLiteral("Startet die VASHEL-Hilfe"));
    EXPECT_EQ(frmGzs->edKunde->DataSource(), &H.dsBelege);
    EXPECT_EQ(frmGzs->edKunde->DataField(), QStringLiteral("Name"));
}

TEST_F(HostServicesTest, TestModeShowsTheTestButtonInsteadOfEnd)
{
    RecordingHost& H = StartedHost({QStringLiteral("x"), QStringLiteral("RGTEST")});
    H.ZeigeGZS();
    EXPECT_FALSE(frmGzs->btnRGTEST->isHidden());
    EXPECT_TRUE(frmGzs->btnCancel->isHidden());
}

// Two starts are compared: with no places preset, defaults below the program folder are written to
// the ini; with places preset, those are kept and their folders created.
TEST_F(HostServicesTest, TheMachineIniGetsTheHandoverPlacesAndTheFoldersExist)
{
    RecordingHost& H = StartedHost();
    H.ZeigeGZS();
    // Opened after ZeigeGZS, so that the reads see what the host has written.
    TIniFile Kalvor(KalvorIni());
    const QString Planung = QDir(Tree.ProgramDir()).filePath(QStringLiteral("Planung"));
    EXPECT_EQ(Kalvor.ReadString(QStringLiteral("QUORBEL"), QStringLiteral("Import"), QString()),
              Planung + QStringLiteral("/Planung.imp"));
    EXPECT_EQ(Kalvor.ReadString(QStringLiteral("QUORBEL"), QStringLiteral("Export"), QString()),
              Planung + QStringLiteral("/Planung.exp"));
    EXPECT_EQ(Kalvor.ReadString(QStringLiteral("QUORBEL"), QStringLiteral("Auftrag"), QString()), Planung);
    EXPECT_EQ(Settings.AuftragPfad, Planung);
    EXPECT_TRUE(QDir(Planung).exists());

    Host.reset();
    const QString Elsewhere = Tree.Path(QStringLiteral("aus/auftrag"));
    // The order folder is stored with a trailing slash and expected back without it:
    // "aus/auftrag/" becomes "aus/auftrag". Import names a file, so the folder to be created is
    // its parent, "ein".
    WriteIni(KalvorIni(), {QStringLiteral("[QUORBEL]"), QStringLiteral("Auftrag=") + Elsewhere + QStringLiteral("/"),
                           QStringLiteral("Import=") + Tree.Path(QStringLiteral("ein/p.imp"))});
    StartedHost().ZeigeGZS();
    EXPECT_EQ(Settings.AuftragPfad, Elsewhere);
    EXPECT_TRUE(QDir(Elsewhere).exists());
    EXPECT_TRUE(QDir(Tree.Path(QStringLiteral("ein"))).exists());
    EXPECT_EQ(PlanSitzung->UebergabeImportDatei, Tree.Path(QStringLiteral("ein/p.imp")));
}

// One host goes through five plan screens in a row. Flags and PlanResult carry over from one to
// the next unless a step resets them, so the order of the blocks matters.
TEST_F(HostServicesTest, WhatFollowsThePlanScreen)
{
    RecordingHost& H = StartedHost();
    H.PlanResult = mrOk;
    H.ZeigeGZS();
    // The number in SaveBooking tells save from discard: mrOk gives 1, mrCancel gives 0.
    EXPECT_EQ(H.Calls, QStringList({"ShowPlanScreen", "SaveBooking(1)"}));
    EXPECT_TRUE(H.tblBTZeilen.Active());

    H.Calls.clear();
    H.PlanResult = mrCancel;
    H.CatalogUpdateRequested = true;
    H.ZeigeGZS();
    EXPECT_EQ(H.Calls, QStringList({"ShowPlanScreen", "SaveBooking(0)", "JumboUpdate", "OpenTables"}));

    H.Calls.clear();
    // The catalogue request is taken back by hand, so that the next list shows the maintenance
    // step alone.
    H.CatalogUpdateRequested = false;
    H.MaintenancePending = true;
    H.ZeigeGZS();
    EXPECT_EQ(H.Calls, QStringList({"ShowPlanScreen", "SaveBooking(0)", "RunDataMaintenance", "DatenAssi"}));

    H.Calls.clear();
    // This run has no request left: its two entries in the list below show that the maintenance
    // just done has cleared MaintenancePending.
    H.ZeigeGZS();
    // The session is still there after the screen has closed and is used again by the next call,
    // which is why a request set between the two takes effect.
    PlanSitzung->TabellenreparaturAngefordert = true;
    H.ZeigeGZS();
    EXPECT_EQ(H.Calls, QStringList({"ShowPlanScreen", "SaveBooking(0)", "ShowPlanScreen", "SaveBooking(0)",
                                    "CheckAndReopenDatabase", "Repair", "OpenTables"}));
    // The repair path drops both the form and the session, so pointers to either must not be used
    // after it.
    EXPECT_EQ(frmGzs, nullptr);
    EXPECT_EQ(PlanSitzung, nullptr);
}

// The table repair asked for from the plan screen fails on a damaged table
// and its window says that the program ends: the program ends there with a
// failure code. The tables are not opened again, and no backup of the damaged
// data is offered.
TEST_F(HostServicesTest, ARepairAfterThePlanScreenThatEndsTheProgramOffersNoBackup)
{
    RecordingHost& H = StartedHost();
    bool BackupOffered = false;
    // The hook notes the offer and declines it, so an unwanted backup dialog shows up as a failed
    // expectation instead of a window waiting for an answer.
    TdlgPdxRepairFinishBackup::Execute = [&BackupOffered](TdlgPdxRepairFinishBackup& Dialog) {
        BackupOffered = true;
        Dialog.btnNoo->click();
        return Dialog.result();
    };
    // The session exists by the time the screen shows, so the request can be set here, as a user
    // would make it.
    H.WhilePlanScreenShows = [] { PlanSitzung->TabellenreparaturAngefordert = true; };
    // The damage is done once the repair window is up; the plan screen before it still worked with
    // a readable table. An ASSERT in this lambda leaves the lambda only, and the test goes on.
    H.WhileRepairShows = [this](TdlgPdxRepair& Window) {
        QString File;
        // The table may be spelt in another case on disk, so the real file name is looked up
        // before writing; otherwise a second file could appear beside the table.
        ASSERT_TRUE(FindFileNoCase(DataDir() + QStringLiteral("/TERBESCH.DB"), File));
        WriteFileBytes(File, QByteArray(8192, '\x33'));
        // MatchFixedString ignores case, so the list's spelling does not matter. The size check
        // protects the access to Items[0].
        const QList<QListWidgetItem*> Items = Window.SrcList->findItems(QStringLiteral("TERBESCH.DB"), Qt::MatchFixedString);
        ASSERT_EQ(Items.size(), 1);
        Window.SrcList->setCurrentItem(Items[0]);
        QTest::mouseClick(Window.IncludeBtn, Qt::LeftButton);
        QTest::mouseClick(Window.btnTableVerify, Qt::LeftButton);
    };
    H.ZeigeGZS();
    // "End(1)" directly after "Repair", with no "OpenTables" between or behind, is the proof that
    // the tables stayed closed.
    EXPECT_EQ(H.Calls, QStringList({"ShowPlanScreen", "SaveBooking(0)", "CheckAndReopenDatabase", "Repair", "End(1)"}));
    EXPECT_EQ(H.ExitCode, 1);
    EXPECT_FALSE(BackupOffered);
    ASSERT_FALSE(MsgTexts().isEmpty());
    EXPECT_EQ(MsgTexts().last(), QStringLiteral("Einige Tabellen konnten nicht geöffnet werden und daher") + CR +
                                     QStringLiteral("muss das Programm jetzt beendet und erneut gestartet werden!"));
}

// The screen closed without saving: a failure of the host's step after it
// is told as a failed drop of the changes, never as a failed save the user
// did not ask for, and the rest still runs.
TEST_F(HostServicesTest, AFailedDiscardIsToldAsSuchAndTheRestStillRuns)
{
    RecordingHost& H = StartedHost();
    // The recorded SaveBooking fails with "Schlüsselverletzung.", the reason expected at the end
    // of the message. The catalogue request is there to show that a later step still runs.
    H.FailSaveBooking = true;
    H.CatalogUpdateRequested = true;
    H.ZeigeGZS();
    EXPECT_EQ(H.Calls, QStringList({"ShowPlanScreen", "SaveBooking(0)", "JumboUpdate", "OpenTables"}));
    // The copy left behind is named with the folder the next start clears.
    ASSERT_EQ(MsgTexts().size(), 1);
    // The folder in the middle of the text differs from run to run, so start, folder and end are
    // checked apart.
    const QString Text = MsgTexts().first();
    EXPECT_TRUE(Text.startsWith(QStringLiteral("Die nicht gespeicherten Änderungen der Planung konnten nicht "
                                               "verworfen werden. Sie werden beim nächsten Start aus dem Datenordner ")))
        << Text.toStdString();
    EXPECT_TRUE(Text.contains(QDir::toNativeSeparators(NativePath(Settings.DatenPfad)))) << Text.toStdString();
    EXPECT_TRUE(Text.endsWith(QStringLiteral("was gespeichert war, bleibt unverändert. Der Fehler lautet:") + CR + CR +
                              QStringLiteral("Schlüsselverletzung.")))
        << Text.toStdString();
}

TEST_F(HostServicesTest, ACancelledNewPlanReturnsAtOnce)
{
    RecordingHost& H = StartedHost();
    H.CatalogUpdateRequested = true;
    // The flag is raised while the screen shows and outranks the pending catalogue request:
    // neither SaveBooking nor the jumbo update may follow.
    H.WhilePlanScreenShows = [&H] { H.SkipAfterClose = true; };
    H.ZeigeGZS();
    EXPECT_EQ(H.Calls, QStringList({"ShowPlanScreen"}));
}

// ZeigeGZS is not called, so there is no plan session. A record is left in insert state; if either
// call posted or cancelled it, the state would no longer be dsInsert, and a posted one would
// remain after Cancel.
TEST_F(HostServicesTest, WithoutAPlanSessionSavingOrDiscardingTheVoucherChangesNothing)
{
    RecordingHost& H = StartedHost();
    H.tblBelege.Append();
    H.tblBelege.FieldByName(QStringLiteral("Referenz")).SetAsInteger(7);
    H.SaveBooking(false);
    H.SaveBooking(true);
    EXPECT_EQ(H.tblBelege.State(), dsInsert);
    H.tblBelege.Cancel();
    EXPECT_EQ(H.tblBelege.RecordCount(), 0);
}

TEST_F(HostServicesTest, ExchangeContainersAreImportedBeforeThePlanScreen)
{
    // Both endings are tried, one in capitals, as the case must not matter. The import fails here,
    // is reported, and the plan screen comes up all the same.
    for (const char* File : {"/p/a.svp", "/p/a.SVQ"}) {
        SCOPED_TRACE(File);
        RecordingHost& H = StartedHost({QLatin1String(File)});
        H.ZeigeGZS();
        EXPECT_EQ(H.Calls.mid(0, 2), QStringList({"ImportExchangeFile", "ShowPlanScreen"}));
        EXPECT_EQ(MsgTexts(), QStringList(QStringLiteral("Die Dateien konnten nicht entkomprimiert werden")));
        // The collected messages are emptied for the next pass, which expects exactly one text
        // again.
        TestResponder().Reset();
        Host.reset();
    }
    RecordingHost& H = StartedHost({QStringLiteral("/p/a.svp")});
    H.ImportSucceeds = true;
    H.ZeigeGZS();
    EXPECT_TRUE(SvpImportPending);
}

TEST_F(HostServicesTest, TheCancelCommandEndsAWaitingAutomaticStart)
{
    RecordingHost& H = StartedHost({QStringLiteral("/AUTOSTART")});
    // Sampled inside the wait, because the flags have already changed by the time ZeigeGZS
    // returns.
    bool OthersIgnored = false;
    OnceWaiting(H, [&H, &OthersIgnored] {
        // Both numbers must match and in the right order: 12345 with 54322 fails on the second,
        // and the swapped pair fails too. Only 12345 with 54321 ends the wait.
        H.CancelAutostart(12345, 54322);
        H.CancelAutostart(54321, 12345);
        OthersIgnored = H.AutostartWaiting && !H.AutostartCancelled;
        H.CancelAutostart(12345, 54321);
    });
    H.ZeigeGZS();
    EXPECT_TRUE(OthersIgnored);
    EXPECT_TRUE(H.AutostartCancelled);
    EXPECT_FALSE(H.AutostartWaiting);
    EXPECT_FALSE(H.Calls.contains(QStringLiteral("ShowPlanScreen")));

    // A second start ends the wait and the plan screen shows.
    H.Calls.clear();
    // The same host waits a second time, so the cancel mark of the first wait must have been
    // cleared, or the plan screen would not show.
    OnceWaiting(H, [&H] { H.JXOneInstQuorbelSecondStart(); });
    H.ZeigeGZS();
    EXPECT_FALSE(H.AutostartCancelled);
    EXPECT_TRUE(H.Calls.contains(QStringLiteral("ShowPlanScreen")));

    // Without a wait the command changes nothing.
    H.CancelAutostart(12345, 54321);
    EXPECT_FALSE(H.AutostartCancelled);
}

// A practice system that started the program while it waited hidden used
// to end the wait only: its hand-over was dropped and the plan screen came
// up empty. The second start here is the real program.
TEST_F(HostServicesTest, AHandOverToAWaitingAutomaticStartIsTakenWhenThePlanScreenShows)
{
    RecordingHost& H = StartedHost({QStringLiteral("/AUTOSTART")});
    auto* Guard = new TJXOneInst;   // the host owns it from the wiring on
    Guard->Message = QStringLiteral("Quorbel");
    Guard->Start();
    // This process must hold the guard before the second program starts, or that program would
    // find nobody to hand its parameter to.
    ASSERT_TRUE(Guard->Guarding());
    WireGuard(*Guard, H);
    const QString Fehlt = Tree.Path(QStringLiteral("praxis/fehlt.imp"));
    // Declared outside the hook because destroying a QProcess kills a program that is still
    // running.
    QProcess Second;
    OnceWaiting(H, [&] {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Second.setProcessEnvironment(Env);
        // The real program is expected in the same folder as the test's executable.
        Second.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quorbel"),
                     {QStringLiteral("DIOS:") + Fehlt});
    });
    QStringList SeenWhileShown;
    // The messages are copied while the screen is still up; a look after ZeigeGZS could not tell
    // whether the hand-over was taken in time.
    H.WhilePlanScreenShows = [&] {
        WaitUntil([] { return !MsgTexts().isEmpty(); });
        SeenWhileShown = MsgTexts();
    };
    H.ZeigeGZS();
    // The plan screen's event loop may have seen the second start end
    // already; waiting on an ended process answers false.
    if (Second.state() != QProcess::NotRunning) {
        EXPECT_TRUE(Second.waitForFinished(20000));
    }
    EXPECT_NE(Second.error(), QProcess::FailedToStart);
    EXPECT_EQ(Second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Second.exitCode(), 0);
    EXPECT_TRUE(H.Calls.contains(QStringLiteral("ShowPlanScreen")));
    // The file was never created, so the complaint naming it is the trace that the path arrived.
    // The "DIOS:" prefix has been taken off by then.
    EXPECT_EQ(SeenWhileShown,
              QStringList{QStringLiteral("Die Datenimport-Datei :\r") + Fehlt + QStringLiteral("\rist nicht vorhanden !")});
}

TEST_F(HostServicesTest, TheAutostartEntryFollowsTheSetting)
{
    const QString Entry = Tree.Path(QStringLiteral("xdgconfig/autostart/Quorbel.desktop"));
    EXPECT_EQ(AutostartFileName(), Entry);
    PrepareDataFolder();
    // Blank, quotation marks and dollar sign all need quoting in a desktop entry's Exec line; the
    // validator below would reject a badly quoted one.
    SetExecutableName(Tree.Path(QStringLiteral("pro gramm/\"quorbel\"$")));
    RecordingHost& H = CreateHost({QStringLiteral("/autostart")});
    Settings.RegisterAutostart = true;
    // FormShow brings the entry in line with the setting: it writes the file when the setting is
    // on and removes it when off, as the second call shows.
    H.FormShow();
    SetExecutableName(QString());
    ASSERT_TRUE(QFile::exists(Entry));
    const QString Text = QString::fromUtf8(ReadFileBytes(Entry));
    EXPECT_TRUE(Text.contains(QStringLiteral(" /AUTOSTART\n"))) << Text.toStdString();
    QProcess Validate;
    // The tool has to be installed on the test machine, otherwise waitForFinished answers false
    // and the test stops here.
    Validate.start(QStringLiteral("desktop-file-validate"), {Entry});
    ASSERT_TRUE(Validate.waitForFinished(20000));
    EXPECT_EQ(Validate.exitCode(), 0) << Validate.readAllStandardOutput().toStdString();
    // The parameter was given in small letters, so the title also shows that its case is ignored.
    EXPECT_TRUE(H.windowTitle().endsWith(QStringLiteral(" [Autostart]")));

    Settings.RegisterAutostart = false;
    H.FormShow();
    EXPECT_FALSE(QFile::exists(Entry));
}

// Two triggers are played through: a delivered GzsJumboRelease higher than the installed one calls
// the first assistant, and a missing Gesetz entry calls the second. A result of 0 means neither
// was needed.
TEST_F(HostServicesTest, UpdateAssistants)
{
    RecordingHost& H = StartedHost();
    // Applied changes and equal releases: nothing to do.
    WriteVersion(DataDir(), {QStringLiteral("[ASSISTENT]"), QStringLiteral("Gesetz0502=1"),
                             QStringLiteral("Gesetz0412=1"), QStringLiteral("GzsJumboRelease=12")});
    QDir().mkpath(DataDir() + QStringLiteral("/NeueGzsDb"));
    WriteVersion(DataDir() + QStringLiteral("/NeueGzsDb"), {QStringLiteral("[ASSISTENT]"), QStringLiteral("GzsJumboRelease=12")});
    EXPECT_EQ(H.RunUpdateAssistants(), 0);
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants"}));

    // A newer delivered catalogue is offered; cancelled, it stays offered.
    H.Calls.clear();
    // Delivered 13 against installed 12 makes the offer. After Cancel the installed number must
    // still read 12, or the catalogue would not be offered again; OK raises it to 13.
    WriteVersion(DataDir() + QStringLiteral("/NeueGzsDb"), {QStringLiteral("[ASSISTENT]"), QStringLiteral("GzsJumboRelease=13")});
    EXPECT_EQ(H.RunUpdateAssistants(), mrCancel);
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "UpdateAssi1"}));
    TIniFile Installed(DataDir() + QStringLiteral("/_Version.ini"));
    EXPECT_EQ(Installed.ReadInteger(QStringLiteral("ASSISTENT"), QStringLiteral("GzsJumboRelease"), 0), 12);
    H.Assi1Result = mrOk;
    EXPECT_EQ(H.RunUpdateAssistants(), mrOk);
    EXPECT_EQ(TIniFile(DataDir() + QStringLiteral("/_Version.ini"))
                  .ReadInteger(QStringLiteral("ASSISTENT"), QStringLiteral("GzsJumboRelease"), 0),
              13);

    // Statutory changes: OK records them, Cancel keeps what was.
    WriteVersion(DataDir(), {QStringLiteral("[ASSISTENT]"), QStringLiteral("Gesetz0502=1"), QStringLiteral("GzsJumboRelease=13")});
    // Both releases stand at 13 now and Gesetz0412 is missing, so the second assistant is the one
    // that runs.
    H.Calls.clear();
    EXPECT_EQ(H.RunUpdateAssistants(), mrCancel);
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "UpdateAssi2"}));
    TIniFile After(DataDir() + QStringLiteral("/_Version.ini"));
    EXPECT_TRUE(After.ReadBool(QStringLiteral("ASSISTENT"), QStringLiteral("Gesetz0502"), false));
    EXPECT_FALSE(After.ReadBool(QStringLiteral("ASSISTENT"), QStringLiteral("Gesetz0412"), false));
    // A finished assistant records both changes, so the next start asks nothing.
    H.Assi2Result = mrOk;
    H.Calls.clear();
    EXPECT_EQ(H.RunUpdateAssistants(), mrOk);
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants", "UpdateAssi2"}));
    for (const char* Key : {"Gesetz0502", "Gesetz0412"})
        EXPECT_TRUE(TIniFile(DataDir() + QStringLiteral("/_Version.ini"))
                        .ReadBool(QStringLiteral("ASSISTENT"), QLatin1String(Key), false))
            << Key;
    H.Calls.clear();
    EXPECT_EQ(H.RunUpdateAssistants(), 0);
    EXPECT_EQ(H.Calls, QStringList({"RunUpdateAssistants"}));
    WriteVersion(DataDir(), {QStringLiteral("[ASSISTENT]"), QStringLiteral("Gesetz0502=1"), QStringLiteral("GzsJumboRelease=13")});
    // An abort is not passed through as mrAbort but turned into UpdateAssistantsAborted, which the
    // caller can tell from a mere Cancel.
    H.Assi2Result = mrAbort;
    EXPECT_EQ(H.RunUpdateAssistants(), UpdateAssistantsAborted);
}

TEST_F(HostServicesTest, AMaintenanceRequestWhosePackageVanishedStaysPending)
{
    RecordingHost& H = StartedHost();
    H.MaintenancePending = true;
    // The path is set but no file is made, so the call returns before the assistant runs and
    // leaves the request for a later try.
    H.MaintenanceFile = Tree.Path(QStringLiteral("weg.dpj"));
    H.RunDataMaintenance();
    EXPECT_EQ(H.Calls, QStringList({"RunDataMaintenance"}));
    EXPECT_TRUE(H.MaintenancePending);

    // A changed data folder is checked without questions.
    WriteFileBytes(H.MaintenanceFile, "x");
    H.MaintenanceLab = QStringLiteral("3");
    H.DatenAssiResult = 5;
    H.RunDataMaintenance();
    // "RunDataMaintenance" stands twice because Calls was not cleared after the first attempt.
    // "RepairUnattended" instead of "Repair" shows that the check ran without questions.
    EXPECT_EQ(H.Calls, QStringList({"RunDataMaintenance", "RunDataMaintenance", "DatenAssi", "CheckAndReopenDatabase",
                                    "RepairUnattended", "OpenTables"}));
    EXPECT_FALSE(H.MaintenancePending);
    EXPECT_TRUE(H.MaintenanceLab.isEmpty());
    // The unattended mode holds for this one check; left on, a later repair asked for by the user
    // would run without questions too.
    EXPECT_FALSE(H.UnattendedCheck);
}

// Outside the start a table that still fails after the check ends the
// program at once, naming what failed; a failure without a table is named by
// its reason, never by a made-up name.
TEST_F(HostServicesTest, TablesThatStillFailAfterTheCheckEndTheProgram)
{
    RecordingHost& H = StartedHost();
    // The failure comes from the catalogue module and not from a table, so its reason,
    // "Zusatzmodul fehlt.", takes the place of a table name in the last message.
    H.FailCatalogModule = true;
    H.UnattendedCheck = true;
    EXPECT_FALSE(H.CheckAndReopenDatabase());
    EXPECT_EQ(H.ExitCode, 1);
    // The unattended check tells the network users first and ends with its own message.
    EXPECT_EQ(MsgTexts(), QStringList({QStringLiteral("Alle Benutzer in einem Netzwerk müssen das Programm verlassen "
                                                      "haben !\rBitte die Enter Taste drücken um fortzufahren."),
                                       QStringLiteral("Die Überprüfung der Tabellen ist abgeschlossen"),
                                       QStringLiteral("Einige Tabellen konnten nicht geöffnet werden!") + CR +
                                      QStringLiteral("Tabelle <Zusatzmodul fehlt.>") + CR +
                                      QStringLiteral("Das Programm wird jetzt beendet!") + CR +
                                      QStringLiteral("Bitte versuchen Sie dann, es erneut zu starten.")}));
    // The database must be closed as well when the program ends this way.
    EXPECT_FALSE(H.dbDental.Connected());
}
