// The tab "Zahnkreuz" on the plan screen: its cells, their bindings after a
// jaw switch, the cells' change notices during a rebuild, the findings list,
// and renderings of the tab for review.
#include "tests/programsupport/PlanScreenFixture.h"

#include "lib/jximports/controls/JXImage.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/PlanCursor.h"
#include "plan/PlanZahnkreuz.h"
#include "plan/TfrmGzs.h"
#include "tests/plan/ZahnkreuzKatalog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"

namespace {
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

class ZahnkreuzFormTest : public PlanScreenTest {
protected:
    void SetUp() override
    {
        PlanScreenTest::SetUp();
        Settings.DatenPfad = DataDir();
        SetParam(H->tblParam2, "BefundVorgabe", 0);
        ZahnkreuzKatalogAnlegen();
        CreateForm();
        Buchung = AppendFormBooking(S("Zahnkreuz"), S("Krone"));
        PlanSaetzeEinfuegen(Buchung, {{1, 18, 9101, 0, 9001},
                                      {1, 18, 9102, 0, 9001},
                                      {1, 13, 9103, 0, 9001},
                                      {1, 1, 9106, 0, 9002},
                                      {1, 48, 9104, 0, 9001},
                                      {1, 35, 9105, 0, 9001},
                                      {1, -1, 9112, 0, 9002},
                                      {2, 13, 9101, 0, 9001},
                                      {2, 46, 9102, 0, 9001},
                                      {0, 48, 9111, 9210, 15},
                                      {0, 18, 9111, 9212, 15},
                                      {0, 1, 9111, 0, 15}});
        Form->Sitzung->tblPlanung.Refresh();
    }
    T_DBEdit& Zelle(const char* Name) { return *Form->ZKZellen.at(S(Name)); }
    void Zeigen()
    {
        Form->resize(1000, 740);
        Form->show();
        Form->PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnkreuz));
        QCoreApplication::processEvents();
    }
    void Speichern(const char* Name)
    {
        QCoreApplication::processEvents();
        const QString Ordner = QCoreApplication::applicationDirPath() + S("/plan_screens");
        QDir().mkpath(Ordner);
        QWidget* Seite = Form->PageControl1->widget(int(TPlanSeite::tshZahnkreuz));
        EXPECT_TRUE(Seite->grab().save(Ordner + QLatin1Char('/') + S(Name)));
    }
    void EbeneSetzenForm(int Ebene)
    {
        TTable& B = Form->Sitzung->tblBuchung;
        if (B.State() != dsEdit)
            B.Edit();
        B.FieldByName(S("PlanungNr")).SetAsInteger(Ebene);
        B.Post();
    }
    int Buchung = 0;
};

