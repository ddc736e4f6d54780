#pragma once
// A status bar whose parts are painted by typed panels: plain and formatted
// text, numbers, a running clock, the lock keys, gauges and activity
// indicators, a data field, an embedded control, a glyph, the application's
// current hint, an owner-drawn area and a few system values.
//
// The bar lays its parts out from the visible panels' widths (the last one
// reaches the bar's end) and paints each through its panel's Invalidate.
// Clock and animated panels register with one timer per bar, held by the
// panel collection; lock-key panels of all bars share one application-wide
// key observer that never swallows a key.
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXDrag.h"
#include "platform/os/TAlignment.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QPainter;
class QSizeGrip;
class QTimer;
class TDataSource;
class TField;
class TFieldDataLink;
class TJXSBPanel;
class TJXSBPanels;
class TJXStatusBar;

enum TJXSBPanelStyle {
    psText, psTextFormated, psTextEllipsisEnd, psTextEllipsisPath,
    psValInteger, psValFloat, psValCurrency, psValPercent,
    psWatchDate, psWatchTime, psWatchDateTime,
    psKeyCapsLock, psKeyNumLock, psKeyScrollLock, psKeyInsert,
    psGaugeBar, psGaugeBarText, psGaugePercent, psGaugePercentText, psGaugePoint, psGaugeRect,
    psDataField, psControl, psDrawGlyph, psDrawHint, psOwnerDraw,
    psRegRegisteredOwner, psRegRegisteredCompany, psRegNetComputerName, psRegNetUserName
};
constexpr int JXSBPanelStyleCount = int(psRegNetUserName) + 1;
// The styles' names without their prefix, as the designer lists them.
extern const char* const JXSBPanelStyleNames[JXSBPanelStyleCount];

enum TJXSBPanelBevel { pbNone, pbLowered, pbRaised };

using TJXSBDrawPanelEvent = std::function<void(TJXSBPanel* Sender, QPainter& Canvas, const QRect& Rect)>;
using TJXSBDrawTextEvent = std::function<void(TJXSBPanel* Sender, QString& Text)>;

// The toggle states of the lock keys. Qt cannot read the keyboard's
// indicators: the default provider starts from the X server's indicators
// where they can be read (all off elsewhere, Insert on) and follows the lock
// keys the application sees while a lock-key panel exists; tests install
// their own.
struct TJXLockKeys {
    bool CapsLock = false;
    bool NumLock = false;
    bool ScrollLock = false;
    bool Insert = true;
};
using TJXLockKeyProvider = std::function<TJXLockKeys()>;
void SetLockKeyProvider(TJXLockKeyProvider Provider);   // empty: the default provider
TJXLockKeys CurrentLockKeys();
// Whether the application-wide lock-key observer is installed (while any
// lock-key panel exists).
bool LockKeyObserverInstalled();

class TJXSBPanel : public QObject {
    Q_OBJECT
public:
    // Collection must be a TJXSBPanels; the panel appends itself to it.
    explicit TJXSBPanel(QObject* Collection);
    ~TJXSBPanel() override;

    TJXSBPanels* Collection() const { return FCollection; }
    TJXStatusBar* StatusBar() const;
    int Index() const;
    QString GetDisplayName() const;

