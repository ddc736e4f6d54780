// The upgrade passes of the laboratory's business tables: countries,
// addresses, precious metal, articles, vouchers, customer additions, tours,
// voucher and title lines, the invoice ledger and appointments.
#include "tests/repair/PassFixture.h"

#include "platform/engine/TDatabase.h"
#include "platform/os/TDateTime.h"
#include "repair/DataIntegrity.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Upgrades tables of an older layout and compares the rows they hold afterwards. Most passes are
// covered by one list of cases handed to Check; the other tests go through the steps by hand: Fill
// the tables a rule reads, MakeOld the table without its new fields, UpgradeToSchema, then read
// the result with Values. The statistics month, the clock and the supporting tables have to be set
// before the upgrade, because the rules take years, stocks, dates and article data from them while
// it runs. Values returns rows in primary key order, so expected lists follow the key and not the
// order of input.
class BusinessPasses : public PassTest {};

// Read when the rows are written: the test program sets its time zone only
// once it runs, so a date taken at load time can be a day off.
QDate Today()
{
    return QDate::currentDate();
}

// Builds a split of 68-byte entries, so Split(2) is 136 bytes long. The tests look only at the
// length: 136 means the entries were left alone, 160 means both grew to 80 bytes.
QByteArray Split(int Entries)
{
    QByteArray B;
    for (int i = 0; i < Entries; ++i) {
        // A fresh zero-filled entry on each turn, so no byte carries over from the entry before.
        QByteArray E(68, '\0');
        E[0] = 3;
        E[1] = 'A';
        // The entry's number, counted from 1, makes the entries differ from each other. It has to
        // fit into one char, so keep Entries small.
        E[40] = static_cast<char>(i + 1);
        B.append(E);
    }
    return B;
}

