#include "lib/kalvorutil/data/BelegTable.h"

#include "platform/engine/TDatabase.h"
#include "platform/engine/TTransactionScope.h"

namespace {

const QString KeyFields = QStringLiteral("Referenz;BelegSplit");

}  // namespace

TBelegTable::TBelegTable(TSession* Session) : TTable(Session) {}

TBelegTable::~TBelegTable() = default;

TTable* TBelegTable::_SearchTable() const
{
    return static_cast<TTable*>(MirrorLink.DataSet());
}

// The voucher and its mirror row commit together only when one transaction
// holds both files, so the mirror must be a table of the same database.
void TBelegTable::Set_SearchTable(TTable* Value)
{
    if (Value && !Value->DatabaseName().isEmpty() && !DatabaseName().isEmpty() &&
        Value->DatabaseName().compare(DatabaseName(), Qt::CaseInsensitive) != 0)
        DatabaseError(QStringLiteral("Die Suchtabelle %1 liegt nicht in der Datenbank %2 der Belegtabelle.")
                          .arg(Value->DisplayName(), DatabaseName()));
    MirrorLink.SetDataSet(Value);
}

void TBelegTable::KopiereDatensatz()
{
    TTable* Mirror = _SearchTable();
    if (!Mirror)
        return;
    try {
        PrepareMirror(*Mirror);
        if (Mirror->FindKey(FieldValues(KeyFields).toList()))
            Mirror->Edit();
        else
            Mirror->Append();
        for (int i = 0; i < Mirror->FieldCount(); ++i) {
            TField& Target = Mirror->Fields(i);
            if (!Target.Calculated())
                Target.SetValue(FieldByName(Target.FieldName()).Value());
        }
        Mirror->Post();
    } catch (...) {
        AbandonMirror(*Mirror);
        throw;
    }
    CloseMirror(*Mirror);
}

void TBelegTable::LoescheDatensatz()
{
    TTable* Mirror = _SearchTable();
    if (!Mirror)
        return;
    try {
        PrepareMirror(*Mirror);
        if (Mirror->FindKey(FieldValues(KeyFields).toList()))
            Mirror->Delete();
    } catch (...) {
        AbandonMirror(*Mirror);
        throw;
    }
    CloseMirror(*Mirror);
}

// Whatever order other code gave the mirror, the key order is the one to
// search in; the refresh shows rows other stations wrote meanwhile.
void TBelegTable::PrepareMirror(TTable& Mirror) const
{
    Mirror.SetIndexFieldNames(KeyFields);
    Mirror.Open();
    if (Mirror.DatabaseObject() != DatabaseObject())
        DatabaseError(QStringLiteral("Die Suchtabelle %1 liegt nicht in der Datenbank %2 der Belegtabelle.")
                          .arg(Mirror.DisplayName(), DatabaseName()));
    Mirror.Refresh();
}

void TBelegTable::CloseMirror(TTable& Mirror) const
{
    if (!_StayOpen)
        Mirror.Close();
}

// A failed step leaves no half-filled mirror row behind; the caller learns
// of the first error, not of one in this clean-up.
void TBelegTable::AbandonMirror(TTable& Mirror) const
{
    try {
        if (Mirror.Active())
            Mirror.Cancel();
        CloseMirror(Mirror);
    } catch (...) {
    }
}

void TBelegTable::InternalPost(bool Inserting, std::vector<QVariant>& Values, const std::vector<bool>& Changed)
{
    if (!_SearchTable()) {
        TTable::InternalPost(Inserting, Values, Changed);
        return;
    }
    TDatabase& Db = *DatabaseObject();
    const bool Own = !Db.InTransaction();
    try {
        TTransactionScope Scope(Db);
        TTable::InternalPost(Inserting, Values, Changed);
        KopiereDatensatz();
        Scope.Commit();
    } catch (...) {
        // The cursor still shows the row the rollback took back.
        if (Own)
            RereadAfterRollback();
        throw;
    }
}

void TBelegTable::RereadAfterRollback()
{
    try {
        TTable::InternalRefresh();
    } catch (...) {
    }
}

void TBelegTable::InternalDelete()
{
    if (!_SearchTable()) {
        TTable::InternalDelete();
        return;
    }
    TTransactionScope Scope(*DatabaseObject());
    LoescheDatensatz();
    TTable::InternalDelete();
    Scope.Commit();
}
