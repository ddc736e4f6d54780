// The jumbo check assistant on a copy of the demonstration data folder with
// the main road's plan: crowns (jumbo 101) on 14, 16 and 21 and a pontic
// (jumbo 201) on 15, level 2, statutory cost bearers. Its work copies, the
// costing that reads them, the window's questions and the write-back into
// the catalogue with the faults it guards against.
#include "tests/programsupport/PlanFixture.h"

#include "catalogue/PruefAssi.h"
#include "catalogue/TdlgPruefAssi.h"
#include "core/CreateDB.h"
#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/LaborPositionen.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/PatientControls.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/os/Exception.h"
#include "platform/os/Format.h"
#include "plan/PlanDialoge.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The literals hold umlauts in UTF-8, which QLatin1String would turn into two wrong characters
// each. Plain ASCII names can use either form.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// The session with the real costing run; it can be told to fail.
class AssiSession : public RecordingSession {
public:
    // Makes each costing run throw before the real calculation starts.
    bool Werfen = false;
    int Laeufe = 0;
    void SummenBerechnen() override
    {
        // Counted before the throw, so Laeufe includes failed runs. A failed run doesn't reach
        // Danach.
        ++Laeufe;
        if (Werfen)
            throw Exception(S("Berechnung fehlgeschlagen"));
        TPlanSitzung::SummenBerechnen();
        if (Danach)
            Danach();
    }
    // Calls TPlanSitzung directly, past RecordingSession, so that the laboratory positions are
    // really worked out.
    void LaborPositionenBerechnen() override { TPlanSitzung::LaborPositionenBerechnen(); }
    // Runs after each costing run, on the rows it left.
    std::function<void()> Danach;
};

// The rows of a table in key order, every field, "|"-joined.
QStringList Zeilen(const QString& Datenbank, const QString& Tabelle, const QString& Filter = {})
{
    // A table object of its own leaves cursor, filter and index of the tables under test alone.
    TTable T;
    T.SetDatabaseName(Datenbank);
    T.SetTableName(Tabelle);
    T.SetIndexFieldNames(S("Counter"));
    T.Open();
    // An empty filter gives the whole table.
    if (!Filter.isEmpty()) {
        T.SetFilter(Filter);
        T.SetFiltered(true);
    }
    QStringList L;
    for (T.First(); !T.Eof(); T.Next()) {
        QStringList Z;
        for (int i = 0; i < T.FieldCount(); ++i)
            Z << T.Fields(i).AsString();
        L << Z.join(QLatin1Char('|'));
    }
    return L;
}

// Takes the keys from the first field of each joined row, so "1013|101|1" gives 1013. The rows
// come in Counter order, which makes the last entry the highest key; callers rely on that.
QList<int> Schluessel(const QString& Datenbank, const QString& Tabelle, const QString& Filter)
{
    QList<int> L;
    for (const QString& Z : Zeilen(Datenbank, Tabelle, Filter))
        L << Z.section(QLatin1Char('|'), 0, 0).toInt();
    return L;
}

// The catalogue and the work copies use the same table names, so the database decides which one is
// meant: laboratory lines come from "VozevaRaved", practice lines from "Daruze", and the work
// copies of both from "DuzozeZevu".
const QString Labor = S("GZSJumZeil.DB");
const QString Praxis = S("ZaGZSJumZeil.DB");

class PruefAssiTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    AssiSession* Z = nullptr;
    // Set by SetUp from the appended booking and written into each plan record by Satz, which ties
    // the records to that booking.
    int Buchung = 0;

    void SetUp() override
    {
        // The base class comes first, then the session, then the booking, because Buchungsfeld
        // writes through the session's own table.
        PlanSessionTest::SetUp();
        Z = &EigeneSitzungOeffnen<AssiSession>(H);
        H->tblBelege.Append();
        H->tblBelege.FieldByName(S("PatAnteil")).SetAsFloat(50);
        H->tblBelege.Post();
        Buchung = AppendBooking(S("Maier, Petra"), S("Krone"), 0, 2);
        Buchungsfeld("Labor", true);
        Buchungsfeld("Praxis", true);
        Buchungsfeld("KoTr", 1);
        Buchungsfeld("KoTrPraxis", 1);
        // Drops what the preparation itself recorded, so a test starts with an empty list.
        Calls.clear();
    }

    void TearDown() override
    {
        // A global pointer; it is cleared here so that no address of a window from this test
        // reaches the next one.
        dlgPruefAssi = nullptr;
        PlanSessionTest::TearDown();
    }

    void Buchungsfeld(const char* Feld, const QVariant& Wert)
    {
        // Changes the record on which tblBuchung stands, so the booking must be the current one.
        // Each value is posted at once and nothing is left in edit.
        Z->tblBuchung.Edit();
        Z->tblBuchung.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        Z->tblBuchung.Post();
    }

    // Adds one plan record for a tooth. KoTr picks the laboratory lines of the jumbo and
    // KoTrPraxis the practice lines, so a test can give them different bearers.
    void Satz(int Zahn, int Planung, int Jumbo, int Gruppe, int KoTr = 1, int KoTrPraxis = 1, int Ebene = 2)
    {
        Anhaengen(S("Daruze"), S("GZSPlanung.db"),
                  {{S("Buchung"), Buchung}, {S("PlanungNr"), Ebene}, {S("Zahn"), Zahn}, {S("Planung"), Planung},
                   {S("Jumbo"), Jumbo}, {S("Gruppe"), Gruppe}, {S("Anzahl"), 1}, {S("KoTr"), KoTr},
                   {S("KoTrPraxis"), KoTrPraxis}, {S("Teleskop"), 0}, {S("TeleskopPrivat"), 0},
                   {S("ZahnIndex"), 1}});
        // The record was appended past tblPlanung; without the refresh the open table might not
        // show it.
        Z->tblPlanung.Refresh();
    }

    // The main road's plan: a bridge 14-16 and a crown on 21.
    void Hauptweg()
    {
        // Jumbo 101 stands on three teeth in two quadrants, 14 and 16 in the first and 21 in the
        // second. The quantities 3, 2 and 1 expected further down rest on this.
        for (int Zahn : {14, 16, 21})
            Satz(Zahn, 10, 101, 0);
        Satz(15, 20, 201, 2);
    }

    static QString Filter(int Jumbo, int KoTr, int Teleskop = -1)
    {
        // Filter(101, 1, 0) gives "Jumbo=101 and KoTr=1 and Teleskop=0". The default -1 leaves the
        // telescope condition out and so takes the lines of both values.
        QString F = QStringLiteral("Jumbo=%1 and KoTr=%2").arg(Jumbo).arg(KoTr);
        if (Teleskop >= 0)
            F += QStringLiteral(" and Teleskop=%1").arg(Teleskop);
        return F;
    }

    // A catalogue line of jumbo 101 as a second telescope value's line.
    void TeleskopZeile(int Counter, const QString& Nummer)
    {
        JumboZeileAnhaengen(S("VozevaRaved"), Labor,
                            {{S("Counter"), Counter}, {S("Jumbo"), 101}, {S("KoTr"), 1}, {S("Liste"), 1},
                             {S("Nummer"), Nummer}, {S("Anzahl"), 1}, {S("Teleskop"), 1}},
                            {});
    }

    // Python's sqlite3 reads the catalogue's laboratory line file itself.
    QByteArray LaborDatei()
    {
        // The directory is searched for the name because QDir matches without regard to case,
        // while opening the file may need its exact spelling. Rows are compared rather than raw
        // bytes, so a mere change in the file's layout doesn't count as a change.
        const QStringList Dateien = QDir(DataDir()).entryList({S("GZSJUMZEIL.DB")}, QDir::Files);
        EXPECT_EQ(Dateien.size(), 1);
        return RunPython(S("import sqlite3, sys\n"
                           "con = sqlite3.connect(sys.argv[1])\n"
                           "for row in con.execute('SELECT * FROM data ORDER BY rowid'):\n"
                           "    print(row)\n"),
                         {QDir(DataDir()).filePath(Dateien.value(0))});
    }
};

