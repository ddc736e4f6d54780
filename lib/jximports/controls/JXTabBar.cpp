/*
 * Runs a ruler strip and the marks that slide over it. A mouse drag enters through a mark's
 * DragStart, DragTo and DragEnd; the mark calls back to the bar, which limits the proposed place
 * in Constrained, moves dependent marks along and then tells its listeners. Marks are siblings of
 * the bar, so their x and y are in the parent's coordinates and the bar must place them again
 * whenever it moves or is resized. They exist between CreateMarks and DestroyMarks, and code that
 * uses them has to allow for their absence.
 */
#include "lib/jximports/controls/JXTabBar.h"

#include "lib/jximports/controls/Canvas.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXRichEdit.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace {

constexpr int W = TJXTBTextMark::MarkWidth;

QSize MarkSize(TJXTBTMKind Kind)
{
    return Kind == tmAllLeft ? QSize(W, 6) : QSize(W, 8);
}

// Closed outline inside a box of w by h: the first-line mark points down, the others up. The
// caller chooses the box, the full size for the mask and one pixel less for drawing. A drawn mark
// with w = 8 and h = 7 has its tip from x 4 to x 5 in row 7.
QPolygon MarkShape(TJXTBTMKind Kind, int w, int h)
{
    if (Kind == tmFirstLeft)
        return QPolygon({{0, 0}, {w, 0}, {w, 3}, {w / 2, h}, {w / 2 + 1, h}, {0, 3}, {0, 0}});
    return QPolygon({{0, h}, {0, h - 4}, {w / 2, 0}, {w / 2 + 1, 0}, {w, h - 4}, {w, h}, {0, h}});
}

const char* PictureName(TJXTBTMKind Kind)
{
    switch (Kind) {
    case tmFirstLeft: return "TEXTMARK1";
    case tmAllLeft: return "TEXTMARK3";
    default: return "TEXTMARK2";
    }
}

[[noreturn]] void MarksOff()
{
    throw EInvalidOperation(QStringLiteral("Die Markierungen sind nicht eingeschaltet"));
}

[[noreturn]] void UnknownMark()
{
    throw EInvalidOperation(QStringLiteral("Unbekannte Markierung"));
}

}  // namespace

QImage TextMarkPicture(const QString& Name)
{
    const bool Down = Name == QLatin1String("TEXTMARK1");
    const bool Block = Name == QLatin1String("TEXTMARK3");
    // An unknown name gives a null image rather than an error.
    if (!Down && !Block && Name != QLatin1String("TEXTMARK2"))
        return QImage();
    // Must agree with MarkSize, because paintEvent draws the picture unscaled at the mark's
    // origin.
    const QSize S = Block ? QSize(W, 6) : QSize(W, 8);
    QImage Image(S, QImage::Format_RGB32);
    Image.fill(QColor(192, 192, 192));
    QPainter P(&Image);
    P.setPen(QColor(0, 0, 0));
    if (Block) {
        // A one-pixel pen draws the right and bottom edges at x + width and y + height, so one
        // less keeps them inside the image.
        P.drawRect(0, 0, S.width() - 1, S.height() - 1);
    } else {
        const TJXTBTMKind Kind = Down ? tmFirstLeft : tmOtherLeft;
        P.drawPolyline(MarkShape(Kind, S.width() - 1, S.height() - 1));
    }
    return Image;
}

// --- the mark --------------------------------------------------------------------

TJXTBTextMark::TJXTBTextMark(QWidget* Parent, TJXTBTMKind Kind)
    : QWidget(Parent), FKind(Kind), FPicture(TextMarkPicture(QString::fromLatin1(PictureName(Kind))))
{
    setCursor(Qt::SizeHorCursor);
}

void TJXTBTextMark::CreateMark(int X, int Y)
{
    const QSize S = MarkSize(FKind);
    setGeometry(X, Y, S.width(), S.height());
    // The mask cuts the widget to its pointer shape, so clicks beside the tip reach whatever lies
    // beneath. The block fills its whole rectangle and needs no mask.
    if (FKind != tmAllLeft)
        setMask(QRegion(MarkShape(FKind, S.width(), S.height()), Qt::WindingFill));
    show();
    raise();
}

void TJXTBTextMark::paintEvent(QPaintEvent*)
{
    QPainter(this).drawImage(0, 0, FPicture);
}

