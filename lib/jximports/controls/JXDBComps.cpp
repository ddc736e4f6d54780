/*
 * Selecting a row here means moving the data set's cursor: keys, clicks and scroll bars ask the
 * data set to move and do not mark a row themselves. The link then refits its record window to the
 * cursor and calls the list's RecordChanged, which notes the row and text, fires the event and
 * schedules a repaint. Painting reads the window's texts, measures how far they overflow, and
 * after that sets the scroll bars from the result. Since that can change the height needed,
 * paintEvent queues ApplyRowCount, which also keeps the link's buffer count equal to the row
 * count.
 */
#include "lib/jximports/controls/JXDBComps.h"

#include "lib/jximports/controls/CaptionFit.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/JXDBCompsDraw.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <map>

using namespace JXDBCompsDraw;

namespace {

bool IsStringField(const TField& F)
{
    // The incremental search in KeyPress runs on fields of this type alone; with another type
    // typed characters are ignored.
    return F.DataType() == ftString;
}

}  // namespace

// ---- the link ------------------------------------------------------------------------

void TJXDataLink::SetBufferCount(int Value)
{
    if (Buffers == Value)
        return;
    // At least one buffer is kept, because SyncWindow with none would place Top past the current
    // record.
    Buffers = std::max(1, Value);
    SyncWindow();
}

void TJXDataLink::SyncWindow()
{
    TDataSet* D = Active() ? DataSet() : nullptr;
    if (!D) {
        Top = Active_ = Count = 0;
        return;
    }
    // A record being inserted is not in RecordCount yet but takes a row of its own, so 5 stored
    // records give a Total of 6.
    const bool Inserting = D->State() == dsInsert;
    const int Total = D->RecordCount() + (Inserting ? 1 : 0);
    int Current = D->VisiblePosition();
    if (Inserting)
        Current = std::clamp(Current, 0, Total - 1);
    // Without a visible current record the window falls back to the first rows and reports row 0
    // as active.
    if (Current < 0) {
        Top = Active_ = 0;
        Count = std::min(Buffers, Total);
        return;
    }
    // The window moves by the least amount that brings Current inside. With 8 buffers and Top 0,
    // Current 10 gives Top 3 and active row 7; going back to Current 5 then leaves Top at 3 and
    // makes row 2 active.
    if (Current < Top)
        Top = Current;
    else if (Current >= Top + Buffers)
        Top = Current - Buffers + 1;
    // After records have gone, Top is pulled back to keep the window full: Top 15 with 8 buffers
    // and a Total of 20 becomes 12. With a Total of 5 the difference is negative, 0 wins, and
    // Count below becomes 5.
    Top = std::max(0, std::min(Top, Total - Buffers));
    Active_ = Current - Top;
    Count = std::min(Buffers, Total - Top);
}

void TJXDataLink::ActiveChanged()
{
    TFieldDataLink::ActiveChanged();
    // The window has to be current before the list is told, since the list's RecordChanged reads
    // ActiveRecord from it.
    SyncWindow();
    if (Owner)
        Owner->RecordChanged();
}

void TJXDataLink::RecordChanged(const TField* Field)
{
    TFieldDataLink::RecordChanged(Field);
    SyncWindow();
    if (Owner)
        Owner->RecordChanged();
}

void TJXDataLink::UpdateData()
{
    TFieldDataLink::UpdateData();
    if (Owner)
        Owner->ResetHorizontal();
}

// ---- the list ------------------------------------------------------------------------

TJXDBListBoxEx::TJXDBListBoxEx(QWidget* Parent) : TJXDBListBoxEx(Parent, false) {}

TJXDBListBoxEx::TJXDBListBoxEx(QWidget* Parent, bool Popup)
    : QWidget(Parent), FPopup(Popup), FVBar(new QScrollBar(Qt::Vertical, this)),
      FHBar(new QScrollBar(Qt::Horizontal, this))
{
    Init();
}

