/*
 * Controls that show one data field and write it back, plus a button edit with no field behind it.
 * Each bound control hangs its callbacks on a field data link: a data change rewrites what the
 * control shows, and an update request writes the shown value into the field. Keys, pastes and
 * list choices first ask the link for the edit state, and the change is then reported with
 * Link.Modified. Leaving a control runs its DoExit, which has the link update the record and takes
 * the focus back when that throws. The bound constructors also register this step with SetHandIn,
 * so it can run without the control being left.
 */
#include "lib/kalvorutil/data/_DBCtrls.h"

#include "lib/jximports/controls/CommandGate.h"
#include "lib/jximports/controls/DataAware.h"
#include "lib/jximports/controls/EditMenu.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Format.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTextDocument>

#include <limits>

namespace {

// A combo box on such a field stores the position of the chosen item, not its text. Float fields
// count too; they are read and written through the integer accessors.
bool IsNumericIndexType(TFieldType Type)
{
    return Type == ftSmallint || Type == ftInteger || Type == ftFloat;
}

// The vertical centring is part of each result because setAlignment replaces both directions at
// once.
Qt::Alignment QtAlignmentOf(TAlignment Value)
{
    switch (Value) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Keys that change the text of an edit and so need the edit state first.
bool ChangesText(const QKeyEvent& Event)
{
    const int Key = Event.key();
    const auto Mods = Event.modifiers();
    if (Key == Qt::Key_Delete || Key == Qt::Key_Backspace)
        return true;
    if (Key == Qt::Key_Insert && (Mods & Qt::ShiftModifier))
        return true;
    if (Event.matches(QKeySequence::Cut) || Event.matches(QKeySequence::Paste))
        return true;
    const QString Text = Event.text();
    // Keys such as Enter, Tab and Esc carry a control character below 32 as their text and do not
    // count as typing, nor do shortcuts with Ctrl or Alt.
    return !Text.isEmpty() && Text.at(0).unicode() >= 32 && !(Mods & (Qt::ControlModifier | Qt::AltModifier));
}

bool IsAltDown(const QKeyEvent& Event)
{
    return Event.key() == Qt::Key_Down && (Event.modifiers() & Qt::AltModifier);
}

}  // namespace

QImage EditButtonGlyph()
{
    // Two 12 x 12 pictures side by side, matching the SetNumGlyphs(2) of the button that takes the
    // image.
    QImage Glyph(24, 12, QImage::Format_ARGB32);
    Glyph.fill(QColor(0x80, 0x80, 0x00));  // bottom-left pixel: the transparent colour
    QPainter P(&Glyph);
    const auto Triangle = [&P](int Left, int Top, const QColor& Colour) {
        // Each row starts one pixel further right and is two pixels shorter: 7, 5, 3, 1. The black
        // arrow at (2, 4) so covers x 2 to 8 in its first row and only x 5 in its last.
        for (int Row = 0; Row < 4; ++Row)
            P.fillRect(Left + Row, Top + Row, 7 - 2 * Row, 1, Colour);
    };
    Triangle(2, 4, Qt::black);
    // White goes first and one pixel lower and further right; the grey arrow drawn over it leaves
    // just a light edge showing, which gives the sunken look.
    Triangle(15, 5, Qt::white);
    Triangle(14, 4, QColor(0x80, 0x80, 0x80));
    return Glyph;
}

TEditButtonParts::TEditButtonParts(QLineEdit& Edit)
    : Owner(Edit), ButtonControl(new QWidget(&Edit)), ComboButton(new TSpeedButton(ButtonControl))
{
    // The edit is the parent of the carrier widget and the carrier is the parent of the button, so
    // Qt deletes both together with the edit.
    ButtonControl->resize(16, 17);
    ButtonControl->setCursor(Qt::ArrowCursor);
    ComboButton->setGeometry(0, 0, 16, 17);
    ComboButton->SetGlyph(EditButtonGlyph());
    ComboButton->SetNumGlyphs(2);
    ComboButton->setCursor(Qt::ArrowCursor);
    ComboButton->setAttribute(Qt::WA_OpaquePaintEvent);
}

// The position is computed from the edit's present size, so this has to run again after every
// resize and every change of the frame. For an edit of 100 x 21 with a 16 pixel button, the 3D
// case gives x = 80, y = 0, height 17, the flat case x = 83, y = 1, height 19.
void TEditButtonParts::Place(bool Ctl3D)
{
    const int W = ComboButton->width();
    if (Ctl3D)
        ButtonControl->setGeometry(Owner.width() - W - 4, 0, W, Owner.height() - 4);
    else
        ButtonControl->setGeometry(Owner.width() - W - 1, 1, W, Owner.height() - 2);
    ComboButton->setGeometry(0, 0, W, ButtonControl->height());
    // The text ends 2 pixels before the button.
    const int TextRight = ButtonControl->x() - 2;
    // In the 3D example the button starts at 80, the text may run to 78 and the right margin
    // becomes 22; without it typed text would run on under the button.
    Owner.setTextMargins(0, 0, std::max(0, Owner.width() - TextRight), 0);
}

// ---------------------------------------------------------------- T_DBEdit

namespace {
// Set while what the edit shows was handed in by the command gate.
const char* const HandedIn = "quorbelHandedIn";
}  // namespace

T_DBEdit::T_DBEdit(QWidget* Parent) : QLineEdit(Parent)
{
    TagDataAware(this, [this] { return DataSource(); });
    SetHandIn(*this, {[this] { return isModified(); },
                      [this] {
                          // The order matters: when DoExit throws, the edit stays modified and is
                          // not marked as handed in, so leaving it later tries the update again.
                          DoExit();
                          setModified(false);
                          setProperty(HandedIn, true);
                      }});
    // Typing stays locked until the link reports the edit state and EditingChange opens the edit.
    setReadOnly(true);
    Link.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
    Link.OnUpdateData = [this](TFieldDataLink&) { UpdateData(); };
    Link.OnEditingChange = [this](TFieldDataLink&) { EditingChange(); };
    Link.OnActiveChange = [this](TFieldDataLink&) { EditingChange(); };
    // textEdited comes only from the user's changes, so text set by DataChange does not mark the
    // record as modified. textChanged comes for both, so OnChange also fires when another record
    // is shown.
    connect(this, &QLineEdit::textEdited, this, [this] { Link.Modified(); });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
    // Text arriving this way takes the same case, character and edit-state checks as a paste from
    // the keyboard.
    RouteInsertedText(*this, [this](const QString& Text) { AtControlEdge([&] { PasteText(Text); }); });
    // The designer names a control after creating it.
    connect(this, &QObject::objectNameChanged, this, [this] {
        if (FDesigning)
            DataChange();
    });
}

T_DBEdit::~T_DBEdit()
{
    // The callbacks capture this, so they are cut before the members and the base class go; a
    // notice arriving later would reach a half-destroyed edit.
    Link.OnDataChange = nullptr;
    Link.OnEditingChange = nullptr;
    Link.OnActiveChange = nullptr;
}

void T_DBEdit::SetReadOnly(bool Value)
{
    // Only the link keeps this setting. The widget's own read-only state follows Link.Editing(),
    // so it can be locked although Value is false.
    Link.ReadOnly = Value;
    EditingChange();
}

void T_DBEdit::SetEditMask(const QString& Value)
{
    // A mask set here is remembered because DataChange uses the field's mask only while this one
    // is empty.
    Mask = Value;
    setInputMask(InputMaskOf(Value));
}

void T_DBEdit::SetCtl3D(bool Value)
{
    Is3D = Value;
    // A resize event with unchanged size lets a derived class lay out its parts again;
    // T_DBEditButton moves its button this way. sendEvent delivers before it returns, so the event
    // may live on the stack.
    QResizeEvent Resize(size(), size());
    QCoreApplication::sendEvent(this, &Resize);
}

void T_DBEdit::DataChange()
{
    const TField* F = Field();
    if (!F) {
        setText(FDesigning ? objectName() : QString());
        return;
    }
    if (Mask.isEmpty() && !F->EditMask.isEmpty())
        setInputMask(InputMaskOf(F->EditMask));
    // The limit is set before the text; a size of 0 leaves the previous limit in place.
    if (F->DataType() == ftString && F->Size() > 0)
        setMaxLength(F->Size());
    // The plain edit text appears only while the user is in the edit and may change the field;
    // otherwise the formatted display text is shown.
    setText(hasFocus() && Link.CanModify() ? F->Text() : F->DisplayText());
    // A value from the field is not typing. The hand-in and focusOutEvent both read this flag to
    // tell whether something is still to be written.
    setModified(false);
    ShowAlignment();
}

void T_DBEdit::SetDesigning(bool Value)
{
    FDesigning = Value;
    DataChange();
}

void T_DBEdit::UpdateData()
{
    // A half-filled mask is refused before the field is touched; the exception travels through
    // Link.UpdateRecord to DoExit, which brings the user back.
    if (!inputMask().isEmpty() && !hasAcceptableInput())
        throw EDBEditError(QStringLiteral(
            "Ungültiger Eingabewert. Benutzen Sie die ESC-Taste, um die Änderungen rückgängig zu machen"));
    TField* F = Field();
    if (!F)
        return;
    SetFieldTextNamed(*this, *F, text());
    // A handler that causes another update while it runs still gets the field written, but is not
    // called a second time from within itself.
    if (InAfterUpdate)
        return;
    InAfterUpdate = true;
    try {
        if (AfterUpdateField)
            AfterUpdateField(this);
    } catch (...) {
        // Without this reset a handler that threw once would never be called again.
        InAfterUpdate = false;
        throw;
    }
    InAfterUpdate = false;
}

void T_DBEdit::EditingChange()
{
    setReadOnly(!Link.Editing());
}

void T_DBEdit::ShowAlignment()
{
    const TField* F = Field();
    // While the user types, the text is left-aligned whatever the field says; the field's
    // alignment returns when the focus has gone.
    setAlignment(hasFocus() || !F ? Qt::AlignLeft | Qt::AlignVCenter : QtAlignmentOf(F->Alignment));
}

// False means the key must be swallowed. The character test comes first, so a character the field
// refuses does not put the record into edit.
bool T_DBEdit::EditBeforeKey(QKeyEvent* Event)
{
    const QString Text = Event->text();
    const TField* F = Field();
    if (F && !Text.isEmpty() && Text.at(0).unicode() >= 32 && !FieldAcceptsChar(*F, Text.at(0))) {
        MessageBeep(TBeepKind::Plain);
        return false;
    }
    if (ChangesText(*Event) && !Link.Edit())
        return false;
    return true;
}

QString T_DBEdit::InCharCase(const QString& Text) const
{
    switch (FCharCase) {
    case UtilChoices::TEditCharCase::ecUpperCase: return Text.toUpper();
    case UtilChoices::TEditCharCase::ecLowerCase: return Text.toLower();
    case UtilChoices::TEditCharCase::ecNormal: break;
    }
    return Text;
}

void T_DBEdit::PasteText(const QString& Text)
{
    // The case is changed before the test, so the field judges exactly what would be inserted. A
    // paste is taken whole or refused whole: one unsuitable text leaves edit and record untouched.
    const QString Pasted = InCharCase(PastedLine(Text));
    const TField* F = Field();
    if (F && !FieldAcceptsText(*F, Pasted)) {
        MessageBeep(TBeepKind::Plain);
        return;
    }
    if (!Link.Edit())
        return;
    insert(Pasted);
}

void T_DBEdit::keyPressEvent(QKeyEvent* Event)
{
    // Esc does not take back the typing unseen: it goes to the form, which
    // asks what becomes of it when it closes.
    if (Event->key() == Qt::Key_Escape) {
        Event->ignore();
        return;
    }
    if (Event->matches(QKeySequence::Paste)) {
        // Handled here and not by QLineEdit, whose own paste would go round the field's checks.
        AtControlEdge([this] { PasteText(QGuiApplication::clipboard()->text()); });
        Event->accept();
        return;
    }
    if (!EditBeforeKey(Event)) {
        // Accepted although nothing was typed, so that the refused key does not travel on to the
        // parent widget.
        Event->accept();
        return;
    }
    if (const QString Cased = InCharCase(Event->text()); Cased != Event->text()) {
        // The event is rebuilt with the changed text: under ecUpperCase a typed "a" reaches
        // QLineEdit as "A". The accepted state is copied back so that Qt passes the key on, or
        // not, as for the real event.
        QKeyEvent Other(Event->type(), Event->key(), Event->modifiers(), Cased, Event->isAutoRepeat(),
                        ushort(Event->count()));
        QLineEdit::keyPressEvent(&Other);
        Event->setAccepted(Other.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void T_DBEdit::focusInEvent(QFocusEvent* Event)
{
    QLineEdit::focusInEvent(Event);
    Entry.Enter();
    // A new visit starts: an earlier hand-in no longer excuses the leaving step.
    setProperty(HandedIn, false);
    // The focus is already here, so the refresh shows the edit text of a right-aligned or centred
    // field in place of its display format.
    if (Field() && Field()->Alignment != taLeftJustify)
        Link.Reset();
    ShowAlignment();
}

void T_DBEdit::DoExit()
{
    try {
        Link.UpdateRecord();
    } catch (...) {
        // The refused value is selected and the focus brought back for correction. Throwing on
        // keeps OnExit from running and tells the caller that the value was not written.
        selectAll();
        setFocus();
        throw;
    }
    // Entering showed the edit text of an aligned field; without the focus it
    // shows the display format again, also when nothing was typed.
    if (Field() && Field()->Alignment != taLeftJustify && !hasFocus())
        Link.Reset();
    ShowAlignment();
    if (OnExit)
        OnExit(this);
}

void T_DBEdit::focusOutEvent(QFocusEvent* Event)
{
    QLineEdit::focusOutEvent(Event);
    // The context menu takes the focus only while it is open: the edit is not left.
    if (Event->reason() == Qt::PopupFocusReason || !Entry.Leave(*Event))
        return;
    // The command gate ran the leaving step for what is shown: leaving
    // without typing again does not run it a second time.
    if (property(HandedIn).toBool() && !isModified()) {
        // The mark counts for one leaving only.
        setProperty(HandedIn, false);
        if (Field() && Field()->Alignment != taLeftJustify && !hasFocus())
            Link.Reset();
        ShowAlignment();
        return;
    }
    AtControlEdge([this] { DoExit(); });
    // Comes after DoExit, since only then is it settled whether a refused value took the focus
    // back.
    KeepFocusAgainstPress(*this, *Event);
}

// ---------------------------------------------------------------- button edits

T_DBEditButton::T_DBEditButton(QWidget* Parent) : T_DBEdit(Parent), Parts(*this)
{
    // The base class knows nothing of the button, so click, placement and Alt+Down are all added
    // here.
    Parts.Button()->OnClick = [this](QObject*) { ButtonClick(); };
    Parts.Place(Is3D);
}

void T_DBEditButton::ButtonClick()
{
    // On a read-only edit the button only gives the focus; OnButtonClick is not called.
    if (ReadOnly()) {
        setFocus();
        return;
    }
    if (OnButtonClick)
        OnButtonClick(this);
}

void T_DBEditButton::resizeEvent(QResizeEvent* Event)
{
    T_DBEdit::resizeEvent(Event);
    Parts.Place(Is3D);
}

void T_DBEditButton::keyPressEvent(QKeyEvent* Event)
{
    // Alt+Down carries no printable text, so the base class lets it through without asking for the
    // edit state.
    T_DBEdit::keyPressEvent(Event);
    if (IsAltDown(*Event))
        ButtonClick();
}

T_EditButton::T_EditButton(QWidget* Parent) : QLineEdit(Parent), Parts(*this)
{
    resize(width(), 21);
    Parts.Button()->OnClick = [this](QObject*) { ButtonClick(); };
    Parts.Place(Is3D);
}

void T_EditButton::SetCtl3D(bool Value)
{
    Is3D = Value;
    // The button is placed directly; this edit needs no resize event for it.
    Parts.Place(Is3D);
}

void T_EditButton::ButtonClick()
{
    if (isReadOnly()) {
        setFocus();
        return;
    }
    if (OnButtonClick)
        OnButtonClick(this);
}

void T_EditButton::resizeEvent(QResizeEvent* Event)
{
    QLineEdit::resizeEvent(Event);
    Parts.Place(Is3D);
}

void T_EditButton::keyPressEvent(QKeyEvent* Event)
{
    QLineEdit::keyPressEvent(Event);
    if (IsAltDown(*Event))
        ButtonClick();
}

// ---------------------------------------------------------------- T_DBComboBox

T_DBComboBox::T_DBComboBox(QWidget* Parent) : QComboBox(Parent)
{
    TagDataAware(this, [this] { return DataSource(); });
    // A combo box that is not editable has no line edit, so isEditable has to be asked first.
    SetHandIn(*this, {[this] { return isEditable() && lineEdit()->isModified(); },
                      [this] {
                          DoExit();
                          lineEdit()->setModified(false);
                      }});
    setEditable(true);
    // The list is the field's fixed set of choices: a typed text never becomes
    // an item (on an index-bound field it would write an index the list did
    // not have).
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    Link.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
    Link.OnUpdateData = [this](TFieldDataLink&) { UpdateData(); };
    // activated comes only from the user's choice, also when the same entry is picked again.
    // currentIndexChanged comes from the program too, so OnChange also fires when another record
    // is shown.
    connect(this, &QComboBox::activated, this, [this](int Index) { Choose(Index); });
    connect(this, &QObject::objectNameChanged, this, [this] {
        if (FDesigning)
            DataChange();
    });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (!Showing && isEditable() && lineEdit()->isModified())
            Link.Modified();
    });
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

T_DBComboBox::~T_DBComboBox()
{
    Link.OnDataChange = nullptr;
}

bool T_DBComboBox::BoundByIndex() const
{
    const TField* F = Field();
    return F && IsNumericIndexType(F->DataType());
}

void T_DBComboBox::DataChange()
{
    // While the list is open, a refresh would overwrite the entry the user is just picking.
    if (Dropped)
        return;
    // Keeps the text changes below from being reported to the link as typing.
    Showing = true;
    const TField* F = Field();
    if (!F) {
        setCurrentIndex(-1);
        setEditText(FDesigning ? objectName() : QString());
    } else if (BoundByIndex()) {
        // A null field or a number outside the list selects nothing: with three items the valid
        // values are 0 to 2, and a stored 3 gives -1. The edit text is then emptied so that the
        // previous record's text does not stay.
        const int Index = F->IsNull() ? -1 : F->AsInteger();
        setCurrentIndex(Index >= 0 && Index < count() ? Index : -1);
        if (currentIndex() < 0 && isEditable())
            setEditText(QString());
    } else if (isEditable()) {
        setEditText(F->Text());
    } else {
        setCurrentIndex(findText(F->Text()));
    }
    Showing = false;
}

void T_DBComboBox::SetDesigning(bool Value)
{
    FDesigning = Value;
    DataChange();
}

void T_DBComboBox::UpdateData()
{
    TField* F = Field();
    if (!F)
        return;
    if (BoundByIndex()) {
        const int Index = ChosenIndex();
        if (Index >= 0) {
            F->SetAsInteger(Index);
            return;
        }
        // A typed text that names no item has no index to write: it is
        // refused, not dropped. An emptied text leaves the field as it is.
        if (isEditable() && !currentText().isEmpty()) {
            MessageBeep(TBeepKind::Plain);
            throw EDBEditError(QStringLiteral("\"%1\" steht nicht in der Auswahlliste.").arg(currentText()));
        }
        return;
    }
    F->SetText(currentText());
}

// A typed text counts by the item it names; one that names none chooses nothing.
int T_DBComboBox::ChosenIndex() const
{
    // As long as the text still matches the current item, the index stands. This matters with
    // equal texts: in the list A, B, A the choice of index 2 stays 2, where a search would give 0.
    if (!isEditable() || currentText() == itemText(currentIndex()))
        return currentIndex();
    // MatchFixedString ignores case, so a typed "ja" finds the item "Ja".
    return findText(currentText(), Qt::MatchFixedString);
}

void T_DBComboBox::Choose(int Index)
{
    // The entry the field holds already, chosen again (an editable combo box
    // does so when it loses the focus), changes nothing: a row put back by
    // the form's "Nein" must not go into edit again.
    if (const TField* F = Field(); F && Index >= 0 && !Link.Editing() &&
        (BoundByIndex() ? !F->IsNull() && F->AsInteger() == Index : F->Text() == itemText(Index))) {
        Showing = true;
        setCurrentIndex(Index);
        Showing = false;
        return;
    }
    if (!Link.Edit()) {
        // The box already shows the new entry when activated arrives; the reset puts the field's
        // value back.
        Link.Reset();
        return;
    }
    // Going into edit may have refreshed the box with the old value, so the chosen index is set
    // again. Showing hides this from the text handler, which is why Modified is called explicitly.
    Showing = true;
    setCurrentIndex(Index);
    Showing = false;
    Link.Modified();
}

void T_DBComboBox::keyPressEvent(QKeyEvent* Event)
{
    // Esc goes to the form, as in the edit.
    if (Event->key() == Qt::Key_Escape) {
        Event->ignore();
        return;
    }
    // Up and Down count as changes here because they move to another item.
    if ((ChangesText(*Event) || Event->key() == Qt::Key_Up || Event->key() == Qt::Key_Down) && !Link.Edit()) {
        Event->accept();
        return;
    }
    QComboBox::keyPressEvent(Event);
}

void T_DBComboBox::showPopup()
{
    // The edit state comes before Dropped, so a refresh caused by going into edit still reaches
    // the box. Without the edit state the list stays closed.
    if (!Link.Edit())
        return;
    Dropped = true;
    QComboBox::showPopup();
}

void T_DBComboBox::hidePopup()
{
    QComboBox::hidePopup();
    Dropped = false;
}

void T_DBComboBox::DoExit()
{
    try {
        Link.UpdateRecord();
    } catch (...) {
        // Without an edit field there is no text to select, only the focus to bring back.
        if (lineEdit())
            lineEdit()->selectAll();
        setFocus();
        throw;
    }
}

void T_DBComboBox::focusInEvent(QFocusEvent* Event)
{
    QComboBox::focusInEvent(Event);
    Entry.Enter();
}

void T_DBComboBox::focusOutEvent(QFocusEvent* Event)
{
    QComboBox::focusOutEvent(Event);
    if (!Entry.Leave(*Event))
        return;
    AtControlEdge([this] { DoExit(); });
    KeepFocusAgainstPress(*this, *Event);
}

void T_DBComboBox::SetCtl3D(bool Value)
{
    if (Is3D == Value)
        return;
    Is3D = Value;
    update();
}

// The combo box's own painting, with the style's frame only under Ctl3D; the
// edit field inside keeps its place either way.
void T_DBComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter P(this);
    P.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox Option;
    initStyleOption(&Option);
    Option.frame = Is3D;
    P.drawComplexControl(QStyle::CC_ComboBox, Option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        Option.palette.setBrush(QPalette::ButtonText, Option.palette.placeholderText());
        Option.currentText = placeholderText();
    }
    P.drawControl(QStyle::CE_ComboBoxLabel, Option);
    if (!Is3D) {
        P.setPen(ColorToQColor(clWindowFrame, palette()));
        P.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom edges at x + width and y + height, so the
        // rectangle is made one smaller each way to stay inside the widget.
        P.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// ---------------------------------------------------------------- T_DBMemo

T_DBMemo::T_DBMemo(QWidget* Parent) : QPlainTextEdit(Parent)
{
    TagDataAware(this, [this] { return DataSource(); });
    SetHandIn(*this, {[this] { return document()->isModified(); },
                      [this] {
                          DoExit();
                          document()->setModified(false);
                      }});
    setReadOnly(true);
    Link.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
    Link.OnUpdateData = [this](TFieldDataLink&) { UpdateData(); };
    Link.OnEditingChange = [this](TFieldDataLink&) { EditingChange(); };
    Link.OnActiveChange = [this](TFieldDataLink&) { EditingChange(); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText raises textChanged as well; the flag keeps shown data from counting as
        // typing and from reaching OnChange.
        if (Showing)
            return;
        Link.Modified();
        if (OnChange)
            OnChange(this);
    });
    // The designer names a control after creating it.
    connect(this, &QObject::objectNameChanged, this, [this] {
        if (FDesigning)
            DataChange();
    });
}

T_DBMemo::~T_DBMemo()
{
    Link.OnDataChange = nullptr;
    Link.OnEditingChange = nullptr;
    Link.OnActiveChange = nullptr;
}

void T_DBMemo::SetReadOnly(bool Value)
{
    Link.ReadOnly = Value;
    EditingChange();
}

void T_DBMemo::SetCtl3D(bool Value)
{
    Is3D = Value;
    if (Value) {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setForegroundRole(QPalette::NoRole);
    } else {
        // The plain frame is drawn in the foreground role: the window-frame colour.
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
        setForegroundRole(QPalette::Shadow);
    }
}

void T_DBMemo::SetAutoDisplay(bool Value)
{
    if (IsAutoDisplay == Value)
        return;
    IsAutoDisplay = Value;
    // Switching on fetches a text that was held back; switching off leaves the present one
    // standing.
    if (Value)
        LoadMemo();
}

bool T_DBMemo::BlobBound() const
{
    const TField* F = Field();
    return F && (F->DataType() == ftMemo || F->DataType() == ftBlob || F->DataType() == ftGraphic);
}

void T_DBMemo::DataChange()
{
    const TField* F = Field();
    Showing = true;
    if (F && BlobBound()) {
        // A text fetched by double click has to survive the refresh while the record is in edit,
        // or the memo would fall back to its placeholder.
        if (IsAutoDisplay || (Link.Editing() && Loaded)) {
            // LoadMemo returns at once while Loaded is set, so it must be cleared for a fresh
            // read. LoadMemo then sets Showing itself and ends with EditingChange, which is why
            // this branch can return early.
            Loaded = false;
            Showing = false;
            LoadMemo();
            return;
        }
        // The field's label in brackets stands in for the text until it is fetched.
        setPlainText(QStringLiteral("(%1)").arg(F->DisplayLabel()));
        Loaded = false;
    } else {
        setPlainText(F ? F->Text() : FDesigning ? objectName() : QString());
        Loaded = F != nullptr;
    }
    Showing = false;
    EditingChange();
}

void T_DBMemo::SetDesigning(bool Value)
{
    FDesigning = Value;
    DataChange();
}

void T_DBMemo::LoadMemo()
{
    if (Loaded || !BlobBound())
        return;
    Showing = true;
    try {
        setPlainText(Field()->AsString());
        Loaded = true;
    } catch (const EInvalidOperation& E) {
        // Loaded stays false, so the message shown in place of the text is read-only.
        setPlainText(QStringLiteral("(%1)").arg(E.Message()));
    }
    Showing = false;
    EditingChange();
}

void T_DBMemo::UpdateData()
{
    if (TField* F = Field())
        F->SetAsString(toPlainText());
}

void T_DBMemo::EditingChange()
{
    // Both conditions are needed: without Loaded the user could type into the placeholder and have
    // it written over the real text.
    setReadOnly(!(Link.Editing() && Loaded));
}

void T_DBMemo::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    QTextOption Option = document()->defaultTextOption();
    Option.setAlignment(Value == taRightJustify ? Qt::AlignRight : Value == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
    document()->setDefaultTextOption(Option);
}

void T_DBMemo::keyPressEvent(QKeyEvent* Event)
{
    // Esc does not take back the whole text unseen: it goes to the form,
    // which asks what becomes of the typing when it closes.
    if (Event->key() == Qt::Key_Escape) {
        Event->ignore();
        return;
    }
    const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    // Without FWantReturns a plain Enter is left to the parent widget, while Ctrl+Enter still
    // reaches the memo.
    if (Enter && !FWantReturns && !(Event->modifiers() & Qt::ControlModifier)) {
        Event->ignore();
        return;
    }
    if (ChangesText(*Event) || Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        // Loaded is tested first, so a key pressed on the placeholder does not put the record into
        // edit.
        if (!Loaded || !Link.Edit()) {
            Event->accept();
            return;
        }
    }
    // Only keys that add text are measured against the limit, so Delete and Backspace still work
    // in a full memo.
    const bool Adds = (!Event->text().isEmpty() && Event->text().at(0).isPrint()) ||
                      Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    if (Adds && Room() <= 0) {
        MessageBeep(TBeepKind::Warning);
        Event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

int T_DBMemo::Room() const
{
    if (FMaxLength <= 0)
        return std::numeric_limits<int>::max();
    // Selected text will be replaced and does not count. With a limit of 10, 8 characters and 3 of
    // them selected, 5 are kept and 5 more fit. The result is negative when the field's text is
    // already longer than the limit.
    const int Kept = int(toPlainText().size() - textCursor().selectedText().size());
    return FMaxLength - Kept;
}

void T_DBMemo::insertFromMimeData(const QMimeData* Source)
{
    const int Left = Room();
    if (!Source || !Source->hasText() || Source->text().size() <= Left) {
        QPlainTextEdit::insertFromMimeData(Source);
        return;
    }
    if (Left <= 0) {
        MessageBeep(TBeepKind::Warning);
        return;
    }
    // A text that is too long is cut, not refused: with room for 5, a paste of 8 characters
    // inserts the first 5.
    textCursor().insertText(Source->text().left(Left));
}

void T_DBMemo::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // The first double click on a placeholder fetches the text; only on a loaded text does it
    // select a word as usual.
    if (!Loaded)
        LoadMemo();
    else
        QPlainTextEdit::mouseDoubleClickEvent(Event);
}

void T_DBMemo::DoExit()
{
    try {
        if (BlobBound())
            Link.UpdateRecord();
    } catch (...) {
        // The focus comes back without selecting the text, and the exception goes on to the
        // caller.
        setFocus();
        throw;
    }
}

void T_DBMemo::focusInEvent(QFocusEvent* Event)
{
    QPlainTextEdit::focusInEvent(Event);
    Entry.Enter();
}

void T_DBMemo::focusOutEvent(QFocusEvent* Event)
{
    QPlainTextEdit::focusOutEvent(Event);
    if (!Entry.Leave(*Event))
        return;
    AtControlEdge([this] { DoExit(); });
    KeepFocusAgainstPress(*this, *Event);
}
