// The calculation prints and the HKP form on a plan session over the
// demonstration data: the print tables, the formula texts, the documents the
// report engine is asked for, and the tooth-cross codes.
#include "tests/programsupport/PlanFixture.h"
#include "tests/programsupport/DruckFixture.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/ReportTableReplacements.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/BelegSplit.h"
#include "costing/TdlgBelegSplit.h"
#include "documents/HKPDruck.h"
#include "documents/Kalkulationsdruck.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "plan/PlanCursor.h"
#include "plan/PlanDialoge.h"
#include "platform/os/Format.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/support/MsgScript.h"

#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

#include <tuple>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

const QString CR(QChar(13));

// One job the report engine ran.
struct Auftrag {
    QString Bericht, Selektion, Formel, Export, Ausgabe;
    int Kopien = 0;
    QString Drucker;
    // Handed to the print server outside the program.
    bool Aussen = false;
};

// The session of the prints: the practice window answers as scripted.
class DruckSitzung : public RecordingSession {
public:
    int PraxisFenster = mrOk;
    // The voucher lines the test wrote stay: the rebuild is left out.
    bool ZeilenBehalten = false;
    // The levels whose HKP codes were written into the tooth cross.
    QList<int> KreuzEbenen;
    // The level whose cross fails to build (-1: none).
    int KreuzFehlerAufEbene = -1;
    void ZahnkreuzPlanungEintragen() override
    {
        KreuzEbenen << AktuelleEbene();
        if (AktuelleEbene() == KreuzFehlerAufEbene)
            throw std::runtime_error("Zahnkreuz");
        RecordingSession::ZahnkreuzPlanungEintragen();
    }
    void BelegZeilenBauen() override
    {
        if (!ZeilenBehalten)
            RecordingSession::BelegZeilenBauen();
    }
};

class KalkulationsdruckTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    DruckSitzung* Z = nullptr;
    int Buchung = 0;
    RecordedEngine R;
    std::vector<Auftrag> Auftraege;
    QStringList PraxisTitel;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        Z = &EigeneSitzungOeffnen<DruckSitzung>(H);
        H->tblBelege.Append();
        H->tblBelege.FieldByName(S("PatAnteil")).SetAsFloat(60);
        H->tblBelege.FieldByName(S("Punktwert")).SetAsFloat(1.1);
        H->tblBelege.Post();
        Buchung = AppendBooking(S("Maier, Petra"), S("Krone"), 0, 2);
        Z->Dialoge.Registrieren(S("TfrmZaPos"), [this] {
            return std::make_unique<TSkriptDialog>(Z->PraxisFenster, [this] { PraxisTitel << S("TfrmZaPos"); });
        });

        Settings.ProgramPath = Tree.ProgramDir();
        QDir().mkpath(Tree.ProgramDir());
        ASSERT_TRUE(BerichtsAttrappen(Tree.ProgramDir(), {"GZSPraxis.rpt", "GZSlabor.rpt", "GZSHKP2005.RPT"}));
        AufzeichnendeDruckobjekte(R, [this] {
            Auftrag A;
            A.Bericht = QFileInfo(R.ReportName).fileName();
            A.Selektion = R.Selection.value_or(QString());
            A.Formel = R.Formulas.empty() ? QString() : R.Formulas.begin()->second;
            A.Export = R.ExportFile;
            A.Ausgabe = R.Output;
            A.Kopien = R.Copies;
            A.Drucker = R.PrinterName;
            A.Aussen = PrintServer->UseOleServer;
            Auftraege.push_back(A);
        });
        // The jobs go to the report engine, not to an outside print server.
        Settings.HDBE = Settings.HDST = Settings.HDSA = false;
        Settings.Drucker[0] = 2;
        Settings.Drucker[4] = 3;
        Settings.DruckAnzahl[4] = 2;
        BelegSplitAuswahl = {};
        BelegNurEinKostentraeger = true;
        SendeModus = false;
    }

    void TearDown() override
    {
        DruckerDialogAusfuehren = nullptr;
        SendeModus = false;
        FreePrintObjects();
        SetPrinterListSource({});
        PlanSessionTest::TearDown();
    }

    // A practice position of the costing's table.
    void Position(int Ebene, const char* Nummer, double Menge, double Punkte, int KoTr = 0, int Kenner = 0,
                  int Liste = 1, double Faktor = 0, int Sort = 10, const char* Zusatz = "")
    {
        TTempTable& T = Z->tblTZaPos;
        if (!T.Active())
            T.Open();
        T.Append();
        T.FieldByName(S("PlanungNr")).SetAsInteger(Ebene);
        T.FieldByName(S("Liste")).SetAsInteger(Liste);
        T.FieldByName(S("Nummer")).SetAsString(QLatin1String(Nummer));
        T.FieldByName(S("KoTr")).SetAsInteger(KoTr);
        T.FieldByName(S("Kenner")).SetAsInteger(Kenner);
        T.FieldByName(S("Menge")).SetAsFloat(Menge);
        T.FieldByName(S("Punkte")).SetAsFloat(Punkte);
        T.FieldByName(S("Faktor")).SetAsFloat(Faktor);
        T.FieldByName(S("Sort")).SetAsInteger(Sort);
        T.FieldByName(S("Zaehne")).SetAsString(S("14,16"));
        T.FieldByName(S("Zusatz")).SetAsString(QLatin1String(Zusatz));
        T.Post();
    }

    // A voucher line of the host.
    void Zeile(int Liste, const char* Nummer, double Menge, double Preis, int Typ = 0, int Sonder = 0,
               int Abteilung = 1)
    {
        TTempTable& T = H->tblBTZeilen;
        if (!T.Active())
            T.Open();
        T.Append();
        T.FieldByName(S("Liste")).SetAsInteger(Liste);
        T.FieldByName(S("LNummer")).SetAsString(QLatin1String(Nummer));
        T.FieldByName(S("Bezeichnung")).SetAsString(QLatin1String(Nummer));
        T.FieldByName(S("Menge")).SetAsFloat(Menge);
        T.FieldByName(S("Preis")).SetAsFloat(Preis);
        T.FieldByName(S("Typ")).SetAsInteger(Typ);
        T.FieldByName(S("Sonder")).SetAsInteger(Sonder);
        T.FieldByName(S("Abteilung")).SetAsInteger(Abteilung);
        T.FieldByName(S("Tech")).SetAsString(S("T1"));
        T.Post();
    }

    static QStringList Druckzeilen(const char* Tabelle, const QStringList& Felder)
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(QLatin1String(Tabelle));
        T.Open();
        QStringList L;
        for (T.First(); !T.Eof(); T.Next()) {
            QStringList Z_;
            for (const QString& F : Felder)
                Z_ << T.FieldByName(F).AsString();
            L << Z_.join(QLatin1Char('|'));
        }
        return L;
    }

    void ArtikelOhneMwst(const char* Nummer)
    {
        TTable A;
        A.SetDatabaseName(S("Daruze"));
        A.SetTableName(S("ARTIKEL.DB"));
        A.SetIndexFieldNames(S("Liste;Nummer"));
        A.Open();
        ASSERT_TRUE(A.FindKey({1, QLatin1String(Nummer)})) << Nummer;
        A.Edit();
        A.FieldByName(S("ohneMWST")).SetAsInteger(1);
        A.Post();
    }
};

// The practice rows of the printed level: quantities of zero and other
// levels stay out, the line numbers run on, the single price by kind.
TEST_F(KalkulationsdruckTest, PracticeRowsOfTheLevelWithTheirSinglePriceAndTheFeeList)
{
    Position(2, "20a", 2, 148);                             // statutory: 148 x 1,10
    Position(2, "19", 0, 19);                               // quantity 0: left out
    Position(3, "92", 1, 60);                               // other level: left out
    Position(2, "M99", 2, 12.5, 0, 1, 1, 0, 10);            // material: the points are the price
    Position(2, "2210", 1, 100, 2, 0, 0, 2.3, 20, "Zusatz");  // private list 0 at factor 2,3
    Position(2, "7b", -1, 19, 0, 0, 1, 0, 30);              // statutory, negative
    Position(2, "98a", 1, 48);
    const QString Bema = TKalkulationsDruck(*Z).PraxisZeilenFuellen();
    // Lines count in the positions table's order (list, number); the rows
    // sort by their key (level, Sort, Kenner, line).
    EXPECT_EQ(Druckzeilen("GZSZAZEILEN.DB",
                          {"RefNummer", "PlanungNr", "Sort", "Kenner", "Zeile", "Nummer", "Menge", "Einzel"}),
              QStringList({S("1|2|10|0|2|20a|2|162,8"), S("1|2|10|0|4|98a|1|52,8"), S("1|2|10|1|5|M99|2|12,5"),
                           S("1|2|20|0|1|2210|1|230"), S("1|2|30|0|3|7b|-1|20,9")}));
    // The text of a position with an addition: text, carriage return, addition.
    EXPECT_TRUE(Druckzeilen("GZSZAZEILEN.DB", {"Bezeichnung"})[3].endsWith(CR + S("Zusatz")));
    // Statutory, non-material rows with a positive quantity only.
    EXPECT_EQ(Bema, S("20a*2,98a*1"));
}

