// The report files of the cost inquiry and the laboratory order, run for
// real on the demonstration data with the formulas the dialogs build:
// schema and checker, the texts of the PDFs, and the archive pages of an
// order printed beside DS-WIN. First pages and both dialogs are kept as
// pictures for review in the build tree ("report-review").
#include "tests/programsupport/PlanFixture.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/ArchivSeiten.h"
#include "documents/AuftragsDruck.h"
#include "documents/KostenAnfrage.h"
#include "documents/LaborAuftrag.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "plan/PlanCursor.h"
#include "platform/os/TIniFile.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/support/ToolRun.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Decodes at run time, so it takes literals with umlauts as well as the char pointers of the loops
// below, which QStringLiteral could not.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// The reports are taken from the source tree, so the tests run on the files as they are edited
// there.
QString Quelle(const QString& Name)
{
    return S(QUORBEL_SOURCE_DIR "/data/reports/") + Name;
}

// Returns the folder for the review pictures and creates it on demand; mkpath also succeeds when
// it is there already.
QString Ablage()
{
    const QString Ordner = QDir::cleanPath(S(QUORBEL_FACTORY_DATA "/../../report-review"));
    QDir().mkpath(Ordner);
    return Ordner;
}

// Renders page 1 at 60 dpi. With -singlefile pdftoppm appends .png itself, so Ziel has no ending.
// The old picture goes first, so that a failed run cannot leave an outdated one for review.
void ErsteSeiteAblegen(const QString& Pdf, const QString& Name)
{
    const QString Ziel = Ablage() + QLatin1Char('/') + Name;
    QFile::remove(Ziel + S(".png"));
    const ToolResult R =
        RunTool(S("pdftoppm"), {S("-r"), S("60"), S("-png"), S("-f"), S("1"), S("-singlefile"), Pdf, Ziel});
    EXPECT_EQ(R.Code, 0) << R.Out.toStdString();
}

// The dash sends the text to standard output. Runs of white space become one blank, so that a
// search for "Keramik, Gold" does not depend on column gaps or line breaks.
QString Text(const QString& Pdf)
{
    QString T = RunTool(S("pdftotext"), {S("-layout"), Pdf, S("-")}).Out;
    return T.replace(QRegularExpression(S("\\s+")), S(" "));
}

const QStringList Berichte{S("KostenAnfrage.rpt"), S("LaborAuftrag.rpt")};

