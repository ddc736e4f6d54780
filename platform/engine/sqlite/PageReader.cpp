/*
 * Recovers the rows of a SQLite file by reading its pages directly, so damage to some pages does
 * not cost the rows on the others. The constructor settles the page size, checks the page
 * checksums, walks the trees named by the catalogue and then the free list, and notes in Owner
 * which of them claimed a page. MetaRows and DataRows rely on that: they read the leaves of their
 * own tree and, where needed, table leaves that nothing claimed. DataRows also works out how many
 * rows are lost, first from key ranges that lead nowhere, then from an intact index if there is
 * one. That count comes after all leaves are read, because it needs the finished row list and the
 * Dropped marks set on the way.
 */
#include "platform/engine/sqlite/PageReader.h"

#include "platform/engine/sqlite/ChecksumVfs.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace EngineSql::Pages {

namespace {

// The type byte at the start of a b-tree page's header. Any other value there means the page is no
// tree page or its header is damaged.
constexpr uint8_t IndexInterior = 2, TableInterior = 5, IndexLeaf = 10, TableLeaf = 13;
// A page keeps the first owner it gets, so the order of the walks decides who has a page that two
// trees reach. Pages left at NoOwner are the ones searched for cut-off rows.
enum : uint8_t { NoOwner = 0, DataTree = 1, MetaTree = 2, OtherTree = 3, FreePage = 4 };

// The bytes go through unsigned char because plain char may be signed: 0x80 would then widen to a
// negative number and spoil the higher bytes.
uint32_t Be32(const char* P)
{
    const auto* U = reinterpret_cast<const unsigned char*>(P);
    return (uint32_t(U[0]) << 24) | (uint32_t(U[1]) << 16) | (uint32_t(U[2]) << 8) | uint32_t(U[3]);
}

uint16_t Be16(const char* P)
{
    const auto* U = reinterpret_cast<const unsigned char*>(P);
    return uint16_t((U[0] << 8) | U[1]);
}

// A varint of at most nine bytes inside [At, End); false when it runs past End.
bool Varint(const char* Data, int& At, int End, uint64_t& Result)
{
    Result = 0;
    for (int i = 0; i < 9; ++i) {
        if (At >= End)
            return false;
        const auto B = static_cast<unsigned char>(Data[At++]);
        // Eight bytes give seven bits each and the ninth gives all eight, 64 bits together. The
        // bytes 0x81 0x00 read as 1, then 1 * 128 + 0 = 128.
        if (i == 8) {
            Result = (Result << 8) | B;
            return true;
        }
        Result = (Result << 7) | (B & 0x7f);
        if (!(B & 0x80))
            return true;
    }
    return true;
}

bool IsMetaSection(const Value& V)
{
    static const char* const Sections[] = {"field", "index", "level", "autoinc", "rowid", "name", "layout", "password"};
    if (V.Type != Value::Text)
        return false;
    for (const char* S : Sections)
        if (V.Bytes == S)
            return true;
    return false;
}

// Tells a meta row by its content alone, for places where no tree vouches for it: loose pages, and
// five-column tables whose own rows could be mixed up with meta rows.
bool MetaShaped(const std::vector<Value>& V)
{
    return V.size() == 5 && IsMetaSection(V[0]) && V[1].Type == Value::Integer;
}

// Tests a decoded row against the table's columns. The number of values must match exactly and a
// null fits any column. Integer and real stand in for each other, since SQLite stores a real such
// as 3.0 in a REAL column as an integer.
bool Fits(const std::vector<Value>& V, const std::vector<ColumnKind>& Columns)
{
    if (V.size() != Columns.size())
        return false;
    for (size_t i = 0; i < V.size(); ++i) {
        const Value::Kind K = V[i].Type;
        if (K == Value::Null)
            continue;
        switch (Columns[i]) {
        case ColumnKind::Text:
            if (K != Value::Text && K != Value::Blob)
                return false;
            break;
        case ColumnKind::Integer:
        case ColumnKind::Real:
            if (K != Value::Integer && K != Value::Real)
                return false;
            break;
        case ColumnKind::Blob:
            break;
        }
    }
    return true;
}

}  // namespace

