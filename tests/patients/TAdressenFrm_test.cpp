// The address window on a data folder: what it lists, how recipients are
// gathered, the manual addresses' numbers, names and deletion.
#include "patients/TAdressenFrm.h"

#include "lib/kalvorutil/data/TDBGrid.h"
#include "tests/patients/PatientFixture.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Runs the address window against real tables in a temporary test setup and checks what ends up in
// the list, in the recipients and in ADRESSEN.DB. SetUp stores seven addresses of four kinds
// before a window exists; a test may add more rows, then calls Oeffnen and drives the window by
// clicks, keys or direct calls. Expected questions are registered before the action that raises
// them. Results are read back through the window's own table or, to prove that something was
// stored, through a separate one. Row numbers in the tests rest on the order max, z, johanna,
// anna, dora, labor7.
class AdressenFrmTest : public PatientFixture {
protected:
    void SetUp() override
    {
        // The base part comes first, since the tables created and opened below already use its
        // session.
        PatientFixture::SetUp();
        for (const char* T : {"ADRESSEN.DB", "LAENDER.DB", "ANREDEN.DB"})
            CreateTable(QString::fromLatin1(T));
        TTable Adressen(&Session);
        OpenTable(Adressen, QStringLiteral("ADRESSEN.DB"));
        // Manual rows have Typ 0 and are given last, so the list order the tests expect cannot be
        // the order of storing. Their numbers 4 and 9 are well below the customers' 900 to 902,
        // which shows whose numbers count for the next manual one.
        for (const auto& [Typ, Nummer, Name, Vorname, Mail] :
             {std::tuple{1, "900", "Berger", "Bernd", "johanna@x.de"}, std::tuple{1, "901", "Claasen", "", "anna@x.de"},
              std::tuple{1, "902", "Ohnemail", "", ""}, std::tuple{2, "5", "Dreher", "Dora", "dora@x.de"},
              std::tuple{19, "7", "Labor Sieben", "", "labor7@x.de"}, std::tuple{0, "4", "Manuell", "Max", "max@x.de"},
              std::tuple{0, "9", "Zweiter", "", "z@x.de"}}) {
            Adressen.Append();
            Adressen.FieldByName("Typ").SetAsInteger(Typ);
            Adressen.FieldByName("Nummer").SetAsString(QString::fromLatin1(Nummer));
            Adressen.FieldByName("Name").SetAsString(QString::fromLatin1(Name));
            Adressen.FieldByName("Vorname").SetAsString(QString::fromLatin1(Vorname));
            // For "Ohnemail" the field is left unset instead of being given an empty text.
            if (*Mail)
                Adressen.FieldByName("Mail").SetAsString(QString::fromLatin1(Mail));
            Adressen.Post();
        }
    }
    void TearDown() override
    {
        // The window must go before the base tears down: as a member it would otherwise live until
        // the fixture's destructor, which runs after TearDown.
        Frm.reset();
        PatientFixture::TearDown();
    }
    // The new window is built before the assignment destroys an old one, so tests that open
    // several in a loop reset Frm at the end of each round.
    void Oeffnen() { Frm = std::make_unique<TAdressenFrm>(); }
    // The grid row of this mail address.
    int ZeileVon(const QString& Mail)
    {
        // Column 2 of the grid holds the mail address, column 1 the name.
        const TDBGridModel& M = Frm->grdKundenListe->Model();
        for (int R = 0; R < M.rowCount(); ++R)
            if (M.data(M.index(R, 2), Qt::DisplayRole).toString() == Mail)
                return R;
        // A function with a return value cannot use ASSERT_, so the failure is recorded and the
        // caller goes on with -1.
        ADD_FAILURE() << "keine Zeile " << Mail.toStdString();
        return -1;
    }
    // Clicks the grid row of this mail address, as the user does.
    void Klicken(const QString& Mail, Qt::KeyboardModifiers Tasten = Qt::NoModifier)
    {
        // The cell's place on the screen is needed for the click, so the window is shown on the
        // first call and left open for later ones. A failed ASSERT here leaves this helper only,
        // not the test that called it.
        if (!Frm->isVisible()) {
            Frm->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(Frm.get()));
        }
        TDBGrid* G = Frm->grdKundenListe;
        const QModelIndex Zelle = G->Model().index(ZeileVon(Mail), 2);
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // grid itself.
        QTest::mouseClick(G->viewport(), Qt::LeftButton, Tasten, G->visualRect(Zelle).center());
    }
    // Marks one more row: Ctrl+click.
    void Markieren(const QString& Mail) { Klicken(Mail, Qt::ControlModifier); }
    // Walks the window's own table and leaves it at its end; a test that reads fields afterwards
    // has to move to a row first.
    QStringList Gelistet()
    {
        QStringList Mails;
        for (Frm->tblAdressen.First(); !Frm->tblAdressen.Eof(); Frm->tblAdressen.Next())
            Mails << Frm->tblAdressen.FieldByName("Mail").AsString();
        return Mails;
    }
    std::unique_ptr<TAdressenFrm> Frm;
};

