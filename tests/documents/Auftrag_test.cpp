// The order file and its container: what the writer puts in, read from
// outside by Python (container layout, configparser, Pillow), what the reader
// takes back, and a whole order written and read into a new booking.
#include "tests/documents/AuftragFixture.h"

#include "core/TGzsDB.h"
#include "platform/os/Format.h"
#include "tests/support/Python.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Reads the container by its layout, undoes the rotation of the ini member,
// and reports members, sections with their keys in order, and the format
// Pillow finds in every further member.
const char* const ContainerLesen = R"(
import configparser, io, json, struct, sys
from PIL import Image
data = open(sys.argv[1], 'rb').read()
pos, members = 0, []
while pos < len(data):
    n = struct.unpack_from('<i', data, pos)[0]; pos += 4
    name = data[pos:pos + n].decode('cp1252'); pos += n
    m = struct.unpack_from('<i', data, pos)[0]; pos += 4
    members.append((name, data[pos:pos + m])); pos += m
ini = bytes(((b << 3) | (b >> 5)) & 0xFF for b in members[0][1]).decode('cp1252')
c = configparser.RawConfigParser(strict=False)
c.optionxform = str
c.read_string(ini)
print(json.dumps({
    'members': [n for n, _ in members],
    'sections': [[s, [[k, v] for k, v in c[s].items()]] for s in c.sections()],
    'formats': [Image.open(io.BytesIO(d)).format for _, d in members[1:]],
    'lonelf': ini.replace('\r\n', '').count('\n'),
    'crlfend': ini.endswith('\r\n\r\n'),
}))
)";

// Holds what the Python script printed, in Qt types. Members, sections and the keys within a
// section are lists and not maps, because the tests compare their order as well as their content.
struct Container {
    QStringList Mitglieder;
    QStringList Abschnitte;
    QMap<QString, QList<std::pair<QString, QString>>> Werte;
    QStringList Formate;
    // Line feeds left after each CR LF pair is taken out, so 0 means that no line of the ini text
    // ends in a bare LF.
    int EinzelneLF = -1;
    bool CrLfAmEnde = false;

    // Returns the value of the first pair with this key. A missing key or section gives the marker
    // text, which keeps it apart from a key that is there with an empty value.
    QString Wert(const QString& Abschnitt, const QString& Schluessel) const
    {
        for (const auto& [K, W] : Werte.value(Abschnitt))
            if (K == Schluessel)
                return W;
        return S("<fehlt>");
    }
    // Gives the keys of a section in file order, so that one comparison checks presence and order
    // together. An unknown section gives an empty list.
    QStringList Schluessel(const QString& Abschnitt) const
    {
        QStringList L;
        for (const auto& [K, W] : Werte.value(Abschnitt))
            L << K;
        return L;
    }
};

// Runs the script on the container and turns its JSON into a Container. The script parses the
// layout by itself, so a change of the format in the program shows up here even if its own writer
// and reader still agree.
Container Lesen(const QString& Datei)
{
    // json.dumps writes non-ASCII letters as escapes by default, so an umlaut arrives intact
    // whatever encoding the Python process uses for its output.
    const QJsonObject O = QJsonDocument::fromJson(RunPython(S(ContainerLesen), {Datei})).object();
    Container C;
    for (const QJsonValue& M : O[S("members")].toArray())
        C.Mitglieder << M.toString();
    // Each entry is an array of the section name and its key-value pairs. Arrays carry the file
    // order, which a QJsonObject would not keep.
    for (const QJsonValue& A : O[S("sections")].toArray()) {
        const QString Name = A.toArray()[0].toString();
        C.Abschnitte << Name;
        for (const QJsonValue& KW : A.toArray()[1].toArray())
            C.Werte[Name].append({KW.toArray()[0].toString(), KW.toArray()[1].toString()});
    }
    for (const QJsonValue& F : O[S("formats")].toArray())
        C.Formate << F.toString();
    C.EinzelneLF = O[S("lonelf")].toInt();
    C.CrLfAmEnde = O[S("crlfend")].toBool();
    return C;
}

class AuftragSchreibenTest : public AuftragTest {
protected:
    // Filled by the writer with the paths of the exported JPEG files; the container itself is not
    // in the list.
    QStringList Anhaenge;

    // The writer is given the name of the ini file. The container then lies beside it as
    // AUFTRAG.SVP, and inside it the ini text is the member Auftrag.exp.
    bool Schreiben() { return Z->AuftragSchreiben(Ordner("Auftrag.ini"), Anhaenge); }

    // Enters a picture in up to three places: its number in the booking's photo field of that
    // slot, a row in PHOTOS.DB, and the file. Slot and number are independent: Photo(3, 13, ...)
    // puts 13 into Photo3. A null Farbe leaves out the file, so the row stands alone.
    void Photo(int Slot, int Nr, const char* Kategorie, const char* Bemerkung, const QColor* Farbe)
    {
        Buchungsfeld(QStringLiteral("Photo%1").arg(Slot).toUtf8().constData(), Nr);
        Anhaengen(S("Daruze"), S("PHOTOS.DB"),
                  {{S("Buchungs-Nr"), Buchung}, {S("Bild-Nr"), Nr}, {S("Kategorie"), S(Kategorie)},
                   {S("Bemerkung"), S(Bemerkung)}});
        if (Farbe)
            BildAnlegen(PhotoDatei(Buchung, Nr), *Farbe);
    }
};

