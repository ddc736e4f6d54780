// The print server's local run against a recording engine and mail client.
#include "lib/jximports/system/MsgResponder.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/support/Python.h"
#include "tests/support/TempTree.h"

#include "platform/os/Exception.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Runs real AddPrintJob and AddMailJob calls against doubles that only record. R collects what
// each engine was told and outlives the engines, so a test can read it after the job has freed its
// engine. A test sets fields of Server, and OnExecute or PreviewResult where needed, then starts
// the job and compares R, Sent and Messages().
class PrintServerTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        SetMsgResponder(&Answers);
        SetPrinterListSource(ThreePrinters);
        auto Mail = std::make_unique<RecordingMailSender>();
        // The raw pointer has to be taken before the move. Server owns the sender from then on, so
        // Sent may be used only while Server keeps this one.
        Sent = Mail.get();
        Server.MailSender = std::move(Mail);
        // OnExecute and PreviewResult are copied into each engine when it is created, so a test
        // has to set them before it starts the job; a later change reaches only the next engine.
        Server.CreateEngine = [this] {
            auto E = std::make_unique<RecordingEngine>(R, EngineFiles);
            E->OnExecute = OnExecute;
            E->PreviewResult = PreviewResult;
            return E;
        };
        // InitializeJob comes first because it empties the paths, the report file and the title
        // that are set right after it. What stays at its reset value, such as PrinterIndex -1 and
        // the empty ExportFile, makes the plain job of this fixture go to the printer.
        Server.InitializeJob();
        Server.ReportPath = Tree.ProgramDir();
        Server.ReportFile = QStringLiteral("BELEG.RPT");
        Server.DataPath = Tree.DataDir();
        Server.Title = QStringLiteral("quorbel Report");
    }
    void TearDown() override
    {
        // Both hooks were set outside the fixture and refer to things that end with the test,
        // above all Answers, so they are taken back before the members are destroyed.
        SetPrinterListSource({});
        SetMsgResponder(nullptr);
    }
    QStringList Messages() const
    {
        // Keeps only plain messages, in the order shown; other kinds of request in the log are
        // left out, so a count of this list is a count of messages.
        QStringList Texts;
        for (const MsgRequest& M : Answers.Log())
            if (M.Kind == MsgRequest::TKind::Message)
                Texts << M.Text;
        return Texts;
    }

    ScriptedResponder Answers;
    RecordedEngine R;
    QStringList EngineFiles;
    std::function<void()> OnExecute;
    bool PreviewResult = true;
    RecordingMailSender* Sent = nullptr;
    TQVPrintServer Server;
};

TEST_F(PrintServerTest, InitializeJobRestoresEveryResetValueButMailJob)
{
    // The reference to the base part lets the whole job be replaced in one assignment while the
    // server's own members, such as MailSender and CreateEngine, stay as they are.
    TQVPrintJob& J = Server;
    // The values go in by position, so a field added to or moved within TQVPrintJob shifts those
    // behind it. They differ from the reset values checked below, so a field that InitializeJob
    // forgets shows up. MailJob is true here and has to be true afterwards.
    J = TQVPrintJob{nullptr, true, "T", "U", 5.0, "P", "F", "E", 3, "D", "DF", "SF", "S", "Fo", 2, 7.0, true, 4,
                    true, 1, 2, 3, 4, "MF", "MT", "SMTP", "Sub", "Text", true, true, true, true, "SU", "SP", "PO"};
    // JobTime is the moment of the reset, so it can't be compared with a fixed value; it must only
    // not lie before this one.
    const TDateTime Before = Now();
    Server.InitializeJob();
    const TQVPrintJob Fresh;
    EXPECT_TRUE(Server.MailJob);
    EXPECT_GE(Server.JobTime, Before);
    for (const QString* S : {&J.Title, &J.UserName, &J.ReportPath, &J.ReportFile, &J.ExportFile, &J.DataPath,
                             &J.DataFiles, &J.SectionFont, &J.SelectionFormula, &J.Formulas, &J.MailFrom, &J.MailTo,
                             &J.SmtpServer, &J.MailSubject, &J.MailText, &J.SmtpUser, &J.SmtpPassword,
                             &J.PrinterOutputFile})
        EXPECT_TRUE(S->isEmpty());
    EXPECT_EQ(J.ExportFormat, 1);
    EXPECT_EQ(J.PrinterIndex, -1);
    EXPECT_EQ(J.PrintDate, 0.0);
    EXPECT_EQ(J.Copies, 1);
    for (int M : {J.MarginTop, J.MarginBottom, J.MarginLeft, J.MarginRight})
        EXPECT_EQ(M, 0);
    for (bool B : {J.Landscape, J.Preview, J.DeleteDataPath, J.UseOleServer, J.SkipSend, J.SmtpAuth})
        EXPECT_FALSE(B);
}

