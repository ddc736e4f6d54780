/*
 * Implements a line edit with a small button inside its right end, and two edits built on it: one
 * for file and folder paths, one bound to a database field. Mouse clicks on the button and certain
 * keys meet in ButtonClick, which runs DoButtonClick, where the path edit opens its dialog, and
 * then shows the drop-down menu. The text's room is derived from the button's width and
 * visibility, so changes to these end in SetEditRect. Both derived edits check or store their
 * content on losing focus and take the focus back if that throws; their FFocused flag also decides
 * which form of the text is shown.
 */
#include "lib/jximports/controls/JXButtonEdit.h"

#include "lib/jximports/controls/DataAware.h"
#include "lib/jximports/controls/EditMenu.h"

#include "lib/jximports/controls/CommandGate.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/DBEditSupport.h"
#include "lib/jximports/controls/EditButtons.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Exception.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

// The value indexes the table unchecked, so the names must stay in the order of the enumeration.
// SetBitmap builds picture names from them.
QString ButtonBitmapName(TJXBEBitmap Bitmap)
{
    static const char* const Names[] = {"Left", "Up", "Right", "Down", "Dots"};
    return QString::fromLatin1(Names[Bitmap]);
}

// ---------------------------------------------------------------------------
// The button

TJXBEButton::TJXBEButton(TJXCustomButtonEdit* Owner) : QWidget(Owner), FOwner(Owner)
{
    // Qt no longer clears the background first, so paintEvent has to cover the whole button.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Otherwise the button would inherit the text cursor of the edit it sits in.
    setCursor(Qt::ArrowCursor);
    resize(style()->pixelMetric(QStyle::PM_ScrollBarExtent), Owner->height());
    FNormal = EditButtonPicture(QStringLiteral("TJXBEDOWN"));
    FDisabled = EditButtonPicture(QStringLiteral("TJXBEDOWNDIS"));
}

void TJXBEButton::SetBitmap(TJXBEBitmap Value)
{
    if (Value == FBitmap)
        return;
    FBitmap = Value;
    // The name "Up", for instance, loads "TJXBEUp" for the usable look and "TJXBEUpDis" for the
    // greyed one.
    FNormal = EditButtonPicture(QStringLiteral("TJXBE") + ButtonBitmapName(Value));
    FDisabled = EditButtonPicture(QStringLiteral("TJXBE") + ButtonBitmapName(Value) + QStringLiteral("Dis"));
    update();
}

void TJXBEButton::SetButtonEnabled(bool Value)
{
    FEnabled = Value;
    update();
}

void TJXBEButton::SetLook(bool ThreeD, bool Single)
{
    FThreeD = ThreeD;
    FSingle = Single;
    update();
}

void TJXBEButton::paintEvent(QPaintEvent*)
{
    // The owner may replace the pictures before each paint. They are passed as the members
    // themselves, so a replacement stays in place for later paints until SetBitmap loads others.
    FOwner->DoOnGetButtonBitmap(FNormal, FDisabled);
    QPainter P(this);
    PaintEditButton(P, rect(), palette(), FThreeD, FSingle, FPressed, FEnabled ? FNormal : FDisabled,
                    QSize(12, 12));
}

void TJXBEButton::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton || !FEnabled)
        return;
    FPressed = true;
    update();
}

// While the left button is held, FPressed follows whether the mouse is inside, and a repaint comes
// only on crossing the edge. Leaving takes the click back and returning arms it again.
void TJXBEButton::mouseMoveEvent(QMouseEvent* Event)
{
    if (!(Event->buttons() & Qt::LeftButton) || !FEnabled)
        return;
    const bool Inside = rect().contains(Event->position().toPoint());
    if (Inside != FPressed) {
        FPressed = Inside;
        update();
    }
}

void TJXBEButton::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton || !FEnabled)
        return;
    // Read before FPressed is cleared. The handler runs last, when the button already counts as
    // released.
    const bool Click = FPressed && rect().contains(Event->position().toPoint());
    FPressed = false;
    update();
    if (Click && OnClick)
        OnClick(this);
}

// ---------------------------------------------------------------------------
// The edit

TJXCustomButtonEdit::TJXCustomButtonEdit(QWidget* Parent) : QLineEdit(Parent)
{
    // As a child widget the button is deleted by Qt together with the edit.
    FButton = new TJXBEButton(this);
    FButton->OnClick = [this](QObject*) { ButtonClick(); };
    RouteInsertedText(*this, [this](const QString& Text) { InsertPasted(Text); });
    AlignControls();
    SetEditRect();
}

