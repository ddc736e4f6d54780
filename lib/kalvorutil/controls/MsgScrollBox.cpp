/*
 * Implements a scrolling container whose children live in an inner content widget that is shifted
 * under two scroll bars. When a child changes, the event filter recomputes the ranges,
 * UpdateScrollBars decides which bars show, and each bar then clamps its position and scrolls the
 * content. User actions run the other way, from the bar widget through BarAction to SetPosition.
 * Since these steps set off each other's events, shared flags and a counter hold back the echoes:
 * one while widgets are being synchronised, one during a bar update, and the counter while
 * automatic ranges are suspended.
 */
#include "lib/kalvorutil/controls/MsgScrollBox.h"

#include "lib/jximports/controls/Canvas.h"
#include "lib/jximports/controls/Colors.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QWheelEvent>

namespace {

// The children's parent: it aligns them in the box's alignment rectangle,
// after the box recomputed its automatic range.
class ContentArea : public QWidget, public TAlignHost {
public:
    ContentArea(QWidget* Parent, std::function<QRect()> RectFor)
        : QWidget(Parent), RectFor(std::move(RectFor)) {}
    // Asks the box afresh on each call, so the rectangle follows the present scroll position and
    // ranges.
    QRect AlignRect() const override { return RectFor(); }

private:
    std::function<QRect()> RectFor;
};

}  // namespace

// ---- one bar ---------------------------------------------------------------------

TMsgControlScrollBar::TMsgControlScrollBar(TMsgScrollingWinControl& Control, Qt::Orientation Kind)
    : Control(Control), FKind(Kind)
{
}

// The position comes last of the three because it is clamped to the range worked out just before.
// Going through SetRange also turns off automatic ranges on the receiving control.
void TMsgControlScrollBar::Assign(const TMsgControlScrollBar& Source)
{
    SetVisible(Source.FVisible);
    SetRange(Source.FRange);
    SetPosition(Source.FPosition);
    Increment = Source.Increment;
}

TMsgControlScrollBar& TMsgControlScrollBar::Other() const
{
    return FKind == Qt::Horizontal ? Control.VertScrollBar : Control.HorzScrollBar;
}

void TMsgControlScrollBar::SetPosition(int Value)
{
    // While loading, the ranges may not be known yet, so the value is kept unclamped. EndLoading()
    // runs the bar update, which passes it through here again to be clamped.
    if (Control.FLoading) {
        FPosition = Value;
        return;
    }
    Value = std::clamp(Value, 0, FCalcRange);
    if (Value != FPosition) {
        // Old minus new, since the contents move against the scroll direction: going from 30 to 50
        // gives -20, which shifts the children up or to the left.
        const int Delta = FPosition - Value;
        FPosition = Value;
        Control.ScrollBy(FKind == Qt::Horizontal ? Delta : 0, FKind == Qt::Vertical ? Delta : 0);
    }
    QScrollBar* Bar = Control.Widget(*this);
    if (Bar->value() != FPosition) {
        // The former value is put back instead of false, so that a caller who had already set the
        // flag keeps its protection.
        const bool Was = std::exchange(Control.FSyncing, true);
        Bar->setValue(FPosition);
        Control.FSyncing = Was;
    }
}

void TMsgControlScrollBar::SetRange(int Value)
{
    // A range set by hand ends automatic ranging; otherwise the next CalcAutoRange would overwrite
    // it.
    Control.FAutoScroll = false;
    FRange = Value;
    Control.UpdateScrollBars();
}

void TMsgControlScrollBar::SetVisible(bool Value)
{
    FVisible = Value;
    Control.UpdateScrollBars();
}

// ClientArea() already leaves out the bars that are showing. Uncorrected takes it as it is;
// otherwise the result is what this bar would see if the other one were shown or not, as
// AssumeOtherShown says. With a thickness of 16 and the other bar hidden, 100 pixels become 84
// when it is assumed shown.
int TMsgControlScrollBar::VisibleExtent(bool Uncorrected, bool AssumeOtherShown) const
{
    const QRect Client = Control.ClientArea();
    int Extent = FKind == Qt::Vertical ? Client.height() : Client.width();
    if (Uncorrected)
        return Extent;
    const bool OtherShown = !Control.Widget(Other())->isHidden();
    const int A = Control.BarThickness();
    if (AssumeOtherShown && !OtherShown)
        Extent -= A;
    else if (!AssumeOtherShown && OtherShown)
        Extent += A;
    return Extent;
}

