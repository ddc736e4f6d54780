/*
 * Lets one control be dragged onto another through Qt's drag and drop, with the source named by a
 * key in the MIME data. An event filter on the control turns mouse moves into StartDrag, which
 * runs a nested loop through Runner; meanwhile drag events reach the filters of the controls
 * underneath. Those targets write their answers into the one shared Session, and FinishDrag reads
 * it after the loop to tell the source where the drop landed. Session holds a single drag, so it
 * is reset both before the loop and before OnEndDrag runs.
 */
#include "lib/jximports/controls/JXDrag.h"

#include "lib/jximports/controls/ControlEdge.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHash>
#include <QMimeData>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QWidget>

namespace {

// One drag at a time runs in a process; this is what its source learns from
// the targets.
struct TDragSession {
    QPointer<TDragSupport> Source;
    QPointer<QWidget> Target;     // the control that accepted last, or took the drop
    QPoint At;                    // in the target's coordinates
    bool Accepted = false;
    bool Dropped = false;
};
TDragSession Session;

QHash<quint64, TDragSupport*>& Registry()
{
    static QHash<quint64, TDragSupport*> Map;
    return Map;
}

// A token of this process, so a key in another program's data never matches.
const QByteArray& ProcessToken()
{
    // Sixteen random bytes become 32 hex digits, so the token holds no ':' and SourceOf can split
    // at it.
    static const QByteArray Token = [] {
        QByteArray T(16, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(T.data()), 4);
        return T.toHex();
    }();
    return Token;
}

quint64 NextKey()
{
    // Keys start at 1 and are not reused, so data naming a destroyed source finds nothing instead
    // of a newer control.
    static quint64 Last = 0;
    return ++Last;
}

}  // namespace

std::function<Qt::DropAction(QDrag& Drag)> TDragSupport::Runner = [](QDrag& Drag) {
    return Drag.exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
};

TDragSupport::TDragSupport(QWidget* Control) : QObject(nullptr), FControl(Control), FKey(NextKey())
{
    Registry().insert(FKey, this);
    Control->setAcceptDrops(true);
    Control->installEventFilter(this);
}

TDragSupport::~TDragSupport()
{
    Registry().remove(FKey);
}

TDragSupport* TDragSupport::Of(const QWidget* Control)
{
    // A linear search, as the map is ordered by drag key and not by control.
    for (TDragSupport* Support : std::as_const(Registry()))
        if (Support->FControl == Control)
            return Support;
    return nullptr;
}

QString TDragSupport::MimeFormat()
{
    return QStringLiteral("application/x-jx-control-drag");
}

TDragSupport* TDragSupport::SourceOf(const QMimeData* Data)
{
    if (!Data || !Data->hasFormat(MimeFormat()))
        return nullptr;
    const QList<QByteArray> Parts = Data->data(MimeFormat()).split(':');
    if (Parts.size() != 2 || Parts.at(0) != ProcessToken())
        return nullptr;
    bool Ok = false;
    const quint64 Key = Parts.at(1).toULongLong(&Ok);
    return Ok ? Registry().value(Key, nullptr) : nullptr;
}

void TDragSupport::TargetAnswered(QWidget* Target, QPoint At, bool Accept)
{
    // A refusal clears the target but keeps the point, which DragLeave later reports because a
    // leave event carries no position.
    Session.Target = Accept ? Target : nullptr;
    Session.At = At;
    Session.Accepted = Accept;
}

void TDragSupport::TargetDropped(QWidget* Target, QPoint At)
{
    Session.Target = Target;
    Session.At = At;
    Session.Dropped = true;
}

Qt::CursorShape TDragSupport::CurrentCursor()
{
    if (Session.Source && Session.Accepted)
        return Session.Source->DragCursor;
    return Qt::ForbiddenCursor;
}

void TDragSupport::BeginDrag(bool Immediate, int Threshold)
{
    if (FRunning)
        return;
    if (Immediate) {
        StartDrag();
        return;
    }
    // The button may already be down when this is called from a press handler, so the current
    // cursor position stands in for the press. A later left press moves the starting point while
    // the drag is pending.
    FPending = true;
    FThreshold = Threshold;
    FHasPress = true;
    FPressAt = FControl->mapFromGlobal(QCursor::pos());
}

void TDragSupport::EndDrag(bool Drop)
{
    FPending = false;
    FHasPress = false;
    if (!FRunning)
        return;
    // The drop is played by hand: the target's handler gets the last answered point, the session
    // is marked as dropped, and cancelling Qt's drag then lets Runner return to StartDrag, which
    // calls FinishDrag.
    if (Drop && Session.Accepted && Session.Target) {
        if (TDragSupport* Target = Of(Session.Target); Target && Target->OnDragDrop)
            Target->OnDragDrop(Target->FControl, FControl, Session.At.x(), Session.At.y());
        Session.Dropped = true;
    }
    QDrag::cancel();
}

