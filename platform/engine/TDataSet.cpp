/*
 * Implements the behaviour shared by data sets: opening, moving, editing, filtering and
 * calculating, on top of Internal calls that reach the stored rows. CurrentState steers nearly
 * everything, since it decides whether a field read or write goes to the stored row, the edit
 * buffer, the key buffer or the calculated values. A move first settles pending edits through
 * CheckBrowseMode, then shifts the cursor, skips rows the filter rejects, sets the AtBof and AtEof
 * flags and ends in AfterMove. An edit fills Buffer, takes changes through SetFieldData and hands
 * them down in Post. Attached data sources hear of all this through DataEvent, which stays silent
 * during calculations, shadow reads and disabled controls.
 */
#include "platform/engine/TDataSet.h"

#include "platform/engine/FilterExpression.h"
#include "platform/engine/TDataSource.h"

#include <algorithm>

TDataSet::TDataSet() = default;

TDataSet::~TDataSet()
{
    // The loop runs over a copy, because a source that lets go may take itself out of Sources
    // through RemoveDataSource in the middle of the walk.
    for (TDataSource* S : std::vector<TDataSource*>(Sources)) {
        // An exception leaving a destructor would end the program, so each source's error is
        // logged and the remaining sources are still detached.
        try {
            S->SetDataSet(nullptr);
        } catch (...) {
            LogSwallowedError(QStringLiteral("Datenquelle beim Lösen"));
        }
    }
}

void TDataSet::SetActive(bool Value)
{
    if (Value)
        Open();
    else
        Close();
}

// Fields are cleared before InternalOpen, so that nothing from an earlier opening is left. A
// failure in InternalOpen is undone without the close events; a filter that does not parse is
// undone through Close, which does fire them.
void TDataSet::Open()
{
    if (Active())
        return;
    Fire(BeforeOpen);
    ClearFields();
    try {
        InternalOpen();
    } catch (...) {
        // The failure may come at any point of InternalOpen, so InternalClose must cope with a
        // data set that is only partly open.
        InternalClose();
        ClearFields();
        throw;
    }
    // The state changes before the filter is parsed, so that Close in the handler below finds an
    // active data set and undoes the whole opening.
    CurrentState = dsBrowse;
    try {
        CheckFilter();
    } catch (...) {
        Close();
        throw;
    }
    NoVisibleRow = false;
    // Has is false for an empty data set and also when the filter rejects every row; both flags
    // are then raised, so a loop that runs until the end does not start.
    bool Has = InternalFirst() && SkipRejected(true);
    SetBofEof(true, !Has);
    CalculateFields();
    DataEvent(deUpdateState);
    Fire(AfterOpen);
    Fire(AfterScroll);
}

// A pending edit or new row is dropped here, not posted: Buffer is simply cleared. A caller who
// wants the input kept has to post first.
void TDataSet::Close()
{
    if (!Active())
        return;
    Fire(BeforeClose);
    if (CurrentState == dsEdit)
        InternalEndEdit();
    InternalClose();
    CurrentState = dsInactive;
    Buffer.clear();
    Changed.clear();
    IsModified = false;
    AtBof = AtEof = true;
    NoVisibleRow = false;
    // Only the parsed form goes; FilterText and IsFiltered stay, and CheckFilter parses the text
    // again at the next opening.
    FilterExpr.reset();
    FilterChanged();
    ClearFields();
    DataEvent(deUpdateState);
    Fire(AfterClose);
}

namespace {

// Field names are found without regard to case, so a data set keeps each
// field under its folded name; the code asks by the name as declared nearly
// every time, so that name is kept too and most look-ups need no folding,
// which costs a new string each time. Two fields never share a folded name,
// so either key finds the same field.
void NameField(QHash<QString, TField*>& Names, const QString& Name, TField* Field)
{
    const QString Folded = Name.toCaseFolded();
    Names.insert(Folded, Field);
    // A field declared as 'KdNr' gets two entries, 'kdnr' and 'KdNr'; one declared as 'kdnr' needs
    // just one.
    if (Folded != Name)
        Names.insert(Name, Field);
}

}  // namespace

// Takes over the field and returns a reference that stays good while DeclaredFields grows, since
// the vector moves only the owning pointers. A data field has no column until BindFields gives it
// one.
TField& TDataSet::Declare(std::unique_ptr<TField> Field, TFieldKind Kind)
{
    if (Active())
        DatabaseError(QStringLiteral("Felder können nur bei geschlossener Datenmenge angelegt werden (%1).").arg(DisplayName()));
    Field->SetFieldKind(Kind);
    // For calculated and lookup fields the field number is a slot in CalcBuffer, not a column: the
    // first gets 0, the next 1, in order of declaration. FieldData and SetFieldData must therefore
    // ask Calculated() before they use the number.
    if (Kind != fkData)
        Field->Bind(Field->DataType(), Field->Size(), CalcCount++);
    Field->SetIndex(static_cast<int>(DeclaredFields.size()));
    NameField(FieldsByFoldedName, Field->FieldName(), Field.get());
    ForgetRecentNames();
    DeclaredFields.push_back(std::move(Field));
    return *DeclaredFields.back();
}

// Type, size and column are not known yet; BindFields takes them from the column of the same name.
TField& TDataSet::AddDataField(const QString& FieldName)
{
    return Declare(std::make_unique<TField>(*this, TFieldDef{FieldName, ftUnknown, 0, false}, -1), fkData);
}

TField& TDataSet::AddCalcField(const QString& FieldName, TFieldType DataType, int Size)
{
    return Declare(std::make_unique<TField>(*this, TFieldDef{FieldName, DataType, Size, false}, -1), fkCalculated);
}

// The lookup data set is only referred to, not owned. LookupValue reads Keys from this data set's
// row, searches for them in LookupKeys and fetches Result from the row found.
TField& TDataSet::AddLookupField(const QString& FieldName, TFieldType DataType, int Size, TDataSet* Lookup,
                                 const QString& Keys, const QString& LookupKeys, const QString& Result)
{
    TField& F = Declare(std::make_unique<TField>(*this, TFieldDef{FieldName, DataType, Size, false}, -1), fkLookup);
    F.LookupDataSet = Lookup;
    F.KeyFields = Keys;
    F.LookupKeyFields = LookupKeys;
    F.LookupResultField = Result;
    return F;
}

