// The segmented meter, the 3-D label, the blotter and the start box.
#include "lib/kalvorutil/controls/Blotter2.h"
#include "lib/kalvorutil/controls/Label3D.h"
#include "lib/kalvorutil/controls/StartBox.h"
#include "lib/kalvorutil/controls/W95Meter.h"

#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/RenderCheck.h"
#include "tests/support/TempTree.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPaintEvent>
#include <QTimer>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// Checks small display controls: a segmented meter, a label with raised or lowered text and its
// database variant, a panel with drawn frame lines, and a start window. Drawing is checked by
// comparing single pixels or colour patterns of a rendered image with these colours and the system
// ones. The meter is also asked for its segment list, and an event filter records which regions it
// repaints. The database label runs on a table of two rows, so that moving and closing the table
// can be followed in its caption.
const QColor Navy(0, 0, 128), Black(0, 0, 0), Silver(192, 192, 192), Olive(128, 128, 0);

// Records the regions the meter is asked to paint.
class PaintRecorder : public QObject {
public:
    // Adds up all paint events since it was last set to an empty region, so tests reset it before
    // each step.
    QRegion Painted;
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            Painted += static_cast<QPaintEvent*>(Event)->region();
        // False lets the event go on to the meter, which still paints itself.
        return false;
    }
};

}  // namespace

TEST(TW95Meter, SegmentCountsFollowWidthAndPercent)
{
    // A segment of 8 and a gap of 2 take 10 pixels, so 577 holds 57 and 100 holds ten. Halves go
    // to the even number: 25 % of ten is 2.5 and gives 2, 35 % is 3.5 and gives 4.
    struct Row { int Width, Percent; qsizetype Segments; };
    // 57 segments fit into 577; 40 % of them is 22.8. At 100 % of a meter 100
    // wide the tenth segment would end at 102, past the limit of 96.
    const Row Rows[] = {{577, 40, 23}, {100, 100, 9}, {100, 0, 0}, {100, 25, 2}, {100, 35, 4}};
    TW95Meter Meter;
    for (const Row& R : Rows) {
        // Packs both values into one number for the failure message: 577 wide at 40 % reads
        // 577040.
        SCOPED_TRACE(R.Width * 1000 + R.Percent);
        Meter.resize(R.Width, 18);
        Meter.SetPercent(R.Percent);
        EXPECT_EQ(Meter.Segments().size(), R.Segments);
    }
}

TEST(TW95Meter, PercentIsKeptWithinBoundsAndSegmentSizesMustBePositive)
{
    TW95Meter Meter;
    Meter.SetPercent(150);
    // A percentage out of range is moved to the nearest limit, whereas the segment sizes below are
    // ignored when invalid and keep their 8 and 2.
    EXPECT_EQ(Meter.Percent(), 100);
    Meter.SetPercent(-5);
    EXPECT_EQ(Meter.Percent(), 0);
    EXPECT_TRUE(Meter.Segments().isEmpty());
    Meter.SetSegmentWidth(0);
    Meter.SetSegmentGap(-1);
    EXPECT_EQ(Meter.SegmentWidth(), 8);
    EXPECT_EQ(Meter.SegmentGap(), 2);
}

TEST(TW95Meter, FallingRepaintsEverythingAndRisingOnlyAddsSegments)
{
    TW95Meter Meter;
    Meter.resize(200, 18);
    PaintRecorder Recorder;
    Meter.installEventFilter(&Recorder);
    Meter.show();
    Meter.SetPercent(30);
    // The first showing paints the meter as a whole. It has to be over before the record is
    // cleared, or it would be taken for the effect of the next change.
    ASSERT_TRUE(WaitUntil([&] { return !Recorder.Painted.isEmpty(); }));

    Recorder.Painted = QRegion();
    Meter.SetPercent(40);
    ASSERT_TRUE(WaitUntil([&] { return !Recorder.Painted.isEmpty(); }));
    // (1, 1) lies outside the segments, so a rise that repainted the whole meter would be caught
    // here.
    EXPECT_FALSE(Recorder.Painted.contains(QPoint(1, 1))) << "the frame stays";
    EXPECT_TRUE(Recorder.Painted.contains(Meter.Segments().last().center()));

    Recorder.Painted = QRegion();
    Meter.SetPercent(30);
    ASSERT_TRUE(WaitUntil([&] { return !Recorder.Painted.isEmpty(); }));
    EXPECT_TRUE(Recorder.Painted.contains(Meter.rect()));
}

TEST(TW95Meter, UprightMeterFillsFromTheBottom)
{
    TW95Meter Meter;
    Pin(Meter);
    // Higher than wide makes the meter upright. Ten segments fit into 100, so 50 % fills five,
    // counted from the bottom.
    Meter.resize(18, 100);
    Meter.SetPercent(50);
    const QImage I = Render(Meter);
    EXPECT_EQ(At(I, 9, 90), Navy);   // first segment: y 88 to 96
    EXPECT_EQ(At(I, 9, 50), Navy);   // fifth: y 48 to 56
    // y 40 would belong to the sixth segment, from 38 to 46, which stays empty at 50 %.
    EXPECT_EQ(At(I, 9, 40), Face);
    EXPECT_EQ(At(I, 0, 50), QColor(128, 128, 128)) << "lowered: grey left edge";
    EXPECT_EQ(At(I, 17, 50), QColor(255, 255, 255)) << "white right edge";
}

