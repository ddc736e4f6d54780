#pragma once
// "Regelversorgungs-Symbol-Auswahl": the catalogue's planning groups, their
// symbols and the symbol's jumbos in three linked lists; OK (result 1)
// chooses the current jumbo. The panel "Symbol :" is hidden until a caller
// shows the code being translated on it.
#include "lib/jximports/controls/TForm.h"

class QLabel;
class QPushButton;
class QWidget;
class TDBGrid;
class TDataSource;

class TdlgRVJumboAuswahl : public TForm {
public:
    TdlgRVJumboAuswahl(TDataSource* Gruppen, TDataSource* Symbole, TDataSource* Jumbos, QWidget* Owner = nullptr);
    void SymbolZeigen(const QString& Kuerzel);
    TDBGrid* grdGruppen;
    TDBGrid* grdSymbole;
    TDBGrid* grdJumbos;
    QPushButton* btnOK;
    QWidget* pnlSymbol;
    QLabel* lblSymbol;
};
