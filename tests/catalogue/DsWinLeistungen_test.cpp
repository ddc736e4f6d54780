// Laboratory services to and from the practice system's fee schedules, on a
// copy of the demonstration data; the schedules written by python3-dbf, the
// laboratory import program a stub that notes every start.
#include "catalogue/DsWinLeistungen.h"
#include "catalogue/TdlgDsExport.h"

#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/LaborImport.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/TJXAppExec.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "tests/catalogue/AustauschFixture.h"
#include "tests/support/HeldRow.h"
#include "tests/support/MsgScript.h"

#include <QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Database name the tests use for the service catalogue. The directory behind it is not fixed: a
// test below moves it with Dbs->VozevaRaved.SetDirectory, and later calls under the same name then
// reach the new folder.
const QString VozevaRaved = QStringLiteral("VozevaRaved");

// Goes through UTF-8 so that umlauts, as in "Datenübergabe", arrive intact; a Latin-1 conversion
// would split them into two characters.
QString S_(const char* T)
{
    return QString::fromUtf8(T);
}

// The service editor as far as the dialog uses it: its services table, the
// price flags, and the hand-over through the real record and launcher.
class TestEditor : public TDsExportEditor {
public:
    // Doubles as the editor's cursor: the dialog walks it through Leistungen(), and
    // ArtikelExportieren() reads whatever row it stands on.
    TTable Tabelle;
    // Index i belongs to field Preis<i>. The dialog has to hand the flags over before
    // ArtikelExportieren() runs, as the export reads them from here.
    std::array<bool, 4> Flags{};
    // Folder in which the launcher looks for the import program. It stays empty unless a test sets
    // it.
    QString DsWinPfad;
    TJXAppExec Exec;
    QString Datenbank = QStringLiteral("VozevaRaved");
    // Counts the refresh calls, so a test can see that the editor was told about changed prices.
    int Aktualisiert = 0;
    QList<int> Listen;

    // Opens the catalogue limited to one price list. The index has to be set first, because the
    // range values apply to its leading field: {4}, {4} with "Liste;Nummer" keeps the rows of list
    // 4, whatever their number.
    TestEditor(int Liste)
    {
        Tabelle.SetDatabaseName(QStringLiteral("VozevaRaved"));
        Tabelle.SetTableName(QStringLiteral("ARTIKEL.DB"));
        Tabelle.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
        Tabelle.Open();
        Tabelle.SetRange({Liste}, {Liste});
    }
    TDataSet& Leistungen() override { return Tabelle; }
    void PreisFlagsSetzen(const std::array<bool, 4>& F) override { Flags = F; }
    // Exports the row the cursor stands on. The result is true only when the launcher was really
    // called, and the dialog's count of exported services rests on that.
    bool ArtikelExportieren() override
    {
        // Prices that are not ticked stay empty instead of becoming 0. With the flags {false,
        // true, false, false} just Preise[1] is filled, from field Preis1.
        std::array<std::optional<double>, 4> Preise;
        for (int i = 0; i < 4; ++i)
            if (Flags[static_cast<size_t>(i)])
                Preise[static_cast<size_t>(i)] = Tabelle.FieldByName(QStringLiteral("Preis%1").arg(i)).AsFloat();
        const QStringList Records = LeistungRecords(Tabelle.FieldByName(QStringLiteral("Nummer")).AsString(),
                                                    Tabelle.FieldByName(QStringLiteral("Bezeichnung")).AsString(), Preise,
                                                    Tabelle.FieldByName(QStringLiteral("Eigenlabor")).AsString());
        TLaborImportStarter Starter(Exec, DsWinPfad, QString());
        // Nothing to send and no program to send it to both end here, before the launcher is
        // called, so such a row is not reported as exported.
        if (Records.isEmpty() || Starter.Programm().isEmpty())
            return false;
        Starter.Starten(Records);
        return true;
    }
    void ListeWechseln(int Liste) override { Listen << Liste; }
    QString KatalogDatenbank() const override { return Datenbank; }
    void LeistungenAktualisieren() override { ++Aktualisiert; }
};

