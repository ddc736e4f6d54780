/*
 * Runs a parameterised SELECT once on open and walks its result as a read-only data set. Opening
 * binds the parameters, obtains the result and leaves the cursor before the first row; moves onto
 * a row then go through Impl::MoveTo, which refills the window when the target lies outside it.
 * Field values come from the window, relative to its start, so they need a current row. Record
 * numbers and bookmarks both derive from the row number in the result.
 */
#include "platform/engine/TQuery.h"

#include "platform/engine/Storage.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"

#include <algorithm>

namespace {

constexpr int WindowRows = 256;

}  // namespace

// The result is read in windows of rows around the current one.
struct TQuery::Impl {
    std::unique_ptr<Storage::QueryResult> Result;
    Storage::RowBlock Window;
    int64_t WindowStart = 0;
    int64_t Pos = -1;  // row number in the result

    int64_t Count() const { return Result ? Result->Count() : 0; }
    bool HasRow() const { return Pos >= 0 && Pos < Count(); }
    // Index within the window: row 300 in a window starting at 256 is 44.
    int Row() const { return static_cast<int>(Pos - WindowStart); }

    // Stands on row number At, reading the window that holds it: one that
    // starts there on the way forward, one that ends there on the way back.
    bool MoveTo(int64_t At)
    {
        // A target out of range changes nothing, so callers decide where a failed move leaves the
        // cursor. A closed query counts 0 rows and stops here, before Result is used.
        if (At < 0 || At >= Count())
            return false;
        if (At < WindowStart || At >= WindowStart + Window.Count()) {
            // Stepping back from 256 to 255 reads rows 0 to 255, so further steps back need no
            // fetch; stepping forward to 256 reads from 256 on.
            int64_t From = At < WindowStart ? std::max<int64_t>(0, At - WindowRows + 1) : At;
            Result->Fetch(From, WindowRows, Window);
            WindowStart = From;
        }
        Pos = At;
        return true;
    }
};

TQuery::TQuery(TSession* Session) : d(std::make_unique<Impl>()), Owner(Session ? Session : &TSession::Default())
{
}

TQuery::~TQuery()
{
    // An exception must not leave a destructor. The close happens here because virtual calls made
    // from the base destructor no longer reach this class.
    try {
        Close();
    } catch (...) {
        LogSwallowedError(QStringLiteral("Abfrage beim Schließen"));
    }
}

void TQuery::SetDatabaseName(const QString& Value)
{
    if (Active())
        DatabaseError(QStringLiteral("Operation bei geöffneter Abfrage nicht möglich."));
    Database = Value;
}

void TQuery::SetParam(const QString& Name, const QVariant& Value)
{
    // Replaces the value of a name already present, whatever its case, so each parameter is bound
    // once. Values are read on open; a change on an open query waits for the next one.
    for (auto& P : Params)
        if (P.first.compare(Name, Qt::CaseInsensitive) == 0) {
            P.second = Value;
            return;
        }
    Params.emplace_back(Name, Value);
}

QVariant TQuery::Param(const QString& Name) const
{
    for (const auto& P : Params)
        if (P.first.compare(Name, Qt::CaseInsensitive) == 0)
            return P.second;
    return QVariant();
}

void TQuery::InternalOpen()
{
    TDatabase& Db = Owner->OpenDatabase(Database);
    std::vector<std::pair<QString, QVariant>> Bound;
    for (const auto& [Name, Value] : Params) {
        // Converts a copy, so Param still returns the value as it was set. Dates become text with
        // the year first, and a boolean becomes 1 or 0.
        QVariant V = Value;
        if (V.typeId() == QMetaType::QDate)
            V = V.toDate().toString(Qt::ISODate);
        else if (V.typeId() == QMetaType::QDateTime)
            V = V.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        else if (V.typeId() == QMetaType::Bool)
            V = static_cast<qint64>(V.toBool() ? 1 : 0);
        Bound.emplace_back(Name, V);
    }
    TFieldDefs Defs;
    // Query must run before BindFields, which takes the column definitions from Defs.
    d->Result = Db.Store().Query(SQL.join(QLatin1Char('\n')), Bound, Owner->Passwords(), Defs);
    d->Window.Clear();
    d->WindowStart = 0;
    BindFields(Defs);
    // Before the first row: InternalNext refuses to move from here, so InternalFirst or another
    // positioning call has to come first.
    d->Pos = -1;
}

void TQuery::InternalClose()
{
    d->Result.reset();
    d->Window.Clear();
    d->WindowStart = 0;
    d->Pos = -1;
}

bool TQuery::InternalFirst()
{
    if (d->MoveTo(0))
        return true;
    d->Pos = -1;
    return false;
}

