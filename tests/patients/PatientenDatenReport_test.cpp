// The sheet's report file: valid for the schema and the checker, and what a
// run prints for a fixture patient, with and without the letterhead.
#include "patients/PatientDatei.h"
#include "platform/reports/ReportRender.h"
#include "platform/reports/TCrpe.h"
#include "tests/patients/PatientFixture.h"
#include "tests/support/ToolRun.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QString ReportSource()
{
    return QStringLiteral(QUORBEL_SOURCE_DIR "/data/reports/PatientenDaten.rpt");
}

// Prepares the tables the report reads and two patients: P1 with insurer, recall dates, codes and
// a note, and P2 with little more than a name. The report runs on a copy in the program folder,
// and each test starts it through Run.
class PatientReportTest : public PatientFixture {
protected:
    void SetUp() override
    {
        PatientFixture::SetUp();
        for (const char* T : {"RECALL.DB", "DPARAM.DB", "DPARAM2.DB", "ADRESSEN.DB", "GZSKOTR.DB", "ZAGZSKOTR.DB"})
            CreateTable(QString::fromLatin1(T));
        ASSERT_TRUE(QDir().mkpath(Tree.ProgramDir()));
        // QFile::copy does not overwrite and returns false if the target exists, so this also
        // shows that the program folder was fresh.
        ASSERT_TRUE(QFile::copy(ReportSource(), Tree.ProgramDir() + QStringLiteral("/PatientenDaten.rpt")));
        TTable Param(&Session);
        OpenTable(Param, QStringLiteral("DPARAM.DB"));
        Param.Append();
        // The letterhead is a plain black rectangle, so wherever it is drawn the page has dark
        // pixels that can be counted.
        QImage Kopf(400, 60, QImage::Format_RGB32);
        Kopf.fill(Qt::black);
        QByteArray Png;
        // The buffer writes the PNG straight into the byte array and has to be open for writing
        // before the image is saved to it.
        QBuffer B(&Png);
        B.open(QIODevice::WriteOnly);
        Kopf.save(&B, "PNG");
        Param.FieldByName("Kopf").SetValue(Png);
        Param.Post();
        TTable Param2(&Session);
        OpenTable(Param2, QStringLiteral("DPARAM2.DB"));
        Param2.Append();
        Param2.Post();
        TTable Adressen(&Session);
        OpenTable(Adressen, QStringLiteral("ADRESSEN.DB"));
        Adressen.Append();
        Adressen.FieldByName("Typ").SetAsInteger(6);
        // P1's Kasse field holds the same 101; the PDF test looks for the name of this row to see
        // that the insurer was found.
        Adressen.FieldByName("Nummer").SetAsString(QStringLiteral("101"));
        Adressen.FieldByName("Name").SetAsString(QStringLiteral("AOK Nordwest"));
        Adressen.Post();

        Patienten.Append();
        auto Set = [this](const char* Field, const QVariant& V) { Patienten.FieldByName(Field).SetValue(V); };
        Set("PatNummer", QStringLiteral("P1"));
        Set("Name", QStringLiteral("Sommerfeld"));
        Set("Vorname", QStringLiteral("Jörg"));
        // Sex and insurance type are stored as codes, while the PDF test expects words for them,
        // such as männlich and Privat.
        Set("Geschlecht", 1);
        Set("VersTyp", 1);
        Set("Kasse", QStringLiteral("101"));
        Set("VersStatusErg", QStringLiteral("K"));
        // Expected on paper as 8,50 mm, with a decimal comma and two places.
        Set("FZbreite", 8.5);
        Set("DatumZeit", EncodeDate(1961, 4, 9));
        // The PDF test looks for the second line, so text after the line break has to be printed
        // as well.
        Set("Bemerkung1", QStringLiteral("Zeile eins\r\nZeile zwei"));
        Patienten.Post();
        TTable Recall(&Session);
        OpenTable(Recall, QStringLiteral("RECALL.DB"));
        Recall.Append();
        Recall.FieldByName("PatNummer").SetAsString(QStringLiteral("P1"));
        Recall.FieldByName("LastRecall").SetAsDateTime(EncodeDate(2026, 2, 1));
        Recall.FieldByName("NextRecall").SetAsDateTime(EncodeDate(2026, 7, 31));
        Recall.Post();
        AddPatient(QStringLiteral("P2"), QStringLiteral("Ohnekasse"));   // no insurer, no recall row
    }

    // Runs the report as the sheet's print does; Pdf empty renders pages only.
    std::unique_ptr<TCrpe> Run(const QString& PatNummer, bool KoFuFlag, const QString& Pdf = {})
    {
        auto Job = std::make_unique<TCrpe>(&Session);
        Job->ReportName = Tree.ProgramDir() + QStringLiteral("/PatientenDaten.rpt");
        Job->DataFilesLocation = Tree.DataDir();
        Job->DiscardSavedData();
        // Selection and formula come from the same functions the sheet uses, so a change there
        // shows up in the rendered report too.
        Job->ReplaceSelectionFormula(PatientDruckSelektion(PatNummer));
        const QStringList Formeln = PatientDruckFormeln(KoFuFlag);
        // Joins name and text to the form "Bereich=BooleanVar KoFuFlag; ...".
        Job->SetFormula(0, Formeln[0] + QLatin1Char('=') + Formeln[1]);
        Job->Destination = Pdf.isEmpty() ? toWindow : toFile;
        Job->PrintFileType = PDF;
        Job->PrintFileName = Pdf;
        // ASSERT macros cannot be used in a function that returns a value, so a failed run is
        // noted here and the job is still handed back.
        EXPECT_TRUE(Job->Execute());
        return Job;
    }
};

