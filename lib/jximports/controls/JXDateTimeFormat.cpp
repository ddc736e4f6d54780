/*
 * Lets the user put together a date and time format in a modal dialog and prints the current
 * moment with it. The state of the dialog's check boxes, radio buttons and edits is what counts:
 * SetFormat and GetFormat convert it from and to one settings string, while AnythingClick and
 * AnythingChange derive from it the enabled controls, the FormatDateTime pattern and the preview.
 * The component creates its dialog in the constructor and formats with the pattern that dialog
 * last built, shown or not. A new settings string therefore has to go through the dialog's
 * SetFormat before Execute or ExecuteFix can follow it.
 */
#include "lib/jximports/controls/JXDateTimeFormat.h"

#include "lib/jximports/controls/JXLabel.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The client sizes the dialog has at least: both panels side by side, or one.
const QSize BothSize(599, 237), OneSize(310 - 8, 298 - 27);
// Limit for the separators, the AM/PM words and the added texts. The longest default, ", den "
// with its closing blank, has exactly six characters, so a smaller limit would cut it.
constexpr int EditMax = 6;

// Quotes make FormatDateTime print the text as it stands. Without them the "d" in ", den " would
// be read as the day and the "h" in " Uhr" as the hour, and a ":" would become the system's time
// separator.
QString Quoted(const QString& Text)
{
    return QLatin1Char('"') + Text + QLatin1Char('"');
}

// Fits controls whose constructor takes the text first and the parent second. The parent owns the
// result and deletes it.
template <class T>
T* Make(QWidget* Parent, const QString& Caption)
{
    return new T(Caption, Parent);
}

