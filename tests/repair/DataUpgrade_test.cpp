// The data upgrade of one table: what a difference between the file and its
// definition leads to, the copies that keep the rows, and the old table left
// whole whenever a rebuild cannot finish.
#include "tests/repair/UpgradeFixture.h"

#include "core/CreateDB.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "platform/engine/TField.h"
#include "platform/imaging/Graphic.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"
#include "platform/engine/paradox/ParadoxImport.h"
#include "tests/support/ParadoxWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The table for tests that bring layouts of their own. The child process at the end uses the same
// name, so that it and its parent test work on the same table in the data directory.
const QString Probe = QStringLiteral("PROBE.DB");

// Builds index definitions with a single unnamed primary index. Several key fields are given in
// one string, separated by semicolons, as in "Buchungs-Nr;Bild-Nr".
TIndexDefs Primary(const QString& Fields)
{
    TIndexDefs I;
    I.Add(QString(), Fields, ixPrimary | ixUnique);
    return I;
}

// The usual course of a test is that Make lays down a table in some old layout, Up or
// UpgradeToSchema upgrades it, and Values, Statuses and Labels show what came of it.
class DataUpgrade : public UpgradeTest {};

// The four ways a field can differ, each on a table of three rows: the table
// is rebuilt, values follow their names, and only a field the file lacks is
// new (a grown or retyped field is not, so no pass runs for it).
TEST_F(DataUpgrade, FieldsMovedGrownRetypedOrMissingRebuildTheTableAndKeepValuesByName)
{
    const TFieldDefs Old = Fields({{"Nr", ftInteger}, {"Name", ftString, 20}, {"Menge", ftSmallint}});
    // Row 2 has no Menge and row 3 no Name. Values shows null as "~", so the expectations also
    // catch a null that turns into 0 or an empty text during the copy.
    const std::vector<QVariantList> Rows{{1, "Müller", 5}, {2, "Öztürk", QVariant()}, {3, QVariant(), 7}};
    struct Case {
        const char* Label;
        TFieldDefs Target;
        QStringList NewFields;
        QStringList Expected;  // Nr|Name|Menge
    } Cases[] = {
        {"moved", Fields({{"Menge", ftSmallint}, {"Nr", ftInteger}, {"Name", ftString, 20}}), {},
         {"1|Müller|5", "2|Öztürk|~", "3|~|7"}},
        {"grown", Fields({{"Nr", ftInteger}, {"Name", ftString, 40}, {"Menge", ftSmallint}}), {},
         {"1|Müller|5", "2|Öztürk|~", "3|~|7"}},
        {"retyped", Fields({{"Nr", ftInteger}, {"Name", ftString, 20}, {"Menge", ftInteger}}), {},
         {"1|Müller|5", "2|Öztürk|~", "3|~|7"}},
        {"missing", Fields({{"Nr", ftInteger}, {"Name", ftString, 20}, {"Menge", ftSmallint}, {"Preis", ftFloat}}),
         {"Preis"}, {"1|Müller|5|~", "2|Öztürk|~|~", "3|~|7|~"}},
    };
    for (const Case& C : Cases) {
        // Each case lays the old table down again, because the case before it has left the table
        // in its own target layout.
        Make(Probe, Old, Primary("Nr"), Rows);
        Up->UpgradeTableData(Probe, C.Target, Primary("Nr"));
        EXPECT_FALSE(Up->Failed) << C.Label;
        const TTableDefinition After = Db.TableDefinition(Probe);
        EXPECT_EQ(After.Fields, C.Target) << C.Label;
        EXPECT_EQ(Up->NewFields, C.NewFields) << C.Label;
        // The fields are read in this fixed order whatever the target's order is. In the "moved"
        // case Menge comes first in the file, yet the row must still read 1|Müller|5, which proves
        // that values followed names and not positions.
        QStringList Names{"Nr", "Name", "Menge"};
        if (!C.NewFields.isEmpty())
            Names << "Preis";
        EXPECT_EQ(Values(Probe, Names), C.Expected) << C.Label;
        // The rebuild fills a second table under this name and swaps it in at the end, so after a
        // success nothing may be left under it.
        EXPECT_FALSE(Db.TableExists(TDataUpgrade::NewTableName(Probe))) << C.Label;
        // The text speaks of new fields in all four cases, also where NewFields is empty: it
        // stands for any difference in the fields.
        EXPECT_TRUE(Statuses.last().endsWith(QStringLiteral(" [neue Felder werden aktualisiert]"))) << C.Label;
    }
}

// Compare works on definitions alone, so no table is needed. It answers three separate questions:
// whether the fields differ, whether the indexes differ, and which fields of the definition the
// file lacks.
TEST_F(DataUpgrade, ComparisonFollowsNamesBySizeTypeAndIndexOptions)
{
    const TFieldDefs Def = Fields({{"A", ftInteger}, {"B", ftString, 10}, {"C", ftDate}});
    TIndexDefs Idx = Primary("A");
    Idx.Add("ByB", "B;A", ixCaseInsensitive);
    // Physical and PhysicalIndexes are what the file has. Fields, Indexes and New are the expected
    // answers when these are held against Def and Idx.
    struct Case {
        const char* Label;
        TFieldDefs Physical;
        TIndexDefs PhysicalIndexes;
        bool Fields, Indexes;
        QStringList New;
    };
    // The same index name and field list as in Idx, but without the option. The next set keeps the
    // option and shortens the list, so each part of an index is varied alone.
    TIndexDefs OtherOptions = Primary("A");
    OtherOptions.Add("ByB", "B;A", 0);
    TIndexDefs OtherList = Primary("A");
    OtherList.Add("ByB", "B", ixCaseInsensitive);
    // "name case" shows two different rules: "a" against "A" makes the layouts differ, but A is
    // not new, so the search for missing fields ignores case. In "renamed", X is no partner for B,
    // so B counts as new. In "retyped", C is found by name and therefore is not new, although its
    // type differs.
    const Case Cases[] = {
        {"same", Def, Idx, false, false, {}},
        {"name case", Fields({{"a", ftInteger}, {"B", ftString, 10}, {"C", ftDate}}), Idx, true, false, {}},
        {"two missing", Fields({{"A", ftInteger}}), Idx, true, false, {"B", "C"}},
        {"renamed", Fields({{"A", ftInteger}, {"X", ftString, 10}, {"C", ftDate}}), Idx, true, false, {"B"}},
        {"retyped", Fields({{"A", ftInteger}, {"B", ftString, 10}, {"C", ftDateTime}}), Idx, true, false, {}},
        {"index options", Def, OtherOptions, false, true, {}},
        {"index fields", Def, OtherList, false, true, {}},
        {"index missing", Def, Primary("A"), false, true, {}},
    };
    for (const Case& C : Cases) {
        const TFieldComparison R = TDataUpgrade::Compare(C.Physical, C.PhysicalIndexes, Def, Idx);
        EXPECT_EQ(R.FieldsDiffer, C.Fields) << C.Label;
        EXPECT_EQ(R.IndexesDiffer, C.Indexes) << C.Label;
        EXPECT_EQ(R.NewFields, C.New) << C.Label;
    }
    // Having no index on either side is agreement, not a missing index.
    EXPECT_FALSE(TDataUpgrade::Compare(Def, TIndexDefs(), Def, TIndexDefs()).IndexesDiffer);
}