// ---------------------------------------------------------------------------
// Work tables

TEST_F(PruefAssiTest, TheWorkTablesKeepTheCatalogueTablesFieldOrder)
{
    struct Fall {
        const TArbeitsTabelle& Arbeit;
        const char* Katalog;
        int Weniger;  // catalogue fields the work table leaves off at its end
    };
    // The jumbo work table is expected to end two fields early; both line tables must match in
    // full.
    const Fall Faelle[] = {{ArbeitsJumbos(), "GZSJUMBO.DB", 2},
                           {ArbeitsLaborZeilen(), "GZSJUMZEIL.DB", 0},
                           {ArbeitsPraxisZeilen(), "ZAGZSJUMZEIL.DB", 0}};
    // The plan has to stand before Oeffnen, which copies the jumbos the plan uses.
    Hauptweg();
    TPruefAssi A(*Z);
    A.Oeffnen();
    TDatabase& Tmp = *TSession::Default().FindDatabase(S("DuzozeZevu"));
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Katalog);
        const TableDefinition* K = FindTableDefinition(QLatin1String(F.Katalog));
        ASSERT_NE(K, nullptr);
        // Checked with ASSERT because the loop below uses the count to index both field lists.
        ASSERT_EQ(F.Arbeit.Felder.Count(), static_cast<int>(K->Fields.size()) - F.Weniger);
        const TTableDefinition Datei = Tmp.TableDefinition(F.Arbeit.Name);
        ASSERT_EQ(Datei.Fields.Count(), F.Arbeit.Felder.Count());
        // Compared by position and not by name: other tests compare whole joined rows of work and
        // catalogue tables, which works only while the fields stand in the same order.
        for (int i = 0; i < F.Arbeit.Felder.Count(); ++i) {
            const FieldDefinition& Soll = K->Fields[static_cast<size_t>(i)];
            EXPECT_EQ(Datei.Fields[i].Name, QString::fromUtf8(Soll.Name)) << i;
            EXPECT_EQ(Datei.Fields[i].DataType, Soll.DataType) << Soll.Name;
            EXPECT_EQ(Datei.Fields[i].Size, Soll.Size) << Soll.Name;
        }
    }
    const TTableDefinition Zeilen = Tmp.TableDefinition(S("GZSJumZeil.DB"));
    const int byKoTr = Zeilen.Indexes.IndexOf(S("byKoTr"));
    ASSERT_GE(byKoTr, 0);
    // Compared as one string, so the same fields in another order fail as well.
    EXPECT_EQ(Zeilen.Indexes[byKoTr].Fields, S("Jumbo;KoTr;Teleskop;FunAest;Kostentraeger;Liste;Nummer"));
    EXPECT_TRUE(Zeilen.Indexes[byKoTr].Options & ixCaseInsensitive);
}

TEST_F(PruefAssiTest, AJumboOfSeveralRecordsIsCopiedOnceWithTheFirstRecordsCostBearers)
{
    // 101 first stands on 14 with statutory bearers, then on 21 with private ones.
    Satz(14, 10, 101, 0, 1, 2);
    // The second record of 101 has the bearers the other way round, so lines picked by it instead
    // of the first record would show in the comparisons below.
    Satz(21, 10, 101, 0, 2, 1);
    Satz(15, 20, 201, 2, 2, 2);
    // The 3 occurs in no plan record. It shows that the jumbo's Kostentraeger comes from the
    // booking, while the lines are picked by the bearers of the plan records.
    Buchungsfeld("KoTr", 3);
    TPruefAssi A(*Z);
    A.Oeffnen();
    // Three plan records name two jumbos, 101 and 201, hence two work records and "[1:2]".
    EXPECT_EQ(Zeilen(S("DuzozeZevu"), S("GZSJumbo.DB")).size(), 2);
    A.tblJumbo.First();
    EXPECT_EQ(A.tblJumbo.FieldByName(S("Counter")).AsInteger(), 101);
    EXPECT_EQ(A.tblJumbo.FieldByName(S("Kostentraeger")).AsInteger(), 3);
    EXPECT_EQ(A.NavigatorText(), S("[1:2] Blättern"));

    const QStringList Leer;
    // The first record of 101 has KoTr 1 and KoTrPraxis 2, so its laboratory lines are those of
    // bearer 1 and its practice lines those of bearer 2.
    EXPECT_EQ(Zeilen(S("DuzozeZevu"), Labor, S("Jumbo=101")), Zeilen(S("VozevaRaved"), Labor, Filter(101, 1)));
    EXPECT_EQ(Zeilen(S("DuzozeZevu"), Praxis, S("Jumbo=101")), Zeilen(S("Daruze"), Praxis, Filter(101, 2)));
    EXPECT_EQ(Zeilen(S("DuzozeZevu"), Labor, S("Jumbo=201")), Zeilen(S("VozevaRaved"), Labor, Filter(201, 2)));
    // Two empty lists would be equal too, so the copy must also hold something.
    EXPECT_FALSE(Zeilen(S("DuzozeZevu"), Labor, S("Jumbo=101")).isEmpty());
}

// A jumbo made in the catalogue editor keeps an empty telescope flag; its
// lines are statutory lines (telescope 0) and the line grid shows them.
TEST_F(PruefAssiTest, AJumboWithoutTelescopeFlagShowsItsLines)
{
    {
        // The block closes this table before the assistant opens. FindKey looks in the index
        // chosen here, so Counter has to be set first.
        TTable J;
        J.SetDatabaseName(S("VozevaRaved"));
        J.SetTableName(S("GZSJumbo.DB"));
        J.SetIndexFieldNames(S("Counter"));
        J.Open();
        ASSERT_TRUE(J.FindKey({101}));
        J.Edit();
        J.FieldByName(S("TeleskopFlag")).Clear();
        J.Post();
    }
    Hauptweg();
    TdlgPruefAssi F(*Z);
    F.show();
    TPruefAssi& A = F.Logik();
    ASSERT_TRUE(A.tblJumbo.Locate(S("Counter"), 101, {}));
    EXPECT_EQ(A.tblJumbo.FieldByName(S("TeleskopFlag")).AsInteger(), 0);
    // The value alone doesn't tell a stored 0 from an empty field, and the stored 0 is what
    // matters here.
    EXPECT_FALSE(A.tblJumbo.FieldByName(S("TeleskopFlag")).IsNull());
    EXPECT_GT(F.grdZeilen->model()->rowCount(), 0);
    EXPECT_TRUE(A.Zeilen().Locate(S("Counter"), 1013, {}));
}

