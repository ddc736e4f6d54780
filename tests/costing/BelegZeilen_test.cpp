// The voucher lines: the rebuild from the plan's positions, the fills of
// title and article lines, the records in their blobs and the unit price of
// a title line.
#include "tests/costing/BelegFixture.h"

#include "core/PrGlobal.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Erwartet = std::vector<std::pair<const char*, QVariant>>;

// Compares a line's fields: an invalid value means empty, a double is an
// amount, a string is compared as text.
void FelderPruefen(const TDataSet& Z, const Erwartet& Felder)
{
    // The variant's exact type picks the comparison, so the literal in a table matters: 2.0 is
    // compared as an amount within 1e-9, 0 as an integer, false as a Boolean and "19,60" as text.
    // The invalid value has to be tested first, since it has no type of its own to compare by.
    // Null and empty text both pass as empty.
    for (const auto& [Name, Wert] : Felder) {
        SCOPED_TRACE(Name);
        const TField& F = Z.FieldByName(QLatin1String(Name));
        if (!Wert.isValid())
            EXPECT_TRUE(F.IsNull() || F.AsString().isEmpty()) << F.AsString().toStdString();
        else if (Wert.typeId() == QMetaType::Double)
            EXPECT_NEAR(F.AsFloat(), Wert.toDouble(), 1e-9);
        else if (Wert.typeId() == QMetaType::Bool)
            EXPECT_EQ(F.AsBoolean(), Wert.toBool());
        else if (Wert.typeId() == QMetaType::Int)
            EXPECT_EQ(F.AsInteger(), Wert.toInt());
        else
            EXPECT_EQ(F.AsString(), Wert.toString());
    }
}

// A default-constructed QVariant is invalid, which is what sends a field into the empty branch of
// FelderPruefen.
const QVariant Leer;

// The title dialog's double: notes every mode it is called in and answers
// from its script (2: not shown).
struct TitelDouble : TTitelBelegDialog {
    // Points to a list owned by the test. Each dialog call gets a new double from the factory, so
    // the notes have to live outside the object to add up over several calls.
    QStringList* Modi;
    int Antwort;
    bool Pruefen = false, Anbieten = false;
    TitelDouble(QStringList* M, int A) : Modi(M), Antwort(A) {}
    // Only stores the two flags; ShowModal writes them down. Vorbereiten therefore has to run
    // first, or the noted mode would be "0,0" whatever the caller wanted.
    void Vorbereiten(TDataSet&, bool TechnikerPruefen, bool WahlAnbieten) override
    {
        Pruefen = TechnikerPruefen;
        Anbieten = WahlAnbieten;
    }
    int ShowModal() override
    {
        *Modi << QStringLiteral("%1,%2").arg(Pruefen).arg(Anbieten);
        return Antwort;
    }
};

class BelegZeilenTest : public BelegTest {};

