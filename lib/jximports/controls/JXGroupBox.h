#pragma once
// A framed group box with a raised or lowered frame and an embossed caption
// when disabled; and groups that create and lay out one child control per
// line of a string list: radio buttons or check boxes.
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXDrag.h"
#include "platform/os/TAlignment.h"

#include <QFont>
#include <QStringList>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class QCheckBox;
class QRadioButton;

// Scoped: the names repeat those of the framed controls' border styles.

using TJXGroupChangeEvent = std::function<void(QObject* Sender, uint16_t ItemIndex)>;

class TJXGroupBox : public QWidget, public TAlignHost {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
    Q_PROPERTY(JXChoices::TJXGBBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
public:
    explicit TJXGroupBox(QWidget* Parent = nullptr);

    TJXGBBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TJXGBBorderStyle Value);
    bool Enabled() const { return FEnabled; }
    // Passed on to every child control.
    void SetEnabled(bool Value);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    TAlign Align() const { return GetAlign(this); }
    void SetAlign(TAlign Value) { ::SetAlign(this, Value); }
    // Aligned controls stay inside the frame, below the caption.
    QRect AlignRect() const override;
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& Value) { setToolTip(Value); }

    // DragMode, DragCursor and the drag events.
    // Shown on the context-menu event.
    QPointer<QMenu> PopupMenu;
    TDragSupport Drag{this};
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    virtual void Paint(QPainter& P);
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    TJXGBBorderStyle FBorderStyle = TJXGBBorderStyle::bsLowered;
    bool FEnabled = true;
    QString FCaption;
    TColor FColor = clBtnFace;
    bool FCtl3D = true;
    bool FPressed = false;
};

class TJXCustomObjectGroup : public TJXGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(QStringList Hints READ Hints WRITE SetHints)
    Q_PROPERTY(JXChoices::TJXGBArrangement ColArrange READ ColArrange WRITE SetColArrange)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(int ObjFixedWidth READ ObjFixedWidth WRITE SetObjFixedWidth)
    Q_PROPERTY(int ObjFixedHeight READ ObjFixedHeight WRITE SetObjFixedHeight)
    Q_PROPERTY(int ObjHorzIndent READ ObjHorzIndent WRITE SetObjHorzIndent)
    Q_PROPERTY(int ObjHorzSpacing READ ObjHorzSpacing WRITE SetObjHorzSpacing)
    Q_PROPERTY(int ObjVertIndent READ ObjVertIndent WRITE SetObjVertIndent)
    Q_PROPERTY(int ObjVertSpacing READ ObjVertSpacing WRITE SetObjVertSpacing)
    // After Items, which a form sets first: the index is kept within them.
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
public:
    explicit TJXCustomObjectGroup(QWidget* Parent = nullptr);

    // Indexes of SetWordValue.
    enum {
        wvObjFixedWidth = 1, wvObjFixedHeight, wvObjHorzIndent, wvObjHorzSpacing,
        wvObjVertIndent, wvObjVertSpacing, wvColumns, wvItemIndex
    };
    // 1 .. 7 store a changed value and lay out (Columns takes 1 for 0);
    // 8 is the ItemIndex writer.
    void SetWordValue(int Index, uint16_t Value);

    const QStringList& Items() const { return FItems; }
    void SetItems(const QStringList& Value);
    const QStringList& Hints() const { return FHints; }
    void SetHints(const QStringList& Value);
    TJXGBArrangement ColArrange() const { return FColArrange; }
    void SetColArrange(TJXGBArrangement Value);
    uint16_t Columns() const { return FColumns; }
    uint16_t ObjFixedWidth() const { return FObjFixedWidth; }
    uint16_t ObjFixedHeight() const { return FObjFixedHeight; }
    uint16_t ObjHorzIndent() const { return FObjHorzIndent; }
    uint16_t ObjHorzSpacing() const { return FObjHorzSpacing; }
    uint16_t ObjVertIndent() const { return FObjVertIndent; }
    uint16_t ObjVertSpacing() const { return FObjVertSpacing; }
    uint16_t ItemIndex() const { return FItemIndex; }
    void SetItemIndex(uint16_t Value) { SetWordValue(wvItemIndex, Value); }
    void SetColumns(uint16_t Value) { SetWordValue(wvColumns, Value); }
    void SetObjFixedWidth(uint16_t Value) { SetWordValue(wvObjFixedWidth, Value); }
    void SetObjFixedHeight(uint16_t Value) { SetWordValue(wvObjFixedHeight, Value); }
    void SetObjHorzIndent(uint16_t Value) { SetWordValue(wvObjHorzIndent, Value); }
    void SetObjHorzSpacing(uint16_t Value) { SetWordValue(wvObjHorzSpacing, Value); }
    void SetObjVertIndent(uint16_t Value) { SetWordValue(wvObjVertIndent, Value); }
    void SetObjVertSpacing(uint16_t Value) { SetWordValue(wvObjVertSpacing, Value); }
    int ObjectCount() const { return int(FObjects.size()); }
    QWidget* Object(int Index) const;

    TJXGroupChangeEvent OnChange;