// An edit for a few characters: as wide as six broad letters of its font.
class ShortEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QSize sizeHint() const override
    {
        const QSize Base = QLineEdit::sizeHint();
        // The width depends on the font and not on the contents, so the grid does not shift while
        // the user types.
        return {fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")) + 8, Base.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

QLineEdit* MakeEdit(QWidget* Parent, const QString& Text)
{
    auto* E = new ShortEdit(Text, Parent);
    // The limit also holds for setText: a longer text in a settings string is cut when SetFormat
    // fills the edit, and GetFormat returns the short one.
    E->setMaxLength(EditMax);
    E->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return E;
}

// The rows of a panel in a grid, so that every text gets the room it needs
// and the choices of the rows stand in columns.
void LayOutRows(TJXPanel* Panel, const QList<QList<QWidget*>>& Rows)
{
    auto* Grid = new QGridLayout(Panel);
    Grid->setContentsMargins(8, 6, 8, 6);
    Grid->setHorizontalSpacing(8);
    Grid->setVerticalSpacing(4);
    int Columns = 0;
    for (int R = 0; R < Rows.size(); ++R) {
        for (int C = 0; C < Rows[R].size(); ++C)
            Grid->addWidget(Rows[R][C], R, C);
        Columns = std::max<int>(Columns, Rows[R].size());
    }
    // The spare room goes to one empty column and one empty row behind the controls, which stay
    // packed at the top left. For the date panel, with seven rows of at most five controls, these
    // are column 5 and row 7.
    Grid->setColumnStretch(Columns, 1);
    Grid->setRowStretch(Rows.size(), 1);
}

// Radio buttons with the same parent exclude each other across the whole panel unless they are in
// groups. A group for each choice lets one button per choice stay checked; Owner deletes the
// group.
QButtonGroup* Group(QObject* Owner, std::initializer_list<QRadioButton*> Buttons)
{
    auto* G = new QButtonGroup(Owner);
    for (QRadioButton* B : Buttons)
        G->addButton(B);
    return G;
}

// Takes the next text up to its "|" from Rest; without one, the rest.
QString TakeText(QString& Rest)
{
    const int Bar = Rest.indexOf(QLatin1Char('|'));
    // From ".|-|+S3" this takes "." and leaves "-|+S3". A missing text at the end of the string
    // comes out empty.
    const QString Text = Bar < 0 ? Rest : Rest.left(Bar);
    Rest = Bar < 0 ? QString() : Rest.mid(Bar + 1);
    return Text;
}

}  // namespace

// The panels and buttons must exist before SetOptions places them, and the grid must be set
// because SetOptions casts layout() to it. The signals are connected last, so the default checks
// and texts set while building trigger nothing. The enabled states and the pattern are first
// worked out by the first SetFormat.
TfrmJXDTFEditor::TfrmJXDTFEditor(QWidget* Owner) : TForm(Owner)
{
    setWindowTitle(QStringLiteral("Datum / Uhrzeit wählen"));
    BuildDatePanel();
    BuildTimePanel();
    BuildButtons();
    pnlPreview = new TJXPanel(this);
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    pnlPreview->SetBorderStyle(bsCtl3D);
    pnlPreview->SetShowCaption(true);
    // Stands in until the first pattern is built. FitToTexts measures the caption, so this long
    // sample also gives the preview its width at the start.
    pnlPreview->SetCaption(QStringLiteral("Freitag, den 03.03.2000, um 3:03:03 Uhr"));
    auto* Outer = new QGridLayout(this);
    Outer->setContentsMargins(7, 7, 7, 5);
    Outer->setSpacing(7);
    SetOptions(opShowDate | opShowTime);

    for (QCheckBox* B : findChildren<QCheckBox*>())
        connect(B, &QCheckBox::toggled, this, [this] { AnythingClick(); });
    // A change within a group toggles two buttons, the old one off and the new one on. Reacting to
    // the second alone gives one update per choice.
    for (QRadioButton* B : findChildren<QRadioButton*>())
        connect(B, &QRadioButton::toggled, this, [this](bool On) { if (On) AnythingClick(); });
    // Text changes no enabled state, so the edits go straight to the pattern and skip
    // AnythingClick.
    for (QLineEdit* E : findChildren<QLineEdit*>())
        connect(E, &QLineEdit::textChanged, this, [this] { AnythingChange(); });
    FormCreate();
}

// From here on AnythingClick and AnythingChange do their work; while FUpdating is set they return
// at once.
void TfrmJXDTFEditor::FormCreate()
{
    FUpdating = false;
}

// The captions of the choices show how the sample moment of PreviewMoment looks in each form, for
// example "3", "03", "Mär" and "März" for the month.
void TfrmJXDTFEditor::BuildDatePanel()
{
    pnlDate = new TJXPanel(this);
    pnlDate->setObjectName(QStringLiteral("pnlDate"));
    pnlDate->SetBorderStyle(bsCtl3DUp);
    pnlDate->SetShowCaption(false);
    QWidget* P = pnlDate;
    cbxDate = Make<QCheckBox>(P, QStringLiteral("Datum"));
    rbtDateShort = Make<QRadioButton>(P, QStringLiteral("Win kurz"));
    rbtDateLong = Make<QRadioButton>(P, QStringLiteral("Win lang"));
    rbtDateUser = Make<QRadioButton>(P, QStringLiteral("Benutzer"));
    lblDateFormat = Make<QLabel>(P, QStringLiteral("Format"));
    rbtDateTMJ = Make<QRadioButton>(P, QStringLiteral("TMJ"));
    rbtDateMTJ = Make<QRadioButton>(P, QStringLiteral("MTJ"));
    rbtDateJTM = Make<QRadioButton>(P, QStringLiteral("JTM"));
    rbtDateJMT = Make<QRadioButton>(P, QStringLiteral("JMT"));
    cbxDateDayP = Make<QCheckBox>(P, QStringLiteral("Tag vorab"));
    rbtDateDayPShort = Make<QRadioButton>(P, QStringLiteral("Fr."));
    rbtDateDayPLong = Make<QRadioButton>(P, QStringLiteral("Freitag"));
    lblDatePDay = Make<QLabel>(P, QStringLiteral("Trenn"));
    edtDatePDay = MakeEdit(P, QStringLiteral(", den "));
    cbxDateDay = Make<QCheckBox>(P, QStringLiteral("Tag"));
    rbtDateDay1 = Make<QRadioButton>(P, QStringLiteral("3"));
    rbtDateDay2 = Make<QRadioButton>(P, QStringLiteral("03"));
    rbtDateDayShort = Make<QRadioButton>(P, QStringLiteral("Fr."));
    rbtDateDayLong = Make<QRadioButton>(P, QStringLiteral("Freitag"));
    cbxDateMonth = Make<QCheckBox>(P, QStringLiteral("Monat"));
    rbtDateMonth1 = Make<QRadioButton>(P, QStringLiteral("3"));
    rbtDateMonth2 = Make<QRadioButton>(P, QStringLiteral("03"));
    rbtDateMonthShort = Make<QRadioButton>(P, QStringLiteral("Mär"));
    rbtDateMonthLong = Make<QRadioButton>(P, QStringLiteral("März"));
    cbxDateYear = Make<QCheckBox>(P, QStringLiteral("Jahr"));
    rbtDateYearShort = Make<QRadioButton>(P, QStringLiteral("00"));
    rbtDateYearLong = Make<QRadioButton>(P, QStringLiteral("2000"));
    lblDateCut = Make<QLabel>(P, QStringLiteral("Trennzeichen"));
    lblDateCut1 = Make<QLabel>(P, QStringLiteral("1. Tz"));
    edtDateCut1 = MakeEdit(P, QStringLiteral("."));
    lblDateCut2 = Make<QLabel>(P, QStringLiteral("2. Tz"));
    edtDateCut2 = MakeEdit(P, QStringLiteral("."));
    LayOutRows(pnlDate, {
        {cbxDate, rbtDateShort, rbtDateLong, rbtDateUser},
        {lblDateFormat, rbtDateTMJ, rbtDateMTJ, rbtDateJTM, rbtDateJMT},
        {cbxDateDayP, rbtDateDayPShort, rbtDateDayPLong, lblDatePDay, edtDatePDay},
        {cbxDateDay, rbtDateDay1, rbtDateDay2, rbtDateDayShort, rbtDateDayLong},
        {cbxDateMonth, rbtDateMonth1, rbtDateMonth2, rbtDateMonthShort, rbtDateMonthLong},
        {cbxDateYear, rbtDateYearShort, rbtDateYearLong},
        {lblDateCut, lblDateCut1, edtDateCut1, lblDateCut2, edtDateCut2},
    });

    // The groups come before the default checks below. Without them, checking a button in one row
    // would clear the button checked in another.
    Group(this, {rbtDateShort, rbtDateLong, rbtDateUser});
    Group(this, {rbtDateTMJ, rbtDateMTJ, rbtDateJTM, rbtDateJMT});
    Group(this, {rbtDateDayPShort, rbtDateDayPLong});
    Group(this, {rbtDateDay1, rbtDateDay2, rbtDateDayShort, rbtDateDayLong});
    Group(this, {rbtDateMonth1, rbtDateMonth2, rbtDateMonthShort, rbtDateMonthLong});
    Group(this, {rbtDateYearShort, rbtDateYearLong});
    for (QCheckBox* B : {cbxDate, cbxDateDayP, cbxDateDay, cbxDateMonth, cbxDateYear})
        B->setChecked(true);
    // These defaults read as "+S1L224" in the settings string: date on, system short format,
    // day-month-year, long weekday in front, two-digit day and month, four-digit year. The choices
    // behind "Benutzer" are set as well, so they are complete once the user switches to it.
    for (QRadioButton* B : {rbtDateShort, rbtDateTMJ, rbtDateDayPLong, rbtDateDay2, rbtDateMonth2, rbtDateYearLong})
        B->setChecked(true);
}

// Built like the date panel: controls first, then the grid, then the groups, then the default
// checks.
void TfrmJXDTFEditor::BuildTimePanel()
{
    pnlTime = new TJXPanel(this);
    pnlTime->setObjectName(QStringLiteral("pnlTime"));
    pnlTime->SetBorderStyle(bsCtl3DUp);
    pnlTime->SetShowCaption(false);
    QWidget* P = pnlTime;
    cbxTime = Make<QCheckBox>(P, QStringLiteral("Uhrzeit"));
    rbtTimeShort = Make<QRadioButton>(P, QStringLiteral("Win kurz"));
    rbtTimeLong = Make<QRadioButton>(P, QStringLiteral("Win lang"));
    rbtTimeUser = Make<QRadioButton>(P, QStringLiteral("Benutzer"));
    lblTimeFormat = Make<QLabel>(P, QStringLiteral("Format"));
    rbtTimeFormat12A = Make<QRadioButton>(P, QStringLiteral("12h AM"));
    rbtTimeFormatA12 = Make<QRadioButton>(P, QStringLiteral("AM 12h"));
    rbtTimeFormat24 = Make<QRadioButton>(P, QStringLiteral("24h"));
    lblTimeHourP = Make<QLabel>(P, QStringLiteral("Bezeichnung"));
    lblTimeHourP1 = Make<QLabel>(P, QStringLiteral("00-12"));
    edtTimeHourP1 = MakeEdit(P, QStringLiteral("AM"));
    lblTimeHourP2 = Make<QLabel>(P, QStringLiteral("12-24"));
    edtTimeHourP2 = MakeEdit(P, QStringLiteral("PM"));
    cbxTimeHour = Make<QCheckBox>(P, QStringLiteral("Stunde"));
    rbtTimeHour1 = Make<QRadioButton>(P, QStringLiteral("3"));
    rbtTimeHour2 = Make<QRadioButton>(P, QStringLiteral("03"));
    cbxTimeMinute = Make<QCheckBox>(P, QStringLiteral("Minute"));
    rbtTimeMinute1 = Make<QRadioButton>(P, QStringLiteral("3"));
    rbtTimeMinute2 = Make<QRadioButton>(P, QStringLiteral("03"));
    cbxTimeSecond = Make<QCheckBox>(P, QStringLiteral("Sekunde"));
    rbtTimeSecond1 = Make<QRadioButton>(P, QStringLiteral("3"));
    rbtTimeSecond2 = Make<QRadioButton>(P, QStringLiteral("03"));
    lblTimeCut = Make<QLabel>(P, QStringLiteral("Trennzeichen"));
    lblTimeCut1 = Make<QLabel>(P, QStringLiteral("st-mn"));
    edtTimeCut1 = MakeEdit(P, QStringLiteral(":"));
    lblTimeCut2 = Make<QLabel>(P, QStringLiteral("mn-sk"));
    edtTimeCut2 = MakeEdit(P, QStringLiteral(":"));
    cbxTimeText = Make<QCheckBox>(P, QStringLiteral("Textzusatz"));
    lblTimeText1 = Make<QLabel>(P, QStringLiteral("vor"));
    edtTimeText1 = MakeEdit(P, QStringLiteral(", um "));
    lblTimeText2 = Make<QLabel>(P, QStringLiteral("nach"));
    edtTimeText2 = MakeEdit(P, QStringLiteral(" Uhr"));
    LayOutRows(pnlTime, {
        {cbxTime, rbtTimeShort, rbtTimeLong, rbtTimeUser},
        {lblTimeFormat, rbtTimeFormat12A, rbtTimeFormatA12, rbtTimeFormat24},
        {lblTimeHourP, lblTimeHourP1, edtTimeHourP1, lblTimeHourP2, edtTimeHourP2},
        {cbxTimeHour, rbtTimeHour1, rbtTimeHour2},
        {cbxTimeMinute, rbtTimeMinute1, rbtTimeMinute2},
        {cbxTimeSecond, rbtTimeSecond1, rbtTimeSecond2},
        {lblTimeCut, lblTimeCut1, edtTimeCut1, lblTimeCut2, edtTimeCut2},
        {cbxTimeText, lblTimeText1, edtTimeText1, lblTimeText2, edtTimeText2},
    });

    Group(this, {rbtTimeShort, rbtTimeLong, rbtTimeUser});
    Group(this, {rbtTimeFormat12A, rbtTimeFormatA12, rbtTimeFormat24});
    Group(this, {rbtTimeHour1, rbtTimeHour2});
    Group(this, {rbtTimeMinute1, rbtTimeMinute2});
    Group(this, {rbtTimeSecond1, rbtTimeSecond2});
    for (QCheckBox* B : {cbxTime, cbxTimeHour, cbxTimeMinute, cbxTimeSecond, cbxTimeText})
        B->setChecked(true);
    // Together with the boxes above, the defaults read as "+S3122+": time on, system short format,
    // 24 hours, one-digit hour, two-digit minute and second, added text on.
    for (QRadioButton* B : {rbtTimeShort, rbtTimeFormat24, rbtTimeHour1, rbtTimeMinute2, rbtTimeSecond2})
        B->setChecked(true);
}

void TfrmJXDTFEditor::BuildButtons()
{
    pnlButtons = new TJXPanel(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->SetBorderStyle(bsNone);
    pnlButtons->SetShowCaption(false);
    btnOK = new QPushButton(QStringLiteral("OK"), pnlButtons);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), pnlButtons);
    btnHelp = new QPushButton(QStringLiteral("Hilfe"), pnlButtons);
    auto* Row = new QHBoxLayout(pnlButtons);
    Row->setContentsMargins(0, 0, 0, 0);
    Row->setSpacing(10);
    Row->addStretch(1);
    for (QPushButton* B : {btnOK, btnCancel, btnHelp}) {
        B->setMinimumWidth(90);
        Row->addWidget(B);
    }
    // The modal result is what Setup gets back from the run of the dialog; it keeps the choices
    // for mrOk alone.
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
}

