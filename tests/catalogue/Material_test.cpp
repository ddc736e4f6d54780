// The material master's rules on a copy of the demonstration data, with the
// practice system's laboratory import program replaced by a stub.
#include "catalogue/ArtikelSeiten.h"
#include "catalogue/LeistungSitzung.h"
#include "catalogue/MaterialSitzung.h"
#include "catalogue/TfrmMaterial.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/PatientControls.h"
#include "platform/engine/EDatabaseError.h"
#include "tests/catalogue/DsWinStub.h"
#include "tests/catalogue/LeistungFixture.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

namespace {

// Database names passed to the table helpers. In these tests ARTIKEL.DB is opened through VR and
// the other tables through DZ, so a new test has to pair table and name the same way.
const QString VR = QStringLiteral("VozevaRaved");
const QString DZ = QStringLiteral("Daruze");
// The question asked before a material and its dependents are deleted. The carriage return is part
// of the text as the dialog gives it. Two tests further down declare a local constant of the same
// name for the question asked on closing, which hides this one there.
const QString Frage = QStringLiteral("Alle zu diesem Material gehörenden Kunden-Depots\rund sämtliche Umsatzwerte / "
                                     "Bewegungen löschen ?");

}  // namespace

// The first part runs up to and including the last percent sign among the first 60 characters,
// plus the blanks that follow it; what remains is the second part. Without a usable percent sign
// the first part stays empty and the whole text goes into the second. A text of at most 60
// characters is not split.
TEST(Material, TheCompositionIsSplitAfterTheLastPercentWithinSixty)
{
    // 39 letters, so that a percent sign appended to them is character 40. The positions in the
    // case names count from 1.
    const QString A40 = QString(39, QLatin1Char('a'));
    // Some lengths worked out: 39 letters, the percent sign and two blanks give 42, and the 28
    // letters b are the rest. "10% x 20% " has its last percent sign at 9 and a blank at 10, hence
    // 10. In "exactly 60" the sign is at 51, yet the nine letters after it stay in the first part
    // because the whole text fits. A sign at position 1 does not count, nor does one at 66.
    const struct {
        const char* Fall;
        QString Text;
        int TextLaenge;  // the rest takes what is left
    } Faelle[] = {
        {"% at 40 and two blanks", A40 + QStringLiteral("%  ") + QString(28, QLatin1Char('b')), 42},
        {"no %", QString(70, QLatin1Char('c')), 0},
        {"% at 1 only", QStringLiteral("%") + QString(69, QLatin1Char('d')), 0},
        {"% at 60", QString(59, QLatin1Char('e')) + QStringLiteral("%") + QString(10, QLatin1Char('f')), 60},
        {"% beyond 60 only", QString(65, QLatin1Char('g')) + QStringLiteral("%") + QString(4, QLatin1Char('h')), 0},
        {"blanks to the end", A40 + QStringLiteral("%") + QString(30, QLatin1Char(' ')), 69},
        {"the last % counts", QStringLiteral("10% x 20% ") + QString(60, QLatin1Char('i')), 10},
        {"exactly 60", QString(50, QLatin1Char('j')) + QStringLiteral("%") + QString(9, QLatin1Char('k')), 60},
        {"short", QStringLiteral("Au 60%"), 6},
    };
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Fall);
        const auto [Text, Zusatz] = ZusammensetzungTeilen(F.Text);
        EXPECT_EQ(Text.size(), F.TextLaenge);
        // Joining both parts must give the input back, so no blank or letter may be lost or
        // doubled at the cut. The length check alone would not notice that.
        EXPECT_EQ(Text + Zusatz, F.Text);
        // Here 40 characters are followed by 30 blanks, 70 in all. The blanks are followed past
        // character 60, but the first part ends at 69 so that the second is not empty.
        if (QLatin1String(F.Fall) == QLatin1String("blanks to the end")) {
            // Never beyond the last character: the rest keeps one.
            EXPECT_EQ(Zusatz, QStringLiteral(" "));
        }
    }
}

// Adds a folder for the import program and helpers that write rows straight into the tables, past
// the session and the editor. The helpers are static and share the test's database, so cases
// looped over inside one test see the rows of the cases before them; that is why such loops use a
// different number or list for each case, or clear up first.
class MaterialTest : public LeistungFixture {
protected:
    // The import program counts as absent after the set-up. A test about the hand-over has to
    // create the stub on DsWinOrdner and set DsWinVorhanden to true itself; the other tests save
    // without a hand-over.
    void SetUp() override
    {
        LeistungFixture::SetUp();
        DsWinOrdner = Tree.Path(QStringLiteral("dswin"));
        QDir().mkpath(DsWinOrdner);
        Settings.DsWinPfad = DsWinOrdner;
        DsWinVorhanden = false;
    }
    // Reverse order of SetUp: the flag goes back to false before the base class takes its part
    // down.
    void TearDown() override
    {
        DsWinVorhanden = false;
        LeistungFixture::TearDown();
    }
    // The editor shown as the active window, on the given list.
    static void AktivAufListe(TfrmMaterial& F, int Liste)
    {
        // Qt gives keyboard focus only to widgets of the active window, so tests that set the
        // focus and send keys need these three calls first. Setting the index of a combo box from
        // code does not emit its activated signal, which is why the change handler is called by
        // hand afterwards. The index in the box equals the list number.
        F.show();
        F.activateWindow();
        QApplication::setActiveWindow(&F);
        F.cbListe->setCurrentIndex(Liste);
        F.cbListeChange();
    }

    // Writes one stored material. Kenner 1 is what tells a material from other rows of ARTIKEL.DB;
    // some tests add a row with Kenner 0 to have a number taken by something else. The name is
    // built from the number, "Material 912" for 912, and later tests compare against exactly that
    // text.
    static void Material(int Liste, const QString& Nummer, int Abteilung, int MNGruppe)
    {
        Anfuegen(VR, QStringLiteral("ARTIKEL.DB"),
                 {{"Liste", Liste}, {"Nummer", Nummer}, {"Bezeichnung", QStringLiteral("Material %1").arg(Nummer)},
                  {"Kenner", 1}, {"Abteilung", Abteilung}, {"MNGruppe", MNGruppe}, {"Preis0", 10.0}});
    }

    // The session on list 7, standing on the material.
    static void Gehe(TMaterialSitzung& S, const QString& Nummer)
    {
        // The list is changed first and the key looked up after it, because the key consists of
        // list and number. A failing ASSERT leaves this helper only; the calling test goes on, and
        // its later checks then fail as well.
        ASSERT_TRUE(S.ListeWechseln(7));
        ASSERT_TRUE(S.tblArtikel.FindKey({7, Nummer}));
    }

    // A material with turnover, material proof, movements, two depots with
    // their months and a precious-metal booking with two lines; and a second
    // material with a depot and a booking of its own.
    static void MitAbhaengigen()
    {
        // Both materials are on the same list, so a deletion that went by the list alone would
        // also hit 913 and show up in its counts.
        Material(7, QStringLiteral("912"), 0, 1);
        Material(7, QStringLiteral("913"), 0, 1);
        for (int Jahr : {2023, 2024})
            Anfuegen(DZ, QStringLiteral("ARTUMS.DB"), {{"Liste", 7}, {"Nummer", "912"}, {"Jahr", Jahr}, {"Monat", 5}});
        Anfuegen(DZ, QStringLiteral("MNPOS.DB"), {{"Gruppe", 1}, {"Liste", 7}, {"Nummer", "912"}, {"Hersteller", "H"}});
        Anfuegen(DZ, QStringLiteral("MATBEWEG.DB"), {{"Kunde", "100"}, {"BelegTyp", 1}, {"RG_Nummer", "R1"}, {"Zeile", 1.0},
                                                     {"Liste", 7}, {"Nummer", "912"}});
        // 912 gets a depot with customers 100 and 200, 913 only with customer 100, and a depot has
        // two months. That makes 2 depots and 4 months against 1 and 2. Customer 100 is shared on
        // purpose of the check: going by the customer without the material number would take rows
        // from 913.
        for (const char* Nr : {"912", "913"}) {
            for (const char* Kunde : {"100", "200"}) {
                if (QLatin1String(Nr) == QLatin1String("913") && QLatin1String(Kunde) == QLatin1String("200"))
                    continue;
                Anfuegen(DZ, QStringLiteral("DEPOT.DB"),
                         {{"Typ", 1}, {"Kunden_Nr", Kunde}, {"Liste_Nr", 7}, {"Artikel_Nr", Nr}});
                for (int Monat : {1, 2})
                    Anfuegen(DZ, QStringLiteral("KDEPUMS.DB"), {{"Typ", 1}, {"Kunden_Nr", Kunde}, {"Liste_Nr", 7},
                                                                {"Artikel_Nr", Nr}, {"Jahr", 2024}, {"Monat", Monat}});
            }
        }
        Anfuegen(DZ, QStringLiteral("GTRBUCH.DB"), {{"Referenz", 9001}, {"Liste", 7}, {"Metall", "912"}});
        Anfuegen(DZ, QStringLiteral("GTRBUCH.DB"), {{"Referenz", 9002}, {"Liste", 7}, {"Metall", "913"}});
        // The lines carry the same number "x" for both materials, so only Referenz ties them to a
        // booking and through it to a material. Deleting 912 therefore has to go from its booking
        // 9001 to the two lines of 9001 and leave the one of 9002.
        for (int Ref : {9001, 9001, 9002})
            Anfuegen(DZ, QStringLiteral("GTRZEIL.DB"), {{"Referenz", Ref}, {"Liste", 7}, {"Nummer", "x"}});
    }

