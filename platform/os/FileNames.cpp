#include "platform/os/FileNames.h"
#include "platform/os/Exception.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cstring>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// The entries of a folder as one listing found them, kept while the folder
// stays as it was: opening a table of a data folder looks its file up without
// regard to case, and listing a folder of some hundred tables for each open
// cost the catalogue editor and the start more than reading the tables.
struct Listing {
    dev_t Device = 0;
    ino_t Inode = 0;
    timespec Modified{}, Changed{};
    bool Settled = false;                  // taken a while after the folder's last change
    QStringList Entries;                   // as listed
    QHash<QString, QStringList> ByFolded;  // the entries under their case-folded name, once asked for
};

bool SameTime(const timespec& A, const timespec& B)
{
    return A.tv_sec == B.tv_sec && A.tv_nsec == B.tv_nsec;
}

// A change stamps the folder with the file system's coarse clock; a listing
// taken within this margin of the stamp may miss a change made in the same
// tick, so it is not trusted for the next look-up.
constexpr qint64 SettleMs = 25;

class ListingCache {
public:
    // The entries matching Name in the folder's kept listing, or nullopt when
    // there is none that still fits the folder as it is now.
    std::optional<QStringList> Matches(const QString& Dir, const struct stat& Now, const QString& Name)
    {
        QMutexLocker Lock(&Mutex);
        const auto It = Folders.find(Dir);
        if (It == Folders.end() || !It->Settled || It->Device != Now.st_dev || It->Inode != Now.st_ino ||
            !SameTime(It->Modified, Now.st_mtim) || !SameTime(It->Changed, Now.st_ctim))
            return std::nullopt;
        // Folded at the first look-up it serves: a folder that changes
        // between look-ups (a new data folder filling up) is listed for each
        // and would fold every name each time for nothing.
        if (It->ByFolded.isEmpty())
            for (const QString& E : std::as_const(It->Entries))
                It->ByFolded[E.toCaseFolded()] << E;
        return It->ByFolded.value(Name.toCaseFolded());
    }

    // Before is the folder as it was found before the listing, at the time
    // LookedMs.
    void Keep(const QString& Dir, const struct stat& Before, qint64 LookedMs, const QStringList& Entries)
    {
        Listing L;
        L.Device = Before.st_dev;
        L.Inode = Before.st_ino;
        L.Modified = Before.st_mtim;
        L.Changed = Before.st_ctim;
        const qint64 StampMs = qint64(Before.st_mtim.tv_sec) * 1000 + Before.st_mtim.tv_nsec / 1000000;
        L.Settled = LookedMs - StampMs > SettleMs;
        L.Entries = Entries;
        QMutexLocker Lock(&Mutex);
        // Temporary folders come and go; the data folders are few.
        if (Folders.size() >= 64)
            Folders.clear();
        Folders.insert(Dir, std::move(L));
    }

private:
    QMutex Mutex;
    QHash<QString, Listing> Folders;
};

ListingCache& Listings()
{
    static ListingCache Cache;
    return Cache;
}

// Every entry of the folder but "." and "..", by name only: the folder's own
// list, without looking at each entry as a QDir listing does.
QStringList FolderEntries(const QString& Folder)
{
    QStringList Entries;
    DIR* D = ::opendir(QFile::encodeName(Folder).constData());
    if (!D)
        return Entries;
    while (const dirent* E = ::readdir(D))
        if (std::strcmp(E->d_name, ".") != 0 && std::strcmp(E->d_name, "..") != 0)
            Entries << QFile::decodeName(E->d_name);
    ::closedir(D);
    return Entries;
}

// The entries of Dir that match Name without regard to case; false when Dir
// is no folder.
bool MatchingEntries(const QString& Dir, const QString& Name, QStringList& Matches)
{
    const QString Folder = Dir.isEmpty() ? QStringLiteral(".") : Dir;
    const qint64 LookedMs = QDateTime::currentMSecsSinceEpoch();
    struct stat Before {};
    if (::stat(QFile::encodeName(Folder).constData(), &Before) != 0 || !S_ISDIR(Before.st_mode))
        return false;
    if (std::optional<QStringList> Kept = Listings().Matches(Folder, Before, Name)) {
        // A kept entry is taken only while it is still there; a name the
        // listing did not have is always looked for afresh.
        if (Kept->size() == 1 && QFileInfo::exists(Folder + QLatin1Char('/') + Kept->first())) {
            Matches = *Kept;
            return true;
        }
    }
    const QStringList Entries = FolderEntries(Folder);
    Listings().Keep(Folder, Before, LookedMs, Entries);
    Matches.clear();
    for (const QString& E : Entries)
        if (E.compare(Name, Qt::CaseInsensitive) == 0)
            Matches << E;
    return true;
}

