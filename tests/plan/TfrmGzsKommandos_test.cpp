// The plan screen's commands on the window the host shows: the help menu and
// the tooth menu's marks, the two requests that end the screen and what the
// host does after them, the standard-care test run on the demonstration
// catalogue, and pictures of the help menu and of a changed background.
#include "tests/programsupport/PlanFixture.h"

#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/AuftragEmpfang.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "patients/TLaborFrm.h"
#include "patients/TfrmVerbindung.h"
#include "plan/TfrmGzs.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The host with the real start of a voucher: the screen opens on a new plan.
class KommandoHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    void OpenHandoverBooking() override { TfrmMain::OpenHandoverBooking(); }
};

// The mail window as the receive button sees it: it hands back one attachment.
class PaketWahl : public TSkriptDialog, public TAnhangWahl {
public:
    explicit PaketWahl(QString P) : TSkriptDialog(TfrmVerbindung::mrAustausch), Pfad(std::move(P)) {}
    QString Anhang() const override { return Pfad; }
    QString Pfad;
};

class PlanScreenCommandTest : public PlanSessionTest {
protected:
    KommandoHost* H = nullptr;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = EigenenHostStarten<KommandoHost>();
        ASSERT_FALSE(HasFatalFailure());
        SetParam(H->tblParam, "GZSStartseite", 0);
        SetParam(H->tblParam, "PlanungSchrittweise", false);
        SetParam(H->tblParam2, "PatEinblenden", 0);
        H->Calls.clear();
    }

    void TearDown() override
    {
        RgTestMode = false;
        TestRunActive = false;
        TestRunStop = false;
        PlanSessionTest::TearDown();
    }

    // Runs the host's plan screen; Schritte runs while it shows, and the
    // screen's modal result is what the host gets.
    void Zeigen(const std::function<void(TfrmGzs&)>& Schritte)
    {
        H->WhilePlanScreenShows = [&] {
            TfrmGzs& F = *frmGzs;
            // The windows of the run that are not the test's subject.
            F.Sitzung->Dialoge.Registrieren(QStringLiteral("TdlgJumboAuswahl"),
                                            [] { return std::make_unique<TSkriptDialog>(mrCancel); });
            F.Sitzung->Dialoge.Registrieren(QStringLiteral("TfrmFKPos"),
                                            [] { return std::make_unique<TSkriptDialog>(mrOk); });
            F.show();
            F.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&F));
            F.Aktivieren();
            Schritte(F);
            H->PlanResult = F.ModalResult() == mrNone ? mrCancel : F.ModalResult();
            F.hide();
        };
        H->ZeigeGZS();
    }

    static QImage Bild(QWidget& W)
    {
        QImage Image(W.size(), QImage::Format_ARGB32);
        Image.fill(Qt::white);
        W.render(&Image);
        return Image;
    }
};

// The rows of plan records of a booking as "level:tooth:planning", in key order.
QStringList Planungen(int Buchung)
{
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSPlanung.db"));
    T.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn"));
    T.Open();
    QStringList L;
    T.SetRange({Buchung}, {Buchung});
    for (T.First(); !T.Eof(); T.Next())
        L << QStringLiteral("%1:%2:%3")
                 .arg(T.FieldByName(QStringLiteral("PlanungNr")).AsInteger())
                 .arg(T.FieldByName(QStringLiteral("Zahn")).AsInteger())
                 .arg(T.FieldByName(QStringLiteral("Planung")).AsInteger());
    return L;
}

QStringList AlleZaehne(int Ebene, int Planung, int BisStelle)
{
    QStringList L;
    for (int Quadrant = 1; Quadrant <= 4; ++Quadrant)
        for (int Stelle = 1; Stelle <= BisStelle; ++Stelle)
            L << QStringLiteral("%1:%2:%3").arg(Ebene).arg(Quadrant * 10 + Stelle).arg(Planung);
    return L;
}

