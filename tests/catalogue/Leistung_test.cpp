/*
 * Drives the service editor TfrmLeistung and its session object S against table files laid out by
 * the fixture, then reads the tables back as rows joined with "|". A typical test seeds rows,
 * builds the form, moves to a service with Gehe or Gezeigt, queues the answer with ExpectQuestion
 * before the step that asks, and compares what was stored. List preset, period, settings and
 * DsWinVorhanden are globals that the form reads while it is built, so they are set before its
 * construction. SetUp puts them back for the next test. KundenSchritteTest adds addresses and
 * documents for the steps kept per customer.
 */
#include "catalogue/LeistungSitzung.h"
#include "catalogue/TdlgArtikelImport.h"
#include "catalogue/TdlgArtikelSuchen.h"
#include "catalogue/TdlgDsExport.h"
#include "catalogue/TfrmLeistung.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/LaborImport.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/PatientControls.h"
#include "tests/catalogue/DsWinStub.h"
#include "tests/catalogue/LeistungFixture.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RealBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

const QString VR = QStringLiteral("VozevaRaved");
const QString DZ = QStringLiteral("Daruze");
// Compared as a whole with the last message, so the \r breaks and the blank before the exclamation
// mark belong to the expected text.
const QString Steuerzeichen = QStringLiteral(
    "Die Artikel-Nummer darf nicht mit den Buchstaben\rZ, K, R oder P beginnen, da diese als Steuerzeichen\rim Beleg "
    "benutzt werden !");

// Padding for the fixed-width record of the hand-over test, where a missing blank would shift the
// later columns. Zero gives an empty string.
QString Blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

}  // namespace

// The tests expect exact contents for lists 7 and 8, so they rely on these lists holding nothing
// but what a test seeds. List 1 comes with services of its own and is used where existing rows are
// wanted.
class LeistungTest : public LeistungFixture {
protected:
    // The base class goes first, because the inherited Tree is used further down to lay out the
    // program folder. The rest are globals that outlive a form and would otherwise carry one
    // test's list, month or program flag into the next.
    void SetUp() override
    {
        LeistungFixture::SetUp();
        // The form takes its list from here during construction, so a test that wants another list
        // has to change this before it declares the form.
        TdlgArtikelSuchen::AktuelleListe = 7;
        LeistungZustand = TLeistungZustand();
        // The month counts from 1 while the month box counts from 0: 3 appears as index 2. Tests
        // that seed turnover for March 2024 depend on this pair.
        Settings.StatistikMonat = 3;
        Settings.StatistikJahr = 2024;
        DsWinOrdner = Tree.Path(QStringLiteral("dswin"));
        QDir().mkpath(DsWinOrdner);
        Settings.DsWinPfad = DsWinOrdner;
        // Off unless a test asks for it. The form decides on the practice system's buttons while
        // it is built, so setting this after the declaration of F comes too late.
        DsWinVorhanden = false;
    }
    // Clears the flag before the base class takes its part down, so that no later test starts with
    // the practice system switched on.
    void TearDown() override
    {
        DsWinVorhanden = false;
        LeistungFixture::TearDown();
    }

    // Reads the stored split rows of one service from the file, not from the form's open table.
    // The index ends in LPos, so the rows arrive in position order, for example "1|A|Teil A|10".
    QStringList Split(int Liste, const QString& Nummer)
    {
        return Zeilen(DZ, QStringLiteral("ARTSPLIT.DB"), QStringLiteral("Liste;Nummer;LPos"),
                      QStringLiteral("LPos;LNummer;Bezeichnung;SplitSatz"), Von(Liste, Nummer));
    }
    // Filters on the list alone, so a stray or missing service in the list shows up too. Rows come
    // in number order because of the index, and a field without a value leaves its place empty, as
    // in "9010|".
    QStringList Artikel(int Liste, const QString& Felder)
    {
        return Zeilen(VR, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"), Felder,
                      [Liste](const TTable& T) { return T.FieldByName(QStringLiteral("Liste")).AsInteger() == Liste; });
    }
    // The part belongs to the same list as the service that contains it, and its name is derived
    // from its number: part A is called "Teil A". LPos is free, so gaps can be seeded.
    void SplitZeile(int Liste, const QString& Nummer, int LPos, const QString& LNummer, double Satz)
    {
        Anfuegen(DZ, QStringLiteral("ARTSPLIT.DB"),
                 {{"Liste", Liste}, {"Nummer", Nummer}, {"LListe", Liste}, {"LNummer", LNummer}, {"LPos", LPos},
                  {"Bezeichnung", QStringLiteral("Teil ") + LNummer}, {"SplitSatz", Satz}, {"Abteilung", 1},
                  {"Techniker", QStringLiteral("T1")}, {"Einprobe", 0}});
    }
    // Moves the editor to a stored service as the number field does.
    static void Gehe(TLeistungSitzung& S, const QString& Nummer)
    {
        // Bezeichnung is the answer for a number that is already stored; a new one would raise the
        // create question instead. ASSERT_EQ ends this helper only, so after a failure the calling
        // test runs on.
        ASSERT_EQ(S.NummerVerlassen(Nummer), TLeistungSitzung::TFokus::Bezeichnung);
    }
    // The editor prepared and shown as the active window on the service.
    static void Gezeigt(TfrmLeistung& F, const QString& Nummer)
    {
        // The session moves to the service before the controls are filled by Anzeigen and the
        // window is shown. The window is then made active and the events processed, since key and
        // focus handling depend on an active window.
        F.Vorbereiten();
        Gehe(F.S, Nummer);
        F.Anzeigen();
        F.show();
        F.activateWindow();
        QApplication::setActiveWindow(&F);
        QApplication::processEvents();
    }

    // Folder in which DsWinStub places its program. Settings.DsWinPfad points to the same path, so
    // the editor looks where the stub is.
    QString DsWinOrdner;
};

// The first block tests what the constructor achieves alone: a record in insert state with its
// defaults, before Vorbereiten has run. What Vorbereiten adds is tested after its call.
TEST_F(LeistungTest, OpensOnAnEmptyNewServiceOfTheListPreset)
{
    TfrmLeistung F;
    EXPECT_EQ(F.windowTitle(), QStringLiteral("Leistungs-Datei bearbeiten"));
    EXPECT_EQ(F.S.tblArtikel.State(), dsInsert);
    EXPECT_EQ(F.cbListe->currentIndex(), 7);
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Liste")).AsInteger(), 7);
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Abteilung")).AsInteger(), 1);
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Kenner")).AsInteger(), 0);
    // Settings.StatistikMonat is 3, and the box counts from 0, hence 2. The year is shown
    // unchanged.
    EXPECT_EQ(F.UmsatzSeite->cbMonat->currentIndex(), 2);
    EXPECT_EQ(F.UmsatzSeite->seJahr->value(), 2024);
    EXPECT_EQ(F.lblNavi->text(), QStringLiteral("Erfassen"));
    EXPECT_EQ(F.cbSonder->count(), 9);
    EXPECT_EQ(F.cbSonder->itemText(8), QStringLiteral("Rekla."));
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Preis0")).DisplayFormat, QStringLiteral("0,.00"));
    // Without the practice system its controls stay hidden; the article
    // interchange shows when the catalogue screen opens the editor.
    for (QWidget* W : std::initializer_list<QWidget*>{F.cbEigenlabor, F.btnEigenlabor, F.btnFremdlabor, F.btnDsWinExport,
                                                      F.btnDsWinImport, F.btnImport})
        EXPECT_TRUE(W->isHidden());
    F.Vorbereiten();
    EXPECT_FALSE(F.btnImport->isHidden());
    EXPECT_FALSE(F.Label41->isHidden());
    EXPECT_FALSE(F.btnPreiseAendern->isHidden());
    EXPECT_EQ(int(F.HelpContext), 5);
}

// The test for control letters is case-sensitive: "Z123" is refused, "z123" becomes a service.
TEST_F(LeistungTest, NumbersBeginningWithControlCharactersAreRefusedLowerCaseIsTaken)
{
    TfrmLeistung F;
    for (const char* N : {"Z123", "K1", "R9", "P01"}) {
        SCOPED_TRACE(N);
        // TFokus::Nummer sends the user back to the number field. The refused text must not reach
        // the record either, so the field stays empty and the record stays in insert state, ready
        // for the next attempt.
        EXPECT_EQ(F.S.NummerVerlassen(QString::fromUtf8(N)), TLeistungSitzung::TFokus::Nummer);
        EXPECT_EQ(MsgTexts().last(), Steuerzeichen);
        EXPECT_EQ(F.S.tblArtikel.State(), dsInsert);
        EXPECT_TRUE(F.S.tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString().isEmpty());
    }
    ExpectBeep(TBeepKind::Warning);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Neuen Datensatz in Leistungs-Datei anlegen?"));
    // A created service answers Weiter, unlike a stored one, which answers Bezeichnung. The record
    // is written at once and then opened again, so the row is in the file while the state is
    // already dsEdit.
    EXPECT_EQ(F.S.NummerVerlassen(QStringLiteral("z123")), TLeistungSitzung::TFokus::Weiter);
    EXPECT_EQ(F.S.tblArtikel.State(), dsEdit);
    EXPECT_EQ(Artikel(7, QStringLiteral("Nummer;Kenner")), QStringList{"z123|0"});
    // No keeps the file as it is.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Neuen Datensatz"));
    // The result is of no interest here; the list read back afterwards has to hold the first
    // service alone.
    F.S.NummerVerlassen(QStringLiteral("0815"));
    EXPECT_EQ(Artikel(7, QStringLiteral("Nummer")), QStringList{"z123"});
}

// The limits are applied on saving, not while the field is set: 150 is stored as 100, -5 as 0, and
// 42.5 passes unchanged.
TEST_F(LeistungTest, TheSplitShareIsKeptWithinZeroAndHundred)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    TfrmLeistung F;
    Gehe(F.S, QStringLiteral("0010"));
    for (const auto& [Eingabe, Gespeichert] : {std::pair{150.0, "100"}, std::pair{-5.0, "0"}, std::pair{42.5, "42,5"}}) {
        // Saving ends the edit state, so each round has to open the record again before it can set
        // the field.
        F.S.tblArtikel.Edit();
        F.S.tblArtikel.FieldByName(QStringLiteral("SplitAnteil")).SetAsFloat(Eingabe);
        F.S.Speichern();
        // The rows are read back with a decimal comma, hence "42,5" for the 42.5 that was set.
        EXPECT_EQ(Artikel(7, QStringLiteral("SplitAnteil")), QStringList{QString::fromUtf8(Gespeichert)});
    }
}

