/*
 * Runs message requests and keeps the program title used by them. RunMsgRequest() counts a box,
 * lets an installed responder answer it or shows a TMsgBox, and then writes the outcome to the
 * transcript. TMsgBox lays out its whole window in the constructor; Run() then enters the modal
 * loop, where keys, button clicks and the timer lead to CloseWith(). The box reads the request by
 * reference as long as it lives, and the entered text is written back to the same request
 * afterwards. The title and the host-name switch are read while a box is built, so a later change
 * does not affect an open box.
 */
#include "lib/jximports/system/MsgBox.h"

#include "lib/jximports/system/MsgCount.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace {

bool& TitlesWithHostName()
{
    static bool On = false;
    return On;
}

// Glyph is a number for MsgGlyph(). Caption is UTF-8, and its & marks the shortcut letter.
struct StandardButton {
    int Value;
    const char* Caption;
    int Glyph;
};

const StandardButton StandardButtons[] = {
    {msgHilfe, "&Hilfe", 13},          {msgAbbruch, "&Abbruch", 11},
    {msgEnde, "&Ende", 10},            {msgBeenden, "&Beenden", 10},
    {msgAbbrechen, "&Abbrechen", 11},  {msgSchliessen, "&Schliessen", 10},
    {msgIgnorieren, "&Ignorieren", 9}, {msgWiederholen, "&Wiederholen", 8},
    {msgWeiter, "&Weiter", 7},         {msgZurueck, "&Zurück", 6},
    {msgOk, "&Ok", 0},                 {msgKeine, "&Keine", 5},
    {msgNeinFuerAlle, "Nein für Alle", 4}, {msgNein, "&Nein", 3},
    {msgAlle, "&Alle", 2},             {msgJaFuerAlle, "Ja für Alle", 1},
    {msgJa, "&Ja", 0},
};

const StandardButton* FindStandard(int Value)
{
    for (const StandardButton& B : StandardButtons)
        if (B.Value == Value)
            return &B;
    return nullptr;
}

// The modal result of a box closed by a button or key is that value + 10000;
// 64 bits keep any int value in range.
constexpr qint64 ButtonOffset = 10000;
// Lies above the limit of 9000 in Run(), so a box that times out returns 9785 - 10000 = -215, just
// as if a button with that value had been pressed.
constexpr qint64 TimeOutResult = 9785;

// The pitch is the button width plus a gap of 8.
constexpr int ButtonWidth = 96, ButtonHeight = 25, ButtonPitch = 104;
constexpr int LabelHeight = 26, MaxGrowWidth = 625;

// CR, CR LF and LF break lines, and so does a bar unless another bar follows it.
QString MsgLines(const QString& Text)
{
    QString Lines;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar C = Text[i];
        const QChar Next = i + 1 < Text.size() ? Text[i + 1] : QChar();
        if (C == QLatin1Char('\r')) {
            Lines += QLatin1Char('\n');
            if (Next == QLatin1Char('\n'))
                ++i;
        } else if (C == QLatin1Char('|')) {
            // Of two bars the first stays and the second breaks the line: "a||b" becomes "a|", a
            // line break and "b". A bar at the very end also breaks, because Next is then a null
            // character.
            Lines += Next == QLatin1Char('|') ? C : QLatin1Char('\n');
        } else {
            Lines += C;
        }
    }
    return Lines;
}

QPixmap IconPixmap(const TMsgPicture& Icon, const QStyle* Style)
{
    if (const QImage* Image = std::get_if<QImage>(&Icon))
        return QPixmap::fromImage(*Image);
    QStyle::StandardPixmap Standard;
    switch (std::get<int>(Icon)) {
    case msgIconStop: Standard = QStyle::SP_MessageBoxCritical; break;
    case msgIconWarnung: Standard = QStyle::SP_MessageBoxWarning; break;
    case msgIconInfo: Standard = QStyle::SP_MessageBoxInformation; break;
    case msgIconFrage: Standard = QStyle::SP_MessageBoxQuestion; break;
    case msgIconLogo:
        if (!QApplication::windowIcon().isNull())
            return QApplication::windowIcon().pixmap(32, 32);
        Standard = QStyle::SP_DesktopIcon;
        break;
    // The null pixmap tells Build() to leave out the icon and start the text at the left margin.
    default: return {};
    }
    return Style->standardIcon(Standard).pixmap(32, 32);
}