protected:
    virtual QWidget* CreateObj();
    virtual int GetObjHeight();
    virtual void SetObjItems() {}
    virtual void SetObjCreateParams(QWidget* /*Obj*/) {}
    virtual void DoChange();

    void ArrangeObjects();
    // The click of every object selects it.
    void ObjectClicked(QWidget* Obj);
    const QList<QWidget*>& Objects() const { return FObjects; }

    void changeEvent(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;

private:
    void ItemsChanged();
    void HintsChanged();

    QList<QWidget*> FObjects;
    QStringList FHints;
    QStringList FItems;
    TJXGBArrangement FColArrange = caLeftToRight;
    uint16_t FColumns = 1;
    uint16_t FObjFixedWidth = 0;
    uint16_t FObjFixedHeight = 0;
    uint16_t FObjHorzIndent = 8;
    uint16_t FObjHorzSpacing = 8;
    uint16_t FObjVertIndent = 8;
    uint16_t FObjVertSpacing = 8;
    uint16_t FItemIndex = 0;
};

// What the radio and the check group share: the buttons' text side and font.
class TJXButtonObjectGroup : public TJXCustomObjectGroup {
    Q_OBJECT
    Q_PROPERTY(TextAlignment::TAlignment BtnAlignment READ BtnAlignment WRITE SetBtnAlignment)
    Q_PROPERTY(QFont BtnFont READ BtnFont WRITE SetBtnFont)
public:
    explicit TJXButtonObjectGroup(QWidget* Parent = nullptr);

    // taRightJustify: the text right of the button.
    TAlignment BtnAlignment() const { return FBtnAlignment; }
    void SetBtnAlignment(TAlignment Value);
    QFont BtnFont() const { return FBtnFont; }
    // Copied into every object's font; the objects are laid out again.
    void SetBtnFont(const QFont& Value);

protected:
    int GetObjHeight() override;
    void SetObjCreateParams(QWidget* Obj) override;

private:
    TAlignment FBtnAlignment = taRightJustify;
    QFont FBtnFont;
};

class TJXRadioGroup : public TJXButtonObjectGroup {
    Q_OBJECT
public:
    using TJXButtonObjectGroup::TJXButtonObjectGroup;
    QRadioButton* GetObject(int Index) const;

protected:
    QWidget* CreateObj() override;
    void SetObjItems() override;
    void DoChange() override;
};

class TJXCheckGroup : public TJXButtonObjectGroup {
    Q_OBJECT
public:
    using TJXButtonObjectGroup::TJXButtonObjectGroup;
    QCheckBox* GetObject(int Index) const;
    // False outside the list.
    bool GetState(int Index) const;
    // Sets the box and makes it the current item.
    void SetState(int Index, bool Value);

protected:
    QWidget* CreateObj() override;
    // An item "caption<TAB>state" checks its box for the state "1" or "TRUE"
    // in any case; an item without a tab leaves the box as it is.
    void SetObjItems() override;
};