File::File(QByteArrayView FileBytes, const std::function<void(int, int)>& Progress) : Bytes(FileBytes)
{
    auto Report = [&](int Phase, int Percent) {
        if (Progress)
            Progress(Phase, Percent);
    };
    Report(0, 0);
    // The order of the next lines matters: the page count needs the page size, and ReservedBytes
    // reads pages, so it needs both.
    Size = ChoosePageSize();
    Count = static_cast<uint32_t>(Bytes.size() / Size);
    Usable = Size - ReservedBytes();
    // Pages are numbered from 1, so these tables have one slot more than there are pages and slot
    // 0 stays unused.
    Owner.assign(size_t(Count) + 1, NoOwner);
    Broken.assign(size_t(Count) + 1, 0);
    Dropped.assign(size_t(Count) + 1, 0);
    // Only pages that reserve room at their end carry a checksum. Without it Broken stays 0 for
    // the whole file, and damage shows only where a cell fails to decode.
    if (Usable < Size)
        for (uint32_t P = 1; P <= Count; ++P)
            Broken[P] = PageSealed(reinterpret_cast<const unsigned char*>(PageBytes(P).data()), Size) ? 0 : 1;
    if (Count == 0) {
        Report(0, 100);
        Report(1, 100);
        return;
    }
    // The catalogue on page 1 names the roots of the trees.
    std::vector<uint32_t> CatalogueLeaves;
    std::vector<uint8_t> Seen(size_t(Count) + 1, 0);
    Walk(1, CatalogueLeaves, Seen, true);
    std::vector<uint32_t> IndexRoots;
    for (uint32_t Leaf : CatalogueLeaves) {
        int64_t Bad = 0;
        for (const Cell& C : LeafCells(Leaf, Bad)) {
            // A catalogue row has five values: type, name, table name, root page and SQL text. A
            // row whose type, name or root has the wrong kind is passed over.
            if (C.Values.size() != 5 || C.Values[0].Type != Value::Text || C.Values[1].Type != Value::Text ||
                C.Values[3].Type != Value::Integer)
                continue;
            const int64_t Root = C.Values[3].Int;
            // Page 1 is the catalogue itself, and views and triggers have root 0, so a root below
            // 2 names no tree to walk.
            if (Root < 2 || Root > int64_t(Count))
                continue;
            if (C.Values[0].Bytes == "table" && C.Values[1].Bytes == "data" && !DataRoot)
                DataRoot = uint32_t(Root);
            else if (C.Values[0].Bytes == "table" && C.Values[1].Bytes == "meta" && !MetaRoot)
                MetaRoot = uint32_t(Root);
            else if (C.Values[0].Bytes == "index") {
                IndexRoots.push_back(uint32_t(Root));
                if (C.Values[2].Type == Value::Text && C.Values[2].Bytes == "data")
                    DataIndexRoots.push_back(uint32_t(Root));
            }
        }
    }
    for (uint32_t P = 1; P <= Count; ++P)
        if (Seen[P])
            Owner[P] = OtherTree;
    Report(0, 100);
    // If a damaged catalogue gives both tables the same root, the tree is walked as the meta table
    // only and DataLeaves stays empty.
    if (DataRoot && DataRoot != MetaRoot) {
        std::fill(Seen.begin(), Seen.end(), 0);
        Walk(DataRoot, DataLeaves, Seen, true);
        for (uint32_t P = 1; P <= Count; ++P)
            if (Seen[P] && Owner[P] == NoOwner)
                Owner[P] = DataTree;
    }
    if (MetaRoot) {
        std::fill(Seen.begin(), Seen.end(), 0);
        Walk(MetaRoot, MetaLeaves, Seen, true);
        for (uint32_t P = 1; P <= Count; ++P)
            if (Seen[P] && Owner[P] == NoOwner)
                Owner[P] = MetaTree;
    }
    // The leaves found here are thrown away; the walk serves to claim the index pages, so that the
    // free list cannot take them afterwards.
    for (size_t i = 0; i < IndexRoots.size(); ++i) {
        std::vector<uint32_t> Leaves;
        std::fill(Seen.begin(), Seen.end(), 0);
        Walk(IndexRoots[i], Leaves, Seen, false);
        for (uint32_t P = 1; P <= Count; ++P)
            if (Seen[P] && Owner[P] == NoOwner)
                Owner[P] = OtherTree;
        // Dividing by one more than the number of indexes leaves the last step to the end of the
        // phase: three indexes report 25, 50 and 75.
        Report(1, int(100 * (i + 1) / (IndexRoots.size() + 1)));
    }
    // Runs after the walks because it claims only pages without an owner: a page that a tree
    // reaches stays with the tree even if a damaged free list names it.
    MarkFreeList();
    // Leaves reached twice (a swapped inner page) are read once.
    auto Keep = [this, &Seen](std::vector<uint32_t>& Leaves, uint8_t Kind) {
        std::fill(Seen.begin(), Seen.end(), 0);
        std::vector<uint32_t> Own;
        for (uint32_t P : Leaves)
            if (Owner[P] == Kind && !Seen[P]) {
                Seen[P] = 1;
                Own.push_back(P);
            }
        Leaves.swap(Own);
    };
    // The data tree was walked before the meta tree, so a leaf both reach stays in DataLeaves and
    // falls out of MetaLeaves.
    Keep(DataLeaves, DataTree);
    Keep(MetaLeaves, MetaTree);
    Report(1, 100);
}

