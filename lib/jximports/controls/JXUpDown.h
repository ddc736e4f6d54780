#pragma once
// A pair of arrow buttons that steps a 16-bit position between Min and Max.
// It sits beside its associated control (the buddy) instead of inside it,
// writes the position into an edit buddy, and reports every change through
// OnChanged with the old and the new position.
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/FormReference.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class QTimer;

// Scoped: the names repeat those of the child alignment.
enum class TJXUDAlignment { alLeft, alRight };
enum TJXUDOrientation { orVertical, orHorizontal };
enum TJXUDButtonType { btNext, btPrev };
enum class TUDBorderStyle { bsNone, bsSingle };

using TJXUDClickEvent = std::function<void(QObject* Sender, TJXUDButtonType Button)>;
using TJXUDChangingEvent =
    std::function<void(QObject* Sender, std::int16_t FromPos, std::int16_t ToPos, bool& Allow)>;
using TJXUDChangedEvent = std::function<void(QObject* Sender, std::int16_t FromPos, std::int16_t ToPos)>;

class TJXUpDown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(JXChoices::TJXUDAlignment Alignment READ AlignmentChoice WRITE SetAlignmentChoice)
    Q_PROPERTY(bool ArrowKeys READ ArrowKeys WRITE SetArrowKeys)
    // The buddy, by its name on the form.
    Q_PROPERTY(QString Associate READ AssociateName WRITE SetAssociateName)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(JXChoices::TUDBorderStyle BorderStyle READ BorderStyleChoice WRITE SetBorderStyleChoice)
    Q_PROPERTY(int Increment READ Increment WRITE SetIncrementFromForm)
    Q_PROPERTY(int Max READ Max WRITE SetMaxFromForm)
    Q_PROPERTY(int Min READ Min WRITE SetMinFromForm)
    Q_PROPERTY(JXChoices::TJXUDOrientation Orientation READ OrientationChoice WRITE SetOrientationChoice)
    // After the range it is kept in.
    Q_PROPERTY(int Position READ Position WRITE SetPositionFromForm)
    Q_PROPERTY(bool Thousands READ Thousands WRITE SetThousands)
    Q_PROPERTY(bool Wrap READ Wrap WRITE SetWrap)
public:
    explicit TJXUpDown(QWidget* Parent = nullptr);
    ~TJXUpDown() override;

    TJXUDAlignment Alignment() const { return FAlignment; }
    bool ArrowKeys() const { return FArrowKeys; }
    QWidget* Associate() const { return FAssociate; }
    QString AssociateName() const { return FAssociateRef.Name(FAssociate); }
    void SetAssociateName(const QString& Name)
    {
        FAssociateRef.SetName(*this, Name, [this](QWidget* W) { SetAssociate(W); });
    }
    bool AutoSize() const { return FAutoSize; }
    TUDBorderStyle BorderStyle() const { return FBorderStyle; }
    std::int16_t Increment() const { return FIncrement; }
    std::int16_t Max() const { return FMax; }
    std::int16_t Min() const { return FMin; }
    TJXUDOrientation Orientation() const { return FOrientation; }
    std::int16_t Position() const { return GetPosition(); }
    bool Thousands() const { return FThousands; }
    bool Wrap() const { return FWrap; }
    JXChoices::TJXUDAlignment AlignmentChoice() const { return JXChoices::TJXUDAlignment(Alignment()); }
    void SetAlignmentChoice(JXChoices::TJXUDAlignment Value) { SetAlignment(TJXUDAlignment(Value)); }
    JXChoices::TUDBorderStyle BorderStyleChoice() const { return JXChoices::TUDBorderStyle(BorderStyle()); }
    void SetBorderStyleChoice(JXChoices::TUDBorderStyle Value) { SetBorderStyle(TUDBorderStyle(Value)); }
    JXChoices::TJXUDOrientation OrientationChoice() const { return JXChoices::TJXUDOrientation(Orientation()); }
    void SetOrientationChoice(JXChoices::TJXUDOrientation Value) { SetOrientation(TJXUDOrientation(Value)); }
    void SetIncrementFromForm(int Value) { WritePublished([&] { SetIncrement(CheckedSmallint(Value)); }); }
    void SetMaxFromForm(int Value) { WritePublished([&] { SetMax(CheckedSmallint(Value)); }); }
    void SetMinFromForm(int Value) { WritePublished([&] { SetMin(CheckedSmallint(Value)); }); }
    void SetPositionFromForm(int Value) { WritePublished([&] { SetPosition(CheckedSmallint(Value)); }); }
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool Value) { setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus); }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& Value) { setToolTip(Value); }

    virtual void SetAlignment(TJXUDAlignment Value);
    virtual void SetArrowKeys(bool Value);
    // Refuses another up-down, a control of another parent, and a control
    // that another up-down of this parent already has (EInvalidOperation).
    virtual void SetAssociate(QWidget* Value);
    virtual void SetAutoSize(bool Value);
    virtual void SetBorderStyle(TUDBorderStyle Value);
    virtual void SetIncrement(std::int16_t Value);
    virtual void SetMax(std::int16_t Value);
    virtual void SetMin(std::int16_t Value);
    virtual void SetOrientation(TJXUDOrientation Value);
    virtual std::int16_t GetPosition() const { return FPosition; }
    virtual void SetPosition(std::int16_t Value);
    virtual void SetThousands(bool Value);
    virtual void SetWrap(bool Value);

    // The area of one arrow button.
    QRect ButtonRect(TJXUDButtonType Button) const;
    // The auto-repeat while a button is held, and its handler (tests call it).
    QTimer* RepeatTimer() const { return FRepeat; }
    void Repeat();
    // The step that the next repeat takes: Increment first, growing while held.
    int RepeatStep() const;

    TJXUDClickEvent OnClick;
    TJXUDChangingEvent OnChanging;
    TJXUDChangedEvent OnChanged;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    virtual void DoOnClick(TJXUDButtonType Button);
    virtual void DoOnChanging(std::int16_t FromPos, std::int16_t ToPos, bool& Allow);
    virtual void DoOnChanged(std::int16_t FromPos, std::int16_t ToPos);

    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    // One step of the user: Direction +1 towards Max, -1 towards Min.
    void Step(int Direction, int Amount);
    // The window recreation of the original: the buddy is placed again.
    void Relayout();
    void Synchronise();
    void PlaceBesideBuddy();
    void WriteBuddy();
    // The number the buddy shows, typed or written there since the last
    // step, becomes the position a step starts from.
    void ReadBuddy();
    void BuddyDestroyed();
    void PressAt(QPoint At);

    TJXUDAlignment FAlignment = TJXUDAlignment::alRight;
    bool FArrowKeys = true;
    QPointer<QWidget> FAssociate;
    TFormReference FAssociateRef;
    QMetaObject::Connection FBuddyGone;
    bool FAutoSize = false;
    TUDBorderStyle FBorderStyle = TUDBorderStyle::bsNone;
    std::int16_t FIncrement = 1;
    std::int16_t FMax = 100;
    std::int16_t FMin = 0;
    TJXUDOrientation FOrientation = orVertical;
    std::int16_t FPosition = 0;
    bool FThousands = true;
    bool FWrap = false;

    QTimer* FRepeat = nullptr;
    int FHeldDirection = 0;
    int FRepeats = 0;
    bool FMousePressed = false;
};
