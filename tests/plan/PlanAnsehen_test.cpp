// A plan walked as a user walks it on the demonstration data, with the host's
// own voucher handling: a plan that is only opened, or saved and printed,
// asks nothing when the screen ends; the tooth menu opened by a right-click
// on a tooth offers that tooth's planning; a tooth clicked while the jumbo
// list is open gets a crown. Clicks go through the window system
// (QTEST_QPA_MOUSE_HANDLING), so the right button opens the context menu as
// it does under X, and a modal window would block the chart as it does there.
#define QTEST_QPA_MOUSE_HANDLING

#include "tests/programsupport/DruckFixture.h"
#include "tests/programsupport/UebergabeOhneFenster.h"
#include "tests/programsupport/PlanFixture.h"
#include "tests/plan/PlanBilderFixture.h"

#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/TfrmFKPos.h"
#include "costing/TfrmZaPos.h"
#include "documents/AuftragEmpfang.h"
#include "documents/DruckAuswahl.h"
#include "documents/FormularAuswahl.h"
#include "documents/HostUebergabe.h"
#include "documents/KostenAnfrage.h"
#include "documents/LaborAuftrag.h"
#include "documents/PlanVergleich.h"
#include "documents/TfrmGzsAnsicht.h"
#include "documents/VersandAuswahl.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/controls/JXButtonBar.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "lib/jximports/controls/JXStatusBar.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/Austausch.h"
#include "patients/TdlgPatientDaten.h"
#include "patients/TdlgPatientSuchen.h"
#include "tests/programsupport/PatientUebernehmen.h"
#include "patients/TfrmVerbindung.h"
#include "plan/Arbeitskopien.h"
#include "plan/PlanCursor.h"
#include "plan/PlanDialoge.h"
#include "plan/PlanGrenze.h"
#include "plan/PlanSitzung.h"
#include "plan/TdlgBuchungSuchen.h"
#include "plan/TdlgJumboAuswahl.h"
#include "plan/TdlgMaterial.h"
#include "plan/TdlgZahnPlanung.h"
#include "plan/TfrmGzs.h"
#include "plan/TfrmNotizen.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"
#include "platform/help/HelpMap.h"
#include "platform/help/HelpService.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/HeldRow.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/MsgScript.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDoubleSpinBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QSet>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <set>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <typeinfo>

namespace {

// Mouse input through the window system, as under X: QTest's mousePress,
// mouseRelease and mouseClick are inline functions shared with every other
// test file of the program, which post straight to the widget, so the
// linker may keep their version; mouseEvent is this file's own.
void Maus(QTest::MouseAction Aktion, QWidget* W, Qt::MouseButton Knopf, QPoint P = QPoint())
{
    QTest::mouseEvent(Aktion, W, Knopf, {}, P);
}

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Every row and picture file of the booking and the voucher's fixed
// allowances (below).
QStringList PlanMitDateien(int Buchung, int Referenz);

// The host with the real start of a voucher.
class AnsehenHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    void OpenHandoverBooking() override { TfrmMain::OpenHandoverBooking(); }
    // Runs right after "&Neu" started its new voucher.
    std::function<void()> NachNeuemBeleg;
    bool NewVoucher(bool Save) override
    {
        const bool Ergebnis = TfrmMain::NewVoucher(Save);
        if (NachNeuemBeleg)
            NachNeuemBeleg();
        return Ergebnis;
    }
};

// The plan records of the data folder as "booking:level:tooth".
QStringList Planzeilen()
{
    TTable T;
    T.SetDatabaseName(S("Daruze"));
    T.SetTableName(S("GZSPlanung.db"));
    T.SetIndexFieldNames(S("Buchung;PlanungNr;Zahn"));
    T.Open();
    QStringList L;
    for (T.First(); !T.Eof(); T.Next())
        L << T.FieldByName(S("Buchung")).AsString() + QLatin1Char(':') + T.FieldByName(S("PlanungNr")).AsString() +
                 QLatin1Char(':') + T.FieldByName(S("Zahn")).AsString();
    return L;
}

// Another station on the same data folder: "pruefen" tries the voucher as
// the plan search's closing check does (an edit taken and dropped at once),
// "loeschen" deletes a booking and its plan records.
QUORBEL_CHILD_ENTRY(AnsehenAndereStation)
{
    TSession Session;
    TDatabase Db(&Session);
    Db.SetDatabaseName(S("Daruze"));
    Db.SetDirectory(Args.value(0));
    Db.Open();
    const int Nummer = Args.value(2).toInt();
    if (Args.value(1) == QLatin1String("pruefen")) {
        TTable B(&Session);
        B.SetDatabaseName(S("Daruze"));
        B.SetTableName(S("BELEG.DB"));
        B.SetIndexFieldNames(S("Referenz;BelegSplit"));
        B.Open();
        if (!B.FindKey({Nummer, 0})) {
            ChildSay(S("fehlt"));
            return 1;
        }
        try {
            B.Edit();
            B.Cancel();
            ChildSay(S("frei"));
        } catch (const EDatabaseError& E) {
            ChildSay(E.Kind() == TDbErrorKind::RecordLocked ? S("gesperrt") : S("fehler ") + QString::fromUtf8(E.what()));
        }
        return 0;
    }
    for (const auto& [Tabelle, Feld] : {std::pair{"BUCHUNG.DB", "Buchungs-Nr"}, std::pair{"GZSPlanung.db", "Buchung"}}) {
        TTable T(&Session);
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S(Tabelle));
        T.Open();
        for (T.First(); !T.Eof();)
            if (T.FieldByName(S(Feld)).AsInteger() == Nummer)
                T.Delete();
            else
                T.Next();
    }
    ChildSay(S("geloescht"));
    return 0;
}

// Another station's plan search on the same data folder: how many rows it
// lists for the voucher.
QUORBEL_CHILD_ENTRY(AnsehenPlanSuche)
{
    TDatabase Db;
    Db.SetDatabaseName(S("Daruze"));
    Db.SetDirectory(Args.value(0));
    Db.Open();
    TTable Belege;
    Belege.SetDatabaseName(S("Daruze"));
    Belege.SetTableName(S("BELEG.DB"));
    Belege.SetIndexFieldNames(S("Referenz;BelegSplit"));
    Belege.Open();
    const int Referenz = Args.value(1).toInt();
    int Anzahl = 0;
    {
        TdlgBuchungSuchen D;
        D.Vorbereiten(Belege);
        for (D.tblBuchung.First(); !D.tblBuchung.Eof(); D.tblBuchung.Next())
            Anzahl += D.tblBuchung.FieldByName(S("BelegReferenz")).AsInteger() == Referenz;
    }
    ChildSay(QString::number(Anzahl));
    return 0;
}

// Another station's "Öffnen" with "Nur Wahlleist." ticked: the bookings it
// lists, comma-separated.
QUORBEL_CHILD_ENTRY(AnsehenWahlleistungen)
{
    TDatabase Db;
    Db.SetDatabaseName(S("Daruze"));
    Db.SetDirectory(Args.value(0));
    Db.Open();
    TTable Belege;
    Belege.SetDatabaseName(S("Daruze"));
    Belege.SetTableName(S("BELEG.DB"));
    Belege.SetIndexFieldNames(S("Referenz;BelegSplit"));
    Belege.Open();
    QStringList Nummern;
    {
        TdlgBuchungSuchen D;
        // As "Öffnen" shows the box: the tick box offered.
        D.chbTyp->setEnabled(true);
        D.chbTyp->setHidden(false);
        D.Vorbereiten(Belege);
        QTest::mouseClick(D.chbTyp, Qt::LeftButton);
        for (D.tblBuchung.First(); !D.tblBuchung.Eof(); D.tblBuchung.Next())
            Nummern << D.tblBuchung.FieldByName(S("Buchungs-Nr")).AsString();
    }
    ChildSay(S("[") + Nummern.join(QLatin1Char(',')) + S("]"));
    return 0;
}

QString AndereStationListet(const QString& Daten, int Referenz)
{
    ChildProcess C;
    if (!C.Start(S("AnsehenPlanSuche"), {Daten, QString::number(Referenz)}))
        return S("nicht gestartet");
    const QString Antwort = C.ReadLine(20000);
    C.WaitForExit(20000);
    return Antwort.isEmpty() ? C.StandardError() : Antwort;
}

QString AndereStation(const QString& Daten, const char* Befehl, int Nummer)
{
    ChildProcess C;
    if (!C.Start(S("AnsehenAndereStation"), {Daten, S(Befehl), QString::number(Nummer)}))
        return S("nicht gestartet");
    const QString Antwort = C.ReadLine(20000);
    C.WaitForExit(20000);
    return Antwort.isEmpty() ? C.StandardError() : Antwort;
}

class PlanAnsehenTest : public PlanSessionTest {
protected:
    AnsehenHost* H = nullptr;
    RecordedEngine R;
    int Drucke = 0;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = EigenenHostStarten<AnsehenHost>();
        ASSERT_FALSE(HasFatalFailure());
        Settings.ProgramPath = Tree.ProgramDir();
        ASSERT_TRUE(BerichtsAttrappen(Tree.ProgramDir(), {"GZSlabor.rpt", "GZSPraxis.rpt"}));
        AufzeichnendeDruckobjekte(R, [this] { ++Drucke; });
        Settings.HDBE = Settings.HDST = Settings.HDSA = false;
        Settings.Vorschau[0] = false;
        Settings.SendLaborBeleg = true;
        SendeModus = false;
        H->Calls.clear();
    }

    void TearDown() override
    {
        DruckerDialogAusfuehren = nullptr;
        FreePrintObjects();
        SetPrinterListSource({});
        PlanSessionTest::TearDown();
    }

    // A point on the crown of the tooth, in the chart picture.
    // A point of the tooth in the picture as shown: the chart's own
    // coordinates are those of the unzoomed picture.
    static QPoint Mitte(TZahnschemaPhoto& C, int Zahn)
    {
        const QRect Rechteck = C.GetZahnRect(Zahn);
        for (int D = 0; D < Rechteck.height(); ++D)
            for (int Dy : {D, -D}) {
                const QPoint P(C.ZoomInt(Rechteck.center().x()), C.ZoomInt(Rechteck.center().y() + Dy));
                if (C.GetZahnNo(C.UnZoomInt(P.x()), C.UnZoomInt(P.y())) == Zahn)
                    return P;
            }
        ADD_FAILURE() << "no point on tooth " << Zahn;
        return Rechteck.center();
    }

    static QWidget* Bild(TfrmGzs& F) { return &F.ZahnSchemaPhoto->PictureControl(); }

    static void Klicken(TfrmGzs& F, int Zahn)
    {
        const QPoint P = Mitte(*F.ZahnSchemaPhoto, Zahn);
        Maus(QTest::MousePress, Bild(F), Qt::LeftButton, P);
        Maus(QTest::MouseRelease, Bild(F), Qt::LeftButton, P);
    }

    // Presses the bar's button with the caption.
    static void Leiste(TJXButtonBar* Bar, const TLeiste& Zustand, const QString& Caption)
    {
        for (int I = 0; I < Zustand.Count(); ++I)
            if (Zustand.Knoepfe[size_t(I)].Caption == Caption) {
                Maus(QTest::MouseClick, Bar->GetBtn(quint16(I)), Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button " << Caption.toStdString();
    }

    // The screen shown and activated as the host shows it.
    static void Zeigen(TfrmGzs& F)
    {
        // At the size of the program's screen the chart is drawn zoomed.
        F.resize(1600, 1000);
        F.show();
        F.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&F));
        F.Aktivieren();
    }

    // "Jumbo-Auswahl" answered with the jumbo of that counter.
    static std::function<void(TdlgJumboAuswahl&)> JumboNehmen(int Jumbo)
    {
        return [Jumbo](TdlgJumboAuswahl& D) {
            ASSERT_TRUE(GzsDB->tblJumbo.Locate(S("Counter"), Jumbo, {}));
            D.SetModalResult(mrOk);
        };
    }

    // Runs Tun and fails when a T opens meanwhile (closing it, so nothing waits).
    template <typename T>
    static void OhneDialog(const std::function<void()>& Tun)
    {
        QTimer Uhr;
        Uhr.setInterval(10);
        QObject::connect(&Uhr, &QTimer::timeout, [&] {
            for (QWidget* W : QApplication::topLevelWidgets())
                if (auto* Fenster = dynamic_cast<T*>(W); Fenster && Fenster->isVisible()) {
                    ADD_FAILURE() << typeid(T).name() << " opened";
                    Fenster->reject();
                }
        });
        Uhr.start();
        Tun();
        Uhr.stop();
    }

    // Chooses the plan level from the level list as a click on its item does.
    static void EbeneWaehlen(TfrmGzs& F, const QString& Ebene)
    {
        QStringList Texte;
        for (int I = 0; I < F.cbPlanungNr->count(); ++I)
            Texte << F.cbPlanungNr->itemText(I);
        // A level holding a plan carries its mark: "Befund *".
        const int Index = F.cbPlanungNr->findText(Ebene, Qt::MatchStartsWith);
        ASSERT_GE(Index, 0) << Texte.join(S(" | ")).toStdString();
        F.cbPlanungNr->setCurrentIndex(Index);
        emit F.cbPlanungNr->activated(Index);
    }

    // The first show: the patient, level 1.Therapieplan and a metal crown on
    // 21 with the list's jumbo 101, saved with "&Speich.".
    void KroneSpeichern(TfrmGzs& F)
    {
        PatientTippen(F);
        KronePlatzieren(F);
        if (HasFatalFailure())
            return;
        F.btnOk->click();
        EXPECT_FALSE(F.Sitzung->PlanUngespeichert());
    }

    void PatientTippen(TfrmGzs& F)
    {
        F.edPatientenName->setFocus();
        QTest::keyClicks(F.edPatientenName, S("Maier, Petra"));
        QTest::keyClick(F.edPatientenName, Qt::Key_Tab);
    }

    // Level 1.Therapieplan and a metal crown on 21 with the list's jumbo 101.
    void KronePlatzieren(TfrmGzs& F)
    {
        TPlanSitzung& Z = *F.Sitzung;
        EbeneWaehlen(F, S("1.Therapieplan"));
        Leiste(F.tbGruppePhoto, Z.tbGruppePhoto, S("Kronen"));
        Waehrend<TdlgJumboAuswahl>([&] { Leiste(F.tbJumboPhoto, Z.tbJumboPhoto, S("Metallkrone")); }, JumboNehmen(101));
        Klicken(F, 21);
        ASSERT_EQ(Planzeilen(), QStringList({"1:2:21"}));
    }

    // "&Ende", with no question expected: the scripted responder fails the
    // test on any question it was not told of.
    void Beenden(TfrmGzs& F)
    {
        F.btnCancel->click();
        H->PlanResult = F.result();
        EXPECT_FALSE(MsgTexts().join(S("|")).contains(S("gespeichert"))) << MsgTexts().join(S("|")).toStdString();
    }
};

// The disk full from "&Speich." to the end of the program: the save tells
// its failure in one box, and "Nein" at the close adds none, as the discard
// writes nothing that must succeed; no box claims a failed save at the close.
// The discard wrote the voucher back and told its failure in a second box.
TEST_F(PlanAnsehenTest, OnAFullDiskTheSaveTellsOnceAndNoAtTheCloseAddsNoBox)
{
    std::optional<FileSizeLimit> Voll;
    int Nein = -1;
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        KroneSpeichern(F);
        ASSERT_FALSE(HasFatalFailure());
        Klicken(F, 22);
        ASSERT_TRUE(F.Sitzung->PlanUngespeichert());
        TestResponder().Reset();
        Voll.emplace(1000);
        F.btnOk->click();
        ASSERT_EQ(MsgTexts().size(), 1) << MsgTexts().join(S("|")).toStdString();
        ExpectQuestion(S("No"), S("Sollen die Änderungen noch gespeichert werden ?"));
        F.btnCancel->click();
        Nein = MsgTexts().size();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
    Voll.reset();
    // Settings and the end-of-program backup fail on their own files; of the
    // plan, nothing after the question.
    const QStringList Boxen = MsgTexts();
    ASSERT_GE(Nein, 2);
    const QStringList Danach = Boxen.mid(Nein);
    EXPECT_EQ(Danach.filter(QRegularExpression(S("Planung|verworfen|gespeichert"))), QStringList())
        << Boxen.join(S("|")).toStdString();
}

// A full disk refuses "&Speich.": one box tells it, and the plan stays
// changed, so the close still asks about it.
TEST_F(PlanAnsehenTest, AFullDiskRefusingTheSaveIsToldInOneBox)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& Z = *F.Sitzung;
        Zeigen(F);
        PatientTippen(F);
        KronePlatzieren(F);
        ASSERT_FALSE(HasFatalFailure());
        TestResponder().Reset();
        {
            FileSizeLimit Voll(1000);
            F.btnOk->click();
        }
        const QStringList Boxen = MsgTexts();
        EXPECT_EQ(Boxen.size(), 1) << Boxen.join(S("|")).toStdString();
        EXPECT_TRUE(Z.PlanUngespeichert());
        ExpectQuestion(S("No"), S("Sollen die Änderungen noch gespeichert werden ?"));
        F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

// While a stored plan is open, a row written under the stored booking's
// number, or a change of its voucher beside the bookkeeping's pointer, is a
// write beside the working copy: refused, naming the table and the data set
// that wrote. The copy's own rows are written as ever.
TEST_F(PlanAnsehenTest, AWriteBesideTheWorkingCopyIsRefusedNamingTableAndWriter)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        KroneSpeichern(F);
        const int Gespeichert = H->AlteBuchung;
        const int Kopie = F.Sitzung->GezeigteBuchung();
        ASSERT_GT(Gespeichert, 0);
        ASSERT_NE(Gespeichert, Kopie);
        TTable T;
        T.Name = S("tblDaneben");
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSPlanung.db"));
        T.Open();
        auto Anhaengen = [&T](int Buchung) {
            T.Append();
            T.FieldByName(S("Buchung")).SetAsInteger(Buchung);
            T.FieldByName(S("PlanungNr")).SetAsInteger(3);
            T.FieldByName(S("Zahn")).SetAsInteger(47);
            T.Post();
        };
        try {
            Anhaengen(Gespeichert);
            ADD_FAILURE() << "a row under the stored booking was written";
        } catch (const EPlanGrenze& E) {
            const QString Text = E.Message();
            EXPECT_TRUE(Text.contains(S("GZSPlanung.db")) && Text.contains(S("tblDaneben")) &&
                        Text.contains(QString::number(Gespeichert)))
                << Text.toStdString();
        }
        T.Cancel();
        Anhaengen(Kopie);
        T.Delete();

        TTable& Beleg = H->tblBelege;
        ASSERT_TRUE(Beleg.State() == dsEdit);
        Beleg.FieldByName(S("Notizen")).SetAsString(S("daneben"));
        EXPECT_THROW(Beleg.Post(), EPlanGrenze);
        Beleg.FieldByName(S("Notizen")).SetAsString(QString());
        WhateverIsAsked([&] { F.btnCancel->click(); });
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

// Saved, then printed: the print of the laboratory calculation puts the
// plan's own values on paper and changes nothing the user made.
TEST_F(PlanAnsehenTest, ASavedPlanThatIsOnlyPrintedEndsWithoutAQuestion)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        KroneSpeichern(F);
        DruckerDialogAusfuehren = [](TQVPrinterDialog&) { return true; };
        Waehrend<TdlgDruckAuswahl>([&] { F.btnDrucken->click(); },
                                   [](TdlgDruckAuswahl& D) { D.BitBtn3->click(); });
        EXPECT_EQ(Drucke, 1);
        EXPECT_FALSE(F.Sitzung->PlanUngespeichert());
        Beenden(F);
    };
    H->ZeigeGZS();
    EXPECT_EQ(H->PlanResult, mrCancel);
}

// Opened through "Ö&ffnen" and ended at once. The opening puts the plan's
// level, laboratory and sums on screen; none of that is the user's change.
TEST_F(PlanAnsehenTest, AnOpenedPlanEndsWithoutAQuestion)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        KroneSpeichern(F);
        Beenden(F);
    };
    H->ZeigeGZS();
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        // "Ö&ffnen" cancelled, then "&Neu": nothing to keep, nothing asked.
        // The search offers "Nur Wahlleist.", which the message after saving
        // an optional service names.
        Waehrend<TdlgBuchungSuchen>([&] { F.btnPlanungSuchen->click(); },
                                    [](TdlgBuchungSuchen& D) {
                                        EXPECT_TRUE(D.chbTyp->isVisible());
                                        EXPECT_TRUE(D.chbTyp->isEnabled());
                                        D.CancelBtn->click();
                                    });
        F.btnNeuePlanung->click();
        EXPECT_TRUE(MsgTexts().isEmpty()) << MsgTexts().join(S("|")).toStdString();
        // The saved plan, chosen in the search.
        Waehrend<TdlgBuchungSuchen>([&] { F.btnPlanungSuchen->click(); },
                                    [](TdlgBuchungSuchen& D) { D.OKBtn->click(); });
        EXPECT_EQ(Planzeilen().filter(S(":2:21")).size(), 2) << Planzeilen().join(S(" ")).toStdString();
        EXPECT_EQ(F.Sitzung->AktuelleEbene(), 2);
        EXPECT_FALSE(F.Sitzung->PlanUngespeichert());
        Beenden(F);
    };
    H->ZeigeGZS();
    EXPECT_EQ(H->PlanResult, mrCancel);
}

