/*
 * Offers a modal choice over the rows of a data source and leaves the choice as the grid's current
 * row; the form itself reports just mrOk. Keys reach it through the grid's OnKeyDown, mouse
 * presses through an event filter on the grid's viewport, and both end in SetModalResult. The
 * greying is a free function that the list's own method forwards to, so a grid outside such a list
 * can be drawn the same way.
 */
#include "plan/AuswahlGitter.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGridModel.h"
#include "platform/engine/TDataSet.h"
#include "platform/engine/TDataSource.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>

TAuswahlListe::TAuswahlListe(const QString& Name, const QString& Caption, TDataSource* Quelle,
                             const QStringList& Spalten, QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(Name);
    setWindowTitle(Caption);
    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(Quelle);
    DBGrid1->SetSelected(Spalten);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->setFrameShape(QFrame::NoFrame);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->OnKeyDown = [this](QObject*, int& Key, TShiftState) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Space) {
            Key = 0;
            SetModalResult(mrOk);
        }
    };
    // Qt delivers mouse presses to the viewport, not to the grid around it, so the filter has to
    // sit there.
    DBGrid1->viewport()->installEventFilter(this);
}

void TAuswahlListe::VerborgeneGrau(std::function<bool(const TDataSet&)> Verborgen)
{
    VerborgeneGrauZeichnen(*DBGrid1, std::move(Verborgen));
}

void VerborgeneGrauZeichnen(TDBGrid& Grid, std::function<bool(const TDataSet&)> Verborgen)
{
    // The handler takes over Verborgen and replaces any OnCalcCellColors the grid had before. A
    // highlighted row keeps its font colour, and Field is tested before its dataset is asked for.
    Grid.OnCalcCellColors = [Verborgen = std::move(Verborgen)](QObject*, TField* Field, bool Highlight,
                                                                    TColor& AFont, TColor&, bool&) {
        if (!Highlight && Field && Verborgen(Field->DataSet()))
            AFont = clGrayText;
    };
}

// Any button pressed on the rows takes the row under the mouse, if any, and
// closes the list.
bool TAuswahlListe::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == DBGrid1->viewport() && Event->type() == QEvent::MouseButtonPress) {
        // Below the last row rowAt gives -1: the current row then stays and is what OK stands for.
        const int Zeile = DBGrid1->rowAt(static_cast<QMouseEvent*>(Event)->position().toPoint().y());
        if (Zeile >= 0)
            DBGrid1->Model().MoveTo(Zeile);
        SetModalResult(mrOk);
        return true;
    }
    return TForm::eventFilter(Watched, Event);
}

bool AusblendMarke(const TDataSet& Zeile, bool NurEins)
{
    // A missing or null field counts as not hidden, so a table may lack either one. A value of 2
    // hides with NurEins off but not with it on.
    for (const char* Name : {"Ausblenden", "AlleAusblenden"}) {
        const TField* F = Zeile.FindField(QLatin1String(Name));
        if (F && !F->IsNull() && (NurEins ? F->AsInteger() == 1 : F->AsInteger() > 0))
            return true;
    }
    return false;
}
