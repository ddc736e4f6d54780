// The grid with memo text and titles aligned on their own.
#include "lib/kalvorutil/data/JXDBShowGrid.h"

#include "tests/lib/kalvorutil/data/DataControlsFixture.h"
#include "tests/lib/kalvorutil/data/TextInk.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

namespace {

// Tests use this as a measure of text: the count in a cell is compared with the count of the same
// text drawn alone, so the exact position of the text in the cell does not matter.
int Ink(const QImage& Image, const QRect& Area, const QColor& Color)
{
    return RenderCheck::Count(Image, Area, Color);
}

// Puts the grid on the base fixture's table with three columns, which the tests address by number:
// 0 is Nr, 1 is Name, 2 is Notiz, the memo. Rows count from 0 but record numbers from 1, so a text
// posted at record 2 is looked for in row 1.
class ShowGrid : public DataControlsFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the grid is given its Source below.
        DataControlsFixture::SetUp();
        RenderCheck::Pin(View);
        View.resize(500, 200);
        View.SetSelected({QStringLiteral("Nr\t4\tNr"), QStringLiteral("Name\t12\tName"),
                          QStringLiteral("Notiz\t25\tNotiz")});
        View.SetDataSource(&Source);
    }
    // A section's position counts from the header's own left edge. Adding the header's place in
    // the view gives coordinates that fit the rendered picture of the whole view.
    QRect Title(int Section) const
    {
        const QHeaderView& H = *View.horizontalHeader();
        return QRect(H.x() + H.sectionViewportPosition(Section), H.y(), H.sectionSize(Section), H.height());
    }
    // visualRect answers in viewport coordinates, which begin below the titles, so the rectangle
    // is moved by the viewport's place in the view. Ask only once the grid is shown and laid out;
    // a rectangle taken earlier may not fit the picture.
    QRect Cell(int Row, int Column) const
    {
        const QRect R = View.visualRect(View.Model().index(Row, Column));
        return R.translated(View.viewport()->pos());
    }
    // Waits until the window is exposed, so that the layout is done before the picture is taken
    // and before Title and Cell are asked. The check is an EXPECT because an ASSERT cannot stand
    // in a function that returns a value.
    QImage Shown()
    {
        View.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&View));
        return RenderCheck::Render(View);
    }
    QColor TitleInk() const { return ColorToQColor(clWindowText, View.horizontalHeader()->palette()); }

    // As a member of the derived fixture the grid is destroyed before the base's Source, which it
    // was given by address.
    TJXDBShowGrid View;
};

}  // namespace