// A saved plan opened through "Ö&ffnen" and only looked at: every tab and
// every level visited, the print, send, catalogue, check and 3D windows
// opened and cancelled, "Laborkalkulation" printed, "QK" and the practice
// positions it shows cancelled, the plan comparison opened from "Befund" and
// from a level. None of it is a change: "&Neu" and "&Ende" ask nothing.
TEST_F(PlanAnsehenTest, AnOpenedPlanOnlyLookedAtStaysUnchanged)
{
    SetParam(H->tblParam, "AbrechnungsAssistent", 1);
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        KroneSpeichern(F);
        Beenden(F);
    };
    H->ZeigeGZS();
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& Z = *F.Sitzung;
        Zeigen(F);
        Waehrend<TdlgBuchungSuchen>([&] { F.btnPlanungSuchen->click(); },
                                    [](TdlgBuchungSuchen& D) { D.OKBtn->click(); });
        ASSERT_EQ(Z.AktuelleEbene(), 2);
        // The stored booking the opening copied; the voucher names the copy
        // while the plan is open.
        const int Referenz = H->tblBelege.FieldByName(S("Referenz")).AsInteger();
        const int GespeicherteBuchung = H->AlteBuchung;
        ASSERT_NE(GespeicherteBuchung, Z.GezeigteBuchung());
        const QStringList Gespeichert = PlanMitDateien(GespeicherteBuchung, Referenz);
        // Each step is judged on its own: the working copy holds what the
        // stored plan holds, and the stored plan is as it was opened.
        auto Unveraendert = [&](const char* Schritt) {
            EXPECT_EQ(Z.PlanUnterschiede().join(S("\n")).toStdString(), "") << Schritt;
            EXPECT_EQ(PlanMitDateien(GespeicherteBuchung, Referenz).join(S("\n")).toStdString(),
                      Gespeichert.join(S("\n")).toStdString())
                << Schritt;
            EXPECT_TRUE(MsgTexts().filter(S("gespeichert")).isEmpty())
                << Schritt << ": " << MsgTexts().join(S("|")).toStdString();
        };
        Unveraendert("opened");
        // Some tabs and buttons open a window of their own: it is left at once
        // (the print choice itself is answered by the step).
        auto FensterVerlassen = [](const std::function<void()>& Tun) {
            QTimer Zu;
            Zu.setInterval(10);
            QObject::connect(&Zu, &QTimer::timeout, [] {
                auto* D = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (D && !dynamic_cast<TdlgDruckAuswahl*>(D))
                    D->reject();
            });
            Zu.start();
            Tun();
            QCoreApplication::processEvents();
            Zu.stop();
        };

        // "Zahnkreuz", then "Planung".
        F.PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnkreuz));
        F.PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnschemaPhoto));
        Unveraendert("tooth cross and back");
        for (int I = 0; I < F.PageControl1->count(); ++I) {
            if (!F.PageControl1->isTabVisible(I))
                continue;
            FensterVerlassen([&] { F.PageControl1->setCurrentIndex(I); });
            FensterVerlassen([&] { F.PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnschemaPhoto)); });
            SCOPED_TRACE(F.PageControl1->tabText(I).toStdString());
            Unveraendert("tab");
        }
        for (const char* Ebene : {"Befund", "Regelversorgung", "2.Therapieplan", "1.Therapieplan"}) {
            EbeneWaehlen(F, S(Ebene));
            SCOPED_TRACE(Ebene);
            Unveraendert("level");
        }

        Waehrend<TdlgDruckAuswahl>([&] { F.btnDrucken->click(); }, [](TdlgDruckAuswahl& D) { D.BitBtn6->click(); });
        Unveraendert("print choice cancelled");
        DruckerDialogAusfuehren = [](TQVPrinterDialog&) { return true; };
        Waehrend<TdlgDruckAuswahl>([&] { F.btnDrucken->click(); }, [](TdlgDruckAuswahl& D) { D.BitBtn3->click(); });
        Unveraendert("laboratory calculation printed");
        // The prints that open a window of their own before printing: the
        // cost inquiry, the laboratory order, the practice calculation and
        // the plan comparison, each window left at once.
        const std::pair<const char*, QPushButton* TdlgDruckAuswahl::*> Drucke[] = {
            {"cost inquiry", &TdlgDruckAuswahl::BitBtn1},
            {"laboratory order", &TdlgDruckAuswahl::BitBtn2},
            {"practice calculation", &TdlgDruckAuswahl::BitBtn4},
            {"plan comparison", &TdlgDruckAuswahl::BitBtn10}};
        for (const auto& [Name, Knopf] : Drucke) {
            SCOPED_TRACE(Name);
            FensterVerlassen([&, Knopf = Knopf] {
                Waehrend<TdlgDruckAuswahl>([&] { F.btnDrucken->click(); }, [Knopf](TdlgDruckAuswahl& D) {
                    if ((D.*Knopf)->isVisible() && (D.*Knopf)->isEnabled())
                        (D.*Knopf)->click();
                    else
                        D.BitBtn6->click();
                });
            });
            Unveraendert("print window left");
        }
        Waehrend<TdlgVersandAuswahl>([&] { F.btnSenden->click(); },
                                     [](TdlgVersandAuswahl& D) { D.BitBtn8->click(); });
        Unveraendert("send choice cancelled");

        class TEditor : public TSymbolEditorDialog {
        public:
            void Vorbereiten(const TSymbolEditorVorgaben&) override {}
            int ShowModal() override { return mrCancel; }
        };
        Z.Dialoge.Registrieren(S("TfrmSymbole"), [] { return std::make_unique<TEditor>(); });
        F.btnBearbeiten->click();
        QCoreApplication::processEvents();
        Unveraendert("catalogue editor cancelled");

        if (F.btnAbrechnung->isVisible()) {
            FensterVerlassen([&] { F.btnAbrechnung->click(); });
            Unveraendert("check assistant left");
        }
        if (F.btn3D->isVisible() && F.btn3D->isEnabled()) {
            FensterVerlassen([&] { F.btn3D->click(); });
            for (QWidget* W : QApplication::topLevelWidgets())
                if (W != &F && W->isVisible() && W->isWindow() && qobject_cast<QDialog*>(W))
                    W->close();
            Unveraendert("3D window closed");
        }

        // "QK" on the level shown, its practice positions left with "Abbrechen".
        Waehrend<TfrmZaPos>([&] { QTest::mouseClick(F.btnSumme, Qt::LeftButton); },
                            [](TfrmZaPos& W) { QTest::mouseClick(W.btnCancel, Qt::LeftButton); });
        Unveraendert("QK and its Abbrechen");

        // The plan comparison from "Befund" and from a level: a column shows
        // another level, then "Schliessen". The level shown comes back whole,
        // its number and the values it holds in the booking.
        auto Kopf = [&] {
            QStringList Werte;
            for (const char* Feld : {"PlanungNr", "Arbeitsart", "KoTr", "KoTrPraxis", "Funktion", "Aest", "Wahlpos",
                                     "Photo1", "Photo2", "Photo3", "Photo4", "LaborNr", "ZaHonorar"})
                Werte << S(Feld) + QLatin1Char('=') + Z.tblBuchung.FieldByName(S(Feld)).AsString();
            return Werte.join(QLatin1Char(';')).toStdString();
        };
        for (const char* Ebene : {"Befund", "1.Therapieplan"}) {
            SCOPED_TRACE(Ebene);
            EbeneWaehlen(F, S(Ebene));
            const std::string Vorher = Kopf();
            const int Gezeigt = Z.AktuelleEbene();
            int Verglichen = -1;
            Waehrend<TfrmPlanVergleich>(
                [&] {
                    Waehrend<TdlgDruckAuswahl>([&] { F.btnDrucken->click(); }, [](TdlgDruckAuswahl& D) {
                        ASSERT_TRUE(D.BitBtn10->isVisible() && D.BitBtn10->isEnabled());
                        D.BitBtn10->click();
                    });
                },
                [&](TfrmPlanVergleich& V) {
                    for (int I = 0; I < V.cbPlan1->count() && Verglichen < 0; ++I)
                        if (const int Wert = V.cbPlan1->itemData(I).toInt(); Wert < 100 && Wert != Gezeigt) {
                            V.cbPlan1->setCurrentIndex(I);
                            emit V.cbPlan1->activated(I);
                            Verglichen = Wert;
                        }
                    EXPECT_EQ(Z.AktuelleEbene(), Verglichen);
                    QTest::mouseClick(V.btnCancel, Qt::LeftButton);
                });
            EXPECT_GE(Verglichen, 0);
            EXPECT_EQ(Kopf(), Vorher);
            Unveraendert("plan comparison closed");
        }

        F.PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnkreuz));
        F.PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnschemaPhoto));
        F.btnNeuePlanung->click();
        Unveraendert("new plan after the tooth cross");
        Beenden(F);
    };
    H->ZeigeGZS();
    EXPECT_EQ(H->PlanResult, mrCancel);
}

// A right-click on the group button "Kronen" and "&Bearbeiten" in its menu:
// the catalogue editor starts on that group (it started on whichever group
// the bar showed last, "Befund" after a findings level).
TEST_F(PlanAnsehenTest, TheGroupMenusEditorStartsOnTheGroupRightClicked)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& Z = *F.Sitzung;
        Zeigen(F);
        EbeneWaehlen(F, S("Befund"));
        EbeneWaehlen(F, S("1.Therapieplan"));
        struct TEditor : TSymbolEditorDialog {
            std::optional<int>* Gruppe;
            explicit TEditor(std::optional<int>* G) : Gruppe(G) {}
            void Vorbereiten(const TSymbolEditorVorgaben& V) override { *Gruppe = V.Gruppe; }
            int ShowModal() override { return mrCancel; }
        };
        std::optional<int> Gruppe;
        Z.Dialoge.Registrieren(S("TfrmSymbole"), [&Gruppe] { return std::make_unique<TEditor>(&Gruppe); });
        int Kronen = -1;
        for (int I = 0; I < Z.tbGruppePhoto.Count(); ++I)
            if (Z.tbGruppePhoto.Knoepfe[size_t(I)].Caption == S("Kronen"))
                Kronen = I;
        ASSERT_GE(Kronen, 0);
        ASSERT_TRUE(GzsDB->tblGruppe.Locate(S("Bezeichnung"), S("Kronen"), {}));
        const int KronenNr = GzsDB->tblGruppe.FieldByName(S("Counter")).AsInteger();
        ASSERT_TRUE(GzsDB->tblGruppe.Locate(S("Counter"), 15, {}));

        QWidget* Knopf = F.tbGruppePhoto->GetBtn(quint16(Kronen));
        const QPoint Mitte = Knopf->rect().center();
        QContextMenuEvent Rechts(QContextMenuEvent::Mouse, Mitte, Knopf->mapToGlobal(Mitte));
        QApplication::sendEvent(Knopf, &Rechts);
        QCoreApplication::processEvents();
        ASSERT_TRUE(F.puGruppe->isVisible());
        QAction* Bearbeiten = F.puGruppe->actions().value(0);
        ASSERT_NE(Bearbeiten, nullptr);
        QTest::mouseClick(F.puGruppe, Qt::LeftButton, {}, F.puGruppe->actionGeometry(Bearbeiten).center());
        QCoreApplication::processEvents();
        ASSERT_TRUE(Gruppe.has_value());
        EXPECT_EQ(*Gruppe, KronenNr);
        Beenden(F);
    };
    H->ZeigeGZS();
}

// A right-click on tooth 21 of the photo chart: the menu offers that tooth's
// planning (the tooth was read from the scroll area's point and came out as
// no tooth, so the menu only ever offered the whole plan).
TEST_F(PlanAnsehenTest, ARightClickOnAToothOffersThePlanningOnThatTooth)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        struct Fall {
            const char* Name;
            int Zahn;
            const char* Eintrag;
        };
        const Fall Faelle[] = {{"tooth 21", 21, "Planung auf Zahn anzeigen"},
                               {"tooth 14", 14, "Planung auf Zahn anzeigen"}};
        for (const Fall& C : Faelle) {
            SCOPED_TRACE(C.Name);
            const QPoint P = Mitte(*F.ZahnSchemaPhoto, C.Zahn);
            Maus(QTest::MousePress, Bild(F), Qt::RightButton, P);
            EXPECT_TRUE(F.puZahn->isVisible());
            EXPECT_EQ(F.Sitzung->PopupZahn, C.Zahn);
            QStringList Texte;
            for (QAction* A : F.puZahn->actions())
                if (A->isVisible() && !A->isSeparator())
                    Texte << A->text();
            EXPECT_TRUE(Texte.contains(S(C.Eintrag))) << Texte.join(S(" | ")).toStdString();
            EXPECT_FALSE(Texte.contains(S("gesamte Planung anzeigen")));
            F.puZahn->hide();
            Maus(QTest::MouseRelease, Bild(F), Qt::RightButton, P);
        }
        // "&Bearbeiten" stands for no tooth: the whole plan.
        F.btnBearbeiten->click();
        QStringList Texte;
        for (QAction* A : F.puZahn->actions())
            if (A->isVisible())
                Texte << A->text();
        EXPECT_TRUE(Texte.contains(S("gesamte Planung anzeigen"))) << Texte.join(S(" | ")).toStdString();
        F.puZahn->hide();
        Beenden(F);
    };
    H->ZeigeGZS();
}

// "Jumbo-Auswahl" opens with the keyboard on its rows: Down moves to the
// next jumbo, Enter or Space takes it.
TEST_F(PlanAnsehenTest, TheJumboListTakesDownEnterAndSpace)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& Z = *F.Sitzung;
        Zeigen(F);
        EbeneWaehlen(F, S("1.Therapieplan"));
        Leiste(F.tbGruppePhoto, Z.tbGruppePhoto, S("Kronen"));
        for (Qt::Key Taste : {Qt::Key_Return, Qt::Key_Space}) {
            SCOPED_TRACE(Taste == Qt::Key_Space ? "Space" : "Enter");
            int Erste = 0, Zweite = -1;
            bool Offen = true;
            Waehrend<TdlgJumboAuswahl>([&] { Leiste(F.tbJumboPhoto, Z.tbJumboPhoto, S("Metallkrone")); },
                                       [&](TdlgJumboAuswahl& D) {
                                           QWidget* Fokus = QApplication::focusWidget();
                                           ASSERT_EQ(Fokus, static_cast<QWidget*>(D.DBGrid1));
                                           Erste = GzsDB->tblJumbo.FieldByName(S("Counter")).AsInteger();
                                           QTest::keyClick(Fokus, Qt::Key_Down);
                                           Zweite = GzsDB->tblJumbo.FieldByName(S("Counter")).AsInteger();
                                           // Only the current row is highlighted: the first one
                                           // looks as an ordinary row again.
                                           // What the window shows, as painted: a row left out of
                                           // the repaint keeps its old highlight there.
                                           QCoreApplication::processEvents();
                                           const QImage Bild = D.screen()->grabWindow(D.winId()).toImage();
                                           auto Grund = [&](int Zeile) {
                                               QWidget* V = D.DBGrid1->viewport();
                                               const QRect R = D.DBGrid1->visualRect(D.DBGrid1->model()->index(Zeile, 1));
                                               const QPoint P = V->mapTo(&D, QPoint(std::min(R.right(), V->width() - 1) - 3,
                                                                                  R.center().y()));
                                               return Bild.pixelColor(P).rgb();
                                           };
                                           ASSERT_GE(D.DBGrid1->model()->rowCount(), 3);
                                           EXPECT_NE(Grund(1), Grund(0));
                                           EXPECT_EQ(Grund(0), Grund(2));
                                           QTest::keyClick(Fokus, Taste);
                                           Offen = D.isVisible();
                                       });
            EXPECT_FALSE(Offen);
            EXPECT_NE(Erste, Zweite);
            EXPECT_EQ(GzsDB->tblJumbo.FieldByName(S("Counter")).AsInteger(), Zweite);
        }
        // Only a level and a jumbo were chosen: nothing to ask.
        F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

// The metal crown has several jumbos: pressing it opens "Jumbo-Auswahl".
// A tooth clicked while the list is open closes it as closing the window
// does (the list's first jumbo stays chosen) and gets the crown.
TEST_F(PlanAnsehenTest, AToothClickedWhileTheJumboListIsOpenGetsTheCrown)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& Z = *F.Sitzung;
        Zeigen(F);
        EbeneWaehlen(F, S("1.Therapieplan"));
        Leiste(F.tbGruppePhoto, Z.tbGruppePhoto, S("Kronen"));
        const QPoint P = Mitte(*F.ZahnSchemaPhoto, 21);
        bool Offen = false;
        Waehrend<TdlgJumboAuswahl>([&] { Leiste(F.tbJumboPhoto, Z.tbJumboPhoto, S("Metallkrone")); },
                                   [&](TdlgJumboAuswahl& D) {
                                       // The small offscreen screen may put the list over the
                                       // tooth; the click is meant beside the list.
                                       const QPoint Global = Bild(F)->mapToGlobal(P);
                                       if (D.geometry().contains(Global))
                                           D.move(Global.x() + 20, D.y());
                                       ASSERT_FALSE(D.geometry().contains(Global));
                                       Maus(QTest::MousePress, Bild(F), Qt::LeftButton, P);
                                       Offen = D.isVisible();
                                   });
        EXPECT_FALSE(Offen) << "the click on the chart was swallowed";
        // The event loop runs between the press and the release, as it does
        // while the user's finger is on the button.
        QCoreApplication::processEvents();
        Maus(QTest::MouseRelease, Bild(F), Qt::LeftButton, P);
        EXPECT_EQ(Planzeilen(), QStringList({"1:2:21"}));

        // Undone with the button, which then goes grey: the focus stays on
        // the chart instead of jumping to the user field at the top. The
        // screen gets the size it has on a 1600 x 1000 screen, where the
        // button shows under the chart (the small offscreen screen hides it).
        F.resize(1280, 960);
        QCoreApplication::processEvents();
        ASSERT_TRUE(F.btnUndo->isVisible());
        ASSERT_TRUE(F.btnUndo->isEnabled());
        // A click gives the button the focus; the screen now reaches past
        // the offscreen screen, where the window system delivers no click.
        F.btnUndo->setFocus(Qt::MouseFocusReason);
        F.btnUndo->click();
        EXPECT_TRUE(Planzeilen().isEmpty());
        EXPECT_FALSE(F.btnUndo->isEnabled());
        EXPECT_NE(F.focusWidget(), static_cast<QWidget*>(F.edBenutzer));
        EXPECT_TRUE(F.focusWidget() == F.ZahnSchemaPhoto || F.ZahnSchemaPhoto->isAncestorOf(F.focusWidget()))
            << (F.focusWidget() ? F.focusWidget()->objectName().toStdString() : "none");
        // Undone, the plan holds what it held: the end asks nothing.
        Beenden(F);
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

// The jumbo picked in "Jumbo-Auswahl" is the one the status bar names and
// the one the next tooth gets, also where a jumbo hidden for every customer
// is left out of the list between the shown rows.
TEST_F(PlanAnsehenTest, TheJumboPickedInTheListIsNamedAndPlaced)
{
    struct Fall {
        const char* Symbol;
        const char* Zeile;
        int Jumbo;
    };
    const Fall Faelle[] = {{"Verblendkrone", "Krone keramisch verblendet (privat)", 112},
                           {"Metallkrone", "Vollgusskrone NEM", 105}};
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& Z = *F.Sitzung;
        Zeigen(F);
        EbeneWaehlen(F, S("1.Therapieplan"));
        Leiste(F.tbGruppePhoto, Z.tbGruppePhoto, S("Kronen"));
        EXPECT_EQ(F.StatusBar1->Panels()->Items(1)->Text(), S("Vollgusskrone"));
        for (const Fall& C : Faelle) {
            SCOPED_TRACE(C.Symbol);
            Waehrend<TdlgJumboAuswahl>([&] { Leiste(F.tbJumboPhoto, Z.tbJumboPhoto, S(C.Symbol)); },
                                       [&](TdlgJumboAuswahl& D) {
                                           QAbstractItemModel& M = *D.DBGrid1->model();
                                           for (int R = 0; R < M.rowCount(); ++R)
                                               if (M.index(R, 1).data().toString() == S(C.Zeile)) {
                                                   const QRect Feld = D.DBGrid1->visualRect(M.index(R, 1));
                                                   Maus(QTest::MouseClick, D.DBGrid1->viewport(), Qt::LeftButton,
                                                                     Feld.center());
                                                   return;
                                               }
                                           ADD_FAILURE() << "no row " << C.Zeile;
                                       });
            EXPECT_EQ(F.StatusBar1->Panels()->Items(1)->Text(), S(C.Zeile));
            EXPECT_EQ(GzsDB->tblJumbo.FieldByName(S("Counter")).AsInteger(), C.Jumbo);
        }
        // The last pick goes onto the tooth.
        Klicken(F, 21);
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSPlanung.db"));
        T.Open();
        ASSERT_EQ(T.RecordCount(), 1);
        EXPECT_EQ(T.FieldByName(S("Jumbo")).AsInteger(), 105);
        T.Close();
        ExpectQuestion(S("No"), S("Sollen die Änderungen noch gespeichert werden ?"));
        F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

// A click on a jaw with the symbol for absent teeth marks the whole jaw; one
// press of the undo button takes back that whole click and nothing before it.
TEST_F(PlanAnsehenTest, OneUndoTakesBackAWholeJawClick)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& Z = *F.Sitzung;
        Zeigen(F);
        EbeneWaehlen(F, S("Befund"));
        // The finding for absent teeth, from the findings bar.
        const QString Fehlend = S("Fehlend");
        if (std::any_of(Z.tbBefund1.Knoepfe.begin(), Z.tbBefund1.Knoepfe.end(),
                        [&](const auto& K) { return K.Caption == Fehlend; }))
            Leiste(F.tbBefund1, Z.tbBefund1, Fehlend);
        else
            Leiste(F.tbBefund2, Z.tbBefund2, Fehlend);
        ASSERT_TRUE(F.ZahnSchemaPhoto->KieferAllowed());

        // A point of the jaw's half of the picture, beside the teeth and in view:
        // the chart names such a point 1 for the upper jaw, -1 for the lower.
        auto Kieferpunkt = [&](bool Oben) {
            QWidget* B = Bild(F);
            TZahnschemaPhoto& C = *F.ZahnSchemaPhoto;
            // From 1: a null point means the widget's centre to QTest.
            for (int Y = 1; Y < B->height(); Y += 3)
                for (int X = 1; X < B->width(); X += 3)
                    if (C.GetZahnNo(C.UnZoomInt(X), C.UnZoomInt(Y)) == (Oben ? 1 : -1) &&
                        B->visibleRegion().contains(QPoint(X, Y)))
                        return QPoint(X, Y);
            ADD_FAILURE() << "no free point on the " << (Oben ? "upper" : "lower") << " jaw";
            return QPoint();
        };
        auto Kiefer = [&](bool Oben) {
            const QPoint P = Kieferpunkt(Oben);
            Maus(QTest::MousePress, Bild(F), Qt::LeftButton, P);
            Maus(QTest::MouseRelease, Bild(F), Qt::LeftButton, P);
        };
        // The teeth with a finding of the plan shown.
        auto Befunde = [] {
            QSet<int> Menge;
            for (const QString& Zeile : Planzeilen())
                if (Zeile.section(QLatin1Char(':'), 0, 0) == QLatin1String("1") &&
                    Zeile.section(QLatin1Char(':'), 1, 1) == QLatin1String("0"))
                    Menge << Zeile.section(QLatin1Char(':'), 2, 2).toInt();
            return Menge;
        };
        auto Kieferhaelfte = [](const QSet<int>& Menge, bool Oben) {
            return std::all_of(Menge.begin(), Menge.end(),
                               [&](int Zahn) { return Oben ? Zahn >= 11 && Zahn <= 28 : Zahn >= 31 && Zahn <= 48; });
        };

        const QSet<int> Vorher = Befunde();
        Kiefer(true);
        const QSet<int> NachOben = Befunde();
        EXPECT_GE((NachOben - Vorher).size(), 8);
        EXPECT_TRUE(Kieferhaelfte(NachOben - Vorher, true));
        Kiefer(false);
        EXPECT_GE((Befunde() - NachOben).size(), 8);
        EXPECT_TRUE(Kieferhaelfte(Befunde() - NachOben, false));

        struct Schritt {
            const char* Name;
            QSet<int> Bleibt;
            bool UndoDanach;
        };
        const Schritt Schritte[] = {
            {"the lower jaw's click is taken back whole", NachOben, true},
            {"then the upper jaw's", Vorher, false},
        };
        for (const Schritt& Sch : Schritte) {
            SCOPED_TRACE(Sch.Name);
            ASSERT_TRUE(F.btnUndo->isEnabled());
            Maus(QTest::MouseClick, F.btnUndo, Qt::LeftButton);
            EXPECT_EQ(Befunde(), Sch.Bleibt);
            EXPECT_EQ(F.btnUndo->isEnabled(), Sch.UndoDanach);
        }
        // Both clicks undone, the plan holds what it held: the end asks nothing.
        Beenden(F);
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

}  // namespace