void TJXTBTextMark::DragStart(int ParentX)
{
    // Keeps the distance from the mark's left edge to the mouse, so the mark doesn't jump when
    // grabbed. A mark at 40 grabbed at 44 stores 4, and a mouse at 60 then proposes 56.
    FGrab = ParentX - x();
    FDragging = true;
    FMoved = false;
}

void TJXTBTextMark::DragTo(int ParentX)
{
    if (!FDragging)
        return;
    int New = ParentX - FGrab;
    // The callback may rewrite New. Comparing with x() afterwards means that a step limited to the
    // current place counts as no move and triggers no AfterMove.
    if (BeforeMove)
        BeforeMove(FKind, x(), New);
    if (New == x())
        return;
    FMoved = true;
    // Has to be taken before move(), which changes x().
    const int By = New - x();
    move(New, y());
    if (AfterMove)
        AfterMove(FKind, New, By);
}

void TJXTBTextMark::DragEnd()
{
    // A click without a real move ends silently, since FMoved is set in DragTo only after the
    // position has changed.
    if (FDragging && FMoved && OnMoved)
        OnMoved(FKind, x());
    FDragging = false;
}

void TJXTBTextMark::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton)
        DragStart(mapToParent(Event->position().toPoint()).x());
}

void TJXTBTextMark::mouseMoveEvent(QMouseEvent* Event)
{
    // Positions are mapped to the parent because the mark itself moves under the mouse; its own
    // coordinates would shift with each step.
    AtControlEdge([&] { DragTo(mapToParent(Event->position().toPoint()).x()); });
}

void TJXTBTextMark::mouseReleaseEvent(QMouseEvent*)
{
    AtControlEdge([this] { DragEnd(); });
}

// --- the bar ---------------------------------------------------------------------

TJXTabBar::TJXTabBar(QWidget* Parent)
    : QWidget(Parent)
{
    // Spares Qt the background erase. In return the painting must cover the whole widget, which
    // PaintBorder does with its first fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(320, 19);
    FLastGeometry = geometry();
}

// The marks belong to the bar's parent and would outlive the bar, with callbacks still holding its
// pointer, so they are deleted here. The edit gives back its margins and event filter first.
TJXTabBar::~TJXTabBar()
{
    SetAlignedEdit(nullptr);
    DestroyMarks();
}

void TJXTabBar::CreateMarks()
{
    // The first-line mark stands for the full set, as the four are created and destroyed together.
    // This makes repeated calls from showEvent harmless.
    if (!FMarksVisible || !parentWidget() || FMarks[tmFirstLeft])
        return;
    for (TJXTBTMKind K : {tmFirstLeft, tmOtherLeft, tmAllLeft, tmAllRight}) {
        auto* M = new TJXTBTextMark(parentWidget(), K);
        M->SetRaster(FRaster);
        M->BeforeMove = [this](TJXTBTMKind Kind, int Pos, int& New) { New = Constrained(Kind, Pos, New); };
        M->AfterMove = [this](TJXTBTMKind Kind, int Pos, int By) { MarkAfterMove(Kind, Pos, By); };
        M->OnMoved = [this](TJXTBTMKind Kind, int Pos) { MarkMoved(Kind, Pos); };
        FMarks[K] = M;
    }
    const int X = FBorderWidth;
    // The left marks start at the left limit and the right mark at the right limit: a bar at x 10,
    // 320 wide with border 5, puts them at 15 and 316. The y values given here are provisional
    // until PlaceTops.
    FMarks[tmFirstLeft]->CreateMark(x() + X, y());
    FMarks[tmAllRight]->CreateMark(x() + width() - W - X, 0);
    FMarks[tmOtherLeft]->CreateMark(x() + X, 0);
    FMarks[tmAllLeft]->CreateMark(x() + X, 0);
    PlaceTops();
}

// Sets the heights and leaves x alone. For a bar at y 0 with height 19 and no edit, the pointing
// marks start at 12 and the block at 19, just under the bar; with an edit they rise by two pixels
// to 10 and 17.
void TJXTabBar::PlaceTops()
{
    if (!FMarks[tmFirstLeft])
        return;
    const int Y = FEdit ? 2 : 0;
    FMarks[tmFirstLeft]->move(FMarks[tmFirstLeft]->x(), y());
    FMarks[tmOtherLeft]->move(FMarks[tmOtherLeft]->x(), y() + height() - 7 - Y);
    FMarks[tmAllLeft]->move(FMarks[tmAllLeft]->x(), y() + height() - Y);
    FMarks[tmAllRight]->move(FMarks[tmAllRight]->x(), y() + height() - 7 - Y);
}