    // How many rows of each dependent table belong to 912 and to 913.
    static QStringList Bestand()
    {
        // Counts the rows of one table for list 7 and the given number. The field names are
        // parameters because the tables name them differently: Liste and Nummer in some, Liste_Nr
        // and Artikel_Nr in the depot tables, Metall for the material in GTRBUCH.DB.
        const auto Zahl = [](const QString& Db, const QString& Tabelle, const QString& Ordnung, const QString& LFeld,
                             const QString& NFeld, const char* Nr) {
            return static_cast<int>(Zeilen(Db, Tabelle, Ordnung, LFeld, [&](const TTable& T) {
                       return T.FieldByName(LFeld).AsInteger() == 7 && T.FieldByName(NFeld).AsString() == QLatin1String(Nr);
                   }).size());
        };
        QStringList L;
        for (const char* Nr : {"912", "913"}) {
            // Booking lines cannot be counted by material number, so they are counted by the
            // reference that MitAbhaengigen gave the material's booking: 9001 for 912 and 9002 for
            // 913.
            const auto Zeilen9 = [&](int Ref) {
                return static_cast<int>(Zeilen(DZ, QStringLiteral("GTRZEIL.DB"), QStringLiteral("Referenz;Zeile"),
                                               QStringLiteral("Referenz"), [Ref](const TTable& T) {
                                                   return T.FieldByName(QStringLiteral("Referenz")).AsInteger() == Ref;
                                               }).size());
            };
            // Each arg() call fills the lowest marker still left, so the calls must stay in the
            // order of the words in the text. A new table needs its marker and its call at the
            // same place, and the expected strings of the deletion test have to change with them.
            L << QStringLiteral("%1: Artikel %2 Ums %3 MN %4 Beweg %5 Depot %6 Monate %7 Buch %8 Zeilen %9")
                     .arg(QLatin1String(Nr))
                     .arg(Zahl(VR, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"), QStringLiteral("Liste"),
                               QStringLiteral("Nummer"), Nr))
                     .arg(Zahl(DZ, QStringLiteral("ARTUMS.DB"), QStringLiteral("Liste;Nummer;Jahr;Monat"),
                               QStringLiteral("Liste"), QStringLiteral("Nummer"), Nr))
                     .arg(Zahl(DZ, QStringLiteral("MNPOS.DB"), QStringLiteral("Gruppe;Liste;Nummer"), QStringLiteral("Liste"),
                               QStringLiteral("Nummer"), Nr))
                     .arg(Zahl(DZ, QStringLiteral("MATBEWEG.DB"), QStringLiteral("Liste;Nummer"), QStringLiteral("Liste"),
                               QStringLiteral("Nummer"), Nr))
                     .arg(Zahl(DZ, QStringLiteral("DEPOT.DB"), QStringLiteral("Liste_Nr;Artikel_Nr"),
                               QStringLiteral("Liste_Nr"), QStringLiteral("Artikel_Nr"), Nr))
                     .arg(Zahl(DZ, QStringLiteral("KDEPUMS.DB"), QStringLiteral("Typ;Kunden_Nr;Liste_Nr;Artikel_Nr;Jahr;Monat"),
                               QStringLiteral("Liste_Nr"), QStringLiteral("Artikel_Nr"), Nr))
                     .arg(Zahl(DZ, QStringLiteral("GTRBUCH.DB"), QStringLiteral("Referenz"), QStringLiteral("Liste"),
                               QStringLiteral("Metall"), Nr))
                     .arg(Zeilen9(QLatin1String(Nr) == QLatin1String("912") ? 9001 : 9002));
        }
        return L;
    }

    // The same folder goes into Settings.DsWinPfad and into the stub's constructor. Were they to
    // differ, the session would look for the import program in another place than the stub.
    QString DsWinOrdner;
};

// Covers the confirmed deletion in eight tables at once, by comparing the counts before and after
// for the deleted material and for its neighbour on the list.
TEST_F(MaterialTest, DeletingAMaterialRemovesItsDepotsMonthsAndBookingsOnly)
{
    MitAbhaengigen();
    // The starting counts are asserted so that the zeros after the deletion prove that rows went,
    // and not that they were missing from the beginning.
    ASSERT_EQ(Bestand(), (QStringList{"912: Artikel 1 Ums 2 MN 1 Beweg 1 Depot 2 Monate 4 Buch 1 Zeilen 2",
                                      "913: Artikel 1 Ums 0 MN 0 Beweg 0 Depot 1 Monate 2 Buch 1 Zeilen 1"}));
    TMaterialSitzung S;
    S.Oeffnen();
    Gehe(S, QStringLiteral("912"));
    // The answer has to be registered before Loeschen, which asks the question while it runs.
    ExpectQuestion(QStringLiteral("Yes"), Frage);
    S.Loeschen();
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(Bestand(), (QStringList{"912: Artikel 0 Ums 0 MN 0 Beweg 0 Depot 0 Monate 0 Buch 0 Zeilen 0",
                                      "913: Artikel 1 Ums 0 MN 0 Beweg 0 Depot 1 Monate 2 Buch 1 Zeilen 1"}));
}

// Two ways in which a deletion ends without effect: the user says no, or the last step fails after
// the dependents have been removed. Both are compared with the same counts taken at the start.
TEST_F(MaterialTest, DecliningOrAFailureWhileDeletingKeepsEveryRow)
{
    MitAbhaengigen();
    const QStringList Vorher = Bestand();
    TMaterialSitzung S;
    S.Oeffnen();
    Gehe(S, QStringLiteral("912"));
    ExpectQuestion(QStringLiteral("No"), Frage);
    // A try block instead of EXPECT_THROW because the message matters too: declining is reported
    // as an exception with its own text. If Loeschen returned normally, ADD_FAILURE would mark the
    // test as failed without ending it.
    try {
        S.Loeschen();
        ADD_FAILURE() << "declining did not abort";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("OK. Ich habe nichts gelöscht !"));
    }
    EXPECT_EQ(Bestand(), Vorher);
    // The material's own row fails after its dependents went: all come back.
    S.tblArtikel.BeforeDelete = [](TDataSet&) { throw EDatabaseError(QStringLiteral("Datensatz gesperrt.")); };
    // The answer is yes this time, so the deletion really begins and runs into the handler set
    // above. Equal counts afterwards show that the work on the dependent tables is undone together
    // with the material's own row.
    ExpectQuestion(QStringLiteral("Yes"), Frage);
    EXPECT_THROW(S.Loeschen(), EDatabaseError);
    // The handler is taken off again so that it cannot throw in a later deletion on this table.
    S.tblArtikel.BeforeDelete = nullptr;
    EXPECT_EQ(Bestand(), Vorher);
    // The session must still stand on the material whose deletion failed, or the user would go on
    // working on another one.
    EXPECT_EQ(S.tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString(), QStringLiteral("912"));
}

// One save makes four calls of the import program, with one line each, for L1 to L4. The test
// checks the start of the line and the price column for a number of three and one of four digits.
TEST_F(MaterialTest, SavingHandsTheMaterialToFourListsOfThePracticeSystem)
{
    DsWinStub Stub(DsWinOrdner);
    DsWinVorhanden = true;
    Material(7, QStringLiteral("912"), 1, 2);
    Material(7, QStringLiteral("9123"), 1, 2);
    TMaterialSitzung S;
    S.Oeffnen();
    // Second value: the six characters after the two of the list mark, filled up with blanks. 912
    // goes out as "z512  ", while 9123 keeps its four digits and becomes "z9123 ". With "L1" in
    // front, that makes the eight characters compared below.
    for (const auto& [Nr, Erwartet] : {std::pair{"912", "z512  "}, std::pair{"9123", "z9123 "}}) {
        SCOPED_TRACE(Nr);
        // Emptied for each material, so that the second pass counts its own four calls and not the
        // first one's too.
        Stub.Leeren();
        Gehe(S, QLatin1String(Nr));
        S.tblArtikel.Edit();
        S.tblArtikel.FieldByName(QStringLiteral("Preis0")).SetAsFloat(12.5);
        // The price is set on the field here and not typed into the editor, so the mark that price
        // 0 has changed is set by hand along with it.
        S.PreisGeaendert[0] = true;
        S.Speichern();
        const QList<QStringList> Aufrufe = Stub.Aufrufe(4);
        // ASSERT and not EXPECT, because the loop below indexes four entries; the same holds for
        // the single line of each call.
        ASSERT_EQ(Aufrufe.size(), 4);
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(Aufrufe[i].size(), 1);
            EXPECT_EQ(Aufrufe[i][0].left(8), QStringLiteral("L%1").arg(i + 1) + QLatin1String(Erwartet));
            // The price stands in ten characters from offset 48, right-aligned with a decimal
            // comma: 12.5 gives five blanks and "12,50".
            EXPECT_EQ(Aufrufe[i][0].mid(48, 10), QStringLiteral("     12,50"));
        }
    }
}

// Choosing entry 3 sets the proof group to 4. The proof row is moved in its table at once, before
// the material is saved, while Abteilung and MNGruppe reach ARTIKEL.DB with the save.
TEST_F(MaterialTest, WithoutChargeMovesTheProofRowToGroupFourAndHandsNothingOver)
{
    DsWinStub Stub(DsWinOrdner);
    DsWinVorhanden = true;
    Material(7, QStringLiteral("912"), 1, 2);
    Anfuegen(DZ, QStringLiteral("MNPOS.DB"), {{"Gruppe", 2}, {"Liste", 7}, {"Nummer", "912"}, {"Hersteller", "Zahnwerk"}});
    TMaterialSitzung S;
    S.Oeffnen();
    Gehe(S, QStringLiteral("912"));
    S.GruppeWaehlen(3);
    EXPECT_EQ(S.tblArtikel.FieldByName(QStringLiteral("MNGruppe")).AsInteger(), 4);
    EXPECT_EQ(Zeilen(DZ, QStringLiteral("MNPOS.DB"), QStringLiteral("Gruppe;Liste;Nummer"), QStringLiteral("Gruppe;Hersteller"),
                     Von(7, QStringLiteral("912"))),
              QStringList{"4|Zahnwerk"});
    S.Speichern();
    // The import program is present and the material started in Abteilung 1, with which the test
    // above does get its four calls. The empty result thus comes from the chosen entry 3.
    EXPECT_TRUE(Stub.Aufrufe(0).isEmpty());
    EXPECT_EQ(Zeilen(VR, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"), QStringLiteral("Abteilung;MNGruppe"),
                     Von(7, QStringLiteral("912"))),
              QStringList{"3|4"});
}

