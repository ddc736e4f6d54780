// The plan comparison on the demonstration data: the levels it offers and
// where they start, what a column shows for a level, the pro and contra
// texts, the rotation, and the print: the GZSBILDER.DB row, the formula and
// the job. The recomputation is the session's; here it writes known sums and
// legend rows so that the window's reading of them is what is checked.
#include "tests/programsupport/PlanFixture.h"
#include "tests/programsupport/DruckFixture.h"

#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/DruckAblauf.h"
#include "documents/PlanVergleich.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "platform/imaging/BmpCodec.h"
#include "plan/PlanCursor.h"
#include "tests/documents/LaborLogo.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/support/ToolRun.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

struct Lauf {
    int Ebene;
    bool Matabfrage;
    int Kostauf;
    bool ZaPosFenster;
};

// The costing of the test: the share is 100 × level + 0.5, the rate text
// names the level, and the legend rows of the level are written afresh.
class VergleichSitzung : public RecordingSession {
public:
    std::map<int, QList<int>> Legende;
    std::vector<Lauf> Laeufe;
    // The level's values really go into its supplement record.
    bool ZusatzSpeichern = false;

    void BuchZusSpeichern() override
    {
        RecordingSession::BuchZusSpeichern();
        if (ZusatzSpeichern)
            TPlanSitzung::BuchZusSpeichern(AktuelleEbene());
    }

    void SummenBerechnen() override
    {
        const int Ebene = AktuelleEbene();
        Laeufe.push_back({Ebene, MatabfrageZeigen, KostaufZeigen, ZaPosFensterZeigen});
        TabelleOeffnen(TtblSummen);
        if (TtblSummen.IsEmpty())
            TtblSummen.Append();
        else
            TtblSummen.Edit();
        TtblSummen.FieldByName(S("PatAnteil")).SetAsFloat(100.0 * Ebene + 0.5);
        TtblSummen.Post();
        Anzeige.stRate.Caption = S("mtl. ") + QString::number(Ebene) + S("0,00");
        for (int Symbol : Legende[Ebene])
            Anhaengen(S("Daruze"), S("GZSLEGENDE.DB"),
                      {{S("Buchung"), GezeigteBuchung()}, {S("PlanungNr"), Ebene}, {S("Planung"), Symbol}});
    }
};

class PlanVergleichTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    VergleichSitzung* Z = nullptr;
    int Buchung = 0;
    RecordedEngine R;
    int Auftraege = 0;
    QStringList Formeln;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        Z = &EigeneSitzungOeffnen<VergleichSitzung>(H);
        H->tblBelege.Append();
        H->tblBelege.FieldByName(S("Laufzeit")).SetAsInteger(112);
        H->tblBelege.Post();
        SetParam(H->tblParam, "Waehrung", S("EUR"));
        Buchung = AppendBooking(S("Maier, Petra"), S("Brücke"), 0, 2);

        // Two symbols share one patient text, a third has its own.
        Symbol(10, 9001);
        Symbol(12, 9001);
        Symbol(20, 9002);
        Anhaengen(S("Daruze"), S("GZSTEXTE.DB"),
                  {{S("Counter"), 9001}, {S("Bezeichnung"), S("Krone")},
                   {S("ProText"), S("Hält lange\r\nSieht natürlich aus")}, {S("ContraText"), S("Höhere Kosten")}});
        Anhaengen(S("Daruze"), S("GZSTEXTE.DB"),
                  {{S("Counter"), 9002}, {S("Bezeichnung"), S("Brücke")}, {S("ProText"), S("Schnell fertig")}});

        AufzeichnendeDruckobjekte(R, [this] {
            ++Auftraege;
            Formeln.clear();
            for (const auto& [Nummer, Text] : R.Formulas)
                Formeln << Text;
        });
        Settings.HDBE = Settings.HDST = Settings.HDSA = false;
        Settings.Drucker[4] = 3;
        Settings.DruckAnzahl[4] = 2;
        Settings.Vorschau[4] = false;
        SendeModus = false;
        MatabfrageZeigen = true;
        KostaufZeigen = 2;
    }

    void TearDown() override
    {
        DruckerDialogAusfuehren = nullptr;
        SendeModus = false;
        FreePrintObjects();
        SetPrinterListSource({});
        PlanSessionTest::TearDown();
    }

    void Symbol(int Counter, int TextVerweis)
    {
        TTable T;
        T.SetDatabaseName(Z->tblJumSym.DatabaseName());
        T.SetTableName(Z->tblJumSym.TableName());
        T.SetIndexFieldNames(S("Counter"));
        T.Open();
        ASSERT_TRUE(T.FindKey({Counter}));
        T.Edit();
        T.FieldByName(S("TextVerweis")).SetAsInteger(TextVerweis);
        T.Post();
    }

    static QStringList Titel(const TfrmPlanVergleich& F)
    {
        return {F.Label1->text(), F.Label2->text(), F.Label3->text(), F.Label4->text()};
    }
    static QStringList Wahl(const TfrmPlanVergleich& F)
    {
        return {F.cbPlan1->currentText(), F.cbPlan2->currentText(), F.cbPlan3->currentText(),
                F.cbPlan4->currentText()};
    }
    static void Waehlen(TfrmPlanVergleich& F, QComboBox* C, const QString& Text)
    {
        C->setCurrentIndex(C->findText(Text));
        F.cbPlan1CloseUp(C);
    }
};

