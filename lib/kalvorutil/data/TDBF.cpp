/*
 * Gives record-by-record access to a dBase file: a header, the field descriptions, then records of
 * fixed length. InternalOpen locks the file and reads its structure; after that the cursor is the
 * pair d->Index, a position counted from 0, and d->Record, the raw bytes found there. Movements
 * look for a record with Scan, which passes over deleted and filtered ones, and load it with
 * StandOn. Decode and Encode translate between those bytes and field values, text by the file's
 * code page. Posts and deletes write whole records and then call Settle, so that the cursor rests
 * on a record still shown.
 */
#include "lib/kalvorutil/data/TDBF.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBFImpl.h"
#include "platform/os/Cp1252.h"
#include "platform/os/FileNames.h"
#include "platform/os/TDateTime.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

constexpr int HeaderSize = 32;
constexpr int DescriptorSize = 32;

struct TCodePage {
    unsigned char Driver;
    int CodePage;
    const char* Name;
};

// The language-driver bytes other dBase programs write; the first entry of a
// code page is the one CreateTable writes.
constexpr TCodePage CodePages[] = {
    {0x03, 1252, "windows-1252"}, {0x01, 437, "IBM437"},        {0x02, 850, "IBM850"},
    {0x64, 852, "IBM852"},        {0x65, 866, "IBM866"},        {0x66, 865, "IBM865"},
    {0x57, 1252, "windows-1252"}, {0x58, 1252, "windows-1252"}, {0x59, 1252, "windows-1252"},
    {0xC8, 1250, "windows-1250"}, {0xC9, 1251, "windows-1251"}, {0xCA, 1254, "windows-1254"},
    {0xCB, 1253, "windows-1253"},
};

// Also serves as a check, since it raises for a code page that is not in the table.
const char* CodePageName(int CodePage)
{
    for (const TCodePage& C : CodePages)
        if (C.CodePage == CodePage)
            return C.Name;
    throw EDBFError(QStringLiteral("Die Codepage %1 wird für dBase-Dateien nicht unterstützt.").arg(CodePage));
}

bool IsBlankOrControl(char C)
{
    // Without the cast, bytes from 128 up would be negative where char is signed, and umlauts at
    // either end of a text would be trimmed away.
    return static_cast<unsigned char>(C) <= ' ';
}

// Everything from the first zero byte on is dropped before the trimming, so rubbish behind a
// terminator never shows: blank, "AB", blank, zero, "xy" gives "AB".
QByteArray TrimmedBytes(QByteArray Raw)
{
    int Zero = Raw.indexOf('\0');
    if (Zero >= 0)
        Raw.truncate(Zero);
    int Begin = 0, End = static_cast<int>(Raw.size());
    while (Begin < End && IsBlankOrControl(Raw[Begin]))
        ++Begin;
    while (End > Begin && IsBlankOrControl(Raw[End - 1]))
        --End;
    return Raw.mid(Begin, End - Begin);
}

// Year, month and day are padded with zeros to the eight characters of a date field: 5 March 2024
// becomes "20240305".
QByteArray DateText(double Value)
{
    int Y = 0, M = 0, D = 0;
    DecodeDate(Value, Y, M, D);
    return QStringLiteral("%1%2%3").arg(Y, 4, 10, QLatin1Char('0')).arg(M, 2, 10, QLatin1Char('0')).arg(D, 2, 10, QLatin1Char('0')).toLatin1();
}

// A value that rounds to zero is written without its sign: "-0.00" would
// read back as a negative zero and other programs show it as such.
QByteArray NumberText(double Value, int Decimals)
{
    QByteArray Text = QByteArray::number(Value, 'f', Decimals);
    // True when only zeros and the point follow the sign. -0.001 with two decimals gives "-0.00",
    // whose three zeros and one point make 4 of 5 characters, so the sign goes; "-0.01" reaches
    // only 3 and keeps it.
    if (Text.startsWith('-') && Text.count('0') + Text.count('.') == Text.size() - 1)
        Text.remove(0, 1);
    return Text;
}

