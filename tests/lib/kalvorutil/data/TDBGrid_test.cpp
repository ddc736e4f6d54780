// The data grid: windows of rows over a large table, the current row
// following the cursor both ways, columns, editing, colours and footers.
#include "lib/kalvorutil/data/TDBGrid.h"

#include "tests/lib/kalvorutil/data/DataControlsFixture.h"
#include "tests/lib/kalvorutil/data/TextInk.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// Tests the grid over a bound table by driving three sides, the view, its model and the data set,
// and checking that the other two follow. Most tests use the fixture's thirty records, already
// bound when the test body starts, and one fills a large table of its own. Rows count from 0 and
// record numbers from 1, so record 7 stands in row 6. Tests of the look show the grid, render it
// to a picture and count pixels of a given colour inside a cell's or title's rectangle, often
// against the same text drawn alone. Column lists, callbacks and alignments are therefore set
// before the picture is taken.
class Grid : public DataControlsFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the last step binds the grid to its Source.
        DataControlsFixture::SetUp();
        // Pinning comes before the grid is shown or measured, because the pixel tests compare
        // against the colours and font of RenderCheck.
        RenderCheck::Pin(View);
        View.resize(400, 300);
        View.SetDataSource(&Source);
    }
    // Searches the grid's present columns, so the answer changes with each new column list. A
    // field that is not in the list gives -1, which Cell passes on as it is.
    int Column(const char* FieldName) const
    {
        for (int C = 0; C < View.Model().columnCount(); ++C)
            if (View.Model().Columns()[static_cast<size_t>(C)].FieldName == QLatin1String(FieldName))
                return C;
        return -1;
    }
    // The column is looked up anew at each call. Fetch the index after SetSelected, since the same
    // field may then stand in another column.
    QModelIndex Cell(int Row, const char* FieldName) const { return View.Model().index(Row, Column(FieldName)); }
    // A column title's rectangle in the grid's own coordinates.
    QRect Title(int Section) const
    {
        const QHeaderView& H = *View.horizontalHeader();
        // The header reports a section's position relative to itself and moves it when scrolled.
        // Adding the header's own x and y gives the place in a picture of the whole grid.
        return QRect(H.x() + H.sectionViewportPosition(Section), H.y(), H.sectionSize(Section), H.height());
    }
    // Takes the picture only once the window is exposed. The check is an EXPECT because an ASSERT
    // returns without a value and cannot stand in a function that returns an image.
    QImage Shown()
    {
        View.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&View));
        return RenderCheck::Render(View);
    }
    // The column where a text drawn alone at x = 0 has its first pixel.
    static int LeftBearing(const QString& Text, const QFont& Font)
    {
        const QImage Alone = TextInk::Alone(Text, Font, Qt::red);
        // TextInk::Alone is taken to start the text one font height in from the left, so that
        // offset comes off again. With a height of 16 and the first ink in column 17 the bearing
        // is 1.
        return TextInk::FirstColumn(Alone, Alone.rect(), Qt::red) - QFontMetrics(Font).height();
    }

    TDBGrid View;
};

// Works from the engine alone, so that no fixture grid or small table takes part in the count of
// rows read.
class GridOverALargeTable : public EngineFixture {};

