// The repair window's file work (scratch clean-up, manual backup, the three
// restores), the table check run with its unattended form, and the backup
// question at program end.
#include "tests/repair/UpgradeFixture.h"

#include "core/CreateDB.h"
#include "core/PrGlobal.h"
#include "core/TDatenSicherung.h"
#include "core/TfrmBackup.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Roots.h"
#include "platform/os/TDateTime.h"
#include "platform/os/TIniFile.h"
#include "platform/os/TPrivateFolder.h"
#include "repair/ParadoxTakeover.h"
#include "repair/TdlgPdxRepairFinishBackup.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"
#include "tests/support/ParadoxWriter.h"
#include "tests/support/RenderCheck.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Creates the missing parent folders and replaces what the file held, since WriteOnly truncates. A
// failed ASSERT returns from this helper alone: the test calling it is marked failed but runs on.
void WriteFile(const QString& Path, const QByteArray& Content)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Path).path()));
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Content);
}

// Two days, not one hour or so, puts the file outside today at whatever time of day the test runs.
// ReadWrite keeps the content, and setFileTime needs the file open.
void MakeOld(const QString& Path)
{
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::ReadWrite));
    ASSERT_TRUE(File.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
}

// The numbers go in unpadded; the window's VersionStamp makes them comparable. 5, 2, 1, 7 is
// expected to read back as "05020107". The [Backup] section is written only when a date is given,
// so a data folder's file goes without it.
void WriteVersion(const QString& Folder, int Major, int Minor, int Release, int Build, const QString& Datum = {})
{
    QByteArray Text = QStringLiteral("[VERSION]\r\nMajor=%1\r\nMinor=%2\r\nRelease=%3\r\nBuild=%4\r\n")
                          .arg(Major).arg(Minor).arg(Release).arg(Build).toUtf8();
    if (!Datum.isEmpty())
        Text += "[Backup]\r\nDatum=" + Datum.toUtf8() + "\r\n";
    WriteFile(QDir(Folder).filePath(QStringLiteral("_Version.ini")), Text);
}

// A running program's private folder: held until its input ends.
QUORBEL_CHILD_ENTRY(RunningStation)
{
    // The child must use the test's scratch folder, passed as its first argument, or its private
    // folder would lie where the clean-up under test does not look.
    SetTempDir(Args.value(0));
    TPrivateFolder Own(QStringLiteral("quorbel"));
    QFile Old(Own.Path() + QStringLiteral("/Alt.db"));
    Old.open(QIODevice::WriteOnly);
    // Three days old, so age alone would let the clean-up take it. Only the hold on the folder
    // around it can keep it. The stamp is set while the file is open, as setFileTime needs it.
    Old.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
    Old.close();
    // Said only after the old file exists, so the parent can rely on finding it as soon as it has
    // read the path.
    ChildSay(Own.Path());
    ChildHear();
    return 0;
}

// Another station in the program: it holds the lock table shared.
QUORBEL_CHILD_ENTRY(HoldingStation)
{
    // The session belongs to a process of its own, so the hold on the lock table comes from
    // outside the test's process, as that of a real second station does.
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Args.value(0));
    TTable tblZugriff(&Session);
    tblZugriff.SetDatabaseName(QStringLiteral("Daruze"));
    tblZugriff.SetTableName(LockTableName);
    tblZugriff.Open();
    // Comes after Open, so the parent that has read this word knows the table is already held.
    // Starting the clean-up or the backup earlier would be a race.
    ChildSay(QStringLiteral("running"));
    ChildHear();
    return 0;
}

// Adds two helpers to the upgrade fixture: a path inside the data folder, and the full list of
// schema tables whose size the tests expect in the window's list once a run has checked
// everything.
class BackupRestore : public UpgradeTest {
protected:
    QString Data(const QString& Rel) const { return Tree.DataDir() + QLatin1Char('/') + Rel; }
    QStringList Everything() const
    {
        QStringList Names;
        FillTableNameList(Names);
        return Names;
    }
};

}  // namespace