// Gives all ten sections something to write and compares the container with it. Neighbouring
// fields get different values, so that a swap shows.
TEST_F(AuftragSchreibenTest, EverySectionAndKeyAsPythonReadsTheContainer)
{
    // 5 March 2026 plus half a day, so noon. [PATIENT] "Datum" is compared with 05.03.2026, which
    // a running clock would not give.
    SetClockForTests(EncodeDate(2026, 3, 5) + 0.5);
    Belegfeld("AufNummer", S("2024-17"));
    Belegfeld("Zahnfarbe", S("A2"));
    Belegfeld("Punktwert", 0.882);
    Buchungsfeld("Patienten-Nr", S("P-4711"));
    // Four numbers for four cost bearers, as the ini uses other names than the table: 1 must come
    // out as KoTrLabKasse, 2 as KoTrLabPrivat, 3 as KoTrZAKasse and 4 as KoTrZAPrivat.
    Buchungsfeld("KoTr", 1);
    Buchungsfeld("KoTrPrivat", 2);
    Buchungsfeld("KoTrPraxis", 3);
    Buchungsfeld("KoTrPraxisPrivat", 4);
    // The patient table says Müller while [PATIENT] is expected with Erika Muster, so the two
    // sections take the name from different places. The umlaut tests the cp1252 text, 1.75 the
    // decimal comma.
    Anhaengen(S("Daruze"), S("PATIENT.DB"),
              {{S("PatNummer"), S("P-4711")}, {S("Name"), S("Müller")}, {S("Vorname"), S("Erika")},
               {S("PatGroesse"), 1.75}, {S("DatumZeit"), EncodeDate(1965, 4, 12)}});
    SetParam(H->tblParam, "AnschriftText", S("Labor Zahnwerk"));
    for (int i = 1; i <= 4; ++i)
        SetParam(H->tblParam, QStringLiteral("Labor_%1").arg(i).toUtf8().constData(), QStringLiteral("Zeile %1").arg(i));
    // After the booking come level, tooth, row, symbol and Jumbo number; the trailing true comes
    // out as "Funktion". The three records get the key prefixes 1111, 1112 and 2231.
    Satz(Buchung, 1, 11, 1, SymA, 501);
    Satz(Buchung, 1, 11, 2, SymB, 502, true);
    Satz(Buchung, 2, 23, 1, SymC, 503);
    Anhaengen(S("Daruze"), S("GZSPlanWahl.db"),
              {{S("Buchung"), Buchung}, {S("PlanungNr"), 1}, {S("Jumbo"), 501}, {S("Zahn"), 11}, {S("Liste"), 97},
               {S("Nummer"), S("0120")}});
    // LaborNr is stored with the row but is not among the keys expected in [MATERIAL].
    Anhaengen(S("Daruze"), S("GZSMaterial.db"),
              {{S("BuchungsNr"), Buchung}, {S("PlanungNr"), 2}, {S("LaborNr"), S("1")}, {S("Kostentraeger"), 1},
               {S("Liste"), 98}, {S("Nummer"), S("M1")}, {S("Menge"), 2.5}});
    Termin(S("Einprobe"), EncodeDate(2026, 3, 9) + 10.5 / 24);
    const QColor Rot(200, 30, 30), Blau(20, 40, 210);
    Photo(1, 11, "Frontal", "vorher", &Rot);
    Photo(3, 13, "Seitlich", "nachher", &Blau);
    Photo(4, 14, "Modell", "ohne Datei", nullptr);
    Z->PendingVoucherKind = 8;
    Z->PendingRecallHandy = S("0170 1234");
    Z->PendingRecallEMail = S("erika@example.org");
    Z->PendingFactoringPartner = 3;

    ASSERT_TRUE(Schreiben());
    SetClockForTests(0);

    // Two attachments for three photos, since photo 14 has no file. The numbering has no gap: the
    // picture of slot 3 becomes Bild2.jpg.
    EXPECT_EQ(Anhaenge, QStringList({Ordner("Bild1.jpg"), Ordner("Bild2.jpg")}));
    // Nothing else may lie in the folder, so the ini file and any intermediate pictures have to be
    // gone by now.
    EXPECT_EQ(Dateien(Ordner()), QStringList({S("AUFTRAG.SVP"), S("Bild1.jpg"), S("Bild2.jpg")}));
    // The write uses up the recall data and the factoring partner: they reach the ini and are then
    // cleared, so a second order would not carry them again. The voucher kind stays.
    EXPECT_TRUE(Z->PendingRecallHandy.isEmpty());
    EXPECT_TRUE(Z->PendingRecallEMail.isEmpty());
    EXPECT_EQ(Z->PendingFactoringPartner, 0);
    EXPECT_EQ(Z->PendingVoucherKind, 8);
    EXPECT_EQ(Z->tblPlanSuch.IndexFieldNames(), S("Buchung;PlanungNr;Zahn;Gruppe"));

    const Container C = Lesen(Ordner("AUFTRAG.SVP"));
    EXPECT_EQ(C.Mitglieder, QStringList({S("Auftrag.exp"), S("Bild1.jpg"), S("Bild2.jpg")}));
    EXPECT_EQ(C.Formate, QStringList({S("JPEG"), S("JPEG")}));
    EXPECT_EQ(C.EinzelneLF, 0);
    EXPECT_TRUE(C.CrLfAmEnde);
    EXPECT_EQ(C.Abschnitte, QStringList({S("BUCHUNG"), S("PATIENT"), S("PATIENTENDATEN"), S("SENDER"), S("KOTR"),
                                         S("PLANUNG"), S("PLANWAHL"), S("MATERIAL"), S("TERMINE"), S("BILDER")}));
    using L = QList<std::pair<QString, QString>>;
    EXPECT_EQ(C.Werte[S("BUCHUNG")], L({{S("Nummer"), S("2024-17")}, {S("PlanungNr"), S("1")}, {S("Belegart"), S("8")}}));
    EXPECT_EQ(C.Werte[S("PATIENT")],
              L({{S("Nummer"), S("P-4711")}, {S("Name"), S("Erika Muster")}, {S("Arbeitsart"), S("Krone")},
                 {S("Zahnfarbe"), S("A2")}, {S("Datum"), S("05.03.2026")}, {S("RecallHandy"), S("0170 1234")},
                 {S("RecallEMail"), S("erika@example.org")}, {S("Factoring"), S("3")}}));
    // Every field of the patient table in its order, the counter first.
    TTable Pat;
    // The expected keys come from the open table and are not typed here, so a field added to the
    // patient table is at once demanded of the writer.
    Pat.SetDatabaseName(S("Daruze"));
    Pat.SetTableName(S("PATIENT.DB"));
    Pat.Open();
    QStringList Felder{S("Vorhanden")};
    for (int i = 0; i < Pat.FieldCount(); ++i)
        Felder << Pat.Fields(i).FieldName();
    EXPECT_EQ(C.Schluessel(S("PATIENTENDATEN")), Felder);
    EXPECT_EQ(C.Wert(S("PATIENTENDATEN"), S("Vorhanden")), S("1"));
    EXPECT_EQ(C.Wert(S("PATIENTENDATEN"), S("Name")), S("Müller"));
    EXPECT_EQ(C.Wert(S("PATIENTENDATEN"), S("PatGroesse")), S("1,75"));
    EXPECT_EQ(C.Wert(S("PATIENTENDATEN"), S("DatumZeit")), S("12.04.1965"));
    // Empty but present: Wert would return its marker if the writer had skipped the field.
    EXPECT_EQ(C.Wert(S("PATIENTENDATEN"), S("Bild")), S(""));
    EXPECT_EQ(C.Werte[S("SENDER")], L({{S("Adr0"), S("Labor Zahnwerk")}, {S("Adr1"), S("Zeile 1")},
                                       {S("Adr2"), S("Zeile 2")}, {S("Adr3"), S("Zeile 3")}, {S("Adr4"), S("Zeile 4")}}));
    EXPECT_EQ(C.Werte[S("KOTR")], L({{S("KoTrLabKasse"), S("1")}, {S("KoTrLabPrivat"), S("2")}, {S("KoTrZAKasse"), S("3")},
                                     {S("KoTrZAPrivat"), S("4")}, {S("PW"), S("0,882")}, {S("KA"), S("50")}}));

    // [PLANUNG]: "Anzahl" where level 0 first wrote it, then the records by
    // level, tooth and row.
    const QStringList Namen{S("Jumbo"), S("PlanungNr"), S("Planung"), S("Gruppe"), S("Funktion"), S("Aest"),
                            S("Zaehne"), S("Gold"), S("Fertigteile"), S("KoTr"), S("KoTrPraxis"), S("Teleskop"),
                            S("TeleskopPrivat"), S("Punktwert"), S("Export"), S("ExportKasse")};
    // "Anzahl" is first by position, yet its value covers the levels after it: two records on
    // level 1 and one on level 2 give 3.
    QStringList Erwartet{S("Anzahl")};
    // The prefix joins level, tooth and row without separators: level 2, tooth 23, row 1 gives
    // 2231. Three records with 16 names each and "Anzahl" in front make 49 keys.
    for (const char* Prefix : {"1111", "1112", "2231"})
        for (const QString& N : Namen)
            Erwartet << S(Prefix) + N;
    EXPECT_EQ(C.Schluessel(S("PLANUNG")), Erwartet);
    EXPECT_EQ(C.Wert(S("PLANUNG"), S("Anzahl")), S("3"));
    const std::pair<const char*, const char*> Saetze[] = {
        {"1111Jumbo", "501"},  {"1111PlanungNr", "1"},   {"1111Planung", "9101"}, {"1111Gruppe", "3"},
        {"1111Funktion", "False"}, {"1111Aest", "True"}, {"1111Gold", "True"},    {"1111KoTr", "3"},
        {"1111KoTrPraxis", "4"}, {"1111Teleskop", "1"},  {"1111TeleskopPrivat", "1"}, {"1111Punktwert", ""},
        {"1111Export", "XA"},  {"1111ExportKasse", ""},  {"1112Funktion", "True"}, {"1112Planung", "9102"},
        {"2231Jumbo", "503"},  {"2231PlanungNr", "2"},
    };
    for (const auto& [K, W] : Saetze)
        EXPECT_EQ(C.Wert(S("PLANUNG"), S(K)), S(W)) << K;
    // These rows are told apart by a running number in front of the key, not by level and tooth,
    // and "Anzahl" stands last.
    EXPECT_EQ(C.Werte[S("PLANWAHL")], L({{S("1Jumbo"), S("501")}, {S("1Liste"), S("97")}, {S("1Nummer"), S("0120")},
                                         {S("1Zahn"), S("11")}, {S("1PlanungNr"), S("1")}, {S("Anzahl"), S("1")}}));
    EXPECT_EQ(C.Werte[S("MATERIAL")], L({{S("1PlanungNr"), S("2")}, {S("1Kostentraeger"), S("1")}, {S("1Liste"), S("98")},
                                         {S("1Nummer"), S("M1")}, {S("1Menge"), S("2,5")}, {S("Anzahl"), S("1")}}));
    EXPECT_EQ(C.Wert(S("TERMINE"), S("1Text")), S("Einprobe"));
    EXPECT_TRUE(C.Wert(S("TERMINE"), S("1KdnAus")).startsWith(S("09.03.2026 10:30"))) << C.Wert(S("TERMINE"), S("1KdnAus")).toStdString();
    EXPECT_EQ(C.Wert(S("TERMINE"), S("Anzahl")), S("1"));
    // Slot 2 is empty: the pictures of slots 1, 3 and 4 are numbered 1 to 3,
    // the third has no file and so no JPEG.
    EXPECT_EQ(C.Werte[S("BILDER")],
              L({{S("1Kategorie"), S("Frontal")}, {S("1Bemerkung"), S("vorher")}, {S("2Kategorie"), S("Seitlich")},
                 {S("2Bemerkung"), S("nachher")}, {S("3Kategorie"), S("Modell")}, {S("3Bemerkung"), S("ohne Datei")},
                 {S("Anzahl"), S("3")}}));
    // Blue in Bild2.jpg proves that picture and number belong together after the empty slot. JPEG
    // is lossy, hence a comparison for likeness and not for equality.
    EXPECT_TRUE(Aehnlich(QImage(Ordner("Bild2.jpg")).pixelColor(3, 3), Blau));
}

