#pragma once
// A scroll box for child controls whose own scroll bars report every step
// through OnScroll, so that a neighbouring view can follow. The scrolling
// follows the class library's scroll box: children live in Content() and
// move by the distance a bar's position moves.
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/ControlTypes.h"

#include <QColor>

#include <QScrollBar>
#include <QWidget>

class TMsgScrollingWinControl;

// Scroll actions as the window system reports them.
enum TScrollCode {
    scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll
};

class TMsgControlScrollBar {
public:
    TMsgControlScrollBar(TMsgScrollingWinControl& Control, Qt::Orientation Kind);
    // Copies Visible, Range, Position and Increment, in this order.
    void Assign(const TMsgControlScrollBar& Source);

    int Increment = 8;
    int Position() const { return FPosition; }
    // Clamped to 0 .. the largest position; moves the content by the
    // distance. While loading the value is only stored.
    void SetPosition(int Value);
    int Range() const { return FRange; }
    // A range set by hand switches the control's AutoScroll off.
    void SetRange(int Value);
    int Margin = 0;
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Tracking = false;
    Qt::Orientation Kind() const { return FKind; }
    // Range less the visible extent, never below 0, as of the last update.
    int LargestPosition() const { return FCalcRange; }

    // The extent the content shows along this bar. Uncorrected: the client
    // size as it is; otherwise as it would be with the other bar shown
    // exactly when AssumeOtherShown.
    int VisibleExtent(bool Uncorrected, bool AssumeOtherShown) const;
    // The new position for a scroll action (unchanged for end scroll, and
    // for thumb tracking without Tracking).
    int PositionFor(TScrollCode Code, int ThumbPos) const;
    void ScrollMessage(TScrollCode Code, int ThumbPos);

private:
    friend class TMsgScrollingWinControl;
    void Update(bool Uncorrected, bool AssumeOtherShown);
    bool NeedsShowing() const { return FVisible && FRange > VisibleExtent(false, false); }
    TMsgControlScrollBar& Other() const;

    TMsgScrollingWinControl& Control;
    Qt::Orientation FKind;
    int FPosition = 0;
    int FRange = 0;
    int FCalcRange = 0;
    bool FVisible = true;
};

// The widget of one bar: it reports the end of a mouse action as end scroll.
class TMsgScrollBarWidget : public QScrollBar {
    Q_OBJECT
public:
    using QScrollBar::QScrollBar;
signals:
    void EndScroll();

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;

private:
    int FWheelRest = 0;
};

using TScrollEreignis = std::function<void(QChar Richtung, int NeuePos)>;

class TMsgScrollingWinControl : public QWidget, public TAlignHost {
    Q_OBJECT
public:
    explicit TMsgScrollingWinControl(QWidget* Parent = nullptr);
    ~TMsgScrollingWinControl() override;

    TMsgControlScrollBar HorzScrollBar{*this, Qt::Horizontal};
    TMsgControlScrollBar VertScrollBar{*this, Qt::Vertical};

    // The parent of the scrolled children. A control given to the box moves
    // on to it, except in the form designer, which keeps the controls put on
    // the box as the box's own children.
    QWidget* Content() const { return FContent; }
    void SetKeepChildren(bool Value) { FKeepChildren = Value; }
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool Value);
    bool Loading() const { return FLoading; }
    void BeginLoading() { FLoading = true; }
    void EndLoading();

    void ScrollInView(QWidget* Control);
    void AutoScrollInView(QWidget* Control);
    void DisableAutoRange() { ++FAutoRangeCount; }
    void EnableAutoRange();
    void UpdateScrollBars();
    void CalcAutoRange();
    // The children's area: from minus the positions, as large as the ranges
    // or the client area.
    QRect AlignRect() const override;

    TScrollEreignis OnScroll;

protected:
    // What a shown bar takes from the client area.
    int BarThickness() const;
    virtual int FrameWidth() const { return 0; }
    // After a size change, before the automatic range is recomputed.
    virtual void Resized() {}
    void LayoutParts();
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void childEvent(QChildEvent* Event) override;

private:
    friend class TMsgControlScrollBar;
    void ConnectBar(TMsgControlScrollBar& Bar);
    void BarAction(TMsgControlScrollBar& Bar, TScrollCode Code);
    void ScrollBy(int Dx, int Dy);
    QScrollBar* Widget(const TMsgControlScrollBar& Bar) const;
    QRect ClientArea() const;

    // Set once the box's own parts are made; their arrival is no control
    // given to the box.
    bool FReady = false;
    bool FKeepChildren = false;
    QWidget* FContent;
    TMsgScrollBarWidget* FHorz;
    TMsgScrollBarWidget* FVert;
    bool FAutoScroll = true;
    int FAutoRangeCount = 0;
    bool FUpdatingScrollBars = false;
    bool FSyncing = false;  // setting a widget's value from the position
    bool FLoading = false;
    bool FDestroying = false;
};