// Every field of every line of the hand-checked voucher, from the catalogue
// listing (price group 0 for the insurer, 1 for private work; VAT plays no
// part in the lines).
TEST_F(BelegZeilenTest, HandCheckedVoucherGivesEveryLineField)
{
    // The positions must be in place before the rebuild, which reads them and fills tblBTZeilen.
    // All later checks read that table through the line ZeileNr last moved to.
    MusterPositionen();
    EXPECT_TRUE(Host->BuildVoucherLines());
    ExpectNothingAsked();
    TTempTable& Z = Host->tblBTZeilen;
    ASSERT_EQ(Z.RecordCount(), 6);  // 1602 with cost bearer 100 gets no line
    // These fields are expected to stay empty on all six lines, so they are kept apart from the
    // per-line tables and checked in the same loop.
    const Erwartet Unberuehrt = {{"Sort", Leer},    {"Zeile", Leer}, {"Termin", Leer},   {"TechnikerTyp", Leer},
                                 {"Kunde", Leer},   {"Fremdlabor", Leer}, {"SonderText", Leer}};
    // A field left out of a row is simply not checked for that line; the rows name what is telling
    // for their kind. GPreis is given as text because the line holds the formatted total with a
    // decimal comma, for instance 4 x 4.10 as "16,40".
    const Erwartet Zeilen[6] = {
        // 0010 Modell: Preis0 9.80, 12 minutes; 2 x 9.80 = 19.60.
        {{"LNummer", "0010"}, {"Bezeichnung", "Modell"}, {"Menge", 2.0}, {"Preis", 9.80}, {"Sonder", 0},
         {"PrGruppe", 0}, {"Abteilung", 0}, {"Tech", Leer}, {"Manuell", false}, {"Liste", 1}, {"Typ", 0},
         {"Zusatz", Leer}, {"Zeitwert", 12.0}, {"TeSplit", Leer}, {"Versand", false}, {"Titel", Leer},
         {"ErloesKonto", Leer}, {"NurPatient", Leer}, {"GPreis", "19,60"}},
        // 1022 Vollkrone Metall, split among departments: Preis0 98.50, 95 minutes.
        {{"LNummer", "1022"}, {"Bezeichnung", "Vollkrone Metall"}, {"Menge", 1.0}, {"Preis", 98.50}, {"Sonder", 1},
         {"PrGruppe", 0}, {"Abteilung", 1}, {"Tech", "SPLIT"}, {"Manuell", false}, {"Liste", 1}, {"Typ", 0},
         {"Zeitwert", 95.0}, {"Versand", false}, {"Titel", Leer}, {"NurPatient", Leer}, {"GPreis", "98,50"}},
        // 0211 Vollgusskrone, cost bearer 203: split group 3, patient only, Preis1 147.68.
        {{"LNummer", "0211"}, {"Bezeichnung", "Vollgusskrone"}, {"Menge", 1.0}, {"Preis", 147.68}, {"Sonder", 3},
         {"PrGruppe", 1}, {"Abteilung", 1}, {"Tech", Leer}, {"Manuell", false}, {"Liste", 2}, {"Typ", 0},
         {"Zeitwert", 95.0}, {"TeSplit", Leer}, {"Versand", false}, {"NurPatient", 1}, {"GPreis", "147,68"}},
        // M001 precious alloy, department 0: 2.5 x 48.20 = 120.50.
        {{"LNummer", "M001"}, {"Bezeichnung", "Edelmetall-Legierung (g)"}, {"Menge", 2.5}, {"Preis", 48.20},
         {"Sonder", 0}, {"PrGruppe", 0}, {"Abteilung", 0}, {"Tech", Leer}, {"Liste", 5}, {"Typ", 1},
         {"Zeitwert", 0.0}, {"Versand", false}, {"NurPatient", Leer}, {"GPreis", "120,50"}},
        // M010 stock tooth, department 3: 4 x 4.10 = 16.40.
        {{"LNummer", "M010"}, {"Bezeichnung", "Konfektionszahn Front"}, {"Menge", 4.0}, {"Preis", 4.10},
         {"Sonder", 0}, {"Abteilung", 3}, {"Liste", 5}, {"Typ", 1}, {"GPreis", "16,40"}},
        // T09 x 3. Price per record: fixed 0010 1 x 9.80 = 9.80; 1102 RoundMoney(3 x 2 x 76.90) = 461.40;
        // M002 RoundMoney(3 x 3 x 1.35) = 12.15; M010 (material of department 3) 0. T = 483.35,
        // U = RoundMoney(483.35 / 3) = 161.12, 3 x 161.12 = 483.36, D = 0.01 onto 0010 (quantity 1).
        // Time: 12 + 3 x 2 x 70 = 432, 432 / 3 = 144.
        {{"LNummer", "T09"}, {"Bezeichnung", "Brücke Testtitel"}, {"Menge", 3.0}, {"Preis", 161.12}, {"Sonder", 0},
         {"PrGruppe", 0}, {"Abteilung", 0}, {"Tech", "TITEL"}, {"Manuell", false}, {"Liste", 99}, {"Typ", 0},
         {"Zusatz", "Gerüst, Glied"}, {"Zeitwert", 144.0}, {"TeSplit", Leer}, {"NurPatient", Leer},
         {"GPreis", "483,36"}},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // FelderPruefen reads the current record of Z, so the move has to come before both
        // comparisons.
        ZeileNr(i);
        FelderPruefen(Z, Zeilen[i]);
        FelderPruefen(Z, Unberuehrt);
    }

    ZeileNr(1);
    const auto Split = SplitSaetzeLesen(BlobFeld("TeSplit"));
    // A fatal check, because the loop below indexes three records without looking at the size
    // again.
    ASSERT_EQ(Split.size(), 3u);
    const std::tuple<const char*, double, int> Teile[] = {{"Modellation", 30, 1}, {"Guss", 25, 9}, {"Ausarbeitung", 45, 1}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Split[i].LNummer, QStringLiteral("1022"));
        EXPECT_EQ(Split[i].Bezeichnung, QLatin1String(std::get<0>(Teile[i])));
        EXPECT_DOUBLE_EQ(Split[i].SplitSatz, std::get<1>(Teile[i]));
        EXPECT_EQ(Split[i].Abteilung, std::get<2>(Teile[i])) << "department 12 is limited to 9";
        EXPECT_EQ(Split[i].LListe, 1);
        EXPECT_TRUE(Split[i].Techniker.isEmpty());
    }

    ZeileNr(5);
    const auto Titel = TitelSaetzeLesen(BlobFeld("Titel"));
    ASSERT_EQ(Titel.size(), 4u) << "the optional 1602 is not stored";
    struct Satz {
        const char* Nummer;
        const char* Text;
        int Liste, Typ, Abteilung;
        double Preis, Zeitwert, Menge;
        bool Gezaehlt, Fix;
        const char* Techniker;
    };
    // Quantities are those of one title, not multiplied by the line's 3: 1102 keeps 2 and M002
    // keeps 3. The rounding cent shows in 0010, 9.80 + 0.01 = 9.81, so that 9.81 + 461.40 + 12.15
    // = 483.36 = 3 x 161.12. M010 keeps its price of 4.10 but is marked as not counted, which is
    // why it is missing from that sum.
    const Satz Saetze[] = {
        {"0010", "Modell", 1, 0, 0, 9.81, 12, 1, true, true, ""},
        {"1102", "Brückenglied Metall", 1, 0, 1, 76.90, 70, 2, true, false, "MÜLLER"},
        {"M002", "NEM-Legierung (g)", 5, 1, 0, 1.35, 0, 3, true, false, ""},
        {"M010", "Konfektionszahn Front", 5, 1, 3, 4.10, 0, 2, false, true, ""},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(Saetze[i].Nummer);
        const TTitelPositionSatz& R = Titel[i];
        EXPECT_EQ(R.Nummer, QLatin1String(Saetze[i].Nummer));
        EXPECT_EQ(R.Bezeichnung, QString::fromUtf8(Saetze[i].Text));
        EXPECT_EQ(R.Liste, Saetze[i].Liste);
        EXPECT_EQ(R.Typ, Saetze[i].Typ);
        EXPECT_EQ(R.Abteilung, Saetze[i].Abteilung);
        EXPECT_NEAR(R.Preis, Saetze[i].Preis, 1e-9);
        EXPECT_NEAR(R.Zeitwert, Saetze[i].Zeitwert, 1e-9);
        EXPECT_NEAR(R.Menge, Saetze[i].Menge, 1e-9);
        EXPECT_EQ(R.PreisGezaehlt, Saetze[i].Gezaehlt);
        EXPECT_EQ(R.FixMenge, Saetze[i].Fix);
        EXPECT_EQ(R.Techniker, QString::fromUtf8(Saetze[i].Techniker));
        EXPECT_EQ(R.FunAest, 0);
        EXPECT_EQ(R.ErloesKonto, 0);
    }
    // The rebuild leaves this flag set here, after a title that holds records with a fixed
    // quantity (0010 and M010).
    EXPECT_TRUE(TitelFixMenge);
}