// Every rule of every pass: a row of the old layout before, the row after.
TEST_F(BusinessPasses, EachRuleFillsWhatTheNewLayoutBrings)
{
    // Two rules depend on this month. Metal lines put its year before a short order number padded
    // to eight digits, so "1234" becomes "202600001234", and materials take their stock from the
    // turnover row of exactly this year and month. Changing it means changing the expected rows
    // and the ARTUMS.DB rows below.
    StatisticsMonth(2026, 5);
    // Preparation shared by the two BZEILEN.DB cases and the TIBPOS.DB case. A1 has only a work
    // sequence and A2 only a test instruction, so each rule shows on its own: a line with A1 gets
    // "AF-7" and no new test instruction, one with A2 gets "PA-3" and no work sequence. The line
    // with "ZZ" finds no article and stays null in all four fields.
    const auto Articles = [this] {
        Fill(QStringLiteral("ARTIKEL.DB"),
             {{{"Liste", 0}, {"Nummer", "A1"}, {"Arbeitsfolgen", "AF-7"}, {"Pruefanweisungen", QVariant()}},
              {{"Liste", 0}, {"Nummer", "A2"}, {"Arbeitsfolgen", QVariant()}, {"Pruefanweisungen", "PA-3"}}});
    };
    // Each case gives the table, the fields its old layout lacks, the old rows, the fields to read
    // back, the expected rows, the start of the label and, where needed, a preparation. In the
    // GTRZEIL.DB case weights of 10, 9 and 8 with booking 7 give both dates. A raw weight of 11
    // after 10 gives neither, although 8 is lighter again; a missing final weight gives only the
    // casting date; a raw weight of 0.005 gives none; and booking 8, which has no row, gives none.
    const std::vector<Case> Cases{
        {"LAENDER.DB", {"NettoMetallEuro"}, {{{"Nummer", 1}}}, {"NettoMetallEuro"}, {"False"}, "Länder-Upgrade mit "},
        {"ADRESSEN.DB",
         {"Praxislabor", "KdGzsDaten", "Transferiert", "DocAktiv"},
         {{{"Typ", 1}, {"Nummer", "K1"}}},
         {"Praxislabor", "KdGzsDaten", "Transferiert", "DocAktiv"},
         {"False|False|True|True"},
         "Adressen-Upgrade mit "},
        {"DKOZEIL.DB", {"Transferiert"}, {{{"Typ", 1}, {"Nummer", "K1"}, {"Datum", QDate(2020, 1, 1)}}}, {"Transferiert"},
         {"True"}, "Kontaktinfo-Upgrade mit "},
        {"GTRBUCH.DB",
         {"NachGussGewicht"},
         {{{"Referenz", 1}, {"GussGewicht", 12.5}}, {{"Referenz", 2}}},
         {"Referenz", "NachGussGewicht"},
         {"1|12,5", "2|~"},
         "Goldausgaben-Upgrade mit "},
        // Casting and filing dates come from the booking when the line got
        // lighter at each step; the order number takes the statistics year.
        {"GTRZEIL.DB",
         {"IstEdelmetall", "TechnikerTyp", "GussDatum", "FeilDatum"},
         {{{"Referenz", 7}, {"Auftrag", "1234"}, {"GussGewicht", 10.0}, {"RohGewicht", 9.0}, {"FertigGewicht", 8.0}},
          {{"Referenz", 7}, {"GussGewicht", 10.0}, {"RohGewicht", 11.0}, {"FertigGewicht", 8.0}},
          {{"Referenz", 7}, {"Auftrag", "200400001234"}, {"GussGewicht", 10.0}, {"RohGewicht", 9.0}},
          {{"Referenz", 7}, {"Auftrag", "12345678"}, {"GussGewicht", 10.0}, {"RohGewicht", 0.005}},
          {{"Referenz", 8}, {"GussGewicht", 10.0}, {"RohGewicht", 9.0}}},
         {"Auftrag", "IstEdelmetall", "TechnikerTyp", "GussDatum", "FeilDatum"},
         {"202600001234|True|2|05.03.2004|05.03.2004", "~|True|2|~|~", "200400001234|True|2|05.03.2004|~",
          "202612345678|True|2|~|~", "~|True|2|~|~"},
         "GTRZEIL-Upgrade mit ",
         [this] { Fill(QStringLiteral("GTRBUCH.DB"), {{{"Referenz", 7}, {"Datum", QDate(2004, 3, 5)}}}); }},
        // A material's stock is that of the statistics month, else 0; the
        // step text is cut from the work steps.
        {"ARTIKEL.DB",
         {"Versand", "LaborBestand", "FestkostenNummer", "CE_Kennz", "ohneMWST", "MengenVorgabe", "Packing", "Einprobe",
          "SplitAnteil", "SplitEinprobe", "SchrittString", "TaxPunkte", "Chargen"},
         {{{"Liste", 0}, {"Nummer", "M1"}, {"Kenner", 1}, {"MaxMenge", 0.0}, {"Arbeitsschritte", "Modellieren"}},
          {{"Liste", 0}, {"Nummer", "M2"}, {"Kenner", 1}, {"MaxMenge", 3.5}},
          {{"Liste", 0}, {"Nummer", "L1"}, {"Kenner", 0}}},
         {"Nummer", "Versand", "CE_Kennz", "FestkostenNummer", "MengenVorgabe", "MaxMenge", "ohneMWST", "LaborBestand",
          "Packing", "Einprobe", "SplitAnteil", "SplitEinprobe", "SchrittString", "TaxPunkte", "Chargen"},
         {"L1|False|True|0|0|0|0|~|False|0|0|0|~|0|0", "M1|False|True|0|0|0|0|42,5|False|0|0|0|Model|0|0",
          "M2|False|True|0|0|3,5|0|0|False|0|0|0|~|0|0"},
         "Artikel-Upgrade mit ",
         [this] {
             // M1 has a row for May 2026 and gets its stock, read back as "42,5". M2 has only an
             // April row, which must not be used, so it gets 0. L1 has Kenner 0 and its stock
             // stays null, which keeps "no material" apart from "material without stock".
             Fill(QStringLiteral("ARTUMS.DB"),
                  {{{"Liste", 0}, {"Nummer", "M1"}, {"Jahr", 2026}, {"Monat", 5}, {"LagerBestand", 42.5}},
                   {{"Liste", 0}, {"Nummer", "M2"}, {"Jahr", 2026}, {"Monat", 4}, {"LagerBestand", 9.0}}});
         }},
        {"ARTSPLIT.DB", {"Einprobe"}, {{{"Liste", 0}, {"Nummer", "A"}, {"LListe", 0}, {"LNummer", "B"}, {"LPos", 1}}},
         {"Einprobe"}, {"0"}, "Artikel-Splitvorgabe-Upgrade mit "},
        {"JUMZEIL.DB", {"Auswahl"}, {{{"Referenz", "J1"}}, {{"Referenz", "J1"}}}, {"Auswahl"}, {"True", "True"},
         "Jumbozeilen-Upgrade mit "},
        // Order numbers of one to eight characters get the voucher's year
        // in front, also where that moves the voucher in the key order.
        {"BELEG.DB",
         {"SpezialBeleg", "Schalenstatus", "SummeOhneMwst", "Transferiert", "Mediserv", "BelegLockRechnername",
          "Abrechnungsart", "OhneSkonto", "Factoring", "LieferDatum"},
         {{{"Kunde", "K1"}, {"RG_Nummer", "R1"}, {"AufNummer", "1234"}, {"Referenz", 1}, {"BelegDatum", QDate(2004, 6, 1)},
           {"KostenGruppe", -1}, {"AuftragErledigt", 2}, {"NichtGespeichert", true}},
          {{"Kunde", "K1"}, {"RG_Nummer", "R2"}, {"Referenz", 2}, {"BelegDatum", QDate(2004, 6, 1)}, {"KostenGruppe", 3},
           {"Festkosten", true}, {"AuftragErledigt", 1}},
          {{"Kunde", "K1"}, {"RG_Nummer", "R3"}, {"AufNummer", "123456789"}, {"Referenz", 3},
           {"BelegDatum", QDate(2004, 6, 1)}},
          {{"Kunde", "K1"}, {"RG_Nummer", "R4"}, {"AufNummer", "0000012"}, {"Referenz", 4},
           {"BelegDatum", QDate(2005, 1, 2)}},
          {{"Kunde", "K1"}, {"RG_Nummer", "R4"}, {"AufNummer", "1"}, {"Referenz", 5}, {"BelegDatum", QDate(2005, 1, 2)}},
          {{"Kunde", "K1"}, {"RG_Nummer", "R5"}, {"AufNummer", "77"}, {"Referenz", 6}}},
         {"RG_Nummer", "AufNummer", "KostenGruppe", "Festkosten", "AuftragErledigt", "SpezialBeleg", "SummeOhneMwst",
          "Schalenstatus", "Transferiert", "Mediserv", "NichtGespeichert", "Abrechnungsart", "OhneSkonto", "Factoring",
          "LieferDatum"},
         {"R1|200400001234|0|False|0|0|0|0|True|False|False|0|False|0|01.06.2004",
          "R2|~|3|True|1|0|0|0|True|False|False|0|False|0|01.06.2004",
          "R3|123456789|0|False|0|0|0|0|True|False|False|0|False|0|01.06.2004",
          "R4|200500000001|0|False|0|0|0|0|True|False|False|0|False|0|02.01.2005",
          "R4|200500000012|0|False|0|0|0|0|True|False|False|0|False|0|02.01.2005",
          "R5|77|0|False|0|0|0|0|True|False|False|0|False|0|~"},
         "Beleg-Upgrade mit "},
        // The special form follows a running address certificate.
        {"DKDZUS.DB",
         {"ERAlsLieferschein", "EROhneBetrag", "SROhneRgNummer", "SRAlsFrListe", "EROhneNummer", "SRPrivatKenner",
          "BestTeileInKE", "BelegMitKE", "TitelDruckFlag", "EuroDruckFlag", "PrivatOhnePreis", "RabattBeiBetrag",
          "RabattAufBetrag", "OhneKasse", "SRMitRabatt", "KapPlanVerzugLieferung", "KapPlanVerzugEinprobe1",
          "KapPlanVerzugEinprobe2", "KapPlanVerzugEinprobe3", "KapPlanVerzugEinprobe4", "KapPlanVerzugEinprobe5",
          "SRKeinSkontoKenner", "KVKopien", "MNKopien", "SOKopien", "SonderForm", "BKopfRG", "BFussRG", "BKopfGU",
          "BFussGU", "BKopfKV", "BFussKV", "BKopfAL", "BFussAL", "BKopfKU", "BFussKU", "BKopfRE", "BFussRE", "BKopfLS",
          "BFussLS", "BKopfSL", "BFussSL", "BKopfSK", "BFussSK", "BKopfAU", "BFussAU", "TaxWerte", "SkontoER",
          "StartSkontoFrist"},
         {{{"Typ", 1}, {"Nummer", "K1"}, {"ERKopien", 3}},
          {{"Typ", 1}, {"Nummer", "K2"}},
          {{"Typ", 1}, {"Nummer", "K3"}},
          {{"Typ", 1}, {"Nummer", "K4"}}},
         {"Nummer", "ERAlsLieferschein", "OhneKasse", "SRPrivatKenner", "BestTeileInKE", "PrivatOhnePreis", "SRMitRabatt",
          "RabattBeiBetrag", "RabattAufBetrag", "KapPlanVerzugLieferung", "KapPlanVerzugEinprobe5", "SRKeinSkontoKenner",
          "ERKopien", "SOKopien", "SonderForm", "BKopfRG", "BFussAU", "TaxWerte", "SkontoER", "StartSkontoFrist"},
         {"K1|False|False|*|0|0|False|0|0|2|3|#|0|0|1|False|False|False|2|1",
          "K2|False|False|*|0|0|False|0|0|2|3|#|0|0|0|False|False|False|2|1",
          "K3|False|False|*|0|0|False|0|0|2|3|#|0|0|2|False|False|False|2|1",
          "K4|False|False|*|0|0|False|0|0|2|3|#|0|0|0|False|False|False|2|1"},
         "Kundenzusatz-Upgrade mit ",
         [this] {
             // The certificate ends lie one day to either side of today and on today itself. K1
             // runs until tomorrow with DruckAbfrage set and gets form 1; K2 ended yesterday and
             // gets 0; K3 ends today, which still counts as running, and gets 2 because
             // DruckAbfrage is off. K4 has no address row at all and gets 0.
             Fill(QStringLiteral("ADRESSEN.DB"),
                  {{{"Typ", 1}, {"Nummer", "K1"}, {"TestatBis", Today().addDays(1)}, {"DruckAbfrage", true}},
                   {{"Typ", 1}, {"Nummer", "K2"}, {"TestatBis", Today().addDays(-1)}, {"DruckAbfrage", true}},
                   {{"Typ", 1}, {"Nummer", "K3"}, {"TestatBis", Today()}, {"DruckAbfrage", false}}});
         }},
        // With the discount on, a new amount rule starts at 2; what the
        // customer has keeps (the form it chose included).
        {"DKDZUS.DB",
         {"RabattBeiBetrag"},
         {{{"Typ", 1}, {"Nummer", "K1"}, {"SRMitRabatt", true}, {"BestTeileInKE", -2}, {"SRPrivatKenner", "P"},
           {"ERKopien", 3}, {"SOKopien", 1}, {"SonderForm", 0}}},
         {"RabattBeiBetrag", "BestTeileInKE", "SRPrivatKenner", "ERKopien", "SOKopien", "SonderForm"},
         {"2|0|P|3|1|0"},
         "Kundenzusatz-Upgrade mit "},
        // Work sequence and test instruction of the article, released
        // 01.01.1999; the split widened.
        {"BZEILEN.DB",
         {"Versand", "Manuell", "TechnikerTyp", "AFNummer", "AFRelease", "PANummer", "PARelease", "IstTeSplitGeplant"},
         {{{"RefNummer", 1}, {"Zeile", 1}, {"Liste", 0}, {"LNummer", "A1"}, {"TeSplit", Split(2)}},
          {{"RefNummer", 1}, {"Zeile", 2}, {"Liste", 0}, {"LNummer", "A2"}},
          {{"RefNummer", 1}, {"Zeile", 3}, {"Liste", 0}, {"LNummer", "ZZ"}}},
         {"Zeile", "Versand", "Manuell", "TechnikerTyp", "AFNummer", "AFRelease", "PANummer", "PARelease",
          "IstTeSplitGeplant"},
         {"1|False|False|2|AF-7|01.01.1999|~|~|False", "2|False|False|2|~|~|PA-3|01.01.1999|False",
          "3|False|False|2|~|~|~|~|False"},
         "Belegzeilen-Upgrade mit ",
         Articles},
        // Without a new work-sequence field the lines keep theirs; the split
        // is widened with its flag.
        {"BZEILEN.DB",
         {"IstTeSplitGeplant"},
         {{{"RefNummer", 1}, {"Zeile", 1}, {"Liste", 0}, {"LNummer", "A1"}, {"AFNummer", "ALT"}, {"Versand", true},
           {"TeSplit", Split(2)}}},
         {"AFNummer", "AFRelease", "Versand", "IstTeSplitGeplant"},
         {"ALT|~|True|False"},
         "Belegzeilen-Upgrade mit ",
         Articles},
        {"TIZEIL.DB", {"FixMenge"}, {{{"Referenz", "T"}}}, {"FixMenge"}, {"False"}, "Titelzeilen-Upgrade mit "},
        {"TIBPOS.DB",
         {"FixMenge"},
         {{{"BelegRef", 1}, {"BelegZeile", 1}, {"FunAest", 0}, {"Liste", 0}, {"Nummer", "A1"}, {"AFNummer", "ALT"},
           {"AFRelease", QDate(2001, 2, 3)}, {"PANummer", "P"}, {"PARelease", QDate(2001, 2, 3)}}},
         {"FixMenge", "AFNummer", "AFRelease", "PANummer", "PARelease"},
         {"False|AF-7|01.01.1999|~|03.02.2001"},
         "Belegtitelzeilen-Upgrade mit ",
         Articles},
        {"REBU.DB", {"AdressenTyp"}, {{{"MandantNr", "01"}, {"KUNDENNUMMER", "K1"}, {"RECHNUMMER", "R1"}}}, {"AdressenTyp"},
         {"1"}, "Rebu-Upgrade mit "},
        {"TERMINE.DB",
         {"Art", "AusgangErledigt", "EingangErledigt", "ArbeitErledigt", "AusgangErledigtAm", "EingangErledigtAm",
          "ArbeitErledigtAm"},
         {{{"Referenz", 1}, {"Nummer", 1}, {"Bemerkung", "Auftrags-Eingang"}, {"Abteilung", 3}},
          {{"Referenz", 1}, {"Nummer", 2}, {"Bemerkung", "Fertigstellung"}, {"Abteilung", 2}},
          {{"Referenz", 1}, {"Nummer", 3}, {"Bemerkung", "Einprobe I"}, {"Abteilung", 4}}},
         {"Bemerkung", "Abteilung", "Art", "AusgangErledigt", "EingangErledigt", "ArbeitErledigt"},
         {"Auftrags-Eingang|~|False|False|True|False", "Auslieferung|~|False|False|False|False",
          "Einprobe I|4|False|False|False|False"},
         "Termine-Upgrade mit "},
    };
    Check(Cases);
    // The table still holds the single row of the second BZEILEN.DB case, since the cases after it
    // work on other tables. That is why one size is expected: two entries grown from 68 to 80
    // bytes each. A further BZEILEN.DB case added to the list would change what is measured here.
    EXPECT_EQ(BlobSizes(QStringLiteral("BZEILEN.DB"), QStringLiteral("TeSplit")), (QList<int>{160}));
}

