#include "platform/engine/paradox/ParadoxImport.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/engine/locks/TableLock.h"
#include "platform/engine/sqlite/SqlStore.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

// pxlib's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
// Exported by pxlib, though its header leaves it out: deciphers one data
// block of a password-protected table (Block counts from 1).
void px_decrypt_db_block(unsigned char* Source, unsigned char* Target, unsigned long Key, unsigned long Size,
                         unsigned long Block);
}

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Paradox day 1 is 1 January of the year 1; pxlib counts serial day numbers.
constexpr long SerialDayOfDayZero = 1721425;

[[noreturn]] void Damaged(const QString& FileName, const QString& Why)
{
    DatabaseError(QStringLiteral("Die Paradox-Tabelle %1 kann nicht gelesen werden: %2")
                      .arg(QFileInfo(FileName).fileName(), Why),
                  TDbErrorKind::DamagedFile);
}

uint32_t Le32(const unsigned char* P)
{
    return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
}

uint16_t Le16(const unsigned char* P)
{
    return uint16_t(P[0] | P[1] << 8);
}

void Boot()
{
    static std::once_flag Once;
    std::call_once(Once, [] { PX_boot(); });
}

struct Document {
    pxdoc_t* Doc = nullptr;
    std::string LastError;

    static void OnError(pxdoc_t*, int, const char* Msg, void* Data)
    {
        if (Data && Msg)
            static_cast<Document*>(Data)->LastError = Msg;
    }

    Document()
    {
        Boot();
        Doc = PX_new3(&Document::OnError, nullptr, nullptr, nullptr, this);
    }
    ~Document()
    {
        if (Doc) {
            PX_close(Doc);
            PX_delete(Doc);
        }
    }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    QString Error() const { return QString::fromLocal8Bit(LastError.c_str()).trimmed(); }
};

class TextDecoder {
public:
    explicit TextDecoder(int CodePage)
    {
        const std::string From = "CP" + std::to_string(CodePage);
        Handle = iconv_open("UTF-8", From.c_str());
        if (Handle == reinterpret_cast<iconv_t>(-1))
            Handle = iconv_open("UTF-8", "CP1252");
    }
    ~TextDecoder()
    {
        if (Handle != reinterpret_cast<iconv_t>(-1))
            iconv_close(Handle);
    }
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    QString Decode(const char* Data, size_t Length)
    {
        if (Handle == reinterpret_cast<iconv_t>(-1))
            return QString::fromLatin1(Data, static_cast<qsizetype>(Length));
        iconv(Handle, nullptr, nullptr, nullptr, nullptr);
        std::string Out(Length * 4 + 4, '\0');
        char* In = const_cast<char*>(Data);
        size_t InLeft = Length;
        char* OutPtr = Out.data();
        size_t OutLeft = Out.size();
        while (InLeft > 0) {
            if (iconv(Handle, &In, &InLeft, &OutPtr, &OutLeft) == static_cast<size_t>(-1)) {
                // A byte the code page does not define is kept as the
                // replacement character rather than ending the text.
                if (OutLeft < 3)
                    break;
                std::memcpy(OutPtr, "\xEF\xBF\xBD", 3);
                OutPtr += 3;
                OutLeft -= 3;
                ++In;
                --InLeft;
            }
        }
        return QString::fromUtf8(Out.data(), static_cast<qsizetype>(OutPtr - Out.data()));
    }

private:
    iconv_t Handle;
};

bool IsBlobType(int Type)
{
    return Type == pxfMemoBLOb || Type == pxfBLOb || Type == pxfFmtMemoBLOb || Type == pxfOLE ||
           Type == pxfGraphic;
}

bool IsTextBlob(int Type)
{
    return Type == pxfMemoBLOb || Type == pxfFmtMemoBLOb;
}

