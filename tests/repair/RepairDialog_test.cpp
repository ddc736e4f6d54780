// The repair window's lists, its work protocol around the lock table, the
// laboratory pass and its closing.
#include "tests/repair/RepairFixture.h"

#include "core/CreateDB.h"
#include "core/StartupChecks.h"
#include "core/TExclusiveAccess.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/TIniFile.h"
#include "repair/ParadoxTakeover.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"
#include "tests/support/ParadoxWriter.h"
#include "tests/support/RenderCheck.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Ends the test program when a step does not end in time, so a hang fails
// at once with its name rather than at the run's time limit.
class HangGuard {
public:
    // The watching thread starts in the initializer and waits beside the guarded step, which runs
    // in the thread that made the guard.
    HangGuard(int Seconds, const char* What)
        : Watch([this, Seconds, What] {
              std::unique_lock<std::mutex> Lock(Mutex);
              // The predicate is tested before the first wait and after each wake-up, so a step
              // that ended before the thread got here is seen, and a spurious wake-up does not
              // count as the end. False comes back only when the time is up and Finished is still
              // unset.
              if (!Woken.wait_for(Lock, std::chrono::seconds(Seconds), [this] { return Finished; })) {
                  std::fprintf(stderr, "%s did not end within %d s\n", What, Seconds);
                  // The guarded thread is still stuck, so an orderly exit could hang as well;
                  // _Exit runs no destructors and no exit handlers.
                  std::_Exit(1);
              }
          })
    {
    }
    ~HangGuard()
    {
        {
            // Finished is set under the mutex, so the change cannot fall between the watcher's
            // test of the predicate and its going to sleep, where the notification would be lost.
            std::lock_guard<std::mutex> Lock(Mutex);
            Finished = true;
        }
        Woken.notify_all();
        // A std::thread destroyed while still joinable ends the program through std::terminate,
        // and the watcher uses the members until it returns.
        Watch.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::mutex Mutex;
    std::condition_variable Woken;
    bool Finished = false;
    // Must stay the last member: members are initialized in the order of their declaration, and
    // the thread uses Mutex, Woken and Finished as soon as it starts.
    std::thread Watch;
};

// A station that starts the program on the data folder it is given:
// "start" runs the start check and then holds the lock table shared, as a
// running station does; "close" ends its run. Answers "ok" or "refused".
QUORBEL_CHILD_ENTRY(StartingStation)
{
    // The station is a process of its own with its own session, so its lock meets the window's as
    // that of another computer program would, not as a second table of the same session.
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Args.value(0));
    TTable tblZugriff(&Session);
    tblZugriff.SetDatabaseName(QStringLiteral("Daruze"));
    tblZugriff.SetTableName(LockTableName);
    // Said once the table object is set up but before it is opened, so a station that is merely
    // ready holds no lock yet.
    ChildSay(QStringLiteral("ready"));
    // An empty line ends the loop and the child with it.
    for (QString Line = ChildHear(); !Line.isEmpty(); Line = ChildHear()) {
        bool Ok = true;
        try {
            if (Line == QLatin1String("start")) {
                // A refused start leaves the table closed. After a granted one it stays open until
                // "close", so the lock outlasts the command.
                Ok = CheckExclusiveAccess(tblZugriff, true);
                if (Ok) {
                    tblZugriff.Exclusive = false;
                    tblZugriff.Open();
                }
            } else if (Line == QLatin1String("close")) {
                tblZugriff.Close();
            }
        } catch (const std::exception&) {
            Ok = false;
        }
        // Each command gets exactly one answer line, and an exception counts as a refusal. Ask
        // relies on this pairing: a command without an answer would shift every later one.
        ChildSay(Ok ? QStringLiteral("ok") : QStringLiteral("refused"));
    }
    return 0;
}

// Alphabetically as the user's locale orders names: "R_MAHNST.DB" before "RABATT.DB".
void SortAsTheListShows(QStringList& Names)
{
    // A plain comparison goes by character code, where "_" (0x5F) comes after "A" (0x41) and would
    // put "RABATT.DB" before "R_MAHNST.DB".
    std::sort(Names.begin(), Names.end(),
              [](const QString& A, const QString& B) { return QString::localeAwareCompare(A, B) < 0; });
}

// Adds to the repair fixture a second station in a child process, a view of the window's controls
// by name, and a data folder with laboratories. The station is a member, so it lasts through the
// whole test and can be asked before, during and after a run.
class RepairDialog : public RepairTest {
protected:
    void StartStation()
    {
        // ASSERT_TRUE returns from the function it stands in, which therefore has to be void.
        ASSERT_TRUE(Other.Start(QStringLiteral("StartingStation"), {Tree.DataDir()}));
        ASSERT_TRUE(Other.WaitForLine(QStringLiteral("ready"), 20000)) << Other.StandardError().toStdString();
    }
    // Sends one command and waits up to 10 seconds for its answer. It blocks the calling thread,
    // so when it is called from a status message the run stands still until the station has
    // answered.
    QString Ask(const QString& Command)
    {
        Other.WriteLine(Command);
        return Other.ReadLine(10000);
    }