TEST_F(PruefAssiTest, ANewWorkLineTakesTheJumbosTeethAndTheNextKeyOfItsMode)
{
    Hauptweg();
    TPruefAssi A(*Z);
    A.Oeffnen();
    const int Naechste = A.NaechsteLaborZeile;
    // The next key is one above the highest in the catalogue, taken when the assistant opens.
    EXPECT_EQ(Naechste, Schluessel(S("VozevaRaved"), Labor, {}).last() + 1);
    A.tblJumbo.Edit();
    // Sets exactly teeth 14 and 21 and clears the others, so the checks for tooth 14 set and tooth
    // 15 unset don't depend on the catalogue's data.
    for (int Zahn : KatalogZaehne())
        A.tblJumbo.FieldByName(QStringLiteral("Zahn%1").arg(Zahn)).SetAsBoolean(Zahn == 14 || Zahn == 21);
    // Posted before the line is appended, since the new line takes its teeth from the jumbo's
    // record.
    A.tblJumbo.Post();
    A.LetzteListe = 5;
    TTable& W = A.Zeilen();
    W.Append();
    // No list holds this number, so the line keeps the last list.
    A.NummerEingegeben(S("9999"));
    EXPECT_EQ(W.FieldByName(S("Counter")).AsInteger(), Naechste);
    EXPECT_EQ(W.FieldByName(S("Jumbo")).AsInteger(), 101);
    EXPECT_EQ(W.FieldByName(S("KoTr")).AsInteger(), 1);
    EXPECT_EQ(W.FieldByName(S("Liste")).AsInteger(), 5);
    EXPECT_EQ(W.FieldByName(S("Anzahl")).AsFloat(), 1);
    EXPECT_EQ(W.FieldByName(S("NotFlag")).AsInteger(), 0);
    EXPECT_TRUE(W.FieldByName(S("Zahn14")).AsBoolean());
    EXPECT_FALSE(W.FieldByName(S("Zahn15")).AsBoolean());
    // "FZ": teeth 1-5 above, 1-4 below; "SZ" the others.
    A.ZaehneSetzen(TZahnAuswahl::Front);
    // The pairs sit on both sides of each border: 15 is still front and 16 is not, 44 is still
    // front and 45 is not.
    for (auto [Zahn, An] : {std::pair{15, true}, {16, false}, {44, true}, {45, false}})
        EXPECT_EQ(W.FieldByName(QStringLiteral("Zahn%1").arg(Zahn)).AsBoolean(), An) << Zahn;
    A.ZaehneSetzen(TZahnAuswahl::Seite);
    // The same teeth now have the opposite values, so the second choice replaces the first instead
    // of adding to it.
    for (auto [Zahn, An] : {std::pair{15, false}, {16, true}, {44, false}, {45, true}})
        EXPECT_EQ(W.FieldByName(QStringLiteral("Zahn%1").arg(Zahn)).AsBoolean(), An) << Zahn;
    W.Post();
    // The counter has moved on by one, which leaves a free key for a further new line.
    EXPECT_EQ(A.NaechsteLaborZeile, Naechste + 1);
    EXPECT_EQ(W.FieldByName(S("Bezeichnung")).AsString(), S("Leistung nicht gefunden!"));
}

TEST_F(PruefAssiTest, TheFactorColumnShowsTheLinesFactorOrTheParametersPointValue)
{
    Hauptweg();
    // The two point values and the line's own factor, 2.3, all differ, so the text shows which
    // source was used. With a factor of 0, Kostentraeger 0 and 1 take Punktwert and 2 takes
    // PunktwertPrivat.
    SetParam(H->tblParam, "Punktwert", 0.8123);
    SetParam(H->tblParam, "PunktwertPrivat", 1.125);
    TPruefAssi A(*Z);
    A.Oeffnen();
    A.ModusSetzen(true);
    struct Fall {
        const char* Name;
        double Faktor;
        int Kostentraeger;
        const char* Text;
    };
    const Fall Faelle[] = {{"statutory, zero", 0, 0, "0,8123"},
                           {"second statutory, zero", 0, 1, "0,8123"},
                           {"private, zero", 0, 2, "1,1250"},
                           {"own factor", 2.3, 2, "2,3000"}};
    // Asked for after ModusSetzen, because Zeilen() gives the table of the current mode.
    TTable& W = A.Zeilen();
    W.Append();
    // All cases overwrite the same pending line. It isn't posted, and the Cancel at the end drops
    // it.
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        W.FieldByName(S("Faktor")).SetAsFloat(F.Faktor);
        W.FieldByName(S("Kostentraeger")).SetAsInteger(F.Kostentraeger);
        EXPECT_EQ(A.FaktorText(), QLatin1String(F.Text));
    }
    W.Cancel();
}

// ---------------------------------------------------------------------------
// The window and the costing

// The footers of the page "&Praxis" sum each value column of the practice
// lines under its own column.
TEST_F(PruefAssiTest, ThePracticePagesFootersSumEachValueColumnUnderItself)
{
    Hauptweg();
    int Zeilen = 0;
    // Gives each practice line the values 1, 10 and 100 after each run, so a sum shows which
    // column it came from: four lines would give 4.00, 40.00 and 400.00, and 444.00 in all. Zeilen
    // starts again at 0 because the costing runs more than once and the footers show the last run.
    Z->Danach = [this, &Zeilen] {
        TTempTable& P = Z->tblTZaPos;
        Zeilen = 0;
        for (P.First(); !P.Eof(); P.Next(), ++Zeilen) {
            P.Edit();
            P.FieldByName(S("WertKasse")).SetAsFloat(1);
            P.FieldByName(S("WertPrivat")).SetAsFloat(10);
            P.FieldByName(S("WertAbzug")).SetAsFloat(100);
            P.Post();
        }
    };
    TdlgPruefAssi F(*Z);
    F.show();
    // A real click on the tab, so that the page change does what it does for the user.
    QTest::mouseClick(F.PageControl1->tabBar(), Qt::LeftButton, {},
                      F.PageControl1->tabBar()->tabRect(F.PageControl1->indexOf(F.tshPraxis)).center());
    ASSERT_EQ(F.PageControl1->currentWidget(), F.tshPraxis);
    ASSERT_GT(Zeilen, 0) << "the main road gives practice lines";
    const auto Fuss = [&F](const char* Feld) {
        const auto& Spalten = F.grdPraxis->Model().Columns();
        for (size_t i = 0; i < Spalten.size(); ++i)
            if (Spalten[i].FieldName == QLatin1String(Feld))
                return F.grdPraxis->Model().FooterText(static_cast<int>(i));
        // No footer reads "?", so a missing column fails the comparison instead of passing
        // unnoticed.
        return QStringLiteral("?");
    };
    const auto Summe = [](double Wert) { return FormatFloat(QStringLiteral("#,##0.00"), Wert); };
    EXPECT_EQ(Fuss("WertKasse"), Summe(Zeilen * 1.0));
    EXPECT_EQ(Fuss("WertPrivat"), Summe(Zeilen * 10.0));
    EXPECT_EQ(Fuss("WertAbzug"), Summe(Zeilen * 100.0));
    // "Betrag" sums the three, "Gesamt" names the row under "Menge".
    EXPECT_EQ(Fuss("Gesamt"), Summe(Zeilen * 111.0));
    EXPECT_EQ(Fuss("Menge"), S("Gesamt"));
    // The hook refers to a local variable of this test and must not outlive it.
    Z->Danach = nullptr;
}

