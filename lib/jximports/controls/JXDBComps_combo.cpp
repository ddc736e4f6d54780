/*
 * Draws a one-line box with the selected text and a drop button, and leaves the data link and the
 * list to a popup list box. The source and field setters pass straight through to the popup, and
 * its callbacks come back as repaints, a closed list and OnRecordChanged. Keys and mouse lead to
 * DropDown and CloseUp, which share FDropped so that each opening is matched by one closing. The
 * height follows the font and border through ApplyHeight, so a change to either must call it.
 */
#include "lib/jximports/controls/JXDBComps.h"

#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/JXDBCompsDraw.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>

#include <algorithm>

using namespace JXDBCompsDraw;

// ---- the combo -----------------------------------------------------------------------

TJXDBComboBoxEx::TJXDBComboBoxEx(QWidget* Parent) : QWidget(Parent), FPopup(new TPopupJXDBListBox(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    FPopup->OnRecordChanged = [this](QObject*, int RecNo) {
        update();
        if (OnRecordChanged)
            OnRecordChanged(this, RecNo);
    };
    FPopup->OnClick = [this](QObject*, int) {
        CloseUp();
        setFocus(Qt::MouseFocusReason);
        update();
    };
    resize(150, 21);
    ApplyHeight();
}

TJXDBComboBoxEx::~TJXDBComboBoxEx()
{
    // Both callbacks capture this, so they are dropped before the combo goes and nothing the popup
    // does during teardown can call back into it.
    FPopup->OnRecordChanged = nullptr;
    FPopup->OnClick = nullptr;
}

void TJXDBComboBoxEx::SetBorderStyle(TJXDBBorderStyle Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    ApplyHeight();
    update();
}

void TJXDBComboBoxEx::SetCtl3D(bool Value)
{
    if (FCtl3D == Value)
        return;
    FCtl3D = Value;
    ApplyHeight();
    update();
}

void TJXDBComboBoxEx::SetDataSource(TDataSource* Value)
{
    FPopup->SetDataSource(Value);
    update();
}

void TJXDBComboBoxEx::SetDataField(const QString& Value)
{
    FPopup->SetDataField(Value);
    update();
}

void TJXDBComboBoxEx::SetEnabled(bool Value)
{
    setEnabled(Value);
    update();
}

void TJXDBComboBoxEx::SetRowCount(int Value)
{
    // An open list keeps its rows; CloseUp hands the new count to the popup later.
    FRowCount = std::clamp(Value, 1, 60);
    if (!FDropped)
        FPopup->SetRowCount(FRowCount);
}

void TJXDBComboBoxEx::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    update();
}

void TJXDBComboBoxEx::SetFontColor(TColor Value)
{
    if (FFontColor == Value)
        return;
    FFontColor = Value;
    update();
}

void TJXDBComboBoxEx::SetRecord(int Index)
{
    // Moves the dataset itself, so whatever else shows that dataset moves along with it.
    if (TDataSource* S = DataSource(); S && S->DataSet())
        S->DataSet()->SetRecNo(Index);
}

int TJXDBComboBoxEx::BorderSize() const
{
    // Sum of both opposite edges: two one-pixel rings on each side make 4, a single line on each
    // side makes 2. Callers halve it to get one edge.
    if (FBorderStyle == TJXDBBorderStyle::bsNone)
        return 0;
    return FCtl3D ? 4 : 2;
}

int TJXDBComboBoxEx::ButtonWidth() const
{
    return ScrollBarExtent(*this);
}

void TJXDBComboBoxEx::ApplyHeight()
{
    const int H = fontMetrics().height() + BorderSize();
    if (height() != H)
        resize(width(), H);
}

bool TJXDBComboBoxEx::ButtonActive() const
{
    // Decides both whether a press on the button counts and whether paintEvent draws it enabled,
    // so look and behaviour agree.
    TDataSource* S = DataSource();
    TDataSet* D = S ? S->DataSet() : nullptr;
    return D && !DataField().isEmpty() && D->Active() && D->RecordCount() > 0 && isEnabled();
}

