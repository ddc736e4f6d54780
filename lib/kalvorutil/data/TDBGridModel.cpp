/*
 * Turns a data set's notices and a table view's questions into one picture of rows and columns.
 * Notices come in through the data link and end in Reload, Scrolled or RecordChanged, which keep
 * the row count, the current row and the cache in step with the cursor. The view's questions go
 * through data to Row, which answers from the live record or the cache and fetches a window when a
 * row is missing. Edits go the other way: setData moves the cursor, puts the data set into edit
 * state and writes the field. Fetching, Moving and the update depth keep notices caused by the
 * model's own work from starting it again.
 */
#include "lib/kalvorutil/data/TDBGridModel.h"

#include "lib/kalvorutil/data/CellRefusal.h"
#include "lib/kalvorutil/data/_DBCtrls.h"

#include <utility>

// Missing parts come out empty: "Feld" alone gives width 10 and no title, while
// "Feld\t25\tTitel\tct" gives width 25, a read-only column and a check box, as flag letters count
// in either case and in any order.
TGridColumn ParseGridColumn(const QString& Entry)
{
    const QStringList Parts = Entry.split(QLatin1Char('\t'));
    TGridColumn C;
    C.FieldName = Parts.value(0);
    bool Ok = false;
    const int Width = Parts.value(1).toInt(&Ok);
    if (Ok)
        C.Width = Width;
    C.Title = Parts.value(2);
    C.Flag = Parts.value(3);
    C.ReadOnly = C.Flag.contains(QLatin1Char('T'), Qt::CaseInsensitive);
    return C;
}

namespace {

// The flag "C" shows an Integer field holding 1 or 0 as a check box.
bool IntegerCheckBox(const TGridColumn& Column)
{
    return Column.Flag.contains(QLatin1Char('C'), Qt::CaseInsensitive);
}

// Booleans and flagged Integer columns show a check box instead of a text.
bool CheckColumn(const TDBGridModel& Model, int Column)
{
    // ColumnField also checks the column's range, so a non-null field is what allows the index
    // into Columns() after it.
    const TField* F = Model.ColumnField(Column);
    return F && (F->DataType() == ftBoolean || IntegerCheckBox(Model.Columns()[static_cast<size_t>(Column)]));
}

}  // namespace

// Counterpart of ParseGridColumn. ReadOnly and TitleAlignment are not written; the parser takes
// ReadOnly back from the "T" in Flag alone.
QString GridColumnEntry(const TGridColumn& Column)
{
    return QStringList{Column.FieldName, QString::number(Column.Width), Column.Title, Column.Flag}.join(
        QLatin1Char('\t'));
}

// The grid's view of the data source's notices.
class TDBGridModel::TGridDataLink : public TDataLink {
public:
    explicit TGridDataLink(TDBGridModel& Model) : Owner(Model) {}

protected:
    void ActiveChanged() override { Owner.Reload(); }
    void DataSetChanged() override { Owner.Reload(); }
    void LayoutChanged() override { Owner.Reload(); }
    void DataSetScrolled(int) override { Owner.Scrolled(); }
    void RecordChanged(const TField*) override { Owner.RecordChanged(); }
    // Starting or leaving an insert changes the number of rows; RecordChanged compares the counts
    // and turns such a notice into a full reload.
    void EditingChanged() override { Owner.RecordChanged(); }

private:
    TDBGridModel& Owner;
};

TDBGridModel::TDBGridModel(QObject* Parent) : QAbstractTableModel(Parent), Link(std::make_unique<TGridDataLink>(*this))
{
}

// Defaulted here and not in the header, because the unique_ptr needs the complete TGridDataLink to
// delete it.
TDBGridModel::~TDBGridModel() = default;

TDataSource* TDBGridModel::DataSource() const
{
    return Link->DataSource();
}

void TDBGridModel::SetDataSource(TDataSource* Value)
{
    Link->SetDataSource(Value);
    Reload();
}

TDataSet* TDBGridModel::Set() const
{
    // A closed data set counts as none, so the callers need only the one null test.
    return Link->Active() ? Link->DataSet() : nullptr;
}