TEST_F(PlanScreenCommandTest, TheMenusShowTheirCaptionsHelpContextsAndMarksAndTheHelpMenuOpensRightAligned)
{
    Zeigen([&](TfrmGzs& F) {
        EXPECT_EQ(F.chbRendered->text(), QStringLiteral("Rendering (Kantenglättung)"));
        // The tooth menu's display options.
        QMap<QString, QAction*> Zahn;
        for (QAction* A : F.puZahn->actions())
            Zahn[A->text()] = A;
        const std::tuple<const char*, int, bool> Optionen[] = {
            {"Prothetik &freistellen", 22, false},
            {"nur &Primärteile anzeigen", 74, false},
            {"Prothetik ohne &Zahnkranz", 0, false},
            {"&Konstruktionszeichnung für Laborauftrag", 21, true},
            {"&Hintergrundfarbe...", 15, false},
            {"Befund und alle Planungen l&öschen", 17, false},
        };
        for (const auto& [Text, Hilfe, Haken] : Optionen) {
            QAction* A = Zahn.value(QString::fromUtf8(Text));
            ASSERT_TRUE(A) << Text;
            EXPECT_EQ(A->property("HelpContext").toInt(), Hilfe) << Text;
            EXPECT_EQ(A->isChecked(), Haken) << Text;
        }
        EXPECT_EQ(Zahn.value(QStringLiteral("nur &Primärteile anzeigen"))->statusTip(),
                  QStringLiteral("nur die Konstruktionselemente anzeigen"));
        // A check mark follows its option when the menu opens again.
        F.Sitzung->cmNurPrimaerClick();
        emit F.puZahn->aboutToShow();
        EXPECT_TRUE(Zahn.value(QStringLiteral("nur &Primärteile anzeigen"))->isChecked());
        F.Sitzung->cmNurPrimaerClick();

        // The help menu: its items in order, the patient texts hidden.
        QStringList Texte;
        for (QAction* A : F.puHilfe->actions())
            Texte << (A->isSeparator() ? QStringLiteral("-") : A->text());
        EXPECT_EQ(Texte, (QStringList{"&Hilfe", "-", "&Info", "-", "&Tabellenreparatur", "-",
                                      "Patienteninfo-Texte &einpflegen", "&Jumbo-Update-Assistent aufrufen"}));
        EXPECT_FALSE(F.puHilfe->actions()[6]->isVisible());
        EXPECT_EQ(F.puHilfe->actions()[2]->property("HelpContext").toInt(), 111);
        EXPECT_EQ(F.puHilfe->actions()[7]->property("HelpContext").toInt(), 103);

        // The demonstration folder brings both support tables.
        F.btnHilfe->click();
        QCoreApplication::processEvents();
        ASSERT_TRUE(F.puHilfe->isVisible());
        EXPECT_TRUE(F.puHilfe->actions()[6]->isVisible());
        // Below the button (the screen may push it left).
        EXPECT_EQ(F.puHilfe->geometry().top(),
                  F.btnHilfe->mapToGlobal(QPoint(0, F.btnHilfe->height())).y());

        // The picture: the screen with the menu drawn where it opened.
        QImage Gesamt = Bild(F);
        {
            QPainter P(&Gesamt);
            P.drawImage(F.mapFromGlobal(F.puHilfe->pos()), Bild(*F.puHilfe));
        }
        const QString Pfad = RenderCheck::SaveForReview(Gesamt, QStringLiteral("plan_screen_help_menu"));
        EXPECT_TRUE(QFileInfo::exists(Pfad));
        F.puHilfe->hide();
    });
}

TEST_F(PlanScreenCommandTest, AChosenBackgroundUnderFreedProstheticsColoursTheChart)
{
    Zeigen([&](TfrmGzs& F) {
        const QColor Gewaehlt(40, 160, 90);
        F.Sitzung->Dialoge.Registrieren(QStringLiteral("QColorDialog"), [Gewaehlt] {
            return std::make_unique<TFensterDialog<QColorDialog>>(std::make_unique<QColorDialog>(),
                                                                  [Gewaehlt](QColorDialog& D) {
                                                                      D.setCurrentColor(Gewaehlt);
                                                                      return int(mrOk);
                                                                  });
        });
        // Without the tooth ring the chart shows its background.
        F.Sitzung->cmProthetikfreistellenClick();
        F.Sitzung->cmPrOhneZKClick();
        F.Sitzung->cmHintergrundfarbeClick();
        QCoreApplication::processEvents();
        EXPECT_EQ(F.ZahnSchemaPhoto->Color, QColorToColor(Gewaehlt));
        const QImage Schema = Bild(*F.ZahnSchemaPhoto);
        int Treffer = 0;
        for (int y = 0; y < Schema.height(); y += 4)
            for (int x = 0; x < Schema.width(); x += 4)
                Treffer += QColor(Schema.pixel(x, y)) == Gewaehlt;
        EXPECT_GT(Treffer, 100);
        const QString Pfad = RenderCheck::SaveForReview(Bild(F), QStringLiteral("plan_screen_background_freed"));
        EXPECT_TRUE(QFileInfo::exists(Pfad));
    });
}

