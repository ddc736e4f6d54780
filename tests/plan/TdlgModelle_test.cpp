// The model and articulator dialog on the demonstration catalogue, and the
// bars as the plan screen shows them.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/controls/JXButtonBar.h"
#include "plan/TdlgModelle.h"
#include "plan/TfrmGzs.h"
#include "tests/support/MsgScript.h"
#include "tests/support/QtPrint.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

// Each test gets an open host, a session with one booking at level 2 and a dialog on that session.
// The dialog and the tests share the catalogue tables in GzsDB, so selecting a symbol or a cost
// bearer there is what the dialog works with.
class ModelDialogTest : public PlanSessionTest {
protected:
    int Buchung = 0;
    std::unique_ptr<TdlgModelle> D;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        OpenHost();
        Settings.DatenPfad = DataDir();
        Settings.MehrLaborModus = false;
        CreateSession();
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"), 0, 2);
        D = std::make_unique<TdlgModelle>(*Session);
    }
    void TearDown() override
    {
        // The dialog was built on the session, so it has to go before the base class takes the
        // session down.
        D.reset();
        PlanSessionTest::TearDown();
    }
    // The listed records as "jaw:quantity:name".
    QStringList Liste()
    {
        // The quantity is read as displayed text: 3 becomes "3,00", and a record without a
        // quantity leaves the place between the colons empty. The walk ends behind the last
        // record, so a test that needs the first one goes there itself.
        QStringList L;
        TTable& T = D->tblPlanung;
        for (T.First(); !T.Eof(); T.Next())
            L << T.FieldByName(QStringLiteral("ZahnNr")).AsString() + QLatin1Char(':') +
                     T.FieldByName(QStringLiteral("Anzahl")).DisplayText() + QLatin1Char(':') +
                     T.FieldByName(QStringLiteral("Bezeichnung")).AsString();
        return L;
    }
    QStringList Jumbos()
    {
        // Reads the shared catalogue table under whatever index, range and master link it has at
        // the moment. That is how the tests see what the search has narrowed.
        QStringList L;
        TTable& J = GzsDB->tblJumbo;
        for (J.First(); !J.Eof(); J.Next())
            L << J.FieldByName(QStringLiteral("Bezeichnung")).AsString();
        return L;
    }
};