// Marking every article CE, clearing its fixed-cost number and taking its
// work steps as step text belong to the upgrade that brings those fields: a
// later upgrade of the article table keeps what the users set since.
TEST_F(BusinessPasses, ArticleStartingValuesAreSetOnlyByTheUpgradeThatBringsTheirField)
{
    // The first entry is the control: only Chargen is new, so the pass runs but none of the three
    // values may change. Each of the others also takes away one of the three fields, and only that
    // field may come out with its starting value.
    struct {
        QStringList Without;
        const char* After;  // CE_Kennz|FestkostenNummer|SchrittString
    } Cases[] = {
        {{"Chargen"}, "False|12|abc"},
        {{"CE_Kennz", "Chargen"}, "True|12|abc"},
        {{"FestkostenNummer"}, "False|0|abc"},
        {{"SchrittString"}, "False|12|Fräs"},
    };
    for (const auto& C : Cases) {
        // These values differ from the starting values True, 0 and "Fräs" on purpose, so a rule
        // that overwrites an existing field shows up in the comparison.
        QVariantMap Row{{"Liste", 0}, {"Nummer", "X"}, {"CE_Kennz", false}, {"FestkostenNummer", "12"},
                        {"SchrittString", "abc"}, {"Arbeitsschritte", "Fräs"}};
        // The old table lacks these fields, so the row must not carry values for them either.
        for (const QString& F : C.Without)
            Row.remove(F);
        MakeOld(QStringLiteral("ARTIKEL.DB"), C.Without, {Row});
        UpgradeToSchema(QStringLiteral("ARTIKEL.DB"));
        // After is a narrow string with an umlaut in it, hence the conversion from UTF-8. The
        // fields left out are printed on failure, because all four entries share this one check.
        EXPECT_EQ(Values(QStringLiteral("ARTIKEL.DB"), {"CE_Kennz", "FestkostenNummer", "SchrittString"}),
                  QStringList{QString::fromUtf8(C.After)})
            << C.Without.join(QLatin1Char(',')).toStdString();
    }
}

