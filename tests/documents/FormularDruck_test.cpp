// The form choice and the forms beside the HKP on a plan session over the
// demonstration data: the reports the engine is asked for with their
// selections and copies, the printer dialogs of a run, the kinds a mailed
// form goes with, the practice rows of the fee agreements, and the purchase
// request and declaration of consent.
#include "tests/programsupport/PlanFixture.h"
#include "tests/programsupport/DruckFixture.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/FormularAuswahl.h"
#include "documents/FormularDruck.h"
#include "documents/Kalkulationsdruck.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "patients/TfrmMail.h"
#include "plan/PlanCursor.h"
#include "plan/PlanDialoge.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/support/MsgScript.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// One job the report engine ran, or one document the mail composer got.
struct Auftrag {
    QString Bericht, Selektion;
    int Kopien = 0;
    QString Drucker;
    bool Quer = false;
    int Art = -1;        // mailed documents only
    int Zeichensatz = -1;
    bool operator==(const Auftrag&) const = default;
};

std::ostream& operator<<(std::ostream& O, const Auftrag& A)
{
    return O << A.Bericht.toStdString() << " [" << A.Selektion.toStdString() << "] x" << A.Kopien << " "
             << A.Drucker.toStdString() << (A.Quer ? " quer" : "") << " Art " << A.Art;
}

class FormularDruckTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    RecordingSession* Z = nullptr;
    int Buchung = 0;
    RecordedEngine R;
    std::vector<Auftrag> Auftraege;
    // The printer dialogs shown (preset index and copies) and the answers.
    std::vector<std::pair<int, int>> Dialoge;
    std::vector<std::pair<int, int>> Antworten;  // index and copies; index -1 cancels

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        Z = &EigeneSitzungOeffnen<RecordingSession>(H);
        H->tblBelege.Append();
        H->tblBelege.FieldByName(S("Punktwert")).SetAsFloat(1.1);
        H->tblBelege.Post();
        Buchung = AppendBooking(S("Maier, Petra"), S("Krone"), 0, 2);
        // The standard care of the HKP: one record on level 1.
        PlanSaetzeEinfuegen(Buchung, {{1, 14, 10, 101, 1}});
        EbeneSetzen(2);

        Settings.ProgramPath = Tree.ProgramDir();
        QDir().mkpath(Tree.ProgramDir());
        AufzeichnendeDruckobjekte(R, [this] {
            Auftrag A;
            A.Bericht = QFileInfo(R.ReportName).fileName();
            A.Selektion = R.Selection.value_or(QString());
            A.Kopien = R.Copies;
            A.Drucker = R.PrinterName;
            A.Quer = R.Landscape;
            A.Zeichensatz = Settings.PatientLanguageCharset;
            Auftraege.push_back(A);
        });
        SetMailComposerHook([this](const TMailSendRequest& M) {
            Auftrag A;
            A.Bericht = QFileInfo(M.ReportFile).fileName();
            A.Selektion = M.SelectionFormula;
            A.Kopien = M.Copies;
            A.Quer = M.Landscape;
            A.Art = M.DocKind;
            A.Zeichensatz = Settings.PatientLanguageCharset;
            Auftraege.push_back(A);
            return true;
        });
        DruckerDialogAusfuehren = [this](TQVPrinterDialog& D) {
            Dialoge.emplace_back(D.Index(), D.Copies());
            const auto [Index, Kopien] = Antworten.empty() ? std::pair{D.Index(), D.Copies()} : Antworten.front();
            if (!Antworten.empty())
                Antworten.erase(Antworten.begin());
            if (Index < 0)
                return false;
            D.SetIndex(Index);
            D.SetCopies(Kopien);
            return true;
        };
        Settings.HDBE = Settings.HDST = Settings.HDSA = false;
        Settings.Vorschau[4] = false;
        Settings.Drucker[4] = 3;
        Settings.DruckAnzahl[4] = 2;
        Settings.PostAusPfad = Tree.Path(S("post"));
        QDir().mkpath(Settings.PostAusPfad);
        SendeModus = false;
    }

    void TearDown() override
    {
        DruckerDialogAusfuehren = nullptr;
        SetMailComposerHook({});
        SendeModus = false;
        FreePrintObjects();
        SetPrinterListSource({});
        PlanSessionTest::TearDown();
    }

    static TFormularHaken Haken(std::initializer_list<int> Indizes)
    {
        TFormularHaken H{};
        for (int I : Indizes)
            H[size_t(I)] = true;
        return H;
    }

    QString Sel() const { return S("{buchung.Buchungs-Nr}=") + QString::number(Buchung); }
    QString SelEbene(int Ebene) const
    {
        return S("({buchung.Buchungs-Nr}=%1) and ({buchung.PlanungNr}=%2)").arg(Buchung).arg(Ebene);
    }

    // A practice position of the costing's table.
    void Position(int Ebene, const char* Nummer, double Menge, double Punkte, int KoTr, int Liste, double Faktor,
                  int Kenner = 0, int Teleskop = 0)
    {
        TTempTable& T = Z->tblTZaPos;
        if (!T.Active())
            T.Open();
        T.Append();
        T.FieldByName(S("PlanungNr")).SetAsInteger(Ebene);
        T.FieldByName(S("Liste")).SetAsInteger(Liste);
        T.FieldByName(S("Nummer")).SetAsString(QLatin1String(Nummer));
        T.FieldByName(S("KoTr")).SetAsInteger(KoTr);
        T.FieldByName(S("Kenner")).SetAsInteger(Kenner);
        T.FieldByName(S("Teleskop")).SetAsInteger(Teleskop);
        T.FieldByName(S("Menge")).SetAsFloat(Menge);
        T.FieldByName(S("Punkte")).SetAsFloat(Punkte);
        T.FieldByName(S("Faktor")).SetAsFloat(Faktor);
        T.FieldByName(S("Sort")).SetAsInteger(KoTr == 2 ? 20 : 10);
        T.FieldByName(S(KoTr == 2 ? "WertPrivat" : "WertKasse")).SetAsFloat(Menge * Punkte);
        T.Post();
    }

    static QStringList Druckzeilen(const QStringList& Felder)
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSZAZEILEN.DB"));
        T.Open();
        QMap<int, QString> L;  // by line
        for (T.First(); !T.Eof(); T.Next()) {
            QStringList Z_;
            for (const QString& F : Felder)
                Z_ << T.FieldByName(F).AsString();
            L.insert(T.FieldByName(S("Zeile")).AsInteger(), Z_.join(QLatin1Char('|')));
        }
        return L.values();
    }
};