// The proof row follows every group the user picks, not only the first,
// and goes back to the stored group when the material is not saved: the
// manufacturer stays on "Parameter" and in the proof whatever the answer.
TEST_F(MaterialTest, TheProofRowFollowsEachPickedGroupAndReturnsWhenTheMaterialIsNotSaved)
{
    // Zeile is the proof row expected after closing, as group and manufacturer; Material is the
    // stored Abteilung and MNGruppe. "No" expects the starting values 2 and 1|2, "Yes" the picked
    // ones, 4 and 3|4.
    struct Fall {
        const char* Nummer;
        const char* Antwort;
        QString Zeile, Material;
    };
    for (const Fall& C : {Fall{"912", "No", QStringLiteral("2|Zahnwerk"), QStringLiteral("1|2")},
                          Fall{"913", "Yes", QStringLiteral("4|Zahnwerk"), QStringLiteral("3|4")}}) {
        SCOPED_TRACE(C.Antwort);
        const QString Nummer = QLatin1String(C.Nummer);
        Material(7, Nummer, 1, 2);
        Anfuegen(DZ, QStringLiteral("MNPOS.DB"), {{"Gruppe", 2}, {"Liste", 7}, {"Nummer", Nummer}, {"Hersteller", "Zahnwerk"}});
        // Reads the proof row from the table itself, so it shows what is stored and not what the
        // form's own data set holds.
        const auto Beweis = [&Nummer] {
            return Zeilen(DZ, QStringLiteral("MNPOS.DB"), QStringLiteral("Gruppe;Liste;Nummer"),
                          QStringLiteral("Gruppe;Hersteller"), Von(7, Nummer));
        };
        TfrmMaterial F;
        F.show();
        F.cbListe->setCurrentIndex(7);
        F.cbListeChange();
        ASSERT_TRUE(F.S.tblArtikel.FindKey({7, Nummer}));
        F.Anzeigen();
        ASSERT_EQ(F.cbAbteilung->currentIndex(), 1);
        // "sonstiges Material", then "ohne Berechnung", by the arrow key.
        F.cbAbteilung->setFocus();
        // Two key presses take the box from entry 1 over 2 to 3. The stop at 2 matters: the proof
        // row has already been moved once when the second pick comes, and it must be found and
        // moved again.
        QTest::keyClick(F.cbAbteilung, Qt::Key_Down);
        QTest::keyClick(F.cbAbteilung, Qt::Key_Down);
        EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("MNGruppe")).AsInteger(), 4);
        // The stored row is in group 4 although the material is not saved yet. That is why closing
        // with "No" has work to do: it must bring the row back to group 2.
        EXPECT_EQ(Beweis(), QStringList{"4|Zahnwerk"});
        EXPECT_EQ(F.S.tblMnPos.FieldByName(QStringLiteral("Hersteller")).AsString(), QStringLiteral("Zahnwerk"));
        ExpectQuestion(QLatin1String(C.Antwort), QStringLiteral("Bearbeitung der Material-Datei abbrechen."));
        EXPECT_TRUE(F.close());
        EXPECT_EQ(Beweis(), QStringList{C.Zeile});
        EXPECT_EQ(Zeilen(VR, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"), QStringLiteral("Abteilung;MNGruppe"),
                         Von(7, Nummer)),
                  QStringList{C.Material});
        // Clears what the responder has recorded, so that the questions of one case do not count
        // in the next.
        TestResponder().Reset();
    }
}

// A manufacturer typed before the material group changes moves with the
// proof row but stays unsaved until the material is: "Nein" leaves the stored
// row as it was, "Ja" stores it in the new group.
TEST_F(MaterialTest, AManufacturerTypedBeforeAGroupChangeWaitsForTheSave)
{
    // Zeile is the stored proof row after closing: "2|Zahnwerk" when the material is dropped,
    // "4|Neuwerk" when it is saved, so group and manufacturer change together or not at all.
    struct Fall {
        const char* Nummer;
        const char* Antwort;
        QString Zeile;
    };
    for (const Fall& C : {Fall{"912", "No", QStringLiteral("2|Zahnwerk")},
                          Fall{"913", "Yes", QStringLiteral("4|Neuwerk")}}) {
        SCOPED_TRACE(C.Antwort);
        const QString Nummer = QLatin1String(C.Nummer);
        Material(7, Nummer, 1, 2);
        Anfuegen(DZ, QStringLiteral("MNPOS.DB"), {{"Gruppe", 2}, {"Liste", 7}, {"Nummer", Nummer}, {"Hersteller", "Zahnwerk"}});
        const auto Beweis = [&Nummer] {
            return Zeilen(DZ, QStringLiteral("MNPOS.DB"), QStringLiteral("Gruppe;Liste;Nummer"),
                          QStringLiteral("Gruppe;Hersteller"), Von(7, Nummer));
        };
        TfrmMaterial F;
        AktivAufListe(F, 7);
        ASSERT_TRUE(F.S.tblArtikel.FindKey({7, Nummer}));
        F.Anzeigen();
        F.Notebook->setCurrentIndex(1);
        QApplication::processEvents();
        F.edHersteller->setFocus();
        // Everything is selected so that the typed text replaces "Zahnwerk" instead of being added
        // to it.
        F.edHersteller->selectAll();
        QTest::keyClicks(F.edHersteller, QStringLiteral("Neuwerk"));
        // Back to the first page, as the box for the material group is there and could not take
        // the focus on a hidden page. The events are processed so that the page change has taken
        // place before the keys are sent.
        F.Notebook->setCurrentIndex(0);
        QApplication::processEvents();
        F.cbAbteilung->setFocus();
        QTest::keyClick(F.cbAbteilung, Qt::Key_Down);
        QTest::keyClick(F.cbAbteilung, Qt::Key_Down);
        EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("MNGruppe")).AsInteger(), 4);
        // The two checks belong together: the form's data set shows the typed "Neuwerk", while the
        // table has the row in group 4 still with "Zahnwerk". Moving the row must neither store
        // the typing nor lose it.
        EXPECT_EQ(F.S.tblMnPos.FieldByName(QStringLiteral("Hersteller")).AsString(), QStringLiteral("Neuwerk"));
        EXPECT_EQ(Beweis(), QStringList{"4|Zahnwerk"});
        ExpectQuestion(QLatin1String(C.Antwort), QStringLiteral("Bearbeitung der Material-Datei abbrechen."));
        EXPECT_TRUE(F.close());
        EXPECT_EQ(Beweis(), QStringList{C.Zeile});
        TestResponder().Reset();
    }
}

// "CE-Kennzeichen :" shows the stored mark as "Wahr" or "Falsch", and a choice
// by the arrow keys is what the save stores.
TEST_F(MaterialTest, TheCeBoxShowsAndStoresTheMark)
{
    // Written without the Material helper because that one does not set CE_Kennz, and both stored
    // values are needed here.
    Anfuegen(VR, QStringLiteral("ARTIKEL.DB"),
             {{"Liste", 7}, {"Nummer", "912"}, {"Bezeichnung", "Mit CE"}, {"Kenner", 1}, {"CE_Kennz", true}});
    Anfuegen(VR, QStringLiteral("ARTIKEL.DB"),
             {{"Liste", 7}, {"Nummer", "913"}, {"Bezeichnung", "Ohne CE"}, {"Kenner", 1}, {"CE_Kennz", false}});
    // Reads the mark through a table of its own, so that an edit pending in the form is not
    // mistaken for a stored value. A number that is not found also gives false.
    const auto Gespeichert = [](const char* Nummer) {
        TTable T;
        T.SetDatabaseName(VR);
        T.SetTableName(QStringLiteral("ARTIKEL.DB"));
        T.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
        T.Open();
        return T.FindKey({7, QLatin1String(Nummer)}) && T.FieldByName(QStringLiteral("CE_Kennz")).AsBoolean();
    };
    TfrmMaterial F;
    AktivAufListe(F, 7);
    struct Schritt {
        const char* Nummer;
        QString Gezeigt;
        Qt::Key Taste;
        QString Gewaehlt;
        bool Danach;
    };
    // The box has "Wahr" above "Falsch", so the key down leads from the first to the second and
    // the key up back. Each row starts from one stored value and must end with the other.
    for (const Schritt& C : {Schritt{"912", QStringLiteral("Wahr"), Qt::Key_Down, QStringLiteral("Falsch"), false},
                             Schritt{"913", QStringLiteral("Falsch"), Qt::Key_Up, QStringLiteral("Wahr"), true}}) {
        SCOPED_TRACE(C.Nummer);
        ASSERT_TRUE(F.S.tblArtikel.FindKey({7, QLatin1String(C.Nummer)}));
        F.Anzeigen();
        EXPECT_EQ(F.cbCE->currentText(), C.Gezeigt);
        F.cbCE->setFocus();
        QTest::keyClick(F.cbCE, C.Taste);
        EXPECT_EQ(F.cbCE->currentText(), C.Gewaehlt);
        // Choosing with the arrow key alone must put the material into edit state; otherwise F4
        // would have no change to store.
        EXPECT_EQ(F.S.tblArtikel.State(), dsEdit);
        // F4 stores the material and starts the next one.
        QTest::keyClick(F.Notebook, Qt::Key_F4);
        EXPECT_EQ(F.S.tblArtikel.State(), dsInsert);
        EXPECT_EQ(Gespeichert(C.Nummer), C.Danach);
        // F4 has left a new, empty material behind. It is cancelled so that the next case can move
        // the table without anything pending.
        F.S.tblArtikel.Cancel();
    }
}

