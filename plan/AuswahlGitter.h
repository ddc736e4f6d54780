#pragma once
// The grid of the plan screen's choice lists: read-only whole rows without a
// frame or row header. Enter, Return and Space take the current row, and any
// mouse button pressed on a row takes that row; both close the list with OK.
#include "lib/jximports/controls/TForm.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/TDBGridModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStringList>

// Makes the grid on Form over Quelle with the columns ("field\twidth"); the
// form's event filter passes its events to ZeileGedrueckt.
inline TDBGrid* AuswahlGitter(TForm& Form, TDataSource* Quelle, const QStringList& Spalten)
{
    auto* Grid = new TDBGrid(&Form);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->SetDataSource(Quelle);
    Grid->SetSelected(Spalten);
    Grid->SetReadOnly(true);
    Grid->SetRowSelect(true);
    Grid->setFrameShape(QFrame::NoFrame);
    Grid->verticalHeader()->hide();
    Grid->OnKeyDown = [&Form](QObject*, int& Key, TShiftState) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Space) {
            Key = 0;
            Form.SetModalResult(mrOk);
        }
    };
    Grid->viewport()->installEventFilter(&Form);
    return Grid;
}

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
