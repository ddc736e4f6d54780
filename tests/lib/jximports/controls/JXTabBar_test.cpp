// The ruler with indent marks: snapping to the raster, the limits between
// the marks, the all-left coupling, positions and their errors, and the
// aligned edit's text area.
#include "lib/jximports/controls/JXTabBar.h"

#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXRichEdit.h"
#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Ruler : public testing::Test {
protected:
    void SetUp() override
    {
        RenderCheck::Pin(Form);
        Form.resize(400, 200);
        Bar = new TJXTabBar(&Form);
        Bar->move(0, 0);
        Bar->resize(320, 19);
        Bar->OnMarkChanging = [this](QObject*, TJXTBTMKind K, int Pos) { Changing << qMakePair(int(K), Pos); };
        Bar->OnMarkChanged = [this](QObject*, TJXTBTMKind K, int Pos) { Changed << qMakePair(int(K), Pos); };
        Form.show();
        QApplication::processEvents();
        ASSERT_NE(Bar->Mark(tmFirstLeft), nullptr);
    }
    // Drags a mark so that its left lands at Pos after the text's left edge.
    void Drag(TJXTBTMKind K, int Pos)
    {
        TJXTBTextMark* M = Bar->Mark(K);
        M->DragStart(M->x());
        M->DragTo(Bar->x() + Bar->BorderWidth() + Pos);
        M->DragEnd();
    }
    QWidget Form;
    TJXTabBar* Bar = nullptr;
    QList<QPair<int, int>> Changing, Changed;
};

}  // namespace

TEST_F(Ruler, MarksStartAtTheTextEdgesInTheirShapes)
{
    EXPECT_EQ(Bar->size(), QSize(320, 19));
    EXPECT_EQ(Bar->Mark(tmFirstLeft)->geometry(), QRect(0, 0, 9, 8));
    EXPECT_EQ(Bar->Mark(tmOtherLeft)->geometry(), QRect(0, 19 - 7, 9, 8));
    EXPECT_EQ(Bar->Mark(tmAllLeft)->geometry(), QRect(0, 19, 9, 6));
    EXPECT_EQ(Bar->Mark(tmAllRight)->geometry(), QRect(320 - 9, 19 - 7, 9, 8));
    EXPECT_EQ(Bar->Mark(tmFirstLeft)->parentWidget(), &Form);
    EXPECT_TRUE(Bar->Mark(tmAllLeft)->mask().isEmpty());
    // Pointing down: the bottom row holds only the tip.
    const QRegion Down = Bar->Mark(tmFirstLeft)->mask();
    EXPECT_TRUE(Down.contains(QPoint(4, 7)));
    EXPECT_FALSE(Down.contains(QPoint(0, 7)));
    EXPECT_FALSE(TextMarkPicture(QStringLiteral("TEXTMARK3")).isNull());
    EXPECT_EQ(Bar->GetMarkPos(tmAllRight), 311);
}

TEST_F(Ruler, DraggedMarksSnapToTheRasterInTheParentsCoordinates)
{
    Bar->SetBorderWidth(4);
    Bar->SetMarksRaster(10);
    Drag(tmFirstLeft, 17);
    EXPECT_EQ(Bar->GetMarkPos(tmFirstLeft), 20);
    Drag(tmFirstLeft, 14);
    EXPECT_EQ(Bar->GetMarkPos(tmFirstLeft), 10);
    ASSERT_FALSE(Changed.isEmpty());
    EXPECT_EQ(Changed.last(), qMakePair(int(tmFirstLeft), 10));
}

