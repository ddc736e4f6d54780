// The 3D patient information and the 3D views window on a plan session over
// the demonstration data: the picture rows per printed level in print-list
// order, the empty selections, the folder's slogan, the window's print list,
// its stored default and what its close leaves behind.
#include "tests/documents/PatInfoFixture.h"

#include "documents/Ansicht3D.h"
#include "documents/PatInfo3D.h"
#include "documents/TfrmGzsAnsicht.h"
#include "lib/kalvorutil/chart/GZSAnsicht.h"
#include "tests/documents/LaborLogo.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using namespace patinfo_test;

class PatInfo3DTest : public PatientenInfoTest {
protected:
    TDruckliste3D Liste;
    TAnsicht3DOptionen Optionen;

    void Ansicht(const char* Name)
    {
        QImage Bild(8, 6, QImage::Format_RGB32);
        Bild.fill(QColor(10 * Liste.Anzahl(), 20, 30));
        ASSERT_TRUE(Liste.Hinzufuegen(S(Name), Bild));
    }

    // Text01 … of the picture row of a level, up to Anzahl.
    QStringList Bilderzeile(int Ebene)
    {
        TTable B;
        B.SetDatabaseName(S("Daruze"));
        B.SetTableName(S("GZSBILDER.DB"));
        B.SetIndexFieldNames(S("Buchung;PlanungNr"));
        B.Open();
        QStringList L;
        if (!B.FindKey({Buchung, Ebene}))
            return {S("fehlt")};
        const int n = B.FieldByName(S("Anzahl")).AsInteger();
        for (int i = 1; i <= 20; ++i) {
            const QString Text = B.FieldByName(QStringLiteral("Text%1").arg(i, 2, 10, QLatin1Char('0'))).AsString();
            const bool Bild = !B.FieldByName(QStringLiteral("Bild%1").arg(i, 2, 10, QLatin1Char('0'))).IsNull();
            if (i <= n)
                L << Text + (Bild ? S("") : S(" ohne Bild"));
            else if (!Text.isEmpty() || Bild)
                L << S("Rest ") + Text;
        }
        return L;
    }
};

TEST_F(PatInfo3DTest, LevelsOneAndTwoEachGetTheFindingsViewsAndTheirOwnInListOrder)
{
    for (const char* Name : {"Befund Frontansicht", "Regelversorgung Oberkiefer", "1.Therapieplan Unterkiefer",
                             "Befund rechte Seite Patient", "Regelversorgung linke Seite"})
        Ansicht(Name);
    TPatInfo3DDruck(*Z, Liste, Optionen).btnDruckenClick(TPatInfo3DDruck::Drucken);

    EXPECT_EQ(Bilderzeile(1), (QStringList{S("Befund Frontansicht"), S("Regelversorgung Oberkiefer"),
                                           S("Befund rechte Seite Patient"), S("Regelversorgung linke Seite")}));
    EXPECT_EQ(Bilderzeile(2), (QStringList{S("Befund Frontansicht"), S("1.Therapieplan Unterkiefer"),
                                           S("Befund rechte Seite Patient")}));
    ASSERT_EQ(Auftraege.size(), 2u);
    EXPECT_EQ(Auftraege[0].Bericht, S("PATINFO3D.RPT"));
    EXPECT_EQ(Auftraege[0].Selektion, S("{gzsBilder.Buchung}=%1 and {gzsBilder.PlanungNr}=1").arg(Buchung));
    EXPECT_EQ(Auftraege[1].Selektion, S("{gzsBilder.Buchung}=%1 and {gzsBilder.PlanungNr}=2").arg(Buchung));
    EXPECT_EQ(Auftraege[0].Kopien, 4);
    // Without "Mit Patientenanteil" no dialog, every amount 0, every variable listed.
    EXPECT_TRUE(Dialoge.empty());
    for (const char* Teil : {"\rK_Honorar := 0.00;", "\rPatient  := 0.00;", "\rKreditRate:= 0.00;",
                             "\rFestzuschuss  := 0.00;", "\rNeueReports := False;"})
        EXPECT_TRUE(Auftraege[0].Formel.contains(S(Teil))) << Teil;
    // The booking is back on its level, the printer and the hand-off as they were.
    Z->tblBuchung.Refresh();
    EXPECT_EQ(Z->AktuelleEbene(), 2);
    EXPECT_EQ(Settings.Drucker[4], 3);
    EXPECT_FALSE(Settings.HDBE);
    EXPECT_FALSE(SendeModus);
    ASSERT_TRUE(Z->DruckAnsichtBuchungen);
    EXPECT_TRUE(Z->DruckAnsichtBuchungen->contains(QString::number(Buchung)));
}

