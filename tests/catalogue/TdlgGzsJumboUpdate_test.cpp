// The jumbo update window on a copy of the demonstration folder, with its
// factory catalogue changed through the engine where a case needs it.
#include "catalogue/TdlgGzsJumboUpdate.h"
#include "core/TExclusiveAccess.h"
#include "core/TSettings.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"
#include "tests/catalogue/UpdateFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"
#include "tests/support/ParadoxWriter.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>

namespace {
// The symbol table, which nearly every test reads or changes. Its keys are what jumbos and
// pictures refer to through JumSym.
const QString Sym = QStringLiteral("GZSJUMSYM.DB");
// The database name of the live catalogue. The factory catalogue is addressed through Werk()
// instead, so the first argument of a row helper decides which side is changed.
const QString Daruze = QStringLiteral("Daruze");
}  // namespace

// Gives the tests small, known differences between the factory catalogue at Werk() and the live
// one under Daruze. A test writes such rows, lets the update window find or copy them, and then
// compares the live tables by value, by count or by digest. Keys are the delicate part: a copied
// symbol may get another key than it had in the factory, so results are mostly looked up by
// description. Rows have to be written before the window searches for new symbols.
class JumboUpdateTest : public UpdateTest {
protected:
    // A new factory symbol with one jumbo, one laboratory and one practice
    // line, and a top-view picture of its own unless it refers elsewhere.
    void NeuesSymbol(int Counter, const QString& Name, int Gruppe, int Position, int Draufsicht = -1,
                     int Seite = -1, int Jumbo = 0, int ZeilenKey = 0)
    {
        // A negative Draufsicht or Seite makes the symbol refer to itself, so its own key goes
        // into the link field; any other value names the symbol whose pictures it uses.
        Zeile(Werk(), Sym,
              {{"Counter", Counter}, {"Beschreibung", Name}, {"Gruppe", Gruppe}, {"Position", Position},
               {"LinkDraufsicht", Draufsicht < 0 ? Counter : Draufsicht},
               {"LinkSymbol", Seite < 0 ? Counter : Seite}});
        // With Jumbo 0 the symbol stays without jumbo and lines. Otherwise the same ZeilenKey
        // serves both line tables, as each of them has keys of its own.
        if (Jumbo) {
            Zeile(Werk(), QStringLiteral("GZSJUMBO.DB"), {{"Counter", Jumbo}, {"JumSym", Counter}});
            Zeile(Werk(), QStringLiteral("GZSJUMZEIL.DB"), {{"Counter", ZeilenKey}, {"Jumbo", Jumbo}, {"KoTr", 0}});
            Zeile(Werk(), QStringLiteral("ZAGZSJUMZEIL.DB"), {{"Counter", ZeilenKey}, {"Jumbo", Jumbo}, {"KoTr", 0}});
        }
        // Only a symbol that refers to itself gets pictures: two top views, for teeth 11 and 41,
        // and below one side view. The counts of 2 and 1 in later tests come from here.
        if (Draufsicht < 0) {
            Zeile(Werk(), QStringLiteral("GZSSYMBOLE.DB"), {{"JumSym", Counter}, {"Zahn", 11}, {"Prio", 7}});
            Zeile(Werk(), QStringLiteral("GZSSYMBOLE.DB"), {{"JumSym", Counter}, {"Zahn", 41}, {"Prio", 7}});
        }
        if (Seite < 0)
            Zeile(Werk(), QStringLiteral("GZSSEISYM.DB"),
                  {{"JumSym", Counter}, {"Zahn", 11}, {"Ansicht", "S"}, {"Prio", 3}});
    }
    // Looks up by description, because the copy may have given the symbol a new key.
    int LiveKey(const QString& Name)
    {
        return Wert(Daruze, Sym, QStringLiteral("Beschreibung"), Name, QStringLiteral("Counter")).toInt();
    }
    // Adding an offset to this highest key gives one that no live symbol holds.
    int LiveSymbolKey() { return Hoechster(Daruze, Sym, QStringLiteral("Counter")); }
    // A symbol only the live catalogue has, so its key is taken live and free in the factory.
    int NurLive(int Counter)
    {
        // The position is spread by key, 8800 going to 500 and 8801 to 501, so two such symbols do
        // not claim one place in group 1.
        Zeile(Daruze, Sym, {{"Counter", Counter}, {"Beschreibung", QStringLiteral("Nur live %1").arg(Counter)},
                            {"Gruppe", 1}, {"Position", 500 + Counter % 100}});
        return Counter;
    }
};

TEST_F(JumboUpdateTest, FindsOnlyDescriptionsMissingLiveEachDuplicateOnItsOwn)
{
    // Starts from the untouched copy, where nothing may be reported; otherwise the entries found
    // later would prove little.
    auto F = Fenster();
    F->FindNewJumbos();
    EXPECT_TRUE(F->NeueJumbos.isEmpty()) << F->NeueJumbos.join(QLatin1Char(',')).toStdString();
    // A live description under another key and another case is not new.
    NurLive(8800);
    // The live symbol is called "Nur live 8800", so this one differs in case and key only and must
    // not be listed.
    NeuesSymbol(9001, QStringLiteral("NUR LIVE 8800"), 1, 1);
    NeuesSymbol(9002, QStringLiteral("Neu doppelt"), 1, 1);
    NeuesSymbol(9003, QStringLiteral("Neu doppelt"), 1, 2);
    F->FindNewJumbos();
    // An entry is the description, an equals sign and the factory key. The key is what keeps two
    // symbols of one name apart.
    EXPECT_EQ(F->NeueJumbos, QStringList({"Neu doppelt=9002", "Neu doppelt=9003"}));
    // Each entry leads to its own factory symbol.
    F->btnAlleZufuegenClick();
    // Copying the first makes the description present live, and the second must still be copied
    // because it was already on the list.
    EXPECT_EQ(Anzahl(Daruze, Sym, QStringLiteral("Beschreibung"), QStringLiteral("Neu doppelt")), 2);
    EXPECT_EQ(F->Kopiert, 2);
    EXPECT_EQ(F->Ergebnis, 1);
}