// Fixture with a practice system folder inside the test's temporary tree. Gebuehr() makes rows for
// the fee schedules on that side, Leistung() the matching services in the catalogue, and Preise()
// reads back what an import left there.
class DsWinLeistungen : public AustauschTest {
protected:
    QString DsWin() const { return Tree.Path(QStringLiteral("dswin")); }
    // Structure of the written schedules. PREIS_1 to PREIS_4 correspond to Preis0 to Preis3 of the
    // catalogue, so the numbers are off by one. Three decimals are kept so that a rounded price
    // can be told from an unrounded one.
    const QString Felder = QStringLiteral("IGEBNR C(5); GEBNR C(5); BEZ C(254); PREIS_1 N(10,3); PREIS_2 N(10,3); "
                                          "PREIS_3 N(10,3); PREIS_4 N(10,3); EIGENLABOR C(1); NOTVISIBLE C(1)");

    // The path and the flag are set after the base class's set-up, so its values cannot replace
    // them. The schedules are expected in the subfolder "daten", which starts out empty; a test
    // writes the files it needs.
    void SetUp() override
    {
        AustauschTest::SetUp();
        QDir().mkpath(DsWin() + QStringLiteral("/daten"));
        Settings.DsWinPfad = DsWin();
        DsWinVorhanden = true;
    }

    // One fee row, without GEBNR and BEZ. The last argument goes into NOTVISIBLE, so "N" gives a
    // row that is shown and "J" one that is hidden.
    static QJsonObject Gebuehr(const char* IgebNr, double P1, double P2, double P3, double P4, const char* Eigen,
                               const char* Sichtbar = "N")
    {
        return {{QStringLiteral("IGEBNR"), QLatin1String(IgebNr)}, {QStringLiteral("PREIS_1"), P1},
                {QStringLiteral("PREIS_2"), P2},                    {QStringLiteral("PREIS_3"), P3},
                {QStringLiteral("PREIS_4"), P4},                    {QStringLiteral("EIGENLABOR"), QLatin1String(Eigen)},
                {QStringLiteral("NOTVISIBLE"), QLatin1String(Sichtbar)}};
    }

    // Writes a service with the four different prices 1, 2, 3 and 4 and the marker "N". A price
    // the import left alone, or one put into the wrong column, is therefore visible in the result.
    // Kenner 0 makes it a service; the export test passes 1 for a material.
    static void Leistung(const QString& Db, const QString& Nummer, int Liste = 1, int Kenner = 0)
    {
        Artikel(Db, Liste, Nummer,
                {{QStringLiteral("Bezeichnung"), S_("Leistung ") + Nummer}, {QStringLiteral("Kenner"), Kenner},
                 {QStringLiteral("Preis0"), 1.0}, {QStringLiteral("Preis1"), 2.0}, {QStringLiteral("Preis2"), 3.0},
                 {QStringLiteral("Preis3"), 4.0}, {QStringLiteral("Eigenlabor"), QStringLiteral("N")}});
    }

    // A field missing from the map reads as 0, which none of the starting prices is, so a row that
    // was not found cannot pass for an unchanged one.
    static std::array<double, 4> Preise(const QVariantMap& Z)
    {
        return {Z[QStringLiteral("Preis0")].toDouble(), Z[QStringLiteral("Preis1")].toDouble(),
                Z[QStringLiteral("Preis2")].toDouble(), Z[QStringLiteral("Preis3")].toDouble()};
    }
};

