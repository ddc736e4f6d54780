/*
 * Drives the catalogue session without its forms: tests call the handlers behind buttons and
 * grids, then read the result from the session's tables or through separate cursors that see only
 * stored rows. Most tests fill tables first and call Starten afterwards, as the session works on
 * what it finds. Questions are scripted with ExpectQuestion before the call that asks them, and
 * message texts are read back with MsgTexts. Laboratory data lies in VozevaRaved, while practice
 * data and the shared rule tables lie in Daruze. One test runs two child processes against the
 * same folder.
 */
#include "tests/catalogue/KatalogFixture.h"

#include "platform/engine/TSession.h"
#include "platform/os/Exception.h"
#include "tests/programsupport/SchemaTables.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"

#include <QDir>

namespace {

const QString VR = QStringLiteral("VozevaRaved");
const QString DZ = QStringLiteral("Daruze");

// Runs a post or delete that a rule may refuse silently.
bool Versuchen(const std::function<void()>& Arbeit)
{
    // Only EAbort, the silent refusal, becomes false. Any other exception passes through and fails
    // the test, so a real error is not mistaken for a refused post.
    try {
        Arbeit();
        return true;
    } catch (const EAbort&) {
        return false;
    }
}

}  // namespace

class KatalogSitzungTest : public KatalogTest {
protected:
    // Leaves none of the fields that the save question lists empty, so tests that post the symbol
    // are not asked about them. Both links point to the symbol's own number, meaning it uses its
    // own pictures.
    void EinSymbol(int Counter = 10, const QString& Beschreibung = QStringLiteral("Krone"))
    {
        AddGroup(1, 1);
        Zeile(VR, QStringLiteral("GZSJUMSYM.DB"),
              {{"Counter", Counter}, {"Gruppe", 1}, {"Position", 1}, {"Planung", "K"}, {"Bezeichnung", "Krone"},
               {"Beschreibung", Beschreibung}, {"LinkSymbol", Counter}, {"LinkDraufsicht", Counter}});
    }
    void Linie(const QString& Tabelle, int Counter, int Jumbo, int KoTr)
    {
        Zeile(Tabelle.startsWith(QLatin1String("Za")) ? DZ : VR, Tabelle,
              {{"Counter", Counter}, {"Jumbo", Jumbo}, {"KoTr", KoTr}, {"Teleskop", 0}, {"Liste", 1},
               {"Nummer", QStringLiteral("%1").arg(Counter)}});
    }
};

// ---------------------------------------------------------------------------
// Numbers of new rows

TEST_F(KatalogSitzungTest, NewSymbolsTakeAtLeast1000)
{
    struct Fall {
        QList<int> Vorhanden;
        int Erwartet;
    };
    // With no symbols the first number is 1000. With 12 and 417 it is still 1000, because the
    // highest number plus one, 418, lies below the floor. With 417 and 1203 the highest number
    // wins and gives 1204.
    for (const Fall& F : {Fall{{}, 1000}, Fall{{12, 417}, 1000}, Fall{{417, 1203}, 1204}}) {
        SCOPED_TRACE(F.Erwartet);
        // Each case needs empty tables, so the fixture is taken down and set up again by hand.
        // TearDown comes before the folder is removed because it ends the session on those files.
        // The framework's own TearDown then serves the last case.
        TearDown();
        ASSERT_TRUE(QDir(Tree.DataDir()).removeRecursively());
        SetUp();
        AddGroup(1, 1);
        for (int C : F.Vorhanden)
            AddSymbol(C, 1, C);
        TestSitzung& Sz = Starten();
        Sz.tblJumSym.Append();
        EXPECT_EQ(Sz.tblJumSym.FieldByName("Counter").AsInteger(), F.Erwartet);
        // Posted at once without the check, and back in edit for code, name and description.
        EXPECT_EQ(Sz.tblJumSym.State(), dsEdit);
        // Anzahl reads through a cursor of its own, so a count of 1 shows that the row is already
        // in the table while the session is still editing it.
        EXPECT_EQ(Anzahl(VR, "GZSJUMSYM.DB", QStringLiteral("Counter = %1").arg(F.Erwartet)), 1);
        EXPECT_EQ(Sz.tblJumSym.FieldByName("LinkSymbol").AsInteger(), F.Erwartet);
        EXPECT_EQ(Sz.tblJumSym.FieldByName("LinkDraufsicht").AsInteger(), F.Erwartet);
        EXPECT_EQ(Sz.tblJumSym.FieldByName("KD_NEU").AsInteger(), 1);
        EXPECT_EQ(Sz.tblJumSym.FieldByName("Gruppe").AsInteger(), 1);
        ExpectNothingAsked();
        Sz.tblJumSym.Cancel();
    }
}

TEST_F(KatalogSitzungTest, CostBearersStartAtZeroJumbosAndLinesAtOne)
{
    EinSymbol();
    TestSitzung& Sz = Starten();
    Sz.tblKoTr.Append();
    // Cost bearers count from 0, so 0 is a valid number here and cannot be used to mean "none".
    EXPECT_EQ(Sz.tblKoTr.FieldByName("Counter").AsInteger(), 0);
    Sz.tblKoTr.FieldByName("Kostentraeger").SetAsString("Kasse");
    Sz.tblKoTr.Post();
    Sz.tblKoTr.Append();
    EXPECT_EQ(Sz.tblKoTr.FieldByName("Counter").AsInteger(), 1);
    Sz.tblKoTr.Cancel();

    Sz.tblJumbo.Append();
    EXPECT_EQ(Sz.tblJumbo.FieldByName("Counter").AsInteger(), 1);
    Sz.tblJumbo.Post();
    Sz.tblJumZeil.Append();
    EXPECT_EQ(Sz.tblJumZeil.FieldByName("Counter").AsInteger(), 1);
    // The line takes its Jumbo from the jumbo posted just before; without that post there would be
    // no stored master row to link to.
    EXPECT_EQ(Sz.tblJumZeil.FieldByName("Jumbo").AsInteger(), 1);
    Sz.tblJumZeil.Cancel();
}

