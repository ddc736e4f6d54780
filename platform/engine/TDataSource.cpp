/*
 * Passes a data set's notices on to the controls and detail sets that follow it. A data set calls
 * Notify on its TDataSource, which runs its own handlers and then calls Notify on its registered
 * links; each link turns the event into one of its virtual functions. Source and link point at
 * each other, so SetDataSource keeps both sides in step through AddLink and RemoveLink. Links
 * remember their last active and editing state, and the source its last state, so a state notice
 * is reported further only where something differs.
 */
#include "platform/engine/TDataSource.h"

#include <algorithm>

TDataLink::TDataLink() = default;

TDataLink::~TDataLink()
{
    // An exception must not leave a destructor. The derived part is already gone here, so the
    // ActiveChanged this leads to is the empty one of TDataLink.
    try {
        SetDataSource(nullptr);
    } catch (...) {
        LogSwallowedError(QStringLiteral("Datenverbindung beim Lösen"));
    }
}

void TDataLink::SetDataSource(TDataSource* Value)
{
    if (Value == Source)
        return;
    if (Source)
        Source->RemoveLink(this);
    Source = Value;
    if (Source)
        Source->AddLink(this);
    // Both states are taken over before ActiveChanged, so the next deUpdateState is measured
    // against the new source.
    WasActive = Active();
    WasEditing = Editing();
    ActiveChanged();
}

TDataSet* TDataLink::DataSet() const
{
    return Source ? Source->DataSet() : nullptr;
}

bool TDataLink::Active() const
{
    return Source && Source->Enabled() && DataSet() && DataSet()->Active();
}

bool TDataLink::Editing() const
{
    return Active() && (DataSet()->State() == dsEdit || DataSet()->State() == dsInsert);
}

bool TDataLink::Edit()
{
    if (ReadOnly || !Active())
        return false;
    if (!Editing() && Source->AutoEdit) {
        try {
            Source->Edit();
        } catch (const EAbort&) {
            // An abort counts as a refusal; other errors reach the caller.
            return false;
        }
    }
    return Editing();
}

void TDataLink::Notify(TDataEvent Event, const TField* Field, int Distance)
{
    switch (Event) {
    case deUpdateState:
        if (Active() != WasActive) {
            // Stored before the call, so a notice arriving from within ActiveChanged does not
            // report the same change twice.
            WasActive = Active();
            ActiveChanged();
        }
        if (Editing() != WasEditing) {
            WasEditing = Editing();
            EditingChanged();
        }
        break;
    case deDataSetChange:
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled(Distance);
        break;
    case deRecordChange:
        RecordChanged(Field);
        break;
    case deUpdateData:
        UpdateData();
        break;
    case deLayoutChange:
        LayoutChanged();
        break;
    }
}

void TFieldDataLink::SetFieldName(const QString& Value)
{
    Name = Value;
    LayoutChanged();
}

TField* TFieldDataLink::Field() const
{
    // Looked up by name at each call, so no pointer to a field outlives the closing of the data
    // set.
    return Active() ? DataSet()->FindField(Name) : nullptr;
}

bool TFieldDataLink::CanModify() const
{
    TField* F = Field();
    return !ReadOnly && F && !F->ReadOnly() && DataSet()->CanModify();
}

void TFieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

void TFieldDataLink::UpdateRecord()
{
    UpdateData();
}

void TFieldDataLink::ActiveChanged()
{
    if (OnActiveChange)
        OnActiveChange(*this);
    RecordChanged(nullptr);
}

void TFieldDataLink::RecordChanged(const TField* ChangedField)
{
    // A null field stands for the whole row and passes; a change to another field is ignored.
    if (ChangedField && ChangedField != Field())
        return;
    IsModified = false;
    if (OnDataChange)
        OnDataChange(*this);
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange(*this);
}

void TFieldDataLink::UpdateData()
{
    if (!IsModified)
        return;
    if (OnUpdateData)
        OnUpdateData(*this);
    // Cleared only after the handler returns: if it throws, the value still counts as modified.
    IsModified = false;
}

TDataSource::~TDataSource()
{
    try {
        SetDataSet(nullptr);
    } catch (...) {
        LogSwallowedError(QStringLiteral("Datenquelle beim Lösen"));
    }
    // Walks a copy, because SetDataSource(nullptr) takes the link out of Links.
    for (TDataLink* L : std::vector<TDataLink*>(Links)) {
        try {
            L->SetDataSource(nullptr);
        } catch (...) {
            LogSwallowedError(QStringLiteral("Datenverbindung beim Lösen"));
        }
    }
}

void TDataSource::SetDataSet(TDataSet* Value)
{
    if (Value == Set)
        return;
    if (Set)
        Set->RemoveDataSource(this);
    Set = Value;
    if (Set)
        Set->AddDataSource(this);
    Notify(deUpdateState, nullptr, 0);
}

void TDataSource::SetEnabled(bool Value)
{
    IsEnabled = Value;
    Notify(deUpdateState, nullptr, 0);
}

TDataSetState TDataSource::State() const
{
    return Set && IsEnabled ? Set->State() : dsInactive;
}

void TDataSource::Edit()
{
    if (AutoEdit && State() == dsBrowse)
        Set->Edit();
}

void TDataSource::AddLink(TDataLink* Link)
{
    Links.push_back(Link);
}

void TDataSource::RemoveLink(TDataLink* Link)
{
    Links.erase(std::remove(Links.begin(), Links.end(), Link), Links.end());
}

void TDataSource::Notify(TDataEvent Event, const TField* Field, int Distance)
{
    if (Event == deUpdateState && State() != LastState) {
        LastState = State();
        if (OnStateChange)
            OnStateChange(*this);
    }
    // deUpdateState passes even when disabled, since SetEnabled(false) clears the flag first and
    // the links must still learn that they became inactive.
    if (!IsEnabled && Event != deUpdateState)
        return;
    if ((Event == deDataSetChange || Event == deDataSetScroll || Event == deRecordChange) && OnDataChange)
        OnDataChange(*this, Field);
    if (Event == deUpdateData && OnUpdateData)
        OnUpdateData(*this);
    // A link may leave the source while it is notified.
    for (TDataLink* L : std::vector<TDataLink*>(Links))
        if (std::find(Links.begin(), Links.end(), L) != Links.end())
            L->Notify(Event, Field, Distance);
}
