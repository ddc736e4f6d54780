// The definitions against the schema's own counts and rules: a table dropped,
// a field mistyped or an index misread while writing them shows up here.
#include "core/CreateDB.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// Eight teeth per quadrant, 32 in all, with the upper jaw in the first 16 places. Tests below
// compute field positions from the index into this array, so its order matters as much as its
// content.
const int Teeth[] = {11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 25, 26, 27, 28,
                     31, 32, 33, 34, 35, 36, 37, 38, 41, 42, 43, 44, 45, 46, 47, 48};

// Field names are decoded as UTF-8 because some hold umlauts, such as Kostenträger; table names
// are read as Latin-1 elsewhere in these tests.
QStringList FieldNames(const TableDefinition& Definition)
{
    QStringList Names;
    for (const FieldDefinition& Field : Definition.Fields)
        Names.append(QString::fromUtf8(Field.Name));
    return Names;
}

// Throws on an unknown name instead of handing out a null pointer, so a renamed table ends the
// test with its name in the message. The result refers to the definition itself, not to a copy.
const TableDefinition& Definition(const char* Name)
{
    const TableDefinition* Found = FindTableDefinition(QString::fromLatin1(Name));
    if (Found == nullptr)
        throw std::runtime_error(std::string("no definition for ") + Name);
    return *Found;
}

TEST(CreateDBDefinitions, HoldTheStatedNumberOfFieldsOfEachType)
{
    // The maps are compared as a whole, so a type that is not listed here fails as an extra key. A
    // mistyped field shows as two wrong counts, one too high and one too low, while the sum stays
    // at 4062.
    const std::map<TFieldType, int> Expected = {
        {ftString, 849}, {ftSmallint, 518}, {ftInteger, 404}, {ftAutoInc, 71}, {ftFloat, 1432},
        {ftCurrency, 2},  {ftBoolean, 531},  {ftDate, 78},      {ftTime, 9},     {ftDateTime, 26},
        {ftMemo, 84},     {ftBlob, 42},      {ftGraphic, 15},   {ftParadoxOle, 1},
    };
    std::map<TFieldType, int> Counted;
    for (const TableDefinition& Table : TableDefinitions())
        for (const FieldDefinition& Field : Table.Fields)
            ++Counted[Field.DataType];
    EXPECT_EQ(Counted, Expected);
    EXPECT_EQ(TableDefinitions().size(), 197u);
}

TEST(CreateDBDefinitions, HoldTheStatedTablesAndFieldsOfEachDomain)
{
    struct DomainCount {
        SchemaDomain Domain;
        int Tables, Fields;
    };
    // The rows add up to 197 tables and 4062 fields, the totals the type counts above also reach.
    // A table moved to another domain therefore upsets two rows here but leaves the previous test
    // passing.
    const DomainCount Expected[] = {
        {SchemaDomain::PlanningCatalogue, 39, 454},
        {SchemaDomain::BookingsAndPlans, 18, 445},
        {SchemaDomain::VouchersAndOrders, 25, 315},
        {SchemaDomain::ArticlesAndPrices, 24, 280},
        {SchemaDomain::AddressesAndPatients, 13, 381},
        {SchemaDomain::ParametersUsersAndMail, 18, 520},
        {SchemaDomain::TurnoverStatistics, 8, 424},
        {SchemaDomain::CostAccounting, 21, 708},
        {SchemaDomain::CapacityCashReceivablesMetal, 31, 535},
    };
    for (const DomainCount& c : Expected) {
        SCOPED_TRACE(static_cast<int>(c.Domain));
        int Tables = 0, Fields = 0;
        for (const TableDefinition& Table : TableDefinitions())
            if (Table.Domain == c.Domain) {
                ++Tables;
                Fields += static_cast<int>(Table.Fields.size());
            }
        EXPECT_EQ(Tables, c.Tables);
        EXPECT_EQ(Fields, c.Fields);
    }
}

