/*
 * Provides a bordered box whose children sit on a contents widget inside a borderless scroll area.
 * Children given to the box are moved to that widget, and an event filter on it and on them calls
 * UpdateRanges when they come, go, move or change size. UpdateRanges sizes the contents to the
 * children or to a range set by hand, and the scroll bars follow from that size. Bar movements
 * travel back through Scrolled to the box's DoOnScroll. TSBScrollBar keeps no values of its own
 * but reads and writes the live control.
 */
#include "lib/jximports/controls/JXScrollBox.h"

#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/PopupMenu.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QScrollBar>

#include <algorithm>

// ---- scroll bar view ----------------------------------------------------------------

QScrollBar* TSBScrollBar::Bar() const
{
    return Kind == Qt::Horizontal ? Control->horizontalScrollBar() : Control->verticalScrollBar();
}

int TSBScrollBar::Position() const
{
    return Bar()->value();
}

void TSBScrollBar::SetPosition(int Value)
{
    Bar()->setValue(Value);
}

int TSBScrollBar::Range() const
{
    if (!Control->AutoScroll()) {
        const QSize Fixed = Control->FixedRange();
        return Kind == Qt::Horizontal ? Fixed.width() : Fixed.height();
    }
    // UpdateRanges never makes the contents smaller than the viewport, so with few children this
    // is the visible size. The fixed range above is returned as set, even when it is smaller.
    const QWidget* C = Control->Contents();
    return Kind == Qt::Horizontal ? C->width() : C->height();
}

void TSBScrollBar::SetRange(int Value)
{
    // Both directions share one QSize, so the other one is carried over. The range is stored
    // before AutoScroll goes off, so the update that follows the switch already uses it; if
    // AutoScroll was off before, SetFixedRange has done the update.
    QSize Fixed = Control->FixedRange();
    if (Kind == Qt::Horizontal)
        Fixed.setWidth(std::max(0, Value));
    else
        Fixed.setHeight(std::max(0, Value));
    Control->SetFixedRange(Fixed);
    Control->SetAutoScroll(false);
}

int TSBScrollBar::Increment() const
{
    return Bar()->singleStep();
}

void TSBScrollBar::SetIncrement(int Value)
{
    Bar()->setSingleStep(std::max(1, Value));
}

bool TSBScrollBar::Visible() const
{
    const Qt::ScrollBarPolicy Policy =
        Kind == Qt::Horizontal ? Control->horizontalScrollBarPolicy() : Control->verticalScrollBarPolicy();
    return Policy != Qt::ScrollBarAlwaysOff;
}

void TSBScrollBar::SetVisible(bool Value)
{
    const Qt::ScrollBarPolicy Policy = Value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (Kind == Qt::Horizontal)
        Control->setHorizontalScrollBarPolicy(Policy);
    else
        Control->setVerticalScrollBarPolicy(Policy);
}

bool TSBScrollBar::IsVisible() const
{
    // Goes by the bar's range rather than by the widget's visibility, so the answer also holds for
    // a control not yet shown, whose ranges UpdateRanges sets itself.
    return Visible() && Bar()->maximum() > Bar()->minimum();
}

void TSBScrollBar::Assign(const TSBScrollBar& Source)
{
    SetVisible(Source.Visible());
    // Range before position, because the bar clamps a position to its current range. A source that
    // scrolls automatically hands over no range and leaves AutoScroll here as it is.
    if (!Source.Control->AutoScroll())
        SetRange(Source.Range());
    SetIncrement(Source.Increment());
    SetPosition(Source.Position());
}

// ---- inner control ----------------------------------------------------------------

TJXSBScrollControl::TJXSBScrollControl(QWidget* Parent) : QScrollArea(Parent)
{
    setFrameShape(QFrame::NoFrame);
    // Otherwise the scroll area would size the contents itself and override what UpdateRanges
    // sets.
    setWidgetResizable(false);
    auto* Inner = new QWidget;
    Inner->setAutoFillBackground(false);
    setWidget(Inner);
    Inner->installEventFilter(this);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { Scrolled(true); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Scrolled(false); });
}

void TJXSBScrollControl::Scrolled(bool Horizontal)
{
    if (auto* Box = qobject_cast<TJXCustomScrollBox*>(parentWidget()))
        AtControlEdge([&] { Box->DoOnScroll(Horizontal); });
}