// A cost-bearer kind of 200 or more bills the patient alone in the split
// group KoTr - 200; below 200 the kind is the group itself, and 100 makes
// no line.
TEST_F(BelegZeilenTest, ACostBearerKindFrom200OnBillsThePatientAlone)
{
    struct Fall {
        int KoTr;
        int Zeilen;
        QVariant Sonder, NurPatient;
    } const Faelle[] = {
        {0, 1, QVariant(0), Leer},        {100, 0, Leer, Leer},           {199, 1, QVariant(199), Leer},
        {200, 1, QVariant(0), QVariant(1)}, {201, 1, QVariant(1), QVariant(1)}, {208, 1, QVariant(8), QVariant(1)},
    };
    TTempTable& Pos = Session->tblTPos;
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.KoTr);
        // Reopening empties the positions, so each case starts with a single one. Without it the
        // positions of earlier cases would add their lines and the counts of 0 and 1 would not
        // hold. The lines need no such step, as a rebuild replaces those of the run before.
        Pos.Close();
        Pos.Open();
        Position(1, "0010", F.KoTr, 1, 0);
        Host->BuildVoucherLines();
        ASSERT_EQ(Host->tblBTZeilen.RecordCount(), F.Zeilen);
        // Kind 100 made no line, so there is no record to move to.
        if (F.Zeilen == 0)
            continue;
        ZeileNr(0);
        FelderPruefen(Host->tblBTZeilen, {{"Sonder", F.Sonder}, {"NurPatient", F.NurPatient}, {"LNummer", "0010"}});
    }
}

TEST_F(BelegZeilenTest, CreditNoteNegatesEveryRebuiltQuantity)
{
    // The voucher type has to be set before the rebuild, since the sign is applied while the lines
    // are filled. The positions themselves keep their positive quantities.
    Beleg({{"BelegTyp", 1}});
    MusterPositionen();
    Host->BuildVoucherLines();
    TTempTable& Z = Host->tblBTZeilen;
    // The quantities of the hand-checked voucher with the sign turned, in the same line order; the
    // fraction 2.5 and the title's 3 are negated like the others.
    const double Mengen[] = {-2, -1, -1, -2.5, -4, -3};
    ASSERT_EQ(Z.RecordCount(), 6);
    for (int i = 0; i < 6; ++i) {
        ZeileNr(i);
        EXPECT_DOUBLE_EQ(Feld("Menge").toDouble(), Mengen[i]) << i;
    }
    // The title's unit price is worked out on the positive quantity.
    ZeileNr(5);
    EXPECT_NEAR(Feld("Preis").toDouble(), 161.12, 1e-9);
}