TEST_F(AdressenFrmTest, ListsOnlyAddressesWithMailByKindAndNameWithTheirKindNames)
{
    Oeffnen();
    // "Ohnemail" is missing for want of a mail address. The rest is sorted by Typ, then by name: 0
    // Manuell, Zweiter; 1 Berger, Claasen; 2 Dreher; 19 Labor Sieben.
    EXPECT_EQ(Gelistet(), (QStringList{"max@x.de", "z@x.de", "johanna@x.de", "anna@x.de", "dora@x.de", "labor7@x.de"}));
    Frm->tblAdressen.First();
    // This row has the first name "Max", yet a manual row shows its Name alone; the customer two
    // rows on is shown as "Name, Vorname".
    EXPECT_EQ(Frm->tblAdressen.FieldByName("GesName").AsString(), QStringLiteral("Manuell"));
    Frm->tblAdressen.Next();
    Frm->tblAdressen.Next();
    EXPECT_EQ(Frm->tblAdressen.FieldByName("GesName").AsString(), QStringLiteral("Berger, Bernd"));
    EXPECT_EQ(Frm->tblAdressen.FieldByName("TypText").AsString(), QStringLiteral("Kunde"));
    Frm->tblAdressen.Last();
    // The last row is the laboratory with Typ 19, which gets the same kind text as a manual
    // address.
    EXPECT_EQ(Frm->tblAdressen.FieldByName("TypText").AsString(), QStringLiteral("(manuell)"));
}

// The list toggled a row on every plain click and kept the others, so
// "&Zufügen" added every row ever clicked.
TEST_F(AdressenFrmTest, APlainClickMarksOneRowShiftExtendsAndZufuegenAddsExactlyTheMarkedRows)
{
    Oeffnen();
    Klicken("johanna@x.de");
    Klicken("anna@x.de");
    Frm->btnZufuegen->click();
    EXPECT_EQ(Frm->Empfaenger(), QStringList{"anna@x.de"});
    Klicken("max@x.de");
    // Shift extends from row 0 (max) to row 2 (johanna) and so takes in z between them. The three
    // are appended in row order behind anna from the first round.
    Klicken("johanna@x.de", Qt::ShiftModifier);
    Frm->btnZufuegen->click();
    EXPECT_EQ(Frm->Empfaenger(), (QStringList{"anna@x.de", "max@x.de", "z@x.de", "johanna@x.de"}));
}

// Before, a row taken out of the marking with Ctrl+click stayed highlighted,
// since the current row was drawn so whether marked or not.
TEST_F(AdressenFrmTest, ARowUnmarkedWithCtrlClickLooksUnmarked)
{
    Oeffnen();
    Klicken("max@x.de");
    // The first Ctrl+click marks the row, the second takes the mark away but leaves the row
    // current, which is the state being tested.
    Markieren("johanna@x.de");
    Markieren("johanna@x.de");
    TDBGrid* G = Frm->grdKundenListe;
    ASSERT_EQ(G->currentIndex().row(), ZeileVon("johanna@x.de"));
    const QImage Bild = G->viewport()->grab().toImage();
    // Samples the name cell two pixels in from its left edge at half height, so as to meet the
    // background.
    const auto Farbe = [&](const char* Mail) {
        const QRect R = G->visualRect(G->Model().index(ZeileVon(QString::fromLatin1(Mail)), 1));
        return Bild.pixelColor(R.left() + 2, R.center().y());
    };
    // Anna's row was never clicked and serves as the unmarked reference.
    EXPECT_EQ(Farbe("johanna@x.de"), Farbe("anna@x.de"));
    // The row still marked must differ; without this the comparison above would also pass if
    // marking had no colour at all.
    EXPECT_NE(Farbe("max@x.de"), Farbe("anna@x.de"));
    EXPECT_EQ(G->selectionModel()->selectedRows().size(), 1);
}

