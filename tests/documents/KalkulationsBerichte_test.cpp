// The report files of the practice and laboratory calculations and of the
// HKP form, run for real on the demonstration plan (crowns on 14, 16 and 21,
// a pontic on 15, tooth 15 missing in the findings): the PDFs' texts, the
// laboratory totals, the form's boxes in both paper variants and the annex
// page of the fixed-allowance rows. The page images are kept for review in
// the build tree ("report-review").
#include "tests/programsupport/PlanFixture.h"
#include "tests/programsupport/Ausgabe.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/BelegSplit.h"
#include "costing/BelegSummen.h"
#include "costing/LaborPositionen.h"
#include "documents/HKPDruck.h"
#include "documents/Kalkulationsdruck.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "plan/PlanCursor.h"
#include "platform/os/Format.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/support/ToolRun.h"

#include <QDir>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <cmath>

#include <gtest/gtest.h>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

QString Quelle(const char* Name)
{
    return S(QUORBEL_SOURCE_DIR "/data/reports/") + QLatin1String(Name);
}

// One data box of the HKP layout table, in mm from the paper's corner.
struct Kasten {
    double x = 0, y = 0, w = 0, h = 0;
};

QMap<QString, Kasten> Layouttabelle()
{
    QFile F(Quelle("GZSHKP2005.md"));
    EXPECT_TRUE(F.open(QIODevice::ReadOnly));
    QMap<QString, Kasten> M;
    for (const QString& Zeile : QString::fromUtf8(F.readAll()).split(QLatin1Char('\n'))) {
        const QStringList Z = Zeile.split(QLatin1Char('|'));
        if (Z.size() < 8)
            continue;
        bool Ok = false;
        const double x = Z[2].trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&Ok);
        if (!Ok)
            continue;
        auto Zahl = [&](int I) { return Z[I].trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); };
        M.insert(Z[1].trimmed(), {x, Zahl(3), Zahl(4), Zahl(5)});
    }
    return M;
}

// A word of "pdftotext -bbox", in mm.
struct Wort {
    QString Text;
    int Seite = 0;
    double x0, y0, x1, y1;
};