    TJXSBPanelStyle Style() const { return FStyle; }
    void SetStyle(TJXSBPanelStyle Value);
    TJXSBPanelBevel Bevel() const { return FBevel; }
    void SetBevel(TJXSBPanelBevel Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& Value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    uint16_t BarIndent() const { return FBarIndent; }
    void SetBarIndent(uint16_t Value);
    uint16_t BarSize() const { return FBarSize; }
    void SetBarSize(uint16_t Value);
    QWidget* Control() const { return FControl; }
    void SetControl(QWidget* Value);
    TColor GaugeColor() const { return FGaugeColor; }
    void SetGaugeColor(TColor Value);
    int GaugeMax() const { return FGaugeMax; }
    void SetGaugeMax(int Value);
    int GaugeMin() const { return FGaugeMin; }
    void SetGaugeMin(int Value);
    uint16_t GaugeSpeed() const { return FGaugeSpeed; }
    void SetGaugeSpeed(uint16_t Value);
    const QImage& Glyph() const { return FGlyph; }
    void SetGlyph(const QImage& Value);
    QString Hint() const { return FHint; }
    void SetHint(const QString& Value) { FHint = Value; }
    QString Text() const { return FText; }
    void SetText(const QString& Value);
    QString TextFormat() const { return FTextFormat; }
    void SetTextFormat(const QString& Value);
    TAlignment TextAlignment() const { return FTextAlignment; }
    void SetTextAlignment(TAlignment Value);
    uint16_t TextIndent() const { return FTextIndent; }
    void SetTextIndent(uint16_t Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    // Only in psDataField; other styles read empty and ignore writes.
    QString DataField() const;
    void SetDataField(const QString& Value);
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    TField* Field() const;

    int GetInteger() const;   // raises EConvertError when Text is no integer
    void SetInteger(int Value);
    double GetDouble() const;
    void SetDouble(double Value);

    // The hint the bar shows over this panel: Hint formatted with Text by
    // style; empty when there is none.
    QString FormattedHint() const;

    // Paints the panel into Rect (the part inside its border). Without
    // FullPaint a clock whose text has not changed draws nothing.
    virtual void Invalidate(QPainter& Canvas, QRect Rect, bool FullPaint);

    TJXSBDrawPanelEvent OnDrawPanel;
    TJXSBDrawTextEvent OnDrawText;

    // Bar-internal.
    void ResetAnimation();
    void ParentColorChanged(TColor BarColor);
    void ParentFontChanged(const QFont& BarFont);
    bool TimerRepaintNeeded() const;
    void RepaintLockKey();

private:
    void Changed(bool AllItems);
    void RepaintPart();
    bool IsTimedStyle() const;
    bool IsGaugeStyle() const { return FStyle >= psGaugeBar && FStyle <= psGaugeRect; }
    // Raises when Value cannot be shown in Style; gives the text to store.
    QString CheckedText(const QString& Value) const;
    void TryFormat(const QString& Fmt) const;
    void LeaveStyle(TJXSBPanelStyle Old);
    void EnterStyle();
    QString StyleText(bool FullPaint, bool& Skip);
    QString ClockText() const;
    QString DataFieldText() const;
    void DrawText(QPainter& Canvas, const QRect& Rect, QString Text, int ExtraFlags);
    void PaintGauge(QPainter& Canvas, QRect Rect);
    void PaintGaugePoint(QPainter& Canvas, QRect Rect);
    void PaintGaugeRect(QPainter& Canvas, QRect Rect);
    void PaintGlyph(QPainter& Canvas, const QRect& Rect);
    void FillRect(QPainter& Canvas, const QRect& Rect);
    QColor Q(TColor C) const;

    TJXSBPanels* FCollection = nullptr;
    TJXSBPanelStyle FStyle = psText;
    TJXSBPanelBevel FBevel = pbLowered;
    TColor FColor = clBtnFace;
    bool FParentColor = true;
    QFont FFont;
    TColor FFontColor = clWindowText;
    bool FParentFont = true;
    bool FEnabled = true;
    uint16_t FBarIndent = 2;
    uint16_t FBarSize = 8;
    QPointer<QWidget> FControl;
    TColor FGaugeColor = clHighlight;
    int FGaugeMax = 100;
    int FGaugeMin = 0;
    uint16_t FGaugeSpeed = 8;
    QImage FGlyph;
    QString FHint;
    QString FText;
    QString FTextFormat;
    TAlignment FTextAlignment = taLeftJustify;
    uint16_t FTextIndent = 2;
    bool FVisible = true;
    int FWidth = 100;

    int FAnimPos = 0;
    int FAnimStep = 8;
    QString FLastClockText;
    QImage FGradient;
    std::unique_ptr<TFieldDataLink> FDataLink;
    QString FDataField;
    bool FHintWatch = false;
};

class TJXSBPanels : public QObject {
    Q_OBJECT
public:
    explicit TJXSBPanels(TJXStatusBar* Owner);
    ~TJXSBPanels() override;

    TJXStatusBar* Owner() const { return FOwner; }
    TJXSBPanel* Add();
    int Count() const { return int(FItems.size()); }
    TJXSBPanel* Items(int Index) const { return FItems.at(Index); }
    TJXSBPanel* operator[](int Index) const { return FItems.at(Index); }
    void Clear();
    // The change notice: a null item or AllItems rebuilds the parts, else only
    // the item's part is repainted.
    void Update(TJXSBPanel* Item, bool AllItems);

    // The bar's timer: null until a panel registers.
    QTimer* Timer() const { return FTimer.get(); }
    void RegisterTimed(TJXSBPanel* Panel);
    void UnregisterTimed(TJXSBPanel* Panel);
    bool IsRegistered(TJXSBPanel* Panel) const { return FRegistered.contains(Panel); }
    // One tick: repaints every registered panel.
    void TimerTick();

private:
    friend class TJXSBPanel;
    void Inserted(TJXSBPanel* Panel);
    void Removed(TJXSBPanel* Panel);
    int IntervalOf(const TJXSBPanel* Panel) const;

    TJXStatusBar* FOwner;
    QList<TJXSBPanel*> FItems;
    std::unique_ptr<QTimer> FTimer;
    QList<TJXSBPanel*> FRegistered;
};

class TJXStatusBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool SizeGrip READ SizeGrip WRITE SetSizeGrip)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
    // The bar's own hint, shown where no panel has one.
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    // The panels as the form designer stores them: one line per panel.
    Q_PROPERTY(QStringList Panels READ PanelLines WRITE SetPanelLines)
public:
    static constexpr int MaxParts = 128;

