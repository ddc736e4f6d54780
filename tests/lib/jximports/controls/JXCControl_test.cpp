// The framed controls' border styles, client area, caption layout and
// auto size, drawn under a palette with one colour per role.
#include "lib/jximports/controls/JXLabel.h"

#include "tests/support/RenderCheck.h"

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// Reaches the bases' protected caption rectangle and measuring.
class PanelProbe : public TJXPanel {
public:
    using TJXFramedControl::ComputePaintRect;
    using TJXFramedControl::PreparedCaption;
    // Starts from the full caption area and lets PaintCaption, with true for measuring, fit the
    // rectangle to the text in place. Callers read its height.
    QRect Measured()
    {
        QRect R = ComputePaintRect();
        PaintCaption(R, true);
        return R;
    }
};

// Makes AdjustBounds callable, so a test can trigger the auto size step at a chosen moment.
class LabelProbe : public TJXLabel {
public:
    using TJXFramedControl::AdjustBounds;
};

const QColor Black(0, 0, 0);
const QColor SingleColor(255, 0, 0);

// Frame is the total thickness of the rings on one side in pixels; the client rectangle loses it
// twice in each direction.
struct RingCase {
    const char* Name;
    TJXBorderStyle Style;
    QColor OuterTopLeft, OuterBottomRight, InnerTopLeft, InnerBottomRight;
    int Frame;
};

// The frames as the style table gives them; styles with one ring show the
// panel's face where an inner ring would be.
const RingCase Rings[] = {
    {"None", bsNone, Face, Face, Face, Face, 0},
    {"Single", bsSingle, SingleColor, SingleColor, Face, Face, 1},
    {"Ctl3D", bsCtl3D, Shadow3D, Highlight3D, Black, Face, 2},
    {"Ctl3DUp", bsCtl3DUp, Highlight3D, Shadow3D, Face, Black, 2},
    {"Button", bsButton, Highlight3D, Black, Light3D, Shadow3D, 2},
    {"Window", bsWindow, Light3D, Black, Highlight3D, Shadow3D, 2},
    {"Scroll", bsScroll, Shadow3D, Highlight3D, Black, Light3D, 2},
    {"Lowered", bsLowered, Shadow3D, Highlight3D, Face, Face, 1},
    {"Raised", bsRaised, Highlight3D, Shadow3D, Face, Face, 1},
    {"Inset", bsInset, Shadow3D, Highlight3D, Highlight3D, Shadow3D, 2},
    {"Upset", bsUpset, Highlight3D, Shadow3D, Shadow3D, Highlight3D, 2},
};

class BorderStyles : public testing::TestWithParam<RingCase> {};

}  // namespace

TEST_P(BorderStyles, RingsHaveTheirColoursOnEveryEdge)
{
    const RingCase& C = GetParam();
    TJXPanel Panel;
    Pin(Panel);
    Panel.resize(40, 30);
    // An empty caption keeps text off the middle pixel, which must show the plain face.
    Panel.SetCaption(QString());
    Panel.SetBorderColor(QColorToColor(SingleColor));
    Panel.SetBorderStyle(C.Style);
    const QImage I = Render(Panel);

    // On the 40 by 30 panel the samples sit near the middle of each edge, away from the corners
    // where two ring colours meet.
    EXPECT_EQ(At(I, 0, 15), C.OuterTopLeft) << "left";
    EXPECT_EQ(At(I, 20, 0), C.OuterTopLeft) << "top";
    EXPECT_EQ(At(I, 39, 15), C.OuterBottomRight) << "right";
    EXPECT_EQ(At(I, 20, 29), C.OuterBottomRight) << "bottom";
    EXPECT_EQ(At(I, 1, 15), C.InnerTopLeft) << "inner left";
    EXPECT_EQ(At(I, 20, 1), C.InnerTopLeft) << "inner top";
    EXPECT_EQ(At(I, 38, 15), C.InnerBottomRight) << "inner right";
    EXPECT_EQ(At(I, 20, 28), C.InnerBottomRight) << "inner bottom";
    EXPECT_EQ(At(I, 20, 15), Face);
    // With a frame of 2 this is (2, 2, 36, 26), with none the whole 40 by 30.
    EXPECT_EQ(Panel.ClientRect(), QRect(C.Frame, C.Frame, 40 - 2 * C.Frame, 30 - 2 * C.Frame));
}

