// The record sheet reading the insurance card through the simulated terminal
// library named in the site ini: the terminal traffic, the messages of every
// failure, the "insert the card" loop, the driver cases, the update of
// insurer and patient, and the release of the library.
#include "patients/TdlgPatientDaten.h"

#include "core/PrGlobal.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/PatientControls.h"
#include "patients/TdlgPatientSuchen.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/os/Cp1252.h"
#include "tests/patients/PatientFixture.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Compared as a whole against MsgTexts() in the CT_init failure case, so each \r and blank line
// counts. That failure shows no code, unlike the later commands, whose texts end in "Fehler:" and
// a number.
const QString KeinKartenleser = QStringLiteral(
    "Es konnte kein Kartenlesegerät gefunden werden!\r\r"
    "Falls Sie bereits einen Kartenleser besitzen, stellen Sie sicher,\r"
    "dass er richtig eingesteckt ist, die Treiber ordnungsgemäß installiert\r"
    "sind und in den Stammdaten der richtige Kartenleser ausgewählt ist.\r\r"
    "Ansonsten setzen Sie sich bitte mit KALVOR in Verbindung,\r"
    "um ein entsprechendes Gerät kostengünstig zu erwerben.");
const QString Eingelesen = QStringLiteral("Die Versicherten-Karte wurde eingelesen!");
// Holds the default TKarte::VersNummer, so both must change together. Only the first test compares
// the full text; the others look for the part "neu angelegt" and so also work with other numbers.
const QString NeuFrage = QStringLiteral(
    "Es konnte kein Patient mit der Versichertennr. A123456789 gefunden werden.\r"
    "Soll der Patient neu angelegt werden?\r\r"
    "(Anworten Sie mit \"Nein\", wenn der Patient zu einer anderen Versicherung gewechselt ist.)");

// Builds one data object of the card: a tag byte, a length byte, then the value. Objekt(0x8C,
// "K|ln") gives 8C 04 and the four characters. The length has a single byte, so a value must stay
// within 255 bytes.
QByteArray Objekt(int Tag, const QString& Wert)
{
    // Converted first so that the length below counts the bytes on the card and not the characters
    // of the QString.
    const QByteArray Bytes = UnicodeToCp1252(Wert);
    return QByteArray(1, static_cast<char>(Tag)) + QByteArray(1, static_cast<char>(Bytes.size())) + Bytes;
}

// The card put before the simulated terminal; a test changes a field and passes the card to
// SetCard. Special letters are in the German 7-bit form, where } stands for ü, | for ö and ~ for
// ß. The sheet has to translate them: "M}ller" must arrive in the patient table as "Müller".
struct TKarte {
    QString KassenName = QStringLiteral("AOK Nordwest");
    QString KassenNummer = QStringLiteral("1234567");
    QString VersNummer = QStringLiteral("A123456789");
    QString Status = QStringLiteral("1000");
    QString Vorname = QStringLiteral("J}rgen");
    QString Name = QStringLiteral("M}ller");
    // Day, month and four-digit year without separators: "24121961" must be stored as 24 December
    // 1961.
    QString Geburt = QStringLiteral("24121961");
    // Month and two-digit year. The sheet stores the last day of that month, so "0208" becomes 29
    // February 2008, a leap year.
    QString Gueltig = QStringLiteral("0208");

    // Joins the objects without anything around them. The tags are deliberately not in rising
    // order (8F follows 81, 90 follows 83), so the reader has to go by tag and length. An empty
    // field still yields its object, with length 0. Values written out here are the ones no test
    // varies.
    QByteArray Bild() const
    {
        return Objekt(0x80, KassenName) + Objekt(0x81, KassenNummer) + Objekt(0x8F, QStringLiteral("998877")) +
               Objekt(0x82, VersNummer) + Objekt(0x83, Status) + Objekt(0x90, QStringLiteral("9")) +
               Objekt(0x84, QStringLiteral("Dr.")) + Objekt(0x85, Vorname) + Objekt(0x86, QStringLiteral("von")) +
               Objekt(0x87, Name) + Objekt(0x88, Geburt) + Objekt(0x89, QStringLiteral("Hauptstra~e 5")) +
               Objekt(0x8A, QStringLiteral("D")) + Objekt(0x8B, QStringLiteral("50667")) +
               Objekt(0x8C, QStringLiteral("K|ln")) + Objekt(0x8D, Gueltig);
    }
};

