// A lookup, a refresh, the start of an edit and a FindKey of a key the table
// does not hold answer from what the cursor has read while the file stays as
// it was, so a calculated field that looks up on every move reads nothing
// twice. Every change that can alter the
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
#include <set>
#include <tuple>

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

// Another cursor of the file that asks the same range or key again, as a
// costing run does for each record that names a catalogue line, is answered
// from the rows read before while the file stays as it was.
TEST_F(Lookups, ARangeAndAKeyAskedAgainByAnotherCursorReadNoRowWhileTheFileStaysAsItWas)
{
    auto Holder = OpenTable(QStringLiteral("NAMEN"));
    auto A = OpenTable(QStringLiteral("NAMEN"));
    A->SetRange({2}, {3});
    ASSERT_EQ(Walk(*A, Name), QStringList({QStringLiteral("Bert"), QStringLiteral("Carl")}));
    A->CancelRange();
    ASSERT_TRUE(A->FindKey({1}));
    A->Close();
    Holder->ResetRowsRead();
    for (int i = 0; i < 2; ++i) {
        auto B = OpenTable(QStringLiteral("NAMEN"));
        B->SetRange({2}, {3});
        EXPECT_EQ(Walk(*B, Name), QStringList({QStringLiteral("Bert"), QStringLiteral("Carl")}));
        B->CancelRange();
        ASSERT_TRUE(B->FindKey({1}));
        EXPECT_EQ(B->FieldByName(Name).AsString(), QStringLiteral("Anna"));
    }
    EXPECT_EQ(Holder->RowsRead(), 0);
}

// Keys asked again are answered from the rows read before, each with its
// own answer: texts that differ only in an umlaut, in case or in length, a
// text of digits beside the number, and keys that find nothing.
TEST_F(Lookups, KeysAskedAgainAreEachAnsweredWithTheirOwnRowsFromMemory)
{
    TFieldDefs F;
    F.Add(QStringLiteral("Kurz"), ftString, 10);
    F.Add(Name, ftString, 20);
    TIndexDefs I;
    I.Add(QString(), QStringLiteral("Kurz"), ixPrimary | ixUnique);
    Db->CreateTable(QStringLiteral("KUERZEL.DB"), F, I);
    {
        auto T = OpenTable(QStringLiteral("KUERZEL"));
        for (const char* Kurz : {"Ab", "\xc3\x84" "b", "\xc3\x96" "b", "Abc", "1", "\xc3\x84"})
            T->AppendRecord({QString::fromUtf8(Kurz), QStringLiteral("zu ") + QString::fromUtf8(Kurz)});
    }
    const char* const Gefragt[] = {"Ab", "\xc3\x84" "b", "\xc3\x96" "b", "\xc3\x9c" "b", "Abc", "A", "\xc3\x84", "1", "11"};
    auto Holder = OpenTable(QStringLiteral("KUERZEL"));
    auto Runde = [&] {
        QStringList Antworten;
        auto A = OpenTable(QStringLiteral("KUERZEL"));
        for (const char* Kurz : Gefragt)
            Antworten << (A->FindKey({QString::fromUtf8(Kurz)}) ? A->FieldByName(Name).AsString() : QStringLiteral("-"));
        A->SetRange({1}, {1});
        Antworten << Walk(*A, Name).join(QLatin1Char('+'));
        return Antworten;
    };
    const QStringList Erwartet{QStringLiteral("zu Ab"), QString::fromUtf8("zu \xc3\x84" "b"),
                               QString::fromUtf8("zu \xc3\x96" "b"), QStringLiteral("-"), QStringLiteral("zu Abc"),
                               QStringLiteral("-"), QString::fromUtf8("zu \xc3\x84"), QStringLiteral("zu 1"),
                               QStringLiteral("-"), QStringLiteral("zu 1")};
    EXPECT_EQ(Runde(), Erwartet);
    Holder->ResetRowsRead();
    EXPECT_EQ(Runde(), Erwartet);
    EXPECT_EQ(Holder->RowsRead(), 0);
}

// A file asked far more distinct questions than its memory of recent reads
// holds (keys that find nothing take room too) drops what it kept and goes
// on remembering: the answers stay right, and a range asked twice after all
// of it is read once.
TEST_F(Lookups, ManyDistinctQuestionsLeaveTheAnswersRightAndTheLastOnesRemembered)
{
    auto Holder = OpenTable(QStringLiteral("NAMEN"));
    auto A = OpenTable(QStringLiteral("NAMEN"));
    for (int Key = 1000; Key < 21000; ++Key) {
        A->SetRange({Key}, {Key + 1});
        ASSERT_TRUE(A->IsEmpty()) << Key;
    }
    A->CancelRange();
    ASSERT_TRUE(A->FindKey({1}));
    EXPECT_EQ(A->FieldByName(Name).AsString(), QStringLiteral("Anna"));
    A->SetRange({2}, {3});
    ASSERT_EQ(Walk(*A, Name), QStringList({QStringLiteral("Bert"), QStringLiteral("Carl")}));
    A->CancelRange();
    Holder->ResetRowsRead();
    auto B = OpenTable(QStringLiteral("NAMEN"));
    B->SetRange({2}, {3});
    EXPECT_EQ(Walk(*B, Name), QStringList({QStringLiteral("Bert"), QStringLiteral("Carl")}));
    EXPECT_EQ(Holder->RowsRead(), 0);
}

