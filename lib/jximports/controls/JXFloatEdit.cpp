/*
 * Implements line edits for numbers and dates, a numeric variant with spin buttons and one bound
 * to a database field. Keys and pasted text pass through rules that refuse, rewrite or consume
 * them before they reach the text. Each edit keeps a stored value apart from its text: in focus
 * the text is the bare, editable form, out of focus a decorated one painted right-aligned. Leaving
 * parses and range-checks the text; a refused value puts the focus back with the typing intact.
 * FFocused selects between the two forms, so it has to be set before the text is rebuilt.
 */
#include "lib/jximports/controls/JXFloatEdit.h"

#include "lib/jximports/controls/DataAware.h"
#include "lib/jximports/controls/EditMenu.h"

#include "lib/jximports/controls/CommandGate.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/DBEditSupport.h"
#include "lib/jximports/controls/EditButtons.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Exception.h"
#include "platform/os/Format.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QTimer>

#include <functional>

namespace {

// The edits centre their text vertically in what the margins leave: two
// pixels of top margin set the text one pixel lower, as CorrectTop asks.
int TopMargin(bool CorrectTop)
{
    return CorrectTop ? 2 : 0;
}

// A context menu or a drop-down takes the focus only for its while: the edit
// is neither left nor entered then, so its text is not checked, reformatted
// or selected (the menu's paste would otherwise land in the display text or
// replace the whole value).
bool LeavesTheEdit(const QFocusEvent& Event)
{
    return Event.reason() != Qt::PopupFocusReason;
}

// Leave's checks raise on a value out of range: the error is shown, and the
// edit keeps the focus with its text selected for correcting.
bool LeaveOrKeepFocus(QLineEdit& Edit, bool& Focused, const std::function<void()>& Leave)
{
    // The flag carries the failure out of the lambda, while the rethrow still hands the exception
    // to AtControlEdge for showing.
    bool Failed = false;
    AtControlEdge([&] {
        try {
            Leave();
        } catch (...) {
            Failed = true;
            throw;
        }
    });
    if (!Failed)
        return true;
    // Set before setFocus: the focusInEvent that follows then sees an edit already in focus and
    // does not overwrite the faulty text with the stored value.
    Focused = true;
    Edit.setFocus();
    Edit.selectAll();
    return false;
}

// The ASCII control characters that backspace, Ctrl+C, Ctrl+V, Ctrl+X and Esc stand for. The
// keyPressEvent methods translate Qt keys into them, so that one KeyPress can judge commands and
// printable characters alike.
constexpr QChar KeyBackspace(8), KeyCopy(3), KeyPaste(22), KeyCut(24), KeyEscape(27);

}  // namespace

TJXFloatEdit::TJXFloatEdit(QWidget* Parent) : QLineEdit(Parent)
{
    // Text inserted by other routes asks KeyPress first, as Ctrl+V does; a key set to null there
    // means the insertion is refused.
    RouteInsertedText(*this, [this](const QString& Text) {
        QChar K = KeyPaste;
        KeyPress(K);
        if (!K.isNull())
            PasteText(Text);
    });
    FFontNegative = font();
    UpdateText();
    SetEditRect();
}

// Builds the pattern from the precision: with 2 places, 1234.5 gives "1234.50" under "0.00", and
// the separator variant groups the thousands as well. With precision 0 there is no decimal part.
// SetValue also rounds by way of this text.
QString TJXFloatEdit::FormatValue(double V, bool Separator) const
{
    QString Pattern = Separator ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (FValuePrecision > 0)
        Pattern += QLatin1Char('.') + QString(FValuePrecision, QLatin1Char('0'));
    return FormatFloat(Pattern, V);
}

QString TJXFloatEdit::BareText() const
{
    return FormatValue(FValue, false);
}

QString TJXFloatEdit::DisplayText() const
{
    // Joined, not put into a format string: a "%" or quote in a fixed text stays as typed.
    return FFixBefore + FormatValue(FValue, FShowSeparator) + FFixAfter;
}

// Swaps the configured decimal separator for a point and parses in the C locale, so with a comma
// configured "1,5" reads as 1.5. Empty text or a lone "-" is no number and raises EConvertError,
// which callers have to expect.
double TJXFloatEdit::TextToFloat(const QString& Text) const
{
    QString T = Text.trimmed();
    T.replace(FormatSettings().DecimalSeparator, QLatin1Char('.'));
    bool Ok = false;
    const double V = QLocale::c().toDouble(T, &Ok);
    if (!Ok)
        throw EConvertError(QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(Text));
    return V;
}

// Both limits at 0 mean no limits. As soon as one differs from 0 both count: with -5 and 0, a
// value of 1 is refused. The beep comes before the throw, so callers that catch the error need not
// beep again.
void TJXFloatEdit::CheckRange(double V) const
{
    if (FValueMin == 0 && FValueMax == 0)
        return;
    if (V < FValueMin) {
        MessageBeep(TBeepKind::Warning);
        throw ERangeError(QStringLiteral("Die Eingabe darf ") + FormatValue(FValueMin, FShowSeparator) +
                          QStringLiteral(" nicht unterschreiten"));
    }
    if (V > FValueMax) {
        MessageBeep(TBeepKind::Warning);
        throw ERangeError(QStringLiteral("Die Eingabe darf ") + FormatValue(FValueMax, FShowSeparator) +
                          QStringLiteral(" nicht überschreiten"));
    }
}

void TJXFloatEdit::UpdateText()
{
    // setText moves the caret to the end and drops the selection and undo history, so it is
    // skipped for equal text. The repaint still happens, because paintEvent also depends on the
    // sign of FValue.
    const QString New = FFocused ? BareText() : DisplayText();
    if (New != text())
        setText(New);
    update();
}

// Rounds to the shown precision by formatting and parsing back: with 2 places 1.239 becomes 1.24.
// The range check works on the rounded number and comes before the assignment, so a refused value
// leaves FValue, the text and OnChange untouched.
void TJXFloatEdit::SetValue(double V)
{
    if (V == FValue)
        return;
    const double Rounded = TextToFloat(FormatValue(V, false));
    CheckRange(Rounded);
    FValue = Rounded;
    UpdateText();
    FTyped = false;
    if (OnChange)
        OnChange(this);
}

int TJXFloatEdit::GetInteger() const
{
    return Nearest(FValue);
}

void TJXFloatEdit::SetValueFromForm(double V)
{
    if (!BeingBuilt()) {
        WritePublished([&] { SetValue(V); });
        return;
    }
    // As saved: the limits may come later, and a form never opens with a
    // message about its own value.
    FValue = TextToFloat(FormatValue(V, false));
    UpdateText();
}

// While the form is being built the limit is stored unclamped. A minimum of 10 arriving while the
// maximum is still 0 would otherwise be cut to 0 and lost; event() settles crossed limits later.
void TJXFloatEdit::SetValueMinFromForm(double V)
{
    if (!BeingBuilt()) {
        SetValueMin(V);
        return;
    }
    FValueMin = V;
    UpdateText();
}

