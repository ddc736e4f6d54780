/*
 * Draws a captioned frame box and, built on it, groups that keep one child widget per string of a
 * list. Setting the items runs ItemsChanged, which adds or deletes widgets until the counts match,
 * fills in texts and hints, and places the widgets in a grid. Derived groups take part through
 * CreateObj, SetObjCreateParams, SetObjItems and GetObjHeight. A click travels through
 * ObjectClicked to SetWordValue, which limits the index and calls DoChange, so clicks and
 * assignments from code end in the same OnChange event.
 */
#include "lib/jximports/controls/JXGroupBox.h"

#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/PopupMenu.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>

#include <algorithm>

// ---- group box --------------------------------------------------------------------

TJXGroupBox::TJXGroupBox(QWidget* Parent) : QWidget(Parent)
{
    // Qt does not erase the background of an opaque widget, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(185, 105);
}

void TJXGroupBox::SetBorderStyle(TJXGBBorderStyle Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    update();
}

void TJXGroupBox::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    // The group goes first, because Qt ignores enabling a child whose parent is still disabled.
    // The loop then overwrites whatever enabled state each direct child had of its own.
    setEnabled(Value);
    for (QWidget* Child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        Child->setEnabled(Value);
    FEnabled = Value;
    Realign(this);
    update();
}

void TJXGroupBox::SetCaption(const QString& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    update();
}

void TJXGroupBox::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    update();
}

void TJXGroupBox::SetCtl3D(bool Value)
{
    if (FCtl3D == Value)
        return;
    FCtl3D = Value;
    update();
}

void TJXGroupBox::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    P.fillRect(rect(), ColorToQColor(FColor, palette()));
    Paint(P);
}

// Rectangles here are the class library's: right and bottom lie outside.
QRect TJXGroupBox::AlignRect() const
{
    QRect Area = rect();
    // The caption's height comes off the top before the frame's one or two pixels: with a font 16
    // pixels high and Ctl3D on, the area starts at x 2, y 18.
    Area.setTop(Area.top() + QFontMetrics(font()).height());
    Area.adjust(1, 1, -1, -1);
    if (FCtl3D)
        Area.adjust(1, 1, -1, -1);
    return Area;
}

void TJXGroupBox::Paint(QPainter& P)
{
    P.setFont(font());
    const QFontMetrics FM(font());
    const int H = FM.height();
    auto FrameRect = [&](int L, int T, int R, int B, TColor C) {
        if (R - L < 1 || B - T < 1)
            return;
        P.setPen(ColorToQColor(C, palette()));
        P.setBrush(Qt::NoBrush);
        P.drawRect(QRect(QPoint(L, T), QPoint(R - 1, B - 1)));
    };
    // The top line runs through the middle of the caption: a font height of 16 puts T at 7. The
    // caption's background, filled later, cuts the gap into that line, so the frame must be drawn
    // first.
    int L = 0, T = H / 2 - 1, R = width(), B = height();
    if (FCtl3D) {
        const bool Raised = FBorderStyle == TJXGBBorderStyle::bsRaised;
        // Two frames one pixel apart make the bevel. The upper left one is drawn second and wins
        // where they cross; exchanging the colours turns raised into lowered.
        ++L, ++T;
        FrameRect(L, T, R, B, Raised ? clBtnShadow : clBtnHighlight);
        FrameRect(L - 1, T - 1, R - 1, B - 1, Raised ? clBtnHighlight : clBtnShadow);
    } else {
        FrameRect(L, T, R, B, clWindowFrame);
    }
    if (FCaption.isEmpty())
        return;
    // The added spaces are measured and filled along with the text, which keeps the frame line
    // away from the letters.
    const QString S = QLatin1Char(' ') + FCaption + QLatin1Char(' ');
    constexpr int Flags = Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignTop;
    const QRect Text(QPoint(8, 0), QSize(FM.size(Flags, S).width(), H));
    if (isEnabled()) {
        P.fillRect(Text, ColorToQColor(FColor, palette()));
        P.setPen(palette().color(QPalette::WindowText));
        P.drawText(Text, Flags, S);
        return;
    }
    // Disabled text is embossed: a highlight copy one pixel down and right, then the shadow copy
    // over it. In the reverse order the highlight would cover parts of the shadow text.
    P.fillRect(Text.translated(1, 1), ColorToQColor(FColor, palette()));
    P.setPen(ColorToQColor(clBtnHighlight, palette()));
    P.drawText(Text.translated(1, 1), Flags, S);
    P.setPen(ColorToQColor(clBtnShadow, palette()));
    P.drawText(Text, Flags, S);
}

