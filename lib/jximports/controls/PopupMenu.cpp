/*
 * Pops up the given menu and returns without waiting for a choice.
 */
#include "lib/jximports/controls/PopupMenu.h"

#include <QContextMenuEvent>
#include <QMenu>

bool ShowPopupMenu(QMenu* Menu, const QContextMenuEvent& Event)
{
    if (!Menu)
        return false;
    Menu->popup(Event.globalPos());
    return true;
}
