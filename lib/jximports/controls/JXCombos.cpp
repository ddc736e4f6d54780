/*
 * Implements the drop-down list window, the combo box that owns it, and the combo bound to a data
 * field. The list stores no items: it asks the combo for count and texts through callbacks, and a
 * released click comes back as Accept. Each of the two keeps its own index, and MoveIndex, the
 * search and Accept bring them together. Keys, clicks, pastes and field reloads mostly end in
 * SetItemIndex, which sets the index, then the text, then reports through IndexChange. Leaving the
 * combo runs ExitCheck, and the data-aware combo updates the record only after that check has
 * passed.
 */
#include "lib/jximports/controls/JXCombos.h"

#include "lib/jximports/controls/CommandGate.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/DBEditSupport.h"
#include "lib/jximports/controls/DataAware.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Exception.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

// ---- drop-down list -------------------------------------------------------------

TJXDropDownList::TJXDropDownList(QWidget* Owner)
    // A tool-tip window is never activated, on any platform.
    : QWidget(Owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    FScroll = new QScrollBar(Qt::Vertical, this);
    FScroll->setFocusPolicy(Qt::NoFocus);
    FScroll->hide();
    connect(FScroll, &QScrollBar::valueChanged, this, [this](int V) {
        FTopIndex = V;
        update();
    });
    ResetItemHeight();
}

// Resizes the window as well, so a caller that wants another height must set its geometry
// afterwards, as DropDown does.
void TJXDropDownList::SetDropDownCount(int Value)
{
    FDropDownCount = Value;
    ResetItemHeight();
}

// Items are as high as "Ög" in the list's font.
void TJXDropDownList::ResetItemHeight()
{
    // At least 1, because VisibleRows, ItemAtPos and DropDown divide by this height and paintEvent
    // advances by it.
    FItemHeight = std::max(1, QFontMetrics(font()).height());
    // The extra 2 pixels are the border above and below: 8 rows of 16 make 130. A negative count
    // leaves the border alone.
    resize(width(), FItemHeight * std::max(0, FDropDownCount) + 2);
}

void TJXDropDownList::SetColor(TColor Value)
{
    FColor = Value;
    update();
}

int TJXDropDownList::VisibleRows() const
{
    return std::max(0, (height() - 2) / FItemHeight);
}

QRect TJXDropDownList::ClientRect() const
{
    // One pixel of border comes off each side. isVisibleTo tells whether the bar would show with
    // the list, so the width is right even while the list itself is still hidden.
    QRect R = rect().adjusted(1, 1, -1, -1);
    if (FScroll->isVisibleTo(this))
        R.setRight(R.right() - FScroll->width());
    return R;
}

// The index is not checked: a row above the top index gets a position above the client area, and
// one past the last item still gets a rectangle.
QRect TJXDropDownList::ItemRect(int Index) const
{
    const QRect C = ClientRect();
    return QRect(C.left(), C.top() + (Index - FTopIndex) * FItemHeight, C.width(), FItemHeight);
}

int TJXDropDownList::ItemAtPos(int X, int Y, bool Exact) const
{
    const QRect C = ClientRect();
    const QPoint At(C.left() + X, C.top() + Y);
    if (!C.contains(At) && Exact)
        return -1;
    // X matters only for the Exact test; the row comes from Y alone. With 128 pixels of client
    // height, rows of 16 and top index 3, a Y of 200 becomes 126, which is row 7 and so item 10; a
    // Y of -5 becomes 1, which is item 3.
    Y = std::clamp(Y, 1, std::max(1, C.height() - 2));
    const int Index = FTopIndex + Y / FItemHeight;
    const int Count = GetItemCount();
    // An empty list ends here too and gives -1 either way, as Count - 1 is then -1.
    if (Index >= Count)
        return Exact ? -1 : Count - 1;
    return Index;
}

void TJXDropDownList::SetItemIndex(int Value)
{
    // Only the upper end is limited. In an empty list every index becomes at most -1, which means
    // no item is marked.
    Value = std::min(Value, GetItemCount() - 1);
    if (Value == FItemIndex)
        return;
    const int Old = FItemIndex;
    FItemIndex = Value;
    // The list scrolls by as many rows as the index moved: with 8 rows from top 0, going from item
    // 7 to 8 makes item 1 the top.
    if (Value >= 0 && (Value < FTopIndex || Value >= FTopIndex + FDropDownCount))
        SetTopIndex(FTopIndex + Value - Old);
    update();
}

