// The report files of the patient information and of the 3D patient
// information, run for real on a plan of the demonstration data with a
// chart picture, three photos, a legend row of a symbol with its patient
// text and a picture row of views: the PDFs' texts, their pictures, the
// landscape files and the slogan. First pages are kept for review.
#include "tests/programsupport/PlanFixture.h"

#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "costing/TdlgBelegSummen.h"
#include "documents/Ansicht3D.h"
#include "documents/ArchivSeiten.h"
#include "lib/jximports/system/MessageDlg.h"
#include "documents/Kalkulationsdruck.h"
#include "documents/PatInfo3D.h"
#include "documents/PatientenInfo.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "plan/PlanCursor.h"
#include "platform/os/TIniFile.h"
#include "platform/imaging/BmpCodec.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The literals here carry umlauts, so they are decoded as UTF-8 explicitly instead of through the
// Latin-1 or locale conversions.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// An empty name gives the report folder itself with its trailing slash, which is how SetUp lists
// it.
QString Quelle(const QString& Name)
{
    return S(QUORBEL_SOURCE_DIR "/data/reports/") + Name;
}

// A plain coloured area as 24-bit BMP bytes, ready to be stored in a picture field. Only the
// number of pictures is checked later, so the content does not matter.
QByteArray Bild(QColor Farbe, int w = 120, int h = 80)
{
    QImage I(w, h, QImage::Format_RGB32);
    I.fill(Farbe);
    return EncodeBmp(I, 24);
}

// Builds one booking that has something for every part of the reports: a chart picture, three
// photos with remarks, and a legend row on level 2 whose symbol has a known patient text. The
// helpers print a report to a PDF and read it back with the command-line tools pdftotext,
// pdfimages and pdfinfo, so the tests judge the finished file and not the calls that led to it.
class PatInfoBerichteTest : public PlanSessionTest {
protected:
    // Points at the host that OpenPlanHost returns by reference. It is set in SetUp and not
    // deleted here.
    RecordingHost* H = nullptr;
    int Buchung = 0;
    QString Titel;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenPlanHost();
        CreateSession();
        // The archive test edits this record later to give it its AufNummer, so it has to exist
        // and stay the current one.
        H->tblBelege.Append();
        H->tblBelege.Post();
        Buchung = AppendBooking(S("Maier, Petra"), S("Brücke 14-16"), 0, 2);
        {
            Session->tblBuchung.Edit();
            // This is the chart picture in the count of pictures expected from each patient
            // information; the flag below is set together with it.
            Session->tblBuchung.FieldByName(S("ZahnschemaPhoto")).SetValue(Bild(Qt::darkCyan, 300, 200));
            Session->tblBuchung.FieldByName(S("GrafikVorhanden")).SetAsBoolean(true);
            Session->tblBuchung.Post();
        }
        Settings.ProgramPath = Tree.ProgramDir();
        QDir().mkpath(Tree.ProgramDir());
        QDir().mkpath(Tree.Path(S("out")));
        for (const QString& Name : QDir(Quelle(QString())).entryList({S("patinfo*"), S("PATINFO*")}, QDir::Files)) {
            // QFile::copy refuses to overwrite, so a file of the same name has to go first. A
            // failed copy ends SetUp, and the test body is then not run.
            QFile::remove(Tree.ProgramDir() + QLatin1Char('/') + Name);
            ASSERT_TRUE(QFile::copy(Quelle(Name), Tree.ProgramDir() + QLatin1Char('/') + Name));
        }
        // A fixed list of printers keeps the tests independent of what is installed on the
        // machine.
        SetPrinterListSource(ThreePrinters);
        SetPrinterListProvider([] { return ThreePrinters().Names(); });
        CreatePrintObjects();
        Settings.HDBE = Settings.HDST = Settings.HDSA = false;
        SendeModus = false;

