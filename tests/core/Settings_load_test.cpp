// LoadSettings: defaults of a new station, the values it normalises, the
// one-time corrections, the statistics take-over, folders, the maker's ini and
// the language file.
#include "tests/programsupport/SettingsFixture.h"
#include "tests/support/MsgScript.h"

#include "platform/os/TRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

using LoadSettingsTest = SettingsTest;

// With no ini present the load fills in defaults, and the save stores the worked-out flags
// together with the marks DPOFF and SHRP. Both marks have to be there, because without them the
// next load would not take the flags as stored but work them out again.
TEST_F(LoadSettingsTest, FirstStartWithoutIniFilesWritesDataFolderAndPrintFlagsThatTheNextStartReadsBack)
{
    LoadSettings();
    SaveSettings();

    EXPECT_EQ(IniValue(SiteIni(), "Vorgaben", "DatenPfad"), Tree.ProgramDir() + "/Daten");
    EXPECT_EQ(IniValue(SiteIni(), "Vorgaben", "DPOFF"), "1");
    EXPECT_EQ(IniValue(SiteIni(), "Vorgaben", "SHRP"), "1");
    for (const char* Flag : {"HDBE", "HDST", "HDSA"})
        EXPECT_EQ(IniValue(SiteIni(), "Vorgaben", Flag), "0") << Flag;

    Settings.HDBE = Settings.HDSA = true;   // make sure the second load really reads
    Restart();
    EXPECT_FALSE(Settings.HDBE);
    EXPECT_FALSE(Settings.HDST);
    EXPECT_FALSE(Settings.HDSA);
}

// Neighbouring keys that are easily mixed up: each lives in its own file
// under its own name and reaches only its own variable, when saved and when
// loaded again.
TEST_F(LoadSettingsTest, EachKeyTravelsBetweenItsOwnFileAndItsOwnVariable)
{
    const QString User = UserIni(), Printer = PrinterIni(), Site = SiteIni();
    const struct Row {
        const char* Key;
        QString File;
        std::function<void()> Set;
        std::function<QString()> Get;
        const char* Stored;
    } Rows[] = {
        {"Vorschau5", User, [] { Settings.Vorschau[5] = true; },
         [] { return QString::number(Settings.Vorschau[5]); }, "1"},
        {"Querdruck5", User, [] { Settings.Querdruck[5] = true; },
         [] { return QString::number(Settings.Querdruck[5]); }, "1"},
        {"KoFu5", Printer, [] { Settings.KoFu[5] = true; },
         [] { return QString::number(Settings.KoFu[5]); }, "1"},
        {"KopieKoFu5", Printer, [] { Settings.KopieKoFu[5] = true; },
         [] { return QString::number(Settings.KopieKoFu[5]); }, "1"},
        {"CDPfad", User, [] { Settings.CDPfad = QStringLiteral("E:\\"); },
         [] { return Settings.CDPfad; }, "E:\\"},
        {"DSWIN_PATH", Site, [] { Settings.DsWinPfad = QStringLiteral("C:\\DSWIN"); },
         [] { return Settings.DsWinPfad; }, "C:\\DSWIN"},
    };
    const QString Files[] = {Site, Printer, User};
    // Clears what the row before left in the files and in memory. Otherwise Vorschau5 would still
    // be 1 while Querdruck5 is under test, and the comparison with the defaults would fail.
    auto Fresh = [&] {
        for (const QString& F : Files)
            QFile::remove(F);
        Restart();
    };
    Fresh();
    // Taken before any Set runs and in the order of Rows, so that index i means the same setting
    // in both lists.
    QStringList Defaults;
    for (const Row& R : Rows)
        Defaults << R.Get();
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Key);
        Fresh();
        R.Set();
        SaveSettings();
        // A key is looked for in all three inis, so one written to the wrong file, or to two
        // files, is noticed as well as one that is missing.
        for (const QString& F : Files) {
            if (F == R.File)
                EXPECT_EQ(IniValue(F, QStringLiteral("Vorgaben"), QLatin1String(R.Key)), QLatin1String(R.Stored));
            else
                EXPECT_FALSE(IniHas(F, QStringLiteral("Vorgaben"), QLatin1String(R.Key))) << F.toStdString();
        }
        Restart();
        // Only the row under test, found by its address, may hold the stored value. In the KoFu5
        // pass KopieKoFu must still show its default, so a load that mixes up the two names fails
        // here.
        for (size_t i = 0; i < std::size(Rows); ++i)
            EXPECT_EQ(Rows[i].Get(), &Rows[i] == &R ? QLatin1String(R.Stored) : Defaults[int(i)]) << Rows[i].Key;
    }
}

