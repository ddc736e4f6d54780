#include "core/TDatenSicherung.h"

#include "core/CreateDB.h"
#include "core/TDateiTausch.h"
#include "platform/engine/TDatabase.h"
#include "platform/os/FileNames.h"
#include "platform/os/Format.h"
#include "platform/os/TDateTime.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {
const QString VersionIni = QStringLiteral("_Version.ini");
const QString TempPrefix = QStringLiteral("~rst~");
const QString OldPrefix = QStringLiteral("~alt~");

QString Plain(const QString& Folder)
{
    QString Path = NativePath(Folder);
    while (Path.size() > 1 && (Path.endsWith(QLatin1Char('/')) || Path.endsWith(QLatin1Char('\\'))))
        Path.chop(1);
    return QDir::cleanPath(Path);
}

// A folder as the status line shows it, with its separator at the end.
QString Shown(const QString& Folder)
{
    return QDir::toNativeSeparators(Plain(Folder)) + QDir::separator();
}

QString Join(const QString& Root, const QString& Relative)
{
    return Relative.isEmpty() ? Root : QDir(Root).filePath(Relative);
}

std::unique_ptr<TDatabase> FolderDatabase(const QString& Folder)
{
    auto Database = std::make_unique<TDatabase>();
    Database->SetDatabaseName(QStringLiteral("Datensicherung"));
    Database->SetDirectory(Folder);
    Database->Open();
    return Database;
}

QString ErrorText(const std::exception& Error)
{
    return QString::fromUtf8(Error.what());
}
}  // namespace

TDatenSicherung::TDatenSicherung(const QString& DatenPfad) : DatenPfad(Plain(DatenPfad)) {}

bool TDatenSicherung::IsLockTable(const QString& FileName)
{
    return FileName.toUpper().contains(QLatin1String("007EX"));
}

bool TDatenSicherung::IsBackupFolder(const QString& Ordner)
{
    QString Found;
    if (!FindFileNoCase(QDir(Plain(Ordner)).filePath(VersionIni), Found))
        return false;
    return !TIniFile(Found).ReadString(QStringLiteral("Backup"), QStringLiteral("Datum"), QString()).isEmpty();
}

bool TDatenSicherung::Fail(const QString& File, const QString& Reason)
{
    Fehler = File + QStringLiteral(": ") + Reason;
    return false;
}

void TDatenSicherung::Start(int Maximum)
{
    if (OnStart)
        OnStart(Maximum);
}

void TDatenSicherung::Step(const QString& Text)
{
    if (OnStep)
        OnStep(Text);
}

// Every file under Root that is no helper file of the engine; Skip (a folder
// inside Root, such as a backup folder there) is left out with its content.
QList<TDatenSicherung::TEntry> TDatenSicherung::CollectFiles(const QString& Root, const QString& Skip) const
{
    QList<TEntry> Entries;
    QStringList Pending{QString()};
    while (!Pending.isEmpty()) {
        const QString Relative = Pending.takeFirst();
        const QString Folder = Join(Root, Relative);
        std::unique_ptr<TDatabase> Database = FolderDatabase(Folder);
        for (const QString& Name : Database->GetTableNames())
            Entries.append({Relative, Name, Database->IsTableFile(Name)});
        const QStringList Subfolders = QDir(Folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& Sub : Subfolders) {
            const QString Path = QDir(Folder).filePath(Sub);
            if (!Skip.isEmpty() && QDir(Path).canonicalPath() == QDir(Skip).canonicalPath())
                continue;
            Pending.append(Relative.isEmpty() ? Sub : Relative + QLatin1Char('/') + Sub);
        }
    }
    return Entries;
}

bool TDatenSicherung::CopyEntry(const QString& Quelle, const QString& Ziel, const TEntry& Entry,
                                const QString& TargetName)
{
    const QString From = Join(Quelle, Entry.Folder);
    const QString To = Join(Ziel, Entry.Folder);
    Step(QStringLiteral("Kopiere: ") + Shown(From) + Entry.Name);
    if (!QDir().mkpath(To))
        return Fail(To, QStringLiteral("Der Ordner kann nicht angelegt werden."));
    if (Entry.Table) {
        try {
            FolderDatabase(From)->CopyTable(Entry.Name, To, TargetName);
        } catch (const std::exception& Error) {
            return Fail(QDir(From).filePath(Entry.Name), ErrorText(Error));
        }
        return true;
    }
    QFile Source(QDir(From).filePath(Entry.Name));
    const QString Target = QDir(To).filePath(TargetName);
    if (QFile::exists(Target) && !QFile::remove(Target))
        return Fail(Target, QStringLiteral("Die Datei kann nicht überschrieben werden."));
    if (!Source.copy(Target))
        return Fail(Source.fileName(), Source.errorString());
    return true;
}