TEST_F(PrintServerTest, MarginsAreClampedAndTurnedIntoTwips)
{
    // A twip is 1/1440 inch, so the result is millimetres * 1440 / 25.4, rounded: 1 gives 56.7 and
    // so 57, 10 gives 566.9 and so 567. Values above 249 count as 249, which is why 300 also gives
    // 14117, and negative ones count as 0.
    const std::pair<int, int> Cases[] = {{300, 14117}, {249, 14117}, {1, 57}, {10, 567}, {0, 0}, {-4, 0}};
    for (const auto& [Millimetres, Twips] : Cases) {
        SCOPED_TRACE(Millimetres);
        Server.MarginTop = Server.MarginBottom = Server.MarginLeft = Server.MarginRight = Millimetres;
        ASSERT_TRUE(Server.AddPrintJob());
        for (int M : R.Margins)
            EXPECT_EQ(M, Twips);
    }
}

TEST_F(PrintServerTest, JobSettingsReachTheEngine)
{
    // The map below is keyed by the table's place in this list. Tables are matched by file name in
    // any case and keep their folder: table 0 becomes /daten/L1GZSTEXTE.DB and table 2
    // L1GZSTEXTE.DB. BUCHUNG.DB has no entry in DataFiles and is not set at all, and the entry for
    // DTEUMS.DB finds no table and is passed over without an error.
    EngineFiles = {QStringLiteral("/daten/GZSTEXTE.DB"), QStringLiteral("BUCHUNG.DB"), QStringLiteral("gzstexte.db")};
    Server.DataFiles = QStringLiteral("GZSTEXTE.DB=L1GZSTEXTE.DB\r\nDTEUMS.DB=DTEUMSew.DB");
    Server.SectionFont = QStringLiteral("ALL;Arial Unicode MS;0;X;X;X;X;238");
    Server.Formulas = QStringLiteral("Titel\r\n'Rechnung'\r\nZweiter");
    Server.SelectionFormula = QStringLiteral("{buchung.Buchungs-Nr}=2");
    Server.PrinterIndex = 2;
    Server.Landscape = true;
    Server.Copies = 3;
    Server.PrintDate = EncodeDate(2025, 3, 14);
    ASSERT_TRUE(Server.AddPrintJob());
    EXPECT_EQ(R.PrinterName, QStringLiteral("Etiketten"));
    EXPECT_TRUE(R.Landscape);
    EXPECT_EQ(R.ReportName, Tree.ProgramDir() + QStringLiteral("/BELEG.RPT"));
    EXPECT_EQ(R.DataFilesLocation, Tree.DataDir());
    EXPECT_EQ(R.DataFiles, (std::map<int, QString>{{0, "/daten/L1GZSTEXTE.DB"}, {2, "L1GZSTEXTE.DB"}}));
    EXPECT_EQ(R.SectionFont, Server.SectionFont);
    EXPECT_EQ(R.Formulas, (std::map<int, QString>{{0, "Titel='Rechnung'"}}));
    EXPECT_TRUE(R.Discarded);
    EXPECT_EQ(R.Selection, Server.SelectionFormula);
    EXPECT_TRUE(R.Progress);
    EXPECT_EQ(R.PrintDate, QStringLiteral("2025-3-14"));
    EXPECT_EQ(R.Output, QStringLiteral("printer"));
    EXPECT_EQ(R.Copies, 3);
    // The engine is already gone when AddPrintJob returns; it lives for one job only.
    EXPECT_EQ(R.Destroyed, 1);

    // An index of -1 hands the engine an empty name instead of one from the printer list.
    Server.PrinterIndex = -1;
    ASSERT_TRUE(Server.AddPrintJob());
    EXPECT_EQ(R.PrinterName, QString());

    Server.Preview = true;   // printed from the preview, the job keeps its copies
    Server.Copies = 4;
    ASSERT_TRUE(Server.AddPrintJob());
    EXPECT_EQ(R.Output, QStringLiteral("preview"));
    EXPECT_EQ(R.Copies, 4);
}

