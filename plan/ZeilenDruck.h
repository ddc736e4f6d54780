#pragma once
// The choice lists of the plan screen close on any mouse button pressed on a
// row: the grid moves onto the row pressed, and the list closes with OK.
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/TDBGridModel.h"

#include <QEvent>
#include <QMouseEvent>

// True when Event is a press on the grid's rows (the grid then stands on the
// row pressed, if any).
inline bool ZeileGedrueckt(TDBGrid& Grid, QObject* Watched, QEvent* Event)
{
    if (Watched != Grid.viewport() || Event->type() != QEvent::MouseButtonPress)
        return false;
    const int Zeile = Grid.rowAt(static_cast<QMouseEvent*>(Event)->position().toPoint().y());
    if (Zeile >= 0)
        Grid.Model().MoveTo(Zeile);
    return true;
}