TEST_F(JumboUpdateTest, TheViewShowsTheJumbosAndTheLinesOfTheChosenCostBearerWithTheirTexts)
{
    const int S = LiveSymbolKey() + 300;
    const int J = Hoechster(Daruze, QStringLiteral("GZSJUMBO.DB"), QStringLiteral("Counter")) + 300;
    const int Z = Hoechster(Daruze, QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("Counter")) + 300;
    // Created without a jumbo, since the jumbo and its lines follow by hand with the texts and
    // codes the grids have to show.
    NeuesSymbol(S, QStringLiteral("Ansicht"), 9999, 1);  // its group is in neither catalogue
    Zeile(Werk(), QStringLiteral("GZSJUMBO.DB"),
          {{"Counter", J}, {"JumSym", S}, {"Bezeichnung", "Variante"}, {"Planung", "AN"}});
    // The article goes into the live catalogue, and there it is found for a factory line. X999 is
    // entered nowhere, which yields the "nicht gefunden" text.
    Zeile(Daruze, QStringLiteral("ARTIKEL.DB"),
          {{"Liste", 5}, {"Nummer", "V001"}, {"Bezeichnung", "Verblendung"}, {"Zusatz", "vollkeramisch"}});
    const QString Zeil = QStringLiteral("GZSJUMZEIL.DB");
    // The code fields turn into texts: MaxMengeAuf 2 shows as Kiefer, JeZKQAM 5 as Spanne, FunAest
    // 1 as Ästhetik and Kostentraeger 3 as Privat 2.
    Zeile(Werk(), Zeil, {{"Counter", Z}, {"Jumbo", J}, {"KoTr", 1}, {"Teleskop", 0}, {"Liste", 5}, {"Nummer", "V001"},
                         {"MaxMenge", 2}, {"Anzahl", 1}, {"MaxMengeAuf", 2}, {"JeZKQAM", 5}, {"FunAest", 1}, {"Kostentraeger", 3}});
    Zeile(Werk(), Zeil, {{"Counter", Z + 1}, {"Jumbo", J}, {"KoTr", 1}, {"Teleskop", 0}, {"Liste", 5}, {"Nummer", "X999"},
                         {"MaxMenge", 0}, {"Anzahl", 3}, {"MaxMengeAuf", 0}, {"JeZKQAM", 3}, {"FunAest", 4}, {"Kostentraeger", 6}});
    // Each field has a code list of its own: here JeZKQAM 1 is Kiefer, whereas MaxMengeAuf uses 2
    // for it, and Arbeit is 4 in MaxMengeAuf but 3 in JeZKQAM.
    Zeile(Werk(), Zeil, {{"Counter", Z + 2}, {"Jumbo", J}, {"KoTr", 2}, {"Teleskop", 0}, {"Liste", 5}, {"Nummer", "V001"},
                         {"MaxMenge", 1}, {"Anzahl", 2}, {"MaxMengeAuf", 4}, {"JeZKQAM", 1}, {"FunAest", 2}, {"Kostentraeger", 0}});
    // A telescope line is not the view's.
    Zeile(Werk(), Zeil, {{"Counter", Z + 3}, {"Jumbo", J}, {"KoTr", 1}, {"Teleskop", 1}, {"Liste", 5}, {"Nummer", "V001"}});

    auto F = Fenster();
    F->FindNewJumbos();
    ASSERT_EQ(F->NeueJumbos, QStringList{QStringLiteral("Ansicht=%1").arg(S)});
    F->Navigate(1);
    EXPECT_EQ(F->lblSymbol->text(), QStringLiteral("Ansicht"));
    EXPECT_EQ(F->lblGruppe->text(), QStringLiteral("Gruppe nicht gefunden"));
    // Reads a grid through its model as one text, cells joined by a bar and rows sorted, so the
    // expected strings do not depend on the order of the rows.
    const auto Zeilen = [](TDBGrid* G) {
        QStringList R;
        for (int r = 0; r < G->model()->rowCount(); ++r) {
            QStringList Z;
            for (int c = 0; c < G->model()->columnCount(); ++c)
                Z << G->model()->index(r, c).data().toString();
            R << Z.join(QLatin1Char('|'));
        }
        R.sort();
        return R.join(QLatin1Char('\n')).toStdString();
    };
    EXPECT_EQ(Zeilen(F->grdJumbo), "Variante|AN");
    // Columns: Nummer, Bezeichnung, Maximal, Max. je, Anzahl, Berech., Auswahl, Privat.
    ASSERT_TRUE(F->tblKoTr.FindKey({1}));
    EXPECT_EQ(Zeilen(F->grdZeilen), "V001|Verblendung vollkeramisch|2|Kiefer|1|Spanne|Ästhetik|Privat 2\n"
                                    "X999|Artikel nicht gefunden|0|(aus)|3|Arbeit|Pos.ausblenden|Privat 5");
    // Another cost bearer in its grid: its lines.
    ASSERT_TRUE(F->tblKoTr.FindKey({2}));
    EXPECT_EQ(Zeilen(F->grdZeilen), "V001|Verblendung vollkeramisch|1|Arbeit|2|Kiefer|Funktion|Kasse");
    // A cost bearer without lines must empty the grid; rows left over from bearer 2 would show up
    // here.
    ASSERT_TRUE(F->tblKoTr.FindKey({3}));
    EXPECT_EQ(F->grdZeilen->model()->rowCount(), 0);
}

TEST_F(JumboUpdateTest, TakingOverEverythingFromTheOpenViewReplacesTheTablesItShows)
{
    // Key 77 serves as a marker: it is written to the factory only, so finding it live proves that
    // the table was replaced.
    Zeile(Werk(), QStringLiteral("GZSKOTR.DB"), {{"Counter", 77}, {"Kostentraeger", "Werkskostenträger"}});
    auto F = Fenster();
    F->AnsichtNeue = false;
    F->Navigate(1);
    // Makes sure the view really holds the table open, since replacing it under the window's own
    // cursor is the point of this test.
    ASSERT_TRUE(F->tblKoTr.Active());
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Soll der Kopiervorgang jetzt gestartet werden?"));
    F->btnAlleKopieren->click();
    EXPECT_EQ(F->Ergebnis, 1);
    // A whole take-over is marked by -1, where adding single symbols counts them.
    EXPECT_EQ(F->Kopiert, -1);
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSKOTR.DB"), QStringLiteral("Counter"), 77), 1);
    // The view reads the new state.
    EXPECT_TRUE(F->tblKoTr.Active());
    EXPECT_TRUE(F->tblKoTr.FindKey({77}));
}

TEST_F(JumboUpdateTest, ATakeOverThatCannotReplaceAnOpenTableIsShownAndChangesNothing)
{
    Zeile(Werk(), QStringLiteral("GZSKOTR.DB"), {{"Counter", 77}, {"Kostentraeger", "Werkskostenträger"}});
    // Sorted by name, so the two digest lists can be compared entry by entry.
    const QStringList Alle = QDir(DataDir()).entryList({"*.DB"}, QDir::Files, QDir::Name);
    const QStringList Vorher = Digests(DataDir(), Alle);
    TTable Offen;  // another window of this program still reads the symbols
    // Opened before the window and kept open through the click. This cursor does not belong to the
    // window, so the window cannot close it for the replacement.
    Offen.SetDatabaseName(Daruze);
    Offen.SetTableName(Sym);
    Offen.Open();
    auto F = Fenster();
    F->AnsichtNeue = false;
    F->Navigate(1);
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Soll der Kopiervorgang jetzt gestartet werden?"));
    F->btnAlleKopieren->click();
    // Exactly two messages: the question and then the report of the failure.
    EXPECT_EQ(MsgTexts().size(), 2) << MsgTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(F->Ergebnis, 1);
    EXPECT_EQ(F->Seiten->currentIndex(), 0);
    Offen.Close();
    // Every table is compared, not just the symbols: one table that cannot be replaced has to keep
    // all others from changing.
    EXPECT_EQ(Digests(DataDir(), Alle), Vorher);
}