void TJXDropDownList::SetTopIndex(int Value)
{
    // The last page stays full: 20 items in 8 rows allow a top index of 12 at most.
    FTopIndex = std::clamp(Value, 0, std::max(0, GetItemCount() - VisibleRows()));
    // The bar's valueChanged handler writes FTopIndex itself; blocked, it cannot answer this call.
    // setValue also limits the value to the bar's range, so UpdateScrollBar has to have set the
    // range for the current items first.
    const QSignalBlocker Quiet(FScroll);
    FScroll->setValue(FTopIndex);
    update();
}

void TJXDropDownList::UpdateScrollBar(bool ResetTop)
{
    const int Visible = std::max(1, VisibleRows());
    const int Count = GetItemCount();
    // Setting a smaller range can move the bar's value, and the handler would then change
    // FTopIndex even when ResetTop is false.
    const QSignalBlocker Quiet(FScroll);
    // Gives the range 0 to 0 when everything fits, and 0 to 12 for 20 items in 8 rows.
    FScroll->setRange(0, std::max(Count, Visible) - Visible);
    FScroll->setPageStep(Visible);
    FScroll->setSingleStep(1);
    FScroll->setVisible(Count > Visible);
    FScroll->setGeometry(width() - 1 - FScroll->sizeHint().width(), 1, FScroll->sizeHint().width(),
                         std::max(0, height() - 2));
    // ResetTop does not go back to the first item: it limits the present top index to what the
    // current items allow.
    if (ResetTop)
        SetTopIndex(FTopIndex);
    update();
}

int TJXDropDownList::GetItemCount() const
{
    int Count = 0;
    // Without a callback the list counts as empty. The cast is needed because the callback takes a
    // non-const sender.
    if (OnGetItemCount)
        OnGetItemCount(const_cast<TJXDropDownList*>(this), Count);
    return Count;
}

void TJXDropDownList::GetItem(int Index, QString& S) const
{
    S.clear();
    if (OnGetItem)
        OnGetItem(const_cast<TJXDropDownList*>(this), Index, S);
}

void TJXDropDownList::PaintItem(QPainter& P, const QRect& Rect, int Index, bool Selected)
{
    const QRect C = ClientRect();
    if (!C.contains(Rect.topLeft()) && !C.contains(Rect.bottomRight()))
        return;
    // The background is filled before the index is tested, so rows after the last item are painted
    // empty.
    P.fillRect(Rect, Selected ? palette().color(QPalette::Highlight) : ColorToQColor(FColor, palette()));
    if (Index < 0 || Index >= GetItemCount())
        return;
    QString S;
    GetItem(Index, S);
    P.setPen(palette().color(Selected ? QPalette::HighlightedText : QPalette::Text));
    P.setFont(font());
    P.drawText(Rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, S);
}

// Only whole items are painted.
void TJXDropDownList::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    P.setPen(ColorToQColor(clWindowFrame, palette()));
    P.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect C = ClientRect();
    P.fillRect(C, ColorToQColor(FColor, palette()));
    // Has no end at the item count: it stops at the first row that would reach below the client
    // area. With 128 pixels and rows of 16, the eighth row ends exactly on the last pixel and is
    // still painted, the ninth is not.
    for (int I = FTopIndex;; ++I) {
        const QRect R = ItemRect(I);
        if (R.bottom() > C.bottom())
            break;
        PaintItem(P, R, I, I == FItemIndex);
    }
}

void TJXDropDownList::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    FPressed = true;
    const QPoint At = Event->position().toPoint() - ClientRect().topLeft();
    // Moves only the list's own mark. The combo learns of the choice when the button is released,
    // so the user can still drag to another row.
    SetItemIndex(ItemAtPos(At.x(), At.y(), false));
}

void TJXDropDownList::mouseMoveEvent(QMouseEvent* Event)
{
    if (!(Event->buttons() & Qt::LeftButton))
        return;
    const QPoint At = Event->position().toPoint() - ClientRect().topLeft();
    // Not Exact, so X has no effect and the pointer may leave the list sideways; above or below it
    // the first or last row in view is marked.
    SetItemIndex(ItemAtPos(1, At.y(), false));
}

void TJXDropDownList::mouseReleaseEvent(QMouseEvent* Event)
{
    // A release counts only after a press inside the list, so a button already held when the list
    // appeared chooses nothing.
    if (Event->button() != Qt::LeftButton || !FPressed)
        return;
    FPressed = false;
    if (OnClick)
        AtControlEdge([&] { OnClick(this); });
}

