// The plan screen's small selection dialogs: the one-click list, the notes
// of the voucher, the template jumbo choice, and a check over the whole
// family as the plan screen registers it.
#include "tests/programsupport/PlanScreenFixture.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/TdlgJumboAuswahl.h"
#include "plan/TdlgJumboSuch.h"
#include "plan/TdlgOCJAuswahl.h"
#include "plan/TdlgRVJumboAuswahl.h"
#include "plan/TdlgTKWahl.h"
#include "plan/TfrmGzs.h"
#include "plan/TfrmNotizen.h"
#include "platform/os/FileNames.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString Counter = QStringLiteral("Counter");

// Runs Tun once the dialog shows, ends a dialog that would hang after ten
// seconds, and returns the modal result.
template <class D>
int Zeigen(D& Dialog, const std::function<void(D&)>& Tun)
{
    // The timer is set before ShowModal blocks and fires inside the dialog's own event loop.
    // Naming the dialog as context drops a call still pending when the dialog is destroyed.
    QTimer::singleShot(0, &Dialog, [&] { Tun(Dialog); });
    // mrNone is neither of the results the tests expect, so a dialog that hangs shows up as a
    // failed comparison instead of a stuck run.
    QTimer::singleShot(10000, &Dialog, [&] { Dialog.done(mrNone); });
    return Dialog.ShowModal();
}

// The press chooses; the button is let go again as a hand lets it go, so
// no later test starts with it held.
void ZeileDruecken(TDBGrid& Grid, int Zeile, Qt::MouseButton Knopf = Qt::LeftButton)
{
    // The row counts from 0 within the grid, and the point lies 3 pixels below its upper edge, in
    // viewport coordinates, which is why the events go to the viewport and not to the grid.
    const QPoint P(20, Grid.rowViewportPosition(Zeile) + 3);
    QTest::mousePress(Grid.viewport(), Knopf, {}, P);
    QTest::mouseRelease(Grid.viewport(), Knopf, {}, P);
}

// Asks the grid's colour handler directly, without painting. The handler sees the dataset's
// current record, so the caller must first move to the row in question. The font starts as
// clWindowText, so a handler that changes nothing yields that colour.
TColor Schrift(TDBGrid& Grid, TDataSet& Daten, const QString& Feld)
{
    TColor Font = clWindowText, Brush = clWindow;
    bool Bold = false;
    Grid.OnCalcCellColors(&Grid, &Daten.FieldByName(Feld), false, Font, Brush, Bold);
    return Font;
}

// ---------------------------------------------------------------------------
// The family as the plan screen registers it

class SelectionFamilyTest : public PlanScreenTest {};

TEST_F(SelectionFamilyTest, EveryDialogIsRegisteredWithItsCaptionHelpAndCloseResult)
{
    // The form has to exist first, because the dialog registry is reached through its session.
    CreateForm();
    struct Fall {
        const char* Klasse;
        const char* Titel;
        int Hilfe;
    };
    // A help number of 0 means that the row makes no check of the help context.
    const Fall Faelle[] = {
        {"TdlgJumboAuswahl", "Jumbo-Auswahl", 0},
        {"TdlgOCJAuswahl", "VezIrudu - Auswahl", 0},
        {"TdlgImportWahl", "Import Auswahl", 0},
        {"TdlgRVJumboAuswahl", "Regelversorgungs-Symbol-Auswahl", 0},
        {"TdlgTKWahl", "Auswahl der Versorgung", 0},
        {"TdlgKredit", "Finanzierungs-Daten bearbeiten", 28},
        {"TdlgDruckAuswahl", "Druck-Auswahl", 44},
        {"TfrmNotizen", "Notizen", 24},
        {"TForm1", "Form1", 0},
        {"TdlgModelle", "Modell/Artikulator - Auswahl", 12},
        {"TdlgJumboSuch", "Jumbo als Vorlage einlesen", 0},
    };
    TDialogFabrik& Fabrik = Form->Sitzung->Dialoge;
    for (const Fall& F : Faelle) {
        const QString Klasse = QLatin1String(F.Klasse);
        SCOPED_TRACE(F.Klasse);
        ASSERT_TRUE(Fabrik.Registriert(Klasse));
        // The factory hands out a TPlanDialog owned by the caller; the real window is reached
        // through Widget(), and the cast proves that it is a TForm.
        std::unique_ptr<TPlanDialog> Dialog = Fabrik.Erzeugen(Klasse);
        auto* Fenster = dynamic_cast<TForm*>(Dialog->Widget());
        ASSERT_NE(Fenster, nullptr);
        EXPECT_EQ(Fenster->windowTitle(), QString::fromUtf8(F.Titel));
        if (F.Hilfe) {
            EXPECT_EQ(int(Fenster->HelpContext), F.Hilfe);
        }
        // Closing the window without choosing anything must count as cancelling.
        EXPECT_EQ(Zeigen<TForm>(*Fenster, [](TForm& W) { W.close(); }), mrCancel);
        // Tested after the dialog was closed, so a cancelled choice is also shown to leave the
        // value at 0.
        if (auto* TK = dynamic_cast<TdlgTKWahl*>(Fenster)) {
            EXPECT_EQ(TK->Versorgung, 0);  // the cast model
        }
    }
}

