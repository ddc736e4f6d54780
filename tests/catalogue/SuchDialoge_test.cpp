/*
 * Drives the article, title and quantity dialogs the way a user would and checks the rows they
 * show, the result they return and the state of the caller's table afterwards. The fixture opens
 * the laboratory articles as the caller's table; a test hands it to a dialog through Prepare or
 * ShowSearch, and the dialog searches in a table of its own, tblSuchen, which Gezeigt reads back.
 * Calls that block until the dialog closes are steered by zero timers queued beforehand. Expected
 * numbers and counts come from the demonstration rows, apart from tests that append rows to a list
 * of their own.
 */
#include "catalogue/TdlgArtikelSuchen.h"
#include "catalogue/TdlgTitelSuchen.h"
#include "catalogue/TdlgZahl.h"
#include "core/TSettings.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "platform/engine/TTable.h"
#include "platform/engine/TTransactionScope.h"
#include "tests/catalogue/LeistungFixture.h"
#include "tests/programsupport/GzsDBFixture.h"
#include "tests/programsupport/SchemaTables.h"
#include "tests/support/MsgScript.h"
#include "tests/support/TempTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// ARTIKEL.DB is opened in this database; ZAARTIKEL.DB and TITEL.DB are opened in the one below.
const QString VR = QStringLiteral("VozevaRaved");
const QString DZ = QStringLiteral("Daruze");

// The rows the dialog's table shows, as the listed fields joined by "|".
QStringList Gezeigt(TTable& T, const QString& Felder)
{
    // Walks the given table itself, so a range or filter in force decides which rows appear, and
    // their order is that of the current index.
    QStringList Zeilen;
    // The walk moves the cursor, and some tests go on to click OK on the current row, so the
    // position is noted first.
    const TBookmark Stelle = T.GetBookmark();
    for (T.First(); !T.Eof(); T.Next()) {
        QStringList Werte;
        // Field names are parted by ";", the values by "|": "Liste;Kenner;Bezeichnung" gives rows
        // such as "2|0|Artikulator privat".
        for (const QString& F : Felder.split(QLatin1Char(';')))
            Werte << T.FieldByName(F).AsString();
        Zeilen << Werte.join(QLatin1Char('|'));
    }
    // Without a valid bookmark there is no row to go back to, and the cursor stays where the walk
    // ended.
    if (Stelle.Valid)
        T.GotoBookmark(Stelle);
    return Zeilen;
}

}  // namespace

// The dialogs on a copy of the demonstration data folder.
class SuchDialogTest : public LeistungFixture {
protected:
    // The table is opened after the base set-up and closed before the base tear-down, so it is
    // open only while the base fixture stands.
    void SetUp() override
    {
        LeistungFixture::SetUp();
        Artikel.SetDatabaseName(VR);
        Artikel.SetTableName(QStringLiteral("ARTIKEL.DB"));
        // Key values in FindKey and SetRange follow this field order: {1, "0012"} names one
        // article, while the range {1} to {1} covers the whole of list 1.
        Artikel.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
        Artikel.Open();
    }
    void TearDown() override
    {
        Artikel.Close();
        LeistungFixture::TearDown();
    }

    // The caller's table. It is a different object from the dialog's tblSuchen, which is why the
    // tests can check separately where each one stands.
    TTable Artikel;
};