TEST_F(PatInfo3DTest, EmptySelectionsAreReportedAndPrintNothing)
{
    TPatInfo3DDruck(*Z, Liste, Optionen).btnDruckenClick(TPatInfo3DDruck::Drucken);
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(MsgTexts(), QStringList{S("Sie haben keine zu druckenden Ansichten ausgewählt !")});

    Ansicht("Befund Frontansicht");
    Ansicht("HKP-Befund Oberkiefer");
    ExpectQuestion(S("OK"), S("Sie haben keine zu druckenden Planungen ausgewählt !"));
    TPatInfo3DDruck(*Z, Liste, Optionen).btnDruckenClick(TPatInfo3DDruck::Drucken);
    EXPECT_TRUE(Auftraege.empty());
}

TEST_F(PatInfo3DTest, TheSloganIsAskedUntilItFitsAndTheSumsDialogFollowsThePatientShare)
{
    Ansicht("Regelversorgung Frontansicht");
    Optionen.MitPatAnteil = true;
    Optionen.LaborKalkulation = true;
    ImDialog = [](TdlgBelegSummen& D) { D.chbPraxisBeleg->setChecked(true); };
    ExpectQuestion(S("=") + QString(251, QLatin1Char('x')), S("Ihr Slogan"));
    ExpectQuestion(S("=Ihr \"neues\" Lächeln"), S("Ihr Slogan"));
    TPatInfo3DDruck(*Z, Liste, Optionen).btnDruckenClick(TPatInfo3DDruck::Mappe);
    ASSERT_EQ(Auftraege.size(), 2u);
    EXPECT_EQ(Auftraege[0].Bericht, S("PATINFODECKBLATT.RPT"));
    EXPECT_EQ(Auftraege[1].Bericht, S("PATINFO3D.RPT"));
    ASSERT_EQ(Dialoge.size(), 1u);
    EXPECT_EQ(Dialoge[0].Titel, S("Parameter für den Ausdruck der Patienten-Information (Regelversorgung)"));
    EXPECT_FALSE(Dialoge[0].GruppenSichtbar);
    // The amounts of the sums the run recalculated.
    EXPECT_TRUE(Auftraege[1].Formel.contains(S("\rPatient  := ") +
                                             FormelBetrag(Z->TtblSummen.FieldByName(S("PatAnteil")).AsFloat()) + S(";")));
    EXPECT_EQ(H->tblParam2.FieldByName(S("Slogan")).AsString(), S("Ihr \"neues\" Lächeln"));
    // The calculations follow; the practice one stays marked for the window.
    EXPECT_TRUE(Calls.contains(S("LaborKalkulationDrucken(4)")));
    EXPECT_TRUE(Calls.contains(S("PraxisKalkulationDrucken(4,1)")));
    EXPECT_TRUE(Optionen.PraxisMarkiert);
    EXPECT_FALSE(LaborkalkulationMitPatInfo);
}

