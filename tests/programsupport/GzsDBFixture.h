#pragma once
// A data folder with the catalogue tables built from the schema, the three
// databases of the default session bound to it, and the catalogue module on
// top, created by the test when it has filled what it needs.
#include "core/TGzsDB.h"

#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "tests/support/TempTree.h"

#include <QStringList>

#include <memory>

namespace GzsTest {

// The 18 tables the module opens, in its order of opening.
QStringList ModuleTables();

// The three databases of the default session on one data folder.
struct Databases {
    explicit Databases(const QString& DataDir);
    TDatabase VozevaRaved, Daruze, DuzozeZevu;
};

// Rows of a table through a cursor of its own, in Counter order, each as the
// values of the listed fields joined by "|".
QStringList Rows(const QString& Database, const QString& Table, const QString& Fields,
                 const QString& Order = QStringLiteral("Counter"));

}  // namespace GzsTest

class GzsDBTest : public TempTreeTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates the module and makes it the process-wide one.
    void CreateModule();
    void AppendRow(TTable& Table, const QVariantMap& Values);
    void AddCostBearer(int Counter);
    void AddGroup(int Counter, int Position);
    void AddSymbol(int Counter, int Gruppe, int Position, const QString& Planung = QString());
    void AddJumbo(int Counter, int JumSym);
    void AddLine(int Counter, int Jumbo, int KoTr, int Liste = 0, const QString& Nummer = QString());

    std::unique_ptr<GzsTest::Databases> Dbs;
    std::unique_ptr<TGzsDB> Gzs;
};
