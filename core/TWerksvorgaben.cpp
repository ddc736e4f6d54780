/*
 * Replaces the files of the data folder by their factory copies in two stages, so that a failure
 * on the way can be taken back. Restore takes the names from Entries and has CopyToTemporary lay
 * each file beside its target under a temporary name; PutInPlace then swaps old and new by
 * renames. Tables go through the engine's database, other files through QFile, and Fehler carries
 * the reason of a failure.
 */
#include "core/TWerksvorgaben.h"

#include "core/TDateiTausch.h"
#include "platform/engine/TDatabase.h"
#include "platform/os/FileError.h"
#include "platform/os/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {
// For X.DB the swap runs: X.DB becomes ~wv-alt~X.DB, ~wv~X.DB becomes X.DB, and ~wv-alt~X.DB is
// deleted last.
const QString TempPrefix = QStringLiteral("~wv~");
const QString OldPrefix = QStringLiteral("~wv-alt~");

// Raises when the engine cannot open the folder, so every caller here stands inside a try.
std::unique_ptr<TDatabase> FolderDatabase(const QString& Folder)
{
    auto Database = std::make_unique<TDatabase>();
    Database->SetDatabaseName(QStringLiteral("Werksvorgaben"));
    Database->SetDirectory(Folder);
    Database->Open();
    return Database;
}

bool IsTable(const QString& Folder, const QString& Name)
{
    try {
        return FolderDatabase(Folder)->IsTableFile(Name);
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

TWerksvorgaben::TWerksvorgaben(const QString& DatenPfad)
    : DatenPfad(NativePath(DatenPfad)), Werksordner(JoinPath(DatenPfad, QStringLiteral("NeueGzsDb")))
{
    QString Found;
    if (FindFileNoCase(Werksordner, Found))
        Werksordner = Found;
}

QStringList TWerksvorgaben::Entries() const
{
    QStringList Names = QDir(Werksordner).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    Names.removeAll(QStringLiteral("_Version.ini"));
    // The engine's own files beside a table (lock files, journals) are no data.
    try {
        const QStringList Data = FolderDatabase(Werksordner)->GetTableNames();
        Names.erase(std::remove_if(Names.begin(), Names.end(), [&](const QString& N) { return !Data.contains(N); }),
                    Names.end());
    } catch (const std::exception&) {
        return {};
    }
    return Names;
}

bool TWerksvorgaben::CopyToTemporary(const TCopy& Copy)
{
    const QString Temp = QDir(DatenPfad).filePath(TempPrefix + Copy.Target);
    try {
        if (Copy.Table) {
            FolderDatabase(Werksordner)->CopyTable(Copy.Name, DatenPfad, TempPrefix + Copy.Target);
            return true;
        }
    } catch (const std::exception& Error) {
        Fehler = QDir(Werksordner).filePath(Copy.Name) + QStringLiteral(": ") + QString::fromUtf8(Error.what());
        return false;
    }
    QFile Source(QDir(Werksordner).filePath(Copy.Name));
    // QFile::copy does not overwrite, so a temporary left from an earlier run has to go first.
    QFile::remove(Temp);
    if (Source.copy(Temp))
        return true;
    Fehler = Source.fileName() + QStringLiteral(": ") + FileErrorReason(Source);
    return false;
}

void TWerksvorgaben::RemoveTemporaries(const QList<TCopy>& Copies)
{
    for (const TCopy& Copy : Copies) {
        const QString Temp = TempPrefix + Copy.Target;
        try {
            if (Copy.Table && QFile::exists(QDir(DatenPfad).filePath(Temp)))
                FolderDatabase(DatenPfad)->DeleteTable(Temp);
        } catch (const std::exception&) {
        }
        // Takes the plain files, and a table file that the engine failed to delete; a missing file
        // does no harm.
        QFile::remove(QDir(DatenPfad).filePath(Temp));
    }
}

bool TWerksvorgaben::Restore()
{
    Fehler.clear();
    QList<TCopy> Copies;
    std::unique_ptr<TDatabase> Factory;
    try {
        // Entries answers a folder it cannot open with an empty list, which would pass for a
        // success with nothing to copy. Opening the folder here first turns that case into a
        // reported failure.
        Factory = FolderDatabase(Werksordner);
    } catch (const std::exception& Error) {
        Fehler = Werksordner + QStringLiteral(": ") + QString::fromUtf8(Error.what());
        return false;
    }
    for (const QString& Name : Entries()) {
        if (OnStep)
            OnStep(Name);
        QString Existing;
        TCopy Copy{Name, Name, Factory->IsTableFile(Name)};
        // With "Gzs.DB" in the factory folder and "GZS.db" in the data folder, Target becomes
        // "GZS.db" while Name still finds the source.
        if (FindFileNoCase(QDir(DatenPfad).filePath(Name), Existing))
            Copy.Target = QFileInfo(Existing).fileName();
        if (!CopyToTemporary(Copy)) {
            // The failed copy joins the list because it may have left part of its file behind.
            RemoveTemporaries(Copies << Copy);
            return false;
        }
        Copies << Copy;
    }
    return PutInPlace(Copies);
}

// The old files step aside, the copies take their names, and only then the
// old files go; a rename that fails puts every file back.
bool TWerksvorgaben::PutInPlace(const QList<TCopy>& Copies)
{
    TDateiTausch Tausch;
    QList<TCopy> Aside;
    bool Placed = true;
    for (const TCopy& Copy : Copies) {
        QString Existing;
        if (!Placed || !FindFileNoCase(QDir(DatenPfad).filePath(Copy.Target), Existing))
            continue;
        // The old file is asked for its own kind, which need not be that of the factory file.
        TCopy Old{Copy.Target, Copy.Target, IsTable(DatenPfad, Copy.Target)};
        Placed = Tausch.Rename(DatenPfad, Old.Target, OldPrefix + Old.Target, Old.Table);
        if (Placed)
            Aside << Old;
    }
    // After the first failed rename the && skips the remaining ones.
    for (const TCopy& Copy : Copies)
        Placed = Placed && Tausch.Rename(DatenPfad, TempPrefix + Copy.Target, Copy.Target, Copy.Table);
    if (!Placed) {
        // Undo comes first: it gives copies already in place their temporary names back, and only
        // under those does RemoveTemporaries find them.
        Tausch.Undo();
        RemoveTemporaries(Copies);
        Fehler = Tausch.Fehler;
        return false;
    }
    // The new files are in place by now, so a failure from here on is reported without undoing the
    // swap.
    for (const TCopy& Old : Aside) {
        try {
            if (Old.Table)
                FolderDatabase(DatenPfad)->DeleteTable(OldPrefix + Old.Target);
            else if (!QFile::remove(QDir(DatenPfad).filePath(OldPrefix + Old.Target)))
                throw std::runtime_error("Die alte Datei kann nicht gelöscht werden.");
        } catch (const std::exception& Error) {
            Fehler = QDir(DatenPfad).filePath(OldPrefix + Old.Target) + QStringLiteral(": ") +
                     QString::fromUtf8(Error.what());
            return false;
        }
    }
    return true;
}