// Runs the sheet against a simulated terminal library that is steered by files in the test's own
// tree: card.bin is the card, ctapi.script makes calls fail, and ctapi.log records the traffic.
// Each test starts with patient P1, the default card, no script and an ini that names only
// Treiber0.
class CardSheetTest : public PatientFixture {
protected:
    void SetUp() override
    {
        PatientFixture::SetUp();
        CreateSheetTables();
        AddPatient(QStringLiteral("P1"), QStringLiteral("Albers"), QStringLiteral("Anna"));
        ResetSettings();
        // The settings point into the test's own tree, where SetSiteIni puts Daruze.ini.
        Settings.ProgramPath = Tree.ProgramDir();
        Settings.DatenPfad = Tree.DataDir();
        QDir().mkpath(Tree.ProgramDir());
        // The reading date goes into LeseDatum, so the day is fixed for the tests to compare it
        // exactly.
        SetClockForTests(EncodeDate(2026, 6, 15));
        // The library is loaded by the sheet and gets no arguments from the test, so it is told
        // its files through the environment.
        qputenv("QUORBEL_CTAPI_LOG", QFile::encodeName(Tree.Path(QStringLiteral("ctapi.log"))));
        qputenv("QUORBEL_CTAPI_SCRIPT", QFile::encodeName(Tree.Path(QStringLiteral("ctapi.script"))));
        qputenv("QUORBEL_CTAPI_CARD", QFile::encodeName(Tree.Path(QStringLiteral("card.bin"))));
        SetCard(TKarte());
        SetSiteIni({QStringLiteral("Treiber0=") + QStringLiteral(QUORBEL_SIM_CTAPI)});
    }
    // The sheet goes first, since it holds open tables and the loaded library, which must not
    // outlast the fixture they rest on. Environment, clock and settings belong to the whole
    // process and would otherwise reach the next test.
    void TearDown() override
    {
        Sheet.reset();
        qunsetenv("QUORBEL_CTAPI_LOG");
        qunsetenv("QUORBEL_CTAPI_SCRIPT");
        qunsetenv("QUORBEL_CTAPI_CARD");
        SetClockForTests(0);
        ResetSettings();
        PatientFixture::TearDown();
    }

