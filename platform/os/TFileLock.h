#pragma once
// A lock on a file between processes, held by this object's open
// file description (F_OFD_SETLK): it ends with the object or with the process,
// so a crashed process never leaves a stale lock behind.
#include <QString>

class TFileLock {
public:
    // Opens the file (creating it) and locks it exclusively; with Wait it
    // blocks until the lock is free, else Locked() tells whether it was free.
    TFileLock(const QString& Path, bool Wait);
    // Locks an existing file without waiting: Shared lets other shared locks
    // in, an exclusive lock admits nobody.
    enum TMode { Exclusive, Shared };
    TFileLock(const QString& Path, TMode Mode);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    bool Locked() const { return Fd >= 0; }
    // The locked file is still the one under Path (nobody removed or replaced it).
    bool StillAt(const QString& Path) const;

private:
    int Fd = -1;
};
