#pragma once
// A control's PopupMenu: a menu of the form's, shown on the context-menu event.
class QMenu;
class QContextMenuEvent;

// Shows Menu at the event's screen point; false without a menu.
bool ShowPopupMenu(QMenu* Menu, const QContextMenuEvent& Event);
