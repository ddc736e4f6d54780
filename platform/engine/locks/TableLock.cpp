#include "platform/engine/locks/TableLock.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/sqlite/Connection.h"
#include "platform/os/TPrivateFolder.h"

#include <QFile>
#include <QFileInfo>

#include <QDeadlineTimer>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace EngineLocks {

namespace {

constexpr int64_t OpenByte = 0;
constexpr int64_t WaitByte = 1;
constexpr int64_t FirstRowByte = 16;

std::map<std::pair<dev_t, ino_t>, std::weak_ptr<TableLock>>& Registry()
{
    static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<TableLock>> Locks;
    return Locks;
}

// The locks of the tables in this process's private folder, by path: no
// other process reaches that folder, so they live without a lock file.
std::map<QString, std::weak_ptr<TableLock>>& PrivateRegistry()
{
    static std::map<QString, std::weak_ptr<TableLock>> Locks;
    return Locks;
}

}  // namespace

std::shared_ptr<TableLock> TableLock::For(const QString& TableFile)
{
    if (TPrivateFolder::Holds(TableFile)) {
        // Only this process's own cursors can meet here, and they conflict
        // through the counts; a lock file would cost every posted row of a
        // temporary table its system calls.
        auto& Known = PrivateRegistry();
        for (auto It = Known.begin(); It != Known.end();)
            It = It->second.expired() ? Known.erase(It) : std::next(It);
        std::weak_ptr<TableLock>& Slot = Known[TableFile];
        if (auto Existing = Slot.lock())
            return Existing;
        std::shared_ptr<TableLock> Lock(new TableLock(-1));
        Slot = Lock;
        return Lock;
    }
    // Never deleted: removing it could split a lock another process is about to take.
    QString Path = TableFile + QStringLiteral(".lck");
    int F = open(QFile::encodeName(Path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (F < 0 && (errno == EROFS || errno == EACCES)) {
        // A folder nobody may write to (a CD, a read-only share): no station
        // can change its tables, so there is nothing to lock against.
        return std::shared_ptr<TableLock>(new TableLock(-1));
    }
    if (F < 0) {
        EngineSql::FailIfFolderLost(QFileInfo(TableFile).absolutePath(), QFileInfo(TableFile).fileName());
        DatabaseError(QStringLiteral("Die Sperrdatei %1 kann nicht geöffnet werden.").arg(Path));
    }
    struct stat S {};
    fstat(F, &S);
    auto Key = std::make_pair(S.st_dev, S.st_ino);
    if (auto Existing = Registry()[Key].lock()) {
        close(F);
        return Existing;
    }
    std::shared_ptr<TableLock> Lock(new TableLock(F));
    Registry()[Key] = Lock;
    return Lock;
}

void TableLock::RemoveUnused(const QString& TableFile)
{
    const QByteArray Path = QFile::encodeName(TableFile + QStringLiteral(".lck"));
    const int F = open(Path.constData(), O_RDWR | O_CLOEXEC);
    if (F < 0)
        return;
    struct stat S {};
    fstat(F, &S);
    const auto Known = Registry().find(std::make_pair(S.st_dev, S.st_ino));
    const bool OwnInUse = Known != Registry().end() && !Known->second.expired();
    struct flock L {};
    L.l_type = F_WRLCK;
    L.l_whence = SEEK_SET;
    L.l_start = 0;
    L.l_len = 0;  // the whole file: any lock of anyone
    if (!OwnInUse && fcntl(F, F_OFD_SETLK, &L) == 0)
        unlink(Path.constData());
    close(F);
}

TableLock::~TableLock()
{
    if (Fd >= 0)
        close(Fd);
}

bool TableLock::Set(short Type, int64_t Byte)
{
    if (Fd < 0)
        return true;
    struct flock L {};
    L.l_type = Type;
    L.l_whence = SEEK_SET;
    L.l_start = static_cast<off_t>(Byte);
    L.l_len = 1;
    int Rc;
    do
        Rc = fcntl(Fd, F_OFD_SETLK, &L);
    while (Rc != 0 && errno == EINTR);
    return Rc == 0;
}

bool TableLock::OpenShared()
{
    if (Exclusive > 0)
        return false;
    if (Shared == 0 && !Set(F_RDLCK, OpenByte))
        return false;
    ++Shared;
    return true;
}

bool TableLock::OpenExclusive()
{
    if (Shared > 0 || Exclusive > 0 || !Set(F_WRLCK, OpenByte))
        return false;
    Exclusive = 1;
    return true;
}

void TableLock::RestoreOpenByte()
{
    if (Exclusive > 0)
        Set(F_WRLCK, OpenByte);
    else if (Shared > 0)
        Set(F_RDLCK, OpenByte);
    else
        Set(F_UNLCK, OpenByte);
}

void TableLock::CloseShared()
{
    if (Shared > 0 && --Shared == 0)
        RestoreOpenByte();
}

void TableLock::CloseExclusive()
{
    Exclusive = 0;
    RestoreOpenByte();
}

bool TableLock::Hold(int OwnOpens)
{
    if (Shared + Exclusive > OwnOpens)
        return false;
    // Our own read lock converts; another process's lock refuses.
    return Set(F_WRLCK, OpenByte);
}

void TableLock::Release()
{
    RestoreOpenByte();
}

bool TableLock::LockRow(int64_t RowId)
{
    int& Count = Rows[RowId];
    if (Count == 0 && !Set(F_WRLCK, FirstRowByte + RowId)) {
        Rows.erase(RowId);
        return false;
    }
    ++Count;
    return true;
}

void TableLock::UnlockRow(int64_t RowId)
{
    auto It = Rows.find(RowId);
    if (It == Rows.end())
        return;
    if (--It->second == 0) {
        Set(F_UNLCK, FirstRowByte + RowId);
        Rows.erase(It);
    }
}

}  // namespace EngineLocks

namespace EngineLocks {

void TableLock::BeginWait()
{
    if (Waiting++ == 0)
        Set(F_RDLCK, WaitByte);
}

void TableLock::EndWait()
{
    if (Waiting > 0 && --Waiting == 0)
        Set(F_UNLCK, WaitByte);
}

bool TableLock::AnyRowLocked() const
{
    if (!Rows.empty())
        return true;
    if (Fd < 0)
        return false;
    struct flock L {};
    L.l_type = F_WRLCK;
    L.l_whence = SEEK_SET;
    L.l_start = static_cast<off_t>(FirstRowByte);
    L.l_len = 0;  // every row byte
    return fcntl(Fd, F_OFD_GETLK, &L) != 0 || L.l_type != F_UNLCK;
}

bool TableLock::OtherWaiting() const
{
    if (Fd < 0)
        return false;
    struct flock L {};
    L.l_type = F_WRLCK;
    L.l_whence = SEEK_SET;
    L.l_start = static_cast<off_t>(WaitByte);
    L.l_len = 1;
    // Our own description's read lock does not conflict, so this sees only
    // other processes.
    return fcntl(Fd, F_OFD_GETLK, &L) == 0 && L.l_type != F_UNLCK;
}

void TableLock::YieldToWaiters(int MaxMs)
{
    if (!OtherWaiting())
        return;
    // The waiter polls often, takes the lock and withdraws its announcement
    // once its statement ran; a waiter stuck behind a third station costs
    // this writer no more than MaxMs.
    QDeadlineTimer Deadline(MaxMs);
    while (OtherWaiting() && !Deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

}  // namespace EngineLocks
