// The title positions: a title line's sub-positions loaded into the working
// table, the article lookup of a typed number, the completion of quantities
// and technicians, the optional lists, the save into the blob with the line's
// price, the switch between titles, and the dialog around them.
#include "tests/costing/BelegFixture.h"

#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "costing/TdlgTechNummer.h"
#include "costing/TdlgTitelBeleg.h"
#include "costing/TitelPositionen.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "platform/os/Exception.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"
#include "tests/support/Python.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Decodes UTF-8, so umlauts in literals such as "MÜLLER" arrive as single characters and compare
// equal to what the tables hold.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// A test places titles with Titel, opens the current one with Oeffnen, works on L->tblTiPos and
// saves. The outcome is then read from the voucher line through Feld and BlobFeld, after ZeileNr
// has put the cursor on that line.
class TitelTest : public BelegTest {
protected:
    // Works on *Host, so it must go before the host does. Assigning a new object builds it before
    // the old one is destroyed, which is why tests that open several titles reset L in between.
    std::unique_ptr<TTitelPositionen> L;
    QStringList Fragen;  // prompts of the quantity and technician questions

    void SetUp() override
    {
        BelegTest::SetUp();
        // This flag is a global outside the fixture, so it is set here and again in TearDown. The
        // two parameters below give each test the same start, with optional rows staying inside
        // the title unless a test changes that.
        ChargenVerwaltung = false;
        SetParam(Host->tblParam, "TitelZusatzTrennen", 0);
        SetParam(Host->tblParam, "TechMatStatistik", false);
        // These are the technicians the tests may enter. A name without such an address record,
        // like NIEMAND in the row checks, is refused by the field.
        for (const char* T : {"MEIER", "MÜLLER"})
            Zeile("ADRESSEN.DB", {{"Typ", 2}, {"Nummer", T}, {"Name", T}});
    }

    void TearDown() override
    {
        // L refers to the host, so it is released before the base class tears the fixture down.
        L.reset();
        ChargenVerwaltung = false;
        BelegTest::TearDown();
    }

    // Adds one article through a table object of its own. Kenner decides whether a title accepts
    // the article: the entry test uses 2 to provoke a refusal, the lookup test uses 0.
    static void Artikel(int Liste, const char* Nummer, int Kenner, double Preis0 = 1.0)
    {
        TTable T;
        T.SetDatabaseName(S("VozevaRaved"));
        T.SetTableName(S("ARTIKEL.DB"));
        T.Open();
        T.Append();
        T.FieldByName(S("Liste")).SetAsInteger(Liste);
        T.FieldByName(S("Nummer")).SetAsString(S(Nummer));
        T.FieldByName(S("Bezeichnung")).SetAsString(S("Test ") + S(Nummer));
        T.FieldByName(S("Kenner")).SetAsInteger(Kenner);
        T.FieldByName(S("Preis0")).SetAsFloat(Preis0);
        T.Post();
    }

    // The voucher lines of the titles, rebuilt without the dialog; the lines
    // stand on the n-th line.
    void Titel(std::initializer_list<const char*> Nummern, double Menge = 1, int n = 0)
    {
        // The order matters: the positions are stored first, the voucher lines are then built from
        // them, and the cursor is placed last because the opened title is the one on the current
        // line.
        for (const char* N : Nummern)
            Position(99, N, 0, Menge, 0);
        Host->BuildVoucherLines();
        ZeileNr(n);
    }

    // Builds a fresh logic object whose two questions are answered by code, so no window opens.
    // Techniker stands for the check mode and Wahl for the offer mode. Erwartet is the result of
    // Vorbereiten: 0 when the dialog has something to decide, 2 when it has not.
    TTitelPositionen& Oeffnen(bool Techniker = false, bool Wahl = false, int Erwartet = 0)
    {
        L = std::make_unique<TTitelPositionen>(*Host);
        L->MengeFragen = [this](const QString& P, double& Q) {
            // The incoming quantity is recorded before it is overwritten, so a test can see which
            // default the question was opened with.
            Fragen << P + S(" ") + QString::number(Q);
            Q = 2.5;
            return mrOk;
        };
        L->TechnikerFragen = [this](const QString& P, QString&) {
            Fragen << P;
            // Cancelling leaves the technician empty, and the question comes again for the next
            // row that lacks one.
            return mrCancel;
        };
        EXPECT_EQ(L->Vorbereiten(Techniker, Wahl), Erwartet);
        return *L;
    }

    // Collects one field over all sub-positions in table order. The walk leaves the cursor at the
    // end, so a test that needs a certain row has to move there again afterwards.
    QStringList Reihen(const char* Feld = "Nummer")
    {
        QStringList R;
        TTempTable& T = L->tblTiPos;
        for (T.First(); !T.Eof(); T.Next())
            R << T.FieldByName(S(Feld)).AsString();
        return R;
    }

    // Lists the voucher lines in their order, with a star behind those marked Manuell. It moves
    // the host's cursor to the end, so callers select a line with ZeileNr before they read fields.
    QStringList LinienNummern()
    {
        QStringList R;
        TTempTable& Z = Host->tblBTZeilen;
        for (Z.First(); !Z.Eof(); Z.Next())
            R << Z.FieldByName(S("LNummer")).AsString() + (Z.FieldByName(S("Manuell")).AsBoolean() ? S("*") : S(""));
        return R;
    }