TEST_F(PlanScreenCommandTest, YesToTheTableCheckEndsTheScreenWithFiveAndTheHostChecksTheTables)
{
    Zeigen([&](TfrmGzs& F) {
        BegruendungTippen(*F.Sitzung);
        ASSERT_TRUE(F.Sitzung->PlanUngespeichert());
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Dateireparatur"));
        F.Sitzung->cmDateireparaturClick();
        EXPECT_EQ(F.ModalResult(), 5);
        EXPECT_TRUE(F.Sitzung->TabellenreparaturAngefordert);
    });
    EXPECT_TRUE(H->Calls.contains(QStringLiteral("CheckAndReopenDatabase"))) << H->Calls.join(' ').toStdString();
    EXPECT_FALSE(H->Calls.contains(QStringLiteral("JumboUpdate")));
}

TEST_F(PlanScreenCommandTest, YesToTheUpdateCancelsTheScreenAndTheHostRunsTheAssistant)
{
    Zeigen([&](TfrmGzs& F) {
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Update-Assistenten"));
        F.Sitzung->cmJumboUpdateAssistentClick();
        EXPECT_EQ(F.ModalResult(), mrCancel);
    });
    EXPECT_TRUE(H->CatalogUpdateRequested);
    EXPECT_TRUE(H->Calls.contains(QStringLiteral("JumboUpdate"))) << H->Calls.join(' ').toStdString();
    EXPECT_FALSE(H->Calls.contains(QStringLiteral("CheckAndReopenDatabase")));
}