void TJXGroupBox::changeEvent(QEvent* Event)
{
    // AlignRect depends on the font's height, so aligned controls need new places as well as a
    // repaint.
    if (Event->type() == QEvent::FontChange) {
        update();
        Realign(this);
    }
    if (Event->type() == QEvent::EnabledChange || Event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(Event);
}

void TJXGroupBox::mousePressEvent(QMouseEvent* Event)
{
    FireMousePress(*this, *Event, FPressed, OnMouseDown);
}

void TJXGroupBox::mouseReleaseEvent(QMouseEvent* Event)
{
    FireMouseRelease(*this, *Event, FPressed, OnMouseUp, OnClick);
}

void TJXGroupBox::mouseMoveEvent(QMouseEvent* Event)
{
    FireMouseMove(*this, *Event, OnMouseMove);
}

void TJXGroupBox::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // Qt delivers a double click in place of the second press, so the press handling runs here
    // too, after OnDblClick.
    if (OnDblClick)
        OnDblClick(this);
    mousePressEvent(Event);
}

void TJXGroupBox::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    if (OnEnter)
        OnEnter(this);
}

void TJXGroupBox::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    if (OnExit)
        OnExit(this);
}

// ---- object group ----------------------------------------------------------------

TJXCustomObjectGroup::TJXCustomObjectGroup(QWidget* Parent) : TJXGroupBox(Parent)
{
    // Tab stops at the group, while its objects take focus by click only; focusInEvent hands the
    // focus on to the current object.
    setFocusPolicy(Qt::TabFocus);
}

QWidget* TJXCustomObjectGroup::Object(int Index) const
{
    return Index >= 0 && Index < FObjects.size() ? FObjects.at(Index) : nullptr;
}

QWidget* TJXCustomObjectGroup::CreateObj()
{
    return new QWidget(this);
}

int TJXCustomObjectGroup::GetObjHeight()
{
    return 0;
}

void TJXCustomObjectGroup::DoChange()
{
    if (OnChange)
        OnChange(this, FItemIndex);
}

void TJXCustomObjectGroup::SetItems(const QStringList& Value)
{
    FItems = Value;
    ItemsChanged();
}

void TJXCustomObjectGroup::SetHints(const QStringList& Value)
{
    FHints = Value;
    HintsChanged();
}

// Widgets are reused by position and only the difference is created or deleted at the end of the
// list, so the remaining objects keep their state when the texts change.
void TJXCustomObjectGroup::ItemsChanged()
{
    while (FObjects.size() < FItems.size()) {
        QWidget* Obj = CreateObj();
        FObjects.append(Obj);
        Obj->setParent(this);
        Obj->setEnabled(Enabled());
        Obj->setFocusPolicy(Qt::ClickFocus);
        SetObjCreateParams(Obj);
    }
    while (FObjects.size() > FItems.size())
        delete FObjects.takeLast();
    SetObjItems();
    HintsChanged();
    ArrangeObjects();
    // The index is corrected last, when the objects exist in their new number. Cutting five items
    // to three with index 4 selects 2 and fires the change event; an empty list ends at 0 and
    // fires it too.
    if (FItemIndex >= FItems.size())
        SetWordValue(wvItemIndex, uint16_t(std::max<qsizetype>(FItems.size() - 1, 0)));
}

void TJXCustomObjectGroup::HintsChanged()
{
    for (int I = 0; I < FObjects.size() && I < FHints.size(); ++I)
        FObjects.at(I)->setToolTip(FHints.at(I));
}

void TJXCustomObjectGroup::SetColArrange(TJXGBArrangement Value)
{
    if (FColArrange == Value)
        return;
    FColArrange = Value;
    ArrangeObjects();
}

