/*
 * Paints a status bar as a row of panels, where a panel's style decides whether it shows text, a
 * number, a clock, a lock key, a gauge, a field or a child control. A panel setter stores its
 * value and calls Changed, which goes through the collection to the bar: a layout change rebuilds
 * the parts, other changes repaint one part. Painting runs back the other way, from paintEvent
 * over PaintPart to the panel's Invalidate. One timer in the collection drives clocks and moving
 * gauges, while lock keys and the application hint are static state fed by event filters on the
 * application. Set the style before text, format or field name, because changing it may reset them
 * and the setters check against it.
 */
#include "lib/jximports/controls/JXStatusBar.h"

#include "lib/jximports/controls/KeyboardLocks.h"
#include "lib/jximports/controls/Hints.h"

#include "lib/jximports/controls/FormText.h"

#include "lib/jximports/controls/Canvas.h"
#include "lib/jximports/controls/CaptionFit.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TField.h"
#include "platform/engine/TFieldDefs.h"
#include "platform/os/Exception.h"
#include "platform/os/Format.h"
#include "platform/os/Names.h"
#include "platform/os/TDateTime.h"
#include "platform/os/TRegistry.h"

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QSizeGrip>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// Indexed by TJXSBPanelStyle, so the order must match the enum. PanelLines also writes these names
// into stored forms and StyleOfName looks them up again, so a changed name makes older lines fall
// back to psText.
const char* const JXSBPanelStyleNames[JXSBPanelStyleCount] = {
    "Text", "TextFormated", "TextEllipsisEnd", "TextEllipsisPath", "ValInteger", "ValFloat", "ValCurrency",
    "ValPercent", "WatchDate", "WatchTime", "WatchDateTime", "KeyCapsLock", "KeyNumLock", "KeyScrollLock",
    "KeyInsert", "GaugeBar", "GaugeBarText", "GaugePercent", "GaugePercentText", "GaugePoint", "GaugeRect",
    "DataField", "Control", "DrawGlyph", "DrawHint", "OwnerDraw", "RegisteredOwner", "RegisteredCompany",
    "NetComputerName", "NetUserName"};

namespace {

// The system values are at most this long, as the system's name buffers were.
constexpr int MaxNameLength = 128;
// Space between two parts, where the bar's own hint applies.
constexpr int PartGap = 2;
// Rows left free above the parts. FitHeightToFont adds it twice to the font height, so a changed
// value also changes the bar's height.
constexpr int PartTop = 2;

// Surrounding blanks are allowed, but an empty text throws like any other non-number. Setters let
// the exception reach their caller, while the painting code catches it and shows nothing.
int StrToInt(const QString& S)
{
    bool Ok = false;
    const int V = S.trimmed().toInt(&Ok);
    if (!Ok)
        throw EConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(S));
    return V;
}

// Reads a number written with the separator of the current format settings. With a comma set,
// "1,5" gives 1.5 and "1.5" throws, so a dot is not silently taken for a decimal point.
double StrToFloat(const QString& S)
{
    const QChar Sep = FormatSettings().DecimalSeparator;
    QString T = S.trimmed();
    bool Ok = !T.isEmpty() && (Sep == QLatin1Char('.') || !T.contains(QLatin1Char('.')));
    double V = 0;
    if (Ok)
        V = T.replace(Sep, QLatin1Char('.')).toDouble(&Ok);
    if (!Ok || !std::isfinite(V))
        throw EConvertError(QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(S));
    return V;
}

// A range test, so the four key styles must stay next to each other in the enum. The clock styles
// below depend on the same thing, and SetText on clock and key styles forming one run.
bool IsLockKeyStyle(TJXSBPanelStyle S)
{
    return S >= psKeyCapsLock && S <= psKeyInsert;
}

bool IsClockStyle(TJXSBPanelStyle S)
{
    return S >= psWatchDate && S <= psWatchDateTime;
}

// --- lock keys ---------------------------------------------------------------

TJXLockKeys& SeenLockKeys()
{
    // The state counted from key presses seen by LockKeyObserver. It outlives the observer, so
    // Insert, which JoinLockKeys does not read from the keyboard, keeps its last value when a new
    // observer starts.
    static TJXLockKeys Keys;
    return Keys;
}

TJXLockKeyProvider& LockKeyProvider()
{
    // While a provider is set, CurrentLockKeys asks it and ignores the counted state entirely.
    static TJXLockKeyProvider Provider;
    return Provider;
}

QList<TJXSBPanel*>& LockKeyPanels()
{
    // Pointers without ownership: a panel must be taken out through LeaveLockKeys before it is
    // destroyed, or the next key would reach a dead panel.
    static QList<TJXSBPanel*> Panels;
    return Panels;
}

// Watches the application's keys for the lock-key panels. It only looks:
// every key goes on to its receiver and to every other filter.
class LockKeyObserver : public QObject {
protected:
    bool eventFilter(QObject* Receiver, QEvent* Event) override
    {
        if (Event->type() != QEvent::KeyPress && Event->type() != QEvent::KeyRelease)
            return false;
        auto* Key = static_cast<QKeyEvent*>(Event);
        // A held key sends repeated presses; counting them would flip the state back and forth, so
        // auto-repeats are left out.
        if (Event->type() == QEvent::KeyPress && !Key->isAutoRepeat() && !Propagated(Receiver, Event))
            Toggle(Key->key());
        // A release clears the remembered event, so that a later press that happens to lie at the
        // same address is not taken for one travelling on to a parent.
        LastEvent = Event->type() == QEvent::KeyPress ? Event : nullptr;
        LastReceiver = qobject_cast<QWidget*>(Receiver);
        TJXSBPanelStyle Style;
        switch (Key->key()) {
        // Shift repaints the caps-lock panel too, although Toggle does not change any state for
        // it. The panel then shows whatever CurrentLockKeys reports at that moment.
        case Qt::Key_Shift:
        case Qt::Key_CapsLock: Style = psKeyCapsLock; break;
        case Qt::Key_NumLock: Style = psKeyNumLock; break;
        case Qt::Key_ScrollLock: Style = psKeyScrollLock; break;
        case Qt::Key_Insert: Style = psKeyInsert; break;
        default: return false;
        }
        // Runs over a copy because RepaintLockKey paints at once, and a drawing handler could
        // change a panel's style and with it the list.
        for (TJXSBPanel* Panel : QList<TJXSBPanel*>(LockKeyPanels()))
            if (Panel->Style() == Style)
                Panel->RepaintLockKey();
        return false;
    }

private:
    static void Toggle(int Key)
    {
        TJXLockKeys& K = SeenLockKeys();
        switch (Key) {
        case Qt::Key_CapsLock: K.CapsLock = !K.CapsLock; break;
        case Qt::Key_NumLock: K.NumLock = !K.NumLock; break;
        case Qt::Key_ScrollLock: K.ScrollLock = !K.ScrollLock; break;
        case Qt::Key_Insert: K.Insert = !K.Insert; break;
        default: break;
        }
    }
    // A key the focus widget ignores travels on to its parents and passes
    // this filter again; it toggles only once.
    bool Propagated(QObject* Receiver, const QEvent* Event) const
    {
        auto* W = qobject_cast<QWidget*>(Receiver);
        return Event == LastEvent && W && LastReceiver && W->isAncestorOf(LastReceiver);
    }
    // Compared as an address and not dereferenced, since the event may be gone by the time the
    // next one arrives.
    const QEvent* LastEvent = nullptr;
    QPointer<QWidget> LastReceiver;
};

// One filter serves all lock-key panels. It is created with the first panel and removed with the
// last, so an application without such panels pays nothing for its key events.
std::unique_ptr<LockKeyObserver>& Observer()
{
    static std::unique_ptr<LockKeyObserver> O;
    return O;
}

// Joining twice has no effect, so the list holds a panel once. Without an application object the
// panel is still listed, and the filter is installed when a later panel joins.
void JoinLockKeys(TJXSBPanel* Panel)
{
    if (LockKeyPanels().contains(Panel))
        return;
    LockKeyPanels().append(Panel);
    if (!Observer() && qApp) {
        Observer() = std::make_unique<LockKeyObserver>();
        qApp->installEventFilter(Observer().get());
        // The keys toggled before are not seen: start from the keyboard's
        // own state where it can be read.
        if (const std::optional<TKeyboardLocks> Real = KeyboardLocks()) {
            // Insert is left out because TKeyboardLocks is read for the three other keys. If the
            // keyboard cannot be read, the counted values stay as they were.
            TJXLockKeys& K = SeenLockKeys();
            K.CapsLock = Real->CapsLock;
            K.NumLock = Real->NumLock;
            K.ScrollLock = Real->ScrollLock;
        }
    }
}

