#pragma once
// Brings one table of the data folder to the layout the program defines for
// it and keeps its rows: a missing table is created (with its default rows
// where it has some), a table whose fields differ is rebuilt field by field,
// one whose indexes differ gets new indexes, one of an old file level is
// rewritten. The steps are keyed by what differs between the file and its
// definition, never by version numbers.
//
// A field rebuild builds "Neue" + table name beside the old table, copies the
// rows, runs the table's upgrade pass on the new table and only then puts it
// in place in one step; any failure drops the new table and leaves the old one
// whole. Rows the new table refuses are kept in "Abgelehnt_" + table name.
#include "platform/engine/TFieldDefs.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class TDatabase;
class TDataSet;
class TField;
class TTable;
class TDataUpgrade;

// An upgrade pass: after a field rebuild of Table, runs over every row of the
// new table when the sorted new-field list contains one of Triggers (case
// ignored): edit, Rules, post.
struct TTablePass {
    QString Table;          // upper-case file name, "BELEG.DB"
    QStringList Triggers;
    QString Label;          // "Beleg-Upgrade mit "
    // Opens what the rules read besides the row; called before the first row.
    std::function<void(TDataUpgrade&)> OpenAux;
    std::function<void(TDataUpgrade&)> CloseAux;
    std::function<void(TTable& Row, TDataUpgrade&)> Rules;
    // A reason to run besides the triggers (it may read OldFields).
    std::function<bool(const TDataUpgrade&)> AlsoWhen{};
    // True for a row that leaves the table instead of being edited; it has
    // kept the row elsewhere before it says so. The pass deletes the row and
    // counts it in RowsDropped.
    std::function<bool(TTable& Row, TDataUpgrade&)> Drops{};
    // Takes the place of the run over the rows, for a pass that fills its
    // table; it shows its label and bar through PassLabel and PassStep.
    std::function<void(TTable& Rows, TDataUpgrade&)> Fill{};
};

// Passes registered besides the tables' own upgrade passes (which are in
// UpgradePasses.h); one registered for a table takes the place of its own.
void RegisterTablePass(const TTablePass& Pass);  // test seam
std::vector<TTablePass>& TablePasses();

// The rule forms of the passes.
namespace UpgradeRule {
void Null(TField& Field, const QVariant& Value);         // null → v
void Empty(TField& Field, const QVariant& Value);        // empty text (null reads empty) → v
void NotPositive(TField& Field, const QVariant& Value);  // integer 0, negative or null → v
void Zero(TField& Field, const QVariant& Value);         // float 0 or null → v
void FalseToFalse(TField& Field);                        // false or null → false
}  // namespace UpgradeRule

struct TFieldComparison {
    bool FieldsDiffer = false;
    bool IndexesDiffer = false;
    QStringList NewFields;  // sorted, case ignored
};

class TDataUpgrade {
public:
    // Database is "Daruze" of the folder in work.
    explicit TDataUpgrade(TDatabase& Database);

    // The dialog's status line sb, label lblPath, bar pBar1, and its pending
    // window messages.
    std::function<void(const QString&)> ShowStatus;
    std::function<void(const QString&)> ShowLabel;
    std::function<void(int Position, int Maximum)> Progress;
    std::function<void()> ProcessMessages;
    // Called after the rows are copied and the passes ran, before the new
    // table is put in place (tests).
    std::function<void(const QString& NewTable)> BeforeSwap;

    QString ProgramPath;    // where ANRUPD.TMP is looked for
    int VoucherCount = 0;   // rows of BELEG.DB at its last check in this run
    bool Failed = false;    // the last table could not be upgraded
    QString Status;         // the status line as last set
    QStringList NewFields;  // of the last call, sorted
    TFieldDefs OldFields;   // the table's fields on disk at the last call's inspection
    int RowsRejected = 0;   // of the last copy
    int RowsDropped = 0;    // rows the last pass took out of the table
    // A laboratory folder is in work; the main data folder keeps the tables
    // that are not the laboratory's own (empty: the folder of Database).
    bool LabPass = false;
    QString MainDataPath;

    TDatabase& Database() { return Db; }
    // The label and bar of a pass that fills its table itself.
    void PassLabel(const QString& Label, int Count);
    void PassStep(int Position, int Count);

    static QString NewTableName(const QString& TableName) { return QStringLiteral("Neue") + TableName; }
    static QString RejectTableName(const QString& TableName) { return QStringLiteral("Abgelehnt_") + TableName; }

    // Upgrades TableName of the folder to the definition. Errors of a copy
    // or pass leave the old table whole, drop "Neue…" and are raised.
    void UpgradeTableData(const QString& TableName, const TFieldDefs& Fields, const TIndexDefs& Indexes);

    // Compares a table file's definition with the target one.
    static TFieldComparison Compare(const TFieldDefs& Physical, const TIndexDefs& PhysicalIndexes,
                                    const TFieldDefs& Fields, const TIndexDefs& Indexes);

    // Row copies from the old table into the new one, both of the folder.
    // Each returns the number of rows the new table refused; those rows are
    // kept in RejectTableName(table name of Old) and told in the status line.
    int CopyRowsByName(const QString& OldTable, const QString& NewTable,
                       const std::function<void(const TField& From, TField& To)>& Convert = nullptr);
    int CopyMaterialMovements(const QString& OldTable, const QString& NewTable);
    int CopyVouchers(const QString& OldTable, const QString& NewTable);
    int CopyQualityTable(const QString& OldTable, const QString& NewTable);
    // Fills an empty R_MAHNUNG.DB from the dunning levels of REBU.DB.
    void CopyDunningNotices();
    // BELEG2.DB anew: one row per voucher of BELEG.DB, after the voucher
    // reference check.
    void RebuildVoucherSearchTable();

    // A technician split of 68-byte entries as 80-byte entries.
    static QByteArray WidenTechnicianSplit(const QByteArray& Old);
    // The same on the field TeSplit of a row in edit mode; null stays null.
    static void WidenTechnicianSplit(TDataSet& Lines);
    // An order number of the old layout in the twelve characters of the new.
    static QString WidenOrderNumber(const QString& Number, const QDate& VoucherDate);

private:
    void SetStatus(const QString& Text);
    void SetLabel(const QString& Text);
    void Bar(int Position, int Maximum);
    void Pump();
    void CreateTable(const QString& TableName, const TFieldDefs& Fields, const TIndexDefs& Indexes);
    void AfterCreate(const QString& TableName);
    void WriteDefaultRows(const QString& Upper, const QString& TableName);
    void ClearUnneededPictures(const QString& TableName);
    void FieldRebuild(const QString& TableName, const TFieldDefs& Fields, const TIndexDefs& Indexes,
                      const TFieldDefs& Physical, const TIndexDefs& PhysicalIndexes, int64_t RecordCount);
    int CopyRows(const QString& Upper, const QString& TableName, const QString& NewName,
                 const TFieldDefs& Physical, const TIndexDefs& PhysicalIndexes, const TIndexDefs& Indexes);
    void RunTablePass(const QString& Upper, const QString& NewName);
    void KeepRejected(const QString& TableName, const TFieldDefs& Physical, const std::vector<QVariantList>& Rows);
    // Copies every row of Old into New through Fill (which starts the new
    // row) in one transaction; a row Fill or the post refuses goes to the
    // side table. Closes both tables; returns the count refused. A label
    // shows the progress on the bar.
    int CopyEachRow(const QString& OldTable, TTable& Old, TTable& New, const QString& Label,
                    const std::function<void()>& Fill);
    void DropQuietly(const QString& TableName);
    bool FileExists(const QString& TableName) const;

    TDatabase& Db;
};
