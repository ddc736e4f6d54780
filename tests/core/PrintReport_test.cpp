// The central report job against the recording engine, its rule tables, and
// one run through the real report engine into a PDF.
#include "core/ExecutableName.h"
#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TUserRights.h"
#include "lib/jximports/system/MsgResponder.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/platform/reports/ReportFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Python.h"

#include "lib/kalvorutil/data/Preview.h"
#include "lib/kalvorutil/data/PrinterList.h"
#include "platform/reports/PdfFilePrinter.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Exports Args[2] as the grouped list of booking 2 with every file write
// bounded to 4 KiB (SIGXFSZ ignored, so the write fails instead of the
// process); says "ok" or "fehlgeschlagen", then each message shown.
QUORBEL_CHILD_ENTRY(PrintReportUnderFileSizeLimit)
{
    // The child is a process of its own and has nothing of the fixture's setup, so it repeats the
    // parts the job needs. Args[0] is the program folder, Args[1] the data folder and Args[2] the
    // file to export.
    ResetSettings();
    Settings.ProgramPath = Args[0];
    Settings.DatenPfad = Args[1];
    SetExecutableName(QStringLiteral("/opt/quorbel/quorbel"));
    SetPrinterListSource(ThreePrinters);
    ScriptedResponder Answers;
    // Messages go into a log instead of a box that would wait for a click in a process nobody
    // watches.
    SetMsgResponder(&Answers);
    CreatePrintObjects();
    bool Ok = false;
    {
        // The object lives only in this block, so the limit covers the print job and not the lines
        // the child reports afterwards.
        FileSizeLimit Full(4096);
        Ok = PrintReport(1, QStringLiteral("liste.rpt"), QStringLiteral("{buchung.Buchungs-Nr}=2"), false, nullptr, 1, 0,
                         Args[2], false);
    }
    // The parent reads line by line: first the verdict, then one line for each message. Carriage
    // returns inside a message become "|" to keep it on one line, and the parent looks for "||"
    // where the message had an empty line.
    ChildSay(Ok ? QStringLiteral("ok") : QStringLiteral("fehlgeschlagen"));
    for (const MsgRequest& M : Answers.Log())
        ChildSay(QString(M.Text).replace(QLatin1Char('\r'), QLatin1Char('|')));
    FreePrintObjects();
    // The responder is a local object, so the global pointer to it is taken back before the
    // function ends, and only after the print objects are gone.
    SetMsgResponder(nullptr);
    return 0;
}

// Sets up the global settings, hooks and print objects for each test and takes them back
// afterwards. Jobs run against a RecordingEngine that writes into R; tests that need real output
// put another CreateEngine in its place.
class PrintReportTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        ResetSettings();
        Settings.ProgramPath = Tree.ProgramDir();
        Settings.DatenPfad = Tree.DataDir();
        Settings.PostAusPfad = Tree.Path(QStringLiteral("postaus"));
        SetExecutableName(QStringLiteral("/opt/quorbel/quorbel"));
        // The lambdas read the members when they are called, so a test can change Printers or
        // Voucher after SetUp and the next job sees it.
        SetPrinterListSource([this] { return Printers; });
        SetReportVoucherProvider([this] { return Voucher; });
        SetMsgResponder(&Answers);
        CreatePrintObjects();
        // This is a member of the PrintServer object, hence its place after CreatePrintObjects.
        // Each engine is new but records into the same R, so R shows what the latest job wrote
        // over earlier ones.
        PrintServer->CreateEngine = [this] { return std::make_unique<RecordingEngine>(R); };
        SendeModus = false;
    }
    void TearDown() override
    {
        // The print objects go first, while the responder and the hooks are still there. The hooks
        // capture this fixture and must not outlive it.
        FreePrintObjects();
        SetMsgResponder(nullptr);
        SetReportVoucherProvider({});
        SetMailComposerHook({});
        SetPrinterListSource({});
        SetExecutableName(QString());
        SendeModus = false;
        ResetSettings();
        ReportFixture::TearDown();
    }
    // Short form for the plain case: no selection formula, no preview, no formula pairs, one copy.
    // Tests that need one of these call PrintReport directly.
    bool Print(int Printer, const QString& Report, int Kind = 0, const QString& Export = QString())
    {
        return PrintReport(Printer, Report, QString(), false, nullptr, 1, Kind, Export, false);
    }
    // Leaves out the beeps, so a position here is not the position in Answers.Log(): a beep at 0
    // and its message at 1 give Messages()[0].
    QStringList Messages() const
    {
        QStringList Texts;
        for (const MsgRequest& M : Answers.Log())
            if (M.Kind == MsgRequest::TKind::Message)
                Texts << M.Text;
        return Texts;
    }
    // Makes a file that exists by name only. That is enough for choosing a report, but the content
    // is no report the real engine could print.
    void Touch(const QString& Rel)
    {
        QDir().mkpath(QFileInfo(Tree.Path(Rel)).absolutePath());
        WriteFileBytes(Tree.Path(Rel), "x");
    }

    // Laser, Tinte and Etiketten in this order; Tinte is the default printer.
    TPrinterList Printers = ThreePrinters();
    TReportVoucher Voucher;
    ScriptedResponder Answers;
    RecordedEngine R;
};