// Each list draws the catalogue's hidden rows grey: jumbo 104 and one-click
// entry 7 are hidden for everyone, group 23 too, in the demonstration. The
// group comes last: moving it takes the symbol's jumbos along.
TEST_F(SelectionFamilyTest, ThePickListsDrawHiddenCatalogueRowsGrey)
{
    CreateForm();
    // Without this a filter on the catalogue could leave out the hidden rows, and Locate would not
    // reach them.
    for (TDataSet* D : std::initializer_list<TDataSet*>{&GzsDB->tblJumbo, &GzsDB->tblOCJ, &GzsDB->tblGruppe})
        D->SetFiltered(false);
    TDialogFabrik& Fabrik = Form->Sitzung->Dialoge;
    struct Fall {
        const char* Klasse;
        // The getters cast without a check, so each must fit the class named in the same row.
        std::function<TDBGrid*(QWidget*)> Gitter;
        TDataSet* Daten;
        const char* Feld;
        // These are values of the Counter field, not row positions.
        int Versteckt, Sichtbar;
    };
    const Fall Faelle[] = {
        {"TdlgJumboAuswahl", [](QWidget* W) { return static_cast<TdlgJumboAuswahl*>(W)->DBGrid1; },
         &GzsDB->tblJumbo, "Bezeichnung", 104, 101},
        {"TdlgRVJumboAuswahl", [](QWidget* W) { return static_cast<TdlgRVJumboAuswahl*>(W)->grdJumbos; },
         &GzsDB->tblJumbo, "Bezeichnung", 104, 101},
        {"TdlgOCJAuswahl", [](QWidget* W) { return static_cast<TdlgOCJAuswahl*>(W)->DBGrid1; }, &GzsDB->tblOCJ,
         "Bezeichnung", 7, 6},
        {"TdlgRVJumboAuswahl", [](QWidget* W) { return static_cast<TdlgRVJumboAuswahl*>(W)->grdGruppen; },
         &GzsDB->tblGruppe, "Beschreibung", 23, 1},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Klasse);
        std::unique_ptr<TPlanDialog> Dialog = Fabrik.Erzeugen(QLatin1String(F.Klasse));
        TDBGrid* Grid = F.Gitter(Dialog->Widget());
        auto* T = dynamic_cast<TTable*>(F.Daten);
        // Lifted after the dialog has been built, so that no range still set on the table keeps
        // Locate from either record.
        T->CancelRange();
        ASSERT_TRUE(T->Locate(Counter, F.Versteckt, {}));
        EXPECT_EQ(Schrift(*Grid, *T, QLatin1String(F.Feld)), clGrayText);
        // The visible record is the counter-check: a handler that greyed every row would fail
        // here.
        ASSERT_TRUE(T->Locate(Counter, F.Sichtbar, {}));
        EXPECT_NE(Schrift(*Grid, *T, QLatin1String(F.Feld)), clGrayText);
    }
}