// The same table is upgraded three times: first only its indexes differ, then only its file level,
// then nothing. The status texts show which of these the upgrade took for the cause.
TEST_F(DataUpgrade, OtherIndexOptionsRebuildOnlyTheIndexesAndLevelFiveOnlyTheFile)
{
    TFieldDefs F;
    TIndexDefs I;
    Schema(QStringLiteral("ARTIKEL.DB"), F, I);
    FillArticles(Tree.DataDir(), 4);
    const QStringList Before = Rows(QStringLiteral("ARTIKEL.DB"));
    // The same fields, a secondary index without its options.
    TIndexDefs Changed;
    // The primary index keeps its options and the others lose theirs, so the field lists agree and
    // only the options differ.
    for (const TIndexDef& X : I)
        Changed.Add(X.Name, X.Fields, (X.Options & ixPrimary) ? X.Options : 0);
    // Guards the test itself: if no secondary index in the schema had options, the two sets would
    // be equal and there would be nothing to rebuild.
    ASSERT_FALSE(Changed == I);
    TTable Source(&Session);
    Make(QStringLiteral("ARTIKEL_ALT.DB"), F, Changed, {});
    {
        // The block ends the use of both tables before SwapTable puts one in the place of the
        // other.
        TTable Old(&Session), New(&Session);
        Old.SetDatabaseName(Db.DatabaseName());
        Old.SetTableName(QStringLiteral("ARTIKEL.DB"));
        New.SetDatabaseName(Db.DatabaseName());
        New.SetTableName(QStringLiteral("ARTIKEL_ALT.DB"));
        Old.Open();
        New.Open();
        New.BatchMove(Old, bmStopAtFirstError);
    }
    // ARTIKEL.DB now holds the same four articles as before, but with the altered indexes.
    Db.SwapTable(QStringLiteral("ARTIKEL_ALT.DB"), QStringLiteral("ARTIKEL.DB"));
    ASSERT_FALSE(Db.TableDefinition(QStringLiteral("ARTIKEL.DB")).Indexes == I);

    // The check run has put the table name in the status line.
    Up->Status = QStringLiteral("ARTIKEL.DB");
    Up->UpgradeTableData(QStringLiteral("ARTIKEL.DB"), F, I);
    EXPECT_EQ(Db.TableDefinition(QStringLiteral("ARTIKEL.DB")).Indexes, I);
    EXPECT_EQ(Rows(QStringLiteral("ARTIKEL.DB")), Before);
    EXPECT_EQ(Statuses.value(0), QStringLiteral("ARTIKEL.DB [Indizies werden aktualisiert]"));
    // A rebuild for the indexes alone must not announce new fields.
    EXPECT_FALSE(Statuses.join("\n").contains(QStringLiteral("neue Felder")));

    Statuses.clear();
    // Fields and indexes match again by now, so the file level is the only remaining difference.
    Db.SetTableLevel(QStringLiteral("ARTIKEL.DB"), 5);
    Up->Status = QStringLiteral("ARTIKEL.DB");
    Up->UpgradeTableData(QStringLiteral("ARTIKEL.DB"), F, I);
    EXPECT_EQ(Db.TableDefinition(QStringLiteral("ARTIKEL.DB")).TableLevel, 7);
    EXPECT_EQ(Rows(QStringLiteral("ARTIKEL.DB")), Before);
    // The whole list is compared, so an additional index or field message would fail here.
    EXPECT_EQ(Statuses, QStringList{QStringLiteral("ARTIKEL.DB [Upgrade auf Datei-Version 7 wird durchgeführt]")})
        << Statuses.join("\n").toStdString();

    // Nothing differs any more: nothing happens.
    Statuses.clear();
    Up->UpgradeTableData(QStringLiteral("ARTIKEL.DB"), F, I);
    EXPECT_TRUE(Statuses.isEmpty());
}

// Each table is deleted first, so the upgrade takes the path for a missing table and has to fill
// in the start rows itself.
TEST_F(DataUpgrade, MissingTablesAreCreatedWithTheirDefaultRows)
{
    // Entries 0 and 9 are the first and last of the ten list names. They become the rows with
    // Counter 0 and 9, which shows that a name goes to the row of its own index.
    Settings.PraxisListenNamen[0] = QStringLiteral("Privatliste");
    Settings.PraxisListenNamen[9] = QStringLiteral("Liste Neun");
    for (const char* T : {"ZAPREISLISTEN.DB", "ABRDEFS.DB", "TERDEFS.DB", "R_PARAM.DB"})
        Db.DeleteTable(QString::fromLatin1(T));
    for (const char* T : {"ZAPREISLISTEN.DB", "ABRDEFS.DB", "TERDEFS.DB", "R_PARAM.DB"})
        UpgradeToSchema(QString::fromLatin1(T));
    const QStringList Lists = Values(QStringLiteral("ZAPREISLISTEN.DB"), {"Counter", "Bezeichnung", "Privat"});
    ASSERT_EQ(Lists.size(), 10);
    // Only the first and last rows are compared: list 0 is marked private and list 9 is not.
    EXPECT_EQ(Lists.first(), QStringLiteral("0|Privatliste|True"));
    EXPECT_EQ(Lists.last(), QStringLiteral("9|Liste Neun|False"));
    EXPECT_TRUE(Labels.contains(QStringLiteral("Praxis-Preislisten-Upgrade mit 10 Datensätzen")));
    EXPECT_EQ(Values(QStringLiteral("ABRDEFS.DB"), {"Abrechnungsart", "Beschreibung"}),
              (QStringList{"0|Sonstiges", "1|Abrech. 1", "2|Abrech. 2", "3|Abrech. 3", "4|Abrech. 4", "5|Abrech. 5"}));
    // Besides the number of rows, two entries are checked that lie outside an ordinary count from
    // 1: -1 and 99.
    const QStringList Dates = Values(QStringLiteral("TERDEFS.DB"), {"Einprobe", "Beschreibung"});
    EXPECT_EQ(Dates.size(), 8);
    EXPECT_TRUE(Dates.contains(QStringLiteral("-1|Auftrags-Eingang")));
    EXPECT_TRUE(Dates.contains(QStringLiteral("99|Auslieferung")));
    EXPECT_EQ(Values(QStringLiteral("R_PARAM.DB"), {"MandantNr", "VZinssatz", "VZinsenAbStufe", "MahnGrenze",
                                                    "AnwaltsListeAb", "DruckAnzahl", "DruckMahnliste"}),
              QStringList{QStringLiteral("01|5|3|10|5|1|True")});
}

// Legend pictures of saved plans survive every check; a legend table of
// another layout is made anew.
TEST_F(DataUpgrade, LegendTableWithItsLayoutKeepsItsRowsThroughTwoChecks)
{
    TFieldDefs F;
    TIndexDefs I;
    Schema(QStringLiteral("GZSLEGENDE.DB"), F, I);
    Make(QStringLiteral("GZSLEGENDE.DB"), F, I, {{7, 1, 2, QByteArray("PNG1")}, {7, 2, 3, QByteArray("PNG2")}});
    const QStringList Before = Values(QStringLiteral("GZSLEGENDE.DB"), {"Buchung", "PlanungNr", "Planung"});
    UpgradeToSchema(QStringLiteral("GZSLEGENDE.DB"));
    // The second run starts from what the first one left. If the first had changed the layout, the
    // second would see another table than the first did.
    UpgradeToSchema(QStringLiteral("GZSLEGENDE.DB"));
    EXPECT_EQ(Values(QStringLiteral("GZSLEGENDE.DB"), {"Buchung", "PlanungNr", "Planung"}), Before);

    // Unlike the legend table, this one does not exist when the upgrade starts, and it must be
    // created.
    Db.DeleteTable(QStringLiteral("GZSBILDER.DB"));
    UpgradeToSchema(QStringLiteral("GZSBILDER.DB"));
    EXPECT_TRUE(Db.TableExists(QStringLiteral("GZSBILDER.DB")));
}

// A new table left by a rebuild that could not finish is dropped and the
// old table is whole; so is one that a failure stops before the swap.
TEST_F(DataUpgrade, AFailedRebuildDropsTheNewTableAndLeavesTheOldOneUntouched)
{
    const TFieldDefs Old = Fields({{"Nr", ftInteger}, {"Name", ftString, 20}});
    Make(Probe, Old, Primary("Nr"), {{1, "eins"}, {2, "zwei"}});
    const TFieldDefs Target = Fields({{"Nr", ftInteger}, {"Name", ftString, 20}, {"Neu", ftInteger}});
    // BeforeSwap runs when the new table is ready but the old one still has its name.
    // DatabaseError throws there, which makes it the latest point at which a failure can leave the
    // old table as it was.
    Up->BeforeSwap = [](const QString&) { DatabaseError(QStringLiteral("Platte voll")); };
    // The failure shows in two ways: the exception reaches the caller, and Failed stays set for
    // whoever looks later.
    EXPECT_THROW(Up->UpgradeTableData(Probe, Target, Primary("Nr")), EDatabaseError);
    EXPECT_TRUE(Up->Failed);
    EXPECT_FALSE(Db.TableExists(TDataUpgrade::NewTableName(Probe)));
    EXPECT_EQ(Db.TableDefinition(Probe).Fields, Old);
    EXPECT_EQ(Values(Probe, {"Nr", "Name"}), (QStringList{"1|eins", "2|zwei"}));

    // A pass that fails likewise.
    Up->BeforeSwap = nullptr;
    // The pass is tied to the field Neu, which the old file lacks, so it runs during the rebuild.
    // Its rule throws at Nr 2, when row 1 has already been through it, so the failure comes in the
    // middle of the rows.
    RegisterTablePass({Probe, {"Neu"}, QStringLiteral("Probe-Upgrade mit "), nullptr, nullptr,
                       [](TTable& Row, TDataUpgrade&) {
                           if (Row.FieldByName("Nr").AsInteger() == 2)
                               DatabaseError(QStringLiteral("Regel scheitert"));
                       }});
    EXPECT_THROW(Up->UpgradeTableData(Probe, Target, Primary("Nr")), EDatabaseError);
    // The passes are kept in one shared list. Without this the failing rule would also stop the
    // next upgrade of PROBE.DB below.
    TablePasses().clear();
    EXPECT_FALSE(Db.TableExists(TDataUpgrade::NewTableName(Probe)));
    EXPECT_EQ(Db.TableDefinition(Probe).Fields, Old);

    // A leftover "Neue…" table of an interrupted run is not taken for data.
    Make(TDataUpgrade::NewTableName(Probe), Target, Primary("Nr"), {{9, "Rest", 1}});
    Up->UpgradeTableData(Probe, Target, Primary("Nr"));
    EXPECT_FALSE(Db.TableExists(TDataUpgrade::NewTableName(Probe)));
    EXPECT_EQ(Values(Probe, {"Nr", "Name", "Neu"}), (QStringList{"1|eins|~", "2|zwei|~"}));
}

