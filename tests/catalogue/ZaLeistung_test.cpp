// The practice service file editor on a copy of the demonstration data; DS-WIN's
// fee file written by python3-dbf into a folder standing in for DS-WIN's.
#include "catalogue/TdlgArtikelSuchen.h"
#include "catalogue/TfrmZaLeistung.h"
#include "catalogue/ZaLeistungSitzung.h"
#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TTable.h"
#include "tests/catalogue/AustauschFixture.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

const QString DZ = QStringLiteral("Daruze");
const QString BugoFelder = QStringLiteral("GEBNR C(6); KUERZEL C(6); ALTERNATIV C(17)");

QJsonObject Bugo(const char* GebNr, const char* Alternativ)
{
    return QJsonObject{{QStringLiteral("GEBNR"), QLatin1String(GebNr)}, {QStringLiteral("KUERZEL"), QStringLiteral("x")},
                       {QStringLiteral("ALTERNATIV"), QLatin1String(Alternativ)}};
}

}  // namespace

class ZaLeistungTest : public AustauschTest {
protected:
    void SetUp() override
    {
        AustauschTest::SetUp();
        TdlgZaArtikelSuchen::AktuelleListe = 0;
        DsWinOrdner = Tree.Path(QStringLiteral("dswin"));
        QDir().mkpath(DsWinOrdner);
        Settings.DsWinPfad = DsWinOrdner;
        // The references start empty, as before a first fetch.
        ReferenzenLeeren();
        for (const char* N : {"01", "13A", "02"})
            Artikel(DZ, 1, QLatin1String(N), {{"Bezeichnung", QStringLiteral("BEMA %1").arg(QLatin1String(N))}},
                    QStringLiteral("ZAARTIKEL.DB"));
        Artikel(DZ, 0, QStringLiteral("2197"), {{"Bezeichnung", QStringLiteral("GOZ 2197")}}, QStringLiteral("ZAARTIKEL.DB"));
    }
    void TearDown() override
    {
        DsWinVorhanden = false;
        AustauschTest::TearDown();
    }

    static void ReferenzenLeeren()
    {
        TTable T;
        T.SetDatabaseName(DZ);
        T.SetTableName(QStringLiteral("GZSBEMAREF.DB"));
        T.Open();
        for (T.First(); !T.IsEmpty(); T.First())
            T.Delete();
        T.Close();
    }

    // The editor shown and active on the statutory service Nummer of list 1.
    static void AufLeistung(TfrmZaLeistung& F, const QString& Nummer)
    {
        ASSERT_TRUE(F.S.ListeWechseln(1));
        F.ListenTeileSetzen();
        ASSERT_TRUE(F.S.tblArtikel.FindKey({1, Nummer}));
        F.Anzeigen();
        F.show();
        QApplication::setActiveWindow(&F);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
    }
    // A new reference row with Text typed into its open cell; the cell editor
    // (the focus), none when the grid opened no cell.
    static QWidget* ReferenzTippen(TfrmZaLeistung& F, const QString& Text)
    {
        F.grdBEMAREF->setFocus();
        QTest::keyClick(F.grdBEMAREF, Qt::Key_Insert);
        EXPECT_EQ(F.S.tblBEMAREF.State(), dsInsert);
        F.grdBEMAREF->setCurrentIndex(F.grdBEMAREF->model()->index(0, 0));
        QTest::keyClick(F.grdBEMAREF, Qt::Key_F2);
        QWidget* Zelle = QApplication::focusWidget();
        if (Zelle == F.grdBEMAREF)
            return nullptr;
        QTest::keyClicks(Zelle, Text);
        return Zelle;
    }

