// The program's main road on the demonstration data: the host opens the plan
// screen on a fresh voucher, a patient and a level are chosen, a bridge and a
// crown are placed on the chart with the mouse, a material and two manual
// subsidy rows are added, the sums are run, a term is chosen, the plan is
// saved, the screen ends and the voucher is opened again.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/Preisspiegel.h"
#include "costing/Regelversorgung.h"
#include "lib/kalvorutil/controls/JXButtonBar.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/PlanDialoge.h"
#include "plan/TdlgImportWahl.h"
#include "plan/TfrmGzs.h"
#include "platform/engine/TTable.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/MsgScript.h"
#include "tests/support/Python.h"
#include "tests/support/QtPrint.h"
#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "documents/DruckAuswahl.h"
#include "documents/FormularAuswahl.h"
#include "costing/TfrmZaPos.h"
#include "lib/kalvorutil/data/PrinterList.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "patients/TdlgPatientDaten.h"
#include "patients/TdlgPatientSuchen.h"
#include "tests/programsupport/Ausgabe.h"
#include "tests/programsupport/PatientUebernehmen.h"
#include "platform/reports/PdfFilePrinter.h"
#include "tests/support/ToolRun.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTabWidget>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <tuple>
#include <typeinfo>


namespace {

// The host with the real start of a voucher.
class MainRoadHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    void OpenHandoverBooking() override { TfrmMain::OpenHandoverBooking(); }
};

// The practice positions window as the run opens it: notes its caption and
// answers OK.
class PraxisFenster : public TZaPosDialog {
public:
    explicit PraxisFenster(QStringList& L) : Log(L) {}
    QString Caption() const override { return Text; }
    void SetCaption(const QString& T) override { Text = T; }
    void DruckenVerbergen() override { Drucken = false; }
    int ShowModal() override
    {
        Log << Text;
        return mrOk;
    }
    QStringList& Log;
    QString Text = QStringLiteral("Abrechnungspositionen");
    bool Drucken = true;
};

// The rows of an open data set as "field:field:…", in its order.
QStringList Spalten(TDataSet& T, const QStringList& Felder)
{
    QStringList L;
    for (T.First(); !T.Eof(); T.Next()) {
        QStringList Z;
        for (const QString& Feld : Felder)
            Z << T.FieldByName(Feld).AsString();
        L << Z.join(QLatin1Char(':'));
    }
    return L;
}

// The same for a table of the data folder, in its primary order or the one given.
QStringList Spalten(const char* Tabelle, const QStringList& Felder, const QString& Ordnung = {})
{
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QLatin1String(Tabelle));
    if (!Ordnung.isEmpty())
        T.SetIndexFieldNames(Ordnung);
    T.Open();
    return Spalten(T, Felder);
}

QString Text(const TDataSet& T, const char* Feld) { return T.FieldByName(QLatin1String(Feld)).AsString(); }
double Wert(const TDataSet& T, const char* Feld) { return T.FieldByName(QLatin1String(Feld)).AsFloat(); }

// The rows of the booking (the key field first in Felder), without its number.
QStringList Zeilen(const char* Tabelle, const QStringList& Felder, int Buchung)
{
    QStringList L;
    for (const QString& Z : Spalten(Tabelle, Felder))
        if (Z.section(QLatin1Char(':'), 0, 0).toInt() == Buchung)
            L << Z.section(QLatin1Char(':'), 1);
    return L;
}

// The fixed-allowance rows of the vouchers as "Referenz:PlanungNr:RVNummer:
// Menge:Manuell"; the rows an open plan's working copy keeps aside under the
// negated reference are the copy's, not the voucher's.
QStringList BelegZuschuesse()
{
    return Spalten("GZSRVPOS.DB", {"Referenz", "PlanungNr", "RVNummer", "Menge", "Manuell"})
        .filter(QRegularExpression(QStringLiteral("^[^-]")));
}

// A snapshot of what the end of the screen must leave alone: each voucher
// and the plan its booking holds. The booking's number is left out: a save
// leaves the screen on a working copy, which the end drops.
QStringList Gespeichert()
{
    QStringList L;
    TTable B;
    B.SetDatabaseName(QStringLiteral("Daruze"));
    B.SetTableName(QStringLiteral("BELEG.DB"));
    B.Open();
    for (B.First(); !B.Eof(); B.Next()) {
        L << B.FieldByName(QStringLiteral("Referenz")).AsString() + QLatin1Char(':') +
                 B.FieldByName(QStringLiteral("NichtGespeichert")).AsString() + QLatin1Char(':') +
                 B.FieldByName(QStringLiteral("Patient")).AsString();
        const int Buchung = B.FieldByName(QStringLiteral("ZS_Referenz")).AsInteger();
        L << Zeilen("BUCHUNG.DB", {"Buchungs-Nr", "PatientenName", "PlanungNr"}, Buchung);
        L << Zeilen("GZSPlanung.db", {"Buchung", "PlanungNr", "Zahn", "Jumbo"}, Buchung);
        L << Zeilen("GZSMaterial.db", {"BuchungsNr", "PlanungNr", "Nummer", "Menge"}, Buchung);
        L << Zeilen("BUCHZUS.DB", {"Buchungs-Nr", "PlanungNr"}, Buchung);
    }
    L << BelegZuschuesse();
    return L;
}