// A private position of a private list is priced by its factor, except a
// telescope row of mark 2, which the point value prices like a statutory one.
TEST_F(KalkulationsdruckTest, APrivateRowIsPricedByItsFactorUnlessItsTelescopeMarkIsTwo)
{
    const std::pair<int, const char*> Faelle[] = {{0, "230"}, {1, "230"}, {2, "110"}, {3, "230"}};
    for (const auto& [Teleskop, Einzel] : Faelle) {
        SCOPED_TRACE(Teleskop);
        TTempTable& T = Z->tblTZaPos;
        if (T.Active())
            while (!T.IsEmpty()) {
                T.First();
                T.Delete();
            }
        Position(2, "2210", 1, 100, 2, 0, 0, 2.3, 20);  // private list 0, 100 points
        T.Edit();
        T.FieldByName(S("Teleskop")).SetAsInteger(Teleskop);
        T.Post();
        TKalkulationsDruck(*Z).PraxisZeilenFuellen();
        EXPECT_EQ(Druckzeilen("GZSZAZEILEN.DB", {"Nummer", "Einzel"}), QStringList{S("2210|") + S(Einzel)});
    }
}

// The combined voucher merges one article at one price; every merged line of
// a VAT-free article counts in the VAT-free sum; material of the department
// "ohne Berechnung" prints without price; texts and deposits without price
// and technician.
TEST_F(KalkulationsdruckTest, LaboratoryRowsMergeOnlyEqualPricesAndCountEveryVatFreeLine)
{
    ArtikelOhneMwst("9330");
    Zeile(1, "1022", 2, 98.5);
    Zeile(1, "1022", 1, 98.5);
    Zeile(1, "1022", 1, 90);      // another price: a row of its own
    Zeile(1, "9330", 1, 6.5);
    Zeile(1, "9330", 2, 6.5);     // merged, and counted
    Zeile(5, "M002", 2.4, 1.35, 1, 0, 3);
    Zeile(1, "TXT", 1, 5, 3);
    const double OhneMwst = TKalkulationsDruck(*Z).LaborZeilenFuellen(true);
    EXPECT_EQ(Druckzeilen("GZSBZEILEN.DB", {"RefNummer", "Zeile", "LNummer", "Menge", "Preis", "Tech", "Abteilung"}),
              QStringList({S("1|1|1022|3|98,5|T1|1"), S("1|2|1022|1|90|T1|1"), S("1|3|9330|3|6,5|T1|1"),
                           S("1|4|M002|2,4|0||3"), S("1|5|TXT|0|0||")}));
    // 1 x 6,50 + 2 x 6,50
    EXPECT_DOUBLE_EQ(OhneMwst, 19.5);

    // Without the combined voucher each line is a row.
    TKalkulationsDruck(*Z).LaborZeilenFuellen(false);
    EXPECT_EQ(Druckzeilen("GZSBZEILEN.DB", {"Zeile"}).size(), 7);
}

