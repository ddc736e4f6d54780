#include "repair/BDEUtil.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"

#include <exception>

bool TBDEUtil::GetTableProps(TDatabase& Database, const QString& TableName, TTableProps& Props)
{
    try {
        const TTableDefinition Def = Database.TableDefinition(TableName);
        Props = TTableProps();
        Props.Fields = Def.Fields.Count();
        for (const TFieldDef& F : Def.Fields)
            Props.RecordSize += F.Size;
        Props.Indexes = Def.Indexes.Count();
        Props.TableLevel = Def.TableLevel;
        TTable Probe(&Database.Session());
        Probe.SetDatabaseName(Database.DatabaseName());
        Probe.SetTableName(TableName);
        try {
            Probe.Open();
            Probe.Close();
        } catch (const EDatabaseError& E) {
            if (E.Kind() != TDbErrorKind::Password)
                throw;
            Props.Password = true;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QString TBDEUtil::StatusText(int Status)
{
    switch (Status) {
    case 0:
        return QStringLiteral("Überprüfung erfolgreich. Tabelle hat keine Fehler.");
    case 1:
        return QStringLiteral("Überprüfung erfolgreich abgeschlossen.");
    case 2:
        return QStringLiteral("Überprüfung gescheitert. Tabelle muß rekonstruiert werden !");
    case 3:
        return QStringLiteral("Überprüfung beendet. Tabelle muß rekonstruiert werden !");
    case 4:
        return QStringLiteral("Überprüfung beendet. Tabelle kann nicht repariert werden !");
    default:
        return QStringLiteral("Überprüfung leider ohne Erfolg. Tabelle muß rekonstruiert werden !");
    }
}

TVerifyResult TBDEUtil::VerifyTable(TDatabase& Database, const QString& TableName, TDatabase& Scratch)
{
    TVerifyResult Result;
    try {
        const QString Report = Database.CheckTable(TableName);
        if (Report.trimmed() != QLatin1String("ok")) {
            Result.Status = vsDamaged;
            Result.Problems = Report.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
    } catch (const EDatabaseError& E) {
        // The engine tells a damaged file from a missing or unusable one, not a
        // damaged table from a file that never was one: both count as damaged.
        Result.Status = E.Kind() == TDbErrorKind::DamagedFile ? vsDamaged : vsNoTable;
        Result.Problems = QStringList{QString::fromUtf8(E.what()).section(QLatin1Char('\n'), 0, 0)};
    }
    TFieldDefs Fields;
    Fields.Add(QStringLiteral("Table Name"), ftString, 20);
    Fields.Add(QStringLiteral("Error Message"), ftString, 250);
    Scratch.CreateTable(ProblemTable, Fields, TIndexDefs());
    TTable Problems(&Scratch.Session());
    Problems.SetDatabaseName(Scratch.DatabaseName());
    Problems.SetTableName(ProblemTable);
    Problems.Open();
    for (const QString& Line : Result.Problems) {
        Problems.Append();
        Problems.FieldByName(QStringLiteral("Table Name")).SetAsString(TableName.left(20));
        Problems.FieldByName(QStringLiteral("Error Message")).SetAsString(Line.left(250));
        Problems.Post();
    }
    Problems.Close();
    return Result;
}
