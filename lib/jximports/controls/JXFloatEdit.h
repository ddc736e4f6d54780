#pragma once
// A numeric edit for a double with a fixed number of decimals. While focused
// it shows the bare number and lets only a well-formed number be typed;
// without focus it paints the formatted value (thousands grouping, fixed texts
// around it, a font of its own for negative values) right-aligned itself.
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/KeyEvents.h"
#include "platform/engine/TDataSource.h"
#include "platform/os/TDateTime.h"

#include <QColor>
#include <QFont>
#include <QLineEdit>

#include <cstdint>
#include <functional>


class TJXFloatEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool AllowUndo READ AllowUndo WRITE SetAllowUndo)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_PROPERTY(bool CorrectTop READ CorrectTop WRITE SetCorrectTop)
    Q_PROPERTY(QFont FontNegative READ FontNegative WRITE SetFontNegativeFont)
    Q_PROPERTY(QColor FontNegativeColor READ FontNegativeColor WRITE SetFontNegativeColor)
    Q_PROPERTY(double ValueMax READ ValueMax WRITE SetValueMaxFromForm)
    Q_PROPERTY(double ValueMin READ ValueMin WRITE SetValueMinFromForm)
    Q_PROPERTY(int ValuePrecision READ ValuePrecision WRITE SetValuePrecision)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE SetShowSeparator)
    Q_PROPERTY(QString FixTextBeforeValue READ FixTextBeforeValue WRITE SetFixTextBeforeValue)
    Q_PROPERTY(QString FixTextAfterValue READ FixTextAfterValue WRITE SetFixTextAfterValue)
    // Last: the range and the precision it is kept in come first.
    Q_PROPERTY(double Value READ Value WRITE SetValueFromForm)
public:
    explicit TJXFloatEdit(QWidget* Parent = nullptr);

    double Value() const { return FValue; }
    // Rounds to ValuePrecision, checks the range (warning beep and ERangeError)
    // and fires OnChange; the unrounded value is compared with the old one.
    void SetValue(double V);
    // A form being built sets the range and the value in any order: they are
    // stored as saved, and the limits' rule applies once the form is ready.
    void SetValueFromForm(double V);
    // Value to the nearest integer, halves to the even neighbour.
    int GetInteger() const;
    void SetInteger(int V) { SetValue(V); }

    double ValueMin() const { return FValueMin; }
    void SetValueMin(double V);
    double ValueMax() const { return FValueMax; }
    void SetValueMax(double V);
    void SetValueMinFromForm(double V);
    void SetValueMaxFromForm(double V);
    uint16_t ValuePrecision() const { return FValuePrecision; }
    void SetValuePrecision(uint16_t V);
    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool V);
    QString FixTextBeforeValue() const { return FFixBefore; }
    void SetFixTextBeforeValue(const QString& V);
    QString FixTextAfterValue() const { return FFixAfter; }
    void SetFixTextAfterValue(const QString& V);
    bool AllowUndo() const { return FAllowUndo; }
    void SetAllowUndo(bool V) { FAllowUndo = V; }
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool V) { FAutoSelect = V; }
    bool CorrectTop() const { return FCorrectTop; }
    void SetCorrectTop(bool V);
    QFont FontNegative() const { return FFontNegative; }
    QColor FontNegativeColor() const { return FFontNegativeColor; }
    void SetFontNegative(const QFont& Font, const QColor& Color);
    // The form designer sets the face; negative values stay in their colour.
    void SetFontNegativeFont(const QFont& Font) { SetFontNegative(Font, FontNegativeColor()); }
    void SetFontNegativeColor(const QColor& Color) { SetFontNegative(FontNegative(), Color); }

    // The number with ValuePrecision decimals, as shown while focused.
    QString BareText() const;
    // The number as shown without focus.
    QString DisplayText() const;
    // Whether a key or a spin step changed the text since the value was stored.
    bool Typed() const { return FTyped; }

    // The key filter; Key becomes 0 when the key is dropped.
    virtual void KeyPress(QChar& Key);
    // Feeds the clipboard's text through the key filter; the first refused
    // character restores the old text and drops the rest.
    void Paste();
    // The same for a text from the clipboard, the X11 selection or a drop.
    virtual void PasteText(const QString& Text);

    TNotifyEvent OnChange;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    // Formats V with the precision, grouped when Separator.
    QString FormatValue(double V, bool Separator) const;
    // Raises (after a warning beep) when V is outside a set range.
    void CheckRange(double V) const;
    void UpdateText();
    // The text margins the text rectangle leaves; descendants narrow it.
    virtual void SetEditRect();
    void StoreTyped() { FTyped = true; }
    // What was typed is in the record: nothing is pending any more.
    void ForgetTyped() { FTyped = false; }
    // Stores a value as it comes from outside (a field): no rounding, range or OnChange.
    void StoreValue(double V);
    // Converts a text of the locale's form; EConvertError when it is no number.
    double TextToFloat(const QString& Text) const;

    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool event(QEvent* Event) override;

    bool FFocused = false;