// An empty plan and missing pictures still give their sections, each with "Anzahl" 0. Without a
// patient row [PATIENTENDATEN] shrinks to "Vorhanden" with 0.
TEST_F(AuftragSchreibenTest, ABookingWithoutPlanAndPicturesGivesCountsOfZero)
{
    ASSERT_TRUE(Schreiben());
    EXPECT_TRUE(Anhaenge.isEmpty());
    const Container C = Lesen(Ordner("AUFTRAG.SVP"));
    EXPECT_EQ(C.Mitglieder, QStringList{S("Auftrag.exp")});
    using L = QList<std::pair<QString, QString>>;
    EXPECT_EQ(C.Werte[S("PLANUNG")], L({{S("Anzahl"), S("0")}}));
    EXPECT_EQ(C.Werte[S("BILDER")], L({{S("Anzahl"), S("0")}}));
    EXPECT_EQ(C.Wert(S("PATIENTENDATEN"), S("Vorhanden")), S("0"));
    EXPECT_EQ(C.Schluessel(S("PATIENTENDATEN")), QStringList{S("Vorhanden")});
}

// A failed pack must not leave the older container to be mailed as this order.
TEST_F(AuftragSchreibenTest, AFailingPackReportsFailureAndLeavesNoContainer)
{
    {
        // The inner block closes the file before the writer runs; on Windows an open handle could
        // keep it from being deleted.
        QFile Alt(Ordner("AUFTRAG.SVP"));
        ASSERT_TRUE(Alt.open(QIODevice::WriteOnly));
        Alt.write("Auftrag eines anderen Patienten");
    }
    const QColor Gruen(10, 200, 10);
    Photo(1, 11, "Frontal", "", &Gruen);
    // An object of its own, because the hook is a member of TAuftrag and has to be set before the
    // call.
    TAuftrag A(*Z);
    // Plays a full disk. AuftragSchreiben has to catch the exception, show one message, clear its
    // intermediate files and return false.
    A.VorDemPacken = [] { throw EInOutError(S("Kein Platz auf dem Datenträger")); };

    EXPECT_FALSE(A.AuftragSchreiben(Ordner("Auftrag.ini"), Anhaenge));

    EXPECT_EQ(MsgTexts(), QStringList{S("Die Dateien konnten nicht komprimiert werden")});
    EXPECT_FALSE(QFileInfo::exists(Ordner("AUFTRAG.SVP")));
    EXPECT_FALSE(QFileInfo::exists(Ordner("Auftrag.ini")));
    EXPECT_FALSE(QFileInfo::exists(Ordner("Auftrag.exp")));
    EXPECT_FALSE(QFileInfo::exists(Ordner("Bild1.bmp")));
    EXPECT_EQ(Z->tblPlanSuch.IndexFieldNames(), S("Buchung;PlanungNr;Zahn;Gruppe"));
}