TEST_F(GridOverALargeTable, OpensAndJumpsToTheLastRowReadingOnlyAFewHundredRows)
{
    TFieldDefs Defs;
    Defs.Add(QStringLiteral("Nr"), ftInteger);
    Defs.Add(QStringLiteral("Name"), ftString, 20);
    TIndexDefs Indexes;
    Indexes.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
    // The primary index on Nr puts the records in the order of their numbers, so the last row is
    // the one numbered 200000.
    Db->CreateTable(QStringLiteral("GROSS.DB"), Defs, Indexes);
    constexpr int Rows = 200000;
    {
        // Fill lives only in this block. It is gone before the table is opened again below, and
        // its work does not enter the count of rows read.
        auto Fill = OpenTable(QStringLiteral("GROSS"));
        // One transaction spans all the appends, so the rows are committed together instead of one
        // by one.
        Db->StartTransaction();
        for (int N = 1; N <= Rows; ++N)
            Fill->AppendRecord({N, QStringLiteral("Zeile %1").arg(N)});
        Db->Commit();
    }
    auto Table = OpenTable(QStringLiteral("GROSS"));
    // Taken after opening and before the grid is bound, so the difference below holds just what
    // the grid and the jump to the end read.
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
    // Pending events and a forced repaint make the grid fetch the rows it shows at the end.
    // Without them the count could be taken before that reading happened.
    QCoreApplication::processEvents();
    View.repaint();
    EXPECT_EQ(View.currentIndex().row(), Rows - 1);
    EXPECT_EQ(View.Model().data(View.Model().index(Rows - 1, 1), Qt::DisplayRole).toString(),
              QStringLiteral("Zeile 200000"));
    // Both the first window and the one at the end must fit in this limit. A grid that walked the
    // table to reach its end would read some 200000 rows.
    EXPECT_LT(Table->RowsRead() - Before, 400);
    EXPECT_EQ(Table->RecNo(), Rows) << "reading windows puts the cursor back";
    // The source lets go of the data set before the table is destroyed, since the grid and the
    // source both outlive it here.
    Source.SetDataSet(nullptr);
    Table.reset();
}

