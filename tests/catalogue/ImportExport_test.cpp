// The catalogue editor's pages "Import/Export", "VezIrudu" and
// "Regelversorgung" on a copy of the demonstration data.
#include "catalogue/ExportKarte.h"
#include "catalogue/GruppenTexte.h"
#include "catalogue/KatalogRahmen.h"
#include "catalogue/TfrmSymbole.h"
#include "catalogue/UebersetzungSeiten.h"
#include "catalogue/VezIrudu.h"

#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "documents/KuerzelSchreibweise.h"
#include "lib/jximports/controls/JXPathDlg.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "patients/PatientControls.h"
#include "plan/TfrmRvCheck.h"
#include "platform/engine/TTable.h"
#include "platform/imaging/BmpCodec.h"
#include "platform/imaging/Graphic.h"
#include "platform/os/Cp1252.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "tests/programsupport/PlanFixture.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include <iostream>
#include <map>
#include <set>
#include <tuple>

namespace {

const QString Counter = QStringLiteral("Counter");
// Database names handed to SetDatabaseName. The translations, the export map and the GZSOCG,
// GZSOCJ, GZSOCZ and GZSRV tables are opened under Daruze, the symbol and jumbo tables under
// VozevaRaved.
const QString Daruze = QStringLiteral("Daruze");
const QString VozevaRaved = QStringLiteral("VozevaRaved");

// Reads the literal as UTF-8, so texts with umlauts compare correctly. QLatin1String would turn
// the two bytes of such a letter into two characters and fit plain ASCII only.
QString S_(const char* T)
{
    return QString::fromUtf8(T);
}

// Rows of a table as field values, read through a cursor of its own.
std::vector<QVariantMap> Zeilen(const QString& Db, const QString& Tabelle, const QString& Filter = QString())
{
    // A separate TTable leaves the editor's cursors where they are and sees stored rows alone. A
    // row the editor has appended but not posted is not counted, and several tests rely on that to
    // tell a pending change from a saved one.
    TTable T;
    T.SetDatabaseName(Db);
    T.SetTableName(Tabelle);
    T.Open();
    if (!Filter.isEmpty()) {
        T.SetFilter(Filter);
        T.SetFiltered(true);
    }
    std::vector<QVariantMap> L;
    for (T.First(); !T.Eof(); T.Next()) {
        QVariantMap M;
        // Picture and blob fields are left out of the map, so comparing two rows says nothing
        // about their pictures. Asking the map for such a field gives an invalid QVariant, which
        // reads as 0 or as an empty string.
        for (int i = 0; i < T.FieldCount(); ++i)
            if (T.Fields(i).DataType() != ftGraphic && T.Fields(i).DataType() != ftBlob)
                M[T.Fields(i).FieldName()] = T.Fields(i).Value();
        L.push_back(M);
    }
    return L;
}

int Anzahl(const QString& Db, const QString& Tabelle, const QString& Filter = QString())
{
    return static_cast<int>(Zeilen(Db, Tabelle, Filter).size());
}

// The export map by symbol code.
std::map<QString, QVariantMap> Karte()
{
    // The key is the code exactly as stored, in its own case. Two rows with the same code would
    // collapse into the one read last, so comparing the size of this map with a RecordCount also
    // shows that no code occurs twice.
    std::map<QString, QVariantMap> K;
    for (const QVariantMap& Z : Zeilen(Daruze, QStringLiteral("GZSEXPORT.DB")))
        K[Z.value(QStringLiteral("Symbol")).toString()] = Z;
    return K;
}

// A field name that is not in the map gives an empty string, the same as an empty field. A
// misspelt name would therefore pass a check for emptiness.
QString Feld(const QVariantMap& Z, const char* Name)
{
    return Z.value(QLatin1String(Name)).toString();
}

// A picture file of this size in the tree.
QString BildDatei(const QString& Ordner, const QString& Name, int W, int H)
{
    // Writes one plain red 24-bit bitmap. The QFile is closed by its destructor when the function
    // returns, so the caller gets a path whose contents are already on disk.
    QImage I(W, H, QImage::Format_RGB888);
    I.fill(QColor(200, 30, 30));
    const QString Pfad = QDir(Ordner).filePath(Name);
    QFile F(Pfad);
    F.open(QIODevice::WriteOnly);
    F.write(EncodeBmp(I, 24));
    return Pfad;
}

}  // namespace

// Fixture for the editor tests: the base class supplies the session data, the tests add rows to
// the tables, then open an editor held in Form. Seeding comes first because an open view shows
// rows added behind its back only after a Refresh.
class ImportExportTest : public PlanSessionTest {
protected:
    void SetUp() override
    {
        PlanSessionTest::SetUp();
        OpenPlanHost();
        Session = std::make_unique<RecordingSession>();
        Session->Calls = &Calls;
        Session->Erstellen();
    }
    void TearDown() override
    {
        // The script is a static member, while the lambda a test puts there captures that test's
        // locals by reference. Left in place it would point to dead variables in the next test.
        TUebersetzungSeiten::RvCheckSkript = nullptr;
        if (Form) {
            // An ASSERT that stops a test early can leave rows in edit or insert state, so those
            // edits are cancelled before the form goes. The cast on tblJumSym gives the braced
            // list one element type; without it the type of the list could not be deduced from
            // pointers of different classes.
            for (TTable* T : {static_cast<TTable*>(&Form->S->tblJumSym), &Form->S->tblOCG, &Form->S->tblOCJ,
                              &Form->S->tblOCZ, &Form->S->tblRV})
                if (T->Active() && (T->State() == dsEdit || T->State() == dsInsert))
                    T->Cancel();
        }
        // The editor is destroyed before the base TearDown runs, while the Session its tables work
        // with still exists.
        Form.reset();
        PlanSessionTest::TearDown();
    }
    // The new editor is constructed before the assignment destroys the old one, so a second call
    // would have two editors alive for a moment. Tests that open several in a loop call
    // Form.reset() at the end of each round.
    TfrmSymbole& Editor()
    {
        Form = std::make_unique<TfrmSymbole>();
        return *Form;
    }
    // The editor on "Import/Export": translation and export views open.
    TfrmSymbole& AufImportExport()
    {
        // Reuses an editor the test has already opened, so a change pending in it survives the
        // move to the page. The empty message list checked below means that opening the page asks
        // and reports nothing.
        TfrmSymbole& E = Form ? *Form : Editor();
        EXPECT_TRUE(E.SeiteZeigen(ksImportExport));
        EXPECT_EQ(MsgTexts(), QStringList());
        return E;
    }
    // K() and V() reach through Form without a check, so Editor() or AufImportExport() must have
    // run before either is used.
    TExportKarte& K() { return Form->Uebersetzung->Karte; }
    TVezIrudu& V() { return Form->Uebersetzung->Vez; }
    // Adds one translation row: planning code, export code and, through Vorgabe, the default flag.
    // AufPlanung is set to 1 on the rows made here; fields not named are left to the table.
    static void Uebersetzung(const char* Planung, const char* Export, int Vorgabe = 0)
    {
        Anhaengen(Daruze, QStringLiteral("GZSTRANSLATE.DB"),
                  {{"Planung", S_(Planung)}, {"Export", S_(Export)}, {"DSdefault", Vorgabe}, {"AufPlanung", 1}});
    }
    // Adds a planning symbol whose code also serves as name and description, so a test can
    // recognise it in calculated name columns. The group matters to the rebuild: the test below
    // gives group 15 to a symbol exported as a finding and group 3 to ordinary ones.
    static void Symbol(int Nummer, int Gruppe, const char* Planung, const char* Export)
    {
        Anhaengen(VozevaRaved, QStringLiteral("GZSJumSym.DB"),
                  {{"Counter", Nummer}, {"Gruppe", Gruppe}, {"Position", 9}, {"Planung", S_(Planung)},
                   {"Bezeichnung", S_(Planung)}, {"Beschreibung", S_(Planung)}, {"PlanungExport", S_(Export)}});
    }
    static QString SymbolExport(const char* Planung)
    {
        // Opens the table anew on each call, so the answer is the stored export code and not an
        // edit still pending in the editor's symbol view.
        TTable T;
        T.SetDatabaseName(VozevaRaved);
        T.SetTableName(QStringLiteral("GZSJumSym.DB"));
        T.Open();
        return T.Lookup(QStringLiteral("Planung"), S_(Planung), QStringLiteral("PlanungExport")).toString();
    }

    std::unique_ptr<TfrmSymbole> Form;
};

// ---------------------------------------------------------------------------
// Pure rules

TEST(ExportKarteRegeln, FindingCodesComeFromTheExportCodeWithoutRegardToCase)
{
    // The two-character code wins over its first letter: KW gives kw, although k alone is a code
    // as well, as KM and KZ1 show. WX gives nothing because neither the pair nor the W is listed.
    const std::vector<std::pair<const char*, const char*>> Faelle{
        {"KW", "kw"}, {"kw", "kw"}, {"Bw", "bw"}, {"IX", "ix"}, {")(", ")("}, {"X", "x"},
        // K followed by a character that makes no listed code: the K alone.
        {"KM", "k"},  {"KZ1", "k"}, {"WX", ""},   {"ZZ", ""},   {"", ""},   {"_", ""}};
    for (const auto& [Code, Befund] : Faelle)
        EXPECT_EQ(BefundAusExport(S_(Code)), S_(Befund)) << Code;
    // Both lists have 18 entries, and in the choice list that count includes the empty entry at
    // its head, with which a finding is left blank.
    EXPECT_EQ(BefundKuerzel().size(), 18);
    EXPECT_EQ(BefundAuswahl().size(), 18);
    EXPECT_EQ(BefundAuswahl().first(), QString());
}

