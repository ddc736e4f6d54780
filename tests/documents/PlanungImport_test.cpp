// The import of a hand-over file into the booking on the demonstration
// data. The files are written by Python's configparser (or by hand in the
// practice systems' "key=value" CR LF form) in code page 1252, and the
// ".TXT" copy the import leaves is read back by configparser.
#include "tests/documents/ImportFixture.h"

#include "plan/PlanCursor.h"
#include "plan/TdlgImportWahl.h"
#include "platform/os/Cp1252.h"
#include "platform/os/Exception.h"
#include "platform/os/TDateTime.h"
#include "tests/support/Python.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

using Werte = QList<std::pair<QString, QString>>;
using Abschnitte = QList<std::pair<QString, Werte>>;

// Takes a path, a style and the sections as JSON. The style "configparser" gives that module's own
// layout, "key = value" with LF ends; any other style gives bare "key=value" lines with CR LF.
// optionxform = str keeps the case of the keys, which configparser would otherwise lower, and the
// raw parser leaves a percent sign in a value alone.
const char* const SchreibSkript = R"(
import configparser, json, os, sys
path, style, data = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
os.makedirs(os.path.dirname(path), exist_ok=True)
if style == 'configparser':
    c = configparser.RawConfigParser()
    c.optionxform = str
    for section, values in data:
        c.add_section(section)
        for key, value in values:
            c.set(section, key, value)
    with open(path, 'w', encoding='cp1252', newline='\n') as f:
        c.write(f)
else:
    with open(path, 'wb') as f:
        for section, values in data:
            f.write(('[%s]\r\n' % section).encode('cp1252'))
            for key, value in values:
                f.write(('%s=%s\r\n' % (key, value)).encode('cp1252'))
)";

// Reads with the parser's strict default, so a section or key that occurs twice makes the script
// fail instead of being merged. The result goes out as JSON, whose non-ASCII characters are
// escaped, so umlauts do not depend on the encoding of the output pipe.
const char* const LeseSkript = R"(
import configparser, json, sys
c = configparser.RawConfigParser()
c.optionxform = str
with open(sys.argv[1], encoding='cp1252') as f:
    c.read_file(f)
print(json.dumps({s: dict(c.items(s)) for s in c.sections()}))
)";

// One pass of the full-file test: the text for the trace, the style argument of the writing
// script, and the point value as it is spelled in the file. "1,05" and "1.05" must both arrive as
// 1.05.
struct Stil {
    const char* Name;
    const char* Form;
    const char* Punktwert;
};

// The helpers follow the course of a test: Schreiben puts the hand-over file in place, Importieren
// runs the import, and Saetze, Tabelle, Lesen and Inhalt show what reached the plan, the tables
// and the ".TXT" copy.
class PlanungImportTest : public ImportTest {
protected:
    // Defined further down, because its body needs VollerPlan, which follows the class.
    void Pruefen(const Stil& C);
    void SetUp() override
    {
        ImportTest::SetUp();
        // Reading patient data is switched on for every test here; the one test of the opposite
        // case sets the parameter back to 0 itself.
        SetParam(H->tblParam2, "PatEinlesen", 1);
        // Hand-over codes the demonstration catalogue translates only for
        // the standard-care engine.
        const struct {
            // Letter case carries the cost bearer: "K" is jumbo 101 with Privat 0, "k" is jumbo
            // 102 with Privat 1. Two codes may share a jumbo, as "KBP" and "MOK" do with 1131, so
            // a test that compares records has to look at the code as well as the number.
            const char* Code;
            int Jumbo;
            const char* Planung;
            int Privat;
        } Zeilen[] = {{"K", 101, "K", 0},      {"k", 102, "K", 1},     {"E", 96, "E", 0},      {"e", 392, "E", 1},
                      {"ET", 401, "ET", 0},    {"et", 402, "ET", 1},   {"KBP", 1131, "MOK", 0}, {"kbp", 1132, "MOK", 1},
                      {"MG", 1101, "MG", 0},   {"mg", 1102, "MG", 1},  {"MGM", 1111, "MBOK", 0}, {"MOK", 1131, "MOK", 0},
                      {"MBU", 1121, "MBUK", 0}, {"MUK", 1141, "MUK", 0}, {"H1D", 621, "H1D", 0}, {"k2", 102, "K", 1}};
        for (const auto& Z_ : Zeilen)
            Uebersetzung(S(Z_.Code), Z_.Jumbo, S(Z_.Planung), false, 1, Z_.Privat);
        // The true marks a row for the findings: this code and the next are used by the tests in
        // HKPBEFUND, while the rows of the loop above serve the planning sections.
        Uebersetzung(S("IM"), 3111, S("IB"), true);
        Uebersetzung(QString(QChar(0x201D)), 361, S("X"), true);  // the byte 0x94
        // Whatever the set-up itself has called is dropped, so that a later check on Calls speaks
        // of the import.
        Calls.clear();
    }

    QString Pfad() const { return Z->UebergabeImportDatei; }
    QString Ordner() const { return QFileInfo(Pfad()).absolutePath(); }
    QString TxtPfad() const { return QDir(Ordner()).filePath(S("Planung.TXT")); }

    // The sections travel as nested JSON arrays and not as objects, because QJsonObject sorts its
    // keys and holds each key once. The arrays keep the order the test wrote, which matters where
    // findings are given out of tooth order on purpose.
    static void Schreiben(const QString& Datei, const Abschnitte& Inhalt, const QString& Stil = S("crlf"))
    {
        QJsonArray Daten;
        for (const auto& [Abschnitt, Paare] : Inhalt) {
            QJsonArray Liste;
            for (const auto& [Key, Wert] : Paare)
                Liste.append(QJsonArray{Key, Wert});
            Daten.append(QJsonArray{Abschnitt, Liste});
        }
        RunPython(S(SchreibSkript),
                  {Datei, Stil, QString::fromUtf8(QJsonDocument(Daten).toJson(QJsonDocument::Compact))});
    }
    // The usual case: the file goes to the path from which the session will import it.
    void Schreiben(const Abschnitte& Inhalt, const QString& Stil = S("crlf")) { Schreiben(Pfad(), Inhalt, Stil); }