QRect TJXDBComboBoxEx::TextArea() const
{
    // The 3 pixels taken off besides the button are a gap that paintEvent fills with the box
    // colour. With width 150, border 4 and a button of 17, the text area is 146 - 20 = 126 wide.
    const int Edge = BorderSize() / 2;
    const QRect Client(Edge, Edge, width() - 2 * Edge, height() - 2 * Edge);
    return Client.adjusted(0, 0, -(ButtonWidth() + 3), 0);
}

bool TJXDBComboBoxEx::OverButton(int X) const
{
    const int Edge = BorderSize() / 2;
    const int ClientWidth = width() - 2 * Edge;
    const int Local = X - Edge;
    return Local >= ClientWidth - ButtonWidth() && Local <= ClientWidth;
}

void TJXDBComboBoxEx::SetDesigning(bool Value)
{
    if (Value && !FDesigning)
        connect(this, &QObject::objectNameChanged, this, [this] { update(); });
    FDesigning = Value;
    update();
}

void TJXDBComboBoxEx::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    if (FBorderStyle == TJXDBBorderStyle::bsSingle)
        PaintSingleBorder(P, rect(), FCtl3D, palette());
    const QPalette& Pal = palette();
    const QRect Area = TextArea();
    const QColor Brush = ColorToQColor(FColor, Pal);
    // The widget is marked opaque, so border, text area with its gap, and button must together
    // cover the whole box.
    P.fillRect(Area.adjusted(0, 0, 3, 0), Brush);
    const QString Text = SelectedText().isEmpty() && FDesigning ? objectName() : SelectedText();
    const QFontMetrics FM = fontMetrics();
    const int TextWidth = FM.horizontalAdvance(Text);
    if (!Text.isEmpty()) {
        const TField* F = FPopup->Ready() ? FPopup->DataLink().Field() : nullptr;
        // X counts from the left edge of the text area; each step of FHOffset then shifts the text
        // 5 pixels to the left.
        int X = 2;
        if (F && F->Alignment == taRightJustify)
            X = Area.width() - TextWidth - 2;
        else if (F && F->Alignment == taCenter)
            X = (Area.width() - TextWidth) / 2;
        X -= 5 * FHOffset;
        P.save();
        P.setClipRect(Area);
        P.setFont(font());
        P.setPen(isEnabled() ? ColorToQColor(FFontColor, Pal) : DisabledText);
        // The box is only one text line high: the line moves up from y = 2
        // as far as its descenders need, so they are never cut.
        const int Y = Area.top() + std::clamp(Area.height() - FM.height(), 0, 2);
        P.drawText(QRect(Area.left() + X, Y, TextWidth + FM.height(), FM.height()),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text);
        P.restore();
    }
    // Number of 5-pixel steps needed to bring the end of the text into view, 0 when it fits. Text
    // of 200 in an area of 126 gives (200 - 124) / 5 + 1 = 16. SetHOffset clamps to this, so its
    // limit is that of the last paint.
    FHMax = TextWidth > Area.width() - 2 ? (TextWidth - (Area.width() - 2)) / 5 + 1 : 0;
    if (hasFocus() && !FDropped)
        FocusRect(P, Area.adjusted(0, 0, 3, 0).adjusted(1, 1, -1, -1), ColorToQColor(FFontColor, Pal));

    QStyleOptionButton Button;
    Button.initFrom(this);
    Button.rect = QRect(Area.right() + 4, Area.top(), rect().right() - BorderSize() / 2 - Area.right() - 3,
                        Area.height());
    // The button must not show the focus or hover of the whole box, and its enabled look follows
    // ButtonActive rather than the widget alone.
    Button.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (!ButtonActive())
        Button.state &= ~QStyle::State_Enabled;
    Button.state |= FButtonPressed ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &Button, &P, this);
    QStyleOptionButton Arrow = Button;
    Arrow.rect = Button.rect.adjusted(3, 3, -3, -3).translated(FButtonPressed ? QPoint(1, 1) : QPoint());
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &Arrow, &P, this);
}

void TJXDBComboBoxEx::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        ApplyHeight();
    if (Event->type() == QEvent::EnabledChange)
        update();
}

void TJXDBComboBoxEx::SetHOffset(int Value)
{
    FHOffset = std::clamp(Value, 0, FHMax);
    update();
}

