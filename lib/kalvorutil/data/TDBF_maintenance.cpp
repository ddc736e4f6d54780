// Work on the table file as a whole: create, pack, sort and shuffle.
#include "lib/kalvorutil/data/TDBF.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBFImpl.h"
#include "platform/os/FileWrite.h"
#include "platform/os/TDateTime.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>

namespace {

// Builds, compacts and reorders a dBase file as a whole. CreateTable and PackTable work by path on
// a closed table and prepare the complete new content before it takes the old file's place.
// SortTable and UnsortTable need an open table and exchange records inside the file through
// _SwapRecords. Their record numbers count from 1; CompareRecords and _SwapRecords step down to
// the 0-based file index. Both end with First, because the record under the cursor may have moved.
constexpr int MaxRecordLength = 65535;

struct TDescriptor {
    char Letter;
    int Length;
    int Decimals;
};

// Integer widths fit the longest value: -32768 needs 6 characters, -2147483648 needs 11. A
// date-time gets the same 8 characters as a date, so the column has room for the day only.
TDescriptor DescriptorOf(const TFieldDef& Def)
{
    auto Impossible = [&Def] {
        return EDBFError(QStringLiteral("CreateTable: Die Größe %1 ist für das Feld %2 nicht möglich.").arg(Def.Size).arg(Def.Name));
    };
    switch (Def.DataType) {
    case ftString:
        if (Def.Size < 1 || Def.Size > MaxRecordLength - 1)
            throw Impossible();
        return {'C', Def.Size, 0};
    case ftFloat:
    case ftCurrency: {
        int Width = Def.Size > 0 ? Def.Size : 18;
        // Decimals need two more characters, for the point and a digit before it: the default
        // width of 18 allows 16 decimals, and 17 throws.
        if (Width > 20 || Def.Precision < 0 || (Def.Precision > 0 && Def.Precision > Width - 2))
            throw Impossible();
        return {'N', Width, Def.Precision};
    }
    case ftSmallint:
        return {'N', 6, 0};
    case ftInteger:
    case ftAutoInc:
        return {'N', 11, 0};
    case ftBoolean:
        return {'L', 1, 0};
    case ftDate:
    case ftDateTime:
        return {'D', 8, 0};
    default:
        throw EDBFError(QStringLiteral("CreateTable: Das Feld %1 hat einen Typ, den dBase-Dateien nicht kennen.").arg(Def.Name));
    }
}

QByteArray DescriptorBytes(const TFieldDef& Def, const TDescriptor& D, int CodePage)
{
    QByteArray Name = EncodeText(Def.Name, CodePage);
    // Counted in encoded bytes, not characters. Ten at most leaves byte 10 zero, which ends the
    // name ahead of the type letter at byte 11.
    if (Name.isEmpty() || Name.size() > 10)
        throw EDBFError(QStringLiteral("CreateTable: Der Feldname \"%1\" muss 1 bis 10 Zeichen lang sein.").arg(Def.Name));
    QByteArray Bytes(32, '\0');
    Bytes.replace(0, Name.size(), Name);
    Bytes[11] = D.Letter;
    // Texts wider than 255 carry their high byte in the decimal count.
    Bytes[16] = static_cast<char>(D.Length & 0xFF);
    // A text of 300 becomes 44 in byte 16 and 1 in byte 17; CopyKeptRecords reads it back as 44 +
    // 256 * 1.
    Bytes[17] = static_cast<char>(D.Letter == 'C' ? D.Length >> 8 : D.Decimals);
    return Bytes;
}

QByteArray TableBytes(const TFieldDefs& Defs, int CodePage)
{
    QByteArray Descriptors;
    int RecordLength = 1;
    for (const TFieldDef& Def : Defs) {
        TDescriptor D = DescriptorOf(Def);
        RecordLength += D.Length;
        Descriptors += DescriptorBytes(Def, D, CodePage);
    }
    // The sum includes one byte for the deletion flag and must fit the header's two-byte length
    // field.
    if (RecordLength > MaxRecordLength)
        throw EDBFError(QStringLiteral("CreateTable: Die Datensätze wären länger als %1 Bytes.").arg(MaxRecordLength));
    QByteArray Header(32, '\0');
    int Y = 0, M = 0, Dd = 0;
    DecodeDate(Date(), Y, M, Dd);
    Header[0] = 3;
    Header[1] = static_cast<char>(Y - 1900);
    Header[2] = static_cast<char>(M);
    Header[3] = static_cast<char>(Dd);
    // Three fields give 32 + 96 + 1 = 129, the 1 being the closing carriage return. Bytes 4 to 7,
    // the record count, stay zero for the empty table.
    SetHeaderUInt(Header, 8, 2, static_cast<quint32>(32 + Descriptors.size() + 1));
    SetHeaderUInt(Header, 10, 2, static_cast<quint32>(RecordLength));
    Header[29] = static_cast<char>(DriverOfCodePage(CodePage));
    return Header + Descriptors + '\r';
}

void WriteAll(QFile& File, const QByteArray& Bytes)
{
    if (File.write(Bytes) != Bytes.size())
        throw EDBFError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(File.fileName()));
}

