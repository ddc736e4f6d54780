/*
 * Rebuilds a table's indexes by filling a fresh copy and swapping it in. RebuildTableIndexes looks
 * up the target fields and indexes, settles whether to announce the indexes, and hands over to
 * RebuildByRecords, which does the work in a fixed order: check columns, create the copy, move the
 * rows, close both tables, swap. The old table is only read until the swap, so an earlier failure
 * needs no more than dropping the copy. The outcome travels back in the result, and caught
 * exceptions become its message text.
 */
#include "repair/IndexRebuild.h"

#include "core/CreateDB.h"
#include "core/PrGlobal.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"
#include "platform/os/TIniFile.h"

#include <exception>

TIndexRebuild::TIndexRebuild(TDatabase& Database) : Db(Database) {}

TIndexRebuildResult TIndexRebuild::RebuildTableIndexes(const QString& TableName)
{
    TIndexRebuildResult Result;
    QString DatabaseName;
    TFieldDefs Fields;
    TIndexDefs Indexes;
    // A definition without fields counts as none, since no copy could be created from it.
    if (!FillTableStructure(TableName, DatabaseName, Fields, Indexes) || Fields.Count() == 0) {
        Result.NoDefinition = true;
        Result.Message = QStringLiteral("Keine Definitionen für Tabelle [") + TableName + QStringLiteral("] ") +
                         QStringLiteral("vorhanden.") + QStringLiteral("\r") +
                         QStringLiteral("Tabelle wurde nicht erstellt !");
        return Result;
    }
    // Nothing to build: the result has Rebuilt false and an empty Message, so a caller can't take
    // Rebuilt false alone as a failure.
    if (Indexes.Count() == 0)
        return Result;
    bool ByRecords = false;
    // A set RecordBased wins even when it holds false; the ini file is then not read. An ini file
    // that raises leaves ByRecords false.
    if (RecordBased) {
        ByRecords = *RecordBased;
    } else {
        try {
            TIniFile Ini(IniFileName(0));
            ByRecords = Ini.ReadBool(QStringLiteral("Vorgaben"), QStringLiteral("IdxRepRecBase"), false);
        } catch (const std::exception&) {
        }
    }
    // The setting decides only whether these lines appear. They are all sent before the copy
    // starts: two indexes give "1. Index…" and "2. Index…" at once.
    if (!ByRecords && ShowStatus)
        for (int i = 0; i < Indexes.Count(); ++i)
            ShowStatus(QString::number(i + 1) + QStringLiteral(". Index für [") + TableName + QStringLiteral("] ") +
                       QStringLiteral("wird neu erstellt."));
    // Both ways go through the copy: only putting a complete copy in place
    // keeps the old indexes when anything fails on the way.
    return RebuildByRecords(TableName, Fields, Indexes);
}

TIndexRebuildResult TIndexRebuild::RebuildByRecords(const QString& TableName, const TFieldDefs& Fields,
                                                    const TIndexDefs& Indexes)
{
    TIndexRebuildResult Result;
    const QString NewName = NewTableName(TableName);
    // The copy holds only the schema's fields: a column the schema lacks
    // would go with its data and without a word. Such a table keeps its
    // indexes; the user is told which columns stand in the way.
    QStringList Unknown;
    try {
        // The check runs one way only: a schema field the table lacks doesn't stop the rebuild.
        for (const TFieldDef& Field : Db.TableDefinition(TableName).Fields)
            if (Fields.IndexOf(Field.Name) < 0)
                Unknown << Field.Name;
    } catch (const std::exception&) {
        Result.Message = QStringLiteral("Die Tabelle [") + TableName + QStringLiteral("] konnte nicht kopiert werden!");
        return Result;
    }
    if (!Unknown.isEmpty()) {
        Result.UnknownFields = Unknown;
        Result.Message = QStringLiteral("Der Index der Tabelle [") + TableName +
                         QStringLiteral("] wurde nicht neu erstellt: Die Felder ") + Unknown.join(QStringLiteral(", ")) +
                         QStringLiteral(" fehlen in der Tabellendefinition, ihre Daten gingen bei der Kopie "
                                        "verloren. Die Tabelle bleibt unverändert.");
        return Result;
    }
    // Tells the handler below how far the work came: a failure after the rows were moved gets the
    // same message as a failed swap.
    bool Copied = false;
    try {
        // A copy left by an earlier, interrupted rebuild is replaced.
        if (Db.TableExists(NewName))
            Db.DeleteTable(NewName);
        Db.CreateTable(NewName, Fields, Indexes);
        // Both tables are local to the try block, so an exception destroys them before the handler
        // tries to delete the copy.
        TTable Old(&Db.Session());
        Old.SetDatabaseName(Db.DatabaseName());
        Old.SetTableName(TableName);
        TTable New(&Db.Session());
        New.SetDatabaseName(Db.DatabaseName());
        New.SetTableName(NewName);
        Old.Open();
        New.Open();
        const int Count = Old.RecordCount();
        if (Progress)
            Progress(0, Count);
        // Percent is turned back into a row position for the bar: 250 rows at 40 percent show 100.
        const auto Rejected = New.BatchMove(Old, bmSkipKeyViolations, [&](int Percent, const QString&, bool&) {
            if (Progress)
                Progress(Count * Percent / 100, Count);
        });
        Result.RowsRejected = static_cast<int>(Rejected.size());
        Result.RowsCopied = New.RecordCount();
        // Closed before the copy is deleted or swapped, so neither step meets a table still open
        // here.
        New.Close();
        Old.Close();
        Copied = true;
        // A single refused row gives up the whole copy. With 100 rows and 2 refused, the result
        // reads RowsCopied 98, RowsRejected 2 and Rebuilt false, so RowsCopied alone doesn't prove
        // success.
        if (Result.RowsRejected > 0) {
            Db.DeleteTable(NewName);
            Result.Message = QStringLiteral("Der Index der Tabelle [") + TableName +
                             QStringLiteral("] konnte nicht erstellt werden! %1 Datensätze verletzen einen "
                                            "eindeutigen Index; die Tabelle bleibt unverändert.")
                                 .arg(Result.RowsRejected);
            return Result;
        }
        if (BeforeSwap)
            BeforeSwap();
    } catch (const std::exception&) {
        // An error while deleting is swallowed so that the message for the first failure still
        // reaches the caller.
        try {
            if (Db.TableExists(NewName))
                Db.DeleteTable(NewName);
        } catch (const std::exception&) {
        }
        Result.Message = Copied ? QStringLiteral("Die Tabelle [") + TableName + QStringLiteral("] konnte nicht kopiert werden!")
                                : QStringLiteral("Der Index der Tabelle [") + TableName +
                                      QStringLiteral("] konnte nicht erstellt werden!");
        return Result;
    }
    try {
        Db.SwapTable(NewName, TableName);
        // Set only once the swap has returned; no other path reports Rebuilt.
        Result.Rebuilt = true;
    } catch (const std::exception&) {
        try {
            Db.DeleteTable(NewName);
        } catch (const std::exception&) {
        }
        Result.Message = QStringLiteral("Die Tabelle [") + TableName + QStringLiteral("] konnte nicht kopiert werden!");
    }
    return Result;
}
