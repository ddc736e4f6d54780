// Sample reports run against a small data folder and read back from their
// PDF with the poppler tools.
#include "tests/platform/reports/ReportFixture.h"

#include "platform/reports/EReportError.h"
#include "platform/reports/ReportRender.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class ReportRunTest : public ReportFixture {
protected:
    QString Pdf(const TReportRunResult& R, const QString& Name = QStringLiteral("out.pdf"))
    {
        const QString File = Tree.Path(Name);
        WriteReportPdf(R.Pages, File);
        return File;
    }
};

TEST_F(ReportRunTest, GroupedListShowsGroupSumsTotalAndPageCount)
{
    CreateBookings(70);
    TReportRunOptions O = Options();
    O.Selection = QStringLiteral("{buchung.Buchungs-Nr}=2");
    const TReportRunResult R = RunReport(Sample("liste.rpt"), O);
    ASSERT_EQ(R.Pages.PageCount(), 2);
    const QString File = Pdf(R);
    const QString Info = Tool(QStringLiteral("pdfinfo"), {File});
    EXPECT_TRUE(Info.contains(QStringLiteral("595.276 x 841.89 pts"))) << Info.toStdString();
    EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    const QString Text = PdfText(File);
    // Labor: lines 2,4,..,70 -> 10.5 * (2+4+..+70) = 10.5 * 1260 = 13230
    // Praxis: lines 1,3,..,69 -> 10.5 * 1225 = 12862.5; total 26092.5
    ExpectInOrder(Text, {"Leistungsliste für Schäfer", "14.03.2025", "Gruppe Labor", "Leistung 2", "21,00 EUR",
                         "Summe Labor", "13.230,00", "Gruppe Praxis", "Leistung 1 ",
                         "Seite 1 von 2", "Summe Praxis", "12.862,50", "Gesamt", "26.092,50", "Seite 2 von 2"});
    EXPECT_FALSE(Text.contains(QStringLiteral("Fremde Zeile")));
    EXPECT_TRUE(Text.contains(QStringLiteral("frei")));
}

} // namespace


