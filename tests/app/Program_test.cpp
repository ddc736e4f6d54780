// The built program started on a temporary tree, as an installation would
// start it: exit code, the transcript of its messages and what it left in the
// data folder.
#include "core/CreateDB.h"
#include "core/TExclusiveAccess.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/TIniFile.h"
#include "tests/app/ProgramRun.h"
#include "tests/core/TestMount.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Python.h"
#include "tests/support/TempTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {
using ProgramTest = ProgramRunTest;

QUORBEL_CHILD_ENTRY(HoldLockTable)
{
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Args.value(0));
    TTable tblZugriff(&Session);
    tblZugriff.SetDatabaseName(QStringLiteral("Daruze"));
    tblZugriff.SetTableName(LockTableName);
    TExclusiveAccess Guard = AcquireExclusiveAccess(tblZugriff);
    ChildSay(Guard ? QStringLiteral("holding") : QStringLiteral("refused"));
    ChildHear();
    return 0;
}
}  // namespace

// A new installation as scripts/run's folder has it: no data folder and no
// factory data in the program folder. The factory data beside the executable
// fill the folder; the start shows nothing but the plan screen.
TEST_F(ProgramTest, AnEmptyFolderGetsEveryTableAndTheParametersThenASecondRunAsksNothing)
{
    ASSERT_TRUE(QDir(Tree.ProgramDir() + QStringLiteral("/data")).removeRecursively());
    const RunResult First = Run(QStringLiteral("quorbel"));
    EXPECT_EQ(First.ExitCode, 0);
    EXPECT_EQ(First.Transcript, QStringList({QStringLiteral("ZeigeGZS: Quorbel | Labor")}))
        << First.Transcript.join(QLatin1Char('\n')).toStdString();

    QStringList Expected;
    FillTableNameList(Expected, {});
    Expected << LockTableName;
    const QStringList Files = QDir(DataDir()).entryList(QDir::Files);
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(DataDir());
    for (const QString& Name : Expected) {
        EXPECT_TRUE(Files.contains(Name, Qt::CaseSensitive)) << Name.toStdString();
        EXPECT_TRUE(Db.TableExists(Name)) << Name.toStdString();
    }

    TTable Param(&Session);
    Param.SetDatabaseName(QStringLiteral("Daruze"));
    Param.SetTableName(QStringLiteral("DPARAM.DB"));
    Param.Open();
    EXPECT_EQ(Param.RecordCount(), 1);
    EXPECT_TRUE(Param.FieldByName(QStringLiteral("Festkosten")).AsBoolean());
    // A new plan's cost bearers, point value and bonus class: the catalogue's
    // default statutory cost bearers, the statutory point value (also a row
    // of the point-value list) and no bonus.
    for (const auto& [Feld, Tabelle] : {std::pair{"GZSKoTr", "GZSKOTR.DB"}, std::pair{"GZSKoTrPraxis", "ZAGZSKOTR.DB"}}) {
        TTable KoTr(&Session);
        KoTr.SetDatabaseName(QStringLiteral("Daruze"));
        KoTr.SetTableName(QLatin1String(Tabelle));
        KoTr.Open();
        ASSERT_TRUE(KoTr.Locate(QStringLiteral("Counter"), Param.FieldByName(QLatin1String(Feld)).AsInteger(), 0)) << Feld;
        EXPECT_TRUE(KoTr.FieldByName(QStringLiteral("Vorgabe")).AsBoolean()) << Feld;
        EXPECT_FALSE(KoTr.FieldByName(QStringLiteral("Privat")).AsBoolean()) << Feld;
    }
    EXPECT_EQ(Param.FieldByName(QStringLiteral("PraxisPunktwert")).AsFloat(), 0.7143);
    EXPECT_EQ(Param.FieldByName(QStringLiteral("PatientenAnteil")).AsFloat(), 50.0);
    TTable Punktwerte(&Session);
    Punktwerte.SetDatabaseName(QStringLiteral("Daruze"));
    Punktwerte.SetTableName(QStringLiteral("PRAXIS.DB"));
    Punktwerte.Open();
    EXPECT_EQ(Punktwerte.RecordCount(), 1);
    EXPECT_EQ(Punktwerte.FieldByName(QStringLiteral("Punktwert")).AsFloat(), 0.7143);
    TTable Param2(&Session);
    Param2.SetDatabaseName(QStringLiteral("Daruze"));
    Param2.SetTableName(QStringLiteral("DPARAM2.DB"));
    Param2.Open();
    ASSERT_EQ(Param2.RecordCount(), 1);
    const std::pair<const char*, int> Defaults[] = {
        {"Nummer", 1}, {"NeuePatantSummen", 1}, {"GleicheZeilenSort", 1}, {"KostaufMitEM", 1},
        {"MatabfrageZeigen", 1}, {"EmInBeleg", 1}, {"UseNeueReports", 1}, {"KPREFAuto", 0},
        {"KostaufZeigen", 0}, {"KPAbdingung", 0}, {"VorgabePlanungNr", 0}, {"HKPFormular", 0}};
    for (const auto& [Field, Value] : Defaults)
        EXPECT_EQ(Param2.FieldByName(QLatin1String(Field)).AsInteger(), Value) << Field;
    EXPECT_EQ(Param2.FieldByName(QStringLiteral("Slogan")).AsString(), QStringLiteral("Damit ein Lächeln ein Leben lang hält."));
    Param.Close();
    Param2.Close();
    Db.Close();

    TIniFile Site(Tree.ProgramDir() + QStringLiteral("/Daruze.ini"));
    EXPECT_FALSE(Site.ReadString(QStringLiteral("Vorgaben"), QStringLiteral("DatenPfad"), QString()).isEmpty());
    EXPECT_TRUE(QDir(Tree.TempDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << "the temporary database folder outlived the run";
    // The plan screen gave the new data folder the chart and the factory catalogue.
    EXPECT_TRUE(QFileInfo::exists(DataDir() + QStringLiteral("/DefPos.ini")));
    EXPECT_TRUE(QFileInfo(DataDir() + QStringLiteral("/NeueGzsDb")).isDir());

    // The factory catalogue came in as the installed release: the second run
    // asks nothing either.
    const RunResult Second = Run(QStringLiteral("quorbel"));
    EXPECT_EQ(Second.ExitCode, 0);
    EXPECT_EQ(Second.Transcript, QStringList({QStringLiteral("ZeigeGZS: Quorbel | Labor")}))
        << Second.Transcript.join(QLatin1Char('\n')).toStdString();
}

// A program folder without "data" of its own (the run folder of a
// development build, a program folder on a share): the plan screen used to
// fail to be created, naming nothing. The factory data are found beside the
// executable. The media backend's codec list stays off the console.
TEST_F(ProgramTest, AProgramFolderWithoutDataTakesTheFactoryDataBesideTheExecutable)
{
    ASSERT_TRUE(QDir(Tree.ProgramDir() + QStringLiteral("/data")).removeRecursively());
    const RunResult Result = Run(QStringLiteral("quorbel"));
    EXPECT_EQ(Result.ExitCode, 0) << Result.Output.toStdString();
    EXPECT_EQ(Result.Transcript.filter(QStringLiteral("ZeigeGZS:")), QStringList(QStringLiteral("ZeigeGZS: Quorbel | Labor")))
        << Result.Transcript.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(DataDir() + QStringLiteral("/DefPos.ini")));
    EXPECT_TRUE(QFileInfo(DataDir() + QStringLiteral("/NeueGzsDb")).isDir());
    EXPECT_FALSE(Result.Output.contains(QStringLiteral("listing codecs"))) << Result.Output.toStdString();
}

TEST_F(ProgramTest, TheDemonstrationFolderOpensThePlanScreenWithoutAQuestion)
{
    const QString Source = QStringLiteral(QUORBEL_FACTORY_DATA "/Daten");
    ASSERT_TRUE(QDir(Source).exists());
    CopyTree(Source, DataDir());
    const RunResult Result = Run(QStringLiteral("quorbel"));
    EXPECT_EQ(Result.ExitCode, 0) << Result.Output.toStdString();
    EXPECT_EQ(Result.Transcript, QStringList(QStringLiteral("ZeigeGZS: Quorbel | Labor")))
        << Result.Transcript.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ProgramTest, ADemonstrationFolderWithoutTheStatutoryKeysShowsTheAssistantAndEndsWhenItIsClosed)
{
    CopyTree(QStringLiteral(QUORBEL_FACTORY_DATA "/Daten"), DataDir());
    {
        TIniFile Version(DataDir() + QStringLiteral("/_Version.ini"));
        Version.DeleteKey(QStringLiteral("ASSISTENT"), QStringLiteral("Gesetz0412"));
        Version.DeleteKey(QStringLiteral("ASSISTENT"), QStringLiteral("Gesetz0502"));
    }
    const RunResult Result = Run(QStringLiteral("quorbel"));
    EXPECT_EQ(Result.ExitCode, 1) << Result.Output.toStdString();
    EXPECT_EQ(Result.Transcript, QStringList({QStringLiteral("BEEP: warning"),
                                              QStringLiteral("dlgUpdateAssi2: Willkommen"),
                                              QStringLiteral("dlgUpdateAssi2: Willkommen => 3")}))
        << Result.Transcript.join(QLatin1Char('\n')).toStdString();
    // Closed on its first page: nothing recorded as applied.
    TIniFile After(DataDir() + QStringLiteral("/_Version.ini"));
    EXPECT_FALSE(After.ReadBool(QStringLiteral("ASSISTENT"), QStringLiteral("Gesetz0412"), false));
    EXPECT_FALSE(After.ReadBool(QStringLiteral("ASSISTENT"), QStringLiteral("Gesetz0502"), false));
}

TEST_F(ProgramTest, AStartWithoutARuntimeFolderWarnsOfNone)
{
    const RunResult First = Run(QStringLiteral("quorbel"), {}, {QStringLiteral("OK")},
                                {QStringLiteral("XDG_RUNTIME_DIR")});
    EXPECT_EQ(First.ExitCode, 0);
    // The offscreen platform of the test prints notes of its own; Qt's
    // runtime-folder warning is the one a user would see on every start.
    EXPECT_FALSE(First.Output.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << First.Output.toStdString();
    const QFileInfo Runtime(Tree.TempDir() + QStringLiteral("-runtime"));
    EXPECT_TRUE(Runtime.isDir());
    EXPECT_EQ(Runtime.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther), 0);
}

TEST_F(ProgramTest, TheLinkVashelStartsTheLaboratoryEdition)
{
    const RunResult Result = Run(QStringLiteral("vashel"));
    EXPECT_EQ(Result.ExitCode, 0);
    ASSERT_FALSE(Result.Transcript.isEmpty());
    EXPECT_EQ(Result.Transcript.last(), QStringLiteral("ZeigeGZS: Vashel | Praxis"));
}

TEST_F(ProgramTest, AStationHoldingTheLockTableKeepsTheProgramFromStarting)
{
    ASSERT_EQ(Run(QStringLiteral("quorbel")).ExitCode, 0);
    ChildProcess Holder;
    ASSERT_TRUE(Holder.Start(QStringLiteral("HoldLockTable"), {DataDir()}));
    ASSERT_TRUE(Holder.WaitForLine(QStringLiteral("holding"), 20000));

    const RunResult Result = Run(QStringLiteral("quorbel"));
    EXPECT_EQ(Result.ExitCode, 1);
    EXPECT_TRUE(Result.Transcript.filter(QStringLiteral("ZeigeGZS:")).isEmpty());
    const QStringList Refusal = Result.Transcript.filter(QStringLiteral("Das Programm wird jetzt beendet!"));
    EXPECT_EQ(Refusal.size(), 1) << Result.Transcript.join(QLatin1Char('\n')).toStdString();
    Holder.CloseInput();
    EXPECT_TRUE(Holder.WaitForExit(20000));
}

// A data folder the program may not write to, on a read-only mount (the
// test runs as root, for whom permission bits stop nothing). A fresh folder
// was said to be checked or saved by another user; a folder with its lock
// table threw out of the start, the start box stayed and the process ran on
// without a window, and every later start handed itself over to it and
// ended without a word. Now the folder is named as read-only, the program
// ends, and the next start on a writable folder runs as usual.
TEST_F(ProgramTest, AReadOnlyDataFolderIsNamedAndTheNextStartRuns)
{
    const struct {
        const char* Row;
        bool WithData;
    } Rows[] = {{"fresh folder", false}, {"folder with its tables and lock table", true}};
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Row);
        QDir(DataDir()).removeRecursively();
        QDir().mkpath(DataDir());
        QString Why;
        std::unique_ptr<TestMount> ReadOnly;
        if (Row.WithData) {
            CopyTree(QStringLiteral(QUORBEL_FACTORY_DATA "/Daten"), DataDir());
            ASSERT_EQ(RunInOwnHome(QStringLiteral("quorbel")).ExitCode, 0);  // makes the lock table
            ASSERT_TRUE(QFile::exists(DataDir() + QLatin1Char('/') + LockTableName));
            ReadOnly = TestMount::ReadOnlyBind(DataDir(), Why);
        } else {
            ReadOnly = TestMount::Tmpfs(DataDir(), 1 << 20, true, Why);
        }
        if (!ReadOnly)
            GTEST_SKIP() << Why.toStdString();
        const RunResult First = RunInOwnHome(QStringLiteral("quorbel"));
        const QString Seen = First.Transcript.join(QLatin1Char('\n'));
        EXPECT_EQ(First.ExitCode, 1) << Seen.toStdString() << First.Output.toStdString();
        const QStringList Named = First.Transcript.filter(QStringLiteral("Der Datenordner ist schreibgeschützt:"));
        ASSERT_EQ(Named.size(), 1) << Seen.toStdString();
        EXPECT_TRUE(Named[0].contains(QStringLiteral("schreibgeschützt:\\r") + DataDir())) << Named[0].toStdString();
        EXPECT_FALSE(Seen.contains(QStringLiteral("anderen Benutzer"))) << Seen.toStdString();
        EXPECT_TRUE(First.Transcript.filter(QStringLiteral("ZeigeGZS:")).isEmpty()) << Seen.toStdString();
        ReadOnly.reset();

        // The fresh folder was never set up: the folder the failed start
        // configured is named, and "Ja" sets it up.
        const RunResult Second = RunInOwnHome(QStringLiteral("quorbel"), {},
                                              Row.WithData ? QStringList() : QStringList{QStringLiteral("Yes")});
        EXPECT_EQ(Second.ExitCode, 0) << Second.Output.toStdString();
        ASSERT_FALSE(Second.Transcript.isEmpty());
        EXPECT_EQ(Second.Transcript.last(), QStringLiteral("ZeigeGZS: Quorbel | Labor"))
            << Second.Transcript.join(QLatin1Char('\n')).toStdString();
    }
}