// The marks decide before the flags do. Without DPOFF the flags are off, with DPOFF alone they are
// on, and only with DPOFF and SHRP together do the stored values count, a missing flag then
// meaning on.
TEST_F(LoadSettingsTest, PrintFlagsFollowTheMarksOfTheSite)
{
    struct Case {
        const char* Row;
        QStringList Lines;
        bool Expected;   // HDBE, HDST and HDSA alike
    };
    // In the first two rows the stored flags are the opposite of the expected result, so a load
    // that simply read them would fail. That a stored 0 is honoured beside both marks is shown by
    // the first-start test.
    const Case Cases[] = {
        {"never chosen: all off", {"[Vorgaben]", "HDBE=1", "HDST=1", "HDSA=1"}, false},
        {"old site: all on", {"[Vorgaben]", "DPOFF=1", "HDBE=0", "HDST=0", "HDSA=0"}, true},
        {"chosen: as stored", {"[Vorgaben]", "DPOFF=1", "SHRP=1", "HDBE=1", "HDST=1", "HDSA=1"}, true},
        {"chosen without keys: on", {"[Vorgaben]", "DPOFF=1", "SHRP=1"}, true},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Row);
        WriteIni(SiteIni(), c.Lines);
        Restart();
        EXPECT_EQ(Settings.HDBE, c.Expected);
        EXPECT_EQ(Settings.HDST, c.Expected);
        EXPECT_EQ(Settings.HDSA, c.Expected);
    }
}

// The first start after an update works the print flags out from the
// site's older marks, and its end saves them. Before, that save kept the
// file's old flag values as "another station's" beside the new marks, so
// the flags flipped at the second start after the update.
TEST_F(LoadSettingsTest, PrintFlagsWorkedOutAfterAnUpdateStayAsTheyWereAtTheNextStarts)
{
    // Just the two rows in which the load's result differs from the file, since only there can a
    // save leave flags and marks that contradict each other.
    const struct {
        const char* Row;
        QStringList Lines;
        bool Expected;
    } Cases[] = {
        {"never chosen: all off", {"[Vorgaben]", "HDBE=1", "HDST=1", "HDSA=1"}, false},
        {"old site: all on", {"[Vorgaben]", "DPOFF=1", "HDBE=0", "HDST=0", "HDSA=0"}, true},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Row);
        WriteIni(SiteIni(), c.Lines);
        // Start 1 works the flags out from the old marks, starts 2 and 3 read what the save before
        // them wrote. In the first row a kept HDBE=1 beside the new marks would turn the flag on
        // at start 2.
        for (int Start = 1; Start <= 3; ++Start) {
            SCOPED_TRACE(Start);
            Restart();
            EXPECT_EQ(Settings.HDBE, c.Expected);
            EXPECT_EQ(Settings.HDST, c.Expected);
            EXPECT_EQ(Settings.HDSA, c.Expected);
            SaveSettings();
        }
        EXPECT_EQ(IniValue(SiteIni(), "Vorgaben", "HDBE"), c.Expected ? "1" : "0");
    }
}

