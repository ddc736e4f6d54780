// The catalogue editor's copy and insert of jumbos, its printed lists, the
// symbol picture as a bitmap file and the jumbo-line import, on a copy of the
// demonstration data folder.
#include "catalogue/JumboKopie.h"
#include "catalogue/TdlgJZImport.h"
#include "catalogue/TfrmSymbole.h"

#include "core/ExecutableName.h"
#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "catalogue/KatalogRahmen.h"
#include "lib/jximports/system/MessageDlg.h"
#include "patients/PatientControls.h"
#include "plan/TOpenDialog.h"
#include "plan/TdlgGZSJumZeilAuswahl.h"
#include "plan/TdlgPlanJumListe.h"
#include "plan/TdlgPosListe.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/imaging/Graphic.h"
#include "platform/os/Exception.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/programsupport/PlanFixture.h"
#include "tests/support/MsgScript.h"
#include "tests/support/ToolRun.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QtTest/QTest>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Key field of the symbol, jumbo and cost bearer tables, used below for Locate, Lookup and as an
// index.
const QString Counter = QStringLiteral("Counter");

// Decodes the literal as UTF-8, so umlauts in expected texts such as "einfügen?" compare equal to
// the program's own strings.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// A line as the tests compare it.
struct TZeile {
    QString Nummer;
    // KdNeu holds the table's KD_NEU field. The member order matters, because the tests fill lines
    // by braces: {"0010", 1, 3, 0, 0} is number 0010 of list 1 under cost bearer 3, with Teleskop
    // and KdNeu 0.
    int Liste = 0, KoTr = 0, Teleskop = 0, KdNeu = 0;
    bool operator==(const TZeile& O) const
    {
        return Nummer == O.Nummer && Liste == O.Liste && KoTr == O.KoTr && Teleskop == O.Teleskop && KdNeu == O.KdNeu;
    }
};
// GoogleTest finds this operator when a comparison fails and prints a line as, for example,
// "1/0101 KoTr 3 Tel 1 neu 1" instead of raw bytes.
std::ostream& operator<<(std::ostream& Os, const TZeile& Z)
{
    return Os << Z.Liste << "/" << Z.Nummer.toStdString() << " KoTr " << Z.KoTr << " Tel " << Z.Teleskop << " neu "
              << Z.KdNeu;
}

// The lines of a jumbo (of one cost bearer, or all with -1), ordered by list and number.
std::vector<TZeile> Zeilen(const QString& Db, const QString& Tabelle, int Jumbo, int KoTr = -1)
{
    // The helper reads through a table object of its own, so the editor's cursor and range stay
    // where the test put them.
    TTable T;
    T.SetDatabaseName(Db);
    T.SetTableName(Tabelle);
    // SetRange below gives its values in the order of these index fields, so Jumbo and KoTr have
    // to come first.
    T.SetIndexFieldNames(S("Jumbo;KoTr;Liste;Nummer"));
    T.Open();
    // With -1 only the first index field is bounded. The lines of every cost bearer then come
    // back, grouped by cost bearer before list and number.
    if (KoTr < 0)
        T.SetRange({Jumbo}, {Jumbo});
    else
        T.SetRange({Jumbo, KoTr}, {Jumbo, KoTr});
    std::vector<TZeile> L;
    for (T.First(); !T.Eof(); T.Next())
        L.push_back({T.FieldByName(S("Nummer")).AsString(), T.FieldByName(S("Liste")).AsInteger(),
                     T.FieldByName(S("KoTr")).AsInteger(), T.FieldByName(S("Teleskop")).AsInteger(),
                     T.FieldByName(S("KD_NEU")).AsInteger()});
    return L;
}

// Lines from the laboratory's catalogue. Leaving out the cost bearer gives all lines of the jumbo,
// which suits checks that nothing at all has changed.
std::vector<TZeile> Labor(int Jumbo, int KoTr = -1)
{
    return Zeilen(S("VozevaRaved"), S("GZSJumZeil.DB"), Jumbo, KoTr);
}

// The same for the practice's lines, which live in another database and another table.
std::vector<TZeile> Praxis(int Jumbo, int KoTr = -1)
{
    return Zeilen(S("Daruze"), S("ZaGZSJumZeil.db"), Jumbo, KoTr);
}

// Reads one field of the record with this Counter value. It sees what has been posted to the
// table, not an edit still open in the editor.
QVariant Feld(const QString& Tabelle, int Nummer, const QString& Name)
{
    TTable T;
    T.SetDatabaseName(S("VozevaRaved"));
    T.SetTableName(Tabelle);
    T.Open();
    return T.Lookup(Counter, Nummer, Name);
}

// The jumbos of a symbol by Counter.
QList<int> Jumbos(int Symbol)
{
    TTable T;
    T.SetDatabaseName(S("VozevaRaved"));
    T.SetTableName(S("GZSJumbo.DB"));
    // The fixed order by Counter lets a list taken before an action be compared directly with one
    // taken after it.
    T.SetIndexFieldNames(Counter);
    T.Open();
    QList<int> L;
    for (T.First(); !T.Eof(); T.Next())
        if (T.FieldByName(S("JumSym")).AsInteger() == Symbol)
            L << T.FieldByName(Counter).AsInteger();
    return L;
}

// Changes one field of a catalogue symbol as test preparation. The function returns void because
// ASSERT_TRUE needs that; a failed assertion leaves this helper but not the calling test.
void SymbolSetzen(int Symbol, const QString& Name, const QVariant& Wert)
{
    TTable T;
    T.SetDatabaseName(S("VozevaRaved"));
    T.SetTableName(S("GZSJumSym.DB"));
    T.SetIndexFieldNames(Counter);
    T.Open();
    // FindKey searches by the current index, so the key is the symbol's Counter.
    ASSERT_TRUE(T.FindKey({Symbol}));
    T.Edit();
    T.FieldByName(Name).SetValue(Wert);
    T.Post();
}

// The counterpart of SymbolSetzen for a field of a jumbo. It has to run before the editor is made
// where the test wants the editor to start from the changed value.
void JumboSetzen(int Jumbo, const QString& Name, const QVariant& Wert)
{
    TTable T;
    T.SetDatabaseName(S("VozevaRaved"));
    T.SetTableName(S("GZSJumbo.DB"));
    T.SetIndexFieldNames(Counter);
    T.Open();
    ASSERT_TRUE(T.FindKey({Jumbo}));
    T.Edit();
    T.FieldByName(Name).SetValue(Wert);
    T.Post();
}

