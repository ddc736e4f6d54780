#include "platform/os/TPrivateFolder.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "platform/os/Roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include <unistd.h>

namespace {

const QString Prefix = QStringLiteral("Priv-");
const QString LockName = QStringLiteral("/.lock");

// The folders this process holds; engine sessions of other threads ask too.
// Never destroyed: a folder held in a static goes only at the process's exit,
// after statics made later than it are gone.
std::mutex HeldMutex;
QStringList& HeldFolders()
{
    static auto* Folders = new QStringList;
    return *Folders;
}

}  // namespace

bool TPrivateFolder::Holds(const QString& FilePath)
{
    const int Slash = FilePath.lastIndexOf(QLatin1Char('/'));
    if (Slash <= 0)
        return false;
    const QStringView Folder = QStringView(FilePath).left(Slash);
    std::lock_guard<std::mutex> Guard(HeldMutex);
    const QStringList& Folders = HeldFolders();
    return std::any_of(Folders.begin(), Folders.end(), [&](const QString& F) { return F == Folder; });
}

int TPrivateFolder::RemoveStale(const QString& Root)
{
    int Removed = 0;
    const QFileInfoList Entries = QDir(Root).entryInfoList({Prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden);
    for (const QFileInfo& E : Entries) {
        if (E.isSymLink() || E.ownerId() != getuid())
            continue;
        // Taking the lock proves its process is gone; holding it while removing
        // keeps a folder just being created from being taken for dead.
        TFileLock Probe(E.filePath() + LockName, false);
        if (Probe.Locked() && QDir(E.filePath()).removeRecursively())
            ++Removed;
    }
    return Removed;
}

TPrivateFolder::TPrivateFolder(const QString& Name)
{
    const QString Root = TempDir();
    QDir().mkpath(Root);
    RemoveStale(Root);
    QString Base;
    if (!SafeBaseName(Name, Base))
        Base = QStringLiteral("quorbel");
    for (int Attempt = 0; Attempt < 10; ++Attempt) {
        QByteArray Template = QFile::encodeName(
            QStringLiteral("%1/%2%3-%4-XXXXXX").arg(Root, Prefix, Base).arg(getpid()));
        if (!mkdtemp(Template.data()))   // mode 0700
            break;
        QString Candidate = QFile::decodeName(Template);
        auto Held = std::make_unique<TFileLock>(Candidate + LockName, false);
        // Another start's clean-up may have taken the fresh folder for dead
        // between its creation and our lock: then try a new one.
        if (Held->Locked() && Held->StillAt(Candidate + LockName)) {
            Dir = Candidate;
            Lock = std::move(Held);
            std::lock_guard<std::mutex> Guard(HeldMutex);
            HeldFolders() << Dir;
            return;
        }
    }
    throw EInOutError(QStringLiteral("Im temporären Ordner %1 kann kein eigener Ordner angelegt werden.")
                          .arg(QDir::toNativeSeparators(Root)));
}

TPrivateFolder::~TPrivateFolder()
{
    {
        std::lock_guard<std::mutex> Guard(HeldMutex);
        HeldFolders().removeAll(Dir);
    }
    QDir(Dir).removeRecursively();
}
