/*
 * Prepares tables in a chosen layout and runs the data upgrade on them. A test can describe a
 * table with Fields, write it with Make, bring it to the current schema with UpgradeToSchema and
 * read the outcome with Values. The upgrade works on the host database Db from the repair fixture
 * and reports into Statuses and Labels.
 */
#include "tests/repair/UpgradeFixture.h"

#include "core/CreateDB.h"
#include "platform/engine/TField.h"

void UpgradeTest::SetUp()
{
    // Has to run first: it opens Db and creates the schema's tables the upgrade works on.
    RepairTest::SetUp();
    Up = std::make_unique<TDataUpgrade>(Db);
    Up->ProgramPath = Tree.ProgramDir();
    Up->ShowStatus = [this](const QString& Text) { Statuses << Text; };
    Up->ShowLabel = [this](const QString& Text) {
        if (!Text.isEmpty())
            Labels << Text;
    };
}

TFieldDefs UpgradeTest::Fields(std::initializer_list<TFieldDef> List)
{
    TFieldDefs Defs;
    for (const TFieldDef& F : List)
        Defs.Add(F.Name, F.DataType, F.Size, F.Required);
    return Defs;
}

void UpgradeTest::Schema(const QString& TableName, TFieldDefs& Fields, TIndexDefs& Indexes)
{
    QString Database;
    Fields.Clear();
    Indexes.Clear();
    ASSERT_TRUE(FillTableStructure(TableName, Database, Fields, Indexes)) << TableName.toStdString();
}

// An existing table is dropped first, since SetUp has already created the schema's own version. A
// row shorter than the fields, or an invalid QVariant in it, leaves those fields unset.
void UpgradeTest::Make(const QString& TableName, const TFieldDefs& Fields, const TIndexDefs& Indexes,
                       const std::vector<QVariantList>& Rows)
{
    if (Db.TableExists(TableName))
        Db.DeleteTable(TableName);
    Db.CreateTable(TableName, Fields, Indexes);
    TTable T(&Session);
    T.SetDatabaseName(Db.DatabaseName());
    T.SetTableName(TableName);
    T.Open();
    for (const QVariantList& Row : Rows) {
        T.Append();
        for (int i = 0; i < Row.size(); ++i)
            if (Row[i].isValid()) {
                // A counter holds what the old table stored.
                T.Fields(i).SetReadOnly(false);
                T.Fields(i).SetValue(Row[i]);
            }
        T.Post();
    }
}

// Null shows as "~", so it can be told from an empty text.
QStringList UpgradeTest::Values(const QString& TableName, const QStringList& FieldNames)
{
    TTable T(&Session);
    T.SetDatabaseName(Db.DatabaseName());
    T.SetTableName(TableName);
    T.Open();
    QStringList Rows;
    for (T.First(); !T.Eof(); T.Next()) {
        QStringList Cells;
        for (const QString& Name : FieldNames) {
            TField& F = T.FieldByName(Name);
            Cells << (F.IsNull() ? QStringLiteral("~") : F.AsString());
        }
        Rows << Cells.join(QLatin1Char('|'));
    }
    return Rows;
}

void UpgradeTest::UpgradeToSchema(const QString& TableName)
{
    TFieldDefs F;
    TIndexDefs I;
    Schema(TableName, F, I);
    Up->UpgradeTableData(TableName, F, I);
}
