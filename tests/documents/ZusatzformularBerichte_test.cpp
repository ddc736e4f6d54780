// The report files of the additional forms, the purchase request and the
// declaration of consent, run for real on the demonstration data: schema
// and checker, the texts of the PDFs, their paper, and that the forms
// without selection print no booking. Page images of the forms and the two
// choice dialogs are kept for review in the build tree ("report-review").
#include "tests/programsupport/PlanFixture.h"
#include "tests/programsupport/Ausgabe.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/DruckAblauf.h"
#include "documents/DruckAuswahl.h"
#include "documents/FormularAuswahl.h"
#include "documents/FormularDruck.h"
#include "plan/PlanCursor.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Literals are decoded as UTF-8, so an umlaut in an expected text is one character, as it is in
// the text taken from the PDF.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Two string literals join at compile time here: the source folder and the report folder. The
// schema test reads these files directly, while the printing tests work on the copies SetUp makes
// of them.
QString Quelle(const QString& Name)
{
    return S(QUORBEL_SOURCE_DIR "/data/reports/") + Name;
}

// Drives both the copying in SetUp and the schema test, so a new report has to be entered here to
// be validated and to be found by the printing tests.
const QStringList Berichte{S("ZFormular01.rpt"), S("ZFormular02.rpt"), S("ZFormular03.rpt"),
                           S("ZFormular04.rpt"), S("ZFormular05.rpt"), S("ZFormular06.rpt"),
                           S("Anfrage1.rpt"),    S("Anfrage2.rpt"),    S("EinvErkl.rpt")};

QString Ablage()
{
    // The folder lies two levels above the factory data, and cleanPath resolves the ".." parts.
    // mkpath also succeeds when the folder is already there, so each caller may ask for it again.
    const QString Ordner = QDir::cleanPath(S(QUORBEL_FACTORY_DATA "/../../report-review"));
    QDir().mkpath(Ordner);
    return Ordner;
}

// The first page as PNG for the owner's review.
void ErsteSeiteAblegen(const QString& Pdf, const QString& Name)
{
    // Without a suffix, because pdftoppm with -singlefile adds ".png" to the name itself.
    const QString Ziel = Ablage() + QLatin1Char('/') + Name;
    // A picture left by an earlier run would satisfy the existence check below even if nothing was
    // written now.
    QFile::remove(Ziel + S(".png"));
    // At 60 dots per inch a portrait page 595 points wide becomes about 595 / 72 * 60 = 496 pixels
    // wide.
    const ToolResult R =
        RunTool(S("pdftoppm"), {S("-r"), S("60"), S("-png"), S("-f"), S("1"), S("-singlefile"), Pdf, Ziel});
    EXPECT_EQ(R.Code, 0) << R.Out.toStdString();
    EXPECT_TRUE(QFile::exists(Ziel + S(".png")));
}

// The text with every run of blanks and line breaks as one blank.
QString Text(const QString& Pdf)
{
    // The "-" sends the text to standard output. With -layout, columns that stand side by side end
    // up on the same line, which the practice test relies on when it expects the practice's name
    // right after the patient's.
    QString T = RunTool(S("pdftotext"), {S("-layout"), Pdf, S("-")}).Out;
    return T.replace(QRegularExpression(S("\\s+")), S(" "));
}

// The size is kept as text in whole points, "width x height", so that it can be compared directly
// with Hoch and Quer.
struct Seiten {
    int Anzahl = 0;
    QString Groesse;
};

