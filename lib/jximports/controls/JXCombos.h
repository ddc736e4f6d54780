#pragma once
// The library's own combo box: a button edit whose button drops down a list
// painted by the library, which asks its owner for the items. Incremental
// search completes the typed text in the edit; texts that name no item are
// accepted or refused on leaving; index changes made while the list is open
// can wait until it closes. The list never takes the focus: the combo keeps
// it and forwards its keys.
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/JXButtonEdit.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QScrollBar;

using TJXDLGetItemCountEvent = std::function<void(QObject* Sender, int& ItemCount)>;
using TJXDLGetItemEvent = std::function<void(QObject* Sender, int Index, QString& Item)>;
using TJXCCBNewItemEvent = std::function<void(QObject* Sender, const QString& NewItem, bool& Accept)>;

// A frameless window of items under (or above) its combo, shown without
// activation.
class TJXDropDownList : public QWidget {
    Q_OBJECT
public:
    explicit TJXDropDownList(QWidget* Owner);

    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int Value);
    int ItemHeight() const { return FItemHeight; }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    int TopIndex() const { return FTopIndex; }
    void SetTopIndex(int Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

    // The area the items are painted in, inside the border and beside the scroll bar.
    QRect ClientRect() const;
    QRect ItemRect(int Index) const;
    // The item at a point of the client area; outside it -1 with Exact, else
    // the point is taken one pixel inside. Past the last item: -1 with
    // Exact, else the last item.
    int ItemAtPos(int X, int Y, bool Exact) const;
    QScrollBar* ScrollBar() const { return FScroll; }
    // Rows that fit the list's height.
    int VisibleRows() const;

    virtual void ResetItemHeight();
    virtual void UpdateScrollBar(bool ResetTop);
    virtual int GetItemCount() const;
    virtual void GetItem(int Index, QString& S) const;

    TNotifyEvent OnClick;
    TJXDLGetItemCountEvent OnGetItemCount;
    TJXDLGetItemEvent OnGetItem;

protected:
    virtual void PaintItem(QPainter& P, const QRect& Rect, int Index, bool Selected);

    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    QScrollBar* FScroll;
    int FDropDownCount = 8;
    int FItemHeight = 16;
    int FItemIndex = -1;
    int FTopIndex = 0;
    TColor FColor = clWindow;
    bool FPressed = false;
};

class TJXCustomComboBox : public TJXCustomButtonEdit {
    Q_OBJECT
public:
    explicit TJXCustomComboBox(QWidget* Parent = nullptr);
    ~TJXCustomComboBox() override;

    void DropDown();
    void CloseUp();
    bool DroppedDown() const { return FDroppedDown; }
    TJXDropDownList* List() const { return FList; }

    bool AllowCancel() const { return FAllowCancel; }
    void SetAllowCancel(bool Value) { FAllowCancel = Value; }
    bool AllowEmpty() const { return FAllowEmpty; }
    void SetAllowEmpty(bool Value) { FAllowEmpty = Value; }
    bool AllowNewItems() const { return FAllowNewItems; }
    void SetAllowNewItems(bool Value) { FAllowNewItems = Value; }
    bool AutoDropDown() const { return FAutoDropDown; }
    void SetAutoDropDown(bool Value) { FAutoDropDown = Value; }
    bool AutoSearch() const { return FAutoSearch; }
    void SetAutoSearch(bool Value) { FAutoSearch = Value; }
    bool DropDownChangeEvent() const { return FDropDownChangeEvent; }
    void SetDropDownChangeEvent(bool Value) { FDropDownChangeEvent = Value; }
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int Value) { FDropDownCount = Value; }
    const QStringList& Items() const { return FItems; }
    // Replaces the items; the index is applied again.
    void SetItems(const QStringList& Lines);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);

    TNotifyEvent OnIndexChange;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TJXCCBNewItemEvent OnNewItem;
    TNotifyEvent OnChange;

    // The search of a typed character (255 stands for Delete), as typing does.
    void KeyPressSearch(QChar Key);

protected:
    virtual TJXDropDownList* CreateListBox(QWidget* Owner);
    virtual void DestroyListBox();
    virtual void GetItem(int Index, QString& S) const;
    // Puts the item's text into the edit; false when there is no such item.
    virtual bool SetText(int Index);
    virtual void IndexChange();
    // New items: the index is applied again for their texts.
    virtual void ItemsChanged();
    void DoButtonClick() override;
    // The exit handling; false when the text was refused and the focus kept.
    virtual bool ExitCheck();
    int ItemCount() const { return FItems.size(); }
    // The first item whose text equals S without regard to case; -1 when none.
    int IndexOfText(const QString& S) const;

    void keyPressEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void InsertPasted(const QString& Text) override;

