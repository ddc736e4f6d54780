#include "catalogue/ArtikelPreise.h"
#include "catalogue/TdlgArtikelPreise.h"
#include "catalogue/TdlgArtikelSuchen.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "platform/engine/EDatabaseError.h"
#include "tests/catalogue/LeistungFixture.h"
#include "lib/jximports/system/MessageDlg.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RealBoxes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const QString VR = QStringLiteral("VozevaRaved");
const QString DZ = QStringLiteral("Daruze");

class SchweizSchalter {
public:
    explicit SchweizSchalter(bool An) : Vorher(Settings.Schweiz) { Settings.Schweiz = An; }
    ~SchweizSchalter() { Settings.Schweiz = Vorher; }

private:
    bool Vorher;
};

}  // namespace

// The five steps with and without the Swiss rounding. Under Schweiz the
// source and the change round to 0.05 first; the step itself rounds to a
// whole multiple of the step (the nested money rounding of each step used to
// give 15.00 for 12.74 at "1,00" and 13.00 at "0,10").
TEST(PreisRundung, EveryStepWithAndWithoutSwissRounding)
{
    struct Fall {
        const char* Name;
        double Quelle, Prozent;
        int Schritt;
        bool Schweiz;
        double Erwartet;
    } Faelle[] = {
        {"plus3_cent", 12.34, 3, 0, false, 12.71},
        {"plus3_fuenf", 12.34, 3, 1, false, 12.70},
        {"plus3_zehn", 12.34, 3, 2, false, 12.70},
        {"plus3_fuenfzig", 12.34, 3, 3, false, 12.50},
        {"plus3_euro", 12.34, 3, 4, false, 13.00},
        {"half_up_fuenfzig", 12.25, 0, 3, false, 12.50},
        {"below_half_fuenfzig", 12.24, 0, 3, false, 12.00},
        {"half_up_fuenf", 12.025, 0, 1, false, 12.05},
        {"minus100", 12.34, -100, 4, false, 0.00},
        {"minus10", 10.00, -10, 0, false, 9.00},
        {"negative_half_away", -12.25, 0, 3, false, -12.50},
        {"ch_plus3_cent", 12.34, 3, 0, true, 12.70},
        {"ch_plus3_fuenf", 12.34, 3, 1, true, 12.70},
        {"ch_plus3_zehn", 12.34, 3, 2, true, 12.70},
        {"ch_plus3_fuenfzig", 12.34, 3, 3, true, 12.50},
        {"ch_plus3_euro", 12.34, 3, 4, true, 13.00},
        {"ch_euro_not_15", 12.74, 0, 4, true, 13.00},
        {"ch_zehn_not_13", 12.74, 0, 2, true, 12.80},
        {"ch_cent_lands_on_005", 10.02, 0, 0, true, 10.00},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        SchweizSchalter Schalter(F.Schweiz);
        EXPECT_DOUBLE_EQ(NeuerPreis(F.Quelle, F.Prozent, F.Schritt), F.Erwartet);
    }
}

TEST(PreisRundung, ThePercentageTakesCommaOrPointAndIsRewrittenWithTwoDecimals)
{
    struct Fall {
        const char* Text;
        const char* Gezeigt;  // nullptr: refused
    } Faelle[] = {
        {"3", "3,00"}, {"3,5", "3,50"}, {"3.5", "3,50"}, {"-2,125", "-2,125"}, {"3,55", "3,55"},
        {"abc", nullptr}, {"", nullptr}, {"1,2,3", nullptr},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Text);
        const std::optional<QString> T = ProzentText(QString::fromUtf8(F.Text));
        ASSERT_EQ(T.has_value(), F.Gezeigt != nullptr);
        if (T) {
            EXPECT_EQ(*T, QString::fromUtf8(F.Gezeigt));
        }
    }
    EXPECT_DOUBLE_EQ(*ProzentLesen(QStringLiteral("3,5")), 3.5);
    EXPECT_DOUBLE_EQ(*ProzentLesen(QStringLiteral("3.5")), 3.5);
}