// Feeds the reader with ini files made by hand, without writer or container, so the cases can hold
// values the writer does not produce, such as a decimal point or a word in place of a number.
class AuftragLesenTest : public AuftragTest {
protected:
    // Writes the sections to a file, has the session read it and stores the booking. The reader
    // must delete its input. Within the fixture this name hides the free function Lesen, which
    // reads a container.
    void Lesen(const Abschnitte& Inhalt)
    {
        const QString Datei = Ordner("Auftrag.exp");
        IniSchreiben(Datei, Inhalt);
        Z->AuftragLesen(Datei);
        // The booking can still be in edit state after the read; it is posted so that the tests
        // find its values in the table.
        if (InBearbeitung(Z->tblBuchung))
            Z->tblBuchung.Post();
        EXPECT_FALSE(QFileInfo::exists(Datei));
    }
    // One plan record with six of the writer's sixteen keys, so the reader has to cope with
    // missing ones. L, Zahn and K form the key, while Ebene is the value of "PlanungNr".
    static QList<std::pair<QString, QString>> Record(int L, int Zahn, int K, int Symbol, int Jumbo, int Ebene)
    {
        auto P = [&](const char* N) { return AuftragPlanSchluessel(L, Zahn, K, S(N)); };
        return {{P("Jumbo"), QString::number(Jumbo)}, {P("PlanungNr"), QString::number(Ebene)},
                {P("Planung"), QString::number(Symbol)}, {P("Gruppe"), S("7")}, {P("Funktion"), S("True")},
                {P("KoTr"), S("2")}};
    }
};