    // What configparser reads from a file: section -> key -> value.
    static QMap<QString, QMap<QString, QString>> Lesen(const QString& Datei)
    {
        const QJsonObject O = QJsonDocument::fromJson(RunPython(S(LeseSkript), {Datei})).object();
        QMap<QString, QMap<QString, QString>> M;
        // Entries are made in the inner loop, so a section without keys does not appear in the
        // result. Both map levels are sorted by key, which makes a comparison independent of the
        // order in the file.
        for (auto It = O.begin(); It != O.end(); ++It) {
            const QJsonObject W = It.value().toObject();
            for (auto J = W.begin(); J != W.end(); ++J)
                M[It.key()][J.key()] = J.value().toString();
        }
        return M;
    }

    // Reads the raw bytes, without translating line ends. A file that cannot be opened gives an
    // empty array, the same as an empty file, so tests that care about the difference also ask
    // QFile::exists.
    static QByteArray Inhalt(const QString& Datei)
    {
        QFile F(Datei);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }

    // A booking the import leaves in edit state is posted here, so that the checks read a stored
    // record. The refusal test calls PlanungImportieren directly instead, because there the edit
    // state itself is under test and this step would hide it.
    TImportErgebnis Importieren()
    {
        const TImportErgebnis E = Z->PlanungImportieren();
        if (InBearbeitung(Z->tblBuchung))
            Z->tblBuchung.Post();
        return E;
    }

    // Opens a handle of its own on the table, so its position is independent of the cursors the
    // session uses. The caller owns it: keep the pointer in a variable for as long as a reference
    // to the table is used, as with PTab and P below.
    static std::unique_ptr<TTable> Tabelle(const char* Name)
    {
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName(S("Daruze"));
        T->SetTableName(S(Name));
        T->Open();
        return T;
    }
};

// KOTR has to stay the first section, since the cost-bearer test changes it through index 0.
// Planning keys are tooth plus row, so "161" is tooth 16, row 1; finding keys are the tooth alone.
// The findings stand in the order 36, 16, 15 so that sorting by tooth can be seen.
Abschnitte VollerPlan(const QString& Punktwert)
{
    return {{S("KOTR"),
             {{S("KotrLabKasse"), S("1")}, {S("KotrZAKasse"), S("1")}, {S("KotrLabPrivat"), S("2")},
              {S("KotrZAPrivat"), S("2")}, {S("PW"), Punktwert}, {S("KA"), S("60")}}},
            {S("PATIENT"), {{S("Nummer"), S("4711")}, {S("BehandlerNr"), S("10001")}, {S("Name"), S("Muster")}}},
            {S("BUCHUNG"), {{S("Nummer"), S("0")}, {S("PlanungNr"), S("2")}}},
            {S("HKP"),
             {{S("INTV"), S("n")}, {S("IMMV"), S("j")}, {S("UNFALL"), S("N")}, {S("UNBRAUCHBAR"), S("x")},
              {S("VERSORGUNGSLEIDEN"), S("J")}, {S("NEM"), S("n")}, {S("ALTER"), S("45")}}},
            {S("KARTE"),
             {{S("KKNR"), S("99887766")}, {S("KASSE"), S("Testkasse Süd")}, {S("VERSNUM"), S("A123456789")},
              {S("NAME"), S("Muster")}, {S("NAMENSZU"), S("von")}, {S("TITEL"), S("Dr.")}, {S("VORNAME"), S("Erika")},
              {S("PLZ"), S("12345")}, {S("ORT"), S("Musterstadt")}, {S("STRASSE"), S("Weg 1")}, {S("VKNR"), S("555")},
              {S("STATUS"), S("3000")}, {S("STERG"), S("4")}, {S("GEBURTSDATUM"), S("19650412")},
              {S("GUELTIG"), S("0912")}}},
            {S("HKPBEFUND"), {{S("36"), S("IM")}, {S("16"), S("f")}, {S("15"), S("x")}}},
            {S("KASSENPLANUNG"), {{S("161"), S("K")}}},
            {S("PLANUNG"), {{S("261"), S("K")}, {S("271"), S("k")}}}};
}

}  // namespace

// One file with every section, in both file styles and both decimal
// separators: booking, voucher, insurer, patient and plan records.
TEST_F(PlanungImportTest, FillsBookingVoucherCardAndPlanLevels)
{
    // Style and decimal separator change together, so two passes cover both values of each.
    const Stil Stile[] = {{"configparser, comma", "configparser", "1,05"}, {"crlf, point", "crlf", "1.05"}};
    for (const Stil& C : Stile) {
        SCOPED_TRACE(C.Name);
        TestResponder().Reset();
        // A booking of its own for each pass keeps the plan records of the first pass out of the
        // second.
        Buchung = AppendBooking(S("Erika Muster"), S("Krone"), 0, 1);
        Z->Nachbarn.clear();
        H->tblBelege.Edit();
        // The voucher starts with a different point value and no insurer, so 1.05 and 99887766 can
        // be found later only if this pass has written them.
        H->tblBelege.FieldByName(S("Punktwert")).SetAsFloat(0.9);
        H->tblBelege.FieldByName(S("Kasse")).Clear();
        H->tblBelege.Post();
        // Without this the second pass could read the copy left by the first and pass on old
        // content.
        QFile::remove(TxtPfad());
        Pruefen(C);
    }
}

