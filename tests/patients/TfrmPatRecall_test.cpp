// The recall list on a temporary data folder: which entries are due, the
// calculated "Letztes mal", Neuvorlage and deleting on marked rows, the
// settings' defaults and their leave question, the stored grid layouts (read
// back with Python's configparser), the print job handed to the report
// routine, and the start of the recall run.
#include "tests/patients/RecallFixture.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/RecallGrid.h"
#include "patients/RecallListe.h"
#include "patients/TdlgPatientDaten.h"
#include "patients/TfrmPatRecall.h"
#include "patients/TfrmPatRecallDoit.h"
#include "platform/engine/TField.h"
#include "platform/help/HelpKeyFilter.h"
#include "platform/os/TIniFile.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QHoverEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Holds the recall window under test and what a test needs to drive it. A test fills its tables
// and settings first, calls Zeigen to build the window, and then works on the window's public
// tables, grids, marks and buttons. Reports do not reach a printer: the window's Drucken hook is
// replaced and each call lands as one string in Gedruckt.
class RecallListTest : public RecallFixture {
protected:
    // The window has to go first. Left to the destructor, which gtest runs after TearDown, it
    // would outlive whatever the base class takes down.
    void TearDown() override
    {
        Frm.reset();
        RecallFixture::TearDown();
    }
    // Builds a new window, swaps the print hook and runs FormShow directly, without putting the
    // widget on screen; tests that need focus, painting or real clicks call show() themselves. The
    // assignment constructs the new window before it destroys the old one, so a test that calls
    // this twice resets Frm in between.
    void Zeigen()
    {
        Frm = std::make_unique<TfrmPatRecall>();
        Frm->Drucken = [this](int Printer, QString Report, const QString& Auswahl, bool Preview,
                              const QStringList* Formeln, int Copies, int Kind, const QString& Export, bool Landscape) {
            // Each arg call fills the lowest markers still open, so the chain must keep this
            // order. A printout reads for example "3|PatRecallKunde.rpt||-|Bereich=...|2|7||Q":
            // printer 3, report, empty selection, no preview, formulas, 2 copies, kind 7, no
            // export, landscape.
            Gedruckt << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                            .arg(Printer)
                            .arg(Report, Auswahl, Preview ? "P" : "-", Formeln ? Formeln->join("=") : QString())
                            .arg(Copies)
                            .arg(Kind)
                            .arg(Export, Landscape ? "Q" : "-");
            return true;
        };
        Frm->FormShow();
    }
    // Walks the table in its current order and range, so the result shows both. The cursor ends up
    // at the end of the table; a test that needs a certain row afterwards has to Locate it again.
    QStringList Patienten(TTable& T)
    {
        QStringList L;
        for (T.First(); !T.Eof(); T.Next())
            L << T.FieldByName("Patient").AsString();
        return L;
    }
    // Marks the rows of the due list with these patients, in this order.
    void Markieren(TDBGrid* Grid, TRecallMarkierung* Mark, TTable& T, const QStringList& Namen)
    {
        for (const QString& N : Namen) {
            // A fatal assertion leaves only this helper, not the calling test. The test then runs
            // on with fewer marks than it asked for.
            ASSERT_TRUE(T.Locate(QStringLiteral("Patient"), N, {})) << N.toStdString();
            Grid->setFocus();
            // Umschalten takes no row: it works on the one Locate has just made current.
            Mark->Umschalten();
        }
    }
    // Reads the captions by model column. QHeaderView::moveSection changes only the visual order,
    // so a column dragged by the user does not show up here by itself.
    QStringList Titel(TDBGrid* G)
    {
        QStringList L;
        for (int C = 0; C < G->Model().columnCount(); ++C)
            L << G->Model().headerData(C, Qt::Horizontal, Qt::DisplayRole).toString();
        return L;
    }

    // Null until Zeigen has run.
    std::unique_ptr<TfrmPatRecall> Frm;
    // Outlives a change of window and keeps growing, so a test with several cases clears it before
    // each one.
    QStringList Gedruckt;
};

// The rows sit on both sides of the limit: Heute + 1 is out, Heute is in. Anton is added before
// Adam with the same date, so their order in the result shows that the name decides within a day.
// Lea, without a date, appears only in the full list of five. With nothing marked, postponing and
// deleting are off, while the run is offered because rows are due.
TEST_F(RecallListTest, DueAreEntriesUpToTodayInDateOrderButNeverAnEmptyDate)
{
    AddRecall({.Patient = "Morgen, Max", .NextRecall = Heute + 1});
    AddRecall({.Patient = "Heute, Hanna", .NextRecall = Heute});
    AddRecall({.Patient = "Leer, Lea"});
    AddRecall({.Patient = "Alt, Anton", .NextRecall = Heute - 10});
    AddRecall({.Patient = "Alt, Adam", .NextRecall = Heute - 10});
    Zeigen();
    EXPECT_EQ(Frm->windowTitle(), QStringLiteral("Patienten-Recall-System"));
    EXPECT_EQ(Frm->HelpContext, 66);
    EXPECT_EQ(Frm->pgcRecall->currentWidget(), Frm->tshAktuell);
    EXPECT_EQ(Patienten(Frm->tblRecall), (QStringList{"Alt, Adam", "Alt, Anton", "Heute, Hanna"}));
    EXPECT_EQ(Patienten(Frm->tblPatient).size(), 5);
    EXPECT_TRUE(Frm->btnRecallDoit->isEnabled());
    EXPECT_FALSE(Frm->btnRecallDelay->isEnabled());
    EXPECT_FALSE(Frm->btnLoeschen->isEnabled());
}

