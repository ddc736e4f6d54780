// Hidden catalogue rows: the flags of groups, symbols, jumbos and one-click
// tables for the booking's customer and for all customers, and the record
// filter that drops rows hidden for everyone, each only with a plan screen.
#include "tests/programsupport/GzsDBFixture.h"

#include "plan/PlanSitzung.h"
#include "platform/engine/TTable.h"

using namespace GzsTest;

namespace {

const QString Kunde = QStringLiteral("K-4711");

// The plan screen with an open booking of the customer.
struct PlanScreen {
    // Nothing hands this session to the module: CreateModule takes no argument, and the module
    // finds the plan screen by itself. The booking is posted so that the current row names the
    // customer.
    TPlanSitzung Sitzung;
    PlanScreen()
    {
        Sitzung.tblBuchung.Open();
        Sitzung.tblBuchung.Append();
        Sitzung.tblBuchung.FieldByName(QStringLiteral("Kunden-Nr")).SetAsString(Kunde);
        Sitzung.tblBuchung.Post();
    }
};

// One way of hiding a row with the flags expected from it. Passes concerns the record filter
// alone: a row hidden for K-4711 has Ausblenden 1 and still passes, since just the rows hidden for
// everyone are dropped.
struct HiddenCase {
    const char* Name;
    const char* HiddenFor;  // "" all customers, else a customer number; nullptr: not hidden
    int Ausblenden, AlleAusblenden;
    bool Passes;
};

const HiddenCase Cases[] = {
    {"not hidden", nullptr, 0, 0, true},
    {"for the booking's customer", "K-4711", 1, 0, true},
    {"for another customer", "K-0815", 0, 0, true},
    {"for all customers", "", 0, 1, false},
};

}  // namespace

// The row under test has number 7 in all five tables, so Hide needs only the table number to aim
// at one of them.
class GzsHiddenRows : public GzsDBTest {
protected:
    void SetUp() override
    {
        GzsDBTest::SetUp();
        AddGroup(7, 1);
        AddSymbol(7, 7, 1);
        AddJumbo(7, 7);
        TTable OCG, OCJ;
        // These two tables are filled through local cursors, which are gone when SetUp returns and
        // before a test creates the module.
        for (auto [T, Name] : {std::pair{&OCG, "GZSOCG.DB"}, std::pair{&OCJ, "GZSOCJ.DB"}}) {
            T->SetDatabaseName(QStringLiteral("Daruze"));
            T->SetTableName(QLatin1String(Name));
            T->Open();
            AppendRow(*T, {{QStringLiteral("Counter"), 7}});
        }
    }
    // Writes through the module's own hide table, so CreateModule has to come first.
    void Hide(const char* Customer, int Datei)
    {
        QVariantMap Row{{QStringLiteral("Datei"), Datei}, {QStringLiteral("Datensatz"), 7}};
        // An empty text leaves Kunde unset, which means hidden for all customers. Customer is
        // dereferenced here, so a null pointer must not be passed; the caller tests HiddenFor
        // first.
        if (*Customer)
            Row[QStringLiteral("Kunde")] = QString::fromLatin1(Customer);
        AppendRow(Gzs->tblAusblend, Row);
    }
    TDataSet& TableOf(int Datei)
    {
        // Number 11 has no case of its own and falls to the default, as would an unknown number.
        switch (Datei) {
        case 1: return Gzs->tblGruppe;
        case 2: return Gzs->tblJumSymb;
        case 3: return Gzs->tblJumbo;
        case 10: return Gzs->tblOCG;
        default: return Gzs->tblOCJ;
        }
    }
};

