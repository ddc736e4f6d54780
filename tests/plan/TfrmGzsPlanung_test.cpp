// The controls of the tab "Planung" around the chart, driven on the real form:
// the jaw plans beside or under the chart, the buttons under the chart, the
// kind of work, the treating dentist, the laboratory addresses and the
// automatic statutory reference.
#include "tests/programsupport/PlanScreenFixture.h"

#include "lib/jximports/system/MessageDlg.h"
#include "core/TSettings.h"
#include "costing/Preisspiegel.h"
#include "lib/jximports/controls/JXStatusBar.h"
#include "lib/kalvorutil/controls/JXButtonBar.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/TdlgBuchungSuchen.h"
#include "plan/TfrmGzs.h"
#include "tests/support/CaptionCheck.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTimer>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Runs the plan form at given window sizes and checks where its controls lie, what they show and
// what their clicks do to the session. A test usually gets the form from Zeigen, adds a booking
// with AppendFormBooking and calls Anwenden, which carries the session's state to the controls.
// Positions are compared in form coordinates through InFormular, and grid contents as text through
// Zeilen. Windows that a click would open are either registered with the session's Dialoge
// beforehand or closed by a timer, since a modal window would otherwise hold the test.
class PlanPlanungTest : public PlanScreenTest {
protected:
    // Creates the form on the first call and only resizes it on later ones, so a test can go from
    // wide to narrow with the same booking. The returned reference is good until Form is reset.
    TfrmGzs& Zeigen(int Breite, int Hoehe)
    {
        TfrmGzs& F = Form ? *Form : CreateForm();
        F.resize(Breite, Hoehe);
        F.show();
        QCoreApplication::processEvents();
        return F;
    }

    // The rows a grid shows, as "tooth:symbol name".
    static QStringList Zeilen(const TDBGrid& Gitter)
    {
        // Reads the grid's model, not the plan table, so a row counts only once it has reached the
        // grid. Columns 0, 1 and 2 of a crown on tooth 16 give "16:10 Vollgusskrone (Kasse)".
        QStringList Text;
        const QAbstractItemModel& M = Gitter.Model();
        for (int R = 0; R < M.rowCount(); ++R)
            Text << M.index(R, 0).data().toString() + QLatin1Char(':') + M.index(R, 1).data().toString() +
                        QLatin1Char(' ') + M.index(R, 2).data().toString();
        return Text;
    }

    // Widgets with different parents can only be compared in one coordinate system. W must lie
    // inside F, as mapTo requires an ancestor.
    static QRect InFormular(const QWidget& F, const QWidget& W) { return QRect(W.mapTo(&F, QPoint(0, 0)), W.size()); }
};

