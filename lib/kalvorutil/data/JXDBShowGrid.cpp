/*
 * Adds form-style settings and custom drawing to the table grid. Data cells are painted by the
 * delegate TMemoCells, titles by PaintTitle; both read the grid's options and the model's columns
 * when they paint, so a setter stores its value and then asks for a repaint. Colour and frame are
 * worked out in ApplyColor and ApplyFrame, which choose between the grid's own value and the
 * parent's and run again when the parent changes. ColumnLines and SetColumnLines turn the column
 * list into stored records and back.
 */
#include "lib/kalvorutil/data/JXDBShowGrid.h"

#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/FormText.h"

#include <QEvent>
#include <QHeaderView>
#include <QJsonObject>
#include <QMetaEnum>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>
#include <vector>

QString MemoFirstLine(const QString& Text)
{
    // A failed search gives -1, and left(-1) returns the whole string, so a text without a break
    // passes unchanged. "ab\r\ncd" gives "ab"; a text that starts with a break gives an empty
    // line.
    QString Line = Text.left(Text.indexOf(QLatin1Char('\r')));
    return Line.left(Line.indexOf(QLatin1Char('\n')));
}

// Memo cells show their first line; every data cell then goes to OnDrawColumnCell.
class TJXDBShowGrid::TMemoCells : public QStyledItemDelegate {
public:
    explicit TMemoCells(TJXDBShowGrid& Grid) : QStyledItemDelegate(&Grid), Owner(Grid) {}

    // Draws in layers: the default cell if FDefaultDrawing is on, then a single grid line if one
    // kind is chosen, then the handler, which can therefore paint over both.
    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        if (Owner.FDefaultDrawing)
            QStyledItemDelegate::paint(P, Option, Index);
        PaintOneLine(*P, Option);
        if (!Owner.OnDrawColumnCell)
            return;
        const int Col = Index.column();
        if (Col < 0 || Col >= static_cast<int>(Owner.Model().Columns().size()))
            return;
        TGridDrawState State;
        if (Option.state & QStyle::State_Selected)
            State |= gdSelected;
        if (Option.state & QStyle::State_HasFocus)
            State |= gdFocused;
        // The painter is shared with the cells drawn next, so a pen, font or clip the handler
        // leaves behind must not reach them.
        P->save();
        AtControlEdge([&] {
            Owner.OnDrawColumnCell(&Owner, *P, Option.rect, Col, Owner.Model().Columns()[static_cast<size_t>(Col)],
                                   State);
        });
        P->restore();
    }

private:
    // The table draws its grid only with both kinds of line; one kind alone
    // is drawn along each cell's right or bottom edge.
    void PaintOneLine(QPainter& P, const QStyleOptionViewItem& Option) const
    {
        const bool Col = Owner.FOptions.testFlag(dgColLines);
        const bool Row = Owner.FOptions.testFlag(dgRowLines);
        // Both kinds on are drawn by the table itself, and both off need nothing; the rest of the
        // method handles exactly one.
        if (Col == Row)
            return;
        P.save();
        const QStyleOptionViewItem& O = Option;
        P.setPen(QColor::fromRgba(static_cast<QRgb>(
            Owner.style()->styleHint(QStyle::SH_Table_GridLineColor, &O, &Owner))));
        // QRect's right and bottom lie on the last pixel inside the cell, so the line does not run
        // into the neighbour.
        const QRect& R = Option.rect;
        if (Col)
            P.drawLine(R.topRight(), R.bottomRight());
        else
            P.drawLine(R.bottomLeft(), R.bottomRight());
        P.restore();
    }

    // A memo cell shows one line of a text of many: an editor of that line
    // would write the one line back over the whole memo. Memos are not
    // edited in the grid.
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // A column without a field falls through to the normal editor.
        const TField* F = Owner.Model().ColumnField(Index.column());
        if (F && F->DataType() == ftMemo)
            return nullptr;
        return QStyledItemDelegate::createEditor(Parent, Option, Index);
    }

protected:
    // Qt's default painting takes its text from here, so replacing Option->text shortens what is
    // drawn while the model keeps the full memo.
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        const TField* F = Owner.Model().ColumnField(Index.column());
        // From the field's own text: the delegate's display text has its line
        // feeds turned into line separators already.
        if (F && F->DataType() == ftMemo)
            Option->text = MemoFirstLine(Index.data(Qt::DisplayRole).toString());
    }

private:
    TJXDBShowGrid& Owner;
};

TJXDBShowGrid::TJXDBShowGrid(QWidget* Parent) : TDBGrid(Parent)
{
    // setItemDelegate takes no ownership; the delegate is freed as a child of the grid.
    setItemDelegate(new TMemoCells(*this));
    // Remembers the triggers the base class set up, so that SetOptions can bring them back after
    // editing was switched off.
    EditingTriggers = editTriggers();
}

TJXDBShowGrid::~TJXDBShowGrid() = default;

void TJXDBShowGrid::SetBorderStyle(TGridBorderStyle Value)
{
    FBorderStyle = Value;
    ApplyFrame();
}