// The second parameter table keeps 150 characters of the slogan: the real
// box takes no more, so what the user sees typed is what the cover sheet
// prints next time.
TEST_F(PatInfo3DTest, TheSloganBoxTakesNoMoreThanTheParameterTableKeeps)
{
    Ansicht("Regelversorgung Frontansicht");
    // Typed key by key, so plain letters only.
    const QString Satz = S("Gesunde Zaehne sind kein Zufall, sondern das Ergebnis guter Planung. ");
    const QString Getippt = (Satz + Satz + Satz).left(170);
    ASSERT_EQ(Getippt.size(), 170);
    QString Frage, Im_Feld;
    // The real box: no scripted answer for it, typed into as a user does.
    struct TAntwortenZurueck {
        ~TAntwortenZurueck() { SetMsgResponder(&TestResponder()); }
    } Zurueck;
    SetMsgResponder(nullptr);
    QTimer Takt;
    QObject::connect(&Takt, &QTimer::timeout, [&] {
        QWidget* Box = QApplication::activeModalWidget();
        auto* Feld = Box ? Box->findChild<QLineEdit*>(S("edInput")) : nullptr;
        if (!Feld)
            return;
        Takt.stop();
        for (QLabel* L : Box->findChildren<QLabel*>())
            Frage += L->text();
        Feld->selectAll();
        QTest::keyClicks(Feld, Getippt);
        Im_Feld = Feld->text();
        SetMsgResponder(&TestResponder());
        QTest::keyClick(Feld, Qt::Key_Return);
    });
    Takt.start(5);
    TPatInfo3DDruck(*Z, Liste, Optionen).btnDruckenClick(TPatInfo3DDruck::Mappe);
    Takt.stop();

    EXPECT_TRUE(Frage.contains(S("Ihr Slogan (max. 150 Zeichen):"))) << Frage.toStdString();
    EXPECT_EQ(Im_Feld, Getippt.left(150));
    EXPECT_EQ(H->tblParam2.FieldByName(S("Slogan")).AsString(), Getippt.left(150));
    ASSERT_FALSE(Auftraege.empty());
    EXPECT_EQ(Auftraege[0].Bericht, S("PATINFODECKBLATT.RPT"));
}

// The laboratory's logo needs the class setting and the laboratory's own
// logo, the practice's needs the setting and the header graphic; each goes
// into its own variable.
TEST_F(PatInfo3DTest, TheLogosFollowTheClassSettingTheLaboratorysLogoAndThePracticesHeader)
{
    Ansicht("Regelversorgung Frontansicht");
    const QString LaborNr = Z->tblBuchung.FieldByName(S("LaborNr")).AsString();
    const struct {
        bool KoFu, Logo, Kopf;
        const char *LogoLabor, *LogoPraxis;
    } Faelle[] = {{false, true, true, "False", "False"},
                  {true, true, false, "True", "False"},
                  {true, false, true, "False", "True"}};
    for (const auto& F : Faelle) {
        SCOPED_TRACE(testing::Message() << F.KoFu << F.Logo << F.Kopf);
        Settings.KoFu[4] = F.KoFu;
        LaborLogoSetzen(LaborNr, QImage(4, 4, QImage::Format_RGB32));
        if (!F.Logo) {
            TTable A;
            A.SetDatabaseName(S("Daruze"));
            A.SetTableName(S("ADRESSEN.DB"));
            A.SetIndexFieldNames(S("Typ;Nummer"));
            A.Open();
            ASSERT_TRUE(A.FindKey({19, LaborNr}));
            A.Edit();
            A.FieldByName(S("Logo")).Clear();
            A.Post();
        }
        if (!InBearbeitung(H->tblParam))
            H->tblParam.Edit();
        if (F.Kopf)
            H->tblParam.FieldByName(S("Kopf")).SetValue(QByteArray("BMkopf"));
        else
            H->tblParam.FieldByName(S("Kopf")).Clear();
        H->tblParam.Post();
        Auftraege.clear();
        TPatInfo3DDruck(*Z, Liste, Optionen).btnDruckenClick(TPatInfo3DDruck::Drucken);
        ASSERT_EQ(Auftraege.size(), 1u);
        EXPECT_TRUE(Auftraege[0].Formel.contains(S("\rLogoLabor := ") + S(F.LogoLabor) + S(";")))
            << Auftraege[0].Formel.toStdString();
        EXPECT_TRUE(Auftraege[0].Formel.contains(S("\rLogoPraxis := ") + S(F.LogoPraxis) + S(";")))
            << Auftraege[0].Formel.toStdString();
    }
}