// The voucher surcharge (ZuschlagAuf 1, 10 %) raises service prices, not
// material: 10.00 becomes 11.00, and the title's price sum grows by 2 x 11.00.
TEST_F(BelegZeilenTest, SurchargeRaisesServicePricesOfArticlesAndTitleRecords)
{
    // Both articles cost 10.00 and have Versand set; they differ in their kind (Kenner 0 is a
    // service, 1 is material). Any difference between their lines thus comes from the kind alone.
    BelegTest::Zeile("ARTIKEL.DB", {{"Liste", 1}, {"Nummer", "X010"}, {"Bezeichnung", "Zehner"}, {"Kenner", 0},
                                    {"Abteilung", 0}, {"Preis0", 10.0}, {"Zeitwert", 7.5}, {"Versand", true},
                                    {"Erloeskonto", 8400}});
    BelegTest::Zeile("ARTIKEL.DB", {{"Liste", 5}, {"Nummer", "X020"}, {"Bezeichnung", "Zehner Material"},
                                    {"Kenner", 1}, {"Abteilung", 0}, {"Preis0", 10.0}, {"Versand", true}});
    BelegTest::Zeile("TITEL.DB", {{"Nummer", "T07"}, {"Bezeichnung", "Zuschlag"}, {"Privat", 0}});
    BelegTest::Zeile("TIZEIL.DB", {{"Referenz", "T07"}, {"Liste", 1}, {"Nummer", "X010"}, {"Menge", 2.0},
                                   {"FunAest", 0}, {"FixMenge", false}});
    Beleg({{"ZuschlagAuf", 1}, {"Zuschlag", 10.0}});
    Position(1, "X010", 0, 1, 0);
    Position(5, "X020", 0, 1, 0);
    Position(99, "T07", 0, 1, 0);
    Host->BuildVoucherLines();
    ZeileNr(0);
    FelderPruefen(Host->tblBTZeilen, {{"Preis", 11.0}, {"Versand", true}, {"ErloesKonto", 8400}, {"Zeitwert", 7.5}});
    // Besides keeping its price of 10.00, the material line does not take over the article's
    // Versand flag: the article has true, the line false.
    ZeileNr(1);
    FelderPruefen(Host->tblBTZeilen, {{"Preis", 10.0}, {"Versand", false}, {"Typ", 1}});
    // The title line of quantity 1 sums its one sub-position: 2 x 11.00 = 22.00 and 2 x 7.5 = 15.0
    // minutes. The surcharge touches the price only, never the time.
    ZeileNr(2);
    FelderPruefen(Host->tblBTZeilen, {{"Preis", 22.0}, {"Zeitwert", 15.0}});
    const auto R = TitelSaetzeLesen(BlobFeld("Titel"));
    ASSERT_EQ(R.size(), 1u);
    // The record holds the unit price with the surcharge already in it, 11.00 and not 10.00, so
    // the line's price can be worked out again from the blob alone.
    EXPECT_NEAR(R[0].Preis, 11.0, 1e-9);
    EXPECT_NEAR(R[0].Zeitwert, 7.5, 1e-9);
    EXPECT_EQ(R[0].ErloesKonto, 8400);
}

// A title's own cost-bearer group goes to a line of group 0 when it names
// one of the groups 0 to 8; 9 and above name none.
TEST_F(BelegZeilenTest, ATitlesGroupBelowNineIsTakenAndNineIsNot)
{
    // 8 and 9 mark the limit and 12 lies well beyond it. The positions are entered with cost
    // bearer 0, because only a line of group 0 looks to the title for its group; the titles have
    // no sub-positions, so nothing else plays a part.
    const struct {
        const char* Nummer;
        int Privat, Sonder;
    } Faelle[] = {{"T40", 4, 4}, {"T41", 12, 0}, {"T48", 8, 8}, {"T49", 9, 0}};
    for (const auto& F : Faelle) {
        BelegTest::Zeile("TITEL.DB", {{"Nummer", F.Nummer}, {"Bezeichnung", "Gruppe"}, {"Privat", F.Privat}});
        Position(99, F.Nummer, 0, 1, 0);
    }
    Host->BuildVoucherLines();
    for (int i = 0; i < int(std::size(Faelle)); ++i) {
        SCOPED_TRACE(Faelle[i].Nummer);
        ZeileNr(i);
        FelderPruefen(Host->tblBTZeilen, {{"LNummer", Faelle[i].Nummer}, {"Sonder", Faelle[i].Sonder}});
    }
}