TEST_F(SuchDialogTest, ServicesOfAListByDescriptionWithoutMaterials)
{
    TdlgArtikelSuchen Dlg;
    // The arguments are the caller's table, the list, the search text and the filter entry to
    // start with. Entry 1 is "Leistungen allgemein"; an empty text makes the laboratory search
    // start in description order.
    Dlg.Prepare(Artikel, 2, QString(), 1);
    EXPECT_EQ(Dlg.windowTitle(), "Wählen Sie einen Datensatz");
    EXPECT_EQ(Dlg.cbIndex->currentText(), "Bezeichnung");
    EXPECT_EQ(Dlg.cbFilter->currentText(), "Leistungen allgemein");
    EXPECT_EQ(Dlg.cbListe->currentIndex(), 2);
    EXPECT_EQ(Dlg.cbListe->count(), 15);
    const QStringList Zeilen = Gezeigt(*Dlg.tblSuchen, QStringLiteral("Liste;Kenner;Bezeichnung"));
    EXPECT_EQ(Zeilen.size(), 18);
    EXPECT_EQ(Zeilen.first(), "2|0|Artikulator privat");
    EXPECT_EQ(Zeilen.last(), "2|0|Wurzelkappe privat");
    EXPECT_TRUE(Zeilen.contains("2|0|Primärteleskop"));
    // Description order: the two names first differ at their third letter, "i" before "o".
    EXPECT_LT(Zeilen.indexOf("2|0|Primärteleskop"), Zeilen.indexOf("2|0|Prothesenzahn aufstellen"));

    // The materials list under "Leistungen allgemein" is empty: a warning beep.
    Dlg.cbListe->setCurrentIndex(5);
    // The change handler is called directly, since the index was set by code and not by a user's
    // choice.
    Dlg.cbListeChange();
    EXPECT_TRUE(Dlg.tblSuchen->IsEmpty());
    ExpectBeep(TBeepKind::Warning);
    Dlg.cbFilter->setCurrentIndex(8);  // Edelmetall
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the test sends the
    // signal itself.
    emit Dlg.cbFilter->activated(8);
    EXPECT_EQ(Gezeigt(*Dlg.tblSuchen, QStringLiteral("Nummer")), (QStringList{"M001", "M002"}));
}

// Each filter entry, chosen in the dialog, shows the articles of its kind:
// the filter texts select in the engine, so a wrong comparison or bound
// shows the wrong rows.
TEST_F(SuchDialogTest, EveryFilterEntryShowsTheArticlesOfItsKind)
{
    struct Artikel_ {
        const char* Nummer;
        int Kenner, Abteilung;
    };
    // The rows lie close to each other's limits: "B123" and "B1234" differ in length alone, the M
    // rows in Abteilung alone, and Kenner runs from 0 to 4 so that the entries for 2 and for 3 and
    // 4 can be told apart.
    for (const Artikel_& A : {Artikel_{"0010", 0, 1}, {"B123", 0, 1}, {"B1234", 0, 1}, {"7001", 0, 1}, {"6001", 0, 1},
                              {"9330", 0, 1}, {"M0", 1, 0}, {"M1", 1, 1}, {"M2", 1, 2}, {"S2", 2, 0}, {"T3", 3, 0},
                              {"T4", 4, 0}}) {
        Artikel.Append();
        // The expectations name every row of list 9, so nothing else may stand in that list.
        Artikel.FieldByName("Liste").SetAsInteger(9);
        Artikel.FieldByName("Nummer").SetAsString(QLatin1String(A.Nummer));
        Artikel.FieldByName("Bezeichnung").SetAsString(QLatin1String(A.Nummer));
        Artikel.FieldByName("Kenner").SetAsInteger(A.Kenner);
        Artikel.FieldByName("Abteilung").SetAsInteger(A.Abteilung);
        Artikel.Post();
    }
    // The index is the filter entry. Each list is written in plain text order, digits before
    // letters, because the rows are sorted that way before the comparison.
    const QStringList Erwartet[] = {
        {"0010", "6001", "7001", "9330", "B123", "B1234", "M0", "M1", "M2", "S2", "T3", "T4"},
        {"0010", "6001", "7001", "9330", "B123", "B1234"},
        {"B123"},
        {"B1234"},
        {"7001"},
        {"6001"},
        {"9330"},
        {"M0", "M1", "M2"},
        {"M0"},
        {"M1"},
        {"M2"},
        {"T3", "T4"},
        {"S2"},
    };
    TdlgArtikelSuchen Dlg;
    Dlg.Prepare(Artikel, 9, QString(), 0);
    Dlg.cbFilter->setFocus();
    for (int Eintrag = 0; Eintrag < int(std::size(Erwartet)); ++Eintrag) {
        SCOPED_TRACE(ArtikelFilterNamen().value(Eintrag).toStdString());
        // A real key press takes the combo box's own path to the filter. Entry 0 is already set by
        // Prepare, so the first press belongs to entry 1, and the check below keeps entry and
        // expectation in step.
        if (Eintrag > 0)
            QTest::keyClick(Dlg.cbFilter, Qt::Key_Down);
        ASSERT_EQ(Dlg.cbFilter->currentIndex(), Eintrag);
        QStringList Zeilen = Gezeigt(*Dlg.tblSuchen, QStringLiteral("Nummer"));
        Zeilen.sort();
        EXPECT_EQ(Zeilen, Erwartet[Eintrag]);
    }
}