TEST_F(Grid, WithoutAColumnListTheVisibleFieldsMakeTheColumns)
{
    FieldOf("Notiz").Visible = false;
    FieldOf("Betrag").SetDisplayLabel(QStringLiteral("Summe"));
    // The grid was bound in SetUp, before the fields were changed. Unbinding and binding again
    // makes it build its columns from the fields as they are now.
    View.SetDataSource(nullptr);
    View.SetDataSource(&Source);
    EXPECT_EQ(View.Model().columnCount(), 6);
    EXPECT_EQ(View.Model().headerData(Column("Betrag"), Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Summe"));
    // Row 2 is the third record, hence the name ending in 3.
    EXPECT_EQ(View.Model().data(Cell(2, "Name"), Qt::DisplayRole).toString(), QStringLiteral("Konto 3"));
}

// A grid built before its data set opens is held: its column list, its
// binding and the opening with its moves rebuild nothing, and the last
// release lays out rows, columns and the current row once, as they stand.
TEST_F(Grid, AHeldGridLaysOutNothingUntilItsLastReleaseAndThenOnce)
{
    // Undoes the binding from SetUp and closes the table, so that binding and opening both happen
    // during the hold.
    View.SetDataSource(nullptr);
    Table->Close();
    // Counts full rebuilds of the model. It is created after the unbinding and closing, so their
    // resets are not counted.
    QSignalSpy Resets(&View.Model(), &QAbstractItemModel::modelReset);
    View.Model().BeginUpdate();
    // A second hold on top of the first: holds are counted, and two releases are needed before the
    // grid lays anything out.
    View.Model().BeginUpdate();
    View.SetSelected({QStringLiteral("Nr\t6\tNummer"), QStringLiteral("Name\t20\tName")});
    View.SetDataSource(&Source);
    Table->Open();
    Table->SetRecNo(7);
    Table->Edit();
    FieldOf("Name").SetAsString(QStringLiteral("Kasse"));
    Table->Post();
    // Takes the count from two to one. The table is open with thirty records by now, yet the model
    // still shows no rows and has not been reset.
    View.Model().EndUpdate();
    EXPECT_EQ(Resets.count(), 0);
    EXPECT_EQ(View.Model().rowCount(), 0);

    View.Model().EndUpdate();
    EXPECT_EQ(Resets.count(), 1);
    EXPECT_EQ(View.Model().rowCount(), 30);
    EXPECT_EQ(View.Model().columnCount(), 2);
    // The cursor was moved to record 7 during the hold, and the single layout picks that up as row
    // 6, along with the name posted there.
    EXPECT_EQ(View.currentIndex().row(), 6);
    EXPECT_EQ(View.Model().data(Cell(6, "Name"), Qt::DisplayRole).toString(), QStringLiteral("Kasse"));

    // Released, it follows its data set at once; a hold without a notice
    // rebuilds nothing at its release.
    Table->SetRecNo(3);
    // Following the cursor is a move of the current row and not a rebuild, so the reset count
    // stays at 1 until the table closes.
    EXPECT_EQ(View.currentIndex().row(), 2);
    View.Model().BeginUpdate();
    View.Model().EndUpdate();
    EXPECT_EQ(Resets.count(), 1);
    Table->Close();
    EXPECT_EQ(Resets.count(), 2);
    EXPECT_EQ(View.Model().rowCount(), 0);
}

TEST_F(Grid, AColumnListGivesFieldsWidthsTitlesAndReadOnlyColumns)
{
    // The parts of an entry are split by tabs: field, width in characters, title, and T for a
    // read-only column or F for one that can be edited.
    View.SetSelected({QStringLiteral("Nr\t6\tNummer\tF"), QStringLiteral("Betrag\t8\tKasse\tT")});
    ASSERT_EQ(View.Model().columnCount(), 2);
    EXPECT_EQ(View.Model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Nummer"));
    // A lower bound only: six digits plus 4 pixels. The column may be wider, because its title
    // also has to fit.
    EXPECT_GE(View.columnWidth(0), View.fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 4);
    EXPECT_TRUE(View.Model().flags(View.Model().index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(View.Model().flags(View.Model().index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(View.Model().data(View.Model().index(3, 1), Qt::DisplayRole).toString(), QStringLiteral("6"));
}

TEST_F(Grid, TheCurrentRowAndTheCursorFollowEachOther)
{
    // One direction is tested from the view to the cursor, the next two moves from the cursor to
    // the view. Row 5 is record 6, and record 10 is row 9.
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
    // Of the numbers 1 to 30 the filter leaves 21 to 30, so ten rows remain and the first of them
    // shows 21.
    EXPECT_EQ(View.Model().rowCount(), 10);
    EXPECT_EQ(View.Model().data(Cell(0, "Nr"), Qt::DisplayRole).toString(), QStringLiteral("21"));
    Table->SetFiltered(false);

    // While controls are disabled the cursor goes to record 30 and changes it. Enabling them must
    // bring both the move and the new text to the grid in one go.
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
    // Ticking the box is enough to move the cursor to that row and put the record in edit state.
    // The value is not posted yet.
    ASSERT_TRUE(View.Model().setData(Aktiv, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(Table->RecNo(), 3);
    EXPECT_EQ(Table->State(), dsEdit);
    View.setCurrentIndex(Cell(4, "Aktiv"));
    EXPECT_EQ(Table->State(), dsBrowse) << "leaving the row posts it";
    // Leaving the row took the cursor to record 5, so it has to go back to record 3 before the
    // field can be read.
    Table->SetRecNo(3);
    EXPECT_TRUE(FieldOf("Aktiv").AsBoolean());
}

TEST_F(Grid, EditingACellAssignsTheFieldAndFiresAfterUpdateField)
{
    QStringList Updated;
    // Collects the field names, so the comparison below shows both that the event came for the
    // right field and that it came once.
    View.AfterUpdateField = [&](QObject* Sender, TField* F) {
        EXPECT_EQ(Sender, &View);
        Updated << F->FieldName();
    };
    // The text uses the decimal comma, is stored as the number 12.5 and is shown with the comma
    // again.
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
    // The place of the new row is asked of the model, not assumed. If it is row 2, that row is
    // empty and row 3 shows Konto 3: rows behind the insertion move down by one.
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
    // The text is no integer, so the assignment is refused: setData returns false and one message
    // reaches the user instead of an exception reaching the caller.
    EXPECT_FALSE(View.Model().setData(Cell(0, "Nr"), QStringLiteral("abc"), Qt::EditRole));
    EXPECT_EQ(MsgTexts().size(), 1);
    // Ends whatever edit the refused value left open, so that no half-changed record is carried
    // into the teardown.
    Table->Cancel();
}

TEST_F(Grid, AColourCallbacksBackgroundShowsInTheRenderedGrid)
{
    View.OnCalcCellColors = [](QObject*, TField* F, bool Highlight, TColor& Font, TColor& Brush, bool&) {
        // Highlighted cells are left alone, which is why the checks below look at row 1 and not at
        // the current row 0.
        if (F && F->FieldName() == QLatin1String("Name") && !Highlight) {
            Brush = RGBColor(0, 200, 0);
            Font = clRed;
        }
    };
    View.SetSelected({QStringLiteral("Nr\t6\tNr\tF"), QStringLiteral("Name\t12\tName\tF")});
    View.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
    const QImage Image = RenderCheck::Render(View);
    // visualRect counts from the viewport's corner, while the picture covers the whole grid with
    // its titles, so the viewport's position is added.
    const QRect SecondRow = View.visualRect(Cell(1, "Name")).translated(View.viewport()->pos());
    // More than half the area is asked for, not all of it, since text and lines take some pixels.
    // The Nr column must have none of this green.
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
    // A strip 16 pixels high that ends two pixels above the grid's lower edge: at a height of 300
    // it covers y 282 to 297.
    const QRect FooterArea(0, View.height() - 18, View.width(), 16);
    EXPECT_GT(RenderCheck::Count(Image, FooterArea, RenderCheck::ButtonText), 5) << "footer text is drawn";
    // The footer's margin once replaced the one the title row needs, and the
    // rows covered the titles.
    EXPECT_GT(View.viewport()->y(), View.horizontalHeader()->geometry().bottom());
    EXPECT_GT(RenderCheck::Count(Image, Title(0), RenderCheck::WindowText), 10) << "the titles stay visible";
    RenderCheck::SaveForReview(Image, QStringLiteral("dbgrid_footer"));
}

// The title hook handed the title background to Qt as the text colour, so
// every grid drew its titles grey on grey.
TEST_F(Grid, TitlesAreDrawnInTheTitleFontColourMendsTheInvisibleTitles)
{
    View.SetSelected({QStringLiteral("Nr\t6\tNr"), QStringLiteral("Name\t12\tName"),
                      QStringLiteral("Betrag\t8\tBetrag")});
    const QImage Image = Shown();
    RenderCheck::SaveForReview(Image, QStringLiteral("dbgrid_titles"));
    for (int C = 0; C < 3; ++C) {
        SCOPED_TRACE(C);
        const QRect T = Title(C);
        EXPECT_GT(RenderCheck::Count(Image, T, RenderCheck::WindowText), 10) << "title text in the font's colour";
        // Text must be there and the background must still fill most of the title, so neither a
        // missing text nor a wrong fill passes.
        EXPECT_GT(RenderCheck::Count(Image, T, RenderCheck::Face), T.width() * T.height() / 2)
            << "on the title colour";
    }
}

TEST_F(Grid, TheTitleEventStillChangesTitleColourFontAndFontColour)
{
    View.SetSelected({QStringLiteral("Nr\t6\tNr"), QStringLiteral("Name\t12\tName")});
    const QColor Yellow(255, 255, 0), Red(255, 0, 0);
    // Font and both colours come in with the grid's defaults and go out as changed. Each column
    // changes only a part, so the test also sees that the rest keeps its default.
    View.OnCalcTitleAttributes = [](QObject*, TField* F, QFont& Font, TColor& FontColor, TColor& Brush) {
        EXPECT_EQ(FontColor, clWindowText) << "the event sees the title font's colour";
        EXPECT_EQ(Brush, clBtnFace);
        if (F && F->FieldName() == QLatin1String("Name"))
            Brush = clYellow;
        else {
            FontColor = clRed;
            Font.setBold(true);
        }
    };
    const QImage Image = Shown();
    EXPECT_GT(RenderCheck::Count(Image, Title(1), Yellow), Title(1).width() * Title(1).height() / 2);
    EXPECT_GT(RenderCheck::Count(Image, Title(1), RenderCheck::WindowText), 10);
    EXPECT_GT(RenderCheck::Count(Image, Title(0), Red), 10);
    // No pixel in the default colour may remain, or the title would have been drawn twice or only
    // partly in red.
    EXPECT_EQ(RenderCheck::Count(Image, Title(0), RenderCheck::WindowText), 0);
    const QFont Changed = View.Model().headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>();
    EXPECT_TRUE(Changed.bold());
    EXPECT_EQ(Changed.pixelSize(), RenderCheck::PinnedFont().pixelSize()) << "changed from the title row's font";
}

// Columns were as wide as their characters in the font's average width, which
// is narrower than a digit: a postcode of six digits showed as "20…".
TEST_F(Grid, AColumnHoldsAsManyDigitsAsItHasCharactersMendsTheCutPostcode)
{
    const struct { int Chars; const char* Digits; } Cases[] = {{1, "7"}, {6, "123456"}, {8, "10000001"},
                                                               {20, "12345678901234567890"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Digits);
        Table->SetRecNo(2);
        Table->Edit();
        FieldOf("Name").SetAsString(QString::fromLatin1(C.Digits));
        Table->Post();
        // The cursor leaves record 2 again, so the cell measured in row 1 is not the current one.
        Table->First();
        View.SetSelected({QStringLiteral("Nr\t4\tNr"), QStringLiteral("Name\t%1\tName").arg(C.Chars)});
        const QImage Image = Shown();
        const QModelIndex Digits = Cell(1, "Name");
        // The colour is asked of the model, so the lone text is drawn with the same ink as the
        // cell and the two pixel counts can be compared.
        const QColor Ink = View.Model().data(Digits, Qt::ForegroundRole).value<QColor>();
        const QRect Area = View.visualRect(Digits).translated(View.viewport()->pos());
        const QImage Alone = TextInk::Alone(QString::fromLatin1(C.Digits), View.font(), Ink);
        // Equal counts mean the same glyphs were drawn. Cut digits, or an ellipsis in their place,
        // would change the number.
        EXPECT_EQ(RenderCheck::Count(Image, Area, Ink), RenderCheck::Count(Alone, Alone.rect(), Ink))
            << "every digit drawn, none elided";
    }
}

// A column of few characters under a longer title cut the title ("Nummer"
// over six digits lost its last letters): the column takes the title's width,
// in the font the title event gives it, whichever way it aligns the title. A
// field wider than its title keeps the width of its characters.
TEST_F(Grid, AColumnIsNeverNarrowerThanItsTitleMendsTheCutNummer)
{
    const struct { const char* Name; QString Column; TAlignment Alignment; bool Bold; } Cases[] = {
        {"six digits", QStringLiteral("Nr\t6\tNummer"), taLeftJustify, false},
        {"three digits, centred", QStringLiteral("Nr\t3\tKassenzuschuss"), taCenter, false},
        {"bold by the event, right", QStringLiteral("Nr\t5\tMaximal"), taRightJustify, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Set before the column list, because the width has to be worked out with the font that
        // this event gives the title. Bold text needs more room.
        View.OnCalcTitleAttributes = [&C](QObject*, TField* F, QFont& Font, TColor&, TColor&) {
            if (F && F->FieldName() == QLatin1String("Nr"))
                Font.setBold(C.Bold);
        };
        View.SetTitleAlignment(QStringLiteral("Nr"), C.Alignment);
        View.SetSelected({C.Column, QStringLiteral("Name\t20\tName")});
        const QImage Image = Shown();
        // Takes everything from the third part on, so "Nr\t6\tNummer" gives "Nummer". This holds
        // as long as the cases carry no fourth part.
        const QString Text = C.Column.section(QLatin1Char('\t'), 2);
        QFont Font = View.horizontalHeader()->font();
        Font.setBold(C.Bold);
        const QImage Alone = TextInk::Alone(Text, Font, RenderCheck::WindowText);
        EXPECT_EQ(RenderCheck::Count(Image, Title(0), RenderCheck::WindowText),
                  RenderCheck::Count(Alone, Alone.rect(), RenderCheck::WindowText))
            << "the whole title drawn";
        EXPECT_EQ(View.columnWidth(1),
                  int(std::ceil(20 * QFontMetricsF(View.font()).horizontalAdvance(QLatin1Char('0')))) +
                      View.CellPadding())
            << "a field wider than its title keeps its characters' width";
    }
}

// A title wider than its column was centred and cut on both sides ("Nummer"
// showed as "umm"). When the user drags a column narrower than its title, the
// title keeps its beginning at the column's left edge and is cut at the end,
// whichever way the column aligns its title.
TEST_F(Grid, ATitleWiderThanItsColumnKeepsItsBeginningMendsTheCentredClip)
{
    const QString Long = QStringLiteral("Kassenzuschuss");
    const int Bearing = LeftBearing(Long, View.font());
    const QImage Alone = TextInk::Alone(Long, View.font(), RenderCheck::WindowText);
    const int Whole = RenderCheck::Count(Alone, Alone.rect(), RenderCheck::WindowText);
    const struct { const char* Name; TAlignment Alignment; } Cases[] = {
        {"left", taLeftJustify}, {"centre", taCenter}, {"right", taRightJustify}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        View.SetTitleAlignment(QStringLiteral("Nr"), C.Alignment);
        View.SetSelected({QStringLiteral("Nr\t3\t") + Long, QStringLiteral("Name\t12\tName")});
        // Must follow SetSelected, which would widen the column to its title again. With digits 7
        // pixels wide the column becomes 25, far too narrow for this title.
        View.horizontalHeader()->resizeSection(0, QFontMetrics(View.font()).horizontalAdvance(QStringLiteral("000")) + 4);
        const QImage Image = Shown();
        const QRect T = Title(0);
        // The text starts two pixels inside the column, and its first ink lies further in by the
        // bearing of the first letter. The expected value is the same for all three alignments.
        EXPECT_EQ(TextInk::FirstColumn(Image, T, RenderCheck::WindowText), T.left() + 2 + Bearing);
        EXPECT_LE(TextInk::LastColumn(Image, T, RenderCheck::WindowText), T.right() - 2);
        const int Drawn = RenderCheck::Count(Image, T, RenderCheck::WindowText);
        EXPECT_GT(Drawn, 0);
        // Something is drawn but less than the whole title, which proves that the column really
        // was too narrow in this case.
        EXPECT_LT(Drawn, Whole);
    }
}

TEST_F(Grid, ATitleThatFitsIsPlacedByItsColumnsTitleAlignment)
{
    const struct { const char* Name; TAlignment Alignment; } Cases[] = {
        {"left", taLeftJustify}, {"centre", taCenter}, {"right", taRightJustify}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        View.SetTitleAlignment(QStringLiteral("Name"), C.Alignment);
        // Twenty characters leave plenty of room beside the short title, so the three alignments
        // give clearly different places.
        View.SetSelected({QStringLiteral("Nr\t4\tNr"), QStringLiteral("Name\t20\tName")});
        const QImage Image = Shown();
        const QRect T = Title(1);
        const int First = TextInk::FirstColumn(Image, T, RenderCheck::WindowText);
        const int Last = TextInk::LastColumn(Image, T, RenderCheck::WindowText);
        // A negative column would mean that no ink was found, and the distances below would then
        // say nothing.
        ASSERT_GE(First, 0);
        switch (C.Alignment) {
        case taLeftJustify: EXPECT_LE(First - T.left(), 4); break;
        case taRightJustify: EXPECT_LE(T.right() - Last, 4); break;
        // Compares the middle of the ink with the middle of the title. Ink from column 60 to 89
        // has its middle at 74.5, and two pixels of leeway allow for bearings and rounding.
        case taCenter: EXPECT_NEAR((First + Last) / 2.0, T.center().x(), 2.0); break;
        }
        // The mask drops the vertical part of the alignment, so only left, centre or right is
        // compared.
        EXPECT_EQ(View.Model().headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                  C.Alignment == taLeftJustify ? Qt::AlignLeft
                  : C.Alignment == taCenter   ? Qt::AlignHCenter
                                              : Qt::AlignRight)
            << "a new column list keeps the alignment";
    }
}

TEST_F(Grid, SelectAllMarksEveryRowForTheCaller)
{
    // Multiple selection is switched on first, as the test then marks more than one row at a time.
    View.SetMultiSelect(true);
    View.SelectAll();
    const std::vector<TBookmark> Marks = View.SelectedBookmarks();
    ASSERT_EQ(Marks.size(), 30u);
    // Going to the last bookmark lands on record 30, so the marks come in row order and can be
    // used to move the data set's cursor.
    Table->GotoBookmark(Marks.back());
    EXPECT_EQ(FieldOf("Nr").AsInteger(), 30);
    View.UnselectAll();
    EXPECT_TRUE(View.SelectedBookmarks().empty());
}

}  // namespace
