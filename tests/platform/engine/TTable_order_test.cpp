// Index order, collation, ranges, keys, navigation and bookmarks of the table
// cursor.
#include "tests/platform/engine/EngineFixture.h"

namespace {

// The blank name, stored in one row, used as a lower range bound and expected first in the sorted
// lists.
const QString Blank;

// Provides one table of 17 names with five indexes over the same rows. The tests switch between
// these indexes and compare what the cursor shows with the one expected order.
class Ordering : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftInteger);
        F.Add(QStringLiteral("Name"), ftString, 30);
        F.Add(QStringLiteral("Kind"), ftSmallint);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        // The order of the definitions matters: this index and "NameCS" both start with Name, and
        // a lookup by field names takes the first match, so the case-insensitive one has to stay
        // ahead.
        I.Add(QStringLiteral("Name."), QStringLiteral("Name"), ixCaseInsensitive);
        I.Add(QStringLiteral("NameCS"), QStringLiteral("Name"), 0);
        I.Add(QStringLiteral("Name-ab"), QStringLiteral("Name"), ixDescending | ixCaseInsensitive);
        // Within one Kind the rows sort by Name, which lets a range fix Kind and still bound the
        // name.
        I.Add(QStringLiteral(".Art"), QStringLiteral("Kind;Name"), ixCaseInsensitive);
        Db->CreateTable(QStringLiteral("NAMEN.DB"), F, I);
        auto T = OpenTable(QStringLiteral("Namen"));
        // Inserted out of order; Kind 1 for the first half.
        const QStringList Names = {QStringLiteral("Zeller"), QStringLiteral("Müller"), Blank, QStringLiteral("abend"),
                                   QStringLiteral("Straße"), QStringLiteral("_€uro"), QStringLiteral("Öl"),
                                   QStringLiteral("Mueller"), QStringLiteral("Äpfel"), QStringLiteral("T"),
                                   QStringLiteral("Strasser"), QStringLiteral("Ødegaard"), QStringLiteral("Émile"),
                                   QStringLiteral("Abt"), QStringLiteral("Mull"), QStringLiteral("_Test"),
                                   QStringLiteral("Stra")};
        // Nr is the list position plus one, so Müller is 2 and Äpfel is 9. Kind 1 covers Nr 1 to 8
        // and Kind 2 the other nine rows; counts in the tests rest on this split, so adding a name
        // changes them.
        for (int i = 0; i < Names.size(); ++i)
            T->AppendRecord({i + 1, Names[i], i < 8 ? 1 : 2});
    }

    // The names in case-insensitive index order. Umlauts and accented letters sort like their base
    // letter and ß like ss: Müller compares as "muller" and follows Mull, while Straße compares as
    // "strasse" and comes before Strasser.
    const QStringList Expected = {Blank, QStringLiteral("_Test"), QStringLiteral("_€uro"), QStringLiteral("abend"),
                                  QStringLiteral("Abt"), QStringLiteral("Äpfel"), QStringLiteral("Émile"),
                                  QStringLiteral("Mueller"), QStringLiteral("Mull"), QStringLiteral("Müller"),
                                  QStringLiteral("Ødegaard"), QStringLiteral("Öl"), QStringLiteral("Stra"),
                                  QStringLiteral("Straße"), QStringLiteral("Strasser"), QStringLiteral("T"),
                                  QStringLiteral("Zeller")};
};

TEST_F(Ordering, CaseInsensitiveIndexFoldsGermanLettersAndPutsBlanksFirst)
{
    auto T = OpenTable(QStringLiteral("NAMEN"));
    // Written in lower case although the index is defined as "Name.", so index names must match
    // without regard to case.
    T->SetIndexName(QStringLiteral("name."));
    EXPECT_EQ(Walk(*T, QStringLiteral("Name")), Expected);
    T->SetIndexName(QStringLiteral("Name-ab"));
    // No two names compare equal under this collation, so the descending index has to give the
    // exact reverse, with no ties to settle.
    QStringList Reversed(Expected.rbegin(), Expected.rend());
    EXPECT_EQ(Walk(*T, QStringLiteral("Name")), Reversed);
}