TEST(VezIruduRegeln, ValueListsPictureProposalsAndToothFields)
{
    QList<int> Reihenfolge;
    // The entries are collected in list order, which is not numeric: 3 and 4 stand at the end. The
    // order matters beyond the display, because the End key picks the last entry, and a later test
    // expects it to store 4 for ValidFor.
    for (const auto& [Text, Wert] : ValidForWerte())
        Reihenfolge << Wert;
    EXPECT_EQ(Reihenfolge, QList<int>({0, 1, 2, 5, 6, 3, 4}));
    EXPECT_EQ(WertText(AllowedOnWerte(), 9), S_("Ern. Teleskop"));
    // A value without an entry comes back as its number, here 3 as "3", so a row with an unlisted
    // value still shows something readable.
    EXPECT_EQ(WertText(AllowedOnWerte(), 3), QStringLiteral("3"));
    EXPECT_EQ(WertText(ValidPlanWerte(), 2), S_("Therapieplan"));
    // The proposal drops the first dot of the number and keeps later ones, then adds the letter of
    // the picture kind. So 2.10 with r becomes 210r.bmp, 3.1.2 with m becomes 31.2m.bmp, and 7
    // without a dot stays 7b.bmp.
    for (const auto& [Nummer, Art, Datei] : {std::tuple{"2.10", 'r', "210r.bmp"}, std::tuple{"1.1", 'b', "11b.bmp"},
                                            std::tuple{"3.1.2", 'm', "31.2m.bmp"}, std::tuple{"7", 'b', "7b.bmp"}})
        EXPECT_EQ(RvBildVorschlag(S_(Nummer), QLatin1Char(Art)), S_(Datei)) << Nummer;
    EXPECT_EQ(RvZahnFelder(QLatin1Char('r')).first(), QStringLiteral("11r"));
    EXPECT_EQ(RvZahnFelder(QLatin1Char('b')).last(), QStringLiteral("28b"));
    EXPECT_EQ(NummerVorhanden(QStringLiteral("1.1")), S_("Die Nummer >1.1< ist bereits vorhanden !"));
}

// ---------------------------------------------------------------------------
// Import/Export

TEST_F(ImportExportTest, SettingTheDefaultClearsItOnTheOtherRowsOfThatCodeOnly)
{
    // Two rows of code QQ start with the default set and the third, VK, without it. Setting it on
    // VK must therefore clear two rows, not just the first one found.
    Uebersetzung("K", "QQ", 1);
    Uebersetzung("KM", "QQ", 1);
    Uebersetzung("VK", "QQ", 0);
    // Another code, and the same letters in another case: other codes.
    Uebersetzung("K", "Qq", 1);
    Uebersetzung("K", "RR", 1);
    TfrmSymbole& E = AufImportExport();
    TTable& T = E.S->tblTranslate;
    ASSERT_TRUE(T.Locate(QStringLiteral("Export;Planung"), QVariantList{"QQ", "VK"}, 0));
    T.Edit();
    T.FieldByName(QStringLiteral("DSdefault")).SetAsInteger(1);
    // The handler is called directly with the name of the changed field, after the field has its
    // new value. It has to post the row itself, which the browse state on the next line proves.
    K().wwDBGrid5FieldChanged(QStringLiteral("DSdefault"));
    EXPECT_EQ(T.State(), dsBrowse);
    std::map<QString, int> Vorgaben;
    // Reads the stored rows of QQ, Qq and RR under keys such as "QQ/VK". QQ/K and QQ/KM must have
    // gone from 1 to 0 and QQ/VK from 0 to 1, while Qq/K and RR/K keep their 1.
    for (const QVariantMap& Z : Zeilen(Daruze, QStringLiteral("GZSTRANSLATE.DB")))
        if (Feld(Z, "Export").startsWith(QLatin1Char('Q')) || Feld(Z, "Export") == QLatin1String("RR"))
            Vorgaben[Feld(Z, "Export") + QLatin1Char('/') + Feld(Z, "Planung")] = Z.value("DSdefault").toInt();
    EXPECT_EQ(Vorgaben, (std::map<QString, int>{{"QQ/K", 0}, {"QQ/KM", 0}, {"QQ/VK", 1}, {"Qq/K", 1}, {"RR/K", 1}}));
    // The page still stands on the row that got the default.
    EXPECT_EQ(T.FieldByName(QStringLiteral("Planung")).AsString(), QStringLiteral("VK"));
}

// The four flags of the translation grid are check boxes, not 0 and 1;
// ticking "Vorgabe" stores 1 and clears it on the other rows of the code.
TEST_F(ImportExportTest, TheFlagColumnsOfTheTranslationGridAreCheckBoxes)
{
    Uebersetzung("K", "QQ", 1);
    Uebersetzung("VK", "QQ", 0);
    TfrmSymbole& E = AufImportExport();
    TTable& T = E.S->tblTranslate;
    TDBGrid& Grid = *E.Uebersetzung->wwDBGrid5;
    TDBGridModel& M = Grid.Model();
    // Finds the grid column that shows a field. The -1 for a field without a column yields an
    // invalid model index, which the ASSERT in the loop turns into a clear failure.
    const auto Spalte = [&M](const char* Feld) {
        for (int c = 0; c < M.columnCount(); ++c)
            if (M.ColumnField(c) && M.ColumnField(c)->FieldName() == QLatin1String(Feld))
                return c;
        return -1;
    };
    ASSERT_TRUE(T.Locate(QStringLiteral("Export;Planung"), QVariantList{"QQ", "K"}, 0));
    const int Zeile = M.CurrentRow();
    for (const char* Feld : {"DSdefault", "AufBefund", "AufPlanung", "Privat"}) {
        SCOPED_TRACE(Feld);
        const QModelIndex I = M.index(Zeile, Spalte(Feld));
        ASSERT_TRUE(I.isValid());
        // The display text must be empty, or the grid would draw 0 or 1 beside the box. For the
        // same reason the cell is checkable but not editable: a text editor must not open over it.
        EXPECT_EQ(M.data(I, Qt::DisplayRole).toString(), QString());
        const int Wert = T.FieldByName(S_(Feld)).AsInteger();
        EXPECT_EQ(M.data(I, Qt::CheckStateRole).toInt(), Wert ? Qt::Checked : Qt::Unchecked);
        EXPECT_TRUE(M.flags(I).testFlag(Qt::ItemIsUserCheckable));
        EXPECT_FALSE(M.flags(I).testFlag(Qt::ItemIsEditable));
    }
    ASSERT_TRUE(T.Locate(QStringLiteral("Export;Planung"), QVariantList{"QQ", "VK"}, 0));
    // Writing Qt::Checked under the check state role is the model's way of taking a tick, so this
    // runs the grid's own path to the field instead of calling the page's handler by hand.
    EXPECT_TRUE(M.setData(M.index(M.CurrentRow(), Spalte("DSdefault")), Qt::Checked, Qt::CheckStateRole));
    // If the tick leaves the row in edit state it has to be posted here, because the check below
    // reads the stored table and would otherwise still find the old flags.
    if (Bearbeitet(T))
        T.Post();
    std::map<QString, int> Vorgaben;
    for (const QVariantMap& Z : Zeilen(Daruze, QStringLiteral("GZSTRANSLATE.DB"), QStringLiteral("Export = 'QQ'")))
        Vorgaben[Feld(Z, "Planung")] = Z.value("DSdefault").toInt();
    EXPECT_EQ(Vorgaben, (std::map<QString, int>{{"K", 0}, {"VK", 1}}));
}

TEST_F(ImportExportTest, AnImportCodeGoesIntoItsSymbolCutToFourAndARowWithoutSymbolChangesNothing)
{
    Uebersetzung("K", "ABCDE");
    Uebersetzung("NOSYM", "ZZZ");
    TfrmSymbole& E = AufImportExport();
    TTable& T = E.S->tblTranslate;
    // Every symbol's export code is kept, not just that of K, so the NOSYM case can show that no
    // symbol at all was touched.
    std::map<QString, QString> Vorher;
    for (const QVariantMap& Z : Zeilen(VozevaRaved, QStringLiteral("GZSJumSym.DB")))
        Vorher[Feld(Z, "Planung")] = Feld(Z, "PlanungExport");

    ASSERT_TRUE(T.Locate(QStringLiteral("Planung"), QStringLiteral("NOSYM"), 0));
    K().wwDBGrid5AfterUpdateField(QStringLiteral("Export"));
    std::map<QString, QString> Nachher;
    for (const QVariantMap& Z : Zeilen(VozevaRaved, QStringLiteral("GZSJumSym.DB")))
        Nachher[Feld(Z, "Planung")] = Feld(Z, "PlanungExport");
    EXPECT_EQ(Nachher, Vorher);

    ASSERT_TRUE(T.Locate(QStringLiteral("Export"), QStringLiteral("ABCDE"), 0));
    // The same row is reported twice, first with Planung as the changed field and then with
    // Export. Only the second writes to the symbol: ABCDE arrives there as ABCD, while the
    // translation row itself may hold five characters.
    K().wwDBGrid5AfterUpdateField(QStringLiteral("Planung"));
    EXPECT_EQ(SymbolExport("K"), Vorher.at("K"));
    K().wwDBGrid5AfterUpdateField(QStringLiteral("Export"));
    EXPECT_EQ(SymbolExport("K"), QStringLiteral("ABCD"));
    EXPECT_EQ(SymbolExport("KM"), Vorher.at("KM"));
}

