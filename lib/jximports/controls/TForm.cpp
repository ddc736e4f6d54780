#include "lib/jximports/controls/TForm.h"

#include "lib/jximports/controls/CommandGate.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/DataAware.h"
#include "lib/jximports/controls/TypedWork.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgCount.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

#include <algorithm>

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
    // Every command of a form takes in what is typed first.
    InstallCommandGate();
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

// The close guard. Whatever way a form is left without its own result (Esc,
// the close box, Alt+F4, a button that cancels), what was typed into it is
// not dropped unseen: an open cell editor and a focused control's text go
// into their records, the form's own close query runs, and then each data set
// its data-aware controls edit that still holds a change makes the form ask
// "Sollen die Änderungen noch gespeichert werden ?": "Ja" stores, "Nein"
// drops, "Abbrechen" stays. A new row nobody typed into goes without a
// question. Only what the user worked on through the form's controls counts:
// a record the program changed on its own, or one that was already being
// edited when the form showed, belongs to whoever changed it and is left to it.
// A form whose own close query asks the user keeps its question alone.
namespace {

bool Editing(const TDataSet& D)
{
    return D.Active() && (D.State() == dsEdit || D.State() == dsInsert);
}

// The tags of the form's own controls, not those of windows it owns.
QList<TDataAwareTag*> TagsOf(const QWidget& Form)
{
    QList<TDataAwareTag*> Tags;
    // Plain objects without a meta-object of their own: found by their type.
    for (QObject* Child : Form.findChildren<QObject*>()) {
        auto* Tag = dynamic_cast<TDataAwareTag*>(Child);
        if (!Tag)
            continue;
        const QObject* Control = Tag->parent();
        if (Control == &Form || (Control->isWidgetType() && static_cast<const QWidget*>(Control)->window() == &Form))
            Tags << Tag;
    }
    return Tags;
}

QList<TDataSet*> EditedDataSets(const QWidget& Form)
{
    QList<TDataSet*> Sets;
    for (const TDataAwareTag* Tag : TagsOf(Form))
        if (TDataSet* D = Tag->EditedDataSet(); D && !Sets.contains(D))
            Sets << D;
    return Sets;
}

// Whether the user worked on D through one of the form's controls since it showed.
bool WorkedOn(const QWidget& Form, const TDataSet* D)
{
    for (const TDataAwareTag* Tag : TagsOf(Form))
        if (Tag->EditedDataSet() == D && Tag->Touched(D))
            return true;
    return false;
}

// The data sets being edited when the form showed.
class TEditingAtShow : public QObject {
public:
    explicit TEditingAtShow(QObject* Form) : QObject(Form) {}
    QList<TDataSet*> DataSets;
    static TEditingAtShow* Of(const QObject& Form)
    {
        for (QObject* Child : Form.children())
            if (auto* Found = dynamic_cast<TEditingAtShow*>(Child))
                return Found;
        return nullptr;
    }
};

}  // namespace

QList<TDataSet*> TakeTypedWork(const QWidget& Form)
{
    for (const TDataAwareTag* Tag : TagsOf(Form)) {
        try {
            Tag->TakeTypedText();
        } catch (const std::exception&) {
            // The cell keeps its text; the question offers to store it, and
            // storing it shows what is wrong with it.
        }
    }
    QList<TDataSet*> Unwritten;
    for (TDataSet* D : EditedDataSets(Form)) {
        if (!Editing(*D))
            continue;
        try {
            D->UpdateRecord();
        } catch (const std::exception&) {
            Unwritten << D;
        }
    }
    return Unwritten;
}

namespace {

// How many masters D follows: a detail's pending row is stored when its
// master's row is dropped, so dropping goes from the deepest detail up.
int MasterDepth(const TDataSet* D)
{
    int Depth = 0;
    for (auto* T = dynamic_cast<const TTable*>(D); T && T->MasterSource() && Depth < 16;
         T = dynamic_cast<const TTable*>(T->MasterSource()->DataSet()))
        ++Depth;
    return Depth;
}

void DetailsFirst(QList<TDataSet*>& DataSets)
{
    std::stable_sort(DataSets.begin(), DataSets.end(),
                     [](const TDataSet* A, const TDataSet* B) { return MasterDepth(A) > MasterDepth(B); });
}

// Asks about the changed data sets; false when the form stays open.
bool GuardTypedWork(const QWidget& Form, const QList<TDataSet*>& Unwritten)
{
    const TEditingAtShow* AtShow = TEditingAtShow::Of(Form);
    QList<TDataSet*> Changed, EmptyRows;
    for (TDataSet* D : EditedDataSets(Form)) {
        if (!Editing(*D) || (AtShow && AtShow->DataSets.contains(D)) || !WorkedOn(Form, D))
            continue;
        if (D->Modified() || Unwritten.contains(D))
            Changed << D;
        else if (D->State() == dsInsert)
            EmptyRows << D;
    }
    if (!Changed.isEmpty()) {
        const int Answer =
            MessageDlg(QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"), mtConfirmation, mbYesNoCancel);
        if (Answer != mrYes && Answer != mrNo)
            return false;
        if (Answer == mrNo)
            DetailsFirst(Changed);
        for (TDataSet* D : std::as_const(Changed)) {
            if (!Editing(*D))
                continue;
            if (Answer == mrNo) {
                D->Cancel();
                continue;
            }
            try {
                D->Post();
            } catch (const std::exception& E) {
                ReportControlError(E);
                return false;
            }
        }
    }
    for (TDataSet* D : std::as_const(EmptyRows))
        if (Editing(*D) && !D->Modified())
            D->Cancel();
    return true;
}

}  // namespace

bool TForm::TryClose()
{
    Closing = true;
    bool CanClose = true;
    TCloseAction Action = caHide;
    // Only a way out without the form's own result is guarded: its OK or
    // save has decided about the records itself.
    const bool Guarded = isVisible() && (Result == mrNone || Result == mrCancel);
    try {
        const QList<TDataSet*> Unwritten = Guarded ? TakeTypedWork(*this) : QList<TDataSet*>();
        const int BoxesBefore = MessageBoxesShown();
        FormCloseQuery(CanClose);
        // A form whose own close query asked has decided with the user.
        if (CanClose && Guarded && MessageBoxesShown() == BoxesBefore)
            CanClose = GuardTypedWork(*this, Unwritten);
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
    if (Preview) {
        qApp->installEventFilter(PreviewFilter);
        // The gate sees a key before the form's handler does.
        InstallCommandGate();
    } else
        qApp->removeEventFilter(PreviewFilter);
}

void TForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (Event->spontaneous())
        return;
    TEditingAtShow* AtShow = TEditingAtShow::Of(*this);
    if (!AtShow)
        AtShow = new TEditingAtShow(this);
    AtShow->DataSets.clear();
    for (TDataAwareTag* Tag : TagsOf(*this))
        Tag->Forget();
    for (TDataSet* D : EditedDataSets(*this))
        if (Editing(*D))
            AtShow->DataSets << D;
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