bool SameValue(const QVariant& Have, const QVariant& Want, TLocateOptions Options)
{
    // Null matches null and nothing else, so an empty number is not found by searching for 0.
    if (Have.isNull() || Want.isNull())
        return Have.isNull() == Want.isNull();
    // The type of the table's value decides the comparison; numbers and dates are both compared as
    // doubles, without tolerance.
    if (Have.typeId() != QMetaType::QString)
        return Have.typeId() == QMetaType::Bool ? Have.toBool() == Want.toBool() : Have.toDouble() == Want.toDouble();
    Qt::CaseSensitivity Cs = (Options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // For a partial key the sought text must be the beginning of the field, so an empty text
    // matches every field that is not null.
    return (Options & loPartialKey) ? Have.toString().startsWith(Want.toString(), Cs)
                                    : Have.toString().compare(Want.toString(), Cs) == 0;
}

}  // namespace

// Header numbers are little-endian, so the loop starts at the highest byte: the bytes 2C 01 give 1
// * 256 + 44 = 300.
quint32 HeaderUInt(const QByteArray& Header, int Offset, int Size)
{
    quint32 V = 0;
    for (int i = Size - 1; i >= 0; --i)
        V = (V << 8) | static_cast<unsigned char>(Header[Offset + i]);
    return V;
}

void SetHeaderUInt(QByteArray& Header, int Offset, int Size, quint32 Value)
{
    for (int i = 0; i < Size; ++i, Value >>= 8)
        Header[Offset + i] = static_cast<char>(Value & 0xFF);
}

int CodePageOfDriver(unsigned char Driver)
{
    for (const TCodePage& C : CodePages)
        if (C.Driver == Driver)
            return C.CodePage;
    // 0 stands for an unknown driver byte; InternalOpen then uses the code page set by the caller.
    return 0;
}

unsigned char DriverOfCodePage(int CodePage)
{
    // The order of the table matters here: 1252 gives 0x03, not one of its later entries.
    for (const TCodePage& C : CodePages)
        if (C.CodePage == CodePage)
            return C.Driver;
    return 0;
}

QString DecodeText(const QByteArray& Bytes, int CodePage)
{
    if (CodePage == 1252)
        return Cp1252ToUnicode(Bytes);
    QStringDecoder Decoder(CodePageName(CodePage));
    if (!Decoder.isValid())
        throw EDBFError(QStringLiteral("Die Codepage %1 ist auf diesem Rechner nicht verfügbar.").arg(CodePage));
    return Decoder.decode(Bytes);
}

// The converters put their own substitute (0x7F, 0x1A) for a character the
// code page lacks, which other programs read as a control character or
// nothing; each character is therefore checked by its way back, and one
// without it is written as "?", as for code page 1252.
QByteArray EncodeText(const QString& Text, int CodePage, bool* Lossless)
{
    if (CodePage == 1252)
        return UnicodeToCp1252(Text, Lossless);
    QStringEncoder Encoder(CodePageName(CodePage));
    QStringDecoder Decoder(CodePageName(CodePage));
    if (!Encoder.isValid() || !Decoder.isValid())
        throw EDBFError(QStringLiteral("Die Codepage %1 ist auf diesem Rechner nicht verfügbar.").arg(CodePage));
    QByteArray Out;
    bool Kept = true;
    for (qsizetype i = 0; i < Text.size();) {
        // A surrogate pair is taken as one character, so a character outside the basic plane
        // becomes one "?" and not two.
        qsizetype Width = Text[i].isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate() ? 2 : 1;
        const QString Ch = Text.mid(i, Width);
        i += Width;
        QByteArray Byte = Encoder.encode(Ch);
        // More than one byte for a character is refused as well, since these code pages hold one
        // byte per character.
        if (Byte.size() == 1 && QString(Decoder.decode(Byte)) == Ch) {
            Out += Byte;
        } else {
            Out += '?';
            Kept = false;
        }
    }
    if (Lossless)
        *Lossless = Kept;
    return Out;
}

QString FieldText(const QByteArray& Record, const TDBFColumn& Column, int CodePage)
{
    // Byte 0 of a record is the deletion mark, so the first field begins at byte 1. The bytes are
    // trimmed before they are decoded.
    return DecodeText(TrimmedBytes(Record.mid(1 + Column.Offset, Column.Length)), CodePage);
}

bool ParseNumber(const QString& Text, double& Value)
{
    bool Ok = false;
    Value = Text.trimmed().toDouble(&Ok);  // QString::toDouble reads the C locale's "."
    return Ok;
}

// Takes exactly eight digits, year, month, day; whether there is such a day is left to
// TryEncodeDate.
bool ParseDate(const QString& Text, double& Value)
{
    if (Text.size() != 8)
        return false;
    for (QChar C : Text)
        if (!C.isDigit())
            return false;
    return TryEncodeDate(Text.left(4).toInt(), Text.mid(4, 2).toInt(), Text.right(2).toInt(), Value);
}