// Service 0020 is the control: it gets turnover in the same three months as 0010, so a deletion
// that went by month or list instead of by number would be noticed.
TEST_F(LeistungTest, DeletingAServiceRemovesItsRowsOfEveryMonthAndYear)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    Leistung(7, QStringLiteral("0020"), QStringLiteral("Andere"));
    for (const auto& [Jahr, Monat] : {std::pair{2023, 12}, std::pair{2024, 3}, std::pair{2024, 4}}) {
        Anfuegen(DZ, QStringLiteral("ARTUMS.DB"), {{"Liste", 7}, {"Nummer", "0010"}, {"Jahr", Jahr}, {"Monat", Monat}, {"ST0", 1}});
        Anfuegen(DZ, QStringLiteral("ARTUMS.DB"), {{"Liste", 7}, {"Nummer", "0020"}, {"Jahr", Jahr}, {"Monat", Monat}, {"ST0", 2}});
    }
    Anfuegen(DZ, QStringLiteral("ABRINFO.DB"), {{"Liste", 7}, {"Nummer", "0010"}, {"Info", "Hinweis"}});
    SplitZeile(7, QStringLiteral("0010"), 1, QStringLiteral("0020"), 50);
    Anfuegen(VR, QStringLiteral("ARTREF.DB"), {{"RefListe", 7}, {"RefNummer", "0010"}, {"Liste", 7}, {"Nummer", "0020"}});
    TfrmLeistung F;
    Gehe(F.S, QStringLiteral("0010"));
    // Each of the three rows of 0010 holds ST0 = 1, so a sum of 1 and not 3 proves that the
    // display is limited to one month while the deletion below is not.
    EXPECT_EQ(F.S.Umsatz.SumMenge(), 1.0);   // March 2024 is shown
    F.S.Loeschen();
    EXPECT_EQ(Artikel(7, QStringLiteral("Nummer")), QStringList{"0020"});
    // Reads the turnover of the whole list, so one comparison proves both that the rows of 0010
    // are gone and that the rows of 0020 survive.
    const auto Umsatz = Zeilen(DZ, QStringLiteral("ARTUMS.DB"), QStringLiteral("Liste;Nummer;Jahr;Monat"),
                               QStringLiteral("Nummer;Jahr;Monat"),
                               [](const TTable& T) { return T.FieldByName(QStringLiteral("Liste")).AsInteger() == 7; });
    EXPECT_EQ(Umsatz, (QStringList{"0020|2023|12", "0020|2024|3", "0020|2024|4"}));
    EXPECT_TRUE(Zeilen(DZ, QStringLiteral("ABRINFO.DB"), QStringLiteral("Liste;Nummer"), QStringLiteral("Nummer"),
                       Von(7, QStringLiteral("0010")))
                    .isEmpty());
    EXPECT_TRUE(Split(7, QStringLiteral("0010")).isEmpty());
    // The reference rows stay.
    EXPECT_EQ(Zeilen(VR, QStringLiteral("ARTREF.DB"), QStringLiteral("RefListe;RefNummer"), QStringLiteral("Nummer"),
                     [](const TTable& T) { return T.FieldByName(QStringLiteral("RefNummer")).AsString() == "0010"; }),
              QStringList{"0020"});
}

TEST_F(LeistungTest, SplitPositionsAreNumberedAfreshAndSurviveMovingBetweenServices)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Erste"));
    Leistung(7, QStringLiteral("0020"), QStringLiteral("Zweite"));
    // The gaps are deliberate. Saving has to turn 2, 5, 9 into 1, 2, 3 and keep the order A, B, C.
    SplitZeile(7, QStringLiteral("0010"), 2, QStringLiteral("A"), 10);
    SplitZeile(7, QStringLiteral("0010"), 5, QStringLiteral("B"), 20);
    SplitZeile(7, QStringLiteral("0010"), 9, QStringLiteral("C"), 70);
    // Y stands before X so that ordering by part number instead of by position would change the
    // result.
    SplitZeile(7, QStringLiteral("0020"), 1, QStringLiteral("Y"), 60);
    SplitZeile(7, QStringLiteral("0020"), 2, QStringLiteral("X"), 40);
    // Taken before the editor opens, as the yardstick for what must come through the moves and
    // saves below unchanged.
    const QStringList Zweite = Split(7, QStringLiteral("0020"));
    TfrmLeistung F;
    Gehe(F.S, QStringLiteral("0010"));
    F.S.tblArtikel.Edit();
    F.S.Speichern();
    EXPECT_EQ(Split(7, QStringLiteral("0010")), (QStringList{"1|A|Teil A|10", "2|B|Teil B|20", "3|C|Teil C|70"}));
    // The parts of 0010 were in use just before. If they stayed loaded, the following save would
    // write them under 0020.
    Gehe(F.S, QStringLiteral("0020"));
    F.S.tblArtikel.Edit();
    F.S.tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Zweite neu"));
    F.S.Speichern();
    EXPECT_EQ(Split(7, QStringLiteral("0020")), Zweite);
    // A new service does not take over the split positions of the one shown before.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Neuen Datensatz"));
    F.S.NummerVerlassen(QStringLiteral("0030"));
    EXPECT_TRUE(Split(7, QStringLiteral("0030")).isEmpty());
    EXPECT_EQ(Split(7, QStringLiteral("0020")), Zweite);
}

// The bulk buttons write to the rows directly, not through the ordinary save. Two things show it:
// the split position keeps its gap, and the external program is not started.
TEST_F(LeistungTest, BulkActionsTouchTheCurrentListOnlyAndHandNothingOver)
{
    // The stub and the flag both come before the form, which looks for the practice system while
    // it is built.
    DsWinStub Stub(DsWinOrdner);
    DsWinVorhanden = true;
    Leistung(7, QStringLiteral("9010"), QStringLiteral("Eins"));
    Leistung(7, QStringLiteral("9020"), QStringLiteral("Zwei"));
    // Seeded with 1 as the fourth argument, this row marks the limit of the bulk actions: its
    // Eigenlabor field stays empty throughout.
    Leistung(7, QStringLiteral("9030"), QStringLiteral("Material"), 1);
    Leistung(8, QStringLiteral("9010"), QStringLiteral("Andere Liste"));
    // Position 4 without predecessors is the probe: an ordinary save would renumber it to 1.
    SplitZeile(7, QStringLiteral("9010"), 4, QStringLiteral("A"), 10);
    TfrmLeistung F;
    EXPECT_FALSE(F.btnEigenlabor->isHidden());
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Wirklich alle Leistungen auf Eigenlabor setzen ?"));
    // "No" makes AlleSetzen return false and leaves the field empty in every row. This differs
    // from "N", which is a stored value.
    EXPECT_FALSE(F.S.AlleSetzen(true));
    EXPECT_EQ(Artikel(7, QStringLiteral("Nummer;Eigenlabor")), (QStringList{"9010|", "9020|", "9030|"}));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Wirklich alle Leistungen auf Eigenlabor setzen ?"));
    F.btnEigenlaborClick();
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(Artikel(7, QStringLiteral("Nummer;Eigenlabor")), (QStringList{"9010|J", "9020|J", "9030|"}));
    // List 8 has a service with the same number 9010, so a search by number alone would have
    // changed it as well.
    EXPECT_EQ(Artikel(8, QStringLiteral("Nummer;Eigenlabor")), QStringList{"9010|"});
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Wirklich alle Leistungen auf Fremdlabor setzen ?"));
    F.btnFremdlaborClick();
    EXPECT_EQ(Artikel(7, QStringLiteral("Nummer;Eigenlabor")), (QStringList{"9010|N", "9020|N", "9030|"}));
    EXPECT_TRUE(F.pb1->isHidden());
    // The split positions are not rewritten by the bulk actions.
    EXPECT_EQ(Split(7, QStringLiteral("9010")), QStringList{"4|A|Teil A|10"});
    // Aufrufe is given the number of starts the test expects, here none.
    EXPECT_TRUE(Stub.Aufrufe(0).isEmpty());
}

TEST_F(LeistungTest, SavingAServiceHandsItToThePracticeSystemWithTheChangedPricesOnly)
{
    DsWinStub Stub(DsWinOrdner, QStringLiteral("DsLabImp.EXE"));
    DsWinVorhanden = true;
    Leistung(7, QStringLiteral("B012"), QStringLiteral("Krone"), 0, 1, 50);
    TfrmLeistung F;
    EXPECT_FALSE(F.cbEigenlabor->isHidden());
    Gehe(F.S, QStringLiteral("B012"));
    F.S.tblArtikel.Edit();
    // Index 0 is stored and sent as "J". The handler is called directly after the index is set by
    // the program.
    F.cbEigenlabor->setCurrentIndex(0);
    F.cbEigenlaborChange();
    F.edPreis[1]->selectAll();
    // Typed with a decimal comma, as a user would. UpdateRecord then moves the text from the
    // control into the field, because focus never leaves it here.
    QTest::keyClicks(F.edPreis[1], QStringLiteral("123,4"));
    F.edPreis[1]->UpdateRecord();
    ASSERT_DOUBLE_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Preis1")).AsFloat(), 123.4);
    F.S.Speichern();
    // The columns add up to 89 characters: number 8, name 40, four prices of 10 each, and the
    // mark. The price columns therefore start at 48. Preis1 is the second of them, so 10 blanks
    // stand before it and 20 after it. Number B012 goes out as L112.
    const QString Erwartet = QStringLiteral("L112") + Blanks(4) + QStringLiteral("Krone") + Blanks(35) + Blanks(10) +
                             QStringLiteral("    123,40") + Blanks(20) + QStringLiteral("J");
    ASSERT_EQ(Erwartet.size(), LabImportRecordLaenge);
    EXPECT_EQ(Stub.Aufrufe(1), QList<QStringList>{QStringList{Erwartet}});
    // Empties the record of starts, so that the one expected below can only come from the second
    // save.
    Stub.Leeren();
    F.S.tblArtikel.Edit();
    F.S.tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Krone"));
    // No price has changed since the first save. The program is still started once, but the
    // columns 48 to 87 are blank, which shows that the first save cleared the marks for changed
    // prices.
    F.S.Speichern();
    const QList<QStringList> Zweite = Stub.Aufrufe(1);
    ASSERT_EQ(Zweite.size(), 1);
    ASSERT_EQ(Zweite[0].size(), 1);
    EXPECT_EQ(Zweite[0][0].mid(48, 40), Blanks(40));
    EXPECT_EQ(Zweite[0][0].right(1), QStringLiteral("J"));
}

// Both conditions are needed for a hand-over. One round has the program but not the flag, the
// other the flag but not the program.
TEST_F(LeistungTest, WithoutThePracticeSystemOrItsProgramTheSaveStartsNothing)
{
    Leistung(7, QStringLiteral("B012"), QStringLiteral("Krone"));
    DsWinStub Stub(DsWinOrdner);
    // The round with the program has to come first, since Entfernen takes it away for good.
    for (const bool Programm : {true, false}) {
        SCOPED_TRACE(Programm);
        DsWinVorhanden = Programm ? false : true;
        if (!Programm)
            Stub.Entfernen();
        TfrmLeistung F;
        EXPECT_TRUE(F.btnEigenlabor->isHidden());
        Gehe(F.S, QStringLiteral("B012"));
        F.S.tblArtikel.Edit();
        // Different prices, 77 and 88, keep the second round from passing on the row the first one
        // stored.
        F.S.tblArtikel.FieldByName(QStringLiteral("Preis0")).SetAsFloat(Programm ? 77 : 88);
        // Set by hand because the field is filled without its control. With a price marked as
        // changed there would be something to hand over, so an empty record of starts means
        // something.
        F.S.PreisGeaendert[0] = true;
        F.S.Speichern();
        // Saving must succeed and end the edit state although nothing can be started.
        EXPECT_EQ(F.S.tblArtikel.State(), dsBrowse);
        EXPECT_EQ(Artikel(7, QStringLiteral("Preis0")), QStringList{Programm ? QStringLiteral("77") : QStringLiteral("88")});
    }
    EXPECT_TRUE(Stub.Aufrufe(0).isEmpty());
}

