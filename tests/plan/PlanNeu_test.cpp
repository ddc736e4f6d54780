// "&Neu", "Ö&ffnen", the patient sheet and its take-over, the kind-of-work
// choice among the typical works, the take-over of a typical work's pictures
// and saving the plan as a typical work.
#include "tests/plan/PlanNeuFixture.h"

#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/kalvorutil/data/_DBNavigator.h"
#include "patients/TdlgPatientDaten.h"
#include "patients/TdlgPatientSuchen.h"
#include "platform/engine/TTable.h"
#include "tests/support/MsgScript.h"

#include <QCheckBox>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Message texts break their lines with character 13 alone, and expected texts must do the same. It
// has to stand before the two questions, since they are built from it in order of definition.
const QChar CR(13);
// The two questions differ only in small things, brackets against slashes and a blank before the
// question mark, so each command has to be checked against its own text.
const QString NeuFrage = QStringLiteral("Soll(en) die jetzt bearbeitete(n) bzw. angezeigte(n) Planung(en)") + CR +
                         QStringLiteral("gespeichert bleiben oder gespeichert werden ?");
const QString OeffnenFrage = QStringLiteral("Soll/en die jetzt bearbeitete/en bzw. angezeigte/n Planung/en") + CR +
                             QStringLiteral("gespeichert bleiben oder gespeichert werden?");

using NewPlanTest = PlanNeuTest;

// ---------------------------------------------------------------------------
// "&Neu"

TEST_F(NewPlanTest, WithoutChangesItAsksNothingStoresTheLinesAndDiscardsTheWorkingCopy)
{
    // Both numbers are read before the click because the command puts another booking and voucher
    // on the screen.
    const int Alt = Gezeigt();
    const int AltBeleg = Beleg();
    S->btnNeuePlanungClick();
    ExpectNothingAsked();
    // The order is the point: positions are recomputed first, then the practice lines are stored
    // while the old voucher is still current, as the number after the @ shows, then the supplement
    // follows.
    EXPECT_EQ(Calls.mid(0, 3), QStringList({"LaborPositionenBerechnen(behalten)",
                                            QStringLiteral("PraxisZeilenSpeichern@%1").arg(AltBeleg),
                                            "BuchZusSpeichern"}));
    EXPECT_TRUE(Calls.contains(QStringLiteral("BuchungLoeschen(%1,1,1)").arg(Alt)));
    // The discarded voucher is gone; a fresh one may take its reference again.
    EXPECT_NE(BelegFeld(AltBeleg, "ZS_Referenz").toInt(), Alt);
    EXPECT_NE(Gezeigt(), Alt);
    // These steps must occur, but their order among each other is not checked here.
    for (const char* Schritt : {"chbLaborClick", "SummenBerechnen", "cbPlanungNrCloseUp", "UndoLeeren",
                                "PlanungNrListeAktualisieren"})
        EXPECT_TRUE(Calls.contains(QLatin1String(Schritt))) << Schritt;
    EXPECT_FALSE(Calls.contains(QStringLiteral("ImgZSClick")));
    // The command must leave no state behind: no unsaved mark, no internal-write or keep-positions
    // flag, the screen enabled, the hourglass gone and the focus asked for on the level list.
    EXPECT_FALSE(S->PlanUngespeichert());
    EXPECT_FALSE(S->BefundGeaendert);
    EXPECT_FALSE(S->InternesSchreiben);
    EXPECT_FALSE(S->PositionenBehalten);
    EXPECT_TRUE(S->Anzeige.BildschirmAktiv);
    EXPECT_FALSE(S->Anzeige.Sanduhr);
    EXPECT_TRUE(S->Anzeige.cbPlanungNr.FokusAnfordern);
}

TEST_F(NewPlanTest, YesKeepsTheWorkingCopyAndNoDiscardsIt)
{
    struct Fall {
        const char* Antwort;
        bool Bleibt;
    };
    // Both answers run on one session, so the second pass works on the plan the first one started.
    // Booking and voucher are therefore read anew in each pass.
    for (const Fall& F : {Fall{"Yes", true}, Fall{"No", false}}) {
        SCOPED_TRACE(F.Antwort);
        Buchung({{"PatientenName", "Muster, Erika"}, {"Arbeitsart", "Krone"}});
        const int Alt = Gezeigt();
        const int AltBeleg = Beleg();
        // Without unsaved changes the command asks nothing, and the scripted answer would go
        // unused.
        ASSERT_TRUE(S->PlanUngespeichert());
        // Set by hand before the click to see who clears it: keeping the plan leaves the red sum
        // button alone, while discarding resets it.
        S->Anzeige.btnSumme.RoteSchrift = true;
        ExpectQuestion(QLatin1String(F.Antwort), NeuFrage);
        S->btnNeuePlanungClick();
        ExpectBeep(TBeepKind::Warning);
        // Compares two truths: whether the voucher still names the old booking, and whether it
        // should after this answer.
        EXPECT_EQ(BelegFeld(AltBeleg, "ZS_Referenz").toInt() == Alt, F.Bleibt);
        if (F.Bleibt) {
            EXPECT_EQ(BelegFeld(AltBeleg, "ZS_Referenz").toInt(), Alt);
            EXPECT_EQ(BelegFeld(AltBeleg, "NichtGespeichert").toBool(), false);
            EXPECT_EQ(BelegFeld(AltBeleg, "Patient").toString(), QStringLiteral("Muster, Erika"));
            EXPECT_TRUE(S->Anzeige.btnSumme.RoteSchrift);
        } else {
            EXPECT_TRUE(Calls.contains(QStringLiteral("BuchungLoeschen(%1,1,1)").arg(Alt)));
            EXPECT_FALSE(S->Anzeige.btnSumme.RoteSchrift);
        }
        EXPECT_NE(Gezeigt(), Alt);
        EXPECT_FALSE(S->PlanUngespeichert());
        // Without this, a delete entry or an answer from the first pass could satisfy the checks
        // of the second.
        Calls.clear();
        TestResponder().Reset();
    }
}

// Cancel must stop the command before its first logged step and leave nothing behind that would
// keep a later OK from saving the same plan.
TEST_F(NewPlanTest, CancelLeavesEverythingAndALaterSaveStillSavesThePlan)
{
    Buchung({{"PatientenName", "Muster, Erika"}, {"Arbeitsart", "Krone"}});
    const int Alt = Gezeigt();
    const int AltBeleg = Beleg();
    ASSERT_TRUE(S->PlanUngespeichert());
    ExpectQuestion(QStringLiteral("Cancel"), NeuFrage);
    S->btnNeuePlanungClick();
    EXPECT_FALSE(H->SkipAfterClose);
    EXPECT_EQ(Gezeigt(), Alt);
    EXPECT_EQ(Beleg(), AltBeleg);
    EXPECT_TRUE(S->PlanUngespeichert());
    // An empty list shows that not even the recomputing of the positions ran before the question
    // was answered.
    EXPECT_TRUE(Calls.isEmpty()) << Calls.join(QLatin1Char(',')).toStdString();

    S->btnOKClick();
    EXPECT_EQ(BelegFeld(AltBeleg, "NichtGespeichert").toBool(), false);
    // The voucher names the stored plan; the screen goes on on its copy.
    EXPECT_EQ(BelegFeld(AltBeleg, "ZS_Referenz").toInt(), H->AlteBuchung);
    // After OK the stored plan has a booking number other than the one that was on the screen
    // before, so the voucher is checked against the host's AlteBuchung and not against Alt.
    EXPECT_NE(H->AlteBuchung, Alt);
    EXPECT_EQ(BelegFeld(AltBeleg, "Arbeitsart").toString(), QStringLiteral("Krone"));
    EXPECT_FALSE(S->PlanUngespeichert());
}

