#include "platform/engine/Storage.h"

#include "platform/os/TDateTime.h"

#include <algorithm>

namespace Storage {

namespace {

bool IsDate(TFieldType T)
{
    return T == ftDate || T == ftTime || T == ftDateTime;
}

}  // namespace

QVariant ToStored(TFieldType Type, const QVariant& V)
{
    if (V.isNull())
        return QVariant();
    switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
        return QVariant(V.toLongLong());
    case ftBoolean:
        return QVariant(static_cast<qint64>(V.toBool() ? 1 : 0));
    case ftFloat:
    case ftCurrency:
        return QVariant(V.toDouble());
    case ftDate:
        return DateTimeToIso(V.toDouble(), TIsoKind::Date);
    case ftTime:
        return DateTimeToIso(V.toDouble(), TIsoKind::Time);
    case ftDateTime:
        return DateTimeToIso(V.toDouble(), TIsoKind::DateTime);
    default:
        return V;
    }
}

QVariant FromStored(TFieldType Type, const QVariant& V)
{
    if (V.isNull())
        return QVariant();
    if (IsDate(Type)) {
        TDateTime D = 0;
        return IsoToDateTime(V.toString(), D) ? QVariant(D) : QVariant();
    }
    switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
        return QVariant(V.toLongLong());
    case ftBoolean:
        return QVariant(V.toLongLong() != 0);
    case ftFloat:
    case ftCurrency:
        return QVariant(V.toDouble());
    default:
        return V;
    }
}


void RowBlock::Reset(int Columns)
{
    ColumnCount = Columns;
    Clear();
}

QByteArrayView RowBlock::Text(int Row, int Column) const
{
    const Cell& C = At(Row, Column);
    if (C.Kind != CellKind::Text)
        return QByteArrayView();
    return QByteArrayView(Bytes.data() + C.Int, C.Length);
}

QVariant RowBlock::Value(int Row, int Column) const
{
    const Cell& C = At(Row, Column);
    switch (C.Kind) {
    case CellKind::Null:
        return QVariant();
    case CellKind::Integer:
    case CellKind::Blob:
        return QVariant(static_cast<qint64>(C.Int));
    case CellKind::Real:
        return QVariant(C.Real);
    case CellKind::Text:
        return QVariant(QString::fromUtf8(Text(Row, Column)));
    }
    return QVariant();
}

void RowBlock::AddRow(int64_t RowId)
{
    RowIds.push_back(RowId);
    Cells.resize(Cells.size() + static_cast<size_t>(ColumnCount));
}

void RowBlock::AddValues(int64_t RowId, const std::vector<QVariant>& Values)
{
    AddRow(RowId);
    for (int c = 0; c < ColumnCount && c < static_cast<int>(Values.size()); ++c) {
        const QVariant& V = Values[static_cast<size_t>(c)];
        switch (V.typeId()) {
        case QMetaType::UnknownType:
            break;
        case QMetaType::QString: {
            QByteArray U = V.toString().toUtf8();
            SetText(c, U.constData(), static_cast<int>(U.size()));
            break;
        }
        case QMetaType::QByteArray:
            Set(c).Kind = CellKind::Blob;
            Set(c).Int = V.toByteArray().size();
            break;
        case QMetaType::Double:
            Set(c).Kind = CellKind::Real;
            Set(c).Real = V.toDouble();
            break;
        default:
            Set(c).Kind = CellKind::Integer;
            Set(c).Int = V.toLongLong();
            break;
        }
    }
}

RowBlock::Cell& RowBlock::Set(int Column)
{
    return Cells[Cells.size() - static_cast<size_t>(ColumnCount) + static_cast<size_t>(Column)];
}

void RowBlock::SetText(int Column, const char* Data, int Length)
{
    Cell& C = Set(Column);
    C.Kind = CellKind::Text;
    C.Int = static_cast<int64_t>(Bytes.size());
    C.Length = Length;
    Bytes.append(Data, static_cast<size_t>(Length));
}

void RowBlock::Reverse()
{
    std::reverse(RowIds.begin(), RowIds.end());
    size_t N = static_cast<size_t>(ColumnCount);
    size_t Rows = RowIds.size();
    for (size_t i = 0; i < Rows / 2; ++i)
        std::swap_ranges(Cells.begin() + static_cast<long>(i * N), Cells.begin() + static_cast<long>((i + 1) * N),
                         Cells.begin() + static_cast<long>((Rows - 1 - i) * N));
}

void RowBlock::Append(const RowBlock& Other, int Row)
{
    AddRow(Other.RowId(Row));
    for (int c = 0; c < ColumnCount; ++c) {
        const Cell& Src = Other.At(Row, c);
        if (Src.Kind == CellKind::Text) {
            QByteArrayView T = Other.Text(Row, c);
            SetText(c, T.data(), static_cast<int>(T.size()));
        } else {
            Set(c) = Src;
        }
    }
}

}  // namespace Storage