// Counterpart of JoinLockKeys, called when a panel leaves a key style and when it is destroyed.
void LeaveLockKeys(TJXSBPanel* Panel)
{
    LockKeyPanels().removeAll(Panel);
    if (LockKeyPanels().isEmpty() && Observer()) {
        // The application object may already be gone when panels are destroyed late; the observer
        // is then deleted without removing the filter.
        if (qApp)
            qApp->removeEventFilter(Observer().get());
        Observer().reset();
    }
}

// --- the application's hint ----------------------------------------------------

QString& ApplicationHint()
{
    // The text a psDrawHint panel draws. It is kept when observers go away, so a panel that takes
    // the style later starts with the last tip seen.
    static QString Hint;
    return Hint;
}

// Catches the status tips Qt reports and repaints its hint panel; the tip
// goes on to everybody else.
class HintObserver : public QObject {
public:
    explicit HintObserver(TJXSBPanel* Panel) : Panel(Panel) { qApp->installEventFilter(this); }
    ~HintObserver() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::StatusTip) {
            const QString Tip = static_cast<QStatusTipEvent*>(Event)->tip();
            if (Tip != ApplicationHint()) {
                ApplicationHint() = Tip;
                Panel->RepaintLockKey();
            }
        }
        return false;
    }

private:
    TJXSBPanel* Panel;
};

std::vector<std::pair<TJXSBPanel*, std::unique_ptr<HintObserver>>>& HintObservers()
{
    static std::vector<std::pair<TJXSBPanel*, std::unique_ptr<HintObserver>>> List;
    return List;
}

void WatchHints(TJXSBPanel* Panel)
{
    // HintObserver's constructor uses qApp without a test, so the check has to happen here.
    if (qApp)
        HintObservers().emplace_back(Panel, std::make_unique<HintObserver>(Panel));
}

void StopWatchingHints(TJXSBPanel* Panel)
{
    // Erasing the entry destroys the observer, whose destructor takes the filter off the
    // application. This must happen before the panel dies, because the observer holds a bare
    // pointer to it.
    std::erase_if(HintObservers(), [Panel](const auto& E) { return E.first == Panel; });
}

// Returns a null string when the key cannot be opened. StyleText calls this on each paint, so the
// value is read afresh and not cached.
QString RegistryValue(const QString& Name)
{
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!Reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Microsoft\\Windows NT\\CurrentVersion")))
        return QString();
    return Reg.ReadString(Name);
}

}  // namespace

void SetLockKeyProvider(TJXLockKeyProvider Provider)
{
    // An empty provider switches back to the counted keys. Nothing is repainted here; panels use
    // the new source at their next paint.
    LockKeyProvider() = std::move(Provider);
}

TJXLockKeys CurrentLockKeys()
{
    return LockKeyProvider() ? LockKeyProvider()() : SeenLockKeys();
}

bool LockKeyObserverInstalled()
{
    return Observer() != nullptr;
}

// --- TJXSBPanel ----------------------------------------------------------------

TJXSBPanel::TJXSBPanel(QObject* Collection)
{
    // The cast gives null for a null pointer as well as for an object of another class, so a panel
    // cannot exist outside a collection and later code may use FCollection without a test.
    FCollection = qobject_cast<TJXSBPanels*>(Collection);
    if (!FCollection)
        throw EInvalidOperation(QStringLiteral("Bitte Panel über die StatusBar kreieren"));
    setParent(FCollection);
    const TJXStatusBar* Bar = FCollection->Owner();
    FColor = Bar->Color();
    FFont = Bar->font();
    FFontColor = Bar->FontColor();
    FAnimStep = FGaugeSpeed;
    // Comes last because it makes the bar lay out its parts, which already calls into this panel
    // for its width and visibility.
    FCollection->Inserted(this);
}

TJXSBPanel::~TJXSBPanel()
{
    // Must come first: it takes the panel out of the timer list, the lock-key list and the hint
    // observers, all of which hold bare pointers.
    LeaveStyle(FStyle);
    // The panel owns the control placed in it, so the control goes with the panel. Set another
    // control or null beforehand to keep it.
    delete FControl.data();
    // Makes the bar rebuild its parts, which still point to this panel.
    FCollection->Removed(this);
}

TJXStatusBar* TJXSBPanel::StatusBar() const
{
    return FCollection->Owner();
}

// Gives -1 while the panel is not in the list, for instance while Clear is deleting it.
int TJXSBPanel::Index() const
{
    return int(FCollection->FItems.indexOf(const_cast<TJXSBPanel*>(this)));
}

// The style name, followed in brackets by the text, the field name or the control's object name
// when there is one: a psValInteger panel with text 5 gives "ValInteger (5)".
QString TJXSBPanel::GetDisplayName() const
{
    QString Detail = FText;
    if (FStyle == psDataField)
        Detail = FDataField;
    else if (FStyle == psControl)
        Detail = FControl ? FControl->objectName() : QString();
    const QString Name = QString::fromLatin1(JXSBPanelStyleNames[FStyle]);
    return Detail.isEmpty() ? Name : Name + QStringLiteral(" (") + Detail + QLatin1Char(')');
}

// With AllItems the bar works out all part rectangles again, needed when width, bevel or
// visibility changes. Without it, a repaint of this one part is queued.
void TJXSBPanel::Changed(bool AllItems)
{
    FCollection->Update(AllItems ? nullptr : this, AllItems);
}

void TJXSBPanel::RepaintPart()
{
    StatusBar()->RepaintPanel(this, true);
}

void TJXSBPanel::RepaintLockKey()
{
    StatusBar()->RepaintPanel(this, true);
}

bool TJXSBPanel::IsTimedStyle() const
{
    return IsClockStyle(FStyle) || FStyle == psGaugePoint || FStyle == psGaugeRect;
}

// Clearing the last clock text makes the next timer tick see a difference, so the clock is drawn
// again even if the time text has not changed.
void TJXSBPanel::ResetAnimation()
{
    FAnimPos = 0;
    FAnimStep = FGaugeSpeed;
    FLastClockText.clear();
}

void TJXSBPanel::SetBevel(TJXSBPanelBevel Value)
{
    if (Value == FBevel)
        return;
    FBevel = Value;
    Changed(true);
}

void TJXSBPanel::SetColor(TColor Value)
{
    // Cleared before the comparison, so giving a panel the colour it already has still detaches it
    // from the bar's colour.
    FParentColor = false;
    if (Value == FColor)
        return;
    FColor = Value;
    // The cached gradient of psGaugeRect is mixed from this colour and the gauge colour, so a
    // change of either has to drop it.
    FGradient = QImage();
    Changed(false);
}

void TJXSBPanel::SetParentColor(bool Value)
{
    if (Value == FParentColor)
        return;
    FParentColor = Value;
    // Switching on takes over the bar's colour at once; switching off keeps the present colour and
    // stops following the bar.
    if (Value)
        FColor = StatusBar()->Color();
    FGradient = QImage();
    Changed(false);
}

void TJXSBPanel::ParentColorChanged(TColor BarColor)
{
    if (!FParentColor || BarColor == FColor)
        return;
    FColor = BarColor;
    FGradient = QImage();
    Changed(false);
}

void TJXSBPanel::SetFont(const QFont& Value)
{
    // Font and font colour share this one flag: setting either of them stops both from following
    // the bar.
    FParentFont = false;
    if (Value == FFont)
        return;
    FFont = Value;
    Changed(false);
}

void TJXSBPanel::SetFontColor(TColor Value)
{
    FParentFont = false;
    if (Value == FFontColor)
        return;
    FFontColor = Value;
    Changed(false);
}

void TJXSBPanel::SetParentFont(bool Value)
{
    if (Value == FParentFont)
        return;
    FParentFont = Value;
    if (Value) {
        FFont = StatusBar()->font();
        FFontColor = StatusBar()->FontColor();
    }
    Changed(false);
}