// A share typed beyond 0 to 100 into "Anteil in % :" is stored at the bound
// it crossed: the voucher split takes the share of a whole.
TEST_F(MaterialTest, ASplitShareTypedBeyondZeroToHundredIsStoredAtTheBound)
{
    Material(7, QStringLiteral("912"), 0, 1);
    // Returns the stored share, or -99 when the row is missing. No expected value lies below 0, so
    // a missing row cannot pass for a result.
    const auto Gespeichert = [] {
        TTable T;
        T.SetDatabaseName(VR);
        T.SetTableName(QStringLiteral("ARTIKEL.DB"));
        T.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
        T.Open();
        return T.FindKey({7, QStringLiteral("912")}) ? T.FieldByName(QStringLiteral("SplitAnteil")).AsFloat() : -99.0;
    };
    TfrmMaterial F;
    AktivAufListe(F, 7);
    // 150 is stored as 100 and -5 as 0; "42,5" lies within the bounds and is kept, and it also
    // shows that the decimal comma is understood.
    for (const auto& [Getippt, Erwartet] : {std::pair{"150", 100.0}, std::pair{"-5", 0.0}, std::pair{"42,5", 42.5}}) {
        SCOPED_TRACE(Getippt);
        ASSERT_TRUE(F.S.tblArtikel.FindKey({7, QStringLiteral("912")}));
        F.Anzeigen();
        F.Notebook->setCurrentIndex(1);
        F.edSplitAnteil->setFocus();
        // End and then Shift+Home select the whole entry by keys, so that the digits typed next
        // replace what the previous case has stored.
        QTest::keyClick(F.edSplitAnteil, Qt::Key_End);
        QTest::keyClick(F.edSplitAnteil, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(F.edSplitAnteil, QString::fromLatin1(Getippt));
        // F4 goes to the edit while it still has the focus. The typed text must be taken over, and
        // brought to its bound, without the edit being left first.
        QTest::keyClick(F.edSplitAnteil, Qt::Key_F4);
        EXPECT_DOUBLE_EQ(Gespeichert(), Erwartet);
        // After the save the editor may stand on a new material; it is dropped so that 912 can be
        // looked up again in the next round.
        if (F.S.tblArtikel.State() == dsInsert)
            F.S.tblArtikel.Cancel();
    }
}

// Opening the session by itself starts a new material here, and its default values are read before
// anything is entered. They are compared as strings so that one loop can serve the four number
// fields.
TEST_F(MaterialTest, ANewMaterialTakesTheMaterialDefaults)
{
    TMaterialSitzung S;
    S.Oeffnen();
    ASSERT_EQ(S.tblArtikel.State(), dsInsert);
    for (const auto& [Feld, Wert] : {std::pair{"Kenner", "1"}, std::pair{"MNGruppe", "1"}, std::pair{"Abteilung", "0"},
                                     std::pair{"Liste", "0"}}) {
        SCOPED_TRACE(Feld);
        EXPECT_EQ(S.tblArtikel.FieldByName(QLatin1String(Feld)).AsString(), QLatin1String(Wert));
    }
    EXPECT_TRUE(S.tblArtikel.FieldByName(QStringLiteral("MatBuch")).AsBoolean());
    EXPECT_TRUE(S.tblArtikel.FieldByName(QStringLiteral("CE_Kennz")).AsBoolean());
}

TEST_F(MaterialTest, TheEditorShowsItsFourPagesAndTakesManufacturerAndComposition)
{
    Material(7, QStringLiteral("912"), 1, 2);
    // The text is the one of the first splitting case: 40 characters up to the percent sign, two
    // blanks and 28 letters. The 42 expected below is the length of its first part.
    Anfuegen(DZ, QStringLiteral("MATINFO.DB"),
             {{"Bezeichnung", "Legierung X"}, {"Hersteller", "Metallwerk"},
              {"Text", QString(39, QLatin1Char('a')) + QStringLiteral("%  ") + QString(28, QLatin1Char('b'))}});
    TfrmMaterial F;
    QStringList Seiten;
    for (int i = 0; i < F.Notebook->count(); ++i)
        Seiten << F.Notebook->tabText(i);
    EXPECT_EQ(Seiten, (QStringList{"Material", "Parameter", "Umsatz", "Arbeitsschritte"}));
    F.cbListe->setCurrentIndex(7);
    F.cbListeChange();
    ASSERT_TRUE(F.S.tblArtikel.FindKey({7, QStringLiteral("912")}));
    F.Anzeigen();
    // Called before the choice because the session has to know the name the material had on
    // entering the box; the form's handler later compares and restores by it.
    F.S.MatInfoBetreten();
    F.luMNBez->setCurrentIndex(F.luMNBez->findText(QStringLiteral("Legierung X")));
    // Two questions in this order: first the manufacturer and composition, then the name. Both are
    // registered before the handler is called, as it asks them in one go.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Hersteller und Zusammensetzung übernehmen ?"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Neue Bezeichnung übernehmen ?"));
    F.luMNBezCloseUp();
    F.S.Speichern();
    // The material had no proof row before. The save has made one, in the material's group 2, with
    // the manufacturer from the material info.
    EXPECT_EQ(Zeilen(DZ, QStringLiteral("MNPOS.DB"), QStringLiteral("Gruppe;Liste;Nummer"), QStringLiteral("Gruppe;Hersteller"),
                     Von(7, QStringLiteral("912"))),
              QStringList{"2|Metallwerk"});
    EXPECT_EQ(F.S.tblMnPos.FieldByName(QStringLiteral("Text")).AsString().size(), 42);
    EXPECT_EQ(Zeilen(VR, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"), QStringLiteral("Bezeichnung"),
                     Von(7, QStringLiteral("912"))),
              QStringList{"Legierung X"});
    // A picture of the parameter page at a fixed window size is written to catalogue_screens below
    // the current directory. It is not compared with anything; the test requires only that the
    // folder can be made and the picture saved.
    F.Notebook->setCurrentIndex(1);
    F.resize(760, 560);
    F.show();
    const QString Ordner = QDir::current().filePath(QStringLiteral("catalogue_screens"));
    ASSERT_TRUE(QDir().mkpath(Ordner));
    EXPECT_TRUE(F.grab().save(Ordner + QStringLiteral("/material_parameter.png")));
    F.hide();
}

// A material info chosen for the material offers its name as the
// material's new name: taken on "Ja", the old name kept on "Nein".
TEST_F(MaterialTest, TheMaterialInfosNameReplacesTheMaterialsNameOnlyOnYes)
{
    Anfuegen(DZ, QStringLiteral("MATINFO.DB"),
             {{"Bezeichnung", "Legierung X"}, {"Hersteller", "Metallwerk"}, {"Text", "Gold 75%"}});
    // Each answer has a material of its own, so the name stored in the first pass cannot influence
    // the second.
    for (const auto& [Antwort, Nr] : {std::pair{"Yes", "912"}, std::pair{"No", "913"}}) {
        SCOPED_TRACE(Antwort);
        const QString Nummer = QLatin1String(Nr);
        Material(7, Nummer, 1, 2);
        TfrmMaterial F;
        AktivAufListe(F, 7);
        ASSERT_TRUE(F.S.tblArtikel.FindKey({7, Nummer}));
        F.Anzeigen();
        F.Notebook->setCurrentIndex(1);
        F.luMNBez->setFocus();
        QApplication::processEvents();
        const int Eintrag = F.luMNBez->findText(QStringLiteral("Legierung X"));
        // findText gives -1 when the entry is missing; stopping here keeps that from being handed
        // on as a choice.
        ASSERT_GE(Eintrag, 0);
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Hersteller und Zusammensetzung übernehmen ?"));
        ExpectQuestion(QLatin1String(Antwort), QStringLiteral("Neue Bezeichnung übernehmen ?"));
        F.luMNBez->setCurrentIndex(Eintrag);
        // Setting the index from code does not emit activated, the signal Qt sends when a user
        // picks an entry. It is emitted by hand so that the form reacts as it would to a pick.
        emit F.luMNBez->activated(Eintrag);
        F.S.Speichern();
        // With "Yes" the material is stored as "Legierung X", with "No" as "Material 913", the
        // name the helper gave it. The manufacturer is accepted in both cases, so only the second
        // answer decides.
        EXPECT_EQ(Zeilen(VR, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"), QStringLiteral("Bezeichnung"),
                         Von(7, Nummer)),
                  QStringList{QLatin1String(Antwort) == QLatin1String("Yes") ? QStringLiteral("Legierung X")
                                                                              : QStringLiteral("Material ") + Nummer});
        F.hide();
    }
}

// The argument picks the direction: false stands for the outside laboratory, true for the own one.
// The return value tells whether the user agreed.
TEST_F(MaterialTest, TheBulkActionsAskAndSetTheCurrentListOnlyWithoutHandOver)
{
    DsWinStub Stub(DsWinOrdner);
    DsWinVorhanden = true;
    Material(7, QStringLiteral("912"), 1, 2);
    Material(7, QStringLiteral("913"), 0, 1);
    Material(8, QStringLiteral("914"), 0, 1);
    TMaterialSitzung S;
    S.Oeffnen();
    Gehe(S, QStringLiteral("912"));
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Wirklich alle Materialien auf Fremdlabor setzen ?"));
    EXPECT_FALSE(S.AlleSetzen(false));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Wirklich alle Materialien auf Eigenlabor setzen ?"));
    EXPECT_TRUE(S.AlleSetzen(true));
    // 912 is set up like the material whose save is handed over in an earlier test, and the import
    // program is present. Changing it through the bulk action must still make no call.
    EXPECT_TRUE(Stub.Aufrufe(0).isEmpty());
    const auto Code = [](int Liste, const char* Nr) {
        return Zeilen(VR, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"), QStringLiteral("Eigenlabor"),
                      Von(Liste, QLatin1String(Nr)));
    };
    EXPECT_EQ(Code(7, "912"), QStringList{"J"});
    EXPECT_EQ(Code(7, "913"), QStringList{"J"});
    // A list with one empty string means that the row exists and its field is empty; an empty list
    // would mean that there is no row. The material on list 8 must be there and untouched.
    EXPECT_EQ(Code(8, "914"), QStringList{""});
    // The action goes through the list, but the session must stand on 912 again afterwards.
    EXPECT_EQ(S.tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString(), QStringLiteral("912"));
}

// With DENTAL.HLP in the program folder the pages 0 to 3 give the contexts 63 to 66. With another
// help file the page does not matter for the result checked here: page 1 gives 9 and not 64.
TEST_F(MaterialTest, HelpContextsFollowThePagesOnlyWithTheDentalHelpFile)
{
    Settings.ProgramPath = Tree.Path(QStringLiteral("prog"));
    Settings.HelpFile = Settings.ProgramPath + QStringLiteral("/DENTAL.HLP");
    for (int Seite = 0; Seite < 4; ++Seite)
        EXPECT_EQ(TMaterialSitzung::HilfeKontext(Seite), 63 + Seite);
    Settings.HelpFile = Settings.ProgramPath + QStringLiteral("/ANDERE.HLP");
    EXPECT_EQ(TMaterialSitzung::HilfeKontext(1), 9);
}

TEST_F(MaterialTest, TheTurnoverPageKeepsTheStockPerMonthAndAsksBeforeTheMonthChanges)
{
    // Set before the form is created, which takes its first month and year from here.
    Settings.StatistikMonat = 3;
    Settings.StatistikJahr = 2024;
    Material(7, QStringLiteral("912"), 1, 2);
    Anfuegen(DZ, QStringLiteral("ARTUMS.DB"),
             {{"Liste", 7}, {"Nummer", "912"}, {"Jahr", 2024}, {"Monat", 3}, {"AnfangsBestand", 5}, {"ST0", 2},
              {"ST4", 1}, {"DM0", 20}, {"KST1", 4}, {"RDM2", 6}});
    TfrmMaterial F;
    F.cbListe->setCurrentIndex(7);
    F.cbListeChange();
    ASSERT_TRUE(F.S.tblArtikel.FindKey({7, QStringLiteral("912")}));
    F.Anzeigen();
    TUmsatzSeite& U = *F.UmsatzSeite;
    // The box counts from 0 and the session's month from 1: March is entry 2 in the box and 3 in
    // Monat. The checks below use both countings side by side.
    EXPECT_EQ(U.cbMonat->currentIndex(), 2);
    EXPECT_EQ(U.seJahr->value(), 2024);
    EXPECT_EQ(F.S.tblARTUMS.FieldByName(QStringLiteral("AnfangsBestand")).AsFloat(), 5);
    // The sums come from the row above. Kind 0 adds ST0 and ST4 to 2 + 1 = 3 pieces and has DM0 =
    // 20 as its price; kind 1 has KST1 = 4 and no price; kind 2 has only the price RDM2 = 6.
    const struct {
        int Art;
        double Menge, Preis;
    } Arten[] = {{0, 3, 20}, {1, 4, 0}, {2, 0, 6}};
    for (const auto& A : Arten) {
        SCOPED_TRACE(A.Art);
        U.tsUmsatz->setCurrentIndex(A.Art);
        EXPECT_DOUBLE_EQ(F.S.Umsatz.SumMenge(), A.Menge);
        EXPECT_DOUBLE_EQ(F.S.Umsatz.SumPreis(), A.Preis);
    }
    U.tsUmsatz->setCurrentIndex(0);

    // Stock typed into the month puts the material into edit state; the
    // month change asks, Abort keeps the month and the entry.
    F.S.tblARTUMS.Edit();
    F.S.tblARTUMS.FieldByName(QStringLiteral("LagerBestand")).SetAsFloat(7);
    EXPECT_EQ(F.S.tblArtikel.State(), dsEdit);
    ExpectQuestion(QStringLiteral("Abort"), QStringLiteral("Monatswechsel in Material-Datei.\rSollen die geänderten Daten"));
    // April is entry 3. The handler is called by hand after the index is set, and when the
    // question is answered with Abort it has to put the box back to March, entry 2, so that box
    // and session agree.
    U.cbMonat->setCurrentIndex(3);
    U.cbMonatChange();
    EXPECT_EQ(U.cbMonat->currentIndex(), 2);
    EXPECT_EQ(F.S.Monat, 3);
    EXPECT_EQ(F.S.tblARTUMS.State(), dsEdit);
    // With "Yes" the stock of 7 is stored under March before the month moves on. The list of
    // months checked further down shows it as "2024|3|7|".
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Monatswechsel in Material-Datei."));
    U.cbMonat->setCurrentIndex(3);
    U.cbMonatChange();
    EXPECT_EQ(F.S.Monat, 4);
    EXPECT_TRUE(F.S.tblARTUMS.IsEmpty());

    // April has no row yet: a purchase typed in makes one for the month
    // shown, and saving the material writes it.
    F.S.tblARTUMS.Insert();
    F.S.tblARTUMS.FieldByName(QStringLiteral("EinkaufStk")).SetAsFloat(3);
    F.S.Speichern();
    const auto Monate = [] {
        return Zeilen(DZ, QStringLiteral("ARTUMS.DB"), QStringLiteral("Liste;Nummer;Jahr;Monat"),
                      QStringLiteral("Jahr;Monat;LagerBestand;EinkaufStk"), Von(7, QStringLiteral("912")));
    };
    // Jahr, Monat, LagerBestand and EinkaufStk, with nothing between the bars for an empty field.
    // March has the stock 7 and no purchase, April no stock and the purchase 3.
    EXPECT_EQ(Monate(), (QStringList{"2024|3|7|", "2024|4||3"}));

    // A year change with No drops the pending entry.
    F.S.tblARTUMS.Edit();
    // 99 differs from the stored 3, so the unchanged list after the year change proves that the
    // entry was dropped.
    F.S.tblARTUMS.FieldByName(QStringLiteral("EinkaufStk")).SetAsFloat(99);
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Jahreswechsel in Material-Datei."));
    U.seJahr->setValue(2023);
    U.seJahrChange();
    EXPECT_EQ(F.S.Jahr, 2023);
    EXPECT_EQ(Monate(), (QStringList{"2024|3|7|", "2024|4||3"}));
}

TEST_F(MaterialTest, KeysSearchImportAndClosingOfTheMaterialEditor)
{
    Material(7, QStringLiteral("912"), 1, 2);
    Material(8, QStringLiteral("913"), 0, 1);
    TfrmMaterial F;
    F.show();
    // F3 searches the current list; the chosen row's list becomes current.
    int Gesucht = -1;
    // Takes the place of the search dialog. The table is limited to the current list, so the range
    // has to be lifted before a row on list 8 can be found. The result 1 reports a chosen row, 2
    // none.
    F.S.ArtikelSuche = [&Gesucht](TTable& T, int Liste) {
        Gesucht = Liste;
        T.CancelRange();
        return T.FindKey({8, QStringLiteral("913")}) ? 1 : 2;
    };
    // The freshly opened editor stands on a new material. Cancelling it leaves nothing pending, so
    // F3 goes to the search without a question.
    F.S.tblArtikel.Cancel();
    QTest::keyClick(F.Notebook, Qt::Key_F3);
    EXPECT_EQ(Gesucht, 0);
    EXPECT_EQ(F.S.Liste, 8);
    EXPECT_EQ(F.cbListe->currentIndex(), 8);
    EXPECT_EQ(F.edNummer->text(), QStringLiteral("913"));
    // The range is the list's again.
    QSet<int> Listen;
    // Walks through the whole table from the first row to the end. If the range lifted by the
    // search were still open, other list numbers would turn up in the set.
    for (F.S.tblArtikel.First(); !F.S.tblArtikel.Eof(); F.S.tblArtikel.Next())
        Listen << F.S.tblArtikel.FieldByName(QStringLiteral("Liste")).AsInteger();
    EXPECT_EQ(Listen, QSet<int>{8});
    // The walk has left the table at its end, so the material is looked up again before it is
    // edited.
    ASSERT_TRUE(F.S.tblArtikel.FindKey({8, QStringLiteral("913")}));

    int Importe = 0;
    // The import dialog is replaced by a counter; the check is that the button opens it exactly
    // once.
    F.ImportDialog = [&Importe](QWidget*) { ++Importe; };
    F.btnImportClick();
    EXPECT_EQ(Importe, 1);

    // F4 saves the edited material and starts a new one.
    F.S.tblArtikel.Edit();
    F.S.tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Geändert"));
    QTest::keyClick(F.Notebook, Qt::Key_F4);
    EXPECT_EQ(F.S.tblArtikel.State(), dsInsert);
    EXPECT_EQ(F.Notebook->currentIndex(), 0);
    const auto Bezeichnung = [](int Liste, const char* Nr) {
        return Zeilen(VR, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"), QStringLiteral("Bezeichnung"),
                      Von(Liste, QLatin1String(Nr)));
    };
    EXPECT_EQ(Bezeichnung(8, "913"), QStringList{"Geändert"});

    // Ctrl+F4: declining the deletion shows the abort and keeps the material.
    F.S.tblArtikel.Cancel();
    ASSERT_TRUE(F.S.tblArtikel.FindKey({8, QStringLiteral("913")}));
    // Two questions follow each other: the general one is confirmed, the one about depots and
    // turnover is declined.
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Datensatz löschen?"));
    ExpectQuestion(QStringLiteral("No"), Frage);
    QTest::keyClick(F.Notebook, Qt::Key_F4, Qt::ControlModifier);
    // The session throws when the user declines, as an earlier test shows. Here the text must
    // reach the user as a message, so the editor has to catch the exception.
    EXPECT_TRUE(MsgTexts().contains(QStringLiteral("OK. Ich habe nichts gelöscht !")));
    EXPECT_EQ(Bezeichnung(8, "913"), QStringList{"Geändert"});

    // Closing while edited: Abort stays open, No drops the material's entries
    // and its pending turnover row.
    F.S.tblArtikel.Edit();
    // Two things are pending at the same time, the changed name and a new turnover row. Abort must
    // keep both, and "No" must drop both.
    F.S.tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Verworfen"));
    F.S.tblARTUMS.Insert();
    F.S.tblARTUMS.FieldByName(QStringLiteral("LagerBestand")).SetAsFloat(1);
    ExpectQuestion(QStringLiteral("Abort"), QStringLiteral("Bearbeitung der Material-Datei abbrechen."));
    EXPECT_FALSE(F.close());
    EXPECT_TRUE(F.isVisible());
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("Verworfen"));
    EXPECT_EQ(F.S.tblARTUMS.State(), dsInsert);
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Bearbeitung der Material-Datei abbrechen."));
    EXPECT_TRUE(F.close());
    EXPECT_EQ(Bezeichnung(8, "913"), QStringList{"Geändert"});
    EXPECT_TRUE(Zeilen(DZ, QStringLiteral("ARTUMS.DB"), QStringLiteral("Liste;Nummer;Jahr;Monat"), QStringLiteral("Monat"),
                       Von(8, QStringLiteral("913")))
                    .isEmpty());
}