void TJXCustomObjectGroup::SetWordValue(int Index, uint16_t Value)
{
    uint16_t* Field = nullptr;
    switch (Index) {
    case wvObjFixedWidth: Field = &FObjFixedWidth; break;
    case wvObjFixedHeight: Field = &FObjFixedHeight; break;
    case wvObjHorzIndent: Field = &FObjHorzIndent; break;
    case wvObjHorzSpacing: Field = &FObjHorzSpacing; break;
    case wvObjVertIndent: Field = &FObjVertIndent; break;
    case wvObjVertSpacing: Field = &FObjVertSpacing; break;
    case wvColumns:
        Field = &FColumns;
        // ArrangeObjects divides by the column count, so it must not become 0.
        Value = std::max<uint16_t>(Value, 1);
        break;
    case wvItemIndex: {
        // An index past the end is limited, not refused: 9 with three objects gives 2, and without
        // objects the result is 0. DoChange runs even when the index stays the same.
        const int Last = std::max<int>(int(FObjects.size()) - 1, 0);
        FItemIndex = uint16_t(std::min<int>(Value, Last));
        DoChange();
        if (!FObjects.isEmpty() && hasFocus())
            FObjects.at(FItemIndex)->setFocus();
        return;
    }
    default: return;
    }
    if (*Field == Value)
        return;
    *Field = Value;
    ArrangeObjects();
}

void TJXCustomObjectGroup::ArrangeObjects()
{
    if (FObjects.isEmpty())
        return;
    QRect R = rect();
    R.setTop(R.top() + QFontMetrics(font()).height());
    const int Shrink = Ctl3D() ? 2 : 1;
    R.adjust(Shrink, Shrink, -Shrink, -Shrink);
    const int Count = int(FObjects.size());
    // A fixed width of 0 means sharing the room. In a box 185 wide with Ctl3D, 181 pixels remain;
    // two columns with the default indent and spacing of 8 get (181 - 8 - 16) / 2 = 78 each.
    const int W = FObjFixedWidth ? FObjFixedWidth
                                 : (R.width() - (FColumns - 1) * FObjHorzSpacing - 2 * FObjHorzIndent) / FColumns;
    const int H = FObjFixedHeight ? FObjFixedHeight : GetObjHeight();
    // Rounded up, so a partly filled row counts. Seven objects in three columns need 3 rows;
    // object 5 then lands in row 1, column 2 from left to right, or in row 2, column 1 when
    // columns are filled first.
    const int Rows = (Count + FColumns - 1) / FColumns;
    for (int K = 0; K < Count; ++K) {
        const int Row = FColArrange == caLeftToRight ? K / FColumns : K % Rows;
        const int Col = FColArrange == caLeftToRight ? K % FColumns : K / Rows;
        FObjects.at(K)->setGeometry(R.left() + FObjHorzIndent + Col * (W + FObjHorzSpacing),
                                    R.top() + FObjVertIndent + Row * (H + FObjVertSpacing), W, H);
    }
    // Qt leaves a child hidden when it is added to a parent already on screen, so new objects are
    // shown here, once they have their place.
    for (QWidget* Obj : FObjects)
        Obj->setVisible(true);
    update();
}

void TJXCustomObjectGroup::ObjectClicked(QWidget* Obj)
{
    const int Index = int(FObjects.indexOf(Obj));
    if (Index >= 0)
        SetWordValue(wvItemIndex, uint16_t(Index));
}

void TJXCustomObjectGroup::changeEvent(QEvent* Event)
{
    TJXGroupBox::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        ArrangeObjects();
}

void TJXCustomObjectGroup::resizeEvent(QResizeEvent* Event)
{
    TJXGroupBox::resizeEvent(Event);
    ArrangeObjects();
}

void TJXCustomObjectGroup::focusInEvent(QFocusEvent* Event)
{
    TJXGroupBox::focusInEvent(Event);
    // While the left button is held the focus stays with the group; otherwise, as after Tab, it
    // moves to the current object.
    if (!FObjects.isEmpty() && !(QApplication::mouseButtons() & Qt::LeftButton))
        FObjects.at(std::min<int>(FItemIndex, int(FObjects.size()) - 1))->setFocus();
}

// ---- radio and check group ----------------------------------------------------------

