/*
 * Shows text lines in a frameless popup window and reports the picked row through FIndex, the
 * return value and OnClose. Setters store a value and run UpdateSettings, which corrects the
 * indexes and derives row height, row count and width; Layout then places the window and fills the
 * grid. A line may read "name=value": the name is drawn and measured, the value is searched for
 * and can give a colour. Mouse events arrive through an application-wide filter and keys through
 * the form, and both end in CloseWith, which stores the index before OnClose runs.
 */
#include "lib/jximports/controls/JXPopupList.h"

#include "lib/jximports/controls/JXLabel.h"
#include "lib/jximports/controls/TForm.h"
#include "lib/jximports/system/MessageDlg.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextOption>

#include <algorithm>

namespace {

// The whole line must be "-"; "-=5" is an ordinary line with the name "-".
const QString SeparatorLine = QStringLiteral("-");

QString NameOf(const QString& Line)
{
    // Cuts at the first "=": "Red=a=b" has the name "Red" and the value "a=b".
    const int Eq = Line.indexOf(QLatin1Char('='));
    return Eq < 0 ? Line : Line.left(Eq);
}

// The value of a line: behind its first "=", the whole line without one.
QString ValueOf(const QString& Line)
{
    const int Eq = Line.indexOf(QLatin1Char('='));
    return Eq < 0 ? Line : Line.mid(Eq + 1);
}

bool HasValue(const QString& Line)
{
    // Tells "5" from "5=5", for which ValueOf returns the same text.
    return Line.contains(QLatin1Char('='));
}

int ScrollBarExtent()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// The grid's items carry no text; this delegate has the component draw each row from its own lines
// by row number.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(QObject* Parent, const TJXPopupList* List) : QStyledItemDelegate(Parent), FList(List) {}
    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        FList->DrawRow(*P, Option.rect, Index.row(), Option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex&) const override
    {
        // Layout computes the window height from the same row height, so grid and window agree.
        return QSize(Option.rect.width(), FList->RowHeight());
    }

private:
    const TJXPopupList* FList;
};

}  // namespace

// The popup window: keys and activation go to the component.
class TJXPopupListWindow : public TForm {
public:
    explicit TJXPopupListWindow(TJXPopupList* List)
        : TForm(nullptr, Qt::Dialog | Qt::FramelessWindowHint), FList(List)
    {
        setWindowTitle(QStringLiteral(" "));
        SetKeyPreview(true);
        // The window watches the whole application (from before the parts
        // exist) for the mouse on its parts.
        qApp->installEventFilter(this);
        move(200, 100);
    }
    ~TJXPopupListWindow() override { qApp->removeEventFilter(this); }
    bool MouseDown = false;  // the form's mouse-down flag
    bool Modal = false;

protected:
    void FormKeyDown(int& Key, Qt::KeyboardModifiers) override { FList->KeyDown(Key); }
    void FormDeactivate() override
    {
        // A window already hidden is left alone, as CloseWith(false) would overwrite the picked
        // index with -1.
        if (isVisible() && !Modal)
            FList->CloseWith(false);
    }
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // An item view receives its mouse events at the viewport, so that is compared and not the
        // grid itself.
        const bool Part = FList->Grid() && (Watched == FList->Grid()->viewport() ||
                                            Watched == FList->InnerPanel() || Watched == FList->OuterPanel());
        // The range relies on Qt numbering press, release, double click and move in a row;
        // HandleMouse ignores the double click.
        if (Part && Event->type() >= QEvent::MouseButtonPress && Event->type() <= QEvent::MouseMove)
            HandleMouse(Watched, Event);
        return TForm::eventFilter(Watched, Event);
    }

private:
    void HandleMouse(QObject* Watched, QEvent* Event);

    TJXPopupList* FList;
};

