#include "platform/engine/TQuery.h"

#include "platform/engine/Storage.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"

struct TQuery::Impl {
    Storage::RowBlock Rows;
    int Pos = -1;
};

TQuery::TQuery(TSession* Session) : d(std::make_unique<Impl>()), Owner(Session ? Session : &TSession::Default())
{
}

TQuery::~TQuery()
{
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
    Db.Store().Query(SQL.join(QLatin1Char('\n')), Bound, Owner->Passwords(), Defs, d->Rows);
    BindFields(Defs);
    d->Pos = -1;
}

void TQuery::InternalClose()
{
    d->Rows.Clear();
    d->Pos = -1;
}

bool TQuery::InternalFirst()
{
    d->Pos = d->Rows.Count() > 0 ? 0 : -1;
    return d->Pos == 0;
}

bool TQuery::InternalLast()
{
    d->Pos = d->Rows.Count() - 1;
    return d->Pos >= 0;
}

bool TQuery::InternalNext()
{
    if (d->Pos < 0 || d->Pos + 1 >= d->Rows.Count())
        return false;
    ++d->Pos;
    return true;
}

bool TQuery::InternalPrior()
{
    if (d->Pos <= 0)
        return false;
    --d->Pos;
    return true;
}

bool TQuery::InternalHasRow() const
{
    return d->Pos >= 0 && d->Pos < d->Rows.Count();
}

int TQuery::InternalRecNo() const
{
    return d->Pos + 1;
}

bool TQuery::InternalSetRecNo(int Value)
{
    if (Value > d->Rows.Count())
        return false;
    d->Pos = Value - 1;
    return true;
}

int TQuery::InternalRecordCount() const
{
    return d->Rows.Count();
}

void TQuery::InternalRefresh()
{
}

QVariant TQuery::InternalCurrentValue(const TField& Field) const
{
    QVariant V = d->Rows.Value(d->Pos, Field.FieldNo());
    TFieldType T = Field.DataType();
    if (T == ftBlob || T == ftGraphic || T == ftParadoxOle)
        return InternalLoadBlob(Field);
    if (T == ftMemo || T == ftString)
        return V.isNull() ? V : QVariant(V.toString());
    return Storage::FromStored(T, V);
}

QByteArray TQuery::InternalLoadBlob(const TField& Field) const
{
    QByteArrayView B = d->Rows.Text(d->Pos, Field.FieldNo());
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
    return TBookmark{d->Pos, true};
}

bool TQuery::InternalGotoBookmark(const TBookmark& Bookmark)
{
    if (Bookmark.Id < 0 || Bookmark.Id >= d->Rows.Count())
        return false;
    d->Pos = static_cast<int>(Bookmark.Id);
    return true;
}

bool TQuery::InternalBookmarkValid(const TBookmark& Bookmark) const
{
    return Bookmark.Id >= 0 && Bookmark.Id < d->Rows.Count();
}

int TQuery::InternalCompareBookmarks(const TBookmark& A, const TBookmark& B) const
{
    return A.Id < B.Id ? -1 : A.Id > B.Id ? 1 : 0;
}

bool TQuery::InternalLocate(const std::vector<const TField*>& List, const QVariantList& Values, TLocateOptions Options,
                            bool Move, std::vector<QVariant>* Row)
{
    int Saved = d->Pos;
    for (d->Pos = 0; d->Pos < d->Rows.Count(); ++d->Pos) {
        if (!RowMatches(List, Values, Options))
            continue;
        if (Row) {
            Row->assign(static_cast<size_t>(d->Rows.Columns()), QVariant());
            for (int i = 0; i < FieldCount(); ++i)
                if (!Fields(i).Calculated())
                    (*Row)[static_cast<size_t>(Fields(i).FieldNo())] = InternalCurrentValue(Fields(i));
        }
        if (!Move)
            d->Pos = Saved;
        return true;
    }
    d->Pos = Saved;
    return false;
}