// Runs the same kind of search through the case-insensitive and the case-sensitive index, and
// checks where the cursor stands after a hit, an index switch and a miss.
TEST_F(Ordering, FindKeyComparesByTheIndexCollation)
{
    auto T = OpenTable(QStringLiteral("NAMEN"), QStringLiteral("Name"));
    EXPECT_EQ(T->IndexFieldCount(), 1);
    ASSERT_TRUE(T->FindKey({QStringLiteral("t")}));
    EXPECT_EQ(T->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("T"));
    // The upper-case key has to find the stored Müller, umlaut included, and not the separately
    // spelled Mueller, which is Nr 8.
    ASSERT_TRUE(T->FindKey({QStringLiteral("MÜLLER")}));
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 2);
    T->SetIndexName(QStringLiteral("NameCS"));
    EXPECT_EQ(T->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Müller"));  // kept the row
    EXPECT_FALSE(T->FindKey({QStringLiteral("t")}));
    EXPECT_EQ(T->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Müller"));  // a miss does not move
    EXPECT_TRUE(T->FindKey({QStringLiteral("T")}));
}

// Tries the two usual ways to write an upper bound for "begins with", then the call made for that
// purpose.
TEST_F(Ordering, PrefixRangesListExactlyTheKeysThatBeginWithTheText)
{
    auto T = OpenTable(QStringLiteral("NAMEN"), QStringLiteral("Name"));
    // The upper bound is the search text plus a character that sorts after the letters. Since ü
    // compares as u, the range from "mü" to "mü{" also takes in Mueller and Mull.
    struct Case {
        const char* Row;
        QString From, To;
        QStringList Keys;
    } Cases[] = {
        {"umlaut and brace", QStringLiteral("mü"), QStringLiteral("mü{"),
         {QStringLiteral("Mueller"), QStringLiteral("Mull"), QStringLiteral("Müller")}},
        {"underscore and character 255", QStringLiteral("_"), QStringLiteral("_") + QChar(0xFF),
         {QStringLiteral("_Test"), QStringLiteral("_€uro")}},
        {"sharp s", QStringLiteral("strass"), QStringLiteral("strass{"), {QStringLiteral("Straße"), QStringLiteral("Strasser")}},
        {"nothing", QStringLiteral("x"), QStringLiteral("x{"), {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        // A new range replaces the previous one directly; no CancelRange is needed between the
        // cases.
        T->SetRange({C.From}, {C.To});
        EXPECT_EQ(Walk(*T, QStringLiteral("Name")), C.Keys);
        EXPECT_EQ(T->RecordCount(), C.Keys.size());
    }
    // The index has Name as its sole field, so there are no leading values to fix and the list is
    // empty. The result must equal the underscore case above.
    T->SetPrefixRange({}, QStringLiteral("_"));
    EXPECT_EQ(Walk(*T, QStringLiteral("Name")), (QStringList{QStringLiteral("_Test"), QStringLiteral("_€uro")}));
}

TEST_F(Ordering, RangesOnLeadingFieldsWithBlankBounds)
{
    auto T = OpenTable(QStringLiteral("NAMEN"), QStringLiteral("Kind;Name"));
    // The fields lead to the index ".Art", but a choice made by field names leaves IndexName
    // empty.
    EXPECT_EQ(T->IndexName(), QString());
    // Kind is the same in both bounds, and the name runs from blank to "{", beyond the last
    // letter, so the range yields all nine names of Kind 2.
    T->SetRange({2, Blank}, {2, QStringLiteral("{")});  // the record search's idiom
    EXPECT_EQ(Walk(*T, QStringLiteral("Name")),
              (QStringList{QStringLiteral("_Test"), QStringLiteral("Abt"), QStringLiteral("Äpfel"), QStringLiteral("Émile"),
                           QStringLiteral("Mull"), QStringLiteral("Ødegaard"), QStringLiteral("Stra"),
                           QStringLiteral("Strasser"), QStringLiteral("T")}));
    // Bounds may stop after the leading field; the name is then unrestricted and the blank one is
    // included.
    T->SetRange({1}, {1});
    EXPECT_EQ(T->RecordCount(), 8);
    EXPECT_EQ(Walk(*T, QStringLiteral("Name")).first(), Blank);
    // RecNo counts within the range, read and write.
    T->First();
    // Three steps from the first row reach row 4, counted from 1 within the range. In the Kind 1
    // order that is Mueller, although its Nr is 8.
    T->MoveBy(3);
    EXPECT_EQ(T->RecNo(), 4);
    QString Fourth = T->FieldByName(QStringLiteral("Name")).AsString();
    T->Last();
    EXPECT_EQ(T->RecNo(), 8);
    T->SetRecNo(4);
    EXPECT_EQ(T->FieldByName(QStringLiteral("Name")).AsString(), Fourth);
    // A switch keeps the current record and drops the range.
    T->SetIndexFieldNames(QStringLiteral("Nr"));
    EXPECT_EQ(T->FieldByName(QStringLiteral("Name")).AsString(), Fourth);
    EXPECT_EQ(T->RecordCount(), 17);
    // Range set by the key buffer, partial.
    T->SetIndexFieldNames(QStringLiteral("kind"));
    // Between SetRangeStart and ApplyRange the field writes fill the key buffers for the bounds,
    // not a table row. Name is left unset on both sides, so only Kind limits the range.
    T->SetRangeStart();
    T->FieldByName(QStringLiteral("Kind")).SetAsInteger(2);
    T->SetRangeEnd();
    T->FieldByName(QStringLiteral("Kind")).SetAsInteger(2);
    T->ApplyRange();
    EXPECT_EQ(T->RecordCount(), 9);
    T->CancelRange();
    EXPECT_EQ(T->RecordCount(), 17);
}

TEST_F(Ordering, IndexFieldNamesResolveToTheFirstIndexWithThoseLeadingFields)
{
    auto T = OpenTable(QStringLiteral("NAMEN"));
    T->SetIndexFieldNames(QStringLiteral("NAME"));
    EXPECT_EQ(Walk(*T, QStringLiteral("Name")), Expected);  // "Name." comes before "NameCS"
    // Caught by hand rather than with EXPECT_THROW, because the kind of the error is checked too.
    try {
        T->SetIndexFieldNames(QStringLiteral("Name;Nr"));
        ADD_FAILURE() << "no index on Name;Nr";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::IndexNotFound);
    }
    // The failed call leaves the earlier setting in force, spelled as it was given.
    EXPECT_EQ(T->IndexFieldNames(), QStringLiteral("NAME"));
    EXPECT_THROW(T->SetIndexName(QStringLiteral("Gibtsnicht")), EDatabaseError);
}

// Checks the return value of MoveBy, which is the number of rows really moved, and the Bof and Eof
// flags at both ends.
TEST_F(Ordering, NavigationCountsAndStopsAtTheEnds)
{
    auto T = OpenTable(QStringLiteral("NAMEN"));
    T->First();
    EXPECT_TRUE(T->Bof());
    EXPECT_EQ(T->MoveBy(5), 5);
    EXPECT_EQ(T->RecNo(), 6);
    // From row 6 only 11 rows remain before row 17, so 11 is returned. Running into the end sets
    // Eof, yet the cursor stays on the last row, and a further Next does not leave it.
    EXPECT_EQ(T->MoveBy(100), 11);
    EXPECT_TRUE(T->Eof());
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 17);
    T->Next();
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 17);
    // Signed like the request: from row 17 to row 1 is -16.
    EXPECT_EQ(T->MoveBy(-100), -16);
    EXPECT_TRUE(T->Bof());
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 1);
    // Empty and one-row sets.
    T->SetRange({99}, {99});
    EXPECT_TRUE(T->Eof());
    EXPECT_TRUE(T->Bof());
    EXPECT_TRUE(T->IsEmpty());
    // Row numbers start at 1, so 0 means there is no current row.
    EXPECT_EQ(T->RecNo(), 0);
    T->SetRange({5}, {5});
    EXPECT_TRUE(T->Bof());
    // A single row is both first and last, but Eof is set only by trying to move past it. Next and
    // then Prior flip the flags while the cursor remains on Nr 5.
    EXPECT_FALSE(T->Eof());
    T->Next();
    EXPECT_TRUE(T->Eof());
    T->Prior();
    EXPECT_TRUE(T->Bof());
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 5);
}

