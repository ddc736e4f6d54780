/*
 * Keeps a check state in the data of each list item and paints the rows through a delegate that
 * hands them back to DrawItem, so the list alone decides the geometry. CheckboxRect serves both
 * painting and hit testing. A left press on a box records FPressedIndex and FPressPoint, moves
 * update the point, and the release decides from them whether to toggle and call OnCheck.
 * Selection runs beside this: SelectionNotice must follow the base class handler, because it
 * compares the new selection with FLastClicked. Changes of item height, border or columns lay the
 * items out again.
 */
#include "lib/jximports/controls/JXCheckList.h"

#include "lib/jximports/controls/CaptionFit.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ListBorder.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextOption>

#include <algorithm>

namespace {

// The item data role under which StoreState writes the state and GetState reads it back.
constexpr int StateRole = Qt::UserRole;

// Draws every item through the list, at the list's fixed item height.
class CheckListDelegate : public QStyledItemDelegate {
public:
    // The list is also the QObject parent, so it deletes the delegate and FList stays valid as
    // long as the delegate lives.
    explicit CheckListDelegate(TJXCheckList* List) : QStyledItemDelegate(List), FList(List) {}

    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        FList->DrawItem(*P, Option.rect, Index.row(), Option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Without columns a row fills the viewport. The size is the same for all rows, which the
        // uniform item sizes set in the constructor rely on.
        const int W = FList->ColumnWidth() > 0 ? FList->ColumnWidth() : FList->viewport()->width();
        return QSize(W, FList->ItemHeight());
    }

private:
    TJXCheckList* FList;
};

}  // namespace