QImage GlyphImage(const TMsgPicture& Glyph, const TMsgButton& Button)
{
    if (const QImage* Image = std::get_if<QImage>(&Glyph))
        return *Image;
    int Code = std::get<int>(Glyph);
    // A button with a caption of its own holds a QString instead of a value, so it has no glyph to
    // look up.
    if (Code == msgOwnGlyph) {
        const int* Value = std::get_if<int>(&Button);
        Code = Value ? *Value : msgNoPicture;
    }
    const StandardButton* Standard = FindStandard(Code);
    return Standard ? MsgGlyph(Standard->Glyph) : QImage();
}

// Turns a requested coordinate into the left or top edge of the box. A negative one gives the
// right or bottom edge: -500 with size 200 starts at 500 - 200 = 300. A positive one is pulled
// back if the box would pass the screen's end: 1800 with size 400 on a screen ending at 1920
// starts at 1520.
int Place(int Given, int Size, int ScreenStart, int ScreenEnd)
{
    // Has to be tested first, since msgCentred is a marker and not a position.
    if (Given == msgCentred)
        return ScreenStart + (ScreenEnd - ScreenStart - Size) / 2;
    // Widened before the sign changes, because negating the smallest int would overflow.
    qint64 Start = Given < 0 ? -qint64(Given) - Size : qint64(Given);
    if (Given >= 0 && Start + Size > ScreenEnd)
        Start = ScreenEnd - Size;
    return int(std::clamp<qint64>(Start, 0, INT_MAX));
}

// The echo character of a password field is a hint of the style, so the field
// gets a style that answers with the caller's character.
class TPasswordCharStyle : public QProxyStyle {
public:
    explicit TPasswordCharStyle(QChar PasswordChar) : PasswordChar(PasswordChar) {}

    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                  QStyleHintReturn* ReturnData) const override
    {
        if (Hint == SH_LineEdit_PasswordCharacter)
            return PasswordChar.unicode();
        return QProxyStyle::styleHint(Hint, Option, Widget, ReturnData);
    }

private:
    QChar PasswordChar;
};

// The window a box belongs to: the modal window on top, else the active one.
// Without an owner the window manager lets a click on the program's window
// raise that window over the box, which it then waits for unseen.
QWidget* BoxOwner()
{
    if (QWidget* Modal = QApplication::activeModalWidget())
        return Modal;
    return QApplication::activeWindow();
}

// The box keeps only a reference to the request, so the request must outlive it. Run() is called
// once, and InputText() is read after that, before the box is deleted.
class TMsgBox : public QDialog {
public:
    TMsgBox(const MsgRequest& R, QWidget* Owner) : QDialog(Owner), Request(R)
    {
        // An empty title would show the lower-case file name the program was started under.
        setWindowTitle(R.Caption.isEmpty() ? ApplicationTitle() : R.Caption);
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        // Comes after the title is set, because Build() measures windowTitle() to find the width.
        Build();
    }

