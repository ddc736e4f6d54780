// The report job as the print server drives it: data-file replacement, section
// font, margins in twips, formulas, saved data and page ranges.
#include "tests/platform/reports/ReportFixture.h"

#include "platform/reports/EReportError.h"
#include "platform/reports/ReportRender.h"
#include "platform/reports/TCrpe.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Drives TCrpe through its settings and Execute, then reads the result back from the PDF, from the
// rendered pages or from the exported files. Job prepares a report with a fixed date and a PDF in
// the temporary folder as its output; a test then changes what it is about and calls Execute last.
// The tables a report reads have to be created before that call. Settings made after Job replace
// its defaults, which is how the tests switch to a window, a printer or another file type.
class TCrpeTest : public ReportFixture {
protected:
    std::unique_ptr<TCrpe> Job(const QString& Sample, const QString& Selection = QString())
    {
        auto J = std::make_unique<TCrpe>(&Session);
        J->ReportName = SamplePath(Sample);
        J->DataFilesLocation = Tree.DataDir();
        J->DiscardSavedData();
        J->ReplaceSelectionFormula(Selection);
        // A fixed date keeps the printed text the same on whatever day the test runs.
        J->SetPrintDate(2025, 3, 14);
        J->Destination = toFile;
        J->PrintFileType = PDF;
        J->PrintFileName = Tree.Path(QStringLiteral("out.pdf"));
        return J;
    }
};

TEST_F(TCrpeTest, DataFileReplacementPrintsTheLanguageCopy)
{
    CreateTexts(QStringLiteral("GZSTEXTE.DB"), {"Krone", "Brücke"});
    // Both tables exist and differ in their texts, so the output shows which of them was read.
    CreateTexts(QStringLiteral("L1GZSTEXTE.DB"), {"Crown", "Bridge"});
    auto J = Job(QStringLiteral("texte.rpt"));
    // The job is asked for its data files before entry 0 is read and replaced.
    ASSERT_EQ(J->RetrieveDataFiles(), 1);
    const QString File = J->GetDataFile(0);
    EXPECT_EQ(QFileInfo(File).fileName(), QStringLiteral("GZSTEXTE.DB"));
    // What the print server does with "GZSTEXTE.DB=L1GZSTEXTE.DB": same folder, other file.
    J->SetDataFile(0, QFileInfo(File).path() + QStringLiteral("/L1GZSTEXTE.DB"));
    ASSERT_TRUE(J->Execute());
    const QString Text = PdfText(J->PrintFileName);
    ExpectInOrder(Text, {"Crown", "Bridge"});
    // The original's text must be gone: the copy takes the table's place and is not read in
    // addition to it.
    EXPECT_FALSE(Text.contains(QStringLiteral("Krone")));
}