TField& TDataSet::AddField(const TFieldDef& Def, int FieldNo)
{
    std::unique_ptr<TField> F;
    if (Def.DataType == ftMemo || Def.DataType == ftBlob || Def.DataType == ftGraphic || Def.DataType == ftParadoxOle)
        F = Def.DataType == ftMemo ? std::make_unique<TMemoField>(*this, Def, FieldNo)
                                   : std::make_unique<TBlobField>(*this, Def, FieldNo);
    else
        F = std::make_unique<TField>(*this, Def, FieldNo);
    F->SetIndex(static_cast<int>(FieldList.size()));
    NameField(FieldsByFoldedName, Def.Name, F.get());
    ForgetRecentNames();
    FieldList.push_back(std::move(F));
    // Keeps the record buffers wide enough for the highest column: a field with number 4 makes
    // ColumnCount at least 5.
    ColumnCount = std::max(ColumnCount, FieldNo + 1);
    return *FieldList.back();
}

// Without declared fields each column gets a field of its own. With them, only the declared fields
// exist, and each data field takes type, size and number from the column that bears its name.
void TDataSet::BindFields(const TFieldDefs& Defs)
{
    ColumnCount = Defs.Count();
    if (DeclaredFields.empty()) {
        for (int i = 0; i < Defs.Count(); ++i)
            AddField(Defs[i], i);
    } else {
        // Declared fields mostly follow the file's order: the next column
        // is looked at first, the whole list only when it is another one.
        int Next = 0;
        for (const auto& F : DeclaredFields) {
            if (F->Calculated())
                continue;
            // With columns A, B, C and declared fields A and C, A matches at 0 and Next becomes 1;
            // B is not C, so the list is searched and gives 2. Next is then 3, past the end, which
            // the bounds test catches before Defs is read.
            int No = Next < Defs.Count() && Defs[Next].Name.compare(F->FieldName(), Qt::CaseInsensitive) == 0
                         ? Next
                         : Defs.IndexOf(F->FieldName());
            if (No < 0)
                DatabaseError(QStringLiteral("Feld '%1' nicht gefunden (%2).").arg(F->FieldName(), DisplayName()),
                              TDbErrorKind::FieldNotFound);
            F->Bind(Defs[No].DataType, Defs[No].Size, No);
            Next = No + 1;
        }
        for (const auto& F : DeclaredFields)
            Declared.push_back(F.get());
    }
    // Maps a column number to its field. Columns that no declared field uses stay null, and where
    // two fields share a column the first one keeps it.
    ColumnFields.assign(static_cast<size_t>(std::max(ColumnCount, 0)), nullptr);
    for (int i = 0; i < FieldCount(); ++i) {
        TField& F = Fields(i);
        const int No = F.FieldNo();
        if (!F.Calculated() && No >= 0 && No < ColumnCount && !ColumnFields[static_cast<size_t>(No)])
            ColumnFields[static_cast<size_t>(No)] = &F;
    }
}

void TDataSet::ClearFields()
{
    // Without fields made from the file's definition the index holds the
    // declared fields' names alone and stays: every open and close of a
    // table with declared fields rebuilt the same one.
    const bool OnlyDeclared = FieldList.empty();
    FieldList.clear();
    Declared.clear();
    ColumnFields.clear();
    // Filled with nulls and not emptied, because an empty buffer means that the calculated fields
    // are due and would set off a calculation on the next read.
    CalcBuffer.assign(static_cast<size_t>(CalcCount), QVariant());
    if (OnlyDeclared)
        return;
    // The fields of FieldList were destroyed above, so both the remembered names and the index
    // still hold pointers to them. Both are dropped, and the index is built again from the
    // declared fields.
    ForgetRecentNames();
    FieldsByFoldedName.clear();
    for (const auto& F : DeclaredFields)
        NameField(FieldsByFoldedName, F->FieldName(), F.get());
}

void TDataSet::FieldIndexError(int Index) const
{
    DatabaseError(QStringLiteral("Feldindex %1 außerhalb des gültigen Bereichs (%2).").arg(Index).arg(DisplayName()),
                  TDbErrorKind::FieldNotFound);
}

// The code asks for fields by names from literals, whose characters stay
// at one place for the program's life, or by names it keeps: a field found
// under such a name is found at the next ask by the place of the name's
// characters, without hashing the name again. The slot keeps its own
// reference to the name, so those characters are neither freed nor changed
// while it stands: the same place and length is the same name. The costing
// run asks for fields by name tens of thousands of times.
TField* TDataSet::FindField(const QString& Name) const
{
    if (Name.isEmpty())
        return nullptr;
    // Names whose addresses fall into the same slot displace one another. That costs only a fresh
    // look-up, because place and length are compared before the slot is used.
    NameSlot& Slot = RecentNames[(reinterpret_cast<quintptr>(Name.constData()) >> 3) % RecentNames.size()];
    if (Slot.Field && Slot.Name.constData() == Name.constData() && Slot.Name.size() == Name.size())
        return Slot.Field;
    TField* F = FieldsByFoldedName.value(Name, nullptr);
    if (!F)
        F = FieldsByFoldedName.value(Name.toCaseFolded(), nullptr);
    // Misses are not remembered, so a name that found nothing before is searched for again and can
    // find a field added since.
    if (F)
        Slot = NameSlot{Name, F};
    return F;
}

void TDataSet::ForgetRecentNames()
{
    RecentNames.fill(NameSlot{});
}