// An addition without work steps goes, but not lost: it is kept in the side
// table of deleted rows and counted in the status line.
TEST_F(BusinessPasses, AdditionsWithoutWorkStepsMoveToTheSideTable)
{
    // B and D have no work steps and are the two rows that must go. They sit under different
    // customers and between or after rows that stay, so the order of the remaining rows is checked
    // as well.
    MakeOld(QStringLiteral("ARTZUS.DB"), {"KundenTyp"},
            {{{"Liste", 0}, {"Nummer", "A"}, {"KundenNummer", "K1"}, {"Arbeitsschritte", "Schleifen"}},
             {{"Liste", 0}, {"Nummer", "B"}, {"KundenNummer", "K1"}},
             {{"Liste", 0}, {"Nummer", "C"}, {"KundenNummer", "K1"}, {"Arbeitsschritte", "Polieren"}},
             {{"Liste", 0}, {"Nummer", "D"}, {"KundenNummer", "K2"}}});
    UpgradeToSchema(QStringLiteral("ARTZUS.DB"));
    EXPECT_FALSE(Up->Failed);
    // The rows that stay are filled by the pass as usual, with customer type 1.
    EXPECT_EQ(Values(QStringLiteral("ARTZUS.DB"), {"Nummer", "KundenTyp"}), (QStringList{"A|1", "C|1"}));
    const QString Side = TDataIntegrity::SideTableName(QStringLiteral("ARTZUS.DB"));
    // The side table has the new field too, but in the moved rows it is null: they are kept as
    // they were and do not get the 1 that the remaining rows receive.
    EXPECT_EQ(Values(Side, {"Nummer", "KundenNummer", "KundenTyp"}), (QStringList{"B|K1|~", "D|K2|~"}));
    EXPECT_EQ(Up->Status, QStringLiteral("ARTZUS.DB [2 Datensätze nach Geloescht_ARTZUS.DB verschoben]"));
    // The label counts the rows the pass starts with, 4, and not the 2 that are left at the end.
    EXPECT_TRUE(Labels.contains(QStringLiteral("Artikel-Zusatz-Upgrade mit 4 Datensätzen")));

    // Without such rows no side table appears.
    Db.DeleteTable(Side);
    // The second round has only a row with work steps. The side table of the first round had to be
    // deleted beforehand, or the check that none appears would find the old one.
    MakeOld(QStringLiteral("ARTZUS.DB"), {"KundenTyp"},
            {{{"Liste", 0}, {"Nummer", "A"}, {"KundenNummer", "K1"}, {"Arbeitsschritte", "Schleifen"}}});
    UpgradeToSchema(QStringLiteral("ARTZUS.DB"));
    EXPECT_FALSE(Db.TableExists(Side));
    EXPECT_EQ(Values(QStringLiteral("ARTZUS.DB"), {"Nummer", "KundenTyp"}), (QStringList{"A|1"}));
}

