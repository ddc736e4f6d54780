/*
 * Loads one report and looks up the tables and fields its sources use in the schema definitions,
 * collecting what is missing as text rather than stopping at the first finding.
 */
#include "tools/reportrun/ReportCheck.h"

#include "core/CreateDB.h"
#include "platform/reports/EReportError.h"
#include "platform/reports/ReportFormat.h"
#include "platform/reports/ReportRun.h"

namespace {

bool HasField(const TableDefinition& Table, const QString& Field)
{
    for (const FieldDefinition& F : Table.Fields)
        if (QString::fromUtf8(F.Name).compare(Field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QStringList CheckReportFile(const QString& FileName)
{
    QStringList Problems;
    try {
        const TReportDefinition Report = ReadReportFile(FileName);
        for (const TReportSourceUse& Use : ReportSourceUses(Report)) {
            const TableDefinition* Table = FindTableDefinition(Use.File.Table);
            if (!Table) {
                Problems << QStringLiteral("Die Tabelle \"%1\" (Alias %2) gibt es im Schema nicht").arg(Use.File.Table, Use.File.Alias);
                // With no definition there is nothing to look fields up in, so an unknown table
                // yields one entry and its fields are skipped.
                continue;
            }
            for (const QString& Field : Use.Fields)
                if (!HasField(*Table, Field))
                    Problems << QStringLiteral("Das Feld \"%1\" fehlt in der Tabelle \"%2\" (Alias %3)")
                                    .arg(Field, Use.File.Table, Use.File.Alias);
        }
    } catch (const EReportError& E) {
        // Ends the check of this report; entries gathered before the throw stay, since the list
        // lives outside the try block.
        Problems << E.Message();
    }
    return Problems;
}
