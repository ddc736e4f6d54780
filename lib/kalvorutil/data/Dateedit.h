#pragma once
// A date edit with a button that opens a one-month calendar below it. Dates
// are written "dd/mm/yyyy" or "mm/dd/yyyy" by the first letter of the short
// date format, "/" being the date separator, and read in the short date format.
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "platform/os/TDateTime.h"

#include <QLineEdit>

class TSpeedButton;
class TfrmCalPop;

// The edits' text of a date; empty for 0.
QString DateEditText(TDateTime Value);
// A text in the short date format; false when it is no date.
bool TryReadShortDate(const QString& Text, TDateTime& Result);
// Whether the text starts with a non-blank (character code above 32).
bool StartsNonBlank(const QString& Text);

class TDateEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
public:
    explicit TDateEdit(QWidget* Parent = nullptr);
    ~TDateEdit() override;

    TDateTime Date() const { return FDate; }
    // Shows the date and fires OnChange, also when the date was shown already.
    void SetDate(TDateTime Value);
    bool Ctl3D() const { return Is3D; }
    void SetCtl3D(bool Value);
    QString EditMask() const { return Mask; }
    void SetEditMask(const QString& Value);
    TSpeedButton* Button() const { return DateButton; }
    TfrmCalPop* Popup() const { return CalPop; }
    // Opens, closes or reopens the calendar; a text that is no date is ignored here.
    void ButtonClick();
    // Leaving: an invalid date is reported and the focus stays.
    virtual void DoExit();
    // A pasted or dropped text goes through the filter of typed keys: only
    // digits and the date separator; anything else is refused as a whole.
    void PasteText(const QString& Text);
    TNotifyEvent OnChange, OnExit;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void HidePopup();

private:
    // A typed digit or date separator; false when the edit refuses it.
    bool TypeChar(QChar Typed);
    TDateTime FDate = 0;
    bool SettingDate = false;
    bool Is3D = true;
    QString Mask;
    TSpeedButton* DateButton;
    TfrmCalPop* CalPop = nullptr;
    TControlEntry Entry;
};