// Titles of one kind each: only optional sub-positions, a sub-position whose
// article is missing, a quantity of 0.
TEST_F(BelegZeilenTest, TitleEdgeCasesKeepTheirSumsAndRecords)
{
    BelegTest::Zeile("TITEL.DB", {{"Nummer", "T08"}, {"Bezeichnung", "Nur Wahl"}, {"Privat", 4}});
    // Each value of FunAest from 1 to 4 makes a sub-position optional, so none of the four may
    // reach the sum or the blob.
    for (int FunAest = 1; FunAest <= 4; ++FunAest)
        BelegTest::Zeile("TIZEIL.DB", {{"Referenz", "T08"}, {"Liste", 1}, {"Nummer", "0010"}, {"Menge", 1.0},
                                       {"FunAest", FunAest}});
    BelegTest::Zeile("TITEL.DB", {{"Nummer", "T06"}, {"Bezeichnung", "Lücke"}, {"Privat", 0}});
    // No article has the number 0000. The technician "AB" comes from the sub-position and not from
    // the article, so it must survive the failed lookup.
    BelegTest::Zeile("TIZEIL.DB", {{"Referenz", "T06"}, {"Liste", 1}, {"Nummer", "0000"}, {"Menge", 2.0},
                                   {"FunAest", 0}, {"Techniker", "AB"}});
    BelegTest::Zeile("TIZEIL.DB", {{"Referenz", "T06"}, {"Liste", 1}, {"Nummer", "0052"}, {"Menge", 1.0},
                                   {"FunAest", 0}});
    Position(99, "T06", 0, 1, 0);
    Position(99, "T08", 0, 2, 0);
    Position(99, "T09", 0, 0, 0);
    Host->BuildVoucherLines();

    // T06: the missing article is kept with empty text and zero amounts and
    // adds nothing; 0052 adds 11.20 and 10 minutes.
    ZeileNr(0);
    FelderPruefen(Host->tblBTZeilen, {{"Preis", 11.20}, {"Zeitwert", 10.0}, {"Sonder", 0}});
    auto R = TitelSaetzeLesen(BlobFeld("Titel"));
    ASSERT_EQ(R.size(), 2u);
    EXPECT_EQ(R[0].Nummer, QStringLiteral("0000"));
    EXPECT_TRUE(R[0].Bezeichnung.isEmpty());
    EXPECT_EQ(R[0].Techniker, QStringLiteral("AB"));
    EXPECT_EQ(R[0].Preis, 0.0);
    EXPECT_EQ(R[0].Zeitwert, 0.0);
    EXPECT_EQ(R[0].Typ, 0);
    EXPECT_EQ(R[0].Abteilung, 0);
    // The missing article is left with type 0 and department 0, so it still counts as a priced
    // record, only with an amount of 0. That differs from the stock tooth M010 of the hand-checked
    // voucher, which has a price and is not counted.
    EXPECT_TRUE(R[0].PreisGezaehlt);

    // T08: only optional sub-positions; its split group comes from the title
    // (Privat 4), its price group is then the voucher's private one.
    ZeileNr(1);
    FelderPruefen(Host->tblBTZeilen, {{"Preis", 0.0}, {"Zeitwert", 0.0}, {"Sonder", 4}, {"PrGruppe", 1}});
    EXPECT_TRUE(BlobFeld("Titel").isEmpty());

    // T09 with quantity 0: the plain sums 9.80 + 2 x 76.90 + 3 x 1.35 = 167.65
    // and 12 + 2 x 70 = 152; the blob stays as the fill wrote it.
    ZeileNr(2);
    FelderPruefen(Host->tblBTZeilen, {{"Preis", 167.65}, {"Zeitwert", 152.0}, {"Menge", 0.0}});
    R = TitelSaetzeLesen(BlobFeld("Titel"));
    ASSERT_EQ(R.size(), 4u);
    // No cent is moved when the quantity is 0, so 0010 keeps 9.80 here; with quantity 3 the same
    // record carries 9.81.
    EXPECT_NEAR(R[0].Preis, 9.80, 1e-9);
}

TEST_F(BelegZeilenTest, MissingTitleAndMissingArticleLeaveMarkedLines)
{
    // The two failures leave different traces. The article line holds just its number, list and a
    // marking text. The title line already has its quantity, group and "TITEL" mark when the
    // lookup fails, and only this one shows a message. The article comes first, so its failure
    // must not stop the rebuild before the title.
    Position(1, "9999", 0, 2, 0);
    Position(99, "T99", 2, 3, 0);
    Host->BuildVoucherLines();
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Titel [T99] nicht vorhanden!")});
    ExpectBeep(TBeepKind::Warning);
    ASSERT_EQ(Host->tblBTZeilen.RecordCount(), 2);
    ZeileNr(0);
    FelderPruefen(Host->tblBTZeilen, {{"LNummer", "9999"}, {"Liste", 1}, {"Bezeichnung", "Leistung nicht gefunden"},
                                      {"Preis", Leer}, {"Menge", Leer}, {"Sonder", Leer}, {"Manuell", Leer}});
    ZeileNr(1);
    FelderPruefen(Host->tblBTZeilen, {{"LNummer", "T99"}, {"Liste", 99}, {"Tech", "TITEL"}, {"Menge", 3.0},
                                      {"Sonder", 2}, {"Bezeichnung", Leer}, {"Preis", Leer}, {"Manuell", false}});
}