void TMsgControlScrollBar::Update(bool Uncorrected, bool AssumeOtherShown)
{
    const int Extent = VisibleExtent(Uncorrected, AssumeOtherShown);
    // The highest position is what does not fit: range 300 in an extent of 100 gives 200. Contents
    // that fit, or a bar switched off, give 0, which hides the widget and brings the position back
    // to the start.
    FCalcRange = FVisible ? std::max(0, FRange - Extent) : 0;
    QScrollBar* Bar = Control.Widget(*this);
    const bool Was = std::exchange(Control.FSyncing, true);
    Bar->setRange(0, FCalcRange);
    Bar->setPageStep(std::max(Extent, 1));
    Bar->setSingleStep(Increment);
    Bar->setVisible(FCalcRange > 0);
    Control.FSyncing = Was;
    // Showing or hiding this bar changes the client area, so the parts are placed again before the
    // position is clamped to the new range.
    Control.LayoutParts();
    SetPosition(FPosition);
}

// The result may lie outside the range; SetPosition clamps it. A page is the extent visible now,
// and a thumb being dragged counts only with Tracking on.
int TMsgControlScrollBar::PositionFor(TScrollCode Code, int ThumbPos) const
{
    switch (Code) {
    case scLineUp: return FPosition - Increment;
    case scLineDown: return FPosition + Increment;
    case scPageUp: return FPosition - VisibleExtent(true, false);
    case scPageDown: return FPosition + VisibleExtent(true, false);
    case scPosition: return ThumbPos;
    case scTrack: return Tracking ? ThumbPos : FPosition;
    case scTop: return 0;
    case scBottom: return FCalcRange;
    case scEndScroll: return FPosition;
    }
    return FPosition;
}

void TMsgControlScrollBar::ScrollMessage(TScrollCode Code, int ThumbPos)
{
    SetPosition(PositionFor(Code, ThumbPos));
}

void TMsgScrollBarWidget::mouseReleaseEvent(QMouseEvent* Event)
{
    QScrollBar::mouseReleaseEvent(Event);
    // Sent after the base class has handled the release, so a dropped thumb reports its final
    // position before the end of the scroll.
    emit EndScroll();
}

// The toolkit's wheel drags the thumb, which the box follows only with
// Tracking on: the wheel steps line by line instead, each step moving the
// contents and reported like a click on the bar's arrow.
void TMsgScrollBarWidget::wheelEvent(QWheelEvent* Event)
{
    const QPoint Angle = Event->angleDelta();
    int Delta = std::abs(Angle.x()) > std::abs(Angle.y()) ? Angle.x() : Angle.y();
    if (Event->inverted())
        Delta = -Delta;
    // A notch is 120 units, and finer wheels send less, so the remainder is carried over: three
    // events of 40 make one notch. Division truncates toward zero, so -150 gives one notch back
    // and leaves -30.
    FWheelRest += Delta;
    const int Notches = FWheelRest / 120;
    FWheelRest -= Notches * 120;
    const int Lines = std::abs(Notches) * std::max(QApplication::wheelScrollLines(), 1);
    for (int I = 0; I < Lines; ++I)
        triggerAction(Notches > 0 ? SliderSingleStepSub : SliderSingleStepAdd);
    Event->accept();
}

// ---- the scrolling control -----------------------------------------------------------

TMsgScrollingWinControl::TMsgScrollingWinControl(QWidget* Parent)
    : QWidget(Parent),
      FContent(new ContentArea(this, [this] {
          // Answers with an empty rectangle during destruction, leaving the ranges and bars alone.
          if (FDestroying)
              return QRect();
          CalcAutoRange();
          return AlignRect();
      })),
      FHorz(new TMsgScrollBarWidget(Qt::Horizontal, this)),
      FVert(new TMsgScrollBarWidget(Qt::Vertical, this))
{
    // Hidden explicitly, so that showing the box does not show them too; from then on Update
    // decides.
    FHorz->hide();
    FVert->hide();
    FContent->installEventFilter(this);
    ConnectBar(HorzScrollBar);
    ConnectBar(VertScrollBar);
    LayoutParts();
    // Set last: childEvent ignores additions until then, so the content area and both bars stay
    // direct children of the box.
    FReady = true;
}

