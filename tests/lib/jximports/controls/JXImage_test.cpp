// Where the picture control draws, how it maps points, and how the scroll
// box zooms and centres.
#include "lib/jximports/controls/JXImage.h"

#include "lib/jximports/controls/JXGroupBox.h"

#include "tests/support/RenderCheck.h"
#include "tests/support/TempTree.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace RenderCheck;

namespace {

// Checks the picture control by numbers rather than by eye: where a picture of known size is
// drawn, how points convert between control and picture, and what loading and saving do. The
// second half puts the same control inside the scroll box, where the scroll position is added to
// every conversion. Its fixtures build on each other: ScrollImage loads a picture larger than the
// view, and ScrollImageDrag adds a second control and a replaced drag loop. Bitmap supplies a
// one-colour picture, since mostly just the size counts.
TPicture Bitmap(int W, int H, QColor Fill = Qt::blue)
{
    QImage Image(W, H, QImage::Format_RGB32);
    Image.fill(Fill);
    TPicture P;
    P.SetBitmap(Image);
    return P;
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters and digits only.
struct DestCase {
    const char* Name;
    QSize Control, Picture;
    bool Stretch, Aspect, Center;
    int Zoom;
    QRect Expected;
};

// With Aspect the smaller ratio decides: 100 x 100 in 200 x 50 is scaled by 0.5 to 50 x 50, and
// centring puts it at (200 - 50) / 2 = 75. Unstretched pictures are scaled by the zoom alone: 40 x
// 20 at 150 percent is 60 x 30, centred in 100 x 100 at (20, 35). Odd remainders are cut, as in
// (101 - 40) / 2 = 30.
const DestCase DestCases[] = {
    {"AspectWideControl", {200, 50}, {100, 100}, true, true, false, 100, {0, 0, 50, 50}},
    {"AspectWideControlCentred", {200, 50}, {100, 100}, true, true, true, 100, {75, 0, 50, 50}},
    {"AspectTallControlCentred", {50, 200}, {100, 100}, true, true, true, 100, {0, 75, 50, 50}},
    // 5 / 2 = 2.5 rounds to the even 2.
    {"AspectRoundsHalfToEven", {5, 100}, {2, 1}, true, true, false, 100, {0, 0, 5, 2}},
    {"StretchFillsTheControl", {80, 40}, {10, 10}, true, false, false, 100, {0, 0, 80, 40}},
    {"CentredUnstretched", {101, 101}, {40, 20}, false, false, true, 100, {30, 40, 40, 20}},
    {"Plain", {101, 101}, {40, 20}, false, false, false, 100, {0, 0, 40, 20}},
    {"Zoom50Centred", {100, 100}, {40, 20}, false, false, true, 50, {40, 45, 20, 10}},
    {"Zoom50KeepsTopLeft", {100, 100}, {40, 20}, false, false, false, 50, {0, 0, 20, 10}},
    {"Zoom150Centred", {100, 100}, {40, 20}, false, false, true, 150, {20, 35, 60, 30}},
};

class DestRects : public testing::TestWithParam<DestCase> {};

}  // namespace

TEST_P(DestRects, FollowTheStretchAspectCentreAndZoomRules)
{
    const DestCase& C = GetParam();
    TJXImage Image;
    Image.resize(C.Control);
    Image.SetPicture(Bitmap(C.Picture.width(), C.Picture.height()));
    Image.SetStretch(C.Stretch);
    Image.SetAspectRatio(C.Aspect);
    Image.SetCenter(C.Center);
    // Must follow SetPicture, because a new picture sets the zoom back to 100.
    Image.SetZoomFactor(C.Zoom);
    EXPECT_EQ(Image.DestRect(), C.Expected);
}

// The last argument names each case after its row instead of its index, so a failure points to the
// row.
INSTANTIATE_TEST_SUITE_P(Table, DestRects, testing::ValuesIn(DestCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(TJXImage, StartsAs105SquareShowingItsParent)
{
    TJXImage Image;
    EXPECT_EQ(Image.size(), QSize(105, 105));
    EXPECT_TRUE(Image.ParentColor());
    EXPECT_EQ(Image.ZoomFactor(), 100);
    // Choosing a colour of its own ends the control's following of its parent.
    Image.SetColor(clRed);
    EXPECT_FALSE(Image.ParentColor());
}

TEST(TJXImage, NewPictureResetsTheZoomAndFiresOnChange)
{
    TJXImage Image;
    int Changes = 0;
    // Adds 1 only when the sender is the picture control itself.
    Image.OnChange = [&](QObject* Sender) { Changes += Sender == &Image; };
    // Set before the picture, so that the 100 read afterwards can only come from the reset.
    Image.SetZoomFactor(50);
    Image.SetPicture(Bitmap(10, 10));
    EXPECT_EQ(Image.ZoomFactor(), 100);
    // The zoom and the picture each report a change. How many events the reset adds is left open.
    EXPECT_GE(Changes, 2);
}

TEST(TJXImage, AutoSizeAndStretchExcludeEachOther)
{
    TJXImage Image;
    Image.SetStretch(true);
    Image.SetCenter(true);
    // AutoSize fits the control to its picture, which leaves nothing to stretch or centre, so it
    // switches both off.
    Image.SetAutoSize(true);
    EXPECT_FALSE(Image.Stretch());
    EXPECT_FALSE(Image.Center());
    Image.SetPicture(Bitmap(40, 30));
    Image.SetZoomFactor(50);
    // The size follows the zoomed picture: 40 x 30 at 50 percent is 20 x 15.
    EXPECT_EQ(Image.size(), QSize(20, 15));
    Image.SetStretch(true);
    EXPECT_FALSE(Image.AutoSize());
}

TEST(TJXImage, MouseAndBitmapPointsConvert)
{
    TJXImage Image;
    Image.resize(80, 40);
    Image.SetPicture(Bitmap(40, 20));
    // Unstretched, the picture covers only (0, 0) to (40, 20) of the control. Points outside are
    // pulled to that border, so x may be 40, one past the last pixel column. Callers that read
    // pixels have to allow for that.
    EXPECT_EQ(Image.MouseToBitmap({100, -5}), QPoint(40, 0)) << "outside: on the border";

    // Stretched to 80 x 40, each picture pixel covers two control pixels in both directions.
    Image.SetStretch(true);
    EXPECT_EQ(Image.BitmapToMouse({10, 5}), QPoint(20, 10));
    EXPECT_EQ(Image.MouseToBitmap({20, 10}), QPoint(10, 5));
    // Halves round to the even neighbour, so neighbouring points can go different ways.
    EXPECT_EQ(Image.MouseToBitmap({21, 11}), QPoint(10, 6)) << "10.5 to 10, 5.5 to 6";
}

TEST(TJXImage, EmptyPictureGivesRatiosOfOne)
{
    TJXImage Image;
    Image.resize(80, 40);
    Image.SetStretch(true);
    Image.SetAspectRatio(true);
    // Without a picture there is no size to divide by. The ratio falls back to 1, and the result
    // is a square with the shorter side, 40.
    EXPECT_EQ(Image.DestRect(), QRect(0, 0, 40, 40));
    // The converted points are held to the borders: the far corner of the square in one direction,
    // the origin in the other.
    EXPECT_EQ(Image.BitmapToMouse({5, 5}), QPoint(40, 40));
    EXPECT_EQ(Image.MouseToBitmap({5, 5}), QPoint(0, 0));
}

TEST(TJXImage, CanvasOnlyOnABitmap)
{
    TJXImage Image;
    Image.resize(30, 20);
    // Asking an empty control for its canvas creates a bitmap of the control's size.
    QImage& Canvas = Image.GetCanvas();
    EXPECT_EQ(Canvas.size(), QSize(30, 20));
    EXPECT_EQ(Image.Picture().Kind(), TGraphicKind::Bitmap);

    TPicture Icon;
    Icon.SetIcon(QImage(16, 16, QImage::Format_ARGB32));
    Image.SetPicture(Icon);
    // An icon is not turned into a bitmap behind the caller's back; the call fails instead.
    EXPECT_THROW(Image.GetCanvas(), EInvalidOperation);
}

TEST(TJXImage, TransparentBitmapLeavesOutItsBottomLeftColour)
{
    QWidget Form;
    Form.resize(10, 10);
    auto* Image = new TJXImage(&Form);
    Image->resize(10, 10);
    QImage Pixels(10, 10, QImage::Format_RGB32);
    Pixels.fill(Qt::white);
    // One pixel in another colour than the bottom left corner, which must remain visible.
    Pixels.setPixel(5, 5, qRgb(0, 0, 255));
    TPicture P;
    P.SetBitmap(Pixels);
    Image->SetPicture(P);
    Image->SetTransparent(true);
    // The ground has a colour that doesn't occur in the picture, so finding it at (1, 1) proves
    // the white was left out.
    const QImage I = Render(*Image, QColor(1, 2, 3));
    EXPECT_EQ(At(I, 1, 1), QColor(1, 2, 3));
    EXPECT_EQ(At(I, 5, 5), QColor(0, 0, 255));
}

TEST(TPicture, LoadsPhotoFilesByContentAndSavesByExtension)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    QImage Source(12, 8, QImage::Format_RGB32);
    Source.fill(Qt::green);
    ASSERT_TRUE(Source.save(Dir.filePath("a.jpg"), "JPEG"));
    ASSERT_TRUE(Source.save(Dir.filePath("b.png"), "PNG"));
    // After renaming, the extension says nothing about the format, so loading must look at the
    // contents.
    QFile::rename(Dir.filePath("a.jpg"), Dir.filePath("Photo1_1.cmp"));
    QFile::rename(Dir.filePath("b.png"), Dir.filePath("Photo1_2.cmp"));

    for (const char* Name : {"Photo1_1.cmp", "Photo1_2.cmp"}) {
        SCOPED_TRACE(Name);
        TPicture P;
        QList<int> Progress;
        P.OnProgress = [&](TProgressStage, int Percent, bool, const QRect&, const QString&) {
            Progress << Percent;
        };
        P.LoadFromFile(Dir.filePath(QLatin1String(Name)));
        EXPECT_EQ(P.Kind(), TGraphicKind::Bitmap);
        EXPECT_EQ(P.Width(), 12);
        EXPECT_EQ(P.Height(), 8);
        // Exactly two reports per file, at the start and at the end.
        EXPECT_EQ(Progress, (QList<int>{0, 100}));
    }

    TPicture P = Bitmap(4, 4);
    // The extension chooses the format whatever its case.
    P.SaveToFile(Dir.filePath("out.JPEG"));
    EXPECT_EQ(QImageReader(Dir.filePath("out.JPEG")).format(), QByteArray("jpeg"));
    // Caught by hand rather than with EXPECT_THROW, because the message is checked too: it must
    // name the file.
    try {
        P.SaveToFile(Dir.filePath("out.gif"));
        ADD_FAILURE() << "no error for .gif";
    } catch (const EInvalidGraphic& E) {
        EXPECT_TRUE(E.Message().contains(QStringLiteral("out.gif")));
    }
    // A file that can't be opened and one that holds no picture raise different exceptions, so
    // callers can tell them apart.
    EXPECT_THROW(P.LoadFromFile(Dir.filePath("missing.bmp")), EFOpenError);
    WriteFileBytes(Dir.filePath("text.cmp"), "kein Bild");
    EXPECT_THROW(P.LoadFromFile(Dir.filePath("text.cmp")), EInvalidGraphic);
}

// ---- scroll image ------------------------------------------------------------------

namespace {

// A box in its starting size with a 400 x 300 picture, too large for the view both ways, so both
// directions can scroll.
class ScrollImage : public testing::Test {
protected:
    TJXScrollImage Box;
    void SetUp() override
    {
        Pin(Box);
        // Shown before the picture is set, so the view has its real size when the scroll ranges
        // are worked out.
        Box.show();
        Box.SetPicture(Bitmap(400, 300));
    }
    // Computed on each call, because the view's size changes when scroll bars come or go.
    QPoint ViewCentre() { return {Box.viewport()->width() / 2, Box.viewport()->height() / 2}; }
};

}  // namespace

TEST_F(ScrollImage, StartsWithTheWholePictureAtTheOrigin)
{
    EXPECT_EQ(Box.size(), QSize(244, 184));
    EXPECT_EQ(Box.Image().geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(Box.HorzScrollBar.Range(), 400);
    EXPECT_EQ(Box.VertScrollBar.Range(), 300);
    EXPECT_TRUE(Box.HorzScrollBar.IsVisible());

    // A position past the end is limited to the picture's width less the view's, and the image
    // moves left by just that much.
    Box.HorzScrollBar.SetPosition(10000);
    EXPECT_EQ(Box.HorzScrollBar.Position(), 400 - Box.viewport()->width());
    EXPECT_EQ(Box.Image().x(), -Box.HorzScrollBar.Position());
}

TEST_F(ScrollImage, ZoomOfZeroOrLessChangesNothing)
{
    // Scrolled away from 0 first, so that a refused zoom which still reset the position would be
    // noticed.
    Box.HorzScrollBar.SetPosition(30);
    Box.ZoomImage(0);
    Box.ZoomImage(-5);
    EXPECT_EQ(Box.ZoomFactor(), 100);
    EXPECT_EQ(Box.HorzScrollBar.Position(), 30);
    EXPECT_EQ(Box.Image().size(), QSize(400, 300));
}

TEST_F(ScrollImage, ZoomKeepsThePointAtTheViewsCentre)
{
    Box.HorzScrollBar.SetPosition(50);
    Box.VertScrollBar.SetPosition(40);
    // Taken in picture coordinates, since the box's own coordinates mean another spot after the
    // zoom.
    const QPoint Before = Box.MouseToBitmap(ViewCentre());
    Box.ZoomImage(200);
    EXPECT_EQ(Box.Image().size(), QSize(800, 600));
    const QPoint After = Box.MouseToBitmap(ViewCentre());
    // One pixel of leeway covers the rounding of points and scroll positions.
    EXPECT_LE(std::abs(After.x() - Before.x()), 1);
    EXPECT_LE(std::abs(After.y() - Before.y()), 1);
    // Converting back must give exactly the view's centre, so the zoomed picture has a whole
    // picture point there.
    EXPECT_EQ(Box.BitmapToMouse(After), ViewCentre());
}

TEST_F(ScrollImage, NewPictureScrollsBackToTheOrigin)
{
    Box.HorzScrollBar.SetPosition(50);
    // Also larger than the view, so the box could still be scrolled and the 0 isn't forced by an
    // empty range.
    Box.SetPicture(Bitmap(500, 500));
    EXPECT_EQ(Box.HorzScrollBar.Position(), 0);
    EXPECT_EQ(Box.Image().pos(), QPoint(0, 0));
}

TEST_F(ScrollImage, CentreAndStretchFitTheBox)
{
    Box.SetPicture(Bitmap(100, 50));
    Box.SetCenter(true);
    // Measured after the small picture is set: it needs no scroll bars, which may give the view
    // more room than before.
    const int CW = Box.viewport()->width(), CH = Box.viewport()->height();
    EXPECT_EQ(Box.Image().pos(), QPoint((CW - 100) / 2, (CH - 50) / 2));

    Box.SetCenter(false);
    // At 1000 x 400 the picture is proportionally wider than the box, so the width limits the
    // zoom.
    Box.SetPicture(Bitmap(1000, 400));
    Box.SetStretch(true);
    // Wider than high: the picture's width fits the room, the height follows.
    EXPECT_FALSE(Box.HorzScrollBar.IsVisible());
    EXPECT_LE(Box.Image().width(), Box.width());
    // The zoom is a whole percent: one percent of 1000 pixels is 10.
    EXPECT_GT(Box.Image().width(), Box.viewport()->width() - 10);
    // Above 1 although the picture is shown smaller: the value is picture size per shown size, not
    // the reverse.
    EXPECT_GT(Box.Scale(), 1.0);
}

TEST_F(ScrollImage, ImageMouseEventsArriveInBoxCoordinates)
{
    Box.HorzScrollBar.SetPosition(50);
    QObject* Sender = nullptr;
    QPoint Seen;
    Box.OnMouseDown = [&](QObject* S, TMouseButton, TShiftState, int X, int Y) {
        Sender = S;
        Seen = {X, Y};
    };
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(70, 20), QPointF(70, 20), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Sent to the inner image at its point (70, 20). Scrolled by 50, that is (20, 20) in the box,
    // and the box must appear as the sender.
    QApplication::sendEvent(&Box.Image(), &Press);
    EXPECT_EQ(Sender, &Box);
    EXPECT_EQ(Seen, QPoint(20, 20));
}

namespace {

// What the box's drag handlers saw: the sender, the point and the kind.
struct DragSeen {
    // Tells whether the box reports the event as its own or the inner image shows through.
    QObject* Sender;
    QString What;
    QPoint At;
    // Compares all three members, which lets EXPECT_EQ check whole lists with their order and
    // length.
    bool operator==(const DragSeen&) const = default;
};

// Adds Other as the partner of a drag and records in Seen what the box's handlers receive. No real
// drag takes place: TDragSupport::Runner is replaced by a function that sends the events itself.
class ScrollImageDrag : public ScrollImage {
protected:
    QWidget Form;
    TJXGroupBox* Other = nullptr;
    QList<DragSeen> Seen;
    std::function<Qt::DropAction(QDrag&)> Saved;
    void SetUp() override
    {
        // Must come first: without a picture the box has no range to scroll in.
        ScrollImage::SetUp();
        // Runner is shared by all controls, so TearDown puts this value back for the tests that
        // follow.
        Saved = TDragSupport::Runner;
        Other = new TJXGroupBox(&Form);
        Other->setGeometry(0, 0, 100, 60);
        Box.HorzScrollBar.SetPosition(50);
        Box.VertScrollBar.SetPosition(20);
        // A state other than enter and move is recorded as "leave", so a surprising one shows up
        // in the list.
        Box.Drag.OnDragOver = [this](QObject* S, QObject*, int X, int Y, TDragState State, bool& Accept) {
            Seen.append({S, State == dsDragEnter ? QStringLiteral("enter") : State == dsDragMove
                                                                                 ? QStringLiteral("move")
                                                                                 : QStringLiteral("leave"),
                         {X, Y}});
            Accept = true;
        };
        Box.Drag.OnDragDrop = [this](QObject* S, QObject*, int X, int Y) {
            Seen.append({S, QStringLiteral("drop"), {X, Y}});
        };
        // The start has no point to record, so a default one stands in the entry.
        Box.Drag.OnStartDrag = [this](QObject* S, TDragObject*&) {
            Seen.append({S, QStringLiteral("start"), {}});
        };
        Box.Drag.OnEndDrag = [this](QObject* S, QObject*, int X, int Y) {
            Seen.append({S, QStringLiteral("end"), {X, Y}});
        };
    }
    void TearDown() override { TDragSupport::Runner = Saved; }
    // The window system's part of a drag from Other: enter, move and drop
    // at Target's point At.
    void DragFromOtherTo(QWidget* Target, QPoint At)
    {
        // Takes the target and the point by value. The points are in the target's own coordinates,
        // as Qt delivers them.
        TDragSupport::Runner = [Target, At](QDrag& D) {
            const Qt::DropActions Actions = Qt::MoveAction | Qt::CopyAction;
            QDragEnterEvent Enter(At, Actions, D.mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(Target, &Enter);
            // One pixel to the right of the entry point, so enter and move can be told apart in
            // the list.
            QDragMoveEvent Move(At + QPoint(1, 0), Actions, D.mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(Target, &Move);
            QDropEvent Drop(At + QPoint(1, 0), Actions, D.mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(Target, &Drop);
            return Qt::MoveAction;
        };
        // Runs the whole drag through Runner before it returns, so Seen is complete afterwards.
        Other->Drag.BeginDrag(true);
    }
};

}  // namespace

TEST_F(ScrollImageDrag, ADragOverTheImageReachesTheBoxAtTheShiftedPoint)
{
    // The image is scrolled by (50, 20): its (60, 30) is the box's (10, 10).
    DragFromOtherTo(&Box.Image(), {60, 30});
    // Exactly three entries: the drag starts from Other, whose handlers are not recorded, so
    // neither a start nor an end appears.
    EXPECT_EQ(Seen, (QList<DragSeen>{{&Box, QStringLiteral("enter"), {10, 10}},
                                     {&Box, QStringLiteral("move"), {11, 10}},
                                     {&Box, QStringLiteral("drop"), {11, 10}}}));
}

TEST_F(ScrollImageDrag, ADragOverTheBoxBesideTheImageReachesTheBox)
{
    // A picture of 40 x 30 leaves (100, 80) free and scrolls back to the origin, so the view's
    // points are the box's points unchanged.
    Box.SetPicture(Bitmap(40, 30));
    DragFromOtherTo(Box.viewport(), {100, 80});
    EXPECT_EQ(Seen, (QList<DragSeen>{{&Box, QStringLiteral("enter"), {100, 80}},
                                     {&Box, QStringLiteral("move"), {101, 80}},
                                     {&Box, QStringLiteral("drop"), {101, 80}}}));
}

TEST_F(ScrollImageDrag, DraggingTheImageStartsAndEndsTheBoxsDrag)
{
    Box.SetDragMode(dmAutomatic);
    Box.SetDragCursor(Qt::PointingHandCursor);
    // The box passes its drag mode on to the inner image, which is the control that receives the
    // mouse.
    EXPECT_EQ(Box.Image().Drag.DragMode, dmAutomatic);
    Qt::CursorShape Cursor = Qt::ArrowCursor;
    // Other has to accept, or the drag would have no target to take the drop.
    Other->Drag.OnDragOver = [](QObject*, QObject*, int, int, TDragState, bool& Accept) { Accept = true; };
    TDragSupport::Runner = [&](QDrag& D) {
        const Qt::DropActions Actions = Qt::MoveAction | Qt::CopyAction;
        QDragEnterEvent Enter(QPoint(5, 5), Actions, D.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(Other, &Enter);
        // Read while the drag is still running, after Other has accepted; this is where the box's
        // own cursor must be in force.
        Cursor = TDragSupport::CurrentCursor();
        // The drop lands on Other at (5, 6). The box's end handler gets that point shifted by the
        // scroll position, as (-45, -14).
        QDropEvent Drop(QPoint(5, 6), Actions, D.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(Other, &Drop);
        return Qt::MoveAction;
    };
    // Moving by exactly this distance is enough to turn a press into a drag.
    const int D = QApplication::startDragDistance();
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(70, 20), QPointF(70, 20), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Box.Image(), &Press);
    // A move names no button as its cause; the left one is listed as still held, and the drag
    // needs that.
    QMouseEvent Move(QEvent::MouseMove, QPointF(70 + D, 20), QPointF(70 + D, 20), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Box.Image(), &Move);
    EXPECT_EQ(Cursor, Qt::PointingHandCursor);
    // The end names the target's point, shifted like every point of the image.
    EXPECT_EQ(Seen, (QList<DragSeen>{{&Box, QStringLiteral("start"), {}},
                                     {&Box, QStringLiteral("end"), {5 - 50, 6 - 20}}}));
}