// The point value keeps its value whichever decimal separator the sender used.
TEST_F(AuftragLesenTest, PointValueWithCommaOrPoint)
{
    for (const char* PW : {"0,882", "0.882"}) {
        Lesen({{S("KOTR"), {{S("PW"), S(PW)}, {S("KA"), S("60")}}}});
        EXPECT_DOUBLE_EQ(Belegwert("Punktwert").toDouble(), 0.882) << PW;
        EXPECT_DOUBLE_EQ(Belegwert("PatAnteil").toDouble(), 60) << PW;
    }
    // Point value and share are taken together or not at all.
    Lesen({{S("KOTR"), {{S("PW"), S("1,5")}, {S("KA"), S("viel")}}}});
    // The file offered a valid 1,5 beside the unreadable share "viel"; the point value of the
    // earlier reads has to stay.
    EXPECT_DOUBLE_EQ(Belegwert("Punktwert").toDouble(), 0.882);
}

// The catalogue's cost-bearer rows follow the order's, so what is placed
// afterwards carries the order's cost bearers, not the previous booking's.
TEST_F(AuftragLesenTest, TheCataloguesCostBearersStandOnTheOrders)
{
    ASSERT_TRUE(GzsDB);
    // Each pass first parks both tables on the other row: for 2 on counter 3 - 2 = 1, for 1 on
    // counter 2. A table the reader does not move therefore fails.
    for (const int KoTr : {2, 1}) {
        SCOPED_TRACE(KoTr);
        for (TTable* T : {&GzsDB->tblKoTr, &GzsDB->tblKoTrPraxis}) {
            TabelleOeffnen(*T);
            ASSERT_TRUE(T->Locate(S("Counter"), 3 - KoTr, 0));
        }
        const QString Wert = QString::number(KoTr);
        Lesen({{S("KOTR"), {{S("KoTrLabKasse"), Wert}, {S("KoTrZAKasse"), Wert}}}});
        EXPECT_EQ(GzsDB->tblKoTr.FieldByName(S("Counter")).AsInteger(), KoTr);
        EXPECT_EQ(GzsDB->tblKoTrPraxis.FieldByName(S("Counter")).AsInteger(), KoTr);
    }
}

// The order's appointments replace the voucher's list: what it held before
// is gone.
TEST_F(AuftragLesenTest, TheAppointmentsReplaceTheVouchersList)
{
    TTempTable& T = H->tblTTermine;
    if (!T.Active())
        T.Open();
    // A row from before the read. If the reader only appended, "Alt" would head the list at the
    // end.
    T.Append();
    T.FieldByName(S("Bemerkung")).SetAsString(S("Alt"));
    T.Post();
    Lesen({{S("TERMINE"),
            {{S("1Text"), S("Gerüstanprobe")}, {S("1KdnAus"), S("")}, {S("2Text"), S("Fertig")},
             {S("2KdnAus"), S("")}, {S("Anzahl"), S("2")}}}});
    QStringList Texte;
    for (T.First(); !T.Eof(); T.Next())
        Texte << T.FieldByName(S("Bemerkung")).AsString();
    EXPECT_EQ(Texte, QStringList({S("Gerüstanprobe"), S("Fertig")}));
}