TEST_F(NewPlanTest, ThePatientSheetFollowsWhenTheSettingAsksForItAndTheLevelListOpensOffItsDefault)
{
    SetParam(H->tblParam2, "PatEinblenden", 1);
    SetParam(H->tblParam2, "VorgabePlanungNr", 3);
    // The button must exist before its caption can be set. With the caption Zurück on it, the
    // command is expected to call the button's click handler, which the session only logs.
    S->tbGruppePhoto.SetCount(1);
    S->tbGruppePhoto.Knoepfe[0].Caption = QStringLiteral("Zurück");
    S->btnNeuePlanungClick();
    ASSERT_FALSE(Calls.isEmpty());
    // The sheet has to come last, once the new plan is complete.
    EXPECT_EQ(Calls.last(), QStringLiteral("PatientendatenZeigen"));
    EXPECT_TRUE(Calls.contains(QStringLiteral("tbGruppePhotoErsterClick")));
    // With a default of 3 the list opens only if the session stands on another level; on level 3
    // itself it stays closed.
    EXPECT_EQ(S->Anzeige.cbPlanungNrAufklappen, S->AktuelleEbene() != 3);
}

TEST_F(NewPlanTest, AFailureInsideReenablesTheScreenAndPassesOn)
{
    // The named step is made to throw in the middle of the command, after the screen has been
    // locked. The exception must reach the caller, yet the lock, the hourglass and the
    // internal-write flag must be undone on the way.
    Session->Failing = {QStringLiteral("SummenBerechnen")};
    EXPECT_THROW(S->btnNeuePlanungClick(), Exception);
    EXPECT_TRUE(S->Anzeige.BildschirmAktiv);
    EXPECT_FALSE(S->Anzeige.Sanduhr);
    EXPECT_FALSE(S->InternesSchreiben);
}

// ---------------------------------------------------------------------------
// "Ö&ffnen"

TEST_F(NewPlanTest, OpenWithNoPostsTheBookingWithoutStoringLinesThenDiscardsTheWorkingCopy)
{
    // PlanAblegen files the booking of the set-up, so its number must be taken first. Afterwards
    // Gezeigt gives the fresh working copy.
    const int Gespeichert = Gezeigt();
    const int Referenz = PlanAblegen(QStringLiteral("Muster, Erika"), QStringLiteral("Brücke"));
    const int Aktuell = Gezeigt();
    const int AktuellerBeleg = Beleg();
    // The row is left in edit state on purpose: the command itself has to post the typed name
    // before it moves on.
    S->tblBuchung.Edit();
    S->tblBuchung.FieldByName(QStringLiteral("PatientenName")).SetAsString(QStringLiteral("Neu"));
    PlanSucheSkript(Waehle(Gespeichert));
    ExpectQuestion(QStringLiteral("No"), OeffnenFrage);
    S->btnPlanungSuchenClick();
    EXPECT_EQ(S->Dialoge.Aufrufe, QStringList({"TdlgBuchungSuchen"}));
    // The answer No still posts the booking but must not store practice lines or the supplement,
    // at whatever point of the run.
    for (const QString& C : Calls)
        EXPECT_FALSE(C.startsWith(QLatin1String("PraxisZeilenSpeichern")) || C == QLatin1String("BuchZusSpeichern"))
            << C.toStdString();
    EXPECT_TRUE(Calls.contains(QStringLiteral("BuchungLoeschen(%1,1,1)").arg(Aktuell)));
    // The lookup finds no row for the discarded voucher and gives an invalid value.
    EXPECT_FALSE(BelegFeld(AktuellerBeleg, "Referenz").isValid());
    // The booking row can still be read here although its delete was logged. The name Neu in it
    // proves that the pending edit was posted and not cancelled.
    EXPECT_EQ(BuchungFeld(Aktuell, "PatientenName").toString(), QStringLiteral("Neu"));
    EXPECT_EQ(Beleg(), Referenz);
    EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("BelegReferenz")).AsInteger(), Referenz);
    // The chosen plan shows its own patient, so the name typed into the discarded copy has not
    // spread to it.
    EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("PatientenName")).AsString(), QStringLiteral("Muster, Erika"));
    EXPECT_FALSE(S->PlanUngespeichert());
    EXPECT_TRUE(S->Anzeige.cbPlanungNr.Modified);
    EXPECT_TRUE(S->Anzeige.BildschirmAktiv);
    // The auxiliary voucher table must be closed again after the command.
    EXPECT_FALSE(H->tblBelegeTemp.Active());
}

// A typical work chosen under "Nur Wahlleist." is what the screen shows
// afterwards, not the voucher's booking.
TEST_F(NewPlanTest, OpenOnATypicalWorkShowsThatTypicalWork)
{
    PlanAblegen(QStringLiteral("Muster, Erika"), QStringLiteral("Brücke"));
    const int Typisch = BuchungAnlegen(QString(), QStringLiteral("Teleskop"), 1);
    ASSERT_NE(Gezeigt(), Typisch);
    PlanSucheSkript([Typisch](TdlgBuchungSuchen& D) {
        // The tick has to come before Locate, because typical works are in the dialog's list only
        // under this option.
        D.chbTyp->click();
        EXPECT_TRUE(D.chbTyp->isChecked());
        if (!D.tblBuchung.Locate(QStringLiteral("Buchungs-Nr"), Typisch, {}))
            return 2;
        return D.Abschluss(1);
    });
    // No answer is scripted: the fresh plan left by PlanAblegen has no changes, so the opening
    // goes through without a question.
    S->btnPlanungSuchenClick();
    EXPECT_EQ(Gezeigt(), Typisch);
    EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("Arbeitsart")).AsString(), QStringLiteral("Teleskop"));
}

