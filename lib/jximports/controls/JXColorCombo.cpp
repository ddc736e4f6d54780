/*
 * Turns "name=value" colour lines into painted rows of swatch and name, and builds a combo box and
 * a list on them. Both controls give a delegate callbacks into themselves, so a row is painted
 * from the items and background of that moment. They share a life cycle: the constructor fills in
 * the standard colours and then watches the model, an index set before the first show is only
 * stored, and CreateWnd applies it on that show. The setters by colour or name search the lines
 * and go through SetItemIndex; the getters go back from index to name to value.
 */
#include "lib/jximports/controls/JXColorCombo.h"
#include "lib/jximports/controls/ListBorder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QPainter>
#include <QProxyStyle>
#include <QStyledItemDelegate>
#include <QStylePainter>

// Red sits in the lowest byte: Dunkelrot=128 is 0x000080, Dunkelblau=8388608 is 0x800000.
QStringList DefaultColorItems()
{
    return {QStringLiteral("Schwarz=0"),          QStringLiteral("Dunkelrot=128"),
            QStringLiteral("Dunkelgrün=32768"),   QStringLiteral("Ocker=32896"),
            QStringLiteral("Dunkelblau=8388608"), QStringLiteral("Purpurrot=8388736"),
            QStringLiteral("Blaugrün=8421376"),   QStringLiteral("Dunkelgrau=8421504"),
            QStringLiteral("Grau=12632256"),      QStringLiteral("Rot=255"),
            QStringLiteral("Grün=65280"),         QStringLiteral("Gelb=65535"),
            QStringLiteral("Blau=16711680"),      QStringLiteral("Lila=16711935"),
            QStringLiteral("Aquamarin=16776960"), QStringLiteral("Weiß=16777215")};
}

QString ColorItemName(const QString& Line)
{
    const int Eq = Line.indexOf(QLatin1Char('='));
    return Eq < 0 ? Line : Line.left(Eq);
}

namespace {

// The value text of a line: behind its first "=", empty without one.
QString ValueText(const QString& Line)
{
    const int Eq = Line.indexOf(QLatin1Char('='));
    return Eq < 0 ? QString() : Line.mid(Eq + 1);
}

}  // namespace

TColor ColorOfName(const QStringList& Items, const QString& Name)
{
    // The first line with the name decides, even when its value does not parse: the result is then
    // 0 and a later line of the same name is not tried.
    for (const QString& Line : Items) {
        if (ColorItemName(Line).compare(Name, Qt::CaseInsensitive) != 0)
            continue;
        bool Ok = false;
        const int V = ValueText(Line).trimmed().toInt(&Ok);
        return Ok ? TColor(V) : 0;
    }
    return 0;
}

int IndexOfColorName(const QStringList& Items, const QString& Name)
{
    for (int I = 0; I < Items.size(); ++I)
        if (ColorItemName(Items[I]).compare(Name, Qt::CaseInsensitive) == 0)
            return I;
    return -1;
}

int IndexOfColorValue(const QStringList& Items, TColor Color)
{
    // Compared as text, not as a number: "Rot= 255" is not found for 255 here, although
    // ColorOfName trims the blank and reads 255 from it.
    const QString Text = QString::number(Color);
    for (int I = 0; I < Items.size(); ++I)
        if (ValueText(Items[I]) == Text)
            return I;
    return -1;
}

int ColorItemHeight(const QFont& Font)
{
    // QFontInfo gives the pixel size of the font really used; QFont::pixelSize() would be -1 for a
    // font set in points. 13 pixels make a row of 17.
    return QFontInfo(Font).pixelSize() + 4;
}

QRect ColorSwatchRect(const QRect& R)
{
    // Two pixels stay free above and below: a row of 17 gives a swatch of 26 × 13.
    const int H = R.height() - 4;
    return QRect(R.left() + 2, R.top() + 2, 2 * H, H);
}

