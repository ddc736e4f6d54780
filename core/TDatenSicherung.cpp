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
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
const QString VersionIni = QStringLiteral("_Version.ini");
const QString TempPrefix = QStringLiteral("~rst~");
const QString JournalFile = QStringLiteral("_Ruecksicherung.jnl");
const QString StagingSuffix = QStringLiteral(".~neu~");
const QString AsideSuffix = QStringLiteral(".~alt~");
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
    if (Entry.Table) {
        try {
            Ordner(From).CopyTable(Entry.Name, To, TargetName);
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
    for (const TEntry& Entry : Entries)
        if (!CopyEntry(From, To, Entry, Entry.Name))
            return false;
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
        Ini.WriteString(QStringLiteral("Backup"), QStringLiteral("Datum"),
                        FormatDateTime(FormatSettings().ShortDateFormat, Now()));
    } catch (const std::exception& Error) {
        return Fail(VersionIni, ErrorText(Error));
    }
    return true;
}

QString TDatenSicherung::JournalName()
{
    return JournalFile;
}

void TDatenSicherung::RecoverBackupFolder(const QString& Ziel)
{
    const QString Folder = Plain(Ziel);
    const QString Aside = Folder + AsideSuffix;
    if (QFileInfo(Aside).isDir()) {
        if (!QFileInfo::exists(Folder))
            QDir().rename(Aside, Folder);  // cut between the two renames: the previous backup comes back
        else
            QDir(Aside).removeRecursively();  // cut after them: the new backup is in place
    }
    if (QFileInfo(Folder + StagingSuffix).isDir())
        QDir(Folder + StagingSuffix).removeRecursively();
}

bool TDatenSicherung::AutoBackup(const QString& Ziel)
{
    Fehler.clear();
    Ausgelassen.clear();
    const QString Folder = Plain(Ziel);
    RecoverBackupFolder(Folder);
    if (!QFileInfo(Folder).isDir())
        return Fail(Folder, QStringLiteral("Der Sicherungsordner ist nicht vorhanden."));
    // Sub-folders stay with the backup; plain files of someone else's would go.
    if (!QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty() && !IsBackupFolder(Folder))
        return Fail(Folder, QStringLiteral("Der Ordner ist nicht leer und enthält keine Datensicherung. "
                                           "Bitte wählen Sie einen leeren Ordner oder eine frühere Sicherung."));
    const QString Staging = Folder + StagingSuffix;
    if (!QDir().mkpath(Staging))
        return Fail(Staging, QStringLiteral("Der Ordner kann nicht angelegt werden."));
    if (!CopyTree(DatenPfad, Staging, {Folder, Staging, Folder + AsideSuffix}) || !WriteBackupDate(Staging)) {
        QDir(Staging).removeRecursively();
        return false;
    }
    return PlaceBackup(Folder, Staging);
}

namespace {
// Sub-folders of the old backup that the new one lacks (put there by
// someone else) move into the new one.
void KeepForeignFolders(const QString& Old, const QString& New)
{
    for (const QString& Sub : QDir(Old).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString Target = QDir(New).filePath(Sub);
        if (!QFileInfo::exists(Target))
            QDir().rename(QDir(Old).filePath(Sub), Target);
        else if (QFileInfo(Target).isDir())
            KeepForeignFolders(QDir(Old).filePath(Sub), Target);
    }
}
}  // namespace

// The complete backup takes the target's name; the old one steps aside first
// and goes only when the new one is in place.
bool TDatenSicherung::PlaceBackup(const QString& Folder, const QString& Staging)
{
    KeepForeignFolders(Folder, Staging);
    const QString Aside = Folder + AsideSuffix;
    if (!QDir().rename(Folder, Aside)) {
        QDir(Staging).removeRecursively();
        return Fail(Folder, QStringLiteral("Der Sicherungsordner kann nicht umbenannt werden."));
    }
    if (!QDir().rename(Staging, Folder)) {
        QDir().rename(Aside, Folder);
        QDir(Staging).removeRecursively();
        return Fail(Folder, QStringLiteral("Die neue Datensicherung kann nicht an ihren Platz gebracht werden."));
    }
    QDir(Aside).removeRecursively();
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

bool TDatenSicherung::CheckRestoreSource(const QString& Quelle)
{
    if (!IsBackupFolder(Quelle))
        return Fail(QDir(Plain(Quelle)).filePath(VersionIni),
                    QStringLiteral("Der Ordner enthält keine Datensicherung (kein Sicherungsdatum)."));
    for (const char* Table : ListedTableNames()) {
        const QString Expected = QDir(Plain(Quelle)).filePath(QString::fromUtf8(Table));
        const QString Found = ResolvePathNoCase(Expected);
        const QFileInfo Info(Found);
        // A link is never followed, so the copy would leave the table out
        // and the data folder's own table would go.
        if (Info.isSymLink() || (Info.exists() && !Info.isFile()))
            return Fail(Found, NoRegularTable);
        // A folder that never had the table gave a whole backup without it;
        // only a table the data folder holds would be lost.
        if (!Info.exists() && QFileInfo::exists(ResolvePathNoCase(QDir(DatenPfad).filePath(QString::fromUtf8(Table)))))
            return Fail(Expected, QStringLiteral("Die Tabelle fehlt in der Datensicherung."));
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

bool TDatenSicherung::Restore(const QString& Quelle)
{
    Fehler.clear();
    Ausgelassen.clear();
    if (!FinishInterruptedRestore())
        return false;
    const QString From = Plain(Quelle);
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
            if (Entry.Folder.isEmpty() && Listed.contains(Entry.Name, Qt::CaseInsensitive))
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
        return Fail(Path, File.errorString());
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
        return Fail(Path, File.errorString());
    return true;
}

// Every step can run again: a copy already in place has no temporary any
// more, an old file already removed is not found.
bool TDatenSicherung::RollForward()
{
    const QString Path = QDir(DatenPfad).filePath(JournalFile);
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return Fail(Path, File.errorString());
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
    }
    return true;
}

bool TDatenSicherung::FinishInterruptedRestore()
{
    Fehler.clear();
    if (DatenPfad.isEmpty() || !QFileInfo(DatenPfad).isDir())
        return true;
    if (QFile::exists(QDir(DatenPfad).filePath(JournalFile)))
        return RollForward();
    // No complete journal: the copies of a cut restore (and a half-written
    // journal) go; the data folder's own files were not touched yet.
    return RemoveLeftovers();
}