TEST_F(KalkulationsdruckTest, TheFormulaTextsOfTheThreeReports)
{
    struct Fall {
        int Ebene;
        const char* Titel;
    };
    for (const Fall& F : {Fall{0, "Praxisplanung (Befund)"}, Fall{1, "Kostenvoranschlag (Regelversorgung)"},
                          Fall{3, "Kostenvoranschlag (2. Therapieplan)"}}) {
        EbeneSetzen(F.Ebene);
        EXPECT_EQ(TKalkulationsDruck(*Z).PraxisFormel(),
                  S("NumberVar PlanungNummer;\rBooleanVar KofuFlag;\rPlanungNummer:= ") + QString::number(F.Ebene) +
                      S(";\rKoFuFlag:= False;\r\r\"") + S(F.Titel) + S("\""));
    }
    // The laboratory's text as the report expects it, then the voucher's
    // totals of the printed lines.
    const QString Summen = S("NumberVar SummeNetto;\rNumberVar SummeMwst;\rNumberVar SummeBrutto;\rSummeNetto:= ");
    for (const auto& [Ueberschrift, OhneMwst, Text] :
         {std::tuple{TLaborUeberschrift::Keine, 19.5,
                     "BooleanVar KoFuFlag;\rNumberVar SummeOhneMwst;\rSummeOhneMwst:= 19.5;\rKoFuFlag:= False;\r"},
          std::tuple{TLaborUeberschrift::Mehrkosten, 0.0,
                     "BooleanVar KoFuFlag;\rStringVar MKVText;\rNumberVar SummeOhneMwst;\rSummeOhneMwst:= 0;\r"
                     "KoFuFlag:= False;\rMKVText:= \"(Mehrkosten)\";\r"}}) {
        const QString Formel = TKalkulationsDruck(*Z).LaborFormel(Ueberschrift, OhneMwst);
        EXPECT_TRUE(Formel.startsWith(S(Text) + Summen)) << Formel.toStdString();
    }
    // A quote in the justification stays inside its string.
    EXPECT_EQ(THKPDruck::Formel(590, 12.5, 692.39, 1282.39, S("20a*3,92*1"), S("Zahn \"15\" fehlt")),
              S("NumberVar PraxisKasse;\rNumberVar PraxisPrivat;\rNumberVar Laborkosten;\rNumberVar Gesamt;\r"
                "StringVar BemaPos;\rStringVar Begruendung;\rPraxisKasse := 590.00;\rPraxisPrivat := 12.50;\r"
                "Laborkosten := 692.39;\rGesamt := 1282.39;\rBemaPos := \"20a*3,92*1\";\r"
                "Begruendung := \"Zahn \"\"15\"\" fehlt\""));
}

TEST_F(KalkulationsdruckTest, ThePracticeCalculationPrintsOnlyAfterTheWindowSaysOk)
{
    Position(2, "20a", 1, 148);
    Z->PraxisFenster = mrCancel;
    Z->PraxisKalkulationDrucken(2);
    EXPECT_TRUE(Auftraege.empty());
    EXPECT_TRUE(Druckzeilen("GZSZAZEILEN.DB", {"Nummer"}).isEmpty());

    Z->PraxisFenster = mrOk;
    Calls.clear();
    Z->PraxisKalkulationDrucken(2);
    ASSERT_EQ(Auftraege.size(), 1u);
    EXPECT_EQ(Auftraege[0].Bericht, S("GZSPraxis.rpt"));
    EXPECT_EQ(Auftraege[0].Selektion, S("{buchung.Buchungs-Nr}=") + QString::number(Buchung));
    EXPECT_EQ(Auftraege[0].Kopien, 2);
    EXPECT_TRUE(Auftraege[0].Formel.endsWith(S("\"Kostenvoranschlag (1. Therapieplan)\"")));
    // Both crosses, the booking back on its level.
    EXPECT_EQ(Calls.filter(S("Positionen")), QStringList({S("LaborPositionenBerechnen(behalten)")}));
    EXPECT_EQ(Calls.filter(S("Zahnkreuz")), QStringList({S("tshZahnkreuzEnter"), S("tshZahnkreuzEnter")}));
    // The standard care's cross first, then the printed level's.
    EXPECT_EQ(Z->KreuzEbenen, (QList<int>{1, 2}));
    EXPECT_EQ(Z->AktuelleEbene(), 2);
    EXPECT_EQ(Druckzeilen("GZSZAZEILEN.DB", {"Nummer"}), QStringList({S("20a")}));
}

// The standard care's cross fails while the practice calculation of level 2
// is prepared: the screen stays on level 2 and the plan unchanged, as after
// a print that worked (it stayed on level 1, the standard care).
TEST_F(KalkulationsdruckTest, ACrossThatFailsForThePracticeCalculationLeavesTheLevelPrintedFrom)
{
    Position(2, "20a", 1, 148);
    ASSERT_EQ(Z->AktuelleEbene(), 2);
    Z->StandMerken();
    Z->KreuzFehlerAufEbene = 1;
    EXPECT_THROW(Z->PraxisKalkulationDrucken(1), std::runtime_error);
    EXPECT_TRUE(Auftraege.empty());
    EXPECT_EQ(Z->AktuelleEbene(), 2);
    EXPECT_FALSE(Z->PlanUngespeichert()) << Z->PlanUnterschiede().join(QLatin1Char('\n')).toStdString();
}