// Window state 0 stays 0 and the other values tried, even 1 and -1, become 2. Of the dispatch
// kinds 0, 1 and 2 stay, 8 becomes 2, and 3, 5 and 9 fall back to 1.
TEST_F(LoadSettingsTest, WindowStateAndDispatchKindAreNormalised)
{
    const struct {
        int Stored, Expected;
    } WinStates[] = {{0, 0}, {1, 2}, {2, 2}, {3, 2}, {-1, 2}};
    for (const auto& c : WinStates) {
        SCOPED_TRACE(c.Stored);
        // AppCorrect=0 marks the one-time placement correction as done, which keeps it out of the
        // rows with state 2.
        WriteIni(UserIni(), {"[Vorgaben]", QStringLiteral("AppWinState=%1").arg(c.Stored), "AppCorrect=0"});
        Restart();
        EXPECT_EQ(Settings.AppWinState, c.Expected);
    }
    const struct {
        int Stored, Expected;
    } Kinds[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {5, 1}, {8, 2}, {9, 1}};
    for (const auto& c : Kinds) {
        SCOPED_TRACE(c.Stored);
        WriteIni(UserIni(), {"[EMail]", QStringLiteral("BelegVersandArt=%1").arg(c.Stored)});
        Restart();
        EXPECT_EQ(Settings.BelegVersandArt, c.Expected);
    }
}

// The correction applies when the stored state is 2 and the key AppCorrect is absent. The load
// itself writes the zeros and the mark, as no save is called here. The mark is the key with the
// value 0, so its presence counts and not a true value.
TEST_F(LoadSettingsTest, AMaximisedPlacementIsResetOnceAndKeptAfterwards)
{
    const QStringList Stored = {"[Vorgaben]", "AppLeft=100", "AppTop=50", "AppHeight=700", "AppWidth=900",
                                "AppWinState=2"};
    WriteIni(UserIni(), Stored);
    LoadSettings();
    EXPECT_EQ(Settings.AppLeft, 0);
    EXPECT_EQ(Settings.AppWidth, 0);
    EXPECT_EQ(IniValue(UserIni(), "Vorgaben", "AppLeft"), "0");
    EXPECT_EQ(IniValue(UserIni(), "Vorgaben", "AppHeight"), "0");
    EXPECT_EQ(IniValue(UserIni(), "Vorgaben", "AppCorrect"), "0");

    // The same placement again, now with the mark: 100 and 900 have to come through untouched.
    WriteIni(UserIni(), Stored + QStringList{"AppCorrect=0"});
    Restart();
    EXPECT_EQ(Settings.AppLeft, 100);
    EXPECT_EQ(Settings.AppWidth, 900);
}

// With state 0 the correction does not run, and it must not be marked as done either, so that it
// still applies at a later start that finds state 2 stored.
TEST_F(LoadSettingsTest, ANormalPlacementIsNeitherResetNorMarked)
{
    WriteIni(UserIni(), {"[Vorgaben]", "AppLeft=100", "AppWinState=0"});
    LoadSettings();
    EXPECT_EQ(Settings.AppLeft, 100);
    EXPECT_FALSE(IniHas(UserIni(), "Vorgaben", "AppCorrect"));
}

