#include "core/TDatenSicherung.h"

#include "core/CreateDB.h"
#include "core/TDateiTausch.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/os/FileError.h"
#include "platform/os/FileNames.h"
#include "platform/os/Format.h"
#include "platform/os/TDateTime.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <QSaveFile>
#include <QStorageInfo>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
const QString VersionIni = QStringLiteral("_Version.ini");
const QString ParameterTable = QStringLiteral("DPARAM.DB");
const QString TempPrefix = QStringLiteral("~rst~");
const QString JournalFile = QStringLiteral("_Ruecksicherung.jnl");
// The tables a backup holds, relative to its folder; "|" cannot be part of
// a file name the program makes, nor of one on the practices' file shares.
const QString TablesKey = QStringLiteral("Tabellen");
const QChar TablesSeparator(u'|');
const QString NoRegularTable = QStringLiteral("Die Datensicherung enthält die Tabelle nicht als Datei, sondern als "
                                              "Verknüpfung oder Ordner. Es wurde nichts zurückgelesen.");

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

// A file's name relative to the backup's folder, as the backup lists it.
QString InBackup(const QString& Folder, const QString& Name)
{
    return Folder.isEmpty() ? Name : Folder + QLatin1Char('/') + Name;
}

std::unique_ptr<TDatabase> FolderDatabase(const QString& Folder)
{
    auto Database = std::make_unique<TDatabase>();
    Database->SetDatabaseName(QStringLiteral("Datensicherung"));
    Database->SetDirectory(Folder);
    Database->Open();
    return Database;
}

// The user frees room on the medium or takes another one; the data
// folder's file is not at fault.
const QString TargetFull = QStringLiteral("Der Datenträger dieses Ordners ist voll. Bitte schaffen Sie dort Platz "
                                          "oder wählen Sie einen anderen Datenträger.");

QString ErrorText(const std::exception& Error)
{
    return QString::fromUtf8(Error.what());
}
}  // namespace

TDatenSicherung::TDatenSicherung(const QString& DatenPfad) : DatenPfad(Plain(DatenPfad)) {}

TDatenSicherung::~TDatenSicherung() = default;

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

bool TDatenSicherung::IsDataFolder(const QString& Ordner)
{
    QString Found;
    return FindFileNoCase(QDir(Plain(Ordner)).filePath(ParameterTable), Found);
}