// With no rows the rule is never called, but the pass still announces itself with 0 rows and the
// table still gets its new layout. With two rows the rule runs once for each.
TEST_F(DataUpgrade, PassesRunOnTheNewTableWithTheirRuleFormsAlsoWhenItIsEmpty)
{
    const TFieldDefs Old = Fields({{"Nr", ftInteger}});
    const TFieldDefs Target = Fields({{"Nr", ftInteger}, {"Txt", ftString, 5}, {"Zahl", ftInteger},
                                      {"Wert", ftFloat}, {"Ja", ftBoolean}, {"Leer", ftInteger}});
    int Runs = 0;
    // The pass names its field "txt" while the layout says "Txt", so a pass finds its field
    // without regard to case. The rule refers to the local counter Runs and must be cleared from
    // the shared list before this test ends.
    RegisterTablePass({Probe, {"txt"}, QStringLiteral("Probe-Upgrade mit "), nullptr, nullptr,
                       [&Runs](TTable& Row, TDataUpgrade&) {
                           // All five fields are new and therefore null in the copied rows. Each
                           // rule form must treat null as its own case: the text becomes "-", the
                           // numbers 1, 2.5 and 4, and the boolean False.
                           ++Runs;
                           UpgradeRule::Empty(Row.FieldByName("Txt"), QStringLiteral("-"));
                           UpgradeRule::NotPositive(Row.FieldByName("Zahl"), 1);
                           UpgradeRule::Zero(Row.FieldByName("Wert"), 2.5);
                           UpgradeRule::FalseToFalse(Row.FieldByName("Ja"));
                           UpgradeRule::Null(Row.FieldByName("Leer"), 4);
                       }});
    // Making the table anew puts it back to the old layout. After the first upgrade it already had
    // the target's fields, so none would be new and the pass would not run.
    Make(Probe, Old, Primary("Nr"), {});
    Up->UpgradeTableData(Probe, Target, Primary("Nr"));
    EXPECT_EQ(Runs, 0);
    EXPECT_TRUE(Labels.contains(QStringLiteral("Probe-Upgrade mit 0 Datensätzen")));
    EXPECT_EQ(Db.TableDefinition(Probe).Fields, Target);

    Make(Probe, Old, Primary("Nr"), {{1}, {2}});
    Up->UpgradeTableData(Probe, Target, Primary("Nr"));
    TablePasses().clear();
    EXPECT_EQ(Runs, 2);
    // Values writes numbers with a decimal comma, so 2.5 is expected as "2,5".
    EXPECT_EQ(Values(Probe, {"Nr", "Txt", "Zahl", "Wert", "Ja", "Leer"}),
              (QStringList{"1|-|1|2,5|False|4", "2|-|1|2,5|False|4"}));
}

// A row the new key refuses is neither lost nor silently dropped.
TEST_F(DataUpgrade, RowsTheNewTableRefusesAreKeptInTheSideTableAndCounted)
{
    const TFieldDefs Old = Fields({{"Nr", ftInteger}, {"Code", ftString, 5}});
    // Rows 1 and 3 share the code A. That is allowed while Nr is the key, but the new key is Code,
    // so only one of them fits: row 1 is taken and row 3 is refused.
    Make(Probe, Old, Primary("Nr"), {{1, "A"}, {2, "B"}, {3, "A"}});
    const TFieldDefs Target = Fields({{"Code", ftString, 5}, {"Nr", ftInteger}});
    Up->UpgradeTableData(Probe, Target, Primary("Code"));
    EXPECT_EQ(Up->RowsRejected, 1);
    EXPECT_EQ(Values(Probe, {"Code", "Nr"}), (QStringList{"A|1", "B|2"}));
    const QString Side = TDataUpgrade::RejectTableName(Probe);
    ASSERT_TRUE(Db.TableExists(Side));
    EXPECT_EQ(Values(Side, {"Nr", "Code"}), QStringList{"3|A"});
    // The refusal is the last status, so it is what remains visible after the upgrade.
    EXPECT_EQ(Statuses.last(), QStringLiteral("PROBE.DB [1 Datensätze nicht übernommen]"));
    ExpectBeep(TBeepKind::Warning);
    // There is one message for the table, and it names the side table where the refused rows can
    // be found.
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts()[0].contains(QStringLiteral("[Abgelehnt_PROBE.DB]")));

    // The plan tables copy by name too; a plan number they lacked becomes 1.
    TFieldDefs F;
    TIndexDefs I;
    Schema(QStringLiteral("GZSPLANWAHL.DB"), F, I);
    // The old layout has no PlanungNr, neither as a field nor in the key. The two rows differ in
    // Jumbo and Zahn, so both still fit when PlanungNr becomes 1 in each.
    Make(QStringLiteral("GZSPLANWAHL.DB"),
         Fields({{"Buchung", ftInteger}, {"Jumbo", ftInteger}, {"Zahn", ftInteger}, {"Liste", ftInteger},
                 {"Nummer", ftString, 5}}),
         Primary("Buchung;Jumbo;Zahn;Liste;Nummer"), {{5, 1, 11, 0, "A"}, {5, 2, 12, 0, "B"}});
    UpgradeToSchema(QStringLiteral("GZSPLANWAHL.DB"));
    EXPECT_EQ(Values(QStringLiteral("GZSPLANWAHL.DB"), {"Buchung", "PlanungNr", "Jumbo", "Zahn"}),
              (QStringList{"5|1|1|11", "5|1|2|12"}));
}

// One upgrade has to move a field, change a type, add a field and widen values at once. Three of
// the four rows pass; the fourth has a voucher kind that is no number and goes to the side table.
TEST_F(DataUpgrade, OldVouchersGetWideOrderNumbersAndARowThatCannotBeConvertedIsNotPosted)
{
    TFieldDefs F;
    TIndexDefs I;
    Schema(QStringLiteral("BELEG.DB"), F, I);
    // The old layout: order number behind the voucher date, a text voucher
    // kind, no completion field.
    TFieldDefs Old;
    // The old layout is derived from the schema instead of being written out, so that every field
    // not treated here agrees with the target in name, type and size.
    for (const TFieldDef& D : F) {
        if (D.Name == QLatin1String("AufNummer") || D.Name == QLatin1String("AuftragErledigt"))
            continue;
        if (D.Name == QLatin1String("BelegTyp"))
            Old.Add(D.Name, ftString, 4);
        else
            Old.Add(D.Name, D.DataType, D.Size);
        if (D.Name == QLatin1String("BelegDatum"))
            Old.Add(QStringLiteral("AufNummer"), ftString, 12);
    }
    Make(QStringLiteral("BELEG.DB"), Old, Primary("Kunde;Typ;RG_Nummer;BelegSplit"), {});
    {
        TTable T(&Session);
        T.SetDatabaseName(Db.DatabaseName());
        T.SetTableName(QStringLiteral("BELEG.DB"));
        T.Open();
        // One row for each outcome: K1 has a short number to widen, K2 has none, K3 has one that
        // is already twelve characters long, and K4 has the kind "x", which cannot become a
        // number.
        const struct {
            const char* Kunde;
            const char* Auf;
            QDate Day;
            const char* Kind;
        } Rows[] = {{"K1", "123", QDate(2003, 5, 1), "1"},
                    {"K2", "", QDate(2004, 1, 2), "2"},
                    {"K3", "200412345678", QDate(2004, 1, 2), "3"},
                    {"K4", "77", QDate(2005, 1, 2), "x"}};
        int Ref = 1;
        for (const auto& R : Rows) {
            T.Append();
            T.FieldByName("Kunde").SetAsString(R.Kunde);
            T.FieldByName("Typ").SetAsInteger(1);
            T.FieldByName("RG_Nummer").SetAsString(QStringLiteral("R%1").arg(Ref));
            T.FieldByName("BelegSplit").SetAsInteger(0);
            // Ref is raised here, after RG_Nummer has used it, so both carry the same number: R1
            // goes with 1. Setting RG_Nummer after this line would put them out of step.
            T.FieldByName("Referenz").SetAsInteger(Ref++);
            T.FieldByName("BelegDatum").SetValue(R.Day);
            T.FieldByName("AufNummer").SetAsString(R.Auf);
            T.FieldByName("BelegTyp").SetAsString(R.Kind);
            T.Post();
        }
    }
    UpgradeToSchema(QStringLiteral("BELEG.DB"));
    EXPECT_EQ(Db.TableDefinition(QStringLiteral("BELEG.DB")).Fields, F);
    // "123" with a voucher date in 2003 becomes 200300000123, the empty number of K2 is null, and
    // the new field AuftragErledigt starts at 0.
    EXPECT_EQ(Values(QStringLiteral("BELEG.DB"), {"Kunde", "AufNummer", "BelegTyp", "AuftragErledigt"}),
              (QStringList{"K1|200300000123|1|0", "K2|~|2|0", "K3|200412345678|3|0"}));
    EXPECT_EQ(Up->RowsRejected, 1);
    // The side table shows 77 and not 200500000077: the refused row is kept with its original
    // values, not half converted.
    EXPECT_EQ(Values(QStringLiteral("Abgelehnt_BELEG.DB"), {"Kunde", "AufNummer", "BelegTyp"}),
              QStringList{QStringLiteral("K4|77|x")});
    // The label and VoucherCount both count the rows read, so the refused one is included: 4,
    // although only 3 arrive in the new table.
    EXPECT_TRUE(Labels.contains(QStringLiteral("Beleg-Upgrade mit 4 Datensätzen")));
    EXPECT_EQ(Up->VoucherCount, 4);
    ExpectBeep(TBeepKind::Warning);
}