TEST_F(ModelDialogTest, BothJawBoxesWriteOneRecordEachWithTheQuantityAndTheCurrentCostBearers)
{
    // Group 21, symbol -7 and jumbo 8. The same three numbers are looked for in the written
    // records further down.
    WaehleSymbol(21, -7, 8);
    // Cost bearer 1 for the laboratory and 3 for the practice: two different values, so that
    // swapped fields would be noticed in the records.
    ASSERT_TRUE(GzsDB->tblKoTr.Locate(QStringLiteral("Counter"), 1, {}));
    ASSERT_TRUE(GzsDB->tblKoTrPraxis.Locate(QStringLiteral("Counter"), 3, {}));
    D->Vorbelegen(-7, false);
    EXPECT_TRUE(D->chbOK->isChecked());
    EXPECT_FALSE(D->chbUK->isChecked());
    D->Vorbereiten(-7);
    EXPECT_EQ(D->windowTitle(), QStringLiteral("Modell/Artikulator - Auswahl"));
    EXPECT_EQ(D->Label1->text(), QStringLiteral("Bitte wählen Sie den Artikulator:"));
    EXPECT_FALSE(D->edSuche->isVisibleTo(D.get()));
    EXPECT_EQ(D->edMenge->value(), 1);
    D->chbUK->setChecked(true);
    D->edMenge->setValue(3);
    D->btnHinzufuegenClick();
    // The jaws are stored in the tooth field, 1 for the upper and -1 for the lower. Sorted by it,
    // "UK" comes before "OK".
    EXPECT_EQ(Liste(), QStringList({"UK:3,00:Artikulator (privat)", "OK:3,00:Artikulator (privat)"}));

    // The same jumbo again changes the records instead of adding more.
    D->edMenge->setValue(2);
    D->btnHinzufuegenClick();
    ASSERT_EQ(Liste().size(), 2);

    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSPlanung.db"));
    // FindKey takes its values in the order of these index fields, so the key below reads booking,
    // level, jaw, symbol, jumbo.
    T.SetIndexFieldNames(QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo"));
    T.Open();
    for (int Kiefer : {1, -1}) {
        SCOPED_TRACE(Kiefer);
        ASSERT_TRUE(T.FindKey({Buchung, 2, Kiefer, -7, 8}));
        EXPECT_EQ(T.FieldByName(QStringLiteral("Gruppe")).AsInteger(), 21);
        EXPECT_EQ(T.FieldByName(QStringLiteral("Anzahl")).AsFloat(), 2.0);
        EXPECT_EQ(T.FieldByName(QStringLiteral("KoTr")).AsInteger(), 1);
        EXPECT_EQ(T.FieldByName(QStringLiteral("KoTrPraxis")).AsInteger(), 3);
    }
    // Counts the whole table. Together with the two keys found it rules out a further record
    // written by the second click.
    EXPECT_EQ(T.RecordCount(), 2);
}

TEST_F(ModelDialogTest, TheListNamesMissingJumbosAndDeletingBeepsOnAnEmptyList)
{
    WaehleSymbol(21, -7, 7);
    D->Vorbereiten(-7);
    // Nothing has been written yet, so the button finds no record and only beeps.
    D->btnLoeschenClick();
    ExpectBeep(TBeepKind::Warning);

    // Only the first two rows belong to the dialog, with level 2 and symbol -7. The third has
    // another symbol and the fourth another level; these two must outlast "Leeren". Jumbo 77 is
    // not in the catalogue and tests the substitute name.
    PlanSaetzeEinfuegen(Buchung, {{2, 1, -7, 7, 21}, {2, -1, -7, 77, 21}, {2, 1, -4, 4, 21}, {1, 1, -7, 7, 21}});
    D->tblPlanung.Refresh();
    EXPECT_EQ(Liste(), QStringList({"UK::[77] - nicht gefunden !", "OK::Artikulator (Kasse)"}));
    // Building the list left the table at its end. The deletion takes the current record, so the
    // table is put on the "UK" row first.
    D->tblPlanung.First();
    D->btnLoeschenClick();
    EXPECT_EQ(Liste(), QStringList({"OK::Artikulator (Kasse)"}));
    D->btnLeerenClick();
    EXPECT_TRUE(Liste().isEmpty());
    // Other symbols and levels keep their records.
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSPlanung.db"));
    T.Open();
    EXPECT_EQ(T.RecordCount(), 2);
}

TEST_F(ModelDialogTest, TheRepairSearchNarrowsTheJumbosByTheirNamesStartAndTheCloseRestoresTheTable)
{
    {
        // A table object of its own adds the jumbo and is closed at the end of the block. The
        // shared table is already open and needs the Refresh to show the row.
        TTable J;
        J.SetDatabaseName(QStringLiteral("VozevaRaved"));
        J.SetTableName(QStringLiteral("GZSJumbo.DB"));
        J.Open();
        J.Append();
        J.FieldByName(QStringLiteral("Counter")).SetAsInteger(9);
        J.FieldByName(QStringLiteral("JumSym")).SetAsInteger(-4);
        J.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Situationsmodelle (~Sonder)"));
        J.Post();
        GzsDB->tblJumbo.Refresh();
    }
    WaehleSymbol(21, -4, 4);
    D->Vorbereiten(-4);
    EXPECT_EQ(D->Label1->text(), QStringLiteral("Bitte wählen Sie die Reparaturen :"));
    EXPECT_TRUE(D->edSuche->isVisibleTo(D.get()));
    EXPECT_EQ(D->lblSuche->text(), QStringLiteral("Suche:"));
    EXPECT_EQ(GzsDB->tblJumbo.IndexFieldNames(), QStringLiteral("JumSym;Bezeichnung"));

    struct Fall {
        const char* Text;
        QStringList Erwartet;
    };
    const Fall Faelle[] = {
        {"Situationsmodelle (p", {"Situationsmodelle (privat)"}},
        // A name that goes on with a character sorting after "{" is found too.
        {"Situationsmodelle (",
         {"Situationsmodelle (Kasse)", "Situationsmodelle (privat)", "Situationsmodelle (~Sonder)"}},
        {"", {"Situationsmodelle (Kasse)", "Situationsmodelle (privat)", "Situationsmodelle (~Sonder)"}},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Text);
        D->edSuche->setText(QString::fromUtf8(F.Text));
        // Setting the text from code raises no key event, so the handler that searches is called
        // by hand.
        D->edSucheKeyUp();
        EXPECT_EQ(Jumbos(), F.Erwartet);
    }
    // Has to stand before the search for "Gips": up to here each search had hits, and none of them
    // may have beeped or asked.
    EXPECT_TRUE(MsgLog().isEmpty());
    D->edSuche->setText(QStringLiteral("Gips"));
    D->edSucheKeyUp();
    EXPECT_TRUE(Jumbos().isEmpty());
    ExpectBeep(TBeepKind::Warning);
    // With no jumbo to add nothing is written.
    D->chbOK->setChecked(true);
    // The upper jaw is ticked, so a missing jaw cannot be the reason why nothing is written. The
    // empty jumbo table is.
    D->btnHinzufuegenClick();
    EXPECT_TRUE(Liste().isEmpty());

    // OK closes the dialog, which gives the jumbo table back.
    QTimer::singleShot(0, D.get(), [this] { D->btnOk->click(); });
    // The call blocks until the dialog closes. The click was queued before it and is carried out
    // by the dialog's own event loop.
    EXPECT_EQ(D->ShowSelection(-4, 1.0, 1.0), 1);
    TTable& J = GzsDB->tblJumbo;
    EXPECT_EQ(J.IndexFieldNames(), QStringLiteral("JumSym"));
    EXPECT_EQ(J.MasterSource(), &GzsDB->dsJumSymb);
    EXPECT_FALSE(D->tblPlanung.Active());
    // All three jumbos of symbol -4 are back although the last search had no hit. Selecting
    // another symbol next gives its five, so the table follows the symbols again.
    EXPECT_EQ(Jumbos().size(), 3);
    WaehleSymbol(0, 10, 101);
    EXPECT_EQ(Jumbos().size(), 5);
}

