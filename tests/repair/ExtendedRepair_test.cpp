// The extended repair window: opened from the repair window under its work
// protocol, the properties of the chosen table, the check with its findings
// on "Warnungen", the reconstruction of a damaged table, and its bars.
#include "tests/repair/RepairFixture.h"

#include "core/TdlgPdxRepairRefCheck.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "repair/TdlgPdxRep.h"
#include "tests/support/MsgScript.h"
#include "tests/support/PageMap.h"
#include "tests/support/RenderCheck.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTableWidget>

#include <QListWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Name used both as the combo and list entry and as the file name under the data directory, so one
// constant serves the window steps and the byte-level damage.
const QString Artikel = QStringLiteral("ARTIKEL.DB");

// Drives the extended window through the repair window's own button and damages the table at byte
// level. The damage helpers edit the file directly, so expected losses are worked out from the
// page map and not from what the program reports.
class ExtendedRepair : public RepairTest {
protected:
    // Opens the extended repair from the repair window (opened first when it
// is not yet) and runs Steps on it.
    void Run(const std::function<void(TdlgPdxRep&)>& Steps)
    {
        // A test that needs a highlighted or picked table first calls OpenDialog itself; that
        // window is then reused, and so is the one from an earlier Run in the same test.
        if (!Dlg)
            OpenDialog();
        bool Shown = false;
        // The hook stands in for the user while the window is up. It captures Shown and Steps by
        // reference, so it is meant for the click below only, and each Run sets it anew. An
        // ASSERT_ inside Steps leaves just that lambda; the checks after the click still run.
        Dlg->ShowExtendedRepair = [&](TdlgPdxRep& Window) {
            Shown = true;
            EXPECT_EQ(dlgPdxRep, &Window);
            EXPECT_FALSE(Dlg->btnExtRepair->isEnabled());  // the work protocol holds
            Steps(Window);
        };
        Dlg->btnExtRepair->Click();
        // The click has to run the hook before it returns. Without this check, a button that
        // opened nothing would let the test pass with none of its steps executed.
        ASSERT_TRUE(Shown);
        EXPECT_EQ(dlgPdxRep, nullptr);
        EXPECT_TRUE(Dlg->btnExtRepair->isEnabled());
    }
    // Picks a table as a user would. setCurrentIndex alone does not emit activated, which Qt keeps
    // for user choices, so the signal is sent by hand. That also covers choosing the entry that is
    // already current. A name the combo lacks fails here and leaves the selection as it was.
    static void Choose(TdlgPdxRep& W, const QString& Table)
    {
        const int At = W.TableCombo->findText(Table);
        ASSERT_GE(At, 0) << Table.toStdString();
        W.TableCombo->setCurrentIndex(At);
        emit W.TableCombo->activated(At);
    }
    QString ArtikelPath() const { return Tree.DataDir() + QLatin1Char('/') + Artikel; }
    // Zeroes the leaf page of the row tree holding the 200th row; notes the
    // rows whose bytes lay on it.
    void DamageOnePage()
    {
        QByteArray File = ReadFileBytes(ArtikelPath());
        const auto Cells = PageMap::Cells(File, PageMap::RootOf(File, "data"));
        // Guards the index 200 below: the callers fill 600 articles, and a much smaller table
        // would have no such cell.
        EXPECT_GT(Cells.size(), 300u);
        const uint32_t Page = *Cells[200].Pages.begin();
        std::set<int64_t> Lost;
        // Every row with a part on the chosen page counts as lost, not just the row that led to
        // it. The set keeps each row id once, so its size is the number the window must report.
        for (const auto& C : Cells)
            if (C.Pages.count(Page))
                Lost.insert(C.RowId);
        const int Size = PageMap::PageSize(File);
        // Page numbers start at 1, so page P covers the bytes from (P - 1) * Size up to, but not
        // including, P * Size. With pages of 4096 bytes, page 5 is 16384 to 20479.
        for (qsizetype i = qsizetype(Page - 1) * Size; i < qsizetype(Page) * Size; ++i)
            File[i] = 0;
        WriteFileBytes(ArtikelPath(), File);
        LostRowIds = Lost;
        DamagedPage = Page;
    }
    // Both fields are results of DamageOnePage and hold nothing useful before it ran: the set is
    // empty, and 0 is no valid page number.
    std::set<int64_t> LostRowIds;
    uint32_t DamagedPage = 0;
};

