/*
 * Draws and runs a check box with two or three states, and a descendant that ties it to a database
 * field. Mouse, space bar and accelerator key all end in Click, which toggles the state unless the
 * box is read-only and then raises OnClick. SetCheckState tests the value, while StoreCheckState
 * stores it, repaints and raises OnChange. The paint gets its geometry from FittedCaption,
 * TextRect and BoxOrigin, which compute it afresh from the fields. In the data-aware box, field
 * values come in through DataChange and edits go out through UpdateData, and losing the focus asks
 * the link to update the record.
 */
#include "lib/jximports/controls/JXCheckBox.h"

#include "lib/jximports/controls/Canvas.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/DataAware.h"
#include "lib/jximports/controls/PopupMenu.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QShortcutEvent>

#include <algorithm>

// ---- the box ---------------------------------------------------------------------

void DrawCheckBox(QPainter& P, QPoint Box, TCheckBoxState State, bool Enabled, bool Pushed,
                  bool ThreeD, bool Single, const QPalette& Palette, TColor BoxColor)
{
    QRect R(Box, QSize(TJXCustomCheckBox::BoxSize, TJXCustomCheckBox::BoxSize));
    const QColor Black(0, 0, 0);
    if (ThreeD) {
        Frame3D(P, R, ColorToQColor(clBtnShadow, Palette), ColorToQColor(clBtnHighlight, Palette), 1);
        Frame3D(P, R, ColorToQColor(cl3DDkShadow, Palette), ColorToQColor(cl3DLight, Palette), 1);
    } else {
        // The flat single style draws its frame one pixel further in. The mark below is placed
        // from Box, not from R, so it does not move with this.
        if (Single)
            R.adjust(1, 1, -1, -1);
        Frame3D(P, R, Black, Black, 1);
    }
    P.fillRect(R, ColorToQColor(Pushed ? clBtnFace : BoxColor, Palette));
    if (State == cbUnchecked)
        return;
    // The system's 7 × 7 mark: columns 3 .. 9 of the box, three pixels high.
    static constexpr int Tops[7] = {5, 6, 7, 6, 5, 4, 3};
    // Grayed uses the same mark as checked, only in the shadow colour, so a disabled checked box
    // and a grayed one show the same mark.
    const QColor Mark = State == cbGrayed || !Enabled ? ColorToQColor(clBtnShadow, Palette)
                                                       : ColorToQColor(clWindowText, Palette);
    // The first column fills rows 5 to 7, the third, the lowest point, rows 7 to 9, and the last
    // rows 3 to 5.
    for (int C = 0; C < 7; ++C)
        P.fillRect(Box.x() + 3 + C, Box.y() + Tops[C], 1, 3, Mark);
}

// ---- the control -------------------------------------------------------------------