Seiten Info(const QString& Pdf)
{
    const QString I = RunTool(S("pdfinfo"), {Pdf}).Out;
    Seiten Ergebnis;
    const auto A = QRegularExpression(S("Pages:\\s+(\\d+)")).match(I);
    // Output without a page count, for example after a failed call, gives 0 pages and so fails the
    // tests' check for exactly one.
    Ergebnis.Anzahl = A.hasMatch() ? A.captured(1).toInt() : 0;
    // In whole points: A4 is 595.28 x 841.89.
    const auto G = QRegularExpression(S("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(I);
    // Rounding turns 595.28 x 841.89 into "595 x 842". Without a match the captures are empty and
    // the result is "0 x 0", which equals neither paper constant.
    Ergebnis.Groesse = QString::asprintf("%.0f x %.0f", G.captured(1).toDouble(), G.captured(2).toDouble());
    return Ergebnis;
}

const QString Hoch = S("595 x 842");
const QString Quer = S("842 x 595");

// Gives each test a plan with one booking that is tied to a patient and a voucher, the report
// files in the program folder and a known list of printers. The helpers below change that booking,
// add positions to it and print a report to a PDF in the test's own tree.
class ZusatzformularBerichteTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    int Buchung = 0;
    // Stands in the voucher as Referenz and in the booking as BelegReferenz; the two must agree
    // for the forms to find the voucher.
    const int Referenz = 4712;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenPlanHost();
        CreateSession();
        // The point value 1.1 is also the factor Position uses for rows that have no factor of
        // their own.
        H->tblBelege.Append();
        H->tblBelege.FieldByName(S("Punktwert")).SetAsFloat(1.1);
        H->tblBelege.Post();
        Buchung = AppendBooking(S("Maier, Petra"), S("Brücke 14-16"), 0, 2);

        Settings.ProgramPath = Tree.ProgramDir();
        QDir().mkpath(Tree.ProgramDir());
        QDir().mkpath(Tree.Path(S("out")));
        for (const QString& Name : Berichte) {
            // QFile::copy refuses to overwrite an existing file, so an older copy has to go first.
            // The assertion ends SetUp at the first report that cannot be copied.
            QFile::remove(Tree.ProgramDir() + QLatin1Char('/') + Name);
            ASSERT_TRUE(QFile::copy(Quelle(Name), Tree.ProgramDir() + QLatin1Char('/') + Name)) << Name.toStdString();
        }
        SetPrinterListSource(ThreePrinters);
        SetPrinterListProvider([] { return ThreePrinters().Names(); });
        CreatePrintObjects();
        Settings.HDBE = Settings.HDST = Settings.HDSA = false;
        SendeModus = false;

        {
            TTable P;
            P.SetDatabaseName(S("Daruze"));
            P.SetTableName(S("PATIENT.DB"));
            P.Open();
            bool Gefunden = false;
            for (P.First(); !P.Eof() && !Gefunden; P.Next())
                Gefunden = P.FieldByName(S("Name")).AsString() == S("Maier");
            ASSERT_TRUE(Gefunden);
            // The loop still runs its Next after the match before the condition ends it, so the
            // cursor is taken back one row before the edit.
            P.Prior();
            P.Edit();
            // P-100 is the key the booking refers to further down. The birth date and the
            // insurance number are values the tests look for in the PDF, the date as 17.05.1968.
            P.FieldByName(S("PatNummer")).SetAsString(S("P-100"));
            P.FieldByName(S("DatumZeit")).SetAsDateTime(EncodeDate(1968, 5, 17));
            P.FieldByName(S("VersNummer")).SetAsString(S("M123456789"));
            P.Post();
        }
        Anhaengen(S("Daruze"), S("BELEG.DB"),
                  {{S("Kunde"), S("10001")}, {S("Typ"), 1}, {S("RG_Nummer"), S("")}, {S("BelegSplit"), 0},
                   {S("AufNummer"), S("A-2026-816")}, {S("Referenz"), Referenz},
                   {S("BelegDatum"), EncodeDate(2026, 12, 1)}, {S("Kasse"), S("K100")},
                   {S("Patient"), S("Maier, Petra")}, {S("Punktwert"), 1.1}});
        // Ties the booking to patient P-100 and voucher 4712, both of which exist by now. The test
        // of the single-booking forms later breaks the two links on purpose.
        Buchungsfeld("Patienten-Nr", S("P-100"));
        Buchungsfeld("BelegReferenz", Referenz);
        Buchungsfeld("Praxis", true);
        Buchungsfeld("Begruendung", S("Erhöhter Zeitaufwand durch schwierige Präparation an 14"));
    }

    // Takes things down in the reverse order of SetUp: the print objects go before the printer
    // list, and the base class comes last.
    void TearDown() override
    {
        FreePrintObjects();
        SetPrinterListSource({});
        PlanSessionTest::TearDown();
    }

    // Writes one field and posts at once, so each call leaves a finished row. It works on the row
    // the booking table stands on, and enters edit mode only if the table is not in it already.
    void Buchungsfeld(const char* Feld, const QVariant& Wert)
    {
        if (!InBearbeitung(Session->tblBuchung))
            Session->tblBuchung.Edit();
        Session->tblBuchung.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        Session->tblBuchung.Post();
    }

    // Prints one report to a PDF named after it and returns the path. An empty selection also
    // passes no formula list, a null pointer instead of an empty list. The checks are EXPECT and
    // not ASSERT because a function that returns a value cannot use ASSERT; on a failure the path
    // is returned all the same.
    QString Drucken(const QString& Bericht, const QString& Selektion, int Art, bool Quer_ = false)
    {
        const QString Ziel = Tree.Path(S("out/") + Bericht + S(".pdf"));
        // Removed first, so that the file's existence afterwards shows this call wrote it.
        QFile::remove(Ziel);
        const QStringList Formeln;
        EXPECT_TRUE(PrintReport(1, Bericht, Selektion, false, Selektion.isEmpty() ? nullptr : &Formeln, 1, Art, Ziel,
                                Quer_));
        EXPECT_TRUE(QFile::exists(Ziel)) << Bericht.toStdString();
        return Ziel;
    }

    // Adds a position whose amount is quantity * points * factor, with 1.1 in place of a factor of
    // 0. KoTr 2 puts the amount into WertPrivat, other values into WertKasse: 2 * 50.5 * 3.5 =
    // 353.50 is private, 1 * 148 * 1.1 = 162.80 is not.
    void Position(int Ebene, const char* Nummer, double Menge, double Punkte, int KoTr,
                  int Liste, double Faktor)
    {
        TTempTable& T = Session->tblTZaPos;
        if (!T.Active())
            T.Open();
        T.Append();
        T.FieldByName(S("PlanungNr")).SetAsInteger(Ebene);
        T.FieldByName(S("Liste")).SetAsInteger(Liste);
        T.FieldByName(S("Nummer")).SetAsString(QLatin1String(Nummer));
        T.FieldByName(S("KoTr")).SetAsInteger(KoTr);
        T.FieldByName(S("Menge")).SetAsFloat(Menge);
        T.FieldByName(S("Punkte")).SetAsFloat(Punkte);
        T.FieldByName(S("Faktor")).SetAsFloat(Faktor);
        T.FieldByName(S(KoTr == 2 ? "WertPrivat" : "WertKasse"))
            .SetAsFloat(RoundMoney(Menge * Punkte * (Faktor > 0 ? Faktor : 1.1)));
        T.Post();
    }
};