// Arguments from 1 on are turned into a zero-based index: 1 gives 0 (Laser), 3 gives 2
// (Etiketten). 0, 99 and 250 give -1 with an empty name, which leaves the choice to the default
// printer.
TEST_F(PrintReportTest, PrinterIndexCountsFromOneAndFrom99OnMeansTheDefault)
{
    CurrentUser = QStringLiteral("Dr. Weiß");   // the outside print server takes the job with its user
    const std::tuple<int, int, const char*> Cases[] = {
        {0, -1, ""}, {1, 0, "Laser"}, {3, 2, "Etiketten"}, {99, -1, ""}, {250, -1, ""}};
    for (const auto& [Argument, Index, Name] : Cases) {
        SCOPED_TRACE(Argument);
        ASSERT_TRUE(Print(Argument, QStringLiteral("liste.rpt")));
        EXPECT_EQ(PrintServer->PrinterIndex, Index);
        EXPECT_EQ(R.PrinterName, QString::fromLatin1(Name));
    }
    EXPECT_EQ(PrintServer->Title, QStringLiteral("quorbel Report"));
    EXPECT_EQ(PrintServer->UserName, QStringLiteral("Dr. Weiß"));
    // TearDown does not reset this global, so the test does it before the next one can see the
    // name.
    CurrentUser.clear();
    EXPECT_EQ(PrintServer->ReportPath, Tree.ProgramDir());
    EXPECT_EQ(PrintServer->DataPath, Tree.DataDir());
}

// A form in FormAnp replaces the report of the program folder, but BELEG.RPT stays with the
// program although FormAnp holds one. A report from another folder such as "anders" keeps its
// folder. With UseNeueReports set, the NEU_ variant is taken for the flyer and patient information
// reports below.
TEST_F(PrintReportTest, CustomFormsAndNewVariantsAreChosenByName)
{
    const QString Program = Tree.ProgramDir();   // ProgramPath has no trailing separator
    const QString Custom = Tree.DataDir() + QStringLiteral("/FormAnp/");
    Touch(QStringLiteral("program/Daten/FormAnp/BELEG.RPT"));
    Touch(QStringLiteral("program/Daten/FormAnp/liste.rpt"));
    Touch(QStringLiteral("program/NEU_FLYER.RPT"));
    Touch(QStringLiteral("program/neu_patinfo.rpt"));
    Touch(QStringLiteral("anders/liste.rpt"));
    Touch(QStringLiteral("anders/NEU_PATINFOQUER.RPT"));
    // File is compared letter by letter: "Liste.rpt" comes back as "liste.rpt", the spelling in
    // FormAnp, whereas "PatInfo.rpt" gives "NEU_PatInfo.rpt" although the file on disk is
    // "neu_patinfo.rpt".
    struct {
        const char* Report;
        int UseNeueReports;
        QString Path, File;
    } Cases[] = {
        {"BELEG.RPT", 1, Program, "BELEG.RPT"},
        {"beleg.rpt", 1, Program, "beleg.rpt"},
        {"Liste.rpt", 0, Custom, "liste.rpt"},
        {"program/Liste.rpt", 0, Custom, "liste.rpt"},
        {"anders/liste.rpt", 0, Tree.Path("anders/"), "liste.rpt"},
        {"FLYER.RPT", 0, Program, "FLYER.RPT"},
        {"FLYER.RPT", 1, Program, "NEU_FLYER.RPT"},
        {"PatInfo.rpt", 1, Program, "NEU_PatInfo.rpt"},
        {"anders/patinfoquer.rpt", 1, Tree.Path("anders/"), "NEU_PATINFOQUER.RPT"},
        {"GZSPraxis.rpt", 1, Program, "GZSPraxis.rpt"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Report);
        Voucher.UseNeueReports = C.UseNeueReports;
        QString Report = QString::fromLatin1(C.Report);
        // A name with a slash is meant relative to the test tree and is made absolute here.
        // "program/Liste.rpt" thus names the program folder explicitly and is still replaced by
        // the custom form.
        if (Report.contains(QLatin1Char('/')))
            Report = Tree.Path(Report);
        ASSERT_TRUE(Print(1, Report));
        EXPECT_EQ(PrintServer->ReportPath, C.Path);
        EXPECT_EQ(PrintServer->ReportFile, C.File);
    }
}

// A language prefix has three effects for kind 4, and each report takes its own share: the
// prefixed text table, a font for the sections and a report name with a leading underscore.
// PATINFO gets all three, PatInfoBilder no table, the cover sheet only the table, and
// PATINFOVERGLEICH and GZSPraxis nothing.
TEST_F(PrintReportTest, PatientLanguageChoosesTextTableFontAndReport)
{
    Settings.PatientLanguagePrefix = QStringLiteral("L1");
    Settings.PatientLanguageCharset = 238;
    // The last field is PatientLanguageCharset, so 238 here has to match the setting above.
    const QString Font = QStringLiteral("ALL;Arial Unicode MS;0;X;X;X;X;238");
    const QString Texts = QStringLiteral("GZSTEXTE.DB=L1GZSTEXTE.DB");
    struct {
        const char* Report;
        QString DataFiles, SectionFont;
        const char* File;
    } Cases[] = {
        {"PATINFO.RPT", Texts, Font, "_PATINFO.RPT"},
        {"PatInfoBilder.rpt", "", Font, "_PatInfoBilder.rpt"},
        {"PATINFOVERGLEICH.RPT", "", "", "PATINFOVERGLEICH.RPT"},
        {"PATINFODECKBLATT.RPT", Texts, "", "PATINFODECKBLATT.RPT"},
        {"GZSPraxis.rpt", "", "", "GZSPraxis.rpt"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Report);
        ASSERT_TRUE(Print(1, QString::fromLatin1(C.Report), 4));
        EXPECT_EQ(PrintServer->DataFiles, C.DataFiles);
        EXPECT_EQ(PrintServer->SectionFont, C.SectionFont);
        EXPECT_EQ(PrintServer->ReportFile, QString::fromLatin1(C.File));
    }
    // The prefix alone switches the text table and the renamed report: both are gone now although
    // the character set is still 238.
    Settings.PatientLanguagePrefix.clear();
    ASSERT_TRUE(Print(1, QStringLiteral("PATINFO.RPT"), 4));
    EXPECT_EQ(PrintServer->DataFiles, QString());
    EXPECT_EQ(PrintServer->ReportFile, QStringLiteral("PATINFO.RPT"));
}