TEST_F(ZahnkreuzFormTest, TheCellsFollowTheJawShown)
{
    Zeigen();
    for (const TZKZelle& Z : ZahnkreuzZellen()) {
        QWidget* W = Z.Art == TZKZellenArt::Zahnnummer ? static_cast<QWidget*>(Form->ZKZahnnummern.at(Z.Name))
                                                       : Form->ZKZellen.at(Z.Name);
        EXPECT_EQ(W->geometry(), QRect(Z.Left, Z.Top, ZKZellenBreite, ZKZellenHoehe)) << Z.Name.toStdString();
    }
    EXPECT_EQ(Zelle("edZK481").font().family(), "UNIFONT");
    EXPECT_FALSE(Zelle("edZK481").hasFrame());
    EXPECT_EQ(Form->lblPlan->text(), "RV");
    EXPECT_TRUE(Form->btnZKOK->isVisible());
    EXPECT_FALSE(Form->btnZKUK->isVisible());
    EXPECT_EQ(Zelle("edZK481").DataField(), "181");
    EXPECT_EQ(Zelle("edZK481").text(), "ZKK");
    EXPECT_EQ(Zelle("edZK482").text(), "ZKB");
    EXPECT_EQ(Zelle("edZK181").text(), "K");   // practice code above it
    EXPECT_EQ(Zelle("edZK18B").text(), "#");
    EXPECT_EQ(Zelle("edZKUK1").text(), "ZKOK");
    EXPECT_EQ(Zelle("edZKOK1").text(), "ZKOK");
    EXPECT_EQ(Zelle("edZKOKB").text(), "e+");
    EXPECT_EQ(Form->ZKZahnnummern.at(S("st18"))->text(), "18");

    QTest::mouseClick(Form->btnZKOK, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Form->btnZKOK->isVisible());
    EXPECT_TRUE(Form->btnZKUK->isVisible());
    EXPECT_EQ(Zelle("edZK18B").DataField(), "48B");
    EXPECT_EQ(Zelle("edZK481").DataField(), "481");
    EXPECT_EQ(Zelle("edZK18B").text(), "kw");
    EXPECT_EQ(Zelle("edZK481").text(), "ZKM");
    EXPECT_EQ(Zelle("edZK181").text(), "M");
    EXPECT_EQ(Zelle("edZK351").text(), "ZKMO");
    EXPECT_EQ(Zelle("edZK251").text(), "MO");
    EXPECT_EQ(Zelle("edZKUK1").text(), "ZKVR");
    EXPECT_EQ(Zelle("edZKOKB").text(), "e+");
    EXPECT_EQ(Form->ZKZahnnummern.at(S("st18"))->text(), "48");
    EXPECT_TRUE(Form->Sitzung->Anzeige.Zahnkreuz.ImgZsUnten);

    QTest::mouseClick(Form->btnZKUK, Qt::LeftButton);
    EXPECT_EQ(Zelle("edZK18B").DataField(), "18B");
    EXPECT_EQ(Form->ImgZs->VertScrollBar.Position(), 0);
    EXPECT_FALSE(Form->Sitzung->Anzeige.Zahnkreuz.ImgZsUnten);
}

TEST_F(ZahnkreuzFormTest, NoCellChangeCountsAsTypingDuringARebuild)
{
    Zeigen();
    // Every text change of a cell while the program writes is recorded with
    // the write mode the cells' change handlers read.
    QList<int> Modi;
    bool Laeuft = false;
    for (auto& [Name, Edit] : Form->ZKZellen)
        QObject::connect(Edit, &QLineEdit::textChanged, Edit, [&] {
            if (Laeuft)
                Modi << Form->Sitzung->ZahnkreuzSchreibModus;
        });
    EbeneSetzenForm(2);
    Laeuft = true;
    Form->Sitzung->tshZahnkreuzEnter();
    Laeuft = false;
    EXPECT_FALSE(Modi.isEmpty());
    EXPECT_FALSE(Modi.contains(0)) << Modi.size();
    EXPECT_EQ(Form->lblPlan->text(), "1.TP");
    EXPECT_EQ(Zelle("edZK431").text(), "ZKK");
}