// The language of the patient information is the sums dialog's choice, also
// when the patient share is not asked for and the dialog stays hidden.
TEST_F(PatInfo3DTest, ThePatientsLanguageIsPrintedWithAndWithoutThePatientShare)
{
    const std::optional<QStringList> Sprachen = Settings.PatientLanguages;
    const int Gewaehlt = Settings.PatientLanguage;
    const QString Praefix = Settings.PatientLanguagePrefix;
    const bool Aktiv = ChartActive;
    struct TZurueck {
        std::function<void()> F;
        ~TZurueck() { F(); }
    } Zurueck{[&] {
        Settings.PatientLanguages = Sprachen;
        Settings.PatientLanguage = Gewaehlt;
        Settings.PatientLanguagePrefix = Praefix;
        ChartActive = Aktiv;
    }};
    Settings.PatientLanguages = QStringList{S("Deutsch=0"), S("Englisch=0"), S("Polnisch=238")};
    Settings.PatientLanguage = 2;
    ChartActive = true;
    Ansicht("Regelversorgung Frontansicht");
    for (const bool MitPatAnteil : {false, true}) {
        SCOPED_TRACE(MitPatAnteil ? "with the patient share" : "without the patient share");
        Auftraege.clear();
        Dialoge.clear();
        Settings.PatientLanguagePrefix.clear();
        Optionen.MitPatAnteil = MitPatAnteil;
        TPatInfo3DDruck(*Z, Liste, Optionen).btnDruckenClick(TPatInfo3DDruck::Drucken);
        ASSERT_EQ(Auftraege.size(), 1u);
        EXPECT_TRUE(Auftraege[0].Formel.contains(S("\rSprache := \"Polnisch\";"))) << Auftraege[0].Formel.toStdString();
        EXPECT_EQ(Settings.PatientLanguagePrefix, S("L2"));
        EXPECT_EQ(Dialoge.size(), MitPatAnteil ? 1u : 0u);
    }
}

// ---------------------------------------------------------------------------
// The window

class AnsichtFensterTest : public PatInfo3DTest {
protected:
    std::unique_ptr<TfrmGzsAnsicht> Fenster()
    {
        auto F = std::make_unique<TfrmGzsAnsicht>(*Z);
        TAnsichtVorgaben V;
        V.BefundBuchung = V.PlanungBuchung = Buchung;
        V.BefundEbene = 0;
        V.PlanungEbene = 2;
        V.MitInfoText = true;
        F->Vorbereiten(V);
        return F;
    }
    void Waehlen(TfrmGzsAnsicht& F, bool Befund, int Art, bool Gesicht)
    {
        F.AnsichtWaehlen(Befund, Art);
        TGZSAnsicht* A = Befund ? F.AnsichtBefund : F.AnsichtPlanung;
        if (A->FaceMask != Gesicht)
            F.FaceClick(Befund);
    }
};