// Stored positions count from 1, with 0 for the default printer, while the printer list counts
// from 0. The PDF printer has index 2 here and so position 3. A stored 3 or more moves on by one,
// and 0, 1 and 2 stay. Copy printers follow the same rule.
TEST_F(LoadSettingsTest, AnInstalledPdfPrinterMovesLaterPrinterIndexesOnOnce)
{
    SetPrinterListProvider([] {
        return QStringList{"HP LaserJet", "Kyocera FS", "Dereridoz PDF", "Brother"};
    });
    // No printer names are stored, so the positions alone decide; a position whose stored name is
    // found in the list would be set by that name instead.
    WriteIni(UserIni(), {"[Vorgaben]", "Drucker0=0", "Drucker3=2", "Drucker4=3", "Drucker5=4",
                         "KopieDrucker4=3", "KopieDrucker6=1"});
    LoadSettings();
    EXPECT_EQ(Settings.Drucker[0], 0);
    EXPECT_EQ(Settings.Drucker[3], 2);
    EXPECT_EQ(Settings.Drucker[4], 4);
    EXPECT_EQ(Settings.Drucker[5], 5);
    EXPECT_EQ(Settings.KopieDrucker[4], 4);
    EXPECT_EQ(Settings.KopieDrucker[6], 1);
    SaveSettings();
    EXPECT_EQ(IniValue(UserIni(), "Vorgaben", "PdfDruckerChecked"), "1");
    EXPECT_EQ(IniValue(UserIni(), "Vorgaben", "Drucker4"), "4");

    // The saved mark PdfDruckerChecked has to stop a second correction. Without it Drucker5 would
    // go from 5 to 6 at this start.
    Restart();
    EXPECT_EQ(Settings.Drucker[4], 4);
    EXPECT_EQ(Settings.Drucker[5], 5);
}

// The mark must stay away even after a save. If it were written now, the correction would be
// skipped once a PDF printer is installed and the positions behind it have shifted.
TEST_F(LoadSettingsTest, WithoutPdfPrinterNothingMovesAndTheStationIsNotMarked)
{
    SetPrinterListProvider([] { return QStringList{"HP LaserJet", "Kyocera FS"}; });
    WriteIni(UserIni(), {"[Vorgaben]", "Drucker4=3"});
    LoadSettings();
    SaveSettings();
    EXPECT_EQ(Settings.Drucker[4], 3);
    EXPECT_FALSE(IniHas(UserIni(), "Vorgaben", "PdfDruckerChecked"));
}

// The result is an index into the printer list counted from 0, or -1 when no name holds the mark.
// It is therefore one less than the position that the printer settings would store for the same
// printer.
TEST_F(LoadSettingsTest, FindPdfPrinterTakesTheFirstNameHoldingTheMarkInAnyCase)
{
    const struct {
        const char* Row;
        QStringList Printers;
        int Expected;
    } Cases[] = {
        {"none installed", {}, -1},
        {"no PDF printer", {"HP", "Kyocera"}, -1},
        {"lower case", {"HP", "dereridoz"}, 1},
        {"inside a name", {"Netz-DeReRiDoZ-Drucker"}, 0},
        {"first of two", {"HP", "Dereridoz A", "Dereridoz B"}, 1},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Row);
        SetPrinterListProvider([&] { return c.Printers; });
        EXPECT_EQ(FindPdfPrinter(), c.Expected);
    }
}

TEST_F(LoadSettingsTest, StatisticsKeysAreTakenOnlyWhileTheRunHasNoValueAndAreDeleted)
{
    WriteIni(SiteIni(), {"[Vorgaben]", "StatistikMonat=7", "StatistikJahr=2024", "StatistikGesamtJahre=5"});
    // Stands for a run that already has its month. The 7 in the file must not replace it, while
    // the year and the number of years, still unset, are taken from the file. JahresAbschluss is
    // in neither place and becomes 12.
    Settings.StatistikMonat = 5;
    LoadSettings();
    EXPECT_EQ(Settings.StatistikMonat, 5);
    EXPECT_EQ(Settings.StatistikJahr, 2024);
    EXPECT_EQ(Settings.StatistikGesamtJahre, 5);
    EXPECT_EQ(Settings.JahresAbschluss, 12);
    // The keys go during the load, with no save called, and the month's key goes too although its
    // value was not used.
    for (const char* Key : {"StatistikMonat", "StatistikJahr", "StatistikGesamtJahre", "JahresAbschluss"})
        EXPECT_FALSE(IniHas(SiteIni(), "Vorgaben", Key)) << Key;
}

