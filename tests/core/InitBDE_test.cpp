// The engine set-up before any table opens: the ini lookups of the program
// entry, the engine version, the network control directory, the private
// directory and the data-path check, with the boxes they report in.
#include "core/_InitBDE_.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "tests/programsupport/SettingsFixture.h"
#include "tests/support/MsgScript.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// The tail that every refusal of InitBde carries. The box text is compared as a whole, so its
// breaks count too: a bare \r, and two of them for a blank line.
const QString InitBdeAdvice = QStringLiteral("\r\rInstallieren Sie entweder das letzte Update oder die BDE, die sich\r"
                                             "auf der Update-CD im Verzeichnis \"Tools\\BDE451\" befindet.");
// The matching tail for the refusals of CheckDataPath. It points at the Ini file instead of the
// engine, so the two tails cannot be swapped.
const QString DataPathAdvice = QStringLiteral("\r\rInstallieren Sie entweder das letzte Update oder überprüfen\r"
                                              "Sie die Ini-Konfigurationsdatei im Programmverzeichnis.");

// Puts the expected box text together from three parts. With "Quorbel" it begins "Beim Start von
// Quorbel ist ein Fehler aufgetreten:", then comes a blank line, the report and the advice, which
// brings its own leading breaks.
QString StartError(const QString& AppName, const QString& Report, const QString& Advice)
{
    return QStringLiteral("Beim Start von ") + AppName + QStringLiteral(" ist ein Fehler aufgetreten:\r\r") + Report + Advice;
}

// The settings under test live in process-wide objects: BdeConfig, ParadoxDriver, the default
// session and the three probes. The fixture puts them back around each test, because a value left
// behind would decide the outcome of a later one.
class EngineSetup : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // Assigning fresh objects brings back the built-in defaults, such as the minimum version
        // 451, on which several tests rely without setting them.
        BdeConfig = TBdeConfig();
        ParadoxDriver = TParadoxDriverSettings();
    }
    void TearDown() override
    {
        // An empty function takes a probe off again. This has to happen here because tests install
        // lambdas that hold references to their own locals, and those are gone once the test body
        // has returned.
        SetEngineVersionProbe({});
        SetDriveProbe({});
        SetNetworkFileSystemProbe({});
        BdeConfig = TBdeConfig();
        ParadoxDriver = TParadoxDriverSettings();
        // The default session outlives the test. AnOlderEngineIsRefusedWithItsVersionInTheBox
        // expects an empty NetFileDir, so a directory set by an earlier test must not remain.
        TSession::Default().NetFileDir.clear();
        TSession::Default().PrivateDir.clear();
        SettingsTest::TearDown();
    }

    // Every report is an error box after the error beep, with Cancel alone.
    static void ExpectStartErrorBox(const QString& Text)
    {
        // The log must hold exactly the beep and the box, so a test that calls this in a loop has
        // to reset the responder before each row. The size is asserted because the lines below
        // index both entries; a failed assert leaves only this helper, not the calling test.
        const QList<MsgRequest>& Log = MsgLog();
        ASSERT_EQ(Log.size(), 2);
        EXPECT_EQ(Log[0].Kind, MsgRequest::TKind::Beep);
        EXPECT_EQ(Log[0].Beep, TBeepKind::Error);
        EXPECT_EQ(Log[1].Caption, QStringLiteral("Fehler"));
        EXPECT_EQ(Log[1].ButtonValues(), QList<int>{msgAbbrechen});
        EXPECT_EQ(Log[1].Text, Text);
    }

    // Creates a table with a single integer field and no index, which is enough for the data-path
    // check to accept the folder. The session is a local one, so the default session stays
    // untouched, and the database is declared after it and therefore destroyed before it.
    void CreateTableIn(const QString& Folder, const QString& TableName)
    {
        TSession Session;
        TDatabase Db(&Session);
        Db.SetDirectory(Folder);
        Db.Open();
        TFieldDefs F;
        F.Add(QStringLiteral("Nummer"), ftInteger);
        Db.CreateTable(TableName, F, TIndexDefs());
    }
};