// Two pixels a side are the frame's; without a frame the client area is the whole widget.
QRect TJXCustomButtonEdit::ClientRect() const
{
    return hasFrame() ? rect().adjusted(2, 2, -2, -2) : rect();
}

// Computes the text's room in client coordinates, with the origin at the client's corner. A framed
// edit of 100 by 21 has a client of 96 by 17, so R.right() is 95; a button 16 wide moves it to 79,
// and without FCorrectLeft the left edge is 1. The right margin becomes 96 - 1 - 79 = 16, just the
// button's width.
void TJXCustomButtonEdit::SetEditRect()
{
    const QRect Client = ClientRect();
    QRect R(0, 0, Client.width(), Client.height());
    if (!hasFrame())
        R.setLeft(2);
    if (FButtonVisible)
        R.setRight(R.right() - FButton->width());
    if (!FCorrectLeft)
        R.setLeft(R.left() + 1);
    if (FCorrectTop)
        R.setTop(1);
    DoSetEditRect(R);
    FEditRect = R;
    // The line edit keeps its text inside its own contents rectangle; the
    // margins narrow that to R.
    setTextMargins(R.left(), R.top(), Client.width() - 1 - R.right(), 0);
}

// Puts the button at the client's right end. QRect::right() is the last pixel inside, hence the +
// 1: a client from 2 to 97 and a button 16 wide give x = 82. In a framed edit without Ctl3D the
// button also keeps one pixel away from the top, right and bottom.
void TJXCustomButtonEdit::AlignControls()
{
    QRect R = ClientRect();
    if (hasFrame() && !FCtl3D)
        R.adjust(0, 1, -1, -1);
    FButton->SetLook(FCtl3D, hasFrame());
    FButton->setGeometry(R.right() + 1 - FButton->width(), R.top(), FButton->width(), R.height());
}

void TJXCustomButtonEdit::SetButtonEnabled(bool Value)
{
    // While the button follows the edit's own state, a value that disagrees with it is ignored.
    if (FButtonEnabledParent && Value != isEnabled())
        return;
    FButton->SetButtonEnabled(Value);
}

void TJXCustomButtonEdit::SetButtonEnabledParent(bool Value)
{
    FButtonEnabledParent = Value;
    // Brings the button in line at once; later changes of the edit's state arrive through
    // changeEvent.
    if (Value)
        FButton->SetButtonEnabled(isEnabled());
}

void TJXCustomButtonEdit::SetButtonVisible(bool Value)
{
    FButtonVisible = Value;
    FButton->setVisible(Value);
    // A hidden button gives its width back to the text.
    SetEditRect();
}

// A width beyond the client area is refused without notice, and a negative one becomes 0. The
// resize must come first, because AlignControls and SetEditRect both read the button's width.
void TJXCustomButtonEdit::SetButtonWidth(int Value)
{
    if (Value > ClientRect().width())
        return;
    FButton->resize(qMax(Value, 0), FButton->height());
    AlignControls();
    SetEditRect();
}

void TJXCustomButtonEdit::SetCorrectLeft(bool Value)
{
    FCorrectLeft = Value;
    SetEditRect();
}

void TJXCustomButtonEdit::SetCorrectTop(bool Value)
{
    FCorrectTop = Value;
    SetEditRect();
}

void TJXCustomButtonEdit::SetCtl3D(bool Value)
{
    FCtl3D = Value;
    // The text's room does not depend on this flag, so only the button is placed anew.
    AlignControls();
}

void TJXCustomButtonEdit::DoOnGetButtonBitmap(QImage& NormalBmp, QImage& DisabledBmp)
{
    if (OnGetButtonBitmap)
        OnGetButtonBitmap(this, NormalBmp, DisabledBmp);
}

void TJXCustomButtonEdit::DoButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
}

// A click made by the program. ButtonClick does not ask whether the button can be used, so the
// test is made here.
void TJXCustomButtonEdit::ClickButton()
{
    if (FButtonVisible && FButton->ButtonEnabled())
        ButtonClick();
}

