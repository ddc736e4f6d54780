#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/CellRefusal.h"

#include "lib/jximports/controls/CommandGate.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/DataAware.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "platform/os/Exception.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

class TDBGrid::TFooter : public QWidget {
public:
    explicit TFooter(TDBGrid& Grid) : QWidget(&Grid), Owner(Grid) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter P(this);
        P.fillRect(rect(), palette().color(QPalette::Button));
        P.setPen(palette().color(QPalette::Dark));
        P.drawLine(0, 0, width(), 0);
        const QHeaderView& H = *Owner.horizontalHeader();
        const int Shift = Owner.viewport()->x() - x();
        for (int C = 0; C < Owner.Model().columnCount(); ++C) {
            const QRect Cell(H.sectionViewportPosition(C) + Shift, 1, H.sectionSize(C), height() - 1);
            P.setPen(palette().color(QPalette::Dark));
            P.drawLine(Cell.topRight(), Cell.bottomRight());
            P.setPen(palette().color(QPalette::ButtonText));
            const QVariant Align = Owner.Model().data(Owner.Model().index(0, C), Qt::TextAlignmentRole);
            P.drawText(Cell.adjusted(2, 0, -3, 0), Align.isValid() ? Align.toInt() : int(Qt::AlignVCenter),
                       Owner.Model().FooterText(C));
        }
    }

private:
    TDBGrid& Owner;
};

// The title row: each title in the title font's colour on the title colour,
// with a raised edge. A title wider than its column keeps its beginning and is
// cut at the column's end, whatever its alignment.
class TDBGrid::TTitleRow : public QHeaderView {
public:
    explicit TTitleRow(TDBGrid& Grid) : QHeaderView(Qt::Horizontal, &Grid), Owner(Grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter* P, const QRect& Rect, int Section) const override
    {
        if (!Rect.isValid())
            return;
        P->save();
        Owner.PaintTitle(*P, Rect, Section);
        P->restore();
    }

private:
    TDBGrid& Owner;
};

namespace {

int TitleFlags(const TTitleAttributes& A, bool TooWide)
{
    int Flags = Qt::AlignVCenter | Qt::TextSingleLine;
    if (TooWide || A.Alignment == taLeftJustify)
        return Flags | Qt::AlignLeft;
    return Flags | (A.Alignment == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter);
}

}  // namespace

void TDBGrid::PaintTitle(QPainter& P, const QRect& Rect, int Section) const
{
    const TTitleAttributes A = Model().TitleAttributes(Section, horizontalHeader()->font());
    const QPalette& Pal = horizontalHeader()->palette();
    P.fillRect(Rect, ColorToQColor(A.Brush, Pal));
    P.setPen(ColorToQColor(clBtnHighlight, Pal));
    P.drawLine(Rect.topLeft(), Rect.topRight());
    P.drawLine(Rect.topLeft(), Rect.bottomLeft());
    P.setPen(ColorToQColor(clBtnShadow, Pal));
    P.drawLine(Rect.bottomLeft(), Rect.bottomRight());
    P.drawLine(Rect.topRight(), Rect.bottomRight());
    const QRect Text = Rect.adjusted(TitleTextMargin, 1, -TitleTextMargin, -1);
    P.setClipRect(Text);
    P.setFont(A.Font);
    P.setPen(ColorToQColor(A.FontColor, Pal));
    P.drawText(Text, TitleFlags(A, QFontMetrics(A.Font).horizontalAdvance(A.Text) > Text.width()), A.Text);
}