std::vector<Wort> Woerter(const QString& Pdf)
{
    const QString Html = RunTool(S("pdftotext"), {S("-bbox"), Pdf, S("-")}).Out;
    std::vector<Wort> L;
    static const QRegularExpression Re(
        S("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const double Mm = 25.4 / 72;
    int Seite = 0;
    for (auto It = Re.globalMatch(Html); It.hasNext();) {
        const auto M = It.next();
        if (M.captured(0).startsWith(S("<page"))) {
            ++Seite;
            continue;
        }
        L.push_back({M.captured(5).replace(S("&amp;"), S("&")), Seite, M.captured(1).toDouble() * Mm,
                     M.captured(2).toDouble() * Mm, M.captured(3).toDouble() * Mm, M.captured(4).toDouble() * Mm});
    }
    return L;
}

// The word stands in the box: its middle inside, its ends at most 0.3 mm out.
bool ImKasten(const Wort& W, const Kasten& K)
{
    const double mx = (W.x0 + W.x1) / 2, my = (W.y0 + W.y1) / 2;
    return mx >= K.x && mx <= K.x + K.w && my >= K.y && my <= K.y + K.h && W.x0 >= K.x - 0.3 &&
           W.x1 <= K.x + K.w + 0.3;
}

int Seiten(const QString& Pdf, QString* Info = nullptr)
{
    const QString I = RunTool(S("pdfinfo"), {Pdf}).Out;
    if (Info)
        *Info = I;
    const auto M = QRegularExpression(S("Pages:\\s+(\\d+)")).match(I);
    return M.hasMatch() ? M.captured(1).toInt() : 0;
}

// Every page as PNG beside the build's data, for the owner's review.
QStringList Bilder(const QString& Pdf, const QString& Name, int Dpi = 100)
{
    const QString Ordner = QDir::cleanPath(S(QUORBEL_FACTORY_DATA "/../../report-review"));
    QDir().mkpath(Ordner);
    for (const QString& Alt : QDir(Ordner).entryList({Name + S("-*.png")}))
        QFile::remove(Ordner + QLatin1Char('/') + Alt);
    const ToolResult R =
        RunTool(S("pdftoppm"), {S("-r"), QString::number(Dpi), S("-png"), Pdf, Ordner + QLatin1Char('/') + Name});
    EXPECT_EQ(R.Code, 0) << R.Out.toStdString();
    QStringList L;
    for (const QString& B : QDir(Ordner).entryList({Name + S("-*.png")}, QDir::Files, QDir::Name))
        L << Ordner + QLatin1Char('/') + B;
    return L;
}

class KalkulationsBerichteTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    int Buchung = 0;
    const int Referenz = 4711;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenPlanHost();
        CreateSession();
        // The plan's voucher: its VAT rate is the printed voucher's.
        H->tblBelege.Append();
        H->tblBelege.FieldByName(S("Punktwert")).SetAsFloat(1.1);
        H->tblBelege.FieldByName(S("MwSt_Satz")).SetAsFloat(7);
        H->tblBelege.Post();
        Buchung = AppendBooking(S("Maier, Petra"), S("Brücke 14-16, Krone 21"), 0, 2);

        Settings.ProgramPath = Tree.ProgramDir();
        QDir().mkpath(Tree.ProgramDir());
        QDir().mkpath(Tree.Path(S("out")));
        for (const char* Name : {"GZSPraxis.rpt", "GZSlabor.rpt", "GZSHKP2005.RPT"}) {
            QFile::remove(Tree.ProgramDir() + QLatin1Char('/') + QLatin1String(Name));
            ASSERT_TRUE(QFile::copy(Quelle(Name), Tree.ProgramDir() + QLatin1Char('/') + QLatin1String(Name)));
        }
        SetPrinterListSource(ThreePrinters);
        SetPrinterListProvider([] { return ThreePrinters().Names(); });
        CreatePrintObjects();
        Settings.HDBE = Settings.HDST = Settings.HDSA = false;
        Settings.Vorschau[0] = Settings.Vorschau[4] = false;
        SendeModus = false;
        DemonstrationsplanAnlegen();
    }

    void TearDown() override
    {
        FreePrintObjects();
        SetPrinterListSource({});
        PlanSessionTest::TearDown();
    }

    void Buchungsfeld(const char* Feld, const QVariant& Wert)
    {
        if (!InBearbeitung(Session->tblBuchung))
            Session->tblBuchung.Edit();
        Session->tblBuchung.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        Session->tblBuchung.Post();
    }

    void Position(const char* Nummer, double Menge, double Punkte, int Sort = 10, int Kenner = 0, double Faktor = 0)
    {
        TTempTable& T = Session->tblTZaPos;
        if (!T.Active())
            T.Open();
        T.Append();
        T.FieldByName(S("PlanungNr")).SetAsInteger(2);
        T.FieldByName(S("Liste")).SetAsInteger(1);
        T.FieldByName(S("Nummer")).SetAsString(QLatin1String(Nummer));
        T.FieldByName(S("KoTr")).SetAsInteger(Sort == 20 ? 2 : 0);
        T.FieldByName(S("Kenner")).SetAsInteger(Kenner);
        T.FieldByName(S("Menge")).SetAsFloat(Menge);
        T.FieldByName(S("Punkte")).SetAsFloat(Punkte);
        T.FieldByName(S("Faktor")).SetAsFloat(Faktor);
        T.FieldByName(S("Sort")).SetAsInteger(Sort);
        T.FieldByName(S(Sort == 20 ? "WertPrivat" : "WertKasse"))
            .SetAsFloat(RoundMoney(Menge * (Kenner == 1 ? Punkte : Punkte * 1.1)));
        T.FieldByName(S("Zaehne")).SetAsString(S("14-16"));
        T.Post();
    }

    void Zeile(const char* Nummer, const char* Text, double Menge, double Preis)
    {
        TTempTable& T = H->tblBTZeilen;
        if (!T.Active())
            T.Open();
        T.Append();
        T.FieldByName(S("Liste")).SetAsInteger(1);
        T.FieldByName(S("LNummer")).SetAsString(QLatin1String(Nummer));
        T.FieldByName(S("Menge")).SetAsFloat(Menge);
        T.FieldByName(S("Preis")).SetAsFloat(Preis);
        T.FieldByName(S("Abteilung")).SetAsInteger(1);
        T.Post();
    }

    void ArtikelOhneMwst(const char* Nummer)
    {
        TTable A;
        A.SetDatabaseName(S("Daruze"));
        A.SetTableName(S("ARTIKEL.DB"));
        A.SetIndexFieldNames(S("Liste;Nummer"));
        A.Open();
        ASSERT_TRUE(A.FindKey({1, QLatin1String(Nummer)})) << Nummer;
        A.Edit();
        A.FieldByName(S("ohneMWST")).SetAsInteger(1);
        A.Post();
    }

    void RvZeile(const char* Klasse, const char* Zaehne, double Menge, int Ebene = 0)
    {
        Anhaengen(S("Daruze"), S("GZSRVPOS.DB"),
                  {{S("Referenz"), Referenz}, {S("PlanungNr"), Ebene}, {S("RVNummer"), S(Klasse)},
                   {S("Zaehne"), S(Zaehne)}, {S("Menge"), Menge}});
    }

    static double Festzuschuss(const QString& Klasse)
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSRV.DB"));
        T.Open();
        return T.FindKey({Klasse}) ? T.FieldByName(S("Festzuschuss")).AsFloat() : 0;
    }

    // The demonstration plan: the patient's record with her insurance data,
    // the voucher, the standard care (level 1) and the therapy (level 2) in
    // the tooth-cross table, two fixed-allowance findings and the rows of
    // both calculations.
    void DemonstrationsplanAnlegen()
    {
        {
            TTable P;
            P.SetDatabaseName(S("Daruze"));
            P.SetTableName(S("PATIENT.DB"));
            P.Open();
            bool Gefunden = false;
            for (P.First(); !P.Eof() && !Gefunden; P.Next())
                Gefunden = P.FieldByName(S("Name")).AsString() == S("Maier");
            ASSERT_TRUE(Gefunden);
            P.Prior();
            P.Edit();
            P.FieldByName(S("PatNummer")).SetAsString(S("P-100"));
            P.FieldByName(S("DatumZeit")).SetAsDateTime(EncodeDate(1968, 5, 17));
            P.FieldByName(S("VersNummer")).SetAsString(S("M123456789"));
            P.FieldByName(S("VersStatus")).SetAsInteger(1);
            P.FieldByName(S("VKDatum")).SetAsDateTime(EncodeDate(2028, 12, 31));
            P.Post();
        }
        Anhaengen(S("Daruze"), S("BELEG.DB"),
                  {{S("Kunde"), S("10001")}, {S("Typ"), 1}, {S("RG_Nummer"), S("")}, {S("BelegSplit"), 0},
                   {S("AufNummer"), S("A-2026-815")}, {S("Referenz"), Referenz},
                   {S("BelegDatum"), EncodeDate(2026, 12, 1)}, {S("Kasse"), S("K100")},
                   {S("Name"), S("Zahnarztpraxis Dr. Lind")}, {S("Patient"), S("Maier, Petra")},
                   {S("Arbeitsart"), S("Brücke 14-16, Krone 21")}, {S("MwSt_Satz"), 7.0}, {S("Punktwert"), 1.1}});
        Buchungsfeld("Patienten-Nr", S("P-100"));
        Buchungsfeld("BelegReferenz", Referenz);
        Buchungsfeld("Alter", 45);
        Buchungsfeld("NEM", 1);

        // Standard care: crowns on 14, 16 and 21, a pontic on 15; findings
        // "f" on 15 and "ww" on the crowned teeth. Therapy: ceramic bridge.
        Felder R{{S("Buchung"), Buchung}, {S("PlanungNr"), 1},  {S("14p"), S("K")},   {S("15p"), S("B")},
                 {S("16p"), S("K")},      {S("21p"), S("K")},   {S("15pb"), S("f")},  {S("14pb"), S("ww")},
                 {S("16pb"), S("ww")},    {S("21pb"), S("ww")}, {S("15b"), S("F")}};
        Anhaengen(S("Daruze"), S("GZSKREUZ.DB"), R);
        Anhaengen(S("Daruze"), S("GZSKREUZ.DB"),
                  {{S("Buchung"), Buchung}, {S("PlanungNr"), 2}, {S("14p"), S("KM")}, {S("15p"), S("BM")},
                   {S("16p"), S("KM")}, {S("21p"), S("KM")}, {S("15pb"), S("f")}});
        RvZeile("2.1", "14-16", 1);
        RvZeile("1.1", "21", 1);
        RvZeile("1.3", "11", 0);        // no quantity: not on the form
        RvZeile("2.7", "14", 1, 2);     // another level: not on the form

        Position("91b", 2, 148, 10, 0, 0);
        Position("92", 1, 60, 10, 0, 0);
        Position("20a", 1, 148, 10, 0, 0);
        Position("2210", 1, 100, 20, 0, 2.3);
        Position("M99", 2, 12.5, 10, 1, 0);
        Zeile("1022", "Brückenglied", 1, 98.5);
        Zeile("1022", "Brückenglied", 1, 98.5);
        Zeile("0212", "Krone vollkeramisch", 3, 187.35);
        Zeile("0011", "Modell", 0.5, 0.35);     // 0,175: half a cent
        Zeile("9330", "Versand", 2, 6.5);
    }

    QString Pdf(const char* Name) { return Tree.Path(S("out/") + QLatin1String(Name)); }

    bool Drucken(const char* Bericht, const QString& Selektion, const QStringList& Formeln, const QString& Ziel,
                 int Art = 0)
    {
        QFile::remove(Ziel);
        const bool Ok = PrintReport(1, QLatin1String(Bericht), Selektion, false, &Formeln, 1, Art, Ziel, false);
        EXPECT_TRUE(QFile::exists(Ziel)) << Bericht;
        return Ok;
    }

    QString Text(const QString& Datei) { return RunTool(S("pdftotext"), {S("-layout"), Datei, S("-")}).Out; }

    QString HkpDrucken(int Formular, const char* Name, const QString& Begruendung = S("Lückenschluss 15"))
    {
        SetParam(H->tblParam2, "HKPFormular", Formular);
        const QString Bema = TKalkulationsDruck(*Session).PraxisZeilenFuellen(true);
        const QStringList Formeln{S("Bereich"),
                                  THKPDruck::Formel(590.6, 2.675, 692.385, 1285.665, Bema, Begruendung)};
        const QString Ziel = Pdf(Name);
        Drucken("GZSHKP2005.RPT", BuchungsSelektion(Buchung), Formeln, Ziel, 4);
        return Ziel;
    }
};