// Abort used to discard the pending entries while the window stayed open;
// now the service stays in edit state with what was typed.
TEST_F(LeistungTest, AbortOnClosingKeepsTheServiceAndItsEntries)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    TfrmLeistung F;
    Gehe(F.S, QStringLiteral("0010"));
    F.S.tblArtikel.Edit();
    F.S.tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Geändert"));
    ExpectQuestion(QStringLiteral("Abort"), QStringLiteral("Bearbeitung der Leistungs-Datei abbrechen.\rSollen die Daten noch gespeichert werden ?"));
    // Bleiben tells the window not to close. The same call is repeated below with another answer,
    // which works only because Abort left the record in edit state.
    EXPECT_EQ(F.S.SchliessenAbfragen(), TArtikelSchliessen::Bleiben);
    EXPECT_EQ(F.S.tblArtikel.State(), dsEdit);
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("Geändert"));
    // A part of the question's text is enough to match it; the full wording was given for the
    // first question.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Bearbeitung der Leistungs-Datei abbrechen."));
    EXPECT_EQ(F.S.SchliessenAbfragen(), TArtikelSchliessen::Schliessen);
    EXPECT_EQ(Artikel(7, QStringLiteral("Bezeichnung")), QStringList{"Geändert"});
}

TEST_F(LeistungTest, ListChangeAsksWhileAServiceIsEdited)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    Leistung(8, QStringLiteral("0020"), QStringLiteral("Acht"));
    TfrmLeistung F;
    Gehe(F.S, QStringLiteral("0010"));
    F.S.tblArtikel.Edit();
    F.S.tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Neu"));
    ExpectQuestion(QStringLiteral("Abort"), QStringLiteral("Listenwechsel in Leistungs-Datei.\rSollen die geänderten Daten"));
    // The box has already moved when the handler runs, so Abort has to set it back to 7. The box
    // index is the list number.
    F.cbListe->setCurrentIndex(8);
    F.cbListeChange();
    EXPECT_EQ(F.cbListe->currentIndex(), 7);
    EXPECT_EQ(F.S.tblArtikel.State(), dsEdit);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Listenwechsel in Leistungs-Datei."));
    F.cbListe->setCurrentIndex(8);
    F.cbListeChange();
    EXPECT_EQ(Artikel(7, QStringLiteral("Bezeichnung")), QStringList{"Neu"});
    // The chosen list is also kept in the global state, beyond the session's own table.
    EXPECT_EQ(LeistungZustand.Liste, 8);
    F.S.tblArtikel.First();
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString(), QStringLiteral("0020"));
    // The navigation text counts within the new list: record 1 of 1. "Erfassen" stands there for a
    // new record instead.
    EXPECT_EQ(F.lblNavi->text(), QStringLiteral("[1:1] Blättern"));
}

TEST_F(LeistungTest, ReferenceServicesAreLookedUpAndRefusedWhenMissing)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    Leistung(7, QStringLiteral("Q777"), QStringLiteral("Referenz"));
    TfrmLeistung F;
    Gehe(F.S, QStringLiteral("0010"));
    // A missing service makes the call return false, which keeps the user in the field, and comes
    // with both a beep and a message naming the number.
    EXPECT_FALSE(F.S.ReferenzVerlassen(1, QStringLiteral("Q471")));
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(MsgTexts().last(), QStringLiteral("Artikel-Nummer \"Q471\" nicht gefunden!"));
    EXPECT_TRUE(F.S.ReferenzVerlassen(1, QStringLiteral("Q777")));
    // The name belongs to the service looked up, Q777, not to 0010. It is available as soon as the
    // number is accepted.
    EXPECT_EQ(F.S.tblArtRef.FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("Referenz"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Referenzleistung löschen?"));
    // An empty number means the reference is to be removed, which is asked first. After "Yes" the
    // reference table of this service is empty.
    EXPECT_TRUE(F.S.ReferenzVerlassen(1, QString()));
    EXPECT_TRUE(F.S.tblArtRef.IsEmpty());
}

// F3 while a service is being edited: the search moves the table, so the
// user decides first whether what was typed is saved, dropped or kept.
TEST_F(LeistungTest, SearchingWhileAServiceIsEditedAsksWhatBecomesOfTheTypedText)
{
    struct Fall {
        const char* Antwort;
        bool Gespeichert, Gesucht;
    };
    // Saved and searched are separate outcomes: "No" drops the text but still searches, and Abort
    // does neither.
    const Fall Faelle[] = {{"Yes", true, true}, {"No", false, true}, {"Abort", false, false}};
    Leistung(7, QStringLiteral("0020"), QStringLiteral("Ziel"));
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Antwort);
        // A service of its own per case: what one case saved is no other's start.
        const QString Nr = QStringLiteral("1") + QLatin1String(C.Antwort).left(3);
        // The numbers come out as 1Yes, 1No and 1Abo, so the rounds do not share a row in the one
        // list they all use.
        Leistung(7, Nr, QStringLiteral("Modell"));
        TfrmLeistung F;
        F.show();
        Gehe(F.S, Nr);
        F.edBezeichnung->setFocus();
        F.edBezeichnung->selectAll();
        QTest::keyClicks(F.edBezeichnung, QStringLiteral("Neu"));
        ASSERT_EQ(F.S.tblArtikel.State(), dsEdit);
        bool Gesucht = false;
        // Takes the place of the search dialog and really moves the table, as that would.
        // CancelRange comes first so that the key search is not confined to a range. 1 reports a
        // choice, 2 none.
        F.S.ArtikelSuche = [&Gesucht](TTable& T, int) {
            Gesucht = true;
            T.CancelRange();
            return T.FindKey({7, QStringLiteral("0020")}) ? 1 : 2;
        };
        ExpectQuestion(QLatin1String(C.Antwort), QStringLiteral("Suchen in Leistungs-Datei.\rSollen die geänderten Daten"));
        QTest::keyClick(F.edBezeichnung, Qt::Key_F3);
        EXPECT_EQ(Gesucht, C.Gesucht);
        EXPECT_EQ(Zeilen(VR, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"), QStringLiteral("Bezeichnung"),
                         Von(7, Nr)),
                  QStringList{C.Gespeichert ? QStringLiteral("Neu") : QStringLiteral("Modell")});
        // After a search the number field has to show the service found. After Abort neither the
        // record's state nor the text in the control may have changed.
        if (C.Gesucht) {
            EXPECT_EQ(F.edNummer->text(), QStringLiteral("0020"));
        } else {
            EXPECT_EQ(F.S.tblArtikel.State(), dsEdit);
            EXPECT_EQ(F.edBezeichnung->text(), QStringLiteral("Neu"));
        }
        // Abort leaves the record open, so the typing is dropped here before the form goes out of
        // scope.
        if (F.S.Bearbeitet())
            F.S.tblArtikel.Cancel();
    }
}

// A service being typed, then the exchange with the practice system's files in
// either direction: the user decides first what becomes of the service, as
// before a search; "Abbrechen" keeps it and opens nothing.
TEST_F(LeistungTest, TheExchangeWithThePracticeSystemAsksForTheNewServiceFirst)
{
    struct Fall {
        const char* Antwort;
        bool Import;
        bool Gespeichert, Geoeffnet;
    };
    const Fall Faelle[] = {{"Abort", false, false, false},
                           {"No", true, false, true},
                           {"Yes", false, true, true},
                           {"Yes", true, true, true}};
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(std::string(C.Antwort) + (C.Import ? " import" : " export"));
        // Builds NAbE, NNoI, NYeE and NYeI. The last letter is needed because "Yes" occurs twice,
        // once for each direction.
        const QString Nr = QStringLiteral("N") + QLatin1String(C.Antwort).left(2) + (C.Import ? QLatin1Char('I') : QLatin1Char('E'));
        TfrmLeistung F;
        F.show();
        F.activateWindow();
        QApplication::setActiveWindow(&F);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
        Leistung(7, Nr, QStringLiteral("Modell"));
        Gehe(F.S, Nr);
        F.edBezeichnung->setFocus();
        F.edBezeichnung->selectAll();
        QTest::keyClicks(F.edBezeichnung, QStringLiteral("Neu getippt"));
        ASSERT_EQ(F.S.tblArtikel.State(), dsEdit);
        int Geoeffnet = 0;
        // The handler has to be in place before the click, since a modal dialog does not return to
        // the test until it is closed. Where no dialog is expected none is registered.
        if (C.Geoeffnet) {
            ImModalenFenster<TdlgDsExport>([&Geoeffnet](TdlgDsExport& D) {
                ++Geoeffnet;
                D.btnCancel->click();
            });
        }
        ExpectQuestion(QLatin1String(C.Antwort),
                       QStringLiteral("Datenaustausch mit DS-WIN-PLUS.\rSollen die geänderten Daten noch gespeichert werden ?"));
        QTest::mouseClick(C.Import ? F.btnDsWinImport : F.btnDsWinExport, Qt::LeftButton);
        // One question per click; a second one would mean that the exchange asks again after the
        // answer.
        EXPECT_EQ(MsgTexts().size(), 1);
        EXPECT_EQ(Geoeffnet, C.Geoeffnet ? 1 : 0);
        EXPECT_EQ(Zeilen(VR, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"), QStringLiteral("Bezeichnung"),
                         Von(7, Nr)),
                  QStringList{C.Gespeichert ? QStringLiteral("Neu getippt") : QStringLiteral("Modell")});
        if (!C.Geoeffnet) {
            EXPECT_EQ(F.S.tblArtikel.State(), dsEdit);
            EXPECT_EQ(F.edBezeichnung->text(), QStringLiteral("Neu getippt"));
        }
        if (F.S.Bearbeitet())
            F.S.tblArtikel.Cancel();
        // Clears the message record, as the count of one above is made afresh in every round.
        TestResponder().Reset();
    }
}

// The search buttons of the references store the chosen service as the
// first reference and, beside it, as the alternative; the alternative is
// offered only once there is a first one.
TEST_F(LeistungTest, TheReferenceSearchButtonsFillBothReferences)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    Leistung(7, QStringLiteral("Q777"), QStringLiteral("Referenz"));
    Leistung(7, QStringLiteral("Q888"), QStringLiteral("Alternative"));
    TfrmLeistung F;
    F.Vorbereiten();
    F.show();
    QString Gewaehlt = QStringLiteral("Q777");
    int Liste = -1;
    F.S.ArtikelSuche = [&](TTable& T, int L) {
        Liste = L;
        T.CancelRange();
        return T.FindKey({7, Gewaehlt}) ? 1 : 2;
    };
    // The new service the editor opens on has no number yet: no reference.
    const int Vorher = Zeilen(DZ, QStringLiteral("ARTREF.DB"), QStringLiteral("RefListe;RefNummer"),
                              QStringLiteral("RefNummer"), [](const TTable&) { return true; })
                           .size();
    // Without a number there is no key to file a reference under. The row count of the whole table
    // is compared, because a row with an empty number would not be found by looking for 0010.
    QTest::mouseClick(F._DBEditButton1->Button(), Qt::LeftButton);
    EXPECT_EQ(Zeilen(DZ, QStringLiteral("ARTREF.DB"), QStringLiteral("RefListe;RefNummer"), QStringLiteral("RefNummer"),
                     [](const TTable&) { return true; })
                  .size(),
              Vorher);
    Gehe(F.S, QStringLiteral("0010"));
    EXPECT_FALSE(F._DBEditButton2->isEnabled());
    // Reads the rows filed under 0010. First choice and alternative share one row, so an empty
    // second half, as in "7|Q777||", means that no alternative has been chosen.
    const auto Referenzen = [] {
        return Zeilen(DZ, QStringLiteral("ARTREF.DB"), QStringLiteral("RefListe;RefNummer"),
                      QStringLiteral("Liste;Nummer;Liste2;Nummer2"), [](const TTable& T) {
                          return T.FieldByName(QStringLiteral("RefNummer")).AsString() == QStringLiteral("0010");
                      });
    };
    Gewaehlt = QStringLiteral("Q777");
    QTest::mouseClick(F._DBEditButton1->Button(), Qt::LeftButton);
    EXPECT_EQ(Liste, 7);
    // The row is in the file straight after the click, without the service being saved.
    EXPECT_EQ(Referenzen(), QStringList{"7|Q777||"});
    EXPECT_EQ(F._DBEdit2->text(), QStringLiteral("Referenz"));
    EXPECT_TRUE(F._DBEditButton2->isEnabled());

    Gewaehlt = QStringLiteral("Q888");
    QTest::mouseClick(F._DBEditButton2->Button(), Qt::LeftButton);
    // The alternative joins the existing row. A second row, or a replaced first choice, would fail
    // here.
    EXPECT_EQ(Referenzen(), QStringList{"7|Q777|7|Q888"});
    EXPECT_EQ(F._DBEdit3->text(), QStringLiteral("Alternative"));
    EXPECT_EQ(F._DBEditButton2->text(), QStringLiteral("Q888"));
}

