// The per-tooth planning dialog on the demonstration catalogue: a crown with
// jumbo 101 on tooth 14 (laboratory choice line 1/0012, function line 1/0052,
// aesthetics line 1/1602; practice function line 0/0065) and a second crown
// on tooth 15. Modal runs are driven from a timer.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/TdlgZahnPlanung.h"
#include "tests/support/MsgScript.h"
#include "tests/support/QtPrint.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {
// Beside the test binary: the tests' own folders are removed afterwards.
QString BilderOrdner()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plan_screens");
}

// Gives the position of a field among the grid's columns, for addressing its check box through the
// model. A field the grid does not show gives -1, which is no valid column.
int Spalte(TDBGrid& G, const char* Feld)
{
    const auto& Spalten = G.Model().Columns();
    for (int i = 0; i < int(Spalten.size()); ++i)
        if (Spalten[i].FieldName == QLatin1String(Feld))
            return i;
    return -1;
}
}  // namespace

// Both crowns carry jumbo 101 at level 2, but only the one on 14 has the function and aesthetics
// flags, so the tests can compare a record with such lines to one without. Oeffnen puts the
// prepared dialog into D. What was written is read back through tables opened for that purpose,
// not through those of the dialog.
class ToothPlanDialogTest : public PlanSessionTest {
protected:
    int Buchung = 0;
    // The "Counter" values of the two plan rows, by which the tests find them again.
    int Satz14 = 0, Satz15 = 0;
    std::unique_ptr<TdlgZahnPlanung> D;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        OpenPlanHost();
        CreateSession();
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"), 0, 2);
        Satz14 = PlanSaetzeEinfuegen(Buchung, {{2, 14, 10, 101, 0}});
        Satz15 = PlanSaetzeEinfuegen(Buchung, {{2, 15, 10, 101, 0}});
        PlanFelder(Satz14, {{"KoTr", 1}, {"KoTrPraxis", 1}, {"Aest", true}, {"Funktion", true}});
        PlanFelder(Satz15, {{"KoTr", 1}, {"KoTrPraxis", 1}});
    }
    void TearDown() override
    {
        // The dialog works on the session and is destroyed before it.
        D.reset();
        PlanSessionTest::TearDown();
    }

    // Writes through a separate table, so the session's plan table is refreshed at the end.
    // Without that a dialog opened next could still see the old values.
    void PlanFelder(int Counter, const std::vector<std::pair<const char*, QVariant>>& Werte)
    {
        auto T_ = Tabelle("Daruze", "GZSPlanung.db", "");
        TTable& T = *T_;
        // Inside a helper this ends just the helper and not the test. The failure is reported all
        // the same.
        ASSERT_TRUE(T.Locate(QStringLiteral("Counter"), Counter, {}));
        T.Edit();
        for (const auto& [Feld, Wert] : Werte)
            T.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        T.Post();
        Session->tblPlanung.Refresh();
    }

    // Opens a new table object for each call, owned by the caller and closed when the caller drops
    // it. Its position and order do not disturb the tables of the dialog.
    std::unique_ptr<TTable> Tabelle(const char* Db, const char* Name, const char* Index)
    {
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName(QLatin1String(Db));
        T->SetTableName(QLatin1String(Name));
        T->SetIndexFieldNames(QLatin1String(Index));
        T->Open();
        return T;
    }

    // Appends a row with the given fields only. Leaving one out is used on purpose, for instance
    // for a hidden line that names no customer.
    void Zeile(const char* Db, const char* Name, const QVariantMap& Werte)
    {
        auto T_ = Tabelle(Db, Name, "");
        TTable& T = *T_;
        T.Append();
        for (auto It = Werte.begin(); It != Werte.end(); ++It)
            T.FieldByName(It.key()).SetValue(It.value());
        T.Post();
    }

    // The dialog as the tooth menu prepares it.
    TdlgZahnPlanung& Oeffnen(const QString& Filter, bool Praxis = true)
    {
        // The window object applies the filter, the sides and the title, then gives up its dialog
        // and goes away. Tests that need the window itself create it on their own.
        auto Fenster = std::make_unique<TZahnPlanungFenster>(std::make_unique<TdlgZahnPlanung>(*Session));
        TZahnPlanungVorgaben V;
        V.Filter = Filter;
        V.PraxisSichtbar = Praxis;
        V.Caption = QStringLiteral("Planung auf Zahn [14]");
        Fenster->Vorbereiten(V);
        // This destroys the dialog of an earlier call. A reference returned before must not be
        // used any more, which matters to the tests that open the dialog in a loop.
        D = std::move(Fenster->Dialog);
        return *D;
    }

    // The chosen rows of a table as "jumbo:tooth:list:number".
    QStringList Wahl(const char* Name)
    {
        // The index fixes the order of the result: by tooth within the jumbo, then list and
        // number. The expected lists are written in that order and not in the order of the clicks.
        auto T_ = Tabelle("Daruze", Name, "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer");
        TTable& T = *T_;
        QStringList L;
        for (T.First(); !T.Eof(); T.Next())
            L << QStringLiteral("%1:%2:%3:%4")
                     .arg(T.FieldByName(QStringLiteral("Jumbo")).AsInteger())
                     .arg(T.FieldByName(QStringLiteral("Zahn")).AsInteger())
                     .arg(T.FieldByName(QStringLiteral("Liste")).AsString())
                     .arg(T.FieldByName(QStringLiteral("Nummer")).AsString());
        return L;
    }

    // Puts a chosen line into the laboratory's or the practice's table, as if it had been ticked
    // before the dialog opens. Level 2 and jumbo 101 match the two crowns.
    void WahlZeile(const char* Name, int Zahn, const QString& Liste, const QString& Nummer)
    {
        Zeile("Daruze", Name,
              {{"Buchung", Buchung}, {"PlanungNr", 2}, {"Jumbo", 101}, {"Zahn", Zahn}, {"Liste", Liste},
               {"Nummer", Nummer}});
    }

    QStringList Nummern(TTable& T)
    {
        // Leaves the table behind its last record. A test that reads a field afterwards has to go
        // to a record first.
        QStringList L;
        for (T.First(); !T.Eof(); T.Next())
            L << T.FieldByName(QStringLiteral("Nummer")).AsString();
        return L;
    }

    // Runs the dialog modally while Schritte acts on it.
    bool Ausfuehren(const std::function<void()>& Schritte)
    {
        // The timer fires once the dialog's own event loop runs, so the steps act on the shown
        // dialog. They may close it themselves; if they don't, "OK" is pressed so that Execute
        // returns. The references stay valid because Execute blocks until then.
        QTimer::singleShot(0, D.get(), [&] {
            Schritte();
            if (D->isVisible())
                D->SpeedButton1Click();
        });
        return D->Execute();
    }
};