// The pick list of translation rows ("Regelversorgungs-Auswahl für >KM< auf
// Zahn >25<") names each row's jumbo, or says that it is missing.
TEST_F(SelectionFamilyTest, TheTranslationPickListNamesEachRowsJumbo)
{
    CreateForm();
    TTable& J = GzsDB->tblJumbo;
    J.SetFiltered(false);
    J.CancelRange();
    // The expected name is read from the catalogue instead of being written into the test, and it
    // must not be empty, or the comparison below would say little.
    ASSERT_TRUE(J.Locate(Counter, 101, {}));
    const QString Name = J.FieldByName(QStringLiteral("Bezeichnung")).AsString();
    ASSERT_FALSE(Name.isEmpty());
    TTable& T = Form->Sitzung->tblTranslate;
    if (!T.Active())
        T.Open();
    // 101 is the jumbo located above, while 999999 stands for a reference that leads nowhere. Both
    // rows get the same Export key so that one range can catch them together.
    for (int Ref : {101, 999999}) {
        T.Append();
        T.FieldByName(QStringLiteral("Export")).SetAsString(QStringLiteral("_XQ"));
        T.FieldByName(QStringLiteral("AufPlanung")).SetAsInteger(1);
        T.FieldByName(QStringLiteral("JumboCounterRef")).SetAsInteger(Ref);
        T.Post();
    }
    // Narrows the list to the two rows just appended; the comparison at the end expects them in
    // the order in which they were added.
    T.SetRange({QStringLiteral("_XQ")}, {QStringLiteral("_XQ")});
    T.First();
    std::unique_ptr<TPlanDialog> Dialog = Form->Sitzung->Dialoge.Erzeugen(QStringLiteral("TdlgImportWahl"));
    Dialog->Widget()->show();
    // Lets the shown grid handle its pending events before its model is read.
    QCoreApplication::processEvents();
    auto* Grid = Dialog->Widget()->findChild<TDBGrid*>();
    ASSERT_NE(Grid, nullptr);
    QStringList Namen;
    const QAbstractItemModel& M = *Grid->model();
    // Column 1 carries the jumbo's name or the text that replaces it.
    for (int Zeile = 0; Zeile < M.rowCount(); ++Zeile)
        Namen << M.data(M.index(Zeile, 1)).toString();
    EXPECT_EQ(Namen, QStringList({Name, QStringLiteral("Jumbo nicht vorhanden !")}));
    Dialog->Widget()->hide();
    T.CancelRange();
}

// Sized by rows of the classic 16 pixels, the list showed three of four
// jumbos; sized by its own rows it shows every row whole.
TEST_F(SelectionFamilyTest, TheJumboListBesideTheSymbolBarShowsEveryRowWhole)
{
    CreateForm();
    GzsDB->tblJumbo.SetFiltered(false);
    GzsDB->tblJumbo.CancelRange();
    // The list needs at least the four rows of the case that once went wrong.
    ASSERT_GE(GzsDB->tblJumbo.RecordCount(), 4);
    std::unique_ptr<TPlanDialog> Dialog = Form->Sitzung->Dialoge.Erzeugen(QStringLiteral("TdlgJumboAuswahl"));
    auto* Liste = static_cast<TdlgJumboAuswahl*>(Dialog->Widget());
    // A fixed font keeps the row height independent of the fonts installed on the machine.
    Liste->DBGrid1->setFont(RenderCheck::PinnedFont(14));
    for (int Zeilen : {1, 4, 10}) {
        SCOPED_TRACE(Zeilen);
        // The height is worked out from the list's own row height and frame, so the font must be
        // set before this call.
        Liste->setGeometry(JumboAuswahlLage(Zeilen, {300, 100}, 1, 28, Liste->width(), 2000, Liste->ZeilenHoehe(),
                                            Liste->Rahmen()));
        Liste->show();
        QCoreApplication::processEvents();
        TDBGrid& Grid = *Liste->DBGrid1;
        const int Letzte = Zeilen - 1;
        // The sum is the lower edge of the last wanted row in viewport coordinates. For four rows
        // that is row index 3, and it has to end inside the viewport; spare pixels below it are
        // allowed.
        EXPECT_GE(Grid.viewport()->height(), Grid.rowViewportPosition(Letzte) + Grid.rowHeight(Letzte));
        EXPECT_EQ(Liste->findChildren<QPushButton*>().size(), 0);
    }
    Liste->hide();
}

// ---------------------------------------------------------------------------
// The one-click list

