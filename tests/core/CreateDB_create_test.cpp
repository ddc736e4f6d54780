// Creating the tables a data folder lacks, from their definitions.
#include "core/CreateDB.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "tests/support/TempTree.h"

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
    const auto Open = [&](const QString& Name) {
        auto T = std::make_unique<TTable>(&Session);
        T->SetDatabaseName(QStringLiteral("Daruze"));
        T->SetTableName(Name);
        T->Open();
        return T;
    };

    // A table of the user's, in another layout and another case of its name.
    TFieldDefs F;
    F.Add(QStringLiteral("Counter"), ftInteger);
    F.Add(QStringLiteral("Eigen"), ftString, 10);
    TIndexDefs I;
    I.Add(QString(), QStringLiteral("Counter"), ixPrimary | ixUnique);
    Db.CreateTable(QStringLiteral("gzskotr.db"), F, I);
    Open(QStringLiteral("GZSKOTR.DB"))->AppendRecord({1, QStringLiteral("bleibt")});

    const QStringList Created = CreateMissingTables(Db);
    EXPECT_EQ(Created.size(), static_cast<qsizetype>(TableDefinitions().size()) - 1);
    EXPECT_FALSE(Created.contains(QStringLiteral("GZSKOTR.DB")));
    EXPECT_TRUE(Created.contains(QStringLiteral("GZSPLANREFPOS.DB")));  // defined, though the repair does not list it

    auto KoTr = Open(QStringLiteral("GZSKOTR.DB"));
    EXPECT_EQ(KoTr->FieldByName(QStringLiteral("Eigen")).AsString(), QStringLiteral("bleibt"));
    auto KoTrPraxis = Open(QStringLiteral("ZAGZSKOTR.DB"));
    EXPECT_EQ(KoTrPraxis->FieldCount(), 4);
    EXPECT_EQ(KoTrPraxis->Fields(1).FieldName(), QStringLiteral("Kostentraeger"));
    EXPECT_TRUE(KoTrPraxis->IsEmpty());

    EXPECT_TRUE(CreateMissingTables(Db).isEmpty());
}

}  // namespace
