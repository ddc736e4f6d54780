// Export files read back by other programs: the workbook by Python's openpyxl,
// rich text by unrtf; and exports that cannot be written.
#include "tests/platform/reports/ReportFixture.h"

#include "platform/os/Cp1252.h"
#include "platform/reports/EReportError.h"
#include "platform/reports/ReportRtf.h"
#include "platform/reports/TCrpe.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Python.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Runs a report through TCrpe into a file of the test's own tree and reads rich text back as plain
// text. The tables have to be created before Export is called.
class ReportExportTest : public ReportFixture {
protected:
    // The grouped list of booking 2 into File as Type.
    void Export(const QString& Sample, TCrPrintFileType Type, const QString& File, const QString& Selection = {})
    {
        TCrpe J(&Session);
        J.ReportName = SamplePath(Sample);
        J.DataFilesLocation = Tree.DataDir();
        J.DiscardSavedData();
        // Replaces the selection stored in the report. Without an argument it is booking 2, whose
        // lines CreateBookings lays out in both groups; a report on other tables has to pass its
        // own selection.
        J.ReplaceSelectionFormula(Selection.isEmpty() ? QStringLiteral("{buchung.Buchungs-Nr}=2") : Selection);
        // A fixed print date, which the rich text test finds again as 14.03.2025.
        J.SetPrintDate(2025, 3, 14);
        J.Destination = toFile;
        J.PrintFileType = Type;
        J.PrintFileName = File;
        // A failed assertion leaves only this method. The calling test goes on and then fails on
        // the missing file as well.
        ASSERT_TRUE(J.Execute());
    }
    // unrtf writes the document's code page; the report's texts are in it.
    static QString RtfText(const QString& File)
    {
        QProcess P;
        P.start(QStringLiteral("unrtf"), {"--text", "--nopict", File});
        // Waits up to a minute. It is also false when unrtf cannot be started, so a machine
        // without the program fails here and not with a puzzling text difference.
        EXPECT_TRUE(P.waitForFinished(60000));
        EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
        return Cp1252ToUnicode(P.readAllStandardOutput());
    }
};

// Booking 2 has lines 1 to 4: "Praxis" the odd ones (10,50 and 31,50), "Labor"
// the even ones (21,00 and 42,00); articles A1 (lines 1 and 4) are tax-free.
TEST_F(ReportExportTest, WorkbookHoldsTheDetailRowsAndGroupSumsWithNumbersAsNumbers)
{
    CreateBookings();
    const QString File = Tree.Path(QStringLiteral("liste.xlsx"));
    Export(QStringLiteral("liste.rpt"), Excel5, File);
    // The script prints the sheet names, then the values of each row, then kind and number format
    // of the cells in column D. Python's bool is a subclass of int, so it is ruled out explicitly;
    // otherwise a Boolean cell would pass as a number.
    const QByteArray Out = RunPython(QStringLiteral(
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "print(wb.sheetnames)\n"
        "ws = wb.active\n"
        "for row in ws.iter_rows():\n"
        "    print([c.value for c in row])\n"
        "for c in ws['D']:\n"
        "    number = isinstance(c.value, (int, float)) and not isinstance(c.value, bool)\n"
        "    print('Zahl' if number else type(c.value).__name__, c.number_format)\n"),
        {File});
    EXPECT_EQ(Out.toStdString(),
              QStringLiteral("['Bericht']\n"
                             "['Leistung 2', None, None, 21]\n"
                             "['Leistung 4', None, 'frei', 42]\n"
                             "[None, 'Summe Labor', None, 63]\n"
                             "['Leistung 1', None, 'frei', 10.5]\n"
                             "['Leistung 3', None, None, 31.5]\n"
                             "[None, 'Summe Praxis', None, 42]\n"
                             "Zahl #,##0.00 \"EUR\"\n"
                             "Zahl #,##0.00 \"EUR\"\n"
                             "Zahl #,##0.00\n"
                             "Zahl #,##0.00 \"EUR\"\n"
                             "Zahl #,##0.00 \"EUR\"\n"
                             "Zahl #,##0.00\n")
                  .toStdString());
}

