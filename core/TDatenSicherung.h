#pragma once
// The copy steps of backup and restore of the data folder, without a window.
// A backup holds the data folder with its subfolders: tables through the
// engine's consistent copy (other stations may write meanwhile), other files
// as files; the engine's own files beside a table (lock files, journals) are
// never copied. The backup folder's "_Version.ini" carries [Backup] Datum.
//
// Every step that fails stops the operation with the file and the reason in
// Fehler; nothing is skipped silently. A restore first checks that the source
// is a backup, copies everything under temporary names, and only then moves
// the old files aside and renames the new ones into place, so a failed copy
// or rename leaves the data folder as it was. The lock table ("007EX") of the data
// folder is never removed or replaced.
#include <QString>
#include <QStringList>

#include <functional>

class TDatenSicherung {
public:
    explicit TDatenSicherung(const QString& DatenPfad);

    // The bar goes to 0 with the maximum; each step shows its text and
    // advances the bar by one.
    std::function<void(int Maximum)> OnStart;
    std::function<void(const QString& Text)> OnStep;

    // Why the last operation failed: the file and the reason.
    QString Fehler;

    // The target must exist.
    bool AutoBackup(const QString& Ziel);
    // Creates a missing target; an existing one must be empty or a backup.
    bool Backup(const QString& Ziel);
    bool Restore(const QString& Quelle);

    // Deletes the plain files of the folder (the data folder's lock table stays).
    bool ClearDirectory(const QString& Ordner);
    // Copies the files of the source, with its subfolders, into the target.
    bool CopyDataFiles(const QString& Quelle, const QString& Ziel);

    // True when the folder's "_Version.ini" has [Backup] Datum.
    static bool IsBackupFolder(const QString& Ordner);
    static bool IsLockTable(const QString& FileName);

private:
    struct TEntry {
        QString Folder;  // relative to the root, "" for the root
        QString Name;
        bool Table = false;
    };
    QList<TEntry> CollectFiles(const QString& Root, const QString& Skip) const;
    bool CopyEntry(const QString& Quelle, const QString& Ziel, const TEntry& Entry, const QString& TargetName);
    bool CheckRestoreSource(const QString& Quelle);
    bool ClearBackupTree(const QString& Ziel);
    bool CopyToTemporaries(const QString& From, const QList<TEntry>& Entries);
    void RemoveTemporaries(const QList<TEntry>& Entries);
    bool CollectReplaced(const QList<TEntry>& Entries, QList<TEntry>& Old);
    bool DeleteOld(const QList<TEntry>& Old);
    bool WriteBackupDate(const QString& Ziel);
    bool Fail(const QString& File, const QString& Reason);
    void Start(int Maximum);
    void Step(const QString& Text);

    QString DatenPfad;
};