TEST(CreateDBDefinitions, AllButFourTablesHaveAPrimaryIndexOnTheirLeadingFields)
{
    QStringList WithoutIndex;
    int WithPrimary = 0;
    for (const TableDefinition& Table : TableDefinitions()) {
        SCOPED_TRACE(Table.Name);
        // Tables without indexes are collected and left out here, since taking the front of an
        // empty list would be undefined.
        if (Table.Indexes.empty()) {
            WithoutIndex.append(QString::fromLatin1(Table.Name));
            continue;
        }
        ++WithPrimary;
        // The primary index has to be the first entry; the test of the secondary indexes relies on
        // this when it skips one.
        const IndexDefinition& Primary = Table.Indexes.front();
        EXPECT_STREQ(Primary.Name, "");
        EXPECT_EQ(Primary.Options, TIndexOptions(ixPrimary | ixUnique));
        // The key must be a prefix of the field list in the same order. For BELEG.DB the key
        // Kunde;Typ;RG_Nummer;BelegSplit;AufNummer splits into five names, which must equal the
        // table's first five fields.
        const QStringList Key = QString::fromUtf8(Primary.Fields).split(QLatin1Char(';'));
        EXPECT_EQ(Key, FieldNames(Table).mid(0, Key.size()));
    }
    // Together with the four tables named below this makes up all 197.
    EXPECT_EQ(WithPrimary, 193);
    // Sorted so that the comparison does not depend on the order of the definitions.
    WithoutIndex.sort();
    EXPECT_EQ(WithoutIndex, (QStringList{QStringLiteral("DTEPRAEMIE.DB"), QStringLiteral("GEMEINKOSTEN.DB"),
                                         QStringLiteral("GESUMS.DB"), QStringLiteral("KPARAM.DB")}));
}

TEST(CreateDBDefinitions, SecondaryIndexesUseOneOfThreeOptionSetsOnExistingFields)
{
    const TIndexOptions CaseInsensitive = ixCaseInsensitive;
    const TIndexOptions Descending = ixDescending | ixCaseInsensitive;
    // Case-sensitive is the absence of options, so it cannot be tested as a flag, only by
    // comparing the whole set.
    const TIndexOptions CaseSensitive = 0;
    std::map<TIndexOptions, int> Counted;
    std::set<std::string> CaseSensitiveTables;
    for (const TableDefinition& Table : TableDefinitions()) {
        SCOPED_TRACE(Table.Name);
        const QStringList Fields = FieldNames(Table);
        // Skips the primary index. The offset falls back to 0 for the tables without indexes,
        // because cutting one element off an empty span is undefined.
        for (const IndexDefinition& Index : Table.Indexes.subspan(Table.Indexes.empty() ? 0 : 1)) {
            EXPECT_STRNE(Index.Name, "");
            // Counting by the complete option value means that a fourth combination would turn up
            // as an additional key and fail the comparison after the loop.
            ++Counted[Index.Options];
            if (Index.Options == CaseSensitive)
                CaseSensitiveTables.insert(Table.Name);
            for (const QString& Field : QString::fromUtf8(Index.Fields).split(QLatin1Char(';')))
                EXPECT_TRUE(Fields.contains(Field)) << Index.Name << " " << Field.toStdString();
        }
    }
    EXPECT_EQ(Counted, (std::map<TIndexOptions, int>{{CaseSensitive, 3}, {Descending, 16}, {CaseInsensitive, 218}}));
    // All three case-sensitive indexes belong to this one table.
    EXPECT_EQ(CaseSensitiveTables, std::set<std::string>{"GZSTRANSLATE.DB"});
}

TEST(CreateDBDefinitions, FieldNamesAreShortUniqueAndSizedByTheirType)
{
    for (const TableDefinition& Table : TableDefinitions()) {
        SCOPED_TRACE(Table.Name);
        // Fresh for each table, since names need to be unique only within their own table.
        std::set<QString> Seen;
        for (const FieldDefinition& Field : Table.Fields) {
            const QString Name = QString::fromUtf8(Field.Name);
            EXPECT_FALSE(Name.isEmpty());
            // The length is taken after decoding, so an umlaut counts as one character:
            // Kostenträger has 12, though its UTF-8 form takes 13 bytes.
            EXPECT_LE(Name.size(), 24) << Field.Name;
            // Names are compared in upper case, so two fields differing only in case count as
            // duplicates.
            EXPECT_TRUE(Seen.insert(Name.toUpper()).second) << Field.Name;
            if (Field.DataType == ftString)
                EXPECT_TRUE(Field.Size >= 1 && Field.Size <= 255) << Field.Name;
            else if (Field.DataType == ftMemo)
                EXPECT_TRUE(Field.Size >= 1 && Field.Size <= 240) << Field.Name;
            else
                EXPECT_EQ(Field.Size, 0) << Field.Name;
        }
    }
}