    // Every reference as "Liste|Nummer|GOZListe|GOZNummer".
    static QStringList Referenzen()
    {
        TTable T;
        T.SetDatabaseName(DZ);
        T.SetTableName(QStringLiteral("GZSBEMAREF.DB"));
        T.SetIndexFieldNames(QStringLiteral("Liste;Nummer;GOZListe;GOZNummer"));
        T.Open();
        QStringList L;
        for (T.First(); !T.Eof(); T.Next())
            L << QStringLiteral("%1|%2|%3|%4")
                     .arg(T.FieldByName(QStringLiteral("Liste")).AsString(), T.FieldByName(QStringLiteral("Nummer")).AsString(),
                          T.FieldByName(QStringLiteral("GOZListe")).AsString(),
                          T.FieldByName(QStringLiteral("GOZNummer")).AsString());
        return L;
    }

    void BugoSchreiben(const QJsonArray& Zeilen, const QString& Name = QStringLiteral("daten/bugo04.dbf"))
    {
        const QString Pfad = QDir(DsWinOrdner).filePath(Name);
        QDir().mkpath(QFileInfo(Pfad).path());
        DbfSchreiben(Pfad, BugoFelder, Zeilen);
    }

    QString DsWinOrdner;
};

TEST(ZaLeistung, AlternativeFeeNumbersAreSplitTrimmedAndUpperCased)
{
    const struct {
        const char* Text;
        QStringList Teile;
    } Faelle[] = {
        {"1234,5678", {"1234", "5678"}},
        {"", {}},
        {" 2197, 2290 ", {"2197", "2290"}},
        {"a1,,b2,", {"A1", "B2"}},
        {"  ", {}},
        {"0010", {"0010"}},
    };
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Text);
        EXPECT_EQ(GozAlternativen(QLatin1String(F.Text)), F.Teile);
    }
}

TEST_F(ZaLeistungTest, FetchingFromDsWinAddsTrimmedReferencesOfKnownStatutoryPositions)
{
    // The file lies in DS-WIN's own data folder, in another case than asked.
    BugoSchreiben({Bugo("01", "1234,5678"), Bugo("13a", " 2197, 2290 "), Bugo("02", ""), Bugo("99", "1111")});
    DsWinVorhanden = true;
    TfrmZaLeistung F;
    ASSERT_TRUE(F.S.ListeWechseln(1));
    F.ListenTeileSetzen();
    EXPECT_FALSE(F.btnGozHolen->isHidden());
    EXPECT_FALSE(F.grdBEMAREF->isHidden());
    F.btnGozHolenClick();
    EXPECT_EQ(Referenzen(), (QStringList{"1|01|0|1234", "1|01|0|5678", "1|13A|0|2197", "1|13A|0|2290"}));
    EXPECT_TRUE(F.btnGozHolen->isHidden());
    ExpectNothingAsked();
    // The reference table follows the service again, with the private texts.
    ASSERT_TRUE(F.S.tblArtikel.FindKey({1, QStringLiteral("13A")}));
    ASSERT_EQ(F.S.tblBEMAREF.RecordCount(), 2);
    F.S.tblBEMAREF.First();
    EXPECT_EQ(F.S.tblBEMAREF.FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("GOZ 2197"));
    F.S.tblBEMAREF.Next();
    EXPECT_EQ(F.S.tblBEMAREF.FieldByName(QStringLiteral("Bezeichnung")).AsString(),
              QStringLiteral("Leistung nicht gefunden !"));
}

TEST_F(ZaLeistungTest, AMissingFeeFileIsReportedAndChangesNothing)
{
    // Only a file outside the data folder: not the one meant.
    BugoSchreiben({Bugo("01", "1234")}, QStringLiteral("bugo04.dbf"));
    DsWinVorhanden = true;
    TfrmZaLeistung F;
    ASSERT_TRUE(F.S.ListeWechseln(1));
    F.ListenTeileSetzen();
    F.btnGozHolenClick();
    const QString Pfad = QDir::toNativeSeparators(QDir(DsWinOrdner).filePath(QStringLiteral("DATEN/BUGO04.DBF")));
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Die DS-WIN-PLUS Datei :\r") + Pfad + QStringLiteral("\rist nicht vorhanden !")});
    ExpectBeep(TBeepKind::Warning);
    EXPECT_TRUE(Referenzen().isEmpty());
    EXPECT_FALSE(F.btnGozHolen->isHidden());
}

