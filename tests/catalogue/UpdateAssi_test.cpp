// The release and statutory-change assistants driven through their buttons
// on a copy of the demonstration folder.
#include "catalogue/TdlgUpdateAssi1.h"
#include "catalogue/TdlgUpdateAssi2.h"
#include "core/CreateDB.h"
#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"
#include "platform/os/Exception.h"
#include "tests/catalogue/UpdateFixture.h"
#include "tests/programsupport/HostFixture.h"
#include "tests/support/MsgScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <functional>

namespace {
// Database name of the working data, as opposed to the factory folder that Werk() gives.
const QString Daruze = QStringLiteral("Daruze");

// Walks the assistant: forward with "&Weiter >" until the last page,
// recording the page names on the way.
QStringList Vorwaerts(TUpdateAssi& A, const std::function<void(const QString&)>& AufSeite = nullptr)
{
    QStringList Seiten{A.PageName()};
    for (int i = 0; i < 12 && A.btnWeiter->text() != QLatin1String("&Fertigstellen"); ++i) {
        if (AufSeite)
            AufSeite(A.PageName());
        // A page that stays closed ends the walk; the list returned is then too short and the
        // comparison in the test fails.
        if (!A.btnWeiter->isEnabled())
            break;
        A.btnWeiterClick();
        Seiten << A.PageName();
    }
    return Seiten;
}
}  // namespace

// Opens the statutory assistant with a chosen state of its two parts, with the jumbo window
// pointed at the factory folder.
class UpdateAssi2Test : public UpdateTest {
protected:
    // The two flags say which part is already done and are set before the window is shown. A
    // further call replaces the assistant, so a reference from an earlier call must not be used
    // afterwards.
    TdlgUpdateAssi2& Open(bool G0412, bool G0502)
    {
        Dlg = std::make_unique<TdlgUpdateAssi2>();
        Dlg->Gesetz0412 = G0412;
        Dlg->Gesetz0502 = G0502;
        // Gives the jumbo window its source and answers its question for exclusive access with
        // yes. Tests that need a refusal put their own function here after Open.
        Dlg->JumboFensterEinrichten = [this](TdlgGzsJumboUpdate& F) {
            F.NeuePfad = Werk();
            F.ExklusivPruefen = [] { return true; };
        };
        Dlg->show();
        return *Dlg;
    }
    void TearDown() override
    {
        Dlg.reset();
        UpdateTest::TearDown();
    }
    std::unique_ptr<TdlgUpdateAssi2> Dlg;
};

TEST_F(UpdateAssi2Test, PagesFollowThePartsAlreadyDone)
{
    struct Fall {
        bool G0412, G0502;
        QStringList Seiten;
    };
    // With Gesetz0412 done, "Punktwert", "FunAest" and "PatInfo" drop out; with Gesetz0502 done,
    // "Befund" and "ZaPos". With neither done, the pages of both parts are interleaved in a fixed
    // order.
    for (const Fall& C : {Fall{true, false, {"Willkommen", "Befund", "ZaPos", "Fertigstellen"}},
                          Fall{false, true, {"Willkommen", "Punktwert", "FunAest", "PatInfo", "Fertigstellen"}},
                          Fall{false, false,
                               {"Willkommen", "Punktwert", "Befund", "ZaPos", "FunAest", "PatInfo", "Fertigstellen"}}}) {
        SCOPED_TRACE(C.Seiten.join(QLatin1Char(',')).toStdString());
        TdlgUpdateAssi2& A = Open(C.G0412, C.G0502);
        ExpectBeep(TBeepKind::Warning);
        EXPECT_FALSE(A.btnWeiter->isEnabled());  // the backup box first
        EXPECT_FALSE(A.btnZurueck->isEnabled());
        A.cbSicherung->setChecked(true);
        // Mandatory pages are taken as done; optional ones refused by their box.
        A.PunktwertFertig = A.BefundFertig = true;
        const QStringList Hin = Vorwaerts(A, [&](const QString& Seite) {
            // Each optional page keeps "&Weiter >" off until its own refusal box is ticked. Pages
            // without an entry in this list pass through untouched.
            for (auto [Name, Box] : {std::pair{"ZaPos", A.cbZaPosNicht}, std::pair{"FunAest", A.cbFunAestNicht},
                                     std::pair{"PatInfo", A.cbPatInfoNicht}})
                if (Seite == QLatin1String(Name)) {
                    EXPECT_FALSE(A.btnWeiter->isEnabled());
                    Box->setChecked(true);
                }
        });
        EXPECT_EQ(Hin, C.Seiten);
        EXPECT_FALSE(A.btnAbbrechen->isEnabled());
        // Back: the same pages, the finish button reset on the way.
        QStringList Zurueck{A.PageName()};
        while (A.PageIndex() > 0) {
            A.btnZurueckClick();
            Zurueck.prepend(A.PageName());
        }
        EXPECT_EQ(Zurueck, C.Seiten);
        EXPECT_EQ(A.btnWeiter->text(), QStringLiteral("&Weiter >"));
        EXPECT_TRUE(A.btnAbbrechen->isEnabled());
    }
}