// Only level 3 is taken, onto the booking's level 4; the reader walks the
// writer's ranges, so a count smaller than the highest level and a fifth
// record on one tooth lose nothing; a record already there is not doubled.
TEST_F(AuftragLesenTest, OneLevelOntoTheCurrentOneAndTheLevelRuleOfTheRows)
{
    // The order's first record has the same tooth, row, symbol and Jumbo number and is moved to
    // this same level, so it meets this row.
    Satz(Buchung, 4, 11, 1, SymA, 601);
    QList<std::pair<QString, QString>> Planung{{S("Anzahl"), S("1")}};
    // The record on tooth 12 stands on level 2 and must not arrive; the expected list has no tooth
    // 12.
    Planung << Record(3, 11, 1, SymA, 601, 3) << Record(2, 12, 1, SymB, 602, 2);
    for (int K = 1; K <= 5; ++K)
        Planung << Record(3, 21, K, SymA + K - 1, 610 + K, 3);
    QList<std::pair<QString, QString>> Wahl, Material;
    int n = 0;
    // Choice and material rows follow another rule than the plan: levels 0 and 1 are taken as they
    // stand, level 3 moves to 4. W1, W2 and W3 thus end on levels 0, 1 and 4.
    for (int Ebene : {0, 1, 3}) {
        const QString R = QString::number(++n);
        Wahl << std::pair{R + S("Jumbo"), S("601")} << std::pair{R + S("Zahn"), S("11")}
             << std::pair{R + S("Liste"), S("97")} << std::pair{R + S("Nummer"), S("W") + R}
             << std::pair{R + S("PlanungNr"), QString::number(Ebene)};
        Material << std::pair{R + S("PlanungNr"), QString::number(Ebene)} << std::pair{R + S("Kostentraeger"), S("0")}
                 << std::pair{R + S("Liste"), S("98")} << std::pair{R + S("Nummer"), S("M") + R}
                 << std::pair{R + S("Menge"), S("1.5")};
    }
    Wahl << std::pair{S("Anzahl"), S("3")};
    Material << std::pair{S("Anzahl"), S("3")};

    // "OnlyPlanungNr" names the level taken from the file, "PlanungNr" the level that receives it.
    Lesen({{S("BUCHUNG"), {{S("PlanungNr"), S("4")}, {S("OnlyPlanungNr"), S("3")}}},
           {S("PLANUNG"), Planung},
           {S("PLANWAHL"), Wahl},
           {S("MATERIAL"), Material}});

    EXPECT_EQ(Buchungswert("PlanungNr").toInt(), 4);
    QStringList Ebenen;
    for (const QString& Satz_ : PlanSaetze(Buchung))
        Ebenen << Satz_.section(QLatin1Char('|'), 0, 4);
    EXPECT_EQ(Ebenen, QStringList({S("4|11|1|9101|601"), S("4|21|1|9101|611"), S("4|21|2|9102|612"),
                                   S("4|21|3|9103|613"), S("4|21|4|9104|614"), S("4|21|5|9105|615")}));
    // Record writes no "Export" key, so this value cannot come from the file; the reader has to
    // get it in another way.
    EXPECT_TRUE(PlanSaetze(Buchung)[1].endsWith(S("|XA"))) << PlanSaetze(Buchung)[1].toStdString();
    EXPECT_EQ(Zeilen("GZSPlanWahl.db", "Buchung", Buchung, {"PlanungNr", "Nummer"}),
              QStringList({S("0|W1"), S("1|W2"), S("4|W3")}));
    EXPECT_EQ(Zeilen("GZSMaterial.db", "BuchungsNr", Buchung, {"PlanungNr", "Nummer", "Menge"}),
              QStringList({S("0|M1|1,5"), S("1|M2|1,5"), S("4|M3|1,5")}));
    EXPECT_TRUE(Z->PlanUngespeichert());
    // The link to the booking must stand again after the read, or tblPlanung would no longer
    // follow booking number and level.
    EXPECT_EQ(Z->tblPlanung.MasterSource(), &Z->dsBuchung);
    EXPECT_EQ(Z->tblPlanung.MasterFields(), S("Buchungs-Nr;PlanungNr"));
}

TEST_F(AuftragLesenTest, APatientIsAppendedOnlyWhenTheNumberIsNew)
{
    Anhaengen(S("Daruze"), S("PATIENT.DB"), {{S("PatNummer"), S("P-1")}, {S("Name"), S("Alt")}});
    // The same data under either number. "1.8" has a decimal point, and "kein" for "VersTyp" is
    // the value that does not convert.
    auto Datei = [](const char* Nummer) -> Abschnitte {
        return {{S("PATIENT"), {{S("Nummer"), S(Nummer)}, {S("Name"), S("Erika Neu")}}},
                {S("PATIENTENDATEN"),
                 {{S("Vorhanden"), S("1")}, {S("Nummer"), S("99")}, {S("Name"), S("Neu")}, {S("Vorname"), S("Erika")},
                  {S("PatNummer"), S(Nummer)}, {S("DatumZeit"), S("12.04.1965")}, {S("PatGroesse"), S("1.8")},
                  {S("VersTyp"), S("kein")}}}};
    };
    for (const char* Nummer : {"P-1", "P-2"})
        Lesen(Datei(Nummer));
    TTable P;
    P.SetDatabaseName(S("Daruze"));
    P.SetTableName(S("PATIENT.DB"));
    // FindKey searches the fields of the current index, so the index must be on PatNummer before
    // the search.
    P.SetIndexFieldNames(S("PatNummer"));
    P.Open();
    QStringList Patienten;
    for (const char* Nummer : {"P-1", "P-2"}) {
        ASSERT_TRUE(P.FindKey({S(Nummer)})) << Nummer;
        QStringList W;
        for (const char* F : {"Name", "Vorname", "DatumZeit", "PatGroesse", "VersTyp"})
            W << P.FieldByName(S(F)).AsString();
        Patienten << W.join(QLatin1Char('|'));
    }
    // The new patient's counter is the table's own, a value that does not
    // convert is skipped.
    EXPECT_EQ(Patienten, QStringList({S("Alt||||"), S("Neu|Erika|12.04.1965|1,8|")}));
    EXPECT_EQ(Buchungswert("Patienten-Nr").toString(), S("P-2"));
    EXPECT_EQ(Buchungswert("PatientenName").toString(), S("Erika Neu"));
}

