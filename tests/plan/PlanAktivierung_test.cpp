// The plan session's first activation and its tab change, run without a form
// on the demonstration data with the operations of later parts recorded.
#include "tests/programsupport/PlanFixture.h"

#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "tests/support/MsgScript.h"

#include <gtest/gtest.h>

namespace {
// Drives the plan session through its activation, tab-change and close handlers with a recording
// host and no form, and checks what the session did by the names collected in Calls. SetUp builds
// the host, its parameters, the session and one booking in that order; each test then changes a
// few flags, calls a handler and compares Calls, the display state and the opened dialogs. Most
// comparisons cover the whole list, so order and repetition count, and tests clear Calls between
// phases to judge one handler alone. Some flags, such as SvpImportPending, live outside the
// session and are put back after use.
class PlanActivationTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    TPlanSitzung* S = nullptr;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenHost();
        // Known starting values, with the stepwise question and the patient sheet switched off, so
        // a test that wants either has to turn it on itself.
        SetParam(H->tblParam, "GZSStartseite", 0);
        SetParam(H->tblParam, "PlanungSchrittweise", false);
        SetParam(H->tblParam2, "PatEinblenden", 0);
        S = &CreateSession();
        // The kind of work "Krone" matters later: the stepwise question quotes it, and the last
        // test treats "Krone" as the same kind and "Brücke" as another.
        AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"));
        S->StartSeiteSetzen();
        SvpImportPending = false;
    }
    void TearDown() override
    {
        // Cleared here as well as in SetUp, because a test that sets the flag and stops early
        // would otherwise hand a pending import to whatever runs next.
        SvpImportPending = false;
        PlanSessionTest::TearDown();
    }
};
}  // namespace

TEST_F(PlanActivationTest, TheFirstActivationRunsItsStepsInOrderOnceWithImportsAndTheStepwiseQuestion)
{
    SetParam(H->tblParam, "PlanungSchrittweise", true);
    S->UebergabeImportAusstehend = true;
    SvpImportPending = true;
    // The answer has to be scripted before the activation, as the question comes up inside
    // FormActivate.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Soll die Arbeit \"Krone\" schrittweise übernommen werden ?"));
    S->FormActivate();
    EXPECT_EQ(Calls, QStringList({"LeistenVorbereiten", "chbLaborClick", "cbPlanungNrCloseUp",
                                  "ZahnschemataInitialisieren", "ZahnschemaNeuZeichnen", "PlanungImportieren",
                                  "SummenBerechnen", "SummenBerechnen"}));
    EXPECT_FALSE(S->SchrittweiseUebernahme);  // the redraw it was asked for ends it
    EXPECT_FALSE(S->UebergabeImportAusstehend);
    EXPECT_FALSE(SvpImportPending);
    EXPECT_TRUE(S->SummenVeraltet);
    EXPECT_TRUE(S->Anzeige.btnSumme.RoteSchrift);
    EXPECT_TRUE(ChartActive);
    EXPECT_FALSE(S->Anzeige.Sanduhr);

    // From here only the second activation counts: leaving and returning switches ChartActive off
    // and on again but repeats none of the first activation's steps.
    Calls.clear();
    S->FormDeactivate();
    EXPECT_FALSE(ChartActive);
    S->FormActivate();
    EXPECT_TRUE(Calls.isEmpty());
    EXPECT_TRUE(ChartActive);
}

TEST_F(PlanActivationTest, ANewKindOfWorkOffersTheTypicalWorkAndOpensThePatientSheet)
{
    SetParam(H->tblParam2, "PatEinblenden", 1);
    S->ArbeitsartNeu = true;
    S->FormActivate();
    // The offer comes right after the bars are prepared and before the laboratory and level steps;
    // the patient sheet comes last, once the rest is set up.
    EXPECT_EQ(Calls, QStringList({"LeistenVorbereiten", "TypischeArbeitAnbieten", "chbLaborClick",
                                  "cbPlanungNrCloseUp", "PatientendatenZeigen"}));
    ExpectNothingAsked();
}