// Stored as it comes during building, for the same reason as the minimum; afterwards the clamping
// setter takes over.
void TJXFloatEdit::SetValueMaxFromForm(double V)
{
    if (!BeingBuilt()) {
        SetValueMax(V);
        return;
    }
    FValueMax = V;
    UpdateText();
}

bool TJXFloatEdit::event(QEvent* Event)
{
    // The form is built: limits it left crossed meet their rule now.
    if (Event->type() == QEvent::Polish && FValueMin > FValueMax) {
        FValueMin = FValueMax;
        UpdateText();
    }
    return QLineEdit::event(Event);
}

// A minimum above the maximum is cut to it. From 0/0, the range 5 to 10 therefore needs the
// maximum first; in the other order the minimum ends at 0. The stored value is not checked against
// the new limit here.
void TJXFloatEdit::SetValueMin(double V)
{
    FValueMin = V > FValueMax ? FValueMax : V;
    UpdateText();
}

// Mirror of SetValueMin: a maximum below the minimum is raised to it, so a wholly negative range
// needs its minimum first.
void TJXFloatEdit::SetValueMax(double V)
{
    FValueMax = V < FValueMin ? FValueMin : V;
    UpdateText();
}

// Changes how the value is shown, not the value: FValue keeps its digits until it is next set or
// the edit is left.
void TJXFloatEdit::SetValuePrecision(uint16_t V)
{
    FValuePrecision = V;
    UpdateText();
}

void TJXFloatEdit::SetShowSeparator(bool V)
{
    FShowSeparator = V;
    UpdateText();
}

void TJXFloatEdit::SetFixTextBeforeValue(const QString& V)
{
    FFixBefore = V;
    UpdateText();
}

void TJXFloatEdit::SetFixTextAfterValue(const QString& V)
{
    FFixAfter = V;
    UpdateText();
}

void TJXFloatEdit::SetCorrectTop(bool V)
{
    if (V == FCorrectTop)
        return;
    FCorrectTop = V;
    SetEditRect();
}

void TJXFloatEdit::SetFontNegative(const QFont& Font, const QColor& Color)
{
    FFontNegative = Font;
    FFontNegativeColor = Color;
    // The negative font and colour are used by the unfocused painting of a value below 0, so other
    // states need no repaint.
    if (FValue < 0 && !FFocused)
        update();
}

void TJXFloatEdit::SetEditRect()
{
    // The text keeps two pixels off the frame's right side so the last digit
    // stands where the unfocused right-aligned painting puts it.
    setTextMargins(hasFrame() ? 0 : 2, TopMargin(FCorrectTop), hasFrame() ? 2 : 0, 0);
}

// Judges one key against the text, selection and caret as they are before the key acts. A key set
// to null is refused or already dealt with; otherwise the caller carries it out, possibly as a
// different character. The order matters: the rewriting of point and comma has to precede the
// separator rules.
void TJXFloatEdit::KeyPress(QChar& Key)
{
    const QChar DS = FormatSettings().DecimalSeparator;
    const QString T = text();
    const QString Sel = selectedText();
    const int Start = hasSelectedText() ? selectionStart() : cursorPosition();
    const bool Digit = Key >= QLatin1Char('0') && Key <= QLatin1Char('9');

    if (Key == QLatin1Char('-')) {
        // A minus fits at the very start of a text that has none. If the selection holds the old
        // minus, typing replaces it and is allowed: with "-12" fully selected, "-" goes through.
        if (!Sel.contains(QLatin1Char('-')) && (T.contains(QLatin1Char('-')) || Start != 0)) {
            Key = QChar(0);
            return;
        }
    }
    // Point and comma both become the configured separator, so either key works on the numeric
    // pad. Without decimal places neither is accepted.
    if (Key == QLatin1Char('.') || Key == QLatin1Char(',')) {
        if (FValuePrecision == 0) {
            Key = QChar(0);
            return;
        }
        Key = DS;
    }
    const int Sep = T.indexOf(DS);
    if (Sep >= 0) {
        // A second separator is refused unless the first one is selected and so about to be
        // replaced.
        if (Key == DS && !Sel.contains(DS)) {
            Key = QChar(0);
            return;
        }
        // Stops digits behind the separator once the places are full: at precision 2, "1,2" takes
        // another digit and "1,25" does not. In front of the separator, or over a selection,
        // digits still go in.
        if (Digit && Sel.isEmpty() && Start > Sep && T.size() - Sep - 1 >= FValuePrecision) {
            Key = QChar(0);
            return;
        }
    } else if (Key == DS && Start < T.size() - FValuePrecision) {
        Key = QChar(0);
        return;
    }
    if (!Digit && Key != DS && Key != QLatin1Char('-') && Key != KeyBackspace && Key != KeyCopy &&
        Key != KeyPaste && Key != KeyCut && Key != KeyEscape) {
        // The handler gets a copy of a character the edit does not take. Clearing the copy
        // silences the beep, but the character is dropped either way.
        if (OnKeyPress) {
            QChar K = Key;
            OnKeyPress(this, K);
            if (!K.isNull())
                MessageBeep(TBeepKind::Warning);
        } else {
            MessageBeep(TBeepKind::Warning);
        }
        Key = QChar(0);
        return;
    }
    // With undo allowed, Esc brings back the stored value and is used up here. Without it, the key
    // passes on and keyPressEvent leaves it to the parent.
    if (Key == KeyEscape && FAllowUndo) {
        setText(BareText());
        FTyped = false;
        setCursorPosition(text().size());
        Key = QChar(0);
        return;
    }
    // Marks the text as possibly ahead of FValue; the spin step and the data-aware edit ask for
    // this. The handler comes last and may still change or clear the key.
    FTyped = true;
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TJXFloatEdit::Paste()
{
    PasteText(QApplication::clipboard()->text());
}

// Feeds the clip through KeyPress character by character, so pasted text obeys the typing rules,
// each character judged against the text the previous ones produced. It is all or nothing: "12a"
// fails at the "a" and the old text returns.
void TJXFloatEdit::PasteText(const QString& Clip)
{
    if (Clip.isEmpty()) {
        MessageBeep(TBeepKind::Warning);
        return;
    }
    // Taken before the first insert, which replaces the selection. selectionStart is -1 when
    // nothing is selected, which later decides between restoring a selection and restoring the
    // caret.
    const QString OldText = text();
    const int OldCursor = cursorPosition();
    const int OldStart = selectionStart();
    const int OldLength = selectedText().size();
    for (QChar C : Clip) {
        QChar K = C;
        KeyPress(K);
        if (K.isNull()) {
            setText(OldText);
            if (OldStart >= 0)
                setSelection(OldStart, OldLength);
            else
                setCursorPosition(OldCursor);
            return;
        }
        insert(QString(K));
    }
}

// Translates the Qt event into the character KeyPress expects and then carries out what is left of
// it. Keys without such a character, such as the arrows, go straight to QLineEdit.
void TJXFloatEdit::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        Event->ignore();   // left to the dialog; never a line break
        return;
    }
    // KeyPress acts as a gate for the command itself, so OnKeyPress can veto a paste before the
    // clipboard is read.
    if (Event->matches(QKeySequence::Paste)) {
        QChar K = KeyPaste;
        KeyPress(K);
        if (!K.isNull())
            Paste();
        return;
    }
    QChar Key;
    if (Event->key() == Qt::Key_Backspace)
        Key = KeyBackspace;
    else if (Event->key() == Qt::Key_Escape)
        Key = KeyEscape;
    else if (Event->matches(QKeySequence::Copy))
        Key = KeyCopy;
    else if (Event->matches(QKeySequence::Cut))
        Key = KeyCut;
    else if (Event->text().size() == 1 && Event->text()[0].isPrint())
        Key = Event->text()[0];
    if (Key.isNull()) {
        QLineEdit::keyPressEvent(Event);   // caret and other editing keys
        return;
    }
    KeyPress(Key);
    if (Key.isNull())
        return;
    // An Esc that KeyPress did not use is ignored, so that it travels on to the parent widget.
    if (Key == KeyEscape) {
        Event->ignore();
        return;
    }
    // Commands need the original event. A printable character is inserted from Key instead,
    // because KeyPress may have turned the typed point into a comma.
    if (Key == KeyBackspace || Key == KeyCopy || Key == KeyCut)
        QLineEdit::keyPressEvent(Event);
    else
        insert(QString(Key));
}