void TJXSBPanel::ParentFontChanged(const QFont& BarFont)
{
    if (!FParentFont)
        return;
    FFont = BarFont;
    FFontColor = StatusBar()->FontColor();
    Changed(false);
}

void TJXSBPanel::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    // A disabled clock or moving gauge leaves the timer list, so it stands still and costs no
    // ticks. Enabling it starts the animation from the beginning.
    if (IsTimedStyle()) {
        if (Value)
            FCollection->RegisterTimed(this);
        else
            FCollection->UnregisterTimed(this);
        ResetAnimation();
    } else if (FStyle == psControl && FControl) {
        FControl->setEnabled(Value);
    }
    Changed(false);
}

void TJXSBPanel::SetBarIndent(uint16_t Value)
{
    if (Value == FBarIndent)
        return;
    FBarIndent = Value;
    // Without gaps the gauge is one solid bar drawn in steps of one pixel, which needs a bar size
    // of 1. SetBarSize refuses changes in that state, so set the indent first and the size after
    // it.
    if (Value == 0)
        FBarSize = 1;
    if (IsGaugeStyle())
        Changed(false);
}

void TJXSBPanel::SetBarSize(uint16_t Value)
{
    Value = qMax<uint16_t>(Value, 1);
    if (Value == FBarSize || FBarIndent == 0)
        return;
    FBarSize = Value;
    if (IsGaugeStyle())
        Changed(false);
}

void TJXSBPanel::SetGaugeColor(TColor Value)
{
    if (Value == FGaugeColor)
        return;
    FGaugeColor = Value;
    FGradient = QImage();
    if (IsGaugeStyle())
        Changed(false);
}

void TJXSBPanel::SetGaugeMax(int Value)
{
    // A maximum below the minimum is ignored without an error. To move the whole range upwards,
    // set the maximum first; to move it downwards, the minimum.
    if (Value == FGaugeMax || Value < FGaugeMin)
        return;
    const QString Old = QString::number(FGaugeMax);
    FGaugeMax = Value;
    // The psGaugeBarText format holds the maximum as plain digits. With a change from 100 to 250,
    // "%d / 100" becomes "%d / 250". The first place where the old number occurs is replaced.
    const qsizetype At = FTextFormat.indexOf(Old);
    if (At >= 0)
        FTextFormat.replace(At, Old.size(), QString::number(Value));
    // Keeps the text inside the new range: with a new maximum of 50, "80" becomes "50". A text
    // that is not a whole number is cleared.
    if (!FText.isEmpty()) {
        bool Ok = false;
        const int V = FText.toInt(&Ok);
        if (!Ok)
            FText.clear();
        else if (V > Value)
            FText = QString::number(Value);
    }
    if (IsGaugeStyle())
        Changed(false);
}

void TJXSBPanel::SetGaugeMin(int Value)
{
    if (Value == FGaugeMin || Value > FGaugeMax)
        return;
    FGaugeMin = Value;
    bool Ok = false;
    const int V = FText.toInt(&Ok);
    if (Ok && V < Value)
        FText = QString::number(Value);
    if (IsGaugeStyle())
        Changed(false);
}

void TJXSBPanel::SetGaugeSpeed(uint16_t Value)
{
    Value = qMax<uint16_t>(Value, 1);
    if (Value == FGaugeSpeed)
        return;
    FGaugeSpeed = Value;
    // Keeps the present direction: a gauge moving left at -3 goes on at -5 when the speed becomes
    // 5.
    FAnimStep = FAnimStep < 0 ? -int(Value) : int(Value);
    if (IsGaugeStyle())
        Changed(false);
}

void TJXSBPanel::SetGlyph(const QImage& Value)
{
    FGlyph = Value;
    Changed(false);
}

void TJXSBPanel::SetTextAlignment(TAlignment Value)
{
    if (Value == FTextAlignment)
        return;
    FTextAlignment = Value;
    Changed(false);
}

void TJXSBPanel::SetTextIndent(uint16_t Value)
{
    if (Value == FTextIndent)
        return;
    FTextIndent = Value;
    Changed(false);
}

void TJXSBPanel::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    if (FControl)
        FControl->setVisible(Value);
    Changed(true);
}

void TJXSBPanel::SetWidth(int Value)
{
    if (Value == FWidth)
        return;
    FWidth = Value;
    ResetAnimation();
    Changed(true);
}

// Returns the text as this style stores it, or throws if the style cannot show it. An empty text
// passes for all styles and stands for no value.
QString TJXSBPanel::CheckedText(const QString& Value) const
{
    if (Value.isEmpty())
        return Value;
    switch (FStyle) {
    case psTextFormated:
        // Called for its exception alone; the result is thrown away, and the text is formatted
        // again when it is painted.
        Format(FTextFormat, Value);
        return Value;
    case psValInteger:
        StrToInt(Value);
        return Value;
    case psValFloat:
    case psValCurrency:
    case psValPercent:
        StrToFloat(Value);
        return Value;
    case psGaugeBar:
    case psGaugeBarText:
        // Clamps to the limits and writes the number anew: with limits 0 and 100, "150" becomes
        // "100" and " 7 " becomes "7".
        return QString::number(qBound(FGaugeMin, StrToInt(Value), FGaugeMax));
    case psGaugePercent:
    case psGaugePercentText:
        // The upper end is cut here; PaintGauge draws a negative percentage as an empty bar.
        return StrToInt(Value) > 100 ? QStringLiteral("100") : Value;
    default:
        return Value;
    }
}

void TJXSBPanel::SetText(const QString& Value)
{
    // These styles take what they show from the clock, the keyboard, a field or a handler, so an
    // assigned text is ignored.
    if ((FStyle >= psWatchDate && FStyle <= psKeyInsert) || FStyle == psDataField || FStyle == psOwnerDraw)
        return;
    if (Value == FText)
        return;
    const QString Checked = CheckedText(Value);
    // The check may turn the new text into the old one: at a maximum of 100 with "100" shown,
    // setting "150" changes nothing and saves a repaint.
    if (Checked == FText)
        return;
    FText = Checked;
    // Gauges paint before SetText returns, so progress is visible even while a long loop keeps the
    // event loop from running. Other styles queue their repaint.
    if (IsGaugeStyle())
        StatusBar()->RepaintPanel(this, true);
    else
        Changed(false);
}

// Tries a format on a sample value of the type the style will pass, so a wrong placeholder throws
// when it is set and not at some later paint. Styles not listed accept any format here.
void TJXSBPanel::TryFormat(const QString& Fmt) const
{
    switch (FStyle) {
    case psTextFormated: Format(Fmt, QStringLiteral("x")); break;
    case psValInteger: Format(Fmt, qint64(1)); break;
    case psValFloat:
    case psValCurrency:
    case psValPercent: Format(Fmt, 1.1); break;
    case psWatchDate:
    case psWatchTime:
    case psWatchDateTime: FormatDateTime(Fmt, Now()); break;
    default: break;
    }
}

void TJXSBPanel::SetTextFormat(const QString& Value)
{
    if (IsLockKeyStyle(FStyle) || FStyle == psOwnerDraw || Value == FTextFormat)
        return;
    // Stands before the assignment: if it throws, the old format stays in force.
    TryFormat(Value);
    FTextFormat = Value;
    if (!FText.isEmpty()) {
        if (IsClockStyle(FStyle)) {
            FText.clear();
        } else {
            // The sample value passing does not prove that the present text fits, so that is tried
            // too. A text that cannot be shown with the new format is cleared without an
            // exception.
            try {
                switch (FStyle) {
                case psTextFormated: Format(FTextFormat, FText); break;
                case psValInteger: Format(FTextFormat, qint64(StrToInt(FText))); break;
                case psValFloat:
                case psValCurrency:
                case psValPercent: Format(FTextFormat, StrToFloat(FText)); break;
                default: break;
                }
            } catch (const Exception&) {
                FText.clear();
            }
        }
    }
    FLastClockText.clear();
    Changed(false);
}