TEST_F(PlanActivationTest, AFirstActivationWhileDisabledNeverRunsItsBody)
{
    // The first activation is used up even while the screen is disabled: the later, enabled one
    // finds ErsteAktivierungErledigt set and runs no step, yet the chart still becomes active.
    S->Anzeige.BildschirmAktiv = false;
    S->FormActivate();
    S->Anzeige.BildschirmAktiv = true;
    S->FormActivate();
    EXPECT_TRUE(Calls.isEmpty());
    EXPECT_TRUE(S->ErsteAktivierungErledigt);
    EXPECT_TRUE(ChartActive);
}

TEST_F(PlanActivationTest, FailedImportsAreToldAndTheHandOverWaitEnds)
{
    // Both named operations fail. Two messages in this order show that the first failure does not
    // stop the activation from trying the second import.
    Session->Failing = {QStringLiteral("PlanungImportieren"), QStringLiteral("SummenBerechnen")};
    S->UebergabeImportAusstehend = true;
    S->UebergabeLaeuft = true;
    SvpImportPending = true;
    S->FormActivate();
    EXPECT_EQ(MsgTexts(), QStringList({"Datenimport fehlgeschlagen !", "Auftragsimport fehlgeschlagen !"}));
    // The running hand-over ends despite the failure, so the caller is not kept waiting, but the
    // import stays marked as outstanding; after the successful import in the first test that mark
    // is cleared.
    EXPECT_FALSE(S->UebergabeLaeuft);
    EXPECT_TRUE(S->UebergabeImportAusstehend);
}

TEST_F(PlanActivationTest, AnImportRequestOfThePracticeSystemLeavesTheHandOverFileAlone)
{
    H->MessageImportActive = true;
    S->UebergabeImportAusstehend = true;
    S->FormActivate();
    EXPECT_FALSE(Calls.contains(QStringLiteral("PlanungImportieren")));
}

TEST_F(PlanActivationTest, EachLauncherTabOpensItsWindowOnceAndReturnsToTheFormerTab)
{
    struct Case {
        TPlanSeite Seite;
        const char* Klasse;
    };
    const Case Cases[] = {{TPlanSeite::tshRecall, "TfrmPatRecall"},
                          {TPlanSeite::tshVdds, "TfrmVddsImport"},
                          {TPlanSeite::tshFlyer, "TfrmFlyer"},
                          {TPlanSeite::tshRVK, "TfrmRVSuchen"}};
    // A launcher tab is never kept as the active one, so a real tab must be chosen first for the
    // session to return to.
    S->PageControl1Change(TPlanSeite::tshBilder);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Klasse);
        int Shown = 0;
        // Shown counts dialogs actually run, while Aufrufe lists the classes requested; checking
        // both catches a dialog that is created but not shown, or shown twice.
        S->Dialoge.Registrieren(QLatin1String(C.Klasse), [&Shown] {
            return std::make_unique<TSkriptDialog>(mrOk, [&Shown] { ++Shown; });
        });
        S->Dialoge.Aufrufe.clear();
        S->PageControl1Change(C.Seite);
        EXPECT_EQ(Shown, 1);
        EXPECT_EQ(S->Dialoge.Aufrufe, QStringList(QLatin1String(C.Klasse)));
        EXPECT_EQ(S->Anzeige.AktiveSeite, TPlanSeite::tshBilder);
        EXPECT_EQ(S->LetzteSeite, TPlanSeite::tshBilder);
    }
    Calls.clear();
    // These two tabs start an operation of the session instead of a registered dialog, and they
    // too leave the former tab active.
    S->PageControl1Change(TPlanSeite::tshWahlleistungen);
    S->PageControl1Change(TPlanSeite::tshPatientenDaten);
    EXPECT_EQ(Calls, QStringList({"luArbeitsartCustomDlg", "PatientendatenZeigen"}));
    EXPECT_EQ(S->Anzeige.AktiveSeite, TPlanSeite::tshBilder);
}