// The same filter rules asked of ArtikelPasst directly, without a table, so that the rule in code
// and the filter text used by the engine are held to the same meaning.
TEST(ArtikelFilter, EntriesAsListed)
{
    // ASSERT, because the next line reads entry 4 and must not do so in a shorter list.
    ASSERT_EQ(ArtikelFilterNamen().size(), 13);
    EXPECT_EQ(ArtikelFilterNamen()[4], "BEB'97 - Leistungen");
    struct Fall {
        int Eintrag, Kenner;
        const char* Nummer;
        int Abteilung;
        bool Passt;
    };
    // Entry 2 takes "B123" but neither "B1234" nor an empty number; entry 3 takes the longer one.
    // Entry 6 needs Kenner 0 besides the number "9330", entry 0 accepts even Kenner 5, and the
    // entries 8 and 9 differ by Abteilung.
    for (const Fall& F : {Fall{0, 5, "", 0, true},     Fall{1, 0, "0010", 0, true}, Fall{1, 1, "M001", 0, false},
                          Fall{2, 0, "B123", 0, true}, Fall{2, 0, "B1234", 0, false}, Fall{3, 0, "B1234", 0, true},
                          Fall{2, 0, "", 0, false},    Fall{4, 0, "7001", 0, true}, Fall{5, 0, "6001", 0, true},
                          Fall{6, 0, "9330", 0, true}, Fall{6, 1, "9330", 0, false}, Fall{8, 1, "M", 0, true},
                          Fall{9, 1, "M", 0, false},   Fall{11, 3, "T", 0, true},   Fall{11, 2, "T", 0, false},
                          Fall{12, 2, "T", 0, true}})
        EXPECT_EQ(ArtikelPasst(F.Eintrag, F.Kenner, QString::fromLatin1(F.Nummer), F.Abteilung), F.Passt)
            << F.Eintrag << ' ' << F.Nummer;
    EXPECT_EQ(SonderText(1), "Kasse2");
    EXPECT_EQ(SonderText(8), "Rekla.");
    // An index past the last text gives an empty string.
    EXPECT_EQ(SonderText(9), "");
}

