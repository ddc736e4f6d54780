#include "core/TSuchDialog.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

TSuchDialog::TSuchDialog(QWidget* Owner, Qt::WindowFlags Flags) : QDialog(Owner, Flags) {}

TSuchDialog::~TSuchDialog() = default;

void TSuchDialog::SuchKnopfAnlegen(QWidget* Parent)
{
    NearestBut = new QToolButton(Parent);
    NearestBut->setCheckable(true);
    NearestBut->setChecked(true);
    NearestBut->setToolTip(QStringLiteral("Suche starten"));
    NearestBut->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
}

void TSuchDialog::done(int Result)
{
    if (Result == mrOk && tblSuchen->Active() && tblSuchen->IsEmpty()) {
        MessageBeep(TBeepKind::Warning);
        Result = mrCancel;
    } else if (Result == mrOk && Caller) {
        if (Caller->State() == dsInsert)
            Caller->Cancel();
        Caller->GotoCurrent(*tblSuchen);
    }
    QDialog::done(Result);
}

void TSuchDialog::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    raise();
    activateWindow();
    SearchED->setFocus();
}

bool TSuchDialog::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        if (FormKeyDown(Watched, Key->key(), Key->modifiers()))
            return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

bool TSuchDialog::FormKeyDown(QObject* Control, int Key, Qt::KeyboardModifiers Shift)
{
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
        if (Control != SearchED)
            return false;
        Key == Qt::Key_Down ? tblSuchen->Next() : tblSuchen->Prior();
        return true;
    default:
        return false;
    }
}