// The "Jumbo" cell of a translation row is chosen from the jumbo list, so
// the code and the jumbo the hand-over import uses always agree; typing into
// the cell changes neither.
TEST_F(ImportExportTest, TheJumboCellIsChosenFromTheJumboListAndSetsTheJumboItNames)
{
    TfrmSymbole& E = AufImportExport();
    E.show();
    QApplication::processEvents();
    TTable& T = E.S->tblTranslate;
    TDBGrid* G = E.Uebersetzung->wwDBGrid5;
    int Spalte = -1;
    for (size_t i = 0; i < G->Model().Columns().size(); ++i)
        if (G->Model().Columns()[i].FieldName == QLatin1String("Jumbo"))
            Spalte = static_cast<int>(i);
    ASSERT_GE(Spalte, 0);
    T.First();
    const int Satz = T.FieldByName(QStringLiteral("Counter")).AsInteger();
    // The old values are kept as QVariants, not as text or number, so a null that turned into an
    // empty string or a 0 would also be noticed.
    const QVariant AlterJumbo = T.FieldByName(QStringLiteral("Jumbo")).Value();
    const QVariant AlteRef = T.FieldByName(QStringLiteral("JumboCounterRef")).Value();
    const QModelIndex Zelle = G->model()->index(0, Spalte);

    // Tries to type into the cell in the usual way: double click, two letters, Return. The keys go
    // to whatever widget has the focus, since the cell may open the jumbo list instead of a text
    // editor.
    QTest::mouseDClick(G->viewport(), Qt::LeftButton, {}, G->visualRect(Zelle).center());
    QTest::keyClicks(G->focusWidget(), QStringLiteral("ZZ"));
    QTest::keyClick(G->focusWidget(), Qt::Key_Return);
    QComboBox* Liste = E.Uebersetzung->luJumbo;
    // A popup still open here would take the next mouse click for itself and close, and the click
    // meant to open the list on the cell would be lost.
    if (Liste->view()->isVisible())
        QTest::keyClick(Liste->view(), Qt::Key_Escape);
    // The row is found again by its Counter before the fields are read, as the cursor may have
    // moved during the input.
    ASSERT_TRUE(T.Locate(QStringLiteral("Counter"), Satz, 0));
    EXPECT_EQ(T.FieldByName(QStringLiteral("Jumbo")).Value(), AlterJumbo);
    EXPECT_EQ(T.FieldByName(QStringLiteral("JumboCounterRef")).Value(), AlteRef);

    QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, G->visualRect(Zelle).center());
    ASSERT_TRUE(Liste->view()->isVisible());
    // The entries carry the jumbo's Counter as data, so the choice is made by number 101 and not
    // by position or caption. The row must then hold both that number and the matching code K.
    const int Eintrag = Liste->findData(101);
    ASSERT_GE(Eintrag, 0);
    Liste->view()->setCurrentIndex(Liste->model()->index(Eintrag, 0));
    QTest::keyClick(Liste->view(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(T.Locate(QStringLiteral("Counter"), Satz, 0));
    EXPECT_EQ(T.State(), dsBrowse);
    EXPECT_EQ(T.FieldByName(QStringLiteral("JumboCounterRef")).AsInteger(), 101);
    EXPECT_EQ(T.FieldByName(QStringLiteral("Jumbo")).AsString(), QStringLiteral("K"));
    E.hide();
}

// A new export code typed into a translation row goes into its planning
// symbol; a change of that symbol still pending is saved first, not lost
// and not in the way.
TEST_F(ImportExportTest, ATypedExportCodeReachesTheSymbolBesideItsPendingChange)
{
    Symbol(2041, 3, "ZR", "ZR");
    Uebersetzung("ZR", "ZR1");
    TfrmSymbole& E = AufImportExport();
    E.show();
    E.activateWindow();
    // The cell editor is found further down through QApplication::focusWidget(), which needs an
    // active window. Without activation there would be no focused widget to type into.
    QApplication::setActiveWindow(&E);
    QApplication::processEvents();
    ASSERT_TRUE(E.S->tblJumSym.Locate(QStringLiteral("Counter"), 2041, 0));
    // The pending change sits on symbol 2041, the very one the translation row ZR belongs to. That
    // makes the case hard: two changes of one record come from two places, and neither may
    // overwrite the other.
    E.S->tblJumSym.Edit();
    E.S->tblJumSym.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Neu benannt"));
    TTable& T = E.S->tblTranslate;
    ASSERT_TRUE(T.Locate(QStringLiteral("Planung"), QStringLiteral("ZR"), 0));
    QApplication::processEvents();
    TDBGrid* G = E.Uebersetzung->wwDBGrid5;
    int Spalte = -1;
    for (size_t i = 0; i < G->Model().Columns().size(); ++i)
        if (G->Model().Columns()[i].FieldName == QLatin1String("Export"))
            Spalte = static_cast<int>(i);
    ASSERT_GE(Spalte, 0);
    const QModelIndex Zelle = G->model()->index(G->currentIndex().row(), Spalte);
    G->scrollTo(Zelle);
    QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, G->visualRect(Zelle).center());
    // F2 opens the cell's editor, which then holds the focus. The ASSERT after it makes sure the
    // keys do not go to the grid itself.
    QTest::keyClick(G, Qt::Key_F2);
    QWidget* Editor = QApplication::focusWidget();
    ASSERT_NE(Editor, G);
    // Selecting the whole text first lets ZR2 replace the old ZR1; otherwise the result would
    // depend on where the cursor stands in the cell.
    QTest::keyClick(Editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Editor, QStringLiteral("ZR2"));
    QTest::keyClick(Editor, Qt::Key_Return);
    EXPECT_EQ(MsgTexts(), QStringList());
    EXPECT_EQ(SymbolExport("ZR"), QStringLiteral("ZR2"));
    // A cursor of its own reads the stored record. The new name there shows that the pending edit
    // was posted together with the export code and not dropped.
    TTable Symbole;
    Symbole.SetDatabaseName(VozevaRaved);
    Symbole.SetTableName(QStringLiteral("GZSJumSym.DB"));
    Symbole.Open();
    EXPECT_EQ(Symbole.Lookup(QStringLiteral("Counter"), 2041, QStringLiteral("Bezeichnung")).toString(),
              QStringLiteral("Neu benannt"));
    E.hide();
}

TEST_F(ImportExportTest, TakingOverEveryTranslationKeepsThePlaceInTheGrid)
{
    Symbol(2031, 3, "ZQ", "ZQ");
    Uebersetzung("ZQ", "ZQ1");
    TfrmSymbole& E = AufImportExport();
    TTable& T = E.S->tblTranslate;
    // The cursor is put on a row other than the one being checked. The take-over has to visit the
    // whole table, so staying on _EP shows that it restores the place afterwards.
    ASSERT_TRUE(T.Locate(QStringLiteral("Export"), QStringLiteral("_EP"), 0));
    E.Uebersetzung->sbToJumSymb->click();
    EXPECT_TRUE(E.Uebersetzung->sbToJumSymb->isHidden());
    EXPECT_EQ(SymbolExport("ZQ"), QStringLiteral("ZQ1"));
    EXPECT_EQ(T.FieldByName(QStringLiteral("Export")).AsString(), QStringLiteral("_EP"));
}

TEST_F(ImportExportTest, TranslationCodesKeepTheirLengthAndCaseRules)
{
    TfrmSymbole& E = AufImportExport();
    TTable& T = E.S->tblTranslate;
    T.Append();
    // SetText hands the values over as typed text, which is where the rules apply. Export is cut
    // to five characters and keeps its case, abCdeF becoming abCde. Planung is cut to five as well
    // but put in capitals, km1234 becoming KM123, and Jumbo is put in capitals too.
    T.FieldByName(QStringLiteral("Export")).SetText(QStringLiteral("abCdeF"));
    T.FieldByName(QStringLiteral("Planung")).SetText(QStringLiteral("km1234"));
    T.FieldByName(QStringLiteral("Jumbo")).SetText(QStringLiteral("kmx"));
    EXPECT_EQ(T.FieldByName(QStringLiteral("Export")).AsString(), QStringLiteral("abCde"));
    EXPECT_EQ(T.FieldByName(QStringLiteral("Planung")).AsString(), QStringLiteral("KM123"));
    EXPECT_EQ(T.FieldByName(QStringLiteral("Jumbo")).AsString(), QStringLiteral("KMX"));
    // Cancelling keeps the trial row out of the table; nothing in this test is meant to be stored.
    T.Cancel();
}

TEST_F(ImportExportTest, TitlesOrderTheTranslationsAndNamesShowMissingJumbos)
{
    Uebersetzung("K", "AAA");
    // The reference 999999 belongs to no jumbo, so this row must show the "not found" text instead
    // of a name.
    Anhaengen(Daruze, QStringLiteral("GZSTRANSLATE.DB"),
              {{"Planung", "K"}, {"Export", "AAB"}, {"JumboCounterRef", 999999}});
    TfrmSymbole& E = AufImportExport();
    E.show();
    QApplication::processEvents();
    TTable& T = E.S->tblTranslate;
    TDBGrid& G = *E.Uebersetzung->wwDBGrid5;
    // A click on the column's title, as the user orders the list.
    const auto Titel = [&G](const char* Feld) {
        int Spalte = -1;
        // An entry of Selected() is a tab-separated description whose first part is the field
        // name. Its position in the list serves as the header section to click.
        for (int i = 0; i < G.Selected().size(); ++i)
            if (G.Selected().at(i).section(QLatin1Char('\t'), 0, 0) == QLatin1String(Feld))
                Spalte = i;
        // ASSERT in a lambda leaves the lambda only. With an unknown column the click is skipped
        // and the test goes on to fail at the order it expects next.
        ASSERT_GE(Spalte, 0) << Feld;
        QHeaderView* Kopf = G.horizontalHeader();
        QTest::mouseClick(Kopf->viewport(), Qt::LeftButton, {},
                          QPoint(Kopf->sectionViewportPosition(Spalte) + Kopf->sectionSize(Spalte) / 2, Kopf->height() / 2));
    };
    EXPECT_EQ(K().TranslateOrdnung(), QStringLiteral("Export"));
    for (const char* F : {"Planung", "Jumbo", "Export"}) {
        Titel(F);
        EXPECT_EQ(K().TranslateOrdnung(), S_(F));
    }
    // Orders the grid does not show a title for.
    for (const char* F : {"JumboCounterRef", "Import"}) {
        K().wwDBGrid5TitleButtonClick(S_(F));
        EXPECT_EQ(K().TranslateOrdnung(), S_(F));
    }
    // The order is put back to a known value first. Bezeichnung cannot order the table, so a click
    // on its title has to leave Export in force.
    Titel("Export");
    Titel("Bezeichnung");
    EXPECT_EQ(K().TranslateOrdnung(), QStringLiteral("Export"));

    // A known jumbo shows its name; the jumbo view keeps its order.
    const QString Ordnung = E.S->tblTmpJumbo.IndexName();
    ASSERT_TRUE(T.Locate(QStringLiteral("Export"), QStringLiteral("_EP"), 0));
    EXPECT_NE(T.FieldByName(QStringLiteral("Bezeichnung")).AsString(), JumboNichtGefunden);
    EXPECT_FALSE(T.FieldByName(QStringLiteral("Bezeichnung")).AsString().isEmpty());
    ASSERT_TRUE(T.Locate(QStringLiteral("Export"), QStringLiteral("AAB"), 0));
    EXPECT_EQ(T.FieldByName(QStringLiteral("Bezeichnung")).AsString(), S_("Jumbo nicht gefunden !"));
    EXPECT_EQ(E.S->tblTmpJumbo.IndexName(), Ordnung);
    EXPECT_EQ(E.S->tblTmpJumbo.Tag, 0);

    // The jumbo list puts its jumbo into the row and posts it.
    K().luJumboDropDown();
    EXPECT_TRUE(K().JumboListeOffen());
    // The list is closed with jumbo 101 while the cursor stands on AAB, the row with the unknown
    // reference. The handler writes number and code and posts at once, so the row is back in
    // browse state.
    K().luJumboCloseUp(101);
    EXPECT_FALSE(K().JumboListeOffen());
    EXPECT_EQ(T.State(), dsBrowse);
    EXPECT_EQ(T.FieldByName(QStringLiteral("JumboCounterRef")).AsInteger(), 101);
    EXPECT_EQ(T.FieldByName(QStringLiteral("Jumbo")).AsString(), QStringLiteral("K"));
}