// The first five characters count and must begin with 0. BEL 2 turns "01234" into "B" plus "1234",
// BEB 90 and BEB 97 put 9 or 7 in front of the same four digits, and BEL 1 keeps the last three,
// "00123" giving "B123". "0012399" is cut to "00123" and gives "B0123" under BEL 2.
TEST(DsWinNummer, FeeNumbersBecomeServiceNumbersOfTheirSchedule)
{
    const struct {
        const char* IgebNr;
        TDsSchema Schema;
        const char* Nummer;  // nullptr: skipped
    } Faelle[] = {{"00123", dsBEL1, "B123"},   {"01234", dsBEL2, "B1234"}, {"01234", dsBEB90, "91234"},
                  {"01234", dsBEB97, "71234"}, {"10123", dsBEL1, nullptr}, {"91234", dsBEB90, nullptr},
                  {"", dsBEL2, nullptr},       {"0012399", dsBEL2, "B0123"}};
    for (const auto& F : Faelle) {
        SCOPED_TRACE(testing::Message() << F.IgebNr << " " << F.Schema);
        const std::optional<QString> N = DsLeistungsNummer(QLatin1String(F.IgebNr), F.Schema);
        // Stops the test on a mismatch, so the comparison below is not reached with a null Nummer.
        ASSERT_EQ(N.has_value(), F.Nummer != nullptr);
        if (N) {
            EXPECT_EQ(*N, QLatin1String(F.Nummer));
        }
    }
}

// Runs without an editor. In the names of the price boxes the first digit is the row and the
// second the price: cbp32 is price 2 of BEB 90, cbp42 price 2 of BEB 97.
TEST(DsWinStart, TheButtonNeedsATickedGroupWithAPriceOfItsOwnRow)
{
    TdlgDsExport D(nullptr);
    EXPECT_FALSE(D.btnOK->isEnabled());
    D.chbBEB97->setChecked(true);
    EXPECT_FALSE(D.btnOK->isEnabled());   // group without price
    D.cbp32->setChecked(true);
    EXPECT_FALSE(D.btnOK->isEnabled());   // price of another row
    D.cbp42->setChecked(true);
    EXPECT_TRUE(D.btnOK->isEnabled());
    // The price box of the row is still ticked here; without its group it does not keep the button
    // enabled.
    D.chbBEB97->setChecked(false);
    EXPECT_FALSE(D.btnOK->isEnabled());
    EXPECT_EQ(D.btnOK->toolTip(), S_("Datenübergabe an DS-WIN starten"));
}