TEST_F(SuchDialogTest, NumberPrefixAndDepartmentOrder)
{
    TdlgArtikelSuchen Dlg;
    // A search text of "10" opens the dialog in number order and acts as a prefix: 1022, 1024 and
    // 1025 match, 1102 does not.
    Dlg.Prepare(Artikel, 1, QStringLiteral("10"), 1);
    EXPECT_EQ(Dlg.cbIndex->currentText(), "Nummer");
    EXPECT_EQ(Gezeigt(*Dlg.tblSuchen, QStringLiteral("Nummer")), (QStringList{"1022", "1024", "1025"}));
    Dlg.SearchED->setText(QStringLiteral("11"));
    Dlg.Suchen();
    EXPECT_EQ(Gezeigt(*Dlg.tblSuchen, QStringLiteral("Nummer")), QStringList{"1102"});

    const int Abteilung = Dlg.IndexNamen().indexOf(QStringLiteral("Abteilung."));
    // indexOf returns -1 for a missing name, which would otherwise be passed on as the combo box's
    // index.
    ASSERT_GE(Abteilung, 0);
    Dlg.cbIndex->setCurrentIndex(Abteilung);
    Dlg.cbIndexChange();
    // Changing to department order replaces the number prefix "11" by department 1.
    EXPECT_EQ(Dlg.SearchED->text(), "1");
    const QStringList Zeilen = Gezeigt(*Dlg.tblSuchen, QStringLiteral("Liste;Abteilung"));
    EXPECT_EQ(Zeilen.size(), 10);
    EXPECT_EQ(Zeilen.count("1|1"), 10);
    // In department order a letter is refused: the text stays "1" and a plain beep is given.
    QTest::keyClick(Dlg.SearchED, Qt::Key_A);
    EXPECT_EQ(Dlg.SearchED->text(), "1");
    ExpectBeep(TBeepKind::Plain);
    // Emptied first, so that the typed 3 stands alone and does not join the 1. The key press
    // starts the search by itself, without a call of Suchen().
    Dlg.SearchED->setText(QString());
    QTest::keyClick(Dlg.SearchED, Qt::Key_3);
    EXPECT_EQ(Dlg.SearchED->text(), "3");
    EXPECT_EQ(Gezeigt(*Dlg.tblSuchen, QStringLiteral("Abteilung")).count("3"), 5);

    // The practice search has no department order.
    TTable Praxis;
    Praxis.SetDatabaseName(DZ);
    Praxis.SetTableName(QStringLiteral("ZAARTIKEL.DB"));
    Praxis.Open();
    TdlgZaArtikelSuchen Za;
    Za.Prepare(Praxis, 0, QString(), 1);
    EXPECT_FALSE(Za.IndexNamen().contains(QStringLiteral("Abteilung.")));
    // With an empty text the practice search starts in number order, where the laboratory search
    // starts with the description.
    EXPECT_EQ(Za.cbIndex->currentText(), "Nummer");
    EXPECT_EQ(Za.cbListe->itemText(1), "Kasse (BEMA)");
}

// The practice search: "Nur Material zeigen" narrows the list to materials
// and back, and OK hands the chosen row's list to the practice editor.
TEST_F(SuchDialogTest, ThePracticeSearchShowsMaterialsOnRequestAndHandsItsListOn)
{
    // One service (Kenner 0) and one material (Kenner 1) in list 3, so the check box has exactly
    // one row to hide.
    Anfuegen(DZ, QStringLiteral("ZAARTIKEL.DB"), {{"Liste", 3}, {"Nummer", "PL1"}, {"Bezeichnung", "Leistung"}, {"Kenner", 0}});
    Anfuegen(DZ, QStringLiteral("ZAARTIKEL.DB"), {{"Liste", 3}, {"Nummer", "PM1"}, {"Bezeichnung", "Material"}, {"Kenner", 1}});
    TTable Praxis;
    Praxis.SetDatabaseName(DZ);
    Praxis.SetTableName(QStringLiteral("ZAARTIKEL.DB"));
    Praxis.Open();
    TdlgZaArtikelSuchen Za;
    Za.Prepare(Praxis, 3, QString(), 0);
    Za.show();
    EXPECT_EQ(Gezeigt(*Za.tblSuchen, QStringLiteral("Nummer")), (QStringList{"PL1", "PM1"}));
    QTest::mouseClick(Za.chbNurMaterial, Qt::LeftButton);
    EXPECT_EQ(Gezeigt(*Za.tblSuchen, QStringLiteral("Nummer")), QStringList{"PM1"});
    QTest::mouseClick(Za.chbNurMaterial, Qt::LeftButton);
    EXPECT_EQ(Gezeigt(*Za.tblSuchen, QStringLiteral("Nummer")), (QStringList{"PL1", "PM1"}));

    // -1 is no list number, so a call that never came can be told from list 3.
    int Gemeldet = -1;
    // The hook is static and refers to a local variable, so it is taken away again right after the
    // click that uses it.
    TdlgZaArtikelSuchen::PraxisEditorListe = [&Gemeldet](int Liste) { Gemeldet = Liste; };
    ASSERT_TRUE(Za.tblSuchen->Locate(QStringLiteral("Nummer"), QStringLiteral("PM1"), 0));
    QTest::mouseClick(Za.OKBtn, Qt::LeftButton);
    TdlgZaArtikelSuchen::PraxisEditorListe = nullptr;
    EXPECT_EQ(Za.result(), 1);
    EXPECT_EQ(Gemeldet, 3);
    EXPECT_EQ(Praxis.FieldByName(QStringLiteral("Nummer")).AsString(), QStringLiteral("PM1"));
}