void TfrmJXDTFEditor::btnHelpClick()
{
    CallMsgHelpHandler(HelpContext);
}

void TfrmJXDTFEditor::FormShow()
{
    if (OnShow)
        OnShow(this);
}

// Passes the event on to the handler that Setup installs for the time of the run. The close action
// stays as the caller set it.
void TfrmJXDTFEditor::FormClose(TCloseAction&)
{
    if (OnClose)
        OnClose(this);
}

// Shows the panels asked for and arranges the grid anew. At least one of date and time should be
// set, which the component's SetOptions ensures; with neither, the hidden time panel takes the
// first cell.
void TfrmJXDTFEditor::SetOptions(TJXDTFOptions Options)
{
    const bool Both = (Options & opShowDate) && (Options & opShowTime);
    pnlDate->setVisible(Options & opShowDate);
    pnlTime->setVisible(Options & opShowTime);
    btnHelp->setVisible(Options & opShowHelp);
    auto* Outer = static_cast<QGridLayout*>(layout());
    // All four leave the grid before they are placed again, since the cells differ: the buttons
    // stand beside the preview with two panels, but in a row of their own below it with one.
    // Removing a widget that is not in the grid yet, as on the first call, does nothing.
    for (QWidget* W : {static_cast<QWidget*>(pnlDate), static_cast<QWidget*>(pnlTime),
                       static_cast<QWidget*>(pnlPreview), static_cast<QWidget*>(pnlButtons)})
        Outer->removeWidget(W);
    if (Both) {
        Outer->addWidget(pnlDate, 0, 0);
        Outer->addWidget(pnlTime, 0, 1);
        Outer->addWidget(pnlPreview, 1, 0);
        Outer->addWidget(pnlButtons, 1, 1);
    } else {
        Outer->addWidget(Options & opShowDate ? pnlDate : pnlTime, 0, 0);
        Outer->addWidget(pnlPreview, 1, 0);
        Outer->addWidget(pnlButtons, 2, 0);
    }
    // Only a lower bound, 599 by 237 or 302 by 271; FitToTexts enlarges it where the texts need
    // more.
    FFullSize = Both ? BothSize : OneSize;
    FitToTexts();
}