void PlanungImportTest::Pruefen(const Stil& C)
{
    // The file gives "x" for UNBRAUCHBAR, which is neither yes nor no. The 1 set here must
    // therefore survive; with a 0 the test could not tell "kept" from "set to no".
    Buchungsfeld("Unbrauchbar", 1);
    const Abschnitte Datei = VollerPlan(S(C.Punktwert));
    Schreiben(Datei, S(C.Form));

    EXPECT_EQ(Importieren(), TImportErgebnis::Importiert);
    ExpectNothingAsked();

    TTable& B = Z->tblBuchung;
    auto I = [&B](const char* F) { return B.FieldByName(S(F)).AsInteger(); };
    auto T = [&B](const char* F) { return B.FieldByName(S(F)).AsString(); };
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4").arg(I("KoTr")).arg(I("KoTrPraxis")).arg(I("KoTrPrivat")).arg(I("KoTrPraxisPrivat")),
              S("1 1 2 2"));
    // The insurance number of the card becomes the patient number of the booking, while the
    // practice's own number 4711 is kept beside it in FremdNr.
    EXPECT_EQ(T("Patienten-Nr"), S("A123456789"));
    EXPECT_EQ(T("FremdNr"), S("4711"));
    // Put together from the card: surname and name suffix, a comma, then title and first name. The
    // patient record below holds the same two halves in Name and Vorname.
    EXPECT_EQ(T("PatientenName"), S("Muster von, Dr. Erika"));
    // In file terms: n, j, N, x, J, n and 45. Both letter cases of yes and no count, and the
    // fourth figure is the 1 that "x" left in place.
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                  .arg(I("Interims")).arg(I("Intermediat")).arg(I("Unfall")).arg(I("Unbrauchbar"))
                  .arg(I("Versorgungsleiden")).arg(I("NEM")).arg(I("Alter")),
              S("0 1 0 1 1 0 45"));
    EXPECT_EQ(I("PlanungNr"), 2);

    // The file names just the number 10001; salutation, name, street and town are filled in from
    // the address stored under it.
    EXPECT_EQ(Belegwert("Kunde").toString(), S("10001"));
    EXPECT_EQ(Belegwert("Anrede_1").toString(), S("Zahnarztpraxis"));
    EXPECT_EQ(Belegwert("Name").toString(), S("Anna Dr. Adler"));
    EXPECT_EQ(Belegwert("Strasse").toString(), S("Lindenallee 12"));
    EXPECT_EQ(Belegwert("Ort").toString(), S("20259 Hamburg"));
    EXPECT_EQ(Belegwert("Kasse").toString(), S("99887766"));
    EXPECT_DOUBLE_EQ(Belegwert("Punktwert").toDouble(), 1.05);
    EXPECT_DOUBLE_EQ(Belegwert("PatAnteil").toDouble(), 60);

    auto AT = Tabelle("ADRESSEN.DB");
    TTable& A = *AT;
    // The insurer is created as an address of type 6 under the number from the card, and it also
    // receives the point value of the file.
    ASSERT_TRUE(A.Locate(S("Typ;Nummer"), QVariantList{6, S("99887766")}, {}));
    EXPECT_EQ(A.FieldByName(S("Matchcode")).AsString(), S("99887766"));
    EXPECT_EQ(A.FieldByName(S("Name")).AsString(), S("Testkasse Süd"));
    EXPECT_DOUBLE_EQ(A.FieldByName(S("PunktwertPraxis")).AsFloat(), 1.05);

    auto PTab = Tabelle("PATIENT.DB");
    TTable& P = *PTab;
    ASSERT_TRUE(P.Locate(S("PatNummer"), S("A123456789"), {}));
    auto PT = [&P](const char* F) { return P.FieldByName(S(F)).AsString(); };
    EXPECT_EQ(PT("VersNummer"), S("A123456789"));
    EXPECT_EQ(PT("Name"), S("Muster von"));
    EXPECT_EQ(PT("Vorname"), S("Dr. Erika"));
    EXPECT_EQ(PT("PLZ") + S("|") + PT("Ort") + S("|") + PT("Strasse") + S("|") + PT("ChipID") + S("|") + PT("Kasse"),
              S("12345|Musterstadt|Weg 1|555|99887766"));
    // Of the status "3000" the record keeps 3, while "4" from STERG is taken over as it stands.
    EXPECT_EQ(P.FieldByName(S("VersStatus")).AsInteger(), 3);
    EXPECT_EQ(P.FieldByName(S("VersStatus1")).AsInteger(), 4);
    // "19650412" is read as year, month, day. The validity "0912" is year and month, 2009 and
    // December, and is stored as the first day of that month.
    EXPECT_EQ(ToQDate(P.FieldByName(S("DatumZeit")).AsDateTime()), QDate(1965, 4, 12));
    EXPECT_EQ(ToQDate(P.FieldByName(S("VKDatum")).AsDateTime()), QDate(2009, 12, 1));

    // "IM" places "F" first; the findings of the file in tooth order.
    EXPECT_EQ(Saetze(0), QStringList({S("15|x|361"), S("16|f|2"), S("36|F|2"), S("36|IM|3111")}));
    // KASSENPLANUNG fills level 1 and PLANUNG level 2. Each text is tooth, code and jumbo, so the
    // key "161" with "K" gives "16|K|101".
    EXPECT_EQ(Saetze(1), QStringList{S("16|K|101")});
    EXPECT_EQ(Saetze(2), QStringList({S("26|K|101"), S("27|k|102")}));
    EXPECT_TRUE(Z->StandardCareImported);
    EXPECT_TRUE(Z->TherapyPlanImported);
    EXPECT_EQ(Z->Nachbarn, QStringList{S("RegelversorgungUebernehmen")});
    EXPECT_TRUE(Calls.contains(S("cbPlanungNrCloseUp")));

    // The file went to its ".TXT" copy, which holds every value of the file.
    EXPECT_FALSE(QFile::exists(Pfad()));
    const auto Kopie = Lesen(TxtPfad());
    // Built from the same data that was written, so the comparison finds lost, changed and added
    // keys alike.
    QMap<QString, QMap<QString, QString>> Erwartet;
    for (const auto& [Abschnitt, Paare] : Datei)
        for (const auto& [Key, Wert] : Paare)
            Erwartet[Abschnitt][Key] = Wert;
    EXPECT_EQ(Kopie, Erwartet);
}