// The original cleaned up without any lock, deleting tables other stations
// used, and counted attempts as deletions. It also took the attachment folder
// of a mail waiting on the stack, which the stack then refused for good.
TEST_F(BackupRestore, TheScratchCleanUpRemovesOnlyWhatNoRunningProgramOrStoredMailUsesAndCountsWhatWent)
{
    SetTempDir(Tree.TempDir());
    ChildProcess Station;
    ASSERT_TRUE(Station.Start(QStringLiteral("RunningStation"), {Tree.TempDir()}));
    // Blocks until the child has made its folder and file. The check that follows makes sure that
    // folder lies in the scratch folder shared with this process.
    const QString Running = Station.ReadLine(20000);
    ASSERT_TRUE(Running.startsWith(Tree.TempDir())) << Station.StandardError().toStdString();
    // A program that ended: its folder's lock is free.
    const QString Dead = Tree.TempDir() + QStringLiteral("/Priv-quorbel-999999-abcdef");
    WriteFile(Dead + QStringLiteral("/.lock"), "");
    // Written now and not aged, so it counts as today's and must stay although nobody holds the
    // folder. It also keeps the folder itself from being counted as a removed directory.
    WriteFile(Dead + QStringLiteral("/Heute.db"), "heute");
    WriteFile(Dead + QStringLiteral("/Alt1.db"), "alt");
    WriteFile(Dead + QStringLiteral("/Alt2.txt"), "alt");
    MakeOld(Dead + QStringLiteral("/Alt1.db"));
    MakeOld(Dead + QStringLiteral("/Alt2.txt"));
    // The print run's attachment folders, and a folder of the user's beside them.
    Settings.PostAusPfad = Tree.Path(QStringLiteral("PostAus"));
    // No stored mail names this folder, so it goes with both files: it is the one directory in the
    // expected message and two of its six files.
    WriteFile(Settings.PostAusPfad + QStringLiteral("/20261201_101010/Rechnung.pdf"), "pdf");
    WriteFile(Settings.PostAusPfad + QStringLiteral("/20261201_101010/Anlage.pdf"), "pdf");
    WriteFile(Settings.PostAusPfad + QStringLiteral("/20261202_111111_2/Brief.pdf"), "pdf");
    // The name does not have the date and time form of the folders beside it, which is what marks
    // it as the user's own.
    WriteFile(Settings.PostAusPfad + QStringLiteral("/Eigene/Brief.odt"), "odt");
    {
        TTable Mail(&Session);
        Mail.SetDatabaseName(QStringLiteral("Daruze"));
        Mail.SetTableName(QStringLiteral("EMail.DB"));
        Mail.Open();
        Mail.Append();
        Mail.FieldByName(QStringLiteral("Benutzer")).SetAsString(QStringLiteral("PLATZ1"));
        Mail.FieldByName(QStringLiteral("SitzungNr")).SetAsInteger(1);
        Mail.FieldByName(QStringLiteral("MailNr")).SetAsInteger(1);
        // A mail still on the stack, whose attachment lies in the second dated folder. This record
        // is the only difference that lets that folder stay while the first one goes.
        Mail.FieldByName(QStringLiteral("Stapel")).SetAsBoolean(true);
        Mail.FieldByName(QStringLiteral("Attachements"))
            .SetAsString(Settings.PostAusPfad + QStringLiteral("/20261202_111111_2/Brief.pdf"));
        Mail.Post();
    }
    // Leftover tables and temporary files of the data folder, in any case.
    {
        TDatabase& D = Db;
        TFieldDefs F;
        F.Add(QStringLiteral("Text"), ftString, 10);
        // Lower case on purpose: leftovers must be recognised whatever the case of their names,
        // also where the file system tells the cases apart.
        D.CreateTable(QStringLiteral("kunden.db"), F, TIndexDefs());
        D.CreateTable(QStringLiteral("STATISTI.DB"), F, TIndexDefs());
        D.CreateTable(QStringLiteral("XTMP0001.DB"), F, TIndexDefs());
    }
    WriteFile(Data(QStringLiteral("Statisti.txt")), "x");
    WriteFile(Data(QStringLiteral("xtmp_a.tmp")), "x");

    OpenDialog();
    Dlg->btnDelTempTables->Click();
    ASSERT_EQ(MsgTexts().size(), 1);
    // The counts are of what really went. One directory is the unused mail folder. The six files
    // include its two attachments and the two aged files of the ended program; the data folder
    // supplies the two tables and the rest.
    EXPECT_EQ(MsgTexts()[0], QStringLiteral("1 temporäre Verzeichnisse, \r6 temporäre Dateien und\r2 nicht mehr "
                                            "benötigte Tabellen gelöscht !"));
    ExpectBeep(TBeepKind::Information);
    EXPECT_TRUE(QFile::exists(Dead + QStringLiteral("/Heute.db")));
    EXPECT_FALSE(QFile::exists(Dead + QStringLiteral("/Alt1.db")));
    // Older than the deleted Alt1.db, yet kept, because the child still holds its private folder.
    EXPECT_TRUE(QFile::exists(Running + QStringLiteral("/Alt.db")));
    EXPECT_FALSE(QFileInfo::exists(Settings.PostAusPfad + QStringLiteral("/20261201_101010")));
    EXPECT_TRUE(QFile::exists(Settings.PostAusPfad + QStringLiteral("/20261202_111111_2/Brief.pdf")));
    EXPECT_TRUE(QFile::exists(Settings.PostAusPfad + QStringLiteral("/Eigene/Brief.odt")));
    EXPECT_FALSE(QFile::exists(Data(QStringLiteral("kunden.db"))));
    EXPECT_FALSE(QFile::exists(Data(QStringLiteral("XTMP0001.DB"))));
    EXPECT_FALSE(QFile::exists(Data(QStringLiteral("xtmp_a.tmp"))));
    // A table of the schema must outlive the clean-up of the tables beside it.
    EXPECT_TRUE(QFile::exists(Data(QStringLiteral("ARTIKEL.DB"))));
    // The child is let go only after the checks, since its folder has to be in use during the
    // whole clean-up.
    Station.CloseInput();
}

// Which scratch files count as today's follows the program's clock, not the
// machine's: a file of the program's day stays, one of the machine's day goes.
TEST_F(BackupRestore, TheScratchCleanUpKeepsTheFilesOfTheProgramsTodayNotOfTheMachines)
{
    SetTempDir(Tree.TempDir());
    // Noon leaves room on both sides: an hour earlier is 11:00 of the same program day, and a
    // whole day earlier is 12:00 on 9 March.
    const QDateTime ProgramNoon(QDate(2026, 3, 10), QTime(12, 0));
    // On that very date the program's today and the machine's would be the same, and the first and
    // last rows below would demand opposite results for one day.
    ASSERT_NE(ProgramNoon.date(), QDate::currentDate());
    SetClockForTests(FromQDateTime(ProgramNoon));
    // Puts the clock back in a destructor, so that a failed ASSERT, which leaves the test at once,
    // cannot hand the set clock on to the next test.
    struct ClockBack {
        ~ClockBack() { SetClockForTests(0); }
    } Back;
    const QString Dead = Tree.TempDir() + QStringLiteral("/Priv-quorbel-999998-abcdef");
    WriteFile(Dead + QStringLiteral("/.lock"), "");
    // Each row is a file's time stamp and whether it outlives the clean-up. The last row is
    // stamped with the machine's present time; run after March 2026 it lies in the program's
    // future and must go all the same, so the rule is "of the program's day" and not "not older
    // than it".
    struct Fall {
        const char* Name;
        QDateTime Stamp;
        bool Stays;
    } const Faelle[] = {
        {"ProgrammHeute.db", ProgramNoon.addSecs(-3600), true},
        {"ProgrammGestern.db", ProgramNoon.addDays(-1), false},
        {"RechnerHeute.db", QDateTime::currentDateTime(), false},
    };
    for (const Fall& F : Faelle) {
        const QString Path = Dead + QLatin1Char('/') + QLatin1String(F.Name);
        WriteFile(Path, "x");
        QFile File(Path);
        ASSERT_TRUE(File.open(QIODevice::ReadWrite));
        // The stamp is set after writing, since the write itself gives the file the machine's
        // time.
        ASSERT_TRUE(File.setFileTime(F.Stamp, QFileDevice::FileModificationTime));
    }
    OpenDialog();
    Dlg->btnDelTempTables->Click();
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        EXPECT_EQ(QFile::exists(Dead + QLatin1Char('/') + QLatin1String(F.Name)), F.Stays);
    }
}