TEST_F(SuchDialogTest, OkOnAnEmptyGridGivesTwoInAllThreeSearches)
{
    // The caller is put on a known row, so that an OK without a choice can be seen to leave it
    // there.
    ASSERT_TRUE(Artikel.FindKey({1, "0012"}));
    TdlgArtikelSuchen Labor;
    // No number begins with "ZZ", which leaves the grid empty; OK then closes with 2, the same
    // result as leaving without a choice.
    Labor.Prepare(Artikel, 1, QStringLiteral("ZZ"), 0);
    ASSERT_TRUE(Labor.tblSuchen->IsEmpty());
    Labor.show();
    QTest::mouseClick(Labor.OKBtn, Qt::LeftButton);
    EXPECT_FALSE(Labor.isVisible());
    EXPECT_EQ(Labor.result(), 2);
    EXPECT_EQ(Artikel.FieldByName("Nummer").AsString(), "0012");

    TTable Praxis;
    Praxis.SetDatabaseName(DZ);
    Praxis.SetTableName(QStringLiteral("ZAARTIKEL.DB"));
    Praxis.Open();
    TdlgZaArtikelSuchen Za;
    Za.Prepare(Praxis, 1, QStringLiteral("ZZ"), 0);
    Za.show();
    QTest::mouseClick(Za.OKBtn, Qt::LeftButton);
    EXPECT_FALSE(Za.isVisible());
    EXPECT_EQ(Za.result(), 2);

    TTable Titel;
    Titel.SetDatabaseName(DZ);
    Titel.SetTableName(QStringLiteral("TITEL.DB"));
    Titel.Open();
    TdlgTitelSuchen Ti;
    Ti.Prepare(Titel, QStringLiteral("X"));
    Ti.show();
    QTest::mouseClick(Ti.OKBtn, Qt::LeftButton);
    EXPECT_FALSE(Ti.isVisible());
    EXPECT_EQ(Ti.result(), 2);
    Ti.Prepare(Titel, QStringLiteral("T0"));
    EXPECT_EQ(Gezeigt(*Ti.tblSuchen, QStringLiteral("Nummer")), (QStringList{"T01", "T02"}));
    Ti.show();
    // The last row is chosen, not the first, so T02 proves that the grid's current row is taken
    // over.
    Ti.tblSuchen->Last();
    QTest::mouseClick(Ti.OKBtn, Qt::LeftButton);
    EXPECT_EQ(Ti.result(), 1);
    EXPECT_EQ(Titel.FieldByName("Nummer").AsString(), "T02");
}

TEST_F(SuchDialogTest, OkMovesTheCallersTableOutOfItsRange)
{
    // The caller sees list 1 only, while the article to be found, 0211, stands in list 2. The
    // dialog has to lift the range before the caller can reach it.
    Artikel.SetRange({1}, {1});
    TdlgArtikelSuchen Dlg;
    Dlg.Prepare(Artikel, 2, QStringLiteral("0211"), 0);
    Dlg.show();
    QTest::mouseClick(Dlg.OKBtn, Qt::LeftButton);
    EXPECT_EQ(Dlg.result(), 1);
    EXPECT_EQ(Artikel.FieldByName("Liste").AsInteger(), 2);
    EXPECT_EQ(Artikel.FieldByName("Nummer").AsString(), "0211");
    Artikel.Last();
    EXPECT_EQ(Artikel.FieldByName("Liste").AsInteger(), 5);  // no range left
    // Moving in the grid to another list makes that list current.
    Dlg.NearestBut->setChecked(false);
    // The dialog's own range would keep Last() inside list 2; without it the cursor lands in list
    // 5.
    Dlg.tblSuchen->CancelRange();
    Dlg.tblSuchen->Last();
    EXPECT_EQ(Dlg.cbListe->currentIndex(), 5);
    // AktuelleListe is static, so the list reached here outlives this dialog object.
    EXPECT_EQ(TdlgArtikelSuchen::AktuelleListe, 5);
}

