/*
 * Runs a search or replace dialog with German texts for a component that holds the texts,
 * histories and options. Execute builds the form from these values: a modal form runs to its
 * result and is deleted, a modeless one stays open and reports through Apply and FormClosed. Apply
 * copies the form's texts into the component before calling OnExecute, so a handler finds both in
 * step. The search itself is the handler's task, with TextSearch and the ShowDlg questions as its
 * tools. FForm holds the one form that can be open at a time.
 */
#include "lib/jximports/controls/JXSearchReplaceDlg.h"

#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/JXGroupBox.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/help/HelpService.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int FormWidth = 380, ReplaceHeight = 247, SearchHeight = 226;
// The step is the button width plus a gap of 8.
constexpr int ButtonWidth = 85, ButtonStep = 93;
constexpr int ReplaceGroupHeight = 70, SearchGroupHeight = 60;
// The follow-up questions are placed before they are shown, at this size.
const QSize QuestionSize(360, 130);

// Built on first use, so it doesn't depend on the order of static initialisation. While it is
// empty, Execute uses ShowModal.
TJXSRDModalRunner& ModalRunner()
{
    static TJXSRDModalRunner Runner;
    return Runner;
}

// Only ASCII letters and digits, the German umlauts and ß belong to a word. An underscore or an é
// therefore ends a word in the whole-word search.
bool IsWordChar(QChar C)
{
    const char16_t U = C.unicode();
    return (U >= '0' && U <= '9') || (U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z') ||
           QStringView(u"ÄÖÜäöüß").contains(C);
}

QString Quoted(const QString& S)
{
    return QLatin1Char('"') + S + QLatin1Char('"');
}

}  // namespace

void SetSRDModalRunner(TJXSRDModalRunner Runner)
{
    ModalRunner() = std::move(Runner);
}

// --- the form ------------------------------------------------------------------

TfrmJXSRDEditor::TfrmJXSRDEditor(TJXSearchReplaceDlg* Owner, bool Sample)
    : TForm(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      Owner(Owner), Sample(Sample)
{
    // Starts in the taller replace format; SetUp at the end of the constructor gives the final
    // size.
    setFixedSize(FormWidth, ReplaceHeight);

    pnlSearchText = new QWidget(this);
    pnlSearchText->setGeometry(0, 0, FormWidth, 32);
    cbxSearchText = new QComboBox(pnlSearchText);
    cbxSearchText->setEditable(true);
    cbxSearchText->setGeometry(104, 6, 268, 22);
    lblSearchText = new QLabel(QStringLiteral("Suchen &nach:"), pnlSearchText);
    lblSearchText->setGeometry(8, 6, 92, 22);
    lblSearchText->setBuddy(cbxSearchText);

    pnlReplaceText = new QWidget(this);
    pnlReplaceText->setGeometry(0, 32, FormWidth, 28);
    cbxReplaceText = new QComboBox(pnlReplaceText);
    cbxReplaceText->setEditable(true);
    cbxReplaceText->setGeometry(104, 2, 268, 22);
    lblReplaceText = new QLabel(QStringLiteral("Ersetzen &durch:"), pnlReplaceText);
    lblReplaceText->setGeometry(8, 2, 92, 22);
    lblReplaceText->setBuddy(cbxReplaceText);

    pnlOptions = new QWidget(this);
    grpOptions = new TJXCheckGroup(pnlOptions);
    grpOptions->SetCaption(QStringLiteral("Optionen"));
    grpDirection = new TJXRadioGroup(pnlOptions);
    grpDirection->SetCaption(QStringLiteral("Richtung"));
    grpDirection->SetItems({QStringLiteral("&Vorwärts"), QStringLiteral("&Rückwärts")});
    grpRange = new TJXRadioGroup(pnlOptions);
    grpRange->SetCaption(QStringLiteral("Bereich"));
    grpRange->SetItems({QStringLiteral("&Gesamter Text"), QStringLiteral("&Markierter Text")});
    grpBegin = new TJXRadioGroup(pnlOptions);
    grpBegin->SetCaption(QStringLiteral("Beginn"));
    grpBegin->SetItems({QStringLiteral("&Textanfang"), QStringLiteral("&Cursorpostion")});

    // Three boxes fit a group of the replace format only when packed closely.
    for (TJXCustomObjectGroup* G : std::initializer_list<TJXCustomObjectGroup*>{grpOptions, grpDirection, grpRange, grpBegin}) {
        G->SetWordValue(TJXCustomObjectGroup::wvObjVertIndent, 2);
        G->SetWordValue(TJXCustomObjectGroup::wvObjVertSpacing, 0);
    }

    pnlButtons = new QWidget(this);
    btnOK = new QPushButton(QStringLiteral("&Ersetzen"), pnlButtons);
    btnOK->setDefault(true);
    btnReplaceAll = new QPushButton(QStringLiteral("&Alles ersetzen"), pnlButtons);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), pnlButtons);
    btnHelp = new QPushButton(QStringLiteral("&Hilfe"), pnlButtons);
    for (QPushButton* B : {btnOK, btnReplaceAll, btnCancel, btnHelp})
        B->setFixedWidth(ButtonWidth);

    connect(btnOK, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnOKClick(); }); });
    connect(btnReplaceAll, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnReplaceAllClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnCancelClick(); }); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnHelpClick(); }); });
    // Must come last, as it fills and places the widgets created above.
    SetUp();
}