TEST_F(KalkulationsBerichteTest, TheThreeFilesAreValidForTheSchemaAndTheChecker)
{
    for (const char* Name : {"GZSPraxis.rpt", "GZSlabor.rpt", "GZSHKP2005.RPT"}) {
        SCOPED_TRACE(Name);
        const ToolResult Lint = RunTool(
            S("xmllint"), {S("--noout"), S("--schema"), S(QUORBEL_SOURCE_DIR "/platform/reports/report.xsd"), Quelle(Name)});
        EXPECT_EQ(Lint.Code, 0) << Lint.Out.toStdString();
#ifdef QUORBEL_REPORTRUN
        const ToolResult Check = RunTool(S(QUORBEL_REPORTRUN), {S("--check"), Quelle(Name)});
        EXPECT_EQ(Check.Code, 0) << Check.Out.toStdString();
#endif
    }
}

TEST_F(KalkulationsBerichteTest, ThePracticeCalculationShowsTitlePatientRowsAndGroupSums)
{
    TKalkulationsDruck Druck(*Session);
    Druck.PraxisZeilenFuellen();
    const QString Ziel = Pdf("praxis.pdf");
    Drucken("GZSPraxis.rpt", BuchungsSelektion(Buchung), {S("Bereich"), Druck.PraxisFormel()}, Ziel);
    const QString T = Text(Ziel);
    // 91b: 2 x 162,80; 92: 66,00; 20a: 162,80; M99: 2 x 12,50; 2210: 110,00
    for (const char* Erwartet :
         {"Kostenvoranschlag (1. Therapieplan)", "Maier, Petra", "Brücke 14-16, Krone 21", "A-2026-815",
          "01.12.2026", "Kassenleistungen (BEMA)", "Privatleistungen (GOZ)", "91b", "325,60", "92", "66,00", "20a",
          "162,80", "M99", "25,00", "2210", "110,00", "Summe Kassenleistungen (BEMA)", "579,40",
          "Summe Privatleistungen (GOZ)", "Gesamtsumme", "689,40", "1,10000", "KM", "BM"}) {
        SCOPED_TRACE(Erwartet);
        EXPECT_TRUE(T.contains(S(Erwartet))) << T.toStdString();
    }
    EXPECT_FALSE(T.contains(S("Kassenleistungen, abgesetzt")));
    QString Info;
    EXPECT_EQ(Seiten(Ziel, &Info), 1);
    EXPECT_TRUE(Info.contains(QRegularExpression(S("Page size:\\s+595\\.\\d+ x 841\\.\\d+ pts")))) << Info.toStdString();
    EXPECT_EQ(Bilder(Ziel, S("GZSPraxis")).size(), 1);
}