// Every way out of the article searches, as the user takes it while the
// caller waits in ShowSearch: a choice (OK, Enter, a double click on a row)
// puts the caller's table on the chosen row with its range gone; Esc,
// "Abbrechen" and the close box leave it where it stood, within its range,
// and end any further search. The practice search gives its table back
// whichever way it is left.
TEST_F(SuchDialogTest, EveryWayOutOfAnArticleSearchLeavesTheCallerAsItExpects)
{
    Anfuegen(DZ, QStringLiteral("ZAARTIKEL.DB"), {{"Liste", 3}, {"Nummer", "PL1"}, {"Bezeichnung", "Leistung"}, {"Kenner", 0}});
    TTable Praxis;
    Praxis.SetDatabaseName(DZ);
    Praxis.SetTableName(QStringLiteral("ZAARTIKEL.DB"));
    Praxis.Open();

    enum TWeg { OK, Enter, Doppelklick, Esc, Abbrechen, Schliessfeld };
    struct Fall {
        TWeg Weg;
        const char* Name;
        bool Gewaehlt;
    };
    // Takes the common base class, so the same six ways out serve both the laboratory and the
    // practice search.
    const auto Verlassen = [](TArtikelSuchDialog& D, TWeg Weg) {
        switch (Weg) {
        case OK: QTest::mouseClick(D.OKBtn, Qt::LeftButton); break;
        case Enter: QTest::keyClick(D.SearchED, Qt::Key_Return); break;
        case Doppelklick:
            // Mouse events of an item view go to its viewport. The point is the centre of the cell
            // in the first row, second column.
            QTest::mouseDClick(D.grdSuchen->viewport(), Qt::LeftButton, {},
                               D.grdSuchen->visualRect(D.grdSuchen->model()->index(0, 1)).center());
            break;
        case Esc: QTest::keyClick(D.SearchED, Qt::Key_Escape); break;
        case Abbrechen: QTest::mouseClick(D.CancelBtn, Qt::LeftButton); break;
        case Schliessfeld: D.close(); break;
        }
    };
    for (const Fall& F : {Fall{OK, "OK", true}, Fall{Enter, "Enter", true}, Fall{Doppelklick, "Doppelklick", true},
                          Fall{Esc, "Esc", false}, Fall{Abbrechen, "Abbrechen", false},
                          Fall{Schliessfeld, "Schließfeld", false}}) {
        SCOPED_TRACE(F.Name);
        // The laboratory search, the caller standing in list 1 within its range.
        Artikel.SetRange({1}, {1});
        // The caller stands on 0012 in list 1 and the dialog looks for 0211 in list 2, so moved
        // and unmoved cannot be confused.
        ASSERT_TRUE(Artikel.Locate(QStringLiteral("Nummer"), QStringLiteral("0012"), 0));
        TdlgArtikelSuchen Labor;
        // Set beforehand, so that leaving without a choice can be seen to clear it.
        Labor.chbWeitereArtikel->setChecked(true);
        bool Offen = false;
        // ShowSearch blocks in its own event loop. A zero timer queued before the call fires
        // inside that loop, when the dialog is already open.
        QTimer::singleShot(0, &Labor, [&] {
            Offen = Labor.isVisible();
            Verlassen(Labor, F.Weg);
        });
        // Closes with 0 after ten seconds, which matches neither expected result, so the test
        // fails where it would otherwise wait. The timer is bound to the dialog and ends with it.
        QTimer::singleShot(10000, &Labor, [&] { Labor.QDialog::done(0); });  // never hang on a fault
        EXPECT_EQ(Labor.ShowSearch(Artikel, 2, QStringLiteral("0211"), 0), F.Gewaehlt ? 1 : 2);
        EXPECT_TRUE(Offen);
        EXPECT_FALSE(Labor.isVisible());
        EXPECT_EQ(Artikel.FieldByName("Liste").AsInteger(), F.Gewaehlt ? 2 : 1);
        EXPECT_EQ(Artikel.FieldByName("Nummer").AsString(), F.Gewaehlt ? "0211" : "0012");
        // Last() reveals the range: list 5 if it is gone, list 1 if it still holds.
        Artikel.Last();
        EXPECT_EQ(Artikel.FieldByName("Liste").AsInteger(), F.Gewaehlt ? 5 : 1) << "the caller's range";
        EXPECT_EQ(Labor.chbWeitereArtikel->isChecked(), F.Gewaehlt) << "\"&weitere Artikel suchen\"";
        Artikel.CancelRange();

        // The practice search, the caller with a new row pending.
        Praxis.Append();
        Praxis.FieldByName("Liste").SetAsInteger(3);
        TdlgZaArtikelSuchen Za;
        QTimer::singleShot(0, &Za, [&] { Verlassen(Za, F.Weg); });
        QTimer::singleShot(10000, &Za, [&] { Za.QDialog::done(0); });
        EXPECT_EQ(Za.ShowSearch(Praxis, 3, QStringLiteral("PL"), 0), F.Gewaehlt ? 1 : 2);
        EXPECT_FALSE(Za.tblSuchen->Active()) << "the search's table is given back";
        // A choice ends the pending insert and puts the table on PL1. Otherwise the new row is
        // still pending and is cancelled below, which leaves the table ready for the next case.
        EXPECT_EQ(Praxis.State(), F.Gewaehlt ? dsBrowse : dsInsert);
        if (F.Gewaehlt)
            EXPECT_EQ(Praxis.FieldByName("Nummer").AsString(), "PL1");
        else
            Praxis.Cancel();
    }
}