private:
    void Leave();
    // Until it is first shown the edit is being built by its form.
    bool BeingBuilt() const { return !testAttribute(Qt::WA_WState_Polished); }

    double FValue = 0;
    double FValueMin = 0;
    double FValueMax = 0;
    uint16_t FValuePrecision = 2;
    bool FShowSeparator = false;
    QString FFixBefore;
    QString FFixAfter;
    bool FAllowUndo = false;
    bool FAutoSelect = true;
    bool FCorrectTop = false;
    bool FTyped = false;
    QFont FFontNegative;
    QColor FFontNegativeColor{255, 0, 0};
};

class QTimer;

// One of the spin edit's two arrow buttons: auto-repeats while held, the
// first repeat after 400 ms, then every 100 ms.
class TJXSEButton : public QWidget {
    Q_OBJECT
public:
    TJXSEButton(QWidget* Owner, bool Down);

    bool Down() const { return FDown; }
    bool Pressed() const { return FPressed; }
    void SetLook(bool ThreeD, bool Single);
    QTimer* Timer() const { return FTimer; }
    // The repeat timer's handler: the first tick only speeds the timer up,
    // each later one clicks.
    void TimerTick();
    // Stops a running auto-repeat; the timer stays off.
    void StopRepeat();

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    bool FDown;
    bool FPressed = false;
    bool FThreeD = true;
    bool FSingle = true;
    bool FStopped = false;
    QTimer* FTimer;
};

// The float edit with two arrow buttons at its right edge that step the value.
class TJXSpinEdit : public TJXFloatEdit {
    Q_OBJECT
    Q_PROPERTY(double Steps READ Steps WRITE SetSteps)
    Q_PROPERTY(double StepsLarge READ StepsLarge WRITE SetStepsLarge)
public:
    explicit TJXSpinEdit(QWidget* Parent = nullptr);

    double Steps() const { return FSteps; }
    void SetSteps(double V) { FSteps = V; }
    double StepsLarge() const { return FStepsLarge; }
    void SetStepsLarge(double V) { FStepsLarge = V; }
    TJXSEButton* UpButton() const { return FUp; }
    TJXSEButton* DownButton() const { return FDownBtn; }

    // One step; wraps round only when both limits are set. A step the range
    // refuses beeps, leaves the value and stops the auto-repeat.
    void StepUp(bool Large);
    void StepDown(bool Large);

protected:
    void SetEditRect() override;
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void AlignButtons();
    void Step(double Delta, bool WrapToMin);

    TJXSEButton* FUp = nullptr;
    TJXSEButton* FDownBtn = nullptr;
    double FSteps = 0;
    double FStepsLarge = 0;
};

// ---------------------------------------------------------------------------
// The date edit



// A date typed as digits in the fixed layout day, month, four-digit year:
// separators come by themselves, "+" and "-" (and Up and Down) step the part
// under the caret, letters jump to today and its neighbours or the next given
// weekday, and a short text is completed from today on leaving.
class TJXDateEdit : public QLineEdit {
    Q_OBJECT
    // For the form designer, which types them as dates.
    // The upper limit before the lower one, which is kept at or below it.
    Q_PROPERTY(double Value READ Value WRITE SetValueFromForm)
    Q_PROPERTY(double ValueMax READ ValueMax WRITE SetValueMax)
    Q_PROPERTY(double ValueMin READ ValueMin WRITE SetValueMin)
    Q_PROPERTY(QString FixTextBeforeValue READ FixTextBeforeValue WRITE SetFixTextBeforeValue)
    Q_PROPERTY(QString FixTextAfterValue READ FixTextAfterValue WRITE SetFixTextAfterValue)
    Q_PROPERTY(bool ShowFixDay READ ShowFixDay WRITE SetShowFixDay)
    Q_PROPERTY(bool ShowFixMonth READ ShowFixMonth WRITE SetShowFixMonth)
    Q_PROPERTY(bool AllowUndo READ AllowUndo WRITE SetAllowUndo)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_PROPERTY(bool CorrectTop READ CorrectTop WRITE SetCorrectTop)
public:
    explicit TJXDateEdit(QWidget* Parent = nullptr);