    // Leaves the new row unposted, as it is while the user is still typing. NummerEingegeben must
    // follow: it fills the row, which the test then posts, or discards it.
    void ZeileEingeben(int Liste, const char* Nummer)
    {
        TTempTable& T = L->tblTiPos;
        T.Append();
        T.FieldByName(S("Liste")).SetAsInteger(Liste);
        T.FieldByName(S("Nummer")).SetAsString(S(Nummer));
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Article lookup

TEST_F(TitelTest, ArtikelFindenTriesThePrefixesInTheirOrderAndStopsAtTheFirstHit)
{
    // Both articles lie outside list 1, so a search that starts in list 1 can reach them only
    // through its last steps, lists 10 and 12.
    Artikel(10, "77", 0);
    Artikel(12, "B12", 0);
    TTable A;
    A.SetDatabaseName(S("VozevaRaved"));
    A.SetTableName(S("ARTIKEL.DB"));
    // FindKey matches its values against the index fields in this order, list first and number
    // second.
    A.SetIndexFieldNames(S("Liste;Nummer"));
    A.Open();
    struct Fall {
        const char* Name;
        const char* Nr;
        const char* Schluessel;  // every key tried, "list/number" separated by spaces
        const char* Treffer;
    };
    // The number is tried as typed and then with B, 6, 7 and 9 in front. A two-digit number
    // repeats that round padded to four digits and then to three. Lists 10 and 12 come last, with
    // the number as typed. So "12" ends at its sixth key, 0012, while "77" needs sixteen.
    const Fall Faelle[] = {
        {"two digits: padded to three", "12", "1/12 1/B12 1/612 1/712 1/912 1/0012", "0012"},
        {"three digits: no padding, none found", "012", "1/012 1/B012 1/6012 1/7012 1/9012 10/012 12/012", nullptr},
        {"only in list 12", "B12", "1/B12 1/BB12 1/6B12 1/7B12 1/9B12 10/B12 12/B12", "B12"},
        {"only in list 10", "77",
         "1/77 1/B77 1/677 1/777 1/977 1/0077 1/B0077 1/60077 1/70077 1/90077 1/077 1/B077 1/6077 1/7077 1/9077 "
         "10/77",
         "77"},
        {"empty", "", "", nullptr},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        QStringList Versucht;
        // The key is noted before the lookup, so the hit itself is the last entry. Returning true
        // ends the search, which the exact comparison of the keys proves.
        const bool Gefunden = ArtikelFinden(1, S(F.Nr), [&](int Liste, const QString& Nr) {
            Versucht << QString::number(Liste) + S("/") + Nr;
            return A.FindKey({Liste, Nr});
        });
        EXPECT_EQ(Versucht.join(QLatin1Char(' ')), S(F.Schluessel));
        EXPECT_EQ(Gefunden, F.Treffer != nullptr);
        if (F.Treffer) {
            // After a hit the table still stands on the record found, because nothing is looked up
            // after it.
            EXPECT_EQ(A.FieldByName(S("Nummer")).AsString(), S(F.Treffer));
        }
    }
}

// ---------------------------------------------------------------------------
// Opening

TEST_F(TitelTest, LoadingShowsTheTitleAndTheRecordsWithTechnicianKindTwo)
{
    Titel({"T09"});
    TTitelPositionen& T = Oeffnen();
    EXPECT_EQ(T.Kopf, S("[T09] Brücke Testtitel"));
    EXPECT_EQ(Reihen(), QStringList({S("0010"), S("1102"), S("M002"), S("M010")}));
    EXPECT_EQ(Reihen("TechnikerTyp"), QStringList({S("2"), S("2"), S("2"), S("2")}));
    EXPECT_TRUE(TitelFixMenge);
    // Filling the working table on opening must not count as a change, or leaving an untouched
    // title would ask whether to save it.
    EXPECT_FALSE(T.Geaendert);
    // 9.80 + 2 x 76.90 + 3 x 1.35; M010 is material of department 3 and
    // adds no price.
    EXPECT_NEAR(T.PreisSumme, 167.65, 1e-9);
    // 12 + 2 x 70.
    EXPECT_NEAR(T.ZeitSumme, 152.0, 1e-9);
    // The calls of Reihen left the cursor behind the last row, so it goes back before a field is
    // read. GPreis of the first row is 1 x 9.80, shown with a decimal comma.
    T.tblTiPos.First();
    EXPECT_EQ(T.tblTiPos.FieldByName(S("GPreis")).AsString(), S("9,80"));
}

TEST_F(TitelTest, TheModesReturnTwoWithoutShowingWhenNothingIsToBeDecided)
{
    // T01 offers 1602 in its optional list "Wahlpositionen"; T09's own
    // catalogue lines name no optional list but 1602 of kind 3.
    struct Fall {
        const char* Name;
        const char* Titel;
        bool Techniker, Wahl;
        int Ergebnis;
    };
    // The single row of T10 names a technician and comes without an optional list, so neither mode
    // has anything to decide and both return 2.
    Zeile("TIZEIL.DB", {{"Referenz", "T10"}, {"Liste", 1}, {"Nummer", "1102"}, {"Menge", 1.0}, {"FunAest", 0},
                        {"Techniker", "MEIER"}, {"FixMenge", false}});
    Zeile("TITEL.DB", {{"Nummer", "T10"}, {"Bezeichnung", "Glied"}, {"Privat", 0}});
    const Fall Faelle[] = {
        {"offer: T01 has an optional list", "T01", false, true, 0},
        {"offer: T10 has none", "T10", false, true, 2},
        {"check: T01 lacks technicians", "T01", true, false, 0},
        {"check: T10 has its technician", "T10", true, false, 2},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Session->tblTPos.Close();
        Session->tblTPos.Open();
        Titel({F.Titel});
        TTitelPositionen& T = Oeffnen(F.Techniker, F.Wahl, F.Ergebnis);
        if (F.Wahl && F.Ergebnis == 0) {
            // The offer mode brings the list that has rows to the front, here number 2.
            EXPECT_EQ(T.AktiveListe, 2);
        }
        L.reset();
    }
}

// ---------------------------------------------------------------------------
// Entering rows

TEST_F(TitelTest, ATypedNumberFillsTheRowOrIsRefused)
{
    // This article exists but is of a kind that titles do not take, which separates the answer
    // FalscheArt from Unbekannt for X1.
    Artikel(1, "0099", 2);
    Titel({"T09"});
    Beleg({{"ZuschlagAuf", 1}, {"Zuschlag", 10.0}});
    TTitelPositionen& T = Oeffnen();
    TTempTable& R = T.tblTiPos;

    // "12" is the model saw of price group 0 with the voucher's 10 % surcharge.
    ZeileEingeben(1, "12");
    // The lookup pads the typed 12 to 0012, and the number found replaces the typed one in the
    // row.
    EXPECT_EQ(T.NummerEingegeben(), TNummerErgebnis::Uebernommen);
    EXPECT_EQ(R.FieldByName(S("Nummer")).AsString(), S("0012"));
    EXPECT_EQ(R.FieldByName(S("Bezeichnung")).AsString(), S("Sägemodell"));
    EXPECT_NEAR(R.FieldByName(S("Preis")).AsFloat(), 16.06, 1e-9);  // 14.60 + 1.46
    EXPECT_NEAR(R.FieldByName(S("Zeitwert")).AsFloat(), 18.0, 1e-9);
    // The quantity stays 0 on purpose of the completion, which asks for a quantity where a typed
    // row still has none.
    EXPECT_EQ(R.FieldByName(S("Menge")).AsFloat(), 0.0);
    EXPECT_EQ(R.FieldByName(S("TechnikerTyp")).AsInteger(), 2);
    R.Post();
    // Posting the row is what marks the title as changed; the switch between titles relies on this
    // mark to decide whether it has to ask.
    EXPECT_TRUE(T.Geaendert);
    ExpectNothingAsked();

    struct Fall {
        const char* Name;
        const char* Nr;
        TNummerErgebnis Ergebnis;
        const char* Meldung;
    };
    const Fall Faelle[] = {
        {"another kind", "0099", TNummerErgebnis::FalscheArt,
         "In einem Titel dürfen nur Leistungen, Material und Texte erfasst werden !"},
        {"unknown", "X1", TNummerErgebnis::Unbekannt, "ungültige Artikel-Nummer !"},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // Clears the messages and beeps of the case before, since the checks below compare the
        // complete list of messages.
        TestResponder().Reset();
        const int Vorher = R.RecordCount();
        ZeileEingeben(1, F.Nr);
        EXPECT_EQ(T.NummerEingegeben(), F.Ergebnis);
        // A refused number must not leave the table in insert state: the appended row is dropped,
        // so the table is browsing and the count is the same as before.
        EXPECT_EQ(R.State(), dsBrowse);
        EXPECT_EQ(R.RecordCount(), Vorher);
        EXPECT_EQ(MsgTexts(), QStringList{S(F.Meldung)});
        ExpectBeep(TBeepKind::Warning);
    }
}

TEST_F(TitelTest, TechnicianDepartmentAndQuantityChecksOfARow)
{
    Titel({"T09"});
    TTitelPositionen& T = Oeffnen();
    TTempTable& R = T.tblTiPos;
    R.First();  // 0010, a service
    R.Edit();
    // The field itself refuses an unknown technician at the assignment, before any Post. The row
    // stays in edit with the field empty, so the next name can be assigned without a new Edit.
    EXPECT_THROW(R.FieldByName(S("Techniker")).SetAsString(S("NIEMAND")), Exception);
    EXPECT_EQ(R.FieldByName(S("Techniker")).AsString(), QString());
    R.FieldByName(S("Techniker")).SetAsString(S("MEIER"));
    R.Post();
    ExpectBeep(TBeepKind::Warning);

    struct Fall {
        const char* Name;
        int Zeile;  // 0 service 0010, 2 material M002
        int Abteilung, Danach;
        bool Meldung;
    };
    // Out-of-range departments of a service are corrected silently: -3 becomes 1 and 12 becomes 9.
    // Material accepts 3 but not 5, which becomes 2 with a message, and Links then tells the grid
    // to step back.
    const Fall Faelle[] = {
        {"service: below 0", 0, -3, 1, false},
        {"service: above 9", 0, 12, 9, false},
        {"service: 5 stays", 0, 5, 5, false},
        {"material: 5 becomes 2", 2, 5, 2, true},
        {"material: 3 stays", 2, 3, 3, false},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TestResponder().Reset();
        R.First();
        // MoveBy counts from the first row, so 0 stays on 0010 and 2 reaches M002.
        R.MoveBy(F.Zeile);
        R.Edit();
        R.FieldByName(S("Abteilung")).SetAsInteger(F.Abteilung);
        // The call comes while the row is still in edit, so a corrected department can be written
        // into it before the Post below.
        const TGridSchritt Schritt = T.FeldGeaendert(S("Abteilung"));
        EXPECT_EQ(R.FieldByName(S("Abteilung")).AsInteger(), F.Danach);
        EXPECT_EQ(Schritt.Links, F.Meldung);
        EXPECT_EQ(MsgTexts().size(), F.Meldung ? 1 : 0);
        R.Post();
    }
    // A changed quantity posts the row and moves on; for material the
    // technician column is skipped too.
    R.First();
    R.Edit();
    R.FieldByName(S("Menge")).SetAsFloat(2);
    // For a service the step is two columns. FeldGeaendert has posted the row itself by then, so
    // the test calls no Post and finds the table browsing.
    EXPECT_EQ(T.FeldGeaendert(S("Menge")).Vor, 2);
    EXPECT_EQ(R.State(), dsBrowse);
    R.MoveBy(2);
    R.Edit();
    R.FieldByName(S("Menge")).SetAsFloat(4);
    EXPECT_EQ(T.FeldGeaendert(S("Menge")).Vor, 3);
}

// ---------------------------------------------------------------------------
// Optional lists

TEST_F(TitelTest, OptionalRowsAreTakenOverOnceOrAfterTheQuestion)
{
    Titel({"T01"});
    TTitelPositionen& T = Oeffnen(false, true);
    // The field read in the next line needs a row, so the test stops here if the list is empty.
    ASSERT_FALSE(T.Liste(2).IsEmpty());
    EXPECT_EQ(T.Liste(2).FieldByName(S("Bezeichnung")).AsString(), S("Keramikverblendung"));
    EXPECT_TRUE(T.Liste(0).IsEmpty());

    T.ListeDoppelklick(0);  // an empty list only beeps
    ExpectBeep(TBeepKind::Warning);
    ExpectNothingAsked();

    // The first time nothing is asked: 1602 is not among the three rows yet and is appended behind
    // them.
    T.ListeDoppelklick(2);
    EXPECT_EQ(Reihen(), QStringList({S("0010"), S("1022"), S("9330"), S("1602")}));
    T.tblTiPos.Last();
    // The value 3 marks a row that came from an optional list; the field shows it as "Wahlpos.".
    // This mark lets the save split such rows out when TitelZusatzTrennen is set.
    EXPECT_EQ(T.tblTiPos.FieldByName(S("FunAest")).AsInteger(), 3);
    EXPECT_EQ(T.tblTiPos.FieldByName(S("FunAest")).DisplayText(), S("Wahlpos."));
    EXPECT_NEAR(T.tblTiPos.FieldByName(S("Menge")).AsFloat(), 1.0, 1e-9);
    EXPECT_FALSE(T.tblTiPos.FieldByName(S("FixMenge")).AsBoolean());

    // The answer has to be scripted before the double click, because the question comes up inside
    // that call. "No" leaves the four rows, "Yes" adds the same article again as the fifth.
    ExpectQuestion(S("No"), S("bereits vorhanden"));
    T.ListeDoppelklick(2);
    EXPECT_EQ(Reihen().size(), 4);
    ExpectQuestion(S("Yes"), S("bereits vorhanden"));
    T.ListeDoppelklick(2);
    EXPECT_EQ(Reihen().size(), 5);
    // "alle übernehmen": All answers for the rest of the walk.
    ExpectQuestion(S("All"), S("Wirklich nochmals"));
    // The list holds one row, so taking over all of it raises the count from 5 to 6. The later
    // "No" to the same question leaves it at 6.
    T.ListeAlleUebernehmen(2);
    EXPECT_EQ(Reihen().size(), 6);
    ExpectQuestion(S("No"), S("Wirklich nochmals"));
    T.ListeAlleUebernehmen(2);
    EXPECT_EQ(Reihen().size(), 6);
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(TitelTest, SavingTakesThePriceFromTheUnitPriceWithFixedRowsElseFromTheSums)
{
    // T10 has no fixed row: the line takes the sums. Price group 0:
    // RoundMoney(1 x 9.80) + RoundMoney(2 x 76.90) = 9.80 + 153.80 = 163.60;
    // M010 (material, department 3) adds no price. Time: 1 x 12 + 2 x 70 = 152.
    Zeile("TITEL.DB", {{"Nummer", "T10"}, {"Bezeichnung", "Ohne Festmengen"}, {"Privat", 0}});
    const BelegWerte Zeilen[] = {
        {{"Liste", 1}, {"Nummer", "0010"}, {"Menge", 1.0}, {"Techniker", "MEIER"}},
        {{"Liste", 1}, {"Nummer", "1102"}, {"Menge", 2.0}, {"Techniker", "MEIER"}},
        {{"Liste", 5}, {"Nummer", "M010"}, {"Menge", 2.0}},
    };
    // W is a copy because the three fields shared by all rows are added to it, while the array
    // itself is const.
    for (BelegWerte W : Zeilen) {
        W.push_back({"Referenz", "T10"});
        W.push_back({"FunAest", 0});
        W.push_back({"FixMenge", false});
        Zeile("TIZEIL.DB", W);
    }
    Titel({"T10"}, 1);
    Oeffnen(true).Speichern();
    // The price and the blob belong to the voucher line, so the line is selected before its fields
    // are read.
    ZeileNr(0);
    EXPECT_NEAR(Feld("Preis").toDouble(), 163.60, 1e-9);
    EXPECT_NEAR(Feld("Zeitwert").toDouble(), 152.0, 1e-9);
    EXPECT_FALSE(TitelFixMenge);
    L.reset();

    // T09 three times: fixed 0010 (9.81 after the rebuild's correction),
    // 3 x 2 x 76.90 = 461.40, 3 x 3 x 1.35 = 12.15, M010 none: T = 483.36,
    // RoundMoney(483.36 / 3) = 161.12 and 3 x 161.12 = 483.36 needs no
    // correction. Time: 12 + 3 x 2 x 70 = 432, / 3 = 144.
    Session->tblTPos.Close();
    Session->tblTPos.Open();
    Titel({"T09"}, 3);
    Oeffnen(true).Speichern();
    ZeileNr(0);
    EXPECT_NEAR(Feld("Preis").toDouble(), 161.12, 1e-9);
    EXPECT_NEAR(Feld("Zeitwert").toDouble(), 144.0, 1e-9);
    EXPECT_TRUE(TitelFixMenge);
    // The blob holds 168 bytes for each sub-position, so the four rows of T09 make 672.
    EXPECT_EQ(BlobFeld("Titel").size(), 4 * 168);
}

TEST_F(TitelTest, TitelZusatzTrennenMovesOptionalRowsIntoLinesRightAfterTheTitle)
{
    // Linien lists the expected voucher lines, with a star for those marked Manuell. Saetze is the
    // number of records left in the title's blob and Preis the title's own price, without the
    // optional row when that is split out.
    struct Fall {
        const char* Name;
        int Trennen;
        QStringList Linien;
        int Saetze;
        double Preis;
    };
    // With 0 the optional 1602 (88.00, not fixed) stays and counts:
    // 9.80 + 98.50 + 6.50 + 88.00 = 202.80.
    const Fall Faelle[] = {
        {"split out", 1, {S("0010"), S("T01"), S("1602*"), S("9330*")}, 3, 114.80},
        {"kept", 0, {S("0010"), S("T01"), S("9330*")}, 4, 202.80},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // The parameter is set before the title is opened, so opening and saving see the same
        // value.
        SetParam(Host->tblParam, "TitelZusatzTrennen", F.Trennen);
        Session->tblTPos.Close();
        Session->tblTPos.Open();
        Position(1, "0010", 0, 1, 0);
        Titel({"T01"}, 1, 1);
        // A line made by hand behind the title.
        TTempTable& Z = Host->tblBTZeilen;
        // The hand-made 9330 shows the other side: the split-out 1602 has to land between the
        // title and this line, not at the end of the voucher.
        Z.Append();
        Z.FieldByName(S("LNummer")).SetAsString(S("9330"));
        Z.FieldByName(S("Manuell")).SetAsBoolean(true);
        Z.Post();
        Z.Edit();
        Z.FieldByName(S("Sonder")).SetAsInteger(0);
        Z.Post();
        ZeileNr(1);
        Z.Edit();
        // The title gets 3 here while the hand-made line has 0, so the later check on the
        // split-out line shows that it took over the title's value.
        Z.FieldByName(S("Sonder")).SetAsInteger(3);
        Z.FieldByName(S("PrGruppe")).SetAsInteger(0);
        Z.Post();

        TTitelPositionen& T = Oeffnen(true, true);
        T.ListeDoppelklick(2);
        T.Speichern();
        EXPECT_EQ(LinienNummern(), F.Linien);
        ZeileNr(1);
        EXPECT_EQ(Feld("Tech").toString(), S("TITEL"));
        // Split out, the blob holds 3 x 168 = 504 bytes; kept, it holds 4 x 168 = 672 bytes.
        EXPECT_EQ(BlobFeld("Titel").size(), F.Saetze * 168);
        EXPECT_NEAR(Feld("Preis").toDouble(), F.Preis, 1e-9);
        if (F.Trennen) {
            ZeileNr(2);
            EXPECT_EQ(Feld("Sonder").toInt(), 3);
            EXPECT_EQ(Feld("PrGruppe").toInt(), 0);
            EXPECT_NEAR(Feld("Preis").toDouble(), 88.00, 1e-9);
            EXPECT_EQ(Feld("Bezeichnung").toString(), S("Keramikverblendung"));
            EXPECT_EQ(Feld("Liste").toInt(), 1);
        }
        L.reset();
    }
}

TEST_F(TitelTest, PythonStructReadsTheBlobTheDialogWrote)
{
    Titel({"T09"});
    TTitelPositionen& T = Oeffnen(true);
    TTempTable& R = T.tblTiPos;
    R.First();
    // These fields are empty in T09, so they are filled to put real content into their bytes. The
    // Ä also shows that a character outside ASCII is stored as one cp1252 byte.
    R.Edit();
    R.FieldByName(S("AFNummer")).SetAsString(S("AF-7"));
    R.FieldByName(S("AFRelease")).SetAsDateTime(TDateTime(45000));  // 15.03.2023
    R.FieldByName(S("Charge")).SetAsString(S("CH-Ä1"));
    R.Post();
    T.Speichern();
    ZeileNr(0);
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    QFile F(Dir.filePath(S("titel.bin")));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(BlobFeld("Titel"));
    // Closing writes out the buffered bytes before the script opens the file.
    F.close();
    // The script reads the records without any code of the program. "<" switches off automatic
    // padding, so gaps are spelled out as x: 4 + 4 + 6 + 41 bytes reach offset 55, one gap byte
    // follows, and the first double starts at 56. Texts are a length byte, the characters and
    // zeros up to the field's end.
    const QString Script = S(R"(
import struct, sys
def text(raw):
    n = raw[0]
    assert all(b == 0 for b in raw[1 + n:]), 'padding'
    return raw[1:1 + n].decode('cp1252')
titel = open(sys.argv[1], 'rb').read()
assert len(titel) % 168 == 0
for i in range(0, len(titel), 168):
    r = titel[i:i + 168]
    (fa, liste, nr, bez, preis, zeit, menge, abt, tech, flag, typ, konto, ttyp, af, afr, pa, par, charge,
     fix) = struct.unpack('<ii6s41sxdddi11sBiih11s3xd11sxd16sB3x', r)
    assert r[55] == 0 and r[117:120] == bytes(3) and r[139] == 0 and r[165:168] == bytes(3)
    print(fa, liste, text(nr), text(bez), '%.2f' % preis, '%.2f' % zeit, '%.2f' % menge, abt, text(tech),
          flag, typ, konto, ttyp, text(af), afr, text(pa), par, text(charge), fix, sep='|')
)");
    const QString Ausgabe = QString::fromUtf8(RunPython(Script, {F.fileName()}));
    const QStringList Erwartet = {
        S("0|1|0010|Modell|9.80|12.00|1.00|0||0|0|0|2|AF-7|45000.0||0.0|CH-Ä1|1"),
        S("0|1|1102|Brückenglied Metall|76.90|70.00|2.00|1|MÜLLER|0|0|0|2||0.0||0.0||0"),
        S("0|5|M002|NEM-Legierung (g)|1.35|0.00|3.00|0||0|1|0|2||0.0||0.0||0"),
        S("0|5|M010|Konfektionszahn Front|4.10|0.00|2.00|3||0|1|0|2||0.0||0.0||1"),
    };
    // print ends each record with a line break, so the empty part behind the last one is skipped.
    EXPECT_EQ(Ausgabe.split(QLatin1Char('\n'), Qt::SkipEmptyParts), Erwartet);
}

// ---------------------------------------------------------------------------
// Completion

TEST_F(TitelTest, AllesGivesEveryLaterEmptyTechnicianAndTheQuantityQuestionKeepsTheLastAnswer)
{
    Titel({"T01"});
    TTitelPositionen& T = Oeffnen();
    int Abfragen = 0;
    // Replaces the answer installed by Oeffnen, which would cancel. The prompt is checked inside
    // because the question may come for the first row only; mrAll then covers the later ones.
    T.TechnikerFragen = [&](const QString& P, QString& Tech) {
        ++Abfragen;
        EXPECT_EQ(P, S("für Leistung : [0010] Modell"));
        Tech = S("MEIER");
        return mrAll;
    };
    // The entered numbers have quantity 0 and no technician, so the completion has both gaps to
    // fill in them.
    ZeileEingeben(1, "0052");
    T.NummerEingegeben();
    T.tblTiPos.Post();
    ZeileEingeben(1, "0701");
    T.NummerEingegeben();
    T.tblTiPos.Post();
    T.PositionenVervollstaendigen();
    EXPECT_EQ(Abfragen, 1);
    EXPECT_EQ(Reihen("Techniker"), QStringList(5, S("MEIER")));
    // The second quantity question starts from the first answer.
    EXPECT_EQ(Fragen, QStringList({S("für Leistung : [0052] Mittelwertartikulator 0"),
                                   S("für Leistung : [0701] Verblockung je Spanne 2.5")}));
    std::vector<double> Mengen;
    for (T.tblTiPos.First(); !T.tblTiPos.Eof(); T.tblTiPos.Next())
        Mengen.push_back(T.tblTiPos.FieldByName(S("Menge")).AsFloat());
    // The typed rows are second and third: the table places 0052 and 0701 between 0010 and 1022
    // and not in the order of entry. Quantities that were already 1 are not asked for.
    EXPECT_EQ(Mengen, (std::vector<double>{1, 2.5, 2.5, 1, 1}));
}

TEST_F(TitelTest, AbbruchInTheTechnicianQueryLeavesItEmptyAndAsksAgainForTheNext)
{
    Titel({"T01"});
    TTitelPositionen& T = Oeffnen();
    // Oeffnen's own answers apply here. The rows of T01 have their quantities, so three technician
    // questions are all that is recorded.
    T.PositionenVervollstaendigen();
    EXPECT_EQ(Fragen, QStringList({S("für Leistung : [0010] Modell"), S("für Leistung : [1022] Vollkrone Metall"),
                                   S("für Leistung : [9330] Versandkosten")}));
    EXPECT_EQ(Reihen("Techniker"), QStringList(3, QString()));
}

TEST_F(TitelTest, AFailingPostInTheCompletionShowsOneMessageAndTheNextRowIsStillCompleted)
{
    Titel({"T01"});
    TTitelPositionen& T = Oeffnen();
    // mrOk answers for one row, unlike mrAll, so the rows after the failing one are asked for
    // again and get their own name.
    T.TechnikerFragen = [](const QString&, QString& Tech) {
        Tech = S("MEIER");
        return mrOk;
    };
    // Makes the Post of 1022, the middle row, fail as a locked record would; the rows before and
    // after it can be posted.
    T.tblTiPos.BeforePost = [](TDataSet& D) {
        if (D.FieldByName(S("Nummer")).AsString() == S("1022"))
            throw EDatabaseError(S("Datensatz gesperrt"));
    };
    T.PositionenVervollstaendigen();
    T.tblTiPos.BeforePost = nullptr;
    EXPECT_EQ(MsgTexts(), QStringList{S("Datensatz gesperrt")});
    // The failed row is given up and not left in edit, otherwise the walk could not go on to the
    // next row.
    EXPECT_EQ(T.tblTiPos.State(), dsBrowse);
    // The name entered for 1022 is lost with its failed Post, while both neighbours keep theirs.
    EXPECT_EQ(Reihen("Techniker"), QStringList({S("MEIER"), QString(), S("MEIER")}));
}

// ---------------------------------------------------------------------------
// Switching titles

TEST_F(TitelTest, SwitchingTitlesAsksToSaveChangesAndBeepsAtTheEnds)
{
    Titel({"T01", "T02"});
    TTitelPositionen& T = Oeffnen(true);
    // false asks for the title before this one. T01 is the first, so the call reports failure with
    // a beep, and the line stays where it was.
    EXPECT_FALSE(T.TitelWechseln(false));
    ExpectBeep(TBeepKind::Warning);
    ExpectNothingAsked();
    EXPECT_EQ(Feld("LNummer").toString(), S("T01"));

    TTempTable& R = T.tblTiPos;
    R.First();
    R.Edit();
    R.FieldByName(S("Techniker")).SetAsString(S("MEIER"));
    // The change is posted to the working table but not yet stored in the voucher line, which is
    // the state the question is about.
    R.Post();
    ExpectQuestion(S("Yes"), S("Änderungen des vorherigen Titels"));
    EXPECT_TRUE(T.TitelWechseln(true));
    EXPECT_EQ(T.Kopf, S("[T02] Teleskop komplett"));
    EXPECT_EQ(Reihen(), QStringList({S("0401"), S("0402")}));
    ZeileNr(0);
    // The blob belongs to T01, the title that was left, so the "Yes" stored the change before the
    // next title was loaded.
    EXPECT_EQ(TitelSaetzeLesen(BlobFeld("Titel"))[0].Techniker, S("MEIER"));

    ZeileNr(1);
    EXPECT_FALSE(T.TitelWechseln(true));
    EXPECT_EQ(Feld("LNummer").toString(), S("T02"));
    // No answer is scripted for this switch because nothing was changed in T02.
    EXPECT_TRUE(T.TitelWechseln(false));
    EXPECT_EQ(T.Kopf, S("[T01] Vollkrone komplett"));
}

// ---------------------------------------------------------------------------
// The dialog

TEST_F(TitelTest, ADamagedBlobOpensTheDialogWithAWarningAndAbbruchKeepsEveryByte)
{
    Titel({"T01"});
    // Two whole records and a broken tail: 2 x 168 + 40 = 376 bytes. Loading can use the first 336
    // and has to report the other 40.
    QByteArray Blob = BlobFeld("Titel").left(2 * 168) + QByteArray(40, '\x07');
    ASSERT_EQ(Blob.size(), 376);
    TTempTable& Z = Host->tblBTZeilen;
    Z.Edit();
    Z.FieldByName(S("Titel")).SetValue(Blob);
    Z.Post();

    TdlgTitelBeleg D(*Host);
    // Execute blocks until the dialog closes, so the checks run from a timer inside its event
    // loop, and the click at the end lets Execute return.
    QTimer::singleShot(50, &D, [&] {
        EXPECT_TRUE(D.isVisible());
        EXPECT_EQ(D.paKopf->text(), S("[T01] Vollkrone komplett"));
        EXPECT_EQ(D.Logik.tblTiPos.RecordCount(), 2);
        D.CancelBtn->click();
    });
    // This is the check mode, which returns mrOk without a click for an undamaged T01 in the next
    // test. Here the dialog stays open until it is cancelled, so nothing is stored over the broken
    // tail.
    EXPECT_EQ(D.Execute(Z, true, false), mrCancel);
    ASSERT_EQ(MsgTexts().size(), 1);
    EXPECT_TRUE(MsgTexts()[0].contains(S("letzten 40 Bytes"))) << MsgTexts()[0].toStdString();
    ZeileNr(0);
    EXPECT_EQ(BlobFeld("Titel"), Blob);
}

TEST_F(TitelTest, TheCheckModeCompletesAndSavesByItself)
{
    Titel({"T01"});
    TdlgTitelBeleg D(*Host);
    D.Logik.TechnikerFragen = [](const QString&, QString& Tech) {
        Tech = S("MÜLLER");
        return mrAll;
    };
    // No timer closes the dialog here; the call returns because the completion fills the
    // technicians and the title is then saved. 9.80 + 98.50 + 6.50 gives the 114.80 checked below.
    EXPECT_EQ(D.Execute(Host->tblBTZeilen, true, false), mrOk);
    ZeileNr(0);
    for (const TTitelPositionSatz& R : TitelSaetzeLesen(BlobFeld("Titel")))
        EXPECT_EQ(R.Techniker, S("MÜLLER"));
    EXPECT_NEAR(Feld("Preis").toDouble(), 114.80, 1e-9);
}

TEST_F(TitelTest, TheTechnicianQueryAnswersOneEightOrCancel)
{
    struct Fall {
        const char* Name;
        int Knopf;  // 0 OK, 1 "&Alles", 2 "Abbruch"
        int Ergebnis;
        const char* Techniker;
    };
    const Fall Faelle[] = {{"OK", 0, mrOk, "MEIER"}, {"Alles", 1, mrAll, "MEIER"}, {"Abbruch", 2, mrCancel, "ALT"}};
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TdlgTechNummer D(&Host->tblAdressen);
        // A name other than the one typed later, so the cancelled case can show that the caller's
        // text stays untouched although the edit field already holds MEIER.
        QString Tech = S("ALT");
        QTimer::singleShot(0, &D, [&] {
            EXPECT_EQ(D.windowTitle(), S("Techniker Abfrage"));
            EXPECT_EQ(D.HelpContext, 203);
            EXPECT_FALSE(D.btnSplitten->isVisible());
            EXPECT_EQ(D.edTech->text(), S("ALT"));
            // Ten characters are what the stored record has room for: its technician field has 11
            // bytes, one of them the length.
            EXPECT_EQ(D.edTech->maxLength(), 10);
            D.edTech->setText(S("MEIER"));
            QPushButton* K[] = {D.OKBtn, D.btnAlles, D.CancelBtn};
            K[F.Knopf]->click();
        });
        EXPECT_EQ(D.Execute(S("für Leistung : [0010] Modell"), Tech, false), F.Ergebnis);
        EXPECT_EQ(Tech, S(F.Techniker));
    }
}

// The title dialog's keys: Ctrl+Down and Ctrl+Up move the focus, Shift+F4
// is not OK, Esc cancels.
TEST_F(TitelTest, TheTitleDialogsKeys)
{
    Titel({"T09"});
    TdlgTitelBeleg D(*Host);
    // A window that OK would open is closed at once, so a key taken for OK
    // shows as a closed dialog instead of waiting for the user.
    QTimer Wache;
    Wache.setInterval(20);
    QObject::connect(&Wache, &QTimer::timeout, [&] {
        // The timer also fires inside the event loop of a window opened on top of the dialog, so
        // it can reject that window while the test code is still waiting for it.
        if (auto* Anderer = qobject_cast<QDialog*>(QApplication::activeModalWidget()); Anderer && Anderer != &D)
            Anderer->reject();
    });
    Wache.start();
    QTimer::singleShot(50, &D, [&] {
        D.activateWindow();
        // The keys need a known starting point, and the way back with Ctrl+Up is compared with it.
        D.OKBtn->setFocus();
        QTest::keyClick(D.OKBtn, Qt::Key_Down, Qt::ControlModifier);
        QWidget* Weiter = D.focusWidget();
        EXPECT_NE(Weiter, D.OKBtn);
        QTest::keyClick(Weiter ? Weiter : &D, Qt::Key_Up, Qt::ControlModifier);
        EXPECT_EQ(D.focusWidget(), D.OKBtn);
        QTest::keyClick(D.OKBtn, Qt::Key_F4, Qt::ShiftModifier);
        EXPECT_TRUE(D.isVisible());
        QTest::keyClick(D.OKBtn, Qt::Key_Escape);
        // Lets Execute return even if the dialog were still open after the key.
        if (D.isVisible())
            D.CancelBtn->click();
    });
    EXPECT_EQ(D.Execute(Host->tblBTZeilen, false, false), mrCancel);
}

// A technician typed into a sub-position's cell, then Esc in the cell, the
// close box or "Abbruch": the dialog asks; "Ja" stores as "Speichern F4"
// does, "Nein" leaves the title as it was, "Abbrechen" keeps the dialog open.
TEST_F(TitelTest, LeavingWithATypedSubPositionAsksWhetherToStoreIt)
{
    // Weg is the way the user leaves, Antwort the scripted reply, and Gespeichert tells whether
    // the typed name must be in the blob afterwards.
    struct Fall {
        const char* Weg;
        const char* Antwort;
        int Ergebnis;
        bool Gespeichert;
    };
    const Fall Faelle[] = {{"Esc", "Abort", mrCancel, false},
                           {"Esc", "No", mrCancel, false},
                           {"Esc", "Yes", mrOk, true},
                           {"Schließfeld", "Yes", mrOk, true},
                           {"Abbruch", "No", mrCancel, false}};
    // The title is placed once for all cases, so what one case stores is where the next one
    // starts.
    Titel({"T01"});
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(std::string(F.Weg) + " " + F.Antwort);
        ZeileNr(0);
        const QString Vorher = TitelSaetzeLesen(BlobFeld("Titel"))[0].Techniker;
        // The new name has to differ from the stored one, or typing it would change nothing. The
        // field starts empty, so MEIER is typed until the first "Yes" stores it; the next case
        // then types MÜLLER.
        const QString Neu = Vorher == S("MEIER") ? S("MÜLLER") : S("MEIER");
        TdlgTitelBeleg D(*Host);
        // Storing also completes the rows that lack a technician. Answering for all of them keeps
        // a query window from opening; the row that was typed into already has its name.
        D.Logik.TechnikerFragen = [](const QString&, QString& Tech) {
            Tech = S("MÜLLER");
            return mrAll;
        };
        bool NachAbbrechenOffen = false;
        QTimer::singleShot(50, &D, [&] {
            // On a loaded machine the dialog may not be active yet, and the
            // cell editor would get no focus.
            D.activateWindow();
            QApplication::setActiveWindow(&D);
            TDBGrid* G = D.grdSplit;
            int Spalte = -1;
            // An entry of Selected is separated by tabs and starts with the field name, so the
            // column is found by name and not by a fixed position.
            for (int i = 0; i < G->Selected().size(); ++i)
                if (G->Selected().at(i).section(QLatin1Char('\t'), 0, 0) == S("Techniker"))
                    Spalte = i;
            ASSERT_GE(Spalte, 0);
            G->setFocus();
            G->setCurrentIndex(G->model()->index(0, Spalte));
            QTest::keyClick(G, Qt::Key_F2);
            // F2 opens an editor inside the cell and moves the focus to it. If the focus is still
            // on the grid, the typing below would go to the wrong widget, so the case ends there.
            QWidget* Zelle = QApplication::focusWidget();
            if (!Zelle || Zelle == G) {
                ADD_FAILURE() << "F2 opened no cell editor";
                D.done(mrCancel);
                return;
            }
            // Selects the old name so that the typing replaces it. The text then exists only in
            // the editor, as nothing has posted it yet.
            QTest::keyClick(Zelle, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(Zelle, Neu);
            // Kept as a function because the "Abort" case leaves twice. Escape goes to whatever
            // holds the focus, which is the cell editor on the first try.
            const auto Verlassen = [&] {
                const QString W = S(F.Weg);
                if (W == S("Esc")) {
                    QWidget* Fokus = QApplication::focusWidget();
                    QTest::keyClick(Fokus ? Fokus : static_cast<QWidget*>(G), Qt::Key_Escape);
                }
                else if (W == S("Abbruch"))
                    QTest::mouseClick(D.CancelBtn, Qt::LeftButton);
                else
                    D.close();
            };
            ExpectQuestion(S(F.Antwort), S("Sollen die Änderungen noch gespeichert werden ?"));
            Verlassen();
            // "Abort" has to keep the dialog open. That is remembered for a check after Execute,
            // and a second attempt answered with "No" ends the dialog, which makes two questions
            // in this case and one in the others.
            if (S(F.Antwort) == S("Abort")) {
                NachAbbrechenOffen = D.isVisible();
                ExpectQuestion(S("No"), S("Sollen die Änderungen noch gespeichert werden ?"));
                Verlassen();
            }
            if (D.isVisible())
                D.done(mrCancel);
        });
        EXPECT_EQ(D.Execute(Host->tblBTZeilen, false, false), F.Ergebnis);
        EXPECT_EQ(MsgTexts().size(), S(F.Antwort) == S("Abort") ? 2 : 1);
        if (S(F.Antwort) == S("Abort")) {
            EXPECT_TRUE(NachAbbrechenOffen);
        }
        ZeileNr(0);
        EXPECT_EQ(TitelSaetzeLesen(BlobFeld("Titel"))[0].Techniker, F.Gespeichert ? Neu : Vorher);
        TestResponder().Reset();
    }
}

// A technician typed into a sub-position's cell, then "nächster Titel": the
// switch closed the sub-positions and the typing was gone without a word.
// It asks as for a posted change: "Ja" stores it, "Nein" drops it.
TEST_F(TitelTest, SwitchingTitlesWithATypedSubPositionAsksWhetherToStoreIt)
{
    Titel({"T01", "T02"});
    // "No" comes first and leaves the blob as it was, so the "Yes" case starts from the same
    // technician.
    for (const char* Antwort : {"No", "Yes"}) {
        SCOPED_TRACE(Antwort);
        const bool Ja = S(Antwort) == S("Yes");
        ZeileNr(0);
        const QString Vorher = TitelSaetzeLesen(BlobFeld("Titel"))[0].Techniker;
        const QString Neu = Vorher == S("MEIER") ? S("MÜLLER") : S("MEIER");
        TdlgTitelBeleg D(*Host);
        D.Logik.TechnikerFragen = [](const QString&, QString& Tech) {
            Tech = S("MÜLLER");
            return mrAll;
        };
        QTimer::singleShot(50, &D, [&] {
            D.activateWindow();
            QApplication::setActiveWindow(&D);
            TDBGrid* G = D.grdSplit;
            int Spalte = -1;
            for (int i = 0; i < G->Selected().size(); ++i)
                if (G->Selected().at(i).section(QLatin1Char('\t'), 0, 0) == S("Techniker"))
                    Spalte = i;
            ASSERT_GE(Spalte, 0);
            G->setFocus();
            G->setCurrentIndex(G->model()->index(0, Spalte));
            QTest::keyClick(G, Qt::Key_F2);
            QWidget* Zelle = QApplication::focusWidget();
            if (!Zelle || Zelle == G) {
                ADD_FAILURE() << "F2 opened no cell editor";
                D.done(mrCancel);
                return;
            }
            QTest::keyClick(Zelle, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(Zelle, Neu);
            // The typed name is still in the cell editor when the button is clicked, so the switch
            // has to count it as a change for this question to come at all.
            ExpectQuestion(S(Antwort), S("Änderungen des vorherigen Titels"));
            QTest::mouseClick(D.SpeedButton2, Qt::LeftButton);
            EXPECT_EQ(D.paKopf->text(), S("[T02] Teleskop komplett"));
            if (D.isVisible())
                D.done(mrCancel);
        });
        D.Execute(Host->tblBTZeilen, false, false);
        // The messages are filtered by text, so the check is that this question came exactly once,
        // whatever else was shown.
        EXPECT_EQ(MsgTexts().filter(S("Änderungen des vorherigen Titels")).size(), 1);
        // The switch left the voucher on T02, so the line of T01 is selected again before its blob
        // is read.
        ZeileNr(0);
        EXPECT_EQ(TitelSaetzeLesen(BlobFeld("Titel"))[0].Techniker, Ja ? Neu : Vorher);
        TestResponder().Reset();
    }
}

// The lists as a user works them: Return takes the row under the cursor,
// a double click takes the clicked row (asking, as it is there already), and
// F4 saves the title with both rows.
TEST_F(TitelTest, TheListsTakeRowsOnReturnAndDoubleClickAndF4SavesThem)
{
    Titel({"T01"});
    TdlgTitelBeleg D(*Host);
    // The counts are taken while the dialog works and compared after Execute, when both steps are
    // known to have had their turn.
    int NachReturn = 0, NachDoppelklick = 0;
    // A window that OK would open is closed at once, so a key taken for OK
    // shows as a closed dialog instead of waiting for the user.
    QTimer Wache;
    Wache.setInterval(20);
    QObject::connect(&Wache, &QTimer::timeout, [&] {
        // Saving asks for missing technicians in a window of its own; rejecting it leaves the name
        // empty and lets F4 go on.
        if (auto* Anderer = qobject_cast<QDialog*>(QApplication::activeModalWidget()); Anderer && Anderer != &D)
            Anderer->reject();
    });
    Wache.start();
    // A function of its own, because a failed ASSERT returns from the function it stands in. The
    // timer's code still goes on to close the dialog, so Execute does not hang.
    auto Arbeiten = [&] {
        TDBGrid* Wahl = D.grdListen[2];
        ASSERT_GT(Wahl->model()->rowCount(), 0);
        D.activateWindow();
        Wahl->setFocus();
        Wahl->setCurrentIndex(Wahl->model()->index(0, 1));
        QTest::keyClick(Wahl, Qt::Key_Return);
        // T01 has three rows, so taking 1602 makes four. No question is scripted because the
        // article is new to the title.
        NachReturn = D.Logik.tblTiPos.RecordCount();
        ExpectQuestion(S("Yes"), S("bereits vorhanden"));
        // visualRect gives viewport coordinates, so the clicks go to the viewport and not to the
        // grid itself. A single click comes first, as it does when a user double-clicks.
        const QRect Zelle = Wahl->visualRect(Wahl->model()->index(0, 1));
        QTest::mouseClick(Wahl->viewport(), Qt::LeftButton, {}, Zelle.center());
        QTest::mouseDClick(Wahl->viewport(), Qt::LeftButton, {}, Zelle.center());
        NachDoppelklick = D.Logik.tblTiPos.RecordCount();
        QTest::keyClick(Wahl, Qt::Key_F4);
    };
    QTimer::singleShot(50, &D, [&] {
        Arbeiten();
        if (D.isVisible())
            D.CancelBtn->click();
    });
    EXPECT_EQ(D.Execute(Host->tblBTZeilen, false, true), mrOk);
    EXPECT_EQ(NachReturn, 4);
    EXPECT_EQ(NachDoppelklick, 5);
    ZeileNr(0);
    int Keramik = 0;
    for (const TTitelPositionSatz& R : TitelSaetzeLesen(BlobFeld("Titel")))
        Keramik += R.Nummer == S("1602");
    EXPECT_EQ(Keramik, 2);
}

// The line's price and time value always belong to the sub-positions stored
// with it: a title left for the next one with "Ja" stores both, and a title
// whose every sub-position was deleted with Ctrl+Del stores none on F4 and
// costs nothing, instead of keeping the old ones at a price of 0. Saving a
// title completes its technicians, so the technician question is answered
// with "&Alles" whenever it shows.
TEST_F(TitelTest, TheLinesPriceFollowsTheSubPositionsStoredBySwitchingOrAfterDeletingThemAll)
{
    struct Fall {
        const char* Name;
        int Zeile;       // the title the dialog opens on
        bool AlleWeg;    // every sub-position deleted, else only the first
        bool Wechseln;   // left for the next title with "Ja" before F4
    };
    // The first case ends on T02, which the second opens again.
    const Fall Faelle[] = {{"switch with Ja", 0, false, true}, {"all deleted, F4", 1, true, false}};
    Titel({"T01", "T02"});
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        ZeileNr(F.Zeile);
        const int Vorher = int(TitelSaetzeLesen(BlobFeld("Titel")).size());
        // At least two rows are needed, so that deleting the first still leaves something to be
        // priced.
        ASSERT_GT(Vorher, 1);
        const double AlterPreis = Feld("Preis").toDouble();

        TdlgTitelBeleg D(*Host);
        int Technikerfragen = 0;
        QTimer Wache;
        Wache.setInterval(20);
        QObject::connect(&Wache, &QTimer::timeout, [&] {
            // This timer runs inside the query's own event loop. It types a name and answers for
            // all rows, and the count shows later whether any query came up; other windows count
            // as a failure.
            if (auto* T = dynamic_cast<TdlgTechNummer*>(QApplication::activeModalWidget())) {
                ++Technikerfragen;
                T->edTech->setText(S("MEIER"));
                T->btnAlles->click();
            } else if (auto* Anderer = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                       Anderer && Anderer != &D) {
                ADD_FAILURE() << "unexpected window " << Anderer->windowTitle().toStdString();
                Anderer->reject();
            }
        });
        Wache.start();
        QTimer::singleShot(50, &D, [&] {
            D.activateWindow();
            TDBGrid* G = D.grdSplit;
            const int Weg = F.AlleWeg ? D.Logik.tblTiPos.RecordCount() : 1;
            // Row 0 is deleted each time, since the rows below move up into its place. The number
            // of passes is taken before the loop because the count shrinks with every deletion.
            for (int i = 0; i < Weg; ++i) {
                G->setFocus();
                G->setCurrentIndex(G->model()->index(0, 1));
                ExpectQuestion(S("OK"), S("Datensatz löschen?"));
                QTest::keyClick(G, Qt::Key_Delete, Qt::ControlModifier);
            }
            if (F.Wechseln) {
                ExpectQuestion(S("Yes"), S("Änderungen des vorherigen Titels"));
                QTest::mouseClick(D.SpeedButton2, Qt::LeftButton);
                EXPECT_EQ(D.paKopf->text(), S("[T02] Teleskop komplett"));
            }
            G->setFocus();
            // After a switch this saves T02 and closes the dialog with mrOk; T01 was already
            // stored by the "Yes" to the question.
            QTest::keyClick(G, Qt::Key_F4);
            if (D.isVisible())
                D.CancelBtn->click();
        });
        EXPECT_EQ(D.Execute(Host->tblBTZeilen, false, false), mrOk);
        Wache.stop();

        ZeileNr(F.Zeile);
        const auto Gespeichert = TitelSaetzeLesen(BlobFeld("Titel"));
        if (F.AlleWeg) {
            // An empty blob, a price of 0 and no time belong together here, and with no rows left
            // there is no technician to ask for.
            EXPECT_TRUE(Gespeichert.empty());
            EXPECT_NEAR(Feld("Preis").toDouble(), 0, 1e-9);
            EXPECT_NEAR(Feld("Zeitwert").toDouble(), 0, 1e-9);
            EXPECT_EQ(Technikerfragen, 0);
        } else {
            EXPECT_EQ(int(Gespeichert.size()), Vorher - 1);
            EXPECT_GT(Technikerfragen, 0);
            const double Preis = Feld("Preis").toDouble(), Zeit = Feld("Zeitwert").toDouble();
            // One sub-position fewer must make the line cheaper than before; an unchanged price
            // would mean that the switch stored the rows without their new sum.
            EXPECT_LT(Preis, AlterPreis);
            // Saving the stored sub-positions again gives the line what it holds.
            Oeffnen().Speichern();
            L.reset();
            ZeileNr(F.Zeile);
            // Loading the stored rows and saving them again gives the same figures, so the price
            // stored by the switch was the one that belongs to those rows.
            EXPECT_NEAR(Feld("Preis").toDouble(), Preis, 1e-9);
            EXPECT_NEAR(Feld("Zeitwert").toDouble(), Zeit, 1e-9);
        }
    }
}

TEST_F(TitelTest, ThePictureOfTheTitleDialogIsSavedForReview)
{
    Titel({"T09"});
    TdlgTitelBeleg D(*Host);
    QTimer::singleShot(50, &D, [&] {
        // The sum that the loading test checks as a number, 9.80 + 153.80 + 4.05 = 167.65, here as
        // the dialog shows it with a decimal comma.
        EXPECT_EQ(D.paGesamtSplit->text(), S("167,65"));
        // The picture is taken while the dialog is open, so it shows the loaded rows in their
        // final layout.
        const QImage Bild = D.grab().toImage();
        const QString Pfad = RenderCheck::SaveForReview(Bild, S("title_positions_dialog"));
        EXPECT_TRUE(QFile::exists(Pfad)) << Pfad.toStdString();
        D.CancelBtn->click();
    });
    EXPECT_EQ(D.Execute(Host->tblBTZeilen, false, false), mrCancel);
}