// The engine's type of a Paradox field; false for a type it does not know.
bool EngineType(int Type, int Length, TFieldType& DataType, int& Size)
{
    Size = 0;
    switch (Type) {
    case pxfAlpha: DataType = ftString; Size = Length; return true;
    case pxfDate: DataType = ftDate; return true;
    case pxfShort: DataType = ftSmallint; return true;
    case pxfLong: DataType = ftInteger; return true;
    case pxfAutoInc: DataType = ftAutoInc; return true;
    case pxfCurrency: DataType = ftCurrency; return true;
    case pxfNumber: DataType = ftFloat; return true;
    case pxfBCD: DataType = ftFloat; return true;
    case pxfLogical: DataType = ftBoolean; return true;
    case pxfTime: DataType = ftTime; return true;
    case pxfTimestamp: DataType = ftDateTime; return true;
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb: DataType = ftMemo; Size = Length - 10; return Length > 10;
    case pxfBLOb: DataType = ftBlob; return Length >= 10;
    case pxfGraphic: DataType = ftGraphic; return Length >= 10;
    case pxfOLE: DataType = ftParadoxOle; return Length >= 10;
    case pxfBytes: DataType = ftBlob; return true;
    default: return false;
    }
}

int LevelOf(int FileVersion)
{
    if (FileVersion >= 70)
        return 7;
    if (FileVersion >= 50)
        return 5;
    if (FileVersion >= 40)
        return 4;
    return 3;
}

// The blob file of a table: blocks of 4 KB; a blob lies either alone in a
// run of blocks (index 255) or in a block shared by up to 64 small blobs.
class BlobFile {
public:
    BlobFile(const QString& TableFile, const QString& MbName, bool Encrypted)
        : Table(TableFile), File(MbName), Encrypted(Encrypted) {}

    bool Present() const { return !File.fileName().isEmpty() && QFileInfo::exists(File.fileName()); }

    QByteArray Read(const unsigned char* Pointer, int Length)
    {
        const int Leader = Length - 10;
        const uint32_t Offset = Le32(Pointer + Leader);
        const int32_t Size = static_cast<int32_t>(Le32(Pointer + Leader + 4));
        if (Size <= 0)
            return QByteArray();
        if (Offset == 0) {
            if (Size > Leader)
                Damaged(Table, QStringLiteral("ein Blob-Verweis ist ungültig"));
            return QByteArray(reinterpret_cast<const char*>(Pointer), Size);
        }
        // pxlib reads the records of a password-protected table, but its blob
        // file is enciphered block by block in a way not read here.
        if (Encrypted)
            Damaged(Table, QStringLiteral("die Blob-Datei der geschützten Tabelle kann nicht gelesen werden"));
        Open();
        const uint32_t Index = Offset & 0xFF;
        const qint64 Block = Offset & 0xFFFFFF00u;
        unsigned char Head[12];
        if (!ReadAt(Block, Head, sizeof Head))
            Damaged(Table, QStringLiteral("die Blob-Datei ist zu kurz"));
        qint64 Start = 0;
        if (Index == 0xFF) {
            if (Head[0] != 2 || static_cast<int32_t>(Le32(Head + 3)) != Size)
                Damaged(Table, QStringLiteral("ein Blob-Block ist beschädigt"));
            Start = Block + 9;
        } else {
            unsigned char Entry[5];
            if (Head[0] != 3 || Index >= 64 || !ReadAt(Block + 12 + Index * 5, Entry, sizeof Entry))
                Damaged(Table, QStringLiteral("ein Blob-Block ist beschädigt"));
            if (Entry[0] == 0 || Size > Entry[1] * 16)
                Damaged(Table, QStringLiteral("ein Blob-Eintrag ist beschädigt"));
            Start = Block + Entry[0] * 16;
        }
        QByteArray Data(Size, Qt::Uninitialized);
        if (!ReadAt(Start, Data.data(), Size))
            Damaged(Table, QStringLiteral("die Blob-Datei ist zu kurz"));
        return Data;
    }

private:
    void Open()
    {
        if (File.isOpen())
            return;
        if (!Present() || !File.open(QIODevice::ReadOnly))
            Damaged(Table, QStringLiteral("die Blob-Datei (.MB) fehlt"));
    }

    bool ReadAt(qint64 Position, void* Buffer, qint64 Size)
    {
        if (Position < 0 || Position + Size > File.size() || !File.seek(Position))
            return false;
        return File.read(static_cast<char*>(Buffer), Size) == Size;
    }

    QString Table;
    QFile File;
    bool Encrypted = false;
};