// A delivery of the old program carries Paradox tables: they are read from a
// converted copy, and the delivery itself stays as it came.
TEST_F(JumboUpdateTest, AFactoryFolderOfParadoxTablesIsReadThroughAConvertedCopy)
{
    const QString Alt = Tree.Path(QStringLiteral("alt/NeueGzsDb"));
    QDir().mkpath(Alt);
    // A description the live catalogue already has. It is used in upper case below, so the
    // converted table has to pass the same case-blind comparison.
    const QString Vorhanden = Wert(Daruze, Sym, QStringLiteral("Counter"), 1, QStringLiteral("Beschreibung")).toString();
    ASSERT_FALSE(Vorhanden.isEmpty());
    TParadoxFixture Symbole;
    using P = TParadoxFixtureField;
    Symbole.Fields = {{"Counter", P::Long},  {"Beschreibung", P::Alpha, 40}, {"Gruppe", P::Long},
                      {"Position", P::Short}, {"LinkDraufsicht", P::Long},    {"LinkSymbol", P::Long}};
    Symbole.PrimaryKeys = 1;
    // The values follow the order of Fields. Row 9700 is new, while row 9701 repeats a live
    // description and must not be reported.
    Symbole.Rows = {{9700, QStringLiteral("Aus dem alten Werksstand"), 1, 1, 9700, 9700},
                    {9701, Vorhanden.toUpper(), 1, 2, 9701, 9701}};
    WriteParadoxTable(Alt + QStringLiteral("/GZSJUMSYM.DB"), Symbole);
    // The file list and the raw bytes are taken before the window sees the folder; the list would
    // reveal files added beside the table, the bytes a table converted in place.
    const QStringList Geliefert = QDir(Alt).entryList(QDir::Files, QDir::Name);
    const QByteArray Roh = ReadFileBytes(Alt + QStringLiteral("/GZSJUMSYM.DB"));
    {
        // Kept in a block of its own, so the window is destroyed before the delivery is compared
        // again.
        TdlgGzsJumboUpdate F;
        F.NeuePfad = Alt;
        F.FindNewJumbos();
        EXPECT_EQ(F.NeueJumbos, QStringList{QStringLiteral("Aus dem alten Werksstand=9700")});
    }
    EXPECT_EQ(QDir(Alt).entryList(QDir::Files, QDir::Name), Geliefert);
    EXPECT_EQ(ReadFileBytes(Alt + QStringLiteral("/GZSJUMSYM.DB")), Roh);
}

TEST_F(JumboUpdateTest, CopyKeepsFreeKeysAndMovesTakenOnes)
{
    // The three start keys lie 100 above the highest live key of their tables, so the first copy
    // finds all of them free.
    const int Frei = LiveSymbolKey() + 100;
    const int JumboFrei = Hoechster(Daruze, QStringLiteral("GZSJUMBO.DB"), QStringLiteral("Counter")) + 100;
    const int ZeileFrei = Hoechster(Daruze, QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("Counter")) + 100;
    NeuesSymbol(Frei, QStringLiteral("Freier Schlüssel"), 1, 99, -1, -1, JumboFrei, ZeileFrei);
    // The second symbol's jumbo and line keys are taken by the first.
    NeuesSymbol(Frei + 1, QStringLiteral("Belegter Jumbo"), 1, 98, -1, -1, JumboFrei + 1, ZeileFrei + 1);
    auto F = Fenster();
    F->CopyJumboFromNewDb(Frei);
    // Written between the two copies: these live rows occupy JumboFrei + 1 and ZeileFrei + 1, so
    // only the second symbol meets taken keys.
    Zeile(Daruze, QStringLiteral("GZSJUMBO.DB"), {{"Counter", JumboFrei + 1}, {"JumSym", 1}});
    Zeile(Daruze, QStringLiteral("GZSJUMZEIL.DB"), {{"Counter", ZeileFrei + 1}, {"Jumbo", JumboFrei + 1}});
    F->CopyJumboFromNewDb(Frei + 1);

    EXPECT_EQ(LiveKey(QStringLiteral("Freier Schlüssel")), Frei);
    // With free keys the whole chain is unchanged: the symbol keeps Frei, its jumbo JumboFrei, and
    // both line tables keep ZeileFrei pointing to that jumbo.
    EXPECT_EQ(Wert(Daruze, QStringLiteral("GZSJUMBO.DB"), QStringLiteral("Counter"), JumboFrei, QStringLiteral("JumSym")).toInt(), Frei);
    EXPECT_EQ(Wert(Daruze, QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("Counter"), ZeileFrei, QStringLiteral("Jumbo")).toInt(), JumboFrei);
    EXPECT_EQ(Wert(Daruze, QStringLiteral("ZAGZSJUMZEIL.DB"), QStringLiteral("Counter"), ZeileFrei, QStringLiteral("Jumbo")).toInt(), JumboFrei);
    // Taken: the highest key + 1, the lines follow their jumbo.
    const int NeuerJumbo = Hoechster(Daruze, QStringLiteral("GZSJUMBO.DB"), QStringLiteral("Counter"));
    // JumboFrei + 1 was the highest key when the second copy ran, so its jumbo moves to JumboFrei
    // + 2. It still belongs to symbol Frei + 1, whose own key was free.
    EXPECT_EQ(Wert(Daruze, QStringLiteral("GZSJUMBO.DB"), QStringLiteral("Counter"), NeuerJumbo, QStringLiteral("JumSym")).toInt(), Frei + 1);
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("Jumbo"), NeuerJumbo), 1);
    // The line that was there before stays the only one of its jumbo; a copied line that kept its
    // old reference would make it two.
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("Jumbo"), JumboFrei + 1), 1);
    EXPECT_EQ(F->Kopiert, 2);
}

TEST_F(JumboUpdateTest, SelfReferencingSymbolWithTakenKeyGoesAboveEveryPictureKey)
{
    // Taking the key live forces the copy to find another one, so the links of the symbol to
    // itself have to change with it.
    const int Belegt = NurLive(8800);
    const int Bilder = qMax(Hoechster(Daruze, QStringLiteral("GZSSYMBOLE.DB"), QStringLiteral("JumSym")),
                            Hoechster(Daruze, QStringLiteral("GZSSEISYM.DB"), QStringLiteral("JumSym")));
    // Pictures under a key above every symbol, so the symbol rule alone is too low.
    Zeile(Daruze, QStringLiteral("GZSSYMBOLE.DB"), {{"JumSym", qMax(Bilder, Belegt) + 50}, {"Zahn", 11}});
    NeuesSymbol(Belegt, QStringLiteral("Eigenes Bild"), 1, 97);
    auto F = Fenster();
    const int N = F->CopyJumboFromNewDb(Belegt);
    // For example, if no picture key lies above 8800, the extra picture sits at 8850 and the new
    // symbol gets 8851. Going by the symbols alone would give a lower key, and the symbol could
    // end up with pictures that are not its own.
    EXPECT_EQ(N, qMax(Bilder, Belegt) + 51);
    EXPECT_EQ(LiveKey(QStringLiteral("Eigenes Bild")), N);
    // Both links name the new key. Left at 8800 they would show the pictures of the live symbol
    // that holds that key.
    EXPECT_EQ(Wert(Daruze, Sym, QStringLiteral("Counter"), N, QStringLiteral("LinkDraufsicht")).toInt(), N);
    EXPECT_EQ(Wert(Daruze, Sym, QStringLiteral("Counter"), N, QStringLiteral("LinkSymbol")).toInt(), N);
    // The two top views and the single side view made by NeuesSymbol have moved to the new key as
    // well.
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSSYMBOLE.DB"), QStringLiteral("JumSym"), N), 2);
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSSEISYM.DB"), QStringLiteral("JumSym"), N), 1);
}

