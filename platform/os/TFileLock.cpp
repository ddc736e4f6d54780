#include "platform/os/TFileLock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFileLock::TFileLock(const QString& Path, bool Wait)
{
    int F = open(QFile::encodeName(Path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (F < 0)
        return;
    struct flock L {};
    L.l_type = F_WRLCK;
    L.l_whence = SEEK_SET;
    int Rc;
    do
        Rc = fcntl(F, Wait ? F_OFD_SETLKW : F_OFD_SETLK, &L);
    while (Rc != 0 && errno == EINTR);
    if (Rc != 0) {
        close(F);
        return;
    }
    Fd = F;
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