namespace {

class FormReportTest : public ReportRunTest {
protected:
    void SetUp() override
    {
        ReportRunTest::SetUp();
        CreateBookings();
        CreateFormTables();
    }
};

bool Near(QRgb A, const QColor& B)
{
    return std::abs(qRed(A) - B.red()) < 40 && std::abs(qGreen(A) - B.green()) < 40 && std::abs(qBlue(A) - B.blue()) < 40;
}

// A dark pixel within half a millimetre of the point, at 72 dots per inch.
bool DarkAround(const QImage& Page, double Xmm, double Ymm)
{
    for (int Dx = -2; Dx <= 2; ++Dx)
        if (qGray(Page.pixel(qRound(Xmm * 72 / 25.4) + Dx, qRound(Ymm * 72 / 25.4))) < 128)
            return true;
    return false;
}

TEST_F(FormReportTest, FormPlacesFieldsSubreportOfLevelOneAndThreePictures)
{
    TReportRunOptions O = Options();
    O.Selection = QStringLiteral("{buchung.Buchungs-Nr}=2");
    const TReportRunResult R = RunReport(Sample("formular.rpt"), O);
    ASSERT_EQ(R.Pages.PageCount(), 1);
    const QString Text = PdfText(Pdf(R));
    ExpectInOrder(Text, {"Heil- und Kostenplan", "Schäfer", "2", "Befund Stufe 1", "12", "Krone", "11", "fehlt",
                         "Ende des Formulars"});
    EXPECT_FALSE(Text.contains(QStringLiteral("Brücke")));
    EXPECT_FALSE(Text.contains(QStringLiteral("Fremdbefund")));
    const QImage Page = ReportPageImage(R.Pages, 0, 72);
    auto At = [&](double Xmm, double Ymm) { return Page.pixel(qRound(Xmm * 72 / 25.4), qRound(Ymm * 72 / 25.4)); };
    EXPECT_TRUE(Near(At(30, 210), Qt::red));      // embedded PNG
    EXPECT_TRUE(Near(At(80, 215), Qt::blue));     // JPEG blob, stretched
    EXPECT_TRUE(Near(At(112, 202), Qt::green));   // zlib-wrapped BMP blob, clipped at its own size
    EXPECT_TRUE(Near(At(125, 225), Qt::white));   // ... which ends after 40 pixels (10.6 mm)
    EXPECT_TRUE(DarkAround(Page, 15, 35));  // the form line, drawn on blank paper
}

TEST_F(FormReportTest, PrePrintedFormLeavesTheFormLinesOut)
{
    TReportRunOptions O = Options();
    O.Selection = QStringLiteral("{buchung.Buchungs-Nr}=2");
    O.Formulas[QStringLiteral("Begruendung")] = QStringLiteral("BooleanVar Vordruck;\rVordruck:= True;\r\"Zahn 11 fehlt\"");
    const TReportRunResult R = RunReport(Sample("formular.rpt"), O);
    const QImage Page = ReportPageImage(R.Pages, 0, 72);
    EXPECT_FALSE(DarkAround(Page, 15, 35));
    ExpectInOrder(PdfText(Pdf(R)), {"Begründung: Zahn 11 fehlt"});
}

TEST_F(ReportRunTest, MemoGrowsAcrossPageBreak)
{
    QStringList Lines;
    for (int I = 1; I <= 90; ++I)
        Lines << QStringLiteral("Absatz %1 der Information.").arg(I);
    CreateTexts(QStringLiteral("GZSTEXTE.DB"), {"Kurz", "Krone"}, {"Nur eine Zeile", Lines.join(QLatin1Char('\r'))});
    TReportRunOptions O = Options();
    O.Selection = QStringLiteral("{Texte.Counter}=2");
    const TReportRunResult R = RunReport(Sample("memo.rpt"), O);
    ASSERT_EQ(R.Pages.PageCount(), 2);
    const QString File = Pdf(R);
    const QString Page1 = Tool(QStringLiteral("pdftotext"), {"-layout", "-f", "1", "-l", "1", File, "-"});
    const QString Page2 = Tool(QStringLiteral("pdftotext"), {"-layout", "-f", "2", "-l", "2", File, "-"});
    ExpectInOrder(Page1, {"Patienteninformation Krone", "Absatz 1 der", "Absatz 40 der"});
    ExpectInOrder(Page2, {"Patienteninformation Krone", "Absatz 90 der", "Ende der Information"});
    // Every line printed once, none lost at the break.
    const QString All = Page1 + Page2;
    for (int I = 1; I <= 90; ++I)
        EXPECT_EQ(All.count(QStringLiteral("Absatz %1 der").arg(I)), 1) << I;
}

TEST_F(ReportRunTest, CallerFormulaSetsTheVariableThatSuppressesAPart)
{
    const TReportDefinition Def = Sample("unterdrueckt.rpt");
    const QString Short = PdfText(Pdf(RunReport(Def, Options()), QStringLiteral("kurz.pdf")));
    EXPECT_TRUE(Short.contains(QStringLiteral("Kurzfassung")));
    EXPECT_FALSE(Short.contains(QStringLiteral("Langfassung")));
    TReportRunOptions O = Options();
    O.Formulas[QStringLiteral("Bereich")] = QStringLiteral("BooleanVar Langform;\rWhilePrintingRecords;\rLangform:= True;\r");
    const QString File = Pdf(RunReport(Def, O), QStringLiteral("lang.pdf"));
    ExpectInOrder(PdfText(File), {"Kurzfassung", "Langfassung mit allen Einzelheiten"});
    const QString Info = Tool(QStringLiteral("pdfinfo"), {File});
    EXPECT_TRUE(Info.contains(QStringLiteral("841.89 x 595.276 pts"))) << Info.toStdString();
}

} // namespace