TDBF::TDBF() : d(std::make_unique<Impl>())
{
}

TDBF::~TDBF()
{
    // Close can raise, for instance when the header cannot be written, and an exception leaving a
    // destructor would end the program.
    try {
        Close();
    } catch (...) {
    }
}

QString TDBF::DisplayName() const
{
    return Table.isEmpty() ? QStringLiteral("dBase-Tabelle") : Table;
}

bool TDBF::CanModify() const
{
    return Active() && !ReadOnly;
}

int TDBF::FileCodePage() const
{
    return d->CodePage;
}

void TDBF::CheckClosed() const
{
    if (Active())
        DatabaseError(QStringLiteral("Operation bei geöffneter Datenmenge nicht möglich (%1).").arg(DisplayName()));
}

void TDBF::SetTableName(const QString& Value)
{
    CheckClosed();
    Table = Value;
}

QString TDBF::ResolvedName() const
{
    return ResolvePathNoCase(Table);
}

// A column with another letter becomes ftUnknown but still takes its place in the record, so the
// offsets of the columns behind it stay right.
TFieldType TDBF::FFieldType(char Letter)
{
    switch (Letter) {
    case 'C':
        return ftString;
    case 'N':
    case 'F':
        return ftFloat;
    case 'L':
        return ftBoolean;
    case 'D':
        return ftDate;
    default:
        return ftUnknown;
    }
}

int TDBF::FFieldSize(char Letter, int Length, int Decimals)
{
    if (Letter != 'C')
        return 0;
    // A character field has no decimals, so that byte serves as the high byte of a longer length:
    // length 44 with decimals 1 means 300 characters.
    return Decimals > 0 ? Length + 256 * Decimals : Length;
}

void TDBF::InternalOpen()
{
    QString Path = ResolvedName();
    if (Table.isEmpty() || !QFileInfo(Path).isFile())
        throw EDBFError(QStringLiteral("Open: Datei nicht gefunden"));
    d->File.setFileName(Path);
    if (!d->File.open((ReadOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite) | QIODevice::Unbuffered))
        throw EDBFError(QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(Path));
    // Writers lock exclusively and readers share, so several read-only users can have the table
    // open together.
    d->Lock = std::make_unique<TFileLock>(Path, ReadOnly ? TFileLock::Shared : TFileLock::Exclusive);
    if (!d->Lock->Locked())
        throw EDBFError(QStringLiteral("Die Datei %1 wird von einem anderen Programm benutzt.").arg(Path));
    d->Header = d->File.read(HeaderSize);
    if (d->Header.size() != HeaderSize)
        throw EDBFError(QStringLiteral("Die Datei %1 ist keine dBase-Datei: der Dateikopf ist unvollständig.").arg(Path));
    // Byte 29 is the language driver. A known one takes precedence over the CodePage property,
    // which counts only for files that do not name theirs.
    int Driver = CodePageOfDriver(static_cast<unsigned char>(d->Header[29]));
    d->CodePage = Driver ? Driver : CodePage;
    // Called only for its exception: an unsupported code page must fail here, before field names
    // are decoded with it.
    CodePageName(d->CodePage);
    ReadColumns();
    // A file cut short (a copy broken off, a crash of another writer) shows
    // only its complete records; the header is put right when we next write.
    qint64 Complete = (d->File.size() - d->DataOffset) / d->RecordLength;
    // The smaller count wins: a header of 100 over 90 complete records shows 90, and a header of
    // 90 over 100 records shows 90 too. A file that ends before its data gives 0.
    d->RecordCount = static_cast<int>(std::clamp<qint64>(Complete, 0, HeaderUInt(d->Header, 4, 4)));
    d->Index = -1;
    // As long as this stays false, InternalClose leaves the header alone, so merely reading a
    // table does not change it.
    d->Wrote = false;
    // Needs the FieldDefs that ReadColumns has just filled; the display formats in turn need the
    // bound fields.
    BindFields(FieldDefs);
    SetDisplayFormats();
}

