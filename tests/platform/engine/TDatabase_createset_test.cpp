// Several tables created as one set, flushed together at its end: every file
// of the set is whole and sound, a table that existed is replaced as a single
// creation replaces it, and a table that fails stops the set with the tables
// before it whole and no half-built file left.
#include "tests/platform/engine/EngineFixture.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/Storage.h"

#include <QFile>

namespace {

class CreateSet : public EngineFixture {
protected:
    static Storage::NewTable Table(const QString& Name)
    {
        Storage::NewTable T;
        T.Name = Name;
        T.Fields.Add(QStringLiteral("Nummer"), ftAutoInc);
        T.Fields.Add(QStringLiteral("Kürzel"), ftString, 12);
        T.Fields.Add(QStringLiteral("Betrag"), ftCurrency);
        T.Indexes.Add(QString(), QStringLiteral("Nummer"), ixPrimary | ixUnique);
        T.Indexes.Add(QStringLiteral("Kürzel"), QStringLiteral("Kürzel"), ixCaseInsensitive);
        return T;
    }

    // Files of the folder that are neither a table nor the engine's locks.
    QStringList Leftovers() const
    {
        QStringList Found;
        for (const QString& F : QDir(Tree.DataDir()).entryList(QDir::Files))
            if (F.endsWith(QLatin1String(".new")) || F.endsWith(QLatin1String("-journal")))
                Found << F;
        return Found;
    }
};

TEST_F(CreateSet, EveryTableOfTheSetIsWholeAndATableThatExistedIsReplaced)
{
    Db->CreateTable(QStringLiteral("ALT.DB"), Table(QStringLiteral("ALT.DB")).Fields, TIndexDefs());
    OpenTable(QStringLiteral("ALT"))->AppendRecord({QVariant(), QStringLiteral("alt"), 1});

    Db->CreateTables({Table(QStringLiteral("EINS.DB")), Table(QStringLiteral("ALT.DB")), Table(QStringLiteral("ZWEI.DB"))});

    for (const QString& Name : {QStringLiteral("EINS"), QStringLiteral("ALT"), QStringLiteral("ZWEI")}) {
        SCOPED_TRACE(Name.toStdString());
        EXPECT_EQ(Db->CheckTable(Name), QStringLiteral("ok"));
        const TTableDefinition D = Db->TableDefinition(Name);
        EXPECT_EQ(D.Fields, Table(Name).Fields);
        EXPECT_EQ(D.Indexes, Table(Name).Indexes);
        EXPECT_EQ(D.RecordCount, 0);
        // Rows go in and come back by the new index.
        auto T = OpenTable(Name, QStringLiteral("Kürzel"));
        T->AppendRecord({QVariant(), QStringLiteral("b"), 2});
        T->AppendRecord({QVariant(), QStringLiteral("a"), 1});
        EXPECT_EQ(Walk(*T, QStringLiteral("Kürzel")), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    }
    EXPECT_EQ(Leftovers(), QStringList());
}

TEST_F(CreateSet, ATableThatFailsStopsTheSetAndLeavesTheTablesBeforeItWhole)
{
    Storage::NewTable Bad = Table(QStringLiteral("../DREI.DB"));
    EXPECT_THROW(Db->CreateTables({Table(QStringLiteral("EINS.DB")), Table(QStringLiteral("ZWEI.DB")), Bad,
                                   Table(QStringLiteral("VIER.DB"))}),
                 EDatabaseError);
    EXPECT_EQ(Db->CheckTable(QStringLiteral("EINS")), QStringLiteral("ok"));
    EXPECT_EQ(Db->CheckTable(QStringLiteral("ZWEI")), QStringLiteral("ok"));
    EXPECT_FALSE(Db->TableExists(QStringLiteral("VIER")));
    EXPECT_EQ(Leftovers(), QStringList());

    // A definition the file cannot take fails in the middle of its file: that
    // half-built file goes, the one before it stays whole.
    Storage::NewTable Twice = Table(QStringLiteral("FUENF.DB"));
    Twice.Fields.Add(QStringLiteral("Nummer"), ftInteger);
    EXPECT_THROW(Db->CreateTables({Table(QStringLiteral("SECHS.DB")), Twice}), std::exception);
    EXPECT_EQ(Db->CheckTable(QStringLiteral("SECHS")), QStringLiteral("ok"));
    EXPECT_FALSE(Db->TableExists(QStringLiteral("FUENF")));
    EXPECT_EQ(Leftovers(), QStringList());
}

}  // namespace