    // The controls the work protocol switches, by name.
    std::map<QString, QWidget*> Switched() const
    {
        // The map sorts by character code, capitals before small letters, and Enabled returns its
        // names in this order. Expected lists have to follow it: "IncAllBtn" stands before
        // "IncludeBtn" because "A" comes before "l", and both stand before "btnBackup".
        return {{"IncludeBtn", Dlg->IncludeBtn},       {"IncAllBtn", Dlg->IncAllBtn},
                {"ExcludeBtn", Dlg->ExcludeBtn},       {"ExAllBtn", Dlg->ExAllBtn},
                {"btnTableVerify", Dlg->btnTableVerify}, {"btnTableRepair", Dlg->btnTableRepair},
                {"btnTableCreate", Dlg->btnTableCreate}, {"btnIndexCreate", Dlg->btnIndexCreate},
                {"btnExtRepair", Dlg->btnExtRepair},   {"btnDelTempTables", Dlg->btnDelTempTables},
                {"btnBackup", Dlg->btnBackup},         {"btnManuRestore", Dlg->btnManuRestore},
                {"btnAutoRestore", Dlg->btnAutoRestore}, {"btnCancel", Dlg->btnCancel},
                {"btnHelp", Dlg->btnHelp},             {"chbCheckConsist", Dlg->chbCheckConsist},
                {"btnFinishRestore", Dlg->btnFinishRestore}, {"chbFinishRestore", Dlg->chbFinishRestore}};
    }
    QStringList Enabled() const
    {
        // isEnabled is also false for a control whose parent is disabled, so the names are those
        // the user can really operate.
        QStringList Names;
        for (const auto& [Name, Control] : Switched())
            if (Control->isEnabled())
                Names << Name;
        return Names;
    }

    void AddLaboratory(const QString& Nummer)
    {
        TTable Adressen(&Session);
        Adressen.SetDatabaseName(QStringLiteral("Daruze"));
        Adressen.SetTableName(QStringLiteral("ADRESSEN.DB"));
        Adressen.Open();
        Adressen.Append();
        Adressen.FieldByName(QStringLiteral("Typ")).SetAsInteger(19);
        Adressen.FieldByName(QStringLiteral("Nummer")).SetAsString(Nummer);
        Adressen.Post();
        Adressen.Close();
    }

    // Laboratories "3" and "7" beside the home laboratory; only Labor3/
    // exists on disk, with its own catalogue tables.
    void TwoLaboratoriesOneFolder()
    {
        Settings.MehrLaborModus = true;
        BuildCatalogTableList();
        AddLaboratory(QString());
        AddLaboratory(QStringLiteral("3"));
        AddLaboratory(QStringLiteral("7"));
        const QString Labor3 = JoinPathText(QStringLiteral("Labor3"));
        ASSERT_TRUE(QDir().mkpath(Labor3));
        // A session of its own keeps the second database apart from the fixture's, which stays on
        // the data folder.
        TSession Own;
        TDatabase Lab(&Own);
        Lab.SetDatabaseName(QStringLiteral("Lab"));
        Lab.SetDirectory(Labor3);
        Lab.Open();
        CreateMissingTables(Lab);
        Lab.Close();
        // The row counts differ on purpose: a status line with 2 records speaks of the data
        // folder, one with 1 of Labor3.
        FillArticles(Tree.DataDir(), 2);
        FillArticles(Labor3, 1);
    }
    QString JoinPathText(const QString& Name) const { return Tree.DataDir() + QLatin1Char('/') + Name; }

    ChildProcess Other;
};

TEST_F(RepairDialog, OpensWithEveryTableOfTheSchemaSortedAndNothingPicked)
{
    OpenDialog();
    QStringList Expected;
    FillTableNameList(Expected);
    SortAsTheListShows(Expected);
    // Compares the order too, so both lists need the same locale-aware sorting.
    EXPECT_EQ(Entries(Dlg->SrcList), Expected);
    EXPECT_TRUE(Entries(Dlg->DstList).isEmpty());
    EXPECT_EQ(Dlg->windowTitle(), QStringLiteral("Tabellen-Reparatur"));
    EXPECT_EQ(Dlg->size(), QSize(666, 473));
    EXPECT_EQ(Dlg->btnTableRepair->toolTip(), QStringLiteral("Tabellenreparatur"));
    EXPECT_EQ(Dlg->btnTableRepair->statusTip(),
              QStringLiteral("repariert alle angewählten Tabellen mit den aktuellen Parametern"));
    EXPECT_TRUE(Dlg->Panel2->isHidden());
    // Nothing picked: no table operation, no way back; restores without their folders stay off.
    EXPECT_EQ(Enabled(), QStringList({"IncAllBtn", "IncludeBtn", "btnBackup", "btnCancel", "btnDelTempTables",
                                      "btnExtRepair", "btnFinishRestore", "btnHelp", "chbCheckConsist",
                                      "chbFinishRestore"}));
}