TEST_F(BelegZeilenTest, TitleDialogIsCalledInTheModesThePlanWahlposSettingPrescribes)
{
    struct Fall {
        const char* Name;
        bool PlanWahlpos;
        // Answer of the first dialog call in a rebuild; any later call gets 2, not shown. With the
        // setting on, a first answer of 2 leads to a second call "1,0", while a 1 ends the matter
        // after "0,1".
        int ErsteAntwort;
        QStringList Modi;  // "checkTechnicians,offerOptional"
    };
    const Fall Faelle[] = {
        {"setting off: technicians only", false, 2, {"1,0"}},
        {"offer not shown: technicians next", true, 2, {"0,1", "1,0"}},
        {"offer shown: nothing more", true, 1, {"0,1"}},
    };
    Position(99, "T01", 0, 1, 0);
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        QStringList Modi;
        int Aufruf = 0;
        // The factory holds Modi and Aufruf by reference, and both live for one pass of the loop
        // only. It is therefore registered anew in each case before the rebuild, and takes the
        // place of the one before.
        Session->Dialoge.Registrieren(QStringLiteral("TdlgTitelBeleg"), [&] {
            return std::make_unique<TitelDouble>(&Modi, Aufruf++ == 0 ? F.ErsteAntwort : 2);
        });
        Settings.PlanWahlpos = F.PlanWahlpos;
        Host->BuildVoucherLines();
        EXPECT_EQ(Modi, F.Modi);
    }
}

TEST_F(BelegZeilenTest, UnregisteredTitleDialogChangesNothing)
{
    Position(99, "T01", 0, 1, 0);
    Host->BuildVoucherLines();
    // The request is logged although no dialog is registered under the name, so the rebuild did
    // ask once and then carried on with the price it had.
    EXPECT_EQ(Session->Dialoge.Aufrufe, QStringList{QStringLiteral("TdlgTitelBeleg")});
    ZeileNr(0);
    // 9.80 + 98.50 + 6.50 for the fixed sub-positions.
    EXPECT_NEAR(Feld("Preis").toDouble(), 114.80, 1e-9);
}

// A fill started while another is running must not touch the line. If the nested call for T01 went
// through, it would replace the records of T09 in the middle of its own fill.
TEST_F(BelegZeilenTest, NestedTitleFillReturnsAtOnce)
{
    Position(99, "T09", 0, 1, 0);
    int Verschachtelt = 0;
    // The first post of the line is the fill's own: a fill started there is nested.
    Host->tblBTZeilen.AfterPost = [&](TDataSet&) {
        // The counter limits the nested call to the first post; later posts of the same rebuild
        // are counted only.
        if (++Verschachtelt == 1)
            Host->FillTitleLine(QStringLiteral("T01"));
    };
    Host->BuildVoucherLines();
    // The hook refers to a local variable while the table belongs to the host, so it is taken off
    // before the test ends.
    Host->tblBTZeilen.AfterPost = nullptr;
    // Proves that the hook ran at all; without it the checks below would pass even if no nested
    // fill had been tried.
    EXPECT_GT(Verschachtelt, 0);
    ZeileNr(0);
    EXPECT_EQ(Feld("LNummer").toString(), QStringLiteral("T09"));
    EXPECT_EQ(TitelSaetzeLesen(BlobFeld("Titel")).size(), 4u);
}

// ---------------------------------------------------------------------------
// Unit price of a title line

TTitelPositionSatz Rec(double Preis, double Menge, bool Fix, double Zeitwert = 0, int Typ = 0)
{
    TTitelPositionSatz R;
    // The number is derived from the price, P4 for 4.00, and serves as a label; the tests compare
    // quantities and amounts. Fields not set here keep the defaults of the record.
    R.Nummer = QStringLiteral("P%1").arg(Preis);
    R.Preis = Preis;
    R.Menge = Menge;
    R.FixMenge = Fix;
    R.Zeitwert = Zeitwert;
    R.Typ = Typ;
    return R;
}

struct PreisFall {
    const char* Name;
    // Quantity of the title line, by which the sum of the records is divided.
    double L;
    bool WantPrice;
    std::vector<TTitelPositionSatz> Vorher;
    QByteArray Anhang;  // bytes of a damaged last record
    double Ergebnis;
    std::vector<std::pair<double, double>> Nachher;  // (Menge, Preis or Zeitwert) per record
};