TEST_F(ToothPlanDialogTest, ARecordShowsItsJumboAndItsLinesByKind)
{
    TdlgZahnPlanung& Dlg = Oeffnen(QStringLiteral("Zahn=14"));
    ASSERT_EQ(Dlg.tblPlanung.RecordCount(), 1);
    EXPECT_EQ(Dlg.tblPlanung.FieldByName(QStringLiteral("ZahnNr")).AsString(), QStringLiteral("14"));
    EXPECT_EQ(Dlg.tblPlanung.FieldByName(QStringLiteral("Bezeichnung")).AsString(),
              QStringLiteral("Vollgusskrone (Kasse)"));
    // The four grids split the lines of one jumbo by kind and by side: 0012, 0052 and 1602 come
    // from the laboratory's lines, 0065 from the practice's.
    EXPECT_EQ(Nummern(Dlg.tblWahl), QStringList{"0012"});
    EXPECT_EQ(Nummern(Dlg.tblFun), QStringList{"0052"});
    EXPECT_EQ(Nummern(Dlg.tblAest), QStringList{"1602"});
    EXPECT_EQ(Nummern(Dlg.tblZaFun), QStringList{"0065"});
    EXPECT_FALSE(Nummern(Dlg.tblJumZeil).contains(QStringLiteral("0701")));  // kind 4 is never shown
    EXPECT_TRUE(Nummern(Dlg.tblJumZeil).contains(QStringLiteral("1022")));
    // The record without function and aesthetics flags lists no such lines.
    Dlg.tblPlanung.SetFilter(QStringLiteral("Zahn=15"));
    // Puts the dialog on the crown on 15, so that the line lists below show what belongs to that
    // record.
    Dlg.tblPlanung.First();
    EXPECT_TRUE(Dlg.tblFun.IsEmpty());
    EXPECT_TRUE(Dlg.tblAest.IsEmpty());
    EXPECT_TRUE(Dlg.tblZaFun.IsEmpty());
    // The choice lines need no flag in the record and are the same as for tooth 14.
    EXPECT_EQ(Nummern(Dlg.tblWahl), QStringList{"0012"});
}

TEST_F(ToothPlanDialogTest, ToothWithoutPlanningsShowsEmptyGridsAndAllOrNoneDoNothing)
{
    // A row chosen for tooth 14 is there from the start. It gives the "none" buttons something
    // they could wrongly delete while the dialog shows tooth 18.
    WahlZeile("GZSPlanWahl.db", 14, "1", "0012");
    TdlgZahnPlanung& Dlg = Oeffnen(QStringLiteral("Zahn=18"));
    EXPECT_TRUE(Dlg.tblPlanung.IsEmpty());
    for (TTable* T : {&Dlg.tblJumZeil, &Dlg.tblWahl, &Dlg.tblFun, &Dlg.tblAest, &Dlg.tblZaJumZeil, &Dlg.tblZaWahl,
                      &Dlg.tblZaFun})
        EXPECT_TRUE(T->IsEmpty()) << T->Name.toStdString();
    // With this box ticked a choice is written for every tooth. Even then nothing may happen,
    // because there is no current record to take the jumbo from.
    Dlg.chbWahlpos->setChecked(true);
    // Runs through the ten button handlers by member pointer: the five that choose all lines of a
    // list first, then the five that choose none.
    for (auto Knopf : {&TdlgZahnPlanung::btnWahlPosClick, &TdlgZahnPlanung::btnFunktionClick,
                       &TdlgZahnPlanung::btnAestClick, &TdlgZahnPlanung::btnZaWahlPosClick,
                       &TdlgZahnPlanung::btnZaFunktionClick, &TdlgZahnPlanung::btnKeineWahlClick,
                       &TdlgZahnPlanung::btnKeineFunktionClick, &TdlgZahnPlanung::btnKeineAestClick,
                       &TdlgZahnPlanung::btnZaKeineWahlClick, &TdlgZahnPlanung::btnZaKeinFunktionClick})
        (Dlg.*Knopf)();
    Dlg.grdWahlMouseUp(mbLeft);
    EXPECT_EQ(Wahl("GZSPlanWahl.db"), QStringList{"101:14:1:0012"});
    EXPECT_TRUE(Wahl("ZaGZSPlanWahl.db").isEmpty());
}

TEST_F(ToothPlanDialogTest, TickingOneLineWritesItsRowAndOnlyTheLeftButtonCounts)
{
    TdlgZahnPlanung& Dlg = Oeffnen(QStringLiteral("Zahn=14"));
    // Neither the right nor the middle button may write a row, although the list stands on a line.
    Dlg.grdFunMouseUp(mbRight);
    Dlg.grdFunMouseUp(mbMiddle);
    EXPECT_TRUE(Wahl("GZSPlanWahl.db").isEmpty());
    Dlg.grdFunMouseUp(mbLeft);
    EXPECT_EQ(Wahl("GZSPlanWahl.db"), QStringList{"101:14:1:0052"});
    // The mark in the list must follow the stored row at once, without opening the dialog again.
    EXPECT_TRUE(Dlg.tblFun.FieldByName(QStringLiteral("Berechnen")).AsBoolean());
    Dlg.grdZaFunMouseUp(mbLeft);
    // The practice has its own table. Ticking there adds nothing to the laboratory's rows, and its
    // line carries list 0 instead of 1.
    EXPECT_EQ(Wahl("ZaGZSPlanWahl.db"), QStringList{"101:14:0:0065"});
    // The same click on a line already chosen takes it back, so it deletes the row and clears the
    // mark.
    Dlg.grdFunMouseUp(mbLeft);
    EXPECT_TRUE(Wahl("GZSPlanWahl.db").isEmpty());
    EXPECT_FALSE(Dlg.tblFun.FieldByName(QStringLiteral("Berechnen")).AsBoolean());
}