// Splits a list such as 'A; B;' into the fields A and B, in that order; blanks around a name and
// empty parts do not matter. An unknown name raises an error.
std::vector<const TField*> TDataSet::FieldsOf(const QString& FieldNames) const
{
    std::vector<const TField*> Result;
    for (const QString& Name : FieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        Result.push_back(&FieldByName(Name.trimmed()));
    return Result;
}

TField& TDataSet::FieldByName(const QString& Name) const
{
    TField* F = FindField(Name);
    if (!F)
        DatabaseError(QStringLiteral("Feld '%1' nicht gefunden (%2).").arg(Name, DisplayName()), TDbErrorKind::FieldNotFound);
    return *F;
}

// Brings a key or value argument into list form. A list is passed on whatever its length, so
// callers stop at the shorter of fields and values; a lone value is accepted for one field only.
QVariantList TDataSet::ValueList(const QVariant& Values, int Count)
{
    if (Values.typeId() == QMetaType::QVariantList || Values.typeId() == QMetaType::QStringList)
        return Values.toList();
    if (Count == 1)
        return QVariantList{Values};
    DatabaseError(QStringLiteral("Die Anzahl der Werte passt nicht zu den %1 Feldern.").arg(Count));
}

// One field gives its bare value, several give a list in the order of the names. SetFieldValues
// accepts both shapes.
QVariant TDataSet::FieldValues(const QString& FieldNames) const
{
    auto List = FieldsOf(FieldNames);
    if (List.size() == 1)
        return List[0]->Value();
    QVariantList Result;
    for (const TField* F : List)
        Result << F->Value();
    return Result;
}

// Surplus fields or values are left out. The values are set one after another with no way back, so
// an error at the third leaves the first two set.
void TDataSet::SetFieldValues(const QString& FieldNames, const QVariant& Value)
{
    auto List = FieldsOf(FieldNames);
    QVariantList Values = ValueList(Value, static_cast<int>(List.size()));
    for (size_t i = 0; i < List.size() && i < static_cast<size_t>(Values.size()); ++i)
        const_cast<TField*>(List[i])->SetValue(Values[static_cast<int>(i)]);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        DatabaseError(QStringLiteral("Operation bei geschlossener Datenmenge nicht möglich (%1).").arg(DisplayName()));
}

// Brings the data set back to browsing before a move or a change of filter. Unfinished key input
// is dropped, a changed row is posted and an unchanged one cancelled, so a call to a mere move can
// raise the errors of a post.
void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (CurrentState == dsSetKey) {
        CurrentState = dsBrowse;
        DataEvent(deUpdateState);
        return;
    }
    if (CurrentState == dsEdit || CurrentState == dsInsert) {
        // Must come before IsModified is tested: input handed in by the sources at this point may
        // be the first change to the row.
        UpdateRecord();
        if (IsModified)
            Post();
        else
            Cancel();
    }
}

bool TDataSet::IsEmpty() const
{
    // A new row that is not yet posted counts as a row, even when nothing is stored.
    return !Active() || (CurrentState != dsInsert && !HasRow());
}

bool TDataSet::CanModify() const
{
    return Active();
}

void TDataSet::AddDataSource(TDataSource* Source)
{
    Sources.push_back(Source);
}

void TDataSet::RemoveDataSource(TDataSource* Source)
{
    Sources.erase(std::remove(Sources.begin(), Sources.end(), Source), Sources.end());
}

void TDataSet::DataEvent(TDataEvent Event, const TField* Field, int Distance)
{
    if (DisableCount > 0 || InCalc || Shadowing > 0)
        return;
    // Walks a copy, since a notified source may attach or detach sources and so change the list.
    for (TDataSource* S : std::vector<TDataSource*>(Sources))
        S->Notify(Event, Field, Distance);
}

void TDataSet::EnableControls()
{
    // Calls nest: after two disables only the second enable sends the notices. A surplus enable
    // does nothing and does not push the count below zero.
    if (DisableCount == 0 || --DisableCount > 0)
        return;
    // One notice lets controls and details catch up with every move made meanwhile.
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
}

void TDataSet::UpdateRecord()
{
    if (CurrentState != dsEdit && CurrentState != dsInsert)
        DatabaseError(QStringLiteral("Die Eingaben können nicht übernommen werden, weil der Datensatz gerade nicht bearbeitet wird (%1).").arg(DisplayName()),
                      TDbErrorKind::NotEditing);
    DataEvent(deUpdateData);
}

// Picks the place a value comes from by the state: CalcBuffer, KeyBuffer, Buffer or the stored
// row. StoredData makes the same choice, so a change to one has to be made in the other as well.
QVariant TDataSet::FieldData(const TField& Field) const
{
    if (Field.Calculated()) {
        // An empty buffer means that the values are due. They are computed here on first read;
        // InCalc keeps a read made during the calculation from starting another.
        if (CalcBuffer.empty() && CalcCount > 0 && !InCalc &&
            (CalcFieldsOnRead || CurrentState == dsEdit || CurrentState == dsInsert))
            const_cast<TDataSet*>(this)->ComputeCalcFields();
        size_t Slot = static_cast<size_t>(Field.FieldNo());
        return Slot < CalcBuffer.size() ? CalcBuffer[Slot] : QVariant();
    }
    size_t No = static_cast<size_t>(Field.FieldNo());
    // While a calculation or filter runs, CurrentState no longer tells where the row lives, so
    // CalcFrom does. A calculation started during an edit has CalcFrom at dsEdit and reads the
    // unposted values from Buffer; the filter sets dsBrowse and reads the stored row.
    TDataSetState From = CurrentState == dsCalcFields || CurrentState == dsFilter ? CalcFrom : CurrentState;
    // VisitRows walks over other rows while an edit may be pending; without this, every row
    // visited would show the values of the edit buffer.
    if (Shadowing > 0)
        From = dsBrowse;
    switch (From) {
    case dsSetKey:
        return KeyBuffer[No];
    case dsEdit:
    case dsInsert:
        return Buffer[No];
    case dsInactive:
        return QVariant();
    default: {
        // The filter, the calculation and shadow reads look at the cursor's row even when it is not shown.
        bool Internal = CurrentState == dsFilter || CurrentState == dsCalcFields || Shadowing > 0;
        return (Internal ? InternalHasRow() : HasRow()) ? InternalCurrentValue(Field) : QVariant();
    }
    }
}