// The engine's set-up at start refuses an engine older than the machine's
// ini asks for, and the program ends; "initBDE=0" in Daruze.ini leaves the
// set-up out and the program starts on its data folder as it is.
TEST_F(ProgramTest, TheEngineSetUpAtStartEndsOnAnOldEngineUnlessInitBdeSwitchesItOff)
{
    CopyTree(QStringLiteral(QUORBEL_FACTORY_DATA "/Daten"), DataDir());
    WriteFileBytes(Tree.WindowsDir() + QStringLiteral("/Kalvor.ini"), "[BDE_Config]\r\nBDE_MinVersn=99999999\r\n");
    const struct {
        const char* Row;
        const char* Switch;
        int ExitCode;
    } Rows[] = {{"set-up on by default", nullptr, 1}, {"initBDE=0", "initBDE=0", 0}};
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Row);
        QByteArray Ini = "[Vorgaben]\r\n";
        if (Row.Switch)
            Ini += QByteArray(Row.Switch) + "\r\n";
        WriteFileBytes(Tree.ProgramDir() + QStringLiteral("/Daruze.ini"), Ini);
        const RunResult Lauf = RunInOwnHome(QStringLiteral("quorbel"), {},
                                            Row.ExitCode ? QStringList{QStringLiteral("Cancel\tältere BDE")} : QStringList());
        const QString Seen = Lauf.Transcript.join(QLatin1Char('\n'));
        EXPECT_EQ(Lauf.ExitCode, Row.ExitCode) << Seen.toStdString() << Lauf.Output.toStdString();
        EXPECT_EQ(Seen.contains(QStringLiteral("ältere BDE")), Row.ExitCode != 0) << Seen.toStdString();
        EXPECT_EQ(Seen.contains(QStringLiteral("ZeigeGZS: Quorbel | Labor")), Row.ExitCode == 0) << Seen.toStdString();
    }
}

