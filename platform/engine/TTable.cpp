#include "platform/engine/TTable.h"

#include "platform/engine/FilterExpression.h"
#include "platform/engine/PasswordHash.h"
#include "platform/engine/RowWriteCheck.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace {

constexpr int WindowRows = 128;
// The first window after an open is small: a table is often opened to read
// one row, and a walk goes on with full windows.
constexpr int OpenWindowRows = 16;
// A walk that has refilled its window twice reads larger windows: each read
// of the file costs a few statements and their locks, which a long scan
// then pays less often.
constexpr int WalkWindowRows = 512;
// How long one look at the file's version serves the moves of a walk over
// a detail's masters.
constexpr int AheadCheckMs = 5;

enum KeySlot { KeyForFind = 0, KeyRangeStart = 1, KeyRangeEnd = 2 };

using Storage::FromStored;
using Storage::ToStored;

bool IsDate(TFieldType T)
{
    return T == ftDate || T == ftTime || T == ftDateTime;
}

// The matches of a lookup as one text: column, options, type and value.
QString MatchesKey(const std::vector<Storage::Match>& Matches)
{
    QString Key;
    for (const Storage::Match& M : Matches) {
        Key += QString::number(M.Column) + QLatin1Char(M.CaseInsensitive ? 'i' : 's') +
               QLatin1Char(M.Partial ? 'p' : 'w');
        const QVariant& V = M.Value;
        if (!V.isValid() || V.isNull()) {
            Key += QLatin1Char('n');
            continue;
        }
        QString Text;
        switch (V.typeId()) {
        case QMetaType::Double:
            Text = QString::number(V.toDouble(), 'g', 17);
            break;
        case QMetaType::QByteArray:
            Text = QString::fromLatin1(V.toByteArray().toHex());
            break;
        default:
            Text = V.toString();
        }
        Key += QString::number(V.typeId()) + QLatin1Char(':') + QString::number(Text.size()) + QLatin1Char(':') + Text;
    }
    return Key;
}

}  // namespace

struct TTable::Impl {
    std::shared_ptr<Storage::TableStore> Store;
    TDatabase* Db = nullptr;
    Storage::Order Order;
    int OrderIndex = -1;
    Storage::Range Range;
    Storage::RowBlock Window;
    Storage::RowBlock Spare;  // storage for the next window
    int Pos = -1;
    // What the window was read at: the file's version, and this process's
    // writes to it. Version 0 stands for "not known", which the next check
    // takes as changed.
    uint64_t Version = 0;
    uint64_t LocalWrites = 0;
    // Whether a move checked the window against the file since it was read.
    bool Checked = true;
    // Whether the window shows rows read ahead for a master.
    bool FromAhead = false;
    // Whether the read that filled the window found no row beyond it in
    // that direction: while the file stays as it was, a move past the window
    // needs no read.
    bool EndAfter = false, EndBefore = false;
    // Windows refilled in a row by a walk in one direction.
    int Refills = 0;
    // The columns whose value was asked for since the window was read: the
    // window a walk reads next asks the file for those and the order's
    // fields alone, so a walk that reads few fields of a wide row, or none,
    // spends nothing on the others. A value the window left out is read
    // with its whole row when first asked for (Full), kept until the next
    // move, and the walk's next window asks for its column again.
    std::vector<bool> Asked;
    std::vector<bool> Wanted;
    Storage::RowBlock Full;
    uint64_t FullVersion = 0;
    int WalkLimit() const { return Refills >= 2 ? WalkWindowRows : WindowRows; }
    std::array<std::vector<QVariant>, 3> Keys;
    std::array<std::vector<bool>, 3> Assigned;
    int EditingKey = KeyForFind;
    std::optional<int64_t> LockedRow;  // the row this cursor edits
    std::vector<QVariant> EditSeen;    // that row as the edit read it (stored form)
    // A detail that follows its master often shows only its first row
    // before the master moves on: that row alone is read then.
    int FirstWindow = WindowRows;
    // Whether the detail moved since its master last moved: a detail that is
    // walked reads a whole window on the master's next move.
    bool DetailWalked = false;
    // Whether the window was read from the first row under the range, order,
    // filter and link that hold now: a First right after the open or a
    // master's move finds it read. Every change of those drops it.
    bool FirstLoaded = false;
    // A walked detail reads past its master's range, from the master's key
    // on, so that the master's next moves find their rows read: one read
    // serves several masters while the file stays as it was.
    struct AheadRows {
        Storage::RowBlock Rows;
        Storage::Key From;
        uint64_t Version = 0;
        uint64_t LocalWrites = 0;
        bool Complete = false;  // no row of the order after the last one
        bool Valid = false;
        int Shown = 0;  // the row after the last key shown: the next one starts there
        // A walk used up the rows read ahead: the next read takes more.
        bool UsedUp = false;
        // When the file's version was last compared: a walk over the
        // masters moves on faster than stations commit, so one look at the
        // file serves the moves of the next few milliseconds, as one look
        // serves a walk through a window.
        QElapsedTimer Checked;
    } Ahead;
    bool ReadAhead = false;  // set by a master's move of a walked detail
    // The filter as the store tests it; null when it cannot or none is on.
    std::shared_ptr<const Storage::Condition> Filter;
    // A linked detail whose master is closed, empty or inserting shows no row.
    bool MasterEmpty = false;

    // Where FindKey found no row: the keys of its length that lie strictly
    // between the last row before the missed key and the first row after
    // it, at one version of the file under one order, range and filter. A
    // caller that probes key after key the table does not hold (the plan
    // rows of a new booking, tooth by tooth and code by code) then pays one
    // look at the file's version per probe instead of a statement. It is
    // learnt at the second miss in a row, so a single miss costs what it
    // did. A commit of any station and a write of this process (the version
    // and the local writes), another order, range or filter, and a close
    // drop it.
    struct KeyGap {
        bool Valid = false;
        size_t Fields = 0;
        Storage::RowBlock Below, Above;  // no row: nothing on that side
        uint64_t Version = 0;
        uint64_t LocalWrites = 0;
        Storage::Order Order;
        Storage::Range Range;
    } Gap;
    bool MissedBefore = false;
    uint64_t MissedAtLocalWrites = 0;  // this process's writes to the file at that miss

    // The range with the filter as a read applies it now.
    Storage::Range ReadRange() const
    {
        Storage::Range R = Range;
        R.Filter = Filter;
        R.FilterCounts = false;
        return R;
    }

    // Whether no row of the key K exists, as a gap learnt at the version the
    // file still has shows.
    bool InGap(const Storage::Key& K)
    {
        if (!Gap.Valid || K.size() != Gap.Fields || MasterEmpty || !SameOrder(Order, Gap.Order) ||
            !SameRange(ReadRange(), Gap.Range))
            return false;
        if ((Gap.Below.Count() > 0 && CompareKey(Gap.Below, 0, K) >= 0) ||
            (Gap.Above.Count() > 0 && CompareKey(Gap.Above, 0, K) <= 0))
            return false;
        if (Gap.LocalWrites != Store->LocalVersion() || Store->DataVersion() != Gap.Version) {
            Gap.Valid = false;
            return false;
        }
        return true;
    }

    // After a miss of the key K: at the second miss in a row, reads the rows
    // on both sides of K. Not while this process writes the file between the
    // misses (a key looked up before each new row is posted): every post
    // would void the gap before it was asked, and learning it doubled the
    // statements of such a run.
    void LearnGap(const Storage::Key& K)
    {
        Gap.Valid = false;
        if (K.empty() || MasterEmpty || Order.Descending)
            return;
        const uint64_t Writes = Store->LocalVersion();
        if (!MissedBefore || MissedAtLocalWrites != Writes) {
            MissedBefore = true;
            MissedAtLocalWrites = Writes;
            return;
        }
        const Storage::Range R = ReadRange();
        Storage::Seek After;
        After.Kind = Storage::SeekKind::AtOrAfter;
        After.Values = K;
        Store->Fetch(Order, R, After, 1, Gap.Above, 0);
        const uint64_t V = Store->ReadVersion();
        // Before every row of the key: row ids are positive.
        Storage::Seek Before;
        Before.Kind = Storage::SeekKind::Before;
        Before.From.Values = K;
        Before.From.RowId = 0;
        Store->Fetch(Order, R, Before, 1, Gap.Below, 0);
        // Both reads saw one commit, and it holds no row of K.
        if (V == 0 || Store->ReadVersion() != V || (Gap.Above.Count() > 0 && CompareKey(Gap.Above, 0, K) <= 0) ||
            (Gap.Below.Count() > 0 && CompareKey(Gap.Below, 0, K) >= 0))
            return;
        Gap.Fields = K.size();
        Gap.Version = V;
        Gap.LocalWrites = Store->LocalVersion();
        Gap.Order = Order;
        Gap.Range = R;
        Gap.Valid = true;
    }

