// Report files: read strictly, every formula, selection and text parsed, and
// written back; what the program writes must read again to the same report.
// A report that carries its data (exported with it) is also run on that data,
// as the preview runs it.
#include "platform/reports/EReportError.h"
#include "platform/reports/ReportFormat.h"
#include "platform/reports/ReportRun.h"
#include "tests/fuzz/FuzzTarget.h"

#include <QDir>

namespace {

const char* const Name = "report_file";

// Builds a report that uses many parts of the format at once and carries its own rows. The alias
// "buchung" ties it together: the source, the selection, the formulas and the saved rows must all
// use the same one.
TReportDefinition WithSavedData()
{
    TReportDefinition R;
    R.Page.Orientation = TOrientation::Landscape;
    TReportSource Buchung;
    Buchung.Alias = QStringLiteral("buchung");
    Buchung.Table = QStringLiteral("BUCHUNG.DB");
    Buchung.Sorts.push_back({QStringLiteral("Datum"), true});
    R.Sources.push_back(Buchung);
    // All three saved rows below meet this condition: their amounts are above 0 and no name starts
    // with X.
    R.Selection = QStringLiteral("{buchung.Betrag} > 0 and not (Left({buchung.Name}, 1) = \"X\")");
    // Covers a declared variable, a null test and a formatted date. The third saved row has no
    // Datum, so the data holds a case for the IsNull branch as well.
    R.Formulas.push_back({QStringLiteral("Titel"), QStringLiteral("StringVar T := \"Aufträge \"; if IsNull({buchung.Datum}) then T else T + ToText({buchung.Datum}, \"dd.MM.yyyy\")")});
    TReportSection Header;
    Header.Kind = TSectionKind::PageHeader;
    Header.Height = 12;
    TReportObject Text;
    Text.Kind = TObjectKind::Text;
    Text.Width = 120;
    Text.Height = 8;
    Text.Text = QStringLiteral("{@Titel} – Seite {PageNumber} von {TotalPageCount}");
    Text.Font.Bold = true;
    Header.Objects.push_back(Text);
    R.PageHeader.push_back(Header);
    TReportSection Details;
    Details.Height = 6;
    Details.CanGrow = true;
    TReportObject Field;
    Field.Kind = TObjectKind::Field;
    Field.Width = 60;
    Field.Height = 5;
    Field.Expr = QStringLiteral("{buchung.Name}");
    Field.Wrap = Field.Grow = true;
    Details.Objects.push_back(Field);
    // The first object is already copied into Details, so Field can be changed and added again.
    // The second copy keeps Width, Height, Wrap and Grow; it starts at 70, clear of the first,
    // which ends at 60.
    Field.X = 70;
    Field.Expr = QStringLiteral("{buchung.Betrag}");
    Field.Format = QStringLiteral("#,##0.00");
    Field.Align = TTextAlign::Right;
    Details.Objects.push_back(Field);
    R.Details.push_back(Details);
    // Grouping by name puts the two "Müller" rows, 12.5 and 100, into one group and leaves "Zahn &
    // Co" with 3.25 alone, so the footer's summary meets a group of several rows and one of a
    // single row.
    TReportGroup Group;
    Group.By = QStringLiteral("{buchung.Name}");
    TReportObject Sum;
    Sum.Kind = TObjectKind::Summary;
    Sum.Expr = QStringLiteral("{buchung.Betrag}");
    Sum.Width = 30;
    Sum.Height = 5;
    Group.Footer.Height = 6;
    Group.Footer.Objects.push_back(Sum);
    R.Groups.push_back(Group);
    TSavedData Saved;
    Saved.PrintDate = QStringLiteral("2026-11-30");
    Saved.Formulas.push_back({QStringLiteral("Titel"), QStringLiteral("\"Gespeichert\"")});
    TSavedRows Rows;
    Rows.Alias = QStringLiteral("buchung");
    Rows.Fields = QStringList{QStringLiteral("Name"), QStringLiteral("Betrag"), QStringLiteral("Datum")};
    // Each row gives its values in the order of Rows.Fields. The "&" must be escaped in the XML
    // and come back unchanged, and the empty QVariant has to survive the round trip as well.
    Rows.Rows = {{QStringLiteral("Müller"), 12.5, QStringLiteral("2026-11-01")},
                 {QStringLiteral("Müller"), 100.0, QStringLiteral("2026-11-02")},
                 {QStringLiteral("Zahn & Co"), 3.25, QVariant()}};
    Saved.Sources.push_back(Rows);
    // A non-empty Saved is what makes Run also execute the report; without this line the seed
    // would only be read, written and checked.
    R.Saved.push_back(Saved);
    return R;
}

std::vector<QByteArray> Seeds()
{
    // The two extremes: a report with nothing but defaults, and the full one.
    std::vector<QByteArray> Out{WriteReportXml(TReportDefinition()), WriteReportXml(WithSavedData())};
    // Two of the program's own report files, as the program writes them.
    for (const char* File : {"PATINFODECKBLATT.RPT", "GZSTranslate.rpt"})
        Out.push_back(WriteReportXml(ReadReportFile(QDir(QStringLiteral(QUORBEL_REPORTS_DIR)).filePath(QLatin1String(File)))));
    // Files that once overflowed the stack: formulas and sub-reports nested
    // far beyond what the reader takes.
    const QByteArray Head = "<report format=\"1\">\n<formula name=\"f\">";
    const QByteArray Tail = "</formula>\n</report>\n";
    // Opening and closing brackets balance, so the formula is wrong in nothing but its depth. Head
    // and Tail likewise keep the XML around it well-formed, which lets the reader get as far as
    // the formula.
    Out.push_back(Head + QByteArray("(").repeated(10000) + "1" + QByteArray(")").repeated(10000) + Tail);
    Out.push_back(Head + QByteArray("-").repeated(100000) + "1" + Tail);
    Out.push_back(Head + QByteArray("not ").repeated(100000) + "true" + Tail);
    // Flat as text, but read from the left it groups as ((1 + 1) + 1) and so on, so the depth
    // grows with every term.
    Out.push_back(Head + "1" + QByteArray(" + 1").repeated(100000) + Tail);
    Out.push_back("<report format=\"1\"><details>"
                  + QByteArray("<subreport><report format=\"1\"><details>").repeated(10000)
                  + QByteArray("</details></report></subreport>").repeated(10000) + "</details></report>\n");
    // A number the writer once cut to 12 digits, so that it read back changed.
    Out.push_back("<report format=\"1\"><details height=\"0.1234567890123\"><text x=\"0.1234567890123\">a</text>"
                  "</details></report>\n");
    return Out;
}

void Run(const QByteArray& Input)
{
    // Stands outside the try block on purpose: an error here means the input was refused, and it
    // leaves Run as it is. Only a report that was accepted goes on to the round trip.
    const TReportDefinition Report = ReadReportXml(Input, QStringLiteral("fuzz.rpt"));
    const QByteArray Written = WriteReportXml(Report);
    // From here on the text comes from the program's own writer, so a refusal is a failure and no
    // longer an acceptable answer. Comparing whole reports also catches small losses:
    // 0.1234567890123 cut to 12 digits would read back as 0.123456789012 and differ.
    try {
        if (!(ReadReportXml(Written, QStringLiteral("wieder.rpt")) == Report))
            Fuzz::Fail(Name, QStringLiteral("the report written back reads as another report"));
    } catch (const EReportError& E) {
        Fuzz::Fail(Name, QStringLiteral("the report written back does not read: ") + E.Message());
    }
    CheckReportFormulas(Report);
    // Only a report with its own rows is run; UseSavedData makes the run take those instead of the
    // tables named in its sources.
    if (!Report.Saved.empty()) {
        TReportRunOptions Options;
        Options.UseSavedData = true;
        RunReport(Report, Options);
    }
}

}  // namespace

QUORBEL_FUZZ_TARGET(report_file, Seeds, Run)
