// The billing-centre file: field kinds, loading and its three refusals, the
// invoice rows, and the completed file as an independent reader sees it.
#include "patients/TRzDatei.h"
#include "platform/os/Exception.h"
#include "tests/patients/RzFixture.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

class RzDateiTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(Quelle));
        ASSERT_TRUE(QDir().mkpath(Arbeit));
        ASSERT_TRUE(QDir().mkpath(Temp));
    }

    // Writes the standard fixture beside the source folder and imports it.
    QList<TRzRechnung> Importieren(const QJsonObject& Spec = StandardRzSpec())
    {
        Datei = Quelle + QLatin1Char('/') + Spec.value("name").toString();
        WriteRzFixture(Spec, Datei);
        QStringList Lines;
        Rz.LoadRzFile(Lines, Datei);
        QList<TRzRechnung> Zeilen;
        Rz.ImportRzFile(Lines, Datei, [&](const TRzRechnung& R) { Zeilen.append(R); });
        return Zeilen;
    }

    QString Fehler(const std::function<void()>& F)
    {
        try {
            F();
        } catch (const Exception& E) {
            return E.Message();
        }
        return QStringLiteral("(kein Fehler)");
    }

    QString Ausgabe() const { return Arbeit + QStringLiteral("/RZ123456.001"); }

    QString Quelle = Tree.Path(QStringLiteral("Praxis"));
    QString Arbeit = Tree.Path(QStringLiteral("program/Vdds"));
    QString Temp = Tree.Path(QStringLiteral("temp/privat"));
    TRzDatei Rz{Arbeit, Temp};
    QString Datei;
};

QJsonObject Satz(const QJsonObject& Datei, int I)
{
    return Datei.value("records").toArray().at(I).toObject();
}

QStringList Arten(const QJsonObject& Datei, const QString& Rechnung)
{
    QStringList Liste;
    for (const auto& V : Datei.value("records").toArray()) {
        const QJsonObject R = V.toObject();
        if (R.value("inv").toString() == Rechnung)
            Liste << R.value("art").toString() + QLatin1Char('/') + R.value("type").toString() + QLatin1Char('/') +
                         QString::number(R.value("nr").toInt());
    }
    return Liste;
}

}  // namespace

TEST(RzFelder, TheFourFieldKindsAndThePatientName)
{
    EXPECT_EQ(RzTextField(QStringLiteral("Abc"), 5), QStringLiteral("Abc  "));
    EXPECT_EQ(RzTextField(QStringLiteral("Abcdefg"), 5), QStringLiteral("Abcde"));
    struct Fall {
        const char* Text;
        const char* Int3;
        const char* Amount7;
    };
    for (const Fall& F : {Fall{"12,34", "012", "0001234"}, Fall{"0,53", "000", "0000053"}, Fall{"12", "012", "0001200"},
                          Fall{"-5,5", "-05", "0000550"}, Fall{" 7 ", "007", "0000700"}, Fall{"1,005", "001", "0000101"}}) {
        EXPECT_EQ(RzIntField(QString::fromUtf8(F.Text), 3), QString::fromUtf8(F.Int3)) << F.Text;
        EXPECT_EQ(RzAmountField(QString::fromUtf8(F.Text), 7), QString::fromUtf8(F.Amount7)) << F.Text;
    }
    EXPECT_EQ(RzIntField(QStringLiteral("abc"), 3), QStringLiteral("000"));
    EXPECT_THROW(RzAmountField(QStringLiteral("abc"), 7), EConvertError);
    EXPECT_THROW(RzAmountField(QString(), 7), EConvertError);
    EXPECT_EQ(RzDateField(0, 8), QStringLiteral("00000000"));
    EXPECT_EQ(RzDateField(1, 8), QStringLiteral("00000000"));
    EXPECT_EQ(RzDateField(EncodeDate(2026, 3, 4), 8), QStringLiteral("20260304"));

    auto Bereich = [](const char* Name, const char* Vorname, const char* Dritter) {
        return RzTextField(QString::fromUtf8(Name), 40) + RzTextField(QString::fromUtf8(Vorname), 40) +
               RzTextField(QString::fromUtf8(Dritter), 20) + RzTextField(QStringLiteral("Vierter"), 20);
    };
    EXPECT_EQ(FormatPatientName(Bereich("Muster", "Erika", ""), QStringLiteral("2")), QStringLiteral("Muster, Frau Erika"));
    EXPECT_EQ(FormatPatientName(Bereich(" Muster ", "Hans", "Dr."), QStringLiteral("1")),
              QStringLiteral("Muster, Herr Hans Dr."));
    EXPECT_EQ(FormatPatientName(Bereich("Muster", "Kim", ""), QStringLiteral("0")), QStringLiteral("Muster, Kim"));
    EXPECT_EQ(FormatPatientName(Bereich("Muster", "", ""), QStringLiteral("0")), QStringLiteral("Muster"));
    EXPECT_EQ(FormatPatientName(Bereich("", "Erika", ""), QStringLiteral("2")), QString());
}