// An order's picture of a number the booking holds already replaces the
// stored row and file together; a picture that cannot be read keeps the
// stored one of its number with its row, says so, and the next still comes.
TEST_F(AuftragLesenTest, AReceivedPictureReplacesTheStoredOneOnlyWhenItIsTakenWhole)
{
    // The stored pictures share one colour and the new ones have their own, so a single pixel
    // tells which picture lies in a file.
    const QColor Alt(10, 160, 20), Neu1(200, 30, 30), Neu3(20, 40, 210);
    for (int Nr : {1, 2}) {
        Anhaengen(S("Daruze"), S("PHOTOS.DB"),
                  {{S("Buchungs-Nr"), Buchung}, {S("Bild-Nr"), Nr}, {S("Kategorie"), S("Alt")},
                   {S("Bemerkung"), S("gespeichert")}});
        BildAnlegen(PhotoDatei(Buchung, Nr), Alt);
    }
    JpegAnlegen(Ordner("Bild1.jpg"), Neu1);
    {
        // The file exists but does not decode, so the failure comes while the picture is being
        // read and not while it is looked for.
        QFile Kaputt(Ordner("Bild2.jpg"));
        ASSERT_TRUE(Kaputt.open(QIODevice::WriteOnly));
        Kaputt.write("kein JPEG");
    }
    JpegAnlegen(Ordner("Bild3.jpg"), Neu3);
    Lesen({{S("BILDER"),
            {{S("1Kategorie"), S("Frontal")}, {S("1Bemerkung"), S("neu")}, {S("2Kategorie"), S("Seitlich")},
             {S("3Kategorie"), S("Modell")}, {S("Anzahl"), S("3")}}}});

    // Row 2 keeps its category although the order says "Seitlich" for it. Row 3 has an empty
    // remark because the order has no "3Bemerkung".
    EXPECT_EQ(Zeilen("PHOTOS.DB", "Buchungs-Nr", Buchung, {"Bild-Nr", "Kategorie", "Bemerkung"}),
              QStringList({S("1|Frontal|neu"), S("2|Alt|gespeichert"), S("3|Modell|")}));
    EXPECT_TRUE(Aehnlich(CmpBild(PhotoDatei(Buchung, 1)).pixelColor(5, 5), Neu1));
    EXPECT_TRUE(Aehnlich(CmpBild(PhotoDatei(Buchung, 2)).pixelColor(5, 5), Alt));
    EXPECT_TRUE(Aehnlich(CmpBild(PhotoDatei(Buchung, 3)).pixelColor(5, 5), Neu3));
    EXPECT_EQ(Buchungswert("Photo1").toInt(), 1);
    EXPECT_EQ(Buchungswert("Photo3").toInt(), 3);
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts().value(0).startsWith(S("Das Bild 2 des Auftrags konnte nicht übernommen werden.")));
    // No file ending in .neu may remain beside the photos, neither from the replaced picture nor
    // from the refused one.
    EXPECT_TRUE(QDir(QFileInfo(PhotoDatei(Buchung, 1)).path()).entryList({S("*.neu")}).isEmpty());
}

