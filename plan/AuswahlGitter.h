#pragma once
// The plan screen's choice lists: a form that stays on top over a read-only
// grid of whole rows without a frame or row header. Enter, Return and Space
// take the current row, and any mouse button pressed on a row takes that
// row; both close the list with OK, closing the window gives Cancel.
#include "lib/jximports/controls/TForm.h"
#include "lib/kalvorutil/data/TDBGrid.h"

#include <QStringList>

#include <functional>

class TDataSet;
class TDataSource;

class TAuswahlListe : public TForm {
public:
    // Spalten: "field\twidth" each.
    TAuswahlListe(const QString& Name, const QString& Caption, TDataSource* Quelle, const QStringList& Spalten,
                  QWidget* Owner);
    TDBGrid* DBGrid1;

protected:
    // Rows for which Verborgen holds are drawn in the system's grey text.
    void VerborgeneGrau(std::function<bool(const TDataSet&)> Verborgen);
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

// Draws the rows of Grid for which Verborgen holds in the system's grey text.
void VerborgeneGrauZeichnen(TDBGrid& Grid, std::function<bool(const TDataSet&)> Verborgen);

// The catalogue's hide marks of the row: Ausblenden (this customer) or
// AlleAusblenden (everyone). A list that greys only the plain mark asks for
// the value 1, the others for anything above 0.
bool AusblendMarke(const TDataSet& Zeile, bool NurEins = false);