TDBGrid::TDBGrid(QWidget* Parent)
    : QTableView(Parent), GridModel(new TDBGridModel(this)), Footer(new TFooter(*this))
{
    TagDataAware(this, [this] { return DataSource(); }, [this] { CommitEditor(); })->Watch(viewport());
    // Before a command the open cell editor's text goes into the row; a text
    // the field refuses keeps the editor open with it, the user told once.
    const auto Editor = [this]() -> QWidget* {
        if (state() != EditingState)
            return nullptr;
        QWidget* E = QApplication::focusWidget();
        while (E && E->parentWidget() != viewport())
            E = E->parentWidget();
        return E;
    };
    SetHandIn(*this, {[this, Editor] {
                          const QWidget* E = Editor();
                          if (!E)
                              return false;
                          const QMetaProperty Shown = E->metaObject()->userProperty();
                          return !Shown.isValid() ||
                                 Shown.read(E).toString() != currentIndex().data(Qt::EditRole).toString();
                      },
                      [this, Editor] {
                          QWidget* E = Editor();
                          if (!E)
                              return;
                          const QMetaProperty Shown = E->metaObject()->userProperty();
                          const QVariant Typed = Shown.isValid() ? Shown.read(E) : QVariant();
                          NoteCellRefused(false);
                          commitData(E);
                          if (CellRefused()) {
                              NoteCellRefused(false);
                              // Putting the row into edit shows the field's value in the editor again.
                              if (Shown.isValid())
                                  Shown.write(E, Typed);
                              if (auto* Line = qobject_cast<QLineEdit*>(E))
                                  Line->selectAll();
                              Abort();
                          }
                          if (state() == EditingState)
                              closeEditor(E, QAbstractItemDelegate::NoHint);
                      }});
    GridModel->Sender = this;
    setHorizontalHeader(new TTitleRow(*this));
    GridModel->TitleFont = horizontalHeader()->font();
    setModel(GridModel);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::DoubleClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    Footer->hide();
    GridModel->OnCalcCellColors = [this](QObject* S, TField* F, bool H, TColor& Fc, TColor& B, bool& Bold) {
        if (OnCalcCellColors)
            OnCalcCellColors(S, F, H, Fc, B, Bold);
    };
    GridModel->OnCalcTitleAttributes = [this](QObject* S, TField* F, QFont& Font, TColor& FontColor, TColor& B) {
        if (OnCalcTitleAttributes)
            OnCalcTitleAttributes(S, F, Font, FontColor, B);
    };
    GridModel->AfterUpdateField = [this](QObject* S, TField* F) {
        if (AfterUpdateField)
            AfterUpdateField(S, F);
    };
    GridModel->OnCurrentMoved = [this] { FollowDataSet(); };
    GridModel->RowHighlighted = [this](int Row) { return RowHighlighted(Row); };
    connect(GridModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (currentIndex().isValid())
            KeptColumn = currentIndex().column();
    });
    connect(GridModel, &QAbstractItemModel::modelReset, this, [this] { ApplyColumnWidths(); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& Now) {
        if (!Following && Now.isValid())
            CurrentRowChanged(Now.row());
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, Footer, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, Footer, qOverload<>(&QWidget::update));
}

TDBGrid::~TDBGrid()
{
    GridModel->OnCurrentMoved = nullptr;
    GridModel->RowHighlighted = nullptr;
}

// A multi-select grid highlights its marks, not its cursor: a current row
// drawn highlighted looks marked whether it is or not, and Space on it would
// change nothing the user sees.
bool TDBGrid::RowHighlighted(int Row) const
{
    if (IsMulti)
        return selectionModel() && selectionModel()->isRowSelected(Row, QModelIndex());
    return Row == GridModel->CurrentRow();
}

void TDBGrid::paintEvent(QPaintEvent* Event)
{
    QTableView::paintEvent(Event);
    if (IsMulti)
        FrameCurrentRow();
}

// The cursor of a multi-select grid: a dotted frame round the whole visible
// row, in the colour of the row's text so that it shows on marked rows too.
void TDBGrid::FrameCurrentRow()
{
    const int Row = GridModel->CurrentRow();
    if (Row < 0 || Row >= GridModel->rowCount() || GridModel->columnCount() == 0)
        return;
    const QRect Cells = visualRect(GridModel->index(Row, 0))
                            .united(visualRect(GridModel->index(Row, GridModel->columnCount() - 1)));
    const QRect Frame = Cells.intersected(viewport()->rect()).adjusted(0, 0, -1, -1);
    if (Frame.isEmpty())
        return;
    QPainter P(viewport());
    P.setPen(QPen(palette().color(RowHighlighted(Row) ? QPalette::HighlightedText : QPalette::Text), 1, Qt::DotLine));
    P.drawRect(Frame);
}