TEST_F(PruefAssiTest, ARecalculationShowsAChangedWorkLineWhileTheCatalogueFileStaysAsItWas)
{
    Hauptweg();
    // Read before the window exists and compared after it has gone.
    const QByteArray Vorher = LaborDatei();
    ASSERT_FALSE(Vorher.isEmpty());
    // Gives the quantity of the first position with this number, or -1 if there is none, so a
    // missing position can't be taken for a quantity of 0. It moves the cursor of tblTPos.
    auto Menge = [this](const char* Nummer) {
        TTable& P = Z->tblTPos;
        for (P.First(); !P.Eof(); P.Next())
            if (P.FieldByName(S("Nummer")).AsString() == QLatin1String(Nummer))
                return P.FieldByName(S("Menge")).AsFloat();
        return -1.0;
    };
    {
        // The block ends the window's life before the checks below, which look at the state it
        // leaves behind.
        TdlgPruefAssi F(*Z);
        EXPECT_EQ(dlgPruefAssi, &F);
        F.show();  // showing presses "Neu &berechnen"
        EXPECT_EQ(Z->Laeufe, 1);
        // Vollkrone Metall: line 1013 of jumbo 101, per tooth: 14, 16, 21.
        EXPECT_EQ(Menge("1022"), 3);
        TPruefAssi& A = F.Logik();
        ASSERT_TRUE(A.tblLaborZeilen.Locate(S("Counter"), 1013, {}));
        // The line is left in edit on purpose: the page change has to take the pending value into
        // the costing. Two per tooth on three teeth give 6.
        A.tblLaborZeilen.Edit();
        A.tblLaborZeilen.FieldByName(S("Anzahl")).SetAsFloat(2);
        F.PageControl1->setCurrentWidget(F.tshLabor);  // a page change recalculates
        EXPECT_EQ(Z->Laeufe, 2);
        EXPECT_EQ(Menge("1022"), 6);
        EXPECT_FALSE(F.btnLabor->isVisible());
        // The footer's net sum is the voucher lines' rounded products.
        double Netto = 0;
        // Each product is rounded before it is added. Rounding just the total can differ by cents:
        // three products of 0.334 give 0.99 line by line but 1.00 when summed first.
        for (frmMain->tblBTZeilen.First(); !frmMain->tblBTZeilen.Eof(); frmMain->tblBTZeilen.Next())
            Netto += RoundMoney(frmMain->tblBTZeilen.FieldByName(S("Preis")).AsFloat()
                                * frmMain->tblBTZeilen.FieldByName(S("Menge")).AsFloat());
        EXPECT_GT(Netto, 0);
        EXPECT_DOUBLE_EQ(A.LaborNettosumme(), Netto);
        // The side panel shows the plan sums with two decimals and thousands separators.
        const double Labor = Z->TtblSummen.FieldByName(S("LaborGesamt")).AsFloat();
        EXPECT_GT(Labor, 0);
        EXPECT_EQ(F.lblSumme[2]->text(), FormatFloat(S("#,##0.00"), Labor));
        // The picture goes into the working directory, not into the test's data folder, so it is
        // still there after the run.
        const QString Ordner = QDir::current().filePath(S("catalogue_screens"));
        QDir().mkpath(Ordner);
        EXPECT_TRUE(F.grab().save(Ordner + S("/pruefassi_labor.png")));
    }
    EXPECT_EQ(dlgPruefAssi, nullptr);
    EXPECT_EQ(LaborDatei(), Vorher);
    // Without the assistant the catalogue's line counts again.
    Z->TPlanSitzung::LaborPositionenBerechnen();
    EXPECT_EQ(Menge("1022"), 3);
}

// "Berech.", "Max. je" and "Privat" are chosen under the grid, as in the
// catalogue editor; a recalculation counts with the chosen value.
TEST_F(PruefAssiTest, TheLineEditorChoosesBerechMaxJeAndPrivatOfTheWorkLine)
{
    struct Fall {
        const char* Name;
        // A pointer to member, because each case opens a window of its own: the table can name the
        // combo box but can't hold one.
        TDBWertCombo* TdlgPruefAssi::*Wahl;
        int Schritte;  // Down presses from the first entry
        const char* Feld;
        int Wert;
        const char* Text;
        double Menge;  // of service 1022 after recalculating; < 0: not looked at
    };
    // Line 1013 of jumbo 101 counts per tooth on 14, 16 and 21.
    const Fall Faelle[] = {
        {"per quadrant", &TdlgPruefAssi::cbBerech, 2, "JeZKQAM", 2, "Quadrant", 2},
        {"per work", &TdlgPruefAssi::cbBerech, 3, "JeZKQAM", 3, "Arbeit", 1},
        {"maximum per jaw", &TdlgPruefAssi::cbMaxMengeAuf, 2, "MaxMengeAuf", 2, "Kiefer", -1},
        {"private price list", &TdlgPruefAssi::cbPrivat, 2, "Kostentraeger", 2, "Privat 1", -1},
    };
    Hauptweg();
    auto Menge = [this](const char* Nummer) {
        TTable& P = Z->tblTPos;
        for (P.First(); !P.Eof(); P.Next())
            if (P.FieldByName(S("Nummer")).AsString() == QLatin1String(Nummer))
                return P.FieldByName(S("Menge")).AsFloat();
        return -1.0;
    };
    // A new window for each case makes fresh work copies, so the choice made in one case doesn't
    // reach the next.
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        TdlgPruefAssi F(*Z);
        F.show();
        TPruefAssi& A = F.Logik();
        ASSERT_TRUE(A.tblLaborZeilen.Locate(S("Counter"), 1013, {}));
        // The box has to start at value 0, its first entry; only then do two presses of Down lead
        // to value 2.
        ASSERT_EQ(A.tblLaborZeilen.FieldByName(S(C.Feld)).AsInteger(), 0);
        // Applies the case's member pointer to this window.
        TDBWertCombo* Wahl = F.*C.Wahl;
        EXPECT_TRUE(Wahl->isEnabled());
        for (int i = 0; i < C.Schritte; ++i)
            QTest::keyClick(Wahl, Qt::Key_Down);
        EXPECT_EQ(A.tblLaborZeilen.FieldByName(S(C.Feld)).AsInteger(), C.Wert);
        EXPECT_EQ(A.tblLaborZeilen.FieldByName(S(C.Feld)).DisplayText(), S(C.Text));
        // The choice has changed only the work line so far; the quantity is looked at after the
        // costing has run again.
        F.btnNeuBerechnen->click();
        if (C.Menge >= 0) {
            EXPECT_EQ(Menge("1022"), C.Menge);
        }
    }
}

// A number typed into the line grid's "Nummer" cell and committed with
// Enter, or left in the open cell.
static void NummerInDieZelle(TdlgPruefAssi& F, const QString& Nummer, bool Enter = true)
{
    // Each entry of Selected() is a tab-separated text that begins with the field name, such as
    // "Bezeichnung", a tab and 37. Its position in the list is the column's position in the grid.
    int Spalte = -1;
    for (int i = 0; i < F.grdZeilen->Selected().size(); ++i)
        if (F.grdZeilen->Selected().at(i).section(QLatin1Char('\t'), 0, 0) == S("Nummer"))
            Spalte = i;
    // An ASSERT in a helper leaves just the helper; the calling test goes on after it.
    ASSERT_GE(Spalte, 0);
    // Keeps the row and changes the column alone, so the number goes into the line that is current
    // in the table.
    F.grdZeilen->setCurrentIndex(F.grdZeilen->model()->index(F.grdZeilen->Model().CurrentRow(), Spalte));
    QTest::keyClick(F.grdZeilen, Qt::Key_F2);
    // F2 opens an editor inside the cell and moves the focus to it. If the focus is still on the
    // grid, no editor was opened and the typed keys would go astray.
    QWidget* Editor = QApplication::focusWidget();
    ASSERT_NE(Editor, F.grdZeilen);
    QTest::keyClicks(Editor, Nummer);
    // Without Enter the text stands in the open editor and hasn't been committed, which is the
    // state the F4 test needs.
    if (Enter)
        QTest::keyClick(Editor, Qt::Key_Return);
}

// "Nein" to taking the changed jumbos over dropped them but left the row
// typed into in edit, and the window then asked "Sollen die Änderungen noch
// gespeichert werden ?" as well.
TEST_F(PruefAssiTest, NoToTakingTheChangesOverClosesWithoutASecondQuestionAndWritesNothing)
{
    Hauptweg();
    const QStringList Vorher = Zeilen(S("VozevaRaved"), Labor, Filter(101, 1));
    TdlgPruefAssi F(*Z);
    F.show();
    // The keys below go to the focused widget, so the window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
    ASSERT_TRUE(F.Logik().tblLaborZeilen.Locate(S("Counter"), 1013, {}));
    int Spalte = -1;
    for (int i = 0; i < F.grdZeilen->Selected().size(); ++i)
        if (F.grdZeilen->Selected().at(i).section(QLatin1Char('\t'), 0, 0) == S("Anzahl"))
            Spalte = i;
    ASSERT_GE(Spalte, 0);
    F.grdZeilen->setFocus();
    F.grdZeilen->setCurrentIndex(F.grdZeilen->model()->index(F.grdZeilen->Model().CurrentRow(), Spalte));
    QTest::keyClick(F.grdZeilen, Qt::Key_F2);
    QWidget* Editor = QApplication::focusWidget();
    ASSERT_NE(Editor, F.grdZeilen);
    // Selects the present value, so the 4 replaces it instead of being added to its digits.
    QTest::keyClick(Editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Editor, S("4"));
    QTest::keyClick(Editor, Qt::Key_Return);
    // Enter commits the cell but not the row. The pending edit is what could raise a second
    // question on closing, so the test makes sure it is there.
    ASSERT_EQ(F.Logik().tblLaborZeilen.State(), dsEdit);

    // The answer is laid down before the click, because the question comes up while the click is
    // being handled.
    ExpectQuestion(S("No"), S("Bearbeitung des Jumbo-Prüf-Assistenten abbrechen."));
    QTest::mouseClick(F.btnAbbrechen, Qt::LeftButton);
    // Exactly one text: the cancel question and nothing after it.
    EXPECT_EQ(MsgTexts().size(), 1) << MsgTexts().join(S(" | ")).toStdString();
    EXPECT_EQ(F.ModalResult(), 2);
    EXPECT_FALSE(F.isVisible());
    EXPECT_EQ(Zeilen(S("VozevaRaved"), Labor, Filter(101, 1)), Vorher);
}