TEST(PreisRundung, TheElevenArticleKinds)
{
    ASSERT_EQ(ArtikelTypNamen().size(), 11);
    struct Fall {
        int Typ, Kenner;
        const char* Nummer;
        int Abteilung;
        bool Passt;
    } Faelle[] = {
        {0, 0, "0120", 1, true},  {0, 1, "0120", 1, false}, {1, 1, "M1", 0, true},   {1, 1, "M1", 1, false},
        {2, 1, "Z1", 1, true},    {3, 1, "S1", 2, true},    {4, 1, "X", 3, true},    {5, 0, "X", 0, true},
        {5, 1, "X", 0, true},     {5, 2, "X", 0, false},    {6, 0, "B001", 0, true}, {6, 0, "B0010", 0, false},
        {7, 0, "B0010", 0, true}, {7, 0, "B001", 0, false}, {8, 0, "9123", 0, true}, {9, 0, "7123", 0, true},
        {10, 0, "6123", 0, true}, {10, 1, "6123", 0, false},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(std::to_string(F.Typ) + " " + F.Nummer);
        EXPECT_EQ(ArtikelTypPasst(F.Typ, F.Kenner, QString::fromUtf8(F.Nummer), F.Abteilung), F.Passt);
    }
}

class PreisDialogTest : public LeistungFixture {
protected:
    void SetUp() override
    {
        LeistungFixture::SetUp();
        TdlgArtikelSuchen::AktuelleListe = 7;
        KassePreis = 0;
    }
    QStringList Preise(int Liste, int Gruppe)
    {
        return Zeilen(VR, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"),
                      QStringLiteral("Nummer;Preis%1").arg(Gruppe),
                      [Liste](const TTable& T) { return T.FieldByName(QStringLiteral("Liste")).AsInteger() == Liste; });
    }
};

TEST_F(PreisDialogTest, OpensOnTheListPresetWithTheListsFirstAndLastNumber)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    Leistung(7, QStringLiteral("9330"), QStringLiteral("Krone"));
    Leistung(8, QStringLiteral("9999"), QStringLiteral("Andere Liste"));
    TdlgArtikelPreise D;
    EXPECT_EQ(D.windowTitle(), QStringLiteral("Preise ändern"));
    EXPECT_EQ(D.cbListe->currentIndex(), 7);
    EXPECT_EQ(D.cbNummerVon->currentText(), QStringLiteral("0010"));
    EXPECT_EQ(D.cbNummerBis->currentText(), QStringLiteral("9330"));
    EXPECT_EQ(D.cbRundung->currentText(), QStringLiteral("0,01"));
    EXPECT_EQ(D.cbArtikelTyp->currentText(), QStringLiteral("Leistungen allgemein"));
    EXPECT_EQ(D.edAenderung->text(), QStringLiteral("0,00"));
    EXPECT_EQ(D.cbPreisVon->currentText(), QStringLiteral("1. Preis"));
    // A kind narrows the preset to its first and last row.
    D.cbArtikelTyp->setCurrentIndex(8);  // BEB 90
    D.cbArtikelTypChange();
    EXPECT_EQ(D.cbNummerVon->currentText(), QStringLiteral("9330"));
    EXPECT_EQ(D.cbNummerVon->count(), 1);
}