namespace {

// A layout without room for the body used to print page after page of
// headers and footers, the rows falling below the page's edge: the run now
// stops and names the section that does not fit. A4 is 297 mm high; the
// margins here leave 277 mm.
TEST_F(ReportRunTest, ALayoutThatCannotFitStopsNamingTheSection)
{
    CreateBookings();
    const struct {
        const char* Name;
        const char* Sections;
        const char* Expected;
    } Cases[] = {
        {"page header taller than the page", "<pageHeader height=\"300\"/><details height=\"5\"/>",
         "Der Bereich \"Seitenkopf\" passt nicht auf die Seite: er ist 300 mm hoch, frei sind 277 mm"},
        {"page header filling the page", "<pageHeader height=\"277\"/><details height=\"5\"/>",
         "Der Bereich \"Seitenkopf\" passt nicht auf die Seite"},
        {"page footer taller than the page", "<pageFooter height=\"280\"/><details height=\"5\"/>",
         "Der Bereich \"Seitenfuß\" passt nicht auf die Seite: er ist 280 mm hoch, frei sind 277 mm"},
        {"report header taller than the page", "<reportHeader height=\"278\"/><details height=\"5\"/>",
         "Der Bereich \"Berichtskopf\" passt nicht auf die Seite: er ist 278 mm hoch, frei sind 277 mm"},
        {"report header with the page header", "<reportHeader height=\"270\"/><pageHeader height=\"10\"/><details height=\"5\"/>",
         "Der Bereich \"Seitenkopf\" passt nicht auf die Seite: er ist 10 mm hoch, frei sind 7 mm"},
        {"details taller than a page's body", "<pageHeader height=\"10\"/><details height=\"270\"/>",
         "Der Bereich \"Details\" passt nicht auf die Seite: er ist 270 mm hoch, frei sind 267 mm"},
        {"group footer taller than a page's body",
         "<group by=\"{buchung.PlanungNr}\"><groupFooter height=\"280\"/></group><details height=\"5\"/>",
         "Der Bereich \"Gruppenfuß 1\" passt nicht auf die Seite"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const QByteArray Xml = QByteArray("<report format=\"1\"><data><source alias=\"buchung\" table=\"BUCHUNG.DB\"/></data>") +
                               C.Sections + "</report>";
        try {
            RunReport(ReadReportXml(Xml, QStringLiteral("eng.rpt")), Options());
            ADD_FAILURE() << "ran";
        } catch (const EReportError& E) {
            EXPECT_TRUE(E.Message().startsWith(QString::fromUtf8(C.Expected))) << E.Message().toStdString();
        }
    }
    // What fits exactly still prints: 267 mm of body under a 10 mm header,
    // one booking a page.
    const QByteArray Fits = "<report format=\"1\"><data><source alias=\"buchung\" table=\"BUCHUNG.DB\"/></data>"
                            "<pageHeader height=\"10\"/><details height=\"267\"/></report>";
    EXPECT_EQ(RunReport(ReadReportXml(Fits, QStringLiteral("passt.rpt")), Options()).Pages.PageCount(), 3);
    // A report header filling the first page is a title page; the rows follow.
    const QByteArray Title = "<report format=\"1\"><data><source alias=\"buchung\" table=\"BUCHUNG.DB\"/></data>"
                             "<reportHeader height=\"277\"/><details height=\"5\"/></report>";
    const TReportRunResult R = RunReport(ReadReportXml(Title, QStringLiteral("titel.rpt")), Options());
    EXPECT_EQ(R.Pages.PageCount(), 2);
}

// A section that fits a page but not the rest of the first page below a tall
// report header used to be put there anyway, running over the page footer.
TEST_F(ReportRunTest, ASectionBelowATallReportHeaderMovesToTheNextPage)
{
    CreateBookings();
    const QByteArray Xml = "<report format=\"1\"><data><source alias=\"buchung\" table=\"BUCHUNG.DB\"/></data>"
                           "<reportHeader height=\"200\"><text x=\"0\" y=\"0\" width=\"50\" height=\"5\">Kopf</text></reportHeader>"
                           "<details height=\"100\"><field x=\"0\" y=\"0\" width=\"50\" height=\"5\" expr=\"{buchung.PatientenName}\"/></details>"
                           "<pageFooter height=\"10\"><text x=\"0\" y=\"0\" width=\"50\" height=\"5\">Fuß</text></pageFooter></report>";
    const TReportRunResult R = RunReport(ReadReportXml(Xml, QStringLiteral("kopf.rpt")), Options());
    // 267 mm of body a page: the header alone on page 1, then two bookings a page.
    ASSERT_EQ(R.Pages.PageCount(), 3);
    for (int P = 0; P < R.Pages.PageCount(); ++P) {
        SCOPED_TRACE(P + 1);
        QStringList Texts;
        for (const TPageItem& I : R.Pages.Pages[P]) {
            Texts << I.Lines.join(QLatin1Char(' '));
            EXPECT_LE(I.Rect.bottom(), 297 - 10 + 1e-6) << Texts.last().toStdString();
        }
        const QStringList Expected[] = {{"Kopf", "Fuß"}, {"Müller", "Schäfer", "Fuß"}, {"Özdemir", "Fuß"}};
        EXPECT_EQ(Texts, Expected[P]);
    }
}

// A grown section whose lines all fit but whose room below them did not
// (a sub-report's sections are taller than their objects, a memo's box taller
// than its text) gave the document a page holding nothing but its footer.
// Landscape A4 with 10 mm margins and a 6 mm footer: the report footer
// starts 160 mm down and has 34 mm left on the page.
TEST_F(ReportRunTest, RoomBelowTheLastLineOfAGrownSectionEndsWithThePage)
{
    CreateBookings();
    auto Sub = [](const char* Selection, const char* Height) {
        return QByteArray("<subreport x=\"0\" y=\"0\" width=\"200\" height=\"4\">"
                          "<link field=\"bzeilen.RefNummer\" parent=\"{buchung.Buchungs-Nr}\"/><report format=\"1\">"
                          "<data><source alias=\"bzeilen\" table=\"GZSBZEILEN.DB\"><sort field=\"Zeile\"/></source></data>"
                          "<selection>") + Selection + "</selection><details height=\"" + Height + "\">"
               "<field x=\"0\" y=\"0\" width=\"100\" height=\"5\" expr=\"{bzeilen.Bezeichnung}\"/></details></report></subreport>";
    };
    const struct {
        const char* Name;
        QByteArray Footer;
        std::vector<QStringList> Pages;
    } Cases[] = {
        {"room below a sub-report's only row", Sub("{bzeilen.Zeile}=1", "40"),
         {{"Schäfer", "Leistung 1", "Seite 1 von 1"}}},
        {"a memo's box below its one line",
         "<memo x=\"0\" y=\"0\" width=\"100\" height=\"40\">Ende</memo>", {{"Schäfer", "Ende", "Seite 1 von 1"}}},
        {"a sub-report's row below the page's end goes on", Sub("", "12"),
         {{"Schäfer", "Leistung 1", "Leistung 2", "Leistung 3", "Seite 1 von 2"}, {"Leistung 4", "Seite 2 von 2"}}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const QByteArray Xml =
            "<report format=\"1\"><page orientation=\"landscape\"/>"
            "<data><source alias=\"buchung\" table=\"BUCHUNG.DB\"/></data><selection>{buchung.Buchungs-Nr}=2</selection>"
            "<pageFooter height=\"6\"><text x=\"0\" y=\"0\" width=\"100\" height=\"5\">Seite {PageNumber} von "
            "{TotalPageCount}</text></pageFooter>"
            "<details height=\"150\"><field x=\"0\" y=\"0\" width=\"100\" height=\"5\" expr=\"{buchung.PatientenName}\"/>"
            "</details><reportFooter height=\"5\" canGrow=\"true\">" + C.Footer + "</reportFooter></report>";
        const TReportRunResult R = RunReport(ReadReportXml(Xml, QStringLiteral("rest.rpt")), Options());
        // One line per page with its texts, as they read.
        auto Shown = [](const std::vector<QStringList>& Pages) {
            QStringList Lines;
            for (const QStringList& Page : Pages)
                Lines << Page.join(QStringLiteral(" | "));
            return Lines.join(QLatin1Char('\n')).toStdString();
        };
        std::vector<QStringList> Pages;
        for (const auto& Page : R.Pages.Pages) {
            QStringList Texts;
            for (const TPageItem& I : Page)
                if (!I.Lines.join(QString()).trimmed().isEmpty())
                    Texts << I.Lines.join(QLatin1Char(' '));
            Pages.push_back(Texts);
        }
        EXPECT_EQ(Shown(Pages), Shown(C.Pages));
    }
}

} // namespace

namespace {

// Each formula naming the next: the run used to recurse once per formula.
TEST_F(ReportRunTest, AChainOfFormulasDeeperThanTheBoundStopsWithAMessage)
{
    TReportDefinition Def;
    const int Formulas = 1000;
    for (int I = 0; I < Formulas; ++I)
        Def.Formulas.push_back({QStringLiteral("f%1").arg(I), I + 1 < Formulas ? QStringLiteral("{@f%1} + 1").arg(I + 1)
                                                                                : QStringLiteral("1")});
    TReportSection Header;
    Header.Kind = TSectionKind::ReportHeader;
    Header.Height = 10;
    TReportObject Text;
    Text.Kind = TObjectKind::Text;
    Text.Width = 50;
    Text.Height = 5;
    Text.Text = QStringLiteral("{@f0}");
    Header.Objects.push_back(Text);
    Def.ReportHeader.push_back(Header);
    try {
        RunReport(Def, Options());
        ADD_FAILURE() << "ran";
    } catch (const EReportError& E) {
        EXPECT_TRUE(E.Message().contains(QStringLiteral("mehr als 200 Ebenen"))) << E.Message().toStdString();
    }
    // Within the bound it computes.
    Def.Formulas.erase(Def.Formulas.begin(), Def.Formulas.end() - 150);
    Def.ReportHeader[0].Objects[0].Text = QStringLiteral("{@f850}");
    EXPECT_NO_THROW(RunReport(Def, Options()));
}

}  // namespace