    QString SiteIni() const { return Tree.ProgramDir() + QStringLiteral("/Daruze.ini"); }
    // Replaces the whole file, so a test that adds a key must also repeat Treiber0. An empty list
    // leaves a [Karte] section without any driver.
    void SetSiteIni(const QStringList& KarteLines)
    {
        WriteFileBytes(SiteIni(), (QStringLiteral("[Karte]\r\n") + KarteLines.join(QStringLiteral("\r\n")) +
                                   QStringLiteral("\r\n")).toUtf8());
    }
    // Takes lines of the form key=value. The script may still be changed after OpenSheet, as the
    // failure test does before each press of the button.
    void SetScript(const QByteArray& Lines) { WriteFileBytes(Tree.Path(QStringLiteral("ctapi.script")), Lines); }
    void SetCard(const TKarte& Karte) { WriteFileBytes(Tree.Path(QStringLiteral("card.bin")), Karte.Bild()); }
    // One entry for each logged call, oldest first. The log grows over several readings, so tests
    // that read more than once empty it in between.
    QStringList Traffic() const
    {
        return QString::fromLatin1(ReadFileBytes(Tree.Path(QStringLiteral("ctapi.log"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The constructor already loads the driver, so the ini and Settings.Kartenleser must be set
    // before this call.
    void OpenSheet()
    {
        Sheet = std::make_unique<TdlgPatientDaten>();
    }
    // Typ 6 marks a row of ADRESSEN.DB as an insurer; the sheet gives the same value to those it
    // creates, and tests count by it. The local table is gone again before the sheet opens its
    // own.
    void AddInsurer(const QString& Nummer, const QString& Matchcode, const QString& Name)
    {
        TTable Adressen(&Session);
        OpenTable(Adressen, QStringLiteral("ADRESSEN.DB"));
        Adressen.Append();
        Adressen.FieldByName("Typ").SetAsInteger(6);
        Adressen.FieldByName("Nummer").SetAsString(Nummer);
        Adressen.FieldByName("Matchcode").SetAsString(Matchcode);
        Adressen.FieldByName("Name").SetAsString(Name);
        Adressen.Post();
    }
    // Name "Alt" and town "Bonn" differ from the default card's values, so a test can see whether
    // the card was written over them.
    void AddInsuredPatient(const QString& PatNummer, const QString& VersNummer)
    {
        AddPatient(PatNummer, QStringLiteral("Alt"), QStringLiteral("Name"));
        Patienten.Edit();   // the posted row is the current one
        Patienten.FieldByName("VersNummer").SetAsString(VersNummer);
        Patienten.FieldByName("Ort").SetAsString(QStringLiteral("Bonn"));
        Patienten.Post();
    }
    // Every row of a table, every field as text, in the table's order.
    QStringList Rows(const QString& TableName)
    {
        TTable T(&Session);
        OpenTable(T, TableName);
        QStringList Result;
        for (T.First(); !T.Eof(); T.Next()) {
            QStringList Fields;
            // Null gets its own text, so a field that turns from null into an empty string counts
            // as changed. The fields are joined with "|", which a stored value must not contain
            // where a test splits the row again.
            for (int i = 0; i < T.FieldCount(); ++i)
                Fields << (T.Fields(i).IsNull() ? QStringLiteral("<null>") : T.Fields(i).AsString());
            Result << Fields.join(QLatin1Char('|'));
        }
        return Result;
    }
    // The row of a table whose Field holds Value (the test fails without one).
    void Find(TTable& T, const QString& TableName, const QString& Field, const QString& Value)
    {
        OpenTable(T, TableName);
        // Leaves T open and standing on the found row for the caller to read. A failed ASSERT ends
        // only this helper; the calling test runs on.
        ASSERT_TRUE(T.Locate(Field, Value, {})) << Value.toStdString();
    }
    // Looks the library up among the files mapped into this process, which works on Linux only.
    // The kernel lists resolved paths, hence the canonical path; a symbolic link's own name would
    // not be found.
    static bool Mapped(const QString& Library)
    {
        return ReadFileBytes(QStringLiteral("/proc/self/maps"))
            .contains(QFile::encodeName(QFileInfo(Library).canonicalFilePath()));
    }

    std::unique_ptr<TdlgPatientDaten> Sheet;
};

TEST_F(CardSheetTest, TheTerminalGetsTheCommandsInOrderAndTheCardBecomesANewPatientAndInsurer)
{
    // Numbers other than the default 1, so the log proves that they come from the ini.
    SetSiteIni({QStringLiteral("Treiber0=") + QStringLiteral(QUORBEL_SIM_CTAPI), QStringLiteral("CardTerminalNumber=3"),
                QStringLiteral("PortNumber=2")});
    OpenSheet();
    // The sheet itself is not shown here, so isVisible() would be false in any case; isVisibleTo
    // asks whether the button would appear with it.
    ASSERT_TRUE(Sheet->btnVKarte->isVisibleTo(Sheet.get()));
    // Answers have to be queued before the click, because the click runs the whole reading, with
    // its messages, before it returns.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("neu angelegt"));
    Sheet->btnVKarte->click();

    // The first three CT_data calls are the ones that the script keys reset, request and read make
    // fail. Only the read goes to dad=0, the others to dad=1. One more command follows the read,
    // and CT_close must come last.
    EXPECT_EQ(Traffic(), (QStringList{"CT_init ctn=3 pn=2", "CT_data ctn=3 dad=1 sad=2 cmd=20 11 00 00 00 lenr=301",
                                      "CT_data ctn=3 dad=1 sad=2 cmd=20 12 01 00 00 lenr=301",
                                      "CT_data ctn=3 dad=0 sad=2 cmd=00 B0 00 00 00 lenr=301",
                                      "CT_data ctn=3 dad=1 sad=2 cmd=20 14 01 00 00 lenr=301", "CT_close ctn=3"}));
    // The success message comes before the question about the patient: the terminal's work is
    // reported first, then the tables are dealt with.
    EXPECT_EQ(MsgTexts(), (QStringList{Eingelesen, NeuFrage}));
    ExpectBeep(TBeepKind::Information);
    // Qt stacks override cursors, so null shows that each one set during the reading was also
    // taken back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    TTable Kasse(&Session);
    Find(Kasse, QStringLiteral("ADRESSEN.DB"), QStringLiteral("Nummer"), QStringLiteral("1234567"));
    EXPECT_EQ(Kasse.FieldByName("Typ").AsInteger(), 6);
    // The card carries no match code, so a new insurer gets the card's number in this field too,
    // where a later reading can find it.
    EXPECT_EQ(Kasse.FieldByName("Matchcode").AsString(), "1234567");
    EXPECT_EQ(Kasse.FieldByName("Name").AsString(), "AOK Nordwest");
    EXPECT_DOUBLE_EQ(Kasse.FieldByName("PunktwertPraxis").AsFloat(), 0.7143);
    EXPECT_FALSE(Kasse.FieldByName("Praxislabor").AsBoolean());

    TTable P(&Session);
    Find(P, QStringLiteral("PATIENT.DB"), QStringLiteral("VersNummer"), QStringLiteral("A123456789"));
    // The insured number also serves as PatNummer of a new patient, and Kasse holds the insurer's
    // Nummer, which ties the two rows together.
    const std::pair<const char*, const char*> Texte[] = {
        {"PatNummer", "A123456789"}, {"Name", "Müller"},       {"Vorname", "Jürgen"}, {"Titel", "Dr."},
        {"NamenZusatz", "von"},      {"Strasse", "Hauptstraße 5"}, {"Land", "D"},      {"PLZ", "50667"},
        {"Ort", "Köln"},             {"VersStatusErg", "9"},   {"Kasse", "1234567"}};
    for (const auto& [Feld, Wert] : Texte)
        EXPECT_EQ(P.FieldByName(QString::fromLatin1(Feld)).AsString(), QString::fromUtf8(Wert)) << Feld;
    EXPECT_EQ(P.FieldByName("VersStatus").AsInteger(), 1);
    EXPECT_EQ(P.FieldByName("VersTyp").AsInteger(), 0);
    EXPECT_EQ(P.FieldByName("DatumZeit").AsDateTime(), EncodeDate(1961, 12, 24));
    EXPECT_EQ(P.FieldByName("VKDatum").AsDateTime(), EncodeDate(2008, 2, 29));
    EXPECT_EQ(P.FieldByName("LeseDatum").AsDateTime(), EncodeDate(2026, 6, 15));
    EXPECT_EQ(Sheet->tblPatient.FieldByName("VersNummer").AsString(), "A123456789");
    // The sheet's own table must stand on the new patient and be back in its usual order, whatever
    // order the search for the insured number needed.
    EXPECT_EQ(Sheet->tblPatient.IndexFieldNames(), "PatNummer");
    EXPECT_EQ(Sheet->luKasse->count(), 1);   // the new insurer is in the list at once
}

TEST_F(CardSheetTest, TerminalAndPortDefaultToOneAndAreWrittenBackForTheIni)
{
    // Without a card and with "Abort" the reading ends early, but CT_init has already been called
    // with the default numbers by then.
    SetScript("nocard=1\n");
    OpenSheet();
    ExpectQuestion(QStringLiteral("Abort"), QStringLiteral("Bitte Versichertenkarte einlegen!"));
    EXPECT_FALSE(Sheet->ReadInsuranceCard());
    EXPECT_EQ(Traffic().value(0), "CT_init ctn=1 pn=1");
    // Read with Python's parser, so the check does not depend on the program's own ini code. SetUp
    // wrote neither key, so both values must come from the sheet; print puts a space between them.
    const QByteArray Werte = RunPython(QStringLiteral(
        "import configparser, sys\n"
        "c = configparser.ConfigParser(interpolation=None)\n"
        "c.read(sys.argv[1], encoding='cp1252')\n"
        "print(c['Karte']['CardTerminalNumber'], c['Karte']['PortNumber'])\n"), {SiteIni()});
    EXPECT_EQ(Werte.trimmed(), "1 1");
}

// The driver returns its code in one byte that is read as signed: 0xF8 is 248 - 256 = -8, 0xF7 is
// -9 and 0x80 is -128. A terminal that was opened must be closed after each failure, while a
// failed CT_init must not be followed by CT_close.
TEST_F(CardSheetTest, AFailingCommandShowsItsMessageWithTheSignedCodeClosesTheTerminalAndWritesNothing)
{
    const struct {
        const char* Row;
        QByteArray Script;
        QString Text;
        TBeepKind Beep;
        int Commands;   // CT_data calls before the failure ended the reading
        bool Closed;
    } Cases[] = {
        {"CT_init", "init=0xF8\n", KeinKartenleser, TBeepKind::Warning, 0, false},
        {"reset", "reset=0xF8\n", QStringLiteral("Reset des Kartenlesers fehlgeschlagen!\rFehler: -8"),
         TBeepKind::Error, 1, true},
        {"request", "request=0xF7\n", QStringLiteral("Anfrage an den Kartenleser fehlgeschlagen!\rFehler: -9"),
         TBeepKind::Error, 2, true},
        {"read", "read=0x80\n", QStringLiteral("Lesen der Kartendaten fehlgeschlagen!\rFehler: -128"),
         TBeepKind::Error, 3, true},
    };
    // One sheet serves all cases, so each case also shows that a failed reading leaves the sheet
    // ready for the next try.
    OpenSheet();
    const QStringList Adressen = Rows(QStringLiteral("ADRESSEN.DB"));
    const QStringList Patienten = Rows(QStringLiteral("PATIENT.DB"));
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Row);
        // Messages and log are emptied so that the counts below belong to this case alone.
        TestResponder().Reset();
        WriteFileBytes(Tree.Path(QStringLiteral("ctapi.log")), {});
        SetScript(Case.Script);
        Sheet->btnVKarteClick();
        EXPECT_EQ(MsgTexts(), QStringList{Case.Text});
        ExpectBeep(Case.Beep);
        const QStringList T = Traffic();
        EXPECT_EQ(T.filter(QStringLiteral("CT_data")).size(), Case.Commands);
        EXPECT_EQ(T.filter(QStringLiteral("CT_close")).size(), Case.Closed ? 1 : 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(Rows(QStringLiteral("ADRESSEN.DB")), Adressen);
    EXPECT_EQ(Rows(QStringLiteral("PATIENT.DB")), Patienten);
}

// The driver claims 400 bytes although the sheet offered room for 301 (lenr in the log). The town
// and the expiry date are the last two objects on the card, so finding both shows that the card
// was still read to its end.
TEST_F(CardSheetTest, ADriverReportingMoreThanTheBufferIsReadUpToTheBufferOnly)
{
    SetScript("readlen=400\n");
    OpenSheet();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("neu angelegt"));
    Sheet->btnVKarteClick();
    TTable P(&Session);
    Find(P, QStringLiteral("PATIENT.DB"), QStringLiteral("VersNummer"), QStringLiteral("A123456789"));
    EXPECT_EQ(P.FieldByName("Ort").AsString(), QString::fromUtf8("Köln"));
    EXPECT_EQ(P.FieldByName("VKDatum").AsDateTime(), EncodeDate(2008, 2, 29));
}

TEST_F(CardSheetTest, TwoNoCardAnswersWithOkThenTheCardIsReadAndAbortWritesNothing)
{
    // Two requests are answered without a card and the third finds it: two "OK" answers, three
    // request commands in the log.
    SetScript("nocard=2\n");
    OpenSheet();
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Bitte Versichertenkarte einlegen!"));
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Bitte Versichertenkarte einlegen!"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("neu angelegt"));
    Sheet->btnVKarteClick();
    EXPECT_EQ(Traffic().filter(QStringLiteral("cmd=20 12 01 00 00")).size(), 3);
    EXPECT_EQ(Traffic().last(), "CT_close ctn=1");
    EXPECT_EQ(CountRows(QStringLiteral("PATIENT.DB"), QStringLiteral("VersNummer"), QStringLiteral("A123456789")), 1);

    Sheet.reset();
    TestResponder().Reset();
    WriteFileBytes(Tree.Path(QStringLiteral("ctapi.log")), {});
    SetScript("nocard=5\n");
    // Taken only now, because the first half has already added an insurer and a patient.
    const QStringList Adressen = Rows(QStringLiteral("ADRESSEN.DB"));
    const QStringList Patienten = Rows(QStringLiteral("PATIENT.DB"));
    OpenSheet();
    ExpectQuestion(QStringLiteral("Abort"), QStringLiteral("Bitte Versichertenkarte einlegen!"));
    Sheet->btnVKarteClick();
    // After "Abort" there is neither a read nor the command that follows a read, but the terminal
    // is still closed.
    EXPECT_EQ(Traffic(), (QStringList{"CT_init ctn=1 pn=1", "CT_data ctn=1 dad=1 sad=2 cmd=20 11 00 00 00 lenr=301",
                                      "CT_data ctn=1 dad=1 sad=2 cmd=20 12 01 00 00 lenr=301", "CT_close ctn=1"}));
    EXPECT_EQ(Rows(QStringLiteral("ADRESSEN.DB")), Adressen);
    EXPECT_EQ(Rows(QStringLiteral("PATIENT.DB")), Patienten);
}

TEST_F(CardSheetTest, TheDriverFollowsKartenleserAndOneThatIsMissingOrLacksAFunctionHidesTheButton)
{
    const QString Sim = QStringLiteral(QUORBEL_SIM_CTAPI);
    const struct {
        const char* Row;
        int Kartenleser;
        QStringList Ini;
        bool Sichtbar;
    } Cases[] = {
        {"Treiber0 for 0", 0, {QStringLiteral("Treiber0=") + Sim}, true},
        {"Treiber1 for 1", 1, {QStringLiteral("Treiber0=/nowhere/lib0.so"), QStringLiteral("Treiber1=") + Sim}, true},
        {"Treiber0 for 2", 2, {QStringLiteral("Treiber0=") + Sim, QStringLiteral("Treiber1=/nowhere/lib1.so")}, true},
        {"the default name, not installed", 0, {}, false},
        {"a missing library", 0, {QStringLiteral("Treiber0=/nowhere/lib0.so")}, false},
        {"without CT_close", 0, {QStringLiteral("Treiber0=") + QStringLiteral(QUORBEL_SIM_CTAPI_NOCLOSE)}, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Row);
        Settings.Kartenleser = Case.Kartenleser;
        SetSiteIni(Case.Ini);
        OpenSheet();
        EXPECT_EQ(Sheet->btnVKarte->isVisibleTo(Sheet.get()), Case.Sichtbar);
        EXPECT_EQ(Sheet->CtApiLib != nullptr, Case.Sichtbar);
        if (!Case.Sichtbar) {
            EXPECT_FALSE(Sheet->ReadInsuranceCard());
        }
        Sheet.reset();
    }
    // Opening a sheet only loads the library; the terminal is first spoken to when a card is read.
    // Where no driver could be used, ReadInsuranceCard returned false without a message.
    EXPECT_TRUE(Traffic().isEmpty()) << Traffic().join(QLatin1Char('|')).toStdString();
    ExpectNothingAsked();
}

TEST_F(CardSheetTest, TheLibraryIsReleasedWhenTheSheetCloses)
{
    OpenSheet();
    ASSERT_TRUE(Sheet->CtApiLib);
    // Proves that Mapped can find the library; without this the final check would also pass on a
    // wrong path.
    EXPECT_TRUE(Mapped(QStringLiteral(QUORBEL_SIM_CTAPI)));
    Sheet->show();
    // The release must come with the closing, as the sheet object itself lives on until TearDown.
    Sheet->close();
    EXPECT_FALSE(Sheet->isVisible());
    EXPECT_FALSE(Sheet->CtApiLib);
    EXPECT_FALSE(Mapped(QStringLiteral(QUORBEL_SIM_CTAPI)));
}

TEST_F(CardSheetTest, NewInsurersGetThePointValueUnlessTheirNumberHasSevenZeros)
{
    const struct {
        const char* Nummer;
        bool Labor;
    } Cases[] = {{"1234567", false}, {"100000007", true}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Nummer);
        TKarte Karte;
        Karte.KassenNummer = QString::fromLatin1(Case.Nummer);
        // Name and insured number differ from case to case, otherwise the second card would find
        // the insurer or the patient of the first and create nothing.
        Karte.KassenName = QStringLiteral("Kasse ") + Karte.KassenNummer;
        Karte.VersNummer = QStringLiteral("V") + Karte.KassenNummer;
        SetCard(Karte);
        OpenSheet();
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("neu angelegt"));
        Sheet->btnVKarteClick();
        TTable Kasse(&Session);
        Find(Kasse, QStringLiteral("ADRESSEN.DB"), QStringLiteral("Nummer"), Karte.KassenNummer);
        EXPECT_EQ(Kasse.FieldByName("Praxislabor").AsBoolean(), Case.Labor);
        EXPECT_EQ(Kasse.FieldByName("PunktwertPraxis").IsNull(), Case.Labor);
        if (!Case.Labor) {
            EXPECT_DOUBLE_EQ(Kasse.FieldByName("PunktwertPraxis").AsFloat(), 0.7143);
        }
        TTable P(&Session);
        Find(P, QStringLiteral("PATIENT.DB"), QStringLiteral("VersNummer"), Karte.VersNummer);
        EXPECT_EQ(P.FieldByName("VersTyp").AsInteger(), Case.Labor ? 1 : 0);
        Sheet.reset();
    }
}

TEST_F(CardSheetTest, AnInsurerFoundByItsMatchcodeKeepsItsOwnNumberAndName)
{
    // Only the match code equals the card's number. The patient must then refer to the insurer by
    // its own Nummer "77", not by the number on the card.
    AddInsurer(QStringLiteral("77"), QStringLiteral("1234567"), QStringLiteral("AOK eigene Schreibweise"));
    OpenSheet();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("neu angelegt"));
    Sheet->btnVKarteClick();
    EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), QStringLiteral("Typ"), QStringLiteral("6")), 1);
    TTable Kasse(&Session);
    Find(Kasse, QStringLiteral("ADRESSEN.DB"), QStringLiteral("Matchcode"), QStringLiteral("1234567"));
    EXPECT_EQ(Kasse.FieldByName("Nummer").AsString(), "77");
    EXPECT_EQ(Kasse.FieldByName("Name").AsString(), "AOK eigene Schreibweise");
    TTable P(&Session);
    Find(P, QStringLiteral("PATIENT.DB"), QStringLiteral("VersNummer"), QStringLiteral("A123456789"));
    EXPECT_EQ(P.FieldByName("Kasse").AsString(), "77");
}

