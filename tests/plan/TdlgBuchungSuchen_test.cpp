// The plan search: which bookings it lists, its search, sorting and switch,
// the closing checks with the record lock, and the delete from the list.
#include "tests/plan/PlanNeuFixture.h"

#include "lib/jximports/controls/JXImage.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "tests/programsupport/VoucherHolder.h"
#include "tests/support/ChildProcess.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "tests/support/MsgScript.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include <QApplication>

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {
// Character 13 is the carriage return between the two sentences of the deletion question. The
// expected text has to be joined with it, as a newline would not match.
const QChar CR(13);
// Used twice: as the sole message when the closing check meets a held voucher, and as the second
// message, after the question, when a deletion does.
const QString Gesperrt = QStringLiteral("Diese Planung ist bereits durch einen anderen Benutzer gesperrt !");

// Makes FormKeyDown callable from the tests, which pass it a key by reference and read back
// whether it was used up.
class Suche : public TdlgBuchungSuchen {
public:
    using TdlgBuchungSuchen::FormKeyDown;
};

// The helpers look at the data from two sides. Liste walks the dialog's own table and so sees its
// filter and sorting, while Zeilen opens a table of its own and also counts rows that the dialog
// does not list.
class PlanSearchTest : public PlanNeuTest {
protected:
    // Names (or kinds of work) of the list in its order.
    static QStringList Liste(TdlgBuchungSuchen& D, const char* Feld = "PatientenName")
    {
        // Walking the list moves the record the dialog stands on. A Locate made before this call
        // is lost, so tests that need a certain record locate it afterwards.
        QStringList Namen;
        for (D.tblBuchung.First(); !D.tblBuchung.Eof(); D.tblBuchung.Next())
            Namen << D.tblBuchung.FieldByName(QLatin1String(Feld)).AsString();
        // The walk ends behind the last record. Going back to the first one lets a test read
        // fields straight afterwards, as the check of "Benutzer" does for Adam.
        D.tblBuchung.First();
        return Namen;
    }
    // Counts the rows of a table whose field holds the value. No filter is set, and each
    // comparison adds 0 or 1, so the result 0 means that no row of that booking or voucher is
    // left.
    int Zeilen(const char* Tabelle, const char* Feld, int Wert)
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QLatin1String(Tabelle));
        T.Open();
        int Anzahl = 0;
        for (T.First(); !T.Eof(); T.Next())
            Anzahl += T.FieldByName(QLatin1String(Feld)).AsInteger() == Wert;
        return Anzahl;
    }
    // Adds a single plan row to the booking. Only level and tooth can be chosen; the other values
    // are fixed, because the tests ask just whether a booking has plan rows and how many.
    void Planung(int Buchung, int Ebene = 1, int Zahn = 11)
    {
        PlanSaetzeEinfuegen(Buchung, {{Ebene, Zahn, 1, 11, 1}});
    }
};