TEST(RzFelder, AValueTooWideIsRefusedNamingFieldAndValueInsteadOfBeingCut)
{
    try {
        RzAmountField(QStringLiteral("1234567,89"), 7, QStringLiteral("Fremdlabor"));
        FAIL() << "not refused";
    } catch (const ERzError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Der Wert 1.234.567,89 passt nicht in das Feld \"Fremdlabor\" (7 Stellen)."));
    }
    EXPECT_EQ(RzAmountField(QStringLiteral("99999,99"), 7), QStringLiteral("9999999"));
    EXPECT_THROW(RzIntField(QStringLiteral("100000"), 5, QStringLiteral("Anzahl")), ERzError);
    EXPECT_EQ(RzIntField(QStringLiteral("99999"), 5), QStringLiteral("99999"));
}

TEST_F(RzDateiTest, LoadingRefusesABrokenFileWithTheReason)
{
    QJsonObject Spec = StandardRzSpec();
    auto Laden = [&](const QJsonObject& S, const QString& Name) {
        const QString Pfad = Quelle + QLatin1Char('/') + Name;
        WriteRzFixture(S, Pfad);
        QStringList Lines;
        return Fehler([&] { Rz.LoadRzFile(Lines, Pfad); });
    };
    EXPECT_EQ(Fehler([&] {
                  QStringList L;
                  Rz.LoadRzFile(L, Quelle + QStringLiteral("/RZ000000.001"));
              }),
              QStringLiteral("Die Datei kann nicht geöffnet werden. Sie ist beschädigt oder zu groß."));

    QJsonObject Kurz = Spec;
    Kurz.insert("short_trailer", true);
    EXPECT_EQ(Laden(Kurz, QStringLiteral("RZ123456.001")),
              QStringLiteral("Die Länge der Datensätze ist nicht korrekt (254 Zeichen)."));

    EXPECT_EQ(Laden(Spec, QStringLiteral("RZ999999.001")),
              QStringLiteral("Das Format der Datensätze ist nicht korrekt (Dateiname)."));

    QJsonObject Zuwenig = Spec;
    Zuwenig.insert("count", 20);   // the fixture has 21 data records
    EXPECT_EQ(Laden(Zuwenig, QStringLiteral("RZ123456.001")),
              QStringLiteral("Die Anzahl der Datensätze ist nicht korrekt (00020)."));
    QJsonObject Unsinn = Spec;
    Unsinn.insert("count", "ab12 ");
    EXPECT_EQ(Laden(Unsinn, QStringLiteral("RZ123456.001")),
              QStringLiteral("Die Anzahl der Datensätze ist nicht korrekt (ab12)."));

    // Names compare without regard to case, and line ends of LF alone load too.
    QJsonObject Lf = Spec;
    Lf.insert("lf_only", true);
    Lf.insert("name", "rz123456.001");
    EXPECT_EQ(Laden(Lf, QStringLiteral("RZ123456.001")), QStringLiteral("(kein Fehler)"));
    EXPECT_EQ(Rz.Kopf.KundenNummer, QStringLiteral("87654321"));
    EXPECT_EQ(Rz.Kopf.InterfaceVersion, QStringLiteral("VDDS-RZ 03 (a01)"));
    EXPECT_EQ(Rz.Kopf.ErstellungsDatum, QStringLiteral("30.11.2026, 09:30"));
    EXPECT_EQ(Rz.Kopf.ErstellerSystem, QStringLiteral("PXS1 (V2.1.0)"));
}