// An insurer whose row knows neither the card's number nor its match code is
// still found by the name the card gives; no second insurer is made.
TEST_F(CardSheetTest, AnInsurerKnownOnlyByTheCardsNameIsFoundByIt)
{
    // The name is the default card's KassenName; number and match code both differ from the card,
    // so only the search by name can succeed.
    AddInsurer(QStringLiteral("88"), QStringLiteral("AOKNW"), QStringLiteral("AOK Nordwest"));
    OpenSheet();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("neu angelegt"));
    QTest::mouseClick(Sheet->btnVKarte, Qt::LeftButton);
    EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), QStringLiteral("Typ"), QStringLiteral("6")), 1);
    TTable P(&Session);
    Find(P, QStringLiteral("PATIENT.DB"), QStringLiteral("VersNummer"), QStringLiteral("A123456789"));
    EXPECT_EQ(P.FieldByName("Kasse").AsString(), "88");
}

// Some practices typed the insurer's name into its number field. Such a row
// knows neither the card's number, nor its match code, nor the card's name
// in its name field, and is still the card's insurer: no second one is made.
TEST_F(CardSheetTest, AnInsurerWhoseNumberFieldHoldsTheCardsNameIsFoundByIt)
{
    TKarte Karte;
    Karte.KassenName = QStringLiteral("BKK Ost");
    SetCard(Karte);
    AddInsurer(QStringLiteral("BKK Ost"), QStringLiteral("BKKO"), QStringLiteral("Betriebskrankenkasse Ost"));
    OpenSheet();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("neu angelegt"));
    QTest::mouseClick(Sheet->btnVKarte, Qt::LeftButton);
    EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), QStringLiteral("Typ"), QStringLiteral("6")), 1);
    TTable Kasse(&Session);
    Find(Kasse, QStringLiteral("ADRESSEN.DB"), QStringLiteral("Nummer"), QStringLiteral("BKK Ost"));
    EXPECT_EQ(Kasse.FieldByName("Matchcode").AsString(), "BKKO");
    EXPECT_EQ(Kasse.FieldByName("Name").AsString(), "Betriebskrankenkasse Ost");
    TTable P(&Session);
    Find(P, QStringLiteral("PATIENT.DB"), QStringLiteral("VersNummer"), QStringLiteral("A123456789"));
    EXPECT_EQ(P.FieldByName("Kasse").AsString(), "BKK Ost");
}

