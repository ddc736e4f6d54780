// Code entry on the tab "Zahnkreuz" of the plan screen, driven with the
// focus moves and keys a user makes: typed codes become plan records, the
// pick list's double click writes without waking the cells' change
// handlers, the menu shows the captions of its cell, and a rendering of the
// tab after typing is saved for review.
#include "tests/programsupport/PlanScreenFixture.h"

#include "core/TGzsDB.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/PlanZahnkreuz.h"
#include "plan/TfrmGzs.h"
#include "tests/plan/ZahnkreuzKatalog.h"
#include "tests/support/MsgScript.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

namespace {
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

class ZahnkreuzEingabeFormTest : public PlanScreenTest {
protected:
    void SetUp() override
    {
        PlanScreenTest::SetUp();
        Settings.DatenPfad = DataDir();
        SetParam(H->tblParam2, "BefundVorgabe", 0);
        ZahnkreuzKatalogAnlegen();
        KatalogZeile(S("Daruze"), S("GZSTRANSLATE.DB"),
                     {{S("Counter"), 9304}, {S("Planung"), S("ZKBF")}, {S("Export"), S("qx")},
                      {S("JumboCounterRef"), 9211}, {S("AufBefund"), 1}});
        int Jumbo = 9400;
        for (int Symbol : {9102, 9103, 9104, 9111, 9112}) {
            Felder Werte{{S("Counter"), ++Jumbo}, {S("JumSym"), Symbol}, {S("Kostentraeger"), 0},
                         {S("Bezeichnung"), S("Jumbo %1").arg(Symbol)}};
            for (int Q = 1; Q <= 4; ++Q)
                for (int N = 1; N <= 8; ++N)
                    Werte << std::pair{QStringLiteral("KpZahn%1").arg(Q * 10 + N), QVariant(true)};
            JumboZeileAnhaengen(S("VozevaRaved"), S("GZSJumbo.DB"), {}, Werte);
        }
        for (TTable* T : std::initializer_list<TTable*>{&GzsDB->tblGruppe, &GzsDB->tblJumSymb, &GzsDB->tblJumbo})
            T->Refresh();
        CreateForm();
        Form->Sitzung->Dialoge.Registrieren(S("TdlgJumboAuswahl"), [] { return std::make_unique<TSkriptDialog>(mrCancel); });
        Form->Sitzung->Dialoge.Registrieren(S("TdlgZahnPlanung"), [] { return std::make_unique<TSkriptDialog>(mrCancel); });
        Buchung = AppendFormBooking(S("Zahnkreuz"), S("Brücke"));
        Form->resize(1000, 740);
        Form->show();
        Form->PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnkreuz));
        QCoreApplication::processEvents();
    }
    T_DBEdit& Zelle(const char* Name) { return *Form->ZKZellen.at(S(Name)); }
    // Clicks into the cell, types, and leaves it for the next cell.
    void Tippen(const char* Name, const char* Text, const char* Weiter)
    {
        T_DBEdit& E = Zelle(Name);
        E.setFocus();
        QCoreApplication::processEvents();
        E.selectAll();
        QTest::keyClicks(&E, S(Text));
        Zelle(Weiter).setFocus();
        QCoreApplication::processEvents();
    }
    QStringList Saetze(int Stufe)
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSPlanung.db"));
        T.SetIndexName(S("Zahnkreuz."));
        T.Open();
        T.SetRange({Buchung, Stufe}, {Buchung, Stufe});
        QStringList L;
        for (T.First(); !T.Eof(); T.Next())
            L << QStringLiteral("%1:%2").arg(T.FieldByName(S("Zahn")).AsInteger()).arg(T.FieldByName(S("Planung")).AsInteger());
        return L;
    }
    int Buchung = 0;
};

