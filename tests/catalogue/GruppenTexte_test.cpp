/*
 * Checks the rules that the catalogue's pages attach to their tables: numbering of new rows,
 * calculated names, hidden entries, language tables and the searches for services and materials.
 * Starting rows are written straight into the tables, then Oeffnen() builds the session with the
 * two rule objects R and M and opens it. The tests act through Append, Edit and Post or through
 * the handlers of R and M, and compare fields, stored rows, recorded messages and Settings. The
 * patient language in Settings is shared between tests, so it is set before and put back after
 * each one. Callbacks that move the article cursor and return a modal result take the place of the
 * search windows.
 */
#include "catalogue/Ausblendlisten.h"
#include "catalogue/GruppenTexte.h"

#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TTable.h"
#include "platform/os/Exception.h"
#include "tests/catalogue/KatalogFixture.h"
#include "tests/programsupport/SchemaTables.h"
#include "tests/support/MsgScript.h"

namespace {

const QString Counter = QStringLiteral("Counter");
// The tests keep articles, groups, symbols, material groups, material assignments and hidden
// entries under this database name.
const QString V = QStringLiteral("VozevaRaved");
// Findings, texts, excluded services and the rules between groups are kept under this one. A row
// written under the wrong name would not be seen by the session.
const QString D = QStringLiteral("Daruze");

}  // namespace

// The page rules on a session over tables the engine built from the schema.
class SeitenRegelnTest : public KatalogTest {
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        // Each entry is a language and its character set; the position in the list is the item
        // number. "Türkisch=162" is therefore item 2 with character set 162.
        Settings.PatientLanguages = QStringList{QStringLiteral("Deutsch=0"), QStringLiteral("Englisch=0"),
                                                QStringLiteral("Türkisch=162")};
        // Tests start on item 0, the default language, with no prefix and so with the default text
        // table.
        Settings.PatientLanguage = 0;
        Settings.PatientLanguagePrefix.clear();
        Settings.PatientLanguageCharset = 0;
    }
    void TearDown() override
    {
        // R and M were built on the session and are destroyed before the base class clears up, so
        // neither outlives what it refers to.
        R.reset();
        M.reset();
        // Settings outlives the test, so the language list and the chosen item are put back to
        // unset here; a later test would otherwise inherit them.
        Settings.PatientLanguages.reset();
        Settings.PatientLanguage = -1;
        Settings.PatientLanguagePrefix.clear();
        KatalogTest::TearDown();
    }
    // The session with the page rules, opened.
    TestSitzung& Oeffnen()
    {
        // The steps build on each other: the session needs the module, and both rule objects need
        // the session. They exist before the tables open, and M opens its own part after the
        // session's.
        CreateModule();
        S = std::make_unique<TestSitzung>(*Gzs);
        R = std::make_unique<TGruppenTexte>(*S);
        M = std::make_unique<TMaterialVorgaben>(*S);
        S->Oeffnen();
        M->Oeffnen();
        return *S;
    }
    // Writes a text row past the session and its rules. GruppenText 0 makes it a detail text, 1 a
    // group text; both kinds live in the same table and share its numbers.
    static void Text(const QString& Tabelle, int Nummer, int GruppenText = 0)
    {
        Zeile(D, Tabelle, {{"Counter", Nummer}, {"Bezeichnung", QStringLiteral("Text %1").arg(Nummer)},
                           {"GruppenText", GruppenText}});
    }
    // Counts the entries that hide one record from one customer. Datei tells which table the
    // record number belongs to: the tests use 1 for groups and 2 for symbols.
    int Hiderows(const QString& Kunde, int Datei, int Nummer)
    {
        return Anzahl(V, QStringLiteral("GZSAUSBLEND.DB"),
                      QStringLiteral("Datei = %1 and Datensatz = %2 and Kunde = '%3'").arg(Datei).arg(Nummer).arg(Kunde));
    }

    std::unique_ptr<TGruppenTexte> R;
    std::unique_ptr<TMaterialVorgaben> M;
};