// Holds the session and one editor for a test. A typical test makes the editor, puts it on a
// source with Auf, copies with Kopieren, puts it on a target, scripts the answers and inserts. The
// result is then read back from the tables with Labor, Praxis, Jumbos or Feld.
class KatalogAktionenTest : public PlanSessionTest {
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
        // The dialog answers are static and often capture a test's local variables by reference.
        // They are cleared here so that no later test calls into variables that are gone.
        TOpenDialog::TestAnswer = nullptr;
        TBildDialog::TestAntwort = nullptr;
        // The editor is destroyed before the base fixture takes down the data it works on.
        Form.reset();
        PlanSessionTest::TearDown();
    }
    TfrmSymbole& Editor()
    {
        // The new editor is built before the assignment destroys an old one. A test that needs a
        // second editor therefore calls Form.reset() first, so that two never exist together.
        Form = std::make_unique<TfrmSymbole>();
        return *Form;
    }
    // Symbol, jumbo and cost bearer current in the editor.
    static void Auf(TfrmSymbole& E, int Symbol, int Jumbo, int KoTr = 1)
    {
        // The symbol comes first because the jumbo table shows only the jumbos of the current
        // symbol; a jumbo of another symbol would not be found by the Locate below.
        ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Symbol, 0));
        ASSERT_TRUE(E.S->tblKoTr.Locate(Counter, KoTr, 0));
        // An edit still open on the jumbo is posted, so that the move to another jumbo starts from
        // the browse state.
        if (E.S->tblJumbo.State() != dsBrowse)
            E.S->tblJumbo.Post();
        ASSERT_TRUE(E.S->tblJumbo.Locate(Counter, Jumbo, 0));
    }
    // The copy takes the lines of the dialog with the rows Ab unmarked; the
    // chosen rows' numbers come back in Gewaehlt.
    static void Kopieren(TfrmSymbole& E, const QList<int>& Ab, QStringList* Gewaehlt = nullptr)
    {
        // Takes the place of the user in the line selection. The lambda refers to this call's
        // arguments, so it is good for the click below only; each further copy installs its own.
        E.Kopie->ZeilenWaehlen = [&](TdlgGZSJumZeilAuswahl& D, int Jumbo, int KoTr) {
            // Fuellen loads the lines with every row marked, so a row has to be touched only to
            // leave it out.
            D.Fuellen(Jumbo, KoTr);
            for (int Zeile : Ab) {
                // NoUpdate moves the current cell without changing the selection. A plain move
                // would replace the marks, which are the grid's selection.
                D.grdJumZeilWahl->selectionModel()->setCurrentIndex(D.grdJumZeilWahl->model()->index(Zeile, 0),
                                                                    QItemSelectionModel::NoUpdate);
                // Space on a marked row takes its mark off.
                QTest::keyClick(D.grdJumZeilWahl, Qt::Key_Space);
            }
            if (Gewaehlt) {
                // Counts the records along with the grid rows. With five lines and Ab = {1, 3},
                // the numbers of rows 0, 2 and 4 are collected.
                int i = 0;
                for (D.tblAuswahl.First(); !D.tblAuswahl.Eof(); D.tblAuswahl.Next(), ++i)
                    if (!Ab.contains(i))
                        *Gewaehlt << D.tblAuswahl.FieldByName(S("Nummer")).AsString();
            }
            // True stands for a confirmed dialog; false would count as cancelled and drop the
            // copy.
            return true;
        };
        E.btnJumboKopierenClick();
    }
    // The sorted line numbers, for comparisons where order and the other fields do not matter.
    // Duplicates are kept, so a line that should have been removed still shows up as an extra
    // entry.
    static QStringList Nummern(const std::vector<TZeile>& L)
    {
        QStringList N;
        for (const TZeile& Z : L)
            N << Z.Nummer;
        N.sort();
        return N;
    }

    // Owns the editor. Resetting it also closes the line selection and the import window.
    std::unique_ptr<TfrmSymbole> Form;
};

// ---------------------------------------------------------------------------
// Copy and insert

TEST_F(KatalogAktionenTest, InsertingIntoAnotherSymbolsJumboKeepsItsValidLinesAndAddsTheChosenOnes)
{
    // Jumbo 201 (Brückenglied Metall) under the third cost bearer: one valid
    // line, one whose service is missing and one without a number.
    int Nr = 90000;
    // The three lines get the Counter values 90001, 90002 and 90003.
    for (const QString& Nummer : {S("0010"), S("X999"), QString()})
        JumboZeileAnhaengen(S("VozevaRaved"), S("GZSJumZeil.DB"), {{Counter, ++Nr}},
                            {{S("Jumbo"), 201}, {S("KoTr"), 3}, {S("Teleskop"), 0}, {S("Liste"), 1},
                             {S("Nummer"), Nummer}});
    // The lines of the same jumbo under another cost bearer serve as the control: the insert under
    // cost bearer 3 must not touch them.
    const auto VorherKasse = Labor(201, 1);
    const auto Quelle = Labor(1101, 1);
    ASSERT_EQ(Quelle.size(), 5u);

    TfrmSymbole& E = Editor();
    Auf(E, 110, 1101);
    QStringList Gewaehlt;
    Kopieren(E, {1, 3}, &Gewaehlt);
    // Five source lines less the unmarked rows 1 and 3 leave three.
    ASSERT_EQ(Gewaehlt.size(), 3);
    EXPECT_TRUE(E.btnJumboEinfuegen->isEnabled());
    ASSERT_NE(dlgGZSJumZeilAuswahl, nullptr);
    EXPECT_EQ(dlgGZSJumZeilAuswahl->Markiert(), 3);

    // Another symbol, another jumbo and cost bearer 3 instead of 1: the chosen lines have to take
    // over the target's cost bearer, not keep the one they were copied from.
    Auf(E, 20, 201, 3);
    // Each entry gives the answer and a part of the question's text, in the order in which the
    // questions come.
    ExpectQuestion(S("Yes"), S("einfügen?"));
    // "No" keeps the old lines and adds the new ones to them. Lines that are no longer valid are
    // still removed.
    ExpectQuestion(S("No"), S("überschreiben?"));
    E.btnJumboEinfuegenClick();
    EXPECT_EQ(MsgTexts(), (QStringList{S("Ausgewählte Jumbo(zeilen) von \"Modellguss mit Gaumenplatte (Kasse)\" einfügen?"),
                                       S("Die bestehenden Jumbozeilen von \"Brückenglied Metall (Kasse)\" überschreiben?")}));
    // The valid line stays, the broken two go, the three chosen come under
    // the cost bearer current at insert time.
    const auto Nachher = Labor(201, 3);
    // Three chosen lines and the surviving 0010 make four, the count the editor must show at the
    // end.
    QStringList Erwartet = Gewaehlt;
    Erwartet << S("0010");
    Erwartet.sort();
    EXPECT_EQ(Nummern(Nachher), Erwartet);
    for (const TZeile& Z : Nachher)
        EXPECT_EQ(Z.KoTr, 3) << Z;
    EXPECT_EQ(Labor(201, 1), VorherKasse);
    EXPECT_EQ(Labor(1101, 1), Quelle);
    // The flag is set for the time of a copy and must be down again once the insert is through.
    EXPECT_FALSE(E.S->KopieLaeuft);
    // The editor shows the new lines.
    EXPECT_EQ(E.S->tblJumZeil.RecordCount(), 4);
    // The editor takes the line selection with it.
    Form.reset();
    EXPECT_EQ(dlgGZSJumZeilAuswahl, nullptr);
}

TEST_F(KatalogAktionenTest, OverwritingRemovesEveryOldLineOfTheCostBearerBothTelescopeValues)
{
    // The target gets a line with Teleskop 1. An overwrite that cleared only the lines with
    // Teleskop 0 would leave this one behind as an extra 0010 in the comparison below.
    JumboZeileAnhaengen(S("VozevaRaved"), S("GZSJumZeil.DB"), {{Counter, 90001}},
                        {{S("Jumbo"), 201}, {S("KoTr"), 1}, {S("Teleskop"), 1}, {S("Liste"), 1}, {S("Nummer"), S("0010")}});
    // Lines of cost bearer 2 in the same jumbo, which the overwrite under cost bearer 1 has to
    // leave alone.
    const auto Privat = Labor(201, 2);
    TfrmSymbole& E = Editor();
    Auf(E, 110, 1101);
    QStringList Gewaehlt;
    // With an empty list no row is unmarked, so all lines of the source are copied.
    Kopieren(E, {}, &Gewaehlt);
    Auf(E, 20, 201, 1);
    ExpectQuestion(S("Yes"), S("einfügen?"));
    ExpectQuestion(S("Yes"), S("überschreiben?"));
    E.btnJumboEinfuegenClick();
    Gewaehlt.sort();
    EXPECT_EQ(Nummern(Labor(201, 1)), Gewaehlt);
    EXPECT_EQ(Labor(201, 2), Privat);
}