TEST_F(UpdateAssi2Test, CancelOnTheWelcomePageGivesThreeLaterTheQuestion)
{
    TdlgUpdateAssi2& A = Open(false, false);
    // On the welcome page nothing has begun yet: cancelling closes at once with mrAbort, without a
    // question. From the next page on the result is mrCancel, and only after a "Yes".
    A.btnAbbrechenClick();
    EXPECT_EQ(A.ModalResult(), mrAbort);
    ExpectNothingAsked();

    // Replaces the first assistant; A is no longer valid from here on.
    TdlgUpdateAssi2& B = Open(false, false);
    B.cbSicherung->setChecked(true);
    B.btnWeiterClick();
    ASSERT_EQ(B.PageName(), QStringLiteral("Punktwert"));
    EXPECT_FALSE(B.btnWeiter->isEnabled());  // mandatory
    const QString Frage = QStringLiteral(
        "Der Assistent führt gesetzlich zwingende Änderungen durch!\rEr wird beim nächsten Start von Orvanta erneut "
        "ausgeführt.\r\rSoll der Assistent jetzt wirklich abgebrochen werden?");
    // The "No" must leave the window open, so the same question can be put a second time and
    // answered with "Yes".
    ExpectQuestion(QStringLiteral("No"), Frage);
    B.btnAbbrechenClick();
    EXPECT_TRUE(B.isVisible());
    ExpectQuestion(QStringLiteral("Yes"), Frage);
    B.btnAbbrechenClick();
    EXPECT_FALSE(B.isVisible());
    EXPECT_EQ(B.ModalResult(), mrCancel);
    ExpectBeep(TBeepKind::Question);
}

TEST_F(UpdateAssi2Test, PointValueStepTwiceLeavesOnePraxisRow)
{
    // Two addresses with the same old value differ in Typ alone. The step sets Typ 6 to 0.7143 and
    // leaves Typ 1 at 0.9.
    Zeile(Daruze, QStringLiteral("ADRESSEN.DB"), {{"Typ", 6}, {"Nummer", 9901}, {"Name", "Kasse"}, {"PunktwertPraxis", 0.9}});
    Zeile(Daruze, QStringLiteral("ADRESSEN.DB"), {{"Typ", 1}, {"Nummer", 9902}, {"Name", "Kunde"}, {"PunktwertPraxis", 0.9}});
    TdlgUpdateAssi2& A = Open(false, false);
    A.cbSicherung->setChecked(true);
    A.btnWeiterClick();
    A.btnPunktwert->click();
    EXPECT_TRUE(A.PunktwertFertig);
    EXPECT_TRUE(A.btnWeiter->isEnabled());
    EXPECT_FALSE(A.btnPunktwert->isEnabled());
    // The button is off after the first run, so the second run is called directly. It must not add
    // another row to PRAXIS.DB.
    A.UpdateParameters();
    int Einheitlich = 0;
    for (const QString& R : GzsTest::Rows(Daruze, QStringLiteral("PRAXIS.DB"), QStringLiteral("Punktwert")))
        Einheitlich += qAbs(R.toDouble() - 0.7143) < 1e-9 || R == QStringLiteral("0,7143");
    EXPECT_EQ(Einheitlich, 1) << GzsTest::Rows(Daruze, QStringLiteral("PRAXIS.DB"), QStringLiteral("Punktwert")).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(Wert(Daruze, QStringLiteral("ADRESSEN.DB"), QStringLiteral("Nummer"), 9901, QStringLiteral("PunktwertPraxis")).toDouble(), 0.7143);
    EXPECT_EQ(Wert(Daruze, QStringLiteral("ADRESSEN.DB"), QStringLiteral("Nummer"), 9902, QStringLiteral("PunktwertPraxis")).toDouble(), 0.9);
    TTable P;
    P.SetDatabaseName(Daruze);
    P.SetTableName(QStringLiteral("DPARAM.DB"));
    P.Open();
    // The same step also switches on the fixed costs in DPARAM.DB and enters the new point value
    // there.
    EXPECT_TRUE(P.FieldByName(QStringLiteral("Festkosten")).AsBoolean());
    EXPECT_DOUBLE_EQ(P.FieldByName(QStringLiteral("PraxisPunktwert")).AsFloat(), 0.7143);
}