TEST_F(SeitenRegelnTest, TheFirstRowOfEveryPageIsNumberedOne)
{
    TestSitzung& S = Oeffnen();
    // Remembered list that a new material group takes over as its MatListe, checked further down.
    S.LetzteLeistungsListe = 3;
    struct Fall {
        const char* Name;
        // A reference, so the loop works on the session's own tables.
        TTable& Tabelle;
    };
    for (const Fall& F : {Fall{"group", S.tblGruppe}, Fall{"finding", S.tblBefund}, Fall{"detail text", S.tblTexte},
                          Fall{"group text", S.tblGruTexte}, Fall{"material group", S.tblMatGru}}) {
        SCOPED_TRACE(F.Name);
        F.Tabelle.Append();
        EXPECT_EQ(F.Tabelle.FieldByName(Counter).AsInteger(), 1);
        // Nothing may be stored here: detail texts and group texts are two views on one table, and
        // a posted detail text would make the first group text number 2.
        F.Tabelle.Cancel();
    }
    S.tblGruppe.Append();
    // The first group gets position 100, not 1 as its number does.
    EXPECT_EQ(S.tblGruppe.FieldByName("Position").AsInteger(), 100);
    S.tblGruppe.Cancel();
    S.tblGruTexte.Append();
    // The view marks its new rows as group texts by itself; with 0 the row would belong to the
    // detail texts.
    EXPECT_EQ(S.tblGruTexte.FieldByName("GruppenText").AsInteger(), 1);
    S.tblGruTexte.Cancel();
    S.tblMatGru.Append();
    EXPECT_EQ(S.tblMatGru.FieldByName("MatListe").AsInteger(), 3);
    for (const char* Feld : {"MatGruppe", "KoTr", "MengeJe"})
        EXPECT_EQ(S.tblMatGru.FieldByName(Feld).AsInteger(), 0) << Feld;
    S.tblMatGru.Cancel();
}

TEST_F(SeitenRegelnTest, RowsAfterOthersTakeTheHighestNumberPlusOne)
{
    Zeile(D, "GZSBEFUND.DB", {{"Counter", 7}, {"Planung", "K"}});
    Zeile(V, "GZSGRUPPE.DB", {{"Counter", 15}, {"Position", 1}});
    Zeile(V, "GZSMATGRU.DB", {{"Counter", 4}});
    TestSitzung& S = Oeffnen();
    // One above the highest number present: 7 gives 8, 15 gives 16 and 4 gives 5. The single row
    // in each table does not have number 1, so counting rows would give 2 and fail.
    for (const auto& [Tabelle, Erwartet] : {std::pair<TTable*, int>{&S.tblBefund, 8}, {&S.tblGruppe, 16},
                                            {&S.tblMatGru, 5}}) {
        SCOPED_TRACE(Tabelle->Name.toStdString());
        Tabelle->Append();
        EXPECT_EQ(Tabelle->FieldByName(Counter).AsInteger(), Erwartet);
        Tabelle->Cancel();
    }
}

// The numbering of the texts used to follow the default table alone, so a
// new text of a language table took a number that table already held and
// its post failed with a key violation.
TEST_F(SeitenRegelnTest, ANewTextOfALanguageTableTakesANumberFreeInBothTables)
{
    // The prefix L1 belongs to language item 1, chosen below.
    CreateSchemaTable(Dbs->Daruze, QStringLiteral("L1gzsTexte.db"));
    for (int i : {1, 2})
        Text("GZSTexte.db", i);
    // The language table reaches 3, the default table 2. The new number has to be above both,
    // hence 4; going by the default table alone would give 3, which is taken here.
    for (int i : {1, 2, 3})
        Text("L1gzsTexte.db", i);
    TestSitzung& S = Oeffnen();
    ASSERT_TRUE(R->cbPatLangChange(1, QStringLiteral("Englisch")));
    S.tblTexte.Append();
    S.tblTexte.FieldByName("Bezeichnung").SetAsString("neu");
    ASSERT_NO_THROW(S.tblTexte.Post());
    EXPECT_EQ(S.tblTexte.FieldByName(Counter).AsInteger(), 4);
    // A text another station posted meanwhile under the same number: the
    // post takes the next one.
    S.tblTexte.Append();
    EXPECT_EQ(S.tblTexte.FieldByName(Counter).AsInteger(), 5);
    // Written directly into the table after Append() has already shown 5, as another station would
    // do it. The post then finds 5 taken and moves on to 6.
    Text("L1gzsTexte.db", 5);
    ASSERT_NO_THROW(S.tblTexte.Post());
    EXPECT_EQ(S.tblTexte.FieldByName(Counter).AsInteger(), 6);
    EXPECT_EQ(GzsTest::Rows(D, "L1gzsTexte.db", "Counter"), QStringList({"1", "2", "3", "4", "5", "6"}));
    // The default table's texts keep their numbers; a new one there is
    // numbered above the default table's highest.
    ASSERT_TRUE(R->cbPatLangChange(0, QStringLiteral("Deutsch")));
    EXPECT_EQ(GzsTest::Rows(D, "GZSTexte.db", "Counter"), QStringList({"1", "2"}));
    // The new number is 3 although the language table has reached 6: on the default language that
    // table does not count. The new row is a group text, yet it continues the numbering of the
    // detail texts 1 and 2.
    S.tblGruTexte.Append();
    S.tblGruTexte.Post();
    EXPECT_EQ(S.tblGruTexte.FieldByName(Counter).AsInteger(), 3);
}

