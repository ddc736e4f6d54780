// Filters: the texts the screens write select the right rows, literals are
// literals, faults raise, nulls follow fixed rules, and filtered rows are
// invisible to moves and searches while RecNo keeps its numbering.
#include "tests/platform/engine/EngineFixture.h"

namespace {

// The fixture gives the tests below one table of five rows with mixed field types. Nulls are
// spread over the rows: row 3 lacks Vorgabe, Preis and Datum, row 4 lacks BEZ and Buchungs-Nr, and
// row 5 lacks Typ and Nummer. Expected results are lists of Nr values, so changing a row means
// checking the lists in the tests against it.
class Filters : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftInteger);
        F.Add(QStringLiteral("Zahn"), ftSmallint);
        F.Add(QStringLiteral("Typ"), ftInteger);
        F.Add(QStringLiteral("BEZ"), ftString, 20);
        F.Add(QStringLiteral("Vorgabe"), ftBoolean);
        F.Add(QStringLiteral("Preis"), ftFloat);
        F.Add(QStringLiteral("Datum"), ftDate);
        F.Add(QStringLiteral("Buchungs-Nr"), ftInteger);
        F.Add(QStringLiteral("Nummer"), ftString, 10);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        // The searches in a filtered table sort by Zahn, and this index has Zahn as its leading
        // field.
        I.Add(QStringLiteral("Zahn"), QStringLiteral("Zahn;Nr"), 0);
        Db->CreateTable(QStringLiteral("FILTER.DB"), F, I);
        T = OpenTable(QStringLiteral("FILTER"));
        const QVariantList Rows[] = {
            {1, 11, 6, QStringLiteral("a>b"), true, 1.5, QStringLiteral("01.02.2024"), 7, QStringLiteral("B0010")},
            {2, 18, 0, QStringLiteral("Krone"), false, 0.0, QStringLiteral("15.03.2024"), 7, QStringLiteral("B0050")},
            {3, 28, 6, QStringLiteral("krone"), QVariant(), QVariant(), QVariant(), 8, QStringLiteral("B0100")},
            {4, 31, 15, QVariant(), true, 2.25, QStringLiteral("01.02.2024"), QVariant(), QStringLiteral("B0101")},
            {5, 45, QVariant(), QStringLiteral("It's"), false, -1.0, QStringLiteral("31.12.2023"), 9, QVariant()},
        };
        for (const QVariantList& Row : Rows)
            T->AppendRecord(Row);
    }

    // Walks the table from the first row with First, Next and Eof, so the result shows what a user
    // of the cursor meets, in the current order, for example "1,3". The walk moves the cursor and
    // leaves it at the end.
    QString Visible()
    {
        QStringList Nr;
        for (T->First(); !T->Eof(); T->Next())
            Nr << T->FieldByName(QStringLiteral("Nr")).AsString();
        return Nr.join(QLatin1Char(','));
    }

    std::unique_ptr<TTable> T;
};

// Rows holds the expected Nr values in the form Visible returns them, joined by commas without
// spaces.
struct FilterCase {
    const char* Filter;
    const char* Rows;
    bool CaseInsensitive = false;
};

TEST_F(Filters, EachFilterTextSelectsTheRightRows)
{
    // Row 5 has no Typ, so "Typ = 0" must not find it, and row 3 has no Preis, so "Preis < 0.5"
    // must not either. The last two cases fix precedence: "not" covers just its parenthesis, so
    // row 1 comes back through Zahn=11, and "and" binds tighter than "or", as reading from left to
    // right would leave row 1 alone.
    const FilterCase Cases[] = {
        {"Typ=6", "1,3"},
        {"Zahn>=11 and Zahn <=28", "1,2,3"},
        {"Zahn>=11 and Zahn <=28 and Typ = 6", "1,3"},
        {"Typ>0", "1,3,4"},
        {"Typ = 0", "2"},
        {"Typ <> 15", "1,2,3,5"},  // a null number passes "<>" only
        {"Vorgabe = 'TRUE'", "1,4"},
        {"Vorgabe = 'false'", "2,5"},
        {"Vorgabe <> 1", "2,3,5"},
        {"[Buchungs-Nr]=7", "1,2"},
        {"BEZ <> ''", "1,2,3,5"},  // a null text equals ''
        {"BEZ = ''", "4"},
        {"BEZ='a>b'", "1"},
        {"BEZ = 'It''s'", "5"},
        {"BEZ = 'krone'", "3"},
        {"BEZ = 'krone'", "2,3", true},
        {"(Nummer >= 'B0010') AND (Nummer <= 'B0100')", "1,2,3"},
        {"Preis < 0.5", "2,5"},
        {"Preis >= 1.5", "1,4"},
        {"Datum = '01.02.2024'", "1,4"},
        {"Datum < '01.01.2024'", "5"},
        {"not (Typ = 6) OR Zahn=11", "1,2,4,5"},
        {"Typ=6 or Typ=0 and Zahn=11", "1,3"},
    };
    for (const FilterCase& C : Cases) {
        SCOPED_TRACE(C.Filter);
        // Filtering is off while the options and the text change, so the text of one case is never
        // combined with the options of another. Switching it on again makes the new pair take
        // effect.
        T->SetFiltered(false);
        // The options are written for every case, as a case-insensitive one would otherwise change
        // the result of those after it.
        T->SetFilterOptions(C.CaseInsensitive ? TFilterOptions(foCaseInsensitive) : 0);
        T->SetFilter(QString::fromUtf8(C.Filter));
        T->SetFiltered(true);
        EXPECT_EQ(Visible(), QString::fromLatin1(C.Rows));
        // The expected count comes from splitting the list at its commas. An empty list would
        // still split into one piece, so a case that selects no row cannot be written this way.
        EXPECT_EQ(T->RecordCount(), static_cast<int>(QString::fromLatin1(C.Rows).split(QLatin1Char(',')).size()));
    }
}