TEST_F(DsWinLeistungen, ImportTakesTheTickedPricesUnroundedFromVisibleRowsOnly)
{
    for (const char* N : {"B123", "B124", "71234", "71235"})
        Leistung(VozevaRaved, QLatin1String(N));
    // Folder and file names in another case than the schedule's.
    DbfSchreiben(DsWin() + QStringLiteral("/daten/bel1.dbf"), Felder,
                 {Gebuehr("00123", 11.111, 12.222, 13.333, 14.444, "J"), Gebuehr("10123", 99, 99, 99, 99, "J"),
                  Gebuehr("00124", 55, 55, 55, 55, "A", "J")});
    // "01234" and "01235" become 71234 and 71235. The second row carries a marker outside the
    // accepted letters but valid prices, so its price is taken and its marker is not.
    DbfSchreiben(DsWin() + QStringLiteral("/daten/Beb97.DBF"), Felder,
                 {Gebuehr("01234", 21.5, 22.555, 23.5, 24.5, "A"), Gebuehr("01235", 31, 32, 33, 34, "X")});

    TestEditor Editor(1);
    TdlgDsExport D(&Editor);
    // Switches the dialog from export, its default, to import; both directions share the boxes and
    // btnOKClick().
    D.Import = true;
    D.cbListe->setCurrentIndex(1);
    D.chbBEL1->setChecked(true);
    for (QCheckBox* C : {D.cbp11, D.cbp12, D.cbp13, D.cbp14})
        C->setChecked(true);
    D.chbBEL2->setChecked(true);  // its file is missing
    D.cbp21->setChecked(true);
    D.chbBEB97->setChecked(true);
    D.cbp42->setChecked(true);
    // The answer has to be laid out before the click, because the question is asked and answered
    // inside btnOKClick().
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("wirklich von DS-WIN-PLUS"));
    D.btnOKClick();

    // Compared exactly, not within a tolerance: a price rounded to two places, 11.11 for 11.111,
    // would fail here.
    EXPECT_EQ(Preise(ArtikelLesen(VozevaRaved, 1, QStringLiteral("B123"))), (std::array<double, 4>{11.111, 12.222, 13.333, 14.444}));
    EXPECT_EQ(ArtikelLesen(VozevaRaved, 1, QStringLiteral("B123"))[QStringLiteral("Eigenlabor")].toString(), QStringLiteral("J"));
    // Hidden in the practice system: never read.
    EXPECT_EQ(Preise(ArtikelLesen(VozevaRaved, 1, QStringLiteral("B124"))), (std::array<double, 4>{1, 2, 3, 4}));
    EXPECT_EQ(ArtikelLesen(VozevaRaved, 1, QStringLiteral("B124"))[QStringLiteral("Eigenlabor")].toString(), QStringLiteral("N"));
    // Only "Preis 2" for BEB 97; the marker still comes.
    EXPECT_EQ(Preise(ArtikelLesen(VozevaRaved, 1, QStringLiteral("71234"))), (std::array<double, 4>{1, 22.555, 3, 4}));
    EXPECT_EQ(ArtikelLesen(VozevaRaved, 1, QStringLiteral("71234"))[QStringLiteral("Eigenlabor")].toString(), QStringLiteral("A"));
    // A marker other than J, N and A is not taken.
    EXPECT_EQ(ArtikelLesen(VozevaRaved, 1, QStringLiteral("71235"))[QStringLiteral("Eigenlabor")].toString(), QStringLiteral("N"));

    const QStringList Texte = MsgTexts();
    // The first text is the confirming question, the second the message about the missing BEL 2
    // file. The run went on after it, as the BEB 97 prices above show.
    ASSERT_EQ(Texte.size(), 2);
    EXPECT_TRUE(Texte[1].startsWith(QStringLiteral("Die DS-WIN-PLUS Datei :\r")));
    EXPECT_TRUE(Texte[1].contains(QStringLiteral("BEL204.DBF\rist nicht vorhanden !")));
    // The three are B123, 71234 and 71235. The hidden "00124" and the skipped "10123" do not
    // count, while 71235 does although its marker was refused.
    EXPECT_EQ(D.lblArtikel->text(), QStringLiteral("FERTIG ! [3 Laborleistungen (Preise) importiert.]"));
    EXPECT_EQ(Editor.Aktualisiert, 2);
}

// The order of the set-up matters: the first service goes to the own laboratory, then the
// directory is moved, and the second service with the same number lands in "Labor2". An import
// into the wrong catalogue would thus find a matching row and change it.
TEST_F(DsWinLeistungen, PricesImportedWhileTheEditorShowsAnotherLaboratoryLandThere)
{
    const QString Labor2 = DataDir() + QStringLiteral("/Labor2");
    Leistung(QStringLiteral("Daruze"), QStringLiteral("B123"));   // the own laboratory's catalogue
    Dbs->VozevaRaved.SetDirectory(Labor2);                           // the plan screen shows "Labor2"
    Leistung(VozevaRaved, QStringLiteral("B123"));
    // Picture of the own laboratory's catalogue before the runs; each run must leave it identical.
    const QString Eigen = Abbild(QStringLiteral("Daruze"));
    DbfSchreiben(DsWin() + QStringLiteral("/daten/BEL1.DBF"), Felder, {Gebuehr("00123", 7.5, 0, 0, 0, "J")});

    // With an editor the dialog can ask it for the catalogue's database; without one it has to
    // find the same catalogue by itself.
    for (bool MitEditor : {true, false}) {
        SCOPED_TRACE(MitEditor ? "editor open" : "no editor");
        TestEditor Editor(1);
        TdlgDsExport D(MitEditor ? &Editor : nullptr);
        D.Import = true;
        D.cbListe->setCurrentIndex(1);
        D.chbBEL1->setChecked(true);
        D.cbp11->setChecked(true);
        ExpectQuestion(QStringLiteral("Yes"));
        D.btnOKClick();
        EXPECT_DOUBLE_EQ(ArtikelLesen(VozevaRaved, 1, QStringLiteral("B123"))[QStringLiteral("Preis0")].toDouble(), 7.5);
        EXPECT_EQ(Abbild(QStringLiteral("Daruze")), Eigen);
        // Back to the old price for the next run.
        TTable T;
        T.SetDatabaseName(VozevaRaved);
        T.SetTableName(QStringLiteral("ARTIKEL.DB"));
        T.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
        T.Open();
        // Must succeed before Edit(), which would otherwise change whatever row the cursor stands
        // on.
        ASSERT_TRUE(T.FindKey({1, QStringLiteral("B123")}));
        T.Edit();
        // Without this the second run would find 7.5 already there, and its check would pass even
        // if it wrote nothing.
        T.FieldByName(QStringLiteral("Preis0")).SetAsFloat(1.0);
        T.Post();
    }
}