TEST_F(BelegZeilenTest, TitleLinePriceEvensTheSubPositionsAndLeavesADamagedBlobAlone)
{
    // A record of quantity 1 takes the difference in place: 10.00 / 3 = 3.33, 9.99 - 10.00 =
    // -0.01, so 8.00 becomes 7.99. With quantity 2 a cent on the unit price would count twice, so
    // one piece is split off and appended at the end: 4.00 + 2.00 + 3.99 = 9.99. Times follow the
    // same rule: 20 / 3 = 6.67, 3 x 6.67 = 20.01, so 10 becomes 10.01. For quantity 0 the result
    // is 0 and the records stay as they are.
    const PreisFall Faelle[] = {
        // 2 x 4.00 + 2.00 = 10.00; 10.00 / 3 = 3.33; 3 x 3.33 = 9.99: -0.01 onto the
        // largest fixed record, which has quantity 2 and is split.
        {"split", 3, true, {Rec(4.00, 2, true), Rec(2.00, 1, true)}, {}, 3.33, {{1, 4.00}, {1, 2.00}, {1, 3.99}}},
        {"quantity one in place", 3, true, {Rec(8.00, 1, true), Rec(2.00, 1, true)}, {}, 3.33, {{1, 7.99}, {1, 2.00}}},
        // Non-fixed 3 x 5.00 = 15.00 beside fixed 0.50: 15.50 / 3 = 5.17, 15.51 - 15.50 = 0.01
        // goes onto the fixed record although it is the smaller one.
        {"non-fixed largest beside fixed", 3, true, {Rec(5.00, 1, false), Rec(0.50, 1, true)}, {}, 5.17,
         {{1, 5.00}, {1, 0.51}}},
        // Equal fixed records: the earlier one takes the difference.
        {"time", 3, false, {Rec(0, 1, true, 10), Rec(0, 1, true, 10)}, {}, 6.67, {{1, 10.01}, {1, 10}}},
        {"quantity zero", 0, true, {Rec(4.00, 2, true)}, {}, 0, {{2, 4.00}}},
        // A damaged blob: the unit value of the whole records, nothing written.
        {"incomplete last record", 3, true, {Rec(4.00, 2, true), Rec(2.00, 1, true)}, QByteArray(100, 'x'), 3.33,
         {{2, 4.00}, {1, 2.00}}},
    };
    TTempTable& Z = Host->tblBTZeilen;
    for (const PreisFall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Z.Close();
        Z.Open();
        Z.Append();
        Z.FieldByName(QStringLiteral("Menge")).SetAsFloat(F.L);
        // The 100 extra bytes are fewer than the 168 of a title record, so they form an incomplete
        // record behind the whole ones.
        const QByteArray Vorher = SaetzeSchreiben(F.Vorher) + F.Anhang;
        Z.FieldByName(QStringLiteral("Titel")).SetValue(Vorher);
        Z.Post();
        EXPECT_NEAR(Host->TitleLinePrice(F.WantPrice), F.Ergebnis, 1e-9);
        const QByteArray Nachher = BlobFeld("Titel");
        // The damaged blob is compared byte by byte. Decoding would drop the incomplete record and
        // so hide whether those bytes had been cut off or rewritten.
        if (!F.Anhang.isEmpty()) {
            EXPECT_EQ(Nachher, Vorher);
            continue;
        }
        const auto R = TitelSaetzeLesen(Nachher);
        // The size is part of the result: the "split" case goes in with two records and comes out
        // with three.
        ASSERT_EQ(R.size(), F.Nachher.size());
        for (size_t i = 0; i < R.size(); ++i) {
            EXPECT_NEAR(R[i].Menge, F.Nachher[i].first, 1e-9) << i;
            EXPECT_NEAR(F.WantPrice ? R[i].Preis : R[i].Zeitwert, F.Nachher[i].second, 1e-9) << i;
        }
    }
}

// ---------------------------------------------------------------------------
// Records read by an outside reader