TEST_F(ExtendedRepair, OpensWithTheTablesNotPickedAndShowsPropertiesOnlyOnceOneIsChosen)
{
    FillArticles(Tree.DataDir(), 5);
    Run([&](TdlgPdxRep& W) {
        EXPECT_EQ(W.windowTitle(), QStringLiteral("erweiterte Tabellenreparatur"));
        EXPECT_EQ(W.size(), QSize(487, 405));
        EXPECT_EQ(int(W.HelpContext), 59);
        ASSERT_EQ(W.pc1->count(), 2);
        EXPECT_EQ(W.pc1->tabText(0), QStringLiteral("Tabellen-Auswahl"));
        EXPECT_EQ(W.pc1->tabText(1), QStringLiteral("Warnungen"));
        // The combo has to offer as many tables as the repair window's list, so the expected count
        // is read from there and not written down.
        EXPECT_EQ(W.TableCombo->count(), Dlg->SrcList->count());
        EXPECT_EQ(W.TableCombo->currentIndex(), 0);
        EXPECT_EQ(W.TableCombo->maxVisibleItems(), 12);
        EXPECT_EQ(W.TableLocEdit->text(), QString());  // no path until a table is chosen
        EXPECT_TRUE(W.TableLocEdit->isReadOnly());
        EXPECT_TRUE(W.ByDirectBtn->isHidden());
        EXPECT_EQ(W.VerifyBtn->text(), QStringLiteral("&Prüfen"));
        EXPECT_EQ(W.RebuildBtn->text(), QStringLiteral("&Rekonstruieren"));
        // The preselected first entry shows nothing yet.
        EXPECT_FALSE(W.VerifyBtn->isEnabled());
        EXPECT_FALSE(W.RebuildBtn->isEnabled());
        // Index 0 is current although nothing was chosen. All ten property labels must still read
        // 0, which proves that the preselection does not load a table.
        for (QLabel* L : {W.FieldsLB, W.RecSizeLB, W.IndexLB, W.ValidLB, W.RefLB, W.RestructLB, W.AuxPassLB,
                          W.CodePageLB, W.BlockSizeLB, W.TabLvlLB})
            EXPECT_EQ(L->text(), QStringLiteral("0")) << L->objectName().toStdString();

        Choose(W, Artikel);
        // The window may show the path with the separators of the platform; they are turned into
        // slashes before the comparison.
        EXPECT_EQ(QDir::fromNativeSeparators(W.TableLocEdit->text()), ArtikelPath());
        TTableProps Props;
        // Field count, record size and index count are asked from the open database, so a change
        // to the table's structure does not break this test. The labels after them are compared
        // with fixed texts.
        ASSERT_TRUE(TBDEUtil::GetTableProps(Repair, Artikel, Props));
        EXPECT_EQ(W.FieldsLB->text(), QString::number(Props.Fields));
        EXPECT_EQ(W.RecSizeLB->text(), QString::number(Props.RecordSize));
        EXPECT_EQ(W.IndexLB->text(), QString::number(Props.Indexes));
        EXPECT_EQ(W.ValidLB->text(), QStringLiteral("0"));
        EXPECT_EQ(W.RefLB->text(), QStringLiteral("0"));
        EXPECT_EQ(W.RestructLB->text(), QStringLiteral("1"));
        EXPECT_EQ(W.AuxPassLB->text(), QStringLiteral("Nein"));
        EXPECT_EQ(W.CodePageLB->text(), QStringLiteral("UTF-8"));
        EXPECT_EQ(W.BlockSizeLB->text(), QStringLiteral("–"));
        EXPECT_EQ(W.TabLvlLB->text(), QStringLiteral("7"));
        EXPECT_TRUE(W.VerifyBtn->isEnabled());
        EXPECT_TRUE(W.RebuildBtn->isEnabled());
        EXPECT_TRUE(W.MessageLB->text().isEmpty());
    });
}

