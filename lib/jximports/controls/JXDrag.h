#pragma once
// Drag and drop between the controls on Qt's drag and drop. A control takes
// part by holding a TDragSupport member: it starts drags from the control
// (automatically after the drag distance, or through BeginDrag) and answers
// drags over it through the control's drag events.
//
// The drag's MIME data carries a key of the source that only this process
// can resolve, so drags from other programs are refused, and a drag event
// built by hand works like one from the window system.
#include "lib/jximports/controls/ControlTypes.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QDrag;
class QDropEvent;
class QMimeData;
class QWidget;

// What a drag carries; a start handler may hand in its own.
class TDragObject {
public:
    virtual ~TDragObject() = default;
    QObject* Source = nullptr;
};

class TDragSupport : public QObject {
    Q_OBJECT
public:
    explicit TDragSupport(QWidget* Control);
    ~TDragSupport() override;

    QWidget* Control() const { return FControl; }

    TDragMode DragMode = dmManual;
    Qt::CursorShape DragCursor = Qt::DragMoveCursor;
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;

    // Starts a drag now (Immediate) or once the mouse moved Threshold pixels
    // (-1: the system's drag distance) with the left button held.
    void BeginDrag(bool Immediate, int Threshold = -1);
    // Ends the running drag: dropped on the accepting target (Drop), else
    // cancelled.
    void EndDrag(bool Drop);
    bool Dragging() const { return FPending || FRunning; }

    // The drag support a control holds, if any.
    static TDragSupport* Of(const QWidget* Control);
    // The MIME format of the controls' drags.
    static QString MimeFormat();
    // The source control a drag's data names; nullptr for data of another
    // program or a source that is gone.
    static TDragSupport* SourceOf(const QMimeData* Data);
    // The cursor the drag shows now: the source's DragCursor over an
    // accepting target, the no-drop cursor elsewhere.
    static Qt::CursorShape CurrentCursor();
    // Runs the drag's loop (QDrag::exec); tests put a script in its place
    // that sends drag events by hand. Returns the drop action, IgnoreAction
    // for a cancelled drag.
    static std::function<Qt::DropAction(QDrag& Drag)> Runner;

    // For a target that answers drags with rules of its own instead of a
    // TDragSupport: what it answered at At (its coordinates), and that it
    // took the drop there, so the source's OnEndDrag names it.
    static void TargetAnswered(QWidget* Target, QPoint At, bool Accept);
    static void TargetDropped(QWidget* Target, QPoint At);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void StartDrag();
    void FinishDrag();
    // Target side: the answer of this control's OnDragOver.
    bool AskDragOver(QDropEvent& Event, TDragSupport& Source, TDragState State);

    QWidget* FControl;
    quint64 FKey;
    bool FPending = false;
    bool FRunning = false;
    int FThreshold = -1;
    QPoint FPressAt;
    bool FHasPress = false;
};
