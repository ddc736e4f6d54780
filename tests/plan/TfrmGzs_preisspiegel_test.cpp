// The plan screen's button "Preisspiegel aufrufen" and its close: the price
// mirror is made once as the screen's child window, gets the shown booking's
// row at every click and is freed with the screen's close.
#include "tests/programsupport/PlanFixture.h"

#include "costing/Preisspiegel.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "plan/TfrmGzs.h"
#include "tests/support/MsgScript.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class PlanPreisspiegelTest : public PlanSessionTest {
protected:
    void SetUp() override
    {
        PlanSessionTest::SetUp();
        RecordingHost& H = OpenHost();
        SetParam(H.tblParam, "GZSStartseite", 0);
        SetParam(H.tblParam, "PlanungSchrittweise", false);
        SetParam(H.tblParam2, "PatEinblenden", 0);
        Form = std::make_unique<TfrmGzs>();
        frmGzs = Form.get();
    }
    void TearDown() override
    {
        Form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PlanSessionTest::TearDown();
    }
    std::unique_ptr<TfrmGzs> Form;
};

TEST_F(PlanPreisspiegelTest, TheButtonAddsTheShownBookingsRowAndTheCloseFreesTheWindow)
{
    TTable& B = Form->Sitzung->tblBuchung;
    B.Last();
    const int Nummer = B.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger() + 1;
    B.Append();
    B.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(Nummer);
    B.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(1);
    B.FieldByName(QStringLiteral("Arbeitsart")).SetAsString(QStringLiteral("Brücke"));
    B.Post();
    ASSERT_TRUE(B.FindKey({Nummer}));

    Form->btnPreisspiegel->click();
    QPointer<TfrmPreisspiegel> F = frmPreisspiegel;
    ASSERT_TRUE(F);
    EXPECT_EQ(F->parentWidget(), Form.get());
    EXPECT_TRUE(F->isVisible());
    Form->btnPreisspiegel->click();
    EXPECT_EQ(frmPreisspiegel, F.data());
    ASSERT_EQ(F->tPrSp1.RecordCount(), 1);
    F->tPrSp1.First();
    EXPECT_EQ(F->tPrSp1.FieldByName(QStringLiteral("Buchung")).AsInteger(), Nummer);
    EXPECT_EQ(F->tPrSp1.FieldByName(QStringLiteral("Arbeitsart")).AsString(), QStringLiteral("Brücke"));

    Form->Sitzung->FormClose(wsNormal, 0, 0, 800, 600);
    EXPECT_EQ(frmPreisspiegel, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(F.isNull());
    ExpectNothingAsked();
}

}  // namespace
