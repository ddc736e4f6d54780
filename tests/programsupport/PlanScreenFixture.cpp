/*
 * Puts a plan form on the hidden host and writes bookings and plan records straight into the
 * tables of the form's session. SetUp opens the host, and CreateForm has to follow before
 * AppendFormBooking or AddPlan, since both reach their tables through Form. AddPlan takes its
 * booking number from the session, so a booking has to be shown first. Both end with StandMerken,
 * after the row is posted.
 */
#include "tests/programsupport/PlanScreenFixture.h"

#include "plan/TfrmGzs.h"

#include <QCoreApplication>

void PlanScreenTest::SetUp()
{
    PlanSessionTest::SetUp();
    H = &OpenHost();
    SetParam(H->tblParam, "GZSStartseite", 0);
    SetParam(H->tblParam, "PlanungSchrittweise", false);
    SetParam(H->tblParam2, "PatEinblenden", 0);
}

void PlanScreenTest::TearDown()
{
    // The form goes while the host is still up. Deletions its widgets left to deleteLater are then
    // run by hand, as they would otherwise wait for an event loop.
    Form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PlanSessionTest::TearDown();
}

TfrmGzs& PlanScreenTest::CreateForm()
{
    Form = std::make_unique<TfrmGzs>();
    frmGzs = Form.get();
    return *Form;
}

int PlanScreenTest::AppendFormBooking(const QString& Patient, const QString& Arbeitsart)
{
    TTable& B = Form->Sitzung->tblBuchung;
    B.Last();
    // One more than the last row's number: 41 at the end gives 42.
    const int Nummer = B.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger() + 1;
    B.Append();
    B.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(Nummer);
    B.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(1);
    if (!Patient.isEmpty())
        B.FieldByName(QStringLiteral("PatientenName")).SetAsString(Patient);
    if (!Arbeitsart.isEmpty())
        B.FieldByName(QStringLiteral("Arbeitsart")).SetAsString(Arbeitsart);
    B.Post();
    EXPECT_TRUE(B.FindKey({Nummer}));
    Form->Sitzung->StandMerken();
    return Nummer;
}

void PlanScreenTest::AddPlan(int Zahn, int Planung, int Jumbo)
{
    TTable& P = Form->Sitzung->tblPlanung;
    P.Append();
    P.FieldByName(QStringLiteral("Buchung")).SetAsInteger(Form->Sitzung->GezeigteBuchung());
    P.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(1);
    P.FieldByName(QStringLiteral("Zahn")).SetAsInteger(Zahn);
    P.FieldByName(QStringLiteral("Planung")).SetAsInteger(Planung);
    // Without a jumbo the field stays unwritten instead of holding 0.
    if (Jumbo)
        P.FieldByName(QStringLiteral("Jumbo")).SetAsInteger(Jumbo);
    P.Post();
    Form->Sitzung->StandMerken();
}