class MainRoadTest : public PlanSessionTest {
protected:
    MainRoadHost* H = nullptr;
    QStringList Fenster;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = EigenenHostStarten<MainRoadHost>();
        ASSERT_FALSE(HasFatalFailure());
        H->Calls.clear();
    }

    // A point of the chart picture on the crown of the tooth.
    static QPoint Mitte(TZahnschemaPhoto& C, int Zahn)
    {
        const QRect R = C.GetZahnRect(Zahn);
        for (int D = 0; D < R.height(); ++D)
            for (int Dy : {D, -D})
                if (C.GetZahnNo(R.center().x(), R.center().y() + Dy) == Zahn)
                    return {R.center().x(), R.center().y() + Dy};
        ADD_FAILURE() << "no point on tooth " << Zahn;
        return R.center();
    }

    static void Klicken(TfrmGzs& F, int Zahn)
    {
        QWidget* Bild = &F.ZahnSchemaPhoto->PictureControl();
        const QPoint P = Mitte(*F.ZahnSchemaPhoto, Zahn);
        QTest::mousePress(Bild, Qt::LeftButton, {}, P);
        QTest::mouseRelease(Bild, Qt::LeftButton, {}, P);
    }

    // Presses the button of the bar with the caption.
    static void Leiste(TJXButtonBar* Bar, const TLeiste& Zustand, const QString& Caption)
    {
        for (int I = 0; I < Zustand.Count(); ++I)
            if (Zustand.Knoepfe[size_t(I)].Caption == Caption) {
                QTest::mouseClick(Bar->GetBtn(quint16(I)), Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button " << Caption.toStdString();
    }

    // The screen as the host shows it, with the windows of the costing run
    // answered: the practice window notes its caption, a symbol with a
    // statutory and a private jumbo is answered with the jumbo in Jumbo.
    void Zeigen(TfrmGzs& F)
    {
        F.Sitzung->Dialoge.Registrieren(QStringLiteral("TfrmZaPos"),
                                        [this] { return std::make_unique<PraxisFenster>(Fenster); });
        JumboWahlUndAktivieren(F);
    }
    // The variant list answers with the jumbo in Jumbo; then the screen is
    // shown and activated as the host shows it.
    void JumboWahlUndAktivieren(TfrmGzs& F)
    {
        F.Sitzung->Dialoge.Registrieren(QStringLiteral("TdlgJumboAuswahl"), [this] {
            return std::make_unique<TSkriptDialog>(mrOk, [this] {
                EXPECT_TRUE(GzsDB->tblJumbo.Locate(QStringLiteral("Counter"), Jumbo, {})) << Jumbo;
            });
        });
        F.show();
        F.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&F));
        F.Aktivieren();
    }

    // The patient, typed; leaving the field takes it into the booking.
    static void PatientTippen(TfrmGzs& F)
    {
        F.edPatientenName->setFocus();
        QTest::keyClicks(F.edPatientenName, QStringLiteral("Maier, Petra"));
        QTest::keyClick(F.edPatientenName, Qt::Key_Tab);
        EXPECT_EQ(Text(F.Sitzung->tblBuchung, "PatientenName"), QStringLiteral("Maier, Petra"));
    }

    // A level, from the drop-down.
    static void EbeneWaehlen(TfrmGzs& F, const QString& Ebene)
    {
        F.cbPlanungNr->showPopup();
        const int Index = F.cbPlanungNr->findText(Ebene);
        ASSERT_GE(Index, 0) << Ebene.toStdString();
        F.cbPlanungNr->hidePopup();
        F.cbPlanungNr->setCurrentIndex(Index);
        emit F.cbPlanungNr->activated(Index);
    }

    // Crowns on 14, 16 and 21 and a pontic on 15: a bridge 14-16 and a
    // single crown, placed by press and release on the chart.
    void BrueckeUndKronePlatzieren(TfrmGzs& F)
    {
        TPlanSitzung& S = *F.Sitzung;
        Leiste(F.tbGruppePhoto, S.tbGruppePhoto, QStringLiteral("Kronen"));
        Jumbo = 101;
        Leiste(F.tbJumboPhoto, S.tbJumboPhoto, QStringLiteral("Metallkrone"));
        for (int Zahn : {14, 16, 21})
            Klicken(F, Zahn);
        Leiste(F.tbGruppePhoto, S.tbGruppePhoto, QStringLiteral("Zurück"));
        Leiste(F.tbGruppePhoto, S.tbGruppePhoto, QStringLiteral("Brückenglieder"));
        Jumbo = 201;
        Leiste(F.tbJumboPhoto, S.tbJumboPhoto, QStringLiteral("Brückenglied"));
        Klicken(F, 15);
        EXPECT_EQ(Spalten("GZSPlanung.db", {"Buchung", "PlanungNr", "Zahn", "Planung", "Jumbo"},
                          QStringLiteral("Buchung;PlanungNr;Zahn")).filter(QRegularExpression(QStringLiteral("^1:2:"))),
                  QStringList({"1:2:14:10:101", "1:2:15:20:201", "1:2:16:10:101", "1:2:21:10:101"}));
    }

    // The material row M002 2,4 g on level 2, as the material window writes it.
    static void MaterialAnhaengen(int Buchung)
    {
        Anhaengen(QStringLiteral("Daruze"), QStringLiteral("GZSMaterial.db"),
                  {{QStringLiteral("BuchungsNr"), Buchung}, {QStringLiteral("PlanungNr"), 2},
                   {QStringLiteral("Kostentraeger"), 0}, {QStringLiteral("Liste"), 5},
                   {QStringLiteral("Nummer"), QStringLiteral("M002")}, {QStringLiteral("Menge"), 2.4}});
    }

    // The transcript of the message layer: beeps and texts.
    static QStringList Transkript()
    {
        QStringList L;
        for (const MsgRequest& R : MsgLog())
            L << (R.Kind == MsgRequest::TKind::Beep ? QStringLiteral("Beep") : R.Text);
        return L;
    }

    int Jumbo = 0;
};