void DrawColorItem(QPainter& P, const QRect& R, const QStringList& Items, int Index, bool Selected,
                   const QPalette& Palette, TColor Back, const QFont& Font)
{
    P.fillRect(R, Selected ? Palette.color(QPalette::Highlight) : ColorToQColor(Back, Palette));
    // The background is already filled, so an index of -1 leaves a blank field rather than old
    // pixels.
    if (Index < 0 || Index >= Items.size())
        return;
    const QString Name = ColorItemName(Items[Index]);
    const QRect Swatch = ColorSwatchRect(R);
    // Looked up by name as in SelColor, so of two lines with one name both show the colour of the
    // first.
    P.fillRect(Swatch, ColorToQColor(ColorOfName(Items, Name)));
    P.setPen(Qt::black);
    P.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel beyond the rectangle at the right and bottom; the shrinking
    // keeps the outline inside the swatch.
    P.drawRect(Swatch.adjusted(0, 0, -1, -1));
    // QRect::right() is the last pixel inside, hence the + 1 before the gap of 2. In a row 100
    // wide and 17 high at 0 the swatch ends at 27, the text starts at 30 and is 70 wide, ending at
    // 99.
    const QRect Text(Swatch.right() + 1 + 2, Swatch.top() - 1, R.right() - Swatch.right() - 2,
                     Swatch.height() + 2);
    P.setFont(Font);
    P.setPen(Palette.color(Selected ? QPalette::HighlightedText : QPalette::Text));
    P.drawText(Text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Name);
}

namespace {

// Draws the items of a combo's popup or of a list at the fixed item height.
class ColorItemDelegate : public QStyledItemDelegate {
public:
    using Items = std::function<QStringList()>;
    using Back = std::function<TColor()>;
    ColorItemDelegate(QWidget* Owner, Items GetItems, Back GetBack)
        : QStyledItemDelegate(Owner), FOwner(Owner), FItems(std::move(GetItems)), FBack(std::move(GetBack))
    {
    }
    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        DrawColorItem(*P, Option.rect, FItems(), Index.row(), Option.state & QStyle::State_Selected,
                      FOwner->palette(), FBack(), FOwner->font());
    }
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex&) const override
    {
        return QSize(Option.rect.width(), ColorItemHeight(FOwner->font()));
    }

private:
    QWidget* FOwner;
    Items FItems;
    Back FBack;
};

// The application's style, but the combo's list drops down below it.
class ListPopupStyle : public QProxyStyle {
public:
    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                  QStyleHintReturn* Return) const override
    {
        if (Hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }
};

}  // namespace

// ---- combo ----------------------------------------------------------------------

namespace {

// The standard colours stand in the list from its making, so that a colour
// chosen before the first show finds its item; they are what an empty list
// gets when first shown. A line added from outside before then (a form
// loader or generated form code adding the designed lines one by one) makes
// the list that line's own: the standard colours go, as they would never
// have come to a list that was not empty when shown.
void DropStandardColoursForLinesOfItsOwn(QObject* List, QAbstractItemModel& Model, bool& StandardOnly)
{
    // Works on the reported range: one line appended to the sixteen arrives as First = Last = 16,
    // so nothing is removed behind it and rows 0 to 15 go.
    QObject::connect(&Model, &QAbstractItemModel::rowsInserted, List,
                     [&Model, &StandardOnly](const QModelIndex&, int First, int Last) {
                         if (!StandardOnly)
                             return;
                         StandardOnly = false;
                         // The rows behind the new ones go first; removing the front ones first
                         // would shift Last.
                         Model.removeRows(Last + 1, Model.rowCount() - Last - 1);
                         Model.removeRows(0, First);
                     });
    // Once a row has been taken out, the rest counts as a list of its own, and later insertions no
    // longer clear it.
    QObject::connect(&Model, &QAbstractItemModel::rowsRemoved, List, [&StandardOnly] { StandardOnly = false; });
}

}  // namespace

TJXColorCombo::TJXColorCombo(QWidget* Parent) : QComboBox(Parent)
{
    setItemDelegate(new ColorItemDelegate(
        this, [this] { return Items(); }, [this] { return FColor; }));
    // Styles that open the list over the combo show every item and ignore
    // the drop-down count.
    static ListPopupStyle* const Shared = [] {
        // setStyle() takes no ownership, so one style can serve all the combos, and the
        // application object deletes it.
        auto* Style = new ListPopupStyle;
        Style->setParent(QCoreApplication::instance());
        return Style;
    }();
    setStyle(Shared);
    setMaxVisibleItems(9);
    // Filled now, not when first shown, so that a colour chosen by name or
    // value before then finds its item.
    addItems(DefaultColorItems());
    FStandardOnly = true;
    // Connected after the fill, whose own insertion would otherwise switch the flag off at once.
    DropStandardColoursForLinesOfItsOwn(this, *model(), FStandardOnly);
    resize(145, ColorItemHeight(font()) + 6);
}

// The model goes after the flag its connections write.
TJXColorCombo::~TJXColorCombo()
{
    disconnect(model(), nullptr, this, nullptr);
}

