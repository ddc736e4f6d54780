// The one-comparison filter. The value is read after the operator, so
// operators and blanks inside an apostrophe-quoted text belong to the text.
#include "lib/kalvorutil/data/TDBF.h"

#include "lib/kalvorutil/data/TDBFImpl.h"
#include "platform/engine/FilterExpression.h"

namespace {

// Turns the filter text into one comparison and tests raw record bytes against it. _ProcessFilter
// calls ReadFilter when the text differs from the cached Source, then judges the record by the
// cached TDBFFilter alone. ReadFilter must take name, operator and literal from TFilterReader in
// that order, since they share one read position. A text without a comparison or with an unknown
// field lets each record pass; a literal that does not fit the field's type rejects them all.
bool IsOperatorChar(QChar C)
{
    return C == QLatin1Char('<') || C == QLatin1Char('>') || C == QLatin1Char('=');
}

class TFilterReader {
public:
    explicit TFilterReader(const QString& Text) : S(Text) {}

    void SkipBlanks()
    {
        while (Pos < S.size() && S[Pos].isSpace())
            ++Pos;
    }

    QString Name()
    {
        SkipBlanks();
        int Begin = Pos;
        while (Pos < S.size() && !S[Pos].isSpace() && !IsOperatorChar(S[Pos]) && S[Pos] != QLatin1Char('\''))
            ++Pos;
        return S.mid(Begin, Pos - Begin);
    }

    // Takes two characters for "<=" and ">=", but "=" stands alone, so whatever follows it already
    // belongs to the literal. Op stays untouched when this returns false.
    bool Operator(TDBFFilter::TOp& Op)
    {
        SkipBlanks();
        if (Pos >= S.size() || !IsOperatorChar(S[Pos]))
            return false;
        QChar First = S[Pos++];
        bool OrEqual = First != QLatin1Char('=') && Pos < S.size() && S[Pos] == QLatin1Char('=');
        if (OrEqual)
            ++Pos;
        if (First == QLatin1Char('='))
            Op = TDBFFilter::Equal;
        else if (First == QLatin1Char('<'))
            Op = OrEqual ? TDBFFilter::LessEqual : TDBFFilter::Less;
        else
            Op = OrEqual ? TDBFFilter::GreaterEqual : TDBFFilter::Greater;
        return true;
    }

    // The quoted text ('' stands for one apostrophe) or the bare rest; false
    // for an unterminated quote or text after the closing one.
    bool Literal(QString& Value)
    {
        SkipBlanks();
        if (Pos >= S.size() || S[Pos] != QLatin1Char('\'')) {
            Value = S.mid(Pos).trimmed();
            return true;
        }
        Value.clear();
        for (++Pos; Pos < S.size(); ++Pos) {
            if (S[Pos] != QLatin1Char('\'')) {
                Value += S[Pos];
                continue;
            }
            // A doubled apostrophe adds one and reading goes on: 'it''s' yields it's. A single one
            // closes the text, and only blanks may follow it.
            if (Pos + 1 < S.size() && S[Pos + 1] == QLatin1Char('\'')) {
                Value += S[++Pos];
                continue;
            }
            ++Pos;
            SkipBlanks();
            return Pos == S.size();
        }
        return false;
    }

private:
    // A reference, so the string must outlive the reader; ReadFilter passes F.Source, not a
    // temporary.
    const QString& S;
    int Pos = 0;
};

bool Holds(TDBFFilter::TOp Op, int Order)
{
    switch (Op) {
    case TDBFFilter::Less:
        return Order < 0;
    case TDBFFilter::LessEqual:
        return Order <= 0;
    case TDBFFilter::Greater:
        return Order > 0;
    case TDBFFilter::GreaterEqual:
        return Order >= 0;
    case TDBFFilter::Equal:
        return Order == 0;
    }
    return false;
}

int Order(double A, double B)
{
    return A < B ? -1 : (A > B ? 1 : 0);
}

}  // namespace

// Supplies no expression for any text, because _ProcessFilter evaluates the comparison on the
// record bytes.
std::unique_ptr<TFilterExpression> TDBF::ParseFilter(const QString&) const
{
    return nullptr;
}

void TDBF::ReadFilter() const
{
    TDBFFilter& F = d->Filter;
    F = TDBFFilter();
    F.Source = Filter();
    F.Parsed = true;
    TFilterReader Reader(F.Source);
    QString Name = Reader.Name();
    QString Literal;
    if (!Reader.Operator(F.Op))
        return;  // no comparison: every record passes
    for (size_t i = 0; i < d->Columns.size(); ++i)
        if (d->Columns[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
            F.Column = static_cast<int>(i);
    if (F.Column < 0)
        return;  // unknown field: every record passes
    const char Letter = d->Columns[static_cast<size_t>(F.Column)].Letter;
    bool Ok = Reader.Literal(Literal);
    if (Letter == 'C')
        F.Text = Literal;
    else if (Letter == 'N' || Letter == 'F')
        Ok = Ok && ParseNumber(Literal, F.Number);
    else if (Letter == 'D')
        Ok = Ok && ParseDate(Literal, F.Number);
    else
        Ok = false;
    // Character fields take the literal as it is, even empty; numbers and dates must parse, and
    // other field letters accept no literal. So "PRICE < abc" on an N field selects nothing rather
    // than everything.
    F.Kind = Ok ? TDBFFilter::Compare : TDBFFilter::FailAll;
}

bool TDBF::_ProcessFilter(const QByteArray& Buffer) const
{
    if (!d->Filter.Parsed || d->Filter.Source != Filter())
        ReadFilter();
    const TDBFFilter& F = d->Filter;
    if (F.Kind != TDBFFilter::Compare)
        return F.Kind == TDBFFilter::PassAll;
    const TDBFColumn& C = d->Columns[static_cast<size_t>(F.Column)];
    if (C.Letter == 'C')
        return Holds(F.Op, QString::compare(FieldText(Buffer, C, d->CodePage), F.Text));
    double Value = 0;
    QString Text = FieldText(Buffer, C, 1252);
    bool Ok = C.Letter == 'D' ? ParseDate(Text, Value) : ParseNumber(Text, Value);
    // A blank or unreadable number or date satisfies no operator, so "< 5" does not find blank
    // fields.
    return Ok && Holds(F.Op, Order(Value, F.Number));
}