// ---- Ini lookups

TEST_F(EngineSetup, ReadIniBoolPrefersTheProgramFoldersFileAndDefaultsToTrue)
{
    WriteIni(Tree.WindowsDir() + QStringLiteral("/Daruze.ini"), {QStringLiteral("[Vorgaben]"), QStringLiteral("initBDE=0"),
                                                                 QStringLiteral("PrivWin=0")});
    const auto Read = [](const char* Key) {
        return ReadIniBool(QStringLiteral("Daruze.ini"), QStringLiteral("Vorgaben"), QString::fromLatin1(Key));
    };
    // Only the Windows folder has the file: it is read.
    EXPECT_FALSE(Read("initBDE"));
    // checkBDE does not occur in the file, so this is the default and not a value that was read.
    EXPECT_TRUE(Read("checkBDE"));

    // A file in the program folder, in another case, wins; its missing keys are true.
    WriteIni(Tree.ProgramDir() + QStringLiteral("/DARUZE.INI"), {QStringLiteral("[Vorgaben]"), QStringLiteral("checkBDE=0")});
    EXPECT_FALSE(Read("checkBDE"));
    // The two files are not merged. The Windows folder's file still says initBDE=0 and PrivWin=0,
    // but once the program folder has a file, a key missing there is true and the other file is no
    // longer consulted.
    EXPECT_TRUE(Read("initBDE"));
    EXPECT_TRUE(Read("PrivWin"));
    // This file exists in neither folder, which gives the same default as a missing key.
    EXPECT_TRUE(ReadIniBool(QStringLiteral("Fehlt.ini"), QStringLiteral("Vorgaben"), QStringLiteral("initBDE")));
}

TEST_F(EngineSetup, ReadIniStringTurnsAMissingOrEmptyValueIntoTheProgramFoldersDaten)
{
    const QString Daten = Tree.ProgramDir() + QStringLiteral("/Daten");
    WriteIni(Tree.WindowsDir() + QStringLiteral("/Daruze.ini"), {QStringLiteral("[Vorgaben]"), QStringLiteral("Datenpfad=/srv/windows")});
    const auto Read = [] { return ReadIniString(QStringLiteral("Daruze.ini"), QStringLiteral("Vorgaben"), QStringLiteral("Datenpfad")); };
    EXPECT_EQ(Read(), QStringLiteral("/srv/windows"));

    // From here on both files exist, and the value from SiteIni() goes before /srv/windows.
    WriteIni(SiteIni(), {QStringLiteral("[Vorgaben]"), QStringLiteral("Datenpfad=/srv/praxis")});
    EXPECT_EQ(Read(), QStringLiteral("/srv/praxis"));
    // An empty value does not fall back to /srv/windows, which is still in the other file. It
    // leads to the Daten folder beside the program, just as the missing key does further down.
    WriteIni(SiteIni(), {QStringLiteral("[Vorgaben]"), QStringLiteral("Datenpfad=")});
    EXPECT_EQ(Read(), Daten);
    WriteIni(SiteIni(), {QStringLiteral("[Vorgaben]")});
    EXPECT_EQ(Read(), Daten);
}