void TMsgScrollingWinControl::childEvent(QChildEvent* Event)
{
    QWidget::childEvent(Event);
    if (Event->type() != QEvent::ChildAdded || !FReady || FKeepChildren)
        return;
    auto* Child = qobject_cast<QWidget*>(Event->child());
    if (!Child || Child == FContent || Child == FHorz || Child == FVert || Child->isWindow())
        return;
    // setParent moves a widget to (0, 0) of its new parent, so the position is saved and restored.
    const QPoint At = Child->pos();
    Child->setParent(FContent);
    Child->move(At);
}

// The children go first, while the box can still ignore what their going
// tells it.
TMsgScrollingWinControl::~TMsgScrollingWinControl()
{
    FDestroying = true;
    delete FContent;
}

QScrollBar* TMsgScrollingWinControl::Widget(const TMsgControlScrollBar& Bar) const
{
    return Bar.Kind() == Qt::Horizontal ? FHorz : FVert;
}

int TMsgScrollingWinControl::BarThickness() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) - (FrameWidth() > 0 ? 1 : 0);
}

QRect TMsgScrollingWinControl::ClientArea() const
{
    const int F = FrameWidth(), T = BarThickness();
    // Asks isHidden() and not isVisible(), so the result also holds before the box is on screen. A
    // box of 185 by 41 with a frame of 2 and a vertical bar 16 thick leaves 165 by 37.
    return rect().adjusted(F, F, -F - (FVert->isHidden() ? 0 : T), -F - (FHorz->isHidden() ? 0 : T));
}

void TMsgScrollingWinControl::LayoutParts()
{
    const QRect Client = ClientArea();
    const int T = BarThickness();
    FContent->setGeometry(Client);
    // QRect::right() is the last column inside, so one more is the first column free for the bar;
    // the same goes for bottom() below.
    FVert->setGeometry(Client.right() + 1, Client.top(), T, Client.height());
    FHorz->setGeometry(Client.left(), Client.bottom() + 1, Client.width(), T);
}

QRect TMsgScrollingWinControl::AlignRect() const
{
    const QSize Client = FContent->size();
    // The origin moves against the position so that aligned children scroll along: at position 30
    // with range 300 and a client width of 100, the rectangle starts at -30 and is 300 wide. It is
    // never smaller than the client area.
    return QRect(-HorzScrollBar.Position(), -VertScrollBar.Position(),
                 std::max(HorzScrollBar.Range(), Client.width()),
                 std::max(VertScrollBar.Range(), Client.height()));
}

void TMsgScrollingWinControl::ConnectBar(TMsgControlScrollBar& Bar)
{
    auto* W = static_cast<TMsgScrollBarWidget*>(Widget(Bar));
    connect(W, &QAbstractSlider::actionTriggered, this, [this, &Bar](int Action) {
        switch (Action) {
        case QAbstractSlider::SliderSingleStepAdd: BarAction(Bar, scLineDown); break;
        case QAbstractSlider::SliderSingleStepSub: BarAction(Bar, scLineUp); break;
        case QAbstractSlider::SliderPageStepAdd: BarAction(Bar, scPageDown); break;
        case QAbstractSlider::SliderPageStepSub: BarAction(Bar, scPageUp); break;
        case QAbstractSlider::SliderToMinimum: BarAction(Bar, scTop); break;
        case QAbstractSlider::SliderToMaximum: BarAction(Bar, scBottom); break;
        case QAbstractSlider::SliderMove: BarAction(Bar, scTrack); break;
        default: break;
        }
    });
    connect(W, &QAbstractSlider::sliderReleased, this, [this, &Bar] { BarAction(Bar, scPosition); });
    connect(W, &TMsgScrollBarWidget::EndScroll, this, [this, &Bar] { BarAction(Bar, scEndScroll); });
}