QString FindCompanion(const QString& FileName, const QString& Extension)
{
    const QFileInfo Info(FileName);
    const QDir Dir = Info.absoluteDir();
    const QString Wanted = Info.completeBaseName() + QLatin1Char('.') + Extension;
    for (const QString& Name : Dir.entryList(QDir::Files))
        if (Name.compare(Wanted, Qt::CaseInsensitive) == 0)
            return Dir.filePath(Name);
    return QString();
}

QVariant DateValue(long Days)
{
    int Y = 0, M = 0, D = 0;
    PX_SdnToGregorian(Days + SerialDayOfDayZero, &Y, &M, &D);
    return QDateTime(QDate(Y, M, D), QTime(0, 0));
}

// Data blocks form a chain through the 6-byte header each starts with: the
// next block's number, the previous one's, and the offset of the block's last
// record (negative in an empty block). pxlib follows that chain for every
// record it reads and never notices a loop, so a damaged header or block
// would keep it reading for ever; the chain is walked here first, each block
// at most once, and has to hold exactly the records the header counts.
struct BlockChain {
    QFile& File;
    qint64 RecordSize, HeaderSize, BlockSize, Records, FileBlocks;
    uint32_t FirstBlock;

    // Key 0: blocks in the clear; otherwise enciphered whole, heads included.
    QString Fault(uint32_t Key)
    {
        const qint64 PerBlock = (BlockSize - 6) / RecordSize;
        std::vector<unsigned char> Raw(static_cast<size_t>(BlockSize)), Plain(static_cast<size_t>(BlockSize));
        std::vector<bool> Seen(static_cast<size_t>(FileBlocks) + 1, false);
        qint64 Found = 0;
        for (uint32_t Block = FirstBlock; Block != 0;) {
            if (Block > FileBlocks)
                return QStringLiteral("der Datenblock %1 liegt außerhalb der Datei").arg(Block);
            if (Seen[Block])
                return QStringLiteral("die Kette der Datenblöcke kehrt zu Block %1 zurück").arg(Block);
            Seen[Block] = true;
            const qint64 Wanted = Key ? BlockSize : 6;
            if (!File.seek(HeaderSize + (Block - 1) * BlockSize) ||
                File.read(reinterpret_cast<char*>(Raw.data()), Wanted) != Wanted)
                return QStringLiteral("der Datenblock %1 kann nicht gelesen werden").arg(Block);
            const unsigned char* Head = Raw.data();
            if (Key) {
                // pxlib hands the key on sign-extended.
                const auto Extended = static_cast<unsigned long>(static_cast<long>(static_cast<int32_t>(Key)));
                px_decrypt_db_block(Raw.data(), Plain.data(), Extended, static_cast<unsigned long>(BlockSize), Block);
                Head = Plain.data();
            }
            const auto LastOffset = static_cast<int16_t>(Le16(Head + 4));
            if (LastOffset >= 0) {
                if (LastOffset % RecordSize != 0 || LastOffset / RecordSize >= PerBlock)
                    return QStringLiteral("der Datenblock %1 ist beschädigt").arg(Block);
                Found += LastOffset / RecordSize + 1;
            }
            Block = Le16(Head);
        }
        if (Found != Records)
            return QStringLiteral("der Kopf nennt %1 Datensätze, die Datenblöcke enthalten %2").arg(Records).arg(Found);
        return QString();
    }
};