// Only the findings and the standard care: the standard care moves to the
// second column, the other columns stay empty.
TEST_F(PlanVergleichTest, OneLevelStandsInTheSecondColumnAfterTheRotation)
{
    EbeneSetzen(1);
    TfrmPlanVergleich F(*Z);
    EXPECT_EQ(F.windowTitle(), S("Lösungsvorschläge vergleichen"));
    EXPECT_EQ(Wahl(F), (QStringList{S("(Leer)"), S("Regelversorgung"), S("(Leer)"), S("(Leer)")}));
    EXPECT_EQ(Titel(F), (QStringList{QString(), S("Regelversorgung"), QString(), QString()}));
    QStringList Eintraege;
    for (int I = 0; I < F.cbPlan1->count(); ++I)
        Eintraege << F.cbPlan1->itemText(I);
    EXPECT_EQ(Eintraege, (QStringList{S("(Leer)"), S("Befund"), S("Regelversorgung")}));
    EXPECT_TRUE(F.btnDrucken->isEnabled());
    EXPECT_FALSE(F.Bild(1).isNull());
    EXPECT_TRUE(F.Bild(0).isNull());
    // The silent recalculation: both globals 0 during the run, restored after.
    ASSERT_EQ(Z->Laeufe.size(), 1u);
    EXPECT_EQ(Z->Laeufe[0].Ebene, 1);
    EXPECT_FALSE(Z->Laeufe[0].Matabfrage);
    EXPECT_EQ(Z->Laeufe[0].Kostauf, 0);
    EXPECT_FALSE(Z->Laeufe[0].ZaPosFenster);
    EXPECT_TRUE(MatabfrageZeigen);
    EXPECT_EQ(KostaufZeigen, 2);
}