// Lays the form out for the owner's format and options.
void TfrmJXSRDEditor::SetUp()
{
    const bool Search = Owner->DialogFormat() == dlgSearch;
    const TJXSRDOptions O = Owner->Options();
    // The click and close handlers go by this copy, so changing the component's options doesn't
    // turn an open modeless form into a modal one.
    Modal = O.Contains(opModalDialog);
    setWindowTitle(Owner->Title);
    HelpContext = Owner->HelpContext;

    cbxSearchText->clear();
    cbxSearchText->addItems(Owner->SearchTexts);
    // Set after the items, because filling an empty combo box selects its first entry and would
    // overwrite the text.
    cbxSearchText->setEditText(Owner->SearchText);
    cbxReplaceText->clear();
    cbxReplaceText->addItems(Owner->ReplaceTexts);
    cbxReplaceText->setEditText(Owner->ReplaceText);

    pnlReplaceText->setVisible(!Search);
    QStringList Checks{QStringLiteral("Groß-/&Kleinschreibung"), QStringLiteral("Nur ganze &Wörter")};
    // The third box exists only in the replace format, which is why its state is set under the
    // same condition further down.
    if (!Search)
        Checks << QStringLiteral("Mit &Bestätigung");
    grpOptions->SetItems(Checks);
    const int H = Search ? SearchGroupHeight : ReplaceGroupHeight;
    const int OptionsTop = Search ? 32 : 60;
    // Two rows of groups with 4 pixels between them. For a search the panel covers 32 to 160, for
    // a replace 60 to 208, each above the button panel.
    pnlOptions->setGeometry(0, OptionsTop, FormWidth, 2 * H + 8);
    grpOptions->setGeometry(8, 0, 180, H);
    grpDirection->setGeometry(196, 0, 176, H);
    grpRange->setGeometry(8, H + 4, 180, H);
    grpBegin->setGeometry(196, H + 4, 176, H);

    const int FormHeight = Search ? SearchHeight : ReplaceHeight;
    setFixedSize(FormWidth, FormHeight);
    pnlButtons->setGeometry(0, FormHeight - 35, FormWidth, 35);

    btnOK->setText(Search ? QStringLiteral("&Suchen") : QStringLiteral("&Ersetzen"));
    btnReplaceAll->setVisible(!Search && O.Contains(opShowReplaceAll));
    btnHelp->setVisible(O.Contains(opShowHelp));
    int Right = FormWidth - 8;
    // Placed from right to left, so hidden buttons leave no gap. With all four shown the left
    // edges are 287, 194, 101 and 8.
    for (QPushButton* B : {btnHelp, btnCancel, btnReplaceAll, btnOK}) {
        // isVisible would be false for every button while the form itself isn't shown; isHidden
        // tells only what was hidden on purpose.
        if (B->isHidden())
            continue;
        B->setGeometry(Right - ButtonWidth, 5, ButtonWidth, 25);
        Right -= ButtonStep;
    }

    grpOptions->SetState(0, O.Contains(ckMatchCase));
    grpOptions->SetState(1, O.Contains(ckWholeWords));
    if (!Search)
        grpOptions->SetState(2, O.Contains(ckMakeSure));
    grpDirection->SetItemIndex(O.Contains(chBackward) ? 1 : 0);
    grpRange->SetItemIndex(O.Contains(chMarkedText) ? 1 : 0);
    grpBegin->SetItemIndex(O.Contains(chCursorPos) ? 1 : 0);
    // An option that is set disables its group; CurrentOptions reads it back with the same
    // reversal.
    grpDirection->setEnabled(!O.Contains(noDisableDir));
    grpRange->setEnabled(!O.Contains(noDisableRange));
    grpBegin->setEnabled(!O.Contains(noDisableBegin));
}

