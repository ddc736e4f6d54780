#include "lib/kalvorutil/data/_DBRadio.h"

#include "lib/jximports/controls/DataAware.h"
#include "lib/kalvorutil/data/_DBCtrls.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QRadioButton>

T_DBRadioGroup::T_DBRadioGroup(QWidget* Parent) : QGroupBox(Parent), Buttons(this)
{
    TagDataAware(this, [this] { return DataSource(); });
    setFocusPolicy(Qt::ClickFocus);
    setLayout(new QGridLayout);
    Link.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
    Link.OnUpdateData = [this](TFieldDataLink& L) {
        if (TField* F = L.Field())
            F->SetAsInteger(CurrentValue);
    };
}

T_DBRadioGroup::~T_DBRadioGroup()
{
    Link.OnDataChange = nullptr;
}

void T_DBRadioGroup::SetItems(const QStringList& Value)
{
    ItemList = Value;
    BuildButtons();
    DataChange();
}

void T_DBRadioGroup::SetValues(const QStringList& Value)
{
    ValueList = Value;
    DataChange();
}

void T_DBRadioGroup::SetColumns(int Value)
{
    ColumnCount = std::max(1, Value);
    BuildButtons();
}

void T_DBRadioGroup::BuildButtons()
{
    const int Checked = Selected;
    for (QAbstractButton* B : Buttons.buttons())
        delete B;
    auto* Grid = static_cast<QGridLayout*>(layout());
    const int Rows = (static_cast<int>(ItemList.size()) + ColumnCount - 1) / ColumnCount;
    for (int I = 0; I < ItemList.size(); ++I) {
        auto* B = new QRadioButton(ItemList.at(I), this);
        B->setFocusPolicy(Qt::NoFocus);
        Buttons.addButton(B, I);
        Grid->addWidget(B, I % std::max(Rows, 1), I / std::max(Rows, 1));
        // The button has toggled itself by now; a refused edit puts the old one back.
        connect(B, &QAbstractButton::clicked, this, [this, I] { ClickButton(I); });
    }
    Select(Checked);
}

void T_DBRadioGroup::Select(int Index)
{
    Selected = Index;
    Buttons.setExclusive(false);
    for (QAbstractButton* B : Buttons.buttons())
        B->setChecked(Buttons.id(B) == Index);
    Buttons.setExclusive(true);
}

void T_DBRadioGroup::DataChange()
{
    const TField* F = Field();
    InSetValue = true;
    SetValue(!F || F->IsNull() ? 0 : F->AsInteger());
}

void T_DBRadioGroup::SetValue(int Value)
{
    if (InSetValue) {
        Select(Value);
        InSetValue = false;
    }
    if (Value == CurrentValue)
        return;
    CurrentValue = Value;
    if (OnChange)
        OnChange(this);
}

void T_DBRadioGroup::ClickButton(int Index)
{
    if (Index != Selected && !Link.Edit()) {
        Select(Selected);
        return;
    }
    Select(Index);
    if (OnClick)
        OnClick(this);
    SetValue(Index);
    if (Link.Editing())
        Link.Modified();
}

void T_DBRadioGroup::keyPressEvent(QKeyEvent* Event)
{
    switch (Event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Space: Link.Edit(); break;
    // Esc goes on to the form, which asks what becomes of the change.
    case Qt::Key_Escape: Event->ignore(); return;
    // The arrows move the choice to the neighbouring button, as they do in
    // the platform's radio group; the first and last button stay put.
    case Qt::Key_Up:
    case Qt::Key_Left:
        if (Selected > 0)
            ClickButton(Selected - 1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        if (Selected + 1 < ItemList.size())
            ClickButton(Selected + 1);
        break;
    default: QGroupBox::keyPressEvent(Event); return;
    }
    Event->accept();
}

void T_DBRadioGroup::DoExit()
{
    try {
        Link.UpdateRecord();
    } catch (...) {
        setFocus();
        throw;
    }
}

// Another window taking the focus is no leaving of the control: the focus
// comes back to it with its window.
void T_DBRadioGroup::focusOutEvent(QFocusEvent* Event)
{
    QGroupBox::focusOutEvent(Event);
    if (Event->reason() == Qt::ActiveWindowFocusReason || Event->reason() == Qt::PopupFocusReason)
        return;
    AtControlEdge([this] { DoExit(); });
}
