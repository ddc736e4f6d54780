// The plan screen's button "Preisspiegel aufrufen" and its close: the price
// mirror is made once as the screen's child window, gets the shown booking's
// row at every click and is freed with the screen's close.
#include "tests/programsupport/PlanScreenFixture.h"

#include "costing/Preisspiegel.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "plan/TfrmGzs.h"
#include "tests/support/MsgScript.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class PlanPreisspiegelTest : public PlanScreenTest {
protected:
    void SetUp() override
    {
        PlanScreenTest::SetUp();
        CreateForm();
    }
};

TEST_F(PlanPreisspiegelTest, TheButtonAddsTheShownBookingsRowAndTheCloseFreesTheWindow)
{
    const int Nummer = AppendFormBooking({}, QStringLiteral("Brücke"));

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