TEST_F(CardSheetTest, NoToTheOverwriteQuestionChangesOnlyTheReadingDateAndAnEmptyNumber)
{
    // The empty PatNummer is the one field besides the reading date that "No" may change: it is
    // filled with the insured number.
    AddInsuredPatient(QString(), QStringLiteral("A123456789"));
    const QStringList Vorher = Rows(QStringLiteral("PATIENT.DB"));
    OpenSheet();
    // The question names the person on the card, not the stored patient, who is called "Alt" here.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Sollen die Daten von \"Jürgen Müller\" überschrieben werden?"));
    Sheet->btnVKarteClick();
    TTable P(&Session);
    Find(P, QStringLiteral("PATIENT.DB"), QStringLiteral("VersNummer"), QStringLiteral("A123456789"));
    EXPECT_EQ(P.FieldByName("PatNummer").AsString(), "A123456789");
    EXPECT_EQ(P.FieldByName("LeseDatum").AsDateTime(), EncodeDate(2026, 6, 15));
    EXPECT_EQ(P.FieldByName("Name").AsString(), "Alt");
    EXPECT_EQ(P.FieldByName("Ort").AsString(), "Bonn");
    EXPECT_TRUE(P.FieldByName("VKDatum").IsNull());
    // Every other row and field as before: the rows differ in those two fields only.
    const QStringList Nachher = Rows(QStringLiteral("PATIENT.DB"));
    ASSERT_EQ(Nachher.size(), Vorher.size());
    int Geaendert = 0;
    // Rows are paired by position, so the patient must keep its place. It does even in an order by
    // PatNummer, as "A123456789" comes before "P1" just as the empty number did. The two
    // differences are PatNummer and LeseDatum.
    for (int i = 0; i < Vorher.size(); ++i) {
        const QStringList A = Vorher[i].split(QLatin1Char('|')), B = Nachher[i].split(QLatin1Char('|'));
        for (int f = 0; f < A.size(); ++f)
            Geaendert += A[f] != B[f];
    }
    EXPECT_EQ(Geaendert, 2);
}