void TJXSBPanel::SetControl(QWidget* Value)
{
    if (Value == FControl)
        return;
    if (qobject_cast<TJXStatusBar*>(Value))
        throw EInvalidOperation(QStringLiteral("Eine StatusBar kann nicht in ein StatusBarPanel gesetzt werden"));
    TJXStatusBar* Bar = StatusBar();
    // The former control is handed back to the window the bar stands in, or becomes parentless
    // when the bar has no parent. It is not deleted.
    if (QWidget* Old = FControl.data()) {
        QWidget* Form = Bar->parentWidget() ? Bar->parentWidget()->window() : nullptr;
        Old->setParent(Form);
    }
    FControl = Value;
    if (Value) {
        // A control can stand in one panel at a time. Another panel that had it loses it here, or
        // both would place it and both would delete it.
        for (int i = 0; i < FCollection->Count(); ++i)
            if (TJXSBPanel* Other = FCollection->Items(i); Other != this && Other->FControl == Value)
                Other->FControl = nullptr;
        // setParent hides a widget, so the visibility has to be set after it.
        Value->setParent(Bar);
        Value->setVisible(FVisible);
        if (FStyle != psControl)
            SetStyle(psControl);
    } else if (FStyle == psControl) {
        // A control panel without a control goes back to plain text.
        SetStyle(psText);
    }
    Changed(true);
}

QString TJXSBPanel::DataField() const
{
    return FStyle == psDataField ? FDataField : QString();
}

void TJXSBPanel::SetDataField(const QString& Value)
{
    // The data link exists while the style is psDataField, so this test also guards the use of
    // FDataLink below. A field name given before the style is dropped.
    if (FStyle != psDataField || Value == FDataField)
        return;
    FDataField = Value;
    FDataLink->SetFieldName(Value);
    Changed(false);
}

TDataSource* TJXSBPanel::DataSource() const
{
    return FDataLink ? FDataLink->DataSource() : nullptr;
}

void TJXSBPanel::SetDataSource(TDataSource* Value)
{
    if (FStyle != psDataField || Value == FDataLink->DataSource())
        return;
    FDataLink->SetDataSource(Value);
    Changed(false);
}

TField* TJXSBPanel::Field() const
{
    return FDataLink ? FDataLink->Field() : nullptr;
}

// Throws EConvertError when the text is empty or not a whole number; there is no default value.
int TJXSBPanel::GetInteger() const
{
    return StrToInt(FText);
}

void TJXSBPanel::SetInteger(int Value)
{
    SetText(QString::number(Value));
}

double TJXSBPanel::GetDouble() const
{
    return StrToFloat(FText);
}

void TJXSBPanel::SetDouble(double Value)
{
    SetText(FloatToStr(Value));
}

// Undoes the registrations EnterStyle made for the old style. Format, alignment and font colour
// set by that style stay as they are.
void TJXSBPanel::LeaveStyle(TJXSBPanelStyle Old)
{
    FGradient = QImage();
    if (FCollection->IsRegistered(this))
        FCollection->UnregisterTimed(this);
    if (IsLockKeyStyle(Old))
        LeaveLockKeys(this);
    if (Old == psDataField) {
        FDataLink.reset();
        FDataField.clear();
    }
    if (Old == psDrawHint)
        StopWatchingHints(this);
}

// Sets the defaults and registrations of the style now in FStyle. Its formats replace one set
// earlier, so a format of your own has to be set after the style.
void TJXSBPanel::EnterStyle()
{
    switch (FStyle) {
    // The class library gave "%.2f DM" here; the currency is the euro.
    case psValCurrency: FTextFormat = QStringLiteral("%.2f €"); break;
    case psValPercent: FTextFormat = QStringLiteral("%.2f %%"); break;
    case psWatchDate:
    case psWatchTime:
    case psWatchDateTime: {
        const TFormatSettings& S = FormatSettings();
        FTextFormat = FStyle == psWatchDate ? S.ShortDateFormat
                      : FStyle == psWatchTime ? S.LongTimeFormat
                                              : S.ShortDateFormat + QLatin1Char(' ') + S.LongTimeFormat;
        FText.clear();
        ResetAnimation();
        // A disabled panel is not registered; SetEnabled does that when it is enabled.
        if (FEnabled)
            FCollection->RegisterTimed(this);
        break;
    }
    case psKeyCapsLock:
    case psKeyNumLock:
    case psKeyScrollLock:
    case psKeyInsert:
        FText.clear();
        FTextFormat.clear();
        FTextAlignment = taCenter;
        JoinLockKeys(this);
        break;
    case psGaugeBarText:
        FTextFormat = QStringLiteral("%d / ") + QString::number(FGaugeMax);
        FFontColor = clWhite;
        // The white font colour is the panel's own; if it still followed the bar, the next font
        // change there would overwrite it.
        FParentFont = false;
        break;
    case psGaugePercentText:
        FTextFormat = QStringLiteral("%d %%");
        FFontColor = clWhite;
        FParentFont = false;
        break;
    case psGaugePoint:
    case psGaugeRect:
        ResetAnimation();
        if (FEnabled)
            FCollection->RegisterTimed(this);
        break;
    case psDataField:
        FText.clear();
        FDataLink = std::make_unique<TFieldDataLink>();
        // The link belongs to the panel and is destroyed with it or when the style is left, so
        // capturing this cannot outlive the panel.
        FDataLink->OnDataChange = [this](TFieldDataLink&) { RepaintPart(); };
        FDataLink->OnActiveChange = [this](TFieldDataLink&) { RepaintPart(); };
        break;
    case psDrawHint: WatchHints(this); break;
    case psOwnerDraw:
        FText.clear();
        FTextFormat.clear();
        break;
    default: break;
    }
}

void TJXSBPanel::SetStyle(TJXSBPanelStyle Value)
{
    if (Value == FStyle)
        return;
    // The order matters: LeaveStyle gets the old style to clean up after, and EnterStyle reads the
    // new one from FStyle.
    LeaveStyle(FStyle);
    FStyle = Value;
    EnterStyle();
    if (!FText.isEmpty()) {
        try {
            // The old text is measured against the new style. "150" turns into "100" when a
            // psGaugeBar has a maximum of 100, while "abc" is cleared when changing to
            // psValInteger.
            FText = CheckedText(FText);
        } catch (const Exception&) {
            FText.clear();
        }
    }
    Changed(false);
}

// The hint may hold a placeholder for the panel's value: "Stand: %d" with text 5 gives "Stand: 5".
// When the formatting fails, such as for an empty number, the hint is shown as written.
QString TJXSBPanel::FormattedHint() const
{
    try {
        switch (FStyle) {
        case psTextFormated:
        case psTextEllipsisEnd:
        case psTextEllipsisPath: return Format(FHint, FText);
        case psValInteger: return Format(FHint, qint64(StrToInt(FText)));
        case psValFloat:
        case psValCurrency:
        case psValPercent: return Format(FHint, StrToFloat(FText));
        default: return FHint;
        }
    } catch (const Exception&) {
        return FHint;
    }
}

bool TJXSBPanel::TimerRepaintNeeded() const
{
    // Moving gauges need a paint at each tick because painting is what moves them. A clock is
    // painted when its text differs, so a format without seconds causes one paint a minute
    // although the timer fires each second.
    if (!IsClockStyle(FStyle))
        return true;
    try {
        return ClockText() != FLastClockText;
    } catch (const Exception&) {
        // A format that fails now would fail in the paint too, so the tick is passed over.
        return false;
    }
}

QColor TJXSBPanel::Q(TColor C) const
{
    return ColorToQColor(C, StatusBar()->palette());
}

void TJXSBPanel::FillRect(QPainter& Canvas, const QRect& Rect)
{
    Canvas.fillRect(Rect, Q(FColor));
}

QString TJXSBPanel::ClockText() const
{
    return FormatDateTime(FTextFormat, Now());
}

namespace {

bool InDesigner(const TJXSBPanel& Panel)
{
    return Panel.StatusBar() && Panel.StatusBar()->Designing();
}

}  // namespace