TEST_F(ZahnkreuzEingabeFormTest, TypedCodesOnBothJawsBecomePlanRecordsAndTheTabIsSavedForReview)
{
    // A bridge 14 to 16 on the upper jaw, findings beside it.
    Tippen("edZK441", "zkm", "edZK451");   // typed in small letters: completed to the catalogue's code
    Tippen("edZK451", "ZKT", "edZK461");
    Tippen("edZK461", "ZKM", "edZK14B");
    Tippen("edZK14B", "QX", "edZK15B");     // turned into small letters as typed
    ExpectNothingAsked();
    EXPECT_EQ(Zelle("edZK441").text(), "ZKM");
    EXPECT_EQ(Zelle("edZK14B").text(), "qx");
    EXPECT_EQ(Zelle("edZK141").text(), "M");  // the practice code above it
    QTest::mouseClick(Form->btnZKOK, Qt::LeftButton);
    QCoreApplication::processEvents();
    Tippen("edZK431", "ZKB", "edZK421");
    Tippen("edZK421", "ZKT", "edZK411");
    Tippen("edZK411", "ZKB", "edZK13B");
    Tippen("edZK13B", "qx", "edZK12B");
    ExpectNothingAsked();
    EXPECT_EQ(Saetze(1), QStringList({"14:9104", "15:9103", "16:9104", "41:9102", "42:9103", "43:9102"}));
    EXPECT_EQ(Saetze(0), QStringList({"14:9111", "43:9111"}));
    EXPECT_EQ(Zelle("edZK131").text(), "B");

    const QString Ordner = QCoreApplication::applicationDirPath() + S("/plan_screens");
    QDir().mkpath(Ordner);
    QWidget* Seite = Form->PageControl1->widget(int(TPlanSeite::tshZahnkreuz));
    EXPECT_TRUE(Seite->grab().save(Ordner + S("/zahnkreuz_eingabe.png")));
}

// A code typed into a cell and the screen closed at once, by its close box,
// which takes no focus: the code is placed as leaving the cell places it,
// and the close asks about the changed plan ("Abbrechen" keeps the screen).
TEST_F(ZahnkreuzEingabeFormTest, ACodeTypedAndTheScreenClosedAtOnceIsPlacedAndAskedFor)
{
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    T_DBEdit& E = Zelle("edZK441");
    E.setFocus();
    QCoreApplication::processEvents();
    QTest::keyClicks(&E, S("ZKM"));
    ExpectQuestion(S("Cancel"), S("Sollen die Änderungen noch gespeichert werden ?"));
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Saetze(1), QStringList{S("14:9104")});
    EXPECT_TRUE(MsgTexts().join(S("|")).contains(S("Sollen die Änderungen noch gespeichert werden ?")))
        << MsgTexts().join(S("|")).toStdString();
}

// In a plan cell Up and Down walk the codes that begin with what was typed
// and stop at the last of them; Enter goes on to the next cell. In a
// findings cell Enter goes on and Shift+Enter back.
// A practice cell shows a calculated field. A code typed there was written
// into that field on every way out of the cell, which the engine refused:
// Tab, Esc, another tab and the close box each showed the refusal and put
// the focus back, so the screen could not be left at all. Each way out now
// places the code as leaving the cell does, with the laboratory code behind
// it, and asks nothing more than the screen's own save question.
TEST_F(ZahnkreuzEingabeFormTest, ACodeTypedIntoThePracticeRowIsPlacedOnEveryWayOutOfTheCell)
{
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    const struct {
        const char* Weg;
        std::function<void()> Verlassen;
    } Wege[] = {
        {"Tab", [this] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }},
        {"Esc",
         [this] {
             ExpectQuestion(S("Cancel"), S("Sollen die Änderungen noch gespeichert werden ?"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         }},
        {"close box",
         [this] {
             ExpectQuestion(S("Cancel"), S("Sollen die Änderungen noch gespeichert werden ?"));
             EXPECT_FALSE(Form->close());
         }},
    };
    for (const auto& W : Wege) {
        SCOPED_TRACE(W.Weg);
        TestResponder().Reset();
        Form->PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnkreuz));
        QCoreApplication::processEvents();
        T_DBEdit& E = Zelle("edZK151");
        E.setFocus();
        QCoreApplication::processEvents();
        E.selectAll();
        QTest::keyClicks(&E, S("m"));   // turned into a capital as typed
        EXPECT_EQ(E.text(), S("M"));
        W.Verlassen();
        QCoreApplication::processEvents();
        for (const QString& Text : MsgTexts())
            EXPECT_TRUE(Text.startsWith(S("Sollen die Änderungen"))) << Text.toStdString();
        EXPECT_TRUE(Form->isVisible());
        EXPECT_EQ(Form->Sitzung->tblZahnkreuz.FieldByName(S("151")).AsString(), S("ZKM"));
        EXPECT_EQ(Saetze(1), QStringList{S("15:9104")});
        EXPECT_EQ(Zelle("edZK151").text(), S("M"));
    }
}