// The engine's files keep either nothing or their checksums at the end of
// each page. A damaged header byte must not shift every overflow
// computation, so a page whose checksum holds also tells.
int File::ReservedBytes() const
{
    // Byte 20 of the file header states the bytes reserved at each page's end. When it says
    // anything else, one page among the first 64 with a matching checksum is enough to overrule
    // it.
    if (Bytes.size() > 20 && uint8_t(Bytes[20]) == ChecksumBytes)
        return ChecksumBytes;
    for (uint32_t Page = 1; Page <= std::min<uint32_t>(Count, 64); ++Page)
        if (PageSealed(reinterpret_cast<const unsigned char*>(PageBytes(Page).data()), Size))
            return ChecksumBytes;
    return 0;
}

std::vector<uint32_t> File::DamagedPages() const
{
    std::vector<uint32_t> Pages;
    for (uint32_t P = 1; P <= Count; ++P)
        if (Broken[P])
            Pages.push_back(P);
    return Pages;
}

QByteArrayView File::PageBytes(uint32_t Page) const
{
    if (Page < 1 || Page > Count)
        return {};
    return Bytes.sliced(qsizetype(Page - 1) * Size, Size);
}

// Gives 0 for a page outside the file, which equals none of the tree page types, so callers need
// no range check of their own before asking.
uint8_t File::PageType(uint32_t Page) const
{
    QByteArrayView P = PageBytes(Page);
    if (P.isEmpty())
        return 0;
    return static_cast<uint8_t>(P[HeaderOffset(Page)]);
}

// Counts the pages that would look like tree pages if the file were cut into pieces of Candidate
// bytes. A wrong size puts most cuts in the middle of content, where type byte, cell count and
// cell offsets rarely agree.
int File::PlausiblePages(int Candidate) const
{
    const qsizetype Pages = Bytes.size() / Candidate;
    int Plausible = 0;
    for (qsizetype P = 0; P < Pages; ++P) {
        const char* Page = Bytes.data() + P * Candidate;
        const int Hdr = P == 0 ? 100 : 0;
        const auto Type = static_cast<uint8_t>(Page[Hdr]);
        if (Type != IndexInterior && Type != TableInterior && Type != IndexLeaf && Type != TableLeaf)
            continue;
        const int HeaderSize = (Type == IndexInterior || Type == TableInterior) ? 12 : 8;
        const int Cells = Be16(Page + Hdr + 3);
        // Cells lie behind the array of their two-byte offsets. A leaf with 3 cells has its array
        // end at 8 + 2 * 3 = 14, so an offset below 14 or beyond the page rules the page out. A
        // page with no cells proves nothing and is not counted.
        const int ArrayEnd = Hdr + HeaderSize + 2 * Cells;
        if (Cells == 0 || ArrayEnd > Candidate)
            continue;
        bool Inside = true;
        for (int c = 0; c < Cells && Inside; ++c) {
            const int At = Be16(Page + Hdr + HeaderSize + 2 * c);
            Inside = At >= ArrayEnd && At < Candidate;
        }
        Plausible += Inside ? 1 : 0;
    }
    return Plausible;
}

int File::ChoosePageSize() const
{
    int Stated = 0;
    if (Bytes.size() >= 100) {
        const int V = Be16(Bytes.data() + 16);
        // 65536 does not fit into the two bytes of the header field, so the format writes it as 1.
        // The test below also demands a power of two: 4096 & 4095 is 0, while 1000 & 999 is 992.
        Stated = V == 1 ? 65536 : V;
        if (Stated < 512 || Stated > 65536 || (Stated & (Stated - 1)))
            Stated = 0;
    }
    int Best = Stated ? Stated : 4096;
    int BestScore = Stated ? PlausiblePages(Stated) : -1;
    for (int Candidate = 512; Candidate <= 65536; Candidate *= 2) {
        if (Candidate == Stated)
            continue;
        const int Score = PlausiblePages(Candidate);
        // Strictly greater, so the size stated in the header wins a tie and gives way only to a
        // size that explains more pages.
        if (Score > BestScore) {
            Best = Candidate;
            BestScore = Score;
        }
    }
    return Best;
}