// The tours are filled from the customers, one row per tour in use.
TEST_F(BusinessPasses, ToursAreFilledFromTheCustomersTours)
{
    // Five customers but only two tours in use: 3 occurs twice and must give one row, while an
    // empty tour and tour 0 must give none.
    Fill(QStringLiteral("DKDZUS.DB"), {{{"Typ", 1}, {"Nummer", "K1"}, {"Tour", 3}},
                                       {{"Typ", 1}, {"Nummer", "K2"}, {"Tour", 7}},
                                       {{"Typ", 1}, {"Nummer", "K3"}, {"Tour", 3}},
                                       {{"Typ", 1}, {"Nummer", "K4"}},
                                       {{"Typ", 1}, {"Nummer", "K5"}, {"Tour", 0}}});
    // This old layout is spelled out with the number as its only field, so the description is what
    // the upgrade brings.
    TFieldDefs Old = Fields({{"Nummer", ftInteger}});
    // Tour 7 already exists in the old table and is also used by K2. The result must hold it once,
    // not twice.
    MakeOld(QStringLiteral("TOUREN.DB"), {}, {{{"Nummer", 7}}}, &Old);
    UpgradeToSchema(QStringLiteral("TOUREN.DB"));
    EXPECT_FALSE(Up->Failed);
    EXPECT_EQ(Values(QStringLiteral("TOUREN.DB"), {"Nummer", "Bezeichnung"}), (QStringList{"3|~", "7|~"}));
    // The count is that of the tours found among the customers, 2, and not the single row of the
    // old table.
    EXPECT_TRUE(Labels.contains(QStringLiteral("Touren-Upgrade mit 2 Datensätzen")));
}