class OneClickChoiceTest : public PlanScreenTest {
protected:
    // The caller's view: group 1 alone, filtered, on its first row.
    void GruppeEins()
    {
        // Filter, range and position live on the shared table, and the dialog shows whatever view
        // they define. The range comes before First, so that First lands on the first entry of
        // group 1.
        TTable& O = GzsDB->tblOCJ;
        O.SetFiltered(true);
        O.SetRange({1}, {1});
        O.First();
    }
};

TEST_F(OneClickChoiceTest, EnterSpaceOrAnyPressChooseAndTheCallersViewStaysAsItWas)
{
    CreateForm();
    TTable& O = GzsDB->tblOCJ;
    struct Fall {
        const char* Name;
        // The choice comes back as the table's position, not as a value of the dialog. Eintrag is
        // the Counter of the current record afterwards: grid row 2 of group 1 is entry 3, and a
        // close leaves the table on entry 1.
        std::function<void(TdlgOCJAuswahl&)> Tun;
        int Ergebnis;
        int Eintrag;
    };
    const Fall Faelle[] = {
        {"Enter", [](TdlgOCJAuswahl& D) { QTest::keyClick(D.DBGrid1, Qt::Key_Return); }, mrOk, 1},
        {"Space", [](TdlgOCJAuswahl& D) { QTest::keyClick(D.DBGrid1, Qt::Key_Space); }, mrOk, 1},
        {"Right press on the third row", [](TdlgOCJAuswahl& D) { ZeileDruecken(*D.DBGrid1, 2, Qt::RightButton); },
         mrOk, 3},
        {"Left press on the second row", [](TdlgOCJAuswahl& D) { ZeileDruecken(*D.DBGrid1, 1); }, mrOk, 2},
        {"Close", [](TdlgOCJAuswahl& D) { D.close(); }, mrCancel, 1},
    };
    // Taken once before the loop, so a change of index made by any of the rows shows up in its
    // comparison.
    const QString Ordnung = O.IndexName();
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // Repeated for each row because the previous choice moved the table to another entry.
        GruppeEins();
        std::unique_ptr<TPlanDialog> Dialog = Form->Sitzung->Dialoge.Erzeugen(QStringLiteral("TdlgOCJAuswahl"));
        auto* D = DialogFenster<TdlgOCJAuswahl>(*Dialog);
        ASSERT_NE(D, nullptr);
        EXPECT_EQ(Zeigen<TdlgOCJAuswahl>(*D, F.Tun), F.Ergebnis);
        EXPECT_EQ(O.FieldByName(Counter).AsInteger(), F.Eintrag);
        EXPECT_TRUE(O.Filtered());
        EXPECT_EQ(O.IndexName(), Ordnung);
        EXPECT_EQ(O.RecordCount(), 4);  // still limited to group 1
    }
}