TEST_F(ZahnkreuzFormTest, TheFindingsListShowsTheJumboNameAndTheListsTheirColumns)
{
    Zeigen();
    EXPECT_EQ(Form->grdPlanungen->Model().columnCount(), 4);
    EXPECT_EQ(Form->grdPlanungen->Model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Praxis");
    EXPECT_EQ(Form->grdPlanungen->Model().headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "Gruppe");
    EXPECT_EQ(Form->grdBefund->Model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Labor");
    // The picture keeps its size right of the lists, which take the page's width.
    EXPECT_EQ(Form->ImgZs->size(), QSize(340, 333));
    EXPECT_EQ(Form->ImgZs->y(), 127);
    EXPECT_GT(Form->ImgZs->x(), Form->grdPlanungen->geometry().right());
    EXPECT_GE(Form->ImgZs->x(), 430);
    EXPECT_EQ(Form->ImgZs->ZoomFactor(), 92);
    EXPECT_FALSE(Form->btnAbrechnung->isVisible());
    EXPECT_EQ(Form->btnZKOK->statusTip(), "|Zum Unterkiefer");
    EXPECT_EQ(Form->sbxZahnkreuz->statusTip(), "|Die Sonderfunktionen erreichen Sie mit der rechten Maustaste");
}

// The descriptions used to be cut in columns a few characters wide while
// the lists had room to their right.
TEST_F(ZahnkreuzFormTest, TheCodeListsGiveTheirTextColumnsTheWholeWidthLeft)
{
    Zeigen();
    QCoreApplication::processEvents();
    for (TDBGrid* Gitter : {Form->grdPlanungen, Form->grdBefund}) {
        SCOPED_TRACE(Gitter->objectName().toStdString());
        const QHeaderView& Kopf = *Gitter->horizontalHeader();
        EXPECT_EQ(Kopf.length(), Gitter->viewport()->width());
        for (int Spalte = 2; Spalte < Gitter->Model().columnCount(); ++Spalte) {
            const QString Titel = Gitter->Model().headerData(Spalte, Qt::Horizontal, Qt::DisplayRole).toString();
            EXPECT_GT(Kopf.sectionSize(Spalte), Kopf.fontMetrics().horizontalAdvance(Titel) + 20) << Titel.toStdString();
        }
    }
}

// The tabs changed with Ctrl+Tab while the mouse rests over the page: the
// control under the mouse on the new page sent its status tip before the
// form heard of the change, and the refresh put the old tab back.
TEST_F(ZahnkreuzFormTest, ATabChosenWithTheMouseOverThePageStaysChosen)
{
    Zeigen();
    const QPoint Vorher = QCursor::pos();
    QTabWidget& Reiter = *Form->PageControl1;
    for (const QPoint Stelle : {QPoint(300, 300), QPoint(500, 450), QPoint(700, 600)}) {
        SCOPED_TRACE(Stelle.x());
        QCursor::setPos(Form->mapToGlobal(Stelle));
        Reiter.setFocus();
        QTest::keyClick(&Reiter, Qt::Key_Tab, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_NE(Reiter.currentIndex(), int(TPlanSeite::tshZahnkreuz));
        EXPECT_EQ(int(Form->Sitzung->Anzeige.AktiveSeite), Reiter.currentIndex());
        Reiter.setCurrentIndex(int(TPlanSeite::tshZahnkreuz));
        QCoreApplication::processEvents();
        EXPECT_EQ(Reiter.currentIndex(), int(TPlanSeite::tshZahnkreuz));
        EXPECT_EQ(Form->Sitzung->Anzeige.AktiveSeite, TPlanSeite::tshZahnkreuz);
    }
    QCursor::setPos(Vorher);
}

// The user clicks the tabs on the tab bar itself; the cross takes the focus
// into a findings cell on entering, and leaving the page leaves that cell.
class ZahnkreuzTabTest : public ZahnkreuzFormTest {
protected:
    void Klick(TPlanSeite Seite)
    {
        QTabBar* Leiste = Form->PageControl1->tabBar();
        QTest::mouseClick(Leiste, Qt::LeftButton, Qt::NoModifier, Leiste->tabRect(int(Seite)).center());
        QCoreApplication::processEvents();
    }
    int Ebene() { return Form->Sitzung->tblBuchung.FieldByName(S("PlanungNr")).AsInteger(); }
    // Tab bar, page shown and the session's tab name the same page.
    void Gezeigt(TPlanSeite Seite)
    {
        EXPECT_EQ(Form->PageControl1->tabBar()->currentIndex(), int(Seite));
        EXPECT_EQ(Form->PageControl1->ActivePageIndex(), int(Seite));
        EXPECT_TRUE(Form->PageControl1->widget(int(Seite))->isVisible());
        EXPECT_EQ(Form->Sitzung->Anzeige.AktiveSeite, Seite);
    }
};

TEST_F(ZahnkreuzTabTest, LeavingTheCrossByATabClickPutsAFindingsBookingBackOnItsLevel)
{
    EbeneSetzenForm(0);
    Form->resize(1000, 740);
    Form->show();
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Gezeigt(TPlanSeite::tshZahnschemaPhoto);

    Klick(TPlanSeite::tshZahnkreuz);
    Gezeigt(TPlanSeite::tshZahnkreuz);
    EXPECT_EQ(Ebene(), 1);
    EXPECT_EQ(Form->lblPlan->text(), "RV");
    EXPECT_TRUE(Zelle("edZK18B").hasFocus());
    EXPECT_TRUE(Form->btnBrimmet->isVisible());

    Klick(TPlanSeite::tshZahnschemaPhoto);
    EXPECT_EQ(Ebene(), 0);
    Gezeigt(TPlanSeite::tshZahnschemaPhoto);
    EXPECT_FALSE(Form->btnBrimmet->isVisible());
    EXPECT_TRUE(Form->btnNeuePlanung->isEnabled());

    // The cross tab is a change again, and so is leaving it.
    Klick(TPlanSeite::tshZahnkreuz);
    Gezeigt(TPlanSeite::tshZahnkreuz);
    EXPECT_EQ(Ebene(), 1);
    EXPECT_EQ(Form->btnBrimmet->text(), "&ZK-Archiv");
    Klick(TPlanSeite::tshZahnschemaPhoto);
    EXPECT_EQ(Ebene(), 0);

    // The first click on a launcher tab opens its window and returns.
    Form->Sitzung->Dialoge.Registrieren(S("TfrmParameter"), [] { return std::make_unique<TSkriptDialog>(mrCancel); });
    Klick(TPlanSeite::tshParameter);
    EXPECT_EQ(Form->Sitzung->Dialoge.Aufrufe, QStringList(S("TfrmParameter")));
    Gezeigt(TPlanSeite::tshZahnschemaPhoto);
    EXPECT_FALSE(Form->PageControl1->widget(int(TPlanSeite::tshParameter))->isVisible());
}

// The cross moves a findings booking to level 1 and back: the kind of work,
// cost bearer and pictures the booking holds are always those of the level
// it stands on, so what a save on the cross tab stores under level 1 is
// level 1's, and the findings level's own values come back on leaving. The
// 3D view's passing level 100 keeps no record and stays on level 1.
TEST_F(ZahnkreuzTabTest, EnteringAndLeavingTheCrossSwapsTheSupplementRecordsOfTheLevels)
{
    struct Fall {
        int Ebene;
        int EbeneDanach;
    };
    const Fall Faelle[] = {{0, 0}, {100, 1}};
    Form->resize(1000, 740);
    Form->show();
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    auto Zusatz = [this] {
        QStringList L;
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("BUCHZUS.DB"));
        T.SetIndexFieldNames(S("Buchungs-Nr;PlanungNr"));
        T.Open();
        T.SetRange({Buchung}, {Buchung});
        for (T.First(); !T.Eof(); T.Next())
            L << T.FieldByName(S("PlanungNr")).AsString() + S(":") + T.FieldByName(S("Arbeitsart")).AsString() +
                     S(":") + T.FieldByName(S("KoTr")).AsString() + S(":") + T.FieldByName(S("Photo1")).AsString();
        return L;
    };
    auto Feld = [this](const char* Name) { return Form->Sitzung->tblBuchung.FieldByName(S(Name)).AsString(); };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Ebene);
        Klick(TPlanSeite::tshZahnschemaPhoto);
        {
            TTable T;
            T.SetDatabaseName(S("Daruze"));
            T.SetTableName(S("BUCHZUS.DB"));
            T.Open();
            for (T.First(); !T.Eof();)
                T.Delete();
            T.Append();
            T.FieldByName(S("Buchungs-Nr")).SetAsInteger(Buchung);
            T.FieldByName(S("PlanungNr")).SetAsInteger(1);
            T.FieldByName(S("Arbeitsart")).SetAsString(S("Brücke"));
            T.FieldByName(S("KoTr")).SetAsInteger(2);
            T.Post();
        }
        {
            TTable& B = Form->Sitzung->tblBuchung;
            if (B.State() != dsEdit)
                B.Edit();
            B.FieldByName(S("PlanungNr")).SetAsInteger(F.Ebene);
            B.FieldByName(S("Arbeitsart")).SetAsString(S("Krone"));
            B.FieldByName(S("KoTr")).SetAsInteger(1);
            B.FieldByName(S("Photo1")).SetAsInteger(7);
            B.Post();
        }

        Klick(TPlanSeite::tshZahnkreuz);
        EXPECT_EQ(Ebene(), 1);
        EXPECT_EQ(Feld("Arbeitsart"), S("Brücke"));
        EXPECT_EQ(Feld("KoTr"), S("2"));
        EXPECT_EQ(Feld("Photo1"), QString());
        if (F.Ebene == 0)
            EXPECT_EQ(Zusatz(), (QStringList{S("0:Krone:1:7"), S("1:Brücke:2:")}));
        else
            EXPECT_EQ(Zusatz(), (QStringList{S("1:Brücke:2:")}));

        Klick(TPlanSeite::tshZahnschemaPhoto);
        EXPECT_EQ(Ebene(), F.EbeneDanach);
        if (F.Ebene == 0) {
            EXPECT_EQ(Feld("Arbeitsart"), S("Krone"));
            EXPECT_EQ(Feld("KoTr"), S("1"));
            EXPECT_EQ(Feld("Photo1"), S("7"));
            EXPECT_EQ(Zusatz(), (QStringList{S("0:Krone:1:7"), S("1:Brücke:2:")}));
        } else {
            EXPECT_EQ(Feld("Arbeitsart"), S("Brücke"));
        }
    }
}