// Typed prefixes take every name that goes on with any character, in any case.
TEST_F(SuchDialogTest, PrefixFindsEveryCaseAndAnyFollowingCharacter)
{
    int Nr = 0;
    // "Kq" and "Ks" are the neighbours of "Kr" on both sides, and "€" is a following character
    // beyond Latin-1, so a limit drawn too tightly or too widely shows.
    for (const char* Name : {"Krone", "krone", "Kr€dit", "Ks", "Kq", "Kasse"}) {
            Artikel.Append();
            Artikel.FieldByName("Liste").SetAsInteger(7);
            Artikel.FieldByName("Nummer").SetAsString(QStringLiteral("P%1").arg(++Nr));
            Artikel.FieldByName("Bezeichnung").SetAsString(QString::fromUtf8(Name));
            Artikel.FieldByName("Kenner").SetAsInteger(0);
            Artikel.Post();
        }
    TdlgArtikelSuchen Dlg;
    Dlg.Prepare(Artikel, 7, QString(), 0);
    Dlg.SearchED->setText(QStringLiteral("Kr"));
    Dlg.Suchen();
    QStringList Namen = Gezeigt(*Dlg.tblSuchen, QStringLiteral("Bezeichnung"));
    Namen.sort();
    // The sort goes by character code: capitals before small letters, and "o" before "€".
    EXPECT_EQ(Namen, (QStringList{"Krone", "Kr€dit", "krone"}));
}

