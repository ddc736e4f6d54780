/*
 * Keeps registry keys and values in one JSON file per root, behind an object that remembers a
 * root, an open key path and a read-only mark. Reads go through Load and look names up in the
 * TStore it gives; writes go through Change, which loads, edits and saves under a lock. Of the
 * key, only its path is kept between calls, so another process can remove the open key at any
 * time.
 */
#include "platform/os/TRegistry.h"
#include "platform/os/FileWrite.h"
#include "platform/os/Roots.h"
#include "platform/os/TFileLock.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <optional>

namespace {

const QChar Sep = QLatin1Char('\\');

// The file's content: key path (in its first spelling) -> its values. The root
// is the path "".
struct TStore {
    // A flat map, not a tree: Software\A\B has its own entry beside Software and Software\A, so
    // removing one entry leaves those below it in place.
    QJsonObject Keys;

    std::optional<QString> Find(const QString& Path) const
    {
        // The root exists even when the file holds no entry for it.
        if (Path.isEmpty())
            return QString();
        for (auto It = Keys.begin(); It != Keys.end(); ++It)
            if (It.key().compare(Path, Qt::CaseInsensitive) == 0)
                return It.key();
        return std::nullopt;
    }

    QJsonObject Values(const QString& Path) const
    {
        std::optional<QString> Key = Find(Path);
        return Key ? Keys.value(*Key).toObject() : QJsonObject();
    }

    // Creates the key and every key above it; gives its stored spelling.
    QString Create(const QString& Path)
    {
        QString Done;
        for (const QString& Part : Path.split(Sep, Qt::SkipEmptyParts)) {
            // Going on from the stored spelling keeps one spelling per level: with SOFTWARE
            // stored, creating Software\Foo\Bar adds SOFTWARE\Foo and SOFTWARE\Foo\Bar.
            QString Next = Done.isEmpty() ? Part : Done + Sep + Part;
            std::optional<QString> Existing = Find(Next);
            if (!Existing)
                Keys.insert(Next, QJsonObject());
            Done = Existing.value_or(Next);
        }
        return Done;
    }

    // The separator is part of the comparison, so Software\A lies below Software but SoftwareX
    // does not. With the empty path every key counts, the root's own entry included.
    static bool Below(const QString& Key, const QString& Path)
    {
        return Path.isEmpty() || Key.startsWith(Path + Sep, Qt::CaseInsensitive);
    }
};

std::optional<QString> FindName(const QJsonObject& Values, const QString& Name)
{
    for (auto It = Values.begin(); It != Values.end(); ++It)
        if (It.key().compare(Name, Qt::CaseInsensitive) == 0)
            return It.key();
    return std::nullopt;
}

// A file that cannot be parsed reads as empty, but is never overwritten:
// a write raises instead of losing what it held.
TStore Load(const QString& File, bool ForWrite)
{
    QFile F(File);
    TStore S;
    if (!F.open(QIODevice::ReadOnly))
        return S;
    QJsonParseError Error{};
    QJsonDocument Doc = QJsonDocument::fromJson(F.readAll(), &Error);
    if (Error.error != QJsonParseError::NoError || !Doc.isObject()) {
        if (ForWrite)
            throw ERegistryException(QStringLiteral("Die Registrierungsdatei %1 ist beschädigt: %2")
                                         .arg(QDir::toNativeSeparators(File), Error.errorString()));
        return S;
    }
    S.Keys = Doc.object().value(QStringLiteral("Keys")).toObject();
    return S;
}

// One write: under the lock, on the file as it is now. Edit returns whether it
// changed anything.
bool Change(HKEY Root, const std::function<bool(TStore&)>& Edit)
{
    const QString File = TRegistry::FileOf(Root);
    QDir().mkpath(QFileInfo(File).absolutePath());
    TFileLock Lock(File + QStringLiteral(".lock"), true);
    if (!Lock.Locked())
        throw ERegistryException(QStringLiteral("Die Registrierungsdatei %1 kann nicht gesperrt werden.")
                                     .arg(QDir::toNativeSeparators(File)));
    // Loading before the lock is held could bring in an old state and then overwrite what another
    // process has just written.
    TStore S = Load(File, true);
    if (!Edit(S))
        return false;
    try {
        WriteFileAtomically(File, QJsonDocument(QJsonObject{{QStringLiteral("Keys"), S.Keys}}).toJson());
    } catch (const Exception& E) {
        throw ERegistryException(E.Message());
    }
    return true;
}

void WriteValue(HKEY Root, const QString& Path, const QString& Name, const QJsonValue& Value)
{
    // A value written again as it is stored leaves the file as it is: the
    // settings are saved at every start, and each rewrite waits for the disk.
    Change(Root, [&](TStore& S) {
        QString Stored = S.Create(Path);
        QJsonObject Values = S.Keys.value(Stored).toObject();
        const std::optional<QString> Existing = FindName(Values, Name);
        if (Existing && Values.value(*Existing) == Value)
            return false;
        // An existing name keeps its first spelling; inserting under the new one would leave two
        // entries that differ only in case.
        Values.insert(Existing.value_or(Name), Value);
        S.Keys.insert(Stored, Values);
        return true;
    });
}

}  // namespace

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() = default;

QString TRegistry::FileOf(HKEY Root)
{
    if (Root == HKEY_LOCAL_MACHINE)
        return WindowsDir() + QStringLiteral("/Registry-HKLM.json");
    if (Root == HKEY_CURRENT_USER)
        return ConfigDir() + QStringLiteral("/Registry-HKCU.json");
    throw ERegistryException(QStringLiteral("Unbekannter Registrierungsschlüssel %1").arg(Root, 0, 16));
}

