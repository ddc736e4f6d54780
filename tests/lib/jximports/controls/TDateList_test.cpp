/*
 * Checks a list of date values: editing by index, the errors for indexes outside the list, the
 * growth limit, searching and sorting. Items copies the list into a vector, so one expectation
 * compares the whole content and its order. The growth limit is reached by a subclass that only
 * pretends to be full. Sorting is measured against std::sort on the same values.
 */
#include "lib/jximports/controls/uKalender.h"

#include "platform/os/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

std::vector<TDateTime> Items(const TDateList& List)
{
    std::vector<TDateTime> Out;
    for (int I = 0; I < List.Count(); ++I)
        Out.push_back(List[I]);
    return Out;
}

// A list that believes it is full, without holding half a gigabyte.
class FullDateList : public TDateList {
public:
    // Only the count is raised and no storage is filled. The destructor sets it back to 0 before
    // the base destructor runs, which would otherwise find a count with no items behind it.
    FullDateList() { FCount = MaxCount; }
    ~FullDateList() override { FCount = 0; }
    using TDateList::Grow;
};

}  // namespace

TEST(TDateList, InsertsDeletesMovesAndExchanges)
{
    TDateList L;
    EXPECT_EQ(L.Insert(0, 10), 0);  // on an empty list: appends
    EXPECT_EQ(L.Add(20), 1);
    EXPECT_EQ(L.Add(30), 2);
    EXPECT_EQ(L.Insert(1, 15), 1);
    EXPECT_EQ(L.Insert(L.Count(), 40), 4);
    EXPECT_EQ(Items(L), (std::vector<TDateTime>{10, 15, 20, 30, 40}));
    // The target is the item's index after the move: 10 goes to the last place and the others
    // close up. In the next move 40 goes from 3 to 1, pushing 20 and 30 back.
    L.Move(0, L.Count() - 1);
    EXPECT_EQ(Items(L), (std::vector<TDateTime>{15, 20, 30, 40, 10}));
    L.Move(3, 1);
    EXPECT_EQ(Items(L), (std::vector<TDateTime>{15, 40, 20, 30, 10}));
    // From 15, 40, 20, 30, 10 the exchange gives 10, 40, 20, 30, 15, the deletion takes out 40,
    // and Put overwrites the 10 with 11.
    L.Exchange(0, 4);
    L.Delete(1);
    L.Put(0, 11);
    EXPECT_EQ(Items(L), (std::vector<TDateTime>{11, 20, 30, 15}));
    EXPECT_EQ(L.First(), 11);
    EXPECT_EQ(L.Last(), 15);
    L.Clear();
    EXPECT_EQ(L.Count(), 0);
}

TEST(TDateList, RaisesTheListErrorOutsideItsIndexes)
{
    TDateList L;
    L.Add(1);
    L.Add(2);
    // Count itself is still a valid place to insert, as it appends. The first refused index is one
    // past it.
    EXPECT_THROW(L.Insert(L.Count() + 1, 5), EListError);
    EXPECT_THROW(L.Insert(-1, 5), EListError);
    EXPECT_THROW(L.Get(2), EListError);
    EXPECT_THROW(L.Put(-1, 5), EListError);
    EXPECT_THROW(L.Delete(2), EListError);
    EXPECT_THROW(L.Exchange(0, 2), EListError);
    EXPECT_THROW(L.Move(0, 2), EListError);
    EXPECT_THROW(TDateList().First(), EListError);
    try {
        L.Get(7);
    } catch (const EListError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Listenindex überschreitet das Maximum (7)"));
    }
    // None of the refused calls may have changed the list.
    EXPECT_EQ(Items(L), (std::vector<TDateTime>{1, 2}));
}

TEST(TDateList, RefusesToGrowBeyondItsCapacity)
{
    FullDateList L;
    // At eight bytes a date this would be 536870896 bytes.
    EXPECT_EQ(L.Count(), 67108862);
    EXPECT_THROW(L.Grow(), EListError);
}

TEST(TDateList, IndexOfMatchesTheTimePartExactly)
{
    TDateList L;
    L.Add(45000.0);
    L.Add(45000.5);
    L.Add(45000.5);
    // Of two equal values the first index is the answer.
    EXPECT_EQ(L.IndexOf(45000.5), 1);
    EXPECT_EQ(L.IndexOf(45000.25), -1);
    EXPECT_EQ(L.IndexOf(45001.0), -1);
}

TEST(TDateList, SortsLikeTheStandardSortInBothDirections)
{
    std::mt19937 Gen(4711);
    std::uniform_int_distribution<int> Day(0, 60);
    for (int Size : {0, 1, 2, 3, 17, 500}) {
        TDateList L;
        std::vector<TDateTime> Expected;
        for (int I = 0; I < Size; ++I) {
            // Quarters are exact in binary, so the values compare with == without rounding
            // trouble. There are at most 61 * 3 = 183 different ones, so the list of 500 must hold
            // duplicates.
            TDateTime V = 45000 + Day(Gen) + (I % 3) * 0.25;
            L.Add(V);
            Expected.push_back(V);
        }
        SCOPED_TRACE(Size);
        std::sort(Expected.begin(), Expected.end());
        L.Sort(true);
        EXPECT_EQ(Items(L), Expected);
        std::sort(Expected.begin(), Expected.end(), std::greater<>());
        // This sort starts from the ascending list, so it also covers input in exactly the reverse
        // order.
        L.Sort(false);
        EXPECT_EQ(Items(L), Expected);
    }
}
