/*
 * Builds the fixture that the catalogue tests share: schema tables on disk, a session on top of
 * the module, and helpers that write or count rows behind the session's back. SetUp makes the
 * tables, the test fills them with Zeile, and Starten then opens the session on whatever is there.
 * TearDown undoes this in the opposite order. Rows added after Starten need a Refresh of the
 * session's table before the test looks for them there.
 */
#include "tests/catalogue/KatalogFixture.h"

#include "platform/engine/TTable.h"
#include "tests/programsupport/SchemaTables.h"

void KatalogTest::SetUp()
{
    GzsDBTest::SetUp();
    CreateSchemaTables(Dbs->Daruze, {QStringLiteral("GZSSYMBOLE.DB"), QStringLiteral("GZSGRNOT.DB"),
                                     QStringLiteral("GZSSPANNE.DB"), QStringLiteral("GZSARTNOT.DB"),
                                     QStringLiteral("ZAGZSARTNOT.DB"), QStringLiteral("ZAGZSJUMZEIL.DB")});
    // The other pages' tables the editor opens with it.
    CreateSchemaTables(Dbs->Daruze, {QStringLiteral("GZSTEXTE.DB"), QStringLiteral("GZSBEFUND.DB"),
                                     QStringLiteral("GZSJUMBOREF.DB"), QStringLiteral("GZSDEFSYM.DB"),
                                     QStringLiteral("GZSDEFSEI.DB"), QStringLiteral("GZSDEFGRU.DB"),
                                     QStringLiteral("ADRESSEN.DB"), QStringLiteral("GZSMATGRU.DB"),
                                     QStringLiteral("GZSMATVOR.DB"), QStringLiteral("GZSRV.DB"),
                                     QStringLiteral("GZSTRANSLATE.DB"), QStringLiteral("GZSEXPORT.DB")});
}

void KatalogTest::TearDown()
{
    // The session holds a reference to the module, so it has to be gone before the base class
    // takes the ground away.
    S.reset();
    GzsDBTest::TearDown();
}

TestSitzung& KatalogTest::Starten()
{
    CreateModule();
    // The session is built on *Gzs, so CreateModule has to run first.
    S = std::make_unique<TestSitzung>(*Gzs);
    S->Oeffnen();
    return *S;
}

// Fields missing from Values are not written, which is how tests leave a field empty on purpose.
void KatalogTest::Zeile(const QString& Database, const QString& Table, const QVariantMap& Values)
{
    TTable T;
    T.SetDatabaseName(Database);
    T.SetTableName(Table);
    T.Open();
    T.Append();
    for (auto It = Values.begin(); It != Values.end(); ++It)
        T.FieldByName(It.key()).SetValue(It.value());
    T.Post();
}

int KatalogTest::Anzahl(const QString& Database, const QString& Table, const QString& Filter)
{
    TTable T;
    T.SetDatabaseName(Database);
    T.SetTableName(Table);
    T.Open();
    // Without a filter the whole table is counted.
    if (!Filter.isEmpty()) {
        T.SetFilter(Filter);
        T.SetFiltered(true);
    }
    return T.RecordCount();
}

QStringList KatalogTest::LaborTabellen()
{
    return {QStringLiteral("ARTIKEL.DB"),   QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("GZSJUMSYM.DB"),
            QStringLiteral("GZSJUMBO.DB"),  QStringLiteral("GZSGRUPPE.DB"),  QStringLiteral("GZSAUSBLEND.DB"),
            QStringLiteral("GZSMATGRU.DB"), QStringLiteral("GZSMATVOR.DB")};
}