// Opening a typical work leaves the voucher of the plan shown before as it
// is stored: that plan still opens its own booking, and neither a new plan
// nor the typical work's own voucher deletes anything of the other.
TEST_F(NewPlanTest, OpenOnATypicalWorkLeavesThePlanShownBeforeWithItsOwnBooking)
{
    const int Gespeichert = Gezeigt();
    const int Referenz = PlanAblegen(QStringLiteral("Muster, Erika"), QStringLiteral("Brücke"));
    const int Typisch = BuchungAnlegen(QString(), QStringLiteral("Teleskop"), 1);
    // The stored plan is opened first, so that its voucher is the current one when the typical
    // work is chosen. That is the situation in which its booking link could be overwritten.
    PlanSucheSkript(Waehle(Gespeichert));
    S->btnPlanungSuchenClick();
    ASSERT_EQ(Beleg(), Referenz);

    PlanSucheSkript([Typisch](TdlgBuchungSuchen& D) {
        D.chbTyp->click();
        if (!D.tblBuchung.Locate(QStringLiteral("Buchungs-Nr"), Typisch, {}))
            return 2;
        return D.Abschluss(1);
    });
    S->btnPlanungSuchenClick();
    ASSERT_EQ(Gezeigt(), Typisch);
    // The typical work is on the screen now, while the stored voucher must still name its own
    // booking.
    EXPECT_EQ(BelegFeld(Referenz, "ZS_Referenz").toInt(), Gespeichert);

    // Left without saving: the typical work and the stored plan both stay, and
    // no voucher is left pointing at the typical work.
    S->btnNeuePlanungClick();
    EXPECT_EQ(BelegFeld(Referenz, "ZS_Referenz").toInt(), Gespeichert);
    EXPECT_TRUE(BuchungFeld(Gespeichert, "Buchungs-Nr").isValid());
    EXPECT_TRUE(BuchungFeld(Typisch, "Buchungs-Nr").isValid());
    TTable B;
    B.SetDatabaseName(QStringLiteral("Daruze"));
    B.SetTableName(QStringLiteral("BELEG.DB"));
    B.Open();
    // Walks through the whole voucher table, because a wrong link could sit in any row and not
    // just in the two vouchers known here. The reference is printed to identify the row.
    for (B.First(); !B.Eof(); B.Next())
        EXPECT_NE(B.FieldByName(QStringLiteral("ZS_Referenz")).AsInteger(), Typisch)
            << B.FieldByName(QStringLiteral("Referenz")).AsInteger();
}

TEST_F(NewPlanTest, OpenWithYesStoresLinesAndSupplementBeforeTheVoucherChanges)
{
    const int Gespeichert = Gezeigt();
    const int Referenz = PlanAblegen(QStringLiteral("Muster, Erika"), QStringLiteral("Brücke"));
    const int AktuellerBeleg = Beleg();
    // The change makes the plan unsaved, which is what brings up the question answered with Yes
    // below.
    Aendern();
    PlanSucheSkript(Waehle(Gespeichert));
    ExpectQuestion(QStringLiteral("Yes"), OeffnenFrage);
    S->btnPlanungSuchenClick();
    ASSERT_GE(Calls.size(), 3);
    // The @ number must be that of the voucher being left. If the chosen voucher became current
    // first, the entry would carry Referenz instead and the lines would belong to the wrong plan.
    EXPECT_EQ(Calls.mid(0, 3), QStringList({"LaborPositionenBerechnen(behalten)",
                                            QStringLiteral("PraxisZeilenSpeichern@%1").arg(AktuellerBeleg),
                                            "BuchZusSpeichern"}));
    EXPECT_EQ(BelegFeld(AktuellerBeleg, "NichtGespeichert").toBool(), false);
    EXPECT_EQ(Beleg(), Referenz);
}

TEST_F(NewPlanTest, CancelInTheSearchOrAtTheQuestionChangesNothing)
{
    const int Gespeichert = Gezeigt();
    PlanAblegen(QStringLiteral("Muster, Erika"), QStringLiteral("Brücke"));
    const int Aktuell = Gezeigt();
    // The first round leaves the search itself with 2 on an unchanged plan, so no question is
    // involved.
    PlanSucheSkript([](TdlgBuchungSuchen&) { return 2; });
    S->btnPlanungSuchenClick();
    EXPECT_EQ(Gezeigt(), Aktuell);

    // The second round picks a plan and cancels at the question. The change is needed to get that
    // far, and it must still count as unsaved afterwards.
    Aendern();
    PlanSucheSkript(Waehle(Gespeichert));
    ExpectQuestion(QStringLiteral("Cancel"), OeffnenFrage);
    S->btnPlanungSuchenClick();
    EXPECT_EQ(Gezeigt(), Aktuell);
    EXPECT_TRUE(S->PlanUngespeichert());
    // The auxiliary voucher table must not stay open when the command is broken off.
    EXPECT_FALSE(H->tblBelegeTemp.Active());
}

// The kind of work in the question has to come from the stored voucher. The fresh plan on the
// screen was not given Brücke, so reading the wrong record would show in the text.
TEST_F(NewPlanTest, TheStepQuestionNamesTheChosenVouchersKindOfWork)
{
    const int Gespeichert = Gezeigt();
    PlanAblegen(QStringLiteral("Muster, Erika"), QStringLiteral("Brücke"));
    SetParam(H->tblParam, "PlanungSchrittweise", true);
    PlanSucheSkript(Waehle(Gespeichert));
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Soll die Arbeit \"Brücke\" schrittweise übernommen werden ?"));
    S->btnPlanungSuchenClick();
    // No turns down only the step-by-step way.
    EXPECT_FALSE(S->SchrittweiseUebernahme);
}

// ---------------------------------------------------------------------------
// The patient sheet

class PatientSheetTest : public PlanNeuTest {
protected:
    void SetUp() override
    {
        PlanNeuTest::SetUp();
        // Set after the base set-up, since S exists only from then on.
        S->EchtesDatenblatt = true;
    }
    // The script stands in for the user's work on the sheet, and its return value for the way it
    // was closed: 1 for OK, 2 for Cancel.
    void Datenblatt(std::function<int(TdlgPatientDaten&)> Script)
    {
        S->Dialoge.Registrieren(QStringLiteral("TdlgPatientDaten"), [Script] {
            return std::make_unique<TFensterDialog<TdlgPatientDaten>>(std::make_unique<TdlgPatientDaten>(), Script);
        });
    }
    // Fields not listed stay unset in the new row, which the tests use for patients without
    // insurer or cost bearer.
    void Patient(const QString& Nummer, const QList<std::pair<const char*, QVariant>>& Felder)
    {
        TTable P;
        P.SetDatabaseName(QStringLiteral("Daruze"));
        P.SetTableName(QStringLiteral("PATIENT.DB"));
        P.Open();
        P.Append();
        P.FieldByName(QStringLiteral("PatNummer")).SetAsString(Nummer);
        for (const auto& [Name, Wert] : Felder)
            P.FieldByName(QLatin1String(Name)).SetValue(Wert);
        P.Post();
    }
    QVariant PatientFeld(const QString& Nummer, const char* Feld)
    {
        TTable P;
        P.SetDatabaseName(QStringLiteral("Daruze"));
        P.SetTableName(QStringLiteral("PATIENT.DB"));
        P.SetIndexFieldNames(QStringLiteral("PatNummer"));
        P.Open();
        // An unknown number gives an invalid value, so the tests can tell a missing patient from
        // an empty field only through its validity.
        return P.FindKey({Nummer}) ? P.FieldByName(QLatin1String(Feld)).Value() : QVariant();
    }
    // Closes the sheet with OK standing on the patient.
    static std::function<int(TdlgPatientDaten&)> OkAuf(const QString& Nummer)
    {
        return [Nummer](TdlgPatientDaten& F) {
            // The sheet can stand on a row being inserted. It is dropped before the search so that
            // moving to the wanted patient does not leave a new row behind.
            if (F.tblPatient.State() == dsInsert)
                F.tblPatient.Cancel();
            if (!F.tblPatient.FindKey({Nummer}))
                return 2;
            return 1;
        };
    }
};