// A new material typed before its number is not left unasked by any way
// out: "Abbrechen" stays, "Nein" drops it, and "Ja", which cannot store a
// material without a number, says so and keeps the window open with the
// typing. The number typed then goes into that material; a number the list
// already has (here a service's) is refused and the typing stays.
TEST_F(MaterialTest, ANewMaterialTypedWithoutANumberIsAskedForAndKeptUntilItHasOne)
{
    const QString Frage = QStringLiteral("Bearbeitung der Material-Datei abbrechen.");
    // Lists the materials of a list as number and name. The filter on Kenner 1 leaves out the row
    // 0815 that each case adds, so an empty result means that no material was stored.
    const auto Materialien = [](int Liste) {
        return Zeilen(VR, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"), QStringLiteral("Nummer;Bezeichnung"),
                      [Liste](const TTable& T) {
                          return T.FieldByName(QStringLiteral("Liste")).AsInteger() == Liste &&
                                 T.FieldByName(QStringLiteral("Kenner")).AsInteger() == 1;
                      });
    };
    // Each on a list without materials, where the typing starts a new one.
    const struct {
        const char* Fall;
        int Liste;
        // True leaves by the Escape key, false by closing the window. Both ways have to ask the
        // same questions and end in the same state.
        bool Esc;
        const char* Antwort;
        QStringList Danach;
    } Faelle[] = {
        {"Schließfeld, Nein", 7, false, "No", {}},
        {"Esc, Nein", 8, true, "No", {}},
        {"Schließfeld, Ja", 9, false, "Yes", {"4711|Neues Gold"}},
        {"Esc, Ja", 10, true, "Yes", {"4711|Neues Gold"}},
    };
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Fall);
        // Kenner 0 makes this row no material, but it takes the number 0815 on the list, which is
        // tried further down.
        Anfuegen(VR, QStringLiteral("ARTIKEL.DB"), {{"Liste", Fall.Liste}, {"Nummer", "0815"}, {"Kenner", 0}});
        TfrmMaterial F;
        AktivAufListe(F, Fall.Liste);
        QTest::mouseClick(F.edBezeichnung, Qt::LeftButton);
        QTest::keyClicks(F.edBezeichnung, QStringLiteral("Neues Gold"));
        // Escape goes to whichever widget has the focus, as a key press by the user would. Pending
        // events are processed afterwards, so that the checks see the window in its final state.
        const auto Gehen = [&] {
            if (Fall.Esc)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                F.close();
            QCoreApplication::processEvents();
        };
        ExpectQuestion(QStringLiteral("Abort"), Frage);
        Gehen();
        ASSERT_TRUE(F.isVisible());
        ExpectQuestion(QLatin1String(Fall.Antwort), Frage);
        const bool Ja = QLatin1String(Fall.Antwort) == QLatin1String("Yes");
        if (Ja)
            ExpectQuestion(QStringLiteral("OK"), QStringLiteral("noch keine Nummer"));
        Gehen();
        EXPECT_EQ(F.isVisible(), Ja);
        if (Ja) {
            EXPECT_EQ(F.S.tblArtikel.State(), dsInsert);
            EXPECT_EQ(F.edBezeichnung->text(), QStringLiteral("Neues Gold"));
            // The focus is put into the number field, the one thing still missing, so the typing
            // below can go there directly.
            EXPECT_EQ(QApplication::focusWidget(), F.edNummer);
            ExpectQuestion(QStringLiteral("OK"), QStringLiteral("\"0815\" ist in dieser Liste schon vergeben"));
            QTest::keyClicks(F.edNummer, QStringLiteral("0815"));
            // Clicking another field leaves the number field, and that is when the number is
            // checked. A refused number brings the focus back to it, and the name typed before
            // must still be there.
            QTest::mouseClick(F.edBezeichnung, Qt::LeftButton);
            EXPECT_EQ(QApplication::focusWidget(), F.edNummer);
            EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("Neues Gold"));
            F.edNummer->clear();
            QTest::keyClicks(F.edNummer, QStringLiteral("4711"));
            ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Neuen Datensatz in Material-Datei anlegen?"));
            QTest::mouseClick(F.edBezeichnung, Qt::LeftButton);
            // The close is answered with "No", and yet "4711|Neues Gold" is expected afterwards.
            // The material must therefore have been stored already when the question about the new
            // record was answered with "Yes".
            ExpectQuestion(QStringLiteral("No"), Frage);
            F.close();
        }
        EXPECT_FALSE(F.isVisible());
        EXPECT_EQ(Materialien(Fall.Liste), Fall.Danach);
    }
}

