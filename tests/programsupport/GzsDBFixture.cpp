/*
 * Builds an empty set of catalogue tables in a temporary data folder and gives tests short ways to
 * fill and read them. SetUp points the settings at the folder, binds the databases and creates the
 * tables; the test then adds its rows and calls CreateModule last. The Add helpers write through a
 * cursor of their own, so they need the bound databases but not the module. Two database names
 * lead to the same folder, which is why tables created under one can be filled under the other.
 */
#include "tests/programsupport/GzsDBFixture.h"

#include "core/TSettings.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "platform/engine/TTable.h"
#include "tests/programsupport/SchemaTables.h"

#include <QDir>

namespace GzsTest {

QStringList ModuleTables()
{
    // These are 16 file names for 18 tables, as a shared file has to be created only once.
    return {QStringLiteral("ZAGZSAUSBLEND.DB"), QStringLiteral("GZSAUSBLEND.DB"), QStringLiteral("ARTIKEL.DB"),
            QStringLiteral("ZAARTIKEL.DB"), QStringLiteral("GZSKOTR.DB"), QStringLiteral("ZAGZSKOTR.DB"),
            QStringLiteral("GZSJUMBO.DB"), QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("GZSJUMSYM.DB"),
            QStringLiteral("GZSGRUPPE.DB"), QStringLiteral("TITEL.DB"), QStringLiteral("GZSKREDIT.DB"),
            QStringLiteral("ZAPREISLISTEN.DB"), QStringLiteral("GZSOCG.DB"), QStringLiteral("GZSOCJ.DB"),
            QStringLiteral("GZSOCZ.DB")};
}

Databases::Databases(const QString& DataDir)
{
    VozevaRaved.SetDatabaseName(QStringLiteral("VozevaRaved"));
    VozevaRaved.SetDirectory(DataDir);
    Daruze.SetDatabaseName(QStringLiteral("Daruze"));
    Daruze.SetDirectory(DataDir);
    DuzozeZevu.SetDatabaseName(QStringLiteral("DuzozeZevu"));
    // Unlike the other two, this one lies in the temporary directory, so its files stay out of the
    // data folder.
    DuzozeZevu.SetDirectory(GetTempDirectory());
}

QStringList Rows(const QString& Database, const QString& Table, const QString& Fields, const QString& Order)
{
    TTable T;
    T.SetDatabaseName(Database);
    T.SetTableName(Table);
    T.SetIndexFieldNames(Order);
    T.Open();
    QStringList Result;
    for (T.First(); !T.Eof(); T.Next()) {
        QStringList Values;
        // Fields is separated by ";" and the result by "|": "Counter;Position" on a row with 3 and
        // 1 gives "3|1".
        for (const QString& F : Fields.split(QLatin1Char(';')))
            Values << T.FieldByName(F).AsString();
        Result << Values.join(QLatin1Char('|'));
    }
    return Result;
}

}  // namespace GzsTest

void GzsDBTest::SetUp()
{
    TempTreeTest::SetUp();
    // The reset comes before the path is set, so that the path set below is the one in force.
    ResetSettings();
    QDir().mkpath(Tree.DataDir());
    Settings.DatenPfad = Tree.DataDir();
    Dbs = std::make_unique<GzsTest::Databases>(Tree.DataDir());
    // Two of the 18 share a file with another: the search cursors on the cost bearers.
    CreateSchemaTables(Dbs->Daruze, GzsTest::ModuleTables() << QStringLiteral("BUCHUNG.DB"));
}

void GzsDBTest::TearDown()
{
    // The module goes first, while the databases its tables belong to still exist.
    Gzs.reset();
    Dbs.reset();
}

void GzsDBTest::CreateModule()
{
    Gzs = std::make_unique<TGzsDB>();
    // The global pointer only borrows the module; Gzs owns it.
    GzsDB = Gzs.get();
}

// Writes through the caller's own cursor, which must be open and is left on the new row. AppendTo
// opens a separate one instead.
void GzsDBTest::AppendRow(TTable& Table, const QVariantMap& Values)
{
    Table.Append();
    for (auto It = Values.begin(); It != Values.end(); ++It)
        Table.FieldByName(It.key()).SetValue(It.value());
    Table.Post();
}

namespace {

void AppendTo(const QString& Database, const QString& TableName, const QVariantMap& Values)
{
    TTable T;
    T.SetDatabaseName(Database);
    T.SetTableName(TableName);
    T.Open();
    T.Append();
    for (auto It = Values.begin(); It != Values.end(); ++It)
        T.FieldByName(It.key()).SetValue(It.value());
    T.Post();
}

}  // namespace

void GzsDBTest::AddCostBearer(int Counter)
{
    AppendTo(QStringLiteral("Daruze"), QStringLiteral("GZSKOTR.DB"),
             {{QStringLiteral("Counter"), Counter}, {QStringLiteral("Kostentraeger"), QStringLiteral("KoTr %1").arg(Counter)}});
}

void GzsDBTest::AddGroup(int Counter, int Position)
{
    AppendTo(QStringLiteral("VozevaRaved"), QStringLiteral("GZSGRUPPE.DB"),
             {{QStringLiteral("Counter"), Counter}, {QStringLiteral("Position"), Position}});
}

// Gruppe is written as given and no group is looked up, so a test that needs the group adds it
// with AddGroup.
void GzsDBTest::AddSymbol(int Counter, int Gruppe, int Position, const QString& Planung)
{
    AppendTo(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMSYM.DB"),
             {{QStringLiteral("Counter"), Counter}, {QStringLiteral("Gruppe"), Gruppe},
              {QStringLiteral("Position"), Position}, {QStringLiteral("Planung"), Planung}});
}

void GzsDBTest::AddJumbo(int Counter, int JumSym)
{
    AppendTo(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMBO.DB"),
             {{QStringLiteral("Counter"), Counter}, {QStringLiteral("JumSym"), JumSym},
              {QStringLiteral("Bezeichnung"), QStringLiteral("Jumbo %1").arg(Counter)}});
}

void GzsDBTest::AddLine(int Counter, int Jumbo, int KoTr, int Liste, const QString& Nummer)
{
    AppendTo(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMZEIL.DB"),
             {{QStringLiteral("Counter"), Counter}, {QStringLiteral("Jumbo"), Jumbo}, {QStringLiteral("KoTr"), KoTr},
              {QStringLiteral("Liste"), Liste}, {QStringLiteral("Nummer"), Nummer}});
}