TEST_F(PlanSearchTest, TheListShowsOpenPlansOnlyAndTheSwitchShowsTheTypicalWorks)
{
    // Each booking differs from Adam's in the point under test: Bert's voucher has the entry
    // "R-1", Carl is a typical work with a voucher, Dora has no voucher and the "Teleskop" has
    // neither name nor voucher.
    const int Adam = BuchungAnlegen(QStringLiteral("Adam"), QStringLiteral("Krone"), 0, 9001);
    BelegAnlegen(9001, Adam, QString(), QStringLiteral("Ute"));
    const int Bert = BuchungAnlegen(QStringLiteral("Bert"), QStringLiteral("Krone"), 0, 9002);
    BelegAnlegen(9002, Bert, QStringLiteral("R-1"));
    const int Carl = BuchungAnlegen(QStringLiteral("Carl"), QStringLiteral("Brücke"), 1, 9003);
    BelegAnlegen(9003, Carl, QStringLiteral("R-2"));
    BuchungAnlegen(QStringLiteral("Dora"), QStringLiteral("Krone"), 0);
    BuchungAnlegen(QString(), QStringLiteral("Teleskop"), 1);
    // Emil has an open voucher just as Adam has. What keeps him off the list is therefore the
    // reference set on the host's voucher below.
    const int Emil = BuchungAnlegen(QStringLiteral("Emil"), QStringLiteral("Krone"), 0, 9006);
    BelegAnlegen(9006, Emil);
    // The tilde sorts after "{", so this name falls outside a range that ends with that character.
    const int Tilde = BuchungAnlegen(QStringLiteral("~Tilde"), QStringLiteral("Krone"), 0, 9007);
    BelegAnlegen(9007, Tilde);
    // The host's voucher refers to Emil's booking, the screen shows another.
    H->tblBelege.FieldByName(QStringLiteral("ZS_Referenz")).SetAsInteger(Emil);

    Suche D;
    EXPECT_EQ(D.windowTitle(), QStringLiteral("Bitte wählen Sie die gewünschte Planung"));
    EXPECT_EQ(int(D.HelpContext), 44);
    // The list is already narrowed when the dialog opens, before a search was made. "~Tilde" joins
    // it only after the empty search that follows.
    EXPECT_EQ(Liste(D), QStringList({"Adam"}));
    EXPECT_EQ(D.tblBuchung.FieldByName(QStringLiteral("Benutzer")).AsString(), QStringLiteral("Ute"));
    // The voucher number 9001 is padded to eight digits, 00009001, and stands behind 2026.
    EXPECT_EQ(D.tblBuchung.FieldByName(QStringLiteral("AufNummer")).AsString(), QStringLiteral("202600009001"));

    // An empty search lists everything, also past "{".
    D.NearestButClick();
    EXPECT_EQ(Liste(D), QStringList({"Adam", "~Tilde"}));
    // Lower case on purpose: "ad" has to find "Adam", so the search must not depend on case.
    D.SearchED->setText(QStringLiteral("ad"));
    D.NearestButClick();
    EXPECT_EQ(Liste(D), QStringList({"Adam"}));
    D.SearchED->setText(QStringLiteral("x"));
    D.NearestButClick();
    // A search without a hit shows an empty list instead of staying on the previous hits, and
    // warns with a beep.
    EXPECT_TRUE(Liste(D).isEmpty());
    ExpectBeep(TBeepKind::Warning);
    // The edit still holds "x". Two names after this click show that the text no longer narrows
    // the list once the button is released.
    D.NearestBut->setChecked(false);
    D.NearestButClick();
    EXPECT_EQ(Liste(D).size(), 2);

    // Ctrl+F12 switches to the typical works and back.
    int Key = Qt::Key_F12;
    // The handler takes the key by reference and sets it to 0 when it has used it, which is
    // checked next.
    D.FormKeyDown(Key, Qt::ControlModifier);
    EXPECT_EQ(Key, 0);
    EXPECT_TRUE(D.chbTyp->isChecked());
    EXPECT_EQ(D.ArtFilter, 1);
    EXPECT_EQ(D.tblBuchung.IndexFieldNames(), QStringLiteral("Arbeitsart"));
    // "Brücke" is Carl's booking. It was missing among the open plans because of its kind, and
    // here its voucher does not keep it out. The order is that of the new index on "Arbeitsart".
    EXPECT_EQ(Liste(D, "Arbeitsart"), QStringList({"Brücke", "Teleskop"}));
    EXPECT_FALSE(D.Spalten().join(QLatin1Char('|')).contains(QLatin1String("PatientenName")));
    // A column is given as field, width and title, separated by tabs. Without the patient column
    // "Arbeitsart" is 59 wide; beside the patient's 27 it shrinks to 31.
    EXPECT_TRUE(D.Spalten().contains(QStringLiteral("Arbeitsart\t59\tArbeitsart")));
    EXPECT_TRUE(D.TitelKursiv(QStringLiteral("Arbeitsart")));
    EXPECT_FALSE(D.TitelKursiv(QStringLiteral("PatientenName")));
    // The first call left 0 in Key, so it must be loaded again or the second call would get no key
    // at all.
    Key = Qt::Key_F12;
    D.FormKeyDown(Key, Qt::ControlModifier);
    EXPECT_FALSE(D.chbTyp->isChecked());
    EXPECT_EQ(D.ArtFilter, 0);
    EXPECT_EQ(D.tblBuchung.IndexFieldNames(), QStringLiteral("PatientenName"));
    EXPECT_TRUE(D.Spalten().contains(QStringLiteral("PatientenName\t27\tPatient")));
    EXPECT_TRUE(D.Spalten().contains(QStringLiteral("Arbeitsart\t31\tArbeitsart")));

    // The titles sort.
    D.TitelClick(QStringLiteral("Arbeitsart"));
    EXPECT_TRUE(D.TitelKursiv(QStringLiteral("Arbeitsart")));
    D.TitelClick(QStringLiteral("Benutzer"));
    // A click on the title "Benutzer" leaves the sorting as it was; the index is still the one
    // chosen by the click before.
    EXPECT_EQ(D.tblBuchung.IndexFieldNames(), QStringLiteral("Arbeitsart"));
}

