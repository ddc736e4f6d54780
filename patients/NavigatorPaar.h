#pragma once
// The two navigators of the patient and laboratory windows: backwards
// (first, ten back, prior) left of the status, forwards and the editing
// buttons right of it, both jumping ten rows and fixed at their design size.
#include "lib/kalvorutil/data/_DBNavigator.h"

class TDataSource;
class QWidget;

inline void NavigatorPaarAnlegen(QWidget* Owner, TDataSource& Source, T_DBNavigator*& Zurueck, T_DBNavigator*& Vor)
{
    Zurueck = new T_DBNavigator(Owner);
    Zurueck->SetVisibleButtons({nbFirst, nbRW, nbPrior});
    Vor = new T_DBNavigator(Owner);
    Vor->SetVisibleButtons({nbNext, nbFF, nbLast, nbInsert, nbDelete, nbPost});
    for (T_DBNavigator* N : {Zurueck, Vor}) {
        N->Jump = 10;
        N->SetDataSource(&Source);
    }
    Zurueck->SetBounds(0, 0, 75, 25);
    Vor->SetBounds(0, 0, 240, 25);
    Zurueck->setFixedSize(Zurueck->size());
    Vor->setFixedSize(Vor->size());
}