TEST_F(AnsichtFensterTest, FourteenViewsAtMostAndTheFaceOnlyOnFrontAndSides)
{
    auto F = Fenster();
    F->ErsteAktivierung();
    EXPECT_FALSE(F->btnDrucken->isEnabled());
    int n = 0;
    for (bool Befund : {true, false})
        for (int Art = 0; Art < 7 && n < 14; ++Art)
            for (bool Gesicht : {false, true}) {
                if (Gesicht && Art > 2)
                    continue;
                if (n == 14)
                    break;
                Waehlen(*F, Befund, Art, Gesicht);
                F->chbBefundDruckenClick(Befund, true);
                ++n;
            }
    EXPECT_EQ(F->Druckliste.Anzahl(), 14);
    EXPECT_TRUE(F->btnDrucken->isEnabled());
    // The fifteenth pops up again with the warning.
    Waehlen(*F, false, 6, false);
    ExpectQuestion(S("OK"), S("Es können maximal 14 Bilder angewählt werden !"));
    F->chbPlanungDrucken->setChecked(true);
    F->chbBefundDruckenClick(false, true);
    ExpectBeep(TBeepKind::Warning);
    EXPECT_FALSE(F->chbPlanungDrucken->isChecked());
    EXPECT_EQ(F->Druckliste.Anzahl(), 14);
    // The same view again adds nothing.
    Waehlen(*F, true, 0, false);
    F->chbBefundDruckenClick(true, true);
    EXPECT_EQ(F->Druckliste.Anzahl(), 14);
    EXPECT_EQ(F->Druckliste[0].Name, S("Befund Frontansicht"));
    EXPECT_EQ(F->Druckliste[1].Name, S("Befund Frontansicht Patient"));

    Waehlen(*F, true, 3, false);
    EXPECT_TRUE(F->sbBefundFace->isHidden());
    Waehlen(*F, true, 1, false);
    EXPECT_FALSE(F->sbBefundFace->isHidden());

    // Review picture of the window with both views.
    const QString Ordner = QDir::cleanPath(S(QUORBEL_FACTORY_DATA "/../../report-review"));
    QDir().mkpath(Ordner);
    F->resize(1100, 560);
    F->grab().save(Ordner + S("/3D-Ansichten.png"));
}

// The window as a user works it: a level picked in the plan list puts the
// booking on that level; "&Löschen" empties the print list only after Yes;
// F4 prints the list; Esc closes.
TEST_F(AnsichtFensterTest, TheLevelListTheClearButtonF4AndEscWorkTheWindow)
{
    // A plan record on the standard care, so the list offers two levels.
    Anhaengen(S("Daruze"), S("GZSPlanung.db"), {{S("Buchung"), Buchung}, {S("PlanungNr"), 1}, {S("Zahn"), 14}});
    auto F = Fenster();
    F->show();
    F->ErsteAktivierung();
    QComboBox* Ebenen = F->cbPlanungNr;
    const int Vorher = Ebenen->currentIndex();
    ASSERT_GT(Ebenen->count(), 1);
    const int Ziel = Vorher > 0 ? Vorher - 1 : Vorher + 1;
    Ebenen->setFocus();
    QTest::keyClick(Ebenen, Vorher > 0 ? Qt::Key_Up : Qt::Key_Down);
    ASSERT_EQ(Ebenen->currentIndex(), Ziel);
    Z->tblBuchung.Refresh();
    EXPECT_EQ(Z->AktuelleEbene(), Ebenen->itemData(Ziel).toInt());
    // Back to the level the views below are of.
    QTest::keyClick(Ebenen, Vorher > 0 ? Qt::Key_Down : Qt::Key_Up);
    Z->tblBuchung.Refresh();
    EXPECT_EQ(Z->AktuelleEbene(), Ebenen->itemData(Vorher).toInt());

    Waehlen(*F, true, 0, false);
    QTest::mouseClick(F->chbBefundDrucken, Qt::LeftButton, {}, QPoint(6, F->chbBefundDrucken->height() / 2));
    ASSERT_EQ(F->Druckliste.Anzahl(), 1);
    ExpectQuestion(S("No"), S("gesamte Druckauswahl"));
    QTest::mouseClick(F->btnAllesWeg, Qt::LeftButton);
    EXPECT_EQ(F->Druckliste.Anzahl(), 1);
    ExpectQuestion(S("Yes"), S("gesamte Druckauswahl"));
    QTest::mouseClick(F->btnAllesWeg, Qt::LeftButton);
    EXPECT_EQ(F->Druckliste.Anzahl(), 0);

    Waehlen(*F, false, 0, false);
    QTest::mouseClick(F->chbPlanungDrucken, Qt::LeftButton, {}, QPoint(6, F->chbPlanungDrucken->height() / 2));
    ASSERT_EQ(F->Druckliste.Anzahl(), 1);
    Auftraege.clear();
    QTest::keyClick(F->btnCancel, Qt::Key_F4);
    EXPECT_FALSE(Auftraege.empty());
    EXPECT_EQ(F->ModalResult(), mrNone);
    QTest::keyClick(F->btnCancel, Qt::Key_Escape);
    EXPECT_EQ(F->ModalResult(), mrCancel);
}

