// The plan screen as a window on its session: modal run, first activation,
// the close road through the session's close query, the about box and a
// rendering of the screen for review.
#include "tests/programsupport/PlanScreenFixture.h"

#include "core/TAboutBox.h"
#include "core/TSettings.h"
#include "core/TUserRights.h"
#include "core/TfrmParameter.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/jximports/controls/JXStatusBar.h"
#include "patients/TdlgBehandler.h"
#include "plan/PlanLayout.h"
#include "plan/TfrmGzs.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

// Runs the plan screen as a whole window, from its modal run to its status line menu. Each test
// gets the form from CreateForm, drives it through its own controls or through its session,
// F.Sitzung, and reads back the outcome. Display state travels from the session's Anzeige to the
// widgets through Anwenden. Windows the screen opens are made by name in Sitzung->Dialoge, where a
// test can register a scripted maker before the step that opens one. Questions are prepared in the
// same order, with the answer set before the click.
TEST_F(PlanScreenTest, TheScreenRunsModallyShowsItsSessionAndEndsThroughTheCloseQuery)
{
    TfrmGzs& F = CreateForm();
    AppendFormBooking(QStringLiteral("Erika Muster"), QStringLiteral("Brücke"));
    TPlanSitzung& S = *F.Sitzung;
    EXPECT_EQ(PlanSitzung, &S);
    EXPECT_EQ(&F.tblKassen, &S.tblKassen);
    EXPECT_EQ(F.StatusBar1->Panels()->Items(3)->Text(), QStringLiteral("anna"));
    EXPECT_FALSE(F.PageControl1->isTabVisible(int(TPlanSeite::tshZahnschema)));
    EXPECT_FALSE(F.PageControl1->isTabVisible(int(TPlanSeite::tshGKV)));
    int Result = -1;
    ASSERT_EQ(Settings.AppWidth, 0) << "the station has no stored placement";
    // ShowModal blocks until the screen ends, so the steps are queued beforehand and run inside
    // its event loop. They have to finish by closing the screen, or ShowModal would not return.
    QTimer::singleShot(0, &F, [&] {
        // The first show places the form at its own size, within the
        // screen, and keeps that; the form was never sized before.
        const QSize Schirm = QGuiApplication::primaryScreen()->geometry().size();
        // The form takes its design size, cut to the screen where that is smaller, and Settings
        // keeps the result. The zero AppWidth checked above stands for no stored placement.
        EXPECT_EQ(Settings.AppWidth, std::min(FormEntwurfBreite, Schirm.width()));
        EXPECT_EQ(Settings.AppHeight, std::min(FormEntwurfHoehe, Schirm.height()));
        EXPECT_GE(Settings.AppWidth, 800);
        F.Aktivieren();
        EXPECT_TRUE(S.ErsteAktivierungErledigt);
        EXPECT_EQ(F.PageControl1->currentIndex(), int(TPlanSeite::tshZahnschemaPhoto));
        EXPECT_EQ(S.HilfeDatei, Settings.ProgramPath + QStringLiteral("/QUORBEL.HLP"));
        // "&Ende" with unsaved changes: Cancel keeps the screen open, No ends it.
        AppendFormBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"));
        BegruendungTippen(S);
        // The answer has to be set before the click, since the question comes up and is answered
        // inside click().
        ExpectQuestion(QStringLiteral("Cancel"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
        F.btnCancel->click();
        EXPECT_TRUE(F.isVisible());
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
        F.btnCancel->click();
    });
    Result = F.ShowModal();
    EXPECT_EQ(Result, mrCancel);
    EXPECT_FALSE(F.isVisible());
}

// Entering the video page switches off btnDrucken and btnOk, and the change to the next page has
// to bring btnOk back.
TEST_F(PlanScreenTest, TheVideoTabSwitchesTheToolbarOnTheForm)
{
    TfrmGzs& F = CreateForm();
    F.PageControl1->setCurrentIndex(int(TPlanSeite::tshVideos));
    EXPECT_FALSE(F.btnDrucken->isEnabled());
    EXPECT_FALSE(F.btnOk->isEnabled());
    F.PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnkreuz));
    EXPECT_TRUE(F.btnOk->isEnabled());
    EXPECT_EQ(F.btnBrimmet->text(), QStringLiteral("&ZK-Archiv"));
    // A launcher tab opens its window and returns at once.
    F.Sitzung->Dialoge.Registrieren(QStringLiteral("TfrmPatRecall"),
                                    [] { return std::make_unique<TSkriptDialog>(mrCancel); });
    // No events are processed between the change and the check, so the dialog has to run and the
    // old tab has to be restored within setCurrentIndex itself. The tab returned to is the one
    // shown before, here the cross.
    F.PageControl1->setCurrentIndex(int(TPlanSeite::tshRecall));
    EXPECT_EQ(F.PageControl1->currentIndex(), int(TPlanSeite::tshZahnkreuz));
    EXPECT_EQ(F.Sitzung->Dialoge.Aufrufe, QStringList(QStringLiteral("TfrmPatRecall")));
}

