#pragma once
// A date and time display format composed in a dialog. The component keeps the
// dialog's choices as a compact settings string (Format) and formats the
// current moment with the pattern they build.
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/TForm.h"
#include "platform/os/Format.h"

#include <QFlags>
#include <QObject>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TJXPanel;

enum TJXDTFOption { opShowDate = 0x1, opShowTime = 0x2, opShowHelp = 0x4 };
Q_DECLARE_FLAGS(TJXDTFOptions, TJXDTFOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TJXDTFOptions)

class TfrmJXDTFEditor : public TForm {
public:
    explicit TfrmJXDTFEditor(QWidget* Owner = nullptr);

    // Loads a settings string; what is missing or unknown in it leaves the
    // controls as they are (a text without its closing "|" takes the rest).
    void SetFormat(const QString& Settings);
    QString GetFormat() const;
    void SetOptions(TJXDTFOptions Options);

    void AnythingClick();
    void AnythingChange();
    void btnHelpClick();
    void FormCreate();

    // The pattern the choices build, and the format settings it is meant for:
    // the program's, with the dialog's AM and PM words for the 12-hour styles.
    QString Pattern() const { return FPattern; }
    const TFormatSettings& PatternSettings() const { return FPatternSettings; }
    // The moment the preview shows: Friday, 3 March 2000, 03:03:03.
    static TDateTime PreviewMoment();

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

    TJXPanel* pnlDate;
    TJXPanel* pnlTime;
    TJXPanel* pnlButtons;
    TJXPanel* pnlPreview;

    QCheckBox* cbxDate;
    QRadioButton *rbtDateShort, *rbtDateLong, *rbtDateUser;
    QLabel* lblDateFormat;
    QRadioButton *rbtDateTMJ, *rbtDateMTJ, *rbtDateJTM, *rbtDateJMT;
    QCheckBox* cbxDateDayP;
    QRadioButton *rbtDateDayPShort, *rbtDateDayPLong;
    QLabel* lblDatePDay;
    QLineEdit* edtDatePDay;
    QCheckBox* cbxDateDay;
    QRadioButton *rbtDateDay1, *rbtDateDay2, *rbtDateDayShort, *rbtDateDayLong;
    QCheckBox* cbxDateMonth;
    QRadioButton *rbtDateMonth1, *rbtDateMonth2, *rbtDateMonthShort, *rbtDateMonthLong;
    QCheckBox* cbxDateYear;
    QRadioButton *rbtDateYearShort, *rbtDateYearLong;
    QLabel *lblDateCut, *lblDateCut1, *lblDateCut2;
    QLineEdit *edtDateCut1, *edtDateCut2;

    QCheckBox* cbxTime;
    QRadioButton *rbtTimeShort, *rbtTimeLong, *rbtTimeUser;
    QLabel* lblTimeFormat;
    QRadioButton *rbtTimeFormat12A, *rbtTimeFormatA12, *rbtTimeFormat24;
    QLabel *lblTimeHourP, *lblTimeHourP1, *lblTimeHourP2;
    QLineEdit *edtTimeHourP1, *edtTimeHourP2;
    QCheckBox* cbxTimeHour;
    QRadioButton *rbtTimeHour1, *rbtTimeHour2;
    QCheckBox* cbxTimeMinute;
    QRadioButton *rbtTimeMinute1, *rbtTimeMinute2;
    QCheckBox* cbxTimeSecond;
    QRadioButton *rbtTimeSecond1, *rbtTimeSecond2;
    QLabel *lblTimeCut, *lblTimeCut1, *lblTimeCut2;
    QLineEdit *edtTimeCut1, *edtTimeCut2;
    QCheckBox* cbxTimeText;
    QLabel *lblTimeText1, *lblTimeText2;
    QLineEdit *edtTimeText1, *edtTimeText2;

    QPushButton *btnOK, *btnCancel, *btnHelp;

protected:
    void FormShow() override;
    void FormClose(TCloseAction& Action) override;
    void changeEvent(QEvent* Event) override;

private:
    struct Choice {
        QCheckBox* Box;  // nullptr: the choice cannot be switched off
        QList<QPair<QChar, QRadioButton*>> Radios;
    };
    QList<Choice> DateChoices() const;
    QList<Choice> TimeChoices() const;
    static void ApplyChoice(const Choice& C, QChar Letter);
    static QChar ChoiceLetter(const Choice& C);
    void BuildDatePanel();
    void BuildTimePanel();
    void BuildButtons();
    QString DatePattern() const;
    QString TimePattern();

    // Lays out for the texts in the current font, never below FFullSize.
    void FitToTexts();

    QSize FFullSize;
    bool FUpdating = true;
    QString FPattern;
    TFormatSettings FPatternSettings;
};

class TJXDateTimeFormat : public QObject {
public:
    explicit TJXDateTimeFormat(QObject* Owner = nullptr);
    ~TJXDateTimeFormat() override;

    int HelpContext = 0;
    TJXDTFOptions Options() const { return FOptions; }
    virtual void SetOptions(TJXDTFOptions Value);
    QString Title = QStringLiteral("Datum / Uhrzeit wählen");
    QString Format() const { return FFormat; }
    virtual void SetFormat(const QString& Value);
    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

    // Shows the dialog; on OK its choices become Format and the answer is true.
    bool Setup();
    // The current moment in the chosen format, or "" when the dialog was cancelled.
    QString Execute();
    // The current moment in the format of the dialog's present choices.
    QString ExecuteFix();

    TfrmJXDTFEditor* Dialog() const { return FDialog.get(); }
    // Runs the dialog modally and returns its result; tests put a script here.
    std::function<int(TfrmJXDTFEditor& Dialog)> Runner;

private:
    std::unique_ptr<TfrmJXDTFEditor> FDialog;
    TJXDTFOptions FOptions = TJXDTFOptions(opShowDate | opShowTime);
    QString FFormat;
};