// Looked up by its empty number, a card without one could go onto any patient
// whose number is empty, while the question named only the card's person.
TEST_F(CardSheetTest, ACardWithoutAnInsuredNumberNeverMatchesAPatientByTheEmptyNumber)
{
    // A patient whose insured number is empty like the card's: a plain search for the card's value
    // would hit this row.
    AddInsuredPatient(QStringLiteral("P5"), QString());
    TKarte Karte;
    Karte.VersNummer.clear();
    SetCard(Karte);
    const QStringList Vorher = Rows(QStringLiteral("PATIENT.DB"));
    OpenSheet();
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("neu angelegt"));
    // "No" opens the patient search, which waits for the user. The timer fires inside the dialog's
    // own event loop and cancels it; started after the click it would come too late.
    QTimer::singleShot(0, [] {
        if (dlgPatientSuchen)
            dlgPatientSuchen->reject();
    });
    Sheet->btnVKarteClick();
    for (const QString& Text : MsgTexts())
        EXPECT_FALSE(Text.contains(QStringLiteral("überschrieben"))) << Text.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("PATIENT.DB")), Vorher) << "no patient was touched";
}

TEST_F(CardSheetTest, YesToTheOverwriteQuestionWritesTheCardIntoTheFoundPatient)
{
    AddInsuredPatient(QStringLiteral("P7"), QStringLiteral("A123456789"));
    OpenSheet();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("überschrieben werden?"));
    Sheet->btnVKarteClick();
    TTable P(&Session);
    Find(P, QStringLiteral("PATIENT.DB"), QStringLiteral("VersNummer"), QStringLiteral("A123456789"));
    // The patient keeps its own number; only a new patient, or one without a number, gets the
    // insured number there.
    EXPECT_EQ(P.FieldByName("PatNummer").AsString(), "P7");
    EXPECT_EQ(P.FieldByName("Name").AsString(), QString::fromUtf8("Müller"));
    EXPECT_EQ(P.FieldByName("Ort").AsString(), QString::fromUtf8("Köln"));
    EXPECT_EQ(CountRows(QStringLiteral("PATIENT.DB"), QStringLiteral("VersNummer"), QStringLiteral("A123456789")), 1);
}

