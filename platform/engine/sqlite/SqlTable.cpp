/*
 * Reads and writes the rows of one table file by building SQL from an order, a range and a place
 * in the order. A read asks for a route, holds the read lock where a scope wants it, turns the
 * place into one or more stages and collects their rows in a RowBlock. Conditions and their values
 * are gathered in step, because the values are bound by position. Reads under a CounterWatch leave
 * the version they saw in LastRead, which decides whether an answer may be kept in the file's
 * memo. Writes go through RunWrite, which picks the transaction form and moves LocalWrites on, so
 * that older versions no longer match.
 */
#include "platform/engine/sqlite/SqlTable.h"

#include "platform/engine/EDatabaseError.h"
#include "platform/engine/locks/TableLock.h"
#include "platform/engine/sqlite/ChecksumVfs.h"
#include "platform/engine/sqlite/Collation.h"

#include <charconv>
#include <limits>

namespace EngineSql {

using namespace Storage;

namespace {

// The blank in front lets the result be appended straight to a key expression; ascending is
// SQLite's default and needs no word.
std::string Direction(bool Down)
{
    return Down ? " DESC" : "";
}

// Follows SQLite's order of storage classes: NULL, numbers, text, blobs. Compare must rank values
// as ORDER BY does, or the checks made here would disagree with the order in which rows arrive.
// The number 7 thus sorts before the text "5".
int TypeRank(const QVariant& V)
{
    switch (V.typeId()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::QString:
        return 2;
    case QMetaType::QByteArray:
        return 3;
    default:
        return 1;
    }
}

}  // namespace

// The change counter the statements of one read saw of the file. A cursor
// needs the version its rows were read at; read from the header before the
// statements, it cost every read a system call of its own, while SQLite
// reads the counter itself with each lock it takes. The rows belong to that
// commit when every statement of the read saw the same one; the version is
// unknown (0) when a statement neither took a lock of its own nor ran under
// one held all along, or when a commit came between two statements.
class SqlTable::CounterWatch {
public:
    // Must be built before the read's first statement: the serial noted here is what later shows
    // whether that statement took a lock of its own.
    CounterWatch(SqlTable& T, const SqlFolder::Route& Rt) : T(T), Db(Rt.Conn->Handle()), Schema(Rt.Schema)
    {
        T.LastRead = 0;
        SeenCounter Now;
        if (LastSeenCounter(Db, Schema.c_str(), Now))
            Before = Now.Serial;
    }
    // Puts this process's writes in the upper 32 bits and the file's change counter in the lower
    // ones: 3 writes and counter 17 give 3 * 2^32 + 17. DataVersion composes its value the same
    // way, so the two can be compared. The held version applies only to the file's own connection,
    // not to a transaction's.
    ~CounterWatch()
    {
        // A held private file reads at the version it has now.
        if (const uint64_t Held = Db == T.F->Conn->Handle() ? T.WrittenVersion() : 0)
            T.LastRead = Held;
        else
            T.LastRead = Known && Statements > 0 ? (T.F->LocalWrites << 32) ^ Counter : 0;
    }
    CounterWatch(const CounterWatch&) = delete;
    CounterWatch& operator=(const CounterWatch&) = delete;

    // Looks at the counter once the statement is reset, also when it fails.
    class AfterStatement {
    public:
        explicit AfterStatement(CounterWatch& W) : W(W) {}
        ~AfterStatement() { W.Ran(); }
        AfterStatement(const AfterStatement&) = delete;
        AfterStatement& operator=(const AfterStatement&) = delete;

    private:
        CounterWatch& W;
    };

private:
    void Ran()
    {
        SeenCounter Now;
        // An unchanged serial without a held lock means the counter on record stems from an
        // earlier lock and says nothing about this statement. Known is not set back to true
        // afterwards, so one doubtful statement makes the version of the whole read unknown.
        if (!LastSeenCounter(Db, Schema.c_str(), Now) || (Now.Serial == Before && !Now.Locked)) {
            Known = false;
            return;
        }
        // The first statement sets the counter that the others have to match. If the first stage
        // saw 41 and the second 42, a commit came between them and the rows belong to no single
        // version.
        if (Statements++ == 0)
            Counter = Now.Counter;
        else if (Now.Counter != Counter)
            Known = false;
        Before = Now.Serial;
    }