TEST_F(SeitenRegelnTest, TheLanguageItemChoosesItsTableAndAMissingOneFallsBack)
{
    // Only language 1 gets a table of its own; the missing one of language 2 is what the last part
    // of the test needs.
    CreateSchemaTable(Dbs->Daruze, QStringLiteral("L1gzsTexte.db"));
    Text("GZSTexte.db", 2);
    Text("GZSTexte.db", 5, 1);
    Text("L1gzsTexte.db", 2);
    Text("L1gzsTexte.db", 5, 1);
    TestSitzung& S = Oeffnen();
    // Puts the detail view on text 2, which exists in both tables, so that a change of table can
    // be seen to keep the place.
    S.tblTexte.Locate(Counter, 2, 0);
    struct Fall {
        int Item;
        const char* Name;
        const char* Tabelle;
        int Zeichensatz;
    };
    // The steps go to the language table, back to the default, and then to item 10, which is not
    // in the language list. That item uses the default table, reports success and shows no
    // message.
    for (const Fall& F : {Fall{1, "Englisch", "L1gzsTexte.db", 0}, Fall{0, "Deutsch", "gzsTexte.db", 0},
                          Fall{10, "Polnisch", "gzsTexte.db", 0}}) {
        SCOPED_TRACE(F.Item);
        EXPECT_TRUE(R->cbPatLangChange(F.Item, QLatin1String(F.Name)));
        EXPECT_EQ(S.tblTexte.TableName(), QLatin1String(F.Tabelle));
        EXPECT_EQ(S.tblGruTexte.TableName(), QLatin1String(F.Tabelle));
        EXPECT_EQ(S.tblTexte.FieldByName(Counter).AsInteger(), 2) << "the view stays on its text";
        EXPECT_EQ(S.tblGruTexte.FieldByName(Counter).AsInteger(), 5);
        EXPECT_EQ(Settings.PatientLanguageCharset, F.Zeichensatz);
    }
    // The choice itself is remembered even though item 10 reads its texts from the default table.
    EXPECT_EQ(Settings.PatientLanguage, 10);
    EXPECT_EQ(SprachPrefix(9), QStringLiteral("L9"));

    // No table for the second language: the message, and both views on the default table.
    EXPECT_FALSE(R->cbPatLangChange(2, QStringLiteral("Türkisch")));
    // The only message of the test, so the three changes before it were silent.
    EXPECT_EQ(MsgTexts(), QStringList({"Die Patienteninfotext-Datei:\rL2gzsTexte.db\rist nicht vorhanden !"}));
    ExpectBeep(TBeepKind::Warning);
    // The character set follows the chosen language although the texts now come from the default
    // table.
    EXPECT_EQ(Settings.PatientLanguageCharset, 162);
    // The casts give the braced list one element type.
    for (TTable* T : {static_cast<TTable*>(&S.tblTexte), static_cast<TTable*>(&S.tblGruTexte)}) {
        EXPECT_EQ(T->TableName(), QStringLiteral("gzsTexte.db"));
        EXPECT_TRUE(T->Active());
    }
}