// Runs after each change of arrangement, font or style. The minimum sizes are set first, because
// the layout's minimum, and from it the fixed size of the dialog, is computed from them.
void TfrmJXDTFEditor::FitToTexts()
{
    const QFontMetrics M(pnlPreview->font());
    pnlPreview->setMinimumSize(M.horizontalAdvance(pnlPreview->Caption()) + 16, M.height() + 10);
    pnlButtons->setMinimumHeight(btnOK->sizeHint().height());
    layout()->invalidate();
    layout()->activate();
    // The dialog's own size, grown where the texts in the platform's font need more.
    setFixedSize(layout()->minimumSize().expandedTo(FFullSize));
    // A hidden panel lays out its controls only once it is shown; the
    // controls' places are settled now, so the dialog reads the same before.
    layout()->activate();
    for (QWidget* Panel : {static_cast<QWidget*>(pnlDate), static_cast<QWidget*>(pnlTime),
                           static_cast<QWidget*>(pnlButtons)}) {
        Panel->layout()->invalidate();
        Panel->layout()->activate();
    }
}

void TfrmJXDTFEditor::changeEvent(QEvent* Event)
{
    TForm::changeEvent(Event);
    // A font or style change can arrive while the constructor is still running. Without a layout
    // there is nothing to fit, and FitToTexts would use a null pointer.
    if ((Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange) && layout())
        FitToTexts();
}