void TDBGrid::SetRowSelect(bool Value)
{
    setSelectionBehavior(Value ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

// The user moved to another row: the data set follows, posting the row it
// leaves. Where it ends up is what the grid shows, also when the post was
// refused or sorted the row elsewhere.
void TDBGrid::CurrentRowChanged(int Row)
{
    AtControlEdge([&] { GridModel->MoveTo(Row); });
    if (GridModel->CurrentRow() >= 0 && GridModel->CurrentRow() != currentIndex().row()) {
        FollowDataSet();
        return;
    }
    RowMoved();
}

void TDBGrid::SetMultiSelect(bool Value)
{
    IsMulti = Value;
    setSelectionMode(Value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    if (Value)
        setSelectionBehavior(QAbstractItemView::SelectRows);
}

void TDBGrid::SelectAll()
{
    if (IsMulti)
        selectAll();
}

void TDBGrid::UnselectAll()
{
    clearSelection();
}

std::vector<TBookmark> TDBGrid::SelectedBookmarks() const
{
    std::vector<TBookmark> Marks;
    for (const QModelIndex& Row : selectionModel()->selectedRows())
        Marks.push_back(GridModel->RowBookmark(Row.row()));
    return Marks;
}

// The rows are painted again once the grid stands on its new row: the row it
// left was repainted while the data set still stood on it and kept its
// highlight beside the new one.
void TDBGrid::RowMoved()
{
    viewport()->update();
    if (OnRowChanged)
        OnRowChanged(this);
}

void TDBGrid::FollowDataSet()
{
    const int Row = GridModel->CurrentRow();
    const QModelIndex Now = currentIndex();
    if (Row < 0 || (Now.isValid() && Now.row() == Row))
        return;
    Following = true;
    const int Column = Now.isValid() ? Now.column() : std::min(KeptColumn, GridModel->columnCount() - 1);
    const QModelIndex Target = GridModel->index(Row, std::max(0, Column));
    selectionModel()->setCurrentIndex(
        Target, IsMulti ? QItemSelectionModel::NoUpdate
                        : QItemSelectionModel::ClearAndSelect
                              | (selectionBehavior() == SelectRows ? QItemSelectionModel::Rows
                                                                   : QItemSelectionModel::NoUpdate));
    scrollTo(Target);
    Following = false;
    RowMoved();
}

// Four pixels beside the text as the class library's grids leave; here the
// cells' own text margins and the grid line, which Qt counts inside the
// column, when they take more.
int TDBGrid::CellPadding() const
{
    const int TextMargins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    return std::max(4, TextMargins + (showGrid() ? 1 : 0));
}

int TDBGrid::WholeColumnsWidth() const
{
    int Width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int C = 0; C < GridModel->columnCount(); ++C)
        if (!isColumnHidden(C))
            Width += columnWidth(C);
    return Width;
}

// A column of n characters holds n digits: a digit is wider than the
// average character, and numbers, postcodes and telephone numbers are the
// fields whose whole text matters. As on the platform the column widths were
// chosen for, a column is never narrower than its title: "Nummer" over a
// field of seven digits, or "Maximal" over a small count, would otherwise
// lose its last letters in this font.
void TDBGrid::ApplyColumnWidths()
{
    const qreal Digit = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0'));
    const int Padding = CellPadding();
    const QFont TitleFont = horizontalHeader()->font();
    for (int C = 0; C < GridModel->columnCount(); ++C) {
        const int Chars = GridModel->Columns()[static_cast<size_t>(C)].Width;
        const int Cells = static_cast<int>(std::ceil(Chars * Digit)) + Padding;
        setColumnWidth(C, Chars > 0 ? std::max(Cells, TitleWidth(C, TitleFont)) : Cells);
    }
    Footer->update();
}

// The room PaintTitle needs for the title's text inside its margins.
int TDBGrid::TitleWidth(int Column, const QFont& TitleFont) const
{
    const TTitleAttributes A = GridModel->TitleAttributes(Column, TitleFont);
    return A.Text.isEmpty() ? 0 : QFontMetrics(A.Font).horizontalAdvance(A.Text) + 2 * TitleTextMargin;
}

void TDBGrid::SetFooterVisible(bool Value)
{
    ShowFooter = Value;
    PlaceFooter();
}

void TDBGrid::SetColumnFooter(const QString& FieldName, const QString& Text)
{
    GridModel->SetFooter(FieldName, Text);
    Footer->update();
}

void TDBGrid::RefreshCurrentRow()
{
    const int Row = GridModel->CurrentRow();
    if (Row >= 0)
        GridModel->dataChanged(GridModel->index(Row, 0), GridModel->index(Row, GridModel->columnCount() - 1));
}

// The table view sets the top margin for the title row on every geometry
// update; the footer only adds its own at the bottom.
void TDBGrid::PlaceFooter()
{
    const int H = ShowFooter ? verticalHeader()->defaultSectionSize() : 0;
    const QMargins M = viewportMargins();
    if (M.bottom() != H)
        setViewportMargins(M.left(), M.top(), M.right(), H);
    Footer->setVisible(ShowFooter);
    const QRect V = viewport()->geometry();
    Footer->setGeometry(V.left(), V.bottom() + 1, V.width(), H);
}

void TDBGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // Columns resized left of the first one shown move its start.
    StartAtWholeColumn();
    PlaceFooter();
}

void TDBGrid::scrollContentsBy(int Dx, int Dy)
{
    QTableView::scrollContentsBy(Dx, Dy);
    if (Dx != 0)
        StartAtWholeColumn();
    // The current row's frame is cut at the viewport's edges: scrolled
    // sideways with the cells, its ends would stand inside the row.
    if (Dx != 0 && IsMulti)
        viewport()->update();
}

// The scroll bar counts columns; its value is the first column shown. At the
// end of its range Qt lines the last column up with the right edge instead,
// which cuts the first column shown and its title: the grid starts with that
// column, and the columns after it fit, as the range was measured so.
void TDBGrid::StartAtWholeColumn()
{
    if (horizontalScrollMode() != ScrollPerItem)
        return;
    QHeaderView& Titles = *horizontalHeader();
    const int Before = Titles.offset();
    Titles.setOffsetToSectionPosition(horizontalScrollBar()->value());
    const int Shift = Before - Titles.offset();
    if (Shift == 0)
        return;
    // The cells and any open editor follow the titles. Painted anew, not
    // scrolled a second time: a second scroll before the paint leaves parts
    // of an open editor as they stood.
    viewport()->update();
    updateEditorGeometries();
    Footer->update();
}

void TDBGrid::resizeEvent(QResizeEvent* Event)
{
    QTableView::resizeEvent(Event);
    PlaceFooter();
}

void TDBGrid::changeEvent(QEvent* Event)
{
    QTableView::changeEvent(Event);
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange) {
        GridModel->TitleFont = horizontalHeader()->font();
        ApplyColumnWidths();
    }
}