TEST_F(RzDateiTest, ImportGivesOneRowPerInvoiceWithPatientAndVoucherFlags)
{
    ASSERT_TRUE(QFile(Quelle + "/BILD1.EMF").open(QIODevice::WriteOnly));
    const QList<TRzRechnung> Zeilen = Importieren();
    ASSERT_EQ(Zeilen.size(), 5);
    EXPECT_EQ(Zeilen[0].ZaRgNr, QStringLiteral("R1"));
    EXPECT_EQ(Zeilen[0].AbrArt, 3);
    EXPECT_EQ(Zeilen[0].PatNam, QStringLiteral("Muster, Frau Erika"));
    EXPECT_EQ(Zeilen[0].PatGeb, EncodeDate(1960, 1, 2));
    EXPECT_EQ(TRzDatei::Saetze(Zeilen[0].OrgDat).size(), 5);
    EXPECT_TRUE(Zeilen[0].OrgDat.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(Zeilen[1].PatNam, QStringLiteral("Beispiel, Herr Hans"));   // the 0110 record
    EXPECT_EQ(Zeilen[1].PatGeb, EncodeDate(1955, 12, 31));
    EXPECT_TRUE(TRzDatei::Saetze(Zeilen[1].OrgDat).at(3).contains(QString::fromUtf8("Brücke")));
    EXPECT_TRUE(Zeilen[2].LabBel);
    EXPECT_TRUE(Zeilen[2].LabBil);
    EXPECT_FALSE(Zeilen[2].EigBel);
    EXPECT_EQ(Zeilen[2].PatGeb, 0.0);   // no birth date in the record
    EXPECT_EQ(Zeilen[4].AbrArt, 52);
    EXPECT_EQ(Zeilen[4].PatNam, QStringLiteral("Material, Mia"));
    EXPECT_TRUE(QFileInfo::exists(Arbeit + "/BILD1.EMF"));
    EXPECT_EQ(Rz.Trailer.size(), 254);

    // Which invoices can take a voucher: kind 1..49, none yet, a 0500 position.
    EXPECT_TRUE(TRzDatei::KannLaborbelegAufnehmen(Zeilen[0]));
    EXPECT_TRUE(TRzDatei::KannLaborbelegAufnehmen(Zeilen[1]));
    EXPECT_FALSE(TRzDatei::KannLaborbelegAufnehmen(Zeilen[2]));   // already has one
    EXPECT_FALSE(TRzDatei::KannLaborbelegAufnehmen(Zeilen[3]));   // no 0500 record
    EXPECT_FALSE(TRzDatei::KannLaborbelegAufnehmen(Zeilen[4]));   // kind 52
}

TEST_F(RzDateiTest, AttachmentNamesThatReachOutsideTheFileFolderAreNotCopied)
{
    // Files an attacker would like copied into (or out of) the working folder.
    ASSERT_TRUE(QDir().mkpath(Tree.Path("Geheim")));
    for (const QString& Pfad : {Tree.Path("Geheim/x.emf"), Tree.Path("x"), Quelle + "/OK.EMF"}) {
        QFile F(Pfad);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("inhalt");
    }
    QJsonObject Spec = StandardRzSpec();
    QJsonArray Invoices = Spec.value("invoices").toArray();
    QJsonArray Records;
    for (const char* Name : {"..\\x.emf", "../x", "/etc/passwd", "..", "../Geheim/x", "OK.EMF"})
        Records.append(QJsonObject{{"type", "0850"}, {"art", 51}, {"fields", QJsonObject{{"36", Name}}}});
    Invoices.append(QJsonObject{{"nr", "R9"}, {"art", 3}, {"records", Records}});
    Spec.insert("invoices", Invoices);
    Importieren(Spec);
    QStringList Kopiert = QDir(Arbeit).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(Kopiert, QStringList{QStringLiteral("OK.EMF")});
    EXPECT_FALSE(QFileInfo::exists(Tree.Path("program/x")));
    EXPECT_FALSE(QFileInfo::exists(Tree.Path("program/passwd")));
    for (const char* Name : {"..\\x.emf", "a/b", "a\\b", ".", "..", "", "a\tb"})
        EXPECT_FALSE(TRzDatei::IstEinfacherDateiname(QString::fromUtf8(Name))) << Name;
    EXPECT_TRUE(TRzDatei::IstEinfacherDateiname(QStringLiteral("LB000101.emf")));
}

TEST_F(RzDateiTest, ImportingTheFileInTheWorkingFolderKeepsItsAttachments)
{
    QJsonObject Spec = StandardRzSpec();
    Datei = Arbeit + QStringLiteral("/RZ123456.001");
    WriteRzFixture(Spec, Datei);
    {
        QFile F(Arbeit + "/BILD1.EMF");
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("seite");
    }
    QStringList Lines;
    Rz.LoadRzFile(Lines, Datei);
    Rz.ImportRzFile(Lines, Datei, [](const TRzRechnung&) {});
    QFile F(Arbeit + "/BILD1.EMF");
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), QByteArray("seite"));
}

