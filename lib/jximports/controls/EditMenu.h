#pragma once
// The line edit's own context menu pastes the clipboard straight into the
// text, past the key filter of the library's edits. They show the same menu
// with its paste entry running their own paste routine instead; a drop and
// the middle-click paste of the X11 selection take the same road.
#include <functional>

#include <QString>

class QAction;
class QContextMenuEvent;
class QLineEdit;
class QMenu;

// The paste entry of a line edit's standard menu. The toolkit names its
// entries only in later versions, so the entry is known by its caption too.
bool IsPasteAction(const QAction& Action);

// The edit's standard menu whose paste entry calls Paste, followed by the
// edit's own actions (QWidget::addAction); owned by the caller.
QMenu* FilteredEditMenu(QLineEdit& Edit, const std::function<void()>& Paste);
// Shows that menu at the event's position.
void ExecFilteredEditMenu(QLineEdit& Edit, QContextMenuEvent* Event, const std::function<void()>& Paste);

// Sends every road by which text reaches the edit other than the keyboard (the
// context menu's paste entry, a drop, a middle click pasting the selection) to
// Paste with that text, the caret placed where it goes. The edit's own
// Ctrl+V and Shift+Insert handling calls the same routine with the clipboard.
void RouteInsertedText(QLineEdit& Edit, std::function<void(const QString& Text)> Paste);