TEST(TW95Meter, PercentOfATotal)
{
    // The total comes first and the part second; a total of 0 gives 0 instead of a division by
    // zero.
    EXPECT_EQ(TW95Meter::IntPercent(0, 5), 0);
    EXPECT_EQ(TW95Meter::IntPercent(8, 1), 12);  // 12.5 to the even 12
    EXPECT_EQ(TW95Meter::IntPercent(8, 3), 38);  // 37.5 to the even 38
    EXPECT_EQ(TW95Meter::RealPercent(3.0, 1.0), 33);
    EXPECT_EQ(TW95Meter::RealPercent(0.0, 1.0), 0);
}

TEST(TLabel3D, RaisedTextHasShadowBelowRightAndHighlightAboveLeft)
{
    TLabel3D Label;
    Pin(Label);
    Label.SetCaption(QStringLiteral("I"));
    Label.SetTextStyle(tsRaised);
    const QImage I = Render(Label);
    // Looks for a text pixel with the shadow one step below right and the highlight one step above
    // left. Inside a thick stroke the neighbours are text as well, so a single match is enough.
    // The loops keep one pixel away from the edges so that both neighbours exist.
    int Found = 0;
    for (int Y = 1; Y + 1 < I.height(); ++Y)
        for (int X = 1; X + 1 < I.width(); ++X)
            if (At(I, X, Y) == WindowText && At(I, X + 1, Y + 1) == Shadow3D &&
                At(I, X - 1, Y - 1) == Highlight3D)
                ++Found;
    EXPECT_GT(Found, 0);

    Label.setEnabled(false);
    const QImage Disabled = Render(Label);
    // A disabled label must not contain any pixel of the normal text colour, only the grey one in
    // its place.
    EXPECT_EQ(Count(Disabled, Disabled.rect(), WindowText), 0);
    EXPECT_GT(Count(Disabled, Disabled.rect(), GrayText), 0);
}

// A new label is lowered, as the about box's second label shows it: the
// highlight below right of the text and the shadow above left; tsNone draws
// the text alone.
TEST(TLabel3D, LoweredTextHasHighlightBelowRightAndPlainTextNoEdges)
{
    TLabel3D Label;
    Pin(Label);
    Label.SetCaption(QStringLiteral("I"));
    EXPECT_EQ(Label.TextStyle(), tsLowered);
    const QImage Lowered = Render(Label);
    // The same search as for raised text, with the two edge colours exchanged.
    int Found = 0;
    for (int Y = 1; Y + 1 < Lowered.height(); ++Y)
        for (int X = 1; X + 1 < Lowered.width(); ++X)
            if (At(Lowered, X, Y) == WindowText && At(Lowered, X + 1, Y + 1) == Highlight3D &&
                At(Lowered, X - 1, Y - 1) == Shadow3D)
                ++Found;
    EXPECT_GT(Found, 0);

    Label.SetTextStyle(tsNone);
    const QImage Plain = Render(Label);
    EXPECT_GT(Count(Plain, Plain.rect(), WindowText), 0);
    EXPECT_EQ(Count(Plain, Plain.rect(), Shadow3D), 0);
}

TEST(TLabel3D, EmptyOrLoneAmpersandCaptionsMeasureAsOneBlank)
{
    TLabel3D Label;
    Pin(Label);
    const int Blank = Label.fontMetrics().horizontalAdvance(QLatin1Char(' '));
    // A lone ampersand only marks a shortcut letter and leaves nothing to draw. Measuring a blank
    // instead keeps the label from shrinking to no width at all.
    for (const char* Caption : {"", "&"}) {
        SCOPED_TRACE(Caption);
        Label.SetCaption(QString::fromLatin1(Caption));
        EXPECT_EQ(Label.width(), Blank);
        EXPECT_EQ(Label.height(), Label.fontMetrics().height());
    }
}

TEST(TBlotter, FrameLinesAndCornerBars)
{
    TBlotter Blotter;
    Pin(Blotter);
    Blotter.resize(100, 60);
    const QImage I = Render(Blotter);
    struct Probe { const char* Where; int X, Y; QColor Expected; };
    // The probes are worked out for 100 by 60, so w-4 is 96 and h-4 is 56. The mirrored bars are
    // the first two turned about the centre: (3, 10) becomes (99 - 3, 59 - 10) = (96, 49), and
    // (10, 3) becomes (89, 56).
    const Probe Probes[] = {
        {"x 0", 0, 30, Black},       {"x 1", 1, 30, Silver},      {"x 4", 4, 30, Black},
        {"x w-4", 96, 30, Silver},   {"x w-1", 99, 30, Black},    {"y 0", 50, 0, Black},
        {"y 1", 50, 1, Silver},      {"y 4", 50, 4, Black},       {"y h-4", 50, 56, Silver},
        {"y h-1", 50, 59, Black},    {"inside", 50, 30, Face},
        {"upright bar", 3, 10, Olive}, {"lying bar", 10, 3, Olive},
        {"mirrored upright bar", 96, 49, Olive}, {"mirrored lying bar", 89, 56, Olive},
    };
    for (const Probe& P : Probes)
        EXPECT_EQ(At(I, P.X, P.Y), P.Expected) << P.Where;
}