TEST_F(UpdateAssi2Test, OnlyLineKindsFiveAndSixChange)
{
    const QString Z = QStringLiteral("GZSJUMZEIL.DB");
    // One row for each kind from 0 to 7, with the kind in the last digit of Counter, so that each
    // row can be found again after its kind has changed.
    for (int Art = 0; Art <= 7; ++Art)
        Zeile(Daruze, Z, {{"Counter", 990000 + Art}, {"Jumbo", 1}, {"FunAest", Art}});
    TdlgUpdateAssi2& A = Open(false, false);
    A.UpdateLineKinds();
    // Indexed by the old kind: 5 becomes 4, 6 becomes 0, the others keep their value. The row with
    // Counter 990005 therefore ends with 4. The new values lie outside the changed ones, so a
    // changed row is not changed again.
    const int Erwartet[] = {0, 1, 2, 3, 4, 4, 0, 7};
    for (int Art = 0; Art <= 7; ++Art)
        EXPECT_EQ(Wert(Daruze, Z, QStringLiteral("Counter"), 990000 + Art, QStringLiteral("FunAest")).toInt(), Erwartet[Art])
            << Art;
    // Counts over the whole table, so the rows that were there before the test are covered as
    // well.
    EXPECT_EQ(Anzahl(Daruze, Z, QStringLiteral("FunAest"), 5), 0);
    EXPECT_EQ(Anzahl(Daruze, Z, QStringLiteral("FunAest"), 6), 0);
}

TEST_F(UpdateAssi2Test, FindingsStepReplacesGroupFifteenFromTheFactory)
{
    // A live findings symbol the factory does not have goes; the factory's come.
    Zeile(Daruze, QStringLiteral("GZSJUMSYM.DB"), {{"Counter", 8900}, {"Gruppe", 15}, {"Position", 99}, {"Beschreibung", "Alter Befund"}});
    Zeile(Daruze, QStringLiteral("GZSJUMBO.DB"), {{"Counter", 89000}, {"JumSym", 8900}});
    Zeile(Daruze, QStringLiteral("GZSJUMZEIL.DB"), {{"Counter", 890000}, {"Jumbo", 89000}});
    // Taken from the factory before the step. The same number afterwards, together with the
    // missing 8900, shows a replacement and not an addition.
    const int WerkBefunde = Anzahl(Werk(), QStringLiteral("GZSJUMSYM.DB"), QStringLiteral("Gruppe"), 15);
    // With Gesetz0412 done, "Befund" is the first page after the welcome page.
    TdlgUpdateAssi2& A = Open(true, false);
    A.cbSicherung->setChecked(true);
    A.btnWeiterClick();
    ASSERT_EQ(A.PageName(), QStringLiteral("Befund"));
    A.btnBefund->click();
    EXPECT_TRUE(A.BefundFertig);
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSJUMSYM.DB"), QStringLiteral("Gruppe"), 15), WerkBefunde);
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSJUMSYM.DB"), QStringLiteral("Counter"), 8900), 0);
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSJUMBO.DB"), QStringLiteral("Counter"), 89000), 0);
    EXPECT_EQ(Anzahl(Daruze, QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("Counter"), 890000), 0);
    ExpectNothingAsked();
}

// The optional steps run from their buttons: "Zahnarztpositionen jetzt
// aktualisieren" takes the factory's practice lines, "Positionen in Jumbos
// jetzt aktualisieren" the new line kinds; each opens "&Weiter >". Without
// exclusive access the practice lines stay and the page stays closed until
// the user chooses to do it later.
TEST_F(UpdateAssi2Test, TheOptionalStepsRunFromTheirButtonsAndARefusedAccessKeepsThePracticeLines)
{
    const QString Praxis = QStringLiteral("ZAGZSJUMZEIL.DB");
    // A practice line that the factory lacks. Its Counter tells whether the old lines were kept or
    // replaced.
    Zeile(Daruze, Praxis, {{"Counter", 990100}, {"Jumbo", 1}, {"Nummer", "ALT"}});
    Zeile(Daruze, QStringLiteral("GZSJUMZEIL.DB"), {{"Counter", 990101}, {"Jumbo", 1}, {"FunAest", 5}});
    const int WerkZeilen = Anzahl(Werk(), Praxis);
    // With no lines in the factory an emptied table would pass the count below.
    ASSERT_GT(WerkZeilen, 0);
    struct Fall {
        const char* Name;
        bool Zugriff;
    };
    for (const Fall& F : {Fall{"refused", false}, Fall{"granted", true}}) {
        SCOPED_TRACE(F.Name);
        TdlgUpdateAssi2& A = Open(true, false);
        // Takes the place of the function set in Open, which always grants access. It has to be in
        // place before the button is clicked.
        A.JumboFensterEinrichten = [this, Zugriff = F.Zugriff](TdlgGzsJumboUpdate& J) {
            J.NeuePfad = Werk();
            J.ExklusivPruefen = [Zugriff] { return Zugriff; };
        };
        A.cbSicherung->setChecked(true);
        A.btnWeiterClick();
        // Opens the mandatory page without running its step, which is not what is tested here.
        A.BefundFertig = true;
        A.btnWeiterClick();
        ASSERT_EQ(A.PageName(), QStringLiteral("ZaPos"));
        ASSERT_FALSE(A.btnWeiter->isEnabled());
        QTest::mouseClick(A.btnZaPos, Qt::LeftButton);
        EXPECT_EQ(A.ZaPosFertig, F.Zugriff);
        EXPECT_EQ(A.btnWeiter->isEnabled(), F.Zugriff);
        // The button goes off in both cases, after a refusal too. What then opens the page is the
        // box for doing it later.
        EXPECT_FALSE(A.btnZaPos->isEnabled());
        // After a refusal the old line is still there once; after the take-over it is gone and the
        // table has as many lines as the factory's.
        EXPECT_EQ(Anzahl(Daruze, Praxis, QStringLiteral("Counter"), 990100), F.Zugriff ? 0 : 1);
        if (F.Zugriff) {
            EXPECT_EQ(Anzahl(Daruze, Praxis), WerkZeilen);
        } else {
            A.cbZaPosNicht->setChecked(true);
            EXPECT_TRUE(A.btnWeiter->isEnabled());
        }
    }

    // The other half of the pages: with Gesetz0502 done, "FunAest" follows directly on
    // "Punktwert".
    TdlgUpdateAssi2& B = Open(false, true);
    B.cbSicherung->setChecked(true);
    B.btnWeiterClick();
    B.PunktwertFertig = true;
    B.btnWeiterClick();
    ASSERT_EQ(B.PageName(), QStringLiteral("FunAest"));
    QTest::mouseClick(B.btnFunAest, Qt::LeftButton);
    EXPECT_TRUE(B.FunAestFertig);
    EXPECT_TRUE(B.btnWeiter->isEnabled());
    // The line put in with kind 5 at the start of the test. The "ZaPos" runs above did not use it;
    // the button here turns 5 into 4.
    EXPECT_EQ(Wert(Daruze, QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("Counter"), 990101, QStringLiteral("FunAest")).toInt(), 4);
}