    // A row Locate found and has not moved to yet.
    struct Probe {
        std::vector<Storage::Match> Matches;
        uint64_t Version = 0;
        Storage::RowBlock Row;
        bool Same(const std::vector<Storage::Match>& Other) const
        {
            if (Other.size() != Matches.size())
                return false;
            for (size_t i = 0; i < Other.size(); ++i)
                if (Other[i].Column != Matches[i].Column || Other[i].Value != Matches[i].Value ||
                    Other[i].CaseInsensitive != Matches[i].CaseInsensitive || Other[i].Partial != Matches[i].Partial)
                    return false;
            return true;
        }
    };
    std::optional<Probe> Located;

    // Lookups answered at one version of the file under one order and
    // range: a lookup or calculated field asks the same keys again on every
    // move of its cursor, and a read of the file costs statements and locks
    // where the version costs one read of the header. A miss is kept too.
    struct LookupCache {
        uint64_t Version = 0;
        Storage::Order Order;
        Storage::Range Range;
        std::unordered_map<QString, std::optional<std::vector<QVariant>>> Rows;
        void Clear() { Rows.clear(); Version = 0; }
    } Lookups;
    // A cached lookup's rows for the matches under the order and range that
    // hold now, at Version; null when not known.
    const std::optional<std::vector<QVariant>>* CachedLookup(const QString& Key, uint64_t FileVersion)
    {
        if (FileVersion == 0 || FileVersion != Lookups.Version || !SameOrder(Order, Lookups.Order) ||
            !SameRange(Range, Lookups.Range)) {
            Lookups.Clear();
            return nullptr;
        }
        auto It = Lookups.Rows.find(Key);
        return It == Lookups.Rows.end() ? nullptr : &It->second;
    }
    void KeepLookup(const QString& Key, uint64_t FileVersion, std::optional<std::vector<QVariant>> Row)
    {
        if (FileVersion == 0)
            return;
        // Bounded: a walk over a large table with a lookup per row keeps
        // only what the next rows are likely to ask again.
        if (FileVersion != Lookups.Version || Lookups.Rows.size() >= 1024) {
            Lookups.Rows.clear();
            Lookups.Version = FileVersion;
            Lookups.Order = Order;
            Lookups.Range = Range;
        }
        Lookups.Rows.emplace(Key, std::move(Row));
    }
    static bool SameOrder(const Storage::Order& A, const Storage::Order& B)
    {
        return A.Columns == B.Columns && A.CaseSensitive == B.CaseSensitive && A.Descending == B.Descending;
    }
    static bool SameRange(const Storage::Range& A, const Storage::Range& B)
    {
        return A.Start == B.Start && A.End == B.End && A.Filter == B.Filter && A.FilterCounts == B.FilterCounts;
    }

    bool HasRow() const { return Pos >= 0 && Pos < Window.Count(); }

    // Compares the leading key fields of a row of B with K in the order.
    int CompareKey(const Storage::RowBlock& B, int Row, const Storage::Key& K) const
    {
        for (size_t i = 0; i < K.size(); ++i) {
            const Storage::RowBlock::Cell& Cell = B.At(Row, Order.Columns[i]);
            if (Cell.Kind == Storage::CellKind::Integer && K[i].typeId() == QMetaType::LongLong) {
                const qint64 V = K[i].toLongLong();
                if (Cell.Int != V)
                    return (Cell.Int < V) != Order.Descending ? -1 : 1;
                continue;
            }
            int C = Store->Compare(B.Value(Row, Order.Columns[i]), K[i], Order.CaseSensitive[i]);
            if (C != 0)
                return Order.Descending ? -C : C;
        }
        return 0;
    }

    // Shows the rows of the link key K from the rows read ahead; false when
    // they do not hold every such row for sure, or the file changed since.
    bool ShowAhead(const Storage::Key& K, bool Fresh)
    {
        const Storage::RowBlock& A = Ahead.Rows;
        if (!Ahead.Valid || K.size() != Ahead.From.size() || !KeyAtOrAfterFrom(K))
            return false;
        int Start = Ahead.Shown > 0 && Ahead.Shown <= A.Count() && CompareKey(A, Ahead.Shown - 1, K) < 0 ? Ahead.Shown : 0;
        while (Start < A.Count() && CompareKey(A, Start, K) < 0)
            ++Start;
        int End = Start;
        while (End < A.Count() && CompareKey(A, End, K) == 0)
            ++End;
        if (End == A.Count() && !Ahead.Complete) {
            Ahead.UsedUp = true;
            return false;
        }
        if (!Fresh && Store->LocalVersion() != Ahead.LocalWrites) {
            Ahead.Valid = false;
            return false;
        }
        if (!Fresh && !(Ahead.Checked.isValid() && !Ahead.Checked.hasExpired(AheadCheckMs))) {
            if (Store->DataVersion() != Ahead.Version) {
                Ahead.Valid = false;
                return false;
            }
            Ahead.Checked.start();
        }
        Ahead.Shown = End;
        Storage::RowBlock W;
        W.Reset(A.Columns());
        for (int r = Start; r < End; ++r)
            W.Append(A, r);
        Located.reset();
        Window = std::move(W);
        Pos = Window.Count() > 0 ? 0 : -1;
        Version = Ahead.Version;
        LocalWrites = Ahead.LocalWrites;
        Checked = true;
        FromAhead = true;
        EndAfter = EndBefore = true;
        FirstLoaded = true;
        return true;
    }

    // Whether K lies at or after the key the rows were read from.
    bool KeyAtOrAfterFrom(const Storage::Key& K) const
    {
        for (size_t i = 0; i < K.size(); ++i) {
            int C = Store->Compare(K[i], Ahead.From[i], Order.CaseSensitive[i]);
            if (C != 0)
                return (Order.Descending ? -C : C) > 0;
        }
        return true;
    }

    // Reads ahead from the link key K, then shows its rows.
    bool LoadAhead(const Storage::Key& K)
    {
        Ahead.Valid = false;
        Storage::Range R;
        R.Start = K;
        R.Filter = Filter;
        Storage::Seek S;
        S.Kind = Storage::SeekKind::AtOrAfter;
        S.Values = K;
        Ahead.LocalWrites = Store->LocalVersion();
        Ahead.Checked.start();
        const int Limit = Ahead.UsedUp ? WalkWindowRows : WindowRows;
        Ahead.UsedUp = false;
        Store->Fetch(Order, R, S, Limit, Ahead.Rows, 0);
        // Rows whose version is not known are confirmed by no moment.
        Ahead.Version = Store->ReadVersion();
        if (Ahead.Version == 0)
            Ahead.Checked.invalidate();
        Ahead.From = K;
        Ahead.Shown = 0;
        Ahead.Complete = Ahead.Rows.Count() < Limit;
        Ahead.Valid = true;
        return ShowAhead(K, true);
    }

    // Shows one row read at the file's version V as the window.
    void Show(Storage::RowBlock&& B, uint64_t V)
    {
        Window = std::move(B);
        Pos = 0;
        Version = V;
        LocalWrites = Store->LocalVersion();
        Checked = false;
        FromAhead = false;
        EndAfter = EndBefore = false;
        FirstLoaded = false;
    }
    int64_t RowId() const { return Window.RowId(Pos); }