void TJXFloatEdit::focusInEvent(QFocusEvent* Event)
{
    if (!LeavesTheEdit(*Event)) {
        QLineEdit::focusInEvent(Event);
        return;
    }
    // Back after a refused leave the typed text stays for correcting.
    if (!FFocused) {
        // The flag goes first, so that UpdateText picks the bare number; the text has to be in
        // place before selectAll, since setText would drop the selection.
        FFocused = true;
        UpdateText();
    }
    QLineEdit::focusInEvent(Event);
    // A click with the left button places the caret itself, so the automatic selection is left out
    // then.
    if (FAutoSelect && !(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
    if (OnEnter)
        OnEnter(this);
}

// Takes the typed number into FValue. Parsing and range check both come before the assignment, so
// a raised error keeps the old value. Empty text changes nothing, and the old value shows again
// after leaving.
void TJXFloatEdit::Leave()
{
    if (!text().isEmpty()) {
        const double V = TextToFloat(text());
        CheckRange(V);
        FValue = V;   // stored as typed: no rounding, no OnChange
        FTyped = false;
    }
}

void TJXFloatEdit::focusOutEvent(QFocusEvent* Event)
{
    if (!LeavesTheEdit(*Event)) {
        QLineEdit::focusOutEvent(Event);
        return;
    }
    // Cleared before Leave runs; LeaveOrKeepFocus sets it again if the text is refused.
    // KeepFocusAgainstPress then gets the event that tried to take the focus.
    FFocused = false;
    if (!LeaveOrKeepFocus(*this, FFocused, [this] { Leave(); })) {
        KeepFocusAgainstPress(*this, *Event);
        return;
    }
    QLineEdit::focusOutEvent(Event);
    if (OnExit)
        OnExit(this);
    // Runs after OnExit, so the handler still finds the text as typed while Value is already the
    // new one.
    UpdateText();
}

// In focus QLineEdit paints itself. Otherwise the frame comes from the style and the text is drawn
// here, right-aligned and, below 0, in the negative font and colour. Grey for a disabled edit
// overrides both colours.
void TJXFloatEdit::paintEvent(QPaintEvent* Event)
{
    if (FFocused) {
        QLineEdit::paintEvent(Event);
        return;
    }
    QPainter P(this);
    QStyleOptionFrame Opt;
    initStyleOption(&Opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &Opt, &P, this);
    QRect R = style()->subElementRect(QStyle::SE_LineEditContents, &Opt, this);
    const QMargins M = textMargins();
    R = R.marginsRemoved(M);
    const bool Negative = FValue < 0;
    P.setFont(Negative ? FFontNegative : font());
    QColor Pen = Negative ? FFontNegativeColor : palette().color(QPalette::Text);
    if (!isEnabled())
        Pen = QColor(0x80, 0x80, 0x80);
    P.setPen(Pen);
    P.drawText(R, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void TJXFloatEdit::changeEvent(QEvent* Event)
{
    QLineEdit::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange && !FFocused)
        update();
    if (Event->type() == QEvent::FontChange)
        SetEditRect();
}

void TJXFloatEdit::resizeEvent(QResizeEvent* Event)
{
    QLineEdit::resizeEvent(Event);
    SetEditRect();
}

// ---------------------------------------------------------------------------
// Spin buttons

TJXSEButton::TJXSEButton(QWidget* Owner, bool Down) : QWidget(Owner), FDown(Down)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    resize(style()->pixelMetric(QStyle::PM_ScrollBarExtent), Owner ? Owner->height() / 2 : 8);
    FTimer = new QTimer(this);
    FTimer->setInterval(400);
    connect(FTimer, &QTimer::timeout, this, &TJXSEButton::TimerTick);
}

void TJXSEButton::SetLook(bool ThreeD, bool Single)
{
    FThreeD = ThreeD;
    FSingle = Single;
    update();
}

// The first tick after a press comes at 400 ms and merely shortens the interval to 100, so the
// first repeated step falls about 500 ms after the press and the next ones about 100 ms apart. The
// timer stands still during OnClick, so a slow handler is not overrun by further ticks.
void TJXSEButton::TimerTick()
{
    if (FTimer->interval() != 100) {
        FTimer->setInterval(100);
        return;
    }
    FTimer->stop();
    if (OnClick)
        OnClick(this);
    // The click may have stopped the repeat (a refused step) or released the button.
    if (FPressed && !FStopped)
        FTimer->start();
    FStopped = false;
}

// Called from within a click: stopping the timer alone would not do, because TimerTick starts it
// again after OnClick unless FStopped is set.
void TJXSEButton::StopRepeat()
{
    FTimer->stop();
    FStopped = true;
}

void TJXSEButton::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    const QString Name = QString(FDown ? "TJXSEDN" : "TJXSEUP") + (isEnabled() ? "" : "DIS");
    PaintEditButton(P, rect(), palette(), FThreeD, FSingle, FPressed, EditButtonPicture(Name), QSize(8, 5));
}

void TJXSEButton::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    // The press itself does not step. A short click steps on release, a longer hold through the
    // timer.
    FPressed = true;
    FStopped = false;
    update();
    FTimer->start(400);
}