// Only views of the findings ticked: F4 says that no planning is chosen
// before it asks for a printer, and prints nothing. The printer used to be
// asked for first, for a print that could not come.
TEST_F(AnsichtFensterTest, FindingsViewsAloneAreRefusedBeforeThePrinterIsAskedFor)
{
    auto F = Fenster();
    F->show();
    F->ErsteAktivierung();
    Waehlen(*F, true, 0, false);
    QTest::mouseClick(F->chbBefundDrucken, Qt::LeftButton, {}, QPoint(6, F->chbBefundDrucken->height() / 2));
    ASSERT_EQ(F->Druckliste.Anzahl(), 1);
    int Gefragt = 0;
    DruckerDialogAusfuehren = [&](TQVPrinterDialog&) {
        ++Gefragt;
        EXPECT_EQ(MsgTexts(), QStringList()) << "the printer is asked for after the refusal";
        return true;
    };
    Auftraege.clear();
    ExpectQuestion(S("OK"), S("Sie haben keine zu druckenden Planungen ausgewählt !"));
    QTest::keyClick(F->btnCancel, Qt::Key_F4);
    EXPECT_EQ(TestResponder().Remaining(), QStringList());
    EXPECT_EQ(Gefragt, 0);
    EXPECT_TRUE(Auftraege.empty());
}

// The 3D patient information prints without the practice's header setting
// of the class and gives it back afterwards.
TEST_F(AnsichtFensterTest, TheThreeDInformationPrintsWithTheHeaderSettingOffAndGivesItBack)
{
    Settings.HDBE = true;
    auto F = Fenster();
    F->show();
    F->ErsteAktivierung();
    Waehlen(*F, false, 0, false);
    QTest::mouseClick(F->chbPlanungDrucken, Qt::LeftButton, {}, QPoint(6, F->chbPlanungDrucken->height() / 2));
    ASSERT_EQ(F->Druckliste.Anzahl(), 1);
    Auftraege.clear();
    QTest::keyClick(F->btnCancel, Qt::Key_F4);
    ASSERT_FALSE(Auftraege.empty());
    for (const Auftrag& A : Auftraege)
        EXPECT_FALSE(A.HDBE) << A.Bericht.toStdString();
    EXPECT_TRUE(Settings.HDBE);
}

TEST_F(AnsichtFensterTest, TheDefaultIsStoredOfferedAgainAndAVanishedLevelIsSkipped)
{
    {
        auto F = Fenster();
        F->ErsteAktivierung();
        Waehlen(*F, true, 0, true);
        F->chbBefundDruckenClick(true, true);
        Waehlen(*F, false, 4, false);
        F->chbBefundDruckenClick(false, true);
        ExpectQuestion(S("Yes"), S("sofern die entsprechende Planungsebene existiert?"));
        F->btnVorgabeClick();
        EXPECT_TRUE(F->VorgabeVorhanden());
    }
    const QString Ini = IniFileName(2);
    const QList<TVorgabe3D> V = Vorgabe3DLesen(Ini);
    ASSERT_EQ(V.size(), 2);
    EXPECT_EQ(V[0], (TVorgabe3D{0, 0, true}));
    EXPECT_EQ(V[1], (TVorgabe3D{1, 4, false}));
    // A level that vanished: position beyond the list.
    TIniFile(Ini).WriteInteger(S("Default3D"), S("Count"), 3);
    TIniFile(Ini).WriteInteger(S("Default3D"), S("P2"), 9);
    TIniFile(Ini).WriteInteger(S("Default3D"), S("A2"), 1);

    auto F = Fenster();
    ExpectQuestion(S("No"), S("schrittweise übernommen werden?"));
    F->ErsteAktivierung();
    EXPECT_EQ(F->Druckliste.Namen(), (QStringList{S("Befund Frontansicht Patient"), S("1.Therapieplan Unterkiefer")}));
}

