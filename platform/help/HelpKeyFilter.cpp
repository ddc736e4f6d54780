#include "platform/help/HelpKeyFilter.h"

#include "platform/help/HelpContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

THelpKeyFilter::THelpKeyFilter(THandler Handler, QObject* Parent) : QObject(Parent), Handler(std::move(Handler)) {}

int THelpKeyFilter::CurrentHelpContext()
{
    const QWidget* Start = QApplication::focusWidget();
    if (!Start)
        Start = QApplication::activeWindow();
    return FindHelpContext(Start);
}

bool THelpKeyFilter::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress || !Watched->isWidgetType())
        return false;
    const auto* Key = static_cast<QKeyEvent*>(Event);
    if (Key->key() != Qt::Key_F1 || Key->modifiers() != Qt::NoModifier || !Handler)
        return false;
    // A key that no widget takes is offered to the parents in turn; the
    // first of them decides for all.
    const int Context = CurrentHelpContext();
    return Context != 0 && Handler(Context);
}