void TJXDBListBoxEx::Init()
{
    // The pop-up refuses the focus, so a click in it leaves the focus where it was.
    setFocusPolicy(FPopup ? Qt::NoFocus : Qt::StrongFocus);
    // Qt does not clear the background with this attribute set, so paintEvent has to fill the
    // client area and the corner between the bars itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (QScrollBar* Bar : {FVBar, FHBar}) {
        Bar->hide();
        Bar->setFocusPolicy(Qt::NoFocus);
    }
    // actionTriggered reports what the user did, while the slider position is already the new one
    // and the value still the old. The bars thus serve as input; their values are set from the
    // cursor in UpdateScrollBars.
    connect(FVBar, &QAbstractSlider::actionTriggered, this, [this](int Action) {
        AtControlEdge([&] { VScroll(static_cast<QAbstractSlider::SliderAction>(Action), FVBar->sliderPosition()); });
    });
    connect(FHBar, &QAbstractSlider::actionTriggered, this, [this](int Action) {
        AtControlEdge([&] { HScroll(static_cast<QAbstractSlider::SliderAction>(Action), FHBar->sliderPosition()); });
    });
    FLink.SetBufferCount(FRowCount);
    resize(150, 108);
}

TJXDBListBoxEx::~TJXDBListBoxEx()
{
    // The link is detached while the list is still whole, because a callback from it would use
    // members such as FLastText that are destroyed before FLink.
    FLink.SetDataSource(nullptr);
}

void TJXDBListBoxEx::SetDataSource(TDataSource* Value)
{
    FLink.SetDataSource(Value);
    FLink.SyncWindow();
    update();
}

void TJXDBListBoxEx::SetDataField(const QString& Value)
{
    FLink.SetFieldName(Value);
    update();
}

void TJXDBListBoxEx::SetBorderStyle(TJXDBBorderStyle Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    ApplyRowCount();
    PlaceBars();
    update();
}

void TJXDBListBoxEx::SetCtl3D(bool Value)
{
    if (FCtl3D == Value)
        return;
    FCtl3D = Value;
    ApplyRowCount();
    PlaceBars();
    update();
}

void TJXDBListBoxEx::SetEnabled(bool Value)
{
    setEnabled(Value);
    update();
}

void TJXDBListBoxEx::SetRowCount(int Value)
{
    Value = std::clamp(Value, 1, 60);
    if (FRowCount == Value)
        return;
    FRowCount = Value;
    ApplyRowCount();
    update();
}

void TJXDBListBoxEx::SetScrollBarHorizontal(TScrollBarTypes Value)
{
    if (FSBHorizontal == Value)
        return;
    FSBHorizontal = Value;
    if (Value == sbNone)
        FHBar->hide();
    // A horizontal bar adds to the list's height, so the height is worked out again here. A
    // vertical bar takes its room from the rows' width, so its setter places the bars and leaves
    // the height alone.
    ApplyRowCount();
    update();
}

void TJXDBListBoxEx::SetScrollBarVertikal(TScrollBarTypes Value)
{
    if (FSBVertikal == Value)
        return;
    FSBVertikal = Value;
    if (Value == sbNone)
        FVBar->hide();
    PlaceBars();
    update();
}

void TJXDBListBoxEx::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    update();
}

void TJXDBListBoxEx::SetFontColor(TColor Value)
{
    if (FFontColor == Value)
        return;
    FFontColor = Value;
    update();
}

int TJXDBListBoxEx::BorderSize() const
{
    if (FBorderStyle == TJXDBBorderStyle::bsNone)
        return 0;
    // This is the sum of two opposite edges; ClientRect and PlaceBars halve it to get the inset on
    // one side, 2 pixels for the 3-D border.
    return FCtl3D ? 4 : 2;
}

int TJXDBListBoxEx::RowHeight() const
{
    return std::max(1, TextLineHeight(fontMetrics()));
}

QRect TJXDBListBoxEx::ClientRect() const
{
    const int Edge = BorderSize() / 2;
    // isVisibleTo tells whether a bar would show once the list does, so the layout is also right
    // while the list itself is hidden.
    const int Right = FVBar->isVisibleTo(this) ? ScrollBarExtent(*this) : 0;
    const int Bottom = FHBar->isVisibleTo(this) ? ScrollBarExtent(*this) : 0;
    return QRect(Edge, Edge, std::max(0, width() - 2 * Edge - Right), std::max(0, height() - 2 * Edge - Bottom));
}

void TJXDBListBoxEx::PlaceBars()
{
    const int Edge = BorderSize() / 2;
    const int Extent = ScrollBarExtent(*this);
    const bool V = FVBar->isVisibleTo(this), H = FHBar->isVisibleTo(this);
    // Where both bars show, each gives up one bar extent at its end. The square left between them
    // is filled by paintEvent.
    FVBar->setGeometry(width() - Edge - Extent, Edge, Extent, height() - 2 * Edge - (H ? Extent : 0));
    FHBar->setGeometry(Edge, height() - Edge - Extent, width() - 2 * Edge - (V ? Extent : 0), Extent);
}