void TfrmJXSRDEditor::FormShow()
{
    if (Owner->OnShow)
        AtControlEdge([this] { Owner->OnShow(Owner); });
}

// The reverse of SetUp: builds the options from the state of the widgets. Since it asks isHidden,
// the two button options also come out right after btnReplaceAllClick has hidden the form. In the
// search format opShowReplaceAll comes back unset, as its button is hidden there.
TJXSRDOptions TfrmJXSRDEditor::CurrentOptions() const
{
    TJXSRDOptions O;
    O.Set(ckMatchCase, grpOptions->GetState(0));
    O.Set(ckWholeWords, grpOptions->GetState(1));
    O.Set(ckMakeSure, grpOptions->GetState(2));
    O.Set(chBackward, grpDirection->ItemIndex() == 1);
    O.Set(chMarkedText, grpRange->ItemIndex() == 1);
    O.Set(chCursorPos, grpBegin->ItemIndex() == 1);
    O.Set(noDisableDir, !grpDirection->isEnabled());
    O.Set(noDisableRange, !grpRange->isEnabled());
    O.Set(noDisableBegin, !grpBegin->isEnabled());
    O.Set(opModalDialog, Modal);
    O.Set(opShowHelp, !btnHelp->isHidden());
    O.Set(opShowReplaceAll, !btnReplaceAll->isHidden());
    O.Set(opReplaceAll, ReplaceAllPressed);
    return O;
}

// Moves both texts to the top of their histories without leaving a second copy. The history "b",
// "a" with the text "a" becomes "a", "b". Empty texts aren't recorded, and entries differing only
// in case stay separate.
void TfrmJXSRDEditor::RememberTexts()
{
    // Copied beforehand, since removing or inserting items can change the edit line; it is set
    // again at the end.
    const QString S = cbxSearchText->currentText(), R = cbxReplaceText->currentText();
    for (auto [Box, Text] : {std::pair{cbxSearchText, S}, std::pair{cbxReplaceText, R}}) {
        if (Text.isEmpty())
            continue;
        const int At = Box->findText(Text);
        if (At >= 0)
            Box->removeItem(At);
        Box->insertItem(0, Text);
        Box->setEditText(Text);
    }
}

void TfrmJXSRDEditor::btnOKClick()
{
    // A sample form just ends with a result and leaves histories and owner alone.
    if (Sample)
        return void(SetModalResult(mrOk));
    RememberTexts();
    // A modal form only sets its result, and Execute calls Apply afterwards. A modeless one
    // applies at once and can stay open for the next search.
    if (Modal)
        SetModalResult(mrOk);
    else
        Owner->Apply(true, false);
}

void TfrmJXSRDEditor::btnReplaceAllClick()
{
    if (Sample)
        return void(SetModalResult(mrOk));
    RememberTexts();
    ReplaceAllPressed = true;
    if (Modal) {
        SetModalResult(mrAll);
        return;
    }
    // Hidden first, so the form doesn't cover the text while the handler replaces. It is closed
    // only afterwards, because Apply still reads its widgets.
    hide();
    Owner->Apply(false, true);
    CloseForm();
}

void TfrmJXSRDEditor::btnCancelClick()
{
    if (Modal || Sample)
        SetModalResult(mrCancel);
    else
        CloseForm();
}

void TfrmJXSRDEditor::btnHelpClick()
{
    if (!Sample)
        HelpService().ShowContext(Owner->HelpContext);
}

void TfrmJXSRDEditor::FormClose(TCloseAction& Action)
{
    // Modal and sample forms belong to whoever ran them, which for Execute means it deletes the
    // form itself.
    if (Modal || Sample)
        return;
    Action = caHide;
    // FormClosed reads the widgets one last time and clears the owner's pointer. The deletion is
    // deferred, as the form is still inside its own close handling.
    Owner->FormClosed();
    deleteLater();
}

// --- the component -----------------------------------------------------------------

TJXSearchReplaceDlg::TJXSearchReplaceDlg(QObject* Owner)
    : QObject(Owner)
{
}

TJXSearchReplaceDlg::~TJXSearchReplaceDlg()
{
    // The form has no Qt parent, so an open modeless one must go here; its buttons would otherwise
    // call an owner that no longer exists.
    delete FForm.data();
}

void TJXSearchReplaceDlg::SetFormat(TJXSRDFormat Value)
{
    if (Value == FFormat)
        return;
    // The title changes with the format only while it is still the default of the old format; a
    // title set by the program stays.
    const QString OldDefault = FFormat == dlgSearch ? QStringLiteral("Text suchen") : QStringLiteral("Text ersetzen");
    FFormat = Value;
    if (Title == OldDefault)
        Title = Value == dlgSearch ? QStringLiteral("Text suchen") : QStringLiteral("Text ersetzen");
}

