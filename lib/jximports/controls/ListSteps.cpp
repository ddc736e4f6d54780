/*
 * Wraps a wheel or key choice on a closed combo box in the caller's two steps. The filter sees the
 * event first, runs the step before, sends the same event to the combo again, runs the step after
 * and swallows the original. Events that choose nothing, or come while the list is open, pass
 * through untouched.
 */
#include "lib/jximports/controls/ListSteps.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>

namespace {

class TListStepsFilter : public QObject {
public:
    TListStepsFilter(QComboBox& Combo, std::function<TListSteps()> Steps)
        : QObject(&Combo), Combo(Combo), Steps(std::move(Steps))
    {
        Combo.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched != &Combo || Busy || !Chooses(*Event) || !Combo.isEnabled() ||
            (Combo.view() && Combo.view()->isVisible()))
            return false;
        const TListSteps S = Steps ? Steps() : TListSteps();
        if (!S.BeforeOpen && !S.AfterClose)
            return false;
        // The event sent below meets this filter again; Busy lets it through to the combo instead
        // of starting the steps anew, and is reset even if a step throws.
        const QScopedValueRollback Once(Busy, true);
        if (S.BeforeOpen)
            S.BeforeOpen();
        // The choice itself, by the combo's own handling of the event.
        QCoreApplication::sendEvent(&Combo, Event);
        if (S.AfterClose)
            S.AfterClose();
        // Passing the event on as well would make the combo choose twice.
        return true;
    }

private:
    bool Chooses(const QEvent& Event) const
    {
        if (Event.type() == QEvent::Wheel)
            return true;
        if (Event.type() != QEvent::KeyPress)
            return false;
        const auto& Key = static_cast<const QKeyEvent&>(Event);
        if (Key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        switch (Key.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
            // With an edit these keys move the text cursor.
            return !Combo.isEditable();
        default:
            // A list without an edit searches its items by the letters typed.
            return !Combo.isEditable() && Key.text().size() == 1 && Key.text().front().isPrint();
        }
    }

    QComboBox& Combo;
    std::function<TListSteps()> Steps;
    bool Busy = false;
};

}  // namespace

void RunListStepsOnClosedChoice(QComboBox& Combo, std::function<TListSteps()> Steps)
{
    // The combo, as parent, deletes the filter.
    new TListStepsFilter(Combo, std::move(Steps));
}