// With a second station in the program the clean-up must delete nothing and say so, even for a
// file that is plainly a leftover.
TEST_F(BackupRestore, TheScratchCleanUpWaitsForOtherStations)
{
    WriteFile(Data(QStringLiteral("XTMP1.tmp")), "x");
    OpenDialog();
    ChildProcess Other;
    ASSERT_TRUE(Other.Start(QStringLiteral("HoldingStation"), {Tree.DataDir()}));
    // Waits until the lock table is really held. Without this the clean-up could run before the
    // other station is in and rightly delete the file.
    ASSERT_EQ(Other.ReadLine(20000), QStringLiteral("running")) << Other.StandardError().toStdString();
    // The handler has done its work when it returns, so the other station can be released before
    // the results are looked at.
    Dlg->btnDelTempTablesClick();
    Other.CloseInput();
    EXPECT_TRUE(QFile::exists(Data(QStringLiteral("XTMP1.tmp"))));
    // Two things are checked: the user gets some message, and none of the messages reports a
    // deletion.
    EXPECT_FALSE(MsgTexts().isEmpty());
    for (const QString& Text : MsgTexts())
        EXPECT_FALSE(Text.contains(QStringLiteral("gelöscht !")));
}

// The original refused only the data and the program folder themselves.
TEST_F(BackupRestore, TheProgramEndBackupRefusesFoldersInOrAroundTheDataAndProgramFolders)
{
    ASSERT_TRUE(QDir().mkpath(Tree.Path(QStringLiteral("Leer"))));
    ASSERT_TRUE(QDir().mkpath(Tree.Path(QStringLiteral("NurOrdner/Unter"))));
    WriteFile(Tree.Path(QStringLiteral("MitDatei/Brief.odt")), "odt");
    // A link to the data folder has a path that shares nothing with the real one, so comparing the
    // path texts alone would let it through.
    ASSERT_TRUE(QFile::link(Tree.DataDir(), Tree.Path(QStringLiteral("Verweis"))));
    struct Row {
        const char* Name;
        QString Folder;
        QString Answer;  // to the overwrite question; empty: none comes
        bool Accepted;
    };
    const QString Daten = Tree.DataDir();
    // The order matters. "Leer" is accepted while empty, which puts a backup there, and only this
    // makes the last two rows meet an earlier backup and the overwrite question. The row with
    // other case swaps the last five letters of the data path for capitals. The root is refused
    // because a backup there would surround the data folder.
    const Row Rows[] = {
        {"the data folder", Daten, {}, false},
        {"the data folder in other case", Daten.left(Daten.size() - 5) + QStringLiteral("DATEN"), {}, false},
        {"the data folder through a link", Tree.Path(QStringLiteral("Verweis")), {}, false},
        {"inside the data folder", Daten + QStringLiteral("/Sicherung"), {}, false},
        {"the program folder", Tree.ProgramDir(), {}, false},
        {"inside the program folder", Tree.ProgramDir() + QStringLiteral("/Sicherung"), {}, false},
        {"a folder holding the data folder", Tree.Root(), {}, false},
        {"a folder with a file of the user's", Tree.Path(QStringLiteral("MitDatei")), {}, false},
        {"an empty folder", Tree.Path(QStringLiteral("Leer")), {}, true},
        {"a folder of sub-folders only", Tree.Path(QStringLiteral("NurOrdner")), {}, true},
        {"an earlier backup, overwrite cancelled", Tree.Path(QStringLiteral("Leer")), QStringLiteral("Cancel"), false},
        {"an earlier backup, overwrite confirmed", Tree.Path(QStringLiteral("Leer")), QStringLiteral("OK"), true},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        // Drops the messages and expected answers of the row before, so the count of messages
        // below belongs to this row alone.
        TestResponder().Reset();
        TdlgPdxRepairFinishBackup Ask;
        Ask.LockTable = &tblZugriff;
        QString Proposed;
        // Stands in for the folder chooser: it notes which folder was proposed and answers with
        // the row's folder.
        Ask.dlgAsk.Execute = [&](const TdlgPdxRepairFinishBackup::TFileChooser& C) {
            Proposed = C.InitialDir;
            return R.Folder;
        };
        Ask.FinBackPath = Tree.Path(QStringLiteral("Vorher"));
        // An expected question is set up only for the rows that have an answer. For the other rows
        // none is prepared, because the folder is either refused or taken without asking.
        if (!R.Answer.isEmpty())
            ExpectQuestion(R.Answer, QStringLiteral("Alle Dateien in diesem Pfad werden überschrieben:\r\""));
        // Has to be read before the close query, because an accepted row turns the folder into a
        // backup.
        const bool WasBackup = TDatenSicherung::IsBackupFolder(R.Folder);
        // The close query does the work: it asks for the folder, judges it, makes the backup and
        // returns whether the dialog may close. No window has to be shown for it.
        EXPECT_EQ(Ask.FormCloseQuery(), R.Accepted);
        EXPECT_EQ(Proposed, Tree.Path(QStringLiteral("Vorher")));
        EXPECT_EQ(Ask.FinBackPath, R.Folder);  // kept even when refused
        // Refused without a question means the folder itself was unfit, and one message must name
        // it. A cancelled overwrite is left out here, as there the user has made the decision.
        if (!R.Accepted && R.Answer.isEmpty()) {
            ASSERT_EQ(MsgTexts().size(), 1);
            EXPECT_EQ(MsgTexts()[0], QStringLiteral("In diesem Pfad kann keine Datensicherung angelegt werden:\r\"") +
                                         QDir::toNativeSeparators(R.Folder) + QLatin1Char('"'));
        }
        if (R.Accepted)
            EXPECT_TRUE(QFile::exists(R.Folder + QStringLiteral("/ARTIKEL.DB")));
        else if (!WasBackup && R.Folder.startsWith(Tree.Path(QStringLiteral("MitDatei")))) {
            // Only the folder with the user's file is checked for a missing copy. The data folder
            // and the link to it hold an ARTIKEL.DB of their own, so its presence there would
            // prove nothing.
            EXPECT_FALSE(QFile::exists(R.Folder + QStringLiteral("/ARTIKEL.DB")));
        }
    }
    // Refused folders must not be written to first and refused afterwards: neither the root nor
    // the program folder holds a table now, and no "Sicherung" folder has appeared inside the
    // data.
    EXPECT_FALSE(QFile::exists(Tree.Path(QStringLiteral("ARTIKEL.DB"))));
    EXPECT_FALSE(QFile::exists(Tree.ProgramDir() + QStringLiteral("/ARTIKEL.DB")));
    // A backup into a folder with only sub-folders is allowed and leaves these standing.
    EXPECT_TRUE(QDir(Tree.Path(QStringLiteral("NurOrdner/Unter"))).exists());
    EXPECT_EQ(QDir(Tree.DataDir()).entryList({QStringLiteral("Sicherung")}, QDir::Dirs), QStringList());
}