// A run that chose no list yet opens the editor and its reference search on
// the statutory services of the parameter record (list 1 of the
// demonstration data), not on the empty list 0.
TEST_F(LeistungTest, ANewRunOpensTheEditorAndItsReferenceSearchOnTheStatutoryList)
{
    // -1 stands for no list chosen yet. It has to be replaced while the form is built, and the
    // list found is written back to the same variable, so that the search starts on it too.
    TdlgArtikelSuchen::AktuelleListe = -1;
    TfrmLeistung F;
    F.Vorbereiten();
    EXPECT_EQ(F.cbListe->currentIndex(), 1);
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Liste")).AsInteger(), 1);
    EXPECT_EQ(TdlgArtikelSuchen::AktuelleListe, 1);
    int Liste = -1;
    F.S.ArtikelSuche = [&](TTable&, int L) {
        Liste = L;
        return 2;
    };
    // Nothing is seeded here: 0010 with the name "Modell" is part of list 1. This proves that the
    // editor is on that list and not merely showing its index.
    Gehe(F.S, QStringLiteral("0010"));
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("Modell"));
    QTest::mouseClick(F._DBEditButton1->Button(), Qt::LeftButton);
    EXPECT_EQ(Liste, 1);
}

// The new service the editor opens on has no number: its first reference
// cannot be chosen, and a click there leaves the new service as it is.
TEST_F(LeistungTest, TheReferenceOfANewServiceWithoutNumberIsOfferedOnlyOnceANumberIsTyped)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    TfrmLeistung F;
    F.Vorbereiten();
    F.show();
    F.activateWindow();
    QApplication::setActiveWindow(&F);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
    // Counts the searches, since the clicks on the disabled field must not start one and the
    // single click after a number is typed must start exactly one.
    int Suchen = 0;
    F.S.ArtikelSuche = [&](TTable&, int) {
        ++Suchen;
        return 2;
    };
    F.edNummer->setFocus();
    EXPECT_FALSE(F._DBEditButton1->isEnabled());
    // Both the button inside and the field around it are clicked, because either could take the
    // focus or start the search if it were still enabled.
    QTest::mouseClick(F._DBEditButton1->Button(), Qt::LeftButton);
    QTest::mouseClick(F._DBEditButton1, Qt::LeftButton);
    EXPECT_EQ(Suchen, 0);
    EXPECT_EQ(F.S.tblArtikel.State(), dsInsert);
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Liste")).AsInteger(), 7);
    // Losing the focus would make the number field check its empty text, so it must still be there
    // and no message may have appeared.
    EXPECT_EQ(QApplication::focusWidget(), F.edNummer);
    EXPECT_EQ(MsgTexts(), QStringList());

    QTest::keyClicks(F.edNummer, QStringLiteral("0010"));
    // Typing alone enables the reference; the number is not yet accepted at this point. Tab below
    // moves to the stored service.
    EXPECT_TRUE(F._DBEditButton1->isEnabled());
    QTest::keyClick(F.edNummer, Qt::Key_Tab);
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString(), QStringLiteral("0010"));
    QTest::mouseClick(F._DBEditButton1->Button(), Qt::LeftButton);
    EXPECT_EQ(Suchen, 1);
    F.hide();
}

// "Import/Export..." opens the interchange dialog on its help page, named
// for the booking's laboratory in either mode.
TEST_F(LeistungTest, ImportExportOpensWithItsHelpAndTheLaboratoryInTheCaption)
{
    // The suffix is a global used by captions, so it is kept and put back right after the dialog
    // has closed, ahead of the comparisons.
    const QString AlterZusatz = ActiveLabSuffix;
    ActiveLabSuffix = QStringLiteral(" (Dentallabor Nord)");
    TfrmLeistung F;
    F.Vorbereiten();
    F.show();
    QString Titel, ExportTitel;
    int Hilfe = -1;
    // Queued before the click, because the click does not return while the dialog runs; the timer
    // fires inside the dialog's own event loop. The values are copied out, as the dialog is not
    // examined after it has closed.
    QTimer::singleShot(0, [&] {
        auto* D = dynamic_cast<TdlgArtikelImport*>(QApplication::activeModalWidget());
        // If another window is on top, the title stays empty and the help number -1, and the
        // comparisons below report it.
        if (!D)
            return;
        Titel = D->windowTitle();
        Hilfe = int(D->HelpContext);
        // Index 1 switches from import to export. The caption has to follow and keep its suffix.
        D->cbAuswahl->setCurrentIndex(1);
        ExportTitel = D->windowTitle();
        D->SetModalResult(mrCancel);
    });
    QTest::mouseClick(F.btnImport, Qt::LeftButton);
    ActiveLabSuffix = AlterZusatz;
    EXPECT_EQ(Titel, QStringLiteral("Leistung/Material importieren (Dentallabor Nord)"));
    EXPECT_EQ(ExportTitel, QStringLiteral("Leistung/Material exportieren (Dentallabor Nord)"));
    EXPECT_EQ(Hilfe, 6);
}

// The name of the help file decides: with another file page 3 leads to 5, with dental.hlp the same
// page leads to 52.
TEST_F(LeistungTest, HelpContextsFollowThePagesOnlyWithTheDentalHelpFile)
{
    Settings.ProgramPath = Tree.ProgramDir();
    Settings.HelpFile = Tree.ProgramDir() + QStringLiteral("/QUORBEL.HLP");
    EXPECT_EQ(TLeistungSitzung::HilfeKontext(3), 5);
    Settings.HelpFile = Tree.ProgramDir() + QStringLiteral("/dental.hlp");
    // Indexed by page. The numbers do not run on evenly, as pages 2 and 5 lead to 309 and 308, so
    // they cannot be calculated from the page.
    const int Erwartet[] = {50, 51, 309, 52, 53, 308};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(TLeistungSitzung::HilfeKontext(i), Erwartet[i]);
}

// The keys every catalogue editor shares: pages turn round, Ctrl turns the
// rows instead.
TEST_F(LeistungTest, PageKeysTurnThePagesRoundAndWithCtrlTheRows)
{
    // List 1 already has services, and at least two are needed for Ctrl+PgDn to reach row 2.
    TdlgArtikelSuchen::AktuelleListe = 1;
    TfrmLeistung F;
    F.Vorbereiten();
    // The editor opens on an unsaved new record. It is cancelled first, so that First lands on row
    // 1 and the row numbers below are right.
    F.S.tblArtikel.Cancel();
    F.S.tblArtikel.First();
    ASSERT_FALSE(F.S.tblArtikel.IsEmpty());
    const int Seiten = F.Notebook->count();
    ASSERT_GT(Seiten, 1);
    F.Notebook->setCurrentIndex(0);
    // The cases build on one another. From page 0, row 1: PgUp wraps to the last page, PgDn wraps
    // back to 0, Ctrl+PgDn goes to row 2 and Ctrl+PgUp back to row 1. Changing their order changes
    // the expected values.
    const struct {
        int Key;
        Qt::KeyboardModifiers Shift;
        int Seite;
        int Satz;
    } Faelle[] = {
        {Qt::Key_PageUp, Qt::NoModifier, Seiten - 1, 1},
        {Qt::Key_PageDown, Qt::NoModifier, 0, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 0, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, 0, 1},
    };
    F.show();
    for (const auto& Fall : Faelle) {
        QTest::keyClick(F.Notebook, Qt::Key(Fall.Key), Fall.Shift);
        EXPECT_EQ(F.Notebook->currentIndex(), Fall.Seite) << Fall.Key;
        EXPECT_EQ(F.S.tblArtikel.RecNo(), Fall.Satz) << Fall.Key;
    }
    F.hide();
}

// Writes a picture for people to look at. What is tested is that the folder can be made and the
// picture saved; its content is not compared with anything.
TEST_F(LeistungTest, PictureOfTheServiceEditor)
{
    // A demonstration service of list 1.
    TdlgArtikelSuchen::AktuelleListe = 1;
    TfrmLeistung F;
    F.Vorbereiten();
    F.S.tblArtikel.Cancel();
    F.S.tblArtikel.First();
    ASSERT_FALSE(F.S.tblArtikel.IsEmpty());
    F.Anzeigen();
    F.resize(760, 560);
    F.show();
    // Relative to the directory the tests are started in, so the picture is kept apart from the
    // fixture's tree.
    const QString Ordner = QDir::current().filePath(QStringLiteral("catalogue_screens"));
    ASSERT_TRUE(QDir().mkpath(Ordner));
    EXPECT_TRUE(F.grab().save(Ordner + QStringLiteral("/leistung.png")));
    F.hide();
}

TEST_F(LeistungTest, TheTurnoverPageSumsTheChosenKindOfTheShownMonth)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    // March holds values of all three kinds. Kind 0 adds ST0 + ST9 = 1 + 2 = 3 and DM0 + DM9 = 10
    // + 2.5 = 12.5. Kind 1 finds KST0 = 5 and no price, kind 2 finds RDM3 = 4 and no quantity.
    Anfuegen(DZ, QStringLiteral("ARTUMS.DB"),
             {{"Liste", 7}, {"Nummer", "0010"}, {"Jahr", 2024}, {"Monat", 3}, {"ST0", 1}, {"ST9", 2}, {"DM0", 10},
              {"DM9", 2.5}, {"KST0", 5}, {"RDM3", 4}});
    Anfuegen(DZ, QStringLiteral("ARTUMS.DB"), {{"Liste", 7}, {"Nummer", "0010"}, {"Jahr", 2024}, {"Monat", 4}, {"ST0", 7}});
    TfrmLeistung F;
    Gehe(F.S, QStringLiteral("0010"));
    struct Fall {
        int Art;
        double Menge, Preis;
    } Faelle[] = {{0, 3, 12.5}, {1, 5, 0}, {2, 0, 4}};
    for (const Fall& A : Faelle) {
        SCOPED_TRACE(A.Art);
        F.UmsatzSeite->tsUmsatz->setCurrentIndex(A.Art);
        EXPECT_DOUBLE_EQ(F.S.Umsatz.SumMenge(), A.Menge);
        EXPECT_DOUBLE_EQ(F.S.Umsatz.SumPreis(), A.Preis);
    }
    F.UmsatzSeite->tsUmsatz->setCurrentIndex(0);
    // Nothing pending: the month changes without a question.
    EXPECT_TRUE(F.S.Umsatz.MonatWechseln(4));
    EXPECT_DOUBLE_EQ(F.S.Umsatz.SumMenge(), 7);
    // The service is in edit state and still no question came: being open for editing does not
    // count as a pending change.
    EXPECT_EQ(F.S.tblArtikel.State(), dsEdit);
    // A pending turnover row of an edited service asks; Abort keeps the month.
    F.S.tblARTUMS.Edit();
    // Changes the April row from 7 to 9 without saving it. The 9 must never reach the file.
    F.S.tblARTUMS.FieldByName(QStringLiteral("ST0")).SetAsFloat(9);
    ExpectQuestion(QStringLiteral("Abort"), QStringLiteral("Monatswechsel in Leistungs-Datei.\rSollen die geänderten Daten"));
    EXPECT_FALSE(F.S.Umsatz.MonatWechseln(5));
    // Abort keeps month 4, so the change of year below starts from April and leads to April 2023,
    // which has no row and therefore sums to 0.
    EXPECT_EQ(LeistungZustand.Monat, 4);
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Jahreswechsel in Leistungs-Datei."));
    EXPECT_TRUE(F.S.Umsatz.JahrWechseln(2023));
    EXPECT_EQ(LeistungZustand.Jahr, 2023);
    EXPECT_DOUBLE_EQ(F.S.Umsatz.SumMenge(), 0);
    // April still holds 7, so "No" dropped the typed 9.
    EXPECT_EQ(Zeilen(DZ, QStringLiteral("ARTUMS.DB"), QStringLiteral("Liste;Nummer;Jahr;Monat"), QStringLiteral("Monat;ST0"),
                     Von(7, QStringLiteral("0010"))),
              (QStringList{"3|1", "4|7"}));
    // Turnover typed into a month without a row is written with its service.
    F.S.tblARTUMS.Insert();
    F.S.tblARTUMS.FieldByName(QStringLiteral("ST0")).SetAsFloat(2);
    // List, number, year and month were not set by the test; the row gets them from the service
    // and the period shown, and ends up as 2023, month 4.
    F.S.Speichern();
    EXPECT_EQ(Zeilen(DZ, QStringLiteral("ARTUMS.DB"), QStringLiteral("Liste;Nummer;Jahr;Monat"), QStringLiteral("Jahr;Monat;ST0"),
                     Von(7, QStringLiteral("0010"))),
              (QStringList{"2023|4|2", "2024|3|1", "2024|4|7"}));
}

