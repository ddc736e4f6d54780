// The catalogue lists: the selection and the formula "Bereich" they build,
// their dialogs on a copy of the demonstration data folder, the job they hand
// to the print server, and their report files rendered into PDFs.
#include "tests/programsupport/PlanFixture.h"

#include "core/ExecutableName.h"
#include "core/PrintReport.h"
#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/Preview.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/KatalogListen.h"
#include "plan/TdlgGZSJumZeilAuswahl.h"
#include "plan/TdlgPlanJumListe.h"
#include "plan/TdlgPosListe.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/support/MsgScript.h"
#include "tests/support/ToolRun.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QHoverEvent>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Reads the literal as UTF-8, which the umlauts in the expected texts need.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

TEST(KatalogListenFormeln, ThePlanningListSelectionsReadAsWritten)
{
    // A box is given as its category, whether it is ticked and whether it is visible. Of the four
    // here, 0 and 9 are ticked, so these two alone reach the selection. The closing "or False"
    // ends the chain of "or" terms without changing its result.
    TPlanJumListeWahl Praxis;
    Praxis.Eintrag = 5;  // "Praxis, nur MKV"
    Praxis.GruppeVon = Praxis.GruppeBis = 2;
    Praxis.SymboleSichtbar = true;
    Praxis.SymbolVon = 1;
    Praxis.SymbolBis = 3;
    Praxis.Boxen = {{0, true, true}, {9, true, true}, {5, false, true}, {7, false, true}};
    EXPECT_EQ(PlanJumListeAuswahl(Praxis),
              S("({GZSGruppe.Position} in 2 to 2) and ({GZSJumSym.Position} in 1 to 3) and ({GZSJumZeil.Teleskop} = 1) "
                "and (({GZSJumZeil.FunAest} = 0) or ({GZSJumZeil.FunAest} = 9) or False)"));
    EXPECT_EQ(PlanJumListeReport(Praxis.Eintrag), S("ZaGZSJumbo.rpt"));

    // Without visible symbols the selection has no symbol range, and entry 0 adds no condition on
    // Teleskop. Categories 0 and 6 are visible but not ticked, so 5 is the one that remains.
    TPlanJumListeWahl Labor;
    Labor.GruppeVon = 1;
    Labor.GruppeBis = 9;
    Labor.Boxen = {{0, false, true}, {5, true, true}, {6, false, true}};
    EXPECT_EQ(PlanJumListeAuswahl(Labor),
              S("({GZSGruppe.Position} in 1 to 9) and (({GZSJumZeil.FunAest} = 5) or False)"));
    EXPECT_EQ(PlanJumListeReport(0), S("GZSJumbo.rpt"));
    // "nur Kasse" selects the statutory lines.
    Labor.Eintrag = 1;
    EXPECT_TRUE(PlanJumListeAuswahl(Labor).contains(S("({GZSJumZeil.Teleskop} = 0) and (")));
    // A hidden box of category 5 no longer counts.
    Labor.Boxen = {{5, true, false}};
    EXPECT_FALSE(PlanJumListeAuswahl(Labor).contains(S("FunAest} = 5")));
    // With its one ticked box hidden, the list counts as having no category chosen, although the
    // box still carries its tick.
    EXPECT_FALSE(PlanJumListeKategorieGewaehlt(Labor.Boxen));

    // The list holds a formula's name followed by its text, which is why the next check looks at
    // index 1.
    EXPECT_EQ(PlanJumListeFormeln(true), (QStringList{S("Bereich"), S("BooleanVar Seitenweise;\rSeitenweise:= True;")}));
    EXPECT_EQ(PlanJumListeFormeln(false)[1], S("BooleanVar Seitenweise;\rSeitenweise:= False;"));
}