TEST_F(SuchDialogTest, SearchOnALargeTableReadsBoundedRows)
{
    {
        // One transaction around all 20000 inserts, committed before the search is measured.
        TTransactionScope Scope(*Artikel.DatabaseObject());
        for (int i = 0; i < 20000; ++i) {
            Artikel.Append();
            Artikel.FieldByName("Liste").SetAsInteger(9);
            // Five digits with leading zeros make text order equal to number order.
            Artikel.FieldByName("Nummer").SetAsString(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
            Artikel.FieldByName("Bezeichnung").SetAsString(QStringLiteral("Leistung %1").arg(i, 5, 10, QLatin1Char('0')));
            // Even numbers are services and odd ones materials, so the last service is 19998 and
            // not 19999.
            Artikel.FieldByName("Kenner").SetAsInteger(i % 2);
            Artikel.Post();
        }
        Scope.Commit();
    }
    // Reset after the inserts, so that the limit below applies to the search alone.
    Artikel.ResetRowsRead();
    TdlgArtikelSuchen Dlg;
    Dlg.Prepare(Artikel, 9, QString(), 1);
    Dlg.tblSuchen->Last();
    EXPECT_EQ(Dlg.tblSuchen->FieldByName("Bezeichnung").AsString(), "Leistung 19998");
    // Reading the whole list would take 20000 rows; a tenth of that is the limit.
    EXPECT_LT(Artikel.RowsRead(), 2000);
}

TEST_F(SuchDialogTest, PictureOfTheArticleSearch)
{
    TdlgArtikelSuchen Dlg;
    Dlg.Prepare(Artikel, 1, QString(), 1);
    Dlg.show();
    // The picture goes to a folder below the working directory for people to look at; the test
    // itself only checks that it could be written.
    const QString Ordner = QDir::current().filePath(QStringLiteral("catalogue_screens"));
    ASSERT_TRUE(QDir().mkpath(Ordner));
    EXPECT_TRUE(Dlg.grab().save(Ordner + QStringLiteral("/artikel_suchen.png")));
    Dlg.hide();
}

// ---------------------------------------------------------------------------
// Quantity

TEST(Menge, CommaOrPointSeparatesTheDecimals)
{
    struct Fall {
        const char* Text;
        std::optional<double> Wert;
    };
    // One comma or one point is taken and blanks around the number are dropped. "1.000,5" has both
    // signs, so there is no thousands separator and the result is empty.
    for (const Fall& F : {Fall{"3", 3.0}, Fall{"2,5", 2.5}, Fall{"2.5", 2.5}, Fall{" 1,25 ", 1.25},
                          Fall{"-1", -1.0}, Fall{"abc", std::nullopt}, Fall{"", std::nullopt},
                          Fall{"1,2.3", std::nullopt}, Fall{"1.000,5", std::nullopt}})
        EXPECT_EQ(MengeLesen(QString::fromLatin1(F.Text)), F.Wert) << F.Text;
}

TEST(Menge, AskQuantityShowsTwoDecimalsAndReturnsTheNumber)
{
    TdlgZahl Dlg;
    double Menge = 2.5;
    // AskQuantity blocks until the dialog closes, so the checks and the click are queued before
    // the call.
    QTimer::singleShot(0, &Dlg, [&] {
        EXPECT_EQ(Dlg.edZahl->text(), "2,50");
        // The text is selected, so typing replaces it.
        EXPECT_EQ(Dlg.edZahl->selectedText(), "2,50");
        EXPECT_EQ(Dlg.Label1->text(), "Menge Krone");
        Dlg.edZahl->setText(QStringLiteral("3"));
        Dlg.OKBtn->click();
    });
    EXPECT_EQ(Dlg.AskQuantity(QStringLiteral("Menge Krone"), Menge), 1);
    EXPECT_EQ(Menge, 3.0);

    // No number: a beep, the dialog stays; the caller never sees an error.
    QTimer::singleShot(0, &Dlg, [&] {
        Dlg.edZahl->setText(QStringLiteral("drei"));
        Dlg.OKBtn->click();
        // The refused OK has left the dialog open, so the same callback can correct the text and
        // confirm again.
        EXPECT_TRUE(Dlg.isVisible());
        Dlg.edZahl->setText(QStringLiteral("4.75"));
        Dlg.OKBtn->click();
    });
    EXPECT_EQ(Dlg.AskQuantity(QStringLiteral("Menge"), Menge), 1);
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(Menge, 4.75);

    QTimer::singleShot(0, &Dlg, [&] {
        Dlg.edZahl->setText(QStringLiteral("9"));
        Dlg.CancelBtn->click();
    });
    EXPECT_EQ(Dlg.AskQuantity(QStringLiteral("Menge"), Menge), 2);
    // The typed 9 is dropped: after "Abbrechen" the caller's variable keeps the value it had
    // before.
    EXPECT_EQ(Menge, 4.75);
}