TEST_F(JumboUpdateTest, MissingGroupComesAlongPlacedLastWithTheSymbolFirst)
{
    // Taken before the copy, because the new group itself changes the highest position.
    const int Letzte = Hoechster(Daruze, QStringLiteral("GZSGRUPPE.DB"), QStringLiteral("Position"));
    // The factory has the group in position 3. That value must not be carried over; the group goes
    // behind the last live one.
    Zeile(Werk(), QStringLiteral("GZSGRUPPE.DB"), {{"Counter", 777}, {"Position", 3}, {"Beschreibung", "Werksgruppe"}});
    // Position 5 becomes 1, as the group has no other symbol live.
    NeuesSymbol(9101, QStringLiteral("In neuer Gruppe"), 777, 5);
    // An occupied place in an existing group moves behind the group's last.
    const int Gruppe = Wert(Daruze, Sym, QStringLiteral("Counter"), LiveSymbolKey(), QStringLiteral("Gruppe")).toInt();
    const int Platz = Wert(Daruze, Sym, QStringLiteral("Counter"), LiveSymbolKey(), QStringLiteral("Position")).toInt();
    // Takes both group and position from an existing live symbol, so the place is certainly
    // occupied.
    NeuesSymbol(9102, QStringLiteral("Platz belegt"), Gruppe, Platz);
    int Hinten = 0;
    // Each row comes as "Gruppe|Position". Section 0 picks the group and section 1 feeds the
    // maximum, which is the last place before anything is copied.
    for (const QString& R : GzsTest::Rows(Daruze, Sym, QStringLiteral("Gruppe;Position")))
        if (R.section(QLatin1Char('|'), 0, 0).toInt() == Gruppe)
            Hinten = qMax(Hinten, R.section(QLatin1Char('|'), 1, 1).toInt());
    auto F = Fenster();
    F->CopyJumboFromNewDb(9101);
    F->CopyJumboFromNewDb(9102);
    EXPECT_EQ(Wert(Daruze, QStringLiteral("GZSGRUPPE.DB"), QStringLiteral("Counter"), 777, QStringLiteral("Position")).toInt(), Letzte + 1);
    EXPECT_EQ(Wert(Daruze, QStringLiteral("GZSGRUPPE.DB"), QStringLiteral("Counter"), 777, QStringLiteral("Beschreibung")).toString(), QStringLiteral("Werksgruppe"));
    EXPECT_EQ(Wert(Daruze, Sym, QStringLiteral("Counter"), 9101, QStringLiteral("Position")).toInt(), 1);
    EXPECT_EQ(Wert(Daruze, Sym, QStringLiteral("Counter"), 9102, QStringLiteral("Position")).toInt(), Hinten + 1);
}

// A factory symbol that uses the pictures of another new factory symbol
// whose factory key is, live, an unrelated symbol.
TEST_F(JumboUpdateTest, ReferenceToAnotherNewFactorySymbolFollowsThatSymbol)
{
    // Keys 8800 and 8801 are both held live by unrelated symbols, one for each round, so the
    // factory key of the picture giver can never be kept.
    const int Fremd = NurLive(8800);
    NurLive(8801);
    // A picture of the unrelated symbol itself, so the last check can tell whether the copies
    // disturbed it.
    Zeile(Daruze, QStringLiteral("GZSSYMBOLE.DB"), {{"JumSym", Fremd}, {"Zahn", 18}, {"Prio", 1}});
    for (bool BenutzerZuerst : {true, false}) {
        SCOPED_TRACE(BenutzerZuerst);
        const QString Bild = BenutzerZuerst ? QStringLiteral("Bildgeber A") : QStringLiteral("Bildgeber B");
        const QString Nutzer = BenutzerZuerst ? QStringLiteral("Bildnutzer A") : QStringLiteral("Bildnutzer B");
        const int BildKey = BenutzerZuerst ? Fremd : Fremd + 1;  // taken live either way
        // The list is in key order: 8700 comes before 8800, so in the first round the user is
        // copied before its giver; 9203 comes after 8801, so in the second round the giver goes
        // first.
        const int NutzerKey = BenutzerZuerst ? 8700 : 9203;  // the list runs in key order
        // The list order decides which is copied first.
        if (BenutzerZuerst) {
            NeuesSymbol(NutzerKey, Nutzer, 1, 90, BildKey, BildKey);
            NeuesSymbol(BildKey, Bild, 1, 91);
        } else {
            NeuesSymbol(BildKey, Bild, 1, 91);
            NeuesSymbol(NutzerKey, Nutzer, 1, 90, BildKey, BildKey);
        }
        auto F = Fenster();
        F->FindNewJumbos();
        ASSERT_EQ(F->NeueJumbos.size(), 2);
        F->btnAlleZufuegenClick();
        const int Geber = LiveKey(Bild);
        // Without a changed key the link checks below would also pass for links copied as they
        // were.
        ASSERT_NE(Geber, BildKey);
        const int Benutzer = LiveKey(Nutzer);
        EXPECT_EQ(Wert(Daruze, Sym, QStringLiteral("Counter"), Benutzer, QStringLiteral("LinkDraufsicht")).toInt(), Geber);
        EXPECT_EQ(Wert(Daruze, Sym, QStringLiteral("Counter"), Benutzer, QStringLiteral("LinkSymbol")).toInt(), Geber);
        // Two pictures and one symbol of this description mean the giver came in once, although it
        // is both listed itself and needed by its user.
        EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSSYMBOLE.DB"), QStringLiteral("JumSym"), Geber), 2);
        EXPECT_EQ(Anzahl(Daruze, Sym, QStringLiteral("Beschreibung"), Bild), 1);
        EXPECT_EQ(F->Kopiert, 2);
        // Remove the factory pair for the second round.
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName(Werk());
        T->SetTableName(Sym);
        T->Open();
        // Delete leaves the cursor on the following record, so Next is called only when nothing
        // was deleted; calling it every time would skip a row.
        for (T->First(); !T->Eof();)
            if (T->FieldByName(QStringLiteral("Counter")).AsInteger() == BildKey ||
                T->FieldByName(QStringLiteral("Counter")).AsInteger() == NutzerKey)
                T->Delete();
            else
                T->Next();
    }
    // The unrelated live symbol's pictures were left alone.
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSSYMBOLE.DB"), QStringLiteral("JumSym"), Fremd) > 0, true);
}

