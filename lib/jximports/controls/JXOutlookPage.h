#pragma once
// One page of the group navigation bar: its item buttons stacked from the top.
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/JXDrag.h"

#include <QWidget>

class TJXOutlookBtn;

class TJXOutlookPage : public QWidget {
    Q_OBJECT
public:
    explicit TJXOutlookPage(QWidget* Parent = nullptr);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    // Adds an item button below the others.
    TJXOutlookBtn* InsertItem();
    // Stacks the item buttons from the top inside the one-pixel frame.
    void AlignControls();

    // DragMode, DragCursor and the drag events.
    TDragSupport Drag{this};

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    TColor FColor = clBtnShadow;
};