// A practice code nobody knows is refused with one message and the cell gets
// its code back; emptying the cell takes the planning away. Neither leaves a
// refusal behind for the next way out.
TEST_F(ZahnkreuzEingabeFormTest, APracticeCellRefusesAnUnknownCodeOnceAndAnEmptiedCellRemovesItsPlanning)
{
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Tippen("edZK151", "M", "edZK161");
    ASSERT_EQ(Saetze(1), QStringList{S("15:9104")});
    ExpectNothingAsked();

    ExpectQuestion(S("OK"), S("Praxis-Planung nicht gefunden: Q9"));
    Tippen("edZK151", "Q9", "edZK161");
    EXPECT_EQ(MsgTexts(), QStringList{S("Praxis-Planung nicht gefunden: Q9")});
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(&Zelle("edZK151")));
    EXPECT_EQ(Zelle("edZK151").text(), S("M"));
    EXPECT_EQ(Form->Sitzung->tblZahnkreuz.FieldByName(S("151")).AsString(), S("ZKM"));
    QTest::keyClick(&Zelle("edZK151"), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(MsgTexts().size(), 1);

    TestResponder().Reset();
    T_DBEdit& E = Zelle("edZK151");
    E.setFocus();
    QCoreApplication::processEvents();
    E.selectAll();
    QTest::keyClick(&E, Qt::Key_Delete);
    QTest::keyClick(&E, Qt::Key_Tab);
    QCoreApplication::processEvents();
    ExpectNothingAsked();
    EXPECT_EQ(Form->Sitzung->tblZahnkreuz.FieldByName(S("151")).AsString(), QString());
    EXPECT_EQ(Saetze(1), QStringList());
    EXPECT_EQ(E.text(), QString());
}