TEST_F(EngineSetup, LoadBdeConfigReadsTheMachineIniAndKeepsDefaultsForMissingKeys)
{
    // This test has not written the machine ini yet, so the first load has to leave every field
    // checked here at its default.
    LoadBdeConfig();
    EXPECT_EQ(BdeConfig.MinVersion, 451);
    EXPECT_EQ(BdeConfig.PdxLevel, QStringLiteral("7"));
    EXPECT_EQ(BdeConfig.BlockSize, QStringLiteral("16384"));
    EXPECT_EQ(BdeConfig.FillFactor, QStringLiteral("90"));
    EXPECT_EQ(BdeConfig.LangDriver, QStringLiteral("intl"));
    EXPECT_EQ(BdeConfig.LocalNetDir, QStringLiteral("C:\\Programme\\Borland"));

    // The key names are given in the spelling the loader looks up, BDE_MinVersn and BDE_BlockSiz
    // included. BDE_FillFactor or the like is left out on purpose, so that the fill factor must
    // stay at 90 after the second load.
    WriteIni(KalvorIni(), {QStringLiteral("[BDE_Config]"), QStringLiteral("BDE_MinVersn=500"), QStringLiteral("BDE_BlockSiz=4096"),
                           QStringLiteral("Local_NetDir=/srv/netdir")});
    LoadBdeConfig();
    EXPECT_EQ(BdeConfig.MinVersion, 500);
    EXPECT_EQ(BdeConfig.BlockSize, QStringLiteral("4096"));
    EXPECT_EQ(BdeConfig.FillFactor, QStringLiteral("90"));
    EXPECT_EQ(BdeConfig.LocalNetDir, QStringLiteral("/srv/netdir"));
}

// ---- Engine version and set-up

TEST_F(EngineSetup, VersionTextIsTheFirstDigitThenTheNextTwo)
{
    // The version is one whole number: 450 gives "4", a point and "50". An empty optional means
    // that the engine could not be asked and gives a word instead of a number.
    const struct {
        const char* Row;
        std::optional<int> Version;
        const char* Text;
    } Cases[] = {
        {"501", 501, "5.01"},
        {"450", 450, "4.50"},
        {"cannot be asked", std::nullopt, "Unbekannt"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Row);
        SetEngineVersionProbe([&] { return c.Version; });
        EXPECT_EQ(GetBdeVersionText(), QString::fromUtf8(c.Text));
    }
    // With no probe installed the built-in version applies, shown as 5.00. It lies above the
    // default minimum of 451, so tests that set no probe get past the version check.
    SetEngineVersionProbe({});
    EXPECT_EQ(GetBdeVersionText(), QStringLiteral("5.00"));
}

TEST_F(EngineSetup, AnOlderEngineIsRefusedWithItsVersionInTheBox)
{
    // 450 is one below the default minimum of 451, the closest version that must still be refused.
    SetEngineVersionProbe([] { return std::optional<int>(450); });
    ExpectQuestion(QStringLiteral("Cancel"), QStringLiteral("ältere BDE"));
    EXPECT_FALSE(InitBde(QStringLiteral("Quorbel"), Tree.DataDir()));
    ExpectStartErrorBox(StartError(QStringLiteral("Quorbel"),
                                   QStringLiteral("Durch eine andere Anwendung wurde eine ältere BDE (4.50) installiert!"), InitBdeAdvice));
    // The refusal comes before the network directory is set, so a refused start leaves the session
    // as it was.
    EXPECT_TRUE(TSession::Default().NetFileDir.isEmpty());
}

TEST_F(EngineSetup, AnEngineThatCannotBeAskedIsReportedAsNotInstalled)
{
    // An empty optional is not treated as a low version: the report says that the engine is not
    // correctly installed and names no version.
    SetEngineVersionProbe([] { return std::optional<int>(); });
    ExpectQuestion(QStringLiteral("Cancel"));
    EXPECT_FALSE(InitBde(QString(), QString()));
    // An empty name stands for the application's title.
    ExpectStartErrorBox(StartError(QGuiApplication::applicationDisplayName(),
                                   QStringLiteral("Die benötigte BDE wurde nicht korrekt installiert!"), InitBdeAdvice));
}