// A level column: share with the currency, the term of 112 as 12 months,
// the rate, and each patient text once although two symbols carry it.
TEST_F(PlanVergleichTest, ALevelShowsShareTermRateAndEachPatientTextOnce)
{
    Z->Legende[2] = {10, 12, 20};
    TfrmPlanVergleich F(*Z);
    // The current level 2 exists although it has no plan records yet.
    EXPECT_EQ(Wahl(F), (QStringList{S("(Leer)"), S("1.Therapieplan"), S("(Leer)"), S("(Leer)")}));
    EXPECT_TRUE(F.PanelPat2->isVisibleTo(&F));
    EXPECT_EQ(F.PanelPatant2->text(), S("200,50 EUR"));
    EXPECT_EQ(F.LabelKredit2->text(), S("12 Monate"));
    EXPECT_EQ(F.PanelKredit2->text(), S("mtl. 20,00 EUR"));
    EXPECT_TRUE(F.PanelKredit2->isVisibleTo(&F));
    EXPECT_TRUE(F.MemoPlan2->isVisibleTo(&F));
    EXPECT_EQ(F.MemoPlan2->toPlainText(),
              S("Pro :\nHält lange\nSieht natürlich aus\nSchnell fertig\nContra :\nHöhere Kosten"));

    // "Befund" shows its chart and title but no share, instalment or texts.
    Waehlen(F, F.cbPlan3, S("Befund"));
    EXPECT_EQ(F.Label3->text(), S("Befund"));
    EXPECT_FALSE(F.Bild(2).isNull());
    EXPECT_FALSE(F.PanelPat3->isVisibleTo(&F));
    EXPECT_FALSE(F.MemoPlan3->isVisibleTo(&F));
    EXPECT_TRUE(F.MemoPlan3->toPlainText().isEmpty());
    EXPECT_EQ(Z->AktuelleEbene(), 0);

    // Without a term the instalment is empty and hidden.
    H->tblBelege.Edit();
    H->tblBelege.FieldByName(S("Laufzeit")).SetAsInteger(0);
    H->tblBelege.Post();
    Waehlen(F, F.cbPlan1, S("1.Therapieplan"));
    EXPECT_TRUE(F.LabelKredit1->text().isEmpty());
    EXPECT_FALSE(F.PanelKredit1->isVisibleTo(&F));
    // The level's legend was made afresh, not added to: the report reads it.
    {
        TTable L;
        L.SetDatabaseName(S("Daruze"));
        L.SetTableName(S("GZSLEGENDE.DB"));
        L.Open();
        int Zeilen = 0;
        for (L.First(); !L.Eof(); L.Next())
            Zeilen += L.FieldByName(S("Buchung")).AsInteger() == Buchung &&
                      L.FieldByName(S("PlanungNr")).AsInteger() == 2;
        EXPECT_EQ(Zeilen, 3);
    }

    // The rotation moves everything and recomputes nothing.
    const size_t Laeufe = Z->Laeufe.size();
    F.btnROLClick();
    EXPECT_EQ(Wahl(F), (QStringList{S("1.Therapieplan"), S("Befund"), S("(Leer)"), S("1.Therapieplan")}));
    EXPECT_EQ(Titel(F), (QStringList{S("1.Therapieplan"), S("Befund"), QString(), S("1.Therapieplan")}));
    EXPECT_EQ(F.PanelPatant1->text(), S("200,50 EUR"));
    EXPECT_EQ(F.LabelKredit1->text(), S("12 Monate"));
    EXPECT_TRUE(F.PanelKredit1->isVisibleTo(&F));
    EXPECT_FALSE(F.PanelPat2->isVisibleTo(&F));
    EXPECT_FALSE(F.MemoPlan3->isVisibleTo(&F));
    EXPECT_TRUE(F.Bild(2).isNull());
    EXPECT_TRUE(F.LabelKredit4->text().isEmpty());
    EXPECT_FALSE(F.PanelKredit4->isVisibleTo(&F));
    EXPECT_TRUE(F.MemoPlan4->toPlainText().startsWith(S("Pro :")));
    F.btnRORClick();
    EXPECT_EQ(Wahl(F), (QStringList{S("1.Therapieplan"), S("1.Therapieplan"), S("Befund"), S("(Leer)")}));
    EXPECT_EQ(F.LabelKredit2->text(), S("12 Monate"));
    EXPECT_EQ(Z->Laeufe.size(), Laeufe);
}

TEST_F(PlanVergleichTest, TheHelpersGiveTheLiteralTexts)
{
    EXPECT_EQ(VergleichBereichFormel(true),
              S("StringVar Sprache;\rBooleanVar KoFuFlag;\rWhilePrintingRecords;\rSprache:= \"\";\rKoFuFlag:= True;\r"));
    EXPECT_TRUE(VergleichBereichFormel(false).endsWith(S("KoFuFlag:= False;\r")));
    struct {
        int Laufzeit;
        const char* Text;
    } const Fall[] = {{0, ""}, {-3, ""}, {1, "1 Monate"}, {100, "100 Monate"}, {112, "12 Monate"}, {36, "36 Monate"}};
    for (const auto& C : Fall)
        EXPECT_EQ(VergleichLaufzeitText(C.Laufzeit), S(C.Text)) << C.Laufzeit;
    EXPECT_EQ(VergleichSpaltenText(2, true, S("1.Therapieplan"), S("Brücke"), true, S("200,50 EUR"), S("12 Monate"),
                                   S("mtl. 20,00 EUR")),
              S("1.Therapieplan\rBrücke\rPatientenanteil ca. : 200,50 EUR\roder 12 Monate mtl. 20,00 EUR"));
    EXPECT_EQ(VergleichSpaltenText(0, true, S("Befund"), S("Brücke"), false, QString(), QString(), QString()),
              QString());
    EXPECT_EQ(VergleichSpaltenText(1, true, S("Regelversorgung"), QString(), true, S("1,00 EUR"), QString(), QString()),
              S("Regelversorgung\rPatientenanteil ca. : 1,00 EUR"));
    EXPECT_EQ(VergleichMemo({}, {S("x")}), (QStringList{S("Contra :"), S("x")}));
    EXPECT_TRUE(VergleichMemo({}, {}).isEmpty());
}

