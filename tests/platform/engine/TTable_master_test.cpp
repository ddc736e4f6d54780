// Master/detail: a chain of details follows every master move, also through
// a calculated master field and across folders; appends take the link
// values; detaching shows every row.
#include "tests/platform/engine/EngineFixture.h"

#include "platform/engine/TDataSource.h"

namespace {

// Builds the field definitions for a test table from name and type pairs, in list order. Strings
// get a width of 10, which the one-letter symbols and article names stay well inside; other types
// get size 0.
TFieldDefs Fields(std::initializer_list<std::pair<const char*, TFieldType>> List)
{
    TFieldDefs F;
    for (const auto& [Name, Type] : List)
        F.Add(QString::fromLatin1(Name), Type, Type == ftString ? 10 : 0);
    return F;
}

// Builds an index set holding one unnamed, unique primary index. FieldList is a
// semicolon-separated list, and its order is the sort order: "Symbol;Counter" sorts jumbos by
// symbol first, so a link on Symbol alone matches the leading part of the key.
TIndexDefs Primary(const char* FieldList)
{
    TIndexDefs I;
    I.Add(QString(), QString::fromLatin1(FieldList), ixPrimary | ixUnique);
    return I;
}

// Groups, symbols, jumbos and their lines; the lines hang on the jumbo's
// counter and its calculated cost bearer "KoTr".
class MasterDetail : public EngineFixture {
protected:
    // The base SetUp has to run first, because the code below already uses Db. The tables filled
    // here go out of scope at the end, so the tests work with cursors of their own.
    void SetUp() override
    {
        EngineFixture::SetUp();
        Db->CreateTable(QStringLiteral("GRUPPE.DB"), Fields({{"Gruppe", ftInteger}}), Primary("Gruppe"));
        Db->CreateTable(QStringLiteral("SYMBOL.DB"), Fields({{"Gruppe", ftInteger}, {"Symbol", ftString}}), Primary("Gruppe;Symbol"));
        Db->CreateTable(QStringLiteral("JUMBO.DB"), Fields({{"Symbol", ftString}, {"Counter", ftInteger}, {"Kasse", ftInteger}}),
                        Primary("Symbol;Counter"));
        Db->CreateTable(QStringLiteral("JUMZEIL.DB"), Fields({{"Counter", ftInteger}, {"KoTr", ftInteger}, {"Zeile", ftInteger}}),
                        Primary("Counter;KoTr;Zeile"));
        auto G = OpenTable(QStringLiteral("GRUPPE"));
        auto S = OpenTable(QStringLiteral("SYMBOL"));
        auto J = OpenTable(QStringLiteral("JUMBO"));
        auto Z = OpenTable(QStringLiteral("JUMZEIL"));
        for (int g : {1, 2})
            G->AppendRecord({g});
        // K goes in before B, so a walk that yields B, K proves index order and not insertion
        // order.
        S->AppendRecord({1, QStringLiteral("K")});
        S->AppendRecord({1, QStringLiteral("B")});
        S->AppendRecord({2, QStringLiteral("T")});
        // The third value is Kasse. The chain test derives KoTr as Kasse + 1, which gives counters
        // 1 to 4 the cost bearers 1, 2, 1 and 2.
        J->AppendRecord({QStringLiteral("B"), 1, 0});
        J->AppendRecord({QStringLiteral("K"), 2, 1});
        J->AppendRecord({QStringLiteral("K"), 3, 0});
        J->AppendRecord({QStringLiteral("T"), 4, 1});
        // Lines of counter 2 under both cost bearers: only KoTr 2 (Kasse 1) belongs to it.
        for (QVariantList Row : {QVariantList{1, 1, 1}, {2, 2, 1}, {2, 2, 2}, {2, 1, 9}, {3, 1, 1}, {4, 2, 1}, {4, 2, 2}, {4, 2, 3}})
            Z->AppendRecord(Row);
    }