TEST_F(ZusatzformularBerichteTest, TheNineFilesAreValidForTheSchemaAndTheChecker)
{
    for (const QString& Name : Berichte) {
        SCOPED_TRACE(Name.toStdString());
        // Works on the files in the source tree, not on copies. An exit code of 0 from xmllint
        // means the file is well formed and matches the schema; --noout keeps the document itself
        // out of the message.
        const ToolResult Lint = RunTool(
            S("xmllint"), {S("--noout"), S("--schema"), S(QUORBEL_SOURCE_DIR "/platform/reports/report.xsd"), Quelle(Name)});
        EXPECT_EQ(Lint.Code, 0) << Lint.Out.toStdString();
#ifdef QUORBEL_REPORTRUN
        // Runs only in builds that define the path of the report tool; elsewhere the schema is the
        // whole test.
        const ToolResult Check = RunTool(S(QUORBEL_REPORTRUN), {S("--check"), Quelle(Name)});
        EXPECT_EQ(Check.Code, 0) << Check.Out.toStdString();
#endif
    }
}

// Forms 01, 04, 05 and 06: one A4 portrait page with the form's title and the
// patient; a booking whose patient and insurer are missing still prints.
TEST_F(ZusatzformularBerichteTest, TheFormsOfOneBookingShowTitleAndPatient)
{
    for (int Index : {1, 4, 5, 6}) {
        const QString Bericht = TFormularDruck::Bericht(Index);
        SCOPED_TRACE(Bericht.toStdString());
        const QString Pdf = Drucken(Bericht, TFormularDruck::Selektion(Index, Buchung, 2), DokZusatzformular);
        const QString T = Text(Pdf);
        for (const QString& Erwartet : {TFormularDruck::Caption(Index), S("Maier"), S("Petra"), S("17.05.1968"),
                                        S("M123456789"), S("Brücke 14-16"), S("Unterschrift der Patientin")})
            EXPECT_TRUE(T.contains(Erwartet)) << Erwartet.toStdString() << "\n" << T.toStdString();
        // The reason entered in SetUp is expected on form 06 alone.
        if (Index == 6) {
            EXPECT_TRUE(T.contains(S("Erhöhter Zeitaufwand durch schwierige Präparation an 14"))) << T.toStdString();
        }
        const Seiten I = Info(Pdf);
        EXPECT_EQ(I.Anzahl, 1);
        EXPECT_EQ(I.Groesse, Hoch);
        // Cuts off ".rpt", so ZFormular01.rpt is kept as ZFormular01.png.
        ErsteSeiteAblegen(Pdf, Bericht.chopped(4));
    }

    // Neither key exists in the data. The insurance number comes from the patient's row, so its
    // absence below shows that the link is really broken and no other patient was printed in its
    // place.
    Buchungsfeld("Patienten-Nr", S("fehlt"));
    Buchungsfeld("BelegReferenz", 999999);
    const QString Pdf = Drucken(S("ZFormular04.rpt"), TFormularDruck::Selektion(4, Buchung, 2), DokZusatzformular);
    const QString T = Text(Pdf);
    EXPECT_TRUE(T.contains(TFormularDruck::Caption(4))) << T.toStdString();
    EXPECT_FALSE(T.contains(S("M123456789"))) << T.toStdString();
    EXPECT_EQ(Info(Pdf).Anzahl, 1);
}

