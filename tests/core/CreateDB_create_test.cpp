// Creating the tables a data folder lacks, from their definitions.
#include "core/CreateDB.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "tests/support/Python.h"
#include "tests/support/TempTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QDir>

#include <gtest/gtest.h>

namespace {

// One case, since creating every table costs seconds on a real disk.
TEST(CreateMissingTables, CreatesEveryMissingTableAndLeavesExistingOnesAlone)
{
    TempTree Tree;
    ASSERT_TRUE(Tree.IsValid());
    QDir().mkpath(Tree.DataDir());
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Tree.DataDir());
    Db.Open();
    // The caller owns the returned table, which keeps working with the session through a raw
    // pointer. Session is declared first, so it is destroyed last and outlives every table opened
    // here.
    const auto Open = [&](const QString& Name) {
        auto T = std::make_unique<TTable>(&Session);
        T->SetDatabaseName(QStringLiteral("Daruze"));
        T->SetTableName(Name);
        T->Open();
        return T;
    };

    // A table of the user's, in another layout and another case of its name.
    TFieldDefs F;
    // Neither the field Eigen nor this two-column layout comes from the definitions, so a
    // recreated or restructured table would be noticed below.
    F.Add(QStringLiteral("Counter"), ftInteger);
    F.Add(QStringLiteral("Eigen"), ftString, 10);
    TIndexDefs I;
    I.Add(QString(), QStringLiteral("Counter"), ixPrimary | ixUnique);
    Db.CreateTable(QStringLiteral("gzskotr.db"), F, I);
    // The returned pointer is a temporary, so this table object is destroyed at the end of the
    // statement, before the missing tables are created.
    Open(QStringLiteral("GZSKOTR.DB"))->AppendRecord({1, QStringLiteral("bleibt")});

    const QStringList Created = CreateMissingTables(Db);
    // One fewer than defined, because the existing gzskotr.db counts as GZSKOTR.DB despite its
    // case: 197 definitions give 196 created tables.
    EXPECT_EQ(Created.size(), static_cast<qsizetype>(TableDefinitions().size()) - 1);
    EXPECT_FALSE(Created.contains(QStringLiteral("GZSKOTR.DB")));
    EXPECT_TRUE(Created.contains(QStringLiteral("GZSPLANREFPOS.DB")));  // defined, though the repair does not list it

    auto KoTr = Open(QStringLiteral("GZSKOTR.DB"));
    EXPECT_EQ(KoTr->FieldByName(QStringLiteral("Eigen")).AsString(), QStringLiteral("bleibt"));
    // A table that was missing, by contrast, gets the fields of its definition and starts without
    // records.
    auto KoTrPraxis = Open(QStringLiteral("ZAGZSKOTR.DB"));
    EXPECT_EQ(KoTrPraxis->FieldCount(), 4);
    EXPECT_EQ(KoTrPraxis->Fields(1).FieldName(), QStringLiteral("Kostentraeger"));
    EXPECT_TRUE(KoTrPraxis->IsEmpty());

    // A second run finds every table in place and reports nothing, so the call can be repeated on
    // a complete folder.
    EXPECT_TRUE(CreateMissingTables(Db).isEmpty());
}

}  // namespace

namespace {

// What an outside reader sees of a freshly created data folder: every table
// file with the definition's columns in order, and the indexes with their
// options and the engine's collations on text keys.
TEST(CreateMissingTables, AnOutsideReaderFindsTheDefinedColumnsAndIndexes)
{
    TempTree Tree;
    ASSERT_TRUE(Tree.IsValid());
    QDir().mkpath(Tree.DataDir());
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Tree.DataDir());
    Db.Open();
    CreateMissingTables(Db);

    // Maps each table name to its column names. The columns are an array because their order is
    // compared; the order of the tables plays no part.
    QJsonObject Expected;
    for (const TableDefinition& Definition : TableDefinitions()) {
        QJsonArray Columns;
        for (const FieldDefinition& Field : Definition.Fields)
            Columns.append(QString::fromUtf8(Field.Name));
        Expected.insert(QString::fromLatin1(Definition.Name), Columns);
    }
    const QString ExpectedFile = Tree.Path(QStringLiteral("expected.json"));
    WriteFileBytes(ExpectedFile, QJsonDocument(Expected).toJson());

    // The script opens each table file as an SQLite database and compares the columns of its data
    // table with the expected list. Index options come from the meta table: indexes with bit 1 are
    // skipped, bit 4 counts as desc, else bit 8 as ci, and the rest as cs. Bit 4 is tested first,
    // so a descending index that also ignores case counts once, as desc. Only key columns are
    // checked for their collation.
    const QByteArray Out = RunPython(QStringLiteral(R"(
import json, os, sqlite3, sys
folder, expected = sys.argv[1], json.load(open(sys.argv[2], encoding='utf-8'))
files = {f.upper(): f for f in os.listdir(folder)}
kinds = {'ci': 0, 'desc': 0, 'cs': 0}
wrong = []
for table, columns in expected.items():
    con = sqlite3.connect(os.path.join(folder, files[table]))
    if [r[1] for r in con.execute('PRAGMA table_info(data)')] != columns:
        wrong.append(table)
    options = {n: o for n, o in con.execute("SELECT name, number FROM meta WHERE section='index'")}
    for name, flags in options.items():
        if flags & 1:
            continue
        kind = 'desc' if flags & 4 else ('ci' if flags & 8 else 'cs')
        kinds[kind] += 1
        collations = {r[4] for r in con.execute('PRAGMA index_xinfo("%s")' % name.replace('"', '""')) if r[5]}
        if kind != 'cs' and 'QCS' in collations or kind == 'cs' and 'QCI' in collations:
            wrong.append(table + ' ' + name)
    con.close()
print(len(expected), kinds['ci'], kinds['desc'], kinds['cs'], ' '.join(wrong) or '-')
)"),
                                     {Tree.DataDir(), ExpectedFile});
    // The numbers are tables, then ci, desc and cs indexes; the dash stands for an empty list of
    // mismatches. The definitions test expects the same 218, 16 and 3, so a new index changes both
    // places.
    EXPECT_EQ(QString::fromUtf8(Out).trimmed(), QStringLiteral("197 218 16 3 -"));
}

}  // namespace