        // Gives picture numbers 21 to 23 with the remarks "Bemerkung 1" to "Bemerkung 3". The
        // tests search for the remarks to see which photos a layout printed.
        for (int k = 1; k <= 3; ++k)
            Anhaengen(S("Daruze"), S("PHOTOS.DB"),
                      {{S("Buchungs-Nr"), Buchung}, {S("Bild-Nr"), 20 + k}, {S("Name"), S("Foto %1").arg(k)},
                       {S("Bild"), Bild(QColor(60 * k, 100, 40))}, {S("Bemerkung"), S("Bemerkung %1").arg(k)}});
        // A planned symbol with its patient text.
        TTable Sym;
        Sym.SetDatabaseName(S("VozevaRaved"));
        Sym.SetTableName(S("GZSJUMSYM.DB"));
        Sym.Open();
        ASSERT_FALSE(Sym.IsEmpty());
        Sym.First();
        // The legend row at the end refers to the symbol by this counter, and the symbol refers to
        // its text by TextVerweis. Both links must hold for the text to reach the report.
        const int Symbol = Sym.FieldByName(S("Counter")).AsInteger();
        int Text = Sym.FieldByName(S("TextVerweis")).AsInteger();
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSTEXTE.DB"));
        T.Open();
        // If the symbol has no text, or its reference leads nowhere, a new text 9001 is created
        // and the symbol is pointed at it. Otherwise FindKey has put the cursor on the existing
        // text, and that row is overwritten. Either way the table is in an edit state when the
        // fields below are filled, and the one Post serves both branches.
        if (Text <= 0 || !T.FindKey({Text})) {
            Text = 9001;
            Sym.Edit();
            Sym.FieldByName(S("TextVerweis")).SetAsInteger(Text);
            Sym.Post();
            T.Append();
            T.FieldByName(S("Counter")).SetAsInteger(Text);
        } else {
            T.Edit();
        }
        T.FieldByName(S("Bezeichnung")).SetAsString(S("Vollkeramikkrone"));
        T.FieldByName(S("TextKurz")).SetAsString(S("Eine Krone aus Keramik."));
        T.FieldByName(S("Text")).SetAsString(S("Eine Krone ganz aus Keramik, zahnfarben und gut verträglich."));
        T.Post();
        Titel = S("Vollkeramikkrone");
        // Ties the symbol to the booking on level 2 and brings the legend picture, the last one in
        // the expected count. The level has to match the one the 3D test selects.
        Anhaengen(S("Daruze"), S("GZSLEGENDE.DB"),
                  {{S("Buchung"), Buchung}, {S("PlanungNr"), 2}, {S("Planung"), Symbol}, {S("Bild"), Bild(Qt::red, 40, 30)}});
    }

    // Undoes SetUp in reverse: the print objects go while the session of the base class still
    // exists.
    void TearDown() override
    {
        FreePrintObjects();
        SetPrinterListSource({});
        PlanSessionTest::TearDown();
    }

    QString Pdf(const QString& Name) { return Tree.Path(S("out/") + Name); }

    // Prints straight into a PDF file and returns its path, also when the file is missing, since
    // that check does not stop the test. The parameter Quer hides the static method of the same
    // name in here.
    QString Drucken(const QString& Bericht, const QString& Selektion, const QStringList& Formeln, bool Quer)
    {
        const QString Ziel = Pdf(Bericht + S(".pdf"));
        // Without this, a file left from an earlier print would satisfy the existence check below.
        QFile::remove(Ziel);
        PrintReport(1, Bericht, Selektion, false, &Formeln, 1, 4, Ziel, Quer);
        EXPECT_TRUE(QFile::exists(Ziel)) << Bericht.toStdString();
        // The first page for review.
        const QString Ordner = QDir::cleanPath(S(QUORBEL_FACTORY_DATA "/../../report-review"));
        QDir().mkpath(Ordner);
        // With -singlefile the tool adds no page number, so the picture is named after the report,
        // such as patinfo.rpt.png. The result is not looked at: a failed rendering does not fail
        // the test.
        RunTool(S("pdftoppm"), {S("-r"), S("60"), S("-png"), S("-f"), S("1"), S("-l"), S("1"), S("-singlefile"), Ziel,
                                Ordner + QLatin1Char('/') + Bericht});
        return Ziel;
    }
    // The -layout switch keeps words that stand side by side on one line, and the final "-" sends
    // the text to standard output.
    static QString Text(const QString& Datei) { return RunTool(S("pdftotext"), {S("-layout"), Datei, S("-")}).Out; }
    static int Bilder(const QString& Datei)
    {
        const QStringList Zeilen = RunTool(S("pdfimages"), {S("-list"), Datei}).Out.split(QLatin1Char('\n'));
        // The list starts with two header lines, and the split leaves an empty piece after the
        // last line break. Five pictures give 2 + 5 + 1 = 8 pieces, less 3 is 5. Empty output
        // gives 1 - 3 = -2, which is raised to 0. Soft masks get rows of their own, so the count
        // can exceed the visible pictures.
        return std::max(0, int(Zeilen.size()) - 3);
    }
    static bool Quer(const QString& Datei)
    {
        // Compares width and height as pdfinfo reports them: an A4 page of about 842 x 595 points
        // is landscape. If no size is found the answer is false, the same as for portrait.
        const auto M = QRegularExpression(S("Page size:\\s+([\\d.]+) x ([\\d.]+)"))
                           .match(RunTool(S("pdfinfo"), {Datei}).Out);
        return M.hasMatch() && M.captured(1).toDouble() > M.captured(2).toDouble();
    }
};