    // Runs the modal loop; the routine's result by the modal-result rule. The
    // owner may go while the box waits (and takes the box with it): then the
    // box counts as closed by its close box.
    int Run()
    {
        // Copied to a local because the members can no longer be read if the box is destroyed
        // during exec().
        const int CancelValue = Request.CancelButton;
        QPointer<TMsgBox> Self(this);
        // Installed on the application so that Enter and Escape are seen before the focused field
        // or button handles them.
        qApp->installEventFilter(this);
        // With the box as context object the timer does not fire once the box has been destroyed.
        if (Request.Kind == MsgRequest::TKind::Timed)
            QTimer::singleShot(Request.IntervalMs, this, [this] { CloseWith(TimeOutResult); });
        exec();
        if (!Self)
            return CancelValue;
        qApp->removeEventFilter(this);
        // ModalResult is still 0 when the title bar closed the box, which gives the cancel value.
        // A button value of -205 is stored as 9795 and comes back as -205. Button values must be
        // above -1000 to pass this test.
        return ModalResult > 9000 ? int(ModalResult - ButtonOffset) : CancelValue;
    }

    QString InputText() const { return Edit ? Edit->text() : Request.Input; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // The filter sees the key presses of the whole application; those for other windows, and
        // those sent to objects that are not widgets, pass through untouched.
        if (Event->type() != QEvent::KeyPress || !IsMine(Watched))
            return false;
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
            return EnterPressed();
        if (Key == Qt::Key_Escape)
            return EscapePressed();
        return false;
    }

private:
    bool IsMine(QObject* Watched) const
    {
        auto* W = qobject_cast<QWidget*>(Watched);
        return W && (W == this || isAncestorOf(W));
    }

    // Returns true when the key is used up and false when Qt shall handle it, which then presses
    // the focused or default button.
    bool EnterPressed()
    {
        // Without a default button Enter is swallowed, so that it cannot press whichever button
        // happens to have the focus.
        if (Request.DefaultButton == msgKeinButton)
            return true;
        if (HasDefault || !Edit)
            return false;
        // Reached only in an input box whose default value belongs to none of its buttons: Enter
        // in the field still answers with that value.
        CloseWith(Request.DefaultButton + ButtonOffset);
        return true;
    }

    // A real cancel button is clicked rather than bypassed, so Escape takes the same path through
    // ButtonClicked() as the mouse. The key is used up in each case, which keeps QDialog from
    // rejecting the box itself.
    bool EscapePressed()
    {
        if (Request.CancelButton == msgKeinButton)
            CloseWith(msgKeinButton + ButtonOffset);
        else if (CancelButton)
            CancelButton->click();
        else
            CloseWith(Request.CancelButton + ButtonOffset);
        return true;
    }

    void CloseWith(qint64 Result)
    {
        // Run() ignores the code given to done() and reads only this value.
        ModalResult = Result;
        done(QDialog::Accepted);
    }

    // The order of the steps matters: the text may widen and heighten the box, the shrinking needs
    // the measured text height, the field takes the place of the buttons and pushes them down, and
    // the buttons are centred in the final width. Size and position come last.
    void Build()
    {
        // Buttons after the eighth are not shown.
        const int Count = int(std::min<qsizetype>(Request.Buttons.size(), 8));
        // Three buttons give 8 + 104 * 3 = 320 pixels, which is a margin of 8 on both sides and
        // between the buttons.
        ClientWidth = Count > 0 ? 8 + ButtonPitch * Count : 64;
        ClientHeight = Count > 0 ? 86 : 48;
        ButtonTop = 52;
        // An input box names in its title what is asked for ("Neuen Jumbo
        // benennen"): cut to "Neuen J...nennen" it no longer says it.
        if (Request.HasInput())
            ClientWidth = std::max(ClientWidth, MsgTitleWidth(windowTitle()));
        if (TitlesWithHostName())
            ClientWidth = std::max(ClientWidth, MsgTitleWidth(MsgTitleAsShown(windowTitle())));
        const QPixmap Icon = IconPixmap(Request.Icon, style());
        // 48 is the icon's left margin of 8, its width of 32 and a gap of 8.
        const int TextLeft = Icon.isNull() ? 8 : 48;
        if (!Icon.isNull())
            AddIcon(Icon);
        if (!Request.Text.isEmpty())
            AddText(TextLeft);
        if (Icon.isNull())
            ShrinkWithoutIcon();
        if (Request.HasInput())
            AddInput();
        AddButtons(Count);
        setFixedSize(ClientWidth, ClientHeight);
        const QRect Screen = QGuiApplication::primaryScreen()->geometry();
        move(Place(Request.X, ClientWidth, Screen.left(), Screen.left() + Screen.width()),
             Place(Request.Y, ClientHeight, Screen.top(), Screen.top() + Screen.height()));
    }

