#pragma once
// The data grid of the screens: a table view over TDBGridModel whose current
// row and the data set's cursor follow each other, with whole-row or marked
// multi-row selection, a title row drawn in the title font's colour and a
// footer row that code fills per column. A column of n characters holds n digits
// and is never narrower than its title.
//
// Its keys are the platform's: Insert inserts a row before the current one,
// Down on the last row (or on an empty grid) appends one, typing into an empty
// grid starts one, Ctrl+Del deletes the current row after "Datensatz
// löschen?", and Esc drops the pending change of the row (while a cell is
// being edited, the first Esc only reverts the cell; Enter stores the cell's
// text in the row at once). None of these when the
// grid is read-only, its data source does not edit on its own, or the data
// set cannot be changed. Leaving a row posts it through the data set. With
// multi-select a click selects the row alone, Ctrl+click toggles one and
// Shift+click extends the selection; there the marked rows are the highlighted
// ones and the current row is framed, so that a mark made or taken away on the
// current row shows at once.
//
// Sideways it moves by whole columns, as the platform's grids do: the first
// column shown always starts at the left edge, also at the end of the range.
#include "lib/kalvorutil/data/TDBGridModel.h"
#include "lib/jximports/controls/ControlTypes.h"

#include <QTableView>

class QPainter;

class TDBGrid : public QTableView {
public:
    explicit TDBGrid(QWidget* Parent = nullptr);
    ~TDBGrid() override;

    TDBGridModel& Model() const { return *GridModel; }
    TDataSource* DataSource() const { return GridModel->DataSource(); }
    void SetDataSource(TDataSource* Value) { GridModel->SetDataSource(Value); }
    const QStringList& Selected() const { return GridModel->Selected(); }
    void SetSelected(const QStringList& Value) { GridModel->SetSelected(Value); }
    bool ReadOnly() const { return GridModel->ReadOnly; }
    void SetReadOnly(bool Value) { GridModel->ReadOnly = Value; }
    void SetRowSelect(bool Value);
    void SetMultiSelect(bool Value);
    bool MultiSelect() const { return IsMulti; }
    int Tag = 0;
    // Whether the keys may start and delete rows, beside editing.
    bool AllowInsert = true;
    bool AllowDelete = true;

    // Marked rows: all of them, none, or the bookmarks the caller works through.
    void SelectAll();
    void UnselectAll();
    std::vector<TBookmark> SelectedBookmarks() const;

    bool FooterVisible() const { return ShowFooter; }
    void SetFooterVisible(bool Value);
    void SetColumnFooter(const QString& FieldName, const QString& Text);
    void SetTitleAlignment(const QString& FieldName, TAlignment Value)
    {
        GridModel->SetTitleAlignment(FieldName, Value);
    }
    // Pixels a column needs beside its text: cell margins and grid line.
    int CellPadding() const;
    // The width that shows every column whole, with the frame and room for
    // a vertical scroll bar: for windows sized to their grid.
    int WholeColumnsWidth() const;
    // Repaints the data set's current row (after code changed its fields).
    void RefreshCurrentRow();
    // An open cell editor's text goes into the row and the editor closes, as
    // leaving the cell does; nothing happens when no cell is being edited.
    void CommitEditor();

    TCalcCellColorsEvent OnCalcCellColors;
    TCalcTitleAttributesEvent OnCalcTitleAttributes;
    TUpdateFieldEvent AfterUpdateField;
    TNotifyEvent OnRowChanged, OnDblClick;
    std::function<void(QObject* Sender, int& Key, TShiftState Shift)> OnKeyDown, OnKeyUp;

protected:
    // Draws one column title into Rect of the title row; a grid that draws
    // its titles its own way replaces it.
    virtual void PaintTitle(QPainter& P, const QRect& Rect, int Section) const;

    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    bool edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void updateGeometries() override;
    void scrollContentsBy(int Dx, int Dy) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    class TFooter;
    class TTitleRow;
    void RowMoved();
    void FollowDataSet();
    void CurrentRowChanged(int Row);
    bool RowsEditable() const;
    // The grid's own keys; true when the key was used up.
    bool RowKey(QKeyEvent& Event);
    void CommitEditor(QWidget* Editor);
    static bool IsEnter(const QKeyEvent& Event);
    void DeleteRow();
    void ApplyColumnWidths();
    int TitleWidth(int Column, const QFont& TitleFont) const;
    static constexpr int TitleTextMargin = 2;  // beside a title's text, within its frame lines
    void PlaceFooter();
    void StartAtWholeColumn();
    bool RowHighlighted(int Row) const;
    void FrameCurrentRow();
    void SelectCurrentOnly();
    TDBGridModel* GridModel;
    TFooter* Footer;
    bool IsMulti = false;
    bool ShowFooter = false;
    bool Following = false;
    int KeptColumn = 0;  // the column the current cell had before the rows were read anew
};
