// The standard-care catalogue window on a copy of the demonstration data
// folder: the bonus amounts, the tooth codes of the upper jaw, OK with and
// without a caller table, and the plan screen's registration. Pictures of
// the three windows are saved for review.
#include "tests/programsupport/PlanFixture.h"

#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/KatalogListenFenster.h"
#include "plan/PlanDialoge.h"
#include "plan/TdlgPlanJumListe.h"
#include "plan/TfrmRVSuchen.h"
#include "plan/TfrmRvCheck.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Decodes the literal as UTF-8, so texts with umlauts such as "Härtefall" compare equal to what
// the widgets return.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

TEST(RvBonusBetraegeTest, AHundredGivesOneHundredTwentyThirtyAndTwoHundred)
{
    // Each row gives the base amount, then the expected 1.2-fold, 1.3-fold and double amounts
    // rounded to cents: 33.33 * 1.2 = 39.996 becomes 40.00, and 33.33 * 1.3 = 43.329 becomes
    // 43.33.
    const std::tuple<double, double, double, double> Faelle[] = {
        {100.00, 120.00, 130.00, 200.00}, {0, 0, 0, 0}, {33.33, 40.00, 43.33, 66.66}};
    for (const auto& [FZ, FZ60, FZ65, FZ100] : Faelle) {
        SCOPED_TRACE(FZ);
        const TRvBonusBetraege B = RvBonusBetraege(FZ);
        EXPECT_DOUBLE_EQ(B.FZ60, FZ60);
        EXPECT_DOUBLE_EQ(B.FZ65, FZ65);
        EXPECT_DOUBLE_EQ(B.FZ100, FZ100);
    }
}

class RVSuchenTest : public PlanSessionTest {
protected:
    void SetUp() override
    {
        PlanSessionTest::SetUp();
        OpenPlanHost();
        Settings.DatenPfad = DataDir();
    }
    // Sets fields of the catalogue's first entry.
    QString ErsterEintrag(const Felder& Werte)
    {
        // Ordered by "Nummer", First() lands on the entry that leads that index. The callers do
        // this before they create the window, so it opens on the changed data.
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSRV.DB"));
        T.SetIndexFieldNames(S("Nummer"));
        T.Open();
        T.First();
        T.Edit();
        for (const auto& [Feld, Wert] : Werte)
            T.FieldByName(Feld).SetValue(Wert);
        T.Post();
        return T.FieldByName(S("Nummer")).AsString();
    }
    // Reads the displayed text of a column in the row where the grid's data set stands, so
    // position the table first. The result is formatted text ("100,00"), not the number.
    static QString Zelle(TDBGrid& G, int Spalte)
    {
        const int Zeile = G.DataSource()->DataSet()->VisiblePosition();
        return G.model()->data(G.model()->index(Zeile, Spalte), Qt::DisplayRole).toString();
    }
};

TEST_F(RVSuchenTest, TheGridShowsTheBonusAmountsAndTheCrossTheCodesInLowerCase)
{
    // The codes are stored in capitals on purpose: the cross has to show them in lower case.
    ErsterEintrag({{S("Festzuschuss"), 100.0}, {S("11b"), S("KW")}, {S("11r"), S("KM")}, {S("28r"), S("E")},
                   {S("Beschreibung"), S("Erhaltungswürdiger Zahn")}});
    TfrmRVSuchen F;
    EXPECT_EQ(F.HelpContext, 69);
    F.tblRV.First();
    EXPECT_EQ(Zelle(*F.wwDBGrid8, 2), S("100,00"));
    EXPECT_EQ(Zelle(*F.wwDBGrid8, 3), S("120,00"));
    EXPECT_EQ(Zelle(*F.wwDBGrid8, 4), S("130,00"));
    EXPECT_EQ(Zelle(*F.wwDBGrid8, 5), S("200,00"));
    EXPECT_EQ(F.wwDBGrid8->model()->headerData(3, Qt::Horizontal).toString(), S("20% Bonus"));
    EXPECT_EQ(F.wwDBGrid8->model()->headerData(5, Qt::Horizontal).toString(), S("Härtefall"));
    // 18 … 11, then 21 … 28.
    EXPECT_EQ(F.Kreuz->horizontalHeaderItem(7)->text(), S("11"));
    // Row 0 holds the "b" fields and row 1 the "r" fields. Tooth 11 is column 18 - 11 = 7, and
    // tooth 28 is column 8 + (28 - 21) = 15.
    EXPECT_EQ(F.Kreuz->item(0, 7)->text(), S("kw"));
    EXPECT_EQ(F.Kreuz->item(1, 7)->text(), S("km"));
    EXPECT_EQ(F.Kreuz->item(1, 15)->text(), S("e"));
    EXPECT_EQ(F.Beschreibung->toPlainText(), S("Erhaltungswürdiger Zahn"));
    EXPECT_TRUE(F.Beschreibung->isReadOnly());
}