// After the import the laboratory's and the practice's cost-bearer lists
// stand on the cost bearers the file named, each on its own.
TEST_F(PlanungImportTest, TheCostBearerListsStandOnTheImportedCostBearers)
{
    ASSERT_NE(GzsDB, nullptr);
    // Both lists are put on their first row, a known start from which the import has to move them.
    for (TTable* T : {&GzsDB->tblKoTr, &GzsDB->tblKoTrPraxis}) {
        if (!T->Active())
            T->Open();
        T->First();
    }
    Abschnitte Datei = VollerPlan(S("1,05"));
    // The references change the file data in place. Laboratory and practice get different numbers,
    // 3 and 2, so a mix-up of the two lists would show.
    for (auto& [Key, Wert] : Datei[0].second) {
        if (Key == S("KotrLabKasse"))
            Wert = S("3");
        else if (Key == S("KotrZAKasse"))
            Wert = S("2");
    }
    Schreiben(Datei);
    EXPECT_EQ(Importieren(), TImportErgebnis::Importiert);
    EXPECT_EQ(Z->ImportKoTr, 3);
    EXPECT_EQ(Z->ImportKoTrPraxis, 2);
    EXPECT_EQ(GzsDB->tblKoTr.FieldByName(S("Counter")).AsInteger(), 3);
    EXPECT_EQ(GzsDB->tblKoTrPraxis.FieldByName(S("Counter")).AsInteger(), 2);
}

TEST_F(PlanungImportTest, MissingKeysTakeTheirDefaultsAndKnownCardDataIsOnlyLinked)
{
    // The card below names this patient B1 with the surname "Neu". The stored record must win: it
    // keeps "Alt", and the booking shows "Alt, Anna".
    Anhaengen(S("Daruze"), S("PATIENT.DB"),
              {{S("PatNummer"), S("B1")}, {S("Name"), S("Alt")}, {S("Vorname"), S("Anna")}, {S("Ort"), S("Kiel")}});
    Buchungsfeld("Interims", 1);
    H->tblBelege.Edit();
    // The file gives the share KA as 0, which must not overwrite the voucher; 65 is still expected
    // after the import, while the point value 1,1 of the same section is taken.
    H->tblBelege.FieldByName(S("PatAnteil")).SetAsFloat(65);
    H->tblBelege.Post();
    Schreiben({{S("KOTR"), {{S("PW"), S("1,1")}, {S("KA"), S("0")}}},
               {S("HKP"), {{S("INTV"), S("x")}, {S("ALTER"), S("alt")}}},
               {S("KARTE"), {{S("KKNR"), S("K100")}, {S("KASSE"), S("Neu")}, {S("VERSNUM"), S("B1")}, {S("NAME"), S("Neu")}}},
               {S("PATIENT"), {{S("BehandlerNr"), S("77777")}}}});
    // Counted before the import, so that an insurer added by mistake shows as a difference
    // whatever the demonstration data holds.
    const int Adressen = Tabelle("ADRESSEN.DB")->RecordCount();
    EXPECT_EQ(Importieren(), TImportErgebnis::Importiert);
    // An insurer that exists is only set on the voucher; an unknown dentist
    // leaves the voucher without customer.
    EXPECT_EQ(Tabelle("ADRESSEN.DB")->RecordCount(), Adressen);
    EXPECT_EQ(Belegwert("Kasse").toString(), S("K100"));
    EXPECT_TRUE(Belegwert("Kunde").toString().isEmpty());
    EXPECT_DOUBLE_EQ(Belegwert("Punktwert").toDouble(), 1.1);
    EXPECT_DOUBLE_EQ(Belegwert("PatAnteil").toDouble(), 65);
    auto PTab = Tabelle("PATIENT.DB");
    TTable& P = *PTab;
    ASSERT_TRUE(P.Locate(S("PatNummer"), S("B1"), {}));
    EXPECT_EQ(P.FieldByName(S("Name")).AsString(), S("Alt"));
    EXPECT_EQ(Z->tblBuchung.FieldByName(S("PatientenName")).AsString(), S("Alt, Anna"));
    EXPECT_EQ(Z->tblBuchung.FieldByName(S("Patienten-Nr")).AsString(), S("B1"));
    EXPECT_EQ(Z->tblBuchung.FieldByName(S("Interims")).AsInteger(), 1);
    // No cost bearer is named in the file, so it falls to 0. Interims above keeps its 1, because
    // "x" is neither yes nor no.
    EXPECT_EQ(Z->tblBuchung.FieldByName(S("KoTr")).AsInteger(), 0);
    EXPECT_EQ(Z->tblBuchung.FieldByName(S("PlanungNr")).AsInteger(), 1);
}

// With "Patientendaten einlesen" off the card's patient and insurer stay out
// of the patients and addresses, and the voucher keeps its insurer.
TEST_F(PlanungImportTest, WithoutReadingPatientDataTheCardAddsNoPatientNorInsurer)
{
    // Undoes the setting of SetUp before the file is read.
    SetParam(H->tblParam2, "PatEinlesen", 0);
    Schreiben({{S("KOTR"), {{S("PW"), S("1")}}},
               {S("KARTE"), {{S("KKNR"), S("K900")}, {S("KASSE"), S("Neue Kasse")}, {S("VERSNUM"), S("N9")},
                             {S("NAME"), S("Neu")}, {S("VORNAME"), S("Nina")}}}});
    const int Adressen = Tabelle("ADRESSEN.DB")->RecordCount();
    const int Patienten = Tabelle("PATIENT.DB")->RecordCount();
    // Remembered now, because the import could replace it; the card names K900, which must not
    // reach the voucher.
    const QString KasseVorher = Belegwert("Kasse").toString();
    EXPECT_EQ(Importieren(), TImportErgebnis::Importiert);
    EXPECT_EQ(Tabelle("ADRESSEN.DB")->RecordCount(), Adressen);
    EXPECT_EQ(Tabelle("PATIENT.DB")->RecordCount(), Patienten);
    EXPECT_FALSE(Tabelle("PATIENT.DB")->Locate(S("PatNummer"), S("N9"), {}));
    EXPECT_EQ(Belegwert("Kasse").toString(), KasseVorher);
    EXPECT_NE(Z->tblBuchung.FieldByName(S("Patienten-Nr")).AsString(), S("N9"));
}