// A program-made order number prints as every window shows it, year and
// number apart; a number typed otherwise prints as it stands.
TEST_F(KalkulationsBerichteTest, BothCalculationsPrintTheOrderNumberAsTheWindowsShowIt)
{
    TKalkulationsDruck Druck(*Session);
    Druck.PraxisZeilenFuellen();
    Druck.LaborZeilenFuellen(false);
    for (const auto& [Nummer, Gedruckt] : {std::pair{"202600000001", "2026-00000001"}, std::pair{"A-2026-815", "A-2026-815"}}) {
        SCOPED_TRACE(Nummer);
        ASSERT_TRUE(Aendern(S("Daruze"), S("BELEG.DB"), S("Referenz"), Referenz, {{S("AufNummer"), S(Nummer)}}));
        const QString Praxis = Pdf("praxis-nr.pdf"), Labor = Pdf("labor-nr.pdf");
        Drucken("GZSPraxis.rpt", BuchungsSelektion(Buchung), {S("Bereich"), Druck.PraxisFormel()}, Praxis);
        Drucken("GZSlabor.rpt", BuchungsSelektion(Buchung),
                {S("Bereich"), Druck.LaborFormel(TLaborUeberschrift::Keine, 0)}, Labor);
        for (const QString& Ziel : {Praxis, Labor}) {
            const QString T = Text(Ziel);
            EXPECT_TRUE(T.contains(S(Gedruckt))) << T.toStdString();
            if (QLatin1String(Nummer) != QLatin1String(Gedruckt)) {
                EXPECT_FALSE(T.contains(S(Nummer))) << T.toStdString();
            }
        }
    }
}

// Net, VAT and gross as the voucher totals compute them: each line rounded,
// the VAT of the net rounded, half a cent away from zero. The VAT-free
// article is left out of the rows and added below the gross.
TEST_F(KalkulationsBerichteTest, TheLaboratoryCalculationShowsTheVoucherTotalsAndTheVatFreeSum)
{
    ArtikelOhneMwst("9330");
    TKalkulationsDruck Druck(*Session);
    const double OhneMwst = Druck.LaborZeilenFuellen(false);
    EXPECT_DOUBLE_EQ(OhneMwst, 13);
    const QString Selektion = BuchungsSelektion(Buchung) + QChar(13) + S("and not ({ARTIKEL1.ohneMWST} > 0)");
    const QString Ziel = Pdf("labor.pdf");
    Drucken("GZSlabor.rpt", Selektion, {S("Bereich"), Druck.LaborFormel(TLaborUeberschrift::Privat, OhneMwst)}, Ziel);
    const QString T = Text(Ziel);

    double Netto = 0;
    for (double Betrag : {98.5, 98.5, 3 * 187.35, 0.5 * 0.35})
        Netto += RoundMoney(Betrag);
    const double Mwst = RoundMoney(Netto * 0.01 * 7);
    const double Brutto = Netto + Mwst;
    auto Geld = [](double V) { return FormatFloat(S("#,##0.00"), V); };
    EXPECT_EQ(Geld(Netto), S("759,23"));
    for (const QString& Erwartet :
         {S("(Privat)"), S("Zahnarztpraxis Dr. Lind"), S("Maier, Petra"), S("A-2026-815"), S("1022"), S("98,50"),
          S("0212"), S("187,35"), S("562,05"), S("0011"), S("0,18"), S("Summe netto"), Geld(Netto), S("MwSt. 7,00 %"),
          Geld(Mwst), S("Summe brutto"), Geld(Brutto), S("ohne MwSt."), S("13,00"), Geld(Brutto + 13)}) {
        SCOPED_TRACE(Erwartet.toStdString());
        EXPECT_TRUE(T.contains(Erwartet)) << T.toStdString();
    }
    // The VAT-free article prints only as the sum.
    EXPECT_FALSE(T.contains(S("9330"))) << T.toStdString();
    EXPECT_EQ(Bilder(Ziel, S("GZSlabor")).size(), 1);
}

