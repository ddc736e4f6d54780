#pragma once
// "Import Auswahl": the pick list of the code-translation rows of one code,
// under the panel "Symbol :" that names the code. Enter, Space or any mouse
// press on the list chooses the row (result 1); closing the window gives 2.
#include "plan/AuswahlGitter.h"

#include <QPoint>
#include <QRect>

class QLabel;
class QWidget;
class TDataSource;

class TdlgImportWahl : public TAuswahlListe {
public:
    explicit TdlgImportWahl(TDataSource* Uebersetzungen, QWidget* Owner = nullptr);
    // The width at which the window title shows whole.
    int TitelBreite() const;
    // Shows the code being translated on the panel "Symbol :".
    void SymbolZeigen(const QString& Kuerzel);
    // Shows the code with its byte values beside it (hidden until then).
    void DsWinZeigen(const QString& Text);
    QWidget* Panel1;
    QLabel* lblSymbol;
    QLabel* pnlDSWIN;
};

// Where the list opens: its top at the top of the plan screen's Panel1 and
// its right edge at the panel's right edge (both on the screen), 16 pixels a
// row plus 30 high.
QRect ImportWahlLage(int Zeilen, const QPoint& Panel1LinksOben, int Panel1Breite, int Breite);
