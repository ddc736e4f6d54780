// "&Speich.", the close query, the close and the destroy of the plan session,
// and the legend deletion they use.
#include "tests/programsupport/PlanFixture.h"

#include "core/TSettings.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TTable.h"
#include "platform/os/Exception.h"
#include "tests/support/MsgScript.h"

#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

namespace {
// The expected message texts separate their lines with a bare carriage return. The client question
// further down uses line feeds, so the two can't be swapped in a text comparison.
const QChar CR(13);

// Gives each test one booking with a patient, voucher 4711 in edit and a freshly taken saved
// state, so PlanUngespeichert reacts only to what the test does afterwards. H and S merely point
// at objects handed out by the base fixture and must not be deleted here.
class PlanSaveTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    TPlanSitzung* S = nullptr;
    int Buchung = 0;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenHost();
        S = &CreateSession();
        // The number is kept because the expectations are built on it. A save stores the plan
        // under the next number, so with 5 here the voucher must name 6.
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"));
        S->StartSeiteSetzen();
        S->Anzeige.AktiveSeite = TPlanSeite::tshZahnschemaPhoto;
        OpenVoucher(4711);
        // Has to stay last. Work done before this call belongs to the remembered state, work done
        // after it counts as a change by the user.
        S->StandMerken();
    }

    // The host's current voucher, in edit as while the plan screen runs.
    void OpenVoucher(int Referenz)
    {
        TTable& Beleg = H->tblBelege;
        Beleg.Append();
        Beleg.FieldByName(QStringLiteral("Referenz")).SetAsInteger(Referenz);
        // Starts as true so that a false read back later proves the save cleared it.
        Beleg.FieldByName(QStringLiteral("NichtGespeichert")).SetAsBoolean(true);
        Beleg.Post();
        // The save must find the voucher in edit. A test for an aborted save checks that it is
        // still in that state.
        Beleg.Edit();
        // Attached only after the Post above, so the set-up's own post leaves no entry and "Beleg
        // gebucht" in Calls stands for a post made by the code under test.
        Beleg.AfterPost = [this](TDataSet&) { Calls << QStringLiteral("Beleg gebucht"); };
    }

    // Reads through a table object of its own, so it sees what was posted to the file and not the
    // edit buffer of the host's table. The voucher number is fixed to the one SetUp uses. A failed
    // Locate is recorded as a test failure, but the read still goes on.
    QVariant VoucherField(const char* Name)
    {
        TTable Beleg;
        Beleg.SetDatabaseName(QStringLiteral("Daruze"));
        Beleg.SetTableName(QStringLiteral("BELEG.DB"));
        Beleg.SetIndexFieldNames(QStringLiteral("Referenz;BelegSplit"));
        Beleg.Open();
        EXPECT_TRUE(Beleg.Locate(QStringLiteral("Referenz"), 4711, 0));
        return Beleg.FieldByName(QLatin1String(Name)).Value();
    }

    // Writes through the session's own legend table and leaves it open, since the deletion under
    // test works on that same object. Level ends up in PlanungNr.
    void AddLegend(int B, int Level, int Planung)
    {
        TTable& L = S->tblLegende;
        L.Append();
        L.FieldByName(QStringLiteral("Buchung")).SetAsInteger(B);
        L.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Level);
        L.FieldByName(QStringLiteral("Planung")).SetAsInteger(Planung);
        L.Post();
    }

    // Opens the file separately from the session and returns each row as booking/level/planning,
    // for example "5/1/9". The rows are sorted so that no index order influences the comparison.
    // The sort is textual, which puts "10/1/5" before "9/1/5".
    QStringList Legends()
    {
        QStringList Rows;
        TTable L;
        L.SetDatabaseName(QStringLiteral("Daruze"));
        L.SetTableName(QStringLiteral("GZSLegende.db"));
        L.Open();
        for (L.First(); !L.Eof(); L.Next())
            Rows << QStringLiteral("%1/%2/%3")
                        .arg(L.FieldByName(QStringLiteral("Buchung")).AsInteger())
                        .arg(L.FieldByName(QStringLiteral("PlanungNr")).AsInteger())
                        .arg(L.FieldByName(QStringLiteral("Planung")).AsInteger());
        Rows.sort();
        return Rows;
    }
};
}  // namespace