// Each process takes the provisional number 1000; the post of the later one
// meets the key violation and takes the next free number under the lock.
QUORBEL_CHILD_ENTRY(NeuesSymbol)
{
    GzsTest::Databases Dbs(Args.value(0));
    TGzsDB Modul;
    TestSitzung Sz(Modul);
    Sz.Oeffnen();
    // Reports only after the session is open and then waits, so that opening time does not
    // separate the two appends.
    ChildSay(QStringLiteral("bereit"));
    // Anything but the agreed word ends the child before it has written a row.
    if (ChildHear() != QLatin1String("los"))
        return 1;
    Sz.tblJumSym.Append();
    ChildSay(QString::number(Sz.tblJumSym.FieldByName(QStringLiteral("Counter")).AsInteger()));
    // Completed and stored: a new symbol whose edit is dropped goes again.
    for (const char* Feld : {"Planung", "Bezeichnung", "Beschreibung"})
        Sz.tblJumSym.FieldByName(QLatin1String(Feld)).SetAsString(QStringLiteral("N"));
    Sz.tblJumSym.Post();
    return 0;
}

TEST_F(KatalogSitzungTest, TwoProcessesCreatingSymbolsGetDistinctNumbers)
{
    AddGroup(1, 1);
    // Symbol 417 lies below 1000, so both children start from the same provisional number and the
    // last count does not include it.
    AddSymbol(417, 1, 1);
    ChildProcess A, B;
    A.Start(QStringLiteral("NeuesSymbol"), {Tree.DataDir()});
    B.Start(QStringLiteral("NeuesSymbol"), {Tree.DataDir()});
    // Both children must have reported before either is released. Releasing A first would let it
    // finish while B is still opening, and the numbers would differ without any collision.
    ASSERT_EQ(A.ReadLine(20000), QStringLiteral("bereit"));
    ASSERT_EQ(B.ReadLine(20000), QStringLiteral("bereit"));
    A.WriteLine(QStringLiteral("los"));
    B.WriteLine(QStringLiteral("los"));
    const int NrA = A.ReadLine(20000).toInt();
    const int NrB = B.ReadLine(20000).toInt();
    EXPECT_GE(NrA, 1000);
    EXPECT_GE(NrB, 1000);
    // The actual numbers are not fixed, since either child may win; only the floor and the
    // difference are certain.
    EXPECT_NE(NrA, NrB);
    EXPECT_EQ(Anzahl(VR, "GZSJUMSYM.DB", "Counter >= 1000"), 2);
}

// ---------------------------------------------------------------------------
// Symbols

TEST_F(KatalogSitzungTest, EmptyFieldsAreListedAndNoKeepsTheSymbolUnposted)
{
    AddGroup(1, 1);
    // Planung is filled while Bezeichnung and Beschreibung are left out, so the question must list
    // exactly these two, in this order.
    Zeile(VR, "GZSJUMSYM.DB", {{"Counter", 1000}, {"Gruppe", 1}, {"Position", 1}, {"Planung", "X"}});
    TestSitzung& Sz = Starten();
    Sz.tblJumSym.Edit();
    Sz.tblJumSym.FieldByName("Position").SetAsInteger(7);
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Die folgenden Felder"));
    // The answer No ends the post with EAbort. The record stays in edit with the typed 7, while
    // the stored row still has position 1.
    EXPECT_FALSE(Versuchen([&] { Sz.tblJumSym.Post(); }));
    EXPECT_EQ(MsgTexts().value(0), QStringLiteral("Die folgenden Felder sind noch leer:\r\r  Bezeichnung\r  "
                                                  "Beschreibung\r\rTrotzdem speichern ?"));
    EXPECT_EQ(Sz.tblJumSym.State(), dsEdit);
    EXPECT_EQ(GzsTest::Rows(VR, "GZSJUMSYM.DB", "Position"), QStringList{"1"});

    // The second post runs on the same open edit, so the 7 typed before the refusal is what gets
    // stored.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Trotzdem speichern"));
    EXPECT_TRUE(Versuchen([&] { Sz.tblJumSym.Post(); }));
    EXPECT_EQ(GzsTest::Rows(VR, "GZSJUMSYM.DB", "Position"), QStringList{"7"});
}

TEST_F(KatalogSitzungTest, NewSymbolTakesTheDefaultPicturesOfQuadrantsOneAndFour)
{
    AddGroup(1, 1);
    AddCostBearer(2);
    // Rows with JumSym -1 are the default pictures. Tooth 21 is the counterexample: it lies in
    // quadrant two and must not be copied.
    for (int Zahn : {11, 18, 21, 41, 45})
        Zeile(DZ, "GZSSYMBOLE.DB", {{"JumSym", -1}, {"Zahn", Zahn}, {"Symbol", QByteArray("BILD")}, {"Prio", 5}});
    TestSitzung& Sz = Starten();
    Sz.tblJumSym.Append();
    // The five defaults stay as they were. The four copies carry the new symbol number 1000, the
    // only cost bearer 2 and priority 1 instead of the default's 5.
    EXPECT_EQ(GzsTest::Rows(DZ, "GZSSYMBOLE.DB", QStringLiteral("JumSym;Zahn;Kostenträger;Prio"),
                            QStringLiteral("JumSym;Zahn")),
              (QStringList{"-1|11||5", "-1|18||5", "-1|21||5", "-1|41||5", "-1|45||5", "1000|11|2|1", "1000|18|2|1",
                           "1000|41|2|1", "1000|45|2|1"}));
    Sz.tblJumSym.Cancel();
}