void TJXDBListBoxEx::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    PlaceBars();
}

void TJXDBListBoxEx::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    ApplyRowCount();
}

// The link's window follows RowCount; the height takes RowCount rows, the
// border and a horizontal bar that shows.
void TJXDBListBoxEx::ApplyRowCount()
{
    FLink.SetBufferCount(FRowCount);
    // A hidden list keeps its height until showEvent calls this again; the pop-up is sized even
    // while hidden.
    if (!isVisible() && !FPopup)
        return;
    const bool HBar = FSBHorizontal == sbAlways || (FSBHorizontal == sbNecessary && FOverflow);
    // For example, 8 rows of 13 pixels with the 3-D border and no bar make 8 * 13 + 4 = 108
    // pixels.
    const int H = FRowCount * RowHeight() + BorderSize() + (HBar ? ScrollBarExtent(*this) : 0);
    if (height() != H)
        resize(width(), H);
}

bool TJXDBListBoxEx::Ready() const
{
    return FLink.Active() && !FLink.FieldName().isEmpty() && FLink.Field();
}

TDataSet* TJXDBListBoxEx::Set() const
{
    return FLink.Active() ? FLink.DataSet() : nullptr;
}

int TJXDBListBoxEx::RecNo() const
{
    return Set() ? Set()->RecNo() : 0;
}

void TJXDBListBoxEx::MoveBy(int Distance)
{
    // A distance of 0 does not reach the data set, so selecting the row that is already current
    // starts no cursor move.
    if (Set() && Distance != 0)
        Set()->MoveBy(Distance);
}

void TJXDBListBoxEx::RecordChanged()
{
    update();
    TField* F = Ready() ? FLink.Field() : nullptr;
    if (DataSource() && F) {
        FLastIndex = FLink.ActiveRecord();
        FLastText = F->DisplayText();
        // FFireEvents is off during the first of the two moves that LineUp and LineDown make, so
        // the handler does not see the record passed on the way. The index and text above are
        // still updated then.
        if (FFireEvents && OnRecordChanged)
            OnRecordChanged(this, Set()->RecNo());
    } else {
        FLastIndex = 0;
        FLastText.clear();
    }
}

void TJXDBListBoxEx::ResetHorizontal()
{
    FHOffset = 0;
    update();
}

void TJXDBListBoxEx::SetRecord(int Index)
{
    MoveBy(Index - FLink.ActiveRecord());
}

// ---- painting ------------------------------------------------------------------------

// The window's display texts, read beside the cursor; the current row of an
// edit or insert shows the record being edited.
QStringList TJXDBListBoxEx::WindowTexts()
{
    TDataSet& D = *Set();
    TField& F = *FLink.Field();
    const int Top = FLink.WindowTop(), Count = FLink.RecordCount(), Active = FLink.ActiveRecord();
    QStringList Texts;
    for (int I = 0; I < Count; ++I)
        Texts << QString();
    // The row being edited or inserted is left out of the map and read straight from the field, as
    // its stored text is either outdated or does not exist.
    const bool Live = D.State() == dsEdit || D.State() == dsInsert;
    const bool Inserting = D.State() == dsInsert;
    std::map<int, int> RowOfStored;  // stored position -> window row
    for (int I = 0; I < Count; ++I) {
        if (Live && I == Active)
            continue;
        // Rows below an inserted one lie one stored position higher up than their place suggests.
        // With Top 5 and the insert on row 2, rows 0 and 1 map to positions 5 and 6, and row 3
        // maps to 5 + 3 - 1 = 7.
        RowOfStored[Top + I - (Inserting && I > Active ? 1 : 0)] = I;
    }
    if (Live && Active < Count)
        Texts[Active] = F.DisplayText();
    if (RowOfStored.empty())
        return Texts;
    // The map is ordered by position, so its ends bound a single VisitRows call. During an edit
    // that range can include the edited record itself; the lookup finds no row for it and the live
    // text stays.
    const int First = RowOfStored.begin()->first;
    const int Last = RowOfStored.rbegin()->first;
    D.VisitRows(First, Last - First + 1, [&](int Position) {
        auto It = RowOfStored.find(Position);
        if (It != RowOfStored.end())
            Texts[It->second] = F.DisplayText();
    });
    return Texts;
}