// A costing not yet saved: the voucher holds neither patient nor customer
// number, and its name is still the setting's placeholder. The print names
// the booking's patient and the practice, and its totals are the screen's to
// the cent: the voucher rounds the VAT per cost bearer (0,70 + 0,70), not
// once over both (1,41).
TEST_F(KalkulationsBerichteTest, AnUnsavedCostingPrintsThePatientThePracticeAndTheScreensTotal)
{
    TTempTable& Z = H->tblBTZeilen;
    Z.Open();
    while (!Z.IsEmpty()) {
        Z.First();
        Z.Delete();
    }
    for (const auto& [Nummer, Sonder] : {std::pair{"1022", 0}, std::pair{"0212", 2}}) {
        Z.Append();
        Z.FieldByName(S("Typ")).SetAsInteger(0);
        Z.FieldByName(S("Liste")).SetAsInteger(1);
        Z.FieldByName(S("LNummer")).SetAsString(QLatin1String(Nummer));
        Z.FieldByName(S("Sonder")).SetAsInteger(Sonder);
        Z.FieldByName(S("Menge")).SetAsFloat(1);
        Z.FieldByName(S("Preis")).SetAsFloat(10.07);
        Z.Post();
    }
    TTable B;
    B.SetDatabaseName(S("Daruze"));
    B.SetTableName(S("BELEG.DB"));
    B.Open();
    ASSERT_TRUE(B.Locate(S("Referenz"), Referenz, {}));
    B.Edit();
    B.FieldByName(S("Patient")).Clear();
    B.FieldByName(S("Kunde")).Clear();
    B.FieldByName(S("Name")).SetAsString(Settings.PraxisName);
    B.Post();
    B.Close();
    SetParam(H->tblParam, "AnschriftText", S("Zahnarztpraxis Dr. Lind"));
    // The practice prints the laboratory's calculation as the customer.
    Ausgabe Praxis("quorbel");

    // What the voucher's sums window shows as the laboratory's gross.
    TBelegSummen Rechner(*H, false);
    Rechner.CalcTotals();
    auto Geld = [](double V) { return FormatFloat(S("#,##0.00"), V); };
    const QString Bildschirm = Geld(Rechner.Wert("GesamtBrutto"));
    EXPECT_EQ(Bildschirm, S("21,54"));

    TKalkulationsDruck Druck(*Session);
    Druck.LaborZeilenFuellen(false);
    const QString Ziel = Pdf("ungespeichert.pdf");
    Drucken("GZSlabor.rpt", BuchungsSelektion(Buchung) + S(" and not ({ARTIKEL1.ohneMWST} > 0)"),
            {S("Bereich"), Druck.LaborFormel(TLaborUeberschrift::Keine, 0)}, Ziel);
    const QString T = Text(Ziel).replace(QRegularExpression(S("\\s+")), S(" "));
    for (const QString& Erwartet : {S("Kunde Zahnarztpraxis Dr. Lind"), S("Patient Maier, Petra"),
                                    S("Summe netto 20,14"), S("MwSt. 7,00 % 1,40"), S("Summe brutto ") + Bildschirm,
                                    S("Zu zahlender Betrag ") + Bildschirm}) {
        SCOPED_TRACE(Erwartet.toStdString());
        EXPECT_TRUE(T.contains(Erwartet)) << T.toStdString();
    }
    EXPECT_FALSE(T.contains(Settings.PraxisName)) << T.toStdString();
}