QByteArray ReadExactly(QFile& File, qint64 Size)
{
    QByteArray Bytes = File.read(Size);
    if (Bytes.size() != Size)
        throw EDBFError(QStringLiteral("Die Datei %1 ist beschädigt: sie endet vor dem ersten Datensatz.").arg(File.fileName()));
    return Bytes;
}

// Copies the records not marked deleted, in their order; returns how many.
void CopyKeptRecords(QFile& From, QFile& To)
{
    QByteArray Header = ReadExactly(From, 32);
    // The division drops the closing byte: a header length of 129 gives 97 / 32 = 3 fields.
    int Count = std::max(0, (static_cast<int>(HeaderUInt(Header, 8, 2)) - 32) / 32);
    QByteArray Descriptors = ReadExactly(From, qint64(Count) * 32 + 1);
    int RecordLength = 1;
    for (int i = 0; i < Count; ++i) {
        int Length = static_cast<unsigned char>(Descriptors[i * 32 + 16]);
        int High = static_cast<unsigned char>(Descriptors[i * 32 + 17]);
        RecordLength += Descriptors[i * 32 + 11] == 'C' ? Length + 256 * High : Length;
    }
    WriteAll(To, Header + Descriptors);
    quint32 Records = HeaderUInt(Header, 4, 4), Kept = 0;
    for (quint32 i = 0; i < Records; ++i) {
        QByteArray Record = From.read(RecordLength);
        if (Record.size() != RecordLength)
            break;  // a file cut short keeps its complete records
        if (Record[0] != '*') {
            WriteAll(To, Record);
            ++Kept;
        }
    }
    if (From.read(2) == QByteArray(1, '\x1A'))
        WriteAll(To, QByteArray(1, '\x1A'));  // the end mark other dBase programs write
    // Kept is known only now, so the first 32 bytes are written a second time over those at the
    // start. The record length stored is the sum of the field widths that also paced the copying.
    SetHeaderUInt(Header, 4, 4, Kept);
    SetHeaderUInt(Header, 10, 2, static_cast<quint32>(RecordLength));
    if (!To.seek(0))
        throw EDBFError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(To.fileName()));
    WriteAll(To, Header);
}

int Compare(const QVariant& A, const QVariant& B, TFieldType Type)
{
    // Nulls sort ahead of values and equal one another.
    if (A.isNull() || B.isNull())
        return A.isNull() == B.isNull() ? 0 : (A.isNull() ? -1 : 1);
    if (Type == ftFloat || Type == ftDate) {
        double X = A.toDouble(), Y = B.toDouble();
        return X < Y ? -1 : (X > Y ? 1 : 0);
    }
    int Order = A.typeId() == QMetaType::Bool ? int(A.toBool()) - int(B.toBool()) : QString::compare(A.toString(), B.toString());
    return Order < 0 ? -1 : (Order > 0 ? 1 : 0);
}

}  // namespace