TEST_F(ImportExportTest, RebuildingWithoutDeleteAddsOnlyMissingRowsAndASecondRunNothing)
{
    Symbol(2001, 15, "ZB", "KW");
    Symbol(2002, 3, "ZC", "KM");
    Symbol(2003, 3, "ZD", "QQ");
    TfrmSymbole& E = AufImportExport();
    const auto Vorher = Karte();
    // Works out the expected number of new rows independently of the code under test. Codes are
    // gathered in capitals, so spellings that differ in case count once, and empty codes are
    // skipped.
    std::set<QString> Codes;
    for (const QVariantMap& Z : Zeilen(VozevaRaved, QStringLiteral("GZSJumSym.DB")))
        if (!Feld(Z, "Planung").isEmpty())
            Codes.insert(Feld(Z, "Planung").toUpper());
    // A code is missing if the map has it neither in capitals nor in small letters. The ASSERT
    // below asks for more than the three symbols added here, so the demonstration data must
    // contribute missing rows as well.
    int Fehlend = 0;
    for (const QString& C : Codes)
        Fehlend += Vorher.count(C) == 0 && Vorher.count(C.toLower()) == 0 ? 1 : 0;
    ASSERT_GT(Fehlend, 3);

    // "No" to the question means the existing map is kept and only completed. The return value is
    // the number of rows added.
    ExpectQuestion(QStringLiteral("No"), ExportNeuErstellen);
    EXPECT_EQ(K().SpeedButton7Click(), Fehlend);
    const auto Nachher = Karte();
    EXPECT_EQ(Nachher.size(), Vorher.size() + static_cast<size_t>(Fehlend));
    // Whole rows are compared, so a run that merely recalculated a field of an existing row would
    // fail here.
    for (const auto& [Code, Z] : Vorher)
        EXPECT_EQ(Nachher.at(Code), Z) << Code.toStdString();
    // A finding symbol: Symbol and Befund only.
    EXPECT_EQ(Feld(Nachher.at("ZB"), "Befund"), QStringLiteral("kw"));
    for (const char* F : {"Kasse", "Privat", "Abdingung"})
        EXPECT_TRUE(Feld(Nachher.at("ZB"), F).isEmpty()) << F;
    // ZC has the export code KM and no translation. Kasse and Abdingung take KM as it is, Privat
    // takes the small form km, and the finding is the k that BefundAusExport finds in it.
    EXPECT_EQ(Feld(Nachher.at("ZC"), "Befund"), QStringLiteral("k"));
    EXPECT_EQ(Feld(Nachher.at("ZC"), "Kasse"), QStringLiteral("KM"));
    EXPECT_EQ(Feld(Nachher.at("ZC"), "Privat"), QStringLiteral("km"));
    EXPECT_EQ(Feld(Nachher.at("ZC"), "Abdingung"), QStringLiteral("KM"));
    EXPECT_TRUE(Feld(Nachher.at("ZD"), "Befund").isEmpty());
    // The calculations are back and the grid shows the new rows.
    EXPECT_FALSE(K().ExportRechnetNicht());
    EXPECT_EQ(E.S->tblExport.RecordCount(), static_cast<int>(Nachher.size()));
    ASSERT_TRUE(E.S->tblExport.Locate(QStringLiteral("Symbol"), QStringLiteral("ZC"), 0));
    EXPECT_EQ(E.S->tblExport.FieldByName(QStringLiteral("HKP")).AsString(), QStringLiteral("KM"));
    EXPECT_EQ(E.S->tblExport.FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("ZC"));

    // Calls the rebuild without the question; false stands for not deleting first. With the map
    // complete, a run adds nothing and leaves the rows unchanged.
    EXPECT_EQ(K().ExportTabelleAbgleichen(false), 0);
    EXPECT_EQ(Karte(), Nachher);
}

TEST_F(ImportExportTest, TheStatutoryCodeIsTheFirstOwnTranslationThatIsNoInternalCode)
{
    Symbol(2011, 3, "QA", "QAE");
    Symbol(2012, 3, "QB", "QBE");
    Symbol(2013, 3, "QC", "QCE");
    Symbol(2014, 3, "QE", "QEE");
    Symbol(2015, 3, "QF", "QFE");
    // QA has an internal code first and an own code after it, so _X must be skipped and Y taken.
    // QC has nothing but an internal code and falls back to the symbol's own export code, QCE.
    Uebersetzung("QA", "_X");
    Uebersetzung("QA", "Y");
    Uebersetzung("QB", "Z");
    // QC's only row is internal; the code after it in Planung order belongs to QD.
    Uebersetzung("QC", "_X");
    // QD has a translation but no symbol. A search for QC that ran past its last row without
    // comparing Planung would land here and return W.
    Uebersetzung("QD", "W");
    // Code page 1252: the byte 0x94 has the partner 0x96; other letters stay.
    Uebersetzung("QE", "\u201D");
    Uebersetzung("QF", "ŠK-");
    TfrmSymbole& E = AufImportExport();
    E.show();
    // With "Yes" the map is built anew from the symbols, so the loop at the end can demand the
    // same rules of every row and not just of those added here.
    ExpectQuestion(QStringLiteral("Yes"), ExportNeuErstellen);
    QTest::mouseClick(E.Uebersetzung->SpeedButton7, Qt::LeftButton);
    EXPECT_EQ(MsgTexts().value(0), ExportNeuErstellen);
    const auto Neu = Karte();
    EXPECT_EQ(Feld(Neu.at("QA"), "Kasse"), QStringLiteral("Y"));
    EXPECT_EQ(Feld(Neu.at("QB"), "Kasse"), QStringLiteral("Z"));
    EXPECT_EQ(Feld(Neu.at("QC"), "Kasse"), QStringLiteral("QCE"));
    EXPECT_EQ(Feld(Neu.at("QE"), "Kasse"), QString(QChar(0x201D)));
    EXPECT_EQ(Feld(Neu.at("QE"), "Privat"), QString(QChar(0x2013)));
    // The private notation changes character by character: the K becomes small, the minus becomes
    // a plus, and the Š stays as it is.
    EXPECT_EQ(Feld(Neu.at("QF"), "Privat"), S_("Šk+"));
    // Every row: Privat is the private notation of Kasse, byte for byte.
    for (const auto& [Code, Z] : Neu) {
        EXPECT_EQ(Feld(Z, "Privat"), KuerzelKleinschreiben(Feld(Z, "Kasse"))) << Code.toStdString();
        // The second comparison goes through code page 1252, the form in bytes. It would show a
        // character that looks right in Unicode but does not come out as the same byte.
        EXPECT_EQ(UnicodeToCp1252(Feld(Z, "Privat")), UnicodeToCp1252(KuerzelKleinschreiben(Feld(Z, "Kasse"))));
        EXPECT_EQ(Feld(Z, "Abdingung"), Feld(Z, "Kasse")) << Code.toStdString();
    }
}

TEST_F(ImportExportTest, AFailedRebuildKeepsTheMapItHad)
{
    Symbol(2021, 3, "QA", "QAE");
    TfrmSymbole& E = AufImportExport();
    const auto Vorher = Karte();
    // The symbol view fails in the middle of the run.
    int Zeile = 0;
    // The hook counts the rows the rebuild passes and throws at the twentieth. By then, with true
    // for deleting first, the old map has been given up and part of the new one written, so
    // keeping the old rows needs a real roll back.
    K().tblSymbolSuch.AfterScroll = [&](TDataSet&) {
        if (++Zeile == 20)
            throw EDatabaseError(QStringLiteral("Lesefehler"));
    };
    EXPECT_THROW(K().ExportTabelleAbgleichen(true), EDatabaseError);
    // The hook refers to the local Zeile, while the table lives on in the editor until TearDown.
    // It also has to be gone before anything else scrolls that table.
    K().tblSymbolSuch.AfterScroll = nullptr;
    EXPECT_EQ(Karte(), Vorher);
    // The switch for the calculated fields has to be put back on the way out through the exception
    // too, not just after a successful run.
    EXPECT_FALSE(K().ExportRechnetNicht());
    EXPECT_EQ(E.S->tblExport.RecordCount(), static_cast<int>(Vorher.size()));
}