QString BlockChainFault(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return QStringLiteral("die Datei kann nicht geöffnet werden");
    const QByteArray Bytes = File.read(0x78);
    if (Bytes.size() < 0x78)
        return QStringLiteral("der Kopf ist unvollständig");
    const auto* P = reinterpret_cast<const unsigned char*>(Bytes.constData());
    BlockChain Chain{File, Le16(P), Le16(P + 2), qint64(P[5]) * 0x400, Le32(P + 6), Le16(P + 0x0C), Le16(P + 0x0E)};
    if (Chain.HeaderSize + Chain.FileBlocks * Chain.BlockSize > File.size())
        return QStringLiteral("die Datei ist unvollständig");
    if (Chain.Records > Chain.FileBlocks * ((Chain.BlockSize - 6) / Chain.RecordSize))
        return QStringLiteral("der Kopf nennt mehr Datensätze, als die Datei fassen kann");
    // A table has at most 255 fields, each described by two bytes after the
    // fixed header; pxlib reads whatever count the header names.
    const int Fields = Le16(P + 0x21);
    if (Fields < 1 || Fields > 255 || 0x58 + 2 * Fields > Chain.HeaderSize)
        return QStringLiteral("der Kopf nennt %1 Felder").arg(Fields);
    // The cipher key: the first key field, or the second one of a header of
    // level 4 and later when the first holds the mark for it. pxlib also
    // deciphers with a second key that is set without that mark, so every
    // key it may use has to give the same sound chain.
    const uint32_t First = Le32(P + 0x25);
    const bool HasSecondPart = P[0x39] >= 5;
    // Headers older than level 4 end before the second key field, so the
    // mark points at nothing; pxlib then deciphers with a key it never read
    // from the file, and follows whatever chain that gives without end.
    if (First == 0xFF00FF00u && !HasSecondPart)
        return QStringLiteral("die Dateiversion %1 passt nicht zum Kopf").arg(P[0x39]);
    const uint32_t Second = HasSecondPart ? Le32(P + 0x5C) : 0;
    std::vector<uint32_t> Keys{First == 0xFF00FF00u ? Second : First};
    if (Second != 0 && Second != Keys.front())
        Keys.push_back(Second);
    for (const uint32_t Key : Keys) {
        const QString Fault = Chain.Fault(Key);
        if (!Fault.isEmpty())
            return Fault;
    }
    return QString();
}

// A time stamp counts milliseconds from the start of 1 January of the year 1;
// a damaged one may hold any double, even one no integer can take.
bool TimestampInRange(double Ms)
{
    static const double End =
        double(QDate(9999, 12, 31).toJulianDay() - SerialDayOfDayZero + 1) * 86400000.0;
    return Ms >= 86400000.0 && Ms < End;
}

// Numbers, dates and times of a field never filled hold zero bytes only.
bool AllZero(const unsigned char* Data, int Length)
{
    return std::all_of(Data, Data + Length, [](unsigned char B) { return B == 0; });
}

QVariant Field(pxdoc_t* Px, const pxfield_t& F, unsigned char* Data, TextDecoder& Text, BlobFile& Blobs,
               const QString& FileName)
{
    char* Raw = reinterpret_cast<char*>(Data);
    const int Length = F.px_flen;
    if (F.px_ftype != pxfAlpha && F.px_ftype != pxfBytes && !IsBlobType(F.px_ftype) && AllZero(Data, Length))
        return QVariant();
    switch (F.px_ftype) {
    case pxfAlpha: {
        const size_t N = strnlen(Raw, static_cast<size_t>(Length));
        if (N == 0)
            return QVariant();
        return Text.Decode(Raw, N);
    }
    case pxfDate: {
        long V = 0;
        if (PX_get_data_long(Px, Raw, 4, &V) <= 0)
            return QVariant();
        return DateValue(V);
    }
    case pxfShort: {
        short V = 0;
        if (PX_get_data_short(Px, Raw, 2, &V) <= 0)
            return QVariant();
        return QVariant(qint64(V));
    }
    case pxfLong:
    case pxfAutoInc: {
        long V = 0;
        if (PX_get_data_long(Px, Raw, 4, &V) <= 0)
            return QVariant();
        return QVariant(qint64(V));
    }
    case pxfTime: {
        long V = 0;
        if (PX_get_data_long(Px, Raw, 4, &V) <= 0)
            return QVariant();
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0).addMSecs(static_cast<int>(V % 86400000)));
    }
    case pxfCurrency:
    case pxfNumber: {
        double V = 0;
        if (PX_get_data_double(Px, Raw, 8, &V) <= 0)
            return QVariant();
        return QVariant(V);
    }
    case pxfTimestamp: {
        double V = 0;
        if (PX_get_data_double(Px, Raw, 8, &V) <= 0)
            return QVariant();
        if (!TimestampInRange(V))
            Damaged(FileName, QStringLiteral("ein Zeitstempel ist ungültig"));
        const qint64 Ms = static_cast<qint64>(V);
        const long Days = static_cast<long>(Ms / 86400000);
        return QDateTime(DateValue(Days).toDateTime().date(), QTime(0, 0).addMSecs(static_cast<int>(Ms % 86400000)));
    }
    case pxfLogical: {
        char V = 0;
        if (PX_get_data_byte(Px, Raw, 1, &V) <= 0)
            return QVariant();
        return QVariant(V != 0);
    }
    case pxfBCD: {
        char* V = nullptr;
        if (PX_get_data_bcd(Px, Data, F.px_fdc, &V) <= 0 || !V)
            return QVariant();
        const double D = QString::fromLatin1(V).toDouble();
        Px->free(Px, V);
        return QVariant(D);
    }
    case pxfBytes: {
        int N = Length;
        while (N > 0 && Raw[N - 1] == 0)
            --N;
        if (N == 0)
            return QVariant();
        return QByteArray(Raw, N);
    }
    default:
        break;
    }
    if (IsBlobType(F.px_ftype)) {
        const QByteArray Bytes = Blobs.Read(Data, Length);
        if (Bytes.isEmpty())
            return QVariant();
        if (IsTextBlob(F.px_ftype)) {
            int N = static_cast<int>(strnlen(Bytes.constData(), static_cast<size_t>(Bytes.size())));
            return N == 0 ? QVariant() : QVariant(Text.Decode(Bytes.constData(), static_cast<size_t>(N)));
        }
        return Bytes;
    }
    Damaged(FileName, QStringLiteral("unbekannter Feldtyp %1").arg(int(F.px_ftype)));
}

}  // namespace

