/*
 * Points the database at a folder, finds the Paradox tables in it and imports them one after
 * another. Failure has two levels: a folder that cannot be opened or searched ends the run with
 * one message and empty table lists, while a table that fails is recorded and the loop goes on
 * with the next.
 */
#include "repair/ParadoxTakeover.h"

#include "platform/engine/TDatabase.h"
#include "platform/engine/paradox/ParadoxImport.h"

#include <QDir>

#include <exception>

TParadoxTakeover::TParadoxTakeover(TDatabase& Database) : Db(Database) {}

TParadoxTakeoverResult TParadoxTakeover::TakeOverFolder(const QString& Folder)
{
    TParadoxTakeoverResult Result;
    QStringList Tables;
    try {
        // Both paths are cleaned first, so "D:/Daten/" and "D:/Daten" count as one folder and an
        // open connection to it is kept.
        if (QDir::cleanPath(Db.Directory()) != QDir::cleanPath(Folder)) {
            if (Db.Connected())
                Db.Close();
            Db.SetDirectory(Folder);
        }
        if (!Db.Connected())
            Db.Open();
        Tables = FindParadoxTables(Db);
    } catch (const std::exception& Error) {
        Result.Messages << QStringLiteral("Der Ordner %1 kann nicht durchsucht werden: %2")
                               .arg(QDir::toNativeSeparators(Folder), QString::fromUtf8(Error.what()));
        return Result;
    }
    const QString Keep = QDir(Folder).filePath(KeepFolderName());
    for (const QString& Table : Tables) {
        if (ShowStatus)
            ShowStatus(Table + QStringLiteral(" [Paradox-Tabelle wird übernommen]"));
        try {
            TakeOverParadoxTable(Db, Table, Keep);
            Result.TakenOver << Table;
        } catch (const std::exception& Error) {
            Result.Failed << Table;
            // Only the first line of the error text is kept, so a long engine report does not
            // swell the message list.
            Result.Messages << QStringLiteral("Die Paradox-Tabelle <") + Table +
                                   QStringLiteral("> konnte nicht übernommen werden und bleibt unverändert: ") +
                                   QString::fromUtf8(Error.what()).section(QLatin1Char('\n'), 0, 0);
        }
    }
    if (ShowStatus && !Result.Failed.isEmpty())
        ShowStatus(QStringLiteral("Nicht übernommene Paradox-Tabellen: ") + Result.Failed.join(QStringLiteral(", ")));
    return Result;
}