// Expected margins are top, bottom and left in millimetres. Kinds 4 and 0 read the settings at
// their own index, while kind 15 reads the copy margins at index 2. The HKP reports and kinds 31,
// 32, 33 and 35 ignore the settings.
TEST_F(PrintReportTest, MarginsByReportAndKind)
{
    TSettings& S = Settings;
    S.ObererRand[4] = 8, S.UntererRand[4] = 4, S.LinkerRand[4] = 7;
    S.ObererRand[0] = 11, S.UntererRand[0] = 12, S.LinkerRand[0] = 13;
    S.KopieObererRand[2] = 21, S.KopieUntererRand[2] = 22, S.KopieLinkerRand[2] = 23;
    // For PatInfoQuer the left margin is dropped and the bottom depends on the top as well: a
    // bottom of 4 becomes 0 with a top of 8, but 2 with a top of 3. HKP forms get a fixed 3 at the
    // top, and 4 on the left only when HKP is 1.
    struct {
        const char* Report;
        int Kind, Top, Bottom, HKP;
        TReportMargins Expected;
    } Cases[] = {
        {"PatInfoQuer.rpt", 4, 8, 4, 0, {5, 0, 0}},
        {"PatInfoQuer.rpt", 4, 2, 2, 0, {2, 2, 0}},
        {"PatInfoQuer.rpt", 4, 3, 4, 0, {3, 2, 0}},
        {"PatInfo.rpt", 4, 8, 4, 0, {8, 4, 7}},
        {"GZSHKP.rpt", 4, 8, 4, 0, {3, 0, 0}},
        {"gzshkp2.rpt", 0, 8, 4, 1, {3, 0, 4}},
        {"Anfrage1.rpt", 31, 8, 4, 0, {0, 0, 0}},
        {"Einv.rpt", 32, 8, 4, 0, {0, 0, 0}},
        {"Flyer.rpt", 35, 8, 4, 0, {0, 0, 0}},
        {"Kopie.rpt", 15, 8, 4, 0, {21, 22, 23}},
        {"GZSlabor.rpt", 0, 11, 12, 0, {11, 12, 13}},
        {"Zusatz.rpt", 33, 8, 4, 0, {0, 0, 0}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Report) + " " + std::to_string(C.Top));
        // Top and Bottom are used by the kind 4 rows only; in the other rows they are filler.
        if (C.Kind == 4)
            S.ObererRand[4] = C.Top, S.UntererRand[4] = C.Bottom;
        EXPECT_EQ(ReportMargins(QString::fromLatin1(C.Report), C.Kind, C.HKP, S), C.Expected);
    }
    Voucher.HKPFormular = 1;
    ASSERT_TRUE(Print(1, QStringLiteral("GZSHKP.rpt"), 0));
    // The engine takes twips, 1440 to the inch: 3 / 25.4 * 1440 = 170.08, rounded to 170, and 4 mm
    // give 226.77, rounded to 227. Entry 0 is the top margin, entry 2 the left one.
    EXPECT_EQ(R.Margins[0], 170);   // 3 mm
    EXPECT_EQ(R.Margins[2], 227);   // 4 mm
}

TEST_F(PrintReportTest, KindExportsAndFormulaPairsReachTheJob)
{
    // The list alternates name and value, so four entries make the formulas 0 and 1. A null value
    // still produces its formula, "Leer=", and is not skipped.
    const QStringList Formulas = {QStringLiteral("Titel"), QStringLiteral("'A'"), QStringLiteral("Leer"), QString()};
    ASSERT_TRUE(PrintReport(1, QStringLiteral("Flyer.rpt"), QStringLiteral("SAVEDDATA"), false, &Formulas, 2, 35,
                            Tree.Path(QStringLiteral("flyer.rpt")), true));
    EXPECT_EQ(PrintServer->ExportFormat, 1);
    EXPECT_EQ(R.ExportCode, 7);
    EXPECT_EQ(R.Formulas, (std::map<int, QString>{{0, "Titel='A'"}, {1, "Leer="}}));
    // The selection of this job is the word SAVEDDATA instead of a condition, and the engine's
    // data location has to stay unset.
    EXPECT_FALSE(R.DataFilesLocation);
    EXPECT_TRUE(PrintServer->Landscape);
    EXPECT_EQ(PrintServer->Copies, 2);
    // The format follows the ending of the export file: .pdf gives 8, .rpt gives 1. The switch
    // there and back shows that it is worked out anew for each job and does not stick to the
    // shared print server.
    ASSERT_TRUE(Print(1, QStringLiteral("liste.rpt"), 0, Tree.Path(QStringLiteral("liste.pdf"))));
    EXPECT_EQ(PrintServer->ExportFormat, 8);
    ASSERT_TRUE(Print(1, QStringLiteral("liste.rpt"), 0, Tree.Path(QStringLiteral("liste.rpt"))));
    EXPECT_EQ(PrintServer->ExportFormat, 1);
}

