/*
 * Builds a line edit's context menu with its paste entry redirected, and filters the edit's events
 * so that text from the menu, a drop or a middle click ends in one callback. RouteInsertedText
 * hangs a filter object on the edit; its context menu case goes through ExecFilteredEditMenu,
 * while drops and middle clicks first place the caret and then call the callback directly.
 */
#include "lib/jximports/controls/EditMenu.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

#include <memory>

// The caption is compared with QLineEdit's own translation of "&Paste", so the match also holds in
// a translated program.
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
        // Drops the toolkit's own paste slot first; otherwise one click would insert the clipboard
        // twice, once past the callback.
        Action->disconnect();
        QObject::connect(Action, &QAction::triggered, &Edit, [Paste] { Paste(); });
    }
    // Commands a screen gives the edit itself stand below its edit entries.
    if (!Edit.actions().isEmpty()) {
        Menu->addSeparator();
        Menu->addActions(Edit.actions());
    }
    return Menu;
}

void ExecFilteredEditMenu(QLineEdit& Edit, QContextMenuEvent* Event, const std::function<void()>& Paste)
{
    // The menu belongs to the caller, and exec blocks until it closes, so it can be freed on
    // return.
    std::unique_ptr<QMenu> Menu(FilteredEditMenu(Edit, Paste));
    Menu->exec(Event->globalPos());
}

namespace {

// A child of the edit, so it goes when the edit goes and its reference to the edit needs no
// further care.
class TInsertRoute : public QObject {
public:
    TInsertRoute(QLineEdit& Edit, std::function<void(const QString&)> Paste)
        : QObject(&Edit), Edit(Edit), Paste(std::move(Paste))
    {
        Edit.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched != &Edit)
            return false;
        switch (Event->type()) {
        case QEvent::ContextMenu:
            ExecFilteredEditMenu(Edit, static_cast<QContextMenuEvent*>(Event),
                                 [this] { Paste(QGuiApplication::clipboard()->text()); });
            return true;
        case QEvent::Drop:
            Drop(*static_cast<QDropEvent*>(Event));
            return true;
        case QEvent::MouseButtonRelease:
            return PasteSelection(*static_cast<QMouseEvent*>(Event));
        default:
            return false;
        }
    }

private:
    void Drop(QDropEvent& Event)
    {
        // Even a refused drop is kept from the edit, as the filter returns true for it.
        if (Edit.isReadOnly() || !Event.mimeData()->hasText()) {
            Event.ignore();
            return;
        }
        Event.acceptProposedAction();
        Edit.deselect();
        Edit.setCursorPosition(Edit.cursorPositionAt(Event.position().toPoint()));
        Paste(Event.mimeData()->text());
    }

    bool PasteSelection(const QMouseEvent& Event)
    {
        QClipboard* Clipboard = QGuiApplication::clipboard();
        // On false the release goes on to the edit as usual.
        if (Event.button() != Qt::MiddleButton || !Clipboard->supportsSelection() || Edit.isReadOnly())
            return false;
        Edit.deselect();
        Edit.setCursorPosition(Edit.cursorPositionAt(Event.position().toPoint()));
        Paste(Clipboard->text(QClipboard::Selection));
        return true;
    }

    QLineEdit& Edit;
    std::function<void(const QString&)> Paste;
};

}  // namespace

void RouteInsertedText(QLineEdit& Edit, std::function<void(const QString& Text)> Paste)
{
    new TInsertRoute(Edit, std::move(Paste));
}