TJXCustomCheckBox::TJXCustomCheckBox(QWidget* Parent) : QWidget(Parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the background with this attribute, so paintEvent has to fill the whole
    // rectangle itself before it draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TJXCustomCheckBox::SetBounds(int Left, int Top, int Width, int Height)
{
    // With auto size the height belongs to AdjustHeight, so the caller's value is dropped and the
    // current one kept.
    if (FAutoSize)
        Height = height();
    setGeometry(Left, Top, Width, Height);
    update();
}

void TJXCustomCheckBox::AdjustHeight()
{
    // A font height of 16 gives 17 without a border, 24 with a single 3D border and 22 with a
    // single flat one.
    int H = fontMetrics().height() + 1;
    if (FBorderStyle == TCBBorderStyle::bsSingle)
        H += FCtl3D ? 7 : 5;
    FDefaultSize.OwnResize([&] { resize(width(), H); });
    update();
}

void TJXCustomCheckBox::SetAutoSize(bool Value)
{
    if (FAutoSize == Value)
        return;
    FAutoSize = Value;
    if (Value)
        AdjustHeight();
}

// Defines a writer that does nothing for an equal value and otherwise stores and repaints. Text
// and box positions need no update here, because the paint derives them from these fields each
// time.
#define JX_CB_WRITER(Setter, Field, Type) \
    void TJXCustomCheckBox::Setter(Type Value) \
    {                                          \
        if (Field == Value)                    \
            return;                            \
        Field = Value;                         \
        update();                              \
    }
JX_CB_WRITER(SetAlignment, FAlignment, TAlignment)
JX_CB_WRITER(SetBorderIndent, FBorderIndent, uint16_t)
JX_CB_WRITER(SetBorderStyle, FBorderStyle, TCBBorderStyle)
JX_CB_WRITER(SetBoxIndent, FBoxIndent, uint16_t)
JX_CB_WRITER(SetCapAlign, FCaptionAlign, TAlignment)
JX_CB_WRITER(SetCapIndent, FCaptionIndent, uint16_t)
JX_CB_WRITER(SetColor, FColor, TColor)
#undef JX_CB_WRITER

void TJXCustomCheckBox::SetCtl3D(bool Value)
{
    if (FCtl3D == Value)
        return;
    FCtl3D = Value;
    if (FAutoSize)
        AdjustHeight();
    update();
}

void TJXCustomCheckBox::SetBoxColor(TColor Value)
{
    if (FBoxColor == Value)
        return;
    FBoxColor = Value;
    if (FCheckState != cbGrayed)
        update();
}

void TJXCustomCheckBox::SetAllowGrayed(bool Value)
{
    if (FAllowGrayed == Value)
        return;
    FAllowGrayed = Value;
    // The grayed state must not outlast the permission for it, so the box falls back to unchecked.
    if (!Value && FCheckState == cbGrayed)
        SetCheckState(cbUnchecked);
}

void TJXCustomCheckBox::SetCheckState(TCheckBoxState Value)
{
    // Thrown before anything is stored, so a refused value leaves the state as it was.
    if (Value == cbGrayed && !FAllowGrayed)
        throw EPropertyError();
    StoreCheckState(Value);
}

// Stores without asking whether grayed is allowed; callers settle that first. OnChange runs only
// on a real change and already sees the new state.
void TJXCustomCheckBox::StoreCheckState(TCheckBoxState Value)
{
    if (FCheckState == Value)
        return;
    FCheckState = Value;
    update();
    if (OnChange)
        OnChange(this);
}

void TJXCustomCheckBox::Toggle()
{
    // With grayed allowed the cycle is unchecked, grayed, checked, unchecked; without it the box
    // alternates between unchecked and checked.
    switch (FCheckState) {
    case cbUnchecked: SetCheckState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetCheckState(cbUnchecked); break;
    case cbGrayed: SetCheckState(cbChecked); break;
    }
}

void TJXCustomCheckBox::Click()
{
    // Read-only stops the toggle but not OnClick, which runs after it and so sees the new state.
    if (!FReadOnly)
        Toggle();
    if (OnClick)
        OnClick(this);
}

void TJXCustomCheckBox::SetCaption(const QString& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    GrabAccelerator();
    FitCaption();
    update();
}

void TJXCustomCheckBox::GrabAccelerator()
{
    // The old key is released first, or it would go on triggering the box after the caption
    // changed. An id of 0 means that no key is held; a caption of "&Save" grabs Alt+S.
    if (FShortcut)
        releaseShortcut(FShortcut);
    FShortcut = 0;
    const QKeySequence Key = QKeySequence::mnemonic(FCaption);
    if (!Key.isEmpty())
        FShortcut = grabShortcut(Key);
}

// ---- geometry of the paint -----------------------------------------------------------

void TJXCustomCheckBox::FitCaption()
{
    if (FCaption.isEmpty())
        return;
    const int Text = fontMetrics().size(Qt::TextSingleLine | Qt::TextShowMnemonic, FCaption).width();
    // Adds up the same parts that AvailableWidth subtracts, plus one spare pixel. At this width
    // AvailableWidth returns Text + 1, so FittedCaption cuts nothing.
    FDefaultSize.FitWidth(BoxSize + FBoxIndent + FCaptionIndent + 2 * FBorderIndent + Text + 1);
}

int TJXCustomCheckBox::AvailableWidth() const
{
    return width() - BoxSize - FBoxIndent - FCaptionIndent - 2 * FBorderIndent;
}

namespace {
// Measuring and drawing share these flags, so the ampersand of an accelerator is treated alike in
// both and the widths agree.
constexpr int TextFlags = Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextDontClip;
}

QString TJXCustomCheckBox::FittedCaption() const
{
    const QFontMetrics FM = fontMetrics();
    const int Avail = AvailableWidth();
    QString S = FCaption;
    // Drops one character at a time from the side away from the alignment, so a right-aligned
    // caption keeps its end and the others keep their start. If not even one character fits, the
    // result is empty.
    while (!S.isEmpty() && FM.size(TextFlags, S).width() > Avail) {
        if (FCaptionAlign == taRightJustify)
            S.remove(0, 1);
        else
            S.chop(1);
    }
    return S;
}

QRect TJXCustomCheckBox::TextRect() const
{
    const QFontMetrics FM = fontMetrics();
    const QString S = FittedCaption();
    // The height comes from the font rather than the text, so an empty caption still gives the
    // focus ring a line's height.
    const QSize Size(FM.size(TextFlags, S).width(), FM.height());
    QRect T(QPoint(0, 0), Size);
    T.translate(FBorderIndent, (height() - Size.height()) / 2);
    if (FBorderStyle == TCBBorderStyle::bsSingle)
        T.translate(0, -1);
    // Right justify means the text stands right of the box, so it starts after the box and its
    // indent.
    if (FAlignment == taRightJustify)
        T.translate(FBoxIndent + BoxSize, 0);
    // A left-aligned text starts after the caption indent. A right-aligned one ends that far
    // before the space kept for the border indent or the box, since AvailableWidth has already
    // taken the indent off.
    T.translate(FCaptionAlign == taRightJustify ? AvailableWidth() - Size.width() : FCaptionIndent, 0);
    return T;
}

QPoint TJXCustomCheckBox::BoxOrigin() const
{
    const int X = FAlignment == taLeftJustify ? width() - FBorderIndent - BoxSize - FBoxIndent
                                              : FBorderIndent + FBoxIndent;
    int Y = (height() - BoxSize) / 2;
    // With a single border the text moves up one pixel at any height, the box only when the height
    // is odd.
    if (height() % 2 == 1 && FBorderStyle == TCBBorderStyle::bsSingle)
        Y -= 1;
    return {X, Y};
}

// ---- painting ------------------------------------------------------------------------

void TJXCustomCheckBox::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    const QRect R = rect();
    P.fillRect(R, ColorToQColor(FColor, palette()));
    P.setFont(font());

    const QString S = FittedCaption();
    const QRect T = TextRect();
    if (!S.isEmpty()) {
        if (isEnabled()) {
            P.setPen(palette().color(QPalette::WindowText));
            P.drawText(T, TextFlags, S);
        } else {
            // The white copy, one pixel right and down, must come first: the grey text drawn over
            // it then looks engraved.
            P.setPen(QColor(255, 255, 255));
            P.drawText(T.translated(1, 1), TextFlags, S);
            P.setPen(QColor(128, 128, 128));
            P.drawText(T, TextFlags, S);
        }
    }
    if (hasFocus()) {
        QRect F = T.adjusted(-1, -1, 1, 1);
        // The single border has moved the text up a pixel, so the ring grows at the bottom there;
        // otherwise its top comes down one.
        if (FBorderStyle == TCBBorderStyle::bsSingle)
            F.setBottom(F.bottom() + 1);
        else
            F.setTop(F.top() + 1);
        // A text starting at x = 0 would put the ring's left side at -1, outside the control, so
        // both sides are held within it.
        F.setLeft(std::max(F.left(), R.left()));
        F.setRight(std::min(F.right(), R.right()));
        // A dotted ring, every other pixel, as the system's focus rectangle.
        const QColor Dot = palette().color(QPalette::WindowText);
        for (int X = F.left(); X <= F.right(); X += 2) {
            P.fillRect(X, F.top(), 1, 1, Dot);
            P.fillRect(X, F.bottom(), 1, 1, Dot);
        }
        for (int Y = F.top(); Y <= F.bottom(); Y += 2) {
            P.fillRect(F.left(), Y, 1, 1, Dot);
            P.fillRect(F.right(), Y, 1, 1, Dot);
        }
    }
    const bool Single = FBorderStyle == TCBBorderStyle::bsSingle;
    // A read-only box never looks pushed, and the 3D frame needs both the single border and
    // FCtl3D.
    DrawCheckBox(P, BoxOrigin(), FCheckState, isEnabled(), FPressed && !FReadOnly, Single && FCtl3D,
                 Single, palette(), FBoxColor);
}