// Before, Enter or Tab after the name of a new manual address stored it and
// put the cursor on the first row, so the mail address typed next went into
// another row's name and was lost.
TEST_F(AdressenFrmTest, AfterTheNameOfANewAddressEnterOrTabLeadsToItsMailAddress)
{
    for (const auto& [Taste, Mail] : {std::pair{Qt::Key_Tab, "tab@x.de"}, std::pair{Qt::Key_Return, "enter@x.de"}}) {
        SCOPED_TRACE(Mail);
        Oeffnen();
        Frm->show();
        // Typed keys are sent to the application's focus widget, which exists only while one of
        // its windows is active.
        QApplication::setActiveWindow(Frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frm.get()));
        // The focus widget is looked up anew for each character, so the text follows the focus if
        // an editor opens on the way. The key code is unknown because only the character matters.
        const auto Tippen = [](const QString& Text) {
            for (const QChar C : Text)
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(C), Qt::NoModifier);
        };
        QTest::mouseClick(Frm->btnNeu, Qt::LeftButton);
        // Without a comma the whole text stays in the Name field, so it can be compared as typed.
        const QString Name = QStringLiteral("Neu ") + QString::fromLatin1(Mail);
        // No cell is clicked first: "Neu" itself has to put the cursor into the new row's name.
        Tippen(Name);
        QTest::keyClick(QApplication::focusWidget(), Taste);
        Tippen(QString::fromLatin1(Mail));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::mouseClick(Frm->btnOK, Qt::LeftButton);
        EXPECT_EQ(Frm->result(), TAdressenFrm::mrOk);
        TTable T(&Session);
        OpenTable(T, QStringLiteral("ADRESSEN.DB"));
        // Found through a second table, so the row is really stored and not just pending in the
        // window.
        ASSERT_TRUE(T.Locate(QStringLiteral("Mail"), QString::fromLatin1(Mail), 0));
        EXPECT_EQ(T.FieldByName("Name").AsString(), Name);
        EXPECT_EQ(T.FieldByName("Typ").AsInteger(), 0);
        // The first row must keep both its name and its mail address, as it is the one that stray
        // typing would hit.
        EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Name", QStringLiteral("Manuell")), 1);
        EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Mail", QStringLiteral("max@x.de")), 1);
        Frm.reset();
    }
}

