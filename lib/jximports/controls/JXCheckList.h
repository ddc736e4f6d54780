#pragma once
// A list with a three-state check box in front of (or behind) every item.
// The state lives with the item (its data: 0 unchecked, 1 checked, 2 grayed).
// A click on a box cycles the state; while the button is held the box looks
// pushed as long as the pointer is over it, and a release elsewhere changes
// nothing. Clicking the selected item again can deselect it.
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXCheckBox.h"
#include "lib/jximports/controls/JXDrag.h"
#include "platform/os/TAlignment.h"

#include <QListWidget>

#include <algorithm>
#include <functional>

using TJXCLClickEvent = std::function<void(QObject* Sender, int ItemIndex)>;
using TJXCLCheckEvent =
    std::function<void(QObject* Sender, int ItemIndex, TCheckBoxState State, bool Checked)>;

class TJXCheckList : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(TextAlignment::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(JXChoices::TJXDBBorderStyle BorderStyle READ BorderStyleChoice WRITE SetBorderStyleChoice)
    Q_PROPERTY(bool ExtendedSelect READ ExtendedSelect WRITE SetExtendedSelect)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
    // Items are the list's own, which Designer's item editor keeps.
    Q_PROPERTY(int TabWidth READ TabWidth WRITE SetTabWidth)
public:
    explicit TJXCheckList(QWidget* Parent = nullptr);

    static constexpr int BoxSize = 13;
    // The width the box takes beside the text: item height + 2, at most 17.
    static int CheckWidthFor(int ItemHeight) { return std::min(ItemHeight + 2, 17); }

    // Right (the default) puts the box at the left of the text, left at the right end.
    TAlignment Alignment() const { return FAlignment; }
    virtual void SetAlignment(TAlignment Value);
    bool AllowGrayed() const { return FAllowGrayed; }
    virtual void SetAllowGrayed(bool Value);
    bool ExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool Value) { FExtendedSelect = Value; }
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    int TabWidth() const { return FTabWidth; }
    void SetTabWidth(int Value);
    int Columns() const { return FColumns; }
    void SetColumns(int Value);
    // The column width the list's width gives (0 without columns).
    int ColumnWidth() const { return FColumnWidth; }
    // Single 3-D, single flat or no border; decides the frame and the column width.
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
    QStringList Items() const;
    void SetItems(const QStringList& Lines);
    void AddItem(const QString& Line);
    int ItemIndex() const;

    virtual bool GetChecked(int Index) const;
    virtual void SetChecked(int Index, bool Value);
    virtual TCheckBoxState GetState(int Index) const;
    // Grayed is refused while AllowGrayed is off.
    virtual void SetState(int Index, TCheckBoxState Value);
    // Unchecked → grayed (with AllowGrayed) or checked, checked → unchecked,
    // grayed → checked. Returns the new state.
    TCheckBoxState ToggleCheckbox(int Index);
    bool Checked(int Index) const { return GetChecked(Index); }
    TCheckBoxState State(int Index) const { return GetState(Index); }

    int CheckWidth() const { return CheckWidthFor(FItemHeight); }
    // The box of an item, in the viewport's coordinates.
    QRect CheckboxRect(int Index) const;
    QRect ItemRect(int Index) const;
    int ItemAt(QPoint ViewportPoint) const;
    // Draws item Index into Rect (the whole item).
    void DrawItem(QPainter& P, QRect Rect, int Index, bool Selected) const;

    TJXCLClickEvent OnClick;
    TJXCLCheckEvent OnCheck;
    TDragSupport Drag{this};

protected:
    virtual void DrawCheckbox(QPainter& P, int Index, QRect Rect) const;
    virtual void InvalidateCheckbox(int Index);

    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void SelectionNotice();
    void UpdateFrame();
    void UpdateColumns();
    void StoreState(int Index, TCheckBoxState Value);

    int FLastClicked = -1;
    bool FDeselected = false;
    int FPressedIndex = -1;
    QPoint FPressPoint{-1, -1};
    TAlignment FAlignment = taRightJustify;
    bool FAllowGrayed = false;
    bool FExtendedSelect = true;
    int FItemHeight = 16;
    int FTabWidth = 0;
    int FColumns = 0;
    int FColumnWidth = 0;
    bool FBorderSingle = true;
    bool FCtl3D = true;
};