TEST_F(GzsHiddenRows, EachTableNumberGivesTheFlagsForTheBookingsCustomerAndForAll)
{
    PlanScreen Plan;
    CreateModule();
    for (int Datei : {1, 2, 3, 10, 11}) {
        for (const HiddenCase& C : Cases) {
            SCOPED_TRACE(QStringLiteral("Datei %1, %2").arg(Datei).arg(QLatin1String(C.Name)).toStdString());
            // Removes the rows of the previous case. Delete moves on to a neighbouring row, so the
            // loop ends when the table is empty.
            Gzs->tblAusblend.First();
            while (!Gzs->tblAusblend.IsEmpty())
                Gzs->tblAusblend.Delete();
            // The decoy row written next has the same record number 7 and applies to all
            // customers, but names table 11 when Datei is 3 and table 3 otherwise. A lookup by
            // record number alone would set AlleAusblenden in the first case.
            if (C.HiddenFor)
                Hide(C.HiddenFor, Datei);
            // Another table's number never hides this row.
            Hide("", Datei == 3 ? 11 : 3);
            TDataSet& T = TableOf(Datei);
            // The hide rows changed after this table had read its row, so the flags must be
            // calculated again.
            T.Refresh();
            ASSERT_FALSE(T.IsEmpty());
            // A row that is not hidden gives a real 0 here, not an empty field; empty is reserved
            // for the situations in the two tests below.
            EXPECT_EQ(T.FieldByName(QStringLiteral("Ausblenden")).Value(), QVariant(static_cast<qint64>(C.Ausblenden)));
            EXPECT_EQ(T.FieldByName(QStringLiteral("AlleAusblenden")).Value(), QVariant(static_cast<qint64>(C.AlleAusblenden)));
            if (Datei == 3 || Datei == 11) {
                T.SetFiltered(true);
                EXPECT_EQ(T.IsEmpty(), !C.Passes);
                // The filter is switched off again, or the next case would find the table empty at
                // its assertion.
                T.SetFiltered(false);
            }
        }
    }
}

TEST_F(GzsHiddenRows, WithoutAPlanScreenTheFlagsStayEmptyAndTheFilterAcceptsEverything)
{
    CreateModule();
    // Each row is hidden for everyone, the strongest case, and still has no effect as long as no
    // plan screen exists.
    for (int Datei : {1, 2, 3, 10, 11})
        Hide("", Datei);
    for (int Datei : {1, 2, 3, 10, 11}) {
        TDataSet& T = TableOf(Datei);
        T.Refresh();
        EXPECT_TRUE(T.FieldByName(QStringLiteral("Ausblenden")).IsNull()) << Datei;
        EXPECT_TRUE(T.FieldByName(QStringLiteral("AlleAusblenden")).IsNull()) << Datei;
    }
    for (TDataSet* T : {static_cast<TDataSet*>(&Gzs->tblJumbo), static_cast<TDataSet*>(&Gzs->tblOCJ)}) {
        T->SetFiltered(true);
        EXPECT_FALSE(T->IsEmpty()) << T->Name.toStdString();
    }
}

TEST_F(GzsHiddenRows, APlanScreenWithoutOpenBookingLeavesTheFlagsEmptyAndAClosedHideTableFiltersNothing)
{
    PlanScreen Plan;
    CreateModule();
    Hide("", 3);
    // With the booking closed no customer is known and both kinds of flag stay empty. The filter
    // does not need a booking: it still drops the jumbo, because the plan screen exists and the
    // hide table is open.
    Plan.Sitzung.tblBuchung.Close();
    Gzs->tblJumbo.Refresh();
    EXPECT_TRUE(Gzs->tblJumbo.FieldByName(QStringLiteral("AlleAusblenden")).IsNull());
    Gzs->tblJumbo.SetFiltered(true);
    EXPECT_TRUE(Gzs->tblJumbo.IsEmpty());
    Gzs->tblAusblend.Close();
    // Switching the filter off and on makes it judge the row again, now with the hide table
    // closed.
    Gzs->tblJumbo.SetFiltered(false);
    Gzs->tblJumbo.SetFiltered(true);
    EXPECT_FALSE(Gzs->tblJumbo.IsEmpty());
}