// Only the plain hide mark 1 greys an entry; 2 does not.
TEST_F(OneClickChoiceTest, OnlyAHideMarkOfOneIsDrawnGrey)
{
    CreateForm();
    TTable& O = GzsDB->tblOCJ;
    // The handler belongs to the shared catalogue table, so it is kept here and put back once the
    // marks have been tested.
    const auto Vorher = O.OnCalcFields;
    O.OnCalcFields = [](TDataSet& D) {
        const int Nr = D.FieldByName(Counter).AsInteger();
        // Entry 2 gets the mark 1 and entry 3 the mark 2 in the same field; entry 4 gets a 2 in
        // the field that hides for everyone. Of the four, entry 2 alone may turn grey.
        D.FieldByName(QStringLiteral("Ausblenden")).SetAsInteger(Nr == 2 ? 1 : Nr == 3 ? 2 : 0);
        D.FieldByName(QStringLiteral("AlleAusblenden")).SetAsInteger(Nr == 4 ? 2 : 0);
    };
    // Has the records calculated anew with the replaced handler; values worked out earlier would
    // still carry the old marks.
    O.Refresh();
    GruppeEins();
    TdlgOCJAuswahl D(&GzsDB->dsOCJ);
    D.resize(480, 150);
    D.show();
    // Gives the window time to be laid out and painted before its model and its picture are
    // examined.
    QTest::qWait(50);
    QStringList Grau;
    for (int Zeile = 0; Zeile < D.DBGrid1->model()->rowCount(); ++Zeile) {
        const QModelIndex I = D.DBGrid1->model()->index(Zeile, 0);
        // The model's foreground colour is what the grid is told to draw with; the picture below
        // then checks the pixels themselves.
        if (I.data(Qt::ForegroundRole).value<QColor>() == ColorToQColor(clGrayText))
            Grau << I.data().toString();
    }
    EXPECT_EQ(Grau, QStringList{QStringLiteral("Krone auf W-Befund")});
    // The painted text of the hidden entry is the system's grey.
    const QImage Bild = D.grab().toImage();
    // The picture is taken of the whole dialog, so the row's rectangle is mapped from the viewport
    // to the dialog's coordinates. Row index 1 is entry 2, the grey one.
    const QRect Zeile2(D.DBGrid1->viewport()->mapTo(&D, QPoint(0, D.DBGrid1->rowViewportPosition(1))),
                       QSize(D.DBGrid1->columnWidth(0), D.DBGrid1->rowHeight(1)));
    // The row above serves as the counter-check and must hold no pixel of the grey. Moving up by
    // the height of row 0 reaches it.
    const QRect Zeile1 = Zeile2.translated(0, -D.DBGrid1->rowHeight(0));
    EXPECT_GT(RenderCheck::Count(Bild, Zeile2, ColorToQColor(clGrayText)), 0);
    EXPECT_EQ(RenderCheck::Count(Bild, Zeile1, ColorToQColor(clGrayText)), 0);
    D.hide();
    O.OnCalcFields = Vorher;

    // The demonstration's entry 7 is hidden for everyone: grey in its group.
    O.SetFiltered(false);
    // Group 2 is shown without the filter, which might leave its hidden entry out. The picture is
    // stored for a person to look at; nothing is asserted about it.
    O.SetRange({2}, {2});
    O.First();
    TdlgOCJAuswahl Review(&GzsDB->dsOCJ);
    Review.resize(480, 150);
    Review.show();
    QTest::qWait(50);
    RenderCheck::SaveForReview(Review.grab().toImage(), QStringLiteral("TdlgOCJAuswahl"));
}

// ---------------------------------------------------------------------------
// The notes of the voucher

class NotesTest : public PlanSessionTest {
protected:
    // The order matters: the host supplies the voucher table, the session is made on the opened
    // host, and the booking goes into that session's plan. Posting the new voucher leaves it as
    // the current record, the one the dialog will edit.
    void SetUp() override
    {
        PlanSessionTest::SetUp();
        Host = &OpenPlanHost();
        CreateSession();
        // The demonstration has no voucher yet: one of its own.
        TTable& B = Host->tblBelege;
        B.Append();
        B.FieldByName(QStringLiteral("Referenz")).SetAsString(Referenz);
        B.Post();
        // The plan the notes belong to.
        AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"));
    }
    // The notes stored in the table file, read outside the engine.
    QString Gespeichert()
    {
        // The name is looked up without regard to case, since the file may be spelt differently on
        // a file system that tells cases apart.
        const QString Datei = ResolvePathNoCase(JoinPath(DataDir(), QStringLiteral("BELEG.DB")));
        // The reference is compared as text because it arrives as a program argument. Notes that
        // are null are printed as an empty string, and no line break is added, so the result can
        // be compared exactly. The voucher must have been posted, or there is no row to fetch.
        return QString::fromUtf8(RunPython(QStringLiteral("import sqlite3, sys\n"
                                                          "c = sqlite3.connect(sys.argv[1])\n"
                                                          "r = c.execute('select Notizen from data where cast(Referenz as text) = ?',"
                                                          " (sys.argv[2],)).fetchone()\n"
                                                          "print(r[0] or '', end='')\n"),
                                           {Datei, Referenz}));
    }
    // Points to the host that OpenPlanHost returns by reference; the test does not delete it.
    RecordingHost* Host = nullptr;
    const QString Referenz = QStringLiteral("900001");
};