void TJXCustomButtonEdit::ButtonClick()
{
    update();
    DoButtonClick();
    // Tested after the click handler has run, so the handler can still fill or set the menu.
    if (DropDownMenu) {
        // Right-aligned: the menu's right edge under the edit's right edge.
        const QPoint Corner = mapToGlobal(QPoint(width(), height()));
        // The menu's size hint is used because a menu not yet shown need not have its final width.
        DropDownMenu->popup(Corner - QPoint(DropDownMenu->sizeHint().width(), 0));
    }
}

// Line ends are removed without a blank in their place: "one", a line break and "two" become
// "onetwo". insert() replaces the selection.
void TJXCustomButtonEdit::PasteText(const QString& Text)
{
    QString T = Text;
    T.remove(QLatin1Char('\r'));
    T.remove(QLatin1Char('\n'));
    insert(T);
}

void TJXCustomButtonEdit::InsertPasted(const QString& Text)
{
    // insert() is a program call that a read-only edit does not hold back, so the test is needed
    // here.
    if (!isReadOnly())
        PasteText(Text);
}

// The keys that click the button are tried first; the others go to OnKeyDown, then to the paste
// and Enter cases and at last to the line edit. Enter clicks if FButtonClickEnter is set. With
// FButtonClickArrow, Alt+Enter clicks a button with dots, and Alt with an arrow key clicks one
// whose picture points the same way.
void TJXCustomButtonEdit::keyPressEvent(QKeyEvent* Event)
{
    const int Key = Event->key();
    // The keypad flag is dropped so that Enter on the number pad compares equal to no modifier.
    const Qt::KeyboardModifiers Mods = Event->modifiers() & ~Qt::KeypadModifier;
    const bool IsEnter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    const bool Alt = Mods == Qt::AltModifier;
    auto Click = [&] {
        // For a key that clicks, the handler is told of key 0, and what it writes there is not
        // read.
        int None = 0;
        if (OnKeyDown)
            OnKeyDown(this, None, ShiftStateOf(Event->modifiers(), Qt::NoButton));
        ButtonClick();
    };
    // A greyed or hidden button is not clicked by keys either.
    const bool Usable = FButtonVisible && FButton->ButtonEnabled();
    if (IsEnter && Mods == Qt::NoModifier && FButtonClickEnter && Usable) {
        Click();
        return;
    }
    if (IsEnter && Alt && FButtonClickArrow && ButtonBitmap() == bmDots && Usable) {
        Click();
        return;
    }
    if (Alt && FButtonClickArrow &&
        (Key == Qt::Key_Left || Key == Qt::Key_Up || Key == Qt::Key_Right || Key == Qt::Key_Down)) {
        const bool Matches = (Key == Qt::Key_Left && ButtonBitmap() == bmLeft) ||
                             (Key == Qt::Key_Up && ButtonBitmap() == bmUp) ||
                             (Key == Qt::Key_Right && ButtonBitmap() == bmRight) ||
                             (Key == Qt::Key_Down && ButtonBitmap() == bmDown);
        if (Matches && Usable)
            Click();
        return;   // any other Alt+arrow is dropped unseen
    }
    int K = Key;
    // The handler gets K by reference and swallows the key by setting it to 0. Another value
    // changes nothing, since the line edit is given the original event.
    if (OnKeyDown)
        OnKeyDown(this, K, ShiftStateOf(Event->modifiers(), Qt::NoButton));
    if (K == 0)
        return;
    // Pasting by key is taken out of the line edit's hands, so it passes the same read-only test
    // and line end removal as other pasted text.
    if (Event->matches(QKeySequence::Paste)) {
        InsertPasted(QApplication::clipboard()->text());
        return;
    }
    if (IsEnter) {
        Event->ignore();   // never a line break; left to the dialog
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TJXCustomButtonEdit::focusInEvent(QFocusEvent* Event)
{
    QLineEdit::focusInEvent(Event);
    // With the left button down the focus came from a click, and selecting everything would get in
    // the way of placing the caret.
    if (FAutoSelect && !(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
    if (OnEnter)
        OnEnter(this);
}

void TJXCustomButtonEdit::focusOutEvent(QFocusEvent* Event)
{
    QLineEdit::focusOutEvent(Event);
    if (OnExit)
        OnExit(this);
}

void TJXCustomButtonEdit::resizeEvent(QResizeEvent* Event)
{
    QLineEdit::resizeEvent(Event);
    // The button may not be wider than the client area; it is narrowed before the two layout steps
    // read its width.
    if (ClientRect().width() < FButton->width())
        FButton->resize(qMax(ClientRect().width(), 0), FButton->height());
    AlignControls();
    SetEditRect();
}

void TJXCustomButtonEdit::changeEvent(QEvent* Event)
{
    QLineEdit::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange && FButtonEnabledParent)
        FButton->SetButtonEnabled(isEnabled());
}

// ---------------------------------------------------------------------------
// The path edit

namespace {

// A value stored on Windows (drive letter or leading backslash) keeps its own
// separators; everything else is a path of this system.
bool IsWindowsForm(const QString& P)
{
    // "C:\dir", "C:" and "\\server\share" count as Windows forms; "/home" and "a.txt" do not.
    return (P.size() >= 2 && P[1] == QLatin1Char(':')) || P.startsWith(QLatin1Char('\\'));
}

QChar SeparatorOf(const QString& P)
{
    return IsWindowsForm(P) ? QLatin1Char('\\') : QLatin1Char('/');
}

// Up to and including the last separator (or a Windows drive's colon).
int FolderEnd(const QString& P)
{
    // In "/home/u/a.txt" the last separator is at 7, so 8 is returned and the split gives
    // "/home/u/" and "a.txt". "C:a.txt" has no backslash, and its colon at 1 gives 2. A bare name
    // gives -1 + 1 = 0, an empty folder part.
    int End = P.lastIndexOf(SeparatorOf(P));
    if (IsWindowsForm(P))
        End = std::max<int>(End, P.lastIndexOf(QLatin1Char(':')));
    return End + 1;
}

QString FolderPart(const QString& P)
{
    return P.left(FolderEnd(P));
}

QString FileNamePart(const QString& P)
{
    return P.mid(FolderEnd(P));
}

bool IsFolder(const QString& P)
{
    // No drive letters here: a stored Windows path names no folder of this system.
    return !IsWindowsForm(P) && QFileInfo(P).isDir();
}

// A folder as typed or chosen, with its trailing separator. A folder that
// does not exist (yet) is kept as it stands: the check on leaving refuses it
// where it must exist, rather than quietly putting a parent in its place.
QString AsFolder(QString P)
{
    // An empty text must stay empty: with a separator added it would name the root folder.
    if (P.isEmpty())
        return P;
    const QChar Sep = SeparatorOf(P);
    if (!P.endsWith(Sep))
        P += Sep;
    return P;
}

}  // namespace

TJXPathEdit::TJXPathEdit(QWidget* Parent) : TJXCustomButtonEdit(Parent)
{
    SetButtonBitmap(bmDots);
    SetButtonClickArrow(true);
    SetButtonEnabledParent(true);
    // This signal comes for typing and for setText alike, so SetPath is reached from both sides.
    connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
}

// Brings the value into the form LookFor asks for before comparing: "/tmp" as a folder becomes
// "/tmp/". setText then leads back here through TextChanged, where the equal path returns at once
// and ends the loop.
void TJXPathEdit::SetPath(const QString& Value)
{
    QString P;
    switch (DlgOptions.LookFor) {
    case lfPathOnly:
        P = AsFolder(Value);
        break;
    case lfFileOnly:
        P = FileNamePart(Value);
        break;
    case lfPathAndFile:
        P = Value;
        break;
    }
    if (P == FPath)
        return;
    FPath = P;
    if (DlgOptions.LookFor == lfPathOnly) {
        FDialogFileName.clear();
        FDialogInitialDir = FPath;
    } else {
        // Keeps the value as given, so with lfFileOnly the dialog still receives the folder that
        // FPath has dropped.
        FDialogFileName = Value;
        FDialogInitialDir = FolderPart(FPath);
    }
    // While typing, text and FPath may differ: "/tm" stays in the edit though FPath is "/tm/".
    // Leaving the edit writes FPath back.
    if (!FTyping)
        setText(FPath);
    update();
}

void TJXPathEdit::TextChanged()
{
    // Typing changes Path only; rewriting the text would move the caret.
    const bool Was = FTyping;
    FTyping = true;
    SetPath(text());
    FTyping = Was;
    if (OnChange)
        OnChange(this);
}

void TJXPathEdit::SetButtonNewStyle(bool Value)
{
    FButtonNewStyle = Value;
    // The picture kind also decides the key that clicks: Alt+Down for the new style, Alt+Enter for
    // the dots.
    SetButtonBitmap(Value ? bmDown : bmDots);
    // SetBitmap does not repaint when the kind stays the same, and the folder pictures are fetched
    // only on painting.
    Button()->update();
}

void TJXPathEdit::DoOnGetButtonBitmap(QImage& NormalBmp, QImage& DisabledBmp)
{
    if (FButtonNewStyle) {
        NormalBmp = EditButtonPicture(QStringLiteral("TJXPEFOLDER"));
        DisabledBmp = EditButtonPicture(QStringLiteral("TJXPEFOLDERDIS"));
    }
    // The base call comes last so that an OnGetButtonBitmap handler can still replace the folder
    // pictures.
    TJXCustomButtonEdit::DoOnGetButtonBitmap(NormalBmp, DisabledBmp);
}

// BeforeDialog can call the dialog off, and then neither OnButtonClick nor AfterDialog is heard.
// Otherwise both run after the dialog, even a cancelled one; they see the new path if there is
// one, and AfterDialog is told the outcome.
void TJXPathEdit::DoButtonClick()
{
    bool ShowDialog = true;
    if (BeforeDialog)
        BeforeDialog(this, ShowDialog);
    if (!ShowDialog)
        return;
    bool Ok = false;
    if (DlgOptions.LookFor == lfPathOnly) {
        TJXPathDlg Dlg(window());
        // Relies on SetPath having ended a folder with a separator: "/tmp/" becomes "/tmp". For an
        // empty path the count is -1, for which left() returns the whole, still empty, string.
        Dlg.SetPath(FPath.left(FPath.size() - 1));   // the dialog wants no trailing separator
        Dlg.SetTitle(DlgOptions.Title.isEmpty() ? Dlg.Title() : DlgOptions.Title);
        Dlg.SetRoot(DlgOptions.Root);
        Dlg.SetRootUser(DlgOptions.RootUser);
        Ok = Dlg.Execute();
        if (Ok)
            SetPath(Dlg.Path());
    } else {
        TOpenFileRequest Request;
        Request.Owner = window();
        Request.FileName = FDialogFileName;
        // A start folder set in the options wins over the one derived from the present path.
        Request.InitialDir = DlgOptions.InitialDir.isEmpty() ? FDialogInitialDir : DlgOptions.InitialDir;
        Request.NameFilters = NameFiltersOf(DlgOptions.Filter);
        Request.FilterIndex = DlgOptions.FilterIndex;
        Request.DefaultExt = DlgOptions.DefaultExt;
        Request.Title = DlgOptions.Title;
        // No value means the dialog was cancelled, and the path stays as it was.
        const std::optional<QString> Chosen = RunOpenFileDialog(Request);
        Ok = Chosen.has_value();
        if (Ok)
            SetPath(*Chosen);
    }
    TJXCustomButtonEdit::DoButtonClick();
    if (AfterDialog)
        AfterDialog(this, Ok);
}

// Throws EInOutError for the first condition that fails and accepts anything if neither option is
// set. The folder is not checked with lfFileOnly, nor the file with lfPathOnly; with lfPathAndFile
// both can be, the folder first. ExemptEmpty lets an empty path through where FAllowEmpty permits
// it.
void TJXPathEdit::Check(bool ExemptEmpty) const
{
    if (ExemptEmpty && FAllowEmpty && FPath.isEmpty())
        return;
    if ((DlgOptions.Options & ofPathMustExist) && DlgOptions.LookFor != lfFileOnly) {
        const QString Folder = DlgOptions.LookFor == lfPathOnly ? FPath : FolderPart(FPath);
        if (!IsFolder(Folder))
            throw EInOutError(QStringLiteral("Pfad nicht gefunden: \r\"") + Folder + QLatin1Char('"'));
    }
    if ((DlgOptions.Options & ofFileMustExist) && DlgOptions.LookFor != lfPathOnly) {
        // A path in Windows form counts as not found here. A bare name is looked up in the current
        // directory.
        if (IsWindowsForm(FPath) || !QFileInfo(FPath).isFile())
            throw EInOutError(QStringLiteral("Datei nicht gefunden: \r\"") + FPath + QLatin1Char('"'));
    }
}

void TJXPathEdit::ValidatePath() const
{
    Check(true);
}

// Unlike ValidatePath this makes no exception for an empty path, which fails if a folder or file
// must exist. Exceptions other than EInOutError pass on to the caller.
bool TJXPathEdit::IsPathValid() const
{
    try {
        Check(false);
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

void TJXPathEdit::focusInEvent(QFocusEvent* Event)
{
    // Back from a context menu or another window: the edit was never left.
    if (FFocused && (Event->reason() == Qt::PopupFocusReason || Event->reason() == Qt::ActiveWindowFocusReason)) {
        // Calls QLineEdit directly, past the base class, so that nothing is selected anew and
        // OnEnter does not fire again.
        QLineEdit::focusInEvent(Event);
        return;
    }
    // Set before the repaint, because paintEvent chooses between the editable and the shortened
    // text by it.
    FFocused = true;
    update();
    TJXCustomButtonEdit::focusInEvent(Event);
}

void TJXPathEdit::focusOutEvent(QFocusEvent* Event)
{
    // A context menu or another window takes the focus only for its while:
    // the edit is not left, its text neither checked nor rewritten.
    if (Event->reason() == Qt::PopupFocusReason || Event->reason() == Qt::ActiveWindowFocusReason) {
        QLineEdit::focusOutEvent(Event);
        return;
    }
    bool Failed = false;
    AtControlEdge([&] {
        try {
            ValidatePath();
        } catch (...) {
            // Failed carries the outcome past AtControlEdge, which receives the exception itself.
            Failed = true;
            throw;
        }
    });
    if (Failed) {
        // FFocused stays true and OnExit is not called: the edit counts as never left, with its
        // text selected for correction.
        setFocus();
        selectAll();
        KeepFocusAgainstPress(*this, *Event);
        return;
    }
    FFocused = false;
    // Shows the path in its final form, so a folder typed as "/tmp" now reads "/tmp/". It comes
    // before the base call so that OnExit sees this text.
    setText(FPath);
    TJXCustomButtonEdit::focusOutEvent(Event);
    update();
}

// Without the focus the edit draws its own panel and the path shortened to the room available. It
// draws FPath, not the line edit's text, which stays complete.
void TJXPathEdit::paintEvent(QPaintEvent* Event)
{
    if (FFocused) {
        TJXCustomButtonEdit::paintEvent(Event);
        return;
    }
    QPainter P(this);
    QStyleOptionFrame Opt;
    initStyleOption(&Opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &Opt, &P, this);
    const QRect Client = ClientRect();
    // EditRect counts from the client's corner, so it is moved by the frame: a left edge of 1
    // becomes 3.
    const QRect R = EditRect().translated(Client.topLeft());
    P.setPen(isEnabled() ? palette().color(QPalette::Text) : QColor(0x80, 0x80, 0x80));
    P.drawText(R, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               ElidePath(fontMetrics(), FPath, R.width()));
}

// ---------------------------------------------------------------------------
// The data-aware button edit

TJXDBButtonEdit::TJXDBButtonEdit(QWidget* Parent) : TJXCustomButtonEdit(Parent)
{
    TagDataAware(this, [this] { return DataSource(); });
    // The designer names a control after creating it.
    connect(this, &QObject::objectNameChanged, this, [this] {
        if (FDesigning)
            DataChange();
    });
    // The edit stays read-only until the data link is in edit mode; OnEditingChange switches this
    // back and forth.
    setReadOnly(true);
    FDataLink.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
    FDataLink.OnEditingChange = [this](TFieldDataLink&) { setReadOnly(!FDataLink.Editing()); };
    FDataLink.OnUpdateData = [this](TFieldDataLink&) { UpdateData(); };
    // textEdited does not fire for setText, so showing a record's value in DataChange does not
    // mark the record as changed.
    connect(this, &QLineEdit::textEdited, this, [this] {
        FDataLink.Modified();
        if (OnChange)
            OnChange(this);
    });
    // A command takes the text shown into the record first, as leaving does.
    SetHandIn(*this, {[this] { return isModified() && FDataLink.Editing(); },
                      [this] {
                          HandIn(FDataLink, *this);
                          // Reached only if the hand-in did not throw. A further command then
                          // finds nothing left to hand in.
                          setModified(false);
                      }});
}

TJXDBButtonEdit::~TJXDBButtonEdit()
{
    // The callbacks capture this, and the link is destroyed after this body has run; cleared, they
    // cannot call into an edit already being taken down.
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnEditingChange = nullptr;
    FDataLink.OnUpdateData = nullptr;
}

void TJXDBButtonEdit::SetDataSource(TDataSource* Value)
{
    FDataLink.SetDataSource(Value);
    DataChange();
}

void TJXDBButtonEdit::SetDataField(const QString& Value)
{
    // Must come before the new name is set, while the link still has the old field.
    DropFieldMaxLength(*this, FDataLink);
    FDataLink.SetFieldName(Value);
    DataChange();
}

void TJXDBButtonEdit::SetDesigning(bool Value)
{
    FDesigning = Value;
    DataChange();
}

// Shows the field's present value. Without a field the text is empty, or the control's name in the
// designer. The focused edit of a field that can be modified shows the raw text for editing, any
// other the formatted display text.
void TJXDBButtonEdit::DataChange()
{
    const TField* F = Field();
    if (!F) {
        FAlignment = taLeftJustify;
        setInputMask(QString());
        setText(FDesigning ? objectName() : QString());
        return;
    }
    if (F->Alignment != FAlignment) {
        clear();
        FAlignment = F->Alignment;
        setAlignment(FAlignment == taRightJustify ? Qt::AlignRight
                     : FAlignment == taCenter     ? Qt::AlignHCenter
                                                  : Qt::AlignLeft);
    }
    // The mask must be in place before the text, because the line edit fits what setText gives it
    // to the mask.
    setInputMask(InputMaskOf(F->EditMask));
    TakeFieldMaxLength(*this, *F);
    if (FFocused && FDataLink.CanModify()) {
        setText(F->Text());
    } else {
        setText(F->DisplayText());
        // setText clears the modified flag. It is set again during editing because the hand-in
        // before a command looks at it.
        if (FDataLink.Editing())
            setModified(true);
    }
}

void TJXDBButtonEdit::UpdateData()
{
    TField* F = Field();
    if (!F)
        return;
    PostEditText(*this, *F);
}

void TJXDBButtonEdit::Reset()
{
    FDataLink.Reset();
    selectAll();
}

void TJXDBButtonEdit::keyPressEvent(QKeyEvent* Event)
{
    const int K = Event->key();
    // Esc does not take back the typing unseen: it goes to the form, which
    // asks what becomes of it when it closes.
    if (K == Qt::Key_Escape) {
        Event->ignore();
        return;
    }
    const TDBEditKey Kind = ClassifyDBEditKey(*Event, Field());
    if (Kind == TDBEditKey::Refused) {
        MessageBeep(TBeepKind::Warning);
        return;
    }
    // Edit() must succeed before the key is passed on: the edit is read-only until the link starts
    // editing, and a refused start drops the key.
    if (Kind == TDBEditKey::Changes && !FDataLink.Edit())
        return;
    TJXCustomButtonEdit::keyPressEvent(Event);
}

// The pasted text is accepted or refused as a whole. Edit() comes before the base call, which
// inserts nothing into a read-only edit.
void TJXDBButtonEdit::InsertPasted(const QString& Text)
{
    const QString Pasted = PastedLine(Text);
    if (Field() && !FieldAcceptsText(*Field(), Pasted)) {
        MessageBeep(TBeepKind::Warning);
        return;
    }
    if (FDataLink.Edit())
        TJXCustomButtonEdit::InsertPasted(Pasted);
}

void TJXDBButtonEdit::focusInEvent(QFocusEvent* Event)
{
    // The flag is set before Reset so that a DataChange it causes picks the raw text. After a
    // failed leave FFocused is still true, so the refused text is not loaded over.
    if (!FFocused) {
        FFocused = true;
        FDataLink.Reset();
    }
    TJXCustomButtonEdit::focusInEvent(Event);
}

void TJXDBButtonEdit::focusOutEvent(QFocusEvent* Event)
{
    bool Failed = false;
    AtControlEdge([&] {
        try {
            // The text is stored on leaving. If that throws, the focus is taken back as in the
            // path edit, and neither Reset nor OnExit follows.
            FDataLink.UpdateRecord();
        } catch (...) {
            Failed = true;
            throw;
        }
    });
    if (Failed) {
        setFocus();
        selectAll();
        KeepFocusAgainstPress(*this, *Event);
        return;
    }
    // Cleared before Reset, so that the field is shown again in its display form.
    FFocused = false;
    FDataLink.Reset();
    TJXCustomButtonEdit::focusOutEvent(Event);
}