TEST_F(KatalogAktionenTest, TheSelfInsertMakesANamedJumboWithTheCopysTeethCodesAndFlags)
{
    // A newly made jumbo has its teeth set to true, so a false in the new jumbo can only have come
    // from the copied one.
    JumboSetzen(101, S("Zahn18"), false);
    JumboSetzen(101, S("KpZahn11"), false);
    JumboSetzen(101, S("RVNR"), S("1.1"));
    const auto Vorher = Labor(101, 1);
    const QList<int> Alt = Jumbos(10);

    TfrmSymbole& E = Editor();
    Auf(E, 10, 101);
    // The editor is not moved after the copy. Source and target are the same jumbo under the same
    // cost bearer, and that makes the insert a self-insert.
    Kopieren(E, {0});
    // A self-insert has a question of its own and then asks for the new jumbo's name; the
    // overwrite question does not come.
    ExpectQuestion(S("Yes"), S("mit ausgewählten Jumbozeilen einfügen?"));
    // An answer beginning with "=" is the text typed into the input, here the name checked below.
    ExpectQuestion(S("=Vollgusskrone Kopie"), S("Bezeichnung"));
    E.btnJumboEinfuegenClick();
    EXPECT_EQ(MsgTexts().value(0), S("Jumbo \"Vollgusskrone (Kasse)\" mit ausgewählten Jumbozeilen einfügen?"));

    QList<int> Neu = Jumbos(10);
    // Taking the earlier jumbos out of the present list leaves just the one that was made, without
    // assuming which number it gets.
    for (int J : Alt)
        Neu.removeAll(J);
    ASSERT_EQ(Neu.size(), 1);
    const int J = Neu.first();
    EXPECT_EQ(Feld(S("GZSJumbo.DB"), J, S("Bezeichnung")).toString(), S("Vollgusskrone Kopie"));
    // Compares each field with the original jumbo and names the field in a failure, since the loop
    // would otherwise not tell which one differed.
    for (const char* Name : {"JumSym", "Planung", "RVNR", "Zahn18", "Zahn11", "KpZahn11", "KpZahn48", "Gold", "Zaehne",
                             "Fertigteile", "TeleskopFlag", "Kostentraeger", "KdNum", "KD_NEU"})
        EXPECT_EQ(Feld(S("GZSJumbo.DB"), J, S(Name)), Feld(S("GZSJumbo.DB"), 101, S(Name))) << Name;
    // Equality alone would also hold if both jumbos had ended up with true; this shows that the
    // value set at the start was carried over.
    EXPECT_FALSE(Feld(S("GZSJumbo.DB"), J, S("Zahn18")).toBool());
    // The chosen lines, A's own unchanged.
    std::vector<TZeile> Erwartet(Vorher.begin() + 1, Vorher.end());
    // The whole lines are compared, less the first one, which was unmarked as row 0. This works
    // because the selection lists the lines in the same order as Labor and TZeile does not contain
    // the jumbo's number.
    EXPECT_EQ(Labor(J, 1), Erwartet);
    EXPECT_EQ(Labor(101, 1), Vorher);
    // The editor is left standing on the new jumbo, not on the copied one.
    EXPECT_EQ(E.S->tblJumbo.FieldByName(Counter).AsInteger(), J);
}

// A self-insert copies the chosen lines without their telescope mark: a
// line of the second telescope becomes one of the new jumbo's own lines.
TEST_F(KatalogAktionenTest, TheSelfInsertDropsTheLinesTelescopeMark)
{
    // Number 0101 with Teleskop 1 is the line whose mark has to be lost in the copy.
    JumboZeileAnhaengen(S("VozevaRaved"), S("GZSJumZeil.DB"), {{Counter, 90011}},
                        {{S("Jumbo"), 101}, {S("KoTr"), 1}, {S("Teleskop"), 1}, {S("Liste"), 1}, {S("Nummer"), S("0101")}});
    const QList<int> Alt = Jumbos(10);
    TfrmSymbole& E = Editor();
    Auf(E, 10, 101);
    Kopieren(E, {});
    ExpectQuestion(S("Yes"), S("mit ausgewählten Jumbozeilen einfügen?"));
    ExpectQuestion(S("=Vollgusskrone Kopie"), S("Bezeichnung"));
    // A real click reaches the handler only if the copy has enabled the button.
    QTest::mouseClick(E.btnJumboEinfuegen, Qt::LeftButton);
    QList<int> Neu = Jumbos(10);
    for (int J : Alt)
        Neu.removeAll(J);
    ASSERT_EQ(Neu.size(), 1);
    const auto Zeilen = Labor(Neu.first(), 1);
    ASSERT_FALSE(Zeilen.empty());
    // The line must be present in the new jumbo; otherwise the check for Teleskop 0 would also
    // pass if it had simply been left out.
    EXPECT_TRUE(Nummern(Zeilen).contains(S("0101")));
    for (const TZeile& Z : Zeilen)
        EXPECT_EQ(Z.Teleskop, 0) << Z.Nummer.toStdString();
}

// The copied jumbo shown under another cost bearer is a target like any
// other: the lines go into it under that cost bearer, no jumbo is made.
TEST_F(KatalogAktionenTest, InsertingIntoTheCopiedJumboUnderAnotherCostBearerFillsThatCostBearer)
{
    // This list must be the same after the insert, which shows that no jumbo was made.
    const QList<int> Alt = Jumbos(10);
    const auto Kasse = Labor(101, 1);
    TfrmSymbole& E = Editor();
    Auf(E, 10, 101, 1);
    QStringList Gewaehlt;
    Kopieren(E, {}, &Gewaehlt);
    // Symbol and jumbo stay the same and only the cost bearer changes from 1 to 2. That is enough
    // for the insert to count as one into another target.
    Auf(E, 10, 101, 2);
    // This is the wording of the ordinary insert, not of the self-insert.
    ExpectQuestion(S("Yes"), S("Ausgewählte Jumbo(zeilen) von"));
    ExpectQuestion(S("Yes"), S("überschreiben?"));
    E.btnJumboEinfuegenClick();
    // Two questions and no third one: the name of a new jumbo was not asked for.
    EXPECT_EQ(MsgTexts().size(), 2);
    EXPECT_EQ(Jumbos(10), Alt);
    Gewaehlt.sort();
    EXPECT_EQ(Nummern(Labor(101, 2)), Gewaehlt);
    EXPECT_EQ(Labor(101, 1), Kasse);
}

// A symbol without a jumbo gets one for the inserted lines, named by the
// user, with the new-jumbo defaults; there is nothing to overwrite.
TEST_F(KatalogAktionenTest, InsertingIntoASymbolWithoutJumboMakesANamedJumboForTheLines)
{
    // Symbol 990 is added straight to the table and gets no jumbo. It must be there before the
    // editor is made.
    Anhaengen(S("VozevaRaved"), S("GZSJumSym.DB"),
              {{Counter, 990}, {S("Gruppe"), 1}, {S("Position"), 99}, {S("Planung"), S("QQ")},
               {S("Bezeichnung"), S("Ohne")}, {S("Beschreibung"), S("Ohne Jumbo")}});
    TfrmSymbole& E = Editor();
    Auf(E, 110, 1101);
    QStringList Gewaehlt;
    Kopieren(E, {0}, &Gewaehlt);
    // Auf cannot be used here, because it insists on finding a jumbo. The cost bearer stays at 1
    // from the call before the copy.
    ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, 990, 0));
    ASSERT_TRUE(E.S->tblJumbo.IsEmpty());
    ExpectQuestion(S("Yes"), S("einfügen?"));
    // The question for the name takes the place of the overwrite question.
    ExpectQuestion(S("=Neuer Jumbo"), S("Bezeichnung"));
    E.btnJumboEinfuegenClick();
    EXPECT_EQ(MsgTexts().size(), 2);
    const QList<int> Neu = Jumbos(990);
    ASSERT_EQ(Neu.size(), 1);
    const int J = Neu.first();
    EXPECT_EQ(Feld(S("GZSJumbo.DB"), J, S("Bezeichnung")).toString(), S("Neuer Jumbo"));
    // The new jumbo takes its Planung from the symbol it belongs to.
    EXPECT_EQ(Feld(S("GZSJumbo.DB"), J, S("Planung")).toString(), S("QQ"));
    EXPECT_TRUE(Feld(S("GZSJumbo.DB"), J, S("Zahn18")).toBool());
    Gewaehlt.sort();
    EXPECT_EQ(Nummern(Labor(J, 1)), Gewaehlt);
    EXPECT_EQ(E.S->tblJumbo.FieldByName(Counter).AsInteger(), J);
    // All source lines but the first, whose mark was taken off, are in the new jumbo and on show
    // in the editor.
    EXPECT_EQ(E.S->tblJumZeil.RecordCount(), Gewaehlt.size());
    EXPECT_FALSE(E.S->KopieLaeuft);
}