// Runs the question with each mix of tick and answer and reads the two settings back from the ini
// file, which is where the next program end finds them.
TEST_F(BackupRestore, TheProgramEndQuestionKeepsItsSettings)
{
    const QString Ini = IniFileName(0);
    struct Row {
        const char* Name;
        bool Asked;      // FinBackAsk before
        bool Tick;       // "Diese Abfrage nicht mehr anzeigen"
        int Answer;      // 1 Ja (folder refused), 2 Nein
        bool Shown;
        bool AskAfter;
        QString PathAfter;
    };
    const QString Start = Tree.Path(QStringLiteral("Start"));
    // The tick is stored with "Nein" as well as with a refused "Ja". The third row chooses the
    // data folder, which is refused, yet that path is the one stored. In the last row the question
    // is off, so the path must come back exactly as written.
    const Row Rows[] = {
        {"No keeps the folder", true, false, 2, true, true, Start},
        {"ticked and No", true, true, 2, true, false, Start},
        {"ticked and Yes on a refused folder", true, true, 1, true, false, Tree.DataDir()},
        {"switched off", false, false, 2, false, false, QStringLiteral("unberührt")},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        TestResponder().Reset();
        {
            // The block ends the writer before the question opens the same file.
            TIniFile W(Ini);
            W.WriteBool(QStringLiteral("Vorgaben"), QStringLiteral("FinBackAsk"), R.Asked);
            W.WriteString(QStringLiteral("Vorgaben"), QStringLiteral("FinBackPath"), R.Asked ? Start : QStringLiteral("unberührt"));
        }
        bool Shown = false;
        // Takes the place of the modal run, which would wait for a user. It is called only if the
        // question really comes up, so Shown stays false when it is switched off.
        TdlgPdxRepairFinishBackup::Execute = [&](TdlgPdxRepairFinishBackup& D) {
            D.show();   // the window as the user sees it
            Shown = true;
            // The settings and the host's lock table must be in the dialog before it runs, because
            // the click on "Ja" already uses them.
            EXPECT_EQ(D.FinBackPath, Start);
            EXPECT_EQ(D.LockTable, &tblZugriff);
            D.dlgAsk.Execute = [this](const TdlgPdxRepairFinishBackup::TFileChooser&) { return Tree.DataDir(); };
            // Ticked before any button is pressed, since the click ends the dialog and the state
            // of the box is stored with it.
            D.chbAsk->setChecked(R.Tick);
            (R.Answer == 1 ? D.btnYes : D.btnNoo)->click();
            if (D.isVisible() || R.Answer == 1)  // a refused "Ja" keeps it open: the user says "Nein"
                D.btnNoo->click();
            return D.result();
        };
        TdlgPdxRepairFinishBackup::AskFinishBackup(&tblZugriff);
        EXPECT_EQ(Shown, R.Shown);
        TIniFile Read(Ini);
        // The default is true, so a key that was not written cannot pass for a stored false in the
        // rows that expect false. An absent path would likewise read as empty and fail.
        EXPECT_EQ(Read.ReadBool(QStringLiteral("Vorgaben"), QStringLiteral("FinBackAsk"), true), R.AskAfter);
        EXPECT_EQ(Read.ReadString(QStringLiteral("Vorgaben"), QStringLiteral("FinBackPath"), QString()), R.PathAfter);
    }
    // The replacement refers to variables of this test by reference. It has to be taken out before
    // the test ends, or the next question would use them after they are gone.
    TdlgPdxRepairFinishBackup::Execute = [](TdlgPdxRepairFinishBackup& D) { return D.exec(); };
}

// At the program's end the host still holds its lock table open; "Ja" must
// not be refused as if another station were in the program.
TEST_F(BackupRestore, YesAtTheProgramEndIsNotRefusedByTheProgramsOwnOpenLockTable)
{
    {
        TIniFile W(IniFileName(0));
        W.WriteBool(QStringLiteral("Vorgaben"), QStringLiteral("FinBackAsk"), true);
    }
    // The point of the test rests on this: the host's own table is open when the question comes,
    // as it is at a real program end.
    ASSERT_TRUE(tblZugriff.Active());
    TestResponder().Reset();
    bool ChooserShown = false;
    TdlgPdxRepairFinishBackup::Execute = [&](TdlgPdxRepairFinishBackup& D) {
        D.show();   // the window as the user sees it
        D.dlgAsk.Execute = [&](const TdlgPdxRepairFinishBackup::TFileChooser&) {
            ChooserShown = true;
            return QString();  // cancelled: the dialog stays and the user says "Nein"
        };
        // If "Ja" were refused because of the open table, the folder chooser would not be reached.
        // Reaching it is the proof; the empty answer then stops before a backup is made, and
        // "Nein" closes the dialog.
        D.btnYes->click();
        D.btnNoo->click();
        return D.result();
    };
    TdlgPdxRepairFinishBackup::AskFinishBackup(&tblZugriff);
    TdlgPdxRepairFinishBackup::Execute = [](TdlgPdxRepairFinishBackup& D) { return D.exec(); };
    EXPECT_TRUE(ChooserShown) << MsgTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(MsgTexts().isEmpty());
    // The question must hand the table back open, because the host goes on using it after the
    // call.
    EXPECT_TRUE(tblZugriff.Active());
}

