#include "platform/os/TFileLock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The descriptor when the lock was taken; else it is closed and -1 returned.
int LockedDescriptor(int F, short Type, bool Wait)
{
    if (F < 0)
        return -1;
    struct flock L {};
    L.l_type = Type;
    L.l_whence = SEEK_SET;
    int Rc;
    do
        Rc = fcntl(F, Wait ? F_OFD_SETLKW : F_OFD_SETLK, &L);
    while (Rc != 0 && errno == EINTR);
    if (Rc != 0) {
        close(F);
        return -1;
    }
    return F;
}

}  // namespace

TFileLock::TFileLock(const QString& Path, bool Wait)
{
    Fd = LockedDescriptor(open(QFile::encodeName(Path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600), F_WRLCK, Wait);
}

TFileLock::TFileLock(const QString& Path, TMode Mode)
{
    // A read lock needs a descriptor opened for reading, a write lock one for writing.
    int F = open(QFile::encodeName(Path).constData(), (Mode == Shared ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    Fd = LockedDescriptor(F, Mode == Shared ? F_RDLCK : F_WRLCK, false);
}

TFileLock::~TFileLock()
{
    if (Fd >= 0)
        close(Fd);
}

bool TFileLock::StillAt(const QString& Path) const
{
    struct stat Held {}, Named {};
    return Fd >= 0 && fstat(Fd, &Held) == 0 && stat(QFile::encodeName(Path).constData(), &Named) == 0 &&
           Held.st_dev == Named.st_dev && Held.st_ino == Named.st_ino;
}