TEST(KatalogListenFormeln, ThePositionListQuotesTheArticleAndAlwaysKeepsTheCostBearer)
{
    // The text is itself a string literal of the report's formula language, so the quotation marks
    // around it belong to the expected value. An empty second description must not leave a stray
    // space before the comma.
    EXPECT_EQ(PosListeFormeln(S("0010"), S("Modell"), QString(), S("Privat")),
              (QStringList{S("Bereich"), S("\"für Artikel: 0010 Modell, Kostenträger: Privat\"")}));
    EXPECT_EQ(PosListeFormeln(S("0010"), S("Modell"), S("aus Gips"), S("Kasse"))[1],
              S("\"für Artikel: 0010 Modell aus Gips, Kostenträger: Kasse\""));
    // A quote in a catalogue text stays text.
    EXPECT_EQ(PosListeFormeln(S("0010"), S("Krone \"Spezial\""), QString(), S("Kasse"))[1],
              S("\"für Artikel: 0010 Krone \"\"Spezial\"\", Kostenträger: Kasse\""));

    struct Fall {
        const char* Name;
        QString Bezeichnung;
    };
    const Fall Faelle[] = {{"plain", QString(300, QLatin1Char('x'))},
                           // the 213th character of the article part is a quote
                           {"quote at the cut", QString(199, QLatin1Char('x')) + QLatin1Char('"') + QString(50, QLatin1Char('y'))}};
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        // The descriptions are too long for the formula, so the article part gets cut. The cost
        // bearer and the closing quotation mark are still expected behind it.
        const QString Text = PosListeFormeln(S("0010"), C.Bezeichnung, QString(), S("Privat"))[1];
        EXPECT_TRUE(Text.endsWith(S(", Kostenträger: Privat\""))) << Text.toStdString();
        const QString Artikel = Text.left(Text.indexOf(S(", Kostenträger")));
        // Doubled quotes are counted as one character here. The 214 are the opening quotation mark
        // and 213 characters of text: in the plain row 18 for "für Artikel: 0010 " and 195 of the
        // 300 x.
        EXPECT_EQ(QString(Artikel).replace(S("\"\""), S("\"")).size(), 214);
        // Quotes inside come in pairs: the text is one string.
        EXPECT_EQ(Artikel.mid(1).count(QLatin1Char('"')) % 2, 0);
    }

    // The practice side reads the Za tables for lines and cost bearers, while the group table
    // keeps its name. The article number is compared as a quoted string, because numbers such as
    // "7b" contain letters.
    EXPECT_EQ(PosListeAuswahl(false, 1, 9, S("0010"), 2),
              S("({GZSGruppe.Position} in 1 to 9) and ({GzsJumZeil.Nummer} = \"0010\") and ({GzsKoTr.Counter} = 2)"));
    EXPECT_EQ(PosListeAuswahl(true, 3, 4, S("7b"), 1),
              S("({GZSGruppe.Position} in 3 to 4) and ({ZaGzsJumZeil.Nummer} = \"7b\") and ({ZaGzsKoTr.Counter} = 1)"));
    EXPECT_EQ(PosListeReport(false), S("GZSPosJumbo.rpt"));
    EXPECT_EQ(PosListeReport(true), S("ZaGZSPosJumbo.rpt"));
}

TEST(KatalogListenFormeln, TheLineSelectionIsAsHighAsItsLinesUpToTheScreen)
{
    // Forty lines would need 40 * 17 + 22 + 40 = 742, more than the screen of 600 allows, so the
    // height stops at 576, which is 24 less than the screen. Three lines need 113 and get exactly
    // that.
    EXPECT_EQ(JumZeilAuswahlHoehe(40, 17, 22, 40, 0, 600), 576);
    EXPECT_EQ(JumZeilAuswahlHoehe(3, 17, 22, 40, 0, 600), 3 * 17 + 22 + 40);
    EXPECT_EQ(JumZeilAuswahlHoehe(3, 20, 26, 40, 0, 600), 3 * 20 + 26 + 40);
    // Without lines the fixed parts remain, and the fifth value is added to them: 22 + 40 + 20 =
    // 82.
    EXPECT_EQ(JumZeilAuswahlHoehe(0, 17, 22, 40, 20, 600), 82);
    // The position in this array is the cost bearer's number. Numbers outside 0 to 6, tested with
    // 7 and -1, give an empty text.
    const char* Texte[] = {"Kasse", "Kasse 2", "Privat 1", "Privat 2", "Privat 3", "Privat 4", "Privat 5", ""};
    for (int n = 0; n <= 7; ++n)
        EXPECT_EQ(KoTrText(n), S(Texte[n])) << n;
    EXPECT_EQ(KoTrText(-1), QString());
}

// Runs the dialogs on the plan's test data with a print server whose engine records the job
// instead of printing it. A test presses the dialog's button and then reads from R which report,
// selection, formulas and printer settings arrived.
class KatalogListenTest : public PlanSessionTest {
protected:
    void SetUp() override
    {
        PlanSessionTest::SetUp();
        OpenPlanHost();
        Settings.DatenPfad = DataDir();
        Settings.ProgramPath = Tree.ProgramDir();
        QDir().mkpath(Tree.ProgramDir());
        // The report files are copied from the sources into the test's own program folder, which
        // the settings name as the program path.
        for (const char* Name : {"GZSJumbo.rpt", "ZaGZSJumbo.rpt", "GZSPosJumbo.rpt", "ZaGZSPosJumbo.rpt"})
            QFile::copy(Quelle(S(Name)), QDir(Tree.ProgramDir()).filePath(S(Name)));
        SetExecutableName(S("/opt/quorbel/quorbel"));
        // Printer names come from a fixed list of three, so the results do not depend on the
        // printers installed on the machine.
        SetPrinterListSource(ThreePrinters);
        SetPrinterListProvider([] { return ThreePrinters().Names(); });
        CreatePrintObjects();
        // The real engine factory has to be kept before the next line replaces it; the report
        // tests put it back to produce PDFs.
        EchteEngine = PrintServer->CreateEngine;
        PrintServer->CreateEngine = [this] { return std::make_unique<RecordingEngine>(R); };
        // Index 7 is the document class these lists print under. Printer 3 and two copies are
        // values the tests can recognise in the recorded job.
        Settings.Drucker[7] = 3;
        Settings.DruckAnzahl[7] = 2;
        Settings.Querdruck[7] = false;
        Settings.Vorschau[7] = false;
    }
    // The print objects go first, because the engine factory set above captures this fixture and
    // its record R.
    void TearDown() override
    {
        FreePrintObjects();
        SetPrinterListSource({});
        SetExecutableName(QString());
        PlanSessionTest::TearDown();
    }
    static QString Quelle(const QString& Name) { return S(QUORBEL_SOURCE_DIR "/data/reports/") + Name; }