TEST_F(PatInfoBerichteTest, TheFivePatientInformationsShowPatientAmountsTextsAndPictures)
{
    TPatInfoWerte W;
    TPatInfoSummen Su;
    // The four amounts agree with each other: 618.85 + 342.80 - 196.00 = 765.65. The fixed subsidy
    // is entered as a negative number.
    Su.LaborGesamt = 618.85;
    Su.PraxisGesamt = 342.8;
    Su.Festzuschuss = -196;
    Su.PatAnteil = 765.65;
    // The last two values come back in the text as "Laufzeit 12" and "66,28", with a decimal
    // comma.
    PatInfoBetraegeSetzen(W, Su, true, 765.65, 12, 66.28);
    W.Langform = true;
    W.Sprache = S("Deutsch");
    // The formula text is built here, so later changes to W would not reach the reports.
    const QStringList Formeln{S("Bereich"), PatInfoFormel(W)};
    const struct {
        const char* Name;
        // How many of the three photos the layout prints. With 2, the third remark must be absent
        // and at least 1 + 2 + 1 = 4 pictures are expected; with 3, at least 5.
        int Fotos;
    } Faelle[] = {{"patinfo.rpt", 2}, {"patinfo2.rpt", 3}, {"patinfoQuer.rpt", 2}, {"patinfo2Quer.rpt", 3},
                  {"patinfo3Quer.rpt", 3}};
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        const QString Ziel = Drucken(S(F.Name), BuchungsSelektion(Buchung), Formeln, PatInfoQuer(S(F.Name)));
        const QString T = Text(Ziel);
        for (const char* Teil : {"Maier, Petra", "618,85", "342,80", "765,65", "Zahnarzthonorar", "Vollkeramikkrone",
                                 "Eine Krone ganz aus Keramik", "Laufzeit 12", "66,28", "Bemerkung 1", "Bemerkung 2"})
            EXPECT_TRUE(T.contains(S(Teil))) << Teil << "\n" << T.toStdString();
        EXPECT_EQ(T.contains(S("Bemerkung 3")), F.Fotos == 3);
        // The chart picture, the photos and the legend picture.
        EXPECT_GE(Bilder(Ziel), 1 + F.Fotos + 1);
        // The printed page is measured against the same function that chose the orientation, so a
        // report that ignores the request is noticed.
        EXPECT_EQ(Quer(Ziel), PatInfoQuer(S(F.Name)));
    }
}