TJXCheckList::TJXCheckList(QWidget* Parent) : QListWidget(Parent)
{
    setItemDelegate(new CheckListDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FItemHeight = TextLineHeight(QFontMetrics(font()));
    UpdateFrame();
    resize(121, 97);
}

void TJXCheckList::SetAlignment(TAlignment Value)
{
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    viewport()->update();
}

// No item may stay grayed where grayed is not allowed.
void TJXCheckList::SetAllowGrayed(bool Value)
{
    if (FAllowGrayed == Value)
        return;
    FAllowGrayed = Value;
    if (!Value)
        for (int I = 0; I < count(); ++I)
            if (GetState(I) == cbGrayed)
                StoreState(I, cbUnchecked);
}

void TJXCheckList::SetItemHeight(int Value)
{
    // Heights below 1 are ignored. The height also sets CheckWidth, so a change moves the text and
    // the box as well as the rows.
    if (Value < 1 || Value == FItemHeight)
        return;
    FItemHeight = Value;
    doItemsLayout();
    viewport()->update();
}

void TJXCheckList::SetTabWidth(int Value)
{
    // Counted in average character widths of the font; 0 leaves the default tab stops of the text
    // layout in DrawItem.
    FTabWidth = std::max(0, Value);
    viewport()->update();
}

void TJXCheckList::SetColumns(int Value)
{
    FColumns = std::max(0, Value);
    // Wrapping lets the items flow into further columns once the height is used up; with 0 columns
    // it stays one list that scrolls.
    setWrapping(FColumns >= 1);
    UpdateColumns();
}

void TJXCheckList::SetBorderSingle(bool Value)
{
    FBorderSingle = Value;
    UpdateFrame();
    UpdateColumns();
}

void TJXCheckList::SetCtl3D(bool Value)
{
    FCtl3D = Value;
    UpdateFrame();
    UpdateColumns();
}

void TJXCheckList::UpdateFrame()
{
    ApplyListBorder(*this, FBorderSingle, FCtl3D);
}

// The columns share the width; the border is counted as the list box did.
void TJXCheckList::UpdateColumns()
{
    const int Border = !FBorderSingle ? 2 : FCtl3D ? 6 : 4;
    // A width of 121 with 3 columns and the single 3-D border gives (121 + 3 - 6) / 3 = 39.
    // Without columns the result is 0, which sends the delegate back to the viewport's width.
    FColumnWidth = FColumns >= 1 && width() >= 1 ? (width() + FColumns - Border) / FColumns : 0;
    doItemsLayout();
}

void TJXCheckList::resizeEvent(QResizeEvent* Event)
{
    QListWidget::resizeEvent(Event);
    if (FColumns >= 1)
        UpdateColumns();
}

void TJXCheckList::changeEvent(QEvent* Event)
{
    QListWidget::changeEvent(Event);
    // The row height follows the font, so a font change replaces an ItemHeight set before it.
    if (Event->type() == QEvent::FontChange)
        SetItemHeight(TextLineHeight(QFontMetrics(font())));
}

QStringList TJXCheckList::Items() const
{
    QStringList Lines;
    for (int I = 0; I < count(); ++I)
        Lines << item(I)->text();
    return Lines;
}

void TJXCheckList::SetItems(const QStringList& Lines)
{
    clear();
    for (const QString& L : Lines)
        AddItem(L);
}

void TJXCheckList::AddItem(const QString& Line)
{
    // Passing the list to the constructor appends the item and gives the list ownership of it.
    auto* I = new QListWidgetItem(Line, this);
    I->setData(StateRole, int(cbUnchecked));
}

int TJXCheckList::ItemIndex() const
{
    // Taken from the selection and not from the current item, which can remain after
    // clearSelection; -1 means nothing is selected.
    const QList<QListWidgetItem*> Sel = selectedItems();
    return Sel.isEmpty() ? -1 : row(Sel.first());
}

// ---- states ---------------------------------------------------------------------

bool TJXCheckList::GetChecked(int Index) const
{
    return GetState(Index) == cbChecked;
}

void TJXCheckList::SetChecked(int Index, bool Value)
{
    SetState(Index, Value ? cbChecked : cbUnchecked);
}

TCheckBoxState TJXCheckList::GetState(int Index) const
{
    const QListWidgetItem* I = item(Index);
    // An item that never had a state stored reads as 0, unchecked, and so does an index without an
    // item. The clamp keeps the cast inside the three states.
    return I ? TCheckBoxState(std::clamp(I->data(StateRole).toInt(), 0, 2)) : cbUnchecked;
}

void TJXCheckList::SetState(int Index, TCheckBoxState Value)
{
    // A refused or unchanged state returns silently. OnCheck is not called from here, only after a
    // click on a box.
    if ((Value == cbGrayed && !FAllowGrayed) || Value == GetState(Index))
        return;
    StoreState(Index, Value);
}

void TJXCheckList::StoreState(int Index, TCheckBoxState Value)
{
    if (QListWidgetItem* I = item(Index)) {
        I->setData(StateRole, int(Value));
        InvalidateCheckbox(Index);
    }
}

TCheckBoxState TJXCheckList::ToggleCheckbox(int Index)
{
    TCheckBoxState Next = cbChecked;
    switch (GetState(Index)) {
    case cbUnchecked: Next = FAllowGrayed ? cbGrayed : cbChecked; break;
    case cbChecked: Next = cbUnchecked; break;
    case cbGrayed: Next = cbChecked; break;
    }
    SetState(Index, Next);
    // Read back instead of returning Next, since SetState is virtual and may refuse the change.
    return GetState(Index);
}

// ---- geometry and drawing -------------------------------------------------------

QRect TJXCheckList::ItemRect(int Index) const
{
    const QListWidgetItem* I = item(Index);
    return I ? visualItemRect(I) : QRect();
}

int TJXCheckList::ItemAt(QPoint ViewportPoint) const
{
    const QListWidgetItem* I = itemAt(ViewportPoint);
    return I ? row(I) : -1;
}

QRect TJXCheckList::CheckboxRect(int Index) const
{
    const QRect R = ItemRect(Index);
    if (R.isNull())
        return {};
    const int W = CheckWidth();
    const int Top = R.top() + (R.height() - BoxSize) / 2;
    // With W = 17 the box starts 3 pixels from the left edge and ends 1 pixel before the text. At
    // the right end this is mirrored: in an item covering 0 to 99 the box takes 84 to 96, and the
    // text stops at 82.
    const int Left = FAlignment == taLeftJustify ? R.right() + 1 - W + 1 : R.left() + W - 14;
    return QRect(Left, Top, BoxSize, BoxSize);
}

void TJXCheckList::DrawCheckbox(QPainter& P, int Index, QRect Rect) const
{
    // The box looks pushed only while the last pointer position lies inside it, so dragging off
    // and back again changes its look without touching the state.
    const bool Pushed = Index == FPressedIndex && Rect.contains(FPressPoint);
    DrawCheckBox(P, Rect.topLeft(), GetState(Index), isEnabled(), Pushed, true, true, palette(), clWindow);
}

void TJXCheckList::InvalidateCheckbox(int Index)
{
    viewport()->update(CheckboxRect(Index));
}

void TJXCheckList::DrawItem(QPainter& P, QRect Rect, int Index, bool Selected) const
{
    const int W = CheckWidth();
    QRect Text = Rect;
    if (FAlignment == taLeftJustify)
        Text.setRight(Rect.right() - W);
    else
        Text.setLeft(Rect.left() + W);
    if (Index < 0 || Index >= count()) {
        P.fillRect(Text, palette().color(QPalette::Base));
        return;
    }
    P.fillRect(Rect, palette().color(QPalette::Base));
    QRect Box = CheckboxRect(Index);
    // The horizontal place comes from the view's layout, the vertical one from the rectangle being
    // painted.
    Box.moveTop(Rect.top() + (Rect.height() - BoxSize) / 2);
    DrawCheckbox(P, Index, Box);
    // Only the text part takes the highlight; the strip with the box keeps the base colour filled
    // above.
    P.fillRect(Text, palette().color(Selected ? QPalette::Highlight : QPalette::Base));
    P.setPen(palette().color(Selected ? QPalette::HighlightedText : QPalette::Text));
    P.setFont(font());
    const QFontMetrics FM(font());
    QTextOption Option(Qt::AlignLeft | Qt::AlignTop);
    Option.setWrapMode(QTextOption::NoWrap);
    if (FTabWidth >= 1)
        Option.setTabStopDistance(FTabWidth * FM.averageCharWidth());
    // The line centred in the item, with room above for the marks of "Ö".
    const int Top = Text.top() + (Text.height() - TextLineHeight(FM)) / 2 + TextLineAscent(FM) - FM.ascent();
    P.drawText(QRectF(Text.left() + 2, Top, Text.width() - 2, FM.height()), item(Index)->text(), Option);
}

// ---- mouse ----------------------------------------------------------------------

void TJXCheckList::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton) {
        const QPoint At = Event->position().toPoint();
        const int Index = ItemAt(At);
        if (Index >= 0 && CheckboxRect(Index).contains(At)) {
            FPressedIndex = Index;
            FPressPoint = At;
            InvalidateCheckbox(Index);
        } else {
            FPressedIndex = -1;
            FPressPoint = QPoint(-1, -1);
        }
    }
    // The base class selects the item even when the box was hit, and SelectionNotice needs that
    // new selection.
    QListWidget::mousePressEvent(Event);
    if (Event->button() == Qt::LeftButton)
        SelectionNotice();
}