// "&Neu" puts the focus on the level choice and drops its list down when the
// new plan does not stand on the default level of the settings, which
// another station may change while the plan is made; on the default level
// the list stays closed. The screen used to drop the session's request, so
// the list never opened.
TEST_F(PlanAnsehenTest, NewOpensTheLevelListOnlyOffTheDefaultLevel)
{
    SetParam(H->tblParam2, "VorgabePlanungNr", 3);
    struct Fall {
        const char* Name;
        int VorgabeDanach;
        bool Offen;
    };
    const Fall Faelle[] = {{"on the default level", 3, false}, {"off the default level", 2, true}};
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        for (const Fall& C : Faelle) {
            SCOPED_TRACE(C.Name);
            H->NachNeuemBeleg = [&] { SetParam(H->tblParam2, "VorgabePlanungNr", C.VorgabeDanach); };
            Maus(QTest::MouseClick, F.btnNeuePlanung, Qt::LeftButton);
            H->NachNeuemBeleg = nullptr;
            EXPECT_EQ(F.Sitzung->AktuelleEbene(), 3);
            EXPECT_EQ(F.focusWidget(), F.cbPlanungNr);
            EXPECT_EQ(F.cbPlanungNr->view()->isVisible(), C.Offen);
            EXPECT_EQ(F.cbPlanungNr->currentText(), S("2.Therapieplan"));
            F.cbPlanungNr->hidePopup();
            SetParam(H->tblParam2, "VorgabePlanungNr", 3);
        }
        Beenden(F);
    };
    H->ZeigeGZS();
}

// Two stations on one plan. Station A saved and keeps the plan open: the
// voucher stays held, so another station's plan search finds it taken (it
// used to be free after the save, the other station made its own working
// copy, and its save deleted A's booking under A). Should the booking go all
// the same, A's next save says so, removes the rows A added under the lost
// number and opens the voucher again as stored, so list and chart agree and
// nothing is reported as saved that was not.
TEST_F(PlanAnsehenTest, ASavedPlanLeftOpenStaysHeldAndABookingDeletedElsewhereIsReloadedWithoutLeftovers)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        KroneSpeichern(F);
        const int Referenz = H->tblBelege.FieldByName(S("Referenz")).AsInteger();
        const int Buchung = F.Sitzung->GezeigteBuchung();
        EXPECT_EQ(AndereStation(DataDir(), "pruefen", Referenz).toStdString(), "gesperrt");

        ASSERT_EQ(AndereStation(DataDir(), "loeschen", Buchung).toStdString(), "geloescht");
        Klicken(F, 22);
        F.btnOk->click();
        ASSERT_TRUE(MsgTexts().join(S("|")).contains(S("an einer anderen Station geändert oder gelöscht")))
            << MsgTexts().join(S("|")).toStdString();
        const QString Verloren = QString::number(Buchung) + QLatin1Char(':');
        const QStringList Zeilen = Planzeilen();
        EXPECT_TRUE(std::none_of(Zeilen.begin(), Zeilen.end(), [&](const QString& Z) { return Z.startsWith(Verloren); }))
            << Zeilen.join(S(" ")).toStdString();
        // The voucher names a stored booking that exists, the screen its
        // working copy; the list and the chart show the same plan, the one
        // saved: the crown on 21, nothing on 22.
        const int Jetzt = F.Sitzung->GezeigteBuchung();
        const int Gespeichert = H->tblBelege.FieldByName(S("ZS_Referenz")).AsInteger();
        TTable Buchungen;
        Buchungen.SetDatabaseName(S("Daruze"));
        Buchungen.SetTableName(S("BUCHUNG.DB"));
        Buchungen.SetIndexFieldNames(S("Buchungs-Nr"));
        Buchungen.Open();
        EXPECT_TRUE(Buchungen.FindKey({Jetzt}));
        EXPECT_TRUE(Buchungen.FindKey({Gespeichert}));
        EXPECT_NE(Gespeichert, Buchung);
        F.Sitzung->tblPlanung.Refresh();
        EXPECT_EQ(F.Sitzung->tblPlanung.RecordCount(), 1);
        EXPECT_EQ(F.ZahnSchemaPhoto->GetSymbols(21).Count(), 1);
        EXPECT_EQ(F.ZahnSchemaPhoto->GetSymbols(22).Count(), 0);
        // Held again: the other station still finds the voucher taken.
        EXPECT_EQ(AndereStation(DataDir(), "pruefen", Referenz).toStdString(), "gesperrt");
        // "&Ende" asks nothing: nothing is pending.
        const int Vorher = int(MsgTexts().size());
        F.btnCancel->click();
        H->PlanResult = F.result();
        EXPECT_EQ(MsgTexts().size(), Vorher) << MsgTexts().join(S("|")).toStdString();
    };
    H->ZeigeGZS();
    EXPECT_EQ(H->PlanResult, mrCancel);
}

// "Ja" to overwrite a crown with another whose masked symbol cannot be drawn
// (its picture row is missing): the old crown stays stored and nothing new
// is written.
TEST_F(PlanAnsehenTest, AnOverwriteWhoseDrawingFailsKeepsTheOldPlanning)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& Z = *F.Sitzung;
        Zeigen(F);
        KroneSpeichern(F);
        // A mask for the veneered crown on 21 whose picture row is missing.
        TTable Symbole;
        Symbole.SetDatabaseName(S("VozevaRaved"));
        Symbole.SetTableName(S("GZSJumSym.DB"));
        Symbole.Open();
        const int Bild = Symbole.Lookup(S("Counter"), 11, S("LinkDraufsicht")).toInt();
        ASSERT_GT(Bild, 0);
        TTable Maske;
        Maske.SetDatabaseName(S("Daruze"));
        Maske.SetTableName(S("Gzsmaske.DB"));
        Maske.Open();
        Maske.Append();
        Maske.FieldByName(S("JumSymb")).SetAsInteger(Bild);
        Maske.FieldByName(S("ZahnNr")).SetAsInteger(21);
        Maske.FieldByName(S("MaskenNr")).SetAsInteger(21);
        Maske.Post();
        TTable Bilder;
        Bilder.SetDatabaseName(S("Daruze"));
        Bilder.SetTableName(S("GZSSYMBOLE.DB"));
        Bilder.SetIndexFieldNames(S("JumSym;Zahn"));
        Bilder.Open();
        // Tooth 21 is drawn from the mirrored picture of 11.
        while (Bilder.FindKey({Bild, 11}))
            Bilder.Delete();
        const QStringList Vorher = Planzeilen();
        ASSERT_TRUE(Vorher.contains(QString::number(Z.GezeigteBuchung()) + S(":2:21")))
            << Vorher.join(S(" ")).toStdString();

        Waehrend<TdlgJumboAuswahl>([&] { Leiste(F.tbJumboPhoto, Z.tbJumboPhoto, S("Verblendkrone")); },
                                   JumboNehmen(111));
        ExpectQuestion(S("Yes"), S("Planung überschreiben ?"));
        Klicken(F, 21);
        EXPECT_EQ(Planzeilen(), Vorher);
        TTable Planung;
        Planung.SetDatabaseName(S("Daruze"));
        Planung.SetTableName(S("GZSPlanung.db"));
        Planung.Open();
        ASSERT_TRUE(Planung.Locate(S("Buchung;PlanungNr;Zahn"), QVariantList{Z.GezeigteBuchung(), 2, 21}, {}));
        EXPECT_EQ(Planung.FieldByName(S("Jumbo")).AsInteger(), 101);
        if (Z.PlanUngespeichert())
            ExpectQuestion(S("No"), S("Sollen die Änderungen noch gespeichert werden ?"));
        F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

// "Ja" to overwrite a splinted crown while another station holds the splint
// row: the new crown, the old crown's removal and the splint's removal stand
// or fall together, so the old crown and its splint both stay stored.
TEST_F(PlanAnsehenTest, AnOverwriteRefusedPartWayKeepsTheWholeOldPlanning)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& Z = *F.Sitzung;
        Zeigen(F);
        KroneSpeichern(F);
        Leiste(F.tbGruppePhoto, Z.tbGruppePhoto, S("Zurück"));
        // A group of one symbol asks for its jumbo at once, and only then.
        Waehrend<TdlgJumboAuswahl>([&] { Leiste(F.tbGruppePhoto, Z.tbGruppePhoto, S("Verblockung")); },
                                   JumboNehmen(1001));
        OhneDialog<TdlgJumboAuswahl>([&] { Klicken(F, 21); });
        TTable Planung;
        Planung.SetDatabaseName(S("Daruze"));
        Planung.SetTableName(S("GZSPlanung.db"));
        Planung.Open();
        auto Jumbos = [&] {
            Planung.Refresh();
            QList<int> L;
            for (Planung.First(); !Planung.Eof(); Planung.Next())
                if (Planung.FieldByName(S("Zahn")).AsInteger() == 21 &&
                    Planung.FieldByName(S("Buchung")).AsInteger() == Z.GezeigteBuchung())
                    L << Planung.FieldByName(S("Jumbo")).AsInteger();
            std::sort(L.begin(), L.end());
            return L;
        };
        ASSERT_EQ(Jumbos(), QList<int>({101, 1001}));
        ASSERT_TRUE(Planung.Locate(S("Zahn;Jumbo"), QVariantList{21, 1001}, {}));
        const int Schiene = Planung.FieldByName(S("Counter")).AsInteger();
        const QStringList Vorher = Planzeilen();
        const QStringList Gezeichnet = F.ZahnSchemaPhoto->GetSymbols(21).Keys();

        HeldRow Station;
        ASSERT_TRUE(Station.Hold(HeldRow::FolderOf(S("Daruze")), S("GZSPlanung.db"), S("Counter"), {Schiene}))
            << Station.Error().toStdString();
        Leiste(F.tbGruppePhoto, Z.tbGruppePhoto, S("Zurück"));
        Leiste(F.tbGruppePhoto, Z.tbGruppePhoto, S("Kronen"));
        Waehrend<TdlgJumboAuswahl>([&] { Leiste(F.tbJumboPhoto, Z.tbJumboPhoto, S("Verblendkrone")); },
                                   JumboNehmen(111));
        ExpectQuestion(S("Yes"), S("Planung überschreiben ?"));
        const int Meldungen = int(MsgTexts().size());
        Klicken(F, 21);
        ASSERT_GT(MsgTexts().size(), Meldungen + 1) << "the refused overwrite says nothing";
        EXPECT_TRUE(MsgTexts().last().contains(S("von einem anderen Benutzer bearbeitet")))
            << MsgTexts().last().toStdString();
        EXPECT_EQ(Jumbos(), QList<int>({101, 1001}));
        EXPECT_EQ(Planzeilen(), Vorher);
        EXPECT_EQ(F.ZahnSchemaPhoto->GetSymbols(21).Keys(), Gezeichnet);
        Station.Release();

        // Free again, the overwrite goes through whole: the new crown, and
        // the span end the removed splint leaves.
        ExpectQuestion(S("Yes"), S("Planung überschreiben ?"));
        Klicken(F, 21);
        const QList<int> Danach = Jumbos();
        EXPECT_TRUE(Danach.contains(111));
        EXPECT_FALSE(Danach.contains(101));
        EXPECT_FALSE(Danach.contains(1001));
        if (Z.PlanUngespeichert())
            ExpectQuestion(S("No"), S("Sollen die Änderungen noch gespeichert werden ?"));
        F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

// A full disk refuses the record of a placement: the symbol drawn for it
// goes again, so the chart shows what is stored and a later save does not
// keep a picture of a crown that was never planned.
TEST_F(PlanAnsehenTest, APlacementTheFullDiskRefusesLeavesNoSymbolOnTheChart)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& Z = *F.Sitzung;
        Zeigen(F);
        EbeneWaehlen(F, S("1.Therapieplan"));
        Leiste(F.tbGruppePhoto, Z.tbGruppePhoto, S("Kronen"));
        Waehrend<TdlgJumboAuswahl>([&] { Leiste(F.tbJumboPhoto, Z.tbJumboPhoto, S("Metallkrone")); },
                                   [](TdlgJumboAuswahl& D) { D.SetModalResult(mrOk); });
        const QStringList Leer = F.ZahnSchemaPhoto->GetSymbols(11).Keys();
        Klicken(F, 21);
        const QStringList Krone = F.ZahnSchemaPhoto->GetSymbols(21).Keys();
        ASSERT_NE(Krone, Leer);
        {
            // No file of this process may grow: the plan table's journal
            // write fails part-way, as on a full disk.
            FileSizeLimit Voll(1000);
            Klicken(F, 11);
        }
        // The storage library calls the refused write an I/O error.
        ASSERT_TRUE(MsgTexts().join(S("|")).contains(S("GZSPLANUNG.DB")))
            << MsgTexts().join(S("|")).toStdString();
        EXPECT_EQ(Planzeilen(), QStringList({"1:2:21"}));
        // Tooth 11 carries none of the crown's layers; 21 keeps its crown.
        for (const QString& Schicht : Krone)
            EXPECT_FALSE(F.ZahnSchemaPhoto->GetSymbols(11).Keys().contains(Schicht)) << Schicht.toStdString();
        EXPECT_EQ(F.ZahnSchemaPhoto->GetSymbols(21).Keys(), Krone);
        ExpectQuestion(S("No"), S("Sollen die Änderungen noch gespeichert werden ?"));
        F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

// A findings plan saved with "Fehlend" or "Löschen" pressed and opened again
// through "Ö&ffnen": the bar still shows that button pressed, and a tooth
// click places that finding. Opening the plan's laboratory refills the group
// bar and moves the symbol table to its first group, the crowns: the click
// then placed nothing, or, once the level list had made a choice active
// again, opened "Jumbo-Auswahl" with crowns and put a crown among the
// findings.
TEST_F(PlanAnsehenTest, AnOpenedFindingsPlanPlacesTheFindingShownPressedNotACrown)
{
    struct Fall {
        const char* Knopf;
        int Zahn;
        QSet<int> Befunde;
    };
    const Fall Faelle[] = {{"Fehlend", 22, {21, 22}}, {"Löschen", 21, {}}};
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Knopf);
        H->WhilePlanScreenShows = [&] {
            TfrmGzs& F = *frmGzs;
            TPlanSitzung& Z = *F.Sitzung;
            Zeigen(F);
            auto Befund = [&](const QString& Caption) {
                const bool Oben = std::any_of(Z.tbBefund1.Knoepfe.begin(), Z.tbBefund1.Knoepfe.end(),
                                              [&](const auto& K) { return K.Caption == Caption; });
                Leiste(Oben ? F.tbBefund1 : F.tbBefund2, Oben ? Z.tbBefund1 : Z.tbBefund2, Caption);
            };
            auto Gedrueckt = [&](const QString& Caption) {
                for (const TLeiste* L : {&Z.tbBefund1, &Z.tbBefund2})
                    for (const TLeistenKnopf& K : L->Knoepfe)
                        if (K.Caption == Caption)
                            return K.Down;
                return false;
            };
            auto Befunde = [&] {
                QSet<int> Menge;
                const QString Vorne = QString::number(Z.GezeigteBuchung()) + S(":0:");
                for (const QString& Zeile : Planzeilen())
                    if (Zeile.startsWith(Vorne))
                        Menge << Zeile.mid(Vorne.size()).toInt();
                return Menge;
            };
            F.edPatientenName->setFocus();
            QTest::keyClicks(F.edPatientenName, S("Maier, Petra"));
            QTest::keyClick(F.edPatientenName, Qt::Key_Tab);
            EbeneWaehlen(F, S("Befund"));
            Befund(S("Fehlend"));
            Klicken(F, 21);
            Befund(S(C.Knopf));
            F.btnOk->click();
            // The save leaves the screen on a fresh working copy; the stored
            // plan is the booking it replaces.
            const int Gespeichert = H->AlteBuchung;
            F.btnNeuePlanung->click();
            // The findings were stored under the second laboratory: opening
            // them switches the catalogue, which refills the group bar.
            {
                TTable Zus;
                Zus.SetDatabaseName(S("Daruze"));
                Zus.SetTableName(S("BUCHZUS.DB"));
                Zus.Open();
                ASSERT_TRUE(Zus.FindKey({Gespeichert, 0}));
                Zus.Edit();
                Zus.FieldByName(S("LaborNr")).SetAsString(S("2"));
                Zus.Post();
            }
            Waehrend<TdlgBuchungSuchen>([&] { F.btnPlanungSuchen->click(); },
                                        [](TdlgBuchungSuchen& D) { D.OKBtn->click(); });
            ASSERT_EQ(Z.AktuelleEbene(), 0);
            ASSERT_EQ(Befunde(), QSet<int>({21}));
            ASSERT_TRUE(Gedrueckt(S(C.Knopf)));

            bool ListeOffen = false;
            QTimer Uhr;
            QObject::connect(&Uhr, &QTimer::timeout, [&] {
                for (QWidget* W : QApplication::topLevelWidgets())
                    if (auto* D = dynamic_cast<TdlgJumboAuswahl*>(W); D && D->isVisible()) {
                        ListeOffen = true;
                        D->reject();
                    }
            });
            Uhr.start(10);
            Klicken(F, C.Zahn);
            QCoreApplication::processEvents();
            Uhr.stop();
            EXPECT_FALSE(ListeOffen);
            EXPECT_EQ(Befunde(), C.Befunde);
            ExpectQuestion(S("No"), S("Sollen die Änderungen noch gespeichert werden ?"));
            F.btnCancel->click();
            H->PlanResult = F.result();
        };
        H->ZeigeGZS();
    }
}