// Bookings of an old layout lose the pictures of bookings without a typical
// work before the rebuild; while ANRUPD.TMP lies in the program folder the
// vouchers are rebuilt for their order numbers even when nothing differs.
TEST_F(DataUpgrade, OldBookingsLoseUnneededPicturesAndTheMarkerFileRebuildsVouchers)
{
    TFieldDefs F;
    TIndexDefs I;
    Schema(QStringLiteral("BUCHUNG.DB"), F, I);
    TFieldDefs Old;
    // Leaving out this single field is enough to make the layout an old one, which is what leads
    // to the clearing of the pictures.
    for (const TFieldDef& D : F)
        if (D.Name != QLatin1String("GrafikVorhanden"))
            Old.Add(D.Name, D.DataType, D.Size);
    Make(QStringLiteral("BUCHUNG.DB"), Old, I, {});
    {
        TTable T(&Session);
        T.SetDatabaseName(Db.DatabaseName());
        T.SetTableName(QStringLiteral("BUCHUNG.DB"));
        T.Open();
        // The four states TypischeArbeit can be in: above zero, zero, negative and null. Only
        // booking 1, with 5, may keep its pictures.
        const QVariant Kinds[] = {5, 0, -1, QVariant()};
        for (int i = 0; i < 4; ++i) {
            T.Append();
            T.FieldByName("Buchungs-Nr").SetAsInteger(i + 1);
            // An invalid QVariant stands for "not set": the field is not touched, so booking 4 is
            // stored with null.
            if (Kinds[i].isValid())
                T.FieldByName("TypischeArbeit").SetValue(Kinds[i]);
            T.FieldByName("Zahnschema").SetValue(QByteArray("BILD"));
            T.FieldByName("ZahnschemaPhoto").SetValue(QByteArray("FOTO"));
            T.Post();
        }
    }
    UpgradeToSchema(QStringLiteral("BUCHUNG.DB"));
    EXPECT_EQ(Values(QStringLiteral("BUCHUNG.DB"), {"Buchungs-Nr", "Zahnschema", "ZahnschemaPhoto"}),
              (QStringList{"1|BILD|FOTO", "2|~|~", "3|~|~", "4|~|~"}));
    EXPECT_TRUE(Statuses.contains(QStringLiteral("BUCHUNG.DB [nicht benötigte Grafiken löschen]")));
    EXPECT_EQ(Db.TableDefinition(QStringLiteral("BUCHUNG.DB")).Fields, F);

    // The counterpart to what follows: without the marker file, BELEG.DB already matches its
    // definition and the upgrade reports nothing.
    Statuses.clear();
    UpgradeToSchema(QStringLiteral("BELEG.DB"));
    EXPECT_TRUE(Statuses.isEmpty());
    ASSERT_TRUE(QDir().mkpath(Tree.ProgramDir()));
    // The file stays empty, because its presence alone is the signal.
    QFile Marker(Tree.ProgramDir() + QStringLiteral("/ANRUPD.TMP"));
    ASSERT_TRUE(Marker.open(QIODevice::WriteOnly));
    Marker.close();
    // The upgrade appends its bracketed text to the current status, so the table name has to be
    // there first.
    Up->Status = QStringLiteral("BELEG.DB");
    UpgradeToSchema(QStringLiteral("BELEG.DB"));
    // No field is really missing. The marker makes the upgrade treat the order number as new, and
    // the name is given in capitals, unlike the AufNummer of the layout.
    EXPECT_EQ(Up->NewFields, QStringList{"AUFNUMMER"});
    EXPECT_EQ(Statuses, QStringList{"BELEG.DB [neue Felder werden aktualisiert]"});
    UpgradeToSchema(QStringLiteral("GTRZEIL.DB"));
    // The same marker file also acts on GTRZEIL.DB, where the field treated as new is AUFTRAG.
    EXPECT_EQ(Up->NewFields, QStringList{"AUFTRAG"});
}

// The repair window's upgrade takes the table and target layout from tblRep
// as SetTableStructure gives it, and the voucher count from call to call.
TEST_F(DataUpgrade, TheRepairWindowUpgradesTheTableItsDefinitionTableNames)
{
    OpenDialog();
    Db.DeleteTable(QStringLiteral("ABRDEFS.DB"));
    // tblRep is closed before it is pointed at another table. SetTableStructure then gives it the
    // definition that belongs to the new name, so the name has to be set first.
    Dlg->tblRep.Close();
    Dlg->tblRep.SetTableName(QStringLiteral("ABRDEFS.DB"));
    SetTableStructure(Dlg->tblRep);
    Dlg->UpgradeTableData(Dlg->tblRep);
    // The six default rows show that the window's call also takes the path for a missing table.
    EXPECT_EQ(Values(QStringLiteral("ABRDEFS.DB"), {"Abrechnungsart"}).size(), 6);
    EXPECT_FALSE(Dlg->TableFailed);

    Dlg->tblRep.SetTableName(QStringLiteral("BELEG.DB"));
    SetTableStructure(Dlg->tblRep);
    Dlg->UpgradeTableData(Dlg->tblRep);
    // BELEG.DB has no rows here, so the remembered count is 0. Rebuilding the search table must
    // work with that too.
    EXPECT_EQ(Dlg->RememberedVoucherCount, 0);
    // Stops the test if the hook was not set, before the next statement calls it.
    ASSERT_TRUE(Dlg->RebuildVoucherSearchTable);
    Dlg->RebuildVoucherSearchTable(*Dlg);
    EXPECT_TRUE(Db.TableExists(QStringLiteral("BELEG2.DB")));
    EXPECT_EQ(Dlg->sb->currentMessage(), QStringLiteral("Tabelle [BELEG2.DB] rekonstruiert"));
}