    Storage::Position PositionOf(const Storage::RowBlock& B, int Row) const
    {
        Storage::Position P;
        P.RowId = B.RowId(Row);
        for (int c : Order.Columns)
            P.Values.push_back(B.Value(Row, c));
        return P;
    }
    Storage::Position Current() const { return PositionOf(Window, Pos); }
    std::vector<QVariant> SeenRow()
    {
        std::vector<QVariant> Row(static_cast<size_t>(Window.Columns()));
        for (int c = 0; c < Window.Columns(); ++c) {
            int At = 0;
            const Storage::RowBlock& B = RowOf(c, At);
            Row[static_cast<size_t>(c)] = B.Value(At, c);
        }
        return Row;
    }

    // The block and row holding the current row's value of Column; a value
    // the window left out is read with the whole row, once per move. The
    // row is read as the file holds it now: where another station changed
    // it since the window was read, the values are the newer ones, as the
    // window would show them after the check of the next move.
    const Storage::RowBlock& RowOf(int Column, int& Row)
    {
        if (static_cast<size_t>(Column) < Asked.size())
            Asked[static_cast<size_t>(Column)] = true;
        if (Window.At(Pos, Column).Kind != Storage::CellKind::Absent) {
            Row = Pos;
            return Window;
        }
        Row = 0;
        if (Full.Count() == 1 && Full.RowId(0) == RowId() && FullVersion == Version)
            return Full;
        Storage::RowBlock B;
        if (!Store->ReadRow(RowId(), B)) {
            // Gone since: its fields read as empty until the next move.
            B.Reset(Window.Columns());
            B.AddRow(RowId());
        }
        Full = std::move(B);
        FullVersion = Version;
        return Full;
    }

    // The value of Field in row Row of B, the block RowOf gave; Stored,
    // where given, is that cell in stored form already taken, so that a
    // text is not decoded twice.
    static QVariant FieldValue(const TTable& T, const TField& Field, const Storage::RowBlock& B, int Row,
                               const QVariant* Stored)
    {
        const int Column = Field.FieldNo();
        const Storage::RowBlock::Cell& C = B.At(Row, Column);
        switch (C.Kind) {
        case Storage::CellKind::Null:
        case Storage::CellKind::Absent:
            return QVariant();
        case Storage::CellKind::Blob:
            return T.InternalLoadBlob(Field);
        case Storage::CellKind::Text:
            if (IsDate(Field.DataType())) {
                TDateTime D = 0;
                return Storage::StoredToDateTime(B.Text(Row, Column), D) ? QVariant(D) : QVariant();
            }
            return Stored ? *Stored : QVariant(QString::fromUtf8(B.Text(Row, Column)));
        case Storage::CellKind::Integer:
            return FromStored(Field.DataType(), Stored ? *Stored : QVariant(static_cast<qint64>(C.Int)));
        case Storage::CellKind::Real:
            return FromStored(Field.DataType(), Stored ? *Stored : QVariant(C.Real));
        }
        return QVariant();
    }

    // The columns a walk's next window asks for; null: all of them.
    const std::vector<bool>* WalkColumns()
    {
        const size_t N = static_cast<size_t>(Window.Columns());
        if (Asked.size() != N)
            return nullptr;
        Wanted.assign(N, false);
        bool All = true;
        for (size_t c = 0; c < N; ++c) {
            Wanted[c] = Asked[c];
            All = All && Asked[c];
        }
        if (All)
            return nullptr;
        for (int c : Order.Columns)
            Wanted[static_cast<size_t>(c)] = true;
        return &Wanted;
    }

    // Reads rows from the seek into the window, in the order's direction.
    // SkipVisible: the skip passes over rows of the filter only.
    bool Load(const Storage::Seek& S, bool Backward, int64_t Skip = 0, int Limit = WindowRows, bool SkipVisible = false,
              const std::vector<bool>* Columns = nullptr)
    {
        if (MasterEmpty)
            return false;
        Located.reset();
        Range.Filter = Filter;
        // The block of the window before last is read into again: a window
        // of a wide table is large, and a fresh one each time costs more
        // than reading its rows.
        Storage::RowBlock B = std::move(Spare);
        Range.FilterCounts = SkipVisible;
        try {
            Store->Fetch(Order, Range, S, Limit, B, Skip, Columns);
        } catch (...) {
            Range.FilterCounts = false;
            throw;
        }
        Range.FilterCounts = false;
        const uint64_t V = Store->ReadVersion();
        if (B.Count() == 0)
            return false;
        if (Backward)
            B.Reverse();
        Refills = 0;
        FirstLoaded = S.Kind == Storage::SeekKind::First && Skip == 0;
        const bool Short = B.Count() < Limit;
        // An equal seek reads the rows of one key only: rows of other keys
        // may follow.
        EndAfter = Backward ? S.Kind == Storage::SeekKind::Last : Short && S.Kind != Storage::SeekKind::Equal;
        EndBefore = Backward ? Short : S.Kind == Storage::SeekKind::First && Skip == 0;
        Spare = std::move(Window);
        Window = std::move(B);
        Asked.assign(static_cast<size_t>(Window.Columns()), false);
        Pos = Backward ? Window.Count() - 1 : 0;
        Version = V;
        LocalWrites = Store->LocalVersion();
        Checked = false;
        FromAhead = false;
        return true;
    }

    // Stands on the row at P, or on its neighbour when it is gone or outside
    // the range: the next one, else the prior one; no row when none is left.
    // Only that row is read; the next move reads ahead.
    void LoadAt(const Storage::Position& P)
    {
        Storage::Seek S;
        S.Kind = Storage::SeekKind::After;
        S.From = P;
        S.From.RowId += Order.Descending ? 1 : -1;
        if (Load(S, false, 0, 1))
            return;
        S.Kind = Storage::SeekKind::Before;
        S.From = P;
        if (Load(S, true, 0, 1))
            return;
        Window.Clear();
        Pos = -1;
    }

    // The row of the window under the id, while the window is fresh; -1
    // otherwise, when the file must be asked.
    int FreshRowOf(int64_t Id)
    {
        if (!HasRow())
            return -1;
        int Row = -1;
        for (int r = 0; r < Window.Count() && Row < 0; ++r)
            if (Window.RowId(r) == Id)
                Row = r;
        return Row >= 0 && WindowFresh() ? Row : -1;
    }

    // Stands on one row of a fresh window as LoadAt would after reading it.
    void StandOn(int Row)
    {
        Storage::RowBlock W;
        W.Reset(Window.Columns());
        W.Append(Window, Row);
        Located.reset();
        Window = std::move(W);
        Pos = 0;
        Refills = 0;
        Checked = true;
        FromAhead = false;
        EndAfter = EndBefore = false;
        FirstLoaded = false;
    }

    void PositionOn(int64_t RowId)
    {
        if (const int Row = FreshRowOf(RowId); Row >= 0) {
            StandOn(Row);
            return;
        }
        Storage::RowBlock B;
        if (Store->ReadRow(RowId, B))
            LoadAt(PositionOf(B, 0));
    }

    // Whether the window shows the row as the file holds it now: read at the
    // version the file still has, with no write of this process since.
    bool WindowFresh()
    {
        return HasRow() && Version != 0 && LocalWrites == Store->LocalVersion() && Store->DataVersion() == Version;
    }

    // Drops the window when the file changed since it was read.
    void CheckFresh()
    {
        Checked = true;
        if (HasRow() && Store->DataVersion() != Version)
            Resync();
    }

    // Before a move. Reading the file's version costs a system call, so a
    // walk does it only on its first move in a window and when the window
    // refills; writes of this process through other cursors are seen at once.
    void CheckMove(bool Refill)
    {
        if (!HasRow())
            return;
        if (Store->LocalVersion() != LocalWrites)
            Resync();
        else if ((Refill || !Checked) && !AheadConfirmed())
            CheckFresh();
    }

    // Whether the window shows rows read ahead whose file version was
    // confirmed moments ago.
    bool AheadConfirmed() const
    {
        return FromAhead && Ahead.Valid && Version != 0 && Version == Ahead.Version && Ahead.Checked.isValid() &&
               !Ahead.Checked.hasExpired(AheadCheckMs);
    }