TEST_F(FormularDruckTest, TheDialogShowsItsBoxesWithTheHkpTickedAndFormThreeHidden)
{
    TdlgFormularAuswahl D(*Z);
    EXPECT_EQ(dlgFormularAuswahl, &D);
    EXPECT_EQ(D.windowTitle(), S("Formular-Auswahl"));
    EXPECT_EQ(D.Label1->text(), S("Welche Formulare möchten Sie drucken/senden ?"));
    EXPECT_EQ(D.btnOK->text(), S("&Starten"));
    QStringList Texte;
    for (QCheckBox* B : D.Boxen())
        Texte << B->text();
    EXPECT_EQ(Texte, (QStringList{S("HKP (Heil- und Kostenplan)"), S("PKV-Standard"),
                                  S("Vergütungsvereinbarung gemäß § 2 Abs. 1 und 2 GOZ"),
                                  S("Vergütungsvereinbarung gemäß § 2 Abs. 3 GOZ"),
                                  S("Übertragung von Geldleistungen nach § 53 SGB I"),
                                  S("Vereinb. Privatbehandlung gem. § 4 Abs. 5 BMV-Z u. § 7 Abs. 7 EKZV"),
                                  S("Begründungserklärung für das Überschreiten des Regelsatzes von 2,3")}));
    EXPECT_TRUE(D.chbHKP->isChecked());
    EXPECT_FALSE(D.chbFormular03->isVisibleTo(&D));
    EXPECT_EQ(D.Haken(), Haken({0}));
    EXPECT_EQ(TFormularDruck::Bericht(4), S("ZFormular04.rpt"));
}

// HKP and forms 1, 2 and 4: the HKP with its own printer dialog, the forms
// after one dialog of their own, each on the chosen printer and copies; by
// mail each form goes once with kind 33 and no dialog is shown.
TEST_F(FormularDruckTest, ARunOfHkpAndFormsOneTwoAndFour)
{
    Antworten = {{1, 2}, {0, 4}};
    Calls.clear();
    TFormularDruck(*Z).Drucken(Haken({0, 1, 2, 4}));
    EXPECT_EQ(Dialoge, (std::vector<std::pair<int, int>>{{2, 2}, {2, 2}}));
    const std::vector<Auftrag> Erwartet{
        {S("GZSHKP2005.RPT"), Sel(), 2, S("Tinte"), false, -1, 0},
        {S("ZFormular01.rpt"), Sel(), 4, S("Laser"), false, -1, 0},
        {S("ZFormular02.rpt"), SelEbene(2), 4, S("Laser"), false, -1, 0},
        {S("ZFormular04.rpt"), Sel(), 4, S("Laser"), false, -1, 0},
    };
    EXPECT_EQ(Auftraege, Erwartet);
    // The forms' printer stays chosen for class 4.
    EXPECT_EQ(Settings.Drucker[4], 1);
    // With the HKP ticked the forms reuse its sums.
    EXPECT_EQ(Calls.count(S("SummenBerechnen")), 2);  // the HKP's own two

    Auftraege.clear();
    Dialoge.clear();
    Calls.clear();
    SendeModus = true;
    TFormularDruck(*Z).Drucken(Haken({1, 2, 4}));
    EXPECT_TRUE(Dialoge.empty());
    EXPECT_EQ(Auftraege, (std::vector<Auftrag>{{S("ZFormular01.rpt"), Sel(), 1, QString(), false, 33, 0},
                                               {S("ZFormular02.rpt"), SelEbene(2), 1, QString(), false, 33, 0},
                                               {S("ZFormular04.rpt"), Sel(), 1, QString(), false, 33, 0}}));
    // Without the HKP each form recomputes the sums.
    EXPECT_EQ(Calls.count(S("SummenBerechnen")), 3);
}

