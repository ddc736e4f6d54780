// The header switches on the real plan screen: each lookup's choice and each
// box's click reaches the session and changes the booking or the host's
// voucher; the screen's own writes leave the boxes' handlers out.
#include "tests/programsupport/PlanScreenFixture.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "plan/TfrmGzs.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the header's combo boxes, check boxes and speed buttons on a real form and reads the
// result back from the tables. SetUp puts one voucher into the host's tblBelege and one booking
// into the session's tblBuchung, and each test checks its results against those starting values. A
// choice or click goes from the control through the form's handler to the session, which writes
// the table; Anwenden brings the session's state back to the controls. Two tests run through a
// table of cases and call TearDown and SetUp themselves between cases, so pointers to the form or
// its controls are only good within one case.
class KopfSchalterFormTest : public PlanScreenTest {
public:
    using PlanScreenTest::Form;
    using PlanScreenTest::H;
    // The data path, the laboratory mode, frmMain and the voucher are set before CreateForm, so
    // the form starts with them in place. The booking has to come afterwards because its table
    // belongs to the form's session.
    void SetUp() override
    {
        PlanScreenTest::SetUp();
        Settings.DatenPfad = DataDir();
        Settings.MehrLaborModus = false;
        frmMain = H;
        H->tblBelege.Append();
        H->tblBelege.FieldByName(QStringLiteral("Kasse")).SetAsString(QStringLiteral("K100"));
        // The two price fields differ on purpose, so a test can tell which one the price list is
        // bound to: 3 shows as "4.", 7 as "8.".
        H->tblBelege.FieldByName(QStringLiteral("Preis")).SetAsInteger(3);
        H->tblBelege.FieldByName(QStringLiteral("PreisPrivat")).SetAsInteger(7);
        H->tblBelege.FieldByName(QStringLiteral("PatAnteil")).SetAsFloat(60);
        H->tblBelege.FieldByName(QStringLiteral("Punktwert")).SetAsFloat(1);
        H->tblBelege.Post();
        H->tblBelege.Edit();

        CreateForm();
        TTable& B = Form->Sitzung->tblBuchung;
        B.Append();
        B.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(72);
        B.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(2);
        B.FieldByName(QStringLiteral("PatientenName")).SetAsString(QStringLiteral("Erika Muster"));
        B.FieldByName(QStringLiteral("Labor")).SetAsBoolean(true);
        B.FieldByName(QStringLiteral("Praxis")).SetAsBoolean(true);
        // Both cost bearers start as 1, the statutory insurer, so a later 2 can only come from the
        // choice under test.
        B.FieldByName(QStringLiteral("KoTr")).SetAsInteger(1);
        B.FieldByName(QStringLiteral("KoTrPraxis")).SetAsInteger(1);
        B.Post();
        EXPECT_TRUE(B.FindKey({72}));
        Form->resize(1280, 960);
        Form->show();
        QCoreApplication::processEvents();
        Form->Anwenden();
        // The booking shown is the stored plan.
        Form->Sitzung->StandMerken();
    }
    // The form goes first, while frmMain and the host's tables still exist; the base fixture is
    // taken down last.
    void TearDown() override
    {
        Form.reset();
        frmMain = nullptr;
        PlanScreenTest::TearDown();
    }

    // Chooses the item with the key in a lookup as the user would: open the
    // list, pick, close.
    void Waehlen(QComboBox* Combo, const QVariant& Schluessel)
    {
        // The key is looked up while the list is open, because opening can shorten it: luKoTr then
        // holds two items instead of three. The index still fits after closing, since the two
        // defaults stand first in both lists.
        Combo->showPopup();
        const int Index = Combo->findData(Schluessel);
        // A failed ASSERT here leaves only this helper, not the calling test, so callers still
        // have to check the effect of the choice.
        ASSERT_GE(Index, 0) << Combo->objectName().toStdString() << " " << Schluessel.toString().toStdString();
        Combo->hidePopup();
        Combo->setCurrentIndex(Index);
        // setCurrentIndex does not emit activated, which Qt keeps for the user's own choice, so
        // the signal is sent by hand.
        emit Combo->activated(Index);
        QCoreApplication::processEvents();
    }
    QStringList Texte(QComboBox* Combo)
    {
        QStringList L;
        for (int I = 0; I < Combo->count(); ++I)
            L << Combo->itemText(I);
        return L;
    }
    QVariant Buchung(const char* Feld) { return Form->Sitzung->tblBuchung.FieldByName(QLatin1String(Feld)).Value(); }
    QVariant Beleg(const char* Feld) { return H->tblBelege.FieldByName(QLatin1String(Feld)).Value(); }
};