TEST_F(KatalogSitzungTest, SymbolWhosePicturesOthersUseIsNotDeleted)
{
    AddGroup(1, 1);
    Zeile(VR, "GZSJUMSYM.DB", {{"Counter", 10}, {"Gruppe", 1}, {"Position", 1}, {"LinkSymbol", 10}, {"LinkDraufsicht", 10}});
    // Symbol 11 has its own picture but borrows the top view of symbol 10. This one link is enough
    // to block deleting 10.
    Zeile(VR, "GZSJUMSYM.DB", {{"Counter", 11}, {"Gruppe", 1}, {"Position", 2}, {"LinkSymbol", 11}, {"LinkDraufsicht", 10}});
    AddJumbo(5, 10);
    TestSitzung& Sz = Starten();
    ASSERT_TRUE(Sz.tblJumSym.Locate("Counter", 10, 0));
    EXPECT_FALSE(Versuchen([&] { Sz.tblJumSym.Delete(); }));
    ExpectBeep(TBeepKind::Warning);
    EXPECT_TRUE(MsgTexts().value(0).startsWith(QStringLiteral("Es sind noch Verweise in anderen Jumbos")));
    // The refusal comes before anything is removed: jumbo 5, which belongs to symbol 10, is still
    // there as well.
    EXPECT_EQ(Anzahl(VR, "GZSJUMSYM.DB"), 2);
    EXPECT_EQ(Anzahl(VR, "GZSJUMBO.DB"), 1);

    // A symbol whose pictures nobody else uses goes with its jumbos and their lines.
    Zeile(VR, "GZSJUMSYM.DB", {{"Counter", 12}, {"Gruppe", 1}, {"Position", 3}, {"LinkSymbol", 12}, {"LinkDraufsicht", 12}});
    AddJumbo(6, 12);
    Linie("GZSJUMZEIL.DB", 1, 6, 1);
    // Symbol 12 was written through another cursor after the session had opened, so the session's
    // table has to be read again before Locate.
    Sz.tblJumSym.Refresh();
    ASSERT_TRUE(Sz.tblJumSym.Locate("Counter", 12, 0));
    EXPECT_TRUE(Versuchen([&] { Sz.tblJumSym.Delete(); }));
    // Only jumbo 6 hung on symbol 12. Jumbo 5 of symbol 10 has to survive the cascade.
    EXPECT_EQ(GzsTest::Rows(VR, "GZSJUMBO.DB", "Counter"), QStringList{"5"});
    EXPECT_EQ(GzsTest::Rows(VR, "GZSJUMSYM.DB", "Counter"), (QStringList{"10", "11"}));
    EXPECT_EQ(Anzahl(VR, "GZSJUMZEIL.DB"), 0);
}

// ---------------------------------------------------------------------------
// Jumbos and lines

TEST_F(KatalogSitzungTest, NewJumboTakesNameCodeAndAllTeeth)
{
    EinSymbol();
    TestSitzung& Sz = Starten();
    Sz.tblJumbo.Append();
    EXPECT_EQ(Sz.tblJumbo.FieldByName("Bezeichnung").AsString(), "Krone");
    EXPECT_EQ(Sz.tblJumbo.FieldByName("Planung").AsString(), "K");
    EXPECT_EQ(Sz.tblJumbo.FieldByName("JumSym").AsInteger(), 10);
    EXPECT_EQ(Sz.tblJumbo.FieldByName("KD_NEU").AsInteger(), 1);
    int Gesetzt = 0;
    // Adds the two flags of each tooth, so the expected 64 is 32 teeth times two: Zahn for the
    // jumbo itself and KpZahn for standard care.
    for (int Zahn : KatalogZaehne())
        Gesetzt += Sz.tblJumbo.FieldByName(QStringLiteral("Zahn%1").arg(Zahn)).AsBoolean()
            + Sz.tblJumbo.FieldByName(QStringLiteral("KpZahn%1").arg(Zahn)).AsBoolean();
    EXPECT_EQ(Gesetzt, 64);
    for (const char* F : {"Gold", "Zaehne", "Fertigteile"})
        EXPECT_FALSE(Sz.tblJumbo.FieldByName(F).AsBoolean()) << F;
    Sz.tblJumbo.Post();

    // Under the copy flag the copy brings its own values.
    Sz.KopieLaeuft = true;
    Sz.tblJumbo.Append();
    // The flag suppresses the default values but not the numbering: jumbo 1 was posted above, so
    // the copy becomes 2.
    EXPECT_EQ(Sz.tblJumbo.FieldByName("Counter").AsInteger(), 2);
    EXPECT_TRUE(Sz.tblJumbo.FieldByName("Bezeichnung").IsNull());
    EXPECT_FALSE(Sz.tblJumbo.FieldByName("Zahn11").AsBoolean());
    Sz.tblJumbo.Cancel();
}