// Finds Name inside Dir: the exact spelling first, else the one entry that
// matches without regard to case.
bool FindEntry(const QString& Dir, const QString& Name, QString& Found)
{
    QString Exact = Dir.isEmpty() ? Name : Dir + QLatin1Char('/') + Name;
    if (QFileInfo::exists(Exact)) {
        Found = Name;
        return true;
    }
    QStringList Matches;
    if (!MatchingEntries(Dir, Name, Matches))
        return false;
    if (Matches.size() > 1)
        throw EInOutError(QStringLiteral("Der Dateiname %1 ist in %2 mehrdeutig (%3)")
                              .arg(Name, QDir(Dir.isEmpty() ? QStringLiteral(".") : Dir).path(),
                                   Matches.join(QStringLiteral(", "))));
    if (Matches.isEmpty())
        return false;
    Found = Matches.first();
    return true;
}

}  // namespace

QString NativePath(const QString& Stored)
{
    QString P = Stored;
    P.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return P;
}

QString ResolvePathNoCase(const QString& Path)
{
    QString P = NativePath(Path);
    if (P.isEmpty())
        return P;
    bool Absolute = P.startsWith(QLatin1Char('/'));
    const QStringList Parts = P.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Most paths are spelled as on disk, or differ only in their last
    // component: one look at the whole path, or at its folder, spares a look
    // at every folder on the way.
    const QString Whole = (Absolute ? QStringLiteral("/") : QString()) + Parts.join(QLatin1Char('/'));
    if (QFileInfo::exists(Whole))
        return Whole;
    const QString& Last = Parts.isEmpty() ? QString() : Parts.last();
    if (Parts.size() > 1 && Last != QLatin1String(".") && Last != QLatin1String("..")) {
        const QString Folder = Whole.left(Whole.size() - Last.size() - 1);
        if (QFileInfo(Folder).isDir()) {
            QString Found = Last;
            FindEntry(Folder, Last, Found);
            return Folder + QLatin1Char('/') + Found;
        }
    }
    QString Current = Absolute ? QStringLiteral("/") : QString();
    bool Missing = false;
    for (const QString& Part : Parts) {
        QString Found = Part;
        if (!Missing && Part != QLatin1String(".") && Part != QLatin1String("..")) {
            QString Dir = Current;
            if (Dir.size() > 1 && Dir.endsWith(QLatin1Char('/')))
                Dir.chop(1);
            if (!FindEntry(Dir, Part, Found))
                Missing = true;
        }
        if (!Current.isEmpty() && !Current.endsWith(QLatin1Char('/')))
            Current += QLatin1Char('/');
        Current += Found;
    }
    return Current;
}

bool FindFileNoCase(const QString& Path, QString& Found)
{
    QString R = ResolvePathNoCase(Path);
    if (!QFileInfo::exists(R))
        return false;
    Found = R;
    return true;
}

bool FileExistsNoCase(const QString& Path)
{
    QString Found;
    return FindFileNoCase(Path, Found);
}

QString JoinPath(const QString& Base, const QString& Rel)
{
    QString B = NativePath(Base);
    QString R = NativePath(Rel);
    if (B.isEmpty())
        return R;
    if (R.isEmpty())
        return B;
    while (B.size() > 1 && B.endsWith(QLatin1Char('/')))
        B.chop(1);
    while (R.startsWith(QLatin1Char('/')))
        R.remove(0, 1);
    return B == QLatin1String("/") ? B + R : B + QLatin1Char('/') + R;
}

QString JoinPath(const QString& Base, const QString& Rel1, const QString& Rel2)
{
    return JoinPath(JoinPath(Base, Rel1), Rel2);
}

bool SafeBaseName(const QString& Name, QString& Result)
{
    QString N = NativePath(Name);
    QString Last = N.section(QLatin1Char('/'), -1);
    if (Last.isEmpty() || Last == QLatin1String(".") || Last == QLatin1String(".."))
        return false;
    for (QChar C : Last)
        if (C.unicode() < 0x20 || C.unicode() == 0x7F)
            return false;
    Result = Last;
    return true;
}
