/*
 * Builds a Paradox table in two passes. First pxlib creates the file from the field list, takes
 * the header settings and the blob file, and inserts the rows one by one, each QVariant converted
 * to the value its field type needs. Then, with pxlib's handle closed, the finished file is opened
 * again as plain bytes and the header entries are patched that pxlib does not write as wanted: the
 * version, the autoincrement counter and the types of blob and graphic fields. A failure in either
 * pass ends in a std::runtime_error that names the step.
 */
#include "tests/support/ParadoxWriter.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>

// pxlib's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
}

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Paradox counts days from 1 January of the year 1; pxlib's serial day
// numbers start earlier.
constexpr long SerialDayOfDayZero = 1721425;

// Used for the field definitions as well as for the values of each row, so that both give pxlib
// the same type. The return after the switch is reached only by a number outside the enum.
char PxType(TParadoxFixtureField::Kind K)
{
    switch (K) {
    case TParadoxFixtureField::Alpha: return pxfAlpha;
    case TParadoxFixtureField::Date: return pxfDate;
    case TParadoxFixtureField::Short: return pxfShort;
    case TParadoxFixtureField::Long: return pxfLong;
    case TParadoxFixtureField::Currency: return pxfCurrency;
    case TParadoxFixtureField::Number: return pxfNumber;
    case TParadoxFixtureField::Logical: return pxfLogical;
    case TParadoxFixtureField::Memo: return pxfMemoBLOb;
    // pxlib writes the data of memo fields only; blobs and graphics are
    // written as memos and their type set in the header afterwards.
    case TParadoxFixtureField::Blob: return pxfMemoBLOb;
    case TParadoxFixtureField::Graphic: return pxfMemoBLOb;
    case TParadoxFixtureField::Time: return pxfTime;
    case TParadoxFixtureField::Timestamp: return pxfTimestamp;
    case TParadoxFixtureField::AutoInc: return pxfAutoInc;
    }
    return pxfAlpha;
}

// The size of the field in the record, in bytes. Only text and blob kinds take it from the
// fixture; the others have a fixed size, and a Length given for them is ignored. The default
// covers Date, Time, Long and AutoInc with 4.
int PxLength(const TParadoxFixtureField& F)
{
    switch (F.Type) {
    case TParadoxFixtureField::Alpha:
    case TParadoxFixtureField::Memo:
    case TParadoxFixtureField::Blob:
    case TParadoxFixtureField::Graphic: return F.Length;
    case TParadoxFixtureField::Short: return 2;
    case TParadoxFixtureField::Logical: return 1;
    case TParadoxFixtureField::Currency:
    case TParadoxFixtureField::Number:
    case TParadoxFixtureField::Timestamp: return 8;
    default: return 4;
    }
}

// The version byte of the header: 4.x, 5.x or 7.x.
char VersionByte(int Level)
{
    return Level <= 4 ? 0x09 : Level == 5 ? 0x0b : 0x0c;
}

// Copies the bytes into memory from pxlib's own allocator and adds a closing zero, which field
// names need as C strings. Values pass their length separately, so a blob may hold zero bytes
// itself.
char* Copy(pxdoc_t* Px, const QByteArray& Bytes)
{
    auto* P = static_cast<char*>(Px->malloc(Px, static_cast<size_t>(Bytes.size()) + 1, "fixture"));
    std::memcpy(P, Bytes.constData(), static_cast<size_t>(Bytes.size()));
    P[Bytes.size()] = 0;
    return P;
}

}  // namespace