TEST_F(JumboUpdateTest, NewTranslationsAreAppendedOnceWhateverTheUserAdded)
{
    const QString Tr = QStringLiteral("GZSTRANSLATE.DB");
    // The user's own rows live, then two new factory rows.
    Zeile(Daruze, Tr, {{"Planung", "EIG1"}, {"Jumbo", "E1"}, {"Export", "X1"}});
    // The user's rows use up live keys, so newness cannot be judged by comparing the highest keys
    // of the two sides.
    Zeile(Daruze, Tr, {{"Planung", "EIG2"}, {"Jumbo", "E2"}, {"Export", "X2"}});
    Zeile(Werk(), Tr, {{"Planung", "NEU1"}, {"Jumbo", "N1"}, {"Export", "Y1"}});
    // AufBefund 1 with AufPlanung 0 marks a code used for findings only, whose export text Y2 has
    // to arrive as y2.
    Zeile(Werk(), Tr, {{"Planung", "NEU2"}, {"Jumbo", "N2"}, {"Export", "Y2"}, {"AufBefund", 1}, {"AufPlanung", 0}});
    // The user deleted one delivered row and re-coded another: neither
    // comes back.
    QString Geloescht, Umbenannt;
    {
        TTable Live;
        Live.SetDatabaseName(Daruze);
        Live.SetTableName(Tr);
        // Ordered by key, so the first rows are the delivered ones and the two just added for the
        // user come last.
        Live.SetIndexFieldNames(QStringLiteral("Counter"));
        Live.Open();
        // Four rows leave at least two delivered ones beside EIG1 and EIG2.
        ASSERT_GE(Live.RecordCount(), 4);
        Live.First();
        Geloescht = Live.FieldByName(QStringLiteral("Planung")).AsString();
        Live.Delete();
        // After the delete the cursor already stands on the next row, so this step moves to the
        // row that was third originally.
        Live.Next();
        Umbenannt = Live.FieldByName(QStringLiteral("Planung")).AsString();
        // The two codes must differ, or the counts taken below would describe one and the same
        // code.
        ASSERT_NE(Umbenannt, Geloescht);
        Live.Edit();
        Live.FieldByName(QStringLiteral("Planung")).SetAsString(QStringLiteral("MEIN"));
        Live.Post();
    }
    // A code may occur in more than one row, so the remaining number is noted and compared,
    // without expecting zero.
    const int Geloeschte = Anzahl(Daruze, Tr, QStringLiteral("Planung"), Geloescht);
    const int Umbenannte = Anzahl(Daruze, Tr, QStringLiteral("Planung"), Umbenannt);
    const int Vorher = Anzahl(Daruze, Tr);
    auto F = Fenster();
    // The first run adds the two new rows and the second must add none, which is why both expect
    // the same total.
    for (int Lauf = 0; Lauf < 2; ++Lauf) {
        F->AppendNewTranslations();
        EXPECT_EQ(Anzahl(Daruze, Tr), Vorher + 2);
        EXPECT_EQ(Anzahl(Daruze, Tr, QStringLiteral("Planung"), Geloescht), Geloeschte);
        EXPECT_EQ(Anzahl(Daruze, Tr, QStringLiteral("Planung"), Umbenannt), Umbenannte);
        EXPECT_EQ(Anzahl(Daruze, Tr, QStringLiteral("Planung"), QStringLiteral("NEU1")), 1);
        EXPECT_EQ(Anzahl(Daruze, Tr, QStringLiteral("Planung"), QStringLiteral("NEU2")), 1);
        EXPECT_EQ(Anzahl(Daruze, Tr, QStringLiteral("Planung"), QStringLiteral("EIG1")), 1);
        // Findings-only codes are written in lower case.
        EXPECT_EQ(Wert(Daruze, Tr, QStringLiteral("Planung"), QStringLiteral("NEU2"), QStringLiteral("Export")).toString(), QStringLiteral("y2"));
    }
}

// Replacing the findings symbols takes their pictures with them, drops the
// tooth pictures of symbol 112, and brings the factory's symbols 102, 110
// and 111 only where the practice lacks them.
TEST_F(JumboUpdateTest, ReplacingTheFindingsTakesTheirPicturesAndAddsOnlyMissingSpecialSymbols)
{
    const QString Sym = QStringLiteral("GZSJUMSYM.DB"), Bild = QStringLiteral("GZSSYMBOLE.DB"),
                  Seite = QStringLiteral("GZSSEISYM.DB");
    // Group 15 is the findings group. This symbol exists only live, so it has to vanish together
    // with its two pictures.
    Zeile(Daruze, Sym, {{"Counter", 8900}, {"Gruppe", 15}, {"Position", 99}, {"Beschreibung", "Alter Befund"}});
    Zeile(Daruze, Bild, {{"JumSym", 8900}, {"Zahn", 11}});
    Zeile(Daruze, Seite, {{"JumSym", 8900}, {"Zahn", 11}, {"Ansicht", "L"}});
    // The factory has 102, 110 and 111; the practice lacks 102 and 110 and
    // has its own 111 (of the same description, so nothing refers past it).
    Zeile(Werk(), Sym, {{"Counter", 102}, {"Gruppe", 3}, {"Position", 98}, {"Beschreibung", "Werk 102"}});
    // The descriptions are read from the factory because copied symbols are recognised by them. An
    // empty one would make the counts below meaningless, hence the two asserts.
    const QString Werk110 = Wert(Werk(), Sym, QStringLiteral("Counter"), 110, QStringLiteral("Beschreibung")).toString();
    const QString Werk111 = Wert(Werk(), Sym, QStringLiteral("Counter"), 111, QStringLiteral("Beschreibung")).toString();
    ASSERT_FALSE(Werk110.isEmpty());
    ASSERT_FALSE(Werk111.isEmpty());
    {
        TTable Live;
        Live.SetDatabaseName(Daruze);
        Live.SetTableName(Sym);
        Live.SetIndexFieldNames(QStringLiteral("Counter"));
        Live.Open();
        ASSERT_TRUE(Live.FindKey({110}));
        Live.Delete();
        ASSERT_TRUE(Live.FindKey({111}));
        // Only Bezeichnung is changed, as a mark of the practice's own 111. Beschreibung stays, so
        // the symbol still counts as present.
        Live.Edit();
        Live.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Eigene 111"));
        Live.Post();
    }
    const int Werk112 = Anzahl(Werk(), Bild, QStringLiteral("JumSym"), 112);
    // Symbol 112 must have live pictures beforehand, or their removal would show nothing.
    ASSERT_GT(Anzahl(Daruze, Bild, QStringLiteral("JumSym"), 112), 0);
    auto F = Fenster();
    F->ReplaceFindingJumbos();
    EXPECT_EQ(Anzahl(Daruze, Bild, QStringLiteral("JumSym"), 8900), 0);
    EXPECT_EQ(Anzahl(Daruze, Seite, QStringLiteral("JumSym"), 8900), 0);
    // Two outcomes are right, depending on the factory data: if its 112 is in group 15, its
    // pictures arrive with the findings and the count is the factory's; otherwise none are left.
    EXPECT_EQ(Anzahl(Daruze, Bild, QStringLiteral("JumSym"), 112), Wert(Werk(), Sym, QStringLiteral("Counter"), 112,
                                                                          QStringLiteral("Gruppe")).toInt() == 15
                                                                        ? Werk112
                                                                        : 0);
    EXPECT_EQ(Anzahl(Daruze, Sym, QStringLiteral("Beschreibung"), QStringLiteral("Werk 102")), 1);
    EXPECT_EQ(Anzahl(Daruze, Sym, QStringLiteral("Beschreibung"), Werk110), 1);
    // The mark is still there and the description occurs once, so the practice's 111 was neither
    // overwritten nor joined by the factory's.
    EXPECT_EQ(Anzahl(Daruze, Sym, QStringLiteral("Bezeichnung"), QStringLiteral("Eigene 111")), 1);
    EXPECT_EQ(Anzahl(Daruze, Sym, QStringLiteral("Beschreibung"), Werk111), 1);
}

