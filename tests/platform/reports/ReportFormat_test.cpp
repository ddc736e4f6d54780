// Report files: strict reading, writing back, and the schema that documents
// the format.
#include "platform/reports/EReportError.h"
#include "platform/reports/ReportFormat.h"
#include "platform/reports/ReportRun.h"
#include "tests/support/TempTree.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Takes report XML through ReadReportXml or ReadReportFile and checks either the TReportDefinition
// that comes back or the EReportError it ends in. For the round trip a model is read, written and
// read again and the two models are compared, so the XML text may change while the content may
// not. Bad input stands in tables beside a piece of the German message it must produce, and a read
// that does not throw counts as a failure. The schema check also needs the xmllint program.
const QStringList Samples = {"liste.rpt", "formular.rpt", "memo.rpt", "unterdrueckt.rpt"};

QString SamplePath(const QString& Name)
{
    // The macro has to expand to a string literal, because it is joined to "/reports/" at compile
    // time.
    return QStringLiteral(QUORBEL_TEST_DATA "/reports/") + Name;
}

QString SchemaPath()
{
    // Climbs two folders up from the test data to the schema beside the platform code, so moving
    // either folder breaks this path.
    return QStringLiteral(QUORBEL_TEST_DATA "/../../platform/reports/report.xsd");
}

TEST(ReportFormat, SamplesReadWriteAndReadBackToAnEqualModel)
{
    for (const QString& Name : Samples) {
        SCOPED_TRACE(Name.toStdString());
        const TReportDefinition First = ReadReportFile(SamplePath(Name));
        // Reads from the written bytes, not from a file; Name only labels the text here.
        const TReportDefinition Second = ReadReportXml(WriteReportXml(First), Name);
        EXPECT_TRUE(First == Second);
        // Has no EXPECT around it: an exception thrown from here is what fails the test.
        CheckReportFormulas(First);
    }
}

TEST(ReportFormat, SamplesAndTheirWrittenFormPassTheSchema)
{
    TempTree Tree;
    for (const QString& Name : Samples) {
        SCOPED_TRACE(Name.toStdString());
        const QString Written = Tree.Path(Name);
        WriteReportFile(Written, ReadReportFile(SamplePath(Name)));
        // The hand-made sample and the writer's output both have to pass, so the schema can drift
        // from neither the reader's samples nor the writer unnoticed.
        for (const QString& File : {SamplePath(Name), Written}) {
            QProcess P;
            // With --noout xmllint does not print the document, and its complaints arrive on
            // standard error, which is shown when the check fails.
            P.start(QStringLiteral("xmllint"), {"--noout", "--schema", SchemaPath(), File});
            // Also false when xmllint cannot be started or takes longer than 60 seconds; the exit
            // code means nothing until the process has finished, hence ASSERT.
            ASSERT_TRUE(P.waitForFinished(60000));
            EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
        }
    }
}

TEST(ReportFormat, FindsTheFileWithoutRegardToCase)
{
    TempTree Tree;
    // An empty root with its format number is enough for a readable report. The name asked for
    // below has the case of every letter swapped, so on a case-sensitive file system an exact
    // lookup would miss the file.
    WriteFileBytes(Tree.Path("GZSRV.rpt"), "<report format=\"1\"/>");
    EXPECT_NO_THROW(ReadReportFile(Tree.Path("gzsrv.RPT")));
}