TEST_F(PlanSaveTest, AbortAtTheMissingPatientChangesNothingAndFocusesThePatientName)
{
    // With the name cleared and posted, the save has to ask about the missing patient. The edit
    // also comes after StandMerken, so the plan is unsaved before the button is pressed.
    S->tblBuchung.Edit();
    S->tblBuchung.FieldByName(QStringLiteral("PatientenName")).Clear();
    S->tblBuchung.Post();
    ExpectQuestion(QStringLiteral("Abort"), QStringLiteral("Sie haben keinen Patienten zugeordnet.") + CR +
                                                QStringLiteral("Soll der Patient neu erfasst werden ?"));
    S->btnOKClick();
    // An empty list shows that the question comes before the first recorded step of the save, so
    // an abort has nothing to undo.
    EXPECT_TRUE(Calls.isEmpty());
    EXPECT_TRUE(S->PlanUngespeichert());
    EXPECT_TRUE(S->Anzeige.edPatientenName.FokusAnfordern);
    EXPECT_TRUE(S->Anzeige.BildschirmAktiv);
    EXPECT_EQ(H->tblBelege.State(), dsEdit);
}

TEST_F(PlanSaveTest, IgnorePostsTheVoucherOnTheShownBookingBeforeTheReplacedBookingIsDeleted)
{
    S->tblBuchung.Edit();
    S->tblBuchung.FieldByName(QStringLiteral("PatientenName")).Clear();
    S->tblBuchung.Post();
    // 17 plays the booking the voucher was stored under before. The save has to delete it, and the
    // number must turn up in the recorded BuchungLoeschen call.
    H->AlteBuchung = 17;
    H->BelegVorhanden = true;
    // Both flags are raised beforehand so that the checks at the end can tell a reset from a flag
    // that was never set.
    S->BefundGeaendert = S->UebergabeLaeuft = true;
    // Only part of the question is given here. The full wording is checked by the abort test.
    ExpectQuestion(QStringLiteral("Ignore"), QStringLiteral("keinen Patienten"));
    S->btnOKClick();
    // The order is the point of this list. "Beleg gebucht" must precede "BuchungLoeschen(17,1,0)",
    // otherwise a failure between the two could leave the voucher pointing at a booking that is
    // gone.
    EXPECT_EQ(Calls, QStringList({"LaborPositionenBerechnen(behalten)", "PraxisZeilenSpeichern", "BuchZusSpeichern",
                                  "Beleg gebucht", "BuchungLoeschen(17,1,0)", "PlanungNrListeAktualisieren"}));
    // The voucher names the stored plan, never the copy on screen.
    EXPECT_EQ(VoucherField("ZS_Referenz").toInt(), Buchung + 1);
    EXPECT_EQ(VoucherField("Arbeitsart").toString(), QStringLiteral("Krone"));
    EXPECT_EQ(VoucherField("NichtGespeichert").toBool(), false);
    // The screen goes on under its number as a working copy; the stored
    // plan is the copy the save made under the next number.
    EXPECT_EQ(H->AlteBuchung, Buchung + 1);
    EXPECT_FALSE(S->PlanUngespeichert());
    EXPECT_FALSE(S->BefundGeaendert);
    EXPECT_FALSE(S->UebergabeLaeuft);
    EXPECT_FALSE(S->InternesSchreiben);
    EXPECT_TRUE(S->Anzeige.BildschirmAktiv);
    // The host keeps its own list, separate from the session's Calls, so the position of the
    // appointment store relative to the steps above isn't checked here.
    EXPECT_EQ(H->Calls, QStringList({"SaveAppointments"}));
}

TEST_F(PlanSaveTest, AFailureDeletingTheReplacedBookingLeavesTheVoucherOnTheSavedBooking)
{
    H->AlteBuchung = 17;
    H->BelegVorhanden = true;
    // Makes the recording session fail at exactly this call. The text must match the recorded
    // form, arguments included, or the save would run through and the EXPECT_THROW would fail.
    Session->Failing = {QStringLiteral("BuchungLoeschen(17,1,0)")};
    EXPECT_THROW(S->btnOKClick(), Exception);
    // The voucher was posted before the deletion was tried, so the exception can't take it back
    // and it already names the new copy.
    EXPECT_EQ(VoucherField("ZS_Referenz").toInt(), Buchung + 1);
    EXPECT_TRUE(S->Anzeige.BildschirmAktiv);
    // The internal-write flag has to be released on the way out of an exception too, not just at
    // the regular end of the save.
    EXPECT_FALSE(S->InternesSchreiben);
}