    void AddIcon(const QPixmap& Icon)
    {
        auto* Image = new QLabel(this);
        Image->setObjectName(QStringLiteral("imgIcon"));
        Image->setPixmap(Icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        Image->setGeometry(8, 8, 32, 32);
    }

    // The box widens in steps of 8 up to about 625 pixels until the text fits;
    // then it grows downwards until every line shows, so that long texts are
    // never cut off.
    void AddText(int TextLeft)
    {
        Label = new QLabel(this);
        Label->setObjectName(QStringLiteral("lblText"));
        // Keeps text that looks like markup from being interpreted as rich text.
        Label->setTextFormat(Qt::PlainText);
        Label->setWordWrap(true);
        Label->setText(MsgLines(Request.Text));
        // Word wrap does not break inside a word, so the label's height alone would not reveal a
        // word that is too wide.
        const int Widest = WidestWord();
        auto LabelWidth = [&] { return ClientWidth - TextLeft - 8; };
        // The limit is tested before each step, so a box starting at 320 can end at 632. One that
        // is already wider than the limit, such as 736 for seven buttons, does not grow.
        while ((Label->heightForWidth(LabelWidth()) > LabelHeight || Widest > LabelWidth())
               && ClientWidth < MaxGrowWidth)
            ClientWidth += 8;
        TextHeight = Label->heightForWidth(LabelWidth());
        // A text 65 pixels high adds 65 - 26 = 39 to the height and moves the buttons down by the
        // same amount.
        const int Extra = std::max(0, TextHeight - LabelHeight);
        ClientHeight += Extra;
        ButtonTop += Extra;
        Label->setGeometry(TextLeft, 10, LabelWidth(), std::max(TextHeight, LabelHeight));
    }

    int WidestWord() const
    {
        const QFontMetrics Metrics(Label->font());
        int Widest = 0;
        // The text has been through MsgLines() already, so its line breaks separate words just as
        // spaces do.
        for (const QString& Word : Label->text().split(QRegularExpression(QStringLiteral("\\s+"))))
            Widest = std::max(Widest, Metrics.horizontalAdvance(Word));
        return Widest;
    }

    void ShrinkWithoutIcon()
    {
        // Without text the buttons move up to the top margin: the height goes from 86 to 42, which
        // is 8 above, 25 for the button and 9 below.
        if (!Label) {
            ButtonTop = 8;
            ClientHeight -= 44;
            return;
        }
        // A text that fills the label's 26 pixels needs the room, so only a lower one lets the box
        // shrink by 13.
        if (TextHeight >= LabelHeight)
            return;
        ClientHeight -= 13;
        ButtonTop -= 13;
        // The label of an input box keeps its place and its left alignment above the field.
        if (Request.HasInput())
            return;
        Label->setGeometry(8, 11, ClientWidth - 16, TextHeight);
        Label->setAlignment(Request.LeftAligned ? Qt::AlignLeft | Qt::AlignTop
                                                : Qt::AlignHCenter | Qt::AlignTop);
    }

    void AddInput()
    {
        Edit = new QLineEdit(this);
        Edit->setObjectName(QStringLiteral("edInput"));
        // The field sits where the buttons would have been; they move down by 35, its height of 19
        // and a gap of 16.
        Edit->setGeometry(8, ButtonTop, ClientWidth - 16, 19);
        if (Request.MaxLength > 0)
            Edit->setMaxLength(Request.MaxLength);
        if (!Request.PasswordChar.isNull()) {
            // Made after the field and owned by the box, so the field goes first.
            auto* Style = new TPasswordCharStyle(Request.PasswordChar);
            Style->setParent(this);
            Edit->setStyle(Style);
            Edit->setEchoMode(QLineEdit::Password);
        }
        // Connected before the starting text is set, so that this text is converted too.
        if (Request.CharCase != TMsgCharCase::Normal)
            connect(Edit, &QLineEdit::textChanged, this, [this] { ApplyCharCase(); });
        Edit->setText(Request.Input);
        ClientHeight += 35;
        ButtonTop += 35;
    }

    void ApplyCharCase()
    {
        const QString Text = Request.CharCase == TMsgCharCase::Upper ? Edit->text().toUpper()
                                                                      : Edit->text().toLower();
        // setText() emits textChanged and so calls this method again; the comparison ends that
        // recursion once the text is converted. It also moves the cursor to the end, hence the
        // saved position.
        if (Text != Edit->text()) {
            const int Cursor = Edit->cursorPosition();
            Edit->setText(Text);
            Edit->setCursorPosition(Cursor);
        }
    }

    void AddButtons(int Count)
    {
        const QList<int> Values = Request.ButtonValues();
        // The row is 104 * Count - 8 wide, as no gap follows the last button. With three buttons
        // in 320 pixels it starts at (320 - 312 + 8) / 2 = 8.
        const int Left = (ClientWidth - ButtonPitch * Count + 8) / 2;
        for (int i = 0; i < Count; ++i) {
            QPushButton* B = AddButton(i, Values[i]);
            B->setGeometry(Left + ButtonPitch * i, ButtonTop, ButtonWidth, ButtonHeight);
        }
        // Last, so that typing goes into the field from the start.
        if (Edit)
            Edit->setFocus();
    }

    QPushButton* AddButton(int Index, int Value)
    {
        const TMsgButton& Button = Request.Buttons[Index];
        const QString* Text = std::get_if<QString>(&Button);
        auto* B = new QPushButton(Text ? *Text : MsgButtonCaption(Value), this);
        B->setObjectName(QStringLiteral("btn%1").arg(Index));
        // A glyph list shorter than the buttons counts as the buttons' own glyphs.
        const TMsgPicture Glyph = Index < Request.Glyphs.size() ? Request.Glyphs[Index]
                                                                : TMsgPicture(msgOwnGlyph);
        const QImage Image = GlyphImage(Glyph, Button);
        if (!Image.isNull()) {
            B->setIcon(QIcon(QPixmap::fromImage(Image)));
            B->setIconSize(Image.size());
        }
        // If several buttons share the default value, the first one wins. In an input box it
        // becomes the dialog's default, which Enter presses while the focus stays in the field;
        // elsewhere it simply gets the focus.
        if (Value == Request.DefaultButton && !HasDefault) {
            HasDefault = true;
            if (Request.HasInput())
                B->setDefault(true);
            else
                B->setFocus();
        }
        if (Value == Request.CancelButton && !CancelButton)
            CancelButton = B;
        connect(B, &QPushButton::clicked, this, [this, Value] { ButtonClicked(Value); });
        return B;
    }

    void ButtonClicked(int Value)
    {
        // Help with a context leaves the box open. Without one the button closes the box and
        // msgHilfe is the answer.
        if (Value == msgHilfe && Request.HelpContext > 0)
            CallMsgHelpHandler(Request.HelpContext);
        else
            CloseWith(Value + ButtonOffset);
    }

    const MsgRequest& Request;
    QLabel* Label = nullptr;
    QLineEdit* Edit = nullptr;
    QPushButton* CancelButton = nullptr;
    bool HasDefault = false;
    int ClientWidth = 0, ClientHeight = 0, ButtonTop = 0, TextHeight = 0;
    // Stays 0 until CloseWith() runs; otherwise a button value plus ButtonOffset, or
    // TimeOutResult.
    qint64 ModalResult = 0;
};

const char* BeepName(TBeepKind Kind)
{
    switch (Kind) {
    case TBeepKind::Warning: return "warning";
    case TBeepKind::Question: return "question";
    case TBeepKind::Information: return "information";
    case TBeepKind::Error: return "error";
    case TBeepKind::Plain: break;
    }
    return "plain";
}

// "=" and the text for an input box left by its default button; a password
// never reaches the transcript.
QString TranscriptAnswer(const MsgRequest& Request, int Button)
{
    // Any button other than the cancel button counts as giving the text, not just the default one.
    if (!Request.HasInput() || Button == Request.CancelButton)
        return MsgAnswerName(Button);
    if (!Request.PasswordChar.isNull())
        return QStringLiteral("=***");
    return QLatin1Char('=') + Request.Input;
}

void Transcribe(const MsgRequest& Request, int Button, bool Unexpected)
{
    if (Request.Kind == MsgRequest::TKind::Beep)
        MsgTranscriptLine(QStringLiteral("BEEP: ") + QLatin1String(BeepName(Request.Beep)));
    else if (Unexpected)
        MsgTranscriptLine(QStringLiteral("UNEXPECTED: ") + Request.Text);
    else
        MsgTranscriptLine(QStringLiteral("MSG: ") + Request.Text + QStringLiteral(" => ")
                          + TranscriptAnswer(Request, Button));
}

int ShowMsgBox(MsgRequest& Request)
{
    if (Request.Kind == MsgRequest::TKind::Beep) {
        QApplication::beep();
        return 0;
    }
    // Lives on the heap because its owner may delete it during Run(); the QPointer then turns
    // null, Request.Input keeps its old text and nothing is deleted twice.
    QPointer<TMsgBox> Box = new TMsgBox(Request, BoxOwner());
    const int Result = Box->Run();
    if (Box) {
        Request.Input = Box->InputText();
        delete Box.data();
    }
    return Result;
}

}  // namespace

