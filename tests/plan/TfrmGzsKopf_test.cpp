// The plan screen's header as the form shows it by level: the findings panel
// on "Befund", the amounts on a therapy plan, and the level choice's texts.
#include "tests/programsupport/PlanScreenFixture.h"

#include "core/TSettings.h"
#include "plan/TfrmGzs.h"
#include "plan/PlanSitzung.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "tests/support/QtPrint.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {
class PlanHeaderTest : public PlanScreenTest {
protected:
    void SetUp() override
    {
        PlanScreenTest::SetUp();
        Settings.DatenPfad = DataDir();
        Settings.MehrLaborModus = true;
    }
    void TearDown() override
    {
        Form.reset();
        Settings.MehrLaborModus = false;
        PlanScreenTest::TearDown();
    }
    void Ebene(int Nr)
    {
        TTable& B = Form->Sitzung->tblBuchung;
        B.Edit();
        B.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Nr);
        B.Post();
        Form->Sitzung->Anzeige.cbPlanungNr.Modified = false;
        Form->Sitzung->PlanungNrListeAktualisieren();
        Form->Sitzung->cbPlanungNrCloseUp();
        QCoreApplication::processEvents();
    }
    QImage Kopf()
    {
        QImage Image(Form->Panel1->size(), QImage::Format_ARGB32);
        Image.fill(Qt::white);
        Form->Panel1->render(&Image);
        return Image;
    }
};

TEST_F(PlanHeaderTest, TheHeaderShowsTheFindingsPanelOnBefundAndTheAmountsOnATherapyPlan)
{
    CreateForm();
    TTable& B = Form->Sitzung->tblBuchung;
    B.Append();
    B.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(70);
    B.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(0);
    B.FieldByName(QStringLiteral("PatientenName")).SetAsString(QStringLiteral("Erika Muster"));
    B.FieldByName(QStringLiteral("Labor")).SetAsBoolean(true);
    B.FieldByName(QStringLiteral("Praxis")).SetAsBoolean(true);
    B.Post();
    ASSERT_TRUE(B.FindKey({70}));
    Form->resize(1280, 960);
    Form->show();
    QCoreApplication::processEvents();

    Ebene(0);
    EXPECT_TRUE(Form->Panel4->isVisible());
    EXPECT_EQ(Form->edPatientenName->parentWidget(), Form->Panel4);
    EXPECT_EQ(Form->cbPlanungNr->currentText(), QStringLiteral("Befund"));
    EXPECT_EQ(Form->cbPlanungNr->count(), 6);
    // The level choice is not hidden under the findings panel.
    EXPECT_EQ(Form->Panel1->childAt(Form->cbPlanungNr->geometry().center()), Form->cbPlanungNr);
    const QImage Befund = Kopf();

    Ebene(2);
    EXPECT_FALSE(Form->Panel4->isVisible());
    EXPECT_EQ(Form->edPatientenName->parentWidget(), Form->Panel1);
    EXPECT_EQ(Form->cbKasse->parentWidget(), Form->gbBetraege);
    EXPECT_TRUE(Form->gbBetraege->isVisible());
    EXPECT_TRUE(Form->edPatient->isVisible());
    EXPECT_TRUE(Form->edPraxis->isReadOnly());
    EXPECT_EQ(Form->cbPlanungNr->currentText(), QStringLiteral("1.Therapieplan"));
    EXPECT_EQ(Form->cbPlanungNr->itemData(Form->cbPlanungNr->currentIndex()).toInt(), 2);
    EXPECT_EQ(Form->luLabor->count(), 2);
    const QImage Plan = Kopf();

    QImage Beide(Befund.width() + Plan.width() + 8, std::max(Befund.height(), Plan.height()), QImage::Format_ARGB32);
    Beide.fill(Qt::white);
    QPainter P(&Beide);
    P.drawImage(0, 0, Befund);
    P.drawImage(Befund.width() + 8, 0, Plan);
    P.end();
    const QString Path = RenderCheck::SaveForReview(Beide, QStringLiteral("plan_header_befund_and_therapy"));
    EXPECT_TRUE(QFileInfo::exists(Path)) << Path.toStdString();
}

// The patient name carries the button that fetches the patient from the
// archive module, on both header panels.
TEST_F(PlanHeaderTest, ThePatientNamesButtonAsksTheArchiveModule)
{
    CreateForm();
    AppendFormBooking(QStringLiteral("Muster, Erika"));
    Form->resize(1280, 960);
    Form->show();
    QCoreApplication::processEvents();
    int Gefragt = 0;
    Form->Sitzung->PatStammHolen = [&] { ++Gefragt; };
    for (int Nr : {1, 0}) {
        SCOPED_TRACE(Nr);
        Ebene(Nr);
        QWidget* Knopf = Form->edPatientenName->Button();
        ASSERT_TRUE(Knopf->isVisible());
        const int Vorher = Gefragt;
        QTest::mouseClick(Knopf, Qt::LeftButton, {}, Knopf->rect().center());
        EXPECT_EQ(Gefragt, Vorher + 1);
    }
}

