/*
 * Adds a colour swatch to the left of a combo box's text. The items are the same "name=value"
 * lines as in JXColorCombo, whose functions parse them; GetItem hands out the name alone.
 * DoSetEditRect divides the edit area and keeps the swatch's place in FSwatch, which paintEvent
 * fills over the base class's painting.
 */
#include "lib/jximports/controls/JXComboColor.h"

#include "lib/jximports/controls/JXColorCombo.h"

#include <QPainter>

TJXComboColor::TJXComboColor(QWidget* Parent) : TJXCustomComboBox(Parent)
{
    SetAllowNewItems(false);
    SetDropDownCount(9);
    // Filled now, not when first shown, so that a colour chosen before then
    // finds its item.
    SetItems(DefaultColorItems());
    SetEditRect();
}

void TJXComboColor::showEvent(QShowEvent* Event)
{
    if (!FCreated) {
        FCreated = true;
        // Checked on the first show only: a list emptied later stays empty.
        if (Items().isEmpty())
            SetItems(DefaultColorItems());
    }
    TJXCustomComboBox::showEvent(Event);
}

// The text moves right to leave the swatch its room.
void TJXComboColor::DoSetEditRect(QRect& Rect)
{
    // Copied before the left edge moves, since the swatch starts at the old one. At height 24 the
    // text moves by 31 and the swatch is 28 wide, twice 24 - 10.
    QRect Swatch = Rect;
    Rect.setLeft(Rect.left() + 2 * (height() - 10) + 3);
    Swatch.setRight(Rect.left() + 1 - 1);
    Swatch.adjust(2, 3, -2, -3);
    if (CorrectTop())
        Swatch.setTop(Swatch.top() - 1);
    FSwatch = Swatch;
}

QRect TJXComboColor::SwatchRect() const
{
    return FSwatch.translated(ClientRect().topLeft());
}

TJXDropDownList* TJXComboColor::CreateListBox(QWidget* Owner)
{
    return new TJXCCListBox(Owner);
}

void TJXComboColor::GetItem(int Index, QString& S) const
{
    S = Index >= 0 && Index < Items().size() ? ColorItemName(Items()[Index]) : QString();
}

bool TJXComboColor::SetText(int Index)
{
    const bool Done = TJXCustomComboBox::SetText(Index);
    // Repaints whatever the base class answered, so that the swatch follows the item.
    update();
    return Done;
}

TColor TJXComboColor::SelColor() const
{
    // Without this, no choice would give 0, which is black.
    if (ItemIndex() < 0)
        return clNone;
    return ColorOfName(Items(), SelColorName());
}

void TJXComboColor::SetSelColor(TColor Value)
{
    const int I = IndexOfColorValue(Items(), Value);
    if (I >= 0)
        SetItemIndex(I);
}

QString TJXComboColor::SelColorName() const
{
    QString S;
    GetItem(ItemIndex(), S);
    return S;
}

void TJXComboColor::SetSelColorName(const QString& Value)
{
    const int I = IndexOfColorName(Items(), Value);
    if (I >= 0)
        SetItemIndex(I);
}

void TJXComboColor::paintEvent(QPaintEvent* Event)
{
    TJXCustomComboBox::paintEvent(Event);
    if (ItemIndex() < 0)
        return;
    QPainter P(this);
    const QRect R = SwatchRect();
    P.fillRect(R, ColorToQColor(SelColor()));
    P.setPen(Qt::black);
    P.setBrush(Qt::NoBrush);
    P.drawRect(R.adjusted(0, 0, -1, -1));
}