namespace Paradox {

bool IsParadoxTable(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Head = File.read(0x78);
    if (Head.size() < 0x78)
        return false;
    const auto* P = reinterpret_cast<const unsigned char*>(Head.constData());
    const int RecordSize = Le16(P);
    const int HeaderSize = Le16(P + 2);
    const int FileType = P[4];
    const int MaxTableSize = P[5];
    const int Version = P[0x39];
    return RecordSize > 0 && HeaderSize > 0 && HeaderSize % 0x800 == 0 && (FileType == 0 || FileType == 2) &&
           MaxTableSize >= 1 && MaxTableSize <= 32 && Version >= 3 && Version <= 12;
}

QStringList CompanionFiles(const QString& FileName)
{
    static const QRegularExpression Pattern(
        QStringLiteral("^(PX|MB|VAL|TV|[XY][0-9A-F][0-9A-F])$"), QRegularExpression::CaseInsensitiveOption);
    const QFileInfo Info(FileName);
    QStringList Found;
    const QDir Dir = Info.absoluteDir();
    for (const QString& Name : Dir.entryList(QDir::Files, QDir::Name)) {
        const QFileInfo Other(Name);
        if (Other.completeBaseName().compare(Info.completeBaseName(), Qt::CaseInsensitive) == 0 &&
            Pattern.match(Other.suffix()).hasMatch())
            Found << Dir.filePath(Name);
    }
    return Found;
}

TParadoxLayout ReadTable(const QString& FileName, const std::function<void(const std::vector<QVariant>&)>& Row)
{
    if (!IsParadoxTable(FileName))
        Damaged(FileName, QStringLiteral("keine Paradox-Tabelle"));
    const QString ChainFault = BlockChainFault(FileName);
    if (!ChainFault.isEmpty())
        Damaged(FileName, ChainFault);
    Document Px;
    if (!Px.Doc)
        Damaged(FileName, QStringLiteral("kein Speicher"));
    if (PX_open_file(Px.Doc, QFile::encodeName(FileName).constData()) < 0)
        Damaged(FileName, Px.Error());
    pxhead_t* Head = Px.Doc->px_head;
    TParadoxLayout Layout;
    Layout.Level = LevelOf(Head->px_fileversion);
    Layout.CodePage = Head->px_doscodepage > 0 ? Head->px_doscodepage : 1252;
    Layout.Encrypted = Head->px_encryption != 0;
    Layout.RecordCount = PX_get_num_records(Px.Doc);
    Layout.AutoIncCounter = std::max(0, Head->px_autoinc);
    const int Count = PX_get_num_fields(Px.Doc);
    pxfield_t* Fields = PX_get_fields(Px.Doc);
    if (Count <= 0 || !Fields)
        Damaged(FileName, QStringLiteral("keine Felddefinitionen"));
    int RecordSize = 0;
    bool HasBlobs = false;
    for (int i = 0; i < Count; ++i) {
        TFieldType Type = ftUnknown;
        int Size = 0;
        if (!EngineType(Fields[i].px_ftype, Fields[i].px_flen, Type, Size))
            Damaged(FileName, QStringLiteral("unbekannter Feldtyp %1").arg(int(Fields[i].px_ftype)));
        Layout.Fields.Add(QString::fromLatin1(Fields[i].px_fname), Type, Size);
        RecordSize += Fields[i].px_flen;
        HasBlobs = HasBlobs || IsBlobType(Fields[i].px_ftype);
    }
    if (RecordSize != PX_get_recordsize(Px.Doc))
        Damaged(FileName, QStringLiteral("die Satzlänge stimmt nicht"));
    // The size of a cut file was checked with the block chain; pxlib would
    // read its missing blocks as empty records.
    if (Layout.RecordCount > Head->px_theonumrecords)
        Damaged(FileName, QStringLiteral("die Datei ist unvollständig"));
    const int Keys = Head->px_primarykeyfields;
    if (Keys > 0 && Keys <= Count) {
        QStringList Names;
        for (int i = 0; i < Keys; ++i)
            Names << Layout.Fields[i].Name;
        Layout.Indexes.Add(QString(), Names.join(QLatin1Char(';')), ixPrimary | ixUnique);
    }
    if (!Row)
        return Layout;
    TextDecoder Text(Layout.CodePage);
    // pxlib's own blob reading is not used: the blob file is read here with
    // its bounds checked against the file.
    BlobFile Blobs(FileName, HasBlobs ? FindCompanion(FileName, QStringLiteral("MB")) : QString(), Layout.Encrypted);
    std::vector<unsigned char> Buffer(static_cast<size_t>(RecordSize) + 16);
    std::vector<QVariant> Values(static_cast<size_t>(Count));
    for (int r = 0; r < Layout.RecordCount; ++r) {
        if (!PX_get_record(Px.Doc, r, reinterpret_cast<char*>(Buffer.data())))
            Damaged(FileName, QStringLiteral("Datensatz %1 kann nicht gelesen werden").arg(r + 1));
        unsigned char* P = Buffer.data();
        for (int i = 0; i < Count; ++i) {
            Values[static_cast<size_t>(i)] = Field(Px.Doc, Fields[i], P, Text, Blobs, FileName);
            P += Fields[i].px_flen;
        }
        Row(Values);
    }
    return Layout;
}

}  // namespace Paradox