TEST_F(PatientSheetTest, ANameWithCommaOnAnUnknownNumberGivesANewPatientWithTheWholeTextAfterTheComma)
{
    Buchung({{"PatientenName", "Muster, Erika"}, {"Patienten-Nr", "P-77"}});
    // The checks stand inside the script, which would be skipped silently if the sheet did not
    // open; the flag makes that case fail.
    bool Gezeigt = false;
    Datenblatt([&](TdlgPatientDaten& F) {
        Gezeigt = true;
        EXPECT_FALSE(F.BitBtn3->isEnabled());   // the booking keeps its patient
        EXPECT_EQ(F.PatSuchText, QStringLiteral("Muster"));
        // Browse state means that the patient has already been posted when the sheet appears. That
        // is why the row can be read below although the sheet is left with Cancel.
        EXPECT_EQ(F.tblPatient.State(), dsBrowse);
        EXPECT_EQ(F.tblPatient.FieldByName(QStringLiteral("PatNummer")).AsString(), QStringLiteral("P-77"));
        return 2;
    });
    S->PatientendatenZeigen();
    EXPECT_TRUE(Gezeigt);
    EXPECT_EQ(PatientFeld(QStringLiteral("P-77"), "Name").toString(), QStringLiteral("Muster"));
    // The first name keeps the blank after the comma: the text is cut at the comma and not
    // trimmed.
    EXPECT_EQ(PatientFeld(QStringLiteral("P-77"), "Vorname").toString(), QStringLiteral(" Erika"));
    // Cancel takes nothing over.
    EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("PatientenName")).AsString(), QStringLiteral("Muster, Erika"));
    EXPECT_FALSE(Calls.contains(QStringLiteral("SummenBerechnen")));
}

// The sheet went on showing the patient it stood on when another one was
// chosen from the number list, and "OK" put that first patient into the
// plan: the list moved the sheet's table without telling its controls, and
// "Next" then left from the chosen patient, not from the one shown. The
// demonstration data hold a Maier, a Schulz and a Yilmaz already, so every
// name below has a namesake in the list and only the row chosen may win.
TEST_F(PatientSheetTest, APatientChosenFromTheNumberListIsTheOneOnTheSheetAndInThePlan)
{
    Patient(QStringLiteral("P-1"), {{"Name", "Maier"}, {"Vorname", "Max"}});
    Patient(QStringLiteral("P-2"), {{"Name", "Schulz"}, {"Vorname", "Sina"}});
    Patient(QStringLiteral("P-3"), {{"Name", "Yilmaz"}, {"Vorname", "Yusuf"}});
    // The demonstration patient 1003 is the expected result of the second case, so a change of
    // those data should stop the test here and not further down.
    ASSERT_EQ(PatientFeld(QStringLiteral("1003"), "Name").toString(), QStringLiteral("Yilmaz"));
    // Finds the row by both names, because the surname alone is ambiguous in this list. Column 2
    // holds the name and column 3 the first name; without a match the failure is recorded and an
    // invalid index returned.
    const auto Zeile = [](TdlgPatientSuchen& D, const QString& Name, const QString& Vorname) {
        const QAbstractItemModel& M = *D.grdSuchen->model();
        for (int R = 0; R < M.rowCount(); ++R)
            if (M.index(R, 2).data().toString() == Name && M.index(R, 3).data().toString() == Vorname)
                return M.index(R, 2);
        ADD_FAILURE() << "keine Zeile " << Name.toStdString() << ", " << Vorname.toStdString();
        return QModelIndex();
    };
    struct Fall {
        const char* Name;
        std::function<void(TdlgPatientSuchen&)> Waehlen;
        // Naechster is the patient number on which Next must land when it starts from the chosen
        // patient.
        const char *Nummer, *PatientenName, *Naechster;
    };
    const Fall Faelle[] = {
        {"double-click",
         [&](TdlgPatientSuchen& D) {
             const QModelIndex Z = Zeile(D, QStringLiteral("Schulz"), QStringLiteral("Sina"));
             // Mouse events go to the viewport, since visualRect gives coordinates relative to it
             // and not to the grid with its header.
             QTest::mouseDClick(D.grdSuchen->viewport(), Qt::LeftButton, {}, D.grdSuchen->visualRect(Z).center());
         },
         "P-2", "Schulz, Sina", "P-3"},
        {"typed name, a click on the row and OK",
         [&](TdlgPatientSuchen& D) {
             QTest::keyClicks(D.SearchED, QStringLiteral("Yil"));
             // The typed letters leave the two patients named Yilmaz, Deniz and Yusuf, so the
             // click below still has to decide between them.
             EXPECT_EQ(D.grdSuchen->model()->rowCount(), 2);
             const QModelIndex Z = Zeile(D, QStringLiteral("Yilmaz"), QStringLiteral("Deniz"));
             QTest::mouseClick(D.grdSuchen->viewport(), Qt::LeftButton, {}, D.grdSuchen->visualRect(Z).center());
             QTest::mouseClick(D.OKBtn, Qt::LeftButton);
         },
         "1003", "Yilmaz, Deniz", "P-1"},
        {"arrows and Enter",
         [](TdlgPatientSuchen& D) {
             // Maier Max, Maier Petra, Schulz Klaus, Schulz Sina: by name and first name.
             for (int I = 0; I < 3; ++I)
                 QTest::keyClick(D.SearchED, Qt::Key_Down);
             QTest::keyClick(D.SearchED, Qt::Key_Return);
         },
         "P-2", "Schulz, Sina", "P-3"},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // The previous case has put a patient into the booking, and with a patient number there
        // the sheet's OK button is disabled. Both fields are emptied so that each case can take
        // its patient over.
        Buchung({{"PatientenName", QVariant()}, {"Patienten-Nr", QVariant()}});
        QString Blatt, NachWeiter;
        Datenblatt([&](TdlgPatientDaten& Sheet) {
            Sheet.show();
            // Typing, Tab and the focus changes below rely on an active window, so the sheet is
            // activated and waited for first.
            QApplication::setActiveWindow(&Sheet);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&Sheet));
            Sheet.edNummer->setFocus();
            QTest::keyClicks(Sheet.edNummer, QStringLiteral("P-1"));
            QTest::keyClick(Sheet.edNummer, Qt::Key_Tab);   // the sheet stands on Maier
            EXPECT_EQ(Sheet.edName->text(), QStringLiteral("Maier"));
            Sheet.edNummer->setFocus();
            // The click further down does not return while the chooser is open. This timer is
            // queued beforehand and fires in the event loop that runs then, when dlgPatientSuchen
            // is set.
            QTimer::singleShot(0, &Sheet, [&] {
                if (dlgPatientSuchen)
                    F.Waehlen(*dlgPatientSuchen);
            });
            QTimer::singleShot(10000, &Sheet, [] {
                if (dlgPatientSuchen)
                    dlgPatientSuchen->reject();   // never hang on a fault
            });
            QTest::mouseClick(Sheet.edNummer->Button(), Qt::LeftButton);
            QApplication::setActiveWindow(&Sheet);   // as the window manager gives it back
            // Read right after the choice, before Next and Prior refresh the controls, so a sheet
            // still showing the former patient is noticed.
            Blatt = Sheet.edName->text();
            EXPECT_EQ(Sheet.edNummer->text(), QString::fromLatin1(F.Nummer));
            // "Next" goes on from the chosen patient, "Prior" comes back to it.
            QTest::mouseClick(Sheet.DBNavigator2->Buttons(nbNext), Qt::LeftButton);
            NachWeiter = Sheet.edNummer->text();
            QTest::mouseClick(Sheet.DBNavigator1->Buttons(nbPrior), Qt::LeftButton);
            EXPECT_EQ(Sheet.edNummer->text(), QString::fromLatin1(F.Nummer));
            QTest::mouseClick(Sheet.BitBtn3, Qt::LeftButton);   // "OK" takes the focus from the number
            // The result comes from the dialog itself, so the take-over happens only if the click
            // on OK was really accepted.
            return Sheet.result();
        });
        S->PatientendatenZeigen();
        // Only the part before the comma is compared: Schulz, Sina gives Schulz for the name
        // field.
        EXPECT_EQ(Blatt, QString::fromLatin1(F.PatientenName).section(QLatin1Char(','), 0, 0));
        EXPECT_EQ(NachWeiter, QString::fromLatin1(F.Naechster));
        EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("Patienten-Nr")).AsString(), QString::fromLatin1(F.Nummer));
        EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("PatientenName")).AsString(),
                  QString::fromLatin1(F.PatientenName));
    }
}

