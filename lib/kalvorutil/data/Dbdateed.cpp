/*
 * Ties the date edit's text to a database field through the data link. Field changes come in
 * through DataChange, which sets the text under the Showing flag, so that only other text changes
 * mark the link modified. On leaving or hand-in, DoExit asks the link to update, and UpdateData
 * writes the text to the field.
 */
#include "lib/kalvorutil/data/Dbdateed.h"

#include "lib/jximports/controls/CommandGate.h"
#include "lib/jximports/controls/DataAware.h"

#include <QKeyEvent>

TDBDateEdit::TDBDateEdit(QWidget* Parent) : TDateEdit(Parent)
{
    TagDataAware(this, [this] { return DataSource(); });
    setReadOnly(false);
    Link.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
    Link.OnUpdateData = [this](TFieldDataLink&) { UpdateData(); };
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!Showing)
            Link.Modified();
    });
    // The modified mark falls only after DoExit returns; when it throws, the text still counts as
    // not handed in.
    SetHandIn(*this, {[this] { return isModified(); },
                      [this] {
                          DoExit();
                          setModified(false);
                      }});
}

TDBDateEdit::~TDBDateEdit()
{
    // Link is destroyed after this body, so a late change notice must no longer find DataChange.
    Link.OnDataChange = nullptr;
}

void TDBDateEdit::DataChange()
{
    const TField* F = Field();
    if (!F)
        return;
    Showing = true;
    setText(F->IsNull() ? QString() : DateEditText(F->AsDateTime()));
    Showing = false;
}

void TDBDateEdit::UpdateData()
{
    TField* F = Field();
    if (!F)
        return;
    // Without edit mode the typed text is dropped and the field's value shown again.
    if (!Link.Edit()) {
        DataChange();
        return;
    }
    const QString T = text();
    // A non-blank among the first two characters counts as content: " 5" is written, "" and two
    // blanks clear the field.
    if ((T.size() > 0 && T.at(0).unicode() > 32) || (T.size() > 1 && T.at(1).unicode() > 32))
        F->SetAsString(T);
    else
        F->Clear();
}

void TDBDateEdit::mousePressEvent(QMouseEvent* Event)
{
    if (!isReadOnly())
        Link.Edit();
    TDateEdit::mousePressEvent(Event);
}

void TDBDateEdit::keyPressEvent(QKeyEvent* Event)
{
    const int Key = Event->key();
    const bool Navigation = Key == Qt::Key_PageUp || Key == Qt::Key_PageDown || Key == Qt::Key_End
                            || Key == Qt::Key_Home || Key == Qt::Key_Left || Key == Qt::Key_Right
                            || Key == Qt::Key_Up || Key == Qt::Key_Down;
    // Typing a date puts the row into edit first, as in the edit; a refusal
    // blocks the key.
    const bool Typing = (!Event->text().isEmpty() && Event->text().at(0).isPrint() &&
                         !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) ||
                        Key == Qt::Key_Backspace || Key == Qt::Key_Delete;
    // Arrow keys need edit mode too, so Alt+Down opens no calendar on a refused row; Tab and
    // Escape pass.
    if ((Navigation || Typing) && (isReadOnly() || !Link.Edit())) {
        Event->accept();
        return;
    }
    TDateEdit::keyPressEvent(Event);
}

void TDBDateEdit::DoExit()
{
    if (Field()) {
        try {
            Link.UpdateRecord();
        } catch (...) {
            setFocus();
            throw;
        }
    }
    if (OnExit)
        OnExit(this);
}