void TDBGridModel::SetSelected(const QStringList& Value)
{
    SelectedList = Value;
    Reload();
}

// Stored entries become columns even when the data set has no such field; their cells then stay
// empty. Title alignments are put back at the end because the list is built from nothing each
// time.
void TDBGridModel::BuildColumns()
{
    ColumnList.clear();
    for (const QString& Entry : SelectedList)
        ColumnList.push_back(ParseGridColumn(Entry));
    if (SelectedList.isEmpty() && Set())
        for (int I = 0; I < Set()->FieldCount(); ++I) {
            const TField& F = Set()->Fields(I);
            // The values follow the member order of TGridColumn, so a member added there in
            // between shifts them.
            if (F.Visible)
                ColumnList.push_back({F.FieldName(), F.DisplayWidth(), F.DisplayLabel(), F.ReadOnly(), QString()});
        }
    for (TGridColumn& C : ColumnList) {
        auto It = TitleAlignments.find(C.FieldName.toUpper());
        if (It != TitleAlignments.end())
            C.TitleAlignment = It->second;
    }
}

TField* TDBGridModel::ColumnField(int Column) const
{
    if (!Set() || Column < 0 || Column >= static_cast<int>(ColumnList.size()))
        return nullptr;
    return Set()->FindField(ColumnList[static_cast<size_t>(Column)].FieldName);
}

// The caller must have made sure that Set() is not null.
bool TDBGridModel::Filtering() const
{
    return Set()->Filtered() && (!Set()->Filter().isEmpty() || Set()->OnFilterRecord);
}

bool TDBGridModel::Readable() const
{
    return Set() && !Set()->ControlsDisabled();
}

// Asking has an effect: while held, it also notes that a reload is due. Callers therefore test it
// last, after the conditions under which a notice is to be dropped for good.
bool TDBGridModel::Held()
{
    if (UpdateDepth == 0)
        return false;
    ReloadPending = true;
    return true;
}

void TDBGridModel::EndUpdate()
{
    // A release without a matching BeginUpdate is ignored; with two holds, the first release only
    // takes the depth from 2 to 1.
    if (UpdateDepth == 0 || --UpdateDepth > 0)
        return;
    if (std::exchange(ReloadPending, false))
        Reload();
}

void TDBGridModel::Reload()
{
    // A notice during a window read is dropped: a reload would empty the cache that the read is
    // filling.
    if (Fetching || Held())
        return;
    beginResetModel();
    Cache.clear();
    BuildColumns();
    Rows = Set() ? Set()->RecordCount() : 0;
    if (Set() && Set()->State() == dsInsert)
        ++Rows;  // the new record shows as a row of its own
    // CursorRow calculates with Rows, so the count must be set first: 3 stored records and one
    // being appended give Rows = 4 and current row 3.
    Current = CursorRow();
    endResetModel();
    // Called after the reset has ended, so that the listener already finds the new rows in the
    // model.
    if (OnCurrentMoved)
        OnCurrentMoved();
}

void TDBGridModel::Scrolled()
{
    if (Fetching || Held())
        return;
    // A different count means that rows came or went, not just that the cursor moved.
    if (Set() && Set()->RecordCount() + (Set()->State() == dsInsert ? 1 : 0) != Rows) {
        Reload();
        return;
    }
    Current = CursorRow();
    // During MoveTo the grid itself asked for the move and is not told of it again.
    if (OnCurrentMoved && !Moving)
        OnCurrentMoved();
}

void TDBGridModel::RecordChanged()
{
    if (Fetching || !Set() || Held())
        return;
    const int Expected = Set()->RecordCount() + (Set()->State() == dsInsert ? 1 : 0);
    if (Expected != Rows) {
        Reload();
        return;
    }
    Current = CursorRow();
    if (Current < 0)
        return;
    Cache.erase(Current / WindowRows * WindowRows);
    emit dataChanged(index(Current, 0), index(Current, columnCount() - 1));
}