TEST_F(RzDateiTest, SavingWritesTheVoucherBlocksPositionsTotalsAndTrailer)
{
    QList<TRzRechnung> Zeilen = Importieren();
    Zeilen[0].LabBel = Zeilen[0].LabBil = Zeilen[0].NeuImp = true;
    Zeilen[0].LabSvq = VoucherIni();
    Zeilen[1].LabBel = Zeilen[1].NeuImp = true;
    Zeilen[1].LabSvq = VoucherIni({});
    Rz.SaveRzFile(Datei, Zeilen);

    const QJsonObject Out = ReadRzFile(Ausgabe());
    EXPECT_TRUE(Out.value("problems").toArray().isEmpty()) << QJsonDocument(Out.value("problems").toArray()).toJson().toStdString();
    const QJsonObject Trailer = Out.value("trailer").toObject();
    EXPECT_EQ(Trailer.value("count").toInt(), 37);
    EXPECT_EQ(Out.value("records").toArray().size(), 37);
    EXPECT_EQ(Trailer.value("total").toInt(), 123456 + 15000 + 25000);
    EXPECT_EQ(Trailer.value("name").toString(), QStringLiteral("RZ123456.001"));

    // Existing position 100,00 → 250,00; both totals 150,00 more.
    EXPECT_EQ(Arten(Out, "R1"), (QStringList{"03/0100/1", "03/0200/2", "03/0500/3", "03/0500/4", "03/0600/5",
                                             "51/0100/6", "51/0130/7", "51/0200/8", "51/0300/9", "51/0300/10",
                                             "51/0300/11", "51/0850/12", "51/0850/13"}));
    EXPECT_EQ(Satz(Out, 3).value("amount").toInt(), 25000);
    EXPECT_EQ(Satz(Out, 3).value("sign").toString(), QStringLiteral("+"));
    EXPECT_EQ(Satz(Out, 1).value("total1").toInt(), 65000);
    EXPECT_EQ(Satz(Out, 1).value("total2").toInt(), 65000);
    for (int I = 5; I < 13; ++I)
        EXPECT_EQ(Satz(Out, I).value("prefix").toString(), Satz(Out, 4).value("prefix").toString());
    EXPECT_EQ(Satz(Out, 5).value("surname").toString(), QStringLiteral("Muster"));

    const QJsonObject Sender = Satz(Out, 6);
    EXPECT_EQ(Sender.value("labor1").toString(), QStringLiteral("Dentallabor Nord"));
    EXPECT_EQ(Sender.value("factkdnr").toString(), QStringLiteral("4711"));
    EXPECT_EQ(Sender.value("labor2").toString(), QStringLiteral("Inh. K. Weber"));
    EXPECT_EQ(Sender.value("plz").toString(), QStringLiteral("20095"));
    EXPECT_EQ(Sender.value("ort").toString(), QStringLiteral("Hamburg"));
    EXPECT_EQ(Sender.value("zeros").toString(), QStringLiteral("000000000"));

    const QJsonObject Kopf = Satz(Out, 7);
    EXPECT_EQ(Kopf.value("date").toString(), QStringLiteral("20261120"));
    EXPECT_EQ(Kopf.value("factoring").toString(), QStringLiteral("A"));
    EXPECT_EQ(Kopf.value("total1").toInt(), 25000);
    EXPECT_EQ(Kopf.value("r").toString(), QStringLiteral("R"));
    EXPECT_EQ(Kopf.value("total2").toInt(), 21008);
    EXPECT_EQ(Kopf.value("zeros2").toString(), QString(41, QLatin1Char('0')));

    struct Zeile {
        const char* Anz;
        int Eur;
        const char* Letter;
        int Produkt;
        const char* Mat;
    };
    const Zeile Erwartet[] = {{"02", 1234, "B", 2468, "000000"}, {"01", 53, "G", 53, "000000"},
                              {"01", 1200, "M", 1800, "000150"}};
    for (int I = 0; I < 3; ++I) {
        const QJsonObject L = Satz(Out, 8 + I);
        EXPECT_EQ(L.value("date").toString(), QStringLiteral("00000000"));
        EXPECT_EQ(L.value("anz").toString(), QString::fromUtf8(Erwartet[I].Anz));
        EXPECT_EQ(L.value("eur").toInt(), Erwartet[I].Eur);
        EXPECT_EQ(L.value("et").toString(), QStringLiteral("ET"));
        EXPECT_EQ(L.value("letter").toString(), QString::fromUtf8(Erwartet[I].Letter));
        EXPECT_EQ(L.value("product").toInt(), Erwartet[I].Produkt);
        EXPECT_EQ(L.value("tail").toString(), QStringLiteral(" 0"));
        EXPECT_EQ(L.value("mat").toString(), QString::fromUtf8(Erwartet[I].Mat));
    }
    EXPECT_EQ(Satz(Out, 8).value("bez").toString(), QStringLiteral("Modell"));
    EXPECT_EQ(Satz(Out, 11).value("file").toString(), QStringLiteral("LB000101.emf"));
    EXPECT_EQ(Satz(Out, 11).value("text").toString(), QStringLiteral("Laborbeleg Seite 1"));
    EXPECT_EQ(Satz(Out, 12).value("page").toInt(), 2);
    EXPECT_EQ(Satz(Out, 12).value("file").toString(), QStringLiteral("LB000102.emf"));

    // No position yet: one inserted after the last 0500, the rest renumbered;
    // both patient copies; no pages without the row's picture flag.
    EXPECT_EQ(Arten(Out, "R2"), (QStringList{"03/0100/1", "03/0110/2", "03/0200/3", "03/0500/4", "03/0500/5",
                                             "03/0500/6", "03/0700/7", "51/0100/8", "51/0110/9", "51/0130/10",
                                             "51/0200/11", "51/0300/12", "51/0300/13", "51/0300/14"}));
    const QJsonObject Neu = Satz(Out, 18);
    EXPECT_EQ(Neu.value("text").toString(), QStringLiteral("Fremdlabor"));
    EXPECT_EQ(Neu.value("kind").toString(), QStringLiteral("D"));
    EXPECT_EQ(Neu.value("amount").toInt(), 25000);
    EXPECT_EQ(Neu.value("sign").toString(), QStringLiteral("+"));
    EXPECT_EQ(Neu.value("tail").toString(),
              QString(15, QLatin1Char(' ')) + QStringLiteral("00      00      00      00") + QString(8, QLatin1Char(' ')));
    EXPECT_EQ(Satz(Out, 15).value("total1").toInt(), 55000);
    EXPECT_EQ(Satz(Out, 15).value("total2").toInt(), 55000);
    EXPECT_TRUE(Satz(Out, 16).value("raw").toString().contains(QString::fromUtf8("Brücke")));

    // The untouched invoices stay as they were.
    EXPECT_EQ(Arten(Out, "R3"), (QStringList{"03/0100/1", "03/0200/2", "03/0500/3", "51/0130/4", "51/0200/5",
                                             "51/0850/6"}));
    EXPECT_EQ(Arten(Out, "R4").size(), 2);
}