void TJXDBListBoxEx::PaintBorder(QPainter& P) const
{
    if (FBorderStyle == TJXDBBorderStyle::bsSingle)
        PaintSingleBorder(P, rect(), FCtl3D, palette());
}

void TJXDBListBoxEx::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    PaintBorder(P);
    const QRect Client = ClientRect();
    P.fillRect(Client, ColorToQColor(FColor, palette()));
    if (FVBar->isVisible() && FHBar->isVisible())
        P.fillRect(QRect(FVBar->x(), FHBar->y(), FVBar->width(), FHBar->height()), palette().color(QPalette::Button));
    AtControlEdge([&] {
        if (Ready()) {
            P.save();
            P.translate(Client.topLeft());
            P.setClipRect(QRect(QPoint(0, 0), Client.size()));
            PaintRows(P);
            P.restore();
        }
        // This has to follow PaintRows, which works out FOverflow and FHMax afresh.
        UpdateScrollBars();
    });
    const bool HBar = FSBHorizontal == sbAlways || (FSBHorizontal == sbNecessary && FOverflow);
    const int Wanted = FRowCount * RowHeight() + BorderSize() + (HBar ? ScrollBarExtent(*this) : 0);
    // Whether a necessary horizontal bar is needed is known only after the texts were measured, so
    // the height may be wrong at this point. Resizing is queued to run after the paint event
    // instead of inside it, and Qt drops the call if the list is destroyed first.
    if (FLink.BufferCount() != FRowCount || ((isVisible() || FPopup) && height() != Wanted))
        QMetaObject::invokeMethod(this, [this] { ApplyRowCount(); }, Qt::QueuedConnection);
}

void TJXDBListBoxEx::PaintRows(QPainter& P)
{
    // The cursor may have moved since the last notification, and WindowTexts relies on a current
    // window.
    FLink.SyncWindow();
    FOverflow = false;
    FHMax = 0;
    const int H = RowHeight();
    const int W = ClientRect().width();
    const TField& F = *FLink.Field();
    const QStringList Texts = WindowTexts();
    const QPalette& Pal = palette();
    const QFontMetrics FM = fontMetrics();
    P.setFont(font());
    for (int I = 0; I < FRowCount; ++I) {
        const QRect Row(0, I * H, W, H);
        QColor Ink = isEnabled() ? ColorToQColor(FFontColor, Pal) : DisabledText;
        QColor Brush = ColorToQColor(FColor, Pal);
        // Rows beyond the last record are blanked over the full width, so Texts is indexed only
        // below RecordCount.
        if (I >= FLink.RecordCount()) {
            P.fillRect(Row, Brush);
            continue;
        }
        const bool Current = I == FLink.ActiveRecord();
        if (Current && isEnabled()) {
            Ink = ColorToQColor(clHighlightText, Pal);
            Brush = ColorToQColor(clHighlight, Pal);
        }
        const QString& Text = Texts[I];
        const int TextWidth = FM.horizontalAdvance(Text);
        int X = 2;
        if (F.Alignment == taRightJustify)
            X = W - TextWidth - 5;
        else if (F.Alignment == taCenter)
            X = (W - TextWidth) / 2;
        // One step of the offset shifts the text 10 pixels to the left, whatever its alignment.
        X -= 10 * FHOffset;
        // The cell ends 2 pixels before the client edge; that strip keeps the list's colour even
        // beside the highlighted row.
        const QRect Cell(0, I * H, std::max(0, W - 2), H);
        P.fillRect(Cell, Brush);
        P.save();
        P.setClipRect(Cell, Qt::IntersectClip);
        P.setPen(Ink);
        const int Top = I * H + TextLineAscent(FM) - FM.ascent();  // room for the marks of "Ö"
        P.drawText(QRect(X, Top, std::max(TextWidth, 1) + H, H), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   Text);
        P.restore();
        // The 4 extra pixels are margin. A text of 120 pixels in a width of 100 exceeds it by 24
        // and gives 24 / 10 + 1 = 3 steps; the widest text in the window decides FHMax.
        if (TextWidth + 4 - W >= 0) {
            FOverflow = true;
            FHMax = std::max(FHMax, (TextWidth + 4 - W) / 10 + 1);
        }
        // The pop-up never has the focus, so its current row gets the focus frame regardless.
        if (Current && (hasFocus() || FPopup))
            FocusRect(P, Cell, Ink);
    }
}