TEST_F(PlanungImportTest, PointValueThatIsNoNumberLeavesTheVoucherAndCardDefaultsApply)
{
    // Month 13 and day 32 make the birth date impossible, and "09" is too short for year and
    // month. Both dates must stay null, not become some neighbouring date.
    Schreiben({{S("KOTR"), {{S("PW"), S("eins")}, {S("KA"), S("60")}}},
               {S("KARTE"), {{S("VERSNUM"), S("C7")}, {S("GEBURTSDATUM"), S("19651332")}, {S("GUELTIG"), S("09")}}}});
    EXPECT_EQ(Importieren(), TImportErgebnis::Importiert);
    EXPECT_DOUBLE_EQ(Belegwert("Punktwert").toDouble(), 0.9);
    // KA is a valid 60 here, yet the voucher keeps 50: when the point value cannot be read, the
    // share beside it is not taken either.
    EXPECT_DOUBLE_EQ(Belegwert("PatAnteil").toDouble(), 50);
    auto PTab = Tabelle("PATIENT.DB");
    TTable& P = *PTab;
    ASSERT_TRUE(P.Locate(S("PatNummer"), S("C7"), {}));
    // The card gives neither STATUS nor STERG, and both fields then take 1.
    EXPECT_EQ(P.FieldByName(S("VersStatus")).AsInteger(), 1);
    EXPECT_EQ(P.FieldByName(S("VersStatus1")).AsInteger(), 1);
    EXPECT_TRUE(P.FieldByName(S("DatumZeit")).IsNull());
    EXPECT_TRUE(P.FieldByName(S("VKDatum")).IsNull());
}

// The denture-base questions and the codes they write into the import's
// copy, read back from the ".TXT" file.
TEST_F(PlanungImportTest, DentureBasesAreAskedAndWrittenIntoTheCopy)
{
    // Antworten are given in the order of the questions, and Fragen holds the full texts expected
    // in that same order. Geschrieben lists keys the import has to write, including those of the
    // file whose value it changes.
    struct Fall {
        const char* Name;
        Abschnitte Datei;
        QStringList Antworten;
        QStringList Fragen;
        QMap<QString, QString> Geschrieben;  // "SECTION/key" -> value
    };
    // Fills row 1 of the upper jaw from tooth 11 to 17, then from 21 on, until Anzahl is reached.
    // Eleven gives 111 to 171 and 211 to 241; ten stops at 231.
    auto Zaehne = [](int Anzahl, const char* Code) {
        Werte W;
        for (int Q : {1, 2})
            for (int T = 1; T <= 7 && W.size() < Anzahl; ++T)
                W << std::pair{QStringLiteral("%1%2%3").arg(Q).arg(T).arg(1), S(Code)};
        return W;
    };
    // Row 2 of every tooth of the list, in section KASSENPLANUNG.
    auto Reihe2 = [](const Werte& Liste, const char* Code) {
        // Takes the tooth from the first two characters and sets row 2, so 111 becomes 112.
        QMap<QString, QString> M;
        for (const auto& Paar : Liste)
            M[S("KASSENPLANUNG/") + Paar.first.left(2) + S("2")] = S(Code);
        return M;
    };
    Werte Elf = Zaehne(11, "E");
    // Index 3 is the key 141. A single private tooth among statutory ones shows that case is kept
    // tooth by tooth: "E" becomes "ET" and "e" becomes "et".
    Elf[3].second = S("e");
    // Eleven teeth in a jaw count as a total prosthesis, ten as a partial one. For the total the
    // base goes on tooth 8, as "MGM" with metal or "MUK" without in the lower jaw; for the partial
    // it goes in row 2 of each tooth. A metal base already in PLANUNG also silences the question
    // for KASSENPLANUNG.
    const Fall Faelle[] = {
        {"total prosthesis with metal base",
         {{S("KASSENPLANUNG"), Elf}},
         {S("Yes")},
         {S("Soll für die Totale im OK eine Metallbasis geplant werden ?")},
         {{S("KASSENPLANUNG/111"), S("ET")}, {S("KASSENPLANUNG/141"), S("et")}, {S("KASSENPLANUNG/181"), S("MGM")}}},
        {"ten teeth ask for a partial base",
         {{S("KASSENPLANUNG"), Zaehne(10, "E")}},
         {S("No"), S("Yes")},
         {S("Soll für den OK eine Metallbasis geplant werden ?"),
          S("Soll für den OK eine partielle KST-Basis geplant werden ?")},
         Reihe2(Zaehne(10, "E"), "KBP")},
        {"lower jaw private metal base",
         {{S("PLANUNG"), {{S("361"), S("e")}, {S("371"), S("E")}}}},
         {S("Yes")},
         {S("Soll für den UK eine Metallbasis geplant werden ?")},
         {{S("PLANUNG/362"), S("mg")}, {S("PLANUNG/372"), S("MG")}}},
        {"a metal base in the file asks nothing",
         {{S("KASSENPLANUNG"), {{S("141"), S("E")}}}, {S("PLANUNG"), {{S("244"), S("mgx")}}}},
         {},
         {},
         {}},
        {"total prosthesis without metal base in the lower jaw",
         {{S("KASSENPLANUNG"), Werte{{S("311"), S("E")}, {S("321"), S("E")}, {S("331"), S("E")}, {S("341"), S("E")},
                                     {S("351"), S("E")}, {S("361"), S("E")}, {S("371"), S("E")}, {S("411"), S("E")},
                                     {S("421"), S("E")}, {S("431"), S("E")}, {S("441"), S("E")}}}},
         {S("No")},
         {S("Soll für die Totale im UK eine Metallbasis geplant werden ?")},
         {{S("KASSENPLANUNG/381"), S("MUK")}, {S("KASSENPLANUNG/371"), S("ET")}}},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TestResponder().Reset();
        // The copy read further down must come from this case, not from the one before.
        QFile::remove(TxtPfad());
        Schreiben(F.Datei);
        for (const QString& A : F.Antworten)
            ExpectQuestion(A);
        EXPECT_EQ(Importieren(), TImportErgebnis::Importiert);
        QStringList Fragen;
        // Beeps stand in the same log and are left out, so that the list compares with the
        // questions alone.
        for (const MsgRequest& R : MsgLog())
            if (R.Kind != MsgRequest::TKind::Beep)
                Fragen << R.Text;
        EXPECT_EQ(Fragen, F.Fragen);
        const auto Kopie = Lesen(TxtPfad());
        for (auto It = F.Geschrieben.begin(); It != F.Geschrieben.end(); ++It) {
            const QStringList Teile = It.key().split(QLatin1Char('/'));
            EXPECT_EQ(Kopie.value(Teile[0]).value(Teile[1]), It.value()) << It.key().toStdString();
        }
        // Nothing else was added: the keys of the file and the written ones.
        QSet<QString> Schluessel(F.Geschrieben.keyBegin(), F.Geschrieben.keyEnd());
        // The set counts a key once even if it is in the file and rewritten. In the first case 111
        // and 141 are in both, and just 181 is new, so 11 keys of the file make 12 in the copy;
        // ten teeth with a base each make 20.
        for (const auto& [Abschnitt, Paare] : F.Datei)
            for (const auto& Paar : Paare)
                Schluessel << Abschnitt + S("/") + Paar.first;
        int Gelesen = 0;
        for (const auto& W : Kopie)
            Gelesen += W.size();
        EXPECT_EQ(Gelesen, Schluessel.size());
        TestResponder().Reset();
    }
}