// A user picks the other laboratory in the header's list with the keyboard:
// the booking takes that laboratory's number and the header shows its name.
TEST_F(PlanHeaderTest, TheLaboratoryPickedInTheHeadersListGoesOnTheBooking)
{
    CreateForm();
    AppendFormBooking(QStringLiteral("Muster, Erika"));
    Form->resize(1280, 960);
    Form->show();
    QCoreApplication::processEvents();
    Ebene(2);
    QComboBox* Liste = Form->luLabor;
    ASSERT_EQ(Liste->count(), 2);
    const int Vorher = Liste->currentIndex();
    ASSERT_GE(Vorher, 0);
    const int Anderer = Vorher == 1 ? 0 : 1;
    const QString Nummer = Liste->itemData(Anderer).toString();
    const QString Name = Liste->itemText(Anderer);
    ASSERT_NE(Form->Sitzung->tblBuchungLaborNr().AsString(), Nummer);

    Liste->setFocus();
    QTest::keyClick(Liste, Anderer > Vorher ? Qt::Key_Down : Qt::Key_Up);
    QCoreApplication::processEvents();

    EXPECT_EQ(Form->Sitzung->tblBuchungLaborNr().AsString(), Nummer);
    EXPECT_EQ(Form->Sitzung->tblTLabor.FieldByName(QStringLiteral("Nummer")).AsString(), Nummer);
    EXPECT_EQ(Liste->currentText(), Name);
}


// The level is chosen on the closed list by the wheel, the arrow keys,
// Home/End or a typed letter: the level being left keeps what was changed on
// it since it was last stored, as when the open list chose the other level.
TEST_F(PlanHeaderTest, ALevelLeftByWheelOrKeysKeepsItsChangesWhenTheUserComesBack)
{
    enum Weg { RadRunter, RadHoch, Runter, Hoch, Pos1, Ende, Taste2, Taste1 };
    struct Fall {
        const char* Name;
        std::vector<Weg> Hin, Zurueck;
    } const Faelle[] = {
        {"wheel", {RadRunter}, {RadHoch}},
        {"arrow keys", {Runter}, {Hoch}},
        {"end and a typed letter", {Ende}, {Taste1}},
        {"home and a typed letter", {Pos1}, {Taste1}},
        {"typed letters", {Taste2}, {Taste1}},
    };
    // A typed letter extends the list's search text when it follows the last
    // one within the keyboard input interval; each letter here starts a search
    // of its own, so the interval is made short and every letter waits it out.
    const int Intervall = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(1);
    struct IntervallZurueck {
        int Wert;
        ~IntervallZurueck() { QApplication::setKeyboardInputInterval(Wert); }
    } Zurueck{Intervall};
    auto Tippen = [](QComboBox* C, Qt::Key K) { QTest::keyClick(C, K, Qt::NoModifier, 3); };
    CreateForm();
    const int Buchung = AppendFormBooking(QStringLiteral("Muster, Erika"));
    Form->resize(1280, 960);
    Form->show();
    QCoreApplication::processEvents();
    TPlanSitzung& S = *Form->Sitzung;
    TTable& B = S.tblBuchung;
    // Every other level has stored values that differ from what the user sets on level 2.
    for (int Nr : {0, 1, 2, 3, 4, 5}) {
        S.tblBuchZus.Append();
        S.tblBuchZus.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(Buchung);
        S.tblBuchZus.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Nr);
        S.tblBuchZus.FieldByName(QStringLiteral("Arbeitsart")).SetAsString(QStringLiteral("Prothese"));
        S.tblBuchZus.FieldByName(QStringLiteral("ZaHonorar")).SetAsFloat(10 + Nr);
        S.tblBuchZus.FieldByName(QStringLiteral("Funktion")).SetAsBoolean(false);
        S.tblBuchZus.Post();
    }
    auto Tun = [&](Weg W) {
        QComboBox* C = Form->cbPlanungNr;
        auto Rad = [C](int Delta) {
            const QPointF Mitte = QRectF(C->rect()).center();
            QWheelEvent E(Mitte, C->mapToGlobal(Mitte), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(C, &E);
        };
        C->setFocus();
        switch (W) {
        case RadRunter: Rad(-120); break;
        case RadHoch: Rad(120); break;
        case Runter: QTest::keyClick(C, Qt::Key_Down); break;
        case Hoch: QTest::keyClick(C, Qt::Key_Up); break;
        case Pos1: QTest::keyClick(C, Qt::Key_Home); break;
        case Ende: QTest::keyClick(C, Qt::Key_End); break;
        case Taste2: Tippen(C, Qt::Key_2); break;
        case Taste1: Tippen(C, Qt::Key_1); break;
        }
        QCoreApplication::processEvents();
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Ebene(2);
        ASSERT_EQ(S.AktuelleEbene(), 2);
        B.Edit();
        B.FieldByName(QStringLiteral("Arbeitsart")).SetAsString(QStringLiteral("Brücke"));
        B.FieldByName(QStringLiteral("ZaHonorar")).SetAsFloat(65);
        B.FieldByName(QStringLiteral("Funktion")).SetAsBoolean(true);
        B.Post();

        for (Weg W : F.Hin)
            Tun(W);
        ASSERT_NE(S.AktuelleEbene(), 2);
        EXPECT_DOUBLE_EQ(B.FieldByName(QStringLiteral("ZaHonorar")).AsFloat(), 10 + S.AktuelleEbene());
        for (Weg W : F.Zurueck)
            Tun(W);
        ASSERT_EQ(S.AktuelleEbene(), 2);
        EXPECT_EQ(B.FieldByName(QStringLiteral("Arbeitsart")).AsString(), QStringLiteral("Brücke"));
        EXPECT_DOUBLE_EQ(B.FieldByName(QStringLiteral("ZaHonorar")).AsFloat(), 65);
        EXPECT_TRUE(B.FieldByName(QStringLiteral("Funktion")).AsBoolean());
        EXPECT_EQ(Form->cbPlanungNr->itemData(Form->cbPlanungNr->currentIndex()).toInt(), 2);
    }
}

}  // namespace