void WriteParadoxTable(const QString& FileName, const TParadoxFixture& Table)
{
    PX_boot();
    pxdoc_t* Px = PX_new();
    if (!Px)
        throw std::runtime_error("PX_new");
    const int N = static_cast<int>(Table.Fields.size());
    auto* Fields = static_cast<pxfield_t*>(Px->malloc(Px, sizeof(pxfield_t) * static_cast<size_t>(N), "fields"));
    // Set as soon as one field keeps its data outside the record; it decides below whether a .MB
    // file is made.
    bool Blobs = false;
    for (int i = 0; i < N; ++i) {
        const auto& F = Table.Fields[static_cast<size_t>(i)];
        Fields[i].px_fname = Copy(Px, F.Name.toLatin1());
        Fields[i].px_ftype = PxType(F.Type);
        Fields[i].px_flen = PxLength(F);
        Fields[i].px_fdc = 0;
        Blobs = Blobs || F.Type == TParadoxFixtureField::Memo || F.Type == TParadoxFixtureField::Blob ||
                F.Type == TParadoxFixtureField::Graphic;
    }
    const QByteArray Name = QFile::encodeName(FileName);
    if (PX_create_file(Px, Fields, N, Name.constData(), pxfFileTypIndexDB) < 0) {
        PX_delete(Px);
        throw std::runtime_error("PX_create_file");
    }
    // pxlib writes the header of level 5 (and its shorter table name) or 7.
    Px->px_head->px_fileversion = Table.Level >= 7 ? 70 : 50;
    // With no key fields the header value stays as pxlib set it.
    if (Table.PrimaryKeys > 0)
        PX_set_value(Px, "numprimkeys", static_cast<float>(Table.PrimaryKeys));
    // Only states the code page in the header; the text of the rows is encoded as Latin-1 whatever
    // stands here.
    PX_set_value(Px, "codepage", static_cast<float>(Table.CodePage));
    // Password and blob file must be in place before the first row is inserted, as the rows are
    // written with them.
    if (!Table.Password.isEmpty())
        PX_set_parameter(Px, "password", Table.Password.toLatin1().constData());
    if (Blobs) {
        // Only the last suffix is replaced: /tmp/a.b.db gets /tmp/a.b.MB, in the same folder.
        const QFileInfo Info(FileName);
        const QByteArray Mb = QFile::encodeName(Info.absolutePath() + QLatin1Char('/') + Info.completeBaseName() +
                                                QStringLiteral(".MB"));
        if (PX_set_blob_file(Px, Mb.constData()) < 0) {
            PX_close(Px);
            PX_delete(Px);
            throw std::runtime_error("PX_set_blob_file");
        }
    }
    for (const auto& Row : Table.Rows) {
        auto** Values = static_cast<pxval_t**>(Px->malloc(Px, sizeof(pxval_t*) * static_cast<size_t>(N), "row"));
        for (int i = 0; i < N; ++i) {
            const auto& F = Table.Fields[static_cast<size_t>(i)];
            // A row may be shorter than the field list: the fields it leaves out become null.
            // Values beyond the last field are ignored.
            const QVariant V = i < static_cast<int>(Row.size()) ? Row[static_cast<size_t>(i)] : QVariant();
            auto* Val = static_cast<pxval_t*>(Px->malloc(Px, sizeof(pxval_t), "value"));
            // Zeroed first, so that a null value carries its type and the null mark and nothing
            // undefined besides.
            std::memset(Val, 0, sizeof(pxval_t));
            Val->type = PxType(F.Type);
            Val->isnull = !V.isValid() || V.isNull();
            if (!Val->isnull) {
                switch (F.Type) {
                case TParadoxFixtureField::Alpha:
                case TParadoxFixtureField::Memo: {
                    const QByteArray B = V.toString().toLatin1();
                    Val->value.str.val = Copy(Px, B);
                    Val->value.str.len = static_cast<int>(B.size());
                    break;
                }
                case TParadoxFixtureField::Blob:
                case TParadoxFixtureField::Graphic: {
                    // Taken as raw bytes, without the detour through a string that text takes, so
                    // binary content stays as it is.
                    const QByteArray B = V.toByteArray();
                    Val->value.str.val = Copy(Px, B);
                    Val->value.str.len = static_cast<int>(B.size());
                    break;
                }
                case TParadoxFixtureField::Date: {
                    const QDate D = V.toDate();
                    // 1 January 2000 has the serial day 2451545, less 1721425 gives 730120. 1
                    // January of the year 1 comes out as day 1, not 0.
                    Val->value.lval = PX_GregorianToSdn(D.year(), D.month(), D.day()) - SerialDayOfDayZero;
                    break;
                }
                case TParadoxFixtureField::Time:
                    // Milliseconds since midnight: 01:00 is stored as 3600000.
                    Val->value.lval = V.toTime().msecsSinceStartOfDay();
                    break;
                case TParadoxFixtureField::Timestamp: {
                    const QDateTime T = V.toDateTime();
                    const long Days = PX_GregorianToSdn(T.date().year(), T.date().month(), T.date().day()) -
                                      SerialDayOfDayZero;
                    // Milliseconds counted on the same day numbers as a date. The division by 1000
                    // is an integer one, so parts of a second are dropped: one and a half seconds
                    // past midnight on 1 January 2000 gives (730120 * 86400 + 1) * 1000 =
                    // 63082368001000.
                    Val->value.dval = (static_cast<double>(Days) * 86400.0 + T.time().msecsSinceStartOfDay() / 1000) * 1000.0;
                    break;
                }
                case TParadoxFixtureField::Currency:
                case TParadoxFixtureField::Number:
                    Val->value.dval = V.toDouble();
                    break;
                case TParadoxFixtureField::Logical:
                    Val->value.lval = V.toBool() ? 1 : 0;
                    break;
                // Short, Long and AutoInc: whole numbers, handed over in the same member.
                default:
                    Val->value.lval = static_cast<long>(V.toLongLong());
                    break;
                }
            }
            Values[i] = Val;
        }
        if (PX_insert_record(Px, Values) < 0) {
            PX_close(Px);
            PX_delete(Px);
            throw std::runtime_error("PX_insert_record");
        }
    }
    // Must come before the patches below: pxlib has to be done with the file before its header is
    // changed by hand.
    PX_close(Px);
    PX_delete(Px);
    // A level-4 header differs from pxlib's level 5 in its version byte only.
    QFile File(FileName);
    // ReadWrite keeps the content of the file, so only the bytes written here change. The version
    // byte lies at 0x39.
    if (!File.open(QIODevice::ReadWrite) || !File.seek(0x39))
        throw std::runtime_error("version byte");
    const char Version = VersionByte(Table.Level);
    File.write(&Version, 1);
    // The counter of the autoincrement fields, a little-endian long at 0x49.
    if (Table.AutoIncCounter >= 0) {
        // Lowest byte first: a counter of 300 is written as 2c 01 00 00.
        char Counter[4];
        for (int i = 0; i < 4; ++i)
            Counter[i] = char((Table.AutoIncCounter >> (8 * i)) & 0xff);
        if (!File.seek(0x49) || File.write(Counter, 4) != 4)
            throw std::runtime_error("autoincrement counter");
    }
    // The field types follow the header's fixed part, a type and a length
    // byte per field.
    for (int i = 0; i < N; ++i) {
        // Only these two kinds were declared to pxlib as memos; the type byte of the other fields
        // is already right.
        const auto Kind = Table.Fields[static_cast<size_t>(i)].Type;
        if (Kind != TParadoxFixtureField::Blob && Kind != TParadoxFixtureField::Graphic)
            continue;
        const char Type = Kind == TParadoxFixtureField::Blob ? pxfBLOb : pxfGraphic;
        // Two bytes per field from 0x78 on: the third field (i = 2) has its type at 0x7c. The
        // length byte after it is left alone.
        if (!File.seek(0x78 + 2 * i) || File.write(&Type, 1) != 1)
            throw std::runtime_error("field type");
    }
}