    SqlTable& T;
    sqlite3* Db;
    std::string Schema;
    uint64_t Before = 0;
    uint32_t Counter = 0;
    int Statements = 0;
    bool Known = true;
};

void SqlTable::Where::Add(const std::string& Condition, const QVariant* Value)
{
    // Parts are joined by AND, so a condition containing OR has to bring its own parentheses. The
    // order of the calls is the order of binding: a condition with a question mark needs its value
    // here, one without passes none.
    Sql += Sql.empty() ? Condition : " AND " + Condition;
    if (Value)
        Values.push_back(*Value);
}

// Gives -1, 0 or 1 in ascending order with blanks lowest; callers turn the sign for a descending
// order. CaseSensitive matters for two texts only.
int SqlTable::Compare(const QVariant& A, const QVariant& B, bool CaseSensitive) const
{
    int RA = TypeRank(A), RB = TypeRank(B);
    if (RA != RB)
        return RA < RB ? -1 : 1;
    switch (RA) {
    case 0:
        return 0;
    case 1: {
        // Whole numbers are compared as 64-bit integers because a double holds them exactly only
        // up to 2^53: 9007199254740992 and 9007199254740993 would come out equal. As soon as one
        // side is a double, both are compared as doubles.
        if (A.typeId() != QMetaType::Double && B.typeId() != QMetaType::Double) {
            qint64 X = A.toLongLong(), Y = B.toLongLong();
            return X < Y ? -1 : X > Y ? 1 : 0;
        }
        double X = A.toDouble(), Y = B.toDouble();
        return X < Y ? -1 : X > Y ? 1 : 0;
    }
    case 2:
        return CompareText(A.toString().toUtf8(), B.toString().toUtf8(), CaseSensitive);
    default: {
        int C = A.toByteArray().compare(B.toByteArray());
        return C < 0 ? -1 : C > 0 ? 1 : 0;
    }
    }
}

// Built at the first read and kept. The row id comes first and the fields follow in table order,
// which ReadRows relies on. A blob is represented by its length, so walking rows does not load
// contents; ReadBlob fetches those.
const std::string& SqlTable::SelectList() const
{
    if (Selected.empty()) {
        Selected = "rowid";
        for (size_t i = 0; i < F->Columns.size(); ++i)
            Selected += F->IsBlob(static_cast<int>(i)) ? ", length(" + F->Columns[i] + ")" : ", " + F->Columns[i];
    }
    return Selected;
}

namespace {

// Counts the leading fields on which both bounds agree, 0 when a bound is missing. Low (5, "A")
// and High (5, "C") give 1.
int CommonPrefix(const SqlTable& T, const Order& O, const Key* Low, const Key* High)
{
    int P = 0;
    while (Low && High && P < static_cast<int>(Low->size()) && P < static_cast<int>(High->size()) && P < O.Size() &&
           T.Compare((*Low)[static_cast<size_t>(P)], (*High)[static_cast<size_t>(P)], O.CaseSensitive[static_cast<size_t>(P)]) == 0)
        ++P;
    return P;
}

}  // namespace

// Lexicographic bounds become an equality on the fields both bounds share and a
// between on the next field; deeper fields of a bound are checked row by row.
void SqlTable::AddRangeConditions(const Order& O, const Range& R, Where& W) const
{
    // Start and End follow the order, Low and High the values. In a descending order the start is
    // the larger key, so the two change places.
    const Key* Low = O.Descending ? (R.End ? &*R.End : nullptr) : (R.Start ? &*R.Start : nullptr);
    const Key* High = O.Descending ? (R.Start ? &*R.Start : nullptr) : (R.End ? &*R.End : nullptr);
    int P = CommonPrefix(*this, O, Low, High);
    // IS instead of = lets a blank in both bounds match blank fields; "= NULL" would match no row.
    for (int i = 0; i < P; ++i)
        W.Add(F->KeyExpr(O.Columns[static_cast<size_t>(i)], O.CaseSensitive[static_cast<size_t>(i)]) + " IS ?",
              &(*Low)[static_cast<size_t>(i)]);
    if (P >= O.Size())
        return;
    std::string K = F->KeyExpr(O.Columns[static_cast<size_t>(P)], O.CaseSensitive[static_cast<size_t>(P)]);
    // A blank lower bound needs no condition, since nothing sorts below a blank, and ">= NULL"
    // would reject every row.
    bool LowHere = Low && static_cast<int>(Low->size()) > P && !(*Low)[static_cast<size_t>(P)].isNull();
    if (LowHere)
        W.Add(K + " >= ?", &(*Low)[static_cast<size_t>(P)]);
    // Blanks sort lowest, so an upper bound alone includes them, though "<=" drops them: up to 10
    // has to yield blank, 3 and 10. With a lower bound present, its ">=" has already ruled blanks
    // out. If the upper bound itself is blank, nothing but blanks can lie at or below it.
    if (High && static_cast<int>(High->size()) > P) {
        const QVariant& V = (*High)[static_cast<size_t>(P)];
        if (V.isNull())
            W.Add(K + " IS NULL");
        else if (LowHere)
            W.Add(K + " <= ?", &V);
        else
            W.Add("(" + K + " <= ? OR " + K + " IS NULL)", &V);
    }
}

// Appends to the text directly, without the AND that Where::Add would insert, so the caller writes
// the joint first. Parts are visited from left to right, which keeps the values in the order of
// their question marks.
void SqlTable::AddCondition(const Condition& C, Where& W) const
{
    // Indexed by the operator's numeric value, so the order here has to stay that of
    // Condition::Op.
    static const char* const Ops[] = {" = ?", " <> ?", " < ?", " > ?", " <= ?", " >= ?"};
    std::string Col = F->Columns[static_cast<size_t>(C.Column)];
    switch (C.Type) {
    case Condition::Kind::Compare: {
        const char* O = Ops[static_cast<int>(C.Operator)];
        // For a blank field each form gives true or false instead of NULL, so that a surrounding
        // NOT turns it round properly. With a comparison value of 5, a blank field fails "= 5",
        // and NOT of that holds. A text comparison treats blank as empty text; otherwise a blank
        // differs from the value and satisfies no other operator.
        if (C.Text)
            W.Sql += "(coalesce(" + Col + ", '')" + O + ")";
        else if (C.Operator == Condition::Op::Ne)
            W.Sql += "(" + Col + " IS NULL OR " + Col + O + ")";
        else
            W.Sql += "(" + Col + " IS NOT NULL AND " + Col + O + ")";
        W.Values.push_back(C.Value);
        return;
    }
    case Condition::Kind::Not:
        W.Sql += "(NOT ";
        AddCondition(C.Parts[0], W);
        W.Sql += ")";
        return;
    // And and Or differ in the joining word alone. The parentheses keep the grouping when one is
    // nested in the other.
    default:
        W.Sql += "(";
        for (size_t i = 0; i < C.Parts.size(); ++i) {
            if (i)
                W.Sql += C.Type == Condition::Kind::And ? " AND " : " OR ";
            AddCondition(C.Parts[i], W);
        }
        W.Sql += ")";
    }
}

// The SQL covers the fields both bounds share and the one after them; a bound reaching deeper
// needs each row looked at. Start (5, 10) with End (7) shares nothing, so the SQL asks for a first
// field from 5 to 7 and also lets (5, 3) through, which lies before the start.
bool SqlTable::RangeNeedsRowCheck(const Order& O, const Range& R) const
{
    const Key* Low = O.Descending ? (R.End ? &*R.End : nullptr) : (R.Start ? &*R.Start : nullptr);
    const Key* High = O.Descending ? (R.Start ? &*R.Start : nullptr) : (R.End ? &*R.End : nullptr);
    int P = CommonPrefix(*this, O, Low, High);
    return (Low && static_cast<int>(Low->size()) > P + 1) || (High && static_cast<int>(High->size()) > P + 1);
}

// Answers in the direction of the order: -1 before the start, 1 behind the end, 0 inside. Just the
// fields a bound has are compared, so an End of (5) takes in every key beginning with 5.
int SqlTable::KeyAgainstRange(const Order& O, const Range& R, const Key& K) const
{
    auto OrderCompare = [&](const Key& Bound) {
        for (size_t i = 0; i < Bound.size() && i < K.size(); ++i) {
            int C = Compare(K[i], Bound[i], O.CaseSensitive[i]);
            if (C != 0)
                return O.Descending ? -C : C;
        }
        return 0;
    };
    if (R.Start && OrderCompare(*R.Start) < 0)
        return -1;
    if (R.End && OrderCompare(*R.End) > 0)
        return 1;
    return 0;
}

// The block has to hold the order's fields, since the key is put together from them.
int SqlTable::RowAgainstRange(const Order& O, const Range& R, const RowBlock& B, int Row) const
{
    Key K;
    for (int c : O.Columns)
        K.push_back(B.Value(Row, c));
    return KeyAgainstRange(O, R, K);
}

// Looks at the bounds alone; the range's filter plays no part.
bool SqlTable::Contains(const Order& O, const Range& R, const Key& K) const
{
    return KeyAgainstRange(O, R, K) == 0;
}

// Tells how many leading fields the range pins to one value, so that stages moving on in those
// fields can be left out. With Start and End both (7) and the place (7, 3), the result is 1: a
// stage for first fields above 7 could find nothing.
int SqlTable::FixedFields(const Order& O, const Range& R, const Key& From) const
{
    if (!R.Start || !R.End)
        return 0;
    int Fixed = CommonPrefix(*this, O, &*R.Start, &*R.End);
    // A place outside the range (a row just posted out of it) pins nothing.
    for (int i = 0; i < Fixed; ++i)
        if (i >= static_cast<int>(From.size()) ||
            Compare(From[static_cast<size_t>(i)], (*R.Start)[static_cast<size_t>(i)], O.CaseSensitive[static_cast<size_t>(i)]) != 0)
            return 0;
    return Fixed;
}

// Splits "everything after this place" into statements, each with equal leading fields and a bound
// on the next one. Ascending from (4, 9) with row id 20 they are: 4, 9 and a row id above 20; then
// 4 and above 9; then above 4. They do not overlap and must run in this sequence for the rows to
// arrive sorted. Fixed drops the stages that would leave the pinned fields.
void SqlTable::AddAfterStages(const Order& O, const Key& Values, int64_t RowId, bool Inclusive, bool Down, int Fixed,
                              std::vector<Stage>& Out) const
{
    int M = static_cast<int>(Values.size());
    auto Equal = [&](int Count, Where& W) {
        for (int i = 0; i < Count; ++i)
            W.Add(F->KeyExpr(O.Columns[static_cast<size_t>(i)], O.CaseSensitive[static_cast<size_t>(i)]) + " IS ?",
                  &Values[static_cast<size_t>(i)]);
    };
    Stage First;
    Equal(M, First.Conditions);
    // A seek to a key wants its equal rows too, so they are taken whole; going on from a row
    // passes over that row and its equals already walked.
    if (!Inclusive) {
        QVariant Id(static_cast<qint64>(RowId));
        First.Conditions.Add(Down ? "rowid < ?" : "rowid > ?", &Id);
    }
    Out.push_back(First);
    for (int j = M - 1; j >= Fixed; --j) {
        const QVariant& V = Values[static_cast<size_t>(j)];
        std::string K = F->KeyExpr(O.Columns[static_cast<size_t>(j)], O.CaseSensitive[static_cast<size_t>(j)]);
        Stage S;
        Equal(j, S.Conditions);
        if (!Down) {
            // Going up, every filled value follows a blank. From a filled value ">" suffices, as
            // it drops the blanks that lie behind.
            if (V.isNull())
                S.Conditions.Add(K + " IS NOT NULL");
            else
                S.Conditions.Add(K + " > ?", &V);
            Out.push_back(S);
            continue;
        }
        // Walking down, blank keys come after every other value.
        if (V.isNull())
            continue;
        // Copied before the comparison goes in, because the two stages share just the equal
        // fields. Blanks need a stage of their own, as "<" does not find them, and it has to
        // follow the stage of the smaller values.
        Stage Blank = S;
        S.Conditions.Add(K + " < ?", &V);
        Blank.Conditions.Add(K + " IS NULL");
        Out.push_back(S);
        Out.push_back(Blank);
    }
}

std::vector<SqlTable::Stage> SqlTable::Stages(const Order& O, const Seek& S, bool Down, int Fixed) const
{
    std::vector<Stage> Out;
    switch (S.Kind) {
    case SeekKind::First:
    case SeekKind::Last:
        // One stage without conditions: the range and the sort direction alone decide where the
        // walk begins.
        Out.emplace_back();
        break;
    case SeekKind::After:
    case SeekKind::Before:
        AddAfterStages(O, S.From.Values, S.From.RowId, false, Down, Fixed, Out);
        break;
    case SeekKind::AtOrAfter:
        // The sought key has not been compared with the range's pinned fields, so no stage is left
        // out; the range conditions still apply to each of them.
        AddAfterStages(O, S.Values, 0, true, Down, 0, Out);
        break;
    // Fewer values than the order has fields match on the leading fields given.
    case SeekKind::Equal: {
        Stage E;
        for (size_t i = 0; i < S.Values.size(); ++i)
            E.Conditions.Add(F->KeyExpr(O.Columns[i], O.CaseSensitive[i]) + " IS ?", &S.Values[i]);
        Out.push_back(E);
        break;
    }
    }
    return Out;
}

// Adds rows until Out holds Limit of them in total, so a later stage fills up what an earlier one
// began. Columns, when given, names the field behind each result column after the row id; without
// it, result column i + 1 is field i.
void SqlTable::ReadRows(Statement& St, RowBlock& Out, int Limit, const std::vector<int>* Columns)
{
    sqlite3_stmt* H = St.Handle();
    const int N = Columns ? static_cast<int>(Columns->size()) : static_cast<int>(F->Columns.size());
    const int All = static_cast<int>(F->Columns.size());
    while (Out.Count() < Limit && St.Step()) {
        ++F->RowsRead;
        Out.AddRow(sqlite3_column_int64(H, 0));
        if (Columns)
            for (int c = 0; c < All; ++c)
                Out.Set(c).Kind = CellKind::Absent;
        // One look at each column's value: asking the statement for its
        // type, its text and its length one after the other costs three
        // calls through the statement, and a row of many fields is read
        // far more often than any of its fields is.
        for (int i = 0; i < N; ++i) {
            const int c = Columns ? (*Columns)[static_cast<size_t>(i)] : i;
            sqlite3_value* V = sqlite3_column_value(H, i + 1);
            const int Type = sqlite3_value_type(V);
            // In a partial read the cells were marked Absent, so a NULL has to be noted to keep
            // "blank" apart from "not read". A full read leaves the cell as AddRow made it.
            if (Type == SQLITE_NULL) {
                if (Columns)
                    Out.Set(c).Kind = CellKind::Null;
                continue;
            }
            // The statement delivered the blob's length, so the number stored is a size, not the
            // content.
            if (F->IsBlob(c)) {
                RowBlock::Cell& Cell = Out.Set(c);
                Cell.Kind = CellKind::Blob;
                Cell.Int = sqlite3_value_int64(V);
            } else if (Type == SQLITE_INTEGER) {
                RowBlock::Cell& Cell = Out.Set(c);
                Cell.Kind = CellKind::Integer;
                Cell.Int = sqlite3_value_int64(V);
            } else if (Type == SQLITE_FLOAT) {
                RowBlock::Cell& Cell = Out.Set(c);
                Cell.Kind = CellKind::Real;
                Cell.Real = sqlite3_value_double(V);
            } else {
                // The text is asked for before its length: the call settles the UTF-8 form, and
                // the byte count then belongs to that form.
                const char* T = reinterpret_cast<const char*>(sqlite3_value_text(V));
                Out.SetText(c, T, sqlite3_value_bytes(V));
            }
        }
    }
}

// Fills Out with up to Limit rows, nearest to the seek's place first, running the stages until
// there are enough. A seek to Last or Before therefore delivers rows against the order. Skip
// passes over rows first, and Wanted limits the fields that are read.
void SqlTable::Fetch(const Order& O, const Range& R, const Seek& S, int Limit, RowBlock& Out, int64_t Skip,
                     const std::vector<bool>* Wanted)
{
    // A walk that reads few of a wide row's fields asks for those alone.
    std::vector<int> Columns;
    std::string Partial;
    if (Wanted) {
        Partial = "rowid";
        for (size_t i = 0; i < F->Columns.size(); ++i)
            if (i < Wanted->size() && (*Wanted)[i]) {
                Columns.push_back(static_cast<int>(i));
                Partial += F->IsBlob(static_cast<int>(i)) ? ", length(" + F->Columns[i] + ")" : ", " + F->Columns[i];
            }
        // When all fields are wanted, the read is an ordinary full one and may use the memo, which
        // partial reads do not.
        if (Columns.size() == F->Columns.size())
            Wanted = nullptr;
    }
    const std::vector<int>* Only = Wanted ? &Columns : nullptr;
    Out.Reset(static_cast<int>(F->Columns.size()));
    SqlFolder::Route Rt = Folder.ReadRoute(*F);
    HoldForScope(Rt);
    // Last and Before walk against the order: in a descending order, Before sorts ascending.
    // Forward says whether the walk follows the order, which tells the row check below which bound
    // is the far one.
    bool Down = O.Descending != (S.Kind == SeekKind::Last || S.Kind == SeekKind::Before);
    bool Forward = Down == O.Descending;
    bool RowCheck = R.Active() && RangeNeedsRowCheck(O, R);
    std::string OrderBy;
    for (size_t i = 0; i < O.Columns.size(); ++i)
        OrderBy += F->KeyExpr(O.Columns[i], O.CaseSensitive[i]) + Direction(Down) + ", ";
    // The row id as last sort key gives rows with equal keys a fixed sequence. The stages need it
    // to go on behind one row among its equals.
    OrderBy += "rowid" + Direction(Down);
    const std::vector<Stage> All = Stages(O, S, Down, FixedFields(O, R, S.From.Values));
    // The statement of a stage with the values it binds; which conditions it
    // holds depends on the rows still to be skipped.
    auto Plan = [&](const Stage& St, int64_t SkipNow, Where& W) {
        // Range, stage, filter: text and values are added in the same sequence, since binding goes
        // by position.
        AddRangeConditions(O, R, W);
        for (size_t i = 0; i < St.Conditions.Values.size(); ++i)
            W.Values.push_back(St.Conditions.Values[i]);
        if (!St.Conditions.Sql.empty())
            W.Sql += W.Sql.empty() ? St.Conditions.Sql : " AND " + St.Conditions.Sql;
        // A filter that does not count is left out while rows are to be skipped, otherwise the
        // offset would pass over matching rows only. The rows of such a statement arrive
        // unfiltered. SQLite accepts OFFSET only behind a LIMIT, hence the -1 for none; ReadRows
        // stops at the real limit.
        if (R.Filter && (SkipNow == 0 || R.FilterCounts)) {
            if (!W.Sql.empty())
                W.Sql += " AND ";
            AddCondition(*R.Filter, W);
        }
        // The statement after its column list, which every read names alike.
        return " FROM " + Rt.Schema + ".data" + (W.Sql.empty() ? "" : " WHERE " + W.Sql) + " ORDER BY " + OrderBy +
               (SkipNow > 0 && !RowCheck ? " LIMIT -1 OFFSET ?" : "");
    };
    // Only plain reads of a shared file through its own connection are
    // remembered: a transaction's connection sees its own writes before any
    // version shows them, and a private file changes through this process
    // alone, so often that an answer would seldom be asked twice.
    const bool Remembered = Skip == 0 && Rt.Conn == F->Conn.get() && !F->Conn->IsPrivate() && !Only;
    std::string MemoKey;
    // With nothing to skip, the statements of the key are those the read runs.
    std::vector<std::pair<std::string, Where>> Planned;
    if (Remembered) {
        // The limit does not appear in the SQL text but changes the answer, so it has to be part
        // of the key.
        MemoKey = std::to_string(Limit);
        Planned.reserve(All.size());
        for (const Stage& St : All) {
            Where W;
            std::string Sql = Plan(St, 0, W);
            MemoKey += '\n';
            MemoKey += Sql;
            for (const QVariant& V : W.Values)
                AppendMemoValue(MemoKey, V);
            Planned.emplace_back(std::move(Sql), std::move(W));
        }
        // The version is asked for only once a key is found, so a miss does not pay for it.
        // LastRead is set by hand here because no CounterWatch runs on this way out.
        if (auto It = F->Memo.Rows.find(MemoKey); It != F->Memo.Rows.end()) {
            const uint64_t Now = DataVersion();
            if (Now == F->Memo.Version) {
                Out = It->second;
                LastRead = Now;
                return;
            }
            F->Memo.Clear();
        }
    }
    {
        RowBlock Scratch;
        // Lives in a block of its own: its destructor sets LastRead, and that has to happen before
        // Remember reads it.
        CounterWatch Watch(*this, Rt);
        for (size_t Nr = 0; Nr < All.size(); ++Nr) {
            Where Own;
            const std::string Sql = Remembered ? Planned[Nr].first : Plan(All[Nr], Skip, Own);
            const Where& W = Remembered ? Planned[Nr].second : Own;
            bool SqlSkip = Skip > 0 && !RowCheck;
            Statement& Q = Only ? Rt.Conn->Prepare("SELECT " + Partial + Sql) : Rt.Conn->PrepareSelect(SelectList(), Sql);
            // Declared before the scope so that it is destroyed after it: the scope first ends the
            // statement, then the counter is looked at. Swapping the two lines would look too
            // early.
            CounterWatch::AfterStatement Seen(Watch);
            StatementScope Scope(Q);
            int B = 1;
            for (const QVariant& V : W.Values)
                Q.Bind(B++, V);
            // The offset is the last question mark in the text, so it is bound behind all the
            // condition values.
            if (SqlSkip) {
                Q.BindInt(B, Skip);
                Skip = 0;
            }
            bool PastRange = false;
            if (!RowCheck) {
                ReadRows(Q, Out, Limit, Only);
            } else {
                // Rows are taken one by one, so that Limit counts those inside the range and not
                // those the SQL let through.
                while (Out.Count() < Limit) {
                    Scratch.Reset(Out.Columns());
                    ReadRows(Q, Scratch, 1, Only);
                    if (Scratch.Count() == 0)
                        break;
                    int Where = RowAgainstRange(O, R, Scratch, 0);
                    // Walking forward, a row behind the end (1) finishes the read, while one
                    // before the start (-1) is passed over, as the range may still begin. Walking
                    // backward the roles are swapped.
                    if (Where != 0 && (Where < 0) != Forward) {
                        PastRange = true;  // past the far bound: nothing further lies inside
                        break;
                    }
                    if (Where != 0)
                        continue;
                    // With a row check the skip is counted here, after the bounds, so rows outside
                    // the range do not use it up.
                    if (Skip > 0) {
                        --Skip;
                        continue;
                    }
                    Out.Append(Scratch, 0);
                }
            }
            if (PastRange || Out.Count() >= Limit)
                break;
        }
    }
    if (Remembered)
        Remember(MemoKey, Out);
}

// The type id stands before each value, so the number 1 and the text "1" make different keys
// although their digits are the same.
void SqlTable::AppendMemoValue(std::string& Key, const QVariant& V)
{
    // Written straight into the key: a read answered from memory spends most
    // of its time here.
    auto Zahl = [&Key](long long N) {
        // A 64-bit number takes at most 20 characters with its sign. to_chars writes no closing
        // zero, so the length comes from the end it returns.
        char Text[24];
        const auto Ende = std::to_chars(Text, Text + sizeof Text, N).ptr;
        Key.append(Text, static_cast<size_t>(Ende - Text));
    };
    const int Typ = V.typeId();
    Key += '\x1f';
    Zahl(Typ);
    Key += ':';
    switch (Typ) {
    case QMetaType::UnknownType:
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
        Zahl(V.toLongLong());
        break;
    case QMetaType::QString: {
        // As UTF-8: plain letters one by one, any other text converted whole.
        const QString& Text = *static_cast<const QString*>(V.constData());
        const size_t Anfang = Key.size();
        for (const QChar C : Text) {
            // At the first letter outside ASCII, what was copied so far is cut off and the whole
            // text converted: "Maß" first adds "Ma", drops it and then adds the four bytes of its
            // UTF-8 form.
            if (C.unicode() >= 0x80) {
                Key.resize(Anfang);
                Key += Text.toUtf8().toStdString();
                break;
            }
            Key += static_cast<char>(C.unicode());
        }
        break;
    }
    case QMetaType::Double:
        // 17 significant digits keep any two different doubles apart.
        Key += QByteArray::number(V.toDouble(), 'g', 17).toStdString();
        break;
    case QMetaType::QByteArray:
        Key += V.toByteArray().toStdString();
        break;
    default:
        Key += V.toString().toStdString();
        break;
    }
}

// The lower half of the version is tested by itself, because two local writes with an unknown
// counter still give a number other than 0. Long answers are not kept.
void SqlTable::Remember(const std::string& Key, const RowBlock& Rows)
{
    // A version whose change counter is not known (0) confirms nothing.
    if (LastRead == 0 || (LastRead & 0xffffffffu) == 0 || Rows.Count() > MemoRowLimit)
        return;
    SqlFile::ReadMemo& M = F->Memo;
    // All rows in the memo belong to one version, so the first answer of a new version clears the
    // old ones.
    if (M.Version != LastRead) {
        M.Clear();
        M.Version = LastRead;
    }
    // The key and the map's own node count too: many questions answered by
    // no row still take room.
    constexpr size_t NodeBytes = 64;
    const size_t Bytes = Key.size() + Rows.Footprint() + NodeBytes;
    // When the room is used up everything goes at once; the version stays, since the next entry
    // was read at the same one.
    if (M.Bytes + Bytes > MemoByteLimit) {
        M.Rows.clear();
        M.Bytes = 0;
    }
    // A read is remembered only after it missed, so its key is new here.
    if (M.Rows.emplace(Key, Rows).second)
        M.Bytes += Bytes;
}

// Counts the rows of the range or, with Before, those ahead of that place in the order. SQLite
// does the counting where the SQL describes the range exactly; otherwise the rows are fetched and
// counted here.
int64_t SqlTable::Count(const Order& O, const Range& R, const Position* Before)
{
    if (R.Active() && RangeNeedsRowCheck(O, R)) {
        Seek S;
        if (Before) {
            S.Kind = SeekKind::Before;
            S.From = *Before;
        }
        RowBlock B;
        int64_t N = 0;
        for (;;) {
            // A block that is not full is the last one: 600 rows arrive as 256, 256 and 88.
            Fetch(O, R, S, 256, B, 0, nullptr);
            N += B.Count();
            if (B.Count() < 256)
                return N;
            // The next block goes on from the last row of this one. Its order fields and row id
            // have to be taken before the next Fetch resets the block.
            S.Kind = Before ? SeekKind::Before : SeekKind::After;
            S.From.RowId = B.RowId(B.Count() - 1);
            S.From.Values.clear();
            for (int c : O.Columns)
                S.From.Values.push_back(B.Value(B.Count() - 1, c));
        }
    }
    SqlFolder::Route Rt = Folder.ReadRoute(*F);
    HoldForScope(Rt);
    std::vector<Stage> All;
    // Rows ahead of a place are reached by walking against the order, hence the turned direction.
    // The stages share no row, so their counts can be added up.
    if (Before)
        AddAfterStages(O, Before->Values, Before->RowId, false, !O.Descending, FixedFields(O, R, Before->Values), All);
    else
        All.emplace_back();
    int64_t N = 0;
    for (const Stage& St : All) {
        Where W;
        AddRangeConditions(O, R, W);
        for (const QVariant& V : St.Conditions.Values)
            W.Values.push_back(V);
        if (!St.Conditions.Sql.empty())
            W.Sql += W.Sql.empty() ? St.Conditions.Sql : " AND " + St.Conditions.Sql;
        if (R.Filter && R.FilterCounts) {
            if (!W.Sql.empty())
                W.Sql += " AND ";
            AddCondition(*R.Filter, W);
        }
        Statement& Q = Rt.Conn->Prepare("SELECT count(*) FROM " + Rt.Schema + ".data" + (W.Sql.empty() ? "" : " WHERE " + W.Sql));
        StatementScope Scope(Q);
        int B = 1;
        for (const QVariant& V : W.Values)
            Q.Bind(B++, V);
        if (Q.Step())
            N += Q.Int(0);
    }
    return N;
}

// Returns false with an empty block when the row no longer exists. The version it was read at is
// left in LastRead.
bool SqlTable::ReadRow(int64_t RowId, RowBlock& Out)
{
    Out.Reset(static_cast<int>(F->Columns.size()));
    SqlFolder::Route Rt = Folder.ReadRoute(*F);
    HoldForScope(Rt);
    CounterWatch Watch(*this, Rt);
    Statement& Q = Rt.Conn->PrepareSelect(SelectList(), " FROM " + Rt.Schema + ".data WHERE rowid = ?");
    CounterWatch::AfterStatement Seen(Watch);
    StatementScope Scope(Q);
    Q.BindInt(1, RowId);
    ReadRows(Q, Out, 1);
    return Out.Count() == 1;
}

// Fetches the content that the row reads replace by a length. A missing row gives an empty array.
// No CounterWatch runs here, so LastRead keeps the version of the read before.
QByteArray SqlTable::ReadBlob(int64_t RowId, int Column)
{
    SqlFolder::Route Rt = Folder.ReadRoute(*F);
    HoldForScope(Rt);
    Statement& Q = Rt.Conn->Prepare("SELECT " + F->Columns[static_cast<size_t>(Column)] + " FROM " + Rt.Schema +
                                    ".data WHERE rowid = ?");
    StatementScope Scope(Q);
    Q.BindInt(1, RowId);
    if (!Q.Step())
        return QByteArray();
    return Q.Value(0).toByteArray();
}

// Finds the first row of the order that lies in the range and meets all matches; the range's
// filter is not applied. At least one match or bound has to yield a condition, because WHERE is
// written in any case.
std::optional<int64_t> SqlTable::Find(const Order& O, const Range& R, const std::vector<Match>& Matches, RowBlock& Row)
{
    SqlFolder::Route Rt = Folder.ReadRoute(*F);
    HoldForScope(Rt);
    Where W;
    AddRangeConditions(O, R, W);
    for (const Match& M : Matches) {
        const std::string& Col = F->Columns[static_cast<size_t>(M.Column)];
        if (M.Value.isNull()) {
            W.Add(Col + " IS NULL");
            continue;
        }
        // Partial and case-insensitive matching concern text fields only; other fields are
        // compared as they are.
        if (!F->IsText(M.Column)) {
            W.Add(Col + " = ?", &M.Value);
            continue;
        }
        std::string Collate = M.CaseInsensitive ? " COLLATE QCI" : "";
        // A partial match compares the beginning of the field, cut to the length of the sought
        // text: "Mu" asks for the first 2 characters and finds "Muster".
        if (M.Partial)
            W.Add("substr(" + Col + ", 1, " + std::to_string(M.Value.toString().size()) + ")" + Collate + " = ?", &M.Value);
        else
            W.Add(Col + Collate + " = ?", &M.Value);
    }
    std::string OrderBy;
    for (size_t i = 0; i < O.Columns.size(); ++i)
        OrderBy += F->KeyExpr(O.Columns[i], O.CaseSensitive[i]) + Direction(O.Descending) + ", ";
    OrderBy += "rowid" + Direction(O.Descending);
    // If the SQL cannot describe the range exactly, its first row may lie outside. The statement
    // then runs without LIMIT 1, and the loop below takes row after row until one fits.
    bool RowCheck = R.Active() && RangeNeedsRowCheck(O, R);
    // With the limit SQLite walks the order and stops at the first match;
    // without it, it may read every match and sort them first.
    CounterWatch Watch(*this, Rt);
    Statement& Q = Rt.Conn->PrepareSelect(SelectList(), " FROM " + Rt.Schema + ".data WHERE " + W.Sql + " ORDER BY " +
                                                            OrderBy + (RowCheck ? "" : " LIMIT 1"));
    CounterWatch::AfterStatement Seen(Watch);
    StatementScope Scope(Q);
    int B = 1;
    for (const QVariant& V : W.Values)
        Q.Bind(B++, V);
    for (;;) {
        Row.Reset(static_cast<int>(F->Columns.size()));
        ReadRows(Q, Row, 1);
        if (Row.Count() == 0)
            return std::nullopt;
        if (!RowCheck || RowAgainstRange(O, R, Row, 0) == 0)
            return Row.RowId(0);
    }
}

// Runs Work on the connection that may write the file now. Several statements are bracketed, by a
// transaction of their own or by a savepoint inside an open one, so that they take effect together
// or not at all.
void SqlTable::RunWrite(const std::function<void(SqlFolder::Route&)>& Work, bool OneStatement)
{
    SqlFolder::Route Rt = Folder.WriteRoute(*F);
    // A held private file: the write joins the ones gathered so far, as a
    // write inside a transaction does.
    const bool Gathered = Rt.Conn == F->Conn.get() && !Folder.InTransaction() && F->Conn->HeldVersion();
    if (Gathered)
        Rt.Conn->BeginGathering();
    if (OneStatement) {
        // A single statement is atomic by itself, inside a transaction or not.
        Work(Rt);
        ++F->LocalWrites;
        return;
    }
    // SQLite does not nest BEGIN, so inside an open transaction a savepoint is used. IMMEDIATE
    // takes the write lock at the start, so what Work reads cannot be changed by another writer
    // before it writes.
    bool Own = !Folder.InTransaction() && !Gathered;
    Rt.Conn->Run(Own ? "BEGIN IMMEDIATE" : "SAVEPOINT post");
    try {
        Work(Rt);
        Rt.Conn->Run(Own ? "COMMIT" : "RELEASE post");
    } catch (...) {
        // Counted after a failure as well, so that nothing read before is still taken for current.
        ++F->LocalWrites;
        try {
            if (Own) {
                Rt.Conn->Run("ROLLBACK");
            } else {
                // ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE closes
                // it.
                Rt.Conn->Run("ROLLBACK TO post");
                Rt.Conn->Run("RELEASE post");
            }
        } catch (...) {
        }
        // Passes on the error of the write itself; one raised by the rollback has been dropped
        // above.
        throw;
    }
    ++F->LocalWrites;
}

// Fills blank autoincrement fields in Values, so the caller sees the numbers given, and returns
// the new row id. With such fields, reading the counter, storing it and inserting must succeed
// together; without them one statement is enough.
int64_t SqlTable::Insert(std::vector<QVariant>& Values)
{
    int64_t RowId = 0;
    RunWrite([&](SqlFolder::Route& Rt) {
        if (!F->AutoIncColumns.empty()) {
            Statement& Get = Rt.Conn->Prepare("SELECT number FROM " + Rt.Schema + ".meta WHERE section = 'autoinc'");
            int64_t Counter = 0;
            {
                StatementScope Scope(Get);
                if (Get.Step())
                    Counter = Get.Int(0);
            }
            // All autoincrement fields draw on one counter that holds the last number given: at
            // 41, two blank fields get 42 and 43.
            for (int c : F->AutoIncColumns) {
                QVariant& V = Values[static_cast<size_t>(c)];
                if (V.isNull()) {
                    // The highest number given is 2147483647; a blank field after that is refused
                    // instead of wrapping round.
                    if (Counter >= std::numeric_limits<int32_t>::max())
                        DatabaseError(QStringLiteral("Der Zähler von Feld '%1' ist erschöpft (Tabelle %2).")
                                          .arg(F->Meta.Fields[c].Name, F->TableName),
                                      TDbErrorKind::OutOfRange);
                    V = QVariant(static_cast<qint64>(++Counter));
                } else {
                    // A number supplied by the caller can raise the counter but not lower it: at
                    // 41, a 100 makes the next one 101, while a 7 changes nothing.
                    Counter = std::max<int64_t>(Counter, V.toLongLong());
                }
            }
            Statement& Set = Rt.Conn->Prepare("UPDATE " + Rt.Schema + ".meta SET number = ? WHERE section = 'autoinc'");
            StatementScope Scope(Set);
            Set.BindInt(1, Counter);
            Set.Step();
        }
        // The id lies above every row id ever used, also those of rows
        // deleted since. Once a transaction wrote the file, no other station
        // can, so the ids that follow are counted on instead of looked up.
        bool Counted = Folder.InTransaction() && F->NextRowId > 0;
        Statement& Ins = Rt.Conn->Prepare(InsertSql(Rt.Schema, Counted));
        StatementScope Scope(Ins);
        int First = 1;
        if (Counted)
            Ins.BindInt(First++, F->NextRowId);
        for (size_t i = 0; i < Values.size(); ++i)
            Ins.Bind(First + static_cast<int>(i), Values[i]);
        Ins.Step();
        // Has to be read before the connection inserts anything else, since SQLite remembers just
        // the latest id. If the first insert of a transaction got 120, the next one binds 121.
        RowId = sqlite3_last_insert_rowid(Rt.Conn->Handle());
        if (Folder.InTransaction())
            F->NextRowId = RowId + 1;
    }, F->AutoIncColumns.empty());
    return RowId;
}

const std::string& SqlTable::InsertSql(const std::string& Schema, bool Counted)
{
    // Built once per form: a transaction of many appends would otherwise
    // spend a good part of each on assembling the same text.
    CachedInsert& C = Inserts[Counted ? 1 : 0];
    // Reads and writes of a transaction can reach the file under another schema name, so the kept
    // text is built again when the name differs.
    if (C.Sql.empty() || C.Schema != Schema) {
        // Without a counted id, SQLite takes the larger of the highest id present and the one
        // noted in meta, plus 1: 80 present and 95 noted give 96. The coalesce calls are needed
        // because an empty table has no highest id, and one NULL would make the whole result NULL.
        std::string Cols = "rowid", Marks = Counted ? "?" : "max(coalesce((SELECT max(rowid) FROM " + Schema +
                                                                ".data), 0), coalesce((SELECT number FROM " + Schema +
                                                                ".meta WHERE section='rowid' AND pos=0), 0)) + 1";
        for (size_t i = 0; i < F->Columns.size(); ++i) {
            Cols += ", " + F->Columns[i];
            Marks += ", ?";
        }
        C.Schema = Schema;
        C.Sql = "INSERT INTO " + Schema + ".data(" + Cols + ") VALUES(" + Marks + ")";
    }
    return C.Sql;
}

// Seen serves as proof only when it holds the whole row; otherwise the row id alone identifies it.
bool SqlTable::KnowsKey(const std::vector<QVariant>& Seen) const
{
    return Seen.size() == F->Columns.size();
}

// Besides the row id, the primary key fields must still be as the caller saw them; IS lets blank
// ones match. BindSameRow has to bind in exactly this sequence.
std::string SqlTable::SameRow(const std::vector<QVariant>& Seen) const
{
    std::string Sql = " WHERE rowid = ?";
    if (KnowsKey(Seen))
        for (int c : F->KeyColumns)
            Sql += " AND " + F->Columns[static_cast<size_t>(c)] + " IS ?";
    return Sql;
}

// Returns the number of the next free parameter.
int SqlTable::BindSameRow(Statement& St, int First, int64_t RowId, const std::vector<QVariant>& Seen) const
{
    St.BindInt(First++, RowId);
    if (KnowsKey(Seen))
        for (int c : F->KeyColumns)
            St.Bind(First++, Seen[static_cast<size_t>(c)]);
    return First;
}

// Reached when an update or delete matched no row: it is gone, or its key fields differ from those
// seen.
void SqlTable::RowChanged() const
{
    DatabaseError(QStringLiteral("Der Datensatz wurde von einem anderen Benutzer geändert oder gelöscht (Tabelle %1).")
                      .arg(F->TableName),
                  TDbErrorKind::RecordChanged);
}

// Writes just the fields marked as changed, so another station's values in the remaining fields
// survive. With nothing marked, no statement runs and the row is not checked either.
void SqlTable::Update(int64_t RowId, const std::vector<QVariant>& Seen, const std::vector<QVariant>& Values,
                      const std::vector<bool>& Changed)
{
    std::string Set;
    for (size_t i = 0; i < Changed.size(); ++i)
        if (Changed[i])
            Set += (Set.empty() ? "" : ", ") + F->Columns[i] + " = ?";
    if (Set.empty())
        return;
    RunWrite([&](SqlFolder::Route& Rt) {
        Statement& Up = Rt.Conn->Prepare("UPDATE " + Rt.Schema + ".data SET " + Set + SameRow(Seen));
        StatementScope Scope(Up);
        int B = 1;
        for (size_t i = 0; i < Changed.size(); ++i)
            if (Changed[i])
                Up.Bind(B++, Values[i]);
        // The question marks of SET precede those of WHERE, so the row's identity is bound after
        // the new values.
        BindSameRow(Up, B, RowId, Seen);
        Up.Step();
        // No row was touched, so raising here leaves nothing to undo, although the statement ran
        // without a savepoint.
        if (sqlite3_changes(Rt.Conn->Handle()) == 0)
            RowChanged();
    }, true);
}

// Removes the row only while its key is the one seen, under the same rule as Update.
void SqlTable::Delete(int64_t RowId, const std::vector<QVariant>& Seen)
{
    RunWrite([&](SqlFolder::Route& Rt) {
        Statement& Del = Rt.Conn->Prepare("DELETE FROM " + Rt.Schema + ".data" + SameRow(Seen));
        StatementScope Scope(Del);
        BindSameRow(Del, 1, RowId, Seen);
        Del.Step();
        if (sqlite3_changes(Rt.Conn->Handle()) == 0)
            RowChanged();
    }, true);
}

// Gives the version of a held private file, or 0 when none is held, so callers can use the result
// as a test.
uint64_t SqlTable::WrittenVersion()
{
    const uint32_t Held = F->Conn->HeldVersion();
    return Held ? (F->LocalWrites << 32) ^ Held : 0;
}

uint64_t SqlTable::DataVersion()
{
    if (const uint64_t Held = WrittenVersion())
        return Held;
    // Under a read scope's lock no other station commits, and a write of
    // this process ends the hold first: the commit the hold read at stands.
    HoldForScope(Folder.ReadRoute(*F));
    // A counter of 0 means the connection has none from a held read; the change counter is then
    // asked for separately.
    if (const uint32_t Read = F->Conn->ReadCounter())
        return (F->LocalWrites << 32) ^ Read;
    return (F->LocalWrites << 32) ^ F->Conn->ChangeCounter();
}

// A transaction's connection is left alone, as the hold concerns the file's own connection. The
// flag says whether an open transaction of this process includes the file.
void SqlTable::HoldForScope(const SqlFolder::Route& Rt)
{
    if (Rt.Conn == F->Conn.get())
        F->Conn->HoldRead(F->InTransactions > 0);
}

}  // namespace EngineSql