// Each change alters the rows of the range 2..3; a cursor that asks for it
// after the change must get the rows the file holds then, never those read
// before it.
TEST_F(Lookups, EveryChangeShowsToTheNextCursorThatAsksTheSameRange)
{
    const QStringList Original{QStringLiteral("Bert"), QStringLiteral("Carl")};
    struct Fall {
        const char* Was;
        std::function<void(const QString&)> Change;
        QStringList Then;
    };
    auto Rename = [this](const QString& Tabelle, int Key, const QString& To) {
        auto B = OpenTable(Tabelle);
        ASSERT_TRUE(B->FindKey({Key}));
        B->Edit();
        B->FieldByName(Name).SetAsString(To);
        B->Post();
    };
    const Fall Faelle[] = {
        {"an edit through another cursor of this process",
         [&](const QString& Tabelle) { Rename(Tabelle, 2, QStringLiteral("Berta")); },
         {QStringLiteral("Berta"), QStringLiteral("Carl")}},
        {"an edit of another station that keeps the file's size",
         [this](const QString& Tabelle) {
             ChildDatabase Other(Tree.DataDir());
             auto B = ChildTable(Other.Session, Tabelle);
             ASSERT_TRUE(B->FindKey({3}));
             B->Edit();
             B->FieldByName(Name).SetAsString(QStringLiteral("Cora"));
             B->Post();
         },
         {QStringLiteral("Bert"), QStringLiteral("Cora")}},
        {"a row another station deletes",
         [this](const QString& Tabelle) {
             ChildDatabase Other(Tree.DataDir());
             auto B = ChildTable(Other.Session, Tabelle);
             ASSERT_TRUE(B->FindKey({2}));
             B->Delete();
         },
         {QStringLiteral("Carl")}},
        {"a rolled back transaction of this process, read inside it, after it and in the next one",
         [&](const QString& Tabelle) {
             Db->StartTransaction();
             Rename(Tabelle, 2, QStringLiteral("Bodo"));
             auto Inside = OpenTable(Tabelle);
             Inside->SetRange({2}, {3});
             EXPECT_EQ(Walk(*Inside, Name), QStringList({QStringLiteral("Bodo"), QStringLiteral("Carl")}));
             Db->Rollback();
             // The next transaction that writes the file reads it the same way.
             Db->StartTransaction();
             Rename(Tabelle, 1, QStringLiteral("Anja"));
             auto Next = OpenTable(Tabelle);
             Next->SetRange({2}, {3});
             EXPECT_EQ(Walk(*Next, Name), Original);
             Db->Rollback();
         },
         Original},
        {"a committed transaction of this process",
         [&](const QString& Tabelle) {
             Db->StartTransaction();
             Rename(Tabelle, 3, QStringLiteral("Clara"));
             Db->Commit();
         },
         {QStringLiteral("Bert"), QStringLiteral("Clara")}},
    };
    int Nummer = 0;
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Was);
        const QString Tabelle = NamesTable(QStringLiteral("BEREICH%1").arg(++Nummer));
        auto Holder = OpenTable(Tabelle);
        for (int i = 0; i < 2; ++i) {
            auto Before = OpenTable(Tabelle);
            Before->SetRange({2}, {3});
            ASSERT_EQ(Walk(*Before, Name), Original);
        }
        F.Change(Tabelle);
        auto After = OpenTable(Tabelle);
        After->SetRange({2}, {3});
        EXPECT_EQ(Walk(*After, Name), F.Then);
    }
}