TEST_F(MainRoadTest, ACostedPlanFromTheChartToTheSavedVoucher)
{
    const QStringList Felder{QStringLiteral("Buchung"), QStringLiteral("Zahn"), QStringLiteral("Planung"),
                             QStringLiteral("Jumbo")};
    QStringList NachEnde;
    QStringList VorEnde;
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& S = *F.Sitzung;
        Zeigen(F);

        // The host's first open: a new voucher with the defaults of DPARAM.DB
        // and an empty booking on the default level.
        TTable& Beleg = H->tblBelege;
        EXPECT_TRUE(Beleg.FieldByName(QStringLiteral("NichtGespeichert")).AsBoolean());
        EXPECT_EQ(Wert(Beleg, "PatAnteil"), 60);
        EXPECT_EQ(Wert(Beleg, "Punktwert"), 1.0);
        EXPECT_EQ(Beleg.FieldByName(QStringLiteral("Laufzeit")).AsInteger(), 12);
        const int Referenz = Beleg.FieldByName(QStringLiteral("Referenz")).AsInteger();
        const int Buchung = S.GezeigteBuchung();
        EXPECT_EQ(Referenz, 1);
        EXPECT_EQ(Buchung, 1);
        EXPECT_EQ(S.AktuelleEbene(), 0);
        EXPECT_TRUE(Spalten("GZSPlanung.db", Felder).isEmpty());

        PatientTippen(F);
        // The level, from the drop-down: no findings, so nothing is asked.
        EbeneWaehlen(F, QStringLiteral("1.Therapieplan"));
        EXPECT_EQ(S.AktuelleEbene(), 2);
        BrueckeUndKronePlatzieren(F);
        EXPECT_TRUE(S.Anzeige.btnSumme.RoteSchrift);
        EXPECT_EQ(F.btnSumme->palette().color(QPalette::ButtonText), QColor(Qt::red));

        // A material as the material window writes it, and two subsidy rows
        // entered by hand.
        MaterialAnhaengen(Buchung);
        for (const char* Nummer : {"1.1", "2.1"})
            Anhaengen(QStringLiteral("Daruze"), QStringLiteral("GZSRVPOS.DB"),
                      {{QStringLiteral("Referenz"), Referenz}, {QStringLiteral("PlanungNr"), 0},
                       {QStringLiteral("RVNummer"), QLatin1String(Nummer)}, {QStringLiteral("Menge"), 1},
                       {QStringLiteral("Manuell"), true}});
        const QStringList Zuschuesse = Spalten("GZSRVPOS.DB", {"Referenz", "PlanungNr", "RVNummer", "Menge", "Manuell"});

        // The sums. The only window is the practice window of the level.
        F.btnSumme->click();
        EXPECT_EQ(Fenster, QStringList({"Abrechnungspositionen (1.Therapieplan)"}));
        EXPECT_EQ(S.Dialoge.Aufrufe.count(QStringLiteral("TfrmZaPos")), 1);

        // Laboratory positions from the statutory lines (KoTr 1) of jumbos
        // 101 and 201 in GZSJUMZEIL.DB:
        //   0010 Modell: 1231 (per jaw, at most 1 per jaw), upper jaw -> 1
        //   0012 Saegemodell: 1232 of 201 (per quadrant, at most 2) -> Q1 = 1;
        //        1252 of 101 needs the function mark 3 -> nothing
        //   0701 Verblockung je Spanne: 1234 of 201 (per span): 14-16 -> 1
        //   1022 Vollkrone Metall: 1013 (per tooth): 14, 16, 21 -> 3
        //   1025 Stiftaufbau gegossen: 1239 (per tooth, none of the groups
        //        it excludes planned) -> 3
        //   1102 Brueckenglied Metall: 1039 and 1235 of 201 (the second at
        //        most 1 per tooth) -> 1
        //   9330 Versandkosten: 1233 (per job, at most 1) -> 1
        //   9332 Desinfektion: 1236 adds 0.05, inside the +-0.1 threshold -> nothing
        //   1602 Keramikverblendung, 0052: function marks not set -> nothing
        //   M002 NEM-Legierung: the material row, 2,4 g
        EXPECT_EQ(Spalten(S.tblTPos, {"Liste", "Nummer", "KoTr", "Menge"}),
                  QStringList({"1:0010:0:1", "1:0012:0:1", "1:0701:0:1", "1:1022:0:3", "1:1025:0:3",
                               "1:1102:0:1", "1:9330:0:1", "5:M002:0:2,4"}));
        // Practice positions from ZAGZSJUMZEIL.DB, point value 1,00:
        //   19 Provisorium (19 points): 1187 of 101 per tooth, 1189 of 201 per
        //      quadrant; the quadrant line sets the row to its quadrant count 1 -> 19
        //   20a Metallische Vollkrone: 1005, per tooth, 3 x 148 = 444
        //   7b Planungsmodelle: 1183 of 201, per quadrant -> 1 x 19 = 19
        //   92 Brueckenglied: 1026 of 201 -> 1 x 60 = 60
        //   98a Abformung: 1182, per jaw -> OK 1 x 48 = 48
        //   89 Planung und Beratung: excluded next to statutory rows; M99 0.05
        //      inside the threshold
        EXPECT_EQ(Spalten(S.tblTZaPos, {"PlanungNr", "Nummer", "Menge", "Zaehne", "WertKasse"}),
                  QStringList({"2:19:1:18-11:19", "2:20a:3:14,16,21:444", "2:7b:1:18-11:19", "2:92:1:15:60",
                               "2:98a:1:OK:48"}));
        // The voucher lines at price group 0 of ARTIKEL.DB, Menge x Preis:
        //   9,80 + 14,60 + 18,40 + 3 x 98,50 = 295,50 + 3 x 52,30 = 156,90
        //   + 76,90 + 6,50 = 578,60 net services; M002 2,4 g x 1,35 = 3,24 material.
        EXPECT_EQ(Spalten(H->tblBTZeilen, {"LNummer", "Menge", "Preis", "GPreis"}),
                  QStringList({"0010:1:9,8:9,80", "0012:1:14,6:14,60", "0701:1:18,4:18,40", "1022:3:98,5:295,50",
                               "1025:3:52,3:156,90", "1102:1:76,9:76,90", "9330:1:6,5:6,50",
                               "M002:2,4:1,35:3,24"}));
        // The voucher totals with 19 % VAT:
        //   services RoundMoney(578,60 x 1,19 = 688,534) = 688,53
        //   material RoundMoney(3,24 x 1,19 = 3,8556) = 3,86
        //   total    RoundMoney(581,84 x 1,19 = 692,3896) = 692,39
        const TBelegBrutto Brutto = S.BelegSummenBerechnen();
        EXPECT_DOUBLE_EQ(Brutto.KasseBrutto, 688.53);
        EXPECT_DOUBLE_EQ(Brutto.PrivatBrutto, 0);
        EXPECT_DOUBLE_EQ(Brutto.MaterialBrutto, 3.86);
        EXPECT_DOUBLE_EQ(Brutto.GesamtBrutto, 692.39);
        // The sums record:
        //   PraxisGesamt = RoundMoney(19 + 444 + 19 + 60 + 48) = 590
        //   Festzuschuss = RoundMoney((1 x 196,00 + 1 x 480,00) x -2,0 x 0,01 x 60) = -811,20
        //   PatAnteil    = RoundMoney(692,39 + 590,00 - 811,20) = 471,19
        //   Gesamt       = 692,39 + 590,00 = 1282,39
        const TTempTable& Su = S.TtblSummen;
        const std::pair<const char*, double> Summen[] = {
            {"LaborKasse", 688.53},       {"LaborPrivat", 0},       {"LaborMat", 3.86},     {"LaborGesamt", 692.39},
            {"PraxisKasse", 590},         {"PraxisPrivat", 0},      {"PraxisMat", 0},       {"PraxisGesamt", 590},
            {"Festzuschuss", -811.20},    {"PatAnteil", 471.19},    {"LaborKassePrivat", 688.53},
            {"PraxisKassePrivat", 590},   {"Gesamt", 1282.39}};
        for (const auto& [Name, Betrag] : Summen)
            EXPECT_NEAR(Wert(Su, Name), Betrag, 1e-9) << Name;
        const std::pair<QLineEdit*, const char*> Kopf[] = {
            {F.edLeistung, "688,53"}, {F.edMaterial, "3,86"}, {F.edLabor, "692,39"},
            {F.edPraxis, "590,00"},   {F.edKasse, "-811,20"}, {F.edPatient, "471,19"}};
        for (const auto& [Edit, Erwartet] : Kopf)
            EXPECT_EQ(Edit->text(), QLatin1String(Erwartet)) << Edit->objectName().toStdString();
        // The instalment over 12 months at 5,0 % (GZSKREDIT.DB):
        //   q = 1 + 5,0 / 1200 = 1,0041667; q^12 = 1,0511619
        //   RoundMoney(471,19 x 1,0511619 x 0,0041667 / 0,0511619 = 40,3374) = 40,34
        EXPECT_EQ(S.RatenLaufzeit, 12);
        EXPECT_DOUBLE_EQ(S.RatenBetrag, 40.34);
        EXPECT_EQ(F.stRate->text(), QStringLiteral("mtl. 40,34"));
        EXPECT_EQ(Wert(S.tblBuchung, "ZaHonorar"), 590);
        EXPECT_FALSE(S.Anzeige.btnSumme.RoteSchrift);
        EXPECT_NE(F.btnSumme->palette().color(QPalette::ButtonText), QColor(Qt::red));
        const QString Ordner = QDir::current().filePath(QStringLiteral("plan_screens"));
        QDir().mkpath(Ordner);
        EXPECT_TRUE(F.grab().save(Ordner + QStringLiteral("/hauptweg.png")));

        // Another term: 24 months at 7,1 %, one run and no window.
        //   q = 1 + 7,1 / 1200 = 1,0059167; q^24 = 1,1520945
        //   RoundMoney(471,19 x 1,1520945 x 0,0059167 / 0,1520945 = 21,1178) = 21,12
        const int Laufzeit = F.luLaufzeit->findData(24);
        ASSERT_GE(Laufzeit, 0);
        F.luLaufzeit->setCurrentIndex(Laufzeit);
        emit F.luLaufzeit->activated(Laufzeit);
        EXPECT_EQ(Fenster.size(), 1);
        EXPECT_EQ(S.RatenLaufzeit, 24);
        EXPECT_DOUBLE_EQ(S.RatenBetrag, 21.12);
        EXPECT_EQ(F.stRate->text(), QStringLiteral("mtl. 21,12"));

        // Saving asks nothing and leaves the voucher on the booking.
        F.btnOk->click();
        // The plan stays open, so the voucher stays in edit; it is read as stored.
        EXPECT_EQ(Beleg.State(), dsEdit);
        TTable Stand;
        Stand.SetDatabaseName(QStringLiteral("Daruze"));
        Stand.SetTableName(QStringLiteral("BELEG.DB"));
        Stand.SetIndexFieldNames(QStringLiteral("Referenz;BelegSplit"));
        Stand.Open();
        ASSERT_TRUE(Stand.FindKey({Referenz, 0}));
        EXPECT_FALSE(Stand.FieldByName(QStringLiteral("NichtGespeichert")).AsBoolean());
        EXPECT_EQ(Text(Stand, "Patient"), QStringLiteral("Maier, Petra"));
        // The voucher names the stored plan; the screen goes on on its copy.
        const int Benannt = Stand.FieldByName(QStringLiteral("ZS_Referenz")).AsInteger();
        EXPECT_NE(Benannt, Buchung);
        EXPECT_TRUE(Spalten("BUCHUNG.DB", {"Buchungs-Nr"}).contains(QString::number(Benannt)));
        EXPECT_EQ(Stand.FieldByName(QStringLiteral("Laufzeit")).AsInteger(), 24);
        EXPECT_EQ(BelegZuschuesse(), Zuschuesse);
        EXPECT_TRUE(Spalten("GZSLegende.db", {"Buchung"}).filter(QRegularExpression(QStringLiteral("^1$"))).isEmpty());
        EXPECT_TRUE(Spalten("BUCHZUS.DB", {"Buchungs-Nr", "PlanungNr"}).contains(QStringLiteral("1:2")));

        // "&Ende": the screen closes; the host discards nothing saved.
        VorEnde = Gespeichert();
        F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
    EXPECT_EQ(H->PlanResult, mrCancel);
    EXPECT_TRUE(H->Calls.contains(QStringLiteral("SaveBooking(0)")));
    NachEnde = Gespeichert();
    EXPECT_EQ(NachEnde, VorEnde);
    // The working copy went with the end; the stored plan stays.
    EXPECT_EQ(Spalten("BUCHUNG.DB", {"Buchungs-Nr"}), QStringList({"2"}));
    // The whole transcript: the warning beep of each jumbo choice, nothing asked.
    EXPECT_EQ(Transkript(), QStringList({"Beep", "Beep"}));

    // The save stored the plan under the next booking number (the screen
    // went on under its own as a working copy, which the end dropped).
    // Opening the voucher again works on a copy under the number after it,
    // and the button gives the same sums.
    TfrmGzs& F = *frmGzs;
    TPlanSitzung& S = *F.Sitzung;
    H->tblBelegeTemp.Open();
    ASSERT_TRUE(H->tblBelegeTemp.Locate(QStringLiteral("Referenz"), 1, 0));
    ASSERT_TRUE(H->OpenVoucher(false));
    EXPECT_EQ(S.GezeigteBuchung(), 3);
    EXPECT_EQ(H->AlteBuchung, 2);
    EXPECT_EQ(S.AktuelleEbene(), 2);
    F.btnSumme->click();
    EXPECT_EQ(Fenster.size(), 2);
    // The level choice marks the stored plan; the window's caption names
    // the level only.
    EXPECT_TRUE(S.Anzeige.cbPlanungNr.Items.contains(QStringLiteral("1.Therapieplan *\t2")))
        << S.Anzeige.cbPlanungNr.Items.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Fenster.back(), QStringLiteral("Abrechnungspositionen (1.Therapieplan)"));
    EXPECT_NEAR(Wert(S.TtblSummen, "LaborGesamt"), 692.39, 1e-9);
    EXPECT_NEAR(Wert(S.TtblSummen, "PraxisGesamt"), 590, 1e-9);
    EXPECT_NEAR(Wert(S.TtblSummen, "Festzuschuss"), -811.20, 1e-9);
    EXPECT_NEAR(Wert(S.TtblSummen, "PatAnteil"), 471.19, 1e-9);
    EXPECT_DOUBLE_EQ(S.RatenBetrag, 21.12);
}