// The assistant shown as the active window with a new line begun in its
// grid, the last search's list set to Liste.
static TTable& NeueZeileUnterListe(TdlgPruefAssi& F, int Liste)
{
    // Shown, activated and given its events first, so that the focus and the Insert key reach the
    // grid.
    F.show();
    F.activateWindow();
    QApplication::setActiveWindow(&F);
    QApplication::processEvents();
    // Set before the line is begun; a number typed afterwards falls back on this list.
    F.Logik().LetzteListe = Liste;
    F.grdZeilen->setFocus();
    QTest::keyClick(F.grdZeilen, Qt::Key_Insert);
    return F.Logik().Zeilen();
}

// A number typed for a new line, in the grid's cell or in the edit below it,
// gives the line the last list, the split group "Kasse" and the kind
// "Obligat.": without them the line would cost nothing.
TEST_F(PruefAssiTest, ANumberTypedForANewLineInTheCellOrTheEditGivesItListGroupAndKind)
{
    Hauptweg();
    // Both ways of entering the number must give the same line, so they share the checks.
    for (bool Zelle : {true, false}) {
        SCOPED_TRACE(Zelle ? "grid cell" : "number edit");
        TdlgPruefAssi F(*Z);
        TTable& W = NeueZeileUnterListe(F, 1);
        ASSERT_EQ(W.State(), dsInsert);
        if (Zelle) {
            NummerInDieZelle(F, S("0052"));
        } else {
            F.edNummer->setFocus();
            QTest::keyClicks(F.edNummer, S("0052"));
            // Leaving the edit with Tab is what hands the number over.
            QTest::keyClick(F.edNummer, Qt::Key_Tab);
        }
        EXPECT_EQ(W.FieldByName(S("Nummer")).AsString(), S("0052"));
        EXPECT_EQ(W.FieldByName(S("Liste")).AsInteger(), 1);
        for (const char* Feld : {"Kostentraeger", "FunAest"}) {
            // The value 0 isn't enough, as the field must really have been filled; an empty one
            // would leave the line without group or kind.
            EXPECT_FALSE(W.FieldByName(S(Feld)).IsNull()) << Feld;
            EXPECT_EQ(W.FieldByName(S(Feld)).AsInteger(), 0) << Feld;
        }
        W.Cancel();
    }
}

// The list 0 the plan screen hands over holds no laboratory service: a number
// typed for a new line takes the list that holds it, so the line is named and
// priced instead of "1022 Leistung nicht gefunden 0,00".
TEST_F(PruefAssiTest, ANumberTypedUnderTheEmptyListZeroFindsItsService)
{
    Hauptweg();
    TdlgPruefAssi F(*Z);
    // List 0 is the case under test: the line has to end up in list 1, where the number 1022 is
    // found.
    TTable& W = NeueZeileUnterListe(F, 0);
    ASSERT_EQ(W.State(), dsInsert);
    NummerInDieZelle(F, S("1022"));
    EXPECT_EQ(W.FieldByName(S("Liste")).AsInteger(), 1);
    EXPECT_EQ(W.FieldByName(S("Bezeichnung")).AsString().trimmed(), S("Vollkrone Metall"));
    W.Cancel();
}

TEST_F(PruefAssiTest, ThePointerIsClearedWhenTheWindowGoesAlsoAfterARecalculationRaised)
{
    Hauptweg();
    // Set before the window is shown, since showing it already runs the costing.
    Z->Werfen = true;
    {
        TdlgPruefAssi F(*Z);
        F.show();
        EXPECT_EQ(dlgPruefAssi, &F);
        // The exception ends as a message to the user and doesn't leave show(), so the window
        // still stands and is closed in the normal way at the end of the block.
        EXPECT_TRUE(MsgTexts().join(QLatin1Char('\n')).contains(S("Berechnung fehlgeschlagen")));
    }
    EXPECT_EQ(dlgPruefAssi, nullptr);
}

TEST_F(PruefAssiTest, ThePlanScreensFactoryMakesTheWindowByItsClassName)
{
    Hauptweg();
    TDialogFabrik Fabrik;
    // The factory makes windows by name, so the class has to be registered before Erzeugen is
    // called.
    PruefAssiRegistrieren(Fabrik, *Z, nullptr);
    ASSERT_TRUE(Fabrik.Registriert(S("TdlgPruefAssi")));
    auto Dialog = Fabrik.Erzeugen(S("TdlgPruefAssi"));
    ASSERT_NE(DialogFenster<TdlgPruefAssi>(*Dialog), nullptr);
    EXPECT_EQ(dlgPruefAssi, Dialog->Widget());
    // The returned object owns the window: releasing it destroys the window, and that must clear
    // the global pointer.
    Dialog.reset();
    EXPECT_EQ(dlgPruefAssi, nullptr);
}

TEST_F(PruefAssiTest, EnterAndCtrlDownWalkTheControlsAndF4IsSwallowed)
{
    Hauptweg();
    TdlgPruefAssi F(*Z);
    F.show();
    F.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
    for (auto [Taste, Mod] : {std::pair{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Down, Qt::ControlModifier}}) {
        // The focus is put back for each key, since the first one has already moved it on.
        F.edNummer->setFocus();
        QTest::keyClick(F.edNummer, Taste, Mod);
        EXPECT_NE(QApplication::focusWidget(), F.edNummer) << Taste;
    }
    F.cbNotFlag->setFocus();
    // F4 opens the list of a Qt combo box by default; here the window has to catch the key first,
    // so the list stays closed.
    QTest::keyClick(F.cbNotFlag, Qt::Key_F4);
    EXPECT_FALSE(F.cbNotFlag->view()->isVisible());
}

