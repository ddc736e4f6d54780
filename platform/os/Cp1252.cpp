/*
 * Converts between bytes and Unicode. Only 0x80 to 0x9F need the table, the other bytes equal
 * their code points; encoding searches the same table inverted.
 */
#include "platform/os/Cp1252.h"

#include <QHash>

namespace {

// Indexed by byte minus 0x80: byte 0x80 gives 0x20AC. Entries must stay distinct, or the inverse
// table would lose a byte.
const char16_t HighHalf[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Built once, on first use; C++ makes that initialization thread-safe.
const QHash<char32_t, int>& EncodeTable()
{
    static const QHash<char32_t, int> Table = [] {
        QHash<char32_t, int> T;
        for (int i = 0; i < 32; ++i)
            T.insert(HighHalf[i], 0x80 + i);
        return T;
    }();
    return Table;
}

}  // namespace

QString Cp1252ToUnicode(const QByteArray& Bytes)
{
    QString Result;
    Result.reserve(Bytes.size());
    for (char c : Bytes) {
        auto b = static_cast<unsigned char>(c);
        Result.append(QChar(b >= 0x80 && b < 0xA0 ? HighHalf[b - 0x80] : char16_t(b)));
    }
    return Result;
}

int Cp1252Byte(char32_t Ch)
{
    if (Ch < 0x80 || (Ch >= 0xA0 && Ch <= 0xFF))
        return static_cast<int>(Ch);
    auto It = EncodeTable().constFind(Ch);
    return It == EncodeTable().constEnd() ? -1 : It.value();
}

QByteArray UnicodeToCp1252(const QString& Text, bool* Lossless)
{
    QByteArray Result;
    Result.reserve(Text.size());
    bool Ok = true;
    // Going through UCS-4 turns a surrogate pair into one "?" instead of two.
    for (char32_t Ch : Text.toUcs4()) {
        int b = Cp1252Byte(Ch);
        if (b < 0) {
            Ok = false;
            b = '?';
        }
        Result.append(static_cast<char>(b));
    }
    if (Lossless)
        *Lossless = Ok;
    return Result;
}