TEST_F(LoadSettingsTest, DefaultsOfANewStationLieInTheProgramFolderAndTheFoldersExist)
{
    LoadSettings();
    const QString P = Tree.ProgramDir();
    EXPECT_EQ(Settings.ProgramPath, P);
    // The load makes the program folder the working directory. The expected side uses the
    // canonical path because the system may report the directory with symbolic links resolved.
    EXPECT_EQ(QDir::currentPath(), QDir(P).canonicalPath());
    EXPECT_EQ(Settings.HelpFile, P + "/QUORBEL.HLP");
    EXPECT_EQ(Settings.ComputerName, "PC1");
    EXPECT_EQ(Settings.WindowsUserName, "anna");
    EXPECT_EQ(Settings.DatenPfad, P + "/Daten");
    EXPECT_EQ(Settings.VideoPfad, Tree.Root() + "/Videos");
    EXPECT_EQ(Settings.DentnormPfad, P + "/IMPORT/DENTNORM.DBF");
    EXPECT_EQ(Settings.ZaDentnormPfad, "A:ZaDENTNORM.DBF");
    EXPECT_EQ(Settings.CDPfad, "D:\\");
    EXPECT_EQ(Settings.LohnPfad, "C:\\Programme\\KALVOR\\Wagmira");
    EXPECT_EQ(Settings.DokumentePfad, P + "/Daten/Dokumente/");
    EXPECT_EQ(Settings.DocumentFolder, Settings.DokumentePfad);
    EXPECT_EQ(Settings.AuftragPfad, P + "/Planung");
    EXPECT_EQ(Settings.PfadOrvantaRead, P + "/Tessaly.RPT");
    // Some lists have a fixed name of their own, such as 0 and 15, others one formed from their
    // number, such as list 9.
    EXPECT_EQ(Settings.ListenNamen[0], "BELII,BEL,BEB und Material-Liste");
    EXPECT_EQ(Settings.ListenNamen[9], "Leistungsliste 9");
    EXPECT_EQ(Settings.ListenNamen[15], "Termingruppen");
    EXPECT_EQ(Settings.PraxisListenNamen[0], "Praxis-Liste 0");
    EXPECT_EQ(Settings.GZSFarbe, -2147483633);
    EXPECT_EQ(Settings.DruckAnzahl[12], 1);
    EXPECT_EQ(Settings.StatistikGesamtJahre, 3);
    EXPECT_EQ(Settings.KatalogPasswort1, "QX4K9");
    EXPECT_EQ(Settings.KatalogPasswort2, "QX4KQ");
    // Without a language file the optional stays empty, which differs from a list with no entries.
    EXPECT_FALSE(Settings.PatientLanguages.has_value());
    // Nothing has been saved in this test, so the load alone has to create these folders.
    for (const char* Folder : {"Export", "Posteingang", "Postausgang", "Planung", "Daten/Auslager",
                               "Daten/Photos", "Daten/Dokumente"})
        EXPECT_TRUE(QFileInfo(P + "/" + Folder).isDir()) << Folder;
    ExpectNothingAsked();
}

// Each copy margin falls back on its own: the left one is missing and takes 15 from the first
// print, the upper one keeps its own 5 instead of 20, and the right one is 0 because neither key
// exists.
TEST_F(LoadSettingsTest, CopyMarginsStartAsTheFirstPrintsMargins)
{
    WriteIni(PrinterIni(), {"[Vorgaben]", "LinkerRand2=15", "ObererRand2=20", "KopieObererRand2=5"});
    LoadSettings();
    EXPECT_EQ(Settings.KopieLinkerRand[2], 15);
    EXPECT_EQ(Settings.KopieObererRand[2], 5);
    EXPECT_EQ(Settings.KopieRechterRand[2], 0);
}

