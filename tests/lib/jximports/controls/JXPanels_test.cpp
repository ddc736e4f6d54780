// The framed panel's child area and the edged panel's frames and brackets.
#include "lib/jximports/controls/JXLabel.h"
#include "lib/jximports/controls/JXPanels.h"

#include "tests/support/RenderCheck.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace RenderCheck;
using Style = TJXEPBorderStyle;

namespace {
const QColor Yellow(255, 255, 0), Olive(128, 128, 0), Black(0, 0, 0);
}  // namespace

TEST(TJXPanel, ClientChildKeepsFrameAndIndentFromEverySide)
{
    TJXPanel Panel;
    Panel.resize(185, 41);
    Panel.SetBorderStyle(bsScroll);
    Panel.SetBorderIndent(8);
    auto* Child = new QWidget(&Panel);
    SetAlign(Child, alClient);
    // The frame takes 2 pixels and the indent 8 on each side, so the child starts at 10 and is
    // left with 185 - 20 = 165 by 41 - 20 = 21.
    EXPECT_EQ(Child->geometry(), QRect(10, 10, 165, 21));

    Panel.SetBorderIndent(0);  // a border writer realigns the children
    // Only the frame's 2 pixels are left: 185 - 4 = 181 by 41 - 4 = 37, without a second call of
    // SetAlign.
    EXPECT_EQ(Child->geometry(), QRect(2, 2, 181, 37));
}

TEST(TJXPanel, StartsAsAFramedPanelWithItsCaptionCentred)
{
    TJXPanel Panel;
    EXPECT_EQ(Panel.size(), QSize(185, 41));
    EXPECT_EQ(Panel.BorderStyle(), bsWindow);
    EXPECT_TRUE(Panel.ShowCaption());
    EXPECT_EQ(Panel.CaptionAlignHorz(), haCenter);
    EXPECT_EQ(Panel.CaptionAlignVert(), vaCenter);
}

TEST(TJXEdgedPanel, ZeroWidthsAreStoredAsOneAndEdgeLengthKeepsItsMinimum)
{
    TJXEdgedPanel Panel;
    Panel.SetAnyIndentWidth(36, 0);
    Panel.SetAnyIndentWidth(34, 0);
    Panel.SetAnyIndentWidth(35, 0);  // an indent may be 0
    EXPECT_EQ(Panel.BorderOWidth(), 1);
    EXPECT_EQ(Panel.BorderIWidth(), 1);
    EXPECT_EQ(Panel.BorderOIndent(), 0);

    Panel.SetAnyIndentWidth(35, 2);
    // 3 is below the minimum, so the setter stores the minimum instead: twice the sum of the outer
    // indent and the two frame widths.
    Panel.SetEdgeLength(3);
    EXPECT_EQ(Panel.EdgeLength(), 8);  // 2 x (2 + 1 + 1)

    // A wider frame later leaves the length until the next paint raises it.
    Panel.SetAnyIndentWidth(36, 5);
    EXPECT_EQ(Panel.EdgeLength(), 8);
    Render(Panel);
    // The paint applies the same rule to the new width: 2 x (2 + 5 + 1) = 16. Code that reads
    // EdgeLength between a width change and the paint still gets the old 8.
    EXPECT_EQ(Panel.EdgeLength(), 16);
}

TEST(TJXEdgedPanel, ColourFrameIsARingOfItsColourAndWidth)
{
    TJXEdgedPanel Panel;
    Pin(Panel);
    Panel.resize(100, 60);
    // The brackets are switched off so that the pixels read below belong to the frames and the
    // face alone.
    Panel.SetEdgeVisible(false);
    Panel.SetAnyStyle(12, Style::bsColor);
    Panel.SetAnyColor(22, clRed);
    Panel.SetAnyIndentWidth(34, 3);
    const QImage I = Render(Panel);
    // Inside BorderO (1) and its indent (2) the ring takes columns 3 to 5.
    const QColor Red(255, 0, 0);
    for (int X : {3, 4, 5})
        EXPECT_EQ(At(I, X, 30), Red) << X;
    EXPECT_EQ(At(I, 2, 30), Face);
    EXPECT_EQ(At(I, 6, 30), Face);
    // The same frames counted from the bottom of the 60 rows: BorderO is row 59, its indent rows
    // 58 and 57, and the ring rows 56 to 54. Row 58 is therefore still face and row 56 already
    // red.
    EXPECT_EQ(At(I, 50, 58), Face);
    EXPECT_EQ(At(I, 50, 56), Red);
    EXPECT_EQ(At(I, 0, 30), Highlight3D);  // BorderO raised
    EXPECT_EQ(At(I, 99, 30), Shadow3D);
}

