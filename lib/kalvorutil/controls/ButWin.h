#pragma once
// A bar of speed buttons described by a collection of button definitions:
// horizontal or vertical, in columns, with big (glyph and caption) or small
// buttons, scroll buttons when they do not fit, dragging and floating in a
// roll-up window of its own.
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/kalvorutil/controls/Butfrm.h"
#include "lib/kalvorutil/controls/UtilChoices.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QRubberBand;
class TButWin;

// One button definition; it owns the speed button that shows it.
class TToolBtn {
public:
    explicit TToolBtn(TButWin& Bar);
    ~TToolBtn();
    TToolBtn(const TToolBtn&) = delete;
    TToolBtn& operator=(const TToolBtn&) = delete;
    // Copies the definition's properties, not its speed button.
    void Assign(const TToolBtn& Source);

    bool AllowAllUp = true;
    bool Down = false;
    bool Enabled = true;
    QImage Glyph;
    int GroupIndex = 0;
    QString Hint;
    int NumGlyphs = 1;
    bool Visible = true;
    int Id = 0;
    int Style = 0;  // 0 button, 1 separator
    QString Caption;

    TSpeedButton* SpeedButton() const { return FButton; }

private:
    QPointer<TSpeedButton> FButton;
};

class TToolBtns {
public:
    explicit TToolBtns(TButWin& Bar) : Bar(Bar) {}
    TToolBtn& Add();
    TToolBtn& GetBtn(int Index) const { return *Items.at(size_t(Index)); }
    void SetBtn(int Index, const TToolBtn& Value) { GetBtn(Index).Assign(Value); }
    // Frees the definition at Index; an index out of range does nothing.
    void Remove(int Index);
    void Clear() { Items.clear(); }
    int Count() const { return int(Items.size()); }

private:
    TButWin& Bar;
    std::vector<std::unique_ptr<TToolBtn>> Items;
};

enum TOrientation { toHoriz, toVert };

using TBtnClick = std::function<void(QObject* Sender, int ItemIndex)>;
using TToolClose = std::function<void(QObject* Sender, bool& CanClose)>;

class TButWin : public QWidget {
    Q_OBJECT
    Q_PROPERTY(UtilChoices::TOrientation Orientation READ OrientationChoice WRITE SetOrientationChoice)
    Q_PROPERTY(bool BigBtn READ BigBtn WRITE SetBigBtn)
    Q_PROPERTY(int Spalten READ Spalten WRITE SetSpalten)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(bool AutoMove MEMBER AutoMove)
    Q_PROPERTY(QString FormCaption MEMBER FormCaption)
    // After the caption, which the roll-up window shows.
    Q_PROPERTY(bool FormActive READ FormActive WRITE SetFormActiveFromForm)
    // The button definitions as the form designer stores them; last, since
    // they build the buttons in the look set before.
    Q_PROPERTY(QStringList ToolButtons READ ToolButtonLines WRITE SetToolButtonLines)
    Q_PROPERTY(JXChoices::TJXAlign Align READ AlignChoice WRITE SetAlignChoice)
    Q_PROPERTY(bool Ctl3D READ Ctl3DValue WRITE SetCtl3D)
    Q_PROPERTY(bool ShowHint READ ShowHintValue WRITE SetShowHint)
public:
    explicit TButWin(QWidget* Parent = nullptr);
    ~TButWin() override;

    TToolBtns Buttons{*this};
    // One line per definition, its glyph included; set replaces them all and
    // builds the buttons.
    QStringList ToolButtonLines() const;
    void SetToolButtonLines(const QStringList& Lines);

    TOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TOrientation Value);
    UtilChoices::TOrientation OrientationChoice() const { return UtilChoices::TOrientation(Orientation()); }
    void SetOrientationChoice(UtilChoices::TOrientation Value) { SetOrientation(TOrientation(Value)); }
    bool BigBtn() const { return FBigBtn; }
    void SetBigBtn(bool Value);
    int Spalten() const { return FSpalten; }
    void SetSpalten(int Value) { FSpalten = std::max(Value, 1); }
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value) { FFlat = Value; }
    bool AutoMove = false;
    bool FormActive() const { return FFormActive; }
    void SetRollUp(bool Value);
    // In the form designer the bar stays on its form and only keeps the
    // setting: it floats once the form runs.
    void SetFormActiveFromForm(bool Value);
    QString FormCaption;
    TAlign Align() const { return GetAlign(this); }
    void SetAlign(TAlign Value);
    JXChoices::TJXAlign AlignChoice() const { return JXChoices::TJXAlign(Align()); }
    void SetAlignChoice(JXChoices::TJXAlign Value) { SetAlign(TAlign(Value)); }
    bool Ctl3D = true;
    bool Ctl3DValue() const { return Ctl3D; }
    void SetCtl3D(bool Value)
    {
        Ctl3D = Value;
        update();
    }
    // Handed to the buttons: whether they show their hints.
    bool ShowHint = true;
    bool ShowHintValue() const { return ShowHint; }
    void SetShowHint(bool Value)
    {
        ShowHint = Value;
        InitButtons();
    }
    TColor Color = clBtnFace;

    // In the form designer the bar is framed with a dashed line: it fills
    // itself in the button face only, which the form shows too. The program
    // never switches this on.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);

    void InitButtons();
    int CheckMaximum() const;
    void CheckScrollBtn();
    // The scroll buttons' actions: everything one step or row on or back.
    void ScrollForward();
    void ScrollBack();
    TSpeedButton* BackButton() const { return FBack; }
    TSpeedButton* ForwardButton() const { return FForward; }
    // The window the bar floats in, while it floats.
    TRollUp* RollUpWindow() const { return FRollUp; }

    TBtnClick OnClick;
    TToolClose OnToolClose;
    TEndMoving OnEndMoving;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    void Click(QObject* Sender);
    void FormClose(QObject* Sender, bool& CanClose);
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    friend class TToolBtn;
    void SizeFor(TOrientation O, bool Big);
    void HideScrollButtons();
    void PlaceScrollButtons(int ScrollSize, const char* Back, const char* Forward);
    void MoveButtons(QPoint By);
    void Float();
    void Dock();
    bool InScrollZone(QPoint At) const;

    TOrientation FOrientation = toHoriz;
    bool FBigBtn = false;
    int FSpalten = 1;
    bool FFlat = false;
    bool FFormActive = false;
    bool FDesigning = false;
    int Step = 25;
    int RowHeight = 25;
    bool Rebuilding = false;
    TSpeedButton* FBack;
    TSpeedButton* FForward;

    bool Dragging = false;
    QPoint DownPoint, DownGlobal;
    QRubberBand* FocusRect = nullptr;
    QPoint DropPosition;

    struct DockState {
        QPointer<QWidget> Parent;
        TAlign Align = alNone;
        QRect Bounds;
        TOrientation Orientation = toHoriz;
    } Docked;
    QPointer<TRollUp> FRollUp;
};