// Columns 2 and 4 empty: the row gets the fields of columns 1 and 3, the
// pictures at half size, Anzahl 5; the job is landscape, kind 4, with the
// formula; the printer of the class is restored.
TEST_F(PlanVergleichTest, APrintWritesTheRowOfTheFilledColumnsAndRunsTheReport)
{
    PlanSaetzeEinfuegen(Buchung, {{1, 14, 10, 101, 1}});
    Z->Legende[2] = {20};
    Anhaengen(S("Daruze"), S("BUCHZUS.DB"), {{S("Buchungs-Nr"), Buchung}, {S("PlanungNr"), 2}, {S("Arbeitsart"), S("Teleskop")}});
    TfrmPlanVergleich F(*Z);
    EXPECT_EQ(Wahl(F), (QStringList{S("(Leer)"), S("Regelversorgung"), S("1.Therapieplan"), S("(Leer)")}));
    Waehlen(F, F.cbPlan1, S("Regelversorgung"));
    Waehlen(F, F.cbPlan2, S("(Leer)"));
    Waehlen(F, F.cbPlan3, S("1.Therapieplan"));
    EXPECT_TRUE(F.Bild(1).isNull());
    const QImage Bild1 = F.Bild(0), Bild3 = F.Bild(2);
    ASSERT_FALSE(Bild1.isNull());

    // A cancelled printer dialog changes nothing.
    DruckerDialogAusfuehren = [](TQVPrinterDialog&) { return false; };
    F.btnDruckenClick(false);
    EXPECT_EQ(Auftraege, 0);
    {
        TTable B;
        B.SetDatabaseName(S("Daruze"));
        B.SetTableName(S("GZSBILDER.DB"));
        B.Open();
        EXPECT_TRUE(B.IsEmpty());
    }

    std::pair<int, int> Gezeigt;
    DruckerDialogAusfuehren = [&](TQVPrinterDialog& D) {
        Gezeigt = {D.Index(), D.Copies()};
        D.SetIndex(0);
        D.SetCopies(3);
        return true;
    };
    Calls.clear();
    F.btnDruckenClick(false);
    // The level's supplement record is stored for the report.
    EXPECT_TRUE(Calls.contains(S("BuchZusSpeichern"))) << Calls.join(S(", ")).toStdString();
    EXPECT_EQ(Gezeigt, std::make_pair(2, 2));
    EXPECT_EQ(Settings.Drucker[4], 3);
    ASSERT_EQ(Auftraege, 1);
    EXPECT_EQ(QFileInfo(R.ReportName).fileName(), S("PATINFOVERGLEICH.RPT"));
    EXPECT_EQ(R.Selection.value_or(QString()), S("{buchung.Buchungs-Nr}=") + QString::number(Buchung));
    EXPECT_TRUE(R.Landscape);
    EXPECT_EQ(R.Copies, 3);
    EXPECT_EQ(PrintServer->Copies, 3);
    ASSERT_EQ(Formeln.size(), 1);
    EXPECT_EQ(Formeln[0], S("Bereich=") + VergleichBereichFormel(false));

    TTable B;
    B.SetDatabaseName(S("Daruze"));
    B.SetTableName(S("GZSBILDER.DB"));
    B.SetIndexFieldNames(S("Buchung;PlanungNr"));
    B.Open();
    ASSERT_TRUE(B.FindKey({Buchung, 2}));
    EXPECT_EQ(B.RecordCount(), 1);
    EXPECT_EQ(B.FieldByName(S("Anzahl")).AsInteger(), 5);
    EXPECT_EQ(B.FieldByName(S("Text01")).AsString(), S("Regelversorgung\rPatientenanteil ca. : 100,50 EUR\roder 12 Monate mtl. 10,00 EUR"));
    EXPECT_EQ(B.FieldByName(S("Text03")).AsString(),
              S("1.Therapieplan\rTeleskop\rPatientenanteil ca. : 200,50 EUR\roder 12 Monate mtl. 20,00 EUR"));
    EXPECT_EQ(B.FieldByName(S("TextVergleich03")).AsString(), S("Pro :\r\nSchnell fertig"));
    EXPECT_TRUE(B.FieldByName(S("TextVergleich01")).AsString().isEmpty());
    for (const char* Leer : {"Text02", "Text04", "TextVergleich02", "TextVergleich04", "Bild02", "Bild04"})
        EXPECT_TRUE(B.FieldByName(S(Leer)).IsNull() || B.FieldByName(S(Leer)).AsString().isEmpty()) << Leer;
    for (const auto& [Feld, Voll] : {std::pair{"Bild01", Bild1}, std::pair{"Bild03", Bild3}}) {
        const QImage Halb = DecodeBmp(static_cast<TBlobField&>(B.FieldByName(S(Feld))).Bytes()).Image;
        EXPECT_EQ(Halb.width(), Voll.width() / 2) << Feld;
        EXPECT_EQ(Halb.height(), Voll.height() / 2) << Feld;
    }

    // A second print rewrites the same row.
    B.Close();
    Waehlen(F, F.cbPlan3, S("(Leer)"));
    F.btnDruckenClick(false);
    B.Open();
    EXPECT_EQ(B.RecordCount(), 1);
    ASSERT_TRUE(B.FindKey({Buchung, 2}));
    EXPECT_TRUE(B.FieldByName(S("Text03")).AsString().isEmpty());
    EXPECT_FALSE(B.FieldByName(S("Text01")).AsString().isEmpty());
}