// F1 anywhere in the recall window asks for its help topic; before, the
// topic was a plain number nobody published on the window and F1 found none.
TEST_F(RecallListTest, F1AsksForTheRecallWindowsHelpTopic)
{
    QList<int> Gefragt;
    // The lambda writes to the local Gefragt, so the filter must not stay installed beyond this
    // test.
    THelpKeyFilter F1([&](int Kontext) {
        Gefragt << Kontext;
        return true;
    });
    qApp->installEventFilter(&F1);
    Zeigen();
    Frm->show();
    QApplication::setActiveWindow(Frm.get());
    // QApplication::focusWidget() is null while no window of the program is active, and the key
    // click below needs a widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frm.get()));
    // The key goes to the grid, a child of the window, so topic 66 has to be found from there and
    // not only on the window itself.
    Frm->grdRecall->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    qApp->removeEventFilter(&F1);
    EXPECT_EQ(Gefragt, QList<int>{66});
}

TEST_F(RecallListTest, CalculatedTextsComeFromTheAddressesAndLastOneFromTheTerm)
{
    AddAdresse(1, QStringLiteral("K1"), QStringLiteral("Hans"), QStringLiteral("Zahn"), {}, QStringLiteral("12345"),
               QStringLiteral("Berlin"));
    AddAdresse(6, QStringLiteral("AOK1"), {}, QStringLiteral("AOK Nord"));
    TRecallZeile Z{.Patient = "Muster, Erika", .NextRecall = Heute, .RgDatum = EncodeDate(2000, 1, 1)};
    AddRecall(Z);
    Z.Patient = "Ohne, Kunde";
    // No address K9 exists, which makes this the row whose customer cannot be looked up.
    Z.Kunde = "K9";
    AddRecall(Z);
    {
        // The Kasse code is written through a second table, whose scope ends before the window
        // opens. The check on KasseText further down expects it in Erika's row, so First has to
        // land on her.
        TTable R(&Session);
        OpenTable(R, QStringLiteral("RECALL.DB"));
        R.First();
        R.Edit();
        R.FieldByName("Kasse").SetAsString(QStringLiteral("AOK1"));
        R.Post();
    }
    struct Case {
        const char* Name;
        TDateTime Tag;
        bool LastOne;
    };
    // 01.01.2000 + 48 × 30 days is 11.12.2003; 180 days before it 14.06.2003.
    for (const Case& C : {Case{"the day before", EncodeDate(2003, 6, 14), false},
                          Case{"the day itself", EncodeDate(2003, 6, 15), true}}) {
        SCOPED_TRACE(C.Name);
        // The comparison is strict. From 14.06.2003 the next recall, 6 × 30 = 180 days on, falls
        // exactly on the end of the term, 11.12.2003, and is not yet the last; from 15.06. it
        // falls on 12.12. and is.
        EXPECT_EQ(RecallLetztesMal(C.Tag, 6, EncodeDate(2000, 1, 1), 48), C.LastOne);
    }
    // Without an invoice date the term has no end.
    EXPECT_FALSE(RecallLetztesMal(EncodeDate(2003, 6, 15), 6, 0, 48));
    Zeigen();
    TTable& T = Frm->tblPatient;
    ASSERT_TRUE(T.Locate(QStringLiteral("Patient"), QStringLiteral("Muster, Erika"), {}));
    EXPECT_EQ(T.FieldByName("KundeText").AsString(), QStringLiteral("Hans Zahn (12345 Berlin)"));
    EXPECT_EQ(T.FieldByName("KasseText").AsString(), QStringLiteral("AOK1 - AOK Nord"));
    EXPECT_TRUE(T.FieldByName("LastOne").AsBoolean());
    ASSERT_TRUE(T.Locate(QStringLiteral("Patient"), QStringLiteral("Ohne, Kunde"), {}));
    // An unknown customer gives an empty text, not the bare code K9.
    EXPECT_EQ(T.FieldByName("KundeText").AsString(), QString());
}

TEST_F(RecallListTest, NeuvorlageMovesTheMarkedRowsByWeeksOrByTheirOwnInterval)
{
    struct Case {
        const char* Antwort;
        // Days from today for the rows A, B and D, in that order. "=2" is two weeks for each, 14
        // days; by their own interval a month counts 30 days, so 6, 3 and 12 months give 180, 90
        // and 360.
        double Erwartet[3];
    };
    for (const Case& C : {Case{"=2", {14, 14, 14}}, Case{"=Laut Teilnehmer-Intervall", {180, 90, 360}}}) {
        SCOPED_TRACE(C.Antwort);
        // The window of the previous pass goes before its rows are deleted, and the responder
        // starts without leftovers from that pass.
        Frm.reset();
        TestResponder().Reset();
        {
            TTable R(&Session);
            OpenTable(R, QStringLiteral("RECALL.DB"));
            // Delete leaves the cursor on a neighbouring row, so no Next is needed; the loop ends
            // when the table is empty.
            while (!R.IsEmpty())
                R.Delete();
        }
        const int A = AddRecall({.Patient = "A", .NextRecall = Heute - 1, .Intervall = 6});
        const int B = AddRecall({.Patient = "B", .NextRecall = Heute - 2, .Intervall = 3});
        const int D = AddRecall({.Patient = "D", .NextRecall = Heute - 3, .Intervall = 12});
        // Due but never marked: the row that must keep its date.
        const int Frei = AddRecall({.Patient = "E", .NextRecall = Heute - 4});
        Zeigen();
        // The marking order differs from the date order of the list, which is E, D, B, A. Every
        // marked row also drops out of the due list once it gets its new date, so the window must
        // not rely on where the cursor stands while it works through the marks.
        Markieren(Frm->grdRecall, Frm->MarkRecall, Frm->tblRecall, {"B", "A", "D"});
        EXPECT_TRUE(Frm->btnRecallDelay->isEnabled());
        ExpectQuestion(QString::fromLatin1(C.Antwort), QStringLiteral("In wieviel Wochen soll der Termin sein?"));
        Frm->btnRecallDelayClick();
        // The new date counts from today, not from the old one: A was due yesterday and still
        // lands on Heute + 14, not Heute + 13.
        EXPECT_EQ(RecallWert(A, "NextRecall").toDouble(), Heute + C.Erwartet[0]);
        EXPECT_EQ(RecallWert(B, "NextRecall").toDouble(), Heute + C.Erwartet[1]);
        EXPECT_EQ(RecallWert(D, "NextRecall").toDouble(), Heute + C.Erwartet[2]);
        // The same value after both answers, so the last recall does not follow the new date.
        EXPECT_EQ(RecallWert(A, "LastRecall").toDouble(), Heute - 180);
        EXPECT_EQ(RecallWert(Frei, "NextRecall").toDouble(), Heute - 4);
        EXPECT_EQ(Frm->MarkRecall->Anzahl(), 0);
        // The moved rows have left the due list and their marks are gone; a mark left behind would
        // point at a row no longer shown.
        EXPECT_EQ(Patienten(Frm->tblRecall), QStringList{"E"});
    }
}