// "&Drucken" → "&Laborkalkulation" names the customer as the side that
// prints sees it. A plan made on the screen has no customer number on its
// voucher: the laboratory edition names the practice its plan header shows
// under "Praxis" (the booking's address of kind 19, as chosen in the header),
// the practice edition the practice itself (its address text, else its
// sender line); a voucher with a customer number names that customer in
// both. The laboratory edition's field stood empty on the demonstration data.
TEST_F(KalkulationsBerichteTest, TheLaboratoryCalculationNamesTheCustomerOfTheSideThatPrints)
{
    const struct {
        const char* Name;
        const char* Programm;
        const char* Kundennummer;
        const char* LaborNr;
        const char* Anschrift;
        const char* Erwartet;
    } Faelle[] = {
        {"laboratory, own laboratory in the header", "vashel", "", "", "", "Kunde Dentallabor Demo"},
        {"laboratory, another partner chosen", "vashel", "", "2", "Meister-Labor", "Kunde Fräszentrum Elbe"},
        {"laboratory, voucher customer", "vashel", "10001", "2", "", "Kunde 10001 Zahnarztpraxis Dr. Lind"},
        {"practice, no address text", "quorbel", "", "2", "",
         "Kunde Dentallabor Demo, Hafenstraße 3, 20457 Hamburg"},
        {"practice, address text", "quorbel", "", "2", "Praxis Dr. Kranich", "Kunde Praxis Dr. Kranich"},
        {"practice, address text with quotes", "quorbel", "", "", "Praxis \"Am Markt\"", "Kunde Praxis \"Am Markt\""},
        {"practice, voucher customer", "quorbel", "10001", "", "Praxis Dr. Kranich",
         "Kunde 10001 Zahnarztpraxis Dr. Lind"},
    };
    Settings.Drucker[0] = 1;
    BelegSplitAuswahl = {};
    BelegNurEinKostentraeger = true;
    // The laboratory positions the print turns into the voucher's lines.
    TTempTable& Pos = Session->tblTPos;
    if (!Pos.Active()) {
        TPosFelderAnlegen(Pos);
        Pos.Open();
    }
    for (const auto& [Nummer, Menge] : {std::pair{"1022", 1.0}, std::pair{"0212", 3.0}}) {
        Pos.Append();
        Pos.FieldByName(S("Liste")).SetAsInteger(1);
        Pos.FieldByName(S("Nummer")).SetAsString(QLatin1String(Nummer));
        Pos.FieldByName(S("Menge")).SetAsFloat(Menge);
        Pos.Post();
    }
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        Ausgabe Programm(F.Programm);
        ASSERT_TRUE(Aendern(S("Daruze"), S("BELEG.DB"), S("Referenz"), Referenz,
                            {{S("Kunde"), S(F.Kundennummer)}}));
        Buchungsfeld("LaborNr", S(F.LaborNr));
        SetParam(H->tblParam, "AnschriftText", S(F.Anschrift));
        const QString Ziel = Pdf("kunde.pdf");
        QFile::remove(Ziel);
        SetPdfPrinterOutput(Ziel);
        TKalkulationsDruck(*Session).LaborKalkulationDrucken(1);
        SetPdfPrinterOutput(QString());
        ASSERT_TRUE(QFile::exists(Ziel));
        const QString T = Text(Ziel).replace(QRegularExpression(S("\\s+")), S(" "));
        // The customer's field ends where the order number's label begins.
        for (const QString& Erwartet : {S(F.Erwartet) + S(" Auftrag-Nr."), S("Patient Maier, Petra"), S("1022"), S("0212")})
            EXPECT_TRUE(T.contains(Erwartet)) << Erwartet.toStdString() << "\n" << T.toStdString();
    }
}

// A plan without laboratory lines: the calculation printed from "&Drucken"
// kept only its labels, the booking dropped for want of a line; it names the
// customer, the patient and the order with zero totals, under its title.
TEST_F(KalkulationsBerichteTest, APlanWithoutLaboratoryLinesPrintsTheHeadOfItsCalculation)
{
    Ausgabe Programm("vashel");
    Settings.Drucker[0] = 1;
    BelegSplitAuswahl = {};
    BelegNurEinKostentraeger = true;
    // As in the demonstration folder, the parameters never named the
    // document: it prints as their default.
    SetParam(H->tblParam, "LaborBelegName", QVariant());
    const QString Ziel = Pdf("ohne-zeilen.pdf");
    SetPdfPrinterOutput(Ziel);
    TKalkulationsDruck(*Session).LaborKalkulationDrucken(1);
    SetPdfPrinterOutput(QString());
    const QString T = Text(Ziel).replace(QRegularExpression(S("\\s+")), S(" "));
    for (const char* Erwartet : {"Laborbeleg Kunde 10001 Zahnarztpraxis Dr. Lind Auftrag-Nr. A-2026-815",
                                 "Patient Maier, Petra",
                                 "Datum 01.12.2026", "Betrag Summe netto 0,00", "MwSt. 7,00 % 0,00",
                                 "Zu zahlender Betrag 0,00"}) {
        SCOPED_TRACE(Erwartet);
        EXPECT_TRUE(T.contains(S(Erwartet))) << T.toStdString();
    }
    EXPECT_EQ(Seiten(Ziel), 1);
}

// A line whose article is missing from the catalogue counts as not VAT-free
// and prints.
TEST_F(KalkulationsBerichteTest, ALineWithoutCatalogueArticlePrints)
{
    H->tblBTZeilen.Open();
    while (!H->tblBTZeilen.IsEmpty()) {
        H->tblBTZeilen.First();
        H->tblBTZeilen.Delete();
    }
    Zeile("X9999", "Sonderanfertigung", 1, 10.005);
    TKalkulationsDruck Druck(*Session);
    Druck.LaborZeilenFuellen(false);
    const QString Ziel = Pdf("fremd.pdf");
    Drucken("GZSlabor.rpt", BuchungsSelektion(Buchung) + S(" and not ({ARTIKEL1.ohneMWST} > 0)"),
            {S("Bereich"), Druck.LaborFormel(TLaborUeberschrift::Keine, 0)}, Ziel);
    const QString T = Text(Ziel);
    EXPECT_TRUE(T.contains(S("X9999"))) << T.toStdString();
    // 10,005 rounds away from zero to 10,01; VAT 7 % of it 0,70.
    EXPECT_TRUE(T.contains(S("10,01"))) << T.toStdString();
    EXPECT_TRUE(T.contains(S("10,71"))) << T.toStdString();
    EXPECT_FALSE(T.contains(S("ohne MwSt."))) << T.toStdString();
}