// --- the settings string ------------------------------------------------------

QList<TfrmJXDTFEditor::Choice> TfrmJXDTFEditor::DateChoices() const
{
    const QChar S('S'), L('L'), U('U');
    // The order of the rows is the order of the letters in the settings string, and GetFormat and
    // SetFormat both walk this list. Moving a row or changing a letter would make stored strings
    // mean something else. A row without a box cannot be switched off; a row without buttons is a
    // plain on/off part.
    return {
        {cbxDate, {}},
        {nullptr, {{S, rbtDateShort}, {L, rbtDateLong}, {U, rbtDateUser}}},
        {nullptr, {{'1', rbtDateTMJ}, {'2', rbtDateMTJ}, {'3', rbtDateJTM}, {'4', rbtDateJMT}}},
        {cbxDateDayP, {{S, rbtDateDayPShort}, {L, rbtDateDayPLong}}},
        {cbxDateDay, {{'1', rbtDateDay1}, {'2', rbtDateDay2}, {'3', rbtDateDayShort}, {'4', rbtDateDayLong}}},
        {cbxDateMonth, {{'1', rbtDateMonth1}, {'2', rbtDateMonth2}, {'3', rbtDateMonthShort}, {'4', rbtDateMonthLong}}},
        {cbxDateYear, {{'2', rbtDateYearShort}, {'4', rbtDateYearLong}}},
    };
}

// Same rules as DateChoices; these seven letters follow the three date texts in the settings
// string.
QList<TfrmJXDTFEditor::Choice> TfrmJXDTFEditor::TimeChoices() const
{
    return {
        {cbxTime, {}},
        {nullptr, {{'S', rbtTimeShort}, {'L', rbtTimeLong}, {'U', rbtTimeUser}}},
        {nullptr, {{'1', rbtTimeFormat12A}, {'2', rbtTimeFormatA12}, {'3', rbtTimeFormat24}}},
        {cbxTimeHour, {{'1', rbtTimeHour1}, {'2', rbtTimeHour2}}},
        {cbxTimeMinute, {{'1', rbtTimeMinute1}, {'2', rbtTimeMinute2}}},
        {cbxTimeSecond, {{'1', rbtTimeSecond1}, {'2', rbtTimeSecond2}}},
        {cbxTimeText, {}},
    };
}

// A part's letter: "-" switches it off, a letter of one of its buttons
// switches it on with that button; an on/off part takes "+" and "-" only.
void TfrmJXDTFEditor::ApplyChoice(const Choice& C, QChar Letter)
{
    if (C.Radios.isEmpty()) {
        if (Letter == QLatin1Char('+') || Letter == QLatin1Char('-'))
            C.Box->setChecked(Letter == QLatin1Char('+'));
        // Another letter, or the null character SetFormat passes for a missing one, leaves the box
        // as it is.
        return;
    }
    if (C.Box && Letter == QLatin1Char('-')) {
        C.Box->setChecked(false);
        return;
    }
    // The comparison is case-sensitive, and a letter that fits no button changes nothing. So "-"
    // for a row without a box is ignored, too.
    for (const auto& [Key, Button] : C.Radios)
        if (Key == Letter) {
            if (C.Box)
                C.Box->setChecked(true);
            Button->setChecked(true);
            return;
        }
}

// The reverse of ApplyChoice. A part that is off gives "-" and the choice of its button is not
// recorded, so reading the string back leaves whichever button was checked in the dialog.
QChar TfrmJXDTFEditor::ChoiceLetter(const Choice& C)
{
    if (C.Radios.isEmpty())
        return C.Box->isChecked() ? QLatin1Char('+') : QLatin1Char('-');
    if (C.Box && !C.Box->isChecked())
        return QLatin1Char('-');
    for (const auto& [Key, Button] : C.Radios)
        if (Button->isChecked())
            return Key;
    return QLatin1Char('-');
}

// Expects the layout GetFormat writes: seven date letters, three texts, seven time letters, six
// texts. FUpdating holds back the signals of the many single changes, so that no pattern is built
// from a half-read string; one AnythingClick at the end brings everything up to date.
void TfrmJXDTFEditor::SetFormat(const QString& Settings)
{
    FUpdating = true;
    if (Settings.isEmpty()) {
        cbxDate->setChecked(false);
        cbxTime->setChecked(false);
    } else {
        QString Rest = Settings;
        const QList<Choice> Date = DateChoices();
        // In a string that is too short the missing letters keep the present choices, whereas
        // missing texts empty their edits.
        for (int I = 0; I < Date.size(); ++I)
            ApplyChoice(Date[I], I < Rest.size() ? Rest[I] : QChar());
        Rest = Rest.mid(Date.size());
        for (QLineEdit* E : {edtDatePDay, edtDateCut1, edtDateCut2})
            E->setText(TakeText(Rest));
        const QList<Choice> Time = TimeChoices();
        for (int I = 0; I < Time.size(); ++I)
            ApplyChoice(Time[I], I < Rest.size() ? Rest[I] : QChar());
        Rest = Rest.mid(Time.size());
        // The edits must stand in the same order here as in GetFormat. It differs from the order
        // on the panel: the separators come last.
        for (QLineEdit* E : {edtTimeHourP1, edtTimeHourP2, edtTimeText1, edtTimeText2, edtTimeCut1, edtTimeCut2})
            E->setText(TakeText(Rest));
    }
    FUpdating = false;
    AnythingClick();
}