TEST_F(RepairDialog, TheMoveButtonsCarryTheHighlightedEntriesAndKeepTheCursorInPlace)
{
    OpenDialog();
    const QStringList Source = Entries(Dlg->SrcList);
    // Three entries highlighted at once are taken from the last one up.
    for (int Row : {2, 4, 5})
        Dlg->SrcList->item(Row)->setSelected(true);
    // Rows 2, 4 and 5 leave the list from the last one up, so taking one out does not move those
    // still to be taken.
    Dlg->IncludeBtnClick();
    EXPECT_EQ(Entries(Dlg->DstList), QStringList({Source[5], Source[4], Source[2]}));
    // The source list highlights the entry now standing where the first one stood.
    EXPECT_EQ(Dlg->SrcList->selectedItems().size(), 1);
    // With rows 2, 4 and 5 gone, row 2 holds what was row 3 before.
    EXPECT_EQ(Dlg->SrcList->selectedItems().value(0)->text(), Source[3]);
    EXPECT_TRUE(Dlg->ExcludeBtn->isEnabled());

    // Back again: the sorted list takes them in its order; the last entry
    // stays highlighted when the first highlighted one was past the end.
    Dlg->DstList->item(2)->setSelected(true);
    // The selection holds Source[5], Source[4], Source[2]. Taking out row 2 leaves two entries, so
    // row 2 is past the end and the highlight falls back to row 1, Source[4].
    Dlg->ExcludeBtnClick();
    EXPECT_EQ(Entries(Dlg->DstList), QStringList({Source[5], Source[4]}));
    EXPECT_EQ(Dlg->DstList->selectedItems().value(0)->text(), Source[4]);
    Dlg->ExcAllBtnClick();
    EXPECT_EQ(Entries(Dlg->SrcList), Source);
    EXPECT_FALSE(Dlg->ExcludeBtn->isEnabled());
    EXPECT_FALSE(Dlg->btnTableRepair->isEnabled());

    // The moves before left a highlight in the source list; without clearing it the double click
    // could carry more than the first entry.
    Dlg->SrcList->clearSelection();
    Dlg->SrcList->item(0)->setSelected(true);
    Dlg->SrcListDblClick();
    EXPECT_EQ(Entries(Dlg->DstList), QStringList{Source[0]});
}

TEST_F(RepairDialog, EndWorkEnablesByTheListsAndTheTwoBackupFolders)
{
    OpenDialog();
    Pick({QStringLiteral("ARTIKEL.DB")});
    // The suffix is joined without a slash, so the backup folder stands beside the data folder and
    // not in it.
    ASSERT_TRUE(QDir().mkpath(Tree.DataDir() + QStringLiteral("_BackupManu")));
    // Called without a BeginWork before it: EndWork works out the states anew from the lists and
    // from the folders found on disk. At this point only the manual backup's folder exists.
    Dlg->EndWork();
    EXPECT_TRUE(Dlg->btnManuRestore->isEnabled());
    EXPECT_FALSE(Dlg->btnAutoRestore->isEnabled());
    for (const char* Name : {"ExcludeBtn", "ExAllBtn", "btnTableVerify", "btnTableRepair", "btnTableCreate",
                             "btnIndexCreate"})
        EXPECT_TRUE(Enabled().contains(QLatin1String(Name))) << Name;

    ASSERT_TRUE(QDir().mkpath(Tree.DataDir() + QStringLiteral("_BackupAuto")));
    // No EndWork follows here, yet btnAutoRestore comes on: moving entries also looks for the
    // backup folders again.
    Dlg->IncAllBtnClick();
    EXPECT_TRUE(Dlg->SrcList->count() == 0);
    EXPECT_FALSE(Dlg->IncludeBtn->isEnabled());
    EXPECT_FALSE(Dlg->IncAllBtn->isEnabled());
    EXPECT_TRUE(Dlg->btnAutoRestore->isEnabled());
}

TEST_F(RepairDialog, BeginWorkDisablesEveryControlThatCouldStartASecondOperation)
{
    OpenDialog();
    // Picking a table enables the table operations first; with an empty selection they would be
    // off anyway and the check below would say nothing about BeginWork.
    Pick({QStringLiteral("ARTIKEL.DB")});
    ASSERT_TRUE(Dlg->BeginWork());
    EXPECT_TRUE(Enabled().isEmpty()) << Enabled().join(u',').toStdString();
    EXPECT_TRUE(Dlg->Busy);
    Dlg->EndWork();
    EXPECT_FALSE(Dlg->Busy);
    EXPECT_TRUE(Dlg->btnTableRepair->isEnabled());
    // The host's lock table is open shared again, as before the work.
    EXPECT_TRUE(tblZugriff.Active());
    EXPECT_FALSE(tblZugriff.Exclusive);
}