void TJXCheckList::mouseMoveEvent(QMouseEvent* Event)
{
    // While a box is held the base class gets no moves, so dragging across other rows cannot
    // change the selection.
    if (FPressedIndex < 0) {
        QListWidget::mouseMoveEvent(Event);
        return;
    }
    FPressPoint = Event->position().toPoint();
    InvalidateCheckbox(FPressedIndex);
}

void TJXCheckList::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton && FPressedIndex >= 0) {
        const int Index = FPressedIndex;
        const bool Inside = CheckboxRect(Index).contains(FPressPoint);
        // Cleared before toggling, so the repaint and an OnCheck handler find no box pressed.
        FPressedIndex = -1;
        FPressPoint = QPoint(-1, -1);
        if (Inside) {
            const TCheckBoxState New = ToggleCheckbox(Index);
            if (OnCheck)
                OnCheck(this, Index, New, New == cbChecked);
        } else {
            InvalidateCheckbox(Index);
        }
        // Forgetting the item keeps a second click on the same box from counting as a second click
        // on the selected item, which would deselect it.
        FLastClicked = -1;
    }
    QListWidget::mouseReleaseEvent(Event);
    // The view selects a pressed selected item again on release.
    if (FDeselected) {
        FDeselected = false;
        clearSelection();
    }
}

// A selection moved by the keyboard is reported as a click is.
void TJXCheckList::keyPressEvent(QKeyEvent* Event)
{
    // Keys that leave the selection alone are not reported. After a move to item 4, FLastClicked
    // is 4, so a first mouse click on that item already deselects it when ExtendedSelect is on.
    const int Before = ItemIndex();
    QListWidget::keyPressEvent(Event);
    if (ItemIndex() != Before)
        SelectionNotice();
}

// A second click on the selected item deselects it.
void TJXCheckList::SelectionNotice()
{
    int Selected = ItemIndex();
    // Clicking item 2 three times reports 2, -1 and 2: the second click finds 2 in FLastClicked
    // and clears it, so the third counts as a first click.
    if (FExtendedSelect && Selected >= 0 && Selected == FLastClicked) {
        clearSelection();
        FDeselected = true;
        Selected = -1;
    }
    FLastClicked = Selected;
    if (OnClick)
        OnClick(this, Selected);
}
