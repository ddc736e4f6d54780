#include "core/TWerksvorgaben.h"

#include "platform/engine/TDatabase.h"
#include "platform/os/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {
const QString TempPrefix = QStringLiteral("~wv~");

std::unique_ptr<TDatabase> FolderDatabase(const QString& Folder)
{
    auto Database = std::make_unique<TDatabase>();
    Database->SetDatabaseName(QStringLiteral("Werksvorgaben"));
    Database->SetDirectory(Folder);
    Database->Open();
    return Database;
}
}  // namespace

TWerksvorgaben::TWerksvorgaben(const QString& DatenPfad)
    : DatenPfad(NativePath(DatenPfad)), Werksordner(JoinPath(DatenPfad, QStringLiteral("NeueGzsDb")))
{
    QString Found;
    if (FindFileNoCase(Werksordner, Found))
        Werksordner = Found;
}

QStringList TWerksvorgaben::Entries() const
{
    QStringList Names = QDir(Werksordner).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    Names.removeAll(QStringLiteral("_Version.ini"));
    // The engine's own files beside a table (lock files, journals) are no data.
    try {
        const QStringList Data = FolderDatabase(Werksordner)->GetTableNames();
        Names.erase(std::remove_if(Names.begin(), Names.end(), [&](const QString& N) { return !Data.contains(N); }),
                    Names.end());
    } catch (const std::exception&) {
        return {};
    }
    return Names;
}

bool TWerksvorgaben::CopyToTemporary(const TCopy& Copy)
{
    const QString Temp = QDir(DatenPfad).filePath(TempPrefix + Copy.Target);
    try {
        if (Copy.Table) {
            FolderDatabase(Werksordner)->CopyTable(Copy.Name, DatenPfad, TempPrefix + Copy.Target);
            return true;
        }
    } catch (const std::exception& Error) {
        Fehler = QDir(Werksordner).filePath(Copy.Name) + QStringLiteral(": ") + QString::fromUtf8(Error.what());
        return false;
    }
    QFile Source(QDir(Werksordner).filePath(Copy.Name));
    QFile::remove(Temp);
    if (Source.copy(Temp))
        return true;
    Fehler = Source.fileName() + QStringLiteral(": ") + Source.errorString();
    return false;
}

void TWerksvorgaben::RemoveTemporaries(const QList<TCopy>& Copies)
{
    for (const TCopy& Copy : Copies) {
        const QString Temp = TempPrefix + Copy.Target;
        try {
            if (Copy.Table && QFile::exists(QDir(DatenPfad).filePath(Temp)))
                FolderDatabase(DatenPfad)->DeleteTable(Temp);
        } catch (const std::exception&) {
        }
        QFile::remove(QDir(DatenPfad).filePath(Temp));
    }
}

bool TWerksvorgaben::PutInPlace(const TCopy& Copy)
{
    const QString Target = QDir(DatenPfad).filePath(Copy.Target);
    try {
        std::unique_ptr<TDatabase> Database = FolderDatabase(DatenPfad);
        const bool OldIsTable = QFile::exists(Target) && Database->IsTableFile(Copy.Target);
        if (OldIsTable)
            Database->DeleteTable(Copy.Target);
        else if (QFile::exists(Target) && !QFile::remove(Target))
            throw std::runtime_error("Die Datei kann nicht ersetzt werden.");
        if (Copy.Table)
            Database->RenameTable(TempPrefix + Copy.Target, Copy.Target);
        else if (!QFile::rename(QDir(DatenPfad).filePath(TempPrefix + Copy.Target), Target))
            throw std::runtime_error("Die Datei kann nicht umbenannt werden.");
    } catch (const std::exception& Error) {
        Fehler = Target + QStringLiteral(": ") + QString::fromUtf8(Error.what());
        return false;
    }
    return true;
}

bool TWerksvorgaben::Restore()
{
    Fehler.clear();
    QList<TCopy> Copies;
    std::unique_ptr<TDatabase> Factory;
    try {
        Factory = FolderDatabase(Werksordner);
    } catch (const std::exception& Error) {
        Fehler = Werksordner + QStringLiteral(": ") + QString::fromUtf8(Error.what());
        return false;
    }
    for (const QString& Name : Entries()) {
        if (OnStep)
            OnStep(Name);
        QString Existing;
        TCopy Copy{Name, Name, Factory->IsTableFile(Name)};
        if (FindFileNoCase(QDir(DatenPfad).filePath(Name), Existing))
            Copy.Target = QFileInfo(Existing).fileName();
        if (!CopyToTemporary(Copy)) {
            RemoveTemporaries(Copies << Copy);
            return false;
        }
        Copies << Copy;
    }
    for (const TCopy& Copy : Copies)
        if (!PutInPlace(Copy))
            return false;
    return true;
}