// Only the upgrade that brings the planned-split flag widens the split: a
// line whose flag exists, even empty, keeps its entries as they are.
TEST_F(BusinessPasses, TheSplitIsWidenedOnlyByTheUpgradeThatBringsItsFlag)
{
    // Versand is missing only to make the pass run. The flag for the planned split is part of the
    // old layout and stays empty in this row, which is the case under test.
    MakeOld(QStringLiteral("BZEILEN.DB"), {"Versand"},
            {{{"RefNummer", 1}, {"Zeile", 1}, {"Liste", 0}, {"LNummer", "A1"}, {"TeSplit", Split(2)}}});
    UpgradeToSchema(QStringLiteral("BZEILEN.DB"));
    EXPECT_FALSE(Up->Failed);
    EXPECT_EQ(BlobSizes(QStringLiteral("BZEILEN.DB"), QStringLiteral("TeSplit")), QList<int>{136});
    // Versand filled with False proves that the pass did run over the line; without that, the
    // unchanged split would prove nothing. The flag itself remains null.
    EXPECT_EQ(Values(QStringLiteral("BZEILEN.DB"), {"Versand", "IstTeSplitGeplant"}), QStringList{"False|~"});
}

// The certificate's end is compared with the program's day, which tests and
// the users' clock setting fix, not with the machine's calendar.
TEST_F(BusinessPasses, TheSpecialFormFollowsTheCertificateByTheProgramsDay)
{
    // Half a day is added, so the program's time is noon. A certificate ending on 15.03.2004 has
    // no time of day and lies before noon of that date; it counts as running only if whole days
    // are compared.
    SetClockForTests(EncodeDate(2004, 3, 15) + 0.5);
    // By the machine's calendar all three certificates have long ended and every form would be 0.
    // On the fixed day K1 is still running, K2 ended the day before and K3 is on its last day.
    Fill(QStringLiteral("ADRESSEN.DB"),
         {{{"Typ", 1}, {"Nummer", "K1"}, {"TestatBis", QDate(2005, 1, 1)}, {"DruckAbfrage", false}},
          {{"Typ", 1}, {"Nummer", "K2"}, {"TestatBis", QDate(2004, 3, 14)}, {"DruckAbfrage", true}},
          {{"Typ", 1}, {"Nummer", "K3"}, {"TestatBis", QDate(2004, 3, 15)}, {"DruckAbfrage", true}}});
    MakeOld(QStringLiteral("DKDZUS.DB"), {"SonderForm"},
            {{{"Typ", 1}, {"Nummer", "K1"}}, {{"Typ", 1}, {"Nummer", "K2"}}, {{"Typ", 1}, {"Nummer", "K3"}}});
    UpgradeToSchema(QStringLiteral("DKDZUS.DB"));
    SetClockForTests(0);
    EXPECT_FALSE(Up->Failed);
    // K1 gets 2 because its DruckAbfrage is off, K3 gets 1 because it is on, and for K2 the ended
    // certificate decides, whatever DruckAbfrage says.
    EXPECT_EQ(Values(QStringLiteral("DKDZUS.DB"), {"Nummer", "SonderForm"}), (QStringList{"K1|2", "K2|0", "K3|1"}));
}