// "Starten" of the form choice with the HKP ticked runs the sums, the
// standard care and both tooth crosses before the printer dialog shows; a
// user waited seconds there. Timed on the screen with its real costing run,
// the printer dialog answered with Cancel.
// The price mirror opened before the sums were run showed 0,00 while "QK"
// then gave the plan its sums; it stayed on top of every later dialog and
// covered their buttons; minimising it minimised the program. Its row now
// follows the plan's sums, it is an owned window of the plan screen like
// every other, and it is minimised alone.
TEST_F(MainRoadTest, ThePriceMirrorFollowsTheSumsAndIsAnOwnedWindowOfItsOwn)
{
    Settings.MehrLaborModus = true;   // the mirror compares laboratories
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        Zeigen(F);
        PatientTippen(F);
        EbeneWaehlen(F, QStringLiteral("1.Therapieplan"));
        BrueckeUndKronePlatzieren(F);
        ASSERT_TRUE(F.btnPreisspiegel->isVisible());
        QTest::mouseClick(F.btnPreisspiegel, Qt::LeftButton);
        ASSERT_NE(frmPreisspiegel, nullptr);
        TfrmPreisspiegel& Spiegel = *frmPreisspiegel;
        TTempTable& Zeilen = Spiegel.tPrSp1;
        ASSERT_EQ(Zeilen.RecordCount(), 1);

        // The main road's plan without its material: services 578,60 net,
        // RoundMoney(578,60 x 1,19 = 688,534) = 688,53; the practice 590,00.
        QTest::mouseClick(F.btnSumme, Qt::LeftButton);
        ASSERT_EQ(Zeilen.RecordCount(), 1);
        Zeilen.First();
        const std::pair<const char*, QLineEdit*> Spalten[] = {
            {"Leistung", F.edLeistung}, {"Labor", F.edLabor}, {"Praxis", F.edPraxis}, {"Patient", F.edPatient}};
        for (const auto& [Feld, Edit] : Spalten)
            EXPECT_EQ(Zeilen.FieldByName(QLatin1String(Feld)).DisplayText(), Edit->text()) << Feld;
        EXPECT_EQ(Zeilen.FieldByName(QStringLiteral("Labor")).DisplayText(), QStringLiteral("688,53"));
        EXPECT_EQ(Zeilen.FieldByName(QStringLiteral("Praxis")).DisplayText(), QStringLiteral("590,00"));

        EXPECT_FALSE(Spiegel.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(Spiegel.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_EQ(Spiegel.parentWidget(), &F);
        Spiegel.showMinimized();
        QTest::qWait(20);
        EXPECT_TRUE(Spiegel.isMinimized());
        EXPECT_FALSE(F.isMinimized());
        EXPECT_TRUE(F.isVisible());

        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
        F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

TEST_F(MainRoadTest, StartingTheHkpReachesThePrinterDialogWithinFiveSeconds)
{
    CreatePrintObjects();
    qint64 BisDialog = -1;
    QElapsedTimer Uhr;
    DruckerDialogAusfuehren = [&](TQVPrinterDialog&) {
        BisDialog = Uhr.elapsed();
        return false;
    };
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& S = *F.Sitzung;
        Zeigen(F);
        PatientTippen(F);
        EbeneWaehlen(F, QStringLiteral("1.Therapieplan"));
        BrueckeUndKronePlatzieren(F);
        // The standard care: crowns on 14, 16 and 21 and a pontic on 15.
        for (const auto& [Zahn, Planung, Jumbo] : {std::tuple{14, 10, 101}, {15, 20, 201}, {16, 10, 101}, {21, 10, 101}})
            Anhaengen(QStringLiteral("Daruze"), QStringLiteral("GZSPlanung.db"),
                      {{QStringLiteral("Buchung"), S.GezeigteBuchung()}, {QStringLiteral("PlanungNr"), 1},
                       {QStringLiteral("Zahn"), Zahn}, {QStringLiteral("ZahnIndex"), 1},
                       {QStringLiteral("Planung"), Planung}, {QStringLiteral("Jumbo"), Jumbo},
                       {QStringLiteral("KoTr"), 1}, {QStringLiteral("KoTrPraxis"), 1}, {QStringLiteral("Anzahl"), 1}});
        S.tblPlanung.Refresh();
        F.btnSumme->click();

        TdlgFormularAuswahl D(S, &F);
        D.chbHKP->setChecked(true);
        Uhr.start();
        QTest::mouseClick(D.btnOK, Qt::LeftButton);
        F.btnOk->click();
        F.btnCancel->click();
    };
    H->ZeigeGZS();
    DruckerDialogAusfuehren = nullptr;
    FreePrintObjects();
    ASSERT_GE(BisDialog, 0) << "the printer dialog was not reached";
    EXPECT_LT(BisDialog, 5000);
}

TEST_F(MainRoadTest, TheShareAndPointValueCombosShowTheVoucherAndTakeAChoiceOrATypedValue)
{
    // The share combo shows only outside the fixed-allowance mode.
    SetParam(H->tblParam, "Festkosten", 0);
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& S = *F.Sitzung;
        F.show();
        F.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&F));
        F.Aktivieren();
        TTable& Beleg = H->tblBelege;
        auto Eintraege = [](QComboBox* C) {
            QStringList L;
            for (int I = 0; I < C->count(); ++I)
                L << C->itemText(I);
            return L;
        };
        EXPECT_EQ(Eintraege(F.cbKasse), QStringList({"50", "60", "65", "100"}));
        EXPECT_TRUE(F.cbKasse->isVisible());
        EXPECT_EQ(F.cbKasse->currentText(), QStringLiteral("60"));
        EXPECT_EQ(Eintraege(F.cbPraxis), QStringList({"1"}));
        EXPECT_EQ(F.cbPraxis->currentText(), QStringLiteral("1"));

        // A choice from the list goes into the voucher and the sums run: the
        // stale mark goes.
        S.Anzeige.btnSumme.RoteSchrift = true;
        const int Index = F.cbKasse->findText(QStringLiteral("65"));
        F.cbKasse->setCurrentIndex(Index);
        emit F.cbKasse->activated(Index);
        EXPECT_EQ(Wert(Beleg, "PatAnteil"), 65);
        EXPECT_FALSE(S.Anzeige.btnSumme.RoteSchrift);

        // The same value again changes nothing and runs nothing.
        S.Anzeige.btnSumme.RoteSchrift = true;
        emit F.cbKasse->activated(Index);
        EXPECT_TRUE(S.Anzeige.btnSumme.RoteSchrift);

        // A share typed in that the list lacks: asked, kept on Yes, and the
        // list grows.
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("neuen Kassenanteil"));
        QLineEdit* Eingabe = F.cbKasse->lineEdit();
        auto Leeren = [Eingabe] {
            QTest::keyClick(Eingabe, Qt::Key_End);
            while (!Eingabe->text().isEmpty())
                QTest::keyClick(Eingabe, Qt::Key_Backspace);
        };
        F.cbKasse->setFocus();
        Leeren();
        QTest::keyClicks(Eingabe, QStringLiteral("62,5"));
        QTest::keyClick(Eingabe, Qt::Key_Return);
        EXPECT_EQ(Wert(Beleg, "PatAnteil"), 62.5);
        EXPECT_FALSE(S.Anzeige.btnSumme.RoteSchrift);
        EXPECT_EQ(Spalten("KassAnt", {"Kassenzuschuss"}, QStringLiteral("Kassenzuschuss")),
                  QStringList({"50", "60", "62,5", "65", "100"}));
        EXPECT_EQ(Eintraege(F.cbKasse), QStringList({"50", "60", "62,5", "65", "100"}));

        // An empty share is refused and nothing runs. The voucher keeps its
        // share and the box shows it again: it used to store the empty share,
        // and every later run computed no subsidy.
        S.Anzeige.btnSumme.RoteSchrift = true;
        ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Der Kassenanteil sollte nicht nichts sein!"));
        F.cbKasse->setFocus();
        Leeren();
        QTest::keyClick(Eingabe, Qt::Key_Return);
        EXPECT_TRUE(S.Anzeige.btnSumme.RoteSchrift);
        EXPECT_FALSE(Beleg.FieldByName(QStringLiteral("PatAnteil")).IsNull());
        EXPECT_EQ(Wert(Beleg, "PatAnteil"), 62.5);
        EXPECT_EQ(F.cbKasse->currentText(), QStringLiteral("62,5"));

        // The point value: entering it selects the shown value, so typing
        // replaces it; a value the list lacks is taken, stored on Yes, and
        // the sums run.
        QLineEdit* Punktwert = F.cbPraxis->lineEdit();
        F.cbPraxis->setFocus(Qt::MouseFocusReason);
        QTest::qWait(20);
        EXPECT_EQ(Punktwert->selectedText(), QStringLiteral("1"));
        S.Anzeige.btnSumme.RoteSchrift = true;
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("neuen Punktwert"));
        QTest::keyClicks(F.cbPraxis, QStringLiteral("1,2"));
        QTest::keyClick(F.cbPraxis, Qt::Key_Return);
        EXPECT_EQ(Wert(Beleg, "Punktwert"), 1.2);
        EXPECT_FALSE(S.Anzeige.btnSumme.RoteSchrift);
        EXPECT_EQ(Eintraege(F.cbPraxis).size(), 2);
        EXPECT_EQ(F.cbPraxis->currentText(), Beleg.FieldByName(QStringLiteral("Punktwert")).AsString());

        // Text that is no number is refused: the voucher keeps its value and
        // the combo shows it again.
        F.cbPraxis->setFocus(Qt::MouseFocusReason);
        QTest::qWait(20);
        QTest::keyClicks(F.cbPraxis, QStringLiteral("abc"));
        QTest::keyClick(F.cbPraxis, Qt::Key_Return);
        EXPECT_EQ(Wert(Beleg, "Punktwert"), 1.2);
        EXPECT_EQ(F.cbPraxis->currentText(), Beleg.FieldByName(QStringLiteral("Punktwert")).AsString());

        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
        F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
}