TEST_F(RecallListTest, DeletingRemovesExactlyTheMarkedRowsWhereverTheCursorStands)
{
    for (const char* N : {"A", "B", "C", "D"})
        AddRecall({.Patient = N, .NextRecall = Heute});
    Zeigen();
    Frm->pgcRecall->setCurrentWidget(Frm->tshAlle);
    Markieren(Frm->grdPatient, Frm->MarkPatient, Frm->tblPatient, {"D", "B"});
    // The cursor stands on the unmarked C. Deleting by the current row instead of by the marks
    // would take C and fail the last check.
    ASSERT_TRUE(Frm->tblPatient.Locate(QStringLiteral("Patient"), QStringLiteral("C"), {}));
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Markierte Teilnehmer wirklich löschen?"));
    Frm->btnLoeschenClick();
    // "No" keeps all four rows. The marks must survive it too, because the second click deletes
    // without marking again. Listing the rows has moved the cursor off C in the meantime.
    EXPECT_EQ(Patienten(Frm->tblPatient).size(), 4);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Markierte Teilnehmer wirklich löschen?"));
    Frm->btnLoeschenClick();
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(Patienten(Frm->tblPatient), (QStringList{"A", "C"}));
}

TEST_F(RecallListTest, SpaceAndCtrlClickToggleTheMarkAndAPlainClickOnlyMoves)
{
    for (const char* N : {"A", "B"})
        AddRecall({.Patient = N, .NextRecall = Heute});
    Zeigen();
    Frm->show();
    TDBGrid* G = Frm->grdRecall;
    Frm->tblRecall.First();
    // sendEvent does not take ownership, so this one event can be sent again at the end of the
    // test.
    QKeyEvent Space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(G, &Space);
    EXPECT_EQ(Frm->MarkRecall->Anzahl(), 1);
    // Both rows have the same date and sort by name, so row 1 is B. Mouse events go to the
    // viewport, which is also what visualRect measures from.
    const QRect Zeile2 = G->visualRect(G->Model().index(1, 1));
    QMouseEvent Klick(QEvent::MouseButtonPress, Zeile2.center(), G->viewport()->mapToGlobal(Zeile2.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(G->viewport(), &Klick);
    // The plain click has moved the cursor to B and left the mark on A alone.
    EXPECT_EQ(Frm->MarkRecall->Anzahl(), 1);
    EXPECT_EQ(Frm->tblRecall.FieldByName("Patient").AsString(), QStringLiteral("B"));
    QMouseEvent CtrlKlick(QEvent::MouseButtonPress, Zeile2.center(), G->viewport()->mapToGlobal(Zeile2.center()),
                          Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(G->viewport(), &CtrlKlick);
    EXPECT_EQ(Frm->MarkRecall->Anzahl(), 2);
    EXPECT_EQ(G->SelectedBookmarks().size(), 2u);
    // The cursor is on B, which Ctrl+click has just marked, so Space takes that mark away and only
    // A stays marked.
    QCoreApplication::sendEvent(G, &Space);
    EXPECT_EQ(Frm->MarkRecall->Anzahl(), 1);
}

// The participants look marked exactly when they are, so "Löschen" is
// offered for what the user sees marked; the current row shows by its dotted
// frame, not by looking marked.
TEST_F(RecallListTest, AParticipantLooksMarkedExactlyWhenDeleteIsOfferedForIt)
{
    for (const char* N : {"A", "B", "C"})
        AddRecall({.Patient = N, .NextRecall = Heute});
    Zeigen();
    Frm->show();
    // The checks below compare painted pixels, so the window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frm.get()));
    Frm->pgcRecall->setCurrentWidget(Frm->tshAlle);
    TDBGrid* G = Frm->grdPatient;
    G->setFocus();
    Frm->tblPatient.First();
    QCoreApplication::processEvents();
    ASSERT_EQ(G->currentIndex().row(), 0);
    // The hover-leave event comes first so that a mouse pointer resting over the grid does not
    // tint the cell that is measured.
    const auto Bild = [G] {
        QHoverEvent Weg(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(-1, -1));
        QCoreApplication::sendEvent(G->viewport(), &Weg);
        return G->viewport()->grab().toImage();
    };
    // The empty "eMail" cell: neither text nor the style's tint of the current cell.
    const auto Zelle = [G](int Zeile) { return G->visualRect(G->Model().index(Zeile, 2)); };
    const auto Farbe = [&](int Zeile) { return Bild().pixelColor(Zelle(Zeile).center()); };
    // Looks for the dotted frame along the cell's top pixel row: any pixel that differs from the
    // cell's centre counts. One is enough, since a dotted line leaves gaps. Two pixels at each end
    // are left out to keep clear of the cell's edges.
    const auto Gerahmt = [&](int Zeile) {
        const QImage I = Bild();
        const QRect Z = Zelle(Zeile);
        int Punkte = 0;
        for (int X = Z.left() + 2; X < Z.right() - 2; ++X)
            Punkte += I.pixelColor(X, Z.top()) != I.pixelColor(Z.center());
        return Punkte > 0;
    };
    // The colour of an unmarked row that is not current, taken before anything is marked. Row 0 is
    // compared with it as well, so the test relies on both rows having the same background;
    // alternating row colours would break it.
    const QColor Frei = Farbe(1);

    EXPECT_EQ(Farbe(0), Frei) << "the current row is not marked";
    EXPECT_FALSE(Frm->btnLoeschen->isEnabled());
    EXPECT_TRUE(Gerahmt(0));
    EXPECT_FALSE(Gerahmt(1));
    QTest::keyClick(G, Qt::Key_Space);
    ASSERT_EQ(Frm->MarkPatient->Anzahl(), 1);
    EXPECT_NE(Farbe(0), Frei) << "Space marked it";
    EXPECT_TRUE(Frm->btnLoeschen->isEnabled());
    EXPECT_TRUE(Gerahmt(0));
    // Now mark and cursor are on different rows: row 0 keeps its colour but loses the frame, row 1
    // gets the frame without the colour.
    QTest::keyClick(G, Qt::Key_Down);
    EXPECT_NE(Farbe(0), Frei) << "the mark stays when the cursor moves on";
    EXPECT_EQ(Farbe(1), Frei);
    EXPECT_TRUE(Gerahmt(1));
    EXPECT_FALSE(Gerahmt(0));
}

TEST_F(RecallListTest, TheSettingsGetTheirDefaultsAndAskWhenLeftWithChanges)
{
    // A stored 0 stands for "not set": opening the window replaces it with 6 for the interval and
    // 48 for the term and writes both back to the table, where they are read below.
    SetParam("PatRecallIntervall", 0);
    SetParam("PatRecallLaufzeit", 0);
    SetParam("PatRecallMailHead", QStringLiteral("Alt"));
    Zeigen();
    Frm->show();
    {
        TTable P(&Session);
        OpenTable(P, QStringLiteral("DPARAM.DB"));
        EXPECT_EQ(P.FieldByName("PatRecallIntervall").AsInteger(), 6);
        EXPECT_EQ(P.FieldByName("PatRecallLaufzeit").AsInteger(), 48);
    }
    EXPECT_EQ(Frm->edIntervall->minimum(), 1);
    EXPECT_EQ(Frm->edIntervall->maximum(), 12);
    EXPECT_EQ(Frm->edLaufzeit->minimum(), 6);
    EXPECT_EQ(Frm->edLaufzeit->maximum(), 120);
    Frm->pgcRecall->setCurrentWidget(Frm->tshEinstellungen);
    // Nothing has been changed yet, so there is nothing to save; printing is off on this page.
    EXPECT_FALSE(Frm->btnSpeichern->isEnabled());
    EXPECT_FALSE(Frm->btnDrucken->isEnabled());

    Frm->edMailHead->setText(QStringLiteral("Termin für "));
    EXPECT_TRUE(Frm->btnSpeichern->isEnabled());
    Frm->edMailHead->setFocus();
    // The placeholder goes in at the caret of the focused editor, so focus and caret position have
    // to be set before the click.
    Frm->edMailHead->end(false);
    Frm->PlatzhalterClick(QStringLiteral("$PATIENT$"));
    EXPECT_EQ(Frm->edMailHead->text(), QStringLiteral("Termin für $PATIENT$"));
    EXPECT_EQ(Frm->Platzhalter.size(), 11u);
    EXPECT_EQ(Frm->Platzhalter[4]->toolTip(), QStringLiteral("Feld \"Ende--Datum\" einfügen"));

    const QString Frage = QStringLiteral("Die Einstellungen wurden geändert.\r\rSollen die Änderungen noch gespeichert werden?");
    // The question comes up inside setCurrentWidget, so its answer must be queued before the page
    // change. "Cancel" has to bring the settings page back, which is why the current page is
    // checked right after.
    ExpectQuestion(QStringLiteral("Cancel"), Frage);
    Frm->pgcRecall->setCurrentWidget(Frm->tshAktuell);
    EXPECT_EQ(Frm->pgcRecall->currentWidget(), Frm->tshEinstellungen);
    ExpectQuestion(QStringLiteral("Yes"), Frage);
    Frm->pgcRecall->setCurrentWidget(Frm->tshAlle);
    // Saving also ends the editing state; otherwise the next page change would ask again.
    EXPECT_FALSE(Frm->ParamInBearbeitung());
    TTable P(&Session);
    // Read through a table of its own, so the check sees what was stored and not what the window's
    // editors hold.
    OpenTable(P, QStringLiteral("DPARAM.DB"));
    EXPECT_EQ(P.FieldByName("PatRecallMailHead").AsString(), QStringLiteral("Termin für $PATIENT$"));
    // The SMS text holds at most 160 characters.
    Frm->pgcRecall->setCurrentWidget(Frm->tshEinstellungen);
    Frm->memSMSText->setPlainText(QString(200, QLatin1Char('x')));
    EXPECT_EQ(Frm->memSMSText->toPlainText().size(), 160);
    ExpectQuestion(QStringLiteral("No"), Frage);
    Frm->pgcRecall->setCurrentWidget(Frm->tshAktuell);
    // "No" discards the typed text: the editor shows the stored, empty one again.
    EXPECT_EQ(Frm->memSMSText->toPlainText(), QString());
}

TEST_F(RecallListTest, WithoutAStoredLayoutTheGridsShowTheDesignedColumnsLessFour)
{
    Zeigen();
    const QStringList Faellig = {"Termin", "Patient", "eMail", "SMS", "Info", "Kunde", "Privat", "Kasse", "Zahnfarbe",
                                 "Letzter Termin", "Intervall", "Laufzeit", "Teilnehmer seit", "Letztes mal"};
    EXPECT_EQ(Titel(Frm->grdRecall), Faellig);
    QStringList Alle = Faellig;
    // The full list has the same columns with two swapped: the joining date moves to the front and
    // the due date takes its place at index 12.
    Alle[0] = QStringLiteral("Teilnehmer seit");
    Alle[12] = QStringLiteral("Termin");
    EXPECT_EQ(Titel(Frm->grdPatient), Alle);
    EXPECT_EQ(Frm->cbSortierung->currentIndex(), 1);
    // Sort choice 1 orders by patient and then by date. Choice 2, used in the next test, puts the
    // customer in front.
    EXPECT_EQ(Frm->tblPatient.IndexFieldNames(), QStringLiteral("Patient;NextRecall"));
}

TEST_F(RecallListTest, SavedLayoutsReadBackWithConfigparserAndBringColumnsBack)
{
    Zeigen();
    Frm->show();
    // Drags the second column to the front. The saved list must follow this visual order, so
    // Patient is expected before NextRecall in the first section only.
    Frm->grdRecall->horizontalHeader()->moveSection(1, 0);
    Frm->cbSortierung->setCurrentIndex(2);
    Frm->cbSortierungChange();
    EXPECT_TRUE(Frm->btnAnzSichern->isEnabled());
    // Saving switches its own button off again, until the next change.
    Frm->btnAnzSichernClick();
    EXPECT_FALSE(Frm->btnAnzSichern->isEnabled());
    // ANZ holds the number of columns and F00, F01 and so on one column each, with its parts split
    // by "~" and the field name first. The file is read as cp1252 for its umlauts, without
    // interpolation so that a percent sign stays plain text, and with optionxform set to str so
    // that the keys keep their case.
    const QByteArray Aus = RunPython(QStringLiteral(R"PY(
import configparser, sys
c = configparser.ConfigParser(interpolation=None)
c.optionxform = str
c.read(sys.argv[1], encoding='cp1252')
for s in ('PRECLACTGRID', 'PRECLPATGRID'):
    n = int(c[s]['ANZ'])
    print(s, n, '|'.join(c[s]['F%02d' % i].split('~')[0] for i in range(n)), c[s]['F00'].count('~'))
print('SORTPAT', c['PRECL']['SORTPAT'])
)PY"),
                                     {IniFileName(2)});
    EXPECT_EQ(QString::fromUtf8(Aus).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"PRECLACTGRID 14 Patient|NextRecall|KontaktMail|KontaktSMS|KontaktInfo|KundeText|Privat|"
                           "KasseText|Zahnfarbe|LastRecall|Intervall|Laufzeit|PatDatum|LastOne 3",
                           "PRECLPATGRID 14 PatDatum|Patient|KontaktMail|KontaktSMS|KontaktInfo|KundeText|Privat|"
                           "KasseText|Zahnfarbe|LastRecall|Intervall|Laufzeit|NextRecall|LastOne 3",
                           "SORTPAT 2"}));

    // A stored list may bring a removed column back.
    TIniFile Ini(IniFileName(2));
    // ANZ limits what is read: F02 to F13 from the save above are still in the file, yet only two
    // columns may appear. The two new entries have three parts where saved ones have four, and the
    // last of the three becomes the caption.
    Ini.WriteInteger(QStringLiteral("PRECLACTGRID"), QStringLiteral("ANZ"), 2);
    Ini.WriteString(QStringLiteral("PRECLACTGRID"), QStringLiteral("F00"), QStringLiteral("Kunde~12~Kd.-Nr."));
    Ini.WriteString(QStringLiteral("PRECLACTGRID"), QStringLiteral("F01"), QStringLiteral("Patient~20~Patient"));
    // The file is changed while the old window still lives. Closing it must not write its own
    // layout over the new one, or the titles below would not match.
    Frm.reset();
    Zeigen();
    EXPECT_EQ(Titel(Frm->grdRecall), (QStringList{"Kd.-Nr.", "Patient"}));
    EXPECT_EQ(Frm->tblPatient.IndexFieldNames(), QStringLiteral("Kunde;Patient;NextRecall"));
}

TEST_F(RecallListTest, PrintingHandsTheReportTheSelectionAndTheRangeAsALiteral)
{
    // The report has to take its printer, copies and orientation from entry 7. Entry 4 gets a
    // different printer, 9, so that a wrong index shows in the printed line.
    Settings.Drucker[7] = 3;
    Settings.DruckAnzahl[7] = 2;
    Settings.Querdruck[7] = true;
    Settings.Drucker[4] = 9;
    Zeigen();
    struct Case {
        const char* Name;
        bool Alle;
        const char* Antwort;
        const char* Erwartet;
    };
    // "Yes" picks the report grouped by customer, "No" the one by date, and "Cancel" prints
    // nothing, hence the null. The due list carries a selection on the recall date, the full list
    // an empty one. The quotation marks around the range belong to the value, because the report
    // takes it as a formula text.
    const Case Cases[] = {
        {"due, by customer", false, "Yes",
         "3|PatRecallKunde.rpt|({Recall.NextRecall} > Date (1950, 1, 1)) and ({Recall.NextRecall} <= CurrentDate)|-|"
         "Bereich=\"Aktuelle Fälligkeit\"|2|7||Q"},
        {"due, by date", false, "No",
         "3|PatRecallTerms.rpt|({Recall.NextRecall} > Date (1950, 1, 1)) and ({Recall.NextRecall} <= CurrentDate)|-|"
         "Bereich=\"Aktuelle Fälligkeit\"|2|7||Q"},
        {"all, by customer", true, "Yes", "3|PatRecallKunde.rpt||-|Bereich=\"Gesamtübersicht\"|2|7||Q"},
        {"cancelled", true, "Cancel", nullptr},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Without this the cancelled case would still find the line of the case before it.
        Gedruckt.clear();
        Frm->pgcRecall->setCurrentWidget(C.Alle ? Frm->tshAlle : Frm->tshAktuell);
        ExpectQuestion(QString::fromLatin1(C.Antwort), QStringLiteral("Ausdruck nach Kunden gruppieren?"));
        Frm->btnDruckenClick();
        EXPECT_EQ(Gedruckt, C.Erwartet ? QStringList{QString::fromUtf8(C.Erwartet)} : QStringList{});
    }
}

TEST_F(RecallListTest, RecallStartAsksForAllOrTheMarkedRowsAndHandsTheRunItsMode)
{
    for (const char* N : {"A", "B", "C"})
        AddRecall({.Patient = N, .NextRecall = Heute});
    SetParam("PatRecallMailHead", QStringLiteral("Betreff"));
    Zeigen();
    int Modus = 0;
    int Markiert = -1;
    QString Betreff;
    // Stands in for showing the run's dialog, so no run takes place; it only notes what the dialog
    // was given. Modus stays 0 when the dialog is never reached.
    Frm->DoitZeigen = [&](TfrmPatRecallDoit& D) {
        Modus = D.Run.Modus;
        Markiert = static_cast<int>(D.Run.Markiert.size());
        Betreff = D.MailHead;
    };
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Recall mit 3 Teilnehmern durchführen?"));
    Frm->btnRecallDoitClick();
    EXPECT_EQ(Modus, 0);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Recall mit 3 Teilnehmern durchführen?"));
    Frm->btnRecallDoitClick();
    EXPECT_EQ(Modus, 8);
    EXPECT_EQ(Betreff, QStringLiteral("Betreff"));

    struct Case {
        const char* Antwort;
        int Modus;
    };
    // With marks there are three answers: "Yes" runs the marked rows in mode 6, "All" every due
    // row in mode 8, and "No" starts nothing.
    for (const Case& C : {Case{"Yes", 6}, Case{"All", 8}, Case{"No", 0}}) {
        SCOPED_TRACE(C.Antwort);
        Modus = 0;
        Markieren(Frm->grdRecall, Frm->MarkRecall, Frm->tblRecall, {"C", "A"});
        ExpectQuestion(QString::fromLatin1(C.Antwort),
                       QStringLiteral("Recall nur mit markierten (2), oder\rmit allen (3) Teilnehmern durchführen?"));
        Frm->btnRecallDoitClick();
        EXPECT_EQ(Modus, C.Modus);
        if (C.Modus == 6) {
            EXPECT_EQ(Markiert, 2);
        }
        // The next pass marks the same rows again by toggling, so a mark left over from this one
        // would be switched off instead of set.
        Frm->MarkRecall->Leeren();
    }
    // F4 with nothing due beeps.
    Frm->tblRecall.SetRange({TDateTime(1)}, {TDateTime(2)});
    // The range was changed from outside the window, so the buttons have to be brought up to date
    // before F4 is pressed.
    Frm->ButtonsAktualisieren();
    // The key counts as handled even though no run starts.
    EXPECT_TRUE(Frm->FormKeyDown(Qt::Key_F4, Qt::NoModifier));
    ExpectBeep(TBeepKind::Plain);
}

TEST_F(RecallListTest, EditingOpensTheSheetOnThePatientAndReturnsToTheRowItWrote)
{
    AddRecall({.Patient = "A", .NextRecall = Heute, .PatNummer = "P1"});
    const int B = AddRecall({.Patient = "B", .NextRecall = Heute - 1, .PatNummer = "P2"});
    Zeigen();
    QStringList Gezeigt;
    int Zurueck = -1;
    // Takes the place of the record sheet: it notes the patient number it was called with and
    // reports, through Counter, the row the sheet is supposed to have written.
    Frm->PatientBearbeiten = [&](const QString& Nummer, int& Counter) {
        Gezeigt << Nummer;
        Counter = Zurueck;
        return true;
    };
    ASSERT_TRUE(Frm->tblRecall.Locate(QStringLiteral("Patient"), QStringLiteral("A"), {}));
    Frm->MarkRecall->Umschalten();
    // The sheet is opened on A but reports B. Ending up on B shows that the list follows the
    // returned counter and not the row it started from.
    Zurueck = B;
    Frm->btnBearbeitenClick();
    EXPECT_EQ(Gezeigt, QStringList{"P1"});
    EXPECT_EQ(Frm->MarkRecall->Anzahl(), 0);
    EXPECT_EQ(Frm->tblRecall.FieldByName("Patient").AsString(), QStringLiteral("B"));

    Frm->pgcRecall->setCurrentWidget(Frm->tshAlle);
    EXPECT_TRUE(Frm->btnPatientInsert->isEnabled());
    // A new patient has no number yet, so the sheet is called with an empty one. Counter still
    // reports B, and this time the full list has to move there.
    Frm->btnPatientInsertClick();
    EXPECT_EQ(Gezeigt, (QStringList{"P1", ""}));
    EXPECT_EQ(Frm->tblPatient.FieldByName("Patient").AsString(), QStringLiteral("B"));
}

// "Bearbeiten" opens the real record sheet on the row's patient; what the user
// changes there is in the list when the sheet closes with OK.
TEST_F(RecallListTest, BearbeitenOpensTheRealSheetOnThePatientAndItsChangeReachesTheList)
{
    // Tables the real sheet needs besides those the fixture provides.
    for (const char* T : {"GZSKOTR.DB", "ZAGZSKOTR.DB", "BUCHUNG.DB", "BELEG.DB", "ZFARBEN.DB"})
        CreateTable(QString::fromLatin1(T));
    AddPatient(QStringLiteral("P1"), QStringLiteral("Albers"), QStringLiteral("Anna"));
    AddPatient(QStringLiteral("P2"), QStringLiteral("Berger"), QStringLiteral("Bernd"));
    // The second patient's row: a sheet that missed the patient would stand on the first.
    AddRecall({.Patient = "Albers, Anna", .NextRecall = Heute - 1, .PatNummer = "P1"});
    const int A = AddRecall({.Patient = "Berger, Bernd", .NextRecall = Heute, .PatNummer = "P2"});
    Zeigen();
    Frm->show();
    ASSERT_TRUE(Frm->tblRecall.Locate(QStringLiteral("Counter"), A, {}));
    // Stays in place if no sheet ever opens, so the failed comparison says so.
    QString Gezeigt = QStringLiteral("(kein Blatt)");
    QTimer Blatt;
    // The click on "Bearbeiten" does not return until the sheet is closed, so the sheet can be
    // worked only from its own event loop. The timer looks for it every 10 ms among the visible
    // top-level windows.
    QObject::connect(&Blatt, &QTimer::timeout, [&] {
        for (QWidget* W : QApplication::topLevelWidgets()) {
            auto* Sheet = dynamic_cast<TdlgPatientDaten*>(W);
            if (!Sheet || !Sheet->isVisible())
                continue;
            // Stopped before any input is sent: the events below could otherwise let the timer
            // fire again and work the same sheet twice.
            Blatt.stop();
            Gezeigt = Sheet->tblPatient.FieldByName("PatNummer").AsString();
            QApplication::setActiveWindow(Sheet);
            Sheet->edLastRecall->setFocus();
            Sheet->edLastRecall->selectAll();
            QTest::keyClicks(Sheet->edLastRecall, QStringLiteral("01.12.2025"));
            // Leaving the field with Tab lets it take over the typed date before the sheet is
            // closed.
            QTest::keyClick(Sheet->edLastRecall, Qt::Key_Tab);
            QTest::mouseClick(Sheet->BitBtn3, Qt::LeftButton);
            // If the sheet refuses to close, it is cancelled here; otherwise the click on
            // "Bearbeiten" would never return and the test would hang.
            if (Sheet->isVisible())
                Sheet->reject();
        }
    });
    Blatt.start(10);
    QTest::mouseClick(Frm->btnBearbeiten, Qt::LeftButton);
    Blatt.stop();
    EXPECT_EQ(Gezeigt, QStringLiteral("P2"));
    EXPECT_EQ(RecallWert(A, "LastRecall").toDouble(), EncodeDate(2025, 12, 1));
    // The table has the new date, and the list shows it as well while still standing on the same
    // row.
    EXPECT_EQ(Frm->tblRecall.FieldByName("Counter").AsInteger(), A);
    EXPECT_EQ(Frm->tblRecall.FieldByName("LastRecall").AsDateTime(), EncodeDate(2025, 12, 1));
}

// Before, "Bearbeiten" on a row whose patient had been deleted opened the
// sheet on whichever patient the table stood on, and the user changed that
// one. Now it names the missing patient and opens no sheet; a row without a
// patient number is named the same way.
TEST_F(RecallListTest, BearbeitenOnARowWhosePatientIsGoneNamesItAndOpensNoSheet)
{
    for (const char* T : {"GZSKOTR.DB", "ZAGZSKOTR.DB", "BUCHUNG.DB", "BELEG.DB", "ZFARBEN.DB"})
        CreateTable(QString::fromLatin1(T));
    AddPatient(QStringLiteral("P1"), QStringLiteral("Albers"), QStringLiteral("Anna"));
    // P9 is never added as a patient, so the row points at nobody, while P1 exists and could be
    // opened by mistake.
    const int Weg = AddRecall({.Patient = "Weg, Walter", .NextRecall = Heute - 1, .PatNummer = "P9"});
    const int Ohne = AddRecall({.Patient = "Ohne, Olga", .NextRecall = Heute, .PatNummer = ""});
    Zeigen();
    Frm->show();
    QStringList Gezeigt;
    QTimer Blatt;
    // Must not see a sheet at all. If one opens, it is noted and cancelled so that the test fails
    // instead of hanging; the timer keeps running because there are two clicks.
    QObject::connect(&Blatt, &QTimer::timeout, [&] {
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* Sheet = dynamic_cast<TdlgPatientDaten*>(W); Sheet && Sheet->isVisible()) {
                Gezeigt << Sheet->tblPatient.FieldByName("PatNummer").AsString();
                Sheet->reject();
            }
    });
    Blatt.start(10);
    const std::pair<int, const char*> Faelle[] = {
        {Weg, "Der Patient mit der Nummer P9 ist in der Patientendatei nicht mehr vorhanden."},
        {Ohne, "Zum Recall-Teilnehmer \"Ohne, Olga\" ist keine Patientennummer gespeichert."},
    };
    for (const auto& [Zeile, Text] : Faelle) {
        SCOPED_TRACE(Text);
        // Clears the messages of the case before, since MsgTexts is compared as a whole.
        TestResponder().Reset();
        ASSERT_TRUE(Frm->tblRecall.Locate(QStringLiteral("Counter"), Zeile, {}));
        QTest::mouseClick(Frm->btnBearbeiten, Qt::LeftButton);
        EXPECT_EQ(MsgTexts(), QStringList{QString::fromUtf8(Text)});
        ExpectBeep(TBeepKind::Warning);
    }
    Blatt.stop();
    EXPECT_EQ(Gezeigt, QStringList());
    EXPECT_EQ(PatientRows(QStringLiteral("P1")), 1);
}