// The old findings go only together with the factory's coming in: a copy
// that fails (here the factory lacks its practice lines) leaves every old
// findings symbol with its jumbos, lines and pictures.
TEST_F(JumboUpdateTest, AFindingsReplacementThatFailsPartWayKeepsTheOldFindings)
{
    const QString Bild = QStringLiteral("GZSSYMBOLE.DB"), Seite = QStringLiteral("GZSSEISYM.DB");
    Zeile(Daruze, Sym, {{"Counter", 8900}, {"Gruppe", 15}, {"Position", 99}, {"Beschreibung", "Alter Befund"}});
    Zeile(Daruze, Bild, {{"JumSym", 8900}, {"Zahn", 11}});
    Zeile(Daruze, Seite, {{"JumSym", 8900}, {"Zahn", 11}, {"Ansicht", "L"}});
    Zeile(Daruze, QStringLiteral("GZSJUMBO.DB"), {{"Counter", 8901}, {"JumSym", 8900}});
    Zeile(Daruze, QStringLiteral("GZSJUMZEIL.DB"), {{"Counter", 8902}, {"Jumbo", 8901}, {"KoTr", 0}});
    // Counted after the test's own rows were added, so these numbers include them.
    const int Befunde = Anzahl(Daruze, Sym, QStringLiteral("Gruppe"), 15);
    const int Bilder = Anzahl(Daruze, Bild), Seiten = Anzahl(Daruze, Seite);
    // The factory needs several findings symbols, so that a real replacement is under way when it
    // fails.
    ASSERT_GT(Anzahl(Werk(), Sym, QStringLiteral("Gruppe"), 15), 1);
    {
        // Opens the factory folder under a separate name just to delete one table; the block
        // closes it again before the window starts.
        TDatabase W;
        W.SetDatabaseName(QStringLiteral("WerkOhnePraxis"));
        W.SetDirectory(Werk());
        W.DeleteTable(QStringLiteral("ZAGZSJUMZEIL.DB"));
    }
    auto F = Fenster();
    // The failure has to reach the caller as an exception. Its type is left open, since the state
    // of the tables afterwards is what counts.
    EXPECT_ANY_THROW(F->ReplaceFindingJumbos());
    EXPECT_EQ(Anzahl(Daruze, Sym, QStringLiteral("Gruppe"), 15), Befunde);
    EXPECT_EQ(Anzahl(Daruze, Sym, QStringLiteral("Counter"), 8900), 1);
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSJUMBO.DB"), QStringLiteral("JumSym"), 8900), 1);
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("Jumbo"), 8901), 1);
    EXPECT_EQ(Anzahl(Daruze, Bild), Bilder);
    EXPECT_EQ(Anzahl(Daruze, Seite), Seiten);
}

TEST_F(JumboUpdateTest, PracticeOnlyTakeOverReplacesFivePracticeTablesAndVersand)
{
    // The factory differs in a practice table, a laboratory table and a service.
    Zeile(Werk(), QStringLiteral("ZAGZSJUMZEIL.DB"), {{"Counter", 990001}, {"Jumbo", 1}});
    // A new symbol that must not arrive: the comparison of all other tables below would show it as
    // a changed digest.
    NeuesSymbol(9301, QStringLiteral("Nicht in der Praxisübernahme"), 1, 1);
    // This service is known to the factory only. The run updates services the practice has and
    // does not add new ones, so NEU99 must stay away.
    Zeile(Werk(), QStringLiteral("ZAARTIKEL.DB"), {{"Liste", 0}, {"Nummer", "NEU99"}, {"Versand", true}});
    // The same service on both sides: Versand has to change from false to true while the practice
    // keeps its own name for it.
    Zeile(Daruze, QStringLiteral("ZAARTIKEL.DB"), {{"Liste", 0}, {"Nummer", "BEID"}, {"Versand", false}});
    Zeile(Werk(), QStringLiteral("ZAARTIKEL.DB"), {{"Liste", 0}, {"Nummer", "BEID"}, {"Versand", true},
                                                   {"Bezeichnung", "Werksname"}});
    const QStringList Alle = QDir(DataDir()).entryList({"*.DB"}, QDir::Files, QDir::Name);
    const QStringList Vorher = Digests(DataDir(), Alle);
    auto F = Fenster();
    F->NurPraxis = true;
    F->btnAlleAllClick();  // no question in practice-only mode
    ExpectNothingAsked();
    EXPECT_EQ(F->Ergebnis, 1);
    EXPECT_EQ(F->Kopiert, -1);
    const QStringList Nachher = Digests(DataDir(), Alle);
    const QStringList Praxis = {"GZSBEMAREF.DB", "GZSJUMBOREF.DB", "ZAGZSJUMZEIL.DB", "ZAGZSKOTR.DB",
                                "ZAPREISLISTEN.DB"};
    // Digests of the factory under the same list of names, so index i means the same table in all
    // three lists.
    const QStringList Werksstand = Digests(Werk(), Alle);
    for (int i = 0; i < Alle.size(); ++i) {
        SCOPED_TRACE(Alle[i].toStdString());
        if (Praxis.contains(Alle[i])) {
            // These five tables are replaced as a whole, so they must equal the factory's files
            // exactly.
            EXPECT_EQ(Nachher[i], Werksstand[i]);
        } else if (Alle[i] != QLatin1String("ZAARTIKEL.DB")) {
            // Everything else must be untouched. ZAARTIKEL.DB is left out because it changes in
            // one field, which the checks after the loop cover.
            EXPECT_EQ(Nachher[i], Vorher[i]);
        }
    }
    EXPECT_EQ(Wert(Daruze, QStringLiteral("ZAARTIKEL.DB"), QStringLiteral("Nummer"), QStringLiteral("BEID"), QStringLiteral("Versand")).toBool(), true);
    EXPECT_NE(Wert(Daruze, QStringLiteral("ZAARTIKEL.DB"), QStringLiteral("Nummer"), QStringLiteral("BEID"), QStringLiteral("Bezeichnung")).toString(), QStringLiteral("Werksname"));
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("ZAARTIKEL.DB"), QStringLiteral("Nummer"), QStringLiteral("NEU99")), 0);
}

