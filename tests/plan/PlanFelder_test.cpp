// The plan session's own handlers: the calculated fields that lead the jumbo
// lines, the handlers that mark the plan changed, new insurers, the size
// class, hints and the user commands of the status bar.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TUserRights.h"
#include "tests/support/MsgScript.h"

#include <gtest/gtest.h>

namespace {
// Each test gets a host, a session and one booking for customer K-12, already recorded as
// unchanged. H and S only hold addresses of objects that the base fixture hands out by reference,
// so nothing here deletes them.
class PlanFieldsTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    TPlanSitzung* S = nullptr;
    int Buchung = 0;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenHost();
        S = &CreateSession();
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Teleskop"));
        S->tblBuchung.Edit();
        S->tblBuchung.FieldByName(QStringLiteral("Kunden-Nr")).SetAsString(QStringLiteral("K-12"));
        S->tblBuchung.Post();
        // Has to come after the last Post. Setting the customer number counts as a change to the
        // plan, so without this line a test would start with the session already reporting unsaved
        // work.
        S->StandMerken();
    }

    // Adds one record for the current booking in which only TeleskopPrivat varies. PlanungNr is
    // fixed at 1, so a test that adds again first deletes the previous record.
    void AddPlan(int Teleskop)
    {
        TTable& P = S->tblPlanung;
        P.Append();
        P.FieldByName(QStringLiteral("Buchung")).SetAsInteger(Buchung);
        P.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(1);
        P.FieldByName(QStringLiteral("Zahn")).SetAsInteger(13);
        P.FieldByName(QStringLiteral("Planung")).SetAsInteger(30);
        P.FieldByName(QStringLiteral("Jumbo")).SetAsInteger(301);
        P.FieldByName(QStringLiteral("TeleskopPrivat")).SetAsInteger(Teleskop);
        P.Post();
    }
};
}  // namespace

TEST_F(PlanFieldsTest, TheTemporaryJumboLeadsItsLinesByCostBearerAndPrivateTelescope)
{
    // Jumbo 301 of the demonstration catalogue is a telescope (TeleskopFlag 1);
    // the first laboratory cost bearer is the statutory one, Counter 1.
    GzsDB->tblKoTr.First();
    const int KoTr = GzsDB->tblKoTr.FieldByName(QStringLiteral("Counter")).AsInteger();
    ASSERT_EQ(KoTr, 1);
    struct Case {
        int PlanTeleskop;
        int Erwartet;
    };
    // The expected flag is not simply "value other than zero": 2 and 10 give 1, while 1 gives 0
    // just as 0 does.
    for (const Case& C : {Case{2, 1}, Case{10, 1}, Case{1, 0}, Case{0, 0}}) {
        SCOPED_TRACE(C.PlanTeleskop);
        S->tblPlanung.First();
        // There is no Next in this loop because Delete already makes the following record current.
        // Stepping on as well would leave every second record behind.
        while (!S->tblPlanung.Eof())
            S->tblPlanung.Delete();
        AddPlan(C.PlanTeleskop);
        ASSERT_TRUE(S->tblTmpJumbo.FindKey({301}));
        // The plan record was added behind this table's back, so its row is read again before the
        // calculated fields are compared.
        S->tblTmpJumbo.Refresh();
        EXPECT_EQ(S->tblTmpJumbo.FieldByName(QStringLiteral("KoTr")).AsInteger(), KoTr);
        EXPECT_EQ(S->tblTmpJumbo.FieldByName(QStringLiteral("TeleskopPrivat")).AsInteger(), C.Erwartet);
        // The same jumbo stays selected across the cases. Closing and opening makes the lines come
        // up afresh for the current plan record instead of showing values from the case before.
        S->tblTmpJumZeil.Close();
        S->tblTmpJumZeil.Open();
        for (S->tblTmpJumZeil.First(); !S->tblTmpJumZeil.Eof(); S->tblTmpJumZeil.Next()) {
            EXPECT_EQ(S->tblTmpJumZeil.FieldByName(QStringLiteral("Jumbo")).AsInteger(), 301);
            EXPECT_EQ(S->tblTmpJumZeil.FieldByName(QStringLiteral("KoTr")).AsInteger(), KoTr);
            EXPECT_EQ(S->tblTmpJumZeil.FieldByName(QStringLiteral("Teleskop")).AsInteger(), C.Erwartet);
        }
    }
}

