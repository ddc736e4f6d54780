// A lookup, a refresh and the start of an edit answer from what the cursor
// has read while the file stays as it was, so a calculated field that looks
// up on every move reads nothing twice. Every change that can alter the
// answer must show at once: a write of this process, a commit of another
// station, another order or range. Table files are found without regard to
// case also after they were renamed, removed or joined by the exact spelling.
#include "tests/platform/engine/EngineFixture.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/os/TPrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

const QString Nr = QStringLiteral("Nr");
const QString Gruppe = QStringLiteral("Gruppe");
const QString Name = QStringLiteral("Name");

TFieldDefs Fields()
{
    TFieldDefs F;
    F.Add(Nr, ftInteger);
    F.Add(Gruppe, ftInteger);
    F.Add(Name, ftString, 20);
    return F;
}

TIndexDefs Indexes()
{
    TIndexDefs I;
    I.Add(QString(), Nr, ixPrimary | ixUnique);
    I.Add(QStringLiteral("Ab"), Nr, ixDescending);
    return I;
}

class Lookups : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        NamesTable(QStringLiteral("NAMEN"));
    }

    // Anna (1, group 1), Bert (2, group 2) and Carl (3, group 1).
    QString NamesTable(const QString& Tabelle)
    {
        Db->CreateTable(Tabelle + QStringLiteral(".DB"), Fields(), Indexes());
        auto T = OpenTable(Tabelle);
        T->AppendRecord({1, 1, QStringLiteral("Anna")});
        T->AppendRecord({2, 2, QStringLiteral("Bert")});
        T->AppendRecord({3, 1, QStringLiteral("Carl")});
        return Tabelle;
    }

    static QVariant NameOf(TTable& T, const QString& Key, const QVariant& Value)
    {
        return T.Lookup(Key, Value, Name);
    }
};

TEST_F(Lookups, ARepeatedLookupRefreshAndEditReadNoRowWhileTheFileStaysAsItWas)
{
    auto T = OpenTable(QStringLiteral("NAMEN"));
    T->First();
    EXPECT_EQ(NameOf(*T, Nr, 2), QVariant(QStringLiteral("Bert")));
    EXPECT_FALSE(NameOf(*T, Nr, 9).isValid());
    T->ResetRowsRead();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(NameOf(*T, Nr, 2), QVariant(QStringLiteral("Bert")));
        EXPECT_FALSE(NameOf(*T, Nr, 9).isValid());
        T->Refresh();
    }
    T->Edit();
    EXPECT_EQ(T->FieldByName(Name).AsString(), QStringLiteral("Anna"));
    T->Cancel();
    EXPECT_EQ(T->RowsRead(), 0);
}

// Each change alters what the same lookup (Gruppe = 1, the first such row
// in the order, or a key) must give; the answer read before it must not be
// given again.
TEST_F(Lookups, EveryChangeThatAltersTheAnswerShowsAtTheNextLookup)
{
    struct Fall {
        const char* Was;
        QString Key;
        QVariant Value;
        std::function<void(TTable&, const QString&)> Change;
        QVariant Then;
    };
    const Fall Faelle[] = {
        {"an edit through another cursor of this process", Gruppe, 1,
         [this](TTable&, const QString& Tabelle) {
             auto B = OpenTable(Tabelle);
             ASSERT_TRUE(B->FindKey({1}));
             B->Edit();
             B->FieldByName(Name).SetAsString(QStringLiteral("Anja"));
             B->Post();
         },
         QStringLiteral("Anja")},
        {"a commit of another station", Gruppe, 1,
         [this](TTable&, const QString& Tabelle) {
             ChildDatabase Other(Tree.DataDir());
             auto B = ChildTable(Other.Session, Tabelle);
             ASSERT_TRUE(B->FindKey({1}));
             B->Delete();
         },
         QStringLiteral("Carl")},
        {"a row another station adds under a key that was missing", Nr, 9,
         [this](TTable&, const QString& Tabelle) {
             ChildDatabase Other(Tree.DataDir());
             ChildTable(Other.Session, Tabelle)->AppendRecord({9, 3, QStringLiteral("Ida")});
         },
         QStringLiteral("Ida")},
        {"a rolled back transaction of this process", Gruppe, 1,
         [this](TTable& T, const QString& Tabelle) {
             auto B = OpenTable(Tabelle);
             Db->StartTransaction();
             ASSERT_TRUE(B->FindKey({1}));
             B->Delete();
             EXPECT_EQ(NameOf(T, Gruppe, 1), QVariant(QStringLiteral("Carl")));
             Db->Rollback();
         },
         QStringLiteral("Anna")},
        {"another order", Gruppe, 1, [](TTable& T, const QString&) { T.SetIndexName(QStringLiteral("Ab")); },
         QStringLiteral("Carl")},
        {"a range", Gruppe, 1, [](TTable& T, const QString&) { T.SetRange({2}, {3}); }, QStringLiteral("Carl")},
    };
    int Nummer = 0;
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Was);
        const QString Tabelle = NamesTable(QStringLiteral("FALL%1").arg(++Nummer));
        auto T = OpenTable(Tabelle);
        const QVariant Before = NameOf(*T, F.Key, F.Value);
        ASSERT_EQ(NameOf(*T, F.Key, F.Value), Before);
        F.Change(*T, Tabelle);
        EXPECT_EQ(NameOf(*T, F.Key, F.Value), F.Then);
    }
}