private:
    void Accept();
    void Paste();
    void MoveIndex(int To);
    int AddItem(const QString& S);
    // The key-press logic of a character; true when it was consumed.
    bool KeyPress(QChar& Key);

    TJXDropDownList* FList = nullptr;
    bool FDroppedDown = false;
    bool FPendingChange = false;
    int FSavedIndex = -1;
    bool FCancelling = false;
    bool FAllowCancel = false;
    bool FAllowEmpty = true;
    bool FAllowNewItems = true;
    bool FAutoDropDown = true;
    bool FAutoSearch = false;
    int FDropDownCount = 8;
    QStringList FItems;
    bool FSorted = false;
    int FItemIndex = -1;
    bool FDropDownChangeEvent = false;
};

class TJXComboBox : public TJXCustomComboBox {
    Q_OBJECT
    Q_PROPERTY(bool AllowCancel READ AllowCancel WRITE SetAllowCancel)
    Q_PROPERTY(bool AllowEmpty READ AllowEmpty WRITE SetAllowEmpty)
    Q_PROPERTY(bool AllowNewItems READ AllowNewItems WRITE SetAllowNewItems)
    Q_PROPERTY(bool AutoDropDown READ AutoDropDown WRITE SetAutoDropDown)
    Q_PROPERTY(bool AutoSearch READ AutoSearch WRITE SetAutoSearch)
    Q_PROPERTY(bool DropDownChangeEvent READ DropDownChangeEvent WRITE SetDropDownChangeEvent)
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    // After the items it chooses from.
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(QCursor ButtonCursor READ ButtonCursor WRITE SetButtonCursor)
    Q_PROPERTY(bool ButtonVisible READ ButtonVisible WRITE SetButtonVisible)
    Q_PROPERTY(int ButtonWidth READ ButtonWidth WRITE SetButtonWidth)
    Q_PROPERTY(bool CorrectLeft READ CorrectLeft WRITE SetCorrectLeft)
    Q_PROPERTY(bool CorrectTop READ CorrectTop WRITE SetCorrectTop)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
public:
    using TJXCustomComboBox::TJXCustomComboBox;
};

// The combo box bound to a field: the field's text picks the item, and
// choosing an item puts the data set into edit mode.
class TJXCustomDBComboBox : public TJXCustomComboBox {
    Q_OBJECT
public:
    explicit TJXCustomDBComboBox(QWidget* Parent = nullptr);
    ~TJXCustomDBComboBox() override;

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* Value);
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& Value);
    bool ReadOnly() const { return FDataLink.ReadOnly; }
    void SetReadOnly(bool Value) { FDataLink.ReadOnly = Value; }
    TField* Field() const { return FDataLink.Field(); }
    TFieldDataLink& DataLink() { return FDataLink; }
    void Reset();

    // In the form designer a control without a field shows its own name;
    // the program never switches this on.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);

protected:
    void IndexChange() override;
    void ItemsChanged() override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void InsertPasted(const QString& Text) override;

private:
    void DataChange();
    void UpdateData();

    TFieldDataLink FDataLink;
    TAlignment FAlignment = taLeftJustify;
    bool FFocused = false;
    bool FSettingIndex = false;
    bool FDesigning = false;
    // The user typed or chose since the text was last handed in.
    bool FChanged = false;
};

class TJXDBComboBox : public TJXCustomDBComboBox {
    Q_OBJECT
    Q_PROPERTY(bool AllowCancel READ AllowCancel WRITE SetAllowCancel)
    Q_PROPERTY(bool AllowEmpty READ AllowEmpty WRITE SetAllowEmpty)
    Q_PROPERTY(bool AllowNewItems READ AllowNewItems WRITE SetAllowNewItems)
    Q_PROPERTY(bool AutoDropDown READ AutoDropDown WRITE SetAutoDropDown)
    Q_PROPERTY(bool AutoSearch READ AutoSearch WRITE SetAutoSearch)
    Q_PROPERTY(bool DropDownChangeEvent READ DropDownChangeEvent WRITE SetDropDownChangeEvent)
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(QCursor ButtonCursor READ ButtonCursor WRITE SetButtonCursor)
    Q_PROPERTY(bool ButtonVisible READ ButtonVisible WRITE SetButtonVisible)
    Q_PROPERTY(int ButtonWidth READ ButtonWidth WRITE SetButtonWidth)
    Q_PROPERTY(bool CorrectLeft READ CorrectLeft WRITE SetCorrectLeft)
    Q_PROPERTY(bool CorrectTop READ CorrectTop WRITE SetCorrectTop)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    using TJXCustomDBComboBox::TJXCustomDBComboBox;
};