TEST_F(PlanFieldsTest, JumboLinesHiddenForTheBookingsCustomerOrForAllAreMarked)
{
    // A separate table picks three consecutive lines of the file, one for each way a hiding row
    // can apply: to this customer, to everyone, or to somebody else.
    TTable Zeilen;
    Zeilen.SetDatabaseName(QStringLiteral("VozevaRaved"));
    Zeilen.SetTableName(QStringLiteral("GZSJumZeil.DB"));
    Zeilen.Open();
    Zeilen.First();
    const int Kunde = Zeilen.FieldByName(QStringLiteral("Counter")).AsInteger();
    Zeilen.Next();
    const int Alle = Zeilen.FieldByName(QStringLiteral("Counter")).AsInteger();
    Zeilen.Next();
    const int Andere = Zeilen.FieldByName(QStringLiteral("Counter")).AsInteger();
    // Appends one hiding row. A null customer makes the row count for everybody, which the
    // AlleAusblenden column of the cases below shows.
    auto Hide = [](const QVariant& Fuer, int Datei, int Zeile) {
        TTable& A = GzsDB->tblAusblend;
        A.Append();
        A.FieldByName(QStringLiteral("Kunde")).SetValue(Fuer);
        A.FieldByName(QStringLiteral("Datei")).SetAsInteger(Datei);
        A.FieldByName(QStringLiteral("Datensatz")).SetAsInteger(Zeile);
        A.Post();
    };
    Hide(QStringLiteral("K-12"), 4, Kunde);
    Hide(QVariant(), 4, Alle);
    Hide(QStringLiteral("K-99"), 4, Andere);
    Hide(QVariant(), 5, Andere);  // a practice line's row does not hide a laboratory line

    TTable& T = S->tblTmpJumZeil;
    // Without its master the table is no longer limited to the lines of one jumbo. The index on
    // Counter then lets FindKey take a line number directly.
    T.SetMasterSource(nullptr);
    T.SetMasterFields(QString());
    T.SetIndexFieldNames(QStringLiteral("Counter"));
    T.Open();
    struct Case {
        int Zeile, Ausblenden, AlleAusblenden;
    };
    // K-12 is the booking's customer, so its line gets Ausblenden alone, and the row without a
    // customer sets AlleAusblenden alone. The third line has a row for K-99 and one for Datei 5,
    // and neither may set a mark.
    for (const Case& C : {Case{Kunde, 1, 0}, Case{Alle, 0, 1}, Case{Andere, 0, 0}}) {
        SCOPED_TRACE(C.Zeile);
        ASSERT_TRUE(T.FindKey({C.Zeile}));
        EXPECT_EQ(T.FieldByName(QStringLiteral("Ausblenden")).AsInteger(), C.Ausblenden);
        EXPECT_EQ(T.FieldByName(QStringLiteral("AlleAusblenden")).AsInteger(), C.AlleAusblenden);
    }
}

