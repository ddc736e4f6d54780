#include "platform/engine/TDataSet.h"

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() = default;

void TDataSet::SetActive(bool Value)
{
    if (Value)
        Open();
    else
        Close();
}

void TDataSet::Open()
{
    if (Active())
        return;
    ClearFields();
    InternalOpen();
    CurrentState = dsBrowse;
    First();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    InternalClose();
    CurrentState = dsInactive;
    Buffer.clear();
    Changed.clear();
    IsModified = false;
    AtBof = AtEof = true;
    ClearFields();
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
    FieldList.push_back(std::move(F));
    return *FieldList.back();
}

void TDataSet::ClearFields()
{
    FieldList.clear();
}

TField& TDataSet::Fields(int Index) const
{
    if (Index < 0 || Index >= FieldCount())
        DatabaseError(QStringLiteral("Feldindex %1 außerhalb des gültigen Bereichs (%2).").arg(Index).arg(DisplayName()),
                      TDbErrorKind::FieldNotFound);
    return *FieldList[static_cast<size_t>(Index)];
}

TField* TDataSet::FindField(const QString& Name) const
{
    for (const auto& F : FieldList)
        if (F->FieldName().compare(Name, Qt::CaseInsensitive) == 0)
            return F.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const QString& Name) const
{
    TField* F = FindField(Name);
    if (!F)
        DatabaseError(QStringLiteral("Feld '%1' nicht gefunden (%2).").arg(Name, DisplayName()), TDbErrorKind::FieldNotFound);
    return *F;
}

std::vector<const TField*> TDataSet::FieldsOf(const QString& FieldNames) const
{
    std::vector<const TField*> Result;
    for (const QString& Name : FieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        Result.push_back(&FieldByName(Name.trimmed()));
    return Result;
}

QVariantList TDataSet::ValueList(const QVariant& Values, int Count)
{
    if (Values.typeId() == QMetaType::QVariantList || Values.typeId() == QMetaType::QStringList)
        return Values.toList();
    if (Count == 1)
        return QVariantList{Values};
    DatabaseError(QStringLiteral("Die Anzahl der Werte passt nicht zu den %1 Feldern.").arg(Count));
}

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

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (CurrentState == dsSetKey) {
        CurrentState = dsBrowse;
        return;
    }
    if (CurrentState == dsEdit || CurrentState == dsInsert) {
        if (IsModified)
            Post();
        else
            Cancel();
    }
}

bool TDataSet::IsEmpty() const
{
    return !Active() || (CurrentState != dsInsert && !InternalHasRow());
}

bool TDataSet::CanModify() const
{
    return Active();
}

QVariant TDataSet::FieldData(const TField& Field) const
{
    size_t No = static_cast<size_t>(Field.FieldNo());
    switch (CurrentState) {
    case dsSetKey:
        return KeyBuffer[No];
    case dsEdit:
    case dsInsert:
        return Buffer[No];
    case dsInactive:
        return QVariant();
    default:
        return InternalHasRow() ? InternalCurrentValue(Field) : QVariant();
    }
}

void TDataSet::SetFieldData(const TField& Field, const QVariant& Value)
{
    size_t No = static_cast<size_t>(Field.FieldNo());
    if (CurrentState == dsSetKey) {
        KeyBuffer[No] = Value;
        KeyAssigned[No] = true;
        return;
    }
    if (CurrentState != dsEdit && CurrentState != dsInsert)
        DatabaseError(QStringLiteral("%1 befindet sich nicht im Bearbeitungs- oder Einfügemodus (Feld '%2').")
                          .arg(DisplayName(), Field.FieldName()),
                      TDbErrorKind::NotEditing);
    if (Field.ReadOnly())
        DatabaseError(QStringLiteral("Feld '%1' kann nicht geändert werden.").arg(Field.FieldName()), TDbErrorKind::ReadOnly);
    Buffer[No] = Value;
    Changed[No] = true;
    IsModified = true;
}

void TDataSet::First()
{
    CheckBrowseMode();
    bool Has = InternalFirst();
    SetBofEof(true, !Has);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    bool Has = InternalLast();
    SetBofEof(!Has, true);
}

void TDataSet::Next()
{
    CheckBrowseMode();
    if (AtEof)
        return;
    if (InternalNext())
        AtBof = false;
    else
        AtEof = true;
}

void TDataSet::Prior()
{
    CheckBrowseMode();
    if (AtBof)
        return;
    if (InternalPrior())
        AtEof = false;
    else
        AtBof = true;
}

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
    if (CurrentState == dsInsert || !InternalHasRow())
        return 0;
    return InternalRecNo();
}

void TDataSet::SetRecNo(int Value)
{
    CheckBrowseMode();
    if (InternalSetRecNo(Value < 1 ? 1 : Value))
        SetBofEof(false, false);
}

int TDataSet::RecordCount() const
{
    CheckActive();
    return InternalRecordCount();
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    InternalRefresh();
    if (!InternalHasRow())
        SetBofEof(true, true);
}