// "&Abbrechen", Esc and the close box each ask before an address being typed
// goes: "Abbrechen" stays with the typing, "Ja" stores it, "Nein" drops it.
// A name still in its cell is taken along, not stored on the way out (a
// name left by Tab is stored at once); a new row nobody typed into goes
// without a question.
TEST_F(AdressenFrmTest, EveryWayOutAsksBeforeATypedAddressIsStoredOrDropped)
{
    enum TWeg { Knopf, Esc, Schliessfeld };
    // Without MitMail the name is still in its open cell and nothing is stored yet. With it, Tab
    // has already stored the name, and only the mail address is at stake.
    const struct {
        const char* Fall;
        TWeg Weg;
        bool MitMail;  // the name left by Tab and the mail address typed
        const char* Antwort;
    } Faelle[] = {
        {"Abbrechen, Name, Ja", Knopf, false, "Yes"},
        {"Schließfeld, Name, Ja", Schliessfeld, false, "Yes"},
        {"Abbrechen, Name, Nein", Knopf, false, "No"},
        {"Schließfeld, Name, Nein", Schliessfeld, false, "No"},
        {"Abbrechen, Mail, Ja", Knopf, true, "Yes"},
        {"Esc, Mail, Ja", Esc, true, "Yes"},
        {"Esc, Mail, Nein", Esc, true, "No"},
        {"Schließfeld, Mail, Nein", Schliessfeld, true, "No"},
    };
    const QString Frage = QStringLiteral("Sollen die Änderungen noch gespeichert werden ?");
    const auto Tippen = [](const QString& Text) {
        for (const QChar C : Text)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(C), Qt::NoModifier);
    };
    int Nr = 0;
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Fall);
        const QString Name = QStringLiteral("Neumann%1").arg(++Nr);
        const QString Mail = QStringLiteral("nora%1@neumann.de").arg(Nr);
        const int Vorher = CountRows(QStringLiteral("ADRESSEN.DB"), "Typ", QStringLiteral("0"));
        Oeffnen();
        Frm->show();
        QApplication::setActiveWindow(Frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frm.get()));
        QTest::mouseClick(Frm->btnNeu, Qt::LeftButton);
        Tippen(Name + QStringLiteral(", Nora"));
        if (F.MitMail) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            Tippen(Mail);
        }
        // Run twice in each case, first with "Cancel" and then with the answer under test. The
        // events are processed so that anything posted by the way out is done before the checks.
        const auto Gehen = [&] {
            switch (F.Weg) {
            case Knopf: QTest::mouseClick(Frm->btnAbbrechen, Qt::LeftButton); break;
            case Esc: QTest::keyClick(Frm->lbEmpfaenger, Qt::Key_Escape); break;
            case Schliessfeld: Frm->close(); break;
            }
            QCoreApplication::processEvents();
        };
        // Esc in the open cell would be the cell's own; it is pressed in the
        // recipient list.
        if (F.Weg == Esc)
            QTest::mouseClick(Frm->lbEmpfaenger->viewport(), Qt::LeftButton);
        // Registered before leaving, because the question comes up and is answered inside the call
        // to Gehen.
        ExpectQuestion(QStringLiteral("Cancel"), Frage);
        Gehen();
        EXPECT_TRUE(Frm->isVisible());
        // Staying stores nothing more: the count is up by one just where Tab had stored the name
        // before.
        EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Typ", QStringLiteral("0")), Vorher + (F.MitMail ? 1 : 0));
        ExpectQuestion(QLatin1String(F.Antwort), Frage);
        Gehen();
        EXPECT_FALSE(Frm->isVisible());
        // The result is mrCancel even after "Ja"; storing the typed address does not turn the way
        // out into an OK.
        EXPECT_EQ(Frm->result(), TAdressenFrm::mrCancel);
        Frm.reset();
        const bool Ja = QLatin1String(F.Antwort) == QLatin1String("Yes");
        // For "Esc, Mail, Nein" the name counts 1, since Tab had stored it, while the mail address
        // counts 0. For "Abbrechen, Name, Nein" both are 0.
        EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Name", Name), Ja || F.MitMail ? 1 : 0);
        EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Mail", Mail), Ja && F.MitMail ? 1 : 0);
    }

    // Forgets the questions of the cases above, so that the closing check covers just the
    // untouched new row.
    TestResponder().Reset();
    Oeffnen();
    Frm->show();
    const int Vorher = CountRows(QStringLiteral("ADRESSEN.DB"), "Typ", QStringLiteral("0"));
    QTest::mouseClick(Frm->btnNeu, Qt::LeftButton);
    QTest::mouseClick(Frm->btnAbbrechen, Qt::LeftButton);
    EXPECT_FALSE(Frm->isVisible());
    EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Typ", QStringLiteral("0")), Vorher);
    ExpectNothingAsked();
}

TEST_F(AdressenFrmTest, ZufuegenAddsTheMarkedAddressesAndAnnaAfterJohanna)
{
    Oeffnen();
    // With no row marked, the button adds nothing, not even the current row.
    Frm->btnZufuegen->click();
    EXPECT_EQ(Frm->Empfaenger(), QStringList());
    Markieren("johanna@x.de");
    Frm->btnZufuegen->click();
    Markieren("anna@x.de");
    // Marking johanna again works because adding cleared the marks; otherwise this Ctrl+click
    // would unmark her. She is already a recipient and is not listed twice.
    Markieren("johanna@x.de");
    Frm->btnZufuegen->click();
    EXPECT_EQ(Frm->Empfaenger(), (QStringList{"johanna@x.de", "anna@x.de"}));
    EXPECT_TRUE(Frm->grdKundenListe->selectionModel()->selectedRows().isEmpty());
    Frm->lbEmpfaenger->item(0)->setSelected(true);
    Frm->btnEntfernen->click();
    EXPECT_EQ(Frm->Empfaenger(), QStringList{"anna@x.de"});
}

