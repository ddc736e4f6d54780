// SaveSettings: the keys of every section in their order, the SMS centres,
// what outside programs find in the files, and what must never change.
#include "tests/programsupport/SettingsFixture.h"
#include "tests/support/Python.h"

#include "platform/os/Cp1252.h"
#include "platform/os/TIniFile.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The tests compare whole key lists, so a key added to the save, dropped or moved has to be
// changed here at the same place. Outside programs and stored files rely on the names, and the
// expected lists record them.
class SaveSettingsTest : public SettingsTest {
protected:
    // A loaded station whose three inis are gone, so that the save writes
    // every key afresh.
    void LoadThenRemoveInis()
    {
        // The load comes first to fill the settings, and the files go afterwards. The load can
        // write single keys itself, and those would otherwise stand ahead of the rest and spoil
        // the order.
        LoadSettings();
        for (const QString& Ini : {SiteIni(), PrinterIni(), UserIni()})
            QFile::remove(Ini);
    }
    static QStringList Keys(const QString& Path, const QString& Section)
    {
        return TIniFile(Path).ReadSection(Section);
    }
};

// Both ends are included, so Numbered("01", 60, 79) gives the twenty names 0160 to 0179. If From
// is greater than To the list is empty.
QStringList Numbered(const QString& Name, int From, int To)
{
    QStringList Result;
    for (int n = From; n <= To; ++n)
        Result << Name + QString::number(n);
    return Result;
}

// The number runs in the outer loop, so all names of class 0 come first, then all of class 1, up
// to class 12: Drucker0, DruckerName0 and so on before Drucker1.
QStringList PerClass(const QStringList& Names)
{
    QStringList Result;
    for (int n = 0; n < 13; ++n)
        for (const QString& Name : Names)
            Result << Name + QString::number(n);
    return Result;
}

TEST_F(SaveSettingsTest, SiteIniGetsItsSectionsAndKeysInOrder)
{
    LoadThenRemoveInis();
    SaveSettings();
    EXPECT_EQ(TIniFile(SiteIni()).ReadSections(),
              (QStringList{"Vorgaben", "Videos", "ArtikelListen", "Provider", "Protokoll"}));
    EXPECT_EQ(Keys(SiteIni(), "Vorgaben"),
              (QStringList{"PraxisName", "LohnPfad", "CashPfad", "FibuPfad", "FibuMandant", "LohnMandant",
                           "DatenPfad", "BelegReorg", "TipsAnzeigen", "FlushBuffers", "Behandler", "SRMR",
                           "BA", "SL", "RGSL", "ST", "HDBE", "HDST", "HDSA", "SHRP", "DPOFF",
                           "FBA", "FSL", "FRGSL", "FST", "FHDBE", "FHDST", "FHDSA", "FSHRP",
                           "BSSO", "KPUA", "KVPic", "KuGrund", "TeSplitAbt", "BSuchDatAb",
                           "RegisterAutostart", "DSWIN_PATH"}));
    EXPECT_EQ(Keys(SiteIni(), "Videos"), QStringList{"Pfad"});
    EXPECT_EQ(Keys(SiteIni(), "ArtikelListen"), Numbered("PraxisListe", 0, 9) + Numbered("Liste", 0, 15));
    // Both sections must hold all twenty prefixes, including those for which no centre is known;
    // their values are then empty.
    const QStringList Prefixes = Numbered("01", 60, 79);
    EXPECT_EQ(Keys(SiteIni(), "Provider"), Prefixes);
    EXPECT_EQ(Keys(SiteIni(), "Protokoll"), Prefixes);
}