void TJXDBComboBoxEx::keyPressEvent(QKeyEvent* Event)
{
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Down: AtControlEdge([this] { DropDown(); }); break;
    case Qt::Key_End: SetHOffset(FHMax); break;
    case Qt::Key_Home: SetHOffset(0); break;
    case Qt::Key_Left: SetHOffset(FHOffset - 1); break;
    case Qt::Key_Right: SetHOffset(FHOffset + 1); break;
    // Returns before the accept below, so that keys the combo has no use for can travel on to the
    // parent.
    default: QWidget::keyPressEvent(Event); return;
    }
    Event->accept();
}

void TJXDBComboBoxEx::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    // A press that could not bring the focus here starts neither the button nor the tracking.
    if (!hasFocus())
        return;
    const QPoint At = Event->position().toPoint();
    if (OverButton(At.x()) && ButtonActive()) {
        FButtonPressed = true;
        update();
        return;
    }
    FTracking = true;
    FTrackX = At.x();
}

void TJXDBComboBoxEx::mouseMoveEvent(QMouseEvent* Event)
{
    // The offset is measured from the press point, one step for 4 pixels: 20 pixels to the right
    // give offset 5, which is 25 pixels of text.
    if (FTracking && FPopup->TrackingHorizontal)
        SetHOffset((Event->position().toPoint().x() - FTrackX) / 4);
}

void TJXDBComboBoxEx::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPoint At = Event->position().toPoint();
    FTracking = false;
    AtControlEdge([&] {
        if (FButtonPressed) {
            // The list opens on release, and just when the pointer is still over the button; the
            // pressed state is cleared in either case.
            FButtonPressed = false;
            if (OverButton(At.x())) {
                if (FDropped)
                    CloseUp();
                else
                    DropDown();
            }
        }
        update();
        if (At.x() > 0 && At.y() > 0 && At.x() < width() - 1 && At.y() < height() - 1 && OnClick)
            OnClick(this);
    });
}

void TJXDBComboBoxEx::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    update();
    if (OnEnter)
        AtControlEdge([this] { OnEnter(this); });
}

void TJXDBComboBoxEx::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    AtControlEdge([this] { CloseUp(); });
    update();
    if (OnExit)
        AtControlEdge([this] { OnExit(this); });
}

// Opens below the box, or above it when the list would reach below the screen.
void TJXDBComboBoxEx::DropDown()
{
    if (FDropped)
        return;
    // Set before OnDropDown, so a handler that calls DropDown again returns at once. The dataset
    // is read after the handler, which may therefore still change it.
    FDropped = true;
    if (OnDropDown)
        OnDropDown(this);
    // Font and border go to the popup before its height is worked out from RowHeight and
    // BorderSize further down.
    FPopup->resize(width(), FPopup->height());
    FPopup->SetColor(FColor);
    FPopup->SetFontColor(FFontColor);
    FPopup->setFont(font());
    FPopup->SetBorderStyle(FBorderStyle);
    FPopup->SetCtl3D(FCtl3D);
    TDataSource* S = DataSource();
    TDataSet* D = S ? S->DataSet() : nullptr;
    // A short list shrinks to its records: 3 records with FRowCount 7 ask for 3 rows. Without an
    // active dataset the full count is used.
    const int Rows = D && D->Active() ? std::min(D->RecordCount(), FRowCount) : FRowCount;
    FPopup->SetRowCount(Rows);
    const int H = FPopup->RowCount() * FPopup->RowHeight() + FPopup->BorderSize();
    FPopup->resize(width(), H);
    QPoint At = mapToGlobal(QPoint(0, height()));
    const QScreen* Screen = screen();
    if (Screen && At.y() + H > Screen->geometry().height())
        At = mapToGlobal(QPoint(0, 0)) - QPoint(0, H);
    FPopup->move(At);
    FPopup->show();
    update();
}

void TJXDBComboBoxEx::CloseUp()
{
    if (!FDropped)
        return;
    // Cleared before hiding, so a nested CloseUp, for instance from a focus change, returns early
    // and OnCloseUp is not raised twice.
    FDropped = false;
    FPopup->hide();
    // Undoes the shrinking done in DropDown and picks up a count set while the list was open.
    FPopup->SetRowCount(FRowCount);
    update();
    if (OnCloseUp)
        OnCloseUp(this);
}