// Gives -1 when there is no row to stand on; an empty data set in insert state has its new record
// at row 0. While inserting, the position is kept within 0 and Rows - 1.
int TDBGridModel::CursorRow() const
{
    TDataSet* D = Set();
    if (!D || D->IsEmpty())
        return D && D->State() == dsInsert ? 0 : -1;
    if (D->Appending())
        return Rows - 1;
    const int Position = D->VisiblePosition();
    if (D->State() == dsInsert)
        return std::max(0, std::min(Rows - 1, Position));
    return Position;
}

void TDBGridModel::MoveTo(int Row)
{
    TDataSet* D = Set();
    // Going to the row the cursor is already on does nothing, so storing a second cell of the same
    // row does not post it in between.
    if (!D || Row < 0 || Row >= Rows || Row == CursorRow())
        return;
    Moving = true;
    try {
        // With a filter the move is relative, from row 4 to row 10 by 6; without one the record
        // number is set, which counts from 1, so row 10 is number 11.
        if (D->State() == dsEdit || D->State() == dsInsert)
            LeavePendingRow(Row);
        else if (Filtering())
            D->MoveBy(Row - CursorRow());
        else
            D->SetRecNo(Row + 1);
    } catch (...) {
        // A refused post ends up here. The flag must be cleared, or later cursor moves would no
        // longer be reported, and the current row is read back from where the data set really
        // stands.
        Moving = false;
        Current = CursorRow();
        throw;
    }
    Moving = false;
    // Needed even after the notices: while updates are held, these return before they set Current.
    Current = CursorRow();
}

// Leaving a row being edited or inserted posts it through the data set, so
// that its BeforePost and OnPostError and the owner's checks run; a new row
// nobody typed into is dropped. The post may sort the row elsewhere or add
// one, so the row the user went to is kept by its bookmark.
void TDBGridModel::LeavePendingRow(int Row)
{
    TDataSet* D = Set();
    const TRow* Target = this->Row(Row);
    // The bookmark is copied because posting can reload the model and clear the cache that Target
    // points into.
    const TBookmark Mark = Target ? Target->Bookmark : TBookmark();
    // Comes before Modified is asked, so that what it brings into the record still decides between
    // posting and dropping.
    D->UpdateRecord();
    if (D->Modified())
        D->Post();
    else
        D->Cancel();
    if (Mark.Valid && D->BookmarkValid(Mark))
        D->GotoBookmark(Mark);
}

TDBGridModel::TRow TDBGridModel::ReadCurrent(bool Shadow) const
{
    TRow R;
    TDataSet& D = *Set();
    if (Shadow || D.State() != dsInsert)
        R.Bookmark = D.GetBookmark();
    for (size_t C = 0; C < ColumnList.size(); ++C) {
        TCell Cell;
        TField* F = D.FindField(ColumnList[C].FieldName);
        if (F) {
            // A null value leaves Check invalid, which data shows as unchecked. In a flagged
            // column every value but 0 counts as checked.
            if (F->DataType() == ftBoolean)
                Cell.Check = F->IsNull() ? QVariant() : QVariant(F->AsBoolean());
            else if (IntegerCheckBox(ColumnList[C]))
                Cell.Check = F->IsNull() ? QVariant() : QVariant(F->AsInteger() != 0);
            else
                Cell.Text = F->DisplayText();
        }
        // Asked twice per cell, for the normal and the highlighted look, and kept with the cell; a
        // row that gains or loses its highlight thus needs no new read. The handler gets a null
        // field when the column's field does not exist.
        if (OnCalcCellColors)
            for (int H = 0; H < 2; ++H)
                OnCalcCellColors(Sender, F, H == 1, Cell.Font[H], Cell.Brush[H], Cell.Bold[H]);
        R.Cells.push_back(Cell);
    }
    return R;
}

// Reads one window of rows beside the cursor: the data set stays where it is
// and its controls hear nothing.
void TDBGridModel::FetchWindow(int First) const
{
    Fetching = true;
    try {
        // The last window is cut short: with 130 rows, the one from row 128 holds 2. Should a
        // visit throw, Fetching has to be reset, or all later notices would be ignored.
        Set()->VisitRows(First, std::min(WindowRows, Rows - First),
                         [this](int Position) { Cache[Position] = ReadCurrent(true); });
    } catch (...) {
        Fetching = false;
        throw;
    }
    Fetching = false;
}