    // The record of the job that reached the engine. An empty ReportName means that nothing was
    // printed.
    RecordedEngine R;
    decltype(TQVPrintServer::CreateEngine) EchteEngine;
};

TEST_F(KatalogListenTest, ThePlanningListHandsItsJobToThePrintServer)
{
    // The handler is called directly, so the dialog need not be shown. It opens with the first to
    // the last group and with the categories 0, 1 and 2 ticked.
    TdlgPlanJumListe D;
    ASSERT_GT(D.cbVonGruppe->count(), 1);
    EXPECT_TRUE(D.cbVonJumbo->isHidden());   // first and last group differ
    D.chbSeitenweise->setChecked(true);
    D.OKBtnClick();
    EXPECT_EQ(D.ModalResult(), mrOk) << MsgTexts().join(S("|")).toStdString();
    // The caption and the locked button stay as they were set for the running job, since a
    // successful print ends the dialog.
    EXPECT_TRUE(D.windowTitle().endsWith(S(" wird erstellt (Bitte warten)")));
    EXPECT_FALSE(D.OKBtn->isEnabled());
    EXPECT_TRUE(R.ReportName.endsWith(S("GZSJumbo.rpt"))) << R.ReportName.toStdString();
    // The upper limit depends on how many groups the test data holds, so it is read from the state
    // the dialog stored and not written as a number.
    const QString Letzte = QString::number(PlanJumListeZustand().GruppeBis);
    EXPECT_EQ(R.Selection.value_or(QString()),
              S("({GZSGruppe.Position} in 1 to ") + Letzte +
                  S(") and (({GZSJumZeil.FunAest} = 0) or ({GZSJumZeil.FunAest} = 1) or ({GZSJumZeil.FunAest} = 2) or False)"));
    // The engine receives name and text joined by "=", where the formula list kept them as two
    // entries.
    EXPECT_EQ(R.Formulas[0], S("Bereich=BooleanVar Seitenweise;\rSeitenweise:= True;"));
    EXPECT_EQ(R.Copies, 2);
    EXPECT_FALSE(R.Landscape);
    EXPECT_EQ(R.PrinterName, S("Etiketten"));   // the printer of document class 7
    EXPECT_EQ(R.Output, S("printer"));
    EXPECT_EQ(PlanJumListeZustand().Auswahl, R.Selection.value_or(QString()));
}

TEST_F(KatalogListenTest, OneGroupShowsItsSymbolRangeAndAnUntickedPracticeListPrintsNothing)
{
    TdlgPlanJumListe D;
    // Makes the last group equal to the first. Setting the index by code is not a user's choice,
    // so the dialog's handler is called by hand afterwards.
    D.cbBisGruppe->setCurrentIndex(0);
    D.GruppeGewaehlt();
    EXPECT_FALSE(D.cbVonJumbo->isHidden());
    ASSERT_GT(D.cbBisJumbo->count(), 0);

    // Entry 3 is on the practice side, which swaps the boxes on offer: chbKA disappears and
    // chbNurAbdGes takes part instead.
    D.cbPraxis->setCurrentIndex(3);
    D.cbPraxisChange();
    EXPECT_TRUE(D.chbKA->isHidden());
    EXPECT_FALSE(D.chbNurAbdGes->isHidden());
    for (QCheckBox* B : {D.chbObligat, D.chbAest, D.chbFun})
        B->setChecked(false);
    D.chbKA->setChecked(true);   // hidden on the practice side: does not count
    // No visible box is ticked, so the dialog beeps, names the problem and stays open. The button
    // must be usable again, and no report may have reached the engine.
    D.OKBtnClick();
    ExpectBeep(TBeepKind::Information);
    EXPECT_EQ(MsgTexts(), QStringList{S("Bitte treffen Sie eine Auswahl (Obligatorisch, Ästhetik, ...)!")});
    EXPECT_EQ(D.ModalResult(), mrNone);
    EXPECT_TRUE(D.OKBtn->isEnabled());
    EXPECT_TRUE(R.ReportName.isEmpty());

    // One visible box is enough. It brings in category 9, and because a single group is chosen the
    // selection carries the symbol range as well.
    D.chbNurAbdGes->setChecked(true);
    D.OKBtnClick();
    EXPECT_TRUE(R.ReportName.endsWith(S("ZaGZSJumbo.rpt")));
    EXPECT_TRUE(R.Selection.value_or(QString()).contains(S("{GZSJumSym.Position} in ")));
    EXPECT_TRUE(R.Selection.value_or(QString()).endsWith(S("(({GZSJumZeil.FunAest} = 9) or False)")));
}