TEST_F(LeistungTest, ADuplicateMaterialProofLinkIsRefusedWithItsOwnMessage)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    Leistung(7, QStringLiteral("M01"), QStringLiteral("Gips"), 1);
    TfrmLeistung F;
    Gehe(F.S, QStringLiteral("0010"));
    QString Spalte;
    // Receives the name of the column the user is to be sent to. The test keeps it to prove that
    // the refusal points at the material number.
    F.S.LinkSpalteWaehlen = [&Spalte](const QString& Feld) { Spalte = Feld; };
    // Enters the same link each time it is called: the first call stores it, the second one
    // repeats group, list and number and has to fail on posting.
    const auto Verknuepfen = [&F] {
        F.S.tblMNLink.Append();
        F.S.tblMNLink.FieldByName(QStringLiteral("Gruppe")).SetAsInteger(2);
        F.S.tblMNLink.FieldByName(QStringLiteral("MNListe")).SetAsInteger(7);
        F.S.tblMNLink.FieldByName(QStringLiteral("MNNummer")).SetAsString(QStringLiteral("M01"));
        F.S.tblMNLink.Post();
    };
    Verknuepfen();
    // Editing a link puts the service into edit state.
    EXPECT_EQ(F.S.tblArtikel.State(), dsEdit);
    EXPECT_EQ(F.S.tblMNLink.FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("Gips"));
    try {
        Verknuepfen();
        // Reached only when no exception was thrown. The test goes on after it, so the stored rows
        // below are compared as well.
        ADD_FAILURE() << "the duplicate link was stored";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(QString::fromUtf8(E.what()),
                  QStringLiteral("Das Verknüpfung zum Material \"M01\" wurde bereits angelegt!\rBitte die Nummer ändern "
                                 "oder den Datensatz löschen."));
    }
    EXPECT_EQ(Spalte, QStringLiteral("MNNummer"));
    // Drops the refused row before the file is read, which must then hold the link once.
    F.S.tblMNLink.Cancel();
    EXPECT_EQ(Zeilen(DZ, QStringLiteral("MNLINK.DB"), QStringLiteral("Liste;Nummer;Gruppe;MNListe;MNNummer"),
                     QStringLiteral("MNNummer"), Von(7, QStringLiteral("0010"))),
              QStringList{"M01"});
}

// The DS-WIN dialog works through the open editor: one start per chosen
// service, and the count is what was started.
TEST_F(LeistungTest, TheDsWinExportThroughTheEditorCountsTheStartedServices)
{
    DsWinStub Stub(DsWinOrdner);
    DsWinVorhanden = true;
    // B123 and B1234 both start with B and differ in length. The boxes ticked below take in the
    // first but not the second.
    for (const char* N : {"B123", "B1234", "91234", "71234"})
        Leistung(7, QLatin1String(N), QStringLiteral("Leistung ") + QLatin1String(N));
    TfrmLeistung F;
    EXPECT_FALSE(F.btnDsWinExport->isHidden());
    EXPECT_FALSE(F.btnDsWinImport->isHidden());
    // Drops the unsaved new record on which the editor opened before the dialog uses the editor.
    F.S.tblArtikel.Cancel();
    TdlgDsExport D(&F);
    D.chbBEL1->setChecked(true);
    D.cbp11->setChecked(true);
    D.chbBEB90->setChecked(true);
    D.cbp32->setChecked(true);
    D.chbBEB97->setChecked(true);
    D.cbp44->setChecked(true);
    // The export asks before it starts anything, so the answer has to be queued before the button
    // is pressed.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("wirklich an DS-WIN-PLUS"));
    D.btnOKClick();
    // B123 (BEL 1), 91234 (BEB 90) and 71234 (BEB 97); BEL II is not chosen.
    EXPECT_EQ(D.Anzahl, 3);
    // The count shown by the dialog is checked against the starts the stub really recorded.
    EXPECT_EQ(Stub.Aufrufe(3).size(), 3);
    EXPECT_EQ(D.lblArtikel->text(),
              QStringLiteral("FERTIG ! [%1 Laborleistungen exportiert.]").arg(D.Anzahl));

    // Without the program nothing starts and nothing is counted.
    Stub.Entfernen();
    Stub.Leeren();
    D.chbBEL1->setChecked(true);
    D.cbp11->setChecked(true);
    ExpectQuestion(QStringLiteral("Yes"));
    D.btnOKClick();
    // The count begins anew with each run; otherwise the 3 of the first run would still be here.
    EXPECT_EQ(D.Anzahl, 0);
    EXPECT_TRUE(Stub.Aufrufe(0).isEmpty());
}

// Adds two addresses of type 1, one of type 2, and documents under three prefixes. The type 2
// address and the XY document are there to be left out.
class KundenSchritteTest : public LeistungTest {
protected:
    void SetUp() override
    {
        LeistungTest::SetUp();
        for (const auto& [Typ, Nummer] : {std::pair{1, "K100"}, std::pair{1, "K200"}, std::pair{2, "T1"}})
            Anfuegen(DZ, QStringLiteral("ADRESSEN.DB"),
                     {{"Typ", Typ}, {"Nummer", QString::fromUtf8(Nummer)}, {"Name", QStringLiteral("Name ") + QString::fromUtf8(Nummer)}});
        for (const char* N : {"AF01", "AF02", "PA01", "XY01"})
            Anfuegen(DZ, QStringLiteral("QUALITAT.DB"), {{"Nummer", QString::fromUtf8(N)}});
    }
    // Reads the steps stored for a service as customer, text and customer type, for example
    // "K100|Modell sägen|1". They come in customer order, as the index ends in the customer
    // number.
    static QStringList Schritte(int Liste, const QString& Nummer)
    {
        return Zeilen(DZ, QStringLiteral("ARTZUS.DB"), QStringLiteral("Liste;Nummer;KundenNummer"),
                      QStringLiteral("KundenNummer;Arbeitsschritte;KundenTyp"), Von(Liste, Nummer));
    }
    // Typing into the customer memo as its control does: the row goes into
    // edit state (a new one when the customer has none), the text changes.
    static void Tippen(TKundenSchritte& K, const QString& Text)
    {
        // The order follows the control: open the row, change the text, then report the change.
        // Filling the field by program does not stand in for TextGeaendert, which is what makes
        // the buttons active.
        K.tblArtZus.Edit();
        K.tblArtZus.FieldByName(QStringLiteral("Arbeitsschritte")).SetAsString(Text);
        K.TextGeaendert();
    }
};

TEST_F(KundenSchritteTest, TheServiceEditorWritesTypedStepsPerCustomerAndDropsEmptyOnes)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    Leistung(7, QStringLiteral("0020"), QStringLiteral("Stumpf"));
    TfrmLeistung F;
    // Refers to the steps object inside the form, so it may be used only while F exists.
    TKundenSchritte& K = F.S.Schritte;
    Gehe(F.S, QStringLiteral("0010"));
    F.S.KundeGewaehlt(QStringLiteral("K100"));
    EXPECT_TRUE(K.tblArtZus.IsEmpty());
    // Choosing a customer without steps makes no row and leaves the buttons off. They come on with
    // the first change.
    EXPECT_FALSE(K.KnoepfeAktiv());
    Tippen(K, QStringLiteral("Modell sägen"));
    EXPECT_TRUE(K.KnoepfeAktiv());
    EXPECT_TRUE(F.SchrittSeite->btnSpeichern->isEnabled());
    K.Speichern();
    EXPECT_FALSE(F.SchrittSeite->btnSpeichern->isEnabled());
    EXPECT_EQ(Schritte(7, QStringLiteral("0010")), QStringList{"K100|Modell sägen|1"});
    // An emptied text is not stored: the row keeps its steps.
    Tippen(K, QString());
    K.Speichern();
    EXPECT_EQ(Schritte(7, QStringLiteral("0010")), QStringList{"K100|Modell sägen|1"});
    // "Abbrechen" drops what was typed.
    Tippen(K, QStringLiteral("Verworfen"));
    K.Abbrechen();
    EXPECT_FALSE(K.KnoepfeAktiv());
    EXPECT_EQ(K.tblArtZus.FieldByName(QStringLiteral("Arbeitsschritte")).AsString(), QStringLiteral("Modell sägen"));
    // Another customer has steps of its own; dropping the list down saves
    // the pending ones first, choosing a customer drops what is pending.
    F.S.KundeGewaehlt(QStringLiteral("K200"));
    EXPECT_TRUE(K.tblArtZus.IsEmpty());
    Tippen(K, QStringLiteral("Für K200"));
    // Stores "Für K200" as a side effect of opening the list. The text typed next is dropped by
    // the choice of K100, so the file shows the first text and not the second.
    K.KundeAufklappen();
    Tippen(K, QStringLiteral("Nicht gespeichert"));
    F.S.KundeGewaehlt(QStringLiteral("K100"));
    EXPECT_EQ(Schritte(7, QStringLiteral("0010")), (QStringList{"K100|Modell sägen|1", "K200|Für K200|1"}));
    // Moving to another service shows its steps; what is pending is kept
    // or dropped as the user answers.
    Tippen(K, QStringLiteral("Nicht gespeichert"));
    ExpectQuestion(QStringLiteral("No"), SchritteNichtGespeichert);
    // Here the pending text is asked about, unlike on a change of customer. Both rows of 0010 must
    // survive the "No".
    Gehe(F.S, QStringLiteral("0020"));
    EXPECT_TRUE(K.tblArtZus.IsEmpty());
    EXPECT_TRUE(Schritte(7, QStringLiteral("0020")).isEmpty());
    EXPECT_EQ(Schritte(7, QStringLiteral("0010")).size(), 2);
    // A new service without a number keeps no steps.
    F.S.NeueLeistung();
    Tippen(K, QStringLiteral("Ohne Nummer"));
    // Without a number there would be no key for the row, so saving writes nothing even though
    // there is text.
    K.Speichern();
    EXPECT_TRUE(Schritte(7, QString()).isEmpty());
}