TEST_F(SaveSettingsTest, UserIniGetsItsSectionsAndKeysInOrder)
{
    // PdfDruckerChecked is written only on a station where a PDF printer was found, so the full
    // key list needs one in the printer list.
    SetPrinterListProvider([] { return QStringList{"Dereridoz"}; });
    LoadThenRemoveInis();
    SaveSettings();
    EXPECT_EQ(TIniFile(UserIni()).ReadSections(), (QStringList{"Dokumente", "Vorgaben", "EMail", "Karte"}));
    EXPECT_EQ(Keys(UserIni(), "Dokumente"), QStringList{"BasisPfad"});
    // The expected list is joined from fixed names and numbered groups in the order of the file.
    // The printer keys of the classes stand in the middle, between PdfDruckerChecked and
    // ZusatzModuleLaden.
    const QStringList Vorgaben =
        QStringList{"DentnormPfad", "ZaDentnormPfad", "BEB97Pfad", "PLZ97Pfad", "ExportPfad", "CDPfad",
                    "ZEFLohnDatei", "ZEFAbwDatei", "DavIZIDatei", "TextProgramm", "Kassenbuch", "DATEV"} +
        Numbered("ExtProgramm", 1, 5) + Numbered("ExtName", 1, 5) +
        QStringList{"VorgabeBelegart", "Twain16Bit", "BefundAufPlanungAnzeigen", "Rendered",
                    "VonTagVorGeburtstag", "BisTagVorGeburtstag", "ShowNotizen", "ShowZettel", "ShowAufNotizen",
                    "ShowAufZettel", "AufZettelEdit", "ShowWandelZettel", "ShowFixZettel", "ABuchStartseite",
                    "ABuchVorgabe", "ABuchAnzeige", "ABuchVorgang", "ABuchBearbeiten", "ABuchLeseStd",
                    "ABuchLeseWeg", "ABuchLeseDrin", "ABuchLeseOffen", "MakeFixSicher", "MakeFixBearbeiten",
                    "MakeFixEingang", "MakeFixAnzeige", "ArbeitsartZwingend", "GZSFarbe", "PrOhneZK",
                    "PdfDruckerChecked"} +
        PerClass({"Drucker", "DruckerName", "KopieDrucker", "KopieDruckerName", "Vorschau", "Querdruck", "DruckAnzahl"}) +
        QStringList{"ZusatzModuleLaden", "PlanFunAest", "PlanFun", "PlanAest", "PlanWahlpos", "PlanLabor",
                    "PlanPraxis", "SendKostenanfrage", "SendLaborAuftrag", "SendLaborBeleg", "SendPraxisBeleg",
                    "SendPatInfo", "SendZahnkreuz", "SendAAEE", "GZSGruppeAusblend", "GZSJumboAusblend",
                    "AppLeft", "AppTop", "AppHeight", "AppWidth", "AppWinState", "ZyvCalcLeft", "ZyvCalcTop",
                    "PlanPrivat", "LaborKoTr", "LaborKoTrPrivat", "PraxisKoTr", "PraxisKoTrPrivat"};
    EXPECT_EQ(Keys(UserIni(), "Vorgaben"), Vorgaben);
    EXPECT_EQ(Keys(UserIni(), "EMail"),
              (QStringList{"PostEinPfad", "PostAusPfad", "EMail", "Absender", "SMTP", "POP3", "KontoName",
                           "UserPW", "AutoMail", "Zeitintervall", "Authentifizierung", "SMTPKontoName",
                           "SMTPUserPW", "SMTPFromPOP3", "BelegVersandArt", "DFUE", "VerbTrennen", "LocalClient",
                           "LocalKontoName", "LocalKontoPW", "LocalLogon", "LocalLogonSmtp", "LocalLogonPop3",
                           "LocalLogonStay", "LocalDelete", "LocalDialog", "AutoLoeschen", "SVQMitPreis",
                           "AuftragNrAusSVQ", "Explorer", "KlartextAnmeldung", "CAFile"}));
    EXPECT_EQ(Keys(UserIni(), "Karte"), QStringList{"Kartenleser"});
}

TEST_F(SaveSettingsTest, PrinterIniGetsThePageLayoutOfEachDocumentClass)
{
    LoadThenRemoveInis();
    SaveSettings();
    EXPECT_EQ(TIniFile(PrinterIni()).ReadSections(), QStringList{"Vorgaben"});
    // Fourteen names for each of thirteen classes, 182 keys in one section.
    EXPECT_EQ(Keys(PrinterIni(), "Vorgaben"),
              PerClass({"KoFu", "KopieKoFu", "Formular", "Nadeldrucker", "KopieNadeldrucker", "LinkerRand",
                        "RechterRand", "ObererRand", "UntererRand", "ZeilenJeZoll", "KopieLinkerRand",
                        "KopieRechterRand", "KopieObererRand", "KopieUntererRand"}));
}

// Defaults fill only what is missing. The stored 0160 keeps its own number, and the others are
// seeded by the save. Number and protocol are independent of each other: 0176 gets a protocol but
// no number.
TEST_F(SaveSettingsTest, SmsCentresAreSeededAndStoredOnesKept)
{
    WriteIni(SiteIni(), {"[Provider]", "0160=0999", "[Protokoll]", "0160=UCP"});
    LoadSettings();
    SaveSettings();
    const struct {
        const char* Prefix;
        const char* Provider;
        const char* Protokoll;
    } Cases[] = {
        {"0160", "0999", "UCP"},   // stored
        {"0161", "", ""},
        {"0162", "01722278010", "UCP"},
        {"0163", "01771167", "TAP"},
        {"0169", "", ""},
        {"0171", "01712521001", "TAP"},
        {"0174", "01722278010", "UCP"},
        {"0176", "", "TAP"},
        {"0178", "01771167", "TAP"},
        {"0179", "", "TAP"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Prefix);
        EXPECT_EQ(IniValue(SiteIni(), "Provider", c.Prefix), c.Provider);
        EXPECT_EQ(IniValue(SiteIni(), "Protokoll", c.Prefix), c.Protokoll);
    }
}