// Nothing the user changed, nothing to ask: neither "&Ende" nor "&Neu" nor
// "Ö&ffnen" asks whether to save after the cost inquiry was only opened
// from "Senden" and cancelled, after a new plan was only moved to another
// level, or after the tabs were only visited and a dialog cancelled.
TEST_F(PlanAnsehenTest, OnlyLookingAtAPlanAsksNothingWhenItEndsOrMovesOn)
{
    struct Fall {
        const char* Name;
        std::function<void(TfrmGzs&)> Ansehen;
        std::function<void(TfrmGzs&)> Weiter;
    };
    auto Ende = [](TfrmGzs& F) { F.btnCancel->click(); };
    auto Neu = [](TfrmGzs& F) { F.btnNeuePlanung->click(); };
    auto Oeffnen = [](TfrmGzs& F) {
        Waehrend<TdlgBuchungSuchen>([&] { F.btnPlanungSuchen->click(); },
                                    [](TdlgBuchungSuchen& D) { D.OKBtn->click(); });
    };
    // "Senden", "Kostenanfrage als E-Mail", then "Abbrechen" in the inquiry.
    auto Anfrage = [](TfrmGzs& F) {
        bool Gewaehlt = false, Abgebrochen = false;
        QTimer Uhr;
        QObject::connect(&Uhr, &QTimer::timeout, [&] {
            for (QWidget* W : QApplication::topLevelWidgets()) {
                if (!W->isVisible())
                    continue;
                if (auto* V = dynamic_cast<TdlgVersandAuswahl*>(W); V && !Gewaehlt) {
                    Gewaehlt = true;
                    V->BitBtn1->click();
                } else if (auto* K = dynamic_cast<TdlgKostenAnfrage*>(W); K && !Abgebrochen) {
                    Abgebrochen = true;
                    K->btnAbbrechen->click();
                } else if (auto* D = qobject_cast<QDialog*>(W); D && W != &F) {
                    D->reject();
                }
            }
        });
        Uhr.start(10);
        F.btnSenden->click();
        Uhr.stop();
        EXPECT_TRUE(Gewaehlt && Abgebrochen);
    };
    auto NurEbene = [](TfrmGzs& F) {
        F.btnNeuePlanung->click();
        EbeneWaehlen(F, S("2.Therapieplan"));
    };
    auto Seiten = [](TfrmGzs& F) {
        for (int Seite = 0; Seite < F.PageControl1->count(); ++Seite) {
            const QString Titel = F.PageControl1->tabText(Seite);
            if (Titel == S("Zahnkreuz") || Titel == S("Bilder") || Titel == S("Planung"))
                F.PageControl1->setCurrentIndex(Seite);
        }
        Waehrend<TdlgDruckAuswahl>([&] { F.btnDrucken->click(); }, [](TdlgDruckAuswahl& D) { D.reject(); });
        for (int Seite = 0; Seite < F.PageControl1->count(); ++Seite)
            if (F.PageControl1->tabText(Seite) == S("Planung"))
                F.PageControl1->setCurrentIndex(Seite);
    };
    const Fall Faelle[] = {
        {"cost inquiry cancelled, then Ende", Anfrage, Ende},
        {"cost inquiry cancelled, then Neu", Anfrage, Neu},
        {"new plan on another level, then Ende", NurEbene, Ende},
        {"tabs visited and printing cancelled, then Oeffnen", Seiten, Oeffnen},
    };
    bool Erster = true;
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        H->WhilePlanScreenShows = [&] {
            TfrmGzs& F = *frmGzs;
            Zeigen(F);
            if (Erster) {
                KroneSpeichern(F);
                F.btnNeuePlanung->click();
                Erster = false;
            }
            // The screen is shown again for every case; the first activation
            // runs only once.
            if (F.Sitzung->PlanUngespeichert())
                ExpectQuestion(S("No"), S("gespeichert bleiben"));
            // The saved plan, opened as the user opens it.
            Oeffnen(F);
            ASSERT_FALSE(F.Sitzung->PlanUngespeichert());
            const int Vorher = int(MsgTexts().size());
            C.Ansehen(F);
            EXPECT_FALSE(F.Sitzung->PlanUngespeichert());
            C.Weiter(F);
            EXPECT_EQ(MsgTexts().mid(Vorher), QStringList()) << MsgTexts().join(S("|")).toStdString();
            // Whatever the case left open ends unasked: the answer is not the point.
            WhateverIsAsked([&] {
                if (F.isVisible())
                    F.btnCancel->click();
            });
            H->PlanResult = F.result();
        };
        H->ZeigeGZS();
    }
}

// The fixed subsidy follows the findings, not the planned work: a tooth 11
// found missing is a gap for a bridge (class 2.1, 480,00) with three veneered
// faces (class 2.7, 60,00 each) in the demonstration allowances, 660,00 at
// 50 percent and 792,00 at the voucher's 60 percent, shown as the negative
// amount the sums store. Placing the finding only marks the sums stale; the
// costing run (the red "QK", and every opening of a plan) computes it, so the
// sums after "QK" and after reopening the saved plan agree.
TEST_F(PlanAnsehenTest, AFindingsOnlyPlanShowsTheSameSubsidyOnceSummedAsAfterReopening)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& Z = *F.Sitzung;
        Zeigen(F);
        F.btnNeuePlanung->click();
        ASSERT_EQ(frmMain->tblBelege.FieldByName(S("PatAnteil")).AsFloat(), 60);
        F.edPatientenName->setFocus();
        QTest::keyClicks(F.edPatientenName, S("Maier, Petra"));
        QTest::keyClick(F.edPatientenName, Qt::Key_Tab);
        EbeneWaehlen(F, S("Befund"));
        const bool Oben = std::any_of(Z.tbBefund1.Knoepfe.begin(), Z.tbBefund1.Knoepfe.end(),
                                      [](const auto& K) { return K.Caption == S("Fehlend"); });
        Leiste(Oben ? F.tbBefund1 : F.tbBefund2, Oben ? Z.tbBefund1 : Z.tbBefund2, S("Fehlend"));
        Klicken(F, 11);
        QCoreApplication::processEvents();
        EXPECT_EQ(F.edKasse->text().toStdString(), "0,00");
        EXPECT_TRUE(Z.Anzeige.btnSumme.RoteSchrift) << "the sums before the run must be marked stale";

        F.btnSumme->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(F.edKasse->text().toStdString(), "-792,00");
        EXPECT_EQ(F.edPatient->text().toStdString(), "0,00");
        F.btnOk->click();

        F.btnNeuePlanung->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(F.edKasse->text().toStdString(), "0,00");
        Waehrend<TdlgBuchungSuchen>([&] { F.btnPlanungSuchen->click(); },
                                    [](TdlgBuchungSuchen& D) { D.OKBtn->click(); });
        QCoreApplication::processEvents();
        EXPECT_EQ(Z.AktuelleEbene(), 0);
        EXPECT_EQ(F.edKasse->text().toStdString(), "-792,00");
        EXPECT_EQ(F.edPatient->text().toStdString(), "0,00");
        EXPECT_FALSE(Z.Anzeige.btnSumme.RoteSchrift);
        Beenden(F);
    };
    H->ZeigeGZS();
}

// The cost inquiry printed from "Befund" shows the plan of the standard care
// in its cross, and its head data are that level's: the kind of work and the
// cost bearer chosen there ("Ja" to switching the whole plan) stay with
// "Regelversorgung", whose plan records were switched with them, while the
// findings keep their own. They were printed, then dropped when the screen
// went back to the findings, and the standard care's crown stood private
// under a statutory header.
TEST_F(PlanAnsehenTest, TheInquirysHeadDataFromTheFindingsStayWithTheLevelTheyDescribe)
{
    ASSERT_TRUE(BerichtsAttrappen(Tree.ProgramDir(), {"KostenAnfrage.rpt"}));
    Settings.SendKostenanfrage = true;
    DruckerDialogAusfuehren = [](TQVPrinterDialog&) { return true; };
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& Z = *F.Sitzung;
        Zeigen(F);
        F.btnNeuePlanung->click();
        PatientTippen(F);
        EbeneWaehlen(F, S("Regelversorgung"));
        Leiste(F.tbGruppePhoto, Z.tbGruppePhoto, S("Kronen"));
        Waehrend<TdlgJumboAuswahl>([&] { Leiste(F.tbJumboPhoto, Z.tbJumboPhoto, S("Metallkrone")); }, JumboNehmen(101));
        Klicken(F, 21);
        ASSERT_EQ(Planzeilen(), QStringList({"1:1:21"}));
        ASSERT_NE(F.luArbeitsart->text(), S("Teleskoparbeit"));
        ASSERT_EQ(F.luKoTr->currentText(), S("Gesetzliche Krankenkasse"));
        EbeneWaehlen(F, S("Befund"));
        const int Vorher = Drucke;

        Waehrend<TdlgKostenAnfrage>(
            [&] {
                Waehrend<TdlgDruckAuswahl>([&] { F.btnDrucken->click(); },
                                           [](TdlgDruckAuswahl& D) { D.BitBtn1->click(); });
            },
            [&](TdlgKostenAnfrage& D) {
                D.edArbeitsart->setFocus();
                QTest::keyClick(D.edArbeitsart, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(D.edArbeitsart, S("Teleskoparbeit"));
                QTest::keyClick(D.edArbeitsart, Qt::Key_Tab);
                ASSERT_EQ(D.luKoTr->currentText(), S("Gesetzliche Krankenkasse"));
                D.luKoTr->setFocus();
                ExpectQuestion(S("Yes"), S("Möchten Sie die gesamte Planung umstellen ?"));
                QTest::keyClick(D.luKoTr, Qt::Key_Down);
                ASSERT_EQ(D.luKoTr->currentText(), S("Privat"));
                QTest::mouseClick(D.btnDrucken, Qt::LeftButton);
            });
        QCoreApplication::processEvents();
        EXPECT_EQ(Drucke, Vorher + 1);
        // The findings keep their cost bearers; their kind of work is empty,
        // which shows the one of the level last loaded.
        EXPECT_EQ(Z.AktuelleEbene(), 0);
        EXPECT_EQ(F.luKoTr->currentText(), S("Gesetzliche Krankenkasse"));
        EXPECT_EQ(F.luKoTrPraxis->currentText(), S("Gesetzliche Krankenkasse"));

        EbeneWaehlen(F, S("Regelversorgung"));
        QCoreApplication::processEvents();
        EXPECT_EQ(F.luArbeitsart->text(), S("Teleskoparbeit"));
        EXPECT_EQ(F.luKoTr->currentText(), S("Privat"));
        EXPECT_EQ(F.luKoTrPraxis->currentText(), S("Privat"));
        TTable& P = Z.tblPlanung;
        ASSERT_FALSE(P.IsEmpty());
        P.First();
        EXPECT_EQ(P.FieldByName(S("KoTr")).AsInteger(), 2);
        WhateverIsAsked([&] { F.btnCancel->click(); });
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

// The help a user gets with "&Hilfe" in the cost inquiry and the laboratory
// order, printed and sent: a button the page names in quotes must be one the
// window shows. The window opened for sending has no print button (it prints
// only when opened from "&Drucken"), and its pages once told the user to
// press one.
TEST_F(PlanAnsehenTest, TheHelpOfTheCostInquiryAndTheOrderNamesOnlyButtonsTheirWindowShows)
{
    struct Fall {
        const char* Name;
        bool Senden;
        const char* Wahl;
    };
    const Fall Faelle[] = {{"cost inquiry printed", false, "&Kostenanfrage"},
                           {"order printed", false, "Labor&auftrag"},
                           {"cost inquiry sent", true, "&Kostenanfrage als E-Mail"},
                           {"order sent", true, "Labor&auftrag als E-Mail"}};
    struct Gesehen {
        QStringList Knoepfe;
        QStringList Hilfe;
    };
    std::vector<Gesehen> Fenster;
    THelpServiceDouble Hilfe;
    SetHelpService(&Hilfe);
    auto OhneKuerzel = [](QString Text) { return Text.remove(QLatin1Char('&')); };
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        KroneSpeichern(F);
        for (const Fall& C : Faelle) {
            SCOPED_TRACE(C.Name);
            bool Gewaehlt = false;
            Gesehen G;
            QTimer Uhr;
            QObject::connect(&Uhr, &QTimer::timeout, [&] {
                for (QWidget* W : QApplication::topLevelWidgets()) {
                    if (!W->isVisible() || W == &F)
                        continue;
                    auto* Dialog = qobject_cast<QDialog*>(W);
                    if (dynamic_cast<TdlgKostenAnfrage*>(W) || dynamic_cast<TdlgLaborAuftrag*>(W)) {
                        QAbstractButton* Hilfeknopf = nullptr;
                        for (QAbstractButton* K : W->findChildren<QAbstractButton*>())
                            if (K->isVisible() && qobject_cast<QPushButton*>(K)) {
                                G.Knoepfe << OhneKuerzel(K->text());
                                if (K->text() == S("&Hilfe"))
                                    Hilfeknopf = K;
                            }
                        Hilfe.Calls.clear();
                        if (Hilfeknopf)
                            Hilfeknopf->click();
                        G.Hilfe = Hilfe.Calls;
                        Dialog->reject();
                    } else if (!Gewaehlt) {
                        for (QPushButton* K : W->findChildren<QPushButton*>())
                            if (K->isVisible() && K->text() == S(C.Wahl)) {
                                Gewaehlt = true;
                                K->click();
                                break;
                            }
                    } else if (Dialog) {
                        Dialog->reject();
                    }
                }
            });
            Uhr.start(10);
            (C.Senden ? F.btnSenden : F.btnDrucken)->click();
            Uhr.stop();
            EXPECT_TRUE(Gewaehlt);
            Fenster.push_back(G);
        }
        WhateverIsAsked([&] { F.btnCancel->click(); });
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
    SetHelpService(nullptr);

    THelpMap Karte;
    ASSERT_TRUE(Karte.Load(S(QUORBEL_SOURCE_DIR "/data/help/Quorbel.hpj")));
    const QRegularExpression Genannt(S("„([^“]+)“"));
    ASSERT_EQ(Fenster.size(), std::size(Faelle));
    for (size_t I = 0; I < Fenster.size(); ++I) {
        const Gesehen& G = Fenster[I];
        SCOPED_TRACE(Faelle[I].Name);
        ASSERT_EQ(G.Hilfe.size(), 1) << G.Hilfe.join(S(" | ")).toStdString();
        ASSERT_TRUE(G.Hilfe[0].startsWith(S("context: ")));
        const int Kontext = G.Hilfe[0].mid(9).toInt();
        const QString Seite = Karte.PageFileOf(Karte.TopicOf(Kontext));
        ASSERT_FALSE(Seite.isEmpty()) << Kontext;
        QFile Datei(Seite);
        ASSERT_TRUE(Datei.open(QIODevice::ReadOnly));
        QTextDocument Text;
        Text.setHtml(QString::fromUtf8(Datei.readAll()));
        for (auto Treffer = Genannt.globalMatch(Text.toPlainText()); Treffer.hasNext();) {
            const QString Name = Treffer.next().captured(1);
            EXPECT_TRUE(G.Knoepfe.contains(Name))
                << QFileInfo(Seite).fileName().toStdString() << " names \"" << Name.toStdString()
                << "\", the window shows " << G.Knoepfe.join(S(", ")).toStdString();
        }
    }
}

namespace {

// Every row the stored plan of the voucher holds: the booking the stored
// voucher names and the rows hung on its number, each without that number
// and without the table's own counter, so a copy reads as its source.
QStringList BuchungsZeilen(int Buchung);

QStringList GespeicherterPlan(int Referenz)
{
    TTable B;
    B.SetDatabaseName(S("Daruze"));
    B.SetTableName(S("BELEG.DB"));
    B.SetIndexFieldNames(S("Referenz;BelegSplit"));
    B.Open();
    if (!B.FindKey({Referenz, 0}))
        return {S("kein Beleg")};
    return BuchungsZeilen(B.FieldByName(S("ZS_Referenz")).AsInteger());
}

// The rows hung on the booking's number, as above.
QStringList BuchungsZeilen(int Buchung)
{
    const std::pair<const char*, const char*> Tabellen[] = {
        {"BUCHUNG.DB", "Buchungs-Nr"},  {"GZSPlanung.db", "Buchung"},   {"GZSPlanWahl.db", "Buchung"},
        {"ZaGZSPlanWahl.db", "Buchung"}, {"GZSMaterial.db", "BuchungsNr"}, {"PHOTOS.DB", "Buchungs-Nr"},
        {"GZSKreuz.DB", "Buchung"},     {"GZSBILDER.DB", "Buchung"},    {"GZSPZEILEN.DB", "BuchungNr"},
        {"BUCHZUS.DB", "Buchungs-Nr"}};
    QStringList Zeilen;
    for (const auto& [Tabelle, Schluessel] : Tabellen) {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S(Tabelle));
        T.Open();
        for (T.First(); !T.Eof(); T.Next()) {
            if (T.FieldByName(S(Schluessel)).AsInteger() != Buchung)
                continue;
            QStringList Felder;
            for (int I = 0; I < T.FieldCount(); ++I) {
                const TField& F = T.Fields(I);
                if (F.DataType() == ftAutoInc || F.FieldName() == S(Schluessel))
                    continue;
                Felder << F.FieldName() + QLatin1Char('=') + F.AsString();
            }
            Zeilen << S(Tabelle) + QLatin1Char('|') + Felder.join(QLatin1Char(';'));
        }
    }
    Zeilen.sort();
    return Zeilen;
}

// The bookings that carry the voucher's reference: the plan search lists
// each of them as a plan of that voucher.
int BuchungenDesBelegs(int Referenz)
{
    TTable T;
    T.SetDatabaseName(S("Daruze"));
    T.SetTableName(S("BUCHUNG.DB"));
    T.Open();
    int Anzahl = 0;
    for (T.First(); !T.Eof(); T.Next())
        if (!T.FieldByName(S("BelegReferenz")).IsNull() && T.FieldByName(S("BelegReferenz")).AsInteger() == Referenz)
            ++Anzahl;
    return Anzahl;
}

// The voucher's fixed-allowance rows, also any kept under its negated
// reference, each with all its fields.
QStringList Zuschusszeilen(int Referenz)
{
    TTable T;
    T.SetDatabaseName(S("Daruze"));
    T.SetTableName(S("GZSRVPOS.DB"));
    T.Open();
    QStringList Zeilen;
    for (T.First(); !T.Eof(); T.Next()) {
        if (std::abs(T.FieldByName(S("Referenz")).AsInteger()) != Referenz)
            continue;
        QStringList Felder;
        for (int I = 0; I < T.FieldCount(); ++I)
            Felder << T.Fields(I).FieldName() + QLatin1Char('=') + T.Fields(I).AsString();
        Zeilen << Felder.join(QLatin1Char(';'));
    }
    Zeilen.sort();
    return Zeilen;
}

class PlanArbeitskopieTest : public PlanAnsehenTest {
protected:
    // The crown of the bar's group "Kronen" placed on the tooth; the jumbo
    // list, when it opens, is answered with the jumbo it stands on.
    void Platzieren(TfrmGzs& F, const QString& Krone, int Zahn)
    {
        TPlanSitzung& Z = *F.Sitzung;
        if (Z.tbGruppePhoto.ErsteCaption() == S("Zurück"))
            Leiste(F.tbGruppePhoto, Z.tbGruppePhoto, S("Zurück"));
        Leiste(F.tbGruppePhoto, Z.tbGruppePhoto, S("Kronen"));
        QTimer Uhr;
        QObject::connect(&Uhr, &QTimer::timeout, [] {
            for (QWidget* W : QApplication::topLevelWidgets())
                if (auto* D = dynamic_cast<TdlgJumboAuswahl*>(W); D && D->isVisible())
                    D->SetModalResult(mrOk);
        });
        Uhr.start(10);
        Leiste(F.tbJumboPhoto, Z.tbJumboPhoto, Krone);
        Uhr.stop();
        Klicken(F, Zahn);
        const QString Zeile = QString::number(Z.GezeigteBuchung()) + QLatin1Char(':') +
                              QString::number(Z.AktuelleEbene()) + QLatin1Char(':') + QString::number(Zahn);
        ASSERT_TRUE(Planzeilen().contains(Zeile)) << Planzeilen().join(S(" ")).toStdString();
    }

    // A new plan with a patient and a crown on 21, saved with "&Speich.".
    void GespeichertePlanung(TfrmGzs& F)
    {
        PatientTippen(F);
        EbeneWaehlen(F, S("1.Therapieplan"));
        Platzieren(F, S("Metallkrone"), 21);
        if (HasFatalFailure())
            return;
        F.btnOk->click();
        ASSERT_FALSE(F.Sitzung->PlanUngespeichert());
    }

    int BelegReferenz() const { return H->tblBelege.FieldByName(S("Referenz")).AsInteger(); }

    // The new plan the screen starts with, of findings only: 11 missing,
    // summed with "QK", so the standard-care engine writes the classes 2.1
    // and 2.7; saved with "&Speich.".
    void BefundPlanung(TfrmGzs& F)
    {
        PatientTippen(F);
        BefundSetzen(F, 11);
        ASSERT_FALSE(HasFatalFailure());
        F.btnSumme->click();
        QCoreApplication::processEvents();
        F.btnOk->click();
    }

    // "Fehlend" of the findings bar on the tooth, on level "Befund".
    void BefundSetzen(TfrmGzs& F, int Zahn)
    {
        TPlanSitzung& Z = *F.Sitzung;
        if (Z.AktuelleEbene() != 0)
            EbeneWaehlen(F, S("Befund"));
        const bool Oben = std::any_of(Z.tbBefund1.Knoepfe.begin(), Z.tbBefund1.Knoepfe.end(),
                                      [](const auto& K) { return K.Caption == S("Fehlend"); });
        Leiste(Oben ? F.tbBefund1 : F.tbBefund2, Oben ? Z.tbBefund1 : Z.tbBefund2, S("Fehlend"));
        Klicken(F, Zahn);
        QCoreApplication::processEvents();
    }

    // "Festzuschuss": one more of the class, with the spin box, then "OK".
    void ZuschussErhoehen(TfrmGzs& F, const char* Klasse)
    {
        ASSERT_TRUE(F.btnFestkosten->isVisible());
        bool Gezeigt = false;
        Waehrend<TfrmFKPos>([&] { F.btnFestkosten->click(); },
                            [&](TfrmFKPos& D) {
                                Gezeigt = true;
                                ASSERT_TRUE(D.tblPRV.Locate(S("RVNummer"), S(Klasse), {}));
                                D.speMenge->setFocus();
                                QTest::keyClick(D.speMenge, Qt::Key_Up);
                                D.btnOK->click();
                            });
        ASSERT_TRUE(Gezeigt);
    }
};

// A row of the allowance rows by its class: quantity and the hand mark.
QString Klassenzeile(const QStringList& Zeilen, const char* Klasse)
{
    for (const QString& Z : Zeilen)
        if (Z.contains(S(";RVNummer=") + S(Klasse) + QLatin1Char(';')))
            return Z.section(S(";Menge="), 1).section(QLatin1Char(';'), 0, 0) + S(" ") +
                   Z.section(S(";Manuell="), 1).section(QLatin1Char(';'), 0, 0);
    return S("keine");
}

// "&Speich." keeps the plan open on a fresh working copy: a "Teilkrone"
// placed after it is dropped by "Nein" at "&Neu", "&Ende" and "Ö&ffnen",
// and the stored plan stays as it was saved, row for row; "Ja" stores it.
// The screen used to go on in the stored booking itself, so "Nein" had
// nothing to drop and the "Teilkrone" stayed stored.
TEST_F(PlanArbeitskopieTest, AfterASaveNoDropsWhatCameAfterItAndYesStoresIt)
{
    auto Ende = [](TfrmGzs& F, const char* Antwort) {
        ExpectQuestion(S(Antwort), S("Sollen die Änderungen noch gespeichert werden ?"));
        F.btnCancel->click();
    };
    struct Fall {
        const char* Name;
        std::function<void(TfrmGzs&)> Weiter;
        bool Gespeichert;
    };
    const Fall Faelle[] = {
        {"Neu, Nein",
         [](TfrmGzs& F) {
             ExpectQuestion(S("No"), S("gespeichert bleiben oder gespeichert werden ?"));
             F.btnNeuePlanung->click();
         },
         false},
        {"Oeffnen, Nein",
         [](TfrmGzs& F) {
             ExpectQuestion(S("No"), S("gespeichert bleiben oder gespeichert werden?"));
             Waehrend<TdlgBuchungSuchen>([&] { F.btnPlanungSuchen->click(); },
                                         [](TdlgBuchungSuchen& D) { D.OKBtn->click(); });
         },
         false},
        {"Ende, Nein", [&](TfrmGzs& F) { Ende(F, "No"); }, false},
        {"Ende, Ja", [&](TfrmGzs& F) { Ende(F, "Yes"); }, true},
    };
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        int Referenz = 0;
        QStringList Gespeichert;
        H->WhilePlanScreenShows = [&] {
            TfrmGzs& F = *frmGzs;
            Zeigen(F);
            GespeichertePlanung(F);
            ASSERT_FALSE(HasFatalFailure());
            Referenz = BelegReferenz();
            Gespeichert = GespeicherterPlan(Referenz);
            ASSERT_EQ(Gespeichert.filter(S("GZSPlanung.db|")).size(), 1) << Gespeichert.join(S("\n")).toStdString();
            // The mark names the booking shown as the copy.
            EXPECT_EQ(Arbeitskopien::Alle(), QSet<int>{F.Sitzung->GezeigteBuchung()});

            Platzieren(F, S("Teilkrone"), 12);
            ASSERT_FALSE(HasFatalFailure());
            // Level and page stay as they were.
            EXPECT_EQ(F.Sitzung->AktuelleEbene(), 2);
            C.Weiter(F);
            WhateverIsAsked([&] {
                if (F.isVisible())
                    F.btnCancel->click();
            });
            H->PlanResult = F.result();
        };
        H->ZeigeGZS();
        const QStringList Nachher = GespeicherterPlan(Referenz);
        if (C.Gespeichert) {
            EXPECT_EQ(Nachher.filter(S("GZSPlanung.db|")).size(), 2) << Nachher.join(S("\n")).toStdString();
            EXPECT_EQ(Nachher.filter(S(";Zahn=12;")).size(), 1) << Nachher.join(S("\n")).toStdString();
        } else {
            EXPECT_EQ(Nachher, Gespeichert);
        }
        // The plan search lists the plan once.
        EXPECT_EQ(BuchungenDesBelegs(Referenz), 1);
    }
}

// "Ja" at the close while another station holds the booking the save
// replaces: that booking cannot go with the save. It is noted, and the next
// start removes it, so the plan search lists the plan once, as it was saved.
// It used to stay beside the plan, listed twice at every later start.
TEST_F(PlanArbeitskopieTest, AReplacedBookingAnotherStationHeldIsRemovedAtTheNextStart)
{
    int Referenz = 0;
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        GespeichertePlanung(F);
        ASSERT_FALSE(HasFatalFailure());
        Referenz = BelegReferenz();
        Beenden(F);
    };
    H->ZeigeGZS();
    HeldRow Station;
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        Waehrend<TdlgBuchungSuchen>([&] { F.btnPlanungSuchen->click(); },
                                    [](TdlgBuchungSuchen& D) { D.OKBtn->click(); });
        ASSERT_EQ(BelegReferenz(), Referenz);
        const int Ersetzt = H->AlteBuchung;
        ASSERT_NE(Ersetzt, F.Sitzung->GezeigteBuchung());
        Platzieren(F, S("Teilkrone"), 12);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(Station.Hold(HeldRow::FolderOf(S("Daruze")), S("BUCHUNG.DB"), S("Buchungs-Nr"), {Ersetzt}))
            << Station.Error().toStdString();
        ExpectQuestion(S("Yes"), S("Sollen die Änderungen noch gespeichert werden ?"));
        F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
    EXPECT_EQ(H->PlanResult, mrOk);
    Station.Release();
    const QStringList Gespeichert = GespeicherterPlan(Referenz);
    EXPECT_EQ(Gespeichert.filter(S(";Zahn=12;")).size(), 1) << Gespeichert.join(S("\n")).toStdString();

    // The next start: the program's end took the voucher out of edit.
    H->tblBelege.Cancel();
    TestResponder().Reset();
    int Gelistet = -1;
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        Waehrend<TdlgBuchungSuchen>([&] { F.btnPlanungSuchen->click(); },
                                    [&](TdlgBuchungSuchen& D) {
                                        Gelistet = 0;
                                        for (D.tblBuchung.First(); !D.tblBuchung.Eof(); D.tblBuchung.Next())
                                            if (D.tblBuchung.FieldByName(S("PatientenName")).AsString() ==
                                                S("Maier, Petra"))
                                                ++Gelistet;
                                        D.CancelBtn->click();
                                    });
        Beenden(F);
    };
    H->ZeigeGZS();
    EXPECT_EQ(Gelistet, 1);
    EXPECT_EQ(GespeicherterPlan(Referenz), Gespeichert);
    EXPECT_EQ(BuchungenDesBelegs(Referenz), 1);
}


