#include "lib/jximports/controls/CommandGate.h"

#include "lib/jximports/controls/ControlEdge.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QSizeGrip>
#include <QSplitterHandle>
#include <QTextEdit>

namespace {

// The steps named so far, by control; each goes with its control.
QHash<const QObject*, THandIn>& Steps()
{
    // Never freed: a control may go after the program's statics.
    static auto* All = new QHash<const QObject*, THandIn>;
    return *All;
}

// The focused widget's control with a step: the widget itself or the one
// holding it (a grid holds its cell editor), inside the same window.
QWidget* ControlWithStep(QWidget* Focus)
{
    for (QWidget* W = Focus; W; W = W->parentWidget()) {
        if (Steps().contains(W))
            return W;
        if (W->isWindow())
            break;
    }
    return nullptr;
}

const char* const WayOut = "quorbelWayOut";

bool IsWayOut(const QObject& Target)
{
    return Target.property(WayOut).toBool();
}

bool Among(const QWidget* W, const QWidget* Top)
{
    return W == Top || Top->isAncestorOf(W);
}

// A press is a command unless it stays with the control (its own parts, the
// grid holding the editor, the panels around it), only scrolls or sizes, or
// moves the focus to a widget whose leaving the control already handles.
bool CommandPress(QWidget& Target, QWidget& Control, const THandIn& Step)
{
    if (Target.window() != Control.window() || Among(&Target, &Control) || Target.isAncestorOf(&Control) ||
        IsWayOut(Target))
        return false;
    for (QWidget* W = &Target; W; W = W->parentWidget()) {
        if (qobject_cast<QScrollBar*>(W) || qobject_cast<QSplitterHandle*>(W) || qobject_cast<QSizeGrip*>(W))
            return false;
        if (W->isWindow())
            break;
    }
    if (!Step.LeavesOnFocusOut)
        return true;
    // As Qt gives the focus on a click: to the first widget from the one
    // under the mouse up that takes it by a click.
    for (QWidget* W = &Target; W; W = W->parentWidget()) {
        if (W->isEnabled() && (W->focusPolicy() & Qt::ClickFocus))
            return false;
        if (W->isWindow())
            break;
    }
    return true;
}

QPushButton* DefaultButton(QWidget& Window)
{
    for (QPushButton* B : Window.findChildren<QPushButton*>())
        if (B->isDefault() && B->isVisible() && B->isEnabled() && B->window() == &Window)
            return B;
    return nullptr;
}

// An item view's cell editor: its Enter ends the cell.
bool InCellEditor(const QWidget& Focus)
{
    for (const QWidget* W = Focus.parentWidget(); W && !W->isWindow(); W = W->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(W))
            return true;
    return false;
}

bool CommandKey(const QKeyEvent& Key, QWidget& Focus, const THandIn& Step)
{
    const Qt::KeyboardModifiers Held =
        Key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int Code = Key.key();
    // F1 is help; Alt+F4 closes, and the close guard takes in what is typed.
    if (Code >= Qt::Key_F2 && Code <= Qt::Key_F12)
        return !(Code == Qt::Key_F4 && (Held & Qt::AltModifier));
    if (Held == Qt::ControlModifier &&
        (Code == Qt::Key_PageUp || Code == Qt::Key_PageDown || Code == Qt::Key_Delete))
        return true;
    // Enter clicks the dialog's default button; in a memo it is a new line,
    // in a grid's cell it is the grid's own end of the cell.
    if ((Code == Qt::Key_Return || Code == Qt::Key_Enter) && !(Held & (Qt::ControlModifier | Qt::AltModifier)))
        return Step.LeavesOnFocusOut && !qobject_cast<QPlainTextEdit*>(&Focus) && !qobject_cast<QTextEdit*>(&Focus) &&
               !InCellEditor(Focus) && DefaultButton(*Focus.window());
    return false;
}

class TCommandGate : public QObject {
public:
    static TCommandGate& Instance()
    {
        static QPointer<TCommandGate> Gate;
        if (!Gate)
            Gate = new TCommandGate(qApp);
        return *Gate;
    }
    bool Busy = false;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Busy)
            return false;
        const QEvent::Type Type = Event->type();
        if (Type != QEvent::MouseButtonPress && Type != QEvent::MouseButtonDblClick && Type != QEvent::KeyPress &&
            Type != QEvent::Shortcut)
            return false;
        QWidget* Focus = QApplication::focusWidget();
        QWidget* Control = Focus ? ControlWithStep(Focus) : nullptr;
        if (!Control)
            return false;
        const THandIn& Step = Steps()[Control];
        bool Command = false;
        switch (Type) {
        case QEvent::KeyPress:
            // The key to the focused widget, or on its way up to the window.
            Command = Watched->isWidgetType() && Among(Focus, static_cast<QWidget*>(Watched)) &&
                      static_cast<QWidget*>(Watched)->window() == Focus->window() &&
                      CommandKey(*static_cast<QKeyEvent*>(Event), *Focus, Step);
            break;
        case QEvent::Shortcut:
            // An action's or a shortcut's key, a button's mnemonic; a
            // label's mnemonic only moves the focus.
            Command = qobject_cast<QAction*>(Watched) || qobject_cast<QShortcut*>(Watched) ||
                      (qobject_cast<QAbstractButton*>(Watched) && !IsWayOut(*Watched));
            break;
        default:
            Command = Watched->isWidgetType() && CommandPress(*static_cast<QWidget*>(Watched), *Control, Step);
            break;
        }
        if (!Command || !Step.Pending || !Step.Pending())
            return false;
        return !Run(Step);
    }

public:
    // Runs a copy: the step may end the control and its entry with it.
    bool Run(THandIn Step)
    {
        const QScopedValueRollback Einmal(Busy, true);
        try {
            Step.Step();
        } catch (const std::exception& E) {
            ReportControlError(E);
            return false;
        }
        return true;
    }

private:
    using QObject::QObject;
};

}  // namespace

void SetHandIn(QWidget& Control, THandIn HandIn)
{
    const bool Known = Steps().contains(&Control);
    Steps().insert(&Control, std::move(HandIn));
    if (!Known)
        QObject::connect(&Control, &QObject::destroyed, [Key = static_cast<const QObject*>(&Control)] {
            Steps().remove(Key);
        });
}

void SetWayOut(QWidget& Button)
{
    Button.setProperty(WayOut, true);
}

bool HandInFocusedText()
{
    QWidget* Focus = QApplication::focusWidget();
    QWidget* Control = Focus ? ControlWithStep(Focus) : nullptr;
    if (!Control)
        return true;
    const THandIn Step = Steps()[Control];
    if (!Step.Pending || !Step.Pending())
        return true;
    return TCommandGate::Instance().Run(Step);
}

bool TypedTextPending()
{
    QWidget* Focus = QApplication::focusWidget();
    QWidget* Control = Focus ? ControlWithStep(Focus) : nullptr;
    if (!Control)
        return false;
    const THandIn& Step = Steps()[Control];
    return Step.Pending && Step.Pending();
}

void InstallCommandGate()
{
    if (!qApp)
        return;
    // Installing again puts the gate first.
    qApp->installEventFilter(&TCommandGate::Instance());
}