TEST_F(ImportExportTest, TheExportRowsOfTheSymbolAreMarkedAndLeadTheTranslations)
{
    Uebersetzung("KM", "AAKM");
    TfrmSymbole& E = AufImportExport();
    // Symbol 10 has the planning code K. The mark needs the whole code, so KM is not marked
    // although it begins with K, and an empty code matches no symbol.
    ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, 10, 0));
    EXPECT_TRUE(K().ExportZeileMarkiert(QStringLiteral("K")));
    EXPECT_FALSE(K().ExportZeileMarkiert(QStringLiteral("KM")));
    EXPECT_FALSE(K().ExportZeileMarkiert(QString()));
    // Ordered by Planung, the translations follow the export row.
    K().wwDBGrid5TitleButtonClick(QStringLiteral("Planung"));
    E.S->tblTranslate.First();
    // Makes sure the cursor does not stand on KM already; otherwise the check after the data
    // change would pass without any movement.
    ASSERT_NE(E.S->tblTranslate.FieldByName(QStringLiteral("Planung")).AsString(), QStringLiteral("KM"));
    ASSERT_TRUE(E.S->tblExport.Locate(QStringLiteral("Symbol"), QStringLiteral("KM"), 0));
    K().dsExportDataChange(nullptr);
    EXPECT_EQ(E.S->tblTranslate.FieldByName(QStringLiteral("Planung")).AsString(), QStringLiteral("KM"));
    // Ordered otherwise they stay.
    K().wwDBGrid5TitleButtonClick(QStringLiteral("Export"));
    E.S->tblTranslate.First();
    const QString Erste = E.S->tblTranslate.FieldByName(QStringLiteral("Export")).AsString();
    K().dsExportDataChange(nullptr);
    EXPECT_EQ(E.S->tblTranslate.FieldByName(QStringLiteral("Export")).AsString(), Erste);
    // A missing symbol is named so.
    Anhaengen(Daruze, QStringLiteral("GZSEXPORT.DB"), {{"Symbol", "NIX"}});
    E.S->tblExport.Refresh();
    ASSERT_TRUE(E.S->tblExport.Locate(QStringLiteral("Symbol"), QStringLiteral("NIX"), 0));
    EXPECT_EQ(E.S->tblExport.FieldByName(QStringLiteral("Bezeichnung")).AsString(),
              S_("Jumbo-Symbol nicht gefunden !"));
}

TEST_F(ImportExportTest, TheStandardCareCheckFollowsTheFactoryTranslationFile)
{
    const QDir Werk(QDir(Settings.DatenPfad).filePath(QStringLiteral("NeueGzsDb")));
    // The file is looked up without regard to case, as its spelling on disk may differ from the
    // one used here. The rename below needs the real name.
    const QString Datei = ResolvePathNoCase(Werk.filePath(QStringLiteral("gzstranslate.db")));
    ASSERT_TRUE(QFileInfo::exists(Datei)) << Datei.toStdString();
    const QString Weg = Werk.filePath(QStringLiteral("weg.db"));
    const QString Anders = Werk.filePath(QStringLiteral("GzsTranslate.DB"));
    struct Fall {
        QString Von, Nach;
        bool Sichtbar;
    };
    // The order of the two cases matters. The first moves the file away and the button must
    // disappear; the second starts from that moved file and brings it back in another spelling,
    // which must be recognised and is also needed for the rest of the test.
    for (const Fall& F : {Fall{Datei, Weg, false}, Fall{Weg, Anders, true}}) {
        ASSERT_TRUE(QFile::rename(F.Von, F.Nach)) << F.Nach.toStdString();
        TfrmSymbole& E = Editor();
        E.show();
        ASSERT_TRUE(E.SeiteZeigen(ksImportExport));
        EXPECT_EQ(!E.SpeedButton8->isHidden(), F.Sichtbar) << F.Nach.toStdString();
        E.hide();
        Form.reset();
    }
    TfrmSymbole& E = Editor();
    ASSERT_TRUE(E.SeiteZeigen(ksImportExport));
    bool Gezeigt = false;
    // A QPointer becomes null by itself when its object is destroyed, so the check after the click
    // shows that the page does not leave the window behind.
    QPointer<TfrmRvCheck> Fenster;
    // The page hands its check window to this script. isVisible() is read inside it, because the
    // window no longer exists when the click returns.
    TUebersetzungSeiten::RvCheckSkript = [&](TfrmRvCheck& C) {
        Gezeigt = C.isVisible();
        Fenster = &C;
        return 1;
    };
    E.SpeedButton8->click();
    EXPECT_TRUE(Gezeigt);
    EXPECT_TRUE(Fenster.isNull());
    TestResponder().Reset();
}

// ---------------------------------------------------------------------------
// VezIrudu

class VezIruduTest : public ImportExportTest {
protected:
    // Group 50 with the choices 60 and 61 of three assignments each.
    static void GruppeMitAuswahl()
    {
        Anhaengen(Daruze, QStringLiteral("GZSOCG.DB"), {{"Counter", 50}, {"Position", 9}, {"Bezeichnung", "Test"}});
        for (int Auswahl : {60, 61}) {
            Anhaengen(Daruze, QStringLiteral("GZSOCJ.DB"),
                      {{"Counter", Auswahl}, {"Gruppe", 50}, {"Position", 1}, {"Bezeichnung", "Wahl"}});
            // AllowedOn runs from 0 to 2 within each choice, so a test can pick one assignment by
            // that value. The jumbo is 101 with code K on all of them.
            for (int i = 0; i < 3; ++i)
                Anhaengen(Daruze, QStringLiteral("GZSOCZ.DB"),
                          {{"OCREF", Auswahl}, {"AllowedOn", i}, {"Jumbo", 101}, {"JumboPlanung", "K"}});
        }
    }
    struct Stand {
        int Gruppen, Auswahl, Zuordnungen;
        bool operator==(const Stand&) const = default;
    };
    static Stand Zaehlen()
    {
        // The assignments are counted by their choice numbers 60 and 61, not through the choices
        // themselves, so orphans left by a deletion would still show up. Assignments of a newly
        // added choice are outside this range and need a count of the whole table.
        return {Anzahl(Daruze, QStringLiteral("GZSOCG.DB"), QStringLiteral("Counter = 50")),
                Anzahl(Daruze, QStringLiteral("GZSOCJ.DB"), QStringLiteral("Gruppe = 50")),
                Anzahl(Daruze, QStringLiteral("GZSOCZ.DB"), QStringLiteral("OCREF >= 60 and OCREF <= 61"))};
    }
};

TEST_F(VezIruduTest, DeletingAGroupLeavesNoneOfItsChoicesAndAssignments)
{
    GruppeMitAuswahl();
    // Counted after the group was added, so the six assignments of choices 60 and 61 are included;
    // hence the minus 6 at the end.
    const int Andere = Anzahl(Daruze, QStringLiteral("GZSOCZ.DB"));
    TfrmSymbole& E = Editor();
    ASSERT_TRUE(E.S->tblOCG.Locate(Counter, 50, 0));
    // The views hang on each other: tblOCJ shows the two choices of the current group, and tblOCZ
    // the three assignments of the current choice, not all six.
    EXPECT_EQ(E.S->tblOCJ.RecordCount(), 2);
    EXPECT_EQ(E.S->tblOCZ.RecordCount(), 3);
    E.S->tblOCG.Delete();
    EXPECT_EQ(Zaehlen(), (Stand{0, 0, 0}));
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSOCZ.DB")), Andere - 6);
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSOCJ.DB")), 7);
}

TEST_F(VezIruduTest, AFailureInTheCascadeLeavesGroupChoicesAndAssignments)
{
    GruppeMitAuswahl();
    TfrmSymbole& E = Editor();
    ASSERT_TRUE(E.S->tblOCG.Locate(Counter, 50, 0));
    int Geloescht = 0;
    E.S->tblOCZ.BeforeDelete = [&](TDataSet&) {
        // Each choice has three assignments, so the fifth deletion falls into the second choice.
        // By then the first choice's assignments are already gone, and the cascade has to bring
        // back more than the step that failed.
        if (++Geloescht == 5)
            throw EDatabaseError(QStringLiteral("Schreibfehler"));
    };
    EXPECT_THROW(E.S->tblOCG.Delete(), EDatabaseError);
    // The hook refers to a local counter and would throw on a later fifth deletion again if the
    // counter were reset; without it the second delete runs undisturbed.
    E.S->tblOCZ.BeforeDelete = nullptr;
    EXPECT_EQ(Geloescht, 5);
    EXPECT_EQ(Zaehlen(), (Stand{1, 2, 6}));
    // The views show the rows again, and a second delete goes through.
    ASSERT_TRUE(E.S->tblOCG.Locate(Counter, 50, 0));
    EXPECT_EQ(E.S->tblOCJ.RecordCount(), 2);
    E.S->tblOCG.Delete();
    EXPECT_EQ(Zaehlen(), (Stand{0, 0, 0}));
}