TEST_F(PlanScreenTest, TheAboutBoxNamesTheVersionAndTheProgramFilesDate)
{
    TfrmGzs& F = CreateForm();
    QString Version;
    int Help = 0;
    F.Sitzung->Dialoge.Registrieren(QStringLiteral("TAboutBox"), [&] {
        // The wrapper owns the real about box and hands it to the inner function, which copies out
        // the version text and help context, so the checks below don't need the box to outlive
        // cmInfoClick.
        return std::make_unique<TFensterDialog<TAboutBox>>(std::make_unique<TAboutBox>(), [&](TAboutBox& Box) {
            Version = Box.Version->text();
            Help = Box.HelpContext;
            return mrOk;
        });
    });
    F.cmInfoClick();
    const QDateTime Stamp = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    EXPECT_EQ(Version, QStringLiteral("Ver. 7.0.3.5 vom ") + Stamp.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    EXPECT_EQ(Help, 111);
}

// At 1400 x 1000, the least size showing the largest chart beside the whole
// header.
TEST_F(PlanScreenTest, TheScreenAt1400x1000DrawsTheBookingsPlanOnTheChart)
{
    TfrmGzs& F = CreateForm();
    AppendFormBooking(QStringLiteral("Erika Muster"), QStringLiteral("Brücke"));
    F.resize(1400, 1000);
    F.show();
    QCoreApplication::processEvents();
    TZahnschemaPhoto& Chart = *F.ZahnSchemaPhoto;
    ASSERT_TRUE(Chart.GetActive());
    auto Render = [&](QWidget& W) {
        // A new QImage holds undefined pixels. Without the white fill, spots the widget doesn't
        // paint could differ between two renderings and let the comparisons below pass by chance.
        QImage Image(W.size(), QImage::Format_ARGB32);
        Image.fill(Qt::white);
        W.render(&Image);
        return Image;
    };
    // This redraw gives the picture of the booking before any tooth is planned. The test doesn't
    // rely on AddPlan to update the chart, so a redraw comes before each picture.
    F.Sitzung->ZahnschemaNeuZeichnen();
    const QImage Leer = Render(Chart);
    AddPlan(16, 10);   // crown
    AddPlan(15, 20);   // pontic
    AddPlan(14, 10);   // crown
    F.Sitzung->ZahnschemaNeuZeichnen();
    const QImage Bruecke = Render(Chart);
    AddPlan(24, -2);   // absent tooth
    F.Sitzung->ZahnschemaNeuZeichnen();
    const QImage Geplant = Render(Chart);
    EXPECT_EQ(Chart.width(), 848);
    EXPECT_EQ(Chart.height(), 858);
    EXPECT_NE(Leer, Bruecke);
    EXPECT_NE(Bruecke, Geplant);  // the absent tooth replaces its picture
    const QString Path = RenderCheck::SaveForReview(Render(F), QStringLiteral("plan_screen_1400x1000"));
    EXPECT_TRUE(QFileInfo::exists(Path)) << Path.toStdString();
}

TEST_F(PlanScreenTest, TheStatusLineKeepsItsFivePanelsAndPanelOneFollowsTheBarsWidth)
{
    TfrmGzs& F = CreateForm();
    AppendFormBooking(QStringLiteral("Erika Muster"), QStringLiteral("Brücke"));
    F.resize(1000, 700);
    F.show();
    QCoreApplication::processEvents();
    TJXSBPanels& P = *F.StatusBar1->Panels();
    ASSERT_EQ(P.Count(), 5);
    // Panel 1 takes the bar's width less 200. The other four need 2 + 54 + 140 + 2 = 198, so on a
    // bar 1000 wide it gets 800 and 2 pixels stay over.
    const struct { int Width; TJXSBPanelBevel Bevel; TAlignment Alignment; const char* Text; } Erwartet[] = {
        {2, pbNone, taLeftJustify, ""},
        {F.StatusBar1->width() - 200, pbLowered, taLeftJustify, ""},
        {54, pbLowered, taCenter, "Benutzer"},
        {140, pbLowered, taLeftJustify, "anna"},
        {2, pbNone, taLeftJustify, ""}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(P[i]->Style(), psText);
        EXPECT_EQ(P[i]->Width(), Erwartet[i].Width);
        EXPECT_EQ(P[i]->Bevel(), Erwartet[i].Bevel);
        EXPECT_EQ(P[i]->TextAlignment(), Erwartet[i].Alignment);
        EXPECT_EQ(P[i]->Text(), QString::fromUtf8(Erwartet[i].Text));
    }
    F.resize(1200, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(F.StatusBar1->width(), 1200);
    EXPECT_EQ(P[1]->Width(), 1000);
    // The session's status text and user land in panels 1 and 3.
    F.Sitzung->Anzeige.StatusPanel1 = QStringLiteral("Speichert die Planung");
    F.Sitzung->Anzeige.StatusPanel3 = QStringLiteral("BERT");
    // Anwenden carries the session's display state to the widgets, so it has to follow the two
    // assignments before the panels are read.
    F.Anwenden();
    EXPECT_EQ(P[1]->Text(), QStringLiteral("Speichert die Planung"));
    EXPECT_EQ(P[3]->Text(), QStringLiteral("BERT"));
    const QImage Bar = RenderCheck::Render(*F.StatusBar1);
    const QString Path = RenderCheck::SaveForReview(Bar, QStringLiteral("plan_screen_status_line"));
    EXPECT_TRUE(QFileInfo::exists(Path)) << Path.toStdString();
}

// The status line's menu is the only way to log out: it offers the logout
// while someone is logged in, then the login.
TEST_F(PlanScreenTest, TheStatusMenuLogsTheUserOutAndThenOffersTheLogin)
{
    TfrmGzs& F = CreateForm();
    F.show();
    CurrentUser = QStringLiteral("BERT");
    // The user name is kept twice, in CurrentUser and in the panel's text, so both are set here
    // and both must be empty after the logout.
    F.Sitzung->Anzeige.StatusPanel3 = CurrentUser;
    F.Anwenden();
    auto Oeffnen = [&] {
        // The event is sent straight to the bar, and the menu must already be visible when
        // sendEvent returns, so it has to open without blocking. Hidden actions are left out of
        // the list, since login and logout share the menu.
        QContextMenuEvent Klick(QContextMenuEvent::Mouse, QPoint(300, 5), F.StatusBar1->mapToGlobal(QPoint(300, 5)));
        QCoreApplication::sendEvent(F.StatusBar1, &Klick);
        EXPECT_TRUE(F.puStatus->isVisible());
        QStringList Sichtbar;
        for (QAction* A : F.puStatus->actions())
            if (A->isVisible())
                Sichtbar << A->text();
        return Sichtbar;
    };
    ASSERT_EQ(Oeffnen(), QStringList{QStringLiteral("Benutzer &abmelden")});
    for (QAction* A : F.puStatus->actions())
        if (A->isVisible())
            A->trigger();
    F.puStatus->close();
    EXPECT_TRUE(CurrentUser.isEmpty());
    EXPECT_TRUE(F.StatusBar1->Panels()->Items(3)->Text().isEmpty());
    EXPECT_EQ(Oeffnen(), QStringList{QStringLiteral("Benutzer &anmelden")});
    F.puStatus->close();
}

// No maker is registered in this test, so Erzeugen uses those the session already has. The dialogs
// are built and identified by the type of their widget but not run, and the unique_ptrs free them
// at the end of the test.
TEST_F(PlanScreenTest, TheFactoryMakesTheRealWindowsOfTheSettingsDialog)
{
    TfrmGzs& F = CreateForm();
    const std::unique_ptr<TPlanDialog> Parameter = F.Sitzung->Dialoge.Erzeugen(QStringLiteral("TfrmParameter"));
    EXPECT_NE(dynamic_cast<TfrmParameter*>(Parameter->Widget()), nullptr);
    const std::unique_ptr<TPlanDialog> Behandler = F.Sitzung->Dialoge.Erzeugen(QStringLiteral("TdlgBehandler"));
    EXPECT_NE(dynamic_cast<TdlgBehandler*>(Behandler->Widget()), nullptr);
}