void TJXSearchReplaceDlg::SetOptions(TJXSRDOptions Value)
{
    // Replace-all is only ever reported, never asked for.
    Value.Exclude(opReplaceAll);
    FOptions = Value;
}

bool TJXSearchReplaceDlg::Execute()
{
    // An open form is only brought to the front. It isn't set up again, so options changed
    // meanwhile don't show, and false tells that no new dialog was started.
    if (FForm) {
        FForm->raise();
        FForm->activateWindow();
        return false;
    }
    FForm = new TfrmJXSRDEditor(this);
    if (!FOptions.Contains(opModalDialog)) {
        FForm->show();
        // For a modeless form true means only that it was opened; its results arrive through
        // OnExecute.
        return true;
    }
    const int Result = ModalRunner() ? ModalRunner()(*FForm) : FForm->ShowModal();
    const bool Done = Result == mrOk || Result == mrAll;
    // A cancelled modal dialog leaves the texts and histories as they were.
    if (Done)
        Apply(false, Result == mrAll);
    // Not before Apply, which takes the texts and options from the form's widgets.
    delete FForm.data();
    return Done;
}

void TJXSearchReplaceDlg::TakeOver()
{
    if (!FForm)
        return;
    SearchText = FForm->cbxSearchText->currentText();
    ReplaceText = FForm->cbxReplaceText->currentText();
    SearchTexts.clear();
    for (int i = 0; i < FForm->cbxSearchText->count(); ++i)
        SearchTexts << FForm->cbxSearchText->itemText(i);
    ReplaceTexts.clear();
    for (int i = 0; i < FForm->cbxReplaceText->count(); ++i)
        ReplaceTexts << FForm->cbxReplaceText->itemText(i);
}

void TJXSearchReplaceDlg::Apply(bool ByModelessOK, bool ReplaceAll)
{
    TakeOver();
    // True only for OK in a modeless form. If the handler clears it the form closes; without a
    // handler it stays open.
    bool Continue = ByModelessOK;
    TJXSRDOptions Current = FForm->CurrentOptions();
    Current.Set(opReplaceAll, ReplaceAll);
    // A search passes an empty replacement, while ReplaceText itself keeps its value.
    if (OnExecute)
        OnExecute(this, SearchText, FFormat == dlgSearch ? QString() : ReplaceText, Current, Continue);
    // The form is tested again because the handler may have closed it, in which case FormClosed
    // has cleared FForm.
    if (ByModelessOK && !Continue && FForm)
        FForm->CloseForm();
}

void TJXSearchReplaceDlg::FormClosed()
{
    if (OnClose)
        AtControlEdge([this] { OnClose(this); });
    // Unlike a cancelled modal dialog, a modeless one hands over its texts on closing even after
    // Cancel, so the next form starts with them. Clearing the pointer lets Execute build that
    // form.
    TakeOver();
    FForm = nullptr;
}

int TJXSearchReplaceDlg::ShowDlgNotFound(int Help, bool Beep)
{
    if (Beep)
        MessageBeep(TBeepKind::Information);
    const int R = MessageDlg(QStringLiteral("Suchtext ") + Quoted(SearchText) + QStringLiteral(" nicht gefunden!"),
                             mtInformation, mbOK | (Help > 0 ? TMsgDlgButtons(mbHelp) : 0u), Help);
    // Whatever ends the box other than OK counts as mrCancel, so callers meet just two results.
    // ShowDlgAskBegin does the same with mrYes and mrNo.
    return R == mrOk ? mrOk : mrCancel;
}

int TJXSearchReplaceDlg::ShowDlgAskBegin(int Help, bool Beep)
{
    if (Beep)
        MessageBeep(TBeepKind::Question);
    const int R = MessageDlg(QStringLiteral("Suchtext ") + Quoted(SearchText) + QStringLiteral(" nicht gefunden!") +
                                 QLatin1Char('\r') + QStringLiteral("Soll die Suche am Anfang wiederholt werden?"),
                             mtConfirmation, mbYes | mbNo | (Help > 0 ? TMsgDlgButtons(mbHelp) : 0u), Help);
    return R == mrYes ? mrYes : mrNo;
}