// "Suchen" moves the table: the material being typed is saved or dropped
// first with the close's question, also a new one without a number, whose
// "Ja" says that the number is missing and keeps the typing. The search used
// to drop a new material and take a changed one along without a word.
TEST_F(MaterialTest, SearchingWhileAMaterialIsTypedAsksAsTheCloseDoes)
{
    const QString Frage = QStringLiteral("Bearbeitung der Material-Datei abbrechen.");
    const auto Materialien = [](int Liste) {
        return Zeilen(VR, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"), QStringLiteral("Nummer;Bezeichnung"),
                      [Liste](const TTable& T) {
                          return T.FieldByName(QStringLiteral("Liste")).AsInteger() == Liste &&
                                 T.FieldByName(QStringLiteral("Kenner")).AsInteger() == 1;
                      });
    };
    // The search's choice, on list 10.
    Material(10, QStringLiteral("999"), 0, 0);
    const struct {
        const char* Fall;
        // A material stored on the list is changed; none: a new one is typed.
        const char* Nummer;
        int Liste;
        const char* Antwort;
        // Whether the search is reached at all. Abort stops it, and so does "Yes" for a material
        // without a number, as that could not be saved.
        bool Gesucht;
        QStringList Danach;
    } Faelle[] = {
        {"geändert, Ja", "901", 7, "Yes", true, {"901|Gold getippt"}},
        {"geändert, Nein", "902", 7, "No", true, {"902|Material 902"}},
        {"geändert, Abbrechen", "903", 7, "Abort", false, {"903|Material 903"}},
        {"neu ohne Nummer, Nein", nullptr, 8, "No", true, {}},
        {"neu ohne Nummer, Ja", nullptr, 9, "Yes", false, {}},
    };
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Fall);
        if (Fall.Nummer)
            Material(Fall.Liste, QLatin1String(Fall.Nummer), 0, 0);
        else
            Anfuegen(VR, QStringLiteral("ARTIKEL.DB"), {{"Liste", Fall.Liste}, {"Nummer", "0815"}, {"Kenner", 0}});
        TfrmMaterial F;
        AktivAufListe(F, Fall.Liste);
        if (Fall.Nummer) {
            // On the way to the stored material a new one may be open; it is dropped first so that
            // looking up the key does not meet pending input.
            if (F.S.Bearbeitet())
                F.S.tblArtikel.Cancel();
            ASSERT_TRUE(F.S.tblArtikel.FindKey({Fall.Liste, QLatin1String(Fall.Nummer)}));
            F.Anzeigen();
        }
        QTest::mouseClick(F.edBezeichnung, Qt::LeftButton);
        F.edBezeichnung->selectAll();
        QTest::keyClicks(F.edBezeichnung, QStringLiteral("Gold getippt"));
        bool Gesucht = false;
        // Replaces the search dialog and chooses material 999 on list 10, outside the current
        // list, hence the lifted range. Whether it was called at all is noted in Gesucht.
        F.S.ArtikelSuche = [&Gesucht](TTable& T, int) {
            Gesucht = true;
            T.CancelRange();
            return T.FindKey({10, QStringLiteral("999")}) ? 1 : 2;
        };
        ExpectQuestion(QLatin1String(Fall.Antwort), Frage);
        const bool OhneNummer = !Fall.Nummer && QLatin1String(Fall.Antwort) == QLatin1String("Yes");
        if (OhneNummer)
            ExpectQuestion(QStringLiteral("OK"), QStringLiteral("noch keine Nummer"));
        QTest::mouseClick(F.btnSuchen, Qt::LeftButton);
        EXPECT_EQ(Gesucht, Fall.Gesucht);
        // The case's own material; the list holds those of the cases before.
        QStringList Ist;
        // The first three cases share list 7, so by the third it holds 901, 902 and 903. The bar
        // after the number makes the comparison cover the whole number and not just its beginning.
        for (const QString& Zeile : Materialien(Fall.Liste))
            if (!Fall.Nummer || Zeile.startsWith(QLatin1String(Fall.Nummer) + QLatin1Char('|')))
                Ist << Zeile;
        EXPECT_EQ(Ist, Fall.Danach);
        if (!Fall.Gesucht) {
            // When the search did not take place, a stored material must still be in edit state
            // and a new one in insert state, with the typed name in the field. Otherwise the
            // number of the found material, 999, is shown.
            EXPECT_EQ(F.S.tblArtikel.State(), Fall.Nummer ? dsEdit : dsInsert);
            EXPECT_EQ(F.edBezeichnung->text(), QStringLiteral("Gold getippt"));
        } else {
            EXPECT_EQ(F.edNummer->text(), QStringLiteral("999"));
        }
        if (OhneNummer) {
            EXPECT_EQ(QApplication::focusWidget(), F.edNummer);
        }
        if (F.S.Bearbeitet())
            F.S.tblArtikel.Cancel();
    }
}

// Picking another list in "Liste" moves the table like the search does: a
// new material typed into before its number is asked for ("Nein" keeps it
// and the list, "Ja" lets it go), never dropped by the switch without a word.
TEST_F(MaterialTest, AListPickedWhileANewMaterialIsTypedAsksBeforeItGoes)
{
    // Unlike the helpers of the two tests before, this one does not filter by Kenner: list 9 must
    // stay without any row, whichever answer is given.
    const auto Materialien = [](int Liste) {
        return Zeilen(VR, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"), QStringLiteral("Nummer"),
                      [Liste](const TTable& T) { return T.FieldByName(QStringLiteral("Liste")).AsInteger() == Liste; });
    };
    for (const bool Verwerfen : {false, true}) {
        SCOPED_TRACE(Verwerfen ? "Ja" : "Nein");
        // A list without materials, where the typing starts a new one.
        TfrmMaterial F;
        AktivAufListe(F, 9);
        QTest::mouseClick(F.edBezeichnung, Qt::LeftButton);
        QTest::keyClicks(F.edBezeichnung, QStringLiteral("Neues Gold"));
        ASSERT_EQ(F.S.tblArtikel.State(), dsInsert);
        // Mind the sense of the answers: here "Yes" lets the material go and "No" keeps it. In the
        // question asked on closing it is the other way round, where "No" drops and "Yes" saves.
        ExpectQuestion(Verwerfen ? QStringLiteral("Yes") : QStringLiteral("No"),
                       QStringLiteral("Listenwechsel in Material-Datei.\r") + OhneNummerFrage);
        // The user opens the list and takes the next one by the arrow key.
        QTest::mouseClick(F.cbListe, Qt::LeftButton);
        // The click has opened the drop-down list, which would take the next key for itself. Once
        // it is closed, the arrow key changes the entry of the box directly.
        if (QWidget* Auf = QApplication::activePopupWidget())
            Auf->close();
        QTest::keyClick(F.cbListe, Qt::Key_Down);
        // When the change is refused, the box must go back to 9 as well; otherwise it would show
        // list 10 while the session is still on 9.
        EXPECT_EQ(F.cbListe->currentIndex(), Verwerfen ? 10 : 9);
        EXPECT_EQ(F.S.Liste, Verwerfen ? 10 : 9);
        if (!Verwerfen) {
            EXPECT_EQ(F.S.tblArtikel.State(), dsInsert);
            EXPECT_EQ(F.edBezeichnung->text(), QStringLiteral("Neues Gold"));
        }
        EXPECT_EQ(Materialien(9), QStringList());
        if (F.S.Bearbeitet())
            F.S.tblArtikel.Cancel();
        F.hide();
        TestResponder().Reset();
    }
}