TEST_F(FormularDruckTest, OnlyTheHkpShowsOnlyItsOwnPrinterDialog)
{
    TFormularDruck(*Z).Drucken(Haken({0}));
    EXPECT_EQ(Dialoge.size(), 1u);
    ASSERT_EQ(Auftraege.size(), 1u);
    EXPECT_EQ(Auftraege[0].Bericht, S("GZSHKP2005.RPT"));
}

// A cancelled dialog of the first form prints none of the forms and keeps
// the class's printer; the HKP before it has printed.
TEST_F(FormularDruckTest, CancellingTheFormsPrinterDialogPrintsNoForm)
{
    Antworten = {{1, 1}, {-1, 0}};
    EXPECT_FALSE(TFormularDruck(*Z).Drucken(Haken({0, 1, 4, 6})));
    EXPECT_EQ(Dialoge.size(), 2u);
    ASSERT_EQ(Auftraege.size(), 1u);
    EXPECT_EQ(Auftraege[0].Bericht, S("GZSHKP2005.RPT"));
    EXPECT_EQ(Settings.Drucker[4], 3);
}

// The HKP from the findings level leaves the booking on the standard care;
// form 2 prints the level the run started on.
TEST_F(FormularDruckTest, FormTwoAfterTheHkpFromTheFindingsPrintsTheStartLevel)
{
    EbeneSetzen(0);
    TFormularDruck(*Z).Drucken(Haken({0, 2}));
    ASSERT_EQ(Auftraege.size(), 2u);
    EXPECT_EQ(Auftraege[1].Bericht, S("ZFormular02.rpt"));
    EXPECT_EQ(Auftraege[1].Selektion, SelEbene(0));
    EXPECT_EQ(Z->AktuelleEbene(), 0);
    EXPECT_FALSE(InBearbeitung(Z->tblBuchung));
}

// The hidden box never starts its report, ticked or not; made visible and
// ticked it prints with the practice rows of the level.
TEST_F(FormularDruckTest, TheHiddenFormThreeOnlyPrintsOnceVisible)
{
    TdlgFormularAuswahl D(*Z);
    D.chbHKP->setChecked(false);
    D.chbFormular03->setChecked(true);
    D.btnOK->click();
    EXPECT_EQ(D.ModalResult(), int(mrOk));
    EXPECT_TRUE(Auftraege.empty());
    EXPECT_TRUE(Dialoge.empty());

    Position(2, "2210", 1, 100, 2, 0, 2.3);
    D.chbFormular03->setVisible(true);
    D.btnOK->click();
    ASSERT_EQ(Auftraege.size(), 1u);
    EXPECT_EQ(Auftraege[0].Bericht, S("ZFormular03.rpt"));
    EXPECT_EQ(Auftraege[0].Selektion, SelEbene(2));
    EXPECT_EQ(Druckzeilen({"Nummer", "Sort"}), QStringList{S("2210|20")});
}

// The rows of the fee agreement: the current level's positions with a
// quantity in the positions' order, Sort 20 only for cost bearer 2, lines
// from 1; the single price
// at the factor for a private list (telescope mark 2 excepted), else at the
// point value, material rows alike.
TEST_F(FormularDruckTest, ThePracticeRowsOfTheFormsMarkOnlyCostBearerTwo)
{
    Position(2, "2210", 1, 100, 2, 0, 2.3);       // private list: 230,00
    Position(2, "20a", 2, 148, 0, 1, 0);          // statutory: 148 x 1,10
    Position(2, "19", 0, 19, 2, 0, 2.3);          // no quantity: left out
    Position(3, "2200", 1, 90, 2, 0, 2.3);        // other level: left out
    Position(2, "2220", 1, 50, 2, 0, 3.5, 0, 2);  // private, telescope 2: point value
    Position(2, "M99", 2, 12.5, 0, 1, 0, 1);      // material: points x point value
    Position(2, "5000", 1, 10, 1, 0, 2.3);        // private list, cost bearer 1: no Sort
    TFormularDruck(*Z).PraxisZeilenFuellen();
    EXPECT_EQ(Druckzeilen({"RefNummer", "PlanungNr", "Zeile", "Nummer", "Sort", "Einzel"}),
              (QStringList{S("%1|2|1|2210|20|230").arg(Buchung), S("%1|2|2|2220|20|55").arg(Buchung),
                           S("%1|2|3|5000||23").arg(Buchung), S("%1|2|4|20a||162,8").arg(Buchung),
                           S("%1|2|5|M99||13,75").arg(Buchung)}));

    // A second fill replaces the booking's rows.
    TFormularDruck(*Z).PraxisZeilenFuellen();
    EXPECT_EQ(Druckzeilen({"Zeile"}).size(), 5);
}