TEST_F(PlanSaveTest, AFailedAppointmentStoreIsToldAndTheSaveFinishes)
{
    H->FailSaveAppointments = true;
    // Makes the plan unsaved. Without this the later check on PlanUngespeichert would pass even if
    // the save had stopped early.
    BegruendungTippen(*S);
    S->btnOKClick();
    // The message is a fixed sentence, an empty line and then the text of the caught exception.
    EXPECT_EQ(MsgTexts(), QStringList(QStringLiteral("Die Termine konnten nicht gespeichert werden. Der Fehler lautet:") +
                                      CR + CR + QStringLiteral("Termin gesperrt.")));
    EXPECT_FALSE(S->PlanUngespeichert());
    // This list update is the last recorded step of an ordinary save, so finding it shows that the
    // save ran on after the appointment error.
    EXPECT_TRUE(Calls.contains(QStringLiteral("PlanungNrListeAktualisieren")));
}

TEST_F(PlanSaveTest, AHandOverSaveRecomputesWritesTheFileAndEachCallerFlagAsksForAMinimise)
{
    // The active hand-over is what puts the sums, the tooth cross and the export at the front of
    // the save. An ordinary save goes from the lab positions straight to the practice lines.
    S->UebergabeAktiv = true;
    S->ModusDios = true;
    S->ModusPlanungImp = true;
    S->btnOKClick();
    EXPECT_EQ(Calls.mid(0, 4), QStringList({"LaborPositionenBerechnen(behalten)", "SummenBerechnen",
                                            "tshZahnkreuzEnter", "PlanungExportieren"}));
    // The mode flags work once: the save consumes them and turns them into a single request to
    // minimise. ModusDsWin was not set here and just has to stay false.
    EXPECT_FALSE(S->ModusDios);
    EXPECT_FALSE(S->ModusPlanungImp);
    EXPECT_FALSE(S->ModusDsWin);
    EXPECT_TRUE(S->Anzeige.Minimieren);
}

TEST_F(PlanSaveTest, LegendeLoeschenRemovesOneLevelOrAllAndLeavesTheOrderAsItWas)
{
    AddLegend(Buchung, 1, 5);
    AddLegend(Buchung, 2, 6);
    AddLegend(Buchung + 1, 1, 5);
    // An empty order is set on purpose, so that the check below notices if the deletion leaves
    // behind an index it chose for itself.
    S->tblLegende.SetIndexFieldNames(QString());
    // With false as the last argument only the given level goes. Of the rows 1/5 and 2/6 of this
    // booking the second is removed, and the same level 1 row of the next booking stays.
    S->LegendeLoeschen(Buchung, 2, false);
    EXPECT_EQ(Legends(), QStringList({QStringLiteral("%1/1/5").arg(Buchung), QStringLiteral("%1/1/5").arg(Buchung + 1)}));
    EXPECT_EQ(S->tblLegende.IndexFieldNames(), QString());
    EXPECT_TRUE(S->tblLegende.Active());
    // Brings back the second level, so the call below has to remove two different levels of one
    // booking.
    AddLegend(Buchung, 2, 6);
    // With true the whole booking is cleared whatever the level, which is why 0 is passed although
    // no row has that level.
    S->LegendeLoeschen(Buchung, 0, true);
    EXPECT_EQ(Legends(), QStringList(QStringLiteral("%1/1/5").arg(Buchung + 1)));
}

