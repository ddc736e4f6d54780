#pragma once
// The process's own folder under the temporary root (TempDir()), for the
// temporary database and every per-process temporary file. Mode 0700, so no
// other user reads or plants files in it. A lock file inside stays locked while
// the process lives; the lock ends with the process however it ends, so a later
// start recognises the folders of dead processes and removes them.
#include "platform/os/TFileLock.h"

#include <QString>

#include <memory>

class TPrivateFolder {
public:
    // First removes the folders of dead processes, then creates this one; Name
    // (the executable's name) starts the folder's name. Raises EInOutError when
    // no folder can be created.
    explicit TPrivateFolder(const QString& Name);
    ~TPrivateFolder();   // removes the folder and ends the lock
    TPrivateFolder(const TPrivateFolder&) = delete;
    TPrivateFolder& operator=(const TPrivateFolder&) = delete;

    QString Path() const { return Dir; }

    // Removes every private folder under Root whose lock is free; gives how many.
    static int RemoveStale(const QString& Root);
    // True when the file lies directly in a private folder this process holds.
    // Nothing there outlives the process, so its files need no flush to disk.
    static bool Holds(const QString& FilePath);

private:
    QString Dir;
    std::unique_ptr<TFileLock> Lock;
};