// ---- input -----------------------------------------------------------------------------

bool TJXCustomCheckBox::event(QEvent* Event)
{
    if (Event->type() == QEvent::Shortcut) {
        auto* S = static_cast<QShortcutEvent*>(Event);
        if (S->shortcutId() == FShortcut && isEnabled() && isVisible()) {
            setFocus(Qt::ShortcutFocusReason);
            // The control losing the focus may take it back, as DoExit does when the update fails.
            // The click happens only if the focus really arrived, but the shortcut counts as
            // handled either way.
            if (hasFocus())
                AtControlEdge([this] { Click(); });
            return true;
        }
    }
    return QWidget::event(Event);
}

void TJXCustomCheckBox::changeEvent(QEvent* Event)
{
    // Both the automatic height and the caption's width are measured with the font, so a new font
    // means fitting both again.
    if (Event->type() == QEvent::FontChange && FAutoSize)
        AdjustHeight();
    if (Event->type() == QEvent::FontChange)
        FitCaption();
    if (Event->type() == QEvent::EnabledChange || Event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(Event);
}

void TJXCustomCheckBox::keyPressEvent(QKeyEvent* Event)
{
    int Key = Event->key();
    if (OnKeyDown)
        OnKeyDown(this, Key, ShiftStateOf(Event->modifiers(), Qt::NoButton));
    // Follows the latest key pressed, so pressing another key while the space bar is down cancels
    // the click. A key of 0 ends the handling here, before OnKeyPress and QWidget see it.
    FSpaceDown = Key == Qt::Key_Space;
    if (Key == 0)
        return;
    if (OnKeyPress && Event->text().size() == 1) {
        QChar Char = Event->text().at(0);
        OnKeyPress(this, Char);
    }
    // The space bar is kept, as it works the box; other keys go to QWidget, which lets them travel
    // on to the parent.
    if (!FSpaceDown)
        QWidget::keyPressEvent(Event);
}

void TJXCustomCheckBox::keyReleaseEvent(QKeyEvent* Event)
{
    // A held key sends repeated releases; skipping them makes the space bar click once, when it is
    // really let go.
    if (Event->isAutoRepeat())
        return;
    int Key = Event->key();
    if (OnKeyUp)
        OnKeyUp(this, Key, ShiftStateOf(Event->modifiers(), Qt::NoButton));
    const bool Click = Key == Qt::Key_Space && FSpaceDown;
    FSpaceDown = false;
    // The local Click hides the method of that name, hence the explicit this.
    if (Click)
        AtControlEdge([this] { this->Click(); });
}

void TJXCustomCheckBox::mousePressEvent(QMouseEvent* Event)
{
    const QPoint At = Event->position().toPoint();
    if (Event->button() == Qt::LeftButton) {
        FPressed = true;
        update();
    }
    if (OnMouseDown)
        OnMouseDown(this, MouseButtonOf(Event->button()), ShiftStateOf(*Event), At.x(), At.y());
}

void TJXCustomCheckBox::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPoint At = Event->position().toPoint();
    // Read before FPressed is cleared below. The click needs a left press that began here and a
    // release inside the control, and it comes after OnMouseUp.
    const bool WasPressed = FPressed && Event->button() == Qt::LeftButton;
    if (Event->button() == Qt::LeftButton) {
        FPressed = false;
        update();
    }
    if (OnMouseUp)
        OnMouseUp(this, MouseButtonOf(Event->button()), ShiftStateOf(*Event), At.x(), At.y());
    if (WasPressed && rect().contains(At))
        AtControlEdge([this] { Click(); });
}

