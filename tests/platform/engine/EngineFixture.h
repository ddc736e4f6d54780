#pragma once
// A session with the database "Daruze" on a fresh temporary data folder, and
// helpers that build tables through the engine.
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "tests/support/TempTree.h"

#include <QDir>

#include <memory>

class EngineFixture : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        QDir().mkpath(Tree.DataDir());
        Db = std::make_unique<TDatabase>(&Session);
        Db->SetDatabaseName(QStringLiteral("Daruze"));
        Db->SetDirectory(Tree.DataDir());
        Db->Open();
    }
    void TearDown() override
    {
        Db.reset();
    }

    std::unique_ptr<TTable> OpenTable(const QString& Name, const QString& IndexFieldNames = QString())
    {
        auto T = std::make_unique<TTable>(&Session);
        T->SetDatabaseName(QStringLiteral("Daruze"));
        T->SetTableName(Name);
        if (!IndexFieldNames.isEmpty())
            T->SetIndexFieldNames(IndexFieldNames);
        T->Open();
        return T;
    }

    // Every value of one field in the cursor's order from the first row.
    static QStringList Walk(TDataSet& T, const QString& Field)
    {
        QStringList Values;
        for (T.First(); !T.Eof(); T.Next())
            Values << T.FieldByName(Field).AsString();
        return Values;
    }

    TSession Session;
    std::unique_ptr<TDatabase> Db;
};
