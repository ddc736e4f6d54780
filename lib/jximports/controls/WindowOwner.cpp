#include "lib/jximports/controls/WindowOwner.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

// True when Window is Owner or one of the windows Owner belongs to: owning
// it then would make a ring.
bool OwnsOrIs(const QWindow* Window, const QWindow* Owner)
{
    for (const QWindow* W = Owner; W; W = W->transientParent())
        if (W == Window)
            return true;
    return false;
}

void GiveOwner(QWidget& Dialog)
{
    QWindow* Window = Dialog.windowHandle();
    if (!Window)
        return;
    const QWidget* Parent = Dialog.parentWidget() ? Dialog.parentWidget()->window() : nullptr;
    if (Parent && Parent->isVisible())
        return;  // its own window holds it
    if (Parent && !Dialog.isModal())
        return;  // a window of its own that merely starts hidden behind its parent
    QWidget* Owner = DialogOwner();
    if (!Owner || Owner == &Dialog)
        return;
    QWindow* OwnerWindow = Owner->window()->windowHandle();
    if (!OwnerWindow || OwnsOrIs(Window, OwnerWindow))
        return;
    Window->setTransientParent(OwnerWindow);
}

class TDialogOwnerFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // The show event comes after the window exists and before the window
        // system shows it.
        if (Event->type() == QEvent::Show && Watched->isWidgetType()) {
            auto* Widget = static_cast<QWidget*>(Watched);
            if (Widget->isWindow() && (Widget->windowType() == Qt::Dialog || qobject_cast<QDialog*>(Widget)))
                GiveOwner(*Widget);
        }
        return false;
    }
};

}  // namespace

QWidget* DialogOwner()
{
    if (QWidget* Modal = QApplication::activeModalWidget())
        return Modal;
    return QApplication::activeWindow();
}

void GiveDialogsAnOwner(QApplication& App)
{
    App.installEventFilter(new TDialogOwnerFilter(&App));
}