// A mandatory step that fails is shown; it does not count as done, its
// button stays off and "&Weiter >" with it, so only "Abbrechen" leaves.
TEST_F(UpdateAssi2Test, AFailedMandatoryStepKeepsThePageClosedForward)
{
    {
        // A connection of its own to the factory folder, limited to this block, so that it is gone
        // before the assistant works on the same folder. Deleting the table makes the findings
        // step fail.
        TDatabase W;
        W.SetDatabaseName(QStringLiteral("WerkOhneUebersetzung"));
        W.SetDirectory(Werk());
        W.Open();
        W.DeleteTable(QStringLiteral("GZSTRANSLATE.DB"));
    }
    TdlgUpdateAssi2& A = Open(true, false);
    A.cbSicherung->setChecked(true);
    A.btnWeiterClick();
    ASSERT_EQ(A.PageName(), QStringLiteral("Befund"));
    A.btnBefund->click();
    // One message and no more: the failure is shown a single time.
    EXPECT_EQ(MsgTexts().size(), 1);
    EXPECT_FALSE(A.BefundFertig);
    EXPECT_FALSE(A.btnBefund->isEnabled());
    EXPECT_FALSE(A.btnWeiter->isEnabled());
    // click() on a disabled button has no effect, so the page must still be the same.
    A.btnWeiter->click();
    EXPECT_EQ(A.PageName(), QStringLiteral("Befund"));
}

// The silent text import reports a failure all the same; the step stays open.
TEST_F(UpdateAssi2Test, FailingPatientTextImportIsShownAndStaysOpen)
{
    {
        // Here the missing table is the one with the support texts, which the patient page needs.
        TDatabase W;
        W.SetDatabaseName(QStringLiteral("WerkOhneTexte"));
        W.SetDirectory(Werk());
        W.Open();
        W.DeleteTable(QStringLiteral("GZSTEXTE.DB"));
    }
    TdlgUpdateAssi2& A = Open(false, true);
    A.cbSicherung->setChecked(true);
    A.btnWeiterClick();
    // Taken as done to get past the mandatory page; the optional page after it is refused by its
    // box.
    A.PunktwertFertig = true;
    A.btnWeiterClick();
    A.cbFunAestNicht->setChecked(true);
    A.btnWeiterClick();
    ASSERT_EQ(A.PageName(), QStringLiteral("PatInfo"));
    // The answer has to be laid ready before the click, since the message appears while click() is
    // still running.
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Fehler beim öffnen der Support-Texte !"));
    A.btnPatInfo->click();
    EXPECT_FALSE(A.PatInfoFertig);
    // Unlike the findings step, the button stays on after the failure and the step can be tried
    // again. "&Weiter >" stays off all the same.
    EXPECT_TRUE(A.btnPatInfo->isEnabled());
    EXPECT_FALSE(A.btnWeiter->isEnabled());
}

// ---------------------------------------------------------------- a new data folder

class NeuerOrdnerTest : public HostTest {};