TEST_F(RepairDialog, WhileTheWindowWorksNoStationStartsAndAfterEndWorkOneDoes)
{
    OpenDialog();
    // The station is running but has opened nothing yet, so BeginWork still gets the lock.
    StartStation();
    ASSERT_TRUE(Dlg->BeginWork());
    // The same station is refused now and admitted after EndWork, so the window's lock alone makes
    // the difference.
    EXPECT_EQ(Ask(QStringLiteral("start")), QStringLiteral("refused"));
    Dlg->EndWork();
    EXPECT_EQ(Ask(QStringLiteral("start")), QStringLiteral("ok"));
    ExpectNothingAsked();
}

// The check alone kept no lock: a station starting between the check and the
// work then worked on tables being rebuilt. The work now takes the lock
// itself and does not begin while a station has started.
TEST_F(RepairDialog, AStationThatStartedAfterTheCheckKeepsTheWorkFromBeginning)
{
    OpenDialog();
    FillArticles(Tree.DataDir(), 3);
    const QStringList Before = Rows(QStringLiteral("ARTIKEL.DB"));
    Pick({QStringLiteral("ARTIKEL.DB")});
    // The check finds nobody, and the station starts only afterwards. This is the gap in which
    // BeginWork has to find out for itself that it is no longer alone.
    ASSERT_TRUE(CheckExclusiveAccess(tblZugriff, false));
    StartStation();
    ASSERT_EQ(Ask(QStringLiteral("start")), QStringLiteral("ok"));
    EXPECT_FALSE(Dlg->BeginWork());
    EXPECT_FALSE(Dlg->Busy);
    EXPECT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts().value(0).startsWith(QStringLiteral("Es befinden sich noch andere Benutzer im Programm.")));

    // The same through the button: the run refuses and leaves everything as it was.
    TestResponder().Reset();
    // The responder was reset, so the one message counted next belongs to this click. The
    // selection, the rows and the empty status lines together show that the run stopped before its
    // first table.
    Dlg->btnTableRepair->Click();
    EXPECT_EQ(MsgTexts().size(), 1);
    EXPECT_EQ(Entries(Dlg->DstList), QStringList{QStringLiteral("ARTIKEL.DB")});
    EXPECT_EQ(Rows(QStringLiteral("ARTIKEL.DB")), Before);
    EXPECT_TRUE(StatusLines.isEmpty());
}

TEST_F(RepairDialog, EntriesHighlightedInTheSelectionDoNotChangeTheOrderAndAllReturnSorted)
{
    OpenDialog();
    // Deliberately not in alphabetical order, so a run in picked order can be told from one in
    // sorted order.
    const QStringList Picked{QStringLiteral("ZAARTIKEL.DB"), QStringLiteral("ARTIKEL.DB"), QStringLiteral("BUCHUNG.DB")};
    Pick(Picked);
    const QStringList SourceBefore = Entries(Dlg->SrcList);
    // Highlighted from the bottom up and without the first entry, so a run that followed the
    // highlight would give another order or leave out a table.
    Dlg->DstList->item(2)->setSelected(true);
    Dlg->DstList->item(1)->setSelected(true);
    Dlg->btnTableRepair->Click();
    QStringList Order;
    // Takes the table name out of the line: from "Tabelle [ARTIKEL.DB mit 2 Datensätzen] wird
    // repariert." the part after "[" begins "ARTIKEL.DB mit", and its first word is "ARTIKEL.DB".
    for (const QString& Line : StatusLines)
        if (Line.endsWith(QStringLiteral("wird repariert.")))
            Order << Line.section(u'[', 1).section(u' ', 0, 0);
    EXPECT_EQ(Order, Picked);
    EXPECT_TRUE(Entries(Dlg->DstList).isEmpty());
    QStringList All = SourceBefore + Picked;
    // The repaired tables go back to the source list at their sorted places, not at its end.
    SortAsTheListShows(All);
    EXPECT_EQ(Entries(Dlg->SrcList), All);
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Alle (3) angewählten Tabellen wurden repariert"));
    EXPECT_TRUE(Dlg->Panel2->isHidden());
    EXPECT_FALSE(Dlg->Busy);
}

TEST_F(RepairDialog, OneLaboratoryOrNoneGivesNoFolderListAndAnEmptyNumberAddsNoFolder)
{
    Settings.MehrLaborModus = true;
    OpenDialog();
    EXPECT_FALSE(Dlg->LabFolders.has_value());
    // Each state of the address table gets a new window, since the folder list is looked at right
    // after opening.
    Dlg.reset();
    AddLaboratory(QStringLiteral("3"));
    OpenDialog();
    EXPECT_FALSE(Dlg->LabFolders.has_value());
    Dlg.reset();
    AddLaboratory(QString());
    AddLaboratory(QStringLiteral("7"));
    OpenDialog();
    ASSERT_TRUE(Dlg->LabFolders.has_value());
    QStringList Folders = *Dlg->LabFolders;
    // The order of the folders is not part of the rule, so it is levelled out before comparing.
    Folders.sort();
    // Three laboratories give two folders, as the one without a number adds none. The list goes by
    // the address rows alone: this test makes neither folder on disk.
    EXPECT_EQ(Folders, QStringList({"Labor3", "Labor7"}));
}