// The check run moves the pictures of an old PHOTOS.DB into files named by
// booking number, then picture number; the plan screen finds them there.
TEST_F(DataUpgrade, TheCheckRunMovesEachPhotoIntoTheFileOfItsBookingThenPictureNumber)
{
    // Makes a red picture of the given size as BMP bytes. The size is what tells two pictures
    // apart after they have been moved into files.
    const auto Bmp = [](int W, int H) {
        QImage Bild(W, H, QImage::Format_RGB32);
        Bild.fill(Qt::red);
        QByteArray Bytes;
        QBuffer Puffer(&Bytes);
        Puffer.open(QIODevice::WriteOnly);
        Bild.save(&Puffer, "BMP");
        return Bytes;
    };
    TFieldDefs F;
    F.Add(QStringLiteral("Buchungs-Nr"), ftInteger);
    F.Add(QStringLiteral("Bild-Nr"), ftInteger);
    F.Add(QStringLiteral("Bild"), ftBlob);
    Make(QStringLiteral("PHOTOS.DB"), F, Primary(QStringLiteral("Buchungs-Nr;Bild-Nr")),
         {{12, 3, Bmp(4, 3)}, {12, 4, Bmp(5, 2)}, {7, 12, QVariant()}});
    OpenDialog();
    // The pictures are moved by the check run itself. The test calls no upgrade function for
    // PHOTOS.DB.
    Dlg->btnTableVerify->Click();
    const QString Ordner = Tree.DataDir() + QStringLiteral("/Photos/");
    // Both pictures belong to booking 12 and have different sizes. A file under a swapped name,
    // such as Photo3_12.cmp, or with the other picture in it would be noticed.
    const struct { const char* Datei; QSize Groesse; } Dateien[] = {{"Photo12_3.cmp", {4, 3}}, {"Photo12_4.cmp", {5, 2}}};
    for (const auto& D : Dateien) {
        SCOPED_TRACE(D.Datei);
        ASSERT_TRUE(QFile::exists(Ordner + QString::fromLatin1(D.Datei)));
        const TBitmap Bild = LoadGraphicFile(Ordner + QString::fromLatin1(D.Datei));
        EXPECT_EQ(Bild.Image().size(), D.Groesse);
    }
    // Three rows but two files: row 7/12 has no picture, and no empty file may be made for it.
    EXPECT_EQ(QDir(Ordner).entryList(QDir::Files).size(), 2) << QDir(Ordner).entryList(QDir::Files).join(',').toStdString();
    // The rows stay and only Bild is emptied, so the picture is held in one place, its file.
    EXPECT_EQ(Values(QStringLiteral("PHOTOS.DB"), {"Buchungs-Nr", "Bild-Nr", "Bild"}),
              (QStringList{"7|12|~", "12|3|~", "12|4|~"}));
}

// An existing installation's folder holds PHOTOS.DB as a Paradox table.
// Before, the check run moved the pictures out before it took the old
// tables over, so opening PHOTOS.DB failed and every check run, the one at
// start included, stopped there for good.
TEST_F(DataUpgrade, TheCheckRunTakesAnOldParadoxPhotoTableOverAndThenMovesItsPicturesOut)
{
    QImage Rot(4, 3, QImage::Format_RGB32);
    Rot.fill(Qt::red);
    QByteArray Bmp;
    QBuffer Puffer(&Bmp);
    Puffer.open(QIODevice::WriteOnly);
    Rot.save(&Puffer, "BMP");
    // The database is closed first, because the files of PHOTOS.DB are removed and replaced
    // underneath it.
    Db.Close();
    // A Paradox table is spread over several files of one base name, and the present table may
    // have companions too. The pattern clears them all, so nothing of the former table lies beside
    // the new fixture.
    for (const QString& Datei : QDir(Tree.DataDir()).entryList({QStringLiteral("PHOTOS.*")}, QDir::Files))
        ASSERT_TRUE(QFile::remove(Tree.DataDir() + QLatin1Char('/') + Datei));
    using PF = TParadoxFixtureField;
    TParadoxFixture Alt;
    // The first two fields, booking and picture number, form the key, as the leading fields do in
    // Paradox.
    Alt.PrimaryKeys = 2;
    Alt.Fields = {{"Buchungs-Nr", PF::Long}, {"Bild-Nr", PF::Long},  {"Kategorie", PF::Alpha, 50},
                  {"Name", PF::Alpha, 20},   {"Bild", PF::Graphic, 20}, {"Bemerkung", PF::Memo, 40}};
    // Row 12/3 has every field, row 12/4 lacks the memo, and row 13/1 has only its key. This
    // covers the import of a graphic and a memo both with content and as null.
    Alt.Rows = {{12, 3, QStringLiteral("Modell"), QStringLiteral("Oberkiefer"), Bmp, QStringLiteral("vor der Anprobe")},
                {12, 4, QStringLiteral("Modell"), QStringLiteral("Unterkiefer"), Bmp, QVariant()},
                {13, 1, QVariant(), QVariant(), QVariant(), QVariant()}};
    WriteParadoxTable(Tree.DataDir() + QStringLiteral("/PHOTOS.DB"), Alt);

    OpenDialog();
    // Only ARTIKEL.DB is picked, so PHOTOS.DB is taken over and emptied of pictures by the run
    // itself, not because it was selected.
    Pick({QStringLiteral("ARTIKEL.DB")});
    Dlg->btnTableVerify->Click();
    EXPECT_TRUE(MsgTexts().isEmpty()) << MsgTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(Dlg->TableFailed);
    EXPECT_TRUE(Entries(Dlg->DstList).isEmpty()) << "the check went through its tables";
    const QString Ordner = Tree.DataDir() + QStringLiteral("/Photos/");
    QStringList Dateien = QDir(Ordner).entryList(QDir::Files);
    Dateien.sort();
    ASSERT_EQ(Dateien, (QStringList{"Photo12_3.cmp", "Photo12_4.cmp"}));
    EXPECT_EQ(LoadGraphicFile(Ordner + Dateien[0]).Image().size(), QSize(4, 3));
    // Opened again for reading, since the test closed the database before it exchanged the files.
    Db.Open();
    // The same file name now holds a table in the engine's own format.
    EXPECT_FALSE(Paradox::IsParadoxTable(Tree.DataDir() + QStringLiteral("/PHOTOS.DB")));
    // Name and Bemerkung have survived the import, while Bild is null in each row: in the first
    // two because the picture moved out, in the third because there was none.
    EXPECT_EQ(Values(QStringLiteral("PHOTOS.DB"), {"Buchungs-Nr", "Bild-Nr", "Name", "Bild", "Bemerkung"}),
              (QStringList{"12|3|Oberkiefer|~|vor der Anprobe", "12|4|Unterkiefer|~|~", "13|1|~|~|~"}));
}

// One picture that could not be read ended every check run at the same place
// for good: after an update, from the repair window, after a restore.
TEST_F(DataUpgrade, AnUnreadablePhotoStaysInItsRowIsNamedAndTheRunGoesOn)
{
    QImage Rot(4, 3, QImage::Format_RGB32);
    Rot.fill(Qt::red);
    QByteArray Bmp;
    QBuffer Puffer(&Bmp);
    Puffer.open(QIODevice::WriteOnly);
    Rot.save(&Puffer, "BMP");
    TFieldDefs F;
    F.Add(QStringLiteral("Buchungs-Nr"), ftInteger);
    F.Add(QStringLiteral("Bild-Nr"), ftInteger);
    F.Add(QStringLiteral("Bild"), ftBlob);
    // The unreadable picture lies between two good ones. Photo13_1.cmp can only appear if the run
    // went on after the failure.
    Make(QStringLiteral("PHOTOS.DB"), F, Primary(QStringLiteral("Buchungs-Nr;Bild-Nr")),
         {{12, 3, Bmp}, {12, 4, QByteArray("kein Bild")}, {13, 1, Bmp}});
    OpenDialog();
    Pick({QStringLiteral("ARTIKEL.DB")});
    Dlg->btnTableVerify->Click();
    const QString Ordner = Tree.DataDir() + QStringLiteral("/Photos/");
    QStringList Dateien = QDir(Ordner).entryList(QDir::Files);
    Dateien.sort();
    EXPECT_EQ(Dateien, (QStringList{"Photo12_3.cmp", "Photo13_1.cmp"}));
    // Bild is emptied only where a file was written. Row 12/4 keeps its bytes, so nothing is lost
    // that could not be read.
    EXPECT_EQ(Values(QStringLiteral("PHOTOS.DB"), {"Buchungs-Nr", "Bild-Nr", "Bild"}),
              (QStringList{"12|3|~", "12|4|kein Bild", "13|1|~"}));
    ASSERT_FALSE(MsgTexts().isEmpty());
    // Only the beginning is compared; the reason after "Bild 4: " is left open. The carriage
    // return separates the heading from the list of pictures.
    EXPECT_TRUE(MsgTexts()[0].startsWith(QStringLiteral("Diese Bilder aus PHOTOS.DB konnten nicht gelesen werden; sie "
                                                        "bleiben in der Tabelle:\rBuchung 12, Bild 4: ")))
        << MsgTexts()[0].toStdString();
    EXPECT_TRUE(Entries(Dlg->DstList).isEmpty()) << "the check went through its tables";
    // An unreadable picture is reported but does not mark the table as failed.
    EXPECT_FALSE(Dlg->TableFailed);
}

