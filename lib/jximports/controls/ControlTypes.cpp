/*
 * Lays out aligned child widgets and turns Qt mouse events into the library's event calls, with
 * helpers for rounding, range checks and finding the widget at a screen point. SetAlign stores the
 * value in a watcher object and calls Realign, which picks the rectangle and hands it to
 * AlignControls. From then on the watchers' event filters call Realign again. These passes share
 * the Aligning set, which stops a parent from being laid out anew while its own pass is moving its
 * children.
 */
#include "lib/jximports/controls/ControlTypes.h"

#include "lib/jximports/system/MessageDlg.h"

#include <QApplication>
#include <QEvent>
#include <QRubberBand>
#include <QMouseEvent>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TShiftState ModifierState(Qt::KeyboardModifiers Modifiers)
{
    TShiftState State;
    if (Modifiers & Qt::ShiftModifier)
        State |= ssShift;
    if (Modifiers & Qt::AltModifier)
        State |= ssAlt;
    if (Modifiers & Qt::ControlModifier)
        State |= ssCtrl;
    return State;
}

// Keeps aligned children in place: installed on every aligned child and on its
// parent, it realigns a parent when it changes size or loses a child, and when
// an aligned child changes size or is shown or hidden. It also holds the
// control's alignment: no dynamic property, which a form designer would show
// and save beside the control's Align.
class AlignWatcher : public QObject {
public:
    // The cast is dynamic_cast because the class has no Q_OBJECT macro, without which qobject_cast
    // cannot be used on it.
    static AlignWatcher* Of(const QWidget* Widget)
    {
        for (QObject* Child : Widget->children())
            if (auto* Watcher = dynamic_cast<AlignWatcher*>(Child))
                return Watcher;
        return nullptr;
    }
    // At most one watcher per widget: an existing one is returned, so repeated calls do not stack
    // filters. The widget owns the new one as its parent and deletes it with itself.
    static AlignWatcher* Watch(QWidget* Widget)
    {
        if (AlignWatcher* Watcher = Of(Widget))
            return Watcher;
        auto* Watcher = new AlignWatcher(Widget);
        Widget->installEventFilter(Watcher);
        return Watcher;
    }
    TAlign Align = alNone;

protected:
    explicit AlignWatcher(QObject* Owner) : QObject(Owner) {}

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* Widget = qobject_cast<QWidget*>(Watched);
        if (!Widget)
            return false;
        // A resize matters in two directions: the widget's own children need the new rectangle,
        // and its siblings need the space it now leaves them. Showing or hiding concerns just the
        // siblings.
        switch (Event->type()) {
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::ChildRemoved:
            Realign(Widget);
            RealignParentOf(Widget);
            break;
        case QEvent::Show:
        case QEvent::Hide:
            RealignParentOf(Widget);
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void RealignParentOf(QWidget* Widget)
    {
        if (GetAlign(Widget) != alNone && Widget->parentWidget())
            Realign(Widget->parentWidget());
    }
};

// Parents being aligned right now: moving their children must not start
// another pass over them, while a child container still aligns its own.
QSet<const QWidget*> Aligning;

// Keeps the child's own thickness and cuts it off Rect, which then serves the next child. In a 200
// x 100 rectangle a top child 20 high leaves rows 20 to 99, a bottom one 10 high then sits at y 90
// and leaves 20 to 89, and a left one gets a height of 70.
void PlaceInStrip(QWidget* Child, TAlign Align, QRect& Rect)
{
    QRect G = Child->geometry();
    switch (Align) {
    case alTop:
        Child->setGeometry(Rect.left(), Rect.top(), Rect.width(), G.height());
        Rect.setTop(Rect.top() + G.height());
        break;
    case alBottom:
        // QRect::bottom() is the last row inside, top + height - 1, hence the + 1; right() works
        // the same way below.
        Child->setGeometry(Rect.left(), Rect.bottom() + 1 - G.height(), Rect.width(), G.height());
        Rect.setBottom(Rect.bottom() - G.height());
        break;
    case alLeft:
        // Top and bottom strips that together exceed the parent leave a negative height, which
        // becomes 0 here.
        Child->setGeometry(Rect.left(), Rect.top(), G.width(), std::max(Rect.height(), 0));
        Rect.setLeft(Rect.left() + G.width());
        break;
    case alRight:
        Child->setGeometry(Rect.right() + 1 - G.width(), Rect.top(), G.width(),
                           std::max(Rect.height(), 0));
        Rect.setRight(Rect.right() - G.width());
        break;
    case alClient:
        // Rect is not reduced, so several client children get the same rectangle and lie on top of
        // one another.
        Child->setGeometry(Rect.left(), Rect.top(), std::max(Rect.width(), 0),
                           std::max(Rect.height(), 0));
        break;
    case alNone:
        break;
    }
}

// Within one alignment the children keep the order of their positions along
// the strip's direction (bottom and right ones counted from their far edge).
bool ComesFirst(TAlign Align, const QWidget* A, const QWidget* B)
{
    QRect Ga = A->geometry(), Gb = B->geometry();
    switch (Align) {
    case alTop: return Ga.top() < Gb.top();
    case alBottom: return Ga.bottom() > Gb.bottom();
    case alLeft: return Ga.left() < Gb.left();
    case alRight: return Ga.right() > Gb.right();
    default: return false;
    }
}

}  // namespace

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons)
{
    TShiftState State = ModifierState(Modifiers);
    if (Buttons & Qt::LeftButton)
        State |= ssLeft;
    if (Buttons & Qt::RightButton)
        State |= ssRight;
    if (Buttons & Qt::MiddleButton)
        State |= ssMiddle;
    return State;
}