void TDBGrid::keyPressEvent(QKeyEvent* Event)
{
    int Key = Event->key();
    if (OnKeyDown)
        OnKeyDown(this, Key, ShiftStateOf(Event->modifiers(), Qt::NoButton));
    if (Key == 0) {
        Event->accept();
        return;
    }
    // Enter from an editor that lets it pass (a combo box's own edit).
    if (IsEnter(*Event) && state() == EditingState) {
        AtControlEdge([&] { CommitEditor(); });
        Event->accept();
        return;
    }
    bool Used = false;
    AtControlEdge([&] { Used = RowKey(*Event); });
    if (Used) {
        Event->accept();
        return;
    }
    QTableView::keyPressEvent(Event);
}

bool TDBGrid::RowsEditable() const
{
    const TDataSource* S = DataSource();
    const TDataSet* D = S ? S->DataSet() : nullptr;
    return D && D->Active() && S->Enabled() && S->AutoEdit && !ReadOnly() && D->CanModify() && !D->ControlsDisabled();
}

bool TDBGrid::RowKey(QKeyEvent& Event)
{
    TDataSet* D = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!D || !D->Active())
        return false;
    const Qt::KeyboardModifiers Held =
        Event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool Pending = D->State() == dsEdit || D->State() == dsInsert;
    const bool NewRowUntouched = D->State() == dsInsert && !D->Modified() && state() != EditingState;
    const bool CanInsert = RowsEditable() && AllowInsert;
    switch (Event.key()) {
    case Qt::Key_Insert:
        if (Held != Qt::NoModifier || !CanInsert)
            return false;
        CommitEditor();
        D->Insert();
        return true;
    case Qt::Key_Down: {
        if (Held != Qt::NoModifier)
            return false;
        // One untouched new row at a time: Down on it stays there.
        if (NewRowUntouched && D->Appending())
            return true;
        const int Row = currentIndex().isValid() ? currentIndex().row() : -1;
        if (!CanInsert || Row < GridModel->rowCount() - 1)
            return false;
        CommitEditor();
        // The row typed at the end is stored first. Stored, it stands in its
        // place in the grid's order: when that is not the end, the cursor
        // stays on it, and no new row below the last one makes it look lost.
        if (D->State() == dsEdit || D->State() == dsInsert) {
            D->UpdateRecord();
            if (D->Modified()) {
                D->Post();
                if (D->VisiblePosition() < D->RecordCount() - 1)
                    return true;
            }
        }
        D->Append();
        return true;
    }
    case Qt::Key_Up:
        // Up from an untouched appended row drops it and stays on the last row.
        if (Held != Qt::NoModifier || !NewRowUntouched || !D->Appending())
            return false;
        D->Cancel();
        return true;
    case Qt::Key_Delete:
        if (Held != Qt::ControlModifier || !RowsEditable() || !AllowDelete || D->IsEmpty())
            return false;
        DeleteRow();
        return true;
    case Qt::Key_Escape:
        if (!Pending)
            return false;
        D->Cancel();
        return true;
    default:
        break;
    }
    // Typing into an empty grid starts a row; the key goes on into its cell.
    if (GridModel->rowCount() == 0 && CanInsert && !Event.text().isEmpty() && Event.text().at(0).isPrint() &&
        !(Held & (Qt::ControlModifier | Qt::AltModifier)) && editTriggers().testFlag(AnyKeyPressed)) {
        D->Append();
        return false;
    }
    return false;
}