TEST_F(SaveSettingsTest, UnknownKeysAndLinesOfAllThreeInisSurviveLoadAndSaveByteForByte)
{
    // Other programs' keys, comments, odd spacing, LF-only lines and
    // code-page bytes, placed between and inside our sections.
    const QByteArray SiteExtra = "; vom Installationsprogramm\r\n[Fremd]\r\nSchl\xfcssel =  Wert  mit Blanks \r\n";
    // One line ends in a bare LF and the next in CRLF, and the value holds quotes and a code-page
    // byte. A save that rebuilt the lines instead of keeping them would change at least one of
    // these.
    const QByteArray VorgabenExtra = "Unbekannt=\"in Anf\xfchrung\"\nSupport=1\r\n";
    // PraxisName stands behind the foreign keys, so its new value has to be put in at its old
    // place without touching the lines before it.
    WriteFileBytes(SiteIni(), SiteExtra + "[Vorgaben]\r\n" + VorgabenExtra + "PraxisName=Alt\r\n");
    const QByteArray UserExtra = "[PRECLACTGRID]\r\nSpalte0=120,Name\r\n[SMS]\r\nMSN=4711\r\n";
    // None of the sections written by the save are in this file yet. They may only be added behind
    // the foreign ones, which is why the check looks at the start of the file.
    WriteFileBytes(UserIni(), UserExtra);
    const QByteArray PrinterExtra = "[Vorgaben]\r\n;Rand in mm\r\nLinkerRand0=12\r\nFarbe=$00FF00\r\n";
    WriteFileBytes(PrinterIni(), PrinterExtra);

    LoadSettings();
    Settings.PraxisName = "Neu";
    SaveSettings();

    const QByteArray Site = ReadFileBytes(SiteIni());
    // Only the start is compared, because the save adds its missing keys after these lines. The
    // one difference allowed up to there is Alt turned into Neu.
    EXPECT_TRUE(Site.startsWith(SiteExtra + "[Vorgaben]\r\n" + VorgabenExtra + "PraxisName=Neu\r\n"));
    EXPECT_TRUE(ReadFileBytes(UserIni()).startsWith(UserExtra));
    EXPECT_TRUE(ReadFileBytes(PrinterIni()).startsWith("[Vorgaben]\r\n;Rand in mm\r\nLinkerRand0=12\r\n"
                                                       "Farbe=$00FF00\r\n"));
}

// An outside reader checks the file format: the text has to be in code page 1252 and the percent
// sign must stand as it is, since RawConfigParser does no substitution. The script answers in
// UTF-8, one value per line, which is what the split below expects.
TEST_F(SaveSettingsTest, PythonReadsTheSiteIniWithTheValuesWritten)
{
    LoadSettings();
    Settings.PraxisName = "Zahnarztpraxis Müller & Söhne";
    Settings.ListenNamen[3] = "Leistungen 50% Rabatt";
    SaveSettings();
    const QByteArray Out = RunPython(QStringLiteral(R"(
import configparser, sys
c = configparser.RawConfigParser()
with open(sys.argv[1], encoding='cp1252') as f:
    c.read_file(f)
sys.stdout.buffer.write('\n'.join([
    c['Vorgaben']['PraxisName'], c['Vorgaben']['DatenPfad'], c['Vorgaben']['DPOFF'],
    c['ArtikelListen']['Liste3'], c['Provider']['0162'], c['Protokoll']['0162'],
]).encode('utf-8'))
)"),
                                     {SiteIni()});
    EXPECT_EQ(QString::fromUtf8(Out).split('\n'),
              (QStringList{"Zahnarztpraxis Müller & Söhne", Tree.ProgramDir() + "/Daten", "1",
                           "Leistungen 50% Rabatt", "01722278010", "UCP"}));
}

TEST_F(SaveSettingsTest, MailPasswordsAreStoredScrambledAndLoadInClear)
{
    LoadSettings();
    Settings.UserPW = "pop-geheim";
    Settings.SMTPUserPW = "smtp-geheim";
    Settings.LocalKontoPW = "mapi";
    SaveSettings();
    // The file must hold exactly what ScrambleText returns for the clear text, so files already
    // written stay readable.
    EXPECT_EQ(IniValue(UserIni(), "EMail", "UserPW"), ScrambleText("pop-geheim", false));
    // Searches the raw bytes of the whole file and not just the keys, so clear text under any
    // other name would be found too.
    EXPECT_FALSE(ReadFileBytes(UserIni()).contains("geheim"));

    // The load has to undo the scrambling, so that the rest of the program works with the clear
    // text.
    Restart();
    EXPECT_EQ(Settings.UserPW, "pop-geheim");
    EXPECT_EQ(Settings.SMTPUserPW, "smtp-geheim");
    EXPECT_EQ(Settings.LocalKontoPW, "mapi");
}