TEST_F(PreisDialogTest, BelIIChangesTheFiveCharacterNumberOnly)
{
    Leistung(7, QStringLiteral("B001"), QStringLiteral("BEL I"), 0, 1, 10);
    Leistung(7, QStringLiteral("B0010"), QStringLiteral("BEL II"), 0, 1, 10);
    TdlgArtikelPreise D;
    D.cbArtikelTyp->setCurrentIndex(7);
    D.cbArtikelTypChange();
    D.cbNummerVon->setEditText(QStringLiteral("B001"));
    D.cbNummerBis->setEditText(QStringLiteral("B0010"));
    D.cbPreisAuf->setCurrentIndex(1);
    D.edAenderung->setText(QStringLiteral("10"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Ziel-Preisgruppe 2 überschrieben!\rWirklich ändern ?"));
    D.btnOKClick();
    EXPECT_EQ(Preise(7, 1), (QStringList{"B001|0", "B0010|11"}));
    EXPECT_EQ(D.lblArtikel->text(), QStringLiteral("Fertig"));
    EXPECT_TRUE(MsgTexts().contains(QStringLiteral("Preisänderung ist abgeschlossen !")));
    EXPECT_EQ(D.ModalResult(), mrOk);
}

// An entry picked with the mouse from the open number list shows number and
// name; the range starts at its number.
TEST_F(PreisDialogTest, ANumberPickedFromTheListStartsTheRangeAtThatNumber)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"), 0, 1, 10);
    Leistung(7, QStringLiteral("0020"), QStringLiteral("Stumpf"), 0, 1, 20);
    Leistung(7, QStringLiteral("0030"), QStringLiteral("Krone"), 0, 1, 30);
    TdlgArtikelPreise D;
    D.show();
    QComboBox* Von = D.cbNummerVon;
    Von->showPopup();
    QApplication::processEvents();
    QAbstractItemView* Liste = Von->view();
    QTest::mouseClick(Liste->viewport(), Qt::LeftButton, {}, Liste->visualRect(Liste->model()->index(1, 0)).center());
    QApplication::processEvents();
    EXPECT_TRUE(Von->currentText().startsWith(QStringLiteral("0020")));
    D.cbPreisAuf->setCurrentIndex(1);
    D.edAenderung->setText(QStringLiteral("10"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("ACHTUNG !"));
    D.btnOKClick();
    EXPECT_EQ(Preise(7, 1), (QStringList{"0010|0", "0020|22", "0030|33"}));
}

TEST_F(PreisDialogTest, FromAfterToChangesNothingAndStillEndsWithTheMessage)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"), 0, 1, 10);
    Leistung(7, QStringLiteral("0020"), QStringLiteral("Stumpf"), 0, 1, 20);
    TdlgArtikelPreise D;
    D.cbNummerVon->setEditText(QStringLiteral("0020"));
    D.cbNummerBis->setEditText(QStringLiteral("0010"));
    D.cbPreisAuf->setCurrentIndex(1);
    D.edAenderung->setText(QStringLiteral("50"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("ACHTUNG !"));
    D.btnOKClick();
    EXPECT_EQ(Preise(7, 1), (QStringList{"0010|0", "0020|0"}));
    EXPECT_TRUE(MsgTexts().contains(QStringLiteral("Preisänderung ist abgeschlossen !")));
}

TEST_F(PreisDialogTest, SameSourceAndTargetChangeInPlaceAndNoKeepsEverything)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"), 0, 1, 12.34);
    TdlgArtikelPreise D;
    D.edAenderung->setText(QStringLiteral("3"));
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("ACHTUNG !"));
    D.btnOKClick();
    EXPECT_EQ(Preise(7, 0), QStringList{"0010|12,34"});
    D.cbRundung->setCurrentIndex(4);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("ACHTUNG !"));
    D.btnOKClick();
    EXPECT_EQ(Preise(7, 0), QStringList{"0010|13"});
}

// A percentage that is no number is refused with the conversion error's
// words (it only beeped), the field keeps it, and OK changes nothing and
// asks nothing. Tab reported it twice: the dialog, watching the whole
// application for its key preview, met the field's leaving once more.
TEST_F(PreisDialogTest, APercentageThatIsNoNumberIsRefusedWithAMessageAndChangesNothing)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"), 0, 1, 10);
    TdlgArtikelPreise D;
    D.show();
    D.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
    D.edAenderung->setFocus();
    D.edAenderung->selectAll();
    QTest::keyClicks(D.edAenderung, QStringLiteral("ab10,5x"));
    // A click on "OK" leaves the field too; the refusal ends the click.
    const std::pair<const char*, std::function<void()>> Leaves[] = {
        {"Tab", [&] { QTest::keyClick(D.edAenderung, Qt::Key_Tab); }},
        {"a click on OK", [&] { QTest::mouseClick(D.btnOK, Qt::LeftButton); }},
    };
    for (const auto& [Row, Leave] : Leaves) {
        SCOPED_TRACE(Row);
        TestResponder().Reset();
        Leave();
        ExpectBeep(TBeepKind::Warning);
        EXPECT_EQ(MsgTexts(), QStringList{"'ab10,5x' ist kein gültiger Gleitkommawert"});
        EXPECT_EQ(D.edAenderung->text(), QStringLiteral("ab10,5x"));
        EXPECT_EQ(QApplication::focusWidget(), D.edAenderung);
        EXPECT_EQ(Preise(7, 0), QStringList{"0010|10"});
    }
    TestResponder().Reset();
    D.btnOK->click();
    EXPECT_EQ(MsgTexts(), QStringList{"'ab10,5x' ist kein gültiger Gleitkommawert"});
    EXPECT_EQ(Preise(7, 0), QStringList{"0010|10"});
    EXPECT_NE(D.ModalResult(), mrOk);
    TestResponder().Reset();
    D.edAenderung->setText(QStringLiteral("2,5"));
    EXPECT_TRUE(D.edAenderungExit());
    EXPECT_EQ(D.edAenderung->text(), QStringLiteral("2,50"));
    ExpectNothingAsked();
}

