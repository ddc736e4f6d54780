#pragma once
// The record navigator of the maintenance screens: fourteen speed buttons on a
// data source, with jumps by a settable number of records, a mark to return
// to, German hints and a wide Post button "Speichern F4".
#include "lib/jximports/controls/TSpeedButton.h"
#include "platform/engine/TDataSource.h"

#include <QRect>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <initializer_list>

class QTimer;

enum TNavigateBtn { nbFirst, nbRW, nbPrior, nbNext, nbFF, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel,
                    nbRefresh, nbMark, nbGoto };
constexpr int NavButtonCount = 14;

class TButtonSet {
public:
    TButtonSet() = default;
    TButtonSet(std::initializer_list<TNavigateBtn> Buttons);
    bool Contains(TNavigateBtn B) const { return Bits & (1u << B); }
    void Include(TNavigateBtn B) { Bits |= 1u << B; }
    void Exclude(TNavigateBtn B) { Bits &= ~(1u << B); }
    bool operator==(const TButtonSet& Other) const { return Bits == Other.Bits; }
    // Bit n for button n.
    unsigned ToBits() const { return Bits; }
    static TButtonSet FromBits(unsigned Value)
    {
        TButtonSet Set;
        Set.Bits = Value & ((1u << NavButtonCount) - 1);
        return Set;
    }

private:
    unsigned Bits = 0;
};

enum TNavGlyph { ngEnabled, ngDisabled };

using ENavClick = std::function<void(QObject* Sender, TNavigateBtn Button)>;

class T_DBNavigator;

// The navigator's buttons as the form designer offers them, bit n for button n.
namespace NavChoices {
Q_NAMESPACE
enum TNavigateBtnBit {
    nbFirst = 0x1, nbRW = 0x2, nbPrior = 0x4, nbNext = 0x8, nbFF = 0x10, nbLast = 0x20, nbInsert = 0x40,
    nbDelete = 0x80, nbEdit = 0x100, nbPost = 0x200, nbCancel = 0x400, nbRefresh = 0x800, nbMark = 0x1000,
    nbGoto = 0x2000
};
Q_DECLARE_FLAGS(TButtonSet, TNavigateBtnBit)
Q_FLAG_NS(TButtonSet)
}  // namespace NavChoices

// One button of the navigator; the moving ones repeat while held.
class TNavButton : public TSpeedButton {
public:
    TNavButton(T_DBNavigator& Navigator, TNavigateBtn Index);
    TNavigateBtn Index() const { return ButtonIndex; }
    bool AllowTimer = false;
    // The repeat timer, made on the first press that needs it.
    QTimer* RepeatTimer() const { return Timer; }
    // One tick of the repeat: 100 ms from now on, and a click while still held.
    void RepeatTick();
    // The first delay and the following ones; tests shorten them.
    static int InitRepeatPause;
    static int RepeatPause;

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    T_DBNavigator& Owner;
    TNavigateBtn ButtonIndex;
    QTimer* Timer = nullptr;
    bool Held = false;
};

// The picture pair of a button as its bitmap holds it: enabled left, disabled right.
QImage NavigatorGlyph(TNavigateBtn Button);

// Where the sizing puts the navigator and its buttons for a requested size.
struct TNavigatorLayout {
    QSize Size;
    int ButtonWidth = 0;
    std::array<QRect, NavButtonCount> Bounds{};
};
// Buttons are units of equal width that share one pixel column with their
// neighbours; the Post button takes four units, or PostWidth (what its glyph
// and caption need) when that is more. Unaligned, the navigator takes the
// width its buttons need; aligned, it keeps the requested width and spreads
// the pixels left over one by one across the buttons.
TNavigatorLayout NavigatorLayout(const TButtonSet& Visible, QSize Requested, bool Aligned, int PostWidth);

class T_DBNavigator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(NavChoices::TButtonSet VisibleButtons READ VisibleButtonsChoice WRITE SetVisibleButtonsChoice)
    Q_PROPERTY(int Jump MEMBER Jump)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(QStringList Hints READ Hints WRITE SetHints)
    Q_PROPERTY(bool ConfirmDelete MEMBER ConfirmDelete)
public:
    explicit T_DBNavigator(QWidget* Parent = nullptr);
    ~T_DBNavigator() override;

    TDataSource* DataSource() const;
    TDataSource* GetDataSource() const { return DataSource(); }
    void SetDataSource(TDataSource* Value);
    TButtonSet VisibleButtons() const { return Visible; }
    void SetVisibleButtons(const TButtonSet& Value);
    void SetVisible(const TButtonSet& Value) { SetVisibleButtons(Value); }
    NavChoices::TButtonSet VisibleButtonsChoice() const
    {
        return NavChoices::TButtonSet::fromInt(int(VisibleButtons().ToBits()));
    }
    void SetVisibleButtonsChoice(NavChoices::TButtonSet Value)
    {
        SetVisibleButtons(TButtonSet::FromBits(unsigned(Value.toInt())));
    }
    const QStringList& Hints() const { return HintList; }
    void SetHints(const QStringList& Value);
    bool Flat() const { return IsFlat; }
    void SetFlat(bool Value);
    // On: the navigator is framed by a sunken ring one pixel outside it,
    // which its parent draws (shadow above and left, highlight below and right).
    bool Ctl3D() const { return Is3D; }
    void SetCtl3D(bool Value);
    bool TabStop() const { return IsTabStop; }
    void SetTabStop(bool Value);
    int Jump = 10;
    bool ConfirmDelete = true;
    ENavClick OnClick;
    // Runs before a button's action; raising (EAbort when the user was told
    // already) stops the action.
    ENavClick BeforeAction;

    // The action of one button, as a click on it; errors reach the caller.
    void BtnClick(TNavigateBtn Index);
    TNavButton* Buttons(TNavigateBtn Index) const { return ButtonList[Index]; }
    TNavigateBtn FocusedButton() const { return Focused; }
    int ButtonWidth() const { return BtnWidth; }
    // Glyph, caption and frame of the Post button side by side.
    int PostCaptionWidth() const;
    bool HasMark() const { return Mark.Valid; }
    // Every position or size request goes through the sizing first.
    void SetBounds(int Left, int Top, int Width, int Height);

    // Called by the data link.
    void ActiveChanged();
    void DataChanged();
    void EditingChanged();
    // A press of a button with the mouse: it becomes the focused button.
    void ButtonPressed(TNavigateBtn Index);

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    class TNavDataLink;
    void WatchParent();
    void UpdateFrame(const QRect& Bounds);
    void PaintFrame();
    void ApplySize(int W, int H);
    void ApplyHints();
    bool CanModify() const;
    void DoAction(TDataSet& DataSet, TNavigateBtn Index);
    void MoveFocus(int Step);

    std::unique_ptr<TNavDataLink> Link;
    std::array<TNavButton*, NavButtonCount> ButtonList{};
    TButtonSet Visible;
    QStringList HintList;
    bool IsFlat = false;
    bool Is3D = true;
    QWidget* Watched = nullptr;
    bool IsTabStop = false;
    int BtnWidth = 0;
    TNavigateBtn Focused = nbFirst;
    TBookmark Mark;
    bool Sizing = false;
};