void TJXDropDownList::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // The number of rows that fit follows from the height, so range, page step and place of the
    // bar are computed again; the top index stays.
    UpdateScrollBar(false);
}

void TJXDropDownList::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        ResetItemHeight();
}

// ---- combo box ------------------------------------------------------------------

TJXCustomComboBox::TJXCustomComboBox(QWidget* Parent) : TJXCustomButtonEdit(Parent)
{
    // textChanged comes for texts set by the program as well as typed ones, so OnChange is raised
    // for both.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

TJXCustomComboBox::~TJXCustomComboBox()
{
    OnChange = nullptr;
}

TJXDropDownList* TJXCustomComboBox::CreateListBox(QWidget* Owner)
{
    // Called at the first DropDown only; the window is then kept and reused. The combo is its
    // parent, so Qt deletes it with the combo.
    return new TJXDropDownList(Owner);
}

void TJXCustomComboBox::DestroyListBox()
{
    delete FList;
    // With the pointer cleared, the next DropDown creates a list and connects its callbacks anew.
    FList = nullptr;
}

void TJXCustomComboBox::GetItem(int Index, QString& S) const
{
    S = Index >= 0 && Index < FItems.size() ? FItems[Index] : QString();
}

bool TJXCustomComboBox::SetText(int Index)
{
    if (Index < 0 || Index >= ItemCount())
        return false;
    QString S;
    // The text comes through the virtual GetItem, so a descendant can show something other than
    // the raw line in FItems.
    GetItem(Index, S);
    setText(S);
    return true;
}

void TJXCustomComboBox::IndexChange()
{
    if (OnIndexChange)
        OnIndexChange(this);
}

void TJXCustomComboBox::DoButtonClick()
{
    TJXCustomButtonEdit::DoButtonClick();
    DropDown();
}

int TJXCustomComboBox::IndexOfText(const QString& S) const
{
    // Compares what GetItem gives, the same texts the edit and the list show. An empty S matches
    // only an item whose text is empty.
    for (int I = 0; I < ItemCount(); ++I) {
        QString Item;
        GetItem(I, Item);
        if (Item.compare(S, Qt::CaseInsensitive) == 0)
            return I;
    }
    return -1;
}

void TJXCustomComboBox::SetItems(const QStringList& Lines)
{
    FItems = Lines;
    // Stable, so texts that differ only in case keep their given order.
    if (FSorted)
        std::stable_sort(FItems.begin(), FItems.end(),
                         [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    ItemsChanged();
}

void TJXCustomComboBox::ItemsChanged()
{
    // The index is applied again for the new texts; it changes (and is
    // reported) only when the shorter list no longer holds it.
    SetItemIndex(FItemIndex);
}

void TJXCustomComboBox::SetSorted(bool Value)
{
    if (FSorted == Value)
        return;
    FSorted = Value;
    // Passes FItems to itself, which is harmless for a QStringList, to have it sorted and the
    // index applied again. Switching sorting off leaves the present order.
    if (Value)
        SetItems(FItems);
}

int TJXCustomComboBox::AddItem(const QString& S)
{
    int At = FItems.size();
    // The binary search relies on the order SetItems made: "Green" goes to position 1 between
    // "Blue" and "Red". The current index is not adjusted here; ExitCheck, the caller, sets it
    // afterwards.
    if (FSorted)
        At = int(std::lower_bound(FItems.begin(), FItems.end(), S,
                                  [](const QString& A, const QString& B) {
                                      return A.compare(B, Qt::CaseInsensitive) < 0;
                                  }) -
                 FItems.begin());
    FItems.insert(At, S);
    return At;
}

// While the list is open without DropDownChangeEvent the change waits for the close.
void TJXCustomComboBox::SetItemIndex(int Value)
{
    // Any negative value means no item and a value past the end means the last one: with 5 items 9
    // becomes 4. With no items the result is -1.
    const int NewIndex = Value < 0 ? -1 : std::min(Value, ItemCount() - 1);
    const bool Changed = NewIndex != FItemIndex;
    bool Report = false;
    if (Changed) {
        FItemIndex = NewIndex;
        Report = !FDroppedDown || FDropDownChangeEvent;
        if (!Report)
            FPendingChange = true;
    }
    // The text is set even when the index has not changed, so a typed text gives way to the item's
    // and new items show under an old index. A caller that wants to keep a text must set it again
    // afterwards.
    if (!SetText(FItemIndex))
        setText(QString());
    if (Changed && Report)
        IndexChange();
}

void TJXCustomComboBox::DropDown()
{
    if (FDroppedDown) {
        CloseUp();
        return;
    }
    // Set before OnDropDown, so an index set by the handler counts as a change made while the list
    // is open. Items the handler fills in are counted further down and set the list's height.
    FDroppedDown = true;
    FPendingChange = false;
    FSavedIndex = FItemIndex;
    if (OnDropDown)
        OnDropDown(this);
    if (!hasFocus()) {
        setFocus();
        selectAll();
    }
    if (!FList) {
        FList = CreateListBox(this);
        FList->OnGetItemCount = [this](QObject*, int& Count) { Count = ItemCount(); };
        FList->OnGetItem = [this](QObject*, int Index, QString& S) { GetItem(Index, S); };
        FList->OnClick = [this](QObject*) { Accept(); };
    }
    // The list is a window of its own and inherits nothing: it takes the
    // combo's colours and font as set explicitly.
    QPalette Colours = palette();
    Colours.setResolveMask(QPalette::ResolveMask(~0ull));
    QFont ListFont = font();
    ListFont.setResolveMask(QFont::AllPropertiesResolved);
    FList->SetColor(clWindow);
    FList->setPalette(Colours);
    FList->setFont(ListFont);
    FList->SetDropDownCount(FDropDownCount);

    const int H = FList->ItemHeight(), Count = ItemCount();
    // With rows of 16 and a count of 8, 3 items need 50 pixels and 20 items need 130. A negative
    // count asks for all items, 0 for a single row.
    int Height = Count < FDropDownCount || FDropDownCount < 0 ? Count * H + 2
                 : FDropDownCount == 0                        ? H + 2
                                                              : FDropDownCount * H + 2;
    QScreen* Screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    const QRect Avail = Screen->availableGeometry();
    const QPoint Below = mapToGlobal(QPoint(0, height()));
    const int ComboTop = mapToGlobal(QPoint(0, 0)).y();
    int Top = Below.y();
    // Less than one whole item below: the list opens above the combo.
    if ((Avail.bottom() + 1 - Top - 2) / H < 1 && Count > 0) {
        // Rows are taken off until the list fits, but one always stays. With 60 pixels free above
        // and rows of 16, a height of 130 shrinks to 50, which is 3 rows. The branch below does
        // the same against the lower screen edge.
        Top = ComboTop - Height;
        while (Top < Avail.top() && Height - H >= H + 2) {
            Height -= H;
            Top = ComboTop - Height;
        }
    } else {
        while (Top + Height > Avail.bottom() + 1 && Height - H >= H + 2)
            Height -= H;
    }
    FList->setGeometry(Below.x(), Top, width(), Height);
    // Needed even when the size is unchanged, as the number of items may differ from the last
    // opening. It comes before SetTopIndex because the bar limits its value to this range.
    FList->UpdateScrollBar(false);
    FList->SetTopIndex(FItemIndex);
    // Going through -1 keeps the next call from returning early when the list still holds the same
    // index from its last opening.
    FList->SetItemIndex(-1);
    FList->SetItemIndex(FItemIndex);
    FList->show();
    FList->raise();
}

void TJXCustomComboBox::CloseUp()
{
    if (!FDroppedDown)
        return;
    // Cleared first: an index restored below is then reported at once instead of waiting, and a
    // nested CloseUp returns immediately.
    FDroppedDown = false;
    if (FList)
        FList->hide();
    AtControlEdge([&] {
        try {
            QString Item;
            GetItem(FItemIndex, Item);
            // What the user chose or typed while the list was open is his:
            // only Esc, the cancel itself, takes it back. Enter and leaving
            // keep the item chosen by a search or the arrow keys, and a text
            // typed over the item for the new-item check.
            if (FAllowCancel && FCancelling && (FItemIndex != FSavedIndex || text() != Item))
                SetItemIndex(FSavedIndex);
            else if (FPendingChange)
                IndexChange();
        } catch (const std::exception&) {
            // A refused restore leaves what the list showed; closing goes on.
        }
    });
    FPendingChange = false;
    if (OnCloseUp)
        OnCloseUp(this);
}

void TJXCustomComboBox::Accept()
{
    // CloseUp reports a change made by the search or the arrow keys. A mouse click has moved only
    // the list's mark, so the indexes still differ afterwards, and the list's is then taken over
    // and reported directly because the list is closed.
    FSavedIndex = FItemIndex;
    setFocus();
    CloseUp();
    if (FList && FList->ItemIndex() != FItemIndex)
        SetItemIndex(FList->ItemIndex());
    selectAll();
}

void TJXCustomComboBox::MoveIndex(int To)
{
    // Moving both indexes together leaves Accept nothing to take over from the list.
    if (FDroppedDown && FList)
        FList->SetItemIndex(To);
    SetItemIndex(To);
    selectAll();
}

void TJXCustomComboBox::keyPressEvent(QKeyEvent* Event)
{
    const int Key = Event->key();
    const bool Alt = Event->modifiers() & Qt::AltModifier;
    const bool IsEnter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    if (FDroppedDown && IsEnter) {
        Accept();
        return;
    }
    if (FDroppedDown && Key == Qt::Key_Escape) {
        // Marks only this one closing as a cancel; the flag falls back when the block is left,
        // even by an exception.
        const QScopedValueRollback Cancel(FCancelling, true);
        CloseUp();
        return;
    }
    if (FDroppedDown && FList && (Key == Qt::Key_PageUp || Key == Qt::Key_PageDown)) {
        // A list 130 pixels high with rows of 16 pages by 8: item 3 goes to 11, or to the last
        // item if there are fewer. From no item, -1, Page Down goes to item 7.
        const int Page = FList->height() / FList->ItemHeight();
        const int From = FList->ItemIndex();
        const int To = std::clamp(From + (Key == Qt::Key_PageUp ? -Page : Page), 0, std::max(0, ItemCount() - 1));
        if (ItemCount() > 0 && To != From)
            MoveIndex(To);
        return;
    }
    if (!Alt && (Key == Qt::Key_Up || Key == Qt::Key_Down)) {
        // A read-only combo shows its item; the arrows do not change it.
        if (isReadOnly())
            return;
        // At either end the key is swallowed without effect. With no item chosen, Down takes the
        // first one and Up does nothing.
        const int To = FItemIndex + (Key == Qt::Key_Up ? -1 : 1);
        if (To >= 0 && To < ItemCount())
            MoveIndex(To);
        return;
    }
    if (FAutoSearch && Key == Qt::Key_Delete && Event->modifiers() == Qt::NoModifier) {
        // Delete produces no character, so 255 stands for it in KeyPress and KeyPressSearch.
        QChar Del(255);
        KeyPress(Del);
        return;
    }
    if (Event->matches(QKeySequence::Paste)) {
        if (!isReadOnly())
            Paste();
        return;
    }
    // Stays null for keys that are neither text, Backspace nor Esc; those skip the search and go
    // to the base class.
    QChar Ch;
    if (Key == Qt::Key_Backspace)
        Ch = QChar(8);
    else if (Key == Qt::Key_Escape)
        Ch = QChar(27);
    else if (Event->text().size() == 1 && Event->text()[0].isPrint() &&
             !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        Ch = Event->text()[0];
    if (!Ch.isNull() && KeyPress(Ch))
        return;
    // Esc of a closed list goes on to the dialog.
    TJXCustomButtonEdit::keyPressEvent(Event);
}

bool TJXCustomComboBox::KeyPress(QChar& Key)
{
    const ushort K = Key.unicode();
    // Typing and Backspace open the list; Esc and Delete do not. This happens before the search,
    // so the list is there to follow the item found.
    if (FAutoDropDown && K != 0 && K != 27 && K != 255 && !FDroppedDown)
        DropDown();
    if (K == 27)
        Key = QChar();
    if (!FAutoSearch || Key.isNull())
        return false;
    KeyPressSearch(Key);
    return true;
}

void TJXCustomComboBox::KeyPressSearch(QChar Key)
{
    const ushort K = Key.unicode();
    const bool Back = K == 8, Del = K == 255;
    // A selection is taken as the completed tail, so its start is where typing goes on. With items
    // "Blue" and "Brown", typing b shows "Blue" with "lue" selected; typing r then replaces that
    // tail, searches for "Br" and shows "Brown" with "own" selected.
    const int Caret = hasSelectedText() ? selectionStart() : cursorPosition();
    const int SelLength = int(selectedText().size());
    QString Typed = text();
    // Backspace over a completion gives one more character back to it.
    if (Back && SelLength > 0) {
        const int Start = std::max(0, Caret - 1);
        // The text stays and only the selection grows: in "Brown" with "own" selected it becomes
        // "rown". The negative length selects backwards from the end, which leaves the caret at
        // the left where the next character belongs.
        setSelection(int(Typed.size()), Start - int(Typed.size()));
        return;
    }
    int NewCaret = Caret;
    if (Back) {
        if (Caret > 0)
            Typed.remove(Caret - 1, 1);
        NewCaret = std::max(0, Caret - 1);
    } else if (Del) {
        if (SelLength > 0)
            Typed.remove(Caret, SelLength);
        else if (Caret < Typed.size())
            Typed.remove(Caret, 1);
        else
            return;
    } else {
        Typed.replace(Caret, SelLength, Key);
        NewCaret = Caret + 1;
    }

    int Found = -1;
    QString S = Typed;
    // Starts at the current item and wraps around, so an item that still matches is kept in
    // preference to an earlier one.
    const int From = std::max(FItemIndex, 0);
    while (!S.isEmpty()) {
        const QString Upper = S.toUpper();
        for (int N = 0; N < ItemCount() && Found < 0; ++N) {
            const int I = (From + N) % ItemCount();
            QString Item;
            GetItem(I, Item);
            if (Item.toUpper().startsWith(Upper))
                Found = I;
        }
        if (Found >= 0 || Back || Del || FAllowNewItems)
            break;
        // When new items are not allowed, the text is shortened until some item begins with it:
        // "Brx" is tried again as "Br". Deletions and combos open to new items search only once.
        S.chop(1);
    }

    if (Found < 0) {
        if (FDroppedDown && FList)
            FList->SetItemIndex(-1);
        // Set directly, because SetItemIndex(-1) would empty the edit and report a change while
        // the user is still typing.
        FItemIndex = -1;
        setText(Typed);
        if (FAllowNewItems) {
            setCursorPosition(NewCaret);
        } else {
            MessageBeep(TBeepKind::Plain);
            selectAll();
        }
        return;
    }
    if (FDroppedDown && FList)
        FList->SetItemIndex(Found);
    SetItemIndex(Found);
    QString Item;
    GetItem(Found, Item);
    int At = Caret;
    // The item matches only the shortened text, so the typed character was refused: the edit shows
    // the item again and the caret stays where it was.
    if (!Item.toUpper().startsWith(Typed.toUpper())) {
        MessageBeep(TBeepKind::Plain);
    } else if (Del || Back) {
        // SetItemIndex has just put the whole item into the edit; the shortened text goes back in,
        // or nothing could ever be deleted.
        setText(Typed);
        At = NewCaret;
    } else {
        At = Caret + 1;
    }
    setSelection(int(text().size()), At - int(text().size()));
}

void TJXCustomComboBox::Paste()
{
    InsertPasted(QApplication::clipboard()->text());
}

void TJXCustomComboBox::InsertPasted(const QString& Text)
{
    if (isReadOnly())
        return;
    PasteText(Text);
    if (FAutoDropDown && !FDroppedDown)
        DropDown();
    if (!FAutoSearch)
        return;
    // A pasted text is matched as a whole, without completion. The index is set directly so that
    // the text stays as pasted, whether an item matches or not.
    const int I = IndexOfText(text());
    FItemIndex = I;
    if (I < 0 && !FAllowNewItems) {
        MessageBeep(TBeepKind::Plain);
        selectAll();
    }
}

bool TJXCustomComboBox::ExitCheck()
{
    // Closing first lets a waiting index change be reported before the text is judged.
    CloseUp();
    const QString New = text();
    const int I = IndexOfText(New);
    if (I >= 0) {
        // Also gives the text the item's spelling: a typed "red" becomes "Red".
        SetItemIndex(I);
        return true;
    }
    if (New.isEmpty() && FAllowEmpty) {
        SetItemIndex(-1);
        return true;
    }
    bool Accepted = FAllowNewItems;
    if (OnNewItem) {
        // The handler sees no item chosen and the new text in the edit, which has to be set again
        // because SetItemIndex(-1) empties it. Accepted starts as AllowNewItems and the handler
        // may turn it either way.
        SetItemIndex(-1);
        setText(New);
        OnNewItem(this, New, Accepted);
    } else if (!Accepted) {
        MessageBeep(TBeepKind::Plain);
    }
    if (!Accepted) {
        setText(New);
        return false;
    }
    const int At = AddItem(New);
    // -2 equals no index SetItemIndex can produce, so the new item counts as a change and is
    // reported even if it landed on the old index.
    FItemIndex = -2;
    SetItemIndex(At);
    return true;
}

void TJXCustomComboBox::focusOutEvent(QFocusEvent* Event)
{
    // Only a move to another control is a leaving; a window losing the
    // activation keeps the control as it is.
    if (Event->reason() == Qt::ActiveWindowFocusReason || Event->reason() == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(Event);
        return;
    }
    bool Left = true;
    // ExitCheck may change text and index, so the base class handles the loss of focus only after
    // it has passed.
    AtControlEdge([&] { Left = ExitCheck(); });
    if (!Left) {
        setFocus();
        selectAll();
        KeepFocusAgainstPress(*this, *Event);
        return;
    }
    TJXCustomButtonEdit::focusOutEvent(Event);
}

// ---- data-aware combo box -------------------------------------------------------

TJXCustomDBComboBox::TJXCustomDBComboBox(QWidget* Parent) : TJXCustomComboBox(Parent)
{
    TagDataAware(this, [this] { return DataSource(); });
    // The designer names a control after creating it.
    connect(this, &QObject::objectNameChanged, this, [this] {
        if (FDesigning)
            DataChange();
    });
    FDataLink.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
    FDataLink.OnActiveChange = [this](TFieldDataLink&) { DataChange(); };
    FDataLink.OnEditingChange = [this](TFieldDataLink&) { setReadOnly(!FDataLink.Editing() && !FDataLink.CanModify()); };
    FDataLink.OnUpdateData = [this](TFieldDataLink&) { UpdateData(); };
    // A command takes the text shown (a typed one, an item chosen) into the
    // record first, by the checks of leaving: a text the items refuse stops it.
    SetHandIn(*this, {[this] { return FChanged && FDataLink.Editing(); },
                      [this] {
                          if (!ExitCheck()) {
                              setFocus();
                              selectAll();
                              throw EAbort();
                          }
                          HandIn(FDataLink, *this);
                          // Reached only when handing in did not throw; otherwise the text still
                          // counts as changed.
                          FChanged = false;
                      }});
}

TJXCustomDBComboBox::~TJXCustomDBComboBox()
{
    // FDataLink is destroyed after this body, when the combo is already partly gone, so its
    // callbacks must not reach the combo any more.
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnActiveChange = nullptr;
    FDataLink.OnEditingChange = nullptr;
    FDataLink.OnUpdateData = nullptr;
}

void TJXCustomDBComboBox::SetDataSource(TDataSource* Value)
{
    FDataLink.SetDataSource(Value);
    DataChange();
}

void TJXCustomDBComboBox::SetDataField(const QString& Value)
{
    // Comes before the name changes, while the link still refers to the old field.
    DropFieldMaxLength(*this, FDataLink);
    FDataLink.SetFieldName(Value);
    DataChange();
}

// A data change while the list is open would pull the choice from under the user.
void TJXCustomDBComboBox::SetDesigning(bool Value)
{
    FDesigning = Value;
    DataChange();
}

void TJXCustomDBComboBox::DataChange()
{
    // FSettingIndex stops a reload that arrives while the index is being set; it also keeps
    // IndexChange quiet during the work below.
    if (DroppedDown() || FSettingIndex)
        return;
    const TField* F = Field();
    FSettingIndex = true;
    if (!F) {
        FAlignment = taLeftJustify;
        setInputMask(QString());
        setText(FDesigning ? objectName() : QString());
        FSettingIndex = false;
        return;
    }
    if (F->Alignment != FAlignment) {
        clear();
        FAlignment = F->Alignment;
        setAlignment(FAlignment == taRightJustify ? Qt::AlignRight
                     : FAlignment == taCenter     ? Qt::AlignHCenter
                                                  : Qt::AlignLeft);
    }
    // Goes in before the text, because QLineEdit fits its text to the mask in force.
    setInputMask(InputMaskOf(F->EditMask));
    TakeFieldMaxLength(*this, *F);
    const QString FieldText = F->Text();
    // The index follows the field without an event: the field already says it.
    if (FDataLink.CanModify()) {
        SetItemIndex(IndexOfText(FieldText));
        // SetItemIndex empties the edit when no item matches and otherwise shows the item's
        // spelling; the field's own text wins in both cases.
        if (text() != FieldText)
            setText(FieldText);
    } else {
        SetItemIndex(-1);
        setText(FieldText);
        if (FDataLink.Editing())
            setModified(true);
    }
    FSettingIndex = false;
}

void TJXCustomDBComboBox::IndexChange()
{
    if (FSettingIndex)
        return;
    // Entering edit mode reloads the record into the links; that reload must
    // not take back the item just chosen.
    FSettingIndex = true;
    const bool Editing = FDataLink.Edit();
    FSettingIndex = false;
    if (Editing) {
        FDataLink.Modified();
        FChanged = true;
    }
    // OnIndexChange is raised whether or not the data set went into edit mode.
    TJXCustomComboBox::IndexChange();
}

// The items are the program's, not a choice of the user: the text shown (the
// field's, or an item the user chose and that is not yet in the record)
// stays and finds its index in the new items, and the record is neither put
// into edit nor marked changed by a list that no longer holds the index.
void TJXCustomDBComboBox::ItemsChanged()
{
    if (!Field()) {
        TJXCustomComboBox::ItemsChanged();
        return;
    }
    const QString Shown = text();
    {
        const QScopedValueRollback Stille(FSettingIndex, true);
        // Guarded, so a changed index neither starts an edit nor raises OnIndexChange.
        SetItemIndex(FDataLink.CanModify() ? IndexOfText(Shown) : -1);
    }
    if (text() != Shown)
        setText(Shown);
}

void TJXCustomDBComboBox::UpdateData()
{
    TField* F = Field();
    if (!F)
        return;
    PostEditText(*this, *F);
}

void TJXCustomDBComboBox::Reset()
{
    FDataLink.Reset();
    selectAll();
}

void TJXCustomDBComboBox::keyPressEvent(QKeyEvent* Event)
{
    const int K = Event->key();
    // Esc closes an open list; otherwise it goes to the form, which asks
    // what becomes of the typing when it closes.
    if (K == Qt::Key_Escape && !DroppedDown()) {
        Event->ignore();
        return;
    }
    TDBEditKey Kind = ClassifyDBEditKey(*Event, Field());
    // Up and Down choose another item: a change like a typed key, which a
    // read-only combo or a data set that refuses edit mode does not take.
    if (!(Event->modifiers() & Qt::AltModifier) && (K == Qt::Key_Up || K == Qt::Key_Down)) {
        const int To = ItemIndex() + (K == Qt::Key_Up ? -1 : 1);
        // At the ends of the list an arrow moves nothing and is not made a change here.
        if (To >= 0 && To < ItemCount())
            Kind = TDBEditKey::Changes;
    }
    if (Kind == TDBEditKey::Refused) {
        MessageBeep(TBeepKind::Warning);
        return;
    }
    if (Kind == TDBEditKey::Changes) {
        // Edit mode has to come before the key is handled, since entering it reloads the record;
        // if it is refused, the key is dropped.
        if (!FDataLink.Edit())
            return;
        FDataLink.Modified();
        FChanged = true;
    }
    TJXCustomComboBox::keyPressEvent(Event);
}

void TJXCustomDBComboBox::InsertPasted(const QString& Text)
{
    // As with a typed key, edit mode comes first, so its reload cannot overwrite the pasted text.
    if (!FDataLink.Edit())
        return;
    FDataLink.Modified();
    FChanged = true;
    TJXCustomComboBox::InsertPasted(Text);
}

void TJXCustomDBComboBox::focusInEvent(QFocusEvent* Event)
{
    // Only a real entry reloads the field. FFocused stays set when the window loses activation or
    // leaving is refused, so coming back keeps what was typed.
    if (!FFocused) {
        FFocused = true;
        FDataLink.Reset();
    }
    TJXCustomComboBox::focusInEvent(Event);
}

void TJXCustomDBComboBox::focusOutEvent(QFocusEvent* Event)
{
    if (Event->reason() == Qt::ActiveWindowFocusReason || Event->reason() == Qt::PopupFocusReason) {
        TJXCustomComboBox::focusOutEvent(Event);
        return;
    }
    // The items' check first: a text they refuse never reaches the field,
    // and the combo keeps it as typed and not yet handed in.
    bool Failed = false;
    AtControlEdge([&] { Failed = !ExitCheck(); });
    if (!Failed)
        AtControlEdge([&] {
            try {
                FDataLink.UpdateRecord();
            } catch (...) {
                // Noted before the exception goes on to AtControlEdge, so the focus is taken back
                // below.
                Failed = true;
                throw;
            }
        });
    if (Failed) {
        setFocus();
        selectAll();
        KeepFocusAgainstPress(*this, *Event);
        return;
    }
    FFocused = false;
    FChanged = false;
    // Skips the combo's own focusOutEvent, which would run ExitCheck a second time.
    TJXCustomButtonEdit::focusOutEvent(Event);
}