TEST_F(PlanungImportTest, InterimProsthesisWritesAnAcrylicBaseWithoutAsking)
{
    // With INTV set to "j" the tooth "E" alone decides: the acrylic base "KBP" is written to row 2
    // of tooth 14, and neither of the two base questions comes up.
    Schreiben({{S("HKP"), {{S("INTV"), S("j")}}}, {S("KASSENPLANUNG"), {{S("141"), S("E")}}}});
    EXPECT_EQ(Importieren(), TImportErgebnis::Importiert);
    ExpectNothingAsked();
    EXPECT_EQ(Z->tblBuchung.FieldByName(S("Interims")).AsInteger(), 1);
    EXPECT_EQ(Lesen(TxtPfad()).value(S("KASSENPLANUNG")).value(S("142")), S("KBP"));
    // The interim "E" is placed as the interim tooth, the base beside it.
    EXPECT_EQ(Saetze(1), QStringList({S("14|E|411"), S("14|KBP|1131")}));
}

// DS-WIN's own bytes: a planning code of two special bytes is looked up as
// its letters; a finding of the byte 0x94 is stored as that character and
// goes back to the file as the same byte.
TEST_F(PlanungImportTest, DsWinSpecialBytesAndSuffixesSurviveTheImport)
{
    Z->ModusDsWin = true;
    Z->UebergabePlanGeaendert = true;
    // The two bytes at tooth 16 must be found as "k2", and "H" is stored as "H1D". The "MG" at
    // tooth 17 is there so that the "E" teeth raise no question about a base.
    Schreiben({{S("HKPBEFUND"), {{S("15"), Cp1252ToUnicode(QByteArray("\x94"))}}},
               {S("KASSENPLANUNG"),
                {{S("161"), Cp1252ToUnicode(QByteArray("\xA2\xA5"))}, {S("131"), S("H")}, {S("141"), S("E")},
                 {S("171"), S("MG")}}},
               {S("PLANUNG"), {{S("141"), S("E")}}}});
    EXPECT_EQ(Importieren(), TImportErgebnis::Importiert);
    ExpectNothingAsked();
    EXPECT_EQ(Saetze(1), QStringList({S("13|H1D|621"), S("14|E|96"), S("16|k2|102"), S("17|MG|1101")}));
    const QStringList Befund = Saetze(0);
    ASSERT_EQ(Befund.size(), 1);
    // The middle one of the three fields is the stored code; turned back into code page 1252 it
    // must be the single byte again.
    const QString Export = Befund[0].section(QLatin1Char('|'), 1, 1);
    EXPECT_EQ(UnicodeToCp1252(Export), QByteArray("\x94"));
    // DS-WIN: the level stays on the therapy plan, the sums are computed.
    EXPECT_EQ(Z->tblBuchung.FieldByName(S("PlanungNr")).AsInteger(), 2);
    EXPECT_TRUE(Calls.contains(S("SummenBerechnen")));
    EXPECT_FALSE(Z->UebergabePlanGeaendert);
    // Looked up in the raw bytes, because a parser would decode the value and hide which byte is
    // really in the file.
    EXPECT_EQ(Inhalt(TxtPfad()).contains("15=\x94\r\n"), true);
}