// A list that dropped its search text walks on from the row it stood on,
// however the range was set and at whichever end of it the cursor stopped.
TEST_F(Ordering, CancelledRangeLetsTheWholeTableBeWalkedBothWays)
{
    auto T = OpenTable(QStringLiteral("NAMEN"), QStringLiteral("Name"));
    // The three ways to set the same range, from "mu" up to "mu{" or by the prefix "mu". Each one
    // gives Mueller, Mull and Müller.
    enum How { ByBounds, ByPrefix, ByKeyBuffer };
    struct Case {
        const char* Row;
        How Set;
        bool WalkedForward;  // else walked backward, standing at the range's start
        QString Stands;
    } Cases[] = {
        {"bounds, stopped at the end", ByBounds, true, QStringLiteral("Müller")},
        {"bounds, stopped at the start", ByBounds, false, QStringLiteral("Mueller")},
        {"prefix, stopped at the end", ByPrefix, true, QStringLiteral("Müller")},
        {"prefix, stopped at the start", ByPrefix, false, QStringLiteral("Mueller")},
        {"key buffer, stopped at the end", ByKeyBuffer, true, QStringLiteral("Müller")},
        {"key buffer, stopped at the start", ByKeyBuffer, false, QStringLiteral("Mueller")},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        switch (C.Set) {
        case ByBounds:
            T->SetRange({QStringLiteral("mu")}, {QStringLiteral("mu{")});
            break;
        case ByPrefix:
            T->SetPrefixRange({}, QStringLiteral("mu"));
            break;
        case ByKeyBuffer:
            T->SetRangeStart();
            T->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("mu"));
            T->SetRangeEnd();
            T->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("mu{"));
            T->ApplyRange();
            break;
        }
        ASSERT_EQ(T->RecordCount(), 3);
        // Walks until the flag is set, not merely to the last row, so the cursor has really run
        // into the edge of the range before the range is cancelled.
        if (C.WalkedForward) {
            for (T->First(); !T->Eof();)
                T->Next();
        } else {
            for (T->Last(); !T->Bof();)
                T->Prior();
        }
        T->CancelRange();
        EXPECT_EQ(T->FieldByName(QStringLiteral("Name")).AsString(), C.Stands);
        // Both flags must be cleared by CancelRange, as the table goes on beyond Mueller and
        // Müller on either side. A stale flag would stop the loops below at once.
        EXPECT_FALSE(T->Bof());
        EXPECT_FALSE(T->Eof());
        QStringList Before;
        for (T->Prior(); !T->Bof(); T->Prior())
            Before.prepend(T->FieldByName(QStringLiteral("Name")).AsString());
        // Müller is at index 9 of the expected order, so nine names come before it; Mueller at
        // index 7 has seven.
        EXPECT_EQ(Before, Expected.mid(0, Expected.indexOf(C.Stands)));
        // After the loop ran into Bof the cursor still stands on the first row, so that row is
        // taken before the first Next; otherwise the list would lack it. The backward walk below
        // starts on the last row in the same way.
        QStringList Forward{T->FieldByName(QStringLiteral("Name")).AsString()};
        for (T->Next(); !T->Eof(); T->Next())
            Forward << T->FieldByName(QStringLiteral("Name")).AsString();
        EXPECT_EQ(Forward, Expected);
        QStringList Backward{T->FieldByName(QStringLiteral("Name")).AsString()};
        for (T->Prior(); !T->Bof(); T->Prior())
            Backward.prepend(T->FieldByName(QStringLiteral("Name")).AsString());
        EXPECT_EQ(Backward, Expected);
    }
}