// A date stays a date, a Boolean a Boolean, a suppressed object leaves its
// cell empty, and columns follow the objects' places across sections.
TEST_F(ReportExportTest, WorkbookKeepsDatesBooleansAndTheObjectsPlaces)
{
    CreateBookings();
    // All three bookings have PlanungNr 1, so there is one group and one footer with the count 3.
    // The summary starts at 80.5 and the field above it at 80: the small offset must not open a
    // fifth column. The third field is suppressed for booking 3 only.
    const QByteArray Xml =
        "<report format=\"1\"><data><source alias=\"buchung\" table=\"BUCHUNG.DB\"/></data>"
        "<group by=\"{buchung.PlanungNr}\"><groupFooter height=\"5\">"
        "<summary x=\"80.5\" y=\"0\" width=\"20\" height=\"5\" op=\"count\" expr=\"{buchung.Buchungs-Nr}\" bold=\"true\"/>"
        "</groupFooter></group>"
        "<details height=\"5\">"
        "<field x=\"0\" y=\"0\" width=\"30\" height=\"5\" expr=\"{buchung.PatientenName}\"/>"
        "<field x=\"40\" y=\"0\" width=\"20\" height=\"5\" expr=\"Date (2025, 3, {buchung.Buchungs-Nr})\" format=\"dd.mm.yyyy\"/>"
        "<field x=\"60\" y=\"0\" width=\"20\" height=\"5\" expr=\"{buchung.Buchungs-Nr} = 2\" suppress=\"{buchung.Buchungs-Nr} = 3\"/>"
        "<field x=\"80\" y=\"0\" width=\"20\" height=\"5\" expr=\"{buchung.Buchungs-Nr} * 1.5\" format=\"0.00\"/>"
        "</details></report>";
    WriteFileBytes(Tree.Path(QStringLiteral("werte.rpt")), Xml);
    // No selection is set, so all three bookings are listed.
    TCrpe J(&Session);
    J.ReportName = Tree.Path(QStringLiteral("werte.rpt"));
    J.DataFilesLocation = Tree.DataDir();
    J.DiscardSavedData();
    J.Destination = toFile;
    J.PrintFileType = Excel5;
    J.PrintFileName = Tree.Path(QStringLiteral("werte.xlsx"));
    ASSERT_TRUE(J.Execute());
    const QByteArray Out = RunPython(QStringLiteral("import sys, openpyxl\n"
                                                    "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                                    "for row in ws.iter_rows():\n"
                                                    "    print([c.value for c in row])\n"
                                                    "print(ws['B1'].number_format, ws['D1'].number_format, ws['D4'].font.b)\n"),
                                     {J.PrintFileName});
    // The suppressed Boolean of booking 3 is None, and 4.5 still stands in the fourth column
    // instead of moving left. The last line shows that the formats of the fields and the bold type
    // of the summary reach the cells.
    EXPECT_EQ(Out.toStdString(), "['Müller', datetime.datetime(2025, 3, 1, 0, 0), False, 1.5]\n"
                                 "['Schäfer', datetime.datetime(2025, 3, 2, 0, 0), True, 3]\n"
                                 "['Özdemir', datetime.datetime(2025, 3, 3, 0, 0), None, 4.5]\n"
                                 "[None, None, None, 3]\n"
                                 "dd.mm.yyyy 0.00 True\n");
}

TEST_F(ReportExportTest, RichTextAndWordDocumentReadBackToTheReportsTexts)
{
    CreateBookings();
    // The Word export is read with the same unrtf call, so it has to contain rich text too.
    for (const auto& [Type, Name] : {std::pair{RTF, "liste.rtf"}, std::pair{WordForWindows, "liste.doc"}}) {
        SCOPED_TRACE(Name);
        const QString File = Tree.Path(QString::fromLatin1(Name));
        Export(QStringLiteral("liste.rpt"), Type, File);
        // The order matters as much as the words: page heading, column titles, then each group
        // with its lines and sum, and at the end the total 63 + 42 = 105 and the page number.
        ExpectInOrder(RtfText(File), {"Leistungsliste für Schäfer", "14.03.2025", "Leistung", "Betrag", "Gruppe Labor",
                                      "Leistung 2", "21,00 EUR", "Leistung 4", "frei", "42,00 EUR", "Summe Labor",
                                      "63,00", "Gruppe Praxis", "Leistung 1", "frei", "10,50 EUR", "Leistung 3",
                                      "31,50 EUR", "Summe Praxis", "42,00", "Gesamt", "105,00", "Seite 1 von 1"});
    }
}

