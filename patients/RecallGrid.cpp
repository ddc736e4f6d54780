/*
 * Keeps the marked rows of a grid as a list of bookmarks in marking order and flips the grid's
 * visible selection along with it. An event filter takes the marking keys and clicks before the
 * grid sees them, moves the current row where needed and then toggles that row. Two free functions
 * stand beside it: one turns the grid's present columns into text entries, the other maps common
 * keys to focus moves and a button click.
 */
#include "patients/RecallGrid.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "platform/engine/TDataSource.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// An invalid bookmark equals nothing, not even another invalid one.
bool Gleich(const TBookmark& A, const TBookmark& B)
{
    return A.Valid && B.Valid && A.Id == B.Id;
}

}  // namespace

TRecallMarkierung::TRecallMarkierung(TDBGrid& G) : QObject(&G), Grid(G)
{
    // The marks are this list's alone: the grid's extended selection would
    // mark every row the arrow keys reach, and that row would look marked
    // while it is not.
    Grid.setSelectionMode(QAbstractItemView::MultiSelection);
    // Key presses arrive at the grid itself but mouse presses at its viewport, so both need the
    // filter.
    Grid.installEventFilter(this);
    Grid.viewport()->installEventFilter(this);
}

void TRecallMarkierung::Umschalten()
{
    TDataSet* D = Grid.DataSource() ? Grid.DataSource()->DataSet() : nullptr;
    if (!D || !D->Active() || D->IsEmpty())
        return;
    const TBookmark B = D->GetBookmark();
    auto It = std::find_if(Liste.begin(), Liste.end(), [&](const TBookmark& M) { return Gleich(M, B); });
    if (It == Liste.end())
        Liste.push_back(B);
    else
        Liste.erase(It);
    // List and selection flip together here; they stay in step only while nothing else changes the
    // selection.
    const int Row = Grid.Model().CurrentRow();
    if (Row >= 0)
        Grid.selectionModel()->select(Grid.Model().index(Row, 0),
                                      QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    if (Geaendert)
        Geaendert();
}

void TRecallMarkierung::Entfernen(const TBookmark& B)
{
    auto It = std::find_if(Liste.begin(), Liste.end(), [&](const TBookmark& M) { return Gleich(M, B); });
    if (It == Liste.end())
        return;
    Liste.erase(It);
    // Deselects the grid's current row, not a row looked up from B, so the grid has to stand on
    // B's row when this is called. Geaendert is not called.
    const int Row = Grid.Model().CurrentRow();
    if (Row >= 0)
        Grid.selectionModel()->select(Grid.Model().index(Row, 0),
                                      QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void TRecallMarkierung::Leeren()
{
    Liste.clear();
    Grid.UnselectAll();
}

std::vector<TBookmark> TRecallMarkierung::Markiert() const
{
    return Liste;
}

bool TRecallMarkierung::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress && Watched == &Grid) {
        const auto* K = static_cast<QKeyEvent*>(Event);
        // Space with a modifier key is not taken and goes on to the grid.
        if (K->key() == Qt::Key_Space && K->modifiers() == Qt::NoModifier) {
            Umschalten();
            return true;
        }
    }
    if (Event->type() == QEvent::MouseButtonPress && Watched == Grid.viewport()) {
        const auto* M = static_cast<QMouseEvent*>(Event);
        const QModelIndex Index = Grid.indexAt(M->position().toPoint());
        if (M->button() != Qt::LeftButton || !Index.isValid())
            return false;
        // A plain click only moves; the grid's own multi-selection would mark.
        Grid.setFocus();
        // NoUpdate moves the current row without touching the selection. The move comes first
        // because Umschalten marks whatever row is current.
        Grid.selectionModel()->setCurrentIndex(Index, QItemSelectionModel::NoUpdate);
        if (M->modifiers() & Qt::ControlModifier)
            Umschalten();
        return true;
    }
    return false;
}

QStringList RecallAktuelleSpalten(const TDBGrid& Grid)
{
    QStringList Liste;
    const QHeaderView* Kopf = Grid.horizontalHeader();
    const qreal Ziffer = QFontMetricsF(Grid.font()).horizontalAdvance(QLatin1Char('0'));
    const auto& Spalten = Grid.Model().Columns();
    for (int Sichtbar = 0; Sichtbar < Kopf->count(); ++Sichtbar) {
        // The loop runs over shown positions, and the column data is found by logical index; that
        // keeps the order the user dragged the columns into.
        const int Logisch = Kopf->logicalIndex(Sichtbar);
        if (Logisch < 0 || Logisch >= static_cast<int>(Spalten.size()) || Kopf->isSectionHidden(Logisch))
            continue;
        TGridColumn S = Spalten[static_cast<size_t>(Logisch)];
        // Turns pixels back into characters: a section of 110 with a padding of 10 and digits 7
        // wide gives 100 / 7 = 14.3, stored as 14. The lower bounds prevent a division by zero and
        // a width of 0.
        const double Zeichen = (Kopf->sectionSize(Logisch) - Grid.CellPadding()) / std::max<qreal>(1, Ziffer);
        S.Width = std::max(1, static_cast<int>(std::lround(Zeichen)));
        Liste << GridColumnEntry(S);
    }
    return Liste;
}

bool RecallFormTaste(const std::function<void(bool Vor)>& Fokus, QPushButton* Haupt, int Key,
                     Qt::KeyboardModifiers Shift)
{
    // Other modifiers are masked out, so Enter on the number pad, which carries the keypad
    // modifier, still counts as unmodified.
    const Qt::KeyboardModifiers Held = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Held != Qt::NoModifier)
            return false;
        Fokus(true);
        return true;
    case Qt::Key_F4:
        // F4 is consumed whether or not the button can be clicked, and with any modifier held.
        if (Haupt && Haupt->isEnabled() && Haupt->isVisible())
            Haupt->click();
        else
            MessageBeep(TBeepKind::Plain);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (Held != Qt::ControlModifier)
            return false;
        Fokus(Key == Qt::Key_Down);
        return true;
    default:
        return false;
    }
}