// The keys as the user presses them: Up and Down in the search edit move the
// list, Enter in the edit or the list chooses, Enter elsewhere moves on.
TEST_F(PlanSearchTest, UpDownMoveTheListFromTheSearchEditAndEnterChoosesOnlyThereOrInTheList)
{
    // Booking and voucher share a number. It is raised only after the voucher has been created, so
    // the pairs are 9101, 9102 and 9103.
    int Nr = 9101;
    for (const char* Name : {"Adam", "Anna", "Arno"}) {
        const int B = BuchungAnlegen(QString::fromLatin1(Name), QStringLiteral("Krone"), 0, Nr);
        BelegAnlegen(Nr++, B);
    }
    const auto Name = [](TdlgBuchungSuchen& D) { return D.tblBuchung.FieldByName(QStringLiteral("PatientenName")).AsString(); };
    {
        Suche D;
        D.show();
        QApplication::setActiveWindow(&D);
        // Focus and key presses depend on an active window. Without this wait the keys could be
        // sent before the edit has the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
        D.SearchED->setFocus();
        D.tblBuchung.First();
        ASSERT_EQ(Name(D), QStringLiteral("Adam"));
        // Starting on Adam, two steps down and one up lead over Anna and Arno back to Anna. The
        // last step proves that Up moves by one record as well and does not jump to the start.
        const struct {
            Qt::Key Taste;
            const char* Danach;
        } Schritte[] = {{Qt::Key_Down, "Anna"}, {Qt::Key_Down, "Arno"}, {Qt::Key_Up, "Anna"}};
        for (const auto& Schritt : Schritte) {
            QTest::keyClick(D.SearchED, Schritt.Taste);
            EXPECT_EQ(Name(D), QString::fromLatin1(Schritt.Danach));
        }
        // Enter on the search button moves on and chooses nothing.
        D.NearestBut->setFocus();
        QTest::keyClick(D.NearestBut, Qt::Key_Return);
        EXPECT_EQ(D.ModalResult(), mrNone);
        EXPECT_NE(D.focusWidget(), static_cast<QWidget*>(D.NearestBut));
        EXPECT_TRUE(D.isVisible());
    }
    // Each pass takes a new dialog, because Enter sets the modal result and the second pass would
    // otherwise find the mrOk of the first. A new list stands on Adam, so one Down must end on
    // Anna.
    for (bool ImGitter : {false, true}) {
        SCOPED_TRACE(ImGitter ? "in the list" : "in the search edit");
        Suche D;
        D.show();
        QApplication::setActiveWindow(&D);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
        // The cast gives both branches a common type; the grid and the edit are different classes,
        // and the conditional operator would not find one by itself.
        QWidget* Ziel = ImGitter ? static_cast<QWidget*>(D.grdSuchen) : D.SearchED;
        Ziel->setFocus();
        QTest::keyClick(Ziel, Qt::Key_Down);
        QTest::keyClick(Ziel, Qt::Key_Return);
        EXPECT_EQ(D.ModalResult(), mrOk);
        EXPECT_EQ(Name(D), QStringLiteral("Anna"));
    }
}