void TDBF::SetDisplayFormats()
{
    for (int i = 0; i < FieldCount(); ++i) {
        TField& F = Fields(i);
        if (F.Calculated() || F.DataType() != ftFloat)
            continue;
        // FieldNo is the position in d->Columns. Two decimals give the format "0.00"; without
        // decimals the field keeps its default format.
        int Decimals = d->Columns[static_cast<size_t>(F.FieldNo())].Decimals;
        if (Decimals > 0)
            F.DisplayFormat = QStringLiteral("0.") + QString(Decimals, QLatin1Char('0'));
    }
}

void TDBF::ReadColumns()
{
    FieldDefs.Clear();
    d->Columns.clear();
    // A filter already parsed refers to the columns being thrown away, so it has to be parsed
    // again.
    d->Filter.Parsed = false;
    int HeaderLength = static_cast<int>(HeaderUInt(d->Header, 8, 2));
    // The division drops the terminator byte behind the descriptions: a header length of 97 gives
    // 65 / 32 = 2 columns. A length below 32 gives none.
    int Count = HeaderLength < HeaderSize ? 0 : (HeaderLength - HeaderSize) / DescriptorSize;
    QByteArray Descriptors = d->File.read(qint64(Count) * DescriptorSize);
    if (Descriptors.size() != Count * DescriptorSize)
        throw EDBFError(QStringLiteral("Die Datei %1 ist beschädigt: die Feldbeschreibungen sind unvollständig.")
                            .arg(d->File.fileName()));
    int Offset = 0;
    for (int i = 0; i < Count; ++i) {
        QByteArray D = Descriptors.mid(i * DescriptorSize, DescriptorSize);
        TDBFColumn C;
        QByteArray Name = D.left(11);
        if (Name.indexOf('\0') >= 0)
            Name.truncate(Name.indexOf('\0'));
        C.Name = DecodeText(Name, d->CodePage);
        C.Letter = D[11];
        int Length = static_cast<unsigned char>(D[16]);
        int Decimals = static_cast<unsigned char>(D[17]);
        C.Length = C.Letter == 'C' ? FFieldSize('C', Length, Decimals) : Length;
        C.Decimals = C.Letter == 'C' ? 0 : Decimals;
        C.Offset = Offset;
        Offset += C.Length;
        // FieldDefs and d->Columns grow together, in file order; this is what lets a field number
        // index the columns.
        FieldDefs.Add(C.Name, FFieldType(C.Letter), FFieldSize(C.Letter, Length, Decimals), false, C.Decimals);
        d->Columns.push_back(C);
    }
    // One byte more for the deletion mark: columns of 10 and 8 bytes have the offsets 0 and 10 and
    // a record length of 19.
    d->RecordLength = Offset + 1;
    d->DataOffset = HeaderSize + qint64(DescriptorSize) * Count + 1;
}

void TDBF::InternalClose()
{
    // After a write the header is corrected if its count differs from ours, as with a file found
    // cut short, or if it has no record length. This must come before the file is closed and the
    // lock released.
    if (d->File.isOpen() && d->Wrote &&
        (HeaderUInt(d->Header, 4, 4) != static_cast<quint32>(d->RecordCount) || HeaderUInt(d->Header, 10, 2) == 0)) {
        SetHeaderUInt(d->Header, 4, 4, static_cast<quint32>(d->RecordCount));
        SetHeaderUInt(d->Header, 10, 2, static_cast<quint32>(d->RecordLength));
        WriteHeader();
    }
    d->File.close();
    d->Lock.reset();
    d->Columns.clear();
    d->Index = -1;
    d->Record.clear();
}

void TDBF::WriteHeader()
{
    if (!d->File.isOpen())
        return;
    if (!d->File.seek(0) || d->File.write(d->Header) != HeaderSize || !d->File.flush())
        throw EDBFError(QStringLiteral("Der Dateikopf von %1 kann nicht geschrieben werden.").arg(d->File.fileName()));
}

void TDBF::_ReadRecord(QByteArray& Buffer, int Index)
{
    if (Index < 0 || Index >= d->RecordCount)
        throw EDBFError(QStringLiteral("GetRecord: Invalid record"));
    QByteArray Bytes;
    // Widened to 64 bits before multiplying, as a position in a large table does not fit into an
    // int.
    if (d->File.seek(d->DataOffset + qint64(Index) * d->RecordLength))
        Bytes = d->File.read(d->RecordLength);
    if (Bytes.size() != d->RecordLength)
        throw EDBFError(QStringLiteral("Datensatz %1 von %2 kann nicht gelesen werden.").arg(Index + 1).arg(d->File.fileName()));
    // Assigned only after a full read, so a failed one leaves the caller's buffer as it was.
    Buffer = Bytes;
}