// The text of a cell being edited belongs to the row before the row changes.
void TDBGrid::CommitEditor()
{
    if (state() != EditingState)
        return;
    // The editor of the current cell, also when its window has lost the focus.
    QWidget* Editor = indexWidget(currentIndex());
    if (!Editor) {
        Editor = QApplication::focusWidget();
        while (Editor && Editor->parentWidget() != viewport())
            Editor = Editor->parentWidget();
    }
    if (Editor)
        CommitEditor(Editor);
}

void TDBGrid::CommitEditor(QWidget* Editor)
{
    commitData(Editor);
    // A post on the way reads the rows anew, and that closes every editor.
    if (state() == EditingState)
        closeEditor(Editor, QAbstractItemDelegate::NoHint);
}

bool TDBGrid::IsEnter(const QKeyEvent& Event)
{
    return Event.key() == Qt::Key_Return || Event.key() == Qt::Key_Enter;
}

// Enter ends the cell's edit at once, as the platform's grid does: the row is
// in edit with the typed text before the next key, so a following Esc drops
// the row's change and F4 or "OK" finds the text in the row. The item
// delegate would store the text only on the next pass of the event loop.
bool TDBGrid::edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event)
{
    if (!QTableView::edit(Index, Trigger, Event))
        return false;
    if (QWidget* Editor = indexWidget(Index))
        Editor->installEventFilter(this);
    return true;
}

bool TDBGrid::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress && IsEnter(*static_cast<QKeyEvent*>(Event)) && state() == EditingState &&
        Watched->isWidgetType() && static_cast<QWidget*>(Watched)->parentWidget() == viewport()) {
        AtControlEdge([&] { CommitEditor(static_cast<QWidget*>(Watched)); });
        return true;
    }
    return QTableView::eventFilter(Watched, Event);
}

void TDBGrid::DeleteRow()
{
    CommitEditor();
    if (MessageDlg(QStringLiteral("Datensatz löschen?"), mtConfirmation, mbOKCancel) != mrOk)
        return;
    DataSource()->DataSet()->Delete();
}

void TDBGrid::keyReleaseEvent(QKeyEvent* Event)
{
    int Key = Event->key();
    if (OnKeyUp)
        OnKeyUp(this, Key, ShiftStateOf(Event->modifiers(), Qt::NoButton));
    QTableView::keyReleaseEvent(Event);
}

// A click that leaves a pending row posts it, and the post may sort rows
// anew: the grid then stands on the row the clicked record went to, but the
// table view goes on to select the cell under the mouse, which stayed
// highlighted beside the current row. A single-select grid highlights its
// current cell and nothing else.
void TDBGrid::mousePressEvent(QMouseEvent* Event)
{
    QTableView::mousePressEvent(Event);
    SelectCurrentOnly();
}

void TDBGrid::SelectCurrentOnly()
{
    const QModelIndex Now = currentIndex();
    if (IsMulti || !Now.isValid() || selectionMode() != SingleSelection)
        return;
    selectionModel()->select(Now, QItemSelectionModel::ClearAndSelect
                                      | (selectionBehavior() == SelectRows ? QItemSelectionModel::Rows
                                                                           : QItemSelectionModel::NoUpdate));
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* Event)
{
    QTableView::mouseDoubleClickEvent(Event);
    if (OnDblClick)
        OnDblClick(this);
}