TBookmark TDataSet::GetBookmark() const
{
    CheckActive();
    return InternalHasRow() ? InternalBookmark() : TBookmark();
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark)
{
    CheckBrowseMode();
    if (!Bookmark.Valid || !InternalGotoBookmark(Bookmark))
        DatabaseError(QStringLiteral("Datensatz nicht gefunden: das Lesezeichen ist ungültig (%1).").arg(DisplayName()));
    SetBofEof(false, false);
}

bool TDataSet::BookmarkValid(const TBookmark& Bookmark) const
{
    return Active() && Bookmark.Valid && InternalBookmarkValid(Bookmark);
}

int TDataSet::CompareBookmarks(const TBookmark& A, const TBookmark& B) const
{
    if (!A.Valid || !B.Valid)
        return A.Valid == B.Valid ? 0 : (A.Valid ? 1 : -1);
    return InternalCompareBookmarks(A, B);
}

void TDataSet::BeginInsert()
{
    CheckBrowseMode();
    if (!CanModify())
        DatabaseError(QStringLiteral("%1 kann nicht geändert werden: die Datenmenge ist schreibgeschützt.").arg(DisplayName()),
                      TDbErrorKind::ReadOnly);
    Buffer.assign(FieldList.size(), QVariant());
    Changed.assign(FieldList.size(), false);
    IsModified = false;
    CurrentState = dsInsert;
}

void TDataSet::Append()
{
    BeginInsert();
}

void TDataSet::Insert()
{
    BeginInsert();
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
    if (!InternalHasRow()) {
        BeginInsert();
        return;
    }
    std::vector<QVariant> Fresh(FieldList.size());
    InternalReadForEdit(Fresh);
    Buffer = std::move(Fresh);
    Changed.assign(FieldList.size(), false);
    IsModified = false;
    CurrentState = dsEdit;
}

void TDataSet::Post()
{
    CheckActive();
    if (CurrentState == dsSetKey) {
        CurrentState = dsBrowse;
        return;
    }
    if (CurrentState != dsEdit && CurrentState != dsInsert)
        return;
    InternalPost(CurrentState == dsInsert, Buffer, Changed);
    CurrentState = dsBrowse;
    Buffer.clear();
    Changed.clear();
    IsModified = false;
    SetBofEof(false, false);
}

void TDataSet::Cancel()
{
    CheckActive();
    if (CurrentState == dsInsert)
        InternalCancelInsert();
    if (CurrentState == dsEdit || CurrentState == dsInsert || CurrentState == dsSetKey) {
        CurrentState = dsBrowse;
        Buffer.clear();
        Changed.clear();
        IsModified = false;
        if (!InternalHasRow())
            SetBofEof(true, true);
    }
}

void TDataSet::Delete()
{
    CheckActive();
    if (CurrentState == dsInsert) {
        Cancel();
        return;
    }
    if (CurrentState == dsEdit)
        Cancel();
    CheckBrowseMode();
    if (!InternalHasRow())
        DatabaseError(QStringLiteral("Operation bei leerer Datenmenge nicht möglich (%1).").arg(DisplayName()));
    if (!CanModify())
        DatabaseError(QStringLiteral("%1 kann nicht geändert werden: die Datenmenge ist schreibgeschützt.").arg(DisplayName()),
                      TDbErrorKind::ReadOnly);
    InternalDelete();
    if (!InternalHasRow())
        SetBofEof(true, true);
    else
        SetBofEof(false, false);
}

void TDataSet::AppendRecord(const QVariantList& Values)
{
    Append();
    try {
        for (int i = 0; i < Values.size() && i < FieldCount(); ++i)
            if (!Fields(i).ReadOnly() || !Values[i].isNull())
                Fields(i).SetValue(Values[i]);
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

bool TDataSet::Locate(const QString& KeyFields, const QVariant& KeyValues, TLocateOptions Options)
{
    CheckBrowseMode();
    auto List = FieldsOf(KeyFields);
    QVariantList Values = ValueList(KeyValues, static_cast<int>(List.size()));
    for (size_t i = 0; i < List.size() && i < static_cast<size_t>(Values.size()); ++i)
        Values[static_cast<int>(i)] = List[i]->Convert(Values[static_cast<int>(i)], false);
    bool Found = InternalLocate(List, Values, Options, true, nullptr);
    if (Found)
        SetBofEof(false, false);
    return Found;
}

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
    for (const TField* F : Results) {
        QVariant D = Row[static_cast<size_t>(F->FieldNo())];
        if (D.isNull())
            Out << QVariant();
        else if (F->DataType() == ftSmallint || F->DataType() == ftInteger || F->DataType() == ftAutoInc)
            Out << QVariant(static_cast<int>(D.toLongLong()));
        else if (F->DataType() == ftDate || F->DataType() == ftTime || F->DataType() == ftDateTime)
            Out << QVariant(ToQDateTime(D.toDouble()));
        else
            Out << D;
    }
    return Out.size() == 1 ? Out[0] : QVariant(Out);
}