TEST(CreateDBDefinitions, TableNamesAreUniqueAndNoneHoldsAContainmentName)
{
    // Holding one would make the result depend on the order of the definitions.
    std::set<std::string> Seen;
    QStringList Contained;
    for (const TableDefinition& Table : TableDefinitions()) {
        EXPECT_TRUE(Seen.insert(Table.Name).second) << Table.Name;
        const QString Name = QString::fromLatin1(Table.Name);
        EXPECT_EQ(Name, Name.toUpper());
        EXPECT_TRUE(Name.endsWith(QLatin1String(".DB"))) << Table.Name;
        // These tables are found inside a longer name as well, as with L3GZSTEXTE.DB for
        // GZSTEXTE.DB, which is why their names must not occur in other definitions.
        if (Table.MatchesContained)
            Contained.append(Name);
    }
    Contained.sort();
    EXPECT_EQ(Contained, (QStringList{QStringLiteral("GZSMATGRU.DB"), QStringLiteral("GZSMATVOR.DB"),
                                      QStringLiteral("GZSPZEILEN.DB"), QStringLiteral("GZSTEXTE.DB")}));
    for (const TableDefinition& Table : TableDefinitions()) {
        for (const QString& Inner : Contained) {
            // Each of the four names contains itself, so its own definition is passed over.
            if (Inner == QLatin1String(Table.Name))
                continue;
            // A definition called XGZSTEXTE.DB, for example, would fail here, as a search for it
            // could also match GZSTEXTE.DB.
            EXPECT_FALSE(QString::fromLatin1(Table.Name).contains(Inner)) << Table.Name;
        }
    }
}

TEST(CreateDBDefinitions, ToothCrossHoldsItsFieldsInTheFixedOrder)
{
    // The list grows from these 2 fields by 32 teeth with 4 suffixes each to 130, by 8 jaw fields
    // to 138 and by 2 runs of 32 teeth to 202.
    QStringList Expected{QStringLiteral("Buchung"), QStringLiteral("PlanungNr")};
    for (int Tooth : Teeth)
        for (const char* Suffix : {"1", "2", "3", "b"})
            Expected.append(QString::number(Tooth) + QLatin1String(Suffix));
    for (const char* Jaw : {"OK1", "OK2", "OK3", "OKB", "UK1", "UK2", "UK3", "UKB"})
        Expected.append(QLatin1String(Jaw));
    // Here the suffix is the outer loop: all teeth with p come first, then all with pb, whereas
    // the first block keeps the four fields of a tooth together.
    for (const char* Suffix : {"p", "pb"})
        for (int Tooth : Teeth)
            Expected.append(QString::number(Tooth) + QLatin1String(Suffix));

    const TableDefinition& Kreuz = Definition("GZSKREUZ.DB");
    // Checks the list built above, not the definition, so a slip in these loops is not mistaken
    // for a wrong schema.
    ASSERT_EQ(Expected.size(), 202);
    EXPECT_EQ(FieldNames(Kreuz), Expected);
    // The two leading fields are not part of the tooth grid and are left out of the type and size
    // check.
    for (const FieldDefinition& Field : Kreuz.Fields.subspan(2)) {
        EXPECT_EQ(Field.DataType, ftString) << Field.Name;
        EXPECT_EQ(Field.Size, 4) << Field.Name;
    }
}

