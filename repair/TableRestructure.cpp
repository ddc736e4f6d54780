/*
 * Decides from type and name which engine a table file belongs to, then checks, compacts or packs
 * it. Errors raised on the way are turned into a result with a one-line status, so callers read
 * Failed and Status instead of catching exceptions.
 */
#include "repair/TableRestructure.h"

#include "lib/kalvorutil/data/TDBF.h"
#include "platform/engine/TDatabase.h"
#include "platform/os/FileNames.h"

#include <exception>

namespace {

QString Done(const QString& TableName, bool CheckOnly)
{
    return QStringLiteral("Tabelle [") + TableName + QStringLiteral("] ") +
           (CheckOnly ? QStringLiteral("geprüft") : QStringLiteral("rekonstruiert"));
}

QString FirstLine(const QString& Text)
{
    return Text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString ErrorText(const std::exception& Error)
{
    return FirstLine(QString::fromUtf8(Error.what()));
}

TRestructureResult CheckAndCompact(TDatabase& Database, const QString& TableName, bool CheckOnly,
                                   const TEngineProgress& Progress)
{
    ReportProgress(Progress, 0, QStringLiteral("Tabelle %1 wird geprüft").arg(TableName));
    const QString Report = Database.CheckTable(TableName);
    // Anything but "ok" counts as damage and ends the run before the compaction; the status line
    // shows only the first line of the report.
    if (Report.trimmed() != QLatin1String("ok"))
        return {true, FirstLine(Report)};
    if (!CheckOnly) {
        ReportProgress(Progress, 50, QStringLiteral("Tabelle %1 wird neu geschrieben").arg(TableName));
        Database.CompactTable(TableName);
    }
    ReportProgress(Progress, 100, QString());
    return {false, Done(TableName, CheckOnly)};
}

// The pack writes the kept records into a copy and renames it into place, so
// a failure leaves the file as it was; like the engine's pack it only reports.
TRestructureResult Pack(TDatabase& Database, const QString& TableName, bool CheckOnly)
{
    TDBF Dbf;
    Dbf.SetTableName(JoinPath(Database.Directory(), TableName));
    Dbf.PackTable();
    return {false, Done(TableName, CheckOnly)};
}

}  // namespace

TTableKind TableKindOf(TTableType Type, const QString& TableName)
{
    if (Type == ttParadox)
        return TTableKind::Engine;
    if (Type == ttDBase)
        return TTableKind::DBase;
    const QString Name = TableName.toLower();
    // "BELEG.DB" matches here, while "kunden.dbf" also contains ".db" but ends in "f" and so falls
    // through to the dBase test.
    if (Name.contains(QLatin1String(".db")) && Name.endsWith(QLatin1Char('b')))
        return TTableKind::Engine;
    if (Name.contains(QLatin1String(".dbf")))
        return TTableKind::DBase;
    return TTableKind::Invalid;
}

TRestructureResult RestructureTable(TDatabase& Database, const QString& TableName, TTableType Type, bool CheckOnly,
                                    const TEngineProgress& Progress)
{
    const TTableKind Kind = TableKindOf(Type, TableName);
    // An unknown type is not counted as a failure. TdlgPdxRepair::RestructureTable recognises this
    // case by the first word of the text, so the two must change together.
    if (Kind == TTableKind::Invalid)
        return {false, QStringLiteral("ungültiger Tabellentyp")};
    try {
        if (!Database.Connected())
            Database.Open();
        if (Kind == TTableKind::Engine)
            return CheckAndCompact(Database, TableName, CheckOnly, Progress);
        return Pack(Database, TableName, CheckOnly);
    } catch (const std::exception& Error) {
        // Failed is set for engine tables only, which decides whether the caller raises an error
        // dialog or just shows the status line.
        return {Kind == TTableKind::Engine, ErrorText(Error)};
    }
}

QString TableBaseName(const QString& TableName)
{
    // The length test keeps a bare ".DB" from becoming an empty name.
    if (TableName.size() > 3 && TableName.endsWith(QLatin1String(".DB")))
        return TableName.left(TableName.size() - 3).toUpper();
    return TableName.toUpper();
}