// The defaults give "+S1L224, den |.|.|+S3122+AM|PM|, um | Uhr|:|:|". Every text ends with its
// "|", the last one too, and disabled controls are written like the others, so their contents are
// not lost.
QString TfrmJXDTFEditor::GetFormat() const
{
    QString S;
    for (const Choice& C : DateChoices())
        S += ChoiceLetter(C);
    for (QLineEdit* E : {edtDatePDay, edtDateCut1, edtDateCut2})
        S += E->text() + QLatin1Char('|');
    for (const Choice& C : TimeChoices())
        S += ChoiceLetter(C);
    for (QLineEdit* E : {edtTimeHourP1, edtTimeHourP2, edtTimeText1, edtTimeText2, edtTimeCut1, edtTimeCut2})
        S += E->text() + QLatin1Char('|');
    return S;
}

// --- enabling and the pattern --------------------------------------------------------

void TfrmJXDTFEditor::AnythingClick()
{
    // Enabling works in steps: the date or time box opens the three format buttons, "Benutzer"
    // opens the parts, and each part's box opens its own choices. Disabled controls keep their
    // checks and texts, so switching back brings the earlier choices up again.
    if (FUpdating)
        return;
    cbxDate->setEnabled(true);
    cbxTime->setEnabled(true);

    const bool D = cbxDate->isChecked();
    const bool DU = D && rbtDateUser->isChecked();
    for (QWidget* W : {static_cast<QWidget*>(rbtDateShort), static_cast<QWidget*>(rbtDateLong),
                       static_cast<QWidget*>(rbtDateUser)})
        W->setEnabled(D);
    for (QWidget* W : std::initializer_list<QWidget*>{lblDateFormat, rbtDateTMJ, rbtDateMTJ, rbtDateJTM, rbtDateJMT,
                                                      cbxDateDayP, cbxDateDay, cbxDateMonth, cbxDateYear, lblDateCut,
                                                      lblDateCut1, edtDateCut1, lblDateCut2, edtDateCut2})
        W->setEnabled(DU);
    const bool Prefix = DU && cbxDateDayP->isChecked();
    for (QWidget* W : std::initializer_list<QWidget*>{rbtDateDayPShort, rbtDateDayPLong, lblDatePDay, edtDatePDay})
        W->setEnabled(Prefix);
    const bool Day = DU && cbxDateDay->isChecked();
    rbtDateDay1->setEnabled(Day);
    rbtDateDay2->setEnabled(Day);
    // The weekday as the day part is offered only while no weekday is put in front of the date.
    rbtDateDayShort->setEnabled(Day && !cbxDateDayP->isChecked());
    rbtDateDayLong->setEnabled(Day && !cbxDateDayP->isChecked());
    const bool Month = DU && cbxDateMonth->isChecked();
    for (QWidget* W : std::initializer_list<QWidget*>{rbtDateMonth1, rbtDateMonth2, rbtDateMonthShort, rbtDateMonthLong})
        W->setEnabled(Month);
    rbtDateYearShort->setEnabled(DU && cbxDateYear->isChecked());
    rbtDateYearLong->setEnabled(DU && cbxDateYear->isChecked());

    const bool T = cbxTime->isChecked();
    const bool TU = T && rbtTimeUser->isChecked();
    for (QWidget* W : std::initializer_list<QWidget*>{rbtTimeShort, rbtTimeLong, rbtTimeUser})
        W->setEnabled(T);
    for (QWidget* W : std::initializer_list<QWidget*>{lblTimeFormat, rbtTimeFormat12A, rbtTimeFormatA12, rbtTimeFormat24,
                                                      cbxTimeHour, cbxTimeMinute, cbxTimeSecond, cbxTimeText, lblTimeCut,
                                                      lblTimeCut1, edtTimeCut1, lblTimeCut2, edtTimeCut2})
        W->setEnabled(TU);
    // The two words are needed for the 12-hour forms alone.
    const bool AmPm = TU && !rbtTimeFormat24->isChecked();
    for (QWidget* W : std::initializer_list<QWidget*>{lblTimeHourP, lblTimeHourP1, edtTimeHourP1, lblTimeHourP2, edtTimeHourP2})
        W->setEnabled(AmPm);
    rbtTimeHour1->setEnabled(TU && cbxTimeHour->isChecked());
    rbtTimeHour2->setEnabled(TU && cbxTimeHour->isChecked());
    rbtTimeMinute1->setEnabled(TU && cbxTimeMinute->isChecked());
    rbtTimeMinute2->setEnabled(TU && cbxTimeMinute->isChecked());
    rbtTimeSecond1->setEnabled(TU && cbxTimeSecond->isChecked());
    rbtTimeSecond2->setEnabled(TU && cbxTimeSecond->isChecked());
    const bool Text = TU && cbxTimeText->isChecked();
    for (QWidget* W : std::initializer_list<QWidget*>{lblTimeText1, edtTimeText1, lblTimeText2, edtTimeText2})
        W->setEnabled(Text);
    // Each click can alter the pattern as well, so the preview follows here; callers need not call
    // both.
    AnythingChange();
}

