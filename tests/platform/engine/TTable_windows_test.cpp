// The cursor reads a few rows ahead. Walks longer than that window, in both
// directions and both index directions, with duplicate and blank keys, must
// show every row once in order, and a move reads only a bounded number of rows.
#include "tests/platform/engine/EngineFixture.h"

#include <algorithm>

namespace {

constexpr int RowCount = 700;

class Windows : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftInteger);
        F.Add(QStringLiteral("Gruppe"), ftSmallint);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        I.Add(QStringLiteral("Auf"), QStringLiteral("Gruppe"), ixCaseInsensitive);
        I.Add(QStringLiteral("Ab"), QStringLiteral("Gruppe"), ixCaseInsensitive | ixDescending);
        Db->CreateTable(QStringLiteral("VIELE"), F, I);
        auto T = OpenTable(QStringLiteral("VIELE"));
        Db->StartTransaction();
        for (int Nr = 0; Nr < RowCount; ++Nr)
            T->AppendRecord({Nr, Group(Nr)});
        Db->Commit();
    }

    // Every eleventh row has no group; the others fall into seven groups.
    static QVariant Group(int Nr) { return Nr % 11 == 0 ? QVariant() : QVariant(Nr % 7); }

    // Blank groups first, then by group; within a group in insertion order.
    static std::vector<int> Ascending()
    {
        std::vector<int> Order(RowCount);
        for (int i = 0; i < RowCount; ++i)
            Order[static_cast<size_t>(i)] = i;
        std::stable_sort(Order.begin(), Order.end(), [](int A, int B) {
            int GA = Group(A).isNull() ? -1 : Group(A).toInt(), GB = Group(B).isNull() ? -1 : Group(B).toInt();
            return GA < GB;
        });
        return Order;
    }

    static std::vector<int> Forward(TTable& T)
    {
        std::vector<int> Seen;
        for (T.First(); !T.Eof(); T.Next())
            Seen.push_back(T.FieldByName(QStringLiteral("Nr")).AsInteger());
        return Seen;
    }

    static std::vector<int> Backward(TTable& T)
    {
        std::vector<int> Seen;
        for (T.Last(); !T.Bof(); T.Prior())
            Seen.push_back(T.FieldByName(QStringLiteral("Nr")).AsInteger());
        return Seen;
    }
};

TEST_F(Windows, LongWalksShowEveryRowOnceInOrder)
{
    auto T = OpenTable(QStringLiteral("VIELE"), QStringLiteral("Gruppe"));
    std::vector<int> Up = Ascending();
    std::vector<int> Down(Up.rbegin(), Up.rend());
    EXPECT_EQ(Forward(*T), Up);
    EXPECT_EQ(Backward(*T), Down);
    T->SetIndexName(QStringLiteral("Ab"));
    EXPECT_EQ(Forward(*T), Down);
    EXPECT_EQ(Backward(*T), Up);
    // Positions count the same way in both directions.
    T->SetRecNo(500);
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), Down[499]);
    EXPECT_EQ(T->RecNo(), 500);
    T->SetRange({5}, {3});
    std::vector<int> Middle;
    for (int Nr : Down)
        if (!Group(Nr).isNull() && Group(Nr).toInt() >= 3 && Group(Nr).toInt() <= 5)
            Middle.push_back(Nr);
    EXPECT_EQ(Forward(*T), Middle);
    EXPECT_EQ(T->RecordCount(), static_cast<int>(Middle.size()));
    T->Last();
    EXPECT_EQ(T->RecNo(), static_cast<int>(Middle.size()));
}

TEST_F(Windows, AMoveAndAFindKeyReadABoundedNumberOfRows)
{
    auto T = OpenTable(QStringLiteral("VIELE"));
    T->ResetRowsRead();
    T->First();
    for (int i = 0; i < 10; ++i)
        T->Next();
    ASSERT_TRUE(T->FindKey({650}));
    T->Edit();
    T->FieldByName(QStringLiteral("Gruppe")).SetAsInteger(99);
    T->Post();
    EXPECT_LT(T->RowsRead(), 300);  // the table holds 700 rows
}

// A key search reads only the rows of its key; the moves after it go on
// past them, in both directions.
TEST_F(Windows, AWalkFromAFoundKeyGoesOnPastTheKeysRows)
{
    auto T = OpenTable(QStringLiteral("VIELE"), QStringLiteral("Gruppe"));
    int FromGroup3 = 0, BeforeGroup3 = 0;
    for (int Nr = 0; Nr < RowCount; ++Nr)
        (!Group(Nr).isNull() && Group(Nr).toInt() >= 3 ? FromGroup3 : BeforeGroup3) += 1;
    ASSERT_TRUE(T->FindKey({3}));
    int Walked = 0;
    for (; !T->Eof(); T->Next())
        ++Walked;
    EXPECT_EQ(Walked, FromGroup3);
    ASSERT_TRUE(T->FindKey({3}));
    Walked = 0;
    for (T->Prior(); !T->Bof(); T->Prior())
        ++Walked;
    EXPECT_EQ(Walked, BeforeGroup3);
}

TEST_F(Windows, AFileThatIsNoTableRaisesTheDamagedKind)
{
    WriteFileBytes(Tree.DataDir() + QStringLiteral("/KAPUTT.DB"), QByteArray(4096, 'x'));
    try {
        OpenTable(QStringLiteral("KAPUTT"));
        ADD_FAILURE() << "opened a damaged file";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::DamagedFile);
        EXPECT_TRUE(E.Message().contains(QStringLiteral("KAPUTT")));
    }
    try {
        OpenTable(QStringLiteral("GIBTSNICHT"));
        ADD_FAILURE() << "opened a missing table";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::TableNotFound);
    }
}

}  // namespace

namespace {

TEST_F(Windows, ARowDeletedElsewhereGivesWayToItsNeighbour)
{
    auto A = OpenTable(QStringLiteral("VIELE"));
    auto B = OpenTable(QStringLiteral("VIELE"));
    ASSERT_TRUE(A->FindKey({20}));
    ASSERT_TRUE(B->FindKey({20}));
    B->Delete();
    A->Refresh();
    EXPECT_EQ(A->FieldByName(QStringLiteral("Nr")).AsInteger(), 21);
    ASSERT_TRUE(B->FindKey({22}));
    B->Delete();
    A->Next();  // read ahead before the delete, yet the deleted row is skipped
    EXPECT_EQ(A->FieldByName(QStringLiteral("Nr")).AsInteger(), 23);
    ASSERT_TRUE(B->FindKey({23}));
    B->Delete();
    EXPECT_THROW(A->Edit(), EDatabaseError);  // an edit starts from the stored row
    EXPECT_EQ(A->State(), dsBrowse);
    EXPECT_EQ(A->FieldByName(QStringLiteral("Nr")).AsInteger(), 24);
}

}  // namespace