// A list without articles: OK neither asks to overwrite nor reports a price
// change that never happened.
TEST_F(PreisDialogTest, AListWithoutArticlesSaysSoAndChangesNothing)
{
    Leistung(8, QStringLiteral("0010"), QStringLiteral("Modell"), 0, 1, 10);
    TdlgArtikelPreise D;
    D.show();
    ASSERT_EQ(D.cbListe->currentIndex(), 7);
    D.edAenderung->setText(QStringLiteral("3"));
    D.btnOK->click();
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(MsgTexts(), QStringList{"Die gewählte Liste enthält keine Artikel.\rEs wurden keine Preise geändert."});
    EXPECT_EQ(Preise(8, 0), QStringList{"0010|10"});
    EXPECT_NE(D.ModalResult(), mrOk);
}

// The run used to leave the rows posted before an error changed; it is one
// transaction now, and a failure on the tenth row, after nine rows were
// written, keeps all twelve as they were and does not report "Fertig".
class FehlerPreisDialog : public TdlgArtikelPreise {
public:
    mutable int Zeilen = 0;
    int FehlerBei = 0;

protected:
    bool ZeilePasst(const TDataSet& Zeile) const override
    {
        if (++Zeilen == FehlerBei)
            throw EDatabaseError(QStringLiteral("Schreibfehler beim Test"));
        return TdlgArtikelPreise::ZeilePasst(Zeile);
    }
};

TEST_F(PreisDialogTest, AFailureOnTheTenthRowRollsBackTheWholeRun)
{
    for (int i = 1; i <= 12; ++i)
        Leistung(7, QStringLiteral("%1").arg(i * 10, 4, 10, QLatin1Char('0')), QStringLiteral("L%1").arg(i), 0, 1, 10);
    const QStringList Vorher = Preise(7, 1);
    FehlerPreisDialog D;
    D.cbPreisAuf->setCurrentIndex(1);
    D.edAenderung->setText(QStringLiteral("10"));
    D.Zeilen = 0;  // the number preset asked about the rows as well
    D.FehlerBei = 10;
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("ACHTUNG !"));
    D.btnOKClick();
    EXPECT_EQ(D.Zeilen, 10);
    EXPECT_EQ(Preise(7, 1), Vorher);
    EXPECT_NE(D.lblArtikel->text(), QStringLiteral("Fertig"));
    EXPECT_TRUE(MsgTexts().contains(QStringLiteral("Schreibfehler beim Test")));
    EXPECT_FALSE(MsgTexts().contains(QStringLiteral("Preisänderung ist abgeschlossen !")));
    EXPECT_NE(D.ModalResult(), mrOk);
    // The same run without the failure changes them all.
    D.FehlerBei = 0;
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("ACHTUNG !"));
    D.btnOKClick();
    for (const QString& Z : Preise(7, 1))
        EXPECT_TRUE(Z.endsWith(QStringLiteral("|11"))) << Z.toStdString();
}

// A dialog that presses F4 on the first row of a run, as an impatient user
// does while the gauge moves, and notes whether OK could be pressed then.
class UngeduldigerPreisDialog : public TdlgArtikelPreise {
public:
    mutable int Zeilen = 0;
    mutable bool OkFrei = false;

protected:
    bool ZeilePasst(const TDataSet& Zeile) const override
    {
        if (++Zeilen == 1) {
            auto* Ich = const_cast<UngeduldigerPreisDialog*>(this);
            OkFrei = btnOK->isEnabled();
            QTest::keyClick(Ich, Qt::Key_F4);
        }
        return TdlgArtikelPreise::ZeilePasst(Zeile);
    }
};

