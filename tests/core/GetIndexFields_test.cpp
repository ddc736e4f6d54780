// The field list of a named index, read from the table file.
#include "core/PrGlobal.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "tests/support/TempTree.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Writes a small table with a primary key and one named secondary index into the temporary data
// folder, then asks GetIndexFields for the field lists. The lookup ignores the case of the index
// name and gives the fields joined by semicolons, as the index was defined.
class GetIndexFieldsTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        Db.SetDatabaseName(QStringLiteral("Daruze"));
        Db.SetDirectory(Tree.DataDir());
        Db.Open();
        Table.SetDatabaseName(QStringLiteral("Daruze"));
        Table.SetTableName(QStringLiteral("ARTIKEL.DB"));
        Table.FieldDefs.Add(QStringLiteral("Liste"), ftSmallint);
        Table.FieldDefs.Add(QStringLiteral("Nummer"), ftString, 10);
        Table.FieldDefs.Add(QStringLiteral("Bezeichnung"), ftString, 60);
        Table.IndexDefs.Add(QString(), QStringLiteral("Liste;Nummer"), ixPrimary | ixUnique);
        Table.IndexDefs.Add(QStringLiteral("Bezeichnung"), QStringLiteral("Liste;Bezeichnung"), ixCaseInsensitive);
        Table.CreateTable();
        Table.IndexDefs.Clear();   // what the object holds is no proof; the file is
    }

    TSession Session;
    TDatabase Db{&Session};
    TTable Table{&Session};
};

TEST_F(GetIndexFieldsTest, GivesTheFieldsOfTheNamedIndexInAnyCase)
{
    EXPECT_EQ(GetIndexFields(Table, "Bezeichnung"), "Liste;Bezeichnung");
    EXPECT_EQ(GetIndexFields(Table, "BEZEICHNUNG"), "Liste;Bezeichnung");
    // The two lookups above ran on the closed table; the next one asks while it is open.
    Table.Open();
    EXPECT_EQ(GetIndexFields(Table, ""), "Liste;Nummer");
}

TEST_F(GetIndexFieldsTest, AMissingIndexRaisesWithTableAndIndexName)
{
    try {
        GetIndexFields(Table, "Preis");
        // Reached only if the call returns without throwing. An exception of another type is not
        // caught here and fails the test as well.
        FAIL() << "no error";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), "Tabelle >ARTIKEL.DB< [ARTIKEL.DB]besitzt keinen Index mit Namen >Preis<");
    }
}

}  // namespace