// The dunning levels of the old layout (a text field first) give way to the
// table the update delivered; a table of the new layout stays as it is.
TEST_F(DataUpgrade, OldDunningLevelsGiveWayToTheDeliveredTableAndNewOnesStay)
{
    TFieldDefs F;
    TIndexDefs I;
    Schema(QStringLiteral("R_MAHNST.DB"), F, I);
    // The delivered table has the layout of the schema and waits under a name of its own until the
    // upgrade puts it in place.
    Make(QStringLiteral("R_MAHNNEU.DB"), F, I, {{1, QStringLiteral("Erste Mahnung")}});
    // What marks the old layout is that its first field is text. Its row "alt" must be gone
    // afterwards.
    Make(QStringLiteral("R_MAHNST.DB"),
         Fields({{QStringLiteral("Mahnstufe"), ftString, 2}, {QStringLiteral("Bezeichnung"), ftString, 40}}),
         Primary(QStringLiteral("Mahnstufe")), {{QStringLiteral("1"), QStringLiteral("alt")}});
    UpgradeToSchema(QStringLiteral("R_MAHNST.DB"));
    EXPECT_EQ(Values(QStringLiteral("R_MAHNST.DB"), {"Mahnstufe", "Bezeichnung"}), QStringList{"1|Erste Mahnung"});
    EXPECT_EQ(Db.TableDefinition(QStringLiteral("R_MAHNST.DB")).Fields[0].DataType, ftInteger);
    // The delivered table has taken the place of the old one, so nothing remains under its
    // delivery name.
    EXPECT_FALSE(Db.TableExists(QStringLiteral("R_MAHNNEU.DB")));

    // A table is delivered a second time, but R_MAHNST.DB now begins with an integer. It therefore
    // keeps "Erste Mahnung", and the second level does not arrive.
    Make(QStringLiteral("R_MAHNNEU.DB"), F, I, {{2, QStringLiteral("Zweite Mahnung")}});
    UpgradeToSchema(QStringLiteral("R_MAHNST.DB"));
    EXPECT_EQ(Values(QStringLiteral("R_MAHNST.DB"), {"Mahnstufe", "Bezeichnung"}), QStringList{"1|Erste Mahnung"});
}

// A language copy of the patient texts ("L" + language + "GZSTEXTE.DB")
// that is created starts with every text of GZSTEXTE.DB.
TEST_F(DataUpgrade, ANewLanguageCopyOfThePatientTextsStartsWithTheirRows)
{
    TFieldDefs F;
    TIndexDefs I;
    Schema(QStringLiteral("GZSTEXTE.DB"), F, I);
    Make(QStringLiteral("GZSTEXTE.DB"), F, I, {{1, QStringLiteral("Krone")}, {2, QStringLiteral("Brücke")}});
    // The texts are copied only when the language table is created, so it must not exist
    // beforehand.
    if (Db.TableExists(QStringLiteral("L2GZSTEXTE.DB")))
        Db.DeleteTable(QStringLiteral("L2GZSTEXTE.DB"));
    // The copy is upgraded with the fields and indexes of GZSTEXTE.DB itself.
    Up->UpgradeTableData(QStringLiteral("L2GZSTEXTE.DB"), F, I);
    EXPECT_EQ(Values(QStringLiteral("L2GZSTEXTE.DB"), {"Counter", "Bezeichnung"}), (QStringList{"1|Krone", "2|Brücke"}));
}

// An old revenue account of text becomes the integer it reads as; what reads
// as none becomes 0.
TEST_F(DataUpgrade, OldRevenueAccountsOfTextBecomeIntegers)
{
    TFieldDefs F;
    TIndexDefs I;
    Schema(QStringLiteral("ARTIKEL.DB"), F, I);
    TFieldDefs Old;
    for (const TFieldDef& D : F)
        Old.Add(D.Name, D.Name == QLatin1String("Erloeskonto") ? ftString : D.DataType,
                D.Name == QLatin1String("Erloeskonto") ? 10 : D.Size);
    // The cases are a leading zero, surrounding blanks, an empty text and a text that is no
    // number.
    const char* const Konten[] = {"0815", " 42 ", "", "abc"};
    std::vector<QVariantList> Rows;
    for (int N = 0; N < 4; ++N) {
        // The row starts with a null for each field of the old layout. The three values are placed
        // by field name, so the test does not depend on the order of the fields.
        QVariantList Row(Old.Count());
        Row[Old.IndexOf(QStringLiteral("Liste"))] = 0;
        Row[Old.IndexOf(QStringLiteral("Nummer"))] = QStringLiteral("A%1").arg(N);
        Row[Old.IndexOf(QStringLiteral("Erloeskonto"))] = QString::fromLatin1(Konten[N]);
        Rows.push_back(Row);
    }
    Make(QStringLiteral("ARTIKEL.DB"), Old, I, Rows);
    UpgradeToSchema(QStringLiteral("ARTIKEL.DB"));
    EXPECT_FALSE(Up->Failed);
    EXPECT_EQ(Db.TableDefinition(QStringLiteral("ARTIKEL.DB")).Fields[F.IndexOf(QStringLiteral("Erloeskonto"))].DataType,
              ftInteger);
    // "0815" is read as decimal 815, and the blanks around 42 do no harm. The empty text and "abc"
    // both give 0, not null, and their rows are kept.
    EXPECT_EQ(Values(QStringLiteral("ARTIKEL.DB"), {"Nummer", "Erloeskonto"}),
              (QStringList{"A0|815", "A1|42", "A2|0", "A3|0"}));
}

// A quality table without the field its upgrade brings keeps its rows,
// released on 01.01.1999.
TEST_F(DataUpgrade, AQualityTableKeepsItsRowsReleasedOnTheFirstOf1999)
{
    // The old layout has neither Release nor Bezeichnung, and its key consists of Nummer and Index
    // alone.
    Make(QStringLiteral("QUALKOPF.DB"),
         Fields({{QStringLiteral("Nummer"), ftString, 10}, {QStringLiteral("Index"), ftInteger, 0},
                 {QStringLiteral("Kurzbeschreibung"), ftString, 60}}),
         Primary(QStringLiteral("Nummer;Index")), {{QStringLiteral("Q1"), 2, QStringLiteral("Abdruck prüfen")}});
    UpgradeToSchema(QStringLiteral("QUALKOPF.DB"));
    EXPECT_FALSE(Up->Failed);
    // The new field Release gets the fixed date, while Bezeichnung, for which there is no source,
    // stays null.
    EXPECT_EQ(Values(QStringLiteral("QUALKOPF.DB"), {"Nummer", "Release", "Index", "Bezeichnung", "Kurzbeschreibung"}),
              QStringList{"Q1|01.01.1999|2|~|Abdruck prüfen"});
}

// The rule is the year of the date followed by the number padded with zeros to eight places: 2003
// and 00000123. Eight characters fit exactly. An empty number stays empty, and one of twelve or
// more characters is returned as it is, so the thirteen-character one is not cut.
TEST_F(DataUpgrade, OrderNumbersWidenToTwelveCharacters)
{
    const QDate Day(2003, 7, 1);
    EXPECT_EQ(TDataUpgrade::WidenOrderNumber("123", Day), QStringLiteral("200300000123"));
    EXPECT_EQ(TDataUpgrade::WidenOrderNumber("", Day), QString());
    EXPECT_EQ(TDataUpgrade::WidenOrderNumber("12345678", Day), QStringLiteral("200312345678"));
    EXPECT_EQ(TDataUpgrade::WidenOrderNumber("200412345678", Day), QStringLiteral("200412345678"));
    EXPECT_EQ(TDataUpgrade::WidenOrderNumber("1234567890123", Day), QStringLiteral("1234567890123"));
}

TEST_F(DataUpgrade, MissingVoucherSearchTableIsCreatedAndHoldsOneRowPerVoucher)
{
    TFieldDefs F;
    TIndexDefs I;
    Schema(QStringLiteral("BELEG.DB"), F, I);
    {
        TTable T(&Session);
        T.SetDatabaseName(Db.DatabaseName());
        T.SetTableName(QStringLiteral("BELEG.DB"));
        T.Open();
        for (int i = 1; i <= 3; ++i) {
            T.Append();
            T.FieldByName("Kunde").SetAsString(QStringLiteral("K%1").arg(i));
            T.FieldByName("Typ").SetAsInteger(1);
            T.FieldByName("RG_Nummer").SetAsString(QStringLiteral("R%1").arg(i));
            T.FieldByName("BelegSplit").SetAsInteger(0);
            // These numbers already have twelve characters, so that what arrives in the search
            // table can be compared with what was written here.
            T.FieldByName("AufNummer").SetAsString(QStringLiteral("20030000000%1").arg(i));
            T.FieldByName("Referenz").SetAsInteger(10 + i);
            T.Post();
        }
    }
    // This run changes nothing in the rows; it is needed because it counts the vouchers, and it
    // has to come before the search table is upgraded.
    UpgradeToSchema(QStringLiteral("BELEG.DB"));
    EXPECT_EQ(Up->VoucherCount, 3);
    // The search table is removed so that the next upgrade has to create it and fill it from
    // BELEG.DB.
    Db.DeleteTable(QStringLiteral("BELEG2.DB"));
    UpgradeToSchema(QStringLiteral("BELEG2.DB"));
    EXPECT_EQ(Values(QStringLiteral("BELEG2.DB"), {"Referenz", "Kunde", "AufNummer"}),
              (QStringList{"11|K1|200300000001", "12|K2|200300000002", "13|K3|200300000003"}));
    EXPECT_TRUE(Labels.contains(QStringLiteral("Beleg-Such-Upgrade mit 3 Datensätzen")));
}

