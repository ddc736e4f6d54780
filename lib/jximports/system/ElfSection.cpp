/*
 * Looks up a section by name in an ELF64 little-endian file and returns its bytes. ReadElfSection
 * opens an ElfFile, whose Open keeps the file header that later lookups decode, so Section relies
 * on Open having returned true. Section loads the name table first, then walks the section headers
 * in order until a name matches.
 */
#include "lib/jximports/system/ElfSection.h"

#include <QFile>

namespace {

// Offsets of the ELF64 file header and section header fields used here.
constexpr qint64 FileHeaderSize = 64, SectionHeaderSize = 64;
constexpr int ShOffOffset = 0x28, ShEntSizeOffset = 0x3A, ShNumOffset = 0x3C, ShStrNdxOffset = 0x3E;
constexpr int NameOffset = 0x00, OffsetOffset = 0x18, SizeOffset = 0x20;

// Starts at the highest byte, so bytes 34 12 give 0x1234 on any host. The caller ensures that At +
// Size stays within Bytes.
quint64 Little(const QByteArray& Bytes, qint64 At, int Size)
{
    quint64 Value = 0;
    for (int i = Size - 1; i >= 0; --i)
        Value = (Value << 8) | quint8(Bytes[At + i]);
    return Value;
}

// Bounds-checked reads of a file that may be anything.
class ElfFile {
public:
    explicit ElfFile(const QString& FileName) : File(FileName) {}

    bool Open()
    {
        if (!File.open(QIODevice::ReadOnly))
            return false;
        Header = Read(0, FileHeaderSize);
        // The size test comes first because the later tests index into the header.
        return Header.size() == FileHeaderSize && Header.startsWith("\x7F" "ELF")
            && Header[4] == 2 /* 64 bits */ && Header[5] == 1 /* little endian */
            && Little(Header, ShEntSizeOffset, 2) == SectionHeaderSize;
    }

    std::optional<QByteArray> Section(const QByteArray& Name)
    {
        const quint64 Count = Little(Header, ShNumOffset, 2);
        const std::optional<QByteArray> Names = SectionBytes(Little(Header, ShStrNdxOffset, 2));
        if (!Names)
            return std::nullopt;
        for (quint64 i = 0; i < Count; ++i) {
            const QByteArray Entry = SectionHeader(i);
            // An unreadable entry ends the search, even if a later section would match.
            if (Entry.isEmpty())
                return std::nullopt;
            if (NameAt(*Names, Little(Entry, NameOffset, 4)) == Name)
                return SectionBytes(i);
        }
        return std::nullopt;
    }

private:
    static QByteArray NameAt(const QByteArray& Names, quint64 At)
    {
        if (At >= quint64(Names.size()))
            return {};
        const char* Start = Names.constData() + At;
        // Capped at the table's end, so a last name without a closing zero is not read past it.
        return QByteArray(Start, qstrnlen(Start, uint(quint64(Names.size()) - At)));
    }

    QByteArray Read(quint64 At, quint64 Size)
    {
        // Subtracting avoids the wraparound of At + Size: in a 100-byte file, At 90 allows a Size
        // of at most 10.
        if (At > quint64(File.size()) || Size > quint64(File.size()) - At || !File.seek(qint64(At)))
            return {};
        return File.read(qint64(Size));
    }

    QByteArray SectionHeader(quint64 Index)
    {
        const quint64 Table = Little(Header, ShOffOffset, 8);
        const QByteArray Entry = Read(Table + Index * SectionHeaderSize, SectionHeaderSize);
        return Entry.size() == SectionHeaderSize ? Entry : QByteArray();
    }

    std::optional<QByteArray> SectionBytes(quint64 Index)
    {
        const QByteArray Entry = SectionHeader(Index);
        if (Entry.isEmpty())
            return std::nullopt;
        const quint64 Size = Little(Entry, SizeOffset, 8);
        QByteArray Bytes = Read(Little(Entry, OffsetOffset, 8), Size);
        // A section of size 0 passes and gives an empty array, distinct from nullopt.
        if (quint64(Bytes.size()) != Size)
            return std::nullopt;
        return Bytes;
    }

    QFile File;
    QByteArray Header;
};

}  // namespace

std::optional<QByteArray> ReadElfSection(const QString& FileName, const QByteArray& SectionName)
{
    ElfFile File(FileName);
    if (!File.Open())
        return std::nullopt;
    return File.Section(SectionName);
}