// The standard-care test run takes both views without asking and closes the window.
TEST_F(AnsichtFensterTest, TheTestRunTakesBothViewsAndClosesTheWindow)
{
    Vorgabe3DSchreiben(IniFileName(2), {TVorgabe3D{0, 0, false}});
    TestRunActive = true;
    auto F = Fenster();
    bool Haengt = false;
    QTimer::singleShot(10000, F.get(), [&] {
        Haengt = true;
        F->SetModalResult(mrAbort);
    });
    F->ShowModal();
    TestRunActive = false;
    EXPECT_FALSE(Haengt);
    EXPECT_EQ(F->Druckliste.Namen(), (QStringList{S("Befund Frontansicht"), S("1.Therapieplan Frontansicht")}));
    ExpectNothingAsked();
}

// Opened and closed again, the window replaces the selection row the
// closing before wrote: the booking keeps one row, with the views chosen last.
TEST_F(AnsichtFensterTest, ASecondClosingReplacesTheSelectionRowOfTheFirst)
{
    const auto Zeilen = [&] {
        TTable B;
        B.SetDatabaseName(S("Daruze"));
        B.SetTableName(S("GZSBILDER.DB"));
        B.Open();
        QStringList Texte;
        for (B.First(); !B.Eof(); B.Next())
            if (B.FieldByName(S("Buchung")).AsInteger() == Buchung && B.FieldByName(S("PlanungNr")).AsInteger() == 100)
                Texte << B.FieldByName(S("OKfreiText")).AsString();
        return Texte;
    };
    QString Zuletzt;
    for (const int Art : {1, 2}) {
        SCOPED_TRACE(Art);
        auto F = Fenster();
        F->ErsteAktivierung();
        Waehlen(*F, false, Art, false);
        F->chbBefundDruckenClick(false, true);
        ASSERT_GT(F->Druckliste.Anzahl(), 0);
        Zuletzt = F->Druckliste[0].Name;
        F->Schliessen();
        EXPECT_EQ(Zeilen(), QStringList{Zuletzt});
    }
}

TEST_F(AnsichtFensterTest, ClosingWritesTheSelectionRowAndReturnsTheBookingToItsLevel)
{
    auto F = Fenster();
    F->ErsteAktivierung();
    Waehlen(*F, true, 1, false);
    F->chbBefundDruckenClick(true, true);
    Waehlen(*F, false, 2, false);
    F->chbBefundDruckenClick(false, true);
    EbeneSetzen(3);
    F->Schliessen();
    Z->tblBuchung.Refresh();
    EXPECT_EQ(Z->AktuelleEbene(), 2);

    TTable B;
    B.SetDatabaseName(S("Daruze"));
    B.SetTableName(S("GZSBILDER.DB"));
    B.SetIndexFieldNames(S("Buchung;PlanungNr"));
    B.Open();
    ASSERT_TRUE(B.FindKey({Buchung, 100}));
    EXPECT_EQ(B.FieldByName(S("OKfreiText")).AsString(), S("Befund rechte Seite"));
    EXPECT_EQ(B.FieldByName(S("UKfreiText")).AsString(), S("1.Therapieplan linke Seite"));
    EXPECT_FALSE(B.FieldByName(S("OKfreiBild")).IsNull());
    EXPECT_EQ(B.FieldByName(S("Anzahl")).AsInteger(), 0);
}

}  // namespace