TEST_F(SaveSettingsTest, UserIniIsReadableByItsOwnerAloneAfterEverySave)
{
    const QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    LoadSettings();
    SaveSettings();
    // The mask takes the owner, group and other bits and leaves out 0x0700, Qt's bits for the
    // current user, which would repeat the owner's rights and break the comparison.
    EXPECT_EQ(QFile::permissions(UserIni()) & 0x7077, OwnerOnly);

    // A copy another program left readable for everyone.
    QFile::setPermissions(UserIni(), OwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The save has to narrow the rights of a file that already exists, not just set them when it
    // creates one.
    Settings.UserPW = "neu";
    SaveSettings();
    EXPECT_EQ(QFile::permissions(UserIni()) & 0x7077, OwnerOnly);

    // Saving the picture path is a second way in which the user ini is written. With the file gone
    // it has to create it, and with the same narrow rights.
    QFile::remove(UserIni());
    SavePicturePath(Tree.Path("Bilder"));
    EXPECT_EQ(QFile::permissions(UserIni()) & 0x7077, OwnerOnly);
    EXPECT_EQ(IniValue(UserIni(), "Vorgaben", "Bildpfad"), Tree.Path("Bilder"));
}

// Some values are only read. Schweiz is changed in memory to false, yet the file keeps its 1, and
// keys that were absent, such as DebugLog, are not added with their defaults.
TEST_F(SaveSettingsTest, ValuesReadButNeverWrittenStayOutOfTheFiles)
{
    WriteIni(SiteIni(), {"[Vorgaben]", "Schweiz=1", "KatalogPasswort2=Anders"});
    LoadSettings();
    EXPECT_TRUE(Settings.Schweiz);
    EXPECT_EQ(Settings.KatalogPasswort1, "QX4K9");
    EXPECT_EQ(Settings.KatalogPasswort2, "Anders");
    Settings.Schweiz = false;
    SaveSettings();
    EXPECT_EQ(IniValue(SiteIni(), "Vorgaben", "Schweiz"), "1");
    EXPECT_FALSE(IniHas(SiteIni(), "Vorgaben", "KatalogPasswort1"));
    EXPECT_FALSE(IniHas(SiteIni(), "Vorgaben", "DBINFO"));
    EXPECT_FALSE(IniHas(UserIni(), "EMail", "DebugLog"));
}

}  // namespace

namespace {

// Every station wrote each key of the shared site ini from its own memory
// when it ended, so a list renamed and saved on one station was renamed
// back when another station that had started before ended. A station now
// writes only what it changed itself since its last load or save.
TEST_F(SaveSettingsTest, AStationEndingKeepsWhatAnotherStationSavedMeanwhile)
{
    // This load sets the values against which the save later tells what the station changed
    // itself.
    LoadSettings();

    // Another station renames a list and the practice and saves.
    {
        // Writes straight to the file, past the settings in memory, as another station would. The
        // block ends the object's life before this station saves.
        TIniFile Site(SiteIni());
        Site.WriteString("ArtikelListen", "Liste3", QStringLiteral("Kronen"));
        Site.WriteString("Vorgaben", "PraxisName", QStringLiteral("Praxis am Markt"));
    }

    // This station renames another list and ends.
    Settings.ListenNamen[5] = QStringLiteral("Brücken");
    // Only Liste5 differs from what was loaded, so only it may be written. Memory still holds the
    // old Liste3 and practice name, and writing those would undo the other station's work.
    SaveSettings();
    TIniFile Site(SiteIni());
    EXPECT_EQ(Site.ReadString("ArtikelListen", "Liste3", {}), QStringLiteral("Kronen"));
    EXPECT_EQ(Site.ReadString("ArtikelListen", "Liste5", {}), QStringLiteral("Brücken"));
    EXPECT_EQ(Site.ReadString("Vorgaben", "PraxisName", {}), QStringLiteral("Praxis am Markt"));

    // What it changes itself later is written, also over the other's value.
    Settings.ListenNamen[3] = QStringLiteral("Teile");
    // Liste3 now differs from this station's own last state and is written, although the file
    // holds a value it never read. The practice name is still unchanged here and must survive this
    // second save too.
    SaveSettings();
    EXPECT_EQ(TIniFile(SiteIni()).ReadString("ArtikelListen", "Liste3", {}), QStringLiteral("Teile"));
    EXPECT_EQ(TIniFile(SiteIni()).ReadString("Vorgaben", "PraxisName", {}), QStringLiteral("Praxis am Markt"));
}

}  // namespace