TEST_F(NeuerOrdnerTest, FolderCreatedFromNothingCarriesBothKeysAndAsksNothing)
{
    // The folder exists but holds no table, which is what makes it a new data folder for
    // CreateMissingTables.
    const QString Ordner = Tree.Path(QStringLiteral("leer"));
    QDir().mkpath(Ordner);
    {
        TDatabase Db;
        Db.SetDatabaseName(QStringLiteral("Leer"));
        Db.SetDirectory(Ordner);
        Db.Open();
        // The return value lists the tables created, here at least one.
        EXPECT_FALSE(CreateMissingTables(Db).isEmpty());
    }
    // A newly created folder needs no change of the law made up for: both parts are entered as
    // done with "1".
    EXPECT_EQ(IniValue(Ordner + QStringLiteral("/_Version.ini"), QStringLiteral("ASSISTENT"), QStringLiteral("Gesetz0412")), QStringLiteral("1"));
    EXPECT_EQ(IniValue(Ordner + QStringLiteral("/_Version.ini"), QStringLiteral("ASSISTENT"), QStringLiteral("Gesetz0502")), QStringLiteral("1"));

    // The first start there shows no statutory assistant.
    RecordingHost& H = CreateHost();
    // The start reads the keys from this folder, so the path must be set before
    // RunUpdateAssistants.
    Settings.DatenPfad = Ordner;
    H.RunUpdateAssistants();
    EXPECT_FALSE(H.Calls.contains(QStringLiteral("UpdateAssi2"))) << H.Calls.join(QLatin1Char(',')).toStdString();

    // A folder that had tables keeps running the assistant when its keys are missing.
    QFile::remove(Ordner + QStringLiteral("/_Version.ini"));
    {
        TDatabase Db;
        Db.SetDatabaseName(QStringLiteral("Leer"));
        Db.SetDirectory(Ordner);
        Db.Open();
        // One table is taken away and the others stay, so the folder counts as one already in use.
        Db.DeleteTable(QStringLiteral("PRAXIS.DB"));
        EXPECT_EQ(CreateMissingTables(Db), QStringList{QStringLiteral("PRAXIS.DB")});
    }
    // Filling a gap must not write the keys. Otherwise an older folder with one missing table
    // would pass for new, and its statutory changes would never be offered.
    EXPECT_FALSE(QFileInfo::exists(Ordner + QStringLiteral("/_Version.ini")));
    // The host collects calls over both starts; emptied here, the list speaks for the second start
    // alone.
    H.Calls.clear();
    H.RunUpdateAssistants();
    EXPECT_TRUE(H.Calls.contains(QStringLiteral("UpdateAssi2")));
}

// ---------------------------------------------------------------- release assistant

namespace {
// The driven article interchange dialog as the assistant sees it.
class ImportDouble : public TArtikelImportLauf {
public:
    // Log and Kaputt belong to the test. The double holds pointers to them, so the entries outlast
    // it and a test can change which files fail while the assistant is open.
    QStringList* Log;
    QSet<QString>* Kaputt;
    // Path of the file opened last. Schliessen leaves it standing, so Pfad still returns it after
    // closing.
    QString Offen;
    explicit ImportDouble(QStringList* L, QSet<QString>* K) : Log(L), Kaputt(K) {}
    void Oeffnen(const QString& Datei) override
    {
        Offen = Datei;
        *Log << QStringLiteral("Oeffnen ") + QFileInfo(Datei).fileName();
    }
    void Schliessen() override { *Log << QStringLiteral("Schliessen"); }
    QString Pfad() const override { return Offen; }
    // Fixed lists of different lengths; the tests read their counts and first entries back from
    // the assistant's boxes.
    QStringList Listen() const override { return {"Liste 0", "Liste 1"}; }
    QStringList Preisspalten() const override { return {"Bayern", "Hessen"}; }
    QStringList Preisgruppen() const override { return {"Preis 0", "Preis 1", "Preis 2"}; }
    // Logs the order as file, list, article kind, prices only, price column and price group. The
    // entry is made before the failure is thrown, so a failed attempt leaves its line in the log
    // too.
    void Importieren(const TAuftrag& A) override
    {
        *Log << QStringLiteral("Import %1 %2 %3 %4 %5 %6")
                    .arg(QFileInfo(A.Datei).fileName())
                    .arg(A.Liste)
                    .arg(A.ArtikelArt)
                    .arg(A.NurPreise)
                    .arg(A.Preisspalte)
                    .arg(A.Preisgruppe);
        // The file name is compared without its folder, and with upper and lower case as written.
        if (Kaputt->contains(QFileInfo(A.Datei).fileName()))
            throw Exception(QStringLiteral("Die Datei ") + QFileInfo(A.Datei).fileName() + QStringLiteral(" ist beschädigt."));
    }
};
}  // namespace

