// The voucher split: which cost-bearer groups the voucher lines hold, the
// offer to move every line into the group of the plan's services, and the
// split dialog's bytes.
#include "tests/costing/BelegFixture.h"

#include "core/TfrmMain.h"
#include "costing/BelegSplit.h"
#include "costing/TdlgBelegSplit.h"
#include "lib/jximports/system/MessageDlg.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Decodes as UTF-8 because the expected texts hold umlauts: read as Latin-1, the two bytes of the
// ä in "Kostenträger" would become two characters.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// One voucher line, used both as input for Zeilen and as the expected or read-back state. Lines
// read back carry a null Nummer, so it must not be passed to S or compared.
struct TZeile {
    int Liste;
    const char* Nummer;
    int Typ, Sonder, PrGruppe;
    double Preis;
};

// The bytes as a string of 0 and 1, byte 0 first, for readable failures.
std::string Bytes(const TBelegSplitAuswahl& A)
{
    std::string T;
    for (bool B : A)
        T += B ? '1' : '0';
    return T;
}

class BelegSplitTest : public BelegTest {
protected:
    // The determination and the dialog report through these globals, which outlive a test. Each
    // test therefore starts with no byte set, a single cost bearer and printing on.
    void SetUp() override
    {
        BelegTest::SetUp();
        BelegSplitAuswahl = {};
        BelegNurEinKostentraeger = true;
        BelegNichtDrucken = false;
    }

    // Appends to whatever the table already holds, with a quantity of 1 on each line. A caller
    // that wants only its own lines closes the table first.
    void Zeilen(const std::vector<TZeile>& Liste)
    {
        TTempTable& Z = Host->tblBTZeilen;
        if (!Z.Active())
            Z.Open();
        for (const TZeile& L : Liste) {
            Z.Append();
            Z.FieldByName(S("Liste")).SetAsInteger(L.Liste);
            Z.FieldByName(S("LNummer")).SetAsString(S(L.Nummer));
            Z.FieldByName(S("Typ")).SetAsInteger(L.Typ);
            Z.FieldByName(S("Sonder")).SetAsInteger(L.Sonder);
            Z.FieldByName(S("PrGruppe")).SetAsInteger(L.PrGruppe);
            Z.FieldByName(S("Preis")).SetAsFloat(L.Preis);
            Z.FieldByName(S("Menge")).SetAsFloat(1);
            Z.Post();
        }
    }

    // Reads the lines in table order and leaves the cursor at the end. The comparison goes by
    // index, so a change of order would show up as wrong values.
    std::vector<TZeile> Gelesen()
    {
        std::vector<TZeile> Ergebnis;
        TTempTable& Z = Host->tblBTZeilen;
        for (Z.First(); !Z.Eof(); Z.Next())
            Ergebnis.push_back({Z.FieldByName(S("Liste")).AsInteger(), nullptr, Z.FieldByName(S("Typ")).AsInteger(),
                                Z.FieldByName(S("Sonder")).AsInteger(), Z.FieldByName(S("PrGruppe")).AsInteger(),
                                Z.FieldByName(S("Preis")).AsFloat()});
        return Ergebnis;
    }
};

}  // namespace