// Real boxes hand the activation back to the dialog: once after the refused
// percentage, once while the run walks the rows. Neither may preset the range
// again: only 1022 to 1025 rise, every other row keeps its own price, and F4
// pressed during the run starts no second one.
TEST_F(PreisDialogTest, TheRunChangesOnlyTheChosenRangeWhileRealBoxesComeAndGo)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"), 0, 1, 9.80);
    Leistung(7, QStringLiteral("1022"), QStringLiteral("Vollkrone Metall"), 0, 1, 98.50);
    Leistung(7, QStringLiteral("1023"), QStringLiteral("Teilkrone"), 0, 1, 80);
    Leistung(7, QStringLiteral("1025"), QStringLiteral("Verblendkrone"), 0, 1, 120);
    Leistung(7, QStringLiteral("2000"), QStringLiteral("Brückenglied"), 0, 1, 50);
    UngeduldigerPreisDialog D;
    D.show();
    D.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
    D.cbNummerVon->setEditText(QStringLiteral("1022"));
    D.cbNummerBis->setEditText(QStringLiteral("1025"));
    {
        RealBoxes Boxes;
        D.edAenderung->setText(QStringLiteral("zehn"));
        QTest::mouseClick(D.btnOK, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &D; }));
        QApplication::processEvents();
        EXPECT_EQ(Boxes.Texts(), QStringList{"'zehn' ist kein gültiger Gleitkommawert"});
    }
    EXPECT_EQ(D.cbNummerVon->currentText(), QStringLiteral("1022"));
    EXPECT_EQ(D.cbNummerBis->currentText(), QStringLiteral("1025"));
    D.edAenderung->setText(QStringLiteral("10"));
    D.Zeilen = 0;
    {
        RealBoxes Boxes;
        QTest::mouseClick(D.btnOK, Qt::LeftButton);
        EXPECT_EQ(Boxes.Texts().size(), 2) << Boxes.Texts().join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(Boxes.Texts().value(0).contains(QStringLiteral("Wirklich ändern ?")));
        EXPECT_EQ(Boxes.Texts().value(1), QStringLiteral("Preisänderung ist abgeschlossen !"));
    }
    EXPECT_EQ(Preise(7, 0), (QStringList{"0010|9,8", "1022|108,35", "1023|88", "1025|132", "2000|50"}));
    EXPECT_EQ(D.Zeilen, 3);
    EXPECT_FALSE(D.OkFrei);
    EXPECT_TRUE(D.btnOK->isEnabled());
    EXPECT_EQ(D.ModalResult(), mrOk);
}

// A dialog that, on the first row of a run, leaves the window the way its
// test names, as a user does who gives up waiting for the gauge.
class VerlassenerPreisDialog : public TdlgArtikelPreise {
public:
    std::function<void(TdlgArtikelPreise&)> Verlassen;
    mutable int Zeilen = 0;
    mutable bool OffenNachVerlassen = false;

protected:
    bool ZeilePasst(const TDataSet& Zeile) const override
    {
        if (++Zeilen == 1) {
            auto* Ich = const_cast<VerlassenerPreisDialog*>(this);
            Verlassen(*Ich);
            OffenNachVerlassen = isVisible();
        }
        return TdlgArtikelPreise::ZeilePasst(Zeile);
    }
};

// While a run walks the rows, Esc and the close box alike leave the window
// where it is; the run ends, says so and closes it with its own result.
TEST_F(PreisDialogTest, WhileARunWalksTheRowsNeitherEscNorTheCloseBoxCloseTheWindow)
{
    Leistung(7, QStringLiteral("1022"), QStringLiteral("Vollkrone Metall"), 0, 1, 98.50);
    Leistung(7, QStringLiteral("1023"), QStringLiteral("Teilkrone"), 0, 1, 80);
    struct Fall {
        const char* Name;
        std::function<void(TdlgArtikelPreise&)> Verlassen;
    };
    const Fall Faelle[] = {
        {"Esc", [](TdlgArtikelPreise& D) { QTest::keyClick(&D, Qt::Key_Escape); }},
        {"Schließfeld", [](TdlgArtikelPreise& D) { D.close(); }},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        VerlassenerPreisDialog D;
        D.Verlassen = F.Verlassen;
        D.show();
        D.cbNummerVon->setEditText(QStringLiteral("1022"));
        D.cbNummerBis->setEditText(QStringLiteral("1023"));
        D.edAenderung->setText(QStringLiteral("10"));
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Wirklich ändern ?"));
        QTest::mouseClick(D.btnOK, Qt::LeftButton);
        EXPECT_GE(D.Zeilen, 2);
        EXPECT_TRUE(D.OffenNachVerlassen) << "the window went while the run walked the rows";
        EXPECT_EQ(D.ModalResult(), mrOk);
        TestResponder().Reset();
    }
}