TEST(MemoFirstLine, CutsAtTheFirstCarriageReturnThenAtTheFirstLineFeed)
{
    struct Case {
        const char* Name;
        const char* Text;
        const char* Expected;
    };
    // "A\nB\rC" tells the order of the cuts: the carriage return leaves "A\nB", then the line feed
    // leaves "A". A text that begins with a break gives an empty line, not the next line with
    // text.
    const Case Cases[] = {
        {"CR LF", "Erste\r\nZweite", "Erste"}, {"LF alone", "Erste\nZweite", "Erste"},
        {"CR alone", "Erste\rZweite", "Erste"}, {"LF before CR", "A\nB\rC", "A"},
        {"one line", "Nur eine", "Nur eine"},   {"starts with a break", "\r\nText", ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(MemoFirstLine(QString::fromLatin1(C.Text)), QString::fromLatin1(C.Expected));
    }
}

TEST_F(ShowGrid, AMemoWithTwoLinesShowsItsFirstLine)
{
    Table->SetRecNo(2);
    Table->Edit();
    FieldOf("Notiz").SetAsString(QStringLiteral("Erste Zeile\r\nZweite Zeile"));
    Table->Post();
    // Moves the current record away from record 2, so the cell in row 1 is drawn as one of a row
    // that is not current.
    Table->First();
    EXPECT_TRUE(View.DefaultDrawingTitles);
    const QImage I = Shown();
    const QColor TextColor = ColorToQColor(clWindowText);
    const QImage Alone = TextInk::Alone(QStringLiteral("Erste Zeile"), View.font(), TextColor);
    // Equal counts mean that the first line is drawn whole and nothing of the second is added; a
    // count that is only above zero would not show that.
    EXPECT_EQ(Ink(I, Cell(1, 2), TextColor), Ink(Alone, Alone.rect(), TextColor));
}

// Only memo fields are cut to their first line, at a line feed as at a
// carriage return: a text field keeps both lines of a text with a line break.
TEST_F(ShowGrid, OnlyAMemoIsCutAtItsFirstLineFeed)
{
    // Makes the rows tall enough for two lines of text; in a low row the second line of Name could
    // be clipped and the comparison below would say nothing.
    View.verticalHeader()->setDefaultSectionSize(48);
    Table->SetRecNo(2);
    Table->Edit();
    FieldOf("Name").SetAsString(QStringLiteral("Oben\nUnten"));
    FieldOf("Notiz").SetAsString(QStringLiteral("Erste\nZweite"));
    Table->Post();
    Table->First();
    const QImage I = Shown();
    const QColor TextColor = ColorToQColor(clWindowText);
    const QImage Top = TextInk::Alone(QStringLiteral("Oben"), View.font(), TextColor);
    // More ink than "Oben" alone can only come from "Unten", so the text field kept its second
    // line.
    EXPECT_GT(Ink(I, Cell(1, 1), TextColor), Ink(Top, Top.rect(), TextColor));
    const QImage First = TextInk::Alone(QStringLiteral("Erste"), View.font(), TextColor);
    EXPECT_EQ(Ink(I, Cell(1, 2), TextColor), Ink(First, First.rect(), TextColor));
}

TEST_F(ShowGrid, ARightAlignedTitleStandsRightWhileItsDataStayLeft)
{
    View.SetTitleAlignment(QStringLiteral("Name"), taRightJustify);
    const QImage I = Shown();
    const QRect T = Title(1);
    const int TitleRight = TextInk::LastColumn(I, T, TitleInk());
    ASSERT_GE(TitleRight, 0);
    // Allows for a small margin: with the title's right edge at 299, ink must reach column 292 or
    // beyond.
    EXPECT_GT(TitleRight, T.right() - 8) << "the title ends at the column's right edge";
    const QColor TextColor = ColorToQColor(clWindowText);
    const QRect Data = Cell(2, 1);
    const int DataLeft = TextInk::FirstColumn(I, Data, TextColor);
    // Needed before the next check, since a negative result would also count as less than the left
    // edge plus 8 and pass.
    ASSERT_GE(DataLeft, 0);
    EXPECT_LT(DataLeft, Data.left() + 8) << "the data start at the left";
}

TEST_F(ShowGrid, TitlesHaveARaisedInnerEdgeOnlyWithRowLines)
{
    QImage I = Shown();
    const QRect T = Title(1);
    // The bevel is probed three pixels in from the left, clear of the corner where the side edge
    // meets the top and bottom ones.
    EXPECT_EQ(RenderCheck::At(I, T.left() + 3, T.top()), RenderCheck::Highlight3D);
    EXPECT_EQ(RenderCheck::At(I, T.left() + 3, T.bottom()), RenderCheck::Shadow3D);
    View.SetOptions(View.Options() & ~TDBGridOptions(dgRowLines));
    // The window is already shown, so a fresh render is enough; T still holds the title's place
    // from the first picture.
    I = RenderCheck::Render(View);
    EXPECT_EQ(RenderCheck::At(I, T.left() + 3, T.top()), RenderCheck::Face);
}

TEST_F(ShowGrid, WithoutDefaultDrawingTitlesOnlyOnDrawColumnCellPaintsThem)
{
    View.DefaultDrawingTitles = false;
    std::vector<int> TitleCells;
    int DataCells = 0;
    View.OnDrawColumnCell = [&](QObject* Sender, QPainter& Canvas, const QRect& Rect, int DataCol,
                                const TGridColumn& Column, TGridDrawState State) {
        EXPECT_EQ(Sender, &View);
        // The handler is called for titles and data cells alike, and only gdFixed in the state
        // tells a title. Without this return data cells would be counted as titles and the Name
        // column painted red all the way down.
        if (!(State & gdFixed)) {
            ++DataCells;
            return;
        }
        TitleCells.push_back(DataCol);
        if (Column.FieldName == QLatin1String("Name"))
            Canvas.fillRect(Rect.adjusted(2, 2, -2, -2), Qt::red);
    };
    const QImage I = Shown();
    EXPECT_EQ(Ink(I, Title(0), TitleInk()), 0) << "no title text of the grid's own";
    EXPECT_EQ(Ink(I, Title(2), TitleInk()), 0);
    EXPECT_GT(Ink(I, Title(1), Qt::red), 0);
    // At least three, not exactly three: each painting of the header calls the handler once for
    // each of the three titles, and showing and rendering may paint it more than once.
    EXPECT_GE(TitleCells.size(), 3u);
    EXPECT_GT(DataCells, 0) << "data cells reach the handler after their default drawing";
}

// Each option a form switches off changes what the user sees or can do; with
// all of them on the grid shows its titles and lines, opens an editor on
// typing and moves between cells with Tab.
TEST_F(ShowGrid, SwitchedOffOptionsHideTitlesAndLinesAndStopEditingAndTabbing)
{
    struct Case {
        const char* Name;
        TDBGridOptions Off;
        bool Titles, Grid, Editor, TabMovesCell;
    };
    // showGrid stands for both kinds of line together, so taking away either one turns it off; the
    // kind that stays is then drawn by the grid itself, which OneKindOfLineAloneIsStillDrawn
    // checks.
    const Case Cases[] = {
        {"all on", {}, true, true, true, true},
        {"titles off", dgTitles, false, true, true, true},
        {"row lines off", dgRowLines, true, false, true, true},
        {"column lines off", dgColLines, true, false, true, true},
        {"editing off", dgEditing, true, true, false, true},
        {"tabs off", dgTabs, true, true, true, false},
    };
    const TDBGridOptions All = View.Options();
    QWidget Next;  // where Tab goes when it leaves the grid
    Next.setFocusPolicy(Qt::StrongFocus);
    View.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each case starts again from the full set, so an option switched off in one case is back
        // on in the next.
        View.SetOptions(All & ~C.Off);
        QApplication::processEvents();
        EXPECT_EQ(View.horizontalHeader()->isVisible(), C.Titles);
        EXPECT_EQ(View.showGrid(), C.Grid);
        View.setFocus();
        View.setCurrentIndex(View.Model().index(1, 1));
        QTest::keyClick(View.viewport(), Qt::Key_X);
        EXPECT_EQ(View.indexWidget(View.Model().index(1, 1)) != nullptr, C.Editor) << "typing opens an editor";
        // Escape drops the typed X instead of storing it, so the next case finds the data
        // unchanged.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        View.setCurrentIndex(View.Model().index(1, 0));
        View.setFocus();
        // The Tab check is only meaningful from column 0: had the current cell stayed in column 1,
        // the "tabs off" case would fail and the others could pass without any move.
        ASSERT_EQ(View.currentIndex().column(), 0);
        QTest::keyClick(&View, Qt::Key_Tab);
        EXPECT_EQ(View.currentIndex().column() == 1, C.TabMovesCell);
    }
}