void TJXTabBar::DestroyMarks()
{
    // The pointers are QPointers, so a mark already deleted by the parent reads as null and its
    // delete does nothing.
    for (auto& M : FMarks) {
        delete M.data();
        M = nullptr;
    }
}

void TJXTabBar::SetMarksVisible(bool Value)
{
    if (Value == FMarksVisible)
        return;
    FMarksVisible = Value;
    if (Value)
        CreateMarks();
    else
        DestroyMarks();
}

void TJXTabBar::SetMarksRaster(uint16_t Value)
{
    // A raster of 1 means free movement. Zero is raised to 1, which also keeps it from becoming a
    // divisor.
    FRaster = qMax<uint16_t>(Value, 1);
    for (auto& M : FMarks)
        if (M)
            M->SetRaster(FRaster);
}

void TJXTabBar::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    update();
}

void TJXTabBar::SetBorderWidth(uint16_t Value)
{
    if (Value == FBorderWidth)
        return;
    FBorderWidth = Value;
    // Only the limits change: the left marks keep their places where the
    // new limits allow them.
    BoundsChanged(false, false);
    update();
    // Comes after BoundsChanged, which may have cut FBorderWidth for a narrow bar; the margins are
    // derived from the final value.
    ApplyEditMargins();
}

// Turns a proposed x into a permitted one, in the parent's coordinates: first snap to the raster,
// then clamp to the bar, then keep clear of the other marks. Current is the place to fall back to.
// It moves nothing itself.
int TJXTabBar::Constrained(TJXTBTMKind Kind, int Current, int P) const
{
    const int R = FRaster, BW = FBorderWidth;
    if (R > 1) {
        const int Off = P - BW;
        // Snaps to the nearest step counted from FBorderWidth. With raster 10 and border 5, 38
        // becomes 35 and 42 becomes 45; a remainder of exactly half goes down.
        P = BW + R * (Off / R) + (Off % R > R / 2 ? R : 0);
    }
    // On a very narrow bar RightLimit can fall below LeftLimit, and qBound requires its minimum
    // not to exceed its maximum, hence the qMax.
    P = qBound(LeftLimit(), P, qMax(LeftLimit(), RightLimit()));
    if (!FMarks[tmAllRight])
        return P;
    const int Right = FMarks[tmAllRight]->x();
    const int First = FMarks[tmFirstLeft]->x(), Other = FMarks[tmOtherLeft]->x();
    bool Corrected = false;
    switch (Kind) {
    case tmFirstLeft:
    case tmOtherLeft:
        // A left mark may touch the right mark but not overlap it: with the right mark at 300 the
        // furthest place is 291.
        if (P + W > Right) {
            P = Right - W;
            Corrected = true;
        }
        break;
    case tmAllLeft: {
        // The block carries both left marks, so the shift is tested rather than the place. With
        // limit 5, first line at 15 and block at 45, a proposal of 25 is a shift of -20; it is cut
        // to -10 and the block gets 35.
        int Shift = P - Current;
        if (First + Shift < LeftLimit()) {
            Shift = LeftLimit() - First;
            Corrected = true;
        }
        // The mark further right decides. The shift can only shrink in this loop, so a cut made
        // for the first mark still holds after the second.
        for (int Left : {First, Other})
            if (Left + Shift + W > Right) {
                Shift = Right - W - Left;
                Corrected = true;
            }
        P = Current + Shift;
        break;
    }
    case tmAllRight: {
        // The right mark stops one mark width past the further of the two left marks: lefts at 15
        // and 45 give 54.
        const int Least = qMax(First, Other) + W;
        if (P < Least) {
            P = Least;
            Corrected = true;
        }
        break;
    }
    }
    // A place corrected for a neighbour may lie off the raster, so with a raster the mark stays
    // where it was. The clamp to the bar's limits isn't counted as a correction, so the ends can
    // be reached even when off the raster.
    return Corrected && R > 1 ? Current : P;
}