// "Leistungen" and "Material" choose the rows of the practice list whose
// points change: services (Kenner 0), materials (Kenner 1) or both.
TEST_F(PreisDialogTest, ThePracticeDialogChangesTheServicesOrMaterialsItsBoxesChoose)
{
    // The process-wide module for this test; it clears GzsDB when it goes.
    auto Modul = std::make_unique<TGzsDB>();
    GzsDB = Modul.get();
    Anfuegen(DZ, QStringLiteral("ZAARTIKEL.DB"),
             {{"Liste", 0}, {"Nummer", "TL"}, {"Bezeichnung", "Leistung"}, {"Kenner", 0}, {"Preis0", 100}, {"Preis1", 100}});
    Anfuegen(DZ, QStringLiteral("ZAARTIKEL.DB"),
             {{"Liste", 0}, {"Nummer", "TM"}, {"Bezeichnung", "Material"}, {"Kenner", 1}, {"Preis0", 100}, {"Preis1", 100}});
    const auto Punkte = [] {
        return Zeilen(DZ, QStringLiteral("ZAARTIKEL.DB"), QStringLiteral("Liste;Nummer"), QStringLiteral("Nummer;Preis1"),
                      [](const TTable& T) {
                          return T.FieldByName(QStringLiteral("Liste")).AsInteger() == 0 &&
                                 T.FieldByName(QStringLiteral("Nummer")).AsString().startsWith(QLatin1Char('T'));
                      });
    };
    struct Fall {
        const char* Name;
        bool Leistungen, Material;
        QStringList Nachher;
    };
    const auto Zuruecksetzen = [] {
        TTable T;
        T.SetDatabaseName(DZ);
        T.SetTableName(QStringLiteral("ZAARTIKEL.DB"));
        T.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
        T.Open();
        for (const char* Nummer : {"TL", "TM"}) {
            ASSERT_TRUE(T.FindKey({0, QLatin1String(Nummer)}));
            T.Edit();
            T.FieldByName(QStringLiteral("Preis1")).SetAsFloat(100);
            T.Post();
        }
    };
    for (const Fall& F : {Fall{"services", true, false, {"TL|110", "TM|100"}},
                          Fall{"materials", false, true, {"TL|100", "TM|110"}}}) {
        SCOPED_TRACE(F.Name);
        Zuruecksetzen();
        TdlgZaArtikelPreise D;
        D.cbListe->setCurrentIndex(0);
        D.chbLeistungen->setChecked(F.Leistungen);
        D.chbMaterial->setChecked(F.Material);
        D.cbPreisVon->setCurrentIndex(0);
        D.cbPreisAuf->setCurrentIndex(1);
        D.edAenderung->setText(QStringLiteral("10"));
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Alle bestehenden Preise in dieser Preisgruppe"));
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Sollen noch weitere Punktänderungen"));
        QTest::mouseClick(D.btnOK, Qt::LeftButton);
        EXPECT_EQ(Punkte(), F.Nachher);
        TestResponder().Reset();
    }
}