// The table the start could not open is highlighted in the list: the
// extended repair opens with it chosen, ready to be rebuilt.
TEST_F(ExtendedRepair, TheHighlightedTableIsChosenAndCanBeRebuiltAtOnce)
{
    // The damage has to be on disk before OpenDialog, because the start of the repair window is
    // what meets the unreadable table. 600 rows satisfy the size that DamageOnePage expects.
    FillArticles(Tree.DataDir(), 600);
    DamageOnePage();
    OpenDialog();
    const QList<QListWidgetItem*> Items = Dlg->SrcList->findItems(Artikel, Qt::MatchFixedString);
    ASSERT_EQ(Items.size(), 1);
    // The highlight is the only hint the extended window gets: this test never calls Choose, so
    // the combo text and the path below must come from the list's current item.
    Dlg->SrcList->setCurrentItem(Items.first());
    Run([&](TdlgPdxRep& W) {
        EXPECT_EQ(W.TableCombo->currentText(), Artikel);
        EXPECT_EQ(QDir::fromNativeSeparators(W.TableLocEdit->text()), ArtikelPath());
        ASSERT_TRUE(W.RebuildBtn->isEnabled());
        W.RebuildBtn->click();
        EXPECT_TRUE(W.MessageLB->text().startsWith(QStringLiteral("Rekonstruktion durchgeführt.")))
            << W.MessageLB->text().toStdString();
    });
    // The message alone would not prove the repair. The table is opened again and checked
    // independently of the window.
    Repair.Open();
    EXPECT_EQ(Repair.CheckTable(Artikel), QStringLiteral("ok"));
}

TEST_F(ExtendedRepair, AProtectedOrOldTableCanBeCheckedButNotRebuilt)
{
    FillArticles(Tree.DataDir(), 3);
    if (!Db.Connected())
        Db.Open();
    // Two separate reasons to refuse a rebuild are set up on two tables: a password on one, level
    // 5 on the other. Each must be enough by itself, which is why the second table is also checked
    // to show no password.
    Db.SetTablePassword(Artikel, QStringLiteral("geheim"));
    Db.SetTableLevel(QStringLiteral("BUCHUNG.DB"), 5);
    Run([&](TdlgPdxRep& W) {
        Choose(W, Artikel);
        EXPECT_EQ(W.AuxPassLB->text(), QStringLiteral("Ja"));
        EXPECT_TRUE(W.VerifyBtn->isEnabled());
        EXPECT_FALSE(W.RebuildBtn->isEnabled());
        EXPECT_EQ(W.MessageLB->text(), QStringLiteral("Rekonstruktion nur ohne Passwort und mit Version 7 möglich"));
        ExpectBeep(TBeepKind::Warning);
        // The check still works on the protected table and replaces the refusal text in the
        // message label with its own result.
        W.VerifyBtn->click();
        EXPECT_EQ(W.MessageLB->text(), QStringLiteral("Überprüfung erfolgreich. Tabelle hat keine Fehler."));
        // A table of level 5 likewise.
        Choose(W, QStringLiteral("BUCHUNG.DB"));
        EXPECT_EQ(W.TabLvlLB->text(), QStringLiteral("5"));
        EXPECT_EQ(W.AuxPassLB->text(), QStringLiteral("Nein"));
        EXPECT_FALSE(W.RebuildBtn->isEnabled());
        EXPECT_EQ(W.MessageLB->text(), QStringLiteral("Rekonstruktion nur ohne Passwort und mit Version 7 möglich"));
    });
}

TEST_F(ExtendedRepair, WarningsBeforeAnyCheckReturnToTheFirstPageSilently)
{
    Run([&](TdlgPdxRep& W) {
        // setCurrentWidget reports the page change before it returns, so the window has already
        // switched back when the next line looks. The findings table must stay closed, since no
        // check has filled it.
        W.pc1->setCurrentWidget(W.TabSheet2);
        EXPECT_EQ(W.pc1->currentWidget(), W.TabSheet1);
        EXPECT_FALSE(W.tblVerify.Active());
    });
    ExpectNothingAsked();
}