TEST_F(TCrpeTest, SectionFontReplacesEveryFamily)
{
    CreateBookings();
    auto J = Job(QStringLiteral("liste.rpt"), QStringLiteral("{buchung.Buchungs-Nr}=2"));
    J->SetSectionFont(0, QStringLiteral("ALL;Arial Unicode MS;0;X;X;X;X;238"));
    ASSERT_TRUE(J->Execute());
    const QStringList Lines = Tool(QStringLiteral("pdffonts"), {J->PrintFileName}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Needs at least one font row after the two headings, or the loop below would pass without
    // checking anything.
    ASSERT_GT(Lines.size(), 2);
    for (const QString& Line : Lines.mid(2)) {  // after the two heading lines
        // The PDF is expected to carry DejaVuSans, not the family asked for above, so this depends
        // on the font substitution where the test runs.
        EXPECT_TRUE(Line.contains(QStringLiteral("DejaVuSans"))) << Line.toStdString();
        EXPECT_TRUE(Line.contains(QStringLiteral(" yes "))) << "embedded: " << Line.toStdString();
    }
    ExpectInOrder(PdfText(J->PrintFileName), {"Leistungsliste für Schäfer", "Gesamt"});
}

TEST_F(TCrpeTest, MarginsInTwipsMoveThePrintedAreaAndZeroKeepsTheReports)
{
    CreateBookings();
    CreateFormTables();
    auto Image = [&](int Left, int Top) {
        auto J = Job(QStringLiteral("formular.rpt"), QStringLiteral("{buchung.Buchungs-Nr}=2"));
        J->MarginLeft = Left;
        J->MarginTop = Top;
        J->Destination = toWindow;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns an
        // image.
        EXPECT_TRUE(J->Execute());
        return ReportPageImage(J->RenderedPages(), 0, 254);  // 10 dots per millimetre
    };
    const QImage Own = Image(0, 0);
    const QImage Moved = Image(1440, 720);  // one inch left, half an inch top: 254 and 127 dots
    ASSERT_EQ(Own.size(), Moved.size());
    // The part both images share: moving the content by 254 and 127 dots pushes that much off the
    // right and bottom edges.
    const int W = Own.width() - 254, H = Own.height() - 127;
    EXPECT_EQ(Moved.copy(254, 127, W, H), Own.copy(0, 0, W, H));
    // Two blank pages would pass the comparison above; this makes sure something was printed and
    // did move.
    EXPECT_NE(Moved, Own);
}

TEST_F(TCrpeTest, SavedDataRunOpensNoTableAndPrintsTheSame)
{
    CreateBookings(70);
    auto J = Job(QStringLiteral("liste.rpt"), QStringLiteral("{buchung.Buchungs-Nr}=2"));
    J->SetFormula(0, QStringLiteral("Titel=\"Gespeicherte Liste\""));
    ASSERT_TRUE(J->Execute());
    const QString FirstText = PdfText(J->PrintFileName);
    std::vector<QImage> FirstImages;
    for (int I = 0; I < J->PageCount(); ++I)
        FirstImages.push_back(ReportPageImage(J->RenderedPages(), I, 50));
    // The same job runs a second time, now writing a report file with its data instead of a PDF.
    // Text and images of the first run were taken before, to compare with later.
    J->PrintFileType = CrystalReportRPT;
    J->PrintFileName = Tree.Path(QStringLiteral("mitdaten.rpt"));
    ASSERT_TRUE(J->Execute());

    // With the tables gone, a run that still tried to open one could not print the same pages.
    for (const QString& T : QStringList{"BUCHUNG.DB", "GZSBZEILEN.DB", "ARTIKEL.DB"})
        Db->DeleteTable(T);
    // Built by hand because Job calls DiscardSavedData, which would defeat this test. No data
    // folder, selection or formula is set either, so the title has to come from the file.
    TCrpe Saved(&Session);
    Saved.ReportName = Tree.Path(QStringLiteral("mitdaten.rpt"));
    Saved.Destination = toFile;
    Saved.PrintFileType = PDF;
    Saved.PrintFileName = Tree.Path(QStringLiteral("saved.pdf"));
    ASSERT_TRUE(Saved.Execute());
    EXPECT_EQ(PdfText(Saved.PrintFileName), FirstText);
    ASSERT_EQ(Saved.PageCount(), static_cast<int>(FirstImages.size()));
    for (int I = 0; I < Saved.PageCount(); ++I)
        EXPECT_EQ(ReportPageImage(Saved.RenderedPages(), I, 50), FirstImages[I]) << I;
    // Makes sure the formula took effect in the first run; as both texts are equal, the title is
    // then in the second as well.
    EXPECT_TRUE(FirstText.contains(QStringLiteral("Gespeicherte Liste")));
}

TEST_F(TCrpeTest, RunsThatCannotBeDoneFailWithAGermanText)
{
    CreateBookings();
    // Each Set spoils one thing on a job that would otherwise run. In the selection that does not
    // parse, the field with its braces takes columns 1 to 21, the first "=" is 22, the space 23,
    // and the second "=" is the reported column 24.
    struct {
        const char* Name;
        std::function<void(TCrpe&)> Set;
        const char* Expected;
    } Cases[] = {
        {"unknown formula", [](TCrpe& J) { J.SetFormula(0, QStringLiteral("Unbekannt=True")); },
         "Die Formel \"Unbekannt\" gibt es im Bericht nicht"},
        {"saved data missing", [](TCrpe& J) { J.ReplaceSelectionFormula(QStringLiteral("SAVEDDATA")); },
         "keine gespeicherten Daten"},
        {"selection does not parse", [](TCrpe& J) { J.ReplaceSelectionFormula(QStringLiteral("{buchung.Buchungs-Nr}= =2")); },
         "Formel \"Datensatzauswahl\", Zeile 1, Spalte 24"},
        {"missing table", [](TCrpe& J) { J.SetDataFile(0, QStringLiteral("/nirgends/BUCHUNG.DB")); },
         "Die Tabelle \"/nirgends/BUCHUNG.DB\" (Alias buchung) kann nicht geöffnet werden"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        auto J = Job(QStringLiteral("liste.rpt"), QStringLiteral("{buchung.Buchungs-Nr}=2"));
        // Job discards saved data and sets a selection, so this case starts from a bare job that
        // has only its report name.
        if (QString::fromLatin1(Case.Name) == QLatin1String("saved data missing")) {
            J = std::make_unique<TCrpe>(&Session);
            J->ReportName = SamplePath(QStringLiteral("liste.rpt"));
        }
        // Stands outside the try: the setters have to accept the bad value, and the error has to
        // come from Execute.
        Case.Set(*J);
        try {
            J->Execute();
            ADD_FAILURE() << "ran";
        } catch (const EReportError& E) {
            EXPECT_TRUE(E.Message().contains(QString::fromUtf8(Case.Expected))) << E.Message().toStdString();
        }
    }
}

TEST_F(TCrpeTest, HtmlExportWritesPageImagesAndAnIndexPage)
{
    CreateBookings(70);
    auto J = Job(QStringLiteral("liste.rpt"), QStringLiteral("{buchung.Buchungs-Nr}=2"));
    QDir().mkpath(Tree.Path(QStringLiteral("Beleg")));
    J->PrintFileType = HTMLExplorer;
    J->PrintFileName = Tree.Path(QStringLiteral("Beleg/Beleg.HTM"));
    J->ProgressDialog = true;
    ASSERT_TRUE(J->Execute());
    const QString Index = QString::fromUtf8(ReadFileBytes(J->PrintFileName));
    EXPECT_TRUE(Index.contains(QStringLiteral("<img src=\"Beleg_1.png\"")));
    EXPECT_TRUE(Index.contains(QStringLiteral("<img src=\"Beleg_2.png\"")));
    // Loading the picture shows that it is a readable image and not just a file of that name.
    EXPECT_FALSE(QImage(Tree.Path(QStringLiteral("Beleg/Beleg_2.png"))).isNull());
    // The list has two pages with 70 bookings, so a third image would be one too many.
    EXPECT_FALSE(QFile::exists(Tree.Path(QStringLiteral("Beleg/Beleg_3.png"))));
}

TEST_F(TCrpeTest, PagesFiveToThreePrintPageThreeOnly)
{
    // Enough rows for at least five pages, checked below, so that StartPage names a page that
    // exists.
    CreateBookings(300);
    auto J = Job(QStringLiteral("liste.rpt"), QStringLiteral("{buchung.Buchungs-Nr}=2"));
    J->Destination = toPrinter;
    J->PrinterOutputFile = Tree.Path(QStringLiteral("drucker.pdf"));
    // The start lies behind the stop; the expected result is page 3 alone, neither an empty print
    // nor pages 3 to 5.
    J->StartPage = 5;
    J->StopPage = 3;
    ASSERT_TRUE(J->Execute());
    ASSERT_GE(J->PageCount(), 5);
    EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {J->PrinterOutputFile}).contains(QRegularExpression("Pages:\\s+1\\n")));
    // PageCount still covers the whole report, so the single printed page reads "Seite 3 von" the
    // full number, not "von 1".
    EXPECT_TRUE(PdfText(J->PrinterOutputFile).contains(QStringLiteral("Seite 3 von %1").arg(J->PageCount())));
}

} // namespace