// KoFuFlag needs both the header setting of the class and a logo of the
// booking's laboratory.
TEST_F(PlanVergleichTest, TheLogoFlagNeedsTheSettingAndTheLaboratoryLogo)
{
    DruckerDialogAusfuehren = [](TQVPrinterDialog&) { return true; };
    auto Drucken = [&] {
        TfrmPlanVergleich F(*Z);
        F.btnDruckenClick(false);
        return Formeln.value(0);
    };
    Settings.KoFu[4] = true;
    EXPECT_EQ(Drucken(), S("Bereich=") + VergleichBereichFormel(false));
    QImage Logo(20, 10, QImage::Format_RGB888);
    Logo.fill(Qt::blue);
    const QString LaborNr = Z->tblBuchungLaborNr().AsString();
    LaborLogoSetzen(LaborNr, Logo);
    EXPECT_EQ(Drucken(), S("Bereich=") + VergleichBereichFormel(true));
    Settings.KoFu[4] = false;
    EXPECT_EQ(Drucken(), S("Bereich=") + VergleichBereichFormel(false));
}

// The report of the row the window wrote: landscape, the four columns'
// texts; a picture of the window for review.
TEST_F(PlanVergleichTest, TheComparisonReportPrintsTheRowInLandscape)
{
    PlanSaetzeEinfuegen(Buchung, {{1, 14, 10, 101, 1}});
    Z->Legende[2] = {10, 20};
    TfrmPlanVergleich F(*Z);
    F.resize(1000, 650);
    const QString Ablage = QDir::cleanPath(S(QUORBEL_FACTORY_DATA "/../../report-review"));
    QDir().mkpath(Ablage);
    EXPECT_TRUE(F.grab().save(Ablage + S("/frmPlanVergleich.png")));
    DruckerDialogAusfuehren = [](TQVPrinterDialog&) { return true; };
    F.btnDruckenClick(false);
    ASSERT_EQ(Auftraege, 1);

    Settings.ProgramPath = Tree.ProgramDir();
    QDir().mkpath(Tree.ProgramDir());
    QFile::remove(Tree.ProgramDir() + S("/PATINFOVERGLEICH.RPT"));
    ASSERT_TRUE(QFile::copy(S(QUORBEL_SOURCE_DIR "/data/reports/PATINFOVERGLEICH.RPT"),
                            Tree.ProgramDir() + S("/PATINFOVERGLEICH.RPT")));
    PrintServer->CreateEngine = [] { return CreateReportEngine(); };
    const QString Pdf = Tree.Path(S("vergleich.pdf"));
    const QStringList Formelpaar{S("Bereich"), VergleichBereichFormel(false)};
    ASSERT_TRUE(PrintReport(1, S("PATINFOVERGLEICH.RPT"), S("{buchung.Buchungs-Nr}=") + QString::number(Buchung),
                            false, &Formelpaar, 1, 4, Pdf, true));
    const QString Info = RunTool(S("pdfinfo"), {Pdf}).Out;
    EXPECT_TRUE(Info.contains(QRegularExpression(S("Page size:\\s+841.\\d+ x 595")))) << Info.toStdString();
    QString Text = RunTool(S("pdftotext"), {S("-layout"), Pdf, S("-")}).Out;
    Text.replace(QRegularExpression(S("\\s+")), S(" "));
    for (const char* Erwartet : {"Lösungsvorschläge im Vergleich", "Maier, Petra", "Regelversorgung",
                                 "1.Therapieplan", "Patientenanteil ca. : 100,50 EUR", "oder 12 Monate mtl. 20,00 EUR",
                                 "Pro :", "Hält lange", "Contra :", "Höhere Kosten"})
        EXPECT_TRUE(Text.contains(S(Erwartet))) << Erwartet << "\n" << Text.toStdString();
    RunTool(S("pdftoppm"), {S("-r"), S("50"), S("-png"), S("-singlefile"), Pdf, Ablage + S("/PATINFOVERGLEICH")});
}