TEST_F(PlanSearchTest, TheTypicalWorkModesListTemplatesWithoutOrWithPlanRecords)
{
    const int Ohne = BuchungAnlegen(QString(), QStringLiteral("Inlay"), 1);
    const int Mit = BuchungAnlegen(QString(), QStringLiteral("Teleskop"), 1);
    // The plan row is the only thing that tells the two templates apart for the modes: mode 1
    // lists the one without, mode 2 the one with such a row.
    Planung(Mit, 2);
    Suche Eins;
    Eins.TypischModusSetzen(1);
    EXPECT_EQ(Liste(Eins, "Buchungs-Nr"), QStringList({QString::number(Ohne)}));
    EXPECT_EQ(Eins.cmPlanungLoeschen->text(), QStringLiteral("Arbeitsart mit Referenz-Bildern löschen"));
    Suche Zwei;
    Zwei.TypischModusSetzen(2);
    EXPECT_EQ(Liste(Zwei, "Buchungs-Nr"), QStringList({QString::number(Mit)}));
    EXPECT_EQ(Zwei.cmPlanungLoeschen->text(), QStringLiteral("Wahleistung mit Referenz-Bildern löschen"));
    EXPECT_EQ(int(Zwei.HelpContext), 68);
    Suche Null;
    EXPECT_EQ(Null.cmPlanungLoeschen->text(), QStringLiteral("Planung löschen"));
    Null.TypischModusSetzen(0);
    // Mode 0 does not look at plan rows, so both templates are listed, and the button keeps the
    // text of the plain search.
    EXPECT_EQ(Liste(Null, "Buchungs-Nr").size(), 2);
    EXPECT_EQ(Null.cmPlanungLoeschen->text(), QStringLiteral("Planung löschen"));
}

TEST_F(PlanSearchTest, TheClosingChecks)
{
    // Shared by the blocks below. It is the sole booking made here so far and has no voucher, so
    // the first dialog has nothing to list.
    const int Vorlage = BuchungAnlegen(QString(), QStringLiteral("Teleskop"), 1);
    {
        // Nothing listed.
        Suche D;
        // Abschluss takes the result the dialog is to close with and returns the one allowed. A
        // wanted 1 becomes 2 when no record can be chosen; a 2 stays 2.
        EXPECT_EQ(D.Abschluss(1), 2);
        ExpectBeep(TBeepKind::Warning);
        EXPECT_EQ(D.Abschluss(2), 2);
    }
    {
        // A typical work without a voucher: only when sorted by kind of work.
        Suche D;
        // Set directly and not through Ctrl+F12, which would also change the index. This way the
        // typical works are listed while the sorting is still by patient, the case that has to be
        // refused.
        D.ArtFilter = 1;
        D.NearestButClick();
        ASSERT_TRUE(D.tblBuchung.Locate(QStringLiteral("Buchungs-Nr"), Vorlage, {}));
        EXPECT_EQ(D.Abschluss(1), 2);
        D.TitelClick(QStringLiteral("Arbeitsart"));
        // Located again after the sorting has changed, so that the next check is about the same
        // template as the one before.
        ASSERT_TRUE(D.tblBuchung.Locate(QStringLiteral("Buchungs-Nr"), Vorlage, {}));
        EXPECT_EQ(D.Abschluss(1), 1);
    }
    {
        // The voucher table given to the search follows the choice.
        const int Adam = BuchungAnlegen(QStringLiteral("Adam"), QStringLiteral("Krone"), 0, 9001);
        BelegAnlegen(9001, Adam);
        Suche D;
        // Vorbereiten opens this table, and Abschluss(1) moves it to the voucher of the chosen
        // booking. The caller can then read "Referenz" 9001 from it.
        H->tblBelegeTemp.SetIndexFieldNames(QStringLiteral("Referenz;BelegSplit"));
        D.Vorbereiten(H->tblBelegeTemp);
        EXPECT_TRUE(H->tblBelegeTemp.Active());
        ASSERT_TRUE(D.tblBuchung.Locate(QStringLiteral("Buchungs-Nr"), Adam, {}));
        EXPECT_EQ(D.Abschluss(1), 1);
        EXPECT_EQ(H->tblBelegeTemp.FieldByName(QStringLiteral("Referenz")).AsInteger(), 9001);
        H->tblBelegeTemp.Close();
    }
}

// Another station editing a voucher until told to stop.
QUORBEL_CHILD_ENTRY(VoucherEditHolder)
{
    // Runs in a process of its own, started by the entry's name with the data folder and the
    // voucher number. It reports "holding" once it edits the voucher, answers "release" with
    // "released" and leaves on "end".
    return HoldVoucherInEdit(Args);
}