// While another station still holds the data, "Ja" at the program's end
// only warns: no folder is asked for and nothing is copied, which would
// copy tables the other station is writing. Once it has left, "Ja" backs up.
TEST_F(BackupRestore, YesAtTheProgramEndWhileAnotherStationHoldsTheDataOnlyWarnsAndBacksUpNothing)
{
    {
        TIniFile W(IniFileName(0));
        W.WriteBool(QStringLiteral("Vorgaben"), QStringLiteral("FinBackAsk"), true);
    }
    FillArticles(Tree.DataDir(), 3);
    const QString Target = Tree.Path(QStringLiteral("Ende"));
    // The target exists and is empty, so nothing about the folder can be the reason for a refusal,
    // and a stray copied file would show at once.
    ASSERT_TRUE(QDir().mkpath(Target));
    ChildProcess Other;
    ASSERT_TRUE(Other.Start(QStringLiteral("HoldingStation"), {Tree.DataDir()}));
    ASSERT_EQ(Other.ReadLine(20000), QStringLiteral("running")) << Other.StandardError().toStdString();
    // The rounds share one child process and run in this order because it can leave only once.
    struct Round {
        const char* Name;
        bool OtherStation;
    } Rounds[] = {{"another station in the program", true}, {"the other station has left", false}};
    for (const Round& R : Rounds) {
        SCOPED_TRACE(R.Name);
        if (!R.OtherStation) {
            Other.CloseInput();
            // Closing the input only asks the child to end. Its hold on the table is surely gone
            // when the process has exited, so the second round waits for that.
            ASSERT_TRUE(Other.WaitForExit(20000));
        }
        TestResponder().Reset();
        int ChooserShown = 0;
        TdlgPdxRepairFinishBackup::Execute = [&](TdlgPdxRepairFinishBackup& D) {
            D.show();   // the window as the user sees it
            D.dlgAsk.Execute = [&](const TdlgPdxRepairFinishBackup::TFileChooser&) {
                ++ChooserShown;
                return Target;
            };
            D.btnYes->click();
            // After a click on "Ja" a result of 0 means the dialog was not accepted. In the second
            // round the backup succeeds and "Nein" must not be pressed as well.
            if (D.result() == 0)  // refused: the dialog stays, the user says "Nein"
                D.btnNoo->click();
            return D.result();
        };
        TdlgPdxRepairFinishBackup::AskFinishBackup(&tblZugriff);
        TdlgPdxRepairFinishBackup::Execute = [](TdlgPdxRepairFinishBackup& D) { return D.exec(); };
        if (R.OtherStation) {
            // The check for other stations comes before the folder is asked for, so the user does
            // not choose a folder in vain.
            EXPECT_EQ(ChooserShown, 0);
            ASSERT_EQ(MsgTexts().size(), 1) << MsgTexts().join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(MsgTexts()[0].startsWith(QStringLiteral("Es befinden sich noch andere Benutzer im Programm.")))
                << MsgTexts()[0].toStdString();
            EXPECT_TRUE(QDir(Target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        } else {
            EXPECT_EQ(ChooserShown, 1);
            EXPECT_TRUE(MsgTexts().isEmpty()) << MsgTexts().join(QStringLiteral(" | ")).toStdString();
            // More than a copied table is needed: the target must also be recognised as a backup,
            // or the restore would not accept it later.
            EXPECT_TRUE(TDatenSicherung::IsBackupFolder(Target));
            EXPECT_TRUE(QFile::exists(Target + QStringLiteral("/ARTIKEL.DB")));
        }
        EXPECT_TRUE(tblZugriff.Active());
    }
}

// A share that drops leaves an empty folder under the data folder's name.
// The program-end question still came, made the lock table there and put a
// backup of that one file in the place of the last good backup. No way to a
// backup takes a folder without the parameter table: each says so, leaves
// the empty folder empty and the last backup as it was.
TEST_F(BackupRestore, AnEmptyFolderInThePlaceOfTheDataIsNeverBackedUpOverAGoodBackup)
{
    {
        TIniFile W(IniFileName(0));
        W.WriteBool(QStringLiteral("Vorgaben"), QStringLiteral("FinBackAsk"), true);
    }
    FillArticles(Tree.DataDir(), 3);
    OpenDialog();
    const QString Ende = Tree.Path(QStringLiteral("Ende"));
    const QString Manu = Tree.DataDir() + QStringLiteral("_BackupManu");
    int Asked = 0;
    // Stays in place for the whole test. Asked counts how often the question window came up: once
    // for the good backup, and not again when the data is missing.
    TdlgPdxRepairFinishBackup::Execute = [&](TdlgPdxRepairFinishBackup& D) {
        D.show();   // the window as the user sees it
        ++Asked;
        D.dlgAsk.Execute = [&](const TdlgPdxRepairFinishBackup::TFileChooser&) { return Ende; };
        D.btnYes->click();
        if (D.result() == 0)
            D.btnNoo->click();
        return D.result();
    };
    // The good backups, made while the share is there.
    ASSERT_TRUE(QDir().mkpath(Ende));
    TdlgPdxRepairFinishBackup::AskFinishBackup(&tblZugriff);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("jetzt wirklich sichern"));
    // Makes the second good backup in the manual folder, so that both places a later backup could
    // overwrite hold something to lose.
    Dlg->btnBackup->Click();
    Dlg->EndWork();
    ASSERT_EQ(Asked, 1);
    TestResponder().Reset();
    // Describes a folder as sorted "path=hash" entries, so an added, missing or changed file makes
    // two lists differ. Sorting is needed because the iterator promises no order. The hashes are
    // compared only within this run, which matters as qHash may be seeded per process.
    const auto Inhalt = [](const QString& Ordner) {
        QStringList Dateien;
        QDirIterator It(Ordner, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (It.hasNext()) {
            const QString Pfad = It.next();
            QFile F(Pfad);
            F.open(QIODevice::ReadOnly);
            Dateien << QDir(Ordner).relativeFilePath(Pfad) + QLatin1Char('=') + QString::number(qHash(F.readAll()));
        }
        Dateien.sort();
        return Dateien;
    };
    const QStringList EndeVorher = Inhalt(Ende), ManuVorher = Inhalt(Manu);
    // Makes sure the good backups are real. If both were empty, the comparisons before and after
    // would agree without proving anything.
    ASSERT_TRUE(EndeVorher.filter(QStringLiteral("DPARAM.DB=")).size() == 1) << EndeVorher.join(' ').toStdString();
    ASSERT_TRUE(ManuVorher.filter(QStringLiteral("DPARAM.DB=")).size() == 1);

    // The share drops: an empty folder stands where the data was.
    const QString Weg = Tree.DataDir() + QStringLiteral("_weg");
    // The data is moved aside, not deleted, so it can be put back at the end. The new folder under
    // the old name is what a dropped share leaves.
    ASSERT_TRUE(QDir().rename(Tree.DataDir(), Weg));
    ASSERT_TRUE(QDir().mkpath(Tree.DataDir()));
    const QString Gesagt = QStringLiteral("Der Ordner ") + QDir::toNativeSeparators(Tree.DataDir()) +
                           QStringLiteral(" enthält keine Quorbel-Daten: die Parametertabelle DPARAM.DB fehlt.");
    // The three ways to a backup, each run against the same empty folder. The form itself is
    // called directly, without the checks of the two windows, so it has to refuse on its own.
    const std::pair<const char*, std::function<void()>> Wege[] = {
        {"the question at program end", [&] { TdlgPdxRepairFinishBackup::AskFinishBackup(&tblZugriff); }},
        {"the repair window's manual backup", [&] { Dlg->btnBackup->Click(); }},
        {"the backup form itself",
         [&] {
             TfrmBackup Form;
             EXPECT_FALSE(Form.RunBackup(Ende + QLatin1Char('/')));
         }},
    };
    for (const auto& [Art, Sichern] : Wege) {
        SCOPED_TRACE(Art);
        TestResponder().Reset();
        Sichern();
        // Exactly one message: the refusal must not be followed by a second one from a later step.
        ASSERT_EQ(MsgTexts().size(), 1) << MsgTexts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(MsgTexts()[0].contains(Gesagt)) << MsgTexts()[0].toStdString();
        EXPECT_EQ(Asked, 1);
        // Not even a new lock table may appear here, since opening one in the empty folder would
        // make it look used.
        EXPECT_TRUE(QDir(Tree.DataDir()).isEmpty()) << QDir(Tree.DataDir()).entryList().join(' ').toStdString();
        EXPECT_EQ(Inhalt(Ende), EndeVorher);
        EXPECT_EQ(Inhalt(Manu), ManuVorher);
    }
    TdlgPdxRepairFinishBackup::Execute = [](TdlgPdxRepairFinishBackup& D) { return D.exec(); };
    // The empty folder has to go first, because the rename needs the name to be free.
    ASSERT_TRUE(QDir(Tree.DataDir()).removeRecursively());
    ASSERT_TRUE(QDir().rename(Weg, Tree.DataDir()));
}

TEST_F(BackupRestore, ChoosingAFolderWithoutABackupForTheProgramEndRestoreDoesNothing)
{
    OpenDialog();
    ASSERT_TRUE(QDir().mkpath(Tree.Path(QStringLiteral("Leer"))));
    Dlg->FinBackPath = Tree.Path(QStringLiteral("Vorher"));
    QString Proposed;
    Dlg->dlgAsk.Execute = [&](const TdlgPdxRepair::TFileChooser& C) {
        Proposed = C.InitialDir;
        return Tree.Path(QStringLiteral("Leer"));
    };
    // The chosen folder exists but holds no backup, so the restore stops before the question and
    // before the support password.
    Dlg->btnFinishRestore->Click();
    EXPECT_EQ(Proposed, Tree.Path(QStringLiteral("Vorher")));
    // Here the proposal stays as it was. That differs from the program-end backup, which keeps
    // even a refused folder as its path.
    EXPECT_EQ(Dlg->FinBackPath, Tree.Path(QStringLiteral("Vorher")));
    ExpectNothingAsked();
    EXPECT_EQ(SupportAsked, 0);
}

// The program-end restore reads back the folder the user chose, not the one
// proposed, and proposes the chosen one next time.
TEST_F(BackupRestore, TheProgramEndRestoreReadsTheChosenFolderBack)
{
    OpenDialog();
    const QString Manu = Tree.DataDir() + QStringLiteral("_BackupManu");
    // The manual backup goes to a fixed folder, so each one is renamed to its own place before the
    // next is made. The rename also shows that the backup was there.
    const auto Sichern = [&](const QString& Ziel) {
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("jetzt wirklich sichern"));
        Dlg->btnBackup->Click();
        Dlg->EndWork();
        ASSERT_TRUE(QDir().rename(Manu, Ziel));
    };
    Sichern(Tree.Path(QStringLiteral("Vorher")));   // no articles
    FillArticles(Tree.DataDir(), 2);
    Sichern(Tree.Path(QStringLiteral("Ende")));     // two articles
    {
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("ARTIKEL.DB"));
        T.Open();
        // Emptied after the second backup, so any article found at the end can only come from a
        // restore.
        T.EmptyTable();
    }
    Dlg->FinBackPath = Tree.Path(QStringLiteral("Vorher"));
    // The two folders differ in content: "Vorher" has no articles and "Ende" has two. Two rows at
    // the end mean the chosen folder was read; none would mean the proposed one was.
    Dlg->dlgAsk.Execute = [&](const TdlgPdxRepair::TFileChooser&) { return Tree.Path(QStringLiteral("Ende")); };
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Wenn Sie die letzte Datensicherung"));
    Dlg->btnFinishRestore->Click();
    EXPECT_EQ(Rows(QStringLiteral("ARTIKEL.DB")).size(), 2) << MsgTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Dlg->FinBackPath, Tree.Path(QStringLiteral("Ende")));
}