// False means that the value cannot be had in stored form, because it is calculated or lies in one
// of the buffers. True with an empty value means that there is no row.
bool TDataSet::StoredData(const TField& Field, TStoredValue& Value) const
{
    if (Field.Calculated())
        return false;
    TDataSetState From = CurrentState == dsCalcFields || CurrentState == dsFilter ? CalcFrom : CurrentState;
    if (Shadowing > 0)
        From = dsBrowse;
    if (From == dsSetKey || From == dsEdit || From == dsInsert || From == dsInactive)
        return false;
    bool Internal = CurrentState == dsFilter || CurrentState == dsCalcFields || Shadowing > 0;
    if (!(Internal ? InternalHasRow() : HasRow())) {
        Value = TStoredValue();
        return true;
    }
    return InternalStoredValue(Field, Value);
}

void TDataSet::SetFieldData(const TField& Field, const QVariant& Value)
{
    if (Field.Calculated()) {
        // Calculated fields can be written only from inside the calculation, which is when
        // OnCalcFields runs.
        if (CurrentState != dsCalcFields)
            DatabaseError(QStringLiteral("Der Inhalt dieses Feldes wird vom Programm berechnet; eine Eingabe darin kann nicht übernommen werden (Feld '%1').").arg(Field.FieldName()),
                          TDbErrorKind::ReadOnly);
        CalcBuffer[static_cast<size_t>(Field.FieldNo())] = Value;
        return;
    }
    size_t No = static_cast<size_t>(Field.FieldNo());
    if (CurrentState == dsSetKey) {
        KeyBuffer[No] = Value;
        KeyAssigned[No] = true;
        return;
    }
    if (CurrentState != dsEdit && CurrentState != dsInsert)
        DatabaseError(QStringLiteral("Die Eingabe kann nicht übernommen werden, weil der Datensatz gerade nicht bearbeitet wird (Feld '%2', %1).")
                          .arg(DisplayName(), Field.FieldName()),
                      TDbErrorKind::NotEditing);
    if (Field.ReadOnly())
        DatabaseError(QStringLiteral("Dieses Feld ist schreibgeschützt und kann nicht geändert werden (Feld '%1').").arg(Field.FieldName()), TDbErrorKind::ReadOnly);
    // The new value is put in before OnValidate, so the handler reads it through the field as
    // usual. If the handler raises, the old value returns and the row is not marked as changed.
    QVariant Old = Buffer[No];
    Buffer[No] = Value;
    TField& F = const_cast<TField&>(Field);
    if (F.OnValidate) {
        try {
            F.OnValidate(F);
        } catch (...) {
            Buffer[No] = Old;
            throw;
        }
    }
    Changed[No] = true;
    IsModified = true;
    // The calculated fields are brought up to date when one is next read
    // (or the post's end computes them): a row whose values are set one by
    // one had them computed anew for every value. An empty buffer marks
    // them due.
    if (AutoCalcFields && CalcCount > 0 && !InCalc)
        CalcBuffer.clear();
    // Called after the calculated fields were marked due, so a handler that reads one gets a
    // result based on the new value.
    if (F.OnChange)
        F.OnChange(F);
    DataEvent(deRecordChange, &Field);
}

QVariant TDataSet::LookupValue(const TField& Field) const
{
    TDataSet* L = Field.LookupDataSet;
    if (!L || !L->Active() || Field.KeyFields.isEmpty())
        return QVariant();
    QVariantList Keys;
    for (const TField* K : FieldsOf(Field.KeyFields)) {
        // One null key is enough to make the result null; no search is made for it.
        if (K->IsNull())
            return QVariant();
        Keys << K->Value();
    }
    // A single key is passed bare and several as a list, which are the two shapes ValueList takes.
    return L->Lookup(Field.LookupKeyFields, Keys.size() == 1 ? Keys[0] : QVariant(Keys), Field.LookupResultField);
}

// Called wherever the row under the cursor may have changed. With CalcFieldsOnRead it only marks
// the values as due, so rows nobody reads calculated fields from cost nothing.
void TDataSet::CalculateFields()
{
    if (CalcCount == 0 || InCalc || !Active())
        return;
    // An empty buffer marks the fields due; the first read computes them.
    if (CalcFieldsOnRead) {
        CalcBuffer.clear();
        return;
    }
    ComputeCalcFields();
}

void TDataSet::ComputeCalcFields()
{
    if (CalcCount == 0 || InCalc || !Active())
        return;
    // Starting from nulls keeps values of the previous row from showing through where there is no
    // row or the handler sets nothing.
    CalcBuffer.assign(static_cast<size_t>(CalcCount), QVariant());
    if (CurrentState != dsInsert && CurrentState != dsEdit && !InternalHasRow())
        return;
    TDataSetState Saved = CurrentState;
    // InCalc blocks a second calculation from within and also silences DataEvent, while CalcFrom
    // lets reads find the row in the state it had before.
    InCalc = true;
    CalcFrom = Saved;
    CurrentState = dsCalcFields;
    try {
        // Lookup fields come first, in order of declaration, so OnCalcFields can use their
        // results. In turn, a lookup whose key is set by OnCalcFields still sees a null there.
        for (const TField* F : Declared)
            if (F->FieldKind() == fkLookup)
                CalcBuffer[static_cast<size_t>(F->FieldNo())] = LookupValue(*F);
        if (OnCalcFields)
            OnCalcFields(*this);
    } catch (...) {
        CurrentState = Saved;
        InCalc = false;
        throw;
    }
    CurrentState = Saved;
    InCalc = false;
}

bool TDataSet::FilterActive() const
{
    return IsFiltered && (FilterExpr || OnFilterRecord);
}