// The landscape patient informations printed to the PDF printer ended on a
// second page that held only "Seite 2 von 2": the room below the last
// explanation of the treatment went on where its text did not.
TEST_F(PatInfoBerichteTest, ThePatientInformationOnThePdfPrinterHasNoPageWithOnlyItsFooter)
{
    TPatInfoWerte W;
    W.Langform = true;
    const QStringList Formeln{S("Bereich"), PatInfoFormel(W)};
    for (const char* Name : {"patinfo.rpt", "patinfo2.rpt", "patinfoQuer.rpt", "patinfo2Quer.rpt", "patinfo3Quer.rpt"}) {
        SCOPED_TRACE(Name);
        const QString Ziel = Pdf(S(Name) + S(".pdf"));
        // Here the target is set on the PDF printer and PrintReport gets an empty path, unlike in
        // Drucken, so the print takes the printer's way.
        SetPdfPrinterOutput(Ziel);
        PrintReport(1, S(Name), BuchungsSelektion(Buchung), false, &Formeln, 1, 4, QString(), PatInfoQuer(S(Name)));
        SetPdfPrinterOutput(QString());
        const auto Seiten = QRegularExpression(S("Pages:\\s+(\\d+)")).match(RunTool(S("pdfinfo"), {Ziel}).Out);
        ASSERT_TRUE(Seiten.hasMatch()) << "kein PDF";
        const int Anzahl = Seiten.captured(1).toInt();
        // Does not stop the test, so the loop below still tells which page is the empty one.
        EXPECT_EQ(Anzahl, 1);
        EXPECT_EQ(Quer(Ziel), PatInfoQuer(S(Name)));
        for (int Seite = 1; Seite <= Anzahl; ++Seite) {
            QString T = RunTool(S("pdftotext"), {S("-f"), QString::number(Seite), S("-l"), QString::number(Seite), Ziel,
                                                 S("-")}).Out;
            // Takes the footer out before looking for other text. On a second page holding only
            // "Seite 2 von 2" nothing would remain, and the check fails. A page with pictures
            // alone would count as empty too.
            T.remove(S("Seite %1 von %2").arg(Seite).arg(Anzahl));
            EXPECT_FALSE(T.trimmed().isEmpty()) << "Seite " << Seite << " ist leer";
        }
        EXPECT_TRUE(Text(Ziel).contains(S("Eine Krone ganz aus Keramik"))) << Text(Ziel).toStdString();
    }
}

TEST_F(PatInfoBerichteTest, TheThreeFilesOfThe3DPatientInformation)
{
    TDruckliste3D Liste;
    TAnsicht3DOptionen Optionen;
    QImage Ansicht(200, 150, QImage::Format_RGB32);
    Ansicht.fill(Qt::yellow);
    for (const char* Name : {"Befund Frontansicht", "1.Therapieplan Oberkiefer"})
        Liste.Hinzufuegen(S(Name), Ansicht);
    // The picture row is written directly, as no print run of the window is involved. Anzahl
    // matches the two filled pairs of text and picture.
    Anhaengen(S("Daruze"), S("GZSBILDER.DB"),
              {{S("Buchung"), Buchung}, {S("PlanungNr"), 2}, {S("Anzahl"), 2}, {S("Text01"), Liste[0].Name},
               {S("Bild01"), EncodeBmp(Ansicht, 24)}, {S("Text02"), Liste[1].Name},
               {S("Bild02"), EncodeBmp(Ansicht, 24)}});
    TPatInfo3DWerte W;
    W.K_Labor = 600;
    W.K_Honorar = 300;
    W.Patient = 765.65;
    const QString P3d = Drucken(S("PATINFO3D.RPT"), PatInfo3DSelektion(Buchung, 2), {S("Bereich"), PatInfo3DFormel(W)},
                                false);
    const QString T = Text(P3d);
    for (const char* Teil : {"Maier, Petra", "Befund Frontansicht", "1.Therapieplan Oberkiefer", "600,00", "300,00",
                             "765,65", "Vollkeramikkrone"})
        EXPECT_TRUE(T.contains(S(Teil))) << Teil << "\n" << T.toStdString();
    EXPECT_GE(Bilder(P3d), 2);

    // The slogan contains quotation marks of its own, which have to come through the formula text
    // unchanged.
    const QString Deck = Drucken(S("PATINFODECKBLATT.RPT"), BuchungsSelektion(Buchung),
                                 Deckblatt3DFormeln(false, false, S("Ihr \"neues\" Lächeln")), false);
    EXPECT_TRUE(Text(Deck).contains(S("Ihr \"neues\" Lächeln"))) << Text(Deck).toStdString();

    const QString Anlage = Drucken(S("PATINFOBILDER.RPT"), BuchungsSelektion(Buchung),
                                   Bilder3DFormeln(S("Deutsch"), false, false), false);
    const QString A = Text(Anlage);
    for (const char* Teil : {"Bemerkung 1", "Bemerkung 2", "Bemerkung 3"})
        EXPECT_TRUE(A.contains(S(Teil))) << Teil;
    EXPECT_GE(Bilder(Anlage), 3);
}

