#pragma once
// A row or column of thirteen speed buttons that move through, insert into,
// edit, post, cancel and refresh the data set of a data source: jumps by a
// step count, insert above and below the current record, auto-repeat while a
// button is held, double-click actions, German hints, keyboard operation and
// an event that can veto each action.
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/JXDrag.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "platform/engine/TDataSource.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <array>
#include <bitset>
#include <functional>
#include <memory>

class QTimer;

// Scoped: the maintenance screens' navigator names its buttons nbFirst ... too.
enum class TJXNBButtons { nbFirst, nbReward, nbPrior, nbNext, nbForward, nbLast, nbInsert, nbAppend, nbDelete,
                          nbEdit, nbPost, nbCancel, nbRefresh };
constexpr int JXNBButtonCount = 13;
using TJXNBBtnSet = std::bitset<JXNBButtonCount>;
inline TJXNBBtnSet JXNBAllButtons() { return TJXNBBtnSet().set(); }

extern const std::array<const char*, JXNBButtonCount> JXNBHints;  // UTF-8
extern const std::array<const char*, JXNBButtonCount> JXNBName;

enum TJXNBAlign { alHorizontal, alVertikal };

using EBeforeAction = std::function<void(QObject* Sender, TJXNBButtons Button, bool& DoAction)>;
using EOnClick = std::function<void(QObject* Sender, TJXNBButtons Button, bool DoneAction)>;

// The navigator's pictures by name ("TJXNB_MH_FIRST": "M", "H" or "V", the
// name part): two glyphs side by side, enabled and disabled, the bottom-left
// pixel's colour transparent. A null image for an unknown name.
QImage JXNBGlyph(const QString& Name);
QString JXNBGlyphName(TJXNBAlign Alignment, TJXNBButtons Button);

class TJXDBNavigator;

class TJXBDNButton : public TSpeedButton {
    Q_OBJECT
public:
    TJXBDNButton(TJXDBNavigator& Navigator, TJXNBButtons Index);

    TJXNBButtons Index() const { return static_cast<TJXNBButtons>(Tag()); }
    bool AutoRepeat() const { return FAutoRepeat; }
    bool Repeating() const { return FRepeating; }
    // Made on the first press that repeats; owned by the button.
    QTimer* RepeatTimer() const { return FTimer; }
    // One tick: from the first pause to the following ones, then a click.
    void RepeatTick();
    bool Held() const { return FHeld; }

protected:
    QColor FaceColor() const override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    void MouseInside(bool Inside);

    TJXDBNavigator& Owner;
    bool FAutoRepeat;
    QTimer* FTimer = nullptr;
    bool FRepeating = false;
    bool FHeld = false;
    bool FInside = false;
};

class TJXDBNavigator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList Hints READ Hints WRITE SetHintsFromForm)
    Q_PROPERTY(int Steps READ StepsValue WRITE SetSteps)
    Q_PROPERTY(JXChoices::TJXNBAlign Alignment READ AlignmentChoice WRITE SetAlignmentChoice)
    Q_PROPERTY(bool ButtonsFlat READ ButtonsFlat WRITE SetFlat)
    // The control's size carries them.
    Q_PROPERTY(int ButtonWidth READ ButtonWidth WRITE SetButtonWidth STORED false)
    Q_PROPERTY(int ButtonHeight READ ButtonHeight WRITE SetButtonHeight STORED false)
    Q_PROPERTY(JXChoices::TJXNBBtnSet ButtonsVisible READ ButtonsVisibleChoice WRITE SetButtonsVisibleChoice)
    Q_PROPERTY(int TimerStart READ TimerStart WRITE SetTimerStart)
    Q_PROPERTY(int TimerDelay READ TimerDelay WRITE SetTimerDelay)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
public:
    explicit TJXDBNavigator(QWidget* Parent = nullptr);
    ~TJXDBNavigator() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    const QStringList& Hints() const { return FHints; }
    // More than thirteen lines raise ERangeError.
    void SetHints(const QStringList& Value);
    void SetHintsFromForm(const QStringList& Value) { WritePublished([&] { SetHints(Value); }); }
    uint16_t Steps = 10;
    TJXNBAlign Alignment() const { return FAlignment; }
    void SetAlignment(TJXNBAlign Value);
    bool ButtonsFlat() const { return FFlat; }
    void SetFlat(bool Value);
    int ButtonWidth() const;
    void SetButtonWidth(int Value);
    int ButtonHeight() const;
    void SetButtonHeight(int Value);
    TJXNBBtnSet ButtonsVisible() const { return FVisible; }
    // The empty set means all thirteen.
    void SetVisibleBtns(TJXNBBtnSet Value);
    JXChoices::TJXNBBtnSet ButtonsVisibleChoice() const
    {
        return JXChoices::TJXNBBtnSet::fromInt(int(ButtonsVisible().to_ulong()));
    }
    void SetButtonsVisibleChoice(JXChoices::TJXNBBtnSet Value) { SetVisibleBtns(TJXNBBtnSet(unsigned(Value.toInt()))); }
    JXChoices::TJXNBAlign AlignmentChoice() const { return JXChoices::TJXNBAlign(Alignment()); }
    void SetAlignmentChoice(JXChoices::TJXNBAlign Value) { SetAlignment(TJXNBAlign(Value)); }
    int StepsValue() const { return Steps; }
    void SetSteps(int Value) { Steps = uint16_t(Value); }
    // 10 to 1000 ms.
    int TimerStart() const { return FTimerStart; }
    void SetTimerStart(int Value);
    int TimerDelay() const { return FTimerDelay; }
    void SetTimerDelay(int Value);
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

    // A button's action when it is enabled; errors reach the caller.
    void ClickButton(TJXNBButtons Button);
    void DoubleClickButton(TJXNBButtons Button);
    void SetActiveBtn(int Index);
    int ActiveBtn() const { return FActive; }
    TJXBDNButton* Button(TJXNBButtons B) const { return FButtons[static_cast<size_t>(B)]; }
    // Every size goes through the layout rule once the navigator has its first size.
    void SetBounds(int Left, int Top, int Width, int Height);

    TDragSupport Drag{this};
    EBeforeAction BeforeAction;
    EOnClick OnClick;
    TNotifyEvent OnEnter, OnExit;

    // From the data link and the buttons.
    void UpdateButtons();
    void DisableButtons();
    void ButtonMouseDown(TJXBDNButton& Button);
    void BtnClick(TJXNBButtons Button);
    void BtnDblClick(TJXNBButtons Button);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    class TJXDBNDataLink;
    void ApplyHints();
    void LoadGlyphs();
    int VisibleCount() const;
    void PlaceButtons();
    void DoAction(TDataSet& DataSet, TJXNBButtons Button);
    void DoDoubleAction(TDataSet& DataSet, TJXNBButtons Button);
    bool Veto(TJXNBButtons Button);
    void MoveMark(int Step);
    void SendMouse(TJXBDNButton& Button, bool Press, QPoint At);

    std::unique_ptr<TJXDBNDataLink> FLink;
    std::array<TJXBDNButton*, JXNBButtonCount> FButtons{};
    QStringList FHints;
    TJXNBAlign FAlignment = alHorizontal;
    bool FFlat = false;
    TJXNBBtnSet FVisible = JXNBAllButtons();
    int FTimerStart = 400;
    int FTimerDelay = 100;
    TColor FColor = clBtnFace;
    int FActive = 0;
    bool FSized = false;
    bool FPlacing = false;
    bool FBusy = false;
    bool FSpaceDown = false;
    int FButtonW = 24;
    int FButtonH = 24;

    friend class TJXDBNDataLink;
};