TEST_F(RecallListTest, ThreeTabsAreSavedAsPicturesForReview)
{
    AddAdresse(1, QStringLiteral("K1"), QStringLiteral("Hans"), QStringLiteral("Zahn"), {}, QStringLiteral("12345"),
               QStringLiteral("Berlin"));
    AddRecall({.Patient = "Muster, Erika", .NextRecall = Heute, .Mail = "erika@x.test", .Sms = "0171 1234567",
               .RgDatum = Heute - 400});
    AddRecall({.Patient = "Schmidt, Otto", .NextRecall = Heute + 30, .Mail = "otto@x.test", .RgDatum = Heute - 100});
    Zeigen();
    Frm->resize(1000, 480);
    Frm->show();
    // The settings page comes last and nothing on it is changed, so no page change here raises the
    // leave question.
    for (auto [Seite, Name] : {std::pair{Frm->tshAktuell, "recall_aktuell"}, std::pair{Frm->tshAlle, "recall_alle"},
                               std::pair{Frm->tshEinstellungen, "recall_einstellungen"}}) {
        Frm->pgcRecall->setCurrentWidget(Seite);
        QImage Bild(Frm->size(), QImage::Format_ARGB32);
        // A new QImage has undefined contents, and parts the window does not paint would show
        // them.
        Bild.fill(Qt::white);
        Frm->render(&Bild);
        const QString Pfad = QDir::currentPath() + QLatin1Char('/') + QString::fromLatin1(Name) + QStringLiteral(".png");
        // Only the saving is checked; what the pictures show is for a person to judge, and the
        // path is printed for that.
        EXPECT_TRUE(Bild.save(Pfad));
        std::cout << "Bild: " << Pfad.toStdString() << std::endl;
    }
}

}  // namespace