// A bar set to sbAlways with nothing to scroll: range 0..1 at 1, arrows off.
void TJXDBListBoxEx::DisabledLook(QScrollBar& Bar)
{
    const QSignalBlocker Block(Bar);
    Bar.setRange(0, 1);
    Bar.setValue(1);
    Bar.setEnabled(false);
    Bar.show();
}

void TJXDBListBoxEx::UpdateScrollBars()
{
    const bool WasV = FVBar->isVisibleTo(this), WasH = FHBar->isVisibleTo(this);
    if (FLink.Active() && FSBVertikal != sbNone && isEnabled()) {
        // The bar counts window starts, not records: 20 records in 8 rows give a range of 0 to 12.
        const int Range = FLink.DataSet()->RecordCount() - FRowCount;
        if (Range < 1 && FSBVertikal == sbAlways) {
            DisabledLook(*FVBar);
        } else if (Range < 1) {
            FVBar->hide();
        } else {
            const QSignalBlocker Block(FVBar);
            FVBar->setEnabled(true);
            FVBar->setRange(0, Range);
            FVBar->setPageStep(FRowCount);
            // The value is the zero-based start of the window. Record 11 on window row 7 gives 11
            // - 8 = 3, the same figure VScroll compares the thumb with.
            FVBar->setValue(RecNo() - (FLink.ActiveRecord() + 1));
            FVBar->show();
        }
    }
    if (FOverflow && FSBHorizontal != sbNone && isEnabled()) {
        if (FHMax < 1 && FSBHorizontal == sbAlways) {
            DisabledLook(*FHBar);
        } else {
            const QSignalBlocker Block(FHBar);
            FHBar->setEnabled(true);
            FHBar->setRange(0, FHMax);
            FHBar->setPageStep(5);
            FHBar->setValue(FHOffset);
            FHBar->show();
        }
    } else {
        // Once the texts fit, the offset returns to 0; otherwise a short text would stay shifted
        // out of view with no bar to bring it back.
        FHOffset = 0;
        FHMax = 0;
        if (FSBHorizontal == sbAlways)
            DisabledLook(*FHBar);
        else
            FHBar->hide();
    }
    // A bar that appears or goes changes the length of the other one.
    if (WasV != FVBar->isVisibleTo(this) || WasH != FHBar->isVisibleTo(this))
        PlaceBars();
}

void TJXDBListBoxEx::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        ApplyRowCount();
    if (Event->type() == QEvent::EnabledChange)
        update();
}

// ---- keys ----------------------------------------------------------------------------

void TJXDBListBoxEx::keyPressEvent(QKeyEvent* Event)
{
    // Esc ends the search typed so far and goes on to the dialog's cancel;
    // Enter is the dialog's default button where it has one, else the
    // list's click on the record shown.
    if (KeyForTheDialog(*this, *Event)) {
        if (Event->key() == Qt::Key_Escape)
            FSearch.clear();
        Event->ignore();
        return;
    }
    AtControlEdge([&] {
        // Both steps run for one key: KeyDown handles movement and clicks, and KeyPress takes the
        // same key's character for the search. Space can therefore fire OnClick and also extend
        // the search.
        KeyDown(*Event);
        KeyPress(Event->text(), Event->key());
    });
    Event->accept();
}