void TRegistry::SetRootKey(HKEY Value)
{
    // Called only for its exception: an unknown root raises here, before the open key and the root
    // change.
    FileOf(Value);
    CloseKey();
    Root = Value;
}

QString TRegistry::Absolute(const QString& Key) const
{
    QString Base = Key.startsWith(Sep) ? QString() : Path;
    QStringList Parts = Base.split(Sep, Qt::SkipEmptyParts) + Key.split(Sep, Qt::SkipEmptyParts);
    return Parts.join(Sep);
}

void TRegistry::CheckWritable() const
{
    if (ReadOnly)
        throw ERegistryException(QStringLiteral("Der Schlüssel %1 ist nur zum Lesen geöffnet.").arg(Path));
}

bool TRegistry::OpenKey(const QString& Key, bool CanCreate)
{
    QString Wanted = Absolute(Key);
    std::optional<QString> Found = Load(FileOf(Root), false).Find(Wanted);
    if (!Found && CanCreate) {
        Change(Root, [&](TStore& S) {
            // Another process may have created the key between the first look and the lock, so it
            // is looked up again.
            Found = S.Find(Wanted);
            if (!Found)
                Found = S.Create(Wanted);
            return true;
        });
    }
    // On failure the key opened before stays open, with its read-only mark.
    if (!Found)
        return false;
    Path = *Found;
    ReadOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& Key)
{
    std::optional<QString> Found = Load(FileOf(Root), false).Find(Absolute(Key));
    if (!Found)
        return false;
    Path = *Found;
    // CheckWritable refuses value writes from here until OpenKey, CloseKey or SetRootKey clears
    // the mark.
    ReadOnly = true;
    return true;
}

void TRegistry::CloseKey()
{
    Path.clear();
    ReadOnly = false;
}

bool TRegistry::KeyExists(const QString& Key) const
{
    return Load(FileOf(Root), false).Find(Absolute(Key)).has_value();
}

bool TRegistry::DeleteKey(const QString& Key)
{
    QString Doomed = Absolute(Key);
    // The root itself cannot be deleted; without this test the empty path would match every key.
    if (Doomed.isEmpty())
        return false;
    // If the open key goes too, Path stays as it was: reads then find no values, and a later write
    // creates the key again.
    return Change(Root, [&](TStore& S) {
        bool Found = false;
        for (const QString& K : S.Keys.keys()) {
            if (K.compare(Doomed, Qt::CaseInsensitive) == 0 || TStore::Below(K, Doomed)) {
                S.Keys.remove(K);
                Found = true;
            }
        }
        return Found;
    });
}

bool TRegistry::ValueExists(const QString& Name) const
{
    return FindName(Load(FileOf(Root), false).Values(Path), Name).has_value();
}

QString TRegistry::ReadString(const QString& Name) const
{
    QJsonObject Values = Load(FileOf(Root), false).Values(Path);
    std::optional<QString> Key = FindName(Values, Name);
    if (!Key)
        return QString();
    QJsonValue V = Values.value(*Key);
    if (!V.isString())
        throw ERegistryException(QStringLiteral("Ungültiger Datentyp für '%1'").arg(Name));
    return V.toString();
}

int TRegistry::ReadInteger(const QString& Name) const
{
    QJsonObject Values = Load(FileOf(Root), false).Values(Path);
    std::optional<QString> Key = FindName(Values, Name);
    if (!Key)
        throw ERegistryException(QStringLiteral("Fehler beim Lesen von '%1'").arg(Name));
    QJsonValue V = Values.value(*Key);
    // JSON has one number type, so an integer comes back as a double; toInt gives 0 for a number
    // that is not whole or does not fit an int.
    if (!V.isDouble())
        throw ERegistryException(QStringLiteral("Ungültiger Datentyp für '%1'").arg(Name));
    return V.toInt();
}

void TRegistry::WriteString(const QString& Name, const QString& Value)
{
    CheckWritable();
    WriteValue(Root, Path, Name, Value);
}

void TRegistry::WriteInteger(const QString& Name, int Value)
{
    CheckWritable();
    WriteValue(Root, Path, Name, Value);
}

bool TRegistry::DeleteValue(const QString& Name)
{
    CheckWritable();
    // Find instead of Create, so a missing key is not made. A key that loses its last value stays
    // as an empty entry.
    return Change(Root, [&](TStore& S) {
        std::optional<QString> Stored = S.Find(Path);
        if (!Stored)
            return false;
        QJsonObject Values = S.Keys.value(*Stored).toObject();
        std::optional<QString> Key = FindName(Values, Name);
        if (!Key)
            return false;
        Values.remove(*Key);
        S.Keys.insert(*Stored, Values);
        return true;
    });
}

QStringList TRegistry::GetKeyNames() const
{
    QStringList Names;
    const TStore S = Load(FileOf(Root), false);
    for (auto It = S.Keys.begin(); It != S.Keys.end(); ++It) {
        const QString& K = It.key();
        if (K.isEmpty() || !TStore::Below(K, Path))
            continue;
        QString Rest = Path.isEmpty() ? K : K.mid(Path.size() + 1);
        // Only direct children have no separator left: with A open, A\B gives B, while A\B\C gives
        // B\C and is skipped. No level is missed, as Create stores each one as its own entry.
        if (!Rest.contains(Sep))
            Names << Rest;
    }
    return Names;
}

QStringList TRegistry::GetValueNames() const
{
    return Load(FileOf(Root), false).Values(Path).keys();
}
