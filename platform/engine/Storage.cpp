/*
 * Converts field values to and from the form the store keeps, and implements the block that holds
 * rows read from it. Dates travel as ISO text, with a quick reader for the engine's own forms and
 * the general parser behind it. In a block the cells lie row after row in one vector, while text
 * sits in a shared byte buffer that cells reach by offset. A row is first added and then filled,
 * as Set and SetText work on the last row only.
 */
#include "platform/engine/Storage.h"

#include "platform/os/TDateTime.h"

#include <algorithm>

namespace Storage {

namespace {

bool IsDate(TFieldType T)
{
    return T == ftDate || T == ftTime || T == ftDateTime;
}

// The fixed digits of the forms the engine writes; -1 when a place holds no digit.
template <typename Text>
int Digits(const Text& T, qsizetype At, int Count)
{
    // Nothing here checks the length, so the caller must have settled it before asking for these
    // places.
    int N = 0;
    for (int i = 0; i < Count; ++i) {
        const auto C = T[At + i];
        if (C < '0' || C > '9')
            return -1;
        N = N * 10 + (C - '0');
    }
    return N;
}

template <typename Text>
bool TimeAt(const Text& T, qsizetype At, double& Fraction)
{
    if (T[At + 2] != ':' || T[At + 5] != ':' || T[At + 8] != '.')
        return false;
    int H = Digits(T, At, 2), N = Digits(T, At + 3, 2), S = Digits(T, At + 6, 2), Z = Digits(T, At + 9, 3);
    // The milliseconds need no upper check, as three digits cannot exceed 999.
    if (H < 0 || N < 0 || S < 0 || Z < 0 || H > 23 || N > 59 || S > 59)
        return false;
    Fraction = EncodeTime(H, N, S, Z);
    return true;
}

// The three forms the engine stores ("2024-05-17", "08:30:00.000" and both
// joined by a blank), read without the general ISO parser, which costs a
// regular expression per value; false for any other text.
template <typename Text>
bool StoredForm(const Text& T, qsizetype Size, TDateTime& Result)
{
    double Day = 0, Fraction = 0;
    if (Size == 12)
        return TimeAt(T, 0, Result);
    // The date takes 10 characters; with the blank and the 12 of the time it makes 23.
    if (Size != 10 && Size != 23)
        return false;
    if (T[4] != '-' || T[7] != '-')
        return false;
    int Y = Digits(T, 0, 4), M = Digits(T, 5, 2), D = Digits(T, 8, 2);
    if (Y < 0 || M < 0 || D < 0 || !TryEncodeDate(Y, M, D, Day))
        return false;
    if (Size == 23 && (T[10] != ' ' || !TimeAt(T, 11, Fraction)))
        return false;
    // The time counts away from zero in a TDateTime: day -2 at 06:00 is -2.25, not -1.75.
    Result = Day < 0 ? Day - Fraction : Day + Fraction;
    return true;
}

// Gives UTF-16 text the same indexing as a char pointer, with plain code units that compare and
// subtract like digits.
struct Utf16 {
    const QChar* P;
    char16_t operator[](qsizetype i) const { return P[i].unicode(); }
};

}  // namespace

bool StoredToDateTime(QByteArrayView Text, TDateTime& Result)
{
    if (StoredForm(Text.data(), Text.size(), Result))
        return true;
    // Result is still untouched here, since StoredForm sets it only on success.
    return IsoToDateTime(QString::fromUtf8(Text), Result);
}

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
        const QString Text = V.toString();
        if (StoredForm(Utf16{Text.constData()}, Text.size(), D))
            return QVariant(D);
        // Text that neither reader accepts comes back as null instead of raising.
        return IsoToDateTime(Text, D) ? QVariant(D) : QVariant();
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
    // The column count is the row stride, so cells laid out under the old one must go with it.
    ColumnCount = Columns;
    Clear();
}

QByteArrayView RowBlock::Text(int Row, int Column) const
{
    const Cell& C = At(Row, Column);
    if (C.Kind != CellKind::Text)
        return QByteArrayView();
    // The view points into Bytes and holds only until the block takes more text or is cleared.
    return QByteArrayView(Bytes.data() + C.Int, C.Length);
}

QVariant RowBlock::Value(int Row, int Column) const
{
    const Cell& C = At(Row, Column);
    switch (C.Kind) {
    case CellKind::Null:
    // An absent column looks like a null one here; a caller that must tell them apart asks At for
    // the kind.
    case CellKind::Absent:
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
    // The new cells start as Null, so a column that is never set reads as null.
    Cells.resize(Cells.size() + static_cast<size_t>(ColumnCount));
}

void RowBlock::AddValues(int64_t RowId, const std::vector<QVariant>& Values)
{
    AddRow(RowId);
    // Surplus values are ignored, and columns without a value stay null.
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
            // Only the length is kept, just as for a blob read from the file.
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
    // With 3 columns and two rows there are 6 cells, so column 1 of the last row is cell 6 - 3 + 1
    // = 4. The reference lasts only until the next AddRow, which may move the cells.
    return Cells[Cells.size() - static_cast<size_t>(ColumnCount) + static_cast<size_t>(Column)];
}

void RowBlock::SetText(int Column, const char* Data, int Length)
{
    Cell& C = Set(Column);
    C.Kind = CellKind::Text;
    // The offset must be taken before the append, while the size still marks where this text will
    // begin.
    C.Int = static_cast<int64_t>(Bytes.size());
    C.Length = Length;
    Bytes.append(Data, static_cast<size_t>(Length));
}

void RowBlock::Reverse()
{
    std::reverse(RowIds.begin(), RowIds.end());
    size_t N = static_cast<size_t>(ColumnCount);
    size_t Rows = RowIds.size();
    // Whole rows trade places: with 5 rows of 3 columns, cells 0-2 swap with 12-14, then 3-5 with
    // 9-11, and the middle row stays. Bytes needs no change, as the offsets move along with their
    // cells.
    for (size_t i = 0; i < Rows / 2; ++i)
        std::swap_ranges(Cells.begin() + static_cast<long>(i * N), Cells.begin() + static_cast<long>((i + 1) * N),
                         Cells.begin() + static_cast<long>((Rows - 1 - i) * N));
}

void RowBlock::Append(const RowBlock& Other, int Row)
{
    AddRow(Other.RowId(Row));
    // Runs over this block's columns, so Other must have at least as many.
    for (int c = 0; c < ColumnCount; ++c) {
        const Cell& Src = Other.At(Row, c);
        if (Src.Kind == CellKind::Text) {
            QByteArrayView T = Other.Text(Row, c);
            // A text cell's offset is valid only in Other's buffer, so the bytes are copied and
            // get a new offset; the other kinds carry their value in the cell.
            SetText(c, T.data(), static_cast<int>(T.size()));
        } else {
            Set(c) = Src;
        }
    }
}

}  // namespace Storage
