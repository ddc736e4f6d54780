/*
 * Holds the two dialogs that edit a hint, a text made of a tip, "|" and a status text.
 * TfrmHintEditor takes a hint apart in SetHint and puts it together again in Hint().
 * TJXHintEditorForm keeps the text last set or applied in FCurrent; FormShow splits it into the
 * edits and JoinedText joins them. Its eventFilter watches edits and buttons and carries the
 * shortcuts, the right-button drags and the kept selections. The ten trays and the window position
 * live in file-level variables, read by the constructor and written by done().
 */
#include "tools/designer/editors/HintEditor.h"

#include "tools/designer/editors/Editors.h"
#include "tools/designer/editors/HintText.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace DesignTime {

namespace {

QLabel* Label(QWidget* Parent, const QString& Text, int X, int Y)
{
    auto* L = new QLabel(Text, Parent);
    L->move(X, Y);
    L->adjustSize();
    return L;
}

QPushButton* Button(QWidget* Parent, const QString& Text, const QRect& Place)
{
    auto* B = new QPushButton(Text, Parent);
    B->setGeometry(Place);
    return B;
}

}  // namespace

// --- Hint Editor -------------------------------------------------------------

TfrmHintEditor::TfrmHintEditor(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Hint Editor"));
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(12);
    setFont(F);
    // Wider than its controls where the title bar needs it.
    setFixedSize(std::max(267, TitleWidth(*this)), 179);
    Label(this, QStringLiteral("Tip Text:"), 8, 8);
    memTip = new QPlainTextEdit(this);
    memTip->setObjectName(QStringLiteral("memTip"));
    memTip->setGeometry(8, 24, 253, 53);
    memTip->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(memTip, &QPlainTextEdit::textChanged, this, [this] {
        // At most 255 characters, as the memo holds.
        const QString T = memTip->toPlainText();
        // setPlainText emits textChanged again, so this handler runs nested, finds 255 characters
        // and stops. It also puts the caret at the start, hence the move to the end.
        if (T.size() > 255) {
            memTip->setPlainText(T.left(255));
            memTip->moveCursor(QTextCursor::End);
        }
    });
    Label(this, QStringLiteral("Status Text:"), 8, 84);
    txtHint = new QLineEdit(this);
    txtHint->setObjectName(QStringLiteral("txtHint"));
    txtHint->setGeometry(8, 100, 253, 23);
    // The limit holds for setText too, so a status text of 120 characters loses its last 20 when
    // SetHint fills the edit.
    txtHint->setMaxLength(100);
    btnCopy = Button(this, QStringLiteral("Kopieren"), {9, 136, 73, 29});
    btnOK = Button(this, QStringLiteral("OK"), {95, 136, 73, 29});
    btnCancel = Button(this, QStringLiteral("Abbrechen"), {173, 136, 88, 29});
    btnOK->setDefault(true);
    connect(btnCopy, &QPushButton::clicked, this, &TfrmHintEditor::btnCopyClick);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    memTip->setFocus();
}

void TfrmHintEditor::SetHint(const QString& Hint)
{
    const THintParts Parts = SplitHint(Hint);
    QStringList Lines;
    ParseText(Lines, Parts.Tip);
    memTip->setPlainText(Lines.join(QLatin1Char('\n')));
    txtHint->setText(Parts.Status);
}

// Counterpart of SetHint: the memo's lines go through ExtractText to become one tip. CopyRequested
// is passed on to JoinHint, so the result is meant to be read once a button has closed the dialog.
QString TfrmHintEditor::Hint() const
{
    QString Tip;
    ExtractText(memTip->toPlainText().split(QLatin1Char('\n')), Tip);
    return JoinHint(Tip, txtHint->text(), CopyRequested);
}

void TfrmHintEditor::btnCopyClick()
{
    CopyRequested = true;
    accept();
}

void TfrmHintEditor::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    memTip->selectAll();
}

// --- Hint bearbeiten ---------------------------------------------------------

namespace {

// Indexed by the tray's digit, not by its place on the form: entry 0 belongs to the tray shown
// last.
std::array<QString, 10> SharedTrays;
// A negative coordinate counts as "no position" and makes the constructor centre the dialog.
QPoint SharedPosition(-1, -1);

const char* const DragFormat = "application/x-quorbel-hint-edit";

}  // namespace

// Affects forms created afterwards; one that is still open writes its own trays and position back
// when it closes.
void TJXHintEditorForm::ResetSharedState()
{
    SharedTrays = {};
    SharedPosition = QPoint(-1, -1);
}