TEST_F(ZaLeistungTest, AFailingPostRollsTheWholeFetchBackAndIsShown)
{
    BugoSchreiben({Bugo("01", "1234,5678"), Bugo("13A", "2197")});
    DsWinVorhanden = true;
    TfrmZaLeistung F;
    ASSERT_TRUE(F.S.ListeWechseln(1));
    F.ListenTeileSetzen();
    int Posts = 0;
    F.S.tblBEMAREF.BeforePost = [&Posts](TDataSet&) {
        if (++Posts == 3)
            throw EDatabaseError(QStringLiteral("Schlüsselverletzung."));
    };
    F.btnGozHolenClick();
    F.S.tblBEMAREF.BeforePost = nullptr;
    EXPECT_EQ(Posts, 3);
    EXPECT_TRUE(Referenzen().isEmpty());
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Schlüsselverletzung.")});
    EXPECT_FALSE(F.btnGozHolen->isHidden());
    // A second try without the fault writes everything.
    F.btnGozHolenClick();
    EXPECT_EQ(Referenzen(), (QStringList{"1|01|0|1234", "1|01|0|5678", "1|13A|0|2197"}));
}

TEST_F(ZaLeistungTest, TheFetchButtonNeedsListOneDsWinAndNoReferenceAnywhere)
{
    struct {
        const char* Fall;
        int Liste;
        bool DsWin;
        bool Referenz;
        bool Gitter;
        bool Knopf;
    } const Faelle[] = {  // the case with a reference last: it stays
        {"list 0", 0, true, false, false, false},
        {"list 2", 2, true, false, false, false},
        {"without DS-WIN", 1, false, false, true, false},
        {"list 1, DS-WIN, none yet", 1, true, false, true, true},
        {"a reference of another service", 1, true, true, true, false},
    };
    for (const auto& C : Faelle) {
        SCOPED_TRACE(C.Fall);
        if (C.Referenz)
            Artikel(DZ, 1, QStringLiteral("02"), {{"GOZListe", 0}, {"GOZNummer", QStringLiteral("2197")}},
                    QStringLiteral("GZSBEMAREF.DB"));
        DsWinVorhanden = C.DsWin;
        TdlgZaArtikelSuchen::AktuelleListe = 0;
        TfrmZaLeistung F;
        EXPECT_TRUE(F.btnGozHolen->isHidden());
        ASSERT_TRUE(F.S.ListeWechseln(C.Liste));
        F.ListenTeileSetzen();
        EXPECT_EQ(!F.grdBEMAREF->isHidden(), C.Gitter);
        EXPECT_EQ(!F.btnGozHolen->isHidden(), C.Knopf);
    }
}

// A list picked in the editor's list box, by the keys, or reached by the
// search shows the reference grid and the fetch button that list has.
TEST_F(ZaLeistungTest, APickedListShowsItsReferenceGridAndFetchButton)
{
    DsWinVorhanden = true;
    TdlgZaArtikelSuchen::AktuelleListe = 0;
    // The list box offers the practice's price lists of the module.
    const auto Modul = std::make_unique<TGzsDB>();
    GzsDB = Modul.get();
    const auto Ohne = qScopeGuard([] { GzsDB = nullptr; });
    TfrmZaLeistung F;
    F.show();
    F.activateWindow();
    QApplication::setActiveWindow(&F);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
    ASSERT_EQ(F.S.Liste, 0);
    EXPECT_TRUE(F.grdBEMAREF->isHidden());
    EXPECT_TRUE(F.btnGozHolen->isHidden());
    struct Schritt {
        const char* Wie;
        int Liste;
        bool Sichtbar;
    };
    for (const Schritt& C : {Schritt{"Pfeil ab", 1, true}, Schritt{"Pfeil auf", 0, false}, Schritt{"Suche", 1, true},
                             Schritt{"Suche", 0, false}}) {
        SCOPED_TRACE(std::string(C.Wie) + " " + std::to_string(C.Liste));
        if (QLatin1String(C.Wie) == QLatin1String("Suche")) {
            TTable Ziel;
            Ziel.SetDatabaseName(DZ);
            Ziel.SetTableName(QStringLiteral("ZAARTIKEL.DB"));
            Ziel.Open();
            ASSERT_TRUE(Ziel.Locate(QStringLiteral("Liste"), C.Liste, 0));
            const QString Nummer = Ziel.FieldByName(QStringLiteral("Nummer")).AsString();
            F.S.ArtikelSuche = [&](TTable& T, int) {
                T.CancelRange();
                return T.FindKey({C.Liste, Nummer}) ? 1 : 2;
            };
            QTest::mouseClick(F.btnSuchen, Qt::LeftButton);
        } else {
            F.cbListe->setFocus();
            QTest::keyClick(F.cbListe, QLatin1String(C.Wie) == QLatin1String("Pfeil ab") ? Qt::Key_Down : Qt::Key_Up);
        }
        ASSERT_EQ(F.S.Liste, C.Liste);
        EXPECT_EQ(!F.grdBEMAREF->isHidden(), C.Sichtbar);
        EXPECT_EQ(!F.btnGozHolen->isHidden(), C.Sichtbar);
    }
}