namespace {

// Fills a new engine table Scratch with the layout and rows of the Paradox
// file; on failure no scratch table is left.
TParadoxLayout BuildScratch(TDatabase& Database, const QString& FileName, const QString& Scratch)
{
    TParadoxLayout Layout = Paradox::ReadTable(FileName, nullptr);
    if (Database.TableExists(Scratch))
        Database.DeleteTable(Scratch);
    Database.CreateTable(Scratch, Layout.Fields, Layout.Indexes);
    try {
        bool AutoInc = false;
        for (const TFieldDef& F : Layout.Fields)
            AutoInc = AutoInc || F.DataType == ftAutoInc;
        // The counter first: a row without a value then gets one above every
        // value the old table handed out, before the rows that carry theirs.
        if (AutoInc && Layout.AutoIncCounter > 0)
            if (auto* Folder = dynamic_cast<EngineSql::SqlFolder*>(&Database.Store()))
                Folder->RaiseAutoIncCounter(Scratch, Layout.AutoIncCounter);
        TTable Target(&Database.Session());
        Target.SetDatabaseName(Database.DatabaseName());
        Target.SetTableName(Scratch);
        Target.Open();
        // The old table's counter values are taken over as they are; only
        // a user may not change them.
        for (int i = 0; i < Target.FieldCount(); ++i)
            if (Target.Fields(i).DataType() == ftAutoInc)
                Target.Fields(i).SetReadOnly(false);
        Database.StartTransaction();
        try {
            Paradox::ReadTable(FileName, [&](const std::vector<QVariant>& Values) {
                Target.Append();
                for (int i = 0; i < Target.FieldCount() && i < static_cast<int>(Values.size()); ++i)
                    if (!Values[static_cast<size_t>(i)].isNull())
                        Target.Fields(i).SetValue(Values[static_cast<size_t>(i)]);
                Target.Post();
            });
            Database.Commit();
        } catch (...) {
            if (Target.State() == dsInsert || Target.State() == dsEdit)
                Target.Cancel();
            Database.Rollback();
            throw;
        }
        Target.Close();
        Database.SetTableLevel(Scratch, Layout.Level);
    } catch (...) {
        try {
            if (Database.TableExists(Scratch))
                Database.DeleteTable(Scratch);
        } catch (...) {
        }
        throw;
    }
    return Layout;
}

const QString ScratchPrefix = QStringLiteral("PdxImport_");

QString ScratchName(const QString& TableName)
{
    return ScratchPrefix + TableName;
}

// Every engine step on a scratch table leaves its lock file behind; once the
// scratch is renamed or dropped nobody locks that name again. Swept when a
// take-over ends either way, with any an earlier run left.
class ScratchLockSweep {
public:
    explicit ScratchLockSweep(TDatabase& Database) : Db(Database) {}
    ~ScratchLockSweep()
    {
        try {
            const QDir Dir(Db.Directory());
            for (const QString& Name : Dir.entryList({ScratchPrefix + QStringLiteral("*.lck")}, QDir::Files)) {
                const QString Table = Dir.filePath(Name.chopped(4));
                if (!QFileInfo::exists(Table))
                    EngineLocks::TableLock::RemoveUnused(Table);
            }
        } catch (...) {
        }
    }
    ScratchLockSweep(const ScratchLockSweep&) = delete;
    ScratchLockSweep& operator=(const ScratchLockSweep&) = delete;

private:
    TDatabase& Db;
};

}  // namespace