// A whole order written and read into a new booking gives the same plan,
// rows, appointments and pictures.
TEST_F(AuftragSchreibenTest, RoundTripIntoANewBooking)
{
    Buchungsfeld("PlanungNr", 2);
    Buchungsfeld("Patienten-Nr", S("P-9"));
    Buchungsfeld("KoTr", 5);
    Buchungsfeld("KoTrPraxisPrivat", 6);
    // Levels 0, 1, 2 and 5, with a gap before the last and five rows on one tooth, all have to
    // come back unchanged.
    Satz(Buchung, 0, 11, 1, SymA, 701);
    Satz(Buchung, 1, 11, 1, SymB, 702, true);
    for (int K = 1; K <= 5; ++K)
        Satz(Buchung, 2, 36, K, SymA + K - 1, 710 + K, K % 2 == 0);
    Satz(Buchung, 5, 48, 1, SymC, 705);
    for (int Ebene : {0, 1, 2})
        Anhaengen(S("Daruze"), S("GZSPlanWahl.db"),
                  {{S("Buchung"), Buchung}, {S("PlanungNr"), Ebene}, {S("Jumbo"), 711}, {S("Zahn"), 36},
                   {S("Liste"), 97}, {S("Nummer"), QStringLiteral("W%1").arg(Ebene)}});
    // The order carries no LaborNr for material, yet the rows read back are compared with it. The
    // reader has to supply the number which the source rows get here.
    const QString Labor = Z->tblBuchungLaborNr().AsString();
    for (int Ebene : {0, 2})
        Anhaengen(S("Daruze"), S("GZSMaterial.db"),
                  {{S("BuchungsNr"), Buchung}, {S("PlanungNr"), Ebene}, {S("LaborNr"), Labor},
                   {S("Kostentraeger"), 1}, {S("Liste"), 98}, {S("Nummer"), QStringLiteral("M%1").arg(Ebene)},
                   {S("Menge"), 0.25 + Ebene}});
    Termin(S("Einprobe"), EncodeDate(2026, 3, 9) + 10.5 / 24);
    Termin(S("Fertig"), EncodeDate(2026, 3, 20) + 15.0 / 24);
    const QColor Rot(200, 30, 30), Blau(20, 40, 210);
    Photo(1, 21, "Frontal", "vorher", &Rot);
    Photo(2, 22, "Seitlich", "nachher", &Blau);
    const QStringList Plan = PlanSaetze(Buchung);
    const QStringList Wahl = Zeilen("GZSPlanWahl.db", "Buchung", Buchung, {"PlanungNr", "Jumbo", "Zahn", "Liste", "Nummer"});
    const QStringList Mat =
        Zeilen("GZSMaterial.db", "BuchungsNr", Buchung, {"PlanungNr", "LaborNr", "Kostentraeger", "Liste", "Nummer", "Menge"});
    ASSERT_TRUE(Schreiben());

    // The new booking starts with "Leer" as name and kind of work, so the source's values can
    // reach it through the order alone.
    const int Neu = AppendBooking(S("Leer"), S("Leer"), 0, 1);
    H->tblTTermine.Close();
    H->tblTTermine.Open();
    QStringList Rest;
    QString Ini;
    // A folder of its own, because the container's pictures have the same names as the attachments
    // still lying in the order's folder.
    QDir().mkpath(Ordner("ein"));
    ASSERT_TRUE(UnpackContainer(Ordner("AUFTRAG.SVP"), Rest, Ini, Ordner("ein")));
    Z->AuftragLesen(Ini);
    Z->tblBuchung.Post();

    EXPECT_EQ(PlanSaetze(Neu), Plan);
    EXPECT_EQ(Zeilen("GZSPlanWahl.db", "Buchung", Neu, {"PlanungNr", "Jumbo", "Zahn", "Liste", "Nummer"}), Wahl);
    EXPECT_EQ(Zeilen("GZSMaterial.db", "BuchungsNr", Neu,
                     {"PlanungNr", "LaborNr", "Kostentraeger", "Liste", "Nummer", "Menge"}),
              Mat);
    // The source booking is read through a second table object, since the session's tblBuchung now
    // stands on the new booking.
    for (const char* Feld : {"Patienten-Nr", "PatientenName", "Arbeitsart", "PlanungNr", "KoTr", "KoTrPraxisPrivat"})
        EXPECT_EQ(Buchungswert(Feld).toString(), [&] {
            TTable B;
            B.SetDatabaseName(S("Daruze"));
            B.SetTableName(S("BUCHUNG.DB"));
            B.Open();
            B.FindKey({Buchung});
            return B.FieldByName(S(Feld)).AsString();
        }()) << Feld;
    QStringList Termine;
    for (H->tblTTermine.First(); !H->tblTTermine.Eof(); H->tblTTermine.Next())
        Termine << H->tblTTermine.FieldByName(S("Bemerkung")).AsString() + S("|") +
                       FormatDateTime(S("dd.mm.yyyy hh:nn"), H->tblTTermine.FieldByName(S("KundeAus")).AsDateTime());
    EXPECT_EQ(Termine, QStringList({S("Einprobe|09.03.2026 10:30"), S("Fertig|20.03.2026 15:00")}));
    EXPECT_EQ(Zeilen("PHOTOS.DB", "Buchungs-Nr", Neu, {"Bild-Nr", "Kategorie", "Bemerkung"}),
              QStringList({S("1|Frontal|vorher"), S("2|Seitlich|nachher")}));
    // The photo numbers 21 and 22 do not travel; the new booking counts its pictures from 1.
    EXPECT_EQ(Buchungswert("Photo1").toInt(), 1);
    EXPECT_EQ(Buchungswert("Photo2").toInt(), 2);
    const QImage Erstes = CmpBild(PhotoDatei(Neu, 1)), Zweites = CmpBild(PhotoDatei(Neu, 2));
    EXPECT_EQ(Erstes.size(), QSize(24, 16));
    EXPECT_TRUE(Aehnlich(Erstes.pixelColor(5, 5), Rot));
    EXPECT_TRUE(Aehnlich(Zweites.pixelColor(5, 5), Blau));
    // The reader also clears away the unpacked picture and the ini file.
    EXPECT_FALSE(QFileInfo::exists(Ordner("ein/Bild1.jpg")));
    EXPECT_FALSE(QFileInfo::exists(Ordner("ein/Auftrag.exp")));
}

}  // namespace