TEST_F(ZaLeistungTest, NumbersFollowTheServiceEditorsRuleWithThePracticeTitle)
{
    TdlgZaArtikelSuchen::AktuelleListe = 3;
    TfrmZaLeistung F;
    EXPECT_EQ(F.S.tblArtikel.State(), dsInsert);
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Liste")).AsInteger(), 3);
    EXPECT_EQ(F.S.NummerVerlassen(QStringLiteral("K12")), TArtikelFokus::Nummer);
    ExpectBeep(TBeepKind::Warning);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Neuen Datensatz in Praxis-Leistungs-Datei anlegen?"));
    EXPECT_EQ(F.S.NummerVerlassen(QStringLiteral("k12")), TArtikelFokus::Weiter);
    const QVariantMap Zeile = ArtikelLesen(DZ, 3, QStringLiteral("k12"), QStringLiteral("ZAARTIKEL.DB"));
    ASSERT_FALSE(Zeile.isEmpty());
    EXPECT_EQ(Zeile.value(QStringLiteral("Kenner")).toInt(), 0);
    EXPECT_EQ(Zeile.value(QStringLiteral("Abteilung")).toInt(), 1);
    // Closing while it is edited asks with the practice title.
    F.S.tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Kontrolle"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Bearbeitung der Praxis-Leistungs-Datei abbrechen."));
    EXPECT_TRUE(F.S.SchliessenAbfragen());
    EXPECT_EQ(ArtikelLesen(DZ, 3, QStringLiteral("k12"), QStringLiteral("ZAARTIKEL.DB")).value(QStringLiteral("Bezeichnung")),
              QStringLiteral("Kontrolle"));
}