TParadoxLayout ImportParadoxTable(TDatabase& Database, const QString& FileName, const QString& TableName)
{
    if (!Database.Connected())
        Database.Open();
    const QString Scratch = ScratchName(TableName);
    const ScratchLockSweep Sweep(Database);
    TParadoxLayout Layout = BuildScratch(Database, FileName, Scratch);
    try {
        if (Database.TableExists(TableName))
            Database.SwapTable(Scratch, TableName);
        else
            Database.RenameTable(Scratch, TableName);
    } catch (...) {
        try {
            Database.DeleteTable(Scratch);
        } catch (...) {
        }
        throw;
    }
    return Layout;
}

QStringList FindParadoxTables(TDatabase& Database)
{
    const QDir Dir(Database.Directory());
    QStringList Found;
    for (const QString& Name : Dir.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (Paradox::IsParadoxTable(Dir.filePath(Name)))
            Found << Name;
    return Found;
}

TParadoxLayout TakeOverParadoxTable(TDatabase& Database, const QString& FileName, const QString& KeepFolder)
{
    if (!Database.Connected())
        Database.Open();
    const QDir Dir(Database.Directory());
    const QString Path = Dir.filePath(FileName);
    const QString Scratch = ScratchName(FileName);
    const ScratchLockSweep Sweep(Database);
    TParadoxLayout Layout = BuildScratch(Database, Path, Scratch);
    const auto DropScratch = [&] {
        try {
            Database.DeleteTable(Scratch);
        } catch (...) {
        }
    };
    if (!QDir().mkpath(KeepFolder)) {
        DropScratch();
        DatabaseError(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(KeepFolder));
    }
    QStringList Files{Path};
    Files << Paradox::CompanionFiles(Path);
    std::vector<std::pair<QString, QString>> Moved;
    const auto PutBack = [&] {
        for (auto It = Moved.rbegin(); It != Moved.rend(); ++It)
            QFile::rename(It->second, It->first);
    };
    for (const QString& File : Files) {
        const QString Target = QDir(KeepFolder).filePath(QFileInfo(File).fileName());
        if (QFileInfo::exists(Target) || !QFile::rename(File, Target)) {
            PutBack();
            DropScratch();
            DatabaseError(QStringLiteral("Die Datei %1 kann nicht nach %2 verschoben werden.")
                              .arg(QFileInfo(File).fileName(), KeepFolder));
        }
        Moved.emplace_back(File, Target);
    }
    try {
        Database.RenameTable(Scratch, FileName);
    } catch (...) {
        DropScratch();
        PutBack();
        throw;
    }
    return Layout;
}