// Null means that the row cannot be read now. The pointer lasts only until the next call or
// reload, which may overwrite LiveRow or clear the cache.
const TDBGridModel::TRow* TDBGridModel::Row(int Index) const
{
    TDataSet* D = Set();
    if (!D)
        return nullptr;
    // The record being edited or inserted is read anew on each call, since its fields change
    // without the cache knowing.
    if (D->State() != dsBrowse && Index == CurrentRow()) {
        LiveRow = ReadCurrent(false);
        return &LiveRow;
    }
    // A record being inserted stands before the stored row it was inserted at.
    const int Stored = D->State() == dsInsert && Index > CurrentRow() ? Index - 1 : Index;
    auto It = Cache.find(Stored);
    if (It == Cache.end() && Readable()) {
        // Above 1024 rows the cache starts over. This happens before the fetch, so the window just
        // asked for survives.
        if (Cache.size() > 16 * WindowRows)
            Cache.clear();
        FetchWindow(Stored / WindowRows * WindowRows);
        It = Cache.find(Stored);
    }
    return It == Cache.end() ? nullptr : &It->second;
}

int TDBGridModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : Rows;
}

int TDBGridModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(ColumnList.size());
}

QVariant TDBGridModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid())
        return {};
    const TRow* R = nullptr;
    try {
        R = Row(Index.row());
    } catch (const std::exception& E) {
        // Views ask for data while painting, and an exception must not pass through Qt's event
        // handling; the cell stays empty instead.
        ReportControlError(E);
    }
    if (!R || Index.column() >= static_cast<int>(R->Cells.size()))
        return {};
    const TCell& Cell = R->Cells[static_cast<size_t>(Index.column())];
    // The grid's own rule, when set, replaces the comparison with the current row. H picks one of
    // the two looks stored by ReadCurrent.
    const int H = (RowHighlighted ? RowHighlighted(Index.row()) : Index.row() == CurrentRow()) ? 1 : 0;
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return Cell.Text;
    case Qt::CheckStateRole:
        if (!Cell.Check.isValid() && CheckColumn(*this, Index.column()))
            return Qt::Unchecked;
        // Text columns return an invalid value here; any valid one would make the view draw a
        // check box.
        return Cell.Check.isValid() ? QVariant(Cell.Check.toBool() ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::ForegroundRole: return ColorToQColor(Cell.Font[H]);
    case Qt::BackgroundRole: return ColorToQColor(Cell.Brush[H]);
    case Qt::FontRole:
        if (Cell.Bold[H]) {
            QFont F;
            F.setBold(true);
            return F;
        }
        return {};
    case Qt::TextAlignmentRole: {
        const TField* F = ColumnField(Index.column());
        if (F && F->Alignment == taRightJustify)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (F && F->Alignment == taCenter)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default: return {};
    }
}

QVariant TDBGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= columnCount())
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    switch (Role) {
    // Each role works out the title anew and so runs OnCalcTitleAttributes again; its handler must
    // give the same answer every time.
    case Qt::DisplayRole: return TitleAttributes(Section, TitleFont).Text;
    case Qt::FontRole: return TitleAttributes(Section, TitleFont).Font;
    case Qt::ForegroundRole: return ColorToQColor(TitleAttributes(Section, TitleFont).FontColor);
    case Qt::BackgroundRole: return ColorToQColor(TitleAttributes(Section, TitleFont).Brush);
    case Qt::TextAlignmentRole: {
        const TAlignment A = ColumnList[static_cast<size_t>(Section)].TitleAlignment;
        return int((A == taRightJustify ? Qt::AlignRight : A == taCenter ? Qt::AlignHCenter : Qt::AlignLeft)
                   | Qt::AlignVCenter);
    }
    default: return {};
    }
}