TEST_F(KatalogAktionenTest, ThePictureGoesToTheFirstSymbolWithoutOneOnly)
{
    // Symbols 11 and 12 lose their pictures, so both could take one from the copy.
    SymbolSetzen(11, S("SymPlan"), QVariant());
    SymbolSetzen(12, S("SymPlan"), QVariant());
    // The source's picture must not be empty, or the comparison with symbol 11 would prove
    // nothing.
    const QByteArray Bild = Feld(S("GZSJumSym.DB"), 10, S("SymPlan")).toByteArray();
    ASSERT_FALSE(Bild.isEmpty());

    TfrmSymbole& E = Editor();
    Auf(E, 10, 101);
    Kopieren(E, {});
    // One copy is inserted twice. The first insert hands the picture over and uses it up; the
    // second finds none left.
    for (const auto& [Symbol, Jumbo] : {std::pair{11, 111}, std::pair{12, 121}}) {
        Auf(E, Symbol, Jumbo);
        ExpectQuestion(S("Yes"), S("einfügen?"));
        ExpectQuestion(S("No"), S("überschreiben?"));
        E.btnJumboEinfuegenClick();
        // An insert can leave the symbol in edit with its new picture. Posting it makes the
        // picture visible to the separate table that Feld opens.
        if (E.S->tblJumSym.State() != dsBrowse)
            E.S->tblJumSym.Post();
    }
    EXPECT_EQ(Feld(S("GZSJumSym.DB"), 11, S("SymPlan")).toByteArray(), Bild);
    // The two link fields travel with the picture.
    EXPECT_EQ(Feld(S("GZSJumSym.DB"), 11, S("LinkDraufsicht")), Feld(S("GZSJumSym.DB"), 10, S("LinkDraufsicht")));
    EXPECT_EQ(Feld(S("GZSJumSym.DB"), 11, S("LinkSymbol")), Feld(S("GZSJumSym.DB"), 10, S("LinkSymbol")));
    EXPECT_TRUE(Feld(S("GZSJumSym.DB"), 12, S("SymPlan")).toByteArray().isEmpty());
    // The copied picture is gone from the copy after its first use, which is why symbol 12 stayed
    // without one.
    EXPECT_FALSE(E.Kopie->Bild.has_value());
}

// In the line selection a click or Space into any cell of a marked row
// takes the mark off the whole row, and a second one puts it on the whole
// row again: no cell keeps a mark of its own.
TEST_F(KatalogAktionenTest, AClickOrSpaceInAnyCellTogglesTheWholeRowsMark)
{
    // The dialog is tested by itself here, without the editor.
    TdlgGZSJumZeilAuswahl D;
    D.Fuellen(101, 1);
    const int Alle = D.tblAuswahl.RecordCount();
    // The cases below use rows 1 to 3, so at least four rows are needed.
    ASSERT_GE(Alle, 4);
    // The grid has to be shown and laid out before visualRect can give positions for the mouse
    // clicks.
    D.show();
    QCoreApplication::processEvents();
    TDBGrid& G = *D.grdJumZeilWahl;
    // Counts the selected cells of a row. The only good results are 0 and the number of columns;
    // anything between would mean that a cell has a mark of its own.
    const auto Markierte = [&G](int Zeile) {
        int n = 0;
        for (int Spalte = 0; Spalte < G.model()->columnCount(); ++Spalte)
            n += G.selectionModel()->isSelected(G.model()->index(Zeile, Spalte)) ? 1 : 0;
        return n;
    };
    const int Spalten = G.model()->columnCount();
    struct Fall {
        const char* Name;
        int Zeile, Spalte;
        bool Taste;
    };
    // Each case takes another row and another column, so the toggle is tried on different cells
    // and by both mouse and key.
    for (const Fall& F : {Fall{"click on the name", 1, 1, false}, Fall{"Space on the cost bearer", 2, 2, true},
                          Fall{"click on the number", 3, 0, false}}) {
        SCOPED_TRACE(F.Name);
        const QModelIndex Zelle = G.model()->index(F.Zeile, F.Spalte);
        // Toggles the cell the way the case says. For the key, the cell is first made current
        // without touching the marks.
        const auto Umschalten = [&] {
            if (F.Taste) {
                G.selectionModel()->setCurrentIndex(Zelle, QItemSelectionModel::NoUpdate);
                QTest::keyClick(&G, Qt::Key_Space);
            } else {
                QTest::mouseClick(G.viewport(), Qt::LeftButton, {}, G.visualRect(Zelle).center());
            }
        };
        const int Vorher = D.Markiert();
        Umschalten();
        EXPECT_EQ(Markierte(F.Zeile), 0);
        EXPECT_EQ(D.Markiert(), Vorher - 1);
        // Markiert gives the count and MarkierteZeilen the rows themselves; both have to agree
        // with what the grid shows.
        EXPECT_EQ(int(D.MarkierteZeilen().size()), Vorher - 1);
        Umschalten();
        EXPECT_EQ(Markierte(F.Zeile), Spalten);
        EXPECT_EQ(D.Markiert(), Vorher);
        // The third toggle leaves the row unmarked. After three cases three rows are off, hence
        // Alle - 3 at the end.
        Umschalten();
    }
    EXPECT_EQ(D.Markiert(), Alle - 3);
    EXPECT_EQ(int(D.MarkierteZeilen().size()), Alle - 3);
}

TEST_F(KatalogAktionenTest, ACancelledOrEmptySelectionDisablesInsert)
{
    TfrmSymbole& E = Editor();
    // Without a copy there is nothing to insert, so the button starts disabled.
    EXPECT_FALSE(E.btnJumboEinfuegen->isEnabled());
    Auf(E, 10, 101);
    Kopieren(E, {});
    EXPECT_TRUE(E.btnJumboEinfuegen->isEnabled());

    // The rows are filled and marked as usual, but false is returned, as when the user cancels.
    // The marks must then not count.
    E.Kopie->ZeilenWaehlen = [](TdlgGZSJumZeilAuswahl& D, int Jumbo, int KoTr) {
        D.Fuellen(Jumbo, KoTr);
        return false;
    };
    E.btnJumboKopierenClick();
    // The cancelled copy also takes away the earlier good one; it cannot be inserted any more.
    EXPECT_FALSE(E.btnJumboEinfuegen->isEnabled());
    EXPECT_EQ(dlgGZSJumZeilAuswahl, nullptr);

    E.Kopie->ZeilenWaehlen = [](TdlgGZSJumZeilAuswahl& D, int Jumbo, int KoTr) {
        D.Fuellen(Jumbo, KoTr);
        D.btnAuswahlClick();   // every mark off
        return true;
    };
    E.btnJumboKopierenClick();
    EXPECT_FALSE(E.btnJumboEinfuegen->isEnabled());
    ExpectNothingAsked();
}

