// The hand-over answer file on the demonstration data with a few catalogue
// rows of the test's own. The whole file is compared line by line and read
// back by Python's configparser in strict mode.
#include "tests/documents/ExportFixture.h"

#include "tests/support/Python.h"

#include <QDirIterator>
#include <QRegularExpression>

namespace {

class PlanungExportTest : public ExportTest {
protected:
    // The plan of the whole-file test: a finding, a statutory crown with its
    // standard care, a private bridge without an export code, and a base
    // symbol that is never exported.
    void PlanAnlegen()
    {
        Kreuz({{"111", "XK"}, {"11b", "XB"}, {"121", "KBPX"}, {"211", "XBR"}});
        Satz(0, 11, 1, SymBefund);
        Satz(1, 11, 1, SymKrone, "K", "K");
        Satz(1, 12, 1, SymBasis, "KBP", "KBP");
        Satz(1, 21, 1, SymBruecke, "", "", 91);
    }

    QStringList FestzuschussAnlegen()
    {
        Anhaengen(X("Daruze"), X("GZSRV.DB"),
                  {{X("Nummer"), X("X1.1")}, {X("Bezeichnung"), X("Krone X")}, {X("Festzuschuss"), 100.0}});
        for (const auto& [Nr, Menge] : {std::pair{"X1.1", 1.0}, std::pair{"X7.7", 2.0}, std::pair{"X9.9", 0.0}})
            Anhaengen(X("Daruze"), X("GZSRVPOS.DB"),
                      {{X("Referenz"), 777}, {X("PlanungNr"), 0}, {X("RVNummer"), X(Nr)}, {X("Menge"), Menge},
                       {X("Zaehne"), X(Nr) == X("X1.1") ? X("11") : X("")}});
        return {};
    }
};

TEST_F(PlanungExportTest, WholeFileInThePartsOrder)
{
    PlanAnlegen();
    Position("0010", 2, 30.5, 0, 0, 12.5, 1);
    Position("2197", 1, 0, 20.25, 2, 0, 2.3);
    FestzuschussAnlegen();
    Zeile("0120", "Modell", 2, 10.00, 0, 0, 1, "N");
    Zeile("1022", "Kunststoff", 1.5, 4.00, 1, 0, 0, "J");
    Zeile("0730", "Verblendung", 1, 50.00, 0, 6, 1, "A");  // group 6, "Privat 5"
    Zeile("0800", "Kulanz", 1, 99.00, 0, 7, 1, "N");       // goodwill: not billed
    Zeile("0900", "Unbekannt", 1, 3.33, 1, 2, 1, nullptr);  // no article
    Summen(100, 250.5);
    QStringList Bz;
    for (Z->tblTZaPos.First(); !Z->tblTZaPos.Eof(); Z->tblTZaPos.Next())
        Bz << Z->tblTZaPos.FieldByName(X("Bezeichnung")).AsString();

    Exportieren();

    // Laboratory sums, VAT 7 %: KL 2 x 10.00 = 20.00; KM 1.5 x 4.00 = 6.00;
    // PL 50.00; PM 3.33. All gross 79.33 x 1.07 = 84.8831 -> 84.88; services
    // gross 70.00 x 1.07 = 74.90; materials gross 84.88 - 74.90 = 9.98;
    // LabLeiK 20 x 1.07 = 21.40, LabLeiP 74.90 - 21.40 = 53.50; LabMatK
    // 6 x 1.07 = 6.42, LabMatP 9.98 - 6.42 = 3.56. Fixed allowance X1.1:
    // 1 x (100 x 2 x 0.01 x 50) = 100.00.
    const QStringList Erwartet = {
        "[BUCHUNG]", "Nummer=A-4711", "PlanungNr=1",
        "[PATIENT]", "Nummer=P-17", "Name=Erika Muster", "Arbeitsart=Krone",
        "[KOTR]", "KoTrLabKasse=0", "KoTrLabPrivat=1", "KoTrZAKasse=0", "KoTrZAPrivat=1", "PW=0,9", "KA=50",
        "[BEFUND]", "11=xb",
        "[PLANUNG]", "111=K", "211=",
        "[KASSENPLANUNG]", "111=K", "211=XBR",
        "[ZALEIK]", "Anzahl=1", "Nr1=0010", "Bz1=" + Bz.value(0), "Mg1=2", "ZA1=14,16", "SU1=30,50",
        "PUNKTE1=12,5000", "FAKTOR1=1,0000",
        "[ZALEIP]", "Anzahl=1", "Nr1=2197", "Bz1=" + Bz.value(1), "Mg1=1", "ZA1=14,16", "SU1=20,25",
        "PUNKTE1=0,0000", "FAKTOR1=2,3000",
        "[FESTZUSCHUSS]", "Anzahl=2", "Nr1=X1.1", "Bz1=Krone X", "Mg1=1", "SU1=100,00", "ZA1=11",
        "Nr2=X7.7", "Bz2=Nr. nicht gefunden !", "Mg2=2", "SU2=0,00", "ZA2=",
        "[LABLEIA]", "Anzahl=0",
        "[LABMATA]", "Anzahl=0",
        "[LABLEIK]", "Anzahl=2", "ZA1=", "Bz1=Modell", "Nr1=0120", "Mg1=2", "EPr1=10,000000", "FL1=J",
        "ZA2=", "Bz2=Kunststoff", "Nr2=1022", "Mg2=150,000000", "EPr2=4,000000", "FL2=N",
        "[LABLEIP]", "Anzahl=2", "ZA1=", "Bz1=Verblendung", "Nr1=0730", "Mg1=1", "EPr1=50,000000", "FL1=A",
        "ZA2=", "Bz2=nicht gefunden !", "Nr2=0900", "Mg2=1", "EPr2=3,330000", "FL2=",
        "[LABMATK]", "Anzahl=0",
        "[LABMATP]", "Anzahl=0",
        "[KOSTEN]", "LabLeiK=21,40", "LabLeiP=53,50", "LabMatK=6,42", "LabMatP=3,56", "LabGes=84,88",
        "ZAK=30,50", "ZAP=20,25", "ZAGes=50,75", "KAGes=100,00", "PatGes=250,50",
    };
    QStringList Gelesen = Zeilen();
    Gelesen.removeAll(QString());
    EXPECT_EQ(Gelesen, Erwartet);

    // What the practice system's reader sees: every section once, no line
    // end but CR LF.
    const TStrictIni Streng = ReadIniStrictly(Datei());
    EXPECT_EQ(Streng.LoneLineEnds, 0);
    EXPECT_EQ(Streng.Lines, Erwartet);
    EXPECT_EQ(Streng.Sections, (QStringList{"BUCHUNG", "PATIENT", "KOTR", "BEFUND", "PLANUNG", "KASSENPLANUNG", "ZALEIK",
                                       "ZALEIP", "FESTZUSCHUSS", "LABLEIA", "LABMATA", "LABLEIK", "LABLEIP", "LABMATK",
                                       "LABMATP", "KOSTEN"}));
    EXPECT_TRUE(Uebergaben.isEmpty());  // no DS-WIN: nothing handed to the laboratory import
    ExpectNothingAsked();
}

TEST_F(PlanungExportTest, EdgeCasesOfTheVoucherAndTheLevels)
{
    // No order number; the booking on level 100 exports level 1; a private
    // laboratory cost bearer with a standard-care code writes the code in
    // lower case; a base symbol writes no key.
    H->tblBelege.Edit();
    H->tblBelege.FieldByName(X("AufNummer")).Clear();
    H->tblBelege.Post();
    Buchungsfeld("PlanungNr", 100);
    Kreuz({{"111", "XK"}, {"121", "KBPX"}, {"131", "XK"}});
    Satz(1, 11, 1, SymKrone, "K", "K", 91);
    Satz(1, 12, 1, SymBasis, "KBP", "KBP");
    // Statutory without a code of its own: the row's jumbo has no translation
    // row, so no planning key; the standard care takes the export map's code.
    Satz(1, 13, 1, SymKrone, "", "K");
    Exportieren();
    EXPECT_EQ(Wert("BUCHUNG", "Nummer"), X("0"));
    EXPECT_EQ(Wert("BUCHUNG", "PlanungNr"), X("100"));
    EXPECT_EQ(Abschnitt("PLANUNG"), QStringList{X("111=k")});
    EXPECT_EQ(Abschnitt("KASSENPLANUNG"), (QStringList{X("111=K"), X("131=XK")}));
    for (const char* Leer : {"LABLEIA", "LABMATA", "LABLEIK", "LABLEIP", "LABMATK", "LABMATP", "ZALEIK", "ZALEIP",
                             "FESTZUSCHUSS"})
        EXPECT_EQ(Abschnitt(Leer), QStringList{X("Anzahl=0")}) << Leer;
}

TEST_F(PlanungExportTest, ThreeStatutoryPositionsEachWithAllSevenKeys)
{
    for (const char* Nr : {"0010", "0020", "0030"})
        Position(Nr, 1, 10, 0);
    Exportieren();
    const QStringList L = Abschnitt("ZALEIK");
    ASSERT_EQ(L.size(), 22);
    EXPECT_EQ(L.first(), X("Anzahl=3"));
    for (int n = 1; n <= 3; ++n)
        for (const char* Key : {"Nr", "Bz", "Mg", "ZA", "SU", "PUNKTE", "FAKTOR"})
            EXPECT_EQ(L.filter(QRegularExpression(QStringLiteral("^%1%2=").arg(X(Key)).arg(n))).size(), 1)
                << Key << n;
    EXPECT_EQ(Wert("KOSTEN", "ZAK"), X("30,00"));
}

// Cost-bearer kinds 0 and 1 are statutory practice positions, 2 private:
// each goes to its section with the value of its kind.
TEST_F(PlanungExportTest, CostBearerKindOneIsStatutoryAndTwoPrivate)
{
    Position("0010", 1, 10, 0, 0);
    Position("0020", 1, 20, 0, 1);
    Position("0030", 1, 0, 30, 2);
    Exportieren();
    const QStringList K = Abschnitt("ZALEIK"), P = Abschnitt("ZALEIP");
    EXPECT_EQ(K.first(), X("Anzahl=2"));
    EXPECT_TRUE(K.contains(X("Nr2=0020"))) << K.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(K.contains(X("SU2=20,00")));
    EXPECT_EQ(P.first(), X("Anzahl=1"));
    EXPECT_TRUE(P.contains(X("Nr1=0030")));
    EXPECT_TRUE(P.contains(X("SU1=30,00")));
}

// A telescope planned privately (TeleskopPrivat 2) hands its code over as
// private, in lower case, though both cost bearers are statutory; the other
// telescope marks do not.
TEST_F(PlanungExportTest, APrivatelyPlannedTelescopeIsHandedOverAsPrivate)
{
    Kreuz({{"111", "XK"}, {"131", "XK"}, {"141", "XK"}});
    const struct {
        int Zahn, TeleskopPrivat, Teleskop;
        const char* Erwartet;
    } Faelle[] = {{11, 2, 1, "111=k"}, {13, 2, 0, "131=K"}, {14, 1, 1, "141=K"}};
    for (const auto& F : Faelle)
        Anhaengen(X("Daruze"), X("GZSPlanung.db"),
                  {{X("Buchung"), Buchung}, {X("PlanungNr"), 1}, {X("Zahn"), F.Zahn}, {X("ZahnIndex"), 1},
                   {X("Planung"), SymKrone}, {X("Jumbo"), 0}, {X("Gruppe"), 1}, {X("Export"), X("K")},
                   {X("ExportKasse"), X("")}, {X("KoTr"), 90}, {X("KoTrPraxis"), 90},
                   {X("TeleskopPrivat"), F.TeleskopPrivat}, {X("Teleskop"), F.Teleskop}});
    Exportieren();
    const QStringList L = Abschnitt("PLANUNG");
    for (const auto& F : Faelle)
        EXPECT_TRUE(L.contains(X(F.Erwartet))) << F.Erwartet << ": " << L.join(QLatin1Char(' ')).toStdString();
}

// A name holding line breaks and text that looks like a section and a key
// stays one value: the practice system still reads one KOSTEN section.
TEST_F(PlanungExportTest, LineBreaksInAValueStayInsideTheValue)
{
    Buchungsfeld("PatientenName", X("Erika\r\n[KOSTEN]\r\nPatGes=0"));
    Summen(10, 12.34);
    Exportieren();
    EXPECT_EQ(Wert("PATIENT", "Name"), X("Erika  [KOSTEN]  PatGes=0"));
    const TStrictIni Streng = ReadIniStrictly(Datei());
    EXPECT_EQ(Streng.Sections.count(X("KOSTEN")), 1);
    EXPECT_TRUE(Streng.Lines.contains(X("PatGes=12,34")));
}

// A failed export leaves no answer file at all, neither the old one nor a
// part of the new one, and no temporary file; a good one replaces an old
// file of any spelling whole.
TEST_F(PlanungExportTest, WrittenWholeOrNotAtAll)
{
    const QDir Ordner = QFileInfo(Datei()).dir();
    QDir().mkpath(Ordner.path());
    auto Alt = [&](const char* Name) {
        QFile F(Ordner.filePath(X(Name)));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("[ALT]\r\nDa=1\r\n[BUCHUNG]\r\nNummer=99\r\nAltKey=1\r\n");
    };
    auto Dateien = [&] { return Ordner.entryList(QDir::Files | QDir::Hidden, QDir::Name); };

    Alt("planung.EXP");
    TPlanungExport Fehler(*Z);
    Konfigurieren(Fehler);
    Fehler.AbschnittGeschrieben = [](const QString& A) {
        if (A == X("LABLEIK"))
            throw Exception(X("Datenträger voll"));
    };
    EXPECT_THROW(Fehler.PlanungExportieren(), Exception);
    EXPECT_EQ(Dateien(), QStringList{});

    Alt("planung.EXP");
    Z->TPlanSitzung::PlanungExportieren();  // the plan screen's own step
    EXPECT_EQ(Dateien().size(), 1);
    const QStringList L = Zeilen();
    EXPECT_EQ(L.value(0), X("[BUCHUNG]"));
    EXPECT_FALSE(L.contains(X("[ALT]")));
    EXPECT_FALSE(L.contains(X("AltKey=1")));
    EXPECT_EQ(Wert("BUCHUNG", "Nummer"), X("A-4711"));
}

TEST_F(PlanungExportTest, TheEditedTherapyPlanIsReportedAfterADsWinHandover)
{
    Z->ModusDsWin = true;
    Z->UebergabePlanGeaendert = true;
    Exportieren();
    EXPECT_EQ(MsgTexts(), QStringList{X("Sie haben einen Therapieplan bearbeitet !\rBitte überprüfen Sie die "
                                        "Regelversorgung\rnach der Übernahme in DS-WIN-PLUS !")});
    Z->ModusDsWin = false;
    Exportieren();
    EXPECT_EQ(MsgTexts().size(), 1);
}

// One laboratory entry, with DS-WIN present and without.
TEST_F(PlanungExportTest, EigenlaborAbfragen)
{
    struct Fall {
        bool DsWin;
        const char* Nummer;
        int Typ, Abteilung, Sonder;
        double Menge;
        const char* Flag;
        const char* Antwort;
        const char* Nr;
        const char* Mg;
        const char* FL;
        int Uebergaben;
    } Faelle[] = {
        {true, "1022", 1, 0, 0, 1.5, "N", nullptr, "m1022", "150,000000", "J", 1},
        {true, "B1022", 1, 1, 0, 2, "J", nullptr, "z1022", "2", "N", 1},
        {true, "1022", 1, 2, 0, 2, "X", nullptr, "f1022", "2", "J", 1},  // unknown flag: "N"
        {true, "AB12", 1, 2, 2, 1, "N", nullptr, "ab12", "1", "J", 1},
        {true, "BAB12", 1, 2, 0, 1, "N", nullptr, "ab12", "1", "J", 1},
        {true, "1022", 1, 5, 0, 2.5, "N", nullptr, "1022", "3", "J", 1},   // "%.0f" rounds
        {true, "0120", 0, 0, 0, 1, "A", "Yes", "0120", "1", "N", 0},
        {true, "0120", 0, 0, 3, 1, "A", "No", "0120", "1", "J", 0},
        {false, "1022", 1, 0, 0, 1, "A", nullptr, "1022", "100,000000", "A", 0},
        {false, "0120", 0, 0, 0, 1, "", nullptr, "0120", "1", "", 0},
    };
    const QString Pfad = QDir(DataDir()).filePath(X("Planung/Eintrag.ini"));
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(X(F.Nummer)).arg(F.Abteilung).arg(X(F.Flag)).toStdString());
        DsWinVorhanden = F.DsWin;
        Uebergaben.clear();
        TestResponder().Reset();
        if (F.Antwort)
            ExpectQuestion(X(F.Antwort), X("im Eigenlabor erstellt ?"));
        QFile::remove(Pfad);
        {
            TIniFile Datei(Pfad);
            TPlanungExport E(*Z);
            Konfigurieren(E);
            E.EigenlaborAbfragen(Datei, 3, 0, X("LABLEIK"), X(F.Nummer), X("Stift \"A\""),
                                                  X(F.Flag), F.Menge, 12.5, F.Typ, F.Abteilung, F.Sonder, 2);
        }
        TIniFile Datei(Pfad);
        EXPECT_EQ(Datei.ReadSection(X("LABLEIK")),
                  (QStringList{"ZA3", "Bz3", "Nr3", "Mg3", "EPr3", "FL3"}));
        EXPECT_EQ(Datei.ReadString(X("LABLEIK"), X("ZA3"), X("-")), QString());
        EXPECT_EQ(Datei.ReadString(X("LABLEIK"), X("Nr3"), {}), X(F.Nr));
        EXPECT_EQ(Datei.ReadString(X("LABLEIK"), X("Mg3"), {}), X(F.Mg));
        EXPECT_EQ(Datei.ReadString(X("LABLEIK"), X("EPr3"), {}), X("12,500000"));
        EXPECT_EQ(Datei.ReadString(X("LABLEIK"), X("FL3"), X("-")), X(F.FL));
        EXPECT_EQ(Uebergaben.size(), F.Uebergaben);
        if (F.Antwort) {
            const QString Wort = F.Sonder <= 1 ? X("Regelversorgung") : X("Therapieplan");
            EXPECT_EQ(MsgTexts(), QStringList{X("Wird die Laborleistung :\r[") + X(F.Nummer) + X("] Stift \"A\"\r(") +
                                              Wort + X(") im Eigenlabor erstellt ?")});
            ExpectBeep(TBeepKind::Plain);
        }
    }
}