TEST_F(PrintReportTest, WithoutPrinterTheJobIsRefusedUnlessSending)
{
    // The printer source reads this member at each call, so the job now finds an empty list.
    Printers = {};
    EXPECT_FALSE(Print(1, QStringLiteral("liste.rpt")));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Es steht kein Drucker zur Verfügung")});
    ASSERT_FALSE(Answers.Log().isEmpty());
    // The beep comes before the message, which is why it is entry 0 of the full log.
    EXPECT_EQ(Answers.Log()[0].Kind, MsgRequest::TKind::Beep);
    // No engine has come and gone, so the refusal happened before the job was started.
    EXPECT_EQ(R.Destroyed, 0);

    // In send mode the missing printer no longer matters: the list is still empty, yet the message
    // count further down stays at one.
    SendeModus = true;
    EXPECT_FALSE(Print(1, QStringLiteral("liste.rpt"), 7));   // no composer: as if closed without sending
    TMailSendRequest Seen;
    // The hook stands in for the mail window, and its return value becomes the result of
    // PrintReport: true means sent.
    SetMailComposerHook([&](const TMailSendRequest& Request) {
        Seen = Request;
        return true;
    });
    Settings.Absender = QStringLiteral("Praxis Dr. Muster");
    Settings.EMailAdresse = QStringLiteral("info@praxis.de");
    EXPECT_TRUE(Print(1, QStringLiteral("liste.rpt"), 7));
    // The sender is put together from two settings, the name followed by the address in brackets.
    EXPECT_EQ(Seen.Sender, QStringLiteral("Praxis Dr. Muster (info@praxis.de)"));
    EXPECT_EQ(Seen.Choice.Subject, QStringLiteral("Liste/Statistik"));
    EXPECT_EQ(Messages().size(), 1);
    EXPECT_EQ(R.Destroyed, 0);
}

TEST(VoucherTitle, KindAndNumberOfTheVoucher)
{
    // The position is the BelegTyp, 0 to 7. Types 8 and 9 have no entry and are handled apart in
    // the loop.
    const char* Kinds[] = {"Rechnung",     "Gutschrift",       "Kulanz",       "Reklamation", "Kostenvoranschlag",
                           "Alternativ-Beleg", "Lieferschein", "Umbuchung"};
    TReportVoucher V;
    // The title breaks the numbers up: 20250300017 becomes 2025-03-00017, and the order number
    // 202512345678 becomes 2025-12345678.
    V.RG_Nummer = QStringLiteral("20250300017");
    V.AufNummer = QStringLiteral("202512345678");
    for (int Typ = 0; Typ <= 9; ++Typ)
        for (int Split : {0, 2}) {
            // Type and split in one number: 32 is type 3 with split 2.
            SCOPED_TRACE(Typ * 10 + Split);
            V.BelegTyp = Typ;
            V.BelegSplit = Split;
            // Type 8 shows the order number and ignores the split. Type 9 falls back to "Beleg"
            // and is tested before Kinds is read, since the table ends at 7. A split of 0 adds
            // nothing, 2 adds ".2".
            QString Expected = Typ == 8 ? QStringLiteral("Auftrag Nr. 2025-12345678")
                                        : QString::fromUtf8(Typ == 9 ? "Beleg" : Kinds[Typ]) +
                                              QStringLiteral(" Nr. 2025-03-00017") +
                                              (Split ? QStringLiteral(".2") : QString());
            EXPECT_EQ(VoucherTitle(V), Expected);
        }
}