bool TDatenSicherung::ClearDirectory(const QString& Ordner)
{
    const QString Folder = Plain(Ordner);
    const bool DataFolder = QDir(Folder).canonicalPath() == QDir(DatenPfad).canonicalPath();
    QStringList Files = QDir(Folder).entryList(QDir::Files, QDir::Name);
    if (DataFolder)
        Files.erase(std::remove_if(Files.begin(), Files.end(), IsLockTable), Files.end());
    Start(static_cast<int>(Files.size()));
    std::unique_ptr<TDatabase> Database;
    try {
        Database = FolderDatabase(Folder);
    } catch (const std::exception& Error) {
        return Fail(Folder, ErrorText(Error));
    }
    const QStringList Tables = Database->GetTableNames();
    for (const QString& Name : Files) {
        const QString Path = QDir(Folder).filePath(Name);
        Step(QStringLiteral("Lösche: ") + Shown(Folder) + Name);
        if (!QFile::exists(Path))
            continue;  // a journal that went with its table
        try {
            if (Tables.contains(Name) && Database->IsTableFile(Name))
                Database->DeleteTable(Name);
            else if (!QFile::remove(Path))
                return Fail(Path, QStringLiteral("Die Datei kann nicht gelöscht werden."));
        } catch (const std::exception& Error) {
            return Fail(Path, ErrorText(Error));
        }
    }
    return true;
}

bool TDatenSicherung::CopyDataFiles(const QString& Quelle, const QString& Ziel)
{
    const QString From = Plain(Quelle);
    const QString To = Plain(Ziel);
    QList<TEntry> Entries;
    try {
        Entries = CollectFiles(From, To);
    } catch (const std::exception& Error) {
        return Fail(From, ErrorText(Error));
    }
    Start(static_cast<int>(Entries.size()));
    for (const TEntry& Entry : Entries)
        if (!CopyEntry(From, To, Entry, Entry.Name))
            return false;
    return true;
}

bool TDatenSicherung::WriteBackupDate(const QString& Ziel)
{
    try {
        QString Found;
        const QString File = QDir(Plain(Ziel)).filePath(VersionIni);
        TIniFile Ini(FindFileNoCase(File, Found) ? Found : File);
        Ini.WriteString(QStringLiteral("Backup"), QStringLiteral("Datum"),
                        FormatDateTime(FormatSettings().ShortDateFormat, Now()));
    } catch (const std::exception& Error) {
        return Fail(VersionIni, ErrorText(Error));
    }
    return true;
}

bool TDatenSicherung::AutoBackup(const QString& Ziel)
{
    Fehler.clear();
    if (!QFileInfo(Plain(Ziel)).isDir())
        return Fail(Plain(Ziel), QStringLiteral("Der Sicherungsordner ist nicht vorhanden."));
    if (!QDir(Plain(Ziel)).isEmpty() && !IsBackupFolder(Ziel))
        return Fail(Plain(Ziel), QStringLiteral("Der Ordner ist nicht leer und enthält keine Datensicherung. "
                                                "Bitte wählen Sie einen leeren Ordner oder eine frühere Sicherung."));
    return ClearBackupTree(Ziel) && CopyDataFiles(DatenPfad, Ziel) && WriteBackupDate(Ziel);
}

bool TDatenSicherung::Backup(const QString& Ziel)
{
    Fehler.clear();
    const QString Folder = Plain(Ziel);
    if (!QFileInfo(Folder).isDir() && !QDir().mkpath(Folder))
        return Fail(Folder, QStringLiteral("Der Ordner kann nicht angelegt werden."));
    return AutoBackup(Ziel);
}

// The old backup's files go, also in the subfolders the data folder still
// has, so files that left the data folder leave the backup too. Subfolders of
// the backup folder that the data folder lacks stay.
bool TDatenSicherung::ClearBackupTree(const QString& Ziel)
{
    const QString To = Plain(Ziel);
    QStringList Folders{QString()};
    try {
        for (const TEntry& Entry : CollectFiles(DatenPfad, To))
            if (!Folders.contains(Entry.Folder))
                Folders << Entry.Folder;
    } catch (const std::exception& Error) {
        return Fail(DatenPfad, ErrorText(Error));
    }
    for (const QString& Folder : Folders)
        if (QFileInfo(Join(To, Folder)).isDir() && !ClearDirectory(Join(To, Folder)))
            return false;
    return true;
}