TEST_F(Lookups, ARefreshAndAnEditShowWhatAnotherStationCommittedSince)
{
    auto T = OpenTable(QStringLiteral("NAMEN"));
    ASSERT_TRUE(T->FindKey({2}));
    ChildDatabase Other(Tree.DataDir());
    auto B = ChildTable(Other.Session, QStringLiteral("NAMEN"));
    ASSERT_TRUE(B->FindKey({2}));
    B->Edit();
    B->FieldByName(Name).SetAsString(QStringLiteral("Berta"));
    B->Post();
    T->Refresh();
    EXPECT_EQ(T->FieldByName(Name).AsString(), QStringLiteral("Berta"));
    B->Edit();
    B->FieldByName(Name).SetAsString(QStringLiteral("Bruno"));
    B->Post();
    T->Edit();
    EXPECT_EQ(T->FieldByName(Name).AsString(), QStringLiteral("Bruno"));
    T->FieldByName(Gruppe).SetAsInteger(5);
    T->Post();
    B->Refresh();
    EXPECT_EQ(B->FieldByName(Name).AsString(), QStringLiteral("Bruno"));
    EXPECT_EQ(B->FieldByName(Gruppe).AsInteger(), 5);
}

// A table is found as its file is spelled now, whatever it was found as
// before; the exact spelling of the name comes first.
TEST_F(Lookups, ATableFileIsFoundAgainAfterItWasRenamedRemovedOrJoinedByTheExactSpelling)
{
    const QString Dir = Tree.DataDir();
    auto Erster = [&] {
        auto T = OpenTable(QStringLiteral("namen.db"));
        T->First();
        return T->FieldByName(Name).AsString();
    };
    EXPECT_EQ(Erster(), QStringLiteral("Anna"));
    ASSERT_TRUE(QFile::rename(Dir + QStringLiteral("/NAMEN.DB"), Dir + QStringLiteral("/Namen.db")));
    EXPECT_EQ(Erster(), QStringLiteral("Anna"));

    // A second file of the table under the exact spelling, with other rows,
    // made in another folder and moved in.
    {
        QDir().mkpath(Dir + QStringLiteral("/anders"));
        ChildDatabase Andere(Dir + QStringLiteral("/anders"));
        Andere.Db.CreateTable(QStringLiteral("namen.db"), Fields(), Indexes());
        ChildTable(Andere.Session, QStringLiteral("namen.db"))->AppendRecord({1, 1, QStringLiteral("Zora")});
    }
    ASSERT_TRUE(QFile::rename(Dir + QStringLiteral("/anders/namen.db"), Dir + QStringLiteral("/namen.db")));
    EXPECT_EQ(Erster(), QStringLiteral("Zora"));

    ASSERT_TRUE(QFile::remove(Dir + QStringLiteral("/namen.db")));
    EXPECT_EQ(Erster(), QStringLiteral("Anna"));
    ASSERT_TRUE(QFile::remove(Dir + QStringLiteral("/Namen.db")));
    try {
        Erster();
        ADD_FAILURE() << "opened a removed table";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::TableNotFound);
    }
}

// The tables of the process's private folder keep their rollback journal in
// memory: a failed write and a rolled back transaction still leave the rows
// as they were.
TEST_F(Lookups, APrivateFolderTableUndoesAFailedPostAndARolledBackTransaction)
{
    TPrivateFolder Folder(QStringLiteral("lookups"));
    TDatabase Temp(&Session);
    Temp.SetDatabaseName(QStringLiteral("DuzozeZevu"));
    Temp.SetDirectory(Folder.Path());
    Temp.Open();
    Temp.CreateTable(QStringLiteral("XTMPtNamen_1.db"), Fields(), Indexes());
    auto T = std::make_unique<TTable>(&Session);
    T->SetDatabaseName(QStringLiteral("DuzozeZevu"));
    T->SetTableName(QStringLiteral("XTMPtNamen_1.db"));
    T->Open();
    T->AppendRecord({1, 1, QStringLiteral("Anna")});
    T->AppendRecord({2, 2, QStringLiteral("Bert")});

    EXPECT_THROW(T->AppendRecord({1, 3, QStringLiteral("Doppelt")}), EDatabaseError);
    if (T->State() != dsBrowse)
        T->Cancel();
    Temp.StartTransaction();
    ASSERT_TRUE(T->FindKey({2}));
    T->Delete();
    T->AppendRecord({3, 3, QStringLiteral("Carl")});
    Temp.Rollback();

    EXPECT_EQ(Walk(*T, Name), (QStringList{QStringLiteral("Anna"), QStringLiteral("Bert")}));
    T->AppendRecord({3, 3, QStringLiteral("Carl")});
    EXPECT_EQ(T->RecordCount(), 3);
    EXPECT_FALSE(QFileInfo::exists(Folder.Path() + QStringLiteral("/XTMPtNamen_1.db-journal")));
    T->Close();
}

}  // namespace