// A mouse click on a line of the function list or of the aesthetics list
// ticks that very line: each grid's release reaches its own list.
TEST_F(ToothPlanDialogTest, AClickOnAFunctionOrAnAestheticsLineTicksThatLine)
{
    TdlgZahnPlanung& Dlg = Oeffnen(QStringLiteral("Zahn=14"));
    // Filled while the dialog runs and compared after it has closed.
    QStringList NachFunktion, NachAesthetik;
    Ausfuehren([&] {
        auto Klicken = [](TDBGrid* G) {
            ASSERT_GT(G->model()->rowCount(), 0);
            // The rectangle is in the coordinates of the viewport, which is also the widget that
            // gets the mouse events of a view. The click therefore goes there and not to the grid
            // itself.
            const QRect Zelle = G->visualRect(G->model()->index(0, 0));
            QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, Zelle.center());
        };
        Klicken(Dlg.grdFun);
        NachFunktion = Wahl("GZSPlanWahl.db");
        Klicken(Dlg.grdAest);
        NachAesthetik = Wahl("GZSPlanWahl.db");
    });
    EXPECT_EQ(NachFunktion, QStringList{"101:14:1:0052"});
    // The first row is still there, as the second click adds to it. The outer parentheses keep the
    // macro from splitting its arguments at the comma within the braces.
    EXPECT_EQ(NachAesthetik, (QStringList{"101:14:1:0052", "101:14:1:1602"}));
}

// The same for the choice lists and the practice's function list: a click
// on the first line ticks that line in its own side's table only.
TEST_F(ToothPlanDialogTest, AClickOnAChoiceOrAPracticeFunctionLineTicksThatLine)
{
    // A practice choice line of the jumbo.
    Zeile("Daruze", "ZaGZSJumZeil.db",
          {{"Jumbo", 101}, {"Liste", 0}, {"Nummer", "2210"}, {"Kostentraeger", 2}, {"FunAest", 3}, {"Anzahl", 1},
           {"JeZKQAM", 0}, {"KoTr", 1}, {"NotFlag", 0}, {"Teleskop", 0}, {"MaxMengeAuf", 0}});
    TdlgZahnPlanung& Dlg = Oeffnen(QStringLiteral("Zahn=14"));
    // Holds what both tables contain after the click. The clicks build on each other in one run,
    // so the rows of the earlier cases are part of the later expectations.
    struct Fall {
        const char* Liste;
        TDBGrid* Gitter;
        QStringList Labor, Praxis;
    };
    const Fall Faelle[] = {
        {"Wahlpositionen", Dlg.grdWahl, {"101:14:1:0012"}, {}},
        {"Praxis-Funktion", Dlg.grdZaFun, {"101:14:1:0012"}, {"101:14:0:0065"}},
        {"Praxis-Wahlpositionen", Dlg.grdZaWahl, {"101:14:1:0012"}, {"101:14:0:0065", "101:14:0:2210"}},
    };
    std::vector<std::pair<QStringList, QStringList>> Nachher;
    Ausfuehren([&] {
        for (const Fall& F : Faelle) {
            // Ends the lambda alone when a list is empty. The result then has fewer entries than
            // there are cases, which the size check after the run catches.
            ASSERT_GT(F.Gitter->model()->rowCount(), 0) << F.Liste;
            const QRect Zelle = F.Gitter->visualRect(F.Gitter->model()->index(0, 0));
            QTest::mouseClick(F.Gitter->viewport(), Qt::LeftButton, {}, Zelle.center());
            Nachher.emplace_back(Wahl("GZSPlanWahl.db"), Wahl("ZaGZSPlanWahl.db"));
        }
    });
    ASSERT_EQ(Nachher.size(), std::size(Faelle));
    for (size_t I = 0; I < Nachher.size(); ++I) {
        SCOPED_TRACE(Faelle[I].Liste);
        EXPECT_EQ(Nachher[I].first, Faelle[I].Labor);
        EXPECT_EQ(Nachher[I].second, Faelle[I].Praxis);
    }
}

TEST_F(ToothPlanDialogTest, AChoiceTickedForAllTeethWritesThirtyTwoRowsAndTheUntickDeletesThem)
{
    TdlgZahnPlanung& Dlg = Oeffnen(QStringLiteral("Zahn=14"));
    Dlg.chbWahlpos->setChecked(true);
    Dlg.grdWahlMouseUp(mbLeft);
    const QStringList Rows = Wahl("GZSPlanWahl.db");
    // Four quadrants of eight teeth make 32 rows from one click, from tooth 11 to 48.
    EXPECT_EQ(Rows.size(), 32);
    for (const QString& R : Rows)
        EXPECT_TRUE(R.startsWith(QLatin1String("101:")) && R.endsWith(QLatin1String(":1:0012"))) << R.toStdString();
    EXPECT_TRUE(Rows.contains(QStringLiteral("101:48:1:0012")));
    // The line counts as chosen for all teeth now, so the second click removes all 32 rows and not
    // just that of tooth 14.
    Dlg.grdWahlMouseUp(mbLeft);
    EXPECT_TRUE(Wahl("GZSPlanWahl.db").isEmpty());
    // "Alle" and "Keine" of the choice list with the box: every tooth as well.
    Dlg.btnWahlPosClick();
    EXPECT_EQ(Wahl("GZSPlanWahl.db").size(), 32);
    Dlg.btnKeineWahlClick();
    EXPECT_TRUE(Wahl("GZSPlanWahl.db").isEmpty());
    // The function list is never written for all teeth.
    Dlg.btnFunktionClick();
    // The box is still ticked here. It belongs to the choice list alone, so "Alle" of the function
    // list writes tooth 14 only.
    EXPECT_EQ(Wahl("GZSPlanWahl.db"), QStringList{"101:14:1:0052"});
}