// Every byte is preset to 1, so the table shows which bytes the determination
// sets, clears and leaves alone (1 and 4 to 17 are never touched; 3 only
// when the walk goes on past step 3).
TEST_F(BelegSplitTest, TheDeterminationSetsTheGroupBytesAndMovesLinesOnlyAfterYes)
{
    struct Fall {
        const char* Name;
        std::vector<TZeile> Zeilen;
        const char* Antwort;  // nullptr: no question
        // True in the rows where services remain in a group other than 0: group 1 alone, groups 0
        // and 3, and also the answer No, which leaves the material in group 2. False for group 0
        // alone, for Kulanz and Reklamation alone, and after Yes has gathered the lines in group
        // 0.
        bool Ergebnis;
        // Only bytes 0, 2, 3 and 18 to 20 differ from the preset. Group 0 with material in group 2
        // shows the effect of the answer: No keeps byte 2 and ends in 001, while Yes clears byte 2
        // and ends in 010.
        const char* Bytes;
        bool NurEiner;
        // Empty means the lines must come out as they went in. Otherwise it lists every line of
        // the case, moved or not, in the order of Zeilen.
        std::vector<TZeile> Danach;  // Liste, -, Typ, Sonder, PrGruppe, Preis
    };
    // M002 in price group 3 costs 1.51; a material line takes the services'
    // price group and the article's price of it, no surcharge.
    const Fall Faelle[] = {
        {"only group 0", {{1, "0010", 0, 0, 0, 9.80}}, nullptr, false, "110111111111111111000", true, {}},
        {"only group 1", {{1, "0010", 0, 1, 0, 9.80}}, nullptr, true, "110011111111111111011", true, {}},
        {"services in 0, material in 2, Yes",
         {{1, "0010", 0, 0, 3, 10.98}, {5, "M002", 1, 2, 1, 1.40}},
         "Yes", false, "110011111111111111010", true,
         {{1, nullptr, 0, 0, 3, 10.98}, {5, nullptr, 1, 0, 3, 1.51}}},
        {"services in 0, material in 2, No",
         {{1, "0010", 0, 0, 3, 10.98}, {5, "M002", 1, 2, 1, 1.40}},
         "No", true, "111011111111111111001", false,
         {{1, nullptr, 0, 0, 3, 10.98}, {5, nullptr, 1, 2, 1, 1.40}}},
        {"services in groups 0 and 3", {{1, "0010", 0, 0, 0, 9.80}, {2, "0101", 0, 3, 1, 12.90}}, nullptr, true,
         "110111111111111111001", false, {}},
        {"only Kulanz and Reklamation", {{1, "0010", 0, 7, 0, 9.80}, {5, "M002", 1, 8, 0, 1.35}}, nullptr, false,
         "010111111111111111000", true, {{1, nullptr, 0, 7, 0, 9.80}, {5, nullptr, 1, 8, 0, 1.35}}},
        // A group outside 0 to 8 stays where it is, like Kulanz and
        // Reklamation; a missing article moves without a new price.
        {"a Sonder of 9 and a missing article, Yes",
         {{1, "0010", 0, 0, 2, 10.58}, {5, "ZZZ", 1, 2, 0, 4.00}, {5, "M002", 1, 9, 0, 1.35}},
         "Yes", false, "110011111111111111010", true,
         {{1, nullptr, 0, 0, 2, 10.58}, {5, nullptr, 1, 0, 2, 4.00}, {5, nullptr, 1, 9, 0, 1.35}}},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // Zeilen reopens the closed table, so the lines of the previous case do not count in this
        // one.
        Host->tblBTZeilen.Close();
        Zeilen(F.Zeilen);
        BelegSplitAuswahl.fill(true);
        // Starts at the opposite of the expected value, so the check passes only if the
        // determination really writes the flag.
        BelegNurEinKostentraeger = !F.NurEiner;
        // The answer has to be scripted before the call, because the question comes up inside it.
        if (F.Antwort)
            ExpectQuestion(S(F.Antwort), S("auf den gleichen Kostenträger"));
        EXPECT_EQ(BelegSplittingErmitteln(), F.Ergebnis);
        EXPECT_EQ(Bytes(BelegSplitAuswahl), F.Bytes);
        EXPECT_EQ(BelegNurEinKostentraeger, F.NurEiner);
        if (F.Antwort)
            ExpectBeep(TBeepKind::Warning);
        else
            ExpectNothingAsked();
        const std::vector<TZeile> Danach = Gelesen();
        // Stops the test on a wrong count, since the loop below indexes Danach without a check of
        // its own.
        ASSERT_EQ(Danach.size(), F.Zeilen.size());
        const std::vector<TZeile>& Soll = F.Danach.empty() ? F.Zeilen : F.Danach;
        for (size_t i = 0; i < Soll.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Danach[i].Sonder, Soll[i].Sonder);
            EXPECT_EQ(Danach[i].PrGruppe, Soll[i].PrGruppe);
            EXPECT_NEAR(Danach[i].Preis, Soll[i].Preis, 1e-9);
        }
        TestResponder().Reset();
    }
}

// The table still says group 0 while the edit buffer says group 2. Without the post, the walk
// would see group 0 alone, return false and leave byte 2 unset.
TEST_F(BelegSplitTest, APendingLineIsPostedBeforeTheWalk)
{
    Zeilen({{1, "0010", 0, 0, 0, 9.80}});
    TTempTable& Z = Host->tblBTZeilen;
    Z.First();
    Z.Edit();
    Z.FieldByName(S("Sonder")).SetAsInteger(2);
    EXPECT_TRUE(BelegSplittingErmitteln());
    EXPECT_EQ(Z.State(), dsBrowse);
    EXPECT_TRUE(BelegSplitAuswahl[2]);
    EXPECT_TRUE(BelegNurEinKostentraeger);
}

// ---------------------------------------------------------------------------
// The dialog

namespace {

// Runs the dialog's Execute and lets Handle act on it once it shows.
int Ausfuehren(TdlgBelegSplit& D, TBelegSplitAuswahl& A, const std::function<void()>& Handle)
{
    // Execute blocks until the dialog closes, so the handler is queued first and runs in the
    // dialog's own event loop. It has to click a closing button, or Execute would not return. With
    // D as context, the handler is dropped if D is destroyed before it runs.
    QTimer::singleShot(0, &D, Handle);
    return D.Execute(A);
}

}  // namespace