TEST_F(PlanSearchTest, AVoucherAnotherStationEditsIsRefusedAndNoLockIsLeftBehind)
{
    const int Adam = BuchungAnlegen(QStringLiteral("Adam"), QStringLiteral("Krone"), 0, 9001);
    BelegAnlegen(9001, Adam);
    Suche D;
    ASSERT_TRUE(D.tblBuchung.Locate(QStringLiteral("Buchungs-Nr"), Adam, {}));

    ChildProcess Andere;
    ASSERT_TRUE(Andere.Start(QStringLiteral("VoucherEditHolder"), {DataDir(), QStringLiteral("9001")}));
    // Waiting for this line makes sure that the voucher is held before the check runs. Otherwise
    // the check could win the race and find no lock.
    ASSERT_EQ(Andere.ReadLine(20000), QStringLiteral("holding")) << Andere.StandardError().toStdString();
    EXPECT_EQ(D.Abschluss(1), 2);
    EXPECT_EQ(MsgTexts(), QStringList({Gesperrt}));
    // The refused attempt must not leave the dialog's own voucher table in edit.
    EXPECT_EQ(D.tblBelege.State(), dsBrowse);
    Andere.WriteLine(QStringLiteral("release"));
    // The answer is awaited before the second try for the same reason. That try uses the same
    // record, so its 1 shows that the lock alone caused the refusal.
    ASSERT_EQ(Andere.ReadLine(20000), QStringLiteral("released"));
    EXPECT_EQ(D.Abschluss(1), 1);
    Andere.WriteLine(QStringLiteral("end"));
    EXPECT_TRUE(Andere.WaitForExit(20000));

    // The check kept no lock: another station can edit the voucher now.
    ChildProcess Dritte;
    // The dialog still exists at this point. A lock it had kept would stop this third process from
    // reporting "holding".
    ASSERT_TRUE(Dritte.Start(QStringLiteral("VoucherEditHolder"), {DataDir(), QStringLiteral("9001")}));
    EXPECT_EQ(Dritte.ReadLine(20000), QStringLiteral("holding")) << Dritte.StandardError().toStdString();
    Dritte.WriteLine(QStringLiteral("release"));
    Dritte.ReadLine(20000);
    Dritte.WriteLine(QStringLiteral("end"));
}

TEST_F(PlanSearchTest, DeletingAPlanRemovesVoucherBookingPlanRowsAndPictures)
{
    // The booking names picture 11, and the lines below add its row and its file. The file's
    // content is no real picture, as only its existence is checked.
    const int Adam = BuchungAnlegen(QStringLiteral("Adam"), QStringLiteral("Krone"), 0, 9001, {{"Photo1", 11}});
    BelegAnlegen(9001, Adam);
    Planung(Adam);
    BildZeile(Adam, 11, QStringLiteral("x"));
    Datei(Bild(Adam, 11), "bild");
    Suche D;
    ASSERT_TRUE(D.tblBuchung.Locate(QStringLiteral("Buchungs-Nr"), Adam, {}));
    // The answer is scripted before the click, because the question comes up inside it. Here the
    // whole text is given, so both sentences and the break between them are checked.
    ExpectQuestion(QStringLiteral("Yes"),
                   QStringLiteral("Das Löschen einer Planung kann nicht rückgängig gemacht werden!") + CR +
                       QStringLiteral("Sind sie sicher, dass Sie die Planung wirklich löschen wollen?"));
    D.cmPlanungLoeschenClick();
    EXPECT_FALSE(BelegFeld(9001, "Referenz").isValid());
    EXPECT_FALSE(BuchungFeld(Adam, "Buchungs-Nr").isValid());
    EXPECT_EQ(Zeilen("GZSPlanung.db", "Buchung", Adam), 0);
    EXPECT_EQ(Zeilen("PHOTOS.DB", "Buchungs-Nr", Adam), 0);
    EXPECT_FALSE(QFile::exists(Bild(Adam, 11)));
    // This table is tied to the voucher number, 9001, whereas the plan and picture rows are tied
    // to the booking number.
    EXPECT_EQ(Zeilen("BELEG2.DB", "Referenz", 9001), 0);
    EXPECT_TRUE(Liste(D).isEmpty());
}

