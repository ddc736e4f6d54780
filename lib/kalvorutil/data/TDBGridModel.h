#pragma once
// The table model of the data grid: rows of a data source read in windows
// beside the data set's cursor, so that opening a grid or jumping to its end
// never loads the table. Columns come from the column list the screens
// store (field, width in characters, title, flag; tab-separated) or else from
// the visible fields.
#include "lib/jximports/controls/Colors.h"
#include "platform/engine/TDataSource.h"
#include "platform/os/TAlignment.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

struct TGridColumn {
    QString FieldName;
    int Width = 10;  // characters
    QString Title;
    bool ReadOnly = false;
    QString Flag;
    TAlignment TitleAlignment = taLeftJustify;
};

// A stored column entry "Feld\t10\tTitel\tF"; flags: "T" read-only, "C" an Integer 1/0 as check box.
TGridColumn ParseGridColumn(const QString& Entry);
QString GridColumnEntry(const TGridColumn& Column);

using TCalcCellColorsEvent =
    std::function<void(QObject* Sender, TField* Field, bool Highlight, TColor& AFont, TColor& ABrush, bool& Bold)>;
// AFontColor and ABrush come in as the grid's title font colour and title colour.
using TCalcTitleAttributesEvent =
    std::function<void(QObject* Sender, TField* Field, QFont& AFont, TColor& AFontColor, TColor& ABrush)>;

// How one column title is drawn.
struct TTitleAttributes {
    QString Text;
    QFont Font;
    TColor FontColor = clWindowText;
    TColor Brush = clBtnFace;
    TAlignment Alignment = taLeftJustify;
};
using TUpdateFieldEvent = std::function<void(QObject* Sender, TField* Field)>;

class TDBGridModel : public QAbstractTableModel {
public:
    explicit TDBGridModel(QObject* Parent = nullptr);
    ~TDBGridModel() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    // The stored column list; empty: the data set's visible fields.
    const QStringList& Selected() const { return SelectedList; }
    void SetSelected(const QStringList& Value);
    const std::vector<TGridColumn>& Columns() const { return ColumnList; }
    TField* ColumnField(int Column) const;
    bool ReadOnly = false;
    // Rows read per window.
    static constexpr int WindowRows = 64;
    // While held, the model lays out nothing: a notice of its data set or a
    // new column list that would rebuild its rows and columns waits, and the
    // last release rebuilds them once. For a grid built before its data set
    // opens, so that the opening does not rebuild it at every step.
    void BeginUpdate() { ++UpdateDepth; }
    void EndUpdate();

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;

    // The row the data set stood on at its last notice, -1 without one.
    int CurrentRow() const { return Current; }
    // Moves the data set to a row of the grid; a pending edit is posted by the move.
    void MoveTo(int Row);
    TBookmark RowBookmark(int Row) const;

    // The title of a column in the grid's title font and colours, after the
    // title event has had its say.
    TTitleAttributes TitleAttributes(int Column, const QFont& TitleFont) const;
    TColor TitleColor = clBtnFace;
    TColor TitleFontColor = clWindowText;
    QFont TitleFont;  // the grid keeps it at its title row's font
    // Kept per field, so that a new column list keeps them.
    void SetTitleAlignment(const QString& FieldName, TAlignment Value);

    QString FooterText(int Column) const;
    void SetFooter(const QString& FieldName, const QString& Text);
    void ClearFooters() { Footers.clear(); }

    QObject* Sender = nullptr;  // the grid, handed to the callbacks
    TCalcCellColorsEvent OnCalcCellColors;
    TCalcTitleAttributesEvent OnCalcTitleAttributes;
    TUpdateFieldEvent AfterUpdateField;
    std::function<void()> OnCurrentMoved;  // the data set moved on its own
    // Whether a row is drawn in its highlight colours; unset: the current row.
    std::function<bool(int Row)> RowHighlighted;

private:
    class TGridDataLink;
    struct TCell {
        QString Text;
        QVariant Check;  // Booleans
        TColor Font[2]{clWindowText, clHighlightText};
        TColor Brush[2]{clWindow, clHighlight};
        bool Bold[2]{false, false};
    };
    struct TRow {
        TBookmark Bookmark;
        std::vector<TCell> Cells;
    };

    void LeavePendingRow(int Row);
    void BuildColumns();
    void Reload();
    void Scrolled();
    void RecordChanged();
    const TRow* Row(int Index) const;
    void FetchWindow(int First) const;
    // The row the fields read now; Shadow: a row visited beside the cursor.
    TRow ReadCurrent(bool Shadow) const;
    bool Filtering() const;
    int CursorRow() const;
    bool Readable() const;
    TDataSet* Set() const;

    std::unique_ptr<TGridDataLink> Link;
    QStringList SelectedList;
    std::vector<TGridColumn> ColumnList;
    std::map<QString, QString> Footers;
    std::map<QString, TAlignment> TitleAlignments;
    int Rows = 0;
    int Current = -1;
    mutable std::map<int, TRow> Cache;
    mutable TRow LiveRow;
    mutable bool Fetching = false;
    bool Moving = false;
    int UpdateDepth = 0;
    bool ReloadPending = false;
    // True while held; the notice then waits for the release.
    bool Held();
};
