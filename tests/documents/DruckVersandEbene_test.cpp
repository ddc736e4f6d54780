// The plan level after a print or send run: the runs that build the tooth
// cross move a findings level to the standard care, and whichever way the
// user leaves them, the screen stands on the level it stood on before.
#include "tests/programsupport/PlanScreenFixture.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "documents/DruckAuswahl.h"
#include "documents/KostenAnfrage.h"
#include "documents/LaborAuftrag.h"
#include "documents/VersandAuswahl.h"
#include "plan/PlanSitzung.h"
#include "plan/TfrmGzs.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/MsgScript.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Starts each test with the plan form shown and one booking in it. The helpers act on the form's
// own widgets and then let the event loop run, so the checks after them see the finished state.
class EbeneNachLaufTest : public PlanScreenTest {
protected:
    void SetUp() override
    {
        PlanScreenTest::SetUp();
        Settings.SendKostenanfrage = Settings.SendLaborAuftrag = true;
        CreateForm();
        AppendFormBooking(S("Maier, Petra"), S("Krone"));
        Form->resize(1200, 800);
        // The form has to be shown: isVisible() is false for a child of a hidden window, so the
        // checks on pnlEasyClick would mean nothing.
        Form->show();
        QCoreApplication::processEvents();
    }

    void EbeneWaehlen(const QString& Text)
    {
        // The prefix match lets a caller give just the start of an entry. findText() gives -1 if
        // none fits; the ASSERT then leaves only this helper, and the calling test goes on with
        // the old level.
        QComboBox* Box = Form->cbPlanungNr;
        const int Index = Box->findText(Text, Qt::MatchStartsWith);
        ASSERT_GE(Index, 0) << Text.toStdString();
        Box->setCurrentIndex(Index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so it is emitted by hand once the index is set.
        emit Box->activated(Index);
        QCoreApplication::processEvents();
    }

    int Ebene() const { return Form->Sitzung->AktuelleEbene(); }

    void SeiteKlicken(TPlanSeite Seite)
    {
        // The page's enum value serves as the tab index, so the order of TPlanSeite has to match
        // the order of the tabs.
        QTabBar* Leiste = Form->PageControl1->tabBar();
        QTest::mouseClick(Leiste, Qt::LeftButton, {}, Leiste->tabRect(int(Seite)).center());
        QCoreApplication::processEvents();
    }
};

// The way out: the choice's button, and the dialog it opens with the
// button that leaves it.
enum class Weg { KostenanfrageMail, LaborauftragMail, KostenanfrageDruck, LaborauftragDruck };

// Each row runs in three steps: choose the level, register what to do in the two dialogs, then
// click. The handlers must be in place before the click, since a modal dialog holds up the test's
// own code until it is closed.
TEST_F(EbeneNachLaufTest, CancellingACostInquiryOrOrderLeavesTheLevelTheUserWasOn)
{
    const struct {
        const char* Row;
        const char* Stufe;
        int Nummer;
        Weg Durch;
    } Cases[] = {
        {"findings, cost inquiry by mail", "Befund", 0, Weg::KostenanfrageMail},
        {"findings, laboratory order by mail", "Befund", 0, Weg::LaborauftragMail},
        {"findings, cost inquiry printed", "Befund", 0, Weg::KostenanfrageDruck},
        {"findings, laboratory order printed", "Befund", 0, Weg::LaborauftragDruck},
        {"therapy plan, cost inquiry by mail", "1.Therapieplan", 2, Weg::KostenanfrageMail},
    };
    AddPlan(17, 1);
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Row);
        EbeneWaehlen(S(C.Stufe));
        ASSERT_EQ(Ebene(), C.Nummer);
        // Mail picks the form's button and the first dialog, Anfrage the button in that dialog and
        // the second dialog. LaborauftragMail gives true and false: btnSenden, TdlgVersandAuswahl,
        // BitBtn2, TdlgLaborAuftrag.
        const bool Mail = C.Durch == Weg::KostenanfrageMail || C.Durch == Weg::LaborauftragMail;
        const bool Anfrage = C.Durch == Weg::KostenanfrageMail || C.Durch == Weg::KostenanfrageDruck;
        if (Mail)
            ImModalenFenster<TdlgVersandAuswahl>([Anfrage](TdlgVersandAuswahl& D) {
                QTest::mouseClick(Anfrage ? D.BitBtn1 : D.BitBtn2, Qt::LeftButton);
            });
        else
            ImModalenFenster<TdlgDruckAuswahl>([Anfrage](TdlgDruckAuswahl& D) {
                QTest::mouseClick(Anfrage ? D.BitBtn1 : D.BitBtn2, Qt::LeftButton);
            });
        // While the dialog is open the level box names the level the user
        // stood on, and the panel behind it is that level's.
        bool Gezeigt = false;
        const auto KastenUndTafelEinig = [this, &C, &Gezeigt] {
            Gezeigt = true;
            const QString Kasten = Form->cbPlanungNr->currentText();
            EXPECT_TRUE(Kasten.startsWith(S(C.Stufe))) << "while open: " << Kasten.toStdString();
            // Compares two truth values: the panel is visible exactly when the box shows the
            // findings. In the therapy plan row both are false.
            EXPECT_EQ(Kasten.startsWith(S("Befund")), Form->pnlEasyClick->isVisible()) << Kasten.toStdString();
        };
        if (Anfrage)
            ImModalenFenster<TdlgKostenAnfrage>([&KastenUndTafelEinig](TdlgKostenAnfrage& D) {
                KastenUndTafelEinig();
                QTest::mouseClick(D.btnAbbrechen, Qt::LeftButton);
            });
        else
            ImModalenFenster<TdlgLaborAuftrag>([&KastenUndTafelEinig](TdlgLaborAuftrag& D) {
                KastenUndTafelEinig();
                QTest::mouseClick(D.btnAbbrechen, Qt::LeftButton);
            });
        QTest::mouseClick(Mail ? Form->btnSenden : Form->btnDrucken, Qt::LeftButton);
        QCoreApplication::processEvents();
        // The checks in the lambda run only if the second dialog opened; without this line a run
        // that never got there could pass unnoticed.
        EXPECT_TRUE(Gezeigt);
        EXPECT_EQ(Ebene(), C.Nummer);
        EXPECT_TRUE(Form->cbPlanungNr->currentText().startsWith(S(C.Stufe))) << Form->cbPlanungNr->currentText().toStdString();
        EXPECT_EQ(Form->pnlEasyClick->isVisible(), C.Nummer == 0);
        EXPECT_FALSE(SendeModus);
    }
}