// Collects the leaves below Root, depth first. The stack is explicit and Seen stops loops, so
// child numbers changed by damage cannot make it run forever. The caller clears Seen beforehand
// and reads from it afterwards which pages were reached. Checksums are not looked at here; whoever
// reads the leaves decides about broken ones.
void File::Walk(uint32_t Root, std::vector<uint32_t>& Leaves, std::vector<uint8_t>& Seen, bool TableTree)
{
    const uint8_t Interior = TableTree ? TableInterior : IndexInterior;
    const uint8_t Leaf = TableTree ? TableLeaf : IndexLeaf;
    std::vector<uint32_t> Stack{Root};
    while (!Stack.empty()) {
        const uint32_t P = Stack.back();
        Stack.pop_back();
        if (P < 1 || P > Count || Seen[P])
            continue;
        const uint8_t Type = PageType(P);
        if (Type != Interior && Type != Leaf)
            continue;  // damaged or another tree's page: not ours to read
        Seen[P] = 1;
        if (Type == Leaf) {
            Leaves.push_back(P);
            continue;
        }
        QByteArrayView Page = PageBytes(P);
        const int Hdr = HeaderOffset(P);
        const int Cells = Be16(Page.data() + Hdr + 3);
        std::vector<uint32_t> Children;
        for (int c = 0; c < Cells; ++c) {
            const int Ptr = Hdr + 12 + 2 * c;
            if (Ptr + 2 > Size)
                break;
            const int At = Be16(Page.data() + Ptr);
            if (At + 4 > Size || At < Hdr + 12)
                continue;
            Children.push_back(Be32(Page.data() + At));
        }
        // The rightmost child has no cell of its own; its number stands in the page header. Left
        // out, the highest keys below this page would be lost.
        Children.push_back(Be32(Page.data() + Hdr + 8));
        // Pushed backwards, so the leaves come out in key order.
        for (auto It = Children.rbegin(); It != Children.rend(); ++It)
            Stack.push_back(*It);
    }
}

// Marks the free pages so that they are not searched as loose ones; rows deleted long ago could
// otherwise come back from them.
void File::MarkFreeList()
{
    if (Bytes.size() < 100)
        return;
    // A damaged header may point anywhere: the list is followed only while
    // it looks like one, and never past the number of free pages it states.
    uint32_t Trunk = Be32(Bytes.data() + 32);
    uint32_t Left = Be32(Bytes.data() + 36);
    for (uint32_t Steps = 0; Trunk >= 2 && Trunk <= Count && Steps < Count && Left > 0; ++Steps) {
        QByteArrayView Page = PageBytes(Trunk);
        const uint32_t Leaves = Be32(Page.data() + 4);
        // A trunk page holds the next trunk, a leaf count and the leaf numbers, four bytes each,
        // so a page of 4096 bytes has room for 1024 - 2 = 1022 leaves. The trunk counts as a free
        // page too: with 5 pages left it may list at most 4 leaves, which also keeps the
        // subtraction below from wrapping. A trunk met a second time already has an owner and ends
        // the loop.
        if (Owner[Trunk] != NoOwner || Leaves > uint32_t(Size / 4 - 2) || Leaves >= Left)
            break;
        Owner[Trunk] = FreePage;
        Left -= Leaves + 1;
        for (uint32_t i = 0; i < Leaves; ++i) {
            const uint32_t L = Be32(Page.data() + 8 + 4 * i);
            if (L >= 2 && L <= Count && Owner[L] == NoOwner)
                Owner[L] = FreePage;
        }
        Trunk = Be32(Page.data());
    }
}

// Lists the key ranges of the data tree whose pages cannot be reached. A range excludes Low and
// includes High; a negative High means no upper end. False means the inner pages contradict
// themselves and the ranges collected so far are of no use.
bool File::DataTreeGaps(std::vector<Gap>& Gaps) const
{
    // Dropped pages count as unreachable here. DataRows sets those marks while it reads the
    // leaves, so calling this earlier would miss their ranges.
    auto OfTree = [this](uint32_t P) {
        const uint8_t Type = PageType(P);
        return P >= 1 && P <= Count && Owner[P] == DataTree && !Dropped[P] &&
               (Type == TableLeaf || Type == TableInterior);
    };
    if (!DataRoot || !OfTree(DataRoot))
        return false;
    struct Span {
        uint32_t Page;
        Gap Range;
    };
    std::vector<Span> Stack{{DataRoot, Gap{}}};
    std::vector<uint8_t> Seen(size_t(Count) + 1, 0);
    Seen[DataRoot] = 1;
    // A page reached a second time (a swapped inner page) had its rows read
    // under its first key range; the second range counts as gone.
    auto Child = [&](uint32_t P, Gap Range) {
        if (OfTree(P) && !Seen[P]) {
            Seen[P] = 1;
            Stack.push_back({P, Range});
        } else {
            Gaps.push_back(Range);
        }
    };
    while (!Stack.empty()) {
        const Span S = Stack.back();
        Stack.pop_back();
        if (PageType(S.Page) != TableInterior)
            continue;
        QByteArrayView Page = PageBytes(S.Page);
        const int Hdr = HeaderOffset(S.Page);
        const int Cells = Be16(Page.data() + Hdr + 3);
        int64_t Low = S.Range.Low;
        for (int c = 0; c < Cells; ++c) {
            const int Ptr = Hdr + 12 + 2 * c;
            if (Ptr + 2 > Size)
                return false;
            int At = Be16(Page.data() + Ptr);
            if (At < Hdr + 12 || At + 4 > Size)
                return false;
            const uint32_t ChildPage = Be32(Page.data() + At);
            At += 4;
            uint64_t Key = 0;
            // A cell's key is the highest row id its child may hold. The keys must rise and stay
            // within the range handed down from above, or the page cannot be used to measure gaps.
            if (!Varint(Page.data(), At, Size, Key) || int64_t(Key) <= Low ||
                (S.Range.High >= 0 && int64_t(Key) > S.Range.High))
                return false;
            Child(ChildPage, Gap{Low, int64_t(Key)});
            Low = int64_t(Key);
        }
        // With a range of 100 to 200 and the keys 120 and 150, the children get 100 to 120, 120 to
        // 150 and, for this rightmost one, 150 to 200.
        Child(Be32(Page.data() + Hdr + 8), Gap{Low, S.Range.High});
    }
    return true;
}