TEST_F(KopfSchalterFormTest, EachLookupsChoiceReachesItsHandler)
{
    // The lists as the form shows them.
    EXPECT_EQ(Texte(Form->luKoTr), (QStringList{"Gesetzliche Krankenkasse", "Privat", "Sonstige Kostenträger"}));
    EXPECT_EQ(Form->luKoTr->currentText(), QStringLiteral("Gesetzliche Krankenkasse"));
    EXPECT_EQ(Texte(Form->luPreis).size(), 10);
    EXPECT_EQ(Form->luPreis->itemText(0), QStringLiteral("1."));
    EXPECT_EQ(Form->luPreis->itemText(9), QStringLiteral("10."));
    EXPECT_EQ(Form->luPreis->currentText(), QStringLiteral("4."));  // the voucher's Preis 3
    EXPECT_EQ(Form->luKasse->currentData().toString(), QStringLiteral("K100"));

    struct Fall {
        const char* Name;
        // A pointer to member rather than a QComboBox*: each case builds a new form, and a stored
        // widget pointer would dangle after the first TearDown.
        QComboBox* TfrmGzs::*Combo;
        QVariant Schluessel;
        std::function<void(KopfSchalterFormTest&)> Pruefen;
    };
    const QList<Fall> Faelle = {
        // A private laboratory cost bearer takes the practice side along and
        // binds the price group to the private price.
        {"laboratory cost bearer", &TfrmGzs::luKoTr, 2,
         [](KopfSchalterFormTest& T) {
             EXPECT_EQ(T.Buchung("KoTr").toInt(), 2);
             EXPECT_EQ(T.Buchung("KoTrPraxis").toInt(), 2);
             EXPECT_EQ(T.Form->Sitzung->Anzeige.luPreisFeld, QStringLiteral("PreisPrivat"));
             // The list now shows the voucher's PreisPrivat. Its value 7 counts from zero, so the
             // eighth item, "8.", is current.
             EXPECT_EQ(T.Form->luPreis->currentText(), QStringLiteral("8."));
             EXPECT_EQ(T.Form->luKoTrPraxis->currentText(), QStringLiteral("Privat"));
         }},
        {"practice cost bearer", &TfrmGzs::luKoTrPraxis, 2,
         [](KopfSchalterFormTest& T) {
             EXPECT_EQ(T.Buchung("KoTrPraxis").toInt(), 2);
             EXPECT_EQ(T.Buchung("KoTr").toInt(), 2);
             EXPECT_EQ(T.Form->luKoTr->currentText(), QStringLiteral("Privat"));
         }},
        {"insurer", &TfrmGzs::luKasse, QStringLiteral("K200"),
         [](KopfSchalterFormTest& T) {
             EXPECT_EQ(T.Beleg("Kasse").toString(), QStringLiteral("K200"));
             EXPECT_EQ(T.Form->luKasse->currentData().toString(), QStringLiteral("K200"));
         }},
        {"price group", &TfrmGzs::luPreis, QVariant(),
         [](KopfSchalterFormTest& T) {
             // The cost bearer is still statutory here, so the choice goes to Preis, which moves
             // from 3 to 4, while PreisPrivat keeps its 7.
             EXPECT_EQ(T.Beleg("Preis").toInt(), 4);
             EXPECT_EQ(T.Beleg("PreisPrivat").toInt(), 7);
         }},
        // "Privat" in the bonus class: no share, both cost bearers private.
        {"bonus class", &TfrmGzs::cbBonus, QStringLiteral("Privat\t0"),
         [](KopfSchalterFormTest& T) {
             // The share starts at 60 in SetUp, so 0 shows that the choice wrote it.
             EXPECT_EQ(T.Beleg("PatAnteil").toDouble(), 0.0);
             EXPECT_EQ(T.Buchung("KoTr").toInt(), 2);
             EXPECT_EQ(T.Buchung("KoTrPraxis").toInt(), 2);
             EXPECT_EQ(T.Form->cbBonus->currentText(), QStringLiteral("Privat"));
         }},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // Each case starts from fresh tables. The first TearDown here ends the SetUp that the
        // framework ran, and the framework's final TearDown ends the last one made here, so the
        // pairs stay balanced.
        TearDown();
        // The data directory is emptied while no form or host has it in use; records of the case
        // before would otherwise still be there.
        QDir(DataDir()).removeRecursively();
        SetUp();
        QComboBox* Combo = Form.get()->*F.Combo;
        if (F.Combo == &TfrmGzs::luPreis) {
            // The price list has no keys: its fifth item is group 4.
            emit Combo->activated(4);
            QCoreApplication::processEvents();
        } else {
            Waehlen(Combo, F.Schluessel);
        }
        F.Pruefen(*this);
    }
}

