#pragma once
// A copy of the demonstration data folder with its factory catalogue
// folder NeueGzsDb, the three databases bound to it, and helpers that change
// the factory catalogue through the engine and compare table files with
// Python's sqlite3.
#include "catalogue/TdlgGzsJumboUpdate.h"
#include "tests/programsupport/GzsDBFixture.h"
#include "tests/programsupport/PlanFixture.h"

#include <QStringList>
#include <QVariantMap>

#include <memory>

class UpdateTest : public PlanSessionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Werk() const { return DataDir() + QStringLiteral("/NeueGzsDb"); }
    // Appends a row to a table of a database or folder.
    static void Zeile(const QString& Database, const QString& Table, const QVariantMap& Values);
    // Changes the rows of a table that match Field = Key.
    static void Aendern(const QString& Database, const QString& Table, const QString& Field, const QVariant& Key,
                        const QVariantMap& Values);
    static int Anzahl(const QString& Database, const QString& Table, const QString& Field = QString(),
                      const QVariant& Value = QVariant());
    static int Hoechster(const QString& Database, const QString& Table, const QString& Field);
    // One value of the first row with Field = Key.
    static QVariant Wert(const QString& Database, const QString& Table, const QString& Field, const QVariant& Key,
                         const QString& Result);
    // A jumbo update window on the test's folders that takes the exclusive
    // access without asking.
    std::unique_ptr<TdlgGzsJumboUpdate> Fenster();
    // A digest of the rows of each table file in the folder, in any order (Python).
    static QStringList Digests(const QString& Folder, const QStringList& Tables);

    std::unique_ptr<GzsTest::Databases> Dbs;
};
