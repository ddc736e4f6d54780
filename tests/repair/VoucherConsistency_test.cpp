// The voucher reference check: free numbers, split parts, duplicates and a
// renumbering that commits as a whole or not at all.
#include "tests/repair/RepairFixture.h"

#include "core/TdlgPdxRepairRefCheck.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "repair/VoucherConsistency.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QListWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Another station editing one voucher (by customer) until its input ends.
QUORBEL_CHILD_ENTRY(VoucherEditingStation)
{
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Args.value(0));
    Db.Open();
    TTable Vouchers(&Session);
    Vouchers.SetDatabaseName(QStringLiteral("Daruze"));
    Vouchers.SetTableName(QStringLiteral("BELEG.DB"));
    Vouchers.Open();
    if (!Vouchers.Locate(QStringLiteral("Kunde"), Args.value(1), 0))
        return 1;
    Vouchers.Edit();
    ChildSay(QStringLiteral("editing"));
    ChildHear();
    Vouchers.Cancel();
    return 0;
}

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

// In the order "Referenz;BelegSplit" the parts of vouchers that share a
// reference come interleaved (A/0, B/0, A/1, B/1); every part of a moved
// voucher follows its first part, so one voucher never ends up with two
// references of its own.
TEST_F(VoucherConsistency, TheInterleavedSplitPartsOfVouchersSharingAReferenceKeepOneReferencePerVoucher)
{
    struct Fall {
        const char* Name;
        std::vector<V> Rows;
        QStringList After;
        QStringList Listed;
        int RowsChanged;
    };
    const Fall Faelle[] = {
        {"two vouchers of two parts",
         {{1, "A", 0}, {1, "A", 1}, {1, "B", 0}, {1, "B", 1}, {2, "C", 0}},
         {"A/0=1", "A/1=1", "B/0=3", "B/1=3", "C/0=2"},
         {"A=1", "B=3"},
         2},
        {"three vouchers of two parts",
         {{1, "A", 0}, {1, "A", 1}, {1, "B", 0}, {1, "B", 1}, {1, "C", 0}, {1, "C", 1}},
         {"A/0=1", "A/1=1", "B/0=2", "B/1=2", "C/0=3", "C/1=3"},
         {"A=1", "B=2", "A=1", "C=3"},
         4},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        {
            TTable T(&Session);
            T.SetDatabaseName(QStringLiteral("Daruze"));
            T.SetTableName(QStringLiteral("BELEG.DB"));
            T.Open();
            T.EmptyTable();
        }
        Fill(F.Rows);
        TVoucherConsistency Check(Db, Tree.DataDir());
        const TVoucherCheckResult R = Run(Check);
        ASSERT_TRUE(R.Error.isEmpty()) << R.Error.toStdString();
        EXPECT_EQ(References(), F.After);
        EXPECT_EQ(Listed(R), F.Listed);
        EXPECT_EQ(R.RowsChanged, F.RowsChanged);
    }
}

// Split parts share the reference and the whole identity; a second part that
// differs in its invoice number, its order number or its kind alone is
// another voucher and moves away.
TEST_F(VoucherConsistency, APartThatDiffersInNumberOrderOrKindAloneIsAnotherVoucher)
{
    struct Fall { const char* Feld; QVariant Erster, Zweiter; };
    const Fall Faelle[] = {{"RG_Nummer", "20240100001", "20240100002"},
                           {"AufNummer", "202400000001", "202400000002"},
                           {"BelegTyp", 0, 6},
                           {"Kunde", "K1", "K1"}};   // the same voucher: its split parts stay together
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Feld);
        TTable T(&Session);
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("BELEG.DB"));
        T.Open();
        T.EmptyTable();
        for (int Split = 0; Split < 2; ++Split) {
            T.Append();
            T.FieldByName(QStringLiteral("Referenz")).SetAsInteger(1);
            T.FieldByName(QStringLiteral("Kunde")).SetAsString(QStringLiteral("K1"));
            T.FieldByName(QStringLiteral("RG_Nummer")).SetAsString(QStringLiteral("20240100001"));
            T.FieldByName(QStringLiteral("AufNummer")).SetAsString(QStringLiteral("202400000001"));
            T.FieldByName(QStringLiteral("BelegTyp")).SetAsInteger(0);
            T.FieldByName(QStringLiteral("BelegSplit")).SetAsInteger(Split);
            T.FieldByName(QString::fromLatin1(F.Feld)).SetValue(Split == 0 ? F.Erster : F.Zweiter);
            T.Post();
        }
        T.Close();
        TVoucherConsistency Check(Db, Tree.DataDir());
        const TVoucherCheckResult R = Run(Check);
        ASSERT_TRUE(R.Error.isEmpty()) << R.Error.toStdString();
        const bool Anderer = F.Erster != F.Zweiter;
        const QStringList Erwartet = Anderer ? QStringList{"K1/0=1", "K1/1=2"} : QStringList{"K1/0=1", "K1/1=1"};
        EXPECT_EQ(References(), Erwartet);
        EXPECT_EQ(R.RowsChanged, Anderer ? 1 : 0);
    }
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