TEST_F(JumboUpdateTest, TakeOverAsksAndTheSupportPasswordGuardsIt)
{
    NeuesSymbol(9401, QStringLiteral("Nur im Werk"), 1, 1);
    struct Fall {
        const char* Antwort;
        // Passwort switches the guard on; PasswortRichtig is what the password prompt will answer.
        bool Passwort;
        bool PasswortRichtig;
        bool Uebernommen;
    };
    // Declined, accepted with a wrong password, accepted with the right one: only the last may
    // copy. The factory symbol stays new until then, so the order of the cases matters.
    for (const Fall& C : {Fall{"No", false, false, false}, Fall{"Yes", true, false, false},
                          Fall{"Yes", true, true, true}}) {
        SCOPED_TRACE(C.Antwort);
        auto F = Fenster();
        F->SupportPasswort = C.Passwort;
        int Gefragt = 0;
        F->SupportPasswortFragen = [&] {
            ++Gefragt;
            return C.PasswortRichtig;
        };
        ExpectQuestion(QString::fromLatin1(C.Antwort), QStringLiteral("Soll der Kopiervorgang jetzt gestartet werden?"));
        F->btnAlleAllClick();
        ExpectBeep(TBeepKind::Question);
        // The prompt appears once when the guard is on and not at all when it is off.
        EXPECT_EQ(Gefragt, C.Passwort ? 1 : 0);
        EXPECT_EQ(Anzahl(Daruze, Sym, QStringLiteral("Beschreibung"), QStringLiteral("Nur im Werk")), C.Uebernommen ? 1 : 0);
        EXPECT_EQ(F->Ergebnis, C.Uebernommen ? 1 : 0);
    }
    // Only the opening of the first message is compared: the warning that comes with the question.
    EXPECT_TRUE(MsgTexts().first().startsWith(QStringLiteral(
        "Der Jumbo Update-Assistent wird nun den gesamten,\raktuellen Jumbo-Stand übernehmen!\r\rDabei gehen ALLE")));
}

TEST_F(JumboUpdateTest, AddNewModeWithNothingNewClosesWithOne)
{
    auto F = Fenster();
    F->NeueZufuegen = true;
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("hat keine neuen Jumbos gefunden"));
    TdlgGzsJumboUpdate* Offen = nullptr;  // the window is known while it is open
    // ShowModal blocks, so the global pointer is read by a timer set beforehand, which fires once
    // an event loop runs.
    QTimer::singleShot(0, [&Offen] { Offen = dlgGzsJumboUpdate; });
    EXPECT_EQ(F->ShowModal(), 1);
    EXPECT_EQ(Offen, F.get());
    // The pointer has to be cleared on closing, or other code would go on using a window that is
    // no longer open.
    EXPECT_EQ(dlgGzsJumboUpdate, nullptr);
    EXPECT_EQ(F->windowTitle(), QStringLiteral("Jumbo Update-Assistent - Neue Jumbos zufügen"));
    ExpectBeep(TBeepKind::Warning);
}

TEST_F(JumboUpdateTest, AddNewModeAddsOneByOneAndCountsThem)
{
    NeuesSymbol(9501, QStringLiteral("Erster neuer"), 1, 1);
    NeuesSymbol(9502, QStringLiteral("Zweiter neuer"), 1, 2);
    auto F = Fenster();
    F->NeueZufuegen = true;
    // Both messages are scripted in advance: the first belongs to the opening of the window, the
    // second to the moment the last new jumbo has been added.
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Der Jumbo Update-Assistent hat 2 neue Jumbos gefunden.\r\rSie können"));
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Es wurden 2 neue Jumbos Ihrem Stand hinzugefügt."));
    // The clicks have to come from a timer because ShowModal does not return before the window
    // closes. With F as its context the timer is dropped if the window is gone.
    QTimer::singleShot(200, F.get(), [&] {
        QApplication::processEvents();
        EXPECT_TRUE(F->btnWeiter->isEnabled());
        // The view starts on the first of two entries, so there is a next one but none before it.
        EXPECT_FALSE(F->btnZurueck->isEnabled());
        F->btnHinzufuegenClick();  // the first, then the view moves to the remaining one
        EXPECT_EQ(F->NeueJumbos.size(), 1);
        // This empties the list, and the window then closes by itself with result 1; no other
        // click ends the modal loop.
        F->btnHinzufuegenClick();
    });
    EXPECT_EQ(F->ShowModal(), 1);
    EXPECT_EQ(F->Kopiert, 2);
    // Key 9502 was free live, so the symbol keeps it.
    EXPECT_EQ(LiveKey(QStringLiteral("Zweiter neuer")), 9502);
}

// ---------------------------------------------------------------- exclusive access and crashes

// A station that runs the program: holds the lock table open shared.
QUORBEL_CHILD_ENTRY(JumboUpdateStation)
{
    TDatabase Db;
    Db.SetDatabaseName(QStringLiteral("Daruze"));
    Db.SetDirectory(Args.value(0));
    TTable Zugriff;
    Zugriff.SetDatabaseName(QStringLiteral("Daruze"));
    Zugriff.SetTableName(LockTableName);
    // An early exit means "offen" is never said, and the parent's wait for that line fails.
    if (!CheckExclusiveAccess(Zugriff, true))
        return 2;
    Zugriff.Open();
    // Said only once the table is open, so the parent does not begin before the lock is really
    // held.
    ChildSay(QStringLiteral("offen"));
    // Blocks until the parent writes a line. The table stays open all that time and is released
    // when the process ends.
    ChildHear();
    return 0;
}

// Takes over the factory catalogue of Args[1] into the data folder Args[0],
// waiting for the parent at every step of the replacement.
QUORBEL_CHILD_ENTRY(JumboUpdateUebernahme)
{
    Settings.DatenPfad = Args.value(0);
    GzsTest::Databases Dbs(Args.value(0));
    // Called at the steps of the replacement. It reports the step and then waits, which holds the
    // process at a known moment where the parent can kill it or let it go on.
    Storage::SetReplacementProbe([](const char* Phase, int Entry) {
        ChildSay(QStringLiteral("probe %1 %2").arg(QString::fromLatin1(Phase)).arg(Entry));
        ChildHear();
    });
    TdlgGzsJumboUpdate F;
    F.NeuePfad = Args.value(1);
    // The check for other stations is answered here, as this child is about interruption and not
    // about locking.
    F.ExklusivPruefen = [] { return true; };
    F.AlleTabellenUebernehmen();
    // The first line that does not begin with "probe"; the parent takes it as the end of a
    // complete run.
    ChildSay(QStringLiteral("fertig"));
    return 0;
}