TEST(TJXEdgedPanel, ChildrenKeepOnlyTheOuterFrameWhenTheInnerOnesAreOff)
{
    TJXEdgedPanel Panel;
    Panel.resize(100, 60);
    auto* Child = new QWidget(&Panel);
    SetAlign(Child, alClient);
    EXPECT_EQ(Child->geometry(), QRect(5, 5, 90, 50));  // 1 + 1 + 0 + 2, plus 1 for the edges

    Panel.SetAnyStyle(11, Style::bsSingle);
    Panel.SetAnyIndentWidth(32, 3);
    Panel.SetAnyIndentWidth(31, 1);
    Panel.SetAnyStyle(12, Style::bsNone);
    Panel.SetAnyStyle(13, Style::bsNone);
    Panel.SetEdgeVisible(false);
    // What remains is the 3 and the 1 just set. The two styles set to bsNone and the hidden edges
    // add nothing, so the child gets 100 - 8 = 92 by 60 - 8 = 52.
    EXPECT_EQ(Panel.FrameExtent(), 4);
    EXPECT_EQ(Child->geometry(), QRect(4, 4, 92, 52));
}

TEST(TJXEdgedPanel, CornerBracketsAreLitOutsideTopLeftAndInsideBottomRight)
{
    TJXEdgedPanel Panel;
    Pin(Panel);
    const QImage I = Render(Panel);  // 185 x 65, arm 24, thickness 4
    struct Probe { const char* Where; int X, Y; QColor Expected; };
    // The light falls from the top left: a bracket line facing up or left is yellow, one facing
    // down or right is black, and olive lies between them. On the left and top the lines run at 0
    // and 4, on the right at 184 and 180, at the bottom at 64 and 60. That is why the inner lines
    // of the bottom-right bracket are the lit ones. Column 90 is beyond the arms, which end near
    // 24 and begin again near 161, so the frame shows there.
    const Probe Probes[] = {
        {"top-left outer top", 5, 0, Yellow},
        {"top-left outer left", 0, 5, Yellow},
        {"top-left inner edge", 10, 4, Black},
        {"top-left inner side", 4, 10, Black},
        {"top-left fill", 10, 2, Olive},
        {"top-left fill, vertical arm", 2, 15, Olive},
        {"top-right outer top", 179, 0, Yellow},
        {"top-right outer right", 184, 5, Black},
        {"bottom-right outer bottom", 175, 64, Black},
        {"bottom-right outer right", 184, 55, Black},
        {"bottom-right inner edge", 175, 60, Yellow},
        {"bottom-right inner side", 180, 55, Yellow},
        {"bottom-right fill", 175, 62, Olive},
        {"bottom-left outer left", 0, 55, Yellow},
        {"bottom-left outer bottom", 10, 64, Black},
        {"between the brackets", 90, 0, Highlight3D},
    };
    for (const Probe& P : Probes)
        EXPECT_EQ(At(I, P.X, P.Y), P.Expected) << P.Where;
}

TEST(TJXEdgedPanel, AmpersandUnderlinesTheNextLetter)
{
    TJXEdgedPanel Panel;
    Pin(Panel);
    // The count and the search for a run cover the whole panel, so the brackets with their long
    // dark lines are kept out of both.
    Panel.SetEdgeVisible(false);
    Panel.SetCaption(QStringLiteral("A"));
    const int Plain = Count(Render(Panel), Panel.rect(), WindowText);
    Panel.SetCaption(QStringLiteral("&A"));
    const QImage Marked = Render(Panel);
    const int WithMark = Count(Marked, Panel.rect(), WindowText);
    // More text colour alone would also come from an ampersand drawn as a character, so the
    // unbroken run is looked for as well.
    EXPECT_GT(WithMark, Plain);
    // The underline is a row of text colour below the letter.
    int LongestRun = 0;
    for (int Y = 0; Y < Marked.height(); ++Y) {
        // Starting again at 0 in each row keeps the end of one row from joining the start of the
        // next into a false run.
        int Run = 0;
        for (int X = 0; X < Marked.width(); ++X) {
            Run = At(Marked, X, Y) == WindowText ? Run + 1 : 0;
            LongestRun = std::max(LongestRun, Run);
        }
    }
    EXPECT_GE(LongestRun, 5);
}

TEST(TJXEdgedPanel, SizeChangeRepaintsTheFrameStripsUnlessFullRepaint)
{
    TJXEdgedPanel Panel;
    Panel.resize(200, 65);
    const QSize Old(185, 65);
    EXPECT_EQ(Panel.ResizeInvalidRegion(Old), QRegion(QRect(0, 0, 200, 65)));
    Panel.FullRepaint = false;
    // The strip covers columns 179 to 184, the right end of the old width of 185, where the old
    // frame was drawn. The height is unchanged, so there is no strip along the bottom.
    EXPECT_EQ(Panel.ResizeInvalidRegion(Old), QRegion(QRect(179, 0, 6, 65)));
    Panel.SetCaption(QStringLiteral("x"));
    // A caption brings the whole area back although FullRepaint is still false.
    EXPECT_EQ(Panel.ResizeInvalidRegion(Old), QRegion(QRect(0, 0, 200, 65)));
}