TEST_F(PlanActivationTest, TheSettingsTabNeedsTheRightAndItsTableCheckAnswerEndsTheScreen)
{
    int Result = 1;
    // Result is captured by reference, so assigning it below changes the next dialog's answer
    // without registering the dialog again.
    S->Dialoge.Registrieren(QStringLiteral("TfrmParameter"),
                            [&Result] { return std::make_unique<TSkriptDialog>(Result); });
    S->PageControl1Change(TPlanSeite::tshZahnkreuz);

    // Without the right, only the check itself is recorded: no dialog opens and the tab stays
    // where it was.
    Session->RightGranted = false;
    Calls.clear();
    S->PageControl1Change(TPlanSeite::tshParameter);
    EXPECT_EQ(Calls, QStringList({"RechtPruefen(Parameter)"}));
    EXPECT_TRUE(S->Dialoge.Aufrufe.isEmpty());
    EXPECT_EQ(S->Anzeige.AktiveSeite, TPlanSeite::tshZahnkreuz);

    Session->RightGranted = true;
    // Changed before the dialog opens, so that KostaufZeigen being 1 afterwards shows the
    // parameters were read again when it closed.
    SetParam(H->tblParam2, "KostaufZeigen", 1);
    Calls.clear();
    S->PageControl1Change(TPlanSeite::tshParameter);
    EXPECT_EQ(Calls, QStringList({"RechtPruefen(Parameter)", "KopfbereichAnpassen", "SummenBerechnen"}));
    EXPECT_EQ(KostaufZeigen, 1);
    EXPECT_EQ(S->Anzeige.ModalResult, mrNone);

    // Answer 1 above left ModalResult at mrNone; answer 5 ends the screen with mrCancel. Aufrufe
    // then holds two entries, because the refused attempt added none.
    Result = 5;
    S->PageControl1Change(TPlanSeite::tshParameter);
    EXPECT_EQ(S->Anzeige.ModalResult, mrCancel);
    EXPECT_EQ(S->Dialoge.Aufrufe, QStringList({"TfrmParameter", "TfrmParameter"}));
    KostaufZeigen = 0;
}

TEST_F(PlanActivationTest, TheVideoTabDisablesPrintSendOpenAndSaveAndTheArchiveButtonFollowsTheTab)
{
    TPlanAnzeige& A = S->Anzeige;
    S->PageControl1Change(TPlanSeite::tshVideos);
    for (const TControlZustand* C : {&A.btnDrucken, &A.btnSenden, &A.btnPlanungSuchen, &A.btnOk})
        EXPECT_FALSE(C->Enabled);
    EXPECT_FALSE(S->SendenMoeglich());
    EXPECT_FALSE(A.btnBrimmet.Visible);

    S->PageControl1Change(TPlanSeite::tshZahnkreuz);
    for (const TControlZustand* C : {&A.btnDrucken, &A.btnSenden, &A.btnPlanungSuchen, &A.btnOk})
        EXPECT_TRUE(C->Enabled);
    EXPECT_TRUE(A.btnBrimmet.Visible);
    EXPECT_EQ(A.btnBrimmet.Caption, "&ZK-Archiv");
    EXPECT_FALSE(A.btnNeuePlanung.Enabled == false);
    // The tooth-cross tab hides group 15 from the symbol table; the photo chart further down must
    // find the filter off again.
    EXPECT_EQ(S->tblJumSymZK.Filter(), "Gruppe <> 15");
    EXPECT_TRUE(S->tblJumSymZK.Filtered());

    S->PageControl1Change(TPlanSeite::tshBilder);
    EXPECT_EQ(A.btnBrimmet.Caption, "&Bild-Archiv");
    EXPECT_FALSE(A.btnNeuePlanung.Enabled);

    Calls.clear();
    S->PageControl1Change(TPlanSeite::tshZahnschemaPhoto);
    EXPECT_FALSE(A.btnBrimmet.Visible);
    EXPECT_FALSE(S->tblJumSymZK.Filtered());
    EXPECT_EQ(Calls, QStringList({"cbPlanungNrCloseUp", "ZahnschemaNeuZeichnen", "KopfbereichAnpassen"}));
}