TEST_F(ModelDialogTest, CancelAnswersMinusOneAndTheLowerJawIsPreselectedForTheToothCross)
{
    WaehleSymbol(21, -7, 7);
    // The second argument picks the jaw: true ticks the lower one, false, as in the other tests,
    // the upper one.
    D->Vorbelegen(-7, true);
    EXPECT_FALSE(D->chbOK->isChecked());
    EXPECT_TRUE(D->chbUK->isChecked());
    EXPECT_EQ(D->VorgabeSymbol(), -7);
    // Queued first for the same reason as the OK click above. Cancel answers -1 where OK answers
    // 1, so the caller can tell the two apart.
    QTimer::singleShot(0, D.get(), [this] { D->btnCancel->click(); });
    EXPECT_EQ(D->ShowSelection(-7, 1.0, 1.0), -1);
}

// ---------------------------------------------------------------------------
// The bars on the plan screen

class BarsScreenTest : public PlanSessionTest {
protected:
    std::unique_ptr<TfrmGzs> Form;
    void SetUp() override
    {
        PlanSessionTest::SetUp();
        RecordingHost& H = OpenHost();
        Settings.DatenPfad = DataDir();
        SetParam(H.tblParam, "GZSStartseite", 0);
        SetParam(H.tblParam, "PlanungSchrittweise", false);
        SetParam(H.tblParam2, "PatEinblenden", 0);
    }
    void TearDown() override
    {
        // The form is destroyed while the host and its tables still exist.
        Form.reset();
        PlanSessionTest::TearDown();
    }
};