// An allowance corrected by hand in "Festzuschuss" is part of the plan's
// working copy: "Nein" at "&Ende" leaves the allowance rows as they were
// stored, after a "&Speich." as well as for a plan opened with "Ö&ffnen";
// "Ja" stores the correction. The rows are keyed by the voucher, which copy
// and stored plan share, so every correction used to survive "Nein".
TEST_F(PlanArbeitskopieTest, AnAllowanceCorrectedByHandGoesWithNoAndIsStoredWithYes)
{
    struct Fall {
        const char* Name;
        bool Oeffnen;
        const char* Antwort;
    };
    const Fall Faelle[] = {
        {"opened, Nein", true, "No"},
        {"after Speich., Nein", false, "No"},
        {"after Speich., Ja", false, "Yes"},
    };
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        int Referenz = 0;
        QStringList Vorher;
        H->WhilePlanScreenShows = [&] {
            TfrmGzs& F = *frmGzs;
            Zeigen(F);
            BefundPlanung(F);
            ASSERT_FALSE(HasFatalFailure());
            Referenz = BelegReferenz();
            if (C.Oeffnen) {
                F.btnNeuePlanung->click();
                Waehrend<TdlgBuchungSuchen>([&] { F.btnPlanungSuchen->click(); },
                                            [](TdlgBuchungSuchen& D) { D.OKBtn->click(); });
                ASSERT_EQ(BelegReferenz(), Referenz);
            }
            Vorher = Zuschusszeilen(Referenz).filter(S("Referenz=") + QString::number(Referenz) + S(";"));
            ASSERT_EQ(Klassenzeile(Vorher, "2.7"), S("3 False")) << Vorher.join(S("\n")).toStdString();

            ZuschussErhoehen(F, "2.7");
            ASSERT_FALSE(HasFatalFailure());
            ExpectQuestion(S(C.Antwort), S("Sollen die Änderungen noch gespeichert werden ?"));
            F.btnCancel->click();
            H->PlanResult = F.result();
        };
        H->ZeigeGZS();
        const QStringList Nachher = Zuschusszeilen(Referenz);
        if (QLatin1String(C.Antwort) == QLatin1String("No")) {
            EXPECT_EQ(Nachher, Vorher);
        } else {
            EXPECT_EQ(Klassenzeile(Nachher, "2.7"), S("4 True")) << Nachher.join(S("\n")).toStdString();
            EXPECT_EQ(Klassenzeile(Nachher, "2.1"), Klassenzeile(Vorher, "2.1"));
            EXPECT_EQ(Nachher.size(), Vorher.size()) << Nachher.join(S("\n")).toStdString();
        }
        EXPECT_EQ(BuchungenDesBelegs(Referenz), 1);
    }
}

// A findings click followed by a costing run recomputes the allowances and
// replaces the one corrected by hand; "Nein" at "&Ende" brings the stored
// correction back, "Ja" stores what the run computed. The run used to delete
// the correction for good.
TEST_F(PlanArbeitskopieTest, AFindingAndACostingRunReplaceACorrectedAllowanceOnlyWhenStored)
{
    for (const char* Antwort : {"No", "Yes"}) {
        SCOPED_TRACE(Antwort);
        int Referenz = 0;
        QStringList Vorher, NachLauf;
        H->WhilePlanScreenShows = [&] {
            TfrmGzs& F = *frmGzs;
            Zeigen(F);
            BefundPlanung(F);
            ASSERT_FALSE(HasFatalFailure());
            Referenz = BelegReferenz();
            ZuschussErhoehen(F, "2.7");
            ASSERT_FALSE(HasFatalFailure());
            F.btnOk->click();
            Vorher = Zuschusszeilen(Referenz).filter(S("Referenz=") + QString::number(Referenz) + S(";"));
            ASSERT_EQ(Klassenzeile(Vorher, "2.7"), S("4 True")) << Vorher.join(S("\n")).toStdString();

            BefundSetzen(F, 21);
            F.btnSumme->click();
            QCoreApplication::processEvents();
            NachLauf = Zuschusszeilen(Referenz).filter(S("Referenz=") + QString::number(Referenz) + S(";"));
            ASSERT_NE(NachLauf, Vorher);
            ExpectQuestion(S(Antwort), S("Sollen die Änderungen noch gespeichert werden ?"));
            F.btnCancel->click();
            H->PlanResult = F.result();
        };
        H->ZeigeGZS();
        EXPECT_EQ(Zuschusszeilen(Referenz), QLatin1String(Antwort) == QLatin1String("No") ? Vorher : NachLauf);
        EXPECT_EQ(BuchungenDesBelegs(Referenz), 1);
    }
}


// "Nein" at the close of "Festzuschuss" puts the window's change back in the
// working copy: the plan has nothing left to ask about at "&Ende", and the
// stored allowances stay as saved. The window used to leave its change in
// the copy, so "&Ende" asked about a change the user had just declined.
TEST_F(PlanArbeitskopieTest, NoInTheAllowanceWindowLeavesNothingForThePlanToAsk)
{
    const QString Frage = S("Sollen die Änderungen noch gespeichert werden ?");
    int Referenz = 0;
    QStringList Vorher;
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        BefundPlanung(F);
        ASSERT_FALSE(HasFatalFailure());
        Referenz = BelegReferenz();
        Vorher = Zuschusszeilen(Referenz).filter(S("Referenz=") + QString::number(Referenz) + S(";"));
        ASSERT_EQ(Klassenzeile(Vorher, "2.7"), S("3 False")) << Vorher.join(S("\n")).toStdString();
        bool Gezeigt = false;
        Waehrend<TfrmFKPos>([&] { F.btnFestkosten->click(); },
                            [&](TfrmFKPos& D) {
                                Gezeigt = true;
                                ASSERT_TRUE(D.tblPRV.Locate(S("RVNummer"), S("2.7"), {}));
                                D.speMenge->setFocus();
                                QTest::keyClick(D.speMenge, Qt::Key_Up);
                                ExpectQuestion(S("No"), Frage);
                                D.close();
                            });
        ASSERT_TRUE(Gezeigt);
        EXPECT_EQ(MsgTexts(), QStringList{Frage});
        EXPECT_EQ(Zuschusszeilen(Referenz).filter(S("Referenz=") + QString::number(Referenz) + S(";")), Vorher);
        F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
    EXPECT_EQ(MsgTexts(), QStringList{Frage});
    EXPECT_EQ(Zuschusszeilen(Referenz), Vorher);
    EXPECT_EQ(BuchungenDesBelegs(Referenz), 1);
}

// The allowance window's quantity reads as its grid does, "3,00", also once
// raised by a key; it read "3.00" on a machine whose own language is not
// German.
TEST_F(PlanArbeitskopieTest, TheAllowanceWindowsQuantityIsWrittenAndTypedInGerman)
{
    const QString Frage = S("Sollen die Änderungen noch gespeichert werden ?");
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        BefundPlanung(F);
        ASSERT_FALSE(HasFatalFailure());
        bool Gezeigt = false;
        Waehrend<TfrmFKPos>([&] { F.btnFestkosten->click(); },
                            [&](TfrmFKPos& D) {
                                Gezeigt = true;
                                ASSERT_TRUE(D.tblPRV.Locate(S("RVNummer"), S("2.7"), {}));
                                EXPECT_EQ(D.speMenge->text().toStdString(), "3,00");
                                D.speMenge->setFocus();
                                QTest::keyClick(D.speMenge, Qt::Key_Up);
                                EXPECT_EQ(D.speMenge->text().toStdString(), "4,00");
                                // A quantity typed with its decimal comma is
                                // taken whole; the first keystroke's value used
                                // to be written back as "2,00" and the focus
                                // taken to the grid, so "5" went nowhere.
                                QTest::keyClick(D.speMenge, Qt::Key_A, Qt::ControlModifier);
                                QTest::keyClicks(D.speMenge, S("2,5"));
                                EXPECT_EQ(D.speMenge->text().toStdString(), "2,5");
                                EXPECT_DOUBLE_EQ(D.tblPRV.FieldByName(S("Menge")).AsFloat(), 2.5);
                                EXPECT_EQ(D.focusWidget(), D.speMenge);
                                ExpectQuestion(S("No"), Frage);
                                D.close();
                            });
        ASSERT_TRUE(Gezeigt);
        F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

// The vouchers of the data folder.
QSet<int> Belegreferenzen()
{
    TTable T;
    T.SetDatabaseName(S("Daruze"));
    T.SetTableName(S("BELEG.DB"));
    T.Open();
    QSet<int> L;
    for (T.First(); !T.Eof(); T.Next())
        L << T.FieldByName(S("Referenz")).AsInteger();
    return L;
}

// A hand-over taken while a plan is shown that the user did not change:
// the plan gives way without a leftover. A stored plan's working copy goes,
// so the plan is listed once; a new plan goes with its voucher and booking.
// A hand-over that names no booking while a received exchange order is
// still to be taken in goes on in the booking shown, which stays. The copy
// and the new plan used to stay beside the hand-over's booking. A hand-over
// the caller's button saves keeps its plan open on a fresh working copy, as
// "&Speich." does, and the close drops only that copy.
TEST_F(PlanArbeitskopieTest, AHandOverOnAnUnchangedPlanLeavesNoCopyAndNoEmptyPlan)
{
    const auto FensterVorher = THostUebergabe::FensterSchritt;
    THostUebergabe::FensterSchritt = [](TAppFensterSchritt) {};
    struct Zurueck {
        std::function<void(TAppFensterSchritt)> F;
        ~Zurueck()
        {
            THostUebergabe::FensterSchritt = F;
            SvpImportPending = false;
        }
    } FensterZurueck{FensterVorher};
    const QString Ordner = QDir(Tree.ProgramDir()).filePath(S("Planung"));
    QDir().mkpath(Ordner);
    auto Datei = [&](const QString& Inhalt) {
        const QString Pfad = QDir(Ordner).filePath(S("Planung.imp"));
        QFile F(Pfad);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(Inhalt.toLatin1());
        return Pfad;
    };
    const QString NeuePlanung = S("[BUCHUNG]\r\nNummer=0\r\n[PATIENT]\r\nName=Muster, Max\r\nArbeitsart=Krone\r\n");
    const QString OhneBuchung = S("[PATIENT]\r\nName=Muster, Max\r\nArbeitsart=Krone\r\n");
    enum TArt { Gespeichert, Neu, AuftragAusstehend, UebergabeGespeichert };
    struct Fall {
        const char* Name;
        TArt Art;
        QString Inhalt;
    };
    const Fall Faelle[] = {
        {"stored plan", Gespeichert, NeuePlanung},
        {"new plan", Neu, NeuePlanung},
        {"order pending, no booking named", AuftragAusstehend, OhneBuchung},
        {"hand-over saved", UebergabeGespeichert, NeuePlanung},
    };
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        int Referenz = 0, Uebergeben = 0;
        QSet<int> Belege;
        H->WhilePlanScreenShows = [&] {
            TfrmGzs& F = *frmGzs;
            TPlanSitzung& Z = *F.Sitzung;
            Zeigen(F);
            GespeichertePlanung(F);
            ASSERT_FALSE(HasFatalFailure());
            if (C.Art == Neu)
                F.btnNeuePlanung->click();
            Referenz = BelegReferenz();
            Belege = Belegreferenzen();
            const int Gezeigt = Z.GezeigteBuchung();
            SvpImportPending = C.Art == AuftragAusstehend;
            const QString Pfad = Datei(C.Inhalt);
            // The caller takes the hand-over back once the screen shows it.
            QTimer::singleShot(0, [&Z] { Z.UebergabeLaeuft = false; });
            EXPECT_EQ(THostUebergabe(*H).Importieren(THandoverArt::PlanFile, Pfad), QString());
            SvpImportPending = false;
            Uebergeben = BelegReferenz();
            if (C.Art != AuftragAusstehend) {
                EXPECT_EQ(BuchungenDesBelegs(Uebergeben), 1);
                // The plan shown before went, or stays listed once.
                EXPECT_EQ(Belegreferenzen().size(), Belege.size() + (C.Art == Neu ? 0 : 1));
            }
            if (C.Art == Gespeichert) {
                EXPECT_EQ(BuchungenDesBelegs(Referenz), 1);
            }
            if (C.Art == UebergabeGespeichert) {
                // Its button saves the hand-over's plan, which stays open.
                F.btnOk->click();
                EXPECT_GT(H->AlteBuchung, 0);
                EXPECT_NE(Z.GezeigteBuchung(), H->AlteBuchung);
                EXPECT_TRUE(Arbeitskopien::Alle().contains(Z.GezeigteBuchung()));
            }
            if (C.Art == AuftragAusstehend) {
                EXPECT_EQ(Z.GezeigteBuchung(), Gezeigt);
                TTable B;
                B.SetDatabaseName(S("Daruze"));
                B.SetTableName(S("BUCHUNG.DB"));
                B.SetIndexFieldNames(S("Buchungs-Nr"));
                B.Open();
                EXPECT_TRUE(B.FindKey({Gezeigt}));
            }
            // The hand-over's own plan is dropped at the end, whatever is asked.
            WhateverIsAsked([&] { F.btnCancel->click(); });
            H->PlanResult = mrCancel;
        };
        H->ZeigeGZS();
        switch (C.Art) {
        case Gespeichert:
            EXPECT_EQ(BuchungenDesBelegs(Referenz), 1);
            EXPECT_TRUE(Belegreferenzen().contains(Referenz));
            break;
        case Neu:
            break;
        case AuftragAusstehend:
            EXPECT_LE(BuchungenDesBelegs(Referenz), 1);
            break;
        case UebergabeGespeichert:
            EXPECT_EQ(BuchungenDesBelegs(Uebergeben), 1);
            EXPECT_TRUE(Belegreferenzen().contains(Uebergeben));
            break;
        }
    }
}

// The rows of the booking and its picture files, and the voucher's
// fixed-allowance rows.
QStringList PlanMitDateien(int Buchung, int Referenz)
{
    QStringList Zeilen = BuchungsZeilen(Buchung);
    TTable T;
    T.SetDatabaseName(S("Daruze"));
    T.SetTableName(S("GZSRVPOS.DB"));
    T.Open();
    for (T.First(); !T.Eof(); T.Next()) {
        if (T.FieldByName(S("Referenz")).AsInteger() != Referenz)
            continue;
        QStringList Felder;
        for (int I = 0; I < T.FieldCount(); ++I)
            Felder << T.Fields(I).FieldName() + QLatin1Char('=') + T.Fields(I).AsString();
        Zeilen << S("GZSRVPOS.DB|") + Felder.join(QLatin1Char(';'));
    }
    // The voucher's notes, typed in "Notizen" on the plan screen.
    TTable B;
    B.SetDatabaseName(S("Daruze"));
    B.SetTableName(S("BELEG.DB"));
    B.SetIndexFieldNames(S("Referenz;BelegSplit"));
    B.Open();
    if (B.FindKey({Referenz, 0}))
        for (const char* Feld : {"Notizen", "Zahnfarbe"})
            Zeilen << S("BELEG.DB|%1=").arg(QLatin1String(Feld)) + B.FieldByName(QLatin1String(Feld)).AsString();
    // Its appointments, set in the laboratory order.
    TTable Termine;
    Termine.SetDatabaseName(S("Daruze"));
    Termine.SetTableName(S("TERMINE.DB"));
    Termine.SetIndexFieldNames(S("Referenz;Nummer"));
    Termine.Open();
    Termine.SetRange({Referenz}, {Referenz});
    for (Termine.First(); !Termine.Eof(); Termine.Next())
        Zeilen << S("TERMINE.DB|") + Termine.FieldByName(S("Bemerkung")).AsString() + QLatin1Char('|') +
                      Termine.FieldByName(S("KundeAus")).AsString();
    const QString Vorsilbe = S("Photo%1_").arg(Buchung);
    const QDir Ordner(JoinPath(Settings.DatenPfad, S("Photos")));
    for (const QFileInfo& Datei : Ordner.entryInfoList({Vorsilbe + S("*")}, QDir::Files)) {
        QFile F(Datei.filePath());
        if (F.open(QIODevice::ReadOnly))
            Zeilen << S("Datei|") + Datei.fileName().mid(Vorsilbe.size()) + QLatin1Char('|') +
                          QString::fromLatin1(QCryptographicHash::hash(F.readAll(), QCryptographicHash::Md5).toHex());
    }
    Zeilen.sort();
    return Zeilen;
}