QString TJXSBPanel::DataFieldText() const
{
    // In the designer an unconnected panel shows its field name, and a connected one without a
    // field shows a mark; at run time both stay empty.
    if (!FDataLink || !FDataLink->Active())
        return InDesigner(*this) ? QStringLiteral("DB: ") + FDataField : QString();
    TField* F = Field();
    if (!F)
        return InDesigner(*this) ? QStringLiteral("*DB*") : QString();
    if (F->IsNull())
        return QString();
    if (FTextFormat.isEmpty())
        return F->DisplayText();
    try {
        // The value is passed in the type that suits its field, so the format's placeholder must
        // fit: %d for whole numbers, %f for floating ones. A mismatch ends in the catch below and
        // shows the field's own display text.
        switch (F->DataType()) {
        case ftString:
        case ftBoolean:
        case ftMemo:
        case ftBlob:
        case ftGraphic:
        case ftParadoxOle: return Format(FTextFormat, F->AsString());
        case ftSmallint:
        case ftInteger:
        case ftAutoInc: return Format(FTextFormat, qint64(F->AsInteger()));
        case ftFloat:
        case ftCurrency: return Format(FTextFormat, F->AsFloat());
        case ftDate:
        case ftTime:
        case ftDateTime: return FormatDateTime(FTextFormat, F->AsDateTime());
        default: return QString();
        }
    } catch (const Exception&) {
        return F->DisplayText();
    }
}

// An empty format shows the value as it is.
static QString Formatted(const QString& Fmt, const TFormatArg& Arg, const QString& Plain)
{
    return Fmt.isEmpty() ? Plain : Format(Fmt, Arg);
}

// Gives the text to draw now. It may throw for a text that is not a number, which Invalidate
// catches. Skip tells the caller to leave the screen as it is.
QString TJXSBPanel::StyleText(bool FullPaint, bool& Skip)
{
    Skip = false;
    switch (FStyle) {
    case psTextFormated: return Formatted(FTextFormat, FText, FText);
    case psValInteger: return Formatted(FTextFormat, qint64(StrToInt(FText)), FText);
    case psValFloat:
    case psValCurrency:
    case psValPercent: return Formatted(FTextFormat, StrToFloat(FText), FText);
    case psWatchDate:
    case psWatchTime:
    case psWatchDateTime: {
        const QString T = ClockText();
        if (!FullPaint && T == FLastClockText) {
            Skip = true;
            return T;
        }
        // Remembers what is being drawn, for TimerRepaintNeeded to compare with at the next tick.
        FLastClockText = T;
        return T;
    }
    case psKeyCapsLock: return CurrentLockKeys().CapsLock ? QStringLiteral("GROSS") : QString();
    case psKeyNumLock: return CurrentLockKeys().NumLock ? QString() : QStringLiteral("NUM");
    case psKeyScrollLock: return CurrentLockKeys().ScrollLock ? QStringLiteral("ROLLEN") : QString();
    case psKeyInsert: return CurrentLockKeys().Insert ? QStringLiteral("EINFG") : QStringLiteral("ÜBERS");
    case psDataField: return DataFieldText();
    case psDrawHint: return ApplicationHint();
    case psRegRegisteredOwner: return RegistryValue(QStringLiteral("RegisteredOwner"));
    case psRegRegisteredCompany: return RegistryValue(QStringLiteral("RegisteredOrganization"));
    case psRegNetComputerName: {
        const QString Name = GetComputerName().left(MaxNameLength);
        return Formatted(FTextFormat, Name, Name);
    }
    case psRegNetUserName: {
        const QString Name = GetUserName().left(MaxNameLength);
        return Formatted(FTextFormat, Name, Name);
    }
    default: return FText;
    }
}

// ExtraFlags 1 shortens the text at its end, 2 shortens it as a path, and 0 leaves it to be
// clipped. The indent is taken from both sides, whatever the alignment.
void TJXSBPanel::DrawText(QPainter& Canvas, const QRect& Rect, QString Text, int ExtraFlags)
{
    const QRect R = Rect.adjusted(FTextIndent, 0, -FTextIndent, 0);
    const int Align = FTextAlignment == taCenter ? Qt::AlignHCenter
                      : FTextAlignment == taRightJustify ? Qt::AlignRight
                                                         : Qt::AlignLeft;
    const QFontMetrics FM(FFont);
    if (ExtraFlags == 1)
        Text = FM.elidedText(Text, Qt::ElideRight, R.width());
    else if (ExtraFlags == 2)
        Text = ElidePath(FM, Text, R.width());
    const int Flags = Align | Qt::AlignVCenter | Qt::TextSingleLine;
    Canvas.setBrush(Qt::NoBrush);
    if (FEnabled) {
        Canvas.setPen(Q(FFontColor));
        Canvas.drawText(R, Flags, Text);
    } else {
        // Disabled text looks engraved: a light copy one pixel down and right, then the shadow
        // copy over it. The order matters, since the second covers the first.
        Canvas.setPen(Q(clBtnHighlight));
        Canvas.drawText(R.translated(1, 1), Flags, Text);
        Canvas.setPen(Q(clBtnShadow));
        Canvas.drawText(R, Flags, Text);
    }
}

void TJXSBPanel::PaintGauge(QPainter& Canvas, QRect R)
{
    // With gaps between the bars the background is filled first and shows through them. Without
    // gaps it is filled later, only beyond the last bar.
    if (FBarIndent > 0) {
        FillRect(Canvas, R);
        R.adjust(2, 2, -2, -2);
    }
    // FBarSize is at least 1, so the division cannot be by zero. With size 6, indent 2 and a width
    // of 96, a step is 8 pixels and 12 bars fit.
    const int Step = FBarSize + FBarIndent;
    const int Total = R.width() > 0 ? R.width() / Step : 0;
    bool Ok = false;
    const int Value = FText.toInt(&Ok);
    double Lit = 0;
    if (Ok) {
        if (FStyle == psGaugeBar || FStyle == psGaugeBarText) {
            // Equal limits leave nothing to divide: the bar stays empty.
            if (FGaugeMax != FGaugeMin)
                Lit = double(Value - FGaugeMin) / double(FGaugeMax - FGaugeMin) * Total;
        } else {
            Lit = Value * 0.01 * Total;
        }
    }
    // Rounded to the nearest whole bar and kept within the bar's room. A text that is no number
    // leaves Lit at 0 and so an empty gauge.
    const int N = qBound(0, int(std::lround(Lit)), Total);
    int X = R.left();
    for (int i = 0; i < N; ++i, X += Step)
        Canvas.fillRect(QRect(X, R.top(), FBarSize, R.height()).intersected(R), Q(FGaugeColor));
    if (FBarIndent == 0 && X <= R.right())
        Canvas.fillRect(QRect(QPoint(X, R.top()), R.bottomRight()), Q(FColor));
    if (FStyle == psGaugeBarText || FStyle == psGaugePercentText) {
        QString T;
        try {
            T = Format(FTextFormat, qint64(StrToInt(FText)));
        } catch (const Exception&) {
            T.clear();
        }
        if (OnDrawText)
            OnDrawText(this, T);
        // Each part of the text stands out from what lies behind it: the
        // font colour alone vanished on one of the two.
        const TColor Own = FFontColor;
        // X is the first pixel after the lit bars, so the lit part ends one before it and at most
        // at the right edge. With no bars lit the rectangle is empty and the other region covers
        // the whole gauge.
        const QRect Lit(R.topLeft(), QPoint(std::min(X, R.right() + 1) - 1, R.bottom()));
        const std::pair<QRegion, QColor> Parts[] = {{QRegion(Lit), Q(FGaugeColor)}, {QRegion(R) - Lit, Q(FColor)}};
        for (const auto& [Part, Behind] : Parts) {
            Canvas.save();
            // Intersecting keeps the clip that Invalidate set; replacing it would let the text run
            // out of the panel.
            Canvas.setClipRegion(Part, Qt::IntersectClip);
            // DrawText takes its colour from FFontColor, so the field is changed for each part and
            // put back after the loop.
            FFontColor = QColorToColor(ContrastingText(Q(Own), Behind));
            DrawText(Canvas, R, T, 0);
            Canvas.restore();
        }
        FFontColor = Own;
    }
}

void TJXSBPanel::PaintGaugePoint(QPainter& Canvas, QRect R)
{
    FillRect(Canvas, R);
    // The point moves on each paint, not by the timer itself, so a paint for another reason moves
    // it too.
    FAnimPos += FAnimStep;
    // The point takes the middle third of the height: 18 pixels give a third of 6 and, with one
    // pixel added on each side, a circle of 8.
    const int Third = R.height() / 3;
    R.adjust(0, Third, 0, -Third);
    const int D = R.height();
    // Turns round before the circle touches the edge. With a width of 100 and D = 6, that is from
    // position 91 on.
    if (FAnimStep > 0 && FAnimPos + D + 3 >= R.width())
        FAnimStep = -int(FGaugeSpeed);
    else if (FAnimStep < 0 && FAnimPos <= FGaugeSpeed)
        FAnimStep = FGaugeSpeed;
    Canvas.setPen(Q(FGaugeColor));
    Canvas.setBrush(Q(FGaugeColor));
    Canvas.drawEllipse(QRect(R.left() + FAnimPos - 1, R.top() - 1, D + 2, D + 2));
}