    void Resync()
    {
        Storage::Position Old = Current();
        Storage::RowBlock B;
        if (Store->ReadRow(Old.RowId, B))
            LoadAt(PositionOf(B, 0));
        else
            LoadAt(Old);
    }

    Storage::Key KeyOf(const TTable& T, const QVariantList& Values) const
    {
        Storage::Key K;
        for (int i = 0; i < Values.size() && i < Order.Size(); ++i) {
            const TField& F = T.IndexFields(i);
            K.push_back(ToStored(F.DataType(), F.Convert(Values[i], false)));
        }
        return K;
    }
};

struct TTable::MasterLink : TDataLink {
    explicit MasterLink(TTable& Detail) : Detail(Detail) {}
    TTable& Detail;

protected:
    void ActiveChanged() override { Detail.MasterChanged(); }
    void DataSetChanged() override { Detail.MasterChanged(); }
    void DataSetScrolled(int) override { Detail.MasterChanged(); }
};

TTable::TTable(TSession* Session) : d(std::make_unique<Impl>()), Owner(Session ? Session : &TSession::Default())
{
}

TTable::~TTable()
{
    try {
        Close();
    } catch (...) {
        LogSwallowedError(QStringLiteral("Tabelle %1 beim Schließen").arg(Table));
    }
}

QString TTable::DisplayName() const
{
    return Table.isEmpty() ? QStringLiteral("Tabelle") : Table;
}

void TTable::CheckClosed() const
{
    if (Active())
        DatabaseError(QStringLiteral("Operation bei geöffneter Tabelle %1 nicht möglich.").arg(DisplayName()));
}

void TTable::SetDatabaseName(const QString& Value)
{
    CheckClosed();
    Database = Value;
}

void TTable::SetTableName(const QString& Value)
{
    CheckClosed();
    Table = Value;
}

TDatabase& TTable::ConnectedDatabase() const
{
    if (Database.isEmpty())
        DatabaseError(QStringLiteral("Für die Tabelle %1 ist keine Datenbank angegeben.").arg(DisplayName()));
    return Owner->OpenDatabase(Database);
}

TDatabase* TTable::DatabaseObject() const
{
    return d->Db;
}

bool TTable::CanModify() const
{
    return Active() && !ReadOnly;
}

int64_t TTable::RowsRead() const
{
    return d->Store ? d->Store->RowsRead() : 0;
}

void TTable::ResetRowsRead()
{
    if (d->Store)
        d->Store->ResetRowsRead();
}