// Tells whether the filter lets the current row pass. No row counts as accepted, which ends the
// loop in SkipRejected. The handler is asked only about rows the expression has let through.
bool TDataSet::Accepted()
{
    if (!FilterActive() || !InternalHasRow())
        return true;
    // Done before the state changes, so the filter can test calculated fields of this very row and
    // not those of the row before.
    CalculateFields();
    TDataSetState Saved = CurrentState;
    CalcFrom = dsBrowse;
    CurrentState = dsFilter;
    bool Accept = true;
    try {
        if (FilterExpr)
            Accept = FilterExpr->Evaluate(*this, (Options & foCaseInsensitive) != 0);
        if (Accept && OnFilterRecord)
            OnFilterRecord(*this, Accept);
    } catch (...) {
        CurrentState = Saved;
        throw;
    }
    CurrentState = Saved;
    return Accept;
}

// Moves on from a rejected row to the first accepted one in that direction.
bool TDataSet::SkipRejected(bool Forward)
{
    // When the rows run out the cursor is not put back here; MoveAccepted and SettleOnVisible do
    // that with a bookmark taken beforehand.
    while (!Accepted())
        if (!(Forward ? InternalNext() : InternalPrior()))
            return false;
    return true;
}

// The next accepted row in that direction; when there is none the cursor
// stays where it was.
bool TDataSet::MoveAccepted(bool Forward)
{
    if (!FilterActive())
        return Forward ? InternalNext() : InternalPrior();
    TBookmark Here = InternalHasRow() ? InternalBookmark() : TBookmark();
    if ((Forward ? InternalNext() : InternalPrior()) && SkipRejected(Forward))
        return true;
    if (Here.Valid)
        InternalGotoBookmark(Here);
    return false;
}

// Used after a post, cancel, delete, refresh or jump, when the cursor may stand on a row the
// filter rejects. Looks forward first, then backward from the same place: from row 3 of 5, with 3,
// 4 and 5 rejected, it comes to rest on 2 if that is accepted.
void TDataSet::SettleOnVisible()
{
    NoVisibleRow = false;
    if (!InternalHasRow() || Accepted())
        return;
    TBookmark Here = InternalBookmark();
    if (InternalNext() && SkipRejected(true))
        return;
    // The failed search forward has moved the cursor, so the search backward has to start from the
    // old place again.
    InternalGotoBookmark(Here);
    if (InternalPrior() && SkipRejected(false))
        return;
    // The cursor still has a stored row beneath it, but none that may be shown.
    NoVisibleRow = true;
}

void TDataSet::AfterMove(int Distance)
{
    CalculateFields();
    const bool Replaced = RowsReplaced;
    // Cleared before the event goes out, so a move made by a handler is reported as an ordinary
    // scroll.
    RowsReplaced = false;
    DataEvent(Replaced ? deDataSetChange : deDataSetScroll, nullptr, Distance);
    Fire(AfterScroll);
}

void TDataSet::First()
{
    CheckBrowseMode();
    Fire(BeforeScroll);
    NoVisibleRow = false;
    bool Has = InternalFirst() && SkipRejected(true);
    // Tells the two kinds of failure apart: rows exist but all are rejected, or there is no row at
    // all.
    NoVisibleRow = !Has && InternalHasRow();
    SetBofEof(true, !Has);
    AfterMove(0);
}

// Like First, but sources are told that the set of rows has changed, not just the position. The
// flag is also cleared when First fails before AfterMove, or the next plain move would be reported
// as a change of rows.
void TDataSet::FirstOfNewRows()
{
    MarkRowsReplaced();
    try {
        First();
    } catch (...) {
        RowsReplaced = false;
        throw;
    }
    RowsReplaced = false;
}

void TDataSet::Last()
{
    CheckBrowseMode();
    Fire(BeforeScroll);
    NoVisibleRow = false;
    bool Has = InternalLast() && SkipRejected(false);
    NoVisibleRow = !Has && InternalHasRow();
    SetBofEof(!Has, true);
    AfterMove(0);
}

// AtEof is raised by the step that finds no further row, not on reaching the last one. With three
// rows, two steps from the first reach the third with AtEof still false, so a loop until the end
// handles that row too.
void TDataSet::Next()
{
    CheckBrowseMode();
    if (AtEof)
        return;
    Fire(BeforeScroll);
    if (MoveAccepted(true))
        AtBof = false;
    else
        AtEof = true;
    AfterMove(1);
}

void TDataSet::Prior()
{
    CheckBrowseMode();
    if (AtBof)
        return;
    Fire(BeforeScroll);
    if (MoveAccepted(false))
        AtEof = false;
    else
        AtBof = true;
    AfterMove(-1);
}

// Goes step by step, so the filter applies and each step fires its scroll events. The step that
// runs into the end is not counted: from row 2 of 4, a distance of 5 returns 2. Moves backward
// give a negative count.
int TDataSet::MoveBy(int Distance)
{
    CheckBrowseMode();
    int Moved = 0;
    while (Distance > 0 && !AtEof) {
        Next();
        if (!AtEof) {
            ++Moved;
            --Distance;
        }
    }
    while (Distance < 0 && !AtBof) {
        Prior();
        if (!AtBof) {
            --Moved;
            ++Distance;
        }
    }
    return Moved;
}

int TDataSet::RecNo() const
{
    CheckActive();
    if (CurrentState == dsInsert || !HasRow())
        return 0;
    return InternalRecNo();
}

void TDataSet::SetRecNo(int Value)
{
    CheckBrowseMode();
    Fire(BeforeScroll);
    // Numbers below 1 are taken as 1. When the row cannot be reached the flags stay as they were,
    // though AfterMove still reports.
    if (InternalSetRecNo(Value < 1 ? 1 : Value)) {
        SettleOnVisible();
        SetBofEof(false, false);
    }
    AfterMove(0);
}

int TDataSet::CountVisible() const
{
    // A negative answer means that the layer below cannot count by itself, and the rows are then
    // walked and tested one by one.
    if (const int Counted = InternalVisibleCount(); Counted >= 0)
        return Counted;
    auto& Self = const_cast<TDataSet&>(*this);
    TBookmark Here = InternalHasRow() ? Self.InternalBookmark() : TBookmark();
    int Count = 0;
    for (bool Has = Self.InternalFirst(); Has; Has = Self.InternalNext())
        if (Self.Accepted())
            ++Count;
    if (Here.Valid)
        Self.InternalGotoBookmark(Here);
    // Testing the rows left the calculated values of another row behind, so they are renewed for
    // the row returned to.
    Self.CalculateFields();
    return Count;
}

