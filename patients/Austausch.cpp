/*
 * Packs an ini file and its attachments into one container file and unpacks such a container into
 * a folder. The container is a plain sequence of members, each a name and its data with a length
 * in front of both; the first member is the ini, stored with its bytes rotated. Packing writes to
 * a file that replaces the target on commit. Unpacking checks the whole container in memory,
 * writes temporary files, rewrites the ini's attachment list and then renames everything into
 * place.
 */
#include "patients/Austausch.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Cp1252.h"
#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QtEndian>

#include <climits>
#include <filesystem>
#include <vector>

namespace {

// Each byte is rotated on its own, so the size of a pass does not affect the result.
constexpr qint64 RotationPass = 1025;

// The shifts are done in int, and the cast drops the bits pushed above the eighth. By one place,
// 0x01 would become 0x80. RotateLeft with the same count undoes it.
quint8 RotateRight(quint8 B) { return static_cast<quint8>((B >> ContainerRotation) | (B << (8 - ContainerRotation))); }
quint8 RotateLeft(quint8 B) { return static_cast<quint8>((B << ContainerRotation) | (B >> (8 - ContainerRotation))); }

void RotateBytes(QByteArray& Bytes, quint8 (*Rotate)(quint8))
{
    for (char& C : Bytes)
        C = static_cast<char>(Rotate(static_cast<quint8>(C)));
}

QString OpenErrorText(const QString& FileName)
{
    return QStringLiteral("Datei \"%1\" kann nicht geöffnet werden").arg(FileName);
}

QString CreateErrorText(const QString& FileName)
{
    return QStringLiteral("Datei \"%1\" kann nicht erstellt werden").arg(FileName);
}

// Stored names may come from Windows: the part after the last "\" or "/".
QString FileNameOf(const QString& Path)
{
    // Without a separator both searches give -1, so the whole text is returned.
    return Path.mid(std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

bool SamePath(const QString& A, const QString& B)
{
    // Compares the absolute paths as text, with regard to case and without resolving symbolic
    // links.
    return QFileInfo(NativePath(A)).absoluteFilePath() == QFileInfo(NativePath(B)).absoluteFilePath();
}

QString OnDisk(const QString& FileName)
{
    QString Found;
    // When nothing is found the given name is kept, so that opening it fails and the error names
    // the file the caller asked for.
    return FindFileNoCase(FileName, Found) ? Found : FileName;
}

bool RotateFile(const QString& FileName, quint8 (*Rotate)(quint8))
{
    QFile F(OnDisk(FileName));
    // ReadWrite alone would create a missing file; ExistingOnly turns that into an open error.
    if (!F.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        throw EFOpenError(OpenErrorText(FileName));
    const qint64 Size = F.size();
    while (F.pos() < Size) {
        const qint64 Pos = F.pos();
        QByteArray Pass = F.read(RotationPass);
        RotateBytes(Pass, Rotate);
        // Reading moved the position on, so it goes back to overwrite the same bytes; the write
        // then ends where the next pass begins. An empty read must raise, since the position would
        // never reach Size.
        if (Pass.isEmpty() || !F.seek(Pos) || F.write(Pass) != Pass.size())
            throw EInOutError(QStringLiteral("Fehler beim Schreiben der Datei \"%1\"").arg(FileName));
    }
    // QFile buffers its writes, so a write error may only show up here.
    if (!F.flush())
        throw EInOutError(QStringLiteral("Fehler beim Schreiben der Datei \"%1\"").arg(FileName));
    return true;
}

void WriteBytes(QIODevice& Stream, const QByteArray& Bytes)
{
    if (Stream.write(Bytes) != Bytes.size())
        throw EInOutError(QStringLiteral("Fehler beim Schreiben des Austausch-Containers"));
}

void WriteLength(QIODevice& Stream, qsizetype Length)
{
    if (Length > INT_MAX)
        throw EInOutError(QStringLiteral("Die Datei ist für den Austausch-Container zu groß"));
    // The length field is four bytes, low byte first: 300 is stored as 2C 01 00 00.
    const qint32 Le = qToLittleEndian(static_cast<qint32>(Length));
    WriteBytes(Stream, QByteArray(reinterpret_cast<const char*>(&Le), 4));
}

void AppendMember(QIODevice& Stream, const QString& FileName, const QByteArray& Data)
{
    // The name is converted before its length is taken, because the length field counts stored
    // bytes. Folders are dropped.
    const QByteArray Name = UnicodeToCp1252(FileNameOf(FileName));
    WriteLength(Stream, Name.size());
    WriteBytes(Stream, Name);
    WriteLength(Stream, Data.size());
    WriteBytes(Stream, Data);
}

QByteArray ReadWholeFile(const QString& FileName)
{
    QFile F(OnDisk(FileName));
    if (!F.open(QIODevice::ReadOnly))
        throw EFOpenError(OpenErrorText(FileName));
    QByteArray Bytes = F.readAll();
    // readAll has no error result of its own and may return a partial content, so the error state
    // is checked afterwards.
    if (F.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Fehler beim Lesen der Datei \"%1\"").arg(FileName));
    return Bytes;
}

struct Member {
    QString Name;
    QByteArray Data;
};

// The whole container, checked before anything is written: at least one
// member, every length within the bytes left, every name 1 to 255 bytes whose
// last component is a plain file name.
std::vector<Member> ReadMembers(const QByteArray& Bytes, const QString& ContainerFile)
{
    const EContainerError Bad(QStringLiteral("Die Datei %1 ist kein gültiger Austausch-Container !").arg(ContainerFile));
    qsizetype Pos = 0;
    auto ReadLength = [&]() {
        // Pos never passes the end, so comparing with the bytes left cannot overflow, as adding a
        // length to Pos might.
        if (Bytes.size() - Pos < 4)
            throw Bad;
        const qint32 Length = qFromLittleEndian<qint32>(Bytes.constData() + Pos);
        Pos += 4;
        // Applies to names and data alike: with 10 bytes left after the field, a length of 11 is
        // refused. The mid() calls below therefore get their full count.
        if (Length < 0 || Length > Bytes.size() - Pos)
            throw Bad;
        return Length;
    };
    std::vector<Member> Members;
    while (Pos < Bytes.size()) {
        const qint32 NameLength = ReadLength();
        if (NameLength < 1 || NameLength > MaxMemberNameLength)
            throw Bad;
        Member M;
        if (!SafeBaseName(Cp1252ToUnicode(Bytes.mid(Pos, NameLength)), M.Name))
            throw Bad;
        Pos += NameLength;
        // A data length of 0 is valid and gives an empty file. A container that ends right after a
        // name fails here, as the four length bytes are missing.
        const qint32 DataLength = ReadLength();
        M.Data = Bytes.mid(Pos, DataLength);
        Pos += DataLength;
        Members.push_back(std::move(M));
    }
    if (Members.empty())
        throw Bad;
    return Members;
}

// Writes every member beside its target first and moves them into place only
// when all are written, so a failure leaves no file of this call behind.
class MemberWriter {
public:
    explicit MemberWriter(const QString& Folder) : Folder(Folder) {}
    ~MemberWriter()
    {
        // After a successful PlaceAll both lists are empty and nothing is removed. After a
        // failure, entries already moved are empty strings, which remove nothing.
        for (const QString& T : Temps)
            QFile::remove(T);
        for (const QString& P : Placed)
            QFile::remove(P);
    }

    void Write(const QByteArray& Data)
    {
        // The temporary file lies in the target folder so that the later rename stays within one
        // file system.
        QTemporaryFile T(JoinPath(Folder, QStringLiteral(".unpack-XXXXXX")));
        // The file must outlive T, so from here on the destructor of MemberWriter is responsible
        // for it.
        T.setAutoRemove(false);
        if (!T.open())
            throw EFCreateError(CreateErrorText(T.fileTemplate()));
        // Noted before the data is written, so a failed write is cleaned up too.
        Temps.push_back(T.fileName());
        if (T.write(Data) != Data.size() || !T.flush())
            throw EFCreateError(CreateErrorText(T.fileName()));
    }

    // Index follows the order of the Write calls; valid only until PlaceAll, which empties the
    // list.
    QString Written(qsizetype Index) const { return Temps[Index]; }

    void PlaceAll(const QStringList& Paths)
    {
        // Directories are looked for before the first move, so this case fails with every target
        // still untouched.
        for (const QString& P : Paths)
            if (QFileInfo(P).isDir())
                throw EFCreateError(CreateErrorText(P));
        for (qsizetype I = 0; I < Paths.size(); ++I) {
            // Has to be asked before the rename, which replaces an existing file. Only names that
            // were new go into Placed, so the clean-up does not delete a file name that was there
            // before.
            const bool Existed = QFileInfo::exists(Paths[I]);
            std::error_code Error;
            std::filesystem::rename(Temps[I].toStdString(), Paths[I].toStdString(), Error);
            if (Error)
                throw EFCreateError(CreateErrorText(Paths[I]));
            Temps[I].clear();
            if (!Existed)
                Placed.push_back(Paths[I]);
        }
        // Emptying the lists is what makes the result permanent: the destructor finds nothing left
        // to remove.
        Temps.clear();
        Placed.clear();
    }

private:
    QString Folder;
    QStringList Temps;
    QStringList Placed;
};

// Rewrites the unpacked ini's section "Attachements" before it is put in
// place: "Att" + the index in the list, skipping the container itself and
// files named like the ini.
void ListAttachments(const QString& WrittenIni, const QStringList& Paths, const QString& ContainerFile)
{
    // WrittenIni is still the temporary file, while the entries written below name the final
    // paths.
    TIniFile Ini(WrittenIni);
    TIniBatch Batch(Ini);
    Ini.EraseSection(QStringLiteral("Attachements"));
    const QString IniName = FileNameOf(Paths[0]);
    // Entry 0 is the ini, hence I - 1. Skipped files leave gaps in the numbering: ini, a,
    // container, b gives Att0 and Att2.
    for (qsizetype I = 1; I < Paths.size(); ++I)
        if (!SamePath(Paths[I], ContainerFile) && FileNameOf(Paths[I]) != IniName)
            Ini.WriteString(QStringLiteral("Attachements"), QStringLiteral("Att%1").arg(I - 1), Paths[I]);
    Batch.Commit();
}

}  // namespace

bool RotateFileRight(const QString& FileName)
{
    return RotateFile(FileName, RotateRight);
}

bool RotateFileLeft(const QString& FileName)
{
    return RotateFile(FileName, RotateLeft);
}

void AppendFileToStream(const QString& FileName, QIODevice& Stream)
{
    // An empty name adds no member, whereas a file that cannot be opened raises.
    if (FileName.isEmpty())
        return;
    AppendMember(Stream, FileName, ReadWholeFile(FileName));
}

bool PackContainer(const QString& IniFile, const QStringList& Attachments, const QString& ContainerFile)
{
    // A container without its ini would make the receiver unscramble the
    // first picture as if it were the ini.
    if (!FileExistsNoCase(IniFile)) {
        ShowMessage(QStringLiteral("Ini-Datei existiert nicht"));
        return false;
    }
    QByteArray Ini = ReadWholeFile(IniFile);
    // Only the copy in memory is rotated; the ini on disk stays as it is. UnpackContainer rotates
    // the first member back.
    RotateBytes(Ini, RotateRight);
    const QString Target = ResolvePathNoCase(ContainerFile);
    QDir().mkpath(QFileInfo(Target).absolutePath());
    // QSaveFile leaves an existing target alone until commit(), so an exception while adding
    // members keeps the old container.
    QSaveFile Out(Target);
    // Unbuffered, so a short write (disk full) raises here instead of vanishing
    // in the flush inside commit(), which Qt does not report.
    if (!Out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(CreateErrorText(ContainerFile));
    // The ini has to come first, because unpacking takes member 0 for it.
    AppendMember(Out, IniFile, Ini);
    const QString ContainerName = FileNameOf(ContainerFile), IniName = FileNameOf(IniFile);
    for (const QString& Attachment : Attachments) {
        const QString Name = FileNameOf(Attachment);
        // Names are compared without their folders, since unpacking puts all members into one
        // folder, where a second file with the ini's name would replace the ini.
        if (Name != ContainerName && Name != IniName)
            AppendFileToStream(Attachment, Out);
    }
    if (!Out.commit())
        throw EFCreateError(CreateErrorText(ContainerFile));
    return true;
}

bool UnpackContainer(const QString& ContainerFile, QStringList& Attachments, QString& IniFile,
                     const QString& TargetFolder)
{
    // Cleared first, so after an exception the caller holds no results of an earlier call.
    Attachments.clear();
    IniFile.clear();
    std::vector<Member> Members = ReadMembers(ReadWholeFile(ContainerFile), ContainerFile);
    QStringList Paths;
    for (const Member& M : Members)
        Paths << ResolvePathNoCase(JoinPath(TargetFolder, M.Name));

    // Must happen before the members are written, as ListAttachments needs the ini readable.
    RotateBytes(Members[0].Data, RotateLeft);
    MemberWriter Writer(TargetFolder);
    for (const Member& M : Members)
        Writer.Write(M.Data);
    // Done on the temporary file before anything is placed, so a failure here leaves the target
    // files unchanged.
    ListAttachments(Writer.Written(0), Paths, ContainerFile);
    Writer.PlaceAll(Paths);
    IniFile = Paths[0];
    Attachments = Paths.mid(1);
    return true;
}