// Sets up one booking with its voucher, tooth cross and sender, and prints reports on it into PDF
// files. The changed globals are put back in TearDown, so that later tests start as before.
class AuftragsBerichteTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    int Buchung = 0;
    // Ties the data together: the stored voucher, the booking's BelegReferenz and the rows in
    // Termine.db carry this number.
    const int Referenz = 4713;
    bool DsWinVorher = false;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenPlanHost();
        CreateSession();
        H->tblBelege.Append();
        H->tblBelege.FieldByName(S("Punktwert")).SetAsFloat(1.1);
        H->tblBelege.FieldByName(S("AufNummer")).SetAsString(S("A-2026-817"));
        H->tblBelege.Post();
        Buchung = AppendBooking(S("Maier, Petra"), S("Brücke 14-16"), 0, 2);
        DsWinVorher = DsWinVorhanden;
        // Off by default; the archive test switches it on for itself.
        DsWinVorhanden = false;

        Settings.ProgramPath = Tree.ProgramDir();
        Settings.DatenPfad = DataDir();
        QDir().mkpath(Tree.ProgramDir());
        QDir().mkpath(Tree.Path(S("out")));
        for (const QString& Name : Berichte) {
            // QFile::copy does not overwrite, so a report already in the program folder has to be
            // removed or the copy would fail.
            QFile::remove(Tree.ProgramDir() + QLatin1Char('/') + Name);
            ASSERT_TRUE(QFile::copy(Quelle(Name), Tree.ProgramDir() + QLatin1Char('/') + Name));
        }
        // A fixed list of printers, so that the result does not depend on what is installed on the
        // machine.
        SetPrinterListSource(ThreePrinters);
        SetPrinterListProvider([] { return ThreePrinters().Names(); });
        CreatePrintObjects();
        Settings.HDBE = Settings.HDST = Settings.HDSA = false;
        SendeModus = false;

        SetParam(H->tblParam, "AnschriftText", S("Dr. Beispiel, Musterstadt"));
        SetParam(H->tblParam, "Labor_1", S("Dentallabor Muster GmbH"));
        SetParam(H->tblParam, "Labor_2", S("Werkstattweg 7"));
        Anhaengen(S("Daruze"), S("BELEG.DB"),
                  {{S("Kunde"), S("10001")}, {S("Typ"), 1}, {S("BelegSplit"), 0}, {S("AufNummer"), S("A-2026-817")},
                   {S("Referenz"), Referenz}, {S("Zahnfarbe"), S("A3,5")},
                   {S("Notizen"), S("Bitte Stumpffarbe beachten")}, {S("Patient"), S("Maier, Petra")}});
        // The texts of the tooth cross, "ww", "KV" and "BM", are what the tests look for in the
        // PDFs.
        Anhaengen(S("Daruze"), S("GZSKREUZ.DB"),
                  {{S("Buchung"), Buchung}, {S("PlanungNr"), 2}, {S("14b"), S("ww")}, {S("141"), S("KV")},
                   {S("161"), S("BM")}});
        if (!InBearbeitung(Session->tblBuchung))
            Session->tblBuchung.Edit();
        Session->tblBuchung.FieldByName(S("BelegReferenz")).SetAsInteger(Referenz);
        Session->tblBuchung.Post();
    }

    void TearDown() override
    {
        DruckerDialogAusfuehren = nullptr;
        DsWinVorhanden = DsWinVorher;
        SendeModus = false;
        // The print objects made in SetUp go before the base class takes down what it had set up
        // earlier.
        FreePrintObjects();
        SetPrinterListSource({});
        PlanSessionTest::TearDown();
    }

    // Prints one report for the fixture's booking into a PDF and returns its path. Formeln
    // alternates name and value. An older PDF is removed first, so the file found afterwards comes
    // from this call. A second print of the same report replaces the first.
    QString Drucken(const QString& Bericht, const QStringList& Formeln)
    {
        const QString Ziel = Tree.Path(S("out/") + Bericht + S(".pdf"));
        QFile::remove(Ziel);
        EXPECT_TRUE(PrintReport(1, Bericht, S("{buchung.Buchungs-Nr}=") + QString::number(Buchung), false, &Formeln, 1,
                                5, Ziel, false));
        EXPECT_TRUE(QFile::exists(Ziel)) << Bericht.toStdString();
        return Ziel;
    }
};

TEST_F(AuftragsBerichteTest, BothFilesAreValidForTheSchemaAndTheChecker)
{
    for (const QString& Name : Berichte) {
        SCOPED_TRACE(Name.toStdString());
        const ToolResult Lint = RunTool(
            S("xmllint"), {S("--noout"), S("--schema"), S(QUORBEL_SOURCE_DIR "/platform/reports/report.xsd"), Quelle(Name)});
        EXPECT_EQ(Lint.Code, 0) << Lint.Out.toStdString();
#ifdef QUORBEL_REPORTRUN
        // Runs only in builds that define QUORBEL_REPORTRUN; the schema check above does not need
        // it.
        const ToolResult Check = RunTool(S(QUORBEL_REPORTRUN), {S("--check"), Quelle(Name)});
        EXPECT_EQ(Check.Code, 0) << Check.Out.toStdString();
#endif
    }
}

TEST_F(AuftragsBerichteTest, TheCostInquiryShowsSenderPatientTitleTheCrossAndTheTickedChoices)
{
    // One grade, two materials and one kind of veneer are ticked. The materials must appear joined
    // as "Keramik, Gold", and the choices left unticked must not appear at all.
    TAnfrageWahl Wahl;
    Wahl.GesStd = Wahl.MatAu = Wahl.MatKe = Wahl.VerTeil = true;
    const QString Pdf = Drucken(S("KostenAnfrage.rpt"), {S("Bereich"), KostenAnfrageBereich(Wahl, false)});
    const QString T = Text(Pdf);
    for (const char* Erwartet : {"Dr. Beispiel, Musterstadt",
                                 "Dentallabor Muster GmbH", "Kostenanfrage", "Maier, Petra", "Brücke 14-16", "A3,5",
                                 "Standard", "Keramik, Gold", "Teilverblendet", "KV", "BM", "ww",
                                 "Bitte Stumpffarbe beachten"})
        EXPECT_TRUE(T.contains(S(Erwartet))) << Erwartet << "\n" << T.toStdString();
    for (const char* Fremd : {"Hochwertig", "Preiswert", "Titan", "Vollverblendet"})
        EXPECT_FALSE(T.contains(S(Fremd))) << Fremd << "\n" << T.toStdString();
    ErsteSeiteAblegen(Pdf, S("KostenAnfrage"));
}