// A wider border narrows the room of the marks: the left marks stay where
// the user put them unless the new left limit passes them, and the right mark
// keeps its distance from the bar's right edge.
TEST_F(Ruler, ChangingTheBorderWidthKeepsTheLeftMarksWhereTheLimitsAllow)
{
    // Dragged with the mouse: grabbed 4 pixels in, let go where the mark's
    // left edge is wanted.
    const auto MouseDrag = [](TJXTBTextMark* M, int ParentX) {
        QTest::mousePress(M, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QTest::mouseMove(M, QPoint(ParentX - M->x() + 4, 4));
        QTest::mouseRelease(M, Qt::LeftButton, Qt::NoModifier, QPoint(ParentX - M->x() + 4, 4));
    };
    MouseDrag(Bar->Mark(tmFirstLeft), 40);
    MouseDrag(Bar->Mark(tmOtherLeft), 3);
    ASSERT_EQ(Bar->Mark(tmOtherLeft)->x(), 3);
    ASSERT_EQ(Bar->Mark(tmFirstLeft)->x(), 40);
    Bar->SetBorderWidth(6);
    EXPECT_EQ(Bar->Mark(tmFirstLeft)->x(), 40);
    EXPECT_EQ(Bar->GetMarkPos(tmFirstLeft), 34);
    EXPECT_EQ(Bar->Mark(tmOtherLeft)->x(), 6) << "pushed in by the left limit";
    EXPECT_EQ(Bar->Mark(tmAllLeft)->x(), 6);
    EXPECT_EQ(Bar->Mark(tmAllRight)->x(), 320 - 9 - 6);
}

TEST_F(Ruler, AnAlignedBarWiderThanItsParentPutsTheRightMarkAtTheParentsEdge)
{
    Bar->SetBorderWidth(5);
    SetAlign(Bar, alTop);
    ASSERT_EQ(Bar->width(), 400);
    Bar->resize(520, 19);
    QApplication::processEvents();
    EXPECT_EQ(Bar->width(), 400);
    EXPECT_EQ(Bar->Mark(tmAllRight)->x(), 400 - 9 - 5);
}

TEST_F(Ruler, TheFirstLeftMarkStopsAtTheRightMarkAndARasterRefusesTheMove)
{
    Bar->SetMarkPos(tmAllRight, 200);
    Drag(tmFirstLeft, 300);
    EXPECT_EQ(Bar->GetMarkPos(tmFirstLeft), 200 - 9);
    Bar->SetMarkPos(tmFirstLeft, 0);
    Bar->SetMarksRaster(10);
    Drag(tmFirstLeft, 300);
    EXPECT_EQ(Bar->GetMarkPos(tmFirstLeft), 0);
}

// The right mark stops at the right edge of whichever left mark stands
// further right; with a raster such a correction refuses the move.
TEST_F(Ruler, TheRightMarkStopsAtTheFurtherLeftMarksRightEdge)
{
    struct Case {
        const char* Row;
        int First, Other, Raster, Expected;
    } Cases[] = {{"other-left further right", 40, 100, 1, 109},
                 {"first-left further right", 80, 20, 1, 89},
                 {"with a raster the move is refused", 40, 100, 10, 250}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        Bar->SetMarksRaster(1);
        Bar->SetMarkPos(tmAllRight, 250);
        Bar->SetMarkPos(tmFirstLeft, C.First);
        Bar->SetMarkPos(tmOtherLeft, C.Other);
        Bar->SetMarksRaster(C.Raster);
        Drag(tmAllRight, 50);
        EXPECT_EQ(Bar->GetMarkPos(tmAllRight), C.Expected);
    }
}

TEST_F(Ruler, DraggingAllLeftMovesBothLeftMarksAndReportsThreeChanges)
{
    Bar->SetMarkPos(tmFirstLeft, 30);
    Bar->SetMarkPos(tmOtherLeft, 10);
    Changing.clear();
    Changed.clear();
    Drag(tmAllLeft, 25);
    EXPECT_EQ(Bar->GetMarkPos(tmOtherLeft), 25);
    EXPECT_EQ(Bar->GetMarkPos(tmFirstLeft), 45);
    EXPECT_EQ(Bar->Mark(tmAllLeft)->x(), 25);
    EXPECT_EQ(Changing, (QList<QPair<int, int>>{{tmAllLeft, 25}, {tmFirstLeft, 45}, {tmOtherLeft, 25}}));
    EXPECT_EQ(Changed, Changing);
    // The shift stops where the first-left mark reaches the left edge.
    Bar->SetMarkPos(tmFirstLeft, 10);
    Bar->SetMarkPos(tmOtherLeft, 30);
    Drag(tmAllLeft, 5);
    EXPECT_EQ(Bar->GetMarkPos(tmFirstLeft), 0);
    EXPECT_EQ(Bar->GetMarkPos(tmOtherLeft), 20);
}

TEST_F(Ruler, PositionsOfUnknownOrSwitchedOffMarksRaise)
{
    const auto Raises = [](auto&& Step, const char* Text) {
        try {
            Step();
            ADD_FAILURE() << "no error";
        } catch (const EInvalidOperation& E) {
            EXPECT_EQ(E.Message(), QString::fromUtf8(Text));
        }
    };
    Raises([&] { Bar->GetMarkPos(tmAllLeft); }, "Unbekannte Markierung");
    Raises([&] { Bar->SetMarkPos(tmAllLeft, 5); }, "Unbekannte Markierung");
    Bar->SetMarksVisible(false);
    EXPECT_EQ(Bar->Mark(tmFirstLeft), nullptr);
    Raises([&] { Bar->SetMarkPos(tmFirstLeft, 5); }, "Die Markierungen sind nicht eingeschaltet");
    Raises([&] { Bar->GetMarkPos(tmFirstLeft); }, "Die Markierungen sind nicht eingeschaltet");
    Bar->SetMarksVisible(true);
    EXPECT_EQ(Bar->GetMarkPos(tmFirstLeft), 0);
}

TEST_F(Ruler, AnAlignedRichEditsTextStartsBorderWidthPlusTwoIn)
{
    auto* Edit = new TJXRichEdit(&Form);
    Edit->setGeometry(0, 19, 320, 100);
    Bar->SetBorderWidth(6);
    Bar->SetAlignedEdit(Edit);
    EXPECT_EQ(Edit->TextAreaMargins(), QMargins(8, 4, 8, 0));
    Edit->resize(300, 100);
    EXPECT_EQ(Edit->TextAreaMargins().left(), 8);
    // The marks sit two pixels higher over an edit.
    EXPECT_EQ(Bar->Mark(tmOtherLeft)->y(), 19 - 7 - 2);
    Edit->setPlainText(QStringLiteral("Befund"));
    Edit->setPlainText(QStringLiteral("Befund"));
    const QString Path = RenderCheck::SaveForReview(RenderCheck::Render(Form), QStringLiteral("ruler_over_rich_edit"));
    EXPECT_FALSE(Path.isEmpty());
    delete Edit;
    EXPECT_EQ(Bar->AlignedEdit(), nullptr);
    Bar->SetBorderWidth(2);   // still works without an edit; the mark stays at 6
    EXPECT_EQ(Bar->GetMarkPos(tmFirstLeft), 4);
}
