// The data grid scrolled sideways as the user does it: with the scroll bar,
// the arrow keys, Home and End, Tab. It moves by whole columns, so the first
// column shown starts at the grid's left edge with its whole title, and the
// current cell stays in full view.
#include "lib/kalvorutil/data/TDBGrid.h"

#include "tests/lib/kalvorutil/data/DataControlsFixture.h"
#include "tests/lib/kalvorutil/data/TextInk.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>

#include <functional>

namespace {

class GridSideways : public DataControlsFixture {
public:
    void SetUp() override
    {
        DataControlsFixture::SetUp();
        RenderCheck::Pin(View);
        // Five columns, about twice as wide together as the grid.
        View.SetSelected({QStringLiteral("Nr\t6\tNummer"), QStringLiteral("Name\t20\tName"),
                          QStringLiteral("Gruppe\t7\tGruppe"), QStringLiteral("Betrag\t10\tBetrag"),
                          QStringLiteral("Datum\t10\tDatum")});
        View.SetDataSource(&Source);
        View.resize(300, 200);
        View.show();
        QApplication::setActiveWindow(&View);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&View));
        View.setFocus();
        View.setCurrentIndex(View.Model().index(0, 0));
        ASSERT_GT(Bar().maximum(), 0) << "the columns must not fit, or nothing scrolls";
    }
    void TearDown() override
    {
        View.SetDataSource(nullptr);
        DataControlsFixture::TearDown();
    }

    QScrollBar& Bar() const { return *View.horizontalScrollBar(); }
    int Columns() const { return View.Model().columnCount(); }
    int FirstShown() const { return View.horizontalHeader()->logicalIndexAt(0); }
    void Key(Qt::Key K, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        QTest::keyClick(&View, K, Mods);
        QCoreApplication::processEvents();
    }
    // A click on the scroll bar's right arrow, where the user clicks it.
    void ClickRightArrow()
    {
        QStyleOptionSlider Option;
        Option.initFrom(&Bar());
        Option.orientation = Qt::Horizontal;
        Option.minimum = Bar().minimum();
        Option.maximum = Bar().maximum();
        Option.sliderPosition = Option.sliderValue = Bar().value();
        Option.singleStep = Bar().singleStep();
        Option.pageStep = Bar().pageStep();
        const QRect Arrow =
            Bar().style()->subControlRect(QStyle::CC_ScrollBar, &Option, QStyle::SC_ScrollBarAddLine, &Bar());
        ASSERT_TRUE(Arrow.isValid());
        QTest::mouseClick(&Bar(), Qt::LeftButton, Qt::NoModifier, Arrow.center());
        QCoreApplication::processEvents();
    }

    // What the window shows, as painted: parts left out of a repaint keep
    // what stood there before.
    QImage OnScreen() const
    {
        QCoreApplication::processEvents();
        return View.screen()->grabWindow(View.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The first column shown starts at the left edge: its title in the title
    // row and its cells in the rows; on the screen the title is drawn whole
    // and the cells stand where a fresh painting puts them.
    void ExpectFirstShownColumnWhole()
    {
        const int First = FirstShown();
        ASSERT_GE(First, 0);
        const QHeaderView& Titles = *View.horizontalHeader();
        EXPECT_EQ(Titles.sectionViewportPosition(First), 0) << "title of column " << First;
        EXPECT_EQ(View.visualRect(View.Model().index(0, First)).left(), 0) << "cells of column " << First;
        const QImage Screen = OnScreen();
        const QRect Title = QRect(Titles.x() + Titles.sectionViewportPosition(First), Titles.y(),
                                  Titles.sectionSize(First), Titles.height())
                                .intersected(Titles.geometry());
        const QString Text = View.Model().headerData(First, Qt::Horizontal, Qt::DisplayRole).toString();
        const QImage Alone = TextInk::Alone(Text, Titles.font(), RenderCheck::WindowText);
        EXPECT_EQ(RenderCheck::Count(Screen, Title, RenderCheck::WindowText),
                  RenderCheck::Count(Alone, Alone.rect(), RenderCheck::WindowText))
            << "the title \"" << Text.toStdString() << "\" drawn whole";
        QWidget& Cells = *View.viewport();
        EXPECT_TRUE(Screen.copy(QRect(Cells.mapTo(&View, QPoint(0, 0)), Cells.size())) ==
                    Cells.grab().toImage().convertToFormat(QImage::Format_RGB32))
            << "the cells on the screen as painted anew";
    }
    void ExpectCurrentCellWhole()
    {
        const QRect Cell = View.visualRect(View.currentIndex());
        EXPECT_TRUE(View.viewport()->rect().contains(Cell))
            << "current cell " << View.currentIndex().column() << " at " << Cell.left() << ".." << Cell.right()
            << " in a view " << View.viewport()->width() << " wide";
    }
    void ExpectLastColumnWhole()
    {
        const QRect Last = View.visualRect(View.Model().index(0, Columns() - 1));
        EXPECT_LE(Last.right(), View.viewport()->rect().right()) << "the last column shown whole at the end";
    }

    TDBGrid View;
};

// Qt lined the last column up with the right edge at the end of the range,
// so the first column shown lost its left part and its title ("Zahn",
// "Nummer", "Planung" in the windows) was cut.
TEST_F(GridSideways, AtTheEndOfTheScrollBarTheFirstColumnShownStartsAtTheLeftEdge)
{
    const struct {
        const char* Name;
        std::function<void(GridSideways&)> ToTheEnd;
    } Ways[] = {
        {"bar set to its end", [](GridSideways& T) { T.Bar().setValue(T.Bar().maximum()); }},
        {"bar dragged to its end", [](GridSideways& T) { T.Bar().triggerAction(QAbstractSlider::SliderToMaximum); }},
        {"right arrow clicked to the end",
         [](GridSideways& T) {
             for (int N = 0; N < T.Columns() && T.Bar().value() < T.Bar().maximum(); ++N) {
                 T.ClickRightArrow();
                 SCOPED_TRACE(N);
                 T.ExpectFirstShownColumnWhole();
             }
         }},
        {"End key", [](GridSideways& T) { T.Key(Qt::Key_End); }},
    };
    for (const auto& W : Ways) {
        SCOPED_TRACE(W.Name);
        View.setCurrentIndex(View.Model().index(0, 0));
        Bar().setValue(0);
        W.ToTheEnd(*this);
        EXPECT_EQ(Bar().value(), Bar().maximum());
        EXPECT_GT(FirstShown(), 0);
        ExpectFirstShownColumnWhole();
        ExpectLastColumnWhole();
    }
}

// Walking the row cell by cell to its end and back, each cell the user lands
// on is shown whole and the grid never starts inside a column.
TEST_F(GridSideways, WalkingThroughTheCellsKeepsTheCurrentCellAndTheFirstColumnWhole)
{
    const struct {
        const char* Name;
        Qt::Key Forth, Back;
        Qt::KeyboardModifiers BackMods;
    } Walks[] = {
        {"arrow keys", Qt::Key_Right, Qt::Key_Left, Qt::NoModifier},
        {"Tab and Shift+Tab", Qt::Key_Tab, Qt::Key_Backtab, Qt::ShiftModifier},
    };
    for (const auto& W : Walks) {
        SCOPED_TRACE(W.Name);
        View.setCurrentIndex(View.Model().index(2, 0));
        Bar().setValue(0);
        for (int C = 1; C < Columns(); ++C) {
            SCOPED_TRACE(C);
            Key(W.Forth);
            ASSERT_EQ(View.currentIndex().column(), C);
            ExpectCurrentCellWhole();
            ExpectFirstShownColumnWhole();
        }
        EXPECT_EQ(Bar().value(), Bar().maximum()) << "the last cell reached scrolls to the end";
        ExpectLastColumnWhole();
        for (int C = Columns() - 2; C >= 0; --C) {
            SCOPED_TRACE(C);
            Key(W.Back, W.BackMods);
            ASSERT_EQ(View.currentIndex().column(), C);
            ASSERT_EQ(View.currentIndex().row(), 2);
            ExpectCurrentCellWhole();
            ExpectFirstShownColumnWhole();
        }
    }
}

TEST_F(GridSideways, EndAndHomeShowTheLastAndTheFirstCellWhole)
{
    Key(Qt::Key_End);
    EXPECT_EQ(View.currentIndex().column(), Columns() - 1);
    ExpectCurrentCellWhole();
    ExpectFirstShownColumnWhole();
    Key(Qt::Key_Home);
    EXPECT_EQ(View.currentIndex().column(), 0);
    EXPECT_EQ(Bar().value(), 0);
    ExpectCurrentCellWhole();
    ExpectFirstShownColumnWhole();
}

// A cell being edited keeps its editor over it while the grid scrolls to
// its end under it, so the typed text goes where the user sees it.
TEST_F(GridSideways, TheEditorOfACellMovesWithItsColumnToTheEnd)
{
    // A steady text cursor: a blink between the two pictures is no fault.
    const int Flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto Restore = qScopeGuard([Flash] { QApplication::setCursorFlashTime(Flash); });
    const QModelIndex Cell = View.Model().index(1, Columns() - 2);
    View.setCurrentIndex(Cell);
    Bar().setValue(1);
    Key(Qt::Key_F2);
    QWidget* Editor = View.indexWidget(Cell);
    ASSERT_NE(Editor, nullptr) << "F2 opens the cell's editor";
    Bar().setValue(Bar().maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(Editor->geometry().left(), View.visualRect(Cell).left());
    ExpectFirstShownColumnWhole();
}

// Scrolled to the end, the grid keeps starting at a column's edge when it is
// made narrower or wider, when the user widens the last column, and when a
// column scrolled out of view changes its width (a new font) or is hidden.
TEST_F(GridSideways, ResizingAtTheEndKeepsTheFirstColumnShownWhole)
{
    const struct {
        const char* Name;
        std::function<void(GridSideways&)> Change;
    } Changes[] = {
        {"grid narrower", [](GridSideways& T) { T.View.resize(T.View.width() - 37, T.View.height()); }},
        {"grid wider", [](GridSideways& T) { T.View.resize(T.View.width() + 53, T.View.height()); }},
        {"last column wider",
         [](GridSideways& T) {
             QHeaderView& H = *T.View.horizontalHeader();
             H.resizeSection(T.Columns() - 1, H.sectionSize(T.Columns() - 1) + 41);
         }},
        {"first column wider while scrolled out of view",
         [](GridSideways& T) {
             QHeaderView& H = *T.View.horizontalHeader();
             H.resizeSection(0, H.sectionSize(0) + 13);
         }},
        // The scroll bar counts only the columns shown.
        {"first column hidden", [](GridSideways& T) { T.View.hideColumn(0); }},
    };
    for (const auto& C : Changes) {
        SCOPED_TRACE(C.Name);
        View.resize(300, 200);
        View.showColumn(0);
        View.SetSelected(View.Selected());  // the columns' own widths again
        Bar().setValue(Bar().maximum());
        QCoreApplication::processEvents();
        ASSERT_GT(FirstShown(), 0);
        C.Change(*this);
        QCoreApplication::processEvents();
        ExpectFirstShownColumnWhole();
        if (Bar().value() == Bar().maximum())
            ExpectLastColumnWhole();
    }
}

}  // namespace