TEST_F(PlanPlanungTest, TheJawPlansStandBesideTheChartOnWideScreensAndUnderItOnNarrowOnes)
{
    TfrmGzs& F = Zeigen(1600, 1000);
    AppendFormBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"));
    F.Sitzung->PlanGitterSetzen();
    // A crown and a missing tooth of the catalogue, and a record whose
    // jumbo the catalogue does not hold.
    AddPlan(16, 10, 101);
    AddPlan(46, -2, 2);
    AddPlan(47, 10);
    F.Anwenden();
    QCoreApplication::processEvents();

    // Each new plan record reaches both grids without a reopen.
    EXPECT_EQ(Zeilen(*F.grdPlanungOK1), QStringList(QStringLiteral("16:10 Vollgusskrone (Kasse)")));
    EXPECT_EQ(Zeilen(*F.grdPlanungUK1), QStringList({QStringLiteral("46:-2 Fehlender Zahn (Kasse)"),
                                                     QStringLiteral("47:10 [10:] - nicht gefunden !")}));

    const QRect Schema = InFormular(F, *F.ZahnSchemaPhoto);
    const QRect Kopf = InFormular(F, *F.Panel1);
    const QRect Daneben = InFormular(F, *F.Panel20);
    EXPECT_TRUE(F.Panel20->isVisible());
    EXPECT_FALSE(F.Panel8->isVisible());
    EXPECT_EQ(Daneben.left(), Kopf.left());
    EXPECT_GE(Daneben.left(), Schema.right());
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first free row and +
    // 8 the gap below the header.
    EXPECT_EQ(Daneben.top(), Kopf.bottom() + 1 + 8);
    // The upper grid takes (height - 4) / 2.
    EXPECT_EQ(F.grdPlanungOK1->height(), (F.Panel20->height() - 4) / 2);
    EXPECT_EQ(F.grdPlanungUK1->geometry().bottom(), F.Panel20->height() - 1);
    EXPECT_GT(F.grdPlanungUK1->height(), 100);

    // The price mirror lies over the lower jaw's grid beside the chart.
    F.btnPreisspiegel->click();
    ASSERT_TRUE(frmPreisspiegel);
    const QRect UK = InFormular(F, *F.grdPlanungUK1);
    // The price mirror is a window of its own with screen coordinates, so the grid's corner is
    // mapped to the screen before comparing.
    EXPECT_EQ(frmPreisspiegel->geometry(), QRect(F.mapToGlobal(UK.topLeft()), UK.size()));

    Zeigen(1000, 700);
    // Stops here if the form refuses the smaller width, because the layout checks below would then
    // judge the wide arrangement.
    ASSERT_EQ(F.width(), 1000);
    EXPECT_FALSE(F.Panel20->isVisible());
    ASSERT_TRUE(F.Panel8->isVisible());
    const QRect Unten = InFormular(F, *F.Panel8);
    const QRect KleinesSchema = InFormular(F, *F.ZahnSchemaPhoto);
    EXPECT_EQ(KleinesSchema.size(), QSize(368, 363));
    EXPECT_EQ(Unten.top(), KleinesSchema.bottom() + 1);
    EXPECT_EQ(Unten.left(), KleinesSchema.left());
    // Under the chart the upper grid takes plain half the height, with no gap taken off as in the
    // wide layout.
    EXPECT_EQ(F.grdPlanungOK->height(), F.Panel8->height() / 2);
    EXPECT_EQ(Zeilen(*F.grdPlanungOK), Zeilen(*F.grdPlanungOK1));
    ExpectNothingAsked();
}

TEST_F(PlanPlanungTest, UndoEditAndHkpParametersLieSideBySideTwoPixelsUnderTheChartAndCoverNoToolbarButton)
{
    // Set before Zeigen creates the form, so the form already starts with the automatic reference
    // switched on.
    SetParam(H->tblParam2, "KPREFAuto", 1);
    TfrmGzs& F = Zeigen(1600, 1000);
    AppendFormBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"));
    F.Anwenden();
    const QRect Schema = InFormular(F, *F.ZahnSchemaPhoto);
    ASSERT_EQ(Schema.size(), QSize(848, 858));
    // Stays null until the first control has been measured, which makes that one line up with the
    // chart's left edge.
    QRect Vorher;
    // The order is the order on screen, since each control is measured against the one before. If
    // a button ends at pixel 59, the next must start at 60, but chbRendered at 62.
    for (QWidget* W : std::initializer_list<QWidget*>{F.btnUndo, F.btnBearbeiten, F.btnHKPParam, F.chbRendered}) {
        SCOPED_TRACE(W->objectName().toStdString());
        const QRect R = InFormular(F, *W);
        EXPECT_TRUE(W->isVisible());
        EXPECT_EQ(R.top(), Schema.bottom() + 1 + 2);
        EXPECT_EQ(R.left(), Vorher.isNull() ? Schema.left() : Vorher.right() + 1 + (W == F.chbRendered ? 2 : 0));
        Vorher = R;
    }
    EXPECT_TRUE(F.chbKPREF->isVisible());
    EXPECT_EQ(InFormular(F, *F.chbKPREF).left(), Schema.left());
    EXPECT_GT(InFormular(F, *F.chbKPREF).top(), InFormular(F, *F.btnUndo).bottom());

    // The undo button shows its picture and hint and is enabled only with
    // something to take back; "Drucken" stays uncovered and clickable.
    EXPECT_FALSE(F.btnUndo->icon().isNull());
    EXPECT_EQ(F.btnUndo->toolTip(), QStringLiteral("Letzte Änderung in der Planung rückgänging machen"));
    EXPECT_FALSE(F.btnUndo->isEnabled());
    const QRect Drucken = InFormular(F, *F.btnDrucken);
    // childAt returns the topmost visible child at a point, so a control lying over the print
    // button would be returned instead of it.
    EXPECT_EQ(F.childAt(Drucken.center()), F.btnDrucken);
    for (QWidget* W : std::initializer_list<QWidget*>{F.btnUndo, F.btnBearbeiten, F.btnHKPParam})
        EXPECT_FALSE(InFormular(F, *W).intersects(Drucken)) << W->objectName().toStdString();

    // Narrow screens have no room under the chart.
    Zeigen(1000, 700);
    for (QWidget* W :
         std::initializer_list<QWidget*>{F.btnUndo, F.btnBearbeiten, F.btnHKPParam, F.chbRendered, F.chbKPREF})
        EXPECT_FALSE(W->isVisible()) << W->objectName().toStdString();
}