TEST_F(PatientSheetTest, AKnownPatientIsShownAndEditOpensTheChosenPlan)
{
    const int Gespeichert = Gezeigt();
    // The number goes into the booking before it is filed, so the stored plan belongs to patient
    // P-5 and can be found in the sheet's list.
    Buchung({{"Patienten-Nr", "P-5"}});
    const int Referenz = PlanAblegen(QStringLiteral("Berg, Anna"), QStringLiteral("Brücke"));
    Patient(QStringLiteral("P-5"), {{"Name", "Berg"}, {"Vorname", "Anna"}});
    Buchung({{"Patienten-Nr", "P-5"}, {"PatientenName", "Berg"}});
    Datenblatt([&](TdlgPatientDaten& F) {
        EXPECT_FALSE(F.BitBtn3->isEnabled());   // the booking keeps its patient
        EXPECT_EQ(F.tblPatient.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Berg"));
        EXPECT_EQ(F.PatSuchText, QStringLiteral("Berg"));
        EXPECT_TRUE(F.tblBuchungX.Locate(QStringLiteral("Buchungs-Nr"), Gespeichert, {}));
        // Called by hand after Locate so that the sheet takes note of the selected plan before the
        // edit button uses it.
        F.dtsBuchungXDataChange();
        F.btnDokusBearbClick();
        // A reference of 0 or more means that the button has picked a plan, and the sheet closes
        // with OK; otherwise it closes like Cancel and the checks below fail.
        return F.DokuReferenz >= 0 ? 1 : 2;
    });
    // The patient given to the new plan is a change of it, dropped here.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("gespeichert bleiben oder gespeichert werden?"));
    S->PatientendatenZeigen();
    EXPECT_EQ(Beleg(), Referenz);
    EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("BelegReferenz")).AsInteger(), Referenz);
    EXPECT_TRUE(S->Dialoge.Aufrufe.endsWith(QStringLiteral("TdlgPatientDaten")));
    // The plan is opened straight from the sheet, without the detour through the search dialog.
    EXPECT_FALSE(S->Dialoge.Aufrufe.contains(QStringLiteral("TdlgBuchungSuchen")));
}

TEST_F(PatientSheetTest, TheTakeOverBuildsThePatientNameFromNameAndFirstName)
{
    struct Fall {
        const char *Name, *Vorname, *Erwartet;
    };
    int i = 0;
    // Name and first name are joined by comma and blank only if both are present; one alone stands
    // without a comma. If both are empty, the name in the booking is kept, here bisher.
    for (const Fall& F : {Fall{"Muster", "Erika", "Muster, Erika"}, Fall{"Muster", "", "Muster"},
                          Fall{"", "Erika", "Erika"}, Fall{"", "", "bisher"}}) {
        SCOPED_TRACE(F.Erwartet);
        // Patients of earlier cases stay in the table, so each case gets a number of its own, N-1
        // to N-4.
        const QString Nummer = QStringLiteral("N-%1").arg(++i);
        Patient(Nummer, {{"Name", F.Name}, {"Vorname", F.Vorname}});
        // The patient number is emptied again because the previous case has filled it, and the
        // sheet would otherwise refuse OK.
        Buchung({{"PatientenName", "bisher"}, {"Patienten-Nr", QVariant()}});
        Datenblatt(OkAuf(Nummer));
        S->PatientendatenZeigen();
        EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("PatientenName")).AsString(), QLatin1String(F.Erwartet));
        EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("Patienten-Nr")).AsString(), Nummer);
        EXPECT_EQ(S->tblBuchung.State(), dsBrowse);
        EXPECT_FALSE(S->InternesSchreiben);
    }
}

TEST_F(PatientSheetTest, CostBearersShadeAndInsurerReachBookingAndVoucher)
{
    // An insurer with a point value of its own is added, so that the 1.25 found in the voucher at
    // the end can be traced to this row.
    TTable Kassen;
    Kassen.SetDatabaseName(QStringLiteral("Daruze"));
    Kassen.SetTableName(QStringLiteral("ADRESSEN.DB"));
    Kassen.Open();
    Kassen.Append();
    Kassen.FieldByName(QStringLiteral("Typ")).SetAsInteger(6);
    Kassen.FieldByName(QStringLiteral("Nummer")).SetAsString(QStringLiteral("K-9"));
    Kassen.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Testkasse"));
    Kassen.FieldByName(QStringLiteral("PunktwertPraxis")).SetAsFloat(1.25);
    Kassen.Post();
    const int KoTr = S->tblBuchung.FieldByName(QStringLiteral("KoTr")).AsInteger();
    const int KoTrPraxis = S->tblBuchung.FieldByName(QStringLiteral("KoTrPraxis")).AsInteger();
    // Only the first cost bearer differs from the booking; the practice one is set to the same
    // value. That way the test sees that a close-up runs for a changed field and not for an equal
    // one.
    Patient(QStringLiteral("P-9"), {{"Name", "Berg"},
                                    {"KoTr", KoTr + 1},
                                    {"KoTrPraxis", KoTrPraxis},
                                    {"Zahnfarbe", "A3"},
                                    {"Kasse", "K-9"}});
    Datenblatt(OkAuf(QStringLiteral("P-9")));
    S->PatientendatenZeigen();
    EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("KoTr")).AsInteger(), KoTr + 1);
    EXPECT_TRUE(Calls.contains(QStringLiteral("luKoTrCloseUp")));
    EXPECT_FALSE(Calls.contains(QStringLiteral("luKoTrPraxisCloseUp")));
    // The sums must be computed after the cost bearer has been dealt with, so this entry has to be
    // the last.
    EXPECT_EQ(Calls.last(), QStringLiteral("SummenBerechnen"));
    // Shade, insurer and point value are read from the voucher table, while the cost bearer above
    // was read from the booking.
    EXPECT_EQ(H->tblBelege.FieldByName(QStringLiteral("Zahnfarbe")).AsString(), QStringLiteral("A3"));
    EXPECT_EQ(H->tblBelege.FieldByName(QStringLiteral("Kasse")).AsString(), QStringLiteral("K-9"));
    EXPECT_DOUBLE_EQ(H->tblBelege.FieldByName(QStringLiteral("Punktwert")).AsFloat(), 1.25);
}