TEST_F(EngineSetup, TheMinimumVersionItselfIsAcceptedAndTheDriverSettingsReachTheEngine)
{
    // Exactly the minimum. Together with the 450 of the test above this pins the comparison: only
    // a version below the minimum is refused.
    SetEngineVersionProbe([] { return std::optional<int>(451); });
    BdeConfig.PdxLevel = QStringLiteral("4");
    BdeConfig.BlockSize = QStringLiteral("4096");
    BdeConfig.FillFactor = QStringLiteral("75");
    // The data path is neither a UNC path nor a drive path, so InitBde falls back to LocalNetDir.
    // Neither netz nor steuer exists yet, and the directory check below shows that InitBde creates
    // both levels.
    BdeConfig.LocalNetDir = Tree.Path(QStringLiteral("netz/steuer"));
    EXPECT_TRUE(InitBde(QStringLiteral("Quorbel"), Tree.DataDir()));
    ExpectNothingAsked();
    EXPECT_EQ(TSession::Default().NetFileDir, Tree.Path(QStringLiteral("netz/steuer")));
    EXPECT_TRUE(QFileInfo(Tree.Path(QStringLiteral("netz/steuer"))).isDir());
    EXPECT_EQ(ParadoxDriver.NetDir, Tree.Path(QStringLiteral("netz/steuer")));
    // The configuration holds these values as text and the driver takes numbers, so "4", "4096"
    // and "75" have to arrive converted. LangDriver was not changed and keeps its default.
    EXPECT_EQ(ParadoxDriver.Level, 4);
    EXPECT_EQ(ParadoxDriver.BlockSize, 4096);
    EXPECT_EQ(ParadoxDriver.FillFactor, 75);
    EXPECT_EQ(ParadoxDriver.LangDriver, QStringLiteral("intl"));
}

TEST_F(EngineSetup, DriverSettingsTheEngineCannotTakeEndInTheInitialisationReport)
{
    // A plain file under this name makes it impossible to create a folder beneath it, which the
    // last row needs for its failure.
    WriteFileBytes(Tree.Path(QStringLiteral("eine-datei")), "x");
    const struct {
        const char* Row;
        std::function<void(TBdeConfig&)> Change;
    } Cases[] = {
        {"level not a number", [](TBdeConfig& C) { C.PdxLevel = QStringLiteral("sieben"); }},
        {"fill factor not a number", [](TBdeConfig& C) { C.FillFactor = QString(); }},
        {"net dir cannot be created", [&](TBdeConfig& C) { C.LocalNetDir = Tree.Path(QStringLiteral("eine-datei/netz")); }},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Row);
        TestResponder().Reset();
        // Each row starts from the defaults and spoils one setting, so the report can be put down
        // to that setting alone. The version check passes because no probe is installed.
        BdeConfig = TBdeConfig();
        c.Change(BdeConfig);
        ExpectQuestion(QStringLiteral("Cancel"));
        EXPECT_FALSE(InitBde(QStringLiteral("Vashel"), Tree.DataDir()));
        ExpectStartErrorBox(StartError(QStringLiteral("Vashel"),
                                       QStringLiteral("Die benötigte BDE konnte nicht korrekt initialisiert werden!"), InitBdeAdvice));
    }
}

// ---- Network control directory

TEST_F(EngineSetup, NetDirOfADataPath)
{
    // The rows cover three outcomes: a UNC path is cut after its share, a fixed drive gives its
    // root, and everything else gives LocalNetDir. C and A stay with LocalNetDir even where the
    // probe would call them fixed.
    const struct {
        const char* Row;
        const char* DataPath;
        const char* FixedDrives;  // drive letters the probe calls fixed or network
        const char* NetDir;
    } Cases[] = {
        {"UNC path up to its share", "\\\\srv\\daten\\dental", "", "\\\\srv\\daten"},
        {"UNC share alone", "\\\\srv\\daten", "", "\\\\srv\\daten"},
        {"UNC server alone", "\\\\srv", "", "\\\\srv"},
        {"fixed drive E", "E:\\Daten", "E", "E:\\"},
        {"fixed drive lower case", "z:\\Daten", "Z", "z:\\"},
        {"drive E not fixed", "E:\\Daten", "", "C:\\Programme\\Borland"},
        {"drive C never", "C:\\Daten", "C", "C:\\Programme\\Borland"},
        {"floppy never", "A:\\Daten", "A", "C:\\Programme\\Borland"},
        {"a path of this machine", "/srv/daten", "", "C:\\Programme\\Borland"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Row);
        BdeConfig = TBdeConfig();
        const QString Fixed = QString::fromLatin1(c.FixedDrives);
        QStringList Asked;
        // Records each root it is asked about and compares only the letter, in upper case. For
        // z:\Daten it is asked about z:\, finds Z in the list and says yes, while the result keeps
        // the lower-case z.
        SetDriveProbe([&](const QString& Root) {
            Asked << Root;
            return Fixed.contains(Root.left(1).toUpper());
        });
        EXPECT_EQ(GetNetDir(QString::fromLatin1(c.DataPath)), QString::fromLatin1(c.NetDir));
        for (const QString& Root : Asked)
            EXPECT_EQ(Root, QString::fromLatin1(c.DataPath).left(2) + QLatin1Char('\\'));
    }
}