// The planning list's print dialog worked from the keyboard: a group chosen
// with a key on the closed list shows the symbol range as a click does;
// Enter and Ctrl+Down go to the next control, Ctrl+Up back, F4 prints and
// Esc cancels. The position list's dialog takes the same keys.
TEST_F(KatalogListenTest, TheListPrintDialogsAreWorkedByKeys)
{
    // Key events and focus changes need an active window, so the helper waits until the dialog has
    // become one.
    auto Zeigen = [](QWidget& D) {
        D.show();
        QApplication::setActiveWindow(&D);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&D));
    };
    {
        TdlgPlanJumListe D;
        Zeigen(D);
        ASSERT_TRUE(D.cbVonJumbo->isHidden());
        D.cbBisGruppe->setFocus();
        // Home on a closed combo box picks its first entry. That makes the range a single group,
        // and the symbol lists must appear without the handler being called by the test.
        QTest::keyClick(D.cbBisGruppe, Qt::Key_Home);
        EXPECT_FALSE(D.cbVonJumbo->isHidden());
        ASSERT_GT(D.cbBisJumbo->count(), 0);

        D.cbPraxis->setFocus();
        QTest::keyClick(D.cbPraxis, Qt::Key_Return);
        // The next control is taken from wherever the focus went, so the test holds if the tab
        // order changes. It is then used to check the way back and forth.
        QWidget* Zweite = QApplication::focusWidget();
        EXPECT_NE(Zweite, D.cbPraxis);
        QTest::keyClick(Zweite, Qt::Key_Up, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), D.cbPraxis);
        QTest::keyClick(D.cbPraxis, Qt::Key_Down, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), Zweite);
        EXPECT_EQ(D.ModalResult(), mrNone);

        // F4 is sent to whichever control has the focus, so the dialog must handle it there and
        // print, just as its button does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        EXPECT_TRUE(R.ReportName.endsWith(S("GZSJumbo.rpt"))) << R.ReportName.toStdString();
        EXPECT_EQ(D.ModalResult(), mrOk);
    }
    {
        TdlgPlanJumListe D;
        Zeigen(D);
        D.cbPraxis->setFocus();
        QTest::keyClick(D.cbPraxis, Qt::Key_Escape);
        EXPECT_EQ(D.ModalResult(), mrCancel);
    }
    {
        // The position list is checked separately, because it is a dialog class of its own with
        // the same key rules.
        TdlgPosListe D;
        Zeigen(D);
        D.cbPraxis->setFocus();
        QTest::keyClick(D.cbPraxis, Qt::Key_Return);
        EXPECT_NE(QApplication::focusWidget(), D.cbPraxis);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), D.cbPraxis);
        QTest::keyClick(D.cbPraxis, Qt::Key_Escape);
        EXPECT_EQ(D.ModalResult(), mrCancel);
    }
}

TEST_F(KatalogListenTest, AListOtherThanZeroDoesNotExist)
{
    TdlgPlanJumListe D;
    // For a number without a list the dialog reports the number, does not show itself, and still
    // returns mrOk. A caller cannot tell this case from a print by the result.
    EXPECT_EQ(D.Execute(2), mrOk);
    EXPECT_EQ(MsgTexts(), QStringList{S("Liste Nr. [2] nicht vorhanden!")});
    EXPECT_FALSE(D.isVisible());
}

TEST_F(KatalogListenTest, ThePositionListFindsItsArticleAndPrintsLandscape)
{
    TdlgPosListe D;
    // Entry 0 selects the laboratory's price lists and entry 1, further down, those of the
    // practice. The handler fills the lists, the first article number and the cost bearers.
    D.cbPraxis->setCurrentIndex(0);
    D.cbPraxisChange();
    EXPECT_EQ(D.cbListe->count(), 10);
    EXPECT_EQ(D.cbListe->itemText(0), Settings.ListenNamen[0]);
    EXPECT_FALSE(D.edNummer->text().isEmpty());
    EXPECT_EQ(D.edKoTr->currentText(), S("Gesetzliche Krankenkasse"));

    D.cbListe->setCurrentIndex(1);
    D.cbListeChange();
    D.edNummer->setText(S("4711"));
    // The check returns false for a number missing from the chosen list and names both number and
    // list in its message. For a number it finds, as below, it returns true.
    EXPECT_FALSE(D.edNummerExit());
    EXPECT_EQ(MsgTexts(), QStringList{S("Artikel-Nr. 4711 in Artikelliste \"") + D.cbListe->itemText(1) +
                                      S("\" nicht gefunden!")});
    D.edNummer->setText(S("0010"));
    EXPECT_TRUE(D.edNummerExit());

    D.btnOKClick();
    EXPECT_EQ(D.ModalResult(), mrOk);
    EXPECT_TRUE(R.ReportName.endsWith(S("GZSPosJumbo.rpt")));
    // The settings ask for portrait in this document class, so landscape comes from the dialog
    // itself.
    EXPECT_TRUE(R.Landscape);
    // Only the number was entered; the name "Modell" was looked up in the article list.
    EXPECT_EQ(R.Formulas[0], S("Bereich=\"für Artikel: 0010 Modell, Kostenträger: Gesetzliche Krankenkasse\""));
    EXPECT_TRUE(R.Selection.value_or(QString()).endsWith(S("({GzsJumZeil.Nummer} = \"0010\") and ({GzsKoTr.Counter} = 1)")));

    // The practice side lists the practice price lists.
    TdlgPosListe P;
    P.cbPraxis->setCurrentIndex(1);
    P.cbPraxisChange();
    // The switch to the practice side shows in the tables the dialog has open, not just in the
    // entries of its lists.
    EXPECT_EQ(P.tblArtikel.TableName(), S("ZaArtikel.db"));
    EXPECT_EQ(P.tblKoTr.TableName(), S("ZaGZSKoTr.db"));
}