// The patient's practice cost bearer reaches the booking on its own, with
// the practice list's own close-up; the laboratory's stays as it was.
TEST_F(PatientSheetTest, ThePatientsPracticeCostBearerIsTakenOverOnItsOwn)
{
    const int KoTr = S->tblBuchung.FieldByName(QStringLiteral("KoTr")).AsInteger();
    const int KoTrPraxis = S->tblBuchung.FieldByName(QStringLiteral("KoTrPraxis")).AsInteger();
    // The reverse of the case before: the first cost bearer is equal and the practice one is
    // raised by 1, so only the practice close-up may run.
    Patient(QStringLiteral("P-8"), {{"Name", "Berg"}, {"KoTr", KoTr}, {"KoTrPraxis", KoTrPraxis + 1}});
    Datenblatt(OkAuf(QStringLiteral("P-8")));
    S->PatientendatenZeigen();
    EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("KoTrPraxis")).AsInteger(), KoTrPraxis + 1);
    EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("KoTr")).AsInteger(), KoTr);
    EXPECT_TRUE(Calls.contains(QStringLiteral("luKoTrPraxisCloseUp")));
    EXPECT_FALSE(Calls.contains(QStringLiteral("luKoTrCloseUp")));
    EXPECT_EQ(Calls.last(), QStringLiteral("SummenBerechnen"));
}

// A patient chosen without a number used to leave the plan silently without
// patient and insurer.
TEST_F(PatientSheetTest, APatientWithoutNumberIsRefusedWithAMessageAndTheBookingStaysAsItWas)
{
    Patient(QString(), {{"Name", "Ohne"}, {"Vorname", "Nummer"}, {"Kasse", "K100"}});
    Buchung({{"PatientenName", "bisher"}, {"Patienten-Nr", QVariant()}});
    Datenblatt([](TdlgPatientDaten& F) {
        // The patient has no number to search by, so the row is found by name. The sheet is then
        // closed with OK, and the refusal has to come from the take-over.
        return F.tblPatient.Locate(QStringLiteral("Name"), QStringLiteral("Ohne"), {}) ? 1 : 2;
    });
    S->PatientendatenZeigen();
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Der Patient \"Ohne, Nummer\" hat keine Patienten-Nummer und "
                                                     "kann deshalb nicht in die Planung übernommen werden.")});
    EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("PatientenName")).AsString(), QStringLiteral("bisher"));
    EXPECT_TRUE(S->tblBuchung.FieldByName(QStringLiteral("Patienten-Nr")).AsString().isEmpty());
    // The insurer must not slip into the voucher either, although name and number were refused.
    EXPECT_NE(H->tblBelege.FieldByName(QStringLiteral("Kasse")).AsString(), QStringLiteral("K100"));
}

// The patient has neither cost bearer, insurer nor shade. The name is still taken over, but a new
// name alone is no reason to compute the sums.
TEST_F(PatientSheetTest, NothingIsRecomputedWhenNothingDiffers)
{
    Patient(QStringLiteral("P-3"), {{"Name", "Berg"}});
    Datenblatt(OkAuf(QStringLiteral("P-3")));
    S->PatientendatenZeigen();
    EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("PatientenName")).AsString(), QStringLiteral("Berg"));
    EXPECT_FALSE(Calls.contains(QStringLiteral("SummenBerechnen")));
}

// ---------------------------------------------------------------------------
// Kind of work

TEST_F(NewPlanTest, EachSenderGivesItsModeCaptionAndHelpContext)
{
    struct Fall {
        TPlanSitzung::TArbeitsartAufruf Aufruf;
        int Modus;
        QString Titel;
        int Hilfe;
    };
    const QString Vor = QStringLiteral("Bitte wählen Sie die gewünschte ");
    // The last sender has no text of its own: its caption ends after the common opening, with mode
    // 0 and the same help context as the first.
    for (const Fall& F : {Fall{TPlanSitzung::TArbeitsartAufruf::luArbeitsart, 1,
                               Vor + QStringLiteral("Arbeitsart mit Referenz-Bildern"), 44},
                          Fall{TPlanSitzung::TArbeitsartAufruf::tshWahlleistungen, 2, Vor + QStringLiteral("Wahleistung"),
                               68},
                          Fall{TPlanSitzung::TArbeitsartAufruf::Sonstige, 0, Vor, 44}}) {
        SCOPED_TRACE(F.Modus);
        // Starting values of -1 make the comparisons fail if the dialog was not opened at all.
        int Modus = -1, Hilfe = -1;
        QString Titel;
        PlanSucheSkript([&](TdlgBuchungSuchen& D) {
            Modus = D.TypischModus;
            Titel = D.windowTitle();
            Hilfe = D.HelpContext;
            EXPECT_EQ(D.ArtFilter, 1);
            EXPECT_EQ(D.tblBuchung.IndexFieldNames(), QStringLiteral("Arbeitsart"));
            // Patient and order number are missing from the columns, since the dialog lists
            // typical works here and not the plans of patients.
            EXPECT_FALSE(D.Spalten().join(QLatin1Char('|')).contains(QLatin1String("PatientenName")));
            EXPECT_FALSE(D.Spalten().join(QLatin1Char('|')).contains(QLatin1String("AufNummer")));
            EXPECT_TRUE(D.Spalten().contains(QStringLiteral("Arbeitsart\t73\tArbeitsart")));
            // The choice is cancelled, and still the sums are computed and the sum button turns
            // red, as checked below.
            return 2;
        });
        Calls.clear();
        S->Anzeige.btnSumme.RoteSchrift = false;
        static_cast<TPlanSitzung*>(S)->luArbeitsartCustomDlg(F.Aufruf);
        EXPECT_EQ(Modus, F.Modus);
        EXPECT_EQ(Titel, F.Titel);
        EXPECT_EQ(Hilfe, F.Hilfe);
        EXPECT_TRUE(S->Anzeige.btnSumme.RoteSchrift);
        EXPECT_EQ(Calls, QStringList({"SummenBerechnen"}));
    }
}