TEST_F(ProgramTest, AStartWithoutAHandOverClosedWithCancelDiscardsItsNewVoucherAndBooking)
{
    CopyTree(QStringLiteral(QUORBEL_FACTORY_DATA "/Daten"), DataDir());
    const QString Zaehlen = QStringLiteral(R"(
import os, sqlite3, sys
folder = sys.argv[1]
files = {f.upper(): f for f in os.listdir(folder)}
for table in ('BELEG.DB', 'BELEG2.DB', 'BUCHUNG.DB'):
    con = sqlite3.connect('file:' + os.path.join(folder, files[table]) + '?mode=ro', uri=True)
    rows = con.execute('SELECT * FROM data ORDER BY 1').fetchall()
    print(table, len(rows), hash(tuple(rows)))
)");
    const QByteArray Vorher = RunPython(Zaehlen, {DataDir()});
    const RunResult Lauf = RunInOwnHome(QStringLiteral("quorbel"));
    EXPECT_EQ(Lauf.ExitCode, 0) << Lauf.Output.toStdString();
    EXPECT_TRUE(Lauf.Transcript.contains(QStringLiteral("ZeigeGZS: Quorbel | Labor"))) << Lauf.Output.toStdString();
    EXPECT_EQ(RunPython(Zaehlen, {DataDir()}), Vorher);
}