// Both calculations read the voucher's head and VAT rate as the screen holds
// them: a voucher still being entered is read from the print's own copy of
// the voucher table, never stored before the plan's save.
TEST_F(KalkulationsdruckTest, TheCalculationsFindTheVoucherBeingEnteredInTheFile)
{
    EbeneSetzen(2);
    Zeile(1, "1022", 1, 98.5);
    Z->ZeilenBehalten = true;
    QStringList Gelesen;
    AufzeichnendeDruckobjekte(R, [&] {
        // The table the report reads: the print's copy where one is set.
        const QString Ersatz = ReportTableReplacements().value(S("BELEG.DB"));
        ASSERT_FALSE(Ersatz.isEmpty());
        TTable B;
        B.SetDatabaseName(S("DuzozeZevu"));
        B.SetTableName(QFileInfo(Ersatz).fileName());
        B.Open();
        const bool Da = B.Locate(S("AufNummer"), S("A-2026-900"), {});
        Gelesen << (Da ? B.FieldByName(S("Patient")).AsString() + S(" ") +
                             FormatFloat(S("0.00"), B.FieldByName(S("MwSt_Satz")).AsFloat())
                       : S("?"));
    });
    for (const bool Labor : {true, false}) {
        SCOPED_TRACE(Labor);
        H->tblBelege.Edit();
        H->tblBelege.FieldByName(S("AufNummer")).SetAsString(S("A-2026-900"));
        H->tblBelege.FieldByName(S("Patient")).SetAsString(Labor ? S("Maier, Petra") : S("Maier, Paul"));
        H->tblBelege.FieldByName(S("MwSt_Satz")).SetAsFloat(Labor ? 7 : 19);
        Gelesen.clear();
        if (Labor)
            Z->LaborKalkulationDrucken(1);
        else
            Z->PraxisKalkulationDrucken(1);
        EXPECT_EQ(Gelesen, QStringList{Labor ? S("Maier, Petra 7,00") : S("Maier, Paul 19,00")});
        EXPECT_TRUE(InBearbeitung(H->tblBelege));
    }
    H->tblBelege.Post();
}

// With the outside print server switched on for calculations, a plan's
// laboratory calculation goes to it, one DS-WIN handed over does not; the
// switch is back on afterwards.
TEST_F(KalkulationsdruckTest, ADsWinPlansLaboratoryCalculationIsNotHandedToTheOutsidePrintServer)
{
    EbeneSetzen(2);
    for (const bool DsWin : {false, true}) {
        SCOPED_TRACE(DsWin ? "DS-WIN" : "eigene Planung");
        Auftraege.clear();
        Z->ModusDsWin = DsWin;
        Settings.HDBE = true;
        Z->LaborKalkulationDrucken(1);
        ASSERT_EQ(Auftraege.size(), 1u);
        EXPECT_EQ(Auftraege[0].Aussen, !DsWin);
        EXPECT_TRUE(Settings.HDBE);
    }
}