TJXButtonObjectGroup::TJXButtonObjectGroup(QWidget* Parent)
    : TJXCustomObjectGroup(Parent), FBtnFont(font())
{
}

void TJXButtonObjectGroup::SetBtnAlignment(TAlignment Value)
{
    if (FBtnAlignment == Value)
        return;
    FBtnAlignment = Value;
    // Right-to-left layout puts the text left of the button's mark. Values other than
    // taLeftJustify give the left-to-right layout.
    for (QWidget* Obj : Objects())
        Obj->setLayoutDirection(Value == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TJXButtonObjectGroup::SetBtnFont(const QFont& Value)
{
    FBtnFont = Value;
    for (QWidget* Obj : Objects())
        Obj->setFont(Value);
    ArrangeObjects();
}

int TJXButtonObjectGroup::GetObjHeight()
{
    // Measures the buttons' own font, which can differ from the group's caption font.
    return QFontMetrics(FBtnFont).height();
}

void TJXButtonObjectGroup::SetObjCreateParams(QWidget* Obj)
{
    Obj->setLayoutDirection(FBtnAlignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
    Obj->setFont(FBtnFont);
    // ItemsChanged calls this once per new object, so each button has a single connection. The
    // lambda keeps the pointer, not an index, and ObjectClicked looks up the position at the time
    // of the click.
    if (auto* Button = qobject_cast<QAbstractButton*>(Obj))
        connect(Button, &QAbstractButton::clicked, this,
                [this, Obj] { AtControlEdge([&] { ObjectClicked(Obj); }); });
}

QWidget* TJXRadioGroup::CreateObj()
{
    return new QRadioButton(this);
}

QRadioButton* TJXRadioGroup::GetObject(int Index) const
{
    // The cast relies on CreateObj making each object of this group a QRadioButton.
    return static_cast<QRadioButton*>(Object(Index));
}

void TJXRadioGroup::SetObjItems()
{
    for (int I = 0; I < ObjectCount(); ++I)
        GetObject(I)->setText(Items().at(I));
    // A form does not store the default ItemIndex 0, so it is never written:
    // the buttons show it all the same, as ItemIndex reports it.
    if (QRadioButton* Button = GetObject(ItemIndex()); Button && !Button->isChecked())
        Button->setChecked(true);
}

void TJXRadioGroup::DoChange()
{
    // The button is checked before the event goes out, so an OnChange handler already sees the new
    // selection.
    if (QRadioButton* Button = GetObject(ItemIndex()))
        Button->setChecked(true);
    TJXCustomObjectGroup::DoChange();
}

QWidget* TJXCheckGroup::CreateObj()
{
    return new QCheckBox(this);
}

QCheckBox* TJXCheckGroup::GetObject(int Index) const
{
    return static_cast<QCheckBox*>(Object(Index));
}

bool TJXCheckGroup::GetState(int Index) const
{
    const QCheckBox* Box = GetObject(Index);
    return Box && Box->isChecked();
}

void TJXCheckGroup::SetState(int Index, bool Value)
{
    QCheckBox* Box = GetObject(Index);
    if (!Box)
        return;
    // setChecked does not emit clicked, so the change event comes from SetItemIndex, even if the
    // box already had this state.
    Box->setChecked(Value);
    SetItemIndex(uint16_t(Index));
}

void TJXCheckGroup::SetObjItems()
{
    for (int I = 0; I < ObjectCount(); ++I) {
        const QString& Item = Items().at(I);
        const qsizetype Tab = Item.indexOf(QLatin1Char('\t'));
        if (Tab < 0) {
            GetObject(I)->setText(Item);
            continue;
        }
        GetObject(I)->setText(Item.left(Tab));
        // Further tabs are dropped: "Red", two tabs and "1" give the caption "Red" and a checked
        // box. Other states, an empty one included, clear the box.
        const QString State = Item.mid(Tab + 1).remove(QLatin1Char('\t')).toUpper();
        GetObject(I)->setChecked(State == QStringLiteral("1") || State == QStringLiteral("TRUE"));
    }
}

void TJXGroupBox::contextMenuEvent(QContextMenuEvent* Event)
{
    if (!ShowPopupMenu(PopupMenu, *Event))
        QWidget::contextMenuEvent(Event);
}