// Opening the list filters the cost bearer table itself, so the filter has to go again even when
// the user picks nothing. Otherwise the third entry would stay missing.
TEST_F(KopfSchalterFormTest, TheCostBearerListShowsTheDefaultsWhileOpenAndAllAfterwards)
{
    Form->luKoTr->showPopup();
    EXPECT_EQ(Texte(Form->luKoTr), (QStringList{"Gesetzliche Krankenkasse", "Privat"}));
    Form->luKoTr->hidePopup();
    QCoreApplication::processEvents();
    // Closed without a choice: the booking is untouched, the list whole again.
    EXPECT_EQ(Buchung("KoTr").toInt(), 1);
    EXPECT_FALSE(GzsDB->tblKoTr.Filtered());
    EXPECT_EQ(Texte(Form->luKoTr).size(), 3);
}

TEST_F(KopfSchalterFormTest, EachBoxAndSpeedButtonWritesTheBookingsFlagAndTheOtherMirrorsIt)
{
    struct Fall {
        const char* Name;
        const char* Schalter;
        const char* Feld;
        // The state after one click. The state before it is taken as the opposite, so a case must
        // agree with SetUp: Labor and Praxis start on, the other flags off.
        bool Nachher;
        const char* Zwilling;
    };
    const Fall Faelle[] = {
        {"function box", "chbFunktion", "Funktion", true,
         "btnFunktionPhoto"},
        {"aesthetic box", "chbAest", "Aest", true,
         "btnAestPhoto"},
        {"elective box", "chbWahlPos", "Wahlpos", true,
         "btnWahlPosPhoto"},
        {"laboratory box", "chbLabor", "Labor", false,
         "btnLabor"},
        {"practice box", "chbPraxis", "Praxis", false,
         "btnPraxis"},
        {"function button", "btnFunktionPhoto", "Funktion",
         true, "chbFunktion"},
        {"aesthetic button", "btnAestPhoto", "Aest", true,
         "chbAest"},
        {"laboratory button", "btnLabor", "Labor", false,
         "chbLabor"},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TearDown();
        QDir(DataDir()).removeRecursively();
        SetUp();
        // Box and speed button are found by object name and handled through their common base
        // class, so one loop serves both. Renaming a control in the form makes the ASSERT below
        // fail.
        auto* Schalter = Form->findChild<QAbstractButton*>(QLatin1String(F.Schalter));
        auto* Zwilling = Form->findChild<QAbstractButton*>(QLatin1String(F.Zwilling));
        ASSERT_TRUE(Schalter && Zwilling);
        EXPECT_EQ(Schalter->isChecked(), !F.Nachher);
        Schalter->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(Buchung(F.Feld).toBool(), F.Nachher);
        EXPECT_EQ(Zwilling->isChecked(), F.Nachher);
        EXPECT_EQ(Schalter->isChecked(), F.Nachher);
    }
}

TEST_F(KopfSchalterFormTest, TheLaboratoryBoxRearrangesTheHeader)
{
    // isHidden tells whether the field itself was hidden, whereas isVisible would also depend on
    // its parents.
    EXPECT_FALSE(Form->edLeistung->isHidden());
    Form->chbLabor->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Buchung("Labor").toBool());
    EXPECT_TRUE(Form->edLeistung->isHidden());
    EXPECT_FALSE(Form->edPraxis->isHidden());
}