namespace {

int ResolveIndex(const TIndexDefs& Indexes, const QString& IndexName, const QString& FieldNames, const QString& Table)
{
    if (!FieldNames.isEmpty()) {
        QStringList Want;
        for (const QString& F : FieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            Want << F.trimmed();
        for (int i = 0; i < Indexes.Count(); ++i) {
            QStringList Have = Indexes[i].FieldList();
            bool Leading = Have.size() >= Want.size();
            for (int k = 0; Leading && k < Want.size(); ++k)
                Leading = Have[k].trimmed().compare(Want[k], Qt::CaseInsensitive) == 0;
            if (Leading)
                return i;
        }
        DatabaseError(QStringLiteral("Kein Index für die Felder %1 (Tabelle %2).").arg(FieldNames, Table),
                      TDbErrorKind::IndexNotFound);
    }
    if (!IndexName.isEmpty()) {
        int At = Indexes.IndexOf(IndexName);
        if (At < 0)
            DatabaseError(QStringLiteral("Index %1 nicht gefunden (Tabelle %2).").arg(IndexName, Table),
                          TDbErrorKind::IndexNotFound);
        return At;
    }
    for (int i = 0; i < Indexes.Count(); ++i)
        if (Indexes[i].Options & ixPrimary)
            return i;
    return -1;
}

Storage::Order OrderOf(const Storage::TableMeta& Meta, int Index)
{
    Storage::Order O;
    if (Index < 0)
        return O;
    const TIndexDef& Def = Meta.Indexes[Index];
    for (const QString& Name : Def.FieldList()) {
        O.Columns.push_back(Meta.Fields.IndexOf(Name.trimmed()));
        O.CaseSensitive.push_back(!(Def.Options & ixCaseInsensitive));
    }
    O.Descending = (Def.Options & ixDescending) != 0;
    return O;
}

}  // namespace

void TTable::ChangeOrder()
{
    d->Ahead.Valid = false;
    int Index = ResolveIndex(d->Store->Meta().Indexes, OrderIndexName, OrderFieldNames, DisplayName());
    bool Had = d->HasRow();
    int64_t RowId = Had ? d->RowId() : 0;
    d->OrderIndex = Index;
    d->Order = OrderOf(d->Store->Meta(), Index);
    d->Range = Storage::Range();
    d->FirstLoaded = false;
    if (Linked()) {
        MasterChanged();
        return;
    }
    if (Had)
        d->PositionOn(RowId);
    else
        InternalFirst();
    SettleOnVisible();
    CalculateFields();
    DataEvent(deDataSetChange);
}

void TTable::SetIndexName(const QString& Value)
{
    if (!Active()) {
        OrderIndexName = Value;
        OrderFieldNames.clear();
        return;
    }
    CheckBrowseMode();
    ResolveIndex(d->Store->Meta().Indexes, Value, QString(), DisplayName());
    OrderIndexName = Value;
    OrderFieldNames.clear();
    ChangeOrder();
}

void TTable::SetIndexFieldNames(const QString& Value)
{
    if (!Active()) {
        OrderFieldNames = Value;
        OrderIndexName.clear();
        return;
    }
    CheckBrowseMode();
    ResolveIndex(d->Store->Meta().Indexes, QString(), Value, DisplayName());
    OrderFieldNames = Value;
    OrderIndexName.clear();
    ChangeOrder();
}

int TTable::IndexFieldCount() const
{
    return d->Order.Size();
}

TField& TTable::IndexFields(int Index) const
{
    int Column = d->Order.Columns.at(static_cast<size_t>(Index));
    if (TField* F = FieldOfColumn(Column))
        return *F;
    for (int i = 0; i < FieldCount(); ++i)
        if (!Fields(i).Calculated() && Fields(i).FieldNo() == Column)
            return Fields(i);
    DatabaseError(QStringLiteral("Indexfeld %1 nicht gefunden (Tabelle %2).").arg(Index).arg(DisplayName()),
                  TDbErrorKind::FieldNotFound);
}

void TTable::InternalOpen()
{
    TDatabase& Db = ConnectedDatabase();
    auto Store = Db.Store().OpenTable(Table);
    int Index = ResolveIndex(Store->Meta().Indexes, OrderIndexName, OrderFieldNames, DisplayName());
    const Storage::TableMeta& Meta = Store->Meta();
    if (!Meta.PasswordHash.isEmpty() && !EnginePasswords::AnyMatches(Owner->Passwords(), Meta.PasswordSalt, Meta.PasswordHash))
        DatabaseError(QStringLiteral("Ungültiges Kennwort für die Tabelle %1.").arg(DisplayName()), TDbErrorKind::Password);
    if (!Store->LockOpen(Exclusive))
        DatabaseError(Exclusive ? QStringLiteral("Die Tabelle %1 wird bereits verwendet und kann nicht exklusiv geöffnet werden.").arg(DisplayName())
                                : QStringLiteral("Die Tabelle %1 ist von einem anderen Benutzer exklusiv geöffnet.").arg(DisplayName()),
                      TDbErrorKind::TableInUse);
    d->Store = std::move(Store);
    d->Db = &Db;
    Db.Attach(this);
    const TFieldDefs& Defs = d->Store->Meta().Fields;
    BindFields(Defs);
    d->OrderIndex = Index;
    d->Order = OrderOf(d->Store->Meta(), Index);
    d->Range = Storage::Range();
    d->FirstLoaded = false;
    ApplyMasterRange();
    d->FirstWindow = OpenWindowRows;
    for (int k = 0; k < 3; ++k) {
        d->Keys[static_cast<size_t>(k)].assign(static_cast<size_t>(Defs.Count()), QVariant());
        d->Assigned[static_cast<size_t>(k)].assign(static_cast<size_t>(Defs.Count()), false);
    }
}

void TTable::InternalClose()
{
    d->Ahead = Impl::AheadRows();
    InternalEndEdit();
    if (d->Store)
        d->Store->UnlockOpen();
    // A database destroyed while this table refused to close has left the
    // session and detached nothing.
    const std::vector<TDatabase*>& Open = Owner->Databases();
    if (d->Db && std::find(Open.begin(), Open.end(), d->Db) != Open.end())
        d->Db->Detach(this);
    d->Db = nullptr;
    d->Store.reset();
    d->Lookups.Clear();
    d->Gap = Impl::KeyGap();
    d->MissedBefore = false;
    d->Window.Clear();
    d->Pos = -1;
    d->Range = Storage::Range();
    d->FirstLoaded = false;
}

bool TTable::InternalFirst()
{
    const int Limit = d->FirstWindow;
    d->FirstWindow = WindowRows;
    if (d->ReadAhead) {
        d->ReadAhead = false;
        const Storage::Key K = *d->Range.Start;
        if (d->ShowAhead(K, false) || d->LoadAhead(K))
            return d->HasRow();
    }
    if (d->FirstLoaded && !d->MasterEmpty) {
        d->CheckMove(false);
        if (d->HasRow() && d->EndBefore) {
            d->Pos = 0;
            return true;
        }
    }
    if (d->Load(Storage::Seek{}, false, 0, Limit))
        return true;
    d->Window.Clear();
    d->Pos = -1;
    return false;
}

bool TTable::InternalLast()
{
    Storage::Seek S;
    S.Kind = Storage::SeekKind::Last;
    if (d->Load(S, true))
        return true;
    d->Window.Clear();
    d->Pos = -1;
    return false;
}

bool TTable::InternalNext()
{
    d->DetailWalked = true;
    d->CheckMove(d->Pos + 1 >= d->Window.Count());
    if (!d->HasRow())
        return false;
    if (d->Pos + 1 < d->Window.Count()) {
        ++d->Pos;
        return true;
    }
    if (d->EndAfter)
        return false;
    Storage::Seek S;
    S.Kind = Storage::SeekKind::After;
    S.From = d->Current();
    const int Limit = d->WalkLimit();
    const int Refills = d->Refills > 0 ? d->Refills : 0;
    const bool Loaded = d->Load(S, false, 0, Limit, false, d->WalkColumns());
    d->Refills = Refills + 1;
    return Loaded;
}

bool TTable::InternalPrior()
{
    d->DetailWalked = true;
    d->CheckMove(d->Pos <= 0);
    if (!d->HasRow())
        return false;
    if (d->Pos > 0) {
        --d->Pos;
        return true;
    }
    if (d->EndBefore)
        return false;
    Storage::Seek S;
    S.Kind = Storage::SeekKind::Before;
    S.From = d->Current();
    const int Limit = -d->Refills >= 2 ? WalkWindowRows : WindowRows;
    const int Refills = d->Refills < 0 ? d->Refills : 0;
    const bool Loaded = d->Load(S, true, 0, Limit, false, d->WalkColumns());
    d->Refills = Refills - 1;
    return Loaded;
}

bool TTable::InternalHasRow() const
{
    return d->HasRow();
}

int TTable::InternalRecNo() const
{
    d->CheckFresh();
    if (!d->HasRow())
        return 0;
    Storage::Position P = d->Current();
    return static_cast<int>(d->Store->Count(d->Order, d->Range, &P) + 1);
}

bool TTable::InternalSetRecNo(int Value)
{
    Storage::Seek S;
    return d->Load(S, false, Value - 1);
}

int TTable::InternalRecordCount() const
{
    if (d->MasterEmpty)
        return 0;
    return static_cast<int>(d->Store->Count(d->Order, d->Range, nullptr));
}

void TTable::InternalRefresh()
{
    // A view refreshed on every move of another cursor reads nothing while
    // the file stays as its window was read.
    if (d->HasRow() && !d->WindowFresh())
        d->Resync();
    else if (d->HasRow())
        d->Checked = true;
    else
        InternalFirst();
}

QVariant TTable::InternalCurrentValue(const TField& Field) const
{
    int Row = 0;
    const Storage::RowBlock& B = d->RowOf(Field.FieldNo(), Row);
    return Impl::FieldValue(*this, Field, B, Row, nullptr);
}

bool TTable::InternalStoredValue(const TField& Field, TStoredValue& Value) const
{
    int Row = 0;
    const Storage::RowBlock& B = d->RowOf(Field.FieldNo(), Row);
    const Storage::RowBlock::Cell& C = B.At(Row, Field.FieldNo());
    switch (C.Kind) {
    case Storage::CellKind::Absent:
    case Storage::CellKind::Null:
        Value.Kind = TStoredValue::svNull;
        return true;
    case Storage::CellKind::Integer:
        Value.Kind = TStoredValue::svInteger;
        Value.Int = C.Int;
        return true;
    case Storage::CellKind::Real:
        Value.Kind = TStoredValue::svReal;
        Value.Real = C.Real;
        return true;
    case Storage::CellKind::Text:
        Value.Kind = TStoredValue::svText;
        Value.Bytes = B.Text(Row, Field.FieldNo());
        return true;
    case Storage::CellKind::Blob:
        break;
    }
    return false;
}

QByteArray TTable::InternalLoadBlob(const TField& Field) const
{
    return d->Store->ReadBlob(d->RowId(), Field.FieldNo());
}

void TTable::InternalReadForEdit(std::vector<QVariant>& Values)
{
    int64_t RowId = d->RowId();
    LockRow(RowId);
    d->LockedRow = RowId;
    try {
        // Row ids are never reused, so a row under this id is the row the
        // cursor showed; the edit starts from its latest values, which a
        // window still fresh shows already.
        if (!d->WindowFresh())
            d->Resync();
        if (!d->HasRow() || d->RowId() != RowId)
            DatabaseError(QStringLiteral("Der Datensatz wurde von einem anderen Benutzer geändert oder gelöscht (Tabelle %1).")
                              .arg(DisplayName()),
                          TDbErrorKind::RecordChanged);
        // One pass over the row gives both the stored form the post checks
        // the file against and the values the edit starts from.
        std::vector<QVariant> Seen(static_cast<size_t>(d->Window.Columns()));
        std::vector<bool> Taken(Seen.size(), false);
        for (int i = 0; i < FieldCount(); ++i) {
            const TField& F = Fields(i);
            if (F.Calculated())
                continue;
            const size_t No = static_cast<size_t>(F.FieldNo());
            int Row = 0;
            const Storage::RowBlock& B = d->RowOf(F.FieldNo(), Row);
            Seen[No] = B.Value(Row, F.FieldNo());
            Taken[No] = true;
            Values[No] = Impl::FieldValue(*this, F, B, Row, &Seen[No]);
        }
        for (size_t c = 0; c < Seen.size(); ++c)
            if (!Taken[c]) {
                int Row = 0;
                const Storage::RowBlock& B = d->RowOf(static_cast<int>(c), Row);
                Seen[c] = B.Value(Row, static_cast<int>(c));
            }
        d->EditSeen = std::move(Seen);
    } catch (...) {
        InternalEndEdit();
        throw;
    }
}

void TTable::InternalPost(bool Inserting, std::vector<QVariant>& Values, const std::vector<bool>& Changed)
{
    CheckRowWrite({*this, Inserting ? TRowWriteKind::Insert : TRowWriteKind::Update,
                   [&](const QString& Name, bool Old) -> QVariant {
                       const TField* F = FindField(Name);
                       if (!F || F->Calculated())
                           return {};
                       if (Old)
                           return Inserting || !d->HasRow() ? QVariant() : InternalCurrentValue(*F);
                       return Values[static_cast<size_t>(F->FieldNo())];
                   }});
    std::vector<QVariant> Stored(Values.size());
    for (int i = 0; i < FieldCount(); ++i) {
        const TField& F = Fields(i);
        if (F.Calculated())
            continue;
        size_t No = static_cast<size_t>(F.FieldNo());
        Stored[No] = ToStored(F.DataType(), Values[No]);
    }
    Storage::Position P;
    if (Inserting) {
        P.RowId = d->Store->Insert(Stored);
    } else {
        P.RowId = d->RowId();
        d->Store->Update(P.RowId, d->EditSeen, Stored, Changed);
    }
    for (int c : d->Order.Columns)
        P.Values.push_back(Stored[static_cast<size_t>(c)]);
    // The posted row needs no read back unless it left the range.
    if (d->Range.Active() && !d->Store->Contains(d->Order, d->Range, P.Values)) {
        d->LoadAt(P);
        return;
    }
    // The window shows the row as written. The file's version is left
    // unknown unless the store knows it for free: reading it would cost
    // every post a system call, and the next move checks it anyway.
    d->Version = d->Store->WrittenVersion();
    d->LocalWrites = d->Store->LocalVersion();
    d->Checked = false;
    d->EndAfter = d->EndBefore = false;
    d->FirstLoaded = false;
    d->Window.Reset(static_cast<int>(Stored.size()));
    d->Window.AddValues(P.RowId, Stored);
    d->Pos = 0;
}

void TTable::InternalDelete()
{
    // The row as the cursor showed it, before any refresh: a refresh would
    // move a cursor whose row another station deleted onto a neighbour, and
    // that one would go instead.
    CheckRowWrite({*this, TRowWriteKind::Delete, [this](const QString& Name, bool) -> QVariant {
                       const TField* F = FindField(Name);
                       return F && !F->Calculated() && d->HasRow() ? InternalCurrentValue(*F) : QVariant();
                   }});
    Storage::Position P = d->Current();
    std::vector<QVariant> Seen = d->SeenRow();
    bool Own = d->LockedRow == P.RowId;
    if (!Own)
        LockRow(P.RowId);
    try {
        d->Store->Delete(P.RowId, Seen);
    } catch (...) {
        if (!Own)
            d->Store->UnlockRow(P.RowId);
        throw;
    }
    if (!Own)
        d->Store->UnlockRow(P.RowId);
    d->LoadAt(P);
}

void TTable::LockRow(int64_t RowId)
{
    if (!d->Store->LockRow(RowId))
        DatabaseError(QStringLiteral("Der Datensatz wird von einem anderen Benutzer bearbeitet (Tabelle %1).").arg(DisplayName()),
                      TDbErrorKind::RecordLocked);
}

void TTable::InternalEndEdit()
{
    if (d->LockedRow && d->Store)
        d->Store->UnlockRow(*d->LockedRow);
    d->LockedRow.reset();
    d->EditSeen.clear();
}

void TTable::InternalCancelInsert()
{
    d->CheckFresh();
}

TBookmark TTable::InternalBookmark() const
{
    return TBookmark{d->RowId(), true};
}

bool TTable::InternalGotoBookmark(const TBookmark& Bookmark)
{
    if (const int Row = d->FreshRowOf(Bookmark.Id); Row >= 0) {
        d->StandOn(Row);
        return true;
    }
    Storage::RowBlock B;
    if (!d->Store->ReadRow(Bookmark.Id, B))
        return false;
    d->LoadAt(d->PositionOf(B, 0));
    return d->HasRow() && d->RowId() == Bookmark.Id;
}

bool TTable::InternalBookmarkValid(const TBookmark& Bookmark) const
{
    if (d->FreshRowOf(Bookmark.Id) >= 0)
        return true;
    Storage::RowBlock B;
    return d->Store->ReadRow(Bookmark.Id, B);
}

int TTable::InternalCompareBookmarks(const TBookmark& A, const TBookmark& B) const
{
    Storage::RowBlock RA, RB;
    if (!d->Store->ReadRow(A.Id, RA) || !d->Store->ReadRow(B.Id, RB))
        DatabaseError(QStringLiteral("Datensatz nicht gefunden: das Lesezeichen ist ungültig (%1).").arg(DisplayName()));
    Storage::Position PA = d->PositionOf(RA, 0), PB = d->PositionOf(RB, 0);
    int C = 0;
    for (size_t i = 0; C == 0 && i < PA.Values.size(); ++i)
        C = d->Store->Compare(PA.Values[i], PB.Values[i], d->Order.CaseSensitive[i]);
    if (C == 0)
        C = PA.RowId < PB.RowId ? -1 : PA.RowId > PB.RowId ? 1 : 0;
    return d->Order.Descending ? -C : C;
}

bool TTable::InternalLocate(const std::vector<const TField*>& List, const QVariantList& Values, TLocateOptions Options,
                            bool Move, std::vector<QVariant>* Row)
{
    std::vector<Storage::Match> Matches;
    for (size_t i = 0; i < List.size() && i < static_cast<size_t>(Values.size()); ++i) {
        Storage::Match M;
        M.Column = List[i]->FieldNo();
        M.Value = ToStored(List[i]->DataType(), Values[static_cast<int>(i)]);
        M.CaseInsensitive = (Options & loCaseInsensitive) != 0;
        M.Partial = (Options & loPartialKey) != 0;
        Matches.push_back(M);
    }
    std::optional<Impl::Probe> Probed = std::move(d->Located);
    d->Located.reset();
    if (d->MasterEmpty)
        return false;
    // Locate asks first and moves after BeforeScroll; with no handler
    // between the two, the move takes the row the question found.
    Impl::Probe Found;
    const bool Lookup = !Move && Row;
    QString LookupKey;
    if (Move && Probed && !BeforeScroll && Probed->Same(Matches)) {
        Found = std::move(*Probed);
    } else {
        Found.Matches = Matches;
        if (Lookup) {
            // A cached answer stands only while the file is as it was then.
            Found.Version = d->Store->DataVersion();
            LookupKey = MatchesKey(Matches);
            if (const auto* Cached = d->CachedLookup(LookupKey, Found.Version)) {
                if (!*Cached)
                    return false;
                *Row = **Cached;
                return true;
            }
        }
        std::optional<int64_t> Id = d->Store->Find(d->Order, d->Range, Matches, Found.Row);
        if (!Lookup)
            Found.Version = d->Store->ReadVersion();
        if (!Id) {
            if (Lookup)
                d->KeepLookup(LookupKey, Found.Version, std::nullopt);
            return false;
        }
    }
    if (Move)
        d->Show(std::move(Found.Row), Found.Version);
    else if (!Row)
        d->Located = std::move(Found);
    if (Row) {
        const Storage::RowBlock& B = Found.Row;
        const int64_t Id = B.RowId(0);
        Row->assign(static_cast<size_t>(B.Columns()), QVariant());
        for (int i = 0; i < FieldCount(); ++i) {
            const TField& F = Fields(i);
            if (F.Calculated())
                continue;
            const Storage::RowBlock::Cell& C = B.At(0, F.FieldNo());
            (*Row)[static_cast<size_t>(F.FieldNo())] = C.Kind == Storage::CellKind::Blob
                                                           ? QVariant(d->Store->ReadBlob(Id, F.FieldNo()))
                                                           : FromStored(F.DataType(), B.Value(0, F.FieldNo()));
        }
        if (Lookup)
            d->KeepLookup(LookupKey, Found.Version, *Row);
    }
    return true;
}

void TTable::BeginKeyEdit(int Slot, bool Clear)
{
    if (State() == dsSetKey) {
        d->Keys[static_cast<size_t>(d->EditingKey)] = KeyBuffer;
        d->Assigned[static_cast<size_t>(d->EditingKey)] = KeyAssigned;
    } else {
        CheckBrowseMode();
    }
    size_t S = static_cast<size_t>(Slot);
    if (Clear) {
        d->Keys[S].assign(d->Keys[S].size(), QVariant());
        d->Assigned[S].assign(d->Assigned[S].size(), false);
    }
    KeyBuffer = d->Keys[S];
    KeyAssigned = d->Assigned[S];
    d->EditingKey = Slot;
    SetState(dsSetKey);
}

// The key of a key buffer: KeyFieldCount fields, else the leading index
// fields that were assigned.
QVariantList TTable::KeyFromBuffer() const
{
    size_t S = static_cast<size_t>(d->EditingKey);
    int Count = 0;
    if (KeyFieldCount > 0)
        Count = std::min(KeyFieldCount, d->Order.Size());
    else
        while (Count < d->Order.Size() && d->Assigned[S][static_cast<size_t>(d->Order.Columns[static_cast<size_t>(Count)])])
            ++Count;
    QVariantList Values;
    for (int i = 0; i < Count; ++i)
        Values << d->Keys[S][static_cast<size_t>(d->Order.Columns[static_cast<size_t>(i)])];
    return Values;
}

void TTable::SetKey()
{
    BeginKeyEdit(KeyForFind, true);
}

void TTable::EditKey()
{
    BeginKeyEdit(KeyForFind, false);
}

void TTable::SetRangeStart()
{
    BeginKeyEdit(KeyRangeStart, true);
}

void TTable::SetRangeEnd()
{
    BeginKeyEdit(KeyRangeEnd, true);
}

void TTable::EditRangeStart()
{
    BeginKeyEdit(KeyRangeStart, false);
}

void TTable::EditRangeEnd()
{
    BeginKeyEdit(KeyRangeEnd, false);
}

void TTable::ApplyRange()
{
    CheckActive();
    if (State() == dsSetKey) {
        d->Keys[static_cast<size_t>(d->EditingKey)] = KeyBuffer;
        d->Assigned[static_cast<size_t>(d->EditingKey)] = KeyAssigned;
        SetState(dsBrowse);
    }
    CheckBrowseMode();
    CheckUnlinked();
    Storage::Range R;
    int Saved = d->EditingKey;
    d->EditingKey = KeyRangeStart;
    QVariantList Start = KeyFromBuffer();
    d->EditingKey = KeyRangeEnd;
    QVariantList End = KeyFromBuffer();
    d->EditingKey = Saved;
    R.Start = d->KeyOf(*this, Start);
    R.End = d->KeyOf(*this, End);
    d->Range = R;
    d->FirstLoaded = false;
    FirstOfNewRows();
}

void TTable::SetRange(const QVariantList& Start, const QVariantList& End)
{
    CheckBrowseMode();
    CheckUnlinked();
    Storage::Range R;
    R.Start = d->KeyOf(*this, Start);
    R.End = d->KeyOf(*this, End);
    d->Range = R;
    d->FirstLoaded = false;
    FirstOfNewRows();
}

void TTable::SetPrefixRange(const QVariantList& Leading, const QString& Prefix)
{
    CheckBrowseMode();
    CheckUnlinked();
    if (Leading.size() >= d->Order.Size())
        DatabaseError(QStringLiteral("Der Index hat kein Feld für den Suchtext (Tabelle %1).").arg(DisplayName()),
                      TDbErrorKind::IndexNotFound);
    int Size = IndexFields(static_cast<int>(Leading.size())).Size();
    QString Upper = Prefix + QString(std::max<int>(1, Size - static_cast<int>(Prefix.size()) + 1), QChar(0xFF));
    Storage::Range R;
    R.Start = d->KeyOf(*this, QVariantList(Leading) << Prefix);
    R.End = d->KeyOf(*this, QVariantList(Leading) << Upper);
    d->Range = R;
    d->FirstLoaded = false;
    FirstOfNewRows();
}

void TTable::CancelRange()
{
    CheckBrowseMode();
    if (Linked())
        return;
    bool Had = d->HasRow();
    int64_t RowId = Had ? d->RowId() : 0;
    d->Range = Storage::Range();
    d->FirstLoaded = false;
    if (Had) {
        d->PositionOn(RowId);
        SettleOnVisible();
        // The ends the range's walk reached are no ends of the whole table.
        SetBofEof(!HasRow(), !HasRow());
        CalculateFields();
        DataEvent(deDataSetChange);
    } else {
        // A look-up's empty range ends here and leaves the cursor on the
        // first row of the whole table, which it mostly only passes.
        d->FirstWindow = OpenWindowRows;
        FirstOfNewRows();
    }
}

// The find key as typed in the set-key state, leaving that state.
Storage::Seek TTable::FindKeySeek(Storage::SeekKind Kind)
{
    CheckActive();
    if (State() == dsSetKey) {
        d->Keys[static_cast<size_t>(d->EditingKey)] = KeyBuffer;
        d->Assigned[static_cast<size_t>(d->EditingKey)] = KeyAssigned;
        SetState(dsBrowse);
    }
    CheckBrowseMode();
    int Saved = d->EditingKey;
    d->EditingKey = KeyForFind;
    QVariantList Values = KeyFromBuffer();
    d->EditingKey = Saved;
    Storage::Seek S;
    S.Kind = Kind;
    S.Values = d->KeyOf(*this, Values);
    return S;
}

bool TTable::GotoKey()
{
    Storage::Seek S = FindKeySeek(Storage::SeekKind::Equal);
    ScrollStart();
    if (!SeekVisible(S))
        return false;
    SetBofEof(false, false);
    ScrollDone(0);
    return true;
}

void TTable::GotoNearest()
{
    Storage::Seek S = FindKeySeek(Storage::SeekKind::AtOrAfter);
    ScrollStart();
    if (!SeekVisible(S)) {
        Last();
        return;
    }
    SetBofEof(false, false);
    ScrollDone(0);
}

bool TTable::FindKey(const QVariantList& Values)
{
    CheckBrowseMode();
    Storage::Seek S;
    S.Kind = Storage::SeekKind::Equal;
    S.Values = d->KeyOf(*this, Values);
    ScrollStart();
    if (!SeekVisible(S))
        return false;
    SetBofEof(false, false);
    ScrollDone(0);
    return true;
}

void TTable::FindNearest(const QVariantList& Values)
{
    CheckBrowseMode();
    Storage::Seek S;
    S.Kind = Storage::SeekKind::AtOrAfter;
    S.Values = d->KeyOf(*this, Values);
    ScrollStart();
    if (!SeekVisible(S)) {
        Last();
        return;
    }
    SetBofEof(false, false);
    ScrollDone(0);
}

void TTable::GotoCurrent(TTable& Other)
{
    CheckBrowseMode();
    Other.CheckActive();
    if (Other.d->Store->FileName() != d->Store->FileName())
        DatabaseError(QStringLiteral("Die Tabellen %1 und %2 sind nicht dieselbe Tabelle.").arg(DisplayName(), Other.DisplayName()));
    if (!Other.d->HasRow())
        return;
    // A move like any other: the controls on this table show the row.
    ScrollStart();
    d->PositionOn(Other.d->RowId());
    SettleOnVisible();
    SetBofEof(!HasRow(), !HasRow());
    ScrollDone(0);
}

void TTable::FieldDefsUpdate()
{
    FieldDefs = Active() ? d->Store->Meta().Fields : ConnectedDatabase().Store().OpenTable(Table)->Meta().Fields;
}

void TTable::IndexDefsUpdate()
{
    IndexDefs = Active() ? d->Store->Meta().Indexes : ConnectedDatabase().Store().OpenTable(Table)->Meta().Indexes;
}

void TTable::CreateTable()
{
    CheckClosed();
    ConnectedDatabase().CreateTable(Table, FieldDefs, IndexDefs);
}

void TTable::DeleteTable()
{
    CheckClosed();
    ConnectedDatabase().DeleteTable(Table);
}

void TTable::EmptyTable()
{
    if (Active())
        CheckBrowseMode();
    ConnectedDatabase().Store().EmptyTable(Table, Active() ? 1 : 0);
    if (Active())
        FirstOfNewRows();
}

void TTable::RenameTable(const QString& NewName)
{
    CheckClosed();
    ConnectedDatabase().RenameTable(Table, NewName);
    Table = NewName;
}

void TTable::AddIndex(const QString& Name, const QString& FieldList, TIndexOptions Options)
{
    ConnectedDatabase().Store().AddIndex(Table, TIndexDef{Name, FieldList, Options}, Active() ? 1 : 0);
}

void TTable::DeleteIndex(const QString& Name)
{
    ConnectedDatabase().Store().DeleteIndex(Table, Name, Active() ? 1 : 0);
}

TDataSource* TTable::MasterSource() const
{
    return Master ? Master->DataSource() : nullptr;
}

void TTable::SetMasterSource(TDataSource* Value)
{
    if (Value && Value->DataSet() == this)
        DatabaseError(QStringLiteral("Die Tabelle %1 kann nicht ihr eigener Master sein.").arg(DisplayName()));
    if (!Master)
        Master = std::make_unique<MasterLink>(*this);
    Master->SetDataSource(Value);
}

void TTable::SetMasterFields(const QString& Value)
{
    MasterFieldNames = Value;
    MasterChanged();
}

bool TTable::Linked() const
{
    return MasterSource() && !MasterFieldNames.trimmed().isEmpty();
}

void TTable::CheckUnlinked() const
{
    if (Linked())
        DatabaseError(QStringLiteral("Die Tabelle %1 folgt einer Mastertabelle; ein Bereich kann erst nach dem Lösen gesetzt werden.")
                          .arg(DisplayName()));
}

// The master's values of the link fields; empty when the master shows no row
// or inserts one whose link values are still empty.
QVariantList TTable::MasterValues() const
{
    TDataSet* M = MasterSource()->DataSet();
    if (!M || !M->Active() || M->IsEmpty())
        return {};
    QVariantList Values;
    for (const QString& Name : MasterFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QVariant V = M->FieldByName(Name.trimmed()).Value();
        if (V.isNull() && M->State() == dsInsert)
            return {};
        Values << V;
    }
    return Values;
}

void TTable::ApplyMasterRange()
{
    d->FirstLoaded = false;
    d->MasterEmpty = false;
    if (!Linked())
        return;
    QVariantList Values = MasterValues();
    if (Values.isEmpty()) {
        d->MasterEmpty = true;
        return;
    }
    if (Values.size() > d->Order.Size())
        DatabaseError(QStringLiteral("Der Index der Tabelle %1 hat weniger Felder als die Masterfelder \"%2\".")
                          .arg(DisplayName(), MasterFieldNames),
                      TDbErrorKind::IndexNotFound);
    Storage::Key K = d->KeyOf(*this, Values);
    d->Range.Start = K;
    d->Range.End = K;
}

void TTable::MasterChanged()
{
    d->FirstLoaded = false;
    if (!Active())
        return;
    CheckBrowseMode();
    if (!Linked()) {
        // Detached: every row in the detail's order, from the current one.
        bool Was = d->MasterEmpty || d->Range.Active();
        if (!Was)
            return;
        bool Had = d->HasRow();
        int64_t RowId = Had ? d->RowId() : 0;
        d->MasterEmpty = false;
        d->Range = Storage::Range();
        d->FirstLoaded = false;
        ScrollStart();
        if (Had)
            d->PositionOn(RowId);
        else
            InternalFirst();
        SetBofEof(!d->HasRow(), !d->HasRow());
        MarkRowsReplaced();
        ScrollDone(0);
        return;
    }
    ApplyMasterRange();
    d->FirstWindow = d->DetailWalked ? WindowRows : 1;
    d->ReadAhead = d->DetailWalked && !d->MasterEmpty && d->Range.Start && d->Range.Start == d->Range.End;
    d->DetailWalked = false;
    try {
        FirstOfNewRows();
    } catch (...) {
        d->FirstWindow = WindowRows;
        d->ReadAhead = false;
        throw;
    }
    d->FirstWindow = WindowRows;
    d->ReadAhead = false;
}

void TTable::InternalInitRecord()
{
    if (!Linked() || d->MasterEmpty)
        return;
    QVariantList Values = MasterValues();
    for (int i = 0; i < Values.size() && i < d->Order.Size(); ++i)
        InitFieldValue(IndexFields(i), Values[i]);
}

// Stands on the first visible row from the seek; a miss leaves the cursor
// where it was. Equal seeks stay within the key.
bool TTable::SeekVisible(const Storage::Seek& S)
{
    const bool Equal = S.Kind == Storage::SeekKind::Equal;
    if (Equal && d->InGap(S.Values)) {
        d->Located.reset();
        return false;
    }
    TBookmark Here = d->HasRow() ? InternalBookmark() : TBookmark();
    if (!d->Load(S, false)) {
        if (Equal)
            d->LearnGap(S.Values);
        return false;
    }
    if (Equal)
        d->MissedBefore = false;
    if (!FilterActive() || Accepted())
        return true;
    auto InKey = [&] {
        Storage::Position P = d->Current();
        for (size_t i = 0; i < S.Values.size(); ++i)
            if (d->Store->Compare(P.Values[i], S.Values[i], d->Order.CaseSensitive[i]) != 0)
                return false;
        return true;
    };
    while (InternalNext() && (S.Kind != Storage::SeekKind::Equal || InKey()))
        if (Accepted())
            return true;
    if (Here.Valid)
        InternalGotoBookmark(Here);
    return false;
}

std::vector<QVariantList> TTable::BatchMove(TDataSet& Source, TBatchMoveMode Mode, const TEngineProgress& Progress)
{
    CheckBrowseMode();
    std::vector<std::pair<const TField*, const TField*>> Pairs;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* From = Source.FindField(Fields(i).FieldName());
        if (!Fields(i).Calculated() && From)
            Pairs.emplace_back(&Fields(i), From);
    }
    std::vector<QVariantList> Rejected;
    int Total = std::max(1, Source.RecordCount());
    int Done = 0;
    Source.DisableControls();
    DisableControls();
    try {
        for (Source.First(); !Source.Eof(); Source.Next()) {
            ReportProgress(Progress, 100 * Done++ / Total, QStringLiteral("Tabelle %1 wird kopiert").arg(DisplayName()));
            Append();
            for (const auto& [To, From] : Pairs)
                InitFieldValue(*To, From->Value());
            try {
                Post();
            } catch (const EDatabaseError& E) {
                Cancel();
                if (Mode != bmSkipKeyViolations || E.Kind() != TDbErrorKind::KeyViolation)
                    throw;
                QVariantList Row;
                for (int i = 0; i < Source.FieldCount(); ++i)
                    Row << Source.Fields(i).Value();
                Rejected.push_back(Row);
            }
        }
    } catch (...) {
        Source.EnableControls();
        EnableControls();
        throw;
    }
    Source.EnableControls();
    EnableControls();
    ReportProgress(Progress, 100, QStringLiteral("Tabelle %1 kopiert").arg(DisplayName()));
    return Rejected;
}