    TDateTime Value() const { return FValue; }
    // 0 is no date. Outside the range: a warning beep and ERangeError with the limit.
    void SetValue(TDateTime V);
    void SetValueFromForm(TDateTime V) { WritePublished([&] { SetValue(V); }); }
    TDateTime ValueMin() const { return FValueMin; }
    void SetValueMin(TDateTime V);
    TDateTime ValueMax() const { return FValueMax; }
    void SetValueMax(TDateTime V);
    QString FixTextBeforeValue() const { return FFixBefore; }
    void SetFixTextBeforeValue(const QString& V);
    QString FixTextAfterValue() const { return FFixAfter; }
    void SetFixTextAfterValue(const QString& V);
    bool ShowFixDay() const { return FShowFixDay; }
    void SetShowFixDay(bool V);
    bool ShowFixMonth() const { return FShowFixMonth; }
    void SetShowFixMonth(bool V);
    bool AllowUndo() const { return FAllowUndo; }
    void SetAllowUndo(bool V) { FAllowUndo = V; }
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool V) { FAutoSelect = V; }
    // The text starts one pixel lower, as in the float edit.
    bool CorrectTop() const { return FCorrectTop; }
    void SetCorrectTop(bool V);

    // The date with the fixed texts around it, in the plain numeric form.
    QString GetText() const;
    // The text for a date in the focused or the unfocused form.
    QString FormatFor(TDateTime V, bool Focused) const;
    // Reads "dd.mm.yyyy" (the locale's separator); EConvertError otherwise.
    static TDateTime TextToDate(const QString& Text);
    // Removes the separators and puts them behind day and month again.
    static QString Normalised(const QString& Text);

    // The key-press logic; Key becomes 0 when the key is dropped.
    virtual void KeyPress(QChar& Key);
    // A pasted or dropped text is taken as a whole date or refused with a beep.
    void Paste();
    void PasteText(const QString& Text);

    TNotifyEvent OnChange;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void Reapply();
    void Leave();
    void CompleteFromToday();
    // Steps the day, month or year under the caret; true when a candidate fitted.
    bool StepPart(int Caret, int Delta);
    // A valid date inside the range.
    bool Acceptable(int Y, int M, int D, TDateTime& Result) const;
    bool InRange(TDateTime V) const;
    // Steps through the setter day by day until the weekday (1 = Sunday) matches.
    bool NextWeekday(int WeekDay);
    // Places the caret behind the given number of digits.
    void CaretBehindDigits(int Digits);

    TDateTime FValue = 0;
    TDateTime FValueMin = 0;
    TDateTime FValueMax = 0;
    QString FFixBefore;
    QString FFixAfter;
    bool FShowFixDay = true;
    bool FShowFixMonth = false;
    bool FAllowUndo = false;
    bool FAutoSelect = true;
    bool FCorrectTop = false;
    bool FFocused = false;
    bool FSilent = false;
};

// ---------------------------------------------------------------------------
// The float edit bound to a field



class TJXDBFloatEdit : public TJXFloatEdit {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TJXDBFloatEdit(QWidget* Parent = nullptr);
    ~TJXDBFloatEdit() override;

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* Value);
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& Value);
    bool ReadOnly() const { return FDataLink.ReadOnly; }
    void SetReadOnly(bool Value);
    TField* Field() const { return FDataLink.Field(); }
    TFieldDataLink& DataLink() { return FDataLink; }
    // Resets the link and selects the whole text.
    void Reset();

    void KeyPress(QChar& Key) override;
    void PasteText(const QString& Text) override;

    // In the form designer a control without a field shows its own name;
    // the program never switches this on.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void DataChange();
    void UpdateData();

    TFieldDataLink FDataLink;
    bool FDesigning = false;
};