TEST_F(PruefAssiTest, TheModeSwitchesBearersArticlesAndColumnsAndClosingGivesThemBack)
{
    Hauptweg();
    // The practice bearer differs from the laboratory's 1, so the jumbos' Kostentraeger shows
    // which mode is in force.
    Buchungsfeld("KoTrPraxis", 2);
    {
        TdlgPruefAssi F(*Z);
        TPruefAssi& A = F.Logik();
        EXPECT_EQ(F.cbFunAest->count(), 7);
        F.btnPraxis->click();
        EXPECT_TRUE(A.PraxisModus);
        // The practice offers 11 kinds against 7 for the laboratory, so index 10 in the next check
        // is the last entry.
        EXPECT_EQ(F.cbFunAest->count(), 11);
        EXPECT_EQ(F.cbFunAest->itemText(10), S("Nicht Abd. gesund"));
        EXPECT_EQ(A.dsZeilen.DataSet(), &A.tblPraxisZeilen);
        EXPECT_EQ(A.tblArtikel.TableName(), S("ZaArtikel.db"));
        // This table is shared with the rest of the program. Changing it here obliges the window
        // to put it back when it closes, which the end of the test checks.
        EXPECT_EQ(GzsDB->tblArtikel.TableName(), S("ZaArtikel.db"));
        // The switch has to reach each jumbo, not just the current one.
        for (A.tblJumbo.First(); !A.tblJumbo.Eof(); A.tblJumbo.Next())
            EXPECT_EQ(A.tblJumbo.FieldByName(S("Kostentraeger")).AsInteger(), 2);
        EXPECT_TRUE(F.grdZeilen->Selected().last().startsWith(S("Faktor")));
        // The description is narrower here, 28 instead of 37, while the practice mode shows the
        // "Faktor" column as well.
        EXPECT_TRUE(F.grdZeilen->Selected().at(1).startsWith(S("Bezeichnung\t28")));
        F.PageControl1->setCurrentWidget(F.tshPraxis);
        // The page narrows the session's own position table to level 2 and gives it another index;
        // both have to be undone on closing.
        EXPECT_EQ(Z->tblTZaPos.Filter(), S("PlanungNr=2"));
        EXPECT_TRUE(Z->tblTZaPos.Filtered());
        EXPECT_EQ(Z->tblTZaPos.IndexFieldNames(), S("PlanungNr;Sort;Kenner;Liste;Nummer;KoTr;Manuell;Abdingung;Counter"));
        F.btnLabor->click();  // hidden off the page "&Jumbo", still a button
        EXPECT_FALSE(A.PraxisModus);
        EXPECT_EQ(A.tblJumbo.FieldByName(S("Kostentraeger")).AsInteger(), 1);
        EXPECT_TRUE(F.grdZeilen->Selected().at(1).startsWith(S("Bezeichnung\t37")));
        // Leaves in practice mode on purpose, so that closing has something to give back.
        F.btnPraxis->click();
    }
    // The window is gone: the filter is off, the index is the one from before, and the article
    // table is again the laboratory's.
    EXPECT_FALSE(Z->tblTZaPos.Filtered());
    EXPECT_EQ(Z->tblTZaPos.IndexFieldNames(), S("PlanungNr;Liste;Nummer;KoTr;Manuell;Abdingung;Counter"));
    EXPECT_EQ(GzsDB->tblArtikel.TableName(), S("Artikel.db"));
    EXPECT_EQ(GzsDB->tblArtikel.DatabaseName(), S("VozevaRaved"));
}

// The line grid shows every column whole in both modes, so "Privat" and the
// practice "Faktor" are read without scrolling the grid sideways.
TEST_F(PruefAssiTest, TheLineGridShowsEveryColumnWithinThePageInBothModes)
{
    Hauptweg();
    TdlgPruefAssi F(*Z);
    F.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
    for (QPushButton* Modus : {F.btnLabor, F.btnPraxis}) {
        SCOPED_TRACE(Modus->text().toStdString());
        QTest::mouseClick(Modus, Qt::LeftButton);
        // Lets the layout settle after the change of mode, before widths are measured.
        QApplication::processEvents();
        TDBGrid& G = *F.grdZeilen;
        // The length of the header is the sum of all column widths, so it can be compared directly
        // with the visible width.
        const int Spalten = G.horizontalHeader()->length();
        EXPECT_LE(Spalten, G.viewport()->width());
        EXPECT_EQ(G.horizontalScrollBar()->maximum(), 0);
        // A grid wider than its page would be cut off at the edge even though it has nothing to
        // scroll.
        EXPECT_LE(G.geometry().right(), F.tshJumbo->width());
    }
}

TEST_F(PruefAssiTest, TheCancelQuestionDecidesWhetherTheWindowClosesAndWrites)
{
    struct Fall {
        const char* Name;
        QStringList Antworten;
        int Ergebnis;
        bool Geschrieben;
    };
    // The result 0 means the window stays open and 2 that it closed as cancelled. "Abort" and "No"
    // end the matter at the first question; "Yes" leads on to the second, which decides about
    // writing. The writing case stands last because it changes the catalogue.
    const Fall Faelle[] = {{"Abort stays", {S("Abort")}, 0, false},
                           {"No closes without writing", {S("No")}, 2, false},
                           {"Yes, then No to the save question, closes", {S("Yes"), S("No")}, 2, false},
                           {"Yes, then Abort stays", {S("Yes"), S("Abort")}, 0, false},
                           {"Yes and Yes writes and closes", {S("Yes"), S("Yes")}, 2, true}};
    Hauptweg();
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        // Read anew for each case, so that each is compared with the state it started from.
        const QStringList Vorher = Zeilen(S("VozevaRaved"), Labor, Filter(101, 1));
        TdlgPruefAssi F(*Z);
        TPruefAssi& A = F.Logik();
        ASSERT_TRUE(A.tblLaborZeilen.Locate(S("Counter"), 1013, {}));
        A.tblLaborZeilen.Edit();
        A.tblLaborZeilen.FieldByName(S("Anzahl")).SetAsFloat(4);
        A.tblLaborZeilen.Post();
        ExpectQuestion(C.Antworten.at(0), S("Bearbeitung des Jumbo-Prüf-Assistenten abbrechen."));
        // Laid down just for the cases that get that far. The text is matched as the program
        // spells it, "wiklich" included.
        if (C.Antworten.size() > 1)
            ExpectQuestion(C.Antworten.at(1), S("Möchten Sie die Änderungen wiklich speichern?"));
        F.btnAbbrechen->click();
        EXPECT_EQ(F.ModalResult(), C.Ergebnis);
        const QStringList Nachher = Zeilen(S("VozevaRaved"), Labor, Filter(101, 1));
        // Compares whole rows, keys included, so any change to these lines counts as written.
        EXPECT_EQ(Nachher != Vorher, C.Geschrieben);
        // The written line is the changed one (the last row writes; its key changes).
        if (C.Geschrieben) {
            EXPECT_EQ(Zeilen(S("VozevaRaved"), Labor, Filter(101, 1) + S(" and Anzahl=4")).size(), 1);
        }
    }
}

// Before, Esc and the close box closed the assistant and dropped a changed
// line without a word. Now they ask as "Abbrechen" does.
TEST_F(PruefAssiTest, EscAndTheCloseBoxAskAsAbbrechenDoes)
{
    Hauptweg();
    // Neither way of closing may change these lines, so one reading serves for both.
    const QStringList Vorher = Zeilen(S("VozevaRaved"), Labor, Filter(101, 1));
    // Each lambda has a type of its own; std::function lets them stand in one table.
    const std::pair<const char*, std::function<void(TdlgPruefAssi&)>> Wege[] = {
        {"Esc", [](TdlgPruefAssi& F) { QTest::keyClick(&F, Qt::Key_Escape); }},
        {"close box", [](TdlgPruefAssi& F) { F.close(); }},
    };
    for (const auto& [Weg, Schliessen] : Wege) {
        SCOPED_TRACE(Weg);
        TdlgPruefAssi F(*Z);
        F.show();
        TPruefAssi& A = F.Logik();
        ASSERT_TRUE(A.tblLaborZeilen.Locate(S("Counter"), 1013, {}));
        A.tblLaborZeilen.Edit();
        A.tblLaborZeilen.FieldByName(S("Anzahl")).SetAsFloat(4);
        A.tblLaborZeilen.Post();
        // The same window is asked twice. "Abort" must keep it open with the changed line intact,
        // and only then does "No" close it and drop the change.
        ExpectQuestion(S("Abort"), S("Bearbeitung des Jumbo-Prüf-Assistenten abbrechen."));
        Schliessen(F);
        EXPECT_TRUE(F.isVisible());
        // Looks the line up again, since the refused closing may have moved the cursor.
        ASSERT_TRUE(A.tblLaborZeilen.Locate(S("Counter"), 1013, {}));
        EXPECT_EQ(A.tblLaborZeilen.FieldByName(S("Anzahl")).AsFloat(), 4);
        ExpectQuestion(S("No"), S("Bearbeitung des Jumbo-Prüf-Assistenten abbrechen."));
        Schliessen(F);
        EXPECT_FALSE(F.isVisible());
        EXPECT_EQ(Zeilen(S("VozevaRaved"), Labor, Filter(101, 1)), Vorher);
    }
}