TEST_F(SeitenRegelnTest, ExcludedServicesTakeTheListOfTheLastSearchAndShowTheirNames)
{
    Zeile(V, "ARTIKEL.DB", {{"Liste", 2}, {"Nummer", "0120"}, {"Bezeichnung", "Krone"}, {"Zusatz", "Voll"}});
    TestSitzung& S = Oeffnen();
    // Typed without a search: the list the editor last used.
    S.LetzteLeistungsListe = 4;
    S.tblArtNot.Append();
    S.tblArtNot.FieldByName("Nummer").SetAsString("b099");
    // The handler turns the typed "b099" into "B099" and fills in the list; posting is left to the
    // caller. That no such service exists does not prevent the post, it just shows in the
    // calculated name.
    R->cbArtNotNummerAfterUpdateField();
    EXPECT_EQ(S.tblArtNot.FieldByName("Liste").AsInteger(), 4);
    EXPECT_EQ(S.tblArtNot.FieldByName("Nummer").AsString(), QStringLiteral("B099"));
    S.tblArtNot.Post();
    EXPECT_EQ(S.tblArtNot.FieldByName("Bezeichnung").AsString(), LeistungNichtGefunden);

    // Chosen in the search: its list and number, and the list is remembered.
    int GesuchteListe = -1;
    // Stands in for the search window: it notes the list the search was opened with, puts the
    // article cursor on the chosen service and reports OK. The handler takes list and number from
    // that cursor.
    S.ArtikelSuche = [&](TTable& Artikel, int Liste) {
        GesuchteListe = Liste;
        Artikel.Locate("Liste;Nummer", QVariantList{2, "0120"}, 0);
        return int(mrOk);
    };
    S.tblArtNot.Append();
    R->cbArtNotNummerCustomDlg();
    S.tblArtNot.Post();
    // A new row has no list of its own, and the last one used (4) holds no
    // service: the search opens on the list that holds some.
    EXPECT_EQ(GesuchteListe, 2);
    // The search replaced the remembered 4 with the list of the chosen service.
    EXPECT_EQ(S.LetzteLeistungsListe, 2);
    // The addition comes before the name: Zusatz "Voll" and Bezeichnung "Krone" give "Voll Krone".
    EXPECT_EQ(S.tblArtNot.FieldByName("Bezeichnung").AsString(), QStringLiteral("Voll Krone"));
    EXPECT_EQ(GzsTest::Rows(D, "GZSARTNOT.DB", "Liste;Nummer", "Liste;Nummer"), QStringList({"2|0120", "4|B099"}));

    // With the articles closed no name can be looked up. The refresh calculates the column again,
    // which then says so instead of keeping the old name.
    S.tblArtikel.Close();
    S.tblArtNot.Refresh();
    EXPECT_EQ(S.tblArtNot.FieldByName("Bezeichnung").AsString(), LeistungsDateiGeschlossen);
}

TEST_F(SeitenRegelnTest, FindingsShowTheirGroupAndPutTheSymbolIntoEdit)
{
    Zeile(V, "GZSGRUPPE.DB", {{"Counter", 15}, {"Position", 1}, {"Beschreibung", "Befunde"}});
    Zeile(V, "GZSJUMSYM.DB", {{"Counter", 1000}, {"Gruppe", 15}, {"Planung", "K"}});
    TestSitzung& S = Oeffnen();
    S.tblBefund.Append();
    // Starting a new finding is enough to put the current symbol into edit, before any field is
    // filled.
    EXPECT_EQ(S.tblJumSym.State(), dsEdit);
    R->lcbGruppeCloseUp(15);
    S.tblBefund.FieldByName("Planung").SetAsString("X");
    S.tblBefund.Post();
    // The shown name comes from the group's Beschreibung, the one text the group row was given.
    EXPECT_EQ(S.tblBefund.FieldByName("GruppeAnzeige").AsString(), QStringLiteral("Befunde"));
    EXPECT_EQ(GzsTest::Rows(D, "GZSBEFUND.DB", "Counter;Gruppe;Planung"), QStringList({"1|15|X"}));
}

TEST_F(SeitenRegelnTest, ASecondIdenticalRuleIsRefusedAndASpanPutsTheGroupIntoEdit)
{
    Zeile(V, "GZSGRUPPE.DB", {{"Counter", 3}, {"Position", 1}});
    TestSitzung& S = Oeffnen();
    // Both passes add a rule for the same group with the same flags, so the second is identical to
    // the first. Should the second post go through, the loop itself would not notice; the message
    // and the row count below would.
    for (int i = 0; i < 2; ++i) {
        S.tblGrNot.Append();
        try {
            S.tblGrNot.Post();
        } catch (const EAbort&) {
            EXPECT_EQ(i, 1) << "only the second rule is refused";
        }
        // Takes the group out of edit, so that the dsEdit checked at the end can come from the new
        // span alone.
        S.tblGruppe.Cancel();
    }
    EXPECT_EQ(MsgTexts(), QStringList({"Eintrag ist bereits vorhanden !"}));
    EXPECT_EQ(GzsTest::Rows(D, "GZSGRNOT.DB", "Gruppe;GruppeNot;Flag;NotFlag", "Gruppe"), QStringList({"3|3|0|0"}));
    // The refused rule is not left behind as an unfinished row.
    EXPECT_EQ(S.tblGrNot.State(), dsBrowse);

    S.tblSpanne.Append();
    EXPECT_EQ(S.tblGruppe.State(), dsEdit);
    // The span takes the number of the group the cursor stands on.
    EXPECT_EQ(S.tblSpanne.FieldByName("Gruppe").AsInteger(), 3);
}

