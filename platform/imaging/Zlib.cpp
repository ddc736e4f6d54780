/*
 * Streams data through zlib in 4096-byte blocks, so the device functions need only fixed buffers
 * however large the data is. Deflate and Inflate wrap byte arrays in QBuffer and use the same
 * loops. Failures leave by exception, with a guard releasing zlib's state; output already written
 * to the target device stays there.
 */
#include "platform/imaging/Zlib.h"

#include "platform/os/FileError.h"

#include <QBuffer>
#include <QIODevice>

#include <zlib.h>

namespace {

constexpr qint64 ChunkSize = 4096;

void WriteOut(QIODevice& Out, const unsigned char* Data, qint64 Length)
{
    // A short write counts as a failure too, since a gap would ruin the stream.
    if (Length > 0 && Out.write(reinterpret_cast<const char*>(Data), Length) != Length)
        throw EInOutError(QStringLiteral("Schreibfehler beim Komprimieren: %1").arg(FileErrorReason(Out)));
}

// zlib's own message wins when it has set one; Why is the fallback.
[[noreturn]] void RaiseInflate(const z_stream& Z, const QString& Why)
{
    throw EDecompressionError(QStringLiteral("Fehler beim Entpacken: %1").arg(Z.msg ? QString::fromLatin1(Z.msg) : Why));
}

// Ends the zlib stream whatever way the function that owns it is left.
template <int (*End)(z_streamp)>
struct StreamGuard {
    // Only a reference, so the z_stream must be declared before its guard and thereby outlive it.
    z_stream& Z;
    ~StreamGuard() { End(&Z); }
};

}  // namespace

void DeflateDevice(QIODevice& Plain, QIODevice& Zipped, int Level)
{
    z_stream Z{};
    if (deflateInit2(&Z, Level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EInOutError(QStringLiteral("Komprimierung kann nicht beginnen"));
    StreamGuard<deflateEnd> Guard{Z};
    unsigned char In[ChunkSize], Out[ChunkSize];
    int Flush = Z_NO_FLUSH;
    do {
        const qint64 Read = Plain.read(reinterpret_cast<char*>(In), ChunkSize);
        if (Read < 0)
            throw EInOutError(QStringLiteral("Lesefehler beim Komprimieren: %1").arg(FileErrorReason(Plain)));
        // The end of input is noticed only by an empty read, so one last round runs without input
        // to flush and close the stream. 10000 bytes from a buffer arrive as 4096, 4096, 1808 and
        // 0. Empty input still yields a complete zlib stream.
        Flush = Read == 0 ? Z_FINISH : Z_NO_FLUSH;
        Z.next_in = In;
        Z.avail_in = uInt(Read);
        // A completely filled Out may mean more output is pending; space left over means this
        // input is used up and In may be overwritten.
        do {
            Z.next_out = Out;
            Z.avail_out = ChunkSize;
            deflate(&Z, Flush);
            WriteOut(Zipped, Out, ChunkSize - Z.avail_out);
        } while (Z.avail_out == 0);
    } while (Flush != Z_FINISH);
}

void InflateDevice(QIODevice& Zipped, QIODevice& Plain)
{
    z_stream Z{};
    if (inflateInit(&Z) != Z_OK)
        RaiseInflate(Z, QStringLiteral("Initialisierung"));
    StreamGuard<inflateEnd> Guard{Z};
    unsigned char In[ChunkSize], Out[ChunkSize];
    int Result = Z_OK;
    while (Result != Z_STREAM_END) {
        const qint64 Read = Zipped.read(reinterpret_cast<char*>(In), ChunkSize);
        // A read error and an early end are treated alike: the stream is incomplete either way.
        if (Read <= 0)
            RaiseInflate(Z, QStringLiteral("die Daten enden vor dem Ende des Datenstroms"));
        Z.next_in = In;
        Z.avail_in = uInt(Read);
        do {
            Z.next_out = Out;
            Z.avail_out = ChunkSize;
            Result = inflate(&Z, Z_NO_FLUSH);
            // Z_BUF_ERROR only means no progress was possible, as when the last round filled Out
            // exactly and no input remains; the next block continues. A stream asking for a preset
            // dictionary is rejected here.
            if (Result != Z_OK && Result != Z_STREAM_END && Result != Z_BUF_ERROR)
                RaiseInflate(Z, QStringLiteral("beschädigte Daten"));
            // Zipped is read in blocks, so its position may end up beyond the stream's end; bytes
            // behind that end are not expanded.
            WriteOut(Plain, Out, ChunkSize - Z.avail_out);
        } while (Z.avail_out == 0 && Result != Z_STREAM_END);
    }
}

QByteArray Deflate(const QByteArray& Plain, int Level)
{
    // QBuffer wants a non-const array; opening it read-only keeps Plain unmodified.
    QBuffer In(const_cast<QByteArray*>(&Plain));
    QByteArray Zipped;
    QBuffer Out(&Zipped);
    In.open(QIODevice::ReadOnly);
    Out.open(QIODevice::WriteOnly);
    DeflateDevice(In, Out, Level);
    return Zipped;
}

QByteArray Inflate(const QByteArray& Zipped)
{
    QBuffer In(const_cast<QByteArray*>(&Zipped));
    QByteArray Plain;
    QBuffer Out(&Plain);
    In.open(QIODevice::ReadOnly);
    Out.open(QIODevice::WriteOnly);
    InflateDevice(In, Out);
    return Plain;
}

bool IsZlibStream(const QByteArray& Head)
{
    if (Head.size() < 2)
        return false;
    // Without the unsigned cast, bytes from 0x80 up could turn negative and spoil the check sum.
    const uchar Cmf = uchar(Head[0]), Flg = uchar(Head[1]);
    // Example 0x78 0x9C: the low nibble is 8 (deflate), the high nibble 7 (32 KB window), 120 *
    // 256 + 156 = 30876 = 31 * 996, and bit 0x20 is clear. Other data can match by chance, as only
    // two bytes are examined.
    return (Cmf & 0x0f) == 8 && (Cmf >> 4) <= 7 && (Cmf * 256 + Flg) % 31 == 0 && !(Flg & 0x20);
}