TEST(ReportFormat, AuthoringMistakesFailWithTheirPlace)
{
    // Expected is a fragment of the message, not the whole. Some XML stands in two rows so that
    // its line and its reason are checked separately: <detail> follows the first line break, which
    // makes it "Zeile 2".
    struct {
        const char* Xml;
        const char* Expected;
    } Cases[] = {
        {"<report format=\"2\"/>", "Die Datei hat das Format 2, dieses Programm liest nur bis Format 1"},
        {"<report format=\"1\">\n  <detail height=\"5\"/>\n</report>", "Zeile 2"},
        {"<report format=\"1\">\n  <detail height=\"5\"/>\n</report>", "unbekanntes Element <detail>"},
        {"<report format=\"1\">\n<details heigth=\"5\"/></report>", "Zeile 2"},
        {"<report format=\"1\">\n<details heigth=\"5\"/></report>", "unbekanntes Attribut \"heigth\" an <details>"},
        {"<report format=\"1\"><details><text x=\"1,5\">a</text></details></report>", "\"1,5\" ist keine Zahl"},
        {"<report format=\"1\"><details><field x=\"1\"/></details></report>", "Attribut \"expr\" fehlt an <field>"},
        {"<report format=\"1\"><details><text color=\"red\">a</text></details></report>", "\"red\" ist keine Farbe"},
        {"<report format=\"1\"><page paper=\"A3\"/></report>", "\"A3\" ist kein erlaubter Wert für paper"},
        {"<!DOCTYPE report [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><report format=\"1\"><selection>&x;</selection></report>",
         "Eine DTD ist in Berichtsdateien nicht erlaubt"},
        {"<report format=\"1\"><details>", "kein gültiges XML"},
        {"<bericht format=\"1\"/>", "Das Wurzelelement muss <report> heißen"},
        {"<report format=\"1\">\n<pageHeader height=\"-8\"/></report>", "Zeile 2"},
        {"<report format=\"1\"><pageHeader height=\"-8\"/></report>", "Die Höhe eines Bereichs darf nicht negativ sein (-8 mm)"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Xml);
        try {
            ReadReportXml(Case.Xml, QStringLiteral("test.rpt"));
            // Reached only when the read did not throw; without it, accepted bad input would pass
            // silently.
            ADD_FAILURE() << "read";
        } catch (const EReportError& E) {
            // The expected texts hold umlauts, so they are converted as UTF-8 before the
            // comparison.
            EXPECT_TRUE(E.Message().contains(QString::fromUtf8(Case.Expected))) << E.Message().toStdString();
            EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Berichtsdatei \"test.rpt\""))) << E.Message().toStdString();
        }
    }
}

TEST(ReportFormat, DataFilesListTheReportsTablesThenItsSubreports)
{
    const auto Files = ReportDataFiles(ReadReportFile(SamplePath("formular.rpt")));
    // Stops the test on a wrong count, since the lines below index up to entry 2.
    ASSERT_EQ(Files.size(), 3u);
    EXPECT_EQ(Files[0].Table, QStringLiteral("BUCHUNG.DB"));
    EXPECT_EQ(Files[1].Table, QStringLiteral("GZSBILDER.DB"));
    EXPECT_EQ(Files[2].Table, QStringLiteral("GZSBILDER.DB"));
    // The table name equals the one in the entry before, so the key is checked too, to pin which
    // entry stands last.
    EXPECT_EQ(Files[2].Key, QStringLiteral("1/kreuz"));
}

} // namespace

namespace {

QByteArray Nested(const char* Open, int Times, const char* Middle, const char* Close)
{
    // Opening and closing parts are repeated equally often, so the result stays balanced: "(", 3,
    // "1", ")" gives "(((1)))".
    return QByteArray(Open).repeated(Times) + Middle + QByteArray(Close).repeated(Times);
}

// A report file of a few kilobytes nesting its formulas or sub-reports
// thousands deep used to overflow the stack; it is refused with the place.
TEST(ReportFormat, NestingTooDeepIsRefusedNamingFileAndLine)
{
    const QByteArray Head = "<report format=\"1\">\n<details height=\"5\">\n";
    const QByteArray Tail = "</details>\n</report>";
    struct {
        const char* Row;
        QByteArray Xml;
        const char* Expected;
    } Cases[] = {
        {"formula", "<report format=\"1\">\n\n<formula name=\"f\">" + Nested("(", 10000, "1", ")") + "</formula></report>",
         "Zeile 3, Spalte "},
        {"selection", "<report format=\"1\">\n<selection>" + QByteArray("not ").repeated(100000) + "true</selection></report>",
         "Zeile 2, Spalte "},
        {"field", Head + "<field expr=\"" + QByteArray("-").repeated(100000) + "1\"/>" + Tail, "Zeile 3, Spalte "},
        {"text", Head + "<text>{" + Nested("(", 10000, "1", ")") + "}</text>" + Tail, "Zeile 3, Spalte "},
        {"suppress", Head + "<box suppress=\"" + Nested("Abs(", 10000, "1", ")") + "\"/>" + Tail, "Zeile 3, Spalte "},
        {"sub-reports", Head + Nested("<subreport><report format=\"1\"><details>", 10000, "", "</details></report></subreport>") + Tail,
         "Unterberichte sind mehr als 200 Ebenen tief verschachtelt"},
    };
    for (const auto& Case : Cases) {
        // Traces the short row name, as the XML itself runs to hundreds of kilobytes: 100000 times
        // "not " is 400000 bytes.
        SCOPED_TRACE(Case.Row);
        try {
            ReadReportXml(Case.Xml, QStringLiteral("tief.rpt"));
            ADD_FAILURE() << "read";
        } catch (const EReportError& E) {
            EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Berichtsdatei \"tief.rpt\", Zeile "))) << E.Message().toStdString();
            EXPECT_TRUE(E.Message().contains(QString::fromUtf8(Case.Expected))) << E.Message().left(300).toStdString();
        }
    }
    // At the bound itself the file reads.
    EXPECT_NO_THROW(ReadReportXml(Head + Nested("<subreport><report format=\"1\"><details>", 200, "",
                                                "</details></report></subreport>") + Tail,
                                  QStringLiteral("tief.rpt")));
}

