#pragma once
// Where each row of an intact table file lies: the leaf page of its cell and
// the overflow pages of its payload, found by walking the file's row tree
// the plain way (the file is intact, so nothing is checked). Tests damage
// pages and then know exactly which rows the damage may take.
#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace PageMap {

struct CellPlace {
    int64_t RowId = 0;
    std::set<uint32_t> Pages;  // 1-based
    QByteArray Payload;        // the record as stored, to find a marker in
};

inline uint32_t Be(const QByteArray& B, qsizetype At, int Len)
{
    uint32_t V = 0;
    for (int i = 0; i < Len; ++i)
        V = (V << 8) | uint8_t(B[At + i]);
    return V;
}

inline uint64_t Varint(const QByteArray& B, qsizetype& At)
{
    uint64_t V = 0;
    for (int i = 0; i < 9; ++i) {
        const auto C = uint8_t(B[At++]);
        if (i == 8)
            return (V << 8) | C;
        V = (V << 7) | (C & 0x7f);
        if (!(C & 0x80))
            break;
    }
    return V;
}

inline int PageSize(const QByteArray& File)
{
    const uint32_t V = Be(File, 16, 2);
    return V == 1 ? 65536 : int(V);
}

// The page size less the bytes each page keeps at its end (the checksum).
inline int UsableSize(const QByteArray& File)
{
    return PageSize(File) - uint8_t(File[20]);
}

// The cells of the table tree under Root, in key order.
inline std::vector<CellPlace> Cells(const QByteArray& File, uint32_t Root)
{
    const int Size = PageSize(File);
    const int Usable = UsableSize(File);
    std::vector<CellPlace> Out;
    std::function<void(uint32_t)> Walk = [&](uint32_t Page) {
        const qsizetype Base = qsizetype(Page - 1) * Size;
        const qsizetype Hdr = Base + (Page == 1 ? 100 : 0);
        const uint8_t Type = uint8_t(File[Hdr]);
        const int Count = int(Be(File, Hdr + 3, 2));
        if (Type == 5) {
            for (int c = 0; c < Count; ++c)
                Walk(Be(File, Base + Be(File, Hdr + 12 + 2 * c, 2), 4));
            Walk(Be(File, Hdr + 8, 4));
            return;
        }
        for (int c = 0; c < Count; ++c) {
            qsizetype At = Base + Be(File, Hdr + 8 + 2 * c, 2);
            CellPlace Cell;
            const auto P = int64_t(Varint(File, At));
            Cell.RowId = int64_t(Varint(File, At));
            Cell.Pages.insert(Page);
            const int64_t X = Usable - 35, M = (int64_t(Usable - 12) * 32 / 255) - 23;
            int64_t Local = P;
            if (P > X) {
                const int64_t K = M + (P - M) % (Usable - 4);
                Local = K <= X ? K : M;
            }
            Cell.Payload = File.mid(At, Local);
            uint32_t Next = Local < P ? Be(File, At + Local, 4) : 0;
            while (Next) {
                Cell.Pages.insert(Next);
                const qsizetype O = qsizetype(Next - 1) * Size;
                Cell.Payload += File.mid(O + 4, std::min<int64_t>(P - Cell.Payload.size(), Usable - 4));
                Next = Be(File, O, 4);
            }
            Out.push_back(std::move(Cell));
        }
    };
    Walk(Root);
    return Out;
}

// The root page of the table Name from the catalogue on page 1.
inline uint32_t RootOf(const QByteArray& File, const QByteArray& Name)
{
    for (const CellPlace& C : Cells(File, 1)) {
        // type, name, tbl_name, rootpage, sql: the root is the fourth value.
        qsizetype At = 0;
        const QByteArray& R = C.Payload;
        const auto HeaderSize = qsizetype(Varint(R, At));
        std::vector<uint64_t> Types;
        while (At < HeaderSize)
            Types.push_back(Varint(R, At));
        qsizetype Body = HeaderSize;
        QByteArray Values[5];
        int64_t Root = 0;
        for (size_t i = 0; i < Types.size() && i < 5; ++i) {
            const uint64_t T = Types[i];
            static const int IntLen[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
            const qsizetype Len = T >= 12 ? qsizetype((T - 12) / 2) : IntLen[T];
            Values[i] = R.mid(Body, Len);
            if (i == 3)
                Root = T == 9 ? 1 : int64_t(Be(R, Body, int(Len)));
            Body += Len;
        }
        if (Values[0] == "table" && Values[1] == Name)
            return uint32_t(Root);
    }
    return 0;
}

}  // namespace PageMap