QString TDatenSicherung::NoDataFolderText(const QString& Ordner)
{
    return QStringLiteral("Der Ordner %1 enthält keine Quorbel-Daten: die Parametertabelle %2 fehlt. Bitte prüfen Sie "
                          "die Verbindung zum Datenordner (Netzlaufwerk).")
        .arg(QDir::toNativeSeparators(Plain(Ordner)), ParameterTable);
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
// A link is never followed: one to the folder itself or above it would copy
// without end, one to elsewhere would carry foreign data in or out. Links
// are named in Ausgelassen instead.
QList<TDatenSicherung::TEntry> TDatenSicherung::CollectFiles(const QString& Root, const QStringList& Skip)
{
    QList<TEntry> Entries;
    QStringList Pending{QString()};
    while (!Pending.isEmpty()) {
        const QString Relative = Pending.takeFirst();
        const QString Folder = Join(Root, Relative);
        const auto Inside = [&](const QString& Name) { return Relative.isEmpty() ? Name : Relative + QLatin1Char('/') + Name; };
        const QFileInfoList Links = QDir(Folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        QSet<QString> Linked;
        for (const QFileInfo& Link : Links)
            if (Link.isSymLink()) {
                Linked.insert(Link.fileName());
                Ausgelassen << Inside(Link.fileName());
            }
        std::unique_ptr<TDatabase> Database = FolderDatabase(Folder);
        for (const QString& Name : Database->GetTableNames())
            if (!Linked.contains(Name))
                Entries.append({Relative, Name, Database->IsTableFile(Name)});
        const QStringList Subfolders = QDir(Folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
        for (const QString& Sub : Subfolders) {
            const QString Path = QDir(Folder).filePath(Sub);
            const QString Canonical = QDir(Path).canonicalPath();
            if (std::any_of(Skip.begin(), Skip.end(),
                            [&](const QString& S) { return !S.isEmpty() && QDir(S).canonicalPath() == Canonical; }))
                continue;
            Pending.append(Inside(Sub));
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
    const QString Target = QDir(To).filePath(TargetName);
    if (Entry.Table) {
        try {
            Ordner(From).CopyTable(Entry.Name, To, TargetName);
        } catch (const EDatabaseError& Error) {
            if (Error.Kind() == TDbErrorKind::DiskFull)
                return Fail(QDir::toNativeSeparators(ZielOrdner.isEmpty() ? To : ZielOrdner), TargetFull);
            return Fail(QDir(From).filePath(Entry.Name), ErrorText(Error));
        } catch (const std::exception& Error) {
            return Fail(QDir(From).filePath(Entry.Name), ErrorText(Error));
        }
        return true;
    }
    QFile Source(QDir(From).filePath(Entry.Name));
    if (QFile::exists(Target) && !QFile::remove(Target))
        return Fail(Target, QStringLiteral("Die Datei kann nicht überschrieben werden."));
    if (!Source.copy(Target)) {
        // The copy removed what it wrote; a file larger than the room left
        // did not fit.
        if (QStorageInfo(To).bytesAvailable() < Source.size())
            return Fail(QDir::toNativeSeparators(ZielOrdner.isEmpty() ? To : ZielOrdner), TargetFull);
        return Fail(Source.fileName(), FileErrorReason(Source));
    }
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
    Ausgelassen.clear();
    return CopyTree(Quelle, Ziel, {Plain(Ziel)});
}

bool TDatenSicherung::CopyTree(const QString& Quelle, const QString& Ziel, const QStringList& Skip)
{
    const QString From = Plain(Quelle);
    const QString To = Plain(Ziel);
    QList<TEntry> Entries;
    try {
        Entries = CollectFiles(From, Skip);
    } catch (const std::exception& Error) {
        return Fail(From, ErrorText(Error));
    }
    Start(static_cast<int>(Entries.size()));
    const TOrdnerZu Zu{*this};
    Tabellen.clear();
    for (const TEntry& Entry : Entries) {
        if (!CopyEntry(From, To, Entry, Entry.Name))
            return false;
        if (Entry.Table)
            Tabellen << InBackup(Entry.Folder, Entry.Name);
    }
    return true;
}

TDatabase& TDatenSicherung::Ordner(const QString& Folder)
{
    if (!OffeneDatenbank || OffenerOrdner != Folder) {
        OffeneDatenbank.reset();
        OffeneDatenbank = FolderDatabase(Folder);
        OffenerOrdner = Folder;
    }
    return *OffeneDatenbank;
}

void TDatenSicherung::OrdnerSchliessen()
{
    OffeneDatenbank.reset();
    OffenerOrdner.clear();
}

bool TDatenSicherung::WriteBackupDate(const QString& Ziel)
{
    try {
        QString Found;
        const QString File = QDir(Plain(Ziel)).filePath(VersionIni);
        TIniFile Ini(FindFileNoCase(File, Found) ? Found : File);
        TIniBatch Batch(Ini);
        Ini.WriteString(QStringLiteral("Backup"), QStringLiteral("Datum"),
                        FormatDateTime(FormatSettings().ShortDateFormat, Now()));
        Ini.WriteString(QStringLiteral("Backup"), TablesKey, Tabellen.join(TablesSeparator));
        Batch.Commit();
    } catch (const std::exception& Error) {
        return Fail(VersionIni, ErrorText(Error));
    }
    return true;
}

QString TDatenSicherung::JournalName()
{
    return JournalFile;
}

namespace {
// Names inside a backup folder while a new backup is made there. The copy
// is written beside the old backup on the same medium, so putting it in
// place takes renames only, also where the folder is the root of a medium
// (a stick or a share) and nothing beside it can be written.
const QString Writing = QStringLiteral(".~neu~");    // the copy, not yet whole
const QString Whole = QStringLiteral(".~fertig~");   // whole; the old backup still in place
const QString Placing = QStringLiteral(".~einsetzen~");  // the old backup set aside; moving up
const QString SetAside = QStringLiteral(".~alt~");

bool IsWorkName(const QString& Name)
{
    return Name == Writing || Name == Whole || Name == Placing || Name == SetAside;
}

bool MoveInto(const QString& From, const QString& To)
{
    if (!QDir().mkpath(QFileInfo(To).path()))
        return false;
    if (QFileInfo(To).isFile() || QFileInfo(To).isSymLink())
        QFile::remove(To);
    return QDir().rename(From, To);
}

// The old backup's files that the new one replaces go aside; its
// sub-folders that the new one lacks (put there by someone else) stay.
// Runs again where a cut left it: a file already aside is no longer found.
bool SetOldAside(const QString& Old, const QString& New, const QString& Aside)
{
    for (const QFileInfo& Entry :
         QDir(Old).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString Name = Entry.fileName();
        if (Old == QFileInfo(New).path() && IsWorkName(Name))
            continue;
        const QFileInfo InNew(QDir(New).filePath(Name));
        if (Entry.isDir() && !Entry.isSymLink()) {
            if (!InNew.exists())
                continue;
            if (InNew.isDir() && !InNew.isSymLink()) {
                if (!SetOldAside(Entry.filePath(), InNew.filePath(), QDir(Aside).filePath(Name)))
                    return false;
                continue;
            }
        }
        if (!MoveInto(Entry.filePath(), QDir(Aside).filePath(Name)))
            return false;
    }
    return true;
}

// Moves the new backup up into the folder; what is already there went on
// an earlier run.
bool MoveUp(const QString& New, const QString& Folder)
{
    for (const QFileInfo& Entry :
         QDir(New).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString Target = QDir(Folder).filePath(Entry.fileName());
        if (Entry.isDir() && !Entry.isSymLink() && QFileInfo(Target).isDir()) {
            if (!MoveUp(Entry.filePath(), Target))
                return false;
            QDir().rmdir(Entry.filePath());
            continue;
        }
        if (!MoveInto(Entry.filePath(), Target))
            return false;
    }
    return true;
}

// A backup the previous program version cut off beside its folder.
void RecoverBesideFolder(const QString& Folder)
{
    const QString Aside = Folder + SetAside;
    if (QFileInfo(Aside).isDir()) {
        if (!QFileInfo::exists(Folder))
            QDir().rename(Aside, Folder);
        else
            QDir(Aside).removeRecursively();
    }
    if (QFileInfo(Folder + Writing).isDir())
        QDir(Folder + Writing).removeRecursively();
}
}  // namespace

bool TDatenSicherung::RecoverBackupFolder(const QString& Ziel)
{
    const QString Folder = Plain(Ziel);
    RecoverBesideFolder(Folder);
    QDir Dir(Folder);
    if (Dir.exists(Writing))
        QDir(Dir.filePath(Writing)).removeRecursively();  // not whole: the old backup stays
    if (Dir.exists(Whole)) {
        if (!SetOldAside(Folder, Dir.filePath(Whole), Dir.filePath(SetAside)) || !Dir.rename(Whole, Placing))
            return false;
    }
    if (Dir.exists(Placing)) {
        if (!MoveUp(Dir.filePath(Placing), Folder))
            return false;
        QDir(Dir.filePath(Placing)).removeRecursively();
    }
    if (Dir.exists(SetAside))
        QDir(Dir.filePath(SetAside)).removeRecursively();
    return true;
}

bool TDatenSicherung::AutoBackup(const QString& Ziel)
{
    Fehler.clear();
    Ausgelassen.clear();
    const QString Folder = Plain(Ziel);
    // A share that dropped leaves an empty folder under the data folder's
    // name: a backup of it would take the place of the last good one.
    if (!IsDataFolder(DatenPfad)) {
        Fehler = NoDataFolderText(DatenPfad) + QStringLiteral(" Die vorhandene Datensicherung bleibt unverändert.");
        return false;
    }
    if (!RecoverBackupFolder(Folder))
        return Fail(Folder, QStringLiteral("Eine abgebrochene Datensicherung in diesem Ordner kann nicht abgeschlossen werden."));
    if (!QFileInfo(Folder).isDir())
        return Fail(Folder, QStringLiteral("Der Sicherungsordner ist nicht vorhanden."));
    // Sub-folders stay with the backup; plain files of someone else's would go.
    if (!QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty() && !IsBackupFolder(Folder))
        return Fail(Folder, QStringLiteral("Der Ordner ist nicht leer und enthält keine Datensicherung. "
                                           "Bitte wählen Sie einen leeren Ordner oder eine frühere Sicherung."));
    const QString Staging = QDir(Folder).filePath(Writing);
    ZielOrdner = Folder;
    if (!QDir().mkpath(Staging))
        return Fail(Staging, QStringLiteral("Der Ordner kann nicht angelegt werden."));
    if (!CopyTree(DatenPfad, Staging, {Folder}) || !RemoveEngineFiles(Staging) || !WriteBackupDate(Staging)) {
        QDir(Staging).removeRecursively();
        return false;
    }
    // The folder can go while it is copied; what came across then is no backup.
    if (!IsDataFolder(Staging)) {
        QDir(Staging).removeRecursively();
        Fehler = NoDataFolderText(DatenPfad) + QStringLiteral(" Die vorhandene Datensicherung bleibt unverändert.");
        return false;
    }
    return PlaceBackup(Folder, Staging);
}

// The engine's copy of a table takes the target's lock while it writes, and
// its lock file stays beside the copy. A lock file belongs to the stations
// that have a table open, so a backup holds none; nothing but this copy
// knows the work folder, so none of its lock files can be in use. What the
// engine lists as no file of a folder of its own is such a helper file.
bool TDatenSicherung::RemoveEngineFiles(const QString& Staging)
{
    QStringList Folders{Staging};
    QDirIterator Sub(Staging, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (Sub.hasNext())
        Folders << Sub.next();
    for (const QString& Folder : Folders) {
        QStringList Data;
        try {
            Data = FolderDatabase(Folder)->GetTableNames(QString(), true);
        } catch (const std::exception& Error) {
            return Fail(Folder, ErrorText(Error));
        }
        for (const QString& Name : QDir(Folder).entryList(QDir::Files)) {
            if (Data.contains(Name))
                continue;
            const QString Path = QDir(Folder).filePath(Name);
            if (!QFile::remove(Path))
                return Fail(Path, QStringLiteral("Die Datei kann nicht gelöscht werden."));
        }
    }
    return true;
}

// The whole new backup is marked as such before the old one steps aside, so
// a cut from here on is finished by the next look at the folder.
bool TDatenSicherung::PlaceBackup(const QString& Folder, const QString& Staging)
{
    if (!QDir(Folder).rename(QFileInfo(Staging).fileName(), Whole)) {
        QDir(Staging).removeRecursively();
        return Fail(Folder, QStringLiteral("Die neue Datensicherung kann nicht an ihren Platz gebracht werden."));
    }
    if (!RecoverBackupFolder(Folder))
        return Fail(Folder, QStringLiteral("Die neue Datensicherung kann nicht an ihren Platz gebracht werden. "
                                           "Sie wird bei der nächsten Datensicherung in diesen Ordner abgeschlossen."));
    return true;
}

bool TDatenSicherung::Backup(const QString& Ziel)
{
    Fehler.clear();
    const QString Folder = Plain(Ziel);
    RecoverBackupFolder(Folder);
    if (!QFileInfo(Folder).isDir() && !QDir().mkpath(Folder))
        return Fail(Folder, QStringLiteral("Der Ordner kann nicht angelegt werden."));
    return AutoBackup(Ziel);
}

// The tables the backup says it holds; a backup made before backups named
// their tables claims none, so a table it lacks counts as one its folder
// did not have then.
QStringList TDatenSicherung::ClaimedTables(const QString& Quelle)
{
    QString Found;
    if (!FindFileNoCase(QDir(Plain(Quelle)).filePath(VersionIni), Found))
        return {};
    return TIniFile(Found).ReadString(QStringLiteral("Backup"), TablesKey, QString()).split(TablesSeparator, Qt::SkipEmptyParts);
}

bool TDatenSicherung::CheckRestoreSource(const QString& Quelle)
{
    if (!IsBackupFolder(Quelle))
        return Fail(QDir(Plain(Quelle)).filePath(VersionIni),
                    QStringLiteral("Der Ordner enthält keine Datensicherung (kein Sicherungsdatum)."));
    Tabellen = ClaimedTables(Quelle);
    for (const QString& Table : Tabellen) {
        const QString Expected = QDir(Plain(Quelle)).filePath(Table);
        const QFileInfo Info(ResolvePathNoCase(Expected));
        if (Info.isSymLink() || (Info.exists() && !Info.isFile()))
            return Fail(Info.filePath(), NoRegularTable);
        if (!Info.exists())
            return Fail(Expected, QStringLiteral("Die Tabelle fehlt in der Datensicherung."));
    }
    for (const char* Table : ListedTableNames()) {
        const QString Expected = QDir(Plain(Quelle)).filePath(QString::fromUtf8(Table));
        const QString Found = ResolvePathNoCase(Expected);
        const QFileInfo Info(Found);
        // A link is never followed, so the copy would leave the table out
        // and the data folder's own table would go.
        if (Info.isSymLink() || (Info.exists() && !Info.isFile()))
            return Fail(Found, NoRegularTable);
        // A listed table the backup lacks was not in its folder when it was
        // made (the check after a restore, the mail box and the check after
        // an update create such tables later): the restore takes the folder
        // back as it was then.
    }
    return true;
}

// A link the backup holds where the data folder has a file stands for that
// file: the restore, which never follows a link, would remove it.
bool TDatenSicherung::CheckLinksLeftOut(const QString& Quelle)
{
    for (const QString& Link : Ausgelassen) {
        const QFileInfo InData(ResolvePathNoCase(QDir(DatenPfad).filePath(Link)));
        if (InData.exists() && InData.isFile() && !InData.isSymLink())
            return Fail(QDir(Quelle).filePath(Link), NoRegularTable);
    }
    return true;
}

namespace {
// The engine's lock files under a folder and its sub-folders.
QSet<QString> LockFiles(const QString& Root)
{
    QSet<QString> Found;
    QDirIterator It(Root, {QStringLiteral("*.lck")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (It.hasNext())
        Found.insert(It.next());
    return Found;
}

// Reading the backup's tables leaves a lock file beside each of them on the
// user's medium; the ones the restore made go when it ends. Nobody else
// works on a backup folder, and the restore's own handles are closed by then.
class TLockFilesOfTheRestore {
public:
    explicit TLockFilesOfTheRestore(const QString& Folder) : Folder(Folder), Before(LockFiles(Folder)) {}
    ~TLockFilesOfTheRestore()
    {
        for (const QString& File : LockFiles(Folder))
            if (!Before.contains(File))
                QFile::remove(File);
    }

private:
    QString Folder;
    QSet<QString> Before;
};
}  // namespace

bool TDatenSicherung::Restore(const QString& Quelle)
{
    Fehler.clear();
    Ausgelassen.clear();
    if (!FinishInterruptedRestore())
        return false;
    const QString From = Plain(Quelle);
    const TLockFilesOfTheRestore LockFilesGo(From);
    // A backup cut off while it was put in place is finished first.
    if (!RecoverBackupFolder(From))
        return Fail(From, QStringLiteral("Eine abgebrochene Datensicherung in diesem Ordner kann nicht abgeschlossen werden."));
    if (!CheckRestoreSource(From))
        return false;
    QList<TEntry> Entries;
    try {
        Entries = CollectFiles(From, {});
    } catch (const std::exception& Error) {
        return Fail(From, ErrorText(Error));
    }
    if (!CheckLinksLeftOut(From))
        return false;
    // The data folder's lock table is held by every station; it stays.
    Entries.erase(std::remove_if(Entries.begin(), Entries.end(),
                                 [](const TEntry& E) { return E.Folder.isEmpty() && IsLockTable(E.Name); }),
                  Entries.end());
    Start(static_cast<int>(Entries.size()));
    QStringList Listed;
    for (const char* Table : ListedTableNames())
        Listed << QString::fromUtf8(Table);
    for (const TEntry& Entry : Entries) {
        const QString Path = QDir(Join(From, Entry.Folder)).filePath(Entry.Name);
        if (!Entry.Table) {
            if ((Entry.Folder.isEmpty() && Listed.contains(Entry.Name, Qt::CaseInsensitive)) ||
                Tabellen.contains(InBackup(Entry.Folder, Entry.Name), Qt::CaseInsensitive))
                return Fail(Path, QStringLiteral("Die Datensicherung ist beschädigt, die Datei ist keine Tabelle. "
                                                 "Es wurde nichts zurückgelesen."));
            continue;
        }
        Step(QStringLiteral("Prüfe: ") + Shown(Join(From, Entry.Folder)) + Entry.Name);
        QString Report;
        try {
            Report = FolderDatabase(Join(From, Entry.Folder))->CheckTable(Entry.Name);
        } catch (const std::exception& Error) {
            Report = ErrorText(Error);
        }
        if (Report != QLatin1String("ok"))
            return Fail(Path, QStringLiteral("Die Datensicherung ist beschädigt, die Tabelle ist nicht lesbar (") +
                                  Report.left(200) + QStringLiteral("). Es wurde nichts zurückgelesen."));
    }
    // A target that a folder holds cannot take its copy, and a sub-folder
    // that is a link in the data folder would carry the copy out of it;
    // both are found before anything moves.
    for (const TEntry& Entry : Entries) {
        const QString Target = QDir(Join(DatenPfad, Entry.Folder)).filePath(Entry.Name);
        if (QFileInfo(Target).isDir())
            return Fail(Target, QStringLiteral("Ein Ordner dieses Namens verhindert das Zurücklesen der Datei."));
        const QString Link = LinkOnTheWay(Entry.Folder);
        if (!Link.isEmpty())
            return Fail(Link, QStringLiteral("Der Ordner ist eine Verknüpfung; die Datensicherung wird nicht "
                                             "dorthin zurückgelesen. Es wurde nichts zurückgelesen."));
    }
    ZielOrdner = DatenPfad;
    if (!CopyToTemporaries(From, Entries))
        return false;
    QList<TEntry> Old;
    if (!CollectReplaced(Entries, Old) || !WriteJournal(Entries, Old)) {
        RemoveTemporaries(Entries);
        return false;
    }
    if (!RollForward()) {
        Fehler += QStringLiteral(" Die Rücksicherung wird beim nächsten Programmstart abgeschlossen.");
        return false;
    }
    return true;
}

// The first folder of the relative path below the data folder that is a
// link, or "" when there is none.
QString TDatenSicherung::LinkOnTheWay(const QString& Relative) const
{
    QString Path = DatenPfad;
    for (const QString& Part : Relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        Path = QDir(Path).filePath(Part);
        if (QFileInfo(Path).isSymLink())
            return Path;
    }
    return QString();
}

bool TDatenSicherung::CopyToTemporaries(const QString& From, const QList<TEntry>& Entries)
{
    Start(static_cast<int>(Entries.size()));
    QList<TEntry> Done;
    const TOrdnerZu Zu{*this};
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

// The data folder's files in the folders the backup holds that the backup
// lacks, except the lock table and the new copies; they go once the copies
// are in place.
bool TDatenSicherung::CollectReplaced(const QList<TEntry>& Entries, QList<TEntry>& Old)
{
    QStringList Folders{QString()};
    QSet<QString> Kept;
    for (const TEntry& Entry : Entries) {
        Kept.insert(Entry.Folder + QLatin1Char('/') + Entry.Name);
        if (!Folders.contains(Entry.Folder))
            Folders << Entry.Folder;
    }
    for (const QString& Relative : Folders) {
        const QString Folder = Join(DatenPfad, Relative);
        try {
            std::unique_ptr<TDatabase> Database = FolderDatabase(Folder);
            for (const QString& Name : Database->GetTableNames()) {
                if (Name.startsWith(TempPrefix) || (Relative.isEmpty() && (IsLockTable(Name) || Name == JournalFile)))
                    continue;
                // A link was never backed up; it stays as it is.
                if (QFileInfo(QDir(Folder).filePath(Name)).isSymLink())
                    continue;
                if (!Kept.contains(Relative + QLatin1Char('/') + Name))
                    Old.append({Relative, Name, Database->IsTableFile(Name)});
            }
        } catch (const std::exception& Error) {
            return Fail(Folder, ErrorText(Error));
        }
    }
    return true;
}

// The journal names every copy to put in place ("N") and every old file to
// remove ("D"); it takes its name, which marks it complete, only after it
// was written whole.
bool TDatenSicherung::WriteJournal(const QList<TEntry>& Entries, const QList<TEntry>& Old)
{
    const QString Path = QDir(DatenPfad).filePath(JournalFile);
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly))
        return Fail(Path, FileErrorReason(File));
    QByteArray Text;
    auto Line = [&](char Kind, const TEntry& Entry) {
        Text += Kind;
        Text += Entry.Table ? "\tT\t" : "\tF\t";
        Text += Entry.Folder.toUtf8() + '\t' + Entry.Name.toUtf8() + '\n';
    };
    for (const TEntry& Entry : Entries)
        Line('N', Entry);
    for (const TEntry& Entry : Old)
        Line('D', Entry);
    Text += "ENDE\n";
    File.write(Text);
    if (!File.commit())
        return Fail(Path, FileErrorReason(File));
    return true;
}

// Every step can run again: a copy already in place has no temporary any
// more, an old file already removed is not found.
bool TDatenSicherung::RollForward()
{
    const QString Path = QDir(DatenPfad).filePath(JournalFile);
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return Fail(Path, FileErrorReason(File));
    const QList<QByteArray> Lines = File.readAll().split('\n');
    File.close();
    if (!Lines.contains("ENDE"))
        return Fail(Path, QStringLiteral("Das Protokoll der Rücksicherung ist unvollständig."));
    Start(static_cast<int>(Lines.size()));
    for (const QByteArray& Line : Lines) {
        const QList<QByteArray> Parts = Line.split('\t');
        if (Parts.size() != 4)
            continue;
        const TEntry Entry{QString::fromUtf8(Parts[2]), QString::fromUtf8(Parts[3]), Parts[1] == "T"};
        const QString Folder = Join(DatenPfad, Entry.Folder);
        const QString Target = QDir(Folder).filePath(Entry.Name);
        try {
            if (Parts[0] == "N") {
                const QString Copy = QDir(Folder).filePath(TempPrefix + Entry.Name);
                if (!QFile::exists(Copy))
                    continue;
                Step(QStringLiteral("Ersetze: ") + Shown(Folder) + Entry.Name);
                if (Entry.Table) {
                    std::unique_ptr<TDatabase> Database = FolderDatabase(Folder);
                    // A swap cut off while it named the copy left the copy's
                    // journal. Reading the copy rolls a live journal back; one
                    // still there after a sound read is a spent leftover.
                    const QString CopyJournal = Copy + QStringLiteral("-journal");
                    if (QFile::exists(CopyJournal)) {
                        const QString Report = Database->CheckTable(TempPrefix + Entry.Name);
                        if (Report != QLatin1String("ok"))
                            return Fail(Copy, Report.left(200));
                        Database.reset();
                        QFile::remove(CopyJournal);
                        Database = FolderDatabase(Folder);
                    }
                    Database->SwapTable(TempPrefix + Entry.Name, Entry.Name);
                }
                else if (std::rename(QFile::encodeName(Copy).constData(), QFile::encodeName(Target).constData()) != 0)
                    return Fail(Target, QStringLiteral("Die Datei kann nicht ersetzt werden."));
            } else if (Parts[0] == "D") {
                if (!QFileInfo::exists(Target))
                    continue;
                Step(QStringLiteral("Lösche: ") + Shown(Folder) + Entry.Name);
                if (Entry.Table)
                    FolderDatabase(Folder)->DeleteTable(Entry.Name);
                else if (!QFile::remove(Target))
                    return Fail(Target, QStringLiteral("Die Datei kann nicht gelöscht werden."));
            }
        } catch (const std::exception& Error) {
            return Fail(Target, ErrorText(Error));
        }
    }
    // What the engine left beside the copies (their lock files) goes too.
    if (!RemoveLeftovers())
        return false;
    if (!QFile::remove(Path))
        return Fail(Path, QStringLiteral("Die Datei kann nicht gelöscht werden."));
    return true;
}

// Every file of the data folder's tree named as a restore's copy, and a
// journal that never took its name.
bool TDatenSicherung::RemoveLeftovers()
{
    QDirIterator It(DatenPfad, {TempPrefix + QLatin1Char('*'), JournalFile + QStringLiteral(".*")},
                    QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString File = It.next();
        if (!QFile::remove(File))
            return Fail(File, QStringLiteral("Die Datei kann nicht gelöscht werden."));
        RestoreVerworfen = true;
    }
    return true;
}

bool TDatenSicherung::FinishInterruptedRestore()
{
    Fehler.clear();
    RestoreVerworfen = false;
    if (DatenPfad.isEmpty() || !QFileInfo(DatenPfad).isDir())
        return true;
    if (QFile::exists(QDir(DatenPfad).filePath(JournalFile)))
        return RollForward();
    // No complete journal: the copies of a cut restore (and a half-written
    // journal) go; the data folder's own files were not touched yet.
    return RemoveLeftovers();
}