// The cost bearer and the group range a user picks in the open lists are
// the ones printed, not the first cost bearer and the range the dialog
// opened with.
TEST_F(KatalogListenTest, ThePositionListPrintsTheCostBearerAndGroupsPickedInTheLists)
{
    // Opens the list, walks to Row with the keys and takes it with Return.
    const auto Waehlen = [](QComboBox* Combo, int Row) {
        Combo->showPopup();
        QAbstractItemView* Liste = Combo->view();
        // The walk starts at the current entry, so one of the two loops runs, or neither if Row is
        // already current. Taking the entry with Return makes it a user's choice, with the signals
        // that setting the index by code would not send.
        const int Von = Combo->currentIndex();
        for (int I = Von; I < Row; ++I)
            QTest::keyClick(Liste, Qt::Key_Down);
        for (int I = Von; I > Row; --I)
            QTest::keyClick(Liste, Qt::Key_Up);
        QTest::keyClick(Liste, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    // Gives a row that differs from the current one: the first if another is chosen, otherwise the
    // second. This needs two entries, which the assertions below make sure of.
    const auto Anders = [](QComboBox* Combo) { return Combo->currentIndex() > 0 ? 0 : 1; };
    TdlgPosListe D;
    D.show();
    QApplication::setActiveWindow(&D);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
    // The laboratory's lists, which fill the cost bearers.
    Waehlen(D.cbPraxis, 0);
    ASSERT_GE(D.edKoTr->count(), 2);
    ASSERT_GE(D.cbVonGruppe->count(), 2);
    ASSERT_GE(D.cbBisGruppe->count(), 2);
    // The target rows are fixed before the first choice is made. If the dialog opened with the
    // first to the last group, this picks the second group as start and the first as end, and the
    // range must be printed in just that order.
    const int KoTr = Anders(D.edKoTr), Von = Anders(D.cbVonGruppe), Bis = Anders(D.cbBisGruppe);
    Waehlen(D.edKoTr, KoTr);
    Waehlen(D.cbVonGruppe, Von);
    Waehlen(D.cbBisGruppe, Bis);
    QTest::mouseClick(D.btnOK, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(D.ModalResult(), mrOk) << MsgTexts().join(QLatin1Char('|')).toStdString();
    const QString Auswahl = R.Selection.value_or(QString());
    EXPECT_TRUE(R.Formulas[0].endsWith(S("Kostenträger: ") + D.edKoTr->itemText(KoTr) + S("\""))) << R.Formulas[0].toStdString();
    // The selection must hold the value stored with the entry, not its row in the list, so the
    // expected number is read from itemData.
    EXPECT_TRUE(Auswahl.endsWith(S("({GzsKoTr.Counter} = %1)").arg(D.edKoTr->itemData(KoTr).toInt())))
        << Auswahl.toStdString();
    EXPECT_TRUE(Auswahl.startsWith(S("({GZSGruppe.Position} in %1 to %2)")
                                       .arg(D.cbVonGruppe->itemData(Von).toInt())
                                       .arg(D.cbBisGruppe->itemData(Bis).toInt())))
        << Auswahl.toStdString();
}

// The article number typed into the position list's field is looked up when
// the user leaves it: an unknown number is named and the focus stays in the
// field, a known one is printed.
TEST_F(KatalogListenTest, ThePositionListChecksTheNumberTypedWhenTheFieldIsLeft)
{
    TdlgPosListe D;
    // As the plan screen's command opens it: the laboratory's lists.
    D.cbPraxis->setCurrentIndex(0);
    D.cbPraxisChange();
    D.show();
    QApplication::setActiveWindow(&D);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
    ASSERT_GE(D.cbListe->count(), 2);
    D.cbListe->showPopup();
    // Walks down to the second list, whichever entry above it the dialog opened with.
    for (int I = D.cbListe->currentIndex(); I < 1; ++I)
        QTest::keyClick(D.cbListe->view(), Qt::Key_Down);
    QTest::keyClick(D.cbListe->view(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(D.cbListe->currentIndex(), 1);
    // The closed list hands the activation back to the dialog.
    QApplication::setActiveWindow(&D);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
    D.edNummer->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), D.edNummer);
    // The field opens with a number already in it, so this is selected first and the typed one
    // replaces it.
    D.edNummer->selectAll();
    QTest::keyClicks(D.edNummer, S("4711"));
    // Tab takes the focus away, and it is this leaving of the field that starts the lookup.
    QTest::keyClick(D.edNummer, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(MsgTexts(), QStringList{S("Artikel-Nr. 4711 in Artikelliste \"") + D.cbListe->itemText(1) +
                                      S("\" nicht gefunden!")});
    EXPECT_EQ(QApplication::focusWidget(), D.edNummer);
    // The test does not select the old number this time. The dialog must have left it ready to be
    // replaced, or the field would now hold both numbers run together.
    QTest::keyClicks(D.edNummer, S("0010"));
    QTest::keyClick(D.edNummer, Qt::Key_Tab);
    QCoreApplication::processEvents();
    // Still one message in total: the second number was found, and the focus was free to move on.
    EXPECT_EQ(MsgTexts().size(), 1);
    EXPECT_NE(QApplication::focusWidget(), D.edNummer);
    QTest::mouseClick(D.btnOK, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(D.ModalResult(), mrOk) << MsgTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(R.Formulas[0].startsWith(S("Bereich=\"für Artikel: 0010 Modell"))) << R.Formulas[0].toStdString();
}

TEST_F(KatalogListenTest, TheLineSelectionCopiesTheLinesAndCountsTheMarks)
{
    TdlgGZSJumZeilAuswahl D;
    D.Fuellen(101, 1);   // "Vollgusskrone (Kasse)", statutory cost bearer
    TTable& A = D.tblAuswahl;
    // The nine lines of this jumbo are copied into the dialog's own table, and each of them starts
    // out marked.
    EXPECT_EQ(A.RecordCount(), 9);
    EXPECT_EQ(D.Markiert(), 9);
    // Moves the table to the line with this number; the field checks that follow read from that
    // row.
    ASSERT_TRUE(A.Locate(S("Nummer"), S("0010"), 0));
    EXPECT_EQ(A.FieldByName(S("Bezeichnung")).AsString(), S("Modell"));
    EXPECT_EQ(A.FieldByName(S("KoTrText")).AsString(), S("Kasse"));
    EXPECT_EQ(A.FieldByName(S("JeZKQAM")).AsInteger(), 1);
    EXPECT_EQ(A.FieldByName(S("Jumbo")).AsInteger(), 101);
    EXPECT_FALSE(A.FieldByName(S("Counter")).IsNull());

    // A plain click or Space toggles one row's mark and keeps the others;
    // moving with the keys changes no mark.
    D.show();
    QCoreApplication::processEvents();
    TDBGrid& G = *D.grdJumZeilWahl;
    // Cell rectangles are relative to the grid's viewport, so the click has to go to the viewport
    // and not to the grid.
    const auto Klick = [&G](int Zeile) {
        const QRect Zelle = G.visualRect(G.model()->index(Zeile, 0));
        QTest::mouseClick(G.viewport(), Qt::LeftButton, {}, Zelle.center());
    };
    // Clicks on rows 2, 4 and 2 again take the count from 9 to 8, to 7 and back to 8, leaving row
    // 4 as the unmarked one.
    Klick(2);
    EXPECT_EQ(D.Markiert(), 8);
    EXPECT_EQ(D.MarkierteZeilen().size(), 8u);
    Klick(4);
    EXPECT_EQ(D.Markiert(), 7);
    Klick(2);
    EXPECT_EQ(D.Markiert(), 8);
    QTest::keyClick(&G, Qt::Key_Down);
    EXPECT_EQ(D.Markiert(), 8);
    EXPECT_EQ(G.currentIndex().row(), 3);
    // The cursor goes from row 3 to row 4, the row unmarked above, so the first Space raises the
    // count to 9. Two more take the mark away and set it again, and the button below starts with
    // the full count.
    QTest::keyClick(&G, Qt::Key_Down);
    QTest::keyClick(&G, Qt::Key_Space);
    EXPECT_EQ(D.Markiert(), 9);
    QTest::keyClick(&G, Qt::Key_Space);
    EXPECT_EQ(D.Markiert(), 8);
    QTest::keyClick(&G, Qt::Key_Space);
    // The button clears the marks when the lines are marked and marks them again on the next
    // click. Its caption names what the next click will do.
    D.btnAuswahl->click();
    EXPECT_EQ(D.Markiert(), 0);
    EXPECT_EQ(D.btnAuswahl->text(), S("&Alles markieren"));
    EXPECT_TRUE(D.MarkierteZeilen().empty());
    D.btnAuswahl->click();
    EXPECT_EQ(D.Markiert(), 9);
    EXPECT_EQ(D.btnAuswahl->text(), S("&Auswahl aufheben"));
    EXPECT_EQ(D.MarkierteZeilen().size(), 9u);

    TdlgGZSJumZeilAuswahl Leer;
    // A number without lines gives an empty table and no marks, and must not fail.
    Leer.Fuellen(999999, 1);
    EXPECT_EQ(Leer.tblAuswahl.RecordCount(), 0);
    EXPECT_EQ(Leer.Markiert(), 0);
}

// What the user sees of a mark: the current row looks marked exactly when it
// is, so Space or a click on it changes what is painted at once, and an
// unmarked current row looks like any other unmarked row.
TEST_F(KatalogListenTest, SpaceAndAClickOnTheCurrentLineShowTheMarkChangeAtOnce)
{
    TdlgGZSJumZeilAuswahl D;
    D.Fuellen(101, 1);
    ASSERT_EQ(D.Markiert(), 9);
    D.show();
    // The colours are read from what is painted, so the window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&D));
    TDBGrid& G = *D.grdJumZeilWahl;
    G.setFocus();
    ASSERT_EQ(G.currentIndex().row(), 0);
    // Beside the short text of "Privat", clear of the cursor's frame and of
    // the style's tint of the current cell.
    // The mouse leaves the grid first: the row under it is drawn tinted.
    const auto Farbe = [&G](int Zeile) {
        QHoverEvent Weg(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(-1, -1));
        QCoreApplication::sendEvent(G.viewport(), &Weg);
        const QRect Zelle = G.visualRect(G.model()->index(Zeile, 2));
        // Reads one pixel of the third column, 8 pixels in from its right edge and halfway down
        // the row, where the background is free of text.
        return G.viewport()->grab().toImage().pixelColor(Zelle.right() - 8, Zelle.center().y());
    };
    const auto Klick = [&G](int Zeile) {
        QTest::mouseClick(G.viewport(), Qt::LeftButton, {}, G.visualRect(G.model()->index(Zeile, 1)).center());
    };
    // Row 1 is marked and is not the current row, so its colour is the plain look of a mark,
    // without the cursor's influence.
    const QColor Markiert = Farbe(1);

    QTest::keyClick(&G, Qt::Key_Space);
    ASSERT_EQ(D.Markiert(), 8);
    EXPECT_NE(Farbe(0), Markiert) << "Space took the mark away";
    QTest::keyClick(&G, Qt::Key_Space);
    ASSERT_EQ(D.Markiert(), 9);
    EXPECT_EQ(Farbe(0), Markiert) << "Space marked it again";

    Klick(4);
    ASSERT_EQ(G.currentIndex().row(), 4);
    ASSERT_EQ(D.Markiert(), 8);
    // Taken from row 4 while it is current. Once row 0 has been clicked, row 4 is no longer
    // current, and both must show this same colour; row 2 was left alone and keeps the look of a
    // mark.
    const QColor Frei = Farbe(4);
    EXPECT_NE(Frei, Markiert) << "the click took the current row's mark away";
    Klick(0);
    ASSERT_EQ(D.Markiert(), 7);
    EXPECT_EQ(Farbe(0), Frei) << "an unmarked current row looks like any unmarked row";
    EXPECT_EQ(Farbe(4), Frei);
    EXPECT_EQ(Farbe(2), Markiert);
}

// The dialog opens as high as its lines and as wide as its four columns, so
// every line and the "Privat" and "MKV" columns are seen without scrolling.
TEST_F(KatalogListenTest, TheLineSelectionShowsEveryLineAndEveryColumnWhole)
{
    TdlgGZSJumZeilAuswahl D;
    D.Fuellen(101, 1);
    ASSERT_EQ(D.tblAuswahl.RecordCount(), 9);
    D.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&D));
    TDBGrid& G = *D.grdJumZeilWahl;
    EXPECT_EQ(G.verticalScrollBar()->maximum(), 0);
    // Index 8 is the ninth and last line, so its lower edge has to fit into the visible area.
    EXPECT_LE(G.visualRect(G.model()->index(8, 0)).bottom(), G.viewport()->height());
    EXPECT_LE(G.horizontalHeader()->length(), G.viewport()->width());
    EXPECT_EQ(G.horizontalScrollBar()->maximum(), 0);
}

TEST_F(KatalogListenTest, ALineWhoseArticleIsMissingSaysSo)
{
    // Adds a line to jumbo 4711 that names the article X999, for which the price list has no
    // entry.
    JumboZeileAnhaengen(S("VozevaRaved"), S("GZSJUMZEIL.DB"),
                        {{S("Counter"), 99001}, {S("Jumbo"), 4711}, {S("KoTr"), 2}, {S("Liste"), 7},
                         {S("Nummer"), S("X999")}, {S("Kostentraeger"), 4}},
                        {});
    TdlgGZSJumZeilAuswahl D;
    // The second argument matches the KoTr value 2 of the added line; the text checked below comes
    // from its Kostentraeger value instead, where 4 stands for "Privat 3".
    D.Fuellen(4711, 2);
    ASSERT_EQ(D.tblAuswahl.RecordCount(), 1);
    EXPECT_EQ(D.tblAuswahl.FieldByName(S("Bezeichnung")).AsString(), S("Artikel nicht gefunden"));
    EXPECT_EQ(D.tblAuswahl.FieldByName(S("KoTrText")).AsString(), S("Privat 3"));
    EXPECT_EQ(D.Markiert(), 1);
}

// Each report file through the print server's real engine into a PDF.
class KatalogListenBerichte : public KatalogListenTest {
protected:
    // Prints one report into a PDF named after it and returns the text of that file. SetUp
    // installed the recording engine, so the real one is put back first.
    QString Drucken(const QString& Report, const QString& Auswahl, const QStringList& Formeln)
    {
        PrintServer->CreateEngine = EchteEngine;
        const QString Pdf = Tree.Path(Report + S(".pdf"));
        EXPECT_TRUE(PrintReport(0, Report, Auswahl, false, &Formeln, 1, 7, Pdf, true)) << MsgTexts().join(S("|")).toStdString();
        EXPECT_TRUE(QFile::exists(Pdf));
        // The layout option keeps columns in place, and "-" sends the text to standard output.
        // Pages end with a form feed, which allows them to be counted.
        return RunTool(S("pdftotext"), {S("-layout"), Pdf, S("-")}).Out;
    }
};

// The list dialog, captioned "... wird erstellt (Bitte warten)", stayed open
// behind the preview, which is on top and modal.
TEST_F(KatalogListenBerichte, TheWaitingListDialogIsGoneOnceThePreviewShows)
{
    PrintServer->CreateEngine = EchteEngine;
    Settings.Vorschau[7] = true;
    TdlgPlanJumListe D;
    D.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&D));
    // Starts as true, so that a preview that does not appear fails the last checks instead of
    // passing unnoticed.
    bool DialogSichtbar = true;
    bool VorschauGesehen = false;
    auto* Timer = new QTimer;
    Timer->setInterval(5);
    // The click below does not return while the modal preview is open, so a timer looks for the
    // preview from inside its event loop. It stops itself at the first sighting and is deleted
    // later, because it is still sending its signal at that moment.
    QObject::connect(Timer, &QTimer::timeout, [&, Timer] {
        if (auto* Vorschau = dynamic_cast<TfrmVorschau*>(QApplication::activeModalWidget())) {
            Timer->stop();
            Timer->deleteLater();
            VorschauGesehen = true;
            // Must be read before the preview is closed: the question is whether the list dialog
            // is visible at the same time.
            DialogSichtbar = D.isVisible();
            Vorschau->btnCloseClick();
        }
    });
    Timer->start();
    QTimer::singleShot(20000, &D, [&] {
        if (auto* Vorschau = dynamic_cast<TfrmVorschau*>(QApplication::activeModalWidget()))
            Vorschau->btnCloseClick();   // never hang on a fault
    });
    QTest::mouseClick(D.OKBtn, Qt::LeftButton);
    EXPECT_TRUE(VorschauGesehen) << MsgTexts().join(S("|")).toStdString();
    EXPECT_FALSE(DialogSichtbar);
    // The caption is still the waiting one, so the dialog was hidden with it and not reset before
    // the preview.
    EXPECT_TRUE(D.windowTitle().endsWith(S(" wird erstellt (Bitte warten)")));
    EXPECT_EQ(D.ModalResult(), mrOk);
}

TEST_F(KatalogListenBerichte, TheFourFilesAreValidForTheSchema)
{
    for (const char* Name : {"GZSJumbo.rpt", "ZaGZSJumbo.rpt", "GZSPosJumbo.rpt", "ZaGZSPosJumbo.rpt"}) {
        SCOPED_TRACE(Name);
        // Checks the source file itself against the report schema, without a database or a print
        // job.
        const ToolResult Lint = RunTool(S("xmllint"), {S("--noout"), S("--schema"),
                                                        S(QUORBEL_SOURCE_DIR "/platform/reports/report.xsd"), Quelle(S(Name))});
        EXPECT_EQ(Lint.Code, 0) << Lint.Out.toStdString();
#ifdef QUORBEL_REPORTRUN
        // Built in only when the report tool's path is defined; it then runs the tool's own check
        // on the same file.
        const ToolResult Check = RunTool(S(QUORBEL_REPORTRUN), {S("--check"), Quelle(S(Name))});
        EXPECT_EQ(Check.Code, 0) << Check.Out.toStdString();
#endif
    }
}

TEST_F(KatalogListenBerichte, ThePlanningListsShowTheJumbosWithTheirLines)
{
    // One group keeps the report short, and the three categories are those the dialog ticks on
    // opening. The selection is built by the same functions the dialog tests check.
    TPlanJumListeWahl W;
    W.GruppeVon = 1;
    W.GruppeBis = 1;
    W.Boxen = {{0, true, true}, {1, true, true}, {2, true, true}};
    const QString Text = Drucken(S("GZSJumbo.rpt"), PlanJumListeAuswahl(W), PlanJumListeFormeln(true));
    EXPECT_TRUE(Text.contains(S("Vollgusskrone (Kasse)"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(S("0010"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(S("Kronen"))) << Text.toStdString();
    // A page per jumbo.
    EXPECT_GT(Text.count(QLatin1Char('\f')), 1);

    // The same groups and categories are printed again from the practice side, whose report file
    // has to find the same jumbo in its own tables.
    W.Eintrag = 3;
    const QString Praxis = Drucken(S("ZaGZSJumbo.rpt"), PlanJumListeAuswahl(W), PlanJumListeFormeln(false));
    EXPECT_TRUE(Praxis.contains(S("Vollgusskrone (Kasse)"))) << Praxis.toStdString();
}

TEST_F(KatalogListenBerichte, ThePositionListsPrintAQuoteInTheArticleTextAsText)
{
    // If the quotes were not doubled, the first one inside would end the string and the rest would
    // be read as part of the formula. The PDF must show the text exactly as it was given.
    const QStringList Formeln =
        PosListeFormeln(S("0010"), S("Modell \"Spezial\") or True or (\""), QString(), S("Gesetzliche Krankenkasse"));
    const QString Text = Drucken(S("GZSPosJumbo.rpt"), PosListeAuswahl(false, 1, 21, S("0010"), 1), Formeln);
    EXPECT_TRUE(Text.contains(S("für Artikel: 0010 Modell \"Spezial\") or True or (\""))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(S("Vollgusskrone (Kasse)"))) << Text.toStdString();

    // The practice run uses an article number with a letter, so the quoted comparison is tested
    // against real data as well.
    const QString Praxis = Drucken(S("ZaGZSPosJumbo.rpt"), PosListeAuswahl(true, 1, 21, S("20a"), 1),
                                   PosListeFormeln(S("20a"), S("Krone"), QString(), S("Kasse")));
    EXPECT_TRUE(Praxis.contains(S("für Artikel: 20a Krone, Kostenträger: Kasse"))) << Praxis.toStdString();
    EXPECT_TRUE(Praxis.contains(S("Vollgusskrone (Kasse)"))) << Praxis.toStdString();
}

}  // namespace