// Pressed is set before the handler runs and carries over to FireMouseRelease. A press of another
// button clears it, so pressing right while left is held cancels the click.
void FireMousePress(QWidget& Control, const QMouseEvent& Event, bool& Pressed, const TMouseEvent& OnMouseDown)
{
    const QPoint At = Event.position().toPoint();
    Pressed = Event.button() == Qt::LeftButton;
    if (OnMouseDown)
        OnMouseDown(&Control, MouseButtonOf(Event.button()), ShiftStateOf(Event), At.x(), At.y());
}

void FireMouseRelease(QWidget& Control, const QMouseEvent& Event, bool& Pressed, const TMouseEvent& OnMouseUp,
                      const TNotifyEvent& OnClick)
{
    const QPoint At = Event.position().toPoint();
    if (OnMouseUp)
        OnMouseUp(&Control, MouseButtonOf(Event.button()), ShiftStateOf(Event), At.x(), At.y());
    // The click comes after OnMouseUp and needs Pressed still set; Pressed is then cleared
    // whichever button was released.
    if (Event.button() == Qt::LeftButton && Pressed && Control.rect().contains(At) && OnClick)
        OnClick(&Control);
    Pressed = false;
}

void FireMouseMove(QWidget& Control, const QMouseEvent& Event, const TMouseMoveEvent& OnMouseMove)
{
    const QPoint At = Event.position().toPoint();
    if (OnMouseMove)
        OnMouseMove(&Control, ShiftStateOf(Event), At.x(), At.y());
}

TShiftState ShiftStateOf(const QMouseEvent& Event)
{
    // On a release Qt has already taken the button out of buttons(), so it is added back:
    // releasing left reports ssLeft.
    TShiftState State = ShiftStateOf(Event.modifiers(), Event.buttons() | Event.button());
    if (Event.type() == QEvent::MouseButtonDblClick)
        State |= ssDouble;
    return State;
}