void TDBF::CreateTable()
{
    CheckClosed();
    if (Table.isEmpty())
        throw EDBFError(QStringLiteral("Table name not specified."));
    QString Path = ResolvedName();
    if (QFileInfo::exists(Path) &&
        MessageDlg(QStringLiteral("File %1 already exists. OK to override?").arg(Table), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    if (FieldDefs.Count() == 0)
        throw EDBFError(QStringLiteral("CreateTable: Für %1 sind keine Felder festgelegt.").arg(Table));
    // TableBytes runs before the write, so definitions it rejects leave an existing file
    // untouched.
    WriteFileAtomically(Path, TableBytes(FieldDefs, CodePage));
}

void TDBF::PackTable()
{
    CheckClosed();
    if (Table.isEmpty())
        throw EDBFError(QStringLiteral("Table name not specified."));
    QString Path = ResolvedName();
    if (!QFileInfo(Path).isFile())
        throw EDBFError(QStringLiteral("Table %1 does not exist.").arg(Table));
    TFileLock Lock(Path, TFileLock::Exclusive);
    if (!Lock.Locked())
        throw EDBFError(QStringLiteral("Die Datei %1 wird von einem anderen Programm benutzt.").arg(Path));
    QString OldName = Path + QStringLiteral(",old"), NewName = Path + QStringLiteral(",new");
    auto RemoveCopies = [&] {
        QFile::remove(OldName);
        QFile::remove(NewName);
    };
    try {
        // QFile::copy refuses to overwrite, so copies left by an interrupted run must go first.
        RemoveCopies();
        if (!QFile::copy(Path, OldName))
            throw EDBFError(QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(OldName));
        QFile From(OldName), To(NewName);
        if (!From.open(QIODevice::ReadOnly))
            throw EDBFError(QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(OldName));
        if (!To.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EDBFError(QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(NewName));
        CopyKeptRecords(From, To);
        // close returns no result, so a failed write of buffered records has to be caught here,
        // before the rename replaces the table.
        if (!To.flush())
            throw EDBFError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(NewName));
        To.close();
        // One rename: the table is either the old file or the packed one.
        std::error_code Error;
        std::filesystem::rename(QFile::encodeName(NewName).toStdString(), QFile::encodeName(Path).toStdString(), Error);
        if (Error)
            throw EDBFError(QStringLiteral("Die Datei %1 kann nicht ersetzt werden.").arg(Path));
    } catch (...) {
        RemoveCopies();
        throw;
    }
    RemoveCopies();
}

int TDBF::_CompareRecords(const QStringList& FieldNames, int A, int B)
{
    return CompareRecords(KeyFields(FieldNames), A, B);
}

std::vector<const TField*> TDBF::KeyFields(const QStringList& FieldNames) const
{
    std::vector<const TField*> Keys;
    for (const QString& Name : FieldNames)
        Keys.push_back(&FieldByName(Name));
    return Keys;
}

// Reads both records from the file on each call, since a sort moves them in between. The first
// differing key decides; without keys all records are equal.
int TDBF::CompareRecords(const std::vector<const TField*>& Keys, int A, int B)
{
    QByteArray RecordA, RecordB;
    _ReadRecord(RecordA, A - 1);
    _ReadRecord(RecordB, B - 1);
    for (const TField* F : Keys) {
        int Order = Compare(Decode(RecordA, F->FieldNo()), Decode(RecordB, F->FieldNo()), F->DataType());
        if (Order != 0)
            return Order;
    }
    return 0;
}

// Both records are read before either is written, or one would be lost. Equal numbers and numbers
// below 1 do nothing, which SortRange and UnsortTable rely on; the upper limit is the caller's to
// keep.
void TDBF::_SwapRecords(int A, int B)
{
    if (A < 1 || B < 1 || A == B)
        return;
    QByteArray RecordA, RecordB;
    _ReadRecord(RecordA, A - 1);
    _ReadRecord(RecordB, B - 1);
    _WriteRecord(RecordA, B - 1);
    _WriteRecord(RecordB, A - 1);
}

void TDBF::SortTable(const QStringList& FieldNames)
{
    CheckActive();
    if (ReadOnly)
        throw EDBFError(QStringLiteral("Dataset must be opened for read/write to perform sort."));
    CheckBrowseMode();
    std::vector<const TField*> Keys = KeyFields(FieldNames);
    if (d->RecordCount >= 2)
        SortRange(Keys, 1, d->RecordCount);
    First();
}

// Quicksort in the file: the median of three as pivot, the records equal to
// it gathered beside it and left out of both halves; the smaller half by
// recursion, so the depth stays logarithmic.
void TDBF::SortRange(const std::vector<const TField*>& Keys, int L, int N)
{
    auto Greater = [&](int X, int Y) { return CompareRecords(Keys, X, Y) > 0; };
    for (;;) {
        if (N <= 2) {
            if (N == 2 && Greater(L, L + 1))
                _SwapRecords(L, L + 1);
            return;
        }
        int H = L + N - 1, M = L + N / 2;
        // These swaps bring the median to L, with M not above it and H not below it. Keys 5, 9, 7
        // at L, M, H become 5, 7, 9 and then 7, 5, 9; for three records one more swap finishes the
        // order.
        if (Greater(M, H))
            _SwapRecords(M, H);
        if (Greater(M, L))
            _SwapRecords(M, L);
        else if (Greater(L, H))
            _SwapRecords(L, H);
        if (N == 3) {
            _SwapRecords(L, M);
            return;
        }
        int I = L + 1, J = H, E = L + 1;
        do {
            for (int Order; (Order = CompareRecords(Keys, I, L)) <= 0;) {
                if (Order == 0)
                    _SwapRecords(I, E++);
                if (J <= I)
                    break;
                ++I;
            }
            while (J > I) {
                int Order = CompareRecords(Keys, L, J);
                if (Order < 0) {
                    --J;
                    continue;
                }
                _SwapRecords(I, J);
                if (Order > 0) {
                    ++I;
                    --J;
                }
                break;
            }
        } while (J > I);
        if (CompareRecords(Keys, I, L) <= 0)
            ++I;
        // Moves the equal block behind the lower records by swapping from both ends. With L = 1, E
        // = 3 and I = 8, records 1 and 7, then 2 and 6 change places: 1 to 5 are now the lower
        // ones, 6 and 7 the equal ones.
        for (int S = L, T = I - 1; S < E && T >= E; ++S, --T)
            _SwapRecords(S, T);
        // Smaller counts the records below the pivot and Larger those above it, whichever is more.
        // With N = 10 in the example above they are 5 and 3, so 8 to 10 recurse and the loop goes
        // on with 1 to 5.
        int Smaller = I - E, Larger = L + N - I;
        if (Smaller < Larger) {
            SortRange(Keys, L, Smaller);
            L = I;
            N = Larger;
        } else {
            SortRange(Keys, I, Larger);
            N = Smaller;
        }
    }
}

void TDBF::UnsortTable()
{
    CheckActive();
    First();
    QRandomGenerator Random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    // Either number may be 0, which _SwapRecords ignores, so an empty table passes through
    // unchanged. The clock as seed makes the order differ between runs.
    for (int i = 0; i <= d->RecordCount; ++i)
        _SwapRecords(i, static_cast<int>(Random.bounded(d->RecordCount + 1)));
    First();
}