// Turns the gaps into a number of missing rows. Result.Data must already be complete and ascending
// by row id, since it is searched by halving.
void File::CountMissing(Found& Result, int64_t TreeRows) const
{
    std::vector<Gap> Gaps;
    if (!DataTreeGaps(Gaps)) {
        Result.MissingKnown = false;
        return;
    }
    // The keys of a damaged inner page may be changed: the gaps they give
    // are no count.
    for (uint32_t P = 1; P <= Count; ++P)
        if (Broken[P] && Owner[P] == DataTree && PageType(P) == TableInterior)
            Result.MissingEstimated = true;
    // Average rows per leaf, rounded: 250 rows on 4 leaves give (250 + 2) / 4 = 63. It stands in
    // for the width of a gap without an upper end. With no leaves there is no average, and such a
    // gap makes the number unknown.
    const int64_t PerLeaf = DataLeaves.empty() ? 0 : (TreeRows + int64_t(DataLeaves.size()) / 2) / int64_t(DataLeaves.size());
    for (const Gap& G : Gaps) {
        // Rows of a gap may still have come back from a page no tree reaches.
        const auto From = std::upper_bound(Result.Data.begin(), Result.Data.end(), G.Low,
                                           [](int64_t Id, const Row& R) { return Id < R.RowId; });
        const auto To = G.High < 0 ? Result.Data.end()
                                   : std::upper_bound(From, Result.Data.end(), G.High,
                                                      [](int64_t Id, const Row& R) { return Id < R.RowId; });
        const int64_t Back = To - From;
        if (G.High < 0 && PerLeaf == 0)
            Result.MissingKnown = false;
        // The width of a gap is only the most it can have held, as ids may have been unused. A gap
        // from 100 to 150 with 20 rows found elsewhere adds 30 and marks the total as an estimate.
        const int64_t Claimed = G.High < 0 ? PerLeaf : G.High - G.Low;
        if (Claimed > Back)
            Result.MissingEstimated = true;
        Result.Missing += std::max<int64_t>(0, Claimed - Back);
    }
}

// Puts a cell's payload together from the part in its page and the chain of overflow pages. False
// means the chain or the sizes cannot be right. A broken overflow page does not stop the reading;
// it sets Damaged, and the caller must then reject the cell.
bool File::ReadPayload(QByteArrayView Page, int At, int64_t PayloadSize, QByteArray& Payload, bool* Damaged,
                       bool IndexCell) const
{
    const int64_t MaxLocal = IndexCell ? (int64_t(Usable - 12) * 64 / 255) - 23 : Usable - 35;
    int64_t Local = PayloadSize;
    if (PayloadSize > MaxLocal) {
        const int64_t MinLocal = (int64_t(Usable - 12) * 32 / 255) - 23;
        const int64_t K = MinLocal + (PayloadSize - MinLocal) % (Usable - 4);
        // With 4096 usable bytes a table leaf keeps up to 4061 bytes in the page. A payload of
        // 5000 is over that: MinLocal is 489, K is 489 + 4511 % 4092 = 908, and the remaining 4092
        // bytes fill exactly one overflow page.
        Local = K <= MaxLocal ? K : MinLocal;
    }
    // A payload larger than the whole file cannot be real.
    if (PayloadSize < 0 || PayloadSize > Bytes.size() || At + Local > Size)
        return false;
    Payload.resize(qsizetype(PayloadSize));
    std::memcpy(Payload.data(), Page.data() + At, size_t(Local));
    int64_t Done = Local;
    if (Done == PayloadSize)
        return true;
    if (At + Local + 4 > Size)
        return false;
    uint32_t Next = Be32(Page.data() + At + Local);
    for (uint32_t Steps = 0; Done < PayloadSize; ++Steps) {
        // A live row's chain never enters a free page, so that ends the reading, as does a number
        // outside the file. Steps bounds the chain by the page count.
        if (Next < 2 || Next > Count || Steps > Count || Owner[Next] == FreePage)
            return false;
        if (Damaged && Broken[Next])
            *Damaged = true;
        QByteArrayView Over = PageBytes(Next);
        // Four bytes of each overflow page hold the number of the next one, and the reserved end
        // of the page is not payload either.
        const int64_t Take = std::min<int64_t>(PayloadSize - Done, Usable - 4);
        std::memcpy(Payload.data() + Done, Over.data() + 4, size_t(Take));
        Done += Take;
        Next = Be32(Over.data());
    }
    return true;
}