TEST_F(RzDateiTest, ANegativeGrossIsWrittenWithoutSignButInThePositionsSignColumn)
{
    QList<TRzRechnung> Zeilen = Importieren();
    Zeilen[0].LabBel = Zeilen[0].NeuImp = true;
    Zeilen[0].LabSvq = VoucherIni({}, QStringLiteral("-20,00"));
    Rz.SaveRzFile(Datei, Zeilen);
    const QJsonObject Out = ReadRzFile(Ausgabe());
    EXPECT_EQ(Satz(Out, 3).value("amount").toInt(), 2000);
    EXPECT_EQ(Satz(Out, 3).value("sign").toString(), QStringLiteral("-"));
    EXPECT_EQ(Satz(Out, 1).value("total1").toInt(), 50000 - 12000);   // 100,00 → -20,00
    EXPECT_EQ(Satz(Out, 7).value("total1").toInt(), 2000);
    EXPECT_EQ(Out.value("trailer").toObject().value("total").toInt(), 123456 - 12000);
}

TEST_F(RzDateiTest, AValueThatDoesNotFitOrIsNoNumberSavesNothing)
{
    const QList<TRzRechnung> Basis = Importieren();
    struct Fall {
        QString Ini;
        QString Teil;   // part of the error text
    };
    QString KeinAnz = VoucherIni();
    KeinAnz.replace(QStringLiteral("Anz1=2"), QStringLiteral("Anz1=zwei"));
    const Fall Faelle[] = {
        {VoucherIni({}, QStringLiteral("1234567,89")), QStringLiteral("1.234.567,89")},
        {KeinAnz, QStringLiteral("zwei")},
    };
    for (const Fall& F : Faelle) {
        QList<TRzRechnung> Zeilen = Basis;
        Zeilen[0].LabBel = Zeilen[0].NeuImp = true;
        Zeilen[0].LabSvq = F.Ini;
        EXPECT_TRUE(Fehler([&] { Rz.SaveRzFile(Datei, Zeilen); }).contains(F.Teil));
        EXPECT_FALSE(QFileInfo::exists(Ausgabe()));
    }
    // An invoice without a service position cannot carry the voucher.
    QList<TRzRechnung> Zeilen = Basis;
    Zeilen[3].LabBel = Zeilen[3].NeuImp = true;
    Zeilen[3].LabSvq = VoucherIni({});
    EXPECT_TRUE(Fehler([&] { Rz.SaveRzFile(Datei, Zeilen); }).contains(QStringLiteral("R4")));
    EXPECT_FALSE(QFileInfo::exists(Ausgabe()));
}