TEST_F(JumboUpdateTest, AnotherStationRunningRefusesTheTakeOverWithEveryTableUnchanged)
{
    NeuesSymbol(9601, QStringLiteral("Nur im Werk"), 1, 1);
    const QStringList Alle = QDir(DataDir()).entryList({"*.DB"}, QDir::Files, QDir::Name);
    // Taken before the station starts, so the final comparison covers the whole time in which it
    // was running.
    const QStringList Vorher = Digests(DataDir(), Alle);
    ChildProcess Station;
    ASSERT_TRUE(Station.Start(QStringLiteral("JumboUpdateStation"), {DataDir()}));
    // Waits for the station's word; without it the take-over could run before the lock exists and
    // succeed.
    ASSERT_TRUE(Station.WaitForLine(QStringLiteral("offen"), 20000)) << Station.StandardError().toStdString();
    for (bool Praxis : {false, true}) {
        // Built directly and with ExklusivPruefen left alone, so the real check meets the lock
        // held by the other process.
        auto F = std::make_unique<TdlgGzsJumboUpdate>();
        F->NeuePfad = Werk();
        F->NurPraxis = Praxis;
        // The practice-only mode asks no question, so an answer is scripted for the full take-over
        // only.
        if (!Praxis)
            ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Soll der Kopiervorgang"));
        F->btnAlleAllClick();
        EXPECT_EQ(F->Ergebnis, 0);
        // A second refused action on the same window; this entry point has to make the check
        // itself and report failure by its return value.
        EXPECT_FALSE(F->CopyPracticeJumboLines());
    }
    // Each refusal was told by the check itself.
    QStringList Abgelehnt = MsgTexts();
    Abgelehnt.removeIf([](const QString& T) { return T.contains(QStringLiteral("Kopiervorgang")); });
    // Two modes with two refused actions each give four messages, once the question's own text is
    // taken out.
    EXPECT_EQ(Abgelehnt.size(), 4) << MsgTexts().join(QLatin1Char('\n')).toStdString();
    // Any line releases the station. Its end is awaited before the files are compared.
    Station.WriteLine(QStringLiteral("ende"));
    Station.WaitForExit(10000);
    EXPECT_EQ(Digests(DataDir(), Alle), Vorher);
}

// The take-over killed at 25 moments leaves, after the next open, every
// catalogue table of the set wholly old or wholly new, the same for all.
TEST_F(JumboUpdateTest, KilledTakeOverLeavesTheCatalogueWhollyOldOrWhollyNew)
{
    // The factory differs from the live catalogue in several tables.
    NeuesSymbol(9701, QStringLiteral("Werksneu A"), 1, 1, -1, -1, 97001, 970001);
    NeuesSymbol(9702, QStringLiteral("Werksneu B"), 1, 2, -1, -1, 97002, 970002);
    Zeile(Werk(), QStringLiteral("GZSTRANSLATE.DB"), {{"Planung", "WNEU"}, {"Jumbo", "W"}, {"Export", "W"}});
    // Only names present on both sides are collected, as a table that exists on one side could not
    // be compared after a switch.
    QStringList Tabellen;
    for (const QString& D : QDir(Werk()).entryList({"*.DB"}, QDir::Files, QDir::Name))
        if (Dbs->Daruze.TableExists(D))
            Tabellen << D;
    // The old state kept as a second source, so each round goes the other way.
    const QString Alt = Tree.Path(QStringLiteral("alt"));
    QDir().mkpath(Alt);
    for (const QString& T : Tabellen)
        Dbs->Daruze.CopyTable(T, Alt);
    // The parent lets go of the live folder, so that its own open tables do not get in the way of
    // the child's replacement.
    Dbs.reset();  // the live folder is opened by the child only
    const QStringList AltStand = Digests(Alt, Tabellen);
    const QStringList NeuStand = Digests(Werk(), Tabellen);
    // If both states were equal, the outcome of a kill could not be told apart and every round
    // would pass.
    ASSERT_NE(AltStand, NeuStand);

    // Runs a take-over and kills it at the given step of the replacement
    // (never when the step lies beyond the last); returns the steps seen.
    auto Lauf = [&](const QString& Quelle, int Halt) {
        // Each run is a fresh process, because a kill has to end it without any cleaning up.
        ChildProcess Kind;
        EXPECT_TRUE(Kind.Start(QStringLiteral("JumboUpdateUebernahme"), {DataDir(), Quelle}));
        int Schritte = 0;
        for (;;) {
            const QString Zeile = Kind.ReadLine(60000);
            // Any line other than a step must be "fertig". An empty line, for instance after a
            // timeout, fails the check and leaves the loop as well.
            if (!Zeile.startsWith(QLatin1String("probe"))) {
                EXPECT_EQ(Zeile, QStringLiteral("fertig")) << Kind.StandardError().toStdString();
                break;
            }
            // The count is compared before it is raised: Halt 0 kills at the first step, and -1
            // never matches and lets the run finish. The child is still waiting for its answer, so
            // it dies exactly at that step.
            if (Schritte++ == Halt) {
                Kind.Kill();
                break;
            }
            Kind.WriteLine(QStringLiteral("weiter"));
        }
        return Schritte;
    };
    // Returns 1 for the new state, 0 for the old one and -1 for a mixture. The digests are taken
    // only after the folder has been opened once, since an interrupted set is settled by that
    // opening.
    auto Stand = [&] {
        {
            // The next open finishes or drops an interrupted set.
            TDatabase Db;
            // A name of its own, so this short opening is independent of the databases the fixture
            // used.
            Db.SetDatabaseName(QStringLiteral("NachAbbruch"));
            Db.SetDirectory(DataDir());
            Db.Open();
            TTable T;
            T.SetDatabaseName(QStringLiteral("NachAbbruch"));
            T.SetTableName(Sym);
            T.Open();
        }
        const QStringList Jetzt = Digests(DataDir(), Tabellen);
        if (Jetzt == NeuStand)
            return 1;
        if (Jetzt == AltStand)
            return 0;
        return -1;
    };
    // A whole run first: it counts the steps and brings the new state.
    const int Schritte = Lauf(Werk(), -1);
    // With very few steps the kills could not be spread over the replacement.
    ASSERT_GT(Schritte, 2);
    int Zustand = Stand();
    ASSERT_EQ(Zustand, 1);
    int Gewechselt = 0;
    for (int Runde = 0; Runde < 25; ++Runde) {
        SCOPED_TRACE(Runde);
        // The source is always the state the folder does not have, so each round has something to
        // change. The kill step is spread evenly: with 50 steps the rounds stop at 0, 2, 4 and so
        // on up to 48, which always lies before the end.
        Lauf(Zustand == 1 ? Alt : Werk(), Runde * Schritte / 25);
        const int Danach = Stand();
        // Stops at the first mixture, because the next round needs a definite state to choose its
        // source.
        ASSERT_NE(Danach, -1) << "mixed catalogue after kill " << Runde;
        // Adds 1 when the killed run still brought the other state, that is when the reopening
        // completed the set.
        Gewechselt += Danach != Zustand;
        // The state actually found is carried on: after a kill that changed nothing, the next
        // round tries the same source again at a later step.
        Zustand = Danach;
    }
    // Some kills came before the switch, some after it.
    EXPECT_GT(Gewechselt, 0);
}