// The plan screen's command, the assistant recalculating with a changed work
// line, then left with "Abbrechen" and "Nein" or with Esc and "Nein": the
// positions, voucher lines and sums the screen shows came from work lines
// that are gone, so "Summe" is marked due. It used to show them as current.
TEST_F(PruefAssiTest, LeavingTheAssistantWithoutTakingOverMarksThePlanSumsDue)
{
    Hauptweg();
    // The plan screen's command gets the window from this factory, so it has to be registered
    // before the command runs.
    PruefAssiRegistrieren(Z->Dialoge, *Z, nullptr);
    const std::pair<const char*, std::function<void(TdlgPruefAssi&)>> Wege[] = {
        {"Abbrechen", [](TdlgPruefAssi& F) { QTest::mouseClick(F.btnAbbrechen, Qt::LeftButton); }},
        {"Esc", [](TdlgPruefAssi& F) { QTest::keyClick(&F, Qt::Key_Escape); }},
    };
    for (const auto& [Weg, Verlassen] : Wege) {
        SCOPED_TRACE(Weg);
        // Both marks are cleared for each way, because the first pass has already set them.
        Z->SummenVeraltet = false;
        Z->Anzeige.btnSumme.RoteSchrift = false;
        bool Gezeigt = false;
        QTimer Uhr;
        // The command returns only after the window has closed, so the window has to be worked
        // from a timer that fires while the command is running.
        QObject::connect(&Uhr, &QTimer::timeout, [&] {
            auto* F = dynamic_cast<TdlgPruefAssi*>(dlgPruefAssi);
            // The timer fires every 10 ms, so early ticks find no visible window yet. Gezeigt is
            // set before the window is worked, which keeps a tick during the question from doing
            // it all a second time.
            if (!F || !F->isVisible() || Gezeigt)
                return;
            Gezeigt = true;
            TPruefAssi& A = F->Logik();
            ASSERT_TRUE(A.tblLaborZeilen.Locate(S("Counter"), 1013, {}));
            A.tblLaborZeilen.Edit();
            A.tblLaborZeilen.FieldByName(S("Anzahl")).SetAsFloat(4);
            A.tblLaborZeilen.Post();
            ExpectQuestion(S("No"), S("Bearbeitung des Jumbo-Prüf-Assistenten abbrechen."));
            Verlassen(*F);
        });
        Uhr.start(10);
        Z->cmPruefAssiClick();
        Uhr.stop();
        EXPECT_TRUE(Gezeigt);
        // No answer may be left over; otherwise the question was not asked and the window closed
        // in some other way.
        EXPECT_EQ(TestResponder().Remaining(), QStringList());
        EXPECT_TRUE(Z->SummenVeraltet);
        EXPECT_TRUE(Z->Anzeige.btnSumme.RoteSchrift);
    }
}

TEST_F(PruefAssiTest, AcceptSavesAfterTheWarningAndClosesWithOne)
{
    Hauptweg();
    TdlgPruefAssi F(*Z);
    // Starts from the practice lines, so that the return to the laboratory lines after saving can
    // be seen.
    F.btnPraxis->click();
    ExpectQuestion(S("Yes"), S("Achtung!\rDie in der Planung benutzten Jumbos werden mit Ihren Änderungen überschrieben!"));
    F.btnUebernehmen->click();
    ExpectBeep(TBeepKind::Warning);
    // Taking over closes with 1, where cancelling gives 2.
    EXPECT_EQ(F.ModalResult(), 1);
    EXPECT_FALSE(F.Logik().PraxisModus);  // saving goes back to the laboratory lines
    EXPECT_EQ(F.PageControl1->currentWidget(), F.tshJumbo);
}

// ---------------------------------------------------------------------------
// Saving: mended faults

TEST_F(PruefAssiTest, SavingKeepsTheCatalogueLinesOfTheOtherTelescopeValue)
{
    Hauptweg();
    // Two lines with telescope 1 beside the shown ones with telescope 0. Saving replaces the lines
    // of a jumbo, and these must not go with them.
    TeleskopZeile(99001, S("1022"));
    TeleskopZeile(99002, S("1025"));
    const QStringList Teleskop1 = Zeilen(S("VozevaRaved"), Labor, Filter(101, 1, 1));
    // Exactly the two lines just added, so the catalogue has no others of this kind that would
    // blur the comparison.
    ASSERT_EQ(Teleskop1.size(), 2);
    TPruefAssi A(*Z);
    A.Oeffnen();
    ASSERT_TRUE(A.tblLaborZeilen.Locate(S("Counter"), 1013, {}));
    A.tblLaborZeilen.Edit();
    A.tblLaborZeilen.FieldByName(S("Anzahl")).SetAsFloat(3);
    A.tblLaborZeilen.Post();
    // Counted in the work table before writing: the catalogue must hold exactly this many lines of
    // telescope 0 afterwards.
    const int Gezeigt = Zeilen(S("DuzozeZevu"), Labor, Filter(101, 1, 0)).size();
    // Writes directly, without the questions that SaveChanges asks.
    A.Zurueckschreiben();
    // Compared as whole rows, so these lines must keep even their keys.
    EXPECT_EQ(Zeilen(S("VozevaRaved"), Labor, Filter(101, 1, 1)), Teleskop1);
    EXPECT_EQ(Zeilen(S("VozevaRaved"), Labor, Filter(101, 1, 0)).size(), Gezeigt);
    EXPECT_EQ(Zeilen(S("VozevaRaved"), Labor, Filter(101, 1, 0) + S(" and Anzahl=3")).size(), 1);
}

TEST_F(PruefAssiTest, DeletingEveryShownLineOfAJumboAndSavingRemovesThem)
{
    Hauptweg();
    const QStringList Andere = Zeilen(S("VozevaRaved"), Labor, Filter(201, 1));
    const QStringList Praxiszeilen = Zeilen(S("Daruze"), Praxis, {});
    // If the catalogue had no such lines to begin with, the check for none at the end would prove
    // nothing.
    ASSERT_FALSE(Zeilen(S("VozevaRaved"), Labor, Filter(101, 1, 0)).isEmpty());
    TPruefAssi A(*Z);
    A.Oeffnen();
    // The table shows the lines of the current jumbo, so this decides whose lines the loop
    // deletes.
    ASSERT_EQ(A.tblJumbo.FieldByName(S("Counter")).AsInteger(), 101);
    // Goes back to the first line after each deletion and stops once nothing is shown, so no line
    // is skipped.
    for (A.tblLaborZeilen.First(); !A.tblLaborZeilen.IsEmpty(); A.tblLaborZeilen.First())
        A.tblLaborZeilen.Delete();
    A.Zurueckschreiben();
    EXPECT_TRUE(Zeilen(S("VozevaRaved"), Labor, Filter(101, 1, 0)).isEmpty());
    // Compares numbers and not rows, because lines written back can get new keys.
    EXPECT_EQ(Zeilen(S("VozevaRaved"), Labor, Filter(201, 1)).size(), Andere.size());
    EXPECT_EQ(Zeilen(S("Daruze"), Praxis, {}).size(), Praxiszeilen.size());
}