void TJXCustomCheckBox::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint At = Event->position().toPoint();
    if (OnMouseMove)
        OnMouseMove(this, ShiftStateOf(*Event), At.x(), At.y());
}

void TJXCustomCheckBox::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    update();
    if (OnEnter)
        OnEnter(this);
}

void TJXCustomCheckBox::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    // Otherwise a space bar pressed before the focus left could still click on a release after it
    // came back.
    FSpaceDown = false;
    update();
    if (OnExit)
        OnExit(this);
}

// ---- data-aware box ------------------------------------------------------------------

TJXDBCheckBox::TJXDBCheckBox(QWidget* Parent) : TJXCustomCheckBox(Parent)
{
    TagDataAware(this, [this] { return DataSource(); });
    FDataLink.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
    FDataLink.OnUpdateData = [this](TFieldDataLink&) { UpdateData(); };
    StoreCheckState(cbUnchecked);
}

TJXDBCheckBox::~TJXDBCheckBox()
{
    // The callbacks hold this, so they are unhooked before the members go, and the link cannot
    // call into a half-destroyed box.
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnUpdateData = nullptr;
}

void TJXDBCheckBox::SetDataSource(TDataSource* Value)
{
    FDataLink.SetDataSource(Value);
    DataChange();
}

void TJXDBCheckBox::SetDataField(const QString& Value)
{
    FDataLink.SetFieldName(Value);
    DataChange();
}