TEST_F(PlanSaveTest, TheCloseQueryAnswersEachCaseAndARefusalDropsThePendingMaintenance)
{
    struct Case {
        const char* Name;
        // Runs after the saved state has been taken, so a reason typed in here makes the plan
        // count as changed.
        std::function<void(TPlanSitzung&, RecordingHost&)> Prepare;
        // The answers in the order the questions are expected. An empty list means that the query
        // has to decide without asking.
        QStringList Answers;
        bool CanClose;
        int ModalResult;
        bool LegendDeleted;
    };
    // The legend row survives in three situations: the table check, a client "No" on an unchanged
    // plan, and a "Cancel". The other cases remove it, even where the screen stays open.
    const Case Cases[] = {
        {"table check asked for", [](TPlanSitzung& S, RecordingHost&) {
             // The plan is changed here too, yet no answer is scripted: the request for the table
             // check goes ahead of the save question.
             S.TabellenreparaturAngefordert = true;
             BegruendungTippen(S);
         }, {}, true, mrNone, false},
        {"outside close request", [](TPlanSitzung& S, RecordingHost& H) {
             H.AutostartWaiting = true;
             BegruendungTippen(S);
         }, {}, true, mrNone, true},
        {"client mode, Yes", [](TPlanSitzung& S, RecordingHost&) {
             S.KlientModus = true;
             S.UebergabeLaeuft = true;
         }, {"Yes"}, true, mrNone, true},
        // The client closes the screen: "No" keeps it open, also after the
        // plan was saved or dropped.
        {"client mode, No, then unchanged", [](TPlanSitzung& S, RecordingHost&) { S.KlientModus = true; },
         {"No"}, false, mrNone, false},
        {"client mode No, changed, No", [](TPlanSitzung& S, RecordingHost&) {
             // The first "No" refuses to end the client's session, the second drops the changes.
             // The legend is therefore deleted, but unlike the plain "changed, No" case the query
             // returns false and sets no modal result.
             S.KlientModus = true;
             BegruendungTippen(S);
         }, {"No", "No"}, false, mrNone, true},
        {"changed, Cancel", [](TPlanSitzung& S, RecordingHost&) { BegruendungTippen(S); }, {"Cancel"}, false,
         mrNone, false},
        {"changed, No", [](TPlanSitzung& S, RecordingHost&) { BegruendungTippen(S); }, {"No"}, true, mrCancel,
         true},
        {"changed, Yes saves", [](TPlanSitzung& S, RecordingHost&) { BegruendungTippen(S); }, {"Yes"}, true,
         mrOk, true},
        {"client mode No, changed, Cancel", [](TPlanSitzung& S, RecordingHost&) {
             S.KlientModus = true;
             BegruendungTippen(S);
         }, {"No", "Cancel"}, false, mrNone, false},
    };
    const QString KlientFrage = QStringLiteral("Das Programm wurde von einen Klienten gestartet\nund wird auch von "
                                               "diesem beendet !\nDurch das Beenden gehen alle Änderungen verloren "
                                               "!\nMöchten Sie die Bearbeitung wirklich abbrechen ?");
    // All cases share one session and one host, so everything a case or the query may alter has to
    // be put back at the top of the loop.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Clears the answers and the message log of the previous case. The client check below
        // relies on the first logged text belonging to this case.
        TestResponder().Reset();
        S->TabellenreparaturAngefordert = S->KlientModus = S->UebergabeLaeuft = false;
        H->AutostartWaiting = H->AutostartCancelled = false;
        S->Anzeige.ModalResult = mrNone;
        // Set anew for each case, because a refused close empties these three values.
        H->MaintenancePending = true;
        H->MaintenanceFile = QStringLiteral("/p/paket.dpj");
        H->MaintenanceLab = QStringLiteral("3");
        // Leaves exactly one row for this booking, whether or not the case before removed it.
        S->LegendeLoeschen(Buchung, 0, true);
        AddLegend(Buchung, 1, 9);
        // Each case starts from the plan as stored; an earlier case's change
        // counts as stored too.
        S->StandMerken();
        C.Prepare(*S, *H);
        // Copied before the query runs, so the checks below don't depend on what the query leaves
        // in the flag.
        const bool Klient = S->KlientModus;
        for (const QString& A : C.Answers)
            ExpectQuestion(A);
        EXPECT_EQ(S->FormCloseQuery(), C.CanClose);
        EXPECT_EQ(S->Anzeige.ModalResult, C.ModalResult);
        EXPECT_EQ(Legends().contains(QStringLiteral("%1/1/9").arg(Buchung)), !C.LegendDeleted);
        EXPECT_EQ(H->MaintenancePending, C.CanClose);
        EXPECT_EQ(H->MaintenanceFile.isEmpty(), !C.CanClose);
        EXPECT_EQ(H->MaintenanceLab.isEmpty(), !C.CanClose);
        if (Klient) {
            ASSERT_FALSE(MsgTexts().isEmpty());
            EXPECT_EQ(MsgTexts().first(), KlientFrage);
            // Counts only the beeps at the head of the log and stops at the first other entry,
            // which proves that both sound before the question appears.
            int Beeps = 0;
            for (const MsgRequest& R : MsgLog()) {
                if (R.Kind != MsgRequest::TKind::Beep)
                    break;
                ++Beeps;
            }
            EXPECT_EQ(Beeps, 2);
        }
        const QLatin1String Name(C.Name);
        // These extra checks are tied to the case by its name. If a name in the table is changed
        // without changing it here, the check is skipped silently.
        if (Name == QLatin1String("outside close request")) {
            EXPECT_TRUE(H->AutostartCancelled && !H->AutostartWaiting);
        }
        if (Name == QLatin1String("client mode, Yes")) {
            EXPECT_FALSE(S->UebergabeLaeuft);
        }
        if (Name == QLatin1String("changed, Yes saves")) {
            EXPECT_FALSE(S->PlanUngespeichert());
        }
        // A case that saves posts the voucher and leaves it in browse. The next case needs it in
        // edit again, as SetUp left it.
        if (H->tblBelege.State() == dsBrowse)
            H->tblBelege.Edit();
    }
}

