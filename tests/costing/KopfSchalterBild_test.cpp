// The plan screen's header after a switch to a private laboratory cost
// bearer: the sums button turns red, saved as a picture for review.
#include "tests/programsupport/PlanScreenFixture.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "plan/TfrmGzs.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class KopfSchalterBildTest : public PlanScreenTest {
protected:
    void TearDown() override
    {
        Form.reset();
        PlanScreenTest::TearDown();
    }
};

TEST_F(KopfSchalterBildTest, APrivateCostBearerMarksTheSumsStaleInTheHeader)
{
    CreateForm();
    TTable& B = Form->Sitzung->tblBuchung;
    B.Append();
    B.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(71);
    B.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(2);
    B.FieldByName(QStringLiteral("PatientenName")).SetAsString(QStringLiteral("Erika Muster"));
    B.FieldByName(QStringLiteral("Labor")).SetAsBoolean(true);
    B.FieldByName(QStringLiteral("Praxis")).SetAsBoolean(true);
    B.FieldByName(QStringLiteral("KoTr")).SetAsInteger(1);
    B.FieldByName(QStringLiteral("KoTrPraxis")).SetAsInteger(1);
    B.Post();
    ASSERT_TRUE(B.FindKey({71}));
    Form->resize(1280, 960);
    Form->show();
    QCoreApplication::processEvents();
    // A crown on 14: the switch asks, and No keeps the plan and its sums stale.
    Anhaengen(QStringLiteral("Daruze"), QStringLiteral("GZSPlanung.db"),
              {{QStringLiteral("Buchung"), 71}, {QStringLiteral("PlanungNr"), 2}, {QStringLiteral("Zahn"), 14},
               {QStringLiteral("Planung"), 10}, {QStringLiteral("Jumbo"), 101}, {QStringLiteral("Gruppe"), 0},
               {QStringLiteral("KoTr"), 1}, {QStringLiteral("KoTrPraxis"), 1}, {QStringLiteral("ZahnIndex"), 1}});
    Form->Sitzung->tblPlanung.Refresh();
    Form->Sitzung->PlanGitterSetzen();
    Form->Sitzung->tblPlanungOK.Refresh();
    QCoreApplication::processEvents();
    const QColor Vorher = Form->btnSumme->palette().color(QPalette::ButtonText);

    B.Edit();
    B.FieldByName(QStringLiteral("KoTr")).SetAsInteger(2);
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Möchten Sie die gesamte Planung umstellen ?"));
    Form->Sitzung->luKoTrCloseUp();
    QCoreApplication::processEvents();

    EXPECT_TRUE(Form->Sitzung->Anzeige.btnSumme.RoteSchrift);
    EXPECT_EQ(Form->btnSumme->palette().color(QPalette::ButtonText), QColor(Qt::red));
    EXPECT_NE(Vorher, QColor(Qt::red));
    EXPECT_EQ(B.FieldByName(QStringLiteral("KoTrPraxis")).AsInteger(), 2);

    // The whole screen: the header and the sums button "QK" below the chart.
    const QImage Kopf = Form->grab().toImage();
    const QString Path = RenderCheck::SaveForReview(Kopf, QStringLiteral("plan_header_private_cost_bearer"));
    EXPECT_TRUE(QFileInfo::exists(Path)) << Path.toStdString();
}

}  // namespace