TEST_F(SeitenRegelnTest, TwoTicksOnAGroupsHideColumnLeaveNoRow)
{
    Zeile(V, "GZSGRUPPE.DB", {{"Counter", 5}, {"Position", 1}});
    // Same table and record number as the group under test but for another customer; the fixture's
    // customer is K1. This row has to survive all the clicks below.
    Zeile(V, "GZSAUSBLEND.DB", {{"Kunde", "K2"}, {"Datei", 1}, {"Datensatz", 5}});
    TestSitzung& S = Oeffnen();
    // Another customer's row does not show.
    EXPECT_EQ(S.tblGruppe.FieldByName("Ausblenden").AsInteger(), 0);
    R->wwDBGrid3FieldChanged("Ausblenden");
    EXPECT_EQ(Hiderows("K1", 1, 5), 1);
    EXPECT_EQ(S.tblGruppe.FieldByName("Ausblenden").AsInteger(), 1);
    // The second tick deletes the row written by the first instead of storing a cleared flag.
    R->wwDBGrid3FieldChanged("Ausblenden");
    EXPECT_EQ(Hiderows("K1", 1, 5), 0);
    EXPECT_EQ(S.tblGruppe.FieldByName("Ausblenden").AsInteger(), 0);
    EXPECT_EQ(Hiderows("K2", 1, 5), 1);

    // Calculating the flags is no click.
    R->GruppeRechnet = true;
    R->wwDBGrid3FieldChanged("Ausblenden");
    R->GruppeRechnet = false;
    EXPECT_EQ(Hiderows("K1", 1, 5), 0);

    // Without a booking's customer nothing is written.
    S.TestKunde.clear();
    R->wwDBGrid3FieldChanged("Ausblenden");
    EXPECT_EQ(Anzahl(V, "GZSAUSBLEND.DB"), 1);
    EXPECT_EQ(MsgTexts(), QStringList{OhneKundeKeinAusblenden});
}

TEST_F(SeitenRegelnTest, TheSymbolsHideBoxWritesOnTickAndDeletesOnClear)
{
    Zeile(V, "GZSJUMSYM.DB", {{"Counter", 1000}, {"Gruppe", 1}, {"Planung", "K"}});
    Oeffnen();
    // The repeated values matter: a second tick must not add a second row, and a second clearing
    // must cope with the row already being gone.
    for (bool Haken : {true, true, false, false, true}) {
        SCOPED_TRACE(Haken);
        M->chbAusblendenClick(Haken);
        EXPECT_EQ(Hiderows("K1", 2, 1000), Haken ? 1 : 0);
        EXPECT_EQ(S->SymbolAusgeblendet, Haken);
    }
}