TEST_F(AuftragsBerichteTest, TheOrderListsTheStoredAppointmentsRecallAndFactoring)
{
    // The appointments go into Termine.db under the voucher's number, as the report is to show
    // stored appointments and not those of an open window.
    Anhaengen(S("Daruze"), S("Termine.db"),
              {{S("Referenz"), Referenz}, {S("Nummer"), 1}, {S("Bemerkung"), S("Gerüstanprobe")},
               {S("KundeAus"), EncodeDate(2027, 3, 5) + EncodeTime(14, 45, 0, 0)}});
    Anhaengen(S("Daruze"), S("Termine.db"),
              {{S("Referenz"), Referenz}, {S("Nummer"), 2}, {S("Bemerkung"), S("Fertigstellung")},
               {S("KundeAus"), EncodeDate(2027, 3, 19) + EncodeTime(9, 0, 0, 0)}});
    // The three numbers pick grade, material and veneer by position: {1, 2, 1} prints Standard,
    // Gold and Vollverblendet, while {0, 0, 2} further down prints Hochwertig, Keramik and
    // Unverblendet.
    const QStringList Formeln{S("Bereich"),   LaborAuftragBereich({1, 2, 1}, false, false),
                              S("PatHandy"),  RecallFormel(S("0171 2345678")),
                              S("PatEMail"),  RecallFormel(S("petra@example.org")),
                              S("Factoring"), FactoringFormel({true, true, true, false})};
    const QString Pdf = Drucken(S("LaborAuftrag.rpt"), Formeln);
    const QString T = Text(Pdf);
    for (const char* Erwartet :
         {"Dr. Beispiel, Musterstadt", "Laborauftrag", "Maier, Petra", "Standard",
          "Gold", "Vollverblendet", "Gerüstanprobe", "05.03.2027 14:45", "Fertigstellung", "19.03.2027 09:00",
          "0171 2345678", "petra@example.org", "Kasse + Privat", "KV"})
        EXPECT_TRUE(T.contains(S(Erwartet))) << Erwartet << "\n" << T.toStdString();
    // The picture is made before the second print, which writes to the same PDF path.
    ErsteSeiteAblegen(Pdf, S("LaborAuftrag"));

    // The send's shorter "Bereich" and no recall or factoring: no such lines.
    const QString Ohne = Drucken(S("LaborAuftrag.rpt"),
                                 {S("Bereich"), LaborAuftragBereich({0, 0, 2}, false, true), S("PatHandy"),
                                  RecallFormel(QString()), S("PatEMail"), RecallFormel(QString()), S("Factoring"),
                                  FactoringFormel({})});
    const QString T2 = Text(Ohne);
    for (const char* Erwartet : {"Laborauftrag", "Hochwertig", "Keramik", "Unverblendet"})
        EXPECT_TRUE(T2.contains(S(Erwartet))) << Erwartet << "\n" << T2.toStdString();
    EXPECT_FALSE(T2.contains(S("Recall"))) << T2.toStdString();
    EXPECT_FALSE(T2.contains(S("Factoring"))) << T2.toStdString();
}