// The turnover and the metal bookings may be missing: their rules give way,
// the others apply.
TEST_F(BusinessPasses, MissingTurnoverOrBookingsLeaveTheOtherRulesWorking)
{
    StatisticsMonth(2026, 5);
    // The tables themselves are removed, not just their rows: a rule that looks up a stock or a
    // date must cope with a table that cannot be opened.
    Db.DeleteTable(QStringLiteral("ARTUMS.DB"));
    Db.DeleteTable(QStringLiteral("GTRBUCH.DB"));
    // Kenner 1 makes this a material, so the stock rule does apply to it. With no turnover to read
    // it falls back to 0, and Packing is still filled.
    MakeOld(QStringLiteral("ARTIKEL.DB"), {"LaborBestand", "Packing"},
            {{{"Liste", 0}, {"Nummer", "M1"}, {"Kenner", 1}}});
    UpgradeToSchema(QStringLiteral("ARTIKEL.DB"));
    EXPECT_EQ(Values(QStringLiteral("ARTIKEL.DB"), {"LaborBestand", "Packing"}), (QStringList{"0|False"}));
    // Going from 10 to 9 would earn a casting date from booking 7. Without the bookings the date
    // stays null, but the metal flag is set and order number "5" still becomes "202600000005".
    MakeOld(QStringLiteral("GTRZEIL.DB"), {"GussDatum", "IstEdelmetall"},
            {{{"Referenz", 7}, {"Auftrag", "5"}, {"GussGewicht", 10.0}, {"RohGewicht", 9.0}}});
    UpgradeToSchema(QStringLiteral("GTRZEIL.DB"));
    EXPECT_FALSE(Up->Failed);
    EXPECT_EQ(Values(QStringLiteral("GTRZEIL.DB"), {"Auftrag", "IstEdelmetall", "GussDatum"}),
              (QStringList{"202600000005|True|~"}));
}