    // Returns a table that is named but still closed, owned by the caller. The tests set master
    // source, master fields and calculated fields on it before Open, which a table from OpenTable
    // would not allow for.
    std::unique_ptr<TTable> Table(const QString& Name)
    {
        auto T = std::make_unique<TTable>(&Session);
        T->SetDatabaseName(QStringLiteral("Daruze"));
        T->SetTableName(Name);
        return T;
    }
};

// Links GRUPPE to SYMBOL to JUMBO to JUMZEIL and moves the masters at different levels. A move at
// the top has to pass through both middle tables before the lines are right, so the checks on
// Zeilen cover the whole chain.
TEST_F(MasterDetail, AThreeLevelChainFollowsEveryMasterMoveThroughACalculatedField)
{
    auto Gruppe = Table(QStringLiteral("GRUPPE"));
    auto Symbol = Table(QStringLiteral("SYMBOL"));
    auto Jumbo = Table(QStringLiteral("JUMBO"));
    auto Zeilen = Table(QStringLiteral("JUMZEIL"));
    TDataSource dsGruppe, dsSymbol, dsJumbo;
    dsGruppe.SetDataSet(Gruppe.get());
    dsSymbol.SetDataSet(Symbol.get());
    dsJumbo.SetDataSet(Jumbo.get());
    Symbol->SetMasterSource(&dsGruppe);
    Symbol->SetMasterFields(QStringLiteral("Gruppe"));
    Jumbo->SetMasterSource(&dsSymbol);
    Jumbo->SetMasterFields(QStringLiteral("Symbol"));
    Jumbo->AddDataField(QStringLiteral("Symbol"));
    Jumbo->AddDataField(QStringLiteral("Counter"));
    // Kasse has to be among the fields, since the OnCalcFields handler reads it by name to work
    // out KoTr.
    Jumbo->AddDataField(QStringLiteral("Kasse"));
    Jumbo->AddCalcField(QStringLiteral("KoTr"), ftInteger);
    // KoTr is not stored in JUMBO.DB; it is worked out from the current row, so Kasse 1 gives KoTr
    // 2. The detail link depends on this value being ready when the lines are looked up.
    Jumbo->OnCalcFields = [](TDataSet& D) {
        D.FieldByName(QStringLiteral("KoTr")).SetAsInteger(D.FieldByName(QStringLiteral("Kasse")).AsInteger() + 1);
    };
    Zeilen->SetMasterSource(&dsJumbo);
    // Two link fields, one stored and one calculated. A line belongs to the jumbo when both match,
    // in the order of the leading fields of the primary index of JUMZEIL.
    Zeilen->SetMasterFields(QStringLiteral("Counter;KoTr"));
    // Opened from the top of the chain down, so each detail finds its master already standing on a
    // row.
    for (TTable* T : {Gruppe.get(), Symbol.get(), Jumbo.get(), Zeilen.get()})
        T->Open();

    EXPECT_EQ(Walk(*Symbol, QStringLiteral("Symbol")), (QStringList{"B", "K"}));
    // Puts the master back on B, wherever the walk left it.
    Symbol->First();
    EXPECT_EQ(Jumbo->FieldByName(QStringLiteral("Counter")).AsInteger(), 1);
    // B has jumbo 1 with Kasse 0, hence KoTr 1, and the single line (1, 1, 1) matches.
    EXPECT_EQ(Walk(*Zeilen, QStringLiteral("Zeile")), QStringList{"1"});
    Symbol->Next();  // K: jumbos 2 and 3
    EXPECT_EQ(Jumbo->RecordCount(), 2);
    EXPECT_EQ(Jumbo->FieldByName(QStringLiteral("KoTr")).AsInteger(), 2);
    // Counter 2 has three lines, but (2, 1, 9) carries the other cost bearer. A link that ignored
    // KoTr would list 9 here as well.
    EXPECT_EQ(Walk(*Zeilen, QStringLiteral("Zeile")), (QStringList{"1", "2"}));
    EXPECT_EQ(Zeilen->RecordCount(), 2);
    // Moves the lines off their first row, so the check for Zeile 1 after the group change shows
    // that a master move resets the detail's position.
    Zeilen->Last();
    EXPECT_EQ(Zeilen->RecNo(), 2);
    Gruppe->Next();  // group 2: symbol T, jumbo 4, three lines
    EXPECT_EQ(Symbol->FieldByName(QStringLiteral("Symbol")).AsString(), QStringLiteral("T"));
    EXPECT_EQ(Jumbo->FieldByName(QStringLiteral("Counter")).AsInteger(), 4);
    EXPECT_EQ(Zeilen->RecordCount(), 3);
    EXPECT_EQ(Zeilen->FieldByName(QStringLiteral("Zeile")).AsInteger(), 1);
    // While a master is linked, the link decides which rows are shown, and a range set by hand is
    // refused. The detach test shows the same call accepted once the source is gone.
    EXPECT_THROW(Zeilen->SetRange({4}, {4}), EDatabaseError);

    // While the jumbos' controls are off, the lines stay; enabling catches up.
    Gruppe->First();
    // Group 1 ends with symbol K, whose first jumbo is counter 2; that is the row the lines hang
    // on when the controls go off.
    Symbol->Last();
    Jumbo->DisableControls();
    Jumbo->Next();
    EXPECT_EQ(Jumbo->FieldByName(QStringLiteral("Counter")).AsInteger(), 3);
    // The jumbo already stands on counter 3, but the lines still belong to counter 2.
    EXPECT_EQ(Zeilen->FieldByName(QStringLiteral("Counter")).AsInteger(), 2);
    Jumbo->EnableControls();
    EXPECT_EQ(Zeilen->FieldByName(QStringLiteral("Counter")).AsInteger(), 3);
}

// Uses a two-level chain to check what a detail does when its master is on a row, inserting,
// cancelled and closed.
TEST_F(MasterDetail, AppendFillsTheLinkFieldsAndAnEmptyOrInsertingMasterEmptiesTheDetail)
{
    auto Symbol = Table(QStringLiteral("SYMBOL"));
    auto Jumbo = Table(QStringLiteral("JUMBO"));
    TDataSource dsSymbol;
    dsSymbol.SetDataSet(Symbol.get());
    Jumbo->SetMasterSource(&dsSymbol);
    Jumbo->SetMasterFields(QStringLiteral("Symbol"));
    // Orders the symbols by group and then symbol, so Last lands on (2, T) rather than on K.
    Symbol->SetIndexFieldNames(QStringLiteral("Gruppe;Symbol"));
    Symbol->Open();
    Jumbo->Open();
    Symbol->Last();  // T
    Jumbo->Append();
    Jumbo->FieldByName(QStringLiteral("Counter")).SetAsInteger(7);
    // The test set only Counter; Symbol came from the master's current row. Without it the new row
    // would fall outside the link and vanish from the detail after Post.
    EXPECT_EQ(Jumbo->FieldByName(QStringLiteral("Symbol")).AsString(), QStringLiteral("T"));
    Jumbo->Post();
    // Jumbo 4 and the new jumbo 7 both belong to T.
    EXPECT_EQ(Jumbo->RecordCount(), 2);

    Symbol->Append();  // no link values yet
    EXPECT_TRUE(Jumbo->Active());
    EXPECT_TRUE(Jumbo->IsEmpty());
    EXPECT_EQ(Jumbo->RecordCount(), 0);
    // Cancelling the insert returns the master to T, and the detail fills again without being
    // reopened.
    Symbol->Cancel();
    EXPECT_EQ(Jumbo->RecordCount(), 2);
    Symbol->Close();
    EXPECT_TRUE(Jumbo->IsEmpty());
}

// Switches the link off in both possible ways, by empty master fields and by a null source, and
// back on again. The counts tell the states apart: 3 lines for counter 4, 8 for the whole table.
TEST_F(MasterDetail, DetachShowsEveryRowAndReattachOrNewFieldsRelink)
{
    auto Jumbo = Table(QStringLiteral("JUMBO"));
    auto Zeilen = Table(QStringLiteral("JUMZEIL"));
    TDataSource dsJumbo;
    dsJumbo.SetDataSet(Jumbo.get());
    Jumbo->Open();
    Jumbo->Last();  // T 4
    Zeilen->SetMasterSource(&dsJumbo);
    Zeilen->SetMasterFields(QStringLiteral("Counter"));
    Zeilen->Open();
    EXPECT_EQ(Zeilen->RecordCount(), 3);
    Zeilen->SetMasterFields(QString());
    EXPECT_EQ(Zeilen->RecordCount(), 8);
    Zeilen->SetMasterFields(QStringLiteral("Counter"));
    EXPECT_EQ(Zeilen->RecordCount(), 3);
    Zeilen->SetMasterSource(nullptr);
    EXPECT_EQ(Zeilen->RecordCount(), 8);
    // Without a master the range is accepted. It covers counter 2 under both cost bearers, (2, 1,
    // 9) included, which makes 3 rows.
    EXPECT_NO_THROW(Zeilen->SetRange({2}, {2}));
    EXPECT_EQ(Zeilen->RecordCount(), 3);
    Zeilen->SetMasterSource(&dsJumbo);
    EXPECT_EQ(Zeilen->RecordCount(), 3);
    // Counters 2 and 4 both have 3 lines, so the count alone could not show that the link replaced
    // the range; the counter does.
    EXPECT_EQ(Zeilen->FieldByName(QStringLiteral("Counter")).AsInteger(), 4);
    // Master moves and posts re-link and put the detail on its first row.
    Jumbo->First();  // B 1
    EXPECT_EQ(Walk(*Zeilen, QStringLiteral("Zeile")), QStringList{"1"});
    Jumbo->Edit();
    Jumbo->FieldByName(QStringLiteral("Counter")).SetAsInteger(3);
    // Symbol A keeps the edited row first in key order, and the new key (A, 3) does not collide
    // with the existing (K, 3).
    Jumbo->FieldByName(QStringLiteral("Symbol")).SetAsString(QStringLiteral("A"));
    Jumbo->Post();
    // The detail follows the posted value: counter 3 has the single line (3, 1, 1).
    EXPECT_EQ(Zeilen->FieldByName(QStringLiteral("Counter")).AsInteger(), 3);
    EXPECT_EQ(Zeilen->RecordCount(), 1);
}

// Master and detail belong to two databases in different directories under one session; the link
// goes through the data source and the field values.
TEST_F(MasterDetail, ADetailInAnotherFolderFollowsItsMaster)
{
    QString Other = Tree.Root() + QStringLiteral("/Katalog");
    // The directory is made before the database is opened on it and a table is created there.
    QDir().mkpath(Other);
    TDatabase Katalog(&Session);
    Katalog.SetDatabaseName(QStringLiteral("VozevaRaved"));
    Katalog.SetDirectory(Other);
    Katalog.Open();
    Katalog.CreateTable(QStringLiteral("ARTIKEL.DB"), Fields({{"Symbol", ftString}}), Primary("Symbol"));
    TTable Artikel(&Session);
    Artikel.SetDatabaseName(QStringLiteral("VozevaRaved"));
    Artikel.SetTableName(QStringLiteral("ARTIKEL"));
    Artikel.Open();
    Artikel.AppendRecord({QStringLiteral("B")});
    Artikel.AppendRecord({QStringLiteral("K")});
    TDataSource dsArtikel;
    dsArtikel.SetDataSet(&Artikel);
    // Declared last and therefore destroyed first, so the detail is gone before its data source,
    // the master table and the second database.
    auto Split = Table(QStringLiteral("JUMBO"));
    Split->SetMasterSource(&dsArtikel);
    Split->SetMasterFields(QStringLiteral("Symbol"));
    Split->Open();
    Artikel.First();
    EXPECT_EQ(Split->RecordCount(), 1);
    Artikel.Next();
    EXPECT_EQ(Walk(*Split, QStringLiteral("Counter")), (QStringList{"2", "3"}));
}

// Orders 1 to 60 with their positions: none for every seventh order, 200 for
// order 30 (more than one read ahead holds), else 1 to 5.
class WalkedDetail : public EngineFixture {
protected:
    // Order 30 is tested first, as the general rule would give it 30 % 5 + 1 = 1 position. Order
    // 35 has none, order 44 has 5 and order 46 has 2.
    static int PositionCount(int Order) { return Order == 30 ? 200 : Order % 7 == 0 ? 0 : Order % 5 + 1; }

    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs A;
        A.Add(QStringLiteral("Auftrag"), ftInteger);
        TIndexDefs AI;
        AI.Add(QString(), QStringLiteral("Auftrag"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("AUF"), A, AI);
        TFieldDefs P;
        P.Add(QStringLiteral("Auftrag"), ftInteger);
        P.Add(QStringLiteral("Pos"), ftInteger);
        TIndexDefs PI;
        PI.Add(QString(), QStringLiteral("Auftrag;Pos"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("POS"), P, PI);
        auto Auf = OpenTable(QStringLiteral("AUF"));
        auto Pos = OpenTable(QStringLiteral("POS"));
        // One transaction spans the whole fill, so orders and positions are committed together.
        Db->StartTransaction();
        // Orders and positions are both appended in descending order, so the ascending lists the
        // tests expect can come only from the index.
        for (int Order = 60; Order >= 1; --Order) {
            Auf->AppendRecord({Order});
            for (int i = PositionCount(Order); i >= 1; --i)
                Pos->AppendRecord({Order, i});
        }
        Db->Commit();
    }

    // Collects the position numbers the detail shows and leaves it at its end. An order without
    // positions is at Eof right after First and gives an empty list.
    static std::vector<int> Positions(TTable& Detail)
    {
        std::vector<int> Seen;
        for (Detail.First(); !Detail.Eof(); Detail.Next())
            Seen.push_back(Detail.FieldByName(QStringLiteral("Pos")).AsInteger());
        return Seen;
    }

    // The list Positions should return for an order. Extra goes on the end unsorted, so its values
    // must be higher than the generated ones: order 46 with 99 gives 1, 2, 99.
    static std::vector<int> Expected(int Order, std::vector<int> Extra = {})
    {
        std::vector<int> Want;
        for (int i = 1; i <= PositionCount(Order); ++i)
            Want.push_back(i);
        Want.insert(Want.end(), Extra.begin(), Extra.end());
        return Want;
    }
};

TEST_F(WalkedDetail, EveryMasterShowsExactlyItsRowsWhileTheDetailReadsAheadAcrossMasters)
{
    auto Auf = OpenTable(QStringLiteral("AUF"));
    TDataSource Source;
    Source.SetDataSet(Auf.get());
    auto Pos = std::make_unique<TTable>(&Session);
    Pos->SetDatabaseName(QStringLiteral("Daruze"));
    Pos->SetTableName(QStringLiteral("POS"));
    Pos->SetMasterSource(&Source);
    Pos->SetMasterFields(QStringLiteral("Auftrag"));
    Pos->Open();
    int Orders = 0;
    // Position lists of 0, 1 to 5 and 200 rows follow one another here, so rows left over from a
    // neighbouring order, or rows missing at its edge, would show in the comparison.
    for (Auf->First(); !Auf->Eof(); Auf->Next()) {
        const int Order = Auf->FieldByName(QStringLiteral("Auftrag")).AsInteger();
        EXPECT_EQ(Positions(*Pos), Expected(Order)) << "order " << Order;
        // Asked after the detail was walked to its end, so the count must not depend on the
        // cursor's position.
        EXPECT_EQ(Pos->RecordCount(), PositionCount(Order)) << "order " << Order;
        ++Orders;
    }
    EXPECT_EQ(Orders, 60);
    for (int Order = 60; Order >= 25; --Order) {  // back across the orders
        // The master still stands on order 60 after the forward loop, so the first Prior reaches
        // 59 and the 36 steps end at 24, crossing the long order 30. The loop variable merely
        // counts; the expected list uses the order read from the master.
        Auf->Prior();
        EXPECT_EQ(Positions(*Pos), Expected(Auf->FieldByName(QStringLiteral("Auftrag")).AsInteger()));
    }
    // A row another cursor of this process posts shows at the master's next move.
    ASSERT_TRUE(Auf->FindKey({44}));
    // The result is dropped on purpose: walking order 44 lets the detail read ahead before the new
    // row exists.
    Positions(*Pos);
    auto Other = OpenTable(QStringLiteral("POS"));
    Other->AppendRecord({46, 99});
    Auf->Next();
    Auf->Next();
    // Two moves lead from 44 to 46. Rows kept from an earlier read would give 1, 2 without the 99.
    EXPECT_EQ(Positions(*Pos), Expected(46, {99}));
}

}  // namespace