// "Ästh." unticked in the record's row: its aesthetic lines leave the grid
// at once, their chosen rows (laboratory and practice, of this tooth only)
// go when the record is stored with "OK". Ticked again before, they show
// chosen as they were.
TEST_F(ToothPlanDialogTest, UntickingAestheticsRemovesLaboratoryAndPracticeRowsWhenTheRecordIsStored)
{
    // A practice aesthetics line of the jumbo besides the laboratory's 1/1602.
    Zeile("Daruze", "ZaGZSJumZeil.db",
          {{"Jumbo", 101}, {"Liste", 0}, {"Nummer", "2210"}, {"Kostentraeger", 2}, {"FunAest", 1}, {"Anzahl", 1},
           {"JeZKQAM", 0}, {"KoTr", 1}, {"NotFlag", 0}, {"Teleskop", 0}, {"MaxMengeAuf", 0}});
    WahlZeile("GZSPlanWahl.db", 14, "1", "1602");
    WahlZeile("GZSPlanWahl.db", 14, "1", "0052");
    WahlZeile("ZaGZSPlanWahl.db", 14, "0", "2210");
    WahlZeile("ZaGZSPlanWahl.db", 15, "0", "2210");
    TdlgZahnPlanung& Dlg = Oeffnen(QStringLiteral("Zahn=14"));
    ASSERT_TRUE(Dlg.tblAest.FieldByName(QStringLiteral("Berechnen")).AsBoolean());
    TDBGridModel& M = Dlg.wwDBGrid1->Model();
    const int Aest = Spalte(*Dlg.wwDBGrid1, "Aest");
    ASSERT_GE(Aest, 0);
    // Setting the check state through the model is what a click on the box in the grid does. The
    // record is in edit afterwards and not yet stored.
    ASSERT_TRUE(M.setData(M.index(0, Aest), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(Dlg.tblAest.IsEmpty());
    const QStringList Labor{"101:14:1:0052", "101:14:1:1602"};
    const QStringList Praxis{"101:14:0:2210", "101:15:0:2210"};
    // Nothing has been deleted so far: the grid is empty because of the flag, not because the rows
    // are gone.
    EXPECT_EQ(Wahl("GZSPlanWahl.db"), Labor);
    EXPECT_EQ(Wahl("ZaGZSPlanWahl.db"), Praxis);
    ASSERT_TRUE(M.setData(M.index(0, Aest), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(Nummern(Dlg.tblAest), QStringList{"1602"});
    // Reading the numbers left the list at its end, so it goes back to the line whose mark is
    // checked.
    Dlg.tblAest.First();
    EXPECT_TRUE(Dlg.tblAest.FieldByName(QStringLiteral("Berechnen")).AsBoolean());
    ASSERT_TRUE(M.setData(M.index(0, Aest), Qt::Unchecked, Qt::CheckStateRole));
    // "OK" stores the record, and the chosen aesthetics rows are deleted with it.
    Dlg.SpeedButton1Click();
    EXPECT_EQ(Wahl("GZSPlanWahl.db"), QStringList{"101:14:1:0052"});
    EXPECT_EQ(Wahl("ZaGZSPlanWahl.db"), QStringList{"101:15:0:2210"});
    auto P_ = Tabelle("Daruze", "GZSPlanung.db", "");
    TTable& P = *P_;
    // Reads the flag from the stored record through a separate table, not from the dialog's own
    // copy.
    ASSERT_TRUE(P.Locate(QStringLiteral("Counter"), Satz14, {}));
    EXPECT_FALSE(P.FieldByName(QStringLiteral("Aest")).AsBoolean());
}

// "Ästh." or "Funk." unticked in the record's row, then the window left with
// Esc or the close box, the edit dropped: the flag and the chosen
// rows are back as they were, so the costing goes on charging them. The rows
// used to go at the untick, and only the flag came back.
TEST_F(ToothPlanDialogTest, AnUntickDroppedByEscOrTheCloseBoxKeepsTheChosenRows)
{
    WahlZeile("GZSPlanWahl.db", 14, "1", "1602");
    WahlZeile("GZSPlanWahl.db", 14, "1", "0052");
    // Taken before the dialog opens. Both later comparisons, after the untick and after the window
    // has closed, are made against it.
    const QStringList Vorher = Wahl("GZSPlanWahl.db");
    struct Fall {
        const char* Name;
        const char* Feld;
        bool Schliessfeld;
    };
    // Covers both flags and both ways out in two passes, one with Esc and one with the close box.
    for (const Fall& C : {Fall{"aesthetics, Esc", "Aest", false}, Fall{"function, close box", "Funktion", true}}) {
        SCOPED_TRACE(C.Name);
        TdlgZahnPlanung& Dlg = Oeffnen(QStringLiteral("Zahn=14"));
        Dlg.show();
        TDBGrid* Gitter = Dlg.wwDBGrid1;
        TDBGridModel& M = Gitter->Model();
        ASSERT_TRUE(M.setData(M.index(0, Spalte(*Gitter, C.Feld)), Qt::Unchecked, Qt::CheckStateRole));
        EXPECT_FALSE(Dlg.tblPlanung.FieldByName(QLatin1String(C.Feld)).AsBoolean());
        EXPECT_EQ(Wahl("GZSPlanWahl.db"), Vorher);
        // Whatever the window asks, the edit it leaves is dropped.
        const auto Einwand = TestResponder().OnUnexpected;
        // Unscripted messages are let through in silence while the window closes. The former
        // handler is put back right after, so that later ones are treated as before.
        TestResponder().OnUnexpected = [](const QString&) {};
        if (C.Schliessfeld)
            Dlg.close();
        else
            QTest::keyClick(&Dlg, Qt::Key_Escape);
        TestResponder().OnUnexpected = Einwand;
        EXPECT_FALSE(Dlg.isVisible());
        EXPECT_EQ(Wahl("GZSPlanWahl.db"), Vorher);
        auto P_ = Tabelle("Daruze", "GZSPlanung.db", "");
        // The stored record still has the flag, which shows that the edit was dropped and not
        // posted.
        ASSERT_TRUE(P_->Locate(QStringLiteral("Counter"), Satz14, {}));
        EXPECT_TRUE(P_->FieldByName(QLatin1String(C.Feld)).AsBoolean());
        Dlg.hide();
        // The next pass opens a new dialog on the same record, so the old one goes first. Dlg must
        // not be used after this.
        D.reset();
        TestResponder().Reset();
    }
}

TEST_F(ToothPlanDialogTest, ADeletionTakesTheRecordsOptionalRowsAlongAndIsReported)
{
    // Rows chosen for the crown on 14, and for 15 which stays.
    WahlZeile("GZSPlanWahl.db", 14, "1", "0012");
    // The practice row for tooth 14 shows that the deletion reaches the tables of both sides.
    WahlZeile("ZaGZSPlanWahl.db", 14, "0", "0065");
    WahlZeile("GZSPlanWahl.db", 15, "1", "0012");
    TdlgZahnPlanung& Dlg = Oeffnen(QStringLiteral("Zahn=14"));
    // The present plan is noted as the stored state, and the sums are marked as up to date. Both
    // checks after the run can then only be met by the deletion itself.
    Session->StandMerken();
    Session->SummenVeraltet = false;
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Datensatz löschen"));
    const bool Geloescht = Ausfuehren([&] { QTest::keyClick(Dlg.wwDBGrid1, Qt::Key_Delete, Qt::ControlModifier); });
    // Execute answers true when a record was deleted, not merely because the dialog was left with
    // "OK".
    EXPECT_TRUE(Geloescht);
    EXPECT_EQ(Dlg.ModalResult(), mrOk);
    auto P_ = Tabelle("Daruze", "GZSPlanung.db", "");
        TTable& P = *P_;
    EXPECT_FALSE(P.Locate(QStringLiteral("Counter"), Satz14, {}));
    EXPECT_TRUE(P.Locate(QStringLiteral("Counter"), Satz15, {}));
    // Placing the jumbo on 14 again must not find optional lines nobody chose.
    EXPECT_EQ(Wahl("GZSPlanWahl.db"), QStringList{"101:15:1:0012"});
    EXPECT_TRUE(Wahl("ZaGZSPlanWahl.db").isEmpty());
    EXPECT_TRUE(Session->PlanUngespeichert());
    EXPECT_TRUE(Session->SummenVeraltet);

    // A second run without a deletion reports none; a refused question deletes nothing.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Datensatz löschen"));
    Dlg.tblPlanung.SetFilter(QStringLiteral("Zahn=15"));
    // The question is answered with "No", so the run ends without a deletion and Execute must
    // answer false again. The result of the first run may not linger.
    EXPECT_FALSE(Ausfuehren([&] { QTest::keyClick(Dlg.wwDBGrid1, Qt::Key_Delete, Qt::ControlModifier); }));
    EXPECT_TRUE(P.Locate(QStringLiteral("Counter"), Satz15, {}));
}

TEST_F(ToothPlanDialogTest, ClosingByTakeOverOrCloseBoxGivesTwo)
{
    TdlgZahnPlanung& Dlg = Oeffnen(QStringLiteral("Zahn=14"));
    // Taking over to the voucher closes the dialog without a deletion, so Execute answers false
    // and the modal result is 2.
    QTimer::singleShot(0, &Dlg, [&] { Dlg.btnBelegClick(); });
    EXPECT_FALSE(Dlg.Execute());
    EXPECT_EQ(Dlg.ModalResult(), 2);
    QTimer::singleShot(0, &Dlg, [&] { Dlg.close(); });
    Dlg.Execute();
    EXPECT_EQ(Dlg.ModalResult(), 2);
}

TEST_F(ToothPlanDialogTest, PracticeCostBearerTextFollowsThePrivateTelescopeMark)
{
    PlanFelder(Satz15, {{"TeleskopPrivat", 1}});
    TdlgZahnPlanung& Dlg = Oeffnen(QStringLiteral("Zahn=14"));
    ASSERT_TRUE(Dlg.tblZaJumZeil.Locate(QStringLiteral("Nummer"), QStringLiteral("20a"), {}));
    // The two texts differ only in the number of blanks: two between "Kasse" and "2" for the
    // record without the mark, one for the crown on 15 that has TeleskopPrivat 1.
    EXPECT_EQ(Dlg.tblZaJumZeil.FieldByName(QStringLiteral("KostenText")).AsString(), QStringLiteral("Kasse  2"));
    Dlg.tblPlanung.SetFilter(QStringLiteral("Zahn=15"));
    Dlg.tblPlanung.First();
    ASSERT_TRUE(Dlg.tblZaJumZeil.Locate(QStringLiteral("Nummer"), QStringLiteral("20a"), {}));
    EXPECT_EQ(Dlg.tblZaJumZeil.FieldByName(QStringLiteral("KostenText")).AsString(), QStringLiteral("Kasse 2"));
}

// The obligatory lines follow the record's telescope kind: a private
// telescope of kind 2 or 10 shows the telescope lines, any other kind the
// ordinary ones.
TEST_F(ToothPlanDialogTest, ThePrivateTelescopeKindsTwoAndTenShowTheTelescopeLines)
{
    // Like an ordinary line of the jumbo but with Teleskop 1. The ordinary counterpart in the
    // checks is 1022.
    Zeile("VozevaRaved", "GZSJumZeil.DB",
          {{"Jumbo", 101}, {"Liste", 1}, {"Nummer", "TEL1"}, {"Kostentraeger", 0}, {"FunAest", 0}, {"Anzahl", 1},
           {"JeZKQAM", 0}, {"KoTr", 1}, {"NotFlag", 0}, {"Teleskop", 1}, {"MaxMengeAuf", 0}});
    // 1 and 9 lie next to the two special kinds. They show that 2 and 10 are compared exactly and
    // not as a limit or a range.
    for (int Privat : {0, 1, 2, 9, 10}) {
        SCOPED_TRACE(Privat);
        PlanFelder(Satz14, {{"TeleskopPrivat", Privat}});
        TdlgZahnPlanung& Dlg = Oeffnen(QStringLiteral("Zahn=14"));
        const bool Teleskop = Privat == 2 || Privat == 10;
        EXPECT_EQ(Nummern(Dlg.tblJumZeil).contains(QStringLiteral("TEL1")), Teleskop);
        EXPECT_EQ(Nummern(Dlg.tblJumZeil).contains(QStringLiteral("1022")), !Teleskop);
    }
}

// A practice line hidden for the booking's customer or for everyone is left
// out of the practice lists; one hidden for another customer stays.
TEST_F(ToothPlanDialogTest, APracticeLineHiddenForThisCustomerOrEveryoneIsLeftOut)
{
    Session->tblBuchung.Edit();
    Session->tblBuchung.FieldByName(QStringLiteral("Kunden-Nr")).SetAsString(QStringLiteral("K9"));
    Session->tblBuchung.Post();
    TdlgZahnPlanung& Vorher = Oeffnen(QStringLiteral("Zahn=14"));
    ASSERT_TRUE(Vorher.tblZaJumZeil.Locate(QStringLiteral("Nummer"), QStringLiteral("20a"), {}));
    // A hidden line is recorded by its "Counter". The value is copied now, as the next dialog
    // replaces the one Vorher refers to.
    const int Counter = Vorher.tblZaJumZeil.FieldByName(QStringLiteral("Counter")).AsInteger();
    const struct {
        const char* Name;
        QVariant Fuer;
        bool Bleibt;
    } Faelle[] = {{"another customer", QStringLiteral("K8"), true},
                  {"this customer", QStringLiteral("K9"), false},
                  {"everyone", QVariant(), false}};
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        {
            // Removes the entry of the previous pass, since the entry for customer K9 would
            // otherwise still hide the line. The block closes the table before the next row is
            // written.
            auto T = Tabelle("Daruze", "ZAGZSAUSBLEND.DB", "");
            while (!T->IsEmpty())
                T->Delete();
        }
        // An entry names the record to hide and, if it is for one customer, that customer. Without
        // "Kunde" it is meant for everyone.
        QVariantMap Werte{{"Datei", 5}, {"Datensatz", Counter}};
        if (F.Fuer.isValid())
            Werte.insert(QStringLiteral("Kunde"), F.Fuer);
        Zeile("Daruze", "ZAGZSAUSBLEND.DB", Werte);
        // The entry was written through another table object, so the shared table is read again
        // before the dialog looks up what is hidden.
        GzsDB->tblZaAusblend.Refresh();
        TdlgZahnPlanung& Dlg = Oeffnen(QStringLiteral("Zahn=14"));
        EXPECT_EQ(Nummern(Dlg.tblZaJumZeil).contains(QStringLiteral("20a")), F.Bleibt);
    }
}

TEST_F(ToothPlanDialogTest, CellColoursMarkHiddenTitlePrivateAndOwnFactorLines)
{
    // A title line, marked by list 99, with cost bearer 3. The one row serves the checks of the
    // title colour, of the title's name and of the private cost text.
    Zeile("VozevaRaved", "GZSJumZeil.DB",
          {{"Jumbo", 101}, {"Liste", 99}, {"Nummer", "T01"}, {"Kostentraeger", 3}, {"FunAest", 0}, {"Anzahl", 1},
           {"JeZKQAM", 0}, {"KoTr", 1}, {"NotFlag", 0}, {"Teleskop", 0}, {"MaxMengeAuf", 0}});
    Zeile("Daruze", "ZaGZSJumZeil.db",
          {{"Jumbo", 101}, {"Liste", 0}, {"Nummer", "2197"}, {"Kostentraeger", 2}, {"FunAest", 0}, {"Anzahl", 1},
           {"JeZKQAM", 0}, {"KoTr", 1}, {"NotFlag", 0}, {"Teleskop", 0}, {"Faktor", 2.3}, {"MaxMengeAuf", 0}});
    // The line 1/1022 (Counter 1013) hidden for every customer.
    Zeile("VozevaRaved", "GZSAUSBLEND.DB", {{"Datei", 4}, {"Datensatz", 1013}});
    GzsDB->tblAusblend.Refresh();
    TdlgZahnPlanung& Dlg = Oeffnen(QStringLiteral("Zahn=14"));

    struct Farben {
        TColor Font = clWindowText, Brush = clWindow;
        bool Bold = false;
    };
    // Moves the table to the wanted line before it calls the grid's colour handler. The table
    // stays there, and the checks that read a field right after a call rely on that; changing
    // their order would read another line.
    auto Zelle = [](TDBGrid& G, TTable& T, const char* Nummer, const char* Feld, bool Highlight) {
        Farben F;
        EXPECT_TRUE(T.Locate(QStringLiteral("Nummer"), QLatin1String(Nummer), {})) << Nummer;
        G.OnCalcCellColors(&G, &T.FieldByName(QLatin1String(Feld)), Highlight, F.Font, F.Brush, F.Bold);
        return F;
    };
    // Hidden laboratory line: grey name, marked with "*".
    EXPECT_EQ(Zelle(*Dlg.wwDBGrid2, Dlg.tblJumZeil, "1022", "Bezeichnung", false).Font, clGrayText);
    EXPECT_TRUE(Dlg.tblJumZeil.FieldByName(QStringLiteral("Bezeichnung")).AsString().startsWith(QLatin1Char('*')));
    EXPECT_EQ(Zelle(*Dlg.wwDBGrid2, Dlg.tblJumZeil, "1022", "Nummer", false).Font, clBlack);
    // Title line (list 99): red number, white when highlighted; its name is the title's.
    EXPECT_EQ(Zelle(*Dlg.wwDBGrid2, Dlg.tblJumZeil, "T01", "Nummer", false).Font, clRed);
    EXPECT_EQ(Zelle(*Dlg.wwDBGrid2, Dlg.tblJumZeil, "T01", "Nummer", true).Font, clWhite);
    EXPECT_EQ(Dlg.tblJumZeil.FieldByName(QStringLiteral("Bezeichnung")).AsString(),
              QStringLiteral("Vollkrone komplett"));
    // Private cost bearer: red cost text.
    EXPECT_EQ(Zelle(*Dlg.wwDBGrid2, Dlg.tblJumZeil, "T01", "KostenText", false).Font, clRed);
    EXPECT_EQ(Zelle(*Dlg.wwDBGrid2, Dlg.tblJumZeil, "1022", "KostenText", false).Font, clBlack);
    // Practice line with its own factor: red and bold; a line without: black.
    const Farben Eigen = Zelle(*Dlg.wwDBGrid3, Dlg.tblZaJumZeil, "2197", "Faktor", false);
    EXPECT_EQ(Eigen.Font, clRed);
    EXPECT_TRUE(Eigen.Bold);
    // The factor is shown with four decimals and a comma, so 2.3 reads "2,3000".
    EXPECT_EQ(Dlg.tblZaJumZeil.FieldByName(QStringLiteral("Faktor")).DisplayText(), QStringLiteral("2,3000"));
    const Farben Ohne = Zelle(*Dlg.wwDBGrid3, Dlg.tblZaJumZeil, "20a", "Faktor", false);
    EXPECT_EQ(Ohne.Font, clBlack);
    EXPECT_FALSE(Ohne.Bold);
    // The highlight goes before the red of a private cost bearer, since red would be hard to read
    // on the selected row.
    EXPECT_EQ(Zelle(*Dlg.wwDBGrid3, Dlg.tblZaJumZeil, "2197", "KostenText", true).Font, clWhite);
    // Choice list: the same number and name rules.
    EXPECT_EQ(Zelle(*Dlg.grdWahl, Dlg.tblWahl, "0012", "Nummer", false).Font, clBlack);
}

TEST_F(ToothPlanDialogTest, HelpContextHeightsAndTheDetailsPanel)
{
    // Two runs of the same dialog, first for the whole plan and then for one tooth. Title and
    // details panel are set by hand between them, and FormActivate has to adapt the help context,
    // the button and the heights.
    TdlgZahnPlanung& Dlg = Oeffnen(QString());
    Dlg.setWindowTitle(QStringLiteral("Gesamte Planung"));
    Dlg.Panel1->setVisible(true);
    QTimer::singleShot(0, &Dlg, [&] {
        Dlg.FormActivate();
        EXPECT_EQ(int(Dlg.HelpContext), 19);
        EXPECT_TRUE(Dlg.btnBeleg->isVisible());
        // The panel takes the height the form has left above 362, so a form 800 high gives a panel
        // of 438.
        EXPECT_EQ(Dlg.Panel1->height(), Dlg.height() - 362);
        // The details are shown for the list that has the focus, here the laboratory lines on
        // their first record.
        Dlg.wwDBGrid2->setFocus();
        Dlg.tblJumZeil.First();
        Dlg.DetailsZeigen(Dlg.tblJumZeil, 0);
        EXPECT_FALSE(Dlg.Memo1->toPlainText().isEmpty());
        const QString Folder = BilderOrdner();
        QDir().mkpath(Folder);
        EXPECT_TRUE(Dlg.grab().save(Folder + QStringLiteral("/zahnplanung_gesamt.png")));
        Dlg.SpeedButton1Click();
    });
    Dlg.Execute();

    Dlg.setWindowTitle(QStringLiteral("Planung auf Zahn [14]"));
    Dlg.Panel1->setVisible(false);
    QTimer::singleShot(0, &Dlg, [&] {
        Dlg.FormActivate();
        EXPECT_EQ(int(Dlg.HelpContext), 25);
        // With the details panel hidden the form has a fixed height and does not keep that of the
        // first run.
        EXPECT_EQ(Dlg.height(), 574);
        EXPECT_FALSE(Dlg.btnBeleg->isVisible());
        Dlg.SpeedButton1Click();
    });
    Dlg.Execute();
}

TEST_F(ToothPlanDialogTest, TheOptionalPositionsCaseHidesThePracticeFunctionListAndAsksByKind)
{
    // The window object is kept here, unlike in Oeffnen, because the checks use its own methods to
    // ask for lines, to run and to drop the filter.
    auto Fenster = std::make_unique<TZahnPlanungFenster>(std::make_unique<TdlgZahnPlanung>(*Session));
    TZahnPlanungVorgaben V;
    V.Filter = QStringLiteral("Zahn>=14 and Zahn <=14");
    V.PraxisSichtbar = true;
    V.Caption = QStringLiteral("Bitte wählen Sie die Zusatzleistungen");
    Fenster->Vorbereiten(V);
    TdlgZahnPlanung& Dlg = *Fenster->Dialog;
    // Asks whether the control would be visible if the dialog were, so it works before the dialog
    // has been shown.
    EXPECT_TRUE(Dlg.grdZaWahl->isVisibleTo(&Dlg));
    EXPECT_FALSE(Dlg.grdZaFun->isVisibleTo(&Dlg));
    EXPECT_FALSE(Dlg.btnZaFunktion->isVisibleTo(&Dlg));
    EXPECT_FALSE(Dlg.Panel1->isVisibleTo(&Dlg));
    // The first two flags are the sides, laboratory and practice, the others the kinds of line. A
    // side that is switched on must have a line of a kind that is asked for; the jumbo has no
    // practice choice line, hence the false in the third check.
    EXPECT_TRUE(Fenster->AuswahlVorhanden({true, false, true, false, false}));   // laboratory choice line
    EXPECT_TRUE(Fenster->AuswahlVorhanden({false, true, false, true, false}));   // practice function line
    EXPECT_FALSE(Fenster->AuswahlVorhanden({false, true, true, false, false}));  // no practice choice line
    EXPECT_FALSE(Fenster->AuswahlVorhanden({false, false, true, true, true}));   // neither side costed
    QTimer::singleShot(0, &Dlg, [&] {
        const QString Folder = BilderOrdner();
        QDir().mkpath(Folder);
        EXPECT_TRUE(Dlg.grab().save(Folder + QStringLiteral("/zahnplanung_zusatzleistungen.png")));
        Dlg.SpeedButton1Click();
    });
    // Leaving with "OK" but without a deletion counts as mrCancel for the caller.
    EXPECT_EQ(Fenster->ShowModal(), mrCancel);
    Fenster->FilterAus();
    EXPECT_FALSE(Dlg.tblPlanung.Filtered());
}

TEST_F(ToothPlanDialogTest, AfterAPlacementTheDialogOpensOnTheToothOnlyForALineKindTheBookingAsksFor)
{
    // Registers the dialog with the session, which then creates it by name as the program does.
    // The cast below gives null if another kind of dialog came back, and the test stops there.
    ZahnPlanungRegistrieren(*Session, nullptr);
    Session->ZahnPlanungDialog = Session->Dialoge.Erzeugen(QStringLiteral("TdlgZahnPlanung"));
    auto* Dlg = DialogFenster<TdlgZahnPlanung>(*Session->ZahnPlanungDialog);
    ASSERT_NE(Dlg, nullptr);
    // The laboratory is always asked for and aesthetics never, so that only the choice lines and
    // the function lines vary between the two halves.
    auto Schalter = [&](bool Wahlpos, bool Funktion) {
        Session->tblBuchung.Edit();
        Session->tblBuchung.FieldByName(QStringLiteral("Labor")).SetAsBoolean(true);
        Session->tblBuchung.FieldByName(QStringLiteral("Wahlpos")).SetAsBoolean(Wahlpos);
        Session->tblBuchung.FieldByName(QStringLiteral("Funktion")).SetAsBoolean(Funktion);
        Session->tblBuchung.FieldByName(QStringLiteral("Aest")).SetAsBoolean(false);
        Session->tblBuchung.Post();
    };
    Settings.PlanFunAest = 1;
    ASSERT_TRUE(Session->tblPlanung.Locate(QStringLiteral("Zahn"), 15, {}));

    // The choice line 1/0012 of the crown on 15: the dialog shows that crown alone.
    Schalter(true, false);
    QString Titel;
    QStringList Zaehne;
    // Queued before the call, which blocks while the dialog is open. Title and teeth are copied
    // out because the filter is gone once the call returns.
    QTimer::singleShot(0, Dlg, [&] {
        Titel = Dlg->windowTitle();
        for (Dlg->tblPlanung.First(); !Dlg->tblPlanung.Eof(); Dlg->tblPlanung.Next())
            Zaehne << Dlg->tblPlanung.FieldByName(QStringLiteral("ZahnNr")).AsString();
        Dlg->SpeedButton1Click();
    });
    Session->ZusatzleistungenWaehlen(15, 15, 101);
    EXPECT_EQ(Titel, QStringLiteral("Bitte wählen Sie die Zusatzleistungen"));
    EXPECT_EQ(Zaehne, QStringList{"15"});
    // The log holds one entry per dialog opened. The same single entry at the end of the test
    // proves that the second call opened none.
    EXPECT_EQ(Session->Dialoge.Aufrufe, QStringList{"TdlgZahnPlanung"});
    EXPECT_FALSE(Dlg->tblPlanung.Filtered());

    // Function asked for, but the crown on 15 carries no function flag: no dialog.
    Schalter(false, true);
    ASSERT_TRUE(Session->tblPlanung.Locate(QStringLiteral("Zahn"), 15, {}));
    bool Gezeigt = false;
    // If the dialog came up after all, this would close it, so the test fails instead of hanging
    // in a modal loop.
    QTimer::singleShot(0, Dlg, [&] {
        Gezeigt = Dlg->isVisible();
        if (Gezeigt)
            Dlg->SpeedButton1Click();
    });
    Session->ZusatzleistungenWaehlen(15, 15, 101);
    // No dialog ran, so no event loop has fired the timer yet. It has to run here, while the
    // variable it writes to still exists.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Gezeigt);
    EXPECT_EQ(Session->Dialoge.Aufrufe, QStringList{"TdlgZahnPlanung"});
}

namespace {
// "Faktor" of the practice lines is shown whole at the dialog's size: the
// column lies inside the grid, and its title and the widest factor, bold as
// a line's own factor is drawn, fit the column.
TEST_F(ToothPlanDialogTest, ThePracticeLinesShowTheFactorColumnWhole)
{
    TdlgZahnPlanung& Dlg = Oeffnen(QStringLiteral("Zahn=14"));
    Dlg.show();
    // Lets the layout finish, as the column and viewport widths are compared next.
    QCoreApplication::processEvents();
    TDBGrid& G = *Dlg.wwDBGrid3;
    // Looked up by the title the user sees. The local name hides the helper of the same name,
    // which searches by field.
    int Spalte = -1;
    for (int C = 0; C < G.model()->columnCount(); ++C)
        if (G.model()->headerData(C, Qt::Horizontal).toString() == QStringLiteral("Faktor"))
            Spalte = C;
    ASSERT_GE(Spalte, 0);
    // The column's right edge, its position plus its width, may not lie beyond the visible part of
    // the grid.
    EXPECT_LE(G.columnViewportPosition(Spalte) + G.columnWidth(Spalte), G.viewport()->width());
    QFont Fett = G.font();
    // Bold text is the wider case, so a factor that fits in bold fits in the normal font too.
    Fett.setBold(true);
    const QFontMetrics M(Fett);
    for (const QString& Text : {QStringLiteral("Faktor"), QStringLiteral("99,9999")})
        EXPECT_LE(M.horizontalAdvance(Text) + 4, G.columnWidth(Spalte)) << Text.toStdString();
}
}  // namespace
