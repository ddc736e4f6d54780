// The plan screen's button "Preisspiegel aufrufen" and its close: the price
// mirror is made once as the screen's child window, gets the shown booking's
// row at every click and is freed with the screen's close.
#include "tests/programsupport/PlanScreenFixture.h"

#include "core/TGzsDB.h"
#include "costing/Preisspiegel.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/PlanCursor.h"
#include "plan/TfrmGzs.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Clicks the plan screen's price mirror button and reads back what lands in the mirror window. The
// fixture builds a new plan form before each test, and the tests then append the booking whose row
// the button writes. From the click on, window and data are reached through the global
// frmPreisspiegel: its table tPrSp1 holds the rows and its grid shows them. Each test ends with
// ExpectNothingAsked, so a message box on the way counts as a failure.
class PlanPreisspiegelTest : public PlanScreenTest {
protected:
    void SetUp() override
    {
        PlanScreenTest::SetUp();
        CreateForm();
    }
};

TEST_F(PlanPreisspiegelTest, TheButtonAddsTheShownBookingsRowAndTheCloseFreesTheWindow)
{
    const int Nummer = AppendFormBooking({}, QStringLiteral("Brücke"));

    Form->btnPreisspiegel->click();
    // The QPointer turns null by itself when the window is destroyed, so the test can still ask
    // about the window once the global no longer leads to it.
    QPointer<TfrmPreisspiegel> F = frmPreisspiegel;
    ASSERT_TRUE(F);
    EXPECT_EQ(F->parentWidget(), Form.get());
    EXPECT_TRUE(F->isVisible());
    Form->btnPreisspiegel->click();
    EXPECT_EQ(frmPreisspiegel, F.data());
    // Two clicks for the same booking leave one row, so the second click must not add another.
    ASSERT_EQ(F->tPrSp1.RecordCount(), 1);
    F->tPrSp1.First();
    EXPECT_EQ(F->tPrSp1.FieldByName(QStringLiteral("Buchung")).AsInteger(), Nummer);
    EXPECT_EQ(F->tPrSp1.FieldByName(QStringLiteral("Arbeitsart")).AsString(), QStringLiteral("Brücke"));

    Form->Sitzung->FormClose(wsNormal, 0, 0, 800, 600);
    EXPECT_EQ(frmPreisspiegel, nullptr);
    // The global is cleared at once, but the window itself goes by a deferred delete. No event
    // loop is running here, so that event is delivered by hand before F can be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(F.isNull());
    ExpectNothingAsked();
}

// "Preise" while the mirror lies behind the plan screen or is minimised:
// the row used to change where nobody saw it; now the mirror comes to the
// front, restored.
TEST_F(PlanPreisspiegelTest, TheButtonBringsAHiddenOrMinimisedMirrorToTheFront)
{
    AppendFormBooking({}, QStringLiteral("Brücke"));
    Form->show();
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::mouseClick(Form->btnPreisspiegel, Qt::LeftButton);
    QPointer<TfrmPreisspiegel> F = frmPreisspiegel;
    ASSERT_TRUE(F);
    for (const bool Minimiert : {false, true}) {
        SCOPED_TRACE(Minimiert ? "minimised" : "behind the plan screen");
        if (Minimiert)
            F->showMinimized();
        Form->activateWindow();
        Form->raise();
        // The click proves something only if the plan screen is really in front first, and
        // activation arrives from the window system with a delay.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        ASSERT_FALSE(F->isActiveWindow());
        QTest::mouseClick(Form->btnPreisspiegel, Qt::LeftButton);
        EXPECT_TRUE(F->isVisible());
        EXPECT_FALSE(F->isMinimized());
        EXPECT_TRUE(QTest::qWaitForWindowActive(F.data(), 1000));
    }
    EXPECT_EQ(F->tPrSp1.RecordCount(), 1);
    ExpectNothingAsked();
}