TEST_F(EbeneNachLaufTest, TheHkpFormsRefusedForWantOfStandardCareLeaveTheFindingsLevel)
{
    EbeneWaehlen(S("Befund"));
    // The standard care is empty: the check says so and nothing is printed.
    ExpectQuestion(S("OK"), S("Bitte erfassen Sie zuerst einen Befund"));
    ImModalenFenster<TdlgVersandAuswahl>(
        [](TdlgVersandAuswahl& D) { QTest::mouseClick(D.BitBtn13, Qt::LeftButton); });
    QTest::mouseClick(Form->btnSenden, Qt::LeftButton);
    QCoreApplication::processEvents();
    // A refusal is one more way out of the run, so the level must be 0 again just as after a
    // cancelled dialog.
    EXPECT_EQ(Ebene(), 0);
    EXPECT_TRUE(Form->pnlEasyClick->isVisible());
}

TEST_F(EbeneNachLaufTest, LeavingTheCrossTabAfterAnInquiryFromItReturnsToTheFindings)
{
    EbeneWaehlen(S("Befund"));
    SeiteKlicken(TPlanSeite::tshZahnkreuz);
    ASSERT_EQ(Ebene(), 1);   // the cross shows no findings level
    ImModalenFenster<TdlgVersandAuswahl>([](TdlgVersandAuswahl& D) { QTest::mouseClick(D.BitBtn1, Qt::LeftButton); });
    ImModalenFenster<TdlgKostenAnfrage>([](TdlgKostenAnfrage& D) { QTest::mouseClick(D.btnAbbrechen, Qt::LeftButton); });
    QTest::mouseClick(Form->btnSenden, Qt::LeftButton);
    QCoreApplication::processEvents();
    // The cancel goes back to the level before the run, which is 1 here because the cross tab is
    // still open. Only the change of tab below brings back level 0, chosen before the cross was
    // opened.
    EXPECT_EQ(Ebene(), 1);
    SeiteKlicken(TPlanSeite::tshZahnschemaPhoto);
    EXPECT_EQ(Ebene(), 0);
    EXPECT_TRUE(Form->pnlEasyClick->isVisible());
}

}  // namespace