bool TQuery::InternalLast()
{
    // With 1000 rows this reads a window starting at 999; the first step back then loads 743 to
    // 998. An empty result asks for row -1, which MoveTo refuses.
    if (d->MoveTo(d->Count() - 1))
        return true;
    d->Pos = -1;
    return false;
}

bool TQuery::InternalNext()
{
    // At the last row the move fails and the cursor stays there.
    return d->Pos >= 0 && d->MoveTo(d->Pos + 1);
}

bool TQuery::InternalPrior()
{
    return d->Pos > 0 && d->MoveTo(d->Pos - 1);
}

bool TQuery::InternalHasRow() const
{
    return d->HasRow();
}

int TQuery::InternalRecNo() const
{
    // Numbers start at 1; 0 means no current row.
    return static_cast<int>(d->Pos + 1);
}

bool TQuery::InternalSetRecNo(int Value)
{
    return d->MoveTo(Value - 1);
}

int TQuery::InternalRecordCount() const
{
    return static_cast<int>(d->Count());
}

// Does nothing, as the rows were fixed when the query ran; newer table data takes a close and
// another open.
void TQuery::InternalRefresh()
{
}

QVariant TQuery::InternalCurrentValue(const TField& Field) const
{
    QVariant V = d->Window.Value(d->Row(), Field.FieldNo());
    TFieldType T = Field.DataType();
    if (T == ftBlob || T == ftGraphic || T == ftParadoxOle)
        return InternalLoadBlob(Field);
    // Text skips FromStored, and a null stays null instead of turning into an empty string.
    if (T == ftMemo || T == ftString)
        return V.isNull() ? V : QVariant(V.toString());
    return Storage::FromStored(T, V);
}

QByteArray TQuery::InternalLoadBlob(const TField& Field) const
{
    QByteArrayView B = d->Window.Text(d->Row(), Field.FieldNo());
    // Copies the bytes, because the view points into the window, which the next fetch refills.
    return QByteArray(B.data(), B.size());
}

void TQuery::InternalReadForEdit(std::vector<QVariant>&)
{
    DatabaseError(QStringLiteral("Eine Abfrage kann nicht geändert werden."), TDbErrorKind::ReadOnly);
}

void TQuery::InternalPost(bool, std::vector<QVariant>&, const std::vector<bool>&)
{
    DatabaseError(QStringLiteral("Eine Abfrage kann nicht geändert werden."), TDbErrorKind::ReadOnly);
}

void TQuery::InternalDelete()
{
    DatabaseError(QStringLiteral("Eine Abfrage kann nicht geändert werden."), TDbErrorKind::ReadOnly);
}

TBookmark TQuery::InternalBookmark() const
{
    // A row number holds only for this opened result; after a reopen it may name a different row.
    return TBookmark{d->Pos, true};
}

bool TQuery::InternalGotoBookmark(const TBookmark& Bookmark)
{
    return d->MoveTo(Bookmark.Id);
}

bool TQuery::InternalBookmarkValid(const TBookmark& Bookmark) const
{
    return Bookmark.Id >= 0 && Bookmark.Id < d->Count();
}

int TQuery::InternalCompareBookmarks(const TBookmark& A, const TBookmark& B) const
{
    return A.Id < B.Id ? -1 : A.Id > B.Id ? 1 : 0;
}

bool TQuery::InternalLocate(const std::vector<const TField*>& List, const QVariantList& Values, TLocateOptions Options,
                            bool Move, std::vector<QVariant>* Row)
{
    const int64_t Saved = d->Pos;
    // Tests row by row from the start, moving the real cursor because RowMatches takes no row of
    // its own.
    for (int64_t At = 0; d->MoveTo(At); ++At) {
        if (!RowMatches(List, Values, Options))
            continue;
        if (Row) {
            // Must be filled before the cursor goes back, since the values come from the current
            // row. Slots are indexed by field number, and calculated fields fill none.
            Row->assign(static_cast<size_t>(d->Window.Columns()), QVariant());
            for (int i = 0; i < FieldCount(); ++i)
                if (!Fields(i).Calculated())
                    (*Row)[static_cast<size_t>(Fields(i).FieldNo())] = InternalCurrentValue(Fields(i));
        }
        // A saved position of -1 is set directly, as MoveTo would refuse it.
        if (!Move && Saved >= 0)
            d->MoveTo(Saved);
        else if (!Move)
            d->Pos = Saved;
        return true;
    }
    // Without a match the cursor returns to its old row even when Move was asked for.
    if (Saved >= 0)
        d->MoveTo(Saved);
    else
        d->Pos = Saved;
    return false;
}