TEST_F(KalkulationsdruckTest, TheLaboratoryCalculationIsOneDocumentOrOnePerMarkedGroup)
{
    // Nothing on the findings level.
    EbeneSetzen(0);
    Z->LaborKalkulationDrucken(1);
    EXPECT_TRUE(Auftraege.empty());

    EbeneSetzen(2);
    Z->ModusDsWin = true;
    Settings.HDBE = true;
    LaborkalkulationMitPatInfo = true;
    Z->LaborKalkulationDrucken(1);
    ASSERT_EQ(Auftraege.size(), 1u);
    const QString Selektion = S("{buchung.Buchungs-Nr}=") + QString::number(Buchung) +
                              S("\rand not ({ARTIKEL1.ohneMWST} > 0)");
    EXPECT_EQ(Auftraege[0].Selektion, Selektion);
    EXPECT_FALSE(Auftraege[0].Formel.contains(S("MKVText")));
    EXPECT_TRUE(Settings.HDBE);
    EXPECT_FALSE(LaborkalkulationMitPatInfo);

    // "Kasse 2" and "Privat 3" split: the statutory and the private document;
    // with DS-WIN "Privat 1" is the additional-cost document.
    // Lines of three groups: the voucher must be split, and the dialog (a
    // double answering OK) leaves the marks as they are.
    Auftraege.clear();
    Z->ZeilenBehalten = true;
    Zeile(1, "1022", 1, 98.5, 0, 0);
    Zeile(2, "0101", 1, 12.4, 0, 2);
    Zeile(2, "0211", 1, 142, 0, 3);
    bool Zusammen = false;
    Z->Dialoge.Registrieren(S("TdlgBelegSplit"), [&Zusammen] {
        return std::make_unique<TSkriptDialog>(1, [&Zusammen] { BelegSplitAuswahl[19] = Zusammen; });
    });
    BelegSplitAuswahl[10] = true;
    BelegSplitAuswahl[11] = true;
    BelegSplitAuswahl[13] = true;
    Z->LaborKalkulationDrucken(1);
    ASSERT_EQ(Auftraege.size(), 3u);
    EXPECT_EQ(Auftraege[0].Selektion, Selektion + S(" and {bzeilen.Sonder} in [0, 1]"));
    EXPECT_TRUE(Auftraege[0].Formel.contains(S("MKVText:= \"(Kasse)\";")));
    EXPECT_EQ(Auftraege[1].Selektion, Selektion + S(" and {bzeilen.Sonder} = 2"));
    EXPECT_TRUE(Auftraege[1].Formel.contains(S("MKVText:= \"(Mehrkosten)\";")));
    EXPECT_EQ(Auftraege[2].Selektion, Selektion + S(" and {bzeilen.Sonder} in [3, 4, 5, 6]"));
    EXPECT_TRUE(Auftraege[2].Formel.contains(S("MKVText:= \"(Privat)\";")));

    // The combined print mark: one plain document again.
    Auftraege.clear();
    Zusammen = true;
    Z->LaborKalkulationDrucken(1);
    ASSERT_EQ(Auftraege.size(), 1u);
    EXPECT_EQ(Auftraege[0].Selektion, Selektion);
}

TEST_F(KalkulationsdruckTest, TheSplitDialogIsAskedOnlyWhenTheVoucherMustBeSplit)
{
    struct Split : TBelegSplitDialog {
        QStringList& Log;
        explicit Split(QStringList& L) : Log(L) {}
        void SetCaption(const QString& T) override { Log << T; }
        void AllesAufEinenBelegSetzen(bool An) override { Log << (An ? S("alles") : S("getrennt")); }
        int Execute(TBelegSplitAuswahl& A) override
        {
            A[9] = true;
            return 1;
        }
    };
    QStringList Log;
    Z->Dialoge.Registrieren(S("TdlgBelegSplit"), [&Log] { return std::make_unique<Split>(Log); });
    Z->LaborKalkulationDrucken(1);
    EXPECT_TRUE(Log.isEmpty());

    // Services of two groups.
    Z->ZeilenBehalten = true;
    Zeile(1, "1022", 1, 98.5, 0, 0);
    Zeile(2, "0101", 1, 12.4, 0, 2);
    SetParam(H->tblParam, "BelegSplit", 1);
    Auftraege.clear();
    Z->LaborKalkulationDrucken(1);
    EXPECT_EQ(Log, QStringList({S("alles"), S("Beleg-Splitting [Laborkalkulation]")}));
    ASSERT_EQ(Auftraege.size(), 1u);
    EXPECT_TRUE(Auftraege[0].Selektion.endsWith(S(" and {bzeilen.Sonder} in [0, 1]")));
}