// After a restore every table of the schema runs through the check, the
// support password is asked once per window, and the question names the date.
TEST_F(BackupRestore, ARestorePutsTheBackupBackAndChecksEveryTable)
{
    OpenDialog();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("jetzt wirklich sichern"));
    Dlg->btnBackup->Click();
    const QString Manu = Tree.DataDir() + QStringLiteral("_BackupManu");
    ASSERT_TRUE(TDatenSicherung::IsBackupFolder(Manu)) << MsgTexts().join(QLatin1Char('|')).toStdString();
    // The backup used to end without a word; it says it is done, and where.
    EXPECT_EQ(MsgTexts().filter(QStringLiteral("Die Datensicherung ist abgeschlossen")),
              QStringList{QStringLiteral("Die Datensicherung ist abgeschlossen. Die Daten wurden gesichert nach:\r") +
                          QDir::toNativeSeparators(Manu)});
    Dlg->EndWork();
    EXPECT_TRUE(Dlg->btnManuRestore->isEnabled());
    // Entered after the backup, so these three articles must be gone once it is read back. The
    // empty list below is the sign that the restore replaced the table and did not merge into it.
    FillArticles(Tree.DataDir(), 3);
    // Read from the backup's own version file, so the question is held to the date of this backup
    // and not merely to some date.
    const QString Datum = TIniFile(Manu + QStringLiteral("/_Version.ini")).ReadString(QStringLiteral("Backup"), QStringLiteral("Datum"), {});
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Wenn Sie die letzte Datensicherung vom ") + Datum +
                                              QStringLiteral(" zurücklesen, sind alle \rDaten, die Sie nach dieser "
                                                             "Sicherung eingegeben haben,\ranschließend nicht mehr "
                                                             "vorhanden. Wollen Sie wirklich fortfahren ?"));
    // Clears what earlier steps reported, so the last status line below is that of the check after
    // the restore.
    StatusLines.clear();
    Dlg->btnManuRestore->Click();
    EXPECT_EQ(SupportAsked, 1);
    // Reading the backup's tables left a lock file beside each on the medium.
    QStringList Sperren;
    for (QDirIterator It(Manu, {QStringLiteral("*.lck")}, QDir::Files, QDirIterator::Subdirectories); It.hasNext();)
        Sperren << It.next();
    EXPECT_EQ(Sperren, QStringList());
    EXPECT_EQ(Rows(QStringLiteral("ARTIKEL.DB")), QStringList());
    // Tables waiting for the check stand in DstList and checked ones in SrcList. An empty DstList
    // together with a full SrcList means no table was left out.
    EXPECT_EQ(Entries(Dlg->DstList), QStringList());
    EXPECT_EQ(Entries(Dlg->SrcList).size(), Everything().size());
    ASSERT_FALSE(StatusLines.isEmpty());
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Alle (%1) angewählten Tabellen wurden geprüft").arg(Everything().size()));
    const QString Picture = RenderCheck::SaveForReview(RenderCheck::Render(*Dlg, Dlg->palette().window().color()),
                                                       QStringLiteral("repair_dialog_after_restore"));
    EXPECT_TRUE(QFileInfo::exists(Picture));
    // A second restore in the same window asks no password; "Nein" ends it.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Wenn Sie die letzte Datensicherung"));
    Dlg->btnManuRestore->Click();
    EXPECT_EQ(SupportAsked, 1);
}