TEST_F(RzDateiTest, AFailingWriteKeepsThePreviousFileWhole)
{
    QList<TRzRechnung> Zeilen = Importieren();
    Rz.SaveRzFile(Datei, Zeilen);
    QFile Vorher(Ausgabe());
    ASSERT_TRUE(Vorher.open(QIODevice::ReadOnly));
    const QByteArray Alt = Vorher.readAll();
    Vorher.close();
    Zeilen[0].LabBel = Zeilen[0].NeuImp = true;
    Zeilen[0].LabSvq = VoucherIni();
    {
        FileSizeLimit Limit(4096);
        EXPECT_THROW(Rz.SaveRzFile(Datei, Zeilen), EFCreateError);
    }
    QFile Nachher(Ausgabe());
    ASSERT_TRUE(Nachher.open(QIODevice::ReadOnly));
    EXPECT_EQ(Nachher.readAll(), Alt);
}

TEST_F(RzDateiTest, TheLargestCountLoadsAndWritesAndOneMoreRecordIsRefused)
{
    // 99,999 data records: the most the five-digit count can hold.
    Datei = Quelle + QStringLiteral("/RZ777777.001");
    WriteBigRzFile(99999, QStringLiteral("RZ777777.001"), Datei);
    QStringList Lines;
    Rz.LoadRzFile(Lines, Datei);
    ASSERT_EQ(Lines.size(), 100000);
    QList<TRzRechnung> Zeilen;
    Rz.ImportRzFile(Lines, Datei, [&](const TRzRechnung& R) { Zeilen.append(R); });
    ASSERT_EQ(Zeilen.size(), 50000);
    Rz.SaveRzFile(Datei, Zeilen);
    const QJsonObject Out = ReadRzFile(Arbeit + QStringLiteral("/RZ777777.001"), true);
    EXPECT_TRUE(Out.value("problems").toArray().isEmpty());
    EXPECT_EQ(Out.value("records").toInt(), 99999);
    EXPECT_EQ(Out.value("trailer").toObject().value("count").toInt(), 99999);

    // A voucher that would make the count 100,002 is refused, not cut to 00002.
    QFile::remove(Arbeit + QStringLiteral("/RZ777777.001"));
    Zeilen[0].LabBel = Zeilen[0].NeuImp = true;
    Zeilen[0].LabSvq = VoucherIni({});
    const QString Text = Fehler([&] { Rz.SaveRzFile(Datei, Zeilen); });
    EXPECT_TRUE(Text.contains(QStringLiteral("Anzahl der Datensätze"))) << Text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Arbeit + QStringLiteral("/RZ777777.001")));

    // A file with more lines than the count can hold is refused on loading.
    Datei = Quelle + QStringLiteral("/RZ888888.001");
    WriteBigRzFile(100000, QStringLiteral("RZ888888.001"), Datei);
    EXPECT_EQ(Fehler([&] { Rz.LoadRzFile(Lines, Datei); }),
              QStringLiteral("Die Anzahl der Datensätze ist nicht korrekt (10000)."));
}
