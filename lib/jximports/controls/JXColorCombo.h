#pragma once
// Colour pickers on the platform's combo box and list: every item is a line
// "name=value" (the value a colour as a decimal number, 0x00BBGGRR) drawn as a
// swatch beside the name. A list that is still empty when the control is first
// shown gets the sixteen German-named standard colours.
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXDrag.h"

#include <QComboBox>
#include <QListWidget>
#include <QStringList>

#include <cstdint>

class QPainter;

// The sixteen standard colours, "Schwarz=0" to "Weiß=16777215".
QStringList DefaultColorItems();
// The name of a line: the text before its first "=", the whole line without one.
QString ColorItemName(const QString& Line);
// The value of the first line bearing Name, 0 when it is no integer or there is none.
TColor ColorOfName(const QStringList& Items, const QString& Name);
// The first line whose name is Name, without regard to case; -1 when none.
int IndexOfColorName(const QStringList& Items, const QString& Name);
// The first line whose value text is Color in decimal; -1 when none.
int IndexOfColorValue(const QStringList& Items, TColor Color);
// The height of an item in Font: its pixel height + 4.
int ColorItemHeight(const QFont& Font);
// The swatch of an item drawn in R: twice as wide as high.
QRect ColorSwatchRect(const QRect& R);
// Draws one item: background (highlight when selected, else Back), the
// outlined swatch, the name beside it.
void DrawColorItem(QPainter& P, const QRect& R, const QStringList& Items, int Index, bool Selected,
                   const QPalette& Palette, TColor Back, const QFont& Font);

class TJXColorCombo : public QComboBox {
    Q_OBJECT
    // Items are the combo box's own, which Designer's item editor keeps.
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
public:
    explicit TJXColorCombo(QWidget* Parent = nullptr);
    ~TJXColorCombo() override;

    QStringList Items() const;
    void SetItems(const QStringList& Lines);
    // With a window: the control's index, choosing item 0 when none is chosen.
    int ItemIndex();
    void SetItemIndex(int Value);
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int Value) { setMaxVisibleItems(Value); }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    // Off: a flat one-line frame instead of the sunken one.
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    TColor SelColor();
    // Chooses the first item of that value; none leaves the choice.
    void SetSelColor(TColor Value);
    QString SelColorName();
    // Chooses the item of that name; none leaves the choice.
    void SetSelColorName(const QString& Value);
    int ItemHeight() const { return ColorItemHeight(font()); }
    // Whether the control has been shown (its window made).
    bool HandleAllocated() const { return FCreated; }

    TDragSupport Drag{this};

protected:
    void showEvent(QShowEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void CreateWnd();

    uint16_t FItemIndex = 0;
    TColor FColor = clWindow;
    bool FCreated = false;
    bool FCtl3D = true;
    // The list still holds only the standard colours of its making.
    bool FStandardOnly = false;
};

class TJXColorList : public QListWidget {
    Q_OBJECT
    // Items are the list's own, which Designer's item editor keeps.
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(JXChoices::TJXDBBorderStyle BorderStyle READ BorderStyleChoice WRITE SetBorderStyleChoice)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
public:
    explicit TJXColorList(QWidget* Parent = nullptr);
    ~TJXColorList() override;

    QStringList Items() const;
    void SetItems(const QStringList& Lines);
    int ItemIndex();
    void SetItemIndex(int Value);
    // Rows the height is fitted to; 0 leaves the height free.
    uint16_t RowCount() const { return FRowCount; }
    void SetRowCount(uint16_t Value);
    bool BorderSingle() const { return FBorderSingle; }
    void SetBorderSingle(bool Value);
    JXChoices::TJXDBBorderStyle BorderStyleChoice() const
    {
        return BorderSingle() ? JXChoices::TJXDBBorderStyle::bsSingle : JXChoices::TJXDBBorderStyle::bsNone;
    }
    void SetBorderStyleChoice(JXChoices::TJXDBBorderStyle Value)
    {
        SetBorderSingle(Value == JXChoices::TJXDBBorderStyle::bsSingle);
    }
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor SelColor();
    void SetSelColor(TColor Value);
    QString SelColorName();
    void SetSelColorName(const QString& Value);
    int ItemHeight() const { return ColorItemHeight(font()); }
    bool HandleAllocated() const { return FCreated; }

    TDragSupport Drag{this};

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void CreateWnd();
    void UpdateFrame();
    void FitHeight();

    uint16_t FItemIndex = 0;
    uint16_t FRowCount = 0;
    bool FBorderSingle = true;
    bool FStandardOnly = false;
    bool FCtl3D = true;
    TColor FColor = clWindow;
    bool FCreated = false;
};