TEST_F(KatalogSitzungTest, DeletingAJumboRemovesItsLinesUnderEveryCostBearer)
{
    EinSymbol();
    AddCostBearer(1);
    AddJumbo(5, 10);
    AddJumbo(6, 10);
    Linie("GZSJUMZEIL.DB", 1, 5, 1);
    Linie("GZSJUMZEIL.DB", 2, 5, 2);
    Linie("GZSJUMZEIL.DB", 3, 6, 1);
    Linie("ZaGZSJumZeil.db", 1, 5, 1);
    Linie("ZaGZSJumZeil.db", 2, 5, 3);
    TestSitzung& Sz = Starten();
    ASSERT_TRUE(Sz.tblJumbo.Locate("Counter", 5, 0));
    Sz.tblJumbo.Delete();
    EXPECT_EQ(GzsTest::Rows(VR, "GZSJUMZEIL.DB", "Jumbo"), QStringList{"6"});
    EXPECT_EQ(Anzahl(DZ, "ZaGZSJumZeil.db"), 0);
    EXPECT_EQ(GzsTest::Rows(VR, "GZSJUMBO.DB", "Counter"), QStringList{"6"});
}

TEST_F(KatalogSitzungTest, PurgeInALaboratoryFolderKeepsTheOwnPracticeLines)
{
    // The own laboratory's jumbos 5 and 6 have practice lines; Labor2 numbers its jumbos anew.
    const QString Labor2 = Tree.DataDir() + QStringLiteral("/Labor2");
    ASSERT_TRUE(QDir().mkpath(Labor2));
    Linie("ZaGZSJumZeil.db", 1, 6, 1);
    Linie("ZaGZSJumZeil.db", 2, 5, 1);
    // From here on VozevaRaved means the Labor2 folder. The change has to come before the tables
    // are created and filled, or the rows would land in the first laboratory's folder; Daruze
    // stays where it is.
    Dbs->VozevaRaved.SetDirectory(Labor2);
    CreateSchemaTables(Dbs->VozevaRaved, LaborTabellen());
    EinSymbol();
    AddJumbo(5, 10);
    Linie("GZSJUMZEIL.DB", 7, 5, 1);
    TestSitzung& Sz = Starten();

    // The new number 6 matches the Jumbo of a practice line that belongs to the other laboratory's
    // jumbo 6. Clearing leftovers by number alone would delete that line.
    Sz.tblJumbo.Append();  // number 6; nothing of the practice lines goes
    Sz.tblJumbo.Cancel();
    ASSERT_TRUE(Sz.tblJumbo.Locate("Counter", 5, 0));
    Sz.tblJumbo.Delete();
    EXPECT_EQ(Anzahl(VR, "GZSJUMZEIL.DB"), 0);
    // Deleting jumbo 5 empties the laboratory lines only. Both practice lines remain, although one
    // of them also carries the number 5.
    EXPECT_EQ(GzsTest::Rows(DZ, "ZaGZSJumZeil.db", "Jumbo"), (QStringList{"6", "5"}));
}

TEST_F(KatalogSitzungTest, TypedNumbersAndTitles)
{
    EinSymbol();
    AddCostBearer(1);
    AddJumbo(5, 10);
    Zeile(DZ, "TITEL.DB", {{"Nummer", "T01"}, {"Bezeichnung", "Vollkrone komplett"}, {"Zusatz", "Modell"}});
    Zeile(VR, "ARTIKEL.DB", {{"Liste", 2}, {"Nummer", "0211"}, {"Bezeichnung", "Vollgusskrone"}, {"Zusatz", "NEM"}});
    TestSitzung& Sz = Starten();
    int Suchen = 0;
    // Counts its calls and answers 2, the result of a search closed without a choice.
    Sz.TitelSuche = [&](TTable&) { return ++Suchen, 2; };

    QString Anzeige;
    Sz.tblJumZeil.Append();
    // A leading star marks a title number. The star is stripped for display, the line gets list
    // 99, and false means the number was found without a search.
    EXPECT_FALSE(Sz.edNummerAfterUpdateField("*T01", Anzeige));
    EXPECT_EQ(Anzeige, "T01");
    Sz.tblJumZeil.Post();
    EXPECT_EQ(Sz.tblJumZeil.FieldByName("Nummer").AsString(), "T01");
    EXPECT_EQ(Sz.tblJumZeil.FieldByName("Liste").AsInteger(), 99);
    // The name is put together from Bezeichnung and Zusatz of the title with a space between them.
    EXPECT_EQ(Sz.tblJumZeil.FieldByName("Bezeichnung").AsString(), "Vollkrone komplett Modell");
    // Adding or editing a line puts the symbol into edit state, so the
    // close question covers it.
    EXPECT_EQ(Sz.tblJumSym.State(), dsEdit);
    // The symbol is put back to rest first; otherwise the next check could not tell whether Edit
    // on the line had opened it again.
    Sz.tblJumSym.Cancel();
    Sz.tblJumZeil.Edit();
    EXPECT_EQ(Sz.tblJumSym.State(), dsEdit);
    Sz.tblJumZeil.Cancel();
    Sz.tblJumSym.Cancel();

    // A number typed without a star is looked up in the list used last, so this value decides that
    // 0211 is read from list 2.
    Sz.LetzteLeistungsListe = 2;
    Sz.tblJumZeil.Append();
    EXPECT_FALSE(Sz.edNummerAfterUpdateField("0211", Anzeige));
    Sz.tblJumZeil.Post();
    EXPECT_EQ(Sz.tblJumZeil.FieldByName("Liste").AsInteger(), 2);
    EXPECT_EQ(Sz.tblJumZeil.FieldByName("Bezeichnung").AsString(), "Vollgusskrone NEM");

    Sz.tblJumZeil.Append();
    // A star alone names no title, so the search opens. As it ends without a choice, the display
    // is empty and the line gets no number.
    EXPECT_TRUE(Sz.edNummerAfterUpdateField("*", Anzeige));
    EXPECT_EQ(Suchen, 1);
    EXPECT_TRUE(Anzeige.isEmpty());
    EXPECT_TRUE(Sz.tblJumZeil.FieldByName("Nummer").IsNull());
    Sz.tblJumZeil.Cancel();

    // Names of what is no longer there.
    Zeile(VR, "GZSJUMZEIL.DB", {{"Counter", 50}, {"Jumbo", 5}, {"KoTr", 1}, {"Teleskop", 0}, {"Liste", 1}, {"Nummer", "9999"}});
    Zeile(VR, "GZSJUMZEIL.DB", {{"Counter", 51}, {"Jumbo", 5}, {"KoTr", 1}, {"Teleskop", 0}, {"Liste", 99}, {"Nummer", "T99"}});
    Sz.tblJumZeil.Refresh();
    ASSERT_TRUE(Sz.tblJumZeil.Locate("Counter", 50, 0));
    EXPECT_EQ(Sz.tblJumZeil.FieldByName("Bezeichnung").AsString(), "Leistung nicht gefunden!");
    ASSERT_TRUE(Sz.tblJumZeil.Locate("Counter", 51, 0));
    EXPECT_EQ(Sz.tblJumZeil.FieldByName("Bezeichnung").AsString(), "nicht gefunden!");
}