// A practice system starts the program with its hand-over file; the user
// ends the plan screen and saves. The answer file goes where Kalvor.ini says
// and names the voucher the hand-over created.
TEST_F(ProgramTest, AHandOverStartSavesThePlanAndWritesTheAnswerFile)
{
    CopyTree(QStringLiteral(QUORBEL_FACTORY_DATA "/Daten"), DataDir());
    const QString Fixture = Tree.Path(QStringLiteral("praxis/Ueber gabe.imp"));
    RunPython(QStringLiteral(R"(
import configparser, os, sys
os.makedirs(os.path.dirname(sys.argv[1]), exist_ok=True)
c = configparser.RawConfigParser()
c.optionxform = str
c['BUCHUNG'] = {'Nummer': '0'}
c['PATIENT'] = {'Nummer': 'P-88', 'Name': 'Maier, Petra', 'Arbeitsart': 'Brücke'}
with open(sys.argv[1], 'w', encoding='cp1252', newline='\r\n') as f:
    c.write(f)
)"),
              {Fixture});
    ASSERT_TRUE(QFileInfo::exists(Fixture));

    const RunResult Lauf = RunInOwnHome(QStringLiteral("quorbel"), {QStringLiteral("DSWIN:") + Fixture},
                               {QStringLiteral("Yes\tSollen die Änderungen noch gespeichert werden ?")});
    EXPECT_EQ(Lauf.ExitCode, 0) << Lauf.Output.toStdString();
    const QString Protokoll = Lauf.Transcript.join(QLatin1Char('\n'));
    EXPECT_TRUE(Protokoll.contains(QStringLiteral("Sollen die Änderungen noch gespeichert werden ?")))
        << Protokoll.toStdString();

    EXPECT_FALSE(QFileInfo::exists(Fixture));
    EXPECT_TRUE(QFileInfo::exists(Tree.Path(QStringLiteral("praxis/Ueber gabe.TXT"))));
    const QString Export =
        TIniFile(Tree.WindowsDir() + QStringLiteral("/Kalvor.ini")).ReadString(QStringLiteral("QUORBEL"),
                                                                               QStringLiteral("Export"), QString());
    ASSERT_FALSE(Export.isEmpty());
    const QByteArray Antwort = RunPython(QStringLiteral(R"(
import configparser, os, sqlite3, sys
c = configparser.RawConfigParser(strict=True)
c.optionxform = str
with open(sys.argv[1], encoding='cp1252', newline='') as f:
    c.read_string(f.read())
files = {f.upper(): f for f in os.listdir(sys.argv[2])}
con = sqlite3.connect('file:' + os.path.join(sys.argv[2], files['BELEG.DB']) + '?mode=ro', uri=True)
cols = [d[1] for d in con.execute('PRAGMA table_info(data)')]
rows = [dict(zip(cols, r)) for r in con.execute('SELECT * FROM data')]
new = [r for r in rows if r.get('Patient') == 'Maier, Petra']
print(c['BUCHUNG']['Nummer'], '|', c['PATIENT']['Name'], '|', len(new), '|', new[0]['AufNummer'] if new else '')
)"),
                                         {Export, DataDir()});
    const QStringList Teile = QString::fromUtf8(Antwort).trimmed().split(QStringLiteral(" | "));
    ASSERT_EQ(Teile.size(), 4) << Antwort.toStdString();
    EXPECT_EQ(Teile[1], QStringLiteral("Maier, Petra"));
    EXPECT_EQ(Teile[2], QStringLiteral("1"));
    EXPECT_FALSE(Teile[0].isEmpty());
    EXPECT_EQ(Teile[0], Teile[3]);
}

// A catalogue table's file with 4 KB of random bytes over one of its pages:
// the start names the file as it lies in the folder, its check offers to
// rebuild the table, the plan screen opens after the rebuild, and the next
// start asks nothing. Page 3 stops the check's open of the table, page 9
// only its page check.
TEST_F(ProgramTest, ATableDamagedByRandomBytesIsMendedFromTheStartAndTheNextStartAsksNothing)
{
    const struct {
        const char* Row;
        qint64 Offset;
    } Cases[] = {{"page 3", 8192}, {"page 9", 32768}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Row);
        QDir(DataDir()).removeRecursively();
        CopyTree(QStringLiteral(QUORBEL_FACTORY_DATA "/Daten"), DataDir());
        const QString File = DataDir() + QStringLiteral("/GZSJUMZEIL.DB");
        {
            QFile F(File);
            ASSERT_TRUE(F.open(QIODevice::ReadWrite));
            ASSERT_GT(F.size(), C.Offset + 4096);
            QByteArray Noise(4096, '\0');
            quint32 Seed = 20261215u + quint32(C.Offset);
            for (char& B : Noise) {
                Seed = Seed * 1664525u + 1013904223u;
                B = char(Seed >> 24);
            }
            ASSERT_TRUE(F.seek(C.Offset));
            ASSERT_EQ(F.write(Noise), 4096);
        }
        const RunResult First = Run(QStringLiteral("quorbel"), {},
                                    {QStringLiteral("Yes\tSoll sie jetzt rekonstruiert werden?")});
        const QString Seen = First.Transcript.join(QLatin1Char('\n'));
        EXPECT_EQ(First.ExitCode, 0) << Seen.toStdString();
        ASSERT_FALSE(First.Transcript.isEmpty());
        EXPECT_TRUE(First.Transcript.first().startsWith(
            QStringLiteral("MSG: Fehler in der Datenbank beim Öffnen einer Tabelle!\\r\\rGZSJUMZEIL.DB\\r")))
            << Seen.toStdString();
        EXPECT_FALSE(Seen.contains(QStringLiteral("GZSJumZeil"))) << Seen.toStdString();
        EXPECT_TRUE(Seen.contains(QStringLiteral("MSG: Die Tabelle GZSJUMZEIL.DB wurde rekonstruiert.")))
            << Seen.toStdString();
        EXPECT_FALSE(Seen.contains(QStringLiteral("muss das Programm jetzt beendet"))) << Seen.toStdString();
        EXPECT_TRUE(First.Transcript.last().startsWith(QStringLiteral("ZeigeGZS: "))) << Seen.toStdString();
        // The damaged file is kept beside the data.
        EXPECT_FALSE(QDir(DataDir() + QStringLiteral("/_Rekonstruktion")).isEmpty());

        const RunResult Second = Run(QStringLiteral("quorbel"));
        EXPECT_EQ(Second.ExitCode, 0);
        EXPECT_EQ(Second.Transcript, QStringList(QStringLiteral("ZeigeGZS: Quorbel | Labor")))
            << Second.Transcript.join(QLatin1Char('\n')).toStdString();
    }
}