void TDBF::_WriteRecord(const QByteArray& Buffer, int Index)
{
    if (ReadOnly)
        throw EDBFError(QStringLiteral("Die Datei %1 ist nur zum Lesen geöffnet.").arg(d->File.fileName()));
    // An index equal to RecordCount is allowed, unlike in _ReadRecord: it is the place of an
    // appended record. A buffer of another length would shift the records behind it.
    if (Index < 0 || Index > d->RecordCount || Buffer.size() != d->RecordLength)
        throw EDBFError(QStringLiteral("GetRecord: Invalid record"));
    // Set before writing, so that even after a failed write the header is checked on closing.
    d->Wrote = true;
    if (!d->File.seek(d->DataOffset + qint64(Index) * d->RecordLength) || d->File.write(Buffer) != d->RecordLength ||
        !d->File.flush())
        throw EDBFError(QStringLiteral("Datensatz %1 von %2 kann nicht geschrieben werden.").arg(Index + 1).arg(d->File.fileName()));
}

// Does not raise RecordCount; InternalPost does so once the write has succeeded.
void TDBF::_AppendRecord(const QByteArray& Buffer)
{
    _WriteRecord(Buffer, d->RecordCount);
}

bool TDBF::Accepts(const QByteArray& Record) const
{
    // The deletion mark is tested first, so the filter is not evaluated for deleted records.
    return Record.at(0) != '*' && (!Filtered() || _ProcessFilter(Record));
}

// The first accepted record from From in the direction of Step, or -1; the
// cursor stays where it is.
int TDBF::Scan(int From, int Step) const
{
    // Reading moves the file position, which a const method may not do; d->Index and d->Record are
    // not touched.
    auto& Self = const_cast<TDBF&>(*this);
    QByteArray Bytes;
    // A start outside the table ends the loop at once, so callers may pass Index + 1 or Index - 1
    // without checking for the ends.
    for (int i = From; i >= 0 && i < d->RecordCount; i += Step) {
        Self._ReadRecord(Bytes, i);
        if (Accepts(Bytes))
            return i;
    }
    return -1;
}

bool TDBF::StandOn(int Index)
{
    if (Index < 0) {
        d->Index = -1;
        d->Record.clear();
        return false;
    }
    // Read before the index is set: if this raises, the cursor still names its old record.
    _ReadRecord(d->Record, Index);
    d->Index = Index;
    return true;
}

// After a write: the current record if it is still shown, else the next one
// shown, else the prior one.
void TDBF::Settle()
{
    if (InternalHasRow() && Accepts(d->Record))
        return;
    int Next = Scan(d->Index + 1, 1);
    // If neither direction has a record to show, Scan gives -1 and StandOn clears the cursor. With
    // the record at index 5 just deleted, the search goes up from 6 and then down from 4.
    StandOn(Next >= 0 ? Next : Scan(d->Index - 1, -1));
}

bool TDBF::InternalFirst()
{
    return StandOn(Scan(0, 1));
}

bool TDBF::InternalLast()
{
    return StandOn(Scan(d->RecordCount - 1, -1));
}

bool TDBF::InternalNext()
{
    int i = Scan(d->Index + 1, 1);
    // At the end StandOn is not called, so the cursor stays on the last record shown.
    return i >= 0 && StandOn(i);
}

bool TDBF::InternalPrior()
{
    int i = d->Index < 0 ? -1 : Scan(d->Index - 1, -1);
    return i >= 0 && StandOn(i);
}

bool TDBF::InternalHasRow() const
{
    return d->Index >= 0 && d->Index < d->RecordCount && !d->Record.isEmpty();
}

int TDBF::InternalRecNo() const
{
    // Record numbers count from 1; without a current record the answer is 1 as well.
    return d->Index < 0 ? 1 : d->Index + 1;
}

bool TDBF::InternalSetRecNo(int Value)
{
    if (Value < 1 || Value > d->RecordCount)
        return false;
    StandOn(Value - 1);
    // The number counts every record in the file, so the one asked for may be deleted or filtered
    // out; the cursor then moves on to a neighbour, and the result is still true.
    Settle();
    return InternalHasRow();
}

int TDBF::InternalRecordCount() const
{
    // Deleted and filtered records are included.
    return d->RecordCount;
}