// Each pair is numbered by its place among the pairs, not by its line: a
// report's formulas are set by number, so a gap would leave one unset.
TEST_F(PrintServerTest, FormulaPairsAreNumberedByPairAndAnUnpairedLastLineIsIgnored)
{
    // Lines are taken two at a time, name then value, and joined with "=". In the last case the
    // blank second line is a value of its own: dropping empty lines while splitting would pair
    // "Titel" with "Leer" and shift all that follows.
    const struct {
        const char* Name;
        const char* Formulas;
        std::map<int, QString> Expected;
    } Cases[] = {
        {"two pairs", "Titel\r\n'Rechnung'\r\nSeitenweise\r\nTrue", {{0, "Titel='Rechnung'"}, {1, "Seitenweise=True"}}},
        {"three pairs and a name", "A\r\n1\r\nB\r\n2\r\nC\r\n3\r\nD",
         {{0, "A=1"}, {1, "B=2"}, {2, "C=3"}}},
        {"an empty value", "Titel\r\n\r\nLeer\r\n''", {{0, "Titel="}, {1, "Leer=''"}}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // R lives through all cases, so the map is emptied first; otherwise entry 2 of the
        // three-pair case could remain and spoil the next one, which has two pairs.
        R.Formulas.clear();
        Server.Formulas = QString::fromUtf8(C.Formulas);
        ASSERT_TRUE(Server.AddPrintJob());
        EXPECT_EQ(R.Formulas, C.Expected);
    }
}

// "Rechnung.pdf" and "Rechnung.PDF" are two files here, and the mail steps
// attach the name they asked for: it stays when its extension is the kind's.
TEST_F(PrintServerTest, TheCallersExtensionStaysWhenItIsTheKindsInAnyCase)
{
    // An extension that isn't the kind's is replaced by the kind's in capitals, and a missing one
    // is added: "Rechnung.txt" and "Rechnung" both become "Rechnung.PDF". The dot in "alt.v2"
    // belongs to the folder and must not be taken for an extension. Kinds 3 and 4 also put the
    // file into a folder of its own name.
    const struct {
        int Kind;
        const char* Asked;
        const char* Written;
    } Cases[] = {
        {8, "Rechnung.pdf", "Rechnung.pdf"},   {8, "Rechnung.Pdf", "Rechnung.Pdf"},
        {8, "Rechnung.PDF", "Rechnung.PDF"},   {8, "Rechnung.txt", "Rechnung.PDF"},
        {8, "Rechnung", "Rechnung.PDF"},       {8, "alt.v2/Rechnung", "alt.v2/Rechnung.PDF"},
        {5, "Brief.rtf", "Brief.rtf"},         {6, "Brief.rtf", "Brief.DOC"},
        {6, "Brief.doc", "Brief.doc"},         {2, "Liste.xls", "Liste.XLSX"},
        {2, "Liste.xlsx", "Liste.xlsx"},       {1, "Flyer.rpt", "Flyer.rpt"},
        {3, "Beleg.htm", "Beleg/Beleg.htm"},   {4, "Beleg.html", "Beleg/Beleg.HTM"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Asked);
        Server.ExportFormat = C.Kind;
        Server.ExportFile = Tree.Path(QString::fromUtf8(C.Asked));
        // Needed for "alt.v2", which doesn't exist yet; for the other names this is the tree's
        // root.
        QDir().mkpath(QFileInfo(Server.ExportFile).absolutePath());
        ASSERT_TRUE(Server.AddPrintJob());
        EXPECT_EQ(R.ExportFile, Tree.Path(QString::fromUtf8(C.Written)));
        QString Path;
        // The mail steps work out the path a second time, from ExportFile and ExportFormat. Both
        // ways have to agree to the letter, or the mail would look for a file that was written
        // under another name.
        Server.ErzeugeAttachementpfade(Path);
        EXPECT_EQ(Path, R.ExportFile);
    }
}

TEST_F(PrintServerTest, SavedDataKeepsTheReportsDataAndLocation)
{
    // This word is a switch and not a formula, so it must not reach the engine as a selection.
    // DataPath is still set by SetUp, yet no location is passed on and the data saved in the
    // report isn't discarded.
    Server.SelectionFormula = QStringLiteral("SAVEDDATA");
    ASSERT_TRUE(Server.AddPrintJob());
    EXPECT_FALSE(R.DataFilesLocation);
    EXPECT_FALSE(R.Discarded);
    EXPECT_FALSE(R.Selection);
}

TEST_F(PrintServerTest, HtmlExportGoesIntoAFolderNamedLikeTheExportFile)
{
    const QString X = Tree.Path(QStringLiteral("X"));
    QDir().mkpath(X);
    Server.ExportFormat = 3;
    Server.ExportFile = X + QStringLiteral("/Beleg.pdf");
    ASSERT_TRUE(Server.AddPrintJob());
    EXPECT_EQ(R.ExportFile, X + QStringLiteral("/Beleg/Beleg.HTM"));
    EXPECT_EQ(R.ExportCode, 21);
    EXPECT_TRUE(QFileInfo(X + QStringLiteral("/Beleg")).isDir());
    EXPECT_EQ(R.Output, QStringLiteral("file"));

    // Each kind has its own engine code, 3 being 21 and 8 being 31. ExportFile is set once, before
    // the loop, and has to survive every job unchanged: had a job written its result back, kind 8
    // would start from "Beleg.DOC" and give "Beleg.PDF" instead of the caller's "Beleg.pdf".
    const std::tuple<int, const char*, int> Kinds[] = {{1, "/Beleg.RPT", 7},      {2, "/Beleg.XLSX", 19},
                                                       {4, "/Beleg/Beleg.HTM", 20}, {5, "/Beleg.RTF", 14},
                                                       {6, "/Beleg.DOC", 16},     {8, "/Beleg.pdf", 31}};
    for (const auto& [Format, File, Code] : Kinds) {
        SCOPED_TRACE(Format);
        Server.ExportFormat = Format;
        ASSERT_TRUE(Server.AddPrintJob());
        EXPECT_EQ(R.ExportFile, X + QString::fromLatin1(File));
        EXPECT_EQ(R.ExportCode, Code);
        QString Path;
        Server.ErzeugeAttachementpfade(Path);
        EXPECT_EQ(Path, X + QString::fromLatin1(File));
    }
}

TEST_F(PrintServerTest, FailureShowsTheMessageFreesTheEngineAndReturnsFalse)
{
    Server.ExportFile = Tree.Path(QStringLiteral("Beleg.xls"));
    Server.ExportFormat = 9;
    // The fraction of a day is the time of day: 13 * 3600 + 5 * 60 + 9 = 47109 seconds of 86400,
    // which the message shows as 13:05:09.
    Server.JobTime = EncodeDate(2025, 3, 14) + (13 * 3600 + 5 * 60 + 9) / 86400.0;
    // The data folder has to go even when the job fails. It is a folder made for this test,
    // because the job really deletes it.
    Server.DeleteDataPath = true;
    QDir().mkpath(Tree.Path(QStringLiteral("job")));
    Server.DataPath = Tree.Path(QStringLiteral("job"));
    EXPECT_FALSE(Server.AddPrintJob());
    EXPECT_EQ(Messages(), QStringList{QStringLiteral(
                              "Der Druckauftrag \"quorbel Report\" von 13:05:09\rkonnte nicht ausgeführt werden. "
                              "Der Fehler lautet:\r\rDas Exportformat 9 wird nicht unterstützt.")});
    // The unsupported kind is noticed with an engine already created, so the error path has to
    // free it as well.
    EXPECT_EQ(R.Destroyed, 1);
    EXPECT_FALSE(QFileInfo::exists(Tree.Path(QStringLiteral("job"))));
}

TEST_F(PrintServerTest, PreviewClosedWithoutPrintingIsNoFailure)
{
    Server.Preview = true;
    // The engine reports that nothing was printed from the preview. That is the user's choice, so
    // the job still counts as done and no message appears.
    PreviewResult = false;
    EXPECT_TRUE(Server.AddPrintJob());
    EXPECT_EQ(R.Output, QStringLiteral("preview"));
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(PrintServerTest, ASecondJobDuringAJobIsRefusedAndTheFirstCompletes)
{
    Server.Preview = true;
    bool Second = true;
    int Engines = 0;
    // Runs inside the engine's execution, the moment at which a preview lets the user start
    // another job. The count of freed engines is read before the second call and has to be 0, as
    // the first engine is still at work.
    OnExecute = [&] {
        Engines = R.Destroyed;
        Second = Server.AddMailJob();
    };
    EXPECT_TRUE(Server.AddPrintJob());
    EXPECT_FALSE(Second);
    EXPECT_EQ(Engines, 0);
    EXPECT_EQ(R.Destroyed, 1);
    // MailJob belongs to the running job, so the refused call must not switch it, although the
    // message already speaks of a mail job.
    EXPECT_FALSE(Server.MailJob);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("Der Mailauftrag \"quorbel Report\" von ")));
    EXPECT_TRUE(Messages()[0].endsWith(QStringLiteral("\r\rEs läuft bereits ein Druckauftrag.")));
}

