// Finding a table's definition by name, filling a table object with it, and
// the list of tables the repair offers.
#include "core/CreateDB.h"
#include "core/TSettings.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"

#include <gtest/gtest.h>

namespace {

// Row only labels the case in failure messages; the lookup itself gets TableName.
struct LookupCase {
    const char* Row;
    const char* TableName;
    const char* Expected;  // nullptr: no definition
};

const LookupCase LookupCases[] = {
    {"upper case", "GZSJUMSYM.DB", "GZSJUMSYM.DB"},
    {"lower case", "gzsjumsym.db", "GZSJUMSYM.DB"},
    {"screens' spelling", "GZSJumSym.DB", "GZSJUMSYM.DB"},
    {"mixed case", "gZsJuMsYm.dB", "GZSJUMSYM.DB"},
    {"voucher screens' spelling", "beleg.db", "BELEG.DB"},
    {"third language text table", "L3GZSTEXTE.DB", "GZSTEXTE.DB"},
    {"ninth language text table in lower case", "l9gzstexte.db", "GZSTEXTE.DB"},
    // The four containment matches take any name around them, not only "L<k>".
    {"text table inside a longer name", "ALTGZSTEXTE.DB.BAK", "GZSTEXTE.DB"},
    {"fee lines inside a longer name", "L1GZSPZEILEN.DB", "GZSPZEILEN.DB"},
    {"material groups inside a longer name", "XGZSMATGRU.DB", "GZSMATGRU.DB"},
    {"material presets inside a longer name", "XGZSMATVOR.DB", "GZSMATVOR.DB"},
    // Every other definition needs the whole name.
    {"prefix on a whole-name table", "L3GZSJUMSYM.DB", nullptr},
    {"voucher lines are not fee lines", "GZSBZEILEN.DB", "GZSBZEILEN.DB"},
    {"name without extension", "GZSJUMSYM", nullptr},
    {"text table without extension", "GZSTEXTE", nullptr},
    {"other extension", "BELEG.DBF", nullptr},
    {"lock table is not in the schema", "007Ex.db", nullptr},
    {"empty name", "", nullptr},
    {"unlisted table still has a definition", "GZSPLANREFPOS.DB", "GZSPLANREFPOS.DB"},
};

TEST(CreateDBLookup, FindsTheDefinitionByTheMatchingRule)
{
    for (const LookupCase& c : LookupCases) {
        SCOPED_TRACE(c.Row);
        const TableDefinition* Found = FindTableDefinition(QString::fromLatin1(c.TableName));
        // The streamed name is evaluated only when the comparison fails, and Found is then not
        // null. The middle branch catches the opposite case, a definition that should exist but
        // was not found, before its name is read.
        if (c.Expected == nullptr)
            EXPECT_EQ(Found, nullptr) << Found->Name;
        else if (Found == nullptr)
            ADD_FAILURE() << "no definition";
        else
            EXPECT_STREQ(Found->Name, c.Expected);
    }
}

TEST(CreateDBLookup, FillingReplacesDatabaseFieldsAndIndexesWithTheDefinition)
{
    // The object starts with a foreign database name, field and index, so that the test can tell
    // replacing from adding.
    QString DatabaseName = QStringLiteral("VozevaRaved");
    TFieldDefs Fields;
    Fields.Add(QStringLiteral("Alt"), ftFloat);
    TIndexDefs Indexes;
    Indexes.Add(QStringLiteral("Alt."), QStringLiteral("Alt"), ixCaseInsensitive);

    ASSERT_TRUE(FillTableStructure(QStringLiteral("GZSGruppe.db"), DatabaseName, Fields, Indexes));

    EXPECT_EQ(DatabaseName, QStringLiteral("Daruze"));
    TFieldDefs ExpectedFields;
    ExpectedFields.Add(QStringLiteral("Counter"), ftInteger);
    ExpectedFields.Add(QStringLiteral("Position"), ftInteger);
    ExpectedFields.Add(QStringLiteral("Bezeichnung"), ftString, 16);
    ExpectedFields.Add(QStringLiteral("Beschreibung"), ftString, 40);
    ExpectedFields.Add(QStringLiteral("Bild"), ftGraphic);
    ExpectedFields.Add(QStringLiteral("PhotoBild"), ftGraphic);
    ExpectedFields.Add(QStringLiteral("ImportWahlJeZahn"), ftInteger);
    // The whole lists are compared, so a leftover Alt field would fail just like a missing or
    // reordered one.
    EXPECT_TRUE(Fields == ExpectedFields);
    TIndexDefs ExpectedIndexes;
    ExpectedIndexes.Add(QString(), QStringLiteral("Counter"), ixPrimary | ixUnique);
    ExpectedIndexes.Add(QStringLiteral(".Position"), QStringLiteral("Position;Bezeichnung"), ixCaseInsensitive);
    EXPECT_TRUE(Indexes == ExpectedIndexes);
}

TEST(CreateDBLookup, UnknownNameLeavesTheObjectAsItWas)
{
    QString DatabaseName = QStringLiteral("VozevaRaved");
    TFieldDefs Fields;
    TIndexDefs Indexes;
    // Fills the object with a known table first, so that the failing call below has something it
    // could destroy.
    ASSERT_TRUE(FillTableStructure(QStringLiteral("BELEG.DB"), DatabaseName, Fields, Indexes));
    // The successful call has set the name to Daruze, so it is changed again; otherwise an
    // unwanted write of that same name would go unnoticed.
    DatabaseName = QStringLiteral("VozevaRaved");
    const TFieldDefs FieldsBefore = Fields;
    const TIndexDefs IndexesBefore = Indexes;

    EXPECT_FALSE(FillTableStructure(QStringLiteral("UNBEKANNT.DB"), DatabaseName, Fields, Indexes));

    EXPECT_EQ(DatabaseName, QStringLiteral("VozevaRaved"));
    EXPECT_TRUE(Fields == FieldsBefore);
    EXPECT_TRUE(Indexes == IndexesBefore);
    // The field count of BELEG.DB. It shows that the equal lists above were really filled, not two
    // empty ones.
    EXPECT_EQ(Fields.Count(), 107);
}

TEST(CreateDBLookup, UnknownNameOnAnEmptyObjectLeavesNoFieldsForTheRepairToSee)
{
    QString DatabaseName;
    TFieldDefs Fields;
    TIndexDefs Indexes;
    // The name lacks its extension, so no definition matches. The empty field list is then the
    // sign that nothing was filled in.
    EXPECT_FALSE(FillTableStructure(QStringLiteral("GZSJUMSYM"), DatabaseName, Fields, Indexes));
    EXPECT_TRUE(DatabaseName.isEmpty());
    EXPECT_EQ(Fields.Count(), 0);
    EXPECT_EQ(Indexes.Count(), 0);
}

// Field names are fixed text, and the comparison respects case. Spellings such as JRaklaMat, the
// capitals of KUNDENNUMMER, hyphens, umlauts and the purely numeric 111 have to stay exactly as
// they are.
TEST(CreateDBLookup, NamesKeepTheirLettersAndCase)
{
    struct NameCase {
        const char* Table;
        const char* Field;  // UTF-8
        // Counted from 0: in GZSKREUZ.DB the field 111, tooth 11 with suffix 1, follows Buchung
        // and PlanungNr and so has position 2.
        int Position;
    };
    const NameCase Cases[] = {
        {"BUCHUNG.DB", "Buchungs-Nr", 0},  {"GZSSYMBOLE.DB", "Kostenträger", 3},
        {"ARTIKU.DB", "RückgabeDatum", 6}, {"GZSKREUZ.DB", "111", 2},
        {"GESUMS.DB", "JRaklaMat", 27},    {"DKDUMS.DB", "Type", 0},
        {"REBU.DB", "KUNDENNUMMER", 1},    {"DPARAM.DB", "OK-UKTrennung", 32},
    };
    for (const NameCase& c : Cases) {
        SCOPED_TRACE(c.Table);
        QString DatabaseName;
        TFieldDefs Fields;
        TIndexDefs Indexes;
        ASSERT_TRUE(FillTableStructure(QString::fromLatin1(c.Table), DatabaseName, Fields, Indexes));
        EXPECT_EQ(Fields[c.Position].Name, QString::fromUtf8(c.Field));
    }
}

// Dots and ampersands belong to the index names. Options belong to the single index, not to its
// table: in GZSTRANSLATE.DB, .Export has none while .ExportQB ignores case.
TEST(CreateDBLookup, IndexesCarryTheirNamesAndOptionSets)
{
    struct IndexCase {
        const char* Table;
        const char* Index;
        const char* Fields;
        TIndexOptions Options;
    };
    const IndexCase Cases[] = {
        {"GZSJUMSYM.DB", ".Planung", "Planung", ixCaseInsensitive},
        {"ADRESSEN.DB", "Name.", "Typ;Name", ixCaseInsensitive},
        {"BEHANDLER.DB", "&Behandler", "NummerBehandler", ixCaseInsensitive},
        {"BELEG.DB", "Beleg-Datum", "Kunde;Typ;AuftragErledigt;BelegDatum;RG_Nummer;AufNummer",
         ixDescending | ixCaseInsensitive},
        {"CHARGEN.DB", "DatumAb.", "Material;Datum;Counter", ixDescending | ixCaseInsensitive},
        {"GZSTRANSLATE.DB", ".Export", "Export;DSdefault", 0},
        {"GZSTRANSLATE.DB", ".ExportQB", "Export;AufBefund;DSdefault;Counter", ixCaseInsensitive},
        {"BELEG.DB", "", "Kunde;Typ;RG_Nummer;BelegSplit;AufNummer", ixPrimary | ixUnique},
    };
    for (const IndexCase& c : Cases) {
        SCOPED_TRACE(std::string(c.Table) + " " + c.Index);
        QString DatabaseName;
        TFieldDefs Fields;
        TIndexDefs Indexes;
        ASSERT_TRUE(FillTableStructure(QString::fromLatin1(c.Table), DatabaseName, Fields, Indexes));
        const int At = Indexes.IndexOf(QString::fromLatin1(c.Index));
        // A negative position must end the test here, since it is used as a subscript right below.
        ASSERT_GE(At, 0);
        EXPECT_EQ(Indexes[At].Fields, QString::fromLatin1(c.Fields));
        EXPECT_EQ(Indexes[At].Options, c.Options);
    }
}

struct LanguageCase {
    const char* Row;
    int Languages;
    int ExpectedLanguageTables;
};

TEST(CreateDBTableList, AddsALanguageTableForEachFurtherLanguageUpToTen)
{
    // The first language uses GZSTEXTE.DB itself, so n languages add n - 1 tables. Beyond ten the
    // list is not cut to nine; no language table is added at all.
    const LanguageCase Cases[] = {
        {"none", 0, 0}, {"one", 1, 0}, {"two", 2, 1}, {"ten", 10, 9}, {"eleven", 11, 0}, {"twenty", 20, 0},
    };
    for (const LanguageCase& c : Cases) {
        SCOPED_TRACE(c.Row);
        QStringList Languages;
        for (int i = 0; i < c.Languages; ++i)
            Languages.append(QStringLiteral("Sprache %1").arg(i));
        // An entry from before the call, which must be gone afterwards: the list is rebuilt, not
        // extended.
        QStringList List{QStringLiteral("ALT.DB")};

        FillTableNameList(List, Languages);

        // Ten languages give 196 + 9 = 205 names. A wrong size ends the test before the positions
        // below are read.
        ASSERT_EQ(List.size(), 196 + c.ExpectedLanguageTables);
        EXPECT_FALSE(List.contains(QStringLiteral("ALT.DB")));
        const qsizetype Texte = List.indexOf(QStringLiteral("GZSTEXTE.DB"));
        ASSERT_GE(Texte, 0);
        // The language tables stand directly behind GZSTEXTE.DB in ascending order. With two
        // languages, L1GZSTEXTE.DB is one place after it and GZSTRANSLATE.DB two.
        for (int k = 1; k <= c.ExpectedLanguageTables; ++k)
            EXPECT_EQ(List[Texte + k], QStringLiteral("L%1GZSTEXTE.DB").arg(k));
        EXPECT_EQ(List[Texte + c.ExpectedLanguageTables + 1], QStringLiteral("GZSTRANSLATE.DB"));
    }
}

TEST(CreateDBTableList, ListsEveryDefinitionButTheUnlistedOneInTheRepairsOrder)
{
    QStringList List;
    FillTableNameList(List, {});

    EXPECT_EQ(List.first(), QStringLiteral("ABRDEFS.DB"));
    EXPECT_EQ(List[9], QStringLiteral("ZAARTIKEL.DB"));  // the practice articles follow ARTIKEL.DB
    EXPECT_EQ(List.last(), QStringLiteral("GZSPLANREF.DB"));
    EXPECT_FALSE(List.contains(QStringLiteral("GZSPLANREFPOS.DB")));
    // Returns how many entries it removed, so 0 means the names were unique.
    EXPECT_EQ(List.removeDuplicates(), 0);
    QStringList Defined;
    for (const TableDefinition& Definition : TableDefinitions())
        Defined.append(QString::fromLatin1(Definition.Name));
    for (const QString& Name : List)
        EXPECT_TRUE(Defined.contains(Name)) << Name.toStdString();
    // With no duplicates and every name defined, being exactly one shorter proves that
    // GZSPLANREFPOS.DB is the only definition not listed.
    EXPECT_EQ(Defined.size(), List.size() + 1);
}

}  // namespace