// A service being edited, then "Suchen": the search moves the table, so the
// user decides first what becomes of the typing, as in the laboratory's
// service editor. It went along with the search without a word.
TEST_F(ZaLeistungTest, SearchingWhileAServiceIsEditedAsksWhatBecomesOfTheTypedText)
{
    struct Fall {
        const char* Antwort;
        bool Gespeichert, Gesucht;
    };
    const Fall Faelle[] = {{"Yes", true, true}, {"No", false, true}, {"Abort", false, false}};
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Antwort);
        TfrmZaLeistung F;
        F.show();
        F.activateWindow();
        QApplication::setActiveWindow(&F);
        F.S.tblArtikel.Cancel();
        ASSERT_TRUE(F.S.ListeWechseln(1));
        ASSERT_TRUE(F.S.tblArtikel.FindKey({1, QStringLiteral("13A")}));
        const QString Vorher = F.S.tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).AsString();
        const QString Getippt = QStringLiteral("Getippt ") + QLatin1String(C.Antwort);
        QTest::mouseClick(F.edBezeichnung, Qt::LeftButton);
        F.edBezeichnung->selectAll();
        QTest::keyClicks(F.edBezeichnung, Getippt);
        ASSERT_EQ(F.S.tblArtikel.State(), dsEdit);
        bool Gesucht = false;
        F.S.ArtikelSuche = [&Gesucht](TTable& T, int) {
            Gesucht = true;
            T.CancelRange();
            T.First();
            return T.IsEmpty() ? 2 : 1;
        };
        ExpectQuestion(QLatin1String(C.Antwort),
                       QStringLiteral("Suchen in Praxis-Leistungs-Datei.\rSollen die geänderten Daten"));
        QTest::mouseClick(F.btnSuchen, Qt::LeftButton);
        EXPECT_EQ(Gesucht, C.Gesucht);
        EXPECT_EQ(ArtikelLesen(DZ, 1, QStringLiteral("13A"), QStringLiteral("ZAARTIKEL.DB")).value(QStringLiteral("Bezeichnung")),
                  C.Gespeichert ? Getippt : Vorher);
        if (!C.Gesucht) {
            EXPECT_EQ(F.S.tblArtikel.State(), dsEdit);
            EXPECT_EQ(F.edBezeichnung->text(), Getippt);
        }
        if (F.S.Bearbeitet())
            F.S.tblArtikel.Cancel();
    }
}