TEST_F(CardSheetTest, NoToANewPatientOpensTheSearchWithTheSurnameAndWritesTheChosenPatient)
{
    // Carries the surname as stored, with its umlaut, so the search finds this patient only if the
    // card's "M}ller" was translated before being used as search text.
    AddPatient(QStringLiteral("P2"), QString::fromUtf8("Müller"), QStringLiteral("Jürgen"));
    OpenSheet();
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("neu angelegt"));
    QString SuchText;
    // Queued before the click, since the click does not return until the search dialog is closed.
    // SuchText may be captured by reference because the dialog runs within this test.
    QTimer::singleShot(0, [&] {
        if (!dlgPatientSuchen)
            return;
        SuchText = dlgPatientSuchen->SearchED->text();
        dlgPatientSuchen->OKBtn->click();
    });
    // Captures nothing, as it may fire after this test has ended.
    QTimer::singleShot(10000, [] {   // never hang on a fault
        if (dlgPatientSuchen)
            dlgPatientSuchen->reject();
    });
    Sheet->btnVKarteClick();
    EXPECT_EQ(SuchText, QString::fromUtf8("Müller"));
    EXPECT_EQ(Sheet->PatSuchText, QString::fromUtf8("Müller"));
    TTable P(&Session);
    Find(P, QStringLiteral("PATIENT.DB"), QStringLiteral("PatNummer"), QStringLiteral("P2"));
    EXPECT_EQ(P.FieldByName("VersNummer").AsString(), "A123456789");
    EXPECT_EQ(P.FieldByName("VKDatum").AsDateTime(), EncodeDate(2008, 2, 29));
}

