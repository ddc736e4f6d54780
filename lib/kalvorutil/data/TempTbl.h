#pragma once
// A table whose file does not exist before its first open: the open creates
// it, under a name of its own, from the data fields declared on the
// component; a close empties it and the component's end deletes it. The
// screens keep their computed lists (sums, positions, work copies) in these.
// Every file lies in the process's private folder, so the names of two
// programs, or two users of one machine, never meet.
#include "platform/engine/TTable.h"

#include <QString>

#include <cstdint>

// The number in the next temporary table's name: 1 at start, one more after
// each creation in this process, never less.
extern int32_t fOpenLevel;

// "XTMP" + FileName up to its first "." + "_" + Number + "." + Ext; the
// directory does not enter the name.
QString GetUniqueFileName(const QString& Directory, const QString& FileName, const QString& Ext, int32_t Number);

// This process's private folder (created when missing); the temporary
// database and every temporary file of the process belong there.
QString GetTempDirectory();

class TTempTable : public TTable {
public:
    explicit TTempTable(TSession* Session = nullptr);
    ~TTempTable() override;  // deletes the table; a failure stays silent

    // Fields of the primary index the creation gives the table ("A;B");
    // empty: IndexFieldNames, else no primary index.
    QString PrimaryIndexFieldNames;

    // A stored field of the table to be created, with its type and size.
    // Calculated and lookup fields are declared as on any data set and never
    // become columns.
    using TDataSet::AddDataField;
    TField& AddDataField(const QString& FieldName, TFieldType DataType, int Size = 0);

    // Nothing while the table is open and shared; otherwise adds the index and
    // makes it the order (no order when it cannot be one).
    void SetAndAddIndex(const QString& Name, const QString& Fields, TIndexOptions Options);

    // Closes and deletes the table this component created; raises on failure.
    // The next open creates it afresh under the same name.
    void DeleteTempTable();

protected:
    void InternalOpen() override;
    void InternalClose() override;

private:
    void AssignUniqueName();
    void TryCreate();

    QString DesignedTableName;
    bool NameAssigned = false;
    bool Created = false;
};