// A copy of practice lines inserted while the laboratory lines are shown
// goes into the practice lines, and the editor shows them.
TEST_F(KatalogAktionenTest, PracticeLinesCopiedGoBackIntoThePracticeLines)
{
    const auto LaborVorher = Labor(201);
    const auto PraxisQuelle = Praxis(101, 1);
    ASSERT_FALSE(PraxisQuelle.empty());

    TfrmSymbole& E = Editor();
    // setChecked emits no clicked signal, so the handler is called by hand after it. The button's
    // state must be set first, as a real click would have done.
    E.btnPraxis->setChecked(true);
    E.btnPraxisClick();
    Auf(E, 10, 101);
    QStringList Gewaehlt;
    Kopieren(E, {}, &Gewaehlt);
    // The selection reads lines and services from the practice's tables, following the mode at the
    // time of the copy.
    EXPECT_EQ(dlgGZSJumZeilAuswahl->tblJumZeil.TableName(), S("ZaGZSJumZeil.db"));
    EXPECT_EQ(dlgGZSJumZeilAuswahl->tblArtikel.TableName(), S("ZaArtikel.db"));
    // Changes the mode between copy and insert. The insert must go by the mode of the copy, not by
    // the one now shown.
    E.btnLabor->setChecked(true);
    E.btnLaborClick();
    Auf(E, 20, 201);

    ExpectQuestion(S("Yes"), S("einfügen?"));
    ExpectQuestion(S("Yes"), S("überschreiben?"));
    E.btnJumboEinfuegenClick();
    // The insert has switched the editor back to the practice lines, in the flag, the button and
    // the table.
    EXPECT_TRUE(E.S->PraxisModus);
    EXPECT_TRUE(E.btnPraxis->isChecked());
    EXPECT_EQ(E.S->tblJumZeil.TableName(), S("ZaGZSJumZeil.db"));
    Gewaehlt.sort();
    EXPECT_EQ(Nummern(Praxis(201, 1)), Gewaehlt);
    // Compared over all cost bearers, so a stray line in the laboratory's table would be noticed
    // wherever it landed.
    EXPECT_EQ(Labor(201), LaborVorher);

    // A later copy in the laboratory mode reads the laboratory lines again.
    E.btnLabor->setChecked(true);
    E.btnLaborClick();
    Auf(E, 10, 101);
    Kopieren(E, {});
    // QString compares with case, so this is the spelling the dialog uses, which differs from the
    // one in Labor.
    EXPECT_EQ(dlgGZSJumZeilAuswahl->tblJumZeil.TableName(), S("GZSJUMZEIL.DB"));
    EXPECT_EQ(dlgGZSJumZeilAuswahl->tblAuswahl.RecordCount(), int(Labor(101, 1).size()));
}