// The fee agreements list exactly the private rows of the booking's level
// and their sum.
TEST_F(ZusatzformularBerichteTest, TheFeeAgreementsListThePrivateRowsOfTheLevelAndTheirSum)
{
    Position(2, "2210", 1, 100, 2, 0, 2.3);     // 230,00
    Position(2, "2200", 2, 50.5, 2, 0, 3.5);    // 353,50
    Position(2, "20a", 1, 148, 0, 1, 0);        // statutory: not listed
    Position(3, "2220", 1, 90, 2, 0, 2.3);      // other level: not listed
    // Has to run after the positions are entered, since it takes the rows from them. The foreign
    // row is appended after this fill, so the fill cannot have cleared it and the report's
    // selection has to keep it out.
    TFormularDruck(*Session).PraxisZeilenFuellen();
    // A row of the other level that an earlier fill left behind stays out too.
    Anhaengen(S("Daruze"), S("GZSZAZEILEN.DB"),
              {{S("RefNummer"), Buchung}, {S("PlanungNr"), 3}, {S("Sort"), 20}, {S("Kenner"), 0}, {S("Zeile"), 9},
               {S("Nummer"), S("2230")}, {S("Menge"), 1.0}, {S("Gesamt"), 77.0}});
    for (int Index : {2, 3}) {
        const QString Bericht = TFormularDruck::Bericht(Index);
        SCOPED_TRACE(Bericht.toStdString());
        const QString Pdf = Drucken(Bericht, TFormularDruck::Selektion(Index, Buchung, 2), DokZusatzformular);
        const QString T = Text(Pdf);
        // 176,75 is the price of one piece, 50.5 * 3.5, and 583,50 is the sum 230,00 + 353,50. Any
        // other row in the sum would change it, for example to 660,50 with the 77,00 of the
        // foreign row.
        for (const char* Erwartet : {"2210", "2,30", "230,00", "2200", "3,50", "176,75", "353,50",
                                     "Summe der vereinbarten Leistungen", "583,50", "Maier"})
            EXPECT_TRUE(T.contains(S(Erwartet))) << Erwartet << "\n" << T.toStdString();
        for (const char* Fremd : {"20a", "162,80", "2220", "2230", "77,00"})
            EXPECT_FALSE(T.contains(S(Fremd))) << Fremd << "\n" << T.toStdString();
        EXPECT_TRUE(T.contains(TFormularDruck::Caption(Index))) << T.toStdString();
        EXPECT_TRUE(T.contains(S("nicht in vollem Umfang gewährleistet"))) << T.toStdString();
        const Seiten I = Info(Pdf);
        EXPECT_EQ(I.Anzahl, 1);
        EXPECT_EQ(I.Groesse, Hoch);
        ErsteSeiteAblegen(Pdf, Bericht.chopped(4));
    }
}