TEST_F(Ordering, BookmarksSurviveAnOrderSwitchAndFailOnADeletedRow)
{
    auto T = OpenTable(QStringLiteral("NAMEN"));
    // Key 9 in the primary order is Äpfel; the bookmark must lead back to this row under the name
    // order as well.
    ASSERT_TRUE(T->FindKey({9}));
    TBookmark B = T->GetBookmark();
    T->SetIndexName(QStringLiteral("Name."));
    T->First();
    T->GotoBookmark(B);
    EXPECT_EQ(T->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Äpfel"));
    T->First();
    TBookmark First = T->GetBookmark();
    // The first row in the name order is the blank one, ahead of Äpfel, so the comparison is
    // negative one way and positive the other.
    EXPECT_LT(T->CompareBookmarks(First, B), 0);
    EXPECT_GT(T->CompareBookmarks(B, First), 0);
    T->GotoBookmark(B);
    T->Delete();
    // BookmarkValid reports the lost row without an exception, while GotoBookmark throws.
    EXPECT_FALSE(T->BookmarkValid(B));
    EXPECT_THROW(T->GotoBookmark(B), EDatabaseError);
}

TEST_F(Ordering, GotoCurrentStandsOnTheOtherCursorsRow)
{
    auto A = OpenTable(QStringLiteral("NAMEN"), QStringLiteral("Name"));
    // Opened in lower case and with the extension, without index fields, so it runs in Nr order on
    // the same table that the first cursor reads by Name.
    auto B = OpenTable(QStringLiteral("namen.db"));
    ASSERT_TRUE(A->FindKey({QStringLiteral("Öl")}));
    B->GotoCurrent(*A);
    EXPECT_EQ(B->FieldByName(QStringLiteral("Nr")).AsInteger(), 7);
    // In Nr order row 8 follows row 7. Had B taken over the name order, it would be on Stra, Nr
    // 17.
    B->Next();
    EXPECT_EQ(B->FieldByName(QStringLiteral("Nr")).AsInteger(), 8);  // B keeps its own order
}

// Covers searches by fields that need not be the current index, and shows that Locate moves the
// cursor on a hit while Lookup returns values and leaves it in place.
TEST_F(Ordering, LocateAndLookupWithAndWithoutAnIndex)
{
    auto T = OpenTable(QStringLiteral("NAMEN"));
    T->FindKey({3});
    EXPECT_FALSE(T->Locate(QStringLiteral("Name"), QStringLiteral("müller"), 0));
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 3);
    EXPECT_TRUE(T->Locate(QStringLiteral("Name"), QStringLiteral("müller"), loCaseInsensitive));
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 2);
    // The partial match applies to the name while Kind must equal 2. Straße is left out as Kind 1;
    // Strasser (11) and Stra (17) remain, and the lower Nr wins.
    EXPECT_TRUE(T->Locate(QStringLiteral("Kind;Name"), QVariantList{2, QStringLiteral("str")}, loCaseInsensitive | loPartialKey));
    EXPECT_EQ(T->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Strasser"));  // first in Nr order
    EXPECT_EQ(T->Lookup(QStringLiteral("Nr"), 13, QStringLiteral("Name")), QVariant(QStringLiteral("Émile")));
    // With several result fields the answer is a list in the order asked for. Nr 1 is the first
    // row of Kind 1.
    EXPECT_EQ(T->Lookup(QStringLiteral("Kind"), 1, QStringLiteral("Nr;Name")),
              QVariant(QVariantList{1, QStringLiteral("Zeller")}));
    EXPECT_FALSE(T->Lookup(QStringLiteral("Nr"), 99, QStringLiteral("Name")).isValid());
    EXPECT_EQ(T->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Strasser"));  // Lookup did not move
}

// Nine rows with a two-part key, Buchung 10, 20 and 30 with PlanungNr 0 to 2 each. Text spells out
// the key, as in "20/1", so one comparison tells which row the cursor is on.
class Keys : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Buchung"), ftInteger);
        F.Add(QStringLiteral("PlanungNr"), ftSmallint);
        F.Add(QStringLiteral("Text"), ftString, 20);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Buchung;PlanungNr"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("GZSPLANWAHL.DB"), F, I);
        auto T = OpenTable(QStringLiteral("GZSPLANWAHL.DB"));
        for (int b : {10, 20, 30})
            for (int p : {0, 1, 2})
                T->AppendRecord({b, p, QStringLiteral("%1/%2").arg(b).arg(p)});
    }
};