TEST_F(BelegZeilenTest, PythonStructReadsTheBlobsOfARebuild)
{
    // The text has 30 characters and fills its 31-byte field exactly, one byte being the length;
    // this works because each umlaut takes one byte in cp1252. The list and number stored in the
    // split record are LListe 2 and LNummer 0213, not those of the article 1024. The department -2
    // tries the lower limit, where the hand-checked voucher tries the upper one.
    BelegTest::Zeile("ARTSPLIT.DB", {{"Liste", 1}, {"Nummer", "1024"}, {"LListe", 2}, {"LNummer", "0213"},
                                     {"LPos", 1}, {"Bezeichnung", "Überprüfung äußerst gründlich,"},
                                     {"SplitSatz", 12.5}, {"Abteilung", -2}, {"Techniker", "GRÜN"}});
    Position(1, "1024", 0, 1, 0);
    Position(99, "T09", 0, 3, 0);
    Host->BuildVoucherLines();
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    // An ASSERT inside the lambda leaves the lambda only, not the test. The file is closed when F
    // goes out of scope, so the bytes are on disk before Python opens it.
    auto Schreiben = [&](const QString& Name, const QByteArray& Daten) {
        QFile F(Dir.filePath(Name));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Daten);
    };
    ZeileNr(0);
    Schreiben(QStringLiteral("split.bin"), BlobFeld("TeSplit"));
    ZeileNr(1);
    Schreiben(QStringLiteral("titel.bin"), BlobFeld("Titel"));
    // The "<" turns off Python's own alignment, so each gap is spelled out with x, and the sizes
    // come to 80 and 168 bytes. struct skips those gaps unread, hence the separate asserts that
    // they are zero. Each text is a length byte followed by cp1252 characters, and the rest of its
    // field must be zero too, so leftover memory in a record would be noticed.
    const QString Script = QStringLiteral(R"(
import struct, sys
def text(raw):
    n = raw[0]
    assert all(b == 0 for b in raw[1 + n:]), 'padding'
    return raw[1:1 + n].decode('cp1252')
split = open(sys.argv[1], 'rb').read()
assert len(split) % 80 == 0
for i in range(0, len(split), 80):
    nr, bez, satz, abt, tech, lliste = struct.unpack('<6s31s3xdi11sxi12x', split[i:i + 80])
    assert split[i + 37:i + 40] == b'\0\0\0' and split[i + 68:i + 80] == bytes(12)
    print('S', text(nr), text(bez), satz, abt, text(tech), lliste, sep='|')
titel = open(sys.argv[2], 'rb').read()
assert len(titel) % 168 == 0
for i in range(0, len(titel), 168):
    r = titel[i:i + 168]
    (fa, liste, nr, bez, preis, zeit, menge, abt, tech, flag, typ, konto, ttyp, af, afr, pa, par, charge,
     fix) = struct.unpack('<ii6s41sxdddi11sBiih11s3xd11sxd16sB3x', r)
    assert r[55] == 0 and r[117:120] == bytes(3) and r[139] == 0 and r[165:168] == bytes(3)
    print('T', fa, liste, text(nr), text(bez), '%.2f' % preis, '%.2f' % zeit, '%.2f' % menge, abt, text(tech),
          flag, typ, konto, ttyp, text(af), afr, text(pa), par, text(charge), fix, sep='|')
)");
    const QString Ausgabe = QString::fromUtf8(
        RunPython(Script, {Dir.filePath(QStringLiteral("split.bin")), Dir.filePath(QStringLiteral("titel.bin"))}));
    const QStringList Erwartet = {
        // Department -2 is raised to 0.
        QStringLiteral("S|0213|Überprüfung äußerst gründlich,|12.5|0|GRÜN|2"),
        QStringLiteral("T|0|1|0010|Modell|9.81|12.00|1.00|0||1|0|0|0||0.0||0.0||1"),
        QStringLiteral("T|0|1|1102|Brückenglied Metall|76.90|70.00|2.00|1|MÜLLER|1|0|0|0||0.0||0.0||0"),
        QStringLiteral("T|0|5|M002|NEM-Legierung (g)|1.35|0.00|3.00|0||1|1|0|0||0.0||0.0||0"),
        QStringLiteral("T|0|5|M010|Konfektionszahn Front|4.10|0.00|2.00|3||0|1|0|0||0.0||0.0||1"),
    };
    // The last print ends with a line break, which would otherwise give an empty entry at the end.
    EXPECT_EQ(Ausgabe.split(QLatin1Char('\n'), Qt::SkipEmptyParts), Erwartet);
}

TEST(BelegSaetze, LengthByteBeyondTheWidthIsClampedAndTextsAreCut)
{
    TTitelPositionSatz R;
    // Eight characters for a field with room for five: the text is cut to "ABCDE" and the length
    // byte at offset 8 says 5, not 8.
    R.Nummer = QStringLiteral("ABCDEFGH");
    R.Charge = QStringLiteral("Ä");
    QByteArray B = R.Kodieren();
    ASSERT_EQ(B.size(), 168);
    EXPECT_EQ(B[8], char(5));
    // Charge has its length byte at offset 148, so its first character is at 149; Ä is stored as
    // the single cp1252 byte C4 and not as two bytes of UTF-8.
    EXPECT_EQ(B.mid(149, 1), QByteArray("\xC4"));
    // Taken at its word, a length of 200 would read far past the number into the fields behind it.
    // Decoding limits it to the width of 5.
    B[8] = char(200);  // a length byte beyond the width
    EXPECT_EQ(TTitelPositionSatz::Dekodieren(B).Nummer, QStringLiteral("ABCDE"));
    // 167 zero bytes are one short of a record, the closest an incomplete one can come to being
    // whole.
    EXPECT_EQ(TitelSaetzeLesen(B + QByteArray(167, '\0')).size(), 1u) << "an incomplete record is dropped";
    TTechnikerSplitSatz S;
    S.LNummer = QStringLiteral("1");
    // A negative list number checks that the field is written and read with its sign.
    S.LListe = -3;
    const QByteArray SB = S.Kodieren();
    ASSERT_EQ(SB.size(), 80);
    EXPECT_EQ(TTechnikerSplitSatz::Dekodieren(SB).LListe, -3);
    // The same limit for split records: 79 of 80 bytes make no second record.
    EXPECT_EQ(SplitSaetzeLesen(SB + SB.left(79)).size(), 1u);
}

}  // namespace