// Returns the system's own pattern for the two Windows choices and otherwise builds one from the
// parts. An empty result means that the date is off.
QString TfrmJXDTFEditor::DatePattern() const
{
    if (!cbxDate->isChecked())
        return {};
    if (rbtDateShort->isChecked())
        return FormatSettings().ShortDateFormat;
    if (rbtDateLong->isChecked())
        return FormatSettings().LongDateFormat;
    QString DayPart, MonthPart, YearPart;
    if (cbxDateDay->isChecked())
        DayPart = rbtDateDay1->isChecked()     ? QStringLiteral("d")
                  : rbtDateDay2->isChecked()   ? QStringLiteral("dd")
                  : rbtDateDayShort->isChecked() ? QStringLiteral("ddd")
                                               : QStringLiteral("dddd");
    if (cbxDateMonth->isChecked())
        MonthPart = rbtDateMonth1->isChecked()     ? QStringLiteral("m")
                    : rbtDateMonth2->isChecked()   ? QStringLiteral("mm")
                    : rbtDateMonthShort->isChecked() ? QStringLiteral("mmm")
                                                   : QStringLiteral("mmmm");
    if (cbxDateYear->isChecked())
        YearPart = rbtDateYearShort->isChecked() ? QStringLiteral("yy") : QStringLiteral("yyyy");
    QString Parts[3];
    if (rbtDateMTJ->isChecked())
        Parts[0] = MonthPart, Parts[1] = DayPart, Parts[2] = YearPart;
    else if (rbtDateJTM->isChecked())
        Parts[0] = YearPart, Parts[1] = DayPart, Parts[2] = MonthPart;
    else if (rbtDateJMT->isChecked())
        Parts[0] = YearPart, Parts[1] = MonthPart, Parts[2] = DayPart;
    else
        Parts[0] = DayPart, Parts[1] = MonthPart, Parts[2] = YearPart;
    // Each part brings the separator after it, and a part that is off drops out with its
    // separator. Day-month-year with two digits gives dd"."mm"."yyyy, printed as 03.03.2000;
    // without the year it is 03.03. with the closing point.
    QString DP = Parts[0];
    if (!Parts[0].isEmpty())
        DP += Quoted(edtDateCut1->text());
    DP += Parts[1];
    // The first separator used is the one from edtDateCut1, even if the first part is off: month
    // and year alone give mm"."yyyy with that edit's text between them.
    if (!Parts[1].isEmpty())
        DP += Quoted(Parts[0].isEmpty() ? edtDateCut1->text() : edtDateCut2->text());
    DP += Parts[2];
    if (cbxDateDayP->isChecked())
        return (rbtDateDayPShort->isChecked() ? QStringLiteral("ddd") : QStringLiteral("dddd")) +
               Quoted(edtDatePDay->text()) + DP;
    // The empty quotes print nothing but keep the result from being empty, so AnythingChange
    // treats the date as present even with all parts off.
    return Quoted(QString()) + DP;
}

// Works like DatePattern but also writes the AM/PM words to FPatternSettings, so AnythingChange
// has to refresh that copy before calling it.
QString TfrmJXDTFEditor::TimePattern()
{
    if (!cbxTime->isChecked())
        return {};
    if (rbtTimeShort->isChecked())
        return FormatSettings().ShortTimeFormat;
    if (rbtTimeLong->isChecked())
        return FormatSettings().LongTimeFormat;
    const QString Hour = !cbxTimeHour->isChecked() ? QString()
                         : rbtTimeHour1->isChecked() ? QStringLiteral("h") : QStringLiteral("hh");
    // Minutes are "n" in FormatDateTime patterns, because "m" stands for the month.
    const QString Minute = !cbxTimeMinute->isChecked() ? QString()
                           : rbtTimeMinute1->isChecked() ? QStringLiteral("n") : QStringLiteral("nn");
    const QString Second = !cbxTimeSecond->isChecked() ? QString()
                           : rbtTimeSecond1->isChecked() ? QStringLiteral("s") : QStringLiteral("ss");
    QString TP = Hour;
    if (!Hour.isEmpty())
        TP += Quoted(edtTimeCut1->text());
    TP += Minute;
    if (!Minute.isEmpty())
        TP += Quoted(edtTimeCut2->text());
    TP += Second;
    if (!rbtTimeFormat24->isChecked()) {
        // The dialog's own words go into a copy of the settings: building a
        // pattern must not change how the rest of the program prints times.
        FPatternSettings.TimeAMString = edtTimeHourP1->text();
        FPatternSettings.TimePMString = edtTimeHourP2->text();
        // The word "ampm" switches the hour to the 12-hour clock and prints the AM or PM string of
        // the settings: h":"nn":"ss ampm gives 3:03:03 AM for the sample moment.
        TP = rbtTimeFormat12A->isChecked() ? TP + QStringLiteral(" ampm") : QStringLiteral("ampm ") + TP;
    }
    // Added last, so the texts enclose the AM/PM word as well. The defaults, with "Benutzer"
    // chosen, give ", um "h":"nn":"ss" Uhr", printed as ", um 3:03:03 Uhr".
    if (cbxTimeText->isChecked())
        TP = Quoted(edtTimeText1->text()) + TP + Quoted(edtTimeText2->text());
    return TP;
}