void TJXDBListBoxEx::KeyDown(QKeyEvent& Event)
{
    if (!FLink.Active() || !Set())
        return;
    const int Key = Event.key();
    // Keys that move the cursor end the search, and those that jump by a page or to an end also
    // scroll back to the start of the text. Left and Right keep the search.
    switch (Key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home: FHOffset = 0; [[fallthrough]];
    case Qt::Key_Up:
    case Qt::Key_Down: FSearch.clear(); break;
    default: break;
    }
    TDataSet& D = *Set();
    switch (Key) {
    case Qt::Key_PageUp: MoveBy(-FRowCount); break;
    case Qt::Key_PageDown: MoveBy(FRowCount); break;
    case Qt::Key_End: D.Last(); break;
    case Qt::Key_Home: D.First(); break;
    case Qt::Key_Up: D.Prior(); break;
    case Qt::Key_Down: D.Next(); break;
    case Qt::Key_Left: SetHOffset(FHOffset - 1); break;
    case Qt::Key_Right: SetHOffset(FHOffset + 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (OnClick)
            OnClick(this, D.RecNo());
        break;
    default: break;
    }
}

// Typing finds the first record whose field starts with what was typed, in any
// case. A pause of more than three seconds or more than 32 characters starts
// anew; a character that finds nothing is not kept.
void TJXDBListBoxEx::KeyPress(const QString& Text, int Key)
{
    TField* F = Ready() ? FLink.Field() : nullptr;
    if (!F || !IsStringField(*F))
        return;
    if (Key == Qt::Key_Backspace || Key == Qt::Key_Escape) {
        FSearch.clear();
        return;
    }
    // Keys without a single printable character, such as the arrows, stop here and do not touch
    // the search time.
    if (Text.size() != 1 || Text[0].unicode() < 32 || Text[0].unicode() > 255)
        return;
    const TDateTime Time = Now();
    // A TDateTime difference is in days, so it is multiplied by the milliseconds in a day. The
    // length is tested before the new character is added.
    if ((Time - FSearchTime) * 86400000.0 > 3000.0 || FSearch.size() > 32)
        FSearch.clear();
    FSearchTime = Time;
    // Locate moves the cursor when it finds a match. If "mu" matched and "mux" does not, FSearch
    // stays "mu" and a following "l" looks for "mul".
    if (Set()->Locate(F->FieldName(), FSearch + Text, loCaseInsensitive | loPartialKey))
        FSearch += Text;
}

void TJXDBListBoxEx::SetHOffset(int Value)
{
    FHOffset = std::clamp(Value, 0, FHMax);
    update();
}

// ---- mouse ---------------------------------------------------------------------------

void TJXDBListBoxEx::TakeFocus()
{
    if (!FPopup)
        setFocus(Qt::MouseFocusReason);
}

void TJXDBListBoxEx::SelectRowAt(int Y)
{
    if (!Set())
        return;
    // Y counts from the top of the client area. Outside it the cursor goes one record per call, so
    // dragging beyond the list scrolls it; inside, Y 30 with rows of 13 pixels is row 2, and with
    // row 5 active the move is -3.
    if (Y < 0)
        MoveBy(-1);
    else if (Y >= ClientRect().height())
        MoveBy(1);
    else
        MoveBy(Y / RowHeight() - FLink.ActiveRecord());
}

void TJXDBListBoxEx::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    FSearch.clear();
    if (!FPopup) {
        TakeFocus();
        // If the focus could not be taken, the click is dropped: the cursor stays and no tracking
        // starts.
        if (!hasFocus())
            return;
    }
    const QPoint At = Event->position().toPoint() - ClientRect().topLeft();
    FTracking = true;
    FTrackX = At.x();
    AtControlEdge([&] { SelectRowAt(At.y()); });
}

void TJXDBListBoxEx::mouseMoveEvent(QMouseEvent* Event)
{
    if (!FTracking)
        return;
    const QPoint At = Event->position().toPoint() - ClientRect().topLeft();
    if (TrackingHorizontal) {
        // The offset is measured from where the button went down, 4 pixels of drag to a step: 12
        // pixels to the right give offset 3, which shifts the text by 30 pixels.
        const int Offset = (At.x() - FTrackX) / 4;
        FHOffset = std::clamp(Offset, 0, FHMax);
        if (Offset == FHOffset)
            update();
    }
    if (TrackingVertikal)
        AtControlEdge([&] { SelectRowAt(At.y()); });
}

void TJXDBListBoxEx::mouseReleaseEvent(QMouseEvent* Event)
{
    if (!FTracking)
        return;
    // Tracking ends before the handlers run, so mouse moves that arrive while OnClick is still
    // busy select nothing.
    FTracking = false;
    const QPoint Local = Event->position().toPoint();
    AtControlEdge([&] {
        if (TrackingVertikal)
            SelectRowAt(Local.y() - ClientRect().top());
        // A release on the outermost pixel frame or outside the list does not count as a click,
        // though the cursor may have moved during the drag.
        if (Local.x() > 0 && Local.y() > 0 && Local.x() < width() - 1 && Local.y() < height() - 1 && OnClick
            && Set())
            OnClick(this, Set()->RecNo());
    });
}