// Calls the import of one file directly, without the dialog, with a table whose BeforePost refuses
// one of two rows. The refused row keeps its price and is left out of the returned count.
TEST_F(DsWinLeistungen, ARowThatCannotBeWrittenIsNamedWithItsFileAndTheWalkGoesOn)
{
    Leistung(VozevaRaved, QStringLiteral("B123"));
    Leistung(VozevaRaved, QStringLiteral("B124"));
    DbfSchreiben(DsWin() + QStringLiteral("/daten/BEL1.DBF"), Felder,
                 {Gebuehr("00123", 7.5, 0, 0, 0, "J"), Gebuehr("00124", 8.5, 0, 0, 0, "J")});
    TTable Artikel;
    Artikel.SetDatabaseName(VozevaRaved);
    Artikel.SetTableName(QStringLiteral("ARTIKEL.DB"));
    Artikel.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
    Artikel.Open();
    // The engine refuses the row B123, as it does a row another station holds.
    Artikel.BeforePost = [](TDataSet& D) {
        if (D.FieldByName(QStringLiteral("Nummer")).AsString() == QLatin1String("B123"))
            throw EDatabaseError(QStringLiteral("Datensatz gesperrt"));
    };
    QStringList Status;
    TDsMelder M;
    // Collects the status lines in the order they come, so the comparison below also shows that
    // B124 was handled after the failure of B123.
    M.Status = [&Status](const QString& T) { Status << T; };
    // The flags choose the first price alone, and 1 is the list the services were written to.
    const int Anzahl = DsWinDateiImportieren(Artikel, DsWinDateiPfad(DsWin(), dsBEL1), dsBEL1, {true, false, false, false}, 1, M);
    EXPECT_EQ(Anzahl, 1);
    EXPECT_EQ(Status, (QStringList{QStringLiteral("FEHLER in Tabelle : BEL1.DBF [B123] Leistung B123"),
                                   QStringLiteral("[B124] Leistung B124")}));
    EXPECT_DOUBLE_EQ(ArtikelLesen(VozevaRaved, 1, QStringLiteral("B123"))[QStringLiteral("Preis0")].toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(ArtikelLesen(VozevaRaved, 1, QStringLiteral("B124"))[QStringLiteral("Preis0")].toDouble(), 8.5);
}

// A service another station holds cannot take its price: the end of the run
// says how many failed and names them, instead of only the count imported.
TEST_F(DsWinLeistungen, TheImportsEndSaysHowManyRowsFailedAndWhich)
{
    Leistung(VozevaRaved, QStringLiteral("B123"));
    Leistung(VozevaRaved, QStringLiteral("B124"));
    DbfSchreiben(DsWin() + QStringLiteral("/daten/BEL1.DBF"), Felder,
                 {Gebuehr("00123", 7.5, 0, 0, 0, "J"), Gebuehr("00124", 8.5, 0, 0, 0, "J")});
    HeldRow Station;
    // If the row could not be held, the import would meet no obstacle and the rest of the test
    // would say nothing, so it stops here with the reason.
    ASSERT_TRUE(Station.Hold(HeldRow::FolderOf(VozevaRaved), QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"),
                             {1, QStringLiteral("B123")}))
        << Station.Error().toStdString();

    TestEditor Editor(1);
    TdlgDsExport D(&Editor);
    D.Import = true;
    D.cbListe->setCurrentIndex(1);
    D.chbBEL1->setChecked(true);
    D.cbp11->setChecked(true);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("wirklich von DS-WIN-PLUS"));
    // The dialog is shown because the click goes through the real button instead of calling
    // btnOKClick().
    D.show();
    QTest::mouseClick(D.btnOK, Qt::LeftButton);
    // The row stays held until the whole run is over, so a later attempt within the run would not
    // succeed either.
    Station.Release();

    EXPECT_EQ(D.lblArtikel->text(),
              QStringLiteral("FERTIG ! [1 Laborleistungen (Preise) importiert.] [1 nicht gespeichert !]"));
    const QStringList Texte = MsgTexts();
    // The question comes first, the list of failed services second. The label gives the numbers,
    // the message also names the row.
    ASSERT_EQ(Texte.size(), 2);
    EXPECT_EQ(Texte[1], QStringLiteral("1 Laborleistungen konnten nicht gespeichert werden und blieben unverändert:\r"
                                       "[B123] Leistung B123"));
    EXPECT_DOUBLE_EQ(ArtikelLesen(VozevaRaved, 1, QStringLiteral("B123"))[QStringLiteral("Preis0")].toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(ArtikelLesen(VozevaRaved, 1, QStringLiteral("B124"))[QStringLiteral("Preis0")].toDouble(), 8.5);
}

// While a run walks the services it lets messages through: Esc, "Abbruch",
// the close box and F4 arriving then, as from a user who gives up waiting or
// presses again, neither end the window under the run nor start a second
// one. Once the run is over, Esc closes it as before.
TEST_F(DsWinLeistungen, WhileARunWalksNoWayOutClosesTheWindowAndF4StartsNothing)
{
    Leistung(VozevaRaved, QStringLiteral("B123"));
    Leistung(VozevaRaved, QStringLiteral("B124"));
    DbfSchreiben(DsWin() + QStringLiteral("/daten/BEL1.DBF"), Felder,
                 {Gebuehr("00123", 7.5, 0, 0, 0, "J"), Gebuehr("00124", 8.5, 0, 0, 0, "J")});
    // A way of leaving the window, with the name that appears in the trace when its pass fails.
    struct Weg {
        const char* Name;
        std::function<void(TdlgDsExport&)> Verlassen;
    };
    const Weg Wege[] = {
        {"Esc", [](TdlgDsExport& D) { QTest::keyClick(&D, Qt::Key_Escape); }},
        {"Abbruch", [](TdlgDsExport& D) { QTest::mouseClick(D.btnCancel, Qt::LeftButton); }},
        {"Schließfeld", [](TdlgDsExport& D) { D.close(); }},
        {"F4", [](TdlgDsExport& D) { QTest::keyClick(&D, Qt::Key_F4); }},
    };
    // Both directions walk the services in their own way, so each of the four inputs is tried in
    // both, with a new editor and dialog every time.
    for (const bool Import : {false, true}) {
        for (const Weg& W : Wege) {
            SCOPED_TRACE(std::string(Import ? "import, " : "export, ") + W.Name);
            TestEditor Editor(1);
            TdlgDsExport D(&Editor);
            D.Import = Import;
            D.cbListe->setCurrentIndex(1);
            D.chbBEL1->setChecked(true);
            D.cbp11->setChecked(true);
            D.show();
            bool ImLauf = false, OffenNachVerlassen = false;
            // Fires at the first moment the run lets messages through.
            QTimer::singleShot(0, &D, [&] {
                // The label begins with "FERTIG" once a run is over. Had the timer fired only
                // then, or not at all, ImLauf would be false and the pass would have proved
                // nothing.
                ImLauf = !D.lblArtikel->text().startsWith(QStringLiteral("FERTIG"));
                W.Verlassen(D);
                // Read at once, still inside the run; a window closed by the input would already
                // be hidden here.
                OffenNachVerlassen = D.isVisible();
            });
            ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("wirklich"));
            QTest::mouseClick(D.btnOK, Qt::LeftButton);

            EXPECT_TRUE(ImLauf) << "the run let no messages through";
            EXPECT_TRUE(OffenNachVerlassen) << "the window went while the run walked";
            EXPECT_TRUE(D.isVisible());
            // A result left behind by the refused input would end the dialog as soon as the run
            // was over.
            EXPECT_EQ(D.ModalResult(), mrNone);
            // This is the check that matters for F4: a second run would ask its own question and
            // leave a second text.
            EXPECT_EQ(MsgTexts().size(), 1) << "a second run was started inside the first";
            EXPECT_TRUE(D.lblArtikel->text().startsWith(QStringLiteral("FERTIG !")));

            QTest::keyClick(&D, Qt::Key_Escape);
            EXPECT_FALSE(D.isVisible());
            EXPECT_EQ(D.ModalResult(), mrCancel);
            // Clears the recorded texts and answers, since every pass expects to find exactly one
            // text.
            TestResponder().Reset();
        }
    }
}