void TfrmJXDTFEditor::AnythingChange()
{
    if (FUpdating)
        return;
    // A fresh copy each time removes the AM/PM words of an earlier pattern once the user goes back
    // to 24 hours or a system format. It must come before TimePattern, which writes to it.
    FPatternSettings = FormatSettings();
    const QString DP = DatePattern();
    const QString TP = TimePattern();
    // cbxTimeText can stay checked while a system format is chosen, although its texts are then
    // not in TP. Hence the box alone does not tell whether the time brings its own lead-in.
    const bool PlatformTime = TP == FormatSettings().ShortTimeFormat || TP == FormatSettings().LongTimeFormat;
    // Date and time need a ", " between them unless the added text already joins them, as ", um "
    // does. With one of the two missing, the other stands alone.
    if (!DP.isEmpty() && !TP.isEmpty() && (PlatformTime || !cbxTimeText->isChecked()))
        FPattern = DP + Quoted(QStringLiteral(", ")) + TP;
    else
        FPattern = DP + TP;
    pnlPreview->SetCaption(FPattern.isEmpty() ? QStringLiteral("???")
                                              : FormatDateTime(FPattern, PreviewMoment(), FPatternSettings));
}

// Friday, 3 March 2000, 3:03:03. With day, month, hour, minute and second all 3, the preview shows
// for each part whether a leading zero is printed. The time is before noon, so the AM word appears
// and never the PM word.
TDateTime TfrmJXDTFEditor::PreviewMoment()
{
    return EncodeDate(2000, 3, 3) + EncodeTime(3, 3, 3, 0);
}

// --- the component ----------------------------------------------------------------------

TJXDateTimeFormat::TJXDateTimeFormat(QObject* Owner)
    : QObject(Owner), Runner([](TfrmJXDTFEditor& D) { return D.ShowModal(); }),
      FDialog(std::make_unique<TfrmJXDTFEditor>())
{
    // Takes over the dialog's defaults as the stored format. The call also builds the first
    // pattern, so ExecuteFix works without an earlier Setup.
    SetFormat(FDialog->GetFormat());
}

TJXDateTimeFormat::~TJXDateTimeFormat() = default;

void TJXDateTimeFormat::SetOptions(TJXDTFOptions Value)
{
    // At least one of date and time stays shown. If Value has neither, the one added is time when
    // the date was shown before, otherwise date: switching off a lone date turns on the time.
    if (!(Value & (opShowDate | opShowTime)))
        Value |= (FOptions & opShowDate) ? opShowTime : opShowDate;
    FOptions = Value;
}

// Stores what the dialog made of the string and not the string itself: unknown letters and
// overlong texts are replaced by what the controls now hold, and an empty Value becomes a full
// string with date and time off.
void TJXDateTimeFormat::SetFormat(const QString& Value)
{
    FDialog->SetFormat(Value);
    FFormat = FDialog->GetFormat();
}

// Runs the dialog on the stored format and returns true only if it ended with OK. Options, title
// and format are set again before each run, since the dialog is reused.
bool TJXDateTimeFormat::Setup()
{
    TfrmJXDTFEditor& D = *FDialog;
    // The handlers pass on the component as the sender, not the dialog. They are set for this run
    // alone and removed on each way out, including an exception.
    D.OnShow = [this](QObject*) { if (OnShow) OnShow(this); };
    D.OnClose = [this](QObject*) { if (OnClose) OnClose(this); };
    D.HelpContext = HelpContext;
    D.SetOptions(FOptions);
    D.setWindowTitle(Title);
    D.SetFormat(FFormat);
    int Result = mrCancel;
    try {
        // Without a Runner the result counts as cancelled. A different Runner can drive the dialog
        // without ShowModal.
        Result = Runner ? Runner(D) : mrCancel;
    } catch (...) {
        D.OnShow = nullptr;
        D.OnClose = nullptr;
        throw;
    }
    D.OnShow = nullptr;
    D.OnClose = nullptr;
    if (Result != mrOk) {
        // The choices cancelled are dropped: the dialog, which ExecuteFix
        // formats with, holds the stored format again.
        D.SetFormat(FFormat);
        return false;
    }
    FFormat = D.GetFormat();
    return true;
}

// Empty if the user cancels. Otherwise the pattern is already current, because the dialog rebuilds
// it with each change.
QString TJXDateTimeFormat::Execute()
{
    if (!Setup())
        return {};
    return FormatDateTime(FDialog->Pattern(), Now(), FDialog->PatternSettings());
}

QString TJXDateTimeFormat::ExecuteFix()
{
    if (!FDialog)
        return {};
    // Uses the current choices without showing the dialog. The pattern's own settings must go
    // along, as they hold the AM/PM words. A change in the system formats shows only after the
    // dialog has built its pattern again.
    return FormatDateTime(FDialog->Pattern(), Now(), FDialog->PatternSettings());
}
