#pragma once
// "VezIrudu - Auswahl": the pick list of the one-click entries as the
// caller left them (one group, its filter, its row). Enter, Space or any
// mouse press on the list chooses the row (result 1); closing the window
// gives 2. Entries hidden in the catalogue are drawn grey.
#include "plan/AuswahlGitter.h"

class TdlgOCJAuswahl : public TAuswahlListe {
public:
    explicit TdlgOCJAuswahl(TDataSource* Eintraege, QWidget* Owner = nullptr);
};