TEST(CreateDBDefinitions, ToothFlagsRunInToothOrder)
{
    struct ToothRun {
        const char* Table;
        const char* Prefix;
        int First;  // position of the flag of tooth 11
    };
    const ToothRun Runs[] = {
        {"GZSJUMBO.DB", "Zahn", 6},     {"GZSJUMBO.DB", "KpZahn", 42},
        {"GZSJUMZEIL.DB", "Zahn", 10},  {"ZAGZSJUMZEIL.DB", "Zahn", 10},
    };
    for (const ToothRun& Run : Runs) {
        SCOPED_TRACE(std::string(Run.Table) + " " + Run.Prefix);
        const TableDefinition& Table = Definition(Run.Table);
        for (int i = 0; i < 32; ++i) {
            // For the first run, tooth 21 has i = 8 and so sits at position 14 under the name
            // Zahn21. The run fills positions 6 to 37.
            const FieldDefinition& Field = Table.Fields[static_cast<size_t>(Run.First + i)];
            EXPECT_EQ(QString::fromUtf8(Field.Name), QLatin1String(Run.Prefix) + QString::number(Teeth[i]));
            EXPECT_EQ(Field.DataType, ftBoolean);
        }
    }
}

TEST(CreateDBDefinitions, StandardCareFindingsHoldTwoCodesPerUpperTooth)
{
    const QStringList Names = FieldNames(Definition("GZSRV.DB"));
    // Eleven leading fields and two for each of the 16 upper teeth make 43.
    ASSERT_EQ(Names.size(), 43);
    for (int i = 0; i < 16; ++i) {
        // Tooth 11 takes positions 11 and 12, and tooth 28, with i = 15, takes 41 and 42, the last
        // two fields of the table.
        EXPECT_EQ(Names[11 + 2 * i], QString::number(Teeth[i]) + QLatin1Char('b'));
        EXPECT_EQ(Names[12 + 2 * i], QString::number(Teeth[i]) + QLatin1Char('r'));
    }
}

TEST(CreateDBDefinitions, PracticeArticlesShareTheFirst46FieldsAndTheIndexesOfTheLaboratorys)
{
    const TableDefinition& Labor = Definition("ARTIKEL.DB");
    const TableDefinition& Praxis = Definition("ZAARTIKEL.DB");
    for (size_t i = 0; i < 46; ++i) {
        EXPECT_STREQ(Praxis.Fields[i].Name, Labor.Fields[i].Name);
        EXPECT_EQ(Praxis.Fields[i].DataType, Labor.Fields[i].DataType);
        EXPECT_EQ(Praxis.Fields[i].Size, Labor.Fields[i].Size);
    }
    // The next field must differ, which makes 46 the exact length of the shared part and not just
    // a lower bound.
    EXPECT_STRNE(Praxis.Fields[46].Name, Labor.Fields[46].Name);
    // Has to stop the test on a mismatch, because the loop below uses one table's count to index
    // both.
    ASSERT_EQ(Praxis.Indexes.size(), Labor.Indexes.size());
    for (size_t i = 0; i < Labor.Indexes.size(); ++i) {
        EXPECT_STREQ(Praxis.Indexes[i].Name, Labor.Indexes[i].Name);
        EXPECT_STREQ(Praxis.Indexes[i].Fields, Labor.Indexes[i].Fields);
        EXPECT_EQ(Praxis.Indexes[i].Options, Labor.Indexes[i].Options);
    }
}

// Two of these counts are written out in other tests too: the 202 of GZSKREUZ.DB in the tooth
// cross test and the 107 of BELEG.DB in the lookup tests. A new field in either table has to be
// carried over there.
TEST(CreateDBDefinitions, SingleTablesHoldTheirStatedFieldCounts)
{
    // Counts the tables' own descriptions single out.
    const std::pair<const char*, int> Cases[] = {
        {"DPARAM.DB", 255}, {"DUSR.DB", 132}, {"GZSKREUZ.DB", 202}, {"DTEKOSTEN.DB", 195},
        {"DTEUMS.DB", 199}, {"DKDZUS.DB", 161}, {"BELEG.DB", 107},  {"GZSBILDER.DB", 52},
    };
    for (const auto& [Table, Count] : Cases)
        EXPECT_EQ(Definition(Table).Fields.size(), static_cast<size_t>(Count)) << Table;
}

}  // namespace
