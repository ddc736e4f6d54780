/*
 * Rename and Undo both go through Move, which runs one step in either direction and turns failures
 * into Fehler; only steps that succeeded enter Done, the list Undo empties.
 */
#include "core/TDateiTausch.h"

#include "platform/engine/TDatabase.h"

#include <QDir>
#include <QFile>

bool TDateiTausch::Move(const TSchritt& Schritt, bool Back)
{
    // With Back set, a step recorded as A to B runs as B to A, and an error names B.
    const QString& From = Back ? Schritt.To : Schritt.From;
    const QString& To = Back ? Schritt.From : Schritt.To;
    try {
        if (Schritt.Table) {
            TDatabase Database;
            Database.SetDatabaseName(QStringLiteral("Dateitausch"));
            Database.SetDirectory(Schritt.Folder);
            Database.Open();
            Database.RenameTable(From, To);
        } else if (!QFile::rename(QDir(Schritt.Folder).filePath(From), QDir(Schritt.Folder).filePath(To))) {
            Fehler = QDir(Schritt.Folder).filePath(From) + QStringLiteral(": Die Datei kann nicht umbenannt werden.");
            return false;
        }
    } catch (const std::exception& Error) {
        Fehler = QDir(Schritt.Folder).filePath(From) + QStringLiteral(": ") + QString::fromUtf8(Error.what());
        return false;
    }
    return true;
}

bool TDateiTausch::Rename(const QString& Folder, const QString& From, const QString& To, bool Table)
{
    const TSchritt Schritt{Folder, From, To, Table};
    if (!Move(Schritt, false))
        return false;
    Done.append(Schritt);
    return true;
}

void TDateiTausch::Undo()
{
    // A failing reverse step overwrites Fehler, so the earlier reason is saved and put back.
    const QString Kept = Fehler;
    // After A to B and C to A, A must become C again before B can return to A. Each step leaves
    // the list even if its reversal fails, so the loop ends.
    while (!Done.isEmpty())
        Move(Done.takeLast(), true);
    Fehler = Kept;
}