// The order-number marker runs the voucher and metal-line passes although
// no field is new.
TEST_F(BusinessPasses, TheOrderNumberMarkerRewritesOrderNumbers)
{
    StatisticsMonth(2026, 5);
    // The file is left empty, so its presence in the program folder is all that the passes can go
    // by.
    QFile Marker(QDir(Tree.ProgramDir()).filePath(QStringLiteral("ANRUPD.TMP")));
    // Opening a file for writing does not create its folder, so the folder has to be there first.
    ASSERT_TRUE(QDir().mkpath(Tree.ProgramDir()));
    ASSERT_TRUE(Marker.open(QIODevice::WriteOnly));
    Marker.close();
    // No field is left out, so nothing but the marker can set off the pass for this table.
    MakeOld(QStringLiteral("BELEG.DB"), {},
            {{{"Kunde", "K1"}, {"RG_Nummer", "R1"}, {"AufNummer", "4711"}, {"Referenz", 1},
              {"BelegDatum", QDate(2004, 2, 1)}, {"AuftragErledigt", 1}}});
    UpgradeToSchema(QStringLiteral("BELEG.DB"));
    MakeOld(QStringLiteral("GTRZEIL.DB"), {}, {{{"Referenz", 1}, {"Auftrag", "4711"}}});
    UpgradeToSchema(QStringLiteral("GTRZEIL.DB"));
    // The same number "4711" ends up different in the two tables: the voucher takes the year 2004
    // from its own date, the metal line the year 2026 from the statistics month. AuftragErledigt
    // keeps its 1.
    EXPECT_EQ(Values(QStringLiteral("BELEG.DB"), {"AufNummer", "AuftragErledigt"}), (QStringList{"200400004711|1"}));
    EXPECT_EQ(Values(QStringLiteral("GTRZEIL.DB"), {"Auftrag"}), (QStringList{"202600004711"}));
}

}  // namespace