// The user declines the rebuild of a catalogue table whose damage the
// opening does not meet (page 9): the check's window says that the program
// must end, and it ends there with a failure code. The start used to go on,
// after an update deleting the update's marker and writing the parameters,
// and ended with 0. Every message names the file as it lies in the folder,
// GZSJUMZEIL.DB.
TEST_F(ProgramTest, ADeclinedRebuildEndsTheStartAtTheCheckWithAFailureCode)
{
    const struct {
        const char* Row;
        bool AfterUpdate;
    } Rows[] = {{"table failing at start", false}, {"check after an update", true}};
    const QString Marker = Tree.ProgramDir() + QStringLiteral("/UPDATE.TMP");
    const auto WithParam2 = [this](const auto& Use) {
        TSession Session;
        TDatabase Db(&Session);
        Db.SetDatabaseName(QStringLiteral("Daruze"));
        Db.SetDirectory(DataDir());
        TTable Param2(&Session);
        Param2.SetDatabaseName(QStringLiteral("Daruze"));
        Param2.SetTableName(QStringLiteral("DPARAM2.DB"));
        Param2.Open();
        Use(Param2);
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Row);
        QDir(DataDir()).removeRecursively();
        CopyTree(QStringLiteral(QUORBEL_FACTORY_DATA "/Daten"), DataDir());
        {
            QFile F(DataDir() + QStringLiteral("/GZSJUMZEIL.DB"));
            ASSERT_TRUE(F.open(QIODevice::ReadWrite));
            ASSERT_TRUE(F.seek(32768));
            ASSERT_EQ(F.write(QByteArray(4096, '\x5a')), 4096);
        }
        // A value every start that gets through its parameters sets to 0.
        WithParam2([](TTable& Param2) {
            ASSERT_FALSE(Param2.IsEmpty());
            Param2.Edit();
            Param2.FieldByName(QStringLiteral("KPREFAuto")).SetAsInteger(1);
            Param2.Post();
        });
        if (Row.AfterUpdate)
            WriteFileBytes(Marker, "x");
        else
            QFile::remove(Marker);
        const RunResult Result = RunInOwnHome(QStringLiteral("quorbel"), {},
                                              {QStringLiteral("No\tSoll sie jetzt rekonstruiert werden?")});
        const QString Seen = Result.Transcript.join(QLatin1Char('\n'));
        EXPECT_EQ(Result.ExitCode, 1) << Seen.toStdString();
        ASSERT_FALSE(Result.Transcript.isEmpty());
        EXPECT_EQ(Result.Transcript.last(),
                  QStringLiteral("MSG: Einige Tabellen konnten nicht geöffnet werden und daher\\r"
                                 "muss das Programm jetzt beendet und erneut gestartet werden! => OK"))
            << Seen.toStdString();
        EXPECT_TRUE(Result.Transcript.filter(QStringLiteral("ZeigeGZS:")).isEmpty()) << Seen.toStdString();
        EXPECT_TRUE(Seen.contains(QStringLiteral("GZSJUMZEIL.DB"))) << Seen.toStdString();
        EXPECT_FALSE(Seen.contains(QStringLiteral("GZSJumZeil"))) << Seen.toStdString();
        if (Row.AfterUpdate) {
            // The next start checks again, and nothing of the start after
            // the check was written.
            EXPECT_TRUE(QFile::exists(Marker));
            WithParam2([](TTable& Param2) { EXPECT_EQ(Param2.FieldByName(QStringLiteral("KPREFAuto")).AsInteger(), 1); });
        }
    }
    QFile::remove(Marker);
}

