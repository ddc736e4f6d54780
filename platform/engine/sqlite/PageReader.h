#pragma once
// Reads the rows of a damaged table file straight from its pages, trusting
// nothing the file says: every length, offset and page number is checked
// against the bytes that are there, every page is visited once, and a cell
// that does not decode is counted and skipped. Nothing here calls SQLite, so
// a file SQLite refuses to open still gives up what it holds.
//
// Rows come from two places: the row tree of the table "data" as far as it
// can be walked from its root, and leaf pages that no tree reaches any more
// (a damaged inner page or catalogue cuts them off), which count when their
// rows have the table's shape. Pages on the free list hold deleted rows and
// are never read.
#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <functional>
#include <vector>

namespace EngineSql::Pages {

struct Value {
    enum Kind : uint8_t { Null, Integer, Real, Text, Blob } Type = Null;
    int64_t Int = 0;
    double Float = 0;
    QByteArray Bytes;  // text in UTF-8 or blob bytes
    bool operator==(const Value&) const = default;
};

struct Row {
    int64_t RowId = 0;
    uint32_t Page = 0;  // the leaf page that holds its cell
    std::vector<Value> Values;
};

// The column kinds a row must have to be taken from a page no tree reaches.
enum class ColumnKind { Text, Integer, Real, Blob };

struct Found {
    std::vector<Row> Meta;  // rows of the table "meta"
    std::vector<Row> Data;  // rows of "data", ascending row ids, each id once
    // Cells of data pages that could not be decoded, or that lie on a page
    // (or reach an overflow page) whose checksum does not match: a value
    // read there may be changed, so such a row is lost, never kept.
    int64_t Unreadable = 0;
    // Rows the row tree still accounts for but nothing gave back: its inner
    // pages hold the row ids each child covers, so a child page that is cut
    // off or changed leaves a known gap (an estimate of one leaf's rows for
    // the open-ended last one). Unknown when the tree's root or its keys did
    // not survive.
    int64_t Missing = 0;
    bool MissingKnown = true;
    // Missing counts the row ids a gap covers, deleted ones included, or a
    // leaf's average for the open end: an upper bound, not a count.
    bool MissingEstimated = false;
    bool MetaFromTree = false;
};

class File {
public:
    // Phase 0: header and catalogue; 1: the other trees and the free list.
    explicit File(QByteArrayView Bytes, const std::function<void(int Phase, int Percent)>& Progress = nullptr);

    int PageSize() const { return Size; }
    uint32_t PageCount() const { return Count; }
    // The pages whose checksum does not match, in ascending order; none in
    // a file without checksums.
    std::vector<uint32_t> DamagedPages() const;

    // The rows of "meta" (five columns) as far as readable.
    std::vector<Row> MetaRows();
    // Phase 2: the rows of "data" with the given column kinds.
    Found DataRows(const std::vector<ColumnKind>& Columns, const std::function<void(int Percent)>& Progress = nullptr);

private:
    struct Cell {
        int64_t RowId = 0;
        std::vector<Value> Values;
    };
    QByteArrayView PageBytes(uint32_t Page) const;
    int HeaderOffset(uint32_t Page) const { return Page == 1 ? 100 : 0; }
    uint8_t PageType(uint32_t Page) const;
    int ChoosePageSize() const;
    int ReservedBytes() const;
    int PlausiblePages(int Size) const;
    // The leaf pages of the tree under Root in key order; marks every page
    // met in Seen.
    void Walk(uint32_t Root, std::vector<uint32_t>& Leaves, std::vector<uint8_t>& Seen, bool TableTree);
    void MarkFreeList();
    // Row id ranges (Low, High] of the data tree's children that lead to no
    // page of the tree; High < 0 for the open end. False when the tree has
    // no readable root or keys out of order.
    struct Gap {
        int64_t Low = 0, High = -1;
    };
    bool DataTreeGaps(std::vector<Gap>& Gaps) const;
    void CountMissing(Found& Result, int64_t TreeRows) const;
    // The cells of one table leaf page.
    // Cells that do not decode, or that reach an overflow page whose
    // checksum does not match, are left out and counted in Bad.
    std::vector<Cell> LeafCells(uint32_t Page, int64_t& Bad) const;
    // Damaged is set when an overflow page of the payload failed its checksum.
    bool ReadPayload(QByteArrayView Page, int At, int64_t PayloadSize, QByteArray& Payload, bool* Damaged = nullptr,
                     bool IndexCell = false) const;
    // The row ids an index of "data" holds, when every page of its tree is
    // there and passes its checksum; false otherwise.
    bool IndexRowIds(uint32_t Root, std::vector<int64_t>& Ids) const;
    // An intact index names every row the table had: the rows lost are
    // then counted, not estimated.
    void CountFromIndex(Found& Result) const;
    static bool DecodeRecord(const QByteArray& Payload, std::vector<Value>& Values);

    QByteArrayView Bytes;
    int Size = 4096;
    int Usable = 4096;
    uint32_t Count = 0;
    uint32_t DataRoot = 0, MetaRoot = 0;
    std::vector<uint8_t> Owner;  // per page: 0 none, 1 data tree, 2 meta tree, 3 other tree, 4 free
    std::vector<uint8_t> Broken; // per page: its checksum does not match
    std::vector<uint8_t> Dropped; // data leaves whose damage left no count of their rows: a gap
    std::vector<uint32_t> DataLeaves, MetaLeaves;
    std::vector<uint32_t> DataIndexRoots;
};

}  // namespace EngineSql::Pages
