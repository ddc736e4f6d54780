#include "lib/kalvorutil/data/Justone.h"

#include "lib/jximports/system/OneInstRuntime.h"
#include "lib/kalvorutil/data/MessageBus.h"
#include "platform/os/TFileLock.h"

#include <QCoreApplication>
#include <QFile>

namespace {

enum class TGuard { Taken, HeldElsewhere, Unavailable };

// The lock cannot tell a guard held by another start from a file that cannot
// be opened; only a lock file that opens is a guard someone holds.
bool GuardFileOpens(const QString& Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadWrite);
}

}  // namespace

struct TJustOne::Impl {
    std::unique_ptr<TFileLock> Guard;

    TGuard Take(const QString& Name)
    {
        if (Name.isEmpty())
            return TGuard::Unavailable;
        const QString Folder = OneInstFolder();
        if (Folder.isEmpty())
            return TGuard::Unavailable;
        const QString Path = Folder + QStringLiteral("/justone-") + RuntimeFileStem(Name) + QStringLiteral(".lock");
        auto Lock = std::make_unique<TFileLock>(Path, false);
        if (Lock->Locked()) {
            Guard = std::move(Lock);
            return TGuard::Taken;
        }
        return GuardFileOpens(Path) ? TGuard::HeldElsewhere : TGuard::Unavailable;
    }
};

TJustOne::TJustOne(QObject* Owner) : QObject(Owner), d(std::make_unique<Impl>()) {}

TJustOne::~TJustOne() = default;

void TJustOne::Loaded()
{
    FMsg = RegisterWindowMessage(SendMsg);
    if (d->Guard || d->Take(objectName()) != TGuard::HeldElsewhere)
        return;
    GoToPreviousInstance();
    // Before the event loop runs, quit() alone would be lost.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void TJustOne::GoToPreviousInstance()
{
    BroadcastWindowMessage(FMsg);
}