// Every action of an own, visible bar is reported, also those that leave
// the position as it was (end scroll, tracking without Tracking).
void TMsgScrollingWinControl::BarAction(TMsgControlScrollBar& Bar, TScrollCode Code)
{
    if (FSyncing || !Bar.Visible())
        return;
    QScrollBar* W = Widget(Bar);
    // actionTriggered arrives when the slider position has been adjusted but the value has not, so
    // the slider position is the one to read. Writing the bar's own position back below makes the
    // toolkit adopt the box's step and clamping. A drag without Tracking is left out, or the thumb
    // would jump back under the mouse.
    Bar.ScrollMessage(Code, W->sliderPosition());
    if (Code != scTrack || Bar.Tracking) {
        const bool Was = std::exchange(FSyncing, true);
        W->setSliderPosition(Bar.Position());
        FSyncing = Was;
    }
    if (OnScroll)
        OnScroll(QLatin1Char(Bar.Kind() == Qt::Horizontal ? 'H' : 'V'), Bar.Position());
}

void TMsgScrollingWinControl::ScrollBy(int Dx, int Dy)
{
    // Scrolling the content moves its children, and each move reaches the event filter; the flag
    // keeps that from recomputing the ranges.
    const bool Was = std::exchange(FSyncing, true);
    FContent->scroll(Dx, Dy);
    FSyncing = Was;
}

void TMsgScrollingWinControl::SetAutoScroll(bool Value)
{
    if (FAutoScroll == Value)
        return;
    FAutoScroll = Value;
    if (FAutoScroll) {
        CalcAutoRange();
    } else {
        // With ranges of 0 the update hides both bars and, outside loading, returns the contents
        // to their origin.
        HorzScrollBar.FRange = VertScrollBar.FRange = 0;
        UpdateScrollBars();
    }
}

void TMsgScrollingWinControl::EndLoading()
{
    FLoading = false;
    UpdateScrollBars();
}

void TMsgScrollingWinControl::EnableAutoRange()
{
    if (FAutoRangeCount == 0)
        return;
    // Calls nest with the counter, and the range is recomputed when the last one is lifted,
    // provided a bar is showing.
    if (--FAutoRangeCount == 0 && (!FHorz->isHidden() || !FVert->isHidden()))
        CalcAutoRange();
}

void TMsgScrollingWinControl::UpdateScrollBars()
{
    // Updating a bar resizes the content, which can realign children and lead back here; the flag
    // stops that recursion.
    if (FUpdatingScrollBars)
        return;
    FUpdatingScrollBars = true;
    // Each bar takes room from the other, so the vertical need is judged first, as if there were
    // no horizontal bar. In a client area of 100 by 100 with bars of 16 and ranges of 90 across
    // and 150 down, the vertical bar is needed, leaving 84 across: the horizontal bar shows with
    // 90 - 84 = 6. The vertical bar is then measured as things stand, giving 150 - 84 = 66.
    if (VertScrollBar.FRange > VertScrollBar.VisibleExtent(false, false)) {
        HorzScrollBar.Update(false, true);
        VertScrollBar.Update(true, false);
    } else {
        VertScrollBar.Update(false, HorzScrollBar.FRange > HorzScrollBar.VisibleExtent(false, false));
        HorzScrollBar.Update(true, false);
    }
    FUpdatingScrollBars = false;
}

void TMsgScrollingWinControl::CalcAutoRange()
{
    if (!FAutoScroll || FAutoRangeCount > 0)
        return;
    for (TMsgControlScrollBar* Bar : {&HorzScrollBar, &VertScrollBar}) {
        const bool Horz = Bar->Kind() == Qt::Horizontal;
        int Largest = 0, AlignedMargin = 0;
        for (QObject* Object : FContent->children()) {
            auto* Child = qobject_cast<QWidget*>(Object);
            if (!Child || Child->isHidden())
                continue;
            const TAlign Align = GetAlign(Child);
            // Child positions are relative to the scrolled view, so the scroll position is added
            // back: x -20 and width 80 at position 50 end at 110. Right- or bottom-aligned
            // children add just their size, because their place follows from the range itself.
            // Other alignments fit into the rectangle and add nothing.
            if (Align == alNone)
                Largest = std::max(Largest, Bar->FPosition + (Horz ? Child->x() + Child->width()
                                                                   : Child->y() + Child->height()));
            else if (Horz && Align == alRight)
                AlignedMargin += Child->width();
            else if (!Horz && Align == alBottom)
                AlignedMargin += Child->height();
        }
        Bar->FRange = std::max(0, Largest + AlignedMargin + Bar->Margin);
    }
    UpdateScrollBars();
}