// Goes through exact, partial and nearest searches, the same through the key buffer, and then
// ranges on the two-part key.
TEST_F(Keys, FindAndGotoWithFullAndPartialKeys)
{
    auto T = OpenTable(QStringLiteral("GZSPlanWahl.db"), QStringLiteral("Buchung;PlanungNr"));
    struct Case {
        const char* Row;
        QVariantList Key;
        bool Found;
        QString Text;
    } Finds[] = {
        {"full hit", {20, 1}, true, QStringLiteral("20/1")},
        {"partial hit", {30}, true, QStringLiteral("30/0")},
        {"full miss", {20, 7}, false, QStringLiteral("10/2")},
        {"partial miss", {25}, false, QStringLiteral("10/2")},
    };
    for (const Case& C : Finds) {
        SCOPED_TRACE(C.Row);
        // Puts the cursor on 10/2 before each case, so a miss can be seen to leave it there and a
        // hit to move it. A partial key stops on the first row of its group: 30 finds 30/0.
        T->FindKey({10, 2});
        EXPECT_EQ(T->FindKey(C.Key), C.Found);
        EXPECT_EQ(T->FieldByName(QStringLiteral("Text")).AsString(), C.Text);
    }
    struct Near {
        const char* Row;
        QVariantList Key;
        QString Text;
    } Nears[] = {
        {"exact", {20, 1}, QStringLiteral("20/1")},
        {"between", {20, 5}, QStringLiteral("30/0")},
        {"partial", {15}, QStringLiteral("20/0")},
        {"after the last", {40}, QStringLiteral("30/2")},
    };
    for (const Near& C : Nears) {
        SCOPED_TRACE(C.Row);
        // Stops on the first row at or after the key: (20, 5) has no later row in group 20 and
        // goes on to 30/0. Beyond the last key it settles on the last row, 30/2.
        T->FindNearest(C.Key);
        EXPECT_EQ(T->FieldByName(QStringLiteral("Text")).AsString(), C.Text);
    }
    // From here until GotoKey the field writes go into the search key, not into the current row,
    // which the state dsSetKey shows. GotoKey returns the table to dsBrowse.
    T->SetKey();
    EXPECT_EQ(T->State(), dsSetKey);
    T->FieldByName(QStringLiteral("Buchung")).SetAsInteger(30);
    T->FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(2);
    EXPECT_TRUE(T->GotoKey());
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_EQ(T->FieldByName(QStringLiteral("Text")).AsString(), QStringLiteral("30/2"));
    T->SetKey();
    T->FieldByName(QStringLiteral("Buchung")).SetAsInteger(11);
    T->GotoNearest();
    EXPECT_EQ(T->FieldByName(QStringLiteral("Text")).AsString(), QStringLiteral("20/0"));
    T->EditKey();
    T->FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(9);
    // No row has PlanungNr 9, so the exact search misses, and the cursor stays on 20/0 where
    // GotoNearest left it.
    EXPECT_FALSE(T->GotoKey());
    EXPECT_EQ(T->FieldByName(QStringLiteral("Text")).AsString(), QStringLiteral("20/0"));
    // The plan screen's range from (n, 1) to (n, 1).
    T->SetRange({20, 1}, {20, 1});
    EXPECT_EQ(Walk(*T, QStringLiteral("Text")), QStringList{QStringLiteral("20/1")});
    // The bounds are compared as whole keys, not field by field. That is why 10/2 and 20/0 are
    // inside although their PlanungNr is not 1, while 10/0 and 20/2 fall outside.
    T->SetRange({10, 1}, {20, 1});  // bounds differ in the leading field
    EXPECT_EQ(Walk(*T, QStringLiteral("Text")),
              (QStringList{QStringLiteral("10/1"), QStringLiteral("10/2"), QStringLiteral("20/0"), QStringLiteral("20/1")}));
    EXPECT_EQ(T->RecordCount(), 4);
    T->Last();
    EXPECT_EQ(T->RecNo(), 4);
}

}  // namespace