// A DS-WIN hand-over that brings neither findings nor plannings shows the
// findings level; one with findings shows the standard care.
TEST_F(PlanungImportTest, ADsWinHandOverWithNothingToReadShowsTheFindingsLevel)
{
    struct Fall {
        const char* Name;
        bool MitBefund;
        int Ebene;
    };
    for (const Fall& F : {Fall{"nichts", false, 0}, Fall{"nur Befund", true, 1}}) {
        SCOPED_TRACE(F.Name);
        // Starts each case on level 2, which neither case expects, so a level that was not changed
        // cannot pass.
        Buchungsfeld("PlanungNr", 2);
        Z->ModusDsWin = true;
        Z->UebergabeImportAusstehend = true;
        if (F.MitBefund)
            Schreiben({{S("HKPBEFUND"), {{S("15"), S("f")}}}});
        else
            Schreiben({{S("PATIENT"), {{S("Name"), S("Muster")}}}});
        EXPECT_EQ(Importieren(), TImportErgebnis::Importiert);
        EXPECT_EQ(Z->tblBuchung.FieldByName(S("PlanungNr")).AsInteger(), F.Ebene);
    }
}

// A client hand-over that brings no planning shows the findings, whatever
// level the user stood on; one that brings plannings shows the standard care.
TEST_F(PlanungImportTest, AClientHandOverShowsTheFindingsLevelUnlessPlanningsWereRead)
{
    // Level 2 is where the user stands before the import; 0 afterwards shows that the import moved
    // the display.
    Buchungsfeld("PlanungNr", 2);
    Z->KlientModus = true;
    Schreiben({{S("HKPBEFUND"), {{S("16"), S("f")}}}}, S("configparser"));
    EXPECT_EQ(Importieren(), TImportErgebnis::Importiert);
    EXPECT_EQ(Z->tblBuchung.FieldByName(S("PlanungNr")).AsInteger(), 0);
    EXPECT_EQ(Z->Anzeige.AktiveSeite, TPlanSeite::tshZahnkreuz);
}

TEST_F(PlanungImportTest, ClientHandOverKeepsTheFileUntouched)
{
    Z->KlientModus = true;
    Schreiben({{S("HKPBEFUND"), {{S("16"), S("f")}}}, {S("PLANUNG"), {{S("141"), S("E")}}}}, S("configparser"));
    const QByteArray Vorher = Inhalt(Pfad());
    // The "E" at tooth 14 raises the metal question, and the "No" leads on to the acrylic one.
    // Even so, the answers must not change the practice's file.
    ExpectQuestion(S("No"), S("Metallbasis"));
    ExpectQuestion(S("No"), S("KST-Basis"));
    EXPECT_EQ(Importieren(), TImportErgebnis::Importiert);
    // Compared byte by byte: the file is neither moved nor rewritten, and no ".TXT" copy is made
    // beside it.
    EXPECT_EQ(Inhalt(Pfad()), Vorher);
    EXPECT_FALSE(QFile::exists(TxtPfad()));
    // Plannings were read: the level of the standard care is shown.
    EXPECT_EQ(Z->tblBuchung.FieldByName(S("PlanungNr")).AsInteger(), 1);
    EXPECT_TRUE(Z->Nachbarn.contains(S("ImgZSClick")));
    EXPECT_EQ(Z->Anzeige.AktiveSeite, TPlanSeite::tshZahnkreuz);
}

// ---------------------------------------------------------------------------
// Refusals and the ".TXT" copy

TEST_F(PlanungImportTest, MissingOrForeignFileIsRefusedBeforeAnythingChanges)
{
    Buchungsfeld("KoTr", 3);
    Buchungsfeld("KoTrPraxis", 4);
    // Existing plan records, one finding and one planning, that an import would replace; they
    // prove that a refusal comes before the old plan is cleared.
    PlanSaetzeEinfuegen(Buchung, {{0, 16, -2, 2, 15, S("f")}, {1, 16, 10, 101, 0, S("K")}});

    // Run after both refusals. Cost bearers, level, point value and plan records must be as
    // before, no copy may exist, and the booking must not be left in edit state.
    auto Unveraendert = [&] {
        EXPECT_EQ(Z->tblBuchung.FieldByName(S("KoTr")).AsInteger(), 3);
        EXPECT_EQ(Z->tblBuchung.FieldByName(S("KoTrPraxis")).AsInteger(), 4);
        EXPECT_EQ(Z->tblBuchung.FieldByName(S("PlanungNr")).AsInteger(), 1);
        EXPECT_DOUBLE_EQ(Belegwert("Punktwert").toDouble(), 0.9);
        EXPECT_EQ(Saetze(0), QStringList{S("16|f|2")});
        EXPECT_EQ(Saetze(1), QStringList{S("16|K|101")});
        EXPECT_FALSE(QFile::exists(TxtPfad()));
        EXPECT_FALSE(InBearbeitung(Z->tblBuchung));
    };
    EXPECT_EQ(Z->PlanungImportieren(), TImportErgebnis::DateiFehlt);
    EXPECT_EQ(Protokoll(), QStringList({S("BEEP"), S("Die Datenimport-Datei :|") + Pfad() + S("|ist nicht vorhanden !")}));
    Unveraendert();

    // Clears the messages of the first refusal, so that the second is checked on its own.
    TestResponder().Reset();
    QDir().mkpath(Ordner());
    QFile F(Pfad());
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    // A readable INI file, but without a section of a hand-over, so it is the content that is
    // refused and not the format.
    const QByteArray Fremd("[Allgemein]\r\nName=Brief\r\n");
    F.write(Fremd);
    // Closed before the import, so that the buffered text is on the disk when the file is read.
    F.close();
    EXPECT_EQ(Z->PlanungImportieren(), TImportErgebnis::KeineUebergabeDatei);
    EXPECT_EQ(Protokoll(), QStringList({S("BEEP"), S("Die Datei|") + Pfad() + S("|ist keine Planungs-Übergabedatei !")}));
    EXPECT_EQ(Inhalt(Pfad()), Fremd);
    Unveraendert();
}

