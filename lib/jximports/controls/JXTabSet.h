#pragma once
// A strip of overlapping, slanted tabs hanging from a top line, with scroll
// buttons, hot tracking, per-tab hints, owner-drawn captions and keyboard and
// accelerator navigation. The tabbed pages (JXTabPages.h) put a page area
// above it, the over-top area.
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXDrag.h"
#include "platform/os/TAlignment.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

class QMenu;
class QPainter;
class QPainterPath;
class QTimer;

using TJXTSTextAlignment = TAlignment;

using TJXTSChangeEvent = std::function<void(QObject* Sender, std::int16_t aIndex)>;
using TJXTSDrawEvent = std::function<void(QObject* Sender, std::int16_t aTab, std::int16_t aIndex, QPainter& aCanvas,
                                          QRect aRect, bool& DrawDefault)>;

class TJXCustomTabSet : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetTabs)
    Q_PROPERTY(int Index READ Index WRITE SetIndexFromForm)
    // Before the fonts, the tab height and the margin: a form is read in this
    // order, and the height AutoSize gives then is the one it was saved with.
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QFont FontTab READ FontTab WRITE SetFontTab)
    Q_PROPERTY(QFont FontSel READ FontSel WRITE SetFontSel)
    // Colours as colours, which Designer offers its colour picker for.
    Q_PROPERTY(QColor ItemsColor READ ItemsColorAsColor WRITE SetTabColorAsColor)
    JX_COLOR_PROPERTY(ItemsColor, SetTabColor)
    Q_PROPERTY(QColor ItemsSelColor READ ItemsSelColorAsColor WRITE SetTabSelColorAsColor)
    JX_COLOR_PROPERTY(ItemsSelColor, SetTabSelColor)
    Q_PROPERTY(QColor ItemsSelFocusColor READ ItemsSelFocusColorAsColor WRITE SetTabSelFocusColorAsColor)
    JX_COLOR_PROPERTY(ItemsSelFocusColor, SetTabSelFocusColor)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetTabHeight)
    Q_PROPERTY(int ItemWidth READ ItemWidth WRITE SetTabWidth)
    Q_PROPERTY(int ItemDiag READ ItemDiag WRITE SetTabDiag)
    Q_PROPERTY(bool Indeterminate READ Indeterminate WRITE SetIndeterminate)
    Q_PROPERTY(bool HotTrack READ HotTrack WRITE SetHotTrack)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(int MarginLeft READ MarginLeft WRITE SetMarginLeft)
    Q_PROPERTY(int MarginRight READ MarginRight WRITE SetMarginRight)
    Q_PROPERTY(TextAlignment::TAlignment TextAlignment READ TextAlignment WRITE SetTextAlignment)
    Q_PROPERTY(int TextMargin READ TextMargin WRITE SetTextMargin)
    Q_PROPERTY(bool TextWordWrap READ TextWordWrap WRITE SetTextWordWrap)
    Q_PROPERTY(bool ShowButtons READ ShowButtons WRITE SetShowButtons)
    Q_PROPERTY(bool ShowMargins READ ShowMargins WRITE SetShowMargins)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
    // After Color, which clears it.
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    // The strip's own hint, shown where a tab has none.
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
public:
    explicit TJXCustomTabSet(QWidget* Parent = nullptr);
    ~TJXCustomTabSet() override;

    // --- properties (the published class makes no difference in C++) ---
    const QStringList& Items() const { return FItems; }
    virtual void SetTabs(const QStringList& Value);
    std::int16_t Index() const { return FIndex; }
    virtual void SetIndex(std::int16_t Value);
    // A loading form sets Index perhaps before the tabs (and pages) it names
    // exist: the index is kept and selected as soon as it can be.
    void SetIndexFromForm(int Value);
    bool AutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool Value);
    QFont FontTab() const { return FFontTab; }
    virtual void SetFontTab(const QFont& Value);
    QFont FontSel() const { return FFontSel; }
    virtual void SetFontSel(const QFont& Value);
    TColor ItemsColor() const { return FItemsColor; }
    virtual void SetTabColor(TColor Value);
    TColor ItemsSelColor() const { return FItemsSelColor; }
    virtual void SetTabSelColor(TColor Value);
    TColor ItemsSelFocusColor() const { return FItemsSelFocusColor; }
    virtual void SetTabSelFocusColor(TColor Value);
    std::int16_t ItemHeight() const { return FItemHeight; }
    virtual void SetTabHeight(std::int16_t Value);
    std::int16_t ItemWidth() const { return FItemWidth; }
    virtual void SetTabWidth(std::int16_t Value);
    std::int16_t ItemDiag() const { return FItemDiag; }
    virtual void SetTabDiag(std::int16_t Value);
    bool Indeterminate() const { return FIndeterminate; }
    virtual void SetIndeterminate(bool Value);
    bool HotTrack() const { return FHotTrack; }
    virtual void SetHotTrack(bool Value);
    std::int16_t Margin() const { return FMargin; }
    virtual void SetMargin(std::int16_t Value);
    std::int16_t MarginLeft() const { return FMarginLeft; }
    virtual void SetMarginLeft(std::int16_t Value);
    std::int16_t MarginRight() const { return FMarginRight; }
    virtual void SetMarginRight(std::int16_t Value);
    TJXTSTextAlignment TextAlignment() const { return FTextAlignment; }
    virtual void SetTextAlignment(TJXTSTextAlignment Value);
    std::int16_t TextMargin() const { return FTextMargin; }
    virtual void SetTextMargin(std::int16_t Value);
    bool TextWordWrap() const { return FTextWordWrap; }
    virtual void SetTextWordWrap(bool Value);
    bool ShowButtons() const { return FShowButtons; }
    virtual void SetShowButtons(bool Value);
    bool ShowMargins() const { return FShowMargins; }
    virtual void SetShowMargins(bool Value);
    bool StandAlone() const { return FStandAlone; }
    virtual void SetStandAlone(bool Value);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool Value) { setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus); }
    QString Hint() const { return FHint; }
    // The short part becomes the tool tip, the long part the status tip, so
    // the hint shows the same way whether it was set here or as the tool tip.
    void SetHint(const QString& Value);

    TJXTSChangeEvent OnChange;
    TJXTSDrawEvent OnDrawTab;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)> OnKeyDown, OnKeyUp;
    QPointer<QMenu> PopupMenu;
    TDragSupport Drag{this};

    // --- state and geometry, for the pages and for tests ---
    int FirstVisibleTab() const { return FFirstVisible; }
    int LastVisibleTab() const { return FLastVisible; }
    int OverTopHeight() const { return FOverTop; }
    // A tab's caption (the name part of its line) and hint (the value part).
    QString TabCaption(int Index) const;
    QString TabHint(int Index) const;
    // Where a visible tab starts, in control coordinates (x), and its full width.
    int TabLeft(int Index) const;
    int TabFullWidth(int Index) const { return GetTabsWidth(Index) + 2 * FItemDiag; }
    // The tab whose inside holds the point (control coordinates): the
    // selected tab where two overlap, else the left one lying on top; -1 for none.
    int TabAt(QPoint At) const;
    // The scroll buttons (control coordinates); empty without buttons.
    QRect ButtonRect(int Direction) const;
    bool CanScroll(int Direction) const;
    // The hint at a point of the control and the area it covers.
    QString HintAt(QPoint At, QRect* Area = nullptr) const;
    // The hint of the whole control: the tool tip.
    QString WholeHint() const;
    // The accelerator of a caption ("&Datei" → D), handled as the form's
    // dialog character: true when a tab took it.
    bool DialogChar(QChar Char);
    QTimer* RepeatTimer() const { return FTimer; }
    void RepeatTick();
    // The 8 × 8 pattern of an indeterminate selected tab.
    const QImage& Pattern() const { return FPattern; }
    // The caption as it is drawn: its last characters dropped until it fits
    // the tab, keeping at least two.
    QString CaptionToFit(int Index) const;
    // A caption without its accelerator marks, as it is measured and shown.
    static QString StripAccel(const QString& Caption);