// "Abbruch" put typed notes back without a word, while the close box kept
// them in the voucher record unasked: every way out now asks the same.
TEST_F(NotesTest, OkWritesTheTypingEveryOtherWayOutAsksAndOnlyTypingMarksThePlan)
{
    EXPECT_TRUE(Session->puZahn.cmNotizen.Visible);  // the tooth menu's way in
    TTable& B = Host->tblBelege;
    // Gives the voucher its starting text and leaves the table browsing, so each row of the test
    // decides for itself whether to begin in edit.
    B.Edit();
    B.FieldByName(QStringLiteral("Notizen")).SetAsString(QStringLiteral("Erster Termin"));
    B.Post();
    enum TWeg { Ok, Abbruch, Schliessfeld, Esc };
    struct Fall {
        const char* Name;
        const char* Tippen;
        TWeg Weg;
        // A null pointer means that no question may appear at all, which the count of messages
        // checks.
        const char* Antwort;  // to the question, when one comes
        bool AmAnfangInBearbeitung;
        const char* Danach;
        bool Geaendert;
    };
    // The rows build on one another: Danach is the stored text after all rows so far, so
    // reordering them or dropping one that keeps its typing breaks those that follow. The first
    // turns "Erster Termin" into "Erster Termin und Abdruck", and the four answered with Nein must
    // leave exactly that.
    const Fall Faelle[] = {
        {"typing and OK", " und Abdruck", Ok, nullptr, true, "Erster Termin und Abdruck", true},
        {"typing and Abbruch in edit, Nein", " verworfen", Abbruch, "No", true, "Erster Termin und Abdruck", false},
        {"typing and Abbruch while browsing, Nein", " verworfen", Abbruch, "No", false, "Erster Termin und Abdruck",
         false},
        {"typing and the close box in edit, Nein", " verworfen", Schliessfeld, "No", true,
         "Erster Termin und Abdruck", false},
        {"typing and Esc while browsing, Nein", " verworfen", Esc, "No", false, "Erster Termin und Abdruck", false},
        {"typing and Esc in edit, Ja", ", Modell", Esc, "Yes", true, "Erster Termin und Abdruck, Modell", true},
        {"typing and Abbruch while browsing, Ja", " gemerkt", Abbruch, "Yes", false,
         "Erster Termin und Abdruck, Modell gemerkt", true},
        {"nothing typed, OK", "", Ok, nullptr, true, "Erster Termin und Abdruck, Modell gemerkt", false},
        {"nothing typed, Abbruch", "", Abbruch, nullptr, false, "Erster Termin und Abdruck, Modell gemerkt", false},
        {"nothing typed, the close box", "", Schliessfeld, nullptr, true, "Erster Termin und Abdruck, Modell gemerkt",
         false},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TestResponder().Reset();
        if (F.AmAnfangInBearbeitung)
            B.Edit();
        // Sets the state against which PlanUngespeichert judges. Without it the change from the
        // first row would still count in the second, which expects an unchanged plan.
        Session->StandMerken();
        TfrmNotizen D(&Host->dsBelege);
        // The global pointer follows the dialog's lifetime: it is set while the dialog exists and
        // null again after the loop.
        EXPECT_EQ(frmNotizen, &D);
        // The answer must be laid down before the dialog runs, because the question comes up while
        // ShowModal is still blocking.
        if (F.Antwort)
            ExpectQuestion(QLatin1String(F.Antwort), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
        const int Ergebnis = Zeigen<TfrmNotizen>(D, [&](TfrmNotizen& N) {
            N.Memo1->setFocus();
            // The typed text must go behind the notes already there; from the start of the memo it
            // would be put in front and no expected text would match.
            N.Memo1->moveCursor(QTextCursor::End);
            QTest::keyClicks(N.Memo1, QString::fromUtf8(F.Tippen));
            switch (F.Weg) {
            case Ok: QTest::mouseClick(N.btnOK, Qt::LeftButton); break;
            case Abbruch: QTest::mouseClick(N.btnAbbruch, Qt::LeftButton); break;
            case Schliessfeld: N.close(); break;
            // The key goes to the memo, where the focus is while typing, so the memo must not
            // swallow it.
            case Esc: QTest::keyClick(N.Memo1, Qt::Key_Escape); break;
            }
        });
        EXPECT_EQ(MsgTexts().size(), F.Antwort ? 1 : 0);
        // The typing is kept after OK, or after a question answered with Yes. Leaving by another
        // way with nothing typed brings no question and still ends as mrCancel.
        const bool Behalten = F.Weg == Ok || (F.Antwort && QLatin1String(F.Antwort) == QLatin1String("Yes"));
        EXPECT_EQ(Ergebnis, Behalten ? mrOk : mrCancel);
        EXPECT_EQ(Session->PlanUngespeichert(), F.Geaendert);
        // *F.Tippen is the first typed character, zero for an empty string. A table that was
        // already in edit stays so, even after Nein. One that was browsing ends in edit only if
        // typing was kept: "gemerkt" with Ja leaves it in edit, "verworfen" with Nein leaves it
        // browsing.
        EXPECT_EQ(B.State() == dsEdit, F.AmAnfangInBearbeitung || (Behalten && *F.Tippen));
        // Writes whatever the record now holds, so discarded typing that had stayed in the edit
        // buffer would reach the file and fail the next comparison. It also returns the table to
        // browsing for the following row.
        if (B.State() == dsEdit)
            B.Post();
        EXPECT_EQ(Gespeichert(), QString::fromUtf8(F.Danach));
    }
    EXPECT_EQ(frmNotizen, nullptr);
}

// ---------------------------------------------------------------------------
// The template jumbo choice

class JumboTemplateTest : public PlanSessionTest {
protected:
    void SetUp() override
    {
        PlanSessionTest::SetUp();
        OpenPlanHost();
        // Supplies the function that builds the template dialog; CopyJumboFromTemplate then brings
        // up the dialog the tests operate.
        GzsDB->CreateJumboSuch = JumboSuchErzeugen;
        // Makes symbol 10 the current one; the copied jumbo is later expected to belong to it.
        WaehleSymbol(0, 10, 101);
    }
    // Lists the names in the table's present view and leaves the table at its end, so callers must
    // locate a record again before reading its fields.
    QStringList Jumbos()
    {
        QStringList J;
        TTable& T = GzsDB->tblJumbo;
        for (T.First(); !T.Eof(); T.Next())
            J << T.FieldByName(QStringLiteral("Bezeichnung")).AsString();
        return J;
    }
    // Counts over a second table object on the same file, which has its own position and none of
    // the ranges set on tblJumZeil. The filter of the shared table is put back before returning.
    int Zeilen(int Jumbo)
    {
        int N = 0;
        TTable& Z = GzsDB->tblJumZeil;
        const bool Gefiltert = Z.Filtered();
        Z.SetFiltered(false);
        TTable Alle;
        Alle.SetDatabaseName(Z.DatabaseName());
        Alle.SetTableName(Z.TableName());
        Alle.Open();
        for (Alle.First(); !Alle.Eof(); Alle.Next())
            N += Alle.FieldByName(QStringLiteral("Jumbo")).AsInteger() == Jumbo;
        Z.SetFiltered(Gefiltert);
        return N;
    }
    // Does Tun to the template dialog once it shows.
    void ImDialog(const std::function<void(TdlgJumboSuch&)>& Tun)
    {
        // No dialog exists yet when this is called, so the timer has no context and looks for the
        // active modal window once it fires. Tun is copied into the lambda because this method has
        // returned by then. One call serves one dialog.
        QTimer::singleShot(0, [Tun] {
            auto* D = dynamic_cast<TdlgJumboSuch*>(QApplication::activeModalWidget());
            ASSERT_NE(D, nullptr);
            Tun(*D);
        });
    }
};

TEST_F(JumboTemplateTest, ADoubleClickCopiesTheTemplateWithItsLinesAndCancelCopiesNothing)
{
    const QStringList Vorher = Jumbos();
    // Has to be queued before CopyJumboFromTemplate, which does not return until its dialog is
    // closed.
    ImDialog([](TdlgJumboSuch& D) { D.close(); });
    GzsDB->CopyJumboFromTemplate();
    EXPECT_EQ(Jumbos(), Vorher);

    ImDialog([](TdlgJumboSuch& D) {
        EXPECT_EQ(D.Vorlagen.tblJumbo.FieldByName(Counter).AsInteger(), 1);
        QStringList Felder;
        // Each entry of Selected is a line of parts separated by tabs, with the field name as its
        // first part.
        for (const QString& S : D.DBGrid1->Selected())
            Felder << S.section(QLatin1Char('\t'), 0, 0);
        EXPECT_EQ(Felder.mid(0, 6), (QStringList{QStringLiteral("Planung"), QStringLiteral("Bezeichnung"),
                                                  QStringLiteral("Kostentraeger"), QStringLiteral("Jumbotyp"),
                                                  QStringLiteral("KdNum"), QStringLiteral("Modell")}));
        // Six describing columns are followed by one for each of the 32 teeth, from Zahn11 to
        // Zahn48 in the two-digit tooth numbering.
        EXPECT_EQ(Felder.size(), 6 + 32);
        EXPECT_EQ(Felder.value(6), QStringLiteral("Zahn11"));
        EXPECT_EQ(Felder.last(), QStringLiteral("Zahn48"));
        RenderCheck::SaveForReview(D.grab().toImage(), QStringLiteral("TdlgJumboSuch"));
        // The third template, jumbo 4 "Situationsmodelle (Kasse)" with two lines.
        const QPoint Punkt(30, D.DBGrid1->rowViewportPosition(2) + 3);
        // The single click first makes the third row the current one, and the double click on the
        // same point then chooses it.
        QTest::mouseClick(D.DBGrid1->viewport(), Qt::LeftButton, {}, Punkt);
        QTest::mouseDClick(D.DBGrid1->viewport(), Qt::LeftButton, {}, Punkt);
    });
    GzsDB->CopyJumboFromTemplate();
    ExpectNothingAsked();
    const QStringList Nachher = Jumbos();
    // Exactly one jumbo more. The assertion stops the test here, as the checks below make sense
    // only for a copy that exists.
    ASSERT_EQ(Nachher.size(), Vorher.size() + 1);
    ASSERT_TRUE(GzsDB->tblJumbo.Locate(QStringLiteral("Bezeichnung"), QStringLiteral("Situationsmodelle (Kasse)"), {}));
    // The copy must hang on the symbol selected in SetUp, not on the one it had among the
    // templates.
    EXPECT_EQ(GzsDB->tblJumbo.FieldByName(QStringLiteral("JumSym")).AsInteger(), 10);
    EXPECT_EQ(Zeilen(GzsDB->tblJumbo.FieldByName(Counter).AsInteger()), 2);
}

TEST_F(JumboTemplateTest, AMissingFactoryCatalogueIsReportedOnceAndCopiesNothing)
{
    // The folder of the templates is moved aside to play a missing catalogue. No action is queued
    // for a dialog, since none is expected to open.
    const QString Fabrik = ResolvePathNoCase(JoinPath(DataDir(), QStringLiteral("NeueGzsDb")));
    ASSERT_TRUE(QDir().rename(Fabrik, Fabrik + QStringLiteral(".weg")));
    const QStringList Vorher = Jumbos();
    GzsDB->CopyJumboFromTemplate();
    EXPECT_EQ(MsgTexts().size(), 1);
    EXPECT_EQ(Jumbos(), Vorher);
}

// The dialog keeps no table open after it is gone: the template catalogue
// opens exclusively afterwards.
TEST_F(JumboTemplateTest, TheDialogLeavesNoTableOpenBehind)
{
    // Both tables are opened and the dialog is destroyed at the end of each round, so the second
    // round already starts from whatever the first left behind.
    for (int Mal = 0; Mal < 2; ++Mal) {
        std::unique_ptr<TJumboSuch> D = JumboSuchErzeugen(GzsDB->tblJumbo);
        D->TemplateJumbo().Open();
        D->TemplateLines().Open();
    }
    {
        // These two are built and destroyed without being shown, the notes even without a data
        // source, to include them in the check that follows.
        TdlgOCJAuswahl O(&GzsDB->dsOCJ);
        TfrmNotizen N(nullptr);
    }
    for (const char* Name : {"GZSJUMBO.DB", "GZSJUMZEIL.DB"}) {
        // A database of its own, tied to the table by the shared name, reaches the factory files
        // without going through the dialog's tables.
        TDatabase Fabrik;
        Fabrik.SetDatabaseName(QStringLiteral("Fabrikkatalog"));
        Fabrik.SetDirectory(ResolvePathNoCase(JoinPath(DataDir(), QStringLiteral("NeueGzsDb"))));
        TTable T;
        T.SetDatabaseName(QStringLiteral("Fabrikkatalog"));
        T.SetTableName(QLatin1String(Name));
        // Must be set before Open. An exclusive open fails while another table still holds the
        // file, so a table left open would raise here.
        T.Exclusive = true;
        EXPECT_NO_THROW(T.Open()) << Name;
    }
}

}  // namespace