// BelegTyp depends on what RG_Nummer holds. The words "Zugang" and "Ausgabe" give 99, a number
// found in BELEG.DB gives the kind of that voucher, and one not found gives 0.
TEST_F(DataUpgrade, MaterialMovementsOfAnotherKeyTakeTheirVoucherKind)
{
    TFieldDefs F;
    TIndexDefs I;
    Schema(QStringLiteral("MATBEWEG.DB"), F, I);
    const TFieldDefs Old = Fields({{"Kunde", ftString, 10}, {"RG_Nummer", ftString, 12}, {"Zeile", ftFloat},
                                   {"Liste", ftSmallint}, {"Nummer", ftString, 5}, {"Menge", ftFloat},
                                   {"Charge", ftString, 15}});
    Make(QStringLiteral("MATBEWEG.DB"), Old, Primary("Kunde;RG_Nummer;Zeile"),
         {{"K1", "Zugang", 1.0, 1, "A1", 2.0, "C7"}, {"K1", "R9", 2.0, 1, "A2", 1.0, QVariant()},
          {"K2", "R5", 1.0, 1, "A3", 3.0, QVariant()}, {"K2", "Ausgabe", 2.0, 1, "A4", 1.0, QVariant()}});
    // Replaces the voucher table by one with just the fields used here. It holds R9 of K1 with
    // kind 4 and has no R5, so the upgrade meets one hit and one miss.
    Make(QStringLiteral("BELEG.DB"), Fields({{"Kunde", ftString, 10}, {"Typ", ftSmallint}, {"RG_Nummer", ftString, 12},
                                             {"BelegTyp", ftSmallint}}),
         Primary("Kunde;Typ;RG_Nummer"), {{"K1", 1, "R9", 4}});
    Up->UpgradeTableData(QStringLiteral("MATBEWEG.DB"), F, I);
    // BelegTyp and KundeTyp are missing in the old file and are filled, yet they are not listed as
    // new: this table is converted on a path of its own and not by passes for new fields.
    EXPECT_TRUE(Up->NewFields.isEmpty());
    EXPECT_EQ(Values(QStringLiteral("MATBEWEG.DB"), {"Kunde", "RG_Nummer", "BelegTyp", "KundeTyp", "Charge", "NichtInTresor"}),
              (QStringList{"K1|R9|4|1|~|False", "K1|Zugang|99|1|C7|False", "K2|R5|0|1|~|False",
                           "K2|Ausgabe|99|1|~|False"}));
}

// The notices are made from the rows of REBU.DB that have a dunning level above 0. Levels "2" and
// "1" give a notice; "0" and an empty level do not.
TEST_F(DataUpgrade, DunningNoticesComeFromTheDunningLevelsOnlyIntoAnEmptyTable)
{
    // The table exists in an old layout but has no rows, and this emptiness is what allows it to
    // be filled.
    Make(QStringLiteral("R_MAHNUNG.DB"),
         Fields({{"Counter", ftAutoInc}, {"MandantNr", ftString, 2}, {"KundenNummer", ftString, 10},
                 {"RechNummer", ftString, 20}, {"MahnStufe", ftInteger}}),
         Primary("Counter"), {});
    TTable Rebu(&Session);
    Rebu.SetDatabaseName(Db.DatabaseName());
    Rebu.SetTableName(QStringLiteral("REBU.DB"));
    Rebu.Open();
    const struct {
        const char* Kunde;
        const char* Rech;
        const char* Stufe;
    } Rows[] = {{"K1", "R1", "2"}, {"K2", "R2", "0"}, {"K3", "R3", ""}, {"K4", "R4", "1"}};
    for (const auto& R : Rows) {
        Rebu.Append();
        Rebu.FieldByName("MandantNr").SetAsString("01");
        Rebu.FieldByName("KUNDENNUMMER").SetAsString(R.Kunde);
        Rebu.FieldByName("RECHNUMMER").SetAsString(R.Rech);
        Rebu.FieldByName("MAHNSTUFE").SetAsString(R.Stufe);
        Rebu.FieldByName("LETZTMAHN").SetValue(QDate(2004, 3, 1));
        Rebu.FieldByName("MAHNGEBUEHR").SetAsFloat(5);
        Rebu.Post();
    }
    // Closed before the upgrade, which reads REBU.DB for itself.
    Rebu.Close();
    UpgradeToSchema(QStringLiteral("R_MAHNUNG.DB"));
    const QStringList Notices = Values(QStringLiteral("R_MAHNUNG.DB"), {"KundenNummer", "RechNummer", "MahnStufe", "MahnGebuehr"});
    EXPECT_EQ(Notices, (QStringList{"K1|R1|2|5", "K4|R4|1|5"}));
    // The label counts the 4 rows read, not the 2 notices made from them.
    EXPECT_TRUE(Labels.contains(QStringLiteral("R_Mahnung-Upgrade mit 4 Datensätzen")));
    // Filled only while empty.
    Up->CopyDunningNotices();
    EXPECT_EQ(Values(QStringLiteral("R_MAHNUNG.DB"), {"KundenNummer", "RechNummer", "MahnStufe", "MahnGebuehr"}), Notices);
}

// The old layout (MahnStufe a number) was deleted and made empty: every
// stored dunning notice was lost, and the dunning levels then filled it anew.
TEST_F(DataUpgrade, DunningNoticesOfTheOldLayoutAreCarriedOverIntoTheNewOne)
{
    // The counters 5 and 9 leave a gap on purpose. If the rows were numbered anew on the way into
    // the new layout, they would come out as 1 and 2.
    Make(QStringLiteral("R_MAHNUNG.DB"),
         Fields({{"Counter", ftAutoInc}, {"MandantNr", ftString, 2}, {"KundenNummer", ftString, 10},
                 {"RechNummer", ftString, 20}, {"MahnStufe", ftInteger}, {"MahnGebuehr", ftFloat}}),
         Primary("Counter"), {{5, "01", "K7", "R70", 2, 7.5}, {9, "01", "K8", "R80", 3, 10.0}});
    TTable Rebu(&Session);
    Rebu.SetDatabaseName(Db.DatabaseName());
    Rebu.SetTableName(QStringLiteral("REBU.DB"));
    Rebu.Open();
    // This row would become a notice for K1 if the upgrade took the table for empty. Its absence
    // from the result shows that the stored notices were carried over first.
    Rebu.Append();
    Rebu.FieldByName("KUNDENNUMMER").SetAsString("K1");
    Rebu.FieldByName("MAHNSTUFE").SetAsString("1");
    Rebu.Post();
    Rebu.Close();
    UpgradeToSchema(QStringLiteral("R_MAHNUNG.DB"));
    EXPECT_EQ(Values(QStringLiteral("R_MAHNUNG.DB"), {"Counter", "KundenNummer", "RechNummer", "MahnStufe", "MahnGebuehr"}),
              (QStringList{"5|K7|R70|2|7,5", "9|K8|R80|3|10"}));
    const TFieldDefs Now = Db.TableDefinition(QStringLiteral("R_MAHNUNG.DB")).Fields;
    // The position is used as an index right afterwards, so a missing field must end the test
    // here.
    ASSERT_GE(Now.IndexOf(QStringLiteral("MahnStufe")), 0);
    EXPECT_EQ(Now[Now.IndexOf(QStringLiteral("MahnStufe"))].DataType, ftString);
    EXPECT_FALSE(Up->Failed);
}