// The fixed-allowance window as the declined take-over opens it: notes its
// caption and answers as the window's own close does.
class FestzuschussFenster : public TFKPosDialog {
public:
    explicit FestzuschussFenster(QStringList& L) : Log(L) {}
    void SetCaption(const QString& T) override { Text = T; }
    int ShowModal() override
    {
        Log << Text;
        return 2;
    }
    QStringList& Log;
    QString Text;
};

// The variants' start: the screen shown with the fixed-allowance window
// noted in Festzuschuesse, the patient typed, and "Fehlend" on 15 on the
// findings level the new booking starts on.
class MissingToothTest : public MainRoadTest {
protected:
    QStringList Festzuschuesse;

    void FehlenderZahn(TfrmGzs& F)
    {
        TPlanSitzung& S = *F.Sitzung;
        Zeigen(F);
        S.Dialoge.Registrieren(QStringLiteral("TfrmFKPos"),
                               [this] { return std::make_unique<FestzuschussFenster>(Festzuschuesse); });
        PatientTippen(F);
        ASSERT_EQ(S.AktuelleEbene(), 0);
        Leiste(F.tbBefund1, S.tbBefund1, QStringLiteral("Fehlend"));
        Klicken(F, 15);
        EXPECT_EQ(Spalten("GZSPlanung.db", {"Buchung", "PlanungNr", "Zahn", "Planung", "Export"}),
                  QStringList({"1:0:15:-2:f"}));
    }
};

// The subsidy rows of the voucher as the engine writes them.
QStringList Zuschusszeilen()
{
    return Spalten("GZSRVPOS.DB",
                   {"Referenz", "PlanungNr", "RVNummer", "Menge", "Zaehne", "MengeOK", "MengeUK", "Wahlpos", "Manuell"});
}

// The findings level first: tooth 15 is missing. Leaving it for a plan level
// runs the standard-care engine on the way, through level 1.
TEST_F(MissingToothTest, AMissingToothInTheFindingsGivesTheSubsidyRowsOfTheCosting)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& S = *F.Sitzung;
        const int Buchung = S.GezeigteBuchung();
        FehlenderZahn(F);

        // The take-over is declined: the rows only, then the fixed-allowance
        // window. The level combo follows the booking, which stands on level 1
        // while the engine runs, so the window names that level.
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Regelversorgung (für den aktuellen Befund) übernehmen ?"));
        EbeneWaehlen(F, QStringLiteral("1.Therapieplan"));
        EXPECT_EQ(S.AktuelleEbene(), 2);
        EXPECT_EQ(Festzuschuesse, QStringList({"Bitte die Festzuschüsse für die Regelversorgung überprüfen !"}));
        // One missing tooth between two present ones, 15 between 16 and 14,
        // is the single-gap bridge: "2.1" once with the text "15"; every
        // member in the visible area (15 and 14, not 16) adds a veneer "2.7".
        // Both classes count in the upper jaw. Nothing is placed on level 1.
        EXPECT_EQ(Zuschusszeilen(),
                  QStringList({"1:0:2.1:1:15:1:0:False:False", "1:0:2.7:2:15,14:2:0:False:False"}));
        EXPECT_EQ(Spalten("GZSPlanung.db", {"PlanungNr", "Zahn"}), QStringList({"0:15"}));

        // The plan itself, as on the main road, and the sums.
        BrueckeUndKronePlatzieren(F);
        MaterialAnhaengen(Buchung);
        F.btnSumme->click();
        EXPECT_EQ(Fenster, QStringList({"Abrechnungspositionen (1.Therapieplan)"}));
        // The laboratory and the practice are those of the main road (692,39
        // and 590,00); the subsidy now comes from the engine's rows at the
        // amounts of GZSRV.DB (2.1 480,00, 2.7 60,00) and the share of 60 %:
        //   Festzuschuss = RoundMoney((1 x 480,00 + 2 x 60,00) x -2,0 x 0,01 x 60) = -720,00
        //   PatAnteil    = RoundMoney(692,39 + 590,00 - 720,00) = 562,39
        const std::pair<const char*, double> Summen[] = {
            {"LaborGesamt", 692.39}, {"PraxisGesamt", 590}, {"Festzuschuss", -720}, {"PatAnteil", 562.39},
            {"Gesamt", 1282.39}};
        for (const auto& [Name, Betrag] : Summen)
            EXPECT_NEAR(Wert(S.TtblSummen, Name), Betrag, 1e-9) << Name;
        EXPECT_EQ(F.edKasse->text(), QStringLiteral("-720,00"));
        EXPECT_EQ(F.edPatient->text(), QStringLiteral("562,39"));
        // 12 months at 5,0 %: q^12 = 1,0511619
        //   RoundMoney(562,39 x 1,0511619 x 0,0041667 / 0,0511619 = 48,1448) = 48,14
        EXPECT_DOUBLE_EQ(S.RatenBetrag, 48.14);
        EXPECT_EQ(F.stRate->text(), QStringLiteral("mtl. 48,14"));
        // The hand-entered rows of the main road are not needed: the rows
        // stay the engine's.
        EXPECT_EQ(Zuschusszeilen(),
                  QStringList({"1:0:2.1:1:15:1:0:False:False", "1:0:2.7:2:15,14:2:0:False:False"}));

        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
        F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
    // A warning beep before the take-over question, one for each of the two
    // jumbo choices, and one before the question at the end.
    EXPECT_EQ(Transkript(), QStringList({"Beep", "Regelversorgung (für den aktuellen Befund) übernehmen ?", "Beep",
                                         "Beep", "Beep", "Sollen die Änderungen noch gespeichert werden ?"}));
}

