#pragma once
// "Jumbo-Auswahl": the pick list of the current symbol's jumbos. Enter,
// Space or any mouse press on the list chooses the row (result 1); closing
// the window gives 2. Jumbos hidden in the catalogue are drawn grey.
#include "plan/AuswahlGitter.h"

#include <QRect>

class TDataSource;

class TdlgJumboAuswahl : public TAuswahlListe {
public:
    explicit TdlgJumboAuswahl(TDataSource* Jumbos, QWidget* Owner = nullptr);
};

// Where the list stands beside the symbol bar of the tab "Planung": 16
// pixels a row plus 30 high, its top left at the bar's right edge on the
// row of the current symbol (LeisteRechtsOben: the bar's top right corner on
// the screen), moved up so that it ends no lower than the plan screen.
QRect JumboAuswahlLage(int Zeilen, const QPoint& LeisteRechtsOben, int SymbolRecNo, int KnopfHoehe, int Breite,
                       int PlanUnten);