TEST_F(AdressenFrmTest, NewManualRowsStartWithAtAndConsecutiveNumbersAboveTheHighest)
{
    Oeffnen();
    // The highest among the manual rows' 4 and 9; the customers' 900 and up do not count.
    EXPECT_EQ(LastManualAddressNumber, 9);
    for (const char* Erwartet : {"10", "11"}) {
        Frm->btnNeu->click();
        EXPECT_EQ(Frm->tblAdressen.FieldByName("Typ").AsInteger(), 0);
        EXPECT_EQ(Frm->tblAdressen.FieldByName("Nummer").AsString(), QString::fromLatin1(Erwartet));
        EXPECT_EQ(Frm->tblAdressen.FieldByName("Mail").AsString(), QStringLiteral("@"));
        // Called directly in place of leaving the name cell. It stores the row, so the next round
        // starts from a finished one and gets 11.
        Frm->NameSpalteVerlassen(QStringLiteral("Neu") + Erwartet + QStringLiteral(", Nina"));
    }
    // The name is split at the comma and the blank after it stays, hence " Nina" with a leading
    // space.
    EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Vorname", QStringLiteral(" Nina")), 2);
    EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Name", QStringLiteral("Neu11")), 1);
}

TEST_F(AdressenFrmTest, AManualRowWithANumberThatIsNoWholeNumberDoesNotStopTheWindow)
{
    TTable Adressen(&Session);
    OpenTable(Adressen, QStringLiteral("ADRESSEN.DB"));
    // Stored before the window opens, because the highest number is already determined once it is
    // open.
    Adressen.Append();
    Adressen.FieldByName("Typ").SetAsInteger(0);
    Adressen.FieldByName("Nummer").SetAsString(QStringLiteral("abc"));
    Adressen.FieldByName("Name").SetAsString(QStringLiteral("Kaputt"));
    Adressen.Post();
    Oeffnen();
    // The unreadable "abc" is passed over and the highest number is still 9.
    EXPECT_EQ(LastManualAddressNumber, 9);
}

TEST_F(AdressenFrmTest, LoeschenDeletesManualRowsAndStopsAtACustomerWithItsText)
{
    Oeffnen();
    Markieren("max@x.de");
    Markieren("johanna@x.de");
    // Marked last although it stands above johanna: the question about "Zweiter" is expected
    // before the customer's refusal, so the rows are handled in list order.
    Markieren("z@x.de");
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Soll der Mailempfänger \"Manuell\" wirklich gelöscht werden ?"));
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("\"Zweiter\""));
    Frm->btnLoeschen->click();
    EXPECT_TRUE(MsgTexts().contains(QStringLiteral("Ein Stammdatensatz (Kunde) kann nicht gelöscht werden!")));
    // "Yes" removed max, "No" kept z, and the refused customer is still there.
    EXPECT_EQ(Gelistet(), (QStringList{"z@x.de", "johanna@x.de", "anna@x.de", "dora@x.de", "labor7@x.de"}));
}

TEST_F(AdressenFrmTest, ALaboratoryShownAsManualCannotBeDeletedHere)
{
    Oeffnen();
    Markieren("labor7@x.de");
    Frm->btnLoeschen->click();
    // The doubled brackets are right: the kind's text "(manuell)" has its own. Comparing the whole
    // list also shows that no delete question was asked. Typ decides here, not the text shown.
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Ein Stammdatensatz ((manuell)) kann nicht gelöscht werden!")});
    EXPECT_TRUE(Gelistet().contains("labor7@x.de"));
}