TEST_F(PlanFieldsTest, EditingTheBookingOrItsPlanMarksThePlanChangedAndNewInsurersAreStatutoryOnes)
{
    struct Case {
        const char* Name;
        std::function<void()> Change;
        bool Geaendert;
    };
    // The order matters: the third case deletes the record that the second one added. Entering
    // edit and cancelling must not count as a change.
    const Case Cases[] = {
        {"booking put into edit and left", [this] { S->tblBuchung.Edit(); S->tblBuchung.Cancel(); }, false},
        {"plan record added", [this] { AddPlan(0); }, true},
        {"plan record deleted", [this] { S->tblPlanung.First(); S->tblPlanung.Delete(); }, true},
        {"customer typed",
         [this] {
             S->tblBuchung.Edit();
             S->tblBuchung.FieldByName(QStringLiteral("Kunden-Nr")).SetAsString(QStringLiteral("K-13"));
         },
         true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Takes a new reference state for each case, so a change made by the case before cannot
        // make this one report true.
        S->StandMerken();
        C.Change();
        EXPECT_EQ(S->PlanUngespeichert(), C.Geaendert);
    }
    // The last case leaves the booking in edit with K-13 typed. That edit is closed before the
    // insurer table is used.
    if (S->tblBuchung.State() != dsBrowse)
        S->tblBuchung.Post();
    S->tblKassen.Append();
    // No field has been set since Append, so both values come from the defaults given to a new
    // record. Cancel afterwards keeps the unfinished insurer out of the table.
    EXPECT_EQ(S->tblKassen.FieldByName(QStringLiteral("Typ")).AsInteger(), 6);
    EXPECT_FALSE(S->tblKassen.FieldByName(QStringLiteral("Praxislabor")).AsBoolean());
    S->tblKassen.Cancel();
}

TEST_F(PlanFieldsTest, TheSizeClassHidesTheControlsUnderTheChartOnNarrowScreens)
{
    // With the parameter on, the visibility of chbKPREF depends on the size alone. The last step
    // turns it off and shows that the box then stays hidden at 1280 as well.
    SetParam(H->tblParam2, "KPREFAuto", 1);
    S->GroesseAnpassen(1023, 768);
    TPlanAnzeige& A = S->Anzeige;
    EXPECT_EQ(A.SchemaBreite, 368);
    EXPECT_EQ(A.SchemaHoehe, 363);
    EXPECT_EQ(A.VideoBreite, 532);
    EXPECT_EQ(A.VideoHoehe, 436);
    for (const TControlZustand* C : {&A.btnBearbeiten, &A.btnUndo, &A.btnHKPParam, &A.chbRendered, &A.chbKPREF})
        EXPECT_FALSE(C->Visible);
    // The two panels swap: Panel8 stands in while the controls are hidden, and Panel20 returns
    // with them.
    EXPECT_TRUE(A.Panel8.Visible);
    EXPECT_FALSE(A.Panel20.Visible);
    S->GroesseAnpassen(1280, 960);
    for (const TControlZustand* C : {&A.btnBearbeiten, &A.btnUndo, &A.btnHKPParam, &A.chbRendered, &A.chbKPREF})
        EXPECT_TRUE(C->Visible);
    EXPECT_FALSE(A.Panel8.Visible);
    EXPECT_TRUE(A.Panel20.Visible);
    SetParam(H->tblParam2, "KPREFAuto", 0);
    S->GroesseAnpassen(1280, 960);
    EXPECT_FALSE(A.chbKPREF.Visible);
}

TEST_F(PlanFieldsTest, HintsShowTheirLongPartAndTheStatusMenuLogsOut)
{
    // Of a hint with a bar, only the text behind the bar is shown. A hint without one is shown
    // whole.
    S->HinweisAnzeigen(QStringLiteral("Speichern|Speichert die Planung"));
    EXPECT_EQ(S->Anzeige.StatusPanel1, QStringLiteral("Speichert die Planung"));
    S->HinweisAnzeigen(QStringLiteral("Nur kurz"));
    EXPECT_EQ(S->Anzeige.StatusPanel1, QStringLiteral("Nur kurz"));
    CurrentUser = QStringLiteral("BERT");
    // The name is held both in the global and in the status panel, and logging out has to empty
    // both before the login item is offered again.
    S->Anzeige.StatusPanel3 = CurrentUser;
    EXPECT_FALSE(S->AnmeldenSichtbar());
    S->puStatusUserLogoutClick();
    EXPECT_TRUE(CurrentUser.isEmpty());
    EXPECT_TRUE(S->Anzeige.StatusPanel3.isEmpty());
    EXPECT_TRUE(S->AnmeldenSichtbar());
    // Emptied so that the comparison proves the login click leads to exactly one recorded call.
    Calls.clear();
    S->puStatusUserLoginClick();
    EXPECT_EQ(Calls, QStringList({"RechtPruefen(Parameter)"}));
}