// Splits a record into its values. The header lists one type number per value and the body holds
// the values in the same order. On false, Values may hold the part decoded so far and must not be
// used.
bool File::DecodeRecord(const QByteArray& Payload, std::vector<Value>& Values)
{
    const char* D = Payload.constData();
    const int End = int(Payload.size());
    int At = 0;
    uint64_t HeaderSize = 0;
    // The stated header size includes the bytes of the size itself, so a value smaller than what
    // was just read is damage.
    if (!Varint(D, At, End, HeaderSize) || HeaderSize < uint64_t(At) || HeaderSize > uint64_t(End))
        return false;
    std::vector<uint64_t> Types;
    while (At < int(HeaderSize)) {
        uint64_t T = 0;
        if (!Varint(D, At, int(HeaderSize), T))
            return false;
        Types.push_back(T);
    }
    int Body = int(HeaderSize);
    Values.clear();
    Values.reserve(Types.size());
    for (uint64_t T : Types) {
        Value V;
        int64_t Len = 0;
        if (T == 0) {
            V.Type = Value::Null;
        } else if (T <= 6 || T == 7) {
            // Indexed by type number. The lengths leave the pattern at 5 and 6, which take 6 and 8
            // bytes; entry 7 is the eight-byte real.
            static const int IntLen[] = {0, 1, 2, 3, 4, 6, 8, 8};
            Len = IntLen[T];
            if (Body + Len > End)
                return false;
            uint64_t U = 0;
            for (int i = 0; i < Len; ++i)
                U = (U << 8) | static_cast<unsigned char>(D[Body + i]);
            if (T == 7) {
                V.Type = Value::Real;
                std::memcpy(&V.Float, &U, sizeof U);
            } else {
                // Sign-extended from Len bytes.
                const int Shift = 64 - 8 * int(Len);
                V.Type = Value::Integer;
                // The single byte 0xFE is shifted up by 56 and back down again, which gives -2.
                // Eight bytes need no shift and are taken as they are.
                V.Int = Shift ? int64_t(U << Shift) >> Shift : int64_t(U);
            }
        } else if (T == 8 || T == 9) {
            V.Type = Value::Integer;
            V.Int = T == 9 ? 1 : 0;
        } else if (T >= 12) {
            // Type 19 is a text of (19 - 12) / 2 = 3 bytes, type 18 a blob of 3. The length is
            // compared with what remains, not added to Body first, because a damaged type can make
            // it too large to add.
            Len = int64_t((T - 12) / 2);
            if (Len > End - Body)
                return false;
            V.Type = (T & 1) ? Value::Text : Value::Blob;
            V.Bytes = QByteArray(D + Body, qsizetype(Len));
        } else {
            return false;  // 10 and 11 are reserved
        }
        Body += int(Len);
        Values.push_back(std::move(V));
    }
    // The values must use up the payload exactly. This catches many changed type numbers that
    // would otherwise decode into shifted values.
    return Body == End;
}

// Collects the row ids an index names, ascending. Unlike Walk it gives up at the first defect,
// since an index with one page left out would make lost rows look as if they had never existed.
bool File::IndexRowIds(uint32_t Root, std::vector<int64_t>& Ids) const
{
    Ids.clear();
    std::vector<uint32_t> Stack{Root};
    std::vector<uint8_t> Seen(size_t(Count) + 1, 0);
    while (!Stack.empty()) {
        const uint32_t P = Stack.back();
        Stack.pop_back();
        if (P < 2 || P > Count || Seen[P] || Broken[P])
            return false;
        Seen[P] = 1;
        const uint8_t Type = PageType(P);
        if (Type != IndexLeaf && Type != IndexInterior)
            return false;
        const bool Interior = Type == IndexInterior;
        const int HeaderSize = Interior ? 12 : 8;
        QByteArrayView Page = PageBytes(P);
        const int Cells = Be16(Page.data() + 3);
        for (int c = 0; c < Cells; ++c) {
            const int Ptr = HeaderSize + 2 * c;
            if (Ptr + 2 > Size)
                return false;
            int At = Be16(Page.data() + Ptr);
            if (At < HeaderSize || At + (Interior ? 4 : 0) >= Size)
                return false;
            // Inner index pages carry entries of their own, not just keys to steer by, so their
            // cells give a child and a row id as well.
            if (Interior) {
                Stack.push_back(Be32(Page.data() + At));
                At += 4;
            }
            uint64_t PayloadSize = 0;
            QByteArray Payload;
            bool OverflowDamaged = false;
            std::vector<Value> Values;
            // The last value of an index record is the row id of the table row it points to.
            if (!Varint(Page.data(), At, Size, PayloadSize) || PayloadSize > uint64_t(INT64_MAX) ||
                !ReadPayload(Page, At, int64_t(PayloadSize), Payload, &OverflowDamaged, true) || OverflowDamaged ||
                !DecodeRecord(Payload, Values) || Values.empty() || Values.back().Type != Value::Integer)
                return false;
            Ids.push_back(Values.back().Int);
        }
        if (Interior)
            Stack.push_back(Be32(Page.data() + 8));
    }
    std::sort(Ids.begin(), Ids.end());
    // One index names a row once, so a repeated id shows that the index does not hold together.
    return std::adjacent_find(Ids.begin(), Ids.end()) == Ids.end();
}