void TJXPopupListWindow::HandleMouse(QObject* Watched, QEvent* Event)
{
    const bool OnGrid = Watched == FList->Grid()->viewport();
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    auto RowAt = [&] {
        const QListWidgetItem* I = FList->Grid()->itemAt(Mouse->position().toPoint());
        // Gives -1 between the items and on the panels, whose coordinates are not the grid's.
        return OnGrid && I ? FList->Grid()->row(I) : -1;
    };
    switch (Event->type()) {
    // The current row follows the mouse; over a separator the previous row stays current.
    case QEvent::MouseMove:
        if (const int Row = RowAt(); Row >= 0 && !FList->IsSeparator(Row))
            FList->Grid()->setCurrentRow(Row);
        break;
    case QEvent::MouseButtonPress:
        if (Mouse->button() == Qt::LeftButton)
            MouseDown = true;
        break;
    case QEvent::MouseButtonRelease:
        if (Mouse->button() == Qt::RightButton) {
            FList->CloseWith(false);
        } else if (Mouse->button() == Qt::LeftButton && MouseDown) {
            // Reached after a press seen on these parts; letting go of the button that opened the
            // popup picks nothing.
            MouseDown = false;
            if (FList->Items().isEmpty()) {
                FList->CloseWith(false);
            } else if (const int Row = RowAt(); Row >= 0 && !FList->IsSeparator(Row)) {
                // Has to precede the closing, because CloseWith(true) takes the index from the
                // grid's current row.
                FList->Grid()->setCurrentRow(Row);
                FList->CloseWith(true);
            }
        }
        MouseDown = false;
        break;
    default:
        break;
    }
}

// Nests the parts as window, FOuter, FInner and FGrid, each aligned to fill its parent. The grid
// starts hidden, so the inner panel's caption shows until Layout finds lines.
TJXPopupList::TJXPopupList(QObject* Owner) : QObject(Owner), FWindow(std::make_unique<TJXPopupListWindow>(this))
{
    FOuter = new TJXPanel(FWindow.get());
    FOuter->SetAlign(alClient);
    FOuter->SetBorderStyle(bsNone);
    FOuter->SetBorderIndent(0);
    FOuter->SetParentColor(true);
    FInner = new TJXPanel(FOuter);
    FInner->SetAlign(alClient);
    FInner->SetBorderIndent(1);
    FInner->SetWordWrap(true);
    FInner->SetParentColor(true);
    FInner->SetShowCaption(true);
    FInner->SetCaption(NoChoiceText());
    FInner->SetHint(QStringLiteral("Abbrechen: Maustaste (Enter o. Escape)"));
    FGrid = new QListWidget(FInner);
    SetAlign(FGrid, alClient);
    FGrid->setFrameStyle(QFrame::NoFrame);
    FGrid->setItemDelegate(new RowDelegate(FGrid, this));
    FGrid->setUniformItemSizes(true);
    FGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setMouseTracking(true);
    FGrid->setToolTip(QStringLiteral(
        "Auswählen: Linke Maustaste (Pfeil-Tasten & Enter), Abbrechen: Rechte Maustaste (Escape)"));
    FGrid->hide();
}

// Defined here, where TJXPopupListWindow is a complete type, as unique_ptr needs to delete it.
TJXPopupList::~TJXPopupList() = default;

TForm* TJXPopupList::Window() const
{
    return FWindow.get();
}

// ---- settings -------------------------------------------------------------------

void TJXPopupList::UpdateSettings(Changed What)
{
    // A row height of 0 means automatic. A 13-pixel font gives 15 in the plPopupList style and 21
    // otherwise; a new font, style or FUseColorValue also replaces a height set by hand.
    if (What == chFont || What == chStyle || What == chUseColorValue ||
        (What == chRowHeight && FRowHeight == 0))
        FRowHeight = uint16_t(QFontInfo(FFont).pixelSize() + (FStyle == plPopupList ? 2 : 8));
    const bool Swatch = FStyle == plPopupMenu || FUseColorValue;
    // Leaves room for the colour square, so it needs the row height from above: indent 4 and
    // height 21 give 4 + 21 - 2 = 23.
    FTextIndent = uint16_t(Swatch ? FUseColorIndent + FRowHeight - 2 : 2);
    // An index that no longer fits the lines falls back to -1, meaning none.
    if (FDefault < -1 || FDefault >= FItems.size())
        FDefault = -1;
    if (FIndex < -1 || FIndex >= FItems.size())
        FIndex = -1;
    // The row count is settled before the width, which grows by a scroll bar when there are fewer
    // rows than lines.
    if (FAutoHeight)
        FRowCount = uint16_t(FItems.isEmpty() ? 10 : std::min<qsizetype>(FItems.size(), 65535));
    if (FAutoWidth) {
        if (FItems.isEmpty()) {
            FRowWidth = 150;
        } else {
            const QFontMetrics FM(FFont);
            int Widest = 0;
            for (const QString& Line : FItems)
                Widest = std::max(Widest, FM.boundingRect(QRect(), Qt::TextExpandTabs | Qt::TextSingleLine,
                                                          NameOf(Line)).width());
            int W = Widest + 2 * FTextIndent + 4 + 2 * int(FStyle) + 1;
            if (FRowCount < FItems.size())
                W += ScrollBarExtent() + 1;
            FRowWidth = uint16_t(std::min(W, 65535));
        }
    }
    if (FWindow->isVisible()) {
        Layout();
        FWindow->update();
    }
}