// A turnover value typed for a material that has no number yet (a new one,
// or none on an empty list) cannot be stored; the month switch asks before it
// goes instead of dropping it: "Nein" keeps the month and the value.
TEST_F(MaterialTest, AMonthPickedWhileTurnoverIsTypedWithoutANumberAsksBeforeItGoes)
{
    Settings.StatistikMonat = 3;
    Settings.StatistikJahr = 2024;
    const struct {
        const char* Fall;
        // Typed into the name first: the turnover belongs to a new material.
        bool MitName;
        // True answers "Yes" and lets the value go. The month then moves from 3 to 4, which is
        // entry 3 in the box; with false both stay where they were.
        bool Verwerfen;
    } Faelle[] = {
        {"neues Material, Nein", true, false},
        {"leere Liste, Nein", false, false},
        {"neues Material, Ja", true, true},
    };
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Fall);
        TfrmMaterial F;
        AktivAufListe(F, 9);
        if (Fall.MitName) {
            QTest::mouseClick(F.edBezeichnung, Qt::LeftButton);
            QTest::keyClicks(F.edBezeichnung, QStringLiteral("Neues Gold"));
        }
        TUmsatzSeite& U = *F.UmsatzSeite;
        // The page is found through the box it contains, so the test does not depend on its
        // position among the pages.
        F.Notebook->setCurrentIndex(F.Notebook->indexOf(U.cbMonat->parentWidget()));
        QTest::mouseClick(U.edST[0], Qt::LeftButton);
        QTest::keyClicks(U.edST[0], QStringLiteral("5"));
        ExpectQuestion(Fall.Verwerfen ? QStringLiteral("Yes") : QStringLiteral("No"),
                       QStringLiteral("Monatswechsel in Material-Datei.\r") + OhneNummerFrage);
        QTest::mouseClick(U.cbMonat, Qt::LeftButton);
        if (QWidget* Auf = QApplication::activePopupWidget())
            Auf->close();
        QTest::keyClick(U.cbMonat, Qt::Key_Down);
        EXPECT_EQ(F.S.Monat, Fall.Verwerfen ? 4 : 3);
        EXPECT_EQ(U.cbMonat->currentIndex(), Fall.Verwerfen ? 3 : 2);
        if (!Fall.Verwerfen) {
            // The field must show the 5, and the turnover row must still count as changed. A text
            // left in the edit alone would not be enough to save it later.
            EXPECT_TRUE(F.S.tblARTUMS.Modified());
            EXPECT_EQ(U.edST[0]->text(), QStringLiteral("5"));
        }
        // No row may be written for list 9 in any case: without a number there is no material it
        // could belong to.
        EXPECT_EQ(Zeilen(DZ, QStringLiteral("ARTUMS.DB"), QStringLiteral("Liste;Nummer;Jahr;Monat"),
                         QStringLiteral("Nummer"),
                         [](const TTable& T) { return T.FieldByName(QStringLiteral("Liste")).AsInteger() == 9; }),
                  QStringList());
        // Either table may still have pending input, depending on the case. The turnover row is
        // cancelled before the material it belongs to, and tables in browse state are left alone.
        for (TTable* T : {&F.S.tblARTUMS, &F.S.tblArtikel})
            if (T->State() != dsBrowse)
                T->Cancel();
        F.hide();
        TestResponder().Reset();
    }
}

// Choosing a material info offers its manufacturer and composition unless
// the material has a manufacturer and the choice left the shown name as it
// was.
TEST_F(MaterialTest, TheManufacturerIsOfferedForAnotherInfoOrAMaterialWithoutOne)
{
    Anfuegen(DZ, QStringLiteral("MATINFO.DB"), {{"Bezeichnung", "Legierung Y"}, {"Hersteller", "Metallwerk"}});
    struct Fall {
        const char* Name;
        const char* Nummer;
        const char* Hersteller;  // of the material's proof row; empty: none
        const char* Info;        // the info chosen
        bool Gefragt;
    };
    const Fall Faelle[] = {
        {"same name, with manufacturer", "912", "Zahnwerk", "Material 912", false},
        {"another info, with manufacturer", "914", "Zahnwerk", "Legierung Y", true},
        {"same name, without manufacturer", "913", "", "Material 913", true},
    };
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        const QString Nummer = QLatin1String(C.Nummer);
        Material(7, Nummer, 1, 2);
        // An info with exactly the material's own name. Choosing it leaves the shown name as it
        // was, so the question then depends on whether there is a manufacturer.
        Anfuegen(DZ, QStringLiteral("MATINFO.DB"),
                 {{"Bezeichnung", QStringLiteral("Material ") + Nummer}, {"Hersteller", "Eigen"}});
        // An empty string means that no proof row is written at all, which is something else than
        // a row with an empty manufacturer.
        if (*C.Hersteller)
            Anfuegen(DZ, QStringLiteral("MNPOS.DB"),
                     {{"Gruppe", 2}, {"Liste", 7}, {"Nummer", Nummer}, {"Hersteller", QLatin1String(C.Hersteller)}});
        TfrmMaterial F;
        F.cbListe->setCurrentIndex(7);
        F.cbListeChange();
        ASSERT_TRUE(F.S.tblArtikel.FindKey({7, Nummer}));
        F.Anzeigen();
        // The form is not shown in this test, so setFocus would not bring a focus event. It is
        // sent directly, because entering the box is the moment at which the current name is
        // remembered.
        QFocusEvent Betreten(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(F.luMNBez, &Betreten);
        const int Eintrag = F.luMNBez->findText(QLatin1String(C.Info));
        ASSERT_GE(Eintrag, 0);
        if (C.Gefragt)
            ExpectQuestion(QStringLiteral("No"), QStringLiteral("Hersteller und Zusammensetzung übernehmen ?"));
        F.luMNBez->setCurrentIndex(Eintrag);
        emit F.luMNBez->activated(Eintrag);
        // The count also covers the second question: after the take-over is declined, the new name
        // must not be offered any more, so there is one message and not two.
        EXPECT_EQ(MsgTexts().size(), C.Gefragt ? 1 : 0);
        // Declining must leave the proof row as it was, and for the material without one no row
        // may appear. The data set is then empty and has no field value to read.
        EXPECT_EQ(F.S.tblMnPos.IsEmpty() ? QString() : F.S.tblMnPos.FieldByName(QStringLiteral("Hersteller")).AsString(),
                  QLatin1String(C.Hersteller));
        F.S.tblArtikel.Cancel();
        TestResponder().Reset();
    }
}

TEST_F(MaterialTest, TheProofGroupLookUpAndTheQualityDocumentsOfTheEditor)
{
    Material(7, QStringLiteral("912"), 1, 2);
    Anfuegen(DZ, QStringLiteral("MNPOS.DB"), {{"Gruppe", 2}, {"Liste", 7}, {"Nummer", "912"}, {"Hersteller", "Zahnwerk"}});
    // One document for each of the two boxes checked below and a third, XY01, that must appear in
    // neither of them.
    for (const char* N : {"AF01", "PA01", "XY01"})
        Anfuegen(DZ, QStringLiteral("QUALITAT.DB"), {{"Nummer", QString::fromUtf8(N)}});
    Anfuegen(DZ, QStringLiteral("MNGRUPPE.DB"), {{"Gruppe", 9}, {"Bezeichnung", QStringLiteral("Prüfgruppe")}});
    Anfuegen(DZ, QStringLiteral("MATINFO.DB"), {{"Bezeichnung", "Legierung Y"}, {"Hersteller", "Metallwerk"}});
    TfrmMaterial F;
    F.cbListe->setCurrentIndex(7);
    F.cbListeChange();
    ASSERT_TRUE(F.S.tblArtikel.FindKey({7, QStringLiteral("912")}));
    F.Anzeigen();
    // The proof group chosen directly moves the proof row as the material group does.
    const int Neun = F.lcbMNGruppe->findText(QStringLiteral("9  Prüfgruppe"), Qt::MatchStartsWith);
    // The entry is looked up by its beginning, the group number and the name. If it is missing,
    // the number of entries is printed with the failure.
    ASSERT_GE(Neun, 0) << F.lcbMNGruppe->count();
    F.lcbMNGruppe->Choose(Neun);
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("MNGruppe")).AsInteger(), 9);
    // The row has moved from group 2 to 9 in the table itself, although the material has not been
    // saved.
    EXPECT_EQ(Zeilen(DZ, QStringLiteral("MNPOS.DB"), QStringLiteral("Gruppe;Liste;Nummer"), QStringLiteral("Gruppe;Hersteller"),
                     Von(7, QStringLiteral("912"))),
              QStringList{"9|Zahnwerk"});
    EXPECT_EQ(F.S.tblMnPos.FieldByName(QStringLiteral("Hersteller")).AsString(), QStringLiteral("Zahnwerk"));
    // The work-step page lists the quality documents of their kind only.
    EXPECT_EQ(F.SchrittSeite->lcbArbeitsfolgen->count(), 1);
    EXPECT_EQ(F.SchrittSeite->lcbArbeitsfolgen->itemText(0), QStringLiteral("AF01"));
    EXPECT_EQ(F.SchrittSeite->lcbPruefanweisungen->itemText(0), QStringLiteral("PA01"));
    F.Notebook->setCurrentIndex(3);
    // Nothing has been typed on the page yet, so there is nothing to save or to give up.
    EXPECT_FALSE(F.SchrittSeite->btnSpeichern->isEnabled());
    EXPECT_FALSE(F.SchrittSeite->btnAbbrechen->isEnabled());

    // Entering the material information remembers the name; declining the
    // take-over gives it back.
    EXPECT_EQ(F.luMNBez->currentText(), QStringLiteral("Material 912"));
    QFocusEvent Betreten(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(F.luMNBez, &Betreten);
    F.luMNBez->setCurrentIndex(F.luMNBez->findText(QStringLiteral("Legierung Y")));
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Hersteller und Zusammensetzung übernehmen ?"));
    F.luMNBezCloseUp();
    // The box had already been set to "Legierung Y". After the refusal the material's field must
    // hold the name remembered on entering, and the manufacturer must be the old one.
    EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).AsString(), QStringLiteral("Material 912"));
    EXPECT_EQ(F.S.tblMnPos.FieldByName(QStringLiteral("Hersteller")).AsString(), QStringLiteral("Zahnwerk"));
}