// Replaces the estimate of CountMissing by an exact count, taken from the first index on the data
// table that reads without a defect. If none does, the estimate stands.
void File::CountFromIndex(Found& Result) const
{
    // Without checksums a changed index page would pass for an intact one.
    if (Usable == Size)
        return;
    std::vector<int64_t> Ids;
    for (uint32_t Root : DataIndexRoots) {
        if (!IndexRowIds(Root, Ids))
            continue;
        // Every row the index names and nothing gave back is lost: a count.
        // Both lists ascend.
        int64_t Lost = 0;
        auto Back = Result.Data.begin();
        for (int64_t Id : Ids) {
            while (Back != Result.Data.end() && Back->RowId < Id)
                ++Back;
            if (Back == Result.Data.end() || Back->RowId != Id)
                ++Lost;
        }
        // Rows already reported as unreadable are among the lost ones and are not counted twice:
        // 1000 ids in the index, 960 rows back and 15 unreadable leave 25 missing.
        Result.Missing = std::max<int64_t>(0, Lost - Result.Unreadable);
        Result.MissingKnown = true;
        Result.MissingEstimated = false;
        return;
    }
}

// Decodes the cells of a table leaf and adds those that fail to Bad, which the caller sets to
// zero. The checksum of the page itself is not tested here, as DataRows wants the cells of a
// broken page for counting; a broken overflow page does cost the cell.
std::vector<File::Cell> File::LeafCells(uint32_t PageNo, int64_t& Bad) const
{
    std::vector<Cell> Result;
    QByteArrayView Page = PageBytes(PageNo);
    if (Page.isEmpty())
        return Result;
    const int Hdr = HeaderOffset(PageNo);
    const int Cells = Be16(Page.data() + Hdr + 3);
    for (int c = 0; c < Cells; ++c) {
        const int Ptr = Hdr + 8 + 2 * c;
        if (Ptr + 2 > Size) {
            // The offsets from here on lie outside the page, so this cell and all after it count
            // as bad at once.
            Bad += Cells - c;
            break;
        }
        int At = Be16(Page.data() + Ptr);
        uint64_t PayloadSize = 0, RowId = 0;
        QByteArray Payload;
        Cell Out;
        bool OverflowDamaged = false;
        if (At < Hdr + 8 || At >= Size || !Varint(Page.data(), At, Size, PayloadSize) ||
            !Varint(Page.data(), At, Size, RowId) || PayloadSize > uint64_t(INT64_MAX) ||
            !ReadPayload(Page, At, int64_t(PayloadSize), Payload, &OverflowDamaged) || OverflowDamaged ||
            !DecodeRecord(Payload, Out.Values)) {
            ++Bad;
            continue;
        }
        Out.RowId = int64_t(RowId);
        Result.push_back(std::move(Out));
    }
    return Result;
}

// Gives the meta rows ordered by section and number. The first row found for a pair is kept, and
// the tree's leaves are read before any loose page.
std::vector<Row> File::MetaRows()
{
    std::map<std::pair<QByteArray, int64_t>, Row> Rows;
    auto Take = [&](uint32_t P, bool Shaped) {
        int64_t Bad = 0;
        for (Cell& C : LeafCells(P, Bad)) {
            if (C.Values.size() != 5 || (Shaped && !MetaShaped(C.Values)))
                continue;
            if (C.Values[0].Type != Value::Text || C.Values[1].Type != Value::Integer)
                continue;
            // The key is copied out first, because the next line moves the values away.
            auto Key = std::make_pair(C.Values[0].Bytes, C.Values[1].Int);
            Rows.emplace(Key, Row{C.RowId, P, std::move(C.Values)});
        }
    };
    for (uint32_t P : MetaLeaves)
        Take(P, false);
    bool FromTree = false;
    for (const auto& [Key, R] : Rows)
        FromTree = FromTree || Key.first == "field";
    // Loose pages are searched only when the tree gave no field row. Their rows must also start
    // with a known section name, since leaves of other tables may be among them.
    if (!FromTree)
        for (uint32_t P = 2; P <= Count; ++P)
            if (Owner[P] == NoOwner && PageType(P) == TableLeaf)
                Take(P, true);
    std::vector<Row> Result;
    for (auto& [Key, R] : Rows)
        Result.push_back(std::move(R));
    return Result;
}

