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
    // With AutoScroll the extent of the children, else the range set.
    int Range() const;
    // A range set by hand switches the control's AutoScroll off.
    void SetRange(int Value);
    int Increment() const;
    void SetIncrement(int Value);
    // Whether the bar may show; it shows while the content is larger.
    bool Visible() const;
    void SetVisible(bool Value);
    bool IsVisible() const;
    // Takes the other bar's settings (what a form assigns): visibility,
    // range (only one set by hand), increment and position.
    void Assign(const TSBScrollBar& Source);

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
    // The ranges set by hand, used without AutoScroll.
    QSize FixedRange() const { return FRange; }
    void SetFixedRange(const QSize& Value);

    TSBScrollBar HorzScrollBar{this, Qt::Horizontal};
    TSBScrollBar VertScrollBar{this, Qt::Vertical};

protected:
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Scrolled(bool Horizontal);
    bool FAutoScroll = true;
    QSize FRange{0, 0};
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
    Q_PROPERTY(QColor BorderColor READ BorderColorAsColor WRITE SetBorderColorAsColor)
    JX_COLOR_PROPERTY(BorderColor, SetBorderColor)
    Q_PROPERTY(int BorderIndent READ BorderIndent WRITE SetBorderIndent)
    Q_PROPERTY(int BorderOutdent READ BorderOutdent WRITE SetBorderOutdent)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(JXChoices::TJXEdgeBorders BorderEdges READ BorderEdges WRITE SetBorderEdges)
    Q_PROPERTY(JXChoices::TJXBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    // The inner control's two bars under their object's name: the range
    // before the position it limits, whether the bar shows last. The range
    // is the one set by hand (0: none); setting another switches AutoScroll
    // off, the one read back leaves it as it is.
    Q_PROPERTY(int ScrollBarHorz_Range READ HorzRange WRITE SetHorzRange)
    Q_PROPERTY(int ScrollBarHorz_Position READ HorzPosition WRITE SetHorzPosition)
    Q_PROPERTY(int ScrollBarHorz_Increment READ HorzIncrement WRITE SetHorzIncrement)
    Q_PROPERTY(bool ScrollBarHorz_Visible READ HorzVisible WRITE SetHorzVisible)
    Q_PROPERTY(int ScrollBarVert_Range READ VertRange WRITE SetVertRange)
    Q_PROPERTY(int ScrollBarVert_Position READ VertPosition WRITE SetVertPosition)
    Q_PROPERTY(int ScrollBarVert_Increment READ VertIncrement WRITE SetVertIncrement)
    Q_PROPERTY(bool ScrollBarVert_Visible READ VertVisible WRITE SetVertVisible)
public:
    using TJXCustomScrollBox::TJXCustomScrollBox;

    bool AutoScroll() const { return GetAutoScroll(); }
    TSBScrollBar& ScrollBarHorz() const { return GetSBHorz(); }
    TSBScrollBar& ScrollBarVert() const { return GetSBVert(); }
    int HorzRange() const { return ScrollControl()->FixedRange().width(); }
    void SetHorzRange(int Value)
    {
        if (Value != HorzRange())
            ScrollBarHorz().SetRange(Value);
    }
    int HorzPosition() const { return ScrollBarHorz().Position(); }
    void SetHorzPosition(int Value) { ScrollBarHorz().SetPosition(Value); }
    int HorzIncrement() const { return ScrollBarHorz().Increment(); }
    void SetHorzIncrement(int Value) { ScrollBarHorz().SetIncrement(Value); }
    bool HorzVisible() const { return ScrollBarHorz().Visible(); }
    void SetHorzVisible(bool Value) { ScrollBarHorz().SetVisible(Value); }
    int VertRange() const { return ScrollControl()->FixedRange().height(); }
    void SetVertRange(int Value)
    {
        if (Value != VertRange())
            ScrollBarVert().SetRange(Value);
    }
    int VertPosition() const { return ScrollBarVert().Position(); }
    void SetVertPosition(int Value) { ScrollBarVert().SetPosition(Value); }
    int VertIncrement() const { return ScrollBarVert().Increment(); }
    void SetVertIncrement(int Value) { ScrollBarVert().SetIncrement(Value); }
    bool VertVisible() const { return ScrollBarVert().Visible(); }
    void SetVertVisible(bool Value) { ScrollBarVert().SetVisible(Value); }

    JX_PUBLISH(BorderColor) JX_PUBLISH(BorderEdges) JX_PUBLISH(BorderIndent)
    JX_PUBLISH(BorderOutdent) JX_PUBLISH(BorderStyle) JX_PUBLISH(BorderWidth)
};