// The laboratory pass disconnects the window's database to point it at each
// folder; a lock table on that database was closed with it, and stations
// could start in the middle of the run. The lock is now held on a database
// the pass does not touch, whichever lock table the window holds.
TEST_F(RepairDialog, ACatalogueTableIsRepairedInTheDataFolderAndInEveryLaboratoryFolderOnDiskWhileNoStationStarts)
{
    TwoLaboratoriesOneFolder();
    StartStation();
    for (bool HostsLockTable : {true, false}) {
        SCOPED_TRACE(HostsLockTable ? "the host's lock table" : "the window's own lock table");
        // Both rounds write to the same list, and the lines of the first would otherwise be
        // counted in the second.
        StatusLines.clear();
        OpenDialog();
        if (!HostsLockTable) {
            // The host closes its databases, and so its lock table, before the window opens.
            tblZugriff.Close();
            // Without a lock table from the host the window has to take the lock through one of
            // its own, and the station must be refused just the same.
            Dlg->LockTable = nullptr;
        }
        // The connection below holds this list by reference and ends with the window's status bar,
        // so the window is reset at the end of the round, before the list goes.
        QStringList StationAnswers;
        // The slot runs inside the repair, at the moment it reports the Labor3 table. The station
        // thus asks while the window's database points at the laboratory folder, the point where
        // the lock matters.
        QObject::connect(Dlg->sb, &QStatusBar::messageChanged, [&](const QString& Text) {
            if (Text.startsWith(QStringLiteral("Tabelle (Labor3)")))
                StationAnswers << Ask(QStringLiteral("start"));
        });
        Pick({QStringLiteral("ARTIKEL.DB"), QStringLiteral("BUCHUNG.DB")});
        Dlg->btnTableRepair->Click();
        QStringList Repairing;
        for (const QString& Line : StatusLines)
            if (Line.endsWith(QStringLiteral("wird repariert.")))
                Repairing << Line;
        // ARTIKEL.DB is a catalogue table and is done again in Labor3 straight after the data
        // folder; BUCHUNG.DB is not and appears once. Laboratory 7 has no folder on disk and gives
        // no line.
        EXPECT_EQ(Repairing, QStringList({"Tabelle [ARTIKEL.DB mit 2 Datensätzen] wird repariert.",
                                          "Tabelle (Labor3) [ARTIKEL.DB mit 1 Datensätzen] wird repariert.",
                                          "Tabelle [BUCHUNG.DB mit 0 Datensätzen] wird repariert."}));
        EXPECT_EQ(StationAnswers, QStringList{QStringLiteral("refused")});
        EXPECT_EQ(StatusLines.last(), QStringLiteral("Alle (2) angewählten Tabellen wurden repariert"));
        // The pass has to turn the database back to the data folder, or the next table, and
        // whatever the window does later, would work in Labor3.
        EXPECT_EQ(Repair.Directory(), Tree.DataDir());
        EXPECT_EQ(Dlg->CurrentDataPath, Tree.DataDir());
        EXPECT_FALSE(Dlg->LabPass);
        ExpectNothingAsked();
        Dlg.reset();
        // After the run the station starts; it ends again for the next case.
        EXPECT_EQ(Ask(QStringLiteral("start")), QStringLiteral("ok"));
        // The station's shared lock would otherwise keep the second round's work from beginning.
        EXPECT_EQ(Ask(QStringLiteral("close")), QStringLiteral("ok"));
    }
}

TEST_F(RepairDialog, DaruzePointsAtTheDataFolderAgainWhenTheLaboratoryStepRaised)
{
    TwoLaboratoriesOneFolder();
    TSession Own;
    TDatabase Lab(&Own);
    Lab.SetDatabaseName(QStringLiteral("Lab"));
    Lab.SetDirectory(JoinPathText(QStringLiteral("Labor3")));
    // ARTIKEL.DB is still listed for the laboratory but cannot be opened there, so the step fails
    // after the database was pointed at Labor3.
    Lab.DeleteTable(QStringLiteral("ARTIKEL.DB"));
    Lab.Close();
    OpenDialog();
    Pick({QStringLiteral("ARTIKEL.DB")});
    Dlg->btnTableRepair->Click();
    EXPECT_EQ(MsgTexts().size(), 1);  // the open error of the missing laboratory table
    // The way back must hold on the failing path too: the folder, the busy state, the progress
    // panel and the host's lock table are all as they were before the run.
    EXPECT_EQ(Repair.Directory(), Tree.DataDir());
    EXPECT_EQ(Dlg->CurrentDataPath, Tree.DataDir());
    EXPECT_FALSE(Dlg->Busy);
    EXPECT_TRUE(Dlg->Panel2->isHidden());
    EXPECT_TRUE(tblZugriff.Active());
}