void TJXSBPanel::PaintGaugeRect(QPainter& Canvas, QRect R)
{
    constexpr int BlockWidth = 100;
    // The gradient is kept between paints and built again when the bar's height changes or a
    // colour setter has dropped it.
    if (FGradient.isNull() || FGradient.height() != StatusBar()->height()) {
        const QColor From = Q(FColor), To = Q(FGaugeColor);
        FGradient = QImage(BlockWidth, qMax(1, StatusBar()->height()), QImage::Format_RGB32);
        QPainter G(&FGradient);
        for (int X = 0; X < BlockWidth; ++X) {
            // Runs from the panel's colour at column 0 to the gauge colour at column 99; dividing
            // by BlockWidth - 1 makes both ends exact.
            const auto Mix = [X](int A, int B) { return A + (B - A) * X / (BlockWidth - 1); };
            G.setPen(QColor(Mix(From.red(), To.red()), Mix(From.green(), To.green()), Mix(From.blue(), To.blue())));
            G.drawLine(X, 0, X, FGradient.height() - 1);
        }
    }
    FAnimPos += FAnimStep;
    // FAnimPos is where the block's right edge stands from the left side. At 0 the block is hidden
    // on the left; in a panel 200 wide it is hidden on the right at 300, so it turns once the next
    // step would reach that.
    if (FAnimStep > 0 && BlockWidth + R.width() <= FAnimPos + FGaugeSpeed)
        FAnimStep = -int(FGaugeSpeed);
    else if (FAnimStep < 0 && FAnimPos <= 0)
        FAnimStep = FGaugeSpeed;
    const QRect Block(R.left() + FAnimPos - BlockWidth, R.top(), BlockWidth, R.height());
    // Mirrored on the way back, so that the end in the gauge colour leads in both directions.
    const QImage Shown = FAnimStep < 0 ? FGradient.mirrored(true, false) : FGradient;
    Canvas.drawImage(Block, Shown, QRect(0, 0, BlockWidth, R.height()));
    // Just the strips beside the block are filled, so the background is not painted under the
    // block first and the movement does not flicker.
    if (Block.left() > R.left())
        Canvas.fillRect(QRect(R.left(), R.top(), Block.left() - R.left(), R.height()), Q(FColor));
    if (Block.right() < R.right())
        Canvas.fillRect(QRect(Block.right() + 1, R.top(), R.right() - Block.right(), R.height()), Q(FColor));
}

void TJXSBPanel::PaintGlyph(QPainter& Canvas, const QRect& R)
{
    FillRect(Canvas, R);
    if (FGlyph.isNull())
        return;
    const int X = FTextAlignment == taCenter ? R.left() + (R.width() - FGlyph.width()) / 2
                  : FTextAlignment == taRightJustify ? R.right() + 1 - FGlyph.width()
                                                     : R.left();
    const int Y = R.top() + (R.height() - FGlyph.height()) / 2;
    // A bitmap's bottom-left pixel names its transparent colour.
    QImage Shown = FGlyph.convertToFormat(QImage::Format_ARGB32);
    const QRgb Transparent = Shown.pixel(0, Shown.height() - 1);
    for (int Row = 0; Row < Shown.height(); ++Row) {
        // scanLine detaches the copy from the shared image data, so FGlyph itself keeps its
        // pixels.
        auto* Line = reinterpret_cast<QRgb*>(Shown.scanLine(Row));
        for (int Col = 0; Col < Shown.width(); ++Col)
            if (Line[Col] == Transparent)
                Line[Col] = 0;
    }
    Canvas.drawImage(X, Y, Shown);
}

void TJXSBPanel::Invalidate(QPainter& Canvas, QRect Rect, bool FullPaint)
{
    if (!FVisible)
        return;
    // PaintPart leaves a one-pixel rim even without a bevel. It is taken back here, so a flat
    // panel fills its whole part.
    if (FBevel == pbNone)
        Rect.adjust(-1, -1, 1, 1);
    Canvas.save();
    Canvas.setClipRect(Rect);
    Canvas.setFont(FFont);
    switch (FStyle) {
    case psControl: {
        FillRect(Canvas, Rect);
        QRect R = Rect;
        // The indent applies to the side the control is aligned to, or to both sides when centred.
        if (FTextAlignment != taRightJustify)
            R.setLeft(R.left() + FTextIndent);
        if (FTextAlignment != taLeftJustify)
            R.setRight(R.right() - FTextIndent);
        // Painting is also where the control gets its place. The comparison avoids a needless
        // geometry change on each paint.
        if (FControl && FControl->geometry() != R)
            FControl->setGeometry(R);
        break;
    }
    case psOwnerDraw:
        if (InDesigner(*this)) {
            FillRect(Canvas, Rect);
            Canvas.setPen(Q(FFontColor));
            Canvas.drawText(Rect, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("*OD*"));
        } else if (OnDrawPanel) {
            OnDrawPanel(this, Canvas, Rect);
        } else {
            FillRect(Canvas, Rect);
        }
        break;
    case psGaugeBar:
    case psGaugeBarText:
    case psGaugePercent:
    case psGaugePercentText: PaintGauge(Canvas, Rect); break;
    case psDrawGlyph: PaintGlyph(Canvas, Rect); break;
    default:
        // A disabled moving gauge falls through to the text branch and shows its text on a plain
        // background.
        if (FEnabled && FStyle == psGaugePoint) {
            PaintGaugePoint(Canvas, Rect);
        } else if (FEnabled && FStyle == psGaugeRect) {
            PaintGaugeRect(Canvas, Rect);
        } else {
            QString T;
            bool Skip = false;
            try {
                T = StyleText(FullPaint, Skip);
            } catch (const std::exception&) {
                T.clear();
            }
            // Leaves the switch, not the method, so the canvas is still restored below.
            if (Skip)
                break;
            if (OnDrawText)
                OnDrawText(this, T);
            FillRect(Canvas, Rect);
            DrawText(Canvas, Rect, T, FStyle == psTextEllipsisEnd ? 1 : FStyle == psTextEllipsisPath ? 2 : 0);
        }
    }
    Canvas.restore();
}

// --- TJXSBPanels -----------------------------------------------------------------

TJXSBPanels::TJXSBPanels(TJXStatusBar* Owner)
    : QObject(Owner), FOwner(Owner)
{
}

TJXSBPanels::~TJXSBPanels()
{
    // Has to happen here: left to QObject, the panels would be deleted after this object's own
    // members are gone, and their destructors still call back into it.
    Clear();
}

TJXSBPanel* TJXSBPanels::Add()
{
    return new TJXSBPanel(this);
}

void TJXSBPanels::Clear()
{
    while (!FItems.isEmpty())
        delete FItems.takeLast();
}

void TJXSBPanels::Inserted(TJXSBPanel* Panel)
{
    FItems.append(Panel);
    Update(nullptr, true);
}

void TJXSBPanels::Removed(TJXSBPanel* Panel)
{
    // Taken out before the update, or the rebuilt parts would point to the dying panel.
    FItems.removeAll(Panel);
    if (IsRegistered(Panel))
        UnregisterTimed(Panel);
    Update(nullptr, true);
}

void TJXSBPanels::Update(TJXSBPanel* Item, bool AllItems)
{
    if (AllItems || !Item)
        FOwner->RebuildParts();
    else
        FOwner->RepaintPanel(Item, false);
}

// The time in milliseconds between ticks that suits the panel. A date alone is looked at once a
// minute, so midnight may show up to a minute late.
int TJXSBPanels::IntervalOf(const TJXSBPanel* Panel) const
{
    switch (Panel->Style()) {
    case psWatchDate: return 60000;
    case psWatchTime:
    case psWatchDateTime: return 1000;
    default: return 100;
    }
}