// The edged panel publishes the mouse, click and drag events of a control;
// it had none, so a form could not react to it at all.
TEST(TJXEdgedPanel, ReportsPressesClicksDoubleClicksMovesAndStartsDrags)
{
    TJXEdgedPanel Panel;
    Panel.resize(185, 65);
    Panel.show();
    // All handlers write into one list, so the comparison below checks the order and catches an
    // event that comes twice or not at all.
    QStringList Seen;
    Panel.OnMouseDown = [&](QObject* S, TMouseButton B, TShiftState Shift, int X, int Y) {
        EXPECT_EQ(S, &Panel);
        Seen << QStringLiteral("down %1 %2,%3%4").arg(int(B)).arg(X).arg(Y).arg(Shift & ssDouble ? " double" : "");
    };
    Panel.OnMouseUp = [&](QObject*, TMouseButton B, TShiftState, int X, int Y) {
        Seen << QStringLiteral("up %1 %2,%3").arg(int(B)).arg(X).arg(Y);
    };
    Panel.OnMouseMove = [&](QObject*, TShiftState, int X, int Y) { Seen << QStringLiteral("move %1,%2").arg(X).arg(Y); };
    Panel.OnClick = [&](QObject* S) {
        EXPECT_EQ(S, &Panel);
        Seen << QStringLiteral("click");
    };
    Panel.OnDblClick = [&](QObject*) { Seen << QStringLiteral("dblclick"); };

    // This hides RenderCheck's At for the rest of the test, which reads no pixels.
    const QPoint At(20, 30);
    QTest::mouseClick(&Panel, Qt::LeftButton, {}, At);
    QTest::mouseMove(&Panel, QPoint(40, 30));
    // A double click as the window system delivers it.
    QTest::mousePress(&Panel, Qt::LeftButton, {}, At);
    QTest::mouseRelease(&Panel, Qt::LeftButton, {}, At);
    // The double-click event takes the place of the second press. OnDblClick comes first, then
    // OnMouseDown with ssDouble, and the release after it gives an up but no further click.
    QTest::mouseDClick(&Panel, Qt::LeftButton, {}, At);
    QTest::mouseRelease(&Panel, Qt::LeftButton, {}, At);
    // The right button reports its press and release, but no click.
    QTest::mouseClick(&Panel, Qt::RightButton, {}, At);
    const QString L = QString::number(int(mbLeft)), R = QString::number(int(mbRight));
    EXPECT_EQ(Seen, (QStringList{QStringLiteral("down %1 20,30").arg(L), QStringLiteral("up %1 20,30").arg(L),
                                 QStringLiteral("click"), QStringLiteral("move 40,30"),
                                 QStringLiteral("down %1 20,30").arg(L), QStringLiteral("up %1 20,30").arg(L),
                                 QStringLiteral("click"), QStringLiteral("dblclick"),
                                 QStringLiteral("down %1 20,30 double").arg(L), QStringLiteral("up %1 20,30").arg(L),
                                 QStringLiteral("down %1 20,30").arg(R),
                                 QStringLiteral("up %1 20,30").arg(R)}))
        << Seen.join(QLatin1String(" | ")).toStdString();

    // The runner is a static shared by every control, so the previous one is kept and put back.
    const auto Saved = TDragSupport::Runner;
    int Drags = 0;
    // Counts the drag instead of running it, since a real one would wait for a drop that no test
    // input delivers.
    TDragSupport::Runner = [&Drags](QDrag&) {
        ++Drags;
        return Qt::IgnoreAction;
    };
    // Set only now, so that the presses and moves above could not start a drag.
    Panel.Drag.DragMode = dmAutomatic;
    QTest::mousePress(&Panel, Qt::LeftButton, {}, QPoint(20, 30));
    // Built by hand so that it carries the held left button: a move has no button of its own, only
    // the state of the buttons. It lies 40 pixels from the press, well past Qt's default start
    // distance of 10.
    QMouseEvent Move(QEvent::MouseMove, QPointF(60, 30), Panel.mapToGlobal(QPointF(60, 30)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(&Panel, &Move);
    // Put back before the check, because the lambda refers to the local Drags and must not outlive
    // it.
    TDragSupport::Runner = Saved;
    EXPECT_EQ(Drags, 1) << "a panel set to drag automatically starts a drag";
}