void TDragSupport::StartDrag()
{
    FPending = false;
    FHasPress = false;
    // Set before OnStartDrag, so a BeginDrag from inside that handler returns at once.
    FRunning = true;
    TDragObject* Object = nullptr;
    if (OnStartDrag)
        OnStartDrag(FControl, Object);
    Session = TDragSession();
    Session.Source = this;
    auto* Data = new QMimeData;
    Data->setData(MimeFormat(), ProcessToken() + ':' + QByteArray::number(FKey));
    QDrag Drag(FControl);
    Drag.setMimeData(Data);
    const QPixmap Cursor = QCursor(DragCursor).pixmap();
    if (!Cursor.isNull())
        Drag.setDragCursor(Cursor, Qt::MoveAction);
    // Runner can process events for as long as the drag lasts, and a handler may destroy this
    // control meanwhile; the guarded pointer keeps FinishDrag off a dead object.
    QPointer<TDragSupport> Self(this);
    Runner(Drag);
    if (Self)
        FinishDrag();
}

void TDragSupport::FinishDrag()
{
    FRunning = false;
    // Copied and cleared first, so OnEndDrag may start another drag without its session being
    // wiped afterwards.
    const TDragSession Done = Session;
    Session = TDragSession();
    if (!OnEndDrag)
        return;
    if (Done.Dropped && Done.Target)
        OnEndDrag(FControl, Done.Target, Done.At.x(), Done.At.y());
    else
        OnEndDrag(FControl, nullptr, 0, 0);
}

bool TDragSupport::AskDragOver(QDropEvent& Event, TDragSupport& Source, TDragState State)
{
    const QPoint At = Event.position().toPoint();
    bool Accept = false;
    if (OnDragOver) {
        // The handler starts from yes: one that leaves Accept alone has accepted, and refusing
        // means setting it to false.
        Accept = true;
        // A handler that fails has not accepted.
        AtControlEdge([&] {
            try {
                OnDragOver(FControl, Source.FControl, At.x(), At.y(), State, Accept);
            } catch (...) {
                Accept = false;
                throw;
            }
        });
    }
    TargetAnswered(FControl, At, Accept);
    return Accept;
}

bool TDragSupport::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != FControl)
        return false;
    switch (Event->type()) {
    case QEvent::MouseButtonPress: {
        auto* E = static_cast<QMouseEvent*>(Event);
        if (E->button() == Qt::LeftButton && (DragMode == dmAutomatic || FPending)) {
            FHasPress = true;
            FPressAt = E->position().toPoint();
            // Drops a threshold left by an earlier BeginDrag, so automatic drags use the system
            // distance.
            if (DragMode == dmAutomatic)
                FThreshold = -1;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* E = static_cast<QMouseEvent*>(Event);
        if (!FHasPress || FRunning || !(E->buttons() & Qt::LeftButton))
            return false;
        const int Distance = FThreshold >= 0 ? FThreshold : QApplication::startDragDistance();
        // The distance is the sum of both axes: a press at (10, 10) and a move to (12, 13) give 2
        // + 3 = 5, which starts a drag at threshold 5. The control itself does not see the move
        // that starts the drag.
        if ((E->position().toPoint() - FPressAt).manhattanLength() >= Distance) {
            AtControlEdge([this] { StartDrag(); });
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton && DragMode == dmAutomatic)
            FHasPress = false;
        return false;
    default: break;
    }
    // Without a handler the control's own drag handling answers (by default:
    // refused), so a control with rules of its own can still hold one of us
    // for the drags it starts.
    if (!OnDragOver)
        return false;
    switch (Event->type()) {
    case QEvent::DragEnter: {
        auto* E = static_cast<QDragEnterEvent*>(Event);
        TDragSupport* Source = SourceOf(E->mimeData());
        if (!Source) {
            E->ignore();
            return true;
        }
        // Entered either way, so the moves that may yet be accepted arrive.
        const bool Accept = AskDragOver(*E, *Source, dsDragEnter);
        E->setDropAction(Accept ? E->proposedAction() : Qt::IgnoreAction);
        E->accept();
        return true;
    }
    case QEvent::DragMove: {
        auto* E = static_cast<QDragMoveEvent*>(Event);
        TDragSupport* Source = SourceOf(E->mimeData());
        if (Source && AskDragOver(*E, *Source, dsDragMove))
            E->acceptProposedAction();
        else
            E->ignore();
        return true;
    }
    case QEvent::DragLeave: {
        if (Session.Source) {
            bool Accept = true;  // as for every state; a leave's answer counts for nothing
            AtControlEdge([&] {
                OnDragOver(FControl, Session.Source->FControl, Session.At.x(), Session.At.y(), dsDragLeave,
                           Accept);
            });
        }
        Session.Target = nullptr;
        Session.Accepted = false;
        return true;
    }
    case QEvent::Drop: {
        auto* E = static_cast<QDropEvent*>(Event);
        TDragSupport* Source = SourceOf(E->mimeData());
        // Only the control whose latest answer was yes takes the drop; a refusal or a leave since
        // then has cleared the session.
        if (!Source || !Session.Accepted || Session.Target != FControl) {
            E->ignore();
            return true;
        }
        const QPoint At = E->position().toPoint();
        if (OnDragDrop)
            AtControlEdge([&] { OnDragDrop(FControl, Source->FControl, At.x(), At.y()); });
        TargetDropped(FControl, At);
        E->acceptProposedAction();
        return true;
    }
    default: return false;
    }
}