// The names become part of the test names, where GoogleTest accepts letters, digits and
// underscores, so an entry in Rings must not contain blanks. They must also be unique.
INSTANTIATE_TEST_SUITE_P(AllEleven, BorderStyles, testing::ValuesIn(Rings),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(TJXCustomControl, BorderWidthZeroIsStoredAsOne)
{
    TJXPanel Panel;
    // Writing 3 first proves that the 1 read back comes from the zero and is not an untouched
    // earlier value.
    Panel.SetBorderWidth(3);
    Panel.SetBorderWidth(0);
    EXPECT_EQ(Panel.BorderWidth(), 1);
}

TEST(TJXCustomControl, IndentShrinksTheClientAreaOnlyOnChosenEdgesButTheCaptionAreaEverywhere)
{
    PanelProbe Panel;
    Panel.resize(100, 50);
    Panel.SetBorderStyle(bsNone);
    Panel.SetBorderIndent(3);
    EXPECT_EQ(Panel.ClientRect(), QRect(3, 3, 94, 44));

    Panel.SetBorderEdges(ebTop);
    // With the top edge alone the indent moves y to 3 and cuts the height to 47, while x and the
    // width keep their full range. The caption area still loses 3 on all four sides.
    EXPECT_EQ(Panel.ClientRect(), QRect(0, 3, 100, 47));
    EXPECT_EQ(Panel.ComputePaintRect(), QRect(3, 3, 94, 44));
}

TEST(TJXCustomControl, SingleBorderOnTheBottomAloneRunsTheFullWidth)
{
    TJXPanel Panel;
    Pin(Panel);
    Panel.resize(60, 20);
    Panel.SetCaption(QString());
    Panel.SetBorderStyle(bsSingle);
    Panel.SetBorderColor(QColorToColor(SingleColor));
    Panel.SetBorderWidth(2);
    Panel.SetBorderEdges(ebBottom);
    const QImage I = Render(Panel);

    // Two rows of 60 pixels make 120, so the line reaches both ends with no gap left for the
    // missing side borders.
    EXPECT_EQ(Count(I, QRect(0, 18, 60, 2), SingleColor), 120);
    EXPECT_EQ(Count(I, QRect(0, 0, 60, 18), SingleColor), 0);
}

TEST(TJXCustomControl, BarsBreakTheCaptionOnlyWithWordWrap)
{
    PanelProbe Panel;
    Pin(Panel);
    Panel.resize(200, 80);
    const int Line = Panel.fontMetrics().height();
    struct Row { const char* Caption; bool Wrap; const char* Prepared; int Lines; };
    // With word wrap an inner bar turns into a carriage return, while bars at either end are
    // dropped, even two in a row, and add no empty line. Without word wrap the bar stays as an
    // ordinary character.
    const Row Rows[] = {
        {"Eins|Zwei", true, "Eins\rZwei", 2},
        {"|Eins|", true, "Eins", 1},
        {"||Eins", true, "Eins", 1},
        {"Eins|Zwei", false, "Eins|Zwei", 1},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Caption);
        // The panel is reused, so each row has to set both the wrapping and the caption.
        Panel.SetWordWrap(R.Wrap);
        Panel.SetCaption(QString::fromUtf8(R.Caption));
        EXPECT_EQ(Panel.PreparedCaption(), QString::fromUtf8(R.Prepared));
        EXPECT_EQ(Panel.Measured().height(), R.Lines * Line);
    }
}

TEST(TJXCustomControl, WrappedCaptionIsDrawnAsTwoLines)
{
    TJXPanel Panel;
    Pin(Panel);
    Panel.resize(120, 60);
    // With no frame the first text line begins at row 0, so bands of height Line match the lines
    // of text.
    Panel.SetBorderStyle(bsNone);
    Panel.SetWordWrap(true);
    Panel.SetCaption(QStringLiteral("Eins|Zwei"));
    const QImage I = Render(Panel);
    const int Line = Panel.fontMetrics().height();
    // Wrapped text starts at the top, one line below the other.
    EXPECT_GT(Count(I, QRect(0, 0, 120, Line), WindowText), 0);
    EXPECT_GT(Count(I, QRect(0, Line, 120, Line), WindowText), 0);
    EXPECT_EQ(Count(I, QRect(0, 2 * Line, 120, 60), WindowText), 0);
}

TEST(TJXCustomControl, MeasuringAnEmptyCaptionGivesOneLine)
{
    PanelProbe Panel;
    Pin(Panel);
    Panel.SetCaption(QString());
    // The height does not fall to zero for an empty caption, so a size derived from it keeps room
    // for a line.
    EXPECT_EQ(Panel.Measured().height(), Panel.fontMetrics().height());
}

TEST(TJXCustomControl, DisabledCaptionIsDrawnInHighlightThenShadow)
{
    for (TJXCStyle Style : {csNormal, csRaised}) {
        SCOPED_TRACE(int(Style));
        TJXPanel Panel;
        Pin(Panel);
        Panel.resize(60, 40);
        Panel.SetBorderStyle(bsNone);
        Panel.SetCaptionStyle(Style);
        Panel.SetCaption(QStringLiteral("I"));
        Panel.setEnabled(false);
        const QImage I = Render(Panel);

        // The disabled look replaces the caption style: csRaised draws with WindowText and
        // HighlightText when enabled, but here neither colour may appear.
        EXPECT_EQ(Count(I, I.rect(), WindowText), 0);
        EXPECT_EQ(Count(I, I.rect(), HighlightText), 0);
        // Counts shadow pixels whose lower right neighbour is highlight, the mark of an embossed
        // letter. The loops stop one short of the last row and column so that the neighbour stays
        // inside the image.
        int ShadowWithHighlightBelowRight = 0;
        for (int Y = 0; Y + 1 < I.height(); ++Y)
            for (int X = 0; X + 1 < I.width(); ++X)
                ShadowWithHighlightBelowRight +=
                    At(I, X, Y) == Shadow3D && At(I, X + 1, Y + 1) == Highlight3D;
        EXPECT_GT(ShadowWithHighlightBelowRight, 3);
    }
}

