/*
 * Changes chosen fields of a table's rows in a single walk and one transaction. ModifyRows tests
 * the table and the fields, then WriteInOnePass asks the callback for each row's new values,
 * checks them and collects them in batches that go straight to the table store. The table's cursor
 * does the reading while the store does the writing, so the fields changed must not steer the
 * walk. On success and on failure the cursor is sent back to the first row.
 */
#include "platform/engine/ModifyRows.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/RowWriteCheck.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "platform/engine/TTransactionScope.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Rows written together: the walk reads on in windows between two batches.
constexpr size_t BatchRows = 4096;

// Holds copies of what the write needs, as the cursor has moved on by the time a batch is written.
struct TPending {
    int64_t RowId = 0;
    std::vector<QVariant> Key;  // the primary key as read
    std::vector<QVariant> Values;
};

// The walk and the writes inside one transaction (the caller's or its own);
// leaving it by an error rolls back what it began.
int WriteInOnePass(TTable& Table, const std::vector<const TField*>& Targets,
                   const std::function<bool(TDataSet& Row, QVariantList& Values)>& Change)
{
    TDatabase& Db = *Table.DatabaseObject();
    TTransactionScope Transaction(Db);
    const std::shared_ptr<Storage::TableStore> Store = Db.Store().OpenTable(Table.TableName());
    const Storage::TableMeta& Meta = Store->Meta();
    const size_t Columns = static_cast<size_t>(Meta.Fields.Count());

    // The primary key, which the writes check against the row as read.
    std::vector<const TField*> Key;
    for (const TIndexDef& I : Meta.Indexes)
        if (I.Options & ixPrimary)
            for (const QString& Name : I.FieldList())
                Key.push_back(&Table.FieldByName(Name));
    std::vector<bool> Changed(Columns, false);
    for (const TField* F : Targets)
        Changed[static_cast<size_t>(F->FieldNo())] = true;

    // Row locks are taken one by one only while some row is held in edit:
    // with none held when the run starts, a station that begins an edit
    // later posts after the run's commit, the row's key checked as read.
    const bool RowLocks = Store->AnyRowLocked();
    std::vector<TPending> Batch;
    Batch.reserve(BatchRows);
    // One slot per column, reused for all rows: the same key and target columns are overwritten
    // each time, so nothing of the previous row stays behind.
    std::vector<QVariant> Seen(Columns), Stored(Columns);
    const auto Write = [&] {
        for (const TPending& P : Batch) {
            for (size_t k = 0; k < Key.size(); ++k)
                Seen[static_cast<size_t>(Key[k]->FieldNo())] = P.Key[k];
            for (size_t i = 0; i < Targets.size(); ++i)
                Stored[static_cast<size_t>(Targets[i]->FieldNo())] = P.Values[i];
            if (!RowLocks) {
                Store->Update(P.RowId, Seen, Stored, Changed);
                continue;
            }
            // Held just for this row's update. A row locked by someone else ends the whole run,
            // including batches already written.
            if (!Store->LockRow(P.RowId))
                DatabaseError(QStringLiteral("Der Datensatz wird von einem anderen Benutzer bearbeitet (Tabelle %1).")
                                  .arg(Table.DisplayName()),
                              TDbErrorKind::RecordLocked);
            try {
                Store->Update(P.RowId, Seen, Stored, Changed);
            } catch (...) {
                // The lock must be given back on this path too, or the row would stay locked after
                // the error.
                Store->UnlockRow(P.RowId);
                throw;
            }
            Store->UnlockRow(P.RowId);
        }
        Batch.clear();
    };

    int Written = 0;
    QVariantList Values;
    for (Table.First(); !Table.Eof(); Table.Next()) {
        Values.clear();
        // The callback gets the current values in the order of FieldNames and changes them in
        // place; returning false leaves the row out of the batch and the count.
        for (const TField* F : Targets)
            Values.push_back(F->Value());
        if (!Change(Table, Values))
            continue;
        // The check sees the row as it will be: a target field answers with its new value unless
        // the old one is asked for, other fields with what the table holds.
        CheckRowWrite({Table, TRowWriteKind::Update, [&](const QString& Name, bool Old) -> QVariant {
                           for (size_t i = 0; !Old && i < Targets.size(); ++i)
                               if (Targets[i]->FieldName().compare(Name, Qt::CaseInsensitive) == 0)
                                   return Values.value(static_cast<qsizetype>(i));
                           const TField* F = Table.FindField(Name);
                           return F ? F->Value() : QVariant();
                       }});
        TPending P;
        P.RowId = Table.GetBookmark().Id;
        P.Key.reserve(Key.size());
        for (const TField* F : Key)
            P.Key.push_back(Storage::ToStored(F->DataType(), F->Data()));
        P.Values.reserve(Targets.size());
        // value() gives an invalid QVariant if the callback shortened the list, where indexing
        // would read past its end.
        for (size_t i = 0; i < Targets.size(); ++i)
            P.Values.push_back(Storage::ToStored(Targets[i]->DataType(), Targets[i]->Convert(Values.value(static_cast<qsizetype>(i)))));
        Batch.push_back(std::move(P));
        ++Written;
        if (Batch.size() >= BatchRows)
            Write();
    }
    // Writes the rest: with 5000 changed rows, 4096 went in the loop and 904 go here. An empty
    // batch does nothing.
    Write();
    Transaction.Commit();
    return Written;
}

}  // namespace

// Returns the number of rows the callback accepted, even where the new values equal the old. The
// table must be in browse state, as the walk would otherwise move away from a row being edited.
int ModifyRows(TTable& Table, const QString& FieldNames,
               const std::function<bool(TDataSet& Row, QVariantList& Values)>& Change)
{
    if (Table.State() != dsBrowse)
        DatabaseError(QStringLiteral("Die Datenmenge %1 wird gerade bearbeitet.").arg(Table.DisplayName()));
    if (!Table.CanModify())
        DatabaseError(QStringLiteral("%1 kann nicht geändert werden: die Datenmenge ist schreibgeschützt.").arg(Table.DisplayName()),
                      TDbErrorKind::ReadOnly);
    std::vector<const TField*> Targets;
    // Names are separated by semicolons, with blanks around them allowed: "Price; Cost" gives two
    // targets.
    for (const QString& Name : FieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        Targets.push_back(&Table.FieldByName(Name.trimmed()));
    for (const TField* F : Targets) {
        // A calculated field has no stored column to write. A field of the current index is
        // refused because a new value would move its row within the order being walked, where it
        // could be met twice or passed over.
        bool InOrder = F->Calculated();
        for (int i = 0; i < Table.IndexFieldCount(); ++i)
            InOrder = InOrder || &Table.IndexFields(i) == F;
        if (InOrder)
            DatabaseError(QStringLiteral("Das Feld %1 kann nicht in einem Durchgang geändert werden (%2).")
                              .arg(F->FieldName(), Table.DisplayName()));
    }
    int Written = 0;
    try {
        Written = WriteInOnePass(Table, Targets, Change);
    } catch (...) {
        // Rolled back by now: the rows show as stored again.
        try {
            // An error from this call is dropped so that the throw below still reports the one
            // that stopped the run.
            Table.First();
        } catch (...) {
        }
        throw;
    }
    Table.First();
    return Written;
}