// Numbers were written with 12 significant digits, so a report written and
// read again had moved its objects and the saved data had changed.
TEST(ReportFormat, NumbersReadBackEqual)
{
    // Picked for their digits: cut to 12 places, 0.30000000000000004 becomes 0.3 and
    // 123456789.12345679 becomes 123456789.123, both different doubles. 12.5 is the plain case,
    // 1e-300 the very small one.
    for (const char* Number : {"0.1234567890123", "12.5", "1e-300", "123456789.12345679", "0.30000000000000004"}) {
        SCOPED_TRACE(Number);
        // Puts the same number in three places that are read separately: a section's height, an
        // object's x and a numeric saved value.
        const QByteArray Xml = QByteArray("<report format=\"1\"><details height=\"") + Number
                               + "\"><text x=\"" + Number + "\">a</text></details><saveddata><rows alias=\"a\" fields=\"F\">"
                               + "<row><v t=\"n\">" + Number + "</v></row></rows></saveddata></report>";
        const TReportDefinition First = ReadReportXml(Xml, QStringLiteral("zahl.rpt"));
        const QByteArray Written = WriteReportXml(First);
        EXPECT_TRUE(First == ReadReportXml(Written, QStringLiteral("zahl.rpt")));
        // Compares exactly on purpose; a tolerance would hide the lost last digits this test is
        // about.
        EXPECT_EQ(First.Details.at(0).Objects.at(0).X, QByteArray(Number).toDouble());
        EXPECT_EQ(First.Saved.at(0).Sources.at(0).Rows.at(0).at(0).toDouble(), QByteArray(Number).toDouble());
        // The shortest form is the fewest digits that still read back to the same double, so 12.5
        // has to be written as "12.5" and not with a tail of noise digits.
        EXPECT_TRUE(Written.contains(QByteArray("x=\"") + QByteArray::number(QByteArray(Number).toDouble(), 'g', QLocale::FloatingPointShortest)));
    }
    EXPECT_TRUE(WriteReportXml(ReadReportXml("<report format=\"1\"><details height=\"0.1234567890123\"/></report>", "z"))
                    .contains("height=\"0.1234567890123\""));
}

TEST(ReportFormat, NumbersThatAreNoPlaceOrSizeAreRefused)
{
    for (const char* Xml : {"<report format=\"1\"><details height=\"nan\"/></report>",
                            "<report format=\"1\"><details><text x=\"inf\">a</text></details></report>",
                            "<report format=\"1\"><saveddata><rows alias=\"a\" fields=\"F\"><row><v t=\"n\">nan</v></row></rows></saveddata></report>"}) {
        SCOPED_TRACE(Xml);
        try {
            ReadReportXml(Xml, QStringLiteral("zahl.rpt"));
            ADD_FAILURE() << "read";
        } catch (const EReportError& E) {
            EXPECT_TRUE(E.Message().contains(QStringLiteral("ist keine Zahl"))) << E.Message().toStdString();
        }
    }
}

}  // namespace