// The plan screen's launcher opens the registered window and returns to
// the level shown before.
TEST_F(PlanVergleichTest, TheLauncherOpensTheWindowAndRestoresTheLevel)
{
    TfrmPlanVergleich* Gezeigt = nullptr;
    Z->Dialoge.Registrieren(S("TfrmPlanVergleich"), [&] {
        return std::make_unique<TFensterDialog<TfrmPlanVergleich>>(std::make_unique<TfrmPlanVergleich>(*Z),
                                                                   [&](TfrmPlanVergleich& F) {
                                                                       Gezeigt = &F;
                                                                       EXPECT_TRUE(F.btnSenden->isVisibleTo(&F));
                                                                       EXPECT_FALSE(F.btnDrucken->isVisibleTo(&F));
                                                                       Waehlen(F, F.cbPlan1, S("Befund"));
                                                                       return int(mrCancel);
                                                                   });
    });
    SendeModus = true;
    Z->PlanVergleichZeigen();
    ASSERT_NE(Gezeigt, nullptr);
    EXPECT_EQ(Z->AktuelleEbene(), 2);
}

// Every level the window shows loads its own kind of work, cost bearers and
// pictures into the booking; after "Schliessen" the booking holds the
// starting level's values again, so a later save cannot store another
// level's values under it. The findings level, which has no record yet when
// the window opens, is restored whole too.
TEST_F(PlanVergleichTest, ClosingTheComparisonBringsBackTheStartingLevelsValues)
{
    Z->ZusatzSpeichern = true;
    Anhaengen(S("Daruze"), S("BUCHZUS.DB"),
              {{S("Buchungs-Nr"), Buchung}, {S("PlanungNr"), 2}, {S("Arbeitsart"), S("Teleskop")}, {S("KoTr"), 11},
               {S("Photo1"), 21}});
    Anhaengen(S("Daruze"), S("BUCHZUS.DB"),
              {{S("Buchungs-Nr"), Buchung}, {S("PlanungNr"), 3}, {S("Arbeitsart"), S("Krone")}, {S("KoTr"), 12},
               {S("Photo1"), 22}});
    PlanSaetzeEinfuegen(Buchung, {{3, 14, 10, 0, 1}});
    const struct {
        int Ebene;
        const char* Arbeitsart;
        int KoTr, Photo;
    } Faelle[] = {{2, "Teleskop", 11, 21}, {0, "Befundarbeit", 13, 23}};
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Ebene);
        Buchungsfeld("PlanungNr", F.Ebene);
        Buchungsfeld("Arbeitsart", S(F.Arbeitsart));
        Buchungsfeld("KoTr", F.KoTr);
        Buchungsfeld("Photo1", F.Photo);
        QStringList Gezeigt;
        Z->Dialoge.Registrieren(S("TfrmPlanVergleich"), [&] {
            return std::make_unique<TFensterDialog<TfrmPlanVergleich>>(
                std::make_unique<TfrmPlanVergleich>(*Z), [&](TfrmPlanVergleich& W) {
                    W.show();
                    Gezeigt = Wahl(W);
                    QTest::mouseClick(W.btnCancel, Qt::LeftButton);
                    return W.result();
                });
        });
        Z->PlanVergleichZeigen();
        // The window showed level 3 last.
        EXPECT_TRUE(Gezeigt.contains(S("2.Therapieplan"))) << Gezeigt.join(S(", ")).toStdString();
        EXPECT_EQ(Z->AktuelleEbene(), F.Ebene);
        const TTable& B = Z->tblBuchung;
        EXPECT_EQ(B.FieldByName(S("Arbeitsart")).AsString(), S(F.Arbeitsart));
        EXPECT_EQ(B.FieldByName(S("KoTr")).AsInteger(), F.KoTr);
        EXPECT_EQ(B.FieldByName(S("Photo1")).AsInteger(), F.Photo);
    }
}

}  // namespace
