/*
 * Orders UTF-8 text for SQLite without regard to case or to the accents of Latin-1 letters. SQLite
 * hands raw bytes and their lengths to one of two callbacks, and both end in CompareText. That
 * compares the folded texts first, and only for the case-sensitive collation does a second pass
 * over the unfolded characters separate texts that fold alike.
 */
#include "platform/engine/sqlite/Collation.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>

namespace EngineSql {

namespace {

// Code points of one UTF-8 text.
class Utf8Reader {
public:
    explicit Utf8Reader(QByteArrayView Text) : P(reinterpret_cast<const uint8_t*>(Text.data())), End(P + Text.size()) {}
    bool AtEnd() const { return P >= End; }
    // Call only while AtEnd() is false. A sequence cut short by the end of the text yields the
    // bits read so far, and a stray continuation byte stands for itself.
    uint32_t Next()
    {
        uint32_t C = *P++;
        int More = C >= 0xF0 ? 3 : C >= 0xE0 ? 2 : C >= 0xC0 ? 1 : 0;
        // Keeps the lead byte's payload bits: for C3 A9 the mask is 0x1F, leaving 3, and 3 << 6 |
        // 0x29 gives 0xE9.
        if (More)
            C &= 0x3F >> More;
        while (More-- > 0 && P < End)
            C = (C << 6) | (*P++ & 0x3F);
        return C;
    }

private:
    const uint8_t* P;
    const uint8_t* End;
};

// Above the 21 bits Utf8Reader can decode, so ÿ sorts after every other character.
constexpr uint32_t SortsLast = 0x7FFFFFFF;

// The folded form of one character: up to two code points.
int Fold(uint32_t C, uint32_t Out[2])
{
    static const char Latin1[] = "aaaaaa\0ceeeeiiiidnooooo\0ouuuuy\0\0aaaaaa\0ceeeeiiiidnooooo\0ouuuuy";
    if (C >= 'A' && C <= 'Z') {
        Out[0] = C + 32;
        return 1;
    }
    if (C < 0xC0) {
        Out[0] = C;
        return 1;
    }
    if (C == 0xFF) {
        Out[0] = SortsLast;
        return 1;
    }
    if (C > 0xFF) {
        Out[0] = C;
        return 1;
    }
    if (C == 0xDF) {
        Out[0] = Out[1] = 's';
        return 2;
    }
    if (C == 0xC6 || C == 0xE6) {
        Out[0] = 'a';
        Out[1] = 'e';
        return 2;
    }
    char Base = Latin1[C - 0xC0];
    // A zero entry has no base letter: Þ folds to þ, while × and ÷ stay themselves. For 0xFE the
    // index lands on the literal's closing zero.
    Out[0] = Base ? static_cast<uint32_t>(Base) : (C == 0xDE ? 0xFE : C);
    return 1;
}

class FoldedReader {
public:
    explicit FoldedReader(QByteArrayView Text) : In(Text) {}
    // The second letter of a folded ß or æ can still be waiting in Buf when the input is used up.
    bool AtEnd() const { return Pending == Count && In.AtEnd(); }
    uint32_t Next()
    {
        if (Pending == Count) {
            Count = Fold(In.Next(), Buf);
            Pending = 0;
        }
        return Buf[Pending++];
    }

private:
    Utf8Reader In;
    uint32_t Buf[2] = {0, 0};
    int Count = 0;
    int Pending = 0;
};

uint8_t FoldAscii(uint8_t C)
{
    return C >= 'A' && C <= 'Z' ? C + 32 : C;
}

int CompareFolded(QByteArrayView A, QByteArrayView B)
{
    // Plain ASCII folds one byte to one byte; the rest goes the long way.
    qsizetype N = std::min(A.size(), B.size()), i = 0;
    for (; i < N; ++i) {
        uint8_t CA = static_cast<uint8_t>(A[i]), CB = static_cast<uint8_t>(B[i]);
        if ((CA | CB) & 0x80)
            break;
        CA = FoldAscii(CA);
        CB = FoldAscii(CB);
        if (CA != CB)
            return CA < CB ? -1 : 1;
    }
    if (i == N)
        return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
    // Everything before i is ASCII in both texts, so the cut never splits a character.
    A = A.sliced(i);
    B = B.sliced(i);
    FoldedReader RA(A), RB(B);
    while (!RA.AtEnd() && !RB.AtEnd()) {
        uint32_t CA = RA.Next(), CB = RB.Next();
        if (CA != CB)
            return CA < CB ? -1 : 1;
    }
    return RA.AtEnd() ? (RB.AtEnd() ? 0 : -1) : 1;
}

bool IsUpper(uint32_t C)
{
    // 0xD7 is the multiplication sign, which has no lower case.
    return (C >= 'A' && C <= 'Z') || (C >= 0xC0 && C <= 0xDE && C != 0xD7);
}

uint32_t Lower(uint32_t C)
{
    return IsUpper(C) ? C + 32 : C;
}

int CompareTies(QByteArrayView A, QByteArrayView B)
{
    Utf8Reader RA(A), RB(B);
    while (!RA.AtEnd() && !RB.AtEnd()) {
        uint32_t CA = RA.Next(), CB = RB.Next();
        if (CA == CB)
            continue;
        // The same letter in two cases: "a" goes before "A".
        if (Lower(CA) == Lower(CB))
            return IsUpper(CA) ? 1 : -1;
        return CA < CB ? -1 : 1;
    }
    return RA.AtEnd() ? (RB.AtEnd() ? 0 : -1) : 1;
}

int CollateInsensitive(void*, int NA, const void* A, int NB, const void* B)
{
    return CompareText(QByteArrayView(static_cast<const char*>(A), NA),
                       QByteArrayView(static_cast<const char*>(B), NB), false);
}

int CollateSensitive(void*, int NA, const void* A, int NB, const void* B)
{
    return CompareText(QByteArrayView(static_cast<const char*>(A), NA),
                       QByteArrayView(static_cast<const char*>(B), NB), true);
}

}  // namespace

int CompareText(QByteArrayView A, QByteArrayView B, bool CaseSensitive)
{
    int R = CompareFolded(A, B);
    if (R != 0 || !CaseSensitive)
        return R;
    return CompareTies(A, B);
}

void RegisterCollations(sqlite3* Db)
{
    // Indexes are stored in the collation's order, so after a change to the folding or the tie
    // rule existing ones must be rebuilt.
    sqlite3_create_collation(Db, CaseInsensitiveCollation, SQLITE_UTF8, nullptr, &CollateInsensitive);
    sqlite3_create_collation(Db, CaseSensitiveCollation, SQLITE_UTF8, nullptr, &CollateSensitive);
}

}  // namespace EngineSql
