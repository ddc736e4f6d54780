#pragma once
// The data grid with two changes to its cells: a memo field shows the first
// line of its text, and each title is drawn with its own alignment (the
// column's data keep theirs), with a raised inner edge while row lines are
// on. OnDrawColumnCell runs after the default drawing of every cell; with
// DefaultDrawing off it alone draws the data cells, with DefaultDrawingTitles
// off it alone draws the titles.
//
// The settings a form gives it: Color fills the cells' area, FixedColor and
// TitleFont make the title row, Options switch the title row, the lines
// between cells, resizing columns by their titles, editing by typing and Tab
// moving between cells.
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/Colors.h"

#include <QFlags>

#include <functional>

class QPainter;

enum TGridDrawStateItem { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

using TDrawColumnCellEvent = std::function<void(QObject* Sender, QPainter& Canvas, const QRect& Rect, int DataCol,
                                                const TGridColumn& Column, TGridDrawState State)>;

// A memo's text as one grid line: up to its first carriage return, then up to
// its first line feed.
QString MemoFirstLine(const QString& Text);

class TJXDBShowGrid : public TDBGrid {
    Q_OBJECT
    Q_PROPERTY(JXChoices::TGridBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
    // The columns as a form stores them, one record per column: field, width
    // in characters, title, read-only and the title's alignment.
    Q_PROPERTY(QStringList Columns READ ColumnLines WRITE SetColumnLines)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(bool DefaultDrawing READ DefaultDrawing WRITE SetDefaultDrawing)
    Q_PROPERTY(QColor FixedColor READ FixedColorAsColor WRITE SetFixedColorAsColor)
    JX_COLOR_PROPERTY(FixedColor, SetFixedColor)
    Q_PROPERTY(JXChoices::TDBGridOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(QFont TitleFont READ TitleFont WRITE SetTitleFont)
    Q_PROPERTY(bool DefaultDrawingTitles MEMBER DefaultDrawingTitles)
public:
    explicit TJXDBShowGrid(QWidget* Parent = nullptr);
    ~TJXDBShowGrid() override;

    TGridBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TGridBorderStyle Value);
    TColor Color() const { return FColor; }
    // A colour of its own ends following the parent's.
    void SetColor(TColor Value);
    QStringList ColumnLines() const;
    // A line that is no record, or names no field, gives no column.
    void SetColumnLines(const QStringList& Lines);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value);
    TColor FixedColor() const { return Model().TitleColor; }
    void SetFixedColor(TColor Value);
    TDBGridOptions Options() const { return FOptions; }
    void SetOptions(TDBGridOptions Value);
    // The cells' area in the parent's background colour.
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    // The frame follows the parent's Ctl3D, where the parent has one.
    bool ParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool Value);
    // Qt's font inheritance: true while the grid has no font of its own.
    bool ParentFont() const;
    void SetParentFont(bool Value);
    QFont TitleFont() const;
    void SetTitleFont(const QFont& Value);

    bool DefaultDrawingTitles = true;
    TDrawColumnCellEvent OnDrawColumnCell;

protected:
    void changeEvent(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void PaintTitle(QPainter& P, const QRect& Rect, int Section) const override;

private:
    class TMemoCells;
    friend class TMemoCells;
    void ApplyColor();
    void ApplyFrame();
    TGridBorderStyle FBorderStyle = TGridBorderStyle::bsSingle;
    TColor FColor = clWindow;
    bool FCtl3D = true;
    bool FDefaultDrawing = true;
    // Indicator, confirm delete and cancel on exit are only kept for the form:
    // the grid has no indicator column and nothing yet that they would switch.
    TDBGridOptions FOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs
                              | dgConfirmDelete | dgCancelOnExit;
    QAbstractItemView::EditTriggers EditingTriggers;
    bool FParentColor = false;
    bool FParentCtl3D = true;
};