// A line post failing in the middle leaves jumbos, lines and the symbol as before.
TEST_F(KatalogAktionenTest, AFailingLinePostLeavesTheCatalogueUnchanged)
{
    // One case of a failing insert: where the copy comes from, where it goes and the answers on
    // the way.
    struct Fall {
        const char* Name;
        int QuellSymbol, QuellJumbo, ZielSymbol, ZielJumbo;
        QStringList Antworten;
    };
    // An overwrite puts the old lines and the symbol's picture at stake; a self-insert also has a
    // new jumbo to undo.
    for (const Fall& F : {Fall{"overwrite", 110, 1101, 20, 201, {S("Yes"), S("Yes")}},
                          Fall{"self-insert", 10, 101, 10, 101, {S("Yes"), S("=Neu")}}}) {
        SCOPED_TRACE(F.Name);
        // An empty picture in the target gives the insert a reason to bring its own, which then
        // has to be undone. In the self-insert, source and target are the same symbol, and
        // clearing it would take the picture away from the copy.
        if (F.ZielSymbol != F.QuellSymbol)
            SymbolSetzen(F.ZielSymbol, S("SymPlan"), QVariant());
        // The state to return to is read after this preparation and before the editor exists.
        const QVariant BildVorher = Feld(S("GZSJumSym.DB"), F.ZielSymbol, S("SymPlan"));
        const auto Vorher = Labor(F.ZielJumbo);
        const QList<int> JumbosVorher = Jumbos(F.ZielSymbol);
        Form.reset();
        TfrmSymbole& E = Editor();
        Auf(E, F.QuellSymbol, F.QuellJumbo);
        Kopieren(E, {});
        Auf(E, F.ZielSymbol, F.ZielJumbo);
        int Posts = 0;
        // Lets two lines through and throws at the third, so the failure comes when the table has
        // already been changed.
        E.Kopie->tblZiel.BeforePost = [&](TDataSet&) {
            if (++Posts == 3)
                throw Exception(S("Schreibfehler im Test"));
        };
        // No text is given here; only the answers and their order matter for this test.
        for (const QString& A : F.Antworten)
            ExpectQuestion(A);
        // Einfuegen is called directly, not through the button's handler, so the exception arrives
        // at the test.
        EXPECT_THROW(E.Kopie->Einfuegen(), Exception);
        // The insert stopped at the failing line and did not go on with the next ones.
        EXPECT_EQ(Posts, 3);
        EXPECT_FALSE(E.S->KopieLaeuft);
        EXPECT_EQ(Labor(F.ZielJumbo), Vorher);
        EXPECT_EQ(Jumbos(F.ZielSymbol), JumbosVorher);
        EXPECT_EQ(Feld(S("GZSJumSym.DB"), F.ZielSymbol, S("SymPlan")), BildVorher);
        EXPECT_EQ(E.S->tblJumbo.State(), dsBrowse);
        // The editor stands on the target jumbo again, also after a self-insert that was to end on
        // a new one.
        EXPECT_EQ(E.S->tblJumbo.FieldByName(Counter).AsInteger(), F.ZielJumbo);
        // The picture was not used: it is still there for the next insert.
        EXPECT_TRUE(E.Kopie->Bild.has_value());
        // The hook refers to Posts, which ends with this pass of the loop, while the editor lives
        // on.
        E.Kopie->tblZiel.BeforePost = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Lists and the side editors

struct TDruckAufruf {
    // The arguments of one print call. The order of the members is that of the braces in the test
    // below; Formeln is true when a formula list was passed and was empty.
    int Drucker = 0, Kopien = 0, Art = 0;
    QString Bericht, Auswahl, Export;
    bool Vorschau = false, Quer = false, Formeln = false;
};

TEST_F(KatalogAktionenTest, TheListButtonPrintsThePagesListOrOpensThePlanningList)
{
    TfrmSymbole& E = Editor();
    // The editor reads the settings when it is made.
    Settings.Drucker[7] = 3;
    // The three settings in slot 7 have different values, so the test can tell that printer,
    // copies and landscape each reach the right argument.
    Settings.DruckAnzahl[7] = 2;
    Settings.Querdruck[7] = true;
    std::vector<TDruckAufruf> Aufrufe;
    // Records the call instead of printing. Returning true reports a successful print.
    E.ListeDrucken = [&](int Dr, QString B, const QString& A, bool V, const QStringList* Fo, int K, int Art,
                         const QString& Ex, bool Q) {
        Aufrufe.push_back({Dr, K, Art, B, A, Ex, V, Q, Fo && Fo->isEmpty()});
        return true;
    };
    int Listen = 0;
    int Eintrag = -1;
    // Notes which entry was preselected and closes the planning list as cancelled, so that nothing
    // is printed from it.
    E.PlanJumListeZeigen = [&](TdlgPlanJumListe& D) {
        ++Listen;
        Eintrag = D.cbPraxis->currentIndex();
        return int(mrCancel);
    };
    // These two pages print a report of their own; the groups page further down opens a dialog
    // instead.
    for (const auto& [Seite, Bericht] : {std::pair{ksRegelversorgung, S("GZSRV.rpt")},
                                         std::pair{ksImportExport, S("GZSTranslate.rpt")}}) {
        ASSERT_TRUE(E.SeiteZeigen(Seite));
        E.btnListeClick();
        ASSERT_FALSE(Aufrufe.empty());
        const TDruckAufruf& A = Aufrufe.back();
        EXPECT_EQ(A.Bericht, Bericht);
        EXPECT_EQ(A.Drucker, 3);
        EXPECT_EQ(A.Kopien, 2);
        EXPECT_EQ(A.Art, 7);
        EXPECT_TRUE(A.Quer);
        // The list button asks for a preview, while selection and export file stay empty.
        EXPECT_TRUE(A.Vorschau);
        EXPECT_TRUE(A.Auswahl.isEmpty());
        EXPECT_TRUE(A.Export.isEmpty());
        EXPECT_TRUE(A.Formeln);
    }
    EXPECT_EQ(Listen, 0);

    ASSERT_TRUE(E.SeiteZeigen(ksGruppen));
    E.btnListeClick();
    EXPECT_EQ(Listen, 1);
    EXPECT_EQ(Eintrag, 0);   // "Labor gesamt"
    E.btnPraxis->setChecked(true);
    E.btnPraxisClick();
    E.btnListeClick();
    EXPECT_EQ(Eintrag, 3);   // "Praxis gesamt"
    // Still the two calls from the loop: the groups page has printed nothing by itself.
    EXPECT_EQ(Aufrufe.size(), 2u);

    int Pos = -1;
    E.PosListeZeigen = [&](TdlgPosListe& D) {
        Pos = D.cbPraxis->currentIndex();
        return int(mrCancel);
    };
    E.btnPosListeClick();
    EXPECT_EQ(Pos, 1);   // "Praxis-Jumbos"
}

// The material button opens the material editor for the laboratory's lines
// only; the service button opens the editor of the mode.
TEST_F(KatalogAktionenTest, TheServiceAndMaterialButtonsOpenTheirEditorsByMode)
{
    // The two openers are static and shared by all editors, so they are kept here and put back at
    // the end of the test.
    const auto Leistung = TfrmSymbole::LeistungsEditorOeffnen;
    const auto Material = TfrmSymbole::MaterialEditorOeffnen;
    ASSERT_TRUE(Material);
    QList<bool> Geoeffnet;
    int Materialien = 0;
    TfrmSymbole::LeistungsEditorOeffnen = [&Geoeffnet](bool Praxis) { Geoeffnet << Praxis; };
    TfrmSymbole::MaterialEditorOeffnen = [&Materialien] { ++Materialien; };
    TfrmSymbole& E = Editor();
    E.show();
    E.JumbosAnzeigen();
    // isHidden tells whether the button itself was hidden, whatever the state of the window around
    // it.
    EXPECT_FALSE(E.btnLeiBearb->isHidden());
    EXPECT_FALSE(E.btnMatBearb->isHidden());
    E.btnLeiBearb->click();
    E.btnMatBearb->click();
    // The argument is false for the laboratory's services and true for the practice's.
    EXPECT_EQ(Geoeffnet, QList<bool>{false});
    EXPECT_EQ(Materialien, 1);
    // The practice's lines have no materials.
    E.btnPraxis->setChecked(true);
    E.btnPraxisClick();
    E.JumbosAnzeigen();
    EXPECT_TRUE(E.btnMatBearb->isHidden());
    E.btnLeiBearb->click();
    // The second click adds true to the list, because the editor has changed to the practice mode
    // in between.
    EXPECT_EQ(Geoeffnet, (QList<bool>{false, true}));
    E.hide();
    // The replacements refer to local variables of this test and must not outlive it.
    TfrmSymbole::LeistungsEditorOeffnen = Leistung;
    TfrmSymbole::MaterialEditorOeffnen = Material;
}

TEST_F(KatalogAktionenTest, TheSymbolPictureLoadsAndSavesWithASmallCopy)
{
    TfrmSymbole& E = Editor();
    Auf(E, 10, 101);
    QStringList Titel;
    QList<bool> MussDa;
    const QString Ordner = Tree.Path(S("Bilder"));
    QDir().mkpath(Ordner);
    // The answer below reads this variable at each call, so a new value is enough to choose
    // another file later.
    QString Antwort = QDir(Ordner).filePath(S("Krone.bmp"));
    TBildDialog::TestAntwort = [&](const TBildDialog& D) {
        Titel << D.Title;
        // Saving must allow a file that does not exist yet, while loading demands one that does.
        MussDa << D.DateiMussExistieren;
        EXPECT_EQ(D.Filter, S("Bilder (*.bmp)|*.bmp"));
        return Antwort;
    };
    // Without Ctrl nothing is saved; the button released with Ctrl saves.
    QTest::mouseClick(E.DBImage1, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(Titel.isEmpty());
    QTest::mouseClick(E.DBImage1, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Titel, QStringList{S("Grafik speichern")});
    EXPECT_EQ(MussDa, QList<bool>{false});
    EXPECT_EQ(E.od.Title, S("Symbol"));
    EXPECT_TRUE(E.od.DateiMussExistieren);
    // The small copy lies beside the saved file under the same name with "Klein" in front:
    // Krone.bmp gives KleinKrone.bmp.
    const QString Klein = QDir(Ordner).filePath(S("KleinKrone.bmp"));
    ASSERT_TRUE(QFile::exists(Antwort));
    ASSERT_TRUE(QFile::exists(Klein));
    // The size is read by Python's imaging library, so the written file is checked by a reader
    // other than the program's own.
    const ToolResult Py = RunTool(S("/usr/bin/python3"),
                                  {S("-c"), S("import sys\nfrom PIL import Image\nprint('%dx%d' % Image.open(sys.argv[1]).size)"),
                                   Klein});
    EXPECT_EQ(Py.Code, 0) << Py.Out.toStdString();
    EXPECT_EQ(Py.Out.trimmed(), S("21x21"));

    // Loading takes the file into the symbol, which waits to be posted.
    QImage Rot(30, 20, QImage::Format_RGB32);
    // The sides of 30 and 20 differ, so swapped width and height would be noticed.
    Rot.fill(Qt::red);
    Antwort = QDir(Ordner).filePath(S("Rot.bmp"));
    ASSERT_TRUE(Rot.save(Antwort, "BMP"));
    QTest::mouseDClick(E.DBImage1, Qt::LeftButton);
    EXPECT_EQ(Titel.last(), S("Symbol"));
    EXPECT_EQ(E.S->tblJumSym.State(), dsEdit);
    // The picture is taken from the record being edited. It is not posted yet, so a separate table
    // would still show the old one.
    const TBitmap Geladen =
        DecodeBlobPicture(E.S->tblJumSym.FieldByName(S("SymPlan")).Value().toByteArray(), S("SymPlan"));
    EXPECT_EQ(Geladen.Image().size(), QSize(30, 20));
    // Drops the open edit, and symbol 10 keeps its picture.
    E.S->tblJumSym.Cancel();

    // The restricted mode loads nothing.
    Form.reset();
    TfrmSymbole& R = Editor();
    R.RestrictEditing();
    const int Vorher = Titel.size();
    QTest::mouseDClick(R.DBImage1, Qt::LeftButton);
    // No further title means that the file dialog was not even opened.
    EXPECT_EQ(Titel.size(), Vorher);
}

// The two list reports through the real engine into PDFs.
class KatalogBerichteTest : public KatalogAktionenTest {
protected:
    void SetUp() override
    {
        KatalogAktionenTest::SetUp();
        Settings.DatenPfad = DataDir();
        Settings.ProgramPath = Tree.ProgramDir();
        QDir().mkpath(Tree.ProgramDir());
        // The reports are printed by bare file name, so they are copied into the program folder
        // set above.
        for (const char* Name : {"GZSRV.rpt", "GZSTranslate.rpt"})
            QFile::copy(Quelle(S(Name)), QDir(Tree.ProgramDir()).filePath(S(Name)));
        SetExecutableName(S("/opt/quorbel/quorbel"));
        // A fixed printer list replaces that of the machine, so the test does not depend on the
        // printers installed there.
        SetPrinterListSource(ThreePrinters);
        SetPrinterListProvider([] { return ThreePrinters().Names(); });
        // The print objects come last, after paths and printers are set. TearDown goes the other
        // way round and frees them first.
        CreatePrintObjects();
    }
    void TearDown() override
    {
        FreePrintObjects();
        SetPrinterListSource({});
        SetPrinterListProvider({});
        SetExecutableName(QString());
        KatalogAktionenTest::TearDown();
    }
    static QString Quelle(const QString& Name) { return S(QUORBEL_SOURCE_DIR "/data/reports/") + Name; }
    // Prints a report into a PDF without preview or selection and returns its text. The "-" makes
    // pdftotext write to its standard output, which RunTool collects. If printing fails, the
    // program's messages appear in the test's output.
    QString Drucken(const QString& Bericht)
    {
        const QString Pdf = Tree.Path(Bericht + S(".pdf"));
        const QStringList Formeln;
        EXPECT_TRUE(PrintReport(0, Bericht, QString(), false, &Formeln, 1, 7, Pdf, true)) << MsgTexts().join(S("|")).toStdString();
        EXPECT_TRUE(QFile::exists(Pdf));
        return RunTool(S("pdftotext"), {S("-layout"), Pdf, S("-")}).Out;
    }
};

TEST_F(KatalogBerichteTest, BothFilesPassTheCheckerAndShowTheDemonstrationData)
{
#ifdef QUORBEL_REPORTRUN
    for (const char* Name : {"GZSRV.rpt", "GZSTranslate.rpt"}) {
        const ToolResult Check = RunTool(S(QUORBEL_REPORTRUN), {S("--check"), Quelle(S(Name))});
        EXPECT_EQ(Check.Code, 0) << Name << ": " << Check.Out.toStdString();
    }
#endif
    // The text must hold the list's title and values from the demonstration data; a report with a
    // title but no rows would fail.
    const QString Rv = Drucken(S("GZSRV.rpt"));
    EXPECT_TRUE(Rv.contains(S("Regelversorgungs-Liste"))) << Rv.toStdString();
    EXPECT_TRUE(Rv.contains(S("2.1"))) << Rv.toStdString();
    EXPECT_TRUE(Rv.contains(S("Zahnbegrenzte Lücke, ein Zahn"))) << Rv.toStdString();
    const QString Tr = Drucken(S("GZSTranslate.rpt"));
    EXPECT_TRUE(Tr.contains(S("_MOK"))) << Tr.toStdString();
    EXPECT_TRUE(Tr.contains(S("Import/Export-Liste"))) << Tr.toStdString();
}

// ---------------------------------------------------------------------------
// Jumbo-line import

class JZImportTest : public KatalogAktionenTest {
protected:
    // Builds a second catalogue folder that differs from the own one in a known way, and answers
    // the folder dialog with whatever Gewaehlt holds.
    void SetUp() override
    {
        KatalogAktionenTest::SetUp();
        Settings.DatenPfad = DataDir();
        // The chosen folder is remembered from one import window to the next. Clearing it makes
        // each test start from the own data folder.
        JZImportVerzeichnis().clear();
        // A second catalogue: the demonstration catalogue with other lines for jumbo 201.
        Fremd = Tree.Path(S("Fremdlabor"));
        QDir().mkpath(Fremd);
        TDatabase* Katalog = TSession::Default().FindDatabase(S("VozevaRaved"));
        ASSERT_NE(Katalog, nullptr);
        for (const char* Tabelle : {"GZSJUMSYM.DB", "GZSJUMBO.DB", "GZSJUMZEIL.DB", "ARTIKEL.DB"})
            Katalog->CopyTable(S(Tabelle), Fremd);
        // A database name of its own gives access to the copied tables without touching the
        // catalogue of the session.
        TDatabase Db;
        Db.SetDatabaseName(S("FremdTest"));
        Db.SetDirectory(Fremd);
        {
            // The inner block closes this table before its database is closed.
            TTable Z;
            Z.SetDatabaseName(S("FremdTest"));
            Z.SetTableName(S("GZSJUMZEIL.DB"));
            Z.SetIndexFieldNames(S("Jumbo;KoTr;Liste;Nummer"));
            Z.Open();
            Z.SetRange({201, 1}, {201, 1});
            // After each deletion the loop goes back to the first line until the range is empty.
            // Stepping on with Next could pass over the line that has moved up.
            for (Z.First(); !Z.IsEmpty(); Z.First())
                Z.Delete();
            Z.CancelRange();
            int Nr = 95000;
            // One plain line, one of the second telescope and one whose service does not exist,
            // with the Counter values 95001 to 95003.
            for (const auto& [Nummer, Teleskop] : {std::pair{S("0010"), 0}, {S("0101"), 1}, {S("X777"), 0}}) {
                Z.Append();
                Z.FieldByName(Counter).SetAsInteger(++Nr);
                Z.FieldByName(S("Jumbo")).SetAsInteger(201);
                Z.FieldByName(S("KoTr")).SetAsInteger(1);
                Z.FieldByName(S("Teleskop")).SetAsInteger(Teleskop);
                Z.FieldByName(S("Liste")).SetAsInteger(1);
                Z.FieldByName(S("Nummer")).SetAsString(Nummer);
                Z.FieldByName(S("Anzahl")).SetAsFloat(2);
                Z.FieldByName(S("KD_NEU")).SetAsInteger(Teleskop);
                Z.Post();
            }
        }
        Db.Close();
        // Reads Gewaehlt at the time of the call, so a test sets the folder before it clicks the
        // button.
        TOpenDialog::TestAnswer = [this](const TOpenDialog& D) {
            EXPECT_EQ(D.Title, S("Import Datenbank"));
            EXPECT_EQ(D.Filter, S("Paradox Dateien (*.db)|*.db"));
            EXPECT_EQ(D.FileName, S("gzsJumsym.db"));
            return QDir(Gewaehlt).filePath(S("gzsJumsym.db"));
        };
    }
    void TearDown() override
    {
        // Deleting a null pointer does nothing, so tests that have already closed the window can
        // pass through here too.
        delete dlgJZImport;
        JZImportVerzeichnis().clear();
        KatalogAktionenTest::TearDown();
    }
    // Fremd is the folder of the second catalogue; Gewaehlt is the folder the open dialog returns.
    QString Fremd, Gewaehlt;
};

TEST_F(JZImportTest, TheWindowImportsBothTelescopeValuesUnderTheEditorsCostBearer)
{
    // The editor's own line under cost bearer 3 goes; its cost bearer-1 lines stay.
    JumboZeileAnhaengen(S("VozevaRaved"), S("GZSJumZeil.DB"), {{Counter, 90001}},
                        {{S("Jumbo"), 201}, {S("KoTr"), 3}, {S("Liste"), 1}, {S("Nummer"), S("0010")}});
    // The neighbours in the line order, before and after: another jumbo's
    // lines under the same cost bearer.
    JumboZeileAnhaengen(S("VozevaRaved"), S("GZSJumZeil.DB"), {{Counter, 90002}},
                        {{S("Jumbo"), 200}, {S("KoTr"), 3}, {S("Liste"), 1}, {S("Nummer"), S("0010")}});
    JumboZeileAnhaengen(S("VozevaRaved"), S("GZSJumZeil.DB"), {{Counter, 90003}},
                        {{S("Jumbo"), 202}, {S("KoTr"), 3}, {S("Liste"), 1}, {S("Nummer"), S("0010")}});
    // The state of everything the import must leave alone: the same jumbo under cost bearer 1 and
    // both neighbouring jumbos.
    const auto Kasse = Labor(201, 1);
    const auto Davor = Labor(200), Danach = Labor(202);
    TfrmSymbole& E = Editor();
    Auf(E, 20, 201, 3);
    E.btnJZIClick();
    ASSERT_NE(dlgJZImport, nullptr);
    TdlgJZImport& W = *dlgJZImport;
    EXPECT_TRUE(W.isVisible());
    EXPECT_FALSE(W.isModal());
    // With no folder remembered, the window starts on the program's own data.
    EXPECT_EQ(W.windowTitle(), S("Jumbo Zeilen Import aus : ") + DataDir());
    EXPECT_EQ(W.tblJumSym.FieldByName(Counter).AsInteger(), 20);
    // The same jumbo in the own folder would be imported onto itself.
    ASSERT_TRUE(W.tblJumbo.Locate(Counter, 201, 0));
    EXPECT_FALSE(W.btnOK->isEnabled());
    ASSERT_TRUE(W.tblJumbo.Locate(Counter, 202, 0));
    // Another jumbo of the own folder is a valid source, so only the very jumbo shown in the
    // editor is barred.
    EXPECT_TRUE(W.btnOK->isEnabled());

    Gewaehlt = Fremd;
    QTest::mouseClick(W.btnDir, Qt::LeftButton);
    EXPECT_EQ(JZImportVerzeichnis(), Fremd);
    EXPECT_EQ(W.windowTitle(), S("Jumbo Zeilen Import aus : ") + Fremd);
    // The window stays on the same symbol when the folder changes.
    EXPECT_EQ(W.tblJumSym.FieldByName(Counter).AsInteger(), 20);
    ASSERT_TRUE(W.tblJumbo.Locate(Counter, 201, 0));
    // The number 201 is the same as the target's, but in another folder it is a different jumbo
    // and may be imported.
    EXPECT_TRUE(W.btnOK->isEnabled());
    // The source is read under cost bearer 1, while the editor stands on 3. The lines have to
    // change their cost bearer on the way.
    ASSERT_TRUE(W.tblKoTr.Locate(Counter, 1, 0));
    EXPECT_EQ(W.tblJumZeil.RecordCount(), 3);
    ASSERT_TRUE(W.tblJumZeil.Locate(S("Nummer"), S("X777"), 0));
    EXPECT_EQ(W.tblJumZeil.FieldByName(S("Bezeichnung")).AsString(), S("Leistung nicht gefunden!"));

    // No changes nothing.
    const auto Vorher = Labor(201);
    ExpectQuestion(S("No"), S("Wirklich alle Jumbozeilen übernehmen ?"));
    QTest::mouseClick(W.btnOK, Qt::LeftButton);
    EXPECT_EQ(Labor(201), Vorher);

    ExpectQuestion(S("Yes"), S("Wirklich alle Jumbozeilen übernehmen ?"));
    QTest::mouseClick(W.btnOK, Qt::LeftButton);
    // The source's cost bearer 1 has become 3, while Teleskop and KD_NEU are unchanged: 0101
    // arrives as list 1, cost bearer 3, 1 and 1. X777 comes along although its service is missing.
    // The editor's old 0010 has been replaced, or there would be two.
    const std::vector<TZeile> Erwartet{{S("0010"), 1, 3, 0, 0}, {S("0101"), 1, 3, 1, 1}, {S("X777"), 1, 3, 0, 0}};
    EXPECT_EQ(Labor(201, 3), Erwartet);
    EXPECT_EQ(Labor(201, 1), Kasse);
    EXPECT_EQ(Labor(200), Davor);
    EXPECT_EQ(Labor(202), Danach);
    EXPECT_FALSE(E.S->KopieLaeuft);

    // The window stays and takes the next jumbo.
    EXPECT_EQ(dlgJZImport, &W);
    EXPECT_TRUE(W.isVisible());
    // Only the editor is moved; the open window takes its target from there at the next click.
    Auf(E, 20, 202, 3);
    ASSERT_TRUE(W.tblJumbo.Locate(Counter, 201, 0));
    ExpectQuestion(S("Yes"));
    QTest::mouseClick(W.btnOK, Qt::LeftButton);
    // Three lines and not four: the 0010 added to jumbo 202 at the start has been replaced.
    EXPECT_EQ(Labor(202, 3).size(), 3u);

    // "Abbrechen" is the only way to close it.
    EXPECT_FALSE(W.CloseForm());
    EXPECT_EQ(dlgJZImport, &W);
    // This ends the window, so from here on the test looks at dlgJZImport and no longer uses W.
    W.btnCancelClick();
    EXPECT_EQ(dlgJZImport, nullptr);
    // The folder is kept for the next window.
    E.btnJZIClick();
    ASSERT_NE(dlgJZImport, nullptr);
    EXPECT_EQ(dlgJZImport->windowTitle(), S("Jumbo Zeilen Import aus : ") + Fremd);
}

// The window lists laboratory lines: while the editor shows practice lines
// it says so and changes nothing (no cost bearer of the user's choice is
// shown for the laboratory lines); shown, they take the import. An editor
// that may show only practice lines never takes it.
TEST_F(JZImportTest, LaboratoryLinesGoIntoTheLaboratoryLinesOnly)
{
    const auto PraxisVorher = Praxis(201);
    const auto LaborVorher = Labor(201);
    TfrmSymbole& E = Editor();
    E.btnPraxis->setChecked(true);
    E.btnPraxisClick();
    Auf(E, 20, 201);
    Gewaehlt = Fremd;
    E.btnJZIClick();
    QTest::mouseClick(dlgJZImport->btnDir, Qt::LeftButton);
    // The source is completely chosen, so the editor's practice mode is the one thing that stands
    // against the import.
    ASSERT_TRUE(dlgJZImport->tblJumbo.Locate(Counter, 201, 0));
    ASSERT_TRUE(dlgJZImport->tblKoTr.Locate(Counter, 1, 0));
    QTest::mouseClick(dlgJZImport->btnOK, Qt::LeftButton);
    // The hint is the only message; the question before an import did not come.
    EXPECT_EQ(MsgTexts(), QStringList{LaborZeilenZuerst});
    // The editor's mode is left as it was, unlike the insert of a copy, which switches it.
    EXPECT_TRUE(E.S->PraxisModus);
    EXPECT_EQ(Labor(201), LaborVorher);
    EXPECT_EQ(Praxis(201), PraxisVorher);

    // The same window stays open while the editor changes its mode, and its next click goes
    // through.
    E.btnLabor->setChecked(true);
    E.btnLaborClick();
    Auf(E, 20, 201, 1);
    ExpectQuestion(S("Yes"), S("Wirklich alle Jumbozeilen übernehmen ?"));
    QTest::mouseClick(dlgJZImport->btnOK, Qt::LeftButton);
    // The exact list shows that the old lines under cost bearer 1 were replaced and not added to.
    EXPECT_EQ(Nummern(Labor(201, 1)), (QStringList{S("0010"), S("0101"), S("X777")}));
    EXPECT_EQ(Praxis(201), PraxisVorher);

    // The window goes first and then its editor, so the restricted editor opens a window of its
    // own.
    delete dlgJZImport;
    Form.reset();
    TfrmSymbole& R = Editor();
    R.RestrictEditing();
    Auf(R, 20, 202);
    R.btnJZIClick();
    QTest::mouseClick(dlgJZImport->btnDir, Qt::LeftButton);
    ASSERT_TRUE(dlgJZImport->tblJumbo.Locate(Counter, 202, 0));
    // The folder is again the second catalogue, where jumbo 202 would otherwise be a valid source.
    // The button is off because of the restricted editor.
    EXPECT_FALSE(dlgJZImport->btnOK->isEnabled());
}

TEST_F(JZImportTest, AFolderWithoutTheCatalogueShowsTheErrorAndAnEmptyWindow)
{
    TfrmSymbole& E = Editor();
    Auf(E, 20, 201);
    E.btnJZIClick();
    ASSERT_NE(dlgJZImport, nullptr);
    // The folder exists but holds none of the tables, so opening the catalogue there has to fail.
    Gewaehlt = Tree.Path(S("Leer"));
    QDir().mkpath(Gewaehlt);
    QTest::mouseClick(dlgJZImport->btnDir, Qt::LeftButton);
    ASSERT_EQ(MsgTexts().size(), 1);
    // After the failure the tables stay closed; the window does not go on showing the previous
    // folder's lines.
    EXPECT_FALSE(dlgJZImport->tblJumSym.Active());
    EXPECT_FALSE(dlgJZImport->tblJumZeil.Active());
    EXPECT_FALSE(dlgJZImport->btnOK->isEnabled());
    // Closing the editor takes the window with it.
    Form.reset();
    EXPECT_EQ(dlgJZImport, nullptr);
}

}  // namespace
