#pragma once
// What the extended repair knows of one table file: its properties as the
// engine reports them and the engine's integrity check, whose findings go
// into the problem table "FEHLER.DB" of a scratch database (never the data
// folder), so the user can read them on the "Warnungen" page.
#include "platform/engine/TSalvage.h"

#include <QString>
#include <QStringList>

class TDatabase;

struct TTableProps {
    int Fields = 0;
    int RecordSize = 0;  // the sum of the declared field sizes
    int Indexes = 0;
    int ValidityChecks = 0;
    int References = 0;
    int RestructureVersion = 1;
    bool Password = false;
    QString CodePage = QStringLiteral("UTF-8");
    QString BlockSize = QStringLiteral("–");
    int TableLevel = 0;
};

enum TVerifyStatus { vsSound = 0, vsDamaged = 3, vsNoTable = 4 };

struct TVerifyResult {
    int Status = vsSound;
    QStringList Problems;  // the check's lines; empty when sound
};

class TBDEUtil {
public:
    static inline const QString ProblemTable = QStringLiteral("FEHLER.DB");

    // False when the file cannot be read as a table.
    static bool GetTableProps(TDatabase& Database, const QString& TableName, TTableProps& Props);
    // Rebuilding needs a table of level 7 without password.
    static bool CanRebuild(const TTableProps& Props) { return Props.TableLevel == 7 && !Props.Password; }
    static QString RebuildRefusedText() { return QStringLiteral("Rekonstruktion nur ohne Passwort und mit Version 7 möglich"); }
    static QString StatusText(int Status);

    // Runs the engine's check and writes its lines into ProblemTable of Scratch
    // (columns "Table Name", "Error Message"), replacing an earlier one. A
    // missing file or one that is no table file at all gets status 4.
    // Progress reports phases 0 (header), 1 (indexes) and 2 (data).
    static TVerifyResult VerifyTable(TDatabase& Database, const QString& TableName, TDatabase& Scratch,
                                     const TSalvageProgress& Progress = nullptr);
    // What the window says after a reconstruction: success only when every
    // row the damaged file accounted for came back.
    static QString RebuildResultText(const TSalvageResult& Result);
    // Salvages the table (engine's SalvageTable): the file's own definition,
    // or the schema's when the file's can no longer be read. Raises the
    // engine's error when neither is there or the table is in use.
    static TSalvageResult RebuildTable(TDatabase& Database, const QString& TableName,
                                       const TSalvageProgress& Progress = nullptr);
};