// "&Nicht drucken" and cancel in the split dialog print nothing: without the
// mark of their own the print would take the empty bytes 9 to 15 for one
// calculation of the whole voucher.
TEST_F(KalkulationsdruckTest, TheSplitDialogsNichtDruckenAndCancelPrintNothing)
{
    EbeneSetzen(2);
    Z->ZeilenBehalten = true;
    Zeile(1, "1022", 1, 98.5, 0, 0);
    Zeile(2, "0101", 1, 12.4, 0, 2);
    struct Fall {
        const char* Name;
        bool NichtDrucken;  // else cancel
        bool Byte9;
    };
    for (const Fall& F : {Fall{"Nicht drucken", true, false}, Fall{"cancel", false, true}}) {
        SCOPED_TRACE(F.Name);
        Z->Dialoge.Registrieren(S("TdlgBelegSplit"), [&F] {
            auto D = std::make_unique<TBelegSplitFenster>();
            TdlgBelegSplit* Form = D->Form.get();
            QTimer::singleShot(0, Form, [Form, &F] {
                (F.NichtDrucken ? Form->btnNichtDrucken : Form->CancelBtn)->click();
            });
            return D;
        });
        Auftraege.clear();
        Z->LaborKalkulationDrucken(1);
        EXPECT_TRUE(Auftraege.empty());
        EXPECT_TRUE(BelegNichtDrucken);
        EXPECT_EQ(BelegSplitAuswahl[9], F.Byte9);
        EXPECT_EQ(BelegSplitAuswahl[11], F.Byte9);
        EXPECT_FALSE(BelegSplitAuswahl[19]);
        EXPECT_FALSE(LaborkalkulationMitPatInfo);
        ExpectBeep(TBeepKind::Warning);
    }
    // OK prints again.
    Z->Dialoge.Registrieren(S("TdlgBelegSplit"), [] {
        auto D = std::make_unique<TBelegSplitFenster>();
        TdlgBelegSplit* Form = D->Form.get();
        QTimer::singleShot(0, Form, [Form] { Form->OKBtn->click(); });
        return D;
    });
    Z->LaborKalkulationDrucken(1);
    EXPECT_EQ(Auftraege.size(), 2u);
}

// The tooth cross: the HKP codes of a tooth's records in their order, and
// the findings in lower case or as the finding's HKP symbol.
TEST_F(KalkulationsdruckTest, TheCrossTakesTheHkpCodesOfEachToothAndTheFindingsInLowerCase)
{
    // Symbols 10 ("K"), 20 ("B") on 14, symbol 21 ("BM") on 15; 12 ("VK") is
    // not an HKP code.
    PlanSaetzeEinfuegen(Buchung, {{2, 14, 10, 101, 1}, {2, 14, 20, 201, 2}, {2, 15, 21, 211, 2}, {2, 16, 12, 122, 1}});
    TTable& K = Z->tblZahnkreuz;
    K.Open();
    K.Append();
    K.FieldByName(S("Buchung")).SetAsInteger(Buchung);
    K.FieldByName(S("PlanungNr")).SetAsInteger(2);
    K.FieldByName(S("15b")).SetAsString(S("F"));
    K.FieldByName(S("16b")).SetAsString(S("KW"));
    K.FieldByName(S("17b")).SetAsString(S("QQ"));
    K.Post();
    // A finding with an HKP symbol of its own prints that symbol.
    {
        TTable& B = Z->tblBefund;
        TabelleOeffnen(B);
        B.Append();
        B.FieldByName(S("Planung")).SetAsString(S("QQ"));
        B.FieldByName(S("HKPSymbol")).SetAsString(S("PW"));
        B.Post();
    }
    Z->ZahnkreuzPlanungEintragen();
    K.Refresh();
    auto Feld = [&K](const char* Name) { return K.FieldByName(QLatin1String(Name)).AsString(); };
    EXPECT_EQ(Feld("14p"), S("KB"));
    EXPECT_EQ(Feld("15p"), S("BM"));
    EXPECT_EQ(Feld("16p"), QString());
    EXPECT_EQ(Feld("15pb"), S("f"));
    EXPECT_EQ(Feld("16pb"), S("kw"));
    EXPECT_EQ(Feld("17pb"), S("pw"));
}

TEST_F(KalkulationsdruckTest, WithoutStandardCareTheHkpIsRefusedAndTheBookingStaysOnLevelOne)
{
    ExpectQuestion(S("OK"), S("Bitte erfassen Sie zuerst einen Befund und eine gültige Regelversorgung,\r"
                              "um den Heil- und Kostenplan plus evtl. Zusatzformulare zu erstellen !"));
    EXPECT_FALSE(Z->RegelversorgungPruefen());
    EXPECT_EQ(Z->AktuelleEbene(), 1);

    PlanSaetzeEinfuegen(Buchung, {{1, 14, 10, 101, 1}});
    EbeneSetzen(2);
    EXPECT_TRUE(Z->RegelversorgungPruefen());
    EXPECT_EQ(Z->AktuelleEbene(), 2);
}