TEST_F(ExtendedRepair, OnlyTheFourPhasesMoveTheirBars)
{
    Run([&](TdlgPdxRep& W) {
        // Numbers between and beside the four used phases, and a negative one, must be ignored.
        // The value 70 differs from the start value 0, so a bar that moved by mistake would show.
        for (int Phase : {3, 4, 5, 6, 7, 9, -1})
            TUProgress(Phase, 70);
        for (QProgressBar* B : {W.PBHeader, W.PBIndexes, W.PBData, W.PBRebuild})
            EXPECT_EQ(B->value(), 0) << B->objectName().toStdString();
        // Phases 0, 1, 2 and 8 belong to header, indexes, data and rebuild. Each gets its own
        // value, so two bars swapped with each other would be noticed.
        TUProgress(0, 10);
        TUProgress(1, 20);
        TUProgress(2, 30);
        TUProgress(8, 40);
        EXPECT_EQ(W.PBHeader->value(), 10);
        EXPECT_EQ(W.PBIndexes->value(), 20);
        EXPECT_EQ(W.PBData->value(), 30);
        EXPECT_EQ(W.PBRebuild->value(), 40);
    });
}

TEST_F(ExtendedRepair, ADamagedTableIsCheckedListedAndReconstructedWithItsIntactRows)
{
    FillArticles(Tree.DataDir(), 600);
    // The rows are read while the table is still intact; after the damage there would be nothing
    // complete to compare with.
    const QStringList Before = Rows(Artikel);
    DamageOnePage();
    ASSERT_FALSE(LostRowIds.empty());
    QString WarningsPicture, SelectionPicture;
    Run([&](TdlgPdxRep& W) {
        Choose(W, Artikel);
        W.VerifyBtn->click();
        EXPECT_EQ(W.MessageLB->text(), QStringLiteral("Überprüfung beendet. Tabelle muß rekonstruiert werden !"));
        EXPECT_EQ(W.PBData->value(), 100);
        ExpectBeep(TBeepKind::Warning);
        EXPECT_FALSE(QFile::exists(Tree.DataDir() + QStringLiteral("/FEHLER.DB")));

        // Turning to the second page opens the findings table and turning back closes it, as the
        // two Active checks show. The rebuild is started only after it is closed again.
        W.pc1->setCurrentWidget(W.TabSheet2);
        ASSERT_EQ(W.pc1->currentWidget(), W.TabSheet2);
        EXPECT_TRUE(W.tblVerify.Active());
        // This has to stop the step when the grid is empty, because item(0, 0) would be null and
        // is dereferenced below.
        ASSERT_GT(W.grdVerify->rowCount(), 0);
        EXPECT_EQ(W.grdVerify->horizontalHeaderItem(0)->text(), QStringLiteral("Tabelle"));
        EXPECT_EQ(W.grdVerify->horizontalHeaderItem(1)->text(), QStringLiteral("Fehler"));
        EXPECT_EQ(W.grdVerify->item(0, 0)->text(), Artikel);
        EXPECT_FALSE(W.grdVerify->item(0, 1)->text().isEmpty());
        W.show();
        WarningsPicture = RenderCheck::SaveForReview(W.grab().toImage(), QStringLiteral("extended_repair_warnings"));
        W.pc1->setCurrentWidget(W.TabSheet1);
        EXPECT_FALSE(W.tblVerify.Active());

        W.RebuildBtn->click();
        // The row ids around the zeroed page tell how many rows it held.
        EXPECT_EQ(W.MessageLB->text(), QStringLiteral("Rekonstruktion durchgeführt. %1 Datensätze konnten nicht gerettet werden."
                                                      " Beschädigt war Seite %2.")
                                           .arg(LostRowIds.size())
                                           .arg(DamagedPage));
        EXPECT_EQ(W.PBRebuild->value(), 100);
        SelectionPicture = RenderCheck::SaveForReview(W.grab().toImage(), QStringLiteral("extended_repair_selection"));
    });
    EXPECT_TRUE(QFileInfo::exists(WarningsPicture));
    EXPECT_TRUE(QFileInfo::exists(SelectionPicture));
    std::printf("Pictures for review: %s %s\n", qPrintable(WarningsPicture), qPrintable(SelectionPicture));

    // Every row off the damaged page is back as it was; the damaged file is kept.
    const QStringList After = Rows(Artikel);
    // The count and the membership test belong together: the count shows that no more rows
    // vanished than lay on the page, and the loop shows that the remaining ones kept their values.
    EXPECT_EQ(After.size() + int(LostRowIds.size()), Before.size());
    for (const QString& Row : After)
        EXPECT_TRUE(Before.contains(Row)) << Row.toStdString();
    // The folder's name is not fixed, so it is looked up. Exactly one is expected for one rebuild,
    // and the assertion also guards Kept[0].
    const QStringList Kept = QDir(Tree.DataDir() + QStringLiteral("/_Rekonstruktion")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(Kept.size(), 1);
    EXPECT_TRUE(QFile::exists(Tree.DataDir() + QStringLiteral("/_Rekonstruktion/") + Kept[0] + QLatin1Char('/') + Artikel));
    Repair.Open();
    EXPECT_EQ(Repair.CheckTable(Artikel), QStringLiteral("ok"));
}

// One flipped bit in a row's text once came back as that row's value and
// was sealed into the new file; damage on the catalogue page was found but
// not named, and both times the window said the reconstruction succeeded.
TEST_F(ExtendedRepair, RowsOfAPageThatFailedItsChecksumAreLostNeverKeptAndEveryDamagedPageIsNamed)
{
    FillArticles(Tree.DataDir(), 600);
    const QStringList Before = Rows(Artikel);
    const QByteArray Intact = ReadFileBytes(ArtikelPath());
    const auto Cells = PageMap::Cells(Intact, PageMap::RootOf(Intact, "data"));
    const int Size = PageMap::PageSize(Intact);
    // The 'r' of "Krone Nr. ..." of a row in the middle, on its leaf page.
    const PageMap::CellPlace& Hit = Cells[300];
    // The row must lie on a single page. Then the leaf holds all of its bytes, and the text to be
    // damaged is certain to be found there.
    ASSERT_EQ(Hit.Pages.size(), 1u);
    const uint32_t Leaf = *Hit.Pages.begin();
    // The search starts at the leaf's first byte, so an equal byte sequence on an earlier page is
    // not taken. The assertion after it also catches the -1 of a failed search.
    const qsizetype Payload = Intact.indexOf(Hit.Payload, qsizetype(Leaf - 1) * Size);
    ASSERT_GE(Payload, qsizetype(Leaf - 1) * Size);
    // The added 1 steps from the 'K' to the 'r' of "Krone".
    const qsizetype TextAt = Payload + Hit.Payload.indexOf("Krone Nr. ") + 1;
    std::set<int64_t> OnLeaf;
    for (const auto& C : Cells)
        if (C.Pages.count(Leaf))
            OnLeaf.insert(C.RowId);
    // Free bytes of page 1, between its cell pointers and its cells.
    const int Cells1 = int(PageMap::Be(Intact, 103, 2));
    const int PointersEnd = 100 + (uint8_t(Intact[100]) == 13 ? 8 : 12) + 2 * Cells1;
    const int ContentStart = int(PageMap::Be(Intact, 105, 2));
    // The gap must be wide enough for its middle to lie clearly between pointers and cells, so
    // that the flipped bit touches neither.
    ASSERT_GT(ContentStart - PointersEnd, 4);

    // The first case costs all rows of the leaf, although only one letter of one row changed. The
    // second damages no row, so nothing may be lost, yet page 1 must still be named.
    struct Case {
        const char* Name;
        qsizetype At;
        uint32_t Page;
        size_t Lost;
    } Cases[] = {
        {"a row's text on its leaf page", TextAt, Leaf, OnLeaf.size()},
        {"free bytes of the catalogue page", (PointersEnd + ContentStart) / 2, 1, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        QByteArray Damaged = Intact;
        // Flipping the lowest bit turns 'r' (0x72) into 's' (0x73), so "Krone" reads "Ksone". The
        // text stays plausible, and only the page's checksum can give it away.
        Damaged[C.At] = char(Damaged[C.At] ^ 0x01);
        WriteFileBytes(ArtikelPath(), Damaged);
        Run([&](TdlgPdxRep& W) {
            Choose(W, Artikel);
            W.VerifyBtn->click();
            EXPECT_EQ(W.MessageLB->text(), QStringLiteral("Überprüfung beendet. Tabelle muß rekonstruiert werden !"));
            W.pc1->setCurrentWidget(W.TabSheet2);
            ASSERT_GT(W.grdVerify->rowCount(), 0);
            // The finding must name the page that was hit, as its first words. Counting findings
            // would not show whether the right page was found.
            EXPECT_TRUE(W.grdVerify->item(0, 1)->text().startsWith(QStringLiteral("Seite %1 ist beschädigt").arg(C.Page)))
                << W.grdVerify->item(0, 1)->text().toStdString();
            W.pc1->setCurrentWidget(W.TabSheet1);

            W.RebuildBtn->click();
            const QString Pages = QStringLiteral(" Beschädigt war Seite %1.").arg(C.Page);
            if (C.Lost)
                EXPECT_EQ(W.MessageLB->text(),
                          QStringLiteral("Rekonstruktion durchgeführt. %1 Datensätze konnten nicht gerettet werden.")
                                  .arg(C.Lost) +
                              Pages);
            else
                EXPECT_EQ(W.MessageLB->text(), QStringLiteral("Rekonstruktion durchgeführt. Alle Datensätze wurden gerettet.") + Pages);
        });
        const QStringList After = Rows(Artikel);
        EXPECT_EQ(After.size() + qsizetype(C.Lost), Before.size());
        for (const QString& Row : After) {
            EXPECT_TRUE(Before.contains(Row)) << "a changed value was kept: " << Row.toStdString();
            // States the expected corruption outright: the altered word must not appear in any row
            // that came back.
            EXPECT_FALSE(Row.contains(QStringLiteral("Ksone"))) << Row.toStdString();
        }
        Repair.Open();
        EXPECT_EQ(Repair.CheckTable(Artikel), QStringLiteral("ok"));
        // The database is closed before its table file is overwritten. The intact bytes and the
        // removal of the kept copies give the next case the same starting point.
        Repair.Close();
        WriteFileBytes(ArtikelPath(), Intact);
        QDir(Tree.DataDir() + QStringLiteral("/_Rekonstruktion")).removeRecursively();
    }
}

// 4 KB overwritten in a table once passed "Tabelle prüfen" ("Alle (n)
// angewählten Tabellen wurden geprüft") while "Tabelle reparieren" named a
// damaged page; and after the table was reconstructed, closing the window
// still said some tables could not be opened.
TEST_F(ExtendedRepair, TheCheckRunNamesEveryDamagedPageAndAReconstructedTableLeavesNoStaleFailure)
{
    FillArticles(Tree.DataDir(), 600);
    const QByteArray Intact = ReadFileBytes(ArtikelPath());
    const auto Cells = PageMap::Cells(Intact, PageMap::RootOf(Intact, "data"));
    const int Size = PageMap::PageSize(Intact);
    const uint32_t Leaf = *Cells[300].Pages.begin();
    QByteArray Damaged = Intact;
    // The overwritten stretch starts in the middle of the leaf and is 4096 bytes long, so it runs
    // into the following page. With pages of 4096 bytes it covers the second half of Leaf and the
    // first half of Leaf + 1, and both must be named.
    const qsizetype From = qsizetype(Leaf - 1) * Size + Size / 2;
    for (qsizetype i = 0; i < 4096; ++i)
        Damaged[From + i] = char(0x5a ^ (i * 13));
    WriteFileBytes(ArtikelPath(), Damaged);

    OpenDialog();
    Pick({Artikel, QStringLiteral("BUCHUNG.DB")});
    // The answer is registered before the click, because the message appears while the click is
    // still being handled.
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Beschädigte Tabellen gefunden:"));
    Dlg->btnTableVerify->Click();
    // One message has to cover the whole run. The single text is then searched for both pages, and
    // for the absence of the undamaged table.
    ASSERT_EQ(MsgTexts().size(), 1) << StatusLines.join(u'/').toStdString();
    const QString Said = MsgTexts()[0];
    EXPECT_TRUE(Said.contains(QStringLiteral("Tabelle [ARTIKEL.DB]"))) << Said.toStdString();
    for (uint32_t Page : {Leaf, Leaf + 1})
        EXPECT_TRUE(Said.contains(QStringLiteral("Seite %1 ist beschädigt").arg(Page))) << Page << Said.toStdString();
    EXPECT_FALSE(Said.contains(QStringLiteral("BUCHUNG")));
    // The reasons are sentences: ".; " once stood between them.
    EXPECT_FALSE(Said.contains(QStringLiteral(".;"))) << Said.toStdString();
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Tabelle [BUCHUNG.DB mit 0 Datensätzen] wird geprüft.")))
        << StatusLines.join(u'/').toStdString();
    // Both tables were checked; the status line names the damaged one.
    EXPECT_EQ(StatusLines.last(),
              QStringLiteral("Alle (2) angewählten Tabellen wurden geprüft, beschädigt: ARTIKEL.DB"));
    // The flag set here is the state the second half of the test is about: the successful rebuild
    // must clear it again, or closing would still complain.
    EXPECT_TRUE(Dlg->TableFailed);
    EXPECT_EQ(ReadFileBytes(ArtikelPath()), Damaged) << "the check wrote into the damaged table";

    // The message of the check has been dealt with. After the reset, ExpectNothingAsked at the end
    // speaks for the rebuild and the closing alone.
    TestResponder().Reset();
    Run([&](TdlgPdxRep& W) {
        Choose(W, Artikel);
        W.RebuildBtn->click();
        EXPECT_TRUE(W.MessageLB->text().startsWith(QStringLiteral("Rekonstruktion durchgeführt."))) << W.MessageLB->text().toStdString();
    });
    EXPECT_FALSE(Dlg->TableFailed);
    // Cancelling and closing are called directly, one after the other, to go through the closing
    // path that must now stay silent and must not end the program.
    Dlg->btnCancelClick();
    EXPECT_EQ(Dlg->ModalResult(), mrCancel);
    Dlg->FormClose();
    ExpectNothingAsked();
    EXPECT_EQ(ProgramEnds, 0);
}

// A cut file once came back with a part of its rows, and the window said
// the reconstruction succeeded.
TEST_F(ExtendedRepair, ACutFileSaysHowManyRowsItCouldNotSave)
{
    constexpr int Count = 1000;
    FillArticles(Tree.DataDir(), Count);
    const QByteArray Intact = ReadFileBytes(ArtikelPath());
    const auto Cells = PageMap::Cells(Intact, PageMap::RootOf(Intact, "data"));
    ASSERT_EQ(Cells.size(), size_t(Count));
    const int Size = PageMap::PageSize(Intact);
    struct Case {
        const char* Name;
        qsizetype Keep;
    };
    for (const Case& C : {Case{"cut in half", Intact.size() / 2}, Case{"1000 bytes cut", Intact.size() - 1000}}) {
        SCOPED_TRACE(C.Name);
        WriteFileBytes(ArtikelPath(), Intact.left(C.Keep));
        int Lost = 0;
        // A row is lost as soon as one of its pages ends beyond the cut; a page that is only
        // partly there counts as gone. With pages of 4096 bytes and 10000 bytes kept, page 2 ends
        // at 8192 and stays, while page 3 ends at 12288 and is lost.
        for (const auto& Cell : Cells)
            Lost += std::any_of(Cell.Pages.begin(), Cell.Pages.end(),
                                [&](uint32_t P) { return qsizetype(P) * Size > C.Keep; });
        // Makes sure the cut reaches rows at all; otherwise the case would test an undamaged
        // table.
        ASSERT_GT(Lost, 0);
        Run([&](TdlgPdxRep& W) {
            Choose(W, Artikel);
            W.RebuildBtn->click();
            // A count is exact; the rows of the last page the tree names
            // are an estimate, and the window says so.
            static const QRegularExpression Exact(
                QStringLiteral("^Rekonstruktion durchgeführt\\. (\\d+) Datensätze konnten nicht gerettet werden\\.$"));
            static const QRegularExpression About(QStringLiteral(
                "^Rekonstruktion durchgeführt\\. Es konnten etwa (\\d+) Datensätze nicht gerettet werden\\.$"));
            // Both patterns are anchored at start and end, so any additional sentence in the
            // message fails the test. Exactly one wording can match, and it decides how strictly
            // the number is compared.
            const QRegularExpressionMatch M = Exact.match(W.MessageLB->text());
            const QRegularExpressionMatch E = About.match(W.MessageLB->text());
            ASSERT_TRUE(M.hasMatch() || E.hasMatch()) << W.MessageLB->text().toStdString();
            if (M.hasMatch())
                EXPECT_EQ(M.captured(1).toInt(), Lost);
            else
                EXPECT_NEAR(E.captured(1).toInt(), Lost, Count / 20);
        });
        EXPECT_EQ(Rows(Artikel).size(), Count - Lost);
        WriteFileBytes(ArtikelPath(), Intact);
    }
}

// Another table's file under this name once came back as this table: its
// rows and fields, and the check passing.
TEST_F(ExtendedRepair, AnotherTablesFileIsRefusedAndLeftForTheUserToDelete)
{
    FillArticles(Tree.DataDir(), 50);
    const QString Adressen = Tree.DataDir() + QStringLiteral("/ADRESSEN.DB");
    // QFile::copy does not overwrite an existing file, so the table's own file has to go first.
    ASSERT_TRUE(QFile::remove(Adressen));
    ASSERT_TRUE(QFile::copy(ArtikelPath(), Adressen));
    const QByteArray Copied = ReadFileBytes(Adressen);
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Die Datei ADRESSEN.DB gehört zur Tabelle ARTIKEL.DB"));
    Run([&](TdlgPdxRep& W) {
        Choose(W, QStringLiteral("ADRESSEN.DB"));
        W.VerifyBtn->click();
        // The check judges the foreign file as in need of a rebuild, and the button can be
        // clicked; the refusal comes only from the rebuild itself.
        EXPECT_EQ(W.MessageLB->text(), QStringLiteral("Überprüfung beendet. Tabelle muß rekonstruiert werden !"));
        W.RebuildBtn->click();
        EXPECT_EQ(W.MessageLB->text(), QStringLiteral("Rekonstruktion leider ohne Erfolg."));
    });
    // A refused rebuild must leave no trace: the file keeps its bytes, and no folder for kept
    // files is created.
    EXPECT_EQ(ReadFileBytes(Adressen), Copied);
    EXPECT_FALSE(QDir(Tree.DataDir() + QStringLiteral("/_Rekonstruktion")).exists());
}

TEST_F(ExtendedRepair, AFileThatIsNoTableCannotBeRepaired)
{
    {
        // The inner block ends the file's life before the window opens, so the content is flushed
        // and the handle closed by then.
        QFile F(Tree.DataDir() + QStringLiteral("/KAPUTT.DB"));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(QByteArray(5000, 'x'));
    }
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Fehler beim Füllen der Tabellenstruktur"));
    Run([&](TdlgPdxRep& W) {
        // The name is added by hand, so Choose finds it whether or not the list took up the broken
        // file.
        W.TableCombo->addItem(QStringLiteral("KAPUTT.DB"));
        Choose(W, QStringLiteral("KAPUTT.DB"));
        EXPECT_EQ(W.FieldsLB->text(), QStringLiteral("0"));  // nothing to show
        W.VerifyBtn->click();
        EXPECT_EQ(W.MessageLB->text(), QStringLiteral("Überprüfung beendet. Tabelle kann nicht repariert werden !"));
        W.RebuildBtn->click();
    });
    // Neither the check nor the failed rebuild may change a file the program cannot read as a
    // table.
    EXPECT_EQ(ReadFileBytes(Tree.DataDir() + QStringLiteral("/KAPUTT.DB")), QByteArray(5000, 'x'));
}

TEST_F(ExtendedRepair, APictureOfTheReferenceCheckIsSavedForReview)
{
    // Two records share the reference 17 but differ in type, number field and customer, so the
    // picture shows a conflict between two documents. The dialog is built directly, without the
    // repair window.
    std::vector<TBelegRec> List(2);
    List[0].Referenz = 17;
    List[0].BelegTyp = 0;
    List[0].RG_Nummer = QStringLiteral("202401000123");
    List[0].Kunde = QStringLiteral("10001");
    List[0].Name = QStringLiteral("Praxis Muster");
    List[1].Referenz = 17;
    List[1].BelegTyp = 8;
    List[1].AufNummer = QStringLiteral("202400000815");
    List[1].Kunde = QStringLiteral("10002");
    List[1].Name = QStringLiteral("Praxis Beispiel");
    TdlgPdxRepairRefCheck Dialog;
    Dialog.FillReferences(List);
    Dialog.show();
    const QString Png = RenderCheck::SaveForReview(Dialog.grab().toImage(), QStringLiteral("reference_check"));
    EXPECT_TRUE(QFileInfo::exists(Png)) << Png.toStdString();
    // The path is printed because the test only proves that the picture exists; its look has to be
    // judged by a person.
    std::printf("Picture for review: %s\n", qPrintable(Png));
}

}  // namespace