TEST_F(ReportExportTest, RichTextStartsEachPageOfTheReportOnANewPage)
{
    // 70 lines fill two pages. The odd lines add up to 1225 * 10.5 = 12,862.50 and all lines to
    // 2485 * 10.5 = 26,092.50.
    CreateBookings(70);
    const QString File = Tree.Path(QStringLiteral("lang.rtf"));
    Export(QStringLiteral("liste.rpt"), RTF, File);
    // Two pages need one break; a second one would mean a break before the first page or after the
    // last.
    EXPECT_EQ(ReadFileBytes(File).count("\\pagebb"), 1);
    // The tab after "Leistung 1" keeps the search from stopping at "Leistung 10" or "Leistung 12",
    // which come earlier in the group Labor. The column titles are expected again on page two.
    ExpectInOrder(RtfText(File), {"Leistungsliste für Schäfer", "Leistung 1\t", "Seite 1 von 2", "Leistung", "Betrag",
                                  "Summe Praxis", "12.862,50", "Gesamt", "26.092,50", "Seite 2 von 2"});
}

// A full disk half way through used to leave a truncated PDF that was
// reported as written; now every kind fails with its message and an older
// file of the name stays as it was, with nothing left beside it.
TEST_F(ReportExportTest, AnExportThatCannotBeWrittenFailsAndTheOlderFileStays)
{
    CreateBookings(70);
    const rlim_t Limit = 4096;
    const struct {
        TCrPrintFileType Type;
        const char* Name;
    } Cases[] = {{PDF, "liste.pdf"}, {RTF, "liste.rtf"}, {WordForWindows, "liste.doc"}, {Excel5, "liste.xlsx"},
                 {CrystalReportRPT, "liste.rpt"}, {HTMLExplorer, "liste.htm"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A folder for each kind, so that the listing below shows the files of this export alone.
        const QString Folder = Tree.Path(QStringLiteral("export/") + QString::fromLatin1(C.Name));
        QDir().mkpath(Folder);
        const QString File = Folder + QLatin1Char('/') + QString::fromLatin1(C.Name);
        // A first export without the limit shows how large the files get and which names belong to
        // the export.
        Export(QStringLiteral("liste.rpt"), C.Type, File);
        qint64 Largest = 0;  // an HTML export's page images are larger than its index
        for (const QFileInfo& F : QDir(Folder).entryInfoList(QDir::Files))
            Largest = std::max(Largest, F.size());
        ASSERT_GT(Largest, qint64(Limit)) << "the case must need more than the limit";
        // Hidden entries are included, so a temporary file left behind would show up whatever its
        // name. The list is taken after the full export and so already contains the page images of
        // the HTML case.
        const QStringList Before = QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // A short known content takes the place of the good export, so that even a partial
        // overwrite is noticed.
        WriteFileBytes(File, "die ältere Datei");
        try {
            // Lives only inside the try block and is destroyed before the handler runs. The next
            // case needs that: its first export must be able to write more than the limit.
            FileSizeLimit Full(Limit);
            TCrpe J(&Session);
            J.ReportName = SamplePath(QStringLiteral("liste.rpt"));
            J.DataFilesLocation = Tree.DataDir();
            J.DiscardSavedData();
            J.ReplaceSelectionFormula(QStringLiteral("{buchung.Buchungs-Nr}=2"));
            J.Destination = toFile;
            J.PrintFileType = C.Type;
            J.PrintFileName = File;
            J.Execute();
            ADD_FAILURE() << "written";
        } catch (const EReportError& E) {
            // Each kind of export has to report the failure in the same words.
            EXPECT_TRUE(E.Message().contains(QStringLiteral("kann nicht geschrieben werden"))) << E.Message().toStdString();
        }
        EXPECT_EQ(ReadFileBytes(File), QByteArray("die ältere Datei"));
        EXPECT_EQ(QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), Before);
    }
}