TEST_F(ZaLeistungTest, KeysSearchImportAndPointsOfThePracticeEditor)
{
    TfrmZaLeistung F;
    F.show();
    // F3 searches from every control, also from the reference grid; the
    // chosen service's list becomes current with its parts.
    DsWinVorhanden = true;
    int Gesucht = -1;
    F.S.ArtikelSuche = [&Gesucht](TTable& T, int Liste) {
        Gesucht = Liste;
        T.CancelRange();
        return T.FindKey({1, QStringLiteral("13A")}) ? 1 : 2;
    };
    F.S.tblArtikel.Cancel();
    F.grdBEMAREF->setFocus();
    QTest::keyClick(F.Notebook, Qt::Key_F3);
    EXPECT_EQ(Gesucht, 0);
    EXPECT_EQ(F.S.Liste, 1);
    EXPECT_EQ(F.edNummer->text(), QStringLiteral("13A"));
    EXPECT_FALSE(F.grdBEMAREF->isHidden());
    // The range is list 1's again.
    QSet<int> Listen;
    for (F.S.tblArtikel.First(); !F.S.tblArtikel.Eof(); F.S.tblArtikel.Next())
        Listen << F.S.tblArtikel.FieldByName(QStringLiteral("Liste")).AsInteger();
    EXPECT_EQ(Listen, QSet<int>{1});
    ASSERT_TRUE(F.S.tblArtikel.FindKey({1, QStringLiteral("13A")}));

    int Importe = 0, Punkte = 0;
    F.ImportDialog = [&Importe](QWidget*) { ++Importe; };
    F.PunkteDialog = [&Punkte](QWidget*) { ++Punkte; };
    F.btnImportClick();
    F.btnPunkteAendernClick();
    EXPECT_EQ(Importe, 1);
    EXPECT_EQ(Punkte, 1);

    // F4 saves the edited service and starts a new one on the first page.
    F.S.tblArtikel.Edit();
    F.S.tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Geändert"));
    F.Notebook->setCurrentIndex(1);
    QTest::keyClick(F.Notebook, Qt::Key_F4);
    EXPECT_EQ(F.S.tblArtikel.State(), dsInsert);
    EXPECT_EQ(F.Notebook->currentIndex(), 0);
    EXPECT_EQ(ArtikelLesen(DZ, 1, QStringLiteral("13A"), QStringLiteral("ZAARTIKEL.DB")).value(QStringLiteral("Bezeichnung")),
              QStringLiteral("Geändert"));
    // Ctrl+F4 asks first; Cancel keeps the service.
    F.S.tblArtikel.Cancel();
    ASSERT_TRUE(F.S.tblArtikel.FindKey({1, QStringLiteral("02")}));
    ExpectQuestion(QStringLiteral("Cancel"), QStringLiteral("Datensatz löschen?"));
    QTest::keyClick(F.Notebook, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(ArtikelLesen(DZ, 1, QStringLiteral("02"), QStringLiteral("ZAARTIKEL.DB")).isEmpty());
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Datensatz löschen?"));
    QTest::keyClick(F.Notebook, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(ArtikelLesen(DZ, 1, QStringLiteral("02"), QStringLiteral("ZAARTIKEL.DB")).isEmpty());
    F.hide();
}

// Enter in the price lists' grid belongs to the grid: it commits the cell
// and the focus stays, where elsewhere in the editor Enter moves on.
TEST_F(ZaLeistungTest, EnterInThePriceListGridStaysWithTheGrid)
{
    TfrmZaLeistung F;
    F.show();
    F.activateWindow();
    QApplication::setActiveWindow(&F);
    for (int i = 0; i < F.Notebook->count(); ++i)
        if (F.Notebook->widget(i)->isAncestorOf(F.grdPreislisten))
            F.Notebook->setCurrentIndex(i);
    QApplication::processEvents();
    ASSERT_TRUE(F.grdPreislisten->isVisible());
    F.grdPreislisten->setFocus();
    ASSERT_EQ(F.focusWidget(), F.grdPreislisten);
    QTest::keyClick(F.grdPreislisten, Qt::Key_Return);
    QWidget* Fokus = F.focusWidget();
    EXPECT_TRUE(Fokus == F.grdPreislisten || F.grdPreislisten->isAncestorOf(Fokus))
        << (Fokus ? Fokus->metaObject()->className() : "none");
    F.hide();
}

// "Abdingung" shows the service's Versand flag and a click on it changes the
// flag of the service shown, saved with the service.
TEST_F(ZaLeistungTest, TheAbdingungBoxShowsAndSetsTheServicesFlag)
{
    // The list box names the practice's lists from the catalogue module.
    // The process-wide module for this test; it clears GzsDB when it goes.
    auto Modul = std::make_unique<TGzsDB>();
    GzsDB = Modul.get();
    TfrmZaLeistung F;
    F.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
    F.S.tblArtikel.Cancel();
    const auto Gespeichert = [] {
        return ArtikelLesen(DZ, 1, QStringLiteral("13A"), QStringLiteral("ZAARTIKEL.DB")).value(QStringLiteral("Versand")).toBool();
    };
    // 13A is a service of list 1; the editor opens on list 0.
    F.cbListe->setFocus();
    QTest::keyClick(F.cbListe, Qt::Key_Down);
    ASSERT_EQ(F.S.Liste, 1);
    F.S.tblArtikel.Cancel();
    ASSERT_TRUE(F.S.tblArtikel.FindKey({1, QStringLiteral("13A")}));
    const bool Vorher = Gespeichert();
    for (bool An : {!Vorher, Vorher}) {
        SCOPED_TRACE(An);
        EXPECT_EQ(F.chbAbdingung->isChecked(), !An);
        F.Notebook->setCurrentIndex(0);
        // On the box itself: the stretched control's middle lies beyond its label.
        QTest::mouseClick(F.chbAbdingung, Qt::LeftButton, {}, QPoint(8, F.chbAbdingung->height() / 2));
        EXPECT_EQ(F.S.tblArtikel.State(), dsEdit);
        EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Versand")).AsBoolean(), An);
        QTest::keyClick(F.Notebook, Qt::Key_F4);
        EXPECT_EQ(Gespeichert(), An);
        F.S.tblArtikel.Cancel();
        ASSERT_TRUE(F.S.tblArtikel.FindKey({1, QStringLiteral("13A")}));
    }
    F.hide();
}

// Before, choosing a list, typing the number of a stored service and closing
// asked to save the service though nothing of it had changed.
TEST_F(ZaLeistungTest, ClosingAfterChoosingAListAndTypingAStoredNumberAsksNothing)
{
    // The process-wide module for this test; it clears GzsDB when it goes.
    auto Modul = std::make_unique<TGzsDB>();
    GzsDB = Modul.get();
    const QVariantMap Vorher = ArtikelLesen(DZ, 1, QStringLiteral("13A"), QStringLiteral("ZAARTIKEL.DB"));
    TfrmZaLeistung F;
    F.show();
    QApplication::setActiveWindow(&F);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
    F.cbListe->setFocus();
    QTest::keyClick(F.cbListe, Qt::Key_Down);
    ASSERT_EQ(F.S.Liste, 1);
    F.edNummer->setFocus();
    F.edNummer->selectAll();
    QTest::keyClicks(F.edNummer, QStringLiteral("13A"));
    QTest::keyClick(F.edNummer, Qt::Key_Escape);
    EXPECT_FALSE(F.isVisible());
    ExpectNothingAsked();
    EXPECT_EQ(ArtikelLesen(DZ, 1, QStringLiteral("13A"), QStringLiteral("ZAARTIKEL.DB")), Vorher);
}

// Before, the kind box took a typed text as a third item, and saving wrote
// its index 2 into Kenner, a kind the catalogue does not know.
TEST_F(ZaLeistungTest, ATextTypedIntoTheKindBoxSavesOnlyAKindItNames)
{
    TfrmZaLeistung F;
    F.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
    F.S.tblArtikel.Cancel();
    struct Case {
        const char* Row;
        const char* Typed;
        int Kenner;
    } Cases[] = {{"no kind", "Zahnarzt", 0}, {"a kind in other case", "material", 1}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        ASSERT_TRUE(F.S.tblArtikel.FindKey({0, QStringLiteral("2197")}));
        F.cbKenner->setFocus();
        F.cbKenner->lineEdit()->selectAll();
        QTest::keyClicks(F.cbKenner, QString::fromLatin1(C.Typed));
        QTest::keyClick(F.cbKenner, Qt::Key_Return);
        QTest::keyClick(F.Notebook, Qt::Key_F4);
        EXPECT_EQ(ArtikelLesen(DZ, 0, QStringLiteral("2197"), QStringLiteral("ZAARTIKEL.DB")).value(QStringLiteral("Kenner")).toInt(),
                  C.Kenner);
        EXPECT_EQ(F.cbKenner->count(), 2);
        F.S.tblArtikel.Cancel();
    }
    F.hide();
}

// "Nein" at Esc drops a GOZ reference typed into the reference grid together
// with the service's own changes, the grid's cell still open or left with Enter.
TEST_F(ZaLeistungTest, NeinAtEscDropsAGozReferenceTypedWithTheService)
{
    const QVariantMap Vorher = ArtikelLesen(DZ, 1, QStringLiteral("13A"), QStringLiteral("ZAARTIKEL.DB"));
    for (const bool Offen : {true, false}) {
        SCOPED_TRACE(Offen ? "cell open" : "cell left");
        TfrmZaLeistung F;
        AufLeistung(F, QStringLiteral("13A"));
        F.edBezeichnung->setFocus();
        QTest::keyClicks(F.edBezeichnung, QStringLiteral("x"));
        QWidget* Zelle = ReferenzTippen(F, QStringLiteral("2197"));
        ASSERT_NE(Zelle, nullptr);
        if (!Offen)
            QTest::keyClick(Zelle, Qt::Key_Return);
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("abbrechen."));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(F.isVisible());
        EXPECT_EQ(Referenzen(), QStringList());
        EXPECT_EQ(ArtikelLesen(DZ, 1, QStringLiteral("13A"), QStringLiteral("ZAARTIKEL.DB")), Vorher);
        TestResponder().Reset();
    }
}

// A GOZ reference typed into the reference grid of an unchanged service,
// the cell still open: Ctrl+PgDn and Ctrl+PgUp store it for that service
// without a question and move on; the close box asks, and "Ja" stores it.
TEST_F(ZaLeistungTest, AGozReferenceTypedBesideAnUnchangedServiceIsStoredByTheMoveOrAskedAtClosing)
{
    const struct {
        const char* Weg;
        std::function<void(TfrmZaLeistung&, QWidget* Zelle)> Geben;
        const char* Danach;  // the service shown; none: the window closed
    } Wege[] = {
        {"Ctrl+PgDn", [](TfrmZaLeistung&, QWidget* Z) { QTest::keyClick(Z, Qt::Key_PageDown, Qt::ControlModifier); },
         "13A"},
        {"Ctrl+PgUp", [](TfrmZaLeistung&, QWidget* Z) { QTest::keyClick(Z, Qt::Key_PageUp, Qt::ControlModifier); }, "01"},
        {"close box, Ja",
         [](TfrmZaLeistung& F, QWidget*) {
             ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Bearbeitung der Praxis-Leistungs-Datei abbrechen."));
             EXPECT_TRUE(F.close());
         },
         nullptr},
    };
    for (const auto& Weg : Wege) {
        SCOPED_TRACE(Weg.Weg);
        TfrmZaLeistung F;
        AufLeistung(F, QStringLiteral("02"));
        F.Notebook->setCurrentIndex(1);
        QWidget* Zelle = ReferenzTippen(F, QStringLiteral("2197"));
        ASSERT_NE(Zelle, nullptr);
        Weg.Geben(F, Zelle);
        if (Weg.Danach) {
            ExpectNothingAsked();
            EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString(), QLatin1String(Weg.Danach));
        } else {
            EXPECT_FALSE(F.isVisible());
        }
        EXPECT_EQ(Referenzen(), QStringList{"1|02|0|2197"});
        F.hide();
        F.S.Schliessen();
        ReferenzenLeeren();
        TestResponder().Reset();
    }
}