// The rows cover the three cases of a reference: filled and found, filled but pointing to nothing,
// and empty. Each case has its own text, so a user can tell a broken assignment from an unfinished
// one.
TEST_F(SeitenRegelnTest, MaterialGroupsAndAssignmentsNameWhatTheyReferTo)
{
    Zeile(V, "ARTIKEL.DB", {{"Liste", 1}, {"Nummer", "M1"}, {"Bezeichnung", "Gold"}, {"Zusatz", "Bio"}});
    Zeile(V, "GZSGRUPPE.DB", {{"Counter", 2}, {"Position", 1}, {"Bezeichnung", "Kronen"}});
    Zeile(V, "GZSJUMSYM.DB", {{"Counter", 1000}, {"Gruppe", 2}, {"Bezeichnung", "Vollkrone"}});
    Zeile(V, "GZSMATGRU.DB", {{"Counter", 1}, {"MatListe", 1}, {"MatNummer", "M1"}, {"Bezeichnung", "Legierung"}});
    // M9 is not among the articles, which gives "Material nicht gefunden!"; the third row has no
    // number and gives "Material noch zuordnen!".
    Zeile(V, "GZSMATGRU.DB", {{"Counter", 2}, {"MatListe", 1}, {"MatNummer", "M9"}, {"MatGruppe", 1}});
    Zeile(V, "GZSMATGRU.DB", {{"Counter", 3}, {"MatGruppe", 2}});
    // Without a symbol the assignment applies to all symbols of group 2. The other rows point to a
    // missing material group, then to a missing group and symbol, and the last has no group at
    // all.
    Zeile(V, "GZSMATVOR.DB", {{"Gruppe", 2}, {"MatGruppe", 1}});
    Zeile(V, "GZSMATVOR.DB", {{"Gruppe", 2}, {"JumSym", 1000}, {"MatGruppe", 9}});
    Zeile(V, "GZSMATVOR.DB", {{"Gruppe", 8}, {"JumSym", 1001}});
    Zeile(V, "GZSMATVOR.DB", {{"JumSym", 1000}});
    TestSitzung& S = Oeffnen();
    // Orders the rows by number so that they match the expected list.
    S.tblMatGru.SetIndexFieldNames(Counter);
    QStringList Material;
    for (S.tblMatGru.First(); !S.tblMatGru.Eof(); S.tblMatGru.Next())
        Material << S.tblMatGru.FieldByName("MatBezeichnung").AsString();
    EXPECT_EQ(Material, QStringList({"Bio Gold", "Material nicht gefunden!", "Material noch zuordnen!"}));
    QStringList Vorgaben;
    for (S.tblMatVor.First(); !S.tblMatVor.Eof(); S.tblMatVor.Next())
        Vorgaben << S.tblMatVor.FieldByName("GruppeBez").AsString() + " | " + S.tblMatVor.FieldByName("JumSymBez").AsString()
                        + " | " + S.tblMatVor.FieldByName("MatGruppeBez").AsString();
    // The view's order: Kunde;Gruppe;JumSym;...; an empty group first.
    EXPECT_EQ(Vorgaben, QStringList({"Jumbo-Gruppe noch zuordnen! | Vollkrone | Mat.-Gruppe noch zuordnen!",
                                     "Kronen | Alle Jumbos dieser Gruppe | Legierung",
                                     "Kronen | Vollkrone | Mat.-Gruppe nicht gefunden!",
                                     "Jumbo-Gruppe nicht gefunden! | Jumbo-Symbol nicht gefunden! | Mat.-Gruppe noch zuordnen!"}));
    S.tblArtikel.Close();
    S.tblMatGru.Refresh();
    EXPECT_EQ(S.tblMatGru.FieldByName("MatBezeichnung").AsString(), QStringLiteral("Material-Datei geschlossen !"));
}