// The separator is dropped both in memory and in the ini, and the load writes the ini itself. Both
// kinds of separator count: the first path ends in a slash, the second in a backslash.
TEST_F(LoadSettingsTest, OrderFolderIsCreatedAndWrittenBackWithoutTrailingSeparator)
{
    const QString Stored = Tree.Path("Austausch/Auftrag/");
    WriteIni(KalvorIni(), {"[QUORBEL]", "Auftrag=" + Stored});
    LoadSettings();
    EXPECT_TRUE(QFileInfo(Stored).isDir());
    EXPECT_EQ(Settings.AuftragPfad, Tree.Path("Austausch/Auftrag"));
    EXPECT_EQ(IniValue(KalvorIni(), "QUORBEL", "Auftrag"), Tree.Path("Austausch/Auftrag"));

    WriteIni(KalvorIni(), {"[QUORBEL]", "Auftrag=C:\\Quorbel\\Planung\\"});
    Restart();
    EXPECT_EQ(IniValue(KalvorIni(), "QUORBEL", "Auftrag"), "C:\\Quorbel\\Planung");
}

TEST_F(LoadSettingsTest, AMissingLabCommunicationFolderIsToldOnceAndReplacedByTheDefault)
{
    // The value names a file, but only its folder part has to exist. That is why the message shows
    // the path up to the last backslash, while the replacement is again a full file name.
    WriteIni(KalvorIni(), {"[TESSALY]", "PFADORVANTAREAD=C:\\Tessaly\\Senden\\Tessaly.RPT"});
    LoadSettings();
    ExpectBeep(TBeepKind::Warning);
    const QString Default = Tree.ProgramDir() + "/Tessaly.RPT";
    EXPECT_EQ(MsgTexts(), QStringList{"Das Verzeichnis zum Senden der Daten existiert nicht :\r"
                                      "C:\\Tessaly\\Senden\\\r"
                                      "Ich werde den Pfad auf folgendes Verzeichnis setzen :\r" +
                                      Default});
    EXPECT_EQ(Settings.PfadOrvantaRead, Default);
    EXPECT_EQ(IniValue(KalvorIni(), "TESSALY", "PFADORVANTAREAD"), Default);

    // The default was written to the ini during the first load, so this start finds a usable
    // folder and the message count stays at 1.
    Restart();
    EXPECT_EQ(MsgTexts().size(), 1);
}

TEST_F(LoadSettingsTest, AnExistingLabCommunicationFolderIsKeptSilently)
{
    QDir().mkpath(Tree.Path("Tessaly/Senden"));
    // The folder was created with capitals and is stored in small letters. The check must find it
    // all the same and leave the stored spelling as it is.
    const QString Stored = Tree.Path("tessaly/senden/Orvanta.RPT");   // any case
    WriteIni(KalvorIni(), {"[TESSALY]", "PFADORVANTAREAD=" + Stored});
    LoadSettings();
    ExpectNothingAsked();
    EXPECT_EQ(Settings.PfadOrvantaRead, Stored);
}

// The charset belongs to the number in the key, not to the place in the list. The empty L2 is left
// out, so L3 moves to index 2 but still takes CS3. L0 has no charset key and gets 0, and the gap
// between L3 and L10 does not end the reading.
TEST_F(LoadSettingsTest, LanguageFileGivesNameAndCharsetOfEachLanguageThatIsSet)
{
    WriteIni(Tree.ProgramDir() + "/PATLANG.INI",
             {"[Sprachen]", "Vorgabe=1", "L0=Deutsch", "L1=Englisch", "L2=", "L3=Türkisch", "L10=Polnisch",
              "[Charset]", "CS1=0", "CS3=162", "CS10=238"});
    LoadSettings();
    ASSERT_TRUE(Settings.PatientLanguages.has_value());
    EXPECT_EQ(*Settings.PatientLanguages,
              (QStringList{"Deutsch=0", "Englisch=0", "Türkisch=162", "Polnisch=238"}));
    EXPECT_EQ(Settings.PatientLanguage, 1);

    // The file's default is 1, but a language already chosen in this run must outlast another
    // load.
    Settings.PatientLanguage = 3;   // chosen during the run
    LoadSettings();
    EXPECT_EQ(Settings.PatientLanguage, 3);

    // A missing file does not clear what an earlier load read; the four entries stay.
    QFile::remove(Tree.ProgramDir() + "/PATLANG.INI");
    LoadSettings();
    EXPECT_EQ(Settings.PatientLanguages->size(), 4);   // left as it was
}