void TJXSBPanels::RegisterTimed(TJXSBPanel* Panel)
{
    if (!FTimer) {
        FTimer = std::make_unique<QTimer>();
        QObject::connect(FTimer.get(), &QTimer::timeout, this, [this] { TimerTick(); });
    }
    if (!FRegistered.contains(Panel))
        FRegistered.append(Panel);
    int Interval = 60000;
    // One timer runs at the shortest interval needed: a date panel together with a moving gauge
    // gives 100 ms. Slower clocks are asked just as often, but TimerRepaintNeeded holds back their
    // paints.
    for (const TJXSBPanel* P : std::as_const(FRegistered))
        Interval = qMin(Interval, IntervalOf(P));
    FTimer->setInterval(Interval);
    FTimer->start();
}

void TJXSBPanels::UnregisterTimed(TJXSBPanel* Panel)
{
    FRegistered.removeAll(Panel);
    if (FRegistered.isEmpty()) {
        // Without timed panels there is no timer; RegisterTimed creates a new one.
        FTimer.reset();
        return;
    }
    int Interval = 60000;
    for (const TJXSBPanel* P : std::as_const(FRegistered))
        Interval = qMin(Interval, IntervalOf(P));
    if (FTimer)
        FTimer->setInterval(Interval);
}

void TJXSBPanels::TimerTick()
{
    // A copy, because the immediate repaint can run handlers that register or unregister panels.
    for (TJXSBPanel* Panel : QList<TJXSBPanel*>(FRegistered))
        if (Panel->TimerRepaintNeeded())
            FOwner->RepaintPanel(Panel, true);
}

// --- TJXStatusBar ----------------------------------------------------------------

TJXStatusBar::TJXStatusBar(QWidget* Parent)
    : QWidget(Parent), FPanels(new TJXSBPanels(this))
{
    // Qt no longer clears the background, so paintEvent has to fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    FitHeightToFont();
    SetAlign(alBottom);
    SetSizeGrip(true);
}

namespace {

int StyleOfName(const QString& Name)
{
    for (int I = 0; I < JXSBPanelStyleCount; ++I)
        if (Name == QLatin1String(JXSBPanelStyleNames[I]))
            return I;
    // An unknown or missing name becomes a plain text panel, so the line is still read.
    return int(psText);
}

}  // namespace

namespace {

// A glyph in a panel line: PNG, in base 64; empty for none.
QString GlyphToFormText(const QImage& Glyph)
{
    if (Glyph.isNull())
        return QString();
    QByteArray Png;
    QBuffer Buffer(&Png);
    Buffer.open(QIODevice::WriteOnly);
    Glyph.save(&Buffer, "PNG");
    return QString::fromLatin1(Png.toBase64());
}

QImage GlyphFromFormText(const QString& Text)
{
    QImage Glyph;
    if (!Text.isEmpty())
        Glyph.loadFromData(QByteArray::fromBase64(Text.toLatin1()), "PNG");
    // Data that cannot be read leaves a null image, which PaintGlyph treats as no glyph.
    return Glyph;
}

// The gauge, indents, colours, font, glyph and field of a panel line; a line
// of an older form without them keeps the panel's defaults.
void SetPanelLook(TJXSBPanel& P, const QJsonObject& R)
{
    // The maximum first when the minimum rises above the old maximum; each
    // is kept only on its side of the other.
    const int Min = R.value("GaugeMin").toInt(P.GaugeMin());
    const int Max = R.value("GaugeMax").toInt(P.GaugeMax());
    // From limits 0 and 100 to 200 and 300: the maximum goes to 300, then the minimum to 200. To
    // -50 and -10: the maximum stays at 100, the minimum goes to -50, then the maximum to -10.
    P.SetGaugeMax(std::max(Max, P.GaugeMax()));
    P.SetGaugeMin(Min);
    P.SetGaugeMax(Max);
    P.SetGaugeColor(R.value("GaugeColor").toInt(P.GaugeColor()));
    // Clamped before the cast, which would otherwise wrap: 70000 would become 4464.
    P.SetGaugeSpeed(uint16_t(std::clamp(R.value("GaugeSpeed").toInt(P.GaugeSpeed()), 0, 65535)));
    // BarSize is kept only while BarIndent is not 0.
    P.SetBarIndent(uint16_t(std::clamp(R.value("BarIndent").toInt(P.BarIndent()), 0, 65535)));
    P.SetBarSize(uint16_t(std::clamp(R.value("BarSize").toInt(P.BarSize()), 0, 65535)));
    P.SetTextIndent(uint16_t(std::clamp(R.value("TextIndent").toInt(P.TextIndent()), 0, 65535)));
    if (R.contains("Color"))
        P.SetColor(R.value("Color").toInt());
    // Has to follow SetColor, which switches the flag off. A line with a colour but no flag
    // therefore keeps its own colour. SetParentFont below follows the font and its colour for the
    // same reason.
    P.SetParentColor(R.value("ParentColor").toBool(P.ParentColor()));
    if (QFont Font; R.contains("Font") && Font.fromString(R.value("Font").toString()))
        P.SetFont(Font);
    if (R.contains("FontColor"))
        P.SetFontColor(R.value("FontColor").toInt());
    P.SetParentFont(R.value("ParentFont").toBool(P.ParentFont()));
    P.SetGlyph(GlyphFromFormText(R.value("Glyph").toString()));
    // Takes effect in a psDataField panel, so SetPanelLines sets the style before calling this.
    P.SetDataField(R.value("DataField").toString());
}

}  // namespace

// Writes one record per panel, hidden ones included, in the form SetPanelLines reads. Controls,
// data sources and event handlers are not part of it.
QStringList TJXStatusBar::PanelLines() const
{
    QStringList Lines;
    for (int I = 0; I < FPanels->Count(); ++I) {
        const TJXSBPanel* P = FPanels->Items(I);
        Lines << RecordToFormText({{"Style", QString::fromLatin1(JXSBPanelStyleNames[P->Style()])},
                                   {"Width", P->Width()},
                                   {"Text", P->Text()},
                                   {"TextFormat", P->TextFormat()},
                                   {"Hint", P->Hint()},
                                   {"Bevel", int(P->Bevel())},
                                   {"Alignment", int(P->TextAlignment())},
                                   {"Visible", P->Visible()},
                                   {"Enabled", P->Enabled()},
                                   {"GaugeMin", P->GaugeMin()},
                                   {"GaugeMax", P->GaugeMax()},
                                   {"GaugeColor", int(P->GaugeColor())},
                                   {"GaugeSpeed", int(P->GaugeSpeed())},
                                   {"BarIndent", int(P->BarIndent())},
                                   {"BarSize", int(P->BarSize())},
                                   {"TextIndent", int(P->TextIndent())},
                                   {"Color", int(P->Color())},
                                   {"ParentColor", P->ParentColor()},
                                   {"Font", P->Font().toString()},
                                   {"FontColor", int(P->FontColor())},
                                   {"ParentFont", P->ParentFont()},
                                   {"Glyph", GlyphToFormText(P->Glyph())},
                                   {"DataField", P->DataField()}});
    }
    return Lines;
}

void TJXStatusBar::SetPanelLines(const QStringList& Lines)
{
    // Equal lines leave the panels alone. Rebuilding would delete them with their controls and
    // lose handlers and data sources.
    if (Lines == PanelLines())
        return;
    FPanels->Clear();
    for (const QString& Line : Lines) {
        const QJsonObject R = RecordFromFormText(Line);
        TJXSBPanel* P = FPanels->Add();
        // Comes first, because entering a style resets format, alignment or font colour, and the
        // setters after it depend on the style.
        P->SetStyle(TJXSBPanelStyle(StyleOfName(R.value("Style").toString())));
        P->SetWidth(R.value("Width").toInt(P->Width()));
        P->SetBevel(TJXSBPanelBevel(std::clamp(R.value("Bevel").toInt(int(P->Bevel())), 0, int(pbRaised))));
        P->SetTextAlignment(TAlignment(std::clamp(R.value("Alignment").toInt(int(P->TextAlignment())), 0, 2)));
        P->SetHint(R.value("Hint").toString());
        SetPanelLook(*P, R);
        // A format or text the style refuses is left out, as a form the
        // library reads would leave it.
        try {
            // After the limits, since setting those can clear or clamp a text. If the format
            // throws, the text is left out as well.
            P->SetTextFormat(R.value("TextFormat").toString());
            P->SetText(R.value("Text").toString());
        } catch (const std::exception&) {
        }
        P->SetVisible(R.value("Visible").toBool(true));
        P->SetEnabled(R.value("Enabled").toBool(true));
    }
}