// Only a filter the store tests whole, with no OnFilterRecord beside it.
bool TTable::StoreFilters() const
{
    return d->Filter && !OnFilterRecord;
}

int TTable::InternalVisibleCount() const
{
    if (!StoreFilters())
        return -1;
    if (d->MasterEmpty)
        return 0;
    Storage::Range R = d->Range;
    R.Filter = d->Filter;
    R.FilterCounts = true;
    return static_cast<int>(d->Store->Count(d->Order, R, nullptr));
}

bool TTable::InternalSeekVisible(int Position, bool& Found)
{
    if (!StoreFilters())
        return false;
    Found = d->Load(Storage::Seek{}, false, Position, WindowRows, true);
    return true;
}

int TTable::InternalVisiblePosition() const
{
    if (!StoreFilters())
        return -1;
    d->CheckFresh();
    if (!d->HasRow())
        return -1;
    Storage::Range R = d->Range;
    R.Filter = d->Filter;
    R.FilterCounts = true;
    Storage::Position P = d->Current();
    return static_cast<int>(d->Store->Count(d->Order, R, &P));
}

// Case-insensitive filters stay with the data set: the store's folding
// differs from the filter's.
void TTable::FilterChanged()
{
    d->Ahead.Valid = false;
    d->FirstLoaded = false;
    d->Filter.reset();
    const TFilterExpression* F = ActiveFilter();
    auto C = std::make_shared<Storage::Condition>();
    if (F && !(FilterOptions() & foCaseInsensitive) && F->Translate(*C))
        d->Filter = std::move(C);
}
