/*
 * Runs filter expressions such as PREIS_1>=10.5 against a small table file and checks which
 * records a walk from First to Eof still meets. Deleted records stay hidden on top of whatever the
 * filter hides. A parameterized test sets the filter before Open; two plain tests change it on an
 * open table and judge single record buffers.
 */
#include "lib/kalvorutil/data/TDBF.h"

#include "tests/lib/kalvorutil/data/DbfFiles.h"

#include <gtest/gtest.h>

namespace {

struct FilterCase {
    const char* Row;
    const char* Filter;
    QStringList Visible;
};

// BEZ of the records: "a>b" (N, 10.50, 2024-01-01), "it's" (J, 9.99,
// 2023-12-31), "x" (blank, no price, no date), "y" (N, 12.00, 2025-06-15),
// and a deleted "z" (N, 50.00).
class DbfFilter : public TempTreeTest, public testing::WithParamInterface<FilterCase> {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        QList<DbfColumn> Cols{{"NOTVISIBLE", 'C', 1}, {"BEZ", 'C', 6}, {"PREIS_1", 'N', 8, 2}, {"DATUM", 'D', 8}, {"OK", 'L', 1}};
        // Each row is 24 bytes in column order, 1 + 6 + 8 + 8 + 1. The last argument holds one
        // deletion mark per row, so only the fifth is deleted.
        WriteFileBytes(Name, DbfBytes(Cols, {"Na>b      10.5020240101T", "Jit's      9.9920231231T", " x                     F",
                                             "Ny        12.0020250615T", "Nz        50.0020250615T"},
                                     "    *"));
        Dbf.SetTableName(Name);
    }
    QStringList Visible()
    {
        QStringList Seen;
        for (Dbf.First(); !Dbf.Eof(); Dbf.Next())
            Seen << Dbf.FieldByName("BEZ").AsString();
        return Seen;
    }
    QString Name = Tree.Path(QStringLiteral("BEL1.DBF"));
    TDBF Dbf;
};

TEST_P(DbfFilter, ShowsTheRecordsThatPassTheComparison)
{
    Dbf.ReadOnly = true;
    Dbf.SetFilter(QString::fromUtf8(GetParam().Filter));
    Dbf.SetFiltered(true);
    Dbf.Open();
    EXPECT_EQ(Visible(), GetParam().Visible);
    // The count ignores both filter and deletion marks: it stays 5 even where the walk shows
    // nothing.
    EXPECT_EQ(Dbf.RecordCount(), 5);
}

const QStringList All{"a>b", "it's", "x", "y"};

// Unusable filters end in two ways: an unknown field or a missing operator lets every undeleted
// record through, while a comparison that cannot be carried out shows none. A blank price or date
// passes none of the comparisons here, so "x" is missing from PREIS_1<10 too.
INSTANTIATE_TEST_SUITE_P(
    Grammar, DbfFilter,
    testing::Values(FilterCase{"text_equal", "NOTVISIBLE='N'", {"a>b", "y"}},
                    FilterCase{"blanks_around_operator", "NOTVISIBLE = 'N'", {"a>b", "y"}},
                    FilterCase{"operator_inside_value", "BEZ='a>b'", {"a>b"}},
                    FilterCase{"doubled_apostrophe", "BEZ='it''s'", {"it's"}},
                    FilterCase{"text_greater", "BEZ > 'x'", {"y"}},
                    FilterCase{"number_at_least", "PREIS_1>=10.5", {"a>b", "y"}},
                    FilterCase{"number_below", "PREIS_1<10", {"it's"}},
                    FilterCase{"date_after", "DATUM>20231231", {"a>b", "y"}},
                    FilterCase{"quoted_date_up_to", "DATUM<='20231231'", {"it's"}},
                    FilterCase{"unknown_field", "UNBEKANNT='N'", All},
                    FilterCase{"no_operator", "NOTVISIBLE", All},
                    FilterCase{"empty", "", All},
                    FilterCase{"logical_field_fails", "OK='T'", {}},
                    FilterCase{"unconvertible_number", "PREIS_1>=abc", {}},
                    FilterCase{"unterminated_text", "BEZ='offen", {}}),
    [](const auto& Info) { return std::string(Info.param.Row); });

TEST_F(DbfFilter, ChangingFilterOrFilteredWhileOpenStartsFromTheFirstShownRecord)
{
    Dbf.Open();
    Dbf.Last();
    Dbf.SetFilter(QStringLiteral("NOTVISIBLE='N'"));
    // The filter text has no effect until Filtered is set.
    EXPECT_EQ(Visible().size(), 4);
    Dbf.SetFiltered(true);
    EXPECT_EQ(Dbf.FieldByName("BEZ").AsString(), "a>b");
    EXPECT_EQ(Visible(), (QStringList{"a>b", "y"}));
    Dbf.SetFilter(QStringLiteral("BEZ='y'"));
    EXPECT_EQ(Dbf.FieldByName("BEZ").AsString(), "y");
    Dbf.SetFiltered(false);
    EXPECT_EQ(Visible().size(), 4);
}

TEST_F(DbfFilter, ProcessFilterJudgesARecordBuffer)
{
    Dbf.SetFilter(QStringLiteral("PREIS_1>=10.5"));
    Dbf.Open();
    // The buffer starts with the deletion mark, one byte ahead of the first column. 10.50 meets
    // the bound exactly and 10.49 just misses it.
    EXPECT_TRUE(Dbf._ProcessFilter(QByteArray(" Na>b      10.5020240101T")));
    EXPECT_FALSE(Dbf._ProcessFilter(QByteArray(" Na>b      10.4920240101T")));
    EXPECT_FALSE(Dbf._ProcessFilter(QByteArray(" Na>b          20240101T")));
}

}  // namespace