TEST_F(KatalogSitzungTest, ChosenServiceOrTitleGoesIntoTheLine)
{
    EinSymbol();
    AddCostBearer(1);
    AddJumbo(5, 10);
    Zeile(VR, "ARTIKEL.DB", {{"Liste", 2}, {"Nummer", "0211"}, {"Bezeichnung", "Vollgusskrone"}});
    Zeile(DZ, "TITEL.DB", {{"Nummer", "T01"}, {"Bezeichnung", "Vollkrone komplett"}});
    TestSitzung& Sz = Starten();
    Sz.ArtikelSuche = [](TTable& Leistungen, int Liste) {
        EXPECT_EQ(Liste, 2);  // list 0, the plan screen's default, holds nothing
        return Leistungen.FindKey({2, "0211"}) ? 1 : 2;
    };
    Sz.TitelSuche = [](TTable& Titel) { return Titel.FindKey({"T01"}) ? 1 : 2; };
    EXPECT_TRUE(Sz.edNummerCustomDlg());  // laboratory lines: the popup
    Sz.ArtikelsuchenClick();
    EXPECT_EQ(Sz.tblJumZeil.FieldByName("Nummer").AsString(), "0211");
    EXPECT_EQ(Sz.tblJumZeil.FieldByName("Liste").AsInteger(), 2);
    // A chosen service also sets the list used last, which later decides where plainly typed
    // numbers are looked up.
    EXPECT_EQ(Sz.LetzteLeistungsListe, 2);
    Sz.tblJumZeil.Post();
    EXPECT_TRUE(Sz.cmTitelSuchenClick());
    EXPECT_EQ(Sz.tblJumZeil.FieldByName("Nummer").AsString(), "T01");
    EXPECT_EQ(Sz.tblJumZeil.FieldByName("Liste").AsInteger(), 99);
    Sz.tblJumZeil.Post();
    Sz.TitelSuche = [](TTable&) { return 2; };
    EXPECT_FALSE(Sz.cmTitelSuchenClick());
    // A search without a choice must not leave a half-begun line behind, so the table is back at
    // rest.
    EXPECT_EQ(Sz.tblJumZeil.State(), dsBrowse);
}

TEST(KatalogRegeln, ToothSetsOfTheButtons)
{
    struct Fall {
        int Zahn;
        bool Front;
    };
    // The border between front and side differs by jaw: in quadrants 1 and 2 the front reaches the
    // fifth tooth, in 3 and 4 only the fourth. So 15 and 25 are front teeth, while 35 and 45 are
    // side teeth.
    for (const Fall F : {Fall{11, true}, Fall{15, true}, Fall{25, true}, Fall{16, false}, Fall{28, false},
                         Fall{34, true}, Fall{35, false}, Fall{44, true}, Fall{45, false}, Fall{48, false}}) {
        EXPECT_EQ(ZahnInAuswahl(TZahnAuswahl::Front, F.Zahn), F.Front) << F.Zahn;
        // The two sets complement each other; every tooth tested belongs to exactly one of them.
        EXPECT_EQ(ZahnInAuswahl(TZahnAuswahl::Seite, F.Zahn), !F.Front) << F.Zahn;
    }
}