// Dragging off the button lifts it and halts the repeat; coming back presses it again and begins
// with the full 400 ms delay.
void TJXSEButton::mouseMoveEvent(QMouseEvent* Event)
{
    if (!(Event->buttons() & Qt::LeftButton))
        return;
    const bool Inside = rect().contains(Event->position().toPoint());
    if (Inside != FPressed) {
        FPressed = Inside;
        update();
    }
    if (!Inside)
        FTimer->stop();
    else if (!FTimer->isActive() && !FStopped)
        FTimer->start(400);
}

void TJXSEButton::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    FTimer->stop();
    // Worked out before FPressed is cleared, and reported after it, so the handler finds the
    // button already up. Releasing outside the button does not step. A hold that has already
    // repeated adds one more step on release inside.
    const bool Click = FPressed && rect().contains(Event->position().toPoint());
    FPressed = false;
    update();
    if (Click && OnClick)
        OnClick(this);
}

// ---------------------------------------------------------------------------
// Spin edit

TJXSpinEdit::TJXSpinEdit(QWidget* Parent) : TJXFloatEdit(Parent)
{
    FUp = new TJXSEButton(this, false);
    FDownBtn = new TJXSEButton(this, true);
    // Ctrl is read when the step happens, so pressing or releasing it during a hold switches
    // between large and small steps.
    FUp->OnClick = [this](QObject*) {
        StepUp(QApplication::keyboardModifiers() & Qt::ControlModifier);
    };
    FDownBtn->OnClick = [this](QObject*) {
        StepDown(QApplication::keyboardModifiers() & Qt::ControlModifier);
    };
    // The base constructor could reach just its own SetEditRect, as the buttons did not exist
    // then; the margins are set again here with room for them.
    SetEditRect();
    AlignButtons();
}

void TJXSpinEdit::SetEditRect()
{
    // Without buttons there is nothing to lay out yet.
    if (!FUp)
        return;
    FUp->SetLook(true, hasFrame());
    FDownBtn->SetLook(true, hasFrame());
    const int Strip = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The right margin keeps the text clear of the button strip, which is as wide as a scroll bar.
    setTextMargins(hasFrame() ? 0 : 2, TopMargin(CorrectTop()), Strip + (hasFrame() ? 2 : 0), 0);
}

// Splits the strip at the right edge into two halves and deals with odd heights. Framed and 25
// high, the inside is 21 rows, each half gets 11, and the lower one moves up a row, so both share
// one line and end at the border. Frameless at 25, the upper gets 12 rows and the lower 13.
void TJXSpinEdit::AlignButtons()
{
    // The client area lies inside the sunken 3-D border.
    QRect R = hasFrame() ? rect().adjusted(2, 2, -2, -2) : rect();
    const bool Odd = height() % 2 != 0;
    const bool Single = hasFrame();
    R.setLeft(R.left() + R.width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    int Half = R.height() / 2 + (Single && Odd ? 1 : 0);
    QRect Up(R.left(), R.top(), R.width(), Half);
    FUp->setGeometry(Up);
    QRect Down(R.left(), R.top() + Half, R.width(), Half);
    if (Single && Odd)
        Down.translate(0, -1);
    else if (!Single && Odd)
        Down.setHeight(Down.height() + 1);
    FDownBtn->setGeometry(Down);
}

// Shared by buttons and keys. WrapToMin has to match the sign of Delta, because it decides which
// limit is tested for wrapping.
void TJXSpinEdit::Step(double Delta, bool WrapToMin)
{
    if (isReadOnly() || !isEnabled())
        return;
    // A number typed and not yet left is what the user sees: the step goes
    // from it, not from the value stored before.
    double Base = Value();
    if (Typed() && !text().isEmpty()) {
        try {
            Base = TextToFloat(text());
        } catch (const EConvertError&) {
            // Not yet a number ("-"): the stored value.
        }
    }
    double New = Base + Delta;
    // Wrapping needs both limits different from 0. From 1 to 12, a step up from 12 gives 13 and so
    // lands on 1; from 0 to 100 nothing wraps, and SetValue refuses 101.
    const bool Wrap = ValueMin() != 0 && ValueMax() != 0;
    if (Wrap && WrapToMin && New > ValueMax())
        New = ValueMin();
    else if (Wrap && !WrapToMin && New < ValueMin())
        New = ValueMax();
    try {
        SetValue(New);
    } catch (const ERangeError&) {
        // The setter has beeped; a held button must not keep beeping.
        FUp->StopRepeat();
        FDownBtn->StopRepeat();
        return;
    }
    // The stored value may have been the result already: the typed text goes.
    UpdateText();
    StoreTyped();
}

void TJXSpinEdit::StepUp(bool Large)
{
    Step(Large ? StepsLarge() : Steps(), true);
}

void TJXSpinEdit::StepDown(bool Large)
{
    Step(-(Large ? StepsLarge() : Steps()), false);
}

// Arrow keys step small, or large with Ctrl; the page keys always step large. These keys go to
// QLineEdit directly, past KeyPress, before the step rewrites the text.
void TJXSpinEdit::keyPressEvent(QKeyEvent* Event)
{
    const bool Ctrl = Event->modifiers() & Qt::ControlModifier;
    switch (Event->key()) {
    case Qt::Key_Up:
        QLineEdit::keyPressEvent(Event);
        StepUp(Ctrl);
        return;
    case Qt::Key_PageUp:
        QLineEdit::keyPressEvent(Event);
        StepUp(true);
        return;
    case Qt::Key_Down:
        QLineEdit::keyPressEvent(Event);
        StepDown(Ctrl);
        return;
    case Qt::Key_PageDown:
        QLineEdit::keyPressEvent(Event);
        StepDown(true);
        return;
    default:
        TJXFloatEdit::keyPressEvent(Event);
    }
}

void TJXSpinEdit::resizeEvent(QResizeEvent* Event)
{
    TJXFloatEdit::resizeEvent(Event);
    AlignButtons();
}

void TJXSpinEdit::changeEvent(QEvent* Event)
{
    TJXFloatEdit::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange) {
        FUp->update();
        FDownBtn->update();
    }
}

// ---------------------------------------------------------------------------
// Date edit

namespace {

QChar DateSep()
{
    return FormatSettings().DateSeparator;
}

// The silent form of a range violation while stepping: no text, no beep.
class ESilentRange : public ERangeError {
public:
    ESilentRange() : ERangeError(QString()) {}
};

}  // namespace

TJXDateEdit::TJXDateEdit(QWidget* Parent) : QLineEdit(Parent)
{
    setTextMargins(0, TopMargin(false), 2, 0);
    RouteInsertedText(*this, [this](const QString& Text) { PasteText(Text); });
}