// Steps typed for a customer but not saved with their button are asked for
// when the user moves to another service or closes the editor.
TEST_F(KundenSchritteTest, TypedStepsAreAskedForOnMovingToAnotherServiceAndOnClosing)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    Leistung(7, QStringLiteral("0020"), QStringLiteral("Stumpf"));
    TfrmLeistung F;
    F.show();
    F.activateWindow();
    QApplication::setActiveWindow(&F);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
    // Types a number as a user would: first page, whole text replaced, then Tab, which makes the
    // field check it and move to the service.
    const auto Nummer = [&F](const QString& N) {
        F.Notebook->setCurrentIndex(0);
        F.edNummer->setFocus();
        F.edNummer->selectAll();
        QTest::keyClicks(F.edNummer, N);
        QTest::keyClick(F.edNummer, Qt::Key_Tab);
    };
    // Types into the memo itself, so the enabling of the button is tested along the control's own
    // path. A failed ASSERT_TRUE leaves this lambda, not the test.
    const auto SchritteTippen = [&F](const QString& Text) {
        F.Notebook->setCurrentIndex(4);
        F.SchrittSeite->memKundenSchritte->setFocus();
        QTest::keyClicks(F.SchrittSeite->memKundenSchritte, Text);
        ASSERT_TRUE(F.SchrittSeite->btnSpeichern->isEnabled());
    };
    F.cbListe->setCurrentIndex(7);
    F.cbListeChange();
    Nummer(QStringLiteral("0010"));
    ASSERT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString(), QStringLiteral("0010"));
    // The customer preset by the editor is taken as it comes, since the test does not choose one.
    // The expected rows are built with it.
    const QString Kunde = F.S.Schritte.Kunde();
    ASSERT_FALSE(Kunde.isEmpty());

    SchritteTippen(QStringLiteral("Verworfen"));
    ExpectQuestion(QStringLiteral("No"), SchritteNichtGespeichert);
    Nummer(QStringLiteral("0020"));
    // Moving away asks about the steps once and about nothing else.
    EXPECT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(Schritte(7, QStringLiteral("0010")).isEmpty());

    TestResponder().Reset();
    SchritteTippen(QStringLiteral("Gipsen"));
    ExpectQuestion(QStringLiteral("Yes"), SchritteNichtGespeichert);
    Nummer(QStringLiteral("0010"));
    // The text is stored under 0020, the service being left. Saving after the move would have
    // filed it under 0010.
    EXPECT_EQ(Schritte(7, QStringLiteral("0020")), QStringList{Kunde + QStringLiteral("|Gipsen|1")});

    // Closing: "Abbrechen" keeps the editor open with the steps pending,
    // "Ja" stores them.
    TestResponder().Reset();
    SchritteTippen(QStringLiteral("Modellieren"));
    ExpectQuestion(QStringLiteral("Abort"), SchritteNichtGespeichert);
    // close() returns false when the window refuses. The steps must still be pending, or the
    // second attempt below would have nothing to ask about.
    EXPECT_FALSE(F.close());
    EXPECT_TRUE(F.isVisible());
    EXPECT_TRUE(F.S.Schritte.Bearbeitet());
    ExpectQuestion(QStringLiteral("Yes"), SchritteNichtGespeichert);
    EXPECT_TRUE(F.close());
    EXPECT_EQ(Schritte(7, QStringLiteral("0010")), QStringList{Kunde + QStringLiteral("|Modellieren|1")});
}

TEST_F(KundenSchritteTest, ACustomerFieldWithAnotherAddressBeepsAndKeepsTheCustomer)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    TfrmLeistung F;
    TKundenSchritte& K = F.S.Schritte;
    // The first customer unless the host window names one.
    EXPECT_EQ(F.SchrittSeite->lcbKundenNummer->Nummer(), K.Kunde());
    EXPECT_GE(F.SchrittSeite->lcbKundenNummer->findData(QStringLiteral("K200")), 0);
    // T1 is a stored address of another type and must not be offered in the list.
    EXPECT_LT(F.SchrittSeite->lcbKundenNummer->findData(QStringLiteral("T1")), 0);
    F.S.KundeGewaehlt(QStringLiteral("K100"));
    // Counts the beeps so far, so that each round can prove one more beep without clearing the
    // message record.
    const auto Piepser = [] {
        return std::count_if(MsgLog().begin(), MsgLog().end(),
                             [](const MsgRequest& R) { return R.Kind == MsgRequest::TKind::Beep; });
    };
    // Three ways to fail: an address of the wrong type, one that does not exist, and an empty
    // field. In each the customer chosen before stays.
    for (const char* N : {"T1", "K999", ""}) {
        SCOPED_TRACE(N);
        const auto Vorher = Piepser();
        EXPECT_FALSE(K.KundeVerlassen(QString::fromUtf8(N)));
        EXPECT_EQ(Piepser(), Vorher + 1);
        EXPECT_EQ(K.Kunde(), QStringLiteral("K100"));
    }
    EXPECT_TRUE(K.KundeVerlassen(QStringLiteral("K200")));
    EXPECT_EQ(K.Kunde(), QStringLiteral("K200"));
}

TEST_F(KundenSchritteTest, QualityDocumentsAreListedByPrefixAndUnknownNumbersRefused)
{
    TfrmLeistung F;
    TKundenSchritte& K = F.S.Schritte;
    EXPECT_EQ(K.Dokumente(QStringLiteral("AF")), (QStringList{"AF01", "AF02"}));
    EXPECT_EQ(K.Dokumente(QStringLiteral("PA")), QStringList{"PA01"});
    // The boxes are filled by prefix as well: two documents for AF, the one PA document in the
    // other box, and XY01 in neither.
    EXPECT_EQ(F.SchrittSeite->lcbArbeitsfolgen->count(), 2);
    EXPECT_EQ(F.SchrittSeite->lcbPruefanweisungen->itemText(0), QStringLiteral("PA01"));
    // An empty number is accepted as no document. The check looks for the number among the
    // documents and not for its prefix, so PA01 and AF02 pass the same call.
    for (const char* N : {"", "PA01", "AF02"})
        EXPECT_TRUE(K.DokumentVerlassen(QString::fromUtf8(N))) << N;
    EXPECT_FALSE(K.DokumentVerlassen(QStringLiteral("AF99")));
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(MsgTexts().last(), QStringLiteral("Datensatz nicht gefunden"));
}

// The material editor keeps the customer's row in edit state and saves it
// whatever its text.
TEST_F(KundenSchritteTest, KeptInEditStateTheRowIsLookedUpOrInsertedAndSavedEvenEmpty)
{
    // Used without a form. The kind Dauernd differs from the service editor's in that a row is
    // always open: a new one if the customer has none, otherwise the stored one.
    TKundenSchritte K(TKundenSchritte::TArt::Dauernd);
    K.Oeffnen();
    K.KundeGewaehlt(QStringLiteral("K100"));
    K.ArtikelSetzen(3, QStringLiteral("M1"));
    EXPECT_EQ(K.tblArtZus.State(), dsInsert);
    K.Speichern();
    // The service editor would not store an empty text; here the row "K100||1" is written and then
    // stays in edit state.
    EXPECT_EQ(Schritte(3, QStringLiteral("M1")), QStringList{"K100||1"});
    EXPECT_EQ(K.tblArtZus.State(), dsEdit);
    Tippen(K, QStringLiteral("Gießen"));
    // Changing the customer drops the unsaved text. The return to K100 below therefore finds the
    // stored, still empty row, in edit state and not as a new one.
    K.KundeGewaehlt(QStringLiteral("K200"));
    EXPECT_EQ(K.tblArtZus.State(), dsInsert);
    K.KundeGewaehlt(QStringLiteral("K100"));
    EXPECT_EQ(K.tblArtZus.State(), dsEdit);
    EXPECT_TRUE(K.tblArtZus.FieldByName(QStringLiteral("Arbeitsschritte")).AsString().isEmpty());
    // Entering the page again keeps what is typed and pending.
    Tippen(K, QStringLiteral("Gießen"));
    // Entering the page looks for the row, which must not happen over pending text, or the typing
    // would be replaced by what is stored.
    K.SeiteBetreten();
    EXPECT_TRUE(K.KnoepfeAktiv());
    EXPECT_EQ(K.tblArtZus.FieldByName(QStringLiteral("Arbeitsschritte")).AsString(), QStringLiteral("Gießen"));
    K.Speichern();
    EXPECT_EQ(Schritte(3, QStringLiteral("M1")), QStringList{"K100|Gießen|1"});
    K.Schliessen();
    EXPECT_FALSE(K.tblArtZus.Active());
}

TEST_F(LeistungTest, BonusRowsFollowTheServiceNumberAndPendingOnesAreDroppedOnClosing)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    Leistung(7, QStringLiteral("0020"), QStringLiteral("Stumpf"));
    Anfuegen(DZ, QStringLiteral("BONUS.DB"), {{"Liste", 7}, {"LNummer", QStringLiteral("0010")}, {"AbMenge", 5.0}, {"Bonus", 1.5}});
    Anfuegen(DZ, QStringLiteral("BONUS.DB"), {{"Liste", 7}, {"LNummer", QStringLiteral("0020")}, {"AbMenge", 9.0}, {"Bonus", 2.0}});
    const auto Boni = [] {
        return Zeilen(DZ, QStringLiteral("BONUS.DB"), QStringLiteral("LNummer;AbMenge"), QStringLiteral("Liste;LNummer;AbMenge"),
                      [](const TTable&) { return true; });
    };
    // The whole table is recorded first, so rows that are not the test's own do not disturb the
    // comparison at the end.
    const QStringList Vorher = Boni();
    {
        // The form lives in this block, so the table is compared after the form has gone and
        // nothing it still held could be written later.
        TfrmLeistung F;
        Gehe(F.S, QStringLiteral("0020"));
        ASSERT_EQ(F.S.tblBonus.RecordCount(), 1);
        EXPECT_EQ(F.S.tblBonus.FieldByName(QStringLiteral("AbMenge")).AsFloat(), 9.0);
        F.S.tblBonus.Append();
        // List and number of the new row come from the service shown, not from the test.
        EXPECT_EQ(F.S.tblBonus.FieldByName(QStringLiteral("LNummer")).AsString(), QStringLiteral("0020"));
        EXPECT_EQ(F.S.tblBonus.FieldByName(QStringLiteral("Liste")).AsInteger(), 7);
        F.S.tblBonus.FieldByName(QStringLiteral("AbMenge")).SetAsFloat(20);
        // The row has been appended but not posted; closing must drop it and not store it.
        F.S.Schliessen();
    }
    EXPECT_EQ(Boni(), Vorher);
}