TEST_F(EngineSetup, AFixedDriveStaysTheNetDirForTheRestOfTheRun)
{
    SetDriveProbe([](const QString& Root) { return Root == QStringLiteral("E:\\"); });
    EXPECT_EQ(GetNetDir(QStringLiteral("E:\\Daten")), QStringLiteral("E:\\"));
    EXPECT_EQ(GetNetDir(QStringLiteral("C:\\Daten")), QStringLiteral("E:\\"));
    EXPECT_EQ(BdeConfig.LocalNetDir, QStringLiteral("E:\\"));
}

TEST_F(EngineSetup, AWindowsNetDirIsKeptAsDataAndNeverCreated)
{
    // Where a backslash is an ordinary character in file names, creating such a path would make an
    // oddly named folder in the current directory. Moving into the test tree lets the listing
    // below find it.
    QDir::setCurrent(Tree.Root());
    EXPECT_EQ(GetNetDir(QStringLiteral("C:\\Daten")), QStringLiteral("C:\\Programme\\Borland"));
    EXPECT_EQ(GetNetDir(QStringLiteral("\\\\srv\\daten\\dental")), QStringLiteral("\\\\srv\\daten"));
    const QStringList Entries = QDir(Tree.Root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& Entry : Entries)
        EXPECT_FALSE(Entry.contains(QLatin1Char('\\')) || Entry.contains(QLatin1Char(':'))) << Entry.toStdString();
}

// ---- Private directory

TEST_F(EngineSetup, PrivateDirUnderTheWindowsFolderOrBesideTheProgram)
{
    // The private folder is named after the running program, which here is the test binary, so the
    // name is worked out instead of written down.
    const QString ExeName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    SetupPrivateDir();
    const QString UnderWindows = Tree.WindowsDir() + QStringLiteral("/Temp/Privat/") + ExeName;
    EXPECT_EQ(TSession::Default().PrivateDir, UnderWindows);
    EXPECT_TRUE(QFileInfo(UnderWindows).isDir());

    // The first call found no PrivWin entry and took the Windows folder, as a missing key is true.
    // With 0 the folder lies beside the program and has no subfolder named after it.
    WriteIni(SiteIni(), {QStringLiteral("[Vorgaben]"), QStringLiteral("PrivWin=0")});
    SetupPrivateDir();
    EXPECT_EQ(TSession::Default().PrivateDir, Tree.ProgramDir() + QStringLiteral("/Priv"));
    EXPECT_TRUE(QFileInfo(Tree.ProgramDir() + QStringLiteral("/Priv")).isDir());
}

TEST_F(EngineSetup, APrivateDirThatCannotBeCreatedIsIgnored)
{
    WriteIni(SiteIni(), {QStringLiteral("[Vorgaben]"), QStringLiteral("PrivWin=0")});
    WriteFileBytes(Tree.ProgramDir() + QStringLiteral("/Priv"), "eine Datei");
    // A marker value: it must survive the failed attempt, which shows that the session is changed
    // only once the directory is there. The failure is also silent, with no box and no beep
    // expected.
    TSession::Default().PrivateDir = QStringLiteral("/vorher");
    SetupPrivateDir();
    EXPECT_EQ(TSession::Default().PrivateDir, QStringLiteral("/vorher"));
    ExpectNothingAsked();
}