TEST_F(LoadSettingsTest, ExchangeValueComesFromTheMachineKeyAndIsZeroOnAnyFailure)
{
    const QString Key = QStringLiteral("SOFTWARE\\KALVOR\\Plenock\\1.0");
    // This load has to come before the key is created below, as it covers the case of the missing
    // key.
    LoadSettings();
    EXPECT_EQ(Settings.Datenaustausch, 0);

    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(Reg.OpenKey(Key, true));
    // Text where a number is expected must give 0 and not let the load fail.
    Reg.WriteString("Datenaustausch", "viel");
    LoadSettings();
    EXPECT_EQ(Settings.Datenaustausch, 0);

    Reg.WriteInteger("Datenaustausch", 7);
    LoadSettings();
    EXPECT_EQ(Settings.Datenaustausch, 7);

    // The save writes to the same machine key. Reg still has it open and so reads what the save
    // stored.
    Settings.Datenaustausch = 3;
    SaveSettings();
    EXPECT_EQ(Reg.ReadInteger("Datenaustausch"), 3);
}

TEST_F(LoadSettingsTest, MailAccountReachesTheRegisteredMailClient)
{
    QString SaveDir, Name;
    bool Log = false;
    // The function must be registered before the load, because the load calls it. It receives the
    // inbox folder, the sender's name and the log switch, which are copied into the variables
    // above for the checks.
    SetMailClientSetup([&](const QString& D, const QString& N, bool L) {
        SaveDir = D;
        Name = N;
        Log = L;
    });
    WriteIni(UserIni(), {"[EMail]", "Absender=Dentallabor Kühn", "DebugLog=1", "PostEinPfad=" + Tree.Path("ein")});
    LoadSettings();
    EXPECT_EQ(SaveDir, Tree.Path("ein"));
    EXPECT_EQ(Name, "Dentallabor Kühn");
    EXPECT_TRUE(Log);
}

// The load writes the 0 at once, without a save, so a 1 put into the file does not last until the
// next start.
TEST_F(LoadSettingsTest, ExtraModulesSwitchIsResetInTheFile)
{
    WriteIni(UserIni(), {"[Vorgaben]", "ZusatzModuleLaden=1"});
    LoadSettings();
    EXPECT_EQ(IniValue(UserIni(), "Vorgaben", "ZusatzModuleLaden"), "0");
}

TEST_F(LoadSettingsTest, AutostartIsOffAfterEveryLoad)
{
    // The switch is on in the file and also in memory, so the test shows that neither of them
    // carries over.
    WriteIni(SiteIni(), {"[Vorgaben]", "RegisterAutostart=1"});
    Settings.RegisterAutostart = true;
    LoadSettings();
    EXPECT_FALSE(Settings.RegisterAutostart);
}

TEST_F(LoadSettingsTest, ReloadRunsOnlyWhenTheSiteIniDateChanged)
{
    WriteIni(SiteIni(), {"[Vorgaben]", "PraxisName=Alt"});
    LoadSettings();
    // The date the load saw. Writing the ini again moves it, so the test sets it back afterwards
    // to get new content under an unchanged date, which must not be read.
    const QDateTime Loaded = QFileInfo(SiteIni()).lastModified();

    WriteIni(SiteIni(), {"[Vorgaben]", "PraxisName=Neu"});
    QFile F(SiteIni());
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    ASSERT_TRUE(F.setFileTime(Loaded, QFileDevice::FileModificationTime));
    F.close();
    ReloadSettingsIfChanged();
    EXPECT_EQ(Settings.PraxisName, "Alt");

    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    // One minute earlier than at the load: a date that merely differs is enough, it need not be
    // newer. ReadWrite keeps the content, and the file is closed before the reload looks at it.
    ASSERT_TRUE(F.setFileTime(Loaded.addSecs(-60), QFileDevice::FileModificationTime));
    F.close();
    ReloadSettingsIfChanged();
    EXPECT_EQ(Settings.PraxisName, "Neu");
}