// A memo cell shows one line of its text: neither typing, F2 nor a double
// click opens an editor that would write that line over the whole memo; the
// other cells of the row stay editable.
TEST_F(ShowGrid, AMemoCellIsNotEditedInPlaceAndKeepsItsLines)
{
    const QString Memo = QStringLiteral("Erste Zeile\r\nZweite Zeile");
    Table->SetRecNo(2);
    Table->Edit();
    FieldOf("Notiz").SetAsString(Memo);
    Table->Post();
    Table->First();
    View.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
    const QModelIndex MemoCell = View.Model().index(1, 2);
    // Way 0 types a letter, 1 presses F2 and 2 double-clicks the middle of the cell.
    for (int Way = 0; Way < 3; ++Way) {
        SCOPED_TRACE(Way);
        View.setFocus();
        View.setCurrentIndex(MemoCell);
        if (Way == 0)
            QTest::keyClick(View.viewport(), Qt::Key_X);
        else if (Way == 1)
            QTest::keyClick(View.viewport(), Qt::Key_F2);
        else
            QTest::mouseDClick(View.viewport(), Qt::LeftButton, {}, View.visualRect(MemoCell).center());
        EXPECT_EQ(View.indexWidget(MemoCell), nullptr);
        // Return would commit an editor if one had opened after all, so the comparison below would
        // also catch a memo overwritten with its first line.
        if (QApplication::focusWidget())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(FieldOf("Notiz").AsString(), Memo);
    }
    // The counter-check: the same key opens an editor in the Name cell of the same row, so the
    // null results above come from the memo column and not from a grid that cannot be edited at
    // all.
    View.setFocus();
    View.setCurrentIndex(View.Model().index(1, 1));
    QTest::keyClick(View.viewport(), Qt::Key_X);
    EXPECT_NE(View.indexWidget(View.Model().index(1, 1)), nullptr) << "a text cell is still edited";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

// With only one kind of line on, the grid still draws that kind along the
// cells: column lines at each cell's right edge, row lines at its bottom.
TEST_F(ShowGrid, OneKindOfLineAloneIsStillDrawn)
{
    const TDBGridOptions All = View.Options();
    QImage I = Shown();
    QRect C = Cell(1, 1);
    // With both kinds on, the table's own line lies one pixel outside the cell's rectangle. A line
    // drawn alone lies inside it: for a right edge at 180 the colour is taken at 181 here and
    // looked for at 180 below.
    const QColor Line = RenderCheck::At(I, C.right() + 1, C.center().y());  // the table's own grid line
    View.SetOptions(All & ~TDBGridOptions(dgRowLines));
    I = RenderCheck::Render(View);
    // Measured again, because switching the table's own lines off can change the cell's rectangle.
    C = Cell(1, 1);
    EXPECT_EQ(RenderCheck::At(I, C.right(), C.center().y()), Line) << "column line";
    // Probed at the middle of the bottom edge, away from the column line at the right, which would
    // otherwise be taken for a row line.
    EXPECT_NE(RenderCheck::At(I, C.center().x(), C.bottom()), Line) << "no row line";
    View.SetOptions(All & ~TDBGridOptions(dgColLines));
    I = RenderCheck::Render(View);
    C = Cell(1, 1);
    EXPECT_NE(RenderCheck::At(I, C.right(), C.center().y()), Line) << "no column line";
    EXPECT_EQ(RenderCheck::At(I, C.center().x(), C.bottom()), Line) << "row line";
}

// Saves a picture to be looked at and compares no pixels. Each memo has a second line, "weiter
// unten", which must not be seen in it.
TEST_F(ShowGrid, ReviewPictureWithAMemoColumn)
{
    for (int N = 1; N <= 4; ++N) {
        Table->SetRecNo(N);
        Table->Edit();
        FieldOf("Notiz").SetAsString(QStringLiteral("Notiz %1\r\nweiter unten").arg(N));
        Table->Post();
    }
    Table->First();
    View.SetTitleAlignment(QStringLiteral("Nr"), taCenter);
    View.SetTitleAlignment(QStringLiteral("Notiz"), taRightJustify);
    RenderCheck::SaveForReview(Shown(), QStringLiteral("TJXDBShowGrid_memo"));
}

namespace {

// The columns a form keeps: a line that is no record or names no field gives
// no column and leaves the others; an alignment the grid does not know is
// the left one; what comes back is what the grid shows.
TEST(ShowGridColumns, AFormsColumnLinesGiveTheColumnsAndDamagedLinesAreLeftOut)
{
    TJXDBShowGrid Grid;
    // Of the four lines two survive: the tab-separated one is no record and the third names no
    // field. Name therefore becomes column 1 although it comes last.
    Grid.SetColumnLines({QStringLiteral(R"({"FieldName":"Nr","Width":6,"Title":"Nummer","TitleAlignment":"taCenter"})"),
                         QStringLiteral("Name\t12\tName"),
                         QStringLiteral(R"({"Width":9,"Title":"ohne Feld"})"),
                         QStringLiteral(R"({"FieldName":"Name","ReadOnly":true,"TitleAlignment":"rechts"})")});
    const std::vector<TGridColumn>& Columns = Grid.Model().Columns();
    // An ASSERT, since the checks below index both columns.
    ASSERT_EQ(Columns.size(), 2u);
    EXPECT_EQ(Columns[0].FieldName, QStringLiteral("Nr"));
    EXPECT_EQ(Columns[0].Width, 6);
    EXPECT_EQ(Columns[0].Title, QStringLiteral("Nummer"));
    EXPECT_EQ(Columns[0].TitleAlignment, taCenter);
    EXPECT_EQ(Columns[1].Title, QStringLiteral("Name")) << "a column without title shows its field's name";
    EXPECT_TRUE(Columns[1].ReadOnly);
    EXPECT_EQ(Columns[1].TitleAlignment, taLeftJustify);
    EXPECT_EQ(Grid.horizontalHeader()->count(), 2);
    // Feeding the written lines into a second grid must give the same lines again, so a form can
    // store and reload its columns without loss; the centred title shows that the alignment
    // travels too.
    TJXDBShowGrid Again;
    Again.SetColumnLines(Grid.ColumnLines());
    EXPECT_EQ(Again.ColumnLines(), Grid.ColumnLines());
    EXPECT_EQ(Again.Model().Columns()[0].TitleAlignment, taCenter);
}

}  // namespace