TEST_F(PreisDialogTest, ThePracticeDialogWithBothBoxesClearedChangesNothing)
{
    // The process-wide module for this test; it clears GzsDB when it goes.
    auto Modul = std::make_unique<TGzsDB>();
    GzsDB = Modul.get();
    TdlgZaArtikelPreise D;
    EXPECT_EQ(D.windowTitle(), QStringLiteral("Punkte ändern"));
    ASSERT_GE(D.cbListe->count(), 2);
    EXPECT_EQ(D.cbListe->itemText(0), QStringLiteral("Privat (GOZ)"));
    EXPECT_TRUE(D.chbLeistungen->isChecked());
    EXPECT_FALSE(D.chbMaterial->isChecked());
    const auto Punkte = [] {
        return Zeilen(DZ, QStringLiteral("ZAARTIKEL.DB"), QStringLiteral("Liste;Nummer"), QStringLiteral("Nummer;Preis1"),
                      [](const TTable& T) { return T.FieldByName(QStringLiteral("Liste")).AsInteger() == 0; });
    };
    const QStringList Vorher = Punkte();
    ASSERT_FALSE(Vorher.isEmpty());
    D.chbLeistungen->setChecked(false);
    D.cbPreisAuf->setCurrentIndex(1);
    D.edAenderung->setText(QStringLiteral("10"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Alle bestehenden Preise in dieser Preisgruppe"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Sollen noch weitere Punktänderungen"));
    D.btnOKClick();
    EXPECT_EQ(Punkte(), Vorher);
    EXPECT_TRUE(MsgTexts().contains(QStringLiteral("Punktänderung ist abgeschlossen !")));
    EXPECT_EQ(D.lblArtikel->text(), QStringLiteral("Fertig"));
    // Yes to "more changes" keeps the dialog open.
    EXPECT_NE(D.ModalResult(), mrOk);
}

// Another list picked in the list box, from its open list or by the arrow
// key, brings that list's first and last number into the range, so OK
// changes every row of the new list: the old list's range would leave out
// its rows before and after it.
TEST_F(PreisDialogTest, AnotherListPickedInTheListBoxTakesThatListsWholeRange)
{
    for (const bool AusDerListe : {true, false}) {
        SCOPED_TRACE(AusDerListe ? "open list" : "Down key");
        Leistung(7, QStringLiteral("0100"), QStringLiteral("Modell"), 0, 1, 10);
        Leistung(7, QStringLiteral("0200"), QStringLiteral("Stumpf"), 0, 1, 10);
        Leistung(8, QStringLiteral("0050"), QStringLiteral("Vorher"), 0, 1, 10);
        Leistung(8, QStringLiteral("0150"), QStringLiteral("Mitte"), 0, 1, 20);
        Leistung(8, QStringLiteral("0900"), QStringLiteral("Nachher"), 0, 1, 30);
        TdlgArtikelPreise D;
        D.show();
        D.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
        ASSERT_EQ(D.cbListe->currentIndex(), 7);
        ASSERT_EQ(D.cbNummerVon->currentText(), QStringLiteral("0100"));
        if (AusDerListe) {
            D.cbListe->showPopup();
            QApplication::processEvents();
            QAbstractItemView* Liste = D.cbListe->view();
            QTest::mouseClick(Liste->viewport(), Qt::LeftButton, {},
                              Liste->visualRect(Liste->model()->index(8, 0)).center());
        } else {
            D.cbListe->setFocus();
            QTest::keyClick(D.cbListe, Qt::Key_Down);
        }
        QApplication::processEvents();
        ASSERT_EQ(D.cbListe->currentIndex(), 8);
        EXPECT_EQ(D.cbNummerVon->currentText(), QStringLiteral("0050"));
        EXPECT_EQ(D.cbNummerBis->currentText(), QStringLiteral("0900"));
        D.cbPreisAuf->setCurrentIndex(1);
        D.edAenderung->setText(QStringLiteral("10"));
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Ziel-Preisgruppe 2 überschrieben!"));
        QTest::mouseClick(D.btnOK, Qt::LeftButton);
        EXPECT_EQ(Preise(8, 1), (QStringList{"0050|11", "0150|22", "0900|33"}));
        EXPECT_EQ(Preise(7, 1), (QStringList{"0100|0", "0200|0"}));
        TestResponder().Reset();
        for (int Liste : {7, 8})
            for (const QString& Nr : {QStringLiteral("0050"), QStringLiteral("0100"), QStringLiteral("0150"),
                                      QStringLiteral("0200"), QStringLiteral("0900")}) {
                TTable T;
                T.SetDatabaseName(VR);
                T.SetTableName(QStringLiteral("ARTIKEL.DB"));
                T.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
                T.Open();
                if (T.FindKey({Liste, Nr}))
                    T.Delete();
            }
    }
}