// In focus the date has the fixed ten-character form that StepPart and KeyPress rely on: day at 0,
// month at 3, year at 6. The longer patterns with weekday or month name are for display and are
// not parsed back.
QString TJXDateEdit::FormatFor(TDateTime V, bool Focused) const
{
    if (Focused)
        return FormatDateTime(QStringLiteral("dd/mm/yyyy"), V);
    QString Pattern;
    if (FShowFixDay && FShowFixMonth)
        Pattern = QStringLiteral("ddd\"., \"dd/\" \"mmm\". \"yyyy");
    else if (FShowFixDay)
        Pattern = QStringLiteral("ddd\"., \"dd/mm/yyyy");
    else if (FShowFixMonth)
        Pattern = QStringLiteral("dd/\" \"mmm\". \"yyyy");
    else
        Pattern = QStringLiteral("dd/mm/yyyy");
    // Joined rather than quoted into the pattern: the fixed texts print as typed.
    return FFixBefore + FormatDateTime(Pattern, V) + FFixAfter;
}

QString TJXDateEdit::GetText() const
{
    return FFixBefore + FormatDateTime(QStringLiteral("dd/mm/yyyy"), FValue) + FFixAfter;
}

// Wants exactly three parts of digits in the order day, month, year. The digit test is needed
// because toInt would also take a sign or blanks. Years are read literally, so "24" is the year
// 24; the century comes from CompleteFromToday.
TDateTime TJXDateEdit::TextToDate(const QString& Text)
{
    const QStringList Parts = Text.trimmed().split(DateSep());
    bool Ok = Parts.size() == 3;
    int N[3] = {0, 0, 0};
    for (int I = 0; Ok && I < 3; ++I) {
        bool Digits = !Parts[I].isEmpty();
        for (QChar C : Parts[I])
            Digits = Digits && C.isDigit();
        N[I] = Parts[I].toInt();
        Ok = Digits;
    }
    TDateTime Result = 0;
    if (!Ok || !TryEncodeDate(N[2], N[1], N[0], Result))
        throw EConvertError(QStringLiteral("'%1' ist kein gültiges Datum").arg(Text));
    return Result;
}

// Rebuilds the separators from the digits alone, behind the second and the fourth: "010" becomes
// "01.0", "0103" becomes "01.03.". Editing in the middle can therefore shift digits from one part
// to the next.
QString TJXDateEdit::Normalised(const QString& Text)
{
    QString S = Text;
    S.remove(DateSep());
    if (S.size() >= 2)
        S.insert(2, DateSep());
    if (S.size() >= 5)
        S.insert(5, DateSep());
    return S;
}

bool TJXDateEdit::InRange(TDateTime V) const
{
    return (FValueMin == 0 && FValueMax == 0) || (V >= FValueMin && V <= FValueMax);
}

// False for a day that does not exist as well as for one outside the limits, which lets StepPart
// try candidates without exceptions.
bool TJXDateEdit::Acceptable(int Y, int M, int D, TDateTime& Result) const
{
    return TryEncodeDate(Y, M, D, Result) && InRange(Result);
}

// Checks the limits before touching anything, silently if FSilent is set. The value 0 stands for
// an empty edit and shows no text, yet it still fails a minimum above 0. The text is rebuilt even
// for an unchanged value, which Reapply depends on; OnChange needs a real change.
void TJXDateEdit::SetValue(TDateTime V)
{
    if (FValueMin != 0 || FValueMax != 0) {
        const bool Below = V < FValueMin;
        if (Below || V > FValueMax) {
            if (FSilent)
                throw ESilentRange();
            MessageBeep(TBeepKind::Warning);
            throw ERangeError(QStringLiteral("Die Eingabe darf ") +
                              FormatDateTime(QStringLiteral("dd/mm/yyyy"), Below ? FValueMin : FValueMax) +
                              (Below ? QStringLiteral(" nicht unterschreiten") : QStringLiteral(" nicht überschreiten")));
        }
    }
    const TDateTime Old = FValue;
    FValue = V;
    setText(V != 0 ? FormatFor(V, FFocused) : QString());
    update();
    if (V != Old && OnChange)
        OnChange(this);
}

void TJXDateEdit::Reapply()
{
    // Silent: a stored value the new limits refuse (an empty edit below a
    // minimum) stays until it is edited, without a beep for the setting.
    const bool Was = FSilent;
    FSilent = true;
    try {
        SetValue(FValue);
    } catch (const ERangeError&) {
    }
    FSilent = Was;
}

// Cut to the maximum, as in the float edit: with both limits still 0, a minimum given first
// becomes 0, so the maximum has to be set first.
void TJXDateEdit::SetValueMin(TDateTime V)
{
    FValueMin = V > FValueMax ? FValueMax : V;
    Reapply();
}

void TJXDateEdit::SetValueMax(TDateTime V)
{
    FValueMax = V < FValueMin ? FValueMin : V;
    Reapply();
}

void TJXDateEdit::SetFixTextBeforeValue(const QString& V)
{
    FFixBefore = V;
    Reapply();
}

void TJXDateEdit::SetFixTextAfterValue(const QString& V)
{
    FFixAfter = V;
    Reapply();
}

void TJXDateEdit::SetShowFixDay(bool V)
{
    FShowFixDay = V;
    Reapply();
}

void TJXDateEdit::SetShowFixMonth(bool V)
{
    FShowFixMonth = V;
    Reapply();
}

// Places the caret right behind the given number of digits, not counting separators. This survives
// Normalised, which moves separators: in "01.03.", two digits lead to position 2.
void TJXDateEdit::CaretBehindDigits(int Digits)
{
    const QString T = text();
    int Pos = 0;
    while (Pos < T.size() && Digits > 0) {
        if (T[Pos] != DateSep())
            --Digits;
        ++Pos;
    }
    setCursorPosition(Pos);
}

// Steps the part the caret stands in: up to position 2 the day, up to 5 the month, beyond that the
// year. Expects the ten-character form. If no acceptable date is found, nothing changes and the
// result is false.
bool TJXDateEdit::StepPart(int Caret, int Delta)
{
    const QString T = text();
    const int D = T.mid(0, 2).toInt(), M = T.mid(3, 2).toInt(), Y = T.mid(6, 4).toInt();
    TDateTime Result = 0;
    bool Found = false;
    if (Caret <= 2) {
        // The day wraps within its month: 31 January plus one finds no 32nd and takes the first
        // acceptable day from 1 upwards. Going down, the search starts at 31.
        Found = Acceptable(Y, M, D + Delta, Result);
        for (int I = 1; !Found && I <= 31; ++I)
            Found = Acceptable(Y, M, Delta > 0 ? I : 32 - I, Result);
    } else if (Caret <= 5) {
        // The month keeps the day if it can, else takes the latest day that fits: 31 January plus
        // one gives the last day of February. Month 13 has no days at all, so December wraps to
        // January of the same year.
        Found = Acceptable(Y, M + Delta, D, Result);
        for (int Day = 31; !Found && Day >= 1; --Day)
            Found = Acceptable(Y, M + Delta, Day, Result);
        for (int I = 1; !Found && I <= 12; ++I)
            Found = Acceptable(Y, Delta > 0 ? I : 13 - I, D, Result);
    } else {
        // The year falls back in the same way, 29 February to 28 February, but does not wrap.
        Found = Acceptable(Y + Delta, M, D, Result);
        for (int Day = 31; !Found && Day >= 1; --Day)
            Found = Acceptable(Y + Delta, M, Day, Result);
    }
    if (Found)
        SetValue(Result);
    return Found;
}