TEST_F(AdressenFrmTest, OnlyAManualRowsNameIsTypedInPlaceAndSplitWhenTheCellIsLeft)
{
    Oeffnen();
    Frm->show();
    TDBGridModel& M = Frm->grdKundenListe->Model();
    Frm->grdKundenListe->setCurrentIndex(M.index(2, 1));   // Berger, a customer
    // The edit triggers change with the current row, so moving the current index is enough to lock
    // or open the name column.
    EXPECT_EQ(Frm->grdKundenListe->editTriggers(), QAbstractItemView::NoEditTriggers);
    Frm->grdKundenListe->setCurrentIndex(M.index(0, 1));   // Manuell
    EXPECT_NE(Frm->grdKundenListe->editTriggers(), QAbstractItemView::NoEditTriggers);
    // A plain line edit stands in for the cell's editor; handing it to the delegate's setModelData
    // does what leaving the cell does, without opening one.
    QLineEdit Getippt(QStringLiteral("Albers, Anna"));
    Frm->grdKundenListe->itemDelegateForColumn(1)->setModelData(&Getippt, &M, M.index(0, 1));
    // Back in browse state means the row was posted at once, not left in edit.
    EXPECT_EQ(Frm->tblAdressen.State(), dsBrowse);
    EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Vorname", QStringLiteral(" Anna")), 1);
    EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Name", QStringLiteral("Albers")), 1);
    Frm->hide();
}

// The grid had neither a keyboard delete nor a keyboard append; they are
// the grid's own now, and only a manual row may be deleted here.
TEST_F(AdressenFrmTest, CtrlDelDeletesOnlyAManualRowAndInsertOrDownOnTheLastRowStartsOne)
{
    Oeffnen();
    Frm->show();
    QApplication::setActiveWindow(Frm.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frm.get()));
    TDBGrid* G = Frm->grdKundenListe;
    TDBGridModel& M = G->Model();
    G->setFocus();
    G->setCurrentIndex(M.index(2, 0));   // Berger, a customer
    QTest::keyClick(G, Qt::Key_Delete, Qt::ControlModifier);
    // On a customer's row the key does nothing at all: no question, no refusal.
    EXPECT_TRUE(MsgTexts().isEmpty());
    EXPECT_TRUE(Gelistet().contains("johanna@x.de"));

    // "Cancel" has to come first, as it leaves the row in place for "OK" to delete.
    for (const char* Antwort : {"Cancel", "OK"}) {
        SCOPED_TRACE(Antwort);
        G->setCurrentIndex(M.index(0, 0));   // Manuell
        ExpectQuestion(QString::fromLatin1(Antwort), QStringLiteral("Datensatz löschen?"));
        QTest::keyClick(G, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Mail", QStringLiteral("max@x.de")),
                  QByteArray(Antwort) == "Cancel" ? 1 : 0);
    }

    // With Manuell gone the rows have moved up, so row 1 is now Berger: a new row can be started
    // from a customer's row too.
    G->setCurrentIndex(M.index(1, 0));
    QTest::keyClick(G, Qt::Key_Insert);
    EXPECT_EQ(Frm->tblAdressen.State(), dsInsert);
    // Number 4 was deleted, but 9 is still the highest, so the new row gets 10.
    EXPECT_EQ(Frm->tblAdressen.FieldByName("Nummer").AsString(), QStringLiteral("10"));
    EXPECT_EQ(Frm->tblAdressen.FieldByName("Mail").AsString(), QStringLiteral("@"));
    // Moves to the name column of the same new row, where the typing is to go.
    G->setCurrentIndex(G->currentIndex().sibling(G->currentIndex().row(), 1));
    for (const QChar C : QStringLiteral("Neu"))
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(C), Qt::NoModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Name", QStringLiteral("Neu")), 1);

    G->setCurrentIndex(M.index(M.rowCount() - 1, 0));
    QTest::keyClick(G, Qt::Key_Down);
    EXPECT_EQ(Frm->tblAdressen.State(), dsInsert);
    EXPECT_EQ(Frm->tblAdressen.FieldByName("Nummer").AsString(), QStringLiteral("11"));
    // A new row nobody has typed into is kept, so a second Down neither stores it nor uses up
    // number 12.
    QTest::keyClick(G, Qt::Key_Down);
    EXPECT_EQ(Frm->tblAdressen.FieldByName("Nummer").AsString(), QStringLiteral("11")) << "one new row at a time";
    QTest::keyClick(G, Qt::Key_Escape);   // a new row is dropped without asking
    EXPECT_EQ(Frm->tblAdressen.State(), dsBrowse);
    EXPECT_EQ(CountRows(QStringLiteral("ADRESSEN.DB"), "Nummer", QStringLiteral("11")), 0);
    Frm->hide();
}