TEST_F(PlanSearchTest, NoDeletesNothingAndTheOpenBookingCannotBeDeleted)
{
    const int Adam = BuchungAnlegen(QStringLiteral("Adam"), QStringLiteral("Krone"), 0, 9001);
    BelegAnlegen(9001, Adam);
    Suche D;
    // A part of the question's text is enough here, since the full wording is checked in the test
    // above.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Planung"));
    D.cmPlanungLoeschenClick();
    EXPECT_TRUE(BuchungFeld(Adam, "Buchungs-Nr").isValid());

    // The screen's booking, were it listed, stays.
    D.NearestBut->setChecked(false);
    D.NearestButClick();
    // Without the filter the dialog's table also reaches the booking the screen shows, which the
    // list leaves out.
    D.tblBuchung.SetFiltered(false);
    ASSERT_TRUE(D.tblBuchung.Locate(QStringLiteral("Buchungs-Nr"), Gezeigt(), {}));
    // Forgets the question answered with "No", so that the messages are counted from 0 again.
    TestResponder().Reset();
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Planung"));
    D.cmPlanungLoeschenClick();
    // Entry 0 is the question, entry 1 the refusal: the booking in work is checked after the user
    // has said "Yes".
    EXPECT_EQ(MsgTexts().value(1),
              QStringLiteral("Die aktuelle in Arbeit befindliche Buchung kann nicht gelöscht werden !"));
    EXPECT_TRUE(BuchungFeld(Gezeigt(), "Buchungs-Nr").isValid());
}

