#pragma once
// "Jumbo-Auswahl": the pick list of the current symbol's jumbos. Enter,
// Space or any mouse press on the list chooses the row (result 1); closing
// the window gives 2. Jumbos hidden in the catalogue are drawn grey.
//
// The list opens beside the symbol bar while the user's eyes are on the
// chart. A press outside it closes it as closing the window does, and the
// press goes on to what lies beneath: a tooth clicked while the list is open
// gets the jumbo the list stood on, instead of the click being lost.
#include "plan/AuswahlGitter.h"

#include <QRect>

#include <functional>

class QMouseEvent;

class TDataSource;

class TdlgJumboAuswahl : public TAuswahlListe {
public:
    explicit TdlgJumboAuswahl(TDataSource* Jumbos, QWidget* Owner = nullptr);
    // Runs the list until a row is chosen or it is closed, also by a press
    // outside it; the rest of the program waits as for a modal window.
    int ShowModal();
    // The height of one row of the list and of everything around the rows
    // (title row and frame), in this window's font.
    int ZeilenHoehe() const;
    int Rahmen() const;

protected:
    void mousePressEvent(QMouseEvent* Event) override;

private:
    // The click outside the list, handed on when the list has closed.
    std::function<void()> Weiterreichen;
};

// Where the list stands beside the symbol bar of the tab "Planung": high
// enough for every row (ZeilenHoehe a row plus Rahmen; the classic fonts
// gave 16 and 30), its top left at the bar's right edge on the row of the
// current symbol (LeisteRechtsOben: the bar's top right corner on the
// screen), moved up so that it ends no lower than the plan screen.
QRect JumboAuswahlLage(int Zeilen, const QPoint& LeisteRechtsOben, int SymbolRecNo, int KnopfHoehe, int Breite,
                       int PlanUnten, int ZeilenHoehe = 16, int Rahmen = 30);