TMouseButton MouseButtonOf(Qt::MouseButton Button)
{
    switch (Button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

TAlign GetAlign(const QWidget* Control)
{
    const AlignWatcher* Watcher = AlignWatcher::Of(Control);
    return Watcher ? Watcher->Align : alNone;
}

void SetAlign(QWidget* Control, TAlign Value)
{
    if (Value != alNone)
        AlignWatcher::Watch(Control)->Align = Value;
    else if (AlignWatcher* Watcher = AlignWatcher::Of(Control))
        Watcher->Align = alNone;
    // The value is stored first because the pass reads it through GetAlign. This also runs for
    // alNone, so that the remaining aligned children take over the strip given up.
    if (QWidget* Parent = Control->parentWidget()) {
        AlignWatcher::Watch(Parent);
        Realign(Parent);
    }
}

void AlignControls(QWidget* Parent, QRect Rect)
{
    if (Aligning.contains(Parent))
        return;
    Aligning.insert(Parent);
    std::vector<QWidget*> Children;
    for (QObject* Object : Parent->children()) {
        auto* Child = qobject_cast<QWidget*>(Object);
        // isHidden() rather than !isVisible(), so that children of a parent not yet shown are laid
        // out too.
        if (Child && !Child->isWindow() && !Child->isHidden() && GetAlign(Child) != alNone)
            Children.push_back(Child);
    }
    // The order decides who gets the corners: top and bottom strips run the full width, left and
    // right ones fit between them.
    for (TAlign Align : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<QWidget*> OfAlign;
        std::copy_if(Children.begin(), Children.end(), std::back_inserter(OfAlign),
                     [Align](QWidget* C) { return GetAlign(C) == Align; });
        std::stable_sort(OfAlign.begin(), OfAlign.end(),
                         [Align](QWidget* A, QWidget* B) { return ComesFirst(Align, A, B); });
        for (QWidget* Child : OfAlign)
            PlaceInStrip(Child, Align, Rect);
    }
    Aligning.remove(Parent);
}

void Realign(QWidget* Parent)
{
    auto* Host = dynamic_cast<TAlignHost*>(Parent);
    AlignControls(Parent, Host ? Host->AlignRect() : Parent->rect());
}

double Ratio(double A, double B)
{
    return B == 0 ? 1.0 : A / B;
}

int Nearest(double X)
{
    const double Floor = std::floor(X);
    const double Fraction = X - Floor;
    // 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3 and the fraction 0.5; fmod returns -1,
    // so the result is -2.
    if (Fraction > 0.5 || (Fraction == 0.5 && std::fmod(Floor, 2.0) != 0))
        return int(Floor) + 1;
    return int(Floor);
}

QWidget* FindControlAt(QPoint Global)
{
    if (QWidget* Found = QApplication::widgetAt(Global))
        return Found;
    const QWidgetList Windows = QApplication::topLevelWidgets();
    for (auto It = Windows.rbegin(); It != Windows.rend(); ++It) {
        QWidget* Window = *It;
        if (!Window->isVisible() || qobject_cast<QRubberBand*>(Window) ||
            !Window->geometry().contains(Global))
            continue;
        QWidget* Child = Window->childAt(Window->mapFromGlobal(Global));
        return Child ? Child : Window;
    }
    return nullptr;
}

void WritePublished(const std::function<void()>& Write)
{
    // EAbort is caught first and ends the write without a message; the other two handlers show the
    // error's text. Anything else thrown still leaves the function.
    try {
        Write();
    } catch (const EAbort&) {
    } catch (const Exception& Error) {
        MessageDlg(Error.Message(), mtError, mbOK);
    } catch (const std::exception& Error) {
        MessageDlg(QString::fromUtf8(Error.what()), mtError, mbOK);
    }
}

std::int16_t CheckedSmallint(int Value)
{
    // Tested before the cast, which would turn 32768 into -32768.
    if (Value < INT16_MIN || Value > INT16_MAX)
        throw ERangeError(QStringLiteral("Der Wert muss zwischen %1 und %2 liegen.").arg(INT16_MIN).arg(INT16_MAX));
    return std::int16_t(Value);
}

std::uint16_t CheckedWord(int Value)
{
    if (Value < 0 || Value > UINT16_MAX)
        throw ERangeError(QStringLiteral("Der Wert muss zwischen 0 und %1 liegen.").arg(UINT16_MAX));
    return std::uint16_t(Value);
}