// A take-over declined is not offered again for the same findings: after
// "&Speich." and a new open of the voucher, the standard care and the
// therapy plan chosen again ask nothing and open no allowance window.
TEST_F(MissingToothTest, ADeclinedTakeOverIsNotOfferedAgainAtTheNextOpen)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        FehlenderZahn(F);
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Regelversorgung (für den aktuellen Befund) übernehmen ?"));
        EbeneWaehlen(F, QStringLiteral("1.Therapieplan"));
        EXPECT_EQ(Festzuschuesse.size(), 1);
        F.btnOk->click();
        F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
    EXPECT_EQ(Transkript(), QStringList({"Beep", "Regelversorgung (für den aktuellen Befund) übernehmen ?"}));

    TfrmGzs& F = *frmGzs;
    TPlanSitzung& S = *F.Sitzung;
    H->tblBelegeTemp.Open();
    ASSERT_TRUE(H->tblBelegeTemp.Locate(QStringLiteral("Referenz"), 1, 0));
    ASSERT_TRUE(H->OpenVoucher(false));
    EbeneWaehlen(F, QStringLiteral("Regelversorgung"));
    EXPECT_EQ(S.AktuelleEbene(), 1);
    EbeneWaehlen(F, QStringLiteral("1.Therapieplan"));
    EXPECT_EQ(S.AktuelleEbene(), 2);
    EXPECT_EQ(Festzuschuesse.size(), 1);
    EXPECT_EQ(Transkript(), QStringList({"Beep", "Regelversorgung (für den aktuellen Befund) übernehmen ?"}));
}

// The same findings with the take-over: the engine places the standard care
// on level 1 through the catalogue's translations.
TEST_F(MissingToothTest, ATakenOverStandardCarePlacesTheLevelOneRecordsThroughTheTranslations)
{
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& S = *F.Sitzung;
        FehlenderZahn(F);

        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Regelversorgung (für den aktuellen Befund) übernehmen ?"));
        // "KM" has two translations and neither is the default: the real
        // choice list opens once for the upper jaw and is answered by a press
        // on its second row, the ceramic crown.
        QStringList Wahl;
        QTimer Antwort;
        Antwort.setInterval(10);
        QObject::connect(&Antwort, &QTimer::timeout, [&] {
            auto* D = dynamic_cast<TdlgImportWahl*>(QApplication::activeModalWidget());
            if (!D)
                return;
            Wahl << D->windowTitle() + QStringLiteral(" | ") + D->lblSymbol->text();
            TDBGrid& G = *D->DBGrid1;
            QTest::mousePress(G.viewport(), Qt::LeftButton, {}, G.visualRect(G.model()->index(1, 0)).center());
        });
        Antwort.start();
        EbeneWaehlen(F, QStringLiteral("1.Therapieplan"));
        Antwort.stop();
        EXPECT_EQ(S.AktuelleEbene(), 2);
        EXPECT_EQ(Wahl, QStringList({"Regelversorgungs-Auswahl für >KM< auf Zahn >14< | KM"}));
        EXPECT_TRUE(Festzuschuesse.isEmpty());
        // The rows as without the take-over; the bridge's codes become plan
        // records on level 1 (ByRV 1, first record of each tooth):
        //   16 "K":  the default row of "_K", jumbo 101, symbol 10
        //   15 "BM": the default row of "_BM", jumbo 211, symbol 21
        //   14 "KM": the row chosen, jumbo 122, whose symbol 12 exports "VK"
        EXPECT_EQ(Zuschusszeilen(),
                  QStringList({"1:0:2.1:1:15:1:0:False:False", "1:0:2.7:2:15,14:2:0:False:False"}));
        EXPECT_EQ(Spalten("GZSPlanung.db", {"PlanungNr", "Zahn", "ZahnIndex", "Planung", "Jumbo", "Export", "ByRV"},
                          QStringLiteral("Buchung;PlanungNr;Zahn;ZahnIndex")),
                  QStringList({"0:15:1:-2:2:f:", "1:14:1:12:122:VK:1", "1:15:1:21:211:BM:1",
                               "1:16:1:10:101:K:1"}));

        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
        F.btnCancel->click();
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();
    EXPECT_EQ(Transkript(), QStringList({"Beep", "Regelversorgung (für den aktuellen Befund) übernehmen ?", "Beep",
                                         "Sollen die Änderungen noch gespeichert werden ?"}));
}

