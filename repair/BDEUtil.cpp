/*
 * Reads the properties of a table, checks it and has it rebuilt, and words the results for the
 * user. VerifyTable first makes sure the file is a table, then runs the engine's check and copies
 * the findings into a table of the scratch database. RebuildTable passes the work to SalvageTable,
 * and RebuildResultText turns that outcome into a sentence.
 */
#include "repair/BDEUtil.h"

#include "core/CreateDB.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"

#include <QFileInfo>
#include <QStringList>

#include <exception>

bool TBDEUtil::GetTableProps(TDatabase& Database, const QString& TableName, TTableProps& Props)
{
    try {
        const TTableDefinition Def = Database.TableDefinition(TableName);
        // Reset only after the definition was read, so a table without a readable definition
        // leaves the caller's Props untouched. A later failure can leave them partly filled, so
        // they count only when the result is true.
        Props = TTableProps();
        Props.Fields = Def.Fields.Count();
        for (const TFieldDef& F : Def.Fields)
            Props.RecordSize += F.Size;
        Props.Indexes = Def.Indexes.Count();
        Props.TableLevel = Def.TableLevel;
        // The definition alone does not tell whether a password is needed, so the table is opened
        // once as a trial.
        TTable Probe(&Database.Session());
        Probe.SetDatabaseName(Database.DatabaseName());
        Probe.SetTableName(TableName);
        try {
            Probe.Open();
            Probe.Close();
        } catch (const EDatabaseError& E) {
            // Only a password refusal counts as an answer; any other error goes to the outer
            // handler and makes the result false.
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

TVerifyResult TBDEUtil::VerifyTable(TDatabase& Database, const QString& TableName, TDatabase& Scratch,
                                    const TSalvageProgress& Progress)
{
    auto Report = [&Progress](int Phase, int Percent) {
        if (Progress)
            Progress(Phase, Percent);
    };
    TVerifyResult Result;
    Report(spHeader, 0);
    // The directory listing is compared by full file name, so "BELEG" is looked up as "BELEG.DB".
    // The check itself gets the name as it was passed in.
    const QString FileName = QFileInfo(TableName).suffix().isEmpty() ? TableName + QStringLiteral(".DB") : TableName;
    bool IsTable = false;
    // If the listing fails, IsTable stays false and the file is reported as no table instead of
    // the error reaching the caller.
    try {
        for (const QString& File : Database.GetTableNames(QStringLiteral("*"), true))
            if (File.compare(FileName, Qt::CaseInsensitive) == 0)
                IsTable = Database.IsTableFile(File);
    } catch (const EDatabaseError&) {
    }
    if (!IsTable) {
        Result.Status = vsNoTable;
        Result.Problems = QStringList{QStringLiteral("Die Datei %1 ist keine Tabelle.").arg(FileName)};
    } else {
        Report(spHeader, 100);
        try {
            const QString Check = Database.CheckTable(TableName);
            // The check answers with the single word "ok" or with one finding per line; each line
            // that is not empty becomes a problem of its own.
            if (Check.trimmed() != QLatin1String("ok")) {
                Result.Status = vsDamaged;
                Result.Problems = Check.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            }
        } catch (const EDatabaseError& E) {
            // A table file whose pages no longer read as a table needs the
            // reconstruction; the file itself is still one.
            Result.Status = vsDamaged;
            Result.Problems = QStringList{QString::fromUtf8(E.what()).section(QLatin1Char('\n'), 0, 0)};
        }
        // The engine's check is one call without steps in between, so these two phases are
        // reported as complete once it has returned.
        Report(spIndexes, 100);
        Report(spData, 100);
    }
    TFieldDefs Fields;
    Fields.Add(QStringLiteral("Table Name"), ftString, 20);
    Fields.Add(QStringLiteral("Error Message"), ftString, 250);
    // The table is created even without findings, so after a sound check it is there but empty.
    Scratch.CreateTable(ProblemTable, Fields, TIndexDefs());
    TTable Problems(&Scratch.Session());
    Problems.SetDatabaseName(Scratch.DatabaseName());
    Problems.SetTableName(ProblemTable);
    Problems.Open();
    for (const QString& Line : Result.Problems) {
        Problems.Append();
        // Both texts are cut to the column widths declared above, 20 and 250 characters;
        // Result.Problems keeps the full lines.
        Problems.FieldByName(QStringLiteral("Table Name")).SetAsString(TableName.left(20));
        Problems.FieldByName(QStringLiteral("Error Message")).SetAsString(Line.left(250));
        Problems.Post();
    }
    Problems.Close();
    return Result;
}

QString TBDEUtil::RebuildResultText(const TSalvageResult& Result)
{
    QString Pages;
    if (!Result.DamagedPages.empty()) {
        QStringList Numbers;
        for (uint32_t Page : Result.DamagedPages)
            Numbers << QString::number(Page);
        Pages = (Numbers.size() == 1 ? QStringLiteral(" Beschädigt war Seite %1.") : QStringLiteral(" Beschädigt waren die Seiten %1."))
                    .arg(Numbers.join(QStringLiteral(", ")));
    }
    // This comes first because RowsLost means nothing when the loss is unknown. An estimated loss
    // of 0 passes the next test and ends in one of the two texts for a rebuild without losses.
    if (!Result.RowsLostKnown)
        return QStringLiteral("Rekonstruktion durchgeführt. Wie viele Datensätze nicht gerettet werden konnten, ist "
                              "unbekannt.") +
               Pages;
    if (Result.RowsLostEstimated && Result.RowsLost > 0)
        return QStringLiteral("Rekonstruktion durchgeführt. Es konnten etwa %1 Datensätze nicht gerettet werden.")
                   .arg(Result.RowsLost) +
               Pages;
    if (Result.RowsLost == 1)
        return QStringLiteral("Rekonstruktion durchgeführt. 1 Datensatz konnte nicht gerettet werden.") + Pages;
    if (Result.RowsLost > 1)
        return QStringLiteral("Rekonstruktion durchgeführt. %1 Datensätze konnten nicht gerettet werden.")
                   .arg(Result.RowsLost) +
               Pages;
    // Damaged pages are named even if no row was lost. Pages 3 and 7 give " Beschädigt waren die
    // Seiten 3, 7." after the sentence; the plain success text is left for a result without
    // damaged pages.
    if (!Pages.isEmpty())
        return QStringLiteral("Rekonstruktion durchgeführt. Alle Datensätze wurden gerettet.") + Pages;
    return QStringLiteral("Rekonstruktion erfolgreich durchgeführt.");
}

TSalvageResult TBDEUtil::RebuildTable(TDatabase& Database, const QString& TableName, const TSalvageProgress& Progress)
{
    QString DatabaseName;
    TFieldDefs Fields;
    TIndexDefs Indexes;
    // A table the schema does not know, or one without fields there, is salvaged from its file
    // alone. Otherwise the schema's fields and indexes go along for a file whose own definition is
    // unreadable. The pointers refer to locals, which live until SalvageTable returns.
    if (FillTableStructure(TableName, DatabaseName, Fields, Indexes) && Fields.Count() > 0)
        return SalvageTable(Database, TableName, Progress, &Fields, &Indexes);
    return SalvageTable(Database, TableName, Progress);
}