TJXHintEditorForm::TJXHintEditorForm(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Hint bearbeiten"));
    setFixedSize(632, 325);
    auto* pnlRahmen = new QFrame(this);
    pnlRahmen->setObjectName(QStringLiteral("pnlRahmen"));
    pnlRahmen->setFrameShape(QFrame::Panel);
    pnlRahmen->setFrameShadow(QFrame::Raised);
    pnlRahmen->setGeometry(8, 8, 616, 278);

    // The object name is the edit's identity: a drag carries it, and the "edtTray" prefix tells
    // the trays from the two hint edits in eventFilter.
    auto MakeEdit = [this, pnlRahmen](const QString& Name, const QRect& Place, const QString& Hint) {
        auto* E = new QLineEdit(pnlRahmen);
        E->setObjectName(Name);
        E->setGeometry(Place);
        E->setToolTip(Hint);
        E->setAcceptDrops(true);
        E->installEventFilter(this);
        return E;
    };
    auto* lblHint = Label(pnlRahmen, QStringLiteral("&Kurzhinweis (Tooltip):"), 16, 8);
    edtHint = MakeEdit(QStringLiteral("edtHint"), {16, 24, 584, 21}, QStringLiteral("Kurzhinweis (wie jetzt sichtbar)"));
    lblHint->setBuddy(edtHint);
    auto* lblStatus = Label(pnlRahmen, QStringLiteral("&Statuszeile (Nur bei Hint):"), 16, 52);
    edtStatus = MakeEdit(QStringLiteral("edtStatus"), {16, 68, 584, 21},
                         QStringLiteral("Hinweis für \"Application.OnHint\""));
    lblStatus->setBuddy(edtStatus);
    auto* bvlTrenner = new QFrame(pnlRahmen);
    bvlTrenner->setObjectName(QStringLiteral("bvlTrenner"));
    bvlTrenner->setFrameShape(QFrame::HLine);
    bvlTrenner->setFrameShadow(QFrame::Sunken);
    bvlTrenner->setGeometry(16, 98, 584, 2);
    Label(pnlRahmen, QStringLiteral("Ablagen (Mausklick-Drag&Drop: Rechts = Starten, Links = Ablegen/Abbrechen):"), 16,
          106)
        ->setTextFormat(Qt::PlainText);
    // Trays 1 to 5 on the left, 6 to 9 and 0 on the right.
    const int Digits[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    // Five rows in two columns: I = 9 is tray 0 at X = 316, Y = 126 + 4 * 28 = 238.
    for (int I = 0; I < 10; ++I) {
        const int D = Digits[I];
        const int X = I < 5 ? 16 : 316;
        const int Y = 126 + (I % 5) * 28;
        const QString N = QString::number(D);
        auto* L = Label(pnlRahmen, QStringLiteral("&") + N + QStringLiteral(":"), X, Y + 3);
        L->setObjectName(QStringLiteral("lblTray") + N);
        QLineEdit* E = MakeEdit(QStringLiteral("edtTray") + N, {X + 24, Y, 260, 21},
                                QStringLiteral("Ablage %1 (Kopieren: Strg-Shift-%1 / Einfügen: Strg-%1)").arg(D));
        L->setBuddy(E);
        FTrays[size_t(D)] = E;
        E->setText(SharedTrays[size_t(D)]);
    }
    btnUebernehmen = Button(this, QStringLiteral("Übernehmen"), {24, 294, 140, 25});
    btnUebernehmen->setToolTip(QStringLiteral("Änderungen übernehmen und Formular schliessen (ENTER)"));
    btnUebernehmen->setDefault(true);
    btnAnwenden = Button(this, QStringLiteral("&Anwenden"), {172, 294, 140, 25});
    btnAnwenden->setToolTip(QStringLiteral("Änderungen jetzt übernehmen (Strg-S)"));
    btnWiederrufen = Button(this, QStringLiteral("&Wiederrufen"), {320, 294, 140, 25});
    btnWiederrufen->setToolTip(QStringLiteral("Änderungen jetzt verwerfen (Strg-O)"));
    btnAbbrechen = Button(this, QStringLiteral("Abbrechen"), {468, 294, 140, 25});
    btnAbbrechen->setToolTip(QStringLiteral("Änderungen verwerfen und Formular schliessen (ESCAPE)"));
    // The buttons are watched as well, so that shortcuts such as Ctrl+S work while one of them has
    // the focus.
    for (QPushButton* B : {btnUebernehmen, btnAnwenden, btnWiederrufen, btnAbbrechen})
        B->installEventFilter(this);
    connect(btnUebernehmen, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAnwenden, &QPushButton::clicked, this, &TJXHintEditorForm::btnAnwendenClick);
    connect(btnWiederrufen, &QPushButton::clicked, this, &TJXHintEditorForm::btnWiederrufenClick);

    if (SharedPosition.x() < 0 || SharedPosition.y() < 0) {
        // On a 1920 x 1080 screen at (0, 0), (959, 539) minus (315, 162) puts the window at (644,
        // 377).
        if (QScreen* S = QGuiApplication::primaryScreen())
            move(S->geometry().center() - rect().center());
    } else {
        move(SharedPosition);
    }
}

TJXHintEditorForm::~TJXHintEditorForm() = default;

// Trays and position are kept on cancel too. StoreState goes first, so the position is read before
// the base class hides the window.
void TJXHintEditorForm::done(int Result)
{
    StoreState();
    QDialog::done(Result);
}

void TJXHintEditorForm::StoreState()
{
    for (int D = 0; D < 10; ++D)
        SharedTrays[size_t(D)] = FTrays[size_t(D)]->text();
    SharedPosition = pos();
}

void TJXHintEditorForm::SetHint(const QString& Text)
{
    FCurrent = Text;
    FormShow();
}

// Splits at the first bar: "A|B|C" gives "A" and "B|C". It overwrites whatever the two edits hold,
// which is how "Wiederrufen" discards changes.
void TJXHintEditorForm::FormShow()
{
    const qsizetype Bar = FCurrent.indexOf(QLatin1Char('|'));
    edtHint->setText(Bar < 0 ? FCurrent : FCurrent.left(Bar));
    edtStatus->setText(Bar < 0 ? QString() : FCurrent.mid(Bar + 1));
    edtHint->setFocus();
    edtHint->selectAll();
}

QString TJXHintEditorForm::JoinedText() const
{
    return edtStatus->text().isEmpty() ? edtHint->text() : edtHint->text() + QLatin1Char('|') + edtStatus->text();
}

void TJXHintEditorForm::btnAnwendenClick()
{
    FCurrent = JoinedText();
    if (OnApply)
        OnApply(FCurrent);
    // Splits the text anew: with "A|B" typed into edtHint and an empty status, the edits now show
    // "A" and "B".
    FormShow();
}

// Goes back to FCurrent, so after "Anwenden" it returns to the applied text and not to the one the
// dialog opened with. The trays stay as they are.
void TJXHintEditorForm::btnWiederrufenClick()
{
    FormShow();
}

void TJXHintEditorForm::DropOnTray(QLineEdit* Target, QLineEdit* Source)
{
    Target->setText(Source->hasSelectedText() ? Source->selectedText() : Source->text());
    Target->setFocus();
}

void TJXHintEditorForm::DropOnEdit(QLineEdit* Target, QLineEdit* Source, int X)
{
    // insert() replaces a selection in the target, so X counts just when there is none. With
    // letters 7 pixels wide, "abcdef" and X = 30, the caret goes after "abcd" (28 pixels).
    if (!Target->hasSelectedText()) {
        // The caret goes after the longest beginning that fits left of X.
        QString Head = Target->text();
        const QFontMetrics M(font());
        while (!Head.isEmpty() && M.horizontalAdvance(Head) > X)
            Head.chop(1);
        Target->setCursorPosition(int(Head.size()));
    }
    Target->insert(Source->hasSelectedText() ? Source->selectedText() : Source->text());
    Target->setFocus();
}

// True means the key is used up; false lets the watched widget have it as well, also after a beep.
// Up and Down move the focus and still return false.
bool TJXHintEditorForm::FormKeyDown(QKeyEvent* Key)
{
    auto* Focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    const bool Ctrl = Key->modifiers() & Qt::ControlModifier;
    if (!Ctrl) {
        if (Key->key() == Qt::Key_Up)
            focusNextPrevChild(false);
        else if (Key->key() == Qt::Key_Down)
            focusNextPrevChild(true);
        return false;
    }
    switch (Key->key()) {
    case Qt::Key_O: btnWiederrufen->click(); return true;
    case Qt::Key_S: btnAnwenden->click(); return true;
    case Qt::Key_N:
        if (!Focused) {
            MessageBeep(TBeepKind::Warning);
            return false;
        }
        Focused->deselect();
        return true;
    case Qt::Key_A:
        if (!Focused) {
            MessageBeep(TBeepKind::Warning);
            return false;
        }
        Focused->selectAll();
        return true;
    default: break;
    }
    // The digit of the key, also when Shift turned it into its character.
    static const QString Shifted = QStringLiteral("=!\"§$%&/()");
    // A character's place in Shifted is its digit: Shift+7 on a German keyboard gives "/", at
    // index 7. The key code is tried as a digit first, then the key's text, and last the key code
    // as a Latin-1 character, for keys whose text is empty or a control character under Ctrl.
    int Digit = -1;
    if (Key->key() >= Qt::Key_0 && Key->key() <= Qt::Key_9)
        Digit = Key->key() - Qt::Key_0;
    else if (!Key->text().isEmpty() && Shifted.contains(Key->text().at(0)))
        Digit = int(Shifted.indexOf(Key->text().at(0)));
    else if (Key->key() < 0x100 && Shifted.contains(QChar(Key->key())))
        Digit = int(Shifted.indexOf(QChar(Key->key())));
    if (Digit < 0)
        return false;
    QLineEdit* Tray = FTrays[size_t(Digit)];
    // With Shift, the selection of edtHint or edtStatus replaces the tray's text. Unlike a drag,
    // this needs a selection; without one the tray stays unchanged.
    if (Key->modifiers() & Qt::ShiftModifier) {
        for (QLineEdit* E : {edtHint, edtStatus})
            if (Focused == E && E->hasSelectedText()) {
                Tray->setText(E->selectedText());
                return true;
            }
        MessageBeep(TBeepKind::Warning);
        return false;
    }
    // Without Shift, the tray's text goes into the focused hint edit. An empty tray is turned down
    // first, since inserting nothing would still delete the edit's selection.
    if (Tray->text().isEmpty()) {
        MessageBeep(TBeepKind::Warning);
        return false;
    }
    if (Focused == edtHint || Focused == edtStatus) {
        Focused->insert(Tray->hasSelectedText() ? Tray->selectedText() : Tray->text());
        return true;
    }
    MessageBeep(TBeepKind::Warning);
    return false;
}

bool TJXHintEditorForm::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* Edit = qobject_cast<QLineEdit*>(Watched);
    switch (Event->type()) {
    case QEvent::FocusOut:
        // The edits keep their selection when they lose the focus: a tray's
        // selected part is what Ctrl+digit inserts into the hint.
        if (Edit && Edit->hasSelectedText()) {
            const int Start = Edit->selectionStart(), Length = int(Edit->selectedText().size());
            const bool CaretAtStart = Edit->cursorPosition() == Start;
            // The edit handles the event here, through QObject, where event() is public, and then
            // gets its selection back. Returning true keeps the event from reaching the edit a
            // second time, after the selection was restored.
            static_cast<QObject*>(Edit)->event(Event);
            // A negative length leaves the caret at the left end: start 2 and length 3 with the
            // caret at 2 become setSelection(5, -3).
            if (CaretAtStart)
                Edit->setSelection(Start + Length, -Length);
            else
                Edit->setSelection(Start, Length);
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto* Key = static_cast<QKeyEvent*>(Event);
        if (Key->text() == QString(QChar(30)))
            return true;
        return FormKeyDown(Key);
    }
    case QEvent::MouseButtonPress:
        // A right-button press on a non-empty edit starts a drag at once.
        if (Edit && static_cast<QMouseEvent*>(Event)->button() == Qt::RightButton && !Edit->text().isEmpty()) {
            // The press is consumed, so the edit's selection survives and can be dragged. The drag
            // carries the edit's name; the text itself is read from the edit at the drop.
            auto* Drag = new QDrag(Edit);
            auto* Data = new QMimeData;
            Data->setData(QString::fromLatin1(DragFormat), Edit->objectName().toUtf8());
            Drag->setMimeData(Data);
            Drag->exec(Qt::CopyAction);
            return true;
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        if (!Edit)
            break;
        auto* Drop = static_cast<QDropEvent*>(Event);
        const QByteArray Name = Drop->mimeData()->data(QString::fromLatin1(DragFormat));
        auto* Source = Name.isEmpty() ? nullptr : findChild<QLineEdit*>(QString::fromUtf8(Name));
        const bool TargetIsTray = Edit->objectName().startsWith(QLatin1String("edtTray"));
        const bool SourceIsTray = Source && Source->objectName().startsWith(QLatin1String("edtTray"));
        // Drops go between the two groups, hint edit to tray or tray to hint edit. Tray to tray,
        // edtHint to edtStatus and drags without a known name are refused.
        const bool Accept = Source && (TargetIsTray ? !SourceIsTray : SourceIsTray);
        if (!Accept) {
            // Returning true on refusal as well keeps QLineEdit's own text drop from running.
            Drop->ignore();
            return true;
        }
        Drop->acceptProposedAction();
        if (Event->type() == QEvent::Drop) {
            if (TargetIsTray)
                DropOnTray(Edit, Source);
            else
                DropOnEdit(Edit, Source, int(Drop->position().x()));
        }
        return true;
    }
    default: break;
    }
    return QDialog::eventFilter(Watched, Event);
}

}  // namespace DesignTime