// Keeps the block and the other-lines mark at the same x. When the block is dragged, the
// first-line mark shifts by the same distance, preserving the difference between the indents.
// Plain move() calls don't run the marks' callbacks, so this doesn't recurse; listeners are told
// after the marks are in place.
void TJXTabBar::MarkAfterMove(TJXTBTMKind Kind, int Pos, int By)
{
    if (Kind == tmOtherLeft)
        FMarks[tmAllLeft]->move(Pos, FMarks[tmAllLeft]->y());
    if (Kind == tmAllLeft) {
        FMarks[tmFirstLeft]->move(FMarks[tmFirstLeft]->x() + By, FMarks[tmFirstLeft]->y());
        FMarks[tmOtherLeft]->move(Pos, FMarks[tmOtherLeft]->y());
    }
    DoOnMarkChanging(Kind, Pos);
    if (Kind == tmAllLeft) {
        DoOnMarkChanging(tmFirstLeft, FMarks[tmFirstLeft]->x());
        DoOnMarkChanging(tmOtherLeft, FMarks[tmOtherLeft]->x());
    }
}

void TJXTabBar::MarkMoved(TJXTBTMKind Kind, int Pos)
{
    DoOnMarkChanged(Kind, Pos);
    if (Kind == tmAllLeft) {
        DoOnMarkChanged(tmFirstLeft, FMarks[tmFirstLeft]->x());
        DoOnMarkChanged(tmOtherLeft, FMarks[tmOtherLeft]->x());
    }
}

void TJXTabBar::DoOnMarkChanging(TJXTBTMKind Kind, int Pos)
{
    if (OnMarkChanging)
        OnMarkChanging(this, Kind, Pos - x() - FBorderWidth);
}

void TJXTabBar::DoOnMarkChanged(TJXTBTMKind Kind, int Pos)
{
    if (OnMarkChanged)
        OnMarkChanged(this, Kind, Pos - x() - FBorderWidth);
}

int TJXTabBar::GetMarkPos(TJXTBTMKind Kind) const
{
    if (!FMarksVisible)
        MarksOff();
    // The block is refused because it has no position of its own: it follows the other-lines mark.
    if (Kind != tmFirstLeft && Kind != tmOtherLeft && Kind != tmAllRight)
        UnknownMark();
    if (!FMarks[Kind])
        return Kind == tmAllRight ? width() - W : 0;
    return FMarks[Kind]->x() - x() - FBorderWidth;
}

// Pos counts from the text's left edge; for a bar at x 10 with border 5, 30 becomes 45 in the
// parent. The place goes through the same limits as a drag, and both events fire even if the mark
// ends where it was. The marks must already have been created.
void TJXTabBar::SetMarkPos(TJXTBTMKind Kind, int Pos)
{
    if (!FMarksVisible || !FMarks[tmFirstLeft])
        MarksOff();
    if (Kind != tmFirstLeft && Kind != tmOtherLeft && Kind != tmAllRight)
        UnknownMark();
    const int Left = Constrained(Kind, FMarks[Kind]->x(), Pos + x() + FBorderWidth);
    FMarks[Kind]->move(Left, FMarks[Kind]->y());
    if (Kind == tmOtherLeft)
        FMarks[tmAllLeft]->move(Left, FMarks[tmAllLeft]->y());
    DoOnMarkChanging(Kind, Left);
    DoOnMarkChanged(Kind, Left);
}

void TJXTabBar::BoundsChanged(bool LeftChanged, bool TopChanged)
{
    // Narrows the border so that 18 pixels, two mark widths, remain between the sides: width 30
    // with border 10 gives 6. The smaller border is kept if the bar grows again.
    if (width() < 2 * FBorderWidth + 18)
        FBorderWidth = uint16_t(qMax(0, (width() - 18) / 2));
    if (!FMarks[tmFirstLeft])
        return;
    TJXTBTextMark* Right = FMarks[tmAllRight];
    // An aligned bar wider than its parent is about to be cut back to it: the
    // right mark goes where the parent's edge will put it.
    QWidget* Parent = parentWidget();
    const bool Overhangs = GetAlign(this) != alNone && Parent && width() > Parent->width();
    // The right mark goes first, since Constrained measures the left marks against its new x.
    Right->move(Overhangs ? Parent->width() - TJXTBTextMark::MarkWidth - FBorderWidth : RightLimit(), Right->y());
    for (TJXTBTMKind K : {tmFirstLeft, tmOtherLeft}) {
        TJXTBTextMark* M = FMarks[K];
        // A bar that moved sideways puts both left marks at its new left limit. Otherwise each
        // proposes its present place and moves only if that is no longer permitted.
        const int Left = LeftChanged ? LeftLimit() : Constrained(K, M->x(), M->x());
        M->move(Left, M->y());
    }
    FMarks[tmAllLeft]->move(FMarks[tmOtherLeft]->x(), FMarks[tmAllLeft]->y());
    if (TopChanged)
        PlaceTops();
    if (Overhangs)
        Realign(Parent);
}