// Each restore button reads its own backup: the automatic one made before the
// last update and the manual one hold different services here.
TEST_F(BackupRestore, EachRestoreButtonReadsBackItsOwnBackup)
{
    OpenDialog();
    const QString Manu = Tree.DataDir() + QStringLiteral("_BackupManu");
    const QString Auto = Tree.DataDir() + QStringLiteral("_BackupAuto");
    // Empties the live article table, so that rows found after a restore come from the backup and
    // not from an earlier step.
    const auto Leeren = [&] {
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("ARTIKEL.DB"));
        T.Open();
        T.EmptyTable();
    };
    // Makes a manual backup and confirms it is recognised as one, since the restores below depend
    // on it.
    const auto Sichern = [&] {
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("jetzt wirklich sichern"));
        Dlg->btnBackup->Click();
        Dlg->EndWork();
        ASSERT_TRUE(TDatenSicherung::IsBackupFolder(Manu)) << MsgTexts().join(QLatin1Char('|')).toStdString();
    };
    // One article goes into the first backup, which is renamed to be the automatic one. The table
    // is then emptied and filled with three for the manual one. The row count alone thus tells
    // which backup was read.
    FillArticles(Tree.DataDir(), 1);
    Sichern();
    ASSERT_TRUE(QDir().rename(Manu, Auto));
    Leeren();
    FillArticles(Tree.DataDir(), 3);
    Sichern();
    Dlg.reset();
    OpenDialog();  // the window finds both folders when it opens
    // The automatic backup is read twice, with the manual one in between. A restore that changed
    // the other backup, or remembered the last folder used, would give 3 in the last row.
    const std::pair<const char*, std::pair<TSpeedButton*, int>> Faelle[] = {
        {"Automatische Datensicherung", {Dlg->btnAutoRestore, 1}},
        {"Manuelle Datensicherung", {Dlg->btnManuRestore, 3}},
        {"Automatische Datensicherung again", {Dlg->btnAutoRestore, 1}},
    };
    for (const auto& [Fall, Knopf] : Faelle) {
        SCOPED_TRACE(Fall);
        ASSERT_TRUE(Knopf.first->isEnabled());
        Leeren();
        TestResponder().Reset();
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Wenn Sie die letzte Datensicherung"));
        Knopf.first->Click();
        EXPECT_EQ(Rows(QStringLiteral("ARTIKEL.DB")).size(), Knopf.second) << MsgTexts().join(QLatin1Char('|')).toStdString();
    }
}

// The leftover is removed merely by opening the window, before any button is pressed, so later
// work does not start on half-restored data.
TEST_F(BackupRestore, AnOpenedRepairWindowFinishesACutRestoreFirst)
{
    WriteFile(Data(QStringLiteral("~rst~Notiz.txt")), "halb");
    OpenDialog();
    EXPECT_FALSE(QFile::exists(Data(QStringLiteral("~rst~Notiz.txt"))));
}

TEST_F(BackupRestore, TheUnattendedCheckBacksUpOnceForANewVersionAndChecksEveryTable)
{
    const QString Auto = Tree.DataDir() + QStringLiteral("_BackupAuto");
    WriteFile(Tree.ProgramDir() + QStringLiteral("/update.tmp"), "");
    WriteFile(Tree.ProgramDir() + QStringLiteral("/ANRUPD.TMP"), "");
    WriteVersion(Tree.DataDir(), 5, 2, 1, 7);
    WriteVersion(Auto, 5, 1, 9, 0, QStringLiteral("01.01.2026"));
    struct Row {
        const char* Name;
        bool BackupMade;
    };
    // The second row lives on the first: its backup has brought the automatic folder to the
    // version of the data, so the next run finds the same version and makes none.
    for (const Row& R : {Row{"older backup", true}, Row{"same version", false}}) {
        SCOPED_TRACE(R.Name);
        TestResponder().Reset();
        // A mark that belongs to no backup. If it is gone after the run, the folder was replaced;
        // if it is still there, the old backup was left alone.
        WriteFile(Auto + QStringLiteral("/Marke.txt"), "vorige Sicherung");
        OpenDialog();
        StatusLines.clear();
        ASSERT_TRUE(Dlg->RunUnattendedTableCheck());
        const QStringList Texts = MsgTexts();
        // The first and the last message must be two different ones for the checks below to mean
        // anything.
        ASSERT_GE(Texts.size(), 2);
        EXPECT_EQ(Texts.first(), QStringLiteral("Alle Benutzer in einem Netzwerk müssen das Programm verlassen haben !\r"
                                                "Bitte die Enter Taste drücken um fortzufahren."));
        EXPECT_EQ(Texts.last(), QStringLiteral("Die Überprüfung der Tabellen ist abgeschlossen"));
        // True in both rounds, for different reasons: in the first the new backup brought this
        // version, in the second it was there already.
        EXPECT_EQ(TdlgPdxRepair::VersionStamp(Auto + QStringLiteral("/_Version.ini")), QStringLiteral("05020107"));
        EXPECT_EQ(!QFile::exists(Auto + QStringLiteral("/Marke.txt")), R.BackupMade);
        EXPECT_TRUE(QFile::exists(Auto + QStringLiteral("/ARTIKEL.DB")));
        // A run that got through all tables takes the marker away. A run that ends early must
        // leave it.
        EXPECT_FALSE(QFile::exists(Tree.ProgramDir() + QStringLiteral("/ANRUPD.TMP")));
        EXPECT_EQ(Entries(Dlg->SrcList).size(), Everything().size());
        EXPECT_TRUE(StatusLines.contains(QStringLiteral("Alle (%1) angewählten Tabellen wurden geprüft").arg(Everything().size())));
        // The next round needs a newly opened window, as versions and folders are looked at
        // afresh.
        Dlg.reset();
    }
}