void TJXDBCheckBox::SetValueChecked(const QString& Value)
{
    FValueChecked = Value;
    DataChange();
}

void TJXDBCheckBox::SetValueUnchecked(const QString& Value)
{
    FValueUnchecked = Value;
    DataChange();
}

void TJXDBCheckBox::SetReadOnly(bool Value)
{
    // The link and the box each act on their own flag, so both have to be set together.
    FDataLink.ReadOnly = Value;
    TJXCustomCheckBox::SetReadOnly(Value);
}

TCheckBoxState TJXDBCheckBox::GetFieldState() const
{
    const TField* F = GetField();
    // Grayed stands for a missing field, a null and a text in neither list, until the end turns it
    // into unchecked where grayed is not allowed.
    TCheckBoxState State = cbGrayed;
    if (F && !F->IsNull()) {
        if (F->DataType() == ftBoolean) {
            State = F->AsBoolean() ? cbChecked : cbUnchecked;
        } else {
            const QString Text = F->AsString();
            auto Matches = [&](const QString& List) {
                for (const QString& Entry : List.split(QLatin1Char(';')))
                    if (Text.compare(Entry, Qt::CaseInsensitive) == 0)
                        return true;
                return false;
            };
            // With "Y;Yes" as the checked list a field text of "yes" gives checked. A text in both
            // lists counts as checked, since that list is asked first.
            if (Matches(FValueChecked))
                State = cbChecked;
            else if (Matches(FValueUnchecked))
                State = cbUnchecked;
        }
    }
    if (State == cbGrayed && !AllowGrayed())
        State = cbUnchecked;
    return State;
}

void TJXDBCheckBox::DataChange()
{
    // Showing a field's value must not count as an edit, so this goes past SetCheckState, which
    // would call Edit and Modified.
    StoreCheckState(GetFieldState());
}

void TJXDBCheckBox::UpdateData()
{
    TField* F = GetField();
    if (!F)
        return;
    // Grayed is written as null, which GetFieldState reads back as grayed. A text field gets the
    // first entry of its list, so "Y;Yes" writes "Y".
    if (CheckState() == cbGrayed)
        F->Clear();
    else if (F->DataType() == ftBoolean)
        F->SetAsBoolean(GetChecked());
    else
        F->SetAsString((GetChecked() ? FValueChecked : FValueUnchecked).section(QLatin1Char(';'), 0, 0));
}

void TJXDBCheckBox::SetCheckState(TCheckBoxState Value)
{
    if (Value == cbGrayed && !AllowGrayed())
        throw EPropertyError();
    // The link has to agree to edit before the state changes; if it refuses, the box goes on
    // showing the field's value.
    if (Value == CheckState() || !FDataLink.Edit())
        return;
    StoreCheckState(Value);
    FDataLink.Modified();
}

void TJXDBCheckBox::Toggle()
{
    if (!FDataLink.Edit())
        return;
    TJXCustomCheckBox::Toggle();
}

void TJXDBCheckBox::keyPressEvent(QKeyEvent* Event)
{
    TJXCustomCheckBox::keyPressEvent(Event);
    switch (Event->key()) {
    case Qt::Key_Backspace:
    // The space bar opens the edit on the press, while the toggle waits for the release.
    case Qt::Key_Space: FDataLink.Edit(); break;
    // Esc goes on to the form, which asks what becomes of the change.
    default: break;
    }
}

void TJXDBCheckBox::DoExit()
{
    try {
        FDataLink.UpdateRecord();
    } catch (...) {
        // When the update fails the focus returns to the box, so the user stays at the value, and
        // the exception goes on to the caller.
        setFocus();
        throw;
    }
}

void TJXDBCheckBox::focusOutEvent(QFocusEvent* Event)
{
    // The update is tried before the inherited handler, so OnExit runs after it.
    AtControlEdge([this] { DoExit(); });
    TJXCustomCheckBox::focusOutEvent(Event);
}

void TJXCustomCheckBox::contextMenuEvent(QContextMenuEvent* Event)
{
    if (!ShowPopupMenu(PopupMenu, *Event))
        QWidget::contextMenuEvent(Event);
}