// The standard care taken over from the findings, priced. Before, its
// records carried the cost bearers of a practice system's hand-over, 0
// when there was none, for which no catalogue holds a line: the level's
// "Leistung", "Material" and "Labor Ges." stayed 0,00. They carry the
// booking's own cost bearers as a record placed by hand does.
class TakenOverStandardCareTest : public MissingToothTest {
protected:
    void Kalkulieren()
    {
        H->WhilePlanScreenShows = [&] {
            TfrmGzs& F = *frmGzs;
            TPlanSitzung& S = *F.Sitzung;
            FehlenderZahn(F);
            ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Regelversorgung (für den aktuellen Befund) übernehmen ?"));
            // "KM" on 14: the ceramic crown, jumbo 122, as above.
            QTimer Antwort;
            Antwort.setInterval(10);
            QObject::connect(&Antwort, &QTimer::timeout, [&] {
                auto* D = dynamic_cast<TdlgImportWahl*>(QApplication::activeModalWidget());
                if (!D)
                    return;
                TDBGrid& G = *D->DBGrid1;
                QTest::mousePress(G.viewport(), Qt::LeftButton, {}, G.visualRect(G.model()->index(1, 0)).center());
            });
            Antwort.start();
            EbeneWaehlen(F, QStringLiteral("1.Therapieplan"));
            Antwort.stop();
            EbeneWaehlen(F, QStringLiteral("Regelversorgung"));
            ASSERT_EQ(S.AktuelleEbene(), 1);
            // The booking's statutory cost bearers (counter 1 in both catalogues).
            EXPECT_EQ(Spalten("GZSPlanung.db", {"PlanungNr", "Zahn", "Jumbo", "KoTr", "KoTrPraxis"},
                              QStringLiteral("Buchung;PlanungNr;Zahn;ZahnIndex"))
                          .filter(QRegularExpression(QStringLiteral("^1:"))),
                      QStringList({"1:14:122:1:1", "1:15:211:1:1", "1:16:101:1:1"}));
            QTest::mouseClick(F.btnSumme, Qt::LeftButton);
            // The laboratory lines the catalogue gives without conditions,
            // statutory lines (KoTr 1) of GZSJUMZEIL.DB at price group 0:
            //   0010 Modell: 1231 of 101, per jaw, upper jaw -> 1 x 9,80
            //   1022 Vollkrone Metall: 1013 of 101 (16), 1032 of 122 (14) -> 2 x 98,50 = 197,00
            //   1025 Stiftaufbau gegossen: 1239 of 101 (16), none of its
            //        excluding groups planned (groups 0 and 2 only) -> 1 x 52,30
            //   1102 Brückenglied Metall: 1043 of 211 (15) -> 1 x 76,90
            //   9330 Versandkosten: 1233 of 101, per job -> 1 x 6,50
            const QStringList Nummern{"0010", "1022", "1025", "1102", "9330"};
            QStringList Labor;
            for (const QString& Z : Spalten(H->tblBTZeilen, {"LNummer", "Menge", "Preis", "GPreis"}))
                if (Nummern.contains(Z.section(QLatin1Char(':'), 0, 0)))
                    Labor << Z;
            EXPECT_EQ(Labor, QStringList({"0010:1:9,8:9,80", "1022:2:98,5:197,00", "1025:1:52,3:52,30",
                                          "1102:1:76,9:76,90", "9330:1:6,5:6,50"}));
            EXPECT_GE(S.TtblSummen.FieldByName(QStringLiteral("LaborKasse")).AsFloat(), 342.5 * 1.19 - 0.01);
            EXPECT_NE(F.edLeistung->text(), QStringLiteral("0,00"));
            EXPECT_NE(F.edLabor->text(), QStringLiteral("0,00"));
            // Practice lines of ZAGZSJUMZEIL.DB, statutory (BEMA points at 1,00):
            //   20a Metallische Vollkrone: 1005 of 101 (16) -> 148
            //   20b Vollkrone mit Verblendung: 1020 of 122 (14) -> 158
            //   98a Abformung: 1182 of 101, per jaw -> OK 48
            QStringList Praxis;
            for (const QString& Z : Spalten(S.tblTZaPos, {"PlanungNr", "Nummer", "Menge", "Zaehne", "WertKasse"}))
                if (QStringList({"20a", "20b", "98a"}).contains(Z.section(QLatin1Char(':'), 1, 1)))
                    Praxis << Z;
            EXPECT_EQ(Praxis, QStringList({"1:20a:1:16:148", "1:20b:1:14:158", "1:98a:1:OK:48"}));

            ExpectQuestion(QStringLiteral("No"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
            F.btnCancel->click();
            H->PlanResult = F.result();
        };
        H->ZeigeGZS();
    }
};

TEST_F(TakenOverStandardCareTest, InThePracticeEditionIsPricedWithTheBookingsCostBearers)
{
    Kalkulieren();
}

class TakenOverStandardCareLabTest : public TakenOverStandardCareTest {
protected:
    Ausgabe Labor{"vashel"};
};

TEST_F(TakenOverStandardCareLabTest, InTheLaboratoryEditionIsPricedWithTheBookingsCostBearers)
{
    Kalkulieren();
}

}  // namespace

// The main road's plan as a practice system's hand-over: the user's OK
// writes the answer file, which the practice system reads with a strict
// ini reader.
TEST_F(MainRoadTest, TheHandedOverPlanIsAnsweredWithTheWholeFile)
{
    const QString Datei = QDir(DataDir()).filePath(QStringLiteral("Planung/Planung.exp"));
    QDir().mkpath(QFileInfo(Datei).path());
    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& S = *F.Sitzung;
        Zeigen(F);
        S.UebergabeAktiv = true;
        S.ModusDsWin = true;
        S.UebergabeExportDatei = Datei;
        PatientTippen(F);
        EbeneWaehlen(F, QStringLiteral("1.Therapieplan"));
        BrueckeUndKronePlatzieren(F);
        MaterialAnhaengen(S.GezeigteBuchung());
        const int Referenz = H->tblBelege.FieldByName(QStringLiteral("Referenz")).AsInteger();
        for (const char* Nummer : {"1.1", "2.1"})
            Anhaengen(QStringLiteral("Daruze"), QStringLiteral("GZSRVPOS.DB"),
                      {{QStringLiteral("Referenz"), Referenz}, {QStringLiteral("PlanungNr"), 0},
                       {QStringLiteral("RVNummer"), QLatin1String(Nummer)}, {QStringLiteral("Menge"), 1},
                       {QStringLiteral("Manuell"), true}});
        F.btnSumme->click();
        F.btnOk->click();
        EXPECT_FALSE(S.UebergabeLaeuft);
    };
    H->ZeigeGZS();
    const TStrictIni Antwort = ReadIniStrictly(Datei);
    EXPECT_EQ(Antwort.LoneLineEnds, 0);
    // The voucher's order number is the year and the first running number.
    // The cost-bearer kinds and the voucher's point value and share are the
    // defaults of a new voucher on the demonstration data. The plan is on
    // level 2 ("1.Therapieplan"), so the statutory plan of level 1 is empty.
    // Practice positions (cost-bearer kind 1, statutory) at point value 1,00:
    // 19 x 1 = 19,00; 148 x 3 = 444,00; 19,00; 60,00; 48,00; together 590,00.
    // Fixed allowances at a 60 % share, Menge x Festzuschuss x 2 x 0,01 x 60:
    // 1.1: 196,00 x 1,2 = 235,20; 2.1: 480,00 x 1,2 = 576,00; 811,20 in all.
    // Laboratory lines (all statutory, Sonder 0) at price group 0; the
    // material M002 is a material line of department 0: "m" before its
    // number, the quantity 2,4 in hundredths. Foreign laboratory ("FL") is
    // "J" for the demonstration's own-laboratory mark "N".
    // Costs with 19 % VAT: services 578,60 x 1,19 = 688,534 -> 688,53;
    // material 3,24 x 1,19 = 3,8556 -> 3,86; laboratory 692,39. Patient share
    // 692,39 + 590,00 - 811,20 = 471,19.
    const QStringList Erwartet = {
        "[BUCHUNG]", "Nummer=202600000001", "PlanungNr=2",
        "[PATIENT]", "Nummer=", "Name=Maier, Petra", "Arbeitsart=",
        "[KOTR]", "KoTrLabKasse=1", "KoTrLabPrivat=0", "KoTrZAKasse=1", "KoTrZAPrivat=0", "PW=1", "KA=60",
        "[PLANUNG]", "211=K", "141=K", "151=B", "161=K",
        "[ZALEIK]", "Anzahl=5",
        "Nr1=19", "Bz1=Provisorium", "Mg1=1", "ZA1=18-11", "SU1=19,00", "PUNKTE1=19,0000", "FAKTOR1=0,0000",
        "Nr2=20a", "Bz2=Metallische Vollkrone", "Mg2=3", "ZA2=14,16,21", "SU2=444,00", "PUNKTE2=148,0000",
        "FAKTOR2=0,0000",
        "Nr3=7b", "Bz3=Planungsmodelle", "Mg3=1", "ZA3=18-11", "SU3=19,00", "PUNKTE3=19,0000", "FAKTOR3=0,0000",
        "Nr4=92", "Bz4=Brückenglied", "Mg4=1", "ZA4=15", "SU4=60,00", "PUNKTE4=60,0000", "FAKTOR4=0,0000",
        "Nr5=98a", "Bz5=Abformung", "Mg5=1", "ZA5=OK", "SU5=48,00", "PUNKTE5=48,0000", "FAKTOR5=0,0000",
        "[ZALEIP]", "Anzahl=0",
        "[FESTZUSCHUSS]", "Anzahl=2",
        "Nr1=1.1", "Bz1=Erhaltungswürdiger Zahn, weitgehend zerstört", "Mg1=1", "SU1=235,20", "ZA1=",
        "Nr2=2.1", "Bz2=Zahnbegrenzte Lücke, ein Zahn", "Mg2=1", "SU2=576,00", "ZA2=",
        "[LABLEIA]", "Anzahl=0",
        "[LABMATA]", "Anzahl=0",
        "[LABLEIK]", "Anzahl=8",
        "ZA1=", "Bz1=Modell", "Nr1=0010", "Mg1=1", "EPr1=9,800000", "FL1=J",
        "ZA2=", "Bz2=Sägemodell", "Nr2=0012", "Mg2=1", "EPr2=14,600000", "FL2=J",
        "ZA3=", "Bz3=Verblockung je Spanne", "Nr3=0701", "Mg3=1", "EPr3=18,400000", "FL3=J",
        "ZA4=", "Bz4=Vollkrone Metall", "Nr4=1022", "Mg4=3", "EPr4=98,500000", "FL4=J",
        "ZA5=", "Bz5=Stiftaufbau gegossen", "Nr5=1025", "Mg5=3", "EPr5=52,300000", "FL5=J",
        "ZA6=", "Bz6=Brückenglied Metall", "Nr6=1102", "Mg6=1", "EPr6=76,900000", "FL6=J",
        "ZA7=", "Bz7=Versandkosten", "Nr7=9330", "Mg7=1", "EPr7=6,500000", "FL7=J",
        "ZA8=", "Bz8=NEM-Legierung (g)", "Nr8=mM002", "Mg8=240,000000", "EPr8=1,350000", "FL8=J",
        "[LABLEIP]", "Anzahl=0",
        "[LABMATK]", "Anzahl=0",
        "[LABMATP]", "Anzahl=0",
        "[KOSTEN]", "LabLeiK=688,53", "LabLeiP=0,00", "LabMatK=3,86", "LabMatP=0,00", "LabGes=692,39",
        "ZAK=590,00", "ZAP=0,00", "ZAGes=590,00", "KAGes=-811,20", "PatGes=471,19",
    };
    EXPECT_EQ(Antwort.Lines, Erwartet);
}