// A window that reads the settings anew skips the load while nothing it
// reads changed: a value the program holds stays. A change to any one
// source, and only then, loads every setting from the files again.
TEST_F(LoadSettingsTest, ALoadIfChangedReadsAgainOnlyAfterASourceChanged)
{
    // Adds a section the settings do not use, so the source changes but no setting does. The
    // folder is created first because some of these files may not exist yet.
    const auto Anhaengen = [](const QString& Path) {
        QDir().mkpath(QFileInfo(Path).absolutePath());
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::Append));
        F.write("[Geaendert]\r\nWert=1\r\n");
    };
    const struct {
        const char* Quelle;
        std::function<void()> Aendern;
    } Faelle[] = {
        {"site ini", [&] { Anhaengen(SiteIni()); }},
        {"printer ini", [&] { Anhaengen(PrinterIni()); }},
        {"user ini", [&] { Anhaengen(UserIni()); }},
        {"maker's ini", [&] { Anhaengen(KalvorIni()); }},
        {"patient languages", [&] { Anhaengen(Tree.ProgramDir() + QStringLiteral("/PatLang.ini")); }},
        {"machine registry",
         [] {
             // The key has nothing to do with the settings; a change anywhere under the machine
             // root is expected to count.
             TRegistry Reg;
             Reg.SetRootKey(HKEY_LOCAL_MACHINE);
             ASSERT_TRUE(Reg.OpenKey(QStringLiteral("Software\\Geaendert"), true));
             Reg.WriteInteger(QStringLiteral("Wert"), 1);
         }},
        {"installed printers", [] { SetPrinterListProvider([] { return QStringList{"Kyocera FS"}; }); }},
    };
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Quelle);
        // Each pass starts from an empty printer list and a rewritten site ini, since earlier
        // passes changed them. The full load then makes the present state of all sources the one
        // later calls compare with.
        SetPrinterListProvider([] { return QStringList(); });
        WriteIni(SiteIni(), {"[Vorgaben]", "PraxisName=Praxis am Markt"});
        LoadSettings();
        ASSERT_EQ(Settings.PraxisName, "Praxis am Markt");

        // The value in memory now differs from the file, so PraxisName shows whether a load took
        // place. The second call makes sure that a skipped load does not itself look like a
        // change.
        Settings.PraxisName = QStringLiteral("im Speicher");
        LoadSettingsIfChanged();
        LoadSettingsIfChanged();
        EXPECT_EQ(Settings.PraxisName, "im Speicher");

        // Whichever source changed, the practice name has to come back from the site ini, because
        // the load is a full one. The call after it must skip again, which needs the new state to
        // be remembered.
        Fall.Aendern();
        LoadSettingsIfChanged();
        EXPECT_EQ(Settings.PraxisName, "Praxis am Markt");
        Settings.PraxisName = QStringLiteral("im Speicher");
        LoadSettingsIfChanged();
        EXPECT_EQ(Settings.PraxisName, "im Speicher");
    }
}

// Before any load there is nothing to compare with: the first call loads.
TEST_F(LoadSettingsTest, ALoadIfChangedInANewTreeLoads)
{
    WriteIni(SiteIni(), {"[Vorgaben]", "PraxisName=Praxis am Markt"});
    LoadSettingsIfChanged();
    EXPECT_EQ(Settings.PraxisName, "Praxis am Markt");
}

}  // namespace
