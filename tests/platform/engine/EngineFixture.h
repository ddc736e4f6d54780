#pragma once
// A session with the database "Daruze" on a fresh temporary data folder, and
// helpers that build tables through the engine.
#include "platform/engine/TDataSource.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "tests/support/Python.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QStringList>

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

    // Writes a table file anew as plain SQLite writes it, as files of this
    // engine were before they kept page checksums: every row with its row
    // id, the indexes and triggers. Python knows no collation of the engine,
    // so the table's indexes must not be on text. ThenPython runs on the
    // new file's connection "c" before its commit.
    static void RewriteAsPlainFile(const QString& Path, const QString& ThenPython = QString())
    {
        RunPython(QStringLiteral("import os, sqlite3, sys\n"
                                 "new = sys.argv[1] + '.plain'\n"
                                 "c = sqlite3.connect(new)\n"
                                 "c.execute('ATTACH ? AS e', (sys.argv[1],))\n"
                                 "objects = c.execute(\"SELECT type, name, sql FROM e.sqlite_master WHERE sql IS NOT NULL\"\n"
                                 "                    \" ORDER BY type <> 'table'\").fetchall()\n"
                                 "for kind, name, sql in objects:\n"
                                 "    if kind == 'index':\n"
                                 "        continue\n"
                                 "    c.execute(sql)\n"
                                 "    if kind == 'table':\n"
                                 "        cols = ', '.join('\"%s\"' % r[1] for r in c.execute('PRAGMA e.table_info(\"%s\")' % name))\n"
                                 "        c.execute('INSERT INTO main.\"%s\"(rowid, %s) SELECT rowid, %s FROM e.\"%s\"' %\n"
                                 "                  (name, cols, cols, name))\n"
                                 "for kind, name, sql in objects:\n"
                                 "    if kind == 'index':\n"
                                 "        assert 'COLLATE' not in sql, sql\n"
                                 "        c.execute(sql)\n") +
                      // A file without checksums is one of the older layout.
                      QStringLiteral("c.execute(\"UPDATE meta SET number = 2 WHERE section = 'layout' AND number > 2\")\n") +
                      ThenPython +
                      QStringLiteral("c.commit()\n"
                                     "c.execute('DETACH e')\n"
                                     "c.close()\n"
                                     "os.replace(new, sys.argv[1])\n"),
                  {Path});
    }

    TSession Session;
    std::unique_ptr<TDatabase> Db;
};

// Another station on a data folder, as a process of its own has it: a
// session with the database "Daruze" and its own connection to every file.
struct ChildDatabase {
    TSession Session;
    TDatabase Db{&Session};
    explicit ChildDatabase(const QString& Dir)
    {
        Db.SetDatabaseName(QStringLiteral("Daruze"));
        Db.SetDirectory(Dir);
        Db.Open();
    }
};

// An open cursor on a table of the session's database "Daruze".
inline std::unique_ptr<TTable> ChildTable(TSession& Session, const QString& Name)
{
    auto T = std::make_unique<TTable>(&Session);
    T->SetDatabaseName(QStringLiteral("Daruze"));
    T->SetTableName(Name);
    T->Open();
    return T;
}

// A table of numbered names with a data source on it, for the tests of the
// data-aware controls.
class NamedRowsFixture : public EngineFixture {
protected:
    void TearDown() override
    {
        Source.SetDataSet(nullptr);
        Table.reset();
        EngineFixture::TearDown();
    }

    // Creates Name.DB with the key "Nr" and a text field Field of 20
    // characters, the names as rows 1, 2, …; the source stands on row 1.
    void NamesTable(const QString& Name, const QString& Field, const QStringList& Names)
    {
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftInteger);
        F.Add(Field, ftString, 20);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        Db->CreateTable(Name + QStringLiteral(".DB"), F, I);
        Table = OpenTable(Name);
        for (int N = 0; N < Names.size(); ++N)
            Table->AppendRecord({N + 1, Names[N]});
        Table->First();
        Source.SetDataSet(Table.get());
    }

    std::unique_ptr<TTable> Table;
    TDataSource Source;
};