void TJXDBListBoxEx::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // Qt sends a double click in place of the second press, so the press is repeated here to
    // select the row and start tracking; the release that follows can then fire OnClick again.
    mousePressEvent(Event);
    if (OnDblClick)
        AtControlEdge([this] { OnDblClick(this); });
}

void TJXDBListBoxEx::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    FSearch.clear();
    update();
    if (OnEnter)
        AtControlEdge([this] { OnEnter(this); });
}

void TJXDBListBoxEx::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    update();
    if (OnExit)
        AtControlEdge([this] { OnExit(this); });
}

// ---- scrolling -----------------------------------------------------------------------

// The window scrolls one record up and the current record stays, unless it
// stood on the window's last row.
void TJXDBListBoxEx::LineUp()
{
    const int A = FLink.ActiveRecord();
    // The window already starts at the first record.
    if (RecNo() - A == 1)
        return;
    FFireEvents = false;
    try {
        // The cursor steps just above the window to pull it up, then returns. With records 4 to 11
        // shown and 8 current, A is 4: the move goes to record 3, the window becomes 3 to 10, and
        // 5 forward is 8 again. From record 11 on the last row the way back is one shorter and
        // ends at 10.
        MoveBy(-(A + 1));
    } catch (...) {
        // The flag is restored on failure too, or OnRecordChanged would stay silent from then on.
        FFireEvents = true;
        throw;
    }
    FFireEvents = true;
    MoveBy(A < FRowCount - 1 ? A + 1 : A);
}

// The window scrolls one record down and the current record stays, unless it
// stood on the window's first row.
void TJXDBListBoxEx::LineDown()
{
    // B is the distance to the first record below the window. With records 4 to 11 shown and 8
    // current, 4 forward reaches 12, the window becomes 5 to 12, and 4 back is 8. From record 4 on
    // the first row B is 8, and the way back is cut to 7, ending at 5. A data set must be present,
    // which VScroll checks.
    int B = FRowCount - FLink.ActiveRecord();
    if (Set()->RecordCount() < RecNo() + B)
        return;
    FFireEvents = false;
    try {
        MoveBy(B);
    } catch (...) {
        FFireEvents = true;
        throw;
    }
    if (B == FRowCount)
        --B;
    FFireEvents = true;
    MoveBy(-B);
}

void TJXDBListBoxEx::VScroll(QAbstractSlider::SliderAction Action, int Position)
{
    FSearch.clear();
    if (!Set())
        return;
    switch (Action) {
    case QAbstractSlider::SliderSingleStepSub: LineUp(); break;
    case QAbstractSlider::SliderSingleStepAdd: LineDown(); break;
    case QAbstractSlider::SliderPageStepSub: MoveBy(-FRowCount); break;
    case QAbstractSlider::SliderPageStepAdd: MoveBy(FRowCount); break;
    case QAbstractSlider::SliderMove: {
        // A dragged thumb moves the window one line towards its position per event and does not
        // jump there.
        const int WindowStart = RecNo() - FLink.ActiveRecord() - 1;
        if (Position > WindowStart)
            LineDown();
        else if (Position < WindowStart)
            LineUp();
        break;
    }
    default: return;
    }
    TakeFocus();
}

void TJXDBListBoxEx::HScroll(QAbstractSlider::SliderAction Action, int Position)
{
    switch (Action) {
    case QAbstractSlider::SliderSingleStepSub: SetHOffset(FHOffset - 1); break;
    case QAbstractSlider::SliderSingleStepAdd: SetHOffset(FHOffset + 1); break;
    // A page is 5 steps, or 50 pixels, matching the page step given to the bar in
    // UpdateScrollBars.
    case QAbstractSlider::SliderPageStepSub: SetHOffset(FHOffset - 5); break;
    case QAbstractSlider::SliderPageStepAdd: SetHOffset(FHOffset + 5); break;
    case QAbstractSlider::SliderMove: SetHOffset(Position); break;
    default: return;
    }
    TakeFocus();
}

// ---- the pop-up ----------------------------------------------------------------------

TPopupJXDBListBox::TPopupJXDBListBox(QWidget* Owner) : TJXDBListBoxEx(Owner, true)
{
    // The flags make the list a separate window without a frame that does not accept the focus;
    // the attribute below keeps showing it from activating it.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    hide();
}