enum class TBorderStyle { bsNone, bsSingle };

class TMsgScrollBox : public TMsgScrollingWinControl {
    Q_OBJECT
    Q_PROPERTY(JXChoices::TJXDBBorderStyle BorderStyle READ BorderStyleChoice WRITE SetBorderStyleChoice)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    // Before the bars: a range set by hand switches it off.
    Q_PROPERTY(bool AutoScroll READ AutoScroll WRITE SetAutoScroll)
    // The two bars under their object's name; the range before the position
    // it limits, and whether the bar shows last, as a hidden bar holds no
    // position.
    Q_PROPERTY(int HorzScrollBar_Range READ HorzRange WRITE SetHorzRange)
    Q_PROPERTY(int HorzScrollBar_Position READ HorzPosition WRITE SetHorzPosition)
    Q_PROPERTY(int HorzScrollBar_Increment READ HorzIncrement WRITE SetHorzIncrement)
    Q_PROPERTY(int HorzScrollBar_Margin READ HorzMargin WRITE SetHorzMargin)
    Q_PROPERTY(bool HorzScrollBar_Tracking READ HorzTracking WRITE SetHorzTracking)
    Q_PROPERTY(bool HorzScrollBar_Visible READ HorzVisible WRITE SetHorzVisible)
    Q_PROPERTY(int VertScrollBar_Range READ VertRange WRITE SetVertRange)
    Q_PROPERTY(int VertScrollBar_Position READ VertPosition WRITE SetVertPosition)
    Q_PROPERTY(int VertScrollBar_Increment READ VertIncrement WRITE SetVertIncrement)
    Q_PROPERTY(int VertScrollBar_Margin READ VertMargin WRITE SetVertMargin)
    Q_PROPERTY(bool VertScrollBar_Tracking READ VertTracking WRITE SetVertTracking)
    Q_PROPERTY(bool VertScrollBar_Visible READ VertVisible WRITE SetVertVisible)
public:
    explicit TMsgScrollBox(QWidget* Parent = nullptr);

    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    TAlign Align() const { return GetAlign(this); }
    void SetAlign(TAlign Value) { ::SetAlign(this, Value); }
    JXChoices::TJXDBBorderStyle BorderStyleChoice() const { return JXChoices::TJXDBBorderStyle(FBorderStyle); }
    void SetBorderStyleChoice(JXChoices::TJXDBBorderStyle Value) { SetBorderStyle(TBorderStyle(Value)); }
    // The background inside the frame.
    QColor Color() const { return FColor; }
    void SetColor(const QColor& Value);
    bool HorzVisible() const { return HorzScrollBar.Visible(); }
    void SetHorzVisible(bool Value) { HorzScrollBar.SetVisible(Value); }
    int HorzRange() const { return HorzScrollBar.Range(); }
    void SetHorzRange(int Value) { HorzScrollBar.SetRange(Value); }
    int HorzPosition() const { return HorzScrollBar.Position(); }
    void SetHorzPosition(int Value) { HorzScrollBar.SetPosition(Value); }
    int HorzIncrement() const { return HorzScrollBar.Increment; }
    void SetHorzIncrement(int Value) { HorzScrollBar.Increment = Value; }
    int HorzMargin() const { return HorzScrollBar.Margin; }
    void SetHorzMargin(int Value) { HorzScrollBar.Margin = Value; }
    bool HorzTracking() const { return HorzScrollBar.Tracking; }
    void SetHorzTracking(bool Value) { HorzScrollBar.Tracking = Value; }
    bool VertVisible() const { return VertScrollBar.Visible(); }
    void SetVertVisible(bool Value) { VertScrollBar.SetVisible(Value); }
    int VertRange() const { return VertScrollBar.Range(); }
    void SetVertRange(int Value) { VertScrollBar.SetRange(Value); }
    int VertPosition() const { return VertScrollBar.Position(); }
    void SetVertPosition(int Value) { VertScrollBar.SetPosition(Value); }
    int VertIncrement() const { return VertScrollBar.Increment; }
    void SetVertIncrement(int Value) { VertScrollBar.Increment = Value; }
    int VertMargin() const { return VertScrollBar.Margin; }
    void SetVertMargin(int Value) { VertScrollBar.Margin = Value; }
    bool VertTracking() const { return VertScrollBar.Tracking; }
    void SetVertTracking(bool Value) { VertScrollBar.Tracking = Value; }

    TNotifyEvent OnResize;

protected:
    int FrameWidth() const override;
    void Resized() override;
    void paintEvent(QPaintEvent* Event) override;

private:
    TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
    bool FCtl3D = true;
    QColor FColor;
};