TEST_F(LeistungTest, TheLookUpListsShowTheirTablesAndStoreTheKey)
{
    // Has to be there before the form is built, because the lists are filled at that time.
    Anfuegen(DZ, QStringLiteral("ERLKONTO.DB"), {{"Nummer", 8400}, {"Bezeichnung", QStringLiteral("Erlöse 19 %")}});
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    TfrmLeistung F;
    // The length of each list is compared with the table behind it and not with a fixed number, so
    // the test does not depend on what the tables contain.
    const auto Anzahl = [](const char* Tabelle) {
        return static_cast<int>(Zeilen(DZ, QLatin1String(Tabelle), QStringLiteral("Nummer"), QStringLiteral("Nummer"),
                                       [](const TTable&) { return true; }).size());
    };
    EXPECT_EQ(F.cbAbteilung->count(), Anzahl("ABTBEZ.DB"));
    EXPECT_EQ(F.cbErloeskonto->count(), Anzahl("ERLKONTO.DB"));
    EXPECT_EQ(F.cbFestkosten->count(), Anzahl("FESTKOST.DB"));
    EXPECT_TRUE(F.cbFestkosten->isHidden());
    Gehe(F.S, QStringLiteral("0010"));
    // The entries consist of number, two blanks and name. The text is for display; what is stored
    // below is the key 8400.
    const int Konto = F.cbErloeskonto->findText(QStringLiteral("8400  Erlöse 19 %"));
    ASSERT_GE(Konto, 0);
    // Acts as the user's choice and puts the service into edit state, which the save that follows
    // needs.
    F.cbErloeskonto->Choose(Konto);
    EXPECT_EQ(F.S.tblArtikel.State(), dsEdit);
    F.S.Speichern();
    EXPECT_EQ(Artikel(7, QStringLiteral("Erloeskonto")), QStringList{"8400"});
    EXPECT_EQ(F.cbErloeskonto->currentIndex(), Konto);
}

TEST_F(LeistungTest, TheBillingNotePutsTheServiceIntoEditStateAndIsSavedWithIt)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    Leistung(7, QStringLiteral("0020"), QStringLiteral("Stumpf"));
    TfrmLeistung F;
    Gehe(F.S, QStringLiteral("0010"));
    F.S.tblAbrInfo.Edit();
    // Opening the note is enough to open the service, even before anything is typed. Saving the
    // service then writes the note as well.
    EXPECT_EQ(F.S.tblArtikel.State(), dsEdit);
    F.S.tblAbrInfo.FieldByName(QStringLiteral("Info")).SetAsString(QStringLiteral("Nur mit Modell"));
    F.S.Speichern();
    const auto Notizen = [] {
        return Zeilen(DZ, QStringLiteral("ABRINFO.DB"), QStringLiteral("Liste;Nummer"), QStringLiteral("Nummer;Info"),
                      [](const TTable& T) { return T.FieldByName(QStringLiteral("Liste")).AsInteger() == 7; });
    };
    EXPECT_EQ(Notizen(), QStringList{"0010|Nur mit Modell"});
    // The next service shows its own (none); a note typed there and cancelled is not kept.
    Gehe(F.S, QStringLiteral("0020"));
    EXPECT_TRUE(F.S.tblAbrInfo.IsEmpty());
    F.S.tblAbrInfo.Edit();
    F.S.tblAbrInfo.FieldByName(QStringLiteral("Info")).SetAsString(QStringLiteral("Verworfen"));
    // The cancel goes to the service, not to the note, and has to take the note typed beside it
    // along.
    F.S.tblArtikel.Cancel();
    EXPECT_EQ(Notizen(), QStringList{"0010|Nur mit Modell"});
}

TEST_F(LeistungTest, ChoosingAMaterialProofGroupOrPositionFillsTheLink)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    Leistung(7, QStringLiteral("M01"), QStringLiteral("Gips"), 1);
    Leistung(8, QStringLiteral("M02"), QStringLiteral("Wachs"), 1);
    // Group 91 leads to M01 in list 7, group 92 to M02 in list 8. The different lists show that
    // the link takes its list from the group and not from the service.
    Anfuegen(DZ, QStringLiteral("MNPOS.DB"), {{"Gruppe", 91}, {"Liste", 7}, {"Nummer", QStringLiteral("M01")}});
    Anfuegen(DZ, QStringLiteral("MNPOS.DB"), {{"Gruppe", 92}, {"Liste", 8}, {"Nummer", QStringLiteral("M02")}});
    TfrmLeistung F;
    Gehe(F.S, QStringLiteral("0010"));
    TTable& L = F.S.tblMNLink;
    // Makes a new link row and fills in list 8 from the group. The number stays empty, and an
    // empty number is shown with a text of its own in place of a name.
    F.S.LinkGruppeWaehlen(92);
    EXPECT_EQ(L.State(), dsInsert);
    EXPECT_EQ(L.FieldByName(QStringLiteral("MNListe")).AsInteger(), 8);
    EXPECT_TRUE(L.FieldByName(QStringLiteral("MNNummer")).IsNull());
    EXPECT_EQ(L.FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("im Materialnachweis abfragen"));
    // Only positions of the row's group are taken.
    EXPECT_FALSE(F.S.LinkPositionWaehlen(QStringLiteral("M01")));
    // The same call has just refused M01, which exists but belongs to group 91. M02 is taken
    // because the row's group is 92.
    EXPECT_TRUE(F.S.LinkPositionWaehlen(QStringLiteral("M02")));
    EXPECT_EQ(F.S.tblMNPos.FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("Wachs"));
    L.Post();
    EXPECT_EQ(L.FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("Wachs"));
    // A new group clears the number again.
    F.S.LinkGruppeWaehlen(91);
    // A change of group opens the posted row again. Its old number belonged to group 92, so it is
    // cleared along with the change to list 7.
    EXPECT_EQ(L.State(), dsEdit);
    EXPECT_EQ(L.FieldByName(QStringLiteral("MNListe")).AsInteger(), 7);
    EXPECT_TRUE(L.FieldByName(QStringLiteral("MNNummer")).AsString().isEmpty());
    L.Cancel();
}

// ---------------------------------------------------------------------------
// Typed work and the editor's commands

namespace {

// Shows a form and makes it active without moving to a service, for tests that start on the new
// record. Gezeigt does the same after a move.
void Zeigen(QWidget& F)
{
    F.show();
    F.activateWindow();
    QApplication::setActiveWindow(&F);
    QApplication::processEvents();
}

// A new link row of the shown service with its group typed into the open
// cell; the cell editor (the focus), none when the grid opened no cell.
QWidget* LinkTippen(TfrmLeistung& F, const QString& Gruppe)
{
    F.grdMNLink->setFocus();
    QTest::keyClick(F.grdMNLink, Qt::Key_Insert);
    EXPECT_EQ(F.S.tblMNLink.State(), dsInsert);
    // Row 0 is the new link only while the service has no other links, which holds for the tests
    // that use this.
    F.grdMNLink->setCurrentIndex(F.grdMNLink->model()->index(0, 0));
    QTest::keyClick(F.grdMNLink, Qt::Key_F2);
    // F2 moves the focus into the cell's editor. If the focus is still on the grid, no cell was
    // opened and there is nothing to type into.
    QWidget* Zelle = QApplication::focusWidget();
    if (Zelle == F.grdMNLink)
        return nullptr;
    QTest::keyClicks(Zelle, Gruppe);
    return Zelle;
}

// Processes the events after the click, so that work queued by the change of focus is finished
// before the next step.
void Klicken(QWidget* W)
{
    QTest::mouseClick(W, Qt::LeftButton);
    QApplication::processEvents();
}

}  // namespace

// A name and a price typed into the new service before its number stay in
// it: a stored number is refused with the typing kept, a new number with
// Tab asks whether to create the service and "Ja" stores the number with
// the name and the price.
TEST_F(LeistungTest, ANameAndPriceTypedBeforeTheNumberAreStoredWithIt)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    TfrmLeistung F;
    F.Vorbereiten();
    Zeigen(F);
    ASSERT_EQ(F.S.tblArtikel.State(), dsInsert);
    // Starting in the number field makes the click on the name leave it empty, which must neither
    // raise a message nor end the insert state.
    F.edNummer->setFocus();
    Klicken(F.edBezeichnung);
    ASSERT_EQ(F.S.tblArtikel.State(), dsInsert);
    QTest::keyClicks(F.edBezeichnung, QStringLiteral("Modellguss"));
    Klicken(F.edPreis[0]);
    // Selects what the price field already shows, so that 12 replaces it and is not added to it.
    QTest::keyClick(F.edPreis[0], Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(F.edPreis[0], QStringLiteral("12"));
    Klicken(F.edNummer);
    QTest::keyClicks(F.edNummer, QStringLiteral("0010"));
    // Queued before Tab, since leaving the field triggers the check. The record must not jump to
    // the stored 0010, as that would lose the name and price.
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("\"0010\" ist in dieser Liste schon vergeben"));
    QTest::keyClick(F.edNummer, Qt::Key_Tab);
    EXPECT_EQ(F.S.tblArtikel.State(), dsInsert);
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("Modellguss"));
    EXPECT_EQ(QApplication::focusWidget(), F.edNummer);

    F.edNummer->selectAll();
    QTest::keyClicks(F.edNummer, QStringLiteral("0099"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Neuen Datensatz in Leistungs-Datei anlegen?"));
    QTest::keyClick(F.edNummer, Qt::Key_Tab);
    EXPECT_EQ(Zeilen(VR, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"),
                     QStringLiteral("Nummer;Bezeichnung;Preis0;Kenner"), Von(7, QStringLiteral("0099"))),
              QStringList{"0099|Modellguss|12|0"});
    EXPECT_EQ(Artikel(7, QStringLiteral("Nummer;Bezeichnung")), QStringList({"0010|Modell", "0099|Modellguss"}));
    F.hide();
}

// A new service typed into before its number is not dropped by the close
// box: "Ja" names the missing number and the window stays with the typing,
// "Nein" drops it and closes.
TEST_F(LeistungTest, TheCloseBoxKeepsANewServiceTypedWithoutItsNumber)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    TfrmLeistung F;
    F.Vorbereiten();
    Zeigen(F);
    ASSERT_EQ(F.S.tblArtikel.State(), dsInsert);
    Klicken(F.edBezeichnung);
    QTest::keyClicks(F.edBezeichnung, QStringLiteral("Modellguss"));
    // Two boxes follow one another: "Yes" asks for saving, which fails for want of a number, and
    // the second box says so. They are queued in the order in which they appear.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Bearbeitung der Leistungs-Datei abbrechen."));
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Die neue Leistung hat noch keine Nummer"));
    F.close();
    EXPECT_TRUE(F.isVisible());
    EXPECT_EQ(F.S.tblArtikel.State(), dsInsert);
    EXPECT_EQ(F.edBezeichnung->text(), QStringLiteral("Modellguss"));
    // The focus goes to the field that is still missing.
    EXPECT_EQ(QApplication::focusWidget(), F.edNummer);

    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Bearbeitung der Leistungs-Datei abbrechen."));
    F.close();
    EXPECT_FALSE(F.isVisible());
    EXPECT_EQ(Artikel(7, QStringLiteral("Nummer;Bezeichnung")), QStringList{"0010|Modell"});
}

// Ctrl+PgDn on a service that only its new material-proof link put into edit
// state stores the link, its group cell still open, with the service.
TEST_F(LeistungTest, CtrlPageDownStoresALinkTypedIntoAnUnchangedService)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    Leistung(7, QStringLiteral("0020"), QStringLiteral("Sockel"));
    // The position gives group 92 its list 8. The test types the group alone, so the 8 in the
    // stored link can only have come from here.
    Anfuegen(DZ, QStringLiteral("MNPOS.DB"), {{"Gruppe", 92}, {"Liste", 8}, {"Nummer", QStringLiteral("M02")}});
    TfrmLeistung F;
    Gezeigt(F, QStringLiteral("0010"));
    QWidget* Zelle = LinkTippen(F, QStringLiteral("92"));
    ASSERT_NE(Zelle, nullptr);
    // The key goes to the cell's editor, which has to pass it on and hand over its text first.
    // Otherwise the link would be stored without its group or not at all.
    QTest::keyClick(Zelle, Qt::Key_PageDown, Qt::ControlModifier);
    ExpectNothingAsked();
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString(), QStringLiteral("0020"));
    EXPECT_EQ(Zeilen(DZ, QStringLiteral("MNLINK.DB"), QStringLiteral("Liste;Nummer;Gruppe;MNListe;MNNummer"),
                     QStringLiteral("Gruppe;MNListe"), Von(7, QStringLiteral("0010"))),
              QStringList{"92|8"});
    F.hide();
}