// The update asked for on a changed plan: "Ja" to saving stores the plan
// and still opens the assistant; "Abbrechen" keeps the user on the screen
// and drops the request, so a later close opens nothing unasked.
TEST_F(PlanScreenCommandTest, TheUpdateOnAChangedPlanRunsAfterSavingAndIsDroppedWithCancel)
{
    struct Fall {
        const char* Name;
        const char* Antwort;
        bool Assistent;
    } const Faelle[] = {{"yes", "Yes", true}, {"cancel, then closed", "Cancel", false}};
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TestResponder().Reset();
        H->Calls.clear();
        H->CatalogUpdateRequested = false;
        Zeigen([&](TfrmGzs& G) {
            // A change of the plan: a reason in its booking.
            TTable& B = G.Sitzung->tblBuchung;
            B.Edit();
            B.FieldByName(QStringLiteral("Begruendung")).SetAsString(QStringLiteral("Kontrolle"));
            B.Post();
            QAction* Update = nullptr;
            for (QAction* A : G.puHilfe->actions())
                if (A->text().contains(QStringLiteral("Jumbo-Update-Assistent")))
                    Update = A;
            ASSERT_NE(Update, nullptr);
            ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Update-Assistenten"));
            ExpectQuestion(QLatin1String(F.Antwort), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
            if (F.Assistent)
                ExpectQuestion(QStringLiteral("Ignore"), QStringLiteral("keinen Patienten zugeordnet"));
            Update->trigger();
            QCoreApplication::processEvents();
            if (!F.Assistent) {
                EXPECT_EQ(G.ModalResult(), mrNone);
                // The plan is still changed: the close asks about it, and
                // dropping it opens no assistant.
                ExpectQuestion(QStringLiteral("No"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
                QTest::mouseClick(G.btnCancel, Qt::LeftButton);
                QCoreApplication::processEvents();
            }
        });
        EXPECT_EQ(H->Calls.contains(QStringLiteral("JumboUpdate")), F.Assistent) << H->Calls.join(' ').toStdString();
        if (F.Assistent) {
            EXPECT_TRUE(H->Calls.contains(QStringLiteral("SaveBooking(1)"))) << H->Calls.join(' ').toStdString();
        }
    }
}

// The data maintenance asked for on a changed plan, from the laboratory
// window's "&DATENPFLEGE" or a received maintenance package: "Ja" to saving
// stores the plan and the assistant still opens. It used to open only when
// the screen had not ended with OK, so the saved plan ended the program
// without the assistant and without a word.
TEST_F(PlanScreenCommandTest, TheMaintenanceOnAChangedPlanRunsAfterSaving)
{
    const QString Paket = Tree.Path(QStringLiteral("Datenpflege_2026.dpj"));
    WriteFileBytes(Paket, "DPJ");
    struct Fall {
        const char* Name;
        bool Empfangen;
    } const Faelle[] = {{"laboratory window", false}, {"received package", true}};
    for (const Fall& Fa : Faelle) {
        SCOPED_TRACE(Fa.Name);
        H->Calls.clear();
        Zeigen([&](TfrmGzs& G) {
            // The change: the patient's name typed into the new plan.
            G.edPatientenName->setFocus();
            QTest::keyClicks(G.edPatientenName, QStringLiteral("Huber, Anna"));
            QTest::keyClick(G.edPatientenName, Qt::Key_Tab);
            ASSERT_TRUE(G.Sitzung->PlanUngespeichert());
            if (Fa.Empfangen) {
                // The mail window is not the subject: it hands back the package.
                G.Sitzung->Dialoge.Registrieren(QStringLiteral("TfrmVerbindung"), [&] {
                    return std::make_unique<PaketWahl>(Paket);
                });
                ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
                QTest::mouseClick(G.btnEmpfangen, Qt::LeftButton);
            } else {
                ImModalenFenster<TLaborFrm>([](TLaborFrm& Labor) {
                    QTest::mouseClick(Labor.btnPreisImport, Qt::LeftButton);
                });
                ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("eine Datenpflege durchführen?"));
                ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
                QTest::mouseClick(G.btnLaborBearbeiten, Qt::LeftButton);
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(G.ModalResult(), mrOk);
        });
        const QString Aufrufe = H->Calls.join(' ');
        EXPECT_TRUE(H->Calls.contains(QStringLiteral("SaveBooking(1)"))) << Aufrufe.toStdString();
        EXPECT_TRUE(H->Calls.contains(QStringLiteral("DatenAssi"))) << Aufrufe.toStdString();
        EXPECT_EQ(H->ImportAtAssistant, Fa.Empfangen);
        EXPECT_FALSE(H->MaintenancePending) << "the request is used once";
    }
}

// ---------------------------------------------------------------------------
// The standard-care test run

TEST_F(PlanScreenCommandTest, TheTestRunSetsUpItsCaseRunsItsPassesAndGivesTheUsersPrintOptionsBack)
{
    Zeigen([&](TfrmGzs& F) {
        TPlanSitzung& S = *F.Sitzung;
        // Started without "RGTEST" the button stays hidden.
        EXPECT_TRUE(F.btnRGTEST->isHidden());

        KostaufZeigen = 1;
        MatabfrageZeigen = true;
        QList<std::pair<int, bool>> Waehrend;
        auto Alt = S.Anzeige.Geaendert;
        S.Anzeige.Geaendert = [&] {
            Alt();
            if (TestRunActive && S.Anzeige.StatusPanel3.startsWith(QStringLiteral("Durchlauf")))
                Waehrend << std::pair{KostaufZeigen, MatabfrageZeigen};
        };
        // The run saves first, as the user would, and is told to go on without a patient.
        ExpectQuestion(QStringLiteral("Ignore"), QStringLiteral("keinen Patienten"));
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Regelversorgung (für den aktuellen Befund) übernehmen ?"));
        S.Anzeige.StatusPanel3.clear();
        S.RGTestLauf(1);
        const int Buchung = S.GezeigteBuchung();
        const QStringList Saetze = Planungen(Buchung);
        SCOPED_TRACE(Saetze.join(QLatin1Char(' ')).toStdString());
        // Every tooth carries a record on the findings level; the replacement
        // teeth stand on all teeth of level 1 and on x1 to x7 of level 2.
        for (const QString& Satz : AlleZaehne(0, 0, 8))
            EXPECT_EQ(Saetze.filter(QRegularExpression(QLatin1Char('^') + Satz.section(QLatin1Char(':'), 0, 1) +
                                                       QLatin1Char(':')))
                          .size(),
                      1)
                << Satz.toStdString();
        for (const QString& Satz : AlleZaehne(1, 39, 8) + AlleZaehne(2, 39, 7))
            EXPECT_TRUE(Saetze.contains(Satz)) << Satz.toStdString();
        EXPECT_FALSE(S.tblBuchung.FieldByName(QStringLiteral("Praxis")).AsBoolean());
        EXPECT_EQ(S.tblBuchung.FieldByName(QStringLiteral("PatientenName")).AsString(), QStringLiteral("RGTEST : 1"));

        // A limit of 3: three passes on a new plan, then the button is back.
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Regelversorgung (für den aktuellen Befund) übernehmen ?"));
        S.Anzeige.StatusPanel3.clear();
        S.RGTestLauf(3);
        EXPECT_NE(S.GezeigteBuchung(), Buchung);
        EXPECT_EQ(S.Anzeige.StatusPanel3, QStringLiteral("Durchlauf 3"));
        EXPECT_EQ(S.tblBuchung.FieldByName(QStringLiteral("PatientenName")).AsString(), QStringLiteral("RGTEST : 3"));
        EXPECT_EQ(F.btnRGTEST->text(), QStringLiteral("RGTEST"));
        EXPECT_FALSE(TestRunActive);
        EXPECT_EQ(S.AktuelleEbene(), 2);

        // The run used its own print options and gave the user's back.
        ASSERT_FALSE(Waehrend.isEmpty());
        for (const auto& [Kostauf, Matabfrage] : Waehrend) {
            EXPECT_EQ(Kostauf, 2);
            EXPECT_FALSE(Matabfrage);
        }
        EXPECT_EQ(KostaufZeigen, 1);
        EXPECT_TRUE(MatabfrageZeigen);
    });
}

TEST_F(PlanScreenCommandTest, StopOrEscapeDuringAPassEndItAfterThatPassAndAFailureStillRestoresTheOptions)
{
    RgTestMode = true;
    Zeigen([&](TfrmGzs& F) {
        TPlanSitzung& S = *F.Sitzung;
        // STOP ends the run at once and the pass goes on as the user's own:
        // its 3D window then waits for the user, who closes it.
        S.Dialoge.Registrieren(QStringLiteral("TfrmGzsAnsicht"),
                               [] { return std::make_unique<TSkriptDialog>(mrCancel); });
        EXPECT_FALSE(F.btnRGTEST->isHidden());
        ExpectQuestion(QStringLiteral("Ignore"), QStringLiteral("keinen Patienten"));
        auto Alt = S.Anzeige.Geaendert;
        for (bool MitStopp : {true, false}) {
            SCOPED_TRACE(MitStopp ? "STOP" : "Esc");
            KostaufZeigen = 0;
            MatabfrageZeigen = true;
            bool Gedrueckt = false;
            S.Anzeige.StatusPanel3.clear();
            S.Anzeige.Geaendert = [&] {
                Alt();
                if (TestRunActive && !Gedrueckt && S.Anzeige.StatusPanel3 == QStringLiteral("Durchlauf 2")) {
                    Gedrueckt = true;
                    if (MitStopp) {
                        EXPECT_EQ(F.btnRGTEST->text(), QStringLiteral("STOP"));
                        F.btnRGTEST->click();
                    } else {
                        S.FormKeyDown(Qt::Key_Escape, TShiftState(), TFokusArt::Sonstige);
                    }
                }
            };
            ExpectQuestion(QStringLiteral("No"), QStringLiteral("Regelversorgung (für den aktuellen Befund) übernehmen ?"));
            S.RGTestLauf(6);
            EXPECT_TRUE(Gedrueckt);
            EXPECT_EQ(S.Anzeige.StatusPanel3, QStringLiteral("Durchlauf 2"));
            EXPECT_EQ(S.tblBuchung.FieldByName(QStringLiteral("PatientenName")).AsString(),
                      QStringLiteral("RGTEST : 2"));
            EXPECT_EQ(F.btnRGTEST->text(), QStringLiteral("RGTEST"));
            EXPECT_FALSE(TestRunActive);
            EXPECT_EQ(KostaufZeigen, 0);
            EXPECT_TRUE(MatabfrageZeigen);
        }
        S.Anzeige.Geaendert = Alt;

        // A pass that fails ends the run; the options and the button come back.
        KostaufZeigen = 1;
        MatabfrageZeigen = false;
        S.Dialoge.Registrieren(QStringLiteral("TfrmGzsAnsicht"), []() -> std::unique_ptr<TPlanDialog> {
            throw Exception(QStringLiteral("Ansicht fehlgeschlagen"));
        });
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Regelversorgung (für den aktuellen Befund) übernehmen ?"));
        EXPECT_THROW(S.RGTestLauf(5), Exception);
        EXPECT_EQ(KostaufZeigen, 1);
        EXPECT_FALSE(MatabfrageZeigen);
        EXPECT_FALSE(TestRunActive);
        EXPECT_EQ(F.btnRGTEST->text(), QStringLiteral("RGTEST"));
    });
}

}  // namespace