TEST_F(KalkulationsdruckTest, TheHkpPrinterDialogChoosesThePrinterForThisJobOnly)
{
    Position(2, "20a", 3, 148);
    Position(2, "92", 1, 60);
    // A cancelled dialog leaves the print table as it was.
    TKalkulationsDruck(*Z).PraxisZeilenFuellen();
    const QStringList Vorher = Druckzeilen("GZSZAZEILEN.DB", {"Nummer", "Menge"});
    std::pair<int, int> Gezeigt;
    bool Abbrechen = true;
    DruckerDialogAusfuehren = [&](TQVPrinterDialog& D) {
        Gezeigt = {D.Index(), D.Copies()};
        if (Abbrechen)
            return false;
        D.SetIndex(0);
        D.SetCopies(3);
        return true;
    };
    Z->HKPDrucken();
    EXPECT_TRUE(Auftraege.empty());
    EXPECT_EQ(Gezeigt, std::make_pair(2, 2));
    EXPECT_EQ(Settings.Drucker[4], 3);
    EXPECT_EQ(Druckzeilen("GZSZAZEILEN.DB", {"Nummer", "Menge"}), Vorher);

    Abbrechen = false;
    // The practice's statutory amount on the HKP includes its material.
    TabelleOeffnen(Z->TtblSummen);
    if (!InBearbeitung(Z->TtblSummen))
        Z->TtblSummen.Edit();
    Z->TtblSummen.FieldByName(S("PraxisKasse")).SetAsFloat(100);
    Z->TtblSummen.FieldByName(S("PraxisMat")).SetAsFloat(12.5);
    Z->TtblSummen.FieldByName(S("PraxisPrivat")).SetAsFloat(7);
    Z->TtblSummen.Post();
    Z->HKPDrucken();
    ASSERT_EQ(Auftraege.size(), 1u);
    EXPECT_TRUE(Auftraege[0].Formel.contains(S("PraxisKasse := 112.50;\rPraxisPrivat := 7.00;")))
        << Auftraege[0].Formel.toStdString();
    EXPECT_EQ(Auftraege[0].Bericht, S("GZSHKP2005.RPT"));
    EXPECT_EQ(Auftraege[0].Kopien, 3);
    EXPECT_EQ(Settings.Drucker[4], 3);
    EXPECT_TRUE(Auftraege[0].Formel.contains(S("BemaPos := \"20a*3,92*1\";")));

    // Mail mode: no dialog, one copy, the export file of the mail.
    Auftraege.clear();
    Gezeigt = {};
    SendeModus = true;
    bool Gesendet = false;
    SetMailComposerHook([&](const TMailSendRequest& A) {
        Gesendet = A.ReportFile.endsWith(S("GZSHKP2005.RPT")) && A.Copies == 1;
        return true;
    });
    Z->HKPDrucken();
    SetMailComposerHook({});
    EXPECT_EQ(Gezeigt, std::make_pair(0, 0));
    EXPECT_TRUE(Gesendet);
}

TEST_F(KalkulationsdruckTest, TheJustificationJoinsTheSubsidyRowsAndIsCutTo254)
{
    Z->tblBuchung.Edit();
    Z->tblBuchung.FieldByName(S("Begruendung")).SetAsString(S("Lücke 15"));
    Z->tblBuchung.FieldByName(S("BelegReferenz")).SetAsInteger(4711);
    Z->tblBuchung.Post();
    for (const char* Klasse : {"2.1", "2.7"})
        Anhaengen(S("Daruze"), S("GZSRVPOS.DB"),
                  {{S("Referenz"), 4711}, {S("PlanungNr"), 0}, {S("RVNummer"), QLatin1String(Klasse)},
                   {S("Menge"), 1}, {S("Begruendung"), S("Grund ") + QLatin1String(Klasse)}});
    EXPECT_EQ(THKPDruck(*Z).Begruendung(), S("Lücke 15,Grund 2.1,Grund 2.7"));
    // Four more rows of 64 characters: 28 + 4 x 65 = 288.
    for (const char* Klasse : {"1.1", "1.2", "1.3", "1.4"})
        Anhaengen(S("Daruze"), S("GZSRVPOS.DB"),
                  {{S("Referenz"), 4711}, {S("PlanungNr"), 0}, {S("RVNummer"), QLatin1String(Klasse)},
                   {S("Menge"), 1}, {S("Begruendung"), QString(64, QLatin1Char('x'))}});
    const QString Text = THKPDruck(*Z).Begruendung();
    EXPECT_EQ(Text.size(), 254);
    EXPECT_TRUE(Text.startsWith(S("Lücke 15,")));
}

}  // namespace