// An entry grows from 68 to 80 bytes. Bytes 0 to 36, 40 to 62 and 64 to 67 keep their place, byte
// 37 becomes zero, and 68 to 79 are added as zeros.
TEST_F(DataUpgrade, TechnicianSplitEntriesWidenFrom68To80Bytes)
{
    // The entry starts as zeros. Each text is written behind a byte with its length, 3 for "ABC",
    // 4 for "Name" and 2 for "XY", and the number bytes are all different, so a shifted copy is
    // noticed.
    QByteArray Entry(68, '\0');
    Entry[0] = 3;
    Entry.replace(1, 3, "ABC");
    Entry[6] = 4;
    Entry.replace(7, 4, "Name");
    // A value other than zero, so that copying the gap along with its neighbours would fail the
    // check for a zero at byte 37.
    Entry[37] = 'g';  // gap: no data
    Entry.replace(40, 4, QByteArray("\x01\x02\x03\x04", 4));
    Entry.replace(44, 4, QByteArray("\x05\x06\x07\x08", 4));
    Entry.replace(48, 4, QByteArray("\x09\x0a\x0b\x0c", 4));
    Entry[52] = 2;
    Entry.replace(53, 2, "XY");
    Entry.replace(64, 4, QByteArray("\x0d\x0e\x0f\x10", 4));
    const QByteArray Wide = TDataUpgrade::WidenTechnicianSplit(Entry + Entry);
    // Two entries of 68 bytes, 136 in all, become two of 80. The loop then checks the second at
    // base 80 in the same way, which shows that both offsets advance, the old by 68 and the new by
    // 80.
    ASSERT_EQ(Wide.size(), 160);
    for (int Base : {0, 80}) {
        EXPECT_EQ(Wide.mid(Base, 37), Entry.left(37));
        EXPECT_EQ(Wide.at(Base + 37), '\0');
        EXPECT_EQ(Wide.mid(Base + 40, 23), Entry.mid(40, 23));
        EXPECT_EQ(Wide.mid(Base + 64, 4), Entry.mid(64, 4));
        EXPECT_EQ(Wide.mid(Base + 68, 12), QByteArray(12, '\0'));
    }
    // A shorter last piece gives one more entry, its missing bytes zero.
    const QByteArray Short = TDataUpgrade::WidenTechnicianSplit(Entry + Entry.left(45));
    ASSERT_EQ(Short.size(), 160);
    EXPECT_EQ(Short.mid(80 + 40, 5), Entry.mid(40, 5));
    EXPECT_EQ(Short.mid(80 + 45, 35), QByteArray(35, '\0'));

    Make(Probe, Fields({{"Nr", ftInteger}, {"TeSplit", ftBlob}}), Primary("Nr"), {{1, Entry}, {2, QVariant()}});
    TTable T(&Session);
    T.SetDatabaseName(Db.DatabaseName());
    T.SetTableName(Probe);
    T.Open();
    // The table form of the function changes the field of the current row, so the caller has to
    // put the row into edit mode before and post it afterwards.
    for (T.First(); !T.Eof(); T.Next()) {
        T.Edit();
        TDataUpgrade::WidenTechnicianSplit(T);
        T.Post();
    }
    T.First();
    EXPECT_EQ(T.FieldByName("TeSplit").Value().toByteArray().size(), 80);
    T.Next();
    // A null stays null and does not become an entry of zeros.
    EXPECT_TRUE(T.FieldByName("TeSplit").IsNull());
}

// Rebuilds PROBE.DB between two layouts over and over until it is killed.
QUORBEL_CHILD_ENTRY(FieldRebuildLoop)
{
    // The child is a process of its own, so it needs its own session and database. The first
    // argument is the data directory of the parent's test.
    TSession Own;
    TDatabase Data(&Own);
    Data.SetDatabaseName(QStringLiteral("Daruze"));
    Data.SetDirectory(Args.value(0));
    Data.Open();
    TDataUpgrade Upgrade(Data);
    // Both layouts must stay equal to those of the test below, which accepts no other layout after
    // a kill.
    const TFieldDefs A = UpgradeTest::Fields({{"Nr", ftInteger}, {"Name", ftString, 20}, {"Wert", ftFloat}});
    const TFieldDefs B = UpgradeTest::Fields({{"Wert", ftFloat}, {"Nr", ftInteger}, {"Name", ftString, 30}});
    // Sent only when everything is open, so the parent measures and waits from the start of the
    // first rebuild and not from the start of the process.
    ChildSay(QStringLiteral("ready"));
    for (int Round = 0;; ++Round) {
        // The direction is read from the table and not from the round number, because a child
        // killed earlier may have left either layout. Each round therefore has a real difference
        // to rebuild.
        const bool ToB = Data.TableDefinition(Probe).Fields == A;
        Upgrade.UpgradeTableData(Probe, ToB ? B : A, Primary("Nr"));
        ChildSay(QStringLiteral("done"));
    }
}

// First one undisturbed rebuild is timed, then 25 children are killed at different points of their
// work. After each kill the table must have one of the two layouts and all its rows.
TEST_F(DataUpgrade, ProcessKilledDuringAFieldRebuildLeavesOneWholeTableUnderTheName)
{
    const TFieldDefs A = Fields({{"Nr", ftInteger}, {"Name", ftString, 20}, {"Wert", ftFloat}});
    const TFieldDefs B = Fields({{"Wert", ftFloat}, {"Nr", ftInteger}, {"Name", ftString, 30}});
    // Enough rows to make a rebuild last for a while, so that the kills can fall inside it.
    constexpr int Count = 20000;
    Make(Probe, A, Primary("Nr"), {});
    {
        TTable T(&Session);
        T.SetDatabaseName(Db.DatabaseName());
        T.SetTableName(Probe);
        T.Open();
        // One transaction around all 20000 rows, so that they are not committed one by one.
        Db.StartTransaction();
        for (int i = 1; i <= Count; ++i)
            T.AppendRecord({i, QStringLiteral("Zeile %1").arg(i), i * 0.5});
        Db.Commit();
    }
    // Checks the layout, the row count and the values of the last row. Either layout is right,
    // since the kill may come before or after the swap; a mixture or a missing row is not. An
    // ASSERT in here leaves only the lambda, so the kill number in the message tells which round
    // it was.
    const auto Check = [&](int Kill) {
        const TTableDefinition D = Db.TableDefinition(Probe);
        ASSERT_TRUE(D.Fields == A || D.Fields == B) << "kill " << Kill;
        ASSERT_EQ(D.RecordCount, Count) << "kill " << Kill;
        TTable T(&Session);
        T.SetDatabaseName(Db.DatabaseName());
        T.SetTableName(Probe);
        T.Open();
        T.Last();
        ASSERT_EQ(T.FieldByName("Name").AsString(), QStringLiteral("Zeile %1").arg(Count)) << "kill " << Kill;
        // Multiples of 0.5 are exact in binary floating point, so the comparison needs no
        // tolerance.
        ASSERT_EQ(T.FieldByName("Wert").AsFloat(), Count * 0.5) << "kill " << Kill;
    };
    // One whole round tells how long a rebuild takes.
    qint64 RoundMs = 0;
    {
        ChildProcess Child;
        ASSERT_TRUE(Child.Start(QStringLiteral("FieldRebuildLoop"), {Tree.DataDir()}));
        ASSERT_EQ(Child.ReadLine(30000), QStringLiteral("ready")) << Child.StandardError().toStdString();
        QElapsedTimer Clock;
        Clock.start();
        ASSERT_EQ(Child.ReadLine(120000), QStringLiteral("done")) << Child.StandardError().toStdString();
        // At least 20 ms, so that the delays computed from it do not all shrink to nothing on a
        // fast machine.
        RoundMs = std::max<qint64>(Clock.elapsed(), 20);
        Child.Kill();
    }
    // The child was killed after its first "done", possibly already in the next rebuild. The
    // number -1 marks this round in a message.
    Check(-1);
    for (int Kill = 0; Kill < 25; ++Kill) {
        ChildProcess Child;
        ASSERT_TRUE(Child.Start(QStringLiteral("FieldRebuildLoop"), {Tree.DataDir()}));
        ASSERT_EQ(Child.ReadLine(30000), QStringLiteral("ready")) << Child.StandardError().toStdString();
        // The delay is a percentage of one rebuild: 0 for kill 0, 37 for kill 1, 185 for kill 5,
        // then 222 - 200 = 22 for kill 6. The 25 values are all different and lie between 0 and
        // 199, so the kills are spread over about two rebuilds.
        QThread::msleep(static_cast<unsigned long>(RoundMs * ((Kill * 37) % 200) / 100));
        Child.Kill();
        Check(Kill);
    }
    // The next check drops whatever "Neue…" table a kill left.
    const TFieldDefs Now = Db.TableDefinition(Probe).Fields;
    // The target is the layout the table already has, so no rebuild is due. The leftover table
    // must be dropped all the same.
    Up->UpgradeTableData(Probe, Now, Primary("Nr"));
    EXPECT_FALSE(Db.TableExists(TDataUpgrade::NewTableName(Probe)));
}

}  // namespace