// The form: one A4 portrait page; every data value in its box of the layout
// table in both paper variants; the form's own texts and lines only on
// blank paper.
TEST_F(KalkulationsBerichteTest, TheHkpFormPutsEveryValueInItsBoxOnBlankAndPrePrintedPaper)
{
    const QMap<QString, Kasten> Tabelle = Layouttabelle();
    ASSERT_GT(Tabelle.size(), 100);
    const double Betrag21 = RoundMoney(Festzuschuss(S("2.1")));
    const double Betrag11 = RoundMoney(Festzuschuss(S("1.1")));
    auto Geld = [](double V) { return FormatFloat(S("#,##0.00"), V); };
    const QString Heute = FormatDateTime(S("dd.mm.yyyy"), Date());
    const std::vector<std::pair<const char*, QString>> Werte{
        {"Krankenkasse", S("Musterland")}, {"Name", S("Maier")},          {"Vorname", S("Petra")},
        {"GebDatum", S("17.05.1968")},     {"KassenNr", S("K100")},       {"VersNr", S("M123456789")},
        {"Status", S("1")},                {"KarteGueltig", S("12.28")},  {"Datum", Heute},
        {"R14", S("K")},                   {"R15", S("B")},               {"R16", S("K")},
        {"R21", S("K")},                   {"TP14", S("KM")},             {"TP15", S("BM")},
        {"TP16", S("KM")},                 {"TP21", S("KM")},             {"B15", S("f")},
        {"B14", S("ww")},                  {"B21", S("ww")},              {"NEM", S("X")},
        {"Alter", S("45")},                {"Bemerkungen", S("Lückenschluss")},
        {"II.Befund", S("2.1")},           {"II.Befund", S("1.1")},       {"II.Zahn", S("14-16")},
        {"II.Betrag", Geld(Betrag21)},     {"II.Summe", Geld(Betrag21 + Betrag11)},
        {"BemaPos", S("20a*1,91b*2,92*1")}, {"PraxisKasse", S("590,60")}, {"PraxisPrivat", S("2,68")},
        {"Laborkosten", S("692,39")},      {"Gesamt", S("1.285,67")}};
    const QStringList Formtexte{S("Heil- und Kostenplan Teil 1"), S("I. Befund des gesamten Gebisses"),
                                S("II. Befunde für Festzuschüsse"), S("III. Kostenplanung"),
                                S("IV. Zuschussfestsetzung"), S("Krankenkasse bzw. Kostenträger")};
    for (int Formular : {0, 1}) {
        SCOPED_TRACE(Formular);
        const QString Ziel = HkpDrucken(Formular, Formular ? "hkp-vordruck.pdf" : "hkp-blanko.pdf");
        QString Info;
        EXPECT_EQ(Seiten(Ziel, &Info), 1);
        EXPECT_TRUE(Info.contains(QRegularExpression(S("Page size:\\s+595\\.\\d+ x 841\\.\\d+ pts")))) << Info.toStdString();
        const auto W = Woerter(Ziel);
        for (const auto& [Feld, Wert] : Werte) {
            SCOPED_TRACE(Feld);
            ASSERT_TRUE(Tabelle.contains(S(Feld)));
            const Kasten K = Tabelle.value(S(Feld));
            const bool Da = std::any_of(W.begin(), W.end(), [&](const Wort& X) { return X.Text == Wert && ImKasten(X, K); });
            EXPECT_TRUE(Da) << Wert.toStdString();
        }
        const QString T = Text(Ziel);
        for (const QString& F : Formtexte)
            EXPECT_EQ(T.contains(F), Formular == 0) << F.toStdString();
        // The R row holds no therapy code, the B row no upper-case finding.
        for (const char* Feld : {"R14", "R15", "R16", "R21", "B15"})
            for (const Wort& X : W) {
                if (ImKasten(X, Tabelle.value(S(Feld)))) {
                    EXPECT_FALSE(X.Text.contains(QLatin1Char('M')) || X.Text == S("F")) << Feld;
                }
            }

        const QStringList Png = Bilder(Ziel, Formular ? S("GZSHKP2005-vordruck") : S("GZSHKP2005-blanko"), 50);
        ASSERT_EQ(Png.size(), 1);
        if (Formular) {
            // No dark pixel outside the data boxes (1 mm around them).
            const QImage Bild(Png[0]);
            const double Px = 50 / 25.4;
            int Aussen = 0;
            for (int y = 0; y < Bild.height(); ++y)
                for (int x = 0; x < Bild.width(); ++x) {
                    if (qGray(Bild.pixel(x, y)) > 160)
                        continue;
                    const double mx = x / Px, my = y / Px;
                    bool Drin = false;
                    for (const Kasten& K : Tabelle)
                        Drin = Drin || (mx >= K.x - 1 && mx <= K.x + K.w + 1 && my >= K.y - 1 && my <= K.y + K.h + 1);
                    Aussen += !Drin;
                }
            EXPECT_EQ(Aussen, 0);
        }
    }
}