void TJXPopupList::SetItems(const QStringList& Value)
{
    // An index still in range survives, even if it now points at a different line.
    FItems = Value;
    UpdateSettings(chOther);
}

void TJXPopupList::SetStyle(TJXPLStyle Value)
{
    FStyle = Value;
    // Colour and indent are overwritten, so custom values for them have to be set after the style.
    FColor = Value == plPopupList ? clWindow : clBtnFace;
    FUseColorIndent = Value == plPopupList ? 2 : 4;
    UpdateSettings(chStyle);
}

void TJXPopupList::SetFont(const QFont& Value)
{
    FFont = Value;
    UpdateSettings(chFont);
}

void TJXPopupList::SetUseColorValue(bool Value)
{
    FUseColorValue = Value;
    UpdateSettings(chUseColorValue);
}

void TJXPopupList::SetAutoHeight(bool Value)
{
    FAutoHeight = Value;
    UpdateSettings(chOther);
}

void TJXPopupList::SetAutoWidth(bool Value)
{
    FAutoWidth = Value;
    UpdateSettings(chOther);
}

void TJXPopupList::SetColor(TColor Value)
{
    FColor = Value;
    UpdateSettings(chOther);
}

void TJXPopupList::SetDefault(int Value)
{
    FDefault = Value;
    UpdateSettings(chOther);
}

void TJXPopupList::SetIndex(int Value)
{
    FIndex = Value;
    UpdateSettings(chOther);
}

void TJXPopupList::SetRowCount(uint16_t Value)
{
    // With FAutoHeight on, UpdateSettings replaces this at once by a count taken from the lines.
    FRowCount = Value;
    UpdateSettings(chOther);
}

void TJXPopupList::SetRowHeight(uint16_t Value)
{
    FRowHeight = Value;
    UpdateSettings(chRowHeight);
}

void TJXPopupList::SetRowWidth(uint16_t Value)
{
    // FAutoWidth overrides the width in the same way.
    FRowWidth = Value;
    UpdateSettings(chOther);
}

void TJXPopupList::SetTextAlignment(TAlignment Value)
{
    FTextAlignment = Value;
    UpdateSettings(chOther);
}

void TJXPopupList::SetUseColorDefault(TColor Value)
{
    FUseColorDefault = Value;
    UpdateSettings(chOther);
}

void TJXPopupList::SetUseColorIndent(uint16_t Value)
{
    FUseColorIndent = Value;
    UpdateSettings(chUseColorIndent);
}

// ---- lines and searching --------------------------------------------------------

bool TJXPopupList::IsSeparator(int Index) const
{
    return Index >= 0 && Index < FItems.size() && FItems[Index] == SeparatorLine;
}

QString TJXPopupList::Item() const
{
    return FIndex >= 0 && FIndex < FItems.size() ? NameOf(FItems[FIndex]) : QString();
}

QString TJXPopupList::Value() const
{
    return FIndex >= 0 && FIndex < FItems.size() ? ValueOf(FItems[FIndex]) : QString();
}

int TJXPopupList::ColorValue() const
{
    bool Ok = false;
    const int V = Value().toInt(&Ok);
    // -1 also stands for no selection and for a value that is no decimal number.
    return Ok ? V : -1;
}