void TJXTabBar::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    const QRect Old = FLastGeometry;
    // Stored before BoundsChanged, whose realignment can change the geometry again; a nested event
    // must compare with this state. When one call changes both place and size, the first event
    // handles the whole difference and the second finds none.
    FLastGeometry = geometry();
    BoundsChanged(Old.x() != x(), Old.y() != y() || Old.height() != height());
}

void TJXTabBar::moveEvent(QMoveEvent* Event)
{
    QWidget::moveEvent(Event);
    const QRect Old = FLastGeometry;
    FLastGeometry = geometry();
    BoundsChanged(Old.x() != x(), Old.y() != y() || Old.height() != height());
}

void TJXTabBar::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    CreateMarks();
    // Siblings created after the marks would cover them, so they are lifted again on show.
    for (auto& M : FMarks)
        if (M)
            M->raise();
}

void TJXTabBar::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    PaintBorder(P);
}

void TJXTabBar::PaintBorder(QPainter& P)
{
    const QColor ParentColor = parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                              : palette().color(QPalette::Window);
    P.fillRect(rect(), ParentColor);
    // Leaves three pixels beyond the border on both sides in the parent's colour. With an edit the
    // bottom rises two pixels, matching PlaceTops.
    QRect Inner = rect().adjusted(FBorderWidth + 3, 1, -(FBorderWidth + 3), -1 - (FEdit ? 2 : 0));
    if (Inner.width() <= 0 || Inner.height() <= 0)
        return;
    Frame3D(P, Inner, QColor(0x80, 0x80, 0x80), QColor(255, 255, 255), 1);
    Frame3D(P, Inner, QColor(0, 0, 0), QColor(0xDF, 0xDF, 0xDF), 1);
    P.fillRect(Inner, ColorToQColor(FColor, palette()));
}

void TJXTabBar::SetAlignedEdit(QWidget* Value)
{
    if (Value == FEdit)
        return;
    // An edit that has been destroyed reads as null here, so there is nothing to undo.
    if (QWidget* Old = FEdit.data()) {
        Old->removeEventFilter(this);
        ClearEditMargins(Old);
    }
    FEdit = Value;
    if (Value) {
        Value->installEventFilter(this);
        ApplyEditMargins();
    }
    // Both the marks' height and the painted frame depend on whether an edit is set.
    PlaceTops();
    update();
}

bool TJXTabBar::event(QEvent* Event)
{
    // Qt sends Polish before the widget is first shown, so the named edit may be created later
    // than the bar.
    if (Event->type() == QEvent::Polish)
        FEditRef.Resolve(*this, [this](QWidget* W) { SetAlignedEdit(W); });
    return QWidget::event(Event);
}

bool TJXTabBar::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FEdit && Event->type() == QEvent::Resize)
        ApplyEditMargins();
    // The event is passed on, so the edit still handles its own resize.
    return QWidget::eventFilter(Watched, Event);
}

// The text area lies BorderWidth + 1 pixels in from both sides (one more in
// a rich edit, whose frame takes a pixel) and 4 pixels down.
void TJXTabBar::ApplyEditMargins()
{
    QWidget* Edit = FEdit.data();
    if (!Edit)
        return;
    const int Side = FBorderWidth + 1 + (qobject_cast<TJXRichEdit*>(Edit) ? 1 : 0);
    // Widgets of other kinds may be aligned too, but get no margins. A line edit is indented at
    // the sides only.
    if (auto* Rich = qobject_cast<TJXRichEdit*>(Edit))
        Rich->SetTextAreaMargins(Side, 4, Side, 0);
    else if (auto* Line = qobject_cast<QLineEdit*>(Edit))
        Line->setTextMargins(Side, 0, Side, 0);
}

void TJXTabBar::ClearEditMargins(QWidget* Edit)
{
    if (auto* Rich = qobject_cast<TJXRichEdit*>(Edit))
        Rich->SetTextAreaMargins(0, 0, 0, 0);
    else if (auto* Line = qobject_cast<QLineEdit*>(Edit))
        Line->setTextMargins(0, 0, 0, 0);
}