namespace EngineSql {

// The file's lock is the one its SqlFile holds: looking it up by the lock
// file's name again cost every open of a cursor three system calls, and the
// lock file stays while the SqlFile lives (TableLock::RemoveUnused).
bool SqlTable::LockOpen(bool Exclusive)
{
    if (!Lock)
        Lock = F->Lock;
    // On failure Mode stays as it was, so a later UnlockOpen does not release a lock that was not
    // obtained.
    if (!(Exclusive ? Lock->OpenExclusive() : Lock->OpenShared()))
        return false;
    Mode = Exclusive ? OpenMode::Exclusive : OpenMode::Shared;
    return true;
}

// Mode remembers which kind was taken, so the matching one is released; a second call finds None
// and does nothing.
void SqlTable::UnlockOpen()
{
    if (Mode == OpenMode::Shared)
        Lock->CloseShared();
    else if (Mode == OpenMode::Exclusive)
        Lock->CloseExclusive();
    Mode = OpenMode::None;
}

bool SqlTable::LockRow(int64_t RowId)
{
    // Rows can be locked before LockOpen was called, so the file's lock is picked up here too.
    if (!Lock)
        Lock = F->Lock;
    return Lock->LockRow(RowId);
}

void SqlTable::UnlockRow(int64_t RowId)
{
    // Without a lock object no row was locked through this table, so there is nothing to release.
    if (Lock)
        Lock->UnlockRow(RowId);
}

bool SqlTable::AnyRowLocked()
{
    if (!Lock)
        Lock = F->Lock;
    return Lock->AnyRowLocked();
}

}  // namespace EngineSql