TEST(TBlotter, ChildrenKeepThePanelsFrameArea)
{
    TBlotter Blotter;
    Blotter.resize(100, 60);
    Blotter.BorderWidth = 4;
    Blotter.BevelInner = bvLowered;
    Blotter.BevelWidth = 3;
    // Each side loses 10: the border of 4, the inner bevel of 3 and the outer bevel of 3, which is
    // there without being set. That leaves 80 by 40.
    EXPECT_EQ(Blotter.AlignRect(), QRect(10, 10, 80, 40));
}

TEST(TdlgStartBox, ShowsTheApplicationAndClosesOnTheTimer)
{
    // Set before the box is built, as the caption is expected to be there right after
    // construction.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Planung"));
    TdlgStartBox Box;
    EXPECT_EQ(Box.size(), QSize(276, 205));
    EXPECT_TRUE(Box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(Box.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Box.lblApplication->Caption(), QStringLiteral("Planung"));
    EXPECT_EQ(Box.Timer1->interval(), 3000);
    Box.show();
    // Calls the timer's handler directly, so the test need not wait the 3 seconds.
    Box.Timer1Timer();
    EXPECT_FALSE(Box.isVisible());
}

// The picture stands stretched in a lowered panel inside a bevel, the texts
// in a second bevel below it; the box had only the labels.
TEST(TdlgStartBox, ThePictureAndTheTextsStandInTwoBevels)
{
    QImage Logo(40, 20, QImage::Format_RGB32);
    Logo.fill(QColor(0, 128, 0));
    // The application's window icon is the source of the picture, so it must be in place when the
    // box is constructed.
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(Logo)));
    TdlgStartBox Box;
    // Taken back at once so that later tests do not inherit the icon; the box keeps the picture it
    // has already made.
    QGuiApplication::setWindowIcon(QIcon());
    EXPECT_EQ(Box.Image1->size(), QSize(263, 123));
    EXPECT_TRUE(Box.Image1->hasScaledContents());
    EXPECT_FALSE(Box.Image1->pixmap().isNull());
    // The image's corner is in its own coordinates and has to be mapped to the box before it can
    // be compared with the bevel.
    EXPECT_TRUE(Box.Bevel1->geometry().contains(Box.Image1->mapTo(&Box, Box.Image1->rect().bottomRight())));
    EXPECT_TRUE(Box.Bevel1->geometry().contains(Box.Panel1->geometry()));
    // The casts bring labels of different classes to one pointer type, which the list needs.
    for (QWidget* Label : {static_cast<QWidget*>(Box.lblApplication), static_cast<QWidget*>(Box.lblText),
                           static_cast<QWidget*>(Box.lblLaden)})
        EXPECT_TRUE(Box.Bevel2->geometry().contains(Label->geometry()));
    // The upper bevel ends no lower than the second begins, so the two frames do not cover each
    // other.
    EXPECT_LE(Box.Bevel1->geometry().bottom(), Box.Bevel2->geometry().top());
    EXPECT_EQ(Box.Bevel1->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(Box.Panel1->frameShadow(), QFrame::Sunken);
}

// ---- data-aware 3-D label ----------------------------------------------------------

namespace {

// Adds a table with one text column and two rows to the base fixture, whose own SetUp has to run
// first.
class DBLabel3D : public NamedRowsFixture {
protected:
    void SetUp() override
    {
        NamedRowsFixture::SetUp();
        NamesTable(QStringLiteral("LABOR"), QStringLiteral("Labor"), {QStringLiteral("Zahntechnik Süd"), QStringLiteral("Dentallabor Nord")});
    }
};

}  // namespace

TEST_F(DBLabel3D, TheCaptionIsTheFieldsTextOrEmptyWithoutField)
{
    TDBLabel3D Label;
    Pin(Label);
    Label.SetCaption(QStringLiteral("vorher"));
    Label.SetDataSource(&Source);
    // A data source without a field already takes over the caption, so the text set by hand is
    // gone.
    EXPECT_EQ(Label.Caption(), QString());
    Label.SetDataField(QStringLiteral("Labor"));
    EXPECT_EQ(Label.Caption(), QStringLiteral("Zahntechnik Süd"));
    EXPECT_EQ(Label.TextStyle(), tsLowered);
    // Measured with the first row's text, to be compared after the move to a row with a different
    // text.
    const int Before = Label.width();
    Table->Next();
    // The label follows the move to the next row by itself; nothing is called on it in between.
    EXPECT_EQ(Label.Caption(), QStringLiteral("Dentallabor Nord"));
    EXPECT_NE(Label.width(), Before);  // auto size follows the text
    Table->Close();
    // Closing the table leaves no current row, and the caption becomes empty instead of keeping
    // the last text.
    EXPECT_EQ(Label.Caption(), QString());
}