// With two bookings in the data folder the forms without selection print one
// page each and nothing of either booking.
TEST_F(ZusatzformularBerichteTest, RequestAndDeclarationPrintOnePageWithoutBookingData)
{
    // With a second booking, a report that ran once per booking would show up as two pages.
    AppendBooking(S("Schulze, Otto"), S("Prothese"), 0, 1);
    // The last value decides the orientation asked for, the title expected and the paper size; the
    // declaration is the one landscape form.
    for (const auto& [Bericht, Art, Quer_] : {std::tuple{S("Anfrage1.rpt"), DokAnkaufanfrage, false},
                                              std::tuple{S("Anfrage2.rpt"), DokAnkaufanfrage, false},
                                              std::tuple{S("EinvErkl.rpt"), DokEinverstaendnis, true}}) {
        SCOPED_TRACE(Bericht.toStdString());
        const QString Pdf = Drucken(Bericht, QString(), Art, Quer_);
        const QString T = Text(Pdf);
        EXPECT_TRUE(T.contains(Quer_ ? S("Einverständniserklärung") : S("Ankaufanfrage"))) << T.toStdString();
        for (const char* Fremd : {"Maier", "Schulze", "Brücke", "Prothese"})
            EXPECT_FALSE(T.contains(S(Fremd))) << Fremd;
        const Seiten I = Info(Pdf);
        EXPECT_EQ(I.Anzahl, 1);
        EXPECT_EQ(I.Groesse, Quer_ ? Quer : Hoch);
        ErsteSeiteAblegen(Pdf, Bericht.chopped(4));
    }
}

// "HKP && Zusatzformulare" prints the forms' practice block from the
// voucher's customer; a plan made on the screen has none, and the block then
// names the customer the laboratory calculation names (the partner of the
// laboratory edition's plan header, the practice itself in the practice
// edition) instead of standing empty.
TEST_F(ZusatzformularBerichteTest, TheFormsNameThePracticeAlsoForAPlanWithoutCustomerNumber)
{
    // An empty Kundennummer takes the customer away from the voucher, so the name has to come from
    // the edition's own fallback.
    const struct {
        const char* Name;
        const char* Programm;
        const char* Kundennummer;
        const char* Erwartet;
    } Faelle[] = {
        {"voucher customer", "vashel", "10001", "Dr. Adler"},
        {"laboratory edition, partner in the header", "vashel", "", "Fräszentrum Elbe"},
        {"practice edition, the practice itself", "quorbel", "", "Praxis Dr. Kranich"},
    };
    Buchungsfeld("LaborNr", S("2"));
    SetParam(H->tblParam, "AnschriftText", S("Praxis Dr. Kranich"));
    Settings.Drucker[4] = 1;
    Settings.DruckAnzahl[4] = 1;
    // Accepts the printer dialog without showing it, so the run does not wait for a user. It is
    // reset at the end so that later tests do not inherit it.
    DruckerDialogAusfuehren = [](TQVPrinterDialog&) { return true; };
    TFormularHaken Haken{};
    // The empty braces clear all ticks, and form 1 is then the one form printed.
    Haken[1] = true;
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Ausgabe Programm(F.Programm);
        // An assertion, because a change that failed would leave the customer of the previous case
        // in the voucher and the check would test the wrong name.
        ASSERT_TRUE(Aendern(S("Daruze"), S("BELEG.DB"), S("Referenz"), Referenz, {{S("Kunde"), S(F.Kundennummer)}}));
        const QString Ziel = Tree.Path(S("out/praxis.pdf"));
        QFile::remove(Ziel);
        // This test prints the way the program does, through TFormularDruck, and so cannot pass a
        // file name. The target is set on the PDF printer instead and cleared after the print.
        SetPdfPrinterOutput(Ziel);
        EXPECT_TRUE(TFormularDruck(*Session).Drucken(Haken));
        SetPdfPrinterOutput(QString());
        const QString T = Text(Ziel).replace(QRegularExpression(S("\\s+")), S(" "));
        // The practice's name stands in its column beside the patient's.
        const QString Erwartet = S("Name, Vorname Maier Petra ") + S(F.Erwartet);
        EXPECT_TRUE(T.contains(Erwartet)) << Erwartet.toStdString() << "\n" << T.toStdString();
    }
    DruckerDialogAusfuehren = nullptr;
}

// Both choice dialogs as the plan screen shows them, for review.
TEST_F(ZusatzformularBerichteTest, PicturesOfTheTwoChoiceDialogs)
{
    // The pictures are not compared with anything; the test fails only if one cannot be saved.
    TdlgDruckAuswahl Druck;
    Druck.KnoepfeSetzen(TDruckAblauf(*Session).Sichtbar());
    EXPECT_TRUE(Druck.grab().save(Ablage() + S("/dlgDruckAuswahl.png")));
    TdlgFormularAuswahl Formulare(*Session);
    // The dialog has not been shown, so it is brought to the size of its contents before the
    // picture is taken.
    Formulare.adjustSize();
    EXPECT_TRUE(Formulare.grab().save(Ablage() + S("/dlgFormularAuswahl.png")));
}

}  // namespace
