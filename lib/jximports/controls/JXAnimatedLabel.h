#pragma once
// A window-less one-line label that scrolls its text across its area in one
// of four directions, or flashes it, on a timer. Loops are counted at a start
// position; after the last loop the hold rule decides where the text rests.
//
// A position runs from 0 (the text just outside the edge it enters from) to
// _PositionMax (just outside the opposite edge). Every change of text, font,
// alignment, style, direction or bounds lays the label out again and stops it.
#include "lib/jximports/controls/IntervalTimer.h"
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXDrag.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>


class TJXAnimatedLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(JXChoices::TJXALabelDir _Direction READ _Direction WRITE SetLabelDir)
    Q_PROPERTY(JXChoices::TJXALabelHold _HoldOn READ _HoldOn WRITE SetLabelHold)
    Q_PROPERTY(JXChoices::TJXALabelTextAlignHorz _TextAlignHorz READ _TextAlignHorz WRITE SetTextAlignHorz)
    Q_PROPERTY(JXChoices::TJXALabelTextAlignVert _TextAlignVert READ _TextAlignVert WRITE SetTextAlignVert)
    Q_PROPERTY(JXChoices::TJXALabelTextStyle _TextStyle READ _TextStyle WRITE SetTextStyle)
    Q_PROPERTY(QString _Text READ _Text WRITE SetText)
    Q_PROPERTY(bool _TextVisible READ _TextVisible WRITE SetTextVisible)
    Q_PROPERTY(int _TimeLoops READ _TimeLoops WRITE SetTimeLoops)
    Q_PROPERTY(int _TimeSteps READ _TimeSteps WRITE SetTimeSteps)
    Q_PROPERTY(int _TimeDelay READ _TimeDelay WRITE SetDelay)
    Q_PROPERTY(int _PositionMax READ _PositionMax WRITE SetPosMax)
    Q_PROPERTY(int _PositionStart READ _PositionStart WRITE SetPosStart)
    // Last: every other setting lays the label out and stops it, so a form
    // that stored a running preview starts it again once all is set.
    Q_PROPERTY(bool _Designing READ _Designing WRITE SetDesigning)
public:
    explicit TJXAnimatedLabel(QWidget* Parent = nullptr);

    void StartLabel();
    void StopLabel();
    // Stops and returns to _PositionStart with the text visible.
    void ResetLabel();
    void SetBounds(int Left, int Top, int Width, int Height);
    // The timer's handler: one step of the animation.
    void TimerTick();

    // True while the animation runs. Writing it starts or stops the
    // animation only in the form designer, as its preview; in the program a
    // stored true starts nothing.
    bool _Designing() const { return FTimer.isActive(); }
    void SetDesigning(bool Value);
    // In the form designer an empty text shows the label's name, and a
    // label whose text is its name follows a new name.
    bool DesignTime() const { return FDesignTime; }
    void SetDesignTime(bool Value);
    TJXALabelDir _Direction() const { return FDirection; }
    void SetLabelDir(TJXALabelDir Value);
    TJXALabelHold _HoldOn() const { return FHoldOn; }
    void SetLabelHold(TJXALabelHold Value);
    // Computed by the layout; its writer ignores the value.
    uint16_t _PositionMax() const { return FPositionMax; }
    void SetPosMax(uint16_t) {}
    uint16_t _PositionStart() const { return FPositionStart; }
    void SetPosStart(uint16_t Value);
    QString _Text() const { return FText; }
    void SetText(const QString& Value);
    TJXALabelTextAlignHorz _TextAlignHorz() const { return FTextAlignHorz; }
    void SetTextAlignHorz(TJXALabelTextAlignHorz Value);
    TJXALabelTextAlignVert _TextAlignVert() const { return FTextAlignVert; }
    void SetTextAlignVert(TJXALabelTextAlignVert Value);
    TJXALabelTextStyle _TextStyle() const { return FTextStyle; }
    void SetTextStyle(TJXALabelTextStyle Value);
    bool _TextVisible() const { return FTextVisible; }
    void SetTextVisible(bool Value);
    uint16_t _TimeLoops() const { return FTimeLoops; }
    void SetTimeLoops(uint16_t Value);
    uint16_t _TimeSteps() const { return FTimeSteps; }
    void SetTimeSteps(uint16_t Value);
    uint32_t _TimeDelay() const { return uint32_t(FTimer.interval()); }
    void SetDelay(uint32_t Value);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TAlign Align() const { return GetAlign(this); }
    void SetAlign(TAlign Value) { ::SetAlign(this, Value); }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& Value) { setToolTip(Value); }

    uint16_t Position() const { return FPosition; }
    uint16_t LoopCounter() const { return FLoopCounter; }
    QPoint AlignedPoint() const { return FAligned; }
    // Where the text is drawn at the current position.
    QPoint TextOrigin() const;
    int TextWidth() const;
    int TextHeight() const;

    TNotifyEvent OnLabelReset, OnLabelStart, OnLabelStop, OnLabelStep, OnLabelLoop;
    TNotifyEvent OnClick;
    TDragSupport Drag{this};

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    bool Styled() const { return FTextStyle != altNormal; }
    bool Horizontal() const { return FDirection == aldRightToLeft || FDirection == aldLeftToRight; }
    bool Vertical() const { return FDirection == aldTopToBottom || FDirection == aldBottomToTop; }
    void CalcLayout();
    // The text-align hold of a running label; true when it stopped there.
    bool HoldAtTextAlign(QPoint& Origin);
    // A complete loop: counted, and after the last one the hold rule applies.
    void LoopDone(bool Flashing);
    void DrawText(QPainter& P, QPoint At) const;
    static void Fire(const TNotifyEvent& Event, QObject* Sender)
    {
        if (Event)
            Event(Sender);
    }

    TIntervalTimer FTimer;
    uint16_t FPosition = 0;
    uint16_t FLoopCounter = 1;
    QPoint FAligned;
    TJXALabelDir FDirection = aldStatic;
    TJXALabelHold FHoldOn = alsLoop;
    uint16_t FPositionMax = 0;
    uint16_t FPositionStart = 0;
    QString FText;
    TJXALabelTextAlignHorz FTextAlignHorz = alhCenter;
    TJXALabelTextAlignVert FTextAlignVert = alvCenter;
    TJXALabelTextStyle FTextStyle = altNormal;
    bool FTextVisible = true;
    uint16_t FTimeLoops = 1;
    uint16_t FTimeSteps = 1;
    TColor FColor = clBtnFace;
    bool FParentColor = true;
    bool FPressed = false;
    QSize FLaidOutSize;  // the size the last layout used
    bool FDesignTime = false;
    QString FDesignName;  // the name before a rename in the designer
};
