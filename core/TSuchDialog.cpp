/*
 * Runs a search window over tblSuchen and, on OK, moves the Caller table to the row found. Key
 * presses pass from eventFilter to SuchTaste, which may end the dialog through done.
 * FormCloseQuery must run before FormClose: it settles the modal result and leaves in OkGedrueckt
 * whether OK was pressed, and FormClose acts on both.
 */
#include "core/TSuchDialog.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

TSuchDialog::TSuchDialog(QWidget* Owner, Qt::WindowFlags Flags) : TForm(Owner, Flags) {}

TSuchDialog::~TSuchDialog() = default;

void TSuchDialog::SuchKnopfAnlegen(QWidget* Parent)
{
    NearestBut = new QToolButton(Parent);
    NearestBut->setCheckable(true);
    NearestBut->setChecked(true);
    NearestBut->setToolTip(QStringLiteral("Suche starten"));
    NearestBut->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
}

bool TSuchDialog::Gewaehlt() const
{
    return tblSuchen && tblSuchen->Active() && !tblSuchen->IsEmpty();
}

void TSuchDialog::FormCloseQuery(bool& CanClose)
{
    TForm::FormCloseQuery(CanClose);
    OkGedrueckt = ModalResult() == mrOk;
    // OK on a closed or empty table becomes a cancel, so FormClose does not call GotoCurrent
    // without a row; the window still closes.
    if (OkGedrueckt && !Gewaehlt()) {
        MessageBeep(TBeepKind::Warning);
        SetModalResult(mrCancel);
    }
}

void TSuchDialog::FormClose(TCloseAction& Action)
{
    TForm::FormClose(Action);
    if (ModalResult() == mrOk && Caller) {
        // A row still being inserted in Caller is discarded before the move, along with its input.
        if (Caller->State() == dsInsert)
            Caller->Cancel();
        VorAuswahl();
        Caller->GotoCurrent(*tblSuchen);
    }
    // After OK on an empty table the result is mrCancel, yet Verlassen still gets false, because
    // OkGedrueckt keeps the key press.
    Verlassen(!OkGedrueckt);
}

void TSuchDialog::showEvent(QShowEvent* Event)
{
    // A search shown again starts without the result it was left with.
    if (!Event->spontaneous())
        SetModalResult(mrNone);
    TForm::showEvent(Event);
    raise();
    activateWindow();
    SearchED->setFocus();
}

bool TSuchDialog::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        if (SuchTaste(Watched, Key->key(), Key->modifiers()))
            return true;
    }
    return TForm::eventFilter(Watched, Event);
}

bool TSuchDialog::SuchTaste(QObject* Control, int Key, Qt::KeyboardModifiers Shift)
{
    // Dropping the other modifiers lets Enter on the keypad, which Qt flags with KeypadModifier,
    // count as unmodified.
    const Qt::KeyboardModifiers Held = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Held != Qt::NoModifier)
            return true;
        if (Control == grdSuchen || Control == SearchED)
            done(mrOk);
        else
            focusNextChild();
        return true;
    case Qt::Key_Escape:
        done(mrCancel);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (Held == Qt::ControlModifier) {
            Key == Qt::Key_Down ? focusNextChild() : focusPreviousChild();
            return true;
        }
        // From the search field the arrows move the table's cursor while typing focus stays; other
        // controls, the grid included, handle them themselves.
        if (Control != SearchED)
            return false;
        Key == Qt::Key_Down ? tblSuchen->Next() : tblSuchen->Prior();
        return true;
    default:
        return false;
    }
}