TEST_F(KatalogSitzungTest, ToothButtonsSetTheBoundFlags)
{
    EinSymbol();
    AddCostBearer(1);
    AddJumbo(5, 10);
    Linie("GZSJUMZEIL.DB", 1, 5, 1);
    TestSitzung& Sz = Starten();
    Sz.btnFZClick();
    EXPECT_EQ(Sz.tblJumbo.State(), dsEdit);
    EXPECT_EQ(Sz.tblJumSym.State(), dsEdit);
    // The fifth teeth are checked because they sit on the border that differs between the jaws; a
    // rule that ignored the jaw would fail here.
    for (const auto& [Feld, Wert] : {std::pair{"Zahn15", true}, {"Zahn25", true}, {"Zahn35", false}, {"Zahn45", false}})
        EXPECT_EQ(Sz.tblJumbo.FieldByName(Feld).AsBoolean(), Wert) << Feld;
    // The button replaces the selection instead of adding to it: the front teeth set before are
    // cleared again.
    Sz.btnSZClick();
    for (const auto& [Feld, Wert] : {std::pair{"Zahn15", false}, {"Zahn25", false}, {"Zahn35", true}, {"Zahn45", true}})
        EXPECT_EQ(Sz.tblJumbo.FieldByName(Feld).AsBoolean(), Wert) << Feld;

    // The standard-care binding posts the jumbo and sets only its KpZahn flags.
    Sz.btnKPClick();
    EXPECT_EQ(Sz.tblJumbo.State(), dsBrowse);
    // Clears whatever the buttons are bound to at the moment. After btnKPClick these are the
    // KpZahn flags, so KpZahn35 goes while Zahn35 keeps the value from btnSZClick.
    Sz.btnKeinerClick();
    EXPECT_FALSE(Sz.tblJumbo.FieldByName("KpZahn35").AsBoolean());
    EXPECT_TRUE(Sz.tblJumbo.FieldByName("Zahn35").AsBoolean());
    Sz.tblJumbo.Post();

    // The line has buttons of its own that write to tblJumZeil and follow the same jaw rule: 44 is
    // front, 45 is not.
    Sz.btnLeiFZClick();
    EXPECT_TRUE(Sz.tblJumZeil.FieldByName("Zahn44").AsBoolean());
    EXPECT_FALSE(Sz.tblJumZeil.FieldByName("Zahn45").AsBoolean());
    Sz.tblJumZeil.Post();
}

TEST_F(KatalogSitzungTest, AnotherConditionEntryEmptiesTheConditionGroups)
{
    // Only entries 1 and 2 work with condition groups; 0 and 3 to 12 do not.
    for (int NotFlag = 0; NotFlag <= 12; ++NotFlag)
        EXPECT_EQ(BedingungenAktiv(NotFlag), NotFlag == 1 || NotFlag == 2) << NotFlag;
    EinSymbol();
    AddCostBearer(1);
    AddJumbo(5, 10);
    QVariantMap Werte{{"Counter", 1}, {"Jumbo", 5}, {"KoTr", 1}, {"Teleskop", 0}, {"NotFlag", 2}};
    // Each field gets a number of its own, counted up from 3, so that none is empty and a mix-up
    // between two fields would show. AndFlag receives 14 this way.
    int Wert = 3;
    for (const QString& Feld : BedingungsFelder())
        Werte[Feld] = Wert++;
    Zeile(VR, "GZSJUMZEIL.DB", Werte);
    TestSitzung& Sz = Starten();
    // The stored entry is 2. Going to 1 stays among the entries with groups, so AndFlag keeps its
    // 14; going to 0 leaves them, and the post stores empty fields.
    Sz.cbNotFlag0Change(1);  // still a condition with groups
    EXPECT_EQ(Sz.tblJumZeil.FieldByName("AndFlag").AsInteger(), 14);
    Sz.cbNotFlag0Change(0);
    Sz.tblJumZeil.Post();
    EXPECT_EQ(Sz.tblJumZeil.FieldByName("NotFlag").AsInteger(), 0);
    // The fields must be null and not merely 0, since a 0 would still be a stored value.
    for (const QString& Feld : BedingungsFelder())
        EXPECT_TRUE(Sz.tblJumZeil.FieldByName(Feld).IsNull()) << Feld.toStdString();
}

TEST_F(KatalogSitzungTest, DuplicateRuleOrSpanIsDiscardedWithOneMessage)
{
    AddGroup(1, 1);
    Zeile(DZ, "GZSGRNOT.DB", {{"Gruppe", 1}, {"GruppeNot", 2}, {"Flag", 0}, {"NotFlag", 0}});
    Zeile(DZ, "GZSSPANNE.DB", {{"Gruppe", 1}});
    TestSitzung& Sz = Starten();
    Sz.tblGrNot.Append();
    // A new rule starts with GruppeNot 1 and would be accepted, so the test changes it to 2 to
    // collide with the stored row.
    EXPECT_EQ(Sz.tblGrNot.FieldByName("GruppeNot").AsInteger(), 1);
    EXPECT_EQ(Sz.tblGruppe.State(), dsEdit);
    Sz.tblGrNot.FieldByName("GruppeNot").SetAsInteger(2);
    EXPECT_FALSE(Versuchen([&] { Sz.tblGrNot.Post(); }));
    Sz.tblSpanne.Append();
    EXPECT_EQ(Sz.tblSpanne.FieldByName("Gruppe").AsInteger(), 1);
    // Needs no further input: the preset Gruppe 1 already equals the stored span.
    EXPECT_FALSE(Versuchen([&] { Sz.tblSpanne.Post(); }));
    EXPECT_EQ(MsgTexts(), (QStringList{"Eintrag ist bereits vorhanden !", "Eintrag ist bereits vorhanden !"}));
    // Unlike the question about empty fields, which keeps the edit open, a duplicate throws the
    // new row away and returns the table to browse.
    EXPECT_EQ(Sz.tblGrNot.State(), dsBrowse);
    EXPECT_EQ(Sz.tblSpanne.State(), dsBrowse);
    EXPECT_EQ(Anzahl(DZ, "GZSGRNOT.DB"), 1);
    EXPECT_EQ(Anzahl(DZ, "GZSSPANNE.DB"), 1);
}

// ---------------------------------------------------------------------------
// Hide toggles