// Runs the release assistant with two things replaced: the article import by ImportDouble, and the
// display of the jumbo window by a function that only notes its mode.
class UpdateAssi1Test : public UpdateTest {
protected:
    void SetUp() override
    {
        UpdateTest::SetUp();
        QDir().mkpath(Tree.ProgramDir() + QStringLiteral("/Import"));
        // The factory is global to the program. It is kept here and put back in TearDown, or later
        // tests would get a double that writes into a fixture already gone.
        Fabrik = ArtikelImportFabrik;
        ArtikelImportFabrik = [this] { return std::make_unique<ImportDouble>(&Log, &Kaputt); };
    }
    void TearDown() override
    {
        // The assistant may still hold an import, so it is released before the factory is put back
        // and the base fixture is cleared away.
        Dlg.reset();
        ArtikelImportFabrik = Fabrik;
        UpdateTest::TearDown();
    }
    TdlgUpdateAssi1& Open()
    {
        Dlg = std::make_unique<TdlgUpdateAssi1>();
        Dlg->JumboFensterEinrichten = [this](TdlgGzsJumboUpdate& F) {
            F.NeuePfad = Werk();
            F.ExklusivPruefen = [] { return true; };
        };
        // Stands in for showing the window and returns at once with 1. Gezeigt gets "neu" when new
        // jumbos are to be added, otherwise "ansicht".
        Dlg->JumboFensterZeigen = [this](TdlgGzsJumboUpdate& F) {
            Gezeigt << (F.NeueZufuegen ? QStringLiteral("neu") : QStringLiteral("ansicht"));
            return 1;
        };
        Dlg->show();
        // Without this tick the first page would not let the tests go on.
        Dlg->cbSicherung->setChecked(true);
        return *Dlg;
    }
    QStringList Log, Gezeigt;
    QSet<QString> Kaputt;
    TArtikelImportFabrik Fabrik;
    std::unique_ptr<TdlgUpdateAssi1> Dlg;
};

TEST_F(UpdateAssi1Test, InstalledFactoryJumbosPassOverTheirPagesBothWays)
{
    TdlgUpdateAssi1& A = Open();
    A.btnWeiterClick();
    ASSERT_EQ(A.PageName(), QStringLiteral("JumboAlle"));
    // The installation asks before it copies; the answer is laid ready before the click.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Soll der Kopiervorgang jetzt gestartet werden?"));
    A.btnInstallieren->click();
    EXPECT_TRUE(A.JumbosInstalliert);
    EXPECT_FALSE(A.btnInstallieren->isEnabled());
    A.btnWeiterClick();
    // "JumboNeue" and "Zahnarzt" are passed over, since a complete installation already brings
    // what they offer. Going back must skip the same two pages.
    EXPECT_EQ(A.PageName(), QStringLiteral("Leistung"));
    A.btnZurueckClick();
    EXPECT_EQ(A.PageName(), QStringLiteral("JumboAlle"));
}

// "Neuen Stand betrachten" only shows the factory catalogue: the window
// opens for viewing, nothing counts as installed and both buttons stay.
TEST_F(UpdateAssi1Test, ViewingTheNewStateInstallsNothing)
{
    TdlgUpdateAssi1& A = Open();
    // Both start with the opposite of what is expected. If the window were never opened, the
    // checks below would fail.
    bool Ansicht = false, Neu = true;
    A.JumboFensterZeigen = [&](TdlgGzsJumboUpdate& F) {
        Ansicht = F.NurAnsicht;
        Neu = F.NeueZufuegen;
        return 1;
    };
    A.btnWeiterClick();
    ASSERT_EQ(A.PageName(), QStringLiteral("JumboAlle"));
    // The symbols' counters before viewing; the same list afterwards shows that the working data
    // was not touched.
    const QStringList Vorher = GzsTest::Rows(Daruze, QStringLiteral("GZSJUMSYM.DB"), QStringLiteral("Counter"));
    A.btnBetrachten->click();
    EXPECT_TRUE(Ansicht);
    EXPECT_FALSE(Neu);
    EXPECT_FALSE(A.JumbosInstalliert);
    EXPECT_TRUE(A.btnBetrachten->isEnabled());
    EXPECT_TRUE(A.btnInstallieren->isEnabled());
    EXPECT_EQ(GzsTest::Rows(Daruze, QStringLiteral("GZSJUMSYM.DB"), QStringLiteral("Counter")), Vorher);
    ExpectNothingAsked();
    // Not installed: the page for adding the new jumbos follows.
    A.btnWeiterClick();
    EXPECT_EQ(A.PageName(), QStringLiteral("JumboNeue"));
}

TEST_F(UpdateAssi1Test, DentistPageWaitsForTheTakeOverOrTheRefusal)
{
    TdlgUpdateAssi1& A = Open();
    A.btnWeiterClick();
    A.btnWeiterClick();
    ASSERT_EQ(A.PageName(), QStringLiteral("JumboNeue"));
    A.btnNeueJumbos->click();
    EXPECT_EQ(Gezeigt, QStringList{"neu"});
    EXPECT_TRUE(A.NeueHinzugefuegt);
    A.btnWeiterClick();
    ASSERT_EQ(A.PageName(), QStringLiteral("Zahnarzt"));
    EXPECT_FALSE(A.btnWeiter->isEnabled());
    A.cbKeinePraxis->setChecked(true);
    EXPECT_TRUE(A.btnWeiter->isEnabled());
    // Unticked again, so that the open page at the end rests on the take-over alone and not on the
    // refusal.
    A.cbKeinePraxis->setChecked(false);
    A.btnPraxis->click();  // practice-only: no question
    EXPECT_TRUE(A.PraxisUebernommen);
    EXPECT_TRUE(A.btnWeiter->isEnabled());
}