TEST_F(PrintServerTest, OutsideServerIsNeverAvailableSoJobsRunHere)
{
    // Without IsOleServer there is no outside server to start and the call throws; with it the
    // call returns quietly. IsOleServer is still true for the job below, which asks for the
    // outside server and yet ends on the local engine.
    EXPECT_THROW(Server.StarteOleServer(), Exception);
    Server.IsOleServer = true;
    EXPECT_NO_THROW(Server.StarteOleServer());
    Server.UseOleServer = true;
    EXPECT_TRUE(Server.AddPrintJob());
    EXPECT_EQ(R.Output, QStringLiteral("printer"));
}

class MailJobTest : public PrintServerTest {
protected:
    void SetUp() override
    {
        // The base has to come first, since its InitializeJob would empty the mail fields set
        // here. The tests add sender and recipients themselves.
        PrintServerTest::SetUp();
        Server.ExportFile = Tree.Path(QStringLiteral("Beleg.pdf"));
        Server.ExportFormat = 8;
        Server.SmtpServer = QStringLiteral("mail.example.de");
        Server.MailSubject = QStringLiteral("Rechnung");
        Server.MailText = QStringLiteral("Zeile 1\r\nZeile 2");
    }
};

TEST_F(MailJobTest, SenderAndRecipientsAreSplitAndSentOverOneConnection)
{
    // A sender written as "name (address)" is split into the two parts, with the blanks before the
    // bracket dropped; a bare address gives no name entry. The ";" at the end of the first list
    // must not give an empty recipient, and blanks around an address are cut off. Each recipient
    // gets a mail of his own between one connect and one disconnect.
    struct {
        const char* From;
        const char* To;
        QStringList Calls;
    } Cases[] = {
        {"Praxis Dr. Muster  (info@praxis.de)", "a@x.de; b@x.de;",
         {"name Praxis Dr. Muster", "keine", "connect info@praxis.de mail.example.de",
          "send info@praxis.de a@x.de Rechnung [Zeile 1|Zeile 2] [%1]",
          "send info@praxis.de b@x.de Rechnung [Zeile 1|Zeile 2] [%1]", "disconnect"}},
        {"info@praxis.de", " c@x.de ",
         {"keine", "connect info@praxis.de mail.example.de",
          "send info@praxis.de c@x.de Rechnung [Zeile 1|Zeile 2] [%1]", "disconnect"}},
    };
    for (auto& C : Cases) {
        SCOPED_TRACE(C.From);
        // The sender is the same one for all cases and goes on adding to its list.
        Sent->Calls.clear();
        Server.MailFrom = QString::fromUtf8(C.From);
        Server.MailTo = QString::fromUtf8(C.To);
        ASSERT_TRUE(Server.AddMailJob());
        // Only the "send" entries contain %1. For the others arg() returns the text unchanged,
        // with no more than a warning on the console.
        for (QString& Call : C.Calls)
            Call = Call.arg(Tree.Path(QStringLiteral("Beleg.pdf")));   // the name asked for is the name attached
        EXPECT_EQ(Sent->Calls, C.Calls);
        EXPECT_EQ(R.Output, QStringLiteral("file"));
    }
}