// Entering the cross puts the focus into the findings cell on a findings
// level or when the cross is the start page for findings, else into the
// first plan cell.
TEST_F(ZahnkreuzTabTest, EnteringTheCrossFocusesTheFindingsCellOrTheFirstPlanCell)
{
    const struct {
        const char* Name;
        int Ebene, Startseite;
        const char* Zelle;
    } Faelle[] = {
        {"findings level", 0, 0, "edZK18B"},
        {"plan level", 1, 0, "edZK481"},
        {"plan level, start page findings cross", 1, 3, "edZK18B"},
        {"plan level, start page plan cross", 2, 2, "edZK481"},
    };
    Form->resize(1000, 740);
    Form->show();
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Klick(TPlanSeite::tshZahnschemaPhoto);
        SetParam(H->tblParam, "GZSStartseite", F.Startseite);
        EbeneSetzenForm(F.Ebene);
        Klick(TPlanSeite::tshZahnkreuz);
        ASSERT_EQ(Form->PageControl1->currentIndex(), int(TPlanSeite::tshZahnkreuz));
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(&Zelle(F.Zelle)))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    }
}

TEST_F(ZahnkreuzFormTest, RenderedForReview)
{
    Zeigen();
    Speichern("zahnkreuz_rv_ok.png");
    QTest::mouseClick(Form->btnZKOK, Qt::LeftButton);
    Speichern("zahnkreuz_rv_uk.png");
    Form->PageControl1->setCurrentIndex(int(TPlanSeite::tshBilder));
    EbeneSetzenForm(2);
    Form->PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnkreuz));
    QCoreApplication::processEvents();
    EXPECT_EQ(Form->lblPlan->text(), "1.TP");
    Speichern("zahnkreuz_tp_uk.png");
    QTest::mouseClick(Form->btnZKUK, Qt::LeftButton);
    Speichern("zahnkreuz_tp_ok.png");
}
}  // namespace