TEST_F(KopfSchalterFormTest, TheScreensOwnWritesLeaveTheBoxesHandlersOut)
{
    // With the flag set, the clicks still toggle the boxes on screen, but their handlers must
    // return without writing.
    Form->Sitzung->InternesSchreiben = true;
    for (QCheckBox* Box : {Form->chbFunktion, Form->chbAest, Form->chbWahlPos, Form->chbLabor})
        Box->click();
    Form->Sitzung->InternesSchreiben = false;
    // Events run only after the flag is cleared, so a handler that was merely queued would write
    // now and be caught by the checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Buchung("Funktion").toBool());
    EXPECT_FALSE(Buchung("Aest").toBool());
    EXPECT_FALSE(Buchung("Wahlpos").toBool());
    EXPECT_TRUE(Buchung("Labor").toBool());
    // The next showing puts the boxes back on the booking.
    Form->Anwenden();
    EXPECT_FALSE(Form->chbFunktion->isChecked());
    EXPECT_TRUE(Form->chbLabor->isChecked());
}

// A new plan is a new patient's: its price groups, bonus class, cost bearers
// and allowances come from the settings, whatever the plan before had.
TEST_F(KopfSchalterFormTest, ANewPlanAfterAPrivatePatientsTakesTheDefaultsNotThatPlansTerms)
{
    // These defaults differ from the terms the private plan will have: price group 0 against 3,
    // private group 2 against 4, share 60 against 0. A value carried over therefore shows.
    SetParam(H->tblParam, "KassePreis", 0);
    SetParam(H->tblParam, "PrivatPreis", 2);
    SetParam(H->tblParam, "PatientenAnteil", 60);
    SetParam(H->tblParam, "GZSKoTr", 1);
    SetParam(H->tblParam, "GZSKoTrPraxis", 1);
    // The private patient's plan: bonus class "Privat", private price group 5.
    Waehlen(Form->cbBonus, QStringLiteral("Privat\t0"));
    // The list must be bound to PreisPrivat before the next choice, or item index 4 would be
    // written to Preis instead.
    ASSERT_EQ(Form->Sitzung->Anzeige.luPreisFeld, QStringLiteral("PreisPrivat"));
    emit Form->luPreis->activated(4);
    QCoreApplication::processEvents();
    ASSERT_EQ(Beleg("PreisPrivat").toInt(), 4);
    const int Vorher = Beleg("Referenz").toInt();

    // The answer has to be scripted before the click, because the question about saving comes up
    // while the click is being handled.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("gespeichert"));
    QTest::mouseClick(Form->btnNeuePlanung, Qt::LeftButton);
    QCoreApplication::processEvents();
    Form->Anwenden();

    // A new Referenz proves that another voucher is current; without it the checks below might
    // read the old one.
    ASSERT_NE(Beleg("Referenz").toInt(), Vorher);
    EXPECT_EQ(Beleg("Preis").toInt(), 0);
    EXPECT_EQ(Beleg("PreisPrivat").toInt(), 2);
    EXPECT_EQ(Beleg("PatAnteil").toDouble(), 60.0);
    EXPECT_EQ(Buchung("KoTr").toInt(), 1);
    EXPECT_EQ(Buchung("KoTrPraxis").toInt(), 1);
    EXPECT_EQ(Form->Sitzung->Anzeige.luPreisFeld, QStringLiteral("Preis"));
    EXPECT_EQ(Form->luPreis->currentText(), QStringLiteral("1."));
    EXPECT_EQ(Form->cbBonus->currentText(), QStringLiteral("20% Bonus"));
    EXPECT_EQ(Form->luKoTr->currentText(), QStringLiteral("Gesetzliche Krankenkasse"));
    EXPECT_EQ(Form->luKoTrPraxis->currentText(), QStringLiteral("Gesetzliche Krankenkasse"));
}

TEST_F(KopfSchalterFormTest, TheHeaderWithItsSwitchesIsSavedForReview)
{
    Form->chbFunktion->click();
    QCoreApplication::processEvents();
    QImage Image(Form->Panel1->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled before the panel draws itself and its
    // children into it.
    Image.fill(Qt::white);
    Form->Panel1->render(&Image);
    // The switches are drawn: the function box and its speed button show on.
    EXPECT_TRUE(Form->chbFunktion->isVisible());
    EXPECT_TRUE(Form->btnFunktionPhoto->isVisible());
    EXPECT_TRUE(Form->luKoTr->isVisible());
    // The picture is not compared with anything; the test only makes sure that the file was
    // written.
    const QString Path = RenderCheck::SaveForReview(Image, QStringLiteral("plan_header_switches"));
    EXPECT_TRUE(QFileInfo::exists(Path)) << Path.toStdString();
}

}  // namespace