int TJXSearchReplaceDlg::ShowDlgMakeSure(int Help, bool Beep, const QRect& Rect, bool AllowAll)
{
    if (Beep)
        MessageBeep(TBeepKind::Question);
    const QString Text = QStringLiteral("Soll dieses Vorkommen von ") + Quoted(SearchText) + QLatin1Char('\r') +
                         QStringLiteral("durch ") + Quoted(ReplaceText) + QStringLiteral(" ersetzt werden?");
    const TMsgDlgButtons Buttons = mbYesNoCancel | (AllowAll ? TMsgDlgButtons(mbAll) : 0u) | (Help > 0 ? TMsgDlgButtons(mbHelp) : 0u);
    int R;
    // Without a rectangle MessageDlg chooses the place; with one the question keeps clear of it,
    // so the occurrence in question stays readable.
    if (Rect.isNull()) {
        R = MessageDlg(Text, mtConfirmation, Buttons, Help);
    } else {
        const QPoint At = StayAwayPos(Rect, QuestionSize);
        R = MessageDlgPos(Text, mtConfirmation, Buttons, Help, At.x(), At.y());
    }
    // Yes, No and All pass through, anything else becomes mrCancel, so closing the question stops
    // rather than replaces.
    return R == mrYes || R == mrNo || R == mrAll ? R : mrCancel;
}

QPoint TJXSearchReplaceDlg::StayAwayPos(const QRect& Rect, const QSize& Size)
{
    const int Bottom = Rect.top() + Rect.height();
    int Top;
    // Above the rectangle with a gap of 20 if that fits on the screen, else below. For a height of
    // 130, a top of 300 gives 150. A top of 100 would give -50, so with a rectangle 20 high the
    // result is 100 + 20 + 20 = 140.
    if (Rect.top() - Size.height() - 20 < 1)
        Top = Rect.height() > 0 ? Bottom + 20 : Rect.top() + 40;
    else
        Top = Rect.top() - Size.height() - 20;
    const QScreen* Screen = QGuiApplication::primaryScreen();
    const int ScreenRight = Screen ? Screen->geometry().right() : 1024;
    // Centred on the rectangle: left 500 and width 100 with a window of 360 gives 500 - 130 = 370.
    // If that crosses the left or right screen edge, 10 is used.
    int Left = Rect.left() + (Rect.width() - Size.width()) / 2;
    if (Left < 1 || Left + Size.width() > ScreenRight)
        Left = 10;
    return {Left, Top};
}

void TJXSearchReplaceDlg::StayAway(const QRect& Rect)
{
    if (Rect.isNull() || !FForm)
        return;
    // Uses the size including title bar and borders, since move places the window's frame.
    FForm->move(StayAwayPos(Rect, FForm->frameGeometry().size()));
}

// Returns the index of the first match in search direction, or -1. Count is the length of the
// stretch to search, running forward from Start or backward to end at Start. A negative Start
// means the beginning of the text, or its end when searching backward; a negative Count means all
// that remains in that direction.
int TJXSearchReplaceDlg::TextSearch(const QString& Text, const QString& SearchText, TJXSRDOptions Options,
                                    int Count, int Start)
{
    const int L = int(Text.size()), SL = int(SearchText.size());
    const bool Backward = Options.Contains(chBackward);
    if (Start < 0)
        Start = Backward ? L : 0;
    if (Count < 0)
        Count = Backward ? Start : L - Start;
    if (L == 0 || SL == 0 || Count > L || SL > Count)
        return -1;
    const Qt::CaseSensitivity Case = Options.Contains(ckMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int Step = Backward ? -1 : 1;
    // Searching backward, the first candidate ends at Start. For "abc" in "abcabc" Start becomes
    // 6, so Pos begins at 3 and matches there.
    int Pos = Backward ? Start - SL : Start;
    // A stretch of 6 characters offers 6 - 3 + 1 = 4 places for a text of 3. Pos moves in the loop
    // header, so the continue statements below advance it too.
    for (int i = 0; i < Count - SL + 1; ++i, Pos += Step) {
        // Start and Count from the caller can reach beyond the text; the search ends before Text
        // is read outside its bounds.
        if (Pos < 0 || Pos + SL > L)
            break;
        if (Options.Contains(ckWholeWords)) {
            // The ends of the text count as word limits. Searching "an" in "Band an", position 1
            // is refused because of the "B" before it, and position 5 is found. The neighbours are
            // checked even where they lie outside the searched stretch.
            if (Pos > 0 && IsWordChar(Text[Pos - 1]))
                continue;
            if (Pos + SL < L && IsWordChar(Text[Pos + SL]))
                continue;
        }
        if (QStringView(Text).mid(Pos, SL).compare(SearchText, Case) == 0)
            return Pos;
    }
    return -1;
}