// The stored plan the voucher names, with its files and allowances.
QStringList GespeicherterPlanMitDateien(int Referenz)
{
    TTable B;
    B.SetDatabaseName(S("Daruze"));
    B.SetTableName(S("BELEG.DB"));
    B.SetIndexFieldNames(S("Referenz;BelegSplit"));
    B.Open();
    if (!B.FindKey({Referenz, 0}))
        return {S("kein Beleg")};
    return PlanMitDateien(B.FieldByName(S("ZS_Referenz")).AsInteger(), Referenz);
}

class PlanAenderungTest : public PlanArbeitskopieTest {
protected:
    // The plan each case starts from: a patient, a metal crown on 21 on
    // "1.Therapieplan" and one on 11 on "2.Therapieplan", a picture with its
    // description in slot 1, stored with "&Speich.".
    void Ausgangsplan(TfrmGzs& F)
    {
        TPlanSitzung& Z = *F.Sitzung;
        PatientTippen(F);
        EbeneWaehlen(F, S("2.Therapieplan"));
        Platzieren(F, S("Metallkrone"), 11);
        EbeneWaehlen(F, S("1.Therapieplan"));
        Platzieren(F, S("Metallkrone"), 21);
        if (HasFatalFailure())
            return;
        BildLaden(F, S("Modell.bmp"), Qt::red);
        F.EdtBild[0]->setFocus();
        QTest::keyClicks(F.EdtBild[0], S("Vorher"));
        F.PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnschemaPhoto));
        ASSERT_EQ(Z.AktuelleEbene(), 2);
        F.btnOk->click();
    }

    // A picture file of that colour loaded into slot 1 on "Bilder" with "Öffnen".
    void BildLaden(TfrmGzs& F, const QString& Name, QColor Farbe)
    {
        const QString Pfad = Tree.Path(S("import/") + Name);
        QDir().mkpath(QFileInfo(Pfad).path());
        ASSERT_TRUE(BildMuster(48, 36, Farbe).save(Pfad));
        F.Sitzung->Dialoge.Registrieren(S("TOpenDialog"), [Pfad] {
            auto D = std::make_unique<DateiAntwort>();
            D->Datei = Pfad;
            return D;
        });
        F.PageControl1->setCurrentIndex(int(TPlanSeite::tshBilder));
        F.BtnBild[0][1]->click();
        QCoreApplication::processEvents();
    }

    // The field's window is made the active one first: a field of an
    // inactive window gets no focus events, so Tab would not hand its text in.
    static void Fokus(QWidget* Feld)
    {
        Feld->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Feld->window(), 5000));
        Feld->setFocus();
    }

    static void Tippen(QWidget* Feld, const QString& Text)
    {
        Fokus(Feld);
        QTest::keyClick(Feld, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Feld, Text);
        QTest::keyClick(Feld, Qt::Key_Tab);
    }

    // The material dialog from the material amount's menu: the first row's
    // quantity set, or an article added where the level has none.
    static void MaterialMenge(TfrmGzs& F)
    {
        QAction* Befehl = nullptr;
        for (QAction* A : F.edMaterial->actions())
            if (A->text() == S("Material bearbeiten"))
                Befehl = A;
        ASSERT_TRUE(Befehl);
        Waehrend<TdlgMaterial>([&] { Befehl->trigger(); },
                               [](TdlgMaterial& D) {
                                   QAbstractItemModel* M = D.grdMatPos->model();
                                   if (M->rowCount() > 0) {
                                       EXPECT_TRUE(M->setData(M->index(0, 2), S("7"), Qt::EditRole));
                                   } else {
                                       D.edMenge->setText(S("3"));
                                       D.AddBtn->click();
                                       EXPECT_GT(M->rowCount(), 0);
                                   }
                                   D.CloseBtn->click();
                               });
    }

    // The tooth menu's command with that caption.
    static QAction* ZahnBefehl(TfrmGzs& F, const QString& Text)
    {
        emit F.puZahn->aboutToShow();
        for (QAction* A : F.puZahn->actions())
            if (A->text() == Text)
                return A;
        ADD_FAILURE() << "no command " << Text.toStdString();
        return nullptr;
    }

    // A typical work of kind "Vorlagenarbeit", with no picture: a plan of its
    // own saved with "Als "Wahlleistung" speichern"; then "&Neu".
    static int TypischeArbeitAnlegen(TfrmGzs& F)
    {
        Tippen(F.edPatientenName, S("Vorlage, Vera"));
        Tippen(F.luArbeitsart, S("Vorlagenarbeit"));
        F.btnOk->click();
        QAction* Befehl = ZahnBefehl(F, S("Als \"&Wahlleistung\" speichern"));
        if (!Befehl)
            return 0;
        Befehl->trigger();
        const int Nummer = F.Sitzung->GezeigteBuchung();
        EXPECT_EQ(F.Sitzung->tblBuchung.FieldByName(S("TypischeArbeit")).AsInteger(), 1)
            << MsgTexts().join(S("|")).toStdString();
        F.btnNeuePlanung->click();
        // The message naming the typical work just saved is no question.
        TestResponder().Reset();
        return Nummer;
    }

    // The mail folders window, handing over a received order.
    class AuftragsAnhang : public TSkriptDialog, public TAnhangWahl {
    public:
        explicit AuftragsAnhang(QString P) : TSkriptDialog(TfrmVerbindung::mrAustausch), Pfad(std::move(P)) {}
        QString Anhang() const override { return Pfad; }
        QString Pfad;
    };

    // The laboratory's container for the order of that number: the patient
    // and one crown on 14 on the first therapy level.
    QString AuftragSenden(const QString& Nummer)
    {
        const QString Ordner = Tree.Path(S("eingang"));
        QDir().mkpath(Ordner);
        const QString Ini = QDir(Ordner).filePath(S("Auftrag.exp"));
        QFile::remove(Ini);
        {
            TIniFile Datei(Ini);
            Datei.WriteString(S("BUCHUNG"), S("Nummer"), Nummer);
            Datei.WriteString(S("BUCHUNG"), S("Belegart"), S("8"));
            Datei.WriteString(S("BUCHUNG"), S("PlanungNr"), S("1"));
            Datei.WriteString(S("PATIENT"), S("Name"), S("Maier, Petra"));
            Datei.WriteString(S("PLANUNG"), S("Anzahl"), S("0"));
        }
        const QString Container = QDir(Ordner).filePath(S("auftrag.svp"));
        QFile::remove(Container);
        EXPECT_TRUE(PackContainer(Ini, {}, Container));
        QFile::remove(Ini);
        return Container;
    }

    // How the user leaves a changed plan: "&Ende", "&Neu", the close box,
    // or a received order ("&Empfangen"), each asking its question.
    enum class TAusgang { Ende, Neu, Schliessfeld, Auftrag };
    static const char* Name(TAusgang A)
    {
        switch (A) {
        case TAusgang::Ende:
            return "&Ende";
        case TAusgang::Neu:
            return "&Neu";
        case TAusgang::Schliessfeld:
            return "close box";
        case TAusgang::Auftrag:
            return "order received";
        }
        return "";
    }

    // An empty answer: the plan is unchanged and nothing may be asked.
    void Verlassen(TfrmGzs& F, TAusgang Weg, const QString& Antwort)
    {
        const bool Fragt = !Antwort.isEmpty();
        const qsizetype VorDemGehen = MsgTexts().size();
        // A placement the close takes (a code still in its tooth-cross cell)
        // may ask for its jumbo: the list's own.
        QTimer Uhr;
        QObject::connect(&Uhr, &QTimer::timeout, [] {
            for (QWidget* W : QApplication::topLevelWidgets())
                if (auto* D = dynamic_cast<TdlgJumboAuswahl*>(W); D && D->isVisible())
                    D->SetModalResult(mrOk);
        });
        Uhr.start(10);
        const QString Frage = S("Sollen die Änderungen noch gespeichert werden ?");
        switch (Weg) {
        case TAusgang::Ende:
            if (Fragt)
                ExpectQuestion(Antwort, Frage);
            F.btnCancel->click();
            break;
        case TAusgang::Schliessfeld:
            if (Fragt)
                ExpectQuestion(Antwort, Frage);
            F.close();
            break;
        case TAusgang::Neu:
        case TAusgang::Auftrag: {
            if (Weg == TAusgang::Neu) {
                // "&Neu" is at hand on "Planung" (a typical work taken over
                // shows its pictures).
                QTabBar* Leiste = F.PageControl1->tabBar();
                QTest::mouseClick(Leiste, Qt::LeftButton, {},
                                  Leiste->tabRect(int(TPlanSeite::tshZahnschemaPhoto)).center());
                ASSERT_TRUE(F.btnNeuePlanung->isEnabled());
                if (Fragt)
                    ExpectQuestion(Antwort, S("gespeichert bleiben oder gespeichert werden ?"));
                QTest::mouseClick(F.btnNeuePlanung, Qt::LeftButton);
            } else {
                H->ImportSucceeds = true;
                const QString Pfad = Tree.Path(S("auftrag.svp"));
                F.Sitzung->Dialoge.Registrieren(S("TfrmVerbindung"),
                                                [Pfad] { return std::make_unique<AuftragsAnhang>(Pfad); });
                const qsizetype Eingelesen = H->Calls.count(S("ImportExchangeFile"));
                if (Fragt)
                    ExpectQuestion(Antwort, S("Neuen Auftrag importieren!"));
                QTest::mouseClick(F.btnEmpfangen, Qt::LeftButton);
                // Either answer reads the order, into a new plan.
                EXPECT_EQ(H->Calls.count(S("ImportExchangeFile")), Eingelesen + 1);
                EXPECT_NE(BelegReferenz(), Referenz);
            }
            // A new, empty plan follows: it ends without a question.
            const qsizetype Gefragt = MsgTexts().size();
            F.btnCancel->click();
            EXPECT_EQ(MsgTexts().mid(Gefragt).join(S("|")).toStdString(), "");
            break;
        }
        }
        Uhr.stop();
        if (!Fragt) {
            EXPECT_EQ(MsgTexts().mid(VorDemGehen).join(S("|")).toStdString(), "") << "asked on the way out";
        }
        H->PlanResult = F.result();
    }

    // One run: the plan Anlegen stores, changed by Aendern and left by
    // Verlassen with the answer, either right after its "&Speich." in the
    // same session or opened again with "Ö&ffnen" in the next. Vorher is the
    // stored plan before the change, with its files and allowances.
    void Durchlaufen(bool Geoeffnet, const std::function<void(TfrmGzs&)>& Anlegen,
                     const std::function<void(TfrmGzs&)>& Aendern, const std::function<void(TfrmGzs&)>& Gehen)
    {
        Referenz = 0;
        Vorher.clear();
        H->WhilePlanScreenShows = [&] {
            TfrmGzs& F = *frmGzs;
            Zeigen(F);
            Anlegen(F);
            ASSERT_FALSE(HasFatalFailure());
            Referenz = BelegReferenz();
            if (Geoeffnet) {
                PlanAnsehenTest::Beenden(F);
                return;
            }
            Vorher = PlanMitDateien(H->AlteBuchung, Referenz);
            Aendern(F);
            ASSERT_FALSE(HasFatalFailure());
            Gehen(F);
        };
        H->ZeigeGZS();
        if (!Geoeffnet)
            return;
        H->tblBelege.Cancel();
        H->WhilePlanScreenShows = [&] {
            TfrmGzs& F = *frmGzs;
            Zeigen(F);
            Waehrend<TdlgBuchungSuchen>([&] { F.btnPlanungSuchen->click(); },
                                        [&](TdlgBuchungSuchen& D) {
                                            EXPECT_TRUE(D.tblBuchung.Locate(S("BelegReferenz"), Referenz, {}));
                                            D.OKBtn->click();
                                        });
            ASSERT_EQ(BelegReferenz(), Referenz);
            EXPECT_EQ(F.Sitzung->PlanUnterschiede().join(S("\n")).toStdString(), "");
            // The stored booking the opening copied: the voucher names the
            // copy while the plan is open.
            Vorher = PlanMitDateien(H->AlteBuchung, Referenz);
            Aendern(F);
            ASSERT_FALSE(HasFatalFailure());
            Gehen(F);
        };
        H->ZeigeGZS();
    }
    void AenderungenPruefen(const std::set<std::string>& Namen);

    // The per-tooth planning dialog on the crown on tooth 21, from the
    // tooth's menu ("Planung auf Zahn anzeigen"); Tun acts on it.
    static void ZahnPlanung(TfrmGzs& F, const std::function<void(TdlgZahnPlanung&)>& Tun)
    {
        const QPoint P = Mitte(*F.ZahnSchemaPhoto, 21);
        Maus(QTest::MousePress, Bild(F), Qt::RightButton, P);
        QAction* Befehl = nullptr;
        for (QAction* A : F.puZahn->actions())
            if (A->isVisible() && A->text() == S("Planung auf Zahn anzeigen"))
                Befehl = A;
        F.puZahn->hide();
        Maus(QTest::MouseRelease, Bild(F), Qt::RightButton, P);
        ASSERT_TRUE(Befehl);
        Waehrend<TdlgZahnPlanung>([&] { Befehl->trigger(); }, Tun);
    }

    // The record's "Ästh." and "Funk." ticks in the dialog's grid, each set
    // by a click on its box.
    static void Haken(TdlgZahnPlanung& D, bool An)
    {
        TDBGrid* G = D.wwDBGrid1;
        TDBGridModel& M = G->Model();
        const auto& Spalten = M.Columns();
        for (int I = 0; I < int(Spalten.size()); ++I) {
            const QString& Feld = Spalten[size_t(I)].FieldName;
            if (Feld != S("Aest") && Feld != S("Funktion"))
                continue;
            if (D.tblPlanung.FieldByName(Feld).AsBoolean() == An)
                continue;
            const QModelIndex Zelle = M.index(0, I);
            G->scrollTo(Zelle);
            QStyleOptionViewItem Art;
            Art.initFrom(G->viewport());
            Art.rect = G->visualRect(Zelle);
            Art.features |= QStyleOptionViewItem::HasCheckIndicator;
            const QRect Kasten = G->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &Art, G);
            QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, Kasten.center());
            EXPECT_EQ(D.tblPlanung.FieldByName(Feld).AsBoolean(), An) << Feld.toStdString();
        }
    }

    // The optional rows chosen for the shown booking's records.
    QStringList GewaehlteZeilen(TfrmGzs& F)
    {
        QStringList Zeilen;
        for (const char* Tabelle : {"GZSPlanWahl.db", "ZaGZSPlanWahl.db"}) {
            TTable T;
            T.SetDatabaseName(S("Daruze"));
            T.SetTableName(S(Tabelle));
            T.Open();
            for (T.First(); !T.Eof(); T.Next())
                if (T.FieldByName(S("Buchung")).AsInteger() == F.Sitzung->GezeigteBuchung())
                    Zeilen << S(Tabelle) + QLatin1Char('|') + T.FieldByName(S("Zahn")).AsString() + QLatin1Char('|') +
                                  T.FieldByName(S("Liste")).AsString() + QLatin1Char('|') +
                                  T.FieldByName(S("Nummer")).AsString();
        }
        Zeilen.sort();
        return Zeilen;
    }

    // Every print the plan screen offers, one after the other, the printer
    // taken as offered: each entry of the print choice that is shown, the
    // window an entry opens printing once with its own button and then left,
    // and the 3D window printing its planning view.
    void JedenDruck(TfrmGzs& F)
    {
        DruckerDialogAusfuehren = [](TQVPrinterDialog&) { return true; };
        const int Vorher = Drucke;
        QSet<QWidget*> Gedruckt;
        // Each step acts after the tick that found its window: a timer does
        // not fire again while its own tick runs, and a print button opens
        // windows of its own.
        auto Danach = [](QWidget* W, std::function<void()> Tun) {
            QTimer::singleShot(0, W, std::move(Tun));
        };
        QTimer Uhr;
        Uhr.setInterval(10);
        QObject::connect(&Uhr, &QTimer::timeout, [&] {
            QWidget* W = QApplication::activeModalWidget();
            if (!W || W == &F || !W->isVisible() || dynamic_cast<TdlgDruckAuswahl*>(W))
                return;
            const bool Erstes = !Gedruckt.contains(W);
            Gedruckt.insert(W);
            QPushButton* Drucken = nullptr;
            QPushButton* Weg = nullptr;
            if (auto* K = dynamic_cast<TdlgKostenAnfrage*>(W)) {
                Drucken = K->btnDrucken;
                Weg = K->btnAbbrechen;
            } else if (auto* A = dynamic_cast<TdlgLaborAuftrag*>(W)) {
                Drucken = A->btnDrucken;
                Weg = A->btnAbbrechen;
            } else if (auto* V = dynamic_cast<TfrmPlanVergleich*>(W)) {
                Drucken = V->btnDrucken;
                Weg = V->btnCancel;
            } else if (auto* H = dynamic_cast<TdlgFormularAuswahl*>(W)) {
                H->chbHKP->setChecked(true);
                Drucken = Weg = H->btnOK;
            } else if (auto* D = dynamic_cast<TfrmGzsAnsicht*>(W)) {
                if (Erstes)
                    return Danach(D, [D] {
                        QTest::mouseClick(D->chbPlanungDrucken, Qt::LeftButton, {},
                                          QPoint(6, D->chbPlanungDrucken->height() / 2));
                        QTest::keyClick(D->btnCancel, Qt::Key_F4);
                    });
                return Danach(D, [D] { QTest::keyClick(D, Qt::Key_Escape); });
            }
            if (Erstes && Drucken && Drucken->isEnabled())
                return Danach(W, [Drucken] { Drucken->click(); });
            if (Weg)
                return Danach(W, [Weg] { Weg->click(); });
            if (auto* D = qobject_cast<QDialog*>(W))
                return Danach(W, [D] { D->reject(); });
        });
        Uhr.start();
        WhateverIsAsked([&] {
            // After each print the working copy still holds the stored plan.
            auto Unveraendert = [&F](const QString& Druck) {
                EXPECT_EQ(F.Sitzung->PlanUnterschiede().join(S("\n")).toStdString(), "") << Druck.toStdString();
            };
            for (QPushButton* TdlgDruckAuswahl::*Knopf :
                 {&TdlgDruckAuswahl::BitBtn1, &TdlgDruckAuswahl::BitBtn2, &TdlgDruckAuswahl::BitBtn3,
                  &TdlgDruckAuswahl::BitBtn4, &TdlgDruckAuswahl::BitBtn5, &TdlgDruckAuswahl::BitBtn10,
                  &TdlgDruckAuswahl::BitBtn11, &TdlgDruckAuswahl::BitBtn8, &TdlgDruckAuswahl::BitBtn9}) {
                QString Druck;
                Waehrend<TdlgDruckAuswahl>([&] { F.btnDrucken->click(); }, [&Druck, Knopf](TdlgDruckAuswahl& D) {
                    Druck = (D.*Knopf)->text();
                    if ((D.*Knopf)->isVisible() && (D.*Knopf)->isEnabled())
                        (D.*Knopf)->click();
                    else
                        D.BitBtn6->click();
                });
                Unveraendert(Druck);
            }
            if (F.btn3D->isVisible() && F.btn3D->isEnabled()) {
                F.btn3D->click();
                Unveraendert(S("3D"));
            }
        });
        Uhr.stop();
        EXPECT_GT(Drucke, Vorher) << "nothing printed";
        DruckerDialogAusfuehren = nullptr;
    }
    // After the answer: every question was asked, "Nein" left the stored plan
    // and its files as they were, "Ja" stored, and the plan is listed once.
    void AntwortPruefen(const char* Antwort)
    {
        EXPECT_EQ(TestResponder().Remaining().join(S("|")).toStdString(), "") << "not asked";
        const QStringList Nachher = GespeicherterPlanMitDateien(Referenz);
        // An unchanged plan is left as stored, with no answer given.
        if (QString::fromLatin1(Antwort) == S("No") || QString::fromLatin1(Antwort).isEmpty())
            EXPECT_EQ(Nachher.join(S("\n")).toStdString(), Vorher.join(S("\n")).toStdString());
        else
            EXPECT_NE(Nachher, Vorher);
        EXPECT_EQ(BuchungenDesBelegs(Referenz), 1);
        H->tblBelege.Cancel();
        TestResponder().Reset();
    }
    int Referenz = 0;
    QStringList Vorher;
};