// A program-made order number prints as every window shows it, year and
// number apart; a number typed otherwise prints as it stands.
TEST_F(AuftragsBerichteTest, BothPrintsShowTheOrderNumberAsTheWindowsShowIt)
{
    const QStringList AnfrageFormeln{S("Bereich"), KostenAnfrageBereich(TAnfrageWahl{}, false)};
    const QStringList AuftragFormeln{S("Bereich"),   LaborAuftragBereich({0, 0, 0}, false, false),
                                     S("PatHandy"),  RecallFormel(QString()),
                                     S("PatEMail"),  RecallFormel(QString()),
                                     S("Factoring"), FactoringFormel({})};
    // Pairs of stored and printed number: 202600000002 is split after the four digits of the year
    // into 2026-00000002, while A-2026-817 stays whole.
    for (const auto& [Nummer, Gedruckt] :
         {std::pair{"202600000002", "2026-00000002"}, std::pair{"A-2026-817", "A-2026-817"}}) {
        SCOPED_TRACE(Nummer);
        ASSERT_TRUE(Aendern(S("Daruze"), S("BELEG.DB"), S("Referenz"), Referenz, {{S("AufNummer"), S(Nummer)}}));
        for (const auto& [Bericht, Formeln] :
             {std::pair{S("KostenAnfrage.rpt"), AnfrageFormeln}, std::pair{S("LaborAuftrag.rpt"), AuftragFormeln}}) {
            SCOPED_TRACE(Bericht.toStdString());
            const QString T = Text(Drucken(Bericht, Formeln));
            EXPECT_TRUE(T.contains(S("Auftrag-Nr. ") + S(Gedruckt))) << T.toStdString();
            // The raw number may be ruled out only where the printed form differs; for A-2026-817
            // both are the same text.
            if (QLatin1String(Nummer) != QLatin1String(Gedruckt)) {
                EXPECT_FALSE(T.contains(S(Nummer))) << T.toStdString();
            }
        }
    }
}

// Beside DS-WIN with the archive switched on, the order's pages go into
// the voucher's archive folder under "LA", then the normal print runs.
TEST_F(AuftragsBerichteTest, AnOrderPrintedBesideDsWinFilesItsPagesAsLAAndThenPrints)
{
    RecordedEngine R;
    QStringList Gedruckt;
    // Replaces the print engine by one that notes the file name of each report it executes, so the
    // normal print can be checked without a printer.
    PrintServer->CreateEngine = [&] {
        auto E = std::make_unique<RecordingEngine>(R);
        E->OnExecute = [&] { Gedruckt << QFileInfo(R.ReportName).fileName(); };
        return E;
    };
    // Answers the printer dialog with OK, as nobody is there to click.
    DruckerDialogAusfuehren = [](TQVPrinterDialog&) { return true; };
    DsWinVorhanden = true;
    Settings.DsWinPfad = Tree.Path(S("dswin"));
    TIniFile(IniFileName(0)).WriteString(S("Vorgaben"), S("DSWIN_ARCHIV"), S("1"));
    H->tblBelege.Edit();
    TdlgLaborAuftrag D(*Session);
    D.btnDruckenClick();
    // The folder is named after the voucher's order number. The page files join the stem LA with a
    // page number, hence LA1.EMF.
    const QString Archiv = Tree.Path(S("dswin/Kalvor/A-2026-817"));
    EXPECT_EQ(QuensilDateistamm(), S("LA"));
    EXPECT_EQ(QDir::cleanPath(QuensilZielordner()), QDir::cleanPath(Archiv));
    EXPECT_TRUE(QDir(Archiv).entryList({S("*.EMF")}).contains(S("LA1.EMF"))) << QDir(Archiv).entryList().join(S(",")).toStdString();
    EXPECT_EQ(Gedruckt, QStringList{S("LaborAuftrag.rpt")});

    // Without the switch no pages are written; the print still runs.
    TIniFile(IniFileName(0)).WriteString(S("Vorgaben"), S("DSWIN_ARCHIV"), S("0"));
    // The folder is removed first, so finding it again would mean that pages were written despite
    // the switch.
    QDir(Archiv).removeRecursively();
    TdlgKostenAnfrage K(*Session);
    K.btnDruckenClick();
    EXPECT_FALSE(QDir(Archiv).exists());
    // The list has grown over both halves: the order, then the inquiry. The outer parentheses keep
    // the macro from splitting at the comma within the braces.
    EXPECT_EQ(Gedruckt, (QStringList{S("LaborAuftrag.rpt"), S("KostenAnfrage.rpt")}));
}

TEST_F(AuftragsBerichteTest, PicturesOfBothDialogs)
{
    Session->tshZahnkreuzEnter();
    TdlgKostenAnfrage K(*Session);
    K.chbGesStd->setChecked(true);
    // The dialog is not shown, so it is brought to its proper size by hand before grab renders it.
    K.adjustSize();
    EXPECT_TRUE(K.grab().save(Ablage() + S("/dlgKostenAnfrage.png")));
    TdlgLaborAuftrag L(*Session);
    L.adjustSize();
    EXPECT_TRUE(L.grab().save(Ablage() + S("/dlgLaborAuftrag.png")));
}

}  // namespace