// Maximised on the screens practices use, the chart takes the largest size
// that leaves the header, the level box and the findings bars beside it
// uncovered, and every caption under it whole.
TEST_F(PlanPlanungTest, OnCommonScreensTheChartLeavesTheHeaderUncovered)
{
    // Breite and Hoehe are the size given to the form, a little lower than the screen in the name:
    // 990 rows on the screen with 1024.
    struct Fall {
        const char* Name;
        int Breite, Hoehe;
        QSize Schema;
    };
    // The chart comes in fixed sizes rather than growing with the window: at 1600 it is no larger
    // than at 1440.
    const Fall Faelle[] = {
        {"1280 x 1024", 1280, 990, {592, 594}},
        {"1024 x 768", 1024, 740, {368, 363}},
        {"1440 x 1050", 1440, 1010, {848, 858}},
        {"1600 x 1200", 1600, 1160, {848, 858}},
    };
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        // All cases share one form, so the chart also has to shrink from the first case to the
        // second and grow again for the third.
        TfrmGzs& F = Zeigen(C.Breite, C.Hoehe);
        ASSERT_EQ(F.width(), C.Breite);
        const QRect Schema = InFormular(F, *F.ZahnSchemaPhoto);
        EXPECT_EQ(Schema.size(), C.Schema);
        for (QWidget* W : std::initializer_list<QWidget*>{F.Panel1, F.cbPlanungNr, F.edPatientenName, F.tbBefund1,
                                                          F.tbBefund2, F.btnUndo, F.btnBearbeiten, F.chbRendered}) {
            SCOPED_TRACE(W->objectName().toStdString());
            EXPECT_TRUE(W->isVisible());
            const QRect R = InFormular(F, *W);
            EXPECT_TRUE(F.rect().contains(R));
            // Controls placed directly in pnlSchema share that panel with the chart and are left
            // out of this check; the others must not touch the chart.
            if (W->parentWidget() != F.pnlSchema) {
                EXPECT_FALSE(R.intersects(Schema));
            }
            // A panel or an edit with a button may have a child at its centre, and then that child
            // is the expected hit. Without one, the control itself must be on top.
            EXPECT_EQ(F.childAt(R.center()), W->childAt(W->rect().center()) ? W->childAt(W->rect().center()) : W);
        }
        const QStringList Abgeschnitten = CaptionCheck::AbgeschnitteneTexte(F);
        EXPECT_TRUE(Abgeschnitten.isEmpty()) << Abgeschnitten.join(QLatin1Char('\n')).toStdString();
    }
    ExpectNothingAsked();
}