QStringList TJXColorCombo::Items() const
{
    QStringList Lines;
    for (int I = 0; I < count(); ++I)
        Lines << itemText(I);
    return Lines;
}

void TJXColorCombo::SetItems(const QStringList& Lines)
{
    // With the flag off the insertion handler leaves the new lines alone. After the first show the
    // stored index is applied to them again; before it, CreateWnd does so.
    FStandardOnly = false;
    clear();
    addItems(Lines);
    if (FCreated)
        SetItemIndex(FItemIndex);
}

void TJXColorCombo::CreateWnd()
{
    // Set before SetItemIndex, which otherwise only stores its value and returns. Clearing
    // FStandardOnly means that lines added from now on join the standard colours instead of
    // replacing them.
    FCreated = true;
    FStandardOnly = false;
    if (count() == 0)
        addItems(DefaultColorItems());
    SetItemIndex(FItemIndex);
}

void TJXColorCombo::showEvent(QShowEvent* Event)
{
    if (!FCreated)
        CreateWnd();
    QComboBox::showEvent(Event);
}

// An existing list always has a choice.
int TJXColorCombo::ItemIndex()
{
    if (!FCreated)
        return FItemIndex;
    if (currentIndex() < 0 && count() > 0)
        setCurrentIndex(0);
    // Stored in 16 bits: no choice, -1, becomes 65535, which SetItemIndex turns back into -1 for a
    // list of fewer lines.
    FItemIndex = uint16_t(currentIndex());
    return currentIndex();
}

void TJXColorCombo::SetItemIndex(int Value)
{
    FItemIndex = uint16_t(Value);
    if (!FCreated)
        return;
    setCurrentIndex(Value < count() ? Value : -1);
    FItemIndex = uint16_t(currentIndex());
}

void TJXColorCombo::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    update();
}

TColor TJXColorCombo::SelColor()
{
    return ColorOfName(Items(), SelColorName());
}

// Works before the first show too: 255 finds "Rot=255" at index 9, which is stored and chosen by
// CreateWnd.
void TJXColorCombo::SetSelColor(TColor Value)
{
    const int I = IndexOfColorValue(Items(), Value);
    if (I >= 0)
        SetItemIndex(I);
}

QString TJXColorCombo::SelColorName()
{
    const int I = ItemIndex();
    // Before the first show the index is the stored one, not yet checked against the list, so it
    // may lie beyond the end.
    return I >= 0 && I < count() ? ColorItemName(itemText(I)) : QString();
}

void TJXColorCombo::SetSelColorName(const QString& Value)
{
    const int I = IndexOfColorName(Items(), Value);
    if (I >= 0)
        SetItemIndex(I);
}

// The chosen item is drawn as in the list, inside the combo's frame.
void TJXColorCombo::paintEvent(QPaintEvent*)
{
    QStylePainter P(this);
    QStyleOptionComboBox Option;
    initStyleOption(&Option);
    // Emptied so that the style has no text or icon of its own to show; DrawColorItem paints the
    // name.
    Option.currentText.clear();
    Option.currentIcon = QIcon();
    Option.frame = FCtl3D;
    P.drawComplexControl(QStyle::CC_ComboBox, Option);
    if (!FCtl3D) {
        P.setPen(ColorToQColor(clWindowFrame, palette()));
        P.setBrush(Qt::NoBrush);
        P.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QRect Field = style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, this);
    // Centres the row in the edit field: 17 pixels in a field of 21 leave 2 above.
    const QRect Item(Field.left(), Field.top() + (Field.height() - ItemHeight()) / 2, Field.width(), ItemHeight());
    // Takes currentIndex() and not ItemIndex(), which would choose item 0 and so change the
    // control while painting.
    DrawColorItem(P, Item, Items(), currentIndex(), hasFocus(), palette(), FColor, font());
}

void TJXColorCombo::SetCtl3D(bool Value)
{
    if (FCtl3D == Value)
        return;
    FCtl3D = Value;
    update();
}

void TJXColorCombo::changeEvent(QEvent* Event)
{
    QComboBox::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        update();
}

// ---- list -----------------------------------------------------------------------

TJXColorList::TJXColorList(QWidget* Parent) : QListWidget(Parent)
{
    setItemDelegate(new ColorItemDelegate(
        this, [this] { return Items(); }, [this] { return FColor; }));
    // Lets the view measure one row for all, which holds because sizeHint takes its height from
    // the list's font alone.
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    UpdateFrame();
    addItems(DefaultColorItems());
    FStandardOnly = true;
    DropStandardColoursForLinesOfItsOwn(this, *model(), FStandardOnly);
    resize(145, 97);
}