TEST(TJXCustomControl, RaisedCaptionHasHighlightTextAboveAndShadowBelow)
{
    TJXPanel Panel;
    Pin(Panel);
    Panel.resize(60, 40);
    Panel.SetBorderStyle(bsNone);
    Panel.SetCaptionStyle(csRaised);
    Panel.SetCaption(QStringLiteral("I"));
    const QImage I = Render(Panel);
    // The scan goes down row by row, so Top keeps the first highlight row and Bottom ends at the
    // last shadow row. A colour that is not found leaves its -1, and the checks below then fail.
    int Top = -1, Bottom = -1;
    for (int Y = 0; Y < I.height(); ++Y)
        for (int X = 0; X < I.width(); ++X) {
            if (At(I, X, Y) == HighlightText && Top < 0)
                Top = Y;
            if (At(I, X, Y) == Shadow3D)
                Bottom = Y;
        }
    ASSERT_GE(Top, 0);
    EXPECT_GT(Bottom, Top);
    EXPECT_GT(Count(I, I.rect(), WindowText), 0);
}

TEST(TJXCustomControl, AutoSizeKeepsTheRightEdgeForRightAlignedCaptions)
{
    QWidget Form;
    Pin(Form);
    Form.resize(300, 100);
    auto* Label = new LabelProbe;
    Label->setParent(&Form);
    Label->SetCaption(QStringLiteral("Hallo Welt"));
    Label->SetCaptionAlignHorz(haRight);
    // The right edge lies at 100 + 20 = 120. When the label takes on the text's width it must move
    // its left side, so that x plus width is still 120.
    Label->setGeometry(100, 10, 20, 15);
    Label->AdjustBounds();

    const int TextWidth = Label->fontMetrics().horizontalAdvance(QStringLiteral("Hallo Welt"));
    EXPECT_EQ(Label->width(), TextWidth);
    EXPECT_EQ(Label->x() + Label->width(), 120);
    EXPECT_EQ(Label->height(), Label->fontMetrics().height());

    // Under alClient the alignment decides the size, so even a much shorter caption must leave the
    // geometry as it is.
    Label->SetAlign(alClient);
    const QRect Before = Label->geometry();
    Label->SetCaption(QStringLiteral("x"));
    Label->AdjustBounds();
    EXPECT_EQ(Label->geometry(), Before);
}

TEST(TJXCustomControl, ResizeFiresOnResizeExceptWhileLoading)
{
    TJXPanel Panel;
    int Fired = 0;
    Panel.OnResize = [&](QObject* Sender) { Fired += Sender == &Panel; };
    // Qt holds back resize events for a hidden widget until it is shown. Showing the panel first
    // gets that event out of the way, and the counter is then reset.
    Panel.show();
    Fired = 0;
    Panel.resize(90, 90);
    EXPECT_EQ(Fired, 1);
    Panel.BeginLoading();
    Panel.resize(80, 80);
    EXPECT_EQ(Fired, 1);
    Panel.EndLoading();
}

TEST(TJXCustomGraphicControl, InnerRectLosesFrameOnChosenEdgesAndSpacingEverywhere)
{
    TJXLabel Label;
    // Auto size would replace the 100 by 50 that the expected numbers are based on.
    Label.SetAutoSize(false);
    Label.resize(100, 50);
    Label.SetBorderStyle(bsLowered);
    Label.SetBorderWidth(2);
    Label.SetBorderIndent(1);
    Label.SetBorderOutdent(1);
    Label.SetBorderEdges(ebLeft);
    // Indent and outdent take 1 + 1 = 2 from every side, and the frame of width 2 counts on the
    // left alone. That gives x = 4, y = 2, width 100 - 4 - 2 = 94 and height 50 - 4 = 46.
    EXPECT_EQ(Label.GetInnerRect(), QRect(4, 2, 94, 46));
    EXPECT_EQ(Label.GetInnerWidth(), 94);
}

TEST(TJXCustomGraphicControl, LeavesTheParentVisibleWhileParentColor)
{
    QWidget Form;
    Pin(Form);
    Form.resize(50, 30);
    auto* Label = new TJXLabel(&Form);
    Label->SetAutoSize(false);
    Label->setGeometry(0, 0, 50, 30);
    Label->SetCaption(QString());
    // The unusual background colour must still be there in the middle, which shows that the label
    // paints no background of its own.
    const QImage I = Render(*Label, QColor(1, 2, 3));
    EXPECT_EQ(At(I, 25, 15), QColor(1, 2, 3));

    // Setting a colour also ends ParentColor, and from then on the label fills its own area.
    Label->SetColor(clRed);
    EXPECT_FALSE(Label->ParentColor());
    EXPECT_EQ(At(Render(*Label), 25, 15), QColor(255, 0, 0));
}