TEST_F(RepairDialog, ClosingAfterAFailedTableShowsTheRestartMessageAndEndsTheProgram)
{
    struct Case {
        const char* Name;
        bool TableFailed, RestartRequired;
        const char* Message;
    } Cases[] = {
        {"failed table", true, false, "Einige Tabellen konnten nicht geöffnet werden und daher"},
        {"restart required", false, true, "Um eine korrekte Initialisierung zu gewährleisten,"},
        {"nothing", false, false, nullptr},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The rounds share the responder and the ProgramEnds counter; both start from zero so that
        // a message or an end of the round before is not counted again.
        TestResponder().Reset();
        ProgramEnds = 0;
        OpenDialog();
        Dlg->TableFailed = C.TableFailed;
        Dlg->RestartRequired = C.RestartRequired;
        Dlg->chbFinishRestore->setChecked(false);
        Dlg->btnCancelClick();
        if (C.Message) {
            EXPECT_EQ(Dlg->ModalResult(), mrCancel);  // closed: a close ends it as a cancel does
            ASSERT_EQ(MsgTexts().size(), 1);
            EXPECT_TRUE(MsgTexts()[0].startsWith(QString::fromUtf8(C.Message)));
            // The cancel button alone leads to the message and the program's end; no separate call
            // of FormClose is needed in this branch.
            EXPECT_EQ(ProgramEnds, 1);
        } else {
            EXPECT_EQ(Dlg->ModalResult(), mrCancel);
            // Called directly, so the closing step itself is shown to ask nothing and to leave the
            // program running when no table failed and no restart is due.
            Dlg->FormClose();
            ExpectNothingAsked();
            EXPECT_EQ(ProgramEnds, 0);
        }
        TIniFile Ini(Tree.ProgramDir() + QStringLiteral("/Daruze.ini"));
        // Read with true as the default while the box was unchecked, so an entry that closing did
        // not write fails the check as well.
        EXPECT_FALSE(Ini.ReadBool(QStringLiteral("Vorgaben"), QStringLiteral("FinBackAsk"), true));
        EXPECT_EQ(Ini.ReadString(QStringLiteral("Vorgaben"), QStringLiteral("FinBackPath"), QString()),
                  Tree.DataDir() + QStringLiteral("_BackupFinish"));
        Dlg.reset();
    }
}

TEST_F(RepairDialog, HelpOpensTheTopicTheHostGaveTheWindow)
{
    OpenDialog();
    EXPECT_EQ(Dlg->HelpContext, 128);
    // A value other than the one the window opened with, so the click has to read the field at
    // that moment rather than a number fixed in the window.
    Dlg->HelpContext = 43;
    QList<int> Opened;
    SetMsgHelpHandler([&Opened](int Context) { Opened << Context; });
    Dlg->btnHelp->Click();
    // The handler is global and holds Opened by reference; it has to go before the list does.
    SetMsgHelpHandler(nullptr);
    EXPECT_EQ(Opened, QList<int>{43});
}

TEST_F(RepairDialog, TheEnginesProgressShowsThePercentageOrTheText)
{
    OpenDialog();
    struct Case {
        int Percent;
        const char* Text;
        const char* Shown;
    } Cases[] = {
        {37, "Tabelle ARTIKEL.DB wird geprüft", "37 % bearbeitet"},
        {0, "Tabelle ARTIKEL.DB wird geprüft", "Tabelle ARTIKEL.DB wird geprüft"},
        {-1, "", ""},
    };
    // Above zero the percentage replaces the text: 37 gives "37 % bearbeitet". At 0 and below the
    // text itself is shown, and an empty one clears the label. Cancel must come back unchanged,
    // since reporting progress is no request to stop.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Percent);
        bool Cancel = false;
        Dlg->RestructureProgress(C.Percent, QString::fromUtf8(C.Text), Cancel);
        EXPECT_EQ(Dlg->lblPath->text(), QString::fromUtf8(C.Shown));
        EXPECT_FALSE(Cancel);
    }
}