TEST_F(Filters, AFaultyTextRaisesAndNeverLetsEveryRowPass)
{
    // In order: a missing value, a missing operator, an unknown field, an open parenthesis, a
    // dangling "and", an open string, a text compared with a number field, and two conditions
    // without a connecting word.
    const char* Faulty[] = {"Typ=", "Typ 6", "Unbekannt=1", "(Typ=6", "Typ=6 and", "BEZ='offen", "Typ='x'", "Typ=6 Zahn=11"};
    T->SetFilter(QStringLiteral("Typ=6"));
    T->SetFiltered(true);
    for (const char* Text : Faulty) {
        SCOPED_TRACE(Text);
        EXPECT_THROW(T->SetFilter(QString::fromLatin1(Text)), EDatabaseError);
        EXPECT_EQ(Visible(), QStringLiteral("1,3"));  // the old filter stays
    }
    // With filtering off, the faulty text is accepted and the error comes when filtering is
    // switched on. The flag must then stay false, or the table would claim a filter it cannot
    // apply.
    T->SetFiltered(false);
    T->SetFilter(QStringLiteral("Unbekannt=1"));
    EXPECT_THROW(T->SetFiltered(true), EDatabaseError);
    EXPECT_FALSE(T->Filtered());
}

TEST_F(Filters, FilteredRowsAreInvisibleToSearchesButRecNoKeepsItsNumbering)
{
    T->SetIndexFieldNames(QStringLiteral("Zahn"));
    T->SetFilter(QStringLiteral("Typ=6"));
    // Text and handler work together: the text leaves rows 1 and 3, and the handler then drops row
    // 1. A row has to pass both.
    T->OnFilterRecord = [](TDataSet& D, bool& Accept) { Accept = D.FieldByName(QStringLiteral("Nr")).AsInteger() != 1; };
    T->SetFiltered(true);
    EXPECT_EQ(Visible(), QStringLiteral("3"));
    // Zahn 18 exists in row 2, but its Typ is 0, so the search must miss it.
    EXPECT_FALSE(T->FindKey({18}));
    EXPECT_TRUE(T->FindKey({28}));
    int Remembered = T->RecNo();
    EXPECT_EQ(Remembered, 3);  // the third tooth in the index, counted without the filter
    // The next tooth from 12 upwards is 18, which is hidden, so the search has to go on to 28 in
    // row 3.
    T->FindNearest({12});
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 3);
    // The exact text "Krone" stands in hidden row 2. Row 3 has "krone", which matches once case is
    // ignored.
    EXPECT_FALSE(T->Locate(QStringLiteral("BEZ"), QStringLiteral("Krone"), 0));
    EXPECT_TRUE(T->Locate(QStringLiteral("BEZ"), QStringLiteral("KRONE"), loCaseInsensitive));
    EXPECT_EQ(T->RecordCount(), 1);
    T->SetFiltered(false);
    T->First();
    // The number remembered under the filter must lead to the same row without it. In the Zahn
    // order 11, 18, 28 that is position 3.
    T->SetRecNo(Remembered);
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 3);
    EXPECT_EQ(T->RecordCount(), 5);
}