TEST_F(MailJobTest, ConnectionAndRefusalErrorsNameTheServer)
{
    Server.MailFrom = QStringLiteral("info@praxis.de");
    Server.MailTo = QStringLiteral("a@x.de;b@x.de");
    Server.SmtpAuth = true;
    Server.SmtpUser = QStringLiteral("praxis");
    // The first of two recipients is refused, which ends the job before the second is tried. For
    // the next job the connection itself fails; the refusal is still set but no longer matters,
    // because connecting comes before sending.
    Sent->RefusedRecipient = QStringLiteral("a@x.de");
    EXPECT_FALSE(Server.AddMailJob());
    Sent->AcceptConnect = false;
    EXPECT_FALSE(Server.AddMailJob());
    const QStringList M = Messages();
    ASSERT_EQ(M.size(), 2);
    EXPECT_TRUE(M[0].startsWith(QStringLiteral("Der Mailauftrag")));
    EXPECT_TRUE(M[0].endsWith(QStringLiteral("\r\rMailannahme von \"mail.example.de\" verweigert")));
    EXPECT_TRUE(M[1].endsWith(QStringLiteral("\r\rVerbindung zu \"mail.example.de\" fehlgeschlagen")));
    EXPECT_TRUE(Sent->Calls.contains(QStringLiteral("login praxis")));
    // Calls holds both jobs, so this covers the refused one and the one without a connection.
    EXPECT_FALSE(Sent->Calls.join(QLatin1Char('\n')).contains(QStringLiteral("b@x.de")));
}