namespace {

// Covers the form that takes a table object: the definition is chosen by the table's own name, in
// any case, and database name, table type and fields are then set together or not at all.
TEST(SetTableStructure, GivesAClosedTableItsLayoutOrLeavesItAlone)
{
    TSession Session;
    TTable Table(&Session);
    Table.SetDatabaseName(QStringLiteral("VozevaRaved"));
    Table.SetTableName(QStringLiteral("gzsJumSym.db"));
    SetTableStructure(Table);
    EXPECT_EQ(Table.DatabaseName(), QStringLiteral("Daruze"));
    EXPECT_EQ(Table.TableType, ttParadox);
    // The expected count is read from the definition, so this line holds when the table gains a
    // field.
    EXPECT_EQ(Table.FieldDefs.Count(), static_cast<int>(FindTableDefinition(QStringLiteral("GZSJUMSYM.DB"))->Fields.size()));

    TTable Unknown(&Session);
    Unknown.SetDatabaseName(QStringLiteral("DuzozeZevu"));
    Unknown.SetTableName(QStringLiteral("GZSJUMSYM"));  // without ".DB" no definition matches
    // A field of its own makes it visible that the unmatched table keeps what it had, besides its
    // database name and default type.
    Unknown.FieldDefs.Add(QStringLiteral("Eigen"), ftInteger);
    SetTableStructure(Unknown);
    EXPECT_EQ(Unknown.DatabaseName(), QStringLiteral("DuzozeZevu"));
    EXPECT_EQ(Unknown.TableType, ttDefault);
    EXPECT_EQ(Unknown.FieldDefs.Count(), 1);
}

TEST(FillTableNameList, TheOneArgumentFormReadsTheSettingsLanguages)
{
    // The one-argument form reads the shared Settings, so they are reset here and again at the
    // end; languages left behind would change the list for later callers.
    ResetSettings();
    QStringList List;
    FillTableNameList(List);
    EXPECT_EQ(List.size(), 196);
    Settings.PatientLanguages = QStringList{QStringLiteral("Deutsch=0"), QStringLiteral("English=0"),
                                            QStringLiteral("Türkçe=162")};
    // Uses the same list again: three languages add two tables, giving 196 + 2 = 198, and the 196
    // names from the first call are replaced.
    FillTableNameList(List);
    EXPECT_EQ(List.size(), 198);
    // L1GZSTEXTE.DB takes the place directly after GZSTEXTE.DB, so the table of the third language
    // is two places on. The names carry the language's position, not its text.
    EXPECT_EQ(List.at(List.indexOf(QStringLiteral("GZSTEXTE.DB")) + 2), QStringLiteral("L2GZSTEXTE.DB"));
    ResetSettings();
}

}  // namespace