// What the user reads in the mirror after a click: each column under its
// title carries the laboratory's or the practice's own figure and cost bearer.
TEST_F(PlanPreisspiegelTest, EachColumnShowsItsOwnSumAndCostBearer)
{
    AppendFormBooking({}, QStringLiteral("Brücke"));
    // One cost bearer of each table with a name found nowhere else.
    auto Umbenennen = [](const char* Tabelle, const QString& Name) {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QLatin1String(Tabelle));
        T.Open();
        T.First();
        EXPECT_FALSE(T.Eof()) << Tabelle;
        const int Counter = T.FieldByName(QStringLiteral("Counter")).AsInteger();
        T.Edit();
        T.FieldByName(QStringLiteral("Kostentraeger")).SetAsString(Name);
        T.Post();
        return Counter;
    };
    const int KoTrLabor = Umbenennen("GZSKoTr.db", QStringLiteral("Labor-Kasse"));
    const int KoTrPraxis = Umbenennen("ZaGZSKoTr.db", QStringLiteral("Praxis-Kasse"));
    // The names were changed through a separate TTable, so the shared cost bearer tables are read
    // again before the mirror needs the names.
    GzsDB->tblKoTr.Refresh();
    GzsDB->tblKoTrPraxis.Refresh();
    TPlanSitzung& Z = *Form->Sitzung;
    {
        Z.tblBuchung.Edit();
        Z.tblBuchung.FieldByName(QStringLiteral("KoTr")).SetAsInteger(KoTrLabor);
        Z.tblBuchung.FieldByName(QStringLiteral("KoTrPraxis")).SetAsInteger(KoTrPraxis);
        Z.tblBuchung.Post();
    }
    TTempTable& Su = Z.TtblSummen;
    if (!Su.Active())
        Su.Open();
    // An existing totals row is overwritten and a new one is appended only to an empty table, so
    // the figures don't end up in a second row.
    if (Su.IsEmpty())
        Su.Append();
    else
        Su.Edit();
    // The amounts differ from each other so that a swapped column shows. Lei.-G. is the one column
    // made of two fields: 400.10 + 99.90 = 500.00. Lab.-G. shows LaborGesamt as set here, 610.00,
    // not a total of the parts.
    const std::pair<const char*, double> Summen[] = {{"LaborKasse", 400.10},   {"LaborPrivat", 99.90},
                                                      {"LaborMat", 45.00},     {"LaborGesamt", 610.00},
                                                      {"PraxisGesamt", 320.00}, {"Festzuschuss", -196.00},
                                                      {"PatAnteil", 734.00}};
    for (const auto& [Feld, Wert] : Summen)
        Su.FieldByName(QLatin1String(Feld)).SetAsFloat(Wert);
    Su.Post();

    Form->btnPreisspiegel->click();
    ASSERT_TRUE(frmPreisspiegel);
    const TDBGridModel& M = frmPreisspiegel->grdSpiegel->Model();
    ASSERT_EQ(M.rowCount(), 1);
    const std::pair<const char*, const char*> Spalten[] = {
        {"Lei.-G.", "500,00"}, {"Mat.-G.", "45,00"},     {"Lab.-G.", "610,00"},      {"Prx.-G.", "320,00"},
        {"K.-Ant.", "-196,00"}, {"P.-Ant.", "734,00"},   {"KoTr.-L.", "Labor-Kasse"}, {"KoTr.-P.", "Praxis-Kasse"},
        {"Arbeit", "Brücke"}};
    for (const auto& [Titel, Text] : Spalten) {
        SCOPED_TRACE(Titel);
        int Spalte = -1;
        for (int c = 0; c < M.columnCount(); ++c)
            if (M.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QString::fromUtf8(Titel))
                Spalte = c;
        // Columns are found by title, so their order in the grid is free. -1 means that no column
        // has the title, and the test stops before using it as an index.
        ASSERT_GE(Spalte, 0);
        EXPECT_EQ(M.data(M.index(0, Spalte), Qt::DisplayRole).toString(), QString::fromUtf8(Text));
    }
    ExpectNothingAsked();
}

}  // namespace