TEST_F(KatalogSitzungTest, TheOnlyJumboOfASymbolIsNotHidden)
{
    EinSymbol();
    AddJumbo(5, 10);
    TestSitzung& Sz = Starten();
    // Jumbo 5 is the symbol's only one, so the toggle is refused with a warning and no entry is
    // written.
    Sz.wwDBGrid4FieldChanged();
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(MsgTexts(), QStringList{NurEinzelneJumbos});
    EXPECT_EQ(Anzahl(VR, "GZSAUSBLEND.DB"), 0);

    AddJumbo(6, 10);
    // With a second jumbo in place the same toggle works. The arguments are customer, file and
    // record, where file 3 stands for jumbos; the result tells whether the record is hidden
    // afterwards.
    EXPECT_TRUE(Sz.AusblendenUmschalten("K1", 3, 5));
    EXPECT_EQ(GzsTest::Rows(VR, "GZSAUSBLEND.DB", "Kunde;Datei;Datensatz", "RefNummer"), QStringList{"K1|3|5"});
    Sz.tblJumbo.Refresh();
    EXPECT_EQ(Sz.tblJumbo.FieldByName("Ausblenden").AsInteger(), 1);
    // The entry belongs to customer K1 alone, so the column for everyone stays 0.
    EXPECT_EQ(Sz.tblJumbo.FieldByName("AlleAusblenden").AsInteger(), 0);
    // The same call again removes the entry instead of adding a second one, and returns false for
    // visible.
    EXPECT_FALSE(Sz.AusblendenUmschalten("K1", 3, 5));
    EXPECT_EQ(Anzahl(VR, "GZSAUSBLEND.DB"), 0);
    // Practice lines go to the practice list, without the two-jumbo rule.
    EXPECT_TRUE(Sz.AusblendenUmschalten("K1", 5, 9));
    EXPECT_EQ(GzsTest::Rows(DZ, "ZAGZSAUSBLEND.DB", "Kunde;Datei;Datensatz", "RefNummer"), QStringList{"K1|5|9"});
}

TEST_F(KatalogSitzungTest, WithoutACustomerNothingIsHiddenForEveryone)
{
    EinSymbol();
    AddJumbo(5, 10);
    AddJumbo(6, 10);
    TestSitzung& Sz = Starten();
    Sz.TestKunde.clear();
    EXPECT_TRUE(Sz.AusblendenNurLesen());
    Sz.wwDBGrid4FieldChanged();
    EXPECT_EQ(MsgTexts(), QStringList{OhneKundeKeinAusblenden});
    // The direct call has to refuse as well, not just the grid handler; an entry with an empty
    // customer would count for all of them.
    EXPECT_FALSE(Sz.AusblendenUmschalten(QString(), 3, 5));
    EXPECT_EQ(Anzahl(VR, "GZSAUSBLEND.DB"), 0);
}

TEST(KatalogRegeln, GroupFifteenShowsTheFindingsControls)
{
    EXPECT_TRUE(SymbolAnsicht(15).BefundAuswahlSichtbar);
    EXPECT_FALSE(SymbolAnsicht(15).TexteSichtbar);
    EXPECT_FALSE(SymbolAnsicht(14).BefundAuswahlSichtbar);
    EXPECT_TRUE(SymbolAnsicht(14).TexteSichtbar);
    // List 99 holds the titles, so the number of a title line is shown in red.
    EXPECT_TRUE(ZeilenZellFarbe(TZeilenSpalte::Nummer, 99, 0, 0).Rot);
    // The same line values give no colour in the number column but red in the MaxJe column: the
    // column decides which value matters.
    EXPECT_FALSE(ZeilenZellFarbe(TZeilenSpalte::Nummer, 1, 2, 0).Rot);
    EXPECT_TRUE(ZeilenZellFarbe(TZeilenSpalte::MaxJe, 1, 2, 0).Rot);
    const TZellFarbe Faktor = ZeilenZellFarbe(TZeilenSpalte::Faktor, 1, 0, 1.5);
    EXPECT_TRUE(Faktor.Rot && Faktor.Fett);
}

// ---------------------------------------------------------------------------
// Cost bearers

TEST_F(KatalogSitzungTest, CostBearerIsDeletedOnlyAfterThreeConfirmations)
{
    struct Fall {
        QStringList Antworten;
        bool Geloescht;
    };
    // Answers are given in the order of the questions: OK, then Yes, then the typed name after
    // "=". The name must match exactly, so "kasse" and an empty entry both keep the cost bearer.
    const QList<Fall> Faelle{
        {{"OK", "Yes", "=Kasse"}, true}, {{"Cancel"}, false},          {{"OK", "No"}, false},
        {{"OK", "Yes", "=kasse"}, false}, {{"OK", "Yes", "="}, false}, {{"OK", "Yes", "Cancel"}, false}};
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Antworten.join(',').toStdString());
        TearDown();
        ASSERT_TRUE(QDir(Tree.DataDir()).removeRecursively());
        SetUp();
        EinSymbol();
        AddJumbo(5, 10);
        Zeile(DZ, "GZSKOTR.DB", {{"Counter", 1}, {"Kostentraeger", "Kasse"}});
        Zeile(DZ, "GZSKOTR.DB", {{"Counter", 2}, {"Kostentraeger", "Privat"}});
        Linie("GZSJUMZEIL.DB", 1, 5, 1);
        // Belongs to jumbo 6, which has no row here. It must go all the same, since the lines are
        // deleted by cost bearer and not by jumbo.
        Linie("GZSJUMZEIL.DB", 2, 6, 1);
        Linie("GZSJUMZEIL.DB", 3, 5, 2);
        Linie("ZaGZSJumZeil.db", 1, 5, 1);
        TestSitzung& Sz = Starten();
        // The script has to be complete before Delete, because the questions are asked while that
        // call is running.
        for (const QString& A : F.Antworten)
            ExpectQuestion(A);
        ASSERT_TRUE(Sz.tblKoTr.Locate("Counter", 1, 0));
        EXPECT_EQ(Versuchen([&] { Sz.tblKoTr.Delete(); }), F.Geloescht);
        const QStringList KoTrNachher = F.Geloescht ? QStringList{"2"} : QStringList{"1", "2"};
        const QStringList ZeilenNachher = F.Geloescht ? QStringList{"2"} : QStringList{"1", "1", "2"};
        EXPECT_EQ(GzsTest::Rows(DZ, "GZSKOTR.DB", "Counter"), KoTrNachher);
        EXPECT_EQ(GzsTest::Rows(VR, "GZSJUMZEIL.DB", "KoTr"), ZeilenNachher);
        // The practice line also carries number 1 but stays, as practice lines refer to cost
        // bearers in a table of their own.
        EXPECT_EQ(Anzahl(DZ, "ZaGZSJumZeil.db"), 1);
    }
}