// Walks forward a day at a time, starting with the day after the shown one, so asking for Monday
// on a Monday goes a full week on. Each day passed is set in turn: OnChange runs for it, and a
// limit met on the way ends the walk at the last day allowed.
bool TJXDateEdit::NextWeekday(int WeekDay)
{
    try {
        FSilent = true;
        TDateTime V = TextToDate(text());
        do {
            V += 1;
            SetValue(V);
        } while (DayOfWeek(V) != WeekDay);
        FSilent = false;
        return true;
    } catch (const Exception&) {
        FSilent = false;
        return false;
    }
}

// Handles one key in stages: plus and minus, letter shortcuts, then separators, backspace and
// digits. Null on return means the key is finished; otherwise the caller inserts or performs what
// Key now holds. Several branches use this by changing the text themselves and leaving a separator
// in Key to be added behind it.
void TJXDateEdit::KeyPress(QChar& Key)
{
    const QChar DS = DateSep();
    Key = Key.toUpper();
    const QString T = text();
    const int SelLen = selectedText().size();
    const int SelStart = hasSelectedText() ? selectionStart() : cursorPosition();
    const int Caret = cursorPosition();
    const bool Digit = Key >= QLatin1Char('0') && Key <= QLatin1Char('9');
    bool Handled = false;

    // With the whole date selected, plus and minus move by one day across month ends, unlike
    // StepPart, and the selection is renewed for the next press.
    if (T.size() == 10 && SelLen == 10 && (Key == QLatin1Char('+') || Key == QLatin1Char('-'))) {
        try {
            FSilent = true;
            SetValue(TextToDate(T) + (Key == QLatin1Char('+') ? 1 : -1));
        } catch (const Exception&) {
            MessageBeep(TBeepKind::Warning);
        }
        FSilent = false;
        selectAll();
        Key = QChar(0);
        return;
    }
    if (T.size() == 10 && SelLen == 0 && (Key == QLatin1Char('+') || Key == QLatin1Char('-'))) {
        FSilent = true;
        try {
            StepPart(Caret, Key == QLatin1Char('+') ? 1 : -1);
        } catch (const Exception&) {
        }
        FSilent = false;
        // Rewriting the text sent the caret to the end; back in its place, the next plus or minus
        // steps the same part.
        setCursorPosition(Caret);
        Key = QChar(0);
        return;
    }
    // True when everything is selected and also for an empty edit, where both sizes are 0. H, M
    // and G start from today and work on empty text; the other letters need a readable date.
    if (SelLen == T.size()) {
        const char16_t K = Key.unicode();
        if (K == u'H' || K == u'M' || K == u'G') {
            SetValue(Date() + (K == u'M' ? 1 : K == u'G' ? -1 : 0));   // raises like the setter
            selectAll();
            Key = QChar(0);
            return;
        }
        bool Done = false;
        if (K == u'W') {
            try {
                FSilent = true;
                SetValue(TextToDate(T) + 7);
                Done = true;
            } catch (const Exception&) {
            }
            FSilent = false;
        } else if (K == u'N' || K == u'F' || K == u'A' || K == u'O') {
            // DayOfWeek counts from 1 for Sunday, so N asks for Monday, F for Friday, A for
            // Saturday and O for Sunday. A letter that gets nowhere falls through to the beep for
            // characters not allowed.
            Done = NextWeekday(K == u'N' ? 2 : K == u'F' ? 6 : K == u'A' ? 7 : 1);
        }
        if (Done) {
            selectAll();
            Key = QChar(0);
            return;
        }
    }
    // A separator typed after a single digit pads it: "5" turns into "05" and the caller adds the
    // separator, and "05.3" becomes "05.03" in the same way. Elsewhere it is refused, since the
    // separators come by themselves.
    if (Key == QLatin1Char('.') || Key == QLatin1Char(',')) {
        if (Caret == 1 && T.size() == 1) {
            setText(QLatin1Char('0') + T);
            Key = DS;
        } else if (Caret == 4 && T.size() == 4) {
            setText(T.left(3) + QLatin1Char('0') + T.mid(3));
            Key = DS;
        } else {
            Key = QChar(0);
            return;
        }
    } else if (Key == KeyBackspace) {
        // Cutting out a selection closes the gap and sets the separators anew, with the caret
        // where the selection began.
        if (SelLen > 0) {
            const QString Rest = T.left(SelStart) + T.mid(SelStart + SelLen);
            setText(Normalised(Rest));
            setCursorPosition(std::min<int>(SelStart, text().size()));
            Handled = true;
        } else if (Caret == 0) {
            Key = QChar(0);
            // Taking away just the separator would achieve nothing, as it belongs to the two
            // digits before it: "05." becomes "0".
            return;
        } else if (Caret == T.size() && T[Caret - 1] == DS) {
            // The separator goes together with the digit before it.
            setText(T.left(std::max(Caret - 2, 0)));
            Handled = true;
        } else if (Caret < T.size()) {
            const int Cut = T[Caret - 1] == DS ? 2 : 1;
            const int From = std::max(Caret - Cut, 0);
            setText(Normalised(T.left(From) + T.mid(Caret)));
            setCursorPosition(std::min<int>(From, text().size()));
            Handled = true;
        }
    } else if (Digit) {
        if (SelLen > 0) {
            const QString Raw = T.left(SelStart) + Key + T.mid(SelStart + SelLen);
            // Counts the digits up to and including the new one. In "12.03." with "03" selected, a
            // 5 gives "12.5.", three digits up to there, then "12.5" with the caret at 4.
            int DigitsBefore = 0;
            for (int I = 0; I <= SelStart && I < Raw.size(); ++I)
                DigitsBefore += Raw[I] != DS ? 1 : 0;
            setText(Normalised(Raw));
            CaretBehindDigits(DigitsBefore);
            Handled = true;
        } else if (T.size() >= 10) {
            Key = QChar(0);
            return;
        } else if (Caret == T.size() && (Caret == 1 || Caret == 4)) {
            setText(T + Key);
            Key = DS;
        } else if (Caret < T.size()) {
            const QString Raw = T.left(Caret) + Key + T.mid(Caret);
            int DigitsBefore = 0;
            for (int I = 0; I <= Caret; ++I)
                DigitsBefore += Raw[I] != DS ? 1 : 0;
            setText(Normalised(Raw));
            CaretBehindDigits(DigitsBefore);
            Handled = true;
        }
    }
    if (Handled) {
        Key = QChar(0);
        return;
    }
    // OnKeyPress below sees just the keys still to be carried out; steps, shortcuts and edits made
    // above have returned already.
    const bool Allowed = (Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) || Key == DS ||
                         Key == KeyBackspace || Key == KeyCopy || Key == KeyPaste || Key == KeyCut ||
                         Key == KeyEscape;
    if (!Allowed) {
        MessageBeep(TBeepKind::Warning);
        Key = QChar(0);
        return;
    }
    if (Key == KeyEscape && FAllowUndo) {
        // Esc rebuilds the text from the stored date and so discards the typing.
        Reapply();
        setCursorPosition(text().size());
        Key = QChar(0);
        return;
    }
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TJXDateEdit::Paste()
{
    PasteText(QApplication::clipboard()->text());
}

// Takes the clip as one complete date that replaces the whole text, whatever is selected. FSilent
// keeps SetValue from beeping, so a failure of either kind gives a single beep here.
void TJXDateEdit::PasteText(const QString& Clip)
{
    if (Clip.isEmpty()) {
        MessageBeep(TBeepKind::Warning);
        return;
    }
    try {
        FSilent = true;
        SetValue(TextToDate(Clip));
    } catch (const Exception&) {
        MessageBeep(TBeepKind::Warning);
    }
    FSilent = false;
}

void TJXDateEdit::keyPressEvent(QKeyEvent* Event)
{
    if (isReadOnly() || !isEnabled()) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    const int K = Event->key();
    if (K == Qt::Key_Return || K == Qt::Key_Enter) {
        Event->ignore();   // left to the dialog
        return;
    }
    QChar Key;
    // Delete moves the caret over the next digit, and over a separator before it, then acts as
    // backspace: in "05.03" at position 2 the caret goes to 4 and the 0 is removed.
    if (K == Qt::Key_Delete) {
        if (cursorPosition() >= text().size() && !hasSelectedText())
            return;
        if (!hasSelectedText()) {
            const int Pos = cursorPosition();
            const bool SepNext = Pos < text().size() && text()[Pos] == DateSep();
            setCursorPosition(std::min<int>(Pos + (SepNext ? 2 : 1), text().size()));
        }
        // The arrows become plus and minus, so they step a complete date and are refused while it
        // is still being typed.
        Key = KeyBackspace;   // deleting runs through the backspace rules
    } else if (K == Qt::Key_Up) {
        Key = QLatin1Char('+');
    } else if (K == Qt::Key_Down) {
        Key = QLatin1Char('-');
    } else if (K == Qt::Key_Backspace) {
        Key = KeyBackspace;
    } else if (K == Qt::Key_Escape) {
        Key = KeyEscape;
    } else if (Event->matches(QKeySequence::Paste)) {
        Paste();
        return;
    } else if (Event->matches(QKeySequence::Copy) || Event->matches(QKeySequence::Cut)) {
        QLineEdit::keyPressEvent(Event);
        return;
    } else if (Event->text().size() == 1 && Event->text()[0].isPrint()) {
        Key = Event->text()[0];
    }
    if (Key.isNull()) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    AtControlEdge([&] { KeyPress(Key); });
    if (Key.isNull())
        return;
    if (Key == KeyEscape) {
        Event->ignore();
        return;
    }
    if (Key == KeyBackspace) {
        backspace();
        return;
    }
    insert(QString(Key));
}

void TJXDateEdit::focusInEvent(QFocusEvent* Event)
{
    if (!LeavesTheEdit(*Event)) {
        QLineEdit::focusInEvent(Event);
        return;
    }
    if (!FFocused) {
        // Set before SetValue, so that the text is built in the bare form for editing.
        FFocused = true;
        // Silent: an empty edit below ValueMin must not complain on entering.
        FSilent = true;
        try {
            SetValue(FValue);
        } catch (const ERangeError&) {
        }
        FSilent = false;
    }
    update();
    QLineEdit::focusInEvent(Event);
    if (FAutoSelect && !(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
    if (OnEnter)
        OnEnter(this);
}

// Fills in what is missing from a date of one to nine characters, read at the fixed positions. If
// the result is no valid date the text stays as typed, and Leave passes it to TextToDate as it is.
void TJXDateEdit::CompleteFromToday()
{
    const QString T = text();
    if (T.isEmpty() || T.size() >= 10)
        return;
    int Y, M, D;
    DecodeDate(Date(), Y, M, D);
    const int d = T.mid(0, 2).toInt(), m = T.mid(3, 2).toInt();
    int y = T.mid(6, 4).toInt();
    if (y == 0) {
        y = Y;
    } else if (y < 100) {
        // Places a two-digit year near the current one. In a year ending in 24, 80 gives -56 and
        // goes to the previous century, 74 gives -50 and stays. In one ending in 70, 10 gives 60
        // and goes to the next.
        const int C = Y / 100, Rest = Y % 100;
        if (Rest - y < -50)
            y = (C - 1) * 100 + y;
        else if (Rest - y > 49)
            y = (C + 1) * 100 + y;
        else
            y = C * 100 + y;
    }
    int Month = m;
    if (Month == 0) {
        // A day alone means its next occurrence: on the 20th, "25" is this month and "5" the next
        // one. After December that is January of the following year.
        Month = d >= D ? M : M + 1;
        if (Month == 13) {
            Month = 1;
            ++y;
        }
    }
    TDateTime Completed = 0;
    if (TryEncodeDate(y, Month, d, Completed))
        setText(FormatDateTime(QStringLiteral("dd/mm/yyyy"), Completed));
}

// FFocused is cleared before SetValue, so the accepted date appears in its display form at once.
// If parsing or the limits raise, LeaveOrKeepFocus turns the flag back on. An emptied edit stores
// 0 without a range check.
void TJXDateEdit::Leave()
{
    CompleteFromToday();
    FFocused = false;
    if (!text().isEmpty())
        SetValue(TextToDate(text()));
    else
        FValue = 0;   // no OnChange for an emptied edit
}

void TJXDateEdit::focusOutEvent(QFocusEvent* Event)
{
    if (!LeavesTheEdit(*Event)) {
        QLineEdit::focusOutEvent(Event);
        return;
    }
    if (!LeaveOrKeepFocus(*this, FFocused, [this] { Leave(); })) {
        KeepFocusAgainstPress(*this, *Event);
        return;
    }
    QLineEdit::focusOutEvent(Event);
    if (OnExit)
        OnExit(this);
    update();
}

void TJXDateEdit::paintEvent(QPaintEvent* Event)
{
    if (FFocused) {
        QLineEdit::paintEvent(Event);
        return;
    }
    QPainter P(this);
    QStyleOptionFrame Opt;
    initStyleOption(&Opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &Opt, &P, this);
    const QRect R = style()->subElementRect(QStyle::SE_LineEditContents, &Opt, this).marginsRemoved(textMargins());
    P.setFont(font());
    P.setPen(isEnabled() ? palette().color(QPalette::Text) : QColor(0x80, 0x80, 0x80));
    P.drawText(R, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void TJXDateEdit::SetCorrectTop(bool V)
{
    FCorrectTop = V;
    setTextMargins(0, TopMargin(V), 2, 0);
}

void TJXDateEdit::changeEvent(QEvent* Event)
{
    QLineEdit::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange && !FFocused)
        update();
}

// ---------------------------------------------------------------------------
// Data-aware float edit

void TJXFloatEdit::StoreValue(double V)
{
    FValue = V;
    UpdateText();
    FTyped = false;
}

// Starts read-only and follows the data link: OnEditingChange opens the edit while the record is
// being edited, KeyPress asks for that state when a key would change the text, and UpdateData
// writes the number back.
TJXDBFloatEdit::TJXDBFloatEdit(QWidget* Parent) : TJXFloatEdit(Parent)
{
    TagDataAware(this, [this] { return DataSource(); });
    // The designer names a control after creating it.
    connect(this, &QObject::objectNameChanged, this, [this] {
        if (FDesigning)
            DataChange();
    });
    setReadOnly(true);
    FDataLink.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
    FDataLink.OnEditingChange = [this](TFieldDataLink&) { setReadOnly(!FDataLink.Editing()); };
    FDataLink.OnUpdateData = [this](TFieldDataLink&) { UpdateData(); };
    connect(this, &QLineEdit::textEdited, this, [this] { FDataLink.Modified(); });
    // A command takes the number shown into the record first, as leaving does.
    SetHandIn(*this, {[this] { return Typed() && FDataLink.Editing(); },
                      [this] {
                          HandIn(FDataLink, *this);
                          ForgetTyped();
                      }});
}

TJXDBFloatEdit::~TJXDBFloatEdit()
{
    // The handlers hold this object, and FDataLink outlives this body as a member. Cleared, they
    // cannot be called while the link is being taken down.
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnEditingChange = nullptr;
    FDataLink.OnUpdateData = nullptr;
}

void TJXDBFloatEdit::SetDataSource(TDataSource* Value)
{
    FDataLink.SetDataSource(Value);
    DataChange();
}

void TJXDBFloatEdit::SetDataField(const QString& Value)
{
    // Comes before the new name is set, while the link still stands on the field whose length
    // limit is to go.
    DropFieldMaxLength(*this, FDataLink);
    FDataLink.SetFieldName(Value);
    DataChange();
}

void TJXDBFloatEdit::SetReadOnly(bool Value)
{
    // Sets the link's flag, not the widget's own, which changes with the editing state.
    FDataLink.ReadOnly = Value;
}

void TJXDBFloatEdit::SetDesigning(bool Value)
{
    FDesigning = Value;
    DataChange();
}

// Brings the field's content into the edit. Without a field it shows nothing, or the control's
// name while designing.
void TJXDBFloatEdit::DataChange()
{
    const TField* F = Field();
    if (!F) {
        setText(FDesigning ? objectName() : QString());
        return;
    }
    TakeFieldMaxLength(*this, *F);
    double V = 0;
    try {
        V = F->IsNull() ? 0 : TextToFloat(F->Text());
    } catch (const EConvertError&) {
        V = 0;   // an unreadable field text reads as 0
    }
    StoreValue(V);
    // An empty field shows empty: a 0 shown for it would be stored as 0 by
    // the next change.
    if (F->IsNull())
        setText(QString());
    if ((!FFocused || !FDataLink.CanModify()) && FDataLink.Editing())
        StoreTyped();
}

// Writes the edit into its field. SetValue rounds and checks the limits first, so a number out of
// range raises before the field is touched.
void TJXDBFloatEdit::UpdateData()
{
    TField* F = Field();
    if (!F)
        return;
    // An emptied edit empties its field; the value it held before is not
    // written back in its place.
    if (text().trimmed().isEmpty()) {
        F->Clear();
        return;
    }
    // Out of focus the text may carry fixed texts and separators that TextToFloat cannot read, so
    // the bare form of the stored value is used then.
    SetValue(TextToFloat(FFocused ? text() : BareText()));
    F->SetAsFloat(Value());
}

void TJXDBFloatEdit::Reset()
{
    FDataLink.Reset();
    selectAll();
}

// Adds the field's rules to those of the number. The base goes first, so the field is asked about
// the character actually to be inserted, such as the comma made from a point.
void TJXDBFloatEdit::KeyPress(QChar& Key)
{
    // Esc goes on to the form, which asks what becomes of the typing.
    if (Key == KeyEscape)
        return;
    TJXFloatEdit::KeyPress(Key);
    if (Key.isNull())
        return;
    const TField* F = Field();
    if (Key.unicode() >= 32 && F && !FieldAcceptsChar(*F, Key)) {
        MessageBeep(TBeepKind::Warning);
        Key = QChar(0);
        return;
    }
    // Keys that change the text need the record in edit state; if Edit refuses, the key is
    // dropped. Copying is left out, as it changes nothing.
    if ((Key == KeyBackspace || Key == KeyPaste || Key == KeyCut || Key.unicode() >= 32) &&
        !FDataLink.Edit())
        Key = QChar(0);
}

// Puts the record into edit state before any text changes, and drops the paste if that fails.
void TJXDBFloatEdit::PasteText(const QString& Text)
{
    if (!FDataLink.Edit())
        return;
    TJXFloatEdit::PasteText(Text);
    FDataLink.Modified();
}

void TJXDBFloatEdit::keyPressEvent(QKeyEvent* Event)
{
    // Delete does not pass through KeyPress but goes to QLineEdit directly, so the record has to
    // be opened for editing here.
    if (Event->key() == Qt::Key_Delete ||
        (Event->key() == Qt::Key_Insert && (Event->modifiers() & Qt::ShiftModifier))) {
        if (!FDataLink.Edit())
            return;
    }
    AtControlEdge([&] { TJXFloatEdit::keyPressEvent(Event); });
}

void TJXDBFloatEdit::focusInEvent(QFocusEvent* Event)
{
    // Set before Reset, so that a refresh of the text shows the bare number; the base then finds
    // the flag set and leaves the text alone. Coming back from a popup, the flag is still set and
    // the typing is kept.
    if (!FFocused) {
        FFocused = true;
        FDataLink.Reset();
    }
    TJXFloatEdit::focusInEvent(Event);
}

void TJXDBFloatEdit::focusOutEvent(QFocusEvent* Event)
{
    if (!LeavesTheEdit(*Event)) {
        QLineEdit::focusOutEvent(Event);
        return;
    }
    bool Failed = false;
    // FFocused stays true during UpdateRecord, because UpdateData reads the typed text just in
    // that state. On failure it remains true, so returning to the edit does not reset what was
    // typed.
    if (Typed() || FDataLink.Editing()) {
        AtControlEdge([&] {
            try {
                FDataLink.UpdateRecord();
            } catch (...) {
                Failed = true;
                throw;
            }
        });
    }
    if (Failed) {
        setFocus();
        selectAll();
        KeepFocusAgainstPress(*this, *Event);
        return;
    }
    // Cleared before Reset, so the field's value comes back in its display form.
    FFocused = false;
    FDataLink.Reset();
    QLineEdit::focusOutEvent(Event);
    if (OnExit)
        OnExit(this);
}