TEST_F(PlanSearchTest, DeletingATypicalWorkOnlyEndsItsTemplateRole)
{
    // Created with GrafikVorhanden set, so that the check after the deletion can see this mark
    // being cleared along with the template mark.
    const int Vorlage = BuchungAnlegen(QString(), QStringLiteral("Inlay"), 1, {}, {{"GrafikVorhanden", true}});
    Suche D;
    D.TypischModusSetzen(1);
    ASSERT_EQ(Liste(D, "Buchungs-Nr"), QStringList({QString::number(Vorlage)}));
    // A known order is set beforehand. The check at the end tells that the session's table still
    // has it, whatever index the deletion used in between.
    S->tblTypisch.SetIndexFieldNames(QStringLiteral("TypischeArbeit;Arbeitsart"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Das Löschen einer Arbeitsart kann nicht"));
    D.cmPlanungLoeschenClick();
    EXPECT_EQ(BuchungFeld(Vorlage, "TypischeArbeit").toInt(), 0);
    EXPECT_EQ(BuchungFeld(Vorlage, "GrafikVorhanden").toBool(), false);
    EXPECT_EQ(S->tblTypisch.IndexFieldNames(), QStringLiteral("TypischeArbeit;Arbeitsart"));
    EXPECT_TRUE(Liste(D).isEmpty());
}

TEST_F(PlanSearchTest, AHeldVoucherDeletesNothing)
{
    const int Adam = BuchungAnlegen(QStringLiteral("Adam"), QStringLiteral("Krone"), 0, 9001);
    BelegAnlegen(9001, Adam);
    Planung(Adam);
    Suche D;
    ChildProcess Andere;
    ASSERT_TRUE(Andere.Start(QStringLiteral("VoucherEditHolder"), {DataDir(), QStringLiteral("9001")}));
    ASSERT_EQ(Andere.ReadLine(20000), QStringLiteral("holding")) << Andere.StandardError().toStdString();
    // The lock is tried only after the "Yes", so the refusal is the second message, and the
    // voucher, the booking and the plan row must all still be there.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Planung"));
    D.cmPlanungLoeschenClick();
    EXPECT_EQ(MsgTexts().value(1), Gesperrt);
    EXPECT_TRUE(BelegFeld(9001, "Referenz").isValid());
    EXPECT_TRUE(BuchungFeld(Adam, "Buchungs-Nr").isValid());
    EXPECT_EQ(Zeilen("GZSPlanung.db", "Buchung", Adam), 1);
    Andere.WriteLine(QStringLiteral("release"));
    Andere.ReadLine(20000);
    Andere.WriteLine(QStringLiteral("end"));
}

TEST_F(PlanSearchTest, AFailureInTheFirstStepDeletesNothing)
{
    const int Adam = BuchungAnlegen(QStringLiteral("Adam"), QStringLiteral("Krone"), 0, 9001);
    BelegAnlegen(9001, Adam);
    Planung(Adam);
    Suche D;
    // LoeschSchritt is called with the number of the step. Throwing at step 1 fails the deletion
    // before a row is gone, and the exception's text is what the user gets to see.
    D.LoeschSchritt = [](int Schritt) {
        if (Schritt == 1)
            throw Exception(QStringLiteral("Platte voll."));
    };
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Planung"));
    D.cmPlanungLoeschenClick();
    EXPECT_EQ(MsgTexts().value(1), QStringLiteral("Platte voll."));
    EXPECT_TRUE(BelegFeld(9001, "Referenz").isValid());
    EXPECT_TRUE(BuchungFeld(Adam, "Buchungs-Nr").isValid());
    EXPECT_EQ(Zeilen("GZSPlanung.db", "Buchung", Adam), 1);
    EXPECT_EQ(Zeilen("BELEG2.DB", "Referenz", 9001), 1);
    EXPECT_EQ(Liste(D), QStringList({"Adam"}));
}

TEST_F(PlanSearchTest, ALaterFailureLeavesOnlyRowsThatTheNextBookingOfThatNumberClears)
{
    const int Adam = BuchungAnlegen(QStringLiteral("Adam"), QStringLiteral("Krone"), 0, 9001);
    BelegAnlegen(9001, Adam);
    Planung(Adam);
    BildZeile(Adam, 11, QStringLiteral("x"));
    Datei(Bild(Adam, 11), "bild");
    Suche D;
    // Failing at step 2 finds voucher and booking already deleted, while the plan row and the
    // picture file are still there. This fixes the order of the steps.
    D.LoeschSchritt = [](int Schritt) {
        if (Schritt == 2)
            throw Exception(QStringLiteral("Platte voll."));
    };
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Planung"));
    D.cmPlanungLoeschenClick();
    EXPECT_EQ(MsgTexts().value(1), QStringLiteral("Platte voll."));
    EXPECT_FALSE(BelegFeld(9001, "Referenz").isValid());
    EXPECT_FALSE(BuchungFeld(Adam, "Buchungs-Nr").isValid());
    EXPECT_EQ(Zeilen("GZSPlanung.db", "Buchung", Adam), 1);
    // Picture files go only after their rows.
    EXPECT_TRUE(QFile::exists(Bild(Adam, 11)));

    // The next new booking takes the number and holds none of the rows.
    H->NewVoucher(false);
    // The rest of the test depends on the freed number being given out again. With another number
    // the leftover rows would not belong to the new booking.
    ASSERT_EQ(Gezeigt(), Adam);
    EXPECT_EQ(Zeilen("GZSPlanung.db", "Buchung", Adam), 0);
    EXPECT_EQ(Zeilen("PHOTOS.DB", "Buchungs-Nr", Adam), 0);
}

TEST_F(PlanSearchTest, TypicalWorkModeOneShowsTheFourPicturesForReview)
{
    // The fields Photo1 to Photo4 name the pictures 1 to 4, whose files are written in the loop
    // below.
    const int Vorlage = BuchungAnlegen(QString(), QStringLiteral("Teleskop"), 1, {},
                                       {{"Photo1", 1}, {"Photo2", 2}, {"Photo3", 3}, {"Photo4", 4}});
    const QColor Farben[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow};
    for (int k = 0; k < 4; ++k) {
        // Each picture has its own colour and shows its number, so a mixed-up order can be seen in
        // the saved screenshot.
        QImage Pic(320, 240, QImage::Format_RGB32);
        Pic.fill(Farben[k]);
        QPainter P(&Pic);
        P.setPen(Qt::white);
        P.setFont(QFont(QStringLiteral("Sans"), 48));
        P.drawText(Pic.rect(), Qt::AlignCenter, QString::number(k + 1));
        // The painter has to let go of the image before it is saved.
        P.end();
        ASSERT_TRUE(Pic.save(Bild(Vorlage, k + 1), "PNG"));
    }
    Suche D;
    D.TypischModusSetzen(1);
    ASSERT_FALSE(Liste(D).isEmpty());
    D.BilderZeigen();
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(D.imgBilder[k]->Picture().HasGraphic()) << k;
    D.resize(900, 1100);
    D.show();
    const QString Folder = QDir::current().filePath(QStringLiteral("plan_screens"));
    QDir().mkpath(Folder);
    EXPECT_TRUE(D.grab().save(Folder + QStringLiteral("/plansuche_typisch.png")));
    D.hide();
    // A missing file empties its image.
    QFile::remove(Bild(Vorlage, 4));
    // Removing the file changes nothing on the screen by itself; the pictures are read anew by
    // this call. The first one must survive it.
    D.BilderZeigen();
    EXPECT_FALSE(D.imgBilder[3]->Picture().HasGraphic());
    EXPECT_TRUE(D.imgBilder[0]->Picture().HasGraphic());
}
}  // namespace