TEST_F(MailJobTest, KindSevenSendsAZipOfTheExportFolder)
{
    Server.ExportFormat = 7;
    Server.ReportFile = QStringLiteral("PatInfo.rpt");
    Server.MailFrom = QStringLiteral("info@praxis.de");
    Server.MailTo = QStringLiteral("a@x.de");
    const QString Folder = Tree.Path(QStringLiteral("Beleg"));
    // With its 44 characters the name shows that long file names go into the archive uncut.
    const QString LongName = QString(40, QLatin1Char('n')) + QStringLiteral(".gif");
    OnExecute = [&] {   // what the HTML export writes
        WriteFileBytes(Folder + QStringLiteral("/Beleg.HTM"), "<html>Beleg</html>");
        // The length is given because the zero byte in front would otherwise end the text at once.
        // Zero, 0xff and the line end have to come through packing unchanged.
        WriteFileBytes(Folder + QLatin1Char('/') + LongName, QByteArray("\x00\x01\xff\r\n", 5));
        WriteFileBytes(Folder + QStringLiteral("/.versteckt"), "nicht packen");
    };
    ASSERT_TRUE(Server.AddMailJob());
    const QString Zip = Folder + QStringLiteral("/Ihre Patienteninformation.zip");
    ASSERT_TRUE(Sent->Calls.join(QLatin1Char('\n')).contains(QStringLiteral("[") + Zip + QStringLiteral("]")));
    // Python's zipfile serves as an independent reader: testzip() returns None only if the
    // checksums hold, and each entry is compared with its file on disk. The listing must have the
    // two visible files and nothing else, so neither the hidden file nor the archive, which lies
    // in the same folder, may be packed. Capitals sort first, hence Beleg.HTM before the long
    // name.
    const QByteArray Listing = RunPython(QStringLiteral("import sys, zipfile, os\n"
                                                       "z = zipfile.ZipFile(sys.argv[1])\n"
                                                       "assert z.testzip() is None\n"
                                                       "for n in sorted(z.namelist()):\n"
                                                       "    same = z.read(n) == open(os.path.join(sys.argv[2], n), 'rb').read()\n"
                                                       "    print(n, same)\n"),
                                         {Zip, Folder});
    EXPECT_EQ(QString::fromUtf8(Listing), QStringLiteral("Beleg.HTM True\n") + LongName + QStringLiteral(" True\n"));
}

