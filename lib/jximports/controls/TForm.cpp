#include "lib/jximports/controls/TForm.h"

#include "lib/jximports/system/MessageDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

class TForm::TKeyPreview : public QObject {
public:
    explicit TKeyPreview(TForm& Form) : QObject(&Form), Form(Form) {}

protected:
    // A key pressed in one of the form's controls goes to FormKeyDown first;
    // a key the handler used up (set to 0) never reaches the control.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::KeyPress || !Watched->isWidgetType())
            return false;
        auto* Widget = static_cast<QWidget*>(Watched);
        if (Widget == &Form || !Form.isAncestorOf(Widget))
            return false;
        auto* Key = static_cast<QKeyEvent*>(Event);
        int Code = Key->key();
        Form.FormKeyDown(Code, Key->modifiers());
        return Code == 0;
    }

private:
    TForm& Form;
};

TForm::TForm(QWidget* Owner, Qt::WindowFlags Flags) : QDialog(Owner, Flags)
{
}

int TForm::ShowModal()
{
    Result = mrNone;
    exec();
    if (Result == mrNone)
        Result = mrCancel;
    return Result;
}

void TForm::SetModalResult(int Value)
{
    Result = Value;
    if (Value != mrNone && isVisible() && !Closing)
        TryClose();
}

bool TForm::CloseForm()
{
    if (Result == mrNone)
        Result = mrCancel;
    return TryClose();
}

void TForm::done(int Code)
{
    // QDialog's own codes: Rejected is 0, which would read as "no result".
    const int Mapped = Code == QDialog::Accepted ? mrOk : Code == QDialog::Rejected ? mrCancel : Code;
    if (Closing) {
        QDialog::done(Mapped);
        return;
    }
    if (isVisible())
        SetModalResult(Mapped);
    else
        Result = Mapped;
}

bool TForm::TryClose()
{
    Closing = true;
    bool CanClose = true;
    TCloseAction Action = caHide;
    try {
        FormCloseQuery(CanClose);
        if (CanClose)
            FormClose(Action);
    } catch (...) {
        Closing = false;
        throw;
    }
    Closing = false;
    if (!CanClose || Action == caNone) {
        Result = mrNone;
        return false;
    }
    if (Action == caMinimize) {
        showMinimized();
        Result = mrNone;
        return false;
    }
    Closing = true;
    QDialog::done(Result == mrNone ? mrCancel : Result);
    Closing = false;
    return true;
}

void TForm::SetKeyPreview(bool Value)
{
    if (Value == Preview)
        return;
    Preview = Value;
    if (!PreviewFilter)
        PreviewFilter = new TKeyPreview(*this);
    if (Preview)
        qApp->installEventFilter(PreviewFilter);
    else
        qApp->removeEventFilter(PreviewFilter);
}

void TForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (!Event->spontaneous())
        FormShow();
}

void TForm::closeEvent(QCloseEvent* Event)
{
    Event->ignore();
    if (Closing)
        return;
    if (Result == mrNone)
        Result = mrCancel;
    if (TryClose())
        Event->accept();
}

void TForm::changeEvent(QEvent* Event)
{
    QDialog::changeEvent(Event);
    if (Event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        FormActivate();
    else
        FormDeactivate();
}

void TForm::keyPressEvent(QKeyEvent* Event)
{
    if (Preview) {
        int Code = Event->key();
        FormKeyDown(Code, Event->modifiers());
        if (Code == 0)
            return;
    }
    QDialog::keyPressEvent(Event);
}
