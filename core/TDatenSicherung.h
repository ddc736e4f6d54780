#pragma once
// The copy steps of backup and restore of the data folder, without a window.
// A backup holds the data folder with its subfolders: tables through the
// engine's consistent copy (other stations may write meanwhile), other files
// as files; the engine's own files beside a table (lock files, journals) are
// never copied. Links are never followed: they are left out and named. The
// backup folder's "_Version.ini" carries [Backup] Datum.
//
// Every step that fails stops the operation with the file and the reason in
// Fehler; nothing is skipped silently.
//
// A backup is written into a work folder inside the target and put in place
// by renames only when it is complete, so a failed or cut backup leaves the
// previous one whole, and the target may be the root of a medium. The
// backup's "_Version.ini" also names the tables it holds ([Backup]
// Tabellen): a restore refuses a backup that lost one of them, and takes a
// table it never held as absent, as its folder was when it was made. A restore first checks the source (its
// "_Version.ini" and every table file through the engine's integrity check),
// copies everything beside its target under a temporary name, then marks its
// journal in the data folder complete and renames the copies over the old
// files. A restore cut off before the mark is undone, one cut off after it is
// finished by FinishInterruptedRestore, which runs before any table of the
// data folder is opened. The lock table ("007EX") of the data folder is never
// removed or replaced; sub-folders the backup lacks stay.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDatabase;

class TDatenSicherung {
public:
    explicit TDatenSicherung(const QString& DatenPfad);
    ~TDatenSicherung();

    // The bar goes to 0 with the maximum; each step shows its text and
    // advances the bar by one.
    std::function<void(int Maximum)> OnStart;
    std::function<void(const QString& Text)> OnStep;

    // Why the last operation failed: the file and the reason.
    QString Fehler;
    // Links the last operation met and left out (paths relative to the
    // folder it read): a link is never followed, so a link to the folder
    // itself or above it cannot make a copy without end.
    QStringList Ausgelassen;

    // The target must exist.
    bool AutoBackup(const QString& Ziel);
    // Creates a missing target; an existing one must be empty or a backup.
    bool Backup(const QString& Ziel);
    bool Restore(const QString& Quelle);

    // Deletes the plain files of the folder (the data folder's lock table stays).
    bool ClearDirectory(const QString& Ordner);
    // Copies the files of the source, with its subfolders, into the target.
    bool CopyDataFiles(const QString& Quelle, const QString& Ziel);

    // Finishes (journal complete) or undoes (journal missing) a restore that
    // was cut off; false with Fehler when a step failed. Nothing to do: true.
    bool FinishInterruptedRestore();
    // Set by FinishInterruptedRestore when it undid a restore cut off before
    // it replaced anything: that restore did not happen.
    bool RestoreVerworfen = false;
    // Finishes putting a whole new backup in place, or removes a copy that
    // was not whole, where a backup was cut off; false when a rename failed.
    static bool RecoverBackupFolder(const QString& Ziel);
    // A test seam: tests leave a stale journal where a cut-off run would.
    static QString JournalName();

    // True when the folder holds the data: its parameter table is there.
    static bool IsDataFolder(const QString& Ordner);
    // What the user is told of a folder that holds no data.
    static QString NoDataFolderText(const QString& Ordner);
    // True when the folder's "_Version.ini" has [Backup] Datum.
    static bool IsBackupFolder(const QString& Ordner);
    static bool IsLockTable(const QString& FileName);

private:
    struct TEntry {
        QString Folder;  // relative to the root, "" for the root
        QString Name;
        bool Table = false;
    };
    QList<TEntry> CollectFiles(const QString& Root, const QStringList& Skip);
    bool CopyEntry(const QString& Quelle, const QString& Ziel, const TEntry& Entry, const QString& TargetName);
    bool CheckRestoreSource(const QString& Quelle);
    static QStringList ClaimedTables(const QString& Quelle);
    bool CheckLinksLeftOut(const QString& Quelle);
    QString LinkOnTheWay(const QString& Relative) const;
    bool CopyTree(const QString& Quelle, const QString& Ziel, const QStringList& Skip);
    bool RemoveEngineFiles(const QString& Staging);
    bool PlaceBackup(const QString& Folder, const QString& Staging);
    bool WriteJournal(const QList<TEntry>& Entries, const QList<TEntry>& Old);
    bool RollForward();
    bool RemoveLeftovers();
    bool CopyToTemporaries(const QString& From, const QList<TEntry>& Entries);
    void RemoveTemporaries(const QList<TEntry>& Entries);
    bool CollectReplaced(const QList<TEntry>& Entries, QList<TEntry>& Old);
    bool WriteBackupDate(const QString& Ziel);
    bool Fail(const QString& File, const QString& Reason);
    void Start(int Maximum);
    void Step(const QString& Text);
    // The engine's database on a folder, kept while an operation walks the
    // folder's files: opening one lists the folder, and a data folder holds
    // hundreds of tables. Entries come folder by folder, so one is enough.
    TDatabase& Ordner(const QString& Folder);
    void OrdnerSchliessen();
    // Closes the kept database when a walk ends, however it ends.
    struct TOrdnerZu {
        TDatenSicherung& S;
        ~TOrdnerZu() { S.OrdnerSchliessen(); }
    };

    QString DatenPfad;
    // The tables the last copy wrote, or those the restore's backup claims.
    QStringList Tabellen;
    // The folder the user named as the copy's target, for the message of a
    // full medium (the copy itself goes to a work name inside it).
    QString ZielOrdner;
    QString OffenerOrdner;
    std::unique_ptr<TDatabase> OffeneDatenbank;
};
