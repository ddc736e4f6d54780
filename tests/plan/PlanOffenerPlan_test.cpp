// The plan on screen as the user meets it in the windows that list plans:
// the plan search and the patient sheet's "Dokumente" never offer it as
// another plan, "Ö&ffnen" opens the plan chosen whatever the screen shows,
// and the header's level box is reached with Tab and Shift+Tab. Everything
// runs on the demonstration data with the host's own voucher handling.
#include "tests/programsupport/PlanFixture.h"
#include "tests/programsupport/UebergabeOhneFenster.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/HostUebergabe.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "patients/TdlgPatientDaten.h"
#include "patients/TdlgPatientSuchen.h"
#include "tests/programsupport/PatientUebernehmen.h"
#include "plan/PlanSitzung.h"
#include "plan/TdlgBuchungSuchen.h"
#include "plan/TfrmGzs.h"
#include "platform/engine/TTable.h"
#include "tests/support/HeldRow.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/MsgScript.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <typeinfo>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// The host with the real start of a voucher.
class OffenHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    void OpenHandoverBooking() override { TfrmMain::OpenHandoverBooking(); }
};

bool BuchungGespeichert(int Nummer)
{
    TTable T;
    T.SetDatabaseName(S("Daruze"));
    T.SetTableName(S("BUCHUNG.DB"));
    T.SetIndexFieldNames(S("Buchungs-Nr"));
    T.Open();
    return T.FindKey({Nummer});
}

bool BelegGespeichert(int Referenz)
{
    TTable T;
    T.SetDatabaseName(S("Daruze"));
    T.SetTableName(S("BELEG.DB"));
    T.SetIndexFieldNames(S("Referenz;BelegSplit"));
    T.Open();
    return T.FindKey({Referenz, 0});
}

// The booking numbers a list shows, in its order.
QList<int> Nummern(TDataSet& T)
{
    QList<int> L;
    for (T.First(); !T.Eof(); T.Next())
        L << T.FieldByName(S("Buchungs-Nr")).AsInteger();
    return L;
}

class PlanOffenerPlanTest : public PlanSessionTest {
protected:
    OffenHost* H = nullptr;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = EigenenHostStarten<OffenHost>();
        ASSERT_FALSE(HasFatalFailure());
        H->Calls.clear();
    }

    static void Zeigen(TfrmGzs& F)
    {
        F.resize(1600, 1000);
        F.show();
        F.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&F));
        F.Aktivieren();
    }

    static void Reiter(TfrmGzs& F, TPlanSeite Seite)
    {
        QTabBar* Leiste = F.PageControl1->tabBar();
        QTest::mouseClick(Leiste, Qt::LeftButton, {}, Leiste->tabRect(int(Seite)).center());
    }

    static void PatientTippen(TfrmGzs& F, const QString& Name)
    {
        F.edPatientenName->setFocus();
        F.edPatientenName->selectAll();
        QTest::keyClicks(F.edPatientenName, Name);
        QTest::keyClick(F.edPatientenName, Qt::Key_Tab);
    }

    // A plan of its own with the patient (and kind of work) typed, saved with
    // "&Speich.": its stored booking (the screen goes on with a copy of it).
    int NeuerPlan(TfrmGzs& F, const QString& Patient, const QString& Arbeitsart = {})
    {
        QTest::mouseClick(F.btnNeuePlanung, Qt::LeftButton);
        PatientTippen(F, Patient);
        if (!Arbeitsart.isEmpty()) {
            F.luArbeitsart->setFocus();
            QTest::keyClicks(F.luArbeitsart, Arbeitsart);
            QTest::keyClick(F.luArbeitsart, Qt::Key_Tab);
        }
        QTest::mouseClick(F.btnOk, Qt::LeftButton);
        return H->AlteBuchung;
    }

    // "Ö&ffnen" and the row of that booking chosen with "OK" (the list
    // filled with the typical works first, when asked for).
    static void Oeffnen(TfrmGzs& F, int Buchung, bool NurWahlleistungen = false)
    {
        Waehrend<TdlgBuchungSuchen>([&] { QTest::mouseClick(F.btnPlanungSuchen, Qt::LeftButton); },
                                    [&](TdlgBuchungSuchen& D) {
                                        if (NurWahlleistungen)
                                            QTest::mouseClick(D.chbTyp, Qt::LeftButton);
                                        ASSERT_TRUE(D.tblBuchung.Locate(S("Buchungs-Nr"), Buchung, {}))
                                            << Buchung;
                                        QTest::mouseClick(D.OKBtn, Qt::LeftButton);
                                    });
    }

    static QString Gezeigt(TfrmGzs& F, const char* Feld)
    {
        return F.Sitzung->tblBuchung.FieldByName(QLatin1String(Feld)).AsString();
    }
};