TEST_F(NewPlanTest, TheThreeQuestionFormsAndTheStepByStepRule)
{
    // A template without plan records is offered to the kind-of-work field,
    // one with plan records to the tab of optional services.
    const int MitBildern = BuchungAnlegen(QString(), QStringLiteral("Teleskop"), 1);
    // The second template gets a plan record, the first none; the dialog uses this to decide which
    // sender is offered which template.
    const int Wahlleistung = BuchungAnlegen(QString(), QStringLiteral("Geschiebe"), 1);
    PlanSaetzeEinfuegen(Wahlleistung, {{1, 22, 1, 11, 1}});
    // The plan part is only logged, so the cases can check whether it was called without changing
    // the plan under the next case.
    S->EchteTypischePlanung = false;
    using A = TPlanSitzung::TArbeitsartAufruf;
    struct Fall {
        A Aufruf;
        bool Param;
        const char* Antwort;
        QString Frage;
        bool Uebernommen;
        bool Schrittweise;
    };
    // The setting for step-by-step take-over counts only for optional services: the kind-of-work
    // field gets the plain question although the setting is on. With the setting on, Yes means
    // step by step and No means all at once, while Cancel takes nothing over.
    const Fall Faelle[] = {
        {A::luArbeitsart, true, "Yes", QStringLiteral("Soll diese Arbeitsart mit Referenz-Bildern übernommen werden ?"),
         true, false},
        {A::tshWahlleistungen, true, "Yes",
         QStringLiteral("Soll die Wahleistung \"Geschiebe\" schrittweise übernommen werden ?"), true, true},
        {A::tshWahlleistungen, true, "No",
         QStringLiteral("Soll die Wahleistung \"Geschiebe\" schrittweise übernommen werden ?"), true, false},
        {A::tshWahlleistungen, false, "Yes", QStringLiteral("Soll diese Wahleistung übernommen werden ?"), true, false},
        {A::tshWahlleistungen, false, "Cancel", QStringLiteral("Soll diese Wahleistung übernommen werden ?"), false,
         false},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Frage.toStdString() + " " + F.Antwort);
        SetParam(H->tblParam, "TypArbartSchrittweise", F.Param);
        Buchung({{"Arbeitsart", "vorher"}});
        // The index is changed on purpose, so that the check after the call proves that the
        // command sets it to its own order.
        S->tblTypisch.SetIndexFieldNames(QStringLiteral("Buchungs-Nr"));
        const bool Feld = F.Aufruf == A::luArbeitsart;
        // Each sender must pick the template it is offered, otherwise Locate fails and the dialog
        // ends with Cancel.
        PlanSucheSkript(Waehle(Feld ? MitBildern : Wahlleistung));
        ExpectQuestion(QLatin1String(F.Antwort), F.Frage);
        Calls.clear();
        S->luArbeitsartCustomDlg(F.Aufruf);
        EXPECT_EQ(MsgTexts().value(0), F.Frage);
        EXPECT_EQ(S->tblTypisch.IndexFieldNames(), QStringLiteral("TypischeArbeit;Arbeitsart"));
        if (F.Uebernommen) {
            EXPECT_TRUE(Calls.contains(QStringLiteral("TypischeArbeitUebernehmen(%1)")
                                           .arg(F.Schrittweise ? "schrittweise" : "ganz")))
                << Calls.join(QLatin1Char(',')).toStdString();
            EXPECT_TRUE(Calls.contains(QStringLiteral("UndoLeeren")));
            EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("Arbeitsart")).AsString(),
                      Feld ? QStringLiteral("Teleskop") : QStringLiteral("Geschiebe"));
            // Only the template with plan records reaches the plan part; the one chosen for its
            // pictures does not.
            EXPECT_EQ(Calls.contains(QStringLiteral("TypischePlanungUebernehmen")), !Feld);
        } else {
            EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("Arbeitsart")).AsString(), QStringLiteral("vorher"));
            // Cancel must also leave the flag off, so that a later take-over does not start step
            // by step.
            EXPECT_FALSE(S->SchrittweiseUebernahme);
        }
        // The sums are computed in all five cases, the cancelled one included.
        EXPECT_TRUE(Calls.contains(QStringLiteral("SummenBerechnen")));
        TestResponder().Reset();
    }
}

TEST_F(NewPlanTest, YesFromTheKindOfWorkFieldSwitchesToThePictures)
{
    const int Vorlage = BuchungAnlegen(QString(), QStringLiteral("Teleskop"), 1);
    PlanSucheSkript(Waehle(Vorlage));
    // Only the end of the question is given here; the full wording is checked in the test of the
    // question forms.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("übernommen werden ?"));
    S->luArbeitsartCustomDlg(TPlanSitzung::TArbeitsartAufruf::luArbeitsart);
    // The pictures come to the front, and the buttons for the two jaws and for a new plan must not
    // be usable on that page.
    EXPECT_EQ(S->Anzeige.AktiveSeite, TPlanSeite::tshBilder);
    EXPECT_FALSE(S->Anzeige.btnOberkiefer.Visible);
    EXPECT_FALSE(S->Anzeige.btnUnterKiefer.Visible);
    EXPECT_FALSE(S->Anzeige.btnNeuePlanung.Enabled);
}

TEST_F(NewPlanTest, TheOfferAtTheFirstActivationTakesTheTypicalWorkOver)
{
    BuchungAnlegen(QString(), QStringLiteral("Teleskop"), 1);
    Buchung({{"Arbeitsart", "Teleskop"}});
    // With the setting off the question names the kind of work on a line of its own. Cancel must
    // leave the plan without a take-over.
    ExpectQuestion(QStringLiteral("Cancel"), QStringLiteral("Es besteht eine typische Arbeit für:") + CR +
                                             QStringLiteral("Teleskop") + CR +
                                             QStringLiteral("Soll diese Arbeit übernommen werden ?"));
    SetParam(H->tblParam, "TypArbartSchrittweise", false);
    S->TypischeArbeitAnbieten();
    EXPECT_FALSE(Calls.contains(QStringLiteral("TypischeArbeitUebernehmen(ganz)")));
    TestResponder().Reset();

    // The same offer with the setting on asks in the step-by-step wording, and Yes must reach the
    // take-over with the flag set.
    SetParam(H->tblParam, "TypArbartSchrittweise", true);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Soll diese Arbeit schrittweise übernommen werden ?"));
    S->TypischeArbeitAnbieten();
    EXPECT_TRUE(Calls.contains(QStringLiteral("TypischeArbeitUebernehmen(schrittweise)")));
}

// ---------------------------------------------------------------------------
// Typical works

TEST_F(NewPlanTest, ATakeOverOnLevelTwoGivesPictures21To24AndRemovesTheFormer21To29)
{
    const int n = Gezeigt();
    // The level decides the picture numbers: slot k on level 2 becomes 20 + k, so the four slots
    // get 21 to 24.
    Buchung({{"PlanungNr", 2}});
    // The template's picture numbers have gaps on purpose: 3, 5, 6 and 8 must become 21, 22, 23
    // and 24 by slot and not by their old number.
    const int t = BuchungAnlegen(QString(), QStringLiteral("Teleskop"), 1, {},
                                 {{"Photo1", 3}, {"Photo2", 5}, {"Photo3", 6}, {"Photo4", 8}});
    for (int Nr : {3, 5, 6, 8}) {
        BildZeile(t, Nr, QStringLiteral("T%1").arg(Nr));
        Datei(Bild(t, Nr), QByteArray("Vorlage ") + QByteArray::number(Nr));
    }
    // Rows 21, 25 and 29 lie in the range of level 2 and must go; 11 and 30 lie just outside it
    // and must stay.
    for (int Nr : {11, 21, 25, 29, 30})
        BildZeile(n, Nr, QStringLiteral("alt"));
    Datei(Bild(n, 21), "alt 21");
    Datei(Bild(n, 25), "alt 25");
    // The take-over works from the row on which tblTypisch stands, so it has to be placed on the
    // template first.
    ASSERT_TRUE(S->tblTypisch.Locate(QStringLiteral("Buchungs-Nr"), t, {}));
    S->TypischeArbeitUebernehmen();
    EXPECT_EQ(BildZeilen(n), QStringList({"11:alt", "21:T3", "22:T5", "23:T6", "24:T8", "30:alt"}));
    // The old file of picture 21 is overwritten by the template's picture 3.
    EXPECT_EQ(Lesen(Bild(n, 21)), QByteArray("Vorlage 3"));
    EXPECT_EQ(Lesen(Bild(n, 24)), QByteArray("Vorlage 8"));
    // Picture 25 loses its row but its file stays on disk, because no new picture takes that
    // number.
    EXPECT_EQ(Lesen(Bild(n, 25)), QByteArray("alt 25"));
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("Photo%1").arg(k)).AsInteger(), 20 + k);
    EXPECT_EQ(BildZeilen(t).size(), 4);
    // The take-over leaves the booking in edit state; posting it is up to the caller.
    EXPECT_EQ(S->tblBuchung.State(), dsEdit);
    // No plan records: the plan part is not run; the rest follows in order.
    EXPECT_FALSE(Calls.contains(QStringLiteral("TypischePlanungUebernehmen")));
    const int Wahl = int(Calls.indexOf(QStringLiteral("PlanWahlSetzen")));
    // A missing entry has index -1, and the next comparison would then pass for any position, so
    // the presence is made sure first.
    ASSERT_GE(Wahl, 0);
    EXPECT_GT(Calls.indexOf(QStringLiteral("ZahnschemaNeuZeichnen")), Wahl);
    EXPECT_TRUE(Calls.endsWith(QStringLiteral("BildLaden(4)")));
}

