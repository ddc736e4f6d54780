#include "lib/kalvorutil/data/JXDBShowGrid.h"

#include "lib/jximports/controls/ControlEdge.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

QString MemoFirstLine(const QString& Text)
{
    QString Line = Text.left(Text.indexOf(QLatin1Char('\r')));
    return Line.left(Line.indexOf(QLatin1Char('\n')));
}

// Memo cells show their first line; every data cell then goes to OnDrawColumnCell.
class TJXDBShowGrid::TMemoCells : public QStyledItemDelegate {
public:
    explicit TMemoCells(TJXDBShowGrid& Grid) : QStyledItemDelegate(&Grid), Owner(Grid) {}

    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QStyledItemDelegate::paint(P, Option, Index);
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
        P->save();
        AtControlEdge([&] {
            Owner.OnDrawColumnCell(&Owner, *P, Option.rect, Col, Owner.Model().Columns()[static_cast<size_t>(Col)],
                                   State);
        });
        P->restore();
    }

protected:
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
    setItemDelegate(new TMemoCells(*this));
}

TJXDBShowGrid::~TJXDBShowGrid() = default;

// The title's own alignment, whatever the column's data use; a raised inner
// edge only while row lines are drawn.
void TJXDBShowGrid::PaintTitle(QPainter& P, const QRect& Rect, int Section) const
{
    const TTitleAttributes A = Model().TitleAttributes(Section, horizontalHeader()->font());
    const QPalette& Pal = horizontalHeader()->palette();
    P.fillRect(Rect, ColorToQColor(A.Brush, Pal));
    if (DefaultDrawingTitles) {
        P.save();
        const QRect Text = Rect.adjusted(2, 2, -3, 0);
        P.setClipRect(Rect);
        P.setFont(A.Font);
        P.setPen(ColorToQColor(A.FontColor, Pal));
        const int Align = A.Alignment == taRightJustify ? Qt::AlignRight
                          : A.Alignment == taCenter     ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
        P.drawText(Text, Align | Qt::AlignTop | Qt::TextSingleLine, A.Text);
        P.restore();
        if (showGrid()) {
            P.setPen(ColorToQColor(clBtnHighlight, Pal));
            P.drawLine(Rect.topLeft(), Rect.topRight());
            P.drawLine(Rect.topLeft(), Rect.bottomLeft());
            P.setPen(ColorToQColor(clBtnShadow, Pal));
            P.drawLine(Rect.bottomLeft(), Rect.bottomRight());
            P.drawLine(Rect.topRight(), Rect.bottomRight());
        }
    }
    if (OnDrawColumnCell && Section >= 0 && Section < static_cast<int>(Model().Columns().size()))
        AtControlEdge([&] {
            OnDrawColumnCell(const_cast<TJXDBShowGrid*>(this), P, Rect, Section,
                             Model().Columns()[static_cast<size_t>(Section)], gdFixed);
        });
}