bool TDatenSicherung::CheckRestoreSource(const QString& Quelle)
{
    if (!IsBackupFolder(Quelle))
        return Fail(QDir(Plain(Quelle)).filePath(VersionIni),
                    QStringLiteral("Der Ordner enthält keine Datensicherung (kein Sicherungsdatum)."));
    for (const char* Table : ListedTableNames())
        if (!FileExistsNoCase(QDir(Plain(Quelle)).filePath(QString::fromUtf8(Table))))
            return Fail(QDir(Plain(Quelle)).filePath(QString::fromUtf8(Table)),
                        QStringLiteral("Die Tabelle fehlt in der Datensicherung."));
    return true;
}

bool TDatenSicherung::Restore(const QString& Quelle)
{
    Fehler.clear();
    const QString From = Plain(Quelle);
    if (!CheckRestoreSource(From))
        return false;
    QList<TEntry> Entries;
    try {
        Entries = CollectFiles(From, QString());
    } catch (const std::exception& Error) {
        return Fail(From, ErrorText(Error));
    }
    // The data folder's lock table is held by every station; it stays.
    Entries.erase(std::remove_if(Entries.begin(), Entries.end(),
                                 [](const TEntry& E) { return E.Folder.isEmpty() && IsLockTable(E.Name); }),
                  Entries.end());
    if (!CopyToTemporaries(From, Entries))
        return false;
    QList<TEntry> Old;
    if (!CollectReplaced(Entries, Old)) {
        RemoveTemporaries(Entries);
        return false;
    }
    // The old files step aside and the copies take their names; a rename
    // that fails puts every file back.
    TDateiTausch Tausch;
    bool Placed = true;
    for (const TEntry& Entry : Old)
        Placed = Placed && Tausch.Rename(Join(DatenPfad, Entry.Folder), Entry.Name, OldPrefix + Entry.Name, Entry.Table);
    for (const TEntry& Entry : Entries)
        Placed = Placed && Tausch.Rename(Join(DatenPfad, Entry.Folder), TempPrefix + Entry.Name, Entry.Name, Entry.Table);
    if (!Placed) {
        Tausch.Undo();
        RemoveTemporaries(Entries);
        Fehler = Tausch.Fehler;
        return false;
    }
    return DeleteOld(Old);
}

bool TDatenSicherung::CopyToTemporaries(const QString& From, const QList<TEntry>& Entries)
{
    Start(static_cast<int>(Entries.size()));
    QList<TEntry> Done;
    for (const TEntry& Entry : Entries) {
        if (!CopyEntry(From, DatenPfad, Entry, TempPrefix + Entry.Name)) {
            RemoveTemporaries(Done);
            RemoveTemporaries({Entry});
            return false;
        }
        Done.append(Entry);
    }
    return true;
}

void TDatenSicherung::RemoveTemporaries(const QList<TEntry>& Entries)
{
    for (const TEntry& Entry : Entries) {
        const QString Folder = Join(DatenPfad, Entry.Folder);
        const QString Path = QDir(Folder).filePath(TempPrefix + Entry.Name);
        try {
            if (Entry.Table && QFile::exists(Path))
                FolderDatabase(Folder)->DeleteTable(TempPrefix + Entry.Name);
        } catch (const std::exception&) {
        }
        QFile::remove(Path);
    }
}

// The data folder's files in the folders the backup holds, except the lock
// table and the new copies.
bool TDatenSicherung::CollectReplaced(const QList<TEntry>& Entries, QList<TEntry>& Old)
{
    QStringList Folders{QString()};
    for (const TEntry& Entry : Entries)
        if (!Folders.contains(Entry.Folder))
            Folders << Entry.Folder;
    for (const QString& Relative : Folders) {
        const QString Folder = Join(DatenPfad, Relative);
        try {
            std::unique_ptr<TDatabase> Database = FolderDatabase(Folder);
            for (const QString& Name : Database->GetTableNames()) {
                if (Name.startsWith(TempPrefix) || Name.startsWith(OldPrefix) || (Relative.isEmpty() && IsLockTable(Name)))
                    continue;
                Old.append({Relative, Name, Database->IsTableFile(Name)});
            }
        } catch (const std::exception& Error) {
            return Fail(Folder, ErrorText(Error));
        }
    }
    return true;
}

bool TDatenSicherung::DeleteOld(const QList<TEntry>& Old)
{
    Start(static_cast<int>(Old.size()));
    for (const TEntry& Entry : Old) {
        const QString Folder = Join(DatenPfad, Entry.Folder);
        const QString Path = QDir(Folder).filePath(OldPrefix + Entry.Name);
        Step(QStringLiteral("Lösche: ") + Shown(Folder) + Entry.Name);
        try {
            if (Entry.Table)
                FolderDatabase(Folder)->DeleteTable(OldPrefix + Entry.Name);
            else if (!QFile::remove(Path))
                return Fail(Path, QStringLiteral("Die Datei kann nicht gelöscht werden."));
        } catch (const std::exception& Error) {
            return Fail(Path, ErrorText(Error));
        }
    }
    return true;
}