TEST_F(PlanPlanungTest, TheKindOfWorkButtonOpensTheTypicalWorksWithReferencePictures)
{
    TfrmGzs& F = Zeigen(1600, 1000);
    AppendFormBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"));
    // No mode has the value -1 here, so a dialog that never opened cannot pass for one that did.
    int Modus = -1;
    QString Titel;
    // The session asks for its dialogs by name. This entry hands it the real search dialog, but
    // instead of showing it runs the callback, which notes mode and title and answers with cancel.
    F.Sitzung->Dialoge.Registrieren(QStringLiteral("TdlgBuchungSuchen"), [&] {
        return std::make_unique<TFensterDialog<TdlgBuchungSuchen>>(std::make_unique<TdlgBuchungSuchen>(&F),
                                                                   [&](TdlgBuchungSuchen& D) {
                                                                       Modus = D.TypischModus;
                                                                       Titel = D.windowTitle();
                                                                       return mrCancel;
                                                                   });
    });
    EXPECT_EQ(F.luArbeitsart->text(), QStringLiteral("Krone"));
    EXPECT_TRUE(F.luArbeitsart->isVisible());
    F.luArbeitsart->Button()->Click();
    EXPECT_EQ(F.Sitzung->Dialoge.Aufrufe, QStringList(QStringLiteral("TdlgBuchungSuchen")));
    EXPECT_EQ(Modus, 1);
    EXPECT_TRUE(Titel.endsWith(QStringLiteral("Arbeitsart mit Referenz-Bildern"))) << Titel.toStdString();
    // The tab "Wahlleistungen" asks for the optional services instead.
    F.PageControl1->setCurrentIndex(int(TPlanSeite::tshWahlleistungen));
    EXPECT_EQ(Modus, 2);
    EXPECT_EQ(F.PageControl1->currentIndex(), int(TPlanSeite::tshZahnschemaPhoto));
}

TEST_F(PlanPlanungTest, TheTreatingDentistIsChosenOnlyInAJointPractice)
{
    const struct {
        const char* Name;
        int Gemeinschaftspraxis;
        bool Sichtbar;
    } Faelle[] = {{"single practice", 0, false}, {"joint practice", 1, true}};
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Name);
        // The form is dropped before the parameter changes and built anew after it, so each case
        // starts with its own setting.
        Form.reset();
        SetParam(H->tblParam2, "Gemeinschaftspraxis", Fall.Gemeinschaftspraxis);
        TfrmGzs& F = CreateForm();
        TTable& Behandler = F.Sitzung->tblBehandler;
        for (auto [Nummer, Name] : {std::pair{"T91", "Dr. Weiß"}, std::pair{"T92", "Dr. Berg"}})
            if (!Behandler.Locate(QStringLiteral("NummerBehandler"), QLatin1String(Nummer), {})) {
                Behandler.Append();
                Behandler.FieldByName(QStringLiteral("NummerBehandler")).SetAsString(QLatin1String(Nummer));
                Behandler.FieldByName(QStringLiteral("Name")).SetAsString(QString::fromUtf8(Name));
                Behandler.Post();
            }
        Zeigen(1600, 1000);
        AppendFormBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"));
        F.Anwenden();
        EXPECT_EQ(F.luBehandler->isVisible(), Fall.Sichtbar);
        EXPECT_EQ(F.lblBehandler->isVisible(), Fall.Sichtbar);
        if (!Fall.Sichtbar)
            continue;
        EXPECT_EQ(F.lblBehandler->text(), QStringLiteral("Behandler"));
        ASSERT_GE(F.luBehandler->count(), 2);
        // Takes the present state as the stored one. PlanUngespeichert below can then only become
        // true through the choice of the dentist.
        F.Sitzung->StandMerken();
        const int Index = F.luBehandler->findText(QStringLiteral("Dr. Berg"));
        ASSERT_GE(Index, 0);
        // Only the signal is sent and the current item is not set, so the text checked at the end
        // must have been put there by the form from the booking.
        emit F.luBehandler->activated(Index);
        EXPECT_EQ(F.Sitzung->tblBuchung.FieldByName(QStringLiteral("BehandlerNr")).AsString(), QStringLiteral("T92"));
        EXPECT_TRUE(F.Sitzung->PlanUngespeichert());
        EXPECT_EQ(F.luBehandler->currentText(), QStringLiteral("Dr. Berg"));
    }
}