TEST_F(RVSuchenTest, OkMovesTheCallersTableToTheChosenEntry)
{
    TTable Aufrufer;
    Aufrufer.SetDatabaseName(S("Daruze"));
    Aufrufer.SetTableName(S("GZSRV.DB"));
    Aufrufer.SetIndexFieldNames(S("Nummer"));
    Aufrufer.Open();
    Aufrufer.First();
    TfrmRVSuchen F;
    F.tblRV.Last();
    const QString Gewaehlt = F.tblRV.FieldByName(S("Nummer")).AsString();
    // The caller stands on the first entry and the window on the last. Were both the same entry,
    // the comparison after OK would hold without the caller's table having moved.
    ASSERT_NE(Aufrufer.FieldByName(S("Nummer")).AsString(), Gewaehlt);
    // Queued before the call because ShowRVCatalogue returns only when the window has ended; the
    // timer fires once the window's event loop runs.
    QTimer::singleShot(0, &F, [&F] { F.OKBtnClick(); });
    EXPECT_EQ(ShowRVCatalogue(F, &Aufrufer), mrOk);
    EXPECT_EQ(Aufrufer.FieldByName(S("Nummer")).AsString(), Gewaehlt);

    // Without a caller table OK only ends the window; Abbruch gives 2.
    QTimer::singleShot(0, &F, [&F] { F.OKBtnClick(); });
    EXPECT_EQ(ShowRVCatalogue(F, nullptr), mrOk);
    // The same window is shown a third time, so the mrOk of the run before must not survive into
    // this result.
    QTimer::singleShot(0, &F, [&F] { F.Abbruch->click(); });
    EXPECT_EQ(ShowRVCatalogue(F, nullptr), mrCancel);
}

TEST_F(RVSuchenTest, AnEmptyCatalogueRefusesTheCallerWithABeep)
{
    {
        // The inner block ends this cursor before the caller's table and the window open the
        // emptied file.
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSRV.DB"));
        T.EmptyTable();
    }
    TTable Aufrufer;
    Aufrufer.SetDatabaseName(S("Daruze"));
    Aufrufer.SetTableName(S("GZSRV.DB"));
    Aufrufer.Open();
    TfrmRVSuchen F;
    // OK is pressed, yet the result is mrCancel: with no entry to move the caller to, the window
    // beeps and reports no choice.
    QTimer::singleShot(0, &F, [&F] { F.OKBtnClick(); });
    EXPECT_EQ(ShowRVCatalogue(F, &Aufrufer), mrCancel);
    ExpectBeep(TBeepKind::Warning);
}

TEST_F(RVSuchenTest, ThePlanScreenBrowsesWithoutCancelAndTheOtherWindowsAreRegistered)
{
    TDialogFabrik Fabrik;
    KatalogListenRegistrieren(Fabrik, nullptr);
    for (const char* Klasse : {"TfrmRvCheck", "TfrmRVSuchen", "TdlgPlanJumListe", "TdlgPosListe", "TdlgGZSJumZeilAuswahl"})
        EXPECT_TRUE(Fabrik.Registriert(S(Klasse))) << Klasse;
    // F points at the window inside D, so D has to stay alive as long as F is used.
    auto D = Fabrik.Erzeugen(S("TfrmRVSuchen"));
    TfrmRVSuchen* F = DialogFenster<TfrmRVSuchen>(*D);
    ASSERT_NE(F, nullptr);
    // isHidden() is asked because the window is never shown here: isVisible() would be false for a
    // button that had not been hidden, too.
    EXPECT_TRUE(F->Abbruch->isHidden());
    EXPECT_EQ(F->Aufrufer, nullptr);
}

TEST_F(RVSuchenTest, PicturesOfTheThreeWindowsAreSavedForReview)
{
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSTRANSLATE.DB"));
        T.SetIndexFieldNames(S("Export;DSdefault"));
        T.Open();
        // The key names just the first of the two index fields. Deleting the "_T" row gives the
        // check a difference to show in its picture.
        ASSERT_TRUE(T.FindKey({S("_T")}));
        T.Delete();
    }
    TfrmRvCheck Check(nullptr, DataDir());
    ASSERT_TRUE(Check.ErsteAktivierung());
    Check.resize(1000, 620);
    std::cout << RenderCheck::SaveForReview(Check.grab().toImage(), S("rvcheck_abweichend")).toStdString() << "\n";

    ErsterEintrag({{S("11b"), S("KW")}, {S("11r"), S("KM")}});
    TfrmRVSuchen Katalog;
    Katalog.resize(1000, 640);
    std::cout << RenderCheck::SaveForReview(Katalog.grab().toImage(), S("rvsuchen")).toStdString() << "\n";

    TdlgPlanJumListe Liste;
    Liste.cbPraxis->setCurrentIndex(3);
    // The change handler is called directly after the index is set, and the size is adjusted last,
    // so the picture fits what the choice left on display.
    Liste.cbPraxisChange();
    Liste.adjustSize();
    std::cout << RenderCheck::SaveForReview(Liste.grab().toImage(), S("planjumliste_praxis")).toStdString() << "\n";
}

}  // namespace