// A plan screen that cannot be created (its chart picture is unreadable):
// the start tells why and ends with a failure code, where it ended with 0.
// No process stays behind to take the next start over: that start, with the
// picture readable again, runs to the plan screen.
TEST_F(ProgramTest, AStartThatCannotBeInitialisedEndsWithAFailureCodeAndTheNextStartRuns)
{
    CopyTree(QStringLiteral(QUORBEL_FACTORY_DATA "/Daten"), DataDir());
    const QString Picture = DataDir() + QStringLiteral("/gzsdefault.BMP");
    const QByteArray Sound = ReadFileBytes(Picture);
    ASSERT_FALSE(Sound.isEmpty());
    WriteFileBytes(Picture, QByteArray(3000, '\x17'));

    const RunResult Failed = RunInOwnHome(QStringLiteral("quorbel"));
    const QString Seen = Failed.Transcript.join(QLatin1Char('\n'));
    EXPECT_EQ(Failed.ExitCode, 1) << Seen.toStdString() << Failed.Output.toStdString();
    ASSERT_FALSE(Failed.Transcript.isEmpty());
    EXPECT_TRUE(Failed.Transcript.last().startsWith(
        QStringLiteral("MSG: Das Programm konnte nicht initialisiert werden. Der Fehler lautet:\\r\\r")))
        << Seen.toStdString();
    EXPECT_TRUE(Failed.Transcript.last().contains(QStringLiteral("gzsdefault.BMP"))) << Seen.toStdString();
    EXPECT_TRUE(Failed.Transcript.filter(QStringLiteral("ZeigeGZS:")).isEmpty()) << Seen.toStdString();

    WriteFileBytes(Picture, Sound);
    const RunResult Next = RunInOwnHome(QStringLiteral("quorbel"));
    EXPECT_EQ(Next.ExitCode, 0) << Next.Output.toStdString();
    EXPECT_EQ(Next.Transcript, QStringList(QStringLiteral("ZeigeGZS: Quorbel | Labor")))
        << Next.Transcript.join(QLatin1Char('\n')).toStdString();
}

// A data folder that cannot be made (a file stands where a folder of its
// path must go): the start aborted the process without a word. It names the
// folder and ends with a failure code.
TEST_F(ProgramTest, ADataFolderThatCannotBeMadeIsNamedAndTheStartEndsWithAFailureCode)
{
    const QString InTheWay = Tree.Path(QStringLiteral("datei"));
    WriteFileBytes(InTheWay, "x");
    const QString Folder = InTheWay + QStringLiteral("/Daten");
    TIniFile(Tree.ProgramDir() + QStringLiteral("/Daruze.ini"))
        .WriteString(QStringLiteral("Vorgaben"), QStringLiteral("Datenpfad"), Folder);
    // The configured folder is not there: "Ja" to setting it up as new.
    const RunResult Result = RunInOwnHome(QStringLiteral("quorbel"), {}, {QStringLiteral("Yes\twurde nicht gefunden.")});
    const QString Seen = Result.Transcript.join(QLatin1Char('\n'));
    EXPECT_EQ(Result.ExitCode, 1) << Seen.toStdString() << Result.Output.toStdString();
    ASSERT_FALSE(Result.Transcript.isEmpty()) << Result.Output.toStdString();
    EXPECT_TRUE(Result.Transcript.last().startsWith(
        QStringLiteral("MSG: Das Programm konnte nicht initialisiert werden. Der Fehler lautet:\\r\\r")))
        << Seen.toStdString();
    EXPECT_TRUE(Result.Transcript.last().contains(Folder)) << Seen.toStdString();
    EXPECT_TRUE(Result.Transcript.filter(QStringLiteral("ZeigeGZS:")).isEmpty()) << Seen.toStdString();
}

// A configured data folder found empty (a share not mounted, its mount
// point left) or missing: before, the start set up factory data and empty
// tables there without a word, and the backup at the end then offered to
// replace the last good backup with them. The folder is named; "Abbrechen"
// ends the start with a failure code and makes nothing, "Nein" takes
// another folder, which Daruze.ini then names, and "Ja" sets the named
// folder up as new.
TEST_F(ProgramTest, AConfiguredDataFolderFoundEmptyOrMissingIsNamedBeforeAnythingIsSetUp)
{
    ASSERT_EQ(RunInOwnHome(QStringLiteral("quorbel")).ExitCode, 0);   // the practice's real data folder
    const QString SiteIni = Tree.ProgramDir() + QStringLiteral("/Daruze.ini");
    const auto Konfiguriert = [&] {
        return TIniFile(SiteIni).ReadString(QStringLiteral("Vorgaben"), QStringLiteral("Datenpfad"), QString());
    };
    ASSERT_EQ(Konfiguriert(), DataDir());
    const QString Leer = Tree.Path(QStringLiteral("mnt/praxis"));
    const QString Fehlt = Tree.Path(QStringLiteral("mnt/server/Daten"));
    ASSERT_TRUE(QDir().mkpath(Leer));
    const struct {
        const char* Row;
        QString Folder;
        QStringList Answers;
        int ExitCode;
        QString Named;
        QString ConfiguredAfter;
    } Rows[] = {
        {"empty, end", Leer, {QStringLiteral("Cancel")}, 1, QStringLiteral("enthält keinen Datenbestand."), Leer},
        {"missing, end", Fehlt, {QStringLiteral("Cancel")}, 1, QStringLiteral("wurde nicht gefunden."), Fehlt},
        {"empty, another", Leer, {QStringLiteral("No"), QStringLiteral("=") + DataDir()}, 0,
         QStringLiteral("enthält keinen Datenbestand."), DataDir()},
        {"empty, as new", Leer, {QStringLiteral("Yes")}, 0, QStringLiteral("enthält keinen Datenbestand."), Leer},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Row);
        TIniFile(SiteIni).WriteString(QStringLiteral("Vorgaben"), QStringLiteral("Datenpfad"), Row.Folder);
        const RunResult R = RunInOwnHome(QStringLiteral("quorbel"), {}, Row.Answers);
        const QString Seen = R.Transcript.join(QLatin1Char('\n'));
        EXPECT_EQ(R.ExitCode, Row.ExitCode) << Seen.toStdString() << R.Output.toStdString();
        const auto Erste = std::find_if(R.Transcript.begin(), R.Transcript.end(),
                                        [](const QString& L) { return L.startsWith(QLatin1String("MSG: ")); });
        ASSERT_NE(Erste, R.Transcript.end()) << Seen.toStdString() << R.Output.toStdString();
        EXPECT_TRUE(Erste->startsWith(QStringLiteral("MSG: Der eingestellte Datenordner\\r") + Row.Folder +
                                               QStringLiteral("\\r") + Row.Named))
            << Seen.toStdString();
        EXPECT_EQ(Konfiguriert(), Row.ConfiguredAfter);
        EXPECT_EQ(!R.Transcript.filter(QStringLiteral("ZeigeGZS:")).isEmpty(), Row.ExitCode == 0) << Seen.toStdString();
        if (Row.ExitCode == 1) {
            EXPECT_TRUE(QDir(Leer).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
            EXPECT_FALSE(QFileInfo::exists(Fehlt));
        }
    }
    EXPECT_TRUE(QFileInfo::exists(Leer + QStringLiteral("/DPARAM.DB")));
    // The folder set up as new holds its data stock: the next start asks nothing.
    const RunResult Next = RunInOwnHome(QStringLiteral("quorbel"));
    EXPECT_EQ(Next.ExitCode, 0);
    EXPECT_EQ(Next.Transcript, QStringList(QStringLiteral("ZeigeGZS: Quorbel | Labor")))
        << Next.Transcript.join(QLatin1Char('\n')).toStdString();
}