TEST_F(PruefAssiTest, AFailureOnTheFifthAppendedLineLeavesTheCatalogueAsBefore)
{
    Hauptweg();
    // Both tables are read in full, so a trace left in either of them, even a changed key, would
    // show.
    const QStringList LaborVorher = Zeilen(S("VozevaRaved"), Labor);
    const QStringList PraxisVorher = Zeilen(S("Daruze"), Praxis);
    TPruefAssi A(*Z);
    A.Oeffnen();
    // With fewer than five lines to write, the hook would not reach its throw and the test would
    // prove nothing.
    ASSERT_GE(Zeilen(S("DuzozeZevu"), Labor, S("KoTr=1")).size() + Zeilen(S("DuzozeZevu"), Praxis, S("KoTr=1")).size(),
              5);
    int Erreicht = 0;
    // Runs before a line is appended and gets its running number. The throw at 5 comes when four
    // lines are already in, so the writing has to be undone and not merely stopped.
    A.VorAnhaengen = [&](int Nummer) {
        Erreicht = Nummer;
        if (Nummer == 5)
            throw Exception(S("Datenträger voll"));
    };
    ExpectQuestion(S("Yes"), S("wiklich speichern"));
    EXPECT_FALSE(A.SaveChanges());
    // The 5 shows both that the failure was reached and that no further line was tried after it.
    EXPECT_EQ(Erreicht, 5);
    EXPECT_TRUE(MsgTexts().last().contains(S("Datenträger voll")));
    // The lines removed and appended before the failure must all be taken back.
    EXPECT_EQ(Zeilen(S("VozevaRaved"), Labor), LaborVorher);
    EXPECT_EQ(Zeilen(S("Daruze"), Praxis), PraxisVorher);
}

TEST_F(PruefAssiTest, ALineAnotherStationAddedAfterTheOpeningKeepsItsKey)
{
    Hauptweg();
    TPruefAssi A(*Z);
    A.Oeffnen();
    // The free key as the assistant sees it at its opening; it goes stale as soon as someone else
    // adds a line.
    const int Frei = A.NaechsteLaborZeile;
    // Another station takes the key the assistant saw free at its opening.
    JumboZeileAnhaengen(S("VozevaRaved"), Labor,
                        {{S("Counter"), Frei}, {S("Jumbo"), 4711}, {S("KoTr"), 1}, {S("Liste"), 1},
                         {S("Nummer"), S("0010")}, {S("Anzahl"), 1}},
                        {});
    const QStringList Fremd = Zeilen(S("VozevaRaved"), Labor, S("Jumbo=4711"));
    TTable& W = A.Zeilen();
    W.Append();
    A.NummerEingegeben(S("9999"));
    W.Post();
    EXPECT_EQ(W.FieldByName(S("Counter")).AsInteger(), Frei);  // a local key only
    A.Zurueckschreiben();
    // The other station's line is unchanged, key included: saving has neither overwritten nor
    // removed it.
    EXPECT_EQ(Zeilen(S("VozevaRaved"), Labor, S("Jumbo=4711")), Fremd);
    // The new line is found by its number, because its key is given anew on saving. If the free
    // key was 5000, the other station holds 5000 and this line must get 5001 or more.
    const QList<int> Gespeichert = Schluessel(S("VozevaRaved"), Labor, Filter(101, 1, 0) + S(" and Nummer='9999'"));
    ASSERT_EQ(Gespeichert.size(), 1);
    EXPECT_GT(Gespeichert.first(), Frei);
}

}  // namespace

// F4 with the number of a new line typed into the grid's open cell takes the
// text into the line, as leaving the cell does.
TEST_F(PruefAssiTest, F4TakesTheOpenCellsNumberIntoTheNewLine)
{
    Hauptweg();
    TdlgPruefAssi F(*Z);
    TTable& W = NeueZeileUnterListe(F, 1);
    ASSERT_EQ(W.State(), dsInsert);
    // No Enter, so the number stands in the cell's editor and not yet in the line.
    NummerInDieZelle(F, S("0052"), false);
    QWidget* Editor = QApplication::focusWidget();
    // The editor must still be open and have the focus, since F4 is sent to it and not to the
    // grid.
    ASSERT_NE(Editor, F.grdZeilen);
    QTest::keyClick(Editor, Qt::Key_F4);
    // Taking the text over must not post the line: it is still a new one that can be cancelled.
    EXPECT_EQ(W.State(), dsInsert);
    EXPECT_EQ(W.FieldByName(S("Nummer")).AsString(), S("0052"));
    EXPECT_EQ(W.FieldByName(S("Liste")).AsInteger(), 1);
    W.Cancel();
}

namespace {

// A number typed into the line editor below the grid, then the page
// "Praxis" or a mode button: the number goes into its work line (the edit
// may be out of sight then), and Esc answered "Ja" twice writes it into the
// catalogue.
TEST_F(PruefAssiTest, ANumberTypedIntoTheEditGoesIntoItsWorkLineAndJaWritesIt)
{
    Hauptweg();
    const std::pair<const char*, std::function<void(TdlgPruefAssi&)>> Wege[] = {
        {"Seite Praxis", [](TdlgPruefAssi& F) {
             QTabBar* Reiter = F.PageControl1->tabBar();
             QTest::mouseClick(Reiter, Qt::LeftButton, Qt::NoModifier, Reiter->tabRect(2).center());
         }},
        {"Knopf Labor", [](TdlgPruefAssi& F) { QTest::mouseClick(F.btnLabor, Qt::LeftButton); }},
        {"Knopf Praxis", [](TdlgPruefAssi& F) { QTest::mouseClick(F.btnPraxis, Qt::LeftButton); }},
    };
    // A number of its own for each way. Each pass writes into the catalogue, so the next needs a
    // number that the first line doesn't hold yet.
    const char* Nummern[] = {"1025", "0052", "0701"};
    int Nr = 0;
    for (const auto& [Name, Weg] : Wege) {
        SCOPED_TRACE(Name);
        const QString Nummer = S(Nummern[Nr++]);
        // Drops answers and texts of the pass before, so the check that nothing was asked looks at
        // this pass alone.
        TestResponder().Reset();
        TdlgPruefAssi F(*Z);
        F.show();
        QApplication::setActiveWindow(&F);
        TPruefAssi& A = F.Logik();
        A.tblLaborZeilen.First();
        // The key is kept because changing page or mode may move the cursor; it finds the same
        // line again below.
        const int Zeile = A.tblLaborZeilen.FieldByName(S("Counter")).AsInteger();
        // The typed number has to be a real change, or the checks below would pass without any
        // transfer.
        ASSERT_NE(A.tblLaborZeilen.FieldByName(S("Nummer")).AsString(), Nummer);
        const auto Gespeichert = [&] {
            // The bars on both sides make the number match a whole field, so "1025" isn't found
            // inside "11025". The count is compared with the one from before, as other lines may
            // hold the number already.
            return Zeilen(S("VozevaRaved"), Labor, Filter(101, 1)).filter(QLatin1Char('|') + Nummer + QLatin1Char('|')).size();
        };
        const qsizetype Vorher = Gespeichert();
        F.edNummer->setFocus();
        QTest::keyClick(F.edNummer, Qt::Key_End);
        // End and then Shift+Home select the whole text, so the typed number replaces the old one.
        QTest::keyClick(F.edNummer, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(F.edNummer, Nummer);
        Weg(F);
        // Changing page or mode takes the number over silently; the questions belong to closing.
        ExpectNothingAsked();
        ASSERT_TRUE(A.tblLaborZeilen.Locate(S("Counter"), Zeile, {}));
        EXPECT_EQ(A.tblLaborZeilen.FieldByName(S("Nummer")).AsString(), Nummer);
        // The first "Yes" confirms leaving and the second confirms the saving; both are laid down
        // before Esc, which raises the two questions in turn.
        ExpectQuestion(S("Yes"), S("Bearbeitung des Jumbo-Prüf-Assistenten abbrechen."));
        ExpectQuestion(S("Yes"), S("wiklich speichern"));
        QTest::keyClick(&F, Qt::Key_Escape);
        EXPECT_FALSE(F.isVisible());
        // Exactly one more line with this number: the changed line was written once and no other
        // line took it.
        EXPECT_EQ(Gespeichert(), Vorher + 1);
    }
}

}  // namespace