// An insurer and its patient are written together or not at all. The date cannot be converted, so
// the new insurer must not remain either, although the user agreed to create the patient.
TEST_F(CardSheetTest, ABadCardDateLeavesInsurersAndPatientsExactlyAsTheyWereMendedFromAnInsurerPostedBeforeTheCheck)
{
    TKarte Karte;
    // Month "1X" and year "09"; the message below shows them with the day 31 in front, as
    // '31.1X.09'.
    Karte.Gueltig = QStringLiteral("1X09");
    SetCard(Karte);
    OpenSheet();
    const QStringList Adressen = Rows(QStringLiteral("ADRESSEN.DB"));
    const QStringList Patienten = Rows(QStringLiteral("PATIENT.DB"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("neu angelegt"));
    // Called directly, the exception reaches the test; the later click() goes the way of a user's
    // press, where it ends as a message.
    EXPECT_THROW(Sheet->btnVKarteClick(), EConvertError);
    EXPECT_EQ(Rows(QStringLiteral("ADRESSEN.DB")), Adressen);
    EXPECT_EQ(Rows(QStringLiteral("PATIENT.DB")), Patienten);
    EXPECT_EQ(Sheet->tblPatient.IndexFieldNames(), "PatNummer");
    // No half-begun new patient may stay in the sheet's table, where a later post would store it.
    EXPECT_NE(Sheet->tblPatient.State(), dsInsert);

    // Pressed as the user does, the conversion's text is shown.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("neu angelegt"));
    Sheet->btnVKarte->click();
    EXPECT_TRUE(MsgTexts().contains(QStringLiteral("'31.1X.09' ist kein gültiges Datum"))) << MsgTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Rows(QStringLiteral("ADRESSEN.DB")), Adressen);
}

TEST_F(CardSheetTest, APatientPostThatFailsLeavesNoNewInsurerBehind)
{
    OpenSheet();
    const QStringList Adressen = Rows(QStringLiteral("ADRESSEN.DB"));
    // The sheet's own handler is kept and called first, so the row passes its rules and the error
    // strikes at the last moment before the patient is stored.
    const auto Regeln = Sheet->tblPatient.BeforePost;
    Sheet->tblPatient.BeforePost = [&](TDataSet& D) {
        Regeln(D);
        throw EDatabaseError(QStringLiteral("Datensatz gesperrt"));
    };
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("neu angelegt"));
    EXPECT_THROW(Sheet->btnVKarteClick(), EDatabaseError);
    // The new insurer belongs to the same reading as the patient, so the failed patient must take
    // it along.
    EXPECT_EQ(Rows(QStringLiteral("ADRESSEN.DB")), Adressen);
    EXPECT_EQ(CountRows(QStringLiteral("PATIENT.DB"), QStringLiteral("VersNummer"), QStringLiteral("A123456789")), 0);
}

}  // namespace
