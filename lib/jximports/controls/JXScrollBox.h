#pragma once
// A framed container whose contents scroll: the frame comes from the custom
// control base, the scrolling from an inner scroll area that fills the client
// rectangle and holds the children.
#include "lib/jximports/controls/JXCControl.h"
#include "lib/jximports/controls/JXDrag.h"

#include <QMenu>
#include <QPointer>
#include <QScrollArea>

class TJXCustomScrollBox;
class TJXSBScrollControl;

// One scroll bar of the inner control, as the class library showed it: Range
// is the extent of the content, Position how far it is scrolled.
class TSBScrollBar {
public:
    int Position() const;
    void SetPosition(int Value);
    int Range() const;
    bool IsVisible() const;
    // Takes the other bar's position (the settings a form assigns).
    void Assign(const TSBScrollBar& Source) { SetPosition(Source.Position()); }

private:
    friend class TJXSBScrollControl;
    TSBScrollBar(TJXSBScrollControl* Control, Qt::Orientation Kind) : Control(Control), Kind(Kind) {}
    QScrollBar* Bar() const;
    TJXSBScrollControl* Control;
    Qt::Orientation Kind;
};

class TJXSBScrollControl : public QScrollArea {
    Q_OBJECT
public:
    explicit TJXSBScrollControl(QWidget* Parent = nullptr);

    // The widget the children live on; it scrolls.
    QWidget* Contents() const { return widget(); }
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool Value);
    // Sizes the contents to its children (and at least to the visible area).
    void UpdateRanges();

    TSBScrollBar HorzScrollBar{this, Qt::Horizontal};
    TSBScrollBar VertScrollBar{this, Qt::Vertical};

protected:
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Scrolled(bool Horizontal);
    bool FAutoScroll = true;
};

class TJXCustomScrollBox : public TJXCustomControl {
    Q_OBJECT
public:
    explicit TJXCustomScrollBox(QWidget* Parent = nullptr);
    ~TJXCustomScrollBox() override;

    TJXSBScrollControl* ScrollControl() const { return FScrollControl; }
    // The widget to parent children to. A child given to the box itself is
    // moved there.
    QWidget* Contents() const { return FScrollControl->Contents(); }
    // In the form designer children stay the box's own: the designer keeps
    // in a form only the children it placed, where it placed them.
    void SetKeepChildren(bool Value) { FKeepChildren = Value; }

    virtual void DoOnScroll(bool Horizontal);
    virtual bool GetAutoScroll() const { return FScrollControl->AutoScroll(); }
    virtual void SetAutoScroll(bool Value) { FScrollControl->SetAutoScroll(Value); }
    virtual TSBScrollBar& GetSBHorz() const { return FScrollControl->HorzScrollBar; }
    virtual void SetSBHorz(const TSBScrollBar& Value) { GetSBHorz().Assign(Value); }
    virtual TSBScrollBar& GetSBVert() const { return FScrollControl->VertScrollBar; }
    virtual void SetSBVert(const TSBScrollBar& Value) { GetSBVert().Assign(Value); }

    // DragMode, DragCursor and the drag events.
    // Shown on the context-menu event.
    QPointer<QMenu> PopupMenu;
    TDragSupport Drag{this};
    TNotifyEvent ONHScroll;
    TNotifyEvent ONVScroll;

protected:
    void childEvent(QChildEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    TJXSBScrollControl* FScrollControl = nullptr;
    bool FKeepChildren = false;
};

class TJXScrollBox : public TJXCustomScrollBox {
    Q_OBJECT
    Q_PROPERTY(bool AutoScroll READ AutoScroll WRITE SetAutoScroll)
    Q_PROPERTY(int BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(int BorderIndent READ BorderIndent WRITE SetBorderIndent)
    Q_PROPERTY(int BorderOutdent READ BorderOutdent WRITE SetBorderOutdent)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(JXChoices::TJXEdgeBorders BorderEdges READ BorderEdges WRITE SetBorderEdges)
    Q_PROPERTY(JXChoices::TJXBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
public:
    using TJXCustomScrollBox::TJXCustomScrollBox;

    bool AutoScroll() const { return GetAutoScroll(); }
    TSBScrollBar& ScrollBarHorz() const { return GetSBHorz(); }
    TSBScrollBar& ScrollBarVert() const { return GetSBVert(); }

    JX_PUBLISH(BorderColor) JX_PUBLISH(BorderEdges) JX_PUBLISH(BorderIndent)
    JX_PUBLISH(BorderOutdent) JX_PUBLISH(BorderStyle) JX_PUBLISH(BorderWidth)
};