TTitleAttributes TDBGridModel::TitleAttributes(int Column, const QFont& TitleFont) const
{
    TTitleAttributes A;
    if (Column < 0 || Column >= columnCount())
        return A;
    const TGridColumn& C = ColumnList[static_cast<size_t>(Column)];
    TField* F = ColumnField(Column);
    // The stored title wins, then the field's label, then the bare field name, so a column of an
    // unknown field still has a heading.
    A.Text = !C.Title.isEmpty() ? C.Title : F ? F->DisplayLabel() : C.FieldName;
    A.Font = TitleFont;
    A.FontColor = TitleFontColor;
    A.Brush = TitleColor;
    A.Alignment = C.TitleAlignment;
    if (OnCalcTitleAttributes)
        OnCalcTitleAttributes(Sender, F, A.Font, A.FontColor, A.Brush);
    return A;
}

void TDBGridModel::SetTitleAlignment(const QString& FieldName, TAlignment Value)
{
    // Stored for later calls of BuildColumns, then applied to the columns that exist now.
    TitleAlignments[FieldName.toUpper()] = Value;
    for (TGridColumn& C : ColumnList)
        if (C.FieldName.toUpper() == FieldName.toUpper())
            C.TitleAlignment = Value;
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags F = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const TField* Field = ColumnField(Index.column());
    // Field is tested first: when it is not null, there is an open data set and the column index
    // is in range for what follows.
    const bool Editable = !ReadOnly && Field && !Field->ReadOnly() && Set()->CanModify()
                          && !ColumnList[static_cast<size_t>(Index.column())].ReadOnly;
    // Check columns are never marked editable, so no text editor opens over the box.
    if (CheckColumn(*this, Index.column()))
        return Editable ? F | Qt::ItemIsUserCheckable : F;
    return Editable ? F | Qt::ItemIsEditable : F;
}

bool TDBGridModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    TField* F = ColumnField(Index.column());
    // Cleared before any early return, so that CellRefused speaks of this call alone.
    NoteCellRefused(false);
    if (!F || !(flags(Index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    try {
        // Fields write to the record under the cursor, so the move comes first. It may post
        // another row and throw, which then counts as a refusal of this cell.
        MoveTo(Index.row());
        if (!Link->Edit())
            return false;
        if (Role == Qt::CheckStateRole && F->DataType() == ftBoolean)
            F->SetAsBoolean(Value.toInt() == Qt::Checked);
        else if (Role == Qt::CheckStateRole)
            F->SetAsInteger(Value.toInt() == Qt::Checked ? 1 : 0);
        else if (Role == Qt::EditRole)
            F->SetText(Value.toString());
        else
            return false;
        if (AfterUpdateField)
            AfterUpdateField(Sender, F);
    } catch (const std::exception& E) {
        NoteCellRefused(true);
        ReportControlError(E);
        return false;
    }
    // Announces the whole row, as AfterUpdateField may have changed other fields of it.
    RecordChanged();
    return true;
}

// The result is an empty bookmark for an unreadable row or a record being inserted. Unlike data,
// this lets read errors through to the caller.
TBookmark TDBGridModel::RowBookmark(int Index) const
{
    const TRow* R = Row(Index);
    return R ? R->Bookmark : TBookmark();
}

QString TDBGridModel::FooterText(int Column) const
{
    if (Column < 0 || Column >= columnCount())
        return {};
    auto It = Footers.find(ColumnList[static_cast<size_t>(Column)].FieldName.toUpper());
    return It == Footers.end() ? QString() : It->second;
}

void TDBGridModel::SetFooter(const QString& FieldName, const QString& Text)
{
    // Sends no signal, so the caller has to repaint. A text for a field without a column is kept
    // and appears once the field gets one.
    Footers[FieldName.toUpper()] = Text;
}

namespace {
// One flag for all grids of the process: ask right after setData, before another cell is stored.
bool LastCellRefused = false;
}  // namespace

void NoteCellRefused(bool Refused)
{
    LastCellRefused = Refused;
}

bool CellRefused()
{
    return LastCellRefused;
}
