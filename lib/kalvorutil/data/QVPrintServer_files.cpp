// The print server's work on files: removing a job's data folder and packing
// the mail document.
#include "lib/kalvorutil/data/QVPrintServer.h"

#include "platform/os/Exception.h"
#include "platform/os/FileWrite.h"
#include "platform/os/Roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

// The path with links resolved where it exists, else cleaned.
QString RealPath(const QString& Path)
{
    const QFileInfo Info(Path);
    // canonicalFilePath gives an empty string for a path that does not exist, so the cleaned
    // absolute path stands in and such a folder can still be compared.
    const QString Canonical = Info.canonicalFilePath();
    return Canonical.isEmpty() ? QDir::cleanPath(Info.absoluteFilePath()) : Canonical;
}

// True when Folder is, or holds, one of the protected folders.
bool IsProtected(const QString& Folder, const QStringList& Protected)
{
    const QString Target = RealPath(Folder);
    // The closing slash keeps the prefix test to whole folder names: for "/data/job" the folder
    // "/data/job/x" counts as held, "/data/job2" does not. The root already ends in a slash and
    // gets no second one.
    const QString Prefix = Target.endsWith(QLatin1Char('/')) ? Target : Target + QLatin1Char('/');
    for (const QString& P : Protected) {
        if (P.isEmpty())
            continue;
        const QString Kept = RealPath(P);
        if (Kept == Target || Kept.startsWith(Prefix))
            return true;
    }
    return false;
}

// Each entry is its byte value put through eight steps of the bit-reversed CRC-32 that zip uses.
// Entry 128 shifts down to 1 in seven steps, and the eighth turns it into 0xEDB88320.
std::array<quint32, 256> CrcTable()
{
    std::array<quint32, 256> Table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        Table[n] = c;
    }
    return Table;
}

// The register starts with all bits set and is inverted at the end, as zip readers expect; an
// empty file gives 0.
quint32 Crc32(const QByteArray& Bytes)
{
    static const std::array<quint32, 256> Table = CrcTable();
    quint32 c = 0xFFFFFFFFu;
    for (const char b : Bytes)
        c = Table[(c ^ static_cast<quint8>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Zip numbers are little-endian: 0x0800 goes out as the bytes 00 08.
void Put16(QByteArray& Out, quint32 V)
{
    Out.append(char(V & 0xFF)).append(char((V >> 8) & 0xFF));
}

void Put32(QByteArray& Out, quint32 V)
{
    Put16(Out, V & 0xFFFF);
    Put16(Out, V >> 16);
}

struct TZipEntry {
    QByteArray Name;
    quint32 Crc, Size, Offset;
};

// Stored (uncompressed) entries with UTF-8 names (flag bit 11).
void AppendHeader(QByteArray& Out, const TZipEntry& E, bool Central)
{
    Put32(Out, Central ? 0x02014b50 : 0x04034b50);
    // The directory record has one more version number in front; the fields from here to the name
    // length are the same in both headers.
    if (Central)
        Put16(Out, 20);
    Put16(Out, 20);
    Put16(Out, 0x0800);
    Put16(Out, 0);   // stored
    Put16(Out, 0);   // time
    Put16(Out, 0x21);   // date 1.1.1980
    Put32(Out, E.Crc);
    // Written twice, as packed and unpacked size, which are equal for stored entries.
    Put32(Out, E.Size);
    Put32(Out, E.Size);
    Put16(Out, E.Name.size());
    Put16(Out, 0);
    if (Central) {
        Put16(Out, 0);
        Put16(Out, 0);
        Put16(Out, 0);
        Put32(Out, 0);
        Put32(Out, E.Offset);
    }
    Out.append(E.Name);
}

QByteArray ZipOf(const QDir& Folder, const QStringList& Names)
{
    QByteArray Out;
    std::vector<TZipEntry> Entries;
    for (const QString& Name : Names) {
        QFile F(Folder.filePath(Name));
        if (!F.open(QIODevice::ReadOnly))
            throw EFOpenError(F.fileName());
        const QByteArray Bytes = F.readAll();
        // Out.size() is read before the header is appended, so Offset is where this entry's local
        // header begins, 0 for the first. The central directory repeats it.
        TZipEntry E{Name.toUtf8(), Crc32(Bytes), quint32(Bytes.size()), quint32(Out.size())};
        AppendHeader(Out, E, false);
        Out.append(Bytes);
        Entries.push_back(E);
    }
    const quint32 Central = Out.size();
    for (const TZipEntry& E : Entries)
        AppendHeader(Out, E, true);
    const quint32 CentralSize = Out.size() - Central;
    Put32(Out, 0x06054b50);
    Put16(Out, 0);
    Put16(Out, 0);
    Put16(Out, Entries.size());
    Put16(Out, Entries.size());
    Put32(Out, CentralSize);
    Put32(Out, Central);
    Put16(Out, 0);
    return Out;
}

}  // namespace

// Never follows a link: a linked folder loses the link, not its content.
void TQVPrintServer::KillDirectory(const QString& Folder)
{
    QStringList Kept = ProtectedFolders ? ProtectedFolders() : QStringList();
    Kept << ProgramDir() << QDir::homePath() << QStringLiteral("/");
    // IsProtected resolves links, so a link that leads to a protected folder is left in place too.
    if (Folder.trimmed().isEmpty() || IsProtected(Folder, Kept))
        return;
    if (QFileInfo(Folder).isSymLink()) {
        QFile::remove(Folder);
        return;
    }
    QDir(Folder).removeRecursively();
}

void WriteMailDocument(const QString& Folder, const QString& Name)
{
    try {
        const QDir Dir(Folder);
        QStringList Names;
        // Leaving out Name keeps a mail document from an earlier run out of the new one.
        for (const QString& N : Dir.entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
            if (!N.startsWith(QLatin1Char('.')) && N != Name)
                Names.append(N);
        // ZipOf builds the whole archive in memory first, so a file that cannot be opened stops
        // the work before the document is written.
        WriteFileAtomically(Dir.filePath(Name), ZipOf(Dir, Names));
    } catch (const std::exception&) {
        throw Exception(QStringLiteral("Dateien konnten nicht zusammengefügt werden"));
    }
}