TEST_F(PrintServerTest, PackingFailureHasItsOwnMessage)
{
    const QString Folder = Tree.Path(QStringLiteral("Beleg"));
    // A folder can't be opened as a file for writing, so packing fails on any system without a
    // change of access rights.
    QDir().mkpath(Folder + QStringLiteral("/Ihr Beleg.zip"));   // a folder where the document belongs
    WriteFileBytes(Folder + QStringLiteral("/Beleg.HTM"), "x");
    try {
        WriteMailDocument(Folder, QStringLiteral("Ihr Beleg.zip"));
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Dateien konnten nicht zusammengefügt werden"));
    }
}

TEST(MailDocumentName, FollowsTheReportName)
{
    // The case of the report name doesn't matter: "patinfo.rpt" here and "PatInfo.rpt" in the mail
    // test lead to the same document. The expected names are read as UTF-8 because of their
    // umlauts.
    const std::pair<const char*, const char*> Cases[] = {
        {"patinfo.rpt", "Ihre Patienteninformation.zip"}, {"MatNachw.rpt", "Ihr Material-Nachweis.zip"},
        {"Konform.rpt", "Ihre Konformitätserklärung.zip"}, {"PPass.rpt", "Ihr Patienten-Pass.zip"},
        {"AnfrageMail1.rpt", "Seite1.zip"}, {"AnfrageMail2.rpt", "Seite2.zip"},
        {"Einv.rpt", "Einverständniserklärung.zip"}, {"Beleg.rpt", "Ihr Beleg.zip"}};
    for (const auto& [Report, Name] : Cases)
        EXPECT_EQ(MailDocumentName(QString::fromLatin1(Report)), QString::fromUtf8(Name)) << Report;
}

TEST_F(PrintServerTest, KillDirectoryRemovesLinksNotWhatTheyPointTo)
{
    const QString Job = Tree.Path(QStringLiteral("job"));
    const QString Other = Tree.Path(QStringLiteral("anderes"));
    QDir().mkpath(Job + QStringLiteral("/unter"));
    QDir().mkpath(Other);
    WriteFileBytes(Other + QStringLiteral("/bleibt.txt"), "x");
    WriteFileBytes(Job + QStringLiteral("/unter/weg.txt"), "x");
    // One link lies inside the job folder and one is itself the folder to remove. Following either
    // would empty "anderes", so a link has to be removed as a link before any descent into
    // folders.
    ASSERT_TRUE(QFile::link(Other, Job + QStringLiteral("/link")));
    ASSERT_TRUE(QFile::link(Other, Tree.Path(QStringLiteral("joblink"))));
    Server.KillDirectory(Job);
    Server.KillDirectory(Tree.Path(QStringLiteral("joblink")));
    EXPECT_FALSE(QFileInfo::exists(Job));
    EXPECT_FALSE(QFileInfo(Tree.Path(QStringLiteral("joblink"))).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(Other + QStringLiteral("/bleibt.txt")));
}

TEST_F(PrintServerTest, KillDirectoryRefusesProtectedFoldersAndWhatHoldsThem)
{
    const QString Daten = Tree.Path(QStringLiteral("praxis/Daten"));
    QDir().mkpath(Daten);
    WriteFileBytes(Daten + QStringLiteral("/BELEG.DB"), "x");
    Server.ProtectedFolders = [&] { return QStringList{Daten}; };
    // A folder is refused if it is protected or lies above a protected one, however it is spelled.
    // The trailing slash and the way through ".." show that paths have to be brought into one form
    // before they are compared. The last entry is the real root, so the refusal must come before
    // anything is deleted.
    for (const QString& F : {Daten, Daten + QLatin1Char('/'), Tree.Path(QStringLiteral("praxis")), Tree.Root(),
                             Tree.Path(QStringLiteral("praxis/../praxis/Daten")), QString(), QStringLiteral("/")})
        Server.KillDirectory(F);
    EXPECT_TRUE(QFileInfo::exists(Daten + QStringLiteral("/BELEG.DB")));
}

}  // namespace