TEST_F(BarsScreenTest, ThePhotoTabShowsTheGroupBarTheSymbolBarAndTheFindingsBars)
{
    Form = std::make_unique<TfrmGzs>();
    frmGzs = Form.get();
    TfrmGzs& F = *Form;
    TTable& B = F.Sitzung->tblBuchung;
    B.Append();
    B.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(1);
    B.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(2);
    B.FieldByName(QStringLiteral("PatientenName")).SetAsString(QStringLiteral("Erika Muster"));
    B.Post();
    F.resize(1280, 960);
    F.show();
    QCoreApplication::processEvents();
    F.Sitzung->GruppenLeistePhotoFuellen();
    // Pending events are handled first, so that layout and visibility are up to date in the
    // picture. The image is filled because a new QImage starts with undefined content.
    auto Render = [&] {
        QCoreApplication::processEvents();
        QImage Image(F.size(), QImage::Format_ARGB32);
        Image.fill(Qt::white);
        F.render(&Image);
        return Image;
    };
    const QImage Voll = Render();
    EXPECT_EQ(F.tbGruppePhoto->ButtonOptions.Count(), 16);
    EXPECT_EQ(F.tbGruppePhoto->GetBtn(0)->Caption(), QStringLiteral("Kronen"));
    EXPECT_EQ(F.tbGruppePhoto->GetBtn(0)->Glyph().size(), QSize(22, 22));

    // A press on the bar's button goes through the session.
    QTest::mouseClick(F.tbGruppePhoto->GetBtn(0), Qt::LeftButton);
    const QImage Eingeklappt = Render();
    EXPECT_EQ(F.tbGruppePhoto->GetBtn(0)->Caption(), QStringLiteral("Zurück"));
    EXPECT_EQ(F.sbxGruppe->height(), F.tbGruppePhoto->BorderWidth() + 28);
    EXPECT_TRUE(F.sbxJumbo->isVisible());
    EXPECT_EQ(F.tbJumboPhoto->ButtonOptions.Count(), 4);
    // After the group has been opened, the first jumbo is already pressed without a click on it.
    EXPECT_TRUE(F.tbJumboPhoto->GetBtn(0)->Down());

    // The panel is switched on through the session's display state and not on the widget. The
    // events processed below carry it to the form before the bar is clicked.
    F.Sitzung->Anzeige.Panel4.Visible = true;
    F.Sitzung->Anzeige.Panel4Vorn = true;
    F.Sitzung->BefundLeistenFuellen();
    QCoreApplication::processEvents();
    QTest::mouseClick(F.tbBefund1->GetBtn(1), Qt::LeftButton);
    // Button 1 is the second of the first findings bar. The press moves the shared symbol table to
    // -2 and brings up the second bar.
    EXPECT_EQ(GzsDB->tblJumSymb.FieldByName(QStringLiteral("Counter")).AsInteger(), -2);
    EXPECT_TRUE(F.tbBefund2->isVisible());
    const QImage Befund = Render();

    // The three states are put side by side on one sheet: all groups, one group opened, and the
    // findings bars.
    QImage Bogen(Voll.width() * 3, Voll.height(), QImage::Format_ARGB32);
    QPainter P(&Bogen);
    P.drawImage(0, 0, Voll);
    P.drawImage(Voll.width(), 0, Eingeklappt);
    P.drawImage(Voll.width() * 2, 0, Befund);
    P.end();
    const QString Pfad = RenderCheck::SaveForReview(Bogen, QStringLiteral("plan_bars_photo_tab"));
    EXPECT_TRUE(QFileInfo::exists(Pfad)) << Pfad.toStdString();

    // The form's keys reach the session: Ctrl+F12 opens the table viewer
    // once (the key is used up before it reaches the form a second time),
    // with Shift also held nothing.
    F.Sitzung->Dialoge.Registrieren(QStringLiteral("TForm1"), [] { return std::make_unique<TSkriptDialog>(mrOk); });
    // Drops whatever was logged before, so that the exact comparisons below count these two key
    // presses alone.
    F.Sitzung->Dialoge.Aufrufe.clear();
    // The key goes to a button and not to the form, as it does when a child has the focus. The
    // case with Shift runs first, while the log is still empty.
    QTest::keyClick(F.btnOk, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(F.Sitzung->Dialoge.Aufrufe.isEmpty());
    QTest::keyClick(F.btnOk, Qt::Key_F12, Qt::ControlModifier);
    EXPECT_EQ(F.Sitzung->Dialoge.Aufrufe, QStringList({"TForm1"}));
}

// The dialog's buttons as the user clicks them: "Hinzufügen" writes the
// jaws ticked with the quantity typed, "Löschen" takes the current record,
// "Leeren" the rest.
TEST_F(ModelDialogTest, TheButtonsClickedAddDeleteAndEmptyTheRecords)
{
    WaehleSymbol(21, -7, 8);
    D->Vorbelegen(-7, false);
    D->Vorbereiten(-7);
    D->show();
    QApplication::setActiveWindow(D.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(D.get()));
    ASSERT_TRUE(D->chbOK->isChecked());
    QTest::mouseClick(D->chbUK, Qt::LeftButton);
    ASSERT_TRUE(D->chbUK->isChecked());
    D->edMenge->setFocus();
    // Without the selection the typed 3 would be added to the 1 already in the box instead of
    // replacing it.
    D->edMenge->selectAll();
    QTest::keyClicks(D->edMenge, QStringLiteral("3"));
    QTest::mouseClick(D->btnHinzufuegen, Qt::LeftButton);
    EXPECT_EQ(Liste(), QStringList({"UK:3,00:Artikulator (privat)", "OK:3,00:Artikulator (privat)"}));
    QTest::mouseClick(D->btnLoeschen, Qt::LeftButton);
    EXPECT_EQ(Liste().size(), 1);
    QTest::mouseClick(D->btnLeeren, Qt::LeftButton);
    EXPECT_TRUE(Liste().isEmpty());
    // Neither button asks before it deletes.
    ExpectNothingAsked();
    D->hide();
}