// A stored plan opened with "Ö&ffnen" is on screen as its working copy. The
// plan search listed its stored booking as another plan: "Planung löschen"
// on it deleted the voucher, the allowance rows and the booking of the plan
// on screen, and the next "&Speich." failed. Neither copy nor stored booking
// is listed now; should one still reach the list's delete, it is refused.
TEST_F(PlanOffenerPlanTest, ThePlanSearchNeitherListsNorDeletesThePlanOnScreen)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        const int Offen = NeuerPlan(F, S("Offen, Olga"));
        const int Anders = NeuerPlan(F, S("Anders, Anton"));
        Oeffnen(F, Offen);
        ASSERT_EQ(Gezeigt(F, "PatientenName"), S("Offen, Olga"));
        const int Kopie = F.Sitzung->GezeigteBuchung();
        const int Referenz = H->tblBelege.FieldByName(S("Referenz")).AsInteger();
        ASSERT_NE(Kopie, Offen);

        QList<int> Liste;
        Waehrend<TdlgBuchungSuchen>([&] { QTest::mouseClick(F.btnPlanungSuchen, Qt::LeftButton); },
                                    [&](TdlgBuchungSuchen& D) {
                                        Liste = Nummern(D.tblBuchung);
                                        // Behind the list: its rows without the filter.
                                        D.tblBuchung.SetFiltered(false);
                                        ASSERT_TRUE(D.tblBuchung.Locate(S("Buchungs-Nr"), Offen, {}));
                                        ExpectQuestion(S("Yes"), S("wirklich löschen"));
                                        D.cmPlanungLoeschen->trigger();
                                        QTest::mouseClick(D.CancelBtn, Qt::LeftButton);
                                    });
        EXPECT_TRUE(Liste.contains(Anders));
        EXPECT_FALSE(Liste.contains(Offen));
        EXPECT_FALSE(Liste.contains(Kopie));
        EXPECT_EQ(MsgTexts().filter(S("Die aktuelle in Arbeit befindliche Buchung kann nicht gelöscht werden !")).size(),
                  1)
            << MsgTexts().join(S("|")).toStdString();
        EXPECT_TRUE(BuchungGespeichert(Offen));
        EXPECT_TRUE(BelegGespeichert(Referenz));

        // The plan is saved as usual afterwards.
        const int Vorher = int(MsgTexts().size());
        QTest::mouseClick(F.btnOk, Qt::LeftButton);
        EXPECT_EQ(MsgTexts().size(), Vorher) << MsgTexts().join(S("|")).toStdString();
        // While the plan is open its voucher names the stored plan, never
        // the copy on screen.
        EXPECT_EQ(H->tblBelege.FieldByName(S("ZS_Referenz")).AsInteger(), H->AlteBuchung);
        EXPECT_NE(H->AlteBuchung, F.Sitzung->GezeigteBuchung());
        EXPECT_TRUE(BuchungGespeichert(H->AlteBuchung));
        QTest::mouseClick(F.btnCancel, Qt::LeftButton);
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

