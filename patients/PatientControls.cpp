/*
 * Ties a combo, a check box and a picture label to a data field. Changes of the row or the field
 * reach DataChange through the link, which redraws the control; a user's input puts the source
 * into edit mode before it is written. In the combo, Showing keeps refreshes from nesting and from
 * counting as input. List choices and clicks are stored at once, typed text when the link updates
 * its record.
 */
#include "patients/PatientControls.h"

#include "lib/jximports/controls/ListSteps.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "platform/engine/TField.h"
#include "platform/imaging/Graphic.h"

#include <QLineEdit>
#include <QPixmap>
#include <QTimer>

namespace {

// A null field matches no entry, not even a stored 0. Texts compare without case, so "a2" finds
// "A2"; other values compare as numbers.
bool SameValue(const QVariant& Stored, const TField& F)
{
    if (F.IsNull())
        return false;
    if (Stored.typeId() == QMetaType::QString)
        return F.AsString().compare(Stored.toString(), Qt::CaseInsensitive) == 0;
    return F.AsFloat() == Stored.toDouble();
}

}  // namespace

TDBWertCombo::TDBWertCombo(QWidget* Parent) : QComboBox(Parent)
{
    Link.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
    Link.OnActiveChange = [this](TFieldDataLink&) { DataChange(); };
    Link.OnUpdateData = [this](TFieldDataLink&) { UpdateData(); };
    connect(this, &QComboBox::activated, this, [this](int Index) { AtControlEdge([&] { Choose(Index); }); });
    // The steps are gathered in a callback because both handlers are still empty during
    // construction.
    RunListStepsOnClosedChoice(*this, [this] {
        TListSteps Steps;
        if (OnDropDown)
            Steps.BeforeOpen = [this] { AtControlEdge([this] { OnDropDown(); }); };
        if (OnCloseUp)
            Steps.AfterClose = [this] { CloseUp(); };
        return Steps;
    });
}

void TDBWertCombo::SetWerte(const TWertListe& Werte)
{
    Showing = true;
    List = Werte;
    clear();
    for (const auto& [Text, Value] : List)
        addItem(Text);
    // Must be cleared first, or DataChange returns at once and Qt's automatic choice of the first
    // item stays.
    Showing = false;
    DataChange();
}

void TDBWertCombo::FillFrom(TDataSet& Table, const QString& Key, const QString& Shown, bool ShowKey)
{
    TWertListe Werte;
    if (Table.Active()) {
        Table.VisitRows(0, 100000, [&](int) {
            const QString K = Table.FieldByName(Key).AsString();
            const QString S = Table.FieldByName(Shown).AsString();
            Werte.emplace_back(ShowKey ? K + QStringLiteral("  ") + S : S, Table.FieldByName(Key).Value());
        });
    }
    SetWerte(Werte);
}

void TDBWertCombo::SetFreeText(bool Value)
{
    setEditable(Value);
    if (Value)
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
            if (!Showing && Link.DataSource()) {
                Link.DataSource()->Edit();
                Link.Modified();
            }
        });
}

void TDBWertCombo::Choose(int Index)
{
    // Qt can append typed text as a new item, whose index then lies beyond List.
    if (!Link.DataSource() || Index < 0 || Index >= static_cast<int>(List.size()))
        return;
    Link.DataSource()->Edit();
    if (TField* F = Field())
        F->SetValue(List[static_cast<size_t>(Index)].second);
}

void TDBWertCombo::DataChange()
{
    if (Showing)
        return;
    Showing = true;
    const TField* F = Field();
    int Found = -1;
    for (size_t i = 0; F && i < List.size(); ++i)
        if (SameValue(List[i].second, *F)) {
            Found = static_cast<int>(i);
            break;
        }
    setCurrentIndex(Found);
    // A value not in the list is shown as stored instead of leaving the box blank.
    if (isEditable())
        setEditText(Found >= 0 || !F ? currentText() : F->AsString());
    Showing = false;
}

void TDBWertCombo::UpdateData()
{
    // The shown text is stored, so an editable combo needs entries whose text equals their value.
    if (TField* F = Field(); F && isEditable())
        F->SetAsString(currentText());
}

void TDBWertCombo::focusOutEvent(QFocusEvent* Event)
{
    AtControlEdge([this] { Link.UpdateRecord(); });
    QComboBox::focusOutEvent(Event);
}

void TDBWertCombo::showPopup()
{
    if (OnDropDown)
        AtControlEdge([this] { OnDropDown(); });
    Offen = true;
    QComboBox::showPopup();
}

void TDBWertCombo::hidePopup()
{
    QComboBox::hidePopup();
    // Clearing Offen here makes a repeated hide, or one without an open list, run no close-up.
    if (!std::exchange(Offen, false) || !OnCloseUp)
        return;
    CloseUp();
}

void TDBWertCombo::CloseUp()
{
    // Callers have checked OnCloseUp. With this as context, a waiting call is dropped when the
    // combo is destroyed.
    if (CloseUpNachWahl)
        QTimer::singleShot(0, this, [this] { AtControlEdge([this] { OnCloseUp(); }); });
    else
        AtControlEdge([this] { OnCloseUp(); });
}

TDBWertCheck::TDBWertCheck(const QString& Caption, QWidget* Parent) : QCheckBox(Caption, Parent)
{
    Link.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
    Link.OnActiveChange = [this](TFieldDataLink&) { DataChange(); };
    // Qt emits clicked for the user's clicks but not for setChecked, so a refresh writes nothing
    // back.
    connect(this, &QCheckBox::clicked, this, [this](bool On) {
        AtControlEdge([&] {
            if (!Link.DataSource() || Showing)
                return;
            Link.DataSource()->Edit();
            if (TField* F = Link.Field())
                F->SetAsInteger(On ? 1 : 0);
        });
    });
}

void TDBWertCheck::DataChange()
{
    Showing = true;
    const TField* F = Link.Field();
    // Any number but 0 shows as checked: a stored 2 does too, and the next click stores 0.
    setChecked(F && !F->IsNull() && F->AsFloat() != 0);
    Showing = false;
}

TDBBild::TDBBild(QWidget* Parent) : QLabel(Parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Link.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
    Link.OnActiveChange = [this](TFieldDataLink&) { DataChange(); };
}

void TDBBild::DataChange()
{
    // Stays empty for a null or undecodable field, which clears the previous row's picture.
    QPixmap Shown;
    if (const TField* F = Link.Field(); F && !F->IsNull()) {
        try {
            Shown = QPixmap::fromImage(DecodeBlobPicture(F->Value().toByteArray(), F->FieldName()).Image());
        } catch (const std::exception&) {
            // A damaged picture shows as none; the row stays usable.
        }
    }
    setPixmap(Shown);
}

void TDBBild::mouseDoubleClickEvent(QMouseEvent* Event)
{
    QLabel::mouseDoubleClickEvent(Event);
    if (OnDblClick)
        AtControlEdge([this] { OnDblClick(); });
}