void TDBF::InternalRefresh()
{
    if (InternalHasRow())
        _ReadRecord(d->Record, d->Index);
    Settle();
}

QVariant TDBF::Decode(const QByteArray& Record, int FieldNo) const
{
    const TDBFColumn& C = d->Columns[static_cast<size_t>(FieldNo)];
    switch (C.Letter) {
    case 'C':
        return QVariant(FieldText(Record, C, d->CodePage));
    case 'N':
    case 'F': {
        double V = 0;
        // Blank or unreadable text gives null, not 0. The digits are plain ASCII, so 1252 serves
        // for any file.
        return ParseNumber(FieldText(Record, C, 1252), V) ? QVariant(V) : QVariant();
    }
    case 'D': {
        QString T = QString::fromLatin1(Record.mid(1 + C.Offset, C.Length)).trimmed();
        double V = 0;
        // Blanks and eight zeros both mean no date; other text that is not a date raises instead
        // of passing for empty.
        if (T.isEmpty() || T == QLatin1String("00000000"))
            return QVariant();
        if (!ParseDate(T, V))
            throw EConvertError(QStringLiteral("'%1' ist kein gültiges Datum (Feld %2).").arg(T, C.Name));
        return QVariant(V);
    }
    case 'L': {
        char L = C.Length > 0 ? Record.at(1 + C.Offset) : ' ';
        if (L == 'T' || L == 'Y' || L == 'S')
            return QVariant(true);
        if (L == 'F' || L == 'N')
            return QVariant(false);
        // Any other byte, such as a blank or "?", means not set.
        return QVariant();
    }
    default:
        return QVariant();
    }
}

void TDBF::Encode(QByteArray& Record, int FieldNo, const QVariant& Value, bool* Lossless) const
{
    const TDBFColumn& C = d->Columns[static_cast<size_t>(FieldNo)];
    QByteArray Text;
    if (!Value.isNull()) {
        switch (C.Letter) {
        case 'C':
            // Text too long for the column is cut off without an error, unlike numbers, where a
            // missing digit would change the value.
            Text = EncodeText(Value.toString(), d->CodePage, Lossless).left(C.Length);
            break;
        case 'N':
        case 'F': {
            double V = Value.toDouble();
            // Infinity and NaN have no dBase form; one asterisk more than the column holds makes
            // the length test below raise for them.
            Text = std::isfinite(V) ? NumberText(V, C.Decimals) : QByteArray(C.Length + 1, '*');
            // 1234.5 with two decimals becomes "1234.50", seven characters, and is refused by a
            // column of six. The record has not been changed at this point.
            if (Text.size() > C.Length)
                throw EDBFError(QStringLiteral("SetFieldData: Wert passt nicht in das Feld %1").arg(C.Name));
            Text = Text.rightJustified(C.Length, ' ');
            break;
        }
        case 'D':
            Text = DateText(Value.toDouble()).left(C.Length);
            break;
        case 'L':
            Text = Value.toBool() ? "T" : "F";
            break;
        default:
            ShowMessage(QStringLiteral("very bad error in setfield data"));
            return;
        }
    }
    // A cleared value leaves blanks, which every type reads back as empty.
    Record.replace(1 + C.Offset, C.Length, Text.leftJustified(C.Length, ' ', true));
}

QVariant TDBF::InternalCurrentValue(const TField& Field) const
{
    return Decode(d->Record, Field.FieldNo());
}

QByteArray TDBF::InternalLoadBlob(const TField&) const
{
    return QByteArray();
}

void TDBF::InternalReadForEdit(std::vector<QVariant>& Values)
{
    // Reads the bytes again from the file, since InternalPost builds the changed record on
    // d->Record.
    _ReadRecord(d->Record, d->Index);
    for (size_t i = 0; i < Values.size() && i < d->Columns.size(); ++i)
        Values[i] = Decode(d->Record, static_cast<int>(i));
}