TEST_F(BackupRestore, AnOpenFailureEndsTheRunLeavesTheRestPickedAndKeepsTheMarker)
{
    WriteFile(Tree.ProgramDir() + QStringLiteral("/ANRUPD.TMP"), "");
    // A file of a table's name that the engine cannot open.
    Db.Close();
    ASSERT_TRUE(QFile::remove(Data(QStringLiteral("BUCHUNG.DB"))));
    // The literal with its closing zero gives the 16 bytes every SQLite file starts with; 4080
    // filler bytes bring it to 4096. The file looks like a database by its first bytes but has no
    // usable content, so the failure comes from the engine on opening.
    WriteFile(Data(QStringLiteral("BUCHUNG.DB")), QByteArray("SQLite format 3", 16) + QByteArray(4080, '\x5a'));
    OpenDialog();
    // The broken table stands in the middle. The one before it is checked, the run ends at the
    // broken one, and the one after it is not tried, so both of these remain picked.
    Pick({QStringLiteral("ARTIKEL.DB"), QStringLiteral("BUCHUNG.DB"), QStringLiteral("DPARAM.DB")});
    Dlg->btnTableVerify->Click();
    EXPECT_TRUE(Dlg->TableFailed);
    EXPECT_EQ(Entries(Dlg->DstList), (QStringList{QStringLiteral("BUCHUNG.DB"), QStringLiteral("DPARAM.DB")}));
    EXPECT_EQ(Dlg->sb->currentMessage(), QStringLiteral("Einige der angewählten Tabellen wurden nicht geprüft"));
    EXPECT_TRUE(QFile::exists(Tree.ProgramDir() + QStringLiteral("/ANRUPD.TMP")));
    // The window must be usable again after the failure: the panel is hidden and the cancel button
    // works.
    EXPECT_FALSE(Dlg->Panel2->isVisible());
    EXPECT_TRUE(Dlg->btnCancel->isEnabled());
    EXPECT_FALSE(MsgTexts().isEmpty());  // the error raised is shown
    Dlg->TableFailed = false;
}

TEST_F(BackupRestore, TheCheckRunTouchesOnlyTheTablesANewCatalogueHolds)
{
    const QString Neue = Data(QStringLiteral("NeueGzsDB"));
    ASSERT_TRUE(QDir().mkpath(Neue));
    {
        // A session of its own, closed with this block, so the new catalogue is not held open when
        // the window works on it.
        TSession Own;
        TDatabase D(&Own);
        D.SetDatabaseName(QStringLiteral("Neu"));
        D.SetDirectory(Neue);
        D.Open();
        // Just two fields, fewer than the schema gives the table, so the check has something to
        // add. The later count of more than two shows that it did.
        TFieldDefs Old;
        Old.Add(QStringLiteral("Liste"), ftInteger);
        Old.Add(QStringLiteral("Nummer"), ftString, 20);
        D.CreateTable(QStringLiteral("ARTIKEL.DB"), Old, TIndexDefs());
    }
    FillArticles(Tree.DataDir(), 2);
    OpenDialog();
    // Both tables are picked but the new catalogue holds only ARTIKEL.DB. The run must bring that
    // one up to the schema and must not create the other there.
    Pick({QStringLiteral("ARTIKEL.DB"), QStringLiteral("BUCHUNG.DB")});
    StatusLines.clear();
    Dlg->btnTableVerify->Click();
    // The two records are those of the data folder, so the picked table itself was checked too and
    // not only its counterpart in the new catalogue.
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Tabelle [ARTIKEL.DB mit 2 Datensätzen] wird geprüft.")));
    EXPECT_FALSE(QFile::exists(Neue + QStringLiteral("/BUCHUNG.DB")));
    TSession Own;
    TDatabase D(&Own);
    D.SetDatabaseName(QStringLiteral("Neu2"));
    D.SetDirectory(Neue);
    D.Open();
    EXPECT_GT(D.TableDefinition(QStringLiteral("ARTIKEL.DB")).Fields.Count(), 2);  // brought up to the schema
    // The run works in the other folder for a while; afterwards the window's database must point
    // to the data folder again. Canonical paths make the comparison independent of links and
    // spelling.
    EXPECT_EQ(QDir(Dlg->Database().Directory()).canonicalPath(), QDir(Tree.DataDir()).canonicalPath());
}

TEST_F(BackupRestore, OneCheckRunTakesOverTheParadoxTablesOfAnOldInstallation)
{
    Db.Close();
    TParadoxFixture Old;
    Old.Level = 5;
    Old.PrimaryKeys = 1;
    Old.Fields = {{"Nr", TParadoxFixtureField::Short}, {"Name", TParadoxFixtureField::Alpha, 30}};
    // The umlauts are there to show that the text is converted from the character set of the old
    // table and not copied byte by byte.
    Old.Rows = {{1, QStringLiteral("Müller")}, {2, QStringLiteral("Öztürk")}};
    for (const QString& Name : {QStringLiteral("ALTDATEN.DB"), QStringLiteral("ALTLISTE.DB")}) {
        // Passes when the file was removed and also when there was none, so only a file that
        // cannot be removed stops the test.
        ASSERT_TRUE(QFile::remove(Data(Name)) || !QFile::exists(Data(Name)));
        WriteParadoxTable(Data(Name), Old);
    }
    OpenDialog();
    // Neither old table is picked. The run takes them over because they lie in the data folder,
    // whatever the selection is.
    Pick({QStringLiteral("ARTIKEL.DB")});
    Dlg->btnTableVerify->Click();
    Db.Open();
    for (const QString& Name : {QStringLiteral("ALTDATEN.DB"), QStringLiteral("ALTLISTE.DB")}) {
        // The old file is kept in a folder of its own below the data folder, while the name now
        // leads to a table the engine can read with the same rows.
        EXPECT_TRUE(QFile::exists(Data(TParadoxTakeover::KeepFolderName() + QLatin1Char('/') + Name))) << Name.toStdString();
        EXPECT_EQ(Rows(Name), (QStringList{QStringLiteral("1|Müller"), QStringLiteral("2|Öztürk")}));
    }
}

TEST_F(BackupRestore, APictureOfTheProgramEndQuestionIsSavedForReview)
{
    TdlgPdxRepairFinishBackup Ask;
    Ask.show();
    const QString Picture = RenderCheck::SaveForReview(RenderCheck::Render(Ask, Ask.palette().window().color()),
                                                       QStringLiteral("finish_backup_question"));
    EXPECT_TRUE(QFileInfo::exists(Picture));
    // The fixed size is checked along with the picture, since a layout that grows with its text or
    // font would change it.
    EXPECT_EQ(Ask.size(), QSize(308, 106));
    EXPECT_EQ(Ask.windowTitle(), QStringLiteral("Bestätigen"));
}