// A first start killed while it set up its new data folder leaves the folder
// configured, part of it copied and its setup note in it: the next start
// finishes the setup without asking whether the share is connected and
// shows the plan screen; the start after that asks nothing either. It asked,
// as the folder held no data yet, and Enter set up an empty data set.
TEST_F(ProgramTest, AFirstStartCutOffWhileSettingUpItsFolderIsFinishedWithoutAQuestion)
{
    ASSERT_EQ(RunInOwnHome(QStringLiteral("quorbel")).ExitCode, 0);
    const QString SiteIni = Tree.ProgramDir() + QStringLiteral("/Daruze.ini");
    ASSERT_EQ(TIniFile(SiteIni).ReadString(QStringLiteral("Vorgaben"), QStringLiteral("Datenpfad"), QString()),
              DataDir());
    // What the kill left: the note and no table yet.
    ASSERT_TRUE(QDir(DataDir()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(DataDir() + QStringLiteral("/Photos")));
    WriteFileBytes(DataDir() + QStringLiteral("/_Einrichtung.tmp"), QByteArray("Der Datenordner wird eingerichtet.\r\n"));
    for (int Start = 0; Start < 2; ++Start) {
        SCOPED_TRACE(Start);
        const RunResult R = RunInOwnHome(QStringLiteral("quorbel"));
        EXPECT_EQ(R.ExitCode, 0) << R.Output.toStdString();
        EXPECT_EQ(R.Transcript, QStringList(QStringLiteral("ZeigeGZS: Quorbel | Labor")))
            << R.Transcript.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(DataDir() + QStringLiteral("/DPARAM.DB")));
    EXPECT_FALSE(QFileInfo::exists(DataDir() + QStringLiteral("/_Einrichtung.tmp")));
}

namespace {
// The bookings of every voucher and the booking each voucher points at:
// "reference: voucher's booking | bookings of that reference".
const char* const BelegeUndBuchungen = R"(
import os, sqlite3, sys
folder = sys.argv[1]
files = {f.upper(): f for f in os.listdir(folder)}
def rows(table):
    con = sqlite3.connect('file:' + os.path.join(folder, files[table]) + '?mode=ro', uri=True)
    cols = [d[1] for d in con.execute('PRAGMA table_info(data)')]
    return [dict(zip(cols, r)) for r in con.execute('SELECT * FROM data')]
bookings = rows('BUCHUNG.DB')
for v in sorted(rows('BELEG.DB'), key=lambda v: v['Referenz']):
    own = sorted(b['Buchungs-Nr'] for b in bookings if b['BelegReferenz'] == v['Referenz'])
    print('%s %s: %s | %s' % (v['AufNummer'], v['Referenz'], v['ZS_Referenz'], ' '.join(map(str, own))))
)";

void HandOverFile(const QString& Path, const QString& Nummer)
{
    RunPython(QStringLiteral(R"(
import configparser, os, sys
os.makedirs(os.path.dirname(sys.argv[1]), exist_ok=True)
c = configparser.RawConfigParser()
c.optionxform = str
c['BUCHUNG'] = {'Nummer': sys.argv[2], 'NotChanged': '1'}
c['PATIENT'] = {'Nummer': 'P-88', 'Name': 'Maier, Petra', 'Arbeitsart': 'Brücke'}
with open(sys.argv[1], 'w', encoding='cp1252', newline='\r\n') as f:
    c.write(f)
)"),
              {Path, Nummer});
}

QString Walk(const QString& Data)
{
    return QString::fromUtf8(RunPython(QString::fromUtf8(BelegeUndBuchungen), {Data})).trimmed();
}

// How many bookings BUCHUNG.DB holds.
int Buchungen(const QString& Data)
{
    return QString::fromUtf8(RunPython(QStringLiteral(R"(
import os, sqlite3, sys
folder = sys.argv[1]
name = [f for f in os.listdir(folder) if f.upper() == 'BUCHUNG.DB'][0]
con = sqlite3.connect('file:' + os.path.join(folder, name) + '?mode=ro', uri=True)
print(con.execute('SELECT COUNT(*) FROM data').fetchone()[0])
)"),
                                       {Data}))
        .trimmed()
        .toInt();
}

// Starts the program on the tree and kills it (SIGKILL) as soon as the
// voucher walk of the data folder shows what Ready waits for.
void StartAndKill(const TempTree& Tree, const QStringList& Args, const std::function<bool(const QString&)>& Ready)
{
    const QString Antworten = Tree.Path(QStringLiteral("answers-kill.txt"));
    WriteFileBytes(Antworten, QByteArray());
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Env.insert(QStringLiteral("QUORBEL_TEST_ANSWERS"), Antworten);
    Env.remove(QStringLiteral("QUORBEL_TEST_TRANSCRIPT"));
    P.setProcessEnvironment(Env);
    P.setProcessChannelMode(QProcess::MergedChannels);
    P.setWorkingDirectory(Tree.HomeDir());
    P.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quorbel"), Args);
    ASSERT_TRUE(P.waitForStarted(10000));
    QString Stand;
    bool Bereit = false;
    for (int i = 0; i < 300 && !Bereit; ++i) {
        QThread::msleep(100);
        ASSERT_EQ(P.state(), QProcess::Running) << P.readAll().toStdString();
        Stand = Walk(Tree.DataDir());
        Bereit = Ready(Stand);
    }
    ASSERT_TRUE(Bereit) << "the awaited plan never appeared: " << Stand.toStdString();
    P.kill();
    ASSERT_TRUE(P.waitForFinished(10000));
    EXPECT_EQ(P.exitStatus(), QProcess::CrashExit);
}
}  // namespace