TEST_F(ZahnkreuzEingabeFormTest, UpDownWalkTheMatchingCodesAndEnterMovesBetweenTheCells)
{
    TTable& Liste = Form->Sitzung->tblJumSymZK;
    const auto Code = [&Liste] { return Liste.FieldByName(S("Planung")).AsString(); };
    T_DBEdit& Plan = Zelle("edZK441");
    Plan.setFocus();
    QCoreApplication::processEvents();
    QTest::keyClicks(&Plan, S("ZKM"));
    ASSERT_EQ(Code(), S("ZKM"));
    const struct {
        Qt::Key Taste;
        const char* Danach;
    } Schritte[] = {{Qt::Key_Down, "ZKMOD"}, {Qt::Key_Down, "ZKMOD"}, {Qt::Key_Up, "ZKM"}};
    for (const auto& Schritt : Schritte) {
        QTest::keyClick(&Plan, Schritt.Taste);
        EXPECT_EQ(Code(), S(Schritt.Danach));
        EXPECT_TRUE(Plan.hasFocus());
    }
    EXPECT_EQ(Plan.text(), S("ZKM"));
    QTest::keyClick(&Plan, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Plan.hasFocus());
    EXPECT_TRUE(QApplication::focusWidget() && QApplication::focusWidget()->objectName().startsWith(S("edZK")));

    T_DBEdit& Befund = Zelle("edZK15B");
    Befund.setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(&Befund, Qt::Key_Return, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    QWidget* Zurueck = QApplication::focusWidget();
    ASSERT_NE(Zurueck, static_cast<QWidget*>(&Befund));
    QTest::keyClick(Zurueck, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(&Befund));
}

TEST_F(ZahnkreuzEingabeFormTest, TheDoubleClickWritesWithoutTheCellsChangeHandlersAndTheCellIsMarked)
{
    Zelle("edZK451").setFocus();
    QCoreApplication::processEvents();
    Form->grdPlanungen->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(Form->Sitzung->Anzeige.Zahnkreuz.Markiert, "edZK451");
    EXPECT_NE(Zelle("edZK451").palette().color(QPalette::Base), Zelle("edZK461").palette().color(QPalette::Base));
    TTable& L = Form->Sitzung->tblJumSymZK;
    L.CancelRange();
    ASSERT_TRUE(L.FindKey({S("ZKT")}));
    QList<int> Modi;
    bool Laeuft = true;
    TPlanSitzung* Sitzung = Form->Sitzung.get();
    for (auto& [Name, Edit] : Form->ZKZellen)
        QObject::connect(Edit, &QLineEdit::textChanged, Edit, [&Modi, &Laeuft, Sitzung] {
            if (Laeuft)
                Modi << Sitzung->ZahnkreuzSchreibModus;
        });
    QTest::keyClick(Form->grdPlanungen, Qt::Key_Return);
    Laeuft = false;
    QCoreApplication::processEvents();
    EXPECT_FALSE(Modi.isEmpty());
    EXPECT_FALSE(Modi.contains(0)) << Modi.size();
    EXPECT_EQ(Zelle("edZK451").text(), "ZKT");
    EXPECT_EQ(Saetze(1), QStringList({"15:9103"}));
    ExpectNothingAsked();
}

// A double click on a row of the findings list fills the findings cell used
// last and places that finding on the tooth's findings level, as typing the
// code and leaving the cell would.
TEST_F(ZahnkreuzEingabeFormTest, ADoubleClickInTheFindingsListPlacesTheFindingOnTheLastCellsTooth)
{
    Zelle("edZK14B").setFocus();
    QCoreApplication::processEvents();
    TDBGrid* Liste = Form->grdBefund;
    Liste->setFocus();
    QCoreApplication::processEvents();
    QModelIndex Zeile;
    for (int R = 0; R < Liste->model()->rowCount() && !Zeile.isValid(); ++R)
        if (Liste->model()->index(R, 0).data().toString() == QLatin1String("qx"))
            Zeile = Liste->model()->index(R, 0);
    ASSERT_TRUE(Zeile.isValid());
    Liste->scrollTo(Zeile);
    const QPoint Punkt = Liste->visualRect(Zeile).center();
    QTest::mouseClick(Liste->viewport(), Qt::LeftButton, {}, Punkt);
    QTest::mouseDClick(Liste->viewport(), Qt::LeftButton, {}, Punkt);
    QCoreApplication::processEvents();

    EXPECT_EQ(Zelle("edZK14B").text(), "qx");
    EXPECT_EQ(Saetze(0), QStringList({"14:9111"}));
    ExpectNothingAsked();
}

TEST_F(ZahnkreuzEingabeFormTest, TheMenuShowsTheCaptionsOfItsCell)
{
    auto Text = [this](const char* Name) {
        for (QAction* A : Form->puZahnkreuz->actions())
            if (A->objectName() == QLatin1String(Name))
                return A;
        return static_cast<QAction*>(nullptr);
    };
    Form->Sitzung->puZahnkreuzPopup(S("edZK14B"));
    EXPECT_EQ(Text("puZKZahnSymboleLoeschen")->text(), "Befund des Zahnes löschen");
    EXPECT_EQ(Text("puZKZahnSymboleLoeschen")->property("HelpContext").toInt(), 33);
    EXPECT_EQ(Text("puZKSymboleLoeschen")->text(), "Gesamten Befund löschen");
    EXPECT_EQ(Text("puZKSymboleLoeschen")->property("HelpContext").toInt(), 35);
    Form->Sitzung->puZahnkreuzPopup(S("st14"));
    EXPECT_EQ(Text("puZKZahnSymboleLoeschen")->text(), "Planung des Zahnes löschen");
    EXPECT_FALSE(Text("puZKZahnSymboleLoeschen")->isEnabled());
    EXPECT_FALSE(Text("puZKZahnLoeschen")->isEnabled());
    EXPECT_FALSE(Text("puZKAbrechnung")->isVisible());
    QStringList Reihe;
    for (QAction* A : Form->puZahnkreuz->actions())
        Reihe << (A->isSeparator() ? S("-") : A->text());
    EXPECT_EQ(Reihe, QStringList({"Zahnkreuz neu aufbauen", "-", "Planung des Zahnes löschen", "Gesamte Planung löschen",
                                  "-", "Gesamten Zahn löschen", "Gesamtes Zahnkreuz löschen", "-",
                                  "Kalkulation anzeigen"}));
}
}  // namespace