TEST_F(UpdateAssi1Test, ImportsDisableTheListsAndAFailedTransferStaysOpen)
{
    TdlgUpdateAssi1& A = Open();
    // Shortens the way: the second click then leads from the jumbo page to "Leistung".
    A.JumbosInstalliert = true;
    A.btnWeiterClick();
    A.btnWeiterClick();
    ASSERT_EQ(A.PageName(), QStringLiteral("Leistung"));
    EXPECT_EQ(A.cbLeistungsliste->count(), 2);
    EXPECT_EQ(A.cbInnung->currentText(), QStringLiteral("Bayern"));
    A.cbLeistungsliste->setCurrentIndex(1);
    // Makes the transfer of this one file fail; Dentnorm.dbf still goes through.
    Kaputt.insert(QStringLiteral("Privat.dbf"));
    A.btnLeiKasse->click();
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Die Datei Privat.dbf ist beschädigt."));
    A.btnLeiPrivat->click();
    EXPECT_TRUE(A.VerzKasse);
    EXPECT_FALSE(A.VerzPrivat);
    EXPECT_TRUE(A.btnLeiPrivat->isEnabled());
    // One of the two service steps is missing, so the list may still be chosen. It is locked with
    // its label when the repeat below succeeds.
    EXPECT_TRUE(A.cbLeistungsliste->isEnabled());
    Kaputt.clear();
    A.btnLeiPrivat->click();
    EXPECT_TRUE(A.VerzPrivat);
    EXPECT_FALSE(A.cbLeistungsliste->isEnabled());
    EXPECT_FALSE(A.lblLeistungsliste->isEnabled());
    A.btnWeiterClick();
    A.btnMaterial->click();
    // There is a single material step, so its list is locked straight after it.
    EXPECT_FALSE(A.cbMaterialliste->isEnabled());
    A.btnWeiterClick();
    ASSERT_EQ(A.PageName(), QStringLiteral("Preise"));
    // Column 1 and group 2 differ from the defaults of 0, so they can be recognised in the log.
    A.cbInnung->setCurrentIndex(1);
    A.cbPreisgruppe->setCurrentIndex(2);
    A.btnPreisKasse->click();
    // The two boxes close at different times: the price column with the first price step, the
    // price group only after the steps for all three files.
    EXPECT_FALSE(A.cbInnung->isEnabled());
    EXPECT_TRUE(A.cbPreisgruppe->isEnabled());
    A.btnPreisPrivat->click();
    A.btnPreisMaterial->click();
    EXPECT_FALSE(A.cbPreisgruppe->isEnabled());
    A.btnWeiterClick();
    EXPECT_EQ(A.PageName(), QStringLiteral("Fertigstellen"));
    EXPECT_FALSE(A.dlgArtikelImport);
    A.btnWeiterClick();
    EXPECT_EQ(A.ModalResult(), mrOk);
    // The whole course in order. The file is opened and closed once for the boxes, then Privat.dbf
    // appears twice, for the failure and the repeat. "Import Dentnorm.dbf 1 0 1 1 2" reads as list
    // 1, kind 0, prices only, column 1, group 2. Materials go with kind 4 into list 0, because
    // their box was never changed.
    EXPECT_EQ(Log, QStringList({"Oeffnen Dentnorm.dbf", "Schliessen", "Import Dentnorm.dbf 1 0 0 0 0",
                                "Import Privat.dbf 1 0 0 0 0", "Import Privat.dbf 1 0 0 0 0",
                                "Import Material.dbf 0 4 0 0 0", "Import Dentnorm.dbf 1 0 1 1 2",
                                "Import Privat.dbf 1 0 1 1 2", "Import Material.dbf 0 4 1 1 2"}));
}

TEST_F(UpdateAssi1Test, CancelAfterTheFirstPageAsksAndFirstPageGivesThree)
{
    TdlgUpdateAssi1& A = Open();
    A.btnAbbrechenClick();
    EXPECT_EQ(A.ModalResult(), mrAbort);
    TdlgUpdateAssi1& B = Open();
    B.btnWeiterClick();
    // Part of the question is enough here; the full wording is not compared.
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Er wird beim nächsten Start von Quorbel erneut ausgeführt."));
    B.btnAbbrechenClick();
    EXPECT_EQ(B.ModalResult(), mrCancel);
}