TEST_F(PlanungImportTest, OlderCopyIsReplacedWholeWhateverItsSpelling)
{
    for (const char* Name : {"Planung.TXT", "planung.txt"}) {
        SCOPED_TRACE(Name);
        // Removes the copy of the previous pass, whose other spelling would remain as a second
        // file; writing the hand-over file creates the folder again.
        QDir(Ordner()).removeRecursively();
        Schreiben({{S("HKPBEFUND"), {{S("16"), S("f")}}}});
        const QString Alt = QDir(Ordner()).filePath(S(Name));
        QFile F(Alt);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        // Much longer than the new content, so a copy written over the old file without cutting it
        // would leave a tail of "x".
        F.write(QByteArray(5000, 'x'));
        F.close();
        // Read now, because the import takes the file away.
        const QByteArray Neu = Inhalt(Pfad());
        EXPECT_EQ(Importieren(), TImportErgebnis::Importiert);
        // One file is left, under the spelling the old copy already had: the hand-over file is
        // gone and no second copy stands beside the first.
        EXPECT_EQ(QDir(Ordner()).entryList(QDir::Files | QDir::Hidden), QStringList{S(Name)});
        EXPECT_EQ(Inhalt(Alt), Neu);
    }
}

TEST_F(PlanungImportTest, FailedCopyKeepsTheHandOverFile)
{
    Schreiben({{S("HKPBEFUND"), {{S("16"), S("f")}}}});
    const QByteArray Vorher = Inhalt(Pfad());
    TPlanungImport Import(*Z);
    // The writing step is replaced by one that throws, which stands for a full or locked folder.
    // The import itself still counts as done and its finding is stored; the failure leads to a
    // message, and the hand-over file stays as the remaining source.
    Import.KopieSchreiben = [](const QString& Ziel, const QByteArray&) {
        throw EFCreateError(S("Datei kann nicht erstellt werden: ") + Ziel);
    };
    EXPECT_EQ(Import.PlanungImportieren(), TImportErgebnis::Importiert);
    EXPECT_EQ(Inhalt(Pfad()), Vorher);
    EXPECT_FALSE(QFile::exists(TxtPfad()));
    EXPECT_EQ(Protokoll(), QStringList({S("BEEP"), S("Die Kopie der Datenimport-Datei :|") + TxtPfad() +
                                                       S("|konnte nicht geschrieben werden !")}));
    EXPECT_EQ(Saetze(0), QStringList{S("16|f|2")});
}

TEST_F(PlanungImportTest, ClosingTheChoiceListSkipsTheCodeAndTheImportGoesOn)
{
    // Two translations for the same code make it ambiguous, which is what brings up the choice
    // list.
    for (int Jumbo : {101, 111})
        Uebersetzung(S("X3"), Jumbo, S("K"), false, 0);
    Z->Dialoge.Registrieren(S("TdlgImportWahl"), [&] {
        return std::make_unique<TSkriptDialog>(mrCancel, [&] { Z->tblTranslate.Next(); });
    });
    // "K" at tooth 15 comes after the skipped code and shows that the rest of the section is still
    // read.
    Schreiben({{S("KASSENPLANUNG"), {{S("141"), S("X3")}, {S("151"), S("K")}}}});
    EXPECT_EQ(Importieren(), TImportErgebnis::Importiert);
    EXPECT_EQ(Z->Dialoge.Aufrufe, QStringList{S("TdlgImportWahl")});
    EXPECT_EQ(Saetze(1), QStringList{S("15|K|101")});
}

// ---------------------------------------------------------------------------
// The road through the first activation

TEST_F(PlanungImportTest, FirstActivationImportsOffersTheStandardCareAndComputesTheSums)
{
    SetParam(H->tblParam, "GZSStartseite", 0);
    SetParam(H->tblParam, "PlanungSchrittweise", false);
    SetParam(H->tblParam2, "PatEinblenden", 0);
    Z->StartSeiteSetzen();
    SvpImportPending = false;
    Z->KlientModus = true;
    Z->RegelversorgungEcht = true;
    Z->UebergabeImportAusstehend = true;
    // Findings and a therapy plan, but no KASSENPLANUNG: this leaves level 1 empty and gives the
    // offer of the standard care a reason. The teeth are out of order again and are expected
    // sorted.
    Schreiben({{S("KOTR"), {{S("KotrLabKasse"), S("0")}, {S("PW"), S("1")}, {S("KA"), S("60")}}},
               {S("HKPBEFUND"), {{S("15"), S("f")}}},
               {S("PLANUNG"), {{S("161"), S("K")}, {S("141"), S("K")}, {S("151"), S("K")}}}});
    ExpectQuestion(S("Yes"), S("Regelversorgung (für den aktuellen Befund) übernehmen ?"));
    // The import is not called here; the pending mark set above has to make the activation run it,
    // and the mark must be gone afterwards.
    Z->FormActivate();
    EXPECT_FALSE(Z->UebergabeImportAusstehend);
    EXPECT_EQ(Z->tblBuchung.FieldByName(S("PlanungNr")).AsInteger(), 1);
    // The last display of the level is compared with the last computing of the sums, since both
    // may run several times. The sums must come later, or they would belong to the level shown
    // before.
    const int Zeige = Calls.lastIndexOf(S("cbPlanungNrCloseUp"));
    EXPECT_GE(Zeige, 0);
    EXPECT_GT(Calls.lastIndexOf(S("SummenBerechnen")), Zeige);
    EXPECT_EQ(Saetze(0), QStringList{S("15|f|2")});
    EXPECT_EQ(Saetze(2), QStringList({S("14|K|101"), S("15|K|101"), S("16|K|101")}));
    // The offer built the standard care for the gap on level 1.
    EXPECT_FALSE(Saetze(1).isEmpty());
    EXPECT_TRUE(Z->Anzeige.btnSumme.RoteSchrift);
    EXPECT_FALSE(MsgTexts().contains(S("Datenimport fehlgeschlagen !")));
}