void TDBF::InternalPost(bool Inserting, std::vector<QVariant>& Values, const std::vector<bool>& Changed)
{
    // An edit starts from a copy of the current record, so columns that were not changed keep
    // their exact bytes; a new record starts as blanks, which read as empty.
    QByteArray Record = Inserting ? QByteArray(d->RecordLength, ' ') : d->Record;
    QStringList Lossy;
    for (size_t i = 0; i < Changed.size() && i < d->Columns.size(); ++i) {
        if (!Changed[i])
            continue;
        bool Lossless = true;
        Encode(Record, static_cast<int>(i), Values[i], &Lossless);
        if (!Lossless)
            Lossy << d->Columns[i].Name;
    }
    // Must come before the write, because the event may stop the post; until then only the local
    // copy has changed.
    if (!Lossy.isEmpty())
        ReportLostCharacters(Lossy);
    if (!Inserting) {
        _WriteRecord(Record, d->Index);
        d->Record = Record;
        Settle();
        return;
    }
    // Appended whatever the cursor; the header follows at once, so a crash
    // after the post loses nothing.
    Record[0] = ' ';
    // The record goes out before the header that counts it. If the second write never happens, the
    // header still has the old count and the next opening passes over the extra record.
    _AppendRecord(Record);
    ++d->RecordCount;
    SetHeaderUInt(d->Header, 4, 4, static_cast<quint32>(d->RecordCount));
    SetHeaderUInt(d->Header, 10, 2, static_cast<quint32>(d->RecordLength));
    WriteHeader();
    d->Index = d->RecordCount - 1;
    d->Record = Record;
    // The filter may hide the new record; the cursor then goes to a neighbour.
    Settle();
}

// The file cannot hold what its code page lacks, so the post goes on with "?"
// in those places; the error event learns of it and may stop the post
// (daAbort) before anything is written.
void TDBF::ReportLostCharacters(const QStringList& FieldNames)
{
    if (!OnPostError)
        return;
    EDatabaseError Loss(QStringLiteral("%1 %2 in %3: Zeichen, die die Codepage %4 nicht enthält, wurden als \"?\" gespeichert.")
                            .arg(FieldNames.size() == 1 ? QStringLiteral("Feld") : QStringLiteral("Felder"),
                                 FieldNames.join(QStringLiteral(", ")), DisplayName())
                            .arg(d->CodePage));
    // Of the answers only daAbort has an effect; if the handler leaves daFail as it is, the post
    // goes on.
    TDataAction Action = daFail;
    OnPostError(*this, Loss, Action);
    if (Action == daAbort)
        Abort();
}

void TDBF::InternalDelete()
{
    QByteArray Record = d->Record;
    // Deleting only sets the mark: the record keeps its place and RecordCount does not change, so
    // bookmarks and record numbers stay valid.
    Record[0] = '*';
    _WriteRecord(Record, d->Index);
    d->Record = Record;
    Settle();
}

void TDBF::InternalCancelInsert()
{
}

TBookmark TDBF::InternalBookmark() const
{
    return TBookmark{d->Index, true};
}

bool TDBF::InternalGotoBookmark(const TBookmark& Bookmark)
{
    if (Bookmark.Id < 0 || Bookmark.Id >= d->RecordCount)
        throw EDBFError(QStringLiteral("Bookmark %1 not found").arg(Bookmark.Id));
    return StandOn(static_cast<int>(Bookmark.Id));
}

bool TDBF::InternalBookmarkValid(const TBookmark& Bookmark) const
{
    return Bookmark.Id >= 0 && Bookmark.Id < d->RecordCount;
}

// Bookmarks are positions in the file, so this is the order of the records there.
int TDBF::InternalCompareBookmarks(const TBookmark& A, const TBookmark& B) const
{
    return A.Id < B.Id ? -1 : (A.Id > B.Id ? 1 : 0);
}

bool TDBF::InternalLocate(const std::vector<const TField*>& Fields, const QVariantList& Values, TLocateOptions Options,
                          bool Move, std::vector<QVariant>* Row)
{
    QByteArray Bytes;
    for (int i = Scan(0, 1); i >= 0; i = Scan(i + 1, 1)) {
        _ReadRecord(Bytes, i);
        bool Match = true;
        // Stops at the first field that differs. Surplus fields or values are ignored, and with
        // none at all the first record shown matches.
        for (size_t k = 0; Match && k < Fields.size() && k < static_cast<size_t>(Values.size()); ++k)
            Match = SameValue(Decode(Bytes, Fields[k]->FieldNo()), Values[static_cast<int>(k)], Options);
        if (!Match)
            continue;
        // Without Move the cursor stays put, so a value can be looked up through Row while another
        // record is current.
        if (Move)
            StandOn(i);
        if (Row)
            for (size_t c = 0; c < d->Columns.size(); ++c)
                Row->push_back(Decode(Bytes, static_cast<int>(c)));
        return true;
    }
    return false;
}