TEST(SendStepChoice, SubjectHelpAndAttachmentsByKind)
{
    TReportVoucher V;
    V.BelegTyp = 0;
    V.RG_Nummer = QStringLiteral("20250300017");
    V.AufNummer = QStringLiteral("202512345678");
    V.BelegDatum = EncodeDate(2025, 3, 14);
    V.Patient = QStringLiteral("Erika Muster");
    // Date and patient follow most voucher subjects in this form. The patient information of kind
    // 4 leaves out the date, and lists, charts and the plain report have no tail at all.
    const QString Tail = QStringLiteral(" vom 14.03.2025. Patient: Erika Muster");
    const QStringList Two = {QStringLiteral("Nur Nachricht (ohne Anhang)"), QStringLiteral("Acrobat-Reader-Format (.PDF)")};
    const QStringList Three = Two + QStringList{QStringLiteral("Kalvor-Export-Format (.SVP)")};
    const QString Label7 = QStringLiteral(
        "Für die Online-Abrechnung mit Ihrem Labor, das ORVANTA der Firma KALVOR einsetzt, wählen Sie bitte "
        "SVP-Dateien. SVP-Dateien können elektronisch weiterverarbeitet werden.");
    // The common choice: a subject, a help number and two kinds of attachment. Everything else
    // keeps the defaults of TSendStepChoice, so those defaults are checked as well.
    auto Plain = [&](const QString& Subject, int Help = 0) {
        TSendStepChoice C;
        C.Subject = Subject;
        C.HelpContext = Help;
        C.AttachmentEntries = Two;
        return C;
    };
    // Orders and cost requests of kind 5 add the SVP format as third entry, preselect it (index 2)
    // and show the explaining label. Only a cost request also fills in the message text.
    auto Order = [&](const QString& Subject, int Help, bool Anfrage) {
        TSendStepChoice C = Plain(Subject, Help);
        C.AttachmentEntries = Three;
        C.AttachmentEntry = 2;
        C.Label7 = Label7;
        C.Label7Visible = true;
        C.SetMessage = Anfrage;
        C.Message = Anfrage ? QStringLiteral("Bitte um Angebot") : QString();
        return C;
    };
    // Kind 30 is a message without a document: the subject is left alone, the only entry is the
    // one without attachment, and the recipient is cleared.
    TSendStepChoice Nachricht;
    Nachricht.SetSubject = false;
    Nachricht.AttachmentEntries = {QStringLiteral("nur Nachricht (ohne Anhang)")};
    Nachricht.AttachmentEntry = 0;
    Nachricht.ClearRecipient = true;
    // For kind 5 the report name is matched with its exact case: "KostenAnfrage.rpt" is a cost
    // request with help 42, while "KOSTENANFRAGE.RPT" is treated as an order with help 43.
    struct {
        int Kind;
        const char* Report;
        TSendStepChoice Expected;
    } Cases[] = {
        {0, "GZSPraxis.rpt", Plain(QStringLiteral("Kostenvoranschlag (Heil- und Kostenplan)") + Tail, 45)},
        {0, "GZSlabor.rpt", Plain(QStringLiteral("Laborkalkulation") + Tail, 44)},
        {4, "PatInfoDeckblatt.rpt", Plain(QStringLiteral("Deckblatt Patienteninformation zu Rechnung Nr. 2025-03-00017. Patient: Erika Muster"), 46)},
        {4, "PatInfoBilder.rpt", Plain(QStringLiteral("Anlage zur Patienteninformation zu Rechnung Nr. 2025-03-00017. Patient: Erika Muster"), 46)},
        {4, "PatInfo.rpt", Plain(QStringLiteral("Patienteninformation zu Rechnung Nr. 2025-03-00017. Patient: Erika Muster"), 46)},
        {5, "KostenAnfrage.rpt", Order(QStringLiteral("Kostenanfrage Nr. 2025-12345678") + Tail, 42, true)},
        {5, "LaborAuftrag.rpt", Order(QStringLiteral("Auftrag Nr. 2025-12345678") + Tail, 43, false)},
        {5, "KOSTENANFRAGE.RPT", Order(QStringLiteral("Auftrag Nr. 2025-12345678") + Tail, 43, false)},
        {6, "Grafik.rpt", Plain(QStringLiteral("Grafik"))},
        {7, "Liste.rpt", Plain(QStringLiteral("Liste/Statistik"))},
        {8, "Sammel.rpt", Plain(QStringLiteral("Monats-/Sammelrechnung"))},
        {9, "Ueberw.rpt", Plain(QStringLiteral("Überweisung"))},
        {10, "Arbeit.rpt", Plain(QStringLiteral("Arbeitszettel Nr. 2025-12345678") + Tail)},
        {30, "Nachricht.rpt", Nachricht},
        {31, "Anfrage1.rpt", Plain(QStringLiteral("Ankaufanfrage") + Tail)},
        {32, "Einv.rpt", Plain(QStringLiteral("Einverständniserklärung") + Tail)},
        {33, "Zusatz.rpt", Plain(QStringLiteral("Report"))},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Kind) + " " + C.Report);
        const TSendStepChoice Got =
            SendStepChoice(C.Kind, QString::fromLatin1(C.Report), V, 2, QStringLiteral("Bitte um Angebot"));
        // The subject is compared by itself first, because this prints both texts on a mismatch.
        // The comparison of the whole structure below can only say true or false.
        EXPECT_EQ(Got.Subject.toStdString(), C.Expected.Subject.toStdString());
        EXPECT_TRUE(Got == C.Expected);
    }
    // Without a patient the whole ". Patient: " part goes, including its full stop.
    V.Patient.clear();
    EXPECT_EQ(SendStepChoice(31, QStringLiteral("Anfrage2.rpt"), V, 2, QString()).Subject,
              QStringLiteral("Ankaufanfrage vom 14.03.2025"));
}

// HDST is the only flag switched off, and kinds 6, 7 and 9 are the ones that return false for a
// plain print; kinds 0, 4 and 8 return true.
TEST(UseOleServerFor, FlagsByKindUnlessPdfOrLocalExport)
{
    TSettings S;
    S.HDBE = true;
    S.HDST = false;
    S.HDSA = true;
    // A PDF rules the server out even when sending. Another export rules it out only when it stays
    // local: kind 0 with Export gives false, and with Export and Send it gives true.
    struct {
        int Kind;
        bool Pdf, Export, Send, Expected;
    } Cases[] = {
        {0, false, false, false, true},  {4, false, false, false, true},  {6, false, false, false, false},
        {7, false, false, false, false}, {9, false, false, false, false}, {8, false, false, false, true},
        {0, true, false, false, false},  {0, false, true, false, false},  {0, false, true, true, true},
        {8, true, false, true, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Kind);
        EXPECT_EQ(UseOleServerFor(C.Kind, C.Pdf, C.Export, C.Send, S), C.Expected);
    }
}