TEST_F(PlanPlanungTest, TheAutomaticStatutoryReferenceBoxFollowsTheLevelAndTheUsersClick)
{
    SetParam(H->tblParam2, "KPREFAuto", 1);
    TfrmGzs& F = Zeigen(1600, 1000);
    AppendFormBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"));
    TPlanSitzung& S = *F.Sitzung;
    S.tblBuchung.Edit();
    S.tblBuchung.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(2);
    S.tblBuchung.Post();
    S.PlanGitterSetzen();
    F.Anwenden();
    ASSERT_TRUE(F.chbKPREF->isVisible());
    EXPECT_EQ(F.chbKPREF->text(), QStringLiteral("Kassenreferenz automatisch ableiten"));
    EXPECT_TRUE(F.chbKPREF->isChecked());
    // The user switches it off: placing then adds no statutory reference.
    F.chbKPREF->click();
    // The click must reach the session's own state. Anwenden then shows that state again, and
    // would switch the box back on if the click had changed only the control.
    EXPECT_FALSE(S.Anzeige.chbKPREF.Checked);
    F.Anwenden();
    EXPECT_FALSE(F.chbKPREF->isChecked());
    F.chbKPREF->click();
    EXPECT_TRUE(S.Anzeige.chbKPREF.Checked);
}

TEST_F(PlanPlanungTest, TheLaboratoryAddressesButtonOpensTheirWindowAndRefillsTheLaboratories)
{
    TfrmGzs& F = Zeigen(1600, 1000);
    AppendFormBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"));
    ASSERT_TRUE(F.btnLaborBearbeiten->isVisible());
    EXPECT_EQ(F.btnLaborBearbeiten->toolTip(), QStringLiteral("Laboradressen bearbeiten"));
    // Registered before the click, so that the session gets a scripted OK in place of the real
    // address window.
    F.Sitzung->Dialoge.Registrieren(QStringLiteral("TLaborFrm"), [] { return std::make_unique<TSkriptDialog>(mrOk); });
    F.btnLaborBearbeiten->click();
    EXPECT_EQ(F.Sitzung->Dialoge.Aufrufe, QStringList(QStringLiteral("TLaborFrm")));
    EXPECT_TRUE(F.isVisible());
    EXPECT_GE(F.luLabor->count(), 1);
}

}  // namespace