// The patient of a stored plan, opened again: the patient sheet shows the
// plan once in "Dokumente" (it showed the stored booking and its working
// copy), and, the plan keeping its patient, its "OK" is disabled.
TEST_F(PlanOffenerPlanTest, ThePatientSheetListsThePlanOnScreenOnceAndOffersNoOk)
{
    Bediener B;
    // The patient sheet, its number button's list, "Maier" chosen, "OK".
    PatientUebernehmen(B, QStringLiteral("Maier"));
    int Zeilen = -1;
    bool OkFrei = true;
    int Referenz = -1;
    // Opened again for that patient: the plan's rows in "Dokumente".
    B.Bei<TdlgPatientDaten>([&](TdlgPatientDaten& D) {
        OkFrei = D.BitBtn3->isEnabled();
        Zeilen = 0;
        TDataSet& Dokumente = *D.grdDokus->DataSource()->DataSet();
        for (Dokumente.First(); !Dokumente.Eof(); Dokumente.Next())
            if (Dokumente.FieldByName(S("BelegReferenz")).AsInteger() == Referenz)
                ++Zeilen;
        QTest::mouseClick(D.btnAbbrechen, Qt::LeftButton);
    });
    B.Start();

    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        Reiter(F, TPlanSeite::tshPatientenDaten);
        ASSERT_EQ(Gezeigt(F, "Patienten-Nr"), S("1001"));
        QTest::mouseClick(F.btnOk, Qt::LeftButton);
        const int Gespeichert = H->AlteBuchung;
        Referenz = H->tblBelege.FieldByName(S("Referenz")).AsInteger();
        QTest::mouseClick(F.btnNeuePlanung, Qt::LeftButton);
        Oeffnen(F, Gespeichert);
        ASSERT_NE(F.Sitzung->GezeigteBuchung(), Gespeichert);
        Reiter(F, TPlanSeite::tshPatientenDaten);
        EXPECT_TRUE(B.Offen().isEmpty()) << B.Offen().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(Zeilen, 1);
        EXPECT_FALSE(OkFrei);
        EXPECT_EQ(Gezeigt(F, "Patienten-Nr"), S("1001"));
        QTest::mouseClick(F.btnCancel, Qt::LeftButton);
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

// The patient sheet's "Dokumente" after a "&Speich." that could not remove
// the booking it replaced, because another station held that booking, and
// after a hand-over of the same plan that followed it. The sheet lists the
// plan once, by its stored booking: neither the working copy on screen nor
// the booking left over for the next start. The left-over booking was listed
// beside the plan.
TEST_F(PlanOffenerPlanTest, ThePatientSheetListsThePlanOnceWhenASaveCouldNotRemoveTheBookingItReplaced)
{
    const TUebergabeOhneFenster OhneFenster(Tree.ProgramDir());
    const QString& Datei = OhneFenster.Datei;

    enum TWeg { Speichern, Uebergabe };
    const std::pair<const char*, TWeg> Faelle[] = {{"&Speich.", Speichern}, {"&Speich., then a hand-over of the plan", Uebergabe}};
    for (const auto& [Name, Weg] : Faelle) {
        SCOPED_TRACE(Name);
        TestResponder().Reset();
        int Referenz = -1;
        QList<int> Gelistet;
        Bediener B;
        // The patient sheet, its number button's list, "Maier" chosen, "OK".
        PatientUebernehmen(B, QStringLiteral("Maier"));
        // Opened again at the end: the bookings of the plan's
        // voucher in "Dokumente".
        B.Bei<TdlgPatientDaten>([&](TdlgPatientDaten& D) {
            TDataSet& Dokumente = *D.grdDokus->DataSource()->DataSet();
            for (Dokumente.First(); !Dokumente.Eof(); Dokumente.Next())
                if (Dokumente.FieldByName(S("BelegReferenz")).AsInteger() == Referenz)
                    Gelistet << Dokumente.FieldByName(S("Buchungs-Nr")).AsInteger();
            QTest::mouseClick(D.btnAbbrechen, Qt::LeftButton);
        });
        B.Start();

        H->WhilePlanScreenShows = [&] {
            TfrmGzs& F = *frmGzs;
            TPlanSitzung& Z = *F.Sitzung;
            Zeigen(F);
            Reiter(F, TPlanSeite::tshPatientenDaten);
            ASSERT_EQ(Gezeigt(F, "Patienten-Nr"), S("1001"));
            QTest::mouseClick(F.btnOk, Qt::LeftButton);
            Referenz = H->tblBelege.FieldByName(S("Referenz")).AsInteger();
            const QString Auftrag = H->tblBelege.FieldByName(S("AufNummer")).AsString();
            // The stored booking the next save replaces; the screen goes on
            // with its working copy.
            const int Ersetzt = H->AlteBuchung;
            ASSERT_NE(Ersetzt, Z.GezeigteBuchung());
            {
                HeldRow Station;
                ASSERT_TRUE(
                    Station.Hold(HeldRow::FolderOf(S("Daruze")), S("BUCHUNG.DB"), S("Buchungs-Nr"), {Ersetzt}))
                    << Station.Error().toStdString();
                QTest::mouseClick(F.btnOk, Qt::LeftButton);
                Station.Release();
            }
            if (Weg == Uebergabe) {
                QFile Uebergabe(Datei);
                ASSERT_TRUE(Uebergabe.open(QIODevice::WriteOnly | QIODevice::Truncate));
                Uebergabe.write(QStringLiteral("[BUCHUNG]\r\nNummer=%1\r\nNotChanged=1\r\n").arg(Auftrag).toLatin1());
                Uebergabe.close();
                // The caller takes the hand-over back once the screen shows it.
                QTimer Zurueck;
                QObject::connect(&Zurueck, &QTimer::timeout, [&] {
                    if (Z.UebergabeLaeuft) {
                        Z.UebergabeLaeuft = false;
                        Zurueck.stop();
                    }
                });
                Zurueck.start(10);
                EXPECT_EQ(THostUebergabe(*H).Importieren(THandoverArt::PlanFile, Datei), QString());
                ASSERT_EQ(H->tblBelege.FieldByName(S("Referenz")).AsInteger(), Referenz);
            }
            // The replaced booking stays for the next start to remove.
            ASSERT_TRUE(BuchungGespeichert(Ersetzt));
            ASSERT_NE(H->AlteBuchung, Ersetzt);
            ASSERT_NE(H->AlteBuchung, Z.GezeigteBuchung());

            Reiter(F, TPlanSeite::tshPatientenDaten);
            EXPECT_TRUE(B.Offen().isEmpty()) << B.Offen().join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(Gelistet, QList<int>{H->AlteBuchung})
                << "stored " << H->AlteBuchung << ", on screen " << Z.GezeigteBuchung() << ", left over " << Ersetzt;
            WhateverIsAsked([&] { F.btnCancel->click(); });
            H->PlanResult = mrCancel;
        };
        H->ZeigeGZS();
    }
}

// "Ö&ffnen" while a typical work is on screen, right after "Als
// "Wahlleistung" speichern" and after opening one: the plan chosen opens.
// The screen's booking used to decide, so the typical work opened again.
TEST_F(PlanOffenerPlanTest, OpeningAPlanWhileATypicalWorkIsShownOpensThePlanChosen)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        const int Plan = NeuerPlan(F, S("Offen, Olga"));
        NeuerPlan(F, S("Vorlage, Vera"), S("Vorlagenarbeit"));
        // The tooth menu's "Als "Wahlleistung" speichern".
        QAction* Wahlleistung = nullptr;
        emit F.puZahn->aboutToShow();
        for (QAction* A : F.puZahn->actions())
            if (A->text() == S("Als \"&Wahlleistung\" speichern"))
                Wahlleistung = A;
        ASSERT_TRUE(Wahlleistung && Wahlleistung->isVisible() && Wahlleistung->isEnabled());
        Wahlleistung->trigger();
        ASSERT_EQ(F.Sitzung->tblBuchung.FieldByName(S("TypischeArbeit")).AsInteger(), 1)
            << MsgTexts().join(S("|")).toStdString();
        // A typical work is edited in place, without a copy.
        const int Typisch = F.Sitzung->GezeigteBuchung();

        struct Fall {
            const char* Name;
            std::function<void()> Vorher;
        };
        const Fall Faelle[] = {
            {"right after saving it", [] {}},
            {"the typical work opened", [&] {
                 Oeffnen(F, Typisch, true);
                 ASSERT_EQ(F.Sitzung->GezeigteBuchung(), Typisch);
             }},
        };
        for (const Fall& C : Faelle) {
            SCOPED_TRACE(C.Name);
            C.Vorher();
            Oeffnen(F, Plan);
            EXPECT_EQ(Gezeigt(F, "PatientenName"), S("Offen, Olga"));
            EXPECT_EQ(Gezeigt(F, "TypischeArbeit").toInt(), 0);
            EXPECT_EQ(H->AlteBuchung, Plan);
        }
        QTest::mouseClick(F.btnCancel, Qt::LeftButton);
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

// The header's level box in the keyboard's round: Tab and Shift+Tab from the
// patient name reach it, and Shift+Tab from the control after it comes back to
// it. The edits of the two editable amount combos sat at the end of the tab
// order, so Shift+Tab from every header control behind them jumped to those
// combos and the level box was never reached backwards.
TEST_F(PlanOffenerPlanTest, TabAndShiftTabReachTheLevelBox)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        struct Fall {
            const char* Name;
            Qt::KeyboardModifiers Umschalt;
        };
        for (const Fall& C : {Fall{"Tab", Qt::NoModifier}, Fall{"Shift+Tab", Qt::ShiftModifier}}) {
            SCOPED_TRACE(C.Name);
            F.edPatientenName->setFocus();
            QStringList Weg;
            bool Erreicht = false;
            for (int I = 0; I < 60 && !Erreicht; ++I) {
                QWidget* Fokus = QApplication::focusWidget();
                ASSERT_TRUE(Fokus);
                QTest::keyClick(Fokus, C.Umschalt ? Qt::Key_Backtab : Qt::Key_Tab, C.Umschalt);
                QWidget* Jetzt = QApplication::focusWidget();
                Weg << (Jetzt ? Jetzt->objectName() + S(":") + S(Jetzt->metaObject()->className()) : S("-"));
                Erreicht = Jetzt == F.cbPlanungNr;
            }
            EXPECT_TRUE(Erreicht) << Weg.join(S(" ")).toStdString();
            // And back again from the control after it, in one key each.
            QTest::keyClick(F.cbPlanungNr, Qt::Key_Tab);
            ASSERT_NE(QApplication::focusWidget(), F.cbPlanungNr);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), F.cbPlanungNr);
        }
        QTest::mouseClick(F.btnCancel, Qt::LeftButton);
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

}  // namespace