// ---- Data path

TEST_F(EngineSetup, DataPathCheck)
{
    // Written in lower case while the check asks for DPARAM.DB, so the accepted rows also show
    // that case does not matter in the table's name.
    CreateTableIn(Tree.DataDir(), QStringLiteral("dparam.db"));
    const QString Empty = Tree.Path(QStringLiteral("leer"));
    QDir().mkpath(Empty);
    const QString Share = Tree.Path(QStringLiteral("netz/daten"));
    QDir().mkpath(Share);
    CreateTableIn(Share, QStringLiteral("DPARAM.DB"));
    // The share is an ordinary local folder; only this probe makes everything under netz count as
    // a network file system.
    SetNetworkFileSystemProbe([&](const QString& Path) { return Path.startsWith(Tree.Path(QStringLiteral("netz"))); });

    const QString Mehrplatz = QStringLiteral("Der Datenpfad ist für eine Mehrplatzversion nicht korrekt eingestellt!");
    const QString Einzelplatz = QStringLiteral("Der Datenpfad ist für eine Einzelplatzversion nicht korrekt eingestellt!");
    const QString Fehlt = QStringLiteral("Der Datenpfad ist nicht vorhanden oder nicht korrekt eingestellt!");
    // A multi-user start takes a local or a network folder, a single-user start only a local one.
    // Paths that are not absolute on this machine are refused with the report for the chosen mode,
    // and an absolute folder that is missing or lacks the table gets the third report.
    const struct {
        const char* Row;
        QString DataPath;
        bool MultiUser;
        QString Report;  // empty: accepted
    } Cases[] = {
        {"local folder with dparam.db, multi-user", Tree.DataDir(), true, QString()},
        {"local folder with dparam.db, single-user", Tree.DataDir(), false, QString()},
        {"network folder, multi-user", Share, true, QString()},
        {"network folder, single-user", Share, false, Einzelplatz},
        {"relative path, multi-user", QStringLiteral("Daten"), true, Mehrplatz},
        {"relative path, single-user", QStringLiteral("Daten"), false, Einzelplatz},
        {"Windows drive path, multi-user", QStringLiteral("A:\\Daten"), true, Mehrplatz},
        {"UNC path, single-user", QStringLiteral("\\\\srv\\daten"), false, Einzelplatz},
        {"folder without the table", Empty, true, Fehlt},
        {"missing folder", Tree.Path(QStringLiteral("gibtsnicht")), true, Fehlt},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Row);
        TestResponder().Reset();
        // The answer has to be lined up before the call, and only for rows that open a box.
        if (!c.Report.isEmpty())
            ExpectQuestion(QStringLiteral("Cancel"));
        EXPECT_EQ(CheckDataPath(QStringLiteral("Quorbel"), c.DataPath, QStringLiteral("DPARAM.DB"), c.MultiUser), c.Report.isEmpty());
        if (c.Report.isEmpty())
            ExpectNothingAsked();
        else
            ExpectStartErrorBox(StartError(QStringLiteral("Quorbel"), c.Report, DataPathAdvice));
    }
}

TEST_F(EngineSetup, AnEmptyDataPathStandsForTheProgramFoldersDaten)
{
    CreateTableIn(Tree.DataDir(), QStringLiteral("DPARAM.DB"));
    // A relative "Daten" is refused in the test above, yet the empty path passes: it is replaced
    // by the full path of the program folder's Daten before the check.
    EXPECT_TRUE(CheckDataPath(QStringLiteral("Quorbel"), QString(), QStringLiteral("DPARAM.DB"), true));
    ExpectNothingAsked();
}

}  // namespace