// The flags are passed on to the print server, but the job still ends in the recording engine of
// this process with printer output and without a message.
TEST_F(PrintReportTest, OutsideServerFlagsStillPrintInProcess)
{
    Settings.HDBE = Settings.HDST = Settings.HDSA = true;
    EXPECT_TRUE(Print(1, QStringLiteral("liste.rpt")));
    EXPECT_TRUE(PrintServer->UseOleServer);
    EXPECT_EQ(R.Output, QStringLiteral("printer"));
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(PrintReportTest, TheProgramsPrintServerNeverRemovesTheDataFolder)
{
    // A real file gives the two calls something to lose: the first names its folder, the second
    // the root of the whole tree above it.
    Touch(QStringLiteral("program/Daten/BELEG.DB"));
    PrintServer->KillDirectory(Settings.DatenPfad);
    PrintServer->KillDirectory(Tree.Root());
    EXPECT_TRUE(QFileInfo::exists(Tree.DataDir() + QStringLiteral("/BELEG.DB")));
}

TEST_F(PrintReportTest, MailExportFileAndAttachmentFolder)
{
    // Outside send mode the call leaves the name empty; the same call after SendeModus is set
    // gives the full path.
    SetMailExportFile(QStringLiteral("Beleg.pdf"));
    EXPECT_EQ(MailExportFile, QString());
    SendeModus = true;
    SetMailExportFile(QStringLiteral("Beleg.pdf"));
    EXPECT_EQ(MailExportFile, Tree.Path(QStringLiteral("postaus/Beleg.pdf")));
    // A folder setting that already ends in a slash must lead to the same path, without a doubled
    // separator.
    Settings.PostAusPfad += QLatin1Char('/');
    SetMailExportFile(QStringLiteral("Beleg.pdf"));
    EXPECT_EQ(MailExportFile, Tree.Path(QStringLiteral("postaus/Beleg.pdf")));

    // Two documents within one second never share a folder.
    const QString First = MailAttachmentFolder();
    // The calls follow each other so quickly that the time stamp is normally the same. The third
    // one checks that a second clash is solved too.
    const QString Second = MailAttachmentFolder();
    const QString Third = MailAttachmentFolder();
    EXPECT_TRUE(QFileInfo(First).isDir());
    EXPECT_TRUE(First.endsWith(QLatin1Char('/')));
    // The trailing slash is cut off first, since fileName() is empty for a path ending in one.
    // Eight digits, the underscore and six digits make 15.
    EXPECT_EQ(QFileInfo(First.chopped(1)).fileName().size(), 15);   // yyyymmdd_hhnnss
    EXPECT_NE(First, Second);
    EXPECT_NE(Second, Third);
    EXPECT_TRUE(QFileInfo(Second).isDir());
}

TEST_F(PrintReportTest, PdfExportThroughTheReportEngine)
{
    CreateBookings();
    // QFile::copy does not create the target folder, so it has to exist before the report is
    // copied.
    QDir().mkpath(Tree.ProgramDir());
    ASSERT_TRUE(QFile::copy(SamplePath(QStringLiteral("liste.rpt")), Tree.ProgramDir() + QStringLiteral("/liste.rpt")));
    // Swaps the recording engine for the real one, which reads the bookings through the fixture's
    // session.
    PrintServer->CreateEngine = [this] { return CreateReportEngine(&Session); };
    const QString Pdf = Tree.Path(QStringLiteral("liste.pdf"));
    ASSERT_TRUE(PrintReport(1, QStringLiteral("liste.rpt"), QStringLiteral("{buchung.Buchungs-Nr}=2"), false, nullptr,
                            1, 0, Pdf, false));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    // The name asked for, not "liste.PDF": that would be another file here.
    EXPECT_FALSE(QFileInfo::exists(Tree.Path(QStringLiteral("liste.PDF"))));
    // Looks for the texts one after the other, so a heading printed behind its lines would fail.
    ExpectInOrder(PdfText(Pdf), {QStringLiteral("Leistungsliste für Schäfer"), QStringLiteral("Leistung 1")});
}

// A machine without an installed printer: the list holds only the PDF-file
// printer, which is the default, so the plain print asks for a file name and
// writes the PDF there. Used to end in "Es steht kein Drucker zur Verfügung".
TEST_F(PrintReportTest, WithoutAnInstalledPrinterThePrintGoesThroughThePdfFilePrinterIntoTheFileAskedFor)
{
    Printers = WithPdfFilePrinter({});
    ASSERT_EQ(Printers.Names(), QStringList{PdfFilePrinterName()});
    CreateBookings();
    QDir().mkpath(Tree.ProgramDir());
    ASSERT_TRUE(QFile::copy(SamplePath(QStringLiteral("liste.rpt")), Tree.ProgramDir() + QStringLiteral("/liste.rpt")));
    PrintServer->CreateEngine = [this] { return CreateReportEngine(&Session); };
    QStringList Vorschlaege;
    QString Antwort = Tree.Path(QStringLiteral("gedruckt.pdf"));
    // Answers in place of the file dialog and notes the suggested name. Antwort is captured by
    // reference, so changing it later changes the next answer.
    SetPdfFileNameAsker([&](const QString& Vorschlag) {
        Vorschlaege << Vorschlag;
        return Antwort;
    });
    // A failed ASSERT leaves the function at once, and TearDown does not know about the asker. The
    // destructor takes it back on every way out, before the captured locals are gone.
    struct Zuruecksetzen {
        ~Zuruecksetzen() { SetPdfFileNameAsker({}); }
    } Ende;
    // 0 asks for the default printer and 1 for the first in the list; with a single entry both
    // must reach the PDF printer.
    const std::pair<const char*, int> Wege[] = {{"default printer", 0}, {"the list's first printer", 1}};
    for (const auto& [Weg, Drucker] : Wege) {
        SCOPED_TRACE(Weg);
        // Removes the file of the first round, so the second cannot pass by reading the old one.
        QFile::remove(Antwort);
        ASSERT_TRUE(PrintReport(Drucker, QStringLiteral("liste.rpt"), QStringLiteral("{buchung.Buchungs-Nr}=2"), false,
                                nullptr, 1, 0, QString(), false));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
        ExpectInOrder(PdfText(Antwort), {QStringLiteral("Leistungsliste für Schäfer"), QStringLiteral("Leistung 1")});
    }
    // Each print asks once and suggests the report's name with the ending .pdf.
    EXPECT_EQ(Vorschlaege, QStringList({"liste.pdf", "liste.pdf"}));

    // Cancelling the file dialog prints nothing and reports nothing.
    QFile::remove(Antwort);
    // An empty answer stands for a cancelled dialog. The job then returns false, which callers
    // cannot tell from a failure except by the absent message.
    Antwort.clear();
    EXPECT_FALSE(PrintReport(0, QStringLiteral("liste.rpt"), QString(), false, nullptr, 1, 0, QString(), false));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
}

// The PDF printer is added at the end, so the indexes of the installed printers do not shift.
// Tinte remains the default where the system names one; with an empty list PDF-Datei takes that
// place.
TEST(PdfFilePrinter, EndsEveryListAndIsTheDefaultOnlyWhereTheSystemNamesNone)
{
    const TPrinterList Drei = WithPdfFilePrinter(ThreePrinters());
    EXPECT_EQ(Drei.Names(), QStringList({"Laser", "Tinte", "Etiketten", "PDF-Datei"}));
    EXPECT_EQ(Drei.DefaultPrinter, QStringLiteral("Tinte"));
    const TPrinterList Keiner = WithPdfFilePrinter({});
    EXPECT_EQ(Keiner.DefaultPrinter, QStringLiteral("PDF-Datei"));
}

// With the disk full half way, the job used to return success and leave a
// truncated PDF that the send step would mail.
TEST_F(PrintReportTest, APdfThatCannotBeWrittenIsTheJobsFailureAndTheOlderFileStays)
{
    // The report's PDF has to outgrow the 4096 bytes the child may write; with a smaller file the
    // job would succeed and the test would show nothing.
    CreateBookings(70);
    QDir().mkpath(Tree.ProgramDir());
    ASSERT_TRUE(QFile::copy(SamplePath(QStringLiteral("liste.rpt")), Tree.ProgramDir() + QStringLiteral("/liste.rpt")));
    const QString Folder = Tree.Path(QStringLiteral("export"));
    QDir().mkpath(Folder);
    const QString Pdf = Folder + QStringLiteral("/Rechnung.pdf");
    // Known content at the target makes it possible to tell an untouched file from one that was
    // emptied or half written.
    WriteFileBytes(Pdf, "die ältere Datei");
    Db.reset();   // the child reads the tables alone
    ChildProcess Child;
    ASSERT_TRUE(Child.Start(QStringLiteral("PrintReportUnderFileSizeLimit"), {Tree.ProgramDir(), Tree.DataDir(), Pdf}));
    QStringList Said;
    // An empty line ends the loop, so the child must not send one in between. Each read waits up
    // to 60 seconds.
    for (QString Line = Child.ReadLine(60000); !Line.isEmpty(); Line = Child.ReadLine(60000))
        Said << Line;
    ASSERT_TRUE(Child.WaitForExit(60000));
    EXPECT_EQ(Child.ExitCode(), 0) << Child.StandardError().toStdString();
    // The verdict and exactly one message: the failure is reported once.
    ASSERT_EQ(Said.size(), 2) << Said.join(QLatin1Char('\n')).toStdString() << Child.StandardError().toStdString();
    EXPECT_EQ(Said[0], QStringLiteral("fehlgeschlagen"));
    EXPECT_TRUE(Said[1].startsWith(QStringLiteral("Der Druckauftrag \"quorbel Report\" von "))) << Said[1].toStdString();
    // The child turned the carriage returns into "|", so "||" is the empty line before the reason.
    EXPECT_TRUE(Said[1].contains(QStringLiteral("||Die Datei ") + Pdf + QStringLiteral(" kann nicht geschrieben werden")))
        << Said[1].toStdString();
    EXPECT_EQ(ReadFileBytes(Pdf), QByteArray("die ältere Datei"));
    // Hidden files are listed too, so a partly written temporary file left beside the target would
    // be noticed.
    EXPECT_EQ(QDir(Folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Rechnung.pdf"});
}

// Kinds 2, 5 and 6 used to end in "Das Exportformat N wird nicht unterstützt".
TEST_F(PrintReportTest, SpreadsheetRichTextAndWordKindsThroughThePrintServer)
{
    CreateBookings();
    PrintServer->CreateEngine = [this] { return CreateReportEngine(&Session); };
    // The ending may be changed on writing: kind 2 turns .xls into .XLSX and kind 6 turns .rtf
    // into .DOC, while kind 5 keeps the name. Written is the name to look for afterwards.
    const struct {
        int Kind;
        const char* Asked;
        const char* Written;
    } Cases[] = {{2, "Liste.xls", "Liste.XLSX"}, {5, "Liste.rtf", "Liste.rtf"}, {6, "Liste.rtf", "Liste.DOC"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Asked);
        TQVPrintServer& Job = *PrintServer;
        // The test fills the print server itself because these formats are chosen by number here.
        // InitializeJob comes before the fields are set, since all rounds share one server.
        Job.InitializeJob();
        Job.ReportPath = QStringLiteral(QUORBEL_TEST_DATA "/reports");
        Job.ReportFile = QStringLiteral("liste.rpt");
        Job.DataPath = Tree.DataDir();
        Job.SelectionFormula = QStringLiteral("{buchung.Buchungs-Nr}=2");
        Job.ExportFormat = C.Kind;
        Job.ExportFile = Tree.Path(QString::fromLatin1(C.Asked));
        ASSERT_TRUE(Job.AddPrintJob()) << Messages().join(QLatin1Char('\n')).toStdString();
        const QString File = Tree.Path(QString::fromLatin1(C.Written));
        if (C.Kind == 2) {
            // The workbook is read back by another library and by cell. The numbers have to be
            // real numbers: 21 and 63 here, where the text formats show "21,00 EUR" and "63,00".
            const QByteArray Rows = RunPython(QStringLiteral("import sys, openpyxl\n"
                                                             "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                                             "print(ws['A1'].value, ws['D1'].value, ws['B3'].value, ws['D3'].value)\n"),
                                              {File});
            EXPECT_EQ(Rows.toStdString(), "Leistung 2 21 Summe Labor 63\n");
        } else {
            // The same tool reads both kinds, so the .DOC file has to contain rich text as well.
            QProcess P;
            P.start(QStringLiteral("unrtf"), {"--text", File});
            ASSERT_TRUE(P.waitForFinished(60000));
            ExpectInOrder(QString::fromLatin1(P.readAllStandardOutput()),
                          {"Leistungsliste für Schäfer", "Leistung 2", "21,00 EUR", "Summe Labor", "63,00", "Gesamt"});
        }
    }
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(PrintReportTest, MissingReportFileShowsTheFailureAndReturnsFalse)
{
    // With the real engine the missing report is an actual failure to open a file, and its error
    // text ends up in the message.
    PrintServer->CreateEngine = [this] { return CreateReportEngine(&Session); };
    EXPECT_FALSE(Print(1, QStringLiteral("fehlt.rpt"), 0, Tree.Path(QStringLiteral("fehlt.pdf"))));
    ASSERT_EQ(Messages().size(), 1);
    const QString M = Messages()[0];
    EXPECT_TRUE(M.startsWith(QStringLiteral("Der Druckauftrag \"quorbel Report\" von "))) << M.toStdString();
    // Checks the fixed wording around a changing time. The dot at the end asks for at least one
    // more character, so an empty error text would not pass.
    EXPECT_TRUE(M.contains(QRegularExpression(QStringLiteral("von \\d\\d:\\d\\d:\\d\\d\rkonnte nicht ausgeführt "
                                                             "werden. Der Fehler lautet:\r\r."))))
        << M.toStdString();
}

TEST_F(PrintReportTest, ASecondJobFromInsideThePreviewIsRefused)
{
    CreateBookings();
    QDir().mkpath(Tree.ProgramDir());
    ASSERT_TRUE(QFile::copy(SamplePath(QStringLiteral("liste.rpt")), Tree.ProgramDir() + QStringLiteral("/liste.rpt")));
    PrintServer->CreateEngine = [this] { return CreateReportEngine(&Session); };
    // Starts as true, so the check for false at the end can only hold if the second job was really
    // tried and refused.
    bool Second = true;
    bool PreviewSeen = false;
    auto* Timer = new QTimer;
    Timer->setInterval(5);
    // PrintReport does not return while the preview is open, so the second job has to come from
    // the event loop. The timer looks every 5 ms until the preview is visible.
    QObject::connect(Timer, &QTimer::timeout, [&, Timer] {
        TfrmVorschau* Preview = frmVorschau;
        if (!Preview || !Preview->isVisible())
            return;
        // Stopped before the second job, so no further timeout can start another one. The timer is
        // inside its own signal here and is therefore deleted later, not at once.
        Timer->stop();
        Timer->deleteLater();
        PreviewSeen = true;
        Second = Print(1, QStringLiteral("liste.rpt"));
        // Closing the preview lets the outer PrintReport return; without it the test would hang.
        Preview->btnCloseClick();
    });
    Timer->start();
    EXPECT_TRUE(PrintReport(1, QStringLiteral("liste.rpt"), QStringLiteral("{buchung.Buchungs-Nr}=2"), true, nullptr,
                            1, 0, QString(), false));
    EXPECT_TRUE(PreviewSeen);
    EXPECT_FALSE(Second);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].endsWith(QStringLiteral("\r\rEs läuft bereits ein Druckauftrag.")));
    // The refused job must not leave the server marked as busy, or every later print would be
    // refused.
    EXPECT_FALSE(PrintServer->Running());
    EXPECT_TRUE(PrintServer->Preview);   // the refused job did not overwrite the running one
    EXPECT_EQ(PrintServer->SelectionFormula, QStringLiteral("{buchung.Buchungs-Nr}=2"));
}

}  // namespace