TEST_F(AdressenFrmTest, DelRemovesTheSelectedLinesAndARightClickOnlyMovesTheCurrentLine)
{
    Oeffnen();
    Frm->show();
    Frm->lbEmpfaenger->addItems({"a@x.de", "b@x.de", "c@x.de"});
    Frm->lbEmpfaenger->setCurrentRow(0);
    const QRect Zweite = Frm->lbEmpfaenger->visualItemRect(Frm->lbEmpfaenger->item(1));
    QTest::mouseClick(Frm->lbEmpfaenger->viewport(), Qt::RightButton, {}, Zweite.center());
    EXPECT_EQ(Frm->lbEmpfaenger->currentRow(), 1);
    // A point two pixels above the lower edge, below the three lines; a right click that hits no
    // line leaves the current one alone.
    QTest::mouseClick(Frm->lbEmpfaenger->viewport(), Qt::RightButton, {}, QPoint(5, Frm->lbEmpfaenger->viewport()->height() - 2));
    EXPECT_EQ(Frm->lbEmpfaenger->currentRow(), 1);
    Frm->lbEmpfaenger->clearSelection();
    Frm->lbEmpfaenger->item(0)->setSelected(true);
    Frm->lbEmpfaenger->item(2)->setSelected(true);
    QTest::keyClick(Frm->lbEmpfaenger, Qt::Key_Delete);
    EXPECT_EQ(Frm->Empfaenger(), QStringList{"b@x.de"});
    Frm->hide();
}

// The recipient list got what the address grid left of the window, 70
// pixels, and showed "hans@exam…".
TEST_F(AdressenFrmTest, ALongRecipientAddressShowsWholeInTheRecipientList)
{
    const QString Lang = QStringLiteral("hans.mustermann@zahnarztpraxis-nord.de");
    {
        // The block closes this table again before the window opens on the same file.
        TTable Adressen(&Session);
        OpenTable(Adressen, QStringLiteral("ADRESSEN.DB"));
        Adressen.Append();
        Adressen.FieldByName("Typ").SetAsInteger(1);
        Adressen.FieldByName("Nummer").SetAsString(QStringLiteral("903"));
        Adressen.FieldByName("Name").SetAsString(QStringLiteral("Mustermann"));
        Adressen.FieldByName("Mail").SetAsString(Lang);
        Adressen.Post();
    }
    Oeffnen();
    Klicken(Lang);
    Frm->btnZufuegen->click();
    ASSERT_EQ(Frm->Empfaenger(), QStringList{Lang});
    QListWidget* L = Frm->lbEmpfaenger;
    const QRect Zeile = L->visualItemRect(L->item(0));
    // Compares the room with the text's width in the list's own font, so the check holds whatever
    // font the machine uses.
    EXPECT_GE(L->viewport()->width(), L->fontMetrics().horizontalAdvance(Lang));
    EXPECT_TRUE(L->viewport()->rect().contains(Zeile)) << Zeile.width() << " in " << L->viewport()->width();
    EXPECT_FALSE(L->horizontalScrollBar()->isVisible());
    // The address grid keeps its whole columns beside it.
    EXPECT_GE(Frm->grdKundenListe->width(), Frm->grdKundenListe->WholeColumnsWidth());
}

// A picture for a person to look at; nothing is compared.
TEST_F(AdressenFrmTest, SavesAPictureOfTheWindow)
{
    Oeffnen();
    Markieren("anna@x.de");
    Frm->btnZufuegen->click();
    // Created below the working directory the test is started in; mkpath also succeeds if the
    // folder is already there.
    const QString Folder = QDir::current().filePath(QStringLiteral("patients_screens"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    EXPECT_TRUE(Frm->grab().save(Folder + QStringLiteral("/adressen.png")));
    std::cout << "Bild in " << Folder.toStdString() << "\n";
}

}  // namespace