namespace {

using CaptionCheck::AbgeschnitteneTexte;

TEST_F(PlanPlanungTest, TheCostedPlanAt1600x1000ShowsItsJawPlansAmountsAndEveryCaptionWhole)
{
    TfrmGzs& F = Zeigen(1600, 1000);
    AppendFormBooking(QStringLiteral("Muster, Erika"), QStringLiteral("Krone"));
    F.Aktivieren();
    TPlanSitzung& S = *F.Sitzung;
    // The statutory plan, chosen from the level list: the header shows its amounts.
    F.cbPlanungNr->showPopup();
    // The plan is found by its text, so the test does not depend on its place in the list. Setting
    // the index and sending activated together stand for the user's pick.
    const int Regelversorgung = F.cbPlanungNr->findText(QStringLiteral("Regelversorgung"));
    ASSERT_GE(Regelversorgung, 0);
    F.cbPlanungNr->hidePopup();
    F.cbPlanungNr->setCurrentIndex(Regelversorgung);
    emit F.cbPlanungNr->activated(Regelversorgung);
    S.PlanGitterSetzen();
    // Windows the placement and the costing open are answered at once.
    S.Dialoge.Registrieren(QStringLiteral("TdlgJumboAuswahl"), [] { return std::make_unique<TSkriptDialog>(mrOk); });
    // A modal dialog runs its own event loop, in which this timer keeps firing. Every 5 ms it
    // rejects any other visible dialog, so the clicks below return without a user.
    QTimer Schliessen;
    QObject::connect(&Schliessen, &QTimer::timeout, [&F] {
        for (QWidget* W : QApplication::topLevelWidgets())
            if (W != &F && W->isVisible())
                if (auto* D = qobject_cast<QDialog*>(W))
                    D->reject();
    });
    Schliessen.start(5);
    // The group bar before a group is chosen.
    F.Anwenden();
    QCoreApplication::processEvents();
    // The captions are checked twice, here with the groups still to choose from and at the end
    // with the costed plan, because the bars and fields show different texts.
    const QStringList Gruppen = AbgeschnitteneTexte(F);
    EXPECT_TRUE(Gruppen.isEmpty()) << Gruppen.join(QLatin1Char('\n')).toStdString();
    RenderCheck::SaveForReview(F.grab().toImage(), QStringLiteral("plan_screen_1600x1000_groups"));
    // A crown on 16 as the user places it: group, symbol, tooth.
    F.tbGruppePhoto->GetBtn(0)->Click();
    F.Anwenden();
    ASSERT_TRUE(F.tbJumboPhoto->GetBtn(0));
    F.tbJumboPhoto->GetBtn(0)->Click();
    // The tooth is allowed by hand and the chart's click handler called directly, so no mouse
    // position on the chart is needed.
    S.ZahnSchemaPhoto().SetZahnAllowed(16, true);
    S.ZahnSchemaZahnClick(nullptr, 16, {});
    F.Anwenden();
    // Without a placed crown there would be nothing to cost, and the amounts checked below would
    // say nothing.
    ASSERT_EQ(Zeilen(*F.grdPlanungOK1).size(), 1);
    F.btnSumme->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(S.Anzeige.btnSumme.RoteSchrift);
    EXPECT_FALSE(F.edLabor->text().isEmpty());
    EXPECT_FALSE(F.edPatient->text().isEmpty());
    EXPECT_TRUE(F.gbBetraege->isVisible());
    EXPECT_TRUE(F.edLabor->isVisible());

    const QImage Bild = F.grab().toImage();
    const QString Pfad = RenderCheck::SaveForReview(Bild, QStringLiteral("plan_screen_1600x1000_costed"));
    EXPECT_TRUE(QFileInfo::exists(Pfad)) << Pfad.toStdString();
    const QStringList Abgeschnitten = AbgeschnitteneTexte(F);
    EXPECT_TRUE(Abgeschnitten.isEmpty()) << Abgeschnitten.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

namespace {

TEST_F(PlanPlanungTest, MinimisingThePlanScreenTakesAShownHostWindowAlongAndBringsItBack)
{
    TfrmGzs& F = Zeigen(1280, 960);
    // The host's own start has run; showing it starts nothing.
    H->Activated = true;
    H->show();
    F.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(H->isVisible());
    F.showNormal();
    QCoreApplication::processEvents();
    EXPECT_TRUE(H->isVisible());
    EXPECT_TRUE(F.isVisible());
    // A host the start kept hidden stays hidden.
    H->hide();
    F.showMinimized();
    F.showNormal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(H->isVisible());
}

}  // namespace

namespace {

TEST_F(PlanPlanungTest, TheToothMenusSaveAsOptionalServiceMakesTheBookingATypicalWork)
{
    TfrmGzs& F = Zeigen(1600, 1000);
    const int Nummer = AppendFormBooking(QStringLiteral("Muster, Erika"), QStringLiteral("Teleskopbrücke"));
    QAction* Speichern = nullptr;
    // The comparison includes the "&" that marks the shortcut letter, so changing the shortcut
    // also means changing this text.
    for (QAction* A : F.puZahn->actions())
        if (A->text() == QStringLiteral("Als \"&Wahlleistung\" speichern"))
            Speichern = A;
    ASSERT_TRUE(Speichern);
    // The menu brings its items up to date when it is about to show. Sending the signal alone does
    // that without opening a popup.
    emit F.puZahn->aboutToShow();
    ASSERT_TRUE(Speichern->isVisible());
    ASSERT_TRUE(Speichern->isEnabled());
    Speichern->trigger();
    TTable& B = F.Sitzung->tblBuchung;
    // The booking is looked up again by its number, so the check does not depend on which record
    // saving left current.
    ASSERT_TRUE(B.FindKey({Nummer}));
    EXPECT_EQ(B.FieldByName(QStringLiteral("TypischeArbeit")).AsInteger(), 1);
    EXPECT_FALSE(F.Sitzung->PlanUngespeichert());
    // A typical work offers the item no more.
    emit F.puZahn->aboutToShow();
    EXPECT_FALSE(Speichern->isVisible());
}

}  // namespace

namespace {

// The display options of the tooth menu used to be plain items: the user
// never saw whether findings or attachments were drawn.
TEST_F(PlanPlanungTest, TheToothMenusDisplayOptionsShowTheirStateAsACheckMarkThatFollowsTheClick)
{
    TfrmGzs& F = Zeigen(1600, 1000);
    AppendFormBooking(QStringLiteral("Muster, Erika"), QStringLiteral("Krone"));
    F.Aktivieren();
    auto Punkt = [&F](const char* Text) {
        for (QAction* A : F.puZahn->actions())
            if (A->text() == QString::fromUtf8(Text))
                return A;
        // ADD_FAILURE only records the missing text and goes on, so the caller must still check
        // for null. The cast gives both returns the same type, which the lambda needs.
        ADD_FAILURE() << Text;
        return static_cast<QAction*>(nullptr);
    };
    const struct {
        const char* Text;
        // A function rather than a stored value, because the state is read both before and after
        // the click.
        std::function<bool()> Stand;
    } Optionen[] = {
        {"Befund auf &Planung anzeigen", [] { return Settings.BefundAufPlanungAnzeigen; }},
        // Checked while attachments are drawn.
        {"&Konstruktionszeichnung für Laborauftrag", [&F] { return !F.Sitzung->GeschiebeAusblenden; }},
    };
    for (const auto& O : Optionen) {
        SCOPED_TRACE(O.Text);
        emit F.puZahn->aboutToShow();
        QAction* A = Punkt(O.Text);
        ASSERT_TRUE(A);
        ASSERT_TRUE(A->isCheckable());
        // The starting state is read, not assumed; the test only requires that one click turns it
        // round and that the check mark agrees both times.
        const bool Vorher = O.Stand();
        EXPECT_EQ(A->isChecked(), Vorher);
        A->trigger();
        emit F.puZahn->aboutToShow();
        EXPECT_EQ(O.Stand(), !Vorher);
        EXPECT_EQ(A->isChecked(), !Vorher);
    }
}

}  // namespace

namespace {

// On a desktop the chart was once seen with roots only behind an open
// window; the print choice is the window most often opened over it.
TEST_F(PlanPlanungTest, TheChartKeepsItsCrownsWhileThePrintChoiceIsOpenOverIt)
{
    TfrmGzs& F = Zeigen(1600, 1000);
    AppendFormBooking(QStringLiteral("Muster, Erika"), QStringLiteral("Krone"));
    F.Aktivieren();
    QCoreApplication::processEvents();
    // Taken before the crown is placed. If the later picture were the same, the crown would not be
    // visible at all, and comparing pictures would prove nothing.
    const QImage OhneKrone = F.ZahnSchemaPhoto->grab().toImage();
    AddPlan(16, 10, 101);
    F.Sitzung->ZahnschemaNeuZeichnen();
    F.Anwenden();
    QCoreApplication::processEvents();
    const QImage Vorher = F.ZahnSchemaPhoto->grab().toImage();
    ASSERT_FALSE(Vorher == OhneKrone);
    QImage Waehrend;
    QStringList Fenster;
    // Has to be started before the click: the click does not return while the print choice is
    // open, and this function runs inside that window's event loop.
    QTimer::singleShot(100, [&] {
        QCoreApplication::processEvents();
        Waehrend = F.ZahnSchemaPhoto->grab().toImage();
        for (QWidget* W : QApplication::topLevelWidgets())
            if (W != &F && W->isVisible())
                if (auto* D = qobject_cast<QDialog*>(W)) {
                    Fenster << QString::fromLatin1(D->metaObject()->className());
                    // Closing the window lets the click below return; the picture of the chart has
                    // been taken by then.
                    D->reject();
                }
    });
    F.btnDrucken->click();
    // At least one window name proves that the picture was taken with a dialog open over the form.
    EXPECT_FALSE(Fenster.isEmpty());
    EXPECT_TRUE(Waehrend == Vorher) << Fenster.join(QLatin1Char(' ')).toStdString();
    // The chart is compared once more after closing, so a repaint that loses the crown only then
    // is noticed as well.
    const QImage Danach = F.ZahnSchemaPhoto->grab().toImage();
    EXPECT_TRUE(Danach == Vorher);
}

}  // namespace