TEST_F(PatientReportTest, TheFileIsValidForTheSchemaAndTheChecker)
{
    // With --noout xmllint prints no document, only messages, and exit code 0 means the file
    // matches the schema. The output is shown if the check fails.
    const ToolResult Lint = RunTool(QStringLiteral("xmllint"),
                                    {"--noout", "--schema", QStringLiteral(QUORBEL_SOURCE_DIR "/platform/reports/report.xsd"),
                                     ReportSource()});
    EXPECT_EQ(Lint.Code, 0) << Lint.Out.toStdString();
#ifdef QUORBEL_REPORTRUN
    const ToolResult Check = RunTool(QStringLiteral(QUORBEL_REPORTRUN), {"--check", ReportSource()});
    EXPECT_EQ(Check.Code, 0) << Check.Out.toStdString();
#endif
}

TEST_F(PatientReportTest, ThePdfShowsThePatientWithListTextsInsurerAndRecallDatesOnA4Portrait)
{
    const QString Pdf = Tree.Path(QStringLiteral("p1.pdf"));
    // The returned job is not kept, so it is destroyed at the end of this statement, before
    // pdftotext opens the file.
    Run(QStringLiteral("P1"), false, Pdf);
    // The final "-" sends the text to standard output, where RunTool picks it up.
    const QString Text = RunTool(QStringLiteral("pdftotext"), {"-layout", Pdf, "-"}).Out;
    for (const char* Expected :
         {"Patienten Datenblatt", "Allgemeine Daten", "Sommerfeld", "Jörg", "männlich", "Privat", "AOK Nordwest",
          "Koron. Herzkrankh. West", "09.04.1961", "01.02.2026", "31.07.2026", "8,50 mm", "Zeile zwei", "Anamnese",
          "Befund 1", "Befund 2", "Therapie"}) {
        SCOPED_TRACE(Expected);
        EXPECT_TRUE(Text.contains(QString::fromUtf8(Expected))) << Text.toStdString();
    }
    // The other patient is in the table too, so this shows that the selection was applied.
    EXPECT_FALSE(Text.contains(QStringLiteral("Ohnekasse")));
    const QString Info = RunTool(QStringLiteral("pdfinfo"), {Pdf}).Out;
    // A4 is about 595.28 by 841.89 points. The width comes first, so a landscape page would not
    // match, and the decimals are left open.
    EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595\\.\\d+ x 841\\.\\d+ pts \\(A4\\)"))))
        << Info.toStdString();
}

TEST_F(PatientReportTest, APatientWithoutInsurerOrRecallRowStillPrints)
{
    const QString Pdf = Tree.Path(QStringLiteral("p2.pdf"));
    Run(QStringLiteral("P2"), false, Pdf);
    const QString Text = RunTool(QStringLiteral("pdftotext"), {"-layout", Pdf, "-"}).Out;
    EXPECT_TRUE(Text.contains(QStringLiteral("Ohnekasse"))) << Text.toStdString();
    EXPECT_FALSE(Text.contains(QStringLiteral("Sommerfeld")));
}

// Mended: the number went between quotes as typed, so a quote in it ended the
// string and the run failed or selected another patient.
TEST_F(PatientReportTest, APatientNumberWithAQuoteSelectsExactlyThatPatient)
{
    AddPatient(QStringLiteral("47\"11"), QStringLiteral("Anführung"));
    // The part before the quote is a patient number of its own, so a selection that stopped there
    // would print this patient instead.
    AddPatient(QStringLiteral("47"), QStringLiteral("Kurznummer"));
    const QString Pdf = Tree.Path(QStringLiteral("q.pdf"));
    Run(QStringLiteral("47\"11"), false, Pdf);
    const QString Text = RunTool(QStringLiteral("pdftotext"), {"-layout", Pdf, "-"}).Out;
    EXPECT_TRUE(Text.contains(QStringLiteral("Anführung"))) << Text.toStdString();
    EXPECT_FALSE(Text.contains(QStringLiteral("Kurznummer")));
    EXPECT_FALSE(Text.contains(QStringLiteral("Sommerfeld")));
}

// The letterhead's place: dark pixels of the header graphic in the top band
// only with the form flag set.
TEST_F(PatientReportTest, TheHeaderGraphicIsDrawnOnlyWithTheFormFlag)
{
    auto DarkInHeaderBand = [&](bool KoFuFlag) {
        auto Job = Run(QStringLiteral("P1"), KoFuFlag);
        EXPECT_GE(Job->PageCount(), 1);
        const QImage Page = ReportPageImage(Job->RenderedPages(), 0, 50);
        // 10 mm margin, 28 mm graphic: the band from 12 to 36 mm.
        const double DotsPerMm = 50 / 25.4;
        int Dark = 0;
        // At 50 dots per inch a millimetre is about 1.97 dots, so the band runs from row 23 up to
        // and including row 69. It keeps 2 mm away from both edges of the graphic, so rounding at
        // the borders does not count.
        for (int y = static_cast<int>(12 * DotsPerMm); y < static_cast<int>(36 * DotsPerMm); ++y)
            for (int x = 0; x < Page.width(); ++x)
                Dark += qGray(Page.pixel(x, y)) < 64;
        return Dark;
    };
    // More than 500 dark dots over 47 rows is about eleven a row, far less than a wide black bar
    // gives but more than stray dots. Without the flag the band must be quite empty, so no other
    // print may reach into it.
    EXPECT_GT(DarkInHeaderBand(true), 500);
    EXPECT_EQ(DarkInHeaderBand(false), 0);
}

}  // namespace