namespace {

// The main road on a machine with no printer installed: the printer list
// holds only the PDF-file printer, and the report engine is the real one.
class MainRoadNoPrinterTest : public MainRoadTest {
protected:
    void SetUp() override
    {
        MainRoadTest::SetUp();
        // The settings' printer names follow the printer list, as in the program.
        SetPrinterListProvider({});
        SetPrinterListSource([] { return WithPdfFilePrinter({}); });
        CreatePrintObjects();
        Settings.Vorschau[4] = false;
        Settings.Drucker[4] = 0;
        const QString Bericht = QStringLiteral("GZSHKP2005.RPT");
        QDir().mkpath(Settings.ProgramPath);
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORBEL_SOURCE_DIR "/data/reports/") + Bericht,
                                QDir(Settings.ProgramPath).filePath(Bericht)));
        SetPdfFileNameAsker([this](const QString& Vorschlag) {
            Vorschlaege << Vorschlag;
            return Pdf;
        });
    }
    void TearDown() override
    {
        SetPdfFileNameAsker({});
        FreePrintObjects();
        SetPrinterListSource({});
        MainRoadTest::TearDown();
    }

    static void Reiter(TfrmGzs& F, TPlanSeite Seite)
    {
        QTabBar* Leiste = F.PageControl1->tabBar();
        QTest::mouseClick(Leiste, Qt::LeftButton, {}, Leiste->tabRect(int(Seite)).center());
    }

    QString Pdf;
    QStringList Vorschlaege;
};

}  // namespace

// Patient from the patient list, a crown, the sums, the HKP printed through
// the PDF-file printer, save, end and open again: every step by the controls
// a user clicks. The HKP used to print without insurer and insurer number,
// since the demonstration patients had no number and the take-over dropped
// them silently; and it did not print at all without an installed printer.
TEST_F(MainRoadNoPrinterTest, APatientFromTheListACrownTheSumsAndTheHkpAsPdfWithTheInsurer)
{
    Pdf = Tree.Path(QStringLiteral("hkp.pdf"));
    Bediener B;
    // The patient sheet, its number button's pick list, "Maier" typed and
    // chosen, and the sheet's OK.
    PatientUebernehmen(B, QStringLiteral("Maier"));
    // The sums' practice positions: OK.
    B.Bei<TfrmZaPos>([](TfrmZaPos& D) { QTest::mouseClick(D.btnOK, Qt::LeftButton); });
    // "Drucken": the HKP forms, the HKP box, OK, and the PDF-file printer.
    B.Bei<TdlgDruckAuswahl>([](TdlgDruckAuswahl& D) { QTest::mouseClick(D.BitBtn11, Qt::LeftButton); });
    B.Bei<TdlgFormularAuswahl>([](TdlgFormularAuswahl& D) {
        D.chbHKP->setChecked(true);
        QTest::mouseClick(D.btnOK, Qt::LeftButton);
    });
    QStringList Drucker;
    B.Bei<TfrmDialog>([&Drucker](TfrmDialog& D) {
        for (int I = 0; I < D.cbxName->count(); ++I)
            Drucker << D.cbxName->itemText(I);
        D.cbxName->setCurrentIndex(D.cbxName->findText(PdfFilePrinterName()));
        QTest::mouseClick(D.btnOK, Qt::LeftButton);
    });
    B.Start();

    H->WhilePlanScreenShows = [&] {
        TfrmGzs& F = *frmGzs;
        TPlanSitzung& S = *F.Sitzung;
        JumboWahlUndAktivieren(F);

        Reiter(F, TPlanSeite::tshPatientenDaten);
        EXPECT_EQ(Text(S.tblBuchung, "Patienten-Nr"), QStringLiteral("1001"));
        EXPECT_EQ(Text(S.tblBuchung, "PatientenName"), QStringLiteral("Maier, Petra"));
        EXPECT_EQ(Text(H->tblBelege, "Kasse"), QStringLiteral("K100"));

        // The HKP needs the statutory plan: the crown goes onto it.
        EbeneWaehlen(F, QStringLiteral("Regelversorgung"));
        Leiste(F.tbGruppePhoto, S.tbGruppePhoto, QStringLiteral("Kronen"));
        Jumbo = 101;
        Leiste(F.tbJumboPhoto, S.tbJumboPhoto, QStringLiteral("Metallkrone"));
        Klicken(F, 21);
        QTest::mouseClick(F.btnSumme, Qt::LeftButton);
        EXPECT_FALSE(S.Anzeige.btnSumme.RoteSchrift);
        EXPECT_FALSE(F.edLabor->text().isEmpty());

        QTest::mouseClick(F.btnDrucken, Qt::LeftButton);
        EXPECT_TRUE(B.Offen().isEmpty()) << B.Offen().join(QLatin1Char(' ')).toStdString();

        QTest::mouseClick(F.btnOk, Qt::LeftButton);
        QTest::mouseClick(F.btnCancel, Qt::LeftButton);
        H->PlanResult = F.result();
    };
    H->ZeigeGZS();

    EXPECT_EQ(Drucker, QStringList{PdfFilePrinterName()});
    EXPECT_EQ(Vorschlaege, QStringList{QStringLiteral("GZSHKP2005.pdf")});
    const ToolResult Ausgabe = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
    ASSERT_EQ(Ausgabe.Code, 0) << Ausgabe.Out.toStdString();
    const QString& Inhalt = Ausgabe.Out;
    for (const char* Erwartet : {"Krankenkasse", "AOK Musterland", "Kassen-Nr.", "K100", "M100200300", "Maier", "Petra"})
        EXPECT_TRUE(Inhalt.contains(QString::fromUtf8(Erwartet))) << Erwartet << "\n" << Inhalt.toStdString();
    EXPECT_EQ(Transkript().filter(QStringLiteral("Drucker")), QStringList());

    // Opened again: the patient and the insurer are kept with the voucher.
    TfrmGzs& F = *frmGzs;
    TPlanSitzung& S = *F.Sitzung;
    H->tblBelegeTemp.Open();
    ASSERT_TRUE(H->tblBelegeTemp.Locate(QStringLiteral("Referenz"), 1, 0));
    ASSERT_TRUE(H->OpenVoucher(false));
    EXPECT_EQ(Text(S.tblBuchung, "Patienten-Nr"), QStringLiteral("1001"));
    EXPECT_EQ(Text(S.tblBuchung, "PatientenName"), QStringLiteral("Maier, Petra"));
    EXPECT_EQ(Text(H->tblBelege, "Kasse"), QStringLiteral("K100"));
    // The reopened voucher's working copy holds the crown.
    const QString Gezeigt = QString::number(S.GezeigteBuchung()) + QLatin1Char(':');
    EXPECT_EQ(Spalten("GZSPlanung.db", {"Buchung", "PlanungNr", "Zahn", "Jumbo"})
                  .filter(QRegularExpression(QLatin1Char('^') + Gezeigt)),
              QStringList(Gezeigt + QStringLiteral("1:21:101")));
}