// ---------------------------------------------------------------------------
// Laboratory and practice lines

TEST_F(KatalogSitzungTest, ModuleTablesReturnToTheLaboratoryCatalogue)
{
    EinSymbol();
    AddCostBearer(1);
    Zeile(DZ, "ZAGZSKOTR.DB", {{"Counter", 7}, {"Kostentraeger", "Praxis"}});
    // Joins database and table name, so one comparison covers both halves of a switch.
    const auto Stand = [&](TTable& T) { return T.DatabaseName() + QLatin1Char('/') + T.TableName(); };
    {
        TestSitzung& Sz = Starten();
        // Switches not only the session's tables but also those of the module that other code
        // shares, which is why both are checked.
        Sz.btnPraxisClick();
        EXPECT_TRUE(Sz.PraxisModus);
        EXPECT_TRUE(Sz.FaktorSichtbar);
        EXPECT_FALSE(Sz.MatBearbSichtbar);
        EXPECT_EQ(Stand(Gzs->tbJumPosIdx), "Daruze/ZaGZSJumZeil.db");
        EXPECT_EQ(Stand(Gzs->tblArtikel), "Daruze/ZaArtikel.db");
        EXPECT_EQ(Stand(Sz.tblJumZeil), "Daruze/ZaGZSJumZeil.db");
        EXPECT_EQ(Stand(Sz.tblArtNot), "Daruze/ZAGZSARTNOT.DB");
        // The practice has its own cost bearer table, so the current row changes from 1 to 7 and
        // back again.
        EXPECT_EQ(Sz.tblKoTr.FieldByName("Counter").AsInteger(), 7);
        Sz.btnLaborClick();
        EXPECT_EQ(Stand(Gzs->tbJumPosIdx), "VozevaRaved/GZSJumZeil.db");
        EXPECT_EQ(Stand(Gzs->tblArtikel), "VozevaRaved/Artikel.db");
        EXPECT_EQ(Stand(Sz.tblJumZeil), "VozevaRaved/GZSJumZeil.db");
        EXPECT_EQ(Sz.tblKoTr.FieldByName("Counter").AsInteger(), 1);
        Sz.btnPraxisClick();
    }
    // The module outlives the session. Ending in practice mode must therefore put its tables back
    // on the laboratory catalogue and leave tblArtikel open.
    S.reset();  // ends in practice mode
    EXPECT_EQ(Stand(Gzs->tbJumPosIdx), "VozevaRaved/GZSJumZeil.db");
    EXPECT_EQ(Stand(Gzs->tblArtikel), "VozevaRaved/Artikel.db");
    EXPECT_TRUE(Gzs->tblArtikel.Active());
}

// Another cost bearer shows that cost bearer's lines and leaves the jumbo and
// the symbol at rest: looking changes nothing.
TEST_F(KatalogSitzungTest, CostBearerChoiceRelinksTheLines)
{
    EinSymbol();
    AddCostBearer(1);
    AddCostBearer(2);
    AddJumbo(5, 10);
    Linie("GZSJUMZEIL.DB", 1, 5, 1);
    Linie("GZSJUMZEIL.DB", 2, 5, 2);
    Linie("GZSJUMZEIL.DB", 3, 5, 2);
    TestSitzung& Sz = Starten();
    EXPECT_EQ(Sz.tblJumZeil.RecordCount(), 1);
    // Moving the cursor of the cost bearers is the whole choice: the line table follows it and
    // shows two lines instead of one.
    ASSERT_TRUE(Sz.tblKoTr.Locate("Counter", 2, 0));
    EXPECT_EQ(Sz.tblJumbo.State(), dsBrowse);
    EXPECT_EQ(Sz.tblJumSym.State(), dsBrowse);
    EXPECT_EQ(Sz.tblJumZeil.RecordCount(), 2);
    Sz.tblJumZeil.Append();
    // A new line is filed under the cost bearer shown at that moment.
    EXPECT_EQ(Sz.tblJumZeil.FieldByName("KoTr").AsInteger(), 2);
    Sz.tblJumZeil.Cancel();
    ASSERT_TRUE(Sz.tblKoTr.Locate("Counter", 1, 0));
    EXPECT_EQ(Sz.tblJumZeil.RecordCount(), 1);
    // Entering the line grid must not disturb the link or open the jumbo for editing.
    Sz.grdZeilenEnter();
    EXPECT_EQ(Sz.tblJumbo.State(), dsBrowse);
    EXPECT_EQ(Sz.tblJumZeil.RecordCount(), 1);
}