void TJXStatusBar::SetDesigning(bool Value)
{
    FDesigning = Value;
    update();
}

TJXStatusBar::~TJXStatusBar()
{
    // The panels leave while the bar still stands, but no longer lay it out.
    TJXSBPanels* Panels = FPanels;
    FPanels = nullptr;
    delete Panels;
}

void TJXStatusBar::SetSizeGrip(bool Value)
{
    // The test of FGrip lets the constructor's call through even when the flag already has that
    // value.
    if (FGrip && Value == FSizeGrip)
        return;
    FSizeGrip = Value;
    if (Value && !FGrip) {
        FGrip = new QSizeGrip(this);
        PlaceSizeGrip();
        FGrip->show();
    } else if (!Value && FGrip) {
        delete FGrip;
        FGrip = nullptr;
    }
    update();
}

void TJXStatusBar::PlaceSizeGrip()
{
    if (!FGrip)
        return;
    // Kept within a square of the bar's height, so the grip does not stick out of a low bar.
    const QSize S = FGrip->sizeHint().boundedTo(QSize(height(), height()));
    FGrip->setGeometry(width() - S.width(), height() - S.height(), S.width(), S.height());
}

void TJXStatusBar::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    for (int i = 0; FPanels && i < FPanels->Count(); ++i)
        FPanels->Items(i)->ParentColorChanged(Value);
    update();
}

// Hidden panels have no part, so the two numberings differ: with the first of two panels hidden,
// visible index 0 is item 1.
int TJXStatusBar::VisibleIndexToPanelsItem(int VisibleIndex) const
{
    if (VisibleIndex < 0 || VisibleIndex >= FParts.size())
        return -1;
    return FParts[VisibleIndex].Panel->Index();
}

int TJXStatusBar::PanelsItemToVisibleIndex(int Item) const
{
    for (int i = 0; i < FParts.size(); ++i)
        if (FParts[i].Panel->Index() == Item)
            return i;
    return -1;
}

QRect TJXStatusBar::GetVisibleItemRect(int VisibleIndex) const
{
    if (VisibleIndex < 0 || VisibleIndex >= FParts.size())
        return QRect();
    return FParts[VisibleIndex].Rect;
}

uint8_t TJXStatusBar::GetExKeyState()
{
    const TJXLockKeys K = CurrentLockKeys();
    // The num-lock bit is set while the key is off, matching the panel's text. With all four off
    // the result is 0x10; with caps lock and num lock on it is 0x08.
    return uint8_t((K.CapsLock ? 0x08 : 0) | (K.NumLock ? 0 : 0x10) | (K.ScrollLock ? 0x20 : 0) |
                   (K.Insert ? 0x40 : 0));
}

void TJXStatusBar::RebuildParts()
{
    if (!FPanels)
        return;
    FParts.clear();
    int Right = 0;
    // The limit counts hidden panels too, so panels beyond it get no part even if earlier ones are
    // hidden.
    const int Considered = qMin(FPanels->Count(), MaxParts);
    for (int i = 0; i < Considered; ++i) {
        TJXSBPanel* Panel = FPanels->Items(i);
        Panel->ResetAnimation();
        if (!Panel->Visible())
            continue;
        // The gap comes out of the following panel's width. Widths 100 and 50 give pixels 0 to 99
        // and 102 to 149, so the second shows 48 pixels.
        const int Left = FParts.isEmpty() ? 0 : Right + PartGap;
        Right += Panel->Width();
        FParts.append({Panel, QRect(QPoint(Left, PartTop), QPoint(qMax(Left, Right) - 1, height() - 1))});
    }
    if (!FParts.isEmpty())
        FParts.last().Rect.setRight(width() - 1);
    update();
}

void TJXStatusBar::RepaintPanel(TJXSBPanel* Panel, bool Now)
{
    const int Visible = PanelsItemToVisibleIndex(Panel->Index());
    // A hidden panel has no part and needs no paint, so setters may call this without looking at
    // visibility.
    if (Visible < 0)
        return;
    // repaint draws before it returns; update queues the area and merges several changes into one
    // paint.
    if (Now)
        repaint(FParts[Visible].Rect);
    else
        update(FParts[Visible].Rect);
}

void TJXStatusBar::PaintPart(QPainter& P, const Part& Part, bool FullPaint)
{
    QRect R = Part.Rect;
    if (R.width() <= 0)
        return;
    const QColor Shadow = ColorToQColor(clBtnShadow, palette());
    const QColor Light = ColorToQColor(clBtnHighlight, palette());
    if (Part.Panel->Bevel() == pbLowered)
        Frame3D(P, R, Shadow, Light, 1);
    else if (Part.Panel->Bevel() == pbRaised)
        Frame3D(P, R, Light, Shadow, 1);
    else
        R.adjust(1, 1, -1, -1);
    AtControlEdge([&] { Part.Panel->Invalidate(P, R, FullPaint); });
}

void TJXStatusBar::paintEvent(QPaintEvent* Event)
{
    QPainter P(this);
    P.fillRect(Event->rect(), ColorToQColor(FColor, palette()));
    if (FParts.isEmpty())
        return;   // one empty part without text
    // Passes a full paint, because the background was just filled: a clock with unchanged text
    // must be drawn again too.
    for (const Part& Part : std::as_const(FParts))
        if (Event->rect().intersects(Part.Rect))
            PaintPart(P, Part, true);
}

void TJXStatusBar::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    PlaceSizeGrip();
    // The height of the parts and the right end of the last one depend on the bar's size.
    RebuildParts();
    if (OnResize)
        AtControlEdge([this] { OnResize(this); });
    update();
}

void TJXStatusBar::SetHint(const QString& Value)
{
    FHint = Value;
    HinweisSetzen(*this, Value);
}

QString TJXStatusBar::WholeHint() const
{
    return toolTip();
}

// A part without a hint of its own falls back to the bar's. PartRect receives the area the hint is
// for, which is the whole bar when the position lies between parts.
QString TJXStatusBar::HintAt(QPoint Pos, QRect* PartRect) const
{
    for (const Part& Part : FParts) {
        if (!Part.Rect.contains(Pos))
            continue;
        if (PartRect)
            *PartRect = Part.Rect;
        const QString H = Part.Panel->FormattedHint();
        return H.isEmpty() ? WholeHint() : H;
    }
    if (PartRect)
        *PartRect = rect();
    return WholeHint();
}

bool TJXStatusBar::event(QEvent* Event)
{
    if (Event->type() == QEvent::ToolTip) {
        auto* Help = static_cast<QHelpEvent*>(Event);
        QRect Part;
        const QString H = HintAt(Help->pos(), &Part);
        if (H.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(Help->globalPos(), H, this, Part);
        return true;
    }
    return QWidget::event(Event);
}

void TJXStatusBar::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        FitHeightToFont();
    // The collection pointer is null while the bar is being destroyed, so it is tested before the
    // panels are told.
    if (Event->type() == QEvent::FontChange && FPanels)
        for (int i = 0; i < FPanels->Count(); ++i)
            FPanels->Items(i)->ParentFontChanged(font());
}

// The platform's status bar is 19 pixels high and grows with its font: a
// panel's line below the top edge and inside its bevel keeps the whole
// text height.
void TJXStatusBar::FitHeightToFont()
{
    // A font 13 pixels high would need 17, so the bar stays at 19; one of 20 pixels makes it 24.
    const int Height = std::max(19, fontMetrics().height() + 2 * PartTop);
    resize(width(), Height);
    setFixedHeight(Height);
}

void TJXStatusBar::mouseReleaseEvent(QMouseEvent* Event)
{
    QWidget::mouseReleaseEvent(Event);
    // A click counts when the button is released over the bar; dragging away before releasing
    // cancels it.
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) && OnClick)
        AtControlEdge([this] { OnClick(this); });
}

void TJXStatusBar::mouseDoubleClickEvent(QMouseEvent* Event)
{
    QWidget::mouseDoubleClickEvent(Event);
    if (Event->button() == Qt::LeftButton && OnDblClick)
        AtControlEdge([this] { OnDblClick(this); });
}