// A plan handed over by DS-WIN goes back in DS-WIN's form even where this
// station has no DS-WIN installed: the hand-over names the practice system.
TEST_F(PlanungExportTest, APlanHandedOverByDsWinGoesBackInItsFormWithoutDsWinInstalled)
{
    DsWinVorhanden = false;
    Z->ModusDsWin = true;
    const QString Pfad = QDir(DataDir()).filePath(X("Planung/Eintrag.ini"));
    QFile::remove(Pfad);
    Uebergaben.clear();
    {
        TIniFile Datei(Pfad);
        TPlanungExport E(*Z);
        Konfigurieren(E);
        E.EigenlaborAbfragen(Datei, 1, 0, X("LABLEIK"), X("1022"), X("Gold"), X("N"), 1.5, 12.5, 1, 0, 0, 2);
    }
    Z->ModusDsWin = false;
    TIniFile Datei(Pfad);
    EXPECT_EQ(Datei.ReadString(X("LABLEIK"), X("Nr1"), {}), X("m1022"));
    EXPECT_EQ(Datei.ReadString(X("LABLEIK"), X("FL1"), {}), X("J"));
    EXPECT_EQ(Uebergaben.size(), 1);
}

// The material line goes to the laboratory import with the code it had
// before the question, and with its own number, department and price group.
TEST_F(PlanungExportTest, MaterialLinesAreHandedOverBeforeTheQuestion)
{
    DsWinVorhanden = true;
    Zeile("1022", "Kunststoff", 1, 4.5, 1, 0, 1, "A", 2);
    Zeile("0120", "Modell", 1, 10, 0, 0, 1, "A", 0);
    ExpectQuestion(X("Yes"), X("[1022] Kunststoff"));
    ExpectQuestion(X("No"), X("[0120] Modell"));
    Exportieren();
    EXPECT_EQ(Uebergaben, QStringList{X("1022|Kunststoff|A|4.5|1|1|2")});
    EXPECT_EQ(Wert("LABLEIK", "FL1"), X("N"));
    EXPECT_EQ(Wert("LABLEIK", "Nr1"), X("z1022"));
    EXPECT_EQ(Wert("LABLEIK", "FL2"), X("J"));
}

}  // namespace