int TDataSet::RecordCount() const
{
    CheckActive();
    if (NoVisibleRow)
        return 0;
    return FilterActive() ? CountVisible() : InternalRecordCount();
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    InternalRefresh();
    SettleOnVisible();
    // The flags are touched only if no visible row is left after the reload.
    if (!HasRow())
        SetBofEof(true, true);
    CalculateFields();
    DataEvent(deDataSetChange);
}

void TDataSet::SetFilter(const QString& Value)
{
    if (IsFiltered && Active()) {
        // Parsed before anything else happens, so a faulty text raises while the old filter and a
        // pending edit are still untouched. When the data set is closed or not filtered, the text
        // is merely stored and an error in it shows up later, on parsing.
        auto Parsed = Value.trimmed().isEmpty() ? nullptr : ParseFilter(Value);
        CheckBrowseMode();
        FilterText = Value;
        FilterExpr = std::move(Parsed);
        FilterChanged();
        FirstOfNewRows();
        return;
    }
    FilterText = Value;
    FilterExpr.reset();
    FilterChanged();
}

void TDataSet::SetFiltered(bool Value)
{
    if (Value == IsFiltered)
        return;
    if (!Active()) {
        IsFiltered = Value;
        return;
    }
    CheckBrowseMode();
    std::unique_ptr<TFilterExpression> Parsed;
    if (Value && !FilterText.trimmed().isEmpty())
        Parsed = ParseFilter(FilterText);
    // Changed only once the text has parsed; a faulty filter leaves the data set unfiltered as
    // before.
    IsFiltered = Value;
    FilterExpr = std::move(Parsed);
    FilterChanged();
    FirstOfNewRows();
}

void TDataSet::SetFilterOptions(TFilterOptions Value)
{
    if (Value == Options)
        return;
    if (Active())
        CheckBrowseMode();
    // The expression need not be parsed again, because Accepted passes the options in at every
    // evaluation.
    Options = Value;
    FilterChanged();
    if (Active() && FilterActive())
        FirstOfNewRows();
}

void TDataSet::CheckFilter()
{
    FilterExpr.reset();
    if (IsFiltered && !FilterText.trimmed().isEmpty())
        FilterExpr = ParseFilter(FilterText);
    FilterChanged();
}

std::unique_ptr<TFilterExpression> TDataSet::ParseFilter(const QString& Text) const
{
    return TFilterExpression::Parse(Text, *this);
}

TBookmark TDataSet::GetBookmark() const
{
    CheckActive();
    return HasRow() ? InternalBookmark() : TBookmark();
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark)
{
    CheckBrowseMode();
    Fire(BeforeScroll);
    if (!Bookmark.Valid || !InternalGotoBookmark(Bookmark))
        DatabaseError(QStringLiteral("Datensatz nicht gefunden: das Lesezeichen ist ungültig (%1).").arg(DisplayName()));
    // The filter is not asked here: a bookmarked row counts as visible even if it would be
    // rejected.
    NoVisibleRow = false;
    SetBofEof(false, false);
    AfterMove(0);
}

bool TDataSet::BookmarkValid(const TBookmark& Bookmark) const
{
    return Active() && Bookmark.Valid && InternalBookmarkValid(Bookmark);
}

// An invalid bookmark sorts before a valid one, and two invalid ones are equal.
int TDataSet::CompareBookmarks(const TBookmark& A, const TBookmark& B) const
{
    if (!A.Valid || !B.Valid)
        return A.Valid == B.Valid ? 0 : (A.Valid ? 1 : -1);
    return InternalCompareBookmarks(A, B);
}

// Runs Work and lets the handler decide on a database error; other exceptions pass straight
// through. daRetry runs Work again from its start, so Work must bear repetition. The action is
// preset to daFail, so a handler that sets nothing lets the error go on to the caller.
void TDataSet::WithErrorEvent(const TDataSetErrorEvent& Handler, const std::function<void()>& Work)
{
    for (;;) {
        try {
            Work();
            return;
        } catch (EDatabaseError& E) {
            if (!Handler)
                throw;
            TDataAction Action = daFail;
            Handler(*this, E, Action);
            if (Action == daRetry)
                continue;
            if (Action == daAbort)
                Abort();
            throw;
        }
    }
}

