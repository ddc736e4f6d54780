// The two report files of the recall list: valid for the schema and the
// checker, and a real run into a PDF (read back with pdftotext) with the
// list's own selection and range text.
#include "patients/RecallListe.h"
#include "platform/reports/TCrpe.h"
#include "tests/patients/RecallFixture.h"
#include "tests/support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// QUORBEL_SOURCE_DIR has to be a string literal at compile time, because the compiler joins it to
// the folder text before QStringLiteral sees it.
QString Quelle(const QString& Name)
{
    return QStringLiteral(QUORBEL_SOURCE_DIR "/data/reports/") + Name;
}

// Three recalls over two customers make selection and order visible: Erika is two days overdue,
// Otto is due today under K2, and Zoe lies 40 days ahead. Each test prints through Drucken and
// searches the returned text.
class RecallReportTest : public RecallFixture {
protected:
    void SetUp() override
    {
        RecallFixture::SetUp();
        AddAdresse(1, QStringLiteral("K1"), QStringLiteral("Hans"), QStringLiteral("Zahn"), {}, QStringLiteral("12345"),
                   QStringLiteral("Berlin"));
        AddAdresse(1, QStringLiteral("K2"), QStringLiteral("Grete"), QStringLiteral("Krone"), {}, QStringLiteral("20095"),
                   QStringLiteral("Hamburg"));
        AddRecall({.Patient = "Muster, Erika", .NextRecall = Heute - 2, .Mail = "erika@x.test", .Sms = "0171 1234567"});
        AddRecall({.Patient = "Schmidt, Otto", .NextRecall = Heute, .Kunde = "K2"});
        AddRecall({.Patient = "Zukunft, Zoe", .NextRecall = Heute + 40});
    }
    // Prints the report to a PDF and returns its text. The checks are EXPECT rather than ASSERT
    // because ASSERT needs a void function, so after a failed step the text may be empty.
    QString Drucken(const QString& Report, bool Faellig)
    {
        EXPECT_TRUE(QDir().mkpath(Tree.ProgramDir()));
        const QString Ziel = Tree.ProgramDir() + QLatin1Char('/') + Report;
        // QFile::copy refuses to overwrite an existing target, so a leftover copy has to go first.
        QFile::remove(Ziel);
        EXPECT_TRUE(QFile::copy(Quelle(Report), Ziel));
        const TRecallDruck D = RecallDruckAuftrag(Report == QStringLiteral("PatRecallKunde.rpt"), Faellig);
        const QString Pdf = Tree.Path(Report + QStringLiteral(".pdf"));
        TCrpe Job(&Session);
        Job.ReportName = Ziel;
        Job.DataFilesLocation = Tree.DataDir();
        Job.DiscardSavedData();
        Job.ReplaceSelectionFormula(D.Auswahl);
        // Formula 0 is handed over as one string, the first entry of Formeln, an equals sign, then
        // the second.
        Job.SetFormula(0, D.Formeln[0] + QLatin1Char('=') + D.Formeln[1]);
        Job.Destination = toFile;
        Job.PrintFileType = PDF;
        Job.PrintFileName = Pdf;
        EXPECT_TRUE(Job.Execute());
        // The final "-" sends the text to standard output, and -layout keeps words printed side by
        // side on one line.
        return RunTool(QStringLiteral("pdftotext"), {"-layout", Pdf, "-"}).Out;
    }
};

TEST_F(RecallReportTest, BothFilesAreValidForTheSchemaAndTheChecker)
{
    for (const char* Name : {"PatRecallKunde.rpt", "PatRecallTerms.rpt"}) {
        SCOPED_TRACE(Name);
        const ToolResult Lint = RunTool(QStringLiteral("xmllint"),
                                        {"--noout", "--schema", QStringLiteral(QUORBEL_SOURCE_DIR "/platform/reports/report.xsd"),
                                         Quelle(QString::fromLatin1(Name))});
        EXPECT_EQ(Lint.Code, 0) << Lint.Out.toStdString();
#ifdef QUORBEL_REPORTRUN
        // This second check is compiled only where the build defines QUORBEL_REPORTRUN; elsewhere
        // the test covers the schema alone.
        const ToolResult Check = RunTool(QStringLiteral(QUORBEL_REPORTRUN), {"--check", Quelle(QString::fromLatin1(Name))});
        EXPECT_EQ(Check.Code, 0) << Check.Out.toStdString();
#endif
    }
}

TEST_F(RecallReportTest, TheDueListByCustomerShowsTheDueParticipantsUnderTheirCustomers)
{
    const QString Text = Drucken(QStringLiteral("PatRecallKunde.rpt"), true);
    for (const char* Erwartet : {"Aktuelle Fälligkeit", "Muster, Erika", "erika@x.test", "0171 1234567", "Schmidt, Otto",
                                 "Hans Zahn (12345 Berlin)", "Grete Krone (20095 Hamburg)", "13.06.2026", "15.06.2026"}) {
        SCOPED_TRACE(Erwartet);
        EXPECT_TRUE(Text.contains(QString::fromUtf8(Erwartet))) << Text.toStdString();
    }
    // Zoe's date is 15.06.2026 plus 40 days, 25.07.2026, so the due selection has to drop her.
    EXPECT_FALSE(Text.contains(QStringLiteral("Zukunft"))) << Text.toStdString();
    EXPECT_LT(Text.indexOf(QStringLiteral("Kunde K1")), Text.indexOf(QStringLiteral("Kunde K2")));
}

TEST_F(RecallReportTest, TheWholeListByDateShowsEveryParticipantInDateOrder)
{
    const QString Text = Drucken(QStringLiteral("PatRecallTerms.rpt"), false);
    EXPECT_TRUE(Text.contains(QStringLiteral("Gesamtübersicht"))) << Text.toStdString();
    const qsizetype Erika = Text.indexOf(QStringLiteral("Muster, Erika"));
    const qsizetype Otto = Text.indexOf(QStringLiteral("Schmidt, Otto"));
    const qsizetype Zoe = Text.indexOf(QStringLiteral("Zukunft, Zoe"));
    // indexOf gives -1 for a missing name. Once Erika is found at 0 or later, the rising chain
    // also proves that Otto and Zoe were found.
    EXPECT_TRUE(Erika >= 0 && Erika < Otto && Otto < Zoe) << Text.toStdString();
}

}  // namespace