namespace {
int BoxesShown = 0;
}  // namespace

int MessageBoxesShown()
{
    return BoxesShown;
}

int RunMsgRequest(MsgRequest& Request)
{
    // Counted before the answer is known, and also when a responder answers in place of a real
    // box.
    if (Request.Kind != MsgRequest::TKind::Beep)
        ++BoxesShown;
    int Result = 0;
    bool Unexpected = false;
    if (MsgResponder* Responder = GetMsgResponder()) {
        const MsgAnswer Answer = Responder->Answer(Request);
        if (Request.HasInput())
            Request.Input = Answer.Input;
        Result = Answer.Button;
        Unexpected = Answer.Unexpected;
    } else {
        Result = ShowMsgBox(Request);
    }
    // Has to follow the answer, since the line includes the button or the entered text.
    Transcribe(Request, Result, Unexpected);
    return Result;
}

namespace {
QString& ProgramTitle()
{
    static QString Title;
    return Title;
}
}  // namespace

QString MsgTitleAsShown(const QString& Title)
{
    const QString Name = QGuiApplication::applicationDisplayName();
    // A title "Fehler" under the display name "Editor" becomes "Fehler — Editor", while "Editor:
    // Fehler" stays as it is.
    if (Name.isEmpty() || Title.contains(Name))
        return Title;
    return Title + QStringLiteral(" \u2014 ") + Name;
}

void SetMsgTitlesWithHostName(bool On)
{
    TitlesWithHostName() = On;
}

QString ApplicationTitle()
{
    // Setting an empty title brings back the toolkit's name.
    return ProgramTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : ProgramTitle();
}

void SetApplicationTitle(const QString& Title)
{
    ProgramTitle() = Title;
}

int MsgTitleWidth(const QString& Title)
{
    QFont Font = QApplication::font();
    Font.setBold(true);
    return QFontMetrics(Font).horizontalAdvance(Title) + MsgTitleBarExtra;
}

QString MsgButtonCaption(int Value)
{
    const StandardButton* Standard = FindStandard(Value);
    return Standard ? QString::fromUtf8(Standard->Caption) : QString();
}