TEST_F(NewPlanTest, ATemplatePictureWithoutItsRowLeavesTheSlotEmpty)
{
    const int n = Gezeigt();
    Buchung({{"PlanungNr", 1}});
    // The template names pictures 3 and 5 but only picture 3 gets a row. On level 1 it becomes 11,
    // while the second slot has to end up null and not point to a picture 12 that does not exist.
    const int t = BuchungAnlegen(QString(), QStringLiteral("Teleskop"), 1, {}, {{"Photo1", 3}, {"Photo2", 5}});
    BildZeile(t, 3, QStringLiteral("T3"));
    ASSERT_TRUE(S->tblTypisch.Locate(QStringLiteral("Buchungs-Nr"), t, {}));
    S->TypischeArbeitUebernehmen();
    EXPECT_EQ(BildZeilen(n), QStringList({"11:T3"}));
    EXPECT_TRUE(S->tblBuchung.FieldByName(QStringLiteral("Photo2")).IsNull());
}

TEST_F(NewPlanTest, SavingAKindOfWorkThatHasATypicalWorkShowsTheMessageAndChangesNothing)
{
    BuchungAnlegen(QString(), QStringLiteral("Teleskop"), 1);
    Buchung({{"Arbeitsart", "Teleskop"}, {"PatientenName", "Muster"}});
    ASSERT_TRUE(S->PlanUngespeichert());
    // A typical work for Teleskop exists already, so the command has to stop at the message before
    // it marks the booking or involves the host.
    S->btnTypischAddClick();
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(MsgTexts(), QStringList({QStringLiteral("Für die Arbeitsart") + CR + QStringLiteral("Teleskop") + CR +
                                       QStringLiteral("ist bereits eine typische Planung vorhanden !")}));
    EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("TypischeArbeit")).AsInteger(), 0);
    // The voucher is still in edit state, so the user can go on with the unsaved plan under
    // another kind of work.
    EXPECT_EQ(H->tblBelege.State(), dsEdit);
    EXPECT_TRUE(S->PlanUngespeichert());
    EXPECT_TRUE(H->Calls.isEmpty());
}

TEST_F(NewPlanTest, SavingAsTypicalWorkKeepsTheFixedAllowanceRowsAndTellsAFailedAppointmentStore)
{
    Buchung({{"Arbeitsart", "Teleskop"}, {"PatientenName", "Muster"}});
    const int n = Gezeigt();
    const int Referenz = Beleg();
    // Stands for a plan stored earlier that the new typical work replaces. The number must differ
    // from n so that the delete below can be told from one of the working copy.
    H->AlteBuchung = 17;
    H->BelegVorhanden = true;
    // The host's appointment store is made to fail. The user must hear of it, yet the saving of
    // the plan itself has to go through.
    H->FailSaveAppointments = true;
    // Set by hand to see that the command clears it.
    S->UebergabeLaeuft = true;
    ASSERT_TRUE(S->PlanUngespeichert());
    S->btnTypischAddClick();
    EXPECT_EQ(S->tblBuchung.FieldByName(QStringLiteral("TypischeArbeit")).AsInteger(), 1);
    EXPECT_EQ(BelegFeld(Referenz, "ZS_Referenz").toInt(), n);
    EXPECT_EQ(BelegFeld(Referenz, "Arbeitsart").toString(), QStringLiteral("Teleskop"));
    EXPECT_EQ(BelegFeld(Referenz, "NichtGespeichert").toBool(), false);
    // The last argument is 0 here, while discarding a working copy is logged with 1 in that place.
    EXPECT_TRUE(Calls.contains(QStringLiteral("BuchungLoeschen(17,1,0)")));
    // From now on the booking just saved counts as the stored one, so the next save replaces it
    // and not number 17.
    EXPECT_EQ(H->AlteBuchung, n);
    // The user is told where the plan went, the stored one it replaced with
    // it: "Öffnen" lists typical works only with "Nur Wahlleist." ticked.
    EXPECT_EQ(MsgTexts(), QStringList({QStringLiteral("Die Termine konnten nicht gespeichert werden. Der Fehler lautet:") +
                                           CR + CR + QStringLiteral("Termin gesperrt."),
                                       QStringLiteral("Die Planung wurde als Wahlleistung \"Teleskop\" gespeichert.") +
                                           CR +
                                           QStringLiteral("Die gespeicherte Planung des Patienten wurde dabei in diese "
                                                          "Wahlleistung umgewandelt und ist keine eigene Planung mehr.") +
                                           CR + QStringLiteral("Unter \"Öffnen\" wird sie nur mit \"Nur Wahlleist.\" "
                                                               "angezeigt.")}));
    EXPECT_FALSE(S->PlanUngespeichert());
    EXPECT_FALSE(S->UebergabeLaeuft);
    EXPECT_TRUE(Calls.contains(QStringLiteral("PlanungNrListeAktualisieren")));
    EXPECT_EQ(S->puZahn.btnTypischAdd.Caption, QStringLiteral("Als \"&Wahlleistung\" speichern"));
}

TEST_F(NewPlanTest, ThePatientButtonDoesNothingUntilTheArchiveModuleIsThere)
{
    // The first call runs with no function assigned and must return without effect. The second one
    // counts, so the total is 1 and not 2.
    S->edPatientenNameCustomDlg();
    int Gefragt = 0;
    S->PatStammHolen = [&] { ++Gefragt; };
    S->edPatientenNameCustomDlg();
    EXPECT_EQ(Gefragt, 1);
    // The button is set to the opposite of what is right, so the check passes only if the change
    // handler really sets it.
    S->Anzeige.btnSenden.Enabled = !S->SendenMoeglich();
    S->edPatientenNameChange();
    EXPECT_EQ(S->Anzeige.btnSenden.Enabled, S->SendenMoeglich());
}
}  // namespace