protected:
    // Whether the index a form set can be selected now (its tab, and on
    // tabbed pages its page, exists); ApplyFormIndex selects it then.
    virtual bool CanSelectFormIndex(int Value) const { return Value < int(FItems.size()); }
    void ApplyFormIndex();
    virtual void CalcTabHeight();
    virtual void CalcHeight();
    virtual void CalcFirstVisibleTab();
    virtual void CalcLastVisibleTab();
    virtual int GetTabsWidth(int Index) const;
    virtual void PaintOverTop(QPainter& Canvas);
    virtual void PaintBorder(QPainter& Canvas);
    virtual void PaintTab(QPainter& Canvas, int Index, int X, int Width);
    virtual void PaintCol(QPainter& Canvas, int Index, bool Marker, int X, int Width);
    virtual void PaintCap(QPainter& Canvas, int Index, bool Hot, int X, int Width);
    virtual void PaintBut(QPainter& Canvas, QPoint CursorPoint);
    // The size rule; the pages replace it with their layout.
    virtual void SizeChanged();

    void SetOverTop(int Value) { FOverTop = Value; }
    bool Focused() const { return FFocused; }
    void SetFocused(bool Value);
    int UsableWidth() const;
    QPainterPath InsidePath(int X, int Width) const;
    QColor Q(TColor C) const;

    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void StopRepeat();

    QStringList FItems;
    std::int16_t FIndex = 0;
    int FFormIndex = -1;  // set by a form, not yet selected
    bool FAutoSize = false;
    QFont FFontTab, FFontSel;
    TColor FItemsColor = clBtnFace, FItemsSelColor = clWindow, FItemsSelFocusColor = clWindow;
    std::int16_t FItemHeight = 17, FItemWidth = 0, FItemDiag = 8;
    bool FIndeterminate = true, FHotTrack = true;
    std::int16_t FMargin = 0, FMarginLeft = 0, FMarginRight = 0;
    TJXTSTextAlignment FTextAlignment = taCenter;
    std::int16_t FTextMargin = 4;
    bool FTextWordWrap = false, FShowButtons = false, FShowMargins = false, FStandAlone = false;
    TColor FColor = clWindow;
    bool FParentColor = false;
    bool FCtl3D = true;
    QString FHint;

    int FFirstVisible = 0, FLastVisible = -1;
    bool FFocused = false, FPressed = false, FClickPending = false;
    int FOverTop = 0;
    QPoint FMouse{-1, -1};
    int FButtonDown = 0;
    QTimer* FTimer = nullptr;
    int FTimerDirection = 0;
    QImage FPattern;
    QPointer<QWidget> FFilteredWindow;
};

class TJXTabSet : public TJXCustomTabSet {
    Q_OBJECT
    // The notebooks leave this and AutoSize out.
    Q_PROPERTY(bool StandAlone READ StandAlone WRITE SetStandAlone)
public:
    using TJXCustomTabSet::TJXCustomTabSet;
};