TEST_F(PlanSaveTest, CloseStoresThePlacementAndOnlyAnOrdinaryPrintedBookingLosesItsChartPicture)
{
    SetParam(H->tblParam2, "VorgabePlanungNr", 1);
    const int Typisch = AppendBooking(QStringLiteral(""), QStringLiteral("Brücke"), 3);
    // An ASSERT in here leaves only the lambda, not the test, so after a failed FindKey the test
    // body still continues with the next booking.
    auto SetPictures = [this](int B) {
        ASSERT_TRUE(S->tblBuchung.FindKey({B}));
        S->tblBuchung.Edit();
        S->tblBuchung.FieldByName(QStringLiteral("ZahnschemaPhoto")).SetValue(QByteArray("Bild"));
        S->tblBuchung.FieldByName(QStringLiteral("Zahnschema")).SetValue(QByteArray("Schema"));
        S->tblBuchung.FieldByName(QStringLiteral("GrafikVorhanden")).SetAsBoolean(true);
        S->tblBuchung.Post();
    };
    SetPictures(Buchung);
    SetPictures(Typisch);
    // Both bookings are listed as printed. Any difference in what they lose must therefore come
    // from the booking itself and not from the list.
    S->DruckGrafikBuchungen = std::make_unique<QStringList>(QStringList{QString::number(Buchung), QString::number(Typisch)});
    // Starts with another value than the one passed to FormClose, so the check shows that the
    // state was really written.
    Settings.AppWinState = wsMaximized;
    S->FormClose(wsNormal, 11, 22, 1000, 700);
    EXPECT_EQ(Settings.AppLeft, 11);
    EXPECT_EQ(Settings.AppTop, 22);
    EXPECT_EQ(Settings.AppWidth, 1000);
    EXPECT_EQ(Settings.AppHeight, 700);
    EXPECT_EQ(Settings.AppWinState, wsNormal);
    // The list is emptied but the object stays allocated, which is why it can still be
    // dereferenced here.
    EXPECT_TRUE(S->DruckGrafikBuchungen->isEmpty());
    S->tblBuchung.Refresh();
    ASSERT_TRUE(S->tblBuchung.FindKey({Buchung}));
    EXPECT_TRUE(S->tblBuchung.FieldByName(QStringLiteral("ZahnschemaPhoto")).IsNull());
    EXPECT_TRUE(S->tblBuchung.FieldByName(QStringLiteral("Zahnschema")).IsNull());
    EXPECT_FALSE(S->tblBuchung.FieldByName(QStringLiteral("GrafikVorhanden")).AsBoolean());
    // The typical work keeps the preview the plan search shows.
    ASSERT_TRUE(S->tblBuchung.FindKey({Typisch}));
    EXPECT_FALSE(S->tblBuchung.FieldByName(QStringLiteral("ZahnschemaPhoto")).IsNull());
    EXPECT_TRUE(S->tblBuchung.FieldByName(QStringLiteral("GrafikVorhanden")).AsBoolean());
    // The two pictures are treated differently: the chart drawing is cleared for the typical work
    // as well, while its photo and the picture flag stay.
    EXPECT_TRUE(S->tblBuchung.FieldByName(QStringLiteral("Zahnschema")).IsNull());
    EXPECT_TRUE(Calls.contains(QStringLiteral("tshZahnkreuzEnter")));
}