TEST_F(BelegSplitTest, AllesAufEinenBelegDisablesExactlyTheSevenGroups)
{
    TdlgBelegSplit D;
    TBelegSplitAuswahl A{};
    A[0] = A[3] = true;
    Ausfuehren(D, A, [&] {
        EXPECT_EQ(D.HelpContext, 39);
        for (int i = 0; i < 9; ++i)
            EXPECT_TRUE(D.chbBeleg[size_t(i)]->isEnabled()) << i;
        D.chbZusammen->setChecked(true);
        // Boxes 0 to 6 are disabled, while 7 and 8 stay usable. Unticking must bring all of them
        // back.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(D.chbBeleg[size_t(i)]->isEnabled(), i >= 7) << i;
        D.chbZusammen->setChecked(false);
        for (int i = 0; i < 9; ++i)
            EXPECT_TRUE(D.chbBeleg[size_t(i)]->isEnabled()) << i;
        D.CancelBtn->click();
    });
    ExpectBeep(TBeepKind::Warning);
}

TEST_F(BelegSplitTest, TheButtonsWriteThePrintBytesAndWhetherToPrint)
{
    struct Fall {
        const char* Name;
        bool Zusammen;
        // Index into Knoepfe below, so both orders have to match.
        int Knopf;  // 0 OK, 1 "&Nicht drucken", 2 cancel
        // "&Nicht drucken" returns 1 just like OK. The caller can tell the two apart only by
        // BelegNichtDrucken and the print bytes.
        int Ergebnis;
        // The print byte of box i is 9 + i: boxes 0, 3 and 6 give bytes 9, 12 and 15. OK keeps all
        // three, also with all on one voucher, and "Nicht drucken" clears them. Cancel leaves 9
        // and 12 from the preselection but not the later tick in 15. Of the last three bytes,
        // separate vouchers set only 20; all on one sets 18, and with OK also 19.
        const char* Bytes;
        // The flag is not reset between the rows, so the cancel row begins with the true left by
        // the row before it. Keep that in mind when reordering the rows.
        bool NichtDrucken;
    };
    // Preselection: groups 0 and 3 occur (bytes 0 and 3); "Privat 5" (byte
    // 15) is ticked by hand before the button.
    const Fall Faelle[] = {
        {"OK", false, 0, 1, "100100000100100100001", false},
        {"OK, all on one", true, 0, 1, "100100000100100100110", false},
        {"Nicht drucken", false, 1, 1, "100100000000000000001", true},
        {"Nicht drucken, all on one", true, 1, 1, "100100000000000000100", true},
        {"cancel", false, 2, 2, "100100000100100000000", true},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TdlgBelegSplit D;
        D.chbZusammen->setChecked(F.Zusammen);
        // A fresh array for each row, so no print byte carries over from the previous button.
        TBelegSplitAuswahl A{};
        A[0] = A[3] = true;
        const int Ergebnis = Ausfuehren(D, A, [&] {
            EXPECT_TRUE(D.chbBeleg[0]->isChecked());
            EXPECT_TRUE(D.chbBeleg[3]->isChecked());
            EXPECT_FALSE(D.chbBeleg[2]->isChecked());
            D.chbBeleg[6]->setChecked(true);
            QPushButton* Knoepfe[] = {D.OKBtn, D.btnNichtDrucken, D.CancelBtn};
            Knoepfe[F.Knopf]->click();
        });
        EXPECT_EQ(Ergebnis, F.Ergebnis);
        EXPECT_EQ(Bytes(A), F.Bytes);
        EXPECT_EQ(BelegNichtDrucken, F.NichtDrucken);
    }
}

TEST_F(BelegSplitTest, ThePictureOfTheSplitDialogIsSavedForReview)
{
    TBelegSplitFenster F;
    F.SetCaption(S("Beleg-Splitting [Laborkalkulation]"));
    TBelegSplitAuswahl A{};
    A[0] = A[2] = true;
    // The picture is taken from inside the event loop, while the dialog is showing, and only then
    // does OK let Execute return.
    QTimer::singleShot(0, F.Form.get(), [&] {
        const QImage Bild = F.Form->grab().toImage();
        const QString Pfad = RenderCheck::SaveForReview(Bild, S("voucher_split_dialog"));
        EXPECT_TRUE(QFile::exists(Pfad)) << Pfad.toStdString();
        F.Form->OKBtn->click();
    });
    EXPECT_EQ(F.Execute(A), 1);
    // The caption was set on the wrapper before Execute and must reach the form's window title and
    // survive the run.
    EXPECT_EQ(F.Form->windowTitle(), S("Beleg-Splitting [Laborkalkulation]"));
}