// Esc during a run ended the dialog while the run went on: the host became
// usable with its tables released mid-restructure.
TEST_F(RepairDialog, EscAndCloseDuringARunLeaveTheDialogOpenUntilTheRunEnds)
{
    OpenDialog();
    // The key press and the checks of isVisible need a window that is really shown.
    Dlg->show();
    Pick({QStringLiteral("ARTIKEL.DB"), QStringLiteral("BUCHUNG.DB")});
    int Tried = 0;
    QObject::connect(Dlg->sb, &QStatusBar::messageChanged, Dlg.get(), [&](const QString& Text) {
        // Waits for the first message with text while the run is on; the message after the run
        // must not trigger the attempt, as Esc may close the window then.
        if (Text.isEmpty() || !Dlg->Busy || Tried > 0)
            return;
        // Counted before the key is sent, so a status message caused by Esc or by close cannot
        // start the attempt again from within itself.
        ++Tried;
        QTest::keyClick(Dlg.get(), Qt::Key_Escape);
        Dlg->close();
        EXPECT_TRUE(Dlg->isVisible());
    });
    Dlg->btnTableRepair->Click();
    // Without this the test would pass even if no message had come and neither Esc nor close had
    // been tried.
    ASSERT_EQ(Tried, 1);
    EXPECT_TRUE(Dlg->isVisible());
    EXPECT_EQ(Dlg->result(), 0);
    EXPECT_TRUE(Entries(Dlg->DstList).isEmpty()) << "the run went through to its end";
    EXPECT_TRUE(Dlg->btnCancel->isEnabled());
    // Idle again, Esc ends the dialog as before.
    QTest::keyClick(Dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(Dlg->isVisible());
}

TEST_F(RepairDialog, APictureOfTheWindowIdleAndDuringARunIsSavedForReview)
{
    OpenDialog();
    Dlg->show();
    Pick({QStringLiteral("ARTIKEL.DB"), QStringLiteral("BELEG2.DB"), QStringLiteral("BUCHUNG.DB")});
    const QString Idle = RenderCheck::SaveForReview(RenderCheck::Render(*Dlg, Dlg->palette().window().color()), QStringLiteral("repair_dialog_idle"));
    EXPECT_TRUE(QFileInfo::exists(Idle)) << Idle.toStdString();
    QString Working;
    // The run calls this in its middle, when the progress panel is visible and the cancel button
    // is off, so the second picture is taken here.
    Dlg->RebuildVoucherSearchTable = [&Working](TdlgPdxRepair& Window) {
        EXPECT_TRUE(Window.Panel2->isVisible());
        EXPECT_FALSE(Window.btnCancel->isEnabled());
        Working = RenderCheck::SaveForReview(RenderCheck::Render(Window, Window.palette().window().color()), QStringLiteral("repair_dialog_working"));
    };
    Dlg->btnTableRepair->Click();
    // Working is filled by the hook alone, so this also fails when the run never called it.
    EXPECT_TRUE(QFileInfo::exists(Working)) << Working.toStdString();
    std::printf("Pictures for review: %s %s\n", qPrintable(Idle), qPrintable(Working));
}

}  // namespace