// A reference number typed and not yet left goes through the reference's own
// look-up before F4 acts: an unknown number is refused with the focus kept
// in it and nothing stored, a known one is stored as the service's
// reference before the new service comes.
TEST_F(LeistungTest, F4ChecksAReferenceNumberTypedBeforeItActs)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    Leistung(7, QStringLiteral("Q777"), QStringLiteral("Referenz"));
    TfrmLeistung F;
    Gezeigt(F, QStringLiteral("0010"));
    const auto Referenzen = [] {
        return Zeilen(DZ, QStringLiteral("ARTREF.DB"), QStringLiteral("RefListe;RefNummer"),
                      QStringLiteral("Liste;Nummer"), [](const TTable& T) {
                          return T.FieldByName(QStringLiteral("RefNummer")).AsString() == QStringLiteral("0010");
                      });
    };
    // Leaving the number field shown lands in the name first.
    Klicken(F.edBezeichnung);
    Klicken(F._DBEditButton1);
    ASSERT_EQ(QApplication::focusWidget(), F._DBEditButton1);
    // The text is only in the control so far. F4 has to have it checked before it acts, since a
    // new service would otherwise replace the one it belongs to.
    QTest::keyClicks(F._DBEditButton1, QStringLiteral("Q471"));
    ASSERT_EQ(F._DBEditButton1->text(), QStringLiteral("Q471"));
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Artikel-Nummer \"Q471\" nicht gefunden!"));
    QTest::keyClick(F._DBEditButton1, Qt::Key_F4);
    ExpectBeep(TBeepKind::Warning);
    // Said once: the look-up ran for the command, not again for a focus-out.
    EXPECT_EQ(MsgTexts(), QStringList{"Artikel-Nummer \"Q471\" nicht gefunden!"});
    EXPECT_EQ(QApplication::focusWidget(), F._DBEditButton1);
    // The refused number stops the command: the editor is still on 0010 and no new record has been
    // opened.
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString(), QStringLiteral("0010"));
    EXPECT_EQ(Referenzen(), QStringList{});

    F._DBEditButton1->selectAll();
    QTest::keyClicks(F._DBEditButton1, QStringLiteral("Q777"));
    QTest::keyClick(F._DBEditButton1, Qt::Key_F4);
    // The reference is filed under 0010 although the editor is on a new record by now, so it was
    // stored before the change.
    EXPECT_EQ(Referenzen(), QStringList{"7|Q777"});
    EXPECT_EQ(F.S.tblArtikel.State(), dsInsert);
    F.hide();
}

// A link typed beside an unchanged service, its cell still open: the close
// box asks, and "Ja" stores the link with the service.
TEST_F(LeistungTest, TheCloseBoxAsksForALinkTypedBesideAnUnchangedServiceAndJaStoresIt)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    Anfuegen(DZ, QStringLiteral("MNPOS.DB"), {{"Gruppe", 92}, {"Liste", 8}, {"Nummer", QStringLiteral("M02")}});
    TfrmLeistung F;
    Gezeigt(F, QStringLiteral("0010"));
    ASSERT_NE(LinkTippen(F, QStringLiteral("92")), nullptr);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Bearbeitung der Leistungs-Datei abbrechen."));
    // The typing has to leave the open cell before the editor decides whether anything is pending,
    // or the window would close without asking.
    EXPECT_TRUE(F.close());
    EXPECT_EQ(Zeilen(DZ, QStringLiteral("MNLINK.DB"), QStringLiteral("Liste;Nummer;Gruppe;MNListe;MNNummer"),
                     QStringLiteral("Gruppe;MNListe"), Von(7, QStringLiteral("0010"))),
              QStringList{"92|8"});
}

// The month's turnover typed beside an unchanged service, the edit still
// focused, goes with the service on Ctrl+PgDn as a link does: stored, nothing
// asked.
TEST_F(LeistungTest, CtrlPageDownStoresTheTurnoverTypedBesideAnUnchangedService)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    Leistung(7, QStringLiteral("0020"), QStringLiteral("Sockel"));
    Anfuegen(DZ, QStringLiteral("ARTUMS.DB"), {{"Liste", 7}, {"Nummer", QStringLiteral("0010")}, {"Jahr", 2024}, {"Monat", 3}, {"ST0", 2}});
    TfrmLeistung F;
    Gezeigt(F, QStringLiteral("0010"));
    F.Notebook->setCurrentIndex(3);
    // The first quantity field of the page, bound to ST0. The test seeds 2 there and replaces it
    // with 9 without leaving the field.
    T_DBEdit* Menge = F.UmsatzSeite->edST[0];
    Menge->setFocus();
    Menge->selectAll();
    QTest::keyClicks(Menge, QStringLiteral("9"));
    QTest::keyClick(Menge, Qt::Key_PageDown, Qt::ControlModifier);
    ExpectNothingAsked();
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString(), QStringLiteral("0020"));
    // The row still belongs to 0010 after the move to 0020, and it is changed, not added a second
    // time.
    EXPECT_EQ(Zeilen(DZ, QStringLiteral("ARTUMS.DB"), QStringLiteral("Liste;Nummer;Jahr;Monat"), QStringLiteral("ST0"),
                     Von(7, QStringLiteral("0010"))),
              QStringList{"9"});
    F.hide();
}

// The exchange with the practice system's files does not drop a new service
// typed into without its number silently: "Nein" keeps it and opens nothing,
// "Ja" lets it go and opens the exchange.
TEST_F(LeistungTest, TheExchangeAsksBeforeANewServiceWithoutNumberGoes)
{
    for (const bool Verwerfen : {false, true}) {
        SCOPED_TRACE(Verwerfen ? "Ja" : "Nein");
        TfrmLeistung F;
        F.Vorbereiten();
        Zeigen(F);
        F.edNummer->setFocus();
        Klicken(F.edBezeichnung);
        QTest::keyClicks(F.edBezeichnung, QStringLiteral("Modellguss"));
        int Geoeffnet = 0;
        // A dialog is expected in the second round alone, so no handler waits in the first.
        if (Verwerfen)
            ImModalenFenster<TdlgDsExport>([&Geoeffnet](TdlgDsExport& D) {
                ++Geoeffnet;
                D.btnCancel->click();
            });
        // The question is not the usual one about saving: "Yes" here gives up the typing and goes
        // on, "No" stays with it.
        ExpectQuestion(Verwerfen ? QStringLiteral("Yes") : QStringLiteral("No"),
                       QStringLiteral("Datenaustausch mit DS-WIN-PLUS.\r") + OhneNummerFrage);
        QTest::mouseClick(F.btnDsWinExport, Qt::LeftButton);
        EXPECT_EQ(Geoeffnet, Verwerfen ? 1 : 0);
        if (!Verwerfen) {
            EXPECT_EQ(F.S.tblArtikel.State(), dsInsert);
            EXPECT_EQ(F.edBezeichnung->text(), QStringLiteral("Modellguss"));
        }
        // Neither answer may leave a row behind, since there is no number to store it under.
        EXPECT_EQ(Artikel(7, QStringLiteral("Nummer")), QStringList());
        if (F.S.Bearbeitet())
            F.S.tblArtikel.Cancel();
        F.hide();
        TestResponder().Reset();
    }
}

// A new service with a name and a price but no number yet: F4 and
// Ctrl+PgDn/PgUp cannot store it and do not drop it either. One message
// says the number is missing; the typing and the focus stay. Before, F4
// emptied every field without a word and Ctrl+PgDn stored a service
// without a number.
TEST_F(LeistungTest, F4AndCtrlPageKeysKeepANewServiceTypedWithoutItsNumber)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    Leistung(7, QStringLiteral("0020"), QStringLiteral("Sockel"));
    TfrmLeistung F;
    F.Vorbereiten();
    Zeigen(F);
    ASSERT_EQ(F.S.tblArtikel.State(), dsInsert);
    F.edNummer->setFocus();
    Klicken(F.edBezeichnung);
    QTest::keyClicks(F.edBezeichnung, QStringLiteral("Modellguss"));
    Klicken(F.edPreis[0]);
    QTest::keyClick(F.edPreis[0], Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(F.edPreis[0], QStringLiteral("12"));
    // Three keys, one expected outcome. The rounds share one form, so each also proves that the
    // one before left the typing and the focus as they were.
    const struct {
        const char* Weg;
        Qt::Key Taste;
        Qt::KeyboardModifiers Mit;
    } Wege[] = {{"F4", Qt::Key_F4, Qt::NoModifier},
                {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier},
                {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier}};
    for (const auto& W : Wege) {
        SCOPED_TRACE(W.Weg);
        TestResponder().Reset();
        // Sent to whatever has the focus, as a real key would be. The price field has it from the
        // typing above and must keep it from round to round.
        QTest::keyClick(QApplication::focusWidget(), W.Taste, W.Mit);
        EXPECT_EQ(MsgTexts(), QStringList{OhneNummerLeistung});
        EXPECT_EQ(F.S.tblArtikel.State(), dsInsert);
        EXPECT_EQ(F.edBezeichnung->text(), QStringLiteral("Modellguss"));
        // The price is read from the record and not from the control, so the typed 12 has been
        // taken over although the service could not be stored.
        EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Preis0")).AsFloat(), 12);
        EXPECT_EQ(QApplication::focusWidget(), F.edPreis[0]);
        EXPECT_EQ(Artikel(7, QStringLiteral("Nummer;Bezeichnung")), QStringList({"0010|Modell", "0020|Sockel"}));
    }
    // The number typed then stores the service as typed.
    TestResponder().Reset();
    // Shows that the refused commands did no damage: the same record is now stored with everything
    // typed before them.
    Klicken(F.edNummer);
    QTest::keyClicks(F.edNummer, QStringLiteral("0099"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Neuen Datensatz in Leistungs-Datei anlegen?"));
    QTest::keyClick(F.edNummer, Qt::Key_Tab);
    EXPECT_EQ(Zeilen(VR, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"),
                     QStringLiteral("Nummer;Bezeichnung;Preis0"), Von(7, QStringLiteral("0099"))),
              QStringList{"0099|Modellguss|12"});
    F.hide();
}

// The unknown reference number's box, a real one, takes the activation
// from the editor while F4 waits: the number is named once. Before, the
// field's focus-out checked it again under the first box and named it a
// second time.
TEST_F(LeistungTest, AnUnknownReferenceNumberIsNamedOnceWhileItsBoxTakesTheActivation)
{
    Leistung(7, QStringLiteral("0010"), QStringLiteral("Modell"));
    TfrmLeistung F;
    Gezeigt(F, QStringLiteral("0010"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
    Klicken(F.edBezeichnung);
    Klicken(F._DBEditButton1);
    ASSERT_EQ(QApplication::focusWidget(), F._DBEditButton1);
    QTest::keyClicks(F._DBEditButton1, QStringLiteral("7777"));
    {
        // Shows real message boxes within this block in place of scripted answers, because only a
        // real window takes the activation and so sets off the field's focus-out.
        RealBoxes Boxen;
        QTest::keyClick(F._DBEditButton1, Qt::Key_F4);
        // Waits until the editor is active again before the texts are compared, so a second box
        // raised by the change of activation would be counted too.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &F; }));
        EXPECT_EQ(Boxen.Texts(), QStringList{"Artikel-Nummer \"7777\" nicht gefunden!"});
    }
    EXPECT_EQ(QApplication::focusWidget(), F._DBEditButton1);
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString(), QStringLiteral("0010"));
    F.hide();
}