// The printer dialog is opened for the orientation the chosen report prints
// in, so that its "&Eigenschaften" show that one.
TEST_F(PatInfoBerichteTest, ThePrinterDialogKnowsTheOrientationOfTheChosenReport)
{
    // Puts the real sums dialog behind the name the program asks for, but answers OK at once
    // instead of showing it. What it proposes from the settings is therefore what gets printed.
    Session->Dialoge.Registrieren(S("TdlgBelegSummen"), [this] {
        return std::make_unique<TFensterDialog<TdlgBelegSummen>>(std::make_unique<TdlgBelegSummen>(*H),
                                                                 [](TdlgBelegSummen&) { return mrOk; });
    });
    Settings.Vorschau[4] = false;
    RecordedEngine R;
    // Engines made from here on record into the local R, which has to outlive the printing.
    PrintServer->CreateEngine = [&R] { return std::make_unique<RecordingEngine>(R); };
    for (const bool Quer : {true, false}) {
        SCOPED_TRACE(Quer);
        Settings.Querdruck[4] = Quer;   // the format the sums dialog proposes
        // Stays empty if the dialog is never opened. A plain bool starting as false would pass for
        // portrait without any dialog.
        std::optional<bool> Gezeigt;
        DruckerDialogAusfuehren = [&Gezeigt](TQVPrinterDialog& D) {
            Gezeigt = D.Landscape;
            return true;
        };
        TPatientenInfo(*Session).Ausfuehren(false);
        // The handler refers to a variable of this loop pass, so it is removed before that
        // variable goes.
        DruckerDialogAusfuehren = nullptr;
        EXPECT_EQ(QFileInfo(R.ReportName).fileName(), Quer ? S("patinfoQuer.rpt") : S("patinfo.rpt"));
        EXPECT_EQ(Gezeigt, std::optional<bool>(Quer));
    }
}

// A plan the practice system handed over leaves its pages in the practice
// system's archive with the stem "PI", and is printed as well.
TEST_F(PatInfoBerichteTest, TheArchiveGetsThePagesOfAHandedOverPlan)
{
    // The archive switch, the folder, the AufNummer and the mode of the session are all set before
    // the run starts.
    TIniFile(IniFileName(0)).WriteString(S("Vorgaben"), S("DSWIN_ARCHIV"), S("1"));
    Settings.DsWinPfad = Tree.Path(S("dswin"));
    QDir().mkpath(Settings.DsWinPfad);
    H->tblBelege.Edit();
    H->tblBelege.FieldByName(S("AufNummer")).SetAsString(S("A-17"));
    H->tblBelege.Post();
    Session->ModusDsWin = true;
    Session->Dialoge.Registrieren(S("TdlgBelegSummen"), [this] {
        return std::make_unique<TFensterDialog<TdlgBelegSummen>>(std::make_unique<TdlgBelegSummen>(*H),
                                                                 [](TdlgBelegSummen&) { return mrOk; });
    });
    DruckerDialogAusfuehren = [](TQVPrinterDialog&) { return true; };
    Settings.Vorschau[4] = false;
    RecordedEngine R;
    PrintServer->CreateEngine = [&R] { return std::make_unique<RecordingEngine>(R); };
    TPatientenInfo(*Session).Ausfuehren(false);
    DruckerDialogAusfuehren = nullptr;
    // The pages are expected under the configured folder, in a subfolder named after the AufNummer
    // set above.
    const QString Archiv = Settings.DsWinPfad + S("/Kalvor/A-17");
    const QStringList Seiten = QDir(Archiv).entryList({S("*.EMF")}, QDir::Files);
    // The page number follows the stem directly, so the first page is PI1.EMF.
    EXPECT_TRUE(Seiten.contains(S("PI1.EMF"))) << Seiten.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QuensilDateistamm(), S("PI"));
    // The name comes from the recording engine, which shows that the report went to print besides
    // the archive.
    EXPECT_EQ(QFileInfo(R.ReportName).fileName(), S("patinfo.rpt"));
}

}  // namespace