// The program killed while a saved plan is open: the next start finds the
// voucher on its saved booking and no second booking of it; the working
// copy of the killed session is discarded.
TEST_F(ProgramTest, AKilledSessionsWorkingCopyIsDiscardedAndTheSavedPlanStaysTheOnlyOne)
{
    CopyTree(QStringLiteral(QUORBEL_FACTORY_DATA "/Daten"), DataDir());
    const QString Datei = Tree.Path(QStringLiteral("praxis/uebergabe.imp"));
    HandOverFile(Datei, QStringLiteral("0"));
    const RunResult Neu = RunInOwnHome(QStringLiteral("quorbel"), {QStringLiteral("DSWIN:") + Datei},
                                       {QStringLiteral("Yes\tSollen die Änderungen noch gespeichert werden ?")});
    ASSERT_EQ(Neu.ExitCode, 0) << Neu.Output.toStdString();
    const QStringList Gespeichert =
        Walk(DataDir()).split(u'\n');
    ASSERT_EQ(Gespeichert.size(), 1) << Gespeichert.join(u'/').toStdString();
    const QString AufNummer = Gespeichert[0].section(u' ', 0, 0);
    const QString Buchung = Gespeichert[0].section(QStringLiteral(": "), 1).section(QStringLiteral(" | "), 0, 0);
    ASSERT_EQ(Gespeichert[0].section(QStringLiteral(" | "), 1), Buchung) << Gespeichert[0].toStdString();

    // The saved plan opened again (a working copy is made) and the program
    // killed while it shows.
    HandOverFile(Datei, AufNummer);
    ASSERT_NO_FATAL_FAILURE(StartAndKill(Tree, {QStringLiteral("DSWIN:") + Datei}, [](const QString& Stand) {
        // the voucher's reference with two bookings: the saved one and the copy
        return Stand.section(QStringLiteral(" | "), 1).contains(QLatin1Char(' '));
    }));

    const RunResult Wieder = Run(QStringLiteral("quorbel"));
    EXPECT_EQ(Wieder.ExitCode, 0) << Wieder.Output.toStdString();
    EXPECT_TRUE(Wieder.Transcript.contains(QStringLiteral("ZeigeGZS: Quorbel | Labor")))
        << Wieder.Transcript.join(u'\n').toStdString();
    const QStringList Danach = Walk(DataDir()).split(u'\n');
    EXPECT_EQ(Danach, Gespeichert);
}

// The program killed while it shows a new plan that was never saved, once a
// plain start's plan without a patient and once a practice system's new plan
// for a patient: the next start lists neither under "Öffnen" (the voucher and
// its booking are gone, as when the plan is discarded), and the order number
// of the discarded plan is the next one given out.
TEST_F(ProgramTest, AKilledSessionsNewUnsavedPlanIsDiscardedAtTheNextStart)
{
    CopyTree(QStringLiteral(QUORBEL_FACTORY_DATA "/Daten"), DataDir());
    ASSERT_EQ(Walk(DataDir()).toStdString(), "");
    const QString Datei = Tree.Path(QStringLiteral("praxis/uebergabe.imp"));
    HandOverFile(Datei, QStringLiteral("0"));
    const struct {
        const char* Row;
        QStringList Args;
    } Cases[] = {{"plain start", {}}, {"new plan handed over", {QStringLiteral("DSWIN:") + Datei}}};
    QString Getoetet;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Row);
        ASSERT_NO_FATAL_FAILURE(StartAndKill(Tree, C.Args, [&](const QString& Stand) {
            // one voucher, pointing at its one booking
            Getoetet = Stand;
            const QString Zeiger = Stand.section(QStringLiteral(": "), 1);
            return !Stand.contains(u'\n') && !Zeiger.isEmpty() &&
                   Zeiger.section(QStringLiteral(" | "), 0, 0) == Zeiger.section(QStringLiteral(" | "), 1);
        }));

        const RunResult Wieder = Run(QStringLiteral("quorbel"));
        EXPECT_EQ(Wieder.ExitCode, 0) << Wieder.Output.toStdString();
        EXPECT_EQ(Wieder.Transcript, QStringList(QStringLiteral("ZeigeGZS: Quorbel | Labor")))
            << Wieder.Transcript.join(u'\n').toStdString();
        EXPECT_EQ(Walk(DataDir()).toStdString(), "") << "left from " << Getoetet.toStdString();
        EXPECT_EQ(Buchungen(DataDir()), 0);
    }

    const RunResult Gespeichert = RunInOwnHome(QStringLiteral("quorbel"), {QStringLiteral("DSWIN:") + Datei},
                                               {QStringLiteral("Yes\tSollen die Änderungen noch gespeichert werden ?")});
    ASSERT_EQ(Gespeichert.ExitCode, 0) << Gespeichert.Output.toStdString();
    EXPECT_EQ(Walk(DataDir()).section(u' ', 0, 0).toStdString(), Getoetet.section(u' ', 0, 0).toStdString());
}