// Of the seven rows three are to be exported: B123 for BEL 1, 91234 for BEB 90 and 71234 for BEB
// 97. B1234 belongs to BEL 2, which has no price ticked, 6123 and B12 fit no schedule, and B125 is
// a material despite its fitting number.
TEST_F(DsWinLeistungen, TheExportCountsExactlyTheServicesWhoseProgramWasStarted)
{
    for (const char* N : {"B123", "B1234", "91234", "71234", "6123", "B12"})
        Leistung(VozevaRaved, QLatin1String(N), 4);
    Leistung(VozevaRaved, QStringLiteral("B125"), 4, 1);  // a material
    const QString Protokoll = Tree.Path(QStringLiteral("starts.txt"));
    const QString Stub = DsWin() + QStringLiteral("/DSLABIMP.EXE");
    // The stub appends its first argument as one line, so the lines in the log count the starts.
    // arg() fills in %1 and leaves %s for the shell's printf.
    WriteFileBytes(Stub, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(Protokoll).toUtf8());
    // Without the execute permission the script could not be started.
    QFile(Stub).setPermissions(QFile(Stub).permissions() | QFileDevice::ExeOwner);

    TestEditor Editor(4);
    Editor.DsWinPfad = DsWin();
    // Puts the cursor in the middle of the list, so the last check of the run can tell whether the
    // walk returned to the user's row.
    ASSERT_TRUE(Editor.Tabelle.FindKey({4, QStringLiteral("91234")}));
    TdlgDsExport D(&Editor);
    D.chbBEL1->setChecked(true);
    D.cbp11->setChecked(true);
    D.chbBEL2->setChecked(true);  // no price of its row: not chosen
    D.chbBEB90->setChecked(true);
    D.cbp32->setChecked(true);
    D.chbBEB97->setChecked(true);
    D.cbp44->setChecked(true);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("wirklich an DS-WIN-PLUS"));
    D.btnOKClick();

    EXPECT_EQ(D.Anzahl, 3);
    EXPECT_EQ(D.lblArtikel->text(), QStringLiteral("FERTIG ! [3 Laborleistungen exportiert.]"));
    // The started programs write their lines on their own and may do so after btnOKClick() has
    // returned.
    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(Protokoll).count('\n') >= 3; }));
    const QList<QByteArray> Starts = ReadFileBytes(Protokoll).split('\n');
    // Splitting leaves an empty part after the last line break, so three lines give four parts.
    EXPECT_EQ(Starts.size() - 1, D.Anzahl);
    // The run takes back the ticks of the groups, which disables the button; another run needs a
    // new choice.
    EXPECT_FALSE(D.chbBEL1->isChecked());
    EXPECT_FALSE(D.btnOK->isEnabled());
    EXPECT_EQ(Editor.Tabelle.FieldByName(QStringLiteral("Nummer")).AsString(), QStringLiteral("91234"));

    // Without the program nothing starts and nothing is counted.
    QFile::remove(Stub);
    D.chbBEL1->setChecked(true);
    ExpectQuestion(QStringLiteral("Yes"));
    D.btnOKClick();
    // The count starts again with each run instead of adding to the three from before.
    EXPECT_EQ(D.Anzahl, 0);
}

}  // namespace