// Ctrl+PgDn and Ctrl+PgUp on a material left unchanged while its
// material-proof row or its month's turnover is typed into, the edit still
// focused: the typing is stored with the material, nothing is asked, and the
// editor moves on.
TEST_F(MaterialTest, CtrlPageKeysStoreWhatIsTypedBesideAnUnchangedMaterial)
{
    Settings.StatistikMonat = 3;
    Settings.StatistikJahr = 2024;
    // The material worked on is 913; it has a neighbour on either side, so that both directions
    // lead to another material.
    for (const char* Nr : {"912", "913", "914"})
        Material(7, QLatin1String(Nr), 0, 1);
    Anfuegen(DZ, QStringLiteral("MNPOS.DB"), {{"Gruppe", 1}, {"Liste", 7}, {"Nummer", "913"}, {"Hersteller", "Alt"}});
    Anfuegen(DZ, QStringLiteral("ARTUMS.DB"),
             {{"Liste", 7}, {"Nummer", "913"}, {"Jahr", 2024}, {"Monat", 3}, {"LagerBestand", 5}});
    const struct {
        const char* Feld;
        int Seite;
        // A pointer to the form's member, because every case creates a form of its own; the edit
        // is taken from that form further down.
        T_DBEdit* TfrmMaterial::* Edit;
        bool Vor;
        const char* Danach;
    } Faelle[] = {
        {"Hersteller", 1, &TfrmMaterial::edHersteller, true, "914"},
        {"Hersteller", 1, &TfrmMaterial::edHersteller, false, "912"},
        {"LagerBestand", 2, &TfrmMaterial::edLagerBestand, true, "914"},
        {"LagerBestand", 2, &TfrmMaterial::edLagerBestand, false, "912"},
    };
    // The field name decides which table is read: LagerBestand is in the turnover table, the
    // manufacturer in the proof table. The rows are read from the tables after the editor has
    // moved on.
    const auto Gespeichert = [](const char* Feld) {
        const bool Umsatz = QLatin1String(Feld) == QLatin1String("LagerBestand");
        return Zeilen(DZ, Umsatz ? QStringLiteral("ARTUMS.DB") : QStringLiteral("MNPOS.DB"),
                      Umsatz ? QStringLiteral("Liste;Nummer;Jahr;Monat") : QStringLiteral("Gruppe;Liste;Nummer"),
                      QLatin1String(Feld), Von(7, QStringLiteral("913")));
    };
    int Lauf = 0;
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(std::string(Fall.Feld) + (Fall.Vor ? " Ctrl+PgDn" : " Ctrl+PgUp"));
        // Gives 11, 22, 33 and 44. A different value in each run shows that this run has stored
        // it, and digits suit the text field as well as the number field.
        const QString Getippt = QString::number(++Lauf * 11);
        TfrmMaterial F;
        AktivAufListe(F, 7);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
        ASSERT_TRUE(F.S.tblArtikel.FindKey({7, QStringLiteral("913")}));
        F.Anzeigen();
        F.Notebook->setCurrentIndex(Fall.Seite);
        T_DBEdit* E = F.*Fall.Edit;
        E->setFocus();
        E->selectAll();
        QTest::keyClicks(E, Getippt);
        // The keys go to the edit that was typed into. It has not been left, so its text must be
        // taken over before the material changes.
        QTest::keyClick(E, Fall.Vor ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::ControlModifier);
        ExpectNothingAsked();
        EXPECT_EQ(F.S.tblArtikel.FieldByName(QStringLiteral("Nummer")).AsString(), QLatin1String(Fall.Danach));
        EXPECT_EQ(Gespeichert(Fall.Feld), QStringList{Getippt});
        F.hide();
        TestResponder().Reset();
    }
}

// Steps typed for a customer on "Arbeitsschritte" are not dropped behind the
// user's back: another customer chosen on the closed list by the wheel or the
// arrow key saves them first, as the open list's drop-down does, and leaving
// the page and coming back keeps them pending with their buttons.
TEST_F(MaterialTest, TypedCustomerStepsSurviveTheWheelTheArrowKeyAndAnotherPage)
{
    Material(7, QStringLiteral("912"), 0, 1);
    for (const char* K : {"K100", "K200"})
        Anfuegen(DZ, QStringLiteral("ADRESSEN.DB"),
                 {{"Typ", 1}, {"Nummer", QLatin1String(K)}, {"Name", QStringLiteral("Name ") + QLatin1String(K)}});
    const auto Schritte = [] {
        return Zeilen(DZ, QStringLiteral("ARTZUS.DB"), QStringLiteral("Liste;Nummer;KundenNummer"),
                      QStringLiteral("KundenNummer;Arbeitsschritte"), Von(7, QStringLiteral("912")));
    };
    enum class TWeg { Rad, Pfeil, Seite };
    for (const TWeg Weg : {TWeg::Rad, TWeg::Pfeil, TWeg::Seite}) {
        SCOPED_TRACE(Weg == TWeg::Rad ? "wheel" : Weg == TWeg::Pfeil ? "arrow key" : "page left and entered again");
        {
            // Removes the steps that the previous pass stored for 912, so that each way starts
            // from the same state.
            TTable T;
            T.SetDatabaseName(DZ);
            T.SetTableName(QStringLiteral("ARTZUS.DB"));
            T.Open();
            // Delete moves the table on to the following row by itself, so Next is called only
            // when a row is kept. Calling it after a deletion as well would skip a row.
            for (T.First(); !T.Eof();)
                if (T.FieldByName(QStringLiteral("Nummer")).AsString() == QLatin1String("912"))
                    T.Delete();
                else
                    T.Next();
        }
        TfrmMaterial F;
        AktivAufListe(F, 7);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
        ASSERT_TRUE(F.S.tblArtikel.FindKey({7, QStringLiteral("912")}));
        F.Anzeigen();
        F.Notebook->setCurrentIndex(3);
        TKundenCombo* Kunde = F.SchrittSeite->lcbKundenNummer;
        ASSERT_GE(Kunde->count(), 2);
        const QString Vorher = F.S.Schritte.Kunde();
        ASSERT_EQ(Kunde->Nummer(), Vorher);
        // Down to the next customer, or up from the last one.
        const bool Runter = Kunde->currentIndex() < Kunde->count() - 1;
        const QStringList Gespeichert = Schritte();
        T_DBMemo* Memo = F.SchrittSeite->memKundenSchritte;
        Memo->setFocus();
        QTest::keyClicks(Memo, QStringLiteral("Polieren"));
        // Typing must enable the save button; it is the sign that the steps are pending before one
        // of the three ways is tried.
        ASSERT_TRUE(F.SchrittSeite->btnSpeichern->isEnabled());
        switch (Weg) {
        case TWeg::Rad: {
            const QPointF Mitte = QRectF(Kunde->rect()).center();
            // One notch of the wheel is 120. A negative value turns it towards the user and goes
            // to the next entry, a positive one to the entry before.
            QWheelEvent E(Mitte, Kunde->mapToGlobal(Mitte), QPoint(), QPoint(0, Runter ? -120 : 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(Kunde, &E);
            break;
        }
        case TWeg::Pfeil:
            Kunde->setFocus();
            QTest::keyClick(Kunde, Runter ? Qt::Key_Down : Qt::Key_Up);
            break;
        case TWeg::Seite:
            // To the first page and back by clicking the tabs, as a user would do it. ASSERT makes
            // sure that each page was really reached before the memo is checked.
            for (int Seite : {0, 3}) {
                QTabBar* Reiter = F.Notebook->tabBar();
                QTest::mouseClick(Reiter, Qt::LeftButton, {}, Reiter->tabRect(Seite).center());
                ASSERT_EQ(F.Notebook->currentIndex(), Seite);
            }
            EXPECT_EQ(Memo->toPlainText(), QStringLiteral("Polieren"));
            EXPECT_TRUE(F.SchrittSeite->btnSpeichern->isEnabled());
            EXPECT_TRUE(F.SchrittSeite->btnAbbrechen->isEnabled());
            // Leaving the page does not save the steps but keeps them pending, so on this way they
            // are stored by the button; the final comparison is then the same for all three.
            QTest::mouseClick(F.SchrittSeite->btnSpeichern, Qt::LeftButton);
            break;
        }
        ExpectNothingAsked();
        if (Weg != TWeg::Seite) {
            EXPECT_NE(F.S.Schritte.Kunde(), Vorher);
        }
        QStringList Erwartet = Gespeichert;
        // The expected rows are the earlier ones with that of the first customer replaced by the
        // typed text. Other customers must have no new row, above all not the one just chosen.
        Erwartet.removeIf([&](const QString& Z) { return Z.startsWith(Vorher + QLatin1Char('|')); });
        Erwartet << Vorher + QStringLiteral("|Polieren");
        Erwartet.sort();
        QStringList Nachher = Schritte();
        Nachher.sort();
        EXPECT_EQ(Nachher, Erwartet);
        // Gives up whatever might still be pending for the customer now shown, before the form is
        // hidden and the next way begins.
        F.S.Schritte.Abbrechen();
        F.hide();
        TestResponder().Reset();
    }
}