// FindKey remembers where the keys it missed lie between two rows. Probing
// every key of a grid twice (the second time from what was learnt), before
// and after each change, must find exactly the rows the file holds then.
TEST_F(Lookups, FindKeyMissesBetweenTwoRowsStillFindEveryRowWrittenSinceAndHonourTheRange)
{
    TFieldDefs F;
    F.Add(QStringLiteral("Buchung"), ftInteger);
    F.Add(QStringLiteral("Zahn"), ftInteger);
    F.Add(QStringLiteral("Kuerzel"), ftString, 4);
    TIndexDefs I;
    I.Add(QString(), QStringLiteral("Buchung;Zahn;Kuerzel"), ixPrimary | ixUnique);
    I.Add(QStringLiteral("Klein"), QStringLiteral("Kuerzel;Buchung"), ixCaseInsensitive);
    Db->CreateTable(QStringLiteral("PLAN.DB"), F, I);
    using Row = std::tuple<int, int, QString>;
    std::set<Row> Rows{{1, 11, QStringLiteral("a")}, {1, 12, QStringLiteral("B")}, {3, 11, QStringLiteral("a")}};
    auto T = OpenTable(QStringLiteral("PLAN"));
    for (const auto& [B, Z, K] : Rows)
        T->AppendRecord({B, Z, K});
    ChildDatabase Other(Tree.DataDir());
    auto O = ChildTable(Other.Session, QStringLiteral("PLAN"));
    auto Own = OpenTable(QStringLiteral("PLAN"));
    const QStringList Codes{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("c"), QStringLiteral("A")};
    auto Grid = [&](const char* When) {
        SCOPED_TRACE(When);
        for (int Pass = 0; Pass < 2; ++Pass)
            for (int B = 0; B <= 10; ++B) {
                bool AnyOfBooking = false;
                for (int Z = 10; Z <= 13; ++Z)
                    for (const QString& K : Codes) {
                        const bool Held = Rows.count({B, Z, K}) > 0;
                        AnyOfBooking = AnyOfBooking || Held;
                        ASSERT_EQ(T->FindKey({B, Z, K}), Held) << B << ' ' << Z << ' ' << K.toStdString();
                        if (Held) {
                            ASSERT_EQ(T->FieldByName(QStringLiteral("Kuerzel")).AsString(), K);
                        }
                    }
                ASSERT_EQ(T->FindKey({B}), AnyOfBooking) << B;
            }
    };
    Grid("as filled");
    // Two misses on either side of the key written next learn the gap it
    // falls into; the write must show at the next FindKey of that key.
    struct Case {
        const char* Write;
        Row Missed1, Missed2, Written;
        std::function<void()> Do;
    };
    const Case Cases[] = {
        {"another station's row between two bookings", {2, 10, QStringLiteral("a")}, {2, 13, QStringLiteral("c")},
         {2, 12, QStringLiteral("c")}, [&] { O->AppendRecord({2, 12, QStringLiteral("c")}); }},
        {"another station's row after the last one", {10, 10, QStringLiteral("a")}, {10, 13, QStringLiteral("a")},
         {10, 12, QStringLiteral("a")}, [&] { O->AppendRecord({10, 12, QStringLiteral("a")}); }},
        {"a row before the first one through another cursor of this station", {0, 10, QStringLiteral("a")},
         {0, 13, QStringLiteral("a")}, {0, 11, QStringLiteral("A")}, [&] { Own->AppendRecord({0, 11, QStringLiteral("A")}); }},
        {"an edit through the cursor itself that moves a row into the gap", {4, 10, QStringLiteral("a")},
         {4, 13, QStringLiteral("a")}, {4, 11, QStringLiteral("a")},
         [&] {
             ASSERT_TRUE(T->FindKey({3, 11, QStringLiteral("a")}));
             T->Edit();
             T->FieldByName(QStringLiteral("Buchung")).SetAsInteger(4);
             T->Post();
             Rows.erase({3, 11, QStringLiteral("a")});
         }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Write);
        for (const Row& R : {C.Missed1, C.Missed2})
            ASSERT_FALSE(T->FindKey({std::get<0>(R), std::get<1>(R), std::get<2>(R)}));
        ASSERT_FALSE(T->FindKey({std::get<0>(C.Written), std::get<1>(C.Written), std::get<2>(C.Written)}));
        C.Do();
        Rows.insert(C.Written);
        EXPECT_TRUE(T->FindKey({std::get<0>(C.Written), std::get<1>(C.Written), std::get<2>(C.Written)}));
    }
    ASSERT_TRUE(O->FindKey({1, 12, QStringLiteral("B")}));
    O->Delete();
    Rows.erase({1, 12, QStringLiteral("B")});
    Grid("after the writes");

    // Misses learnt under a range, a filter or another index say nothing
    // about the keys once those change.
    T->SetRange({1}, {2});
    EXPECT_FALSE(T->FindKey({4, 11, QStringLiteral("a")}));
    EXPECT_FALSE(T->FindKey({4, 11, QStringLiteral("a")}));
    T->CancelRange();
    EXPECT_TRUE(T->FindKey({4, 11, QStringLiteral("a")}));
    T->SetFilter(QStringLiteral("Zahn = 12"));
    T->SetFiltered(true);
    EXPECT_FALSE(T->FindKey({4, 11, QStringLiteral("a")}));
    EXPECT_FALSE(T->FindKey({4, 11, QStringLiteral("a")}));
    T->SetFiltered(false);
    EXPECT_TRUE(T->FindKey({4, 11, QStringLiteral("a")}));
    // The case-insensitive index orders "A" with "a".
    T->SetIndexName(QStringLiteral("Klein"));
    EXPECT_FALSE(T->FindKey({QStringLiteral("b"), 1}));
    EXPECT_FALSE(T->FindKey({QStringLiteral("b"), 2}));
    EXPECT_TRUE(T->FindKey({QStringLiteral("C"), 2}));
    EXPECT_TRUE(T->FindKey({QStringLiteral("A"), 4}));
    EXPECT_FALSE(T->FindKey({QStringLiteral("a"), 5}));
    EXPECT_FALSE(T->FindKey({QStringLiteral("a"), 6}));
    O->AppendRecord({5, 12, QStringLiteral("a")});
    EXPECT_TRUE(T->FindKey({QStringLiteral("A"), 5}));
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