TEST_F(PlanSaveTest, ABookingPostFailingAtCloseIsToldAndTheCloseGoesOn)
{
    const int Andere = AppendBooking(QStringLiteral("Max"), QStringLiteral("Krone"));
    // Goes back to the first booking explicitly, since the appended one may have become the
    // current record.
    ASSERT_TRUE(S->tblBuchung.FindKey({Buchung}));
    S->tblBuchung.Edit();
    // Left unposted on purpose. The duplicate key only fails when FormClose posts the booking.
    S->tblBuchung.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(Andere);  // a key that exists
    S->FormClose(wsNormal, 0, 0, 800, 600);
    ASSERT_EQ(MsgTexts().size(), 1);
    // Only the fixed beginning is compared, because the engine's own error text follows it.
    EXPECT_TRUE(MsgTexts().first().startsWith(QStringLiteral("Die Planung konnte nicht gespeichert werden. Der Fehler "
                                                             "lautet:") + CR + CR));
    EXPECT_FALSE(S->InternesSchreiben);
    // The rejected edit must be given up. A record still in edit would hit the same key error at
    // the next post.
    EXPECT_EQ(S->tblBuchung.State(), dsBrowse);
}

TEST_F(PlanSaveTest, DestroyDeletesThePrintViewsOfListedBookingsAndClosesTheTablesInOrder)
{
    TTable& Bilder = S->tblBilder;
    Bilder.Open();
    // Two rows for the listed booking show that more than the first match is deleted, and one row
    // for its neighbour shows that the deletion stops there.
    for (int B : {Buchung, Buchung, Buchung + 1}) {
        Bilder.Append();
        Bilder.FieldByName(QStringLiteral("Buchung")).SetAsInteger(B);
        Bilder.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(1);
        Bilder.Post();
    }
    // The picture table is closed beforehand, so the clean-up has to work without relying on the
    // caller to have it open.
    Bilder.Close();
    S->DruckAnsichtBuchungen = std::make_unique<QStringList>(QStringList{QString::number(Buchung)});
    QStringList Closed;
    // The hooks go onto the tables named by SchliessReihenfolge, but the entries are made when a
    // table really closes. The literal list below thus checks the actual order and not just the
    // returned one.
    for (TDataSet* D : S->SchliessReihenfolge())
        D->AfterClose = [&Closed](TDataSet& DataSet) { Closed << DataSet.Name; };
    S->FormDestroy();
    EXPECT_EQ(Closed, QStringList({"tblZahnkreuz", "tblJumSymZK", "tblBefundZK", "tblZaGZSKoTr", "tblJumSym",
                                   "tblJumbo", "tblTmpJumbo", "tblPlanung", "tblPlanungOK", "tblPlanungUK",
                                   "tblBuchZus", "tblGrNot", "tblPlanSuch", "tblGruSuch", "tblLegende", "tblPhoto1",
                                   "tblPhoto2", "tblPhoto3", "tblPhoto4", "tblTypisch", "tblTypPhoto1", "tblSymbole",
                                   "tblKassAnt", "tblPraxis", "TtblSummen", "tblMaske"}));
    Bilder.Open();
    // The counter is needed because the loop alone would also pass on an empty table. Exactly the
    // one row of the unlisted booking has to remain.
    int Rows = 0;
    for (Bilder.First(); !Bilder.Eof(); Bilder.Next()) {
        ++Rows;
        EXPECT_EQ(Bilder.FieldByName(QStringLiteral("Buchung")).AsInteger(), Buchung + 1);
    }
    EXPECT_EQ(Rows, 1);
    Bilder.Close();
    EXPECT_FALSE(S->ZahnSchemaPhoto().GetActive());
}