// Every change the user makes on a stored plan asks at "&Ende"; "Nein"
// leaves every stored row and picture file of the plan as it was, and "Ja"
// stores the change. The same on a plan opened with "Ö&ffnen" and on one
// stored with "&Speich." in the same session, and at "&Neu", at the close box
// and at a received order where the change is left that way. The picture,
// its description, the patient and the material used to end without a
// question and were dropped; so were the notes.
// The rows named run; the table is split over several tests so each stays short.
void PlanAenderungTest::AenderungenPruefen(const std::set<std::string>& Namen)
{
    int Typisch = 0;
    struct Fall {
        const char* Name;
        std::function<void(TfrmGzs&)> Aendern;
        std::vector<TAusgang> Wege = {TAusgang::Ende};
        // A row that changes nothing: no way out asks, and nothing stored moves.
        bool Fragt = true;
    };
    const std::vector<TAusgang> JederWeg = {TAusgang::Ende, TAusgang::Neu, TAusgang::Schliessfeld, TAusgang::Auftrag};
    const Fall Faelle[] = {
        {"crown placed", [this](TfrmGzs& F) { Platzieren(F, S("Teilkrone"), 12); }},
        {"crown overwritten",
         [this](TfrmGzs& F) {
             ExpectQuestion(S("Yes"), S("Planung überschreiben ?"));
             Platzieren(F, S("Teilkrone"), 21);
         }},
        // The switch for what is placed from now on, the plan records kept.
        {"switch on the level shown",
         [](TfrmGzs& F) {
             ExpectQuestion(S("No"), S("Änderung für die bestehende Planung übernehmen ?"));
             F.chbFunktion->click();
         }},
        {"switch on another level, then back",
         [](TfrmGzs& F) {
             EbeneWaehlen(F, S("2.Therapieplan"));
             ExpectQuestion(S("No"), S("Änderung für die bestehende Planung übernehmen ?"));
             F.chbAest->click();
             EbeneWaehlen(F, S("1.Therapieplan"));
         }},
        {"laboratory cost bearer on the level shown, chosen with the arrow key",
         [](TfrmGzs& F) {
             const QString Vorher = F.Sitzung->tblBuchung.FieldByName(S("KoTr")).AsString();
             ExpectQuestion(S("No"), S("Möchten Sie die gesamte Planung umstellen ?"));
             F.luKoTr->setFocus();
             QTest::keyClick(F.luKoTr, Qt::Key_Down);
             QCoreApplication::processEvents();
             EXPECT_NE(F.Sitzung->tblBuchung.FieldByName(S("KoTr")).AsString(), Vorher);
         }},
        {"kind of work typed on another level, then back",
         [](TfrmGzs& F) {
             EbeneWaehlen(F, S("2.Therapieplan"));
             Tippen(F.luArbeitsart, S("Inlay"));
             EbeneWaehlen(F, S("1.Therapieplan"));
         }},
        {"patient", [](TfrmGzs& F) { Tippen(F.edPatientenName, S("Huber, Anna")); }},
        // "Patienten-Daten": the number's search, "Maier", "OK" of the sheet.
        {"patient taken over on the patient sheet",
         [](TfrmGzs& F) {
             Bediener B;
             PatientUebernehmen(B, QStringLiteral("Maier"));
             B.Start();
             QTabBar* Leiste = F.PageControl1->tabBar();
             QTest::mouseClick(Leiste, Qt::LeftButton, {},
                               Leiste->tabRect(int(TPlanSeite::tshPatientenDaten)).center());
             EXPECT_TRUE(B.Offen().isEmpty()) << B.Offen().join(QLatin1Char(' ')).toStdString();
             EXPECT_EQ(F.Sitzung->tblBuchung.FieldByName(S("Patienten-Nr")).AsString(), S("1001"));
         }},
        // "Arbeitsart"'s button: the typical work chosen and taken over.
        {"typical work taken over",
         [&Typisch](TfrmGzs& F) {
             ASSERT_GT(Typisch, 0);
             ExpectQuestion(S("Yes"), S("Soll diese Arbeitsart mit Referenz-Bildern übernommen werden ?"));
             Waehrend<TdlgBuchungSuchen>([&] { QTest::mouseClick(F.luArbeitsart->Button(), Qt::LeftButton); },
                                         [&](TdlgBuchungSuchen& D) {
                                             EXPECT_TRUE(D.tblBuchung.Locate(S("Buchungs-Nr"), Typisch, {}));
                                             QTest::mouseClick(D.OKBtn, Qt::LeftButton);
                                         });
             EXPECT_EQ(F.Sitzung->tblBuchung.FieldByName(S("Arbeitsart")).AsString(), S("Vorlagenarbeit"));
         },
         {TAusgang::Ende, TAusgang::Neu}},
        {"notes",
         [](TfrmGzs& F) {
             QAction* Befehl = ZahnBefehl(F, S("&Notizen bearbeiten"));
             ASSERT_TRUE(Befehl);
             Waehrend<TfrmNotizen>([&] { Befehl->trigger(); },
                                   [](TfrmNotizen& D) {
                                       D.Memo1->setFocus();
                                       QTest::keyClicks(D.Memo1, S("Termin am Montag"));
                                       QTest::mouseClick(D.btnOK, Qt::LeftButton);
                                   });
         }},
        {"picture loaded",
         [this](TfrmGzs& F) { BildLaden(F, S("Neu.bmp"), Qt::green); }},
        {"picture description",
         [](TfrmGzs& F) {
             F.PageControl1->setCurrentIndex(int(TPlanSeite::tshBilder));
             Tippen(F.EdtBild[0], S("Nachher"));
         }},
        {"picture remark",
         [](TfrmGzs& F) {
             F.PageControl1->setCurrentIndex(int(TPlanSeite::tshBilder));
             F.MemBild[0]->setFocus();
             QTest::keyClicks(F.MemBild[0], S("Kontrolle"));
         }},
        {"picture deleted",
         [](TfrmGzs& F) {
             F.PageControl1->setCurrentIndex(int(TPlanSeite::tshBilder));
             const auto Einwand = TestResponder().OnUnexpected;
             TestResponder().OnUnexpected = [](const QString&) {};
             ExpectQuestion(S("Yes"));
             F.BtnBild[0][3]->click();
             TestResponder().OnUnexpected = Einwand;
         }},
        {"material quantity", [](TfrmGzs& F) { MaterialMenge(F); }},
        // The code the cross shows for the crown on 21, typed for 22; the
        // close box takes no focus, so the cell is still being edited.
        {"code typed into the tooth cross",
         [](TfrmGzs& F) {
             F.PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnkreuz));
             QCoreApplication::processEvents();
             const QString Code = F.ZKZellen.at(S("edZK311"))->text();
             ASSERT_FALSE(Code.isEmpty());
             T_DBEdit& Zelle = *F.ZKZellen.at(S("edZK321"));
             Zelle.setFocus();
             QCoreApplication::processEvents();
             QTest::keyClicks(&Zelle, Code);
         },
         {TAusgang::Schliessfeld}},
        {"crown placed, then an order received", [this](TfrmGzs& F) { Platzieren(F, S("Teilkrone"), 12); },
         {TAusgang::Auftrag}},
        // "VezIrudu" on a level without findings switches to "Befund": the
        // picture loaded on the level left was lost on the way back.
        {"picture loaded, then VezIrudu without findings",
         [this](TfrmGzs& F) {
             TPlanSitzung& Z = *F.Sitzung;
             // The level whose slot 1 holds the starting plan's picture.
             EbeneWaehlen(F, S("1.Therapieplan"));
             const int Ebene = Z.AktuelleEbene();
             BildLaden(F, S("Neu.bmp"), Qt::green);
             auto Slot1 = [&Z] { return Z.tblBuchung.FieldByName(S("Photo1")).AsInteger(); };
             const int Bild = Slot1();
             ASSERT_GT(Bild, 0);
             F.PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnschemaPhoto));
             QTest::mouseClick(F.btnVezIrudu, Qt::LeftButton);
             EXPECT_EQ(MsgTexts().filter(S("Bitte erfassen Sie zuerst einen Befund")).size(), 1);
             ASSERT_EQ(Z.AktuelleEbene(), BefundEbene());
             EbeneWaehlen(F, F.cbPlanungNr->itemText(F.cbPlanungNr->findData(Ebene)));
             ASSERT_EQ(Z.AktuelleEbene(), Ebene);
             EXPECT_EQ(Slot1(), Bild);
         }},
        // The plan's own order received with "&Empfangen": it is read into
        // the plan's working copy, and the new plan the button started for
        // it goes. That new plan stayed, empty and nameless, in "Ö&ffnen".
        {"the plan's own order received",
         [this](TfrmGzs& F) {
             H->ImportSucceeds = false;
             const QSet<int> Belege = Belegreferenzen();
             const QString Pfad = AuftragSenden(H->tblBelege.FieldByName(S("AufNummer")).AsString());
             F.Sitzung->Dialoge.Registrieren(S("TfrmVerbindung"),
                                             [Pfad] { return std::make_unique<AuftragsAnhang>(Pfad); });
             ExpectQuestion(S("Yes"), S("Therapieplanung eingelesen werden ?"));
             QTest::mouseClick(F.btnEmpfangen, Qt::LeftButton);
             EXPECT_EQ(TestResponder().Remaining().join(S("|")).toStdString(), "");
             EXPECT_EQ(BelegReferenz(), Referenz);
             EXPECT_EQ(Belegreferenzen(), Belege);
         }},
        // A print, whatever its kind, changes nothing of the plan: no way
        // out asks, and the stored plan stays as it was.
        // The crown on 21 with its aesthetics rows chosen ("Alle", then
        // "OK"); opened again, its "Ästh." and "Funk." are unticked and the
        // window left by Esc or the close box, "Nein": the chosen rows stay
        // with the record, as its ticks do. The untick took them at once,
        // and "Nein" gave back only the ticks.
        {"the per-tooth untick with Nein",
         [this](TfrmGzs& F) {
             ZahnPlanung(F, [](TdlgZahnPlanung& D) {
                 Haken(D, true);
                 QTest::mouseClick(D.btnAest, Qt::LeftButton);
                 QTest::mouseClick(D.btnFunktion, Qt::LeftButton);
                 QTest::mouseClick(D.SpeedButton1, Qt::LeftButton);
             });
             const QStringList Gewaehlt = GewaehlteZeilen(F);
             ASSERT_FALSE(Gewaehlt.isEmpty()) << "no optional rows to choose";
             for (const bool Schliessfeld : {false, true}) {
                 SCOPED_TRACE(Schliessfeld ? "close box" : "Esc");
                 ZahnPlanung(F, [Schliessfeld](TdlgZahnPlanung& D) {
                     Haken(D, false);
                     ExpectQuestion(S("No"));
                     if (Schliessfeld)
                         D.close();
                     else
                         QTest::keyClick(&D, Qt::Key_Escape);
                     EXPECT_FALSE(D.isVisible());
                 });
                 EXPECT_EQ(TestResponder().Remaining().join(S("|")).toStdString(), "")
                     << MsgTexts().join(S("|")).toStdString();
                 TestResponder().Reset();
                 EXPECT_EQ(GewaehlteZeilen(F).join(S(" ")).toStdString(), Gewaehlt.join(S(" ")).toStdString());
             }
         }},
        // From the level shown and from "Befund", whose prints and windows
        // visit other levels on their way.
        {"a print of each kind (asks nothing)",
         [this](TfrmGzs& F) {
             const int Ebene = F.Sitzung->AktuelleEbene();
             JedenDruck(F);
             EbeneWaehlen(F, S("Befund"));
             JedenDruck(F);
             EbeneWaehlen(F, F.cbPlanungNr->itemText(F.cbPlanungNr->findData(Ebene)));
             ASSERT_EQ(F.Sitzung->AktuelleEbene(), Ebene);
             EXPECT_EQ(F.Sitzung->PlanUnterschiede().join(S("\n")).toStdString(), "") << "back on the level";
         },
         JederWeg, false},
    };
    std::set<std::string> Gefunden;
    for (const Fall& C : Faelle)
        if (Namen.count(C.Name))
            Gefunden.insert(C.Name);
    ASSERT_EQ(Gefunden, Namen) << "a row named that the table does not have";
    const char* const Wege[] = {"opened", "saved in the session"};
    for (const Fall& C : Faelle) {
        if (!Namen.count(C.Name))
            continue;
        for (const TAusgang Ausgang : C.Wege)
            for (const char* Weg : Wege)
                for (const char* Antwort : C.Fragt ? std::vector<const char*>{"No", "Yes"} : std::vector<const char*>{""}) {
                    SCOPED_TRACE(std::string(C.Name) + ", " + Name(Ausgang) + ", " + Weg + ", " + Antwort);
                    Durchlaufen(
                        Weg == Wege[0],
                        [&](TfrmGzs& F) {
                            // The typical work the take-over chooses, made once.
                            if (Typisch == 0)
                                Typisch = TypischeArbeitAnlegen(F);
                            Ausgangsplan(F);
                        },
                        C.Aendern, [&](TfrmGzs& F) { Verlassen(F, Ausgang, S(Antwort)); });
                    AntwortPruefen(Antwort);
                }
    }
}

TEST_F(PlanAenderungTest, EveryChangeOnTheChartAndInTheHeaderAsksAtTheEnd)
{
    AenderungenPruefen({"crown placed", "crown overwritten", "switch on the level shown",
                        "switch on another level, then back",
                        "laboratory cost bearer on the level shown, chosen with the arrow key",
                        "kind of work typed on another level, then back"});
}

TEST_F(PlanAenderungTest, APatientNotesAndATypicalWorkTakenOverAskAtTheEnd)
{
    AenderungenPruefen({"patient", "patient taken over on the patient sheet", "typical work taken over", "notes"});
}

TEST_F(PlanAenderungTest, EveryChangeOfAPictureAsksAtTheEnd)
{
    AenderungenPruefen({"picture loaded", "picture description", "picture remark", "picture deleted",
                        "picture loaded, then VezIrudu without findings"});
}

TEST_F(PlanAenderungTest, MaterialTheToothCrossAndAReceivedOrderAskAtTheEnd)
{
    AenderungenPruefen({"material quantity", "code typed into the tooth cross", "crown placed, then an order received",
                        "the plan's own order received"});
}

// The per-tooth dialog's untick dropped by Esc or the close box keeps the
// chosen optional rows, in the working copy and, after "Ja", in the stored
// plan.
TEST_F(PlanAenderungTest, AnUntickDroppedInThePerToothDialogKeepsTheChosenRows)
{
    AenderungenPruefen({"the per-tooth untick with Nein"});
}

// Each print the plan screen offers, on an unchanged stored plan, then each
// way out: a print only reads the plan, so nothing is asked and nothing
// stored changes.
TEST_F(PlanAenderungTest, APrintOfEachKindAsksNothingOnAnyWayOut)
{
    AenderungenPruefen({"a print of each kind (asks nothing)"});
}

// The practice system's file for a hand-over of a new plan; the import
// takes it away.
void NeuePlanungUebergeben(const QString& Datei)
{
    QFile Imp(Datei);
    ASSERT_TRUE(Imp.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Imp.write("[BUCHUNG]\r\nNummer=0\r\n[PATIENT]\r\nName=Muster, Max\r\nArbeitsart=Krone\r\n");
}

// The hand-over's own plan is dropped at the end, whatever is asked.
void UebergabePlanVerwerfen(TfrmGzs& F)
{
    const auto Einwand = TestResponder().OnUnexpected;
    TestResponder().OnUnexpected = [](const QString&) {};
    F.btnCancel->click();
    TestResponder().OnUnexpected = Einwand;
}

// A hand-over arriving while the user is still typing in a field of the
// plan, the focus still in it: the text typed is a change like any other.
// The hand-over asks before it replaces the plan; "Nein" leaves every stored
// row and picture file as they were, "Ja" stores the text. A kind of work
// typed into the header was still in its field when the hand-over compared
// the plan, so nothing was asked and the text was lost; the description's
// row, already being edited, was compared as posted.
TEST_F(PlanAenderungTest, AHandOverWhileAFieldIsBeingTypedAsksNoKeepsTheStoredPlanYesStoresTheText)
{
    const TUebergabeOhneFenster OhneFenster(Tree.ProgramDir());
    const QString& Datei = OhneFenster.Datei;
    struct Fall {
        const char* Name;
        TPlanSeite Seite;
        std::function<QWidget*(TfrmGzs&)> Feld;
        const char* Text;
    };
    const Fall Faelle[] = {
        {"picture description", TPlanSeite::tshBilder, [](TfrmGzs& F) -> QWidget* { return F.EdtBild[0]; },
         "Nachher"},
        {"kind of work", TPlanSeite::tshZahnschemaPhoto,
         [](TfrmGzs& F) -> QWidget* { return F.luArbeitsart; }, "Vorlagenarbeit"},
    };
    for (const Fall& C : Faelle)
        for (const char* Antwort : {"No", "Yes"}) {
            SCOPED_TRACE(std::string(C.Name) + ", " + Antwort);
            Referenz = 0;
            Vorher.clear();
            NeuePlanungUebergeben(Datei);
            ASSERT_FALSE(HasFatalFailure());
            H->WhilePlanScreenShows = [&] {
                TfrmGzs& F = *frmGzs;
                TPlanSitzung& Z = *F.Sitzung;
                Zeigen(F);
                Ausgangsplan(F);
                ASSERT_FALSE(HasFatalFailure());
                Referenz = BelegReferenz();
                Vorher = PlanMitDateien(H->AlteBuchung, Referenz);
                ASSERT_FALSE(Vorher.join(QLatin1Char('\n')).contains(S(C.Text)));
                // The hand-over before minimised the screen.
                F.showNormal();
                F.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
                F.PageControl1->setCurrentIndex(int(C.Seite));
                QWidget* Feld = C.Feld(F);
                Feld->setFocus();
                QTest::keyClick(Feld, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(Feld, S(C.Text));
                ASSERT_TRUE(Feld->hasFocus());
                ExpectQuestion(S(Antwort), S("gespeichert bleiben oder gespeichert werden ?"));
                // The practice system's OK once its plan is shown.
                QTimer Ok;
                Ok.setInterval(0);
                QObject::connect(&Ok, &QTimer::timeout, [&] {
                    if (!Z.UebergabeLaeuft)
                        return;
                    Z.UebergabeLaeuft = false;
                    Ok.stop();
                });
                Ok.start();
                THostUebergabe(*H).SecondStart(Datei);
                Ok.stop();
                EXPECT_EQ(TestResponder().Remaining().join(S("|")).toStdString(), "") << "not asked";
                EXPECT_NE(BelegReferenz(), Referenz);
                UebergabePlanVerwerfen(F);
                H->PlanResult = mrCancel;
            };
            H->ZeigeGZS();
            const QStringList Nachher = GespeicherterPlanMitDateien(Referenz);
            if (QString::fromLatin1(Antwort) == S("No")) {
                EXPECT_EQ(Nachher.join(S("\n")).toStdString(), Vorher.join(S("\n")).toStdString());
            } else {
                EXPECT_TRUE(Nachher.join(S("\n")).contains(S(C.Text))) << Nachher.join(S("\n")).toStdString();
            }
            EXPECT_EQ(BuchungenDesBelegs(Referenz), 1);
            H->tblBelege.Cancel();
            TestResponder().Reset();
        }
}

// A hand-over that arrives while a dialog of the plan screen is open ("Ö&ffnen"
// here) is held: the plan under the dialog stays as it is until the dialog
// is closed, and the hand-over then opens its own plan. It used to swap the
// plan beneath the dialog at once, and the dialog's OK then acted on the
// hand-over's plan.
TEST_F(PlanAenderungTest, AHandOverUnderAnOpenDialogWaitsUntilTheDialogIsClosed)
{
    const TUebergabeOhneFenster OhneFenster(Tree.ProgramDir());
    const QString& Datei = OhneFenster.Datei;
    NeuePlanungUebergeben(Datei);
    ASSERT_FALSE(HasFatalFailure());
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& Z = *F.Sitzung;
        Zeigen(F);
        Ausgangsplan(F);
        ASSERT_FALSE(HasFatalFailure());
        const int Vorher = BelegReferenz();
        const int Buchung = Z.GezeigteBuchung();
        // The practice system's OK once its plan is shown.
        int Uebergeben = 0;
        QTimer Ok;
        Ok.setInterval(0);
        QObject::connect(&Ok, &QTimer::timeout, [&] {
            if (!Z.UebergabeLaeuft)
                return;
            Uebergeben = BelegReferenz();
            Z.UebergabeLaeuft = false;
        });
        Ok.start();
        Waehrend<TdlgBuchungSuchen>([&] { QTest::mouseClick(F.btnPlanungSuchen, Qt::LeftButton); },
                                    [&](TdlgBuchungSuchen& D) {
                                        THostUebergabe(*H).SecondStart(Datei);
                                        QTest::qWait(200);
                                        EXPECT_EQ(Uebergeben, 0) << "under the dialog";
                                        EXPECT_EQ(BelegReferenz(), Vorher);
                                        EXPECT_EQ(Z.GezeigteBuchung(), Buchung);
                                        QTest::mouseClick(D.CancelBtn, Qt::LeftButton);
                                    });
        EXPECT_EQ(BelegReferenz(), Vorher) << "the dialog's close";
        EXPECT_TRUE(QTest::qWaitFor([&] { return Uebergeben != 0; }, 5000)) << "never handed over";
        Ok.stop();
        EXPECT_NE(Uebergeben, Vorher);
        EXPECT_EQ(BelegReferenz(), Uebergeben);
        UebergabePlanVerwerfen(F);
        H->PlanResult = mrCancel;
    };
    H->ZeigeGZS();
    H->tblBelege.Cancel();
    TestResponder().Reset();
}

// "HKP & Zusatzformulare" visits the standard care first; on a plan without
// one it says so and returns. The level shown comes back with the switch
// just set on it. The switch went into the visited level's record on the way
// back, and the level shown got its stored value again.
TEST_F(PlanAenderungTest, APrintThatVisitsAnotherLevelKeepsWhatWasTypedOnTheLevelShown)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& Z = *F.Sitzung;
        Zeigen(F);
        Ausgangsplan(F);
        ASSERT_FALSE(HasFatalFailure());
        const int Ebene = Z.AktuelleEbene();
        auto Funktion = [&Z] { return Z.tblBuchung.FieldByName(S("Funktion")).AsBoolean(); };
        const bool Vorher = Funktion();
        ExpectQuestion(S("No"), S("Änderung für die bestehende Planung übernehmen ?"));
        F.chbFunktion->click();
        const bool Neu = Funktion();
        ASSERT_NE(Neu, Vorher);
        // Whatever window the forms open is left at once.
        QTimer Zu;
        Zu.setInterval(10);
        QObject::connect(&Zu, &QTimer::timeout, [] {
            auto* D = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (D && !dynamic_cast<TdlgDruckAuswahl*>(D) && D != frmGzs)
                D->reject();
        });
        Zu.start();
        WhateverIsAsked([&] {
            Waehrend<TdlgDruckAuswahl>([&] { F.btnDrucken->click(); },
                                       [](TdlgDruckAuswahl& D) { D.BitBtn11->click(); });
        });
        Zu.stop();
        EXPECT_EQ(MsgTexts().filter(S("Bitte erfassen Sie zuerst einen Befund")).size(), 1)
            << MsgTexts().join(S("|")).toStdString();
        EXPECT_EQ(Z.AktuelleEbene(), Ebene);
        EXPECT_EQ(Funktion(), Neu) << "back on the level shown";
        EXPECT_EQ(F.chbFunktion->isChecked(), Neu);
        EbeneWaehlen(F, S("Regelversorgung"));
        EbeneWaehlen(F, F.cbPlanungNr->itemText(F.cbPlanungNr->findData(Ebene)));
        EXPECT_EQ(Funktion(), Neu) << "the level shown again";
        WhateverIsAsked([&] { F.btnCancel->click(); });
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
    H->tblBelege.Cancel();
    TestResponder().Reset();
}