// unrtf's HTML shows what a word processor makes of the formatting, and
// writes the pictures out as files of their own.
TEST_F(ReportExportTest, RichTextKeepsFormattingPicturesAndEveryCharacter)
{
    CreateBookings();
    CreateFormTables();
    const QString Folder = Tree.Path(QStringLiteral("rtf"));
    QDir().mkpath(Folder);
    // Exports a sample and returns unrtf's HTML of it. unrtf writes the pictures into its working
    // directory, so it is run in Folder, where the image checks look for them.
    auto Html = [&](const QString& Sample, const QString& Selection = {}) {
        const QString File = Folder + QLatin1Char('/') + Sample + QStringLiteral(".rtf");
        Export(Sample, RTF, File, Selection);
        QProcess P;
        P.setWorkingDirectory(Folder);
        P.start(QStringLiteral("unrtf"), {"--html", File});
        EXPECT_TRUE(P.waitForFinished(60000));
        return QString::fromUtf8(P.readAllStandardOutput());
    };

    const QString Liste = Html(QStringLiteral("liste.rpt"));
    EXPECT_TRUE(Liste.contains(QStringLiteral("<b><font color=\"#000000\">Leistungsliste f&uuml;r Sch&auml;fer"))) << Liste.toStdString();
    EXPECT_TRUE(Liste.contains(QStringLiteral("<i><font color=\"#000000\">Gruppe Labor")));
    // The pattern may not cross a line end after the opening tag, so a right-aligned block
    // elsewhere in the document cannot satisfy it.
    EXPECT_TRUE(Liste.contains(QRegularExpression(QStringLiteral("<div align=\"right\">\\s*<td>[^\\n]*Betrag"))));
    EXPECT_TRUE(Liste.contains(QRegularExpression(QStringLiteral("<div align=\"right\">\\s*<font[^\\n]*14\\.03\\.2025"))));

    // The embedded 16-pixel PNG, the blue JPEG photo stretched, the green
    // catalogue BMP cut to its box (at 96 dpi the box holds all 40 pixels).
    const QString Formular = Html(QStringLiteral("formular.rpt"), QStringLiteral("{buchung.Buchungs-Nr}=2"));
    EXPECT_EQ(Formular.count(QStringLiteral("<img src=")), 3);
    // unrtf numbers the pictures in the order of the document. They are loaded before the next
    // Html call, which runs in the same folder and could write files of the same names.
    const QImage Embedded(Folder + QStringLiteral("/pict001.png")), Photo(Folder + QStringLiteral("/pict002.png")),
        Symbol(Folder + QStringLiteral("/pict003.png"));
    EXPECT_EQ(Embedded.size(), QSize(16, 16));
    // The size is asserted first because the pixel read below needs a point inside the image. The
    // photo keeps its 20 by 20 pixels although the report shows it stretched, so only the
    // displayed size changes.
    ASSERT_EQ(Photo.size(), QSize(20, 20));
    // JPEG loses a little colour, so the blue is checked with limits. The BMP is lossless and its
    // green is compared exactly.
    EXPECT_GT(QColor(Photo.pixel(10, 10)).blue(), 200);
    EXPECT_LT(QColor(Photo.pixel(10, 10)).red(), 50);
    ASSERT_EQ(Symbol.size(), QSize(40, 40));
    EXPECT_EQ(QColor(Symbol.pixel(20, 20)), QColor(Qt::green));

    // The first text has a character of code page 1252 beyond Latin-1. The second has letters the
    // code page lacks, together with the braces and the backslash, which are control characters in
    // rich text and have to be escaped.
    CreateTexts(QStringLiteral("GZSTEXTE.DB"), {QStringLiteral("Krone 12 €"), QStringLiteral("Łódź {Brücke} \\ Ω")});
    // The selection True takes every record, as this table has no booking number to select by.
    const QString Texte = Html(QStringLiteral("texte.rpt"), QStringLiteral("True"));
    // Tags are removed before the entities are resolved. The other way round, an escaped angle
    // bracket in the text could be taken for a tag.
    const QByteArray Plain = RunPython(QStringLiteral("import sys, html, re\n"
                                                      "print(html.unescape(re.sub(r'<[^>]*>', '', sys.argv[1])))\n"),
                                       {Texte});
    ExpectInOrder(QString::fromUtf8(Plain), {"Krone 12 €", "Łódź {Brücke} \\ Ω"});
}

} // namespace