// Before, a check that failed during the upgrade only flashed in the status
// line: the next table's line overwrote it, the run ended with its success
// summary and the shared references stayed. Now the run ends on it, says
// why, and counts the table as not checked.
TEST_F(VoucherConsistency, ACheckThatFailsDuringTheUpgradeEndsTheRunWithItsMessage)
{
    Fill({{1, "A", 0}, {1, "B", 0}, {3, "C", 0}});
    const QStringList Before = References();
    {
        // A search table out of step with the vouchers is built anew.
        TTable Search(&Session);
        Search.SetDatabaseName(QStringLiteral("Daruze"));
        Search.SetTableName(QStringLiteral("BELEG2.DB"));
        Search.Open();
        Search.Append();
        Search.FieldByName(QStringLiteral("Referenz")).SetAsInteger(9);
        Search.Post();
    }
    // Another station edits B's voucher, so its renumbering cannot be posted.
    ChildProcess Station;
    ASSERT_TRUE(Station.Start(QStringLiteral("VoucherEditingStation"), {Tree.DataDir(), QStringLiteral("B")}));
    ASSERT_EQ(Station.ReadLine(20000), QStringLiteral("editing")) << Station.StandardError().toStdString();

    OpenDialog();
    Pick({QStringLiteral("BELEG2.DB"), QStringLiteral("BUCHUNG.DB")});
    Dlg->btnTableVerify->Click();
    ASSERT_EQ(MsgTexts().size(), 1) << StatusLines.join(u'/').toStdString();
    EXPECT_TRUE(MsgTexts()[0].contains(QStringLiteral("Die Beleg-Referenzen wurden nicht geändert."))) << MsgTexts()[0].toStdString();
    EXPECT_TRUE(MsgTexts()[0].startsWith(QStringLiteral("Die Konsistenz-Prüfung der Beleg-Tabelle ist fehlgeschlagen:")))
        << MsgTexts()[0].toStdString();
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Einige der angewählten Tabellen wurden nicht geprüft"))
        << StatusLines.join(u'/').toStdString();
    for (const QString& Line : StatusLines)
        EXPECT_FALSE(Line.contains(QStringLiteral("angewählten Tabellen wurden geprüft"))) << Line.toStdString();
    EXPECT_TRUE(Dlg->TableFailed);
    EXPECT_EQ(Entries(Dlg->DstList), (QStringList{QStringLiteral("BELEG2.DB"), QStringLiteral("BUCHUNG.DB")}));
    Station.CloseInput();
    ASSERT_TRUE(Station.WaitForExit(20000));
    EXPECT_EQ(References(), Before);

    // With the station gone the next run renumbers, lists the two vouchers
    // for the user and ends as a success.
    TestResponder().Reset();
    StatusLines.clear();
    int Gezeigt = 0;
    QTimer Ok;
    QObject::connect(&Ok, &QTimer::timeout, [&Gezeigt] {
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* D = dynamic_cast<TdlgPdxRepairRefCheck*>(W); D && D->isVisible()) {
                Gezeigt = D->Grid->rowCount();
                D->accept();
            }
    });
    Ok.start(10);
    Dlg->btnTableVerify->Click();
    Ok.stop();
    EXPECT_EQ(Gezeigt, 2);
    EXPECT_EQ(References(), (QStringList{"A/0=1", "B/0=2", "C/0=3"}));
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Alle (2) angewählten Tabellen wurden geprüft"))
        << StatusLines.join(u'/').toStdString();
}

// The repair run rebuilds the search table through the same check: a check
// that fails is told with its reason, counts in the run's summary, and the
// run still repairs the tables after it.
TEST_F(VoucherConsistency, ACheckThatFailsDuringTheRepairIsToldCountedAndTheRunGoesOn)
{
    Fill({{1, "A", 0}, {1, "B", 0}, {3, "C", 0}});
    const QStringList Before = References();
    ChildProcess Station;
    ASSERT_TRUE(Station.Start(QStringLiteral("VoucherEditingStation"), {Tree.DataDir(), QStringLiteral("B")}));
    ASSERT_EQ(Station.ReadLine(20000), QStringLiteral("editing")) << Station.StandardError().toStdString();

    OpenDialog();
    Pick({QStringLiteral("BELEG2.DB"), QStringLiteral("BUCHUNG.DB")});
    Dlg->btnTableRepair->Click();
    Station.CloseInput();
    ASSERT_TRUE(Station.WaitForExit(20000));
    ASSERT_EQ(MsgTexts().size(), 1) << StatusLines.join(u'/').toStdString();
    EXPECT_TRUE(MsgTexts()[0].startsWith(QStringLiteral("Die Konsistenz-Prüfung der Beleg-Tabelle ist fehlgeschlagen:")))
        << MsgTexts()[0].toStdString();
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Tabelle [BUCHUNG.DB] rekonstruiert")))
        << StatusLines.join(u'/').toStdString();
    ASSERT_FALSE(StatusLines.isEmpty());
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Einige der angewählten Tabellen wurden nicht repariert"))
        << StatusLines.join(u'/').toStdString();
    EXPECT_EQ(Dlg->RunFailures, 1);
    EXPECT_TRUE(Entries(Dlg->DstList).isEmpty());
    EXPECT_EQ(References(), Before);
}

}  // namespace