// An order received on a changed plan whose save the user refuses: "Ja" to
// the order's question, then "Abbrechen" at the missing patient. The order
// is not read, the plan stays on screen with its change, and the stored
// plan is as it was until the user decides at "&Ende".
TEST_F(PlanAenderungTest, AnOrderReceivedWhileTheSaveIsRefusedReadsNothingAndKeepsThePlan)
{
    H->ImportSucceeds = true;
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        Ausgangsplan(F);
        ASSERT_FALSE(HasFatalFailure());
        Referenz = BelegReferenz();
        Vorher = PlanMitDateien(H->AlteBuchung, Referenz);
        const int Gezeigt = F.Sitzung->GezeigteBuchung();
        Platzieren(F, S("Teilkrone"), 12);
        Fokus(F.edPatientenName);
        QTest::keyClick(F.edPatientenName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(F.edPatientenName, Qt::Key_Delete);
        QTest::keyClick(F.edPatientenName, Qt::Key_Tab);
        const QString Pfad = Tree.Path(S("auftrag.svp"));
        F.Sitzung->Dialoge.Registrieren(S("TfrmVerbindung"), [Pfad] { return std::make_unique<AuftragsAnhang>(Pfad); });
        ExpectQuestion(S("Yes"), S("Neuen Auftrag importieren!"));
        ExpectQuestion(S("Abort"), S("Sie haben keinen Patienten zugeordnet."));
        QTest::mouseClick(F.btnEmpfangen, Qt::LeftButton);
        EXPECT_EQ(TestResponder().Remaining().join(S("|")).toStdString(), "");
        EXPECT_FALSE(H->Calls.contains(S("ImportExchangeFile")));
        EXPECT_EQ(F.Sitzung->GezeigteBuchung(), Gezeigt);
        EXPECT_EQ(BelegReferenz(), Referenz);
        EXPECT_TRUE(Planzeilen().contains(QString::number(Gezeigt) + S(":2:12")));
        // The stored booking: the voucher names the copy while the plan is open.
        EXPECT_EQ(PlanMitDateien(H->AlteBuchung, Referenz).join(S("\n")).toStdString(),
                  Vorher.join(S("\n")).toStdString());
        ExpectQuestion(S("No"), S("Sollen die Änderungen noch gespeichert werden ?"));
        F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
    EXPECT_EQ(TestResponder().Remaining().join(S("|")).toStdString(), "") << "not asked";
    EXPECT_EQ(GespeicherterPlanMitDateien(Referenz).join(S("\n")).toStdString(), Vorher.join(S("\n")).toStdString());
    EXPECT_EQ(BuchungenDesBelegs(Referenz), 1);
}

// A plan without any plan record, only a patient: a header switch is a
// change like any other, on the level shown and on another level, while
// looking at the empty levels is none. Such levels compared no supplement
// record, so the switch ended without a question and was dropped.
TEST_F(PlanAenderungTest, OnAPlanWithoutPlanRecordsAHeaderSwitchAsksAndLookingAsksNothing)
{
    struct Fall {
        const char* Name;
        std::function<void(TfrmGzs&)> Tun;
        bool Aenderung;
    };
    const Fall Faelle[] = {
        {"switch on the level shown", [](TfrmGzs& F) { F.chbFunktion->click(); }, true},
        {"switch on another level, then back",
         [](TfrmGzs& F) {
             EbeneWaehlen(F, S("2.Therapieplan"));
             F.chbAest->click();
             EbeneWaehlen(F, S("1.Therapieplan"));
         },
         true},
        {"every level looked at",
         [](TfrmGzs& F) {
             for (const char* Ebene : {"Befund", "Regelversorgung", "2.Therapieplan", "3.Therapieplan", "1.Therapieplan"})
                 EbeneWaehlen(F, S(Ebene));
         },
         false},
    };
    const char* const Wege[] = {"opened", "saved in the session"};
    for (const Fall& C : Faelle)
        for (const char* Weg : Wege)
            for (const char* Antwort : {"No", "Yes"}) {
                if (!C.Aenderung && Antwort != std::string("No"))
                    continue;
                SCOPED_TRACE(std::string(C.Name) + ", " + Weg + ", " + Antwort);
                Durchlaufen(
                    Weg == Wege[0],
                    [this](TfrmGzs& F) {
                        PatientTippen(F);
                        EbeneWaehlen(F, S("1.Therapieplan"));
                        F.btnOk->click();
                    },
                    C.Tun,
                    [&](TfrmGzs& F) {
                        if (C.Aenderung) {
                            ExpectQuestion(S(Antwort), S("Sollen die Änderungen noch gespeichert werden ?"));
                            F.btnCancel->click();
                            H->PlanResult = F.result();
                        } else {
                            EXPECT_EQ(F.Sitzung->PlanUnterschiede().join(S("\n")).toStdString(), "");
                            Beenden(F);
                        }
                    });
                AntwortPruefen(Antwort);
            }
}

// "&Ende" on a changed plan, "Ja" to saving, "Abbruch" at the missing
// patient: the user stays with the plan, unsaved and unchanged. The close
// went on, ended the program and stored the plan without a patient.
TEST_F(PlanAnsehenTest, AbortAtTheMissingPatientKeepsThePlanOnScreenUnsaved)
{
    bool Offen = false;
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        KronePlatzieren(F);
        ASSERT_FALSE(HasFatalFailure());
        const QStringList Zeilen = Planzeilen();
        TestResponder().Reset();
        ExpectQuestion(S("Yes"), S("Sollen die Änderungen noch gespeichert werden ?"));
        ExpectQuestion(S("Abort"), S("Sie haben keinen Patienten zugeordnet."));
        F.btnCancel->click();
        EXPECT_EQ(TestResponder().Remaining().join(S("|")).toStdString(), "");
        Offen = F.isVisible();
        EXPECT_TRUE(F.Sitzung->PlanUngespeichert());
        EXPECT_EQ(Planzeilen(), Zeilen);
        EXPECT_TRUE(H->tblBelege.FieldByName(S("NichtGespeichert")).AsBoolean());
        ExpectQuestion(S("No"), S("Sollen die Änderungen noch gespeichert werden ?"));
        if (Offen)
            F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
    EXPECT_TRUE(Offen);
    EXPECT_EQ(H->PlanResult, mrCancel);
    EXPECT_EQ(Planzeilen(), QStringList());
}

// "&Ende" on a changed plan while the data folder is out of reach: moved
// away or a dropped share's empty mount point in its place (nothing can be
// stored, nothing is asked), or a full disk ("Nein"). The program ends with
// one message that names the folder, no stored row changes, and the next
// start drops the working copy left behind. An untouched new plan asks
// nothing either. On a full disk "Nein" adds no box: the discard writes
// nothing that must succeed. The close stopped at the legend of the copy
// and kept the screen, so only a kill ended the program; with the folder
// moved away it showed three boxes and posted the booking, and an untouched
// plan asked. The hold on the copy's mark outlived the screen, so the same
// program, once the folder was back, never removed the copy.
TEST_F(PlanArbeitskopieTest, NoWithTheDataFolderOutOfReachEndsWithOneMessageAndTheNextStartDropsTheCopy)
{
    enum TFehler { Weg, Leer, Voll };
    struct Fall {
        const char* Name;
        TFehler Fehler;
        bool Geaendert;
    };
    const Fall Faelle[] = {
        {"folder moved away", Weg, true},
        {"empty folder in its place", Leer, true},
        {"disk full", Voll, true},
        {"untouched new plan, empty folder in its place", Leer, false},
    };
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        const QString Daten = NativePath(Settings.DatenPfad);
        const QString Anderswo = Daten + S("_weg");
        std::optional<FileSizeLimit> Limit;
        auto Zurueck = [&] {
            Limit.reset();
            if (QFileInfo::exists(Anderswo)) {
                QDir(Daten).removeRecursively();
                QDir().rename(Anderswo, Daten);
            }
        };
        int Referenz = 0, Kopie = 0;
        QStringList Vorher;
        bool Offen = false;
        H->WhilePlanScreenShows = [&] {
            TfrmGzs& F = *frmGzs;
            Zeigen(F);
            if (C.Geaendert) {
                GespeichertePlanung(F);
                ASSERT_FALSE(HasFatalFailure());
                Referenz = BelegReferenz();
                Vorher = PlanMitDateien(H->AlteBuchung, Referenz);
                Kopie = F.Sitzung->GezeigteBuchung();
                Platzieren(F, S("Teilkrone"), 12);
                ASSERT_FALSE(HasFatalFailure());
            }
            TestResponder().Reset();
            switch (C.Fehler) {
            case Weg:
                ASSERT_TRUE(QDir().rename(Daten, Anderswo));
                break;
            case Leer:
                ASSERT_TRUE(QDir().rename(Daten, Anderswo) && QDir().mkpath(Daten));
                break;
            case Voll:
                Limit.emplace(1000);
                break;
            }
            // Where the folder is gone nothing can be stored: nothing is asked.
            if (C.Fehler == Voll)
                ExpectQuestion(S("No"), S("Sollen die Änderungen noch gespeichert werden ?"));
            F.btnCancel->click();
            Offen = F.isVisible();
            H->PlanResult = F.result();
            if (Offen) {
                // The former close refused: give the folder back to end the run.
                Zurueck();
                F.Sitzung->OhneFrageVerwerfen();
                WhateverIsAsked([&] { F.btnCancel->click(); });
            }
        };
        H->ZeigeGZS();
        Zurueck();
        EXPECT_FALSE(Offen);
        EXPECT_EQ(TestResponder().Remaining().join(S("|")).toStdString(), "") << "not asked";
        const QStringList Boxen = MsgTexts().filter(S("Sollen die Änderungen"), Qt::CaseSensitive);
        QStringList Meldungen = MsgTexts();
        for (const QString& Frage : Boxen)
            Meldungen.removeOne(Frage);
        if (C.Fehler == Voll) {
            // The settings and the backup at the end fail on their own
            // files; of the plan no box speaks: the discard writes nothing
            // that must succeed, and what it leaves the next start removes.
            EXPECT_EQ(Meldungen.filter(QRegularExpression(S("Planung|Datenordner|verworfen"))), QStringList())
                << MsgTexts().join(S("|")).toStdString();
        } else {
            ASSERT_EQ(Meldungen.size(), 1) << MsgTexts().join(S("|")).toStdString();
            EXPECT_TRUE(Meldungen[0].contains(Daten)) << Meldungen[0].toStdString();
        }
        if (!C.Geaendert)
            continue;

        // The next start.
        H->tblBelege.Cancel();
        TestResponder().Reset();
        H->WhilePlanScreenShows = [&] {
            TfrmGzs& F = *frmGzs;
            Zeigen(F);
            Beenden(F);
        };
        H->ZeigeGZS();
        EXPECT_EQ(GespeicherterPlanMitDateien(Referenz).join(S("\n")).toStdString(), Vorher.join(S("\n")).toStdString());
        EXPECT_EQ(BuchungenDesBelegs(Referenz), 1);
        EXPECT_EQ(BuchungsZeilen(Kopie), QStringList());
        H->tblBelege.Cancel();
        TestResponder().Reset();
    }
}

// Runs Vorher when the question containing Text comes, before the test's
// responder answers it: what happens while the box is open.
class WaehrendDerFrage : public MsgResponder {
public:
    WaehrendDerFrage(QString Text, std::function<void()> Vorher)
        : Text(std::move(Text)), Vorher(std::move(Vorher)), Alt(GetMsgResponder())
    {
        SetMsgResponder(this);
    }
    ~WaehrendDerFrage() override { SetMsgResponder(Alt); }
    MsgAnswer Answer(const MsgRequest& Request) override
    {
        if (Vorher && Request.Text.contains(Text))
            std::exchange(Vorher, nullptr)();
        return Alt->Answer(Request);
    }

private:
    QString Text;
    std::function<void()> Vorher;
    MsgResponder* Alt;
};

// The data folder moved away while "Sollen die Änderungen noch gespeichert
// werden ?" is open, then "Ja": one box tells that the plan is closed
// without saving, and the program ends; the stored plan is as it was. The
// close tried the save a second time and told it in a second box.
TEST_F(PlanArbeitskopieTest, YesAfterTheDataFolderWentAwayAtTheQuestionEndsWithOneBox)
{
    const QString Daten = NativePath(Settings.DatenPfad);
    const QString Anderswo = Daten + S("_weg");
    int Referenz = 0;
    QStringList Vorher;
    bool Offen = false;
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        GespeichertePlanung(F);
        ASSERT_FALSE(HasFatalFailure());
        Referenz = BelegReferenz();
        Vorher = PlanMitDateien(H->AlteBuchung, Referenz);
        Platzieren(F, S("Teilkrone"), 12);
        ASSERT_FALSE(HasFatalFailure());
        TestResponder().Reset();
        ExpectQuestion(S("Yes"), S("Sollen die Änderungen noch gespeichert werden ?"));
        {
            WaehrendDerFrage Weg(S("Sollen die Änderungen"), [&] { ASSERT_TRUE(QDir().rename(Daten, Anderswo)); });
            F.btnCancel->click();
        }
        Offen = F.isVisible();
        H->PlanResult = F.result();
        if (Offen) {
            QDir().rename(Anderswo, Daten);
            F.Sitzung->OhneFrageVerwerfen();
            WhateverIsAsked([&] { F.btnCancel->click(); });
        }
    };
    H->ZeigeGZS();
    if (QFileInfo::exists(Anderswo)) {
        QDir(Daten).removeRecursively();
        QDir().rename(Anderswo, Daten);
    }
    EXPECT_FALSE(Offen);
    QStringList Meldungen = MsgTexts();
    Meldungen.removeAll(S("Sollen die Änderungen noch gespeichert werden ?"));
    EXPECT_EQ(Meldungen.filter(QRegularExpression(S("Planung|Datenordner"))).size(), 1)
        << MsgTexts().join(S("|")).toStdString();
    EXPECT_EQ(GespeicherterPlanMitDateien(Referenz).join(S("\n")).toStdString(), Vorher.join(S("\n")).toStdString());
}

// A name pasted into the patient field that is longer than the booking
// holds: the field takes no more than the 40 characters "&Speich." keeps,
// so what is shown is what is stored. It showed all 20,999.
TEST_F(PlanAnsehenTest, APastedNameLongerThanTheBookingHoldsIsTakenOnlyAsFarAsItIsStored)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        QApplication::clipboard()->setText(QString(20999, QLatin1Char('x')));
        F.edPatientenName->setFocus();
        QTest::keyClick(F.edPatientenName, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(F.edPatientenName->text(), QString(40, QLatin1Char('x')));
        WhateverIsAsked([&] { F.btnCancel->click(); });
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

// Tab and Shift+Tab walk the plan's header in the order it stands:
// "Patient", the level box, "Arbeitsart". From "Patient" and
// "Arbeitsart" they used to leave the header and never reached the level box.
TEST_F(PlanAnsehenTest, TabAndShiftTabWalkThePlanHeaderThroughTheLevelBox)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        auto Im = [](QWidget* Feld) {
            QWidget* Fokus = QApplication::focusWidget();
            return Fokus == Feld || (Fokus && Feld->isAncestorOf(Fokus));
        };
        const std::pair<Qt::KeyboardModifiers, QWidget*> Schritte[] = {
            {Qt::NoModifier, F.cbPlanungNr},    {Qt::NoModifier, F.luArbeitsart},
            {Qt::ShiftModifier, F.cbPlanungNr}, {Qt::ShiftModifier, F.edPatientenName},
        };
        F.edPatientenName->setFocus();
        ASSERT_TRUE(Im(F.edPatientenName));
        for (const auto& [Umschalt, Ziel] : Schritte) {
            SCOPED_TRACE(Ziel->objectName().toStdString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Umschalt);
            EXPECT_TRUE(Im(Ziel)) << (QApplication::focusWidget()
                                          ? QApplication::focusWidget()->objectName().toStdString()
                                          : std::string("none"));
        }
        Beenden(F);
    };
    H->ZeigeGZS();
}

// The level box marks the level that holds a plan with "*": after "Als
// "Wahlleistung" speichern" and when the typical work is opened again. The
// level shown had no mark either time.
TEST_F(PlanAenderungTest, TheLevelBoxMarksTheLevelOfATypicalWorkSPlan)
{
    auto Markiert = [](TfrmGzs& F) {
        const int Index = F.cbPlanungNr->findData(F.Sitzung->AktuelleEbene());
        return F.cbPlanungNr->itemText(Index);
    };
    int Typisch = 0;
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        Tippen(F.edPatientenName, S("Vorlage, Vera"));
        Tippen(F.luArbeitsart, S("Vorlagenarbeit"));
        EbeneWaehlen(F, S("1.Therapieplan"));
        Platzieren(F, S("Metallkrone"), 21);
        ASSERT_FALSE(HasFatalFailure());
        QAction* Befehl = ZahnBefehl(F, S("Als \"&Wahlleistung\" speichern"));
        ASSERT_TRUE(Befehl);
        Befehl->trigger();
        Typisch = F.Sitzung->GezeigteBuchung();
        ASSERT_EQ(F.Sitzung->tblBuchung.FieldByName(S("TypischeArbeit")).AsInteger(), 1);
        EXPECT_EQ(Markiert(F), S("1.Therapieplan *"));
        TestResponder().Reset();
        F.btnNeuePlanung->click();
        Waehrend<TdlgBuchungSuchen>([&] { QTest::mouseClick(F.btnPlanungSuchen, Qt::LeftButton); },
                                    [&](TdlgBuchungSuchen& D) {
                                        QTest::mouseClick(D.chbTyp, Qt::LeftButton);
                                        ASSERT_TRUE(D.tblBuchung.Locate(S("Buchungs-Nr"), Typisch, {}));
                                        QTest::mouseClick(D.OKBtn, Qt::LeftButton);
                                    });
        ASSERT_EQ(F.Sitzung->GezeigteBuchung(), Typisch);
        EXPECT_EQ(Markiert(F), S("1.Therapieplan *"));
        WhateverIsAsked([&] { F.btnCancel->click(); });
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
    EXPECT_GT(Typisch, 0);
}

// "Als "Wahlleistung" speichern" on a saved plan: the typical work is listed
// at once by another station's "Öffnen" with "Nur Wahlleist." ticked, and
// the message says that the patient's stored plan became the typical work.
// The other station did not list it until this one left the plan (the
// booking was still marked as a working copy), and the message named only
// the typical work.
TEST_F(PlanAenderungTest, ATypicalWorkSavedFromASavedPlanIsListedAtOnceElsewhereAndTheConversionIsTold)
{
    const QString Daten = Settings.DatenPfad;
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        GespeichertePlanung(F);
        ASSERT_FALSE(HasFatalFailure());
        Tippen(F.luArbeitsart, S("Vorlagenarbeit"));
        TestResponder().Reset();
        QAction* Befehl = ZahnBefehl(F, S("Als \"&Wahlleistung\" speichern"));
        ASSERT_TRUE(Befehl);
        Befehl->trigger();
        const int Typisch = F.Sitzung->GezeigteBuchung();
        ASSERT_EQ(F.Sitzung->tblBuchung.FieldByName(S("TypischeArbeit")).AsInteger(), 1);
        ASSERT_EQ(MsgTexts().size(), 1) << MsgTexts().join(S("|")).toStdString();
        EXPECT_TRUE(MsgTexts()[0].contains(S("Die gespeicherte Planung des Patienten wurde dabei in diese "
                                             "Wahlleistung umgewandelt")))
            << MsgTexts()[0].toStdString();
        ChildProcess C;
        ASSERT_TRUE(C.Start(S("AnsehenWahlleistungen"), {Daten}));
        const QString Liste = C.ReadLine(20000);
        C.WaitForExit(20000);
        EXPECT_EQ(Liste, S("[%1]").arg(Typisch)) << C.StandardError().toStdString();
        TestResponder().Reset();
        Beenden(F);
    };
    H->ZeigeGZS();
}

// Two stations on one data folder: a plan open at this station, saved in
// the session or opened with "Ö&ffnen", is listed once in the other
// station's plan search, as its stored plan; the working copy beside it is
// hidden there too. The other station listed the plan twice, both rows
// "gesperrt". Once the plan is closed, nothing is noted as a copy any more.
TEST_F(PlanArbeitskopieTest, APlanOpenAtOneStationIsListedOnceAtAnother)
{
    int Referenz = 0;
    const QString Daten = Settings.DatenPfad;
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        GespeichertePlanung(F);
        ASSERT_FALSE(HasFatalFailure());
        Referenz = BelegReferenz();
        ASSERT_EQ(BuchungenDesBelegs(Referenz), 2);
        EXPECT_EQ(AndereStationListet(Daten, Referenz), S("1")) << "saved in the session";
        Beenden(F);
    };
    H->ZeigeGZS();
    EXPECT_EQ(AndereStationListet(Daten, Referenz), S("1")) << "closed";
    H->tblBelege.Cancel();
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        Waehrend<TdlgBuchungSuchen>([&] { F.btnPlanungSuchen->click(); },
                                    [](TdlgBuchungSuchen& D) { D.OKBtn->click(); });
        ASSERT_EQ(BelegReferenz(), Referenz);
        ASSERT_EQ(BuchungenDesBelegs(Referenz), 2);
        EXPECT_EQ(AndereStationListet(Daten, Referenz), S("1")) << "opened";
        Beenden(F);
    };
    H->ZeigeGZS();
    EXPECT_EQ(AndereStationListet(Daten, Referenz), S("1")) << "closed again";
    EXPECT_TRUE(Arbeitskopien::Alle().isEmpty());
}

}  // namespace