void TMsgScrollingWinControl::ScrollInView(QWidget* Control)
{
    if (!Control)
        return;
    const int HM = HorzScrollBar.Margin, VM = VertScrollBar.Margin;
    // Taken in the coordinates of the control's parent, so the control should sit directly in the
    // content area.
    const QRect R = Control->geometry().adjusted(-HM, -VM, HM, VM);
    const QSize Client = FContent->size();
    auto Bring = [](TMsgControlScrollBar& Bar, int Start, int Length, int ClientLength) {
        if (Start < 0)
            Bar.SetPosition(Bar.Position() + Start);
        else if (Start + Length > ClientLength)
            Bar.SetPosition(Bar.Position() + Start + std::min(Length, ClientLength) - ClientLength);
    };
    Bring(HorzScrollBar, R.x(), R.width(), Client.width());
    Bring(VertScrollBar, R.y(), R.height(), Client.height());
}

void TMsgScrollingWinControl::AutoScrollInView(QWidget* Control)
{
    if (Control && !FLoading)
        ScrollInView(Control);
}

// A child that moves, changes size or is shown or hidden changes the range.
bool TMsgScrollingWinControl::eventFilter(QObject* Watched, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::ChildAdded:
        // New children get the same filter, so that their own moves and size changes are seen
        // below.
        if (Watched == FContent)
            static_cast<QChildEvent*>(Event)->child()->installEventFilter(this);
        break;
    case QEvent::ChildRemoved:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (Watched != FContent && !FSyncing && !FDestroying)
            CalcAutoRange();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(Watched, Event);
}

void TMsgScrollingWinControl::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // Suspends automatic ranges, because realigning asks for the alignment rectangle, which would
    // recompute them midway. The call at the end catches up, after Resized() has had its chance to
    // move children.
    ++FAutoRangeCount;
    LayoutParts();
    Realign(FContent);
    --FAutoRangeCount;
    if (!FHorz->isHidden() || !FVert->isHidden())
        UpdateScrollBars();
    Resized();
    CalcAutoRange();
}

// ---- the box -----------------------------------------------------------------------

TMsgScrollBox::TMsgScrollBox(QWidget* Parent) : TMsgScrollingWinControl(Parent)
{
    // paintEvent fills the whole rectangle, so the toolkit need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FColor = ColorToQColor(clBtnFace, palette());
    resize(185, 41);
}

void TMsgScrollBox::SetColor(const QColor& Value)
{
    FColor = Value;
    update();
}

void TMsgScrollBox::SetBorderStyle(TBorderStyle Value)
{
    FBorderStyle = Value;
    // The frame width is part of the client area, so the parts are placed anew before the bars are
    // measured against it.
    LayoutParts();
    UpdateScrollBars();
    update();
}

void TMsgScrollBox::SetCtl3D(bool Value)
{
    FCtl3D = Value;
    LayoutParts();
    UpdateScrollBars();
    update();
}

int TMsgScrollBox::FrameWidth() const
{
    if (FBorderStyle == TBorderStyle::bsNone)
        return 0;
    return FCtl3D ? 2 : 1;
}

void TMsgScrollBox::Resized()
{
    if (OnResize && !Loading())
        OnResize(this);
}

// A single border is a sunken client edge with the 3-D look, else a line.
void TMsgScrollBox::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    const QPalette& Pal = palette();
    P.fillRect(rect(), FColor);
    QRect R = rect();
    if (FrameWidth() == 2) {
        Frame3D(P, R, ColorToQColor(clBtnShadow, Pal), ColorToQColor(clBtnHighlight, Pal), 1);
        Frame3D(P, R, ColorToQColor(cl3DDkShadow, Pal), ColorToQColor(cl3DLight, Pal), 1);
    } else if (FrameWidth() == 1) {
        Frame3D(P, R, ColorToQColor(clWindowFrame, Pal), ColorToQColor(clWindowFrame, Pal), 1);
    }
}