// Rows beyond the form's eight lines continue on an annex page with the
// insured person's block; the form's sum counts them all.
TEST_F(KalkulationsBerichteTest, FixedAllowanceRowsBeyondTheFormContinueOnAnAnnexPage)
{
    const char* Klassen[] = {"1.2", "1.3", "1.4", "1.5", "2.2", "2.3", "2.4", "2.5", "2.6", "3.1"};
    double Summe = RoundMoney(Festzuschuss(S("2.1"))) + RoundMoney(Festzuschuss(S("1.1")));
    for (const char* K : Klassen) {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSRVPOS.DB"));
        T.Open();
        if (T.FindKey({Referenz, 0, S(K)})) {
            T.Edit();
            T.FieldByName(S("Menge")).SetAsFloat(1);
            T.Post();
        } else {
            RvZeile(K, "17", 1);
        }
        Summe += RoundMoney(Festzuschuss(S(K)));
    }
    const QString Ziel = HkpDrucken(1, "hkp-anlage.pdf");
    EXPECT_EQ(Seiten(Ziel), 2);
    const auto W = Woerter(Ziel);
    QStringList Erste, Zweite;
    for (const Wort& X : W)
        (X.Seite == 1 ? Erste : Zweite) << X.Text;
    // 12 rows in number order: 1.1 … 2.3 on the form, 2.4 … 3.1 on the annex.
    for (const char* K : {"1.1", "1.2", "1.3", "1.4", "1.5", "2.1", "2.2", "2.3"})
        EXPECT_TRUE(Erste.contains(S(K))) << K;
    for (const char* K : {"2.6", "3.1"}) {
        EXPECT_TRUE(Zweite.contains(S(K))) << K;
        EXPECT_FALSE(Erste.contains(S(K))) << K;
    }
    EXPECT_TRUE(Zweite.contains(S("Anlage")));
    EXPECT_TRUE(Zweite.contains(S("Maier")));
    EXPECT_TRUE(Zweite.contains(S("M123456789")));
    EXPECT_TRUE(Erste.contains(FormatFloat(S("#,##0.00"), Summe)));
    Bilder(Ziel, S("GZSHKP2005-anlage"), 50);
}

// A justification with quotes prints exactly; amounts with a half cent
// round away from zero (2,675 prints 2,68, not 2,67 as the binary value's
// fixed-point text would).
TEST_F(KalkulationsBerichteTest, TheHkpPrintsAJustificationWithQuotesExactly)
{
    const QString Ziel = HkpDrucken(0, "hkp-zitat.pdf", S("Zahn \"15\" fehlt; Kasse := 0"));
    const QString T = Text(Ziel);
    EXPECT_TRUE(T.contains(S("Zahn \"15\" fehlt; Kasse := 0"))) << T.toStdString();
    for (const char* Betrag : {"2,68", "692,39", "1.285,67"})
        EXPECT_TRUE(T.contains(S(Betrag))) << Betrag << T.toStdString();
}

// The letterhead graphics (the practice's header of the parameters, the
// laboratory's header of its address) print only when the header setting
// makes the formula's KoFuFlag true; otherwise the top stays blank.
TEST_F(KalkulationsBerichteTest, HeaderGraphicsPrintOnlyWithTheHeaderFlag)
{
    QImage Schwarz(400, 60, QImage::Format_RGB32);
    Schwarz.fill(Qt::black);
    QByteArray Png;
    QBuffer Puffer(&Png);
    Puffer.open(QIODevice::WriteOnly);
    Schwarz.save(&Puffer, "PNG");
    SetParam(H->tblParam, "Kopf", Png);
    {
        TTable A;
        A.SetDatabaseName(S("Daruze"));
        A.SetTableName(S("ADRESSEN.DB"));
        A.SetIndexFieldNames(S("Typ;Nummer"));
        A.Open();
        ASSERT_TRUE(A.FindKey({19, Session->tblBuchung.FieldByName(S("LaborNr")).AsString()}));
        A.Edit();
        A.FieldByName(S("KopfGrafik")).SetValue(Png);
        A.Post();
    }
    TKalkulationsDruck Druck(*Session);
    Druck.PraxisZeilenFuellen();
    Druck.LaborZeilenFuellen(false);
    // Dark pixels in the band of the graphic: 10 mm margin, 25 mm high.
    auto Dunkel = [&](const char* Bericht, const QString& Formel, const QString& Name) {
        const QString Ziel = Pdf("kopf.pdf");
        Drucken(Bericht, BuchungsSelektion(Buchung), {S("Bereich"), Formel}, Ziel);
        const QStringList Png_ = Bilder(Ziel, Name, 50);
        EXPECT_EQ(Png_.size(), 1);
        const QImage Seite(Png_.value(0));
        const double Px = 50 / 25.4;
        int N = 0;
        for (int y = int(11 * Px); y < int(34 * Px); ++y)
            for (int x = 0; x < Seite.width(); ++x)
                N += qGray(Seite.pixel(x, y)) < 64;
        return N;
    };
    for (bool An : {true, false}) {
        SCOPED_TRACE(An);
        Settings.KoFu[0] = An;
        const int Praxis = Dunkel("GZSPraxis.rpt", Druck.PraxisFormel(), S("kopf-praxis"));
        const int Labor = Dunkel("GZSlabor.rpt", Druck.LaborFormel(TLaborUeberschrift::Keine, 0), S("kopf-labor"));
        EXPECT_EQ(Praxis > 500, An);
        EXPECT_EQ(Labor > 500, An);
    }
}

}  // namespace