bool TJXPopupList::SearchItem(const QString& S)
{
    // The string list's lookups ignore case: the whole line first, then the names.
    int I = -1;
    // With the lines "Red=1" and "red", searching "red" picks the second: a whole line wins over
    // an earlier name.
    for (int K = 0; K < FItems.size() && I < 0; ++K)
        if (FItems[K].compare(S, Qt::CaseInsensitive) == 0)
            I = K;
    for (int K = 0; K < FItems.size() && I < 0; ++K)
        if (NameOf(FItems[K]).compare(S, Qt::CaseInsensitive) == 0)
            I = K;
    // A hit on a separator or an empty line counts as not found and leaves FIndex unchanged.
    if (I < 0 || IsSeparator(I) || FItems[I].isEmpty())
        return false;
    SetIndex(I);
    return true;
}

bool TJXPopupList::SearchValue(const QString& S)
{
    // Unlike SearchItem this respects case and skips lines without "="; the first match wins.
    for (int I = 0; I < FItems.size(); ++I)
        if (HasValue(FItems[I]) && ValueOf(FItems[I]) == S) {
            SetIndex(I);
            return true;
        }
    return false;
}

bool TJXPopupList::SearchColorValue(TColor C)
{
    // Compared as decimal text: "Red=0255" is not found for 255, though ColorValue reads it as
    // 255.
    return SearchValue(QString::number(C));
}

QString TJXPopupList::ItemByIndex(int I) const
{
    return I >= 0 && I < FItems.size() ? NameOf(FItems[I]) : QString();
}

QString TJXPopupList::ItemByValue(const QString& V) const
{
    for (const QString& Line : FItems)
        if (HasValue(Line) && ValueOf(Line) == V)
            return NameOf(Line);
    return QString();
}

QString TJXPopupList::ItemByColorValue(TColor C) const
{
    return ItemByValue(QString::number(C));
}

// ---- drawing --------------------------------------------------------------------

void TJXPopupList::DrawRow(QPainter& P, const QRect& R, int Index, bool Selected) const
{
    if (Index < 0 || Index >= FItems.size())
        return;
    const QString& Line = FItems[Index];
    const QPalette& Pal = FGrid->palette();
    if (Line == SeparatorLine) {
        P.fillRect(R, ColorToQColor(FColor, Pal));
        // In a row 15 high with its top at 0 the grey line lies at 7 and the white one at 8.
        const int Y = R.top() + R.height() / 2;
        P.fillRect(R.left(), Y, R.width(), 1, QColor(0x80, 0x80, 0x80));
        P.fillRect(R.left(), Y + 1, R.width(), 1, QColor(0xFF, 0xFF, 0xFF));
        return;
    }
    bool Ok = false;
    const int V = ValueOf(Line).toInt(&Ok);
    // A line without a decimal value behind "=" gets the default colour.
    const TColor Swatch = HasValue(Line) && Ok ? TColor(V) : FUseColorDefault;
    QFont F = FFont;
    F.setBold(Index == FDefault);
    P.fillRect(R, Selected ? Pal.color(QPalette::Highlight) : ColorToQColor(FColor, Pal));
    if (FUseColorValue) {
        // A row 21 high leaves a black square of 15 with a coloured area of 13 inside.
        const QRect Inner = R.adjusted(FUseColorIndent, 3, -FUseColorIndent, -3);
        const int Side = Inner.height();
        QRect Square(Inner.left(), Inner.top(), Side, Side);
        if (FTextAlignment == taRightJustify)
            Square.moveRight(Inner.right());
        P.fillRect(Square, Qt::black);
        P.fillRect(Square.adjusted(1, 1, -1, -1), ColorToQColor(Swatch, Pal));
    }
    P.setFont(F);
    P.setPen(Selected ? QColor(Qt::white) : ColorToQColor(clWindowText, Pal));
    const Qt::Alignment Horz = FTextAlignment == taRightJustify ? Qt::AlignRight
                               : FTextAlignment == taCenter     ? Qt::AlignHCenter
                                                                : Qt::AlignLeft;
    // The indent is taken from both sides, so the text clears the square at the left as well as at
    // the right.
    P.drawText(R.adjusted(FTextIndent, 0, -FTextIndent, 0),
               int(Horz | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs), NameOf(Line));
}