namespace {

// Each placeholder button, clicked, puts its field where the caret stands
// in the subject, the mail text or the SMS text, and the editor keeps the
// focus for the next one.
TEST_F(RecallListTest, EachPlaceholderButtonClickedInsertsItsFieldAtTheCaret)
{
    Zeigen();
    Frm->show();
    QApplication::setActiveWindow(Frm.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frm.get()));
    Frm->pgcRecall->setCurrentWidget(Frm->tshEinstellungen);
    // In the order of the buttons, since both are walked by the same index. Entries 1 and 4 are
    // used again below for the subject and the SMS text.
    const char* const Felder[] = {"$INFO$",      "$PATIENT$",  "$RG_DATUM$", "$INTERVALL$", "$ENDEDATUM$", "$ARBEITSART$",
                                  "$KUNDENAME$", "$KUNDEADR$", "$KUNDEORT$", "$KUNDETEL$",  "$ABSENDER$"};
    // Has to be fatal: with fewer buttons the loop would read past the end of Platzhalter.
    ASSERT_EQ(Frm->Platzhalter.size(), std::size(Felder));
    QPlainTextEdit* Memo = Frm->memMailText;
    Memo->setFocus();
    Memo->clear();
    QString Erwartet;
    for (size_t i = 0; i < std::size(Felder); ++i) {
        SCOPED_TRACE(Felder[i]);
        QTest::mouseClick(Frm->Platzhalter[i], Qt::LeftButton);
        Erwartet += QLatin1String(Felder[i]);
        EXPECT_EQ(Memo->toPlainText(), Erwartet);
        // The button must not keep the focus, or the next placeholder would have no editor to go
        // into.
        EXPECT_EQ(QApplication::focusWidget(), Memo);
    }
    // The subject and the SMS text take it too, at the caret.
    Frm->edMailHead->setFocus();
    Frm->edMailHead->setText(QStringLiteral("Termin für "));
    Frm->edMailHead->end(false);
    QTest::mouseClick(Frm->Platzhalter[1], Qt::LeftButton);
    EXPECT_EQ(Frm->edMailHead->text(), QStringLiteral("Termin für $PATIENT$"));
    Frm->memSMSText->setFocus();
    Frm->memSMSText->setPlainText(QStringLiteral("Bis "));
    // setPlainText leaves the caret at the start, so without this the field would land before "Bis
    // ".
    Frm->memSMSText->moveCursor(QTextCursor::End);
    QTest::mouseClick(Frm->Platzhalter[4], Qt::LeftButton);
    EXPECT_EQ(Frm->memSMSText->toPlainText(), QStringLiteral("Bis $ENDEDATUM$"));
    // The settings are still changed and unsaved, so closing the window may bring up a question.
    // It is closed here, where any question gets an answer, and not in TearDown.
    WhateverIsAsked([&] { Frm.reset(); });
}

}  // namespace