TEST_F(Filters, OnFilterRecordMayReadCalculatedFields)
{
    T->Close();
    TTable C(&Session);
    C.SetDatabaseName(QStringLiteral("Daruze"));
    C.SetTableName(QStringLiteral("FILTER"));
    C.AddDataField(QStringLiteral("Nr"));
    C.AddDataField(QStringLiteral("Zahn"));
    C.AddCalcField(QStringLiteral("Kiefer"), ftInteger);
    // The integer division takes the tens digit of the tooth: 28 gives 2 and so Kiefer 1, while 31
    // gives 3 and so Kiefer 2. Rows 4 and 5 are therefore the expected ones.
    C.OnCalcFields = [](TDataSet& D) {
        D.FieldByName(QStringLiteral("Kiefer")).SetAsInteger(D.FieldByName(QStringLiteral("Zahn")).AsInteger() / 10 <= 2 ? 1 : 2);
    };
    C.OnFilterRecord = [](TDataSet& D, bool& Accept) { Accept = D.FieldByName(QStringLiteral("Kiefer")).AsInteger() == 2; };
    // The text names the calculated field as well, so both kinds of filter depend on OnCalcFields
    // having filled it for the row under test. Text and flag are set while the table is closed and
    // take effect with Open.
    C.SetFilter(QStringLiteral("Kiefer = 2"));
    C.SetFiltered(true);
    C.Open();
    EXPECT_EQ(Walk(C, QStringLiteral("Nr")), (QStringList{"4", "5"}));
}

}  // namespace

namespace {

// 3,000 rows numbered 0 to 2999 whose type is the number modulo 3; the
// filter hides type 1, so the visible row at position p has the number
// 3 * (p / 2), or that plus 2 for an odd p.
class FilteredPositions : public EngineFixture {
protected:
    static constexpr int RowCount = 3000;

    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftInteger);
        F.Add(QStringLiteral("Typ"), ftSmallint);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("LISTE"), F, I);
        auto T = OpenTable(QStringLiteral("LISTE"));
        // One transaction spans all 3,000 appends, so they are committed together.
        Db->StartTransaction();
        for (int Nr = 0; Nr < RowCount; ++Nr)
            T->AppendRecord({Nr, Nr % 3});
        Db->Commit();
    }

    // The visible numbers run 0, 2, 3, 5, 6, 8 and so on. Position 3 gives 3 * 1 + 2 = 5.
    static int NrAt(int Position) { return 3 * (Position / 2) + (Position % 2 ? 2 : 0); }

    static int NrVisitedAt(TTable& T, int Position)
    {
        // The start value -1 survives when VisitRows reports no row. No row in these tests has
        // that number, so it cannot be mistaken for a result.
        int Nr = -1;
        T.VisitRows(Position, 1, [&](int) { Nr = T.FieldByName(QStringLiteral("Nr")).AsInteger(); });
        return Nr;
    }
};

TEST_F(FilteredPositions, AGridFarDownAFilteredTableFindsItsRowsWithoutWalkingFromTheFirst)
{
    struct Case {
        const char* Name;
        bool ByText;  // the filter text the store tests, or OnFilterRecord the data set tests
    };
    for (const Case& C : {Case{"filter text", true}, Case{"OnFilterRecord", false}}) {
        SCOPED_TRACE(C.Name);
        auto T = OpenTable(QStringLiteral("LISTE"));
        if (C.ByText)
            T->SetFilter(QStringLiteral("Typ <> 1"));
        else
            T->OnFilterRecord = [](TDataSet& D, bool& Accept) { Accept = D.FieldByName(QStringLiteral("Typ")).AsInteger() != 1; };
        T->SetFiltered(true);
        // Type 1 takes 1,000 of the 3,000 rows, which leaves positions 0 to 1999. Position 2000
        // below is the first one past the end.
        EXPECT_EQ(T->RecordCount(), 2000);
        for (int Position : {0, 1, 2, 1500, 1999})
            EXPECT_EQ(NrVisitedAt(*T, Position), NrAt(Position)) << "position " << Position;
        EXPECT_EQ(NrVisitedAt(*T, 2000), -1);
        // The counter starts again here, after the count and the visits above, so the limit below
        // covers just one visit near the end, one key search and one position query.
        T->ResetRowsRead();
        EXPECT_EQ(NrVisitedAt(*T, 1998), NrAt(1998));
        ASSERT_TRUE(T->FindKey({2997}));
        EXPECT_EQ(T->VisiblePosition(), 1998);
        if (C.ByText) {
            EXPECT_LT(T->RowsRead(), 300);  // a walk from the first row reads 3,000
        }
        // A row posted meanwhile moves the positions after it.
        T->AppendRecord({-3, 0});
        // The new row has type 0 and passes the filter, and its key -3 sorts before 0. What stood
        // at position 1998 is now at 1999, so positions worked out before the append must not be
        // reused.
        EXPECT_EQ(T->RecordCount(), 2001);
        EXPECT_EQ(NrVisitedAt(*T, 0), -3);
        EXPECT_EQ(NrVisitedAt(*T, 1999), NrAt(1998));
        // The next pass opens the same table and expects 2,000 visible rows beginning with 0. This
        // works because the appended row is still the current one, in spite of the two visits in
        // between.
        T->Delete();
    }
}

}  // namespace
