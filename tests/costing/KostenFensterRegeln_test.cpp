// The plain rules of the costing windows: the red cells of a practice
// position, the bonus amounts of an allowance class, a subsidy row's amount,
// the patient share under the pages, Ctrl+Del and the cost-bearer kind of a
// service taken from the search.
#include "costing/KostenFensterRegeln.h"
#include "costing/PlanSummen.h"

#include <gtest/gtest.h>

namespace {

TEST(KostenFensterRegeln, APracticeCellTurnsRedByItsThreeRules)
{
    // DPARAM's private point value in the rows below: 0.5625.
    struct Fall {
        const char* Name;
        const char* Feld;
        TZaPosZeile Zeile;
        bool Rot;
    };
    const Fall Faelle[] = {
        {"private factor at the private point value", "Faktor", {2, 0.5625, false, false}, false},
        {"private factor changed away from it", "Faktor", {2, 0.7, false, false}, true},
        {"private factor empty (material)", "Faktor", {3, std::nullopt, false, false}, true},
        {"statutory factor never", "Faktor", {0, 0.7, false, false}, false},
        {"cost bearer 1 counts as statutory", "Faktor", {1, 0.7, false, false}, false},
        {"manual row: number", "Nummer", {0, std::nullopt, true, false}, true},
        {"manual row: description", "Bezeichnung", {0, std::nullopt, true, false}, true},
        {"manual row: quantity stays black", "Menge", {0, std::nullopt, true, false}, false},
        {"generated row: number", "Nummer", {0, std::nullopt, false, false}, false},
        {"changed row: quantity", "Menge", {0, std::nullopt, false, true}, true},
        {"changed row: statutory factor", "Faktor", {0, std::nullopt, false, true}, true},
        {"changed row: value stays black", "WertKasse", {0, std::nullopt, false, true}, false},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        EXPECT_EQ(ZaPosZelleRot(QLatin1String(F.Feld), F.Zeile, 0.5625), F.Rot);
    }
}

TEST(KostenFensterRegeln, AnAllowanceOfOneHundredGivesTheBonusAmounts)
{
    const TBonusBetraege B = BonusBetraege(100.00);
    EXPECT_DOUBLE_EQ(B.FZ60, 120.00);
    EXPECT_DOUBLE_EQ(B.FZ65, 130.00);
    EXPECT_DOUBLE_EQ(B.FZ100, 200.00);
    // 55,55 x 1,3 = 72,215: rounded half away from zero.
    EXPECT_DOUBLE_EQ(BonusBetraege(55.55).FZ65, 72.22);
}

TEST(KostenFensterRegeln, ARowsAmountRoundsItsUnitAmountAtTheShareBeforeTheQuantity)
{
    struct Fall {
        double Menge, Zuschuss, Anteil, Betrag;
        const char* Warum;
    } const Faelle[] = {
        {2, 55.55, 60, 133.32, "55,55 x 1,2 = 66,66, twice"},
        {1, 55.57, 65, 72.24, "55,57 x 1,3 = 72,241, a fraction of a cent"},
        {2, 55.55, 65, 144.44, "55,55 x 1,3 = 72,215 -> 72,22, twice; not 111,10 x 1,3 = 144,43"},
        {3, 0.05, 65, 0.21, "0,05 x 1,3 = 0,065 -> 0,07, three times; not 0,15 x 1,3 = 0,195 -> 0,20"},
        {1, 100, 0, 0, "a private voucher"},
    };
    for (const Fall& F : Faelle)
        EXPECT_DOUBLE_EQ(FestzuschussZeile(F.Menge, F.Zuschuss, F.Anteil), F.Betrag) << F.Warum;
    // The window's subsidy under the pages is the same amount, negative.
    EXPECT_DOUBLE_EQ(FestzuschussAnteil(55.57, 65), -72.24);
}

TEST(KostenFensterRegeln, APatientShareBelowZeroShowsAsZero)
{
    EXPECT_DOUBLE_EQ(PatientenAnteil(100, 50, -120.011), 29.99);
    EXPECT_DOUBLE_EQ(PatientenAnteil(100, 50, -200), 0);
    EXPECT_DOUBLE_EQ(PatientenAnteil(0, 0, 0), 0);
}

TEST(KostenFensterRegeln, CtrlDelZeroesAGeneratedRowAndDeletesTheRest)
{
    EXPECT_EQ(StrgEntf(false, 3), TEntfernen::Nullen);
    EXPECT_EQ(StrgEntf(false, -1), TEntfernen::Nullen);
    EXPECT_EQ(StrgEntf(false, 0.005), TEntfernen::Loeschen);  // counts as zero
    EXPECT_EQ(StrgEntf(false, 0), TEntfernen::Loeschen);
    EXPECT_EQ(StrgEntf(true, 3), TEntfernen::Loeschen);
}

TEST(KostenFensterRegeln, AServiceFromTheSearchTakesItsPriceListsKind)
{
    EXPECT_EQ(ZaArtikelKoTr(0, true), 2);
    EXPECT_EQ(ZaArtikelKoTr(1, false), 0);
    EXPECT_EQ(ZaArtikelKoTr(7, true), 2);   // a private list of its own
    EXPECT_EQ(ZaArtikelKoTr(0, std::nullopt), 2);
    EXPECT_EQ(ZaArtikelKoTr(7, std::nullopt), 0);
}

TEST(KostenFensterRegeln, AClassInUseIsAquaAndRedWhileSelected)
{
    EXPECT_FALSE(RVZeileHintergrund(false, false).has_value());
    EXPECT_FALSE(RVZeileHintergrund(false, true).has_value());
    EXPECT_EQ(RVZeileHintergrund(true, false), TColor(0xFFFF00));
    EXPECT_EQ(RVZeileHintergrund(true, true), TColor(255));
}

}  // namespace
