#pragma once
// The borderless one-month calendar below a date edit. Cells 1 to 42 run row
// by row from Sunday; the selected cell follows the shown date.
#include "platform/os/TDateTime.h"

#include <QWidget>

#include <array>

class TDateEdit;

class TfrmCalPop : public QWidget {
public:
    // Sizes and places itself below the edit and starts on its date (today
    // for an empty text); raises EConvertError for a text that is no date.
    explicit TfrmCalPop(TDateEdit& Edit);

    TDateTime ShownDate() const { return Shown; }
    int SelectedCell() const { return Selected; }
    int PreviousCell() const { return Previous; }
    const QString& CellText(int Cell) const { return Cells[Cell - 1]; }
    int CW() const { return CellW; }
    int CH() const { return CellH; }
    bool Tracking() const { return IsTracking; }
    // The cell under a point of the date grid, -1 outside.
    int CellAt(int X, int Y) const;
    QRect CellRect(int Cell) const;
    // The month buttons, square in the header row, and the header between them.
    QRect PriorButtonRect() const;
    QRect NextButtonRect() const;
    QRect HeaderRect() const;
    // The header's text for the shown date.
    QString HeaderText() const;

    void MoveDays(int Days);
    void PriorMonth();
    void NextMonth();
    // A year step keeps day and month; 29 February becomes 28 February.
    void MoveYears(int Years);
    void CloseUp();

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void SetShown(TDateTime Value);
    void FillCells();
    int FirstWeekday() const;
    int MonthLength(int Year, int Month) const;
    bool HoldsDay(int Cell) const;
    void TrackTo(int Cell);
    void PickAndClose();
    void PressOutside(QMouseEvent& Event);
    void DrawFrame3D(class QPainter& P, const QRect& R) const;

    TDateEdit& Owner;
    TDateTime Shown = 0;
    int Year = 0, Month = 0, Day = 0;
    int CellW = 0, CellH = 0;
    int ButtonSize = 0;
    std::array<QString, 42> Cells;
    int Selected = 0;
    int Previous = 0;
    bool IsTracking = false;
};