TEST_F(VezIruduTest, NewRowsStartWithTheirDefaultsAndPutTheSymbolIntoEditState)
{
    TfrmSymbole& E = Editor();
    E.show();
    E.activateWindow();
    QApplication::setActiveWindow(&E);
    // The page posts rows when the focus leaves a grid, and focus changes are delivered only in an
    // active window. So the test waits for activation before it moves the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&E));
    ASSERT_TRUE(E.SeiteZeigen(ksVezIrudu));
    QApplication::processEvents();
    TUebersetzungSeiten& P = *E.Uebersetzung;
    // Moving the focus as the user does: into a grid, or out to the choice
    // lists under the assignments.
    const auto Fokus = [](QWidget* W) {
        W->setFocus();
        QApplication::processEvents();
    };
    TKatalogSitzung& S = *E.S;
    ASSERT_EQ(S.tblJumSym.State(), dsBrowse);
    Fokus(P.grdOCG);
    S.tblOCG.Append();
    EXPECT_EQ(S.tblOCG.FieldByName(QStringLiteral("Position")).AsInteger(), 0);
    EXPECT_EQ(S.tblOCG.FieldByName(Counter).AsInteger(), 3);
    EXPECT_EQ(S.tblJumSym.State(), dsEdit);
    // Leaving the group grid unnamed keeps the row unposted.
    Fokus(P.cbAllowedOn);
    EXPECT_EQ(S.tblOCG.State(), dsInsert);
    S.tblOCG.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Neu"));
    Fokus(P.grdOCJ);
    EXPECT_EQ(S.tblOCG.State(), dsBrowse);

    S.tblOCJ.Append();
    // The demonstration data holds seven choices, so the new one gets number 8, and its Gruppe is
    // the 3 of the group just saved. The group had to be posted before a choice could refer to it.
    EXPECT_EQ(S.tblOCJ.FieldByName(Counter).AsInteger(), 8);
    EXPECT_EQ(S.tblOCJ.FieldByName(QStringLiteral("Gruppe")).AsInteger(), 3);
    Fokus(P.cbAllowedOn);
    EXPECT_EQ(S.tblOCJ.State(), dsInsert);
    // The stored count stays at seven: the choice without a name is still in insert state and is
    // seen by the editor alone.
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSOCJ.DB")), 7);
    S.tblOCJ.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Wahl"));
    Fokus(P.grdOCZ);
    EXPECT_EQ(S.tblOCJ.State(), dsBrowse);
    // Leaving a grid with a named row posts it.
    Fokus(P.grdOCG);
    S.tblOCG.Edit();
    S.tblOCG.FieldByName(QStringLiteral("Kurztext")).SetAsString(QStringLiteral("kurz"));
    Fokus(P.cbAllowedOn);
    EXPECT_EQ(S.tblOCG.State(), dsBrowse);
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSOCJ.DB")), 8);

    S.tblOCZ.Append();
    // DisplayText shows the wording for the stored number, so the three defaults are checked in
    // the form the user reads. OCREF ties the row to choice 8, posted a moment ago.
    EXPECT_EQ(S.tblOCZ.FieldByName(QStringLiteral("AllowedOn")).DisplayText(), S_("Fehlend / Zerstört"));
    EXPECT_EQ(S.tblOCZ.FieldByName(QStringLiteral("ValidFor")).DisplayText(), S_("Alle Zähne"));
    EXPECT_EQ(S.tblOCZ.FieldByName(QStringLiteral("ValidPlan")).DisplayText(), S_("Regelv.+Therapie"));
    EXPECT_EQ(S.tblOCZ.FieldByName(QStringLiteral("OCREF")).AsInteger(), 8);
    V().luOczJumboDropDown();
    // Closing the list with 101 fills the code and the symbol number from the jumbo and posts the
    // row, so no separate save is needed here.
    V().luOczJumboCloseUp(101);
    EXPECT_EQ(S.tblOCZ.State(), dsBrowse);
    EXPECT_EQ(S.tblOCZ.FieldByName(QStringLiteral("JumboPlanung")).AsString(), QStringLiteral("K"));
    EXPECT_EQ(S.tblOCZ.FieldByName(QStringLiteral("JumSym")).AsInteger(), 10);
    EXPECT_NE(S.tblOCZ.FieldByName(QStringLiteral("Bezeichnung")).AsString(), JumboNichtGefunden);
    S.tblJumSym.Cancel();
}

// Saving the symbol saves the rows the other pages are editing, so they are
// not lost when the editor is killed; an unnamed row is dropped, as leaving
// its grid would.
TEST_F(VezIruduTest, SavingTheSymbolSavesTheRowsOfTheOtherPages)
{
    TfrmSymbole& E = Editor();
    TKatalogSitzung& S = *E.S;
    struct Fall {
        const char* Name;
        TTable* T;
        const char* Tabelle;
        const char* Feld;
        const char* Wert;
        int Zuwachs;
    };
    const Fall Faelle[] = {
        {"finding", &S.tblBefund, "GZSBefund.db", "Planung", "X", 1},
        {"VezIrudu group", &S.tblOCG, "GZSOCG.DB", "Bezeichnung", "Neu", 1},
        {"unnamed VezIrudu group", &S.tblOCG, "GZSOCG.DB", "Bezeichnung", "", 0},
        {"VezIrudu choice", &S.tblOCJ, "GZSOCJ.DB", "Bezeichnung", "Wahl", 1},
        {"unnamed VezIrudu choice", &S.tblOCJ, "GZSOCJ.DB", "Bezeichnung", "", 0},
        {"VezIrudu assignment", &S.tblOCZ, "GZSOCZ.DB", "JumboPlanung", "K", 1},
        {"standard-care finding", &S.tblRV, "GZSRV.DB", "Nummer", "9.9", 1},
        {"standard-care finding without number", &S.tblRV, "GZSRV.DB", "Nummer", "", 0},
    };
    // The rounds build on each other: a named row stays in its table and is the current one for
    // what follows. That is why Vorher is counted afresh each time.
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        const int Vorher = Anzahl(Daruze, S_(F.Tabelle));
        F.T->Append();
        // A case without a value leaves the row as Append made it. Such a row must vanish on the
        // symbol's save, so its growth is 0.
        if (*F.Wert)
            F.T->FieldByName(S_(F.Feld)).SetAsString(S_(F.Wert));
        // Appending on another page has already put the symbol into edit state. That makes the
        // Post below a real save, which carries the other pages' rows along.
        ASSERT_EQ(S.tblJumSym.State(), dsEdit);
        S.tblJumSym.Post();
        EXPECT_EQ(F.T->State(), dsBrowse);
        EXPECT_EQ(Anzahl(Daruze, S_(F.Tabelle)), Vorher + F.Zuwachs);
    }
    // An edited row is saved as well.
    S.tblOCG.Edit();
    S.tblOCG.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Umbenannt"));
    S.tblJumSym.Post();
    EXPECT_EQ(S.tblOCG.State(), dsBrowse);
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSOCG.DB"), QStringLiteral("Bezeichnung = 'Umbenannt'")), 1);
    EXPECT_EQ(MsgTexts(), QStringList());
}

// The choices under the assignment grid change a stored assignment; the
// change belongs to the symbol, so closing asks and keeps or drops it.
TEST_F(VezIruduTest, ChangingAnAssignmentMarksTheSymbolAndClosingAsksWhetherToKeepIt)
{
    GruppeMitAuswahl();
    struct Fall {
        const char* Name;
        int Auswahl, Befund;  // the assignment changed: its choice and finding
        // A pointer to member, since each round opens a new editor: the case names the list, and
        // the actual widget is taken from the page that is open at the time.
        TDBWertCombo* TUebersetzungSeiten::*Wahl;
        const char* Feld;
        const char* Antwort;
        int Gespeichert;  // Key_End chooses the list's last entry
    };
    // The cases share their data. Three use different assignments of choice 60 because a kept
    // answer changes the row for good: after the first, the assignment with finding 0 holds 9. The
    // last case therefore turns to choice 61, whose rows are untouched.
    const Fall Faelle[] = {
        {"finding kept", 60, 0, &TUebersetzungSeiten::cbAllowedOn, "AllowedOn", "Yes", 9},
        {"teeth kept", 60, 1, &TUebersetzungSeiten::cbValidFor, "ValidFor", "Yes", 4},
        {"plan level kept", 60, 2, &TUebersetzungSeiten::cbValidPlan, "ValidPlan", "Yes", 2},
        {"plan level dropped", 61, 0, &TUebersetzungSeiten::cbValidPlan, "ValidPlan", "No", 0},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TfrmSymbole& E = Editor();
        E.show();
        ASSERT_TRUE(E.SeiteZeigen(ksVezIrudu));
        QApplication::processEvents();
        TKatalogSitzung& S = *E.S;
        ASSERT_TRUE(S.tblOCG.Locate(Counter, 50, 0));
        ASSERT_TRUE(S.tblOCJ.Locate(Counter, F.Auswahl, 0));
        ASSERT_TRUE(S.tblOCZ.Locate(QStringLiteral("AllowedOn"), F.Befund, 0));
        // The row's Counter is noted because AllowedOn, by which it was found, is itself the field
        // changed in the first case and could not find it again.
        const int Zuordnung = S.tblOCZ.FieldByName(Counter).AsInteger();
        ASSERT_EQ(S.tblOCZ.FieldByName(S_(F.Feld)).AsInteger(), 0);
        ASSERT_EQ(S.tblJumSym.State(), dsBrowse);

        QTest::keyClick((*E.Uebersetzung).*F.Wahl, Qt::Key_End);
        EXPECT_EQ(S.tblOCZ.State(), dsEdit);
        EXPECT_EQ(S.tblJumSym.State(), dsEdit);
        ExpectQuestion(QLatin1String(F.Antwort), QStringLiteral("Bearbeitung abbrechen."));
        EXPECT_TRUE(E.CloseForm());
        EXPECT_EQ(MsgTexts().size(), 1);
        // Read after closing and from the table itself: "Yes" must have stored the chosen value,
        // and "No" must leave the 0 the row started with.
        const auto Z = Zeilen(Daruze, QStringLiteral("GZSOCZ.DB"), QStringLiteral("Counter = %1").arg(Zuordnung));
        ASSERT_EQ(Z.size(), 1u);
        EXPECT_EQ(Z.front().value(S_(F.Feld)).toInt(), F.Gespeichert);
        Form.reset();
        TestResponder().Reset();
    }
}