void TJXDBShowGrid::SetColor(TColor Value)
{
    FColor = Value;
    // Must be cleared before ApplyColor, which would otherwise take the parent's colour again.
    FParentColor = false;
    ApplyColor();
}

namespace {

// Serves both ColumnLines and SetColumnLines, so the alignment names written are the ones
// understood on reading.
const QMetaEnum& AlignmentNames()
{
    static const QMetaEnum Names = QMetaEnum::fromType<TAlignment>();
    return Names;
}

}  // namespace

// Walks the Selected entries, which supply all but the title alignment; that is looked up by field
// name among the model's columns. An entry whose field has no column there is written as left
// aligned.
QStringList TJXDBShowGrid::ColumnLines() const
{
    QStringList Lines;
    for (const QString& Entry : Selected()) {
        const TGridColumn C = ParseGridColumn(Entry);
        const auto Own = std::find_if(Model().Columns().begin(), Model().Columns().end(),
                                      [&](const TGridColumn& Shown) { return Shown.FieldName == C.FieldName; });
        const TAlignment Title = Own != Model().Columns().end() ? Own->TitleAlignment : taLeftJustify;
        Lines << RecordToFormText({{"FieldName", C.FieldName},
                                   {"Width", C.Width},
                                   {"Title", C.Title},
                                   {"ReadOnly", C.ReadOnly},
                                   {"TitleAlignment", QString::fromLatin1(AlignmentNames().valueToKey(Title))}});
    }
    return Lines;
}

void TJXDBShowGrid::SetColumnLines(const QStringList& Lines)
{
    QStringList Entries;
    // Alignments are collected aside and set by field name once SetSelected has taken the whole
    // list, because the entries passed to it do not include them.
    std::vector<std::pair<QString, TAlignment>> Titles;
    for (const QString& Line : Lines) {
        const QJsonObject R = RecordFromFormText(Line);
        TGridColumn C;
        C.FieldName = R.value("FieldName").toString().trimmed();
        if (C.FieldName.isEmpty())
            continue;
        // A missing width keeps TGridColumn's default, and anything below 1 is raised: 0 and -5
        // both become 1.
        C.Width = std::max(R.value("Width").toInt(C.Width), 1);
        // The field name stands in for a missing title; a title stored as empty text stays empty.
        C.Title = R.value("Title").toString(C.FieldName);
        C.Flag = R.value("ReadOnly").toBool() ? QStringLiteral("T") : QString();
        bool Known = false;
        // Known separates a real value from the -1 returned for an unknown name, which then counts
        // as left aligned.
        const int Title = AlignmentNames().keyToValue(R.value("TitleAlignment").toString().toLatin1(), &Known);
        Titles.emplace_back(C.FieldName, Known ? TAlignment(Title) : taLeftJustify);
        Entries << GridColumnEntry(C);
    }
    SetSelected(Entries);
    for (const auto& [Field, Alignment] : Titles)
        SetTitleAlignment(Field, Alignment);
    horizontalHeader()->viewport()->update();
}

void TJXDBShowGrid::SetCtl3D(bool Value)
{
    FCtl3D = Value;
    // Setting the grid's own value ends following the parent, and has to do so before ApplyFrame
    // decides between the two.
    FParentCtl3D = false;
    ApplyFrame();
}

void TJXDBShowGrid::SetDefaultDrawing(bool Value)
{
    FDefaultDrawing = Value;
    viewport()->update();
}

void TJXDBShowGrid::SetFixedColor(TColor Value)
{
    Model().TitleColor = Value;
    horizontalHeader()->viewport()->update();
}