void TDataSet::BeginInsert(bool AtEnd)
{
    CheckBrowseMode();
    if (!CanModify())
        DatabaseError(QStringLiteral("%1 kann nicht geändert werden: die Datenmenge ist schreibgeschützt.").arg(DisplayName()),
                      TDbErrorKind::ReadOnly);
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    Buffer.assign(static_cast<size_t>(ColumnCount), QVariant());
    Changed.assign(static_cast<size_t>(ColumnCount), false);
    IsModified = false;
    // Set before the defaults are filled in, because SetFieldData accepts values for Buffer only
    // in an editing state.
    CurrentState = dsInsert;
    IsAppend = AtEnd;
    try {
        InternalInitRecord();
        CalculateFields();
        Fire(OnNewRecord);
    } catch (...) {
        // An error in the defaults or in OnNewRecord takes the new row back without the cancel
        // events, and the calculated fields return to the row under the cursor.
        CurrentState = dsBrowse;
        Buffer.clear();
        Changed.clear();
        IsModified = false;
        CalculateFields();
        throw;
    }
    // A new row nobody typed into is dropped, not stored, when the cursor
    // leaves it, whatever defaults OnNewRecord gave it.
    IsModified = false;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::Append()
{
    BeginInsert(true);
}

void TDataSet::Insert()
{
    BeginInsert(false);
}

void TDataSet::Edit()
{
    CheckActive();
    if (CurrentState == dsEdit || CurrentState == dsInsert)
        return;
    CheckBrowseMode();
    if (!CanModify())
        DatabaseError(QStringLiteral("%1 kann nicht geändert werden: die Datenmenge ist schreibgeschützt.").arg(DisplayName()),
                      TDbErrorKind::ReadOnly);
    // With no row to edit, the call becomes an append, so typing into an empty data set starts a
    // new row.
    if (!HasRow()) {
        BeginInsert(true);
        return;
    }
    Fire(BeforeEdit);
    // Read into a vector of its own and taken over only on success: if reading fails, the data set
    // is still browsing and its buffer is unchanged.
    std::vector<QVariant> Fresh(static_cast<size_t>(ColumnCount));
    WithErrorEvent(OnEditError, [&] { InternalReadForEdit(Fresh); });
    Buffer = std::move(Fresh);
    Changed.assign(static_cast<size_t>(ColumnCount), false);
    IsModified = false;
    CurrentState = dsEdit;
    CalculateFields();
    DataEvent(deUpdateState);
    Fire(AfterEdit);
}

void TDataSet::LeaveEdit()
{
    // Has to be asked before the state changes. Only an edit of an existing row is ended below; a
    // new row never began one.
    if (CurrentState == dsEdit)
        InternalEndEdit();
    CurrentState = dsBrowse;
    Buffer.clear();
    Changed.clear();
    IsModified = false;
}

// The editing state is left only after InternalPost has succeeded. If it raises, Buffer and state
// remain, so the input can be corrected and posted again.
void TDataSet::Post()
{
    CheckActive();
    if (CurrentState == dsSetKey) {
        CurrentState = dsBrowse;
        DataEvent(deUpdateState);
        return;
    }
    if (CurrentState != dsEdit && CurrentState != dsInsert)
        return;
    UpdateRecord();
    Fire(BeforePost);
    WithErrorEvent(OnPostError, [this] {
        // BeforePost, or an error handler that then asks for a retry, may already have cancelled
        // the edit; there is nothing left to store in that case.
        if (CurrentState == dsEdit || CurrentState == dsInsert)
            InternalPost(CurrentState == dsInsert, Buffer, Changed);
    });
    if (CurrentState != dsEdit && CurrentState != dsInsert)
        return;  // an error event cancelled and chose to go on
    LeaveEdit();
    // The posted values may no longer pass the filter, and the cursor then moves on to a visible
    // neighbour.
    SettleOnVisible();
    SetBofEof(false, false);
    CalculateFields();
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    Fire(AfterPost);
}

void TDataSet::Cancel()
{
    CheckActive();
    if (CurrentState == dsSetKey) {
        CurrentState = dsBrowse;
        DataEvent(deUpdateState);
        return;
    }
    if (CurrentState != dsEdit && CurrentState != dsInsert)
        return;
    Fire(BeforeCancel);
    // Called while the state is still dsInsert, before LeaveEdit throws the new row's values away.
    if (CurrentState == dsInsert)
        InternalCancelInsert();
    LeaveEdit();
    SettleOnVisible();
    if (!HasRow())
        SetBofEof(true, true);
    CalculateFields();
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    Fire(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    // A new row is not stored yet, so deleting it means cancelling it, and the delete events do
    // not fire.
    if (CurrentState == dsInsert) {
        Cancel();
        return;
    }
    if (CurrentState == dsEdit)
        Cancel();
    CheckBrowseMode();
    if (!HasRow())
        DatabaseError(QStringLiteral("Operation bei leerer Datenmenge nicht möglich (%1).").arg(DisplayName()));
    if (!CanModify())
        DatabaseError(QStringLiteral("%1 kann nicht geändert werden: die Datenmenge ist schreibgeschützt.").arg(DisplayName()),
                      TDbErrorKind::ReadOnly);
    Fire(BeforeDelete);
    WithErrorEvent(OnDeleteError, [this] { InternalDelete(); });
    SettleOnVisible();
    // Both flags are raised if the last visible row has gone and both lowered if a row remains.
    SetBofEof(!HasRow(), !HasRow());
    CalculateFields();
    DataEvent(deDataSetChange);
    Fire(AfterDelete);
    Fire(AfterScroll);
}

// Values go by field position, and a calculated field uses up its position without being set: with
// fields A, a calculated B and C, the third value goes to C. A null for a read-only field is
// passed over.
void TDataSet::AppendRecord(const QVariantList& Values)
{
    Append();
    try {
        for (int i = 0; i < Values.size() && i < FieldCount(); ++i)
            if (!Fields(i).Calculated() && (!Fields(i).ReadOnly() || !Values[i].isNull()))
                Fields(i).SetValue(Values[i]);
        Post();
    } catch (...) {
        // Takes back the half-filled row, unless a handler has already ended the insert, and
        // passes the error on.
        if (CurrentState == dsInsert)
            Cancel();
        throw;
    }
}

bool TDataSet::RowMatches(const std::vector<const TField*>& List, const QVariantList& Values, TLocateOptions Options) const
{
    for (size_t i = 0; i < List.size() && i < static_cast<size_t>(Values.size()); ++i) {
        QVariant Have = List[i]->Data(), Want = Values[static_cast<int>(i)];
        // Null matches only null; it is not equal to an empty text or to zero.
        if (Have.isNull() || Want.isNull()) {
            if (Have.isNull() != Want.isNull())
                return false;
            continue;
        }
        if (Have.typeId() == QMetaType::QString) {
            Qt::CaseSensitivity Cs = (Options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // With loPartialKey the field has to begin with the wanted text, so 'Mei' finds
            // 'Meier'; otherwise the whole text must agree.
            bool Ok = (Options & loPartialKey) ? Have.toString().startsWith(Want.toString(), Cs)
                                               : Have.toString().compare(Want.toString(), Cs) == 0;
            if (!Ok)
                return false;
        } else if (Have != Want && Have.toDouble() != Want.toDouble()) {
            return false;
        }
    }
    return true;
}

// Without a filter and with stored key fields the search is left to the layer below. In other
// cases each row has to be tested here, since filter and calculated values are known only at this
// level.
bool TDataSet::Locate(const QString& KeyFields, const QVariant& KeyValues, TLocateOptions Options)
{
    CheckBrowseMode();
    auto List = FieldsOf(KeyFields);
    QVariantList Values = ValueList(KeyValues, static_cast<int>(List.size()));
    // The wanted values take on the type of their fields, so that a number given as text can match
    // a numeric column.
    for (size_t i = 0; i < List.size() && i < static_cast<size_t>(Values.size()); ++i)
        Values[static_cast<int>(i)] = List[i]->Convert(Values[static_cast<int>(i)], false);
    bool Calc = std::any_of(List.begin(), List.end(), [](const TField* F) { return F->Calculated(); });
    if (!FilterActive() && !Calc) {
        // The first call only probes and the second one moves. BeforeScroll thus fires only when
        // there is a hit, and while the cursor is still on the old row.
        if (!InternalLocate(List, Values, Options, false, nullptr))
            return false;
        Fire(BeforeScroll);
        InternalLocate(List, Values, Options, true, nullptr);
        NoVisibleRow = false;
        SetBofEof(false, false);
        AfterMove(0);
        return true;
    }
    // Filtered or on calculated fields: a walk that leaves the cursor alone on a miss.
    TBookmark Here = InternalHasRow() ? InternalBookmark() : TBookmark();
    for (bool Has = InternalFirst(); Has; Has = InternalNext()) {
        if (!Accepted())
            continue;
        CalculateFields();
        if (RowMatches(List, Values, Options)) {
            Fire(BeforeScroll);
            NoVisibleRow = false;
            SetBofEof(false, false);
            AfterMove(0);
            return true;
        }
    }
    if (Here.Valid)
        InternalGotoBookmark(Here);
    CalculateFields();
    return false;
}

// Reads values from a matching row without moving the cursor: the row is copied into Row. The
// filter is not asked, and case counts in texts. Pending edits are settled first, as in a move.
QVariant TDataSet::Lookup(const QString& KeyFields, const QVariant& KeyValues, const QString& ResultFields)
{
    CheckBrowseMode();
    auto List = FieldsOf(KeyFields);
    QVariantList Values = ValueList(KeyValues, static_cast<int>(List.size()));
    for (size_t i = 0; i < List.size() && i < static_cast<size_t>(Values.size()); ++i)
        Values[static_cast<int>(i)] = List[i]->Convert(Values[static_cast<int>(i)], false);
    std::vector<QVariant> Row;
    if (!InternalLocate(List, Values, 0, false, &Row))
        return QVariant();
    auto Results = FieldsOf(ResultFields);
    QVariantList Out;
    // Row holds stored columns only, so a calculated result field has nothing to read from and
    // gives null.
    for (const TField* F : Results)
        Out << (F->Calculated() ? QVariant() : TField::ValueOf(F->DataType(), Row[static_cast<size_t>(F->FieldNo())]));
    return Out.size() == 1 ? Out[0] : QVariant(Out);
}

// Meant for values set while a new row is prepared: it writes straight to Buffer, without
// OnValidate, OnChange or notices, and leaves IsModified alone. The column is still marked as
// changed, so InternalPost learns of it.
void TDataSet::InitFieldValue(const TField& Field, const QVariant& Value)
{
    size_t No = static_cast<size_t>(Field.FieldNo());
    Buffer[No] = Field.Convert(Value);
    Changed[No] = true;
}

// Stands on the visible row at Position, counting from the first.
bool TDataSet::SeekVisible(int Position)
{
    // Position counts from 0 and record numbers from 1, so position 4 is record 5.
    if (!FilterActive())
        return Position >= 0 && InternalSetRecNo(Position + 1);
    // The return value says whether the layer below could answer at all, Found whether such a row
    // exists. If it could not answer, the rows are walked.
    if (bool Found = false; Position >= 0 && InternalSeekVisible(Position, Found))
        return Found;
    bool Has = InternalFirst() && SkipRejected(true);
    for (int i = 0; Has && i < Position; ++i)
        Has = InternalNext() && SkipRejected(true);
    return Has;
}

// Shows a range of visible rows to Visit and puts everything back, even if Visit raises. Start 10
// and Count 3 give the positions 10, 11 and 12; the result is smaller when the rows run out.
int TDataSet::VisitRows(int Start, int Count, const std::function<void(int Position)>& Visit)
{
    CheckActive();
    TBookmark Here = InternalHasRow() ? InternalBookmark() : TBookmark();
    // Saved and not computed again afterwards, so the calculated values of a row being edited come
    // back just as they were.
    std::vector<QVariant> SavedCalc = CalcBuffer;
    // From here on sources hear nothing of the moves, and field reads take the cursor's stored row
    // even during an edit.
    ++Shadowing;
    int Visited = 0;
    auto Restore = [&] {
        if (Here.Valid)
            InternalGotoBookmark(Here);
        CalcBuffer = SavedCalc;
        --Shadowing;
    };
    try {
        for (bool Has = SeekVisible(Start); Has && Visited < Count; Has = InternalNext() && SkipRejected(true)) {
            CalculateFields();
            Visit(Start + Visited++);
        }
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
    return Visited;
}

// Counts from 0 and gives -1 when no row is shown. With a filter that rejects only row 2, the
// cursor on row 4 has rows 1 and 3 before it and so position 2.
int TDataSet::VisiblePosition()
{
    CheckActive();
    if (!HasRow())
        return -1;
    if (!FilterActive())
        return InternalRecNo() - 1;
    if (const int Counted = InternalVisiblePosition(); Counted >= 0)
        return Counted;
    TBookmark Here = InternalBookmark();
    int Position = 0;
    for (bool Has = InternalFirst(); Has && InternalBookmark().Id != Here.Id; Has = InternalNext())
        if (Accepted())
            ++Position;
    // The walk ends on the row it looked for or runs past the last one; either way the cursor is
    // set back, and the calculated fields are renewed for its row.
    InternalGotoBookmark(Here);
    CalculateFields();
    return Position;
}