// What the page stores before the symbol's save (a jumbo chosen for an
// assignment, a new choice as the focus enters its assignments, and the
// assignment chosen under it) is the symbol's change: "Nein" takes it all
// back, "Ja" keeps it.
TEST_F(VezIruduTest, RowsStoredAheadOfTheSymbolsSaveFollowTheCloseAnswer)
{
    GruppeMitAuswahl();
    const auto GespeicherterJumbo = [] {
        const auto Z = Zeilen(Daruze, QStringLiteral("GZSOCZ.DB"), QStringLiteral("OCREF = 60 and AllowedOn = 0"));
        // Returns -1 unless exactly one assignment matches, so a lost or doubled row cannot pass
        // for a jumbo number.
        return Z.size() == 1 ? Z.front().value(QStringLiteral("Jumbo")).toInt() : -1;
    };
    const auto Tippen = [](TDBGrid* G, const char* Feld, const QString& Text) {
        int Spalte = -1;
        for (int i = 0; i < G->Selected().size(); ++i)
            if (G->Selected().at(i).section(QLatin1Char('\t'), 0, 0) == QLatin1String(Feld))
                Spalte = i;
        ASSERT_GE(Spalte, 0);
        // A negative CurrentRow is taken as row 0, so the index stays valid. F2 then opens the
        // cell, and the text goes to the editor that has received the focus.
        G->setCurrentIndex(G->model()->index(std::max(0, G->Model().CurrentRow()), Spalte));
        QTest::keyClick(G, Qt::Key_F2);
        QWidget* Zelle = QApplication::focusWidget();
        ASSERT_NE(Zelle, G);
        QTest::keyClicks(Zelle, Text);
        QTest::keyClick(Zelle, Qt::Key_Return);
    };
    // "No" comes first: it has to leave the data as it was, so the second round starts from the
    // same rows. After "Yes" the data stays changed and nothing follows.
    for (const char* Antwort : {"No", "Yes"}) {
        SCOPED_TRACE(Antwort);
        const bool Ja = QLatin1String(Antwort) == QLatin1String("Yes");
        const Stand Vorher = Zaehlen();
        const int AlleZuordnungen = Anzahl(Daruze, QStringLiteral("GZSOCZ.DB"));
        const int JumboVorher = GespeicherterJumbo();
        TfrmSymbole& E = Editor();
        E.show();
        E.activateWindow();
        QApplication::setActiveWindow(&E);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&E));
        ASSERT_TRUE(E.SeiteZeigen(ksVezIrudu));
        QApplication::processEvents();
        TKatalogSitzung& S = *E.S;
        TUebersetzungSeiten& P = *E.Uebersetzung;
        ASSERT_TRUE(S.tblOCG.Locate(Counter, 50, 0));
        ASSERT_TRUE(S.tblOCJ.Locate(Counter, 60, 0));
        ASSERT_TRUE(S.tblOCZ.Locate(QStringLiteral("AllowedOn"), 0, 0));
        QApplication::processEvents();

        // Another jumbo for a stored assignment, by the arrow key.
        P.luOczJumbo->setFocus();
        // On the closed list the arrow key moves straight to the next entry and so changes the
        // assignment. The new number is remembered, as the expected result depends on which jumbo
        // comes next.
        QTest::keyClick(P.luOczJumbo, Qt::Key_Down);
        const int Gewaehlt = S.tblOCZ.FieldByName(QStringLiteral("Jumbo")).AsInteger();
        ASSERT_NE(Gewaehlt, JumboVorher);
        EXPECT_EQ(S.tblJumSym.State(), dsEdit);

        // A new choice, named, then the focus into its assignments, and an
        // assignment with a jumbo under it.
        P.grdOCJ->setFocus();
        QTest::keyClick(P.grdOCJ, Qt::Key_Insert);
        ASSERT_EQ(S.tblOCJ.State(), dsInsert);
        Tippen(P.grdOCJ, "Bezeichnung", QStringLiteral("Neue Wahl"));
        // The click moves the focus from the choices to the assignments, which posts the new
        // choice. An assignment can be added under it only once it is stored.
        QTest::mouseClick(P.grdOCZ->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        QApplication::processEvents();
        ASSERT_EQ(S.tblOCJ.State(), dsBrowse);
        EXPECT_EQ(Zaehlen().Auswahl, Vorher.Auswahl + 1);
        QTest::keyClick(P.grdOCZ, Qt::Key_Insert);
        ASSERT_EQ(S.tblOCZ.State(), dsInsert);
        P.luOczJumbo->setFocus();
        QTest::keyClick(P.luOczJumbo, Qt::Key_Down);
        // Already one more row in the table, though the symbol has not been saved. This is what
        // makes the answer below a real test: "No" has to remove stored rows, not just drop an
        // open edit.
        EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSOCZ.DB")), AlleZuordnungen + 1);

        ExpectQuestion(QLatin1String(Antwort), QStringLiteral("Bearbeitung abbrechen."));
        EXPECT_TRUE(E.CloseForm());
        EXPECT_EQ(MsgTexts().size(), 1);
        EXPECT_EQ(Zaehlen().Auswahl, Vorher.Auswahl + (Ja ? 1 : 0));
        EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSOCZ.DB")), AlleZuordnungen + (Ja ? 1 : 0));
        EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSOCJ.DB"), QStringLiteral("Bezeichnung = 'Neue Wahl'")), Ja ? 1 : 0);
        EXPECT_EQ(GespeicherterJumbo(), Ja ? Gewaehlt : JumboVorher);
        Form.reset();
        TestResponder().Reset();
    }
}

// A renamed choice posted by the grid's move to the next choice was not
// noted as the symbol's change, so "Nein" kept it, while the same change
// left by entering the assignments' grid was taken back. Both are taken back.
TEST_F(VezIruduTest, AChoicePostedByAMoveInsideItsGridIsTakenBackByNeinLikeOneLeftForTheNextGrid)
{
    GruppeMitAuswahl();
    // Reads the stored name of choice 60. A row that is not there gives an empty text, which
    // matches neither the old nor the new name.
    const auto Name60 = [] {
        const auto Z = Zeilen(Daruze, QStringLiteral("GZSOCJ.DB"), QStringLiteral("Counter = 60"));
        return Z.size() == 1 ? Z.front().value(QStringLiteral("Bezeichnung")).toString() : QString();
    };
    enum class TWeg { ZeileImGitter, NaechstesGitter };
    for (const TWeg Weg : {TWeg::ZeileImGitter, TWeg::NaechstesGitter}) {
        SCOPED_TRACE(int(Weg));
        TfrmSymbole& E = Editor();
        E.show();
        E.activateWindow();
        QApplication::setActiveWindow(&E);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&E));
        ASSERT_TRUE(E.SeiteZeigen(ksVezIrudu));
        QApplication::processEvents();
        TKatalogSitzung& S = *E.S;
        TUebersetzungSeiten& P = *E.Uebersetzung;
        ASSERT_TRUE(S.tblOCG.Locate(Counter, 50, 0));
        ASSERT_TRUE(S.tblOCJ.Locate(Counter, 60, 0));
        QApplication::processEvents();
        TDBGrid* G = P.grdOCJ;
        G->setFocus();
        QApplication::processEvents();
        int Spalte = -1;
        for (int i = 0; i < G->Selected().size(); ++i)
            if (G->Selected().at(i).section(QLatin1Char('\t'), 0, 0) == QLatin1String("Bezeichnung"))
                Spalte = i;
        ASSERT_GE(Spalte, 0);
        const int Zeile = G->Model().CurrentRow();
        G->setCurrentIndex(G->model()->index(Zeile, Spalte));
        QTest::keyClick(G, Qt::Key_F2);
        QWidget* Zelle = QApplication::focusWidget();
        ASSERT_NE(Zelle, G);
        QTest::keyClick(Zelle, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Zelle, QStringLiteral("Umbenannt"));
        QTest::keyClick(Zelle, Qt::Key_Return);
        QApplication::processEvents();
        // Return closes the cell and passes the text to the field, but the row stays in edit
        // state. The save comes from the move that follows, and the two rounds differ in that move
        // alone.
        ASSERT_EQ(S.tblOCJ.State(), dsEdit);
        if (Weg == TWeg::ZeileImGitter)
            QTest::keyClick(G, Zeile == 0 ? Qt::Key_Down : Qt::Key_Up);
        else
            QTest::mouseClick(P.grdOCZ->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        QApplication::processEvents();
        ASSERT_EQ(S.tblOCJ.State(), dsBrowse);
        // The new name must be in the table before closing. Without that, getting "Wahl" back at
        // the end would prove nothing.
        ASSERT_EQ(Name60(), QStringLiteral("Umbenannt"));
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Bearbeitung abbrechen."));
        EXPECT_TRUE(E.CloseForm());
        EXPECT_EQ(MsgTexts().size(), 1);
        EXPECT_EQ(Name60(), QStringLiteral("Wahl"));
        Form.reset();
        TestResponder().Reset();
    }
}