// The purchase request prints both pages, the mailed one only the first,
// with kind 31; the declaration of consent kind 32 in landscape. Both run in
// the program's character set and leave the language's set as it was.
TEST_F(FormularDruckTest, PurchaseRequestAndDeclarationKeepTheLanguageCharacterSet)
{
    Settings.PatientLanguageCharset = 238;
    Z->AnkaufanfrageDrucken();
    EXPECT_EQ(Auftraege, (std::vector<Auftrag>{{S("Anfrage1.rpt"), QString(), 1, S("Etiketten"), false, -1, 0},
                                               {S("Anfrage2.rpt"), QString(), 1, S("Etiketten"), false, -1, 0}}));
    EXPECT_EQ(Settings.PatientLanguageCharset, 238);
    EXPECT_TRUE(Dialoge.empty());

    Auftraege.clear();
    Z->EinverstaendnisDrucken();
    EXPECT_EQ(Auftraege, (std::vector<Auftrag>{{S("EinvErkl.rpt"), QString(), 1, S("Etiketten"), true, -1, 0}}));
    EXPECT_EQ(Settings.PatientLanguageCharset, 238);

    Auftraege.clear();
    SendeModus = true;
    Z->AnkaufanfrageDrucken();
    Z->EinverstaendnisDrucken();
    EXPECT_EQ(Auftraege, (std::vector<Auftrag>{{S("Anfrage1.rpt"), QString(), 1, QString(), false, 31, 0},
                                               {S("EinvErkl.rpt"), QString(), 1, QString(), true, 32, 0}}));
    EXPECT_EQ(Settings.PatientLanguageCharset, 238);

    // A failing send leaves it as well.
    SetMailComposerHook([](const TMailSendRequest&) -> bool { throw Exception(S("Versand fehlgeschlagen")); });
    EXPECT_THROW(Z->AnkaufanfrageDrucken(), Exception);
    EXPECT_EQ(Settings.PatientLanguageCharset, 238);
}

// "Abbruch" in the composer ended send mode, and the run printed on: the
// purchase request's second page and the next forms went to the printer
// without its dialog.
TEST_F(FormularDruckTest, AComposerLeftWithoutSendingEndsTheRunAndNothingMoreIsPrintedOrMailed)
{
    int Gezeigt = 0;
    SetMailComposerHook([this, &Gezeigt](const TMailSendRequest& M) {
        ++Gezeigt;
        Auftrag A;
        A.Bericht = QFileInfo(M.ReportFile).fileName();
        A.Art = M.DocKind;
        A.Kopien = M.Copies;
        A.Selektion = M.SelectionFormula;
        A.Zeichensatz = Settings.PatientLanguageCharset;
        Auftraege.push_back(A);
        TfrmMail F;
        QTimer::singleShot(0, &F, [&F] { QTest::mouseClick(F.btnAbbruch, Qt::LeftButton); });
        return F.ZeigeMail(S("praxis@x.de"));
    });
    SendeModus = true;
    Z->AnkaufanfrageDrucken();
    EXPECT_EQ(Auftraege, (std::vector<Auftrag>{{S("Anfrage1.rpt"), QString(), 1, QString(), false, 31, 0}}));

    Auftraege.clear();
    SendeModus = true;
    TFormularDruck(*Z).Drucken(Haken({1, 2, 4}));
    EXPECT_EQ(Auftraege, (std::vector<Auftrag>{{S("ZFormular01.rpt"), Sel(), 1, QString(), false, 33, 0}}));
    EXPECT_TRUE(Dialoge.empty());
    EXPECT_EQ(Gezeigt, 2);

    // The next run sends again.
    Auftraege.clear();
    SendeModus = true;
    SetMailComposerHook([this](const TMailSendRequest& M) {
        Auftraege.push_back({QFileInfo(M.ReportFile).fileName(), M.SelectionFormula, M.Copies, QString(), false,
                             M.DocKind, Settings.PatientLanguageCharset});
        return true;
    });
    Z->EinverstaendnisDrucken();
    EXPECT_EQ(Auftraege.size(), 1u);
}

}  // namespace