// The practice editor opens on an empty new service. Ctrl+PgDn from there
// moves to a stored service and stores nothing; before, it wrote the empty
// service into ZAARTIKEL.DB. F4 and Ctrl+PgDn on a new service typed into
// without its number keep it and say why, as the laboratory's editor does.
TEST_F(ZaLeistungTest, TheRowKeysStoreNoServiceWithoutItsNumber)
{
    const auto Zeilen = [] {
        TTable T;
        T.SetDatabaseName(DZ);
        T.SetTableName(QStringLiteral("ZAARTIKEL.DB"));
        T.Open();
        QStringList L;
        for (T.First(); !T.Eof(); T.Next())
            L << T.FieldByName(QStringLiteral("Liste")).AsString() + QLatin1Char('|') +
                     T.FieldByName(QStringLiteral("Nummer")).AsString();
        return L;
    };
    const QStringList Vorher = Zeilen();
    TfrmZaLeistung F;
    F.show();
    QApplication::setActiveWindow(&F);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
    ASSERT_EQ(F.S.tblArtikel.State(), dsInsert);
    F.edNummer->setFocus();
    QTest::keyClick(F.edNummer, Qt::Key_PageDown, Qt::ControlModifier);
    ExpectNothingAsked();
    EXPECT_EQ(F.S.tblArtikel.State(), dsBrowse);
    EXPECT_FALSE(F.S.tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString().isEmpty());
    EXPECT_EQ(Zeilen(), Vorher);

    QTest::keyClick(F.edNummer, Qt::Key_F4);
    ASSERT_EQ(F.S.tblArtikel.State(), dsInsert);
    F.edBezeichnung->setFocus();
    QTest::keyClicks(F.edBezeichnung, QStringLiteral("Beratung"));
    for (const auto& [Taste, Mit] : {std::pair{Qt::Key_F4, Qt::KeyboardModifiers()},
                                     std::pair{Qt::Key_PageDown, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        TestResponder().Reset();
        QTest::keyClick(F.edBezeichnung, Taste, Mit);
        EXPECT_EQ(MsgTexts(), QStringList{OhneNummerLeistung});
        EXPECT_EQ(F.S.tblArtikel.State(), dsInsert);
        EXPECT_EQ(F.edBezeichnung->text(), QStringLiteral("Beratung"));
        EXPECT_EQ(Zeilen(), Vorher);
    }
    F.S.tblArtikel.Cancel();
    F.hide();
}