// ---- showing and closing --------------------------------------------------------

void TJXPopupList::Layout()
{
    // OnShow may call a setter, whose UpdateSettings would lay out a visible window again; the
    // flag stops that, and the loop below reads the changed values anyway.
    if (FLayingOut)
        return;
    FLayingOut = true;
    if (OnShow)
        OnShow(this);
    QScreen* Screen = FControl && FControl->screen() ? FControl->screen() : QGuiApplication::primaryScreen();
    const QRect Avail = Screen->availableGeometry();
    const int Outer = FOuter->BorderIndent();
    // A pass that corrects FRowCount starts over with the new height, and four passes bound the
    // corrections. Without a correction the first pass is the last.
    for (int Pass = 0; Pass < 4; ++Pass) {
        int W = FRowWidth + 2 * Outer;
        // The popup is at least as wide as the control it belongs to; a top-level window does not
        // count here.
        if (FControl && !FControl->isWindow() && FControl->width() > W)
            W = FControl->width();
        QPoint At = FAt;
        // QRect::right() is the last pixel, hence the + 1: a screen from 0 to 1919 ends at 1920.
        // At x 1900 with W 150 and no control, the popup moves to 1770.
        if (At.x() + W > Avail.right() + 1)
            At.setX(FControl && !FControl->isWindow()
                        ? FControl->mapToGlobal(QPoint(FControl->width(), 0)).x() - W
                        : Avail.right() + 1 - W);
        const int H = FRowCount * FRowHeight + 4 + 2 * int(FStyle) + 2 * Outer;
        // Without room below, the popup goes above its control or, lacking one, up against the
        // lower screen edge; the top limit is applied afterwards and wins.
        if (At.y() + H > Avail.bottom() + 1)
            At.setY(FControl && !FControl->isWindow() ? FControl->mapToGlobal(QPoint(0, 0)).y() - H
                                                      : Avail.bottom() + 1 - H);
        At.setY(std::max(At.y(), Avail.top()));
        FWindow->setGeometry(At.x(), At.y(), W, H);
        QPalette Pal = FWindow->palette();
        Pal.setColor(QPalette::Window, ColorToQColor(FColor, Pal));
        FWindow->setPalette(Pal);
        if (H > Avail.height()) {
            // With 1040 pixels available and rows of 20, 51 rows fit when FStyle counts as 0. The
            // inner max avoids a division by zero, the outer one keeps at least one row.
            FRowCount = uint16_t(std::max(1, (Avail.height() - 4 - 2 * int(FStyle)) / std::max<int>(1, FRowHeight)));
            continue;
        }
        if (FStyle == plPopupList) {
            FInner->SetBorderIndent(0);
            FInner->SetBorderStyle(bsCtl3D);
        } else {
            FInner->SetBorderIndent(1);
            FInner->SetBorderStyle(bsWindow);
        }
        if (FItems.isEmpty()) {
            FGrid->hide();
            FInner->SetCaption(NoChoiceText());
            FInner->SetHint(QStringLiteral("Abbrechen: Maustaste (Enter o. Escape)"));
            break;
        }
        if (FItems.size() < FRowCount) {
            FRowCount = uint16_t(FItems.size());
            continue;
        }
        // Clearing also drops the current row, so it is set again from FIndex below.
        FGrid->clear();
        for (int I = 0; I < FItems.size(); ++I)
            FGrid->addItem(QString());
        FGrid->setVerticalScrollBarPolicy(FItems.size() > FRowCount ? Qt::ScrollBarAlwaysOn
                                                                    : Qt::ScrollBarAlwaysOff);
        FGrid->show();
        if (FIndex >= 0)
            FGrid->setCurrentRow(FIndex);
        FInner->SetCaption(QString());
        FInner->SetHint(QString());
        break;
    }
    // Runs from the outside in, since a parent's size sets the room for its child.
    Realign(FWindow.get());
    Realign(FOuter);
    Realign(FInner);
    FLayingOut = false;
}