// Gathers the rows of the data table from its tree and from loose leaves. The map holds one row
// per id and hands them over in ascending order, which both counts at the end depend on.
Found File::DataRows(const std::vector<ColumnKind>& Columns, const std::function<void(int)>& Progress)
{
    Found Result;
    // A cell whose id breaks the ascending order of its page was changed by
    // the damage; it yields to a row of the same id that keeps the order.
    struct Candidate {
        Row R;
        int Rank;  // 0 tree page in order, 1 loose page in order, 2 out of order
    };
    std::map<int64_t, Candidate> Rows;
    std::vector<uint32_t> Loose;
    for (uint32_t P = 2; P <= Count; ++P)
        if (Owner[P] == NoOwner && PageType(P) == TableLeaf)
            Loose.push_back(P);
    const size_t Total = DataLeaves.size() + Loose.size();
    size_t Done = 0;
    int64_t TreeRows = 0;
    auto Take = [&](uint32_t P, bool Tree) {
        int64_t Bad = 0;
        std::vector<Cell> Cells = LeafCells(P, Bad);
        if (Broken[P]) {
            // Every value of a page whose checksum does not match may be
            // changed: none of its rows is kept. Its cells tell how many
            // there were when they still decode in order; otherwise the
            // page counts as cut off, by the keys of the page above it.
            if (Tree) {
                bool Ordered = Bad == 0;
                for (size_t i = 1; i < Cells.size() && Ordered; ++i)
                    Ordered = Cells[i].RowId > Cells[i - 1].RowId;
                if (Ordered) {
                    Result.Unreadable += int64_t(Cells.size());
                    TreeRows += int64_t(Cells.size());
                } else {
                    // The page's range then turns up as a gap in DataTreeGaps, so its rows are
                    // estimated there and not added to Unreadable as well.
                    Dropped[P] = 1;
                }
            }
            ++Done;
            if (Progress)
                Progress(int(100 * Done / (Total ? Total : 1)));
            return;
        }
        if (Tree)
            TreeRows += int64_t(Cells.size());
        std::vector<Cell> Kept;
        for (Cell& C : Cells) {
            // In a table of five columns a meta row could pass for a data row by its kinds alone,
            // so such rows are sorted out by their shape.
            if (!Fits(C.Values, Columns) || (Columns.size() == 5 && MetaShaped(C.Values))) {
                // Loose pages hold other tables' rows too; only a tree page's
                // cells are known to be rows of this table.
                if (Tree)
                    ++Bad;
                continue;
            }
            Kept.push_back(std::move(C));
        }
        if (Tree)
            Result.Unreadable += Bad;
        for (size_t i = 0; i < Kept.size(); ++i) {
            const bool AfterPrev = i == 0 || Kept[i].RowId > Kept[i - 1].RowId;
            const bool BeforeNext = i + 1 == Kept.size() || Kept[i].RowId < Kept[i + 1].RowId;
            // For the ids 10, 11, 900, 12 the cells 900 and 12 both get rank 2, as the break alone
            // does not show which of them was changed. They are still kept unless a row of the
            // same id has a better rank.
            const int Rank = (AfterPrev && BeforeNext) ? (Tree ? 0 : 1) : 2;
            auto It = Rows.find(Kept[i].RowId);
            // On equal rank the earlier row stays. The tree's leaves are taken first.
            if (It != Rows.end() && It->second.Rank <= Rank)
                continue;
            // Only the values are moved out; the id stays behind for the comparison with the next
            // cell.
            Rows[Kept[i].RowId] = Candidate{Row{Kept[i].RowId, P, std::move(Kept[i].Values)}, Rank};
        }
        ++Done;
        if (Progress)
            Progress(int(100 * Done / (Total ? Total : 1)));
    };
    for (uint32_t P : DataLeaves)
        Take(P, true);
    for (uint32_t P : Loose)
        Take(P, false);
    if (Progress)
        Progress(100);
    Result.Data.reserve(Rows.size());
    for (auto& [Id, C] : Rows)
        Result.Data.push_back(std::move(C.R));
    // The estimate goes first, because the index count overwrites it where it succeeds and leaves
    // it alone where it does not.
    CountMissing(Result, TreeRows);
    CountFromIndex(Result);
    Result.MetaFromTree = !MetaLeaves.empty();
    return Result;
}

}  // namespace EngineSql::Pages