// The base class still owns the model after FStandardOnly is gone, so the handlers writing the
// flag are detached first.
TJXColorList::~TJXColorList()
{
    disconnect(model(), nullptr, this, nullptr);
}

QStringList TJXColorList::Items() const
{
    QStringList Lines;
    for (int I = 0; I < count(); ++I)
        Lines << item(I)->text();
    return Lines;
}

void TJXColorList::SetItems(const QStringList& Lines)
{
    FStandardOnly = false;
    clear();
    addItems(Lines);
    if (FCreated)
        SetItemIndex(FItemIndex);
}

// Same order as in the combo: flag, fill, index. The height is then fitted with the font the list
// has when shown.
void TJXColorList::CreateWnd()
{
    FCreated = true;
    FStandardOnly = false;
    if (count() == 0)
        addItems(DefaultColorItems());
    SetItemIndex(FItemIndex);
    FitHeight();
}

void TJXColorList::showEvent(QShowEvent* Event)
{
    if (!FCreated)
        CreateWnd();
    QListWidget::showEvent(Event);
}

int TJXColorList::ItemIndex()
{
    if (!FCreated)
        return FItemIndex;
    if (currentRow() < 0 && count() > 0)
        setCurrentRow(0);
    FItemIndex = uint16_t(currentRow());
    return currentRow();
}

void TJXColorList::SetItemIndex(int Value)
{
    FItemIndex = uint16_t(Value);
    if (!FCreated)
        return;
    // An index past the end clears the choice; the next ItemIndex() call then chooses row 0 if
    // there is one.
    setCurrentRow(Value < count() ? Value : -1);
    FItemIndex = uint16_t(currentRow());
}

void TJXColorList::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    // Item views paint their rows on the viewport, so updating the list widget itself would not
    // redraw them.
    viewport()->update();
}

TColor TJXColorList::SelColor()
{
    return ColorOfName(Items(), SelColorName());
}

void TJXColorList::SetSelColor(TColor Value)
{
    const int I = IndexOfColorValue(Items(), Value);
    if (I >= 0)
        SetItemIndex(I);
}

QString TJXColorList::SelColorName()
{
    const int I = ItemIndex();
    return I >= 0 && I < count() ? ColorItemName(item(I)->text()) : QString();
}

void TJXColorList::SetSelColorName(const QString& Value)
{
    const int I = IndexOfColorName(Items(), Value);
    if (I >= 0)
        SetItemIndex(I);
}

void TJXColorList::SetRowCount(uint16_t Value)
{
    FRowCount = Value;
    FitHeight();
}

void TJXColorList::SetBorderSingle(bool Value)
{
    FBorderSingle = Value;
    UpdateFrame();
    FitHeight();
}

void TJXColorList::SetCtl3D(bool Value)
{
    FCtl3D = Value;
    UpdateFrame();
    FitHeight();
}

// The frame takes what the height adds for it: two rings of 3-D, one flat.
void TJXColorList::UpdateFrame()
{
    ApplyListBorder(*this, FBorderSingle, FCtl3D);
}

// A fitted height holds against every later resize (layouts, alignment).
void TJXColorList::FitHeight()
{
    // Both limits must be released, or the height of an earlier row count would stay fixed.
    if (FRowCount == 0) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // With rows of 17 pixels, five rows need 89 with the 3-D frame, 87 with the flat one and 85
    // without a border.
    const int Border = !FBorderSingle ? 0 : FCtl3D ? 4 : 2;
    const int H = FRowCount * ColorItemHeight(font()) + Border;
    // setFixedHeight can resize the list, and resizeEvent calls this method again; the test ends
    // that circle once height and both limits agree.
    if (H != height() || minimumHeight() != H || maximumHeight() != H)
        setFixedHeight(H);
}

void TJXColorList::resizeEvent(QResizeEvent* Event)
{
    QListWidget::resizeEvent(Event);
    FitHeight();
}

void TJXColorList::changeEvent(QEvent* Event)
{
    QListWidget::changeEvent(Event);
    if (Event->type() == QEvent::FontChange) {
        // The row heights come from the font, so the rows are laid out anew before the total
        // height is fitted.
        doItemsLayout();
        FitHeight();
    }
}