bool TJXPopupList::Show(QPoint At, QWidget* Control)
{
    // Kept because a setter can run Layout again while the popup is open.
    FAt = At;
    FControl = Control;
    FWindow->setFont(FFont);
    Layout();
    if (FShowModal) {
        FWindow->Modal = true;
        const int Result = FWindow->ShowModal();
        FWindow->Modal = false;
        return Result == mrOk;
    }
    FWindow->show();
    FWindow->raise();
    FWindow->activateWindow();
    // Without FShowOnTop the call returns at once, and true means shown, not chosen.
    if (!FShowOnTop)
        return true;
    QPointer<TJXPopupListWindow> Guard(FWindow.get());
    QEventLoop Loop;
    // Blocks until the window is hidden, sleeping between events. CloseWith has by then set FIndex
    // to the picked row, or to -1 after a cancel.
    while (Guard && Guard->isVisible())
        Loop.processEvents(QEventLoop::WaitForMoreEvents);
    return FIndex >= 0;
}

bool TJXPopupList::Popup(QWidget* Control)
{
    if (!Control) {
        const QRect Avail = QGuiApplication::primaryScreen()->availableGeometry();
        return Show(Avail.center(), nullptr);
    }
    // x() and y() of a window include its frame, so adding the frame's height puts the popup right
    // below it.
    if (Control->isWindow())
        return Show(QPoint(Control->x(), Control->y() + Control->frameGeometry().height()), Control);
    return Show(Control->mapToGlobal(QPoint(0, Control->height())), Control);
}

bool TJXPopupList::PopupAt(int X, int Y)
{
    return Show(QPoint(X, Y), nullptr);
}

void TJXPopupList::PopupDesign()
{
    FOuter->SetBorderIndent(10);
    FWindow->setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    FWindow->setWindowTitle(objectName() + QStringLiteral(" [") + QString::number(FIndex) + QLatin1Char(']'));
    // setWindowFlags hides a window in Qt, so show has to come after it.
    FWindow->show();
}

int TJXPopupList::GridRow() const
{
    return FGrid->isVisible() ? FGrid->currentRow() : -1;
}

void TJXPopupList::CloseWith(bool Ok)
{
    // GridRow returns -1 once the grid is no longer visible, so the index is read before the modal
    // result is set.
    FIndex = Ok ? GridRow() : -1;
    FWindow->setWindowTitle(objectName() + QStringLiteral(" [") + QString::number(FIndex) + QLatin1Char(']'));
    FWindow->SetModalResult(Ok ? mrOk : mrCancel);
    // Comes last, so the handler already sees the new index through Item and Value.
    if (OnClose)
        OnClose(this, Ok);
}

// Moves to Row, or past separators in Direction to the next line that is none.
void TJXPopupList::Select(int Row, int Direction)
{
    const int Count = int(FItems.size());
    if (Count == 0)
        return;
    // Page Down from row 8 of 10 with 5 rows asks for 13 and gets 9.
    Row = std::clamp(Row, 0, Count - 1);
    // With the lines "A", "-" and "B", Down from "A" asks for 1 and ends at 2. If separators reach
    // to the end, the current row stays.
    while (IsSeparator(Row) && Row + Direction >= 0 && Row + Direction < Count)
        Row += Direction;
    if (!IsSeparator(Row))
        FGrid->setCurrentRow(Row);
}

void TJXPopupList::KeyDown(int& Key)
{
    const int Row = FGrid->currentRow();
    const int Count = int(FItems.size());
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter cancels an empty list and does nothing on a separator.
        if (Count == 0)
            CloseWith(false);
        else if (FGrid->isVisible() && Row >= 0 && !IsSeparator(Row))
            CloseWith(true);
        break;
    case Qt::Key_Escape: CloseWith(false); break;
    case Qt::Key_Home: Select(0, 1); break;
    case Qt::Key_End: Select(Count - 1, -1); break;
    case Qt::Key_PageUp: Select(Row - FRowCount, -1); break;
    case Qt::Key_PageDown: Select(Row + FRowCount, 1); break;
    // Without a current row Row is -1, and both Up and Down go to the first line.
    case Qt::Key_Up: Select(Row < 0 ? 0 : Row - 1, -1); break;
    case Qt::Key_Down: Select(Row + 1, 1); break;
    // F4 leaves with Key untouched, while the other keys go out as 0.
    case Qt::Key_F4: return;
    default: break;
    }
    Key = 0;
}