namespace {

// Appends a row to a table of Folder and returns the value Field got.
QVariant AddRow(const QString& Folder, const QString& TableName, const QVariantMap& Values, const QString& Field)
{
    TSession Own;
    TDatabase Target(&Own);
    Target.SetDatabaseName(QStringLiteral("Row"));
    Target.SetDirectory(Folder);
    TTable T(&Own);
    T.SetDatabaseName(QStringLiteral("Row"));
    T.SetTableName(TableName);
    T.Open();
    T.Append();
    for (auto It = Values.begin(); It != Values.end(); ++It)
        T.FieldByName(It.key()).SetValue(It.value());
    T.Post();
    // Read after Post, so a value the engine assigns itself, such as the Counter of a row appended
    // without any values, is in the result.
    QVariant Result = T.FieldByName(Field).Value();
    T.Close();
    return Result;
}

int RowCount(const QString& Folder, const QString& TableName)
{
    TSession Own;
    TDatabase Target(&Own);
    Target.SetDatabaseName(QStringLiteral("Count"));
    Target.SetDirectory(Folder);
    Target.Open();
    // A missing table counts as 0, so a 0 does not tell an empty table from one that is not there.
    if (!Target.TableExists(TableName))
        return 0;
    // The count comes from the table's definition; no table is opened, and nothing stays open in
    // the folder.
    return static_cast<int>(Target.TableDefinition(TableName).RecordCount);
}


TEST_F(RepairDialog, IndexRebuildRunsInEveryLaboratoryFolderAndComparesItsCatalogueWithThatFoldersSymbols)
{
    TwoLaboratoriesOneFolder();
    const QString Labor3 = JoinPathText(QStringLiteral("Labor3"));
    // The data folder has the variant 1 its line belongs to; Labor3 has the line but no variant.
    const QVariant Jumbo = AddRow(Tree.DataDir(), QStringLiteral("GZSJUMBO.DB"), {}, QStringLiteral("Counter"));
    AddRow(Tree.DataDir(), QStringLiteral("GZSJUMZEIL.DB"), {{QStringLiteral("Jumbo"), Jumbo}}, QStringLiteral("Jumbo"));
    AddRow(Labor3, QStringLiteral("GZSJUMZEIL.DB"), {{QStringLiteral("Jumbo"), Jumbo}}, QStringLiteral("Jumbo"));
    {
        TSession Own;
        TDatabase Lab(&Own);
        Lab.SetDatabaseName(QStringLiteral("Lab"));
        Lab.SetDirectory(Labor3);
        Lab.Open();
        // The indexes go in Labor3 alone, so finding them there afterwards proves that the rebuild
        // ran in that folder. The block ends the session before the window starts its work.
        Lab.DropIndexes(QStringLiteral("ARTIKEL.DB"));
    }
    OpenDialog();
    Dlg->chbCheckConsist->setChecked(true);
    Pick({QStringLiteral("ARTIKEL.DB"), QStringLiteral("GZSJUMZEIL.DB")});
    Dlg->btnIndexCreate->Click();
    ExpectNothingAsked();
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Indizes für (Labor3) [ARTIKEL.DB] werden neu erstellt.")));
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Indizes für (2) angewählte Tabellen wurden neu erstellt"));
    {
        TSession Own;
        TDatabase Lab(&Own);
        Lab.SetDatabaseName(QStringLiteral("Lab"));
        Lab.SetDirectory(Labor3);
        Lab.Open();
        QString Name;
        TFieldDefs Fields;
        TIndexDefs Indexes;
        FillTableStructure(QStringLiteral("ARTIKEL.DB"), Name, Fields, Indexes);
        // Compares the whole index list with the schema's, while the record count shows that the
        // rebuild kept the row.
        EXPECT_EQ(Lab.TableDefinition(QStringLiteral("ARTIKEL.DB")).Indexes, Indexes);
        EXPECT_EQ(Lab.TableDefinition(QStringLiteral("ARTIKEL.DB")).RecordCount, 1);
    }
    EXPECT_EQ(RowCount(Tree.DataDir(), QStringLiteral("GZSJUMZEIL.DB")), 1);
    // The data folder does have the variant this line names, so a comparison with the wrong
    // folder's variants would have kept it. The line is not lost: it moves to the "Geloescht_"
    // table of the same folder.
    EXPECT_EQ(RowCount(Labor3, QStringLiteral("GZSJUMZEIL.DB")), 0);
    EXPECT_EQ(RowCount(Labor3, QStringLiteral("Geloescht_GZSJUMZEIL.DB")), 1);
    EXPECT_EQ(Dlg->CurrentDataPath, Tree.DataDir());
}

// An old table whose header lost its cipher key bytes (as a damaged 4 KB
// file showed) kept "Tabelle prüfen" and the check at start-up reading for
// ever, and the old tables after it were never taken over.
TEST_F(RepairDialog, TheCheckRunRefusesADamagedParadoxTableAtOnceAndTakesOverTheTablesAfterIt)
{
    // The Paradox files are written past the engine, so the database is closed until the run is
    // over and opened again to read the result.
    Db.Close();
    TParadoxFixture Old;
    Old.PrimaryKeys = 1;
    Old.Fields = {{"Nr", TParadoxFixtureField::Long}, {"Name", TParadoxFixtureField::Alpha, 30}};
    Old.Rows = {{1, QStringLiteral("Müller")}, {2, QStringLiteral("Öztürk")}, {3, QStringLiteral("Weiß")}};
    const QString Damaged = Tree.DataDir() + QStringLiteral("/ALTKAPUTT.DB");
    WriteParadoxTable(Damaged, Old);
    WriteParadoxTable(Tree.DataDir() + QStringLiteral("/ALTLISTE.DB"), Old);
    QByteArray Bytes = ReadFileBytes(Damaged);
    // Makes sure the file has the size the case is about and that the header offsets changed below
    // lie within it.
    ASSERT_EQ(Bytes.size(), 4096);
    // XOR with a value other than zero changes every one of the five bytes whatever it held;
    // writing a fixed value could happen to leave one as it was.
    for (int At = 0x25; At <= 0x29; ++At)
        Bytes[At] = char(Bytes[At] ^ 0x5a);
    WriteFileBytes(Damaged, Bytes);

    OpenDialog();
    Pick({QStringLiteral("ARTIKEL.DB")});
    {
        // The block limits the guard to the click: leaving it stops the watch, so the checks that
        // follow do not count towards the 60 seconds.
        const HangGuard Guard(60, "The check run over a damaged Paradox table");
        Dlg->btnTableVerify->Click();
    }
    // A refused table stays where it is, byte for byte, and is not moved to the folder that keeps
    // taken-over originals.
    EXPECT_EQ(ReadFileBytes(Damaged), Bytes);
    EXPECT_FALSE(QFile::exists(Tree.DataDir() + QLatin1Char('/') + TParadoxTakeover::KeepFolderName() +
                               QStringLiteral("/ALTKAPUTT.DB")));
    const QString Refused = QStringLiteral("Die Paradox-Tabelle <ALTKAPUTT.DB> konnte nicht übernommen werden");
    // Compares the beginning of the line alone, so the reason that may follow it is left open.
    EXPECT_TRUE(std::any_of(StatusLines.begin(), StatusLines.end(),
                            [&](const QString& L) { return L.startsWith(Refused); }))
        << StatusLines.join(QLatin1Char('\n')).toStdString();
    Db.Open();
    // The sound table was taken over although the damaged one was refused in the same run, and its
    // umlauts came through the conversion.
    EXPECT_EQ(Rows(QStringLiteral("ALTLISTE.DB")),
              (QStringList{QStringLiteral("1|Müller"), QStringLiteral("2|Öztürk"), QStringLiteral("3|Weiß")}));
}

}  // namespace