    explicit TJXStatusBar(QWidget* Parent = nullptr);
    ~TJXStatusBar() override;

    TJXSBPanels* Panels() const { return FPanels; }
    // One line per panel with its style, width, texts, bevel and flags; set
    // replaces every panel. A text its style refuses stays empty.
    QStringList PanelLines() const;
    void SetPanelLines(const QStringList& Lines);
    bool SizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool Value);
    TAlign Align() const { return GetAlign(this); }
    void SetAlign(TAlign Value) { ::SetAlign(this, Value); }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor FontColor() const { return FFontColor; }
    QString Hint() const { return FHint; }
    // The short part becomes the tool tip, the long part the status tip, so
    // the hint shows the same way whether it was set here or as the tool tip.
    void SetHint(const QString& Value);
    // In the form designer owner-drawn and data panels show what they are.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);

    int VisibleIndexToPanelsItem(int VisibleIndex) const;
    int PanelsItemToVisibleIndex(int Item) const;
    // The whole part, border included; empty for a part the bar does not have.
    QRect GetVisibleItemRect(int VisibleIndex) const;
    int VisiblePartCount() const { return int(FParts.size()); }
    // 0x08 Caps Lock on, 0x10 Num Lock off, 0x20 Scroll Lock on, 0x40 Insert on.
    static uint8_t GetExKeyState();
    // The hint for a position in the bar, and the part it belongs to.
    QString HintAt(QPoint Pos, QRect* Part = nullptr) const;
    // The hint of the whole control: the tool tip.
    QString WholeHint() const;

    TNotifyEvent OnResize;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

    // DragMode, DragCursor and the drag events.
    TDragSupport Drag{this};

    // Panel-internal.
    void RebuildParts();
    void RepaintPanel(TJXSBPanel* Panel, bool FullPaint);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool event(QEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    void FitHeightToFont();
    struct Part {
        TJXSBPanel* Panel;
        QRect Rect;
    };
    void PaintPart(QPainter& P, const Part& Part, bool FullPaint);
    void PlaceSizeGrip();

    TJXSBPanels* FPanels;
    QList<Part> FParts;
    QSizeGrip* FGrip = nullptr;
    bool FSizeGrip = true;
    bool FDesigning = false;
    TColor FColor = clBtnFace;
    TColor FFontColor = clWindowText;
    QString FHint;
    // Set while a timer tick repaints a single panel.
    TJXSBPanel* FTimerPanel = nullptr;
};