void TJXDBShowGrid::SetOptions(TDBGridOptions Value)
{
    FOptions = Value;
    horizontalHeader()->setVisible(Value.testFlag(dgTitles));
    // With one kind of line the table's grid is off and TMemoCells::PaintOneLine draws that kind
    // instead.
    setShowGrid(Value.testFlag(dgColLines) && Value.testFlag(dgRowLines));
    horizontalHeader()->setSectionResizeMode(Value.testFlag(dgColumnResize) ? QHeaderView::Interactive
                                                                             : QHeaderView::Fixed);
    setEditTriggers(Value.testFlag(dgEditing) ? EditingTriggers : QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(Value.testFlag(dgTabs));
    // Cells and titles both read FOptions while painting, for the single line and the raised edge,
    // so both areas need a repaint.
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void TJXDBShowGrid::SetParentColor(bool Value)
{
    FParentColor = Value;
    ApplyColor();
}

void TJXDBShowGrid::SetParentCtl3D(bool Value)
{
    FParentCtl3D = Value;
    ApplyFrame();
}

bool TJXDBShowGrid::ParentFont() const
{
    return !testAttribute(Qt::WA_SetFont);
}

void TJXDBShowGrid::SetParentFont(bool Value)
{
    if (Value == ParentFont())
        return;
    // An empty font resolves to the parent's; the current font set again is the grid's own.
    setFont(Value ? QFont() : font());
    // setFont derives this attribute from what the font itself specifies, which may be nothing for
    // an inherited font. Setting it explicitly makes ParentFont() return Value afterwards.
    setAttribute(Qt::WA_SetFont, !Value);
}

QFont TJXDBShowGrid::TitleFont() const
{
    return horizontalHeader()->font();
}

void TJXDBShowGrid::SetTitleFont(const QFont& Value)
{
    horizontalHeader()->setFont(Value);
    // The grid's column widths and title heights follow its title font.
    QEvent Changed(QEvent::FontChange);
    TDBGrid::changeEvent(&Changed);
    horizontalHeader()->viewport()->update();
}

void TJXDBShowGrid::changeEvent(QEvent* Event)
{
    TDBGrid::changeEvent(Event);
    // A new parent may bring another background or Ctl3D, so the settings that follow the parent
    // are worked out again; own values stay as they are.
    if (Event->type() == QEvent::ParentChange) {
        if (FParentColor)
            ApplyColor();
        if (FParentCtl3D)
            ApplyFrame();
    }
}

// Without tabs, Tab is not the grid's: the table view would still move the
// current cell with a Tab that found no other control to go to.
void TJXDBShowGrid::keyPressEvent(QKeyEvent* Event)
{
    if (!FOptions.testFlag(dgTabs) && (Event->key() == Qt::Key_Tab || Event->key() == Qt::Key_Backtab)) {
        // An ignored key event travels on to the parent widget.
        Event->ignore();
        return;
    }
    TDBGrid::keyPressEvent(Event);
}

void TJXDBShowGrid::ApplyColor()
{
    // Starts from the current palette so that the other colour roles survive; Base alone is
    // replaced. Without a parent FColor applies even while FParentColor is on.
    QPalette Pal = palette();
    const QWidget* Parent = parentWidget();
    Pal.setColor(QPalette::Base, FParentColor && Parent ? Parent->palette().color(QPalette::Window)
                                                        : ColorToQColor(FColor, Pal));
    setPalette(Pal);
    viewport()->update();
}

void TJXDBShowGrid::ApplyFrame()
{
    bool Raised3D = FCtl3D;
    if (FParentCtl3D && parentWidget()) {
        // property() gives an invalid value when the parent has no Ctl3D, and then the grid's own
        // setting decides.
        const QVariant Of = parentWidget()->property("Ctl3D");
        if (Of.isValid())
            Raised3D = Of.toBool();
    }
    if (FBorderStyle == TGridBorderStyle::bsNone)
        setFrameStyle(QFrame::NoFrame);
    else
        setFrameStyle(Raised3D ? (QFrame::StyledPanel | QFrame::Sunken) : (QFrame::Box | QFrame::Plain));
}

// The title's own alignment, whatever the column's data use; a raised inner
// edge only while row lines are drawn.
void TJXDBShowGrid::PaintTitle(QPainter& P, const QRect& Rect, int Section) const
{
    const TTitleAttributes A = Model().TitleAttributes(Section, horizontalHeader()->font());
    const QPalette& Pal = horizontalHeader()->palette();
    // The background is filled even with DefaultDrawingTitles off, so a handler that draws titles
    // alone starts on a plain area.
    P.fillRect(Rect, ColorToQColor(A.Brush, Pal));
    if (DefaultDrawingTitles) {
        P.save();
        // Leaves a margin around the text: a title of 100 by 20 pixels gives it 95 by 18, starting
        // at 2, 2. The clip then cuts text that is too long at the section's edge.
        const QRect Text = Rect.adjusted(2, 2, -3, 0);
        P.setClipRect(Rect);
        P.setFont(A.Font);
        P.setPen(ColorToQColor(A.FontColor, Pal));
        const int Align = A.Alignment == taRightJustify ? Qt::AlignRight
                          : A.Alignment == taCenter     ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
        P.drawText(Text, Align | Qt::AlignTop | Qt::TextSingleLine, A.Text);
        P.restore();
        if (FOptions.testFlag(dgRowLines)) {
            P.setPen(ColorToQColor(clBtnHighlight, Pal));
            P.drawLine(Rect.topLeft(), Rect.topRight());
            P.drawLine(Rect.topLeft(), Rect.bottomLeft());
            // Drawn after the light lines, so the shadow wins at the two corners they share.
            P.setPen(ColorToQColor(clBtnShadow, Pal));
            P.drawLine(Rect.bottomLeft(), Rect.bottomRight());
            P.drawLine(Rect.topRight(), Rect.bottomRight());
        }
    }
    if (OnDrawColumnCell && Section >= 0 && Section < static_cast<int>(Model().Columns().size()))
        AtControlEdge([&] {
            // gdFixed tells the handler that this is a title and not a data cell of the same
            // column. The cast is needed because the event takes a non-const sender.
            OnDrawColumnCell(const_cast<TJXDBShowGrid*>(this), P, Rect, Section,
                             Model().Columns()[static_cast<size_t>(Section)], gdFixed);
        });
}