TEST_F(PlanActivationTest, LeavingAChartTabComputesTheSumsOnlyForAWaitingDsWinHandOver)
{
    struct Case {
        const char* Name;
        TPlanSeite Von;
        bool DsWin, Modus, ImportAusstehend, Summen;
    };
    // Only the first row meets all four conditions. Each other row changes exactly one of them, so
    // a failing row names the condition that is no longer honoured.
    const Case Cases[] = {
        {"DS-WIN hand-over leaves Planung", TPlanSeite::tshZahnschemaPhoto, true, true, false, true},
        {"import still pending", TPlanSeite::tshZahnschemaPhoto, true, true, true, false},
        {"not started by DS-WIN", TPlanSeite::tshZahnschemaPhoto, true, false, false, false},
        {"DS-WIN not found", TPlanSeite::tshZahnschemaPhoto, false, true, false, false},
        {"leaving another tab", TPlanSeite::tshBilder, true, true, false, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        DsWinVorhanden = C.DsWin;
        S->ModusDsWin = C.Modus;
        S->UebergabeImportAusstehend = C.ImportAusstehend;
        // Set directly rather than through PageControl1Change, whose own calls and side effects
        // are not under test here.
        S->Anzeige.AktiveSeite = C.Von;
        Calls.clear();
        S->PageControl1Changing();
        EXPECT_EQ(Calls.contains(QStringLiteral("SummenBerechnen")), C.Summen);
    }
    DsWinVorhanden = false;
}

TEST_F(PlanActivationTest, TheCloseCommandPostsThePendingBookingAndEndsWithCancel)
{
    // The booking is deliberately left in edit. Browse state alone would also follow from a
    // cancelled edit, so the value "Brücke" is checked too, to prove the change was posted.
    S->tblBuchung.Edit();
    S->tblBuchung.FieldByName(QStringLiteral("Arbeitsart")).SetAsString(QStringLiteral("Brücke"));
    S->btnCloseClick();
    EXPECT_EQ(S->tblBuchung.State(), dsBrowse);
    EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("Arbeitsart")).AsString(), QStringLiteral("Brücke"));
    EXPECT_EQ(S->Anzeige.ModalResult, mrCancel);
}

// The offer of a typical work and the patient sheet follow from what opening
// the booking found: a new booking or another kind of work, not the same one.
TEST_F(PlanActivationTest, OpeningANewBookingOrAnotherKindOfWorkLeadsToTheOfferAtTheFirstActivation)
{
    SetParam(H->tblParam2, "PatEinblenden", 1);
    const int Vorhanden = S->GezeigteBuchung();
    const struct {
        const char* Name;
        bool Neu;
        const char* Arbeitsart;
        bool Angeboten;
    } Faelle[] = {
        {"new booking", true, "Krone", true},
        {"new booking without a kind of work", true, "", true},
        {"another kind of work", false, "Brücke", true},
        {"the same kind of work", false, "Krone", false},
    };
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // Number 0 asks for a new booking; any other number opens the existing one, where the kind
        // of work passed in decides whether it counts as changed.
        S->BuchungOeffnen(F.Neu ? 0 : Vorhanden, QStringLiteral("K1"), QStringLiteral("Erika Muster"), QString(),
                          QString::fromUtf8(F.Arbeitsart), 4711, 0, 1, 19.0);
        Calls.clear();
        // The steps run once per session, so the flag is taken back for each case; otherwise only
        // the first row would reach the offer.
        S->ErsteAktivierungErledigt = false;
        S->FormActivate();
        EXPECT_EQ(Calls.contains(QStringLiteral("TypischeArbeitAnbieten")), F.Angeboten) << Calls.join(' ').toStdString();
        EXPECT_EQ(Calls.contains(QStringLiteral("PatientendatenZeigen")), F.Angeboten);
    }
}
