// The voucher reference check: free numbers, split parts, duplicates and a
// renumbering that commits as a whole or not at all.
#include "tests/repair/RepairFixture.h"

#include "repair/VoucherConsistency.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

struct V {
    int Referenz;
    const char* Kunde;  // the voucher's identity in these tests
    int Split;
};

class VoucherConsistency : public RepairTest {
protected:
    void Fill(const std::vector<V>& Rows)
    {
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("BELEG.DB"));
        T.Open();
        for (const V& R : Rows) {
            T.Append();
            T.FieldByName(QStringLiteral("Referenz")).SetAsInteger(R.Referenz);
            T.FieldByName(QStringLiteral("Kunde")).SetAsString(QString::fromUtf8(R.Kunde));
            T.FieldByName(QStringLiteral("RG_Nummer")).SetAsString(QStringLiteral("202401%1").arg(R.Referenz));
            T.FieldByName(QStringLiteral("BelegSplit")).SetAsInteger(R.Split);
            T.Post();
        }
        T.Close();
    }
    // "Kunde/Split=Referenz" of every row, sorted by customer and split.
    QStringList References()
    {
        QStringList Result;
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("BELEG.DB"));
        T.Open();
        for (T.First(); !T.Eof(); T.Next())
            Result << QStringLiteral("%1/%2=%3")
                          .arg(T.FieldByName(QStringLiteral("Kunde")).AsString())
                          .arg(T.FieldByName(QStringLiteral("BelegSplit")).AsInteger())
                          .arg(T.FieldByName(QStringLiteral("Referenz")).AsInteger());
        T.Close();
        Result.sort();
        return Result;
    }
    TVoucherCheckResult Run(TVoucherConsistency& Check)
    {
        Check.ShowReferences = [this](std::vector<TBelegRec>& List) { Shown.push_back(List); };
        Check.Today = QDate(2026, 12, 12);
        return Check.CheckVoucherConsistency();
    }
    std::vector<std::vector<TBelegRec>> Shown;
};

QStringList Listed(const TVoucherCheckResult& R)
{
    QStringList Out;
    for (const TBelegRec& B : R.Listed)
        Out << B.Kunde + QLatin1Char('=') + QString::number(B.Referenz);
    return Out;
}

TEST_F(VoucherConsistency, DuplicatesTakeTheGapsFirstThenNumbersAboveTheHighest)
{
    // References 1, 2, 5 leave 3 and 4; the third and fourth mover get 6 and 7.
    Fill({{1, "A", 0}, {2, "B", 0}, {2, "C", 0}, {2, "D", 0}, {5, "E", 0}, {5, "F", 0}, {5, "G", 0}});
    TVoucherConsistency Check(Db, Tree.DataDir());
    const TVoucherCheckResult R = Run(Check);
    ASSERT_TRUE(R.Error.isEmpty()) << R.Error.toStdString();
    EXPECT_EQ(References(), (QStringList{"A/0=1", "B/0=2", "C/0=3", "D/0=4", "E/0=5", "F/0=6", "G/0=7"}));
    // The first voucher is listed once for every voucher moved away from it.
    EXPECT_EQ(Listed(R), (QStringList{"B=2", "C=3", "B=2", "D=4", "E=5", "F=6", "E=5", "G=7"}));
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(R.RowsChanged, 4);
}

TEST_F(VoucherConsistency, LowestReferenceFourOffersOneTwoAndThreeFirst)
{
    Fill({{4, "A", 0}, {4, "B", 0}});
    TVoucherConsistency Check(Db, Tree.DataDir());
    ASSERT_TRUE(Run(Check).Error.isEmpty());
    EXPECT_EQ(References(), (QStringList{"A/0=4", "B/0=1"}));
}

TEST_F(VoucherConsistency, SplitPartsOfOneVoucherAreNoDuplicateAndNothingChangesWithoutDialog)
{
    Fill({{1, "A", 0}, {1, "A", 1}, {2, "B", 0}});
    TVoucherConsistency Check(Db, Tree.DataDir());
    const TVoucherCheckResult R = Run(Check);
    EXPECT_TRUE(R.Error.isEmpty());
    EXPECT_TRUE(R.Listed.empty());
    EXPECT_TRUE(Shown.empty());
    EXPECT_TRUE(R.LogFile.isEmpty());
    EXPECT_EQ(References(), (QStringList{"A/0=1", "A/1=1", "B/0=2"}));
}

TEST_F(VoucherConsistency, SecondVoucherMovesWithAllItsSplitPartsEvenInTheLastRowsAndIsLogged)
{
    Fill({{1, "A", 0}, {1, "B", 1}, {1, "B", 2}});
    TVoucherConsistency Check(Db, Tree.DataDir());
    const TVoucherCheckResult R = Run(Check);
    ASSERT_TRUE(R.Error.isEmpty()) << R.Error.toStdString();
    EXPECT_EQ(References(), (QStringList{"A/0=1", "B/1=2", "B/2=2"}));
    EXPECT_EQ(Listed(R), (QStringList{"A=1", "B=2"}));
    EXPECT_EQ(R.RowsChanged, 2);
    QFile Log(Tree.DataDir() + QStringLiteral("/Referenzpruefung_20261212.txt"));
    ASSERT_TRUE(Log.open(QIODevice::ReadOnly));
    const QString Text = QString::fromUtf8(Log.readAll());
    EXPECT_TRUE(Text.contains(QStringLiteral("Referenz 1 -> 2"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("Kunde B"))) << Text.toStdString();
}

TEST_F(VoucherConsistency, FailingPostLeavesEveryReferenceAsItWasWhereRowsUsedToStayRenumbered)
{
    Fill({{1, "A", 0}, {1, "B", 0}, {1, "C", 0}, {3, "D", 0}, {3, "E", 0}});
    const QStringList Before = References();
    TVoucherConsistency Check(Db, Tree.DataDir());
    Check.BeforePost = [](int Row) {
        if (Row == 2)
            throw std::runtime_error("Schreibfehler");
    };
    const TVoucherCheckResult R = Run(Check);
    EXPECT_EQ(R.Error, QStringLiteral("Schreibfehler"));
    EXPECT_EQ(References(), Before);
    EXPECT_TRUE(Shown.empty());
    EXPECT_FALSE(QFile::exists(Tree.DataDir() + QStringLiteral("/Referenzpruefung_20261212.txt")));
    // The next run without the fault does the whole renumbering.
    Check.BeforePost = nullptr;
    ASSERT_TRUE(Run(Check).Error.isEmpty());
    EXPECT_EQ(References(), (QStringList{"A/0=1", "B/0=2", "C/0=4", "D/0=3", "E/0=5"}));
}

}  // namespace
