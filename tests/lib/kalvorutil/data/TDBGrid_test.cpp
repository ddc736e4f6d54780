// The data grid: windows of rows over a large table, the current row
// following the cursor both ways, columns, editing, colours and footers.
#include "lib/kalvorutil/data/TDBGrid.h"

#include "tests/lib/kalvorutil/data/DataControlsFixture.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QHeaderView>
#include <QTest>

namespace {

class Grid : public DataControlsFixture {
protected:
    void SetUp() override
    {
        DataControlsFixture::SetUp();
        RenderCheck::Pin(View);
        View.resize(400, 300);
        View.SetDataSource(&Source);
    }
    int Column(const char* FieldName) const
    {
        for (int C = 0; C < View.Model().columnCount(); ++C)
            if (View.Model().Columns()[static_cast<size_t>(C)].FieldName == QLatin1String(FieldName))
                return C;
        return -1;
    }
    QModelIndex Cell(int Row, const char* FieldName) const { return View.Model().index(Row, Column(FieldName)); }

    TDBGrid View;
};

class GridOverALargeTable : public EngineFixture {};

TEST_F(GridOverALargeTable, OpensAndJumpsToTheLastRowReadingOnlyAFewHundredRows)
{
    TFieldDefs Defs;
    Defs.Add(QStringLiteral("Nr"), ftInteger);
    Defs.Add(QStringLiteral("Name"), ftString, 20);
    TIndexDefs Indexes;
    Indexes.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
    Db->CreateTable(QStringLiteral("GROSS.DB"), Defs, Indexes);
    constexpr int Rows = 200000;
    {
        auto Fill = OpenTable(QStringLiteral("GROSS"));
        Db->StartTransaction();
        for (int N = 1; N <= Rows; ++N)
            Fill->AppendRecord({N, QStringLiteral("Zeile %1").arg(N)});
        Db->Commit();
    }
    auto Table = OpenTable(QStringLiteral("GROSS"));
    const int64_t Before = Table->RowsRead();
    TDataSource Source;
    Source.SetDataSet(Table.get());
    TDBGrid View;
    View.resize(400, 300);
    View.SetDataSource(&Source);
    View.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
    EXPECT_EQ(View.Model().rowCount(), Rows);
    Table->Last();
    QCoreApplication::processEvents();
    View.repaint();
    EXPECT_EQ(View.currentIndex().row(), Rows - 1);
    EXPECT_EQ(View.Model().data(View.Model().index(Rows - 1, 1), Qt::DisplayRole).toString(),
              QStringLiteral("Zeile 200000"));
    EXPECT_LT(Table->RowsRead() - Before, 400);
    EXPECT_EQ(Table->RecNo(), Rows) << "reading windows puts the cursor back";
    Source.SetDataSet(nullptr);
    Table.reset();
}

TEST_F(Grid, WithoutAColumnListTheVisibleFieldsMakeTheColumns)
{
    FieldOf("Notiz").Visible = false;
    FieldOf("Betrag").SetDisplayLabel(QStringLiteral("Summe"));
    View.SetDataSource(nullptr);
    View.SetDataSource(&Source);
    EXPECT_EQ(View.Model().columnCount(), 6);
    EXPECT_EQ(View.Model().headerData(Column("Betrag"), Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Summe"));
    EXPECT_EQ(View.Model().data(Cell(2, "Name"), Qt::DisplayRole).toString(), QStringLiteral("Konto 3"));
}

TEST_F(Grid, AColumnListGivesFieldsWidthsTitlesAndReadOnlyColumns)
{
    View.SetSelected({QStringLiteral("Nr\t6\tNummer\tF"), QStringLiteral("Betrag\t8\tKasse\tT")});
    ASSERT_EQ(View.Model().columnCount(), 2);
    EXPECT_EQ(View.Model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Nummer"));
    EXPECT_EQ(View.columnWidth(0), 6 * View.fontMetrics().averageCharWidth() + 4);
    EXPECT_TRUE(View.Model().flags(View.Model().index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(View.Model().flags(View.Model().index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(View.Model().data(View.Model().index(3, 1), Qt::DisplayRole).toString(), QStringLiteral("6"));
}

TEST_F(Grid, TheCurrentRowAndTheCursorFollowEachOther)
{
    View.setCurrentIndex(Cell(5, "Name"));
    EXPECT_EQ(Table->RecNo(), 6);
    Table->SetRecNo(10);
    EXPECT_EQ(View.currentIndex().row(), 9);
    Table->First();
    EXPECT_EQ(View.currentIndex().row(), 0);
}

TEST_F(Grid, RowCountFollowsTheFilterAndDisabledControlsHoldTheGrid)
{
    Table->SetFilter(QStringLiteral("Nr > 20"));
    Table->SetFiltered(true);
    EXPECT_EQ(View.Model().rowCount(), 10);
    EXPECT_EQ(View.Model().data(Cell(0, "Nr"), Qt::DisplayRole).toString(), QStringLiteral("21"));
    Table->SetFiltered(false);

    Table->DisableControls();
    Table->Last();
    Table->Edit();
    FieldOf("Name").SetAsString(QStringLiteral("still"));
    Table->Post();
    EXPECT_EQ(View.currentIndex().row(), 0) << "the grid stands still while controls are disabled";
    Table->EnableControls();
    EXPECT_EQ(View.currentIndex().row(), 29);
    EXPECT_EQ(View.Model().data(Cell(29, "Name"), Qt::DisplayRole).toString(), QStringLiteral("still"));
}

TEST_F(Grid, ACheckBoxColumnWritesItsBoolean)
{
    const QModelIndex Aktiv = Cell(2, "Aktiv");
    EXPECT_EQ(View.Model().data(Aktiv, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(View.Model().flags(Aktiv) & Qt::ItemIsUserCheckable);
    ASSERT_TRUE(View.Model().setData(Aktiv, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(Table->RecNo(), 3);
    EXPECT_EQ(Table->State(), dsEdit);
    View.setCurrentIndex(Cell(4, "Aktiv"));
    EXPECT_EQ(Table->State(), dsBrowse) << "leaving the row posts it";
    Table->SetRecNo(3);
    EXPECT_TRUE(FieldOf("Aktiv").AsBoolean());
}

TEST_F(Grid, EditingACellAssignsTheFieldAndFiresAfterUpdateField)
{
    QStringList Updated;
    View.AfterUpdateField = [&](QObject* Sender, TField* F) {
        EXPECT_EQ(Sender, &View);
        Updated << F->FieldName();
    };
    ASSERT_TRUE(View.Model().setData(Cell(0, "Betrag"), QStringLiteral("12,5"), Qt::EditRole));
    EXPECT_EQ(Updated, QStringList{QStringLiteral("Betrag")});
    EXPECT_DOUBLE_EQ(FieldOf("Betrag").AsFloat(), 12.5);
    EXPECT_EQ(View.Model().data(Cell(0, "Betrag"), Qt::DisplayRole).toString(), QStringLiteral("12,5"));
    Table->Post();
}

TEST_F(Grid, ARecordBeingInsertedShowsAsARowOfItsOwn)
{
    Table->SetRecNo(3);
    Table->Insert();
    ASSERT_EQ(View.Model().rowCount(), 31);
    const int At = View.Model().CurrentRow();
    EXPECT_EQ(View.Model().data(Cell(At, "Name"), Qt::DisplayRole).toString(), QString());
    EXPECT_EQ(View.Model().data(Cell(At + 1, "Name"), Qt::DisplayRole).toString(),
              QStringLiteral("Konto %1").arg(At + 1));
    EXPECT_EQ(View.Model().data(Cell(30, "Name"), Qt::DisplayRole).toString(), QStringLiteral("Konto 30"));
    Table->Cancel();
    EXPECT_EQ(View.Model().rowCount(), 30);
}

TEST_F(Grid, ABadValueGoesToTheUser)
{
    EXPECT_FALSE(View.Model().setData(Cell(0, "Nr"), QStringLiteral("abc"), Qt::EditRole));
    EXPECT_EQ(MsgTexts().size(), 1);
    Table->Cancel();
}

TEST_F(Grid, AColourCallbacksBackgroundShowsInTheRenderedGrid)
{
    View.OnCalcCellColors = [](QObject*, TField* F, bool Highlight, TColor& Font, TColor& Brush, bool&) {
        if (F && F->FieldName() == QLatin1String("Name") && !Highlight) {
            Brush = RGBColor(0, 200, 0);
            Font = clRed;
        }
    };
    View.SetSelected({QStringLiteral("Nr\t6\tNr\tF"), QStringLiteral("Name\t12\tName\tF")});
    View.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
    const QImage Image = RenderCheck::Render(View);
    const QRect SecondRow = View.visualRect(Cell(1, "Name")).translated(View.viewport()->pos());
    EXPECT_GT(RenderCheck::Count(Image, SecondRow, QColor(0, 200, 0)), SecondRow.width() * SecondRow.height() / 2);
    const QRect FirstColumn = View.visualRect(Cell(1, "Nr")).translated(View.viewport()->pos());
    EXPECT_EQ(RenderCheck::Count(Image, FirstColumn, QColor(0, 200, 0)), 0);
}

TEST_F(Grid, FootersShowTheTextsSet)
{
    View.SetSelected({QStringLiteral("Name\t12\tName\tF"), QStringLiteral("Betrag\t10\tBetrag\tF")});
    View.SetFooterVisible(true);
    View.SetColumnFooter(QStringLiteral("Name"), QStringLiteral("Gesamt"));
    View.SetColumnFooter(QStringLiteral("Betrag"), QStringLiteral("697,50"));
    EXPECT_EQ(View.Model().FooterText(0), QStringLiteral("Gesamt"));
    EXPECT_EQ(View.Model().FooterText(1), QStringLiteral("697,50"));
    View.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
    const QImage Image = RenderCheck::Render(View);
    const QRect FooterArea(0, View.height() - 18, View.width(), 16);
    EXPECT_GT(RenderCheck::Count(Image, FooterArea, RenderCheck::ButtonText), 5) << "footer text is drawn";
    RenderCheck::SaveForReview(Image, QStringLiteral("dbgrid_footer"));
}

TEST_F(Grid, SelectAllMarksEveryRowForTheCaller)
{
    View.SetMultiSelect(true);
    View.SelectAll();
    const std::vector<TBookmark> Marks = View.SelectedBookmarks();
    ASSERT_EQ(Marks.size(), 30u);
    Table->GotoBookmark(Marks.back());
    EXPECT_EQ(FieldOf("Nr").AsInteger(), 30);
    View.UnselectAll();
    EXPECT_TRUE(View.SelectedBookmarks().empty());
}

}  // namespace
