/*
 * Round trips data through Deflate and Inflate, checks which two leading bytes count as a zlib
 * header and expects EDecompressionError for cut or altered streams.
 */
#include "platform/imaging/Zlib.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QByteArray Noise(int Size)
{
    QByteArray Bytes(Size, '\0');
    QRandomGenerator Random(42);
    for (char& C : Bytes)
        C = char(Random.bounded(4));  // compressible but not trivial
    return Bytes;
}

}  // namespace

TEST(Zlib, RoundTripsAroundTheChunkSize)
{
    // Sizes just below, at and above 4096 and a whole multiple of it; 0 shows that empty input
    // comes back empty.
    for (int Size : {0, 1, 4095, 4096, 4097, 3 * 4096, 100000}) {
        const QByteArray Plain = Noise(Size);
        EXPECT_EQ(Inflate(Deflate(Plain, 1)), Plain) << Size;
    }
}

TEST(Zlib, FastestLevelWritesTheMatchingHeader)
{
    const QByteArray Zipped = Deflate("BM", 1);
    EXPECT_EQ(Zipped.left(2), QByteArray("\x78\x01", 2));
    EXPECT_TRUE(IsZlibStream(Zipped));
}

TEST(Zlib, TruncatedOrDamagedDataRaises)
{
    const QByteArray Zipped = Deflate(Noise(20000), 1);
    // Five bytes are the four of the Adler-32 checksum and the last one of the compressed data.
    EXPECT_THROW(Inflate(Zipped.left(Zipped.size() - 5)), EDecompressionError);
    EXPECT_THROW(Inflate(Zipped.left(2)), EDecompressionError);
    QByteArray Damaged = Zipped;
    Damaged[Damaged.size() - 1] = char(Damaged[Damaged.size() - 1] ^ 0x55);  // Adler-32 no longer matches
    EXPECT_THROW(Inflate(Damaged), EDecompressionError);
}

TEST(Zlib, HeaderTest)
{
    // Read as one number, the two bytes must divide by 31: 0x7801 is 31 x 991, 0x7802 leaves a
    // remainder. 0x7820 divides too, but its second byte announces a preset dictionary, and it is
    // expected to be refused.
    const struct {
        QByteArray Head;
        bool Zlib;
    } Rows[] = {{QByteArray("\x78\x01", 2), true},  {QByteArray("\x78\x9c", 2), true},
                {QByteArray("\x78\xda", 2), true},  {QByteArray("BM", 2), false},
                {QByteArray("\xff\xd8", 2), false}, {QByteArray("\x78\x02", 2), false},
                {QByteArray("\x78", 1), false},     {QByteArray("\x78\x20", 2), false}};
    for (const auto& R : Rows)
        EXPECT_EQ(IsZlibStream(R.Head), R.Zlib) << R.Head.toHex().toStdString();
}