TEST_F(SeitenRegelnTest, TheMaterialSearchFollowsTheKindOfTheGroup)
{
    // Kinds 2 and 3 share a filter, and values outside 0 to 3 fall back to 7.
    for (const auto& [Art, Filter] : {std::pair{0, 8}, {1, 9}, {2, 10}, {3, 10}, {4, 7}, {-1, 7}}) {
        SCOPED_TRACE(Art);
        EXPECT_EQ(MaterialFilter(Art), Filter);
    }
    Zeile(V, "ARTIKEL.DB", {{"Liste", 5}, {"Nummer", "Z7"}, {"Bezeichnung", "Zahn"}});
    // MatGruppe 1 leads to filter 9, and MatListe 3 is the list the search opens on, so the first
    // search is expected as {3, 9}.
    Zeile(V, "GZSMATGRU.DB", {{"Counter", 1}, {"MatGruppe", 1}, {"MatListe", 3}});
    TestSitzung& S = Oeffnen();
    QList<std::pair<int, int>> Suchen;
    // Captured by reference, so changing it later makes the same search report a cancel.
    int Ergebnis = mrOk;
    M->MaterialSuche = [&](TTable& Artikel, int Liste, int Filter) {
        Suchen << std::pair{Liste, Filter};
        // The cursor moves even when the search is then cancelled, so the handler has to go by the
        // result and not by where the cursor stands.
        Artikel.Locate("Liste;Nummer", QVariantList{5, "Z7"}, 0);
        return Ergebnis;
    };
    M->cbMaterialCustomDlg();
    EXPECT_EQ(Suchen, (QList<std::pair<int, int>>{{3, 9}}));
    // The handler left the row in edit with list 5 and number Z7; this post stores them.
    S.tblMatGru.Post();
    EXPECT_EQ(GzsTest::Rows(V, "GZSMATGRU.DB", "MatListe;MatNummer"), QStringList({"5|Z7"}));
    EXPECT_EQ(S.LetzteLeistungsListe, 5);

    // A typed number that is not in the articles opens the search; cancelled,
    // the row keeps the material it had.
    Ergebnis = mrCancel;
    S.tblMatGru.Edit();
    S.tblMatGru.FieldByName("MatNummer").SetAsString("XX");
    M->cbMaterialAfterUpdateField();
    ExpectBeep(TBeepKind::Warning);
    // The row gets back both number and list, not the typed XX.
    EXPECT_EQ(S.tblMatGru.FieldByName("MatNummer").AsString(), QStringLiteral("Z7"));
    EXPECT_EQ(S.tblMatGru.FieldByName("MatListe").AsInteger(), 5);
    EXPECT_EQ(Suchen.size(), 2);
    // A typed number that exists stays.
    S.tblMatGru.FieldByName("MatNummer").SetAsString("Z7");
    M->cbMaterialAfterUpdateField();
    EXPECT_EQ(S.tblMatGru.FieldByName("MatNummer").AsString(), QStringLiteral("Z7"));
    // Still two searches: a number found in the articles does not open another one.
    EXPECT_EQ(Suchen.size(), 2);
    // Choosing the quantity mode posts at once.
    S.tblMatGru.FieldByName("MengeJe").SetAsInteger(1);
    M->cbMengeJeCloseUp();
    // No Post() is called by the test here; the handler has already stored the row.
    EXPECT_EQ(S.tblMatGru.State(), dsBrowse);
    EXPECT_EQ(GzsTest::Rows(V, "GZSMATGRU.DB", "MengeJe"), QStringList({"1"}));
}

TEST_F(SeitenRegelnTest, TheQuantityPanelShowsTheEditsOfItsMode)
{
    // Mode 0 shows all eight fields of each kind, mode 1 one field per jaw and mode 2 a single
    // field without jaw labels.
    const TMengenPanel Zahn = MengenPanel(0), Kiefer = MengenPanel(1), Arbeit = MengenPanel(2);
    EXPECT_EQ(Zahn.Positionstext, QStringLiteral("1"));
    EXPECT_TRUE(Zahn.KieferLabels);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Zahn.OK[i] && Zahn.UK[i] && Zahn.Positionen[i]);
        EXPECT_EQ(Kiefer.OK[i], i == 0);
        EXPECT_EQ(Kiefer.UK[i], i == 0);
        // Holds for index 0 in either case; what is checked is that the positions after the first
        // are hidden.
        EXPECT_FALSE(Kiefer.Positionen[i] && i > 0);
        EXPECT_EQ(Arbeit.OK[i], i == 0);
        EXPECT_FALSE(Arbeit.UK[i]);
    }
    EXPECT_EQ(Kiefer.Positionstext, QStringLiteral("Menge"));
    EXPECT_TRUE(Kiefer.KieferLabels);
    EXPECT_EQ(Arbeit.Positionstext, QStringLiteral("Menge"));
    EXPECT_FALSE(Arbeit.KieferLabels);
}

TEST_F(SeitenRegelnTest, TheSymbolListOfAnAssignmentHoldsTheSymbolsOfItsGroupWhileOpen)
{
    Zeile(V, "GZSJUMSYM.DB", {{"Counter", 1000}, {"Gruppe", 1}});
    Zeile(V, "GZSJUMSYM.DB", {{"Counter", 1001}, {"Gruppe", 2}});
    Zeile(V, "GZSJUMSYM.DB", {{"Counter", 1002}, {"Gruppe", 2}});
    // The assignment refers to group 2, which holds two of the three symbols.
    Zeile(V, "GZSMATVOR.DB", {{"Gruppe", 2}});
    Oeffnen();
    M->luJumSymDropDown();
    EXPECT_EQ(M->tblJumSymListe.RecordCount(), 2);
    // Closing lifts the limit to the group again, so the list is back to the three symbols of both
    // groups.
    M->luJumSymCloseUp();
    EXPECT_EQ(M->tblJumSymListe.RecordCount(), 3);
}