// The assignment's jumbo list shows the jumbo of the current row, also when
// the row changes and after the list was closed with Esc; a jumbo chosen
// with the keys goes into the row with its code and symbol.
TEST_F(VezIruduTest, TheJumboListShowsTheRowsJumboAndAChoiceWritesThatJumbo)
{
    GruppeMitAuswahl();
    // Adds an assignment with a different jumbo, 201, so moving between rows really has to change
    // what the list shows. Finding 5 keeps it apart from the seeded findings 0 to 2.
    Anhaengen(Daruze, QStringLiteral("GZSOCZ.DB"), {{"OCREF", 61}, {"AllowedOn", 5}, {"Jumbo", 201}, {"JumboPlanung", "X"}});
    TfrmSymbole& E = Editor();
    E.show();
    ASSERT_TRUE(E.SeiteZeigen(ksVezIrudu));
    QApplication::processEvents();
    TKatalogSitzung& S = *E.S;
    QComboBox* Liste = (*E.Uebersetzung).luOczJumbo;
    ASSERT_TRUE(S.tblOCG.Locate(Counter, 50, 0));
    struct Fall {
        int Auswahl, Befund, Jumbo;
    };
    // The sequence goes from 101 to 201 and back to 101. The last step shows that the list follows
    // the row again and does not stay on the value it showed before.
    for (const Fall& F : {Fall{60, 0, 101}, Fall{61, 5, 201}, Fall{61, 0, 101}}) {
        SCOPED_TRACE(F.Jumbo);
        ASSERT_TRUE(S.tblOCJ.Locate(Counter, F.Auswahl, 0));
        ASSERT_TRUE(S.tblOCZ.Locate(QStringLiteral("AllowedOn"), F.Befund, 0));
        EXPECT_EQ(Liste->currentData(), QVariant(F.Jumbo));
    }
    // Opened and left with Esc, the list shows the row's jumbo again.
    Liste->setFocus();
    Liste->showPopup();
    QApplication::processEvents();
    // The arrow key moves the highlight in the open list before Esc closes it, so there is a
    // choice to throw away. The list and the row must both be at 101 afterwards.
    QTest::keyClick(Liste->view(), Qt::Key_Down);
    QTest::keyClick(Liste->view(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(Liste->currentData(), QVariant(101));
    EXPECT_EQ(S.tblOCZ.FieldByName(QStringLiteral("Jumbo")).AsInteger(), 101);

    // A jumbo chosen by the arrow key: the row takes its number, its code
    // and its symbol, as the jumbo table has them.
    const int Neu = Liste->itemData(Liste->currentIndex() + 1).toInt();
    ASSERT_NE(Neu, 101);
    QTest::keyClick(Liste, Qt::Key_Down);
    const auto Jumbo = Zeilen(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMBO.DB"), QStringLiteral("Counter = %1").arg(Neu));
    ASSERT_EQ(Jumbo.size(), 1u);
    EXPECT_EQ(S.tblOCZ.FieldByName(QStringLiteral("Jumbo")).AsInteger(), Neu);
    EXPECT_EQ(S.tblOCZ.FieldByName(QStringLiteral("JumboPlanung")).AsString(), Jumbo.front().value(QStringLiteral("Planung")).toString());
    EXPECT_EQ(S.tblOCZ.FieldByName(QStringLiteral("JumSym")).AsInteger(), Jumbo.front().value(QStringLiteral("JumSym")).toInt());
    EXPECT_EQ(Liste->currentData(), QVariant(Neu));
    if (S.tblJumSym.State() != dsBrowse)
        S.tblJumSym.Cancel();
    E.hide();
}

TEST_F(VezIruduTest, AnAssignmentOfAMissingJumboSaysSo)
{
    // The reference 777777 belongs to no jumbo. The row is written before the editor opens and
    // hangs on choice 1 of group 1, to which the views are moved below.
    Anhaengen(Daruze, QStringLiteral("GZSOCZ.DB"), {{"OCREF", 1}, {"AllowedOn", 9}, {"Jumbo", 777777}});
    TfrmSymbole& E = Editor();
    ASSERT_TRUE(E.S->tblOCG.Locate(Counter, 1, 0));
    ASSERT_TRUE(E.S->tblOCJ.Locate(Counter, 1, 0));
    ASSERT_TRUE(E.S->tblOCZ.Locate(QStringLiteral("Jumbo"), 777777, 0));
    EXPECT_EQ(E.S->tblOCZ.FieldByName(QStringLiteral("Bezeichnung")).AsString(), S_("Jumbo nicht gefunden !"));
}

TEST_F(VezIruduTest, HidingAChoiceForEveryCustomerRefreshesThePlanScreensView)
{
    TfrmSymbole& E = Editor();
    // This is a second view on the choices, the one the plan screens use, separate from the
    // editor's tblOCJ. With its filter on, a hidden choice drops out of its RecordCount.
    TTable& Plan = E.S->Modul.tblOCJ;
    if (!Plan.Active())
        Plan.Open();
    Plan.SetFiltered(true);
    const int Vorher = Plan.RecordCount();
    ASSERT_TRUE(E.S->tblOCG.Locate(Counter, 1, 0));
    ASSERT_TRUE(E.S->tblOCJ.Locate(Counter, 1, 0));
    // The handler switches the flag itself: the first call takes it from 0 to 1 and the plan view
    // loses a row, the second takes it back and the row returns. The test thus leaves the data as
    // it found it.
    V().grdOCJFieldChanged(QStringLiteral("AlleAusblenden"));
    EXPECT_EQ(E.S->tblOCJ.FieldByName(QStringLiteral("AlleAusblenden")).AsInteger(), 1);
    EXPECT_EQ(Plan.RecordCount(), Vorher - 1);
    V().grdOCJFieldChanged(QStringLiteral("AlleAusblenden"));
    EXPECT_EQ(Plan.RecordCount(), Vorher);
}

TEST_F(VezIruduTest, PicturesAreScaledAndStoredAsPlainBitmaps)
{
    TfrmSymbole& E = Editor();
    TUebersetzungSeiten& P = *E.Uebersetzung;
    const QString Ordner = Settings.DatenPfad;
    QStringList Vorschlaege;
    QString Naechste;
    // Takes the place of the file dialog. It notes the file name the page proposes and returns the
    // path then in Naechste, which is captured by reference so that one function serves both
    // pictures.
    P.DateiWaehlen = [&](const TOpenFileRequest& R) -> std::optional<QString> {
        Vorschlaege << R.FileName;
        return Naechste;
    };
    ASSERT_TRUE(E.S->tblOCG.Locate(Counter, 1, 0));
    Naechste = BildDatei(Ordner, QStringLiteral("gruppe.bmp"), 100, 80);
    P.imgOCGDblClick();
    EXPECT_EQ(E.S->tblOCG.State(), dsEdit);
    E.S->tblOCG.Post();
    {
        const QByteArray Bytes = E.S->tblOCG.FieldByName(QStringLiteral("Symbol")).Value().toByteArray();
        EXPECT_TRUE(Bytes.startsWith("BM"));
        // The group picture is brought to exactly 44 by 44, although the file is 100 by 80; its
        // proportions are not kept.
        EXPECT_EQ(DecodeGraphic(Bytes, QString()).Image().size(), QSize(44, 44));
    }
    ASSERT_TRUE(E.S->tblRV.Locate(QStringLiteral("Nummer"), QStringLiteral("2.1"), 0)
                || E.S->tblRV.Locate(QStringLiteral("Nummer"), QStringLiteral("1.1"), 0));
    E.S->tblRV.Edit();
    // The number is changed but not posted. The proposal 210r.bmp must come from the value now in
    // the field, not from the stored one.
    E.S->tblRV.FieldByName(QStringLiteral("Nummer")).SetAsString(QStringLiteral("2.10"));
    Naechste = BildDatei(Ordner, QStringLiteral("210r.bmp"), 90, 60);
    P.DBImage4DblClick(QLatin1Char('r'));
    EXPECT_EQ(Vorschlaege.last(), QStringLiteral("210r.bmp"));
    const QByteArray Bytes = E.S->tblRV.FieldByName(QStringLiteral("RVBild")).Value().toByteArray();
    // The standard-care picture goes from 90 by 60 to 30 by 20, a third of each side, and is read
    // from the field while the row is still being edited.
    EXPECT_EQ(DecodeGraphic(Bytes, QString()).Image().size(), QSize(30, 20));
    E.S->tblRV.Cancel();
    E.S->tblJumSym.Cancel();
}

TEST_F(VezIruduTest, ADuplicateFindingNumberIsReportedAndTheEditStaysOpen)
{
    TfrmSymbole& E = Editor();
    TTable& R = E.S->tblRV;
    R.Append();
    R.FieldByName(QStringLiteral("Nummer")).SetAsString(QStringLiteral("1.1"));
    // The fields ending in b and r treat typed codes in opposite ways: b fields store small
    // letters, KW becoming kw, and r fields store capitals, km becoming KM.
    R.FieldByName(QStringLiteral("11b")).SetText(QStringLiteral("KW"));
    R.FieldByName(QStringLiteral("11r")).SetText(QStringLiteral("km"));
    EXPECT_EQ(R.FieldByName(QStringLiteral("11b")).AsString(), QStringLiteral("kw"));
    EXPECT_EQ(R.FieldByName(QStringLiteral("11r")).AsString(), QStringLiteral("KM"));
    EXPECT_EQ(E.S->tblJumSym.State(), dsEdit);
    // The user is told by the message and the beep checked below, while EAbort stops the Post. The
    // row stays in insert state, so the number can be corrected without typing the rest again, as
    // the second Post shows.
    EXPECT_THROW(R.Post(), EAbort);
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(MsgTexts(), QStringList{S_("Die Nummer >1.1< ist bereits vorhanden !")});
    EXPECT_EQ(R.State(), dsInsert);
    R.FieldByName(QStringLiteral("Nummer")).SetAsString(QStringLiteral("9.9"));
    R.Post();
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSRV.DB"), QStringLiteral("Nummer = '9.9'")), 1);
    E.S->tblJumSym.Cancel();
}

// ---------------------------------------------------------------------------
// Pictures for review

TEST_F(ImportExportTest, PicturesOfTheImportExportAndVezIruduPages)
{
    for (const auto& [Seite, Name] : {std::pair{int(ksImportExport), "TfrmSymbole_ImportExport"},
                                      std::pair{int(ksVezIrudu), "TfrmSymbole_VezIrudu"},
                                      std::pair{int(ksRegelversorgung), "TfrmSymbole_Regelversorgung"}}) {
        TfrmSymbole& E = Editor();
        RenderCheck::Pin(E);
        // Putting each page on symbol 10 gives the pictures the same contents from run to run. The
        // size check then catches a change of the window's layout.
        ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, 10, 0));
        E.show();
        ASSERT_TRUE(E.SeiteZeigen(Seite));
        QApplication::processEvents();
        const QImage Bild = RenderCheck::Render(E);
        EXPECT_EQ(Bild.size(), QSize(792, 726));
        const QString Pfad = RenderCheck::SaveForReview(Bild, QLatin1String(Name));
        EXPECT_TRUE(QFileInfo::exists(Pfad)) << Pfad.toStdString();
        std::cout << Pfad.toStdString() << "\n";
        E.hide();
        Form.reset();
    }
}