namespace {
// A transfer and an opening that let messages through while they run, as
// the interchange dialog's do: the user acts meanwhile.
class LangsamerImport : public ImportDouble {
public:
    // Waehrend plays the user. The two flags belong to the test and not to the import, so the test
    // can still read them after the import has been freed.
    LangsamerImport(QStringList* L, QSet<QString>* K, std::function<void()> W, bool* Lauf, bool* Zerstoert)
        : ImportDouble(L, K), Waehrend(std::move(W)), Laeuft(Lauf), ZerstoertImLauf(Zerstoert)
    {
    }
    // Laeuft is true only while the user acts during a call. Being destroyed at that moment means
    // the assistant has freed an import that is still at work.
    ~LangsamerImport() override
    {
        if (*Laeuft)
            *ZerstoertImLauf = true;
    }
    void Oeffnen(const QString& Datei) override
    {
        // Offen is empty until the first opening has gone through. Later openings run without the
        // user, so the test sees one visit for the opening and one for each transfer.
        if (!Offen.isEmpty()) {
            ImportDouble::Oeffnen(Datei);
            return;
        }
        // The first opening, while the page is entered.
        Benutzer();
        if (!*ZerstoertImLauf)
            ImportDouble::Oeffnen(Datei);
    }
    void Importieren(const TAuftrag& A) override
    {
        Benutzer();
        if (!*ZerstoertImLauf)
            ImportDouble::Importieren(A);
    }

private:
    // Only what the test owns is touched after the user acted: an import
    // freed meanwhile must not be used again here.
    void Benutzer()
    {
        // Function and flag are copied to local variables, since Tun may free this object and its
        // members with it. After the call this method uses nothing but the copies.
        const std::function<void()> Tun = Waehrend;
        bool* Lauf = Laeuft;
        *Lauf = true;
        Tun();
        *Lauf = false;
    }
    std::function<void()> Waehrend;
    bool* Laeuft;
    bool* ZerstoertImLauf;
};
}  // namespace

// Esc during an import, answered "Ja" at the question, closed the assistant
// and freed the import under the transfer still running: the program ended.
// While a step runs, Esc, the close box and the three buttons now do
// nothing; the page entered shows its progress while the file is read.
TEST_F(UpdateAssi1Test, WhileAStepRunsTheAssistantCannotBeLeftOrMovedAndTheOpeningShowsProgress)
{
    bool Laeuft = false, Zerstoert = false;
    QStringList Gesehen;
    // The user's function is built before the assistant exists and reaches it through this
    // pointer. It must be set before the page "Leistung" is entered, which is when the function
    // first runs.
    TdlgUpdateAssi1* Assi = nullptr;
    auto Benutzer = [&] {
        TdlgUpdateAssi1& A = *Assi;
        // Notes the page and the progress text of the moment, or that none was shown. The list is
        // compared at the end and also tells how often the user got to act.
        Gesehen << A.PageName() + (A.lblFortschritt->isVisibleTo(&A) ? QStringLiteral(" ") + A.lblFortschritt->text()
                                                                     : QStringLiteral(" ohne Fortschritt"));
        // Tries each way out or onward in turn: Esc, the close box and the three buttons.
        QTest::keyClick(&A, Qt::Key_Escape);
        A.close();
        for (QPushButton* B : {A.btnZurueck, A.btnWeiter, A.btnAbbrechen})
            QTest::mouseClick(B, Qt::LeftButton);
        // Lets queued events run while the step is still going on, so that a delayed closing would
        // show in the checks that follow.
        QCoreApplication::processEvents();
        EXPECT_TRUE(A.isVisible());
        EXPECT_EQ(A.ModalResult(), mrNone);
    };
    ArtikelImportFabrik = [&] {
        return std::make_unique<LangsamerImport>(&Log, &Kaputt, Benutzer, &Laeuft, &Zerstoert);
    };
    TdlgUpdateAssi1& A = Open();
    Assi = &A;
    A.JumbosInstalliert = true;
    QTest::mouseClick(A.btnWeiter, Qt::LeftButton);
    // Entering "Leistung" opens the import file, and the user acts for the first time within this
    // click. The page must be reached nevertheless.
    QTest::mouseClick(A.btnWeiter, Qt::LeftButton);
    ASSERT_EQ(A.PageName(), QStringLiteral("Leistung"));
    EXPECT_TRUE(A.btnWeiter->isEnabled());
    // The progress text belongs to the running step and has to be gone when the page is ready.
    EXPECT_FALSE(A.lblFortschritt->isVisibleTo(&A));
    QTest::mouseClick(A.btnLeiKasse, Qt::LeftButton);
    EXPECT_FALSE(Zerstoert);
    // Exactly two visits, one while the file was read and one during the transfer, each with its
    // own progress text.
    EXPECT_EQ(Gesehen, QStringList({QStringLiteral("Leistung Die Import-Dateien werden gelesen ..."),
                                    QStringLiteral("Leistung Leistungen werden importiert ...")}));
    EXPECT_TRUE(A.VerzKasse);
    EXPECT_EQ(A.PageName(), QStringLiteral("Leistung"));
    // The buttons locked during the step have to come back, or the assistant could no longer be
    // operated.
    EXPECT_TRUE(A.btnZurueck->isEnabled());
    EXPECT_TRUE(A.btnWeiter->isEnabled());
    EXPECT_TRUE(A.btnAbbrechen->isEnabled());
    ExpectNothingAsked();
    // Once the step is through, Esc asks again.
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Soll der Assistent jetzt wirklich abgebrochen werden?"));
    QTest::keyClick(&A, Qt::Key_Escape);
    EXPECT_TRUE(A.isVisible());
}
