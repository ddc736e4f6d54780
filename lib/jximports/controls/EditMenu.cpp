#include "lib/jximports/controls/EditMenu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>

#include <memory>

bool IsPasteAction(const QAction& Action)
{
    if (Action.objectName() == QLatin1String("edit-paste"))
        return true;
    // The caption may carry the shortcut after a tab.
    return !Action.isSeparator() && Action.text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste");
}

QMenu* FilteredEditMenu(QLineEdit& Edit, const std::function<void()>& Paste)
{
    QMenu* Menu = Edit.createStandardContextMenu();
    for (QAction* Action : Menu->actions()) {
        if (!IsPasteAction(*Action))
            continue;
        Action->disconnect();
        QObject::connect(Action, &QAction::triggered, &Edit, [Paste] { Paste(); });
    }
    return Menu;
}

void ExecFilteredEditMenu(QLineEdit& Edit, QContextMenuEvent* Event, const std::function<void()>& Paste)
{
    std::unique_ptr<QMenu> Menu(FilteredEditMenu(Edit, Paste));
    Menu->exec(Event->globalPos());
}