void TJXSBScrollControl::SetAutoScroll(bool Value)
{
    if (FAutoScroll == Value)
        return;
    FAutoScroll = Value;
    UpdateRanges();
}

void TJXSBScrollControl::SetFixedRange(const QSize& Value)
{
    FRange = Value;
    UpdateRanges();
}

void TJXSBScrollControl::UpdateRanges()
{
    QWidget* C = Contents();
    if (!C)
        return;
    // The viewport is the lower limit, so the contents fill it. QRect's right() is the last pixel
    // inside, hence + 1: a child at 10 with width 50 has right() 59 and needs 60. Without visible
    // children the rectangle is invalid and the viewport size stays.
    QSize Size = viewport()->size();
    if (FAutoScroll) {
        const QRect Used = C->childrenRect();
        if (Used.isValid())
            Size = Size.expandedTo(QSize(Used.right() + 1, Used.bottom() + 1));
    } else {
        Size = Size.expandedTo(FRange);
    }
    if (C->size() != Size)
        C->resize(Size);
    // A hidden control sets its bars' ranges only once shown: they follow
    // now, so that a position a form sets after the range holds.
    if (!isVisible()) {
        // Contents 300 wide in a viewport of 200 can scroll by 100.
        horizontalScrollBar()->setRange(0, std::max(0, Size.width() - viewport()->width()));
        verticalScrollBar()->setRange(0, std::max(0, Size.height() - viewport()->height()));
    }
}

// The ranges follow the new size, as switching automatic ranging off and on
// again did.
void TJXSBScrollControl::resizeEvent(QResizeEvent* Event)
{
    QScrollArea::resizeEvent(Event);
    UpdateRanges();
}

bool TJXSBScrollControl::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Contents()) {
        switch (Event->type()) {
        case QEvent::ChildAdded:
            // The child is watched too, so that its later moves and resizes reach the branch
            // below.
            if (auto* Child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(Event)->child()))
                Child->installEventFilter(this);
            UpdateRanges();
            break;
        case QEvent::ChildRemoved:
        case QEvent::LayoutRequest: UpdateRanges(); break;
        default: break;
        }
    } else if (Watched->parent() == Contents()) {
        if (Event->type() == QEvent::Move || Event->type() == QEvent::Resize)
            UpdateRanges();
    }
    // The events are only observed here; QScrollArea's own filter must still see them to notice
    // that the contents changed size.
    return QScrollArea::eventFilter(Watched, Event);
}

// ---- box --------------------------------------------------------------------------

// Sized before the inner control is aligned: a hidden control gets no resize
// event that would align it again.
TJXCustomScrollBox::TJXCustomScrollBox(QWidget* Parent) : TJXCustomControl(Parent)
{
    resize(185, 41);
    SetBorderStyle(bsScroll);
    FScrollControl = new TJXSBScrollControl(this);
    ::SetAlign(FScrollControl, alClient);
}

TJXCustomScrollBox::~TJXCustomScrollBox()
{
    // Deleted while the box's members still exist; QObject would delete its children only after
    // they are gone.
    delete FScrollControl;
    FScrollControl = nullptr;
}

void TJXCustomScrollBox::DoOnScroll(bool Horizontal)
{
    const TNotifyEvent& Event = Horizontal ? ONHScroll : ONVScroll;
    if (Event)
        Event(this);
}

// The box takes no children of its own: one given to it moves on to the
// inner control's contents and scrolls with them.
void TJXCustomScrollBox::childEvent(QChildEvent* Event)
{
    TJXCustomControl::childEvent(Event);
    // FScrollControl is still null while the constructor creates the inner control. Its own
    // ChildAdded event ends here, as the comparison below couldn't recognise it yet.
    if (Event->type() != QEvent::ChildAdded || !FScrollControl || FKeepChildren)
        return;
    auto* Child = qobject_cast<QWidget*>(Event->child());
    if (!Child || Child == FScrollControl || Child->isWindow())
        return;
    // setParent moves a widget to the new parent's origin, so the position is read first and set
    // again. Child windows such as dialogs were left with the box above.
    const QPoint At = Child->pos();
    Child->setParent(Contents());
    Child->move(At);
    Child->installEventFilter(FScrollControl);
    FScrollControl->UpdateRanges();
}

void TJXCustomScrollBox::contextMenuEvent(QContextMenuEvent* Event)
{
    if (!ShowPopupMenu(PopupMenu, *Event))
        TJXCustomControl::contextMenuEvent(Event);
}
